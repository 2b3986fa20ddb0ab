#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/layout/box.h"

#include <vector>

namespace doc::convert {

// A label down a column that one region's crop read up to a character and
// another region read the rest of ("销售方信" and "息"): each lone character
// just under its last character, or over its first, on its centre line
// joins the column, the regions kept in step with the lines. A column that
// is an invoice's label read a character wrong is mended (mendColumnLabel).
void joinColumnCharacters(std::vector<OcrLine>& lines, std::vector<Box>& lineRegions);

// The same for the columns a page's reading already holds (its glyph
// stacks), which take in the characters the detector boxed too unlike in
// size to stack with them; no lone characters start a column, as a table's
// column of one-character cells would.
void growGlyphColumns(std::vector<OcrLine>& lines);

} // namespace doc::convert
