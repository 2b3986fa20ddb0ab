// The live barcode pass of the camera page: at most one reading at a time and
// about three a second on the page's own low-priority thread, its codes
// merged into the list beside the preview.

#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-recognition/barcode/zxing_wrapper.h"
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>

namespace {

constexpr qint64 kBarcodeIntervalMs = 330;
// Every fourth reading may take the reader's slower, enhanced pass.
constexpr int kEnhancedEvery = 4;
// Index of the barcode switch among the option boxes.
constexpr int kBarcodeOption = 7;

QList<doc::recognition::RecognizedBarcode> panelRows(const QList<CaptureBarcode>& codes)
{
    QList<doc::recognition::RecognizedBarcode> rows;
    rows.reserve(codes.size());
    for (const CaptureBarcode& code : codes) {
        rows.append({code.text, code.format, QRectF(code.x, code.y, code.width, code.height)});
    }
    return rows;
}

} // namespace

bool CameraCapturePage::liveBarcodeSwitchOn() const
{
    const QCheckBox* box = optionBoxes_.value(kBarcodeOption);
    return box && box->isEnabled() && box->isChecked();
}

void CameraCapturePage::scheduleLiveBarcodeRecognition(const QImage& frame)
{
    const bool enabled = liveBarcodeSwitchOn()
                         && (settings_.custom.recognizeMatrixCodes || settings_.custom.recognizeLinearCodes);
    if (!enabled || frame.isNull() || !isVisible()) {
        if (!liveBarcodes_.keys().isEmpty() || !pendingBarcodeFrame_.isNull()) {
            resetLiveBarcodeState();
        }
        return;
    }
    if (barcodeRunning_ || (barcodeClock_.isValid() && barcodeClock_.elapsed() < kBarcodeIntervalMs)) {
        pendingBarcodeFrame_ = frame;
        return;
    }
    pendingBarcodeFrame_ = QImage();
    barcodeRunning_ = true;
    barcodeClock_.start();
    const quint64 generation = barcodeGeneration_;
    ++barcodeSubmissions_;
    LiveBarcodeTaskOptions options;
    options.matrixCodes = settings_.custom.recognizeMatrixCodes;
    options.linearCodes = settings_.custom.recognizeLinearCodes;
    options.enhanced = barcodeSubmissions_ % kEnhancedEvery == 0 && settings_.custom.barcodeEnhancedRetry;

    auto* watcher = new QFutureWatcher<LiveBarcodeTaskResult>(this);
    connect(watcher, &QFutureWatcher<LiveBarcodeTaskResult>::finished, this, [this, watcher, generation] {
        const LiveBarcodeTaskResult result = watcher->result();
        watcher->deleteLater();
        finishLiveBarcodeTask(result, generation);
    });
    watcher->setFuture(QtConcurrent::run(&barcodePool_, [frame, options, shown = liveBarcodes_.codes()] {
        const ZxingWrapper reader;
        return readLiveBarcodes(frame, options, shown, reader);
    }));
}

void CameraCapturePage::finishLiveBarcodeTask(const LiveBarcodeTaskResult& result, quint64 generation)
{
    barcodeRunning_ = false;
    if (!isVisible() || !liveBarcodeSwitchOn()) {
        return;
    }
    if (generation == barcodeGeneration_) {
        applyLiveBarcodeResults(result.codes, result.frameSize);
    }
    if (pendingBarcodeFrame_.isNull()) {
        return;
    }
    // The newest frame that waited is read once the interval is over.
    const qint64 wait = barcodeClock_.isValid() ? qMax<qint64>(0, kBarcodeIntervalMs - barcodeClock_.elapsed()) : 0;
    QTimer::singleShot(int(wait), this, [this] {
        if (barcodeRunning_ || pendingBarcodeFrame_.isNull()) {
            return;
        }
        const QImage frame = pendingBarcodeFrame_;
        pendingBarcodeFrame_ = QImage();
        scheduleLiveBarcodeRecognition(frame);
    });
}

void CameraCapturePage::applyLiveBarcodeResults(const QList<CaptureBarcode>& codes, const QSize& frameSize)
{
    const bool changed = liveBarcodes_.merge(codes);
    const QList<CaptureBarcode>& merged = liveBarcodes_.codes();
    QList<QRectF> rects;
    rects.reserve(merged.size());
    for (const CaptureBarcode& code : merged) {
        rects.append(QRectF(code.x, code.y, code.width, code.height));
    }
    if (!changed) {
        // The same codes: the list and the row the user picked stay; the
        // boxes follow the codes with the next frame.
        if (merged.isEmpty() || barcodeDismissed_) {
            return;
        }
        if (!barcodePanel_->isVisible()) {
            barcodePanel_->setResults(panelRows(merged));
        }
        panel_->setBarcodeHighlights(rects, frameSize, true, true);
        return;
    }
    barcodeDismissed_ = false;
    if (merged.isEmpty()) {
        barcodePanel_->clearResults();
        panel_->clearBarcodeHighlights();
        return;
    }
    barcodePanel_->setResults(panelRows(merged));
    panel_->setBarcodeHighlights(rects, frameSize, true, false);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已识别到 %1 个条码。")
                          .arg(merged.size()),
                      false);
}

void CameraCapturePage::resetLiveBarcodeState()
{
    // A reading still running finishes, but its result no longer applies.
    ++barcodeGeneration_;
    pendingBarcodeFrame_ = QImage();
    barcodeClock_.invalidate();
    barcodeSubmissions_ = 0;
    liveBarcodes_.clear();
    barcodeDismissed_ = false;
    if (barcodePanel_) {
        barcodePanel_->clearResults();
    }
    if (panel_) {
        panel_->clearBarcodeHighlights();
    }
}
