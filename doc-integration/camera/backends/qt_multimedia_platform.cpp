/*
 * Puts Qt Multimedia behind the camera ports: the platform lists cameras as plain records and
 * opens one of them as a session. Commands go in through the virtual methods, while changes,
 * pictures and errors come back as signals of the port. Listing and opening share no Qt objects,
 * so a camera is found again by its nativeId and a format by comparing converted values. Both
 * lookups can therefore miss when the device or format is no longer offered.
 */
#include "doc-integration/camera/backends/camera_device_platform.h"
#include "doc-integration/camera/backends/v4l2_brightness_control.h"

#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QImageCapture>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoSink>

namespace doc::integration {

namespace {

// Used for the published list as well as for the comparison in setCameraFormat, so a format taken
// from the list leads back to its Qt counterpart. A null format gives a default-constructed
// result.
CameraVideoFormat toVideoFormat(const QCameraFormat& format)
{
    CameraVideoFormat result;
    if (format.isNull()) {
        return result;
    }
    result.resolution = format.resolution();
    result.minFps = format.minFrameRate();
    result.maxFps = format.maxFrameRate();
    result.pixelFormat = format.pixelFormat();
    return result;
}

// A thin shell over QCamera, QMediaCaptureSession and QImageCapture: every
// decision is the back end's.
class QtMultimediaSession final : public CameraSessionPort {
public:
    // The three Qt objects are children of the session and are deleted with it. The camera is
    // bound to this device but not started here.
    explicit QtMultimediaSession(const QCameraDevice& device)
        : device_(device)
        , session_(new QMediaCaptureSession(this))
        , camera_(new QCamera(device, this))
        , imageCapture_(new QImageCapture(this))
    {
        connect(camera_, &QCamera::activeChanged, this, &CameraSessionPort::activeChanged);
        // errorChanged also fires when an error is cleared, so only a real error is passed on.
        connect(camera_, &QCamera::errorChanged, this, [this] {
            if (camera_->error() != QCamera::NoError) {
                emit cameraErrorOccurred();
            }
        });
        connect(imageCapture_, &QImageCapture::imageAvailable, this, &CameraSessionPort::imageAvailable);
        // The error code is dropped. The id must go along, as the back end matches it against its
        // pending request.
        connect(imageCapture_, &QImageCapture::errorOccurred, this,
                [this](int id, QImageCapture::Error, const QString& errorString) {
                    emit imageCaptureErrorOccurred(id, errorString);
                });
        // The capture session is what joins camera, image capture and video sink; without this
        // step the image capture would have no camera to take pictures from.
        session_->setCamera(camera_);
        session_->setImageCapture(imageCapture_);
    }

    QByteArray nativeId() const override { return device_.id(); }
    bool isActive() const override { return camera_->isActive(); }
    void setActive(bool active) override { camera_->setActive(active); }
    CameraVideoFormat cameraFormat() const override { return toVideoFormat(camera_->cameraFormat()); }
    // A QCameraFormat cannot be built from single values, so the one the device offers is looked
    // up. The first match wins. Without a match the camera keeps its format and nothing is
    // reported; cameraFormat shows what is in force.
    void setCameraFormat(const CameraVideoFormat& format) override
    {
        for (const QCameraFormat& candidate : device_.videoFormats()) {
            if (toVideoFormat(candidate) == format) {
                camera_->setCameraFormat(candidate);
                return;
            }
        }
    }
    void setVideoSink(QVideoSink* sink) override { session_->setVideoSink(sink); }
    // Takes the outputs and the camera out of the capture session without deleting them. They live
    // on until the session object goes, so the getters still work afterwards.
    void detach() override
    {
        session_->setImageCapture(nullptr);
        session_->setVideoSink(nullptr);
        session_->setCamera(nullptr);
    }
    QString errorString() const override { return camera_->errorString(); }

    bool imageCaptureAvailable() const override { return imageCapture_->isAvailable(); }
    // Differs from being available: a usable image capture can be unready for the moment, for
    // example while the camera is inactive. captureStill asks for both.
    bool imageCaptureReady() const override { return imageCapture_->isReadyForCapture(); }
    void setImageCaptureResolution(const QSize& size) override { imageCapture_->setResolution(size); }
    QSize imageCaptureResolution() const override { return imageCapture_->resolution(); }
    void setImageCaptureVeryHighQuality() override { imageCapture_->setQuality(QImageCapture::VeryHighQuality); }
    // Returns the id under which the picture or error is later signalled, or a negative number
    // when the capture was refused.
    int captureImage() override { return imageCapture_->capture(); }

