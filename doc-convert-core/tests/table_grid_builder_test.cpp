#include "doc-convert-core/table/table_grid_builder.h"

#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace doc::convert {
namespace {

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

// Type of `points` at `dpi`, in pixels as the page is drawn.
QFont typeOf(const char* family, double points, double dpi)
{
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(static_cast<int>(points * dpi / 72.0 + 0.5));
    return font;
}

// A text to draw, at its baseline's left end.
struct Drawn {
    double x;
    double baseline;
    const char* text;
};

// Draws the texts on the image in black, in `font`.
void drawTexts(QImage& image, const QFont& font, const std::vector<Drawn>& texts)
{
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const Drawn& drawn : texts) {
        painter.drawText(QPointF(drawn.x, drawn.baseline), QString::fromUtf8(drawn.text));
    }
}

using testing::FakeOcrEngine;
using testing::fillRect;
using testing::ocrLine;
using testing::solidPage;

TableCellCandidate cell(int row, int col, double w, double h, int rowSpan = 1, int colSpan = 1)
{
    return {10.0 + 100.0 * col, 10.0 + 50.0 * row, w, h, row, col, rowSpan, colSpan};
}

TEST(TableGridBuilderTest, RowHeightsAndColumnWidths)
{
    const PageImage page = solidPage(500, 300, Rgb24, 255, 255, 255);
    struct Case {
        const char* name;
        std::vector<TableCellCandidate> candidates;
        int rows, cols;
        std::vector<double> givenHeights, givenWidths;
        std::vector<double> heights, widths;
    };
    const std::vector<Case> cases = {
        {"medians of single-span cells",
         {cell(0, 0, 50, 30), cell(0, 1, 70, 10), cell(0, 2, 60, 20), cell(1, 0, 40, 10), cell(1, 1, 90, 20)},
         2, 3, {}, {}, {20, 20}, {50, 90, 60}},
        {"spanning cells measure nothing",
         {cell(0, 0, 50, 30, 2, 1), cell(0, 1, 50, 30, 1, 2)}, 2, 3, {}, {}, {30, 28}, {50, 80, 80}},
        {"given lists of the right length win",
         {cell(0, 0, 50, 30)}, 1, 2, {99}, {11, 22}, {99}, {11, 22}},
        {"given lists of another length are ignored",
         {cell(0, 0, 50, 30)}, 1, 1, {99, 98}, {}, {30}, {50}},
        // Only the coordinate outside the grid is ignored: row -1 still has column 0.
        {"cells outside the grid",
         {cell(5, 7, 50, 30), cell(-1, 0, 60, 30)}, 1, 1, {}, {}, {28}, {60}},
        {"no rows", {cell(0, 0, 50, 30)}, 0, 1, {}, {}, {}, {50}},
    };
    for (const Case& c : cases) {
        std::vector<double> heights = c.givenHeights;
        std::vector<double> widths = c.givenWidths;
        const TableBuildResult result = buildRecognizedTable(page, {0, 0, 500, 300}, c.candidates, c.rows, c.cols, 0.82,
                                                             nullptr, std::move(heights), std::move(widths));
        ASSERT_EQ(result.status.code, 0) << c.name;
        EXPECT_EQ(result.table.rowHeights, c.heights) << c.name;
        EXPECT_EQ(result.table.columnWidths, c.widths) << c.name;
        // Every candidate is a cell, in candidate order, whatever the grid says.
        ASSERT_EQ(result.table.cells.size(), c.candidates.size()) << c.name;
        for (std::size_t i = 0; i < c.candidates.size(); ++i) {
            EXPECT_EQ(result.table.cells[i].row, c.candidates[i].row) << c.name;
            EXPECT_EQ(result.table.cells[i].colSpan, c.candidates[i].colSpan) << c.name;
        }
    }
}

