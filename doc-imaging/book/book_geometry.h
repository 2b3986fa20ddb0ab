#pragma once

#include <QPolygonF>
#include <QSize>
#include <QTransform>

namespace doc::imaging {

// A photographed two-page spread: the spine from its top end to its bottom
// end and the closed outlines of both pages, in the pixels of one image.
struct BookGeometry {
    QPolygonF spine;
    QPolygonF left;
    QPolygonF right;
    double confidence = 0.0;
    // Set by the manual book correction; fitted geometries leave it false.
    bool manuallyAdjusted = false;

    BookGeometry mapped(const QTransform& transform) const;
};

// Whether a geometry may be used for an image of imageSize; an empty size
// tests only the structure (point counts, finiteness, a downward spine).
bool isValidBookGeometry(const BookGeometry& geometry, const QSize& imageSize);

// True when every point lies in rect grown by one pixel on each side, edges
// included; no points is true.
bool pointsInsideRect(const QRectF& rect, const QPointF* points, qsizetype count);

} // namespace doc::imaging
