#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/images/image_read_service.h"
#include "doc-audit/device_audit_manager.h"
#include "doc-domain/records/value_rules.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/resources/image_pixel_lease.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/capturesoundplayer.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

namespace {

int captureTimeoutMs(int mode, const QSize& size, int regions)
{
    if (mode == int(CaptureMode::Book)) {
        return 45000;
    }
    const double pixels = qMax(1.0, double(size.width()) * size.height());
    const int c = qMin(18000, qMax(3000, int(1000 * std::ceil(pixels / 1000000.0))));
    if (mode == int(CaptureMode::Region)) {
        return qMin(45000, 12000 + c + 2000 * (qMax(1, regions) - 1));
    }
    return 12000 + c;
}

} // namespace

int cameraColorModeFromKey(const QString& key)
{
    if (key == QLatin1String("auto_optimize")) {
        return 8;
    }
    if (key == QLatin1String("smart_enhance") || key == QLatin1String("auto")) {
        return 0;
    }
    static const QHash<QString, int> modes = {{QStringLiteral("gray"), 3},       {QStringLiteral("bw"), 2},
                                              {QStringLiteral("enhance"), 1},    {QStringLiteral("seal"), 4},
                                              {QStringLiteral("id_texture"), 5}, {QStringLiteral("ancient"), 6},
                                              {QStringLiteral("none"), 7}};
    return modes.value(key, 8);
}

QPolygonF mapOutlineToImage(const QPolygonF& outline, const QSize& from, const QSize& to)
{
    if (outline.size() != 4 || from.isEmpty() || to.isEmpty()) {
        return {};
    }
    const double a = double(from.width()) / from.height();
    const double b = double(to.width()) / to.height();
    if (std::abs(a - b) > 0.01 * a) {
        return {};
    }
    return QTransform::fromScale(double(to.width()) / from.width(), double(to.height()) / from.height()).map(outline);
}

void CameraCapturePage::triggerCapture()
{
    if (capturing_ || stillPending_ || clearPending_) {
        return;
    }
    if (inFlight_ >= 3) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已有 3 张正在处理，请等待任意一张完成后继续拍摄。"), false);
        return;
    }
    const bool secondary = isSecondaryCameraSelected();
    const int mode = secondary ? int(CaptureMode::Original) : currentCaptureMode();
    if (mode == int(CaptureMode::Duplex) && duplexFrontSequence_ >= 0 && duplexBackSequence_ >= 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前正反面正在处理，合成完成后可拍摄下一组。"), false);
        return;
    }
    if (deviceId_.isEmpty()) {
        pendingInsertRow_ = -1;
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "请先选择高拍仪设备。"), true);
        return;
    }
    QString error;
    if (!coordinator_->ensureOutputDirectory(&error)) {
        pendingInsertRow_ = -1;
        showStatusMessage(error, true);
        outputBar_->setSaveStatus(error, true);
        return;
    }
    if (mode == int(CaptureMode::Region) && panel_->cameraSelections().isEmpty()) {
        pendingInsertRow_ = -1;
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "请先在实时预览中拖拽选区。"), true);
        return;
    }
    const qint64 now = previewAnalysisClockMs();
    shotPageGeometry_ = {};
    // With live recognition off there is no outline to wait for: the job
    // then finds the pages on the photo itself.
    const bool useBookOutline = mode == int(CaptureMode::Book) && settings_.book.livePreviewRecognition;
    if (useBookOutline) {
        if (!trustedBookOutline_.isFresh(now, 3000) || trustedBookOutline_.sourceSize != analysisFrameSize_) {
            pendingInsertRow_ = -1;
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前没有可信的书页轮廓，请保持书本不动，等待识别完成。"), true);
            return;
        }
        shotPageGeometry_ = trustedBookOutline_;
    }
    shotQuads_ = {};
    shotRegions_.clear();
    shotRegionPreviewSize_ = QSize();
    if ((mode == int(CaptureMode::IdCard) || mode == int(CaptureMode::Duplex)) && liveDetection_.analysisStamp > 0
        && now - liveDetection_.analysisStamp <= 3000 && !liveDetection_.quads.isEmpty()
        && liveDetection_.sourceSize.isValid()) {
        shotQuads_ = liveDetection_;
        const bool all = mode == int(CaptureMode::IdCard) && settings_.flatMultiTarget;
        if (!all) {
            const int index = liveDetection_.selectedIndex;
            shotQuads_.quads = index >= 0 && index < liveDetection_.quads.size()
                                   ? QList<QPolygonF>{liveDetection_.quads.at(index)}
                                   : QList<QPolygonF>{};
            shotQuads_.selectedIndex = shotQuads_.quads.isEmpty() ? -1 : 0;
        }
    }
    if (mode == int(CaptureMode::Region)) {
        shotRegions_ = panel_->cameraSelections();
        shotRegionPreviewSize_ = lastFrameSize_;
    }
    shotMode_ = mode;
    shotSecondary_ = secondary;
    // An interpolated size: the camera delivers its native size and the
    // keep-original page is stored enlarged to the chosen one.
    shotTargetSize_ = QSize();
    if (mode == int(CaptureMode::Original)) {
        const QSize open = resolveOpenResolution(selectedPreviewResolution_);
        if (open != selectedPreviewResolution_
            && (!open.isValid() || open == lastFrameSize_ || open.transposed() == lastFrameSize_)) {
            shotTargetSize_ = selectedPreviewResolution_;
        }
    }
    if (useBookOutline) {
        bookAnalyzer_->setPaused(true);
    }
    if (!createCapturePlaceholder()) {
        bookAnalyzer_->setPaused(false);
        return;
    }
    capturing_ = true;
    updateShutterButton(true);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在拍照…"), false);
    camera_->captureStillImage();
}

void CameraCapturePage::captureAtInsertPosition(int row)
{
    pendingInsertRow_ = row;
    triggerCapture();
}

