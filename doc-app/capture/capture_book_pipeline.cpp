/*
 * Turns one still of a book into finished page images. The geometry is settled first, from a
 * manual correction, the preview or the segmentation model, and then each wanted page is flattened
 * or cut out. Flattening holds a process-wide permit that is given back before the finishing
 * steps, which run page by page and may join both sides into one image. A page that could not be
 * produced is a null image, which is left out of the result and caught by a page count check.
 * Cancellation is polled between the costly steps through the flag in the shared task state.
 */
#include "doc-app/capture/capture_book_geometry.h"
#include "doc-app/capture/capture_pipeline.h"

#include "doc-imaging/book/book_rectification_engine.h"
#include "doc-imaging/book/book_spread_fit.h"
#include "doc-imaging/book/finger_removal.h"
#include "doc-imaging/book/page_geometry_calibration.h"
#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/book/single_page_rectification_engine.h"
#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-imaging/vision/page_instance_segmenter_factory.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

using doc::imaging::isValidBookGeometry;
using doc::imaging::isUsablePageRegion;
using doc::vision::PageInstanceResult;
using doc::vision::PageInstanceStatus;

// The local static is initialised once even if several threads make the first call together, so
// they all wait on the same semaphore.
QSemaphore& bookRectificationGate()
{
    // One permit for the whole process; never destroyed, so late workers
    // never find it gone.
    static QSemaphore* gate = new QSemaphore(1);
    return *gate;
}

// Clearing held_ before giving the permit back makes a second call do nothing. Without the flag, a
// job that never acquired could add a permit and let two flattenings run at once.
void BookRectificationGateGuard::release()
{
    if (held_) {
        held_ = false;
        bookRectificationGate().release();
    }
}

// Acts only when fingerRemoval is 2; the value 1 is handled later in processBookCapture, after
// colour. The message is kept as a warning even when nothing was changed, so the reason is not
// lost.
void applyEdgeFingerCleanup(const CaptureJobRequest& request, CaptureJobPage& page)
{
    if (page.image.isNull() || request.book.fingerRemoval != 2) {
        return;
    }
    const doc::imaging::FingerRemovalResult cleaned = doc::imaging::removeEdgeFingers(page.image, 1);
    if (cleaned.applied) {
        page.image = cleaned.image;
    }
    if (!cleaned.message.isEmpty()) {
        page.warnings.append(cleaned.message);
    }
}

QImage applyCaptureColorMode(const QImage& image, int colorMode, ColorOptimizer& optimizer, const QString& modelsRoot)
{
    if (image.isNull()) {
        return image;
    }
    return optimizer.optimize(image, doc::imaging::colorOptimizerModeForCapture(colorMode), modelsRoot);
}

// Dropping null images here is what lets the caller detect a failed side by comparing the number
// of pages with the number expected.
void appendCaptureJobPage(CaptureJobResult& result, const CaptureJobPage& page)
{
    if (!page.image.isNull()) {
        result.pages.append(page);
    }
}

namespace {

QString bookCancelledText()
{
    return QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "书籍处理已取消");
}

// Without a models root there is nothing to load from, so built-in values are used.
doc::imaging::PageGeometryCalibration calibrationFor(const QString& modelsRoot)
{
    if (!modelsRoot.isEmpty()) {
        return doc::imaging::loadPageGeometryCalibration(modelsRoot);
    }
    return doc::imaging::PageGeometryCalibration{0.025, 0.55, 0.55, 0.8, 0.8, 0.85, 0.04, 0.006, 64, 8, 0.008};
}

// Result of choosing the geometry. The layout says which member is filled: 0 for none, 1 for page,
// 2 for spread. segmented tells whether the segmentation step was reached, so its status is
// meaningful only when this is true.
struct SettledGeometry {
    int layout = 0;
    BookGeometry spread;
    PageRegion page;
    PageInstanceResult segmentation;
    bool segmented = false;
    QString reason;
};

