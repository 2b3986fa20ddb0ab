/*
 * Keeps all work with the camera wrapper on a worker thread and offers the GUI side calls that
 * return at once, apart from the blocking setVideoSink. Requests are queued to the worker by
 * onWorker and results come back by onGui. Separate counters for enumerating, opening and stills
 * number the requests, and a result whose number is no longer current is dropped. Preview frames
 * pass through a mailbox that holds just the newest one, and the last frame delivered doubles as
 * the fallback photo.
 */
#include "doc-integration/camera/camera_capture_service.h"

#include "doc-integration/camera/camera_device_identity.h"
#include "doc-integration/camera/camera_log_text.h"
#include "doc-integration/camera/camera_perf_sampler.h"
#include "doc-integration/camera/camera_permission.h"
#include "doc-integration/camera/uvccamerawrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <chrono>
#include <utility>

namespace doc::integration {

namespace {

// One second more than the back end's own limit of 4000 ms, which leaves its failure time to
// arrive first. This timer also covers time spent waiting in the worker's queue.
constexpr int kStillTimeoutMs = 5000;
// Compared with a strict greater-than, so 500 ms is the first delay that is logged.
constexpr qint64 kMailboxDelayWarningMs = 499;

// A steady clock does not jump when the system time is changed. The values serve only for
// differences; the mailbox uses 0 for no time recorded.
qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Expects a record that resolveCameraIdentity has already worked on, since the identity fields are
// only copied here.
CameraDevice cameraDeviceFrom(const CameraBackendDevice& record)
{
    CameraDevice device;
    device.id = record.id;
    device.description = record.description;
    device.stillResolutions = record.stillResolutions;
    device.previewResolutions = record.previewResolutions;
    device.pixelFormats = record.pixelFormats;
    device.maxFrameRate = record.maxFrameRate;
    device.vendorId = record.vendorId;
    device.productId = record.productId;
    device.interfaceNumber = record.interfaceNumber;
    device.serialNumber = record.serialNumber;
    device.usbLocation = record.usbLocation;
    device.physicalDeviceKey = record.physicalDeviceKey;
    device.physicalIdentities = record.physicalIdentities;
    return device;
}

} // namespace

// Calls run one after the other in the order they were posted. The other methods rely on this: a
// pause posted after an open also runs after it.
template <typename Function>
void CameraCaptureService::onWorker(Function&& function)
{
    QMetaObject::invokeMethod(workerContext, std::forward<Function>(function), Qt::QueuedConnection);
}

// Always queued, even from the service's own thread, so a result never arrives inside the call
// that asked for it.
template <typename Function>
void CameraCaptureService::onGui(Function&& function)
{
    // Posted to the service itself: a call still queued when it is destroyed
    // goes with it.
    QMetaObject::invokeMethod(this, std::forward<Function>(function), Qt::QueuedConnection);
}

CameraCaptureService::CameraCaptureService(QObject* parent)
    : QObject(parent)
    , workerThread(new QThread(this))
    , workerContext(new QObject)
{
    // Comes before any signal crosses threads, because a queued connection can carry only types
    // known to Qt's meta-type system.
    registerCameraMetaTypes();
    workerThread->setObjectName(QStringLiteral("CameraWorker"));
    // The context is created without a parent, since Qt refuses to move an object that has one.
    workerContext->moveToThread(workerThread);
    // Deletes the context, and the wrapper as its child, when the thread ends; nothing else in
    // this code deletes them.
    connect(workerThread, &QThread::finished, workerContext, &QObject::deleteLater);
    workerThread->start(QThread::InheritPriority);
    // The wrapper is built inside the worker so that it belongs to that thread, like its parent.
    // The call blocks because connectWrapperSignals needs the finished pointer.
    QMetaObject::invokeMethod(
        workerContext, [this] { wrapper = new UvcCameraWrapper(workerContext); }, Qt::BlockingQueuedConnection);
    connectWrapperSignals();
}

CameraCaptureService::~CameraCaptureService()
{
    // Calls queued earlier still run before the blocking one below; with the raised numbers,
    // outdated enumerations and opens return at their first check.
    ++enumerationGeneration;
    ++openGeneration;
    // A blocking call to a thread that is not running would never return.
    if (workerThread->isRunning()) {
        QMetaObject::invokeMethod(
            workerContext,
            [this] {
                wrapper->setVideoSink(nullptr);
                wrapper->close();
                activePreviewGeneration = 0;
            },
            Qt::BlockingQueuedConnection);
        // The worker uses members of this object, so it must have ended before they are destroyed.
        workerThread->quit();
        workerThread->wait();
    }
    // Only the pointer is cleared: the object itself is left to deleteLater.
    wrapper = nullptr;
    workerContext = nullptr;
}

void CameraCaptureService::connectWrapperSignals()
{
    QPointer<CameraCaptureService> self(this);
    // A direct connection puts the frame into the mailbox in the emitting thread. A queued one
    // would pile up an event with an image for each frame whenever the GUI is slow.
    connect(
        wrapper, &UvcCameraWrapper::frameReady, wrapper,
        [self](const QImage& frame) {
            if (self) {
                self->postFrameToMailbox(frame);
            }
        },
        Qt::DirectConnection);
    // Direct as well, because relayStillResult has to pick up the tag of the running request
    // before the worker starts another.
    connect(
        wrapper, &UvcCameraWrapper::stillImageCaptured, wrapper,
        [self](const QImage& image) {
            if (self) {
                self->relayStillResult(image, QString(), false);
            }
        },
        Qt::DirectConnection);
    connect(
        wrapper, &UvcCameraWrapper::stillCaptureFailed, wrapper,
        [self](const QString& error) {
            if (self) {
                self->relayStillResult(QImage(), error, true);
            }
        },
        Qt::DirectConnection);
    // These use automatic connections, so signals from the worker are queued to the service's
    // thread.
    connect(wrapper, &UvcCameraWrapper::previewTransportChanged, this, &CameraCaptureService::previewTransportChanged);
    connect(wrapper, &UvcCameraWrapper::errorOccurred, this, &CameraCaptureService::cameraError);
    connect(wrapper, &UvcCameraWrapper::devicesChanged, this, &CameraCaptureService::devicesChanged);
}

void CameraCaptureService::enumerateDevices()
{
    // A newer request replaces older ones. If 1, 2 and 3 are queued before the worker gets to
    // them, 1 and 2 return at once and only 3 lists the cameras.
    const quint64 generation = ++enumerationGeneration;
    qInfo().noquote() << "[CameraCaptureService] enumerateDevices queued: generation=" + QString::number(generation);
    QPointer<CameraCaptureService> self(this);
    onWorker([self, generation] {
        if (self) {
            self->enumerateDevicesOnWorker(generation);
        }
    });
}

void CameraCaptureService::enumerateDevicesOnWorker(quint64 generation)
{
    if (enumerationGeneration != generation) {
        return;
    }
    qInfo().noquote() << "[CameraCaptureService] enumerateDevices begin: generation=" + QString::number(generation);
    QString error;
    const QList<CameraBackendDevice> records = wrapper->enumerateDevices(&error);
    QPointer<CameraCaptureService> self(this);
    // An error does not stop the listing: it is posted first, and the devices that were found
    // still follow.
    if (!error.isEmpty()) {
        onGui([self, generation, error] {
            if (self && self->enumerationGeneration == generation) {
                emit self->cameraError(error);
            }
        });
    }
    QList<CameraDevice> devices;
    // Taken by copy, because resolveCameraIdentity changes the record.
    for (CameraBackendDevice record : records) {
        resolveCameraIdentity(&record);
        devices.append(cameraDeviceFrom(record));
        qInfo().noquote() << "[CameraCaptureService] camera device:" << record.description << "id=" + record.id
                          << QStringLiteral("vid:pid=%1:%2").arg(usbIdText(record.vendorId), usbIdText(record.productId))
                          << "serial=" + record.serialNumber << "usbLocation=" + record.usbLocation;
    }
    onGui([self, generation, devices] {
        if (self) {
            self->emitDevices(generation, devices);
        }
    });
}

void CameraCaptureService::emitDevices(quint64 generation, const QList<CameraDevice>& devices)
{
    // Second check, now in the service's thread: another request may have come while the worker
    // was listing or while this call was queued.
    if (enumerationGeneration != generation) {
        qInfo().noquote() << "[CameraCaptureService] enumerateDevices stale result ignored: generation="
                                 + QString::number(generation)
                          << "current=" + QString::number(enumerationGeneration);
        return;
    }
    qInfo().noquote() << "[CameraCaptureService] enumerateDevices emit: generation=" + QString::number(generation)
                      << "count=" + QString::number(devices.size());
    emit devicesFound(devices);
}

void CameraCaptureService::setSettings(const CameraPreviewSettings& newSettings)
{
    settings = newSettings;
    qInfo().noquote() << "[CameraCaptureService] setSettings: previewResolution=" + cameraSizeText(settings.previewResolution)
                      << "previewFormatPreference=" + QString::number(int(settings.previewFormatPreference))
                      << "previewFrameRate=" + QString::number(settings.previewFrameRate)
                      << "previewViewportSize=" + cameraSizeText(settings.previewViewportSize);
    QPointer<CameraCaptureService> self(this);
    // The worker gets its own copy and so never reads the settings member while this thread
    // changes it.
    const CameraPreviewSettings copy = settings;
    onWorker([self, copy] {
        if (!self) {
            return;
        }
        self->wrapper->setPreviewFrameRate(copy.previewFrameRate);
        self->wrapper->setPreviewResolution(copy.previewResolution);
        self->wrapper->setPreviewFormatPreference(copy.previewFormatPreference);
        self->wrapper->setPreviewViewportSize(copy.previewViewportSize);
    });
}

void CameraCaptureService::setPreviewViewportSize(const QSize& size)
{
    // An unchanged size queues nothing; a changed one sends all four settings again.
    if (size == settings.previewViewportSize) {
        return;
    }
    CameraPreviewSettings changed = settings;
    changed.previewViewportSize = size;
    setSettings(changed);
}

// Blocks until the wrapper has switched, so on return the new sink has been passed on and the
// caller can deal with the old one. The wait includes jobs queued earlier, such as an open.
// Calling this from the worker thread would deadlock.
void CameraCaptureService::setVideoSink(QObject* sink)
{
    videoSink = sink;
    QPointer<QObject> guarded(sink);
    QMetaObject::invokeMethod(
        workerContext, [this, guarded] { wrapper->setVideoSink(guarded.data()); }, Qt::BlockingQueuedConnection);
}

void CameraCaptureService::openDeviceAsync(const QString& deviceId, bool forceReopen)
{
    // From this moment frames of the earlier preview no longer match and are dropped, even before
    // the worker has started on the new device.
    const quint64 generation = ++openGeneration;
    qInfo().noquote() << "[CameraCaptureService] openDeviceAsync queued: generation=" + QString::number(generation)
                      << "deviceId=" + deviceId << "forceReopen=" + cameraBoolText(forceReopen);
    // A forced reopen also drops the stored frame and a running still, so a photo cannot fall back
    // to a picture from before the reopen.
    if (forceReopen) {
        clearPreviewFrames();
        cancelStillCapture();
    }
    switch (checkCameraPermission()) {
    case CameraPermissionStatus::Granted:
        queueOpenOnWorker(generation, deviceId, forceReopen);
        break;
    case CameraPermissionStatus::Denied:
        handleCameraPermissionResult(generation, deviceId, false);
        break;
    case CameraPermissionStatus::Undetermined: {
        QPointer<CameraCaptureService> self(this);
        // The user may answer much later. The captured number makes an answer without effect if
        // another open, a pause or a close came in between.
        requestCameraPermission(this, [self, generation, deviceId, forceReopen](CameraPermissionStatus status) {
            if (!self || self->openGeneration != generation) {
                return;
            }
            if (status == CameraPermissionStatus::Granted) {
                self->queueOpenOnWorker(generation, deviceId, forceReopen);
            } else {
                self->handleCameraPermissionResult(generation, deviceId, false);
            }
        });
        break;
    }
    }
}

// Reports a refusal twice: a text for the user, then previewOpenFinished with false, so that
// whoever waits for the open is released.
void CameraCaptureService::handleCameraPermissionResult(quint64 generation, const QString& deviceId, bool granted)
{
    if (openGeneration != generation || granted) {
        return;
    }
    emit cameraError(QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                 "没有相机权限，请在系统设置中允许本软件使用相机。"));
    emit previewOpenFinished(deviceId, false);
}