void CameraCapturePage::retakePage(int row)
{
    if (capturing_ || stillPending_ || !queue_ || row < 0 || row >= queue_->count()) {
        return;
    }
    // The old page stays until the new one has arrived: a shot that cannot
    // start, fails or comes back blank must not cost the user the page.
    const CaptureItem old = queue_->itemAt(row);
    pendingInsertRow_ = row;
    triggerCapture();
    if (stillPending_ && placeholderSequence_ >= 0) {
        retakes_.insert(placeholderSequence_, old);
    }
    pendingInsertRow_ = -1;
}

void CameraCapturePage::settleRetakes()
{
    if (!queue_) {
        return;
    }
    for (const int sequence : retakes_.keys()) {
        // Removing a page changes the list and settles again from inside.
        if (!retakes_.contains(sequence)) {
            continue;
        }
        const QList<CaptureItem> items = queue_->items();
        bool waiting = false;
        bool arrived = false;
        for (const CaptureItem& item : items) {
            if (item.sequence == sequence) {
                waiting = waiting || item.pending;
                arrived = arrived || (!item.pending && !item.excluded);
            }
        }
        if (waiting) {
            continue;
        }
        const CaptureItem old = retakes_.take(sequence);
        if (!arrived) {
            continue;
        }
        // Stored pages are found by id; without a session the sequence is
        // the page's only name.
        int row = queue_->rowOfPage(old.pageId);
        for (int i = 0; old.pageId.isNull() && row < 0 && i < items.size(); ++i) {
            row = items.at(i).sequence == old.sequence ? i : -1;
        }
        QString error;
        const bool removed = row < 0 || queue_->removeRow(row, &error);
        if (!removed) {
            showStatusMessage(error, true);
        }
    }
}

bool CameraCapturePage::createCapturePlaceholder()
{
    CaptureItem placeholder;
    placeholder.source = 1;
    placeholder.dpi = 200;
    placeholder.sequence = captureSequence_++;
    placeholder.pending = true;
    placeholder.taskId = QStringLiteral("camera.capturing");
    placeholder.size = lastFrameSize_;
    const int row = queue_->insertItem(pendingInsertRow_ < 0 ? queue_->count() : pendingInsertRow_, placeholder);
    pendingInsertRow_ = -1;
    if (row < 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法创建拍照处理占位，请检查缓存磁盘空间。"), true);
        return false;
    }
    placeholderSequence_ = placeholder.sequence;
    shotSessionId_ = sessionId_;
    stillPending_ = true;
    return true;
}

void CameraCapturePage::handleStillImageCaptured(const QImage& image, bool usedStillCapture)
{
    Q_UNUSED(usedStillCapture);
    if (!stillPending_) {
        return;
    }
    stillPending_ = false;
    capturing_ = false;
    if (image.isNull()) {
        failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪静态拍照没有返回图像"));
        return;
    }
    if (shotSessionId_ != sessionId_) {
        failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照所属会话已变更，未将照片写入新的采集会话。"));
        return;
    }
    if (captureSoundEnabled_) {
        soundPlayer_->play();
    }
    submitCapturedImage(image);
    if (!isVisible()) {
        camera_->closeDevice();
        deviceOpen_ = false;
    }
}

