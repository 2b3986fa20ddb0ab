#pragma once

#include "doc-integration/camera/backends/camera_device_platform.h"
#include "doc-integration/camera/camera_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

// Brightness is not among Qt Multimedia's camera controls: it is read and set
// on the device's driver (V4L2 here), remembered per device in the user
// settings and written again whenever the camera becomes active.

namespace doc::integration {

// A QObject only so that its texts translate under its own name.
class CameraBrightness : public QObject {
    Q_OBJECT
public:
    CameraBrightness() = delete;

    // Unsupported unless the driver offers a manual brightness with a range.
    static CameraControlRange queryNativeBrightness(NativeBrightnessControl* control);
    // True only when the value, clamped to the device's grid, was written and
    // read back; otherwise false with the user message.
    static bool setNativeBrightness(NativeBrightnessControl* control, double value, QString* error);

    // "camera/nativeBrightness/v1/" followed by a hash of the kernel type and
    // the device id, so that values of different platforms stay apart.
    static QString preferenceKey(const QByteArray& deviceId);
    static std::optional<double> loadSavedBrightness(const QByteArray& deviceId);
    static void saveBrightness(const QByteArray& deviceId, double value);
};

} // namespace doc::integration
