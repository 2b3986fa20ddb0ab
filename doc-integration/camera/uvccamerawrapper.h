/*
 * Declares the back-end choice and the QObject through which the program reaches its cameras. The
 * free functions turn the preference text into a kind and the kind into an ordered list of slots,
 * which the class maps to its back-end pointers. Results come back as signals, which apart from
 * devicesChanged are forwarded only from the back end in use.
 */
#pragma once

#include "doc-integration/camera/camera_backend.h"
#include "doc-integration/camera/camera_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSize>

#include <memory>

namespace doc::integration {

class CaptureProcessLease;

enum class CameraBackendKind {
    Auto = 0,
    Qt = 1,
    V4l2 = 2,
    // The simulated camera (QUILLO_CAMERA_BACKEND=fake), for machines
    // without one.
    Fake = 3,
};

enum class CameraPlatform {
    Linux,
    Other,
};

// A place in the search order rather than a back end itself; a slot whose pointer is null is
// skipped.
enum class CameraBackendSlot {
    Platform,
    V4l2,
};

bool isKnownCameraBackendValue(const QByteArray& value);
CameraBackendKind parseCameraBackendKind(const QByteArray& value);
QList<CameraBackendSlot> cameraBackendOrder(CameraBackendKind kind, CameraPlatform platform);

// Owns the camera back ends, routes each operation to the one that owns the
// device and holds the capture lease while a device is open. Lives on the
// camera worker thread and is called only there.
class UvcCameraWrapper : public QObject {
    Q_OBJECT
public:
    explicit UvcCameraWrapper(QObject* parent = nullptr);
    ~UvcCameraWrapper() override;

    QList<CameraBackendDevice> enumerateDevices(QString* error);
    // On success the device and the lease are held until close(), destruction or a later open()
    // that fails in the back end.
    bool open(const QString& deviceId);
    void close();
    void setStillCaptureResolution(const QSize& size);
    void setPreviewResolution(const QSize& size);
    void setPreviewViewportSize(const QSize& size);
    void setPreviewFormatPreference(CameraPreviewFormatPreference preference);
    void setPreviewFrameRate(int fps);
    void setVideoSink(QObject* sink);
    void setExternalPermissionCheck(bool confirmed);
    void pausePreview();
    CameraControlSnapshot cameraControls();
    bool applyCameraControls(const CameraControlSettings& settings, QString* error);
    bool captureStill();
    void cancelStillCapture();

signals:
    void devicesChanged();
    void frameReady(QImage frame);
    void previewTransportChanged(bool native, QString reason);
    void stillImageCaptured(QImage image);
    void stillCaptureFailed(QString error);
    void errorOccurred(QString error);

private:
    QList<CameraBackend*> configuredBackends() const;
    CameraBackend* backendForDevice(const QString& id) const;
    void connectBackend(CameraBackend* backend);

    // Raw text of the environment variable, replaced by "auto" if unknown.
    QByteArray preference;
    // This and the settings below are the copies that open() replays.
    QSize stillCaptureResolution;
    QSize previewResolution;
    QSize previewViewportSize;
    CameraPreviewFormatPreference previewFormatPreference = CameraPreviewFormatPreference::JpegFirst;
    int previewFrameRate = 0;
    QObject* videoSink = nullptr;
    CameraBackend* platformBackend = nullptr;
    CameraBackend* v4l2Backend = nullptr;
    // Equals one of the two pointers above while a device is open, and is null otherwise.
    CameraBackend* openBackend = nullptr;
    // Set and released together with openBackend.
    std::shared_ptr<CaptureProcessLease> captureLease;
};

} // namespace doc::integration
