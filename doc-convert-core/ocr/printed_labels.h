#pragma once

#include "doc-convert-core/core/ocr_types.h"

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

// A label printed a character a line down the left column of an invoice's
// boxes ("购买方", "密码区", "销售方信息"), joined into one line of a word a
// piece (see joinGlyphStacks), read with one character wrong ("购买发",
// "密鸭区") or one more read among them (a speck of the box's rules read
// "照" in "购照买方"): the label as printed. Such a column holds nothing but
// its label. A label read right, one as near to two labels and columns of
// other characters stay.
void mendColumnLabel(OcrLine& column);

// The label a paper VAT invoice prints where the seller's seal is stamped,
// "销售方：（章）", read through the stamp: "销售方" followed by no more than
// five characters, all but one of them its marks (a colon, the brackets,
// 章, or a dot or quote the stamp's ink was read as), a bracket or 章 among
// them ("销售方章）", "销售方：（）", "销售方：“翠）", "销售方：（章）5"), the one
// other an ideograph only where 章 is not read ("销售方（盖章）" is another
// label); or, when `atSeal` says the line stops at a seal's ring, "销售方"
// alone or with its colon, the rest lost under the stamp. The label read
// whole, with or without its colon, stays as it is, and so does every other
// line. True when it was mended.
bool mendSealLabel(std::string& text, bool atSeal);

// The byte offset in `text` where a label a VAT invoice prints ends it after
// other words: a title read into the label beside it on one line
// ("深圳增值税电子普通发票发票号码"). npos when no label ends it, or the label is
// all of it, or the words before an invoice's code or number are no title
// ending in "发票" ("所属增值税电子普通发票代码", one label).
std::size_t trailingPrintedLabel(std::string_view text);

} // namespace doc::convert
