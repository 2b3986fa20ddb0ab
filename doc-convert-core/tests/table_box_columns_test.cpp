// The ink of an unruled table a layout box leaves out beside it: the items'
// numbers the box began after are the table's first column, not stray lines
// read after it, and a foot line the box cuts is read whole. Tables whose
// boxes share rows are one.

#include "doc-convert-core/converter/table_box_edges.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <array>
#include <vector>

namespace doc::convert {
namespace {

using testing::rasterPage;

constexpr int kRows = 6;

// Six rows 40 pixels apart at 200 dpi, three words each between x 320 and
// 880 (the box the layout gave), with more bars drawn on each row as
// `beside` says: {from, to} a row.
cv::Mat itemsWith(const std::vector<std::array<int, 2>>& beside, bool stamp = false)
{
    cv::Mat rgb(280, 1200, CV_8UC3, cv::Scalar(250, 250, 250));
    const cv::Scalar ink(30, 30, 30);
    for (int row = 0; row < kRows; ++row) {
        const int y = 22 + 40 * row;
        for (const auto& [from, to] : std::vector<std::array<int, 2>>{{320, 500}, {560, 700}, {760, 880}}) {
            cv::rectangle(rgb, cv::Rect(from, y, to - from, 16), ink, cv::FILLED);
        }
        for (const auto& [from, to] : beside) {
            cv::rectangle(rgb, cv::Rect(from, y, to - from, 16), ink, cv::FILLED);
        }
    }
    if (stamp) {
        cv::circle(rgb, cv::Point(230, 130), 40, ink, cv::FILLED);
    }
    return rgb;
}

TEST(TableBoxColumnsTest, AColumnOnTheTablesRowsBesideItsBoxIsTaken)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 2>> beside;
        bool stamp;
        std::vector<Box> others; // other regions of the page
        double left;
        double right;
    };
    const std::vector<Case> cases = {
        {"the items' numbers left of the box", {{250, 262}}, false, {}, 250, 900},
        {"the amounts right of the box", {{930, 990}}, false, {}, 300, 990},
        {"a column of text running on past an inch", {{20, 262}}, false, {}, 300, 900},
        {"numbers another region off the table holds", {{250, 262}}, false, {{240, 0, 30, 280}}, 300, 900},
        {"a stamp beside the table", {}, true, {}, 300, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat rgb = itemsWith(c.beside, c.stamp);
        const PageImage page = rasterPage(rgb, 200.0);
        LayoutRegion table;
        table.type = "table";
        table.bbox = {300, 10, 600, 260};
        std::vector<LayoutRegion> regions{table};
        for (const Box& box : c.others) {
            LayoutRegion other;
            other.type = "text";
            other.bbox = box;
            regions.push_back(other);
        }
        takeInColumnsBesideTables(page, regions);
        EXPECT_NEAR(regions[0].bbox.x, c.left, 1.0);
        EXPECT_NEAR(regions[0].bbox.x + regions[0].bbox.width, c.right, 1.0);
        EXPECT_DOUBLE_EQ(regions[0].bbox.y, 10.0);
    }
    // A table on a ruled frame keeps the frame's sides.
    const cv::Mat rgb = itemsWith({{250, 262}});
    std::vector<LayoutRegion> regions(1);
    regions[0].type = "table";
    regions[0].bbox = {300, 10, 600, 260};
    takeInColumnsBesideTables(rasterPage(rgb, 200.0), regions, {{300, 10, 600, 260}});
    EXPECT_DOUBLE_EQ(regions[0].bbox.x, 300.0);
}

// A foot line under the items ("Country of Origin: China") opening 20
// pixels left of the box, letters 4 apart: the layout also took it for a
// line of text, in a region lying mostly inside the table, which the table
// reads, so the box grows over its first letters. A region lying mostly off
// the table (a caption beside it) keeps them.
TEST(TableBoxColumnsTest, ALineTheBoxCutsIsTakenWholeUnlessAnotherBlockHoldsIt)
{
    struct Case {
        const char* name;
        Box text;
        double left;
    };
    const Case cases[] = {
        {"a line of the table's foot", {275, 250, 300, 26}, 280},
        {"a caption beside the table", {100, 250, 210, 26}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat rgb = itemsWith({});
        cv::Mat taller(320, rgb.cols, rgb.type(), cv::Scalar(250, 250, 250));
        rgb.copyTo(taller(cv::Rect(0, 0, rgb.cols, rgb.rows)));
        for (int x = 280; x < 560; x += 14) {
            cv::rectangle(taller, cv::Rect(x, 255, 10, 16), cv::Scalar(30, 30, 30), cv::FILLED);
        }
        std::vector<LayoutRegion> regions(2);
        regions[0].type = "table";
        regions[0].bbox = {300, 10, 600, 280};
        regions[1].type = "text";
        regions[1].bbox = c.text;
        widenTablesOverCutInk(rasterPage(taller, 200.0), regions);
        EXPECT_NEAR(regions[0].bbox.x, c.left, 1.0);
    }
}

// A line set right under a ruled table's foot, a few of its letters
// touching the rule (a transcript's "已修学分 Credits earned：38.5" under its
// grid), that the layout's box cuts: the letters joined to the rule are no
// foot of the table's, and the line stays out of its box.
TEST(TableBoxColumnsTest, ALineTouchingTheFootRuleStaysOutOfTheBox)
{
    const cv::Scalar ink(30, 30, 30);
    cv::Mat rgb(400, 1200, CV_8UC3, cv::Scalar(250, 250, 250));
    for (const int y : {20, 110, 200, 300}) {
        cv::rectangle(rgb, cv::Rect(100, y, 1001, 2), ink, cv::FILLED);
    }
    for (const int x : {100, 400, 700, 1100}) {
        cv::rectangle(rgb, cv::Rect(x, 20, 2, 282), ink, cv::FILLED);
    }
    // Letters down to 320; the first two, shorter, reach up into the rule.
    for (int x = 120, i = 0; x < 1000; x += 14, ++i) {
        cv::rectangle(rgb, i < 2 ? cv::Rect(x, 301, 10, 8) : cv::Rect(x, 304, 10, 16), ink, cv::FILLED);
    }
    std::vector<LayoutRegion> regions(1);
    regions[0].type = "table";
    regions[0].bbox = {90, 10, 1020, 302}; // down to 312, through the line
    widenTablesOverCutInk(rasterPage(rgb, 200.0), regions);
    EXPECT_DOUBLE_EQ(regions[0].bbox.y + regions[0].bbox.height, 312.0);
}

// A form photographed under a shadow, at 200 dpi: its rules over the shadow's
// edge were found as a grid of the rows above it, the layout's table under it
// was widened over the row the edge crosses, and both read that row. Tables
// on the same sides holding a line of text both are one; tables meeting on a
// rule or over a line's sliver, apart or on other columns are not, and a
// region of text between them is left be.
TEST(TableBoxColumnsTest, TablesSharingARowOnTheSameSidesAreOne)
{
    struct Case {
        const char* name;
        std::vector<Box> tables;
        std::vector<Box> joined;
    };
    const Box grid{145, 239, 1439, 360};
    const std::vector<Case> cases = {
        {"the grid over a shadow's edge and the table under it", {grid, {145, 472, 1440, 1108}},
         {{145, 239, 1440, 1341}}},
        {"a chain of three", {grid, {146, 500, 1438, 360}, {145, 820, 1439, 200}}, {{145, 239, 1439, 781}}},
        {"two tables a blank line apart", {grid, {145, 640, 1439, 400}}, {grid, {145, 640, 1439, 400}}},
        {"two tables meeting on a rule", {grid, {145, 596, 1439, 400}}, {grid, {145, 596, 1439, 400}}},
        {"a box cutting the grid's last line", {grid, {145, 530, 1439, 400}}, {grid, {145, 530, 1439, 400}}},
        {"a narrower table beside the grid's foot", {grid, {400, 472, 900, 400}}, {grid, {400, 472, 900, 400}}},
    };
    // Two lines of characters, one in the grid's last row and one further
    // down, and the rule closing the grid.
    cv::Mat rgb(2339, 1654, CV_8UC3, cv::Scalar(250, 250, 250));
    for (const int y : {520, 830}) {
        for (int x = 200; x < 600; x += 30) {
            cv::rectangle(rgb, cv::Rect(x, y, 22, 24), cv::Scalar(30, 30, 30), cv::FILLED);
        }
    }
    cv::rectangle(rgb, cv::Rect(145, 597, 1439, 2), cv::Scalar(30, 30, 30), cv::FILLED);
    const PageImage page = rasterPage(rgb, 200.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutRegion> regions;
        for (const Box& box : c.tables) {
            LayoutRegion table;
            table.type = "table";
            table.bbox = box;
            regions.push_back(table);
        }
        LayoutRegion line;
        line.type = "text";
        line.bbox = {145, 500, 1439, 40};
        regions.insert(regions.begin() + 1, line);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            regions[i].readingOrder = static_cast<int>(i);
        }
        joinTablesSharingRows(page, regions);
        ASSERT_EQ(regions.size(), c.joined.size() + 1);
        EXPECT_EQ(regions[1].type, "text");
        for (std::size_t i = 0, t = 0; i < regions.size(); ++i) {
            EXPECT_EQ(regions[i].readingOrder, static_cast<int>(i));
            if (regions[i].type != "table") {
                continue;
            }
            const Box& want = c.joined[t++];
            EXPECT_DOUBLE_EQ(regions[i].bbox.x, want.x);
            EXPECT_DOUBLE_EQ(regions[i].bbox.y, want.y);
            EXPECT_DOUBLE_EQ(regions[i].bbox.width, want.width);
            EXPECT_DOUBLE_EQ(regions[i].bbox.height, want.height);
        }
    }
}

} // namespace
} // namespace doc::convert
