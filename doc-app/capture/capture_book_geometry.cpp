/*
 * Builds a guessed two-page layout, turns a fitted page boundary into a polygon, and cuts a
 * polygon out of an image. The book pipeline offers the first for correction and chains the other
 * two when a single page is not flattened.
 */
#include "doc-app/capture/capture_book_geometry.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using doc::imaging::BookGeometry;

BookGeometry makeFallbackBookGeometry(const QSize& imageSize, const doc::vision::PageInstanceResult& segmentation)
{
    BookGeometry geometry;
    const double W = imageSize.width();
    const double H = imageSize.height();
    // Below 64 pixels on either side the geometry stays empty. At 1000 by 800 the spine runs down
    // x = 500 from y = 40 to y = 760.
    if (W >= 64 && H >= 64) {
        const QPointF top(0.5 * W, 0.05 * H);
        const QPointF middle(0.5 * W, 0.5 * H);
        const QPointF bottom(0.5 * W, 0.95 * H);
        geometry.spine = QPolygonF{top, middle, bottom};
        geometry.left = QPolygonF{QPointF(0.04 * W, 0.05 * H), top, middle, bottom, QPointF(0.04 * W, 0.95 * H)};
        geometry.right = QPolygonF{top, QPointF(0.96 * W, 0.05 * H), QPointF(0.96 * W, 0.95 * H), bottom, middle};
    }
    if (segmentation.pages.size() != 1 || !doc::imaging::isValidBookGeometry(geometry, imageSize)) {
        return geometry;
    }
    const doc::vision::PageInstance& page = segmentation.pages.first();
    const QRectF outlineBox = page.contour.boundingRect();
    if (page.contour.size() < 4 || !QRectF(0, 0, W, H).contains(outlineBox)) {
        return geometry;
    }
    BookGeometry refined = geometry;
    // The box centre picks the side to replace; the other side keeps its guess. If the mix fails
    // validation, the plain guess is returned instead.
    if (page.box.center().x() < 0.5 * W) {
        refined.left = page.contour;
    } else {
        refined.right = page.contour;
    }
    refined.confidence = page.score;
    return doc::imaging::isValidBookGeometry(refined, imageSize) ? refined : geometry;
}

QPolygonF unwarpBoundaryOutline(const doc::imaging::PageRegion& region)
{
    const doc::imaging::DocumentUnwarpBoundary& b = region.boundary;
    QPolygonF outline;
    outline.reserve(b.top.size() + b.right.size() + b.bottom.size() + b.left.size());
    outline << QPolygonF(b.top) << QPolygonF(b.right);
    std::for_each(b.bottom.crbegin(), b.bottom.crend(), [&outline](const QPointF& p) { outline << p; });
    std::for_each(b.left.crbegin(), b.left.crend(), [&outline](const QPointF& p) { outline << p; });
    return outline;
}

QImage cutOutPolygon(const QImage& source, const QPolygonF& polygon)
{
    if (source.isNull()) {
        return {};
    }
    // Clipping to the image first makes the size test count only pixels that exist.
    const QRect area = polygon.boundingRect().toAlignedRect().intersected(source.rect());
    if (area.width() < 64 || area.height() < 64) {
        return {};
    }
    QImage page(area.size(), QImage::Format_RGB32);
    if (page.isNull()) {
        return {};
    }
    page.fill(Qt::white);
    QPainterPath clip;
    // The clip moves into the page's own coordinates, whose origin is area's top left corner.
    clip.addPolygon(polygon.translated(-area.topLeft()));
    clip.closeSubpath();
    QPainter painter(&page);
    painter.setClipPath(clip, Qt::ReplaceClip);
    painter.drawImage(QPoint(0, 0), source, area);
    painter.end();
    return page;
}
