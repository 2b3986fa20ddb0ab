#pragma once

#include "doc-imaging/book/page_geometry_calibration.h"

#include <QList>
#include <QPointF>

#include <vector>

namespace doc::imaging {

// One page edge as a function v(t) in a boundary frame: top and bottom
// edges give frame y over frame x, side edges and the spine frame x over
// frame y. A plain value; a failed fit has valid false.
struct BoundaryCurve {
    bool valid = false;
    bool isLine = false;
    bool isAnchored = false;
    double domainStart = 0.0;
    double domainEnd = 1.0;
    double slope = 0.0;
    double intercept = 0.0;
    // B-spline control values, or for the anchored form the value at the
    // domain start, at its end, then the correction coefficients.
    QList<double> coefficients;
    double quality = 0.0;
};

// A dense square normal-equation system of at most 12 unknowns.
struct LinearSystem {
    explicit LinearSystem(int unknowns)
        : size(unknowns)
        , matrix(size_t(unknowns) * size_t(unknowns), 0.0)
        , rhs(size_t(unknowns), 0.0)
    {
    }

    double& at(int row, int column) { return matrix[size_t(row) * size_t(size) + size_t(column)]; }
    double at(int row, int column) const { return matrix[size_t(row) * size_t(size) + size_t(column)]; }

    int size;
    std::vector<double> matrix;
    std::vector<double> rhs;
};

double evaluateBoundaryCurve(const BoundaryCurve& curve, double t);

// n + 4 knots of a clamped cubic B-spline with uniform interior knots.
std::vector<double> clampedCubicKnots(int n);
// The n cubic basis values at t normalised over [start, end].
std::vector<double> cubicBSplineBasis(double t, double start, double end, int n, const std::vector<double>& knots);

// Robust line through samples sorted by t; its valid flag stays false.
BoundaryCurve fitTheilSenLine(const QList<QPointF>& samples);
// Penalised, reweighted cubic B-spline (or a straight line when asked for
// and the samples allow it).
BoundaryCurve fitBoundaryCurve(const QList<QPointF>& samples, const PageGeometryCalibration& calibration,
                               double minSide, bool preferStraight);
// A curve forced through a page corner and a spine end (both (t, v)): the
// best of a family of anchored polynomials and clamped B-splines.
BoundaryCurve fitAnchoredBoundaryCurve(const PageGeometryCalibration& calibration, double minSide,
                                       const QList<QPointF>& samples, const QPointF& corner, const QPointF& spineEnd);
// Replaces short notches bitten into a top or bottom edge (fingers, torn
// mask bits) by the chord across them.
QList<QPointF> bridgeBoundaryNotches(const QList<QPointF>& samples, bool isTopEdge, double minSide);

void updateCurveQuality(BoundaryCurve* curve, const QList<QPointF>& data, double outlierRatio, double minSide);
double scoreAnchoredCandidate(const BoundaryCurve& candidate, const QList<QPointF>& data, double startT, double span,
                              bool spineAtEnd);
int countDirectionChanges(const BoundaryCurve& curve, double span, double scale, bool secondOrder);
int countDirectionChangesCoarse(const BoundaryCurve& curve, double start, double span, double scale, bool secondOrder);

double interpolateAtX(const QPointF* polyline, qsizetype count, double t, double fallback);
bool interpolateWithinGap(const QPointF* samples, qsizetype count, double t, double maxGap, double* value);
// The t of the side curve x(y) where it meets the edge curve y(x).
double intersectBoundaryCurves(const BoundaryCurve& side, const BoundaryCurve& edge, double start);

bool solveLinearSystem(const LinearSystem& system, std::vector<double>* solution);
// Imposes unknown k = value on the system.
void fixCoefficient(LinearSystem* system, int k, double value);

} // namespace doc::imaging
