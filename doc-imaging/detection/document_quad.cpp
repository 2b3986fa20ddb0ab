/*
 * Supplies the working image, edge map, corner order and size checks that the detectors share, and
 * the contour method itself. An image is converted to BGR and reduced if large; edges are closed
 * into outlines, each outline becomes four ordered corners, and the best-scoring quad is scaled
 * back. Lengths and areas are in working-image pixels until scaleToFullImage, which has to be
 * applied exactly once to a result. The functions in detail let OpenCV errors through, while
 * detectContourQuad catches them.
 */
#include "doc-imaging/detection/document_quad.h"

#include "doc-imaging/cv_engine.h"
#include "doc-imaging/detail/corner_roles.h"
#include "doc-imaging/detection/detection_guard.h"
#include "doc-imaging/geometry/polygon_area.h"

#include <opencv2/imgproc.hpp>

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace doc::imaging {

namespace {

// Pixel limits such as minimum side lengths and kernel sizes apply at this resolution, so changing
// it shifts what they accept.
constexpr int kWorkingLongSide = 1280;

double sideLength(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length();
}

// True when a point lies within 5 pixels of the frame, a sign that the sheet may be cut off: at
// width 1280, x from 0 to 4 or from 1275 on.
bool touchesBorder(const std::vector<cv::Point>& outline, int width, int height)
{
    return std::any_of(outline.begin(), outline.end(), [width, height](const cv::Point& p) {
        return p.x < 5 || p.y < 5 || p.x >= width - 5 || p.y >= height - 5;
    });
}

} // namespace

WorkingImage prepareWorkingImage(const QImage& image)
{
    WorkingImage working;
    if (image.isNull()) {
        return working;
    }
    cv::Mat bgr = CvEngine::qImageToMat(image);
    if (bgr.empty()) {
        return working;
    }
    const int longSide = std::max(bgr.rows, bgr.cols);
    // Images are only ever reduced. 4000 x 3000 gets the factor 0.32 and becomes 1280 x 960, with
    // scale 3.125 to lead back to full pixels. INTER_AREA averages the source pixels, which keeps
    // fine texture from turning into false edges.
    if (longSide > kWorkingLongSide) {
        const double factor = double(kWorkingLongSide) / double(longSide);
        cv::resize(bgr, working.image, cv::Size(), factor, factor, cv::INTER_AREA);
        working.scale = 1.0 / factor;
    } else {
        working.image = bgr;
    }
    return working;
}

// Returns top-left, top-right, bottom-right, bottom-left, the order quadMeetsAreaAndSides and the
// aspect test rely on. A square standing on its tip can give one point two roles; the resulting
// side of length 0 then fails a positive minimum side length.
QPolygonF orderCornerPoints(const std::vector<cv::Point2f>& points)
{
    if (points.size() != 4) {
        return {};
    }
    const auto roles = detail::cornerRoles(
        points, [](const cv::Point2f& p) { return p.x; }, [](const cv::Point2f& p) { return p.y; });
    QPolygonF quad;
    for (const size_t i : roles) {
        quad << QPointF(points[i].x, points[i].y);
    }
    return quad;
}

bool quadMeetsAreaAndSides(const QPolygonF& quad, const QSize& workingSize, double areaRatio, double minSideLength)
{
    if (quad.size() != 4) {
        return false;
    }
    // An area ratio of 0.02 on 1280 x 960 asks for 24576 pixels. Both limits are inclusive.
    if (areaRatio * workingSize.width() * workingSize.height() > polygonArea(quad)) {
        return false;
    }
    const double shortest = std::min({sideLength(quad[0], quad[1]), sideLength(quad[3], quad[2]),
                                      sideLength(quad[0], quad[3]), sideLength(quad[1], quad[2])});
    return minSideLength <= shortest;
}

DocumentQuad detectContourQuad(const QImage& image, double minAreaRatio, double minAreaRatioAtBorder,
                               double minSideLength, double minAspect, double maxAspect)
{
    return detail::guardedDetection<DocumentQuad>("detectContourQuad", [&] {
        const WorkingImage working = prepareWorkingImage(image);
        return detail::detectContourQuadOnWorkingImage(
            working, ContourQuadLimits{minAreaRatio, minAreaRatioAtBorder, minSideLength, minAspect, maxAspect});
    });
}

namespace detail {

// Expects a BGR matrix and odd blur kernels, as OpenCV demands. The blur quiets noise before
// Canny, and the closing bridges small breaks, so that findContours can follow an outline as one
// piece.
cv::Mat closedEdgeMap(const cv::Mat& bgr, int blurKernel, double lowThreshold, double highThreshold, int closeKernel)
{
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(blurKernel, blurKernel), 0.0);
    cv::Mat edges;
    cv::Canny(grey, edges, lowThreshold, highThreshold, 3, false);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(closeKernel, closeKernel));
    cv::morphologyEx(edges, edges, cv::MORPH_CLOSE, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    return edges;
}

DocumentQuad scaleToFullImage(DocumentQuad quad, double scale)
{
    // At scale 1 the corners are returned untouched; the tolerance absorbs rounding in the factor.
    if (std::abs(scale - 1.0) <= 1e-12 * std::max(1.0, std::abs(scale))) {
        return quad;
    }
    for (QPointF& p : quad) {
        p *= scale;
    }
    return quad;
}

DocumentQuad detectContourQuadOnWorkingImage(const WorkingImage& working, const ContourQuadLimits& limits)
{
    if (working.image.empty()) {
        return {};
    }
    const int width = working.image.cols;
    const int height = working.image.rows;
    const double imageArea = double(width) * double(height);
    const cv::Mat edges = closedEdgeMap(working.image, 5, 60.0, 180.0, 5);
    std::vector<std::vector<cv::Point>> contours;
    // Only outermost contours are returned, so print and pictures inside a closed page outline do
    // not compete with the page.
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

    DocumentQuad best;
    double bestScore = 0.0;
    for (const std::vector<cv::Point>& contour : contours) {
        std::vector<cv::Point> outline = contour;
        // The hull closes notches, such as one left by a finger, and gives a broken outline its
        // enclosed area. A hull of fewer than four points is not used.
        if (!cv::isContourConvex(outline)) {
            std::vector<cv::Point> hull;
            cv::convexHull(contour, hull);
            if (hull.size() >= 4) {
                outline = std::move(hull);
            }
        }
        const bool touching = touchesBorder(outline, width, height);
        const double areaRatio = touching ? limits.minAreaRatioAtBorder : limits.minAreaRatio;
        const double area = cv::contourArea(outline);
        const double minArea = imageArea * areaRatio;
        if (minArea > area) {
            continue;
        }
        const double perimeter = cv::arcLength(outline, true);
        if (perimeter <= 0.0) {
            continue;
        }
        std::vector<cv::Point> approx;
        // The tolerance grows with the outline: a perimeter of 2000 allows 40 pixels of deviation,
        // or 60 at the border.
        cv::approxPolyDP(outline, approx, (touching ? 0.03 : 0.02) * perimeter, true);

        const cv::RotatedRect box = cv::minAreaRect(outline);
        std::vector<cv::Point2f> corners;
        if (approx.size() == 4 && cv::isContourConvex(approx)) {
            for (const cv::Point& p : approx) {
                corners.emplace_back(float(p.x), float(p.y));
            }
        } else {
            // Outlines that do not reduce to four convex corners, such as strongly rounded ones,
            // are replaced by their rotated bounding rectangle.
            if (minArea > double(box.size.width) * double(box.size.height)) {
                continue;
            }
            corners.resize(4);
            box.points(corners.data());
        }
        const QPolygonF quad = orderCornerPoints(corners);
        // The quad is tested again, since simplifying the outline may have changed its area.
        if (!quadMeetsAreaAndSides(quad, QSize(width, height), areaRatio, limits.minSideLength)) {
            continue;
        }

        // Averaging opposite sides evens out perspective, which makes the nearer one longer.
        const double averageWidth = (sideLength(quad[0], quad[1]) + sideLength(quad[3], quad[2])) / 2.0;
        const double averageHeight = (sideLength(quad[0], quad[3]) + sideLength(quad[1], quad[2])) / 2.0;
        const double smaller = std::min(averageWidth, averageHeight);
        // Long over short, hence at least 1 in either orientation. A side below one pixel gets the
        // largest double instead of a division by nearly zero.
        const double aspect = smaller < 1.0 ? std::numeric_limits<double>::max()
                                            : std::max(averageWidth, averageHeight) / smaller;
        // At the border a limit of 4.2 also applies, which drops long strips along the frame.
        if (limits.minAspect > aspect || aspect > limits.maxAspect || (touching && aspect > 4.2)) {
            continue;
        }

        const float rectArea = box.size.width * box.size.height;
        // Share of the rotated rectangle that the outline fills; it is near 1 for a true rectangle
        // and about 0.5 for a triangle.
        const double fill = rectArea > 1.0f ? area / double(rectArea) : 0.0;
        const double floorWeight = touching ? 0.3 : 0.45;
        const double weight = fill > 1.15 ? 1.15 : std::max(fill, floorWeight);
        // A sheet cut off by the frame is credited with at least 68 % of its rectangle. An outline
        // of 100000 in a rectangle of 200000 scores 0.5 * 136000 = 68000 at the border and 50000
        // elsewhere.
        const double effectiveArea = touching ? std::max(0.68 * double(rectArea), area) : area;
        const double score = weight * effectiveArea;
        // Strict, so the earlier contour wins a tie.
        if (score > bestScore) {
            bestScore = score;
            best = quad;
        }
    }
    if (best.size() != 4) {
        return {};
    }
    return scaleToFullImage(best, working.scale);
}

} // namespace detail

} // namespace doc::imaging
