#include "doc-integration/camera/backends/qt_camera_backend.h"

#include "doc-integration/camera/backends/camera_brightness.h"
#include "doc-integration/camera/backends/preview_format_profile.h"
#include "doc-integration/camera/camera_log_text.h"
#include "doc-integration/camera/camera_perf_sampler.h"
#include "doc-integration/camera/camera_permission.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtMultimedia/QVideoSink>

#include <algorithm>

namespace doc::integration {

namespace {

constexpr int kFirstFrameTimeoutMs = 2500;
constexpr int kUnlimitedNativeIntervalMs = 67;
constexpr int kNativeRasterIntervalMs = 200;
constexpr qint64 kTimestampRegressionUs = 250000;
constexpr qint64 kStaleFrameAgeMs = 750;
constexpr qint64 kSlowConversionMs = 100;
constexpr qint64 kWarningSpacingMs = 2000;

bool warningDue(qint64 lastMs, qint64 nowMs)
{
    return lastMs < 0 || nowMs - lastMs >= kWarningSpacingMs;
}

} // namespace

bool QtCameraBackend::openDevice(const QString& id)
{
    const quint64 serial = ++openRequestSerial;
    qInfo().noquote() << "[CameraBackend][qt] open requested: id=" + id
                      << "stillCaptureResolution=" + cameraSizeText(stillCaptureResolution)
                      << "previewIntervalMs=" + QString::number(previewIntervalMs);
    if (id.isEmpty()) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "请先选择高拍仪设备。"));
        return false;
    }
    if (!externalPermissionCheck) {
        switch (checkCameraPermission()) {
        case CameraPermissionStatus::Undetermined:
            qInfo().noquote() << "[CameraBackend][qt] camera permission undetermined";
            requestCameraPermission(this, [this, id, serial](CameraPermissionStatus status) {
                onCameraPermissionResult(id, serial, status == CameraPermissionStatus::Granted);
            });
            return true;
        case CameraPermissionStatus::Denied:
            emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "没有相机权限，请在系统设置中允许本软件使用相机。"));
            return false;
        case CameraPermissionStatus::Granted:
            break;
        }
    }

    if (id == deviceId && camera != nullptr && videoSink != nullptr) {
        if (camera->isActive()) {
            return true;
        }
        camera->setActive(true);
        restartPreviewStream();
        return true;
    }

    const QList<CameraInput> inputs = platform->videoInputs();
    logVideoInputs(QStringLiteral("openDevice.lookup"), inputs);
    const auto found = std::find_if(inputs.cbegin(), inputs.cend(), [&](const CameraInput& input) {
        return QString::fromLatin1(input.nativeId.toHex()) == id;
    });
    if (found == inputs.cend()) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "没有找到高拍仪，请检查设备连接后重试。"));
        return false;
    }
    const CameraInput input = *found;

    closeSession();
    std::unique_ptr<CameraSessionPort> session = platform->openSession(input);
    if (!session) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "没有找到高拍仪，请检查设备连接后重试。"));
        return false;
    }
    camera = session.release();
    camera->setParent(this);
    const std::optional<double> savedBrightness = CameraBrightness::loadSavedBrightness(input.nativeId);
    nativeBrightnessTarget = savedBrightness.value_or(0.0);
    nativeBrightnessActive = savedBrightness.has_value();
    connect(camera, &CameraSessionPort::activeChanged, this, &QtCameraBackend::onCameraActiveChanged);
    connect(camera, &CameraSessionPort::imageAvailable, this, &QtCameraBackend::onImageAvailable);
    connect(camera, &CameraSessionPort::imageCaptureErrorOccurred, this, &QtCameraBackend::onImageCaptureError);
    connect(camera, &CameraSessionPort::cameraErrorOccurred, this, &QtCameraBackend::onCameraError);
    nativePreviewFailed = false;
    configurePreviewTransport(true, QStringLiteral("camera session opened"));
    deviceId = id;

    QList<PreviewFormatCandidate> candidates;
    for (const CameraVideoFormat& format : input.videoFormats) {
        candidates.append(previewFormatCandidate(format, previewFormatPreference));
    }
    QList<QSize> aspectSizes = input.photoResolutions;
    if (aspectSizes.isEmpty()) {
        for (const CameraVideoFormat& format : input.videoFormats) {
            aspectSizes.append(format.resolution);
        }
    }
    const double aspect = nativeFramingAspect(aspectSizes);
    const CameraPreviewProfile profile = previewResolution.isValid()
                                             ? CameraPreviewProfile()
                                             : loadPreviewProfile(name(), id, candidates);
    previewRankOrder = rankPreviewFormatCandidates(candidates, profile, previewResolution, aspect);
    previewCandidateFormats = input.videoFormats;
    previewCandidates = candidates;
    learnedProfile = profile;
    lastWorkingCandidate = PreviewFormatCandidate();
    measuredFps = 0.0;
    rejectionCount = 0;
    CameraVideoFormat selected;
    if (!previewRankOrder.isEmpty()) {
        const int index = previewRankOrder.first();
        selected = previewCandidateFormats.at(index);
        currentRank = 0;
        activeCandidate = previewCandidates.at(index);
    }
    if (!selected.isNull()) {
        camera->setCameraFormat(selected);
        qInfo().noquote() << "[CameraBackend][qt] selected format: " + describeCameraFormat(selected);
        const double selectedAspect = selected.resolution.height() < 1
                                          ? 0.0
                                          : double(selected.resolution.width()) / selected.resolution.height();
        qInfo().noquote() << "[CameraBackend][qt] native framing aspect=" + QString::number(aspect)
                          << "selected aspect=" + QString::number(selectedAspect)
                          << "previewViewportSize=" + cameraSizeText(previewViewportSize);
        qInfo().noquote() << "[CameraBackend][qt] requested preview resolution=" + cameraSizeText(previewResolution);
        if (previewFrameRate > 0 && previewFrameRate > selected.maxFps + 0.01) {
            qInfo().noquote() << "[CameraBackend][qt] preview fps downgraded: requested="
                                     + QString::number(previewFrameRate)
                              << "advertised=" + QString::number(selected.maxFps);
        }
    }

    camera->setImageCaptureVeryHighQuality();
    camera->setImageCaptureResolution(stillCaptureResolution);
    qInfo().noquote() << "[CameraBackend][qt] still capture available=" + cameraBoolText(camera->imageCaptureAvailable())
                      << "resolution=" + cameraSizeText(camera->imageCaptureResolution());

    camera->setActive(true);
    restartPreviewStream();
    return true;
}

