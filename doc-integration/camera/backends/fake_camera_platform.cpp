/*
 * Simulates document cameras so that the Qt camera back end can run without hardware. A
 * process-wide rig holds the device list, read from an environment variable on first need or set
 * by code, and records what each device did. Each session owns a pump thread that renders frames
 * into the sink at the rate of the current format, while photos are built on the session's own
 * thread. The rig's mutex comes before a session's, so a session reports to the rig only after
 * releasing its own.
 */
#include "doc-integration/camera/backends/fake_camera_platform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoSink>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace doc::integration {

namespace {

using Clock = std::chrono::steady_clock;

QList<CameraVideoFormat> jpegFormat(const QSize& size, float fps)
{
    // The lowest rate is 5 fps, or the top rate where that is lower, so the range is never
    // inverted: 15 gives 5 to 15, 3 gives 3 to 3.
    return {CameraVideoFormat{size, std::min(5.0f, fps), fps, QVideoFrameFormat::Format_Jpeg}};
}

// The source image made to fill the frame the way a sensor crop would.
QImage coverImage(const QImage& source, const QSize& size)
{
    // Scales until both sides cover the frame, then cuts out the middle: a 1000x1000 source for
    // 1920x1080 becomes 1920x1920 and loses 420 rows at the top and at the bottom.
    const QImage scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPoint offset((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    return scaled.copy(QRect(offset, size)).convertToFormat(QImage::Format_RGB32);
}

// Copies a 32-bit image into a new frame and stamps two pixels, by which a receiver can tell
// frames apart: the first holds the low 24 bits of the sequence number, the second the capture
// number, which is 0 for stream frames and counts from 1 for photos. A negative startUs leaves the
// start time unset, and a failed map gives an invalid frame.
QVideoFrame videoFrameFromImage(const QImage& image, quint64 sequence, int captureNumber, qint64 startUs)
{
    const QVideoFrameFormat format(image.size(), QVideoFrameFormat::pixelFormatFromImageFormat(QImage::Format_RGB32));
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    uchar* bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        // Row by row, as the frame's stride may be wider than a row of pixels.
        std::memcpy(bits + qsizetype(y) * stride, image.constScanLine(y), rowBytes);
    }
    auto* first = reinterpret_cast<quint32*>(bits);
    first[0] = 0xff000000u | quint32(sequence & 0xffffffu);
    if (image.width() > 1) {
        first[1] = 0xff000000u | quint32(captureNumber & 0xffffff);
    }
    frame.unmap();
    if (startUs >= 0) {
        frame.setStartTime(startUs);
    }
    return frame;
}

// Reads a size with an optional rate, such as 1280x720@30 or 1280x720. Text that doesn't match
// leaves both outputs alone and a missing rate leaves fps alone, so callers put their defaults in
// first.
bool parseSizeAndRate(const QString& text, QSize* size, float* fps)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+(?:\\.\\d+)?))?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return false;
    }
    *size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    if (!match.captured(3).isEmpty()) {
        *fps = match.captured(3).toFloat();
    }
    return size->isValid();
}

} // namespace

// Draws a light sheet with a heading and text-like bars on a dark ground. The sheet is 86 percent
// of the frame's height with a width of about 1:1.414 to it, capped at nine tenths of the frame:
// 1920x1080 gives a 656x928 page at 632, 76.
QImage generateFakeCameraPage(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(58, 60, 64));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pageHeight = size.height() * 86 / 100;
    const int pageWidth = std::min(size.width() * 9 / 10, pageHeight * 1000 / 1414);
    const QRect page((size.width() - pageWidth) / 2, (size.height() - pageHeight) / 2, pageWidth, pageHeight);
    painter.fillRect(page.translated(pageWidth / 80, pageHeight / 80), QColor(30, 30, 32));
    painter.fillRect(page, QColor(246, 244, 238));
    const int margin = pageWidth / 10;
    const int line = std::max(2, pageHeight / 70);
    painter.fillRect(QRect(page.left() + margin, page.top() + margin, pageWidth / 2, line * 2), QColor(40, 40, 40));
    int y = page.top() + margin + line * 5;
    for (int i = 0; y + line < page.bottom() - margin; ++i) {
        // Every fifth bar is 55 percent of the text width and is followed by a wider gap, like the
        // end of a paragraph. The others run from 92 to 99 percent; the first four are 92, 99, 98
        // and 97.
        const int width = (pageWidth - 2 * margin) * (i % 5 == 4 ? 55 : 92 + (i * 7) % 8) / 100;
        painter.fillRect(QRect(page.left() + margin, y, width, line), QColor(70, 70, 74));
        y += line * (i % 5 == 4 ? 4 : 2);
    }
    return image;
}

