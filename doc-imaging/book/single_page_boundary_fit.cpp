/*
 * Turns one page mask and its contour into four smooth edges, an output size and a confidence. The
 * contour fixes a rotated frame, the mask is binned in that frame to sample each edge, and the
 * contour's extreme vertices become the corners. Each edge is then fitted as a curve tied to two
 * corners, and the four curves are checked against each other before they are sampled back into
 * image pixels. The steps depend on each other in that order, and a failing step ends the fit with
 * an error text and an empty region. No state is kept between calls.
 */
#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/detail/sample_statistics.h"


#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace doc::imaging {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

// The span of values that fell into one bin. low and high start at opposite extremes so that the
// first add sets both; they mean something only once hit is true.
struct Bin {
    bool hit = false;
    double low = kMax;
    double high = -kMax;

    void add(double v)
    {
        hit = true;
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

// A value equal to maximum lands one past the end and is clamped into the last bin: over 0 to 100
// with 128 bins, 50 gives 64 and 100 gives 128, cut to 127. Values outside the range go to the end
// bins. The 1e-6 floor keeps an empty range from dividing by zero.
int binIndex(double value, double minimum, double maximum, int bins)
{
    const double position = (value - minimum) / std::max(maximum - minimum, 1e-6) * bins;
    return std::clamp(int(std::trunc(position)), 0, bins - 1);
}

QPointF toFrame(const QPointF& p, const BoundaryFrame& frame)
{
    return {p.x() * frame.xAxis.x() + p.y() * frame.xAxis.y(), p.x() * frame.yAxis.x() + p.y() * frame.yAxis.y()};
}

// Undoes toFrame, which holds only because the two axes are perpendicular and of unit length.
QPointF toImage(const QPointF& p, const BoundaryFrame& frame)
{
    return p.x() * frame.xAxis + p.y() * frame.yAxis;
}

// Swaps the coordinates so that a side edge, whose position runs along y, can go through the same
// fit as the top and bottom.
QPointF transposed(const QPointF& p)
{
    return {p.y(), p.x()};
}

// The principal axis of the contour or its perpendicular, whichever lies
// closer to the image x axis, pointing right. The moments are those of the
// outline itself, each side weighted by its length, not of its vertices: the
// segmenter's simplified outline puts many vertices along a jagged side and
// few along a clean one, and vertex moments then turn the frame by tens of
// degrees with the mask's noise, which differs with the photo's pixel size.
BoundaryFrame principalFrame(const QPolygonF& contour)
{
    const qsizetype n = contour.size();
    double total = 0.0;
    QPointF mean;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = contour[i];
        const QPointF& b = contour[(i + 1) % n];
        const double length = QLineF(a, b).length();
        total += length;
        // The midpoint of the side, weighted by its length; the sum becomes a mean once it is
        // divided by total below.
        mean += length * (a + b) / 2.0;
    }
    if (!(total > 0.0)) {
        // A contour of coincident points: its vertices are all there is.
        for (const QPointF& p : contour) {
            mean += p;
        }
        mean /= double(n);
    } else {
        mean /= total;
    }
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = contour[i] - mean;
        const QPointF d = contour[(i + 1) % n] - contour[i];
        // The integral of the squared deviations along the side a -> a + d.
        const double length = total > 0.0 ? std::hypot(d.x(), d.y()) : 1.0;
        // With t running from 0 to 1, the mean of (a + t * d) squared is a * a + a * d + d * d /
        // 3. A side from -1 to 1 has a = -1 and d = 2, giving 1 - 2 + 4/3 = 1/3. In the coincident
        // case d is zero and the weight is 1, so each vertex counts once.
        sxx += length * (a.x() * a.x() + a.x() * d.x() + d.x() * d.x() / 3.0);
        syy += length * (a.y() * a.y() + a.y() * d.y() + d.y() * d.y() / 3.0);
        sxy += length * (a.x() * a.y() + (a.x() * d.y() + d.x() * a.y()) / 2.0 + d.x() * d.y() / 3.0);
    }
    // atan2 yields twice the angle of the principal axis, hence the halves below.
    const double theta = std::atan2(2.0 * sxy, sxx - syy);
    const double c = std::cos(theta / 2.0);
    const double s = std::sin(theta / 2.0);
    // For an upright tall page sxy is 0 and sxx < syy, so theta is pi, c is nearly 0 and s is 1.
    // The perpendicular (-1, 0) is chosen and then flipped to (1, 0), which keeps frame x running
    // along the page's width.
    QPointF axis = std::abs(c) >= std::abs(s) ? QPointF(c, s) : QPointF(-s, c);
    if (axis.x() < 0.0) {
        axis = -axis;
    }
    // cos(pi / 2) is not quite 0: an upright outline would otherwise be
    // scanned in a frame turned by 1e-17, which splits pixel columns
    // between neighbouring bins.
    if (std::abs(axis.y()) < 1e-12) {
        axis = QPointF(1.0, 0.0);
    }
    BoundaryFrame frame;
    frame.xAxis = axis;
    // The x axis turned by a quarter: (1, 0) gives (0, 1), which points down in the image, so a
    // smaller frame y is nearer the top.
    frame.yAxis = QPointF(-axis.y(), axis.x());
    return frame;
}

