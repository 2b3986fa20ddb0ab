/*
 * Runs DocumentConverter from page images to text, DOCX, positioned lines, progress messages and
 * report files. One group of tests draws pages with known sentences and reads them with the
 * installed models, comparing letters, digits and ideographs rather than exact strings. The other
 * injects a scripted engine, so page order, cancelling, failures and the files left on disk can be
 * checked exactly. The last test needs no converter: it builds an analysis by hand and looks at
 * how it is flattened into positioned lines.
 */
#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/converter/page_analysis.h"
#include "doc-convert-core/layout/layout_detector.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/wordml_order.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::FakeOcrEngine;
using testing::ocrLine;

// Letters, digits and CJK characters only: what any reading of the sentence
// must keep, whatever it makes of spaces and punctuation.
std::string essentials(const std::string& text)
{
    // Walks the UTF-8 text one character at a time, taking the length from the lead byte: 0xE6
    // shifted right by four is 14, so an ideograph such as "文" is three bytes long.
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        const std::string piece = text.substr(i, length);
        // The two bounds are U+4E00 and U+9FFF in UTF-8. std::string compares bytes as unsigned,
        // which gives code point order, so a plain range test works. The full-width comma, EF BC
        // 8C, lies above the upper bound and is dropped.
        if (length == 1 ? std::isalnum(c) != 0 : (length == 3 && piece >= "\xE4\xB8\x80" && piece <= "\xE9\xBF\xBF")) {
            out += piece;
        }
        // Steps over dropped characters by their full length too, so the next round starts on a
        // lead byte again.
        i += length;
    }
    return out;
}

// Options that leave recognition as the one model stage: preprocessing, layout and tables are off,
// so a test that wants one of them has to switch it back on.
ConversionOptions ocrOnly(int threads = 2)
{
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = threads;
    options.enablePreprocess = false;
    options.enableLayout = false;
    options.enableTables = false;
    return options;
}

// One inner list per page, in page order. The tests look up sentences by page index, so moving a
// sentence to the other list changes which page it is expected on.
const std::vector<std::vector<std::string>> kPageSentences = {
    {"文档识别把扫描页面转换为可编辑的文字", "The quick brown fox jumps over the lazy dog"},
    {"今天我们在会议室讨论明年的工作计划", "Scanned pages become editable documents"},
};

// The drawn pages are made once for the suite and shared through a static pointer, while
// GoogleTest builds a new fixture, and with it a new converter, for each test. Engines loaded in
// one test are therefore not there in the next, which the test of the load messages depends on.
class RenderedDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pages = new std::vector<testing::RenderedTextPage>();
        for (std::size_t i = 0; i < kPageSentences.size(); ++i) {
            pages->push_back(testing::renderTextPage(kPageSentences[i], "Noto Sans CJK SC", 14.0, 150.0,
                                                     static_cast<int>(i)));
        }
    }
    static void TearDownTestSuite()
    {
        delete pages;
        pages = nullptr;
    }
    // Makes a new list on each call, so a test can hand it over without touching the shared pages.
    static std::vector<PageImage> images()
    {
        std::vector<PageImage> result;
        for (const auto& page : *pages) {
            result.push_back(page.image);
        }
        return result;
    }
    // Static because SetUpTestSuite runs before any fixture object exists.
    static std::vector<testing::RenderedTextPage>* pages;
    DocumentConverter converter;
};

std::vector<testing::RenderedTextPage>* RenderedDocumentTest::pages = nullptr;

TEST_F(RenderedDocumentTest, TextHasEverySentenceUnderItsPageSeparator)
{
    const TextConversionResult result = converter.convertText(images(), ocrOnly());
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    const std::size_t second = result.text.find("===== 第 2 页 =====");
    // Searching backwards from position 0 can match only at the very start, so nothing may come
    // before the first separator.
    ASSERT_EQ(result.text.rfind("===== 第 1 页 =====", 0), 0u) << result.text;
    ASSERT_NE(second, std::string::npos) << result.text;
    // Cuts the text at the second separator, so a sentence that ended up on the wrong page fails
    // even though it is somewhere in the result. The separators' own characters stay in the halves
    // and do no harm to a substring search.
    const std::string firstPage = essentials(result.text.substr(0, second));
    const std::string secondPage = essentials(result.text.substr(second));
    for (const std::string& sentence : kPageSentences[0]) {
        EXPECT_NE(firstPage.find(essentials(sentence)), std::string::npos) << sentence << "\n" << result.text;
    }
    for (const std::string& sentence : kPageSentences[1]) {
        EXPECT_NE(secondPage.find(essentials(sentence)), std::string::npos) << sentence << "\n" << result.text;
    }
}

