#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/tests/mend_cases.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

OcrLine line(std::string text, double x, double y, double width, double height, double confidence = 0.9)
{
    OcrLine l;
    l.text = std::move(text);
    l.x = x;
    l.y = y;
    l.width = width;
    l.height = height;
    l.confidence = confidence;
    l.quad = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    l.words.push_back({l.text, x, y, width, height, l.quad, confidence});
    return l;
}

std::vector<std::string> texts(const std::vector<OcrLine>& lines)
{
    std::vector<std::string> out;
    for (const OcrLine& l : lines) {
        out.push_back(l.text);
    }
    return out;
}

using testing::expectMended;

TEST(OcrLineOrderTest, ReadingOrderComparator)
{
    // Centres 3 px apart at height 8: tolerance 4, ordered by x.
    EXPECT_TRUE(ocrLineReadingOrderLess(line("a", 10, 3, 50, 8), line("b", 100, 0, 50, 8)));
    EXPECT_FALSE(ocrLineReadingOrderLess(line("b", 100, 0, 50, 8), line("a", 10, 3, 50, 8)));
    // 20 px apart at height 30: tolerance 13.5, the higher line first whatever its x.
    EXPECT_TRUE(ocrLineReadingOrderLess(line("a", 500, 0, 50, 30), line("b", 10, 20, 50, 30)));
    // Equal x: neither first.
    EXPECT_FALSE(ocrLineReadingOrderLess(line("a", 10, 0, 50, 30), line("b", 10, 1, 50, 30)));
    EXPECT_FALSE(ocrLineReadingOrderLess(line("b", 10, 1, 50, 30), line("a", 10, 0, 50, 30)));
}

TEST(OcrLineOrderTest, SortIsStableAndSafeWithANonTransitiveOrder)
{
    // Lines whose centres drift down by a little less than the tolerance each
    // step form chains where a < b, b < c and yet c < a; the sort must stay
    // in bounds and keep every line.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> yJitter(0.0, 200.0);
    std::uniform_real_distribution<double> xJitter(0.0, 800.0);
    std::uniform_real_distribution<double> hJitter(6.0, 40.0);
    for (int size : {5, 32, 33, 200}) {
        std::vector<OcrLine> lines;
        for (int i = 0; i < size; ++i) {
            lines.push_back(line(std::to_string(i), xJitter(random), yJitter(random), 50, hJitter(random)));
        }
        sortOcrLinesByReadingOrder(lines.begin(), lines.end());
        std::vector<bool> seen(static_cast<std::size_t>(size), false);
        for (const OcrLine& l : lines) {
            seen[static_cast<std::size_t>(std::stoi(l.text))] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), size);
    }

    // Equal lines keep their input order.
    std::vector<OcrLine> ties;
    for (int i = 0; i < 40; ++i) {
        ties.push_back(line(std::to_string(i), 10, i % 2, 50, 30));
    }
    sortOcrLinesByReadingOrder(ties.begin(), ties.end());
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(ties[static_cast<std::size_t>(i)].text, std::to_string(i));
    }
}

TEST(OcrLineOrderTest, ClosingPunctuation)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false},          {")x", true},         {",", true},          {":a", true},  {";", true},
        {"]", true},          {"，一", true},       {"；", true},         {"：", true},  {"）", true},
        {"、", true},         {"。", false},        {"?", false},         {"！", false}, {"(", false},
        {"a)", false},        {"\xEF\xBC", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(startsWithClosingPunctuation(text), expected) << text;
    }
}

// A figure read full-width among ASCII ones (a wider font's "1" at a
// number's end) is an ASCII figure; full-width figures on their own are as
// printed.
TEST(OcrLineOrderTest, FullWidthFiguresAmongAsciiOnesAreAscii)
{
    expectMended(
        {
            {"发票代码：01100210041１", "发票代码：011002100411"},
            {"１２34", "1234"},
            {"12３４.50元", "1234.50元"},
            {"２０２６年１２月", "２０２６年１２月"},
            {"第１页A１", "第１页A１"},
            {"", ""},
        },
        mendMixedWidthDigits);
}

