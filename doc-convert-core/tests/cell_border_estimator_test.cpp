#include "doc-convert-core/table/cell_border_estimator.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::fillRect;
using testing::solidPage;

// A 100 x 100 cell at (50, 50) whose ring is drawn in `ringColor` along
// `ruledSides` of its four sides (top, right, bottom, left order).
PageImage ruledCell(int ruledSides, uint8_t r, uint8_t g, uint8_t b, int lineWidth = 2)
{
    PageImage page = solidPage(300, 300, Rgb24, 255, 255, 255);
    const int x0 = 50, y0 = 50, x1 = 150, y1 = 150;
    if (ruledSides > 0) fillRect(page, x0, y0, x1 - x0 + 1, lineWidth, r, g, b);
    if (ruledSides > 1) fillRect(page, x1 - lineWidth + 1, y0, lineWidth, y1 - y0 + 1, r, g, b);
    if (ruledSides > 2) fillRect(page, x0, y1 - lineWidth + 1, x1 - x0 + 1, lineWidth, r, g, b);
    if (ruledSides > 3) fillRect(page, x0, y0, lineWidth, y1 - y0 + 1, r, g, b);
    return page;
}

TEST(CellBorderEstimatorTest, RulingColourAndWeight)
{
    struct Case {
        const char* name;
        PageImage page;
        Box box;
        const char* color;
        double lineWidth;
    };
    const Case cases[] = {
        {"solid black rules", ruledCell(4, 0, 0, 0), {50, 50, 100, 100}, "000000", 1.5},
        {"blue rules", ruledCell(4, 30, 60, 160), {50, 50, 100, 100}, "1E3CA0", 1.5},
        {"blank paper", ruledCell(0, 0, 0, 0), {50, 50, 100, 100}, "808080", 1.0},
        // A one-pixel rule along the top is 105 of the ring's 808 reads: 13 %.
        {"one thin side", ruledCell(1, 40, 40, 40, 1), {50, 50, 100, 100}, "282828", 1.0},
        {"too light to be a rule", ruledCell(4, 200, 200, 200), {50, 50, 100, 100}, "808080", 1.0},
    };
    for (const Case& c : cases) {
        const CellBorder border = estimateCellBorder(c.page, c.box);
        EXPECT_EQ(border.style, 1) << c.name;
        EXPECT_EQ(border.color, c.color) << c.name;
        EXPECT_DOUBLE_EQ(border.lineWidth, c.lineWidth) << c.name;
    }
}

TEST(CellBorderEstimatorTest, StartingBorderWhenNothingCanBeMeasured)
{
    PageImage page = ruledCell(4, 0, 0, 0);
    PageImage noDpi = page;
    noDpi.dpiY = 0.0;
    PageImage noPixels = page;
    noPixels.ownedPixels.clear();

    struct Case {
        const char* name;
        const PageImage* page;
        Box box;
    };
    const Case cases[] = {
        {"no resolution", &noDpi, {50, 50, 100, 100}},
        {"no pixel data", &noPixels, {50, 50, 100, 100}},
        {"empty box", &page, {50, 50, 0, 100}},
        {"box beyond the page", &page, {400, 50, 100, 100}},
        {"box not a number", &page, {std::nan(""), 50, 100, 100}},
    };
    for (const Case& c : cases) {
        const CellBorder border = estimateCellBorder(*c.page, c.box);
        EXPECT_EQ(border.color, "808080") << c.name;
        EXPECT_DOUBLE_EQ(border.lineWidth, 1.0) << c.name;
    }
}

TEST(CellBorderEstimatorTest, FewReadablePixelsWithoutDarkOnesAreNoRule)
{
    // The pixel data ends inside row 5, so only five reads of the ring around
    // (5, 5)-(7, 7) succeed, all white. The 8 % and 18 % thresholds round
    // down to 0 there, which must not turn into a heavy black rule.
    PageImage page = solidPage(20, 20, Gray8, 255, 255, 255);
    page.ownedPixels.resize(5 * 20 + 7);
    const CellBorder border = estimateCellBorder(page, {5, 5, 2, 2});
    EXPECT_EQ(border.color, "808080");
    EXPECT_DOUBLE_EQ(border.lineWidth, 1.0);

    // The same few reads on a dark rule do describe it.
    fillRect(page, 0, 5, 7, 1, 0, 0, 0);
    const CellBorder dark = estimateCellBorder(page, {5, 5, 2, 2});
    EXPECT_EQ(dark.color, "000000");
    EXPECT_DOUBLE_EQ(dark.lineWidth, 1.5);
}

TEST(CellBorderEstimatorTest, RingStopsAtThePageEdge)
{
    // The box reaches past the right edge: its right ring column is the last
    // page column, which holds the only rule.
    PageImage page = solidPage(100, 100, Rgb24, 255, 255, 255);
    fillRect(page, 99, 0, 1, 100, 0, 0, 0);
    const CellBorder border = estimateCellBorder(page, {60, 20, 80, 50});
    EXPECT_EQ(border.color, "000000");

    BorderSamples samples;
    sampleBorderPixel(page, 100, 5, samples);
    sampleBorderPixel(page, -1, 5, samples);
    EXPECT_EQ(samples.readable, 0);
    sampleBorderPixel(page, 99, 5, samples);
    sampleBorderPixel(page, 98, 5, samples);
    EXPECT_EQ(samples.readable, 2);
    EXPECT_EQ(samples.dark.size(), 1u);
}

} // namespace
} // namespace doc::convert
