#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/planning/ink_mask.h"

#include <cstdint>
#include <vector>

namespace doc::convert {

// The body font of one page, weighed from line heights, line widths, the
// sizes analysis guessed and, with a page raster, the ink of every line.
struct TypographyProfile {
    double typicalInkHeightPx = 0.0;
    double rawMainBodyFontPt = 10.5;
    // Snapped to a size documents commonly use.
    double mainBodyFontPt = 10.5;
    int32_t bodyFontEvidenceCount = 0;
    int32_t bodyInkEvidenceCount = 0;
    // Six or more ink measurements outvote everything else.
    bool bodyFontUsesInkEvidence = false;
    double bodyFontConfidence = 0.0;
};

// One weighted vote for a font size.
struct FontEvidence {
    double fontPt = 0.0;
    double weight = 0.0;
};

struct ParagraphInkEvidence {
    double medianInkHeightPx = 0.0;
    // The ink size when ink was measured, else the line-height size.
    double rawFontEvidencePt = 0.0;
    double fontEvidenceConfidence = 0.0;
};

// A line box holds its glyphs in about 78 % of its height; 10.5 without a
// usable height or dpi.
double fontPointsFromLineHeight(double heightPx, double dpi);

// Printed ink spans about 82 % of the em; 0 without a usable height or dpi.
double fontPointsFromInkHeight(double inkHeightPx, double dpi);

// The nearest of 9, 10.5, 12, 14, 15 and 16 pt, ties going to the smaller
// size and 15 pt taking a 0.12 pt penalty; 10.5 for anything not positive.
double snapBodyFontSize(double pt);

// The mask may be null or not ready; then only line heights count.
ParagraphInkEvidence measureParagraphInkEvidence(const PageAnalysis& page, const Paragraph& paragraph,
                                                 const InkMask* mask);

// Appends one paragraph's votes: ink sizes to inkEvidence (with the ink
// heights), height, width, run and style sizes to fontEvidence.
void collectParagraphFontEvidence(const PageAnalysis& page, const InkMask* mask, const Paragraph& paragraph,
                                  std::vector<FontEvidence>& inkEvidence, std::vector<FontEvidence>& fontEvidence,
                                  std::vector<double>& inkHeights);

// Appends the usable (finite, 4 to 80 pt) run sizes of the lines, in order.
void collectRunFontSizes(const std::vector<OcrLine>& lines, std::vector<double>& sizes);

// The usable sizes already set on body and caption paragraphs, their runs,
// and table cells: the body size when the page gives no better evidence.
std::vector<double> declaredBodyFontSizes(const PageAnalysis& page);

TypographyProfile buildTypographyProfile(const PageAnalysis& page, const InkMask* mask);

// Finite and within 4 to 80 pt.
bool isUsableFontSize(double pt);

// The paragraph's usable size, or 10.5, raised to its largest usable run size.
double effectiveFontSize(const Paragraph& paragraph);

} // namespace doc::convert
