#pragma once

#include "doc-imaging/unwarp/document_unwarp_boundary.h"

#include <QRect>
#include <QSize>
#include <QTransform>

namespace doc::imaging {

// One page found in an image: its pixel bounds, its four-edge boundary and
// the confidence of the fit.
struct PageRegion {
    QRect bounds;
    DocumentUnwarpBoundary boundary;
    double confidence = 0.0;

    // The region expressed in the frame reached through the transform.
    PageRegion mapped(const QTransform& transform) const;
};

// imageSize may be invalid when the caller has no image.
bool isUsablePageRegion(const PageRegion& region, const QSize& imageSize);

} // namespace doc::imaging
