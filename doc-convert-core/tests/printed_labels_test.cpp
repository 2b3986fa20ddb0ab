#include "doc-convert-core/ocr/printed_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

TEST(PrintedLabelsTest, ALabelReadOneCharacterWrongIsThePrintedOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"升户行及账号：中国银行青岛营业部 612127001429637395", "开户行及账号：中国银行青岛营业部 612127001429637395"},
        {"卅票日期:2026年10月13日", "开票日期:2026年10月13日"},
        {"纳税人识剔号", "纳税人识别号"},
        // Labels read right, one as near to two labels, short labels, two
        // characters wrong and text of other lengths stay.
        {"发票代码：323054900845", "发票代码：323054900845"},
        {"发票号码：51621500", "发票号码：51621500"},
        {"发票亏码：51621500", "发票亏码：51621500"},
        {"收钦人：赵强", "收钦人：赵强"},
        {"升户行及帐号：中国银行", "升户行及帐号：中国银行"},
        {"开户银行：中国银行", "开户银行：中国银行"},
        {"地址、电话号码：0237-88299242", "地址、电话号码：0237-88299242"},
        {"", ""},
    };
    for (const auto& [read, mended] : cases) {
        std::string text = read;
        mendPrintedLabel(text);
        EXPECT_EQ(text, mended) << read;
    }
}

TEST(PrintedLabelsTest, ALabelEndingATitleIsFoundWhereItStarts)
{
    const std::string title = "深圳增值税电子普通发票";
    EXPECT_EQ(trailingPrintedLabel(title + "发票号码"), title.size());
    EXPECT_EQ(trailingPrintedLabel("销售方纳税人识别号"), std::string("销售方").size());
    // A label alone, the long label that ends with a shorter one, and a
    // label that ends no text.
    EXPECT_EQ(trailingPrintedLabel("发票号码"), std::string::npos);
    EXPECT_EQ(trailingPrintedLabel("统一社会信用代码/纳税人识别号"), std::string::npos);
    EXPECT_EQ(trailingPrintedLabel("发票号码 12345678"), std::string::npos);
    // An invoice list's label of the invoice it belongs to is one label; a
    // title read into it ends with its own "发票".
    EXPECT_EQ(trailingPrintedLabel("所属增值税电子普通发票代码"), std::string::npos);
    EXPECT_EQ(trailingPrintedLabel(title + "发票代码"), title.size());
    EXPECT_EQ(trailingPrintedLabel(""), std::string::npos);
}

TEST(PrintedLabelsTest, TheSealsLabelReadThroughTheStampIsThePrintedOne)
{
    struct Case {
        const char* read;
        bool atSeal;
        const char* mended;
    };
    const char* const label = "销售方：（章）";
    const Case cases[] = {
        // Marks lost or misread under the stamp, with a bracket or 章 left.
        {"销售方章）", false, label},
        {"销售方：（）", false, label},
        {"销售方：“翠）", false, label},
        {"销售方：：（）", false, label},
        {"销售方：（章", false, label},
        {"销售方：．(章)", false, label},
        {"销售方：（章）5", false, label},
        // Only the party left, where the line stops at the ring.
        {"销售方", true, label},
        {"销售方：", true, label},
        // Read whole, with or without its colon; the party alone away from
        // a seal; another label; the seal's number; a name after the label.
        {"销售方： (章)", true, "销售方： (章)"},
        {"销售方（章）", false, "销售方（章）"},
        {"销售方", false, "销售方"},
        {"销售方：", false, "销售方："},
        {"销售方（盖章）", true, "销售方（盖章）"},
        {"销售方78ARE章969CUC", true, "销售方78ARE章969CUC"},
        {"销售方：南京远航商贸有限公司", true, "销售方：南京远航商贸有限公司"},
        {"销售方信息", true, "销售方信息"},
        {"购买方：（）", true, "购买方：（）"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.read;
        EXPECT_EQ(mendSealLabel(text, c.atSeal), std::string(c.read) != c.mended) << c.read;
        EXPECT_EQ(text, c.mended) << c.read;
    }
}

// A column label joined a piece a word (a character or two), read top to
// bottom.
TEST(PrintedLabelsTest, AColumnLabelReadOneCharacterWrongOrOneMoreIsThePrintedOne)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"购", "买", "发"}, "购买方"},
        {{"购买", "发"}, "购买方"},
        {{"购照", "买方"}, "购买方"},
        {{"密", "鸭", "区"}, "密码区"},
        {{"销", "售", "万"}, "销售方"},
        {{"购", "照", "买", "方"}, "购买方"},
        {{"购", "买", "方", "方"}, "购买方"},
        {{"销", "售", "方", "信", "忌"}, "销售方信息"},
        // Read right, as near to two labels, two wrong, short labels, a
        // character short, other columns and other forms' labels stay.
        {{"购", "买", "方"}, "购买方"},
        {{"购", "售", "方"}, "购售方"},
        {{"购", "卖", "万"}, "购卖万"},
        {{"备", "汪"}, "备汪"},
        {{"购", "买"}, "购买"},
        {{"合", "计", "区"}, "合计区"},
        {{"购", "货", "方"}, "购货方"},
    };
    for (const auto& [glyphs, mended] : cases) {
        OcrLine column;
        for (const std::string& glyph : glyphs) {
            column.text += glyph;
            column.words.push_back({glyph, 0.0, 10.0 * static_cast<double>(column.words.size()), 10.0, 10.0, {}, 0.9});
        }
        mendColumnLabel(column);
        EXPECT_EQ(column.text, mended) << glyphs.size();
        std::string words;
        for (const OcrWord& word : column.words) {
            words += word.text;
        }
        EXPECT_EQ(words, mended) << "the words hold the text";
    }
}

} // namespace
} // namespace doc::convert
