#include "doc-convert-core/ocr/amount_in_words.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/tests/mend_cases.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

using testing::expectMended;

TEST(AmountInWordsTest, OnlyAnAmountsMisreadThreeIsMended)
{
    expectMended({
        {"肆拾陆万玖仟参佰壹拾陆圆玖角捌分", "肆拾陆万玖仟叁佰壹拾陆圆玖角捌分"},
        {"ⓧ参佰参拾圆整", "ⓧ叁佰叁拾圆整"},
        {"价税合计（大写）参万圆整", "价税合计（大写）叁万圆整"},
        // Words that hold 参, and a line with too few capitals to be an amount.
        {"参加会议的人员共叁拾人", "参加会议的人员共叁拾人"},
        {"人参 壹盒", "人参 壹盒"},
        {"参考资料", "参考资料"},
        // 万 read as 方 between capitals; 方 in words stays.
        {"贰拾捌方捌佰玖拾伍圆柒角叁分", "贰拾捌万捌佰玖拾伍圆柒角叁分"},
        {"付款方式：壹拾圆", "付款方式：壹拾圆"},
        {"方圆壹佰里", "方圆壹佰里"},
        {"", ""},
    }, mendAmountInWords);
}

// The circled cross before an invoice's total in capitals, which the
// recogniser reads as some symbol or not at all.
TEST(AmountInWordsTest, ASymbolReadBeforeAnAmountIsItsCross)
{
    expectMended({
        {"β壹拾壹万叁仟玖佰壹拾陆圆捌角叁分", "ⓧ壹拾壹万叁仟玖佰壹拾陆圆捌角叁分"},
        {"价税合计（大写）≤贰仟玖佰陆拾玖圆肆角伍分", "价税合计（大写）ⓧ贰仟玖佰陆拾玖圆肆角伍分"},
        {"×壹拾贰万圆整", "ⓧ壹拾贰万圆整"},
        {"⑧陆佰肆拾陆圆贰角柒分", "ⓧ陆佰肆拾陆圆贰角柒分"},
        {"β参佰圆整", "ⓧ叁佰圆整"},
        {"ⓧ壹拾壹万圆整", "ⓧ壹拾壹万圆整"},
        {"×)叁拾贰万陆仟柒佰玖拾陆圆肆角柒分", "ⓧ叁拾贰万陆仟柒佰玖拾陆圆肆角柒分"},
        {"≤贰拾捌方捌佰玖拾伍圆柒角叁分", "ⓧ贰拾捌万捌佰玖拾伍圆柒角叁分"},
        // A lone figure read for the cross, at the start or after the label,
        // and 佰 read as 伯, 圆 as 圈 or 圖 between capitals.
        {"8贰仟贰佰零陆圆肆角壹分", "ⓧ贰仟贰佰零陆圆肆角壹分"},
        {"价税合计（大写）8叁万玖仟捌佰肆拾壹圆肆角壹分", "价税合计（大写）ⓧ叁万玖仟捌佰肆拾壹圆肆角壹分"},
        {"贰拾捌万捌伯玖拾伍圆柒角叁分", "贰拾捌万捌佰玖拾伍圆柒角叁分"},
        {"合计金额（大写）：贰拾捌万贰仟伍佰捌拾肆圈贰角肆分", "合计金额（大写）：贰拾捌万贰仟伍佰捌拾肆圆贰角肆分"},
        {"贰拾捌万贰仟伍佰捌拾肆圖贰角肆分", "贰拾捌万贰仟伍佰捌拾肆圆贰角肆分"},
        {"圈定壹佰圆", "圈定壹佰圆"},
        {"第8壹拾圆", "第8壹拾圆"},
        {"伯父壹佰圆", "伯父壹佰圆"},
        // The line's own characters before the capitals, capitals without a
        // unit of money, too few of them, and a sign before figures.
        {"人民币（大写）：壹拾万元整", "人民币（大写）：壹拾万元整"},
        {"合计壹拾叁万圆整", "合计壹拾叁万圆整"},
        {"a壹拾万元整", "a壹拾万元整"},
        {"β壹拾万", "β壹拾万"},
        {"β壹圆", "β壹圆"},
        {"≤100.00元", "≤100.00元"},
        // Any character and the circle's right side opening the text.
        {"区)肆佰玖拾贰圆柒角肆分", "ⓧ肆佰玖拾贰圆柒角肆分"},
        // The cell's rule beside the cross read as a bracket or a bar before
        // it; a bracket after the text's own characters stays.
        {"(ⓧ壹万陆仟壹佰柒拾玖圆玖角柒分", "ⓧ壹万陆仟壹佰柒拾玖圆玖角柒分"},
        {"丨ⓧ壹万陆仟壹佰柒拾玖圆玖角柒分", "ⓧ壹万陆仟壹佰柒拾玖圆玖角柒分"},
        {"[β壹拾贰万圆整", "ⓧ壹拾贰万圆整"},
        {"合计（ⓧ壹拾贰万圆整", "合计（ⓧ壹拾贰万圆整"},
        {"合计区)肆佰玖拾贰圆柒角肆分", "合计区)肆佰玖拾贰圆柒角肆分"},
        {"壹佰圆整", "壹佰圆整"},
        {"（大写）壹佰圆整", "（大写）壹佰圆整"},
        // The label's 额 read again as 页 before its bracket.
        {"合计金额页（大写）：贰拾壹万圆整", "合计金额（大写）：贰拾壹万圆整"},
        {"金额页（元）", "金额（元）"},
        {"金额页(元)", "金额(元)"},
        {"页（大写）", "页（大写）"},
        {"第3页（共5页）", "第3页（共5页）"},
        // The labels' brackets read as square ones.
        {"价税合计（大写】", "价税合计（大写）"},
        {"【小写）￥106389.62", "（小写）￥106389.62"},
        {"[大写]", "（大写）"},
        {"【注意】", "【注意】"},
        // The opening bracket lost.
        {"小写）￥64528.24", "（小写）￥64528.24"},
        {"价税合计大写）ⓧ壹佰圆整", "价税合计（大写）ⓧ壹佰圆整"},
        {"小写)100.00", "(小写)100.00"},
        {"价税合计(大写）壹佰圆整", "价税合计(大写）壹佰圆整"},
    }, mendAmountInWords);
}