void QtCameraBackend::onCameraPermissionResult(const QString& id, quint64 serial, bool granted)
{
    if (openRequestSerial != serial) {
        return;
    }
    if (granted) {
        openDevice(id);
    } else {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "没有相机权限，请在系统设置中允许本软件使用相机。"));
    }
}

void QtCameraBackend::onCameraActiveChanged(bool active)
{
    ++nativeBrightnessGeneration;
    nativeBrightnessReapplyPending = active && nativeBrightnessActive;
}

void QtCameraBackend::onCameraError()
{
    qWarning().noquote() << "[CameraBackend][qt] camera error:" << (camera ? camera->errorString() : QString());
    emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "高拍仪预览异常，请重新连接设备后重试。"));
}

void QtCameraBackend::closeDevice()
{
    ++openRequestSerial;
    closeSession();
}

void QtCameraBackend::pausePreview()
{
    ++openRequestSerial;
    // A still taken in another format leaves the camera in it unless the
    // preview format is put back here; the next activation would stream stills.
    const CameraVideoFormat previewFormat = previewFormatBeforeStill;
    abandonStillCapture();
    firstFrameTimer.stop();
    // A format switch queued before the pause would start the camera again.
    ++sessionGeneration;
    formatSwitchPending = false;
    if (camera != nullptr) {
        camera->setActive(false);
        if (!previewFormat.isNull()) {
            camera->setCameraFormat(previewFormat);
        }
    }
    if (videoSink != nullptr) {
        videoSink->setVideoFrame(QVideoFrame());
    }
    clearExternalSinkFrame(nullptr);
    lastPreviewImage = QImage();
}

void QtCameraBackend::resumePreview()
{
    if (camera == nullptr) {
        return;
    }
    camera->setActive(true);
    restartPreviewStream();
}

QImage QtCameraBackend::latestPreviewFrame() const
{
    return lastPreviewImage.copy();
}

bool QtCameraBackend::isPreviewActive() const
{
    return camera != nullptr && camera->isActive();
}

