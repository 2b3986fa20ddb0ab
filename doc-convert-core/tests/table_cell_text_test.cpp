#include "doc-convert-core/table/table_cell_text.h"

#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/table/cell_mends.h"
#include "doc-convert-core/tests/drawn_invoice.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace doc::convert {
namespace {

using testing::FakeOcrEngine;
using testing::fillRect;
using testing::ocrLine;
using testing::solidPage;

// At this resolution a body line's font size in points equals its height in pixels.
constexpr double kPointPerPixelDpi = 72.0 * 0.78;

// The text detector is given the cell on a margin of its paper, at least 96
// pixels and a multiple of 32 each way, the cell's pixels in the middle.
int canvasSide(int side)
{
    return std::max(96, (side + 31) / 32 * 32);
}

TEST(TableCellTextTest, CellRasterBounds)
{
    struct Case {
        const char* name;
        Box box;
        int width, height; // the cell's crop
        double pageX, pageY; // page position of the crop's first pixel
    };
    const Case cases[] = {
        {"small cell, pad 2", {120, 50, 100, 40}, 104, 44, 118, 48},
        {"large cell, pad 4", {120, 50, 300, 200}, 308, 208, 116, 46},
        {"near the top-left corner", {1, 1, 40, 20}, 43, 23, 0, 0},
        {"past the right edge", {560, 50, 100, 40}, 42, 44, 558, 48},
    };
    for (const Case& c : cases) {
        PageImage page = solidPage(600, 400, Rgb24, 255, 255, 255);
        page.sourceId = "scan.tif";
        page.pageIndex = 3;
        fillRect(page, static_cast<int>(c.pageX), static_cast<int>(c.pageY), 1, 1, 10, 20, 30);
        FakeOcrEngine ocr;
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, c.box, ocr, text).code, 0) << c.name;
        ASSERT_EQ(ocr.rasters.size(), 1u) << c.name;
        const PageImage& raster = ocr.rasters[0];
        EXPECT_EQ(raster.width, canvasSide(c.width)) << c.name;
        EXPECT_EQ(raster.height, canvasSide(c.height)) << c.name;
        EXPECT_EQ(raster.pixelFormat, Rgb24) << c.name;
        EXPECT_EQ(raster.stride, 3 * raster.width) << c.name;
        EXPECT_EQ(raster.pageIndex, 3) << c.name;
        EXPECT_EQ(raster.sourceId, "scan.tif#cell") << c.name;
        EXPECT_DOUBLE_EQ(raster.widthPt, raster.width / 300.0 * 72.0) << c.name;
        const int offsetX = (canvasSide(c.width) - c.width) / 2;
        const int offsetY = (canvasSide(c.height) - c.height) / 2;
        const uint8_t* first = raster.ownedPixels.data() + offsetY * raster.stride + offsetX * 3;
        EXPECT_EQ(first[0], 10) << c.name;
        EXPECT_EQ(first[2], 30) << c.name;
        EXPECT_EQ(first[3], 255) << c.name;
        // The margin is the cell's paper.
        EXPECT_EQ(raster.ownedPixels[0], 255) << c.name;
    }

    // A page coarser than 300 dpi is enlarged to it: 150 dpi twice over.
    PageImage coarse = solidPage(300, 200, Rgb24, 255, 255, 255, 150.0);
    FakeOcrEngine ocr;
    TableCellText text;
    ASSERT_EQ(recognizeTableCellText(coarse, {100, 50, 100, 40}, ocr, text).code, 0);
    ASSERT_EQ(ocr.rasters.size(), 1u);
    EXPECT_EQ(ocr.rasters[0].width, canvasSide(2 * 104));
    EXPECT_DOUBLE_EQ(ocr.rasters[0].dpiY, 300.0);
}

// A neighbour's stroke the crop's margin takes in short of the cell (the
// last letter of a head set a padding before it, read as ":" before the
// cell's word), the point of a "!" with its stroke, and a letter's serifs
// one over another, are paper in what the recogniser is given; a rule down the crop's whole height, ink running
// on into the cell and a speck alone stay.
TEST(TableCellTextTest, ANeighboursStrokeInTheCropsMarginIsPaper)
{
    struct Case {
        const char* name;
        int x, y, width, height; // the mark on the page
        bool kept;
        int pointY = 0; // where a point two pixels high stands under it, if anywhere
    };
    // The cell spans (100, 100) to (300, 200); its crop, 2 pixels round it,
    // runs from x 98 to 301.
    const Case cases[] = {
        {"a letter's stroke left of the cell", 95, 130, 4, 30, false},
        {"a letter's stroke right of the cell", 301, 130, 4, 30, false},
        {"a \"!\" right of the cell", 301, 130, 4, 24, false, 160},
        {"a serifed letter's serifs right of the cell, its stem outside", 301, 130, 4, 2, false, 158},
        {"ink running on into the cell", 95, 130, 7, 30, true},
        {"a rule down the crop", 98, 60, 2, 180, true},
        {"a speck", 97, 150, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
        fillRect(page, 180, 135, 12, 30, 20, 20, 20); // the cell's own text
        fillRect(page, c.x, c.y, c.width, c.height, 20, 20, 20);
        if (c.pointY > 0) {
            fillRect(page, c.x, c.pointY, c.width, 2, 20, 20, 20);
        }
        FakeOcrEngine ocr;
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        ASSERT_EQ(ocr.rasters.size(), 1u);
        const PageImage& raster = ocr.rasters[0];
        const int offsetX = (canvasSide(204) - 204) / 2;
        const int offsetY = (canvasSide(104) - 104) / 2;
        const auto pixel = [&](int pageX, int pageY) {
            return raster.ownedPixels[(offsetY + pageY - 98) * raster.stride + (offsetX + pageX - 98) * 3];
        };
        const int inCrop = std::clamp(c.x, 98, 301);
        EXPECT_EQ(pixel(inCrop, c.y + c.height / 2) < 128, c.kept);
        if (c.pointY > 0) {
            EXPECT_EQ(pixel(inCrop, c.pointY) < 128, c.kept);
        }
        EXPECT_LT(pixel(185, 150), 128); // the cell's own text is never touched
    }
}

TEST(TableCellTextTest, RasterChannelsFromEveryFormat)
{
    for (const int format : {Gray8, Rgba32, Bgra32}) {
        PageImage page = solidPage(50, 50, format, 255, 255, 255);
        fillRect(page, 20, 20, 10, 10, 200, 100, 50);
        FakeOcrEngine ocr;
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {20, 20, 10, 10}, ocr, text).code, 0);
        const PageImage& raster = ocr.rasters.at(0);
        // The 14 x 14 crop from (18, 18) lies at (41, 41) on the 96 x 96 raster.
        const uint8_t* pixel = raster.ownedPixels.data() + 43 * raster.stride + 43 * 3; // page (20, 20)
        if (format == Gray8) {
            EXPECT_TRUE(pixel[0] == 200 && pixel[1] == 200 && pixel[2] == 200);
        } else {
            EXPECT_TRUE(pixel[0] == 200 && pixel[1] == 100 && pixel[2] == 50) << format;
        }
    }
}

