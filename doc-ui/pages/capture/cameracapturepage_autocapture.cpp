/*
 * Decides, frame by frame, when the camera page takes a picture by itself. dispatchAutoCapture
 * hands a preview frame to the book or the flat evaluation, which reduces it to a small grey
 * signature and compares that with an earlier one to tell a turned page from a still or already
 * photographed one. Book mode also needs a run of matching outlines, which countBookContourFit
 * collects separately. An accepted frame sets autoShotPending_, which holds back further frames
 * until the zero-delay timer in scheduleAutoCaptureShot clears it and triggers the capture.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QLineF>
#include <QtCore/QTimer>

#include <cmath>

namespace {

constexpr int kSignatureWidth = 32;
constexpr int kSignatureHeight = 24;
constexpr int kSignatureBlock = kSignatureWidth * kSignatureHeight;
// Mean grey change below which the other modes count the frame as still.
constexpr double kStillDifference = 2.8;
constexpr qint64 kEvaluationIntervalMs = 250;
constexpr qint64 kOutlineMaxAgeMs = 3000;

// The result may borrow the frame's pixels, so it must not outlive the frame. The region has to
// lie inside the frame, because the pointer arithmetic does not check it.
QImage regionView(const QImage& frame, const QRect& region)
{
    switch (frame.format()) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        // A view into the frame's own pixels: no copy for the common formats.
        const int depth = frame.depth() / 8;
        // The frame's own stride is passed on because the region's rows are narrower than the rows
        // in memory. For region (32, 24) of an RGB888 frame with 1920 bytes per line, the view
        // starts at byte 24 * 1920 + 32 * 3 = 46176.
        return QImage(frame.constBits() + qsizetype(region.y()) * frame.bytesPerLine() + qsizetype(region.x()) * depth,
                      region.width(), region.height(), frame.bytesPerLine(), frame.format());
    }
    // Formats not listed are copied, since whole bytes per pixel cannot be assumed: for a one-bit
    // image depth / 8 would be 0.
    default:
        return frame.copy(region);
    }
}

// The points compared by a contour fit, pair by pair, in a fixed order.
QList<QPair<QList<QPointF>, QList<QPointF>>> contourPairs(const PreviewPageGeometry& a, const PreviewPageGeometry& b)
{
    // Only a.kind is tested, so both geometries must be of the same kind; evaluateBookContourFit
    // checks that before calling.
    if (a.kind == 2) {
        return {{a.bookGeometry.spine, b.bookGeometry.spine},
                {a.bookGeometry.left, b.bookGeometry.left},
                {a.bookGeometry.right, b.bookGeometry.right}};
    }
    const auto& x = a.pageRegion.boundary;
    const auto& y = b.pageRegion.boundary;
    return {{x.top, y.top}, {x.bottom, y.bottom}, {x.left, y.left}, {x.right, y.right}};
}

} // namespace

// Layout: one byte with the number of regions, then 32 * 24 = 768 grey bytes for each, so 769
// bytes for the whole frame and 1537 for two halves. frameSignatureDifference relies on exactly
// this layout.
QByteArray computeFrameSignature(const QImage& frame, bool halves)
{
    const int w = frame.width();
    const int h = frame.height();
    QList<QRect> regions;
    if (!halves) {
        regions.append(QRect(0, 0, w, h));
    } else {
        // The margins trim a twentieth off the outer edges but not the middle. A 640 x 480 frame
        // gives mx = 32 and my = 24, so the halves are 288 x 432 at x = 32 and x = 320.
        const auto atLeastOne = [](int v) { return v < 2 ? 1 : v; };
        const int mx = atLeastOne(w / 20);
        const int my = atLeastOne(h / 20);
        regions.append(QRect(mx, my, atLeastOne(w / 2 - mx), h - 2 * my));
        regions.append(QRect(w / 2, my, atLeastOne(w - mx - w / 2), h - 2 * my));
    }
    QByteArray signature;
    signature.reserve(1 + regions.size() * kSignatureBlock);
    signature.append(char(regions.size()));
    for (const QRect& region : std::as_const(regions)) {
        const QRect inside = region.intersected(frame.rect());
        // A null or tiny frame ends here with an empty signature, which frameSignatureDifference
        // reports as 255.
        if (inside.width() < 2 || inside.height() < 2) {
            return {};
        }
        const QImage grey = regionView(frame, inside)
                                .scaled(kSignatureWidth, kSignatureHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                .convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < kSignatureHeight; ++y) {
            signature.append(reinterpret_cast<const char*>(grey.constScanLine(y)), kSignatureWidth);
        }
    }
    return signature;
}

// Returns the mean grey change per sample, from 0 to 255. Signatures that cannot be compared
// (empty, or with different region counts) give 255, the largest possible value, so callers see
// them as a complete change.
double frameSignatureDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.isEmpty() || b.isEmpty() || a.size() != b.size()) {
        return 255.0;
    }
    const int regions = quint8(a.at(0));
    if (regions < 1 || quint8(b.at(0)) != regions || a.size() != regions * kSignatureBlock + 1) {
        return 255.0;
    }
    double largest = 0.0;
    for (int r = 0; r < regions; ++r) {
        const auto* x = reinterpret_cast<const quint8*>(a.constData()) + 1 + r * kSignatureBlock;
        const auto* y = reinterpret_cast<const quint8*>(b.constData()) + 1 + r * kSignatureBlock;
        qint64 sum = 0;
        for (int i = 0; i < kSignatureBlock; ++i) {
            sum += std::abs(int(x[i]) - int(y[i]));
        }
        // The larger half counts, not the average, so turning one page of a spread is not diluted
        // by the other. Halves differing by 14 and 2 give 14, which passes a change threshold of
        // 9; their average of 8 would not.
        largest = qMax(largest, double(sum) / kSignatureBlock);
    }
    return largest;
}

// Shifts are measured as a share of the source's shorter side, which makes the limits independent
// of resolution. Sensitivity 50 allows a mean of 0.015 and a maximum of 0.045, which is 16.2 and
// 48.6 pixels for a 1920 x 1080 source. Higher sensitivity widens both limits.
BookContourFit evaluateBookContourFit(const PreviewPageGeometry& reference, const PreviewPageGeometry& candidate,
                                      int sensitivity)
{
    const double s = qBound(0, sensitivity, 100) / 100.0;
    BookContourFit fit;
    fit.meanLimitRatio = 0.009 + 0.012 * s;
    fit.maximumLimitRatio = 0.03 + 0.03 * s;
    if (!reference.isUsable() || !candidate.isUsable() || reference.kind != candidate.kind
        || reference.sourceSize != candidate.sourceSize) {
        return fit;
    }
    double sum = 0.0;
    double largest = 0.0;
    int count = 0;
    for (const auto& [before, after] : contourPairs(reference, candidate)) {
        // Points are paired by index, so curves with different point counts cannot be compared;
        // the sums so far are dropped and only the limits are returned.
        if (before.isEmpty() || before.size() != after.size()) {
            return fit;
        }
        for (int i = 0; i < before.size(); ++i) {
            const double d = QLineF(before.at(i), after.at(i)).length();
            sum += d;
            largest = qMax(largest, d);
            ++count;
        }
    }
    if (count > 0) {
        const double side = qMax(1, qMin(reference.sourceSize.width(), reference.sourceSize.height()));
        fit.meanShiftRatio = sum / count / side;
        fit.maximumShiftRatio = largest / side;
        // Both limits must hold: the mean catches a drift of the whole outline, the maximum a
        // single corner that moved while the rest stayed.
        fit.fits = fit.meanShiftRatio <= fit.meanLimitRatio && fit.maximumShiftRatio <= fit.maximumLimitRatio;
    }
    return fit;
}

// Puts the book state back to "waiting, no change time, no shot yet", which
// evaluateBookAutoCapture takes as a book that is already open. The cool-down clocks are left
// running, so switching the option off and on does not shorten the pause between shots.
void CameraCapturePage::resetPageTurnTracking()
{
    lastFrameSignature_.clear();
    stableSince_ = -1;
    autoArmed_ = true;
    signatureClock_.invalidate();
    bookLastShotSignature_.clear();
    bookPageChangeTime_ = -1;
    bookWaiting_ = true;
    bookFitReference_ = {};
    bookStableFits_ = 0;
    bookEvaluationClock_.invalidate();
}

void CameraCapturePage::dispatchAutoCapture(const QImage& frame)
{
    const int mode = currentCaptureMode();
    if (!settings_.custom.pageTurnAutoCapture
        || !isCaptureOptionAllowed(mode, int(CaptureOptionKind::PageTurnAutoCapture), 0)) {
        resetPageTurnTracking();
        return;
    }
    // Frames that arrive while a shot is pending or under way are dropped without touching the
    // tracking state.
    if (capturing_ || stillPending_ || autoShotPending_ || inFlight_ >= 3) {
        return;
    }
    if (mode == int(CaptureMode::Book)) {
        evaluateBookAutoCapture(frame);
    } else {
        evaluateFlatAutoCapture(frame);
    }
}

void CameraCapturePage::evaluateBookAutoCapture(const QImage& frame)
{
    if (bookEvaluationClock_.isValid() && bookEvaluationClock_.elapsed() < kEvaluationIntervalMs) {
        return;
    }
    bookEvaluationClock_.start();
    const qint64 t = previewAnalysisClockMs();
    const int sensitivity = qBound(0, settings_.custom.pageTurnSensitivity, 100);
    const double s = sensitivity / 100.0;
    // At sensitivity 50 a change needs a difference of 9 and a duplicate lies below 3. Over the
    // whole range the duplicate limit (4.5 to 1.5) stays under the change limit (12 to 6).
    const double changeThreshold = 12.0 - 6.0 * s;
    const double duplicateThreshold = 4.5 - 3.0 * s;
    const int requiredFits = autoCaptureRequiredFits(sensitivity);
    const int cooldownMs = qBound(500, settings_.custom.pageTurnCooldownMs, 10000);

    const QByteArray signature = computeFrameSignature(frame, true);
    double d = 255.0;
    bool pageChange = false;
    if (!bookLastShotSignature_.isEmpty()) {
        d = frameSignatureDifference(signature, bookLastShotSignature_);
        pageChange = d >= changeThreshold && !bookWaiting_;
    } else if (!bookWaiting_) {
        pageChange = true;
    } else if (bookPageChangeTime_ == -1) {
        // Switched on with a book already open: wait for its outline to settle.
        bookWaiting_ = true;
        bookPageChangeTime_ = t;
        bookFitReference_ = {};
        bookStableFits_ = 0;
        qInfo().noquote() << "[auto-capture] book initial page waiting for contour fit";
        return;
    }
    // Outlines counted so far belong to the previous page, so the run starts again from nothing.
    if (pageChange) {
        bookWaiting_ = true;
        bookPageChangeTime_ = t;
        bookFitReference_ = {};
        bookStableFits_ = 0;
        qInfo() << "[auto-capture] book page change" << "difference=" << d << "threshold=" << changeThreshold;
        return;
    }
    if (!bookWaiting_ || bookStableFits_ < requiredFits) {
        return;
    }
    // The difference is taken against the last shot. A hand crossing the page raises it and starts
    // a wait, but once the hand is gone it falls back under this limit and the same spread is not
    // shot twice.
    if (!bookLastShotSignature_.isEmpty() && d < duplicateThreshold) {
        return;
    }
    if (bookLastAutoShotClock_.isValid() && bookLastAutoShotClock_.elapsed() < cooldownMs) {
        return;
    }
    if (!trustedBookOutline_.isFresh(t, kOutlineMaxAgeMs) || trustedBookOutline_.sourceSize != frame.size()) {
        return;
    }
    // A geometry submitted before the page change can be counted after it and still describes the
    // earlier page, so it must not release a shot.
    if (!bookFitReference_.isUsable() || bookFitReference_.submittedAtMs < bookPageChangeTime_) {
        return;
    }
    // Both values are taken for the log before the state they come from is cleared.
    const int fits = bookStableFits_;
    const qint64 readyMs = t - bookPageChangeTime_;
    autoShotPending_ = true;
    bookWaiting_ = false;
    bookPageChangeTime_ = -1;
    bookLastShotSignature_ = signature;
    bookFitReference_ = {};
    bookStableFits_ = 0;
    bookLastAutoShotClock_.start();
    qInfo() << "[auto-capture] book capture ready" << "stableContourFits=" << fits << "requiredFits=" << requiredFits
            << "pageChangeToReadyMs=" << (readyMs < 1 ? 0 : readyMs) << "changeThreshold=" << changeThreshold
            << "duplicateThreshold=" << duplicateThreshold;
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "页面已稳定，正在自动拍摄…"), false);
    scheduleAutoCaptureShot();
}

// Counts consecutive outlines that fit one reference. The reference stays the first outline of the
// run, so a slow drift adds up until it breaks the fit. An outline that does not fit becomes the
// new reference and counts as 1.
void CameraCapturePage::countBookContourFit(const PreviewPageGeometry& geometry)
{
    // Kept because the reference may be replaced below, while the log names the frame that was
    // compared.
    const quint64 referenceFrame = bookFitReference_.previewRequestId;
    const int sensitivity = qBound(0, settings_.custom.pageTurnSensitivity, 100);
    const BookContourFit fit = evaluateBookContourFit(bookFitReference_, geometry, sensitivity);
    if (fit.fits) {
        ++bookStableFits_;
    } else {
        bookStableFits_ = 1;
        bookFitReference_ = geometry;
    }
    qInfo() << "[auto-capture] book contour fit" << "stableFits=" << bookStableFits_
            << "requiredFits=" << autoCaptureRequiredFits(sensitivity) << "requestId=" << geometry.previewRequestId
            << "referenceFrame=" << referenceFrame << "meanShiftRatio=" << fit.meanShiftRatio
            << "meanLimitRatio=" << fit.meanLimitRatio << "maximumShiftRatio=" << fit.maximumShiftRatio
            << "maximumLimitRatio=" << fit.maximumLimitRatio;
}

void CameraCapturePage::evaluateFlatAutoCapture(const QImage& frame)
{
    const int mode = currentCaptureMode();
    const qint64 now = previewAnalysisClockMs();
    const bool flatSheet = mode == int(CaptureMode::Document);
    bool gate = true;
    // A failed document gate does not return: the frame still goes through the signature
    // comparison, so a page change is noticed, while stableSince_ = -1 blocks the shot.
    if (flatSheet) {
        gate = liveDocumentAccepted_ && liveDocumentStable_ >= 2 && liveDocumentOutline_.size() >= 3
               && documentFrameSize_ == frame.size() && liveDocumentTime_ > 0 && now - liveDocumentTime_ < 3001;
        if (!gate) {
            stableSince_ = -1;
            autoShotPending_ = false;
        }
    } else if (mode == int(CaptureMode::IdCard)) {
        const bool fourCorners = selectedOutline_ >= 0 && selectedOutline_ < liveOutlines_.size()
                                 && liveOutlines_.at(selectedOutline_).size() == 4;
        if (!fourCorners) {
            stableSince_ = -1;
            return;
        }
    }
    // The throttle comes after the outline checks, so a lost outline ends the still period at once
    // instead of at the next evaluation.
    if (signatureClock_.isValid() && signatureClock_.elapsed() < kEvaluationIntervalMs) {
        return;
    }
    signatureClock_.start();
    const CaptureCustomSettings& custom = settings_.custom;
    const double changeThreshold = qBound(5.0, custom.pageTurnChangeThreshold, 40.0);
    const double duplicateThreshold = qBound(1.0, custom.pageTurnDuplicateThreshold, 15.0);
    const int cooldownMs = qBound(500, custom.pageTurnCooldownMs, 10000);
    // The setting is held between 3 and 20 and then turned into time, 240 to 1600 ms. Documents
    // need no extra time, as their steadiness is already counted in liveDocumentStable_.
    const int stableFrames = custom.pageTurnStableFrames < 4 ? 3 : qMin(20, custom.pageTurnStableFrames);
    const int stableTimeMs = flatSheet ? 0 : stableFrames * 80;

    const QByteArray signature = computeFrameSignature(frame, false);
    // Compared with the previous evaluation, not the last shot. After a reset that signature is
    // empty, so the first evaluation gives 255 and counts as a page change.
    const double d = frameSignatureDifference(signature, lastFrameSignature_);
    lastFrameSignature_ = signature;
    if (d >= changeThreshold) {
        autoArmed_ = true;
        stableSince_ = -1;
        if (flatSheet) {
            liveDocumentStable_ = 0;
        }
        qInfo() << "[auto-capture] page change" << "mode= flat" << "difference=" << d << "threshold=" << changeThreshold;
        return;
    }
    if (gate) {
        // A difference between the still limit and the change threshold, such as 4 against 10,
        // restarts the still period but leaves autoArmed_ as it is.
        if (flatSheet || d <= kStillDifference) {
            if (stableSince_ == -1) {
                stableSince_ = now;
            }
        } else {
            stableSince_ = -1;
            return;
        }
    }
    // A shot disarms, and a page change arms again, so a page left lying is not shot repeatedly.
    if (!autoArmed_ || stableSince_ < 0 || now - stableSince_ < stableTimeMs) {
        return;
    }
    if (lastAutoShotClock_.isValid() && lastAutoShotClock_.elapsed() < cooldownMs) {
        return;
    }
    if (!lastShotSignature_.isEmpty() && frameSignatureDifference(signature, lastShotSignature_) < duplicateThreshold) {
        return;
    }
    autoShotPending_ = true;
    autoArmed_ = false;
    stableSince_ = -1;
    lastShotSignature_ = signature;
    lastAutoShotClock_.start();
    qInfo() << "[auto-capture] capture ready" << "mode= flat" << "changeThreshold=" << changeThreshold
            << "stableThreshold=" << kStillDifference << "duplicateThreshold=" << duplicateThreshold;
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "页面已稳定，正在自动拍摄…"), false);
    scheduleAutoCaptureShot();
}

void CameraCapturePage::withdrawFlatAutoCapture()
{
    if (autoShotPending_) {
        // The page that was about to be shot is no longer steady: it may be
        // shot again once it settles.
        autoArmed_ = true;
        // Without this the same page would be rejected as a duplicate of a shot that was never
        // taken.
        lastShotSignature_.clear();
        lastAutoShotClock_.invalidate();
    }
    stableSince_ = -1;
    autoShotPending_ = false;
}

// The shot runs from the event loop, after the current frame has been handled. Until then
// withdrawFlatAutoCapture can cancel it by clearing autoShotPending_, which the callback checks
// again.
void CameraCapturePage::scheduleAutoCaptureShot()
{
    const QPointer<CameraCapturePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->autoShotPending_) {
            return;
        }
        self->autoShotPending_ = false;
        self->triggerCapture();
    });
}
