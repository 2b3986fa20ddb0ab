#include "doc-convert-core/converter/page_paragraphs.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/converter/peripheral_marks.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/converter/visual_objects.h"
#include "doc-convert-core/table/turned_table.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::ocrLine;

// A white 1000 x 1400 page: W and H of the page rules are round numbers.
PageImage whitePage()
{
    PageImage page = testing::solidPage(1000, 1400, Rgb24, 255, 255, 255, 120.0);
    page.sourceId = "p";
    return page;
}

Paragraph lineParagraph(const std::string& text, double x, double y, double w, double h, double confidence = 0.9,
                        int role = 1, const std::string& evidence = "ocr_default_body")
{
    Paragraph p;
    p.role = role;
    p.roleEvidence = evidence;
    p.bbox = {x, y, w, h};
    p.confidence = confidence;
    p.lines.push_back(ocrLine(text, x, y, w, h, confidence));
    return p;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A body line 40 % of the page wide and a small candidate beside its end.
TEST(PeripheralMarksTest, SmallMarkLikeTextBesideABodyLineLeavesTheText)
{
    struct Case {
        const char* name;
        std::string text;
        double width;
        double confidence;
        int role;
        bool promoted;
    };
    const std::vector<Case> cases = {
        {"ticked box", "\xE2\x98\x91", 20, 0.9, 1, true},
        {"code", "A-12", 60, 0.9, 1, true},
        {"letters only", "AB", 30, 0.9, 1, false},
        {"weak guess", "x", 15, 0.3, 1, true},
        {"surer guess", "x", 15, 0.5, 1, false},
        {"date", "2024\xE5\xB9\xB4" "5\xE6\x9C\x88" "1\xE6\x97\xA5", 110, 0.9, 1, false},
        {"chinese", "\xE5\xA4\x87\xE6\xB3\xA8", 40, 0.3, 1, false},
        {"label", "No:", 40, 0.3, 1, false},
        {"title role", "\xE2\x98\x91", 20, 0.9, 2, false},
        {"too wide", "\xE2\x98\x91", 130, 0.9, 1, false},
    };
    const PageImage page = whitePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Paragraph> paragraphs = {lineParagraph("Body text of the first row", 100, 500, 400, 30),
                                             lineParagraph(c.text, 450, 505, c.width, 20, c.confidence, c.role)};
        std::vector<VisualObject> visuals;
        std::vector<Paragraph> promoted;
        promotePeripheralMarks(paragraphs, &visuals, page, true, promoted);
        ASSERT_EQ(promoted.size(), c.promoted ? 1u : 0u);
        EXPECT_EQ(paragraphs.size(), c.promoted ? 1u : 2u);
        ASSERT_EQ(visuals.size(), promoted.size());
        if (c.promoted) {
            EXPECT_EQ(promoted[0].lines[0].text, c.text);
            EXPECT_EQ(visuals[0].kind, VisualFigure);
            EXPECT_EQ(visuals[0].zOrder, 20);
            EXPECT_TRUE(endsWith(visuals[0].image.sourceId, "#mark"));
            EXPECT_EQ(visuals[0].image.pixelFormat, Rgb24);
        }
    }
}

// An unruled items row the layout read as text: the quantity and its unit
// ("200 pcs") stand past the end of the item's name like a code marking
// it, but the price and the amount follow on the row. It is the row's text;
// a code with nothing after it still ends the row as a mark.
TEST(PeripheralMarksTest, AQuantityWithTheRowGoingOnAfterItStaysText)
{
    const PageImage page = whitePage();
    for (const bool priced : {true, false}) {
        SCOPED_TRACE(priced ? "the price after it" : "nothing after it");
        std::vector<Paragraph> paragraphs = {lineParagraph("A-1021 Stainless steel hose clamp", 100, 500, 400, 30),
                                             lineParagraph("200 pcs", 600, 502, 70, 26)};
        if (priced) {
            paragraphs.push_back(lineParagraph("0.85", 760, 502, 40, 26));
        }
        std::vector<Paragraph> promoted;
        promotePeripheralMarks(paragraphs, nullptr, page, true, promoted);
        EXPECT_EQ(promoted.size(), priced ? 0u : 1u);
    }
}

TEST(PeripheralMarksTest, CheckBoxInsideAParagraphAndNeighboursThatAreMarksThemselves)
{
    const PageImage page = whitePage();
    // Mid-paragraph, nowhere near a row end: only the check box rule applies.
    Paragraph body = lineParagraph("first line of a wide paragraph", 100, 600, 500, 30);
    body.lines.push_back(ocrLine("second line of the paragraph", 100, 640, 500, 30));
    body.bbox = {100, 600, 500, 70};
    std::vector<Paragraph> paragraphs = {body, lineParagraph("\xE2\x98\x90", 300, 605, 20, 20)};
    std::vector<Paragraph> promoted;
    promotePeripheralMarks(paragraphs, nullptr, page, true, promoted);
    EXPECT_EQ(promoted.size(), 1u);
    EXPECT_EQ(paragraphs.size(), 1u);

    // A stroke is no body line for the candidate beside it.
    paragraphs = {lineParagraph("|", 100, 500, 400, 30), lineParagraph("A-12", 450, 505, 60, 20)};
    promoted.clear();
    promotePeripheralMarks(paragraphs, nullptr, page, true, promoted);
    EXPECT_TRUE(promoted.empty());
}

