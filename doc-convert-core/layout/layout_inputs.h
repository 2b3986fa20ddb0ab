#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/inference/inference_types.h"

#include <vector>

namespace doc::convert {

// The layout model's inputs for a page, in the order the model takes them:
// "image" (the page stretched to 800 x 800, planar R, G, B, byte / 255),
// "im_shape" (page height, width) and "scale_factor" (height / 800,
// width / 800). Pixels the page cannot supply are white. Empty when the page
// has no pixel size.
std::vector<InferenceTensor> makeLayoutDetectorInputs(const PageImage& page);

} // namespace doc::convert
