#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-ui/dialogs/bookcorrectiondialog.h"
#include "doc-ui/widgets/captureresultqueue.h"

#include <QtCore/QCoreApplication>

namespace {

// The row that holds `item` now: by page id for stored pages, by sequence
// for pages kept only in memory; -1 when it is gone.
int currentRowOf(const CaptureResultQueue& queue, const CaptureItem& item)
{
    if (!item.pageId.isNull()) {
        return queue.rowOfPage(item.pageId);
    }
    const QList<CaptureItem> items = queue.items();
    for (int row = 0; row < items.size(); ++row) {
        if (item.sequence >= 0 && items.at(row).sequence == item.sequence) {
            return row;
        }
    }
    return -1;
}

} // namespace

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
    QImage image = item.originalImage;
    if (image.isNull() && repository_ && !sessionId_.isNull() && !item.pageId.isNull()) {
        image = repository_->pageOriginalImage(sessionId_, item.pageId);
    }
    if (image.isNull()) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法读取书籍原图，暂不能校正。"), true);
        return;
    }
    BookCorrectionDialog dialog(image, item.bookGeometry, this);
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
    const CaptureItem before = queue_->itemAt(row);
    BookCaptureSettings options = settings_.book;
    options.pageSelection = item.bookSelection;
    const int sequence = item.sequence >= 0 ? item.sequence : captureSequence_++;
    CaptureItem placeholder = before;
    placeholder.sequence = sequence;
    placeholder.pending = true;
    placeholder.excluded = false;
    placeholder.taskId = QStringLiteral("camera.book.correcting");
    placeholder.status.clear();
    placeholder.warnings.clear();
    if (!queue_->replaceItem(row, placeholder)) {
        return;
    }
    if (!resubmitManualCorrection(image, dialog.correctedGeometry(), options, sequence)) {
        // The page goes back to what it was, so it can be corrected again.
        const int placeholderRow = currentRowOf(*queue_, placeholder);
        if (placeholderRow >= 0) {
            queue_->replaceItem(placeholderRow, before);
        }
    }
}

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
    request.timeoutMs = 12000;

    PendingCameraCapture pending;
    pending.sequence = sequence;
    pending.mode = int(CaptureMode::Book);
    pending.dpi = 200;
    pending.capturedAt = QDateTime::currentDateTimeUtc();
    pending.stillImage = image;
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
