// A payslip sets its earnings beside its deductions, each a name and its
// amount, the two groups a padding apart and their heads set flush as one
// word ("AmountDeductions"). Photographed under a shadow the layout found no
// table on it, and the export refused the page: no row ended in two figures.
// A Chinese one, its heads touching over the gutter ("金额扣款项目"), gave
// each amount and the next name one cell.

#include "doc-convert-core/converter/columned_lines.h"
#include "doc-convert-core/tests/fake_ocr_engine.h"
#include "doc-convert-core/tests/rendered_pages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

struct DrawnSlip {
    QImage image;
    std::vector<OcrLine> lines;
    double amountsRight = 0.0; // where the earnings' amounts end
    double namesLeft = 0.0;    // where the deductions' names are set from
    double namesInk = 1e9;     // where their first letters' ink starts
};

// What a slip prints, and how the recogniser read it.
struct SlipText {
    QString family;
    std::vector<std::string> heads; // over the names, the amounts, the names and the amounts
    std::vector<std::vector<std::string>> rows;
    std::string joint;   // read between an amount and the next name
    double headsOverlap; // how far the two heads over the gutter run into each other, past their own spacing
};

SlipText englishSlip()
{
    return {QStringLiteral("DejaVu Sans"),
            {"Earnings", "Amount", "Deductions", "Amount"},
            {{"Basic salary", "3,850.00", "Income tax", "512.40"},
             {"Overtime (6 h)", "187.50", "National Insurance", "318.12"},
             {"Shift allowance", "120.00", "Pension (5%)", "207.88"},
             {"Bonus", "250.00", "Student loan", "64.00"},
             {"Gross pay", "4,407.50", "Total deductions", "1,102.40"}},
            " ",
            1.0};
}

// A Chinese slip: the recogniser reads no space before a name in Chinese,
// and the heads' letters touch over the gutter ("金额扣款项目").
SlipText chineseSlip()
{
    return {QStringLiteral("Noto Sans CJK SC"),
            {"应发项目", "金额", "扣款项目", "金额"},
            {{"基本工资", "8,500.00", "个人所得税", "412.50"},
             {"岗位津贴", "1,200.00", "养老保险", "760.00"},
             {"加班费", "645.00", "医疗保险", "190.00"},
             {"交通补贴", "300.00", "住房公积金", "1,020.00"},
             {"应发合计", "10,645.00", "扣款合计", "2,382.50"}},
            "",
            0.0};
}

// The slip at 200 dpi, each row read as the recogniser read
// the photograph: the name, then the amount run on with the next name, then
// the last amount. `lastAmounts` false leaves the deductions without theirs;
// `namesLeft` is where the deductions' names are set from.
DrawnSlip drawSlip(bool lastAmounts, double namesLeft = 779.0, const SlipText& text = englishSlip())
{
    testing::ensureGuiApplication();
    DrawnSlip slip;
    slip.image = QImage(1500, 480, QImage::Format_RGB888);
    slip.image.fill(QColor(236, 236, 230));
    QPainter painter(&slip.image);
    QFont font(text.family);
    font.setPixelSize(28);
    painter.setPen(QColor(25, 25, 25));
    const auto place = [&](const std::string& line, double x, double baseline, bool alignRight) {
        const QString drawn = QString::fromStdString(line);
        const double at = alignRight ? x - painter.fontMetrics().horizontalAdvance(drawn) : x;
        painter.drawText(QPointF(at, baseline), drawn);
        return painter.fontMetrics().boundingRect(drawn).toRectF().translated(at, baseline);
    };
    const auto read = [&](const std::string& line, const QRectF& box) {
        slip.lines.push_back(testing::ocrLine(line, box.x(), box.y(), box.width(), box.height()));
    };
    slip.amountsRight = 760.0;
    slip.namesLeft = namesLeft; // a padding either side of the cells' edge
    font.setBold(true);
    painter.setFont(font);
    read(text.heads[0], place(text.heads[0], 40.0, 60.0, false));
    // The heads set flush in the gutter's middle, as close as their letters.
    const double between = (slip.amountsRight + slip.namesLeft) / 2.0;
    const QRectF amount = place(text.heads[1], between + text.headsOverlap, 60.0, true);
    read(text.heads[1] + text.heads[2], amount.united(place(text.heads[2], between, 60.0, false)));
    if (lastAmounts) {
        read(text.heads[3], place(text.heads[3], 1440.0, 60.0, true));
    }
    font.setBold(false);
    painter.setFont(font);
    double baseline = 130.0;
    for (const std::vector<std::string>& row : text.rows) {
        read(row[0], place(row[0], 44.0, baseline, false));
        const QRectF figure = place(row[1], slip.amountsRight, baseline, true);
        const QRectF name = place(row[2], slip.namesLeft, baseline, false);
        const QString drawn = QString::fromStdString(row[2]);
        slip.namesInk = std::min(slip.namesInk, slip.namesLeft + painter.fontMetrics().tightBoundingRect(drawn).left());
        read(row[1] + text.joint + row[2], figure.united(name));
        if (lastAmounts) {
            read(row[3], place(row[3], 1440.0, baseline, true));
        }
        baseline += 60.0;
    }
    painter.end();
    return slip;
}

// The two groups a figure gap apart, or only a little more than a word
// space (a scan's blur narrows the paper): four columns either way.
// So in Chinese, where each amount is read run into the next name and the
// heads leave no paper over the gutter.
TEST(SideBySideItemsTest, EarningsBesideDeductionsAreATableOfFourColumns)
{
    for (const auto& [namesLeft, text] : {std::pair{779.0, englishSlip()}, std::pair{770.0, englishSlip()},
                                          std::pair{779.0, chineseSlip()}}) {
        SCOPED_TRACE(::testing::Message() << namesLeft << " " << text.heads[0]);
        const DrawnSlip slip = drawSlip(true, namesLeft, text);
        const std::vector<ColumnedLines> tables = tablesOfColumnedLines(slip.lines);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_TRUE(tables[0].headed);
        ASSERT_EQ(tables[0].rows.size(), 6u); // the heads and five lines
        const std::vector<Box> cells = columnedLinesCells(testing::pageFromImage(slip.image, 200.0), tables[0]);
        ASSERT_EQ(cells.size(), 4u * tables[0].rows.size());
        // The deductions' names start a column of their own, between the
        // amounts' end and their own first letters.
        EXPECT_GT(cells[2].x, slip.amountsRight);
        EXPECT_LT(cells[2].x, slip.namesInk) << slip.namesInk;
    }
}

// Without the deductions' amounts the rows end in the deductions' names:
// no items there.
TEST(SideBySideItemsTest, AnAmountBetweenTwoNamesIsNoItemAlone)
{
    EXPECT_TRUE(tablesOfColumnedLines(drawSlip(false).lines).empty());
}

} // namespace
} // namespace doc::convert