TEST(TableGridBuilderTest, CellsWithoutOcr)
{
    PageImage page = solidPage(500, 300, Rgb24, 255, 255, 255);
    // Cell 0 sits in a black frame; cell 1 on blank paper.
    fillRect(page, 10, 10, 101, 2, 0, 0, 0);
    fillRect(page, 10, 59, 101, 2, 0, 0, 0);
    fillRect(page, 10, 10, 2, 51, 0, 0, 0);
    fillRect(page, 109, 10, 2, 51, 0, 0, 0);
    FakeOcrEngine unready;
    unready.ready = false;
    for (IOcrEngine* ocr : {static_cast<IOcrEngine*>(nullptr), static_cast<IOcrEngine*>(&unready)}) {
        const TableBuildResult result = buildRecognizedTable(
            page, {5, 6, 400, 200}, {cell(0, 0, 100, 50), cell(0, 2, 100, 50)}, 1, 3, 0.82, ocr, {}, {});
        ASSERT_EQ(result.status.code, 0);
        const RecognizedTable& table = result.table;
        EXPECT_DOUBLE_EQ(table.bbox.x, 5);
        EXPECT_DOUBLE_EQ(table.bbox.height, 200);
        EXPECT_EQ(table.rows, 1);
        EXPECT_EQ(table.cols, 3);
        EXPECT_DOUBLE_EQ(table.confidence, 0.82);
        EXPECT_TRUE(table.recognizerTag.empty());
        EXPECT_FALSE(table.planned.fixedLayout);
        EXPECT_EQ(table.planned.printSetup.paperSize, 9);
        EXPECT_EQ(table.planned.printSetup.fitToWidth, 1);
        EXPECT_DOUBLE_EQ(table.planned.printSetup.marginsIn.left, 0.25);
        EXPECT_DOUBLE_EQ(table.planned.printSetup.marginsIn.footer, 0.0);
        ASSERT_EQ(table.cells.size(), 2u);
        for (const TableCell& cell : table.cells) {
            EXPECT_TRUE(cell.text.empty());
            EXPECT_TRUE(cell.style.fontFamily.empty());
            EXPECT_DOUBLE_EQ(cell.style.fontSizePt, 10.5);
            EXPECT_TRUE(cell.lines.empty());
            EXPECT_DOUBLE_EQ(cell.confidence, 0.7 * 0.82);
            EXPECT_EQ(cell.alignment, 0);
            EXPECT_TRUE(cell.fillColor.empty());
        }
        const TableCell& framed = table.cells[0];
        for (const CellBorder* border : {&framed.borderTop, &framed.borderRight, &framed.borderBottom, &framed.borderLeft}) {
            EXPECT_EQ(border->color, "000000");
            EXPECT_DOUBLE_EQ(border->lineWidth, 1.5);
        }
        EXPECT_EQ(table.cells[1].borderLeft.color, "808080");
        EXPECT_DOUBLE_EQ(table.cells[1].borderLeft.lineWidth, 1.0);
    }
}

TEST(TableGridBuilderTest, CellTextFromTheOcrEngine)
{
    const PageImage page = solidPage(500, 300, Rgb24, 255, 255, 255);
    FakeOcrEngine ocr;
    ocr.answer = [&ocr](const PageImage&) {
        if (ocr.rasters.size() == 2) {
            return std::vector<OcrLine>{};
        }
        // The first cell's 104 x 54 crop from (8, 8) lies at (12, 21) on its raster.
        return std::vector<OcrLine>{ocrLine("cell " + std::to_string(ocr.rasters.size()), 14, 23, 40, 12)};
    };
    const TableBuildResult result = buildRecognizedTable(
        page, {10, 10, 200, 100}, {cell(0, 0, 100, 50), cell(0, 1, 100, 50), cell(1, 0, 100, 50)}, 2, 2, 0.7, &ocr,
        {}, {});
    ASSERT_EQ(result.status.code, 0);
    ASSERT_EQ(result.table.cells.size(), 3u);
    EXPECT_EQ(result.table.cells[0].text, "cell 1");
    EXPECT_EQ(result.table.cells[0].style.fontFamily, "SimSun");
    ASSERT_EQ(result.table.cells[0].lines.size(), 1u);
    EXPECT_DOUBLE_EQ(result.table.cells[0].lines[0].x, 10.0);
    EXPECT_DOUBLE_EQ(result.table.cells[0].confidence, 0.7);
    EXPECT_EQ(result.table.cells[1].text, "");
    EXPECT_DOUBLE_EQ(result.table.cells[1].confidence, 0.7 * 0.7);
    EXPECT_EQ(result.table.cells[2].text, "cell 3");
}

