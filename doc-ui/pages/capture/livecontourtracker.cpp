/*
 * Steadies the outline detected in successive frames, either a book with two pages or a single
 * document region. An update call stores the newest result and clears the other kind, so at most
 * one kind is held at a time. The stabilizing calls then compare that result with the outline they
 * last returned: small movements are blended in, larger ones replace it at once. Results are tied
 * to the frame size they were stored with, and an unusable result clears everything.
 */
#include "doc-ui/pages/capture/livecontourtracker.h"

#include <QtCore/QLineF>

#include <algorithm>

using doc::imaging::BookGeometry;
using doc::imaging::PageRegion;

// Points are paired by index, so both lists must run in the same order. Each point moves 42% of
// the way to its new position: from 100 towards 200 it reaches 142, and a second call with the
// same target gives 166.36. With different point counts no pairing exists and the latest list is
// taken whole.
QPolygonF smoothPointList(const QPolygonF& previous, const QPolygonF& latest)
{
    if (previous.size() != latest.size()) {
        return latest;
    }
    QPolygonF result(latest.size());
    for (int i = 0; i < latest.size(); ++i) {
        result[i] = previous.at(i) * 0.58 + latest.at(i) * 0.42;
    }
    return result;
}

namespace {

QList<QPointF> smoothList(const QList<QPointF>& previous, const QList<QPointF>& latest)
{
    const QPolygonF blended = smoothPointList(QPolygonF(previous), QPolygonF(latest));
    return QList<QPointF>(blended.cbegin(), blended.cend());
}

} // namespace

void LiveContourTracker::reset()
{
    frameSize_ = QSize();
    latestBook_ = {};
    anchorBook_ = {};
    latestDocument_ = {};
    smoothedDocument_ = {};
}

void LiveContourTracker::updateBookResult(const BookGeometry& book, const QSize& size)
{
    if (!doc::imaging::isValidBookGeometry(book, size)) {
        reset();
        return;
    }
    // An anchor that is still valid for the same frame size is kept, so that the next stabilizing
    // call can blend from it. This test needs the old frame size and must come before the
    // assignment below.
    if (size != frameSize_ || !doc::imaging::isValidBookGeometry(anchorBook_, size)) {
        anchorBook_ = book;
    }
    frameSize_ = size;
    latestBook_ = book;
    latestDocument_ = {};
    smoothedDocument_ = {};
}

void LiveContourTracker::updateDocumentResult(const PageRegion& region, const QSize& size)
{
    if (!doc::imaging::isUsablePageRegion(region, size)) {
        reset();
        return;
    }
    if (size != frameSize_ || !doc::imaging::isUsablePageRegion(smoothedDocument_, size)) {
        smoothedDocument_ = region;
    }
    frameSize_ = size;
    latestDocument_ = region;
    latestBook_ = {};
    anchorBook_ = {};
}

bool LiveContourTracker::hasBookResult(const QSize& size) const
{
    return size == frameSize_ && doc::imaging::isValidBookGeometry(latestBook_, size);
}

bool LiveContourTracker::hasDocumentResult(const QSize& size) const
{
    return size == frameSize_ && doc::imaging::isUsablePageRegion(latestDocument_, size);
}

