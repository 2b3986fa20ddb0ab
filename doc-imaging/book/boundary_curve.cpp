/*
 * Fits smooth curves to noisy edge samples, evaluates them and finds where they cross. A sample
 * holds the curve parameter in x() and the value in y(), whichever image axis each stands for.
 * Free fits start from a robust line and refine a cubic B-spline by repeated reweighting; anchored
 * fits build several candidates through two fixed end points and keep the best scoring one. Both
 * solve small normal equations with the solver at the end. A fitted curve is marked valid only
 * once at least eight samples lie within tolerance, so callers must test that flag before using
 * it.
 */
#include "doc-imaging/book/boundary_curve.h"
#include "doc-imaging/detail/sample_statistics.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace doc::imaging {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

using detail::nanLastLess;

// A plain less-than is not a proper ordering once a position is NaN, and sorting with it would be
// undefined.
bool lessByT(const QPointF& a, const QPointF& b)
{
    return nanLastLess(a.x(), b.x());
}

// Works on its own copy. Samples with equal positions keep their input order, which makes the fits
// repeatable.
QList<QPointF> sortedByT(QList<QPointF> samples)
{
    std::stable_sort(samples.begin(), samples.end(), lessByT);
    return samples;
}

// Maps t to 0..1 and holds it at the ends: over 100 to 300, 150 gives 0.25 and 320 gives 1. The
// start must lie below the end; the floor of 1e-6 only prevents a division by zero.
double normalisedPosition(double t, double start, double end)
{
    return std::clamp((t - start) / std::max(end - start, 1e-6), 0.0, 1.0);
}

// Repeated knots at the clamped ends make zero-width denominators. Such a term counts as 0 by the
// usual B-spline convention.
double basisTerm(double numerator, double denominator, double value)
{
    return denominator > 1e-9 ? numerator / denominator * value : 0.0;
}

// Cox-de Boor, raised one degree at a time over all functions at once.
std::vector<double> basisValues(double s, int n, const std::vector<double>& knots)
{
    const int knotCount = int(knots.size());
    std::vector<double> values(static_cast<size_t>(std::max(knotCount - 1, 0)), 0.0);
    for (int i = 0; i + 1 < knotCount; ++i) {
        // Half-open spans let a value on an interior knot belong to one span only. The price is
        // that s = 1 falls into none, which the next step repairs.
        values[size_t(i)] = (knots[size_t(i)] <= s && s < knots[size_t(i) + 1]) ? 1.0 : 0.0;
    }
    // The last function reaches 1 at the domain end, so the curve ends on
    // its last control value.
    if (n >= 1 && n - 1 < int(values.size()) && std::abs(s - 1.0) <= 1e-12 * std::max(std::abs(s), 1.0)) {
        // Entry n - 1 is the last span of non-zero width, as the spans after it lie between
        // repeated knots at 1.
        values[size_t(n) - 1] = 1.0;
    }
    for (int degree = 1; degree <= 3; ++degree) {
        for (int i = 0; i + degree + 1 < knotCount; ++i) {
            const double ki = knots[size_t(i)];
            const double kd = knots[size_t(i + degree)];
            const double k1 = knots[size_t(i) + 1];
            const double kd1 = knots[size_t(i + degree) + 1];
            // Updating in place works because i ascends: entry i + 1 still holds the lower degree
            // when entry i is computed.
            values[size_t(i)]
                = basisTerm(s - ki, kd - ki, values[size_t(i)]) + basisTerm(kd1 - s, kd1 - k1, values[size_t(i) + 1]);
        }
    }
    // With n + 4 knots, n cubic functions remain; the entries behind them are left over from lower
    // degrees.
    values.resize(size_t(std::max(n, 0)), 0.0);
    return values;
}

// The knots follow from the number of coefficients alone, so a curve need not store them and still
// evaluates with those it was fitted with. Without coefficients the value is 0.
double evaluateBSpline(const QList<double>& coefficients, double s)
{
    const int n = int(coefficients.size());
    if (n == 0) {
        return 0.0;
    }
    const std::vector<double> basis = basisValues(s, n, clampedCubicKnots(n));
    double value = 0.0;
    for (int i = 0; i < n; ++i) {
        value += basis[size_t(i)] * coefficients[i];
    }
    return value;
}