bool CameraCapturePage::submitCapturedImage(const QImage& image)
{
    if (image.isNull()) {
        failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "没有获取到照片，请重试。"));
        return false;
    }
    const int mode = shotMode_;
    CaptureJobRequest request;
    request.source = int(CaptureSource::Camera);
    request.mode = mode;
    request.image = image;
    request.requestedResolution = shotTargetSize_;
    shotTargetSize_ = QSize();
    request.dpi = mode == int(CaptureMode::Duplex) ? qBound(72, settings_.duplex.outputPpi, 1200) : 200;
    int sequence = -1;
    bool reused = false;
    if (placeholderSequence_ >= 0 && shotSessionId_ == sessionId_) {
        if (queue_->itemAt(0).sequence != placeholderSequence_) {
            bool found = false;
            for (const CaptureItem& item : queue_->items()) {
                found = found || item.sequence == placeholderSequence_;
            }
            if (!found) {
                placeholderSequence_ = -1;
                showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照占位页已被删除，本次返回的照片不会重新加入队列。"), true);
                updateShutterButton(false);
                return false;
            }
        }
        sequence = placeholderSequence_;
        reused = true;
    } else {
        sequence = captureSequence_++;
    }
    request.sequence = sequence;
    if (mode == int(CaptureMode::Region)) {
        const double p = shotRegionPreviewSize_.isValid() && shotRegionPreviewSize_.height() > 0
                             ? double(shotRegionPreviewSize_.width()) / shotRegionPreviewSize_.height()
                             : 0.0;
        const double q = double(image.width()) / qMax(1, image.height());
        if (p <= 0 || std::abs(p - q) / qMax(p, 0.01) > 0.01) {
            failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照画面与当前预览比例不一致，请选择相同比例的分辨率后重试。"));
            return false;
        }
        for (const QRectF& r : std::as_const(shotRegions_)) {
            const QRect rect = QRect(qRound(r.x() * image.width()), qRound(r.y() * image.height()),
                                     qRound(r.width() * image.width()), qRound(r.height() * image.height()))
                                   .intersected(image.rect());
            if (!rect.isEmpty()) {
                request.regions.append(rect);
            }
        }
        if (!request.regions.isEmpty()) {
            request.region = request.regions.first();
        }
    }
    request.colorMode = cameraColorModeFromKey(currentColorMode());
    request.applyColorMode = true;
    request.postProcess.autoCrop = mode == int(CaptureMode::IdCard) || mode == int(CaptureMode::Duplex)
                                   || mode == int(CaptureMode::Document);
    request.postProcess.removeBorder = false;
    request.postProcess.removeBorderStrength = 0.0;
    request.postProcess.qualityCheck = false;
    if (mode == int(CaptureMode::IdCard) || mode == int(CaptureMode::Duplex)) {
        QList<QPolygonF> mapped;
        for (const QPolygonF& quad : std::as_const(shotQuads_.quads)) {
            const QPolygonF inPhoto = mapOutlineToImage(quad, shotQuads_.sourceSize, image.size());
            if (inPhoto.size() == 4) {
                mapped.append(inPhoto);
            }
        }
        if (mode == int(CaptureMode::IdCard) && !shotQuads_.quads.isEmpty() && mapped.size() != shotQuads_.quads.size()) {
            failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照画面与当前预览比例不一致，请选择相同比例的分辨率后重试。"));
            return false;
        }
        if (shotQuads_.stableFrames > 1 && shotQuads_.overlap >= 0.92 && shotQuads_.drift <= 0.008
            && !mapped.isEmpty()) {
            request.previewQuads = shotQuads_;
            request.previewQuads.quads = mapped;
            request.previewQuads.sourceSize = image.size();
            request.previewQuads.selectedIndex = 0;
        }
        request.postProcess.shownQuads = mapped;
        if (!mapped.isEmpty()) {
            request.postProcess.fallbackQuad = mapped.first();
        }
    }
    request.postProcess.autoOrient = optionBoxes_.value(0) && optionBoxes_.value(0)->isChecked()
                                     && settings_.custom.autoRotate
                                     && isCaptureOptionAllowed(mode, int(CaptureOptionKind::Rotation),
                                                               settings_.book.pageSelection);
    request.postProcess.detectBlank = settings_.custom.deleteBlank
                                      && isCaptureOptionAllowed(mode, int(CaptureOptionKind::DeleteBlank),
                                                                settings_.book.pageSelection);
    request.postProcess.blankStrength = qBound(-50, settings_.custom.blankStrengthAdjustment, 50);
    request.cropWidthOffset = settings_.flatCropWidthOffset;
    request.cropHeightOffset = settings_.flatCropHeightOffset;
    request.cornerWhitespace = settings_.flatCornerWhitespace;
    request.multiTarget = settings_.flatMultiTarget;
    request.straighten = settings_.documentStraighten;
    request.straightenPasses = settings_.documentStraightenPasses;
    request.book = settings_.book;
    request.duplex = settings_.duplex;
    request.regionSelections = shotRegions_;
    request.regionLock = settings_.regionLock;
    request.regionKeepAspect = settings_.regionKeepAspect;
    request.regionRemember = settings_.regionRemember;
    request.regionMultiTarget = settings_.regionMultiTarget;
    request.custom = settings_.custom;
    if (mode == int(CaptureMode::Book) && settings_.book.livePreviewRecognition) {
        if (!shotPageGeometry_.isUsable()) {
            failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍摄时显示的书页轮廓已失效，请重新识别后拍摄。"));
            return false;
        }
        const QSize source = shotPageGeometry_.sourceSize;
        const double s = double(source.width()) / qMax(1, source.height());
        const double q = double(image.width()) / (image.height() < 2 ? 1 : image.height());
        if (std::abs(s - q) / qMax(s, 0.01) > 0.01) {
            qInfo().noquote() << "[CameraCapturePage] book preview geometry requires still-image redetection: preview="
                              << source << "still=" << image.size();
        } else {
            const QTransform scale = QTransform::fromScale(double(image.width()) / source.width(),
                                                           double(image.height()) / source.height());
            PreviewPageGeometry mapped = shotPageGeometry_;
            if (mapped.kind == 1) {
                mapped.pageRegion = mapped.pageRegion.mapped(scale);
            } else {
                mapped.bookGeometry = mapped.bookGeometry.mapped(scale);
            }
            mapped.sourceSize = image.size();
            if (mapped.isUsable()) {
                request.previewGeometry = mapped;
            }
        }
    }
    shotPageGeometry_ = {};
    request.modelsRoot = cachedModelDirectory();
    request.timeoutMs = captureTimeoutMs(mode, image.size(), int(request.regions.size()));
    shotQuads_ = {};
    shotRegions_.clear();

    ++inFlight_;
    if (!reused) {
        CaptureItem item;
        item.source = 1;
        item.dpi = request.dpi;
        item.sequence = sequence;
        item.pending = true;
        item.taskId = QStringLiteral("camera.processing");
        item.size = image.size();
        if (queue_->insertItem(queue_->count(), item) < 0) {
            --inFlight_;
            bookAnalyzer_->setPaused(false);
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法创建拍照处理占位。"), true);
            return false;
        }
    }
    PendingCameraCapture pending;
    pending.sequence = sequence;
    pending.mode = mode;
    pending.dpi = request.dpi;
    pending.duplex = request.duplex;
    pending.regionCount = int(request.regions.size());
    pending.capturedAt = QDateTime::currentDateTimeUtc();
    pending.stillImage = image;
    bool setFront = false;
    if (mode == int(CaptureMode::Duplex)) {
        if (duplexFrontSequence_ < 0) {
            pending.duplexFront = true;
            duplexFrontSequence_ = sequence;
            duplexPairOptions_ = request.duplex;
            setFront = true;
        } else {
            duplexBackSequence_ = sequence;
        }
    }
    const quint64 requestId = coordinator_->submit(request);
    bookAnalyzer_->setPaused(false);
    if (requestId != 0) {
        pendingCaptures_.insert(requestId, pending);
        if (reused) {
            placeholderSequence_ = -1;
            shotSessionId_ = QUuid();
        }
        updateShutterButton(false);
        showStatusMessage(inFlight_ < 3 ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已拍摄并加入处理队列，可以继续拍摄。") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已加入处理队列，当前队列已满。"),
                          false);
        return true;
    }
    --inFlight_;
    if (mode == int(CaptureMode::Duplex)) {
        (setFront ? duplexFrontSequence_ : duplexBackSequence_) = -1;
    }
    if (!reused) {
        queue_->removeBySequence(sequence);
    }
    failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前拍摄图像超过 384 MB 在途内存预算，请等待处理中页面完成后重试。"));
    return false;
}

