#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>

#include <memory>

class QVideoSink;

// What the Qt camera back end needs of the machine's cameras: the attached
// inputs with their formats, one opened camera at a time, and the driver's
// brightness control. Qt Multimedia answers on a real machine; the fake
// platform answers where there is no camera (CI, the program under test).

namespace doc::integration {

// One video format as a device advertises it (QCameraFormat carries no
// public constructor, so the back end keeps its own copy).
struct CameraVideoFormat {
    QSize resolution;
    float minFps = 0.0f;
    float maxFps = 0.0f;
    QVideoFrameFormat::PixelFormat pixelFormat = QVideoFrameFormat::Format_Invalid;

    bool isNull() const { return pixelFormat == QVideoFrameFormat::Format_Invalid && resolution.isEmpty(); }
    friend bool operator==(const CameraVideoFormat& a, const CameraVideoFormat& b)
    {
        return a.resolution == b.resolution && qFuzzyCompare(1.0f + a.minFps, 1.0f + b.minFps)
               && qFuzzyCompare(1.0f + a.maxFps, 1.0f + b.maxFps) && a.pixelFormat == b.pixelFormat;
    }
};

struct CameraInput {
    QByteArray nativeId;
    QString description;
    int position = 0;
    QList<QSize> photoResolutions;
    QList<CameraVideoFormat> videoFormats;
};

// The brightness control of one device's driver, opened for one call.
class NativeBrightnessControl {
public:
    virtual ~NativeBrightnessControl() = default;
    // Unsupported when the driver offers no manual brightness.
    virtual CameraControlRange read() = 0;
    virtual bool write(qint32 value) = 0;
};

// One opened camera: its stream, its photo capture and its picture controls,
// the parts of QCamera, QMediaCaptureSession and QImageCapture the back end
// drives. Lives on the back end's thread; frames go into the sink from
// whatever thread the platform streams on.
class CameraSessionPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QByteArray nativeId() const = 0;
    virtual bool isActive() const = 0;
    virtual void setActive(bool active) = 0;
    // A null format while the camera runs in its default format.
    virtual CameraVideoFormat cameraFormat() const = 0;
    virtual void setCameraFormat(const CameraVideoFormat& format) = 0;
    // The sink the camera renders into; null detaches it.
    virtual void setVideoSink(QVideoSink* sink) = 0;
    // Takes the image capture, the sink and the camera out of the session.
    virtual void detach() = 0;
    virtual QString errorString() const = 0;

    virtual bool imageCaptureAvailable() const = 0;
    virtual bool imageCaptureReady() const = 0;
    virtual void setImageCaptureResolution(const QSize& size) = 0;
    virtual QSize imageCaptureResolution() const = 0;
    virtual void setImageCaptureVeryHighQuality() = 0;
    // The request id, negative when refused.
    virtual int captureImage() = 0;

    virtual QCamera::Features supportedFeatures() const = 0;
    virtual float exposureCompensation() const = 0;
    virtual void setExposureCompensation(float ev) = 0;
    virtual bool isWhiteBalanceModeSupported(QCamera::WhiteBalanceMode mode) const = 0;
    virtual QCamera::WhiteBalanceMode whiteBalanceMode() const = 0;
    virtual void setWhiteBalanceMode(QCamera::WhiteBalanceMode mode) = 0;
    virtual int colorTemperature() const = 0;
    virtual void setColorTemperature(int kelvin) = 0;
    virtual bool isFocusModeSupported(QCamera::FocusMode mode) const = 0;
    virtual QCamera::FocusMode focusMode() const = 0;
    virtual void setFocusMode(QCamera::FocusMode mode) = 0;
    virtual float focusDistance() const = 0;
    virtual void setFocusDistance(float distance) = 0;
    virtual float minimumZoomFactor() const = 0;
    virtual float maximumZoomFactor() const = 0;
    virtual float zoomFactor() const = 0;
    virtual void setZoomFactor(float factor) = 0;

signals:
    void activeChanged(bool active);
    // The camera reports an error other than "no error".
    void cameraErrorOccurred();
    void imageAvailable(int id, const QVideoFrame& frame);
    void imageCaptureErrorOccurred(int id, const QString& errorString);
};

class CameraDevicePlatform : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<CameraInput> videoInputs() const = 0;
    virtual std::unique_ptr<CameraSessionPort> openSession(const CameraInput& input) = 0;
    // Null when the device has no driver control to reach.
    virtual std::unique_ptr<NativeBrightnessControl> openBrightnessControl(const QByteArray& nativeId) = 0;

signals:
    void videoInputsChanged();
};

// Qt Multimedia over the machine's cameras.
std::unique_ptr<CameraDevicePlatform> createQtMultimediaPlatform(QObject* parent = nullptr);

} // namespace doc::integration
