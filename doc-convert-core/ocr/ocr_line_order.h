#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/layout/box.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doc::convert {

// The widest gap, in line heights, over which a field that has its value
// goes on: a word space, not the gap before the next item of its row.
inline constexpr double kFilledFieldReach = 1.0;

// a before b: by centre line when the centres differ by more than
// max(4, 0.45 x the smaller height), else by x. Not transitive; use only
// with sortOcrLinesByReadingOrder.
bool ocrLineReadingOrderLess(const OcrLine& a, const OcrLine& b);

// Stable sort by ocrLineReadingOrderLess (insertion sort up to 32 lines, merge sort beyond).
void sortOcrLinesByReadingOrder(std::vector<OcrLine>::iterator begin, std::vector<OcrLine>::iterator end);

// ) , : ; ] and the full-width ，；：） and the ideographic comma 、 at the start.
bool startsWithClosingPunctuation(const std::string& text);
bool startsWithClosingPunctuation(const OcrLine& line);

// Ends in ":" or "：", a label waiting for its value.
bool endsWithColon(std::string_view text);

// A key–value field of its own: a colon in it, and not at its start (a piece
// that starts with one is the rest of the label before it).
bool startsField(const std::string& text);

// Whether a field stands `gap` pixels after a text, over a line's height
// apart: the next item of the row ("…大街27号" and "日期：2026-12-03"), not
// the rest of the text. A label's first character set apart ("名" of
// "名　　称：") is no such text.
bool fieldStandsApart(const OcrLine& text, const OcrLine& field, double gap, double height);

// A field in smaller type after a heading of two characters or more on its
// baseline (an invoice's title, then "发票号码：" at its right): it starts a
// line of its own.
bool isFieldAfterHeading(const OcrLine& heading, const OcrLine& field);

// The bytes the right text opens with that the left one ends with, the
// longest such repeat of at most `most` bytes (0 for none). The right text's
// start is a character's, so a repeat is whole characters.
std::size_t seamRepeatBytes(std::string_view left, std::string_view right, std::size_t most);

// Appends piece to last as one line: a space between Latin words, a repeat
// of up to 8 bytes at the seam once where the two touch or overlap, the
// united box as the quad, the lower confidence and both lines' words.
void joinOcrLineInto(OcrLine& last, OcrLine&& piece);

// Bytes of the UTF-8 character a lead byte opens, and the first character
// of a UTF-8 text (0 for none).
std::size_t utf8Length(unsigned char lead);
char32_t firstCodePoint(std::string_view text);

// A line as one word: its text, box, quad and confidence; and a word as a
// line holding it alone.
OcrWord lineAsWord(const OcrLine& line);
OcrLine wordAsLine(const OcrWord& word);

// The line's words spell its text, the spaces between them aside. Word
// sets the words: where a mend of the text (a row's number read as a
// letter) leaves them apart, they become one word of the text, in the
// first word's style.
bool wordsSpell(const OcrLine& line);
void respellWords(OcrLine& line);

// Characters of a UTF-8 text: an ideograph counts one, not its three bytes.
std::size_t utf8Characters(std::string_view text);

// Where the character of a UTF-8 text that ends just before `end` starts
// (`end` itself at 0).
std::size_t characterBefore(std::string_view text, std::size_t end);

// Whether an ASCII figure stands at byte `at` of a text (none past its end).
bool figureAt(std::string_view text, std::size_t at);

// Full-width figures next to ASCII ones in a reading ("01100210041１", a
// number printed in one typeface) are misread and become ASCII ones; a run
// of figures all full-width ("２０２６年") is as printed and stays.
void mendMixedWidthDigits(std::string& text);

// "℃" holds its degree sign: the recogniser's "°℃" reads it twice.
void mendDegreeSign(std::string& text);

// "一" read as a dash where no dash stands: after "第" and before an
// ideograph ("第—学期"), or before an enumeration comma ("—、").
void mendOneReadAsDash(std::string& text);

// A comma ending a line's reading right after an ideograph is the
// full-width one: with no text after it to go by, the recogniser reads
// "，" as "," as often ("…或归还," where the layout parted a sentence).
void mendCommaAfterIdeograph(std::string& text);

// No space follows "、" in Chinese text: the recogniser reads the empty
// right of its cell as one ("一、 应发项目"). A space so read before an
// ideograph goes.
void mendSpaceAfterPauseMark(std::string& text);

