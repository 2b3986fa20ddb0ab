#pragma once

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

// The width of a UTF-8 text in em, by character class: digits and Latin
// letters 0.55, blanks 0.33, other ASCII 0.42, CJK punctuation and full-width
// forms 0.75, every other character 1.0. A broken UTF-8 sequence counts as
// one character of 1.0.
double measureTextWidthUnits(std::string_view text);

// The expected width in pixels of a text set at fontSizePt, at the given dpi;
// 0 when the size, the dpi or the text's width is not positive.
double textWidthPixels(std::string_view text, double fontSizePt, double dpi);

} // namespace doc::convert
