/*
 * Cuts one page image into two, or joins two on a white canvas, and builds the geometry mapping
 * that goes with the result. Both operations clear the caller's mapping on entry and fill it only
 * once the pixels and the mapping have succeeded, so a failure leaves it empty. The rectangles or
 * offsets used for the pixels are the ones given to the mapping, which keeps the two in agreement.
 */
#include "doc-imaging/tools/page_split_merge.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace doc::imaging {

QList<QImage> splitPageImage(const QImage& image, int orientation, int position, GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (image.isNull()) {
        return {};
    }
    const int w = image.width();
    const int h = image.height();
    QRect first;
    QRect second;
    if (orientation == Qt::Horizontal) {
        // Each piece must keep at least one pixel: a width of 100 allows 1 to 99, and position 40
        // gives pieces 40 and 60 wide.
        if (position < 1 || position >= w) {
            return {};
        }
        first = QRect(0, 0, position, h);
        second = QRect(position, 0, w - position, h);
    } else {
        if (position < 1 || position >= h) {
            return {};
        }
        first = QRect(0, 0, w, position);
        second = QRect(0, position, w, h - position);
    }
    QImage a = image.copy(first);
    QImage b = image.copy(second);
    if (a.isNull() || b.isNull()) {
        return {};
    }
    const GeometryMapping built = GeometryMapping::split(QSizeF(image.size()), {QRectF(first), QRectF(second)});
    if (!built.isValid()) {
        return {};
    }
    if (mapping) {
        *mapping = built;
    }
    return {a, b};
}

QImage mergePageImages(const QImage& first, const QImage& second, int orientation, GeometryMapping* mapping)
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (first.isNull() || second.isNull()) {
        return {};
    }
    // Widened to 64 bits before adding, as the sum of two int sides could overflow before the
    // limit check sees it.
    const long long w1 = first.width();
    const long long h1 = first.height();
    const long long w2 = second.width();
    const long long h2 = second.height();
    const bool sideBySide = orientation == Qt::Horizontal;
    const long long canvasWidth = sideBySide ? w1 + w2 : std::max(w1, w2);
    const long long canvasHeight = sideBySide ? std::max(h1, h2) : h1 + h2;
    // Two pages whose joint side exceeds what an image can hold cannot merge.
    if (canvasWidth > std::numeric_limits<int>::max() || canvasHeight > std::numeric_limits<int>::max()) {
        return {};
    }
    QImage canvas(int(canvasWidth), int(canvasHeight), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) {
        return {};
    }
    canvas.fill(Qt::white);
    QPoint firstOffset;
    QPoint secondOffset;
    // Centring uses integer division, so an odd spare pixel falls below or to the right: heights
    // 100 and 75 put the shorter page at 12, with 13 rows under it.
    if (sideBySide) {
        firstOffset = QPoint(0, int((canvasHeight - h1) / 2));
        secondOffset = QPoint(int(w1), int((canvasHeight - h2) / 2));
    } else {
        firstOffset = QPoint(int((canvasWidth - w1) / 2), 0);
        secondOffset = QPoint(int((canvasWidth - w2) / 2), int(h1));
    }
    {
        // The block ends the painter before the canvas is returned.
        QPainter painter(&canvas);
        painter.drawImage(firstOffset, first);
        painter.drawImage(secondOffset, second);
    }
    const GeometryMapping built = GeometryMapping::merge({QSizeF(first.size()), QSizeF(second.size())},
                                                         {QPointF(firstOffset), QPointF(secondOffset)},
                                                         QSizeF(canvas.size()));
    if (!built.isValid()) {
        return {};
    }
    if (mapping) {
        *mapping = built;
    }
    return canvas;
}

} // namespace doc::imaging
