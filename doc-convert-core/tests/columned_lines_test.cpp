#include "doc-convert-core/converter/columned_lines.h"
#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/tests/exported_sheet.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"
#include "doc-convert-core/tests/wordml_order.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

// Read lines as the recogniser gives them: a text and its box.
struct PlacedText {
    const char* text;
    double x;
    double y;
    double width;
};

std::vector<OcrLine> readLines(const std::vector<PlacedText>& placed)
{
    std::vector<OcrLine> lines;
    for (const PlacedText& p : placed) {
        OcrLine line;
        line.text = p.text;
        line.x = p.x;
        line.y = p.y;
        line.width = p.width;
        line.height = 30.0;
        lines.push_back(line);
    }
    return lines;
}

// A receipt's items are one table over its heads and items, its totals
// under a wider step left out, also where the recogniser ran a row's
// figures into one word or the detector a row into one line; labelled
// totals, a contents page's numbers and a justified paragraph ending in a
// figure are none.
TEST(ColumnedLinesTest, ItemsSetInColumnsAreATableAndOtherAlignedTextIsNot)
{
    struct Case {
        const char* name;
        std::vector<PlacedText> lines;
        std::size_t tables;
        double top;
        double bottom;
        std::size_t rows = 4; // the heads' and the items'
    };
    const std::vector<Case> cases{
        {"receipt",
         {{"No. 14900260", 36, 131, 273},
          {"Item", 34, 325, 92},
          {"Qty Price Amount", 459, 322, 453},
          {"Coffee beans 1 kg", 36, 379, 347},
          {"4 25.48 101.92", 505, 380, 405},
          {"Office chair", 34, 433, 226},
          {"1 53.36 53.36", 503, 433, 407},
          // The recogniser read a whole row as one line.
          {"Shipping and hand 5 65.62 328.10", 35, 489, 872},
          {"TOTAL", 36, 570, 120},
          {"662.81", 775, 570, 132}},
         1, 322, 519},
        // A photographed slip's figures set a figure apart, read as one
        // word but in the first row.
        {"receipt, figures read run together",
         {{"品名", 31, 292, 75},
          {"数单价金额", 344, 298, 306},
          {"无线键盘", 35, 349, 140},
          {"2 1.34 2.68", 355, 352, 294},
          {"咨询服务费", 35, 400, 177},
          {"126.7426.74", 358, 406, 292},
          {"无线键盘", 34, 453, 142},
          {"346.65139.95", 358, 459, 290},
          {"合计：169.37", 33, 529, 615}},
         1, 292, 489},
        // A scanned slip of two items, the first read whole as one line.
        {"two items, one read whole",
         {{"收银员：7092", 36, 245, 234},
          {"品名", 34, 322, 76},
          {"数单价　金额", 342, 318, 309},
          {"国内道路货物5 59.19 295.95", 37, 375, 612},
          {"国内道路货物", 38, 434, 222},
          {"4   6.49   25.96", 360, 430, 292},
          {"合计", 36, 515, 76},
          {"321.91", 536, 516, 113}},
         1, 318, 464, 3},
        // Specks between a row's figures read as "±".
        {"figures parted by specks",
         {{"品名", 29, 317, 82},
          {"数单价金额", 338, 310, 312},
          {"咨询服务费", 35, 373, 187},
          {"5±71.95±359.7", 353, 367, 296},
          {"中性笔", 34, 428, 114},
          {"2 44.94 89.88", 356, 421, 294},
          {"合计：1152.31", 33, 529, 615}},
         1, 310, 458, 3},
        // At a lower resolution the detector reads every row whole: under
        // heads ending on the figures' edge, still the items.
        {"every row read whole, under heads",
         {{"品名", 22, 214, 50},
          {"数 单价金额", 228, 212, 206},
          {"国内道路货物5 59.19 295.9", 25, 250, 410},
          {"国内道路货物4 6.49  25.96", 25, 289, 410},
          {"合计", 24, 343, 50},
          {"321.91", 357, 344, 76}},
         1, 212, 319, 3},
        // A packing list's rows end in the cartons' measures after their
        // weights, set far apart: some read whole, some in two lines.
        {"packing list",
         {{"Carton No.", 168, 330, 136},
          {"Description", 442, 331, 143},
          {"Qty (pcs) N.W. (kg) G.W. (kg) Meas. (cm)", 729, 331, 537},
          {"1-40 Stainless steel saucepan 18 cm 960 672.0 736.0 52x38x34", 162, 408, 1103},
          {"41-75 Stainless steel saucepan 20 cm 700 595.0 651.0 56x40x36", 159, 485, 1106},
          {"76-110 Glass lid 20 cm", 160, 565, 336},
          {"1,400 490.0 532.0 48x48x30", 774, 566, 490},
          {"111-130 Silicone spatula set (3 pcs)", 162, 645, 471},
          {"1,200 144.0 166.0 45x32x28", 774, 644, 491},
          {"131-142 Bamboo cutting board, large", 162, 725, 484},
          {"240 384.0 402.0 60x42x30", 794, 724, 471},
          {"TOTAL: 142 CARTONS", 318, 806, 281},
          {"4,500 2,285.0 2,487.0", 773, 802, 332}},
         1, 330, 755, 6},
        // Photographed, its rows rising across the page: each item's name
        // shares its baseline with the count beside it, not with the
        // weights at the right, which the recogniser read first.
        {"packing list, rows rising",
         {{"Carton No.", 275, 531, 199},
          {"Description", 684, 522, 215},
          {"Qty (pcs) N.W. (kg) G.W. (kg) Meas. (cm)", 1110, 515, 806},
          {"672.0 736.0 52x38x34", 1375, 609, 538},
          {"960", 1210, 621, 67},
          {"1-40 Stainless steel saucepan 18 cm", 260, 633, 750},
          {"490.0 532.0 48x48x30", 1370, 694, 539},
          {"1,400", 1177, 706, 100},
          {"76-110 Glass lid 20 cm", 260, 718, 501},
          {"144.0 166.0 45x32x28", 1372, 779, 536},
          {"1,200", 1174, 791, 100},
          {"111-130 Silicone spatula set (3 pcs)", 263, 803, 690},
          {"TOTAL: 142 CARTONS", 491, 880, 422},
          {"4,500 2,285.0 2,487.0", 1168, 875, 498}},
         1, 515, 833, 4},
        // An office suite's purchase order, its rows set three and a half
        // lines apart (a cell's padding over and under each), its subtotal
        // at the right under the items.
        {"rows set wide apart",
         {{"Item Description", 162, 393, 314},
          {"Qty Unit Unit Price Line Total", 948, 393, 619},
          {"A-1021 Stainless steel hose clamp 40 mm", 166, 500, 571},
          {"200 pcs", 952, 500, 107},
          {"0.85", 1284, 500, 57},
          {"170.00", 1482, 500, 85},
          {"A-2210 Food-grade silicone gasket DN50", 166, 607, 561},
          {"60 pcs", 970, 607, 87},
          {"3.40", 1285, 607, 56},
          {"204.00", 1481, 607, 86},
          {"B-0417 Conveyor belt cleaner, 600 mm", 165, 714, 538},
          {"2 set", 983, 714, 73},
          {"286.50", 1255, 714, 85},
          {"573.00", 1481, 714, 86},
          {"Subtotal", 1156, 821, 111},
          {"1,145.00", 1462, 821, 106}},
         1, 393, 744},
        // A folio's entries, each a date and a name, then a charge: one
        // figure a row under heads, the last of which stands over the
        // credits further right.
        {"a folio's dated entries",
         {{"Date", 158, 476, 62},
          {"Description", 389, 479, 139},
          {"Charges", 1272, 486, 97},
          {"Credits", 1497, 486, 83},
          {"14/12/2026 Room charge - Deluxe Sea View", 161, 563, 606},
          {"189.00", 1286, 570, 83},
          {"14/12/2026 Restaurant - Dinner", 161, 635, 464},
          {"64.50", 1300, 642, 70},
          {"15/12/2026 Minibar", 160, 708, 319},
          {"12.80", 1300, 714, 67},
          {"16/12/2026 Laundry service", 160, 781, 410},
          {"22.00", 1297, 786, 69}},
         1, 476, 816, 5},
        // Its dates spelled ("08 Dec 2026", read apart from the names), a
        // payment in the credits and the balance under the charges.
        {"a folio's entries dated in words",
         {{"Date", 116, 400, 68},
          {"Description", 444, 398, 159},
          {"Charges", 1196, 402, 110},
          {"Credits", 1438, 404, 97},
          {"08 Dec 2026", 121, 445, 157},
          {"Room 1207 Deluxe King", 448, 442, 315},
          {"189.00", 1218, 448, 82},
          {"08 Dec 2026", 122, 493, 155},
          {"Restaurant - dinner", 449, 494, 254},
          {"64.30", 1233, 496, 67},
          {"Dec 9, 2026", 122, 540, 154},
          {"Minibar", 448, 537, 109},
          {"12.50", 1233, 543, 67},
          {"10 December 2026", 122, 590, 230},
          {"Visa ****4821", 451, 590, 166},
          {"454.80", 1448, 592, 78},
          {"Balance", 451, 640, 100},
          {"0.00", 1247, 640, 53}},
         1, 398, 670, 6},
        // A credit's negative figures read against the unit before them,
        // the column gap lost: still an item of three figures.
        {"credit note, negative figures run into the unit",
         {{"Ref Description", 157, 519, 271},
          {"Qty Unit Unit price Amount", 1151, 522, 424},
          {"CN-01 Returned goods: A4 copier paper 80 g, damaged in transit", 157, 596, 888},
          {"20box 24.50 490.00", 1162, 593, 413},
          {"CN-02 Price correction, toner cartridge TN-2420 (invoice INV-30817) 6 pcs-3.75-22.50", 160, 677, 1415},
          {"CN-03 Freight charge refunded", 161, 758, 426},
          {"1 lot 35.00 35.00", 1180, 754, 395},
          {"CN-04 Ring binders 2-ring, wrong colour supplied", 162, 836, 672},
          {"48 pcs 1.95 93.60", 1162, 834, 413},
          {"Subtotal", 942, 916, 114},
          {"596.10", 1479, 916, 96}},
         1, 519, 866, 5},
        // A photographed bank statement's entries under their heads, each
        // ending in the other party's name (or, for interest, the balance),
        // on no common edge; the recogniser read each date with its summary
        // as one word. The layout drew no table, and Excel was refused.
        {"a statement's entries ending in names",
         {{"交易日期摘要", 110, 344, 283},
          {"收入支出", 692, 348, 234},
          {"余额对方户名", 1071, 352, 155},
          {"2026-10-02工资", 112, 396, 291},
          {"12,350.00", 618, 399, 127},
          {"58,412.36 上海联创科技有限公司", 997, 401, 394},
          {"2026-10-05房租", 114, 448, 289},
          {"4,800.00 53,612.36 张建国", 809, 451, 401},
          {"2026-10-08快捷支付", 116, 499, 341},
          {"236.50 53,375.86财付通支付科技有限公司", 838, 503, 579},
          {"2026-10-12转账", 116, 550, 289},
          {"2,000.00", 629, 553, 118},
          {"55,375.86 李晓红", 997, 555, 213},
          {"2026-10-15信用卡还款", 118, 605, 367},
          {"6,128.44 49,247.42 本行信用卡中心", 811, 605, 502},
          {"2026-10-21利息", 118, 653, 285},
          {"18.27", 673, 655, 73},
          {"49,265.69", 997, 656, 123},
          {"2026-10-28水电燃气", 120, 704, 339},
          {"312.80 48,952.89上海市电力公司", 840, 706, 473},
          {"本期收入合计：14,368.27", 115, 755, 316}},
         1, 344, 736, 8},
        // Two such entries are no table.
        {"two dated entries",
         {{"2026-10-02工资", 112, 396, 291},
          {"58,412.36 上海联创科技有限公司", 997, 401, 394},
          {"2026-10-05房租", 114, 448, 289},
          {"53,612.36 张建国", 997, 451, 213}},
         0, 0, 0},
        {"dated notes with counts",
         {{"2026-12-01 Site visit, north wing", 160, 563, 606},
          {"3", 1330, 570, 20},
          {"2026-12-04 Site visit, south wing", 160, 635, 606},
          {"5", 1330, 642, 20}},
         0, 0, 0},
        {"every row read whole, no heads",
         {{"国内道路货物5 59.19 295.9", 25, 250, 410},
          {"国内道路货物4 6.49  25.96", 25, 289, 410}},
         0, 0, 0},
        {"labelled totals",
         {{"合计：", 36, 512, 76}, {"519.59", 534, 512, 115}, {"实收：", 35, 567, 75}, {"550.00", 535, 567, 113}},
         0, 0, 0},
        {"contents",
         {{"1 Getting started", 100, 200, 300}, {"3 7", 800, 200, 40},
          {"2 Scanning pages", 100, 255, 280}, {"12 14", 800, 255, 40},
          {"3 Exporting", 100, 310, 200}, {"21 30", 800, 310, 40}},
         0, 0, 0},
        {"justified paragraph",
         {{"The dose is raised by 0.5 mg a day to 2.5", 100, 200, 740},
          {"mg, and lowered in steps of 1.25 to 0.75", 100, 255, 740}},
         0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<OcrLine> lines = readLines(c.lines);
        if (std::string(c.name) == "a folio's dated entries") {
            // The heads read as one line: "Charges" ends on the figures' edge in its word.
            lines[2].words = {lineAsWord(lines[2]), lineAsWord(lines[3])};
            lines[2].text = "Charges Credits";
            lines[2].width = lines[3].x + lines[3].width - lines[2].x;
            lines.erase(lines.begin() + 3);
        }
        const std::vector<ColumnedLines> tables = tablesOfColumnedLines(lines);
        ASSERT_EQ(tables.size(), c.tables) << c.name;
        if (c.tables == 1) {
            EXPECT_TRUE(tables[0].headed) << c.name;
            EXPECT_EQ(tables[0].rows.size(), c.rows) << c.name;
            EXPECT_DOUBLE_EQ(tables[0].box.y, c.top) << c.name;
            EXPECT_DOUBLE_EQ(tables[0].box.y + tables[0].box.height, c.bottom) << c.name;
        }
    }
}

// An invoice's totals set beside its terms: the terms' first line read
// with the VAT's label, a wrapped line under it that ends in no figure,
// then more totals. Two runs of totals are found; the second takes no row
// of the first as its head, or Word and Excel hold that row twice.
TEST(ColumnedLinesTest, TablesOfColumnedLinesShareNoRow)
{
    const std::vector<OcrLine> lines = readLines({
        {"Total HT", 945, 747, 110},
        {"1 954,00", 1440, 747, 130},
        {"Reglement par virement : IBAN FR76 3000 4000 0312 3456 TVA 20 %", 164, 808, 903},
        {"291,80", 1466, 812, 104},
        {"7890 143. Penalites de retard : trois fois le taux legal.", 165, 842, 752},
        {"TVA 10 %", 943, 909, 124},
        {"49,50", 1476, 912, 94},
        {"Total TTC", 940, 986, 128},
        {"2 295,30", 1440, 990, 130},
    });
    const std::vector<ColumnedLines> tables = tablesOfColumnedLines(lines);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_LE(tables[0].box.y + tables[0].box.height, tables[1].box.y);
}

struct Receipt {
    const char* name;
    const char* family;
    double widthMm;
    std::vector<double> columns; // shares of the width
    std::vector<std::vector<std::string>> rows; // the heads, then the items
    std::vector<std::string> above;
    std::vector<std::pair<std::string, std::string>> totals;
};

// Draws a text with its left end at x, or its right end when `alignRight`,
// on the baseline, and gives its box.
QRectF drawText(QPainter& painter, const std::string& text, double x, double baseline, bool alignRight)
{
    const QString line = QString::fromStdString(text);
    const double advance = painter.fontMetrics().horizontalAdvance(line);
    const QPointF at(alignRight ? x - advance : x, baseline);
    painter.drawText(at, line);
    return painter.fontMetrics().boundingRect(line).toRectF().translated(at);
}

// A line the recogniser read: a text and its box.
OcrLine readingOf(const std::string& text, const QRectF& box)
{
    OcrLine line;
    line.text = text;
    line.x = box.x();
    line.y = box.y();
    line.width = box.width();
    line.height = box.height();
    return line;
}

// A drawn slip, the lines the recogniser reads on it (a row's figures as one
// line) and where each head and item cell's text stands across.
struct DrawnReceipt {
    PageImage page;
    std::vector<OcrLine> lines;
    std::vector<std::vector<std::pair<double, double>>> spans; // [row][column]: left, right
};

// A till slip at 300 dpi: the shop's lines, a dashed rule, the heads and
// items (names left, figures right-aligned in their columns, no rule between
// them), a dashed rule, the totals a step lower. `shaded` lays a
// photograph's shadow over the lower left of the items.
DrawnReceipt drawReceipt(const Receipt& receipt, bool shaded = false)
{
    testing::ensureGuiApplication();
    constexpr double dpi = 300.0;
    constexpr double mm = dpi / 25.4;
    constexpr double pitch = 4.3 * mm;
    const double width = receipt.widthMm * mm;
    const double height = (20.0 + 4.3 * (receipt.above.size() + receipt.rows.size() + receipt.totals.size())) * mm;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    image.fill(QColor(250, 250, 247));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QString::fromLatin1(receipt.family));
    font.setPixelSize(static_cast<int>(8.5 * dpi / 72.0 + 0.5));
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 22));
    DrawnReceipt drawn;
    const double left = 3.0 * mm;
    const double right = width - 3.0 * mm;
    const auto write = [&](const std::string& text, double x, double baseline, bool alignRight) {
        return drawText(painter, text, x, baseline, alignRight);
    };
    const auto read = [&](const std::string& text, const QRectF& box) { drawn.lines.push_back(readingOf(text, box)); };
    const auto dashed = [&](double y) {
        QPen pen(QColor(20, 20, 22), 0.2 * mm);
        pen.setDashPattern({5.0, 4.0});
        painter.setPen(pen);
        painter.drawLine(QPointF(2.0 * mm, y), QPointF(width - 2.0 * mm, y));
        painter.setPen(QColor(20, 20, 22));
    };
    double baseline = 8.0 * mm;
    for (const std::string& line : receipt.above) {
        read(line, write(line, left, baseline, false));
        baseline += pitch;
    }
    dashed(baseline - 0.6 * pitch);
    baseline += 1.0 * mm;
    const double itemsTop = baseline - pitch;
    for (const std::vector<std::string>& row : receipt.rows) {
        double x = 2.0 * mm;
        QRectF figures;
        std::string figuresText;
        drawn.spans.emplace_back();
        for (std::size_t c = 0; c < row.size(); ++c) {
            x += receipt.columns[c] * (width - 4.0 * mm);
            const QRectF box = write(row[c], c == 0 ? left : x, baseline, c > 0);
            drawn.spans.back().emplace_back(box.left(), box.right());
            if (c == 0) {
                read(row[c], box);
            } else {
                figures = figures.isNull() ? box : figures.united(box);
                figuresText += (c > 1 ? " " : "") + row[c];
            }
        }
        read(figuresText, figures);
        baseline += pitch;
    }
    if (shaded) {
        // Darker towards the lower left, its edge across the rows' gutters.
        QLinearGradient shadow(QPointF(0.0, baseline), QPointF(0.5 * width, itemsTop + pitch));
        shadow.setColorAt(0.0, QColor(0, 0, 0, 110));
        shadow.setColorAt(0.6, QColor(0, 0, 0, 90));
        shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
        painter.fillRect(QRectF(0.0, itemsTop + pitch, width, baseline - itemsTop - pitch), shadow);
    }
    dashed(baseline - 0.6 * pitch);
    baseline += 2.5 * mm;
    for (const auto& [label, value] : receipt.totals) {
        read(label, write(label, left, baseline, false));
        read(value, write(value, right, baseline, true));
        baseline += pitch;
    }
    painter.end();
    drawn.page = testing::pageFromImage(image, dpi);
    return drawn;
}