// Adds lambda * d d^T, d = (1, -2, 1), on every 3 x 3 diagonal block: a
// second-difference penalty on the control values.
void addSecondDifferencePenalty(LinearSystem& system, int first, int count, double lambda)
{
    static constexpr double d[3] = {1.0, -2.0, 1.0};
    // Control values on a straight line cost nothing: 1, 2, 3 gives 1 - 4 + 3 = 0. A bump 0, 1, 0
    // gives -2 and costs 4 lambda. Fewer than three values get no penalty.
    for (int j = 0; j + 2 < count; ++j) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                system.at(first + j + r, first + j + c) += lambda * d[r] * d[c];
            }
        }
    }
}

// Distances are measured in the value at the same parameter, not at right angles to the curve. The
// order matches the samples, so callers can use one index for residuals, samples and weights.
std::vector<double> residualsOf(const BoundaryCurve& curve, const QList<QPointF>& samples)
{
    std::vector<double> residuals;
    residuals.reserve(size_t(samples.size()));
    for (const QPointF& p : samples) {
        residuals.push_back(std::abs(p.y() - evaluateBoundaryCurve(curve, p.x())));
    }
    return residuals;
}

// A NaN residual fails the comparison and so does not count as an inlier.
int countWithin(const std::vector<double>& residuals, double tolerance)
{
    return int(std::count_if(residuals.begin(), residuals.end(), [tolerance](double r) { return r <= tolerance; }));
}

// Both callers first demand eight inliers, so an accepted curve scores above 0.75. With 30 of 40
// samples within tolerance it gets 0.75 + 0.1875 = 0.9375.
double acceptedQuality(int inliers, qsizetype count)
{
    return std::min(1.0, 0.75 + 0.25 * double(inliers) / double(std::max<qsizetype>(count, 1)));
}

// Differences within the threshold are skipped without forgetting the last clear sign. With a
// threshold of 0.1 the sequence 1, 0.05, -1 counts one change, and 1, 0.05, 1 none.
int countSignChanges(const std::vector<double>& differences, double threshold)
{
    int changes = 0;
    int previous = 0;
    for (double d : differences) {
        const int sign = d > threshold ? 1 : (d < -threshold ? -1 : 0);
        if (sign == 0) {
            continue;
        }
        if (previous != 0 && sign != previous) {
            ++changes;
        }
        previous = sign;
    }
    return changes;
}

// Sign changes of first differences count turning points; those of second differences count
// inflections.
int directionChanges(const BoundaryCurve& curve, double start, double span, int intervals, double scale,
                     bool secondOrder)
{
    std::vector<double> values(static_cast<size_t>(intervals) + 1);
    for (int k = 0; k <= intervals; ++k) {
        values[size_t(k)] = evaluateBoundaryCurve(curve, start + k * span / intervals);
    }
    std::vector<double> differences(values.size() - 1);
    for (size_t k = 0; k + 1 < values.size(); ++k) {
        differences[k] = values[k + 1] - values[k];
    }
    if (secondOrder) {
        for (size_t k = 0; k + 1 < differences.size(); ++k) {
            // Overwriting is possible because entry k + 1 has not been replaced yet. The last
            // entry has no successor and is dropped afterwards.
            differences[k] = differences[k + 1] - differences[k];
        }
        differences.pop_back();
        // Second differences over such short steps are much smaller than first ones, hence the
        // threshold ten times lower.
        return countSignChanges(differences, 1e-7 * scale);
    }
    return countSignChanges(differences, 1e-6 * scale);
}

// Reweighting of the anchored candidates: full weight within a robust
// scale of the fit, down to 5 % for far outliers.
void anchoredWeights(const BoundaryCurve& curve, const QList<QPointF>& data, double minSide,
                     std::vector<double>& weights)
{
    const std::vector<double> residuals = residualsOf(curve, data);
    QList<double> list(residuals.begin(), residuals.end());
    // The scale grows with the typical error but has a floor, so a near-perfect fit does not
    // punish tiny deviations. With minSide 2000 and a median of 1 it is 4: a residual of 8 then
    // weighs 0.5, and one of 200 gets the floor of 0.05.
    const double scale = std::max({2.5 * detail::median(list), 0.002 * minSide, 1.5});
    for (size_t i = 0; i < residuals.size(); ++i) {
        weights[i] = std::max(0.05, scale / std::max(residuals[i], scale));
    }
}

// The factor s * (1 - s) is zero at both ends, so no coefficient can move the curve off its
// anchors. Even k gives shapes symmetric about the middle, odd k antisymmetric ones.
double anchoredBasis(double s, int k)
{
    return s * (1.0 - s) * std::pow(2.0 * s - 1.0, k);
}

