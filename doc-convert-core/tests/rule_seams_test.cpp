#include "doc-convert-core/converter/rule_seams.h"
#include "doc-convert-core/converter/table_box_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// Rules across at `heights` from x `from` to `to`, 2 pixels thick.
std::vector<cv::Rect> rulesAcross(int from, int to, const std::vector<int>& heights)
{
    std::vector<cv::Rect> rules;
    for (const int y : heights) {
        rules.emplace_back(from, y - 1, to - from, 2);
    }
    return rules;
}

std::vector<cv::Rect> joined(std::vector<cv::Rect> a, const std::vector<cv::Rect>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two tables set side by side, as a working raster's rules (the pieces the
// joined rules make, 100 to 400 down): the left one's rules down at 10, 150
// and 300, the right one's at 304 and 420 (apart by 2 pixels), or the two
// run together into one rule as wide as two; their rows at their own
// heights or at the same ones. Where their rows do not line up the piece
// parts between them; where they do, or one rule down is merely wide, it
// stays whole.
TEST(RuleSeamsTest, TablesSideBySideArePartedWhereTheirRowsDoNotLineUp)
{
    const cv::Rect piece(8, 98, 416, 304);
    const std::vector<int> leftRows = {100, 160, 220, 280, 400};
    const std::vector<int> rightRows = {100, 180, 260, 340, 400};
    const auto down = [](const std::vector<int>& xs, int width) {
        std::vector<cv::Rect> rules;
        for (const int x : xs) {
            rules.emplace_back(x, 100, width, 300);
        }
        return rules;
    };
    struct Case {
        const char* name;
        std::vector<cv::Rect> across;
        std::vector<cv::Rect> down;
        std::vector<int> seams;
    };
    const std::vector<Case> cases = {
        {"two sides a pixel pair apart, rows apart",
         joined(rulesAcross(10, 302, leftRows), rulesAcross(304, 422, rightRows)),
         joined(down({10, 150}, 2), down({300, 304, 420}, 2)), {303}},
        {"two sides run together, rows apart",
         joined(rulesAcross(10, 300, leftRows), rulesAcross(306, 422, rightRows)),
         joined(down({10, 150}, 2), joined(down({300}, 6), down({420}, 2))), {303}},
        {"two sides close, rows lined up",
         joined(rulesAcross(10, 302, leftRows), rulesAcross(304, 422, leftRows)),
         joined(down({10, 150}, 2), down({300, 304, 420}, 2)), {}},
        {"one table, its rows across a wide rule", rulesAcross(10, 422, leftRows),
         joined(down({10, 150}, 2), joined(down({300}, 6), down({420}, 2))), {}},
        // A payroll's two-row head: a rule under its groups' names stops at
        // the wide rule beside a head spanning both rows; the other rows run
        // on across it.
        {"one table, a head spanning two rows beside a wide rule",
         joined(joined(rulesAcross(10, 422, {100, 220, 280, 400}), rulesAcross(150, 300, {160})),
                rulesAcross(10, 150, {160})),
         joined(down({10, 150}, 2), joined(down({300}, 6), down({420}, 2))), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seamsOf(c.across, c.down, piece), c.seams);
    }
}

// A table region over two frames side by side is one region per frame, left
// to right; over two stacked frames, or over one, it stays as it was.
TEST(RuleSeamsTest, ATableRegionOverTablesSideBySideIsPartedIntoThem)
{
    LayoutRegion title;
    title.type = "text";
    title.bbox = {100, 40, 400, 30};
    LayoutRegion table;
    table.type = "table";
    table.bbox = {100, 100, 1000, 500};
    const Box left{100, 110, 600, 400};
    const Box right{710, 110, 380, 470};
    const Box under{100, 520, 900, 70};

    std::vector<LayoutRegion> regions = {title, table};
    partTablesBesideEachOther(regions, {right, left});
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].type, "text");
    EXPECT_EQ(regions[1].bbox.x, left.x);
    EXPECT_EQ(regions[2].bbox.x, right.x);
    EXPECT_EQ(regions[2].type, "table");
    EXPECT_EQ(regions[2].readingOrder, 2);

    for (const std::vector<Box>& frames : {std::vector<Box>{left, under}, std::vector<Box>{left}}) {
        regions = {title, table};
        partTablesBesideEachOther(regions, frames);
        ASSERT_EQ(regions.size(), 2u);
        EXPECT_EQ(regions[1].bbox.width, table.bbox.width);
    }
}

// A frame of rules across at 100, 160 and 220 from x 10 to 400, its rules
// down at 10, 200, 300 and 400, as a working raster's pieces. A letter's
// stroke set tight under the frame carries one rule down on 24 pixels, or
// a line's letters more than one inner rule, and the grid's box ends at the
// bottom rule; every rule down running on, or a side with another (a table
// open at its foot), keeps it. On a tilted scan each rule across spans
// rows, and one side meets it rows above the other.
TEST(RuleSeamsTest, AGridEndsAtItsRulesAcrossWhereLettersCarryItsRulesDownOn)
{
    struct Case {
        const char* name;
        std::vector<int> tops;    // of the rules down at 10, 200, 300, 400
        std::vector<int> bottoms;
        int gridTop;
        int gridBottom;
        int tilt = 0; // rows a rule across drops over its length
    };
    const std::vector<Case> cases = {
        {"closed", {99, 99, 99, 99}, {221, 221, 221, 221}, 97, 223},
        {"a stroke under an inner rule", {99, 99, 99, 99}, {221, 245, 221, 221}, 97, 223},
        {"a stroke over the left rule", {75, 99, 99, 99}, {221, 221, 221, 221}, 97, 223},
        {"a line's strokes under both inner rules", {99, 99, 99, 99}, {221, 245, 241, 221}, 97, 223},
        {"a line's strokes over both inner rules", {99, 75, 79, 99}, {221, 221, 221, 221}, 97, 223},
        {"the left side and an inner rule on past the foot", {99, 99, 99, 99}, {245, 245, 221, 221}, 97, 247},
        {"every rule down on past the foot", {99, 99, 99, 99}, {245, 245, 245, 245}, 97, 247},
        {"tilted, a line's strokes under both inner rules", {111, 99, 99, 99}, {233, 250, 248, 221}, 97, 235, 12},
        {"tilted, every rule down on past the foot", {111, 99, 99, 99}, {250, 250, 248, 245}, 97, 252, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cv::Rect> across = rulesAcross(10, 400, {100, 160, 220});
        for (cv::Rect& rule : across) {
            rule.height += c.tilt;
        }
        std::vector<cv::Rect> down;
        const int xs[] = {10, 200, 300, 400};
        for (std::size_t k = 0; k < 4; ++k) {
            down.emplace_back(xs[k] - 1, c.tops[k], 2, c.bottoms[k] - c.tops[k]);
        }
        const int top = *std::min_element(c.tops.begin(), c.tops.end()) - 2;
        const int bottom = *std::max_element(c.bottoms.begin(), c.bottoms.end()) + 2;
        const cv::Rect grid = withinRulesAcross(across, down, cv::Rect(7, top, 396, bottom - top));
        EXPECT_EQ(grid.y, c.gridTop);
        EXPECT_EQ(grid.br().y, c.gridBottom);
    }
}

} // namespace
} // namespace doc::convert
