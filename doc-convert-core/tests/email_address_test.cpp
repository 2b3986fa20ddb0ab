// E-mail addresses in Chinese text as the recogniser misreads them: a
// monospaced "x" read as "×", the sentence's full stop after the address
// read as an "o" of its domain.

#include "doc-convert-core/ocr/email_address.h"

#include <gtest/gtest.h>

#include <string>

namespace doc::convert {
namespace {

TEST(EmailAddressTest, AnAddressGetsBackItsLettersAndTheStopAfterIt)
{
    struct Case {
        const char* read;
        const char* mended;
    };
    const Case cases[] = {
        // Changed.
        {"邮箱：hr@hengyuan-j×.como", "邮箱：hr@hengyuan-jx.com。"},
        {"邮箱：hr@hengyuan-j×.como。", "邮箱：hr@hengyuan-jx.com。"},
        {"邮箱：hr@hengyuan-jx.como", "邮箱：hr@hengyuan-jx.com。"},
        {"请发至 ×u@mail.x×.cno", "请发至 xu@mail.xx.cn。"},
        {"联系：a.b@c×d.org", "联系：a.b@cxd.org"},
        {"邮箱：hr@hengyuan-jx.como，电话", "邮箱：hr@hengyuan-jx.com。，电话"},
        // As read.
        {"邮箱：hr@hengyuan-jx.com。", "邮箱：hr@hengyuan-jx.com。"},
        {"E-mail: info@como.it", "E-mail: info@como.it"},
        {"Mail sales@acme.como and more", "Mail sales@acme.como and more"},
        {"规格 40×40×3 @ 5元", "规格 40×40×3 @ 5元"},
        {"尺寸 M4×25@盒", "尺寸 M4×25@盒"},
        {"@×.com", "@×.com"},
    };
    for (const Case& c : cases) {
        std::string text = c.read;
        mendEmailAddress(text);
        EXPECT_EQ(text, c.mended) << c.read;
    }
}

} // namespace
} // namespace doc::convert