// The euro sign the recogniser reads as "∈" is the sign beside an amount;
// the set symbol among letters stays.
TEST(OcrLineOrderTest, AnElementSignBesideAnAmountIsTheEuroSign)
{
    expectMended(
        {
            {"38,50 ∈", "38,50 €"},
            {"1.769,53∈", "1.769,53€"},
            {"∈ 1.487,00", "€ 1.487,00"},
            {"Summe 90,00 ∈ netto", "Summe 90,00 € netto"},
            {"x ∈ A", "x ∈ A"},
            {"n ∈ 12", "n ∈ 12"},
            {"12 ∈", "12 ∈"},
            {"∈", "∈"},
        },
        mendEuroSign);
}

TEST(OcrLineOrderTest, ACelsiusSignReadWithADegreeSignIsReadOnce)
{
    expectMended(
        {{"≥ 42°℃ (6h)", "≥ 42℃ (6h)"}, {"55 °℃", "55 ℃"}, {"55 ℃", "55 ℃"}, {"90°", "90°"}, {"20°C", "20°C"}},
        mendDegreeSign);
}

// A date and its time the recogniser read with no space between them are
// parted; figures that only look so stay.
TEST(OcrLineOrderTest, ADateRunIntoItsTimeIsParted)
{
    expectMended(
        {
            {"采样时间：2026-12-2808:12", "采样时间：2026-12-28 08:12"},
            {"2026/01/0523:59:07 printed", "2026/01/05 23:59:07 printed"},
            {"2026-12-28 08:12", "2026-12-28 08:12"},
            {"2026-12-2808:12和2027-01-0309:30", "2026-12-28 08:12和2027-01-03 09:30"},
            {"No. 12026-12-2808:12", "No. 12026-12-2808:12"}, // no year of four figures
            {"2026-13-2808:12", "2026-13-2808:12"},           // no month
            {"2026-12-2828:12", "2026-12-2828:12"},           // no hour
            {"2026-12-28-08:12", "2026-12-28-08:12"},
            {"2026-12-2808:123", "2026-12-2808:123"},
        },
        mendDateBeforeTime);
}

// A comma closing a reading after an ideograph; commas within a line, or
// after letters and figures, are as read.
TEST(OcrLineOrderTest, ACommaEndingAReadingAfterAnIdeographIsFullWidth)
{
    expectMended(
        {
            {"凭票据报销或归还,", "凭票据报销或归还，"},
            {"北京,上海", "北京,上海"},
            {"Leeds,", "Leeds,"},
            {"1,", "1,"},
            {",", ","},
            {"归还，", "归还，"},
        },
        mendCommaAfterIdeograph);
}

// The space read after "、" before an ideograph; one before a figure or a
// letter, and a wider gap, stay as read.
TEST(OcrLineOrderTest, NoSpaceFollowsAPauseMark)
{
    expectMended(
        {
            {"一、 应发项目", "一、应发项目"},
            {"甲、 乙、 丙", "甲、乙、丙"},
            {"二、扣款项目", "二、扣款项目"},
            {"规格、 2026", "规格、 2026"},
            {"A、 B", "A、 B"},
            {"一、  备注", "一、  备注"},
            {"、", "、"},
        },
        mendSpaceAfterPauseMark);
}

// A full-width comma the recogniser read for an amount's thousands mark;
// an enumeration's commas and a sentence's stay.
TEST(OcrLineOrderTest, AFullWidthCommaInAnAmountIsItsThousandsMark)
{
    expectMended(
        {
            {"实发工资：9，654.11（大写）", "实发工资：9,654.11（大写）"},
            {"合计3，200元", "合计3,200元"},
            {"12，345，678.00", "12,345,678.00"},
            {"1,234，567.00元", "1,234,567.00元"},
            {"房间101，102，103", "房间101，102，103"},
            {"共1234，567.00", "共1234，567.00"},
            {"第3，4条", "第3，4条"},
            {"金额，100.00", "金额，100.00"},
            {"9，6543.11", "9，6543.11"},
            {"9，654", "9，654"},
        },
        mendFullWidthCommaInAmount);
}