// Advances the anchor on every call, even without a new update, so calling it more often makes the
// outline follow faster. The returned reference is to the member itself and changes with later
// calls.
const BookGeometry& LiveContourTracker::stableBookResult(const QSize& size)
{
    if (size != frameSize_ || !doc::imaging::isValidBookGeometry(latestBook_, size)) {
        anchorBook_ = {};
        return anchorBook_;
    }
    if (!doc::imaging::isValidBookGeometry(anchorBook_, size)) {
        anchorBook_ = latestBook_;
        return anchorBook_;
    }
    // A spine whose middle point jumps by more than 4% of the frame width, 76.8 pixels at 1920, is
    // treated as a new position and not smoothed.
    const auto middle = [](const QPolygonF& spine) { return spine.isEmpty() ? QPointF() : spine.at(spine.size() / 2); };
    if (QLineF(middle(anchorBook_.spine), middle(latestBook_.spine)).length() > 0.04 * size.width()) {
        anchorBook_ = latestBook_;
        return anchorBook_;
    }
    const std::pair<const QPolygonF*, const QPolygonF*> pairs[] = {{&anchorBook_.spine, &latestBook_.spine},
                                                                   {&anchorBook_.left, &latestBook_.left},
                                                                   {&anchorBook_.right, &latestBook_.right}};
    QList<double> distances;
    for (const auto& [anchor, latest] : pairs) {
        if (anchor->size() != latest->size()) {
            anchorBook_ = latestBook_;
            return anchorBook_;
        }
        for (int i = 0; i < anchor->size(); ++i) {
            distances.append(QLineF(anchor->at(i), latest->at(i)).length());
        }
    }
    std::sort(distances.begin(), distances.end());
    // The median lets a few stray points move far without ending the smoothing. With an even count
    // this takes the upper of the two middle values: 1, 2, 30, 50 gives 30.
    const double median = distances.isEmpty() ? 0.0 : distances.at(distances.size() / 2);
    // At 1920x1080 the limit is 32.4 pixels.
    if (median <= 0.03 * qMin(size.width(), size.height())) {
        anchorBook_.spine = smoothPointList(anchorBook_.spine, latestBook_.spine);
        anchorBook_.left = smoothPointList(anchorBook_.left, latestBook_.left);
        anchorBook_.right = smoothPointList(anchorBook_.right, latestBook_.right);
        anchorBook_.confidence = latestBook_.confidence;
        anchorBook_.manuallyAdjusted = false;
    } else {
        anchorBook_ = latestBook_;
    }
    return anchorBook_;
}

// Like its book counterpart, it moves the stored outline on each call and returns a reference to
// it.
const PageRegion& LiveContourTracker::stabilizeDocumentResult(const QSize& size)
{
    if (size != frameSize_ || !doc::imaging::isUsablePageRegion(latestDocument_, size)) {
        smoothedDocument_ = {};
        return smoothedDocument_;
    }
    const QRect smoothed = smoothedDocument_.bounds;
    const QRect latest = latestDocument_.bounds;
    const double shorter = qMin(size.width(), size.height());
    // The floor of 1.0 prevents a division by zero in the area comparison.
    const double a = qMax(double(smoothed.width()) * smoothed.height(), 1.0);
    const double b = double(latest.width()) * latest.height();
    // The area change is measured against the smoothed box: from 1000x1000, a box of 1080x1080 is
    // 16.6% larger and blends, while 1100x1100 is 21% larger and replaces it. The centre may move
    // 4% of the shorter side.
    const bool blend = doc::imaging::isUsablePageRegion(smoothedDocument_, size)
                       && QLineF(smoothed.center(), latest.center()).length() <= 0.04 * shorter
                       && std::abs(b - a) / a <= 0.18;
    if (blend) {
        auto& boundary = smoothedDocument_.boundary;
        const auto& next = latestDocument_.boundary;
        boundary.top = smoothList(boundary.top, next.top);
        boundary.bottom = smoothList(boundary.bottom, next.bottom);
        boundary.left = smoothList(boundary.left, next.left);
        boundary.right = smoothList(boundary.right, next.right);
        boundary.outputSize = next.outputSize;
        QPolygonF all;
        for (const auto* list : {&boundary.top, &boundary.bottom, &boundary.left, &boundary.right}) {
            all << QPolygonF(*list);
        }
        // The box is rebuilt from the blended edges so that it still encloses them, with a
        // two-pixel margin cut off at the frame border.
        smoothedDocument_.bounds = all.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2).intersected(
            QRect(0, 0, size.width(), size.height()));
    } else {
        smoothedDocument_.bounds = latestDocument_.bounds;
        smoothedDocument_.boundary = latestDocument_.boundary;
    }
    smoothedDocument_.confidence = latestDocument_.confidence;
    return smoothedDocument_;
}