TEST(TableCellTextTest, NoRecognitionWithoutCropOrResolution)
{
    PageImage page = solidPage(100, 100, Rgb24, 255, 255, 255);
    PageImage noDpi = page;
    noDpi.dpiY = 0.0;
    struct Case {
        const char* name;
        const PageImage* page;
        Box box;
    };
    const Case cases[] = {
        {"outside the page", &page, {150, 10, 20, 20}},
        {"no resolution", &noDpi, {10, 10, 20, 20}},
        {"not a number", &page, {std::nan(""), 10, 20, 20}},
    };
    for (const Case& c : cases) {
        FakeOcrEngine ocr;
        ocr.scripted = {ocrLine("never", 0, 0, 5, 5)};
        TableCellText text;
        text.text = "stale";
        EXPECT_EQ(recognizeTableCellText(*c.page, c.box, ocr, text).code, 0) << c.name;
        EXPECT_TRUE(ocr.rasters.empty()) << c.name;
        EXPECT_TRUE(text.text.empty()) << c.name;
        EXPECT_TRUE(text.style.fontFamily.empty()) << c.name;
        EXPECT_TRUE(text.lines.empty()) << c.name;
    }
}

TEST(TableCellTextTest, LinesOrderJoinAndPlacement)
{
    PageImage page = solidPage(600, 400, Rgb24, 255, 255, 255);
    FakeOcrEngine ocr;
    // The cell at (122, 50) is cropped from (120, 48), 104 x 44 pixels, and
    // lies at (12, 26) on its 128 x 96 raster: raster (x, y) is page
    // (108 + x, 22 + y).
    ocr.scripted = {ocrLine("B", 17, 29, 40, 10), ocrLine("", 12, 56, 20, 10), ocrLine("A", 72, 26, 30, 10)};
    TableCellText text;
    ASSERT_EQ(recognizeTableCellText(page, {122, 50, 100, 40}, ocr, text).code, 0);
    // B and A share most of their rows: pieces of one printed line, left to
    // right, one line of the cell a space between them; the empty line is
    // dropped.
    EXPECT_EQ(text.text, "B A");
    ASSERT_EQ(text.lines.size(), 1u);
    const OcrLine& line = text.lines[0];
    EXPECT_DOUBLE_EQ(line.x, 125);
    EXPECT_DOUBLE_EQ(line.y, 48);
    EXPECT_DOUBLE_EQ(line.width, 85);
    EXPECT_DOUBLE_EQ(line.height, 13);
    ASSERT_EQ(line.quad.size(), 4u);
    EXPECT_DOUBLE_EQ(line.quad[0].y, 51); // B's corners at the left, A's at the right
    EXPECT_DOUBLE_EQ(line.quad[2].x, 210);
    EXPECT_DOUBLE_EQ(line.quad[2].y, 58);
    ASSERT_EQ(line.words.size(), 1u);
    EXPECT_EQ(line.words[0].text, "B A");
    EXPECT_DOUBLE_EQ(line.words[0].x, 125);
    EXPECT_DOUBLE_EQ(line.words[0].width, 85);
    EXPECT_DOUBLE_EQ(line.words[0].confidence, 0.9);

    // Centres 5 apart sharing half their rows are two lines, top first.
    ocr.scripted = {ocrLine("second", 0, 5, 40, 10), ocrLine("first", 50, 0, 40, 10)};
    ASSERT_EQ(recognizeTableCellText(page, {122, 50, 100, 40}, ocr, text).code, 0);
    EXPECT_EQ(text.text, "first\nsecond");
    ASSERT_EQ(text.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(text.lines[1].x, 108);
    EXPECT_DOUBLE_EQ(text.lines[1].quad[2].y, 37);

    // Two fields of one line a photograph's slant set 8 pixels apart down
    // it, sharing most of their rows: left to right.
    ocr.scripted = {ocrLine("refund", 50, 0, 40, 30), ocrLine("total", 0, 8, 40, 30)};
    ASSERT_EQ(recognizeTableCellText(page, {122, 50, 100, 40}, ocr, text).code, 0);
    EXPECT_EQ(text.text, "total refund");

    // No lines at all: an empty text in the default cell style.
    ocr.scripted.clear();
    ASSERT_EQ(recognizeTableCellText(page, {122, 50, 100, 40}, ocr, text).code, 0);
    EXPECT_EQ(text.text, "");
    EXPECT_EQ(text.style.fontFamily, "SimSun");
    EXPECT_DOUBLE_EQ(text.style.fontSizePt, 10.5);
    EXPECT_EQ(text.style.color, "000000");
    EXPECT_TRUE(text.lines.empty());
}

// A dashed rule a head cell's box took in over its text, read as a run of
// dashes ("一一一一", "------", its last piece a lone "一"), is no line of
// the cell; dashes alone are a blank written out, and a lone "一" beside
// another word is a word.
TEST(TableCellTextTest, ADashedRuleReadInACellIsNoLineOfIt)
{
    PageImage page = solidPage(600, 400, Rgb24, 255, 255, 255);
    FakeOcrEngine ocr;
    struct Case {
        std::vector<const char*> lines; // top to bottom
        const char* text;
    };
    const Case cases[] = {
        {{"一一一一一一", "Price"}, "Price"},
        {{"------", "金额"}, "金额"},
        {{"一一一一一", "一", "Amount"}, "Amount"},
        {{"单价", "———"}, "单价"},
        {{"------"}, "------"},
        {{"一", "二"}, "一\n二"},
    };
    for (const Case& c : cases) {
        ocr.scripted.clear();
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            ocr.scripted.push_back(ocrLine(c.lines[i], 14, 22.0 + 16.0 * static_cast<double>(i), 60, 10));
        }
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {122, 50, 100, 56}, ocr, text).code, 0);
        EXPECT_EQ(text.text, c.text) << c.lines.front();
    }
}