// A candidate of the anchored family; an invalid curve when its system
// turned singular.
BoundaryCurve anchoredPolynomialCandidate(const QList<QPointF>& data, const QPointF& start, const QPointF& end,
                                          int terms, double lambda, double minSide)
{
    const qsizetype count = data.size();
    const double span = end.x() - start.x();
    // Curvature penalty: the second derivatives of the basis over the span.
    LinearSystem penalty(terms);
    // Positions 1/32 to 31/32 keep the offsets of 0.001 below within the 0..1 range.
    for (int j = 1; j <= 31; ++j) {
        const double s = j / 32.0;
        std::vector<double> second(static_cast<size_t>(terms), 0.0);
        for (int k = 0; k < terms; ++k) {
            // Central second difference; the divisor is the squared step of 0.001.
            second[size_t(k)]
                = (anchoredBasis(s + 0.001, k) - 2.0 * anchoredBasis(s, k) + anchoredBasis(s - 0.001, k)) / 1e-6;
        }
        for (int r = 0; r < terms; ++r) {
            for (int c = 0; c < terms; ++c) {
                penalty.at(r, c) += second[size_t(r)] * second[size_t(c)];
            }
        }
    }
    // Averages over the 31 positions and scales with the sample count, so the balance between
    // smoothness and data does not shift when more samples arrive.
    const double penaltyScale = double(count) * lambda / 31.0;

    std::vector<std::vector<double>> rows(static_cast<size_t>(count), std::vector<double>(size_t(terms)));
    std::vector<double> targets(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const double s = std::clamp((data[i].x() - start.x()) / std::max(span, 1e-6), 0.0, 1.0);
        for (int k = 0; k < terms; ++k) {
            rows[size_t(i)][size_t(k)] = anchoredBasis(s, k);
        }
        // Only the deviation from the chord between the anchors is fitted. With anchors at 100 and
        // 200, a sample of 130 at s = 0.25 has a target of 130 - 125 = 5.
        targets[size_t(i)] = data[i].y() - ((1.0 - s) * start.y() + s * end.y());
    }

    BoundaryCurve curve;
    // Makes evaluateBoundaryCurve read the coefficients as two anchor values followed by
    // corrections instead of as spline control values.
    curve.isAnchored = true;
    curve.domainStart = start.x();
    curve.domainEnd = end.x();
    std::vector<double> weights(static_cast<size_t>(count), 1.0);
    // The first round is plain least squares; later rounds use weights taken from the previous
    // curve. The number of rounds is fixed, without a convergence test.
    for (int round = 0; round < 8; ++round) {
        LinearSystem system(terms);
        for (qsizetype i = 0; i < count; ++i) {
            const std::vector<double>& phi = rows[size_t(i)];
            const double w = weights[size_t(i)];
            for (int r = 0; r < terms; ++r) {
                for (int c = 0; c < terms; ++c) {
                    system.at(r, c) += w * phi[size_t(r)] * phi[size_t(c)];
                }
                system.rhs[size_t(r)] += w * targets[size_t(i)] * phi[size_t(r)];
            }
        }
        for (int r = 0; r < terms; ++r) {
            for (int c = 0; c < terms; ++c) {
                system.at(r, c) += penaltyScale * penalty.at(r, c);
            }
            // A small ridge holds the diagonal above the pivot limit of solveLinearSystem when the
            // data barely determine a term.
            system.at(r, r) += 1e-6;
        }
        std::vector<double> solution;
        if (!solveLinearSystem(system, &solution)) {
            return {};
        }
        // This layout must match evaluateBoundaryCurve, which reads corrections from index 2 on.
        curve.coefficients = {start.y(), end.y()};
        for (double c : solution) {
            curve.coefficients.append(c);
        }
        anchoredWeights(curve, data, minSide, weights);
    }
    return curve;
}

