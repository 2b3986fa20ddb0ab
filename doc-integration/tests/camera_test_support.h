/*
 * Gives the camera tests their shared helpers: readable printing of Qt values, setups for the fake
 * camera platform, readers for the numbers stamped into its pictures, a timed wait and a log
 * capture. LogCapture swaps in its own Qt message handler while it lives and is found again
 * through one static pointer, so two of them must not live at the same time.
 */
#pragma once

#include "doc-integration/camera/backends/fake_camera_platform.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <functional>
#include <ostream>

// Readable failures for the texts the camera code speaks in.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// googletest looks for PrintTo() in the namespace of the printed type, so this stands outside the
// project's namespace.
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}

namespace doc::integration::testing {

inline CameraVideoFormat jpeg(int width, int height, float maxFps)
{
    // The lowest rate is 5 unless the highest is smaller: 30 gives 5 to 30, and 3 gives 3 to 3, so
    // the range is not reversed.
    return CameraVideoFormat{QSize(width, height), std::min(5.0f, maxFps), maxFps,
                             QVideoFrameFormat::Format_Jpeg};
}

// A document camera on the fake platform with the given formats.
inline FakeCameraSetup fakeCamera(const char* nativeId, QList<CameraVideoFormat> formats,
                                 QList<double> deliveredFps = {})
{
    FakeCameraSetup setup;
    setup.nativeId = nativeId;
    setup.description = QStringLiteral("Fake Document Camera");
    setup.videoFormats = std::move(formats);
    setup.deliveredFps = std::move(deliveredFps);
    setup.brightness = CameraControlRange{true, -64.0, 64.0, 1.0, 0.0, true, 0.0};
    setup.features = QCamera::Feature::ExposureCompensation;
    return setup;
}

inline QString idOf(const FakeCameraSetup& setup)
{
    // Hex of the raw bytes: a native id of cam becomes 63616d.
    return QString::fromLatin1(setup.nativeId.toHex());
}

// The fake camera's stamps: the frame's sequence number and, for photos of
// the image capture, the capture number.
inline quint64 frameSequence(const QImage& image)
{
    // The mask removes alpha and leaves 24 bits, enough for numbers up to 16777215. A null image
    // reads as 0.
    return image.isNull() ? 0 : quint64(image.pixel(0, 0) & 0xffffffu);
}

inline int captureNumber(const QImage& image)
{
    // Reads the second pixel, so the image must be at least two pixels wide.
    return image.isNull() ? 0 : int(image.pixel(1, 0) & 0xffffffu);
}

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    // Events are handled during the wait, so queued signals and timers can make the condition
    // true.
    return QTest::qWaitFor(condition, timeoutMs);
}

// Collects the log lines written while it lives, and lets a test act on one
// as it is written.
class LogCapture {
public:
    LogCapture()
    {
        // Set before the handler goes in and cleared after it comes out, so handle() finds the
        // capture in between.
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }

    void onLine(std::function<void(const QString&)> hook)
    {
        QMutexLocker lock(&mutex_);
        hook_ = std::move(hook);
    }

    int count(const QString& fragment) const
    {
        QMutexLocker lock(&mutex_);
        int n = 0;
        for (const QString& line : lines_) {
            n += line.contains(fragment) ? 1 : 0;
        }
        return n;
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = current();
        if (capture == nullptr) {
            return;
        }
        std::function<void(const QString&)> hook;
        {
            QMutexLocker lock(&capture->mutex_);
            capture->lines_.append(message);
            // The hook is copied under the lock but called after it. The mutex is not recursive,
            // so a hook that calls count() or logs a line itself would otherwise block forever.
            hook = capture->hook_;
        }
        if (hook) {
            hook(message);
        }
        if (capture->previous_ != nullptr && type >= QtWarningMsg) {
            capture->previous_(type, context, message);
        }
    }

    mutable QMutex mutex_;
    QStringList lines_;
    std::function<void(const QString&)> hook_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace doc::integration::testing
