/*
 * Draws the same five strings in several typefaces, sizes and resolutions, reads them back with
 * the ONNX recogniser and expects each one unchanged, spaces included. No layout detection takes
 * part: the regions are built from the positions the drawing code reports for its own lines. One
 * engine is initialised before the first case and serves them all.
 */
#include "doc-convert-core/converter/ocr_stage.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// Numbers printed in groups after ideographs: the recogniser reads the
// digits together ("林建华（父）13905958812"), the spaces between the groups
// are lost. Digits printed together stay together, in every typeface, size
// and resolution.
TEST(DigitGroupSpacesTest, GroupsOfANumberAfterIdeographsKeepTheirSpaces)
{
    // Three strings have grouped digits and two have none, so splitting each long number would
    // fail as surely as losing the spaces.
    const std::vector<std::string> texts = {"林建华（父）139 0595 8812", "紧急联系人电话：186 5710 3342",
                                            "开户账号：6222 0212 3456 7890", "身份证号：350102199604183521",
                                            "发票号码：01100210041127"};
    const testing::DrawnType cases[] = {{"Noto Sans CJK SC", 10.5, 300.0},
                          {"Noto Sans CJK SC", 10.5, 200.0, 0.8},
                          {"Noto Serif CJK SC", 12.0, 200.0},
                          {"AR PL UMing CN", 12.0, 200.0, 0.6},
                          {"AR PL UKai CN", 11.0, 300.0},
                          {"Droid Sans Fallback", 11.0, 300.0, 1.0}};
    CoreOnnxOcrEngine ocr;
    const Status ready = testing::initializeWithInstalledModels(ocr);
    ASSERT_EQ(ready.code, 0) << ready.message;
    for (const testing::DrawnType& c : cases) {
        SCOPED_TRACE(c.name());
        testing::RenderedTextPage drawn = testing::renderTextPage(texts, c);
        std::vector<LayoutRegion> regions;
        for (const testing::DrawnLine& line : drawn.lines) {
            LayoutRegion region;
            const double pad = 0.4 * line.height;
            region.bbox = {line.x - pad, line.y - pad, line.width + 2 * pad, line.height + 2 * pad};
            regions.push_back(region);
        }
        std::vector<OcrLine> lines;
        ASSERT_EQ(recognizeTextRegions(drawn.image, regions, false, ocr, lines, nullptr).code, 0);
        // Stops here on a lost or split line, because the loop below indexes both lists alike.
        ASSERT_EQ(lines.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(lines[i].text, texts[i]);
        }
    }
}

} // namespace
} // namespace doc::convert
