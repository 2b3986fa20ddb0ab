#pragma once

#include "doc-convert-core/inference/inference_types.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace doc::convert {

// An 8-bit R, G, B raster resized bilinearly to side x side, as planar R, G,
// B values byte / 255 (the input of the detection models).
std::vector<float> squareUnitRgbPlanes(const cv::Mat& rgb, int side);

// The first float output with at least two dimensions, rows of at least six
// values (class, score, x1, y1, x2, y2, ...) and some data; null when none.
const InferenceTensor* selectDetectionRowsOutput(const std::vector<InferenceTensor>& outputs);

InferenceTensor makeFloatTensor(std::string name, std::vector<int64_t> shape, std::vector<float> values);

} // namespace doc::convert