void CameraCapturePage::failPendingCapture(const QString& message)
{
    const int sequence = placeholderSequence_;
    const QUuid sessionId = shotSessionId_;
    placeholderSequence_ = -1;
    shotSessionId_ = QUuid();
    stillPending_ = false;
    capturing_ = false;
    shotQuads_ = {};
    shotRegions_.clear();
    shotRegionPreviewSize_ = QSize();
    shotPageGeometry_ = {};
    bookAnalyzer_->setPaused(false);
    if (optionBoxes_.size() > 6) {
        optionBoxes_.at(6)->setChecked(false);
    }
    if (sequence >= 0) {
        if (!repository_ || sessionId.isNull()) {
            queue_->removeBySequence(sequence);
        } else {
            QString error;
            if (repository_->markTaskPagesFailed(sessionId, sequence, message, &error)) {
                const doc::app::CaptureSessionRepository::Session snapshot = repository_->sessionSnapshot(sessionId);
                if (sessionId == sessionId_) {
                    for (const doc::app::CaptureSessionPage& page : snapshot.pages) {
                        if (page.summary.sequence == sequence) {
                            queue_->replaceBySequence(sequence, doc::app::makeCaptureItem(page.summary));
                            break;
                        }
                    }
                }
                emit captureSessionUpdated({snapshot.sessionId, snapshot.revision});
            } else {
                qWarning().noquote() << "[CameraCapturePage] cannot persist failed capture:" << error;
            }
        }
    }
    updateShutterButton(false);
    showStatusMessage(message, true);
}

void CameraCapturePage::recordCameraAudit(const PendingCameraCapture& pending, bool success, int physicalPages,
                                          const QString& outcome, const QString& errorCode,
                                          const QString& errorMessage, const QList<QImage>& images,
                                          const QList<CaptureSessionPage>& pages)
{
    using namespace doc::audit;
    DeviceAuditManager& audit = DeviceAuditManager::instance();
    if (!audit.isBound()) {
        return;
    }
    AuditEvent event;
    event.clientEventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    event.eventType = AuditEventType::SCAN;
    event.result = success ? AuditResult::SUCCESS : AuditResult::FAILED;
    event.clientOccurredAt = pending.capturedAt.isValid() ? pending.capturedAt : QDateTime::currentDateTimeUtc();
    event.outcomeDetail = outcome;
    event.errorCode = errorCode;
    event.errorMessage = errorMessage;
    event.physicalPageCount = qMax(0, physicalPages);
    QString name;
    for (const doc::integration::CameraDevice& device : devices_) {
        if (device.id == deviceId_) {
            name = device.description;
        }
    }
    event.externalDevice = QJsonObject{{QStringLiteral("type"), QStringLiteral("CAMERA")},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("deviceId"), deviceId_},
                                       {QStringLiteral("source"), QStringLiteral("HIGH_CAMERA")}};
    event.parameters = QJsonObject{{QStringLiteral("processingMode"), pending.mode}, {QStringLiteral("dpi"), pending.dpi}};
    if (pending.mode == int(CaptureMode::Region)) {
        event.parameters.insert(QStringLiteral("regionSelectionCount"), pending.regionCount);
    }
    QList<AuditPageImage> auditPages;
    for (const QImage& image : images) {
        auditPages.append({image, pending.dpi, QString(), QSize()});
    }
    for (const CaptureSessionPage& page : pages) {
        if (doc::domain::isNonBlank(page.imageAsset.hash)) {
            auditPages.append({QImage(), qMax(1, page.summary.dpi), page.imageAsset.path, page.imageAsset.size});
        }
    }
    QString error;
    if (!audit.submitEvent(event, auditPages, &error)) {
        qWarning().noquote() << "[CameraCapturePage] audit event not recorded:" << error;
    }
}

bool CameraCapturePage::markPageTerminal(int sequence, const QString& status, const QString& taskId,
                                         const QStringList& warnings)
{
    if (!queue_) {
        return false;
    }
    QString error;
    if (queue_->markSequenceTerminal(sequence, status, taskId, warnings, &error)) {
        return true;
    }
    if (!error.isEmpty()) {
        qWarning().noquote() << "[CameraCapturePage] terminal page update failed:" << sequence << error;
        showStatusMessage(error, true);
    }
    return false;
}

