#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace doc::integration {

// One way of reaching cameras. The camera wrapper owns its back ends and
// calls them on the camera worker thread only; a back end may emit from
// threads of its own, and the wrapper's automatic connections bring those
// signals over.
class CameraBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraBackend() override = default;

    virtual QString name() const = 0;
    virtual bool ownsDeviceId(const QString& id) const = 0;
    virtual QList<CameraBackendDevice> enumerateDevices() = 0;
    virtual QList<QSize> enumerateResolutions(const QString& id) = 0;
    virtual void setStillCaptureResolution(const QSize& size) = 0;
    virtual void setPreviewFrameRate(int fps) = 0;
    virtual void setPreviewResolution(const QSize& size) = 0;
    virtual void setPreviewFormatPreference(CameraPreviewFormatPreference preference) = 0;
    virtual void setPreviewViewportSize(const QSize& size) = 0;
    virtual void setExternalPermissionCheck(bool confirmed) = 0;
    virtual void setVideoSink(QObject* sink) = 0;
    virtual bool openDevice(const QString& id) = 0;
    virtual void closeDevice() = 0;
    virtual void resumePreview() = 0;
    virtual void pausePreview() = 0;
    virtual QImage latestPreviewFrame() const = 0;
    virtual CameraControlSnapshot cameraControls() = 0;
    virtual bool applyCameraControls(const CameraControlSettings& settings, QString* error) = 0;
    virtual bool captureStill() = 0;
    virtual void cancelStillCapture() {}
    virtual bool isPreviewActive() const = 0;

signals:
    void devicesChanged();
    void frameReady(QImage frame);
    void previewTransportChanged(bool native, QString reason);
    void stillImageCaptured(QImage image);
    void stillCaptureFailed(QString error);
    void errorOccurred(QString error);
};

} // namespace doc::integration
