#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The plain records that travel between the camera page, the capture service,
// the camera wrapper and its back ends. All are values, copied freely between
// the GUI thread and the camera worker thread.

namespace doc::integration {

enum class CameraPreviewFormatPreference : qint32 {
    JpegFirst = 0,
    Nv12First = 1,
};

struct CameraPreviewSettings {
    QSize previewResolution;
    CameraPreviewFormatPreference previewFormatPreference = CameraPreviewFormatPreference::JpegFirst;
    int previewFrameRate = 0;
    QSize previewViewportSize;
};

struct CameraBackendDevice {
    QString id;
    QByteArray nativeId;
    QString description;
    QList<QSize> stillResolutions;
    QList<QSize> previewResolutions;
    QList<QString> pixelFormats;
    double maxFrameRate = 0.0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    int interfaceNumber = -1;
    QString serialNumber;
    QString usbLocation;
    QString physicalDeviceKey;
    QList<QString> physicalIdentities;
};

enum class CameraDeviceRole : qint32 {
    Primary = 0,
    Secondary = 1,
};

struct CameraDevice {
    QString id;
    QString description;
    QList<QSize> stillResolutions;
    QList<QSize> previewResolutions;
    QList<QString> pixelFormats;
    double maxFrameRate = 0.0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    int interfaceNumber = -1;
    QString serialNumber;
    QString usbLocation;
    QString physicalDeviceKey;
    QList<QString> physicalIdentities;
    QString fingerprint;
    QString capabilityHash;
    QString groupId;
    int groupSize = 1;
    CameraDeviceRole role = CameraDeviceRole::Primary;
    bool roleManual = false;
};

struct CameraControlRange {
    bool supported = false;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
    double value = 0.0;
    bool hasDefault = false;
    double defaultValue = 0.0;

    // Supported, every number finite and the bounds in order.
    bool isUsable() const;
};

struct CameraControlSnapshot {
    bool available = false;
    CameraControlRange brightness;
    CameraControlRange exposureCompensation;
    bool autoWhiteBalanceSupported = false;
    bool manualWhiteBalanceSupported = false;
    bool autoWhiteBalance = true;
    CameraControlRange colorTemperature;
    bool autoFocusSupported = false;
    bool manualFocusSupported = false;
    bool autoFocus = true;
    CameraControlRange focusDistance;
    CameraControlRange zoom;
    QString message;
};

struct CameraControlSettings {
    bool applyBrightness = false;
    double brightness = 0.0;
    bool applyExposureCompensation = false;
    double exposureCompensation = 0.0;
    bool applyWhiteBalance = false;
    bool autoWhiteBalance = true;
    qint32 colorTemperature = 5000;
    bool applyFocus = false;
    bool autoFocus = true;
    double focusDistance = 1.0;
    bool applyZoom = false;
    double zoom = 0.0;
};

struct PreviewFormatCandidate {
    QSize resolution;
    double minFps = 0.0;
    double maxFps = 0.0;
    double advertisedFps = 0.0;
    int formatScore = 0;
    QString formatId;

    // The advertised rate when it says anything, else the format's maximum.
    double effectiveAdvertisedFps() const { return advertisedFps > 0.01 ? advertisedFps : maxFps; }
};

struct CameraPreviewProfile {
    QSize resolution;
    double advertisedFps = 0.0;
    double measuredFps = 0.0;
    QString formatId;

    bool isStableFor(const PreviewFormatCandidate& candidate, double fps) const;
};

// The device's own value nearest to `value` on the range's grid; the range's
// current value when the range or the value cannot be used.
double clampCameraControlValue(const CameraControlRange& range, double value);

// True when `expected` is invalid or equals `actual` in either orientation.
bool sameSizeIgnoringOrientation(const QSize& expected, const QSize& actual);

// Registers the records that travel in queued signals; safe to call often.
void registerCameraMetaTypes();

} // namespace doc::integration

Q_DECLARE_METATYPE(doc::integration::CameraDevice)
Q_DECLARE_METATYPE(doc::integration::CameraControlSnapshot)
Q_DECLARE_METATYPE(doc::integration::CameraControlSettings)
Q_DECLARE_METATYPE(doc::integration::CameraPreviewSettings)
