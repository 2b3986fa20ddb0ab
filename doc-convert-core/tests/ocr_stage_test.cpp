#include "doc-convert-core/converter/ocr_stage.h"
#include "doc-convert-core/ocr/column_characters.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <opencv2/imgproc.hpp>

#include <cctype>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::FakeOcrEngine;
using testing::inCrop;
using testing::ocrLine;
using testing::regionAt;

// Two readings and the texts of the lines they should leave.
struct TwoReadings {
    const char* name;
    OcrLine first;
    OcrLine second;
    std::vector<std::string> texts;
};

void expectTexts(const std::vector<OcrLine>& lines, const std::vector<std::string>& texts)
{
    ASSERT_EQ(lines.size(), texts.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, texts[i]);
    }
}

// Two pieces of what may be one printed line on a 2000-pixel-wide page.
TEST(OcrStageTest, PiecesOfOnePrintedLineJoin)
{
    const std::vector<TwoReadings> cases = {
        {"open end, small gap", ocrLine("Total", 100, 100, 100, 20), ocrLine("Amount", 210, 100, 120, 20),
         {"Total Amount"}},
        {"label and far value", ocrLine("\xE9\x87\x91\xE9\xA2\x9D\xEF\xBC\x9A", 100, 100, 200, 20),
         ocrLine("900", 1200, 100, 60, 20), {"\xE9\x87\x91\xE9\xA2\x9D\xEF\xBC\x9A" "900"}},
        {"two fields on one row", ocrLine("开票日期：2020年10月10日", 100, 100, 400, 20),
         ocrLine("机器编号：499099", 560, 100, 300, 20), {"开票日期：2020年10月10日", "机器编号：499099"}},
        // An expense claim's head: the date's field, then the count of its
        // attachments, unlabelled, past more than a word space.
        {"a field with its value and the next item of its row", ocrLine("填报日期：2026年07月15日", 100, 100, 420, 32),
         ocrLine("单据及附件共3 张", 573, 99, 227, 27), {"填报日期：2026年07月15日", "单据及附件共3 张"}},
        {"a field with its value goes on over a word space", ocrLine("开户行及账号：交通银行昆明支行", 100, 100, 420, 30),
         ocrLine("780707144304715568", 540, 100, 300, 30), {"开户行及账号：交通银行昆明支行780707144304715568"}},
        // A bare label and, a space along, its value and the next field,
        // the detector's one piece: a field follows the date, the reading
        // opens with the label's value.
        {"a bare label and its value with a field after it", ocrLine("Date:", 488, 87, 62, 23),
         ocrLine("14 Dec 2026  Terms: FOB Ningbo", 560, 84, 408, 28), {"Date:14 Dec 2026  Terms: FOB Ningbo"}},
        {"a bare label and the next field", ocrLine("Date:", 488, 87, 62, 23),
         ocrLine("Terms: FOB Ningbo", 560, 84, 300, 28), {"Date:", "Terms: FOB Ningbo"}},
        {"a field a line's height after a text", ocrLine("大街27号", 555, 158, 121, 32),
         ocrLine("日期:2026-12-03", 722, 163, 253, 23), {"大街27号", "日期:2026-12-03"}},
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
        // An invoice's title in large type, then a field on its baseline.
        {"a field after a title", ocrLine("合肥增值税电子普通发票", 1049, 118, 900, 65),
         ocrLine("发票号码：", 2006, 140, 147, 36), {"合肥增值税电子普通发票", "发票号码："}},
    };
    for (const TwoReadings& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = {c.first, c.second};
        joinLineFragments(lines, 2000);
        expectTexts(lines, c.texts);
        if (lines.size() == 1 && c.texts.size() == 1) {
            EXPECT_DOUBLE_EQ(lines[0].x + lines[0].width, c.second.x + c.second.width);
            ASSERT_EQ(lines[0].quad.size(), 4u);
        }
    }
}