    // This and the members below pass values straight through. None of the setters looks at the
    // supported features, modes or limits first, so the caller has to ask for them.
    QCamera::Features supportedFeatures() const override { return camera_->supportedFeatures(); }
    float exposureCompensation() const override { return camera_->exposureCompensation(); }
    void setExposureCompensation(float ev) override { camera_->setExposureCompensation(ev); }
    bool isWhiteBalanceModeSupported(QCamera::WhiteBalanceMode mode) const override
    {
        return camera_->isWhiteBalanceModeSupported(mode);
    }
    QCamera::WhiteBalanceMode whiteBalanceMode() const override { return camera_->whiteBalanceMode(); }
    void setWhiteBalanceMode(QCamera::WhiteBalanceMode mode) override { camera_->setWhiteBalanceMode(mode); }
    int colorTemperature() const override { return camera_->colorTemperature(); }
    void setColorTemperature(int kelvin) override { camera_->setColorTemperature(kelvin); }
    bool isFocusModeSupported(QCamera::FocusMode mode) const override { return camera_->isFocusModeSupported(mode); }
    QCamera::FocusMode focusMode() const override { return camera_->focusMode(); }
    void setFocusMode(QCamera::FocusMode mode) override { camera_->setFocusMode(mode); }
    float focusDistance() const override { return camera_->focusDistance(); }
    void setFocusDistance(float distance) override { camera_->setFocusDistance(distance); }
    float minimumZoomFactor() const override { return camera_->minimumZoomFactor(); }
    float maximumZoomFactor() const override { return camera_->maximumZoomFactor(); }
    float zoomFactor() const override { return camera_->zoomFactor(); }
    void setZoomFactor(float factor) override { camera_->zoomTo(factor, -1.0f); }

private:
    // Kept as a value so that the id and the format list can be read for as long as the session
    // exists.
    QCameraDevice device_;
    QMediaCaptureSession* session_;
    QCamera* camera_;
    QImageCapture* imageCapture_;
};

class QtMultimediaPlatform final : public CameraDevicePlatform {
public:
    // An instance of QMediaDevices is needed only for its change signal; the device list itself
    // comes from a static function.
    explicit QtMultimediaPlatform(QObject* parent)
        : CameraDevicePlatform(parent)
        , mediaDevices_(new QMediaDevices(this))
    {
        connect(mediaDevices_, &QMediaDevices::videoInputsChanged, this, &CameraDevicePlatform::videoInputsChanged);
    }

    // Builds a new snapshot on each call and keeps the order of Qt's list. No cameras give an
    // empty list.
    QList<CameraInput> videoInputs() const override
    {
        QList<CameraInput> inputs;
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        inputs.reserve(devices.size());
        for (const QCameraDevice& device : devices) {
            CameraInput input;
            input.nativeId = device.id();
            input.description = device.description();
            // Stored as a plain number, so the record does not carry the Qt enum type.
            input.position = int(device.position());
            input.photoResolutions = device.photoResolutions();
            for (const QCameraFormat& format : device.videoFormats()) {
                input.videoFormats.append(toVideoFormat(format));
            }
            inputs.append(input);
        }
        return inputs;
    }

    // Searches the current devices again, so a camera unplugged since it was listed gives null. A
    // session has no QObject parent; the returned pointer is its only owner.
    std::unique_ptr<CameraSessionPort> openSession(const CameraInput& input) override
    {
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
            if (device.id() == input.nativeId) {
                return std::make_unique<QtMultimediaSession>(device);
            }
        }
        return nullptr;
    }

    std::unique_ptr<NativeBrightnessControl> openBrightnessControl(const QByteArray& nativeId) override
    {
        // Qt's Linux camera back ends name a camera by its device file.
        const QString path = QString::fromUtf8(nativeId);
        // An id such as /dev/video0 is a device file and is tried; an id of any other form gives
        // null without opening anything. Null is also the result when the file cannot be opened.
        return path.startsWith(QLatin1String("/dev/")) ? openV4l2BrightnessControl(path) : nullptr;
    }

private:
    QMediaDevices* mediaDevices_;
};

} // namespace

// With a parent the object has two owners: QObject parents delete their children, so the returned
// pointer must be released before the parent is destroyed. Deleting through the pointer first is
// fine, as the object then leaves its parent.
std::unique_ptr<CameraDevicePlatform> createQtMultimediaPlatform(QObject* parent)
{
    return std::make_unique<QtMultimediaPlatform>(parent);
}

} // namespace doc::integration
