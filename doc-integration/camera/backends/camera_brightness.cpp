/*
 * Reads and writes a camera's brightness through its driver control and remembers a value per
 * device in the user settings. Setting and saving are separate steps for the caller: neither does
 * the other. A failed setting returns one translated message, a failed save is only logged.
 */
#include "doc-integration/camera/backends/camera_brightness.h"

#include "doc-integration/camera/backends/camera_user_settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QSettings>
#include <QtCore/QSysInfo>

#include <cmath>
#include <memory>

namespace doc::integration {

namespace {

bool failBrightness(QString* error)
{
    if (error != nullptr) {
        *error = QCoreApplication::translate("CameraBrightness",
                                             "设备亮度设置失败，请检查设备是否支持调节或被其他程序占用。");
    }
    return false;
}

} // namespace

CameraControlRange CameraBrightness::queryNativeBrightness(NativeBrightnessControl* control)
{
    return control != nullptr ? control->read() : CameraControlRange();
}

bool CameraBrightness::setNativeBrightness(NativeBrightnessControl* control, double value, QString* error)
{
    if (control == nullptr) {
        return failBrightness(error);
    }
    const CameraControlRange range = control->read();
    if (!range.isUsable() || !std::isfinite(value)) {
        return failBrightness(error);
    }
    const qint32 target = static_cast<qint32>(clampCameraControlValue(range, value));
    const bool written = control->write(target);
    // An accepted write proves nothing yet, so success needs a second read: with target 10 and 0
    // read back the result is false. After a refused write the driver isn't asked again.
    const CameraControlRange after = written ? control->read() : CameraControlRange();
    if (!written || !after.supported || after.value != double(target)) {
        qWarning().noquote() << "[CameraBrightness][v4l2] write/readback failed" << (written ? "readback" : "write");
        return failBrightness(error);
    }
    return true;
}

QString CameraBrightness::preferenceKey(const QByteArray& deviceId)
{
    QByteArray bytes = QSysInfo::kernelType().toUtf8();
    // The zero byte marks where the kernel type ends, so that "ab" with "c" and "a" with "bc"
    // don't hash alike.
    bytes.append('\0');
    bytes.append(deviceId);
    return QStringLiteral("camera/nativeBrightness/v1/")
           + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<double> CameraBrightness::loadSavedBrightness(const QByteArray& deviceId)
{
    if (deviceId.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = cameraUserSettings()->value(preferenceKey(deviceId)).toDouble(&ok);
    // A missing key and text that is no number both leave ok false.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

void CameraBrightness::saveBrightness(const QByteArray& deviceId, double value)
{
    if (deviceId.isEmpty() || !std::isfinite(value)) {
        return;
    }
    const auto settings = cameraUserSettings();
    settings->setValue(preferenceKey(deviceId), value);
    // Writes to disk now, so that status() below can report a failure of this very save.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qWarning().noquote() << "[CameraBrightness] could not save device preference";
    }
}

} // namespace doc::integration
