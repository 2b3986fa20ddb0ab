/*
 * Straightens a quadrilateral by sorting its corners, rejecting shapes that cannot be warped
 * sensibly, and resampling the rest with OpenCV. The side lengths and the convexity test read
 * neighbouring corners by index, so the sorting has to come before them. The same four corner
 * pairs feed both a Qt transform, which goes into the coordinate mapping, and the OpenCV matrix
 * that moves the pixels. A failure at any step gives a null image and leaves the caller's mapping
 * empty.
 */
#include "doc-imaging/tools/image_transform.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/geometry/polygon_area.h"

#include <QLineF>

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <exception>

using doc::imaging::GeometryMapping;

namespace {

using Corners = std::array<QPointF, 4>;

// Top-left, top-right, bottom-right, bottom-left, whatever order the caller
// used: angle order around the centroid (clockwise on screen), starting at
// the smallest x + y, turned round when it runs the other way.
Corners orderCorners(const QPolygonF& quad)
{
    QPointF centroid;
    for (const QPointF& p : quad) {
        centroid += p;
    }
    centroid *= 0.25;

    Corners points{quad[0], quad[1], quad[2], quad[3]};
    std::array<double, 4> angles{};
    for (int i = 0; i < 4; ++i) {
        angles[i] = std::atan2(points[i].y() - centroid.y(), points[i].x() - centroid.x());
    }
    // Four elements: an insertion sort keeps equal angles in input order.
    for (int i = 1; i < 4; ++i) {
        for (int j = i; j > 0 && angles[j] < angles[j - 1]; --j) {
            std::swap(angles[j], angles[j - 1]);
            std::swap(points[j], points[j - 1]);
        }
    }
    // The strict comparison settles ties in favour of the smaller angle. The diamond (50,0),
    // (100,50), (50,100), (0,50) has two corners with the sum 50, and the top one, at -90 degrees,
    // becomes the first.
    int first = 0;
    for (int i = 1; i < 4; ++i) {
        if (points[i].x() + points[i].y() < points[first].x() + points[first].y()) {
            first = i;
        }
    }
    Corners ordered;
    for (int i = 0; i < 4; ++i) {
        ordered[i] = points[(first + i) % 4];
    }
    const QPointF& p0 = ordered[0];
    const QPointF& p1 = ordered[1];
    const QPointF& p2 = ordered[2];
    // Twice the signed area of the triangle of the first three corners. With y pointing down,
    // (0,0), (10,0), (10,10) gives 100, clockwise on screen; a negative value is the other
    // direction, and swapping the second and fourth corners reverses it without moving the start.
    const double d = (p2.y() - p0.y()) * (p1.x() - p0.x()) - (p2.x() - p0.x()) * (p1.y() - p0.y());
    if (d < 0.0) {
        std::swap(ordered[1], ordered[3]);
    }
    return ordered;
}

// The limits are pixel indices: at a width of 100, x = 99 is inside and 99.5 is not.
bool insideSource(const QPointF& p, int width, int height)
{
    const double maxX = width < 2 ? 0.0 : width - 1.0;
    const double maxY = height < 2 ? 0.0 : height - 1.0;
    return p.x() >= 0.0 && p.x() <= maxX && p.y() >= 0.0 && p.y() <= maxY;
}

// The cross product at each corner must keep one sign. A dent flips the sign at its corner, and
// three corners on a line give zero, which also fails.
bool strictlyConvex(const Corners& c)
{
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF& prev = c[(i + 3) % 4];
        const QPointF& cur = c[i];
        const QPointF& next = c[(i + 1) % 4];
        const double cross =
            (prev.y() - cur.y()) * (next.x() - cur.x()) - (prev.x() - cur.x()) * (next.y() - cur.y());
        // Negated so that a NaN product is rejected along with the tiny ones.
        if (!(std::abs(cross) > 1e-12)) {
            return false;
        }
        const int s = cross > 0.0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            return false;
        }
        sign = s;
    }
    return true;
}

