#pragma once

#include "doc-convert-core/core/page_image.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {

// The box of piece `label` in the statistics cv::connectedComponentsWithStats gives.
cv::Rect componentBox(const cv::Mat& stats, int label);

// The runs of rows of an 8-bit mask that hold any ink, each `shortest` rows
// tall or more, as their first row and the one past their last: the lines
// of text in a strip of a page.
std::vector<std::pair<int, int>> inkedRowRuns(const cv::Mat& mask, int shortest);

struct RgbPixel {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// One page pixel as R, G, B, or nothing when it lies outside the page, the
// pixel format is unknown or its bytes lie beyond the pixel data.
std::optional<RgbPixel> readPagePixel(const PageImage& page, int px, int py);

// Copies the page rectangle starting at (left, top) into a new 8-bit R, G, B
// matrix of width x height. Pixels that cannot be read stay white. Empty when
// width or height is not positive.
cv::Mat copyPageRegionRgb(const PageImage& page, int left, int top, int width, int height);

// An 8-bit R, G, B image as a page raster of `page`'s resolution times
// `scale`, its source named after the page's with `suffix`; the pixels are
// the raster's own.
PageImage rgbPageImage(const cv::Mat& rgb, const PageImage& page, double scale, const std::string& suffix);

// The page, or the part of it given, in grey: a view of its bytes when it
// is grey already, else a converted copy; empty when its geometry or its
// bytes cannot describe every row, or the part lies off the page. An empty
// part is the whole page.
cv::Mat pageGreyImage(const PageImage& page, const cv::Rect& part = {});

// The median of an 8-bit grey image's values below `below`, over the pixels
// `mask` (of the same size) sets, or all when it is empty, taking every
// `step`-th pixel of every `step`-th row; -1 when there are none.
int medianGrey(const cv::Mat& grey, int below = 256, const cv::Mat& mask = {}, int step = 1);

// The value `share` (0..1) of those values lie at or under, as medianGrey
// takes them (0.5 is the median); -1 when there are none.
int greyAtShare(const cv::Mat& grey, double share, int below = 256, const cv::Mat& mask = {}, int step = 1);

// A pixel coordinate limited to [low, high], not a number giving low. The
// limit is applied before the int conversion, which could overflow otherwise.
inline int clampedPixel(double value, int low, int high)
{
    if (std::isnan(value)) {
        return low;
    }
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

// Luma 0.299 R + 0.587 G + 0.114 B.
inline double pixelLuma(int r, int g, int b)
{
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// Six upper-case hexadecimal digits R, G, B, each channel clamped to 0..255.
std::string formatHexColor(int r, int g, int b);

} // namespace doc::convert