TEST(VisualCoverageTest, ParagraphsOnPicturesAndFiguresOnSeals)
{
    const PageImage page = whitePage();
    VisualObject figure;
    figure.kind = VisualFigure;
    figure.bbox = {100, 100, 400, 200};
    VisualObject seal;
    seal.kind = VisualSeal;
    seal.bbox = {600, 600, 100, 100};

    Paragraph twoLines = lineParagraph("inside", 150, 150, 200, 30);
    EXPECT_TRUE(isParagraphCoveredByVisual({figure}, page, twoLines));
    twoLines.lines.push_back(ocrLine("outside", 150, 400, 200, 30));
    EXPECT_FALSE(isParagraphCoveredByVisual({figure}, page, twoLines));

    // A seal covers a line only where their overlap holds seal ink: white here.
    const Paragraph onSeal = lineParagraph("stamp", 610, 640, 80, 20);
    EXPECT_FALSE(isParagraphCoveredByVisual({seal}, page, onSeal));
    // Read from a seal region, its centre on the seal is enough (25 % overlap)
    // where the seal's red strokes are what lies there; black text the seal
    // is stamped over (a signature's date) stays the page's.
    PageImage stamped = whitePage();
    testing::fillRect(stamped, 600, 690, 100, 3, 220, 30, 30);
    testing::fillRect(stamped, 665, 680, 3, 20, 220, 30, 30);
    const Paragraph fromSealRegion = lineParagraph("stamp", 660, 680, 80, 40, 0.9, 8, "layout_region:seal");
    EXPECT_TRUE(isParagraphCoveredByVisual({seal}, stamped, fromSealRegion));
    PageImage dated = stamped;
    testing::fillRect(dated, 662, 684, 30, 2, 20, 20, 20);
    testing::fillRect(dated, 672, 680, 2, 20, 20, 20, 20);
    EXPECT_FALSE(isParagraphCoveredByVisual({seal}, dated, fromSealRegion));
    // A line running out of the seal is the page's, though its letters are
    // in colour: a blue label whose name the seal is stamped over.
    const Paragraph runsOut = lineParagraph("签字：周磊", 560, 680, 140, 40, 0.9, 8, "layout_region:seal");
    EXPECT_TRUE(isParagraphCoveredByVisual({seal}, stamped, runsOut));
    PageImage labelled = stamped;
    testing::fillRect(labelled, 565, 688, 28, 3, 30, 60, 150);
    testing::fillRect(labelled, 577, 682, 3, 24, 30, 60, 150);
    EXPECT_FALSE(isParagraphCoveredByVisual({seal}, labelled, runsOut));
    // A form's label printed in red under a red seal, its ring running
    // through the line ("销售方：（章）"), is the page's: solid ink where the
    // stamp's is thin. The seal's own words, in the ring's red, are not.
    for (const bool printed : {false, true}) {
        SCOPED_TRACE(printed ? "printed label" : "stamp's words");
        cv::Mat rgb(1400, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::ellipse(rgb, cv::Point(650, 650), cv::Size(48, 48), 0.0, 0.0, 360.0, cv::Scalar(225, 95, 90), 4);
        const cv::Scalar ink = printed ? cv::Scalar(150, 15, 20) : cv::Scalar(225, 95, 90);
        cv::rectangle(rgb, cv::Rect(620, 682, 60, 3), ink, cv::FILLED);
        cv::rectangle(rgb, cv::Rect(640, 674, 3, 20), ink, cv::FILLED);
        const PageImage page = testing::rasterPage(rgb, 120.0);
        const Paragraph line = lineParagraph("（章）", 615, 670, 70, 28, 0.9, 8, "layout_region:seal");
        EXPECT_EQ(isParagraphCoveredByVisual({seal}, page, line), !printed);
        EXPECT_EQ(isParagraphCoveredByVisual({seal}, page, lineParagraph("（章）", 615, 670, 70, 28)), !printed);
    }

    // 20 % of a 10 x 10 figure overlaps the seal, its centre 3 px right of it.
    PageImage square = testing::solidPage(1000, 1000, Rgb24, 255, 255, 255);
    VisualObject fragment;
    fragment.kind = VisualFigure;
    fragment.bbox = {698, 640, 10, 10};
    EXPECT_TRUE(isMarkOnSeal({seal, fragment}, square, fragment));
    fragment.bbox = {690, 640, 80, 80};
    EXPECT_FALSE(isMarkOnSeal({seal, fragment}, square, fragment));
    fragment.bbox = {720, 640, 10, 10};
    EXPECT_FALSE(isMarkOnSeal({seal, fragment}, square, fragment));
}

// A label printed in the seal's own red and as light, the seal stamped over
// its end ("销售方：（章）"): its ink is the stamp's in colour, and it lies in
// the seal's box, but it starts out past the ring, where no ink of a seal
// lies. The seal's words inside the ring stay the seal's.
TEST(VisualCoverageTest, ALabelInTheSealsRedStartingOutsideItsRingIsThePages)
{
    const cv::Scalar stamp(225, 95, 90);
    cv::Mat rgb(1000, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::ellipse(rgb, cv::Point(650, 650), cv::Size(100, 70), 0.0, 0.0, 360.0, stamp, 5);
    for (int x = 545; x < 650; x += 24) { // the label's characters, the first two outside the ring
        cv::rectangle(rgb, cv::Rect(x, 692, 16, 3), stamp, cv::FILLED);
        cv::rectangle(rgb, cv::Rect(x + 6, 688, 3, 26), stamp, cv::FILLED);
    }
    cv::rectangle(rgb, cv::Rect(620, 632, 60, 3), stamp, cv::FILLED); // the seal's own words
    cv::rectangle(rgb, cv::Rect(640, 624, 3, 20), stamp, cv::FILLED);
    const PageImage page = testing::rasterPage(rgb, 120.0);
    VisualObject seal;
    seal.kind = VisualSeal;
    seal.bbox = {540, 575, 220, 150};
    const SealRing ring{650.0, 650.0, 102.0, 72.0};
    const Paragraph label = lineParagraph("销售方：（章）", 540, 684, 120, 34, 0.9, 8, "layout_region:seal");
    const Paragraph words = lineParagraph("发票专用章", 612, 620, 76, 28, 0.9, 8, "layout_region:seal");
    for (const bool fromSealRegion : {true, false}) {
        SCOPED_TRACE(fromSealRegion ? "read from the seal's region" : "read from a text region");
        Paragraph labelAlone = label;
        Paragraph wordsAlone = words;
        if (!fromSealRegion) {
            labelAlone.roleEvidence.clear();
            wordsAlone.roleEvidence.clear();
        }
        EXPECT_FALSE(isParagraphCoveredByVisual({seal}, page, labelAlone, {ring}));
        EXPECT_TRUE(isParagraphCoveredByVisual({seal}, page, labelAlone)) << "no ring to tell it by";
        EXPECT_TRUE(isParagraphCoveredByVisual({seal}, page, wordsAlone, {ring}));
    }
}

TEST(ParagraphRolesTest, RolesFromRegionsAndPageGeometry)
{
    const PageImage page = whitePage();
    LayoutRegion title;
    title.type = "doc_title";
    title.bbox = {100, 200, 800, 60};
    title.confidence = 0.3;
    const std::vector<OcrLine> lines = {
        // Centre exactly on the title region's right edge.
        ocrLine("Annual report", 800, 210, 200, 40),
        ocrLine("No. 2024-17", 320, 84, 360, 28),
        ocrLine("No. 2024-17", 200, 140, 600, 28),
        ocrLine("NO123", 450, 30, 100, 28),
        ocrLine("[7]", 480, 50, 40, 28),
    };
    const std::vector<Paragraph> paragraphs = convertOcrLinesToParagraphs(page, {title}, lines, {});
    ASSERT_EQ(paragraphs.size(), lines.size());
    EXPECT_EQ(paragraphs[0].role, 2);
    EXPECT_DOUBLE_EQ(paragraphs[0].roleConfidence, 0.4);
    EXPECT_EQ(paragraphs[0].roleEvidence, "layout_region:doc_title");
    EXPECT_TRUE(paragraphs[0].style.bold);
    EXPECT_EQ(paragraphs[1].role, 5);
    EXPECT_DOUBLE_EQ(paragraphs[1].roleConfidence, 0.72);
    EXPECT_EQ(paragraphs[1].roleEvidence, "ocr_default_body+ocr_geometry_document_identifier");
    EXPECT_EQ(paragraphs[2].role, 1);
    EXPECT_EQ(paragraphs[3].role, 1);
    EXPECT_EQ(paragraphs[4].role, 5);
    for (const Paragraph& p : paragraphs) {
        EXPECT_FALSE(p.style.fontFamily.empty());
        ASSERT_EQ(p.lines.size(), 1u);
        ASSERT_EQ(p.lines[0].words.size(), 1u);
        EXPECT_FALSE(p.lines[0].words[0].style.fontFamily.empty());
    }
}

// A region the layout took for a page's number numbers the page only where
// its text may: a form's label in an invoice's bottom corner ("收款人：")
// stays body text, to be read with its row.
TEST(ParagraphRolesTest, APageNumberRegionWithoutFiguresIsText)
{
    const PageImage page = whitePage();
    LayoutRegion number;
    number.type = "number";
    number.textRole = TextRole::page_number;
    number.bbox = {80, 900, 200, 40};
    number.confidence = 0.5;
    const std::pair<const char*, bool> cases[] = {
        {"收款人：", false}, {"Approved", false}, {"3", true}, {"- 12 -", true},
        {"第 3 页 共 5 页", true}, {"第三页", true}, {"iv", true}, {"Page 2 of 4", true},
    };
    for (const auto& [text, numbers] : cases) {
        SCOPED_TRACE(text);
        const std::vector<Paragraph> paragraphs =
            convertOcrLinesToParagraphs(page, {number}, {ocrLine(text, 90, 905, 150, 28)}, {});
        ASSERT_EQ(paragraphs.size(), 1u);
        EXPECT_EQ(paragraphs[0].role, static_cast<int>(numbers ? TextRole::page_number : TextRole::body));
    }
}

TEST(ParagraphRolesTest, SpacesOnlyWhereLatinWordsStandApart)
{
    const PageImage page = whitePage();
    auto wordsAt = [](double gap, const std::string& a, const std::string& b) {
        OcrLine line = ocrLine(a + b, 100, 100, 200 + gap, 10);
        line.words = {{a, 100, 100, 100, 10, {}, 0.9}, {b, 200 + gap, 100, 100, 10, {}, 0.6}};
        return line;
    };
    const std::vector<Paragraph> paragraphs =
        convertOcrLinesToParagraphs(page, {}, {wordsAt(2, "Total", "Amount"), wordsAt(4, "Total", "Amount"),
                                               wordsAt(40, "\xE5\x90\x88\xE8\xAE\xA1", "\xE9\x87\x91\xE9\xA2\x9D"),
                                               wordsAt(40, "医保统筹支付：", "148.52"), wordsAt(40, "Net:", "148.52")},
                                    {});
    EXPECT_EQ(paragraphs[0].lines[0].words.size(), 2u);
    const std::vector<OcrWord>& spaced = paragraphs[1].lines[0].words;
    ASSERT_EQ(spaced.size(), 3u);
    EXPECT_EQ(spaced[1].text, " ");
    EXPECT_DOUBLE_EQ(spaced[1].confidence, 0.6);
    EXPECT_DOUBLE_EQ(spaced[1].x, 200);
    EXPECT_DOUBLE_EQ(spaced[1].width, 4);
    EXPECT_EQ(paragraphs[2].lines[0].words.size(), 2u);
    // A full-width colon's cell holds its own space; an ASCII one does not.
    EXPECT_EQ(paragraphs[3].lines[0].words.size(), 2u);
    EXPECT_EQ(paragraphs[4].lines[0].words.size(), 3u);
}

TEST(ParagraphRolesTest, SmallMarksAndLoneLinesAtTheBottomBecomeFooters)
{
    const PageImage page = whitePage();
    RecognizedTable table;
    table.bbox = {100, 300, 800, 540};
    std::vector<Paragraph> paragraphs =
        convertOcrLinesToParagraphs(page, {}, {ocrLine("P-01", 800, 1260, 100, 28)}, {table});
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].role, 6);
    EXPECT_TRUE(endsWith(paragraphs[0].roleEvidence, "+table_geometry_peripheral_mark"));
    EXPECT_EQ(convertOcrLinesToParagraphs(page, {}, {ocrLine("P-01", 800, 1260, 100, 28)}, {})[0].role, 1);
    // A till's amount there after its label on the row, a photograph's
    // slant setting it a little higher, is the row's value.
    const std::vector<Paragraph> till = convertOcrLinesToParagraphs(
        page, {}, {ocrLine("\xE5\xBE\xAE\xE4\xBF\xA1\xE6\x94\xAF\xE4\xBB\x98", 40, 1272, 150, 28),
                   ocrLine("85.00", 800, 1260, 100, 28)},
        {table});
    ASSERT_EQ(till.size(), 2u);
    EXPECT_EQ(till[1].role, 1);

    // A half-page-wide line at 0.93 H below body text ending at 0.7 H.
    struct Case {
        const char* name;
        double bodyBottom;
        std::string evidence;
        double roleConfidence;
        int role;
    };
    for (const Case& c : std::vector<Case>{{"far below", 980, "ocr_default_body", 0.35, 6},
                                           {"close below", 1190, "ocr_default_body", 0.35, 1},
                                           {"sure text region", 980, "layout_region:text", 0.9, 1}}) {
        SCOPED_TRACE(c.name);
        Paragraph footer = lineParagraph("Printed by the registry office", 250, 1302, 500, 42, 0.9, 1, c.evidence);
        footer.roleConfidence = c.roleConfidence;
        std::vector<Paragraph> page2 = {lineParagraph("body", 100, c.bodyBottom - 30, 800, 30), footer};
        markDetachedBottomFooters(page2, page);
        EXPECT_EQ(page2[1].role, c.role);
        EXPECT_EQ(endsWith(page2[1].roleEvidence, "+detached_bottom_footer_geometry"), c.role == 6);
    }
}