const std::vector<Receipt>& drawnReceipts()
{
    static const std::vector<Receipt> receipts{
        {"en80", "DejaVu Sans", 80.0, {0.44, 0.14, 0.2, 0.22},
         {{"Item", "Qty", "Price", "Amount"},
          {"Coffee beans 1 kg", "4", "25.48", "101.92"},
          {"Office chair", "1", "53.36", "53.36"},
          {"Software licence", "2", "18.68", "37.36"}},
         {"No. 14900260", "Date: 26/05/2026"},
         {{"TOTAL", "192.64"}, {"CASH", "200.00"}}},
        {"zh58", "Noto Sans CJK SC", 58.0, {0.44, 0.14, 0.2, 0.22},
         {{"品名", "数", "单价", "金额"},
          {"无线键盘", "5", "66.23", "331.15"},
          {"技术服务费", "4", "47.11", "188.44"},
          {"中性笔", "2", "29.71", "59.42"}},
         {"单号：6314177070", "收银员：1670"},
         {{"合计：", "579.01"}, {"实收：", "600.00"}}},
    };
    return receipts;
}

// The columns of a drawn slip's items, plain and under a shadow: one cell a
// row for each head, every drawn text inside its own column, no edge at the
// paper round a decimal point, none under the shadow.
TEST(ColumnedLinesTest, ColumnsPartBetweenFiguresNotRoundTheirDecimalPoints)
{
    for (const Receipt& receipt : drawnReceipts()) {
        for (const bool shaded : {false, true}) {
            const DrawnReceipt drawn = drawReceipt(receipt, shaded);
            const std::string name = std::string(receipt.name) + (shaded ? " shaded" : "");
            const std::vector<ColumnedLines> tables = tablesOfColumnedLines(drawn.lines);
            ASSERT_EQ(tables.size(), 1u) << name;
            ASSERT_TRUE(tables[0].headed) << name;
            ASSERT_EQ(tables[0].rows.size(), receipt.rows.size()) << name;
            const std::vector<Box> cells = columnedLinesCells(drawn.page, tables[0]);
            const std::size_t columns = receipt.rows[0].size();
            ASSERT_EQ(cells.size(), receipt.rows.size() * columns) << name;
            for (std::size_t r = 0; r < receipt.rows.size(); ++r) {
                for (std::size_t c = 0; c < columns; ++c) {
                    const Box& cell = cells[r * columns + c];
                    const auto [from, to] = drawn.spans[r][c];
                    EXPECT_LE(cell.x, from + 1.0) << name << " " << receipt.rows[r][c];
                    EXPECT_GE(cell.x + cell.width, to - 1.0) << name << " " << receipt.rows[r][c];
                }
            }
        }
    }
}