void QtCameraBackend::restartPreviewStream()
{
    if (nativePreviewActive) {
        nativeFirstFrameTimer.start();
    }
    ++sessionGeneration;
    probeClock.invalidate();
    probeFrameCount = 0;
    probeFinished = false;
    formatSwitchPending = false;
    firstFrameTimerGeneration = sessionGeneration;
    firstFrameTimer.start(kFirstFrameTimeoutMs);
}

void QtCameraBackend::setVideoSink(QObject* sink)
{
    if (externalVideoSink && externalVideoSink.data() != sink) {
        clearExternalSinkFrame(externalVideoSink.data());
    }
    externalVideoSink = sink;
    externalSinkForward->sink = sink;
    nativePreviewFailed = false;
    if (camera != nullptr) {
        configurePreviewTransport(sink != nullptr, sink != nullptr ? QStringLiteral("native sink attached")
                                                                    : QStringLiteral("native sink detached"));
    }
}

void QtCameraBackend::configurePreviewTransport(bool preferNative, const QString& reason)
{
    if (camera == nullptr) {
        return;
    }
    nativeFirstFrameTimer.stop();
    if (videoFrameConnection) {
        disconnect(videoFrameConnection);
    }
    camera->setVideoSink(nullptr);
    videoSink = nullptr;

    const bool native = preferNative && !nativePreviewFailed && externalVideoSink;
    if (ownedVideoSink == nullptr) {
        ownedVideoSink = new QVideoSink(this);
    }
    videoSink = ownedVideoSink;
    if (native) {
        videoFrameConnection = connect(ownedVideoSink, &QVideoSink::videoFrameChanged, this,
                                       &QtCameraBackend::onNativeSinkFrame, Qt::DirectConnection);
    } else {
        clearExternalSinkFrame(nullptr);
        videoFrameConnection = connect(ownedVideoSink, &QVideoSink::videoFrameChanged, this,
                                       &QtCameraBackend::onImageSinkFrame, Qt::DirectConnection);
    }
    nativePreviewActive = native;
    externalSinkForward->nativeActive = native;
    invalidNativeFrameCount = 0;
    nativeFrameClock.invalidate();
    lastNativeFrameMs = 0;
    camera->setVideoSink(videoSink);
    if (native && camera->isActive()) {
        nativeFirstFrameTimer.start();
    }
    qInfo().noquote() << "[CameraBackend][qt] preview transport:" << (native ? "native" : "image")
                      << "reason=" + reason;
    emit previewTransportChanged(native, reason);
}

void QtCameraBackend::clearExternalSinkFrame(QObject* sink)
{
    QObject* target = sink != nullptr ? sink : externalVideoSink.data();
    {
        QMutexLocker lock(&externalSinkForward->mutex);
        externalSinkForward->frame = QVideoFrame();
        externalSinkForward->pending = false;
    }
    auto* videoSinkTarget = qobject_cast<QVideoSink*>(target);
    if (videoSinkTarget == nullptr) {
        return;
    }
    QPointer<QVideoSink> guarded(videoSinkTarget);
    QMetaObject::invokeMethod(
        videoSinkTarget,
        [guarded] {
            if (guarded) {
                guarded->setVideoFrame(QVideoFrame());
            }
        },
        Qt::QueuedConnection);
}

void QtCameraBackend::onNativeSinkFrame(const QVideoFrame& frame)
{
    postNewestFrame(frame, pendingNativeFrame, nativeFrameQueued, &QtCameraBackend::pumpNativeFrame);
}

void QtCameraBackend::postNewestFrame(const QVideoFrame& frame, QVideoFrame& waiting, bool& queued,
                                      void (QtCameraBackend::*pump)())
{
    bool posted = false;
    {
        QMutexLocker lock(&pendingFrameMutex);
        waiting = frame;
        posted = std::exchange(queued, true);
    }
    if (!posted) {
        QMetaObject::invokeMethod(this, pump, Qt::QueuedConnection);
    }
}

QVideoFrame QtCameraBackend::takeNewestFrame(QVideoFrame& waiting, bool& queued)
{
    QMutexLocker lock(&pendingFrameMutex);
    queued = false;
    return std::exchange(waiting, QVideoFrame());
}

