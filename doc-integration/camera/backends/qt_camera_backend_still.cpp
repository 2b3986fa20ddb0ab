/*
 * Takes one still photo at a time by one of two routes: claiming a frame of the video stream, with
 * a change of camera format where needed, or asking the image capture for a picture. The stream
 * route is preferred whenever a video format can be chosen. Both share stillCaptureActive as the
 * busy flag, and nativeStillTransaction tells which route is running. Each started request raises
 * stillTransactionGeneration, so timers and queued calls of an earlier one find a different number
 * and do nothing. Results leave as stillImageCaptured or stillCaptureFailed, while a cancelled
 * request ends without either.
 */
#include "doc-integration/camera/backends/qt_camera_backend.h"

#include "doc-integration/camera/backends/preview_format_profile.h"
#include "doc-integration/camera/camera_log_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QTimer>

namespace doc::integration {

namespace {

// Shorter than the 5000 ms of the capture service, so this side normally gives up first and has
// the preview format back before the service falls back to a preview frame.
constexpr int kNativeStillTimeoutMs = 4000;
// Counts only frames that already have the target size, so after a switch the third such frame
// becomes the photo.
constexpr int kFramesSkippedAfterSwitch = 2;

} // namespace

// True means that the request was started, or even answered already; the outcome comes by signal.
// False means that this call left no request of its own running.
bool QtCameraBackend::captureStill()
{
    // Also entered without a camera, which is why each log field below tests the pointer again.
    if (camera == nullptr || !camera->isActive() || stillCaptureActive) {
        qInfo().noquote() << "[CameraBackend][qt] still capture unavailable: cameraActive="
                                 + cameraBoolText(camera != nullptr && camera->isActive())
                          << "available=" + cameraBoolText(camera != nullptr && camera->imageCaptureAvailable())
                          << "ready=" + cameraBoolText(camera != nullptr && camera->imageCaptureReady())
                          << "pending=" + cameraBoolText(stillCaptureActive);
        return false;
    }
    const CameraVideoFormat current = camera->cameraFormat();
    CameraVideoFormat target;
    // Without a chosen size the still takes the largest format, not the current one.
    if (!current.isNull() && stillCaptureResolution.isValid()
        && sameSizeIgnoringOrientation(stillCaptureResolution, current.resolution)) {
        // Keeping the running format avoids a stream restart: startNativeStillTransaction then
        // sees no difference and the next fitting frame is the photo.
        target = current;
    } else {
        const int index = selectStillFormat(previewCandidateFormats, stillCaptureResolution, previewFormatPreference);
        // With no index the target stays null, which sends the request on to the image capture.
        if (index >= 0) {
            target = previewCandidateFormats.at(index);
        }
    }
    if (!target.isNull()) {
        startNativeStillTransaction(current, target);
        return true;
    }

    if (!camera->imageCaptureAvailable() || !camera->imageCaptureReady()) {
        qInfo().noquote() << "[CameraBackend][qt] no native video format or image capture for still request:"
                          << cameraSizeText(stillCaptureResolution);
        return false;
    }
    stillCaptureActive = true;
    // While captureImage has not returned, the id is unknown; -1 lets answersImageRequest accept
    // an answer that arrives inside the call.
    stillRequestId = -1;
    expectedStillSize = stillCaptureResolution;
    const quint64 transaction = ++stillTransactionGeneration;
    const int id = camera->captureImage();
    // Refused at once: the busy flag must go down again, or each later request would be turned
    // away.
    if (id < 0) {
        stillCaptureActive = false;
        expectedStillSize = QSize();
        return false;
    }
    if (!stillCaptureActive) {
        // Answered (or refused) from inside captureImage.
        return true;
    }
    // From here on only the answer with this id is accepted.
    stillRequestId = id;
    qInfo().noquote() << "[CameraBackend][qt] still capture requested: id=" + QString::number(id)
                      << "resolution=" + cameraSizeText(camera->imageCaptureResolution());
    // A driver that never answers would otherwise refuse every later still.
    QTimer::singleShot(kNativeStillTimeoutMs, this, [this, transaction] { onImageCaptureTimeout(transaction); });
    return true;
}

// The timer is not stopped when an answer arrives, so this also runs for finished requests. If
// request 7 was answered and 8 is waiting, the timer of 7 compares 7 with 8 and returns.
void QtCameraBackend::onImageCaptureTimeout(quint64 transaction)
{
    if (!stillCaptureActive || nativeStillTransaction || transaction != stillTransactionGeneration) {
        return;
    }
    // Logged before abandonStillCapture, which resets the id to -1.
    qWarning().noquote() << "[CameraBackend][qt] still capture timed out: id=" + QString::number(stillRequestId);
    abandonStillCapture();
    emit stillCaptureFailed(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                        "静态拍照等待超时"));
}