TEST(ParagraphReconstructionTest, NoiseInsideLargerLinesAndWeakTitleFragmentsAreSetAside)
{
    const PageImage page = whitePage();
    struct Nested {
        const char* name;
        int innerBytes;
        Box inner;
        bool suppressed;
    };
    // A piece of the line read from a text region drawn over its end comes
    // out taller than the whole line's box.
    for (const Nested& c : std::vector<Nested>{{"inside", 10, {200, 510, 300, 40}, true},
                                               {"most of the line", 25, {200, 510, 300, 40}, false},
                                               {"at its end, taller", 10, {800, 496, 190, 72}, true},
                                               {"half past its end", 10, {900, 496, 190, 72}, false}}) {
        SCOPED_TRACE(c.name);
        const int innerBytes = c.innerBytes;
        const bool suppressed = c.suppressed;
        std::vector<Paragraph> lines = {
            lineParagraph(std::string(30, 'a'), 100, 500, 900, 60),
            lineParagraph(std::string(innerBytes, 'b'), c.inner.x, c.inner.y, c.inner.width, c.inner.height)};
        PageAnalysis analysis;
        ParagraphSideLists lists;
        reconstructPageParagraphs(lines, page, {}, false, analysis, lists);
        ASSERT_EQ(lists.suppressedNestedOcrNoise.size(), suppressed ? 1u : 0u);
        if (suppressed) {
            EXPECT_EQ(lists.suppressedNestedOcrNoise[0].lines[0].text, std::string(10, 'b'));
        }
        EXPECT_EQ(lists.lineParagraphsBeforeCleanup.size(), 2u);
    }

    auto fragments = [](int count) {
        std::vector<Paragraph> lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(
                lineParagraph("logo" + std::to_string(i), 100.0 + 250 * i, 60, 200, 30, 0.3 + 0.05 * i, 2,
                              "layout_region:doc_title"));
        }
        lines.push_back(lineParagraph("The body text of the letter", 100, 400, 500, 30, 0.9));
        return lines;
    };
    struct Case {
        const char* name;
        std::vector<Paragraph> lines;
        std::size_t suppressed;
    };
    std::vector<Paragraph> withStrongTitle = fragments(3);
    withStrongTitle.push_back(lineParagraph("A Real Title", 300, 200, 400, 50, 0.95, 2, "layout_region:doc_title"));
    for (const Case& c : std::vector<Case>{{"three fragments", fragments(3), 3},
                                           {"two fragments", fragments(2), 0},
                                           {"confident title", withStrongTitle, 0}}) {
        SCOPED_TRACE(c.name);
        PageAnalysis analysis;
        ParagraphSideLists lists;
        reconstructPageParagraphs(c.lines, page, {}, false, analysis, lists);
        ASSERT_EQ(lists.suppressedNestedOcrNoise.size(), c.suppressed);
        for (const Paragraph& p : lists.suppressedNestedOcrNoise) {
            EXPECT_TRUE(endsWith(p.roleEvidence, "+low_confidence_title_noise"));
            EXPECT_EQ(p.role, 2);
        }
    }
}

