#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/converter/page_analysis.h"
#include "doc-convert-core/report/layout_feature_report.h"
#include "doc-convert-core/table/table_recognizer.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/fixed_layout_detector.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::FakeOcrEngine;
using testing::FixedLayoutDetector;
using testing::ocrLine;

LayoutRegion region(const char* type, TextRole role, double x, double y, double w, double h, int order)
{
    LayoutRegion r;
    r.type = type;
    r.textRole = role;
    r.bbox = {x, y, w, h};
    r.readingOrder = order;
    r.confidence = 0.9;
    return r;
}

// The installed OCR models behind an injected layout; no table models here.
ConversionOptions ocrWithLayout()
{
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = 2;
    options.enablePreprocess = false;
    options.enableTables = false;
    return options;
}

QJsonObject readEvidence(const std::filesystem::path& file)
{
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// A table recognizer that answers with fixed tables and counts its calls.
class FixedTableRecognizer final : public ITableRecognizer {
public:
    const char* name() const override { return "fixed-tables"; }
    bool isReady() const override { return true; }
    Status recognize(const PageImage&, const std::vector<LayoutRegion>& regions, IOcrEngine*,
                     std::vector<RecognizedTable>* tables) override
    {
        seenRegions.push_back(regions.size());
        *tables = answer;
        return {};
    }
    std::vector<RecognizedTable> answer;
    std::vector<std::size_t> seenRegions;
};

RecognizedTable table(double x, double y, double w, double h, double confidence, std::size_t cells)
{
    RecognizedTable t;
    t.bbox = {x, y, w, h};
    t.confidence = confidence;
    t.cells.resize(cells);
    return t;
}

TEST(PagePipelineTest, TheSameTableFoundTwiceIsKeptOnce)
{
    struct Case {
        const char* name;
        std::vector<RecognizedTable> found;
        std::size_t kept;
        double keptConfidence;
    };
    const std::vector<Case> cases = {
        {"surer second find", {table(100, 100, 800, 400, 0.6, 12), table(100, 100, 800, 400, 0.9, 12)}, 1, 0.9},
        // 5 % larger and at least 0.55 as sure: the larger box wins.
        {"larger second find", {table(100, 100, 800, 400, 0.9, 12), table(90, 100, 840, 400, 0.5, 12)}, 1, 0.5},
        {"smaller second find", {table(90, 100, 840, 400, 0.5, 12), table(100, 100, 800, 400, 0.9, 12)}, 1, 0.5},
        {"more cells", {table(100, 100, 800, 400, 0.9, 12), table(100, 100, 800, 400, 0.5, 16)}, 1, 0.5},
        {"two tables", {table(100, 100, 800, 400, 0.9, 12), table(100, 700, 800, 400, 0.9, 12)}, 2, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecognizedTable> tables = c.found;
        removeDuplicateTables(tables);
        ASSERT_EQ(tables.size(), c.kept);
        EXPECT_DOUBLE_EQ(tables[0].confidence, c.keptConfidence);
    }
}

TEST(PagePipelineTest, TablesAreSoughtOnlyWhereTheLayoutSawOne)
{
    const PageImage page = testing::solidPage(3000, 2000, Rgb24, 255, 255, 255, 72.0);
    FixedLayoutDetector layout;
    FixedTableRecognizer tables;
    tables.answer = {table(100, 100, 800, 400, 0.9, 4)};
    AnalyzeOptions options;
    options.keepPageImage = false;
    PageAnalysis analysis;

    layout.answer = {region("text", TextRole::body, 0, 0, 100, 100, 0),
                     region("figure", TextRole::unknown, 0, 200, 100, 100, 1)};
    ASSERT_EQ(analyzeOnePage(page, {nullptr, &layout, &tables}, options, &analysis).code, 0);
    EXPECT_TRUE(tables.seenRegions.empty());
    EXPECT_TRUE(analysis.tables.empty());
    // The page header is landscape A4 whatever the raster said.
    EXPECT_DOUBLE_EQ(analysis.widthPt, 841.89);
    EXPECT_NEAR(analysis.dpiX, 256.57, 0.01);
    EXPECT_NEAR(analysis.dpiY, 241.90, 0.01);
    EXPECT_FALSE(analysis.hasFullPageReferenceImage);
    EXPECT_FALSE(hasPixelData(analysis.fullPageReferenceImage));

    layout.answer.push_back(region("table_caption", TextRole::unknown, 0, 400, 100, 30, 2));
    ASSERT_EQ(analyzeOnePage(page, {nullptr, &layout, &tables}, options, &analysis).code, 0);
    EXPECT_EQ(tables.seenRegions, std::vector<std::size_t>{3});
    EXPECT_EQ(analysis.tables.size(), 1u);

    options.enableLayout = false;
    ASSERT_EQ(analyzeOnePage(page, {nullptr, &layout, &tables}, options, &analysis).code, 0);
    EXPECT_EQ(tables.seenRegions.back(), 0u);
}

// The layout took an invoice's title and the labels beside it for a table:
// its rows are 16 and 9 pixels high under lines of 26 to 29, and its cells
// cut the labels. It is no table, and the labels the page's reading has
// whole stay text. A table whose cells hold their lines is kept.
TEST(PagePipelineTest, ATableTooFlatForTheLinesReadInItIsNoTable)
{
    const PageImage page = testing::solidPage(2835, 1654, Rgb24, 255, 255, 255, 242.0);
    FixedLayoutDetector layout;
    layout.answer = {region("doc_title", TextRole::title, 970, 80, 1190, 130, 0),
                     region("table", TextRole::unknown, 738, 103, 1370, 115, 1)};
    FakeOcrEngine ocr;
    ocr.answer = [](const PageImage&) {
        return std::vector<OcrLine>{ocrLine("\xE5\x8F\x91\xE7\xA5\xA8\xE4\xBB\xA3\xE7\xA0\x81\xEF\xBC\x9A", 1059, 28,
                                            147, 36)}; // 发票代码：
    };
    const auto cellOf = [](int row, int col, const Box& box, double lineHeight) {
        TableCell cell;
        cell.row = row;
        cell.col = col;
        cell.bbox = box;
        cell.text = "x";
        cell.lines = {ocrLine("x", box.x + 10, box.y, 50, lineHeight)};
        return cell;
    };
    struct Case {
        const char* name;
        double rowHeight;
        std::size_t tables;
    };
    for (const Case& c : {Case{"rows far lower than their lines", 16, 0}, Case{"rows holding their lines", 40, 1}}) {
        SCOPED_TRACE(c.name);
        FixedTableRecognizer tables;
        RecognizedTable flat = table(738, 103, 1370, 2 * c.rowHeight, 0.3, 0);
        flat.rows = 2;
        flat.cols = 2;
        flat.cells = {cellOf(0, 1, {1893, 103, 169, c.rowHeight}, 29),
                      cellOf(1, 1, {1893, 103 + c.rowHeight, 169, c.rowHeight}, 26)};
        tables.answer = {flat};
        AnalyzeOptions options;
        options.keepPageImage = false;
        PageAnalysis analysis;
        ASSERT_EQ(analyzeOnePage(page, {&ocr, &layout, &tables}, options, &analysis).code, 0);
        EXPECT_EQ(analysis.tables.size(), c.tables);
        if (c.tables == 0) {
            ASSERT_EQ(analysis.paragraphs.size(), 1u);
            EXPECT_EQ(analysis.paragraphs[0].lines[0].text, "\xE5\x8F\x91\xE7\xA5\xA8\xE4\xBB\xA3\xE7\xA0\x81\xEF\xBC\x9A");
        }
    }
}

TEST(PagePipelineTest, ACancelledPageLeavesTheOutputAlone)
{
    const PageImage page = testing::solidPage(620, 877, Rgb24, 255, 255, 255, 75.0);
    FakeOcrEngine ocr;
    ocr.scripted = {ocrLine("text", 60, 80, 300, 30)};
    AnalyzeOptions options;
    int asked = 0;
    // Let the page run to its end, then cancel.
    options.isCancelled = [&]() { return ++asked > 3; };
    PageAnalysis analysis;
    analysis.pageIndex = 42;
    const Status status = analyzeOnePage(page, {&ocr, nullptr, nullptr}, options, &analysis);
    EXPECT_EQ(status.code, 6);
    EXPECT_EQ(status.message, "cancelled");
    EXPECT_EQ(ocr.rasters.size(), 1u);
    EXPECT_EQ(analysis.pageIndex, 42);
    EXPECT_EQ(analyzeOnePage(page, {&ocr, nullptr, nullptr}, options, nullptr).message, "page output is null");
}

// Three printed rows in one text region, OCR reading only the first and last:
// the evidence file shows the middle row as ink nobody read.
TEST(PagePipelineTest, EvidenceShowsTheInkBandOcrMissed)
{
    const testing::RenderedTextPage drawn = testing::renderTextPage(
        {"Ink bands follow the printed rows", "A row the reader missed entirely", "Third row of the region"},
        "DejaVu Serif", 12.0, 120.0);
    const std::vector<testing::DrawnLine>& rows = drawn.lines;
    FixedLayoutDetector layout;
    const double bottom = rows.back().y + rows.back().height + 20.0;
    layout.answer = {region("text", TextRole::body, 100, 100, 700, bottom - 100, 0),
                     // Too narrow to measure.
                     region("text", TextRole::body, 820, 100, 70, 300, 1)};
    // The engine reads crops of the regions, with 0.15 inch of paper round
    // them: lines in crop coordinates, of the wide region only, and nothing
    // of the smaller copy of it the missed row is searched again in.
    const double paper = 18.0;
    const double origin = std::floor(100.0 - std::max(2.0, 0.01 * (bottom - 100))) - paper;
    FakeOcrEngine ocr;
    ocr.answer = [&](const PageImage& crop) {
        std::vector<OcrLine> lines;
        for (std::size_t i : {0u, 2u}) {
            if (crop.width > 700) {
                lines.push_back(ocrLine(rows[i].text, rows[i].x - origin, rows[i].y - origin, rows[i].width,
                                        rows[i].height));
            }
        }
        return lines;
    };
    const testing::TempDir dir;
    AnalyzeOptions options;
    options.enableTables = false;
    options.writeDiagnostics = true;
    options.diagnosticsDirectory = dir.path();
    PageAnalysis analysis;
    ASSERT_EQ(analyzeOnePage(drawn.image, {&ocr, &layout, nullptr}, options, &analysis).code, 0);
    ASSERT_EQ(ocr.rasters.size(), 3u);
    EXPECT_EQ(ocr.rasters[1].width, 74 + 2 * paper);
    EXPECT_LT(ocr.rasters[2].width, ocr.rasters[0].width);

    const QJsonArray bands = readEvidence(dir.path() / "analysis_page_1.evidence.json").value("inkBandCoverage").toArray();
    ASSERT_EQ(bands.size(), 3);
    const char* reasons[] = {"covered_by_existing_ocr_line",
                             "uncovered_ink_band_requires_preprocess_or_ocr_detection_fix",
                             "covered_by_existing_ocr_line"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject band = bands.at(i).toObject();
        EXPECT_EQ(band.value("regionIndex").toInt(), 0);
        EXPECT_EQ(band.value("reason").toString().toStdString(), reasons[i]);
        EXPECT_EQ(band.value("hadOcrLine").toBool(), i != 1);
        // The band is the drawn row, widened only by the smoothing of the
        // row profile.
        const QJsonObject box = band.value("bandBox").toObject();
        EXPECT_NEAR(box.value("y").toDouble(), rows[static_cast<std::size_t>(i)].y, 4.0);
        EXPECT_NEAR(box.value("height").toDouble(), rows[static_cast<std::size_t>(i)].height, 6.0);
        EXPECT_GT(band.value("inkDensity").toDouble(), 0.0008);
    }
}

// Letters, digits and CJK characters only: what any reading keeps, whatever
// it makes of spaces and punctuation.
std::string essentials(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (length == 1 ? std::isalnum(c) != 0 : length == 3 && text.compare(i, 3, "\xE4\xB8\x80") >= 0) {
            out += text.substr(i, length);
        }
        i += length;
    }
    return out;
}

// Two columns a narrow gutter apart (about 45 px at 150 dpi, 8 mm): each
// column's rows stay its own, in column order.
TEST(PagePipelineTest, RowsOfTwoColumnsStayInTheirColumns)
{
    testing::ensureGuiApplication();
    QImage image(1240, 1754, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(31);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const std::vector<std::string> left = {"左栏的第一行文字在这里继续写", "左栏第二行继续说明这部分内容", "Left column third row"};
    const std::vector<std::string> right = {"右栏开始讲另一件事情", "右栏第二行也有文字", "Right column last row"};
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double baseline = 300 + 60.0 * i;
        painter.drawText(QPointF(150, baseline), QString::fromStdString(left[i]));
        painter.drawText(QPointF(630, baseline), QString::fromStdString(right[i]));
    }
    painter.end();
    const PageImage page = testing::pageFromImage(image, 150.0);

    FixedLayoutDetector layout;
    layout.answer = {region("text", TextRole::body, 140, 250, 460, 200, 0),
                     region("text", TextRole::body, 620, 250, 470, 200, 1)};
    DocumentConverter converter(nullptr, &layout);
    const ConversionOptions options = ocrWithLayout();
    const TextConversionResult result = converter.convertText({page}, options);
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    std::string leftText;
    std::string rightText;
    for (std::size_t i = 0; i < left.size(); ++i) {
        leftText += left[i];
        rightText += right[i];
    }
    EXPECT_NE(essentials(result.text).find(essentials(leftText) + essentials(rightText)), std::string::npos)
        << result.text;
}

// A layout that missed a line and a page number: both are read anyway, in
// their place, since the OCR reads only what regions hold.
TEST(PagePipelineTest, TextTheLayoutMissedIsReadInItsPlace)
{
    const testing::RenderedTextPage drawn = testing::renderTextPage(
        {"The archive opened in spring", "A line the layout never boxed", "Visitors came from far away"},
        "DejaVu Serif", 12.0, 150.0);
    QImage image(drawn.image.width, drawn.image.height, QImage::Format_RGB888);
    std::memcpy(image.bits(), pixelData(drawn.image), pixelDataSize(drawn.image));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(25);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(600, 1650), QStringLiteral("Page 12"));
    painter.end();
    const PageImage page = testing::pageFromImage(image, 150.0);

    FixedLayoutDetector layout;
    for (const std::size_t i : {0u, 2u}) {
        const testing::DrawnLine& line = drawn.lines[i];
        layout.answer.push_back(region("text", TextRole::body, line.x - 4, line.y - 4, line.width + 8,
                                       line.height + 8, static_cast<int>(i)));
    }
    DocumentConverter converter(nullptr, &layout);
    const TextConversionResult result = converter.convertText({page}, ocrWithLayout());
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    EXPECT_NE(essentials(result.text).find(essentials("The archive opened in spring A line the layout never boxed "
                                                      "Visitors came from far away Page 12")),
              std::string::npos)
        << result.text;
}