// The detector's boxes of a table's first and last columns start on a row's
// first letter and end on its last digit: those cells are read out to the
// region's sides, and the words come back whole. Inner sides stay as given.
TEST(TableGridBuilderTest, OuterCellsAreReadOutToTheRegionsSides)
{
    Status ready;
    CoreOnnxOcrEngine& ocr = testing::installedEngine<CoreOnnxOcrEngine>(&ready);
    ASSERT_TRUE(ready.ok()) << ready.message;
    const double dpi = 200.0;
    testing::ensureGuiApplication();
    QImage image = whiteImage(1200, 300);
    QFont font = typeOf("Liberation Sans", 11, dpi);
    const QFontMetricsF metrics(font, &image);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString name = QStringLiteral("Brennan");
    const QString amount = QStringLiteral("122,000");
    const QRectF nameInk = metrics.tightBoundingRect(name).translated(100, 150);
    const QRectF amountInk = metrics.tightBoundingRect(amount).translated(1000 - metrics.horizontalAdvance(amount), 150);
    painter.drawText(QPointF(100, 150), name);
    painter.drawText(QPointF(1000 - metrics.horizontalAdvance(amount), 150), amount);
    painter.end();
    const PageImage page = testing::pageFromImage(image, dpi);
    const double cut = 0.03 * dpi;
    const double top = 100;
    const double height = 70;
    const std::vector<TableCellCandidate> cells = {
        {nameInk.left() + cut, top, 500 - nameInk.left() - cut, height, 0, 0, 1, 1},
        {500, top, amountInk.right() - cut - 500, height, 0, 1, 1, 1},
    };
    const Box region{nameInk.left() - 0.1 * dpi, top - 10, amountInk.right() - nameInk.left() + 0.2 * dpi, height + 20};
    const TableBuildResult result = buildRecognizedTable(page, region, cells, 1, 2, 0.82, &ocr, {}, {});
    ASSERT_TRUE(result.status.ok()) << result.status.message;
    ASSERT_EQ(result.table.cells.size(), 2u);
    EXPECT_EQ(result.table.cells[0].text, "Brennan");
    EXPECT_EQ(result.table.cells[1].text, "122,000");
    EXPECT_NEAR(result.table.cells[0].bbox.x, cells[0].x, 1e-9);
}

// A statement's section headings on lines of their own, the detector's rows
// running "流动资产：" into the head over it and "非流动资产：" into the totals
// row under: each heading is a row of its own, its figures' cells blank. A
// name wrapped onto a second line stays its row's.
TEST(TableGridBuilderTest, ASectionsHeadingIsARowOfItsOwn)
{
    Status ready;
    CoreOnnxOcrEngine& ocr = testing::installedEngine<CoreOnnxOcrEngine>(&ready);
    ASSERT_TRUE(ready.ok()) << ready.message;
    const double dpi = 200.0;
    testing::ensureGuiApplication();
    for (const bool boxed : {false, true}) {
        SCOPED_TRACE(boxed ? "a ruled form's boxes" : "an unruled statement");
        QImage image = whiteImage(1300, 520);
        QFont font = typeOf("Noto Sans CJK SC", 10, dpi);
        const QFontMetricsF metrics(font, &image);
        {
            QPainter painter(&image);
            if (boxed) {
                painter.setPen(QPen(Qt::black, 2));
                for (const double x : {40.0, 700.0, 1260.0}) {
                    painter.drawLine(QPointF(x, 30), QPointF(x, 515));
                }
            }
            painter.setFont(font);
            painter.setPen(Qt::black);
            const auto row = [&](double baseline, const char* label, const char* figure) {
                painter.drawText(QPointF(60, baseline), QString::fromUtf8(label));
                const QString amount = QString::fromUtf8(figure);
                painter.drawText(QPointF(1240 - metrics.horizontalAdvance(amount), baseline), amount);
            };
            row(70, "项目", "期末余额");
            row(150, "流动资产：", "");
            row(230, "货币资金", "12,845,302.16");
            row(300, "应收账款及", "3,204,977.50");
            row(336, "其他应收款", "");
            row(410, "流动资产合计", "16,050,279.66");
            row(490, "非流动资产：", "");
        }
        const PageImage page = testing::pageFromImage(image, dpi);
        const std::vector<double> tops{30, 190, 270, 370, 515};
        std::vector<TableCellCandidate> cells;
        for (int r = 0; r + 1 < static_cast<int>(tops.size()); ++r) {
            const double height = tops[r + 1] - tops[r];
            cells.push_back({40, tops[r], 660, height, r, 0, 1, 1});
            cells.push_back({700, tops[r], 560, height, r, 1, 1, 1});
        }
        const TableBuildResult result =
            buildRecognizedTable(page, Box{30, 25, 1240, 495}, cells, 4, 2, 0.82, &ocr, {}, {});
        ASSERT_TRUE(result.status.ok()) << result.status.message;
        const RecognizedTable& table = result.table;
        const int rows = boxed ? 4 : 6;
        ASSERT_EQ(table.rows, rows);
        ASSERT_EQ(table.rowHeights.size(), static_cast<std::size_t>(rows));
        std::vector<std::vector<std::string>> read(static_cast<std::size_t>(rows), std::vector<std::string>(2));
        for (const TableCell& cell : table.cells) {
            read.at(static_cast<std::size_t>(cell.row)).at(static_cast<std::size_t>(cell.col)) = cell.text;
        }
        const std::vector<std::vector<std::string>> printed = {{"项目", "期末余额"},
                                                               {"流动资产：", ""},
                                                               {"货币资金", "12,845,302.16"},
                                                               {"应收账款及\n其他应收款", "3,204,977.50"},
                                                               {"流动资产合计", "16,050,279.66"},
                                                               {"非流动资产：", ""}};
        if (boxed) {
            // The headings stay in their boxes (their colons read either way).
            EXPECT_TRUE(read[0][0].starts_with("项目\n流动资产")) << read[0][0];
            EXPECT_TRUE(read[3][0].starts_with("流动资产合计\n非流动资产")) << read[3][0];
        } else {
            EXPECT_EQ(read, printed);
        }
    }
}