// Two text regions the layout made of one paragraph, one under the other in
// a column 800 pixels wide: the upper one's last line and the lower one's
// first, 30 pixels tall and 15 apart unless a case says otherwise.
TEST(ParagraphReconstructionTest, AParagraphTheLayoutCutInTwoIsJoined)
{
    const std::string basis = "\xE5\x8F\x8C\xE6\x96\xB9\xE5\x9C\xA8\xE7\x9A\x84\xE5\x9F\xBA\xE7\xA1\x80"; // 双方在的基础
    const std::string rest = "\xE4\xB8\x8A\xEF\xBC\x8C\xE5\xB0\xB1\xE7\x94\xB2\xE6\x96\xB9"                 // 上，就甲方
                             "\xE9\x81\xB5\xE5\xAE\x88\xE3\x80\x82";                                      // 遵守。
    struct Case {
        const char* name;
        std::string upper;
        std::string lower;
        double upperX = 100, upperWidth = 800, upperHeight = 30, lowerY = 445, lowerHeight = 30;
        double wordHeight = 0; // a turned word's own height on a tilted scan
        bool joined = true;
        std::string seam = {}; // the lower line as joined, when not as read
        double nextLineHeight = 0; // a second line in the lower region, under the first
    };
    const std::vector<Case> cases = {
        {"a sentence runs on", basis, rest},
        {"latin words run on", "which can take the values listed in", "the table below.", 100, 800, 30, 445, 30, 0,
         true, " the table below."},
        {"under an indented first line", basis, rest, 160, 740},
        {"a long line on a tilted scan", basis, rest, 100, 800, 42, 457, 30, 30},
        {"the sentence ends", basis + "\xE3\x80\x82", rest, 100, 800, 30, 445, 30, 0, false},
        {"the line stops short", basis, rest, 100, 500, 30, 445, 30, 0, false},
        {"an item starts", basis, "\xEF\xBC\x88\xE4\xBA\x8C\xEF\xBC\x89" + rest, 100, 800, 30, 445, 30, 0, false},
        {"a numbered item starts", "which can take the values listed in", "2. the table below.", 100, 800, 30, 445,
         30, 0, false},
        {"a capital starts a new entry", "ABNT NBR 6023 Referencia Elaboracao", "ABNT NBR 6024 Numeracao", 100, 800,
         30, 445, 30, 0, false},
        {"a label ends the line", basis + "\xEF\xBC\x9A", rest, 100, 800, 30, 445, 30, 0, false},
        {"larger type below", basis, rest, 100, 800, 30, 445, 45, 0, false},
        {"a blank line between", basis, rest, 100, 800, 30, 460, 30, 0, false},
        // Its top raised 12 pixels by a footnote mark.
        {"a footnote mark over the next line", basis, rest, 100, 800, 30, 433, 42, 0, true, {}, 30},
    };
    const PageImage page = whitePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutRegion upperRegion;
        upperRegion.type = "text";
        upperRegion.bbox = {c.upperX - 5, 395, c.upperWidth + 10, c.upperHeight + 10};
        LayoutRegion lowerRegion;
        lowerRegion.type = "text";
        const double nextLineY = c.lowerY + c.lowerHeight + 15;
        lowerRegion.bbox = {95, c.lowerY - 5, 810,
                            (c.nextLineHeight > 0 ? nextLineY + c.nextLineHeight - c.lowerY : c.lowerHeight) + 10};
        // A paragraph further down that shows how wide the column is.
        LayoutRegion belowRegion;
        belowRegion.type = "text";
        belowRegion.bbox = {95, 695, 810, 40};
        Paragraph upper = lineParagraph(c.upper, c.upperX, 400, c.upperWidth, c.upperHeight, 0.9, 1,
                                        "layout_region:text");
        if (c.wordHeight > 0) {
            const double x0 = c.upperX;
            const double x1 = c.upperX + c.upperWidth;
            const double drop = c.upperHeight - c.wordHeight;
            upper.lines[0].words.push_back({c.upper, x0, 400, c.upperWidth, c.upperHeight,
                                            {{x0, 400 + drop}, {x1, 400}, {x1, 400 + c.wordHeight},
                                             {x0, 400 + drop + c.wordHeight}},
                                            0.9});
        }
        std::vector<Paragraph> lines = {
            upper, lineParagraph(c.lower, 100, c.lowerY, 400, c.lowerHeight, 0.9, 1, "layout_region:text"),
            lineParagraph("The next paragraph runs the whole width of the column", 100, 700, 800, 30, 0.9, 1,
                          "layout_region:text")};
        if (c.nextLineHeight > 0) {
            lines.push_back(lineParagraph(basis, 100, nextLineY, 400, c.nextLineHeight, 0.9, 1, "layout_region:text"));
        }
        PageAnalysis analysis;
        ParagraphSideLists lists;
        reconstructPageParagraphs(lines, page, {upperRegion, lowerRegion, belowRegion}, false, analysis, lists);
        ASSERT_EQ(analysis.paragraphs.size(), c.joined ? 2u : 3u);
        const Paragraph& first = analysis.paragraphs[0];
        if (c.joined) {
            ASSERT_EQ(first.lines.size(), c.nextLineHeight > 0 ? 3u : 2u);
            EXPECT_FALSE(first.preserveLineBreaks);
            EXPECT_EQ(first.lines[1].text, c.seam.empty() ? c.lower : c.seam);
        } else {
            EXPECT_EQ(first.lines.size(), 1u);
        }
    }
}

