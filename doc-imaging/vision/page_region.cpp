/*
 * Carries a page region through a coordinate transform and decides whether a region is large
 * enough, well formed and inside its image.
 */
#include "doc-imaging/vision/page_region.h"

#include <QLineF>

#include <cmath>

namespace doc::imaging {

namespace {

void mapPoints(QList<QPointF>& points, const QTransform& transform)
{
    for (QPointF& p : points) {
        p = transform.map(p);
    }
}

} // namespace

PageRegion PageRegion::mapped(const QTransform& transform) const
{
    PageRegion region = *this;
    mapPoints(region.boundary.top, transform);
    mapPoints(region.boundary.bottom, transform);
    mapPoints(region.boundary.left, transform);
    mapPoints(region.boundary.right, transform);
    // Rounds outward, so the mapped page is never cut by a fraction of a pixel.
    region.bounds = transform.mapRect(QRectF(bounds)).toAlignedRect();

    // The mapped unit vectors give the scale of each axis, and their geometric mean resizes the
    // output without changing its proportions beyond rounding: scales 2 and 2 turn 100x50 into
    // 200x100, scales 2 and 0.5 leave it as it is.
    const QPointF origin = transform.map(QPointF(0.0, 0.0));
    const double sx = QLineF(origin, transform.map(QPointF(1.0, 0.0))).length();
    const double sy = QLineF(origin, transform.map(QPointF(0.0, 1.0))).length();
    const QSize size = boundary.outputSize;
    if (size.isValid() && sx * sy > 0.0) {
        const double s = std::sqrt(sx * sy);
        region.boundary.outputSize = QSize(std::max(1, int(std::lround(size.width() * s))),
                                           std::max(1, int(std::lround(size.height() * s))));
    }
    return region;
}

bool isUsablePageRegion(const PageRegion& region, const QSize& imageSize)
{
    if (region.bounds.width() < 64 || region.bounds.height() < 64) {
        return false;
    }
    if (!region.boundary.isValid(imageSize)) {
        return false;
    }
    if (!imageSize.isValid()) {
        return true;
    }
    return QRect(QPoint(0, 0), imageSize).contains(region.bounds);
}

} // namespace doc::imaging