// Holds the anchors by pinning the first and last control values, through which a clamped spline
// passes. The result is an ordinary spline, so isAnchored is not set.
BoundaryCurve anchoredSplineCandidate(const QList<QPointF>& data, const QPointF& start, const QPointF& end,
                                      int controlPoints, double lambda, double minSide)
{
    const qsizetype count = data.size();
    const std::vector<double> knots = clampedCubicKnots(controlPoints);
    std::vector<std::vector<double>> rows(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        // The basis depends on positions only, so it is computed once and reused while the weights
        // change.
        rows[size_t(i)] = cubicBSplineBasis(data[i].x(), start.x(), end.x(), controlPoints, knots);
    }

    BoundaryCurve curve;
    curve.domainStart = start.x();
    curve.domainEnd = end.x();
    std::vector<double> weights(static_cast<size_t>(count), 1.0);
    for (int round = 0; round < 8; ++round) {
        LinearSystem system(controlPoints);
        for (qsizetype i = 0; i < count; ++i) {
            const std::vector<double>& b = rows[size_t(i)];
            const double w = weights[size_t(i)];
            for (int r = 0; r < controlPoints; ++r) {
                for (int c = 0; c < controlPoints; ++c) {
                    system.at(r, c) += w * b[size_t(r)] * b[size_t(c)];
                }
                system.rhs[size_t(r)] += w * data[i].y() * b[size_t(r)];
            }
        }
        addSecondDifferencePenalty(system, 0, controlPoints, double(count) * lambda);
        for (int r = 0; r < controlPoints; ++r) {
            system.at(r, r) += 1e-6;
        }
        // Must follow the penalty and the ridge: anything added to these rows afterwards would
        // pull the ends away from the anchors.
        fixCoefficient(&system, 0, start.y());
        fixCoefficient(&system, controlPoints - 1, end.y());
        std::vector<double> solution;
        if (!solveLinearSystem(system, &solution)) {
            return {};
        }
        curve.coefficients = QList<double>(solution.begin(), solution.end());
        anchoredWeights(curve, data, minSide, weights);
    }
    return curve;
}

} // namespace

// Handles the line, anchored polynomial and spline forms. In each of them a parameter outside the
// domain is held at the nearest end, so curves continue flat rather than extrapolate.
double evaluateBoundaryCurve(const BoundaryCurve& curve, double t)
{
    if (curve.isLine) {
        t = std::clamp(t, std::min(curve.domainStart, curve.domainEnd), std::max(curve.domainStart, curve.domainEnd));
        return curve.slope * t + curve.intercept;
    }
    const double s = normalisedPosition(t, curve.domainStart, curve.domainEnd);
    const QList<double>& c = curve.coefficients;
    if (curve.isAnchored && c.size() > 2) {
        double correction = 0.0;
        double power = 1.0;
        // The running power reproduces anchoredBasis with k shifted by two. Anchors 100 and 200
        // with a single correction of 20 give 150 + 0.25 * 20 = 155 at the middle.
        for (qsizetype k = 2; k < c.size(); ++k) {
            correction += c[k] * power;
            power *= 2.0 * s - 1.0;
        }
        return (1.0 - s) * c[0] + s * c[1] + s * (1.0 - s) * correction;
    }
    return evaluateBSpline(c, s);
}

std::vector<double> clampedCubicKnots(int n)
{
    std::vector<double> knots(4, 0.0);
    for (int i = 4; i <= n - 1; ++i) {
        knots.push_back(double(i - 3) / double(n - 3));
    }
    knots.insert(knots.end(), 4, 1.0);
    return knots;
}

// Uses the same normalisation as evaluateBoundaryCurve; if the two differed, the fitted
// coefficients would describe another curve than the one evaluated.
std::vector<double> cubicBSplineBasis(double t, double start, double end, int n, const std::vector<double>& knots)
{
    return basisValues(normalisedPosition(t, start, end), n, knots);
}

// Takes medians of pairwise slopes and of intercepts, so a minority of stray samples hardly moves
// the line. Samples must be sorted by position. Setting valid is left to the caller, and fewer
// than four samples return a default curve.
BoundaryCurve fitTheilSenLine(const QList<QPointF>& samples)
{
    const qsizetype n = samples.size();
    if (n < 4) {
        return {};
    }
    const double span = samples.last().x() - samples.first().x();
    // Close pairs turn small noise into wild slopes, so a span of 500 demands pairs at least 20
    // apart.
    const double minimumDistance = 0.04 * std::max(span, 1.0);
    QList<double> slopes;
    // Work and memory grow with the square of the sample count: 100 samples make up to 4950
    // slopes.
    slopes.reserve(n * (n - 1) / 2);
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = i + 1; j < n; ++j) {
            const double dt = samples[j].x() - samples[i].x();
            if (dt >= minimumDistance) {
                slopes.append((samples[j].y() - samples[i].y()) / dt);
            }
        }
    }
    BoundaryCurve line;
    line.isLine = true;
    line.slope = detail::median(std::move(slopes));
    QList<double> intercepts;
    intercepts.reserve(n);
    for (const QPointF& p : samples) {
        intercepts.append(p.y() - line.slope * p.x());
    }
    line.intercept = detail::median(std::move(intercepts));
    line.domainStart = samples.first().x();
    line.domainEnd = samples.last().x();
    return line;
}

