/*
 * Locates a physical edge near one side of a quad in three stages, each working on its own image.
 * scanOffsets slides a line across the side on sampled and accepts the outermost offset with a
 * steady grey step. Non-zero mask pixels near that line are then fitted with a straight line,
 * which is finally moved inward on refine until it lies on the material. A failure at any check
 * before the inset search returns default evidence with found still false, so the other fields
 * mean something only when found is true.
 */
#include "doc-imaging/cropping/planar_edge_search.h"

#include <opencv2/imgproc.hpp>

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace doc::imaging {

namespace {

// Cosine of the largest angle allowed between the fitted line and the original side.
constexpr double kCos8Degrees = 0.9902680687415704;

// Vectors too short to have a reliable direction become (0, 0), which callers test for instead of
// dividing by almost nothing.
QPointF unit(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-6 ? v / length : QPointF(0.0, 0.0);
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Grey value at the pixel nearest to p (halves away from zero), or -1
// outside the image.
int pixelAt(const cv::Mat& image, const QPointF& p)
{
    const long x = std::lround(p.x());
    const long y = std::lround(p.y());
    if (x < 0 || y < 0 || x >= image.cols || y >= image.rows) {
        return -1;
    }
    return image.at<uchar>(int(y), int(x));
}

// Result of the offset scan; offset is in pixels along the outward normal, so negative values lie
// inside the quad.
struct OffsetScan {
    bool accepted = false;
    int offset = 0;
    double support = 0.0;
    double polarity = 0.0;
};

// Tries offsets from r down to -r and returns the first that passes, so the outermost qualifying
// edge wins over lines inside the material. At each sample a and c lie 2 and h pixels inside the
// line, b and d the same distances outside.
OffsetScan scanOffsets(const cv::Mat& sampled, const QPointF& p0, const QPointF& side, const QPointF& n,
                       const std::vector<double>& fractions, int r, int h, double supportThreshold,
                       double consistencyThreshold, int t)
{
    const int samples = int(fractions.size());
    for (int o = r; o >= -r; --o) {
        int valid = 0;
        int strong = 0;
        int brighterInside = 0;
        int brighterOutside = 0;
        int consistent = 0;
        double stepSum = 0.0;
        for (const double f : fractions) {
            const QPointF p = p0 + f * side + double(o) * n;
            const int a = pixelAt(sampled, p - 2.0 * n);
            const int b = pixelAt(sampled, p + 2.0 * n);
            const int c = pixelAt(sampled, p - double(h) * n);
            const int d = pixelAt(sampled, p + double(h) * n);
            // Samples reaching outside the image are dropped rather than counted as weak, so a
            // side near the border is judged on what remains.
            if (a < 0 || b < 0 || c < 0 || d < 0) {
                continue;
            }
            ++valid;
            const int step = std::abs(a - b);
            stepSum += step;
            if (step >= t) {
                ++strong;
                ++(a > b ? brighterInside : brighterOutside);
            }
            // The pixel just inside must resemble the far inside more than the far outside, by
            // over 4 grey levels. With a=200, c=205, d=120 this holds, as 5 + 4 < 80; a thin line
            // on a uniform surface fails because c and d are alike.
            if (std::abs(c - d) >= t && std::abs(a - c) + 4 < std::abs(a - d)) {
                ++consistent;
            }
        }
        // An offset needs 70 percent of its samples: 51 of 72.
        if (valid < 0.7 * samples) {
            continue;
        }
        const double support = double(strong) / valid;
        // The share is taken of all valid samples, not just strong ones: 75 of 100 brighter inside
        // gives 0.75 even if only 80 were strong.
        const double polarity = double(std::max(brighterInside, brighterOutside)) / valid;
        const double consistency = double(consistent) / valid;
        const double meanStep = stepSum / valid;
        if (support >= supportThreshold && polarity >= consistencyThreshold && consistency >= consistencyThreshold
            && meanStep >= std::max(t + 2, 12)) {
            return {true, o, support, polarity};
        }
    }
    return {};
}

} // namespace

PlanarEdgeEvidence findPlanarEdge(const cv::Mat& sampled, const cv::Mat& refine, const cv::Mat& mask, const QPointF& p0,
                                  const QPointF& p1, int r, double supportThreshold, double consistencyThreshold,
                                  double residualLimit, double shortSide, int t)
{
    PlanarEdgeEvidence evidence;
    const QPointF side = p1 - p0;
    const double length = std::hypot(side.x(), side.y());
    const QPointF u = unit(side);
    if ((u.x() == 0.0 && u.y() == 0.0) || !(length >= 20.0) || r < 0) {
        return evidence;
    }
    // The pixel reads below assume one byte per pixel, and the same coordinates are used on all
    // three images.
    if (sampled.type() != CV_8UC1 || refine.type() != CV_8UC1 || mask.type() != CV_8UC1
        || refine.size() != sampled.size() || mask.size() != sampled.size()) {
        return evidence;
    }
    // One sample per four pixels of side, within limits: 400 pixels give 100 samples, and anything
    // up to 288 gives 72.
    const int samples = std::clamp(int(std::lround(length / 4.0)), 72, 256);
    const int h = std::clamp(r / 2, 5, 12);
    // With corners clockwise on screen this normal points out of the quad: a top side running
    // right has u = (1, 0) and n = (0, -1), which is up.
    const QPointF n(u.y(), -u.x());
    std::vector<double> fractions(samples);
    for (int s = 0; s < samples; ++s) {
        // Samples sit at the middles of equal steps between 14 and 86 percent of the side, away
        // from the corners.
        fractions[s] = 0.14 + 0.72 * (s + 0.5) / samples;
    }

    const OffsetScan scan =
        scanOffsets(sampled, p0, side, n, fractions, r, h, supportThreshold, consistencyThreshold, t);
    if (!scan.accepted) {
        return evidence;
    }

    // Edge pixels near the accepted offset line, inside the middle of the side.
    const QRect window = QRectF(p0, p1)
                             .normalized()
                             .adjusted(-(r + 5), -(r + 5), r + 5, r + 5)
                             .toAlignedRect()
                             .intersected(QRect(0, 0, mask.cols, mask.rows));
    const QPointF base = p0 + double(scan.offset) * n;
    std::vector<cv::Point2f> points;
    points.reserve(size_t(std::max(32L, std::lround(length))));
    for (int y = window.top(); y <= window.bottom(); ++y) {
        const uchar* row = mask.ptr<uchar>(y);
        for (int x = window.left(); x <= window.right(); ++x) {
            if (row[x] == 0) {
                continue;
            }
            const QPointF rel(x - base.x(), y - base.y());
            const double along = dot(rel, u);
            // Leaves out the outer tenths, where edge pixels of the neighbouring sides would bend
            // the fit.
            if (along >= 0.1 * length && along <= 0.9 * length && std::abs(dot(rel, n)) <= 5.0) {
                points.emplace_back(float(x), float(y));
            }
        }
    }
    if (points.size() < 16) {
        return evidence;
    }
    cv::Vec4f fitted;
    // Huber weighting limits the pull of stray mask pixels on the line.
    cv::fitLine(points, fitted, cv::DIST_HUBER, 0.0, 0.01, 0.01);
    QPointF v(fitted[0], fitted[1]);
    // A fitted line may point either way; following u keeps the normal m below pointing outward.
    if (dot(v, u) < 0.0) {
        v = -v;
    }
    v = unit(v);
    if ((v.x() == 0.0 && v.y() == 0.0) || !(dot(v, u) >= kCos8Degrees)) {
        return evidence;
    }
    const QPointF origin(fitted[2], fitted[3]);
    const QPointF m = unit(QPointF(v.y(), -v.x()));
    double distanceSum = 0.0;
    for (const cv::Point2f& q : points) {
        distanceSum += std::abs(dot(QPointF(q.x, q.y) - origin, m));
    }
    // Relative to the short side, so the limit does not depend on resolution: a mean of 1.5 pixels
    // on 600 gives 0.0025.
    const double residual = distanceSum / double(points.size()) / std::max(shortSide, 1.0);
    if (!(residual <= residualLimit)) {
        return evidence;
    }

    // Move inward until the pixels just inside look like the material.
    int maxInset = r / 3;
    // The limit ends up between 3 and 8 pixels: r = 9 gives 3, r = 15 gives 5, r = 30 gives 8.
    maxInset = maxInset < 4 ? 3 : std::min(maxInset, 8);
    const int needed = (7 * samples) / 10;
    // Stays at the maximum when no smaller inset qualifies.
    int inset = maxInset;
    for (int k = 0; k <= maxInset; ++k) {
        int counted = 0;
        int innerLike = 0;
        for (const double f : fractions) {
            const QPointF q = p0 + f * side;
            // Projects the sample onto the fitted line, since that line may be shifted and tilted
            // against the original side.
            const QPointF onLine = origin + dot(q - origin, v) * v;
            const int x = pixelAt(refine, onLine - double(k) * m);
            const int y = pixelAt(refine, onLine - double(h) * m);
            const int z = pixelAt(refine, onLine + double(h) * m);
            if (x < 0 || y < 0 || z < 0 || std::abs(z - y) < t) {
                continue;
            }
            ++counted;
            innerLike += std::abs(y - x) + 3 < std::abs(z - x) ? 1 : 0;
        }
        // With 72 samples at least 50 must be usable, and of 50 usable ones at least 35 must look
        // like the inside.
        if (counted >= needed && innerLike >= (7 * counted) / 10) {
            inset = k;
            break;
        }
    }

    evidence.point = origin - double(inset) * m;
    evidence.direction = v;
    evidence.support = scan.support;
    evidence.polarity = scan.polarity;
    evidence.residual = residual;
    evidence.inset = inset;
    evidence.found = true;
    return evidence;
}

} // namespace doc::imaging
