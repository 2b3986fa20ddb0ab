#pragma once

#include "doc-integration/camera/backends/camera_auto_exposure.h"
#include "doc-integration/camera/backends/camera_device_platform.h"
#include "doc-integration/camera/camera_backend.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtMultimedia/QVideoFrame>

#include <atomic>
#include <memory>

class QVideoSink;

namespace doc::integration {

// The camera back end on Qt Multimedia: lists the cameras, opens one, picks
// and adapts its preview format, moves its frames to the GPU preview and to
// raster frames, takes stills and drives the picture controls. The cameras
// themselves come from a CameraDevicePlatform: Qt Multimedia's on a real
// machine, the fake one where there is no camera.
class QtCameraBackend : public CameraBackend {
    Q_OBJECT
public:
    explicit QtCameraBackend(QObject* parent = nullptr, std::unique_ptr<CameraDevicePlatform> platform = nullptr);
    ~QtCameraBackend() override;

    QString name() const override;
    bool ownsDeviceId(const QString& id) const override;
    QList<CameraBackendDevice> enumerateDevices() override;
    QList<QSize> enumerateResolutions(const QString& id) override;
    void setStillCaptureResolution(const QSize& size) override;
    void setPreviewFrameRate(int fps) override;
    void setPreviewResolution(const QSize& size) override;
    void setPreviewFormatPreference(CameraPreviewFormatPreference preference) override;
    void setPreviewViewportSize(const QSize& size) override;
    void setExternalPermissionCheck(bool confirmed) override;
    void setVideoSink(QObject* sink) override;
    bool openDevice(const QString& id) override;
    void closeDevice() override;
    void resumePreview() override;
    void pausePreview() override;
    QImage latestPreviewFrame() const override;
    CameraControlSnapshot cameraControls() override;
    bool applyCameraControls(const CameraControlSettings& settings, QString* error) override;
    bool captureStill() override;
    // Ends a still still waited for: its late answer is dropped.
    void cancelStillCapture() override;
    bool isPreviewActive() const override;

private:
    // The forward mailbox to the GPU sink, shared with calls queued to the
    // sink's thread so that they never touch a back end that is gone.
    struct ExternalSinkForward {
        QMutex mutex;
        QVideoFrame frame;
        bool pending = false;
        std::atomic<bool> nativeActive {false};
        std::atomic<QObject*> sink {nullptr};
    };

    // Construction and sessions.
    void closeSession();
    void logVideoInputs(const QString& context, const QList<CameraInput>& inputs) const;
    void onVideoInputsChanged();
    void scheduleNativeBrightnessReapply();

    // Opening and the preview stream.
    void onCameraPermissionResult(const QString& id, quint64 serial, bool granted);
    void onCameraActiveChanged(bool active);
    void onCameraError();
    void restartPreviewStream();
    void configurePreviewTransport(bool preferNative, const QString& reason);
    void clearExternalSinkFrame(QObject* sink);
    void onNativeSinkFrame(const QVideoFrame& frame);
    void pumpNativeFrame();
    // The image transport keeps only the newest frame waiting: frames that
    // arrive faster than they convert are dropped, not queued up.
    void onImageSinkFrame(const QVideoFrame& frame);
    void pumpImageFrame();
    // A one-frame mailbox per transport: the sink's thread leaves the newest
    // frame and posts `pump` once; the pump takes what is there by then.
    void postNewestFrame(const QVideoFrame& frame, QVideoFrame& waiting, bool& queued, void (QtCameraBackend::*pump)());
    QVideoFrame takeNewestFrame(QVideoFrame& waiting, bool& queued);
    void forwardFrameToExternalSink(const QVideoFrame& frame);
    void fallBackToImagePreview(const QString& reason);
    void onNativeFirstFrameTimeout();
    void convertPreviewFrame(const QVideoFrame& frame);