TEST_F(RenderedDocumentTest, DocxHoldsTheSentences)
{
    const testing::TempDir dir;
    const auto output = dir.path() / "scan.docx";
    const OfficeConversionResult result = converter.convertDocx(images(), output, ocrOnly());
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    EXPECT_EQ(result.outputPath, output);
    const auto zip = testing::readZip(output);
    ASSERT_TRUE(zip.has_value());
    const std::string xml = zip->contents.at("word/document.xml");
    ASSERT_TRUE(testing::isWellFormedXml(xml));
    // Comparing with an empty list rather than testing for emptiness makes a failure print the
    // faults found.
    EXPECT_EQ(testing::wordmlOrderFaults(xml), std::vector<std::string>{});
    // The text of the w:t elements is searched as one string without spaces, so a sentence still
    // matches when it is divided over several runs.
    const std::string text = essentials(testing::collectText(testing::parseXml(xml), "w:t"));
    for (const auto& page : kPageSentences) {
        for (const std::string& sentence : page) {
            EXPECT_NE(text.find(essentials(sentence)), std::string::npos) << sentence << "\n" << text;
        }
    }
    // The temporary name beside the output must be gone once the conversion has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "scan.docx.partial"));
}

TEST_F(RenderedDocumentTest, PositionedLinesLieOnTheDrawnLines)
{
    ConversionOptions options = ocrOnly();
    // The size and resolution of each page are still expected below, even when the page image is
    // not kept.
    options.keepPageImage = false;
    const PositionedTextLayerResult result = converter.positionedTextLayer(images(), options);
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    // The caller's options must come back as they were passed in.
    EXPECT_FALSE(options.keepPageImage);
    ASSERT_EQ(result.document.pages.size(), pages->size());
    for (std::size_t p = 0; p < pages->size(); ++p) {
        const PositionedTextPage& page = result.document.pages[p];
        EXPECT_EQ(page.pageIndex, static_cast<int>(p));
        EXPECT_EQ(page.image.width, (*pages)[p].image.width);
        // The page keeps the size and resolution it came with.
        EXPECT_EQ(page.image.widthPt, (*pages)[p].image.widthPt);
        EXPECT_EQ(page.image.dpiX, (*pages)[p].image.dpiX);
        const auto& drawn = (*pages)[p].lines;
        // Both lists are indexed together below, so a differing count has to end the test here.
        ASSERT_EQ(page.lines.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const PositionedTextLine& line = page.lines[i];
            EXPECT_EQ(line.source, PositionedTextSource::ParagraphLine);
            EXPECT_EQ(essentials(line.text), essentials(drawn[i].text));
            // The box of the recognised line sits on the drawn ink.
            constexpr double kTolerance = 6.0;
            EXPECT_NEAR(line.x, drawn[i].x, kTolerance) << drawn[i].text;
            EXPECT_NEAR(line.x + line.width, drawn[i].x + drawn[i].width, kTolerance) << drawn[i].text;
            EXPECT_NEAR(line.y + line.height / 2, drawn[i].y + drawn[i].height / 2, kTolerance) << drawn[i].text;
            EXPECT_NEAR(line.height, drawn[i].height, 2 * kTolerance) << drawn[i].text;
        }
    }
}