void CameraCaptureService::queueOpenOnWorker(quint64 generation, const QString& deviceId, bool forceReopen)
{
    QPointer<CameraCaptureService> self(this);
    // Copied when the open is queued, not when it was asked for, so settings changed while the
    // permission question was showing are included.
    const CameraPreviewSettings copy = settings;
    onWorker([self, generation, deviceId, copy, forceReopen] {
        if (self) {
            self->openDeviceOnWorker(generation, deviceId, copy, forceReopen);
        }
    });
}

// Checks the number before and after opening, because the other thread can raise it while the
// wrapper is busy. An outdated open sends no previewOpenFinished.
void CameraCaptureService::openDeviceOnWorker(quint64 generation, const QString& deviceId,
                                              const CameraPreviewSettings& copy, bool forceReopen)
{
    if (openGeneration != generation) {
        qInfo().noquote() << "[CameraCaptureService] openDeviceAsync stale before open: generation="
                                 + QString::number(generation)
                          << "current=" + QString::number(openGeneration);
        return;
    }
    // Set before open so that the device starts with them.
    wrapper->setPreviewFrameRate(copy.previewFrameRate);
    wrapper->setPreviewResolution(copy.previewResolution);
    wrapper->setPreviewFormatPreference(copy.previewFormatPreference);
    wrapper->setPreviewViewportSize(copy.previewViewportSize);
    // openDeviceAsync queues this work only after permission was granted, which is what true
    // reports.
    wrapper->setExternalPermissionCheck(true);
    if (forceReopen) {
        wrapper->close();
    }
    // Must come before open: frames can arrive while it runs, and with the old number they would
    // be dropped as stale.
    activePreviewGeneration.exchange(generation);
    const bool ok = wrapper->open(deviceId);
    QPointer<CameraCaptureService> self(this);
    if (openGeneration == generation) {
        if (!ok) {
            // Frames tagged 0 are refused by deliverMailboxFrame.
            activePreviewGeneration = 0;
        }
        onGui([self, generation, deviceId, ok] {
            if (self) {
                self->emitOpenFinished(generation, deviceId, ok);
            }
        });
        return;
    }
    qInfo().noquote() << "[CameraCaptureService] openDeviceAsync stale after open: generation="
                             + QString::number(generation)
                      << "current=" + QString::number(openGeneration);
    // Opened successfully or not, the result is no longer wanted. The preview is paused so that
    // the camera does not go on streaming for nobody; a newer request queued behind this one then
    // takes over.
    wrapper->pausePreview();
    activePreviewGeneration = 0;
}

