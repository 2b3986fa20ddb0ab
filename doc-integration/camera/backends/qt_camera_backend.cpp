/*
 * Lists the cameras the device platform reports, keeps the preview and still settings, and tears a
 * session down. Devices go by the hex form of their native id, and a lookup reads the platform's
 * list afresh, so no device list is cached. The setters work with or without an open camera, and
 * their values outlive a session. closeSession() returns the session state to empty and also runs
 * from the destructor; it raises counters that tell work queued for the old session from new work.
 * The brightness restore queued at the end relies on such a counter.
 */
#include "doc-integration/camera/backends/qt_camera_backend.h"

#include "doc-integration/camera/backends/preview_format_profile.h"
#include "doc-integration/camera/camera_log_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QLibraryInfo>
#include <QtCore/QSet>
#include <QtMultimedia/QVideoSink>

#include <algorithm>

namespace doc::integration {

namespace {

constexpr int kNativeFirstFrameTimeoutMs = 2000;
constexpr int kMaxPreviewFrameRate = 30;

// Native ids are raw bytes, so hex makes them printable. enumerateResolutions() converts the same
// way and compares the texts, so both sides must keep using this function.
QString cameraDeviceIdHex(const QByteArray& nativeId)
{
    return QString::fromLatin1(nativeId.toHex());
}

// Both factors are widened before the multiplication, so a huge size cannot overflow an int.
qint64 pixelCount(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height());
}

// Sizes of equal area, such as 1600x1200 and 1200x1600, end up in no fixed order, because
// std::sort is not stable.
void sortSizesByPixelCountDescending(QList<QSize>& sizes)
{
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return pixelCount(a) > pixelCount(b); });
}

// Packs a size into one integer for the duplicate sets: the width in the upper 32 bits, the height
// in the lower. 1920x1080 becomes 1920 * 2^32 + 1080, which differs from 1080x1920. The quint32
// cast keeps a negative height from spreading its sign bits over the width.
qint64 sizeKey(const QSize& size)
{
    return qint64(size.width()) << 32 | quint32(size.height());
}

// Photo sizes take precedence; the video format sizes stand in only when the camera lists no photo
// size at all. Video formats often repeat a size for several pixel formats or rates, so duplicates
// are dropped before sorting. The result runs from largest to smallest.
QList<QSize> stillResolutionsOf(const CameraInput& input)
{
    QList<QSize> source = input.photoResolutions;
    if (source.isEmpty()) {
        for (const CameraVideoFormat& format : input.videoFormats) {
            source.append(format.resolution);
        }
    }
    QList<QSize> result;
    QSet<qint64> seen;
    for (const QSize& size : std::as_const(source)) {
        if (!seen.contains(sizeKey(size))) {
            seen.insert(sizeKey(size));
            result.append(size);
        }
    }
    sortSizesByPixelCountDescending(result);
    return result;
}

} // namespace

// A null devicePlatform selects the Qt Multimedia one. Either way the unique_ptr gives up
// ownership and the QObject parent takes over, so the platform lives until the base class
// destructor deletes its children.
QtCameraBackend::QtCameraBackend(QObject* parent, std::unique_ptr<CameraDevicePlatform> devicePlatform)
    : CameraBackend(parent)
    , externalSinkForward(std::make_shared<ExternalSinkForward>())
{
    platform = devicePlatform ? devicePlatform.release() : createQtMultimediaPlatform().release();
    platform->setParent(this);
    autoExposure = new CameraAutoExposure(this, &defaultNativeCameraExposure);

    connect(autoExposure, &CameraAutoExposure::failed, this, &QtCameraBackend::onAutoExposureFailed);
    firstFrameTimer.setSingleShot(true);
    connect(&firstFrameTimer, &QTimer::timeout, this, &QtCameraBackend::onFirstFrameTimeout);
    nativeFirstFrameTimer.setSingleShot(true);
    nativeFirstFrameTimer.setInterval(kNativeFirstFrameTimeoutMs);
    connect(&nativeFirstFrameTimer, &QTimer::timeout, this, &QtCameraBackend::onNativeFirstFrameTimeout);
    connect(platform, &CameraDevicePlatform::videoInputsChanged, this, &QtCameraBackend::onVideoInputsChanged);
}

// Closing here deletes the camera while the platform still exists, since the platform goes later
// with the other child objects.
QtCameraBackend::~QtCameraBackend()
{
    closeSession();
}

QString QtCameraBackend::name() const
{
    return QStringLiteral("qt");
}

// Ids made by this class hold only the digits 0-9 and a-f, so none of them can start with this
// prefix.
bool QtCameraBackend::ownsDeviceId(const QString& id) const
{
    return !id.startsWith(QLatin1String("v4l2:"));
}