// ---------------------------------------------------------------------------

class FakeCameraSession final : public CameraSessionPort {
public:
    explicit FakeCameraSession(const FakeCameraSetup& setup)
        : setup_(setup)
    {
        FakeCameraRig::instance().registerSession(this);
        // Started in the body, when all members exist, since the thread reads them at once.
        pump_ = std::thread([this] { pumpFrames(); });
    }

    ~FakeCameraSession() override
    {
        // Leaving the rig comes first: unplug and showPage walk its session list under the rig's
        // mutex and could otherwise reach a dying session. The join stays outside mutex_, which
        // the pump needs to leave its loop.
        FakeCameraRig::instance().unregisterSession(this);
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            sink_ = nullptr;
        }
        wake_.notify_all();
        pump_.join();
        FakeCameraRig::instance().noteSessionState(setup_.nativeId, false, false, {});
    }

    // Called by the rig, from any thread.
    // The next frames and photos show image (a page turned under the camera).
    void showPage(const QImage& image)
    {
        const std::lock_guard lock(sourceMutex_);
        source_ = image;
        ++sourceGeneration_;
    }

    void unplug()
    {
        {
            std::lock_guard lock(mutex_);
            unplugged_ = true;
            active_ = false;
        }
        wake_.notify_all();
        QPointer<FakeCameraSession> self(this);
        // Queued because the rig calls this with its own mutex held: a slot run from here that
        // asked the rig anything would lock it again and hang. The call is dropped if the session
        // is destroyed before it runs.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) {
                    emit self->activeChanged(false);
                    emit self->cameraErrorOccurred();
                }
            },
            Qt::QueuedConnection);
    }

    QByteArray nativeId() const override { return setup_.nativeId; }

    bool isActive() const override
    {
        std::lock_guard lock(mutex_);
        return active_;
    }

    void setActive(bool active) override
    {
        CameraVideoFormat format;
        bool changed = false;
        {
            std::lock_guard lock(mutex_);
            // An unplugged camera stays inactive whatever is asked of it.
            active = active && !unplugged_;
            changed = active_ != active;
            active_ = active;
            format = format_;
            if (active && changed) {
                // The first frame is due at once and frame start times count from here; activating
                // an active camera doesn't restart them.
                activatedAt_ = Clock::now();
                nextFrameAt_ = activatedAt_;
            }
        }
        wake_.notify_all();
        FakeCameraRig::instance().noteSessionState(setup_.nativeId, true, active, format);
        // Emitted without mutex_, as a slot may call isActive, which locks it.
        if (changed) {
            emit activeChanged(active);
        }
    }

    CameraVideoFormat cameraFormat() const override
    {
        std::lock_guard lock(mutex_);
        return format_;
    }

    void setCameraFormat(const CameraVideoFormat& format) override
    {
        // A format the device doesn't list is ignored, and the current one stays.
        if (!setup_.videoFormats.contains(format)) {
            return;
        }
        bool active = false;
        {
            std::lock_guard lock(mutex_);
            if (format == format_) {
                return;
            }
            // Must be read before format_ changes. The pump keeps sending this old size for the
            // configured number of frames, so with 2 the third frame after the switch is the first
            // in the new size.
            previousSize_ = streamSize();
            previousFramesLeft_ = setup_.framesOfPreviousFormatAfterSwitch;
            format_ = format;
            active = active_;
        }
        wake_.notify_all();
        FakeCameraRig::instance().noteSessionState(setup_.nativeId, true, active, format);
    }

    void setVideoSink(QVideoSink* sink) override
    {
        {
            std::lock_guard lock(mutex_);
            // The pump delivers with mutex_ held, so once this returns no frame is still on its
            // way to the old sink, and the caller may destroy it.
            sink_ = sink;
        }
        wake_.notify_all();
    }

    void detach() override { setVideoSink(nullptr); }

    QString errorString() const override
    {
        std::lock_guard lock(mutex_);
        return unplugged_ ? QStringLiteral("Camera is unavailable") : QString();
    }

    bool imageCaptureAvailable() const override { return !setup_.photoResolutions.isEmpty(); }
    bool imageCaptureReady() const override { return imageCaptureAvailable() && isActive(); }
    void setImageCaptureResolution(const QSize& size) override { captureResolution_ = size; }
    QSize imageCaptureResolution() const override { return captureResolution_; }
    void setImageCaptureVeryHighQuality() override {}

    // Answers through a timer on the session's thread, after a delay chosen by the number of
    // photos so far: with delays 300 and 50 the first waits 300 ms and all later ones 50. The page
    // and the unplugged state are read when the timer fires, not at the request, so a camera
    // pulled meanwhile reports an error under the id returned here.
    int captureImage() override
    {
        if (!imageCaptureReady()) {
            return -1;
        }
        const int id = ++lastCaptureId_;
        const int number = ++captureCount_;
        const QList<int>& delays = setup_.imageCaptureDelaysMs;
        const int delay = delays.isEmpty() ? 0 : delays.at(std::min<qsizetype>(number - 1, delays.size() - 1));
        FakeCameraRig::instance().noteCapture(setup_.nativeId);
        QSize size = captureResolution_;
        if (!size.isValid()) {
            // Without a requested size the largest by area is used. The list can't be empty here,
            // as readiness requires a photo resolution.
            size = *std::max_element(setup_.photoResolutions.cbegin(), setup_.photoResolutions.cend(),
                                     [](const QSize& a, const QSize& b) {
                                         return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
                                     });
        }
        QTimer::singleShot(delay, this, [this, id, number, size] {
            bool unplugged = false;
            quint64 sequence = 0;
            {
                std::lock_guard lock(mutex_);
                unplugged = unplugged_;
                // Photos share the counter of the stream frames, so the numbers give the order
                // between both.
                sequence = ++sequence_;
            }
            if (unplugged) {
                emit imageCaptureErrorOccurred(id, QStringLiteral("Camera is unavailable"));
                return;
            }
            emit imageAvailable(id, videoFrameFromImage(sourceImage(size), sequence, number, -1));
        });
        return id;
    }

    QCamera::Features supportedFeatures() const override { return setup_.features; }
    // The picture controls from here on only keep what they are given: values aren't held to the
    // device's limits, and no frame changes with them.
    float exposureCompensation() const override { return exposureCompensation_; }
    void setExposureCompensation(float ev) override { exposureCompensation_ = ev; }
    bool isWhiteBalanceModeSupported(QCamera::WhiteBalanceMode mode) const override
    {
        return (mode == QCamera::WhiteBalanceAuto && setup_.autoWhiteBalance)
               || (mode == QCamera::WhiteBalanceManual && setup_.manualWhiteBalance);
    }
    QCamera::WhiteBalanceMode whiteBalanceMode() const override { return whiteBalanceMode_; }
    void setWhiteBalanceMode(QCamera::WhiteBalanceMode mode) override { whiteBalanceMode_ = mode; }
    int colorTemperature() const override { return colorTemperature_; }
    void setColorTemperature(int kelvin) override { colorTemperature_ = kelvin; }
    bool isFocusModeSupported(QCamera::FocusMode mode) const override
    {
        return (mode == QCamera::FocusModeAuto && setup_.autoFocus)
               || (mode == QCamera::FocusModeManual && setup_.manualFocus);
    }
    QCamera::FocusMode focusMode() const override { return focusMode_; }
    void setFocusMode(QCamera::FocusMode mode) override { focusMode_ = mode; }
    float focusDistance() const override { return focusDistance_; }
    void setFocusDistance(float distance) override { focusDistance_ = distance; }
    float minimumZoomFactor() const override { return setup_.minimumZoom; }
    float maximumZoomFactor() const override { return setup_.maximumZoom; }
    float zoomFactor() const override { return zoomFactor_; }
    void setZoomFactor(float factor) override { zoomFactor_ = factor; }

