/*
 * Checks and transforms the outlines of a two-page spread. Validation runs from point counts
 * through finite coordinates and spine direction to, once an image size is known, bounds, page
 * size and left-to-right order. The later steps lean on the earlier ones, since the bounding box
 * of non-finite points would mean nothing. No state is kept between calls.
 */
#include "doc-imaging/book/book_geometry.h"

#include <cmath>

namespace doc::imaging {

namespace {

bool allFinite(const QPolygonF& points)
{
    for (const QPointF& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return false;
        }
    }
    return true;
}

bool spineRunsDown(const QPolygonF& spine)
{
    // Jitter of up to one pixel upwards is tolerated.
    for (qsizetype i = 1; i < spine.size(); ++i) {
        // The negated comparison also fails on NaN. After y 100, a next point at 99.5 passes and
        // one at 98.5 does not.
        if (!(spine[i - 1].y() <= spine[i].y() + 1.0)) {
            return false;
        }
    }
    return true;
}

bool insideGrown(const QRectF& rect, const QPolygonF& points)
{
    return pointsInsideRect(rect, points.constData(), points.size());
}

} // namespace

BookGeometry BookGeometry::mapped(const QTransform& transform) const
{
    // Copying first carries confidence and manuallyAdjusted over unchanged.
    BookGeometry geometry = *this;
    geometry.spine = transform.map(spine);
    geometry.left = transform.map(left);
    geometry.right = transform.map(right);
    return geometry;
}

bool pointsInsideRect(const QRectF& rect, const QPointF* points, qsizetype count)
{
    const double x0 = rect.x() - 1.0;
    const double y0 = rect.y() - 1.0;
    const double x1 = rect.x() + rect.width() + 1.0;
    const double y1 = rect.y() + rect.height() + 1.0;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF& p = points[i];
        if (!(p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1)) {
            return false;
        }
    }
    return true;
}

bool isValidBookGeometry(const BookGeometry& geometry, const QSize& imageSize)
{
    if (geometry.spine.size() < 2 || geometry.left.size() < 4 || geometry.right.size() < 4) {
        return false;
    }
    if (!allFinite(geometry.spine) || !allFinite(geometry.left) || !allFinite(geometry.right)) {
        return false;
    }
    if (!spineRunsDown(geometry.spine)) {
        return false;
    }
    if (imageSize.width() <= 0 || imageSize.height() <= 0) {
        return true;
    }
    const QRectF image(0.0, 0.0, imageSize.width(), imageSize.height());
    if (!insideGrown(image, geometry.spine) || !insideGrown(image, geometry.left)
        || !insideGrown(image, geometry.right)) {
        return false;
    }
    // A 1000 by 800 image asks for boxes at least 80 wide and 160 high; under 400 wide or 160 high
    // the floor of 32 takes over.
    const double minWidth = std::max(0.08 * imageSize.width(), 32.0);
    const double minHeight = std::max(0.2 * imageSize.height(), 32.0);
    const QRectF leftBox = geometry.left.boundingRect();
    const QRectF rightBox = geometry.right.boundingRect();
    for (const QRectF& box : {leftBox, rightBox}) {
        if (box.width() < minWidth || box.height() < minHeight) {
            return false;
        }
    }
    // Equal centres fail too, so outlines stacked on one another are refused.
    return leftBox.center().x() < rightBox.center().x();
}

} // namespace doc::imaging