// A field's line the page's region cut short, read again whole down past
// the region's foot: its middle lies outside the region, but most of it
// inside. It stays in its place among the region's lines, not after every
// other region as a line outside all of them.
TEST(ParagraphReconstructionTest, ALineReadPastItsRegionsFootStaysWithThatRegion)
{
    const PageImage page = whitePage();
    LayoutRegion fields;
    fields.type = "text";
    fields.bbox = {100, 100, 800, 100};
    LayoutRegion below = fields;
    below.bbox = {100, 600, 800, 100};
    const std::vector<Paragraph> lines = {
        lineParagraph("Customer: Northwind Foods Ltd.", 100, 110, 500, 30, 0.9, 1, "layout_region:text"),
        lineParagraph("Date: 2026-02-14", 100, 145, 400, 30, 0.9, 1, "layout_region:text"),
        // 176 to 226: its middle just under the region's foot at 200.
        lineParagraph("Telephone: 0650-67597643", 100, 176, 450, 50, 0.9, 1, "layout_region:text"),
        lineParagraph("Delivered by the carrier named on the order", 100, 620, 700, 30, 0.9, 1, "layout_region:text"),
    };
    PageAnalysis analysis;
    ParagraphSideLists lists;
    reconstructPageParagraphs(lines, page, {fields, below}, false, analysis, lists);
    std::vector<std::string> order;
    for (const Paragraph& p : analysis.paragraphs) {
        for (const OcrLine& line : p.lines) {
            order.push_back(line.text);
        }
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[2], "Telephone: 0650-67597643");
    EXPECT_EQ(order[3], "Delivered by the carrier named on the order");
}

TEST(ParagraphReconstructionTest, TableLinesAndCornerMarksLeaveTheText)
{
    const PageImage page = whitePage();
    RecognizedTable table;
    table.bbox = {100, 300, 800, 400};
    Paragraph zeroBox = lineParagraph("no box", 0, 0, 0, 0);
    zeroBox.lines[0] = ocrLine("no box", 400, 400, 100, 20);
    const std::string head = "\xE4\xB8\x8A\xE6\x9C\x9F\xE9\x87\x91\xE9\xA2\x9D"; // 上期金额
    for (const bool visuals : {false, true}) {
        SCOPED_TRACE(visuals);
        PageAnalysis analysis;
        analysis.tables = {table};
        ParagraphSideLists lists;
        reconstructPageParagraphs({lineParagraph("cell text", 200, 400, 200, 30),
                                   // 0.3 W left of the centre, on the table's top edge.
                                   lineParagraph("\xE2\x88\x9A", 175, 280, 50, 28), zeroBox,
                                   // A column's head over the top rule, at the right corner.
                                   lineParagraph(head, 780, 270, 110, 28),
                                   // A field's value the table's box reached, at its left corner.
                                   lineParagraph("0650-67597643", 60, 276, 240, 26),
                                   lineParagraph("Text below the table", 100, 800, 600, 30)},
                                  page, {}, visuals, analysis, lists);
        ASSERT_EQ(lists.lineParagraphsBeforeCleanup.size(), 4u);
        EXPECT_EQ(lists.lineParagraphsBeforeCleanup[0].lines[0].text, "no box");
        EXPECT_EQ(lists.lineParagraphsBeforeCleanup[1].lines[0].text, head);
        EXPECT_EQ(lists.lineParagraphsBeforeCleanup[2].lines[0].text, "0650-67597643");
        EXPECT_EQ(lists.lineParagraphsBeforeCleanup[3].lines[0].text, "Text below the table");
        ASSERT_EQ(analysis.visualObjects.size(), visuals ? 1u : 0u);
        if (visuals) {
            EXPECT_TRUE(endsWith(analysis.visualObjects[0].image.sourceId, "#mark"));
            EXPECT_NEAR(analysis.visualObjects[0].bbox.x, 173, 0.01);
        }
    }
}

