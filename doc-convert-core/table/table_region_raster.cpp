#include "doc-convert-core/table/table_region_raster.h"

#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace doc::convert {

namespace {

constexpr float kMean[3] = {0.485f, 0.456f, 0.406f};
constexpr float kStd[3] = {0.229f, 0.224f, 0.225f};
// Under a photograph's dim light, ink is darker than this share of the
// paper round it.
constexpr double kDimPaperShare = 0.85;
constexpr int kRuleReach = 15; // pixels, wider than a rule down

} // namespace

cv::Mat inkUnderItsLight(const cv::Mat& grey, double paper, double share)
{
    if (grey.empty()) {
        return {};
    }
    cv::Mat blurred;
    cv::blur(grey, blurred, cv::Size(5, 5)); // a speck of glare is no paper
    // The paper's level round each pixel: the brightest within a quarter of
    // the raster's height (paper between the lines) and a rule's reach across
    // (a rule down, a column of letters), evened over an eighth of it.
    cv::Mat level;
    cv::dilate(blurred, level,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kRuleReach, std::max(3, grey.rows / 4) | 1)));
    cv::blur(level, level, cv::Size(std::max(3, grey.cols / 8) | 1, std::max(3, grey.rows / 8) | 1));
    cv::Mat cut;
    level.convertTo(cut, CV_32F, kDimPaperShare);
    cut = cv::min(cut, share * paper);
    cv::Mat grey32;
    grey.convertTo(grey32, CV_32F);
    cv::Mat ink;
    cv::compare(grey32, cut, ink, cv::CMP_LT);
    return ink;
}

TableRegionRaster cropTableRegion(const PageImage& page, const Box& region)
{
    TableRegionRaster raster;
    if (page.width <= 0 || page.height <= 0) {
        return raster;
    }
    const int left = clampedPixel(std::floor(region.x), 0, page.width);
    const int top = clampedPixel(std::floor(region.y), 0, page.height);
    const int right = clampedPixel(std::ceil(region.x + region.width), 0, page.width);
    const int bottom = clampedPixel(std::ceil(region.y + region.height), 0, page.height);
    if (right - left <= 0 || bottom - top <= 0) {
        return raster;
    }
    raster.rgb = copyPageRegionRgb(page, left, top, right - left, bottom - top);
    raster.left = left;
    raster.top = top;
    return raster;
}

TableStructureInput prepareTableStructureInput(const cv::Mat& rgb)
{
    TableStructureInput input;
    if (rgb.empty()) {
        return input;
    }
    input.sourceWidth = rgb.cols;
    input.sourceHeight = rgb.rows;
    input.scale = static_cast<float>(kStructureSide) / static_cast<float>(std::max(rgb.cols, rgb.rows));
    input.resizedWidth = std::clamp(static_cast<int>(static_cast<float>(rgb.cols) * input.scale), 1, kStructureSide);
    input.resizedHeight = std::clamp(static_cast<int>(static_cast<float>(rgb.rows) * input.scale), 1, kStructureSide);

    cv::Mat resized;
    cv::resize(rgb, resized, cv::Size(input.resizedWidth, input.resizedHeight), 0.0, 0.0, cv::INTER_LINEAR);

    const std::size_t plane = static_cast<std::size_t>(kStructureSide) * kStructureSide;
    input.data.resize(3 * plane);
    for (int k = 0; k < 3; ++k) {
        std::fill_n(input.data.begin() + static_cast<std::ptrdiff_t>(k * plane), plane, -kMean[k] / kStd[k]);
    }
    for (int y = 0; y < resized.rows; ++y) {
        const uint8_t* in = resized.ptr<uint8_t>(y);
        for (int x = 0; x < resized.cols; ++x, in += 3) {
            const std::size_t at = static_cast<std::size_t>(y) * kStructureSide + x;
            for (int k = 0; k < 3; ++k) {
                input.data[k * plane + at] = (static_cast<float>(in[k]) / 255.0f - kMean[k]) / kStd[k];
            }
        }
    }
    return input;
}

} // namespace doc::convert