BoundaryCurve fitBoundaryCurve(const QList<QPointF>& input, const PageGeometryCalibration& calibration, double minSide,
                               bool preferStraight)
{
    const QList<QPointF> samples = sortedByT(input);
    const qsizetype n = samples.size();
    if (n < 8) {
        return {};
    }
    // Proportional to the image, but not below one pixel, so small images do not demand subpixel
    // accuracy.
    const double tolerance = std::max(calibration.boundaryOutlierDistanceRatio * minSide, 1.0);
    if (preferStraight) {
        BoundaryCurve line = fitTheilSenLine(samples);
        std::vector<double> residuals = residualsOf(line, samples);
        const int inliers = countWithin(residuals, tolerance);
        // A line is accepted only if the typical residual is small and eight samples support it.
        // Otherwise the edge is treated as curved and the spline fit below takes over.
        if (detail::upperMedian(residuals) <= calibration.straightEdgeResidualRatio * minSide && inliers >= 8) {
            line.valid = true;
            line.quality = acceptedQuality(inliers, n);
            return line;
        }
    }

    // A cubic spline needs at least four control values, whatever the calibration says.
    const int controlPoints = std::clamp(int(calibration.boundaryCurveControlPoints), 4, 12);
    if (n < std::max(controlPoints, 8)) {
        return {};
    }
    const double start = samples.first().x();
    const double end = samples.last().x();
    // Refuses a span under one pixel and, through the negation, a NaN position that was sorted to
    // an end.
    if (!(end - start >= 1.0)) {
        return {};
    }
    const std::vector<double> knots = clampedCubicKnots(controlPoints);
    std::vector<std::vector<double>> rows(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        rows[size_t(i)] = cubicBSplineBasis(samples[i].x(), start, end, controlPoints, knots);
    }

    // Starting weights from a robust line: far outliers start at zero.
    std::vector<double> weights(static_cast<size_t>(n));
    {
        const std::vector<double> residuals = residualsOf(fitTheilSenLine(samples), samples);
        // With u = 10, residuals up to 10 get full weight, 15 gets 10 / 15 = 0.67, and 20 or more
        // gets none.
        const double u = std::max(3.5 * detail::median(QList<double>(residuals.begin(), residuals.end())), tolerance);
        for (size_t i = 0; i < residuals.size(); ++i) {
            const double r = residuals[i];
            weights[i] = r <= u ? 1.0 : (r >= 2.0 * u ? 0.0 : u / r);
        }
    }

    BoundaryCurve curve;
    curve.domainStart = start;
    curve.domainEnd = end;
    // Smoothing grows with the sample count, so it does not fade against many samples: 50 samples
    // give 4, and 12 or fewer give 1.
    const double lambda = std::max(0.08 * double(n), 1.0);
    const double biweightScale = 4.0 * tolerance;
    for (int round = 0; round < 5; ++round) {
        LinearSystem system(controlPoints);
        for (qsizetype i = 0; i < n; ++i) {
            const std::vector<double>& b = rows[size_t(i)];
            const double w = weights[size_t(i)];
            if (w == 0.0) {
                continue;
            }
            for (int r = 0; r < controlPoints; ++r) {
                for (int c = 0; c < controlPoints; ++c) {
                    system.at(r, c) += w * b[size_t(r)] * b[size_t(c)];
                }
                system.rhs[size_t(r)] += w * samples[i].y() * b[size_t(r)];
            }
        }
        addSecondDifferencePenalty(system, 0, controlPoints, lambda);
        std::vector<double> solution;
        // This system has no ridge, so control values left without weighted samples can make it
        // singular; the fit then fails as a whole.
        if (!solveLinearSystem(system, &solution)) {
            return {};
        }
        curve.coefficients = QList<double>(solution.begin(), solution.end());
        const std::vector<double> residuals = residualsOf(curve, samples);
        for (size_t i = 0; i < residuals.size(); ++i) {
            const double u = residuals[i] / biweightScale;
            // Biweight: at tolerance 5 the scale is 20, so a residual of 10 weighs 0.75 * 0.75 =
            // 0.5625 and one of 20 or more nothing. Weights come from the new curve each round, so
            // a sample that was excluded at first can return.
            weights[i] = residuals[i] < biweightScale ? (1.0 - u * u) * (1.0 - u * u) : 0.0;
        }
    }
    // Acceptance uses the plain tolerance on all samples, including those whose weight had dropped
    // to zero.
    const int inliers = countWithin(residualsOf(curve, samples), tolerance);
    if (inliers >= 8) {
        curve.valid = true;
        curve.quality = acceptedQuality(inliers, n);
    }
    // A curve with too few inliers is still returned with its coefficients, but without the valid
    // mark.
    return curve;
}