// A run tells each model it loads and each page it preprocesses and
// analyses, and times the same steps; a second run on the same converter
// loads nothing and says so by its silence.
TEST_F(RenderedDocumentTest, RunReportsItsLoadsAndPages)
{
    ConversionOptions options = ocrOnly();
    options.enablePreprocess = true;
    options.enableLayout = true;
    options.forcePerfLog = true;
    std::vector<std::string> said;
    // Each message becomes one string such as "正在分析页面|第 1 / 2 页|0/2", so the whole sequence can be
    // compared at once, order and counts included.
    options.progress = [&](const ProgressUpdate& update) {
        said.push_back(update.message + "|" + update.detail + "|" + std::to_string(update.current) + "/"
                       + std::to_string(update.total));
    };
    std::ostringstream perf;
    // The timing lines are looked for in std::clog, so its buffer is swapped for a local one
    // during the run.
    std::streambuf* const clog = std::clog.rdbuf(perf.rdbuf());
    const AnalyzeResult first = converter.analyze(images(), options);
    // Put back before the first assertion: a failing ASSERT returns at once and would leave
    // std::clog writing to a destroyed buffer.
    std::clog.rdbuf(clog);
    ASSERT_EQ(first.status.code, 0) << first.status.message;
    // The loading steps have no page count yet and say 0/0. After that the first number counts
    // finished pages, so page 1 starts at 0/2 and ends at 1/2, and page 2 starts at the same 1/2.
    const std::vector<std::string> expected = {
        "正在准备识别运行时||0/0",        "正在加载预处理模型||0/0",
        "正在加载版面模型||0/0",          "正在加载 OCR 模型||0/0",
        "正在分析页面||0/2",              "正在分析页面|第 1 / 2 页|0/2",
        "正在预处理页面|第 1 / 2 页|0/2", "正在分析页面|第 1 / 2 页|1/2",
        "正在分析页面|第 2 / 2 页|1/2",   "正在预处理页面|第 2 / 2 页|1/2",
        "正在分析页面|第 2 / 2 页|2/2",
    };
    EXPECT_EQ(said, expected);
    for (const char* stage : {"stage=convert.analyze ", "stage=convert.preprocess.initialize ",
                              "stage=convert.layout.initialize ", "stage=convert.ocr.initialize ",
                              "stage=convert.document_analyze ", "stage=convert.preprocess.run "}) {
        EXPECT_NE(perf.str().find(stage), std::string::npos) << stage;
    }
    EXPECT_NE(perf.str().find("page=1 outputPages=1"), std::string::npos);

    // The callback still appends to this list, so it is emptied to hold the second run alone. That
    // run must open with the page messages, as the converter already has its engines.
    said.clear();
    ASSERT_EQ(converter.analyze(images(), options).status.code, 0);
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + 2),
              (std::vector<std::string>{"正在分析页面||0/2", "正在分析页面|第 1 / 2 页|0/2"}));
}

// Report files are named after the output's stem, read the same way for
// either separator, without a drive prefix or what follows a colon.
TEST(DocumentConverterTest, ReportStemsOfOutputPaths)
{
    // Only the last extension goes, so "a.b.docx" gives "a.b", and a name that is nothing but a
    // leading dot and letters stays whole. A path ending in a separator has no file name and falls
    // back to "document".
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\out\\scan.docx", "scan"}, {"/tmp/out/scan.docx", "scan"}, {"text_output", "text_output"},
        {"D:\\out\\", "document"},     {"/tmp/out/", "document"},       {"a.b.docx", "a.b"},
        {".docx", ".docx"},               {"name.", "name"},               {".", "."},
        {"..", ".."},                     {"C:scan.docx", "scan"},         {"scan.docx:stream", "scan"},
    };
    for (const auto& [path, stem] : cases) {
        EXPECT_EQ(outputStem(std::filesystem::path(path)), stem) << path;
    }
}

TEST(DocumentConverterTest, MissingOcrModelIsAFailureNotAnEmptyDocument)
{
    // An existing but empty folder as the models root means that no recognition model can be found
    // there.
    const testing::TempDir empty;
    const PageImage page = testing::solidPage(620, 877, Rgb24, 255, 255, 255, 75.0);
    ConversionOptions options = ocrOnly();
    options.modelsRoot = empty.path();
    DocumentConverter converter;

    // Skipping the failed engine may not turn into a text-less success.
    options.failOnEngineError = false;
    const TextConversionResult skipped = converter.convertText({page}, options);
    EXPECT_EQ(skipped.status.code, 1);
    EXPECT_NE(skipped.status.message.find("文字识别模型不可用"), std::string::npos) << skipped.status.message;
    EXPECT_TRUE(skipped.text.empty());

    // The same converter is asked again, so the failed attempt before must not count as a loaded
    // engine.
    options.failOnEngineError = true;
    const AnalyzeResult failed = converter.analyze({page}, options);
    EXPECT_NE(failed.status.code, 0);
    EXPECT_TRUE(failed.analysis.pages.empty());
}

