// Columns set a padding apart under heads set flush as one word: a purchase
// order's count, set right, and its unit, set left ("QtyUnit" over "200 pcs"),
// the heads leaving no more paper between them than between their own
// letters; a bank statement's balances and the other parties' names.

#include "doc-convert-core/converter/columned_lines.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/rendered_pages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

constexpr double kHeadsLine = 30.0;     // a line's height, in pixels
constexpr double kHeadsLetter = 12.0;   // a letter's width
constexpr double kHeadsLetterGap = 3.0; // the paper between two letters of a word

// A page of words drawn as blocks, one a letter, and the lines the
// recogniser reads on it.
struct BlockSheet {
    QImage image;
    std::vector<OcrLine> lines;

    BlockSheet(int width, int height) : image(width, height, QImage::Format_RGB888)
    {
        testing::ensureGuiApplication();
        image.fill(QColor(250, 250, 248));
    }

    // `count` letters from `x` (rightwards, or leftwards from a right edge
    // when `fromRight`); the span they cover.
    std::pair<double, double> word(double x, double top, int count, bool fromRight)
    {
        const double width = count * kHeadsLetter + (count - 1) * kHeadsLetterGap;
        const double left = fromRight ? x - width : x;
        QPainter painter(&image);
        for (int k = 0; k < count; ++k) {
            const double x0 = left + k * (kHeadsLetter + kHeadsLetterGap);
            painter.fillRect(QRectF(x0, top + 4.0, kHeadsLetter, kHeadsLine - 8.0), QColor(25, 25, 25));
        }
        return {left, left + width};
    }

    void read(const std::string& text, double left, double right, double top)
    {
        lines.push_back(testing::ocrLine(text, left, top, right - left, kHeadsLine));
    }

    // A word drawn as `word` draws it, read as a line of its own.
    void readWord(const std::string& text, double x, double top, int count, bool fromRight)
    {
        const auto [left, right] = word(x, top, count, fromRight);
        read(text, left, right, top);
    }
};

// The counts end at 500 and the units start a padding either side of the
// cells' edge after them; "Qty" is set right against "Unit", leaving no more
// paper between them than between their letters, or less (a tail reaching
// for the next letter, "yU"). Paper a figure gap wide parts the columns; so
// does narrower paper under heads set tighter than their letters, where the
// recogniser read each count and its unit a space apart, and not where it
// read them as one word (a photograph's blur took a column's points).
TEST(FlushHeadsTest, CountsAndUnitsUnderHeadsSetAsOneWordAreTwoColumns)
{
    struct Case {
        double unitsLeft;
        double headsGap; // the paper between "Qty" and "Unit"
        const char* joint; // read between a count and its unit
        std::size_t columns;
    };
    for (const Case& c : {Case{524.0, kHeadsLetterGap, " ", 5}, Case{514.0, 2.0, " ", 5}, Case{514.0, 2.0, "", 4}}) {
        SCOPED_TRACE(::testing::Message() << c.unitsLeft << " " << c.headsGap << " '" << c.joint << "'");
        BlockSheet sheet(900, 320);
        constexpr double countsRight = 500.0;
        const double between = (countsRight + c.unitsLeft) / 2.0;
        sheet.readWord("Item", 20.0, 20.0, 4, false);
        const auto qty = sheet.word(between - c.headsGap / 2.0, 20.0, 3, true);
        const auto unit = sheet.word(between + c.headsGap / 2.0, 20.0, 4, false);
        sheet.read("QtyUnit", qty.first, unit.second, 20.0);
        sheet.readWord("Price", 720.0, 20.0, 5, true);
        sheet.readWord("Total", 860.0, 20.0, 5, true);
        const std::vector<std::vector<std::string>> rows{{"Ball bearing", "200", "pcs", "2.85", "570.00"},
                                                         {"Oil seal", "150", "pcs", "1.40", "210.00"},
                                                         {"Hex bolt", "1000", "pcs", "0.09", "90.00"},
                                                         {"Grease EP2", "24", "ea", "6.20", "148.80"},
                                                         {"V-belt A42", "30", "ea", "4.75", "142.50"}};
        double top = 70.0;
        for (const std::vector<std::string>& row : rows) {
            sheet.readWord(row[0], 20.0, top, static_cast<int>(row[0].size()) / 2, false);
            const auto count = sheet.word(countsRight, top, static_cast<int>(row[1].size()), true);
            const auto units = sheet.word(c.unitsLeft, top, static_cast<int>(row[2].size()), false);
            const auto price = sheet.word(720.0, top, static_cast<int>(row[3].size()) - 1, true);
            const auto amount = sheet.word(860.0, top, static_cast<int>(row[4].size()) - 1, true);
            // One line, its words run as the recogniser parts them at wide paper.
            const std::string counted = row[1] + c.joint + row[2];
            sheet.read(counted + " " + row[3] + " " + row[4], count.first, amount.second, top);
            for (const auto& [text, span] : {std::pair{counted, std::pair{count.first, units.second}},
                                             std::pair{row[3], price}, std::pair{row[4], amount}}) {
                OcrWord word;
                word.text = text;
                word.x = span.first;
                word.y = top;
                word.width = span.second - span.first;
                word.height = kHeadsLine;
                sheet.lines.back().words.push_back(word);
            }
            top += 45.0;
        }
        const std::vector<ColumnedLines> tables = tablesOfColumnedLines(sheet.lines);
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_TRUE(tables[0].headed);
        const std::vector<Box> cells = columnedLinesCells(testing::pageFromImage(sheet.image, 200.0), tables[0]);
        ASSERT_EQ(cells.size(), c.columns * tables[0].rows.size());
        if (c.columns == 5) {
            EXPECT_GT(cells[2].x, countsRight);
            EXPECT_LT(cells[2].x, c.unitsLeft);
        }
    }
}

