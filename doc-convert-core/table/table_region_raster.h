#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/table_structure_input.h"

#include <opencv2/core.hpp>

namespace doc::convert {

// The page pixels under a table region's box, cut at the page edges.
struct TableRegionRaster {
    cv::Mat rgb;  // 8-bit R, G, B; empty when the box misses the page
    int left = 0; // page column of the raster's first column
    int top = 0;  // page row of the raster's first row
};

TableRegionRaster cropTableRegion(const PageImage& page, const Box& region);

// The ink of a grey raster (255 where inked): darker than `share` of the
// paper; but where a photograph's light falls off so far that the paper
// there comes near that cut, only what is well under the paper's own level
// round it.
cv::Mat inkUnderItsLight(const cv::Mat& grey, double paper, double share);

// Scales the raster into the top-left corner of the 488 x 488 structure model
// input, normalised per channel; the padding is normalised black. An empty
// raster gives an empty input.
TableStructureInput prepareTableStructureInput(const cv::Mat& rgb);

} // namespace doc::convert
