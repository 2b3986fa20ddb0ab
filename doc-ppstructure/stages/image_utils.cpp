/*
 * Turns page images into model input and reads class scores back. prepareModelImage brings an
 * image to RGB888 at the wanted size, imageToTensorData flattens it to normalised floats, and
 * argmaxIndex with classProbability yields a class and its confidence. The rotation and resolution
 * helpers work on page images. Nothing is kept between calls.
 */
#include "doc-ppstructure/stages/image_utils.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace doc::ppstructure {

namespace {

constexpr double kInchesPerMetre = 39.3700787;

int nearest(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

QImage prepareModelImage(const QImage& image, const ResizeOptions& options)
{
    if (image.isNull()) {
        return {};
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    if (w <= 0 || h <= 0) {
        return {};
    }
    int newWidth = w;
    int newHeight = h;
    switch (options.mode) {
    case ResizeShortSide: {
        // With target 256 and crop 224, a 1000 x 600 page scales by 0.4267 to 427 x 256. The max
        // with cropSize matters when the target is smaller than the crop.
        const double s = static_cast<double>(options.targetSize) / std::min(w, h);
        newWidth = std::max(nearest(w * s), options.cropSize);
        newHeight = std::max(nearest(h * s), options.cropSize);
        break;
    }
    case ResizeLongSide: {
        const double s = static_cast<double>(options.targetSize) / std::max(w, h);
        newWidth = nearest(w * s);
        newHeight = nearest(h * s);
        break;
    }
    case ResizeSquare:
        newWidth = options.targetSize;
        newHeight = options.targetSize;
        break;
    // An unknown mode keeps the original size.
    default:
        break;
    }
    const QImage scaled = rgb.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!options.centerCrop || options.cropSize <= 0) {
        return scaled;
    }
    // Continuing the 427 x 256 example, the crop starts at x 101, y 16. A side smaller than the
    // crop starts at 0.
    const int x = std::max(0, (scaled.width() - options.cropSize) / 2);
    const int y = std::max(0, (scaled.height() - options.cropSize) / 2);
    return scaled.copy(x, y, options.cropSize, options.cropSize);
}

std::vector<float> imageToTensorData(const QImage& image, const NormalizeOptions& options, bool planar)
{
    if (image.isNull()) {
        return {};
    }
    const QImage rgb =
        image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<float> data(plane * 3, 0.0f);
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because scan lines may end in padding.
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t pixel = static_cast<std::size_t>(y) * width + x;
            for (int c = 0; c < 3; ++c) {
                const float value = (row[x * 3 + c] * options.scale - options.mean[c]) / options.std[c];
                // For 224 x 224 pixels a plane is 50176 values, so the first pixel's green lands
                // at 50176 when planar and at 1 when interleaved.
                data[planar ? c * plane + pixel : pixel * 3 + c] = value;
            }
        }
    }
    return data;
}

int argmaxIndex(const std::vector<float>& values)
{
    if (values.empty()) {
        return -1;
    }
    return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

float classProbability(const std::vector<float>& values, int index)
{
    if (values.empty() || index < 0 || static_cast<std::size_t>(index) >= values.size()) {
        return 0.0f;
    }
    // Detects scores that are already probabilities, with a small rounding tolerance. A second
    // softmax would flatten them: 0.9, 0.05, 0.03, 0.02 would turn 0.9 into about 0.44.
    bool inUnitRange = true;
    float sum = 0.0f;
    for (const float v : values) {
        inUnitRange = inUnitRange && v >= -0.0001f && v <= 1.0001f;
        sum += v;
    }
    if (inUnitRange && std::abs(sum - 1.0f) <= 0.001f) {
        return std::clamp(values[index], 0.0f, 1.0f);
    }
    // Subtracting the maximum keeps each exponent at or below zero, so large scores cannot
    // overflow exp; the ratios stay the same.
    const float m = *std::max_element(values.begin(), values.end());
    float total = 0.0f;
    for (const float v : values) {
        total += std::exp(v - m);
    }
    return total > 0.0f ? std::exp(values[index] - m) / total : 0.0f;
}

QImage rotateImage(const QImage& image, int angle)
{
    if (image.isNull()) {
        return image.copy();
    }
    // The remainder keeps the sign of the angle, so -90 stays -90 here and becomes 270 below.
    int a = angle % 360;
    if (a < 0) {
        a += 360;
    }
    if (a == 0) {
        return image.copy();
    }
    QTransform transform;
    transform.rotate(a);
    return image.transformed(transform, Qt::SmoothTransformation);
}

void setImageDpi(QImage* image, int dpi)
{
    if (image == nullptr || image->isNull() || dpi <= 0) {
        return;
    }
    const int dotsPerMetre = static_cast<int>(dpi * kInchesPerMetre + 0.5);
    image->setDotsPerMeterX(dotsPerMetre);
    image->setDotsPerMeterY(dotsPerMetre);
}

} // namespace doc::ppstructure
