#pragma once

#include <opencv2/core.hpp>

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

// Raster steps around the page geometry model. Images are Format_RGBA8888;
// every operation returns a null image when its output cannot be allocated.
namespace doc::imaging::detail::documentRaster {

// Places the page centred on a canvas of the target size; margins repeat the
// page's outermost rows and columns.
QImage pad(const QImage& source, const QSize& target, float scaleX, float scaleY);

// The pixels of pad's canvas inside window (canvas pixels), without the rest
// of the canvas: the flat page reads only the canvas around the page.
QImage padRegion(const QImage& source, const QSize& target, float scaleX, float scaleY, const QRect& window);

// Area-averaged reduction to a CV_32FC4 matrix (R, G, B, A in 0..1).
cv::Mat areaInput(const QImage& image, int width, int height);

// areaInput of pad's canvas read straight from the source page, in any
// format: each element is a weighted sum of the canvas's pixels, which are
// weighted sums of the page's, so the two steps fold into one pass over the
// page. Elements differ from the two steps' only where those round the canvas
// to bytes, by at most half a level (0.5 / 255).
cv::Mat paddedAreaInput(const QImage& source, const QSize& target, float scaleX, float scaleY, int width, int height);

// A width x height input cut out of the source: element (i, j) shows the
// source around pixel origin + side (i, j), averaged over a side x side box
// when side exceeds 1.5 and bilinear otherwise; beyond the source its
// outermost rows and columns carry on, as on pad's canvas.
cv::Mat cutAreaInput(const QImage& source, const QPointF& origin, double side, int width, int height);

// Draws the flat page by sampling the canvas through a normalised control grid.
QImage render(const QImage& canvas, const cv::Mat& grid, const QSize& outputSize);

// The canvas pixels that render reads for a grid, with a pixel to spare.
QRect renderWindow(const cv::Mat& grid, const QSize& canvasSize);

// render of a canvas of canvasSize given only its pixels in a window whose
// top-left canvas pixel is origin (from padRegion over renderWindow).
QImage renderRegion(const QImage& window, const QPoint& origin, const QSize& canvasSize, const cv::Mat& grid,
                    const QSize& outputSize);

// Unsharp step against a 3x3 binomial blur; the result is opaque.
QImage sharpen(const QImage& image);

// The flat page's outline is found to a few tenths of a percent, so where it
// falls outside the sheet a sliver of the desk (or of the transparent
// outside of the canvas) lines the page's edge. Along each edge, a strip of
// pixels that touches the edge, is at most kDeskSliver of the side deep and
// differs from an even band of paper just inside it is painted in that
// paper's colour. Ink, pictures and rules that reach the edge, or paper that
// is not even next to it, are left as they are. `page` is Format_RGBA8888.
void clearDeskAtEdges(QImage& page);

// How deep a sliver may be, as a share of the side it lies across (and
// two pixels more where it blends into the paper).
inline constexpr double kDeskSliver = 0.005;

} // namespace doc::imaging::detail::documentRaster
