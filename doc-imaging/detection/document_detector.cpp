/*
 * Offers document detection in two forms: one best quad, or a list of separate documents in
 * reading order. detectDocument uses the contour method alone, and detectQuadWithFallback adds the
 * card detector in an order set by mode. The list call boxes the larger contours and drops
 * overlapping ones; detectDocumentCorners tries it on request and falls back to a single quad.
 * Detection work runs inside guardedDetection, so OpenCV errors and failed allocations there
 * become empty results, and quads come back in full-image coordinates.
 */
#include "doc-imaging/detection/document_detector.h"

#include "doc-imaging/detail/bounded_sort.h"
#include "doc-imaging/detection/card_detector.h"
#include "doc-imaging/detection/detection_guard.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

using namespace doc::imaging;

namespace {

const ContourQuadLimits kDefaultLimits{};

// Reading order: one row when the centres differ in y by at most 0.35 of the
// lower box; left to right within a row, top to bottom otherwise. The
// relation does not chain, hence the bounded sort.
bool readsBefore(const QPolygonF& a, const QPolygonF& b)
{
    const QRectF ra = a.boundingRect();
    const QRectF rb = b.boundingRect();
    const QPointF ca = ra.center();
    const QPointF cb = rb.center();
    // Boxes 100 and 80 high share a row up to 28 pixels apart. With three boxes 80 high and
    // centres at y 0, 25 and 50, the first and second share a row, as do the second and third, but
    // not the first and third.
    if (0.35 * std::min(ra.height(), rb.height()) >= std::abs(ca.y() - cb.y())) {
        return ca.x() < cb.x();
    }
    return ca.y() < cb.y();
}

} // namespace

bool doc::imaging::detail::overlapsAcceptedCandidate(const QPolygonF& candidate, const QList<QPolygonF>& accepted)
{
    const QRectF box = candidate.boundingRect();
    return std::any_of(accepted.begin(), accepted.end(), [&box](const QPolygonF& other) {
        const QRectF otherBox = other.boundingRect();
        const QRectF overlap = box.intersected(otherBox);
        if (!(overlap.width() > 0.0 && overlap.height() > 0.0)) {
            return false;
        }
        // Measuring against the smaller box makes a small quad inside a large one count as
        // overlapping. The one accepted first stays, whichever is larger.
        const double smaller = std::min(box.width() * box.height(), otherBox.width() * otherBox.height());
        return overlap.width() * overlap.height() > 0.55 * smaller;
    });
}

void doc::imaging::detail::sortCandidatesInReadingOrder(QList<QPolygonF>& candidates)
{
    boundedSort(candidates, readsBefore);
}

DocumentDetector::DocumentDetector(QObject* parent)
    : QObject(parent)
{
}

DocumentQuad DocumentDetector::detectDocument(const QImage& image) const
{
    return detail::guardedDetection<DocumentQuad>("detectDocument", [&] {
        return detail::detectContourQuadOnWorkingImage(prepareWorkingImage(image), kDefaultLimits);
    });
}

QuadDetectionResult DocumentDetector::detectQuadWithFallback(const QImage& image, int mode) const
{
    return detail::guardedDetection<QuadDetectionResult>("detectQuadWithFallback",
                                                         [&] { return quadWithFallback(image, mode); });
}

