#include "doc-convert-core/ocr/line_crops.h"

#include "doc-convert-core/ocr/ocr_recognition.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace doc::convert {

namespace {

constexpr float kSoftLinePaper = 3.0f;  // pixels round a low line's crop on a soft scan
constexpr double kSoftScanEdge = 0.50;  // edge steepness under which a line is soft
constexpr double kSoftLineSharpening = 0.7;

int nearestSide(double length)
{
    return std::max(1, static_cast<int>(std::round(length)));
}

double distance(const cv::Point2f& a, const cv::Point2f& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

// The corners of a four-point region as the crop's perspective source.
std::array<cv::Point2f, 4> quadCorners(const TextRegion& region)
{
    std::array<cv::Point2f, 4> q;
    for (std::size_t i = 0; i < 4; ++i) {
        q[i] = {static_cast<float>(region.quad[i].x), static_cast<float>(region.quad[i].y)};
    }
    return q;
}

// The axis-aligned box of a region clipped to the source; empty when nothing is left.
cv::Rect clippedBox(const cv::Mat& source, const TextRegion& region)
{
    const int x0 = std::max(0, static_cast<int>(std::floor(region.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(region.y)));
    const int x1 = std::min(source.cols, static_cast<int>(std::ceil(region.x + region.width)));
    const int y1 = std::min(source.rows, static_cast<int>(std::ceil(region.y + region.height)));
    if (x0 >= x1 || y0 >= y1) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

cv::Size perspectiveCropSize(const std::array<cv::Point2f, 4>& q)
{
    return {nearestSide(std::max(distance(q[0], q[1]), distance(q[3], q[2]))),
            nearestSide(std::max(distance(q[1], q[2]), distance(q[0], q[3])))};
}

// How steeply a line's ink meets its paper: the steepest edges' rise per
// pixel as a share of the ink's contrast. Printed and clean rendered type
// rises in about a pixel (0.5 and over); a soft scan's over two or three.
double edgeSteepness(const cv::Mat& crop)
{
    cv::Mat grey;
    cv::cvtColor(crop, grey, cv::COLOR_RGB2GRAY);
    cv::Mat dx;
    cv::Mat dy;
    cv::Sobel(grey, dx, CV_16S, 1, 0, 3);
    cv::Sobel(grey, dy, CV_16S, 0, 1, 3);
    // Counted in histograms, levels by grey value and rises in quarters of a
    // grey level per pixel (the Sobel kernel weighs eight pixels).
    constexpr int kRiseSteps = 4;
    std::array<int, 256> levels{};
    std::vector<int> rises(kRiseSteps * 256, 0);
    for (int y = 0; y < grey.rows; ++y) {
        const uint8_t* g = grey.ptr<uint8_t>(y);
        const int16_t* gx = dx.ptr<int16_t>(y);
        const int16_t* gy = dy.ptr<int16_t>(y);
        for (int x = 0; x < grey.cols; ++x) {
            ++levels[g[x]];
            const double rise = std::sqrt(static_cast<double>(gx[x] * gx[x] + gy[x] * gy[x])) / 8.0;
            ++rises[std::min(rises.size() - 1, static_cast<std::size_t>(rise * kRiseSteps))];
        }
    }
    const auto at = [](const auto& counts, double share) {
        long total = 0;
        for (const int count : counts) {
            total += count;
        }
        const long rank = static_cast<long>(share * static_cast<double>(total - 1));
        long seen = 0;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            seen += counts[i];
            if (seen > rank) {
                return static_cast<double>(i);
            }
        }
        return static_cast<double>(counts.size() - 1);
    };
    const double contrast = at(levels, 0.95) - at(levels, 0.05);
    return contrast > 1.0 ? at(rises, 0.98) / kRiseSteps / contrast : 1.0;
}

} // namespace

TextRegion recognitionRegion(const TextRegion& region, float paper)
{
    if (region.quad.size() != 4) {
        return region;
    }
    std::array<cv::Point2f, 4> q = quadCorners(region);
    if (perspectiveCropSize(q).height >= kRecognitionInputHeight) {
        return region;
    }
    cv::Point2f along = q[1] - q[0];
    cv::Point2f down = q[3] - q[0];
    const float alongLength = std::sqrt(along.dot(along));
    const float downLength = std::sqrt(down.dot(down));
    if (!(alongLength > 0.0f) || !(downLength > 0.0f)) {
        return region;
    }
    along *= paper / alongLength;
    down *= paper / downLength;
    q[0] -= along + down;
    q[1] += along - down;
    q[2] += along + down;
    q[3] += down - along;
    TextRegion grown = region;
    for (std::size_t i = 0; i < 4; ++i) {
        grown.quad[i] = {q[i].x, q[i].y};
    }
    return grown;
}

cv::Mat lineCrop(const cv::Mat& source, const TextRegion& region)
{
    cv::Mat crop = cropTextRegion(source, recognitionRegion(region));
    if (crop.empty() || crop.rows >= kRecognitionInputHeight || edgeSteepness(crop) >= kSoftScanEdge) {
        return crop;
    }
    crop = cropTextRegion(source, recognitionRegion(region, kSoftLinePaper));
    if (crop.empty()) {
        return crop;
    }
    cv::Mat soft;
    const double sigma = 2.0 * crop.rows / kRecognitionInputHeight;
    cv::GaussianBlur(crop, soft, cv::Size(0, 0), sigma);
    cv::addWeighted(crop, 1.0 + kSoftLineSharpening, soft, -kSoftLineSharpening, 0.0, crop);
    return crop;
}

cv::Size textRegionCropSize(const cv::Mat& source, const TextRegion& region)
{
    if (source.empty()) {
        return {};
    }
    if (region.quad.size() == 4) {
        return perspectiveCropSize(quadCorners(region));
    }
    return clippedBox(source, region).size();
}

cv::Mat cropTextRegion(const cv::Mat& source, const TextRegion& region)
{
    if (source.empty()) {
        return {};
    }
    if (region.quad.size() == 4) {
        const std::array<cv::Point2f, 4> q = quadCorners(region);
        const cv::Size size = perspectiveCropSize(q);
        const cv::Point2f target[4] = {
            {0.0f, 0.0f},
            {static_cast<float>(size.width - 1), 0.0f},
            {static_cast<float>(size.width - 1), static_cast<float>(size.height - 1)},
            {0.0f, static_cast<float>(size.height - 1)},
        };
        const cv::Mat transform = cv::getPerspectiveTransform(q.data(), target, cv::DECOMP_LU);
        // A line lower than the recogniser's input is sampled cubically: it
        // is enlarged next, and the blur of bilinear sampling between pixels
        // fills a coarse page's gaps between words, which the recogniser
        // then runs together.
        const int sampling = size.height < kRecognitionInputHeight ? cv::INTER_CUBIC : cv::INTER_LINEAR;
        cv::Mat crop;
        cv::warpPerspective(source, crop, transform, size, sampling, cv::BORDER_CONSTANT,
                            cv::Scalar(255, 255, 255));
        if (!crop.empty()) {
            return crop;
        }
    }
    const cv::Rect box = clippedBox(source, region);
    return box.empty() ? cv::Mat() : source(box).clone();
}

} // namespace doc::convert