void QtCameraBackend::cancelStillCapture()
{
    if (!stillCaptureActive) {
        return;
    }
    qInfo().noquote() << "[CameraBackend][qt] still capture cancelled: native=" + cameraBoolText(nativeStillTransaction);
    // Only the stream route may have changed the camera format, so only it goes through
    // endStillTransaction, which restores it.
    if (nativeStillTransaction) {
        // Outdates the timeout and any converted frame still queued for this transaction.
        ++stillTransactionGeneration;
        stillRequestId = -1;
        endStillTransaction();
    } else {
        abandonStillCapture();
    }
}

// With stillRequestId at 5, an answer for 4 is dropped and one for 5 taken; at -1 any id passes.
bool QtCameraBackend::answersImageRequest(int id) const
{
    // A frame-grab transaction takes no answer of the image capture: one
    // arriving now belongs to a request abandoned earlier.
    return stillCaptureActive && !nativeStillTransaction && (stillRequestId == -1 || stillRequestId == id);
}

void QtCameraBackend::startNativeStillTransaction(const CameraVideoFormat& current, const CameraVideoFormat& target)
{
    // Only size and pixel format count: a different frame rate alone does not restart the stream.
    // Without a current format there is nothing to compare, so the target is always set.
    const bool switched = current.isNull() || current.resolution != target.resolution
                          || current.pixelFormat != target.pixelFormat;
    // All state is in place before the camera restarts, so the first frames are already judged by
    // the new size and skip count.
    stillCaptureActive = true;
    nativeStillTransaction = true;
    stillFrameClaimed = false;
    stillFramesToSkip = switched ? kFramesSkippedAfterSwitch : 0;
    expectedStillSize = target.resolution;
    // A null format means that nothing has to be restored later. That also holds when current was
    // null: the camera then stays on the target format.
    previewFormatBeforeStill = switched ? current : CameraVideoFormat();
    const quint64 transaction = ++stillTransactionGeneration;
    ++sessionGeneration;
    firstFrameTimer.stop();
    if (switched) {
        camera->setActive(false);
        camera->setCameraFormat(target);
        camera->setActive(true);
    }
    qInfo().noquote() << "[CameraBackend][qt] native still-frame transaction begin:"
                      << "requested=" + cameraSizeText(stillCaptureResolution) << "target=" + cameraSizeText(expectedStillSize)
                      << "preview=" + cameraSizeText(current.resolution) << "switched=" + cameraBoolText(switched);
    QTimer::singleShot(kNativeStillTimeoutMs, this, [this, transaction] { onNativeStillTimeout(transaction); });
}

// Returns true only for the one frame it claims as the photo.
bool QtCameraBackend::takeNativeStillFrame(const QVideoFrame& frame)
{
    // Tested before the skip count, so late frames of the old format do not use it up. Going from
    // 1280×720 to 3840×2160, the 720-line frames stop here, two large ones lower the count from 2
    // to 0, and the third is converted.
    if (stillFrameClaimed || frame.size() != expectedStillSize) {
        return false;
    }
    if (stillFramesToSkip > 0) {
        --stillFramesToSkip;
        return false;
    }
    // A failed conversion stays a null image and is reported by onNativeStillFrameConverted.
    const QImage image = frame.toImage().convertToFormat(QImage::Format_RGB32);
    stillFrameClaimed = true;
    const quint64 transaction = stillTransactionGeneration;
    // Queued, because ending the transaction can restart the camera, which should not happen
    // inside the delivery of a frame. The generation travels along, since the transaction may be
    // over by then.
    QMetaObject::invokeMethod(
        this, [this, image, transaction] { onNativeStillFrameConverted(image, transaction); }, Qt::QueuedConnection);
    return true;
}

void QtCameraBackend::onNativeStillFrameConverted(const QImage& image, quint64 transaction)
{
    if (image.isNull()) {
        if (stillCaptureActive && transaction == stillTransactionGeneration) {
            endStillTransaction();
            emit stillCaptureFailed(QCoreApplication::translate(
                "Quillo::doc-integration/camera/backends/qt_camera_backend", "高分辨率静态帧转换失败"));
        }
        return;
    }
    if (!stillCaptureActive || !nativeStillTransaction || transaction != stillTransactionGeneration) {
        return;
    }
    // Both values are read first because endStillTransaction clears them.
    const QSize target = expectedStillSize;
    const bool previewRestored = !previewFormatBeforeStill.isNull();
    endStillTransaction();
    // Swapped sides are accepted here: a 3840×2160 target also takes a 2160×3840 image.
    if (sameSizeIgnoringOrientation(target, image.size())) {
        qInfo().noquote() << "[CameraBackend][qt] native still-frame transaction complete:"
                          << "size=" + cameraSizeText(image.size()) << "previewRestored=" + cameraBoolText(previewRestored);
        emit stillImageCaptured(image);
    } else {
        emit stillCaptureFailed(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                            "高分辨率静态帧尺寸校验失败"));
    }
}

