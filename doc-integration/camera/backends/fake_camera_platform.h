#pragma once

#include "doc-integration/camera/backends/camera_device_platform.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <memory>

// A simulated camera for machines without one: the Qt camera back end runs
// over it unchanged, so tests, and the program under QUILLO_CAMERA_BACKEND=
// "fake", see opening, streaming, format switches, stills, controls and
// unplugging as a real device would show them.
//
// Frames carry their sequence number in pixel (0,0) and, for photos of the
// image capture, the capture number in pixel (1,0) (0 in stream frames).

namespace doc::integration {

struct FakeCameraSetup {
    QByteArray nativeId;
    QString description;
    QList<CameraVideoFormat> videoFormats;
    // Frames per second each format really delivers, parallel to the formats:
    // negative (or missing) delivers the advertised maximum, 0 nothing.
    QList<double> deliveredFps;
    QList<QSize> photoResolutions;
    // What a camera without formats streams.
    QSize defaultResolution = QSize(640, 480);
    double defaultFps = 15.0;
    // The page shown; a generated page when null.
    QImage source;
    // The file the page was read from, read again when it changes.
    QString sourceFile;
    // Time the image capture takes, per capture in order; the last repeats.
    QList<int> imageCaptureDelaysMs = {30};
    // Frames of the previous size still delivered after a format switch.
    int framesOfPreviousFormatAfterSwitch = 0;
    CameraControlRange brightness;
    // Brightness writes the driver accepts but does not keep.
    bool brightnessIgnoresWrites = false;
    QCamera::Features features;
    bool autoWhiteBalance = true;
    bool manualWhiteBalance = false;
    bool autoFocus = false;
    bool manualFocus = false;
    float minimumZoom = 1.0f;
    float maximumZoom = 1.0f;
};

// What a fake device is doing now, for tests to look at.
struct FakeCameraState {
    bool open = false;
    bool active = false;
    CameraVideoFormat format;
    quint64 framesDelivered = 0;
    QSize lastFrameSize;
    // Sequence number and size of the latest frames, oldest first.
    QList<QPair<quint64, QSize>> recentFrames;
    int captures = 0;
    double brightness = 0.0;
    int brightnessWrites = 0;
};

class FakeCameraSession;

// The process-wide set of fake devices. Thread-safe.
class FakeCameraRig : public QObject {
    Q_OBJECT
public:
    static FakeCameraRig& instance();

    // Replaces every device (sessions of removed devices fail as if unplugged).
    void setDevices(const QList<FakeCameraSetup>& devices);
    void plug(const FakeCameraSetup& device);
    void unplug(const QByteArray& nativeId);
    // What the device's open sessions show from their next frame on.
    void showPage(const QByteArray& nativeId, const QImage& image);
    QList<FakeCameraSetup> devices() const;
    // Time every listing of the devices takes, as a slow driver's does.
    void setListingDelayMs(int ms);
    int listingDelayMs() const;
    bool findDevice(const QByteArray& nativeId, FakeCameraSetup* device) const;
    FakeCameraState state(const QByteArray& nativeId) const;

    // The device QUILLO_FAKE_CAMERA describes ("image=PATH;preview=WxH@FPS;
    // still=WxH@FPS;name=TEXT", every part optional), or a 1920x1080 stream
    // with 4000x3000 stills. Several devices are separated by "|".
    static FakeCameraSetup deviceFromEnvironment();
    static QList<FakeCameraSetup> devicesFromEnvironment();

signals:
    void videoInputsChanged();

private:
    friend class FakeCameraSession;
    friend class FakeBrightnessControl;
    FakeCameraRig();

    static FakeCameraSetup deviceFromDescription(const QString& description, int index);
    void ensureDefaults() const;
    void registerSession(FakeCameraSession* session);
    void unregisterSession(FakeCameraSession* session);
    void noteFrame(const QByteArray& nativeId, quint64 sequence, const QSize& size);
    void noteSessionState(const QByteArray& nativeId, bool open, bool active, const CameraVideoFormat& format);
    void noteCapture(const QByteArray& nativeId);
    CameraControlRange brightness(const QByteArray& nativeId) const;
    bool writeBrightness(const QByteArray& nativeId, qint32 value);

    mutable QMutex mutex_;
    // Filled from the environment on first use unless a test set them.
    mutable bool configured_ = false;
    mutable QList<FakeCameraSetup> devices_;
    int listingDelayMs_ = 0;
    QHash<QByteArray, FakeCameraState> states_;
    QList<FakeCameraSession*> sessions_;
};

std::unique_ptr<CameraDevicePlatform> createFakeCameraPlatform(QObject* parent = nullptr);

// The generated page a fake camera shows when it has no image.
QImage generateFakeCameraPage(const QSize& size);

} // namespace doc::integration
