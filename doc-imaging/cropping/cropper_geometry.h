#pragma once

#include <opencv2/core.hpp>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <array>

namespace doc::imaging {

// A straight edge: a point on it and its unit direction.
struct PlanarEdgeLine {
    QPointF point;
    QPointF direction;
};

struct EdgeTilt {
    double median = 0.0;        // degrees; positive: the material is turned clockwise on screen
    double maxDeviation = 0.0;  // largest distance of an edge's tilt from the median
};

// Corners top-left, top-right, bottom-right, bottom-left, or an empty list
// unless four points enclosing more than 64 square pixels are given.
QList<QPointF> orderPlanarQuad(const QList<QPointF>& points);

// Length-weighted median tilt of four edges in side order (top, right,
// bottom, left) of an ordered quad.
EdgeTilt medianEdgeAngle(const std::array<PlanarEdgeLine, 4>& edges, const QList<QPointF>& orderedQuad);

bool quadTouchesImageBorder(const QList<QPointF>& points, const QSize& imageSize);

// Bounding box of the quad grown by margin pixels, clipped to bounds; null
// when not computable.
QRect expandedQuadBounds(const QList<QPointF>& quad, const QRect& bounds, int margin);

// Median colour of a thin band along the matrix border, as (B, G, R, 0).
cv::Scalar medianBorderColour(const cv::Mat& image);

// Largest axis-aligned rectangle inside an ordered quad, clipped to bounds;
// tight moves every side one pixel inward.
QRect innerQuadRect(const QList<QPointF>& orderedQuad, const QRect& bounds, bool tight);

// OpenCV's 2-D rotation matrix with scale 1; a positive angle turns the image
// counter-clockwise on screen.
cv::Mat makeRotationMatrix(const cv::Point2f& centre, double angleDegrees);

void copyImageMetadata(const QImage& source, QImage& target);

// Turns by 90, 180 or 270 degrees clockwise; any other angle gives a copy.
// Turned images come back as 24-bit RGB.
QImage rotateQuarterTurns(const QImage& image, int angleDegrees);

} // namespace doc::imaging