QList<CameraBackendDevice> QtCameraBackend::enumerateDevices()
{
    const QList<CameraInput> inputs = platform->videoInputs();
    logVideoInputs(QStringLiteral("enumerateDevices"), inputs);
    QList<CameraBackendDevice> devices;
    devices.reserve(inputs.size());
    for (const CameraInput& input : inputs) {
        CameraBackendDevice device;
        device.id = cameraDeviceIdHex(input.nativeId);
        device.nativeId = input.nativeId;
        device.description = input.description.trimmed();
        if (device.description.isEmpty()) {
            device.description = QStringLiteral("UVC Camera");
        }
        device.stillResolutions = stillResolutionsOf(input);
        QSet<QString> formatNames;
        QSet<qint64> previewSeen;
        // One pass gathers three things: the highest rate over all formats, the pixel format names
        // in the order first met, and the distinct valid sizes. The rate is therefore not tied to
        // a particular size: 1920x1080 at 5 fps and 640x480 at 30 fps give 30.
        for (const CameraVideoFormat& format : input.videoFormats) {
            device.maxFrameRate = std::max(device.maxFrameRate, double(format.maxFps));
            const QString name = QVideoFrameFormat::pixelFormatToString(format.pixelFormat);
            if (!name.isEmpty() && !formatNames.contains(name)) {
                formatNames.insert(name);
                device.pixelFormats.append(name);
            }
            if (format.resolution.isValid() && !previewSeen.contains(sizeKey(format.resolution))) {
                previewSeen.insert(sizeKey(format.resolution));
                device.previewResolutions.append(format.resolution);
            }
        }
        sortSizesByPixelCountDescending(device.previewResolutions);
        devices.append(device);
    }
    return devices;
}

// An id that no longer matches a connected camera gives an empty list, not an error. The sizes are
// built as in enumerateDevices(), so both report the same ones for the same input.
QList<QSize> QtCameraBackend::enumerateResolutions(const QString& id)
{
    const QList<CameraInput> inputs = platform->videoInputs();
    QList<QSize> resolutions;
    for (const CameraInput& input : inputs) {
        if (cameraDeviceIdHex(input.nativeId) == id) {
            resolutions = stillResolutionsOf(input);
            break;
        }
    }
    QStringList texts;
    for (const QSize& size : std::as_const(resolutions)) {
        texts.append(cameraSizeText(size));
    }
    qInfo().noquote() << "[CameraBackend][qt] enumerateResolutions: id=" + id
                      << "inputCount=" + QString::number(inputs.size())
                      << "resolutionCount=" + QString::number(resolutions.size())
                      << "resolutions=" + texts.join(QLatin1Char(','));
    return resolutions;
}

// The size is stored even without a camera; an open one also gets it at once.
void QtCameraBackend::setStillCaptureResolution(const QSize& size)
{
    stillCaptureResolution = size;
    if (camera != nullptr) {
        camera->setImageCaptureResolution(size);
    }
}

// Zero or a negative rate sets both rate and interval to 0, which also keeps the division below
// from seeing a zero. Other rates are capped: 60 becomes 30, with an interval of 1000 / 30 = 33 ms
// after integer division.
void QtCameraBackend::setPreviewFrameRate(int fps)
{
    if (fps <= 0) {
        previewFrameRate = 0;
        previewIntervalMs = 0;
    } else {
        previewFrameRate = std::min(fps, kMaxPreviewFrameRate);
        previewIntervalMs = 1000 / previewFrameRate;
    }
    // Timing starts over, so that the new interval is not measured from a delivery made under the
    // old rate.
    previewThrottleClock.invalidate();
    lastPreviewDeliveryMs = 0;
}

// Only stores the value; an open camera is not reconfigured here. The same holds for the three
// setters below.
void QtCameraBackend::setPreviewResolution(const QSize& size)
{
    previewResolution = size;
}

void QtCameraBackend::setPreviewFormatPreference(CameraPreviewFormatPreference preference)
{
    previewFormatPreference = preference;
}

void QtCameraBackend::setPreviewViewportSize(const QSize& size)
{
    previewViewportSize = size;
}

void QtCameraBackend::setExternalPermissionCheck(bool confirmed)
{
    externalPermissionCheck = confirmed;
}

// An open session is left alone here, even if its camera is the one that went away; listeners are
// only told to read the list again.
void QtCameraBackend::onVideoInputsChanged()
{
    logVideoInputs(QStringLiteral("videoInputsChanged"), platform->videoInputs());
    emit devicesChanged();
}

void QtCameraBackend::logVideoInputs(const QString& context, const QList<CameraInput>& inputs) const
{
    qInfo().noquote() << QStringLiteral("[CameraBackend][qt] %1: qt=%2 pluginPath=\"%3\" libraryPaths=\"%4\" "
                                        "videoInputs=%5")
                             .arg(context, QString::fromLatin1(qVersion()),
                                  QLibraryInfo::path(QLibraryInfo::PluginsPath),
                                  QCoreApplication::libraryPaths().join(QLatin1Char(';')))
                             .arg(inputs.size());
    for (int i = 0; i < inputs.size(); ++i) {
        const CameraInput& input = inputs.at(i);
        QStringList formats;
        for (const CameraVideoFormat& format : input.videoFormats) {
            formats.append(describeCameraFormat(format));
        }
        QStringList photos;
        for (const QSize& size : input.photoResolutions) {
            photos.append(cameraSizeText(size));
        }
        const QString details = QStringLiteral("idHex=%1 desc=\"%2\" position=%3 formats=%4 [%5] photo=[%6]")
                                    .arg(cameraDeviceIdHex(input.nativeId), input.description.trimmed())
                                    .arg(input.position)
                                    .arg(input.videoFormats.size())
                                    .arg(formats.join(QStringLiteral("; ")), photos.join(QStringLiteral("; ")));
        qInfo().noquote() << QStringLiteral("[CameraBackend][qt] %1 device[%2]: %3").arg(context).arg(i).arg(details);
    }
}

