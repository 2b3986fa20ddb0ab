/*
 * Runs the layout feature and quality report writers on small built documents and checks the files
 * they leave. Each report is written to a path in a temporary folder, read back as raw bytes and
 * parsed with Qt's JSON reader. Parsed values check the content, while searches in the raw text
 * check spacing, decimals and escapes that a parser would hide. The feature extractor and the flow
 * validator are passed in as callables, so the tests choose what was measured and which failures
 * the gates see. Failed writes are checked by the returned status.
 */
#include "doc-convert-core/report/json_text.h"
#include "doc-convert-core/report/layout_feature_report.h"
#include "doc-convert-core/report/quality_report.h"

#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/tests/test_support.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace doc::convert {
namespace {

using testing::TempDir;

// Reads in binary mode so that line ends reach the exact text comparisons unchanged. A file that
// can't be opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The report parsed by Qt's strict JSON reader.
QJsonObject parseReport(const std::string& text)
{
    // The check is an EXPECT because a function that returns a value can't use ASSERT. After a
    // parse error the test goes on with an empty object, so the lookups that follow fail as well;
    // the first failure, with its offset and the whole text, is the one to read.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " at " << error.offset
                                                      << " in:\n" << text;
    return document.object();
}

// A missing key or a value that isn't a string gives "", so comparing with a non-empty name also
// proves that the key is there.
std::string str(const QJsonValue& value)
{
    return value.toString().toStdString();
}

TEST(JsonTextTest, EscapesControlBytesAndKeepsUtf8)
{
    EXPECT_EQ(escapeJsonString(std::string("a\"b\\c\b\t\n\f\r\x01\x1b\x7f", 13)), "a\\\"b\\\\c\\b\\t\\n\\f\\r\\u0001\\u001b\x7f");
    EXPECT_EQ(escapeJsonString("印章"), "印章");
}

// Compares the whole file, so a change of spacing or key order shows here. The blank line inside
// the brackets comes from an empty list still getting its opening and closing line breaks. An
// empty extractor is accepted because there is no page to measure.
TEST(LayoutFeatureReportTest, EmptyDocumentsKeepTheirLayout)
{
    TempDir dir;
    // The writer has to create the "debug" folder itself; the test doesn't.
    const auto path = dir.path() / "debug" / "scan.layout_features.json";
    ASSERT_TRUE(writeLayoutFeatureReport({}, {}, path, {}).ok());
    EXPECT_EQ(readText(path), "{\n  \"schema\":\"doc-convert-core.layout-features.v1\",\n"
                              "  \"source\":{\"pageCount\":0,\"pages\":[\n\n  ]},\n"
                              "  \"planned\":{\"pageCount\":0,\"pages\":[\n\n  ]}\n}\n");
}

// Source and planned start from the same document and are then changed, so that one report shows
// fallback names, skipped values and features matched to their records.
TEST(LayoutFeatureReportTest, PagesShowRecordsPlansAndMeasuredFeatures)
{
    DocumentAnalysis source = testing::reportDocument(1);
    // Without flow blocks the source page is told apart from the planned one inside the extractor,
    // and its empty list is what the last check of this test looks for.
    source.pages[0].flowBlocks.clear();
    DocumentAnalysis planned = testing::reportDocument(1);
    Paragraph& paragraph = planned.pages[0].paragraphs[1];
    // The four lines become "", "a", "\x01 b" and "b". The report joins them as "a\n\x01 b\nb":
    // the empty line adds no line break, yet all four still count in the paragraph's list of
    // lines.
    paragraph.lines[0].text = "";
    paragraph.lines[1].text = "a";
    // The space after \x01 ends the hex escape. Written without it, the b would be read as a hex
    // digit and the string would hold the single byte 0x1b.
    paragraph.lines[2].text = std::string("\x01 b", 3);
    paragraph.lines.push_back(OcrLine{});
    paragraph.lines.back().text = "b";
    // The planned size is reported as 12: the positive word size wins over the paragraph's 10.5,
    // and the sizes 0 and -3 are passed over.
    paragraph.style.fontSizePt = 10.5;
    paragraph.lines[0].words[0].style.fontSizePt = 0;
    paragraph.lines[1].words[0].style.fontSizePt = 12;
    paragraph.lines[2].words[0].style.fontSizePt = -3;
    // Numbers the report has to turn into names. Role 9 comes out as "unknown", alignment 4 as
    // "left", the cell's vertical alignment 3 as "top" and the picture's kind 0 as "figure".
    paragraph.role = 9;
    paragraph.alignment = 4;
    planned.pages[0].tables[0].cells[2].verticalAlignment = 3;
    // JSON has no NaN, so this must be written as null for the strict parser to accept the report.
    planned.pages[0].tables[0].planned.leftIndentPx = std::nan("");
    planned.pages[0].visualObjects[0].kind = 0;

    int measured = 0;
    // Stands in for the measuring step and returns fixed features. It runs once for the source
    // page and once for the planned page, which is why the count must end at 2.
    const PageFeatureExtractor extract = [&](const PageAnalysis& page, const PageFeatureOptions& options) {
        EXPECT_FALSE(options.useInkEvidence);
        ++measured;
        PageLayoutFeatures features;
        features.mainBodyFontPt = 10.5;
        if (!page.flowBlocks.empty()) { // the unplanned source measures no flow here
            features.flowBlocks.push_back({2, 3, {1, 2, 3, 4}, 5, 6, 1, 2});
        }
        ParagraphFeatures p;
        // The features name their paragraph by index. This entry is first in its list but belongs
        // to paragraph 1, so paragraph 0 must have no "features" key at all.
        p.paragraphIndex = 1;
        p.alignmentHint = AlignCenter;
        features.paragraphs.push_back(p);
        TableFeatures t;
        t.tableIndex = 0;
        t.columnWidthsPx = {10.25, 20};
        // Cell features are matched by row and column, not by place in the list: this single entry
        // turns up under the table's third cell, and the first cell gets none.
        t.cells.push_back({1, 1, {}, {}, 0, 0, 0, 0, 0, 0, 0, AlignBottom, 0.7});
        features.tables.push_back(t);
        EXPECT_EQ(page.pageIndex, 0);
        return features;
    };
    TempDir dir;
    const auto path = dir.path() / "report.layout_features.json";
    ASSERT_TRUE(writeLayoutFeatureReport(source, planned, path, extract).ok());
    EXPECT_EQ(measured, 2);
    const std::string text = readText(path);
    const QJsonObject report = parseReport(text);
    EXPECT_EQ(str(report["schema"]), "doc-convert-core.layout-features.v1");
    EXPECT_EQ(report["source"].toObject()["pageCount"].toInt(), 1);

    const QJsonObject page = report["planned"].toObject()["pages"].toArray()[0].toObject();
    EXPECT_EQ(page["pixelSize"].toObject()["width"].toInt(), testing::kPageWidthPx);
    EXPECT_DOUBLE_EQ(page["pageSizePoints"].toObject()["height"].toDouble(), 841.89);
    const QJsonObject features = page["features"].toObject();
    EXPECT_DOUBLE_EQ(features["mainBodyFontPt"].toDouble(), 10.5);
    EXPECT_EQ(str(features["flowBlocks"].toArray()[0].toObject()["kind"]), "paragraph");
    const QJsonArray paragraphs = features["paragraphs"].toArray();
    ASSERT_EQ(paragraphs.size(), 8);
    const QJsonObject changed = paragraphs[1].toObject();
    EXPECT_EQ(str(changed["role"]), "unknown");
    EXPECT_EQ(str(changed["text"]), "a\n\x01 b\nb");
    EXPECT_EQ(changed["lines"].toArray().size(), 4);
    EXPECT_EQ(str(changed["planned"].toObject()["alignment"]), "left");
    EXPECT_DOUBLE_EQ(changed["planned"].toObject()["fontSizePt"].toDouble(), 12.0);
    EXPECT_EQ(str(changed["features"].toObject()["alignmentHint"]), "center");
    EXPECT_FALSE(paragraphs[0].toObject().contains("features"));
    EXPECT_EQ(str(paragraphs[6].toObject()["role"]), "footer");
    EXPECT_EQ(str(paragraphs[7].toObject()["role"]), "page_number");

    const QJsonObject table = features["tables"].toArray()[0].toObject();
    // The table's own three column widths and the two measured ones stand side by side under
    // "planned" and "features"; neither replaces the other.
    EXPECT_EQ(table["planned"].toObject()["columnWidthsPx"].toArray().size(), 3);
    EXPECT_TRUE(table["planned"].toObject()["leftIndentPx"].isNull());
    EXPECT_EQ(table["features"].toObject()["columnWidthsPx"].toArray()[0].toDouble(), 10.25);
    const QJsonArray cells = table["cells"].toArray();
    EXPECT_EQ(str(cells[2].toObject()["verticalAlignment"]), "top");
    EXPECT_EQ(str(cells[2].toObject()["features"].toObject()["verticalAlignmentHint"]), "bottom"); // row 1, col 1
    EXPECT_FALSE(cells[0].toObject().contains("features"));
    const QJsonObject picture = features["visualObjects"].toArray()[0].toObject();
    EXPECT_EQ(str(picture["kind"]), "figure");
    EXPECT_EQ(picture["imageSize"].toObject()["width"].toInt(), 40);
    const QJsonObject row = features["footerRows"].toArray()[0].toObject();
    EXPECT_EQ(row["paragraphIndexes"].toArray().size(), 2);
    EXPECT_EQ(str(row["items"].toArray()[1].toObject()["alignment"]), "right");

    // Numbers with three decimals, escapes as written, lists on their own lines.
    EXPECT_NE(text.find("\"fontSizePt\":12.000,"), std::string::npos);
    // Parsing would turn the escapes back into bytes, so the written form is looked up in the raw
    // text.
    EXPECT_NE(text.find("\"text\":\"a\\n\\u0001 b\\nb\""), std::string::npos);
    EXPECT_NE(text.find("\"paragraphs\":[\n        {\"index\":0,"), std::string::npos);
    EXPECT_NE(text.find("\"flowBlocks\":[\n\n      ],\"paragraphs\""), std::string::npos) << "an empty list";
}

// Three ways to fail: no path, a parent that can't become a folder because a regular file has that
// name, and a path that is itself a folder and so can't be opened for writing. The folder message
// is compared by its beginning only.
TEST(LayoutFeatureReportTest, FileFailuresAreReported)
{
    TempDir dir;
    const auto file = dir.write("blocker", "x");
    EXPECT_EQ(writeLayoutFeatureReport({}, {}, {}, {}).message, "layout feature report output path is empty");
    const Status folder = writeLayoutFeatureReport({}, {}, file / "sub" / "out.json", {});
    EXPECT_EQ(folder.code, 2);
    EXPECT_EQ(folder.message.rfind("failed to create debug artifact directory: ", 0), 0u) << folder.message;
    const Status open = writeLayoutFeatureReport({}, {}, dir.path(), {});
    EXPECT_EQ(open.code, 2);
    EXPECT_EQ(open.message, "failed to open layout feature report: " + dir.path().string());
}

// A validator result with one entry per page, a capacity ratio of 0.5 and no failures added. It is
// the default for report() and the base that a failing validator builds on.
WordFlowValidation passingFlow(const DocumentAnalysis& document)
{
    WordFlowValidation flow;
    flow.pageCount = static_cast<int>(document.pages.size());
    for (const PageAnalysis& page : document.pages) {
        WordFlowPageMetrics metrics;
        metrics.pageIndex = page.pageIndex;
        metrics.capacityRatio = 0.5;
        flow.pages.push_back(metrics);
    }
    flow.maxCapacityRatio = 0.5;
    return flow;
}

// What one report run left behind. Text and JSON stay empty when the status isn't ok, so check the
// status first where a failure is possible.
struct Written {
    Status status;
    std::string text;
    QJsonObject json;
};

// Builds a report in a temporary folder of its own and reads it in before that folder's object
// goes out of scope, so that callers need no path. The "out" folder is left for the writer to
// create.
Written report(const DocumentAnalysis& document, QualityReportTarget target, const AnalyzeOptions& options = {},
               const RenderedPageSet* rendered = nullptr, const WordFlowValidator& flow = passingFlow)
{
    TempDir dir;
    const auto path = dir.path() / "out" / "doc.quality_report.json";
    Written written;
    written.status = buildQualityReport(document, target, options, path, flow, rendered);
    if (written.status.ok()) {
        written.text = readText(path);
        written.json = parseReport(written.text);
    }
    return written;
}

// A missing key or a value that isn't an array gives an empty list, so comparing with an expected
// message is stronger than comparing with nothing.
std::vector<std::string> strings(const QJsonValue& value)
{
    std::vector<std::string> list;
    for (const QJsonValue& item : value.toArray()) {
        list.push_back(item.toString().toStdString());
    }
    return list;
}

TEST(QualityReportTest, DocxReportCountsAndGates)
{
    const Written docx = report(testing::reportDocument(2), QualityReportTarget::Docx);
    ASSERT_TRUE(docx.status.ok()) << docx.status.message;
    const QJsonObject& json = docx.json;
    EXPECT_EQ(str(json["schema"]), "doc-convert-core.quality-report.v1");
    EXPECT_EQ(str(json["target"]), "docx");
    const QJsonObject summary = json["summary"].toObject();
    EXPECT_EQ(summary["pageCount"].toInt(), 2);
    EXPECT_EQ(summary["paragraphCount"].toInt(), 16);
    // Each page has 1 + 12 + 2 + 2 = 17 lines, so two pages give 34. The run count is the same.
    EXPECT_EQ(summary["textLineCount"].toInt(), 2 * (1 + 4 * 3 + 2 + 2));
    EXPECT_EQ(summary["textRunCount"].toInt(), 2 * (1 + 4 * 3 + 2 + 2));
    EXPECT_EQ(summary["tableCellCount"].toInt(), 16);
    // Editable objects are the 16 paragraphs plus the 16 table cells. The table confidence count
    // below is likewise 2 tables plus 16 cells, 18 values.
    EXPECT_EQ(summary["editableTextObjectCount"].toInt(), 16 + 16);
    EXPECT_EQ(summary["absoluteBodyTextObjectCount"].toInt(), 0);
    EXPECT_FALSE(summary["hasFullPageReferenceImageInIr"].toBool());
    EXPECT_EQ(json["confidence"].toObject()["table"].toObject()["count"].toInt(), 2 + 16);
    EXPECT_TRUE(json["structureGate"].toObject()["passed"].toBool());
    EXPECT_TRUE(json["tableStructureGate"].toObject()["passed"].toBool());
    EXPECT_EQ(json["tableStructureGate"].toObject()["tables"].toArray().size(), 2);
    EXPECT_EQ(json["flowLayoutGate"].toObject()["pages"].toArray()[1].toObject()["capacityRatio"].toDouble(), 0.5);
    EXPECT_EQ(str(json["visualGate"].toObject()["status"]), "not_evaluated");
    // The gates checked above pass, but no rendered pages were given. For DOCX a visual gate that
    // wasn't evaluated is enough to fail the commercial gate, and it is the sole failure listed.
    const QJsonObject commercial = json["commercialGate"].toObject();
    EXPECT_FALSE(commercial["passed"].toBool());
    EXPECT_EQ(str(commercial["reason"]), "one or more commercial gates failed");
    EXPECT_EQ(strings(commercial["failures"]),
              std::vector<std::string>{"visualGate is not_evaluated; WPS-level visual acceptance cannot be claimed "
                                       "without rendered-page comparison"});

    // Block members two spaces deeper per level, record entries on their own lines.
    EXPECT_EQ(docx.text.rfind("{\n  \"schema\":\"doc-convert-core.quality-report.v1\",\n  \"target\":\"docx\",\n"
                              "  \"summary\":{\n    \"pageCount\":2,\n",
                              0),
              0u);
    EXPECT_NE(docx.text.find("    \"tables\":[\n      {\"pageIndex\":0,\"tableIndex\":0,"), std::string::npos);
    EXPECT_NE(docx.text.find("\"cellCoverageRatio\":1.0000,"), std::string::npos);
    // An empty list here closes on the very next line, unlike the layout feature report, which
    // leaves a blank line between the brackets.
    EXPECT_NE(docx.text.find("      \"seals\":[\n      ]\n    }\n  },"), std::string::npos);
    EXPECT_TRUE(docx.text.ends_with("\n  }\n}\n"));
}

TEST(QualityReportTest, StructureGateByTarget)
{
    DocumentAnalysis noTables = testing::reportDocument(1);
    noTables.pages[0].tables.clear();
    noTables.pages[0].flowBlocks.pop_back();
    const Written xlsx = report(noTables, QualityReportTarget::Xlsx);
    EXPECT_EQ(strings(xlsx.json["structureGate"].toObject()["failures"]),
              std::vector<std::string>{"XLSX has no recognized tables"});
    EXPECT_TRUE(xlsx.json["commercialGate"].toObject()["passed"].toBool() == false);

    // A page without text or tables passes the DOCX gate by default; it fails only once the option
    // asks for editable content.
    DocumentAnalysis noText;
    noText.pages.push_back(testing::plannedPage(0));
    EXPECT_TRUE(report(noText, QualityReportTarget::Docx).json["structureGate"].toObject()["passed"].toBool());
    AnalyzeOptions strict;
    strict.requireEditableDocxContent = true;
    EXPECT_EQ(strings(report(noText, QualityReportTarget::Docx, strict).json["structureGate"].toObject()["failures"]),
              std::vector<std::string>{"DOCX has no editable text/table objects"});

    // A target number outside the named ones is written as "unknown", and a document without pages
    // still gives a full report. Its confidence figures are plain zeros, with no division by the
    // zero count.
    const Written empty = report({}, static_cast<QualityReportTarget>(7));
    EXPECT_EQ(str(empty.json["target"]), "unknown");
    EXPECT_EQ(strings(empty.json["structureGate"].toObject()["failures"]), std::vector<std::string>{"document has no pages"});
    const QJsonObject text = empty.json["confidence"].toObject()["text"].toObject();
    EXPECT_EQ(text["count"].toInt(), 0);
    EXPECT_NE(empty.text.find("\"text\":{\"count\":0,\"min\":0.0000,\"max\":0.0000,\"average\":0.0000}"), std::string::npos);
}

TEST(QualityReportTest, ConfidenceCountsOnlyPositiveFiniteValues)
{
    DocumentAnalysis document;
    document.pages.push_back(testing::plannedPage(0));
    Paragraph paragraph = testing::plannedParagraph(1, {100, 100, 300, 20}, {"x"});
    // Of the paragraph's 0, the lines' -1 and NaN and the words' 1.5 and 0.5, just the words
    // count: two values, lowest 0.5, highest 1.5, average (1.5 + 0.5) / 2 = 1.0. The 1.5 isn't cut
    // down to 1.
    paragraph.confidence = 0;
    paragraph.lines[0].confidence = -1;
    paragraph.lines[0].words[0].confidence = 1.5;
    paragraph.lines.push_back(paragraph.lines[0]);
    paragraph.lines[1].confidence = std::nan("");
    paragraph.lines[1].words[0].confidence = 0.5;
    testing::addBody(document.pages[0], paragraph);
    // The table's count of 1 is its own 0.8; its one cell, given no confidence here, adds nothing.
    RecognizedTable table = testing::plannedTable({100, 200, 200, 40}, 1, 1, {});
    table.confidence = 0.8;
    testing::addTable(document.pages[0], table);
    const Written written = report(document, QualityReportTarget::Docx);
    EXPECT_NE(written.text.find("\"text\":{\"count\":2,\"min\":0.5000,\"max\":1.5000,\"average\":1.0000}"),
              std::string::npos);
    EXPECT_NE(written.text.find("\"table\":{\"count\":1,\"min\":0.8000,\"max\":0.8000,\"average\":0.8000}"),
              std::string::npos);
}

TEST(QualityReportTest, VisualGateComparesRenderedPages)
{
    DocumentAnalysis document = testing::reportDocument(2);
    const PageImage scan = testing::solidImage(200, 280, Gray8, {255});
    document.pages[0].hasFullPageReferenceImage = true;
    document.pages[0].fullPageReferenceImage = scan;
    document.pages[1].hasFullPageReferenceImage = true;
    document.pages[1].fullPageReferenceImage = scan;
    // A reference image without a horizontal resolution counts as missing, although its pixels are
    // there. Page 1 is then reported with width 0 and not compared, leaving one compared page.
    document.pages[1].fullPageReferenceImage.dpiX = 0;
    // Three rendered pages against two source pages bring the count failure. Page 0 is compared
    // with the same image, hence a similarity of exactly 1.0.
    RenderedPageSet rendered{{scan, scan, scan}, "test renderer", 0.9};
    const Written written = report(document, QualityReportTarget::Docx, {}, &rendered);
    const QJsonObject visual = written.json["visualGate"].toObject();
    EXPECT_EQ(str(visual["status"]), "evaluated");
    EXPECT_EQ(str(visual["renderer"]), "test renderer");
    EXPECT_EQ(strings(visual["failures"]), (std::vector<std::string>{"rendered page count does not match source page count",
                                                                      "page visual reference image is missing"}));
    const QJsonObject summary = visual["summary"].toObject();
    EXPECT_EQ(summary["renderedPageCount"].toInt(), 3);
    EXPECT_EQ(summary["comparedPageCount"].toInt(), 1);
    EXPECT_DOUBLE_EQ(summary["minVisualSimilarity"].toDouble(), 1.0);
    const QJsonArray pages = visual["pages"].toArray();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].toObject()["passed"].toBool());
    EXPECT_FALSE(pages[1].toObject()["passed"].toBool());
    EXPECT_EQ(pages[1].toObject()["referenceWidth"].toInt(), 0);
    EXPECT_TRUE(written.json["summary"].toObject()["hasFullPageReferenceImageInIr"].toBool());
    // The DOCX commercial gate takes the visual failures.
    EXPECT_EQ(strings(written.json["commercialGate"].toObject()["failures"]), strings(visual["failures"]));

    // With no rendered pages at all the lowest similarity is reported as 0, and the failure that
    // nothing could be compared comes last in the list.
    RenderedPageSet none{{}, "r", 0.9};
    const QJsonObject empty = report(document, QualityReportTarget::Xlsx, {}, &none).json;
    const QJsonObject emptyVisual = empty["visualGate"].toObject();
    EXPECT_DOUBLE_EQ(emptyVisual["summary"].toObject()["minVisualSimilarity"].toDouble(), 0.0);
    EXPECT_EQ(strings(emptyVisual["failures"]).back(), "no rendered pages could be compared");
    // An XLSX report passes on the other gates alone.
    EXPECT_TRUE(empty["commercialGate"].toObject()["passed"].toBool());
}

