#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <opencv2/core.hpp>

#include <QPointF>
#include <QSize>

namespace doc::imaging {

// Canvas of the page geometry model, width by height (3:4).
inline constexpr int kPageGeometryCanvasWidth = 144;
inline constexpr int kPageGeometryCanvasHeight = 192;

// A page placed centred on a canvas of the model's aspect.
struct PadGeometry {
    QSize sourceSize;
    QSize paddedSize;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// Grid points are (u, v) in the normalised frame: u spans -0.5..0.5 across
// the padded canvas, v spans -2/3..2/3 down it (both in canvas widths).
// Grids are CV_32FC2 matrices, rows top to bottom.

PadGeometry modelPadGeometry(const QSize& sourceSize);

// Triangle interpolation of a grid at grid position (gx, gy); the cell is
// split along its top-right/bottom-left diagonal.
cv::Point2f interpolateGridCell(const cv::Mat& grid, float gx, float gy);

// One axis of that lookup: the cell's first line and the fraction into the
// cell, for a position along an axis of count lines. Loops that reuse a
// column's or a row's step look it up once.
struct GridStep {
    int index = 0;
    float fraction = 0.0f;
};
GridStep gridStep(float position, int count);

// Inline: the flat page calls it for each of its millions of pixels.
inline cv::Point2f interpolateGridCell(const cv::Mat& grid, const GridStep& column, const GridStep& row)
{
    const auto* upper = grid.ptr<cv::Point2f>(row.index) + column.index;
    const auto* lower = grid.ptr<cv::Point2f>(row.index + 1) + column.index;
    const float fx = column.fraction;
    const float fy = row.fraction;
    if (fx + fy <= 1.0f) {
        return (1.0f - fx - fy) * upper[0] + fx * upper[1] + fy * lower[0];
    }
    return (fx + fy - 1.0f) * lower[1] + (1.0f - fy) * upper[1] + (1.0f - fx) * lower[0];
}

// Pixel-centred grid position of output pixel (x, y) for an output size.
cv::Point2f outputGridPosition(const cv::Mat& grid, float x, float y, const QSize& outputSize);

// Source pixel of a normalised point for the page a PadGeometry describes.
QPointF normalizedToSourcePixel(const cv::Point2f& point, const PadGeometry& pad);

QPointF samplePageGrid(float x, float y, const cv::Mat& grid, const PadGeometry& pad, const QSize& outputSize);

bool isMeshUnfolded(const cv::Mat& grid);

cv::Mat smoothControlGrid(const cv::Mat& grid);

GeometryMapping buildPageMapping(const cv::Mat& grid, const PadGeometry& pad, const QSize& outputSize);

} // namespace doc::imaging
