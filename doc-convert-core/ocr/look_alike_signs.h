#pragma once

#include <string>

// Signs the recogniser reads as the letters they look like, and letters it
// reads as signs.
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

// A size's times sign read as the capital letter: "M10X100" for a bolt's
// "M10×100", "M8 X 40". A capital "X" right between figures, or a space
// apart from both, is "×"; one a space from one side only ("H91 X2E4", a
// postcode) and a small "x" (as English text sets a size) stay as read.
void mendTimesBetweenFigures(std::string& text);

// A small "o" of an English word read as the figure ("Tax c0de",
// "Tesc0"): a "0" between a letter and a small one, or ending a word after
// two small letters or more, in a word with no other figure, is "o". A code
// with figures in it ("ab10"), an e-mail address or a web address, and a
// "0" opening a word ("0n", whose case its glyph alone tells) stay as read.
void mendZeroInWords(std::string& text);

// The recogniser knows no pound sign and reads it as "f": one opening a
// word right before an amount ("f812.40", "f15,000", figures with their
// pence or in groups of three) is the sign. An "f" before a bare number
// ("f2", "f8") stays.
void mendPoundSign(std::string& text);

} // namespace doc::convert
