// Shaded table heads, on pages an office suite set at 200 dpi.
// A commercial invoice (office_commercial_invoice.html): its items unruled
// under a head shaded pale blue, their numbers in a narrow first column the
// layout's box began after. The numbers were read as stray lines after the
// table, the quantities and unit prices ran into one column, and the head's
// line of words, leaving too little of the fill across, parted the head
// into three rows: the fill over the words, the words, and the fill under.
// A utility bill (office_utility_bill.html): its items ruled across under
// a head shaded pale green twice as deep as its words.
// A current account statement (office_current_account.html): its items
// unruled in pale stripes under a head filled dark, its words white.

#include "doc-convert-core/converter/table_box_edges.h"
#include "doc-convert-core/table/banded_table_grid.h"
#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/table/table_cell_detector_path.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <set>
#include <vector>

namespace doc::convert {
namespace {

cv::Mat itemsOf(const char* file)
{
    const cv::Mat grey = cv::imread(testing::testDataPath(file).string(), cv::IMREAD_GRAYSCALE);
    cv::Mat rgb;
    if (!grey.empty()) {
        cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    }
    return rgb;
}

// The detector's grid over a table's raster (at `originX`, `originY` on the
// page): a box for each slot between the lines `xs` and `ys`.
SnappedCellGrid detectorGrid(const cv::Mat& rgb, double originX, double originY, const std::vector<double>& xs,
                             const std::vector<double>& ys)
{
    std::vector<Box> boxes;
    for (std::size_t r = 0; r + 1 < ys.size(); ++r) {
        for (std::size_t c = 0; c + 1 < xs.size(); ++c) {
            boxes.push_back({xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]});
        }
    }
    return snapCellBoxesToGrid(boxes,
                               {originX, originY, static_cast<double>(rgb.cols), static_cast<double>(rgb.rows)});
}

// How many rows (`&Box::y`) or columns (`&Box::x`) the cells make: the
// distinct sides they start at.
std::size_t distinctSides(const std::vector<Box>& cells, double Box::*side)
{
    std::set<int> sides;
    for (const Box& cell : cells) {
        sides.insert(static_cast<int>(cell.*side));
    }
    return sides.size();
}

// A row of a table's texts, each at its column's left `xs`, on one baseline.
void putRow(cv::Mat& rgb, const std::vector<int>& xs, const std::vector<const char*>& texts, int baseline,
            double scale)
{
    for (std::size_t c = 0; c < texts.size() && c < xs.size(); ++c) {
        cv::putText(rgb, texts[c], {xs[c], baseline}, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(30, 30, 30), 2,
                    cv::LINE_AA);
    }
}

TEST(BandedHeadTest, AnInvoicesItemNumbersAreItsFirstColumn)
{
    const cv::Mat rgb = itemsOf("office_commercial_invoice_items_200.png");
    ASSERT_FALSE(rgb.empty());
    std::vector<LayoutRegion> regions(1);
    regions[0].type = "table";
    regions[0].bbox = {94, 31, 1384, 535}; // as the layout drew it, right of the numbers
    takeInColumnsBesideTables(testing::rasterPage(rgb, 200.0), regions);
    EXPECT_LE(regions[0].bbox.x, 66.0); // the numbers' ink
    EXPECT_GE(regions[0].bbox.x, 60.0);
    EXPECT_DOUBLE_EQ(regions[0].bbox.x + regions[0].bbox.width, 94.0 + 1384.0);
}

TEST(BandedHeadTest, AShadedHeadIsOneRowHoweverWideItsWords)
{
    const cv::Mat rgb = itemsOf("office_commercial_invoice_items_200.png");
    ASSERT_FALSE(rgb.empty());
    const cv::Rect table(63, 31, 1415, 505);
    const std::vector<Box> cells = bandedTableCells(tableRulingOf(rgb(table).clone()), table.x, table.y);
    EXPECT_EQ(distinctSides(cells, &Box::y), 6u); // the head and five items
    const auto head =
        std::min_element(cells.begin(), cells.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    ASSERT_NE(head, cells.end());
    EXPECT_GE(head->y + head->height, 31.0 + 85.0); // the fill ends 92 pixels down
}

// The detector gave the bill's head two rows, the second the fill under its
// words, and a column between the description's longest line and the units
// ("Standing charge (30 days" | ")"): its rows unlike the ink's, the ink's
// five columns went unread. A row of the detector's holding no words is no
// row to match.
TEST(BandedHeadTest, ARowOfAHeadsFillIsNoRowToMatchTheInksRows)
{
    const cv::Mat rgb = itemsOf("office_utility_bill_items_200.png");
    ASSERT_FALSE(rgb.empty());
    const double originX = 156.0;
    const double originY = 645.0;
    const std::vector<double> xs{165, 465, 824, 1015, 1252, 1442, 1577};
    const std::vector<double> ys{645, 692, 722, 804, 884, 966, 1046, 1128, 1190, 1241};
    const SnappedCellGrid detected = detectorGrid(rgb, originX, originY, xs, ys);
    ASSERT_EQ(detected.rows, 9);
    ASSERT_EQ(detected.cols, 6);
    const std::vector<Box> cells = unruledInkCells(tableRulingOf(rgb), originX, originY, detected);
    for (const Box& cell : cells) {
        EXPECT_FALSE(cell.x > 475.0 && cell.x < 600.0) << cell.x; // the description's lines end at 470
    }
    EXPECT_EQ(distinctSides(cells, &Box::x), 5u);
}

// The detector boxed the paper between the statement's longest description
// and its figures as a column of its own: a column of no words, head and
// rows alike, that the sheet got empty. It is the gutter's.
TEST(BandedHeadTest, PaperTheDetectorBoxedAsAColumnIsTheGutters)
{
    const cv::Mat rgb = itemsOf("office_current_account_items_300.png");
    ASSERT_FALSE(rgb.empty());
    const double originX = 233.0;
    const double originY = 709.0;
    const std::vector<double> xs{238, 546, 1231, 1677, 2145, 2361};
    const std::vector<double> ys{709, 778, 888, 997, 1106, 1216, 1326, 1436, 1546, 1656, 1766, 1834};
    const SnappedCellGrid detected = detectorGrid(rgb, originX, originY, xs, ys);
    ASSERT_EQ(detected.cols, 5);
    const std::vector<Box> cells = unruledInkCells(tableRulingOf(rgb), originX, originY, detected);
    EXPECT_EQ(distinctSides(cells, &Box::x), 5u); // date, description, paid out, paid in, balance
}

// The detector ran a statement's head, shaded grey, into the row under it:
// six rows to the ink's seven, and the ink's rows went unread, the head's
// words and the first entry's ("日期" over "11-01") one cell each. The fill
// ends over the entry's line: it is a row of its own.
TEST(BandedHeadTest, AShadedHeadTheDetectorRanIntoTheFirstRowIsARowOfItsOwn)
{
    cv::Mat rgb(560, 1400, CV_8UC3, cv::Scalar(252, 252, 252));
    cv::rectangle(rgb, cv::Rect(0, 0, 1400, 80), cv::Scalar(230, 230, 230), cv::FILLED);
    const auto row = [&](const std::vector<const char*>& texts, int baseline) {
        putRow(rgb, {20, 220, 560, 960, 1200}, texts, baseline, 1.0);
    };
    row({"Date", "Document", "Summary", "Charged", "Balance"}, 52);
    row({"11-01", "", "Brought forward", "", "38,460.00"}, 140);
    for (int r = 0; r < 5; ++r) {
        row({"11-05", "XS2611-012", "Cartons", "12,800.00", "51,260.00"}, 210 + 70 * r);
    }
    // The detector's rows: the head's reaching down over the first entry.
    const std::vector<double> ys{0, 172, 242, 312, 382, 452, 522};
    const SnappedCellGrid detected = detectorGrid(rgb, 0.0, 0.0, {10, 200, 540, 940, 1180, 1395}, ys);
    ASSERT_EQ(detected.rows, 6);
    const std::vector<Box> cells = unruledInkCells(tableRulingOf(rgb), 0.0, 0.0, detected);
    EXPECT_EQ(distinctSides(cells, &Box::y), 7u);
    const auto head =
        std::min_element(cells.begin(), cells.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    ASSERT_NE(head, cells.end());
    EXPECT_LT(head->y + head->height, 120.0); // over the first entry's letters
}

// A statement's credits, one figure in five rows under a head of its own:
// the ink counts so few a speck in a gutter and reads five columns, the
// debits' and the credits' one; the detector's six stand.
TEST(BandedHeadTest, ASparseColumnUnderAHeadOfItsOwnIsAColumn)
{
    cv::Mat rgb(460, 1500, CV_8UC3, cv::Scalar(252, 252, 252));
    const auto row = [&](const std::vector<const char*>& texts, int baseline) {
        putRow(rgb, {20, 200, 520, 860, 1100, 1320}, texts, baseline, 0.9);
    };
    row({"Date", "Doc", "Summary", "Charged", "Paid", "Balance"}, 50);
    row({"11-05", "XS-012", "Cartons", "12,800.00", "", "51,260.00"}, 130);
    row({"11-12", "XS-031", "Liners", "6,540.00", "", "57,800.00"}, 200);
    row({"11-19", "SK-004", "Transfer", "", "30,000.00", "27,800.00"}, 270);
    row({"11-22", "XS-040", "Tape", "1,100.00", "", "28,900.00"}, 340);
    row({"11-26", "TH-002", "Returns", "-1,250.00", "", "27,650.00"}, 410);
    const SnappedCellGrid detected =
        detectorGrid(rgb, 0.0, 0.0, {10, 190, 500, 840, 1080, 1300, 1495}, {0, 90, 165, 235, 305, 375, 445});
    ASSERT_EQ(detected.cols, 6);
    const std::vector<Box> cells = unruledInkCells(tableRulingOf(rgb), 0.0, 0.0, detected);
    EXPECT_EQ(distinctSides(cells, &Box::x), 6u);
}

// A credit note's head filled dark navy, its words printed dark on it: the
// detector gave two of the head's cells no box, and its boxes of the first
// item start a few pixels over the fill's foot, which ran across every edge
// of that row and joined its code, its description and its quantity into
// one cell ("A-114 Desk lamp … 2").
TEST(BandedHeadTest, ADarkHeadsFootInTheFirstItemsBoxesJoinsNoCells)
{
    cv::Mat rgb(300, 1200, CV_8UC3, cv::Scalar(252, 252, 252));
    cv::rectangle(rgb, cv::Rect(0, 0, 1200, 60), cv::Scalar(45, 75, 110), cv::FILLED);
    const auto row = [&](const std::vector<const char*>& texts, int baseline) {
        putRow(rgb, {20, 220, 760, 960}, texts, baseline, 1.0);
    };
    row({"Item", "Description", "Qty", "Credit"}, 42);
    row({"A-114", "Desk lamp, brushed steel", "2", "(69.80)"}, 100);
    row({"B-302", "Monitor arm, twin", "1", "(89.00)"}, 160);
    row({"C-017", "Cable tray 1200 mm", "4", "(49.00)"}, 220);
    row({"D-550", "Delivery charge", "1", "(15.00)"}, 280);
    const std::vector<double> xs{0, 200, 740, 940, 1200};
    const std::vector<double> ys{0, 55, 120, 180, 240, 300};
    std::vector<Box> boxes;
    for (std::size_t r = 0; r + 1 < ys.size(); ++r) {
        for (std::size_t c = 0; c + 1 < xs.size(); ++c) {
            if (r > 0 || c == 0 || c == 3) {
                boxes.push_back({xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]});
            }
        }
    }
    Box region{0, 0, static_cast<double>(rgb.cols), static_cast<double>(rgb.rows)};
    const SnappedCellGrid grid = cellGridOfDetections(tableRulingOf(rgb), 0, 0, boxes, region);
    ASSERT_EQ(grid.rows, 5);
    ASSERT_EQ(grid.cols, 4);
    std::vector<int> cellsInRow(5, 0);
    for (const TableCellCandidate& cell : grid.candidates) {
        ++cellsInRow[static_cast<std::size_t>(cell.row)];
    }
    EXPECT_EQ(cellsInRow[1], 4);
}

// A payslip's earnings beside its deductions under a ruled head: the
// detector boxed its head and first three lines, one box a line, and the
// last two ("Bonus 250.00 Student loan 64.00", "Gross pay …"), inside the
// region, were read as lines after the table. A line under a note's, or
// under a closing rule, stays out.
TEST(BandedHeadTest, ItemsUnderTheDetectorsLastBoxAreRowsOfTheTable)
{
    struct Case {
        const char* name;
        const char* last;  // the last line's second text
        bool closingRule;  // a rule across over the last two lines
        std::size_t rows;
    };
    const Case cases[] = {{"items", "4,407.50", false, 6u},
                          {"a note of one column last", "", false, 5u},
                          {"a closing rule over the last two", "4,407.50", true, 4u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat rgb(380, 1400, CV_8UC3, cv::Scalar(252, 252, 252));
        const auto row = [&](const std::vector<const char*>& texts, int baseline) {
            putRow(rgb, {20, 420, 700, 1200}, texts, baseline, 1.0);
        };
        row({"Earnings", "Amount", "Deductions", "Amount"}, 40);
        cv::line(rgb, {10, 56}, {1390, 56}, cv::Scalar(30, 30, 30), 2);
        row({"Basic salary", "3,850.00", "Income tax", "512.40"}, 100);
        row({"Overtime", "187.50", "Insurance", "318.12"}, 160);
        row({"Shift", "120.00", "Pension", "207.88"}, 220);
        if (c.closingRule) {
            cv::line(rgb, {10, 240}, {1390, 240}, cv::Scalar(30, 30, 30), 2);
        }
        row({"Bonus", "250.00", "Student loan", "64.00"}, 280);
        row({"Gross pay", c.last, c.last[0] != '\0' ? "Total" : "", c.last[0] != '\0' ? "1,102.40" : ""}, 340);
        const SnappedCellGrid detected = detectorGrid(rgb, 0.0, 0.0, {10, 1390}, {0, 60, 120, 180, 236});
        ASSERT_EQ(detected.rows, 4);
        const std::vector<Box> cells = unruledInkCells(tableRulingOf(rgb), 0.0, 0.0, detected);
        EXPECT_EQ(distinctSides(cells, &Box::y), c.rows);
        EXPECT_EQ(distinctSides(cells, &Box::x), 4u);
    }
}

// An order's counts set right and their units set left a padding after
// them, under heads set as close: the detector's edge between them lies a
// few pixels into each unit's first letter, and the paper beside it let it
// stand, the count's cell reading that letter's left half ("15五" for "15"
// before "盘"). The edge moves onto the paper the rows meet on both sides.
TEST(BandedHeadTest, AnEdgeInTheNextColumnsFirstLetterMovesOntoTheGutter)
{
    cv::Mat rgb(300, 940, CV_8UC3, cv::Scalar(252, 252, 252));
    // A word of `letters` blocks from `x`, or ending at `x` when `right`.
    const auto word = [&](int x, int top, int letters, bool right) {
        const int width = letters * 15 - 3;
        const int left = right ? x - width : x;
        for (int k = 0; k < letters; ++k) {
            cv::rectangle(rgb, cv::Rect(left + 15 * k, top, 12, 20), cv::Scalar(30, 30, 30), cv::FILLED);
        }
    };
    constexpr int countsRight = 500;
    constexpr int unitsLeft = 516;
    for (int r = 0; r < 6; ++r) {
        const int top = 12 + 45 * r;
        word(20, top, r == 0 ? 4 : 8, false);
        word(countsRight, top, r == 0 ? 2 : 1 + r % 3, true);
        word(unitsLeft, top, r == 0 ? 2 : 1, false);
        word(900, top, r == 0 ? 5 : 6, true);
    }
    const SnappedCellGrid detected =
        detectorGrid(rgb, 0.0, 0.0, {10, 260, unitsLeft + 7.0, 700, 920}, {0, 50, 95, 140, 185, 230, 280});
    ASSERT_EQ(detected.cols, 4);
    const std::vector<Box> cells = unruledInkCells(tableRulingOf(rgb), 0.0, 0.0, detected);
    ASSERT_FALSE(cells.empty());
    const auto edge = std::find_if(cells.begin(), cells.end(), [](const Box& cell) {
        return cell.x > countsRight - 20 && cell.x < unitsLeft + 20;
    });
    ASSERT_NE(edge, cells.end());
    EXPECT_GT(edge->x, countsRight);
    EXPECT_LT(edge->x, unitsLeft);
}

} // namespace
} // namespace doc::convert
