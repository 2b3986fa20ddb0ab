/*
 * Reads the picture controls of the open camera into a snapshot and writes requested settings
 * back. Brightness goes through a native control that the platform opens for each use; the other
 * controls go through the camera session. Applying starts from a fresh snapshot, which decides
 * what is supported and supplies limits, and refuses an unsupported request before anything is
 * written. A brightness set here is saved and becomes the target that a later restore puts back,
 * with a counter shared with the session code to cancel outdated restores.
 */
#include "doc-integration/camera/backends/qt_camera_backend.h"

#include "doc-integration/camera/backends/camera_brightness.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <cmath>

namespace doc::integration {

namespace {

// The value is taken as given, so callers clamp it where the device may report something outside
// the range. No default is set; only exposure compensation adds one.
CameraControlRange controlRange(double minimum, double maximum, double step, double value)
{
    CameraControlRange range;
    range.supported = true;
    range.minimum = minimum;
    range.maximum = maximum;
    range.step = step;
    range.value = value;
    return range;
}

// Returns false in every case, so that a caller can report and leave in one statement. A null
// error pointer just drops the text.
bool reportUnsupportedCameraControl(QString* error, const QString& controlName)
{
    if (error != nullptr) {
        *error = QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                             "当前设备不支持%1设置。")
                     .arg(controlName);
    }
    return false;
}

// The tolerance is relative to the smaller magnitude. 100 and 100.00000000001 differ by about
// 1e-11, which scales to about 10 and is below 100, so they count as equal. Against 0 only an
// exact 0 matches.
bool relativelyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

CameraControlSnapshot QtCameraBackend::cameraControls()
{
    CameraControlSnapshot snapshot;
    snapshot.available = camera != nullptr;
    if (camera == nullptr) {
        snapshot.message = QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                       "当前没有已打开的摄像头设备。");
        return snapshot;
    }
    // The control is a temporary that lives until the end of this statement, so it is released
    // right after the query.
    snapshot.brightness =
        CameraBrightness::queryNativeBrightness(platform->openBrightnessControl(camera->nativeId()).get());

    const QCamera::Features features = camera->supportedFeatures();
    if (features.testFlag(QCamera::Feature::ExposureCompensation)) {
        // The range is fixed, not read from the device. A reported 3.0 is shown as 2.0, and
        // applyCameraControls() clamps to the same limits.
        snapshot.exposureCompensation =
            controlRange(-2.0, 2.0, 0.1, std::clamp(double(camera->exposureCompensation()), -2.0, 2.0));
        snapshot.exposureCompensation.hasDefault = true;
        snapshot.exposureCompensation.defaultValue = 0.0;
    }

    snapshot.autoWhiteBalanceSupported = camera->isWhiteBalanceModeSupported(QCamera::WhiteBalanceAuto);
    // Manual mode counts as supported only if the temperature can be set too; otherwise there
    // would be nothing to adjust in it.
    snapshot.manualWhiteBalanceSupported = camera->isWhiteBalanceModeSupported(QCamera::WhiteBalanceManual)
                                           && features.testFlag(QCamera::Feature::ColorTemperature);
    // Any mode other than manual reads as automatic here, including presets such as daylight.
    snapshot.autoWhiteBalance = camera->whiteBalanceMode() != QCamera::WhiteBalanceManual;
    if (snapshot.manualWhiteBalanceSupported) {
        const int current = camera->colorTemperature();
        // Without a positive reading from the camera, 5000 serves as the starting value.
        snapshot.colorTemperature = controlRange(2500.0, 10000.0, 100.0, current > 0 ? current : 5000.0);
    }

    snapshot.autoFocusSupported = camera->isFocusModeSupported(QCamera::FocusModeAuto);
    snapshot.manualFocusSupported = camera->isFocusModeSupported(QCamera::FocusModeManual)
                                    && features.testFlag(QCamera::Feature::FocusDistance);
    // As with white balance, every mode that is not manual is reported as automatic.
    snapshot.autoFocus = camera->focusMode() != QCamera::FocusModeManual;
    if (snapshot.manualFocusSupported) {
        snapshot.focusDistance = controlRange(0.0, 1.0, 0.01, std::clamp(double(camera->focusDistance()), 0.0, 1.0));
    }

    const double minimumZoom = camera->minimumZoomFactor();
    const double maximumZoom = camera->maximumZoomFactor();
    // Zoom is offered as a share of the device's own range, so callers need not know its factors.
    // With factors from 1 to 5, a current factor of 3 gives (3 - 1) / (5 - 1) = 0.5. Requiring
    // maximum above minimum avoids a division by zero and leaves a fixed zoom unsupported.
    if (minimumZoom > 0.0 && maximumZoom > minimumZoom) {
        const double normalised = (camera->zoomFactor() - minimumZoom) / (maximumZoom - minimumZoom);
        snapshot.zoom = controlRange(0.0, 1.0, 0.01, std::clamp(normalised, 0.0, 1.0));
    }

    // The snapshot stays available in this case: a camera is open, it just has nothing to adjust.
    // The message is the only difference.
    if (!snapshot.brightness.supported && !snapshot.exposureCompensation.supported && !snapshot.zoom.supported
        && !snapshot.autoWhiteBalanceSupported && !snapshot.manualWhiteBalanceSupported
        && !snapshot.autoFocusSupported && !snapshot.manualFocusSupported) {
        snapshot.message = QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend",
                                                       "当前设备或系统驱动未开放通用摄像头参数。");
    }
    return snapshot;
}

