// Till slips, bills and orders whose text stands round their items' table:
// their heading, fields and totals are rows of the workbook as a form's
// are, where a report's prose is not.
#include "doc-convert-core/office/form_text_rows.h"
#include "doc-convert-core/office/workbook_plan.h"
#include "doc-convert-core/tests/planned_document.h"
#include "doc-convert-core/tests/sheet_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

using testing::line;
using testing::plannedParagraph;
using testing::sheetRows;

// A till slip as analysis leaves it: the shop's name and the slip's number
// and date over the items' table, the totals and the thanks under it. The
// English slip reads its number run into its label and its totals "TOTAL
// 275.50" in one paragraph; the Chinese one prints each label with a colon
// at the left and its sum at the right, read apart, run together or a space
// between.
PageAnalysis tillSlip(bool chinese)
{
    PageAnalysis page = testing::plannedPage(0);
    testing::addTable(page, testing::plannedTable({35, 320, 870, 160}, 3, 4,
                                                  {{0, 0, 1, 1, "Item"},
                                                   {0, 1, 1, 1, "Qty"},
                                                   {0, 2, 1, 1, "Price"},
                                                   {0, 3, 1, 1, "Amount"},
                                                   {1, 0, 1, 1, "Desk lamp LED"},
                                                   {1, 1, 1, 1, "5"},
                                                   {1, 2, 1, 1, "53.02"},
                                                   {1, 3, 1, 1, "265.10"},
                                                   {2, 0, 1, 1, "Wireless mouse"},
                                                   {2, 1, 1, 1, "2"},
                                                   {2, 2, 1, 1, "5.20"},
                                                   {2, 3, 1, 1, "10.40"}}));
    if (chinese) {
        page.paragraphs = {
            line("瑞丰超市", 200, 60, 280),
            line("单号：8856487711", 35, 130, 400),
            line("日期：2026-08-01 20:18", 35, 180, 450),
            line("合计：", 35, 520, 90),
            line("275.50", 760, 520, 140),
            line("实收300.00", 35, 570, 865),
            line("找零 ¥24.50", 35, 620, 865),
            line("谢谢惠顾，欢迎再次光临", 120, 700, 500),
        };
        return page;
    }
    page.paragraphs = {
        line("Granite Systems Inc.", 200, 60, 500),
        plannedParagraph(1, {35, 130, 400, 100}, {"No.29136365", "Date: 12/08/2026", "Till: 17"}),
        plannedParagraph(1, {35, 510, 870, 120}, {"TOTAL 275.50", "CASH 300.00", "CHANGE 24.50"}),
        line("Thank you for shopping with us", 150, 700, 600),
    };
    return page;
}

