#pragma once

#include <string>

namespace doc::convert {

// What the recogniser misreads in an e-mail address set in Chinese text: a
// monospaced "x" read as the multiplication sign ("hr@hengyuan-j×.com"),
// and the full stop closing the sentence after the address read as an "o"
// run into its domain ("…-jx.como"). Inside an address "×" becomes "x"; a
// last label of "com", "cn", "net" or "org" and an "o", after text that is
// not Latin and before none, gives back the label and "。" (the "o" alone
// goes where "。" was read after it too). Text that is no address stays as
// read.
void mendEmailAddress(std::string& text);

} // namespace doc::convert