// A slip's last item row whose box ends just under the line's baseline,
// cutting the tail of its "g": the last row's cells are read down to where
// the cut letters end, so "kg" does not read "ka"; the total set under the
// items a line below stays out of the item's cell.
TEST(TableGridBuilderTest, TheLastRowsLettersAreReadWholeUnderTheTablesFoot)
{
    Status ready;
    CoreOnnxOcrEngine& ocr = testing::installedEngine<CoreOnnxOcrEngine>(&ready);
    ASSERT_TRUE(ready.ok()) << ready.message;
    const double dpi = 300.0;
    testing::ensureGuiApplication();
    QImage image = whiteImage(1000, 360);
    drawTexts(image, typeOf("DejaVu Sans", 9, dpi),
              {{40, 100, "Office chair"},
               {700, 100, "12.12"},
               {40, 180, "Coffee beans 1 kg"},
               {700, 180, "10.81"},
               {40, 240, "TOTAL"}});
    const PageImage page = testing::pageFromImage(image, dpi);
    // The foot just under the baseline, through the tail of the "g".
    const double foot = 183;
    const std::vector<TableCellCandidate> cells = {
        {30, 50, 600, 70, 0, 0, 1, 1},  {630, 50, 200, 70, 0, 1, 1, 1},
        {30, 120, 600, foot - 120, 1, 0, 1, 1}, {630, 120, 200, foot - 120, 1, 1, 1, 1},
    };
    const Box region{30, 50, 800, foot - 50};
    const TableBuildResult result = buildRecognizedTable(page, region, cells, 2, 2, 0.82, &ocr, {}, {});
    ASSERT_TRUE(result.status.ok()) << result.status.message;
    ASSERT_EQ(result.table.cells.size(), 4u);
    EXPECT_EQ(result.table.cells[0].text, "Office chair");
    EXPECT_EQ(result.table.cells[2].text, "Coffee beans 1 kg");
    EXPECT_EQ(result.table.cells[3].text, "10.81");
    EXPECT_NEAR(result.table.cells[2].bbox.y + result.table.cells[2].bbox.height, foot, 1e-9);
}

