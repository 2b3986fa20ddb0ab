#pragma once

#include <opencv2/core.hpp>

namespace doc::imaging::detail {

// cv::dilate / cv::erode / cv::morphologyEx(MORPH_CLOSE) of an 8-bit
// single-channel image with cv::getStructuringElement(MORPH_ELLIPSE,
// (2r+1) x (2r+1)), centred, one iteration, pixels outside the image
// ignored (OpenCV's default border): the same pixels, computed row by row
// from widening runs, much faster for large discs.
void dilateDisc(const cv::Mat& source, cv::Mat& result, int radius);
void erodeDisc(const cv::Mat& source, cv::Mat& result, int radius);
void closeDisc(const cv::Mat& source, cv::Mat& result, int radius);

} // namespace doc::imaging::detail
