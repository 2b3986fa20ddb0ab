/*
 * Helpers on either side of a model run: one turns an image into planar input values, one wraps
 * values as a tensor, and one picks the detection table out of the outputs.
 */
#include "doc-convert-core/raster/model_input.h"

#include <opencv2/imgproc.hpp>

namespace doc::convert {

// Width and height are stretched independently, so the aspect ratio is not kept. Channels stay in
// the order given, scaled to 0..1.
std::vector<float> squareUnitRgbPlanes(const cv::Mat& rgb, int side)
{
    cv::Mat resized;
    cv::resize(rgb, resized, cv::Size(side, side), 0.0, 0.0, cv::INTER_LINEAR);
    const std::size_t plane = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    std::vector<float> planes(3 * plane, 0.0f);
    for (int y = 0; y < side; ++y) {
        const uint8_t* in = resized.ptr<uint8_t>(y);
        for (int x = 0; x < side; ++x, in += 3) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + x;
            planes[at] = static_cast<float>(in[0]) / 255.0f;
            planes[plane + at] = static_cast<float>(in[1]) / 255.0f;
            planes[2 * plane + at] = static_cast<float>(in[2]) / 255.0f;
        }
    }
    return planes;
}

// Takes the first match; the pointer refers into the given vector and lives no longer than its
// elements. Null means no output had rows of at least six values.
const InferenceTensor* selectDetectionRowsOutput(const std::vector<InferenceTensor>& outputs)
{
    for (const InferenceTensor& output : outputs) {
        if (output.elementType == TensorElementType::Float32 && output.shape.size() >= 2 && output.shape.back() >= 6 &&
            !output.floatData.empty()) {
            return &output;
        }
    }
    return nullptr;
}

InferenceTensor makeFloatTensor(std::string name, std::vector<int64_t> shape, std::vector<float> values)
{
    InferenceTensor tensor;
    tensor.name = std::move(name);
    tensor.shape = std::move(shape);
    tensor.elementType = TensorElementType::Float32;
    tensor.floatData = std::move(values);
    return tensor;
}

} // namespace doc::convert