// A table region that took in the caption over its table: the table read
// in it leaves the caption out, and the caption is read as text.
TEST(PagePipelineTest, ACaptionOutsideTheTableReadIsReadAsText)
{
    const testing::RenderedTextPage drawn =
        testing::renderTextPage({"Table 1: Results of the survey"}, "DejaVu Serif", 12.0, 150.0);
    const testing::DrawnLine& caption = drawn.lines[0];
    FixedLayoutDetector layout;
    layout.answer = {region("table", TextRole::unknown, caption.x - 10, caption.y - 10, 900, 400, 0)};
    FixedTableRecognizer tables;
    tables.answer = {table(caption.x - 10, caption.y + caption.height + 20, 900, 370, 0.9, 4)};
    FakeOcrEngine ocr;
    ocr.answer = [](const PageImage& crop) {
        return std::vector<OcrLine>{ocrLine("Table 1: Results of the survey", 18, 18, crop.width - 36.0, 20)};
    };
    AnalyzeOptions options;
    options.keepPageImage = false;
    PageAnalysis analysis;
    ASSERT_EQ(analyzeOnePage(drawn.image, {&ocr, &layout, &tables}, options, &analysis).code, 0);
    ASSERT_EQ(analysis.paragraphs.size(), 1u);
    ASSERT_FALSE(analysis.paragraphs[0].lines.empty());
    EXPECT_EQ(ocr.rasters.size(), 1u);

    // Without a table read in it, the region covers nothing: its words are
    // the page's, read as any the layout missed (an invoice's title the
    // layout took for a table was lost).
    tables.answer.clear();
    ocr.rasters.clear();
    ASSERT_EQ(analyzeOnePage(drawn.image, {&ocr, &layout, &tables}, options, &analysis).code, 0);
    EXPECT_TRUE(analysis.tables.empty());
    ASSERT_EQ(analysis.paragraphs.size(), 1u);
    ASSERT_FALSE(analysis.paragraphs[0].lines.empty());
    EXPECT_EQ(analysis.paragraphs[0].lines[0].text, "Table 1: Results of the survey");
    EXPECT_EQ(ocr.rasters.size(), 1u);
}