BoundaryCurve fitAnchoredBoundaryCurve(const PageGeometryCalibration& calibration, double minSide,
                                       const QList<QPointF>& input, const QPointF& corner, const QPointF& spineEnd)
{
    const QList<QPointF> samples = sortedByT(input);
    if (samples.size() < 8) {
        return {};
    }
    // On a left page the spine is at the larger x, on a right page at the smaller. Swapping keeps
    // the domain ascending, as normalisedPosition requires.
    const bool spineAtEnd = corner.x() < spineEnd.x();
    const QPointF start = spineAtEnd ? corner : spineEnd;
    const QPointF end = spineAtEnd ? spineEnd : corner;
    const double span = end.x() - start.x();
    if (!(span >= 1.0)) {
        return {};
    }
    // The anchors join the data as ordinary points, so six samples strictly between them are
    // enough to reach the minimum of eight.
    QList<QPointF> data{start};
    for (const QPointF& p : samples) {
        // Samples beyond an anchor, or within a quarter pixel of it, would compete with the fixed
        // end value and are left out.
        if (p.x() > start.x() + 0.25 && p.x() < end.x() - 0.25) {
            data.append(p);
        }
    }
    data.append(end);
    if (data.size() < 8) {
        return {};
    }

    BoundaryCurve best;
    double bestScore = kInfinity;
    bool found = false;
    const auto offer = [&](BoundaryCurve candidate) {
        if (candidate.coefficients.isEmpty()) {
            return;
        }
        // A page edge may have one turning point and one inflection at most. More waves mean that
        // the candidate follows noise, however small its residuals.
        if (countDirectionChanges(candidate, span, minSide, false) > 1
            || countDirectionChanges(candidate, span, minSide, true) > 1) {
            return;
        }
        const double score = scoreAnchoredCandidate(candidate, data, start.x(), span, spineAtEnd);
        // The strict comparison keeps the earlier candidate on a tie, so the order of the loops
        // below decides.
        if (!found || score < bestScore) {
            best = std::move(candidate);
            bestScore = score;
            found = true;
        }
    };
    // Twelve polynomial candidates, from four correction terms down to one, each with three
    // smoothing strengths. Six spline candidates follow.
    for (int terms = 4; terms >= 1; --terms) {
        for (double lambda : {1e-5, 5e-5, 2e-4}) {
            offer(anchoredPolynomialCandidate(data, start, end, terms, lambda, minSide));
        }
    }
    for (int controlPoints : {7, 6}) {
        for (double lambda : {0.02, 0.08, 0.24}) {
            offer(anchoredSplineCandidate(data, start, end, controlPoints, lambda, minSide));
        }
    }
    if (!found) {
        return {};
    }
    updateCurveQuality(&best, data, calibration.boundaryOutlierDistanceRatio, minSide);
    return best;
}