// A full-width comma inside an amount is its narrow thousands mark: the
// recogniser reads "9,654.11" after ideographs as "9，654.11". Such commas
// in an amount of one to three figures and groups of three, up to its cents
// or "元", become ","; one between figures of an enumeration ("101，102，
// 103") stays.
void mendFullWidthCommaInAmount(std::string& text);

// A colon right after an ideograph is the full-width one, as Chinese text
// sets it: the recogniser reads "：" as ":", often with a space for the
// rest of its cell ("入职日期: 2027年"); a time's or a Latin label's colon
// has no ideograph before it.
void mendColonAfterIdeograph(std::string& text);

// A round bracket after an ideograph is set as Chinese text sets it, full
// width: the recogniser reads "（" as "(", with a space for the empty left
// of its cell ("金额 (元)"), and closes a bracket at the other width from
// the one it opened ("收款单位（章)"). Such a pair becomes full-width, and so
// does a pair round ideographs that is the whole reading ("(小写)" alone in
// its cell). A narrow bracket straight after an ideograph, both narrow
// ("单价(元)"), or after a letter, figure or colon ("电话：（852)"), stays as
// read.
void mendBracketsAfterIdeograph(std::string& text);

// A date in figures and the time after it read as one word
// ("2026-12-2808:12"): the recogniser left out the space between them.
void mendDateBeforeTime(std::string& text);

// The recogniser knows no euro sign and reads it as "∈": one set right
// after an amount's cents or right before its figures ("38,50 ∈",
// "∈1.487,00") is the sign.
void mendEuroSign(std::string& text);

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> utf8CharacterViews(std::string_view text);

// How many of a read text's marks are strokes of a dashed or ruled line
// ("-", "一", "—", "_"…) and how many are not; spaces count neither way.
std::pair<std::size_t, std::size_t> strokeMarks(std::string_view text);

// Marks the recogniser reads a thin upright stroke as: a cell's rule, the
// first stroke of an ideograph a box cut.
inline constexpr std::array<std::string_view, 7> kUprightStrokeMarks = {"「", "『", "[", "【", "|", "丨", "｜"};

// A CJK ideograph (the unified ones, extension A and the compatibility ones).
bool isIdeograph(char32_t code);

// The CJK ideographs of a UTF-8 text, and how many there are; "丨" is not
// counted, being what a form's rules read as. `kept` (if given) gets them.
std::size_t ideographs(std::string_view text, std::string* kept = nullptr);

// Where a date written in Chinese ("2026年12月22日") that opens `text` at
// `at` ends, past its "日"; npos where none does.
std::size_t chineseDateEnd(std::string_view text, std::size_t at = 0);

// A stroke's piece the detector boxed between two characters of a label down
// a column, narrower than they are, reads as a flat ideograph ("购一买方"):
// it goes from a column of three characters and more.
void dropStrokePieces(OcrLine& column);

// A label set a character a line down a column, as joinGlyphStacks makes
// it: two or more words one under another in a line taller than wide. It is
// ordered where its first character stands and joins no other line.
bool isGlyphColumn(const OcrLine& line);

// Where a line stands in reading order and in a form's rows: its box, or a
// label down a column's first character, so that the label heads the box's
// first row rather than spanning all of them.
Box readingAnchor(const OcrLine& line);

// Whether line `glyph` has another of the lines left and right of it,
// centred on its own row, as a one-character cell of a table's column has;
// the lines `apart` names are not counted.
bool hasCellsEitherSide(const std::vector<OcrLine>& lines, std::size_t glyph,
                        const std::function<bool(std::size_t)>& apart);

// Joins the lines of each stack (stacks[i] >= 0 names line i's stack, see
// markGlyphStacks) into one line read top to bottom, when each reads one
// CJK ideograph (the rest of what it read, the box's rules, dropped); the
// lines of other stacks stay as they are.
void joinGlyphStacks(std::vector<OcrLine>& lines, const std::vector<int>& stacks);

// Sorts the lines into reading order and joins the pieces of one physical
// line (words, label and value, closing punctuation, overlapping detections).
// A label ending in a colon takes its value from far along its row; a line
// that holds a colon and more takes no other key–value field.
void mergePhysicalLines(std::vector<OcrLine>& lines, double pageWidth);

// Whether a form's rule stands between a line and the piece after it on its row.
using RuleBetween = std::function<bool(const OcrLine& line, const OcrLine& piece)>;

// The same, where pieces a rule parts are never joined.
void mergePhysicalLines(std::vector<OcrLine>& lines, double pageWidth, const RuleBetween& ruledBetween);

} // namespace doc::convert
