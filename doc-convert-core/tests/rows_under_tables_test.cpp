#include "doc-convert-core/converter/rows_under_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A statement's entries, four columns 100 pixels wide from x 0 and rows 40
// high from y 0: date, entry, amount, balance; the amount column empty in
// the head's row only.
RecognizedTable statement()
{
    RecognizedTable table;
    table.rows = 4;
    table.cols = 4;
    table.bbox = {0, 0, 400, 160};
    const char* texts[4][4] = {{"日期", "摘要", "金额", "余额"},
                               {"01-02", "工资", "12.00", "30.00"},
                               {"01-05", "利息", "3.00", "33.00"},
                               {"01-09", "转账", "5.00", "38.00"}};
    for (int r = 0; r < 4; ++r) {
        table.rowHeights.push_back(40);
        for (int c = 0; c < 4; ++c) {
            TableCell cell;
            cell.row = r;
            cell.col = c;
            cell.text = texts[r][c];
            cell.bbox = {100.0 * c, 40.0 * r, 100, 40};
            table.cells.push_back(cell);
        }
    }
    return table;
}

OcrLine lineOf(std::vector<std::pair<std::string, double>> words, double y)
{
    OcrLine line;
    for (const auto& [text, x] : words) {
        OcrWord word;
        word.text = text;
        word.x = x;
        word.y = y;
        word.width = 60;
        word.height = 24;
        line.text += text;
        line.words.push_back(word);
    }
    line.x = line.words.front().x;
    line.y = y;
    line.width = line.words.back().x + 60 - line.x;
    line.height = 24;
    return line;
}

// The entry under the last row that the region left out (its date and
// entry read as one line) is the table's last row; a total, the signers'
// labels, a note across the columns and a line further down stay the
// page's text.
TEST(RowsUnderTablesTest, TheEntryARegionLeftOutIsItsTablesLastRow)
{
    struct Case {
        const char* name;
        std::vector<OcrLine> lines;
        bool taken;
        bool heldByAnother = false; // a table of its own holds the entry
    };
    const OcrLine footer = lineOf({{"第1页", 150}}, 400);
    const Case cases[] = {
        {"the last entry", {lineOf({{"01-12", 10}, {"消费", 110}}, 152), lineOf({{"7.00", 230}}, 154),
                            lineOf({{"45.00", 330}}, 155), footer},
         true},
        {"an entry another table holds",
         {lineOf({{"01-12", 10}, {"消费", 110}, {"7.00", 230}, {"45.00", 330}}, 152), footer},
         false,
         true},
        {"a total under the figures", {lineOf({{"合计", 10}, {"27.00", 230}}, 152), footer}, false},
        {"the signers' line",
         {lineOf({{"制表：王芳", 10}}, 152), lineOf({{"审核：", 110}}, 152), lineOf({{"出纳：", 230}}, 152),
          lineOf({{"经办人：", 330}}, 152), footer},
         false},
        {"a note across the columns",
         {lineOf({{"本明细", 10}}, 152), lineOf({{"仅供参考如有疑问请致电", 110}}, 152), lineOf({{"95803", 330}}, 152),
          footer},
         false},
        {"a line further down", {lineOf({{"01-12", 10}, {"消费", 110}, {"7.00", 230}, {"45.00", 330}}, 240), footer},
         false},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecognizedTable> tables{statement()};
        if (c.heldByAnother) {
            RecognizedTable items;
            items.rows = 1;
            items.cols = 1;
            TableCell cell;
            cell.bbox = {0, 150, 400, 40};
            items.cells.push_back(cell);
            items.bbox = cell.bbox;
            tables.push_back(items);
        }
        if (std::string(c.name) == "a note across the columns") {
            c.lines[1].words.front().width = 180;
            c.lines[1].width = 180;
        }
        const std::size_t before = c.lines.size();
        takeInRowsUnderTables(tables, c.lines);
        const RecognizedTable& table = tables.front();
        ASSERT_EQ(table.rows, c.taken ? 5 : 4);
        EXPECT_EQ(c.lines.size(), c.taken ? 1u : before);
        if (!c.taken) {
            continue;
        }
        std::vector<std::string> last(4);
        for (const TableCell& cell : table.cells) {
            if (cell.row == 4) {
                last[static_cast<std::size_t>(cell.col)] = cell.text;
                EXPECT_NEAR(cell.bbox.x, 100.0 * cell.col, 1e-9);
                EXPECT_NEAR(cell.bbox.y, 160.0, 1e-9);
            }
        }
        EXPECT_EQ(last, (std::vector<std::string>{"01-12", "消费", "7.00", "45.00"}));
        EXPECT_GE(table.bbox.y + table.bbox.height, 176.0);
        EXPECT_EQ(c.lines.front().text, "第1页");
    }
}

