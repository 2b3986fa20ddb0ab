/*
 * Sends a stored or in-memory book page through processing again with manually corrected borders,
 * and keeps the live page outline shown over the preview. Preview frames go to an analyzer at
 * intervals and its results come back separately; both sides meet in contourTracker_ and
 * trustedBookOutline_. A book shot copies that trusted outline when live recognition is on, so
 * clearing or replacing it decides whether the shot can start. A correction first swaps the page
 * for a pending placeholder, then submits the job, and puts the old page back if the job is
 * refused.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-ui/dialogs/bookcorrectiondialog.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace {

// The row that holds `item` now: by page id for stored pages, by sequence
// for pages kept only in memory; -1 when it is gone.
int currentRowOf(const CaptureResultQueue& queue, const CaptureItem& item)
{
    return !item.pageId.isNull() ? queue.rowOfPage(item.pageId) : queue.rowOfSequence(item.sequence);
}

} // namespace

// The record and the queue row are marked pending before the job is submitted, so that its result
// meets a row which already carries the new sequence.
void CameraCapturePage::handleBookCorrectionRequest(int index, const CaptureItem& item)
{
    Q_UNUSED(index);
    if (capturing_ || !item.hasBookGeometry) {
        return;
    }
    // Checked before the dialog: results keep arriving while it is open.
    if (inFlight_ >= 3) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "处理队列已满，请稍后再提交人工校正。"), false);
        return;
    }
    // The item may come without its original image; a stored page can then still be read from the
    // session, while a page kept in memory has no second source.
    QImage image = item.originalImage;
    if (image.isNull() && repository_ && !sessionId_.isNull() && !item.pageId.isNull()) {
        image = repository_->pageOriginalImage(sessionId_, item.pageId);
    }
    if (image.isNull()) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法读取书籍原图，暂不能校正。"), true);
        return;
    }
    BookCorrectionDialog dialog(image, item.bookGeometry, this);
    // Nothing has been changed up to here, so leaving the dialog without accepting needs no undo.
    if (dialog.exec() != 1) {
        return;
    }
    // The queue may have changed while the dialog was open, so the row the
    // request came with can hold another page by now.
    const int row = currentRowOf(*queue_, item);
    if (row < 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "要校正的页面已不在队列中，未提交人工校正。"), true);
        return;
    }
    // Read from the queue now rather than taken from the request: this copy goes back into the row
    // if the submit is refused.
    const CaptureItem before = queue_->itemAt(row);
    BookCaptureSettings options = settings_.book;
    // The page selection comes from the page being corrected, the other book options from the
    // current settings.
    options.pageSelection = item.bookSelection;
    // Both pages of a spread carry their shot's sequence, and a result
    // replaces every page of its sequence: the corrected page takes a
    // sequence of its own, so its result replaces it and not its neighbour.
    const int sequence = captureSequence_++;
    CaptureItem placeholder = before;
    placeholder.sequence = sequence;
    placeholder.pending = true;
    placeholder.excluded = false;
    placeholder.taskId = QStringLiteral("camera.book.correcting");
    placeholder.status.clear();
    placeholder.warnings.clear();
    // Keeps the record as it was for the undo below. Its page id stays null when there is no
    // record, which tells the undo that nothing has to be written back.
    doc::app::CaptureSessionPage stored;
    if (repository_ && !sessionId_.isNull() && !before.pageId.isNull()) {
        stored = repository_->page(sessionId_, before.pageId);
        doc::app::CaptureSessionPage marked = stored;
        marked.summary.sequence = sequence;
        marked.summary.state = int(doc::app::CapturePageState::Pending);
        marked.summary.excluded = false;
        marked.summary.taskId = placeholder.taskId;
        marked.summary.status.clear();
        marked.summary.warnings.clear();
        QString error;
        // The record is written before the row changes: if that fails, the queue still shows the
        // old page and no job has been sent.
        if (stored.summary.pageId.isNull() || !repository_->updatePage(sessionId_, marked, &error)) {
            showStatusMessage(error, true);
            return;
        }
        // Rebuilt from the record so that row and record agree; the placeholder filled in above
        // serves pages without a record.
        placeholder = doc::app::makeCaptureItem(marked.summary);
    }
    if (!queue_->replaceItem(row, placeholder)) {
        return;
    }
    if (!resubmitManualCorrection(image, dialog.correctedGeometry(), options, sequence)) {
        // The page goes back to what it was, so it can be corrected again.
        if (!stored.summary.pageId.isNull()) {
            repository_->updatePage(sessionId_, stored);
        }
        // Searched with the placeholder, not with the old item: a page without an id is known to
        // the queue by its new sequence now.
        const int placeholderRow = currentRowOf(*queue_, placeholder);
        if (placeholderRow >= 0) {
            queue_->replaceItem(placeholderRow, before);
        }
    }
}

// Expects the caller to have checked the limit of three jobs and to have put a row with this
// sequence in the queue. On refusal it gives the in-flight slot back, shows the message and
// returns false; restoring the row is the caller's part.
bool CameraCapturePage::resubmitManualCorrection(const QImage& image, const doc::imaging::BookGeometry& geometry,
                                                 BookCaptureSettings options, int sequence)
{
    ++inFlight_;
    CaptureJobRequest request;
    request.source = int(CaptureSource::Camera);
    request.mode = int(CaptureMode::Book);
    request.image = image;
    request.dpi = 200;
    request.sequence = sequence;
    request.colorMode = cameraColorModeFromKey(currentColorMode());
    request.applyColorMode = true;
    request.book = std::move(options);
    request.manualGeometry = geometry;
    request.modelsRoot = cachedModelDirectory();
    // In milliseconds; an ordinary book shot gets 45000 from captureTimeoutMs.
    request.timeoutMs = 12000;

    PendingCameraCapture pending;
    pending.sequence = sequence;
    pending.mode = int(CaptureMode::Book);
    pending.dpi = 200;
    pending.capturedAt = QDateTime::currentDateTimeUtc();
    pending.stillImage = image;
    // The request is moved away here, which is why pending is filled from the parameters and not
    // from it. An id of 0 means the job was not taken.
    const quint64 requestId = coordinator_->submit(std::move(request));
    if (requestId == 0) {
        --inFlight_;
        updateShutterButton(false);
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前拍摄图像超过 384 MB 在途内存预算，请稍后重试。"), true);
        return false;
    }
    pendingCaptures_.insert(requestId, pending);
    updateShutterButton(false);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已提交人工边界处理，可以继续拍摄。"), false);
    return true;
}

// --- live book analysis ---

void CameraCapturePage::releaseInactiveVisionModel()
{
    if (!segmenter_) {
        return;
    }
    // Has to be read before the release, so that the log line is written just for a model that was
    // in fact loaded.
    const bool loaded = segmenter_->isLoaded();
    segmenter_->releaseResources();
    if (loaded) {
        qInfo().noquote() << "[vision][page-instance] released inactive camera model";
    }
}

// Runs per preview frame: it moves the held outline along with the tracker, submits the frame if
// an analysis is due, and draws what is known so far. It does not wait for the analysis, whose
// result arrives in onBookAnalysis and shows on a later frame.
void CameraCapturePage::showBookPreviewFrame(const QImage& frame)
{
    const QString title = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "曲面书籍实时预览");
    // Everything left from earlier analyses is dropped, including a half-confirmed page kind, so
    // that switching recognition on again starts from nothing.
    if (!settings_.book.livePreviewRecognition) {
        bookAnalyzer_->reset();
        contourTracker_.reset();
        trustedBookOutline_ = {};
        pendingPageKind_ = 0;
        pendingPageKindCount_ = 0;
        pageMaskImages_.clear();
        releaseInactiveVisionModel();
        panel_->setRegionSelectionEnabled(false);
        panel_->setCameraHeader(title, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "实时边界识别已关闭"));
        panel_->showFrameWithBookAnalysis(frame, {}, {});
        return;
    }
    const QSize size = frame.size();
    // The tracker smooths the outline between analyses; the trusted copy
    // follows it while it belongs to this frame size.
    if (trustedBookOutline_.kind == 1 && contourTracker_.hasDocumentResult(size)) {
        const PageRegion& region = contourTracker_.stabilizeDocumentResult(size);
        // Outline coordinates belong to one frame size; without this check a shape measured in
        // another size could slip into the trusted outline.
        if (size == trustedBookOutline_.sourceSize) {
            trustedBookOutline_.pageRegion = region;
        }
    } else if (contourTracker_.hasBookResult(size)) {
        const BookGeometry& book = contourTracker_.stableBookResult(size);
        if (size == trustedBookOutline_.sourceSize) {
            trustedBookOutline_.bookGeometry = book;
        }
    }
    // Due at once for a new frame size, otherwise after 400 ms. onBookAnalysis restarts the clock,
    // so the pause counts from the last accepted result: a frame sent at 0 and answered at 150
    // makes the next one due at 550.
    if (size != analysisFrameSize_ || !analysisClock_.isValid() || analysisClock_.elapsed() > 399) {
        // On 0 the size and clock stay as they were and the next frame tries again. The size is
        // noted because results for any other size are dropped.
        if (bookAnalyzer_->submit(frame) != 0) {
            analysisFrameSize_ = size;
            analysisClock_.start();
        }
    }
    panel_->setRegionSelectionEnabled(false);
    QString hint;
    // The same 3000 ms limit as in triggerCapture, so the hint stops promising a photo when the
    // shot would be refused for an old outline.
    if (trustedBookOutline_.isFresh(previewAnalysisClockMs(), 3000) && size == trustedBookOutline_.sourceSize) {
        hint = trustedBookOutline_.kind == 1
                   ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "已识别曲面单页，可以采集")
                   : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "已识别真实书脊与左右当前页，可以采集");
    } else if (doc::imaging::isValidBookGeometry(contourTracker_.anchorBookResult(), size)
               || doc::imaging::isUsablePageRegion(contourTracker_.smoothedDocumentResult(), size)) {
        hint = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "已检测到页面，正在确认页面类型");
    } else {
        hint = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "正在识别当前单页或展开双页…");
    }
    panel_->setCameraHeader(title, hint);
    if (trustedBookOutline_.kind == 1 && doc::imaging::isUsablePageRegion(contourTracker_.smoothedDocumentResult(), size)) {
        panel_->showFrameWithDocumentDetection(frame, contourTracker_.smoothedDocumentResult());
    } else {
        panel_->showFrameWithBookAnalysis(frame, contourTracker_.anchorBookResult(), pageMaskImages_);
    }
}

// Decides whether one analysis becomes the trusted outline. An unusable result clears the outline
// at once, while a usable one of the other page kind leaves the old outline standing until it is
// confirmed.
void CameraCapturePage::onBookAnalysis(const BookPreviewAnalysisResult& result)
{
    const qint64 now = previewAnalysisClockMs();
    const qint64 deliveryMs = result.completedAtMs < 1 ? 0 : qMax<qint64>(0, now - result.completedAtMs);
    // The page may have been hidden, the mode switched or the frame size changed while the
    // analysis ran; such a late result must not touch the outline or the clock.
    if (!isVisible() || currentCaptureMode() != int(CaptureMode::Book) || !settings_.book.livePreviewRecognition
        || result.sourceSize != analysisFrameSize_) {
        return;
    }
    analysisClock_.start();
    const bool spread = result.layout == int(BookPreviewLayout::BookSpread)
                        && doc::imaging::isValidBookGeometry(result.bookGeometry, result.sourceSize);
    const bool single = result.layout == int(BookPreviewLayout::SinglePage)
                        && doc::imaging::isUsablePageRegion(result.pageRegion, result.sourceSize);
    const bool usable = result.status == 0 && (spread || single);
    bool adopted = false;
    if (usable) {
        // A change between one page and a spread must be seen twice in a
        // row, so that one stray analysis does not flip the outline.
        if (!trustedBookOutline_.isUsable() || trustedBookOutline_.kind == result.layout) {
            adopted = true;
        } else if (pendingPageKind_ == result.layout) {
            // With a single page trusted, the first spread result stores its kind with count 1 and
            // is not adopted; the second finds the count above 0 and is. A single-page result in
            // between is adopted and clears the count, so the spread starts over.
            adopted = pendingPageKindCount_ > 0;
            ++pendingPageKindCount_;
        } else {
            pendingPageKind_ = result.layout;
            pendingPageKindCount_ = 1;
        }
    }
    const bool autoCaptureOn = settings_.custom.pageTurnAutoCapture;
    if (adopted) {
        PreviewPageGeometry geometry;
        geometry.kind = result.layout;
        geometry.bookGeometry = spread ? result.bookGeometry : BookGeometry();
        geometry.pageRegion = single ? result.pageRegion : PageRegion();
        geometry.sourceSize = result.sourceSize;
        geometry.previewRequestId = result.requestId;
        geometry.submittedAtMs = result.submittedAtMs;
        geometry.completedAtMs = result.completedAtMs;
        geometry.version = result.modelVersion;
        // Counted on the raw shape, before the tracker smooths it, and just for frames submitted
        // since the page change: an earlier one may still show the old page.
        if (autoCaptureOn && bookWaiting_ && geometry.submittedAtMs >= bookPageChangeTime_) {
            countBookContourFit(geometry);
        }
        if (single) {
            contourTracker_.updateDocumentResult(result.pageRegion, result.sourceSize);
        } else {
            contourTracker_.updateBookResult(result.bookGeometry, result.sourceSize);
        }
        // From here on the outline holds the tracker's shapes instead of the raw ones; the shape
        // of the other kind stays empty.
        geometry.bookGeometry = spread ? contourTracker_.anchorBookResult() : BookGeometry();
        geometry.pageRegion = single ? contourTracker_.smoothedDocumentResult() : PageRegion();
        trustedBookOutline_ = std::move(geometry);
        pendingPageKind_ = 0;
        pendingPageKindCount_ = 0;
    } else if (bookWaiting_) {
        // A result that was not adopted breaks the run of matching outlines, so counting begins
        // again.
        bookFitReference_ = {};
        bookStableFits_ = 0;
    }
    if (!usable) {
        // No page in this analysis: the outline and its hint go, rather than
        // showing a book that has left the desk.
        contourTracker_.reset();
        trustedBookOutline_ = {};
        pendingPageKind_ = 0;
        pendingPageKindCount_ = 0;
    }
    pageMaskImages_.clear();
    if (bookMaskDebug_) {
        for (const doc::vision::PageInstance& instance : result.debugInstances) {
            pageMaskImages_.append(instance.mask);
        }
    }
    switch (result.status) {
    case 0:
        showStatusMessage(usable && !adopted ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "检测到页面类型变化，正在确认，请保持书本不动。")
                          : result.layout == 1 ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已识别到曲面单页，可以拍照。")
                                               : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已识别到左右两页，可以拍照。"),
                          false);
        break;
    case 1:
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "未识别到当前页，请调整书本位置或光线"), false);
        break;
    case 2:
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "同时看到的页面过多，请只保留当前单页或一组展开双页"), false);
        break;
    // The braces are required: without them the later labels would jump past the initialisation of
    // text, which C++ does not allow.
    case 3: {
        QString text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前页轮廓不够可靠，请保持书本不动并调整摆放");
        if (bookMaskDebug_ && !result.message.isEmpty()) {
            text += QStringLiteral("：") + result.message;
        }
        showStatusMessage(text, false);
        break;
    }
    case 4:
    case 5:
    case 6:
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "暂时无法识别书页，请重试；若问题持续，可保留原图后手动裁剪。"), true);
        break;
    default:
        break;
    }
    // The message is the last argument, so a percent sign in it cannot be taken for a placeholder
    // by a later arg call.
    qInfo().noquote() << QStringLiteral("[vision][book-preview] version=%1 status=%2 inferenceMs=%3 resizeMs=%4 "
                                        "geometryMs=%5 totalMs=%6 queueMs=%7 deliveryMs=%8 error=%9")
                             .arg(result.modelVersion)
                             .arg(result.status)
                             .arg(result.inferenceMs)
                             .arg(result.preparationMs)
                             .arg(result.geometryMs)
                             .arg(result.totalMs)
                             .arg(result.queueDelayMs)
                             .arg(deliveryMs)
                             .arg(result.message);
}