private:
    // Under mutex_.
    QSize streamSize() const { return format_.isNull() ? setup_.defaultResolution : format_.resolution; }

    // Under mutex_.
    double streamFps() const
    {
        if (format_.isNull()) {
            return setup_.defaultFps;
        }
        // A rate configured at the format's index replaces its advertised maximum; a negative or
        // absent entry means the maximum. Zero does count, and makes a format that is listed but
        // delivers nothing.
        const qsizetype index = setup_.videoFormats.indexOf(format_);
        const double delivered = index >= 0 && index < setup_.deliveredFps.size() ? setup_.deliveredFps.at(index) : -1.0;
        return delivered < 0.0 ? format_.maxFps : delivered;
    }

    // Photos are built on the session's thread, stream frames on the pump
    // thread; each keeps its own cache.
    QImage pageAt(const QSize& size, quint64* generation)
    {
        QImage source;
        {
            // The picture and its generation are read together, so a cache never pairs an old page
            // with a newer number. The slow scaling runs after the lock is released.
            const std::lock_guard lock(sourceMutex_);
            source = source_;
            *generation = sourceGeneration_;
        }
        return source.isNull() ? generateFakeCameraPage(size) : coverImage(source, size);
    }

    quint64 currentSourceGeneration()
    {
        const std::lock_guard lock(sourceMutex_);
        // A new file where image= pointed is the next page under the camera,
        // so the running program can be shown one page after another.
        if (!setup_.sourceFile.isEmpty() && (!sourceFileChecked_.isValid() || sourceFileChecked_.elapsed() >= 500)) {
            // The file is looked at no more than twice a second, by whichever thread asks first.
            // The first look only records the modification time, as source_ starts from the
            // setup's picture; later a changed time loads the file, and one that can't be decoded
            // leaves the current page in place.
            sourceFileChecked_.start();
            const QDateTime modified = QFileInfo(setup_.sourceFile).lastModified();
            if (modified.isValid() && modified != sourceFileModified_) {
                const bool first = !sourceFileModified_.isValid();
                sourceFileModified_ = modified;
                const QImage page(setup_.sourceFile);
                if (!first && !page.isNull()) {
                    source_ = page;
                    ++sourceGeneration_;
                }
            }
        }
        return sourceGeneration_;
    }

    QImage sourceImage(const QSize& size)
    {
        // A new page makes every cached size stale. pageAt brings stillGeneration_ up to date, and
        // the emptied cache makes sure that it runs.
        if (stillGeneration_ != currentSourceGeneration()) {
            stillCache_.clear();
        }
        // The width in the upper 32 bits and the height in the lower give each size its own key.
        QImage& cached = stillCache_[qint64(size.width()) << 32 | size.height()];
        if (cached.size() != size) {
            cached = pageAt(size, &stillGeneration_);
        }
        return cached;
    }

    QImage streamImage(const QSize& size)
    {
        if (streamCache_.size() != size || streamGeneration_ != currentSourceGeneration()) {
            streamCache_ = pageAt(size, &streamGeneration_);
        }
        return streamCache_;
    }

    // Each pass checks the whole state afresh, since a wake-up may mean a stop, a new format, a
    // new sink or an unplugging. mutex_ is held while the picture is made and handed over, so a
    // slot directly connected to the sink runs on this thread and must not call methods that lock
    // it, such as isActive.
    void pumpFrames()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const double fps = streamFps();
            // Nothing to send: sleeps until a setter, unplug or the destructor notifies.
            if (!active_ || unplugged_ || sink_ == nullptr || !(fps > 0.0)) {
                wake_.wait(lock);
                // Moves a due time that passed during the wait up to now, so the loop that
                // advances it doesn't have to step through the idle time.
                nextFrameAt_ = std::max(nextFrameAt_, Clock::now());
                continue;
            }
            const auto now = Clock::now();
            if (now < nextFrameAt_) {
                wake_.wait_until(lock, nextFrameAt_);
                continue;
            }
            QSize size = streamSize();
            if (previousFramesLeft_ > 0 && previousSize_.isValid()) {
                --previousFramesLeft_;
                size = previousSize_;
            }
            const quint64 sequence = ++sequence_;
            const qint64 startUs =
                std::chrono::duration_cast<std::chrono::microseconds>(now - activatedAt_).count();
            const QVideoFrame frame = videoFrameFromImage(streamImage(size), sequence, 0, startUs);
            sink_->setVideoFrame(frame);
            const auto interval = std::chrono::microseconds(qint64(1'000'000.0 / fps));
            // Due times already missed are skipped instead of being made up in a burst. At 5 fps
            // the step is 200 ms: a frame due at 0 but sent at 450 ms puts the next one at 600.
            while (nextFrameAt_ <= now) {
                nextFrameAt_ += interval;
            }
            // The rig's lock is never taken under the session's: unplugging
            // holds the rig's and then takes the session's.
            lock.unlock();
            FakeCameraRig::instance().noteFrame(setup_.nativeId, sequence, size);
            lock.lock();
        }
    }

    // A constant copy, which both threads read without a lock. Later changes to the rig's device
    // list reach an open session only through showPage and unplug.
    const FakeCameraSetup setup_;

    // Guards the fields from stopping_ to nextFrameAt_, which the pump shares with the session's
    // thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool unplugged_ = false;
    bool active_ = false;
    CameraVideoFormat format_;
    QSize previousSize_;
    int previousFramesLeft_ = 0;
    QVideoSink* sink_ = nullptr;
    quint64 sequence_ = 0;
    Clock::time_point activatedAt_ = Clock::now();
    Clock::time_point nextFrameAt_ = Clock::now();
    QImage streamCache_;
    quint64 streamGeneration_ = 0;
    quint64 stillGeneration_ = 0;
    // Guards the four source fields that follow. It is taken while mutex_ or the rig's mutex may
    // be held, so neither of those may be taken under it.
    std::mutex sourceMutex_;
    QImage source_ = setup_.source;
    quint64 sourceGeneration_ = 0;
    QElapsedTimer sourceFileChecked_;
    QDateTime sourceFileModified_;
    std::thread pump_;

    // Session thread only.
    QHash<qint64, QImage> stillCache_;
    QSize captureResolution_;
    int lastCaptureId_ = 0;
    int captureCount_ = 0;
    float exposureCompensation_ = 0.0f;
    QCamera::WhiteBalanceMode whiteBalanceMode_ = QCamera::WhiteBalanceAuto;
    int colorTemperature_ = 0;
    QCamera::FocusMode focusMode_ = QCamera::FocusModeAuto;
    float focusDistance_ = 1.0f;
    float zoomFactor_ = 1.0f;
};