// The page geometry of the still: a manual correction, the preview's, or
// the page instance model's. Empty layout when no reliable page was found.
SettledGeometry settleGeometry(const CaptureJobRequest& request, const std::atomic<bool>* cancel,
                               const std::shared_ptr<doc::vision::IPageInstanceSegmenter>& shared)
{
    SettledGeometry settled;
    const QImage& image = request.image;
    // The preview's geometry is in the coordinates of its own source image, so it can be reused
    // only when the still has exactly that size. isUsable() accepts only kinds 1 and 2, so a
    // reused layout is never 0.
    if (request.source == static_cast<int>(CaptureSource::Camera)
        && image.size() == request.previewGeometry.sourceSize && request.previewGeometry.isUsable()) {
        const PreviewPageGeometry& preview = request.previewGeometry;
        settled.layout = preview.kind;
        settled.page = preview.pageRegion;
        settled.spread = preview.bookGeometry;
        qInfo().noquote() << QStringLiteral("[vision][book] reused-preview frame=%1 version=%2 layout=%3")
                                 .arg(preview.previewRequestId)
                                 .arg(preview.version)
                                 .arg(preview.kind);
        return settled;
    }
    // The shared segmenter is preferred; a new one is created only when none was passed in and a
    // models root is known. If that gives none either, the status becomes ModelMissing.
    std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter = shared;
    if (!segmenter && !request.modelsRoot.isEmpty()) {
        segmenter = doc::vision::createPageInstanceSegmenter(request.modelsRoot);
    }
    settled.segmented = true;
    if (segmenter) {
        settled.segmentation = segmenter->segment(image, cancel);
    } else {
        settled.segmentation.status = PageInstanceStatus::ModelMissing;
        settled.segmentation.message = QCoreApplication::translate(
            "Quillo::doc-app/capture/capture_session_coordinator", "页面实例分割模型不可用");
    }
    const PageInstanceResult& segmentation = settled.segmentation;
    qInfo().noquote() << QStringLiteral("[vision][book] model=%1 version=%2 status=%3 inferenceMs=%4 pages=%5 error=%6")
                             .arg(segmentation.modelId, segmentation.modelVersion)
                             .arg(static_cast<int>(segmentation.status))
                             .arg(segmentation.elapsedMs)
                             .arg(segmentation.pages.size())
                             .arg(segmentation.message);
    settled.reason = segmentation.message;
    if (segmentation.status != PageInstanceStatus::Ok) {
        return settled;
    }
    const doc::imaging::PageGeometryCalibration calibration = calibrationFor(request.modelsRoot);
    // Keeps the first reason given. A message from the segmenter therefore wins over the more
    // general texts set below.
    const auto keepReason = [&settled](const QString& reason) {
        if (settled.reason.isEmpty()) {
            settled.reason = reason;
        }
    };
    // Two pages are fitted as a spread and one as a single page; no page or more than two leaves
    // layout at 0 with a reason.
    if (segmentation.pages.size() == 2) {
        const doc::imaging::BookSpreadFit fit =
            doc::imaging::fitBookSpreadGeometry(segmentation, image.size(), calibration);
        if (fit.error.isEmpty() && isValidBookGeometry(fit.geometry, QSize())) {
            // The fit is checked once without an image size and once against the real one. One
            // that passes only the first check leaves layout at 0 and adds no reason, so
            // noReliablePage may fall back to its general text.
            if (isValidBookGeometry(fit.geometry, image.size())) {
                settled.layout = 2;
                settled.spread = fit.geometry;
            }
        } else {
            keepReason(fit.error);
        }
    } else if (segmentation.pages.size() == 1) {
        const doc::imaging::SinglePageBoundaryFit fit =
            doc::imaging::fitSinglePageBoundary(segmentation.pages.first(), image.size(), calibration);
        if (fit.error.isEmpty() && isUsablePageRegion(fit.region, QSize())) {
            if (isUsablePageRegion(fit.region, image.size())) {
                settled.layout = 1;
                settled.page = fit.region;
            }
        } else {
            keepReason(fit.error);
        }
    } else if (segmentation.pages.isEmpty()) {
        keepReason(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                               "未识别到当前书页"));
    } else {
        keepReason(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                               "同时识别到过多页面，无法确定当前书页"));
    }
    return settled;
}

// Reports the failure and decides whether the user can correct it by hand. A segmentation that did
// not end in Ok, or one that found two pages, returns a guessed spread with needsCorrection set.
// An Ok status with any other page count, such as 0 or 3, returns a plain failure.
CaptureJobResult noReliablePage(quint64 requestId, const CaptureJobRequest& request, const SettledGeometry& settled)
{
    const QString message =
        settled.reason.isEmpty()
            ? QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "未可靠识别当前书页")
            : settled.reason;
    const PageInstanceStatus status = settled.segmentation.status;
    if (status != PageInstanceStatus::Ok || settled.segmentation.pages.size() == 2) {
        const bool modelDown = status == PageInstanceStatus::ModelMissing || status == PageInstanceStatus::ModelInvalid;
        CaptureJobResult result = makeFailedCaptureJobResult(
            requestId, request,
            static_cast<int>(modelDown ? CaptureJobStatus::BookModelUnavailable : CaptureJobStatus::BookPageUnreliable),
            message);
        result.bookLayout = 2;
        result.bookGeometry = makeFallbackBookGeometry(request.image.size(), settled.segmentation);
        result.needsCorrection = true;
        return result;
    }
    return makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::BookPageUnreliable),
                                      message);
}

} // namespace