void CameraCapturePage::handleCaptureJobResult(const CaptureJobResult& result)
{
    if (result.requestId == 0 || !pendingCaptures_.contains(result.requestId)) {
        return;
    }
    const PendingCameraCapture pending = pendingCaptures_.value(result.requestId);
    if (pending.mode == int(CaptureMode::Duplex) && result.status == 0 && !result.persistedPages.isEmpty()
        && repository_ && (result.pages.isEmpty() || result.pages.first().image.isNull())) {
        readBackDuplexSide(result.requestId, result);
        return;
    }
    pendingCaptures_.remove(result.requestId);
    const QUuid sessionId = sessionId_;
    if (inFlight_ > 0) {
        --inFlight_;
    }
    const QImage original = !result.sourceImage.isNull() ? result.sourceImage : pending.stillImage;
    const auto problemItem = [&](const QString& taskId, const QString& status, const QString& warning) {
        CaptureItem item;
        item.image = original;
        item.thumbnailImage = original.isNull() ? QImage() : scaledCaptureThumbnail(original, captureThumbnailSize());
        item.source = 1;
        item.dpi = result.dpi >= 1 ? result.dpi : pending.dpi;
        item.sequence = pending.sequence;
        item.excluded = true;
        item.taskId = taskId;
        item.status = status;
        if (!warning.trimmed().isEmpty()) {
            item.warnings.append(warning);
        }
        return item;
    };
    const auto storeFailure = [](const QString& message) {
        return message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "图像写入会话缓存失败") : message;
    };
    // A shot the session could not store leaves its placeholder failed and
    // stops auto capture, which would only fail again.
    const auto failStoringShot = [&](const QString& message) {
        markPageTerminal(pending.sequence, storeFailure(message), {}, {});
        if (optionBoxes_.size() > 6) {
            optionBoxes_.at(6)->setChecked(false);
        }
        updateShutterButton(false);
        showStatusMessage(message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "图像写盘失败，已停止自动拍摄；此前页面仍已保留。") : message,
                          true);
    };
    if (pending.mode == int(CaptureMode::Duplex)) {
        applyDuplexSide(pending, result);
    } else if (result.blankPage) {
        QString error;
        const bool removed = queue_->removeBySequence(pending.sequence, &error);
        recordCameraAudit(pending, false, 1, QStringLiteral("BLANK_PAGE_EXCLUDED"), QStringLiteral("CAMERA_BLANK_PAGE"),
                          QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪采集到的页面被当前规则判定为空白页"), {});
        updateShutterButton(false);
        if (removed) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "检测到空白页，已从页面队列中删除。"), false);
        } else {
            showStatusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "空白页删除失败，原页面仍保留在队列中。") : error, true);
        }
    } else if (!result.persistedPages.isEmpty()) {
        QList<CaptureItem> items;
        for (const CaptureSessionPage& page : result.persistedPages) {
            items.append(doc::app::makeCaptureItem(page.summary));
        }
        if (items.size() == 1) {
            queue_->replaceBySequence(pending.sequence, items.first());
        } else {
            queue_->replaceSequenceWithItems(pending.sequence, items);
        }
        if (result.status == 0) {
            recordCameraAudit(pending, true, 1, QStringLiteral("SUCCESS"), {}, {}, {}, result.persistedPages);
            showStatusMessage(pending.mode == int(CaptureMode::Book) ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "书籍页面已完成处理并安全落盘。")
                                                                     : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已拍照并写入采集会话"),
                              false);
        } else {
            recordCameraAudit(pending, false, 1,
                              result.needsCorrection ? QStringLiteral("MANUAL_CORRECTION_REQUIRED")
                                                     : QStringLiteral("PROCESSING_FAILED"),
                              result.needsCorrection ? QStringLiteral("CAMERA_NEEDS_CORRECTION")
                                                     : QStringLiteral("CAMERA_PROCESSING_FAILED"),
                              result.message, {});
            const QString message = result.needsCorrection ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "书籍画面已保留，请在队列中点击校正。") : result.message;
            showStatusMessage(message, result.status != 2 && result.status != 4);
        }
        updateShutterButton(false);
    } else if (result.status == int(CaptureJobStatus::Failed) && repository_ && !sessionId.isNull()) {
        failStoringShot(result.message);
    } else if (result.status == 0 && !result.pages.isEmpty()) {
        QList<CaptureItem> items;
        for (int i = 0; i < result.pages.size(); ++i) {
            const CaptureJobPage& page = result.pages.at(i);
            CaptureItem item;
            item.image = page.image;
            item.thumbnailImage = scaledCaptureThumbnail(page.image, captureThumbnailSize());
            item.source = 1;
            item.dpi = result.dpi;
            item.sequence = i == 0 ? pending.sequence : captureSequence_++;
            item.taskId = pending.mode == int(CaptureMode::Book) ? QStringLiteral("camera.book")
                                                                 : QStringLiteral("camera.capture");
            item.status = page.warnings.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已保存") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "需检查");
            item.warnings = page.warnings;
            item.barcodes = page.barcodes;
            items.append(item);
        }
        QString error;
        if (!queue_->replaceSequenceWithItems(pending.sequence, items, &error)) {
            // The session kept only the placeholder: the shot failed, not succeeded.
            recordCameraAudit(pending, false, 1, QStringLiteral("PROCESSING_FAILED"),
                              QStringLiteral("CAMERA_PROCESSING_FAILED"), storeFailure(error), {});
            failStoringShot(error);
        } else {
            QList<QImage> images;
            for (const CaptureJobPage& page : result.pages) {
                images.append(page.image);
            }
            recordCameraAudit(pending, true, 1, QStringLiteral("SUCCESS"), {}, {}, images);
            updateShutterButton(false);
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已拍照并自动保存"), false);
        }
    } else {
        const bool boundaryLost = result.status == int(CaptureJobStatus::BoundaryNotFound) && !original.isNull();
        const bool timedOut = result.status == int(CaptureJobStatus::TimedOut) && !original.isNull();
        CaptureItem item;
        if (boundaryLost) {
            item = problemItem(QStringLiteral("camera.autocrop.failed"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "边界未识别（原图已保存）"),
                               QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "未识别到文档边界，已保存原图，请在编辑中检查或裁剪"));
        } else if (timedOut) {
            item = problemItem(QStringLiteral("camera.processing.timeout"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "处理超时（原图已保存）"), result.message);
        } else {
            item = problemItem(QStringLiteral("camera.processing.failed"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "处理失败（未保存）"), result.message);
        }
        // A kept original takes part in saving.
        if (boundaryLost || timedOut) {
            item.excluded = false;
        }
        queue_->replaceBySequence(pending.sequence, item);
        recordCameraAudit(pending, false, 1, QStringLiteral("PROCESSING_FAILED"), QStringLiteral("CAMERA_PROCESSING_FAILED"),
                          result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪采集处理失败") : result.message, {});
        updateShutterButton(false);
        if (boundaryLost) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "未识别到文档边界，已保存原图，可在编辑中继续处理。"), false);
        } else {
            showStatusMessage(result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "采集处理失败") : result.message, true);
        }
    }
    if (repository_ && !sessionId.isNull()) {
        const doc::app::CaptureSessionRepository::Session snapshot = repository_->sessionSnapshot(sessionId);
        if (!snapshot.sessionId.isNull()) {
            emit captureSessionUpdated({snapshot.sessionId, snapshot.revision});
        }
    }
    requestSave();
}