// ---------------------------------------------------------------------------

class FakeBrightnessControl final : public NativeBrightnessControl {
public:
    explicit FakeBrightnessControl(QByteArray nativeId)
        : nativeId_(std::move(nativeId))
    {
    }
    // Both calls look the device up by its id again, so a control kept after unplugging reads a
    // default range and refuses writes.
    CameraControlRange read() override { return FakeCameraRig::instance().brightness(nativeId_); }
    bool write(qint32 value) override { return FakeCameraRig::instance().writeBrightness(nativeId_, value); }

private:
    QByteArray nativeId_;
};

FakeCameraRig::FakeCameraRig()
{
    // The first use may come from any thread, and the rig shouldn't belong to one that ends before
    // the application's.
    if (QCoreApplication::instance() != nullptr) {
        moveToThread(QCoreApplication::instance()->thread());
    }
}

FakeCameraRig& FakeCameraRig::instance()
{
    // Never deleted, so sessions destroyed late in the program's exit can still report to it.
    static FakeCameraRig* rig = new FakeCameraRig;
    return *rig;
}

FakeCameraSetup FakeCameraRig::deviceFromEnvironment()
{
    // The list can't be empty: splitting an unset variable still yields one empty description,
    // which becomes a device with the defaults.
    return devicesFromEnvironment().constFirst();
}

