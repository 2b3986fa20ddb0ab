#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/planning/ink_mask.h"
#include "doc-convert-core/planning/page_layout_features.h"

#include <cstddef>
#include <vector>

namespace doc::convert {

// The median positive line height, else the text box height, else 1.
double medianParagraphLineHeight(const Paragraph& paragraph);

// The median left edge of the lines after the first (in reading order).
double continuationLineLeft(const std::vector<OcrLine>& linesInReadingOrder, double firstLeft);

// What the source shows of paragraph `index`: line height and pitch, font
// evidence, indents and an alignment hint. `flowBox` is the page's flow
// content box; the mask may be null.
ParagraphFeatures measureParagraphFeatures(const PageAnalysis& page, std::size_t index, const InkMask* mask,
                                           const Box& flowBox);

// The output font size of every paragraph entry: body text at the page's
// body size, other roles scaled by their line height against the page's.
void inferParagraphFontSizes(const PageAnalysis& page, PageLayoutFeatures& features);

// The page's body line pitch from the confident paragraph pitches, then the
// output pitch of every paragraph entry.
void inferLineSpacing(const PageAnalysis& page, PageLayoutFeatures& features);

} // namespace doc::convert
