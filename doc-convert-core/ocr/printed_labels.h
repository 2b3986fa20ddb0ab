#pragma once

#include <string>
#include <string_view>

namespace doc::convert {

// A line opening with a label a VAT invoice prints, four characters long or
// more, read with one character wrong before its colon ("升户行及账号：…",
// "卅票日期：…"), or a line that is such a label alone, gets the label as
// printed: the labels are set in the form's coloured ink, which the
// recogniser misreads more often than the black fields. A reading one
// character from two labels ("发票亏码": 发票号码 and 发票代码) is left as it
// is, as is every label read right.
void mendPrintedLabel(std::string& text);

// The byte offset in `text` where a label a VAT invoice prints ends it after
// other words: a title read into the label beside it on one line
// ("深圳增值税电子普通发票发票号码"). npos when no label ends it, or the label is
// all of it.
std::size_t trailingPrintedLabel(std::string_view text);

} // namespace doc::convert