// The foot of the row above's letters that a cell's box took in reads, surely
// enough, as a line of its own: a line under half as high as the cell's
// highest that runs out past the cell's edge is no line of it. A small line
// inside the cell, and a whole line the edge cuts, stay.
TEST(TableCellTextTest, TheSliverOfTheRowAboveIsNoLineOfTheCell)
{
    const PageImage page = solidPage(600, 400, Rgb24, 255, 255, 255);
    struct Case {
        const char* label;
        OcrLine first;
        const char* text;
    };
    // The cell's raster sets it 20 pixels down, 56 high.
    const Case cases[] = {
        {"a sliver over the top edge", ocrLine("开V/HPX田", 14, 14, 80, 9), "*计算机外部设备*无线键盘"},
        {"a small line inside", ocrLine("(元)", 14, 22, 30, 9), "(元)\n*计算机外部设备*无线键盘"},
        {"a whole line over the edge", ocrLine("税额", 14, 12, 60, 18), "税额\n*计算机外部设备*无线键盘"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeOcrEngine ocr;
        ocr.scripted = {c.first, ocrLine("*计算机外部设备*无线键盘", 14, 40, 90, 20)};
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {122, 50, 100, 56}, ocr, text).code, 0);
        EXPECT_EQ(text.text, c.text);
    }
}

// An item's name read with its first star lost, or with a speck by it read
// as a letter, gets the "*类别*名称" it was printed as; other stars stay.
TEST(TableCellTextTest, AnItemsNameGetsTheStarsItWasPrintedWith)
{
    PageImage page = solidPage(600, 400, Rgb24, 255, 255, 255);
    FakeOcrEngine ocr;
    const std::pair<const char*, const char*> cases[] = {
        {"办公用品*中性笔", "*办公用品*中性笔"},
        {"*y纸制品*复印纸", "*纸制品*复印纸"},
        {"*办公用品*中性笔", "*办公用品*中性笔"},
        {"210*285", "210*285"},
        {"A4*70g", "A4*70g"},
        {"纸*A4", "纸*A4"},
        {"规格*数量*单价", "规格*数量*单价"},
    };
    for (const auto& [read, mended] : cases) {
        ocr.scripted = {ocrLine(read, 14, 30, 80, 12)};
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {122, 50, 100, 40}, ocr, text).code, 0);
        EXPECT_EQ(text.text, mended) << read;
    }
}

// A column of cells, one a row from the top, each read as one line.
std::vector<TableCell> cellsDownColumn(int col, const std::vector<std::string>& texts)
{
    std::vector<TableCell> cells;
    for (std::size_t row = 0; row < texts.size(); ++row) {
        TableCell cell;
        cell.row = static_cast<int>(row);
        cell.col = col;
        cell.text = texts[row];
        // One word a line, as the cells are read.
        cell.lines = {ocrLine(texts[row], 0, 0, 40, 12)};
        cell.lines.front().words = {lineAsWord(cell.lines.front())};
        cells.push_back(std::move(cell));
    }
    return cells;
}

