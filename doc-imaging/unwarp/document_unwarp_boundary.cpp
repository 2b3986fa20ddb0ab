/*
 * Decides whether four page edges describe a usable boundary: enough points, a large enough
 * output, meeting corners and finite points that lie within the image when its size is known.
 */
#include "doc-imaging/unwarp/document_unwarp_boundary.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace doc::imaging {

bool DocumentUnwarpBoundary::isValid(const QSize& imageSize) const
{
    if (top.size() < 2 || bottom.size() < 2 || left.size() < 2 || right.size() < 2) {
        return false;
    }
    if (outputSize.width() < 64 || outputSize.height() < 64) {
        return false;
    }
    const bool sized = imageSize.isValid();
    double tolerance = 3.0;
    if (sized) {
        // One percent of the short side: 20 pixels for a 2000 by 3000 image, but never under 3.
        tolerance = std::max(0.01 * std::min(imageSize.width(), imageSize.height()), 3.0);
    }
    const auto meets = [tolerance](const QPointF& a, const QPointF& b) {
        // A NaN distance fails here as well, since the comparison is false.
        return QLineF(a, b).length() <= tolerance;
    };
    // The pairing fixes the direction: top and bottom run left to right, left and right run
    // downwards.
    if (!meets(top.first(), left.first()) || !meets(top.last(), right.first())
        || !meets(bottom.first(), left.last()) || !meets(bottom.last(), right.last())) {
        return false;
    }
    // The last pixel index plus 1.5, so a width of 100 allows x up to 100.5.
    const double maxX = (imageSize.width() - 1) + 1.5;
    const double maxY = (imageSize.height() - 1) + 1.5;
    for (const QList<QPointF>* edge : {&top, &bottom, &left, &right}) {
        for (const QPointF& p : *edge) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                return false;
            }
            if (sized && (p.x() < -1.5 || p.y() < -1.5 || p.x() > maxX || p.y() > maxY)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace doc::imaging
