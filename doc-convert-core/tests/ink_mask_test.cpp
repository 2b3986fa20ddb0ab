#include "doc-convert-core/planning/ink_mask.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::fillRect;
using testing::solidPage;

TEST(InkMaskTest, UnusablePagesGiveNoMask)
{
    PageImage good = solidPage(60, 40, Rgb24, 255, 255, 255);
    struct Case {
        const char* name;
        PageImage page;
    };
    std::vector<Case> cases;
    cases.push_back({"no resolution", good});
    cases.back().page.dpiX = 0.0;
    cases.push_back({"unknown pixel format", good});
    cases.back().page.pixelFormat = 5;
    cases.push_back({"too few bytes", good});
    cases.back().page.ownedPixels.resize(good.ownedPixels.size() - 1);
    cases.push_back({"no pixels", good});
    cases.back().page.ownedPixels.clear();
    // Enough bytes for the declared rows, but each row shorter than its
    // pixels: a view over it would read pixels of the next row.
    cases.push_back({"rows shorter than their pixels", good});
    cases.back().page.stride = 60;
    for (const Case& c : cases) {
        const InkMask mask = buildInkMask(c.page);
        EXPECT_FALSE(mask.isReady()) << c.name;
        EXPECT_EQ(mask.measureInkHeight({0, 0, 60, 40}).inkHeightPx, 0.0) << c.name;
    }
}

TEST(InkMaskTest, LargePagesAreMeasuredReduced)
{
    // A longer side of exactly 3200 is kept; one pixel more is reduced.
    const InkMask kept = buildInkMask(solidPage(2400, 3200, Gray8, 255, 255, 255));
    ASSERT_TRUE(kept.isReady());
    EXPECT_EQ(kept.mask.cols, 2400);
    EXPECT_EQ(kept.scaleX, 1.0);
    EXPECT_EQ(kept.scaleY, 1.0);
    const InkMask a4 = buildInkMask(solidPage(2480, 3508, Gray8, 255, 255, 255));
    ASSERT_TRUE(a4.isReady());
    EXPECT_EQ(a4.mask.cols, 2262);
    EXPECT_EQ(a4.mask.rows, 3200);

    PageImage large = solidPage(4960, 7016, Gray8, 255, 255, 255);
    fillRect(large, 1000, 2000, 2000, 100, 0, 0, 0);
    const InkMask reduced = buildInkMask(large);
    ASSERT_TRUE(reduced.isReady());
    EXPECT_EQ(reduced.mask.cols, 2262);
    EXPECT_EQ(reduced.mask.rows, 3200);
    EXPECT_DOUBLE_EQ(reduced.scaleX, 2262.0 / 4960.0);
    EXPECT_DOUBLE_EQ(reduced.scaleY, 3200.0 / 7016.0);
    // The band is reported in page pixels again.
    const InkHeightMeasure band = reduced.measureInkHeight({900, 1900, 2200, 300});
    EXPECT_NEAR(band.inkHeightPx, 100.0, 100.0 / reduced.scaleY * 0.03 + 2.5);
    EXPECT_GT(band.confidence, 0.2);
}

TEST(InkMaskTest, MeasuresTheCentralInkBand)
{
    // Every format reads the same ink.
    for (const int format : {Gray8, Rgb24, Rgba32, Bgra32}) {
        PageImage page = solidPage(400, 200, format, 250, 250, 250);
        fillRect(page, 50, 80, 300, 40, 20, 20, 20);
        const InkMask mask = buildInkMask(page);
        ASSERT_TRUE(mask.isReady()) << format;
        const InkHeightMeasure line = mask.measureInkHeight({40, 60, 320, 80});
        // 2.5 % of the ink is cut at each end: 1 of 40 rows, so 39 rows remain... minus nothing at the top.
        EXPECT_NEAR(line.inkHeightPx, 39.0, 1.0) << format;
        // Band of 39 rows in an 80 row box, density 12000 / 25600.
        EXPECT_NEAR(line.confidence, 0.95, 1e-9) << format;
    }
}

TEST(InkMaskTest, RectanglesWithoutMeasurement)
{
    PageImage page = solidPage(400, 200, Gray8, 255, 255, 255);
    fillRect(page, 50, 50, 300, 100, 0, 0, 0);
    const InkMask mask = buildInkMask(page);
    ASSERT_TRUE(mask.isReady());
    struct Case {
        const char* name;
        Box box;
        bool measured;
        bool confident;
    };
    const Case cases[] = {
        {"three pixels high", {60, 60, 100, 3}, false, false},
        {"four by four inside ink", {60, 60, 4, 4}, true, false}, // all ink: band fills the box
        {"outside the mask", {500, 10, 40, 40}, false, false},
        {"white paper", {0, 0, 40, 40}, false, false},
        {"not a number", {std::nan(""), 0, 40, 40}, false, false},
        {"ink fills more than 90 %", {60, 48, 100, 104}, true, false},
        {"one line of text", {40, 30, 320, 140}, true, true},
    };
    for (const Case& c : cases) {
        const InkHeightMeasure measure = mask.measureInkHeight(c.box);
        EXPECT_EQ(measure.inkHeightPx > 0.0, c.measured) << c.name;
        EXPECT_EQ(measure.confidence > 0.0, c.confident) << c.name;
    }
}

TEST(InkMaskTest, AWhitePageIsReadyButHoldsNoInk)
{
    const InkMask mask = buildInkMask(solidPage(100, 100, Rgb24, 255, 255, 255));
    EXPECT_TRUE(mask.isReady());
    const InkHeightMeasure measure = mask.measureInkHeight({0, 0, 100, 100});
    EXPECT_EQ(measure.inkHeightPx, 0.0);
    EXPECT_EQ(measure.confidence, 0.0);
}

} // namespace
} // namespace doc::convert
