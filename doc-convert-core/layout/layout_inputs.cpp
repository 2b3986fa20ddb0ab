/*
 * Builds the three named tensors for the layout model from one page: the resized picture, plus the
 * page's own size and its ratio to the model side.
 */
#include "doc-convert-core/layout/layout_inputs.h"

#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/raster/model_input.h"

namespace doc::convert {

namespace {

constexpr int kInputSide = 800;

} // namespace

std::vector<InferenceTensor> makeLayoutDetectorInputs(const PageImage& page)
{
    const cv::Mat rgb = pageImageToRgbRaster(page);
    // Stops before the resize when there is no raster; detect() treats the empty list as failure.
    if (rgb.empty()) {
        return {};
    }
    const auto height = static_cast<float>(page.height);
    const auto width = static_cast<float>(page.width);
    const auto side = static_cast<float>(kInputSide);
    std::vector<InferenceTensor> inputs;
    inputs.push_back(makeFloatTensor("image", {1, 3, kInputSide, kInputSide}, squareUnitRgbPlanes(rgb, kInputSide)));
    inputs.push_back(makeFloatTensor("im_shape", {1, 2}, {height, width}));
    // A page 1000 wide and 1600 high gives {2, 1.25}.
    inputs.push_back(makeFloatTensor("scale_factor", {1, 2}, {height / side, width / side}));
    return inputs;
}

} // namespace doc::convert