// All support checks come before the first write, so a request with one unsupported part changes
// nothing. Brightness is written first because it is the one setter whose failure is reported; if
// it fails, the other controls remain untouched. True means that the settings were handed over,
// not that the camera was read back to confirm them.
bool QtCameraBackend::applyCameraControls(const CameraControlSettings& settings, QString* error)
{
    const CameraControlSnapshot snapshot = cameraControls();
    if (!snapshot.available) {
        if (error != nullptr) {
            *error = snapshot.message;
        }
        return false;
    }
    // NaN and infinity are refused here, since clamping would not turn a NaN into a usable value.
    if (settings.applyBrightness && !(snapshot.brightness.isUsable() && std::isfinite(settings.brightness))) {
        return reportUnsupportedCameraControl(error, QCoreApplication::translate("CameraBrightness", "亮度"));
    }
    if (settings.applyExposureCompensation && !snapshot.exposureCompensation.supported) {
        return reportUnsupportedCameraControl(
            error,
            QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "曝光补偿"));
    }
    // Only the mode asked for has to be supported: a camera with automatic but no manual white
    // balance still accepts a request for automatic. Focus is checked the same way.
    if (settings.applyWhiteBalance
        && !(settings.autoWhiteBalance ? snapshot.autoWhiteBalanceSupported : snapshot.manualWhiteBalanceSupported)) {
        return reportUnsupportedCameraControl(
            error, QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "白平衡"));
    }
    if (settings.applyFocus && !(settings.autoFocus ? snapshot.autoFocusSupported : snapshot.manualFocusSupported)) {
        return reportUnsupportedCameraControl(
            error, QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "对焦"));
    }
    if (settings.applyZoom && !snapshot.zoom.supported) {
        return reportUnsupportedCameraControl(
            error, QCoreApplication::translate("Quillo::doc-integration/camera/backends/qt_camera_backend", "变焦"));
    }

    if (settings.applyBrightness) {
        // A restore queued for the last activation must not undo this choice.
        ++nativeBrightnessGeneration;
        // The counter stops a restore that is already queued; clearing the flag stops one that has
        // yet to be scheduled.
        nativeBrightnessReapplyPending = false;
        const auto control = platform->openBrightnessControl(camera->nativeId());
        if (!CameraBrightness::setNativeBrightness(control.get(), settings.brightness, error)) {
            return false;
        }
        // The clamped value is remembered and saved, not the raw request, so a later restore aims
        // at something within the device's range.
        nativeBrightnessTarget = clampCameraControlValue(snapshot.brightness, settings.brightness);
        nativeBrightnessActive = true;
        CameraBrightness::saveBrightness(camera->nativeId(), nativeBrightnessTarget);
    }
    if (settings.applyExposureCompensation) {
        camera->setExposureCompensation(float(std::clamp(settings.exposureCompensation,
                                                         snapshot.exposureCompensation.minimum,
                                                         snapshot.exposureCompensation.maximum)));
    }
    if (settings.applyWhiteBalance) {
        if (settings.autoWhiteBalance) {
            camera->setWhiteBalanceMode(QCamera::WhiteBalanceAuto);
        } else {
            // Manual mode has to come first, because the colour temperature applies in that mode.
            // The value is then clamped to the snapshot's range: 12000 becomes 10000.
            camera->setWhiteBalanceMode(QCamera::WhiteBalanceManual);
            const double kelvin = std::clamp(double(settings.colorTemperature), snapshot.colorTemperature.minimum,
                                             snapshot.colorTemperature.maximum);
            camera->setColorTemperature(int(std::lround(kelvin)));
        }
    }
    if (settings.applyFocus) {
        if (settings.autoFocus) {
            camera->setFocusMode(QCamera::FocusModeAuto);
        } else {
            // Qt ignores a focus distance unless the mode is already manual, so these two calls
            // cannot be swapped.
            camera->setFocusMode(QCamera::FocusModeManual);
            camera->setFocusDistance(float(std::clamp(settings.focusDistance, 0.0, 1.0)));
        }
    }
    if (settings.applyZoom) {
        // Reverses the scaling in cameraControls(): with factors from 1 to 5, a setting of 0.5
        // gives 1 + 4 * 0.5 = 3.
        const double minimumZoom = camera->minimumZoomFactor();
        const double maximumZoom = camera->maximumZoomFactor();
        camera->setZoomFactor(
            float(minimumZoom + (maximumZoom - minimumZoom) * std::clamp(settings.zoom, 0.0, 1.0)));
    }
    return true;
}

// Runs from the event loop, so everything is checked again: the camera may have been deleted,
// replaced or stopped, or the user may have chosen another brightness, which raises the counter.
// Failures are only logged, and the target is kept as it was.
void QtCameraBackend::restoreSavedBrightness(QPointer<CameraSessionPort> guardedCamera, quint64 generation)
{
    if (!guardedCamera || guardedCamera.data() != camera || !camera->isActive()
        || generation != nativeBrightnessGeneration || !nativeBrightnessActive) {
        return;
    }
    const auto control = platform->openBrightnessControl(camera->nativeId());
    const CameraControlRange range = CameraBrightness::queryNativeBrightness(control.get());
    if (!range.isUsable()) {
        qWarning().noquote() << "[CameraBrightness] saved brightness unavailable on this device";
        return;
    }
    // The limits are read anew and the target is fitted to them, in case the device now reports a
    // different range.
    const double target = clampCameraControlValue(range, nativeBrightnessTarget);
    // The device already has the value, so the write is spared.
    if (relativelyEqual(range.value, target)) {
        return;
    }
    QString error;
    if (CameraBrightness::setNativeBrightness(control.get(), target, &error)) {
        qInfo().noquote() << "[CameraBrightness] restored saved brightness:" << target;
    } else {
        qWarning().noquote() << "[CameraBrightness] restore failed:" << error;
    }
}

} // namespace doc::integration
