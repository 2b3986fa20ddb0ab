#include "doc-convert-core/ocr/printed_labels.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(trailingPrintedLabel(""), std::string::npos);
}

} // namespace
} // namespace doc::convert