void CameraCaptureService::emitOpenFinished(quint64 generation, const QString& deviceId, bool ok)
{
    if (openGeneration != generation) {
        return;
    }
    qInfo().noquote() << "[CameraCaptureService] openDeviceAsync emit: generation=" + QString::number(generation)
                      << "deviceId=" + deviceId << "ok=" + cameraBoolText(ok);
    emit previewOpenFinished(deviceId, ok);
}

// Raising the number is all that is needed. If open 5 is still queued and this makes it 6,
// openDeviceOnWorker returns at its first check; if it is already running, it pauses the preview
// itself afterwards.
void CameraCaptureService::cancelPendingOpen()
{
    const quint64 generation = ++openGeneration;
    qInfo().noquote() << "[CameraCaptureService] cancelPendingOpen: generation=" + QString::number(generation);
}

void CameraCaptureService::clearPreviewFrames()
{
    // Outside the lock, as only the service's own thread uses this image; the mailbox is shared
    // with the thread that emits frames.
    lastPreviewFrame = QImage();
    QMutexLocker lock(&mailboxMutex);
    // mailboxDispatchPending stays as it is: a delivery already queued will still run and reset
    // it. It then finds generation 0 and drops the empty frame. Resetting it here would let a
    // second delivery be queued beside the first.
    mailboxFrame = QImage();
    mailboxFrameGeneration = 0;
    mailboxFrameArrivedMs = 0;
    mailboxDispatchQueuedMs = 0;
}