TEST(DocumentConverterTest, InjectedEngineRunsPagesInOrderAndStops)
{
    FakeOcrEngine ocr;
    // The text is made from the page's own index, so the result shows which image each analysed
    // page came from.
    ocr.answer = [](const PageImage& page) {
        return std::vector<OcrLine>{ocrLine("page " + std::to_string(page.pageIndex + 1), 60, 80, 300, 30)};
    };
    DocumentConverter converter(&ocr);
    std::vector<PageImage> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(testing::solidPage(620, 877, Rgb24, 255, 255, 255, 75.0));
        pages.back().pageIndex = i;
    }
    ConversionOptions options;
    options.enablePreprocess = false;
    options.enableLayout = false;
    options.enableTables = false;
    std::vector<ProgressUpdate> progress;
    options.progress = [&](const ProgressUpdate& update) { progress.push_back(update); };

    const AnalyzeResult result = converter.analyze(pages, options);
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    ASSERT_EQ(result.analysis.pages.size(), 3u);
    EXPECT_EQ(result.analysis.pages[2].paragraphs.at(0).lines.at(0).text, "page 3");
    // 877 pixels at 75 dots per inch come to 841.92 points. The expected 841.89 is the height of
    // A4, and the tolerance is far too small for the plain conversion to pass.
    EXPECT_NEAR(result.analysis.pages[0].heightPt, 841.89, 1e-9);
    EXPECT_EQ(progress.front().detail, "");
    EXPECT_EQ(progress.at(1).detail, "第 1 / 3 页");
    EXPECT_EQ(progress.back().current, progress.back().total);
    EXPECT_EQ(progress.back().total, 3);
    // No runtime is prepared when every engine needed is injected.
    EXPECT_TRUE(std::none_of(progress.begin(), progress.end(),
                             [](const ProgressUpdate& u) { return u.message == "正在准备识别运行时"; }));

    struct Case {
        const char* name;
        std::function<bool()> cancel;
        std::size_t count;
        PageProvider provider;
        Status expected;
        std::size_t pagesAsked;
    };
    int asked = 0;
    // Counts a request before it can fail, so an unreadable page is included: page 0 succeeds,
    // page 1 fails, and the count is 2.
    const PageProvider counting = [&](std::size_t i, PageImage* page) -> Status {
        ++asked;
        if (i == 1) {
            return {1, "source page unreadable"};
        }
        *page = pages[i];
        return {};
    };
    // The cancel callback reads the same counter. It is false until the first page has been
    // fetched and true from then on, so the second page is never requested.
    const Case cases[] = {
        {"empty list", {}, 0, counting, {1, "no pages to analyze"}, 0},
        {"provider failure", {}, 3, counting, {1, "source page unreadable"}, 2},
        {"cancelled after page 1", [&] { return asked >= 1; }, 3, counting, {6, "cancelled"}, 1},
    };
    for (const Case& c : cases) {
        // The provider and the cancel callback hold this counter by reference; without the reset a
        // case would start with the requests of the one before.
        asked = 0;
        ConversionOptions run = options;
        run.isCancelled = c.cancel;
        const AnalyzeResult r = converter.analyzeStreaming(c.count, c.provider, run);
        EXPECT_EQ(r.status.code, c.expected.code) << c.name;
        EXPECT_EQ(r.status.message, c.expected.message) << c.name;
        // A stopped run gives back no pages at all, not even page 0, which was supplied before the
        // failure.
        EXPECT_TRUE(r.analysis.pages.empty()) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(asked), c.pagesAsked) << c.name;
    }
}

TEST(DocumentConverterTest, CancelledAtTheQualityReportPublishesNothing)
{
    FakeOcrEngine ocr;
    ocr.scripted = {ocrLine("Cancelled output", 60, 80, 300, 30)};
    DocumentConverter converter(&ocr);
    const testing::TempDir dir;
    const auto output = dir.path() / "out.docx";
    ConversionOptions options;
    options.enablePreprocess = false;
    options.enableLayout = false;
    options.enableTables = false;
    options.writeDiagnostics = true;
    bool writing = false;
    // Once set, the flag stays set whatever messages follow, so the cancel request cannot be
    // withdrawn later in the run.
    options.progress = [&](const ProgressUpdate& update) { writing = writing || update.message == "正在写出 Word"; };
    // Turns true while the writer runs: the next boundary is the report's.
    options.isCancelled = [&] { return writing; };

    const PageImage page = testing::solidPage(620, 877, Rgb24, 255, 255, 255, 75.0);
    const OfficeConversionResult result = converter.convertDocx({page}, output, options);
    EXPECT_EQ(result.status.code, 6);
    EXPECT_EQ(result.status.message, "cancelled");
    EXPECT_TRUE(writing);
    // The writer has already run by now, yet neither the document nor its temporary file may
    // remain, so the output must not be left in place when a later step is cancelled.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.docx.partial"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.quality_report.json"));

    // An empty callback means no cancelling. The same page, converter and path now succeed, which
    // ties the missing files above to the cancel request alone.
    options.isCancelled = {};
    const OfficeConversionResult done = converter.convertDocx({page}, output, options);
    ASSERT_EQ(done.status.code, 0) << done.status.message;
    EXPECT_TRUE(std::filesystem::exists(output));
    ASSERT_EQ(done.reportFiles.size(), 2u);
    EXPECT_EQ(done.reportFiles[0].filename(), "out.layout_features.json");
    EXPECT_EQ(done.reportFiles[1].filename(), "out.quality_report.json");
}