void CameraCapturePage::readBackDuplexSide(quint64 requestId, const CaptureJobResult& result)
{
    const doc::domain::ImageAssetRef asset = result.persistedPages.first().imageAsset;
    const QUuid sessionId = sessionId_;
    const auto service = doc::app::ImageReadService::forStore(repository_->assetStore());
    const auto apply = [this, requestId, sessionId, result](const doc::app::ImageReadResult& read) {
        if (sessionId_ != sessionId || !pendingCaptures_.contains(requestId)) {
            return;
        }
        CaptureJobResult copy = result;
        if (!read.pixels || read.image().isNull()) {
            copy.status = int(CaptureJobStatus::Failed);
            copy.message = read.error;
        } else {
            (pendingCaptures_.value(requestId).duplexFront ? duplexFrontLease_ : duplexBackLease_) = read.pixels;
            if (copy.pages.isEmpty()) {
                copy.pages.append(CaptureJobPage());
            }
            copy.pages.first().image = read.image();
        }
        handleCaptureJobResult(copy);
    };
    // A stored page without an image (a placeholder) has nothing to read back.
    const quint64 ticket = service && asset.isValid() ? service->requestOriginal(asset, this, apply) : 0;
    if (ticket == 0) {
        // A refused read never calls back: the side fails now instead of
        // holding its place in the shots in flight for good.
        doc::app::ImageReadResult refused;
        refused.error = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面单页读取失败");
        apply(refused);
    }
}

void CameraCapturePage::applyDuplexSide(const PendingCameraCapture& pending, const CaptureJobResult& result)
{
    const bool front = pending.duplexFront;
    const bool failed = result.status != 0 || (result.pages.isEmpty() && result.persistedPages.isEmpty());
    if (failed) {
        const QString message = result.message.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面单页处理失败") : result.message;
        if (!result.persistedPages.isEmpty()) {
            queue_->replaceBySequence(pending.sequence, doc::app::makeCaptureItem(result.persistedPages.first().summary));
        }
        markPageTerminal(pending.sequence, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "处理失败（未保存）"), QStringLiteral("camera.duplex.failed"), {message});
        duplexFailed_ = true;
        (front ? duplexFrontReady_ : duplexBackReady_) = true;
    } else {
        CaptureItem item;
        if (!result.persistedPages.isEmpty()) {
            item = doc::app::makeCaptureItem(result.persistedPages.first().summary);
        } else {
            item.image = result.pages.first().image;
            item.thumbnailImage = scaledCaptureThumbnail(item.image, captureThumbnailSize());
            item.source = 1;
            item.dpi = result.dpi >= 1 ? result.dpi : pending.dpi;
            item.sequence = pending.sequence;
        }
        item.pending = true;
        item.taskId = QStringLiteral("camera.duplex.waiting");
        item.warnings = result.pages.isEmpty() ? QStringList() : result.pages.first().warnings;
        queue_->replaceBySequence(pending.sequence, item);
        const QImage side = result.pages.isEmpty() ? QImage() : result.pages.first().image;
        if (front) {
            duplexFrontImage_ = side;
            duplexFrontReady_ = true;
        } else {
            duplexBackImage_ = side;
            duplexBackReady_ = true;
        }
        for (const QString& warning : item.warnings) {
            if (!duplexWarnings_.contains(warning)) {
                duplexWarnings_.append(warning);
            }
        }
    }
    const auto pairFailure = [this, &pending] {
        for (int sequence : {duplexFrontSequence_, duplexBackSequence_}) {
            for (const CaptureItem& item : queue_->items()) {
                if (item.sequence == sequence && sequence >= 0 && item.pending) {
                    markPageTerminal(sequence, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面合成未完成"), QStringLiteral("camera.duplex.incomplete"),
                                     {QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "另一面处理失败或合成结果未保存")});
                    break;
                }
            }
        }
        resetDuplexState();
        recordCameraAudit(pending, false, 2, QStringLiteral("DUPLEX_PROCESSING_FAILED"),
                          QStringLiteral("CAMERA_DUPLEX_FAILED"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪正反面处理未能完成"), {});
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面合成失败，已成功落盘的页面仍保留，请检查后重试。"), true);
    };
    if (duplexFrontSequence_ < 0 || duplexBackSequence_ < 0 || !duplexFrontReady_) {
        if (duplexFailed_ && duplexBackSequence_ < 0) {
            resetDuplexState();
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正面处理失败，请检查页面状态后重新拍摄。"), true);
        } else if (duplexBackSequence_ < 0) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正面已进入队列，请继续拍摄反面。"), false);
        } else {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正反面正在后台处理。"), false);
        }
    } else if (!duplexBackReady_) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正反面正在后台处理。"), false);
    } else if (duplexFailed_) {
        pairFailure();
    } else {
        const int effective = qMin(duplexSheetEffectiveDpi(duplexFrontImage_.size(), duplexPairOptions_),
                                   duplexSheetEffectiveDpi(duplexBackImage_.size(), duplexPairOptions_));
        if (effective > 0 && effective < int(std::lround(duplexPairOptions_.outputPpi * 0.85))) {
            const QString warning = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "原图像素不足，合成后的有效精度约为 %1 PPI").arg(effective);
            if (!duplexWarnings_.contains(warning)) {
                duplexWarnings_.append(warning);
            }
        }
        const QImage sheet = composeDuplexSheet(duplexFrontImage_, duplexBackImage_, duplexPairOptions_);
        CaptureItem item;
        item.image = sheet;
        item.thumbnailImage = sheet.isNull() ? QImage() : scaledCaptureThumbnail(sheet, captureThumbnailSize());
        item.source = 1;
        item.dpi = duplexPairOptions_.outputPpi;
        item.sequence = duplexFrontSequence_;
        item.taskId = QStringLiteral("camera.duplex");
        item.status = duplexWarnings_.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已保存") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "需检查");
        item.warnings = duplexWarnings_;
        if (sheet.isNull() || !queue_->replaceBySequence(duplexFrontSequence_, item)) {
            pairFailure();
        } else {
            queue_->removeBySequence(duplexBackSequence_);
            recordCameraAudit(pending, true, 2, QStringLiteral("SUCCESS"), {}, {}, {sheet});
            resetDuplexState();
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正反面已完成合成。"), false);
        }
    }
    updateShutterButton(false);
}