// A colon after an ideograph, with the space read for the rest of its
// cell; a time's and a Latin label's stay as read, and so do the spaces of
// a wider gap after a colon.
TEST(OcrLineOrderTest, AColonAfterAnIdeographIsFullWidth)
{
    expectMended(
        {
            {"入职日期: 2027年1月4日", "入职日期：2027年1月4日"},
            {"复核人:郑丽　收款人:黄晓燕", "复核人：郑丽　收款人：黄晓燕"},
            {"部门负责人:", "部门负责人："},
            {"签字:  日期", "签字：  日期"},
            {"Date: 2026-12-22", "Date: 2026-12-22"},
            {"时间 08:12", "时间 08:12"},
            {"(章):", "(章):"},
            {":", ":"},
            {"日期：2026", "日期：2026"},
        },
        mendColonAfterIdeograph);
}

// Brackets after an ideograph read with a space for the rest of their cell,
// or at two widths, are full-width, as is a pair round ideographs alone;
// narrow pairs straight after an ideograph or before more text, and
// brackets after letters, figures or a colon, stay.
TEST(OcrLineOrderTest, BracketsAfterAnIdeographAreFullWidth)
{
    expectMended(
        {
            {"金额 (元)", "金额（元）"},
            {"福建省医疗门诊收费票据 (电子)", "福建省医疗门诊收费票据（电子）"},
            {"合计 (大写）：柒佰元", "合计（大写）：柒佰元"},
            {"收款单位（章)：医院", "收款单位（章）：医院"},
            {"金额(元）", "金额（元）"},
            {"交通费 (高铁)住宿费 (2晚)", "交通费（高铁）住宿费（2晚）"},
            {"合计 (", "合计（"},
            {"(小写)", "（小写）"},
            {"(小写", "(小写"},
            {"(一)总则", "(一)总则"},
            {"(WBC)", "(WBC)"},
            {"单价(元)", "单价(元)"},
            {"白细胞计数(WBC)", "白细胞计数(WBC)"},
            {"电话：（852)2394", "电话：（852)2394"},
            {"Total (HK$)", "Total (HK$)"},
            {"金额 （元）", "金额 （元）"},
        },
        mendBracketsAfterIdeograph);
}

// "一" after "第" or before "、" read as a dash; dashes elsewhere stay.
TEST(OcrLineOrderTest, OneReadAsADashIsOne)
{
    expectMended(
        {
            {"2022-2023第—学期", "2022-2023第一学期"},
            {"第―季度", "第一季度"},
            {"—、总则", "一、总则"},
            {"北京—上海", "北京—上海"},
            {"第—", "第—"},
            {"第—2页", "第—2页"},
            {"次第—，", "次第—，"},
            {"价格——面议", "价格——面议"},
        },
        mendOneReadAsDash);
}

