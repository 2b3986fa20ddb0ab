/*
 * Reads and applies the camera's own controls through a settings popover, and keeps the region
 * selections stored per camera. Opening the popover and changing brightness are both asynchronous:
 * a request goes to the camera service, and the reply handler picks it up. The two share
 * controlsRequestInFlight_, so one request runs at a time and a reply that finds the flag clear is
 * ignored. Region selections travel between the panel, settings_ and AppConfig, under a key made
 * from deviceId_, so that id has to be right before they are loaded or saved.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-ui/pages/capture/camerainterpolation.h"
#include "doc-ui/widgets/camerasettingspopover.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using doc::integration::CameraControlSettings;
using doc::integration::CameraControlSnapshot;
using doc::integration::CameraPreviewFormatPreference;

namespace {

// Limits how many selections are read back, counting only usable entries: of 25 valid stored
// rectangles, the first 20 are loaded.
constexpr int kMaxRememberedRegions = 20;

} // namespace

// --- camera settings popover ---

void CameraCapturePage::onCameraSettingsRequested()
{
    if (!isVisible() || !firstFrameSeen_ || deviceId_.isEmpty() || controlsRequestInFlight_) {
        return;
    }
    // Set before the service is called, because onCameraControlsReady drops a snapshot that
    // arrives while the flag is clear.
    controlsRequestInFlight_ = true;
    updateShutterButton(capturing_);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "正在读取设备设置…"), false);
    camera_->refreshCameraControls();
}

void CameraCapturePage::finishControlsRequest()
{
    controlsRequestInFlight_ = false;
    updateShutterButton(capturing_);
}

void CameraCapturePage::closeSettingsPopover()
{
    if (settingsPopover_) {
        settingsPopover_->close();
    }
}

void CameraCapturePage::onCameraControlsReady(const CameraControlSnapshot& snapshot)
{
    // hideEvent and openSelectedDevice clear the flag, so a snapshot asked for before either of
    // them no longer opens a popover.
    if (!controlsRequestInFlight_) {
        return;
    }
    // Ends the request before the visibility check, so a reply that is not shown still frees the
    // controls for the next request.
    finishControlsRequest();
    if (!isVisible() || !firstFrameSeen_) {
        return;
    }
    if (!snapshot.available) {
        showStatusMessage(snapshot.message.trimmed().isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "当前高拍仪未开放摄像头参数。")
                                                               : snapshot.message,
                          true);
        return;
    }
    // Closes the earlier popover while settingsPopover_ still points to it; the pointer is
    // overwritten just below.
    closeSettingsPopover();
    auto* popover = new CameraSettingsPopover(snapshot, previewFormat_, captureSoundEnabled_, this);
    settingsPopover_ = popover;
    connect(popover, &CameraSettingsPopover::captureSoundEnabledChanged, this, [this](bool enabled) {
        captureSoundEnabled_ = enabled;
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/captureSoundEnabled"), enabled);
    });
    connect(popover, &CameraSettingsPopover::brightnessChangeRequested, this,
            &CameraCapturePage::onBrightnessChangeRequested);
    connect(popover, &CameraSettingsPopover::previewFormatPreferenceChangeRequested, this,
            &CameraCapturePage::onPreviewFormatPreferenceChangeRequested);
    popover->showNear(panel_ ? panel_->cameraSettingsButtonRect() : QRect());
    showStatusMessage(snapshot.message, false);
}

void CameraCapturePage::onBrightnessChangeRequested(const CameraControlSettings& settings)
{
    // A change that comes while another request is running is dropped, not queued.
    if (controlsRequestInFlight_ || !firstFrameSeen_) {
        return;
    }
    controlsRequestInFlight_ = true;
    // The slot is reached by the popover's signal, so sender() is the popover to mark as busy; a
    // direct call would give null and skip this step.
    if (auto* popover = qobject_cast<CameraSettingsPopover*>(sender())) {
        popover->setApplying(true);
    }
    updateShutterButton(capturing_);
    // The preview keeps running: the device takes the change live.
    camera_->applyCameraControls(settings);
}

void CameraCapturePage::onCameraControlsApplied(const CameraControlSnapshot& snapshot, bool ok, const QString& error)
{
    if (!controlsRequestInFlight_) {
        return;
    }
    finishControlsRequest();
    // The snapshot is handed over on failure too, so the popover follows the reported state rather
    // than the requested one.
    if (settingsPopover_) {
        settingsPopover_->setApplying(false);
        settingsPopover_->setControlSnapshot(snapshot);
    }
    if (ok) {
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "摄像头参数已应用，预览会话保持连接。"), false);
    } else {
        showStatusMessage(error.trimmed().isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "摄像头参数应用失败。") : error, true);
    }
}

void CameraCapturePage::onPreviewFormatPreferenceChangeRequested(CameraPreviewFormatPreference preference)
{
    if (preference == previewFormat_) {
        return;
    }
    // Must be set before openSelectedDevice, which copies previewFormat_ into the settings for the
    // new stream.
    previewFormat_ = preference;
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/previewFormatPreference"), int(preference));
    closeSettingsPopover();
    openSelectedDevice(true);
    // Comes after the open call, which posts its own status text that would otherwise replace this
    // one.
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "正在切换预览格式…"), false);
}

// --- remembered region selections ---

void CameraCapturePage::loadRememberedRegions()
{
    if (!panel_) {
        return;
    }
    // Without remembering, or with no camera selected, the selections already in settings_ go to
    // the panel unchanged.
    QList<QRectF> selections = settings_.regionSelections;
    if (settings_.regionRemember && !deviceId_.isEmpty()) {
        selections.clear();
        const QByteArray stored =
            AppConfig::instance().captureValue(rememberedRegionsSettingsKey(deviceId_)).toByteArray();
        // Missing or malformed JSON yields an empty array here, so the camera simply starts
        // without selections.
        const QJsonArray array = QJsonDocument::fromJson(stored).array();
        for (const QJsonValue& value : array) {
            const QJsonArray entry = value.toArray();
            // An entry is x, y, width, height. [10, 20, 30, 40] is kept, [10, 20, 30] fails the
            // size test, and [10, 20, 0, 40] fails the width test below. A value that is not a
            // number reads as 0.
            if (entry.size() != 4) {
                continue;
            }
            const QRectF rect(entry.at(0).toDouble(), entry.at(1).toDouble(), entry.at(2).toDouble(),
                              entry.at(3).toDouble());
            if (rect.width() > 0 && rect.height() > 0) {
                selections.append(rect);
            }
            if (selections.size() >= kMaxRememberedRegions) {
                break;
            }
        }
    }
    settings_.regionSelections = selections;
    panel_->setCameraSelections(selections);
}

// Stores the panel's current selections under the camera in deviceId_. When switching cameras,
// call it before deviceId_ changes, or the old camera's regions end up under the new one.
void CameraCapturePage::saveRememberedRegions()
{
    if (!panel_ || deviceId_.isEmpty() || !settings_.regionRemember) {
        return;
    }
    settings_.regionSelections = panel_->cameraSelections();
    QJsonArray array;
    for (const QRectF& r : std::as_const(settings_.regionSelections)) {
        array.append(QJsonArray {r.x(), r.y(), r.width(), r.height()});
    }
    // An empty list is written as an invalid QVariant instead of an empty JSON array; loading
    // turns that into no selections.
    AppConfig::instance().setCaptureValue(rememberedRegionsSettingsKey(deviceId_),
                                          array.isEmpty()
                                              ? QVariant()
                                              : QVariant(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// Clears only the stored entry of the current camera, whether or not remembering is on; the panel
// and settings_ keep their selections.
void CameraCapturePage::clearRememberedRegions()
{
    if (!deviceId_.isEmpty()) {
        AppConfig::instance().setCaptureValue(rememberedRegionsSettingsKey(deviceId_), QVariant());
    }
}

// Run this after loadRememberedRegions when the camera changes, since the lock test looks at the
// selections the panel holds at that moment.
void CameraCapturePage::applyRegionSelectionSettings()
{
    if (!panel_) {
        return;
    }
    panel_->setRegionSelectionOptions(settings_.regionMultiTarget, settings_.regionLock, settings_.regionKeepAspect);
    // A lock with nothing to hold is dropped, so the next selection is free.
    // Before a camera is known its selections are not loaded yet: the lock
    // waits for them rather than being lost at every start.
    if (settings_.regionLock && panel_->cameraSelections().isEmpty() && !deviceId_.isEmpty()) {
        settings_.regionLock = false;
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/region/lock"), false);
    }
}
