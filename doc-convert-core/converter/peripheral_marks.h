#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/page_image.h"

#include <string_view>
#include <vector>

namespace doc::convert {

// Texts OCR makes of small non-text marks: check boxes, vertical strokes and
// short letter-digit codes (blanks ignored).
bool isCheckboxGlyph(std::string_view text);
bool isVerticalBarGlyph(std::string_view text);
bool isShortAlphanumericCode(std::string_view text);
bool isMarkText(std::string_view text);

// The smallest confidence above 0 of the paragraph and its lines, 0 for none:
// how sure OCR was of its weakest part.
double minimumPositiveConfidence(const Paragraph& paragraph);

// A small figure cut from the page around the paragraph's box, with the
// source suffix "#mark"; an object without size when nothing can be cut.
VisualObject markVisualFromParagraph(const Paragraph& paragraph, const PageImage& page);

// A small figure of a box grown by max(2, 1 % of its shorter side), cut with
// the given source suffix, appended to objects when its image is usable.
void appendMarkVisual(std::vector<VisualObject>& objects, const PageImage& page, const Box& box, double confidence,
                      const char* suffix);

// Moves mark-like paragraphs (check boxes, strokes, codes, weak one- or
// two-letter guesses) that sit at the end of a body line, or a check box
// inside a body paragraph, out of the text into promoted; with makeVisuals
// and an object list each is kept as a small picture instead.
void promotePeripheralMarks(std::vector<Paragraph>& paragraphs, std::vector<VisualObject>* visualObjects,
                            const PageImage& page, bool makeVisuals, std::vector<Paragraph>& promoted);

} // namespace doc::convert
