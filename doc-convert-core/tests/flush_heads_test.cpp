// Heads set flush as one word over two columns a padding apart: a purchase
// order's count, set right, and its unit, set left ("QtyUnit" over "200 pcs").
// The heads leave no more paper between them than between their own letters,
// but every row meets the paper between the columns on both sides.

#include "doc-convert-core/converter/columned_lines.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/rendered_pages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

constexpr double kHeadsLine = 30.0;     // a line's height, in pixels
constexpr double kHeadsLetter = 12.0;   // a letter's width
constexpr double kHeadsLetterGap = 3.0; // the paper between two letters of a word

// Letters drawn as blocks from `x` (rightwards, or leftwards from a right
// edge when `fromRight`), `count` of them; the span they cover.
std::pair<double, double> drawBlockWord(QPainter& painter, double x, double top, int count, bool fromRight)
{
    const double width = count * kHeadsLetter + (count - 1) * kHeadsLetterGap;
    const double left = fromRight ? x - width : x;
    for (int k = 0; k < count; ++k) {
        const double x0 = left + k * (kHeadsLetter + kHeadsLetterGap);
        painter.fillRect(QRectF(x0, top + 4.0, kHeadsLetter, kHeadsLine - 8.0), QColor(25, 25, 25));
    }
    return {left, left + width};
}

TEST(FlushHeadsTest, CountsAndUnitsUnderHeadsSetAsOneWordAreTwoColumns)
{
    testing::ensureGuiApplication();
    QImage image(900, 320, QImage::Format_RGB888);
    image.fill(QColor(250, 250, 248));
    QPainter painter(&image);
    std::vector<OcrLine> lines;
    const auto read = [&](const std::string& text, double left, double right, double top) {
        lines.push_back(testing::ocrLine(text, left, top, right - left, kHeadsLine));
    };
    // The counts end at 500, the units start at 524: a padding either side
    // of the cells' edge, wider than a figure gap.
    constexpr double countsRight = 500.0;
    constexpr double unitsLeft = 524.0;
    // Heads: "Item" at the left; "Qty" set right against "Unit", no more
    // paper between them than between their letters; "Total" at the right.
    {
        const auto item = drawBlockWord(painter, 20.0, 20.0, 4, false);
        read("Item", item.first, item.second, 20.0);
        const auto qty = drawBlockWord(painter, 512.0 - kHeadsLetterGap / 2.0, 20.0, 3, true);
        const auto unit = drawBlockWord(painter, 512.0 + kHeadsLetterGap / 2.0, 20.0, 4, false);
        read("QtyUnit", qty.first, unit.second, 20.0);
        const auto price = drawBlockWord(painter, 720.0, 20.0, 5, true);
        read("Price", price.first, price.second, 20.0);
        const auto total = drawBlockWord(painter, 860.0, 20.0, 5, true);
        read("Total", total.first, total.second, 20.0);
    }
    const std::vector<std::vector<std::string>> rows{{"Ball bearing", "200", "pcs", "2.85", "570.00"},
                                                     {"Oil seal", "150", "pcs", "1.40", "210.00"},
                                                     {"Hex bolt", "1000", "pcs", "0.09", "90.00"},
                                                     {"Grease EP2", "24", "ea", "6.20", "148.80"},
                                                     {"V-belt A42", "30", "ea", "4.75", "142.50"}};
    double top = 70.0;
    for (const std::vector<std::string>& row : rows) {
        const auto name = drawBlockWord(painter, 20.0, top, static_cast<int>(row[0].size()) / 2, false);
        read(row[0], name.first, name.second, top);
        const auto count = drawBlockWord(painter, countsRight, top, static_cast<int>(row[1].size()), true);
        drawBlockWord(painter, unitsLeft, top, static_cast<int>(row[2].size()), false);
        drawBlockWord(painter, 720.0, top, static_cast<int>(row[3].size()) - 1, true);
        const auto amount = drawBlockWord(painter, 860.0, top, static_cast<int>(row[4].size()) - 1, true);
        read(row[1] + " " + row[2] + " " + row[3] + " " + row[4], count.first, amount.second, top);
        top += 45.0;
    }
    painter.end();
    const std::vector<ColumnedLines> tables = tablesOfColumnedLines(lines);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_TRUE(tables[0].headed);
    const std::vector<Box> cells = columnedLinesCells(testing::pageFromImage(image, 200.0), tables[0]);
    ASSERT_EQ(cells.size(), 5u * tables[0].rows.size());
    EXPECT_GT(cells[2].x, countsRight);
    EXPECT_LT(cells[2].x, unitsLeft);
}

} // namespace
} // namespace doc::convert