void CameraCapturePage::resetDuplexState()
{
    duplexFrontSequence_ = -1;
    duplexBackSequence_ = -1;
    duplexFrontReady_ = false;
    duplexBackReady_ = false;
    duplexFailed_ = false;
    duplexFrontImage_ = QImage();
    duplexBackImage_ = QImage();
    duplexWarnings_.clear();
    duplexPairOptions_ = settings_.duplex;
    duplexFrontLease_.reset();
    duplexBackLease_.reset();
}

void CameraCapturePage::clearDuplexComposition()
{
    // The waiting front is stored as a pending page: it must end as a
    // finished page with its reason, not stay pending in the session.
    if (duplexFrontSequence_ >= 0 && queue_) {
        markPageTerminal(duplexFrontSequence_, QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "双面合成已取消"), QStringLiteral("camera.duplex.cancelled"),
                         {QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "仅有单面，未加入自动保存")});
    }
    resetDuplexState();
    applyCaptureMode();
    updateShutterButton(capturing_);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已清空双面合成，请重新拍摄正面。"), false);
}

// --- sessions, saving and hand-over ---

void CameraCapturePage::startNewCaptureSession()
{
    if (!repository_) {
        return;
    }
    QString error;
    const doc::app::CaptureSessionToken token = repository_->createSession(1, &error);
    if (token.sessionId.isNull()) {
        if (!error.isEmpty()) {
            showStatusMessage(error, true);
        }
        return;
    }
    adoptSession(token);
}

void CameraCapturePage::adoptSession(const doc::app::CaptureSessionToken& token)
{
    sessionId_ = token.sessionId;
    retakes_.clear();
    handedOver_ = false;
    clearPending_ = false;
    captureSequence_ = 0;
    coordinator_->setCaptureSession(repository_, sessionId_);
    queue_->bindSession(repository_, sessionId_);
    for (const CaptureItem& item : queue_->items()) {
        captureSequence_ = qMax(captureSequence_, item.sequence + 1);
    }
    updateSessionActions();
}

doc::app::CaptureSessionToken CameraCapturePage::currentSession() const
{
    if (!repository_ || sessionId_.isNull()) {
        return {};
    }
    const auto snapshot = repository_->sessionSnapshot(sessionId_);
    return {snapshot.sessionId, snapshot.revision};
}

bool CameraCapturePage::freezeSession(doc::app::CaptureSessionToken* token)
{
    if (!repository_ || sessionId_.isNull() || !repository_->freezeSession(sessionId_)) {
        return false;
    }
    *token = currentSession();
    return !token->sessionId.isNull();
}

void CameraCapturePage::onItemsChanged()
{
    settleRetakes();
    updateSessionActions();
    updateShutterButton(capturing_);
    // Reordering, removing or rotating pages changes what the saved folder
    // must hold; the fingerprint keeps unchanged queues from saving again.
    requestSave();
}

QByteArray CameraCapturePage::computeSaveFingerprint() const
{
    if (!coordinator_) {
        return {};
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    const CaptureOutputSettings output = coordinator_->outputSettings();
    out << output.outputDirectory.trimmed() << qint32(output.format) << output.fileNameTemplate.trimmed()
        << qint32(output.assetQuality);
    const doc::app::CaptureSessionRepository::Session session =
        repository_ && !sessionId_.isNull() ? repository_->sessionSnapshot(sessionId_)
                                            : doc::app::CaptureSessionRepository::Session();
    if (!session.sessionId.isNull()) {
        for (const CaptureSessionPage& page : session.pages) {
            if (page.summary.state == int(doc::app::CapturePageState::Ready) && !page.summary.excluded
                && doc::domain::isNonBlank(page.imageAsset.hash)) {
                out << qint8(1) << page.summary.pageId << page.imageAsset.hash << qint32(page.summary.dpi);
            }
        }
    } else {
        for (const CaptureItem& item : queue_->items()) {
            if (!item.pending && !item.excluded && (!item.pageId.isNull() || !item.image.isNull())) {
                out << qint8(2) << item.pageId << qint32(item.sequence) << qint32(item.dpi) << item.size
                    << qint64(item.image.cacheKey());
            }
        }
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void CameraCapturePage::requestSave()
{
    if (!queue_ || clearPending_) {
        return;
    }
    const QList<CaptureItem> items = queue_->items();
    const bool savable = std::any_of(items.cbegin(), items.cend(), [](const CaptureItem& item) {
        return !item.pending && !item.excluded && (!item.pageId.isNull() || !item.image.isNull());
    });
    if (!savable) {
        // Files of pages the user has since removed must not stay behind.
        lastSavedFingerprint_.clear();
        coordinator_->discardOutputFiles();
        saving_ = false;
        savePending_ = false;
        waitingToConfirm_ = false;
        outputBar_->setSessionOutputFiles({});
        outputBar_->setSaveStatus(QString(), false);
        updateSessionActions();
        return;
    }
    if (saving_) {
        savePending_ = true;
        return;
    }
    const QByteArray fingerprint = computeSaveFingerprint();
    if (!fingerprint.isEmpty() && fingerprint == lastSavedFingerprint_) {
        return;
    }
    QString error;
    if (coordinator_->saveAsync(queue_->items(), &error, true)) {
        lastSavedFingerprint_ = fingerprint;
    } else if (!error.isEmpty()) {
        outputBar_->setSaveStatus(error, true);
    }
}

void CameraCapturePage::openSessionInEditor()
{
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "采集会话暂不可用。"), true);
        return;
    }
    emit openCapturedSessionRequested(token, queue_->itemAt(qMax(0, queue_->currentRow())).pageId);
}

