#include "doc-convert-core/converter/ocr_stage.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::FakeOcrEngine;
using testing::ocrLine;

// Two pieces of what may be one printed line on a 2000-pixel-wide page.
TEST(OcrStageTest, PiecesOfOnePrintedLineJoin)
{
    struct Case {
        const char* name;
        OcrLine first;
        OcrLine second;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"open end, small gap", ocrLine("Total", 100, 100, 100, 20), ocrLine("Amount", 210, 100, 120, 20),
         {"Total Amount"}},
        {"label and far value", ocrLine("\xE9\x87\x91\xE9\xA2\x9D\xEF\xBC\x9A", 100, 100, 200, 20),
         ocrLine("900", 1200, 100, 60, 20), {"\xE9\x87\x91\xE9\xA2\x9D\xEF\xBC\x9A" "900"}},
        {"closed sentence", ocrLine("\xE7\xBB\x93\xE6\x9D\x9F\xE3\x80\x82", 100, 100, 200, 20),
         ocrLine("\xE4\xB8\x8B\xE5\x8F\xA5", 330, 100, 100, 20),
         {"\xE7\xBB\x93\xE6\x9D\x9F\xE3\x80\x82", "\xE4\xB8\x8B\xE5\x8F\xA5"}},
        // The two characters at the seam are read by both pieces.
        {"repeated seam", ocrLine("\xE4\xB8\xAD\xE6\x96\x87\xE9\x87\x8D\xE5\xA4\x8D", 100, 100, 200, 20),
         ocrLine("\xE9\x87\x8D\xE5\xA4\x8D\xE5\x86\x85\xE5\xAE\xB9", 290, 101, 200, 20),
         {"\xE4\xB8\xAD\xE6\x96\x87\xE9\x87\x8D\xE5\xA4\x8D\xE5\x86\x85\xE5\xAE\xB9"}},
        {"space before the seam test", ocrLine("Shelf", 100, 100, 100, 20), ocrLine("def", 205, 100, 60, 20),
         {"Shelf def"}},
        {"next row", ocrLine("Total", 100, 100, 100, 20), ocrLine("Amount", 210, 140, 120, 20),
         {"Total", "Amount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = {c.first, c.second};
        joinLineFragments(lines, 2000);
        ASSERT_EQ(lines.size(), c.texts.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.texts[i]);
        }
        if (lines.size() == 1) {
            EXPECT_DOUBLE_EQ(lines[0].x + lines[0].width, c.second.x + c.second.width);
            ASSERT_EQ(lines[0].quad.size(), 4u);
        }
    }
}

TEST(OcrStageTest, TheSameTextReadTwiceAtOnePlaceIsKeptOnce)
{
    std::vector<OcrLine> lines = {ocrLine("Invoice", 100, 100, 200, 30), ocrLine("Invoice", 103, 103, 200, 30),
                                  ocrLine("Invoice", 100, 600, 200, 30), ocrLine("", 100, 100, 200, 30)};
    dropRepeatedLines(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[1].y, 600);
}

TEST(OcrStageTest, RegionCropsComeBackInPageCoordinatesAndReadingOrder)
{
    const PageImage page = testing::solidPage(1000, 1400, Rgb24, 255, 255, 255, 120.0);
    FakeOcrEngine ocr;
    OcrLine scripted = ocrLine("line", 5, 5, 100, 20);
    scripted.words = {{"line", 5, 5, 100, 20, {{5, 5}}, 0.9}};
    ocr.scripted = {scripted};
    LayoutRegion lower;
    lower.bbox = {300, 800, 400, 200};
    LayoutRegion upper;
    upper.bbox = {300, 200, 400, 200};
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(page, {lower, upper}, false, ocr, lines, nullptr).code, 0);
    ASSERT_EQ(ocr.rasters.size(), 2u);
    // Grown by max(2, 1 % of the shorter side) each way.
    EXPECT_EQ(ocr.rasters[0].width, 404);
    EXPECT_EQ(ocr.rasters[0].sourceId, "#text");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].y, 203);
    EXPECT_DOUBLE_EQ(lines[1].y, 803);
    EXPECT_DOUBLE_EQ(lines[1].words[0].x, 303);
    EXPECT_DOUBLE_EQ(lines[1].words[0].quad[0].y, 803);

    // The whole page in one call, lines as the engine gives them.
    ocr.rasters.clear();
    ocr.scripted = {ocrLine("B", 400, 600, 50, 20), ocrLine("A", 100, 100, 50, 20), ocrLine("A", 101, 100, 50, 20)};
    ASSERT_EQ(recognizeTextRegions(page, {lower}, true, ocr, lines, nullptr).code, 0);
    EXPECT_EQ(ocr.rasters.size(), 1u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "B");

    ocr.failOnCall = 1;
    ocr.rasters.clear();
    EXPECT_EQ(recognizeTextRegions(page, {lower, upper}, false, ocr, lines, nullptr).code, 4);
    EXPECT_EQ(ocr.rasters.size(), 1u);
}

} // namespace
} // namespace doc::convert
