#pragma once

#include "doc-convert-core/layout/layout_region.h"

#include <vector>

namespace doc::convert {

// The "table" regions with a size, overlapping detections of one table
// merged into one (the clearly larger one when it is confident enough, else
// the more confident), ordered top to bottom and, within 4 pixels, left to right.
std::vector<LayoutRegion> selectTableRegions(const std::vector<LayoutRegion>& regions);

} // namespace doc::convert