// Can be called with no session open: null pointers are skipped, and a second call emits no
// further transport signal. The order matters, as frames may still arrive from the sink's thread
// while the session is being taken apart.
void QtCameraBackend::closeSession()
{
    autoExposure->reset();
    // A queued restoreSavedBrightness() compares this number and returns without touching the
    // device. The counters only ever go up here, so the next session does not reuse a number of
    // this one.
    ++nativeBrightnessGeneration;
    nativeBrightnessReapplyPending = false;
    nativeBrightnessActive = false;
    // Read before the flag is cleared below, because the signal at the end depends on it.
    const bool wasNative = nativePreviewActive;
    ++sessionGeneration;
    firstFrameTimer.stop();
    nativeFirstFrameTimer.stop();
    clearExternalSinkFrame(nullptr);
    if (camera != nullptr) {
        camera->detach();
    }
    // The still state is cleared before the camera is stopped, so that whatever the stop sets off
    // finds no still in progress.
    stillCaptureActive = false;
    nativeStillTransaction = false;
    stillRequestId = -1;
    stillFrameClaimed = false;
    stillFramesToSkip = 0;
    expectedStillSize = QSize();
    previewFormatBeforeStill = CameraVideoFormat();
    ++stillTransactionGeneration;
    if (camera != nullptr) {
        camera->setActive(false);
    }
    // The connection is cut before the mailboxes are emptied below. The other way round, a frame
    // arriving in between would be left for the next session.
    if (videoFrameConnection) {
        disconnect(videoFrameConnection);
    }
    videoFrameConnection = QMetaObject::Connection();
    // Only the sink this class owns is deleted; videoSink is merely an alias and is dropped.
    delete ownedVideoSink;
    ownedVideoSink = nullptr;
    videoSink = nullptr;
    delete camera;
    camera = nullptr;
    lastPreviewImage = QImage();
    nativePreviewActive = false;
    externalSinkForward->nativeActive = false;
    invalidNativeFrameCount = 0;
    {
        // The sink's thread fills these mailboxes, hence the lock. Each flag is reset together
        // with its frame: one left at true would suggest that a pump is already on its way, and
        // the next session's first frame would wait for it.
        QMutexLocker lock(&pendingFrameMutex);
        pendingNativeFrame = QVideoFrame();
        nativeFrameQueued = false;
        pendingImageFrame = QVideoFrame();
        imageFrameQueued = false;
    }
    nativeFrameClock.invalidate();
    previewThrottleClock.invalidate();
    sessionClock.invalidate();
    lastNativeFrameMs = 0;
    lastPreviewDeliveryMs = 0;
    // -1 stands for "no value yet", since 0 is a valid timestamp.
    basePtsUs = -1;
    basePtsSessionMs = 0;
    lastPtsUs = -1;
    lastFrameAgeMs = -1;
    lastStaleFrameLogMs = -1;
    lastSlowConversionLogMs = -1;
    loggedFormatGeneration = 0;
    previewCandidateFormats.clear();
    previewCandidates.clear();
    previewRankOrder.clear();
    activeCandidate = PreviewFormatCandidate();
    learnedProfile = CameraPreviewProfile();
    lastWorkingCandidate = PreviewFormatCandidate();
    measuredFps = 0.0;
    currentRank = -1;
    rejectionCount = 0;
    probeClock.invalidate();
    probeFrameCount = 0;
    probeFinished = false;
    formatSwitchPending = false;
    deviceId.clear();
    // Emitted last, because a directly connected slot may call back into this object and must find
    // the session fully closed.
    if (wasNative) {
        emit previewTransportChanged(false, QStringLiteral("camera session closed"));
    }
}

// Uses up a pending request: the flag is cleared on scheduling, so repeated calls queue one
// restore. If a condition fails, the flag stays set and a later call can still succeed.
void QtCameraBackend::scheduleNativeBrightnessReapply()
{
    if (!nativeBrightnessReapplyPending || camera == nullptr || !nativeBrightnessActive) {
        return;
    }
    nativeBrightnessReapplyPending = false;
    // The restore runs from the event loop after the caller has returned, and the camera may be
    // closed or replaced by then. The guarded pointer and the counter value let
    // restoreSavedBrightness() notice that.
    QPointer<CameraSessionPort> guarded(camera);
    const quint64 generation = nativeBrightnessGeneration;
    QMetaObject::invokeMethod(
        this, [this, guarded, generation] { restoreSavedBrightness(guarded, generation); }, Qt::QueuedConnection);
}

} // namespace doc::integration