// A card statement's entries, each a date and a name, then a debit or a
// credit, the first a credit (a payment), under heads. A photograph's blur
// took the points of the credits' few figures, leaving paper as wide as a
// figure gap where they stood ("812" | "40" read as "812.40"). The entries
// are one table whichever edge a row's figure ends on, and the paper under
// the one head "Credit" parts no column. So too where one entry alone is a
// credit (a folio's payment): a last column as sparse as a speck's
// allowance is a column under its head.
TEST(ColumnedLinesTest, AStatementsDebitsAndCreditsAreColumnsWhateverTheirPointsLeave)
{
    testing::ensureGuiApplication();
    for (const std::vector<int>& credited : {std::vector<int>{0, 3}, std::vector<int>{3}}) {
        SCOPED_TRACE(credited.size() == 1 ? "one credit" : "two credits");
        constexpr double dpi = 300.0;
        QImage image(1800, 700, QImage::Format_RGB888);
        image.fill(QColor(250, 250, 247));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(37);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 22));
        std::vector<OcrLine> lines;
        const auto draw = [&](const std::string& text, double x, double baseline, bool alignRight) {
            return drawText(painter, text, x, baseline, alignRight);
        };
        const auto read = [&](const std::string& text, const QRectF& box) { lines.push_back(readingOf(text, box)); };
        read("Date", draw("Date", 40, 90, false));
        read("Transaction", draw("Transaction", 400, 90, false));
        read("Debit", draw("Debit", 1400, 90, true));
        read("Credit", draw("Credit", 1700, 90, true));
        std::pair<double, double> credits{1e9, 0.0}; // where the credits' pieces stand across
        for (int r = 0; r < 6; ++r) {
            const double baseline = 170.0 + 70.0 * r;
            const std::string date = "0" + std::to_string(r + 1) + "/11/2026";
            const QRectF dated = draw(date, 40, baseline, false);
            const QRectF named = draw("Card payment", 400, baseline, false);
            read(date + " Card payment", dated.united(named));
            if (std::find(credited.begin(), credited.end(), r) != credited.end()) {
                const QRectF cents = draw("40", 1700, baseline, true);
                const QRectF units = draw("812", cents.left() - 0.7 * 37, baseline, true);
                read("812.40", units.united(cents));
                credits = {std::min(credits.first, units.left()), std::max(credits.second, cents.right())};
            } else {
                read("64.18", draw("64.18", 1400, baseline, true));
            }
        }
        painter.end();
        const PageImage page = testing::pageFromImage(image, dpi);
        const std::vector<ColumnedLines> tables = tablesOfColumnedLines(lines);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_TRUE(tables[0].headed);
        EXPECT_EQ(tables[0].rows.size(), 7u);
        std::vector<double> edges;
        for (const Box& cell : columnedLinesCells(page, tables[0])) {
            if (std::find(edges.begin(), edges.end(), cell.x) == edges.end()) {
                edges.push_back(cell.x);
            }
        }
        EXPECT_EQ(edges.size(), 4u); // the dates, the names, the debits and the credits
        for (const double x : edges) {
            EXPECT_FALSE(x > credits.first && x < credits.second) << x;
        }
    }
}