// A photographed statement's entries, each a date run into its summary, an
// amount, the balance set right and the other party's name set left a
// padding after it: the interest entry has no name, and the last entry's
// name starts further off, the paper drifting across the rows. The balance
// and the name were one cell.
TEST(FlushHeadsTest, AStatementsBalancesAndNamesAreTwoColumns)
{
    BlockSheet sheet(1000, 420);
    constexpr double balancesRight = 700.0;
    constexpr double namesLeft = 714.0;
    {
        sheet.readWord("交易日期摘要", 20.0, 20.0, 4, false);
        sheet.readWord("收入", 450.0, 20.0, 2, true);
        const auto heads = sheet.word(balancesRight, 20.0, 2, true);
        const auto name = sheet.word(balancesRight + 2.0, 20.0, 4, false);
        sheet.read("余额对方户名", heads.first, name.second, 20.0);
    }
    struct Entry {
        const char* date;
        const char* amount;
        const char* balance;
        const char* name; // empty for none
        double drift;     // how much further off the name starts
    };
    const Entry entries[] = {{"2026-10-02工资", "12,350.00", "58,412.36", "上海联创科技", 0.0},
                             {"2026-10-05房租", "4,800.00", "53,612.36", "张建国", 0.0},
                             {"2026-10-12转账", "2,000.00", "55,375.86", "李晓红", 0.0},
                             {"2026-10-21利息", "18.27", "49,265.69", "", 0.0},
                             {"2026-10-28水电", "312.80", "48,952.89", "上海市电力", 12.0}};
    double top = 70.0;
    for (const Entry& entry : entries) {
        sheet.readWord(entry.date, 20.0, top, 6, false);
        sheet.readWord(entry.amount, 450.0, top, 6, true);
        const auto balance = sheet.word(balancesRight, top, 6, true);
        if (entry.name[0] == '\0') {
            sheet.read(entry.balance, balance.first, balance.second, top);
        } else {
            const auto name = sheet.word(namesLeft + entry.drift, top, 4, false);
            sheet.read(std::string(entry.balance) + " " + entry.name, balance.first, name.second, top);
        }
        top += 65.0;
    }
    const std::vector<ColumnedLines> tables = tablesOfColumnedLines(sheet.lines);
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<Box> cells = columnedLinesCells(testing::pageFromImage(sheet.image, 200.0), tables[0]);
    const std::size_t columns = cells.size() / tables[0].rows.size();
    ASSERT_EQ(columns, 4u); // date and summary, amount, balance, name
    EXPECT_GT(cells[3].x, balancesRight);
    EXPECT_LT(cells[3].x, namesLeft);
}

} // namespace
} // namespace doc::convert