// A turned table's right column as the cells leave it on the page: each
// cell's box ends short of its figures' last digits, and its line, read
// whole, runs past the box. The digits past the box were read a second time
// as lines of their own, after the table.
TEST(PagePipelineTest, FiguresACellsLineReadPastItsBoxAreNotReadAgain)
{
    const testing::RenderedTextPage drawn =
        testing::renderTextPage({"Electricity day rate 76.44"}, "DejaVu Sans", 12.0, 150.0);
    const testing::DrawnLine& row = drawn.lines[0];
    FixedLayoutDetector layout;
    layout.answer = {region("table", TextRole::unknown, row.x - 20, row.y - 20, row.width + 40, row.height + 40, 0)};
    FakeOcrEngine ocr;
    ocr.answer = [](const PageImage& crop) {
        return std::vector<OcrLine>{ocrLine("44", 2, 2, crop.width - 4.0, crop.height - 4.0)};
    };
    struct Case {
        const char* name;
        bool lineRunsPast;
        std::size_t paragraphs;
    };
    for (const Case& c : {Case{"the cell's line takes the digits", true, 0},
                          Case{"no line of the cell holds them", false, 1}}) {
        SCOPED_TRACE(c.name);
        TableCell cell;
        cell.bbox = {row.x - 10, row.y - 10, row.width - 20, row.height + 20}; // short of the last two digits
        cell.text = "Electricity day rate 76.44";
        const double reach = c.lineRunsPast ? row.width : row.width - 30;
        cell.lines = {ocrLine(cell.text, row.x, row.y, reach, row.height)};
        RecognizedTable read = table(cell.bbox.x, cell.bbox.y, cell.bbox.width, cell.bbox.height, 0.9, 0);
        read.rows = 1;
        read.cols = 1;
        read.cells = {cell};
        FixedTableRecognizer tables;
        tables.answer = {read};
        AnalyzeOptions options;
        options.keepPageImage = false;
        PageAnalysis analysis;
        ASSERT_EQ(analyzeOnePage(drawn.image, {&ocr, &layout, &tables}, options, &analysis).code, 0);
        ASSERT_EQ(analysis.tables.size(), 1u);
        EXPECT_EQ(analysis.paragraphs.size(), c.paragraphs);
    }
}