QList<FakeCameraSetup> FakeCameraRig::devicesFromEnvironment()
{
    QList<FakeCameraSetup> devices;
    const QStringList descriptions = qEnvironmentVariable("QUILLO_FAKE_CAMERA").split(QLatin1Char('|'));
    for (const QString& description : descriptions) {
        devices.append(deviceFromDescription(description, int(devices.size())));
    }
    return devices;
}

// Builds a device from key=value pairs separated by semicolons; unknown keys are ignored and
// unreadable sizes keep the defaults. For example "preview=1280x720@30;name=Desk" at index 1 gives
// the id "fake:document-camera-2", the description "Desk", a preview of 5 to 30 fps and the
// default 4000x3000 still format.
FakeCameraSetup FakeCameraRig::deviceFromDescription(const QString& description, int index)
{
    FakeCameraSetup setup;
    setup.nativeId = QByteArrayLiteral("fake:document-camera");
    setup.description = QStringLiteral("Vellumo Fake Document Camera");
    if (index > 0) {
        setup.nativeId += '-' + QByteArray::number(index + 1);
        setup.description += QStringLiteral(" %1").arg(index + 1);
    }
    QSize preview(1920, 1080);
    float previewFps = 15.0f;
    QSize still(4000, 3000);
    float stillFps = 5.0f;
    const QStringList parts = description.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        // Everything after the first equals sign, so a file path may contain one itself.
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("image")) {
            setup.sourceFile = value.trimmed();
            setup.source = QImage(setup.sourceFile);
        } else if (key == QLatin1String("preview")) {
            parseSizeAndRate(value, &preview, &previewFps);
        } else if (key == QLatin1String("still")) {
            parseSizeAndRate(value, &still, &stillFps);
        } else if (key == QLatin1String("name") && !value.trimmed().isEmpty()) {
            setup.description = value.trimmed();
        }
    }
    setup.videoFormats = jpegFormat(preview, previewFps);
    if (still != preview) {
        setup.videoFormats += jpegFormat(still, stillFps);
    }
    setup.photoResolutions = {still};
    setup.brightness = CameraControlRange{true, -64.0, 64.0, 1.0, 0.0, true, 0.0};
    setup.features = QCamera::Feature::ExposureCompensation;
    return setup;
}