// Replaces short inward dents in an edge by a straight chord and leaves positions and outward
// bumps alone. Samples must ascend in x().
QList<QPointF> bridgeBoundaryNotches(const QList<QPointF>& samples, bool isTopEdge, double minSide)
{
    const qsizetype n = samples.size();
    if (n < 8) {
        return samples;
    }
    // Inward is down for a top edge and up for a bottom edge; the sign makes inward positive for
    // both.
    const double sigma = isTopEdge ? 1.0 : -1.0;
    // With minSide 2000 the depth is 16: a dent must begin and end with a jump of more than 24
    // between neighbours, return to within at least 48 of its start level, and sink 32 below the
    // chord somewhere.
    const double depth = std::max(0.008 * minSide, 2.5);
    const double reach = std::max(0.2 * (samples.last().x() - samples.first().x()), 24.0);
    const double endTolerance = std::max(3.0 * depth, 0.08 * reach);

    QList<QPointF> out;
    out.reserve(n);
    out.append(samples.first());
    qsizetype i = 1;
    while (i + 1 < n) {
        bool bridged = false;
        const QPointF before = samples[i - 1];
        if ((samples[i].y() - before.y()) * sigma > 1.5 * depth) {
            for (qsizetype j = i + 1; j < n; ++j) {
                // Limits a dent to a fifth of the edge, or 24 if that is more, so a real change of
                // level is not bridged.
                if (samples[j].x() - before.x() > reach) {
                    break;
                }
                if (!((samples[j].y() - samples[j - 1].y()) * sigma < -1.5 * depth
                      && std::abs(samples[j].y() - before.y()) <= endTolerance)) {
                    continue;
                }
                const QPointF after = samples[j];
                const double dt = std::max(after.x() - before.x(), 1e-6);
                const auto chord
                    = [&](double t) { return before.y() + (t - before.x()) / dt * (after.y() - before.y()); };
                double maxDeviation = -kInfinity;
                qsizetype deep = 0;
                for (qsizetype k = i; k < j; ++k) {
                    const double deviation = (samples[k].y() - chord(samples[k].x())) * sigma;
                    maxDeviation = std::max(maxDeviation, deviation);
                    deep += deviation > depth ? 1 : 0;
                }
                // Besides one deep point, 60 % of the samples inside must lie deeper than depth, 6
                // of 10 for example. A single spike in a long stretch therefore does not flatten
                // the rest.
                if (maxDeviation >= 2.0 * depth && 5 * deep >= 3 * (j - i)) {
                    for (qsizetype k = i; k < j; ++k) {
                        out.append(QPointF(samples[k].x(), chord(samples[k].x())));
                    }
                    // Resumes at the far rim, which is then copied or examined like any other
                    // sample.
                    i = j;
                    bridged = true;
                    break;
                }
            }
        }
        if (!bridged) {
            out.append(samples[i]);
            ++i;
        }
    }
    // QPointF compares fuzzily.
    if (samples.last() != out.last()) {
        // The loop stops before the last sample, so it is added here.
        out.append(samples.last());
    }
    return out;
}

// Only ever sets the valid mark; it does not clear one already there. The data include both
// anchors, which count as inliers.
void updateCurveQuality(BoundaryCurve* curve, const QList<QPointF>& data, double outlierRatio, double minSide)
{
    const int inliers = countWithin(residualsOf(*curve, data), std::max(outlierRatio * minSide, 1.0));
    if (inliers >= 8) {
        curve->valid = true;
        curve->quality = acceptedQuality(inliers, data.size());
    }
}

// Lower is better: mean residual plus shares of the 90th percentile and of the mean near the
// spine. Values of 2, 5 and 3 give 2 + 0.75 + 0.6 = 3.35.
double scoreAnchoredCandidate(const BoundaryCurve& candidate, const QList<QPointF>& data, double startT, double span,
                              bool spineAtEnd)
{
    std::vector<double> residuals = residualsOf(candidate, data);
    const size_t n = residuals.size();
    if (n == 0) {
        return kInfinity;
    }
    double sum = 0.0;
    double nearSum = 0.0;
    int nearCount = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += residuals[i];
        const double e = (data[qsizetype(i)].x() - startT) / span;
        // Measures the distance from the spine end, whichever end that is. The fifth of the span
        // nearest to it counts a second time in the score.
        if ((spineAtEnd ? 1.0 - e : e) <= 0.2) {
            nearSum += residuals[i];
            ++nearCount;
        }
    }
    const size_t rank = std::max<size_t>(std::min(n, size_t(std::ceil(0.9 * double(n)))), 1);
    // Reorders the residuals, so it has to come after the loop that pairs them with the data by
    // index. For 25 values the rank is 23, at index 22.
    std::nth_element(residuals.begin(), residuals.begin() + std::ptrdiff_t(rank - 1), residuals.end(), nanLastLess);
    const double p90 = residuals[rank - 1];
    return sum / double(n) + 0.15 * p90 + 0.2 * nearSum / std::max(nearCount, 1);
}

int countDirectionChanges(const BoundaryCurve& curve, double span, double scale, bool secondOrder)
{
    return directionChanges(curve, curve.domainStart, span, 256, scale, secondOrder);
}

// Half as many steps as countDirectionChanges and a start chosen by the caller. Finer ripples can
// fall between the steps.
int countDirectionChangesCoarse(const BoundaryCurve& curve, double start, double span, double scale, bool secondOrder)
{
    return directionChanges(curve, start, span, 128, scale, secondOrder);
}