// A turned table's straight box: its last row's foot runs over the top of
// the line set under the table, whose letters it cuts. That line is the
// page's, not read into the row's cells; a figure's comma the foot cuts at
// the figure's baseline is still read with it, and so is the row's own
// line when the foot cuts it and the row holds nothing over it.
TEST(TableGridBuilderTest, TheLineUnderATurnedTablesFootIsNoneOfItsLastRow)
{
    Status ready;
    CoreOnnxOcrEngine& ocr = testing::installedEngine<CoreOnnxOcrEngine>(&ready);
    ASSERT_TRUE(ready.ok()) << ready.message;
    const double dpi = 300.0;
    testing::ensureGuiApplication();
    struct Case {
        const char* name;
        const char* figure;
        const char* under; // the line under the table
        double foot;
        double baseline = 160; // the last row's
    };
    // Caps 27 pixels high on a baseline at 204: their top 6 pixels inside
    // a last row whose foot is 183. Or a foot on the figures' baseline at
    // 160, their digits ending on it, or just under it, through the comma.
    const Case cases[] = {
        {"the tops of the line under the table", "368,000.00", "Paid in full", 183},
        {"a foot on the figure's baseline", "5,970.93", "", 161},
        {"a foot just under it, through its comma", "5,970.93", "", 162},
        // The row's own line, the box cut short over it: read whole.
        {"the last row's line under its foot", "368,000.00", "", 183, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = whiteImage(1000, 300);
        drawTexts(image, typeOf("DejaVu Sans", 9, dpi),
                  {{40, 100, "Design"},
                   {640, 100, "110,400.00"},
                   {40, c.baseline, "Total"},
                   {640, c.baseline, c.figure},
                   {600, 204, c.under}});
        const PageImage page = testing::pageFromImage(image, dpi);
        const std::vector<TableCellCandidate> cells = {
            {30, 50, 600, 70, 0, 0, 1, 1},
            {630, 50, 300, 70, 0, 1, 1, 1},
            {30, 120, 600, c.foot - 120, 1, 0, 1, 1},
            {630, 120, 300, c.foot - 120, 1, 1, 1, 1},
        };
        const Box region{30, 50, 900, c.foot - 50};
        const TableBuildResult result = buildRecognizedTable(page, region, cells, 2, 2, 0.82, &ocr, {}, {});
        ASSERT_TRUE(result.status.ok()) << result.status.message;
        ASSERT_EQ(result.table.cells.size(), 4u);
        EXPECT_EQ(result.table.cells[2].text, "Total");
        EXPECT_EQ(result.table.cells[3].text, c.figure);
    }
}

// A ruled table's last row and the small heading set right under its foot
// rule, a letter's top touching the rule: joined through the rules, the
// heading is no tail of the row's letters, and stays out of its cells.
TEST(TableGridBuilderTest, AHeadingTouchingTheFootRuleIsNoneOfTheLastRow)
{
    Status ready;
    CoreOnnxOcrEngine& ocr = testing::installedEngine<CoreOnnxOcrEngine>(&ready);
    ASSERT_TRUE(ready.ok()) << ready.message;
    const double dpi = 200.0;
    testing::ensureGuiApplication();
    QImage image = whiteImage(1000, 300);
    drawTexts(image, typeOf("Noto Serif CJK SC", 10, dpi),
              {{60, 90, "A-03"}, {240, 90, "补充订单模块接口文档"}, {60, 178, "A-04"}, {240, 178, "年终版本冻结"}});
    drawTexts(image, typeOf("DejaVu Sans", 7, dpi), {{60, 250, "Notes"}});
    // The heading's first row of ink, and the foot rule the pixel over it.
    int inkTop = 200;
    for (bool found = false; !found && inkTop < 250; ++inkTop) {
        for (int x = 0; x < image.width() && !found; ++x) {
            found = qGray(image.pixel(x, inkTop)) < 128;
        }
    }
    const int rule = inkTop - 2;
    {
        QPainter rules(&image);
        rules.setPen(QColor(136, 136, 136));
        for (const int y : {40, 128, rule}) {
            rules.drawLine(50, y, 900, y);
        }
        for (const int x : {50, 230, 900}) {
            rules.drawLine(x, 40, x, rule);
        }
    }
    const PageImage page = testing::pageFromImage(image, dpi);
    const double height = rule - 128;
    const std::vector<TableCellCandidate> cells = {
        {50, 40, 180, 88, 0, 0, 1, 1},
        {230, 40, 670, 88, 0, 1, 1, 1},
        {50, 128, 180, height, 1, 0, 1, 1},
        {230, 128, 670, height, 1, 1, 1, 1},
    };
    const Box region{20, 40, 900, rule - 40.0};
    const TableBuildResult result = buildRecognizedTable(page, region, cells, 2, 2, 0.82, &ocr, {}, {});
    ASSERT_TRUE(result.status.ok()) << result.status.message;
    ASSERT_EQ(result.table.cells.size(), 4u);
    EXPECT_EQ(result.table.cells[2].text, "A-04");
    EXPECT_EQ(result.table.cells[3].text, "年终版本冻结");
}

// A statement's row whose one sum the detector boxed over the two columns
// of sums: a sum wholly inside one of the columns the other rows part
// stands in it, the other column blank; a sum across the edge, or words,
// keep the span.
TEST(TableGridBuilderTest, ASumBoxedOverTwoColumnsStandsInItsOwn)
{
    Status ready;
    CoreOnnxOcrEngine& ocr = testing::installedEngine<CoreOnnxOcrEngine>(&ready);
    ASSERT_TRUE(ready.ok()) << ready.message;
    const double dpi = 200.0;
    testing::ensureGuiApplication();
    struct Case {
        const char* text;
        double x;
        int col;
        int colSpan;
    };
    const Case cases[] = {
        {"30,000.00", 700, 2, 1},
        {"30,000.00", 380, 1, 1},
        {"300,000,000.00", 560, 1, 2},
        {"Balance forward", 420, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x));
        QImage image = whiteImage(1000, 240);
        drawTexts(image, typeOf("DejaVu Sans", 10, dpi),
                  {{60, 60, "Sales"},
                   {380, 60, "12,800.00"},
                   {60, 130, "Returns"},
                   {700, 130, "1,250.00"},
                   {60, 200, "Receipt"},
                   {c.x, 200, c.text}});
        const PageImage page = testing::pageFromImage(image, dpi);
        std::vector<TableCellCandidate> cells;
        for (int r = 0; r < 3; ++r) {
            cells.push_back({50, 20.0 + 70 * r, 300, 70, r, 0, 1, 1});
            if (r < 2) {
                cells.push_back({350, 20.0 + 70 * r, 300, 70, r, 1, 1, 1});
                cells.push_back({650, 20.0 + 70 * r, 300, 70, r, 2, 1, 1});
            } else {
                cells.push_back({350, 20.0 + 70 * r, 600, 70, r, 1, 1, 2});
            }
        }
        const TableBuildResult result = buildRecognizedTable(page, {50, 20, 900, 210}, cells, 3, 3, 0.82, &ocr, {}, {});
        ASSERT_TRUE(result.status.ok()) << result.status.message;
        std::vector<const TableCell*> last;
        for (const TableCell& cell : result.table.cells) {
            if (cell.row == 2 && cell.col > 0) {
                last.push_back(&cell);
            }
        }
        ASSERT_EQ(last.size(), c.colSpan == 1 ? 2u : 1u);
        const auto read = std::find_if(last.begin(), last.end(), [](const TableCell* cell) { return !cell->text.empty(); });
        ASSERT_NE(read, last.end());
        EXPECT_EQ((*read)->col, c.col);
        EXPECT_EQ((*read)->colSpan, c.colSpan);
    }
}

TEST(TableGridBuilderTest, OcrFailureAbandonsTheTable)
{
    const PageImage page = solidPage(500, 300, Rgb24, 255, 255, 255);
    FakeOcrEngine ocr;
    ocr.failOnCall = 3;
    ocr.scripted = {ocrLine("text", 2, 2, 40, 12)};
    const TableBuildResult result = buildRecognizedTable(
        page, {0, 0, 400, 200}, {cell(0, 0, 100, 50), cell(0, 1, 100, 50), cell(1, 0, 100, 50), cell(1, 1, 100, 50)},
        2, 2, 0.82, &ocr, {50, 50}, {100, 100});
    EXPECT_EQ(result.status.code, 4);
    EXPECT_EQ(result.status.message, "fake OCR failure");
    EXPECT_EQ(ocr.rasters.size(), 3u);
    EXPECT_TRUE(result.table.cells.empty());
    EXPECT_TRUE(result.table.rowHeights.empty());
    EXPECT_EQ(result.table.rows, 0);
    EXPECT_DOUBLE_EQ(result.table.confidence, 0.0);
}

} // namespace
} // namespace doc::convert
