/*
 * Routes camera calls to one back end and keeps the capture lease for as long as a device is open.
 * The constructor reads the preference and connects the back end's signals. Each setter stores its
 * value and pushes it to the configured back ends, and open() replays the stored values before it
 * opens the device. Still capture, camera controls and preview pausing go to openBackend alone and
 * do nothing useful until open() has succeeded. close() shuts the device first and then gives up
 * the lease.
 */
#include "doc-integration/camera/uvccamerawrapper.h"

#include "doc-integration/camera/backends/fake_camera_platform.h"
#include "doc-integration/camera/backends/qt_camera_backend.h"
#include "doc-integration/camera/capture_process_lease.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QSysInfo>

#include <algorithm>

namespace doc::integration {

namespace {

// Both the check and the parser go through here, so " V4L2 " and "v4l2" give the same answer in
// each.
QByteArray normalized(const QByteArray& value)
{
    return value.trimmed().toLower();
}

// No V4L2 back end is built: Qt Multimedia already reaches the cameras
// through V4L2 on Linux, so every order ends at the platform back end.
constexpr CameraPlatform kRunningPlatform = CameraPlatform::Other;

} // namespace

// An empty value counts as known, so an unset environment variable causes no warning in the
// constructor.
bool isKnownCameraBackendValue(const QByteArray& value)
{
    const QByteArray v = normalized(value);
    return v.isEmpty() || v == "auto" || v == "qt" || v == "v4l2" || v == "fake";
}

// Unknown text falls through to Auto without a word; telling a typing error from a real "auto" is
// left to isKnownCameraBackendValue.
CameraBackendKind parseCameraBackendKind(const QByteArray& value)
{
    const QByteArray v = normalized(value);
    if (v == "qt") {
        return CameraBackendKind::Qt;
    }
    if (v == "v4l2") {
        return CameraBackendKind::V4l2;
    }
    if (v == "fake") {
        return CameraBackendKind::Fake;
    }
    return CameraBackendKind::Auto;
}

QList<CameraBackendSlot> cameraBackendOrder(CameraBackendKind kind, CameraPlatform platform)
{
    // Off Linux the kind has no influence: even V4l2 yields the platform slot. On Linux, Auto
    // yields V4l2 first and then Platform, while V4l2 alone has no fallback.
    if (platform != CameraPlatform::Linux) {
        return {CameraBackendSlot::Platform};
    }
    switch (kind) {
    case CameraBackendKind::Auto:
        return {CameraBackendSlot::V4l2, CameraBackendSlot::Platform};
    case CameraBackendKind::V4l2:
        return {CameraBackendSlot::V4l2};
    case CameraBackendKind::Qt:
    case CameraBackendKind::Fake:
        return {CameraBackendSlot::Platform};
    }
    // Reached only by a value outside the named kinds, such as one made by a cast.
    return {CameraBackendSlot::Platform};
}

UvcCameraWrapper::UvcCameraWrapper(QObject* parent)
    : QObject(parent)
    , preference(qgetenv("QUILLO_CAMERA_BACKEND"))
{
    const bool fake = parseCameraBackendKind(preference) == CameraBackendKind::Fake;
    platformBackend = new QtCameraBackend(this, fake ? createFakeCameraPlatform() : nullptr);
    // The fake choice above needs no second look after this reset, since an unknown value already
    // parsed as Auto.
    if (!isKnownCameraBackendValue(preference)) {
        qWarning().noquote() << "[UvcCamera] unknown QUILLO_CAMERA_BACKEND value:"
                             << QString::fromLocal8Bit(preference) + QStringLiteral("; using auto");
        preference = "auto";
    }
    if (parseCameraBackendKind(preference) == CameraBackendKind::V4l2) {
        qWarning().noquote() << "[UvcCamera] v4l2 was requested but no v4l2 backend is built; using platform backend";
    }
    // A slot without a back end is null and is skipped here, as it is in configuredBackends().
    for (CameraBackend* backend : {platformBackend, v4l2Backend}) {
        if (backend != nullptr) {
            connectBackend(backend);
        }
    }
    qInfo().noquote() << "[UvcCamera] initialized: platform=" + QSysInfo::prettyProductName()
                      << "preference=" + (preference.isEmpty() ? QStringLiteral("auto") : QString::fromLocal8Bit(preference));
}

UvcCameraWrapper::~UvcCameraWrapper()
{
    close();
}

// Turns the slot order into real back ends, leaving out null ones. The order matters to callers:
// enumeration stops at the first back end with devices, and the device lookup at the first owner.
QList<CameraBackend*> UvcCameraWrapper::configuredBackends() const
{
    QList<CameraBackend*> backends;
    for (CameraBackendSlot slot : cameraBackendOrder(parseCameraBackendKind(preference), kRunningPlatform)) {
        CameraBackend* backend = slot == CameraBackendSlot::V4l2 ? v4l2Backend : platformBackend;
        if (backend != nullptr) {
            backends.append(backend);
        }
    }
    return backends;
}

CameraBackend* UvcCameraWrapper::backendForDevice(const QString& id) const
{
    for (CameraBackend* backend : configuredBackends()) {
        if (backend->ownsDeviceId(id)) {
            return backend;
        }
    }
    return nullptr;
}

void UvcCameraWrapper::connectBackend(CameraBackend* backend)
{
    // Forwarded without the filter below, because a change in the device list matters even when no
    // device is open.
    connect(backend, &CameraBackend::devicesChanged, this, &UvcCameraWrapper::devicesChanged);
    // Only the back end of the open device speaks to the user; a signal that
    // was on its way from a back end just switched away from is dropped.
    const auto fromOpen = [this, backend](auto emitter) {
        // The inner lambda compares with openBackend when the signal is delivered, not when it is
        // connected. With no device open the comparison fails, so late frames and errors after
        // close() are dropped too.
        return [this, backend, emitter](auto... arguments) {
            if (backend == openBackend) {
                (this->*emitter)(arguments...);
            }
        };
    };
    connect(backend, &CameraBackend::frameReady, this, fromOpen(&UvcCameraWrapper::frameReady));
    connect(backend, &CameraBackend::previewTransportChanged, this,
            fromOpen(&UvcCameraWrapper::previewTransportChanged));
    connect(backend, &CameraBackend::stillImageCaptured, this, fromOpen(&UvcCameraWrapper::stillImageCaptured));
    connect(backend, &CameraBackend::stillCaptureFailed, this, fromOpen(&UvcCameraWrapper::stillCaptureFailed));
    connect(backend, &CameraBackend::errorOccurred, this, fromOpen(&UvcCameraWrapper::errorOccurred));
}

// An empty list has two meanings: the lease was refused, with the reason in `error`, or no back
// end found a device, which is only logged.
QList<CameraBackendDevice> UvcCameraWrapper::enumerateDevices(QString* error)
{
    // Held just for this call. If a device is open, captureLease shares the same lease, so letting
    // go of this one at the end does not unlock the file.
    const std::shared_ptr<CaptureProcessLease> lease = CaptureProcessLease::acquire(error);
    if (!lease) {
        return {};
    }
    const QList<CameraBackend*> backends = configuredBackends();
    for (int i = 0; i < backends.size(); ++i) {
        CameraBackend* backend = backends.at(i);
        const QList<CameraBackendDevice> devices = backend->enumerateDevices();
        qInfo().noquote() << "[UvcCamera] enumeration backend=" + backend->name()
                          << "count=" + QString::number(devices.size());
        if (!devices.isEmpty()) {
            qInfo().noquote() << "[UvcCamera] selected backend=" + backend->name();
            return devices;
        }
        if (i + 1 < backends.size()) {
            qWarning().noquote() << "[UvcCamera] backend returned no devices; falling back from" << backend->name()
                                 << "to" << backends.at(i + 1)->name();
        }
    }
    qWarning().noquote() << "[UvcCamera] no camera devices found by configured backends";
    return {};
}

// An empty id, an id nobody owns or a refused lease returns early and leaves a device that is
// already open untouched. Once openDevice() has been tried and fails, nothing stays open, the
// earlier device included.
bool UvcCameraWrapper::open(const QString& deviceId)
{
    if (deviceId.isEmpty()) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/uvccamerawrapper",
                                                       "请先选择高拍仪设备。"));
        return false;
    }
    CameraBackend* backend = backendForDevice(deviceId);
    if (backend == nullptr) {
        qWarning().noquote() << "[UvcCamera] no configured backend owns device id=" + deviceId;
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/camera/uvccamerawrapper",
                                                       "无法打开所选设备，请刷新设备列表后重试。"));
        return false;
    }
    QString error;
    std::shared_ptr<CaptureProcessLease> lease = CaptureProcessLease::acquire(&error);
    if (!lease) {
        emit errorOccurred(error);
        return false;
    }
    // The new reference is taken before the old one is dropped, so the lock stays held while
    // switching from one device to another.
    captureLease = std::move(lease);
    // Only a different back end is closed here. Reopening on the same one goes straight to
    // openDevice() without a closeDevice() first.
    if (openBackend != nullptr && openBackend != backend) {
        openBackend->closeDevice();
    }
    // Must be set before openDevice(), or the signal filter would drop errors emitted while the
    // device is opening.
    openBackend = backend;
    // Replays what the setters stored, so values chosen before any device was open are in place
    // when it opens.
    backend->setStillCaptureResolution(stillCaptureResolution);
    backend->setPreviewFrameRate(previewFrameRate);
    backend->setPreviewResolution(previewResolution);
    backend->setPreviewFormatPreference(previewFormatPreference);
    backend->setPreviewViewportSize(previewViewportSize);
    backend->setVideoSink(videoSink);
    qInfo().noquote() << "[UvcCamera] opening with backend=" + backend->name() << "deviceId=" + deviceId;
    if (backend->openDevice(deviceId)) {
        return true;
    }
    // Same order as in close(): the back end lets go of the device while the lease is still held,
    // and openBackend is cleared only afterwards.
    backend->closeDevice();
    openBackend = nullptr;
    captureLease.reset();
    return false;
}