// Items at 200 and 300 dpi, set as a word processor sets a table: each
// column as wide as its widest text and a cell's padding either side. A
// credit note: the short reference column a padding's width from the goods'
// names (the detector reads each row's reference and name as one line),
// bold heads over right-aligned columns set a word space apart where a head
// is wider than its units ("Qty Unit"). A purchase order: a right-aligned
// count before its left-aligned unit, their bold heads set tighter than the
// cells ("QtyUnit", nearer than a word space). Each column stands apart,
// every drawn text inside its own, and no edge touches a head's letters.
TEST(ColumnedLinesTest, AShortReferenceAndHeadsSetCloseAreColumnsOfTheirOwn)
{
    testing::ensureGuiApplication();
    struct Layout {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        std::vector<bool> alignedRight;
        std::size_t fill;     // the column taking the width the others leave
        std::size_t named;    // the columns read as one line with the names
        double padding;       // points either side of a cell's text
        double spare;         // points a column is wider than its widest text and padding
        std::size_t tight;    // the column whose head and the next one's stand closer to their edge
        double headPadding;   // points between those heads and their edge
        int clear;            // pixels of paper either side of an edge over the heads
    };
    const std::vector<Layout> layouts{
        {"credit note",
         {{"Ref", "Description", "Qty", "Unit", "Unit price", "Amount"},
          {"CN-01", "Returned goods: A4 copier paper 80 g, damaged in transit", "20", "box", "24.50", "490.00"},
          {"CN-02", "Price correction, toner cartridge TN-2420", "6", "pcs", "-3.75", "-22.50"},
          {"CN-03", "Freight charge refunded", "1", "lot", "35.00", "35.00"},
          {"CN-04", "Ring binders 2-ring, wrong colour supplied", "48", "pcs", "1.95", "93.60"}},
         {false, false, true, true, true, true},
         1,
         2,
         3.0,
         0.0,
         2,
         3.0,
         2},
        {"purchase order",
         {{"Line", "Part no.", "Description", "Qty", "Unit", "Price", "Total"},
          {"1", "BRG-6204", "Ball bearing 20x47x14", "200", "pcs", "2.85", "570.00"},
          {"2", "SEA-0412", "Oil seal 40x62x8", "150", "pcs", "1.40", "210.00"},
          {"3", "BLT-M8-30", "Hex bolt M8 x 30, zinc", "1000", "pcs", "0.09", "90.00"},
          {"4", "GRS-EP2", "Grease EP2, 400 g cartridge", "24", "ea", "6.20", "148.80"},
          {"5", "VBT-A42", "V-belt A42", "30", "ea", "4.75", "142.50"}},
         {false, false, false, true, false, true, true},
         2,
         3,
         2.25,
         8.0,
         3,
         0.75,
         1}};
    for (const Layout& layout : layouts) {
        const std::vector<std::vector<std::string>>& rows = layout.rows;
        const std::vector<bool>& alignedRight = layout.alignedRight;
        for (const double dpi : {200.0, 300.0}) {
            SCOPED_TRACE(std::string(layout.name) + " at " + std::to_string(static_cast<int>(dpi)));
            const double pt = dpi / 72.0;
            const double width = 8.3 * dpi;
            QImage image(static_cast<int>(width), static_cast<int>(0.4 * dpi + rows.size() * 18.0 * pt),
                         QImage::Format_RGB888);
            image.fill(QColor(250, 250, 247));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(static_cast<int>(std::lround(9.5 * pt)));
            QFont bold = font;
            bold.setBold(true);
            // The columns' widths: the widest text and the padding; the names
            // take what the others leave.
            const double padding = layout.padding * pt;
            const double left = 0.8 * dpi;
            const double right = width - 0.6 * dpi;
            std::vector<double> widths(alignedRight.size(), 0.0);
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const QFontMetricsF metrics(r == 0 ? bold : font);
                for (std::size_t c = 0; c < widths.size(); ++c) {
                    widths[c] = std::max(widths[c], metrics.horizontalAdvance(QString::fromStdString(rows[r][c])) +
                                                        2.0 * padding + layout.spare * pt);
                }
            }
            widths[layout.fill] = right - left;
            for (std::size_t c = 0; c < widths.size(); ++c) {
                widths[layout.fill] -= c == layout.fill ? 0.0 : widths[c];
            }
            std::vector<OcrLine> lines;
            std::vector<std::vector<std::pair<double, double>>> spans(rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                painter.setFont(r == 0 ? bold : font);
                painter.setPen(QColor(20, 20, 22));
                const double baseline = 0.25 * dpi + r * 18.0 * pt;
                double x = left;
                QRectF named;
                QRectF figured;
                std::string name;
                std::string figures;
                for (std::size_t c = 0; c < widths.size(); ++c) {
                    const std::string& text = rows[r][c];
                    const bool tight = r == 0 && (c == layout.tight || c == layout.tight + 1);
                    const double inset = tight ? layout.headPadding * pt : padding;
                    const QRectF box = alignedRight[c] ? drawText(painter, text, x + widths[c] - inset, baseline, true)
                                                       : drawText(painter, text, x + inset, baseline, false);
                    spans[r].emplace_back(box.left(), box.right());
                    QRectF& line = c < layout.named ? named : figured;
                    std::string& read = c < layout.named ? name : figures;
                    line = line.isNull() ? box : line.united(box);
                    read += (read.empty() ? "" : " ") + text;
                    x += widths[c];
                }
                lines.push_back(readingOf(name, named));
                lines.push_back(readingOf(figures, figured));
            }
            painter.end();
            const PageImage page = testing::pageFromImage(image, dpi);
            const std::vector<ColumnedLines> tables = tablesOfColumnedLines(lines);
            ASSERT_EQ(tables.size(), 1u);
            ASSERT_TRUE(tables[0].headed);
            ASSERT_EQ(tables[0].rows.size(), rows.size());
            const std::vector<Box> cells = columnedLinesCells(page, tables[0]);
            ASSERT_EQ(cells.size(), rows.size() * widths.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                for (std::size_t c = 0; c < widths.size(); ++c) {
                    const Box& cell = cells[r * widths.size() + c];
                    EXPECT_LE(cell.x, spans[r][c].first + 1.0) << rows[r][c];
                    EXPECT_GE(cell.x + cell.width, spans[r][c].second - 1.0) << rows[r][c];
                }
            }
            // Paper either side of each edge over the heads.
            const Box& heads = tables[0].rows.front();
            for (std::size_t c = 1; c < widths.size(); ++c) {
                const int edge = static_cast<int>(std::lround(cells[c].x));
                for (int y = static_cast<int>(heads.y); y < static_cast<int>(heads.y + heads.height); ++y) {
                    for (int x = edge - layout.clear; x <= edge + layout.clear; ++x) {
                        ASSERT_GT(qGray(image.pixel(x, y)), 160) << "edge " << c << " at " << edge << " over " << x;
                    }
                }
            }
        }
    }
}