// Can throw, so it is reached through detectQuadWithFallback. The working image is prepared once
// for both methods.
QuadDetectionResult DocumentDetector::quadWithFallback(const QImage& image, int mode) const
{
    const WorkingImage working = prepareWorkingImage(image);
    const auto contour = [&working] { return detail::detectContourQuadOnWorkingImage(working, kDefaultLimits); };
    // The card method has two stages of its own: contours limited to card proportions, then the
    // line search. Method 2 can therefore also stand for a quad found from a contour.
    const auto card = [&working] {
        const DocumentQuad quad =
            detail::detectContourQuadOnWorkingImage(working, ContourQuadLimits{0.02, 0.02, 28.0, 1.32, 1.95});
        return quad.size() == 4 ? quad : detail::detectCardQuadOnWorkingImage(working);
    };
    const bool cardFirst = mode == 1;
    const DocumentQuad first = cardFirst ? card() : contour();
    if (first.size() == 4) {
        // The number names the method that succeeded, not its turn: in mode 1, a quad found by the
        // contour method after the card method failed is reported as 1.
        return {first, cardFirst ? 2 : 1};
    }
    const DocumentQuad second = cardFirst ? contour() : card();
    if (second.size() == 4) {
        return {second, cardFirst ? 1 : 2};
    }
    return {};
}

QList<QPolygonF> DocumentDetector::detectDocumentCandidates(const QImage& image) const
{
    return detail::guardedDetection<QList<QPolygonF>>("detectDocumentCandidates",
                                                      [&] { return documentCandidates(image); });
}

QList<QPolygonF> DocumentDetector::documentCandidates(const QImage& image) const
{
    const WorkingImage working = prepareWorkingImage(image);
    if (working.image.empty()) {
        return {};
    }
    const int width = working.image.cols;
    const int height = working.image.rows;
    const double imageArea = double(width) * double(height);
    // Lower thresholds and a wider close than the single-quad contour method uses, so fainter and
    // more broken outlines still form contours.
    const cv::Mat edges = detail::closedEdgeMap(working.image, 5, 50.0, 160.0, 7);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

    QList<QPolygonF> candidates;
    for (const std::vector<cv::Point>& contour : contours) {
        const double area = cv::contourArea(contour);
        // The lower limit drops small marks, the upper one contours that take in nearly the whole
        // frame.
        if (area < 0.012 * imageArea || area > 0.92 * imageArea) {
            continue;
        }
        const cv::RotatedRect box = cv::minAreaRect(contour);
        const float boxArea = box.size.width * box.size.height;
        // The contour must fill at least 38 % of its rotated box, which rejects thin or ragged
        // shapes whose box is large.
        if (box.size.width < 36.0f || box.size.height < 36.0f || boxArea <= 1.0f || area / double(boxArea) < 0.38) {
            continue;
        }
        std::vector<cv::Point2f> corners(4);
        // Candidates are always rotated rectangles, so perspective distortion of a sheet is not
        // followed here.
        box.points(corners.data());
        const QPolygonF quad = orderCornerPoints(corners);
        if (!quadMeetsAreaAndSides(quad, QSize(width, height), 0.012, 30.0) || detail::overlapsAcceptedCandidate(quad, candidates)) {
            continue;
        }
        candidates.append(quad);
    }
    // Scaling waits until the loop has ended, because the overlap test compares new quads with
    // accepted ones in working pixels.
    for (QPolygonF& quad : candidates) {
        quad = detail::scaleToFullImage(quad, working.scale);
    }
    detail::sortCandidatesInReadingOrder(candidates);
    return candidates;
}

namespace doc::imaging {

QList<QPolygonF> detectDocumentCorners(const QImage& image, int mode, bool tryCandidatesFirst)
{
    if (image.isNull()) {
        return {};
    }
    return detail::guardedDetection<QList<QPolygonF>>("detectDocumentCorners", [&]() -> QList<QPolygonF> {
        const DocumentDetector detector;
        if (tryCandidatesFirst) {
            // A detection error also arrives here as an empty list, so the single-quad fallback
            // still gets its turn.
            QList<QPolygonF> candidates = detector.detectDocumentCandidates(image);
            if (!candidates.isEmpty()) {
                return candidates;
            }
        }
        // A mode other than 1 means contour method first.
        const QuadDetectionResult result = detector.detectQuadWithFallback(image, mode == 1 ? 1 : 0);
        if (result.quad.size() == 4) {
            return {result.quad};
        }
        return {};
    });
}

} // namespace doc::imaging