// The region stays empty; callers recognise a failure by the non-empty error.
SinglePageBoundaryFit failed(const char* message)
{
    SinglePageBoundaryFit fit;
    fit.error = QString::fromUtf8(message);
    return fit;
}

// The length is capped before the cast so that a huge value cannot overflow int. The floor of 64
// is applied last and wins over maxSide: 1234.6 gives 1235, 20 gives 64.
int outputSide(double meanLength, int maxSide)
{
    const int rounded = int(std::min(std::round(meanLength), double(std::numeric_limits<int>::max())));
    return std::max(std::min(rounded, maxSide), 64);
}

} // namespace

// The frame ranges come from the contour, the samples from the mask. The mask must hold one byte
// per pixel, since rows are read as plain bytes; fitSinglePageBoundary checks the format first.
// outerIsLeft decides which end of a row counts as the outer edge.
PageMaskEvidence collectPageMaskEvidence(const doc::vision::PageInstance& instance, const QPointF* contour,
                                         qsizetype count, const BoundaryFrame& frame, bool outerIsLeft, int bins)
{
    PageMaskEvidence evidence;
    double minX = kMax;
    double maxX = -kMax;
    double minY = kMax;
    double maxY = -kMax;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF f = toFrame(contour[i], frame);
        minX = std::min(minX, f.x());
        maxX = std::max(maxX, f.x());
        minY = std::min(minY, f.y());
        maxY = std::max(maxY, f.y());
    }
    // With no contour points minX stays above maxX, so this returns empty evidence. Its area of 0
    // makes fitSinglePageBoundary stop.
    if (!std::isfinite(minX) || !(minX < maxX) || !(minY < maxY) || bins < 1) {
        return {};
    }

    std::vector<Bin> columns(static_cast<size_t>(bins));
    std::vector<Bin> rows(static_cast<size_t>(bins));
    const QImage& mask = instance.mask;
    const int width = mask.width();
    const int height = mask.height();
    // Thins the scan of large masks: 3000 x 4000 gives a step of 4, so one pixel in 16 is read.
    // Below 1280 on the shorter side every pixel is read.
    const int step = std::max(1, std::min(width, height) / 640);
    qint64 sampled = 0;
    for (int y = 0; y < height; y += step) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < width; x += step) {
            if (line[x] == 0) {
                continue;
            }
            const double fx = x * frame.xAxis.x() + y * frame.xAxis.y();
            const double fy = x * frame.yAxis.x() + y * frame.yAxis.y();
            // Each set pixel feeds both directions: its column bin tracks the vertical extent, its
            // row bin the horizontal one. The outermost hits become the edge samples.
            columns[size_t(binIndex(fx, minX, maxX, bins))].add(fy);
            rows[size_t(binIndex(fy, minY, maxY, bins))].add(fx);
            ++sampled;
        }
    }
    // Each sample stands for a block of step x step pixels, which brings the count back to full
    // mask pixels.
    evidence.area = double(sampled) * step * step;
    for (int i = 0; i < bins; ++i) {
        const Bin& column = columns[size_t(i)];
        // A bin without hits adds no sample, so the edge lists can be shorter than bins. A sample
        // sits at the bin's centre: over 0 to 1280 with 128 bins, the first lies at 5.
        if (column.hit) {
            const double cx = minX + (maxX - minX) * (i + 0.5) / bins;
            evidence.topEdge.append(QPointF(cx, column.low));
            evidence.bottomEdge.append(QPointF(cx, column.high));
        }
        const Bin& row = rows[size_t(i)];
        if (row.hit) {
            const double cy = minY + (maxY - minY) * (i + 0.5) / bins;
            evidence.outerEdge.append(QPointF(cy, outerIsLeft ? row.low : row.high));
            evidence.innerEdge.append(QPointF(cy, outerIsLeft ? row.high : row.low));
        }
    }
    evidence.minX = minX;
    evidence.maxX = maxX;
    evidence.minY = minY;
    evidence.maxY = maxY;
    return evidence;
}