void CameraCaptureService::pausePreview()
{
    cancelPendingOpen();
    // Queued before the pause, so a changed preview format is restored first and the pause has the
    // last word.
    cancelStillCapture();
    clearPreviewFrames();
    qInfo().noquote() << "[CameraCaptureService] pausePreview queued=true";
    QPointer<CameraCaptureService> self(this);
    onWorker([self] {
        if (self) {
            self->wrapper->pausePreview();
            self->activePreviewGeneration = 0;
        }
    });
}

// Ends the request without a signal. The raised number turns away its timer, its answer and a
// capture still waiting in the queue. The call to the wrapper is posted even when nothing is
// pending.
void CameraCaptureService::cancelStillCapture()
{
    ++stillGeneration;
    stillCapturePending = false;
    requestedStillSize = QSize();
    QPointer<CameraCaptureService> self(this);
    onWorker([self] {
        if (self) {
            self->wrapper->cancelStillCapture();
        }
    });
}

void CameraCaptureService::closeDevice()
{
    const quint64 generation = ++openGeneration;
    qInfo().noquote() << "[CameraCaptureService] closeDevice: generation=" + QString::number(generation)
                      << "queued=true";
    clearPreviewFrames();
    // Posted before the close, so the wrapper gives up the still while its device is still open.
    cancelStillCapture();
    QPointer<CameraCaptureService> self(this);
    onWorker([self] {
        if (self) {
            self->wrapper->close();
            self->activePreviewGeneration = 0;
        }
    });
}

