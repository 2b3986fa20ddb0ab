// Lines two text regions read in pieces: crops that overlap on one line
// read the ink they share twice, and the line is read again whole.
#include "doc-convert-core/converter/ocr_stage.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A receipt's title set with a full-width space between its characters
// ("收　款　收　据"), found as two title boxes overlapping over its middle:
// the first crop reads "收款收", the second, starting inside "款", reads
// its right half as "欠" and then "收据". Read again as one line from the
// page, the title comes back once. A reading again that runs two Latin
// words together ("Muller&Sohne KG"), reads fewer characters than a piece
// or less surely than the doubtful one leaves the pieces as they were read;
// pieces repeating each other's text are left to their join, which takes
// the repeat out.
TEST(CutLinesTest, ALineTwoOverlappingRegionsReadTwiceIsReadOnceWhole)
{
    const PageImage page = testing::solidPage(1654, 1400, Rgb24, 255, 255, 255, 120.0);
    const LayoutRegion left = testing::regionAt({700, 100, 380, 76});
    const LayoutRegion right = testing::regionAt({885, 94, 340, 82});
    struct Case {
        const char* name;
        std::string leftText;
        std::string rightText;
        std::string whole;
        double sureness;
        std::vector<std::string> texts;
        std::size_t readAgain; // lines read again
    };
    const Case cases[] = {
        {"a spaced title", "收款收", "欠收据", "收款收据", 0.99, {"收款收据"}, 1},
        {"Latin words read again run together", "Muller & Soh", "ne KG", "Muller&Sohne KG", 0.99,
         {"Muller & Soh ne KG"}, 1},
        {"fewer characters read again", "收款收", "欠收据", "收据", 0.99, {"收款收欠收据"}, 1},
        {"read again less surely", "收款收", "欠收据", "收款收据", 0.5, {"收款收欠收据"}, 1},
        {"a repeat at the seam", "填报日期：2026年", "2026年07月", "填报日期：2026年07月", 0.99,
         {"填报日期：2026年07月"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeOcrEngine ocr;
        ocr.answer = [&](const PageImage&) {
            if (ocr.rasters.size() == 1) {
                return testing::inCrop(left, {testing::ocrLine(c.leftText, 702, 102, 375, 72, 0.98)});
            }
            return testing::inCrop(right, {testing::ocrLine(c.rightText, 887, 96, 336, 80, 0.94)});
        };
        ocr.lineAnswer = [&](const PageImage& crop) {
            return testing::ocrLine(c.whole, 0, 0, crop.width, crop.height, c.sureness);
        };
        std::vector<OcrLine> lines;
        ASSERT_EQ(recognizeTextRegions(page, {left, right}, false, ocr, lines, nullptr).code, 0);
        std::vector<std::string> texts;
        for (const OcrLine& line : lines) {
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, c.texts);
        ASSERT_EQ(ocr.lineCrops.size(), c.readAgain);
        if (c.readAgain > 0) {
            // The line read again runs over both crops' pieces.
            EXPECT_GE(ocr.lineCrops[0].width, 520);
        }
    }
}

} // namespace
} // namespace doc::convert