// Picks the contour vertex that reaches furthest towards each corner. In normalised coordinates an
// upright rectangle has its top left at sum 0, bottom right at sum 2, top right at difference 1
// and bottom left at difference -1. On a tie the first vertex wins.
FrameCorners findSinglePageCorners(const QPointF* contour, qsizetype count, const BoundaryFrame& frame,
                                   const PageMaskEvidence& evidence)
{
    FrameCorners corners;
    const double rangeX = evidence.maxX - evidence.minX;
    const double rangeY = evidence.maxY - evidence.minY;
    if (count < 4 || !(rangeX > 1.0) || !(rangeY > 1.0)) {
        return corners;
    }
    double smallestSum = kMax;
    double largestSum = -kMax;
    double smallestDifference = kMax;
    double largestDifference = -kMax;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF f = toFrame(contour[i], frame);
        // Both axes are scaled to 0..1 so that the longer side of the page does not outweigh the
        // shorter one in the sums.
        const double nx = (f.x() - evidence.minX) / rangeX;
        const double ny = (f.y() - evidence.minY) / rangeY;
        const double s = nx + ny;
        const double d = nx - ny;
        if (s < smallestSum) {
            smallestSum = s;
            corners.topLeft = f;
        }
        if (d > largestDifference) {
            largestDifference = d;
            corners.topRight = f;
        }
        if (d < smallestDifference) {
            smallestDifference = d;
            corners.bottomLeft = f;
        }
        if (s > largestSum) {
            largestSum = s;
            corners.bottomRight = f;
        }
    }
    // One vertex can win two corners, for instance on a triangular outline. Neighbouring corners
    // must therefore lie more than a quarter of the range apart: at a width of 1000, top right
    // must be over 250 to the right of top left.
    corners.found = corners.topLeft.x() + rangeX / 4.0 < corners.topRight.x()
        && corners.topLeft.y() + rangeY / 4.0 < corners.bottomLeft.y()
        && corners.bottomLeft.x() + rangeX / 4.0 < corners.bottomRight.x()
        && corners.topRight.y() + rangeY / 4.0 < corners.bottomRight.y();
    return corners;
}