// Borrows the open counter without raising it: the values belong to the device open now, and after
// another open, pause or close they are dropped without a signal.
void CameraCaptureService::refreshCameraControls()
{
    const quint64 generation = openGeneration;
    QPointer<CameraCaptureService> self(this);
    onWorker([self, generation] {
        if (!self || self->openGeneration != generation) {
            return;
        }
        const CameraControlSnapshot snapshot = self->wrapper->cameraControls();
        self->onGui([self, generation, snapshot] {
            if (self && self->openGeneration == generation) {
                emit self->cameraControlsReady(snapshot);
            }
        });
    });
}

void CameraCaptureService::applyCameraControls(const CameraControlSettings& controls)
{
    const quint64 generation = openGeneration;
    QPointer<CameraCaptureService> self(this);
    onWorker([self, generation, controls] {
        if (!self || self->openGeneration != generation) {
            return;
        }
        QString error;
        const bool ok = self->wrapper->applyCameraControls(controls, &error);
        // Read back after a failure too, so the receiver sees what the device holds and not what
        // was asked for.
        const CameraControlSnapshot snapshot = self->wrapper->cameraControls();
        self->onGui([self, generation, snapshot, ok, error] {
            if (self && self->openGeneration == generation) {
                emit self->cameraControlsApplied(snapshot, ok, error);
            }
        });
    });
}

void CameraCaptureService::postFrameToMailbox(const QImage& frame)
{
    if (frame.isNull()) {
        return;
    }
    // Tagged on arrival, so a frame of the previous preview keeps its old number even when
    // delivered after a new open.
    const quint64 generation = activePreviewGeneration;
    const qint64 now = steadyNowMs();
    {
        QMutexLocker lock(&mailboxMutex);
        mailboxFrame = frame;
        mailboxFrameGeneration = generation;
        mailboxFrameArrivedMs = now;
        // exchange returns the earlier value: true means that a queued delivery will pick up this
        // frame. If three frames arrive before the GUI runs, the first queues the call, the others
        // only overwrite, and the GUI gets the third alone.
        if (mailboxDispatchPending.exchange(true)) {
            return;
        }
        // Marks the first frame of such a batch, while the arrival time is renewed with each
        // frame.
        mailboxDispatchQueuedMs = now;
    }
    QPointer<CameraCaptureService> self(this);
    onGui([self] {
        if (self) {
            self->deliverMailboxFrame();
        }
    });
}