// Only the items' table reached the workbook: the English slip, no form,
// lost its shop, number, date and the sums paid, as did the Chinese one
// whose labels and sums were read as two paragraphs down the slip; the
// Chinese one read line by line kept its lines, but its sums ran into their
// labels in one cell. A report whose table is followed by prose ending in
// sums keeps its table alone.
TEST(FormTextRowsTest, TillSlipsKeepTheirHeadingAndTotalsAroundTheItems)
{
    const std::vector<std::vector<std::string>> items = {
        {"Item", "Qty", "Price", "Amount"},
        {"Desk lamp LED", "5", "53.02", "265.10"},
        {"Wireless mouse", "2", "5.20", "10.40"},
    };
    const auto around = [&](std::vector<std::vector<std::string>> above,
                            const std::vector<std::vector<std::string>>& below) {
        above.insert(above.end(), items.begin(), items.end());
        above.insert(above.end(), below.begin(), below.end());
        return above;
    };
    PageAnalysis report = tillSlip(false);
    report.paragraphs[2] = plannedParagraph(1, {35, 510, 870, 120},
                                            {"Sales in the north rose by 12 % to 1,204.50,",
                                             "and exports fell to 310.25",
                                             "while imports came to 95.10"});
    PageAnalysis columns = tillSlip(true);
    columns.paragraphs.erase(columns.paragraphs.begin() + 3, columns.paragraphs.begin() + 7);
    columns.paragraphs.insert(columns.paragraphs.begin() + 3,
                              {plannedParagraph(1, {35, 510, 90, 150}, {"合计", "实收", "找零"}),
                               plannedParagraph(1, {760, 505, 140, 150}, {"129.05", "150.00", "20.95"})});
    // A photograph's dashed rules read as strokes: inside the table's box a
    // blank row, a rule over the heads and one under the items (a stroke of
    // it alone in a cell), a blank row; one more rule under the box. A blank
    // row between items stays.
    PageAnalysis photographed = tillSlip(false);
    RecognizedTable& ruled = photographed.tables.front();
    for (TableCell& cell : ruled.cells) {
        cell.row += 2;
    }
    const char* const over[] = {"一-一-一一一-一一", "", "一一一一一一一一1", "一一一一一一一"};
    const char* const under[] = {"一一一一一一一一一一", "一一一一一一一一一", "", "一"};
    for (int c = 0; c < 4; ++c) {
        for (const auto& [row, text] : {std::pair{1, over[c]}, std::pair{5, under[c]}}) {
            TableCell rule;
            rule.row = row;
            rule.col = c;
            rule.text = text;
            ruled.cells.push_back(rule);
        }
    }
    ruled.rows = 7;
    ruled.rowHeights.assign(7, 32.0);
    PageAnalysis spaced = photographed;
    for (TableCell& cell : spaced.tables.front().cells) {
        cell.row += cell.row >= 4 ? 1 : 0;
    }
    spaced.tables.front().rows = 8;
    PageAnalysis ruledInside = spaced;
    TableCell inside;
    inside.row = 4;
    inside.rowSpan = 1;
    inside.text = "- - - - - - - -";
    ruledInside.tables.front().cells.push_back(inside);
    // The table's region took in the lines over its heads, as the layout
    // draws a slip's: they stay the slip's lines, over the items.
    PageAnalysis reaching = tillSlip(false);
    RecognizedTable& reached = reaching.tables.front();
    reached.bbox.height += reached.bbox.y - 125.0;
    reached.bbox.y = 125.0;
    std::vector<std::vector<std::string>> spacedItems = items;
    spacedItems.insert(spacedItems.begin() + 2, std::vector<std::string>{});
    photographed.paragraphs.push_back(line("——————————————", 35, 490, 860));
    // A field's value ending in a figure stays whole after its label.
    PageAnalysis terms = tillSlip(false);
    terms.paragraphs[1] =
        plannedParagraph(1, {35, 130, 400, 100}, {"No.29136365", "Date: 12/08/2026", "Terms: Net 30"});
    // A tax's label names its rate: still a label before its sum.
    PageAnalysis taxed = tillSlip(false);
    taxed.paragraphs[2] = plannedParagraph(1, {35, 510, 870, 120},
                                           {"TOTAL 275.50", "VAT 20% 45.92", "Sales tax (8.875%) 22.32"});
    // A card's masked number ends in figures: no sum.
    PageAnalysis card = tillSlip(false);
    card.paragraphs[2] =
        plannedParagraph(1, {35, 510, 870, 120}, {"TOTAL 275.50", "VISA **** 4821", "CHANGE 0.00"});
    // A credit note's sums are credits: in brackets, or after a minus.
    PageAnalysis credit = tillSlip(false);
    credit.paragraphs[2] = plannedParagraph(1, {35, 510, 870, 120},
                                            {"Subtotal (294.10)", "GST 10% -29.41", "Total credit (323.51)"});
    // A credit note under a letterhead, no field on it: its sums, set apart
    // from their labels, after their currency's code.
    PageAnalysis coded = tillSlip(false);
    coded.paragraphs = {
        line("Northfield Office Supplies Ltd", 35, 60, 500),
        plannedParagraph(1, {35, 130, 400, 100}, {"14 Canal Street", "Leeds LS2 7DT"}),
        line("Subtotal", 35, 520, 200),
        line("GBP 596.10", 700, 520, 200),
        line("Total credit", 35, 570, 200),
        line("GBP 715.32", 700, 570, 200),
    };
    // A German invoice's: cents after a comma, the sign after the figures,
    // the tax's rate a space from its percent sign.
    PageAnalysis german = tillSlip(false);
    german.paragraphs[2] = plannedParagraph(
        1, {35, 510, 870, 120}, {"Nettobetrag 1.487,00 €", "zzgl. 19 % USt. 282,53 €", "Rechnungsbetrag 1.769,53€"});
    // The customer's street beside the slip's number and date.
    german.paragraphs.push_back(plannedParagraph(2, {500, 130, 300, 67}, {"Lindenallee 7", "Bahnhof 2"}));
    struct Case {
        const char* name;
        PageAnalysis page;
        std::vector<std::vector<std::string>> rows;
    };
    const Case cases[] = {
        {"German invoice's totals", german,
         around({{"Granite Systems Inc."},
                 {"No.", "29136365", "Lindenallee 7"},
                 {"Date", "12/08/2026", "Bahnhof 2"},
                 {"Till", "17"}},
                {{"Nettobetrag", "1.487,00 €"},
                 {"zzgl. 19 % USt.", "282,53 €"},
                 {"Rechnungsbetrag", "1.769,53€"},
                 {"Thank you for shopping with us"}})},
        {"English credit note", credit,
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}},
                {{"Subtotal", "(294.10)"},
                 {"GST 10%", "-29.41"},
                 {"Total credit", "(323.51)"},
                 {"Thank you for shopping with us"}})},
        {"English credit note, its sums after their currency's code", coded,
         around({{"Northfield Office Supplies Ltd"}, {"14 Canal Street"}, {"Leeds LS2 7DT"}},
                {{"Subtotal", "GBP 596.10"}, {"Total credit", "GBP 715.32"}})},
        {"English slip paid by card", card,
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}},
                {{"TOTAL", "275.50"},
                 {"VISA **** 4821"},
                 {"CHANGE", "0.00"},
                 {"Thank you for shopping with us"}})},
        {"English slip, its taxes named by their rates", taxed,
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}},
                {{"TOTAL", "275.50"},
                 {"VAT 20%", "45.92"},
                 {"Sales tax (8.875%)", "22.32"},
                 {"Thank you for shopping with us"}})},
        {"English slip", tillSlip(false),
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}},
                {{"TOTAL", "275.50"},
                 {"CASH", "300.00"},
                 {"CHANGE", "24.50"},
                 {"Thank you for shopping with us"}})},
        {"English slip, its dashed rules read as text", photographed,
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}},
                {{"TOTAL", "275.50"},
                 {"CASH", "300.00"},
                 {"CHANGE", "24.50"},
                 {"Thank you for shopping with us"}})},
        {"English slip, its table's region over the lines above", reaching,
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}},
                {{"TOTAL", "275.50"},
                 {"CASH", "300.00"},
                 {"CHANGE", "24.50"},
                 {"Thank you for shopping with us"}})},
        {"English slip, a blank row between its items", spaced,
         [&] {
             std::vector<std::vector<std::string>> rows = {
                 {"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}};
             rows.insert(rows.end(), spacedItems.begin(), spacedItems.end());
             rows.insert(rows.end(), {{"TOTAL", "275.50"},
                                      {"CASH", "300.00"},
                                      {"CHANGE", "24.50"},
                                      {"Thank you for shopping with us"}});
             return rows;
         }()},
        {"English slip, a rule between its items", ruledInside,
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Till", "17"}},
                {{"TOTAL", "275.50"},
                 {"CASH", "300.00"},
                 {"CHANGE", "24.50"},
                 {"Thank you for shopping with us"}})},
        {"English slip, a field's value ending in a figure", terms,
         around({{"Granite Systems Inc."}, {"No.", "29136365"}, {"Date", "12/08/2026"}, {"Terms", "Net 30"}},
                {{"TOTAL", "275.50"},
                 {"CASH", "300.00"},
                 {"CHANGE", "24.50"},
                 {"Thank you for shopping with us"}})},
        {"Chinese slip", tillSlip(true),
         around({{"瑞丰超市"}, {"单号", "8856487711"}, {"日期", "2026-08-01 20:18"}},
                {{"合计", "275.50"}, {"实收", "300.00"}, {"找零", "¥24.50"}, {"谢谢惠顾，欢迎再次光临"}})},
        {"Chinese slip, its totals read as two paragraphs", columns,
         around({{"瑞丰超市"}, {"单号", "8856487711"}, {"日期", "2026-08-01 20:18"}},
                {{"合计", "129.05"}, {"实收", "150.00"}, {"找零", "20.95"}, {"谢谢惠顾，欢迎再次光临"}})},
        {"report", report, items},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheetRows(c.page), c.rows) << c.name;
    }
}

