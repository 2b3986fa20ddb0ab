#pragma once

#include <QList>
#include <QPointF>
#include <QSize>

namespace doc::imaging {

// The four edges of one page in image pixels, and the size the page gets
// once flattened. Horizontal edges run left to right, vertical edges top to
// bottom, so their ends meet pairwise at the four corners.
struct DocumentUnwarpBoundary {
    QList<QPointF> top;
    QList<QPointF> bottom;
    QList<QPointF> left;
    QList<QPointF> right;
    QSize outputSize;

    // An invalid imageSize skips the image-bound tests.
    bool isValid(const QSize& imageSize) const;
};

} // namespace doc::imaging