int roundedSide(double length)
{
    return std::max(1, static_cast<int>(std::round(length)));
}

} // namespace

ImageTransform::ImageTransform(QObject* parent)
    : QObject(parent)
{
}

QImage ImageTransform::warpQuadrilateral(const QImage& source, const QPolygonF& quad, GeometryMapping* mapping) const
{
    if (mapping) {
        *mapping = GeometryMapping();
    }
    if (source.isNull() || quad.size() != 4) {
        return {};
    }
    // Must precede the ordering, whose comparisons mean nothing with NaN.
    for (const QPointF& p : quad) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return {};
        }
    }
    const Corners c = orderCorners(quad);
    const int width = source.width();
    const int height = source.height();
    if (width <= 0 || height <= 0) {
        return {};
    }
    for (const QPointF& p : c) {
        if (!insideSource(p, width, height)) {
            return {};
        }
    }
    // At least 0.05% of the image: 1000 x 2000 pixels need an area of 1000. The floor of 64 takes
    // over below 128000 pixels.
    if (doc::imaging::polygonArea(c) < std::max(0.0005 * width * height, 64.0)) {
        return {};
    }
    for (int i = 0; i < 4; ++i) {
        if (QLineF(c[i], c[(i + 1) % 4]).length() < 8.0) {
            return {};
        }
    }
    if (!strictlyConvex(c)) {
        return {};
    }

    // The longer of two opposite sides sets each dimension, so the nearer, larger edge of a tilted
    // page is not shrunk to the size of the far one.
    const int outWidth = roundedSide(std::max(QLineF(c[0], c[1]).length(), QLineF(c[3], c[2]).length()));
    const int outHeight = roundedSide(std::max(QLineF(c[0], c[3]).length(), QLineF(c[1], c[2]).length()));
    const QPolygonF from{c[0], c[1], c[2], c[3]};
    const QPolygonF to{QPointF(0, 0), QPointF(outWidth - 1, 0), QPointF(outWidth - 1, outHeight - 1),
                       QPointF(0, outHeight - 1)};
    QTransform transform;
    if (!QTransform::quadToQuad(from, to, transform)) {
        return {};
    }

    QImage warped;
    try {
        const cv::Mat bgr = CvEngine::qImageToMat(source);
        if (bgr.empty()) {
            return {};
        }
        std::array<cv::Point2f, 4> src;
        std::array<cv::Point2f, 4> dst;
        for (int i = 0; i < 4; ++i) {
            src[i] = cv::Point2f(static_cast<float>(c[i].x()), static_cast<float>(c[i].y()));
            dst[i] = cv::Point2f(static_cast<float>(to[i].x()), static_cast<float>(to[i].y()));
        }
        // Source corners go first because warpPerspective expects the forward matrix and inverts
        // it itself.
        const cv::Mat matrix = cv::getPerspectiveTransform(src.data(), dst.data(), cv::DECOMP_LU);
        cv::Mat out;
        // Cubic sampling reads neighbouring pixels, so near the image edge it can blend in this
        // white.
        cv::warpPerspective(bgr, out, matrix, cv::Size(outWidth, outHeight), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
                            cv::Scalar(255, 255, 255, 0));
        warped = CvEngine::matToQImage(out);
    } catch (const std::exception&) {
        // OpenCV errors and failed allocations are the warp's failure.
        return {};
    }
    if (warped.isNull()) {
        return {};
    }

    const QRectF sourceRect = from.boundingRect().intersected(QRectF(0, 0, width, height));
    const GeometryMapping result =
        GeometryMapping::fromPerspective(QSizeF(width, height), QSizeF(warped.size()), transform, sourceRect);
    // Without a valid mapping the finished warp is dropped too, so the caller gets both or
    // neither.
    if (!result.isValid()) {
        return {};
    }
    if (mapping) {
        *mapping = result;
    }
    return warped;
}