// Figures cut in two at their point or a thousands mark, read as two cells
// beside each other (a photographed statement's sparse "Paid in" column,
// its points lost to the blur, read by the paper between its digits), and
// pairs of cells that are no figure's halves.
TEST(ColumnedLinesTest, CellsHoldingAFiguresHalvesAreFound)
{
    struct Case {
        const char* left;
        const char* right;
        bool halves;
    };
    const Case cases[] = {
        {"2,940.", ".00", true},     {"23.", "99", true},        {"1", ".87", true},
        {"1,", "140.00", true},      {"1，", "140．00", true},   {"¥1,140.", "00", true},
        {"1.", "500", false},        {"No.", "29136365", false}, {"12", "00", false},
        {"2,940.00", "7,556.47", false}, {"Paid", "in", false},  {"4.", "Desk lamp", false},
    };
    for (const Case& c : cases) {
        RecognizedTable table;
        table.rows = 2;
        table.cols = 3;
        table.cells = {{.row = 0, .col = 0, .text = "Paid out"}, {.row = 0, .col = 1, .text = "Paid in"},
                       {.row = 1, .col = 0, .text = "500.00"},   {.row = 1, .col = 1, .text = c.left},
                       {.row = 1, .col = 2, .text = c.right}};
        EXPECT_EQ(splitsAFigure(table), c.halves) << c.left << " | " << c.right;
        // Cells of two rows are no halves of one figure.
        table.cells[4].row = 0;
        table.cells[4].col = 2;
        EXPECT_FALSE(splitsAFigure(table)) << c.left << " | " << c.right;
    }
}