// A line of a column's paragraph (its region three rows tall, read as
// three lines) and a piece at its height in a region of one row to its
// right: the other column's heading when more than a word space of paper
// parts the two regions, the rest of the line when they nearly touch. A
// region taller than a row that holds one line (a box between a form's
// rules round "价税合计", "（大写）" in the next) is a row, not a column.
TEST(OcrStageTest, AHeadingInTheNextColumnStaysOffTheLineBesideIt)
{
    const OcrLine line = ocrLine("the major features of the document", 150, 615, 640, 26);
    const OcrLine heading = ocrLine("5 TITLE INFORMATION", 880, 610, 357, 28);
    const Box column{147, 612, 670, 96};
    struct Case {
        const char* name;
        Box headingRegion;
        Box lineRegion;
        bool lineAlone;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {"a gutter of two rows", {878, 604, 365, 35}, column, false, 2},
        {"regions a word space apart", {822, 604, 421, 35}, column, false, 1},
        {"both regions one row", {878, 604, 365, 35}, {147, 612, 670, 32}, false, 1},
        {"both regions columns", {878, 604, 365, 96}, column, false, 2},
        {"a tall region of one line", {878, 604, 365, 35}, column, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = {line, heading};
        std::vector<Box> regions = {c.lineRegion, c.headingRegion};
        // The other rows of a region three rows tall.
        std::size_t rest = 0;
        for (const auto& [region, x] : {std::pair{c.lineRegion, 150.0}, std::pair{c.headingRegion, 880.0}}) {
            if (region.height < 90 || (c.lineAlone && x == 150.0)) {
                continue;
            }
            for (const double y : {648.0, 681.0}) {
                lines.push_back(ocrLine("another row of the block", x, y, 300, 26));
                regions.push_back(region);
                ++rest;
            }
        }
        joinLineFragments(lines, 1654, regions);
        EXPECT_EQ(lines.size(), c.lines + rest);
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

// Readings of one listing line by a region and by a region nested in it, as
// a real page gave them, and lines that only look alike.
TEST(OcrStageTest, OneLineReadByTwoCropsIsKeptOnceWithItsFullerText)
{
    const OcrLine numbered = ocrLine("5 result ^= MulWordByXpowD[byte][(Byte) value];", 495, 1164, 1091, 39);
    const OcrLine unnumbered = ocrLine("result ^= MulWordByXpowD[byte\xEF\xBC\xBD[(Byte\xEF\xBC\x89 value ];", 644, 1166, 942, 35);
    const std::string fullText = numbered.text;
    // A text region stopping short of a field's last figure, and the rest of
    // the line read whole by a region of its own.
    const OcrLine cutDate = ocrLine("Period: 2026-11-04 to 2026-01-0", 166, 604, 561, 31);
    const OcrLine wholeDate = ocrLine("2026-11-04 to 2026-01-09", 347, 606, 397, 27);
    const std::vector<TwoReadings> cases = {
        {"line number seen by the wider crop only", numbered, unnumbered, {fullText}},
        {"the fuller reading comes second", unnumbered, numbered, {fullText}},
        {"one letter misread", ocrLine("2 Crc result = U;", 495, 1055, 418, 28), ocrLine("2 Crc result = 0;", 495, 1046, 421, 35),
         {"2 Crc result = U;"}},
        {"full-width brackets and spacing",
         ocrLine("4 for \xEF\xBC\x88int byte = O; byte < 8\xEF\xBC\x89{", 495, 1125, 1223, 37),
         ocrLine("4 for (int byte = O;byte < 8) {", 497, 1127, 1221, 35), {"4 for \xEF\xBC\x88int byte = O; byte < 8\xEF\xBC\x89{"}},
        {"one Chinese character misread", ocrLine("\xE5\x8F\x91\xE7\xA5\xA8\xE9\x87\x91\xE9\xA2\x9D\xE5\x90\x88\xE8\xAE\xA1", 100, 100, 300, 30),
         ocrLine("\xE5\x8F\x91\xE7\xA5\xA8\xE9\x87\x91\xE9\xA2\x9D\xE5\x90\x88\xE6\xB1\x81", 102, 101, 298, 30),
         {"\xE5\x8F\x91\xE7\xA5\xA8\xE9\x87\x91\xE9\xA2\x9D\xE5\x90\x88\xE8\xAE\xA1"}},
        {"different words at one place", ocrLine("Total due", 100, 100, 200, 30), ocrLine("Amount", 110, 100, 150, 30),
         {"Total due", "Amount"}},
        {"the same code line on the next row", ocrLine("value >>= 8;", 495, 1205, 398, 35),
         ocrLine("value >>= 8;", 495, 1250, 398, 35), {"value >>= 8;", "value >>= 8;"}},
        {"a reading too short to tell", ocrLine("7}", 492, 1242, 131, 37), ocrLine("7 L", 499, 1248, 115, 17), {"7}", "7 L"}},
        {"a piece of the text lying beside the line", ocrLine("result = 0; more", 100, 100, 400, 30),
         ocrLine("result", 600, 100, 120, 30), {"result = 0; more", "result"}},
        {"the other crop saw the figure the fuller one cut off", cutDate, wholeDate, {"Period: 2026-11-04 to 2026-01-09"}},
        {"the figure's reading comes first", wholeDate, cutDate, {"Period: 2026-11-04 to 2026-01-09"}},
        {"a shorter repeat ending inside the fuller box", cutDate, ocrLine("2026-11-04 to 2026-01", 347, 606, 360, 27),
         {cutDate.text}},
        // An expense claim's head at 200 dpi: a crop cut the attachments'
        // count off the fields it ran together, one beside it read them whole.
        {"the other crop saw a few words the fuller one cut off",
         ocrLine("填报日期：2026年07月15日单据及附件", 868, 218, 404, 24),
         ocrLine("2026年07月15日单据及附件共 3 张", 982, 218, 351, 24), {"填报日期：2026年07月15日单据及附件共 3 张"}},
    };
    for (const TwoReadings& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = {c.first, c.second};
        dropRepeatedLines(lines);
        expectTexts(lines, c.texts);
    }
}

// A photographed till slip: a shadow's edge down the items' last letters was
// taken for a label down a column and read "费费". A label down a form's box
// beside the same rows is text of its own.
TEST(OcrStageTest, AColumnReadOverTheEndsOfRowsGoesALabelBesideThemStays)
{
    const auto column = [](const char* text, double x, double y) {
        OcrLine line = ocrLine(text, x, y, 26, 60);
        line.words = {{"费", x, y, 26, 28, {}, 0.99}, {"费", x, y + 32, 26, 28, {}, 0.99}};
        return line;
    };
    struct Case {
        const char* name;
        OcrLine column;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"over the rows' ends", column("费费", 127, 263), {"技术服务费", "软件维护费"}},
        {"beside the rows", column("费费", 2, 263), {"技术服务费", "费费", "软件维护费"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = {ocrLine("技术服务费", 29, 263, 123, 29), c.column,
                                      ocrLine("软件维护费", 30, 296, 122, 31)};
        dropRepeatedLines(lines);
        std::vector<std::string> texts;
        for (const OcrLine& line : lines) {
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(OcrStageTest, RegionCropsComeBackInPageCoordinatesAndReadingOrder)
{
    const PageImage page = testing::solidPage(1000, 1400, Rgb24, 200, 200, 200, 120.0);
    FakeOcrEngine ocr;
    // The crop's own pixels start 18 pixels in (0.15 inch of paper at 120 dpi).
    OcrLine scripted = ocrLine("line", 20, 20, 100, 20);
    scripted.words = {{"line", 20, 20, 100, 20, {{20, 20}}, 0.9}};
    // A box the detector grew into the added paper.
    OcrLine grown = ocrLine("grown", 4, 200, 100, 20);
    grown.words = {{"grown", 4, 200, 100, 20, {{4, 200}}, 0.9}};
    ocr.scripted = {scripted, grown};
    LayoutRegion lower;
    lower.bbox = {300, 800, 400, 200};
    LayoutRegion upper;
    upper.bbox = {300, 200, 400, 200};
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(page, {lower, upper}, false, ocr, lines, nullptr).code, 0);
    ASSERT_EQ(ocr.rasters.size(), 2u);
    // Grown by max(2, 1 % of the shorter side) each way, then paper round it.
    const PageImage& raster = ocr.rasters[0];
    EXPECT_EQ(raster.width, 404 + 36);
    EXPECT_EQ(raster.height, 204 + 36);
    EXPECT_EQ(raster.sourceId, "#text");
    const auto grey = [&](int x, int y) { return raster.ownedPixels[static_cast<std::size_t>(y) * raster.stride + 3 * x]; };
    EXPECT_EQ(grey(17, 17), 255);
    EXPECT_EQ(grey(18, 18), 200);
    EXPECT_EQ(grey(421, 221), 200);
    EXPECT_EQ(grey(422, 222), 255);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[0].y, 200);
    EXPECT_DOUBLE_EQ(lines[2].y, 800);
    EXPECT_DOUBLE_EQ(lines[2].words[0].x, 300);
    EXPECT_DOUBLE_EQ(lines[2].words[0].quad[0].y, 800);
    // Kept to the crop of the page: x from 284 to 298, the width shortened to match.
    EXPECT_EQ(lines[3].text, "grown");
    EXPECT_DOUBLE_EQ(lines[3].x, 298);
    EXPECT_DOUBLE_EQ(lines[3].width, 86);
    EXPECT_DOUBLE_EQ(lines[3].words[0].quad[0].x, 298);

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

// A page whose red seals were painted out is read crop by crop with, for
// each crop a ring reaches, the ring in the crop's pixels and the crop cut
// from the page as it was; a crop no ring reaches is told of none.
TEST(OcrStageTest, CropsARingReachesAreReadWithTheRingAndThePageAsItWas)
{
    const PageImage painted = testing::solidPage(1000, 1400, Rgb24, 200, 200, 200, 120.0);
    const PageImage asWas = testing::solidPage(1000, 1400, Rgb24, 120, 120, 120, 120.0);
    FakeOcrEngine ocr;
    LayoutRegion lower;
    lower.bbox = {300, 800, 400, 200};
    LayoutRegion upper;
    upper.bbox = {300, 200, 400, 200};
    const std::vector<SealRing> seals{{500.0, 900.0, 150.0, 150.0}};
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(painted, {lower, upper}, false, ocr, lines, nullptr, &asWas, seals).code, 0);
    ASSERT_EQ(ocr.rasters.size(), 2u);
    ASSERT_EQ(ocr.seals.size(), 2u);
    // The lower crop starts at (280, 780): 2 pixels of margin and 18 of paper.
    const RasterSeals& reached = ocr.seals[0];
    ASSERT_EQ(reached.rings.size(), 1u);
    EXPECT_DOUBLE_EQ(reached.rings[0].centreX, 220.0);
    EXPECT_DOUBLE_EQ(reached.rings[0].centreY, 120.0);
    EXPECT_DOUBLE_EQ(reached.rings[0].radiusX, 150.0);
    ASSERT_EQ(reached.asWas.width, ocr.rasters[0].width);
    ASSERT_EQ(reached.asWas.height, ocr.rasters[0].height);
    const auto grey = [](const PageImage& image, int x, int y) {
        return image.ownedPixels[static_cast<std::size_t>(y) * image.stride + 3 * x];
    };
    EXPECT_EQ(grey(reached.asWas, 17, 17), 255);
    EXPECT_EQ(grey(reached.asWas, 18, 18), 120);
    EXPECT_EQ(grey(ocr.rasters[0], 18, 18), 200);
    EXPECT_TRUE(ocr.seals[1].rings.empty());
    EXPECT_EQ(ocr.seals[1].asWas.width, 0);

    // Without seals, or without the page as it was, the crops are read as they are.
    ocr.seals.clear();
    ASSERT_EQ(recognizeTextRegions(painted, {lower, upper}, false, ocr, lines, nullptr, nullptr, seals).code, 0);
    EXPECT_TRUE(ocr.seals.empty());
}

// A region over a form's box reads a label's character, the rule down the
// box and the field beyond it as one line ("买地址：…"): its crop, paper
// round it, hides the rule's run on over and under the line. Read again
// from the page, the line comes back in the pieces the rule parts, which
// stay apart when the pieces of the row are joined. Without the rule, or
// with a stroke that stops with the line, the reading stands.
TEST(OcrStageTest, ALineReadAcrossARuleDownAFormIsReadInItsPieces)
{
    const std::string whole = "\xE4\xB9\xB0\xE5\x9C\xB0\xE5\x9D\x80\xEF\xBC\x9A" "1234567";
    const std::string label = "\xE4\xB9\xB0";
    const std::string field = "\xE5\x9C\xB0\xE5\x9D\x80\xEF\xBC\x9A" "1234567";
    struct Case {
        const char* name;
        int ruleTop;
        int ruleBottom;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"a rule down the box", 100, 500, {label, field}},
        {"no rule", 0, 0, {whole}},
        {"a stroke of the line's own height", 280, 316, {whole}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ensureGuiApplication();
        QImage drawn(1000, 700, QImage::Format_RGB888);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            const auto glyph = [&](int x) {
                painter.fillRect(x, 282, 30, 3, Qt::black);
                painter.fillRect(x, 309, 30, 3, Qt::black);
                painter.fillRect(x, 282, 3, 30, Qt::black);
                painter.fillRect(x + 27, 282, 3, 30, Qt::black);
            };
            glyph(150);
            for (int k = 0; k < 10; ++k) {
                glyph(215 + 36 * k);
            }
            if (c.ruleBottom > c.ruleTop) {
                painter.fillRect(199, c.ruleTop, 3, c.ruleBottom - c.ruleTop, Qt::black);
            }
        }
        const PageImage page = testing::pageFromImage(drawn, 120.0);
        FakeOcrEngine ocr;
        // The region's crop starts 20 pixels before it: 2 of margin, 18 of paper.
        ocr.answer = [&](const PageImage&) { return std::vector<OcrLine>{ocrLine(whole, 20, 20, 520, 50)}; };
        ocr.lineAnswer = [&](const PageImage& crop) {
            return ocrLine(crop.width < 100 ? label : field, 0, 0, crop.width, crop.height);
        };
        std::vector<OcrLine> lines;
        ASSERT_EQ(recognizeTextRegions(page, {regionAt({140, 272, 520, 50})}, false, ocr, lines, nullptr).code, 0);
        expectTexts(lines, c.texts);
    }
}

// Page lines as a region's crop gives them on a 120 dpi page: each crop
// starts 2 pixels (1 % of its shorter side, 2 at least) and 18 pixels of
// paper (0.15 inch) before its region, for regions under 200 pixels.
// A table's row read by the layout's box round the table and by a second
// box inside it, as a formal table's page gave them: each word read twice is
// kept once and the row comes back whole, not as two overlapping lines.
// Like digits side by side are pieces of ink of their own, in one box or in
// two boxes that meet.
TEST(OcrStageTest, PiecesReadByTwoOverlappingRegionsAreKeptOnce)
{
    const PageImage page = testing::solidPage(1654, 1400, Rgb24, 255, 255, 255, 120.0);
    const LayoutRegion outer = regionAt({700, 900, 440, 190});
    const LayoutRegion inner = regionAt({850, 950, 280, 130});
    const LayoutRegion beside = regionAt({1150, 1030, 100, 40});
    FakeOcrEngine ocr;
    ocr.answer = [&](const PageImage&) {
        switch (ocr.rasters.size()) {
        case 1:
            return inCrop(outer, {ocrLine("Gnat", 700, 960, 67, 29), ocrLine("per gram", 853, 964, 113, 28),
                                  ocrLine("13.65", 1069, 961, 67, 27), ocrLine("1", 900, 1040, 15, 25),
                                  ocrLine("1", 920, 1040, 15, 25), ocrLine("1", 1125, 1040, 15, 25)});
        case 2:
            return inCrop(inner, {ocrLine("per gram", 852, 965, 115, 28), ocrLine("13.65", 1070, 962, 66, 25)});
        default:
            return inCrop(beside, {ocrLine("1", 1150, 1040, 15, 25)});
        }
    };
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(page, {outer, inner, beside}, false, ocr, lines, nullptr).code, 0);
    ASSERT_EQ(ocr.rasters.size(), 3u);
    expectTexts(lines, {"Gnat per gram 13.65", "1 1", "1 1"});
}

// A delivery note's row of two fields, read by a region over the row and
// by a second region over its right half, whose detector drew the
// address's end taller: that piece read twice goes though its box does not
// lie within the other, and the date, a field standing apart, is not taken
// into the address ("…大街27号日期：2026-12-03").
TEST(OcrStageTest, AFieldsEndReadTwiceGoesAndTheNextFieldStaysApart)
{
    const PageImage page = testing::solidPage(1654, 600, Rgb24, 255, 255, 255, 200.0);
    const LayoutRegion row = regionAt({155, 153, 821, 42});
    const LayoutRegion half = regionAt({550, 150, 430, 44});
    FakeOcrEngine ocr;
    ocr.answer = [&](const PageImage&) {
        if (ocr.rasters.size() == 1) {
            return inCrop(row, {ocrLine("送货地址：北京市海淀区中关村大街27号", 160, 163, 514, 24)});
        }
        return inCrop(half, {ocrLine("大街27号", 555, 158, 121, 32), ocrLine("日期:2026-12-03", 722, 163, 253, 23)});
    };
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(page, {row, half}, false, ocr, lines, nullptr).code, 0);
    expectTexts(lines, {"送货地址：北京市海淀区中关村大街27号", "日期:2026-12-03"});
}

// A label set a character a line ("购买方信息"), read whole as a column by
// one region, and again by a region whose top cuts through its fourth
// character (the foot of "信" read "司") and which reads its last one again:
// the column stands alone, before or after those readings, and the field
// beside it stays.
TEST(OcrStageTest, CharactersOfALabelDownAColumnReadByAnotherRegionGo)
{
    OcrLine column = ocrLine("购买方信息", 100, 380, 50, 250);
    const char* glyphs[] = {"购", "买", "方", "信", "息"};
    for (int k = 0; k < 5; ++k) {
        column.words.push_back({glyphs[k], 102, 382 + 50.0 * k, 46, 46, {}, 0.99});
    }
    const Box whole{90, 370, 1200, 270};
    const Box cut{80, 554, 700, 130};
    for (const bool columnFirst : {true, false}) {
        SCOPED_TRACE(columnFirst ? "column first" : "characters first");
        std::vector<OcrLine> others = {ocrLine("司", 95, 552, 50, 26, 0.38), ocrLine("息", 103, 584, 44, 48),
                                       ocrLine("项目名称", 300, 660, 140, 27)};
        std::vector<OcrLine> lines;
        std::vector<Box> regions;
        if (columnFirst) {
            lines.push_back(column);
            regions.push_back(whole);
        }
        for (OcrLine& other : others) {
            lines.push_back(std::move(other));
            regions.push_back(cut);
        }
        if (!columnFirst) {
            lines.push_back(column);
            regions.push_back(whole);
        }
        dropRepeatedPieces(lines, regions);
        std::vector<std::string> texts;
        for (const OcrLine& line : lines) {
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, (columnFirst ? std::vector<std::string>{"购买方信息", "项目名称"}
                                      : std::vector<std::string>{"项目名称", "购买方信息"}));
        EXPECT_EQ(regions.size(), lines.size());
    }
}

// An invoice's total in words and in figures, one printed line over which
// the layout drew two regions: the second's reading opens with the words'
// end that the first read too ("贰佰柒拾元整（小写）…"). The repeat goes with
// its word, the figures stand alone, and the first region's own reading of
// them goes as a repeat. A line of another row, or one whose start is no
// repeat, stays whole.
TEST(OcrStageTest, AReadingOpeningOverAnotherRegionsLineLosesItsRepeat)
{
    const auto line = [](const char* text, double x, double y, double width, std::vector<OcrWord> words) {
        OcrLine read = ocrLine(text, x, y, width, 45);
        read.words = std::move(words);
        return read;
    };
    const OcrWord words = {"贰佰柒拾元整", 706, 1112, 261, 41, {}, 0.99};
    const OcrWord figures = {"（小写）￥10,270.00", 1068, 1115, 431, 41, {}, 0.99};
    const Box first{186, 1090, 1315, 77};
    const Box second{699, 1095, 802, 77};
    struct Case {
        const char* name;
        std::vector<OcrLine> lines;
        std::vector<Box> regions;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"the second region's reading opens with the repeat",
         {line("金额合计（大写）：壹万零贰佰柒拾元整", 188, 1108, 776, {}),
          line("贰佰柒拾元整（小写）￥10,270.00", 706, 1112, 794, {words, figures}),
          line("（小写）￥10,270.00", 1079, 1120, 416, {})},
         {first, second, first},
         {"金额合计（大写）：壹万零贰佰柒拾元整", "（小写）￥10,270.00"}},
        {"a line of the next row",
         {line("金额合计（大写）：壹万零贰佰柒拾元整", 188, 1108, 776, {}),
          line("贰佰柒拾元整（小写）￥10,270.00", 706, 1170, 794, {words, figures})},
         {first, second},
         {"金额合计（大写）：壹万零贰佰柒拾元整", "贰佰柒拾元整（小写）￥10,270.00"}},
        {"no repeat at its start",
         {line("金额合计（大写）：壹万零贰佰柒拾元整", 188, 1108, 776, {}),
          line("备注（小写）￥10,270.00", 706, 1112, 794, {{"备注", 706, 1112, 80, 41, {}, 0.99}, figures})},
         {first, second},
         {"金额合计（大写）：壹万零贰佰柒拾元整", "备注（小写）￥10,270.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = c.lines;
        std::vector<Box> regions = c.regions;
        dropRepeatedPieces(lines, regions);
        expectTexts(lines, c.texts);
        EXPECT_EQ(regions.size(), lines.size());
    }
}

// A grey scan's seal: the lines inside its ring are its own text and go; a
// line it is stamped over runs out of it and stays, as does a name printed
// in black under it, and a page with no seal keeps all its lines.
TEST(OcrStageTest, TheTextOfADarkSealIsNoLineOfThePage)
{
    cv::Mat rgb(1400, 2400, CV_8UC3, cv::Scalar(225, 225, 225));
    const std::vector<OcrLine> read = {ocrLine("发票专用章", 930, 470, 170, 32),
                                       ocrLine("开票人：杨超静", 600, 640, 500, 40), ocrLine("林平", 940, 548, 90, 36)};
    std::vector<OcrLine> plain = read;
    dropDarkSealText(testing::rasterPage(rgb), plain);
    EXPECT_EQ(plain.size(), 3u);

    cv::ellipse(rgb, {1000, 520}, {230, 155}, 0, 0, 360, cv::Scalar(120, 120, 120), 6, cv::LINE_AA);
    cv::putText(rgb, "SEAL 91A2", {880, 500}, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(120, 120, 120), 3,
                cv::LINE_AA);
    cv::putText(rgb, "LP", {945, 580}, cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(25, 25, 25), 3, cv::LINE_AA);
    std::vector<OcrLine> stamped = read;
    dropDarkSealText(testing::rasterPage(rgb), stamped);
    ASSERT_EQ(stamped.size(), 2u);
    EXPECT_EQ(stamped[0].text, "开票人：杨超静");
    EXPECT_EQ(stamped[1].text, "林平");
}

// A column one region read up to its last character, which another region
// read alone: the character joins the column at its foot; a character of a
// field beside the column, or one further down, does not.
TEST(OcrStageTest, ALabelDownAColumnTakesInItsLastCharacterReadApart)
{
    OcrLine column = ocrLine("销售方信", 1270, 392, 48, 200);
    const char* glyphs[] = {"销", "售", "方", "信"};
    for (int k = 0; k < 4; ++k) {
        column.words.push_back({glyphs[k], 1272, 392 + 50.0 * k, 46, 46, {}, 0.99});
    }
    std::vector<OcrLine> lines = {column, ocrLine("名", 1363, 397, 40, 41), ocrLine("息", 1271, 600, 47, 43),
                                  ocrLine("项", 1272, 760, 46, 44)};
    std::vector<Box> regions = {{1260, 380, 70, 220}, {1350, 380, 700, 60}, {1260, 590, 900, 130},
                                {1260, 740, 900, 130}};
    joinColumnCharacters(lines, regions);
    std::vector<std::string> texts;
    for (const OcrLine& line : lines) {
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"销售方信息", "名", "项"}));
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(lines[0].words.size(), 5u);
    EXPECT_DOUBLE_EQ(lines[0].y + lines[0].height, 643);
}

// "销售方" down its box, its last character read apart: on a scanned
// invoice spread down a tall box, a character and a half apart, the last
// joins at the column's own spacing, one twice as far does not; on a
// photograph taken at a slant the characters stand a little further apart
// towards the foot, and the last lies further under the second than the
// second under the first (54 against 44 pixels between their boxes, a step
// of 86 against 76 between their middles): it joins, one a step and a half
// under does not.
TEST(OcrStageTest, ALabelSpreadDownItsBoxTakesInItsLastCharacter)
{
    struct Case {
        const char* name;
        OcrLine column;
        OcrLine last;
        bool joined;
    };
    OcrLine scanned = ocrLine("销售", 87, 1100, 47, 167);
    scanned.words = {{"销", 87, 1100, 47, 42, {}, 0.99}, {"售", 87, 1223, 41, 44, {}, 0.99}};
    OcrLine slanted = ocrLine("销售", 62, 750, 29, 108);
    slanted.words = {{"销", 62, 750, 29, 32, {}, 0.99}, {"售", 63, 826, 27, 32, {}, 0.99}};
    const Case cases[] = {
        {"spread, at its spacing", scanned, ocrLine("方", 81, 1343, 56, 50), true},
        {"spread, twice as far", scanned, ocrLine("方", 81, 1420, 56, 50), false},
        {"slanted, at its step", slanted, ocrLine("方", 60, 912, 28, 32), true},
        {"slanted, a step and a half", slanted, ocrLine("方", 60, 960, 28, 32), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = {c.column, c.last};
        std::vector<Box> regions = {{c.column.x - 6, c.column.y - 6, c.column.width + 12, c.column.height + 12},
                                    {c.last.x - 6, c.last.y - 6, c.last.width + 12, c.last.height + 12}};
        joinColumnCharacters(lines, regions);
        EXPECT_EQ(lines.front().text, c.joined ? "销售方" : "销售");
        EXPECT_EQ(lines.size(), c.joined ? 1u : 2u);
    }
}

// A page's reading: the column its stacked characters made ("销售") takes in
// the last one, whose box the detector drew half as wide again. Lone
// characters down a table's column of units on a scan turned a little,
// where the rows' cells stand off their centres, start no column.
TEST(OcrStageTest, APagesLabelColumnGrowsAndAColumnOfUnitsStaysApart)
{
    OcrLine column = ocrLine("销售", 50, 729, 30, 107);
    column.words = {{"销", 50, 729, 30, 28, {}, 0.99}, {"售", 51, 810, 25, 26, {}, 0.99}};
    std::vector<OcrLine> lines = {column, ocrLine("方", 45, 881, 37, 37), ocrLine("名称：南京智诚贸易", 102, 674, 375, 30)};
    const char* units[] = {"件", "个", "套"};
    for (int k = 0; k < 3; ++k) {
        const double y = 436 + 61.0 * k;
        lines.push_back(ocrLine(units[k], 719, y, 34, 32));
        lines.push_back(ocrLine("无线键盘", 213, y + 6 + 3 * k, 156, 36));
        lines.push_back(ocrLine("178", 878, y - 2 - 3 * k, 51, 34));
    }
    growGlyphColumns(lines);
    std::vector<std::string> texts;
    for (const OcrLine& line : lines) {
        texts.push_back(line.text);
    }
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "销售方"), 1);
    for (const char* unit : units) {
        EXPECT_EQ(std::count(texts.begin(), texts.end(), unit), 1) << unit;
    }
    EXPECT_EQ(lines.size(), 11u);
}