// A rate's "%" misread down a column of rates is the rate again; the same
// readings in a column of other figures, a rate no invoice prints, a
// column with one rate alone, or a contract's shares of a payment (no
// rate an invoice prints among them) stay as read.
TEST(TableCellTextTest, ARatesPercentMisreadDownItsColumnIsMended)
{
    const std::vector<std::string> rates = {"税率", "13%", "1396", "69", "90/n", "9%0", "6%", "157U", "8%0", "9", "10"};
    const std::vector<std::string> figures = {"金额", "1396", "69", "90"};
    const std::vector<std::string> lone = {"数量", "13%", "1396"};
    // A photograph's column at 200 dpi, none read as a rate, under its head.
    const std::vector<std::string> headed = {"税率", "606", "90%", "139", "10%"};
    std::vector<std::string> expected = {"税率", "13%", "13%", "6%", "9%", "9%", "6%", "157U", "8%0", "9", "10"};
    expected.insert(expected.end(), figures.begin(), figures.end());
    expected.insert(expected.end(), lone.begin(), lone.end());
    for (const char* text : {"税率", "6%", "9%", "13%", "10%"}) {
        expected.emplace_back(text);
    }
    const std::vector<std::string> shares = {"比例", "30%", "50%", "20%", "100%"};
    expected.insert(expected.end(), shares.begin(), shares.end());
    std::vector<TableCell> cells;
    for (std::vector<TableCell> col : {cellsDownColumn(6, rates), cellsDownColumn(5, figures), cellsDownColumn(4, lone),
                                       cellsDownColumn(7, headed), cellsDownColumn(8, shares)}) {
        cells.insert(cells.end(), col.begin(), col.end());
    }
    mendRatesDownTheirColumns(cells);
    ASSERT_EQ(cells.size(), expected.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].text, expected[i]) << i;
        EXPECT_EQ(cells[i].lines.front().text, expected[i]) << i;
        // Word sets the line's words.
        ASSERT_EQ(cells[i].lines.front().words.size(), 1u) << i;
        EXPECT_EQ(cells[i].lines.front().words.front().text, expected[i]) << i;
    }
}

// A row's number read as a letter between the numbers before and after it
// is that number ("A" for 4, "1O" for 10); a word that stands for no
// figure, a number out of step, a cell at the column's end and letters as
// many as no number's figures stay as read.
TEST(TableCellTextTest, ARowsNumberReadAsALetterDownItsColumnIsMended)
{
    struct Case {
        std::vector<std::string> read;
        std::vector<std::string> mended;
    };
    const Case cases[] = {
        {{"序号", "1", "2", "3", "A", "5"}, {"序号", "1", "2", "3", "4", "5"}},
        {{"8", "9", "1O", "11", "l2", "13"}, {"8", "9", "10", "11", "12", "13"}},
        {{"1", "2", "台", "4"}, {"1", "2", "台", "4"}},
        {{"1", "2", "A", "5"}, {"1", "2", "A", "5"}},
        {{"1", "2", "3", "A"}, {"1", "2", "3", "A"}},
        {{"9", "AA", "11"}, {"9", "AA", "11"}},
    };
    for (const Case& c : cases) {
        std::vector<TableCell> cells = cellsDownColumn(0, c.read);
        mendRowNumbersDownTheirColumns(cells);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].text, c.mended[i]) << c.read[i];
            EXPECT_EQ(cells[i].lines.front().text, c.mended[i]) << c.read[i];
            ASSERT_EQ(cells[i].lines.front().words.size(), 1u) << c.read[i];
            EXPECT_EQ(cells[i].lines.front().words.front().text, c.mended[i]) << c.read[i];
        }
    }
}

// An attendance sheet's rest days drawn as rings, read as "o" or "O"
// beside the row's ticks and crosses, are rings; a count's "0", a row with
// one mark alone, a blood type beside its label and a word stay as read.
TEST(TableCellTextTest, ARingReadAsALetterAmongTicksIsTheRing)
{
    struct Case {
        std::vector<std::string> read;
        std::vector<std::string> mended;
    };
    const Case cases[] = {
        {{"张伟", "√", "√", "o", "O", "×", "7"}, {"张伟", "√", "√", "○", "○", "×", "7"}},
        {{"李娜", "√", "√", "0", "√", "11"}, {"李娜", "√", "√", "0", "√", "11"}},
        {{"王芳", "√", "o", "事"}, {"王芳", "√", "o", "事"}},
        {{"血型", "O", "身高", "170"}, {"血型", "O", "身高", "170"}},
        {{"√", "×", "oo", "Oo"}, {"√", "×", "oo", "Oo"}},
    };
    for (const Case& c : cases) {
        // The row's cells left to right.
        std::vector<TableCell> cells = cellsDownColumn(0, c.read);
        for (TableCell& cell : cells) {
            std::swap(cell.row, cell.col);
        }
        mendRingsAmongMarks(cells);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].text, c.mended[i]) << c.read[i];
            ASSERT_EQ(cells[i].lines.front().words.size(), 1u) << c.read[i];
            EXPECT_EQ(cells[i].lines.front().words.front().text, c.mended[i]) << c.read[i];
        }
    }
}

// An amount read with the letter "Y" for its yuan sign gets the sign; a
// letter before anything but an amount with its two decimals stays.
TEST(TableCellTextTest, AnAmountsYuanSignReadAsTheLetterYIsTheSign)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Y436.05", "\xEF\xBF\xA5" "436.05"},
        {"Y1,250.00", "\xEF\xBF\xA5" "1,250.00"},
        {"Y12", "Y12"},
        {"Y3.5", "Y3.5"},
        {"YA.00", "YA.00"},
        {"Y1.2.30", "Y1.2.30"},
        {"XY1.00", "XY1.00"},
    };
    const PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
    for (const auto& [read, kept] : cases) {
        SCOPED_TRACE(read);
        FakeOcrEngine ocr;
        ocr.scripted = {ocrLine(read, 30, 30, 60, 20)};
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        EXPECT_EQ(text.text, kept);
    }
}