// A ledger's sums under its entries, below the closing rule the region
// stopped at: its label under the dates, the debits' and the credits' sums
// read as one line. That is the table's last row, each sum under its
// column, also where the ledger stands turned on a scan; a figure under the
// parties' names, or a label that is a figure, leaves the line the page's
// text.
TEST(RowsUnderTablesTest, TheSumsOfALedgersColumnsAreItsLastRow)
{
    RecognizedTable ledger;
    ledger.rows = 5;
    ledger.cols = 6;
    ledger.bbox = {0, 0, 600, 200};
    const char* texts[5][6] = {{"日期", "摘要", "对方户名", "支出", "存入", "余额"},
                               {"01-02", "工资", "启明软件", "", "12.00", "30.00"},
                               {"01-05", "还款", "住房贷款", "3.00", "", "27.00"},
                               {"01-09", "转账", "周建华", "5.00", "", "22.00"},
                               {"01-15", "转入", "李静", "", "2.00", "24.00"}};
    for (int r = 0; r < 5; ++r) {
        ledger.rowHeights.push_back(40);
        for (int c = 0; c < 6; ++c) {
            ledger.cells.push_back({r, c, 1, 1, texts[r][c], {100.0 * c, 40.0 * r, 100, 40}});
        }
    }
    const struct {
        const char* name;
        OcrLine label;
        OcrLine figures;
        bool taken;
    } cases[] = {
        {"the sums of the debits and the credits", lineOf({{"本期合计", 10}}, 192),
         lineOf({{"8.00", 330}, {"14.00", 430}}, 193), true},
        {"a figure under the parties' names", lineOf({{"本期合计", 10}}, 192),
         lineOf({{"2", 230}, {"14.00", 430}}, 193), false},
        {"a label that is a figure", lineOf({{"3", 10}}, 192), lineOf({{"8.00", 330}, {"14.00", 430}}, 193), false},
    };
    // The same ledger scanned a little turned: its cells straight about
    // their own centres, the lines where the turn put them.
    const auto turnAbout = [](auto& box, double turn) {
        const double dx = box.x + box.width / 2.0 - 300.0;
        const double dy = box.y + box.height / 2.0 - 100.0;
        box.x = 300.0 + std::cos(turn) * dx - std::sin(turn) * dy - box.width / 2.0;
        box.y = 100.0 + std::sin(turn) * dx + std::cos(turn) * dy - box.height / 2.0;
    };
    for (const double turn : {0.0, 0.02}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (turn != 0.0 ? ", turned" : ""));
            std::vector<RecognizedTable> tables{ledger};
            std::vector<OcrLine> lines{c.label, c.figures};
            tables.front().turn = turn;
            for (TableCell& cell : tables.front().cells) {
                turnAbout(cell.bbox, turn);
            }
            for (OcrLine& line : lines) {
                turnAbout(line, turn);
                for (OcrWord& word : line.words) {
                    turnAbout(word, turn);
                }
            }
            takeInRowsUnderTables(tables, lines);
            ASSERT_EQ(tables.front().rows, c.taken ? 6 : 5);
            EXPECT_EQ(lines.size(), c.taken ? 0u : 2u);
            if (!c.taken) {
                continue;
            }
            std::vector<std::string> last(6);
            for (TableCell cell : tables.front().cells) {
                if (cell.row == 5) {
                    last[static_cast<std::size_t>(cell.col)] = cell.text;
                    // Under its column on the page, the turn undone.
                    turnAbout(cell.bbox, -turn);
                    EXPECT_NEAR(cell.bbox.x + cell.bbox.width / 2.0, 100.0 * cell.col + 50.0, 10.0);
                    EXPECT_GT(cell.bbox.y + cell.bbox.height / 2.0, 200.0);
                }
            }
            EXPECT_EQ(last, (std::vector<std::string>{"本期合计", "", "", "8.00", "14.00", ""}));
        }
    }
}