// A purchase order whose totals the table holds as its last rows, its
// buyer's and supplier's addresses set as paragraphs of short lines: its
// heading, addresses and fields stay in the workbook round the table, as a
// slip's do, where a report's prose would not.
TEST(FormTextRowsTest, AnOrdersTextStaysWhenItsTableEndsInItsTotals)
{
    PageAnalysis page = testing::plannedPage(0);
    testing::addTable(page, testing::plannedTable({35, 400, 1400, 300}, 6, 3,
                                                  {{0, 0, 1, 1, "Description"},
                                                   {0, 2, 1, 1, "Line total"},
                                                   {1, 0, 1, 1, "A4 copier paper"},
                                                   {1, 2, 1, 1, "222.00"},
                                                   {2, 0, 1, 1, "Toner cartridge"},
                                                   {2, 2, 1, 1, "129.80"},
                                                   {3, 1, 1, 1, "Subtotal"},
                                                   {3, 2, 1, 1, "351.80"},
                                                   {4, 1, 1, 1, "VAT 20%"},
                                                   {4, 2, 1, 1, "70.36"},
                                                   {5, 1, 1, 1, "Total"},
                                                   {5, 2, 1, 1, "422.16"}}));
    page.paragraphs = {
        line("PURCHASE ORDER", 35, 40),
        plannedParagraph(1, {35, 100, 400, 130},
                         {"Buyer", "Kestrel Engineering Ltd.", "Unit 4, Riverside Park", "Leeds LS11 9QR"}),
        plannedParagraph(1, {700, 100, 400, 130},
                         {"Supplier", "Office Direct Supplies", "220 Canal Street", "Manchester M1 3HE"}),
        line("PO number: KE-PO-004517  Order date: 14 December 2026", 35, 320, 900),
        line("Authorised by: S. Whitaker", 35, 760, 600),
    };
    const std::vector<std::vector<std::string>> rows = sheetRows(page);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows.front(), std::vector<std::string>{"PURCHASE ORDER"});
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"Authorised by", "S. Whitaker"}));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::vector<std::string>& row) {
        return row == std::vector<std::string>{"PO number", "KE-PO-004517", "Order date", "14 December 2026"};
    }));
}

