/*
 * Turns a page image into a mask of its dark pixels and reads from it how tall the ink inside a
 * rectangle is. buildInkMask shrinks a long page and records the scale of each axis;
 * measureInkHeight uses these scales to map a page rectangle into the mask and to turn the height
 * it finds back into page pixels. Without a grey image the mask stays empty, and measurements on
 * it return zeros.
 */
#include "doc-convert-core/planning/ink_mask.h"

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace doc::convert {

namespace {

constexpr int kMaxMaskSide = 3200;

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

InkMask buildInkMask(const PageImage& image)
{
    InkMask ink;
    ink.source = &image;
    PerfStage stage("layout.ink_mask_build", "size=" + sizeText(image.width, image.height));

    cv::Mat grey = pageGreyImage(image);
    if (!grey.empty()) {
        const int longer = std::max(grey.cols, grey.rows);
        if (longer > kMaxMaskSide) {
            const double s = static_cast<double>(kMaxMaskSide) / longer;
            // Both sides shrink by one factor but are rounded to whole pixels, so each axis gets
            // its own exact scale: 4961 x 7016 becomes 2263 x 3200. The lower limit of 1 keeps a
            // very thin page from getting an empty size.
            const int width = std::max(1, static_cast<int>(std::round(grey.cols * s)));
            const int height = std::max(1, static_cast<int>(std::round(grey.rows * s)));
            cv::Mat reduced;
            cv::resize(grey, reduced, cv::Size(width, height), 0.0, 0.0, cv::INTER_AREA);
            ink.scaleX = static_cast<double>(width) / grey.cols;
            ink.scaleY = static_cast<double>(height) / grey.rows;
            grey = reduced;
        }
        cv::Mat otsu;
        cv::Mat light;
        // Otsu's method picks the threshold itself, so the 0.0 is ignored. On a nearly blank page
        // it can land among the paper's own light tones; the fixed limit of 200 keeps those out of
        // the mask.
        cv::threshold(grey, otsu, 0.0, 255.0, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
        cv::threshold(grey, light, 200.0, 255.0, cv::THRESH_BINARY_INV);
        cv::bitwise_and(otsu, light, ink.mask);
    }

    stage.setDetail("size=" + sizeText(image.width, image.height) + " mask=" + sizeText(ink.mask.cols, ink.mask.rows) +
                    " ready=" + (ink.mask.empty() ? "0" : "1"));
    return ink;
}

InkHeightMeasure InkMask::measureInkHeight(const Box& rect) const
{
    if (!isReady()) {
        return {};
    }
    // Edges are rounded outwards, so ink in a partly covered mask pixel still counts.
    const double left = std::floor(rect.x * scaleX);
    const double top = std::floor(rect.y * scaleY);
    const double right = std::ceil((rect.x + rect.width) * scaleX);
    const double bottom = std::ceil((rect.y + rect.height) * scaleY);
    // Clamping lets a NaN through, and converting one to int is undefined, so it has to be caught
    // here.
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
        return {};
    }
    // Limits applied in double: a far-off rectangle must not overflow an int.
    const int x0 = static_cast<int>(std::clamp(left, 0.0, static_cast<double>(mask.cols)));
    const int y0 = static_cast<int>(std::clamp(top, 0.0, static_cast<double>(mask.rows)));
    const int x1 = static_cast<int>(std::clamp(right, 0.0, static_cast<double>(mask.cols)));
    const int y1 = static_cast<int>(std::clamp(bottom, 0.0, static_cast<double>(mask.rows)));
    if (x1 - x0 < 4 || y1 - y0 < 4) {
        return {};
    }
    const cv::Mat region = mask(cv::Rect(x0, y0, x1 - x0, y1 - y0));
    const int total = cv::countNonZero(region);
    if (total == 0) {
        return {};
    }

    // One percent of the width, held between 2 and 12 pixels: a region 550 wide needs 6 ink pixels
    // in a row. Sparser rows cannot set first or last, though their ink still counts in the total.
    const int rowThreshold = std::clamp(static_cast<int>(std::ceil(0.01 * region.cols)), 2, 12);
    std::vector<int> rowInk(static_cast<std::size_t>(region.rows));
    int first = -1;
    int last = -1;
    for (int row = 0; row < region.rows; ++row) {
        rowInk[static_cast<std::size_t>(row)] = cv::countNonZero(region.row(row));
        if (rowInk[static_cast<std::size_t>(row)] >= rowThreshold) {
            first = first < 0 ? row : first;
            last = row;
        }
    }
    if (first < 0) {
        return {};
    }

    // The band runs from the row where the running sum reaches 2.5 % of the ink to the one where
    // it reaches 97.5 %. With 2000 ink pixels these marks are 50 and 1950, so a few specks above
    // or below the text do not stretch it.
    const int lo = std::max(1, static_cast<int>(std::round(0.025 * total)));
    const int hi = std::max(lo + 1, static_cast<int>(std::round(0.975 * total)));
    int bandTop = -1;
    int bandBottom = -1;
    int64_t sum = 0;
    for (int row = 0; row < region.rows; ++row) {
        sum += rowInk[static_cast<std::size_t>(row)];
        if (bandTop < 0 && sum >= lo) {
            bandTop = row;
        }
        if (bandBottom < 0 && sum >= hi) {
            bandBottom = row;
        }
    }
    bandTop = bandTop < 0 ? first : bandTop;
    bandBottom = bandBottom < 0 ? last : bandBottom;
    const int bandHeight = std::max(bandBottom - bandTop, 0) + 1;

    const double density = static_cast<double>(total) / std::max(1.0, static_cast<double>(region.cols) * region.rows);
    const double heightRatio = static_cast<double>(bandHeight) / std::max(1, region.rows);
    double confidence = 0.0;
    // A band that fills over 90 % or under 18 % of the rectangle, or very thin ink, keeps
    // confidence 0, but its height is still returned. Rows spanning half the rectangle at density
    // 0.02 give 0.125 + 0.24 + 0.35 = 0.715.
    if (heightRatio <= 0.9 && density >= 0.004 && heightRatio >= 0.18) {
        confidence = std::clamp(static_cast<double>(last - first + 1) / region.rows * 0.25 + density * 12.0 + 0.35,
                                0.2, 0.95);
    }
    return {scaleY > 0.0 ? bandHeight / scaleY : static_cast<double>(bandHeight), confidence};
}

} // namespace doc::convert