void QtCameraBackend::pumpNativeFrame()
{
    const QVideoFrame frame = takeNewestFrame(pendingNativeFrame, nativeFrameQueued);
    if (!nativePreviewActive) {
        return;
    }
    if (!frame.isValid()) {
        if (++invalidNativeFrameCount == 3) {
            fallBackToImagePreview(QStringLiteral("three consecutive invalid native frames"));
        }
        return;
    }
    invalidNativeFrameCount = 0;
    nativeFirstFrameTimer.stop();
    const qint64 interval = previewIntervalMs > 0 ? previewIntervalMs : kUnlimitedNativeIntervalMs;
    if (!nativeFrameClock.isValid()) {
        nativeFrameClock.start();
        lastNativeFrameMs = 0;
    }
    if (isFrameDue(nativeFrameClock.elapsed(), interval, lastNativeFrameMs)) {
        forwardFrameToExternalSink(frame);
    }
    convertPreviewFrame(frame);
}

void QtCameraBackend::onImageSinkFrame(const QVideoFrame& frame)
{
    postNewestFrame(frame, pendingImageFrame, imageFrameQueued, &QtCameraBackend::pumpImageFrame);
}

void QtCameraBackend::pumpImageFrame()
{
    const QVideoFrame frame = takeNewestFrame(pendingImageFrame, imageFrameQueued);
    if (!nativePreviewActive) {
        convertPreviewFrame(frame);
    }
}

void QtCameraBackend::forwardFrameToExternalSink(const QVideoFrame& frame)
{
    auto* sink = qobject_cast<QVideoSink*>(externalVideoSink.data());
    if (sink == nullptr || !frame.isValid()) {
        return;
    }
    bool pending = false;
    {
        QMutexLocker lock(&externalSinkForward->mutex);
        externalSinkForward->frame = frame;
        pending = externalSinkForward->pending;
        externalSinkForward->pending = true;
    }
    if (pending) {
        return;
    }
    // Runs on the sink's thread and holds only the shared mailbox, so a back
    // end destroyed meanwhile is never touched.
    QPointer<QVideoSink> guardedSink(sink);
    std::shared_ptr<ExternalSinkForward> forward = externalSinkForward;
    QMetaObject::invokeMethod(
        sink,
        [guardedSink, forward] {
            if (!guardedSink) {
                return;
            }
            QVideoFrame next;
            {
                QMutexLocker lock(&forward->mutex);
                next = std::exchange(forward->frame, QVideoFrame());
                forward->pending = false;
            }
            if (forward->nativeActive && next.isValid() && forward->sink.load() == guardedSink.data()) {
                guardedSink->setVideoFrame(next);
            }
        },
        Qt::QueuedConnection);
}

void QtCameraBackend::fallBackToImagePreview(const QString& reason)
{
    if (camera == nullptr || !nativePreviewActive || nativePreviewFailed) {
        return;
    }
    nativePreviewFailed = true;
    qWarning().noquote() << "[CameraBackend][qt] native preview fallback:" << reason;
    configurePreviewTransport(false, reason);
}

void QtCameraBackend::onNativeFirstFrameTimeout()
{
    fallBackToImagePreview(QStringLiteral("native first-frame timeout"));
}