// Expects points ascending in x(). Outside their range the end values are held, so the fallback is
// used only for an empty line, a segment of almost no width or positions that are not finite.
double interpolateAtX(const QPointF* polyline, qsizetype count, double t, double fallback)
{
    if (count <= 0) {
        return fallback;
    }
    if (t <= polyline[0].x()) {
        return polyline[0].y();
    }
    if (t >= polyline[count - 1].x()) {
        return polyline[count - 1].y();
    }
    for (qsizetype i = 1; i < count; ++i) {
        const QPointF& a = polyline[i - 1];
        const QPointF& b = polyline[i];
        if (t >= a.x() && t <= b.x()) {
            const double dt = b.x() - a.x();
            if (!(dt > 1e-6) || !std::isfinite(dt)) {
                return fallback;
            }
            return a.y() + (t - a.x()) / dt * (b.y() - a.y());
        }
    }
    return fallback;
}

// Stricter than interpolateAtX: it refuses positions outside the samples and inside a hole wider
// than maxGap. With a limit of 25, samples at 100 and 140 give no value at 120. On failure the
// output is left untouched.
bool interpolateWithinGap(const QPointF* samples, qsizetype count, double t, double maxGap, double* value)
{
    if (count < 2 || t < samples[0].x() || t > samples[count - 1].x()) {
        return false;
    }
    const QPointF* found
        = std::lower_bound(samples, samples + count, t, [](const QPointF& p, double key) { return p.x() < key; });
    // Happens only when t equals the first position, where there is no earlier sample to
    // interpolate from.
    if (found == samples) {
        *value = found->y();
        return true;
    }
    const QPointF& a = *(found - 1);
    const QPointF& b = *found;
    const double dt = b.x() - a.x();
    if (dt <= 1e-6 || dt > maxGap) {
        return false;
    }
    *value = a.y() + (t - a.x()) / dt * (b.y() - a.y());
    return true;
}

// Alternates between the curves: the side gives x at a height, the edge gives the height at that
// x. For a vertical side and a level edge each round leaves 35 % of the error, so a start 100
// pixels off ends about 0.02 off after eight rounds. The result stays within the side's domain.
double intersectBoundaryCurves(const BoundaryCurve& side, const BoundaryCurve& edge, double start)
{
    const double low = std::min(side.domainStart, side.domainEnd);
    const double high = std::max(side.domainStart, side.domainEnd);
    double y = start;
    for (int round = 0; round < 8; ++round) {
        const double yc = std::clamp(y, low, high);
        y = 0.35 * yc + 0.65 * evaluateBoundaryCurve(edge, evaluateBoundaryCurve(side, yc));
    }
    return std::clamp(y, low, high);
}

// Gauss-Jordan elimination with row pivoting on a copy, so the caller's system survives. On
// failure the solution is not written.
bool solveLinearSystem(const LinearSystem& system, std::vector<double>* solution)
{
    const int n = system.size;
    LinearSystem work = system;
    for (int j = 0; j < n; ++j) {
        int pivot = j;
        for (int r = j + 1; r < n; ++r) {
            if (std::abs(work.at(r, j)) > std::abs(work.at(pivot, j))) {
                pivot = r;
            }
        }
        const double pivotValue = work.at(pivot, j);
        // The negated test treats a NaN pivot as singular too.
        if (!(std::abs(pivotValue) >= 1e-8)) {
            return false;
        }
        if (pivot != j) {
            for (int c = 0; c < n; ++c) {
                std::swap(work.at(pivot, c), work.at(j, c));
            }
            std::swap(work.rhs[size_t(pivot)], work.rhs[size_t(j)]);
        }
        for (int c = 0; c < n; ++c) {
            // The divisor was saved beforehand because the pivot entry itself becomes 1 during
            // this loop.
            work.at(j, c) /= pivotValue;
        }
        work.rhs[size_t(j)] /= pivotValue;
        for (int r = 0; r < n; ++r) {
            const double factor = work.at(r, j);
            if (r == j || std::abs(factor) < 1e-12) {
                continue;
            }
            for (int c = 0; c < n; ++c) {
                work.at(r, c) -= factor * work.at(j, c);
            }
            work.rhs[size_t(r)] -= factor * work.rhs[size_t(j)];
        }
    }
    *solution = std::move(work.rhs);
    return true;
}

// Moves a known coefficient to the right-hand side and keeps the matrix symmetric. Fixing b = 1 in
// 2a + b = 5 leaves 2a = 4.
void fixCoefficient(LinearSystem* system, int k, double value)
{
    for (int i = 0; i < system->size; ++i) {
        if (i == k) {
            continue;
        }
        // Must read the matrix entry before the following statement clears it.
        system->rhs[size_t(i)] -= system->at(i, k) * value;
        system->at(i, k) = 0.0;
        system->at(k, i) = 0.0;
    }
    system->at(k, k) = 1.0;
    system->rhs[size_t(k)] = value;
}

} // namespace doc::imaging