// May be called repeatedly or with nothing open. The lease goes last, so another process cannot
// get the lock while this one still has the device.
void UvcCameraWrapper::close()
{
    if (openBackend != nullptr) {
        qInfo().noquote() << "[UvcCamera] closing backend=" + openBackend->name();
        openBackend->closeDevice();
        openBackend = nullptr;
    }
    captureLease.reset();
}

// Like the other stored settings, this works with or without an open device: the copy serves the
// next open() and the loop updates the back ends now.
void UvcCameraWrapper::setStillCaptureResolution(const QSize& size)
{
    stillCaptureResolution = size;
    for (CameraBackend* backend : configuredBackends()) {
        backend->setStillCaptureResolution(size);
    }
}

void UvcCameraWrapper::setPreviewResolution(const QSize& size)
{
    previewResolution = size;
    for (CameraBackend* backend : configuredBackends()) {
        backend->setPreviewResolution(size);
    }
}

void UvcCameraWrapper::setPreviewViewportSize(const QSize& size)
{
    previewViewportSize = size;
    for (CameraBackend* backend : configuredBackends()) {
        backend->setPreviewViewportSize(size);
    }
}

void UvcCameraWrapper::setPreviewFormatPreference(CameraPreviewFormatPreference value)
{
    previewFormatPreference = value;
    for (CameraBackend* backend : configuredBackends()) {
        backend->setPreviewFormatPreference(value);
    }
}