// The caller holds mutex_. The environment is read once; a list emptied later is not filled from
// it again.
void FakeCameraRig::ensureDefaults() const
{
    if (!configured_) {
        configured_ = true;
        devices_ = devicesFromEnvironment();
    }
}

void FakeCameraRig::setDevices(const QList<FakeCameraSetup>& devices)
{
    QList<QByteArray> removed;
    {
        QMutexLocker lock(&mutex_);
        // Also marks the rig as configured; otherwise the next query would replace the new list
        // with the environment's.
        ensureDefaults();
        for (const FakeCameraSetup& old : std::as_const(devices_)) {
            removed.append(old.nativeId);
        }
        devices_ = devices;
        states_.clear();
        for (const FakeCameraSetup& device : devices) {
            removed.removeAll(device.nativeId);
            states_[device.nativeId].brightness = device.brightness.value;
        }
    }
    // unplug locks mutex_ itself, so it has to wait for the end of the block. Replacing cam-1 and
    // cam-2 by cam-2 and cam-3 unplugs cam-1 alone, while a session open on cam-2 goes on with the
    // setup it started with.
    for (const QByteArray& id : std::as_const(removed)) {
        unplug(id);
    }
    emit videoInputsChanged();
}

void FakeCameraRig::plug(const FakeCameraSetup& device)
{
    {
        QMutexLocker lock(&mutex_);
        ensureDefaults();
        devices_.append(device);
        // Only the brightness starts over: unplugging keeps a device's state, so its counts go on
        // when the same id returns.
        states_[device.nativeId].brightness = device.brightness.value;
    }
    emit videoInputsChanged();
}

void FakeCameraRig::showPage(const QByteArray& nativeId, const QImage& image)
{
    QMutexLocker lock(&mutex_);
    ensureDefaults();
    // The list serves sessions opened later, while open ones are told directly. Their pointers
    // stay valid here because unregisterSession needs the same mutex.
    for (FakeCameraSetup& device : devices_) {
        if (device.nativeId == nativeId) {
            device.source = image;
        }
    }
    for (FakeCameraSession* session : std::as_const(sessions_)) {
        if (session->nativeId() == nativeId) {
            session->showPage(image);
        }
    }
}

void FakeCameraRig::unplug(const QByteArray& nativeId)
{
    {
        QMutexLocker lock(&mutex_);
        ensureDefaults();
        devices_.removeIf([&](const FakeCameraSetup& device) { return device.nativeId == nativeId; });
        for (FakeCameraSession* session : std::as_const(sessions_)) {
            if (session->nativeId() == nativeId) {
                session->unplug();
            }
        }
    }
    // Sent once the mutex is free, as a listener may ask for devices(), which locks it.
    emit videoInputsChanged();
}

QList<FakeCameraSetup> FakeCameraRig::devices() const
{
    QMutexLocker lock(&mutex_);
    ensureDefaults();
    return devices_;
}

void FakeCameraRig::setListingDelayMs(int ms)
{
    QMutexLocker lock(&mutex_);
    listingDelayMs_ = ms;
}

int FakeCameraRig::listingDelayMs() const
{
    QMutexLocker lock(&mutex_);
    return listingDelayMs_;
}

FakeCameraState FakeCameraRig::state(const QByteArray& nativeId) const
{
    QMutexLocker lock(&mutex_);
    return states_.value(nativeId);
}

bool FakeCameraRig::findDevice(const QByteArray& nativeId, FakeCameraSetup* device) const
{
    QMutexLocker lock(&mutex_);
    ensureDefaults();
    for (const FakeCameraSetup& candidate : devices_) {
        if (candidate.nativeId == nativeId) {
            *device = candidate;
            return true;
        }
    }
    return false;
}