// An entry in Latin letters read in two pieces within its column: the cell
// holds the line as read, its word space kept, as one line.
TEST(RowsUnderTablesTest, AnEntryReadInPiecesKeepsItsWordSpaces)
{
    std::vector<RecognizedTable> tables{statement()};
    OcrLine entry = lineOf({{"Card", 110}, {"payment", 145}}, 152);
    entry.words[0].width = 30;
    entry.words[1].width = 50;
    entry.text = "Card payment";
    entry.width = 85;
    std::vector<OcrLine> lines{lineOf({{"01-12", 10}}, 152), entry, lineOf({{"7.00", 230}}, 154),
                               lineOf({{"45.00", 330}}, 155)};
    takeInRowsUnderTables(tables, lines);
    ASSERT_EQ(tables.front().rows, 5);
    for (const TableCell& cell : tables.front().cells) {
        if (cell.row == 4 && cell.col == 1) {
            EXPECT_EQ(cell.text, "Card payment");
            EXPECT_EQ(cell.lines.size(), 1u);
        }
    }
}

// Under a table whose region took in its subtotal (a label spanning two
// columns, its sum in the last), a tax line and the total due follow in the
// same columns: rows of the table, one after the other, though the next
// total's figure stands within the table's reach. A total whose sum stands
// in another column stays the page's text.
TEST(RowsUnderTablesTest, TotalsUnderTheTotalsATableHoldsAreItsRows)
{
    for (const int kind : {0, 1, 2}) {
        const bool aligned = kind != 2;
        SCOPED_TRACE(kind == 0 ? "in the subtotal's columns"
                     : kind == 1 ? "the total's figure read higher than its label, within the table's reach"
                                 : "its sum in another column");
        std::vector<RecognizedTable> tables{statement()};
        RecognizedTable& table = tables.front();
        TableCell label;
        label.row = 4;
        label.col = 1;
        label.colSpan = 2;
        label.text = "Subtotal";
        label.bbox = {100, 160, 200, 40};
        TableCell sum;
        sum.row = 4;
        sum.col = 3;
        sum.text = "20.00";
        sum.bbox = {300, 160, 100, 40};
        table.cells.push_back(label);
        table.cells.push_back(sum);
        table.cells.push_back({4, 0, 1, 1, "", {0, 160, 100, 40}});
        table.rows = 5;
        table.rowHeights.push_back(40);
        table.bbox.height = 200;
        OcrLine tax = lineOf({{"VAT 20%", 150}}, 212);
        tax.words.front().width = tax.width = 110; // across the columns' edge at 200
        std::vector<OcrLine> lines{tax, lineOf({{"4.00", aligned ? 330 : 230}}, 213),
                                   lineOf({{"Total", 150}}, kind == 1 ? 250 : 252),
                                   lineOf({{"24.00", 330}}, kind == 1 ? 236 : 253)};
        takeInRowsUnderTables(tables, lines);
        EXPECT_EQ(table.rows, aligned ? 7 : 5);
        EXPECT_EQ(lines.size(), aligned ? 0u : 4u);
        if (!aligned) {
            continue;
        }
        std::vector<std::vector<std::string>> under(2, std::vector<std::string>(4));
        for (const TableCell& cell : table.cells) {
            if (cell.row >= 5) {
                under[static_cast<std::size_t>(cell.row - 5)][static_cast<std::size_t>(cell.col)] = cell.text;
            }
        }
        const std::vector<std::vector<std::string>> printed = {{"", "VAT 20%", "", "4.00"}, {"", "Total", "", "24.00"}};
        EXPECT_EQ(under, printed);
    }
}

} // namespace
} // namespace doc::convert
