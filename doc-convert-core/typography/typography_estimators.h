#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"

#include <string>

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

} // namespace doc::convert
