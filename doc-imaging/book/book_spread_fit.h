#pragma once

#include "doc-imaging/book/book_geometry.h"
#include "doc-imaging/book/boundary_curve.h"
#include "doc-imaging/book/page_geometry_calibration.h"
#include "doc-imaging/vision/page_instance_types.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace doc::imaging {

// The spread found in a segmentation, or the default geometry and the
// reason it was refused.
struct BookSpreadFit {
    BookGeometry geometry;
    QString error;
};

// The segmentation (exactly two page instances) must belong to an image of
// imageSize; the geometry comes back in that image's pixels.
BookSpreadFit fitBookSpreadGeometry(const doc::vision::PageInstanceResult& segmentation, const QSize& imageSize,
                                    const PageGeometryCalibration& calibration);

// A fit callers may use: no error and a structurally valid geometry.
bool isUsableBookSpreadFit(const BookSpreadFit& fit);

// Intersection over union of two masks of one size, sampled like the edge
// evidence; 0 for different sizes, a null mask or an empty union.
double maskOverlapRatio(const QImage& a, const QImage& b);

bool validateSpreadCurves(const BoundaryCurve& leftTop, const BoundaryCurve& leftBottom, const BoundaryCurve& leftOuter,
                          const BoundaryCurve& rightTop, const BoundaryCurve& rightBottom,
                          const BoundaryCurve& rightOuter, const BoundaryCurve& spine, double yTop, double yBottom,
                          const QSize& imageSize);

void appendSkippingFirst(QPolygonF* ring, const QPolygonF& part);
// The points of part from its second-last down to its second.
void appendReversedInterior(QPolygonF* ring, const QPolygonF& part);

} // namespace doc::imaging
