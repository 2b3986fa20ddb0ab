/*
 * Decides the size at which the selected camera is opened and a photo is taken, and handles the
 * popover where the user changes resolution or role. Some offered sizes are interpolated: for them
 * the camera runs at its native size, so a chosen size goes through resolveOpenResolution() before
 * it is compared or used for a photo. selectedPreviewResolution_ holds the choice, stored in the
 * configuration under a key made from the device id; an empty size means no explicit choice.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_device_role_manager.h"
#include "doc-ui/pages/capture/camerainterpolation.h"
#include "doc-ui/widgets/cameradeviceinfopopover.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

using doc::integration::CameraDevice;
using doc::integration::CameraDeviceRole;

namespace {

// The pointer leads into the list itself, so it holds until the list is changed; null means that
// no device has this id.
const CameraDevice* findDevice(const QList<CameraDevice>& devices, const QString& id)
{
    for (const CameraDevice& device : devices) {
        if (device.id == id) {
            return &device;
        }
    }
    return nullptr;
}

} // namespace

const CameraDevice* CameraCapturePage::currentDevice() const
{
    return findDevice(devices_, deviceId_);
}

QList<QSize> CameraCapturePage::offeredPreviewResolutions() const
{
    const CameraDevice* device = currentDevice();
    if (!device) {
        return {};
    }
    return device->previewResolutions + cameraInterpolationPlan(device).outputSizes;
}

// Example: with native size N and an interpolated size P in the plan, choosing P opens the camera
// at N; a size outside the plan is returned unchanged.
QSize CameraCapturePage::resolveOpenResolution(const QSize& selected) const
{
    const CameraInterpolationPlan plan = cameraInterpolationPlan(currentDevice());
    return plan.outputSizes.contains(selected) ? plan.nativeSize : selected;
}

QSize CameraCapturePage::stillResolution(int mode) const
{
    // The chosen capture resolution, else the device's largest size; the
    // preview may run lower to keep its frame rate, the photo does not.
    QList<QSize> candidates;
    if (selectedPreviewResolution_.isValid()) {
        candidates.append(resolveOpenResolution(selectedPreviewResolution_));
    } else if (const CameraDevice* device = currentDevice()) {
        candidates = device->stillResolutions + device->previewResolutions;
    }
    // Outlines and selections drawn on the preview map onto a photo of the
    // same shape only.
    const bool keepShape = mode == int(CaptureMode::IdCard) || mode == int(CaptureMode::Duplex)
                           || mode == int(CaptureMode::Region);
    const auto sameShape = [this](const QSize& size) {
        // Equal within one percent of the preview's ratio: for a 1920x1080 preview, 3840x2160
        // passes at 1.778, while 1600x1200 at 1.333 does not. While lastFrameSize_ is still
        // invalid nothing matches, and the caller gets that invalid size back.
        const double preview = double(lastFrameSize_.width()) / qMax(1, lastFrameSize_.height());
        const double still = double(size.width()) / qMax(1, size.height());
        return std::abs(preview - still) <= 0.01 * preview;
    };
    QSize best;
    for (const QSize& size : std::as_const(candidates)) {
        // Areas are multiplied in 64 bits to rule out overflow. On a tie the earlier candidate
        // stays, so a still size wins over an equally large preview size.
        if (!size.isEmpty() && (!keepShape || sameShape(size))
            && qint64(size.width()) * size.height() > qint64(best.width()) * best.height()) {
            best = size;
        }
    }
    return best.isValid() ? best : lastFrameSize_;
}

void CameraCapturePage::chooseStoredPreviewResolution()
{
    selectedPreviewResolution_ = QSize();
    const QVariant stored = AppConfig::instance().captureValue(previewResolutionSettingsKey(deviceId_));
    const QSize size = stored.toSize();
    // A stored empty size is a choice too and ends the search here, unlike a missing key. A stored
    // size the device does not offer is ignored, and the default below applies.
    if (stored.isValid() && (size.isEmpty() || offeredPreviewResolutions().contains(size))) {
        selectedPreviewResolution_ = size.isEmpty() ? QSize() : size;
        return;
    }
    // A camera with interpolated sizes starts at the largest of them.
    const CameraInterpolationPlan plan = cameraInterpolationPlan(currentDevice());
    if (!plan.outputSizes.isEmpty()) {
        selectedPreviewResolution_ = plan.outputSizes.last();
    }
}

void CameraCapturePage::showDeviceInfoPopover()
{
    const CameraDevice* device = currentDevice();
    if (!device || capturing_ || enumerating_) {
        return;
    }
    if (deviceInfoPopover_) {
        deviceInfoPopover_->close();
    }
    auto* popover = new CameraDeviceInfoPopover(*device, lastFrameSize_, offeredPreviewResolutions(),
                                                selectedPreviewResolution_, this);
    deviceInfoPopover_ = popover;
    connect(popover, &CameraDeviceInfoPopover::previewResolutionChangeRequested, this,
            &CameraCapturePage::onPreviewResolutionChangeRequested);
    connect(popover, &CameraDeviceInfoPopover::roleChangeRequested, this, &CameraCapturePage::onRoleChangeRequested);
    popover->showNear(deviceInfoButton_ ? QRect(deviceInfoButton_->mapToGlobal(QPoint(0, 0)), deviceInfoButton_->size())
                                        : QRect());
}

void CameraCapturePage::onPreviewResolutionChangeRequested(const QSize& resolution)
{
    if (resolution == selectedPreviewResolution_) {
        return;
    }
    // Worked out before the new choice is stored, as it is compared below with the size the new
    // choice would open.
    const QSize before = resolveOpenResolution(selectedPreviewResolution_);
    selectedPreviewResolution_ = resolution;
    AppConfig::instance().setCaptureValue(previewResolutionSettingsKey(deviceId_), resolution);
    // Between the native size and its interpolated sizes only the stored
    // output size changes: the camera keeps running.
    if (resolveOpenResolution(resolution) == before) {
        return;
    }
    if (deviceInfoPopover_) {
        deviceInfoPopover_->close();
    }
    openSelectedDevice(true);
    showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage", "正在切换预览分辨率…"), false);
}

void CameraCapturePage::onRoleChangeRequested(CameraDeviceRole role)
{
    QString error;
    // The device list is passed by pointer so the new role can be entered in it; labels and role
    // handling are refreshed afterwards. On failure the popover stays open and the error is shown.
    if (roleManager_ && roleManager_->assignRole(&devices_, deviceId_, role, &error)) {
        if (deviceInfoPopover_) {
            deviceInfoPopover_->close();
        }
        refreshDeviceLabels();
        applyDeviceRole();
        return;
    }
    if (!error.isEmpty()) {
        showStatusMessage(error, true);
    }
}

void CameraCapturePage::refreshDeviceLabels()
{
    // Renaming rows is no new selection, so the combo's handlers are kept from running. Rows whose
    // device is not found keep their text.
    const QSignalBlocker block(deviceCombo_);
    for (int i = 0; i < deviceCombo_->count(); ++i) {
        if (const CameraDevice* device = findDevice(devices_, deviceCombo_->itemData(i).toString())) {
            const QString role = device->role == CameraDeviceRole::Secondary
                                     ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "副摄")
                                     : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "主摄");
            deviceCombo_->setItemText(i, QStringLiteral("%1 · %2").arg(device->description, role));
        }
    }
}