// A table read from a scan turned 2.4 degrees and put back on the page:
// the line starting under its last row's raised left end lies in the box
// round its cells but under them, and stays text; a line in a cell is the
// table's.
TEST(ParagraphReconstructionTest, TheLineUnderATurnedTablesRaisedCornerStaysText)
{
    const PageImage page = whitePage();
    RecognizedTable table;
    table.rows = 2;
    table.cols = 2;
    table.bbox = {100, 300, 800, 200};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            TableCell cell;
            cell.row = r;
            cell.col = c;
            cell.bbox = {100.0 + 400 * c, 300.0 + 100 * r, 400, 100};
            table.cells.push_back(cell);
        }
    }
    turnTableBack(table, {500.0, 400.0}, 2.4 * CV_PI / 180.0);
    PageAnalysis analysis;
    analysis.tables = {table};
    ParagraphSideLists lists;
    reconstructPageParagraphs({lineParagraph("cell text", 150, 330, 200, 30),
                               lineParagraph("Total in words", 110, 487, 200, 30)},
                              page, {}, false, analysis, lists);
    ASSERT_EQ(lists.lineParagraphsBeforeCleanup.size(), 1u);
    EXPECT_EQ(lists.lineParagraphsBeforeCleanup[0].lines[0].text, "Total in words");
}

