/*
 * Takes a photo from trigger to queued job. triggerCapture checks that a shot can start, copies
 * the outlines or regions on screen into the shot members, puts a placeholder in the queue and
 * asks the camera for a still. The copies matter because the preview moves on before the photo
 * arrives. handleStillImageCaptured then passes the photo to submitCapturedImage, which maps those
 * copies to photo pixels and submits the job. Failures go through failPendingCapture, which resets
 * the shot state and settles the placeholder. Retakes reuse the same path and remove the old page
 * once the new one is there.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/capturesoundplayer.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QDebug>
#include <QtWidgets/QCheckBox>

namespace {

// In milliseconds. Other modes get 12000 plus 1000 per started megapixel, with that second part
// held between 3000 and 18000. A 3264x2448 photo has 7.99 million pixels, which rounds up to 8 and
// gives 20000. Region mode adds 2000 for each region after the first, so three regions on that
// photo give 24000, with 45000 as the ceiling.
int captureTimeoutMs(int mode, const QSize& size, int regions)
{
    if (mode == int(CaptureMode::Book)) {
        return 45000;
    }
    // Multiplied as double so that a large photo cannot overflow int; the lower bound covers an
    // empty size.
    const double pixels = qMax(1.0, double(size.width()) * size.height());
    const int c = qMin(18000, qMax(3000, int(1000 * std::ceil(pixels / 1000000.0))));
    if (mode == int(CaptureMode::Region)) {
        return qMin(45000, 12000 + c + 2000 * (qMax(1, regions) - 1));
    }
    return 12000 + c;
}

} // namespace

// An unknown or empty key gives 8, the same as "auto_optimize", so a new key has to be added here
// before it has an effect of its own.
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

// Scales a four-point outline from preview to photo pixels, or returns an empty polygon if the two
// aspect ratios differ by more than one percent. From 1280x960 to 4000x3000 both factors are
// 3.125, so (100, 200) becomes (312.5, 625). From 1920x1080 to 4000x3000 the ratios are 1.78 and
// 1.33, and the result is empty. Callers must test for the empty case.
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

// The checks come first, then the copies, then the placeholder, and the camera last, so a shot
// that cannot start leaves no row behind. It returns nothing; callers look at stillPending_ to
// learn whether a shot is under way.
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
    // The secondary camera is shot in Original mode whatever mode the page shows.
    const int mode = secondary ? int(CaptureMode::Original) : currentCaptureMode();
    // Both sides of the current pair are taken, and there is no slot for a third photo until they
    // are released.
    if (mode == int(CaptureMode::Duplex) && duplexFrontSequence_ >= 0 && duplexBackSequence_ >= 0) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前正反面正在处理，合成完成后可拍摄下一组。"), false);
        return;
    }
    if (deviceId_.isEmpty()) {
        // The insert position belongs to this attempt; if it were kept, the next ordinary shot
        // would land there instead of at the end.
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
        // Copied now, since the trusted outline can be replaced or cleared before the photo
        // arrives.
        shotPageGeometry_ = trustedBookOutline_;
    }
    shotQuads_ = {};
    shotRegions_.clear();
    shotRegionPreviewSize_ = QSize();
    // Unlike the book outline, missing quads or quads older than three seconds do not stop the
    // shot; it goes ahead without them.
    if ((mode == int(CaptureMode::IdCard) || mode == int(CaptureMode::Duplex)) && liveDetection_.analysisStamp > 0
        && now - liveDetection_.analysisStamp <= 3000 && !liveDetection_.quads.isEmpty()
        && liveDetection_.sourceSize.isValid()) {
        shotQuads_ = liveDetection_;
        // All quads are kept just for ID cards with multi-target on; otherwise the selected one is
        // kept. With three quads and selectedIndex 2, the third becomes the sole entry and the
        // index becomes 0. An index out of range leaves no quad and -1.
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
        // The selections are fractions of the preview, so its size is kept to check later that the
        // photo has the same aspect ratio.
        shotRegionPreviewSize_ = lastFrameSize_;
    }
    shotMode_ = mode;
    shotSecondary_ = secondary;
    // An interpolated size: the camera delivers its native size and the
    // keep-original page is stored enlarged to the chosen one.
    shotTargetSize_ = QSize();
    const QSize still = stillResolution(mode);
    if (mode == int(CaptureMode::Original)) {
        const QSize open = resolveOpenResolution(selectedPreviewResolution_);
        // Set when the chosen size resolves to a different one that is either invalid or equal to
        // the still size in one of its two orientations. In other cases the target stays invalid
        // and no size is requested.
        if (open != selectedPreviewResolution_ && (!open.isValid() || open == still || open.transposed() == still)) {
            shotTargetSize_ = selectedPreviewResolution_;
        }
    }
    // The analyzer rests while the photo is taken and handed over; a shot that ends early has to
    // wake it again, as the branch below does.
    if (useBookOutline) {
        bookAnalyzer_->setPaused(true);
    }
    if (!createCapturePlaceholder()) {
        bookAnalyzer_->setPaused(false);
        return;
    }
    // Set before the camera is called, so that a reply delivered from inside the call finds the
    // state complete and can clear it.
    capturing_ = true;
    updateShutterButton(true);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在拍照…"), false);
    camera_->captureStillImage(still);
}

void CameraCapturePage::captureAtInsertPosition(int row)
{
    if (capturing_ || stillPending_ || !queue_ || queue_->count() == 0) {
        return;
    }
    // A row equal to the count is allowed and means the end of the queue. The message below counts
    // from one, so row 2 is announced as page 3.
    const int insertRow = qBound(0, row, queue_->count());
    pendingInsertRow_ = insertRow;
    triggerCapture();
    // The shot's own "正在拍照…" would hide where the page goes.
    if (stillPending_) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在拍照并插入到第 %1 页位置…").arg(insertRow + 1), false);
    }
}

void CameraCapturePage::retakePage(int row)
{
    if (capturing_ || stillPending_ || !queue_ || row < 0 || row >= queue_->count()) {
        return;
    }
    // The old page stays until the new one has arrived: a shot that cannot
    // start, fails or comes back blank must not cost the user the page.
    const CaptureItem old = queue_->itemAt(row);
    // The new page takes the old one's row and pushes the old one down, so the order is right once
    // the old page is removed.
    pendingInsertRow_ = row;
    triggerCapture();
    // Tied to the new shot's sequence, under which settleRetakes later looks for the result. If no
    // shot started, nothing is noted and the old page simply stays.
    if (stillPending_ && placeholderSequence_ >= 0) {
        retakes_.insert(placeholderSequence_, old);
    }
    // triggerCapture may return before the position is used up, and a later shot must not inherit
    // it.
    pendingInsertRow_ = -1;
}

// Removes the old page of a retake once its new page is finished. If the new page has vanished or
// is excluded, the entry is dropped and the old page stays.
void CameraCapturePage::settleRetakes()
{
    if (!queue_) {
        return;
    }
    // keys() returns a list of its own, so entries can be taken out of retakes_ inside the loop.
    for (const int sequence : retakes_.keys()) {
        // Removing a page changes the list and settles again from inside.
        if (!retakes_.contains(sequence)) {
            continue;
        }
        const QList<CaptureItem> items = queue_->items();
        bool waiting = false;
        bool arrived = false;
        // One sequence can stand for several pages, such as both halves of a spread: a single
        // pending one means wait, and a single finished one that is not excluded is enough.
        for (const CaptureItem& item : items) {
            if (item.sequence == sequence) {
                waiting = waiting || item.pending;
                arrived = arrived || (!item.pending && !item.excluded);
            }
        }
        if (waiting) {
            continue;
        }
        // Taken out before the removal below, because that removal leads back into this method and
        // would otherwise handle the same entry twice.
        const CaptureItem old = retakes_.take(sequence);
        if (!arrived) {
            continue;
        }
        // Stored pages are found by id; without a session the sequence is
        // the page's only name.
        const int row = old.pageId.isNull() ? queue_->rowOfSequence(old.sequence) : queue_->rowOfPage(old.pageId);
        QString error;
        // A row below 0 means the old page is already gone, which counts as done. If the removal
        // fails, both pages remain and the error is shown.
        const bool removed = row < 0 || queue_->removeRow(row, &error);
        if (!removed) {
            showStatusMessage(error, true);
        }
    }
}

// Reserves the queue row and sequence for a shot. The shot members are set after the insert has
// succeeded, so a failure leaves stillPending_ false and the callers see that nothing started.
bool CameraCapturePage::createCapturePlaceholder()
{
    // A session handed to the editor is frozen; a new shot reopens it, so
    // the editor sees the page arrive.
    if (repository_ && !sessionId_.isNull()) {
        QString error;
        if (!repository_->unfreezeSession(sessionId_, &error)) {
            pendingInsertRow_ = -1;
            showStatusMessage(error, true);
            return false;
        }
    }
    CaptureItem placeholder;
    placeholder.source = 1;
    placeholder.dpi = 200;
    placeholder.sequence = captureSequence_++;
    placeholder.pending = true;
    placeholder.taskId = QStringLiteral("camera.capturing");
    // The photo's size is not known yet, so the last preview frame lends its own.
    placeholder.size = lastFrameSize_;
    QString error;
    const int row =
        queue_->insertItem(pendingInsertRow_ < 0 ? queue_->count() : pendingInsertRow_, placeholder, &error);
    pendingInsertRow_ = -1;
    if (row < 0) {
        showStatusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "无法创建拍照处理占位，请检查缓存磁盘空间。") : error, true);
        completeHandOverIfIdle();
        return false;
    }
    placeholderSequence_ = placeholder.sequence;
    // Remembered so that the photo can be refused if another session has become current by the
    // time it arrives.
    shotSessionId_ = sessionId_;
    stillPending_ = true;
    if (repository_ && !sessionId_.isNull()) {
        emit captureSessionUpdated(currentSession());
    }
    return true;
}

void CameraCapturePage::handleStillImageCaptured(const QImage& image, bool usedStillCapture)
{
    // No shot is waiting, so an image that comes unasked or a second time is ignored.
    if (!stillPending_) {
        return;
    }
    stillPending_ = false;
    capturing_ = false;
    // The hide left the stream running for this photo only.
    const auto settle = qScopeGuard([this] {
        if (!isVisible()) {
            camera_->pausePreview();
        }
        completeHandOverIfIdle();
    });
    if (image.isNull()) {
        failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "高拍仪静态拍照没有返回图像"));
        return;
    }
    // failPendingCapture works with the session noted at the trigger, so the failure is recorded
    // there and the rows of the current session are left alone.
    if (shotSessionId_ != sessionId_) {
        failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照所属会话已变更，未将照片写入新的采集会话。"));
        return;
    }
    if (captureSoundEnabled_) {
        soundPlayer_->play();
    }
    // Shown after a successful submit, since it replaces the message set there; after a failure
    // the error has to stay visible.
    if (submitCapturedImage(image) && !usedStillCapture) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "设备无法单独拍照，已使用当前画面。"), false);
    }
}

// Builds the job from the shot copies, the photo and the current settings, and returns true once
// the coordinator has taken it. The shot copies are in preview coordinates and have to be
// converted before they go into the request.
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
    request.skipProcessing = shotSecondary_;
    request.image = image;
    request.requestedResolution = shotTargetSize_;
    shotTargetSize_ = QSize();
    request.dpi = mode == int(CaptureMode::Duplex) ? qBound(72, settings_.duplex.outputPpi, 1200) : 200;
    int sequence = -1;
    bool reused = false;
    if (placeholderSequence_ >= 0 && shotSessionId_ == sessionId_) {
        // The placeholder was deleted while the camera was busy, so the photo is dropped rather
        // than bringing the page back.
        if (queue_->rowOfSequence(placeholderSequence_) < 0) {
            placeholderSequence_ = -1;
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照占位页已被删除，本次返回的照片不会重新加入队列。"), true);
            updateShutterButton(false);
            return false;
        }
        sequence = placeholderSequence_;
        reused = true;
    } else {
        sequence = captureSequence_++;
    }
    request.sequence = sequence;
    if (mode == int(CaptureMode::Region)) {
        // An unknown preview size gives 0 and is refused below, because without the preview's
        // ratio there is no telling whether the fractions fit the photo.
        const double p = shotRegionPreviewSize_.isValid() && shotRegionPreviewSize_.height() > 0
                             ? double(shotRegionPreviewSize_.width()) / shotRegionPreviewSize_.height()
                             : 0.0;
        const double q = double(image.width()) / qMax(1, image.height());
        if (p <= 0 || std::abs(p - q) / qMax(p, 0.01) > 0.01) {
            failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照画面与当前预览比例不一致，请选择相同比例的分辨率后重试。"));
            return false;
        }
        for (const QRectF& r : std::as_const(shotRegions_)) {
            // Fractions become pixels: (0.25, 0.1, 0.5, 0.5) on a 4000x3000 photo gives x 1000, y
            // 300, width 2000, height 1500. Clipping keeps the rectangle inside the photo, and one
            // that ends up empty is skipped.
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
        // An ID card shot fails if any of its quads cannot be mapped, as a card shown in the
        // preview would be missed. A duplex shot goes on without the quad.
        if (mode == int(CaptureMode::IdCard) && !shotQuads_.quads.isEmpty() && mapped.size() != shotQuads_.quads.size()) {
            failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "拍照画面与当前预览比例不一致，请选择相同比例的分辨率后重试。"));
            return false;
        }
        // Only quads that held still for at least two frames, with high overlap and little drift,
        // go in as preview quads. Less steady ones still reach the job as shownQuads and
        // fallbackQuad.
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
    // Needs the ticked box, the setting and a mode that permits rotation. value(0) gives a null
    // pointer if there is no box, which the first test catches.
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
        // A different aspect ratio does not fail a book shot, unlike a region shot: the job is
        // sent without preview geometry. A 1920x1080 preview and a 4000x3000 photo differ by 25
        // percent and end up here.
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
            // Checked again after scaling; an outline that is no longer usable is left out and the
            // job goes on without it.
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
    // Without a placeholder from the trigger, a row is added here before the submit, so the
    // sequence is already in the queue when the job starts.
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
    // The first photo of a pair takes the front slot and fixes the pair's options, the second
    // takes the back slot. setFront records which slot this call filled, so that a refusal frees
    // that one.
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
        // The page now belongs to the job. Letting go of its sequence keeps a failure of a later
        // shot from marking this page as failed.
        if (reused) {
            placeholderSequence_ = -1;
            shotSessionId_ = QUuid();
        }
        updateShutterButton(false);
        // The count already includes this job, so the third one in flight reports a full queue.
        showStatusMessage(inFlight_ < 3 ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已拍摄并加入处理队列，可以继续拍摄。") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "已加入处理队列，当前队列已满。"),
                          false);
        return true;
    }
    --inFlight_;
    if (mode == int(CaptureMode::Duplex)) {
        (setFront ? duplexFrontSequence_ : duplexBackSequence_) = -1;
    }
    // A row added here is removed here; one made at the trigger is settled by failPendingCapture
    // below.
    if (!reused) {
        queue_->removeBySequence(sequence);
    }
    failPendingCapture(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "当前拍摄图像超过 384 MB 在途内存预算，请等待处理中页面完成后重试。"));
    return false;
}

// Ends a shot that produced no job. The sequence and session are copied first because the reset
// wipes them, and the reset comes before the queue and the session are touched, so code reached
// from there finds no shot in progress.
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
        // Without a session the row just disappears. With one, the page stays in the record as
        // failed, together with the message.
        if (!repository_ || sessionId.isNull()) {
            queue_->removeBySequence(sequence);
        } else {
            QString error;
            if (repository_->markTaskPagesFailed(sessionId, sequence, message, &error)) {
                const doc::app::CaptureSessionRepository::Session snapshot = repository_->sessionSnapshot(sessionId);
                // The queue shows the current session, so its row is replaced only if the failed
                // shot belongs to that one. Listeners are told about the change in either case.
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
                // A failed write is just logged; the user still gets the message about the shot
                // itself below.
                qWarning().noquote() << "[CameraCapturePage] cannot persist failed capture:" << error;
            }
        }
    }
    updateShutterButton(false);
    showStatusMessage(message, true);
}
