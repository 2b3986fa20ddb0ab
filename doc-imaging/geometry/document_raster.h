#pragma once

#include <opencv2/core.hpp>

#include <QImage>
#include <QSize>

// Raster steps around the page geometry model. Images are Format_RGBA8888;
// every operation returns a null image when its output cannot be allocated.
namespace doc::imaging::detail::documentRaster {

// Places the page centred on a canvas of the target size; margins repeat the
// page's outermost rows and columns.
QImage pad(const QImage& source, const QSize& target, float scaleX, float scaleY);

// Area-averaged reduction to a CV_32FC4 matrix (R, G, B, A in 0..1).
cv::Mat areaInput(const QImage& image, int width, int height);

// Draws the flat page by sampling the canvas through a normalised control grid.
QImage render(const QImage& canvas, const cv::Mat& grid, const QSize& outputSize);

// Unsharp step against a 3x3 binomial blur; the result is opaque.
QImage sharpen(const QImage& image);

} // namespace doc::imaging::detail::documentRaster
