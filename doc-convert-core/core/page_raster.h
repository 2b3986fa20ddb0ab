#pragma once

#include "doc-convert-core/core/page_image.h"

#include <opencv2/core.hpp>

namespace doc::convert {

// An 8-bit R, G, B raster of the page for the OCR models. RGB24 pages whose
// bytes cover the declared geometry are wrapped in place (the result must not
// outlive the page); anything else is converted pixel by pixel into a white
// raster, leaving pixels white whose bytes are missing or whose format is
// unknown. Empty only for a page without positive width and height.
cv::Mat pageImageToRgbRaster(const PageImage& page);

// The strict conversion: an empty matrix unless the page has a positive
// size, resolution and stride, a known pixel format and pixel bytes covering
// every row. RGB24 pages are wrapped in place.
cv::Mat pageImageToRgbMat(const PageImage& page);

// The page's pixels in their own channels (grey, R G B, R G B A or B G R A),
// wrapped in place under pageImageToRgbMat's conditions; empty otherwise.
// Cutting pieces from it and converting them with rgbOfPiece gives the
// pixels the same pieces of pageImageToRgbMat's raster have, without
// converting the whole page.
cv::Mat pageImageInPlace(const PageImage& page);
cv::Mat rgbOfPiece(const cv::Mat& piece, int pixelFormat);

} // namespace doc::convert