// Body text in a serif face with a chart, a red stamp and an empty check box
// beside it, each in the region a layout model would give.
struct DrawnFormPage {
    PageImage image;
    std::vector<LayoutRegion> regions;
};

DrawnFormPage drawnFormPage()
{
    testing::ensureGuiApplication();
    constexpr double dpi = 200.0;
    QImage image(1654, 2339, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont body(QStringLiteral("Noto Serif CJK SC"));
    body.setPixelSize(static_cast<int>(12.0 * dpi / 72.0));
    painter.setFont(body);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(200, 300), QStringLiteral("扫描件中的图表不会混进正文"));
    painter.drawText(QPointF(200, 400), QStringLiteral("Figures stay pictures in the page"));
    // An empty check box far right of the second row.
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(QRectF(1380, 365, 36, 36));

    // A bar chart with its own labels.
    const QRectF chart(200, 600, 900, 500);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(chart.bottomLeft() + QPointF(60, -60), chart.topLeft() + QPointF(60, 40));
    painter.drawLine(chart.bottomLeft() + QPointF(60, -60), chart.bottomRight() + QPointF(-40, -60));
    QFont labels(QStringLiteral("DejaVu Sans"));
    labels.setPixelSize(40);
    painter.setFont(labels);
    const char* quarters[] = {"Q1", "Q2", "Q3"};
    for (int i = 0; i < 3; ++i) {
        const double x = chart.left() + 160 + i * 250;
        painter.fillRect(QRectF(x, chart.bottom() - 60 - 120 * (i + 1), 120, 120 * (i + 1)), QColor(60, 110, 190));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 30, chart.bottom() - 10), QString::fromLatin1(quarters[i]));
    }

    // A red ring stamp with red characters.
    const QRectF stamp(1150, 1250, 300, 300);
    painter.setPen(QPen(QColor(210, 30, 40), 12));
    painter.drawEllipse(stamp.adjusted(10, 10, -10, -10));
    QFont seal(QStringLiteral("Noto Sans CJK SC"));
    seal.setPixelSize(56);
    painter.setFont(seal);
    painter.setPen(QColor(210, 30, 40));
    painter.drawText(stamp.adjusted(30, 100, -30, -100), Qt::AlignCenter, QStringLiteral("合同专用章"));
    painter.end();

    DrawnFormPage page;
    page.image = testing::pageFromImage(image, dpi, "form");
    page.regions = {region("text", TextRole::body, 180, 240, 1300, 190, 0),
                    region("figure", TextRole::unknown, chart.x(), chart.y(), chart.width(), chart.height(), 1),
                    region("seal", TextRole::unknown, stamp.x(), stamp.y(), stamp.width(), stamp.height(), 2)};
    return page;
}

