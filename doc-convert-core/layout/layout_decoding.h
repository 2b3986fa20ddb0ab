#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/layout/layout_region.h"

#include <vector>

namespace doc::convert {

// The label of a layout model class (0 to 24); null for any other class.
const char* layoutLabelForClass(int classIndex);

// Regions from detection rows (class, score, x1, y1, x2, y2, ...) in output
// order: score at least 0.3, a known class, more than 1 x 1 pixels inside the
// page. Boxes are in 800 x 800 model pixels unless some kept row reaches
// beyond 801, in which case every row of the output is in page pixels.
std::vector<LayoutRegion> decodeLayoutDetections(const InferenceTensor& output, int pageWidth, int pageHeight);

// Top to bottom, regions whose top edges lie within 8 pixels left to right;
// then numbers the reading order 0, 1, 2, ...
void sortLayoutRegionsForReading(std::vector<LayoutRegion>& regions);

} // namespace doc::convert