// The same column with its last character, read apart, read wrong ("万"):
// joined, it is the label as printed.
TEST(OcrStageTest, ALabelsColumnJoinedWithACharacterReadWrongIsTheLabel)
{
    OcrLine column = ocrLine("销售", 87, 1100, 47, 167);
    column.words = {{"销", 87, 1100, 47, 42, {}, 0.99}, {"售", 87, 1223, 41, 44, {}, 0.99}};
    std::vector<OcrLine> lines = {column, ocrLine("万", 81, 1343.0, 56, 50)};
    std::vector<Box> regions = {{80, 1090, 60, 190}, {70, 1333, 80, 70}};
    joinColumnCharacters(lines, regions);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().text, "销售方");
    ASSERT_EQ(lines.front().words.size(), 3u);
    EXPECT_EQ(lines.front().words.back().text, "方");
}

// "备注" spread down the tall box beside an invoice's remarks, each
// character read from a crop of its own: the two start a column. Units of a
// table's column, each between cells on its row, stay apart; so do two
// characters with a line across the column between them, or too far apart.
TEST(OcrStageTest, TwoCharactersSpreadDownABoxStartAColumn)
{
    struct Case {
        const char* name;
        std::vector<OcrLine> lines;
        std::vector<std::string> texts;
    };
    const OcrLine account = ocrLine("开户行及账号：交通银行", 176, 1266, 960, 33);
    const OcrLine bei = ocrLine("备", 1692, 1262, 40, 42);
    const OcrLine zhu = ocrLine("注", 1688, 1369, 42, 41);
    const Case cases[] = {
        {"a label", {account, bei, zhu}, {"开户行及账号：交通银行", "备注"}},
        {"too far apart", {account, bei, ocrLine("注", 1688, 1440, 42, 41)}, {"开户行及账号：交通银行", "备", "注"}},
        {"a line between", {account, bei, ocrLine("合同号：HT2186", 1600, 1316, 300, 24), zhu},
         {"开户行及账号：交通银行", "备", "合同号：HT2186", "注"}},
        {"units of a table's column",
         {ocrLine("*经纪代理服务*旅游服务", 100, 762, 500, 36), ocrLine("次", 1272, 760, 40, 40),
          ocrLine("14", 1500, 762, 40, 36), ocrLine("*建筑服务*工程服务", 100, 822, 500, 36),
          ocrLine("项", 1272, 820, 40, 40), ocrLine("45", 1500, 822, 40, 36)},
         {"*经纪代理服务*旅游服务", "次", "14", "*建筑服务*工程服务", "项", "45"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OcrLine> lines = c.lines;
        std::vector<Box> regions;
        for (const OcrLine& line : lines) {
            regions.push_back({line.x - 4, line.y - 4, line.width + 8, line.height + 8});
        }
        joinColumnCharacters(lines, regions);
        std::vector<std::string> texts;
        for (const OcrLine& line : lines) {
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(regions.size(), lines.size());
    }
}

// A photographed invoice's "购买方": the detector boxed a stroke's piece
// between two characters, narrower than they are, read "一", and the column
// took it in with its last characters. It goes; a "一" as wide as the
// column's characters, and the flat piece of a column of two, stay.
TEST(OcrStageTest, AStrokesPieceReadDownALabelsColumnGoes)
{
    const auto columnOf = [](const std::vector<std::pair<const char*, double>>& glyphs) {
        std::string text;
        OcrLine column = ocrLine("", 84, 389, 40, 50.0 * static_cast<double>(glyphs.size()));
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            const double top = 389 + 50.0 * static_cast<double>(k);
            column.words.push_back({glyphs[k].first, 84, top, glyphs[k].second, 40, {}, 0.9});
            text += glyphs[k].first;
        }
        column.text = text;
        return column;
    };
    struct Case {
        std::vector<std::pair<const char*, double>> glyphs;
        const char* text;
    };
    const Case cases[] = {
        {{{"购", 35}, {"一", 25}, {"买", 40}, {"方", 35}}, "购买方"},
        {{{"第", 38}, {"一", 38}, {"联", 40}}, "第一联"},
        {{{"购", 35}, {"一", 25}}, "购一"},
    };
    for (const Case& c : cases) {
        std::vector<OcrLine> lines = {columnOf(c.glyphs)};
        std::vector<Box> regions = {{80, 380, 60, 220}};
        joinColumnCharacters(lines, regions);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.text);
    }
}

// A paragraph's box that reaches into the top of the heading under it: its
// crop holds a sliver of the heading, which the detector boxes mostly past
// the crop and the recogniser misreads. The sliver goes when the heading's
// own region read the line; with no such region it stays, as nothing else
// holds that ink.
TEST(OcrStageTest, SliversOfTheNextRegionsLineAreDropped)
{
    const PageImage page = testing::solidPage(1654, 1400, Rgb24, 255, 255, 255, 120.0);
    const LayoutRegion paragraph = regionAt({160, 500, 1330, 90});
    const LayoutRegion heading = regionAt({160, 585, 265, 34});
    const std::string body = "\xE4\xB8\x8A\xEF\xBC\x8C\xE5\xB0\xB1\xE7\x94\xB2\xE6\x96\xB9";
    const std::string sliver = "\xE6\x89\x80\xE6\x80\x95\xE5\xB1\xB1";
    const std::string title = "\xE7\xAC\xAC\xE4\xB8\x80\xE6\x9D\xA1";
    struct Case {
        const char* name;
        std::vector<LayoutRegion> regions;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"the heading read by its own region", {paragraph, heading}, {body, title}},
        {"no other region holds the heading", {paragraph}, {body, sliver}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOcrEngine ocr;
        ocr.answer = [&](const PageImage&) {
            if (ocr.rasters.size() == 1) {
                // The sliver's box runs 15 of its 28 pixels past the crop.
                return inCrop(paragraph, {ocrLine(body, 167, 507, 1321, 33), ocrLine(sliver, 160, 579, 261, 28)});
            }
            return inCrop(heading, {ocrLine(title, 158, 586, 264, 33)});
        };
        std::vector<OcrLine> lines;
        ASSERT_EQ(recognizeTextRegions(page, c.regions, false, ocr, lines, nullptr).code, 0);
        expectTexts(lines, c.texts);
    }
}

// A title's box that reaches over the top of the field beside it, and the
// field's own box under it: each crop reads its piece of the field's line,
// cut through its letters. The two pieces are read again as one line from
// the page, and that reading stands for both; an engine that reads no
// single lines leaves the pieces as they were read.
TEST(OcrStageTest, ALineTwoRegionsCutApartIsReadWhole)
{
    const PageImage page = testing::solidPage(1654, 1400, Rgb24, 255, 255, 255, 120.0);
    const LayoutRegion title = regionAt({900, 80, 600, 60});
    const LayoutRegion field = regionAt({900, 140, 300, 40});
    struct Case {
        const char* name;
        bool readsLines;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"read again whole", true, {"增值税专用发票", "开票日期："}},
        {"no single lines", false, {"增值税专用发票", "1荆1t", "卅崇日期："}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOcrEngine ocr;
        ocr.answer = [&](const PageImage&) {
            if (ocr.rasters.size() == 1) {
                // The field's top, to the foot of the title's crop.
                return inCrop(title, {ocrLine("增值税专用发票", 960, 88, 480, 36, 0.98),
                                      ocrLine("1荆1t", 905, 128, 250, 14, 0.47)});
            }
            return inCrop(field, {ocrLine("卅崇日期：", 905, 138, 250, 28, 0.69)});
        };
        if (c.readsLines) {
            ocr.lineAnswer = [](const PageImage& crop) {
                return ocrLine("开票日期：", 0, 0, crop.width, crop.height, 0.95);
            };
        }
        std::vector<OcrLine> lines;
        ASSERT_EQ(recognizeTextRegions(page, {title, field}, false, ocr, lines, nullptr).code, 0);
        expectTexts(lines, c.texts);
        if (c.readsLines) {
            ASSERT_EQ(ocr.lineCrops.size(), 1u);
            // The line read again holds both pieces.
            EXPECT_LE(lines[1].y, 128.0);
            EXPECT_GE(lines[1].y + lines[1].height, 166.0);
            EXPECT_GE(ocr.lineCrops[0].height, 38);
        }
    }
}

// A text region whose box stops inside a field's value (a table's box over
// the value's lower half): the crop reads the upper half with the right
// text but a box half the line's height, which leaves the value off its
// label's row. Where the value's ink runs on past the crop, the line is read
// again from the page down to where that ink stops, short of the table's
// rule under it.
TEST(OcrStageTest, ALineItsRegionCutShortIsReadDownToWhereItsInkStops)
{
    const LayoutRegion region = regionAt({160, 300, 600, 60});
    struct Case {
        const char* name;
        int inkBottom;   // the value's strokes run from y 340 to here
        int tailsBottom; // and three of them on to here (0: none)
        double sureness; // of the line read again
        std::string text;
        double bottom;
    };
    const Case cases[] = {
        {"its ink runs on past the crop", 376, 0, 0.99, "0650-67597643", 376.0},
        {"its ink ends at the crop's side", 361, 0, 0.99, "0650-6759764", 362.0},
        {"the reading again is less sure", 376, 0, 0.5, "0650-6759764", 362.0},
        {"ink runs on a whole line's height, as a picture's", 420, 0, 0.99, "0650-6759764", 362.0},
        {"only a few descenders run on", 361, 372, 0.99, "0650-6759764", 362.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = testing::solidPage(1654, 1400, Rgb24, 255, 255, 255, 120.0);
        cv::Mat pixels(page.height, page.width, CV_8UC3, page.ownedPixels.data(), static_cast<std::size_t>(page.stride));
        for (int x = 400; x < 620; x += 8) {
            cv::rectangle(pixels, cv::Rect(x, 340, 3, c.inkBottom - 340), cv::Scalar(30, 30, 30), cv::FILLED);
        }
        for (const int x : {424, 496, 560}) {
            if (c.tailsBottom > 0) {
                cv::rectangle(pixels, cv::Rect(x, 340, 3, c.tailsBottom - 340), cv::Scalar(30, 30, 30), cv::FILLED);
            }
        }
        cv::rectangle(pixels, cv::Rect(150, 390, 1300, 3), cv::Scalar(40, 40, 200), cv::FILLED);
        FakeOcrEngine ocr;
        ocr.answer = [&](const PageImage&) { return inCrop(region, {ocrLine("0650-6759764", 400, 340, 220, 22, 0.9)}); };
        ocr.lineAnswer = [&](const PageImage& crop) {
            return ocrLine("0650-67597643", 0, 0, crop.width, crop.height, c.sureness);
        };
        std::vector<OcrLine> lines;
        ASSERT_EQ(recognizeTextRegions(page, {region}, false, ocr, lines, nullptr).code, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.text);
        EXPECT_DOUBLE_EQ(lines[0].y, 340.0);
        EXPECT_NEAR(lines[0].y + lines[0].height, c.bottom, 1.0);
    }
}

// A text region whose right side cuts an amount's last figure (a "0" read
// as "C") or an ideograph between its parts (a "细" read as "纟"): where the
// ink runs on past the crop's side, the line is read again out to where
// that ink stops. Ink ending at the side, running on a whole letter's width
// (the next word) or past a gap as wide as a whole ideograph (the next one
// of the line) leaves the line as read. Ink a line of another region reads
// too (over the last figures, a little lower) is the same ink read twice:
// the two are read again as one line over both.
TEST(OcrStageTest, ALineItsRegionsSideCutIsReadOutToWhereItsLetterEnds)
{
    const LayoutRegion region = regionAt({160, 300, 500, 60});
    struct Case {
        const char* name;
        std::pair<int, int> inside; // the last letter's ink inside the crop's side at x 662
        std::pair<int, int> past;   // and past it (none when empty)
        std::string text;
        double right;
        bool readElsewhere = false;
    };
    const Case cases[] = {
        {"its last figure runs past the crop", {656, 668}, {0, 0}, "350.00", 668.0},
        {"its ink ends at the crop's side", {656, 662}, {0, 0}, "350.0C", 662.0},
        {"ink runs on a letter's width", {656, 700}, {0, 0}, "350.0C", 662.0},
        {"an ideograph's part past a stroke's gap", {650, 660}, {663, 672}, "350.00", 672.0},
        {"the next ideograph past the gap", {650, 660}, {663, 680}, "350.0C", 662.0},
        {"another region's line reads the ink past the side", {656, 668}, {0, 0}, "350.00", 680.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = testing::solidPage(1654, 1400, Rgb24, 255, 255, 255, 120.0);
        cv::Mat pixels(page.height, page.width, CV_8UC3, page.ownedPixels.data(), static_cast<std::size_t>(page.stride));
        for (int x = 580; x < 644; x += 8) {
            cv::rectangle(pixels, cv::Rect(x, 340, 3, 22), cv::Scalar(30, 30, 30), cv::FILLED);
        }
        // The letter's strokes across, paper between them.
        for (const std::pair<int, int>& ink : {c.inside, c.past}) {
            for (int y = 340; ink.second > ink.first && y < 362; y += 5) {
                cv::rectangle(pixels, cv::Rect(ink.first, y, ink.second - ink.first, 2), cv::Scalar(30, 30, 30),
                              cv::FILLED);
            }
        }
        const LayoutRegion next = regionAt({634, 300, 80, 60});
        FakeOcrEngine ocr;
        // The regions' crops come in the regions' order.
        int call = 0;
        ocr.answer = [&](const PageImage&) {
            return call++ == 0 ? inCrop(region, {ocrLine("350.0C", 580, 340, 82, 22, 0.9)})
                               : inCrop(next, {ocrLine("0.00", 636, 352, 44, 22, 0.9)});
        };
        ocr.lineAnswer = [&](const PageImage& crop) { return ocrLine("350.00", 0, 0, crop.width, crop.height, 0.95); };
        std::vector<OcrLine> lines;
        std::vector<LayoutRegion> regions{region};
        if (c.readElsewhere) {
            regions.push_back(next);
        }
        ASSERT_EQ(recognizeTextRegions(page, regions, false, ocr, lines, nullptr).code, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.text);
        EXPECT_NEAR(lines[0].x + lines[0].width, c.right, 1.0);
    }
}

// The letters and digits of a text, lower case: what a reading must keep
// whatever it makes of spaces.
std::string essentials(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// A layout region drawn tight round a line's ink leaves the line detector no
// paper round the line; the installed models then read it in slivers.
TEST(OcrStageTest, LinesInRegionsTightToTheirInkAreReadWhole)
{
    const std::vector<std::string> texts = {"The SIZE constraints are allowed in every type of this module",
                                            "Please note that the pointsize setting is not supported",
                                            "Returns the number of octets written to the buffer"};
    const testing::RenderedTextPage drawn = testing::renderTextPage(texts, "DejaVu Sans", 10.0, 300.0);
    CoreOnnxOcrEngine ocr;
    const Status ready = testing::initializeWithInstalledModels(ocr);
    ASSERT_EQ(ready.code, 0) << ready.message;

    std::vector<LayoutRegion> regions;
    for (const testing::DrawnLine& line : drawn.lines) {
        LayoutRegion region;
        region.bbox = {line.x, line.y, line.width, line.height};
        regions.push_back(region);
    }
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(drawn.image, regions, false, ocr, lines, nullptr).code, 0);
    ASSERT_EQ(lines.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(essentials(lines[i].text), essentials(texts[i]));
        // Read inside the region's crop, never in the paper added round it.
        const Box& region = regions[i].bbox;
        EXPECT_GE(lines[i].x, region.x - 3.0);
        EXPECT_GE(lines[i].y, region.y - 3.0);
        EXPECT_LE(lines[i].x + lines[i].width, region.x + region.width + 3.0);
        EXPECT_LE(lines[i].y + lines[i].height, region.y + region.height + 3.0);
    }
}

// Words of a text: runs of letters and digits, lower case.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words(1);
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) {
        words.pop_back();
    }
    return words;
}

// A paragraph of a page scanned at 150 or 200 dpi: its lines' crops, sampled
// and stretched bilinearly to the recogniser's input height, blurred the gaps
// between words, and the recogniser ran them together ("Anunknownencoding").
// A soft scan's lines lost them too ("42HarbourRoad,Leith").
TEST(OcrStageTest, ParagraphsOfCoarsePagesKeepTheSpacesBetweenTheirWords)
{
    const std::vector<std::string> texts = {"An implementation may also get the type from the extended attribute.",
                                            "The type given here should be used in preference to any guessed type,",
                                            "since the user is able to set it explicitly when saving the files."};
    const testing::DrawnType cases[] = {{"DejaVu Serif", 10.0, 150.0},
                          {"Liberation Sans", 11.0, 150.0},
                          {"Nimbus Roman", 10.0, 200.0},
                          {"Liberation Serif", 11.5, 150.0, 1.2},
                          {"DejaVu Sans", 10.0, 150.0, 1.2}};
    CoreOnnxOcrEngine ocr;
    const Status ready = testing::initializeWithInstalledModels(ocr);
    ASSERT_EQ(ready.code, 0) << ready.message;
    for (const testing::DrawnType& c : cases) {
        SCOPED_TRACE(c.name());
        testing::RenderedTextPage drawn = testing::renderTextPage(texts, c);
        Box paragraph{drawn.lines.front().x, drawn.lines.front().y, 0.0, 0.0};
        for (const testing::DrawnLine& line : drawn.lines) {
            paragraph.width = std::max(paragraph.width, line.x + line.width - paragraph.x);
            paragraph.height = line.y + line.height - paragraph.y;
        }
        LayoutRegion region;
        region.bbox = paragraph;
        std::vector<OcrLine> lines;
        ASSERT_EQ(recognizeTextRegions(drawn.image, {region}, false, ocr, lines, nullptr).code, 0);
        ASSERT_EQ(lines.size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // A letter misread here and there is the recogniser's; a word
            // count off by more than one is words run together.
            const std::size_t read = wordsOf(lines[i].text).size();
            const std::size_t drawnWords = wordsOf(texts[i]).size();
            EXPECT_LE(std::max(read, drawnWords) - std::min(read, drawnWords), 1u) << lines[i].text;
            EXPECT_EQ(essentials(lines[i].text).size(), essentials(texts[i]).size()) << lines[i].text;
        }
    }
}

} // namespace
} // namespace doc::convert

