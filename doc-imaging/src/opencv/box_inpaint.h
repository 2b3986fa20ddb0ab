#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace doc::imaging::detail {

// cv::inpaint (Telea) of `image` under the union of `boxes`, in place.
// Telea only reads pixels within about two radii of the mask, so boxes far
// apart are inpainted as separate small windows: the same pixels as one
// whole-image call, without its full-size working matrices.
void inpaintBoxes(cv::Mat& image, const std::vector<cv::Rect>& boxes, double radius);

} // namespace doc::imaging::detail