TEST(QualityReportTest, CommercialGateListsEachMessageOnce)
{
    DocumentAnalysis document = testing::reportDocument(1);
    // A table without height makes the report raise the geometry message itself, and the validator
    // below returns the same words. The commercial gate must list it once, followed by the
    // validator's second message.
    document.pages[0].tables[0].bbox.height = 0;
    const std::string geometry = "page 0 table 0 is missing table geometry";
    const WordFlowValidator flow = [&](const DocumentAnalysis& analysed) {
        // Starts from the passing result so that the page entries stay filled in, and the failures
        // alone turn the flow gate.
        WordFlowValidation validation = passingFlow(analysed);
        validation.failures = {geometry, "flow content exceeds source page capacity"};
        return validation;
    };
    const Written written = report(document, QualityReportTarget::Xlsx, {}, nullptr, flow);
    EXPECT_EQ(strings(written.json["commercialGate"].toObject()["failures"]),
              (std::vector<std::string>{geometry, "flow content exceeds source page capacity"}));
    EXPECT_FALSE(written.json["flowLayoutGate"].toObject()["passed"].toBool());
}

TEST(QualityReportTest, RefusedReports)
{
    EXPECT_EQ(buildQualityReport({}, QualityReportTarget::Docx, {}, {}, passingFlow).message,
              "quality report output path is empty");
    TempDir dir;
    // An empty validator is refused with code 1, while the folder that can't be created below
    // gives code 2.
    EXPECT_EQ(report({}, QualityReportTarget::Docx, {}, nullptr, {}).status.code, 1);
    const Status folder = buildQualityReport({}, QualityReportTarget::Docx, {}, dir.write("f", "x") / "q.json", passingFlow);
    EXPECT_EQ(folder.code, 2);
    EXPECT_EQ(folder.message.rfind("failed to create quality report directory: ", 0), 0u);
}

} // namespace
} // namespace doc::convert
