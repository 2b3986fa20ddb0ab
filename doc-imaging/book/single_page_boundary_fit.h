#pragma once

#include "doc-imaging/book/boundary_curve.h"
#include "doc-imaging/book/page_geometry_calibration.h"
#include "doc-imaging/vision/page_instance_types.h"
#include "doc-imaging/vision/page_region.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

namespace doc::imaging {

// An orthonormal frame in image pixels: frame x = p . xAxis, frame y =
// p . yAxis; a frame point (x, y) returns as x * xAxis + y * yAxis.
struct BoundaryFrame {
    QPointF xAxis{1.0, 0.0};
    QPointF yAxis{0.0, 1.0};
};

// Edge samples of one page mask in a frame. Top and bottom hold (x, y)
// per column bin; outer and inner hold (y, x) per row bin (transposed).
struct PageMaskEvidence {
    QList<QPointF> topEdge;
    QList<QPointF> bottomEdge;
    QList<QPointF> outerEdge;
    QList<QPointF> innerEdge;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    double area = 0.0;
};

// Page corners in frame coordinates.
struct FrameCorners {
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomLeft;
    QPointF bottomRight;
    bool found = false;
};

// The boundary of one page, or an empty region and the reason.
struct SinglePageBoundaryFit {
    PageRegion region;
    QString error;
};

SinglePageBoundaryFit fitSinglePageBoundary(const doc::vision::PageInstance& instance, const QSize& imageSize,
                                            const PageGeometryCalibration& calibration);

PageMaskEvidence collectPageMaskEvidence(const doc::vision::PageInstance& instance, const QPointF* contour,
                                         qsizetype count, const BoundaryFrame& frame, bool outerIsLeft, int bins);
FrameCorners findSinglePageCorners(const QPointF* contour, qsizetype count, const BoundaryFrame& frame,
                                   const PageMaskEvidence& evidence);
// An anchored polynomial between two corners, iteratively reweighted;
// samples and corners are (position, value) pairs.
BoundaryCurve fitSinglePageEdge(QList<QPointF> samples, QPointF start, QPointF end,
                                const PageGeometryCalibration& calibration, double minImageSide);
bool validateSinglePageCurves(const BoundaryCurve& top, const BoundaryCurve& bottom, const BoundaryCurve& left,
                              const BoundaryCurve& right, double yFrom, double yTo, const QSize& imageSize);
// count points of the curve between two positions, mapped to image pixels
// and clamped to [0, width] x [0, height]. A side curve gives frame x over
// frame y.
QList<QPointF> sampleBoundaryCurve(const BoundaryCurve& curve, double from, double to, int count, bool sideCurve,
                                   const BoundaryFrame& frame, const QSize& imageSize);
// Moves the polyline smoothly so that it starts at first and ends at last.
void pinPolylineEnds(QList<QPointF>* polyline, const QPointF& first, const QPointF& last);

} // namespace doc::imaging