void CameraCaptureService::deliverMailboxFrame()
{
    const qint64 now = steadyNowMs();
    QImage frame;
    quint64 generation = 0;
    qint64 dispatchWait = 0;
    qint64 frameAge = 0;
    {
        QMutexLocker lock(&mailboxMutex);
        frame = std::exchange(mailboxFrame, QImage());
        generation = mailboxFrameGeneration;
        // An unset time or a difference below 1 ms counts as 0. Queued at 1000, last frame at 1400
        // and now 1600 give a wait of 600 and a frame age of 200, and the 600 triggers the
        // warning.
        dispatchWait = now - mailboxDispatchQueuedMs >= 1 && mailboxDispatchQueuedMs != 0
                           ? now - mailboxDispatchQueuedMs
                           : 0;
        frameAge = now - mailboxFrameArrivedMs >= 1 && mailboxFrameArrivedMs != 0 ? now - mailboxFrameArrivedMs : 0;
        mailboxFrameGeneration = 0;
        mailboxFrameArrivedMs = 0;
        mailboxDispatchQueuedMs = 0;
        // Reset under the same lock that takes the frame: a frame arriving later finds false and
        // queues its own delivery. Reset outside it, a frame could stay in the mailbox with no
        // call coming for it.
        mailboxDispatchPending = false;
    }
    if (dispatchWait > kMailboxDelayWarningMs || frameAge > kMailboxDelayWarningMs) {
        qWarning().noquote() << "[CameraCaptureService] preview UI mailbox delayed:"
                             << "dispatchWaitMs=" + QString::number(dispatchWait)
                             << "latestFrameAgeMs=" + QString::number(frameAge)
                             << "generation=" + QString::number(generation) << "size=" + cameraSizeText(frame.size());
    }
    // Milliseconds times 1000, so a wait of 600 is recorded as 600000.
    recordCameraPerfSample("mailbox.dispatch_wait", dispatchWait * 1000, frame.size());
    recordCameraPerfSample("mailbox.latest_frame_age", frameAge * 1000, frame.size());
    // 0 marks a cleared mailbox or a frame that came with no preview open, so an empty image is
    // never emitted.
    if (generation != 0 && generation == openGeneration) {
        // Stored before the signal, so a receiver that takes a photo at once already has its
        // fallback.
        lastPreviewFrame = frame;
        emit frameReady(frame);
        return;
    }
    qInfo().noquote() << "[CameraCaptureService] stale preview frame ignored: frameGeneration="
                             + QString::number(generation)
                      << "currentGeneration=" + QString::number(openGeneration) << "size=" + cameraSizeText(frame.size());
}

// Accepts one request at a time; a second is refused with an error and leaves the first untouched.
// An invalid resolution asks for the largest still.
void CameraCaptureService::captureStillImage(const QSize& resolution)
{
    if (stillCapturePending) {
        emit cameraError(QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                     "上一张静态照片仍在采集中，请稍候"));
        return;
    }
    stillCapturePending = true;
    // The device must be streaming: its frame is also the fallback photo.
    if (lastPreviewFrame.size().isEmpty()) {
        stillCapturePending = false;
        emit cameraError(QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                     "当前没有可用于拍照的预览画面"));
        return;
    }
    requestedStillSize = resolution;
    qInfo().noquote() << "[CameraCaptureService] still resolution requested: still="
                             + (resolution.isValid() ? cameraSizeText(resolution) : QStringLiteral("largest"))
                      << "preview=" + cameraSizeText(lastPreviewFrame.size());
    const quint64 generation = ++stillGeneration;
    // Not stopped when an answer comes; the number makes a late firing harmless to the next
    // request.
    QTimer::singleShot(kStillTimeoutMs, this, [this, generation] { handleStillTimeout(generation); });
    QPointer<CameraCaptureService> self(this);
    const QSize size = requestedStillSize;
    onWorker([self, generation, size] {
        if (self) {
            self->captureStillOnWorker(generation, size);
        }
    });
}

void CameraCaptureService::captureStillOnWorker(quint64 generation, const QSize& size)
{
    // The request was cancelled or replaced while it waited in the queue.
    if (stillGeneration != generation) {
        return;
    }
    wrapper->setStillCaptureResolution(size);
    // Tagged before captureStill, because the answer can come from inside that call and
    // relayStillResult reads the tag at once.
    const quint64 previous = std::exchange(workerStillGeneration, generation);
    if (wrapper->captureStill()) {
        return;
    }
    // Nothing was started: the back end may still owe the answer of an
    // earlier request, which keeps its own tag.
    workerStillGeneration = previous;
    QPointer<CameraCaptureService> self(this);
    onGui([self, generation] {
        if (self) {
            self->handleStillUnsupported(generation);
        }
    });
}