// A till slip the layout finds no table on exported to Excel: its heads and
// items come out as a table, a cell a field, every digit of each amount
// kept, and its totals under them, each label beside its sum. The narrow
// Chinese slip sets its figures close, a gap a digit and a half wide, which
// the cell detector ran together.
TEST(ColumnedLinesTest, TillSlipExportsItsItemsAsATable)
{
    ConversionOptions options;
    options.modelsRoot = testing::installedModelsRoot();
    options.inferenceThreads = 2;
    const DocumentConverter converter;
    for (const Receipt& receipt : drawnReceipts()) {
        const testing::TempDir dir;
        const auto path = dir.path() / "receipt.xlsx";
        const OfficeConversionResult result = converter.convertXlsx({drawReceipt(receipt).page}, path, options);
        ASSERT_EQ(result.status.code, 0) << receipt.name << ": " << result.status.message;
        const auto zip = testing::readZip(path);
        ASSERT_TRUE(zip.has_value()) << receipt.name;
        ASSERT_EQ(zip->contents.count("xl/worksheets/sheet1.xml"), 1u) << receipt.name;
        std::vector<std::vector<std::string>> rows = testing::sheetRows(zip->contents.at("xl/worksheets/sheet1.xml"));
        std::string read;
        for (std::vector<std::string>& row : rows) {
            for (std::string& cell : row) {
                std::erase(cell, ' ');
                read += "[" + cell + "]";
            }
            read += "\n";
        }
        const auto head = std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& row) {
            return !row.empty() && row[0] == receipt.rows[0][0];
        });
        ASSERT_NE(head, rows.end()) << receipt.name << "\n" << read;
        const auto first = static_cast<std::size_t>(head - rows.begin());
        ASSERT_GE(rows.size(), first + receipt.rows.size()) << receipt.name << "\n" << read;
        for (std::size_t r = 0; r < receipt.rows.size(); ++r) {
            std::vector<std::string> drawn = receipt.rows[r];
            std::erase(drawn[0], ' ');
            std::vector<std::string> cells = rows[first + r];
            cells.resize(drawn.size());
            EXPECT_EQ(cells, drawn) << receipt.name << "\n" << read;
        }
        // Each total a row under the items: its label, then its sum, every
        // digit (the layout's box of the 80 mm slip's "192.64" starts after
        // the "1"), alone in the next cell.
        for (const auto& [label, value] : receipt.totals) {
            std::string name = label;
            name = name.substr(0, std::min(name.find(':'), name.find("：")));
            const auto total = std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(first + receipt.rows.size()),
                                            rows.end(), [&](const std::vector<std::string>& row) {
                                                return !row.empty() && row[0] == name;
                                            });
            ASSERT_NE(total, rows.end()) << receipt.name << " " << label << "\n" << read;
            ASSERT_GE(total->size(), 2u) << receipt.name << " " << label << "\n" << read;
            EXPECT_EQ((*total)[1], value) << receipt.name << " " << label << "\n" << read;
            EXPECT_TRUE(std::all_of(total->begin() + 2, total->end(),
                                    [](const std::string& cell) { return cell.empty(); }))
                << receipt.name << " " << label << "\n" << read;
        }
    }
}