    // Still capture.
    void startNativeStillTransaction(const CameraVideoFormat& current, const CameraVideoFormat& target);
    bool takeNativeStillFrame(const QVideoFrame& frame);
    void onNativeStillFrameConverted(const QImage& image, quint64 transaction);
    void onNativeStillTimeout(quint64 transaction);
    void endStillTransaction();
    void abandonStillCapture();
    void onImageCaptureTimeout(quint64 transaction);
    bool answersImageRequest(int id) const;
    void restorePreviewFormatAfterStill();
    void onImageAvailable(int id, const QVideoFrame& frame);
    void onImageCaptureError(int id, const QString& errorString);
    void onAutoExposureFailed();

    // Adaptive preview format.
    void applyPreviewFormatRank(int rank, bool restart);
    void evaluatePreviewProbe();
    void finishPreviewProbe(double fps);
    void rejectPreviewFormat(const QString& reason, double fps);
    bool restoreLastWorkingPreviewFormat();
    void onFirstFrameTimeout();
    void confirmFirstFrameTimeout(quint64 generation);
    void switchPreviewFormatRank(quint64 generation, int rank);

    // Controls.
    void restoreSavedBrightness(QPointer<CameraSessionPort> guardedCamera, quint64 generation);

    QString deviceId;
    QSize stillCaptureResolution;
    QSize previewResolution;
    QSize previewViewportSize;
    CameraPreviewFormatPreference previewFormatPreference = CameraPreviewFormatPreference::JpegFirst;
    int previewFrameRate = 0;
    int previewIntervalMs = 0;
    QElapsedTimer previewThrottleClock;
    qint64 lastPreviewDeliveryMs = 0;
    QElapsedTimer sessionClock;
    qint64 basePtsUs = -1;
    qint64 basePtsSessionMs = 0;
    qint64 lastPtsUs = -1;
    qint64 lastFrameAgeMs = -1;
    qint64 lastStaleFrameLogMs = -1;
    qint64 lastSlowConversionLogMs = -1;
    quint64 loggedFormatGeneration = 0;
    QList<CameraVideoFormat> previewCandidateFormats;
    QList<PreviewFormatCandidate> previewCandidates;
    QList<int> previewRankOrder;
    PreviewFormatCandidate activeCandidate;
    CameraPreviewProfile learnedProfile;
    PreviewFormatCandidate lastWorkingCandidate;
    double measuredFps = 0.0;
    int currentRank = -1;
    int rejectionCount = 0;
    quint64 sessionGeneration = 0;
    QElapsedTimer probeClock;
    int probeFrameCount = 0;
    bool probeFinished = false;
    bool formatSwitchPending = false;
    QTimer firstFrameTimer;
    quint64 firstFrameTimerGeneration = 0;
    CameraSessionPort* camera = nullptr;
    CameraDevicePlatform* platform = nullptr;
    QVideoSink* videoSink = nullptr;
    QVideoSink* ownedVideoSink = nullptr;
    QPointer<QObject> externalVideoSink;
    QMetaObject::Connection videoFrameConnection;
    QMutex pendingFrameMutex;
    QVideoFrame pendingNativeFrame;
    bool nativeFrameQueued = false;
    QVideoFrame pendingImageFrame;
    bool imageFrameQueued = false;
    std::shared_ptr<ExternalSinkForward> externalSinkForward;
    QElapsedTimer nativeFrameClock;
    qint64 lastNativeFrameMs = 0;
    bool nativePreviewActive = false;
    bool nativePreviewFailed = false;
    int invalidNativeFrameCount = 0;
    QTimer nativeFirstFrameTimer;
    QImage lastPreviewImage;
    int stillRequestId = -1;
    bool stillCaptureActive = false;
    bool nativeStillTransaction = false;
    bool stillFrameClaimed = false;
    int stillFramesToSkip = 0;
    QSize expectedStillSize;
    CameraVideoFormat previewFormatBeforeStill;
    quint64 stillTransactionGeneration = 0;
    quint64 openRequestSerial = 0;
    bool externalPermissionCheck = false;
    double nativeBrightnessTarget = 0.0;
    bool nativeBrightnessActive = false;
    bool nativeBrightnessReapplyPending = false;
    quint64 nativeBrightnessGeneration = 0;
    CameraAutoExposure* autoExposure = nullptr;
};

} // namespace doc::integration
