#include "doc-convert-core/ocr/amount_in_words.h"

#include <gtest/gtest.h>

#include <string>

namespace doc::convert {
namespace {

TEST(AmountInWordsTest, OnlyAnAmountsMisreadThreeIsMended)
{
    struct Case {
        const char* read;
        const char* mended;
    };
    const Case cases[] = {
        {"肆拾陆万玖仟参佰壹拾陆圆玖角捌分", "肆拾陆万玖仟叁佰壹拾陆圆玖角捌分"},
        {"ⓧ参佰参拾圆整", "ⓧ叁佰叁拾圆整"},
        {"价税合计（大写）参万圆整", "价税合计（大写）叁万圆整"},
        // Words that hold 参, and a line with too few capitals to be an amount.
        {"参加会议的人员共叁拾人", "参加会议的人员共叁拾人"},
        {"人参 壹盒", "人参 壹盒"},
        {"参考资料", "参考资料"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        std::string text = c.read;
        mendAmountInWords(text);
        EXPECT_EQ(text, c.mended);
    }
}

} // namespace
} // namespace doc::convert
