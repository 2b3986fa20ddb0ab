#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/planning/page_layout_features.h"

namespace doc::convert {

// The alignment of a paragraph from where it sits against the page's planned
// content box (or margins): left, center or right, never justified. A
// paragraph without a text box keeps its alignment.
int32_t inferParagraphAlignment(const PageAnalysis& page, const Paragraph& paragraph);

// Whether a box sits centred between two edges: gaps within 1 px each, or
// differing by at most 4 % of its width or 3.5 % of the content width.
bool isCenteredBetween(double x, double width, double left, double right, double contentWidth);

// Plans the font size (of the paragraph and its words) and the exact line
// pitch of one paragraph: the measured size, capped by role against the
// body size, lowered to what the source line widths allow inside
// availableWidthPx (never below 8.8 pt), and a pitch within the role's
// range unless the source pitch is confident. Returns whether the paragraph
// is multi-line body text.
bool planParagraphTypography(Paragraph& paragraph, const ParagraphFeatures* features, double bodyFontPt,
                             double availableWidthPx, double dpiX, double dpiY);

} // namespace doc::convert