void FakeCameraRig::registerSession(FakeCameraSession* session)
{
    QMutexLocker lock(&mutex_);
    sessions_.append(session);
}

void FakeCameraRig::unregisterSession(FakeCameraSession* session)
{
    QMutexLocker lock(&mutex_);
    sessions_.removeAll(session);
}

void FakeCameraRig::noteFrame(const QByteArray& nativeId, quint64 sequence, const QSize& size)
{
    constexpr qsizetype kRecentFrames = 256;
    QMutexLocker lock(&mutex_);
    FakeCameraState& state = states_[nativeId];
    state.framesDelivered += 1;
    state.lastFrameSize = size;
    state.recentFrames.append({sequence, size});
    // framesDelivered counts on, but the list keeps the newest 256: frame 257 pushes out the
    // first.
    if (state.recentFrames.size() > kRecentFrames) {
        state.recentFrames.removeFirst();
    }
}

void FakeCameraRig::noteSessionState(const QByteArray& nativeId, bool open, bool active,
                                     const CameraVideoFormat& format)
{
    QMutexLocker lock(&mutex_);
    FakeCameraState& state = states_[nativeId];
    state.open = open;
    state.active = active;
    state.format = format;
}

void FakeCameraRig::noteCapture(const QByteArray& nativeId)
{
    QMutexLocker lock(&mutex_);
    states_[nativeId].captures += 1;
}

CameraControlRange FakeCameraRig::brightness(const QByteArray& nativeId) const
{
    QMutexLocker lock(&mutex_);
    for (const FakeCameraSetup& device : devices_) {
        if (device.nativeId == nativeId) {
            CameraControlRange range = device.brightness;
            range.value = states_.value(nativeId).brightness;
            return range;
        }
    }
    return {};
}

bool FakeCameraRig::writeBrightness(const QByteArray& nativeId, qint32 value)
{
    QMutexLocker lock(&mutex_);
    for (const FakeCameraSetup& device : devices_) {
        if (device.nativeId == nativeId && device.brightness.supported) {
            FakeCameraState& state = states_[nativeId];
            state.brightnessWrites += 1;
            // A device that ignores writes still counts them and reports success. The readback in
            // CameraBrightness::setNativeBrightness then finds the old value: 10 written, 0 read,
            // false returned.
            if (!device.brightnessIgnoresWrites) {
                state.brightness = value;
            }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

namespace {

class FakeCameraPlatform final : public CameraDevicePlatform {
public:
    explicit FakeCameraPlatform(QObject* parent)
        : CameraDevicePlatform(parent)
    {
        connect(&FakeCameraRig::instance(), &FakeCameraRig::videoInputsChanged, this,
                &CameraDevicePlatform::videoInputsChanged);
    }

    QList<CameraInput> videoInputs() const override
    {
        // The delay blocks the calling thread but not the rig, whose mutex is free during the
        // sleep.
        if (const int delay = FakeCameraRig::instance().listingDelayMs(); delay > 0) {
            QThread::msleep(delay);
        }
        QList<CameraInput> inputs;
        for (const FakeCameraSetup& device : FakeCameraRig::instance().devices()) {
            CameraInput input;
            input.nativeId = device.nativeId;
            input.description = device.description;
            input.photoResolutions = device.photoResolutions;
            input.videoFormats = device.videoFormats;
            inputs.append(input);
        }
        return inputs;
    }

    std::unique_ptr<CameraSessionPort> openSession(const CameraInput& input) override
    {
        FakeCameraSetup device;
        // A device listed a moment ago may be unplugged by now, so callers must expect null.
        if (!FakeCameraRig::instance().findDevice(input.nativeId, &device)) {
            return nullptr;
        }
        return std::make_unique<FakeCameraSession>(device);
    }

    std::unique_ptr<NativeBrightnessControl> openBrightnessControl(const QByteArray& nativeId) override
    {
        FakeCameraSetup device;
        if (!FakeCameraRig::instance().findDevice(nativeId, &device)) {
            return nullptr;
        }
        return std::make_unique<FakeBrightnessControl>(nativeId);
    }
};

} // namespace

std::unique_ptr<CameraDevicePlatform> createFakeCameraPlatform(QObject* parent)
{
    return std::make_unique<FakeCameraPlatform>(parent);
}

} // namespace doc::integration