// A packing list's carton numbers under a head wider than they are: the
// head reaches into the gutter between them and the goods, leaving less
// paper there than a word space, but the paper between the two heads runs
// on past the gutter. The numbers are a column of their own.
TEST(ColumnedLinesTest, AHeadWiderThanItsColumnLeavesItsGutter)
{
    testing::ensureGuiApplication();
    constexpr double dpi = 200.0;
    QImage image(1400, 420, QImage::Format_RGB888);
    image.fill(QColor(250, 250, 247));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(10.0 * dpi / 72.0 + 0.5));
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 22));
    std::vector<OcrLine> lines;
    // Draws the words at their places on one baseline and reads them as one
    // line, as the recogniser reads a row set close.
    const auto row = [&](const std::vector<std::pair<std::string, double>>& words, double baseline, bool alone) {
        QRectF box;
        std::string text;
        for (const auto& [word, x] : words) {
            const QString line = QString::fromStdString(word);
            const double at = x < 0.0 ? -x - painter.fontMetrics().horizontalAdvance(line) : x;
            painter.drawText(QPointF(at, baseline), line);
            const QRectF drawn = painter.fontMetrics().boundingRect(line).toRectF().translated(at, baseline);
            if (alone) {
                lines.push_back({});
                lines.back().text = word;
                lines.back().x = drawn.x();
                lines.back().y = drawn.y();
                lines.back().width = drawn.width();
                lines.back().height = drawn.height();
                continue;
            }
            box = box.isNull() ? drawn : box.united(drawn);
            text += (text.empty() ? "" : " ") + word;
        }
        if (!alone) {
            lines.push_back({});
            lines.back().text = text;
            lines.back().x = box.x();
            lines.back().y = box.y();
            lines.back().width = box.width();
            lines.back().height = box.height();
        }
    };
    // The goods start a hair right of the numbers' head, a line's height
    // and more right of the widest number; their head stands further on.
    const double numbers = 40.0 + painter.fontMetrics().horizontalAdvance(QStringLiteral("131-142"));
    const double goods = 40.0 + painter.fontMetrics().horizontalAdvance(QStringLiteral("Carton No.")) + 8.0;
    ASSERT_GE(goods - numbers, painter.fontMetrics().height());
    // Negative places are right edges: figures stand right-aligned.
    row({{"Carton No.", 40.0}, {"Description", goods + 120.0}, {"Qty", -760.0}, {"N.W. (kg)", -1000.0}}, 80.0, true);
    const std::vector<std::pair<const char*, const char*>> items{
        {"1-40", "Saucepan 18 cm"}, {"41-75", "Saucepan 20 cm"}, {"76-110", "Glass lid"}, {"131-142", "Cutting board"}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double baseline = 160.0 + 70.0 * static_cast<double>(i);
        row({{items[i].first, 40.0}, {items[i].second, goods}}, baseline, false);
        row({{std::to_string(100 * (i + 1)), -760.0}, {std::to_string(20 * (i + 3)) + ".5", -1000.0}}, baseline, false);
    }
    painter.end();
    const std::vector<ColumnedLines> tables = tablesOfColumnedLines(lines);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_TRUE(tables[0].headed);
    const std::vector<Box> cells = columnedLinesCells(testing::pageFromImage(image, dpi), tables[0]);
    ASSERT_EQ(cells.size(), 4u * tables[0].rows.size());
    // The second column starts in the gutter before the goods.
    EXPECT_GT(cells[1].x, numbers - 1.0);
    EXPECT_LT(cells[1].x, goods);
}