// The curve is the straight line between the corners plus a bulge of one or two terms. Both terms
// vanish at t = 0 and t = 1, so the fit cannot pull the curve off its corners. An invalid curve
// comes back when there are too few samples or no attempt passes.
BoundaryCurve fitSinglePageEdge(QList<QPointF> samples, QPointF start, QPointF end,
                                const PageGeometryCalibration& calibration, double minImageSide)
{
    // The samples are sorted by ascending position, so the corners must run the same way for span
    // and t to be positive.
    if (end.x() < start.x()) {
        std::swap(start, end);
    }
    std::stable_sort(samples.begin(), samples.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    const double span = end.x() - start.x();
    if (samples.size() < 8 || !(span >= 1.0)) {
        return {};
    }
    QList<QPointF> points{start};
    for (const QPointF& p : samples) {
        // Samples beyond the corners, or within a quarter pixel of them, are left out; the corners
        // themselves stand for the ends.
        if (p.x() > start.x() + 0.25 && p.x() < end.x() - 0.25) {
            points.append(p);
        }
    }
    points.append(end);
    const qsizetype n = points.size();
    if (n < 8) {
        return {};
    }

    // The distance up to which a point counts as an inlier. The default ratio of 0.008 gives 24
    // pixels at a shorter side of 3000.
    const double tolerance = std::max(1.0, calibration.boundaryOutlierDistanceRatio * minImageSide);
    // The bulge with two terms is tried first. The plainer one with a single term follows when the
    // first cannot be solved, changes direction too often or has too few inliers.
    for (int terms = 2; terms >= 1; --terms) {
        BoundaryCurve curve;
        curve.isAnchored = true;
        curve.domainStart = start.x();
        curve.domainEnd = end.x();
        curve.coefficients = {start.y(), end.y()};
        curve.coefficients.resize(2 + terms, 0.0);
        std::vector<double> weights(static_cast<size_t>(n), 1.0);
        bool solved = true;
        std::vector<double> residuals(static_cast<size_t>(n));
        // Each round solves with the weights that the previous round's residuals gave, so stray
        // samples lose influence step by step. The first round treats all points alike.
        for (int round = 0; round < 6 && solved; ++round) {
            LinearSystem system(terms);
            for (qsizetype i = 0; i < n; ++i) {
                const double t = std::clamp((points[i].x() - start.x()) / span, 0.0, 1.0);
                const double basis[2] = {t * (1.0 - t), (2.0 * t - 1.0) * t * (1.0 - t)};
                // What is left of the sample after the straight line between the corners is taken
                // off; the terms only have to explain this.
                const double r = points[i].y() - ((1.0 - t) * start.y() + t * end.y());
                const double w = weights[size_t(i)];
                for (int j = 0; j < terms; ++j) {
                    for (int k = 0; k < terms; ++k) {
                        system.at(j, k) += w * basis[j] * basis[k];
                    }
                    system.rhs[size_t(j)] += w * basis[j] * r;
                }
            }
            for (int j = 0; j < terms; ++j) {
                // A small ridge keeps the system solvable when samples crowd together and draws
                // the bulge slightly towards a straight edge. It grows with n as the sums do, so
                // its relative strength stays the same.
                system.at(j, j) += double(n) * 1e-5;
            }
            std::vector<double> solution;
            if (!solveLinearSystem(system, &solution)) {
                solved = false;
                break;
            }
            for (int j = 0; j < terms; ++j) {
                curve.coefficients[2 + j] = solution[size_t(j)];
            }
            QList<double> list;
            list.reserve(n);
            for (qsizetype i = 0; i < n; ++i) {
                residuals[size_t(i)] = std::abs(points[i].y() - evaluateBoundaryCurve(curve, points[i].x()));
                list.append(residuals[size_t(i)]);
            }
            // Residuals up to h keep full weight. The median ties h to the noise of this edge, and
            // the floors stop a nearly perfect fit from punishing tiny deviations: a shorter side
            // of 3000 gives at least 9 pixels.
            const double h = std::max(1.5, std::max(2.5 * detail::median(std::move(list)), 0.003 * minImageSide));
            for (qsizetype i = 0; i < n; ++i) {
                // A residual of 4h gets weight 0.25. From 12.5h on the weight stays at 0.08, so no
                // sample is dropped entirely.
                weights[size_t(i)] = std::max(0.08, h / std::max(residuals[size_t(i)], h));
            }
        }
        if (!solved) {
            continue;
        }
        if (countDirectionChangesCoarse(curve, start.x(), span, minImageSide, false) > 1
            || countDirectionChangesCoarse(curve, start.x(), span, minImageSide, true) > 1) {
            continue;
        }
        const auto inliers
            = std::count_if(residuals.begin(), residuals.end(), [tolerance](double r) { return r <= tolerance; });
        // At least 8 inliers are needed, the two corner points included. Quality runs from 0.75 to
        // 1: 80 inliers of 100 points give 0.95.
        if (inliers > 7) {
            curve.valid = true;
            curve.quality = std::clamp(0.75 + 0.25 * double(inliers) / double(n), 0.0, 1.0);
            return curve;
        }
    }
    return {};
}

// Checks 32 positions in each direction, so that left stays left of right and top stays above
// bottom by a minimum gap. An image of 3000 x 4000 asks for 120 and 320 pixels. The comparisons
// are negated so that a NaN from a curve fails as well.
bool validateSinglePageCurves(const BoundaryCurve& top, const BoundaryCurve& bottom, const BoundaryCurve& left,
                              const BoundaryCurve& right, double yFrom, double yTo, const QSize& imageSize)
{
    if (!(yFrom < yTo)) {
        return false;
    }
    const double gapX = std::max(16.0, 0.04 * imageSize.width());
    const double gapY = std::max(24.0, 0.08 * imageSize.height());
    for (int i = 0; i < 32; ++i) {
        const double y = yFrom + (i / 31.0) * (yTo - yFrom);
        if (!(evaluateBoundaryCurve(right, y) > evaluateBoundaryCurve(left, y) + gapX)) {
            return false;
        }
    }
    // The x range for the vertical check is taken from the side curves at half height.
    const double ym = (yFrom + yTo) / 2.0;
    const double xl = evaluateBoundaryCurve(left, ym);
    const double xr = evaluateBoundaryCurve(right, ym);
    for (int j = 0; j < 32; ++j) {
        const double x = xl + (j / 31.0) * (xr - xl);
        if (!(evaluateBoundaryCurve(bottom, x) > evaluateBoundaryCurve(top, x) + gapY)) {
            return false;
        }
    }
    return true;
}

QList<QPointF> sampleBoundaryCurve(const BoundaryCurve& curve, double from, double to, int count, bool sideCurve,
                                   const BoundaryFrame& frame, const QSize& imageSize)
{
    QList<QPointF> points;
    // At least two points, or the division by count - 1 below would be by zero.
    count = std::max(count, 2);
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double p = from + (double(i) / (count - 1)) * (to - from);
        const double v = evaluateBoundaryCurve(curve, p);
        // A side curve maps y to x, so its pair is swapped back before it leaves the frame.
        const QPointF image = toImage(sideCurve ? QPointF(v, p) : QPointF(p, v), frame);
        points.append(QPointF(std::clamp(image.x(), 0.0, double(imageSize.width())),
                              std::clamp(image.y(), 0.0, double(imageSize.height()))));
    }
    return points;
}

