#include "doc-imaging/src/opencv/box_inpaint.h"

#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>

namespace doc::imaging::detail {

void inpaintBoxes(cv::Mat& image, const std::vector<cv::Rect>& boxes, double radius)
{
    const cv::Rect whole(0, 0, image.cols, image.rows);
    // The fast marching reaches `range` pixels beyond the mask and the fill
    // reads `range` pixels around each point: two ranges and a pixel of
    // border handling, with room to spare.
    const int range = std::max(1, static_cast<int>(std::lround(radius)));
    const int margin = 2 * range + 4;
    std::vector<cv::Rect> windows;
    for (const cv::Rect& box : boxes) {
        windows.push_back((box - cv::Point(margin, margin) + cv::Size(2 * margin, 2 * margin)) & whole);
    }
    // Merge windows that touch until none do, so a window never cuts
    // through another window's reach.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < windows.size() && !merged; ++i) {
            for (size_t j = i + 1; j < windows.size(); ++j) {
                if ((windows[i] & windows[j]).area() > 0) {
                    windows[i] |= windows[j];
                    windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    for (const cv::Rect& window : windows) {
        cv::Mat mask = cv::Mat::zeros(window.size(), CV_8U);
        for (const cv::Rect& box : boxes) {
            const cv::Rect inside = box & window;
            if (!inside.empty()) {
                mask(inside - window.tl()).setTo(255);
            }
        }
        cv::Mat filled;
        cv::inpaint(image(window), mask, filled, radius, cv::INPAINT_TELEA);
        filled.copyTo(image(window), mask);
    }
}

} // namespace doc::imaging::detail