void UvcCameraWrapper::setPreviewFrameRate(int fps)
{
    // The clamped value is what gets stored and replayed: 60 becomes 30 and -5 becomes 0.
    previewFrameRate = std::clamp(fps, 0, 30);
    for (CameraBackend* backend : configuredBackends()) {
        backend->setPreviewFrameRate(previewFrameRate);
    }
}

void UvcCameraWrapper::setVideoSink(QObject* sink)
{
    // A plain pointer without ownership that each open() hands out again, so the sink must stay
    // alive until another one, or null, is set.
    videoSink = sink;
    for (CameraBackend* backend : configuredBackends()) {
        backend->setVideoSink(sink);
    }
}

// Unlike the settings above, the answer is not stored here and open() does not replay it; it goes
// directly to the platform back end.
void UvcCameraWrapper::setExternalPermissionCheck(bool confirmed)
{
    if (platformBackend != nullptr) {
        platformBackend->setExternalPermissionCheck(confirmed);
    }
}

void UvcCameraWrapper::pausePreview()
{
    if (openBackend != nullptr) {
        openBackend->pausePreview();
    }
}

CameraControlSnapshot UvcCameraWrapper::cameraControls()
{
    // Without an open device the caller gets a default-constructed snapshot rather than an error.
    return openBackend != nullptr ? openBackend->cameraControls() : CameraControlSnapshot();
}

bool UvcCameraWrapper::applyCameraControls(const CameraControlSettings& settings, QString* error)
{
    if (openBackend == nullptr) {
        // `error` may be null on this path; with a device open it is passed on to the back end
        // unchanged.
        if (error != nullptr) {
            *error = QCoreApplication::translate("Quillo::doc-integration/camera/uvccamerawrapper",
                                                 "当前没有已打开的摄像头设备。");
        }
        return false;
    }
    return openBackend->applyCameraControls(settings, error);
}

// False without an open device, and no failure signal is emitted from here in that case, so
// callers must check the result.
bool UvcCameraWrapper::captureStill()
{
    return openBackend != nullptr && openBackend->captureStill();
}

void UvcCameraWrapper::cancelStillCapture()
{
    if (openBackend != nullptr) {
        openBackend->cancelStillCapture();
    }
}

} // namespace doc::integration