// Covers a stream that never delivered the expected size as well as a claimed frame whose queued
// call has not run yet.
void QtCameraBackend::onNativeStillTimeout(quint64 transaction)
{
    if (!stillCaptureActive || !nativeStillTransaction || transaction != stillTransactionGeneration) {
        return;
    }
    endStillTransaction();
    emit stillCaptureFailed(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                        "按当前预览分辨率拍照时未收到有效静态帧"));
}

// Does not raise the generation: the cleared flags turn late calls away until the next request
// takes a new number.
void QtCameraBackend::endStillTransaction()
{
    stillCaptureActive = false;
    nativeStillTransaction = false;
    stillFrameClaimed = false;
    stillFramesToSkip = 0;
    expectedStillSize = QSize();
    // Last, so that frames of the restarted preview meet cleared flags.
    restorePreviewFormatAfterStill();
}

// Unlike endStillTransaction, this forgets the saved preview format instead of restoring it, so
// the camera keeps the format it has.
void QtCameraBackend::abandonStillCapture()
{
    stillCaptureActive = false;
    nativeStillTransaction = false;
    stillFrameClaimed = false;
    stillRequestId = -1;
    stillFramesToSkip = 0;
    expectedStillSize = QSize();
    previewFormatBeforeStill = CameraVideoFormat();
    ++stillTransactionGeneration;
}

void QtCameraBackend::restorePreviewFormatAfterStill()
{
    // Taking the format out first makes a second call return early instead of restarting the
    // stream again.
    const CameraVideoFormat format = std::exchange(previewFormatBeforeStill, CameraVideoFormat());
    if (camera == nullptr || format.isNull()) {
        return;
    }
    camera->setActive(false);
    camera->setCameraFormat(format);
    camera->setActive(true);
    restartPreviewStream();
}

void QtCameraBackend::onImageAvailable(int id, const QVideoFrame& frame)
{
    if (!answersImageRequest(id)) {
        return;
    }
    const QImage image = frame.toImage();
    // Cleared before any signal, so a directly connected receiver can already request the next
    // still.
    stillCaptureActive = false;
    stillRequestId = -1;
    if (image.isNull()) {
        emit stillCaptureFailed(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                            "高拍仪返回的静态图像为空"));
        return;
    }
    const QSize expected = std::exchange(expectedStillSize, QSize());
    if (!sameSizeIgnoringOrientation(expected, image.size())) {
        emit stillCaptureFailed(QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                            "高拍仪拍照尺寸与当前预览不一致：预览 %1×%2，实际 %3×%4")
                                    .arg(expected.width())
                                    .arg(expected.height())
                                    .arg(image.width())
                                    .arg(image.height()));
        return;
    }
    qInfo().noquote() << "[CameraBackend][qt] full still buffer captured: size=" + cameraSizeText(image.size());
    emit stillImageCaptured(image);
}

void QtCameraBackend::onImageCaptureError(int id, const QString& errorString)
{
    if (!answersImageRequest(id)) {
        return;
    }
    stillCaptureActive = false;
    stillRequestId = -1;
    expectedStillSize = QSize();
    // A blank driver message is replaced by a general text, so the user never gets an empty error.
    const QString message = errorString.trimmed().isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                              "当前设备无法单独拍照")
                                : errorString;
    qWarning().noquote() << "[CameraBackend][qt] still capture failed:" << message;
    emit stillCaptureFailed(message);
}

void QtCameraBackend::onAutoExposureFailed()
{
    const QString message = QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                        "高拍仪自动曝光初始化失败，请重新打开设备后再拍照。");
    if (stillCaptureActive) {
        // endStillTransaction leaves the request id alone, so it is reset here.
        stillRequestId = -1;
        // Serves both routes: an image capture saved no preview format, so the restore step does
        // nothing for it.
        endStillTransaction();
        emit stillCaptureFailed(message);
    }
    // Sent with or without a running still; a running one gets its own failure first.
    emit errorOccurred(message);
}

} // namespace doc::integration