bool hasSuffix(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(PagePipelineTest, ChartStampAndCheckBoxStayPicturesNotText)
{
    const DrawnFormPage page = drawnFormPage();
    FixedLayoutDetector layout;
    layout.answer = page.regions;
    DocumentConverter converter(nullptr, &layout);
    ConversionOptions options = ocrWithLayout();
    const testing::TempDir dir;
    options.writeDiagnostics = true;
    options.diagnosticsDirectory = dir.path();
    const TextConversionResult result = converter.convertText({page.image}, options);
    ASSERT_EQ(result.status.code, 0) << result.status.message;

    const std::string& text = result.text;
    EXPECT_NE(text.find("图表不会混进正文"), std::string::npos) << text;
    EXPECT_NE(text.find("Figures"), std::string::npos) << text;
    // OCR reads the empty box as the character 口; it leaves the text as a mark.
    for (const char* picture : {"Q1", "Q2", "Q3", "专用章", "合同", "口"}) {
        EXPECT_EQ(text.find(picture), std::string::npos) << picture << " in " << text;
    }

    ASSERT_EQ(result.analysis.pages.size(), 1u);
    const std::vector<VisualObject>& visuals = result.analysis.pages[0].visualObjects;
    int figures = 0;
    int seals = 0;
    int marks = 0;
    for (const VisualObject& object : visuals) {
        if (object.kind == VisualSeal) {
            ++seals;
            EXPECT_EQ(object.image.sourceId, "form#seal-foreground");
            EXPECT_EQ(object.zOrder, 100);
        } else if (hasSuffix(object.image.sourceId, "#visual")) {
            ++figures;
            EXPECT_EQ(object.zOrder, 10);
        } else if (hasSuffix(object.image.sourceId, "#mark")) {
            ++marks;
            // The picture holds the drawn box (1378.5 to 1417.5 with its pen)
            // with little room around it.
            const Box& box = object.bbox;
            EXPECT_LE(box.x, 1379.0);
            EXPECT_GE(box.x, 1366.0);
            EXPECT_GE(box.x + box.width, 1417.0);
            EXPECT_LE(box.x + box.width, 1430.0);
        }
    }
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(seals, 1);
    EXPECT_EQ(marks, 1);
    // The evidence file keeps what left the text and why.
    const QJsonObject evidence = readEvidence(dir.path() / "analysis_page_1.evidence.json");
    const QJsonArray promoted = evidence.value("promotedPeripheralArtifacts").toArray();
    ASSERT_EQ(promoted.size(), 1);
    EXPECT_EQ(promoted.at(0).toObject().value("roleEvidence").toString(), "layout_region:text");
    // Only the text region is read: two rows and the box.
    EXPECT_EQ(evidence.value("rawOcrLines").toArray().size(), 3);
}

// Layout models often give a text region over a whole page part, picture
// included: the chart's labels are read, then leave as text on a picture.
TEST(PagePipelineTest, LabelsReadInsideAPictureLeaveTheText)
{
    const DrawnFormPage page = drawnFormPage();
    FixedLayoutDetector layout;
    layout.answer = page.regions;
    layout.answer[0].bbox.height = 900;
    DocumentConverter converter(nullptr, &layout);
    const TextConversionResult result = converter.convertText({page.image}, ocrWithLayout());
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    EXPECT_NE(result.text.find("Figures"), std::string::npos) << result.text;
    for (const char* label : {"Q1", "Q2", "Q3"}) {
        EXPECT_EQ(result.text.find(label), std::string::npos) << label << " in " << result.text;
    }
}

// A seal stamped at the end of a line, its number in the stamp's red running
// on from the line's last letters: the region's crop holds part of the ring
// only, and the number is no part of the line read from it.
TEST(PagePipelineTest, ASealsNumberOverALineIsNotReadIntoIt)
{
    testing::StampSheet sheet;
    const double dpi = sheet.dpi;
    const char* line = "开户行及账号：招商银行长沙分行";
    const testing::DrawnLine ink = sheet.write(line, Qt::black, 12, 0.6 * dpi, 2.2 * dpi);
    const QColor stamp(225, 70, 60);
    const double end = ink.x + ink.width;
    sheet.ring(QPointF(end + 0.2 * dpi, 2.0 * dpi), 0.6 * dpi, 0.45 * dpi, stamp);
    sheet.write("914403005877", stamp, 8, end - 0.1 * dpi, 2.2 * dpi, "DejaVu Sans Mono");

    FixedLayoutDetector layout;
    // The region reaches over the number, as a block found beside the ring
    // does.
    layout.answer = {region("text", TextRole::body, ink.x - 10, ink.y - 10, ink.width + 0.8 * dpi, ink.height + 20, 0)};
    DocumentConverter converter(nullptr, &layout);
    const TextConversionResult result = converter.convertText({sheet.page()}, ocrWithLayout());
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    EXPECT_NE(result.text.find(line), std::string::npos) << result.text;
    EXPECT_EQ(result.text.find("4403"), std::string::npos) << result.text;
}

// A slip of items scanned turned two degrees, the layout seeing only text:
// each row's amounts stand higher than its name by more than a line, the
// rows the lines were grouped into mixed two items, and the export found
// no table ("未识别到可导出的 Excel 表格内容"). Read on the page straightened,
// the items are a table of four columns again.
TEST(PagePipelineTest, ItemsScannedTurnedAreATable)
{
    testing::ensureGuiApplication();
    QImage image(1240, 1000, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(620, 500);
    painter.rotate(-2.0); // the rows rise to the right
    painter.translate(-620, -500);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const auto right = [&](const char* text, double x, double baseline) {
        const QString line = QString::fromLatin1(text);
        painter.drawText(QPointF(x - painter.fontMetrics().horizontalAdvance(line), baseline), line);
    };
    const std::vector<std::vector<const char*>> items{{"Copy paper A4", "5", "4.20", "21.00"},
                                                      {"Stapler, heavy duty", "1", "18.50", "18.50"},
                                                      {"Ballpoint pens (box)", "3", "6.75", "20.25"},
                                                      {"Lever arch file", "12", "2.10", "25.20"},
                                                      {"Desk organiser", "2", "11.90", "23.80"},
                                                      {"Whiteboard markers", "4", "3.60", "14.40"}};
    double baseline = 300.0;
    for (const auto& item : items) {
        painter.drawText(QPointF(110, baseline), QString::fromLatin1(item[0]));
        right(item[1], 760, baseline);
        right(item[2], 960, baseline);
        right(item[3], 1140, baseline);
        baseline += 52.0;
    }
    painter.end();
    const PageImage page = testing::pageFromImage(image, 150.0);

    FixedLayoutDetector layout;
    layout.answer = {region("text", TextRole::body, 80, 230, 1100, 380, 0)};
    FixedTableRecognizer tables;
    DocumentConverter converter(nullptr, &layout, &tables);
    ConversionOptions options = ocrWithLayout();
    options.enableTables = true;
    const AnalyzeResult result = converter.analyze({page}, options);
    ASSERT_EQ(result.status.code, 0) << result.status.message;
    ASSERT_EQ(result.analysis.pages.size(), 1u);
    const std::vector<RecognizedTable>& found = result.analysis.pages[0].tables;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rows, 6);
    EXPECT_EQ(found[0].cols, 4);
    std::vector<std::string> amounts;
    for (const TableCell& cell : found[0].cells) {
        if (cell.col == 3) {
            amounts.push_back(essentials(cell.text));
        }
    }
    EXPECT_EQ(amounts, (std::vector<std::string>{"2100", "1850", "2025", "2520", "2380", "1440"}));
}

} // namespace
} // namespace doc::convert