void CameraCaptureService::relayStillResult(const QImage& image, const QString& error, bool failed)
{
    // Hands out the tag once. A further answer without a new request carries 0 and not the number
    // of the finished one.
    const quint64 generation = std::exchange(workerStillGeneration, 0);
    QPointer<CameraCaptureService> self(this);
    onGui([self, generation, image, error, failed] {
        if (!self) {
            return;
        }
        if (failed) {
            self->handleStillFailure(generation, error);
        } else {
            self->handleStillImage(generation, image);
        }
    });
}

void CameraCaptureService::handleStillUnsupported(quint64 generation)
{
    if (stillCapturePending && stillGeneration == generation) {
        fallBackToPreviewFrame(QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                           "当前设备无法单独拍照"));
    }
}

void CameraCaptureService::handleStillTimeout(quint64 generation)
{
    if (stillCapturePending && stillGeneration == generation) {
        fallBackToPreviewFrame(QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                           "静态拍照等待超时"));
    }
}

// After request 3 has timed out and 4 is waiting, an answer tagged 3 is dropped here, and 4 goes
// on waiting for its own.
bool CameraCaptureService::answersPendingStill(quint64 generation) const
{
    if (!stillCapturePending) {
        return false;
    }
    if (generation != stillGeneration) {
        // The answer of a request that already ended (timed out, cancelled),
        // never the photo of the shutter press now waiting.
        qInfo().noquote() << "[CameraCaptureService] stale still result ignored: requestGeneration="
                                 + QString::number(generation)
                          << "currentGeneration=" + QString::number(stillGeneration);
        return false;
    }
    return true;
}

void CameraCaptureService::handleStillImage(quint64 generation, const QImage& image)
{
    if (!answersPendingStill(generation)) {
        return;
    }
    if (image.isNull()) {
        fallBackToPreviewFrame(QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                           "高拍仪返回的静态图像为空"));
        return;
    }
    // Kept for the comparison, because the pending state is cleared before any signal; a receiver
    // may then start the next still directly.
    const QSize requested = requestedStillSize;
    stillCapturePending = false;
    requestedStillSize = QSize();
    // A picture of the wrong size ends in an error and not in the preview fallback. With no valid
    // requested size any picture is accepted.
    if (requested.isValid() && !sameSizeIgnoringOrientation(requested, image.size())) {
        emit cameraError(QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                     "高拍仪拍照尺寸与当前预览不一致：预览 %1×%2，实际 %3×%4。请重新连接设备后重试。")
                             .arg(requested.width())
                             .arg(requested.height())
                             .arg(image.width())
                             .arg(image.height()));
        return;
    }
    // True marks a real still; fallBackToPreviewFrame sends false.
    emit stillImageCaptured(image, true);
}

void CameraCaptureService::handleStillFailure(quint64 generation, const QString& error)
{
    if (answersPendingStill(generation)) {
        fallBackToPreviewFrame(error);
    }
}

// Shared end of refusals, failures, timeouts and empty pictures. The frame has the size of the
// preview, whatever size was requested.
void CameraCaptureService::fallBackToPreviewFrame(const QString& reason)
{
    if (!stillCapturePending) {
        return;
    }
    stillCapturePending = false;
    requestedStillSize = QSize();
    // A deep copy, so the photo shares no pixels with the stored preview frame.
    const QImage frame = lastPreviewFrame.copy();
    if (frame.isNull()) {
        emit cameraError(!reason.trimmed().isEmpty()
                             ? reason
                             : QCoreApplication::translate("Quillo::doc-integration/camera/camera_capture_service",
                                                           "静态拍照失败，且没有可用的预览画面"));
        return;
    }
    qInfo().noquote() << "[CameraCaptureService] still capture fallback to preview frame: reason=" + reason
                      << "size=" + cameraSizeText(frame.size());
    emit stillImageCaptured(frame, false);
}

} // namespace doc::integration