void QtCameraBackend::convertPreviewFrame(const QVideoFrame& frame)
{
    // Frames queued before a pause or a close belong to a stream that is over.
    if (!frame.isValid() || camera == nullptr || !camera->isActive()) {
        return;
    }
    scheduleNativeBrightnessReapply();
    if (nativeStillTransaction) {
        takeNativeStillFrame(frame);
        return;
    }
    const QSize frameSize = frame.size();
    const int frameFormat = int(frame.pixelFormat());
    if (probeFrameCount == 0) {
        bool formatOk = false;
        const int expectedFormat = activeCandidate.formatId.toInt(&formatOk);
        if ((activeCandidate.resolution.isValid() && frameSize != activeCandidate.resolution)
            || (formatOk && expectedFormat != frameFormat)) {
            qInfo().noquote() << "[CameraBackend][qt] preview sink negotiated different format:"
                              << "formatGeneration=" + QString::number(sessionGeneration)
                              << "expectedSize=" + cameraSizeText(activeCandidate.resolution)
                              << "expectedFormat=" + activeCandidate.formatId << "frameSize=" + cameraSizeText(frameSize)
                              << "frameFormat=" + QString::number(frameFormat);
        }
    }
    firstFrameTimer.stop();
    if (!sessionClock.isValid()) {
        sessionClock.start();
    }
    const qint64 now = sessionClock.elapsed();
    const qint64 pts = frame.startTime();
    if (pts >= 0) {
        if (basePtsUs < 0) {
            basePtsUs = pts;
            basePtsSessionMs = now;
        } else if (lastPtsUs >= 0 && pts + kTimestampRegressionUs < lastPtsUs) {
            qWarning().noquote() << "[CameraBackend][qt] preview timestamp regressed/reset:"
                                 << "previousPtsUs=" + QString::number(lastPtsUs)
                                 << "currentPtsUs=" + QString::number(pts)
                                 << "formatGeneration=" + QString::number(sessionGeneration)
                                 << "rank=" + QString::number(currentRank) << "frameSize=" + cameraSizeText(frameSize)
                                 << "frameFormat=" + QString::number(frameFormat);
            basePtsUs = pts;
            basePtsSessionMs = now;
        }
        const qint64 age = (now - basePtsSessionMs) - (pts - basePtsUs) / 1000;
        lastFrameAgeMs = age;
        lastPtsUs = pts;
        if (age >= kStaleFrameAgeMs && warningDue(lastStaleFrameLogMs, now)) {
            lastStaleFrameLogMs = now;
            qWarning().noquote() << "[CameraBackend][qt] possible queued stale preview frame:"
                                 << "estimatedAgeMs=" + QString::number(age) << "ptsUs=" + QString::number(pts)
                                 << "formatGeneration=" + QString::number(sessionGeneration)
                                 << "rank=" + QString::number(currentRank)
                                 << "expectedSize=" + cameraSizeText(activeCandidate.resolution)
                                 << "frameSize=" + cameraSizeText(frameSize)
                                 << "frameFormat=" + QString::number(frameFormat);
        }
    }
    if (sessionGeneration != loggedFormatGeneration) {
        loggedFormatGeneration = sessionGeneration;
        qInfo().noquote() << "[CameraBackend][qt] first callback for preview format:"
                          << "formatGeneration=" + QString::number(sessionGeneration)
                          << "rank=" + QString::number(currentRank)
                          << "expectedSize=" + cameraSizeText(activeCandidate.resolution)
                          << "expectedFormat=" + activeCandidate.formatId << "frameSize=" + cameraSizeText(frameSize)
                          << "frameFormat=" + QString::number(frameFormat) << "ptsUs=" + QString::number(pts)
                          << "sessionElapsedMs=" + QString::number(now);
    }
    if (!probeClock.isValid()) {
        probeClock.start();
    }
    ++probeFrameCount;
    evaluatePreviewProbe();

    const int interval = nativePreviewActive ? (previewIntervalMs <= kNativeRasterIntervalMs ? kNativeRasterIntervalMs
                                                                                               : previewIntervalMs)
                                             : previewIntervalMs;
    if (interval > 0) {
        if (!previewThrottleClock.isValid()) {
            previewThrottleClock.start();
            lastPreviewDeliveryMs = 0;
        }
        if (!isFrameDue(previewThrottleClock.elapsed(), interval, lastPreviewDeliveryMs)) {
            return;
        }
    }
    QElapsedTimer conversion;
    conversion.start();
    const QImage image = frame.toImage();
    const qint64 conversionNs = conversion.nsecsElapsed();
    recordCameraPerfSample("backend.to_image", conversionNs / 1000, frameSize);
    if (image.isNull()) {
        return;
    }
    lastPreviewImage = image;
    recordCameraPerfSample("backend.rgb32_convert", 0, frameSize);
    if (conversionNs / 1'000'000 >= kSlowConversionMs && warningDue(lastSlowConversionLogMs, now)) {
        lastSlowConversionLogMs = now;
        qWarning().noquote() << "[CameraBackend][qt] slow preview frame conversion:"
                             << "toImageMs=" + QString::number(conversionNs / 1'000'000) << "rgbConvertMs=0"
                             << "formatGeneration=" + QString::number(sessionGeneration)
                             << "rank=" + QString::number(currentRank) << "frameSize=" + cameraSizeText(frameSize)
                             << "frameFormat=" + QString::number(frameFormat);
    }
    emit frameReady(lastPreviewImage);
}

} // namespace doc::integration
