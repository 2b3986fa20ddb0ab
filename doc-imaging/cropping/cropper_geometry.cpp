/*
 * Supplies the geometry around a four-corner outline: ordering its corners, measuring its tilt,
 * deriving pixel rectangles from it, and turning images. orderPlanarQuad belongs first, because
 * medianEdgeAngle and innerQuadRect read corners by position and assume top-left, top-right,
 * bottom-right, bottom-left. The functions share no state, and unusable quads come back as an
 * empty list or a null rectangle. Coordinates are pixels with y growing downward, so a positive
 * atan2 angle is a clockwise turn on screen.
 */
#include "doc-imaging/cropping/cropper_geometry.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detail/bounded_sort.h"
#include "doc-imaging/detail/corner_roles.h"
#include "doc-imaging/geometry/polygon_area.h"

#include <opencv2/imgproc.hpp>

#include <QColorSpace>
#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace doc::imaging {

namespace {

double radiansToDegrees(double r)
{
    return r * 180.0 / std::numbers::pi;
}

} // namespace

QList<QPointF> orderPlanarQuad(const QList<QPointF>& points)
{
    if (points.size() != 4) {
        return {};
    }
    const auto roles = detail::cornerRoles(
        points, [](const QPointF& p) { return p.x(); }, [](const QPointF& p) { return p.y(); });
    QList<QPointF> ordered;
    // Each role is an index into points, so the corners are rearranged but their coordinates stay
    // untouched.
    for (const size_t i : roles) {
        ordered << points[qsizetype(i)];
    }
    // The negated comparison also rejects a NaN area, which a plain "<= 64" test would let
    // through.
    if (!(polygonArea(ordered) > 64.0)) {
        return {};
    }
    return ordered;
}

// Sorts the tilts and takes the first one at which the running side length reaches half the total.
// With tilts 1, 3, 2, 9 and lengths 100, 50, 100, 50 the half is 150; the running sum goes 100,
// 200, so the median is 2 and maxDeviation is 7. One short, badly fitted side therefore cannot
// drag the result.
EdgeTilt medianEdgeAngle(const std::array<PlanarEdgeLine, 4>& edges, const QList<QPointF>& orderedQuad)
{
    struct TiltWeight {
        double tilt;
        double weight;
    };
    std::vector<TiltWeight> pairs;
    double totalWeight = 0.0;
    for (int i = 0; i < 4; ++i) {
        double tilt = radiansToDegrees(std::atan2(edges[size_t(i)].direction.y(), edges[size_t(i)].direction.x()));
        // Right and left sides are vertical on an upright quad, so a quarter turn is removed to
        // make them comparable with top and bottom.
        if (i == 1 || i == 3) {
            tilt -= 90.0;
        }
        // An edge has the same tilt in either direction, so half turns are folded away: a bottom
        // edge running right to left measures 180 and becomes 0.
        while (tilt > 90.0) {
            tilt -= 180.0;
        }
        while (tilt < -90.0) {
            tilt += 180.0;
        }
        // Without an ordered quad all weights are 0, the first running sum already meets the half,
        // and the smallest tilt becomes the median.
        const double weight = orderedQuad.size() == 4 ? QLineF(orderedQuad[i], orderedQuad[(i + 1) % 4]).length() : 0.0;
        pairs.push_back({tilt, weight});
        totalWeight += weight;
    }
    detail::boundedSort(pairs, [](const TiltWeight& a, const TiltWeight& b) { return a.tilt < b.tilt; });
    EdgeTilt result;
    result.median = pairs.front().tilt;
    double running = 0.0;
    for (const TiltWeight& p : pairs) {
        running += p.weight;
        if (running >= totalWeight / 2.0) {
            result.median = p.tilt;
            break;
        }
    }
    for (const TiltWeight& p : pairs) {
        result.maxDeviation = std::max(result.maxDeviation, std::abs(p.tilt - result.median));
    }
    return result;
}

// Counts the two outermost pixel columns and rows on each side as border: at width 100, x <= 1 or
// x >= 98 touches. An empty list touches nothing.
bool quadTouchesImageBorder(const QList<QPointF>& points, const QSize& imageSize)
{
    const double width = imageSize.width();
    const double height = imageSize.height();
    return std::any_of(points.begin(), points.end(), [width, height](const QPointF& p) {
        return p.x() <= 1.0 || p.y() <= 1.0 || p.x() >= width - 2.0 || p.y() >= height - 2.0;
    });
}

QRect expandedQuadBounds(const QList<QPointF>& quad, const QRect& bounds, int margin)
{
    if (quad.size() != 4 || !bounds.isValid()) {
        return {};
    }
    const QRectF box = QPolygonF(quad).boundingRect();
    const double minX = box.left();
    const double maxX = box.right();
    const double minY = box.top();
    const double maxY = box.bottom();
    // Rounds outward before adding the margin, and both corners are inclusive pixels: x from 10.4
    // to 20.2 with margin 2 gives columns 8 to 23.
    const QRect grown(QPoint(int(std::floor(minX)) - margin, int(std::floor(minY)) - margin),
                      QPoint(int(std::ceil(maxX)) + margin, int(std::ceil(maxY)) + margin));
    return grown.intersected(bounds);
}

