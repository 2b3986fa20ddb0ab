// A commercial invoice an office suite set (office_commercial_invoice.html,
// 200 dpi): its items unruled under a head shaded pale blue, their numbers
// in a narrow first column the layout's box began after. The numbers were
// read as stray lines after the table, the quantities and unit prices ran
// into one column, and the head's line of words, leaving too little of the
// fill across, parted the head into three rows: the fill over the words,
// the words, and the fill under them.

#include "doc-convert-core/converter/table_box_edges.h"
#include "doc-convert-core/table/banded_table_grid.h"
#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <set>
#include <vector>

namespace doc::convert {
namespace {

cv::Mat invoiceItems()
{
    const cv::Mat grey = cv::imread(testing::testDataPath("office_commercial_invoice_items_200.png").string(),
                                    cv::IMREAD_GRAYSCALE);
    cv::Mat rgb;
    if (!grey.empty()) {
        cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    }
    return rgb;
}

TEST(BandedHeadTest, AnInvoicesItemNumbersAreItsFirstColumn)
{
    const cv::Mat rgb = invoiceItems();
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
    const cv::Mat rgb = invoiceItems();
    ASSERT_FALSE(rgb.empty());
    const cv::Rect table(63, 31, 1415, 505);
    const std::vector<Box> cells = bandedTableCells(tableRulingOf(rgb(table).clone()), table.x, table.y);
    std::set<int> tops;
    for (const Box& cell : cells) {
        tops.insert(static_cast<int>(cell.y));
    }
    EXPECT_EQ(tops.size(), 6u); // the head and five items
    const auto head = std::min_element(cells.begin(), cells.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    ASSERT_NE(head, cells.end());
    EXPECT_GE(head->y + head->height, 31.0 + 85.0); // the fill ends 92 pixels down
}

} // namespace
} // namespace doc::convert