// A statement of account's entries, each a date, a document number, a
// summary and sums, under heads. The paper either side of the numbers'
// hyphen, a thin stroke in a close face, is as wide as a figure gap and
// lines up down the rows: it parts no column ("XS2611-" | "-012").
TEST(ColumnedLinesTest, ACodesHyphenPartsNoColumn)
{
    testing::ensureGuiApplication();
    constexpr double dpi = 200.0;
    QImage image(1500, 480, QImage::Format_RGB888);
    image.fill(QColor(250, 250, 247));
    QPainter painter(&image);
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(static_cast<int>(10.0 * dpi / 72.0 + 0.5));
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 22));
    std::vector<OcrLine> lines;
    // Negative places are right edges: sums stand right-aligned. Each text
    // is read as a line of its own, boxed to its ink.
    const auto put = [&](const std::string& text, double x, double baseline) {
        const QString line = QString::fromStdString(text);
        const double at = x < 0.0 ? -x - painter.fontMetrics().horizontalAdvance(line) : x;
        painter.drawText(QPointF(at, baseline), line);
        const QRectF ink = painter.fontMetrics().tightBoundingRect(line).toRectF().translated(at, baseline);
        lines.push_back(readingOf(text, ink));
        return ink;
    };
    put("Date", 40, 80);
    put("No.", 200, 80);
    put("Summary", 560, 80);
    put("Charged", -1100, 80);
    put("Balance", -1400, 80);
    // A scan leaves the hyphen a pixel deep.
    const auto code = [&](const std::string& before, const std::string& after, double baseline) {
        const QRectF first = put(before, 200, baseline);
        const double width = painter.fontMetrics().horizontalAdvance(QStringLiteral("-"));
        const double middle = baseline - 0.3 * font.pixelSize();
        painter.drawLine(QPointF(first.right() + 2.0, middle), QPointF(first.right() + width + 1.0, middle));
        const QRectF second = put(after, first.right() + width + 3.0, baseline);
        lines.pop_back();
        lines.back().text = before + "-" + after;
        lines.back().width = second.right() - first.left();
        return first.united(second);
    };
    const std::pair<const char*, const char*> codes[] = {
        {"XS2611", "012"}, {"SK2611", "004"}, {"XS2611", "031"}, {"TH2611", "002"}};
    std::vector<QRectF> coded;
    for (int r = 0; r < 4; ++r) {
        const double baseline = 150.0 + 70.0 * r;
        put("11-0" + std::to_string(r + 2), 40, baseline);
        coded.push_back(code(codes[r].first, codes[r].second, baseline));
        put("Cartons, five-ply", 560, baseline);
        put(std::to_string(2 + r) + ",540.00", -1100, baseline);
        put(std::to_string(30 + r) + ",260.00", -1400, baseline);
    }
    painter.end();
    const std::vector<ColumnedLines> tables = tablesOfColumnedLines(lines);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_TRUE(tables[0].headed);
    std::vector<double> edges;
    for (const Box& cell : columnedLinesCells(testing::pageFromImage(image, dpi), tables[0])) {
        if (std::find(edges.begin(), edges.end(), cell.x) == edges.end()) {
            edges.push_back(cell.x);
        }
    }
    EXPECT_EQ(edges.size(), 5u);
    for (const double x : edges) {
        for (const QRectF& code : coded) {
            EXPECT_FALSE(x > code.left() && x < code.right()) << x;
        }
    }
}

// A packing list set by an office suite, its table unruled, exported to
// Excel: the carton numbers and the goods are columns of their own (a gutter
// among the names, between two heads), and the weights' heads, set a word
// space apart over wider gutters, are parted between their words.
TEST(ColumnedLinesTest, APackingListsColumnsAreItsCellsInExcel)
{
    const std::vector<std::vector<std::string>> rows = testing::exportedSheetRows("office_packing_list_200.png", 200.0);
    const std::string read = testing::bracketedRows(rows);
    const std::vector<std::vector<std::string>> expected{
        {"Carton No.", "Description", "Qty (pcs)", "N.W. (kg)", "G.W. (kg)", "Meas. (cm)"},
        {"1-40", "Stainless steel saucepan 18 cm", "960", "672.0", "736.0", "52x38x34"},
        {"76-110", "Glass lid 20 cm", "1,400", "490.0", "532.0", "48x48x30"},
    };
    for (const std::vector<std::string>& row : expected) {
        const bool found = std::any_of(rows.begin(), rows.end(), [&](std::vector<std::string> cells) {
            std::erase_if(cells, [](const std::string& cell) { return cell.empty(); });
            return cells == row;
        });
        EXPECT_TRUE(found) << row[0] << "\n" << read;
    }
}

} // namespace
} // namespace doc::convert