namespace doc::convert {
namespace {

// A two-dimensional code's modules (a checker of 10-pixel squares) beside
// white paper: doubtful readings on the modules are the code's, not text.
// A line the engine reads from a whole page, and whether it stays a line.
struct KeptLine {
    OcrLine line;
    bool kept;
};

void expectKeptWhenReadAsAPage(const PageImage& page, const std::vector<KeptLine>& cases)
{
    FakeOcrEngine ocr;
    for (const KeptLine& c : cases) {
        ocr.scripted.push_back(c.line);
    }
    std::vector<OcrLine> lines;
    ASSERT_EQ(recognizeTextRegions(page, {}, true, ocr, lines, nullptr).code, 0);
    for (const KeptLine& c : cases) {
        const bool kept = std::any_of(lines.begin(), lines.end(), [&](const OcrLine& l) { return l.text == c.line.text; });
        EXPECT_EQ(kept, c.kept) << c.line.text;
    }
}

TEST(OcrStageTest, DoubtfulLinesOnACodesModulesAreDropped)
{
    cv::Mat rgb(400, 600, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int y = 50; y < 250; y += 10) {
        for (int x = 50; x < 250; x += 10) {
            if (((x + y) / 10) % 2 == 0) {
                rgb(cv::Rect(x, y, 10, 10)).setTo(cv::Scalar(0, 0, 0));
            }
        }
    }
    rgb(cv::Rect(330, 120, 200, 3)).setTo(cv::Scalar(0, 0, 0)); // a rule under a field
    const PageImage page = testing::rasterPage(rgb, 100.0);
    const std::vector<KeptLine> cases = {
        {ocrLine("248", 80, 120, 90, 24, 0.3), false},
        {ocrLine("机m0", 60, 52, 100, 24, 0.55), false}, // its top edge on the code's
        {ocrLine("8", 120, 180, 20, 24, 0.95), true},    // a sure reading stays
        {ocrLine("名称", 340, 95, 80, 24, 0.5), true},   // doubtful, on paper
    };
    expectKeptWhenReadAsAPage(page, cases);
}

// A form's rule down between a label and its value read doubtfully as one
// character (an invoice scanned at 200 dpi): it is no line. A lone figure as
// tall as the lines stays, as does a surely read bracket.
TEST(OcrStageTest, ARuleDownAFormReadAsOneCharacterIsNoLine)
{
    const cv::Mat rgb(600, 1200, CV_8UC3, cv::Scalar(255, 255, 255));
    const PageImage page = testing::rasterPage(rgb, 200.0);
    const std::vector<KeptLine> cases = {
        {ocrLine("价税合计（大写）", 66, 555, 196, 29, 0.98), true},
        {ocrLine("I", 492, 536, 10, 57, 0.33), false},
        {ocrLine("壹拾玖万贰仟肆佰捌拾伍圆壹角伍分", 524, 561, 451, 27, 0.97), true},
        {ocrLine("[", 490, 245, 8, 59, 0.38), false},
        {ocrLine("1", 700, 100, 12, 28, 0.4), true},   // a lone figure of a line's height
        {ocrLine("]", 800, 240, 10, 60, 0.9), true},   // read surely
        {ocrLine("名称", 300, 400, 60, 28, 0.45), true}, // two characters
    };
    expectKeptWhenReadAsAPage(page, cases);
}

} // namespace
} // namespace doc::convert