// Takes the median of each channel separately, so the result may be a colour that no single border
// pixel has. Pixels must be 8-bit, and an empty matrix gives black.
cv::Scalar medianBorderColour(const cv::Mat& image)
{
    if (image.empty()) {
        return cv::Scalar(0, 0, 0, 0);
    }
    cv::Mat bgr;
    if (image.channels() == 3) {
        // Shares the caller's pixels without copying, so bgr must only be read from here on.
        bgr = image;
    } else if (image.channels() == 4) {
        cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
    } else {
        cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
    }
    const int rows = bgr.rows;
    const int cols = bgr.cols;
    // The band is a fortieth of the shorter side, kept within 1 to 8 pixels: 200 gives 5, 600
    // gives 8.
    const int band = std::clamp(std::min(rows, cols) / 40, 1, 8);
    std::vector<uchar> channels[3];
    for (int y = 0; y < rows; ++y) {
        const cv::Vec3b* row = bgr.ptr<cv::Vec3b>(y);
        const bool edgeRow = y < band || y >= rows - band;
        for (int x = 0; x < cols; ++x) {
            if (edgeRow || x < band || x >= cols - band) {
                for (int c = 0; c < 3; ++c) {
                    channels[c].push_back(row[x][c]);
                }
            }
        }
    }
    cv::Scalar colour(0, 0, 0, 0);
    for (int c = 0; c < 3; ++c) {
        std::vector<uchar>& values = channels[c];
        if (!values.empty()) {
            // A full sort is unnecessary, as only the middle element has to land in its place; for
            // an even count that is the upper of the two middle values.
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            colour[c] = values[values.size() / 2];
        }
    }
    return colour;
}

QRect innerQuadRect(const QList<QPointF>& orderedQuad, const QRect& bounds, bool tight)
{
    if (orderedQuad.size() != 4 || !bounds.isValid()) {
        return {};
    }
    const QPointF& c0 = orderedQuad[0];
    const QPointF& c1 = orderedQuad[1];
    const QPointF& c2 = orderedQuad[2];
    const QPointF& c3 = orderedQuad[3];
    // Each side takes the more inward of its two corners, which is why the corner order matters.
    const double left = std::max(c0.x(), c3.x());
    const double top = std::max(c0.y(), c1.y());
    const double right = std::min(c1.x(), c2.x());
    const double bottom = std::min(c2.y(), c3.y());
    // Must precede the casts below, since converting a non-finite double to int is undefined.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
        return {};
    }
    QPoint topLeft;
    QPoint bottomRight;
    if (tight) {
        // Steps past the coordinate even when it is whole: left 10.0 gives 11 and right 20.0 gives
        // 19.
        topLeft = QPoint(int(std::floor(left)) + 1, int(std::floor(top)) + 1);
        bottomRight = QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1);
    } else {
        // The 0.05 tolerance keeps a pixel that is missed by a hair: left 10.03 gives 10, while
        // 10.3 gives 11.
        topLeft = QPoint(int(std::ceil(left - 0.05)), int(std::ceil(top - 0.05)));
        bottomRight = QPoint(int(std::floor(right + 0.05)), int(std::floor(bottom + 0.05)));
    }
    const QRect inner(topLeft, bottomRight);
    // QRect's intersection normalises a reversed rectangle; a quad too thin
    // for any inner pixel must stay empty.
    if (!inner.isValid()) {
        return {};
    }
    return inner.intersected(bounds);
}

cv::Mat makeRotationMatrix(const cv::Point2f& centre, double angleDegrees)
{
    const double theta = angleDegrees * std::numbers::pi / 180.0;
    const double a = std::cos(theta);
    const double b = std::sin(theta);
    const double cx = centre.x;
    const double cy = centre.y;
    // The element type has to stay CV_64F to match the at<double> accesses.
    cv::Mat m(2, 3, CV_64F);
    m.at<double>(0, 0) = a;
    m.at<double>(0, 1) = b;
    // The translation column keeps the centre fixed. At 90 degrees the point one pixel right of
    // the centre lands one pixel above it, which is counter-clockwise on screen.
    m.at<double>(0, 2) = (1.0 - a) * cx - b * cy;
    m.at<double>(1, 0) = -b;
    m.at<double>(1, 1) = a;
    m.at<double>(1, 2) = b * cx + (1.0 - a) * cy;
    return m;
}

void copyImageMetadata(const QImage& source, QImage& target)
{
    if (target.isNull()) {
        return;
    }
    target.setDotsPerMeterX(source.dotsPerMeterX());
    target.setDotsPerMeterY(source.dotsPerMeterY());
    // A source without a colour space leaves the target's own setting in place.
    if (source.colorSpace().isValid()) {
        target.setColorSpace(source.colorSpace());
    }
}

QImage rotateQuarterTurns(const QImage& image, int angleDegrees)
{
    const cv::Mat mat = CvEngine::qImageToMat(image);
    if (mat.empty()) {
        return image.copy();
    }
    // The second remainder brings negative angles into 0..359: -90 becomes 270 and 450 becomes 90.
    const int angle = ((angleDegrees % 360) + 360) % 360;
    cv::Mat turned;
    switch (angle) {
    case 90:
        cv::rotate(mat, turned, cv::ROTATE_90_CLOCKWISE);
        break;
    case 180:
        cv::rotate(mat, turned, cv::ROTATE_180);
        break;
    case 270:
        cv::rotate(mat, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    default:
        return image.copy();
    }
    QImage result = CvEngine::matToQImage(turned);
    // A matrix carries no resolution or colour space, so both are restored from the source.
    copyImageMetadata(image, result);
    return result;
}

} // namespace doc::imaging