void pinPolylineEnds(QList<QPointF>* polyline, const QPointF& first, const QPointF& last)
{
    QList<QPointF>& line = *polyline;
    const qsizetype n = line.size();
    if (n == 0) {
        return;
    }
    const QPointF dFirst = first - line[0];
    const QPointF dLast = last - line[n - 1];
    for (qsizetype i = 0; i < n; ++i) {
        const double t = n < 2 ? 0.0 : double(i) / double(n - 1);
        // The blend rises from 0 to 1 and is flat at both ends. At the middle e is 0.5, so that
        // point moves by the average of the two end shifts.
        const double e = (3.0 - 2.0 * t) * t * t;
        line[i] += (1.0 - e) * dFirst + e * dLast;
    }
    // Written outright so that rounding leaves no gap where two edges share a corner.
    line[0] = first;
    line[n - 1] = last;
}


SinglePageBoundaryFit fitSinglePageBoundary(const doc::vision::PageInstance& instance, const QSize& imageSize,
                                            const PageGeometryCalibration& calibration)
{
    if (imageSize.isEmpty()) {
        return failed("原图尺寸无效");
    }
    const QPolygonF& contour = instance.contour;
    if (instance.mask.size() != imageSize || instance.mask.format() != QImage::Format_Grayscale8
        || contour.size() < 4) {
        return failed("单页 mask 或轮廓契约无效");
    }
    // A score that is not a number is no evidence: it fails like a low one.
    const double score = double(instance.score);
    // A score equal to the threshold passes.
    if (!std::isfinite(score) || calibration.singlePageConfidence > score) {
        return failed("当前单页置信度不足");
    }

    const BoundaryFrame frame = principalFrame(contour);
    const int bins = boundaryBinCount(calibration);
    // outerIsLeft is true here, so outerEdge holds the left side and innerEdge the right one
    // below.
    const PageMaskEvidence evidence
        = collectPageMaskEvidence(instance, contour.constData(), contour.size(), frame, true, bins);
    // The area test against zero is separate because a calibrated ratio of 0 or less would let an
    // empty mask through. At the default 0.025 a 3000 x 4000 image needs 300000 mask pixels.
    if (evidence.area < double(imageSize.width()) * imageSize.height() * calibration.minimumPageAreaRatio
        || evidence.area <= 0.0) {
        return failed("单页面积不足，拒绝生成展平边界");
    }
    const FrameCorners corners = findSinglePageCorners(contour.constData(), contour.size(), frame, evidence);
    if (!corners.found) {
        return failed("无法从单页模型轮廓确定可信的四个角点");
    }

    const double minImageSide = std::min(imageSize.width(), imageSize.height());
    const BoundaryCurve top
        = fitSinglePageEdge(evidence.topEdge, corners.topLeft, corners.topRight, calibration, minImageSide);
    const BoundaryCurve bottom
        = fitSinglePageEdge(evidence.bottomEdge, corners.bottomLeft, corners.bottomRight, calibration, minImageSide);
    const BoundaryCurve left = fitSinglePageEdge(evidence.outerEdge, transposed(corners.topLeft),
                                                 transposed(corners.bottomLeft), calibration, minImageSide);
    const BoundaryCurve right = fitSinglePageEdge(evidence.innerEdge, transposed(corners.topRight),
                                                  transposed(corners.bottomRight), calibration, minImageSide);
    if (!top.valid || !bottom.valid || !left.valid || !right.valid) {
        return failed("无法从单页模型证据建立完整四边界");
    }
    // From the higher of the top corners to the lower of the bottom ones, so the check covers a
    // slanted page in full.
    const double yFrom = std::min(corners.topLeft.y(), corners.topRight.y());
    const double yTo = std::max(corners.bottomLeft.y(), corners.bottomRight.y());
    if (!validateSinglePageCurves(top, bottom, left, right, yFrom, yTo, imageSize)) {
        return failed("单页四边界出现交叉、翻转或宽高不足");
    }

    DocumentUnwarpBoundary boundary;
    boundary.top = sampleBoundaryCurve(top, corners.topLeft.x(), corners.topRight.x(), 64, false, frame, imageSize);
    boundary.bottom
        = sampleBoundaryCurve(bottom, corners.bottomLeft.x(), corners.bottomRight.x(), 64, false, frame, imageSize);
    boundary.left = sampleBoundaryCurve(left, corners.topLeft.y(), corners.bottomLeft.y(), 48, true, frame, imageSize);
    boundary.right
        = sampleBoundaryCurve(right, corners.topRight.y(), corners.bottomRight.y(), 48, true, frame, imageSize);

    const QPointF topLeft = toImage(corners.topLeft, frame);
    const QPointF topRight = toImage(corners.topRight, frame);
    const QPointF bottomLeft = toImage(corners.bottomLeft, frame);
    const QPointF bottomRight = toImage(corners.bottomRight, frame);
    // Pinning follows the sampling because the clamp to the image may have moved the ends. Edges
    // that meet receive the same corner value, which closes the outline.
    pinPolylineEnds(&boundary.top, topLeft, topRight);
    pinPolylineEnds(&boundary.bottom, bottomLeft, bottomRight);
    pinPolylineEnds(&boundary.left, topLeft, bottomLeft);
    pinPolylineEnds(&boundary.right, topRight, bottomRight);

    // No side is made longer than the image diagonal: 3000 x 4000 allows 5000.
    const int maxSide = std::max(64, int(std::ceil(std::hypot(double(imageSize.width()), double(imageSize.height())))));
    boundary.outputSize
        = QSize(outputSide((detail::polylineLength(boundary.top) + detail::polylineLength(boundary.bottom)) / 2.0, maxSide),
                outputSide((detail::polylineLength(boundary.left) + detail::polylineLength(boundary.right)) / 2.0, maxSide));

    QPolygonF all;
    // The points are copied here, before boundary is moved into the result below.
    for (const QList<QPointF>* edge : {&boundary.top, &boundary.bottom, &boundary.left, &boundary.right}) {
        all += QPolygonF(*edge);
    }
    SinglePageBoundaryFit fit;
    fit.region.boundary = std::move(boundary);
    fit.region.bounds = all.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2) & QRect(QPoint(0, 0), imageSize);
    // The weakest edge decides: a score of 0.9 with a lowest quality of 0.95 gives 0.855.
    const double quality = std::min({top.quality, bottom.quality, left.quality, right.quality});
    fit.region.confidence = std::clamp(score * quality, 0.0, 1.0);
    if (!isUsablePageRegion(fit.region, imageSize)) {
        return failed("平滑单页轮廓未能生成有效展平几何");
    }
    return fit;
}

} // namespace doc::imaging
