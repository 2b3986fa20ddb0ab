#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <atomic>

class QThread;

namespace doc::integration {

class UvcCameraWrapper;

// The camera page's one door to its document camera. Every device operation
// runs on a worker thread of its own; every answer comes back to the GUI
// thread tagged with the request it belongs to, and answers of superseded
// requests are dropped. Preview frames pass through a one-frame mailbox, so
// the GUI thread never has more than one frame delivery queued.
class CameraCaptureService : public QObject {
    Q_OBJECT
public:
    explicit CameraCaptureService(QObject* parent = nullptr);
    ~CameraCaptureService() override;

    void enumerateDevices();
    void setSettings(const CameraPreviewSettings& settings);
    // Returns once the camera has switched sinks.
    void setVideoSink(QObject* sink);
    void setPreviewViewportSize(const QSize& size);
    void openDeviceAsync(const QString& deviceId, bool forceReopen);
    void cancelPendingOpen();
    void pausePreview();
    void closeDevice();
    void refreshCameraControls();
    void applyCameraControls(const CameraControlSettings& settings);
    // A photo at `resolution`; invalid takes the device's largest format.
    // Without one the current preview frame is delivered instead.
    void captureStillImage(const QSize& resolution = QSize());

signals:
    void devicesFound(QList<doc::integration::CameraDevice> devices);
    void devicesChanged();
    void previewOpenFinished(QString deviceId, bool ok);
    void cameraControlsReady(doc::integration::CameraControlSnapshot snapshot);
    void cameraControlsApplied(doc::integration::CameraControlSnapshot snapshot, bool ok, QString error);
    void frameReady(QImage frame);
    void previewTransportChanged(bool native, QString reason);
    void stillImageCaptured(QImage image, bool usedStillCapture);
    void cameraError(QString error);

private:
    template <typename Function>
    void onWorker(Function&& function);
    template <typename Function>
    void onGui(Function&& function);

    void connectWrapperSignals();
    void enumerateDevicesOnWorker(quint64 generation);
    void emitDevices(quint64 generation, const QList<CameraDevice>& devices);
    void handleCameraPermissionResult(quint64 generation, const QString& deviceId, bool granted);
    void queueOpenOnWorker(quint64 generation, const QString& deviceId, bool forceReopen);
    void openDeviceOnWorker(quint64 generation, const QString& deviceId, const CameraPreviewSettings& settings,
                            bool forceReopen);
    void emitOpenFinished(quint64 generation, const QString& deviceId, bool ok);
    void clearPreviewFrames();
    void cancelStillCapture();
    void postFrameToMailbox(const QImage& frame);
    void deliverMailboxFrame();
    void captureStillOnWorker(quint64 generation, const QSize& size);
    void relayStillResult(const QImage& image, const QString& error, bool failed);
    void handleStillUnsupported(quint64 generation);
    void handleStillTimeout(quint64 generation);
    bool answersPendingStill(quint64 generation) const;
    void handleStillImage(quint64 generation, const QImage& image);
    void handleStillFailure(quint64 generation, const QString& error);
    void fallBackToPreviewFrame(const QString& reason);

    UvcCameraWrapper* wrapper = nullptr;
    QThread* workerThread = nullptr;
    QObject* workerContext = nullptr;
    CameraPreviewSettings settings;
    QPointer<QObject> videoSink;
    QImage lastPreviewFrame;
    bool stillCapturePending = false;
    QSize requestedStillSize;
    std::atomic<quint64> stillGeneration {0};
    std::atomic<quint64> enumerationGeneration {0};
    std::atomic<quint64> openGeneration {0};
    std::atomic<quint64> activePreviewGeneration {0};
    QMutex mailboxMutex;
    QImage mailboxFrame;
    quint64 mailboxFrameGeneration = 0;
    qint64 mailboxFrameArrivedMs = 0;
    qint64 mailboxDispatchQueuedMs = 0;
    std::atomic<bool> mailboxDispatchPending {false};
    // The still request the back end is working on; worker thread only. The
    // back end's answers carry no request of their own, so they are tagged
    // with this one on their way to the GUI thread.
    quint64 workerStillGeneration = 0;
};

} // namespace doc::integration
