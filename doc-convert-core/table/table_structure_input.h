#pragma once

#include <vector>

namespace doc::convert {

// The side of the structure model's square input.
inline constexpr int kStructureSide = 488;

// The structure model's input for one table region, and the geometry that
// maps the model's boxes back onto the region raster.
struct TableStructureInput {
    // 1 x 3 x 488 x 488 values, planar R, G, B.
    std::vector<float> data;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int resizedWidth = 0;
    int resizedHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    float scale = 1.0f;
};

} // namespace doc::convert
