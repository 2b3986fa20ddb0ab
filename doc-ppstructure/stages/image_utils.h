#pragma once

#include <QImage>

#include <vector>

namespace doc::ppstructure {

enum ResizeMode : int {
    // The shorter side becomes targetSize; neither side below cropSize.
    ResizeShortSide = 0,
    // The longer side becomes targetSize.
    ResizeLongSide = 1,
    // Both sides become targetSize.
    ResizeSquare = 2,
};

struct ResizeOptions {
    int mode = ResizeShortSide;
    int targetSize = 256;
    int cropSize = 224;
    bool centerCrop = true;
};

struct NormalizeOptions {
    float scale = 1.0f / 255.0f;
    float mean[3] = {0.485f, 0.456f, 0.406f};
    float std[3] = {0.229f, 0.224f, 0.225f};
};

// RGB888, resized by the options and, when asked, centre-cropped; null for
// a null or empty image.
QImage prepareModelImage(const QImage& image, const ResizeOptions& options);

// (byte x scale - mean) / std per R, G, B channel, planar (all red, then
// green, then blue) or interleaved.
std::vector<float> imageToTensorData(const QImage& image, const NormalizeOptions& options, bool planar);

// Index of the first largest value; -1 when empty.
int argmaxIndex(const std::vector<float>& values);

// The value at index when the values already form a distribution, else its
// softmax probability; 0 for an index out of range.
float classProbability(const std::vector<float>& values, int index);

// Clockwise by angle degrees; 0 (mod 360) returns a copy.
QImage rotateImage(const QImage& image, int angle);

// Writes dpi into both dots-per-metre values; ignores a null image or dpi <= 0.
void setImageDpi(QImage* image, int dpi);

} // namespace doc::ppstructure