TEST(DocumentConverterTest, DiagnosticsWriteOneEvidenceFilePerPage)
{
    FakeOcrEngine ocr;
    // The quotation marks test the escaping in the JSON, and 0.75 the way a confidence is printed.
    ocr.scripted = {ocrLine("Evidence \"quoted\"", 60, 80, 300, 30, 0.75)};
    DocumentConverter converter(&ocr);
    const testing::TempDir dir;
    ConversionOptions options;
    options.enablePreprocess = false;
    options.enableLayout = false;
    options.enableTables = false;
    options.writeDiagnostics = true;
    // Neither of the two folder levels exists yet, so the run has to create both.
    options.diagnosticsDirectory = dir.path() / "diagnostics" / "run";
    PageImage page = testing::solidPage(620, 877, Rgb24, 255, 255, 255, 75.0);
    page.sourceId = "scan-7";
    PageImage second = page;
    // Page indexes start at 0 and file names at 1: this page is expected in
    // analysis_page_2.evidence.json. Both pages carry the same source id.
    second.pageIndex = 1;
    ASSERT_EQ(converter.analyze({page, second}, options).status.code, 0);

    for (int number : {1, 2}) {
        std::ifstream in(options.diagnosticsDirectory / ("analysis_page_" + std::to_string(number) + ".evidence.json"));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
        EXPECT_EQ(root.value("sourceId").toString(), "scan-7");
        EXPECT_EQ(root.value("pixelSize").toObject().value("width").toInt(), 620);
        // Qt returns an undefined value for an index outside the array, and that turns into an
        // empty object, so a missing paragraph fails the comparisons below without a crash.
        const QJsonObject paragraph = root.value("finalParagraphs").toArray().at(0).toObject();
        EXPECT_EQ(paragraph.value("text").toString(), "Evidence \"quoted\"");
        EXPECT_EQ(paragraph.value("role").toString(), "body");
        EXPECT_EQ(root.value("rawOcrLines").toArray().size(), 1);
        // Checked in the raw text, because a parsed number would no longer show that three
        // decimals were written.
        EXPECT_NE(text.find("\"confidence\":0.750"), std::string::npos);
    }
}

TEST(PositionedTextDocumentTest, ParagraphLinesThenTableCellsWithoutEmptyBoxes)
{
    DocumentAnalysis analysis;
    analysis.id = "doc";
    PageAnalysis page;
    page.pageIndex = 4;
    Paragraph paragraph;
    // Three of the five lines must vanish: one has no text, one has zero width and one a negative
    // height. The first and the last frame them, so their order is checked as well.
    paragraph.lines = {ocrLine("first", 10, 10, 50, 10), ocrLine("", 10, 30, 50, 10), ocrLine("flat", 10, 50, 0, 10),
                       ocrLine("negative", 10, 70, 50, -1), ocrLine("last", 10, 90, 50, 10)};
    RecognizedTable table;
    // A cell without lines of its own gives one entry from its text, box and confidence.
    TableCell textOnly;
    textOnly.text = "cell";
    textOnly.bbox = {5, 200, 40, 20};
    textOnly.confidence = 0.7;
    // A cell that has lines gives those instead, and its own text must not turn up in the result.
    TableCell withLines;
    withLines.text = "ignored";
    withLines.bbox = {50, 200, 40, 20};
    withLines.lines = {ocrLine("in cell", 52, 202, 30, 12)};
    table.cells = {textOnly, withLines};
    // The table comes first in the lists' geometry, last in the layer.
    page.tables.push_back(table);
    page.paragraphs.push_back(paragraph);
    analysis.pages.push_back(page);

    const PositionedTextDocument document = buildPositionedTextDocument(analysis);
    EXPECT_EQ(document.id, "doc");
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pages[0].pageIndex, 4);
    // The hand-made page was given no image, so the width stays 0.
    EXPECT_EQ(document.pages[0].image.width, 0);
    std::vector<std::pair<std::string, PositionedTextSource>> seen;
    for (const auto& line : document.pages[0].lines) {
        seen.emplace_back(line.text, line.source);
    }
    const std::vector<std::pair<std::string, PositionedTextSource>> expected = {
        {"first", PositionedTextSource::ParagraphLine},
        {"last", PositionedTextSource::ParagraphLine},
        {"cell", PositionedTextSource::TableCellText},
        {"in cell", PositionedTextSource::TableCellLine},
    };
    EXPECT_EQ(seen, expected);
    // Index 2 is the cell without lines, so this is the confidence set on the cell itself.
    EXPECT_DOUBLE_EQ(document.pages[0].lines[2].confidence, 0.7);
}

} // namespace
} // namespace doc::convert