TEST(OcrLineMergeTest, MergeTable)
{
    struct Case {
        const char* label;
        double pageWidth;
        std::vector<OcrLine> input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ascii words get one space", 900, {line("Hello", 10, 0, 100, 30), line("world", 120, 0, 100, 30)},
         {"Hello world"}},
        {"chinese pieces join without space and drop the seam overlap", 900,
         {line("发票号码", 10, 0, 100, 30), line("号码一二", 120, 0, 100, 30)}, {"发票号码一二"}},
        {"pieces overlapping by several characters read them once", 900,
         {line("本人承诺以上所填信息真实有效", 10, 0, 560, 40), line("真实有效，如有虚假", 410, 0, 360, 40)},
         {"本人承诺以上所填信息真实有效，如有虚假"}},
        {"a word repeated across a gap is two words", 2800,
         {line("增值税普通发票", 900, 0, 700, 80), line("发票号码12345678", 1700, 10, 400, 60)},
         {"增值税普通发票发票号码12345678"}},
        {"a field in smaller type after a title on its baseline starts a line of its own", 1250,
         {line("苏州增值税电子普通发票", 0, 0, 877, 64), line("发票号码：", 1028, 23, 169, 40)},
         {"苏州增值税电子普通发票", "发票号码："}},
        {"a field a line's height after a text is the next item of its row", 420,
         {line("大街27号", 0, 5, 121, 32), line("日期：2026-12-03", 167, 10, 253, 23)},
         {"大街27号", "日期：2026-12-03"}},
        {"a label's first character set apart, its box the detector grew taller, is no title", 1337,
         {line("名", 11, 35, 39, 40), line("称：杭州云栖数码有限公司", 128, 41, 442, 28)},
         {"名称：杭州云栖数码有限公司"}},
        {"label and far value join without space", 900,
         {line("发票号码：", 10, 0, 150, 30), line("12345678", 760, 2, 120, 30)}, {"发票号码：12345678"}},
        {"a label's far value and the figures beside it keep their word spaces", 900,
         {line("合计：", 10, 0, 80, 30), line("1,284.17", 480, 0, 120, 30), line("1,105.60", 620, 0, 120, 30)},
         {"合计：1,284.17 1,105.60"}},
        {"a label's box over its value's first figure reads it once", 2800,
         {line("机器编号：9", 121, 270, 214, 42), line("949444121731", 319, 267, 275, 29)},
         {"机器编号：949444121731"}},
        {"a repeated figure after a label is not taken for a seam", 900,
         {line("合计：100", 10, 0, 150, 30), line("100", 180, 0, 60, 30)}, {"合计：100 100"}},
        {"fields on one row stay apart", 2800,
         {line("开票日期：2020年10月10日", 10, 0, 500, 40), line("机器编号：499099", 620, 0, 300, 40),
          line("校验码：12345", 1000, 0, 250, 40)},
         {"开票日期：2020年10月10日", "机器编号：499099", "校验码：12345"}},
        {"a bare label takes no other field", 900,
         {line("开票日期：", 10, 0, 150, 30), line("机器编号：4990", 600, 0, 200, 30)},
         {"开票日期：", "机器编号：4990"}},
        {"a field with its value takes no item past a word space", 2480,
         {line("填报日期：2026年07月15日", 1303, 330, 420, 32), line("单据及附件共3 张", 1776, 329, 227, 27)},
         {"填报日期：2026年07月15日", "单据及附件共3 张"}},
        {"a field with its value takes only what is near", 900,
         {line("名称：宁波嘉禾", 10, 0, 200, 30), line("公司", 230, 0, 60, 30), line("1234", 700, 0, 80, 30)},
         {"名称：宁波嘉禾公司", "1234"}},
        {"a piece starting with the colon is the label's own", 900,
         {line("发票号码", 10, 0, 120, 30), line("：12345678", 700, 0, 150, 30)}, {"发票号码：12345678"}},
        {"wide label joins only within the ordinary gap", 900,
         {line("Total amount due:", 10, 0, 450, 30), line("12345678", 760, 2, 120, 30)},
         {"Total amount due:", "12345678"}},
        {"closing punctuation joins across a wide gap", 900,
         {line("合计", 10, 0, 60, 30), line("，以上", 650, 0, 80, 30)}, {"合计，以上"}},
        {"an opening bracket after a word or figure stands a space apart", 900,
         {line("Total credit", 10, 0, 150, 30), line("(323.51)", 200, 0, 100, 30), line("64.90", 10, 60, 70, 30),
          line("(194.70)", 130, 60, 100, 30), line("GST 10%", 10, 120, 100, 30), line("(29.41)", 160, 120, 90, 30)},
         {"Total credit (323.51)", "64.90 (194.70)", "GST 10% (29.41)"}},
        {"bracket joins without space", 900, {line("Note(a", 10, 0, 80, 30), line(")", 500, 0, 10, 30)},
         {"Note(a)"}},
        {"a closing bracket stands a space from the figure after it", 900,
         {line("Freight (CIF Hamburg)", 10, 0, 300, 30), line("420.00", 311, 0, 90, 30)},
         {"Freight (CIF Hamburg) 420.00"}},
        {"ordinary gap too wide", 900, {line("left", 10, 0, 60, 30), line("right", 400, 0, 60, 30)},
         {"left", "right"}},
        {"different rows stay apart", 900, {line("one", 10, 0, 60, 30), line("two", 80, 40, 60, 30)},
         {"one", "two"}},
        {"duplicate detection stays separate", 900,
         {line("the same words here", 10, 0, 400, 30), line("the same words here", 12, 0, 398, 30)},
         {"the same words here", "the same words here"}},
        {"overlapping continuation joins", 900,
         {line("甲乙丙丁", 10, 0, 200, 30), line("丁戊", 150, 0, 200, 30)}, {"甲乙丙丁戊"}},
        {"ascii overlap keeps the word space", 900,
         {line("abcdef", 10, 0, 200, 30), line("efgh", 150, 0, 200, 30)}, {"abcdef efgh"}},
        {"a word's start the first box read as a word is read once", 1000,
         {line("Shipping a", 30, 52, 503, 95), line("and hand", 489, 48, 486, 92)}, {"Shipping and hand"}},
        {"the same word standing right of where the next box starts stays", 1000,
         {line("Shipping a", 30, 52, 503, 95), line("and more", 400, 48, 486, 92)}, {"Shipping a and more"}},
        {"a stroke of the next box's first ideograph read as a mark is read once", 1200,
         {line("开户行及账号：「", 175, 546, 246, 28), line("中国建设银行", 407, 546, 300, 28)},
         {"开户行及账号：中国建设银行"}},
        {"a figure read from the next box's first ideograph after the colon is read once", 1200,
         {line("开户行及账号：3", 117, 939, 175, 22), line("交通银行深圳支行4934784311378641", 280, 939, 440, 22)},
         {"开户行及账号：交通银行深圳支行4934784311378641"}},
        {"a figure after the colon before the next box's start stays", 1200,
         {line("数量：3", 117, 939, 100, 22), line("台", 225, 939, 22, 22)}, {"数量：3台"}},
        {"a bracket before the next box's start stays", 1200,
         {line("备注：「", 175, 546, 246, 28), line("中国建设银行", 418, 546, 300, 28)}, {"备注：「中国建设银行"}},
        {"a bracket before letters stays", 1200,
         {line("values[", 175, 546, 246, 28), line("i]", 407, 546, 60, 28)}, {"values[i]"}},
        {"pieces that make up a misread total's label are mended once joined", 1500,
         {line("合计金额", 10, 0, 140, 40), line("页（大写）：壹佰圆整", 152, 0, 400, 40)},
         {"合计金额（大写）：壹佰圆整"}},
        {"zero-size lines vanish", 900,
         {line("a", 10, 0, 0, 30), line("b", 10, 100, 50, 30), line("c", 10, 200, 50, -1)}, {"b"}},
    };
    for (const Case& c : cases) {
        std::vector<OcrLine> lines = c.input;
        mergePhysicalLines(lines, c.pageWidth);
        EXPECT_EQ(texts(lines), c.expected) << c.label;
        // Word sets a line's words: what a seam's mend takes from the text
        // goes from them too ("机器编号：9" then "949444121731" read the 9 twice).
        for (const OcrLine& l : lines) {
            EXPECT_TRUE(wordsSpell(l)) << c.label << ": " << l.text;
        }
    }
}

