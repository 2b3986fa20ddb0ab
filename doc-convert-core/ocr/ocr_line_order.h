#pragma once

#include "doc-convert-core/core/ocr_types.h"

#include <string>
#include <vector>

namespace doc::convert {

// a before b: by centre line when the centres differ by more than
// max(4, 0.45 x the smaller height), else by x. Not transitive; use only
// with sortOcrLinesByReadingOrder.
bool ocrLineReadingOrderLess(const OcrLine& a, const OcrLine& b);

// Stable sort by ocrLineReadingOrderLess (insertion sort up to 32 lines, merge sort beyond).
void sortOcrLinesByReadingOrder(std::vector<OcrLine>::iterator begin, std::vector<OcrLine>::iterator end);

// ) , : ; ] and the full-width ，；：） and the ideographic comma 、 at the start.
bool startsWithClosingPunctuation(const std::string& text);
bool startsWithClosingPunctuation(const OcrLine& line);

// Appends piece to last as one line: a space between Latin words, a repeat
// of up to 8 bytes at the seam once, the united box as the quad, the lower
// confidence and both lines' words.
void joinOcrLineInto(OcrLine& last, OcrLine&& piece);

// Sorts the lines into reading order and joins the pieces of one physical
// line (words, label and value, closing punctuation, overlapping detections).
void mergePhysicalLines(std::vector<OcrLine>& lines, double pageWidth);

} // namespace doc::convert
