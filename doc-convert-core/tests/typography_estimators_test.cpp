/*
 * Checks ink colour and coverage, font size and text width against values worked out by hand. The
 * colour tests paint small synthetic pages and estimate a region of them, while the size and width
 * tests feed plain numbers and strings. Most run a table of cases and print the case's name or
 * inputs on failure. Each test builds its own data, so order does not matter.
 */
#include "doc-convert-core/typography/typography_estimators.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::fillRect;
using testing::solidPage;

TEST(RegionInkColorTest, RegionsWithoutMeasurement)
{
    // The order of the copies matters: white stays blank because it is copied before the ink is
    // drawn, while noDpi and noFormat do hold ink, so only the field each one spoils can explain
    // an empty result.
    PageImage white = solidPage(200, 100, Rgb24, 255, 255, 255);
    PageImage inked = white;
    fillRect(inked, 10, 10, 50, 50, 0, 0, 0);
    PageImage noDpi = inked;
    noDpi.dpiX = 0.0;
    PageImage noFormat = inked;
    noFormat.pixelFormat = 0;

    struct Case {
        const char* name;
        const PageImage* page;
        Box region;
    };
    const Case cases[] = {
        {"outside the raster", &inked, {300, 10, 40, 40}},
        {"zero width", &inked, {10, 10, 0, 40}},
        {"not a number", &inked, {std::nan(""), 10, 40, 40}},
        {"no resolution", &noDpi, {0, 0, 100, 100}},
        {"unknown pixel format", &noFormat, {0, 0, 100, 100}},
        {"plain paper", &white, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        const InkColorEstimate estimate = estimateRegionInkColor(*c.page, c.region);
        EXPECT_EQ(estimate.color, "000000") << c.name;
        EXPECT_EQ(estimate.coverage, 0.0) << c.name;
    }
}

TEST(RegionInkColorTest, ColourAndCoverageOfInk)
{
    struct Case {
        const char* name;
        uint8_t r, g, b;
        int inkRows; // of a 100 x 100 region sampled every other pixel
        const char* color;
        // Ink samples over 18 % of all samples, capped at 1. A 100 x 100 region gives 50 x 50 =
        // 2500 samples, of which 18 % are 450; five inked sample rows give 250, hence 250 / 450.
        double coverage;
    };
    // The grey 90, 96, 100 would read 5A6064 if taken as it is; expecting 000000 pins that dark,
    // nearly neutral ink is reported as plain black.
    const Case cases[] = {
        // 20 of 100 rows are ink: 20 % of the samples, above the 18 % that means full coverage.
        {"black text", 0, 0, 0, 20, "000000", 1.0},
        {"dark grey is black", 90, 96, 100, 20, "000000", 1.0},
        {"red ink", 176, 16, 16, 20, "B01010", 1.0},
        // Sampled rows 0, 2, 4, 6 and 8 are ink: 10 % of the samples, coverage 0.10 / 0.18.
        {"sparse blue ink", 20, 40, 200, 10, "1428C8", 250.0 / 450.0},
    };
    for (const Case& c : cases) {
        PageImage page = solidPage(100, 100, Rgb24, 250, 250, 245);
        fillRect(page, 0, 0, 100, c.inkRows, c.r, c.g, c.b);
        const InkColorEstimate estimate = estimateRegionInkColor(page, {0, 0, 100, 100});
        EXPECT_EQ(estimate.color, c.color) << c.name;
        EXPECT_NEAR(estimate.coverage, c.coverage, 1e-9) << c.name;
    }
}

TEST(RegionInkColorTest, DarkestInkDecidesTheColour)
{
    // Anti-aliased strokes: the darkest 35 % of the ink samples carry the colour.
    PageImage page = solidPage(100, 100, Rgb24, 255, 255, 255);
    // Both bands have equally many samples, so the darkest 35 % fall wholly within the red one,
    // 200, 20, 20 or C81414. A mean over both bands would give D75555 instead.
    fillRect(page, 0, 0, 100, 20, 200, 20, 20);
    fillRect(page, 0, 20, 100, 20, 230, 150, 150);
    const InkColorEstimate estimate = estimateRegionInkColor(page, {0, 0, 100, 100});
    EXPECT_EQ(estimate.color, "C81414");
}

TEST(RegionInkColorTest, SamplingStepFollowsTheShorterSide)
{
    // Ink in every twentieth column: a 960 x 480 region is sampled every 10
    // pixels from its left edge, so ink at offset 5 is never seen, at offset 0 always.
    for (const int offset : {0, 5}) {
        PageImage page = solidPage(960, 480, Gray8, 255, 255, 255);
        // Samples fall on columns 0, 10, 20 and so on. Ink at 0, 20, 40 meets every second one,
        // ink at 5, 25, 45 none.
        for (int x = offset; x < 960; x += 20) {
            fillRect(page, x, 0, 1, 480, 0, 0, 0);
        }
        const InkColorEstimate estimate = estimateRegionInkColor(page, {0, 0, 960, 480});
        EXPECT_EQ(estimate.coverage > 0.0, offset == 0) << offset;
    }
    // 96 x 20 pixels: the step is 1, so a single ink column is seen.
    PageImage small = solidPage(96, 20, Gray8, 255, 255, 255);
    // Column 37 is odd, so a step of 2 from the left edge would pass over it.
    fillRect(small, 37, 0, 1, 20, 0, 0, 0);
    EXPECT_GT(estimateRegionInkColor(small, {0, 0, 96, 20}).coverage, 0.0);
}

TEST(RegionInkColorTest, ReadsEveryPixelFormat)
{
    // The three channels differ, so a reader that swapped red and blue would return 1020C0.
    PageImage bgra = solidPage(40, 40, Bgra32, 255, 255, 255);
    fillRect(bgra, 0, 0, 40, 20, 0xC0, 0x20, 0x10); // stored as bytes 10 20 C0
    EXPECT_EQ(estimateRegionInkColor(bgra, {0, 0, 40, 40}).color, "C02010");

    PageImage rgba = solidPage(40, 40, Rgba32, 255, 255, 255);
    fillRect(rgba, 0, 0, 40, 20, 0xC0, 0x20, 0x10);
    EXPECT_EQ(estimateRegionInkColor(rgba, {0, 0, 40, 40}).color, "C02010");

    // Borrowed pixels with a padded stride.
    PageImage borrowed;
    borrowed.width = 4;
    borrowed.height = 2;
    borrowed.pixelFormat = Gray8;
    borrowed.stride = 8;
    // Each row is four pixels and four padding bytes of 9, nearly black. A reader that ignored the
    // stride would take the padding at offset 4 for the second row and find eight dark pixels
    // instead of four.
    static const uint8_t bytes[16] = {0, 0, 0, 0, 9, 9, 9, 9, 255, 255, 255, 255, 9, 9, 9, 9};
    borrowed.pixels = bytes;
    borrowed.pixelBytes = sizeof(bytes);
    const InkColorEstimate estimate = estimateRegionInkColor(borrowed, {0, 0, 4, 2});
    EXPECT_EQ(estimate.color, "000000");
    // Half the samples are ink, yet 0.5 is expected and not the full coverage that the 18 % rule
    // gives on larger regions. A change to that rule has to keep this small case apart.
    EXPECT_NEAR(estimate.coverage, 4.0 / 8.0, 1e-9);
}

TEST(FontPointSizeTest, HeightRoleAndLimits)
{
    struct Case {
        double height;
        double dpi;
        int role;
        double points;
    };
    // 100 px at 300 dpi are 24 pt, which role 1 scales by 0.78 to 18.72, roles 2 and 3 by 0.86 and
    // role 6 by 0.7; roles 0 and 42 count as role 1. Results are held between 5 and 72 pt. Without
    // a usable height or resolution the size is 10.5 pt, or 16 pt for role 2.
    const Case cases[] = {
        {100, 300, 1, 18.72},  {100, 300, 2, 20.64}, {100, 300, 3, 20.64}, {100, 300, 6, 16.8},
        {100, 300, 0, 18.72},  {100, 300, 42, 18.72}, {1000, 300, 1, 72.0}, {10, 300, 1, 5.0},
        {0, 300, 1, 10.5},     {0, 300, 2, 16.0},     {40, 0, 1, 10.5},     {40, -72, 2, 16.0},
        {40, std::nan(""), 1, 10.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(estimateFontPointSize({0, 0, 50, c.height}, c.dpi, c.role), c.points, 1e-9)
            << c.height << " px at " << c.dpi << " dpi, role " << c.role;
    }
}

TEST(TextWidthTest, CharacterClassesAndBrokenSequences)
{
    struct Case {
        const char* name;
        std::string text;
        double units;
    };
    // A broken UTF-8 sequence weighs 1.0 once, however many of its bytes are present, and the
    // ASCII letter after it still counts. The split literals keep the hex escape from swallowing
    // the "a", and the explicit length keeps the NUL in the string.
    const Case cases[] = {
        {"empty", "", 0.0},
        {"letters, a blank and a digit", "Ab 1", 0.55 + 0.55 + 0.33 + 0.55},
        {"punctuation and a tab", "-.\t", 0.42 + 0.42 + 0.33},
        {"line breaks and NUL weigh nothing", std::string("a\r\n\0", 4), 0.55},
        {"two ideographs and a full-width comma", "中文，", 2.75},
        {"CJK punctuation", "\u3002", 0.75},
        {"a stray continuation byte", "\x80" "a", 1.0 + 0.55},
        {"a lead byte before ASCII", "\xE4" "a", 1.0 + 0.55},
        {"a sequence cut off by the end", "a\xE4\xB8", 0.55 + 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(measureTextWidthUnits(c.text), c.units, 1e-12) << c.name;
    }
    // 10 pt at 300 dpi: 1.98 em of text.
    EXPECT_NEAR(textWidthPixels("Ab 1", 10, 300), 300 * 10 * 1.98 / 72 / 0.86, 1e-9);
    // A size of zero, a negative resolution and text without width each give exactly zero.
    EXPECT_EQ(textWidthPixels("Ab 1", 0, 300), 0.0);
    EXPECT_EQ(textWidthPixels("Ab 1", 10, -1), 0.0);
    EXPECT_EQ(textWidthPixels("\n", 10, 300), 0.0);
}

} // namespace
} // namespace doc::convert