TEST(OcrLineMergeTest, NoPiecesAreJoinedAcrossARule)
{
    // A rule at x 400: the label's value lies beyond it, in the next box,
    // and so does the word after the value's first piece.
    const RuleBetween ruleAt400 = [](const OcrLine& line, const OcrLine& piece) {
        return line.x + line.width <= 400.0 && piece.x >= 400.0;
    };
    std::vector<OcrLine> lines{line("名称：", 10, 0, 80, 30), line("宁波", 420, 0, 60, 30), line("Hello", 10, 50, 300, 30),
                               line("world", 320, 50, 60, 30), line("again", 410, 50, 80, 30)};
    mergePhysicalLines(lines, 900, ruleAt400);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"名称：", "宁波", "Hello world", "again"}));
}

TEST(OcrLineMergeTest, JoinedLineTakesUnionBoxWordsAndLowerConfidence)
{
    std::vector<OcrLine> lines{line("Hello", 10, 5, 100, 30, 0.8), line("world", 120, 0, 100, 40, 0.6)};
    mergePhysicalLines(lines, 900);
    ASSERT_EQ(lines.size(), 1u);
    const OcrLine& joined = lines.front();
    EXPECT_DOUBLE_EQ(joined.x, 10);
    EXPECT_DOUBLE_EQ(joined.y, 0);
    EXPECT_DOUBLE_EQ(joined.width, 210);
    EXPECT_DOUBLE_EQ(joined.height, 40);
    ASSERT_EQ(joined.quad.size(), 4u);
    EXPECT_DOUBLE_EQ(joined.quad[2].x, 220);
    EXPECT_DOUBLE_EQ(joined.quad[2].y, 40);
    EXPECT_DOUBLE_EQ(joined.confidence, 0.6);
    ASSERT_EQ(joined.words.size(), 2u);
    EXPECT_EQ(joined.words[1].text, "world");

    // A non-positive confidence takes the piece's.
    std::vector<OcrLine> zero{line("a", 10, 0, 50, 30, 0.0), line("b", 70, 0, 50, 30, 0.7)};
    mergePhysicalLines(zero, 900);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_DOUBLE_EQ(zero.front().confidence, 0.7);
}