// Blank rows between a table's items, by their height: a photograph's
// cell detector gives the paper between a slip's printed lines rows of
// their own, lower than half the items' pitch, and they leave the sheet;
// an empty row as high as the items, or a run of empty rows under them (an
// invoice's unused item lines), is the document's and stays.
TEST(FormTextRowsTest, OnlyTheBlankRowsOfALinesGapLeaveTheSheet)
{
    using Rows = std::vector<std::vector<std::string>>;
    const Rows items = {{"Item", "Qty", "Amount"}, {"Desk lamp LED", "5", "265.10"}, {"Wireless mouse", "2", "10.40"},
                        {"Total", "", "275.50"}};
    struct Case {
        const char* name;
        // Each row's height (none: not known) and which rows are blank.
        std::vector<double> heights;
        std::vector<bool> blank;
        Rows expected;
    };
    const Rows spaced = {items[0], items[1], {}, items[2], items[3]};
    const Rows unused = {items[0], items[1], items[2], {}, {}, items[3]};
    const Case cases[] = {
        {"a photographed slip's line gaps", {30, 19, 30, 18, 31, 19, 30},
         {false, true, false, true, false, true, false}, items},
        {"an empty row as high as the items", {30, 30, 30, 30, 30}, {false, false, true, false, false}, spaced},
        {"unused item lines under the items", {30, 30, 30, 14, 16, 30},
         {false, false, false, true, true, false}, unused},
        {"no heights to tell by", {}, {false, true, false, true, false, true, false},
         {items[0], {}, items[1], {}, items[2], {}, items[3]}},
    };
    for (const Case& c : cases) {
        const int rows = static_cast<int>(c.blank.size());
        std::vector<testing::PlannedCell> cells;
        std::size_t item = 0;
        for (int r = 0; r < rows; ++r) {
            if (c.blank[static_cast<std::size_t>(r)]) {
                continue;
            }
            for (int col = 0; col < 3; ++col) {
                cells.push_back({r, col, 1, 1, items[item][static_cast<std::size_t>(col)]});
            }
            ++item;
        }
        PageAnalysis page = testing::plannedPage(0);
        RecognizedTable table = testing::plannedTable({35, 320, 870, 30.0 * rows}, rows, 3, cells);
        table.rowHeights = c.heights;
        testing::addTable(page, table);
        Rows sheet = sheetRows(page);
        // A row's empty cells at its end are not written.
        for (std::vector<std::string>& row : sheet) {
            while (!row.empty() && row.back().empty()) {
                row.pop_back();
            }
        }
        Rows expected = c.expected;
        for (std::vector<std::string>& row : expected) {
            while (!row.empty() && row.back().empty()) {
                row.pop_back();
            }
        }
        EXPECT_EQ(sheet, expected) << c.name;
    }
}