// The total in figures' yuan sign read as a letter after its label or as
// a whole line (a totals row's cell); a letter elsewhere, or before no
// amount, stays.
TEST(AmountInWordsTest, TheTotalInFiguresKeepsItsYuanSign)
{
    expectMended({
        {"（小写）Y64528.24", "（小写）￥64528.24"},
        {"价税合计（大写）ⓧ玖万壹仟伍佰零壹圆伍角捌分（小写）V91501.58",
         "价税合计（大写）ⓧ玖万壹仟伍佰零壹圆伍角捌分（小写）￥91501.58"},
        {"(小写) Y100.00", "(小写) ￥100.00"},
        {"（小写）Yes", "（小写）Yes"},
        {"型号Y64528.24", "型号Y64528.24"},
        {"（小写）Y6452", "（小写）Y6452"},
        {"V7375.71", "￥7375.71"},
        {"Y130111.81", "￥130111.81"},
        {"V7375.71元", "V7375.71元"},
        {"V1.20.3", "V1.20.3"},
        {"XV10.00", "XV10.00"},
        {"V10", "V10"},
    }, mendAmountInWords);
}

// The space read between the yuan sign and its figures goes; one after a
// sign before no figure stays.
TEST(AmountInWordsTest, NoSpaceStandsAfterTheYuanSign)
{
    expectMended(
        {
            {"\uFFE5 36,000.00", "\uFFE536,000.00"},
            {"叁仟伍佰元整 \u00A5 3,500.00", "叁仟伍佰元整 \u00A53,500.00"},
            {"\uFFE5 ", "\uFFE5 "},
            {"\uFFE5 元", "\uFFE5 元"},
        },
        mendYuanSignSpace);
}

// A line of capitals read from a crop 480 by 48, over 60 output columns of
// 8 pixels each: each character's ink 32 wide, its read character at the
// middle column of it, a capital every 5 columns. The cross the recogniser
// read nothing for is ink a capital's step before the first.
TEST(AmountInWordsTest, ACrossReadAsNothingBeforeAnAmountIsRestored)
{
    struct Case {
        const char* read;
        bool crossDrawn;
        bool ruleBeside; // a cell's rule down the crop's left side
        int firstStep;   // the column the first character is read at
        const char* mended;
    };
    const Case cases[] = {
        {"陆佰肆拾陆圆贰角柒分", true, false, 6, "ⓧ陆佰肆拾陆圆贰角柒分"},
        {"陆佰肆拾陆圆贰角柒分", true, true, 6, "ⓧ陆佰肆拾陆圆贰角柒分"},
        {"陆佰肆拾陆圆贰角柒分", false, false, 6, "陆佰肆拾陆圆贰角柒分"}, // the amount's own ink opens the line
        {"陆佰肆拾陆圆贰角柒分", false, true, 6, "陆佰肆拾陆圆贰角柒分"},
        {"陆佰肆拾陆圆贰角柒分", false, false, 1, "陆佰肆拾陆圆贰角柒分"},
        {"壹贰叁肆伍", true, false, 6, "壹贰叁肆伍"},                   // capitals, but no amount of money
        {"合计金额（大写）肆仟圆整", true, false, 6, "合计金额（大写）肆仟圆整"}, // a label opens the line
        {"β陆佰肆拾陆圆整", true, false, 1, "β陆佰肆拾陆圆整"},         // the cross was read, as something
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.read) + (c.crossDrawn ? " with the cross drawn" : "") +
                     (c.ruleBeside ? " beside a rule" : ""));
        LineRecognition line;
        line.text = c.read;
        line.timeSteps = 60;
        cv::Mat crop(48, 480, CV_8UC3, cv::Scalar(245, 245, 245));
        if (c.crossDrawn) {
            cv::circle(crop, {20, 24}, 14, cv::Scalar(20, 20, 20), 2);
        }
        if (c.ruleBeside) {
            cv::line(crop, {1, 0}, {1, 47}, cv::Scalar(60, 60, 60), 2);
        }
        int step = c.firstStep;
        for (std::size_t at = 0; at < line.text.size(); step += 5) {
            line.characters.push_back({at, step});
            const int middle = static_cast<int>(cropColumnOfStep(crop.size(), line.timeSteps, step));
            cv::rectangle(crop, cv::Rect(middle - 16, 8, 32, 32), cv::Scalar(20, 20, 20), 3);
            at += utf8Length(static_cast<unsigned char>(line.text[at]));
        }
        const std::size_t characters = line.characters.size();
        restoreUnreadCrossBeforeAmount(crop, line);
        EXPECT_EQ(line.text, c.mended);
        const bool restored = line.text != c.read;
        ASSERT_EQ(line.characters.size(), characters + (restored ? 1 : 0));
        if (restored) {
            // The characters still point at their own text, the cross first.
            EXPECT_EQ(line.characters[0].offset, 0u);
            EXPECT_LT(line.characters[0].step, line.characters[1].step);
            EXPECT_EQ(line.text.substr(line.characters[1].offset, 3), "陆");
        }
    }
}

} // namespace
} // namespace doc::convert
