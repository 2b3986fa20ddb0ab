// Signs and letters the recogniser reads for one another: in an e-mail
// address in Chinese text, a monospaced "x" read as "×" and the sentence's
// full stop after the address read as an "o" of its domain; a size's "×"
// read as the letter "X", an English word's "o" as "0" and the pound sign,
// which it does not know, as "f".

#include "doc-convert-core/ocr/look_alike_signs.h"
#include "doc-convert-core/tests/mend_cases.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::expectMended;

TEST(LookAlikeSignsTest, AnAddressGetsBackItsLettersAndTheStopAfterIt)
{
    expectMended({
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
    }, mendEmailAddress);
}

TEST(LookAlikeSignsTest, ASizesTimesSignReadAsTheLetterIsTheSign)
{
    expectMended({
        // Changed.
        {"六角螺栓M10X100", "六角螺栓M10×100"},
        {"M8 X 40", "M8 × 40"},
        {"56X42X38", "56×42×38"},
        // As read.
        {"Galway H91 X2E4", "Galway H91 X2E4"},
        {"40 X4", "40 X4"},
        {"56x42x38 cm", "56x42x38 cm"},
        {"XL 2X", "XL 2X"},
        {"X1", "X1"},
    }, mendTimesBetweenFigures);
}

TEST(LookAlikeSignsTest, AnEnglishWordsSmallOReadAsZeroIsTheLetter)
{
    expectMended({
        // Changed.
        {"Tax c0de: 1257L", "Tax code: 1257L"},
        {"Tesc0 St0res, PO B0x 12", "Tesco Stores, PO Box 12"},
        {"see n0te 3.", "see note 3."},
        // As read.
        {"Closing balance 0n 24/12/2026", "Closing balance 0n 24/12/2026"},
        {"ab10 x0 A0B1 v0 A0", "ab10 x0 A0B1 v0 A0"},
        {"tom0@mail.com www.sh0p.cn http://sh0p.cn", "tom0@mail.com www.sh0p.cn http://sh0p.cn"},
        {"abc0123", "abc0123"},
    }, mendZeroInWords);
}

TEST(LookAlikeSignsTest, APoundSignReadAsFBeforeAnAmountIsTheSign)
{
    expectMended({
        // Changed.
        {"New balance f812.40 Minimum payment f25.00", "New balance \u00A3812.40 Minimum payment \u00A325.00"},
        {"Requested credit limit: f15,000", "Requested credit limit: \u00A315,000"},
        {"(f1,234,567.89)", "(\u00A31,234,567.89)"},
        // As read.
        {"Lens f2.8, f8", "Lens f2.8, f8"},
        {"ref12.50", "ref12.50"},
        {"f1234.50 f12,34", "f1234.50 f12,34"},
    }, mendPoundSign);
}

} // namespace
} // namespace doc::convert
