#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"

#include <string>
#include <string_view>

namespace doc::convert {

struct InkColorEstimate {
    // Six upper-case hexadecimal digits R, G, B; "000000" when nothing was found.
    std::string color = "000000";
    // How much ink the region held, 0 to 1.
    double coverage = 0.0;
};

// The dominant ink colour of a page region, sampled on a grid of at most
// about 96 samples along the shorter side. Reads pixels only.
InkColorEstimate estimateRegionInkColor(const PageImage& page, const Box& region);

// A font size in points from the height of a text box in pixels at the given
// dpi, scaled by how much of a line box the glyphs of that role fill.
double estimateFontPointSize(const Box& box, double dpi, int role);

// The default run style of a one-line paragraph of that role: SimSun at the
// height-based size, bold for titles and section headings, black.
TextStyle estimateParagraphFont(const OcrLine& line, double dpi, int role);

// The same for a paragraph, sized by the upper median of its lines' sizes.
TextStyle estimateParagraphStyle(const Paragraph& paragraph, double dpi);

// The line's text, or its words' texts joined when the line has none.
std::string ocrLineText(const OcrLine& line);

// The width of a UTF-8 text in em, by character class: digits and Latin
// letters 0.55, blanks 0.33, other ASCII 0.42, CJK punctuation and full-width
// forms 0.75, every other character 1.0. A broken UTF-8 sequence counts as
// one character of 1.0.
double measureTextWidthUnits(std::string_view text);

// The expected width in pixels of a text set at fontSizePt, at the given dpi;
// 0 when the size, the dpi or the text's width is not positive.
double textWidthPixels(std::string_view text, double fontSizePt, double dpi);

// The font size at which the text fills widthPx, the inverse of
// textWidthPixels; 0 for texts under 4 em, whose width says too little.
double fontSizeFromTextWidth(std::string_view text, double widthPx, double dpi);

// fontSizeFromTextWidth of the line's text over its box width.
double estimateLineFontSizeFromWidth(const OcrLine& line, double dpi);

// Width-based font sizes of a paragraph's lines, those within 5 to 36 pt kept.
struct WidthFontEvidence {
    int evidenceCount = 0;
    double medianFontPt = 0.0;
    double minFontPt = 0.0;
    double maxFontPt = 0.0;
    // Of all lines, kept or not.
    double longestLineWidthPx = 0.0;
};

WidthFontEvidence collectWidthFontEvidence(const Paragraph& paragraph, double dpi);
double medianWidthFontPt(const Paragraph& paragraph, double dpi);

} // namespace doc::convert