TEST(TableCellTextTest, CyclicLineOrderKeepsEveryLine)
{
    // Centres 3 apart rank by x, 6 apart by height: a before b before c
    // before a. Whatever order such lines end in, none is lost or repeated.
    PageImage page = solidPage(600, 400, Rgb24, 255, 255, 255);
    FakeOcrEngine ocr;
    for (int i = 0; i < 60; ++i) {
        const int k = i % 3;
        ocr.scripted.push_back(ocrLine("line" + std::to_string(i), 10.0 * k + 0.01 * i, 100.0 - 3.0 * k, 8, 10));
    }
    TableCellText text;
    ASSERT_EQ(recognizeTableCellText(page, {50, 50, 300, 200}, ocr, text).code, 0);
    std::vector<std::string> texts;
    for (const OcrLine& line : text.lines) {
        for (std::size_t from = 0; from <= line.text.size();) {
            const std::size_t space = std::min(line.text.find(' ', from), line.text.size());
            texts.push_back(line.text.substr(from, space - from));
            from = space + 1;
        }
    }
    ASSERT_EQ(texts.size(), 60u);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
}

TEST(TableCellTextTest, StyleFromLineSizesAndInk)
{
    struct Case {
        const char* name;
        std::vector<double> heights;
        double points;
    };
    const Case cases[] = {
        {"three lines", {9, 12, 10.5}, 10.5},
        {"two lines take the upper middle", {9, 12}, 12},
        {"an empty line still counts", {12, 9, 9}, 9},
    };
    for (const Case& c : cases) {
        // The cell is enlarged three times (to 300 dpi at most three times over).
        PageImage page = solidPage(400, 400, Rgb24, 255, 255, 255, kPointPerPixelDpi);
        FakeOcrEngine ocr;
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            ocr.scripted.push_back(ocrLine(i == 2 ? "" : "t", 0, 60.0 * i, 90, 3.0 * c.heights[i]));
        }
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {10, 10, 200, 100}, ocr, text).code, 0) << c.name;
        EXPECT_NEAR(text.style.fontSizePt, c.points, 1e-9) << c.name;
    }

    // A 50 x 20 line box is sampled at every pixel: 36 red pixels of 1000 give
    // coverage 0.2 and the red colour, 34 give 0.19 and leave black.
    for (const int inked : {36, 34}) {
        PageImage page = solidPage(400, 400, Rgb24, 255, 255, 255);
        fillRect(page, 108, 110, inked, 1, 200, 0, 0);
        FakeOcrEngine ocr;
        // The 204 x 64 crop from (98, 98) lies at (10, 16) on its 224 x 96 raster.
        ocr.scripted = {ocrLine("red", 20, 26, 50, 20)};
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 60}, ocr, text).code, 0);
        EXPECT_EQ(text.style.color, inked == 36 ? "C80000" : "000000") << inked;
    }
}

// A cell the text detector finds nothing in is read as the one line of its
// ink: a lone digit beside the cell's rules, or light text on a dark cell
// (given to the recogniser dark on light). Rules alone, or ink taller than
// a line, are read as nothing.
// The rules round the cell from (100, 100) to (300, 200).
void ruleCell(PageImage& page, uint8_t grey = 20)
{
    fillRect(page, 99, 99, 202, 2, grey, grey, grey);
    fillRect(page, 99, 199, 202, 2, grey, grey, grey);
    fillRect(page, 99, 99, 2, 102, grey, grey, grey);
    fillRect(page, 299, 99, 2, 102, grey, grey, grey);
}