// Runs the whole book job. Status 0 means success throughout, and failures found along the way
// replace the status or the whole result. The steps depend on their order: geometry, flattening,
// page count check, post-processing, colour, edges, merging, barcodes.
CaptureJobResult processBookCapture(quint64 requestId, const CaptureJobRequest& request,
                                    const std::shared_ptr<CaptureTaskState>& state,
                                    const std::shared_ptr<doc::vision::IPageInstanceSegmenter>& segmenter,
                                    const QElapsedTimer& jobTimer)
{
    const std::atomic<bool>& cancelled = state->cancelled;
    const auto cancelledResult = [&] {
        return makeFailedCaptureJobResult(requestId, request, static_cast<int>(CaptureJobStatus::Cancelled),
                                          bookCancelledText());
    };
    const QImage& image = request.image;
    SettledGeometry settled;
    // A manual correction bypasses both the preview and the model, and is always treated as a
    // two-page spread. It must still be valid for this image.
    if (request.manualGeometry.manuallyAdjusted) {
        if (!isValidBookGeometry(request.manualGeometry, image.size())) {
            return makeFailedCaptureJobResult(
                requestId, request, static_cast<int>(CaptureJobStatus::EmptyImage),
                QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                            "人工校正后的书脊或页面边界无效"));
        }
        settled.layout = 2;
        settled.spread = request.manualGeometry;
    } else {
        settled = settleGeometry(request, &cancelled, segmenter);
        // A cancelled segmentation also leaves layout at 0, so this test has to come first or the
        // job would be reported as an unreliable page.
        if (settled.segmented && settled.segmentation.status == PageInstanceStatus::Cancelled) {
            return cancelledResult();
        }
        if (settled.layout == 0) {
            return noReliablePage(requestId, request, settled);
        }
    }

    BookRectificationGateGuard gate;
    if (request.book.autoFlatten) {
        // Waiting in slices of 50 ms instead of blocking lets a queued job notice a cancel while
        // another job holds the permit. Jobs that only cut pages out skip the gate altogether.
        while (!bookRectificationGate().tryAcquire(1, 50)) {
            if (cancelled.load()) {
                return cancelledResult();
            }
        }
        gate.markHeld();
    }
    // The permit may arrive just after a cancel, and jobs without flattening have not looked at
    // the flag in the loop above.
    if (cancelled.load()) {
        return cancelledResult();
    }
    doc::imaging::UvDocBookRectificationEngine engine(request.modelsRoot);
    const qint64 rectifyStart = jobTimer.elapsed();
    CaptureJobPage single;
    CaptureJobPage left;
    CaptureJobPage right;
    // Makes one side of the spread, 0 for left and 1 for right. A failed side comes back with a
    // null image but keeps its warnings, which are used for the error text below.
    const auto processBookSide = [&](int side) {
        CaptureJobPage page;
        page.bookSide = side;
        if (request.book.autoFlatten) {
            const doc::imaging::BookRectificationResult rectified = engine.rectify(image, settled.spread, side);
            page.image = rectified.image;
            page.rectifyStatus = static_cast<int>(rectified.failure);
            if (!rectified.message.isEmpty()) {
                page.warnings.append(rectified.message);
            }
        } else {
            page.image = cutOutPolygon(image, side == 0 ? settled.spread.left : settled.spread.right);
        }
        applyEdgeFingerCleanup(request, page);
        return page;
    };
    if (settled.layout == 1) {
        if (request.book.autoFlatten) {
            const doc::imaging::SinglePageRectificationEngine singleEngine(request.modelsRoot, segmenter);
            const doc::imaging::SinglePageRectificationResult rectified =
                singleEngine.rectifyCapture(image, settled.page, &cancelled);
            // When the result is not reliable the image stays null, so the page is not appended
            // and the count check turns the message kept here into the job's error.
            if (rectified.isReliableSinglePage()) {
                single.image = rectified.pages.first().image;
                if (!rectified.notice.isEmpty()) {
                    single.warnings.append(rectified.notice);
                }
            } else if (!rectified.message.isEmpty()) {
                single.warnings.append(rectified.message);
            }
        } else {
            single.image = cutOutPolygon(image, unwarpBoundaryOutline(settled.page));
        }
        applyEdgeFingerCleanup(request, single);
    } else {
        // pageSelection 1 means left only and 2 means right only; other values process both. The
        // flag is read again between the sides so that a cancelled job does not start the second
        // one.
        if (request.book.pageSelection != 2) {
            left = processBookSide(0);
        }
        if (!cancelled.load() && request.book.pageSelection != 1) {
            right = processBookSide(1);
        }
    }
    const qint64 rectifyEnd = jobTimer.elapsed();
    if (cancelled.load()) {
        return cancelledResult();
    }
    // The finishing steps do not need the permit, so the next job can start flattening while this
    // one goes on.
    gate.release();

    // Despite its name, the helper serves here to build the base of a successful result, with
    // status 0 and no message.
    CaptureJobResult result = makeFailedCaptureJobResult(requestId, request, 0, QString());
    result.bookLayout = settled.layout;
    if (settled.layout == 2) {
        result.bookGeometry = settled.spread;
    } else {
        result.pageRegion = settled.page;
    }
    if (settled.layout == 1) {
        // The order of appending is the order of the output pages; a non-zero pageOrder puts the
        // right page first.
        appendCaptureJobPage(result, single);
    } else if (request.book.pageOrder != 0) {
        appendCaptureJobPage(result, right);
        appendCaptureJobPage(result, left);
    } else {
        appendCaptureJobPage(result, left);
        appendCaptureJobPage(result, right);
    }
    const int selection = request.book.pageSelection;
    // Selections 0 and 3 need both sides of a spread. With selection 3 and a failed right side,
    // one page stands against two expected, and the job fails instead of returning half a spread.
    const qsizetype expected = settled.layout == 1 ? 1 : (selection == 0 || selection == 3) ? 2 : 1;
    if (result.pages.size() != expected) {
        QStringList said;
        // Warnings are collected from the local pages, since a page that failed was never added to
        // the result.
        for (const CaptureJobPage* page : {&single, &left, &right}) {
            said += page->warnings;
        }
        result.status = static_cast<int>(CaptureJobStatus::BookPagesIncomplete);
        result.message = said.isEmpty() ? QCoreApplication::translate(
                                              "Quillo::doc-app/capture/capture_session_coordinator",
                                              "书籍拆页或曲面展平失败")
                                        : said.join(QStringLiteral("；"));
        result.pages.clear();
        return result;
    }

    // Finishing: post-processing, orientation, colour and clean-up, edges, merging, barcodes.
    QElapsedTimer stage;
    stage.start();
    CapturePostProcessOptions options = request.postProcess;
    // Border removal is turned off for book pages whatever the request says; the other options
    // pass through unchanged.
    options.removeBorder = false;
    const bool merging = settled.layout == 2 && selection == 3;
    bool blankSeen = false;
    QList<CaptureJobPage> kept;
    for (CaptureJobPage page : std::as_const(result.pages)) {
        const CapturePostProcessResult post = CapturePostProcessor().postProcessCapturedPage(page.image, options);
        if (!post.image.isNull()) {
            page.image = post.image;
        }
        page.warnings += post.warnings;
        // A blank page is normally dropped, but when merging it stays, because the join below
        // needs both sides.
        if (post.blankPage) {
            blankSeen = true;
            if (!merging) {
                continue;
            }
        }
        kept.append(page);
    }
    const qint64 postMs = stage.elapsed();
    // If each page was dropped as blank, the job ends with status 0, blankPage set and no images.
    if (kept.isEmpty() && blankSeen) {
        result.pages.clear();
        result.blankPage = true;
        return result;
    }
    result.pages = kept;

    stage.restart();
    qint64 cleanupMs = 0;
    ColorOptimizer optimizer;
    for (CaptureJobPage& page : result.pages) {
        if (cancelled.load()) {
            return cancelledResult();
        }
        // Orientation comes before the copy is taken, so cleanupBookPage receives two pictures
        // turned the same way, one before and one after the colour step.
        page.image = autoOrientCapturePage(page.image, request, nullptr);
        const QImage beforeColour = page.image;
        if (request.applyColorMode) {
            page.image = applyCaptureColorMode(page.image, request.colorMode, optimizer, request.modelsRoot);
        }
        if (request.book.fingerRemoval == 1) {
            QElapsedTimer cleanup;
            cleanup.start();
            const doc::imaging::FingerRemovalResult cleaned =
                doc::imaging::cleanupBookPage(beforeColour, page.image, request.modelsRoot);
            if (cleaned.applied) {
                page.image = cleaned.image;
            }
            if (!cleaned.message.isEmpty()) {
                page.warnings.append(cleaned.message);
            }
            cleanupMs += cleanup.elapsed();
        }
    }
    // Clean-up runs inside the same loop, so its time is subtracted: 900 ms in all with 300 ms of
    // clean-up logs 600 ms for colour, orientation included.
    const qint64 colorMs = stage.elapsed() - cleanupMs;

    stage.restart();
    for (CaptureJobPage& page : result.pages) {
        page.image = adjustCaptureEdges(page.image, request.book.cropWidthOffset, request.book.cropHeightOffset);
        page.image = applyCaptureCustomOptions(page.image, request);
    }
    const qint64 customMs = stage.elapsed();

    if (merging) {
        // Sides are found by bookSide, not by index, because pageOrder may have put the right page
        // first. The pointers refer into result.pages, so everything needed from them must be read
        // before the list is cleared.
        const auto sideOf = [&](int side) -> const CaptureJobPage* {
            const auto found = std::find_if(result.pages.cbegin(), result.pages.cend(),
                                            [side](const CaptureJobPage& page) { return page.bookSide == side; });
            return found == result.pages.cend() ? nullptr : &*found;
        };
        const CaptureJobPage* leftPage = sideOf(0);
        const CaptureJobPage* rightPage = sideOf(1);
        if (leftPage && rightPage) {
            CaptureJobPage merged;
            merged.image = joinImagesSideBySide(leftPage->image, rightPage->image, request.book.pageOrder != 0);
            merged.warnings = leftPage->warnings + rightPage->warnings;
            // Both sides can raise the same warning, which should appear once on the joined page.
            merged.warnings.removeDuplicates();
            result.pages.clear();
            if (merged.image.isNull()) {
                result.status = static_cast<int>(CaptureJobStatus::BookPagesIncomplete);
                result.message = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                             "左右书页合并失败");
            } else {
                result.pages.append(merged);
            }
        }
    }

    stage.restart();
    // Barcodes are read last, from the final images, so a merged spread is searched as one
    // picture. A failed merge has set the status and skips this.
    if (result.status == 0 && isCaptureBarcodeRecognitionEnabled(request)) {
        for (CaptureJobPage& page : result.pages) {
            page.barcodes = recognizeCaptureBarcodes(page.image, request.custom, page.warnings);
        }
    }
    const qint64 barcodeMs = stage.elapsed();
    qInfo().noquote() << QStringLiteral("[PERF][book-process] requestId=%1 pages=%2 rectify=%3ms post=%4ms color=%5ms "
                                        "custom=%6ms barcode=%7ms total=%8ms")
                             .arg(requestId)
                             .arg(result.pages.size())
                             .arg(rectifyEnd - rectifyStart)
                             .arg(postMs)
                             .arg(colorMs)
                             .arg(customMs)
                             .arg(barcodeMs)
                             .arg(jobTimer.elapsed());
    if (result.status == 0 && !blankSeen) {
        // A spread with selection 0 must end with two pages; a merge, a single side or a single
        // page must end with one. The check is skipped once a blank page was seen, as dropping it
        // lowers the count legitimately.
        const qsizetype wanted = settled.layout == 2 && selection == 0 ? 2 : 1;
        if (result.pages.size() != wanted) {
            result.status = static_cast<int>(CaptureJobStatus::BookPagesIncomplete);
            result.message = QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator",
                                                         "书籍处理未生成预期页面");
            result.pages.clear();
        }
    }
    // The limit is compared only after the work is done, so a late result is replaced, not
    // interrupted. A timeoutMs of 0 or less turns the limit off.
    if (request.timeoutMs > 0 && jobTimer.elapsed() > request.timeoutMs) {
        result = makeFailedCaptureJobResult(
            requestId, request, static_cast<int>(CaptureJobStatus::TimedOut),
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_coordinator", "书籍曲面处理超时"));
    }
    return result;
}