// Short labels stacked down a slip's totals, each of two characters read
// across, are rows of their own beside their sums; only a label printed one
// character a line is joined.
TEST(FormTextRowsTest, StackedShortLabelsStayApart)
{
    PageAnalysis page = testing::plannedPage(0);
    page.paragraphs = {
        line("单号：8856487711", 35, 130, 400),
        line("日期：2026-08-01", 35, 180, 400),
        line("收银员：1670", 35, 230, 400),
        line("合计", 35, 520, 48),
        line("275.50", 400, 520, 140),
        line("实收", 35, 550, 48),
        line("300.00", 400, 550, 140),
        line("找零", 35, 580, 48),
        line("24.50", 400, 580, 140),
        line("备", 700, 520, 24),
        line("注", 700, 550, 24),
    };
    const std::vector<std::vector<std::string>> expected = {
        {"单号", "8856487711"},        {"日期", "2026-08-01"}, {"收银员", "1670"},
        {"合计", "275.50", "备注"}, {"实收", "300.00"},    {"找零", "24.50"},
    };
    EXPECT_EQ(sheetRows(page), expected);
}

// A restaurant's bill whose totals the layout read as the table and whose
// items as lines over it, each its dishes and its amount: only the totals
// reached the workbook, the items and the heading were lost. The items and
// heading are the slip's rows over its totals; a report whose prose lines
// end in figures over a table of sums keeps the table alone.
TEST(FormTextRowsTest, ASlipsItemsOverItsTotalsTableAreItsRows)
{
    const auto bill = [](bool prose) {
        PageAnalysis page = testing::plannedPage(0);
        testing::addTable(page, testing::plannedTable({35, 520, 870, 120}, 3, 2,
                                                      {{0, 0, 1, 1, "Subtotal"},
                                                       {0, 1, 1, 1, "109.15"},
                                                       {1, 0, 1, 1, "Service 12.5%"},
                                                       {1, 1, 1, 1, "13.64"},
                                                       {2, 0, 1, 1, "TOTAL"},
                                                       {2, 1, 1, 1, "122.79"}}));
        page.paragraphs = {line("THE OLD MILL BISTRO", 250, 40, 400), line("14 Riverside Walk, York", 250, 90, 400),
                           line("Thank you for dining with us!", 200, 700, 500)};
        if (!prose) {
            page.paragraphs.push_back(line("Date: 19/12/2026   Time: 20:41", 35, 150, 600));
        }
        const char* const dishes[] = {"2 x Tomato soup", "1 x Fish and chips", "3 x Sticky toffee pudding"};
        const char* const sentences[] = {"Sales in the north rose by twelve per cent to", "and exports fell again to",
                                         "while imports came to"};
        const char* const amounts[] = {"11.00", "16.50", "20.25"};
        for (int k = 0; k < 3; ++k) {
            page.paragraphs.push_back(line(prose ? sentences[k] : dishes[k], 35, 250.0 + 60 * k, 500));
            page.paragraphs.push_back(line(amounts[k], 760, 250.0 + 60 * k, 140));
        }
        return page;
    };
    const std::vector<std::vector<std::string>> totals = {
        {"Subtotal", "109.15"}, {"Service 12.5%", "13.64"}, {"TOTAL", "122.79"}};
    std::vector<std::vector<std::string>> slip = {{"THE OLD MILL BISTRO"},
                                                  {"14 Riverside Walk, York"},
                                                  {"Date", "19/12/2026", "Time", "20:41"},
                                                  {"2 x Tomato soup", "11.00"},
                                                  {"1 x Fish and chips", "16.50"},
                                                  {"3 x Sticky toffee pudding", "20.25"}};
    slip.insert(slip.end(), totals.begin(), totals.end());
    slip.push_back({"Thank you for dining with us!"});
    EXPECT_EQ(sheetRows(bill(false)), slip);
    EXPECT_EQ(sheetRows(bill(true)), totals);
}

} // namespace
} // namespace doc::convert
