#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/planning/column_split.h"

#include <cstddef>
#include <string>

namespace doc::convert {

// Turns a page with text beside pictures into a positioned page: every body
// word becomes a paragraph of its own (a Word text frame at its position),
// except words a table already holds and repeated recognitions of one
// printed word. False, leaving the page unchanged, when a word has no
// usable box or lies across the gutter.
bool isolateFrameWords(PageAnalysis& page, const ColumnSplit& split);

// The word lies (95 % of it) in a table cell whose text contains it.
bool wordInTableCell(const OcrWord& word, const PageAnalysis& page);

// Two recognitions of one printed word: nearly the same box and text, the
// same digits; or a short, less confident box cut out of a confident one.
bool isSameRecognizedWord(const OcrWord& candidate, const OcrWord& existing);

// The matching key of a text: code points with full-width ASCII folded and
// blanks (also the ideographic space) dropped. Lenient with broken UTF-8.
std::u32string normalizeMatchText(const std::string& utf8);

// The fewest edits that turn needle into some run of hay's characters.
std::size_t editsToFitInside(const std::u32string& needle, const std::u32string& hay);

} // namespace doc::convert