TEST(OcrLineMergeTest, SingleLineIsLeftUntouched)
{
    std::vector<OcrLine> lines{line("a", 10, 0, 0, 30)};
    mergePhysicalLines(lines, 900);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().width, 0);
}

TEST(OcrLineOrderTest, GlyphStacksJoinTopToBottomWhenEachReadsOneIdeograph)
{
    struct Case {
        const char* label;
        std::vector<OcrLine> lines;
        std::vector<int> stacks;
        std::vector<std::string> expected; // after mergePhysicalLines, in reading order
    };
    // "购买方" down a form's column, 30 high and 60 apart, its first character
    // on the row of the box's first line; what the crops caught of the
    // column's rule ("丨") is dropped.
    const Case cases[] = {
        {"a label read as one, before its box's lines",
         {line("名称：华信科技", 60, 2, 300, 30), line("买", 10, 60, 30, 30), line("购", 10, 0, 30, 30),
          line("方丨", 10, 120, 30, 30), line("税号：91", 60, 62, 200, 30)},
         {-1, 0, 0, 0, -1},
         {"购买方", "名称：华信科技", "税号：91"}},
        {"a table's column of one-character cells stays cells",
         {line("项", 300, 0, 30, 30), line("次", 300, 60, 30, 30), line("服务费", 10, 2, 200, 30), line("12", 500, 1, 40, 30),
          line("咨询费", 10, 60, 200, 30), line("3", 500, 59, 30, 30)},
         {0, 0, -1, -1, -1, -1},
         {"服务费", "项", "12", "咨询费", "次", "3"}},
        {"a piece of two characters read as two",
         {line("销售", 10, 0, 30, 64), line("方", 10, 66, 30, 30)}, {0, 0}, {"销售方"}},
        {"a stack that reads figures stays lines",
         {line("1", 10, 0, 30, 30), line("2", 10, 60, 30, 30)}, {0, 0}, {"1", "2"}},
        {"a stack with a character read twice stays lines",
         {line("备", 10, 0, 30, 30), line("注注", 10, 60, 30, 30)}, {0, 0}, {"备", "注注"}},
    };
    for (const Case& c : cases) {
        std::vector<OcrLine> lines = c.lines;
        joinGlyphStacks(lines, c.stacks);
        mergePhysicalLines(lines, 1000.0);
        EXPECT_EQ(texts(lines), c.expected) << c.label;
    }

    std::vector<OcrLine> lines{line("购", 10, 0, 30, 30), line("买", 11, 60, 30, 30)};
    joinGlyphStacks(lines, {0, 0});
    ASSERT_EQ(lines.size(), 1u);
    const OcrLine& label = lines.front();
    EXPECT_TRUE(isGlyphColumn(label));
    EXPECT_DOUBLE_EQ(label.x, 10.0);
    EXPECT_DOUBLE_EQ(label.width, 31.0);
    EXPECT_DOUBLE_EQ(label.height, 90.0);
    ASSERT_EQ(label.words.size(), 2u);
    EXPECT_EQ(label.words[1].text, "买");
    EXPECT_FALSE(isGlyphColumn(line("购买方", 10, 0, 30, 90))) << "one word is a line, whatever its shape";
}

} // namespace
} // namespace doc::convert