TEST(TableCellTextTest, LoneLineWhenNothingIsDetected)
{
    struct Case {
        const char* name;
        bool dark;
        int inkHeight;
        bool read;
        double lean = 0.0;  // degrees the columns' rules lean
        bool stubs = false; // bits of the top rule a photograph's blur left under it
        bool dim = false;   // a dim photograph: grey paper, ink little darker
        bool grey = false;  // grey paper, the ink and rules a grey not half as dark again
        bool corner = false; // rules a photograph's blur washed out, a dark patch left against the edge
    };
    const Case cases[] = {
        {"a lone digit", false, 30, true},
        {"light text on a dark cell", true, 30, true},
        {"rules alone", false, 0, false},
        {"ink taller than a line", false, 150, false},
        {"a lone digit under the stubs of a blurred rule", false, 30, true, 0.0, true},
        {"a lone digit on a dim photograph", false, 30, true, 0.0, false, true},
        {"a lone digit between rules leaning 3 degrees", false, 30, true, 3.0},
        {"rules leaning 3 degrees alone", false, 0, false, 3.0},
        {"a grey digit on grey paper", false, 30, true, 0.0, false, false, true},
        {"a lone digit beside a dark patch against the cell's edge", false, 30, true, 0.0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t paper = c.dim ? 126 : c.grey ? 157 : 250;
        PageImage page = solidPage(400, 300, Rgb24, paper, paper, paper);
        // A cell from (100, 100) to (300, 200) with its rules.
        if (c.dark) {
            fillRect(page, 100, 100, 200, 100, 30, 50, 90);
        }
        if (c.corner) {
            fillRect(page, 282, 120, 28, 50, 60, 60, 60);
        } else if (c.lean == 0.0) {
            ruleCell(page, c.dim ? 57 : c.grey ? 110 : 20);
        } else {
            // The rows' rules straight, the columns' leaning as a photograph's
            // perspective leaves them on a page straightened by its rows:
            // thin, they run on past the cell's crop, aslant in it.
            fillRect(page, 60, 99, 280, 2, 20, 20, 20);
            fillRect(page, 60, 199, 280, 2, 20, 20, 20);
            cv::Mat pixels(page.height, page.width, CV_8UC3, page.ownedPixels.data(),
                           static_cast<std::size_t>(page.stride));
            const double drift = 90.0 * std::tan(c.lean * CV_PI / 180.0);
            for (const int x : {100, 300}) {
                cv::line(pixels, cv::Point(static_cast<int>(std::lround(x + drift)), 60),
                         cv::Point(static_cast<int>(std::lround(x - drift)), 240), cv::Scalar(20, 20, 20), 2);
            }
        }
        if (c.stubs) {
            for (const int x : {130, 170, 230}) {
                fillRect(page, x, 103, 6, 2, 20, 20, 20);
            }
        }
        if (c.inkHeight > 0) {
            const uint8_t ink = c.dark ? 245 : c.dim ? 85 : c.grey ? 105 : 20;
            fillRect(page, 110, 150 - c.inkHeight / 2, 12, c.inkHeight, ink, ink, ink);
        }
        FakeOcrEngine ocr;
        ocr.lineAnswer = [](const PageImage&) { return ocrLine("7", 0, 0, 1, 1, 0.9); };
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        ASSERT_EQ(ocr.lineCrops.size(), c.read ? 1u : 0u);
        EXPECT_EQ(text.text, c.read ? "7" : "");
        if (!c.read) {
            continue;
        }
        // The crop holds the digit dark on light, with a margin round it.
        const PageImage& crop = ocr.lineCrops[0];
        const uint8_t* middle = crop.ownedPixels.data() + (crop.height / 2) * crop.stride + (crop.width / 2) * 3;
        EXPECT_LT(middle[0] + 30, crop.ownedPixels[0]);
        // The line lies round the digit on the page.
        ASSERT_EQ(text.lines.size(), 1u);
        EXPECT_NEAR(text.lines[0].x, 110 - 6, 2.0);
        EXPECT_NEAR(text.lines[0].y, 135 - 6, 2.0);
        EXPECT_NEAR(text.lines[0].width, 12 + 12, 3.0);
    }
}

// A detected line's box that stops short of ink on its rows, a letter's
// space or less away (an amount's last digits, a name's leading star), is
// read again over all of it; the cell's rule beside the figures and a word a
// blank away are not taken in. A star the detector also read as a line of
// its own goes with the line that took it in.
TEST(TableCellTextTest, ALineIsReadOverTheInkItsBoxStoppedShortOf)
{
    struct Case {
        const char* name;
        bool star;
        bool farWord;
        int boxLeft;
        int boxRight;
        bool readAgain;
        bool starReadAlone;
    };
    const Case cases[] = {
        {"an amount's last digits", false, false, 230, 255, true, false},
        {"a name's leading star", true, false, 230, 285, true, false},
        {"a leading star also read alone", true, false, 230, 285, true, true},
        {"a box over all its ink", false, false, 230, 285, false, false},
        {"another word a blank away", false, true, 230, 285, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
        // A cell from (100, 100) to (300, 200) with its rules, four glyphs
        // set right against its right rule.
        ruleCell(page);
        for (const int x : {230, 245, 260, 275}) {
            fillRect(page, x, 135, 10, 30, 20, 20, 20);
        }
        if (c.star) {
            fillRect(page, 215, 138, 7, 8, 20, 20, 20);
        }
        if (c.farWord) {
            fillRect(page, 170, 135, 10, 30, 20, 20, 20);
        }
        FakeOcrEngine ocr;
        // The cell is cropped from (98, 98) on a 224 x 128 raster at (10, 12):
        // raster (x, y) is page (88 + x, 86 + y).
        ocr.scripted = {ocrLine("CUT", c.boxLeft - 88, 135 - 86, c.boxRight - c.boxLeft, 30)};
        if (c.starReadAlone) {
            ocr.scripted.push_back(ocrLine("\xE2\x98\x85", 215 - 88, 138 - 86, 7, 8));
        }
        ocr.lineAnswer = [](const PageImage&) { return ocrLine("READ", 0, 0, 1, 1, 0.9); };
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        ASSERT_EQ(ocr.lineCrops.size(), c.readAgain ? 1u : 0u);
        EXPECT_EQ(text.text, c.readAgain ? "READ" : "CUT");
        if (!c.readAgain) {
            continue;
        }
        // The crop runs from the first glyph to the last, on a margin of
        // paper short of the rule.
        ASSERT_EQ(text.lines.size(), 1u);
        const double first = c.star ? 215 : 230;
        EXPECT_NEAR(text.lines[0].x, first - 6, 2.0);
        EXPECT_NEAR(text.lines[0].x + text.lines[0].width, 285 + 6, 2.0);
        EXPECT_LT(text.lines[0].x + text.lines[0].width, 299);
    }
}

// A label set a character a line down the cell's left side (an invoice's
// "方信息" beside the buyer's tax number) is no line to grow across: the ink
// on its rows is the cell's other lines, and read across with them it drowns
// them. It heads the cell, where its first character stands.
TEST(TableCellTextTest, ALabelDownTheCellsSideIsReadDownItAndHeadsIt)
{
    PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
    ruleCell(page);
    for (const int y : {110, 140, 170}) {
        fillRect(page, 106, y, 16, 18, 20, 20, 20);
    }
    for (const int x : {140, 160, 180, 200, 220, 240, 260}) {
        fillRect(page, x, 128, 12, 16, 20, 20, 20);
    }
    for (const int x : {140, 160, 180, 200}) {
        fillRect(page, x, 158, 12, 16, 20, 20, 20);
    }
    FakeOcrEngine ocr;
    // Raster (x, y) is page (88 + x, 86 + y), as above.
    OcrLine column = ocrLine("\xE6\x96\xB9\xE4\xBF\xA1\xE6\x81\xAF", 106 - 88, 110 - 86, 16, 78, 0.99);
    column.words = {{"\xE6\x96\xB9", 106 - 88, 110 - 86, 16, 18, {}, 0.99},
                    {"\xE4\xBF\xA1", 106 - 88, 140 - 86, 16, 18, {}, 0.99},
                    {"\xE6\x81\xAF", 106 - 88, 170 - 86, 16, 18, {}, 0.99}};
    ocr.scripted = {column, ocrLine("LABEL", 140 - 88, 128 - 86, 132, 16, 0.99),
                    ocrLine("9133", 140 - 88, 158 - 86, 72, 16, 0.99)};
    ocr.lineAnswer = [](const PageImage&) { return ocrLine("DROWNED LABEL", 0, 0, 1, 1, 0.9); };
    TableCellText text;
    ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
    EXPECT_TRUE(ocr.lineCrops.empty());
    EXPECT_EQ(text.text, "\xE6\x96\xB9\xE4\xBF\xA1\xE6\x81\xAF\nLABEL\n9133");
}

// Which of a line's two readings a cell keeps when its box stopped short of
// a name's leading star: the one with more characters (not bytes: "家" for
// the star is no more than "*"), or of as many the surer, but for an
// amount's yuan sign the detected line read, nearly as surely, as "Y"; a
// doubtful reading again changes nothing.
TEST(TableCellTextTest, ALineReadAgainReplacesItOnlyWhenItReadsMore)
{
    struct Case {
        const char* detected;
        double detectedConfidence;
        const char* reread;
        double rereadConfidence;
        const char* kept;
    };
    const Case cases[] = {
        {"AB", 0.9, "*AB", 0.9, "*AB"},
        {"*AB", 0.99, "家AB", 0.9, "*AB"},
        {"家AB", 0.05, "*AB", 0.99, "*AB"},
        {"Y1.00", 0.94, "￥1.00", 0.97, "￥1.00"},
        {"Y1.00", 0.956, "￥1.00", 0.954, "￥1.00"},
        {"Y1.00", 0.956, "¥1.00", 0.954, "¥1.00"},
        {"天成", 0.9989, "大成", 0.9971, "天成"},
        {"YA", 0.956, "￥A", 0.954, "YA"},
        {"家AB", 0.05, "*AB", 0.3, "家AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.detected) + " / " + c.reread);
        PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
        ruleCell(page);
        for (const int x : {230, 245, 260, 275}) {
            fillRect(page, x, 135, 10, 30, 20, 20, 20);
        }
        fillRect(page, 215, 138, 7, 8, 20, 20, 20);
        FakeOcrEngine ocr;
        ocr.scripted = {ocrLine(c.detected, 230 - 88, 135 - 86, 55, 30, c.detectedConfidence)};
        const std::string reread = c.reread;
        const double confidence = c.rereadConfidence;
        ocr.lineAnswer = [&](const PageImage&) { return ocrLine(reread, 0, 0, 1, 1, confidence); };
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        ASSERT_EQ(ocr.lineCrops.size(), 1u);
        EXPECT_EQ(text.text, c.kept);
    }
}

// A line the detector finds over the cell's rule alone, read doubtfully (a
// narrow unit column's side as "L" beside its "台"), inside a surer line (a
// piece of it read twice) or out past the cell's edge (ink of the row above)
// is no text of the cell; a sure reading there, or a doubtful one over ink
// of its own within the cell, stays.
TEST(TableCellTextTest, ADoubtfulLineOverTheRuleOrInsideAnotherGoes)
{
    struct Case {
        const char* name;
        int left;
        double confidence;
        const char* text;
        int top = 135;
        int height = 30;
    };
    const Case cases[] = {
        {"a doubtful line over the rule", 96, 0.12, "台"},
        {"a sure line over the rule", 96, 0.9, "L 台"},
        {"a doubtful line over a glyph", 160, 0.12, "L 台"},
        {"a doubtful line inside a sure one", 240, 0.09, "台"},
        {"a sure line inside another", 240, 0.9, "台\nL"},
        {"a doubtful line out past the cell's top", 160, 0.48, "台", 92, 50},
        {"a sure line out past the cell's top", 160, 0.9, "L\n台", 92, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
        ruleCell(page);
        fillRect(page, 230, 135, 30, 30, 20, 20, 20);
        fillRect(page, 162, 135, 6, 30, 20, 20, 20);
        FakeOcrEngine ocr;
        // Raster (x, y) is page (88 + x, 86 + y), as above.
        ocr.scripted = {ocrLine("L", c.left - 88, c.top - 86, 10, c.height, c.confidence),
                        ocrLine("台", 230 - 88, 135 - 86, 30, 30, 1.0)};
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        EXPECT_EQ(text.text, c.text);
    }
}

// A cell's left rule read as a bracket or bar opening its line goes: the
// line's first ink is a letter, or only the rule's pieces (a scan broke it
// too short to be taken out as a rule) stand before it. A bracket printed
// before the letters is the line's own.
TEST(TableCellTextTest, ARuleReadAsAMarkBeforeTheTextGoes)
{
    struct Case {
        const char* name;
        const char* read;
        bool brokenRule;
        bool printedBracket;
        const char* text;
    };
    const Case cases[] = {
        {"a whole rule read as a bracket", "[技术", false, false, "技术"},
        {"a broken rule read as a bar", "|技术", true, false, "技术"},
        {"a whole rule read as a heavy bracket", "【技术", false, false, "技术"},
        {"a bracket printed before the letters", "[技术", true, true, "[技术"},
        {"no mark", "技术", true, false, "技术"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
        if (c.brokenRule) {
            fillRect(page, 99, 99, 202, 2, 20, 20, 20);
            fillRect(page, 99, 199, 202, 2, 20, 20, 20);
            fillRect(page, 299, 99, 2, 102, 20, 20, 20);
            for (const int top : {99, 137, 175}) {
                fillRect(page, 99, top, 2, 26, 20, 20, 20);
            }
        } else {
            ruleCell(page);
        }
        fillRect(page, 120, 135, 26, 30, 20, 20, 20);
        fillRect(page, 150, 135, 26, 30, 20, 20, 20);
        if (c.printedBracket) {
            fillRect(page, 111, 133, 3, 34, 20, 20, 20);
        }
        FakeOcrEngine ocr;
        // Raster (x, y) is page (88 + x, 86 + y), as above.
        ocr.scripted = {ocrLine(c.read, 96 - 88, 132 - 86, 84, 36, 0.95)};
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        EXPECT_EQ(text.text, c.text);
    }
}

// A dashed rule a head cell took in over its word, read as figures
// ("11100" over "单价"), goes: the line lies over nothing but flat pieces
// of ink. Figures over a word's own ink stay, and so does the rule's
// reading in a cell with no other line.
TEST(TableCellTextTest, ADashedRuleReadAsFiguresOverAHeadGoes)
{
    struct Case {
        const char* name;
        bool dashes; // the rule's dashes under the first line, else a word's ink
        bool head;   // the head's word under it
        const char* text;
    };
    const Case cases[] = {
        {"dashes over the head", true, true, "单价"},
        {"figures over their own ink", false, true, "11100\n单价"},
        {"the dashes alone", true, false, "11100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageImage page = solidPage(400, 300, Rgb24, 250, 250, 250);
        if (c.dashes) {
            for (int x = 110; x + 10 <= 290; x += 14) {
                fillRect(page, x, 104, 10, 3, 20, 20, 20);
            }
        } else {
            fillRect(page, 112, 102, 60, 10, 20, 20, 20);
        }
        FakeOcrEngine ocr;
        // Raster (x, y) is page (88 + x, 86 + y), as above.
        ocr.scripted = {ocrLine("11100", 110 - 88, 100 - 86, 180, 12, 0.9)};
        if (c.head) {
            fillRect(page, 130, 140, 26, 30, 20, 20, 20);
            fillRect(page, 160, 140, 26, 30, 20, 20, 20);
            ocr.scripted.push_back(ocrLine("单价", 128 - 88, 138 - 86, 60, 34, 0.95));
        }
        TableCellText text;
        ASSERT_EQ(recognizeTableCellText(page, {100, 100, 200, 100}, ocr, text).code, 0);
        EXPECT_EQ(text.text, c.text);
    }
}

// The invoice's head and item rows read as one table with the installed
// models: every cell (a lone digit the detector misses, a name whose star it
// cuts off, amounts set against their rules) reads as drawn, and as it reads
// on its own; a box off the page keeps its place, empty.
TEST(TableCellTextTest, ATablesCellsReadTogetherAsEachAlone)
{
    CoreOnnxOcrEngine engine;
    const Status init = testing::initializeWithInstalledModels(engine);
    ASSERT_EQ(init.code, 0) << init.message;
    const double dpi = 300.0;
    const testing::DrawnInvoice invoice = testing::drawInvoice(dpi, testing::kInvoiceInks[0].colour);
    std::vector<Box> boxes;
    std::vector<std::string> drawn;
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c + 1 < testing::kInvoiceColumns.size(); ++c) {
            const double x = testing::kInvoiceColumns[c] * dpi;
            boxes.push_back({x, (testing::kInvoiceItemsTop + r * testing::kInvoiceRowHeight) * dpi,
                             testing::kInvoiceColumns[c + 1] * dpi - x, testing::kInvoiceRowHeight * dpi});
            drawn.push_back(invoice.rows[r][c]);
        }
    }
    boxes.insert(boxes.begin() + 7, Box{-500, -500, 100, 50});
    drawn.insert(drawn.begin() + 7, "");

    std::vector<TableCellText> together;
    ASSERT_EQ(recognizeTableCellTexts(invoice.image, boxes, engine, together).code, 0);
    ASSERT_EQ(together.size(), boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::string text = together[i].text;
        std::erase(text, ' ');
        EXPECT_EQ(text, drawn[i]) << "cell " << i;
        TableCellText alone;
        ASSERT_EQ(recognizeTableCellText(invoice.image, boxes[i], engine, alone).code, 0);
        EXPECT_EQ(together[i].text, alone.text) << "cell " << i;
        ASSERT_EQ(together[i].lines.size(), alone.lines.size()) << "cell " << i;
        for (std::size_t l = 0; l < alone.lines.size(); ++l) {
            EXPECT_DOUBLE_EQ(together[i].lines[l].x, alone.lines[l].x) << "cell " << i;
            EXPECT_DOUBLE_EQ(together[i].lines[l].width, alone.lines[l].width) << "cell " << i;
            EXPECT_NEAR(together[i].lines[l].confidence, alone.lines[l].confidence, 1e-4) << "cell " << i;
        }
        EXPECT_EQ(together[i].style.fontSizePt, alone.style.fontSizePt) << "cell " << i;
    }
}

TEST(TableCellTextTest, EngineFailureIsPassedOn)
{
    PageImage page = solidPage(100, 100, Rgb24, 255, 255, 255);
    FakeOcrEngine ocr;
    ocr.failOnCall = 1;
    ocr.scripted = {ocrLine("lost", 0, 0, 10, 10)};
    TableCellText text;
    const Status status = recognizeTableCellText(page, {10, 10, 50, 50}, ocr, text);
    EXPECT_EQ(status.code, 4);
    EXPECT_EQ(status.message, "fake OCR failure");
    EXPECT_TRUE(text.text.empty());
    EXPECT_TRUE(text.lines.empty());
}

} // namespace
} // namespace doc::convert
