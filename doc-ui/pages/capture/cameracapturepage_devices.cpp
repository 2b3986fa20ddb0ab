/*
 * Finds the cameras, picks one and drives its preview from page show to page hide. The first paint
 * after a show starts a search or resumes the known camera; search results pass through role
 * assignment into the combo box, and the chosen entry is opened asynchronously. A first-frame
 * timer then guards the stream, and errors or timeouts put the page back into a state from which
 * it can be reopened. Generation counters make late timers harmless, while devicesLoaded_,
 * enumerating_, firstFrameSeen_ and forceReopenPending_ carry state between these steps.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/face_preview_analyzer.h"
#include "doc-audit/device_audit_manager.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-integration/camera/camera_device_role_manager.h"
#include "doc-ui/widgets/cameradeviceinfopopover.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QShowEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

using doc::integration::CameraCaptureService;
using doc::integration::CameraDevice;
using doc::integration::CameraDeviceRole;

namespace {

// Each change report restarts this wait: reports at 0, 100 and 200 ms lead to a single search at
// about 350 ms.
constexpr int kDeferredRefreshMs = 150;
// Counted from the successful open report, not from the open request, so a slow open does not use
// up the wait for a picture.
constexpr int kFirstFrameTimeoutMs = 12000;
constexpr int kFirstPaintDelayMs = 16;

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

QString noCameraPlaceholder()
{
    return QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "未发现高拍仪");
}

QString noCameraMessage()
{
    return QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "没有找到高拍仪。请确认设备已连接，并检查相机权限。");
}

// Builds the camera list for the device audit. Primary and secondary cameras get the same type and
// source, so roles are not part of it.
QJsonArray externalCameraDevices(const QList<CameraDevice>& devices)
{
    QJsonArray array;
    for (const CameraDevice& device : devices) {
        array.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("CAMERA")},
                                 {QStringLiteral("name"), device.description},
                                 {QStringLiteral("deviceId"), device.id},
                                 {QStringLiteral("source"), QStringLiteral("HIGH_CAMERA")}});
    }
    return array;
}

} // namespace

// Picks the list index to select, or -1 for an empty list. The order is: the live camera, the
// primary of the saved camera's group, the first primary in a group of two or more, the first
// primary, then index 0. Take 0 as a lone primary, 1 as a secondary and 2 as the primary of the
// same pair: saved 1 gives 2, live 1 gives 1, and no ids at all gives 2.
int chooseCameraDeviceIndex(const QList<CameraDevice>& devices, const QString& liveId, const QString& savedId)
{
    if (devices.isEmpty()) {
        return -1;
    }
    int live = -1;
    int saved = -1;
    int firstPrimary = -1;
    int firstGroupedPrimary = -1;
    for (int i = 0; i < devices.size(); ++i) {
        const CameraDevice& device = devices.at(i);
        const bool primary = device.role == CameraDeviceRole::Primary;
        // Empty ids never match, and with duplicate ids the first entry wins.
        if (live < 0 && !liveId.isEmpty() && device.id == liveId) {
            live = i;
        }
        if (saved < 0 && !savedId.isEmpty() && device.id == savedId) {
            saved = i;
        }
        if (primary && firstPrimary < 0) {
            firstPrimary = i;
        }
        if (primary && device.groupSize >= 2 && firstGroupedPrimary < 0) {
            firstGroupedPrimary = i;
        }
    }
    // A live camera is kept even when it is a secondary one, so a search does not take a running
    // portrait preview away.
    if (live >= 0) {
        return live;
    }
    // A saved secondary camera leads to its group's primary one: portraits
    // are asked for, never started with.
    if (saved >= 0) {
        const QString group = devices.at(saved).groupId;
        // If the saved camera's group has no primary, the search falls through to the general
        // preferences below.
        for (int i = 0; i < devices.size(); ++i) {
            if (devices.at(i).role == CameraDeviceRole::Primary && devices.at(i).groupId == group) {
                return i;
            }
        }
    }
    if (firstGroupedPrimary >= 0) {
        return firstGroupedPrimary;
    }
    return firstPrimary >= 0 ? firstPrimary : 0;
}

// Takes the profile as an int and casts it back to the enum; a value other than the two named ones
// gets 12 frames per second.
int cameraPreviewFrameRate(int inferenceProfile)
{
    switch (AppConfig::InferenceResourceProfile(inferenceProfile)) {
    case AppConfig::InferenceResourceProfile::LowMemory:
        return 10;
    case AppConfig::InferenceResourceProfile::HighPerformance:
        return 24;
    default:
        return 12;
    }
}

// Creates the timers and connects the camera service. It has to run before the page is hidden or a
// device is opened, because those paths use firstFrameTimer_ without a null check.
void CameraCapturePage::connectDeviceSignals()
{
    firstFrameTimer_ = new QTimer(this);
    firstFrameTimer_->setSingleShot(true);
    firstFrameTimer_->setInterval(kFirstFrameTimeoutMs);
    connect(firstFrameTimer_, &QTimer::timeout, this, &CameraCapturePage::onFirstFrameTimedOut);
    // Bursts of change reports (a hub re-enumerating) lead to one search.
    deferredRefreshTimer_ = new QTimer(this);
    deferredRefreshTimer_->setSingleShot(true);
    deferredRefreshTimer_->setInterval(kDeferredRefreshMs);
    connect(deferredRefreshTimer_, &QTimer::timeout, this, [this] {
        // Conditions are tested again when the timer fires. If the page has been hidden meanwhile,
        // the list is only marked stale and the next show searches again.
        if (isVisible() && !capturing_ && !enumerating_) {
            refreshDevices(RefreshDeviceChange);
        } else {
            devicesLoaded_ = false;
        }
    });
    connect(camera_, &CameraCaptureService::devicesFound, this, &CameraCapturePage::onDevicesFound);
    connect(camera_, &CameraCaptureService::devicesChanged, this, &CameraCapturePage::onDevicesChanged);
    connect(camera_, &CameraCaptureService::previewOpenFinished, this, &CameraCapturePage::onPreviewOpenFinished);
    connect(camera_, &CameraCaptureService::previewTransportChanged, this, [this](bool native, const QString& reason) {
        // Once onRendererFailed has cleared gpuPreview_, a late report of native transport can no
        // longer switch the panel back to the GPU view.
        if (gpuPreview_) {
            panel_->setGpuPreviewActive(native);
        }
        qInfo().noquote() << "[CameraCapturePage] preview transport changed:" << (native ? "native" : "image")
                          << "reason=" << reason;
    });
    connect(camera_, &CameraCaptureService::cameraError, this, &CameraCapturePage::onCameraError);
}

// --- show, first paint and hide ---

void CameraCapturePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar never paused its preview.
    if (event->spontaneous()) {
        return;
    }
    // Paired with the release at the end of hideEvent. Both handlers return early on spontaneous
    // events, which keeps the two calls balanced.
    holdLargeBlocks(true);
    // Show and hide both advance this counter. If a show sets 1 and its paint queues a timer, a
    // quick hide and show make it 3, and the timer carrying 1 does nothing.
    ++visibilityGeneration_;
    firstPaintPending_ = true;
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪采集"), false);
    if (devicesLoaded_ && devices_.isEmpty()) {
        panel_->resetCameraPreview(noCameraPlaceholder());
    } else {
        panel_->showCameraLoading(false);
    }
    qInfo().noquote() << "[CameraCapturePage] showEvent: devicesLoaded=" << boolText(devicesLoaded_)
                      << "busy=" << boolText(capturing_);
    // Requests a paint explicitly, since the camera start hangs on the next paintEvent.
    update();
}

void CameraCapturePage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Only the first paint after a show goes on; the flag is cleared before the timer is queued,
    // so repaints do not start further refreshes.
    if (!firstPaintPending_) {
        return;
    }
    // The camera is opened only once the page has been painted, so that
    // switching to it is not held up by the device.
    firstPaintPending_ = false;
    const quint64 generation = visibilityGeneration_;
    QTimer::singleShot(kFirstPaintDelayMs, this, [this, generation] {
        if (isVisible() && generation == visibilityGeneration_) {
            refreshDevicesIfNeeded();
        }
    });
}

// Stops the page's live work but keeps devices_ and deviceId_, so the next show can resume without
// a search. Like showEvent, it ignores spontaneous events such as minimising.
void CameraCapturePage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    ++visibilityGeneration_;
    firstPaintPending_ = false;
    qInfo().noquote() << "[CameraCapturePage] hideEvent: queue preview pause";
    pendingInsertRow_ = -1;
    firstFrameSeen_ = false;
    // Abandons a pending controls request; its reply then finds the flag clear and is dropped.
    controlsRequestInFlight_ = false;
    closeSettingsPopover();
    if (deviceInfoPopover_) {
        deviceInfoPopover_->close();
    }
    firstFrameTimer_->stop();
    updateShutterButton(false);
    bookAnalyzer_->reset();
    flatAnalyzer_->reset();
    resetAutoCaptureTracking();
    faceAnalyzer_->reset();
    trustedBookOutline_ = {};
    pageMaskImages_.clear();
    releaseInactiveVisionModel();
    // The data recorded for a shot is kept while its still is on the way, and cleared only when
    // none is pending.
    if (!stillPending_) {
        shotQuads_ = {};
        shotRegions_.clear();
        shotRegionPreviewSize_ = QSize();
        shotPageGeometry_ = {};
    }
    resetLiveBarcodeState();
    panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪实时预览"), QString());
    panel_->resetCameraPreview(QString());
    panel_->hideCameraLoading();
    // The device stays open and the next show resumes it; a still on its
    // way keeps the stream running until it has arrived.
    if (!stillPending_) {
        camera_->pausePreview();
    }
    holdLargeBlocks(false);
}

// --- device search ---

void CameraCapturePage::refreshDevicesIfNeeded()
{
    qInfo().noquote() << "[CameraCapturePage] refreshDevicesIfNeeded: busy=" << boolText(capturing_)
                      << "devicesLoaded=" << boolText(devicesLoaded_) << "deviceCount=" << devices_.size();
    // A capture or a running search has priority; the search itself opens the preview when its
    // results arrive.
    if (capturing_ || enumerating_) {
        return;
    }
    // A stale list leads to a search, and a known camera is resumed without a forced reopen. A
    // loaded but empty list does nothing here, so the page then waits for a change report or the
    // refresh button.
    if (!devicesLoaded_) {
        refreshDevices(RefreshInitial);
    } else if (!devices_.isEmpty() && !deviceId_.isEmpty()) {
        openSelectedDevice(false);
    }
}

void CameraCapturePage::onRefreshClicked()
{
    // With a camera already known the reason is RefreshByUser, which reopens the same camera even
    // if its preview is running. RefreshInitial opens it only when no frame has been seen.
    refreshDevices(!devices_.isEmpty() || !deviceId_.isEmpty() ? RefreshByUser : RefreshInitial);
}

// Starts an asynchronous search, one at a time. It ends in onDevicesFound or, if no list comes in
// time, in onRefreshTimedOut; both clear enumerating_, without which later searches would be
// refused.
void CameraCapturePage::refreshDevices(int reason)
{
    if (!deviceCombo_) {
        qWarning().noquote() << "[CameraCapturePage] refreshDevices ignored: missing device combo";
        return;
    }
    if (enumerating_) {
        qInfo().noquote() << "[CameraCapturePage] refreshDevices ignored: refresh already in progress";
        return;
    }
    qInfo().noquote() << "[CameraCapturePage] refreshDevices begin: reason=" << reason;
    enumerating_ = true;
    // Ties the watchdog to this search: if search 1 has finished and search 2 is running, the
    // timer of search 1 sees 1 against 2 and returns.
    const quint64 generation = ++refreshGeneration_;
    refreshReason_ = reason;
    // Remembers which camera was selected, so that rebuildDeviceList can hold on to it if its
    // preview is still running.
    deviceIdAtRefreshStart_ = deviceId_;
    devicesLoaded_ = false;
    deviceCombo_->setEnabled(false);
    deviceInfoButton_->setEnabled(false);
    refreshButton_->setEnabled(false);
    shutterButton_->setEnabled(false);
    // Only a first search with nothing listed shows the loading state; otherwise the current
    // picture stays up during the search.
    if (reason == RefreshInitial && devices_.isEmpty()) {
        firstFrameSeen_ = false;
        controlsRequestInFlight_ = false;
        panel_->showCameraLoading(false);
    }
    camera_->enumerateDevices();
    const QPointer<CameraCapturePage> self(this);
    QTimer::singleShot(refreshWatchdogMs_, this, [self, generation] {
        if (self) {
            self->onRefreshTimedOut(generation);
        }
    });
}

// Gives the page back when a search does not answer. The generation is checked only here, so
// onDevicesFound accepts a list that arrives later.
void CameraCapturePage::onRefreshTimedOut(quint64 generation)
{
    if (!enumerating_ || generation != refreshGeneration_) {
        return;
    }
    enumerating_ = false;
    if (!devices_.isEmpty()) {
        // The cameras listed before stay in use; a late list still applies.
        devicesLoaded_ = true;
        deviceCombo_->setEnabled(true);
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "刷新设备列表超时，继续使用当前高拍仪。"), true);
    } else {
        // Replacing the items moves the combo's current index; with signals blocked, the
        // placeholder is not taken for a camera selection. devicesLoaded_ stays false on this
        // path, so the next show searches again.
        const QSignalBlocker block(deviceCombo_);
        deviceCombo_->clear();
        deviceCombo_->addItem(noCameraPlaceholder());
        deviceCombo_->setEnabled(false);
        panel_->hideCameraLoading();
        showStatusMessage(noCameraMessage(), true);
    }
    refreshButton_->setEnabled(!capturing_);
    deviceInfoButton_->setEnabled(!capturing_ && currentDevice());
    shutterButton_->setEnabled(false);
    qWarning().noquote() << "[CameraCapturePage] refreshDevices timeout after" << refreshWatchdogMs_ << "ms";
}

void CameraCapturePage::onDevicesFound(const QList<CameraDevice>& devices)
{
    qInfo().noquote() << "[CameraCapturePage] devicesFound:" << devices.size();
    for (int i = 0; i < devices.size(); ++i) {
        qInfo().noquote() << "[CameraCapturePage] device[" << i << "] name=" << devices.at(i).description
                          << "id=" << devices.at(i).id;
    }
    devicesLoaded_ = true;
    enumerating_ = false;
    // Roles and groups must be settled before the list is rebuilt, because the choice of camera
    // depends on them. Without a role manager the devices are used as reported.
    devices_ = roleManager_ ? roleManager_->applyRoles(devices) : devices;
    for (const CameraDevice& device : std::as_const(devices_)) {
        qInfo().noquote() << "[CameraCapturePage] resolved camera role:" << device.description << device.id
                          << (device.role == CameraDeviceRole::Secondary ? "secondary" : "primary")
                          << "source=" << (device.roleManual ? "manual" : "automatic") << "group=" << device.groupId
                          << "members=" << device.groupSize;
    }
    doc::audit::DeviceAuditManager::instance().setExternalDevices(externalCameraDevices(devices_));
    rebuildDeviceList();
}

// A hidden or capturing page only marks its list stale; otherwise the timer is started or
// restarted, which merges a burst of reports.
void CameraCapturePage::onDevicesChanged()
{
    qInfo().noquote() << "[CameraCapturePage] devicesChanged: visible=" << boolText(isVisible())
                      << "busy=" << boolText(capturing_);
    if (!isVisible() || capturing_) {
        devicesLoaded_ = false;
        return;
    }
    deferredRefreshTimer_->start();
}

// Fills the combo from devices_ and settles which camera is used. The cases are no camera, the
// same camera as before, and a different one; the last goes through onDeviceChanged for the full
// switch.
void CameraCapturePage::rebuildDeviceList()
{
    qInfo().noquote() << "[CameraCapturePage] rebuildDeviceList: count=" << devices_.size();
    // Clearing, filling and selecting would each emit index changes. They are held back so that
    // the switch below happens once, with the final choice.
    QSignalBlocker block(deviceCombo_);
    deviceCombo_->clear();
    if (devices_.isEmpty()) {
        resetLiveBarcodeState();
        if (!deviceId_.isEmpty()) {
            camera_->closeDevice();
            deviceOpen_ = false;
        }
        deviceCombo_->addItem(noCameraPlaceholder());
        deviceCombo_->setEnabled(false);
        deviceInfoButton_->setEnabled(false);
        // With the id cleared, the same camera counts as a new selection when it is plugged in
        // again and gets a full reopen. The saved id in AppConfig is left alone, so that camera is
        // still preferred then.
        deviceId_.clear();
        deviceIdAtRefreshStart_.clear();
        firstFrameSeen_ = false;
        controlsRequestInFlight_ = false;
        showStatusMessage(noCameraMessage(), true);
        panel_->resetCameraPreview(noCameraPlaceholder());
        updateShutterButton(false);
        return;
    }
    const QString saved = AppConfig::instance().captureValue(QStringLiteral("cameraCapture/deviceId")).toString();
    for (const CameraDevice& device : std::as_const(devices_)) {
        qInfo().noquote() << "[CameraCapturePage] add device to combo:" << device.description << "id=" << device.id
                          << "matchesSaved=" << boolText(device.id == saved);
        // The id travels as item data; onDeviceChanged reads it back from there, not from the
        // visible text.
        deviceCombo_->addItem(device.description, device.id);
    }
    refreshDeviceLabels();
    // Only a running preview holds its camera across a search.
    const QString live = firstFrameSeen_ ? deviceIdAtRefreshStart_ : QString();
    const int chosen = chooseCameraDeviceIndex(devices_, live, saved);
    deviceCombo_->setEnabled(true);
    deviceInfoButton_->setEnabled(true);
    // The index is valid, because the empty list has already returned and chooseCameraDeviceIndex
    // gives -1 only for that case.
    deviceCombo_->setCurrentIndex(chosen);
    block.unblock();
    if (devices_.at(chosen).id == deviceId_) {
        // A device change report leaves the running preview alone.
        if (refreshReason_ == RefreshByUser) {
            openSelectedDevice(true);
        } else if (refreshReason_ == RefreshInitial && !firstFrameSeen_) {
            openSelectedDevice(false);
        }
    } else {
        onDeviceChanged(chosen);
    }
    // Applied even when the camera is unchanged, since the new search may have given the same id
    // another role.
    applyDeviceRole();
    deviceIdAtRefreshStart_.clear();
    updateShutterButton(false);
}

// Switches to the camera at the given index. The old camera's selections are dealt with first,
// then the id changes, then selections and role of the new camera are loaded, and last the preview
// is opened.
void CameraCapturePage::onDeviceChanged(int index)
{
    qInfo().noquote() << "[CameraCapturePage] onDeviceChanged: index=" << index;
    const QString id = index >= 0 ? deviceCombo_->itemData(index).toString() : QString();
    if (id == deviceId_) {
        qInfo().noquote() << "[CameraCapturePage] unchanged device selection ignored:" << id;
        return;
    }
    resetLiveBarcodeState();
    if (deviceInfoPopover_) {
        deviceInfoPopover_->close();
    }
    // The old camera keeps its selections; another camera sees the desk
    // from elsewhere and starts from its own.
    if (!deviceId_.isEmpty()) {
        if (settings_.regionRemember) {
            // Must run while deviceId_ still names the old camera, as the storage key is built
            // from it.
            saveRememberedRegions();
        } else {
            // Cleared in settings_ as well as in the panel; otherwise loadRememberedRegions would
            // hand the old camera's list straight back to the panel.
            settings_.regionSelections.clear();
            panel_->setCameraSelections({});
        }
    }
    if (index < 0) {
        deviceId_.clear();
        return;
    }
    deviceId_ = id;
    lastFrameSize_ = QSize();
    chooseStoredPreviewResolution();
    qInfo().noquote() << "[CameraCapturePage] selected camera device: name=" << deviceCombo_->itemText(index)
                      << "id=" << id;
    AppConfig::instance().setCaptureValue(QStringLiteral("cameraCapture/deviceId"), id);
    // The lock is passed as off until the new camera's selections are loaded;
    // applyRegionSelectionSettings then sets the stored value and can judge whether there is
    // something to hold.
    panel_->setRegionSelectionOptions(settings_.regionMultiTarget, false, settings_.regionKeepAspect);
    loadRememberedRegions();
    applyRegionSelectionSettings();
    applyDeviceRole();
    // Covers a switch made while the page is hidden: openSelectedDevice returns early and leaves
    // this flag set, so the plain open at the next show still becomes a forced one.
    forceReopenPending_ = true;
    openSelectedDevice(true);
}

// --- opening the preview ---

void CameraCapturePage::dropLiveAnalysis()
{
    // These results belong to the stream that is about to be replaced. Outlines or frame sizes
    // left over from it would be applied to pictures from another camera or resolution.
    bookAnalyzer_->reset();
    flatAnalyzer_->reset();
    faceAnalyzer_->reset();
    resetAutoCaptureTracking();
    panel_->clearFaceHighlights();
    contourTracker_.reset();
    trustedBookOutline_ = {};
    pageMaskImages_.clear();
    liveOutlines_.clear();
    liveDetection_ = {};
    selectedOutline_ = -1;
    liveDetectionTime_ = 0;
    documentPartlyOutside_ = false;
    lastFrameSize_ = QSize();
    analysisFrameSize_ = QSize();
    analysisClock_.invalidate();
    if (!stillPending_) {
        shotQuads_ = {};
        shotRegions_.clear();
        shotRegionPreviewSize_ = QSize();
        shotPageGeometry_ = {};
    }
}

// Prepares the page for a new stream and asks the service to open it. The call does not wait:
// onPreviewOpenFinished reports the outcome, and the preview counts as live only once
// firstFrameSeen_ is set again.
void CameraCapturePage::openSelectedDevice(bool forceReopen)
{
    closeSettingsPopover();
    if (deviceId_.isEmpty() || !isVisible()) {
        qInfo().noquote() << "[CameraCapturePage] openSelectedDevice ignored: selectedDeviceId=" << deviceId_
                          << "visible=" << boolText(isVisible());
        return;
    }
    resetLiveBarcodeState();
    qInfo().noquote() << "[CameraCapturePage] openSelectedDevice:" << deviceId_;
    // A reopen left pending by an earlier timeout or camera switch is joined with this request and
    // used up, so it forces one open only.
    const bool reopen = forceReopen || forceReopenPending_;
    forceReopenPending_ = false;
    dropLiveAnalysis();
    controlsRequestInFlight_ = false;
    doc::integration::CameraPreviewSettings preview;
    preview.previewFormatPreference = previewFormat_;
    preview.previewResolution = resolveOpenResolution(selectedPreviewResolution_);
    preview.previewFrameRate = cameraPreviewFrameRate(int(AppConfig::instance().effectiveInferenceProfile()));
    preview.previewViewportSize = panel_->previewRequestSize();
    // The settings have to reach the service before openDeviceAsync, so that the stream starts
    // with this format, size and rate.
    camera_->setSettings(preview);
    // Read before the flag is cleared, so the loading display can tell a reopen of a running
    // preview from a first start.
    const bool wasLive = firstFrameSeen_;
    firstFrameSeen_ = false;
    panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪实时预览"), QString());
    panel_->showCameraLoading(wasLive);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在打开高拍仪…"), false);
    // The shutter and the settings button wait for the reopened stream.
    updateShutterButton(false);
    // A timer left from the previous open could otherwise expire during this one and close the
    // device. It is started again once the open succeeds.
    firstFrameTimer_->stop();
    camera_->openDeviceAsync(deviceId_, reopen);
}

// Reports for a camera that is no longer selected, or for a hidden page, are ignored, so a slow
// open of the old camera cannot change the state of the new one.
void CameraCapturePage::onPreviewOpenFinished(const QString& deviceId, bool ok)
{
    if (deviceId != deviceId_ || !isVisible()) {
        return;
    }
    qInfo().noquote() << "[CameraCapturePage] previewOpenFinished: deviceId=" << deviceId << "ok=" << boolText(ok);
    deviceOpen_ = ok;
    if (ok) {
        // The first frame may come before this report; in that case there is nothing left to wait
        // for.
        if (!firstFrameSeen_) {
            firstFrameTimer_->start();
        }
        return;
    }
    firstFrameTimer_->stop();
    firstFrameSeen_ = false;
    panel_->resetCameraPreview(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪预览启动失败"));
    updateShutterButton(false);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪预览启动失败，请检查设备是否被占用。"), true);
}

// Handles a device that opened but sent no picture. It is closed, but deviceId_ is kept, so a
// refresh can try the same camera again.
void CameraCapturePage::onFirstFrameTimedOut()
{
    if (!isVisible() || firstFrameSeen_ || deviceId_.isEmpty()) {
        return;
    }
    qWarning().noquote() << "[CameraCapturePage] first preview frame final timeout:" << deviceId_;
    camera_->closeDevice();
    deviceOpen_ = false;
    // The next open must start the device afresh rather than resume it.
    forceReopenPending_ = true;
    panel_->resetCameraPreview(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪未返回画面"));
    updateShutterButton(false);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪已打开但未返回画面，请重新插拔设备或点击刷新后重试。"), true);
}

// A pending capture is failed first, even on a hidden page, because hideEvent leaves the stream
// running for a still on its way. The visible part of the page is reset only if there is one to
// see.
void CameraCapturePage::onCameraError(const QString& message)
{
    if (stillPending_ || placeholderSequence_ != -1) {
        failPendingCapture(message);
        if (!isVisible()) {
            // Does the pause that hideEvent skipped while the still was pending; otherwise the
            // stream would keep running behind a hidden page.
            camera_->pausePreview();
        }
        completeHandOverIfIdle();
    }
    if (!isVisible()) {
        return;
    }
    firstFrameTimer_->stop();
    qWarning().noquote() << "[CameraCapturePage] cameraError:" << message;
    stillPending_ = false;
    shotQuads_ = {};
    shotRegions_.clear();
    shotRegionPreviewSize_ = QSize();
    shotPageGeometry_ = {};
    liveOutlines_.clear();
    liveDetection_ = {};
    pendingInsertRow_ = -1;
    panel_->hideCameraLoading();
    // Lets the analyzer go on with live frames in case it was paused when the error came.
    bookAnalyzer_->setPaused(false);
    updateShutterButton(false);
    showStatusMessage(message, true);
    panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "高拍仪实时预览"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "设备提示：%1").arg(message));
}

// Falls back from the GPU view to images delivered to the panel. Repeated reports are ignored once
// the fallback has been made.
void CameraCapturePage::onRendererFailed(const QString& reason)
{
    if (!gpuPreview_) {
        return;
    }
    // Cleared before the sink is removed, so a transport report that follows finds GPU preview off
    // and leaves the panel alone.
    gpuPreview_ = false;
    camera_->setVideoSink(nullptr);
    panel_->setGpuPreviewActive(false);
    qWarning().noquote() << "[CameraCapturePage] GPU preview failed; switched to raster transport. reason=" << reason;
}

// --- camera role ---

bool CameraCapturePage::isSecondaryCameraSelected() const
{
    // With no current device the answer is false, so the page then behaves as it does for a
    // primary camera.
    const CameraDevice* device = currentDevice();
    return device && device->role == CameraDeviceRole::Secondary;
}

// Fits the page to the selected camera's role. A secondary camera turns off document analysis,
// automatic shots and region selection; a primary one drops face results and leaves the rest to
// applyCaptureMode.
void CameraCapturePage::applyDeviceRole()
{
    const bool secondary = isSecondaryCameraSelected();
    // Found by object name, so the name here must match the widget's; if it does not, the
    // parameters silently stay enabled for a secondary camera.
    if (QWidget* parameters = findChild<QWidget*>(QStringLiteral("CameraParameterContent"))) {
        parameters->setEnabled(!secondary);
    }
    if (secondary) {
        resetPageTurnTracking();
        // Drops an automatic shot that is still waiting, so one prompted by the document view is
        // not taken with the portrait camera.
        autoShotPending_ = false;
        bookAnalyzer_->reset();
        flatAnalyzer_->reset();
        resetAutoCaptureTracking();
        releaseInactiveVisionModel();
        resetLiveBarcodeState();
        panel_->setRegionSelectionEnabled(false);
        panel_->clearFaceHighlights();
        panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "人像实时预览"), QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "副摄采用人像原图采集，不执行文档优化"));
        showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "副摄采用人像原图采集，不执行文档优化。"), false);
    } else {
        faceAnalyzer_->reset();
        panel_->clearFaceHighlights();
        applyCaptureMode();
    }
    updateShutterButton(capturing_);
}