// The last row's box stopped short of its sum, which its cell read whole:
// the layout's box over the sum's end read it again, past the cells' box
// ("323.51)" of "(1,323.51)").
// That piece is the cell's; another text there, or a line only touching
// the sum's, stays the page's.
TEST(ParagraphReconstructionTest, APieceOfACellsLineReadAgainLeavesTheText)
{
    const PageImage page = whitePage();
    RecognizedTable table;
    table.bbox = {100, 300, 800, 100};
    TableCell sum;
    sum.bbox = {500, 300, 400, 30};
    sum.text = "(1,323.51)";
    sum.lines = {ocrLine("(1,323.51)", 700, 310, 190, 40)};
    table.cells = {sum};
    struct Case {
        const char* name;
        Paragraph line;
        bool kept;
    };
    const Case cases[] = {
        {"the sum's end", lineParagraph("323.51)", 795, 312, 95, 38), false},
        {"another text over it", lineParagraph("623.51", 795, 312, 95, 38), true},
        {"the sum's end beside it", lineParagraph("323.51)", 880, 312, 95, 38), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageAnalysis analysis;
        analysis.tables = {table};
        ParagraphSideLists lists;
        reconstructPageParagraphs({c.line, lineParagraph("Thank you", 100, 500, 200, 30)}, page, {}, false, analysis,
                                  lists);
        EXPECT_EQ(lists.lineParagraphsBeforeCleanup.size(), c.kept ? 2u : 1u);
    }
}

// The layout's box of a table reached into the caption over it: the
// caption's line lies in the table's box but over every cell, and stays
// text; a line in a cell is the table's.
TEST(ParagraphReconstructionTest, ACaptionTheTablesBoxCutIntoStaysText)
{
    const PageImage page = whitePage();
    RecognizedTable table;
    table.bbox = {100, 300, 800, 400};
    TableCell left;
    left.bbox = {100, 340, 400, 60};
    TableCell right = left;
    right.col = 1;
    right.bbox.x = 500;
    table.cells = {left, right};
    PageAnalysis analysis;
    analysis.tables = {table};
    ParagraphSideLists lists;
    reconstructPageParagraphs({lineParagraph("Table 6: Throughput by input size", 300, 295, 400, 30),
                               lineParagraph("Input size", 120, 355, 200, 30)},
                              page, {}, false, analysis, lists);
    ASSERT_EQ(lists.lineParagraphsBeforeCleanup.size(), 1u);
    EXPECT_EQ(lists.lineParagraphsBeforeCleanup[0].lines[0].text, "Table 6: Throughput by input size");
}

TEST(ParagraphReconstructionTest, ShortCodeAtTheFarRightOfAParagraphBecomesAMark)
{
    const PageImage page = whitePage();
    Paragraph p = lineParagraph("first line of the paragraph", 100, 500, 600, 30);
    p.lines.push_back(ocrLine("second line of the paragraph", 100, 540, 600, 30));
    p.lines.push_back(ocrLine("A12", 640, 580, 60, 30));
    p.bbox = {100, 500, 600, 110};
    for (const bool visuals : {false, true}) {
        SCOPED_TRACE(visuals);
        std::vector<Paragraph> paragraphs = {p};
        PageAnalysis analysis;
        std::vector<Paragraph> promoted;
        promotePeripheralLines(paragraphs, page, visuals, analysis, promoted);
        ASSERT_EQ(promoted.size(), 1u);
        EXPECT_EQ(promoted[0].lines[0].text, "A12");
        EXPECT_DOUBLE_EQ(promoted[0].bbox.x, 640);
        ASSERT_EQ(paragraphs.size(), 1u);
        EXPECT_EQ(paragraphs[0].lines.size(), 2u);
        EXPECT_DOUBLE_EQ(paragraphs[0].bbox.height, 70);
        ASSERT_EQ(analysis.visualObjects.size(), visuals ? 1u : 0u);
        if (visuals) {
            EXPECT_TRUE(endsWith(analysis.visualObjects[0].image.sourceId, "#inline_mark"));
        }
    }
}

LayoutRegion region(const char* type, double x, double y, double w, double h, double confidence = 0.8)
{
    LayoutRegion r;
    r.type = type;
    r.bbox = {x, y, w, h};
    r.confidence = confidence;
    return r;
}

TEST(VisualObjectsTest, PictureRegionsAndMarginStripsBecomePictures)
{
    PageImage page = whitePage();
    testing::fillRect(page, 120, 120, 100, 50, 20, 90, 200);
    const std::vector<LayoutRegion> regions = {
        region("logo", 100, 100, 200, 100),
        region("seal", 500, 100, 200, 200),
        // Past the right edge once the margin is taken off.
        region("image", 1003, 100, 50, 50),
        region("text", 150, 300, 700, 800),
        region("aside_text", 10, 300, 60, 500, 0.4),
    };
    AnalyzeOptions options;
    options.extractSeals = false;
    PageAnalysis analysis;
    extractVisualObjects(page, regions, options, analysis);
    ASSERT_EQ(analysis.visualObjects.size(), 2u);
    const VisualObject& logo = analysis.visualObjects[0];
    EXPECT_EQ(logo.kind, VisualFigure);
    EXPECT_EQ(logo.zOrder, 10);
    EXPECT_DOUBLE_EQ(logo.bbox.x, 98);
    EXPECT_DOUBLE_EQ(logo.bbox.width, 204);
    EXPECT_EQ(logo.image.sourceId, "p#visual");
    ASSERT_EQ(logo.image.width, 204);
    // The crop holds the page's pixels: the blue block starts 22 px in.
    const uint8_t* blue = logo.image.ownedPixels.data() + (22 * logo.image.stride + 22 * 3);
    EXPECT_EQ(blue[0], 20);
    EXPECT_EQ(blue[2], 200);
    const VisualObject& strip = analysis.visualObjects[1];
    EXPECT_EQ(strip.zOrder, 20);
    EXPECT_DOUBLE_EQ(strip.confidence, 0.45);
    EXPECT_EQ(strip.image.sourceId, "p#peripheral_text_visual");

    options.extractVisuals = false;
    extractVisualObjects(page, regions, options, analysis);
    EXPECT_TRUE(analysis.visualObjects.empty());
}

// A formula the layout found inside a caption or heading stays their text,
// and so does one it was unsure of inside a line it also read as text (a
// receipt's closing words) or inside a table, whose cells it covers; one it
// was sure of inside a paragraph or a table, or one standing alone, is a
// picture.
TEST(VisualObjectsTest, AFormulaInsideACaptionIsItsText)
{
    const PageImage page = whitePage();
    struct Case {
        const char* name;
        LayoutRegion around;
        std::size_t pictures;
        double formula = 0.8;
    };
    const std::vector<Case> cases = {
        {"in a caption", region("figure_title", 580, 400, 460, 42), 0},
        {"in a heading", region("paragraph_title", 580, 400, 460, 42), 0},
        {"in a paragraph", region("text", 150, 300, 900, 300), 1},
        {"half in a caption", region("figure_title", 580, 400, 250, 42), 1},
        {"unsure, in a line of text", region("text", 640, 410, 340, 23), 0, 0.38},
        {"unsure, half in a line of text", region("text", 600, 410, 200, 23), 1, 0.38},
        {"unsure, alone", region("text", 150, 100, 900, 200), 1, 0.38},
        // A photographed stock list's head row, its words set tight.
        {"unsure, in a table", region("table", 140, 380, 1440, 800), 0, 0.31},
        {"sure, in a table", region("table", 140, 380, 1440, 800), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LayoutRegion> regions = {c.around, region("display_formula", 600, 410, 410, 23, c.formula)};
        PageAnalysis analysis;
        extractVisualObjects(page, regions, AnalyzeOptions{}, analysis);
        EXPECT_EQ(analysis.visualObjects.size(), c.pictures);
    }
}

// A formula the layout was unsure of, standing alone, read as a line of
// Chinese (a power bill's title in large red type, whose first and last
// characters the box left out) is text, grown over its line's ink but not
// to the ink a wide gap away; read as a formula's signs, or found surely
// and alone on its line, it stays a formula. Beside a field on its line, a
// run of fields read with their dates is text, however sure the layout was,
// and so is a field whose value is a long number ("票据号码：0004518827").
// An unsure formula read as a date in Chinese is text, alone or not: an
// expense form's date set between its fields, wide gaps either side; so is
// one read as a heading in two scripts (an invoice's "發 票 INVOICE").
TEST(VisualObjectsTest, AFormulaReadAsChineseIsText)
{
    struct Case {
        const char* name;
        const char* reading;
        double confidence;
        bool text;
        bool besideField = false;
    };
    const Case cases[] = {
        {"a bill's title", "国网江苏省电力有限公司电费缴费通知单", 0.3, true},
        {"a formula's signs", "x2+y2=r2", 0.3, false},
        {"a formula with a word of Chinese", "解：x=2y+1", 0.3, false},
        {"a formula the layout was sure of", "国网江苏省电力有限公司电费缴费通知单", 0.8, false},
        {"a sure formula beside a field, read as fields", "营销部 填报日期：2026年12月18日", 0.8, true, true},
        {"a sure formula beside a field, read as signs", "x2+y2=r2", 0.8, false, true},
        {"a field read with its date, alone", "填报日期：2026年12月18日", 0.3, true},
        {"a date alone", "2026年12月22日", 0.3, true},
        {"a date alone, the layout sure of its formula", "2026年12月22日", 0.8, false},
        {"a formula's figures", "2026+12=2038", 0.3, false},
        {"a heading in two scripts", "發 票 INVOICE", 0.3, true, true},
        {"a heading in two scripts, alone", "收据 RECEIPT", 0.3, true},
        {"a heading in two scripts the layout was sure of", "發 票 INVOICE", 0.8, false, true},
        {"a formula's letters with a word of Chinese", "解 sinx", 0.3, false},
        {"a field read with its date, beside a field", "填报日期：2026年12月18日", 0.3, true, true},
        {"a field of a long number, beside a field", "票据号码：0004518827", 0.8, true, true},
        {"a field of a long number, alone", "票据号码：0004518827", 0.3, false},
        {"a formula's signs under a word of Chinese, beside a field", "解：x=2y+1", 0.8, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = whitePage();
        // Characters 30 high, 6 apart, from x 100 to 778; a mark 100 past them.
        for (int x = 100; x < 780; x += 36) {
            testing::fillRect(page, x, 200, 30, 30, 200, 40, 40);
        }
        testing::fillRect(page, 880, 200, 30, 30, 0, 0, 0);
        std::vector<LayoutRegion> regions = {region("display_formula", 140, 198, 600, 34, c.confidence)};
        if (c.besideField) {
            regions.push_back(region("text", 20, 200, 70, 30, 0.5));
        }
        testing::FakeOcrEngine ocr;
        ocr.lineAnswer = [&](const PageImage&) { return testing::ocrLine(c.reading, 0, 0, 600, 34); };
        readFormulasOfChineseAsText(page, ocr, regions);
        ASSERT_EQ(regions.size(), c.besideField ? 2u : 1u);
        EXPECT_EQ(regions[0].type, c.text ? "text" : "display_formula");
        const Box& box = regions[0].bbox;
        if (c.text) {
            EXPECT_LE(box.x, 100.0);
            EXPECT_GE(box.x + box.width, 778.0);
            EXPECT_LT(box.x + box.width, 880.0);
        } else {
            EXPECT_EQ(box.x, 140.0);
            EXPECT_EQ(box.width, 600.0);
        }
    }
}

TEST(VisualObjectsTest, TableCellLinesUnderAPictureLeaveTheCell)
{
    const PageImage page = whitePage();
    PageAnalysis analysis;
    VisualObject figure;
    figure.kind = VisualFigure;
    figure.bbox = {100, 100, 400, 200};
    analysis.visualObjects = {figure};
    RecognizedTable table;
    TableCell mixed;
    mixed.text = "A\n\nB";
    mixed.confidence = 0.8;
    mixed.lines = {ocrLine("A", 150, 150, 100, 20), ocrLine("", 150, 400, 100, 20), ocrLine("B", 150, 450, 100, 20)};
    mixed.lines[2].words = {{"B", 150, 450, 50, 20, {}, 0.9}, {"b", 200, 450, 50, 20, {}, 0.9}};
    mixed.lines[2].words[0].style.color = "CC0000";
    mixed.lines[2].words[1].style.color = "333333";
    TableCell covered;
    covered.text = "A";
    covered.confidence = 0.8;
    covered.style.color = "CC0000";
    covered.lines = {ocrLine("A", 150, 150, 100, 20)};
    TableCell touched;
    touched.style.color = "CC0000";
    touched.lines = {ocrLine("edge", 480, 250, 100, 20)};
    table.cells = {mixed, covered, touched};
    analysis.tables = {table};

    cleanTableCellsUnderVisuals(page, analysis);
    const std::vector<TableCell>& cells = analysis.tables[0].cells;
    EXPECT_EQ(cells[0].text, "B");
    EXPECT_EQ(cells[0].lines.size(), 2u);
    EXPECT_DOUBLE_EQ(cells[0].confidence, 0.8);
    // No ink to measure on white paper: a red run is black, a grey one stays.
    EXPECT_EQ(cells[0].lines[1].words[0].style.color, "000000");
    EXPECT_EQ(cells[0].lines[1].words[1].style.color, "333333");
    EXPECT_TRUE(cells[1].lines.empty());
    EXPECT_EQ(cells[1].text, "");
    EXPECT_DOUBLE_EQ(cells[1].confidence, 0.8 * 0.7);
    // A line only touching the picture stays but loses the picture's colour.
    EXPECT_EQ(cells[2].lines.size(), 1u);
    EXPECT_EQ(cells[2].style.color, "000000");
}

TEST(PageRoutinesTest, CropsClampToThePageAndReadEveryFormat)
{
    PageImage page = testing::solidPage(100, 100, Bgra32, 30, 20, 10);
    page.sourceId = "s";
    const PageCrop crop = cropPageImage(page, {-5.5, 10.2, 20, 20}, "#x");
    EXPECT_EQ(crop.image.width, 15);
    EXPECT_EQ(crop.image.height, 21);
    EXPECT_DOUBLE_EQ(crop.originY, 10);
    EXPECT_EQ(crop.image.sourceId, "s#x");
    EXPECT_EQ(crop.image.ownedPixels[0], 30);
    EXPECT_EQ(crop.image.ownedPixels[2], 10);
    // A buffer shorter than the stated page leaves the missing rows white.
    page.ownedPixels.resize(page.ownedPixels.size() / 2);
    const PageCrop half = cropPageImage(page, {0, 40, 10, 20}, "");
    EXPECT_EQ(half.image.ownedPixels[0], 30);
    EXPECT_EQ(half.image.ownedPixels.back(), 255);

    for (const auto& [color, chromatic] : std::vector<std::pair<std::string, bool>>{
             {"C00000", true}, {"333333", false}, {"7F7F9F", false}, {"7F7FA0", true}, {"GG00FF", true}, {"FFF", false}}) {
        EXPECT_EQ(isChromaticColor(color), chromatic) << color;
    }
}

// Text the layout missed goes in reading order: a tilted scan's signers,
// the layout's box over the last two fields (a stamp's caption set higher)
// standing over the others, and the fields it missed found later. They go
// before that box, left to right; a line under it goes after it.
TEST(PageRoutinesTest, TextTheLayoutMissedGoesInReadingOrder)
{
    std::vector<LayoutRegion> regions = {region("text", 100, 400, 900, 60), region("text", 777, 1548, 484, 56),
                                         region("text", 100, 1700, 900, 40)};
    for (const LayoutRegion& missed :
         {region("text", 500, 1570, 136, 30), region("text", 166, 1576, 194, 32), region("text", 166, 1620, 300, 30)}) {
        insertInReadingOrder(regions, missed);
    }
    std::vector<std::pair<double, double>> order;
    for (const LayoutRegion& r : regions) {
        order.emplace_back(r.bbox.x, r.bbox.y);
    }
    const std::vector<std::pair<double, double>> expected = {{100, 400}, {166, 1576}, {500, 1570}, {777, 1548},
                                                             {166, 1620}, {100, 1700}};
    EXPECT_EQ(order, expected);
}

} // namespace
} // namespace doc::convert