void CameraCapturePage::onEditRequested()
{
    if (!isInsertMode() && queue_ && queue_->count() > 0) {
        openSessionInEditor();
    } else {
        emit editRequested();
    }
}

void CameraCapturePage::openPageInEditor(int row)
{
    if (isInsertMode() || row < 0 || row >= queue_->count()) {
        return;
    }
    const CaptureItem item = queue_->itemAt(row);
    if (item.excluded || item.pending) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前页未参与保存，暂时不能打开编辑。"), true);
        return;
    }
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "采集会话暂不可用。"), true);
        return;
    }
    emit openCapturedSessionRequested(token, item.pageId);
}

void CameraCapturePage::insertSessionIntoDocument()
{
    const bool readyPage = std::any_of(queue_->items().cbegin(), queue_->items().cend(),
                                       [](const CaptureItem& item) { return !item.pending; });
    if (!isInsertMode() || !readyPage || capturing_ || inFlight_ > 0 || duplexFrontSequence_ >= 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "没有可插入的页面。"), true);
        return;
    }
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "没有可插入的页面。"), true);
        return;
    }
    emit insertCapturedSessionRequested(token, insertIndex_);
}

void CameraCapturePage::onQueueClearRequested()
{
    if (queue_->count() == 0) {
        return;
    }
    if (capturing_ || inFlight_ > 0 || saving_) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "仍有拍摄、处理或保存任务，请完成后再清空。"), false);
        return;
    }
    doc::app::CaptureSessionToken token;
    if (!freezeSession(&token)) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集会话不可用，无法安全清空。"), true);
        return;
    }
    requestClearSession();
}

void CameraCapturePage::requestClearSession()
{
    if (sessionId_.isNull() || clearPending_) {
        return;
    }
    clearPending_ = true;
    const doc::app::CaptureSessionToken token = currentSession();
    // A session the store no longer holds is still named, so the window can say so.
    emit clearCaptureSessionRequested(token.sessionId.isNull() ? doc::app::CaptureSessionToken{sessionId_, 0} : token);
}

void CameraCapturePage::finishAndStartNew()
{
    if (capturing_) {
        return;
    }
    if (inFlight_ > 0 || duplexFrontSequence_ >= 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "仍有页面正在处理，请等待队列完成后新建。"), false);
        return;
    }
    if (saving_) {
        waitingToConfirm_ = true;
        outputBar_->setSaveStatus(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在保存最新页面，完成后将显示保存结果…"), false);
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已接收完成操作，正在等待当前采集件保存。"), false);
        updateSessionActions();
        return;
    }
    if (outputBar_->sessionOutputFiles().isEmpty()) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集尚未成功保存，请先检查保存位置。"), true);
        return;
    }
    const int choice = outputBar_->showSavedDialog(queue_->count());
    if (choice == 2) {
        if (repository_ && !sessionId_.isNull()) {
            repository_->freezeSession(sessionId_);
        }
        coordinator_->startNewOutputFile();
        startNewCaptureSession();
        outputBar_->setSessionOutputFiles({});
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已保留上一份文件，继续拍照会生成新的输出文件。"), false);
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已开始新的采集文件"));
    } else if (choice == 1) {
        if (outputBar_->revealSavedOutput()) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已在系统文件管理器中打开保存位置，当前采集文件保持不变。"), false);
        } else {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法打开系统文件管理器，当前采集文件保持不变。"), true);
        }
    } else {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前采集文件已保存，可以继续采集。"), false);
    }
}

void CameraCapturePage::enterInsertMode(int insertIndex)
{
    insertIndex_ = qMax(0, insertIndex);
    // Inserted pages make a session of their own.
    pendingCaptures_.clear();
    if (insertModeLabel_) {
        insertModeLabel_->setText(
            QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "插入模式：采集页将插入当前文档第 %1 页后，同时按输出设置保存。").arg(insertIndex_));
        insertModeLabel_->show();
    }
    updateSessionActions();
}

void CameraCapturePage::leaveInsertMode()
{
    insertIndex_ = -1;
    if (insertModeLabel_) {
        insertModeLabel_->hide();
    }
    updateSessionActions();
}

void CameraCapturePage::handleSessionHandedOver(const QUuid& sessionId)
{
    if (!sessionId.isNull() && sessionId == sessionId_) {
        handedOver_ = true;
    }
}

void CameraCapturePage::handleSessionCleared(const QUuid& sessionId)
{
    if (!sessionId.isNull() && sessionId == sessionId_) {
        clearPending_ = false;
        if (repository_) {
            repository_->unfreezeSession(sessionId_);
        }
    }
}

bool CameraCapturePage::clearCaptureSession(const doc::app::CaptureSessionToken& token, QString* error)
{
    const auto refuse = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (!repository_ || token.sessionId.isNull() || token.sessionId != sessionId_) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "待清空的采集会话已经失效"));
    }
    const auto snapshot = repository_->sessionSnapshot(token.sessionId);
    if (snapshot.sessionId.isNull()) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "待清空的采集会话已经失效"));
    }
    // The user confirmed what the session held at that revision, not later pages.
    if (snapshot.revision != token.revision) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "待清空的采集会话已经变化"));
    }
    coordinator_->discardOutputFiles();
    QString removeError;
    if (!repository_->removeSession(token.sessionId, &removeError)) {
        return refuse(removeError);
    }
    resetDuplexState();
    startNewCaptureSession();
    outputBar_->setSessionOutputFiles({});
    if (sessionId_ == token.sessionId) {
        return refuse(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法创建新的采集文档"));
    }
    return true;
}
