#include "doc-domain/concurrency/background_work.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

namespace {

// Fills a tall image with a blended colour, as a style paints a scroll bar:
// Qt's raster engine hands pieces of such a fill to its global pool and
// waits for them.
std::future<void> paintTallFill()
{
    return std::async(std::launch::async, [] {
        QImage canvas(400, 3000, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), QColor(241, 245, 249, 200));
    });
}

// Occupies `count` threads, through `start`, until released.
void holdThreads(int count, QSemaphore& release, const std::function<void(std::function<void()>)>& start)
{
    for (int i = 0; i < count; ++i) {
        start([&release] { release.acquire(); });
    }
}

TEST(BackgroundWork, LongJobsLeaveQtsGlobalPoolFreeForPainting)
{
    using namespace std::chrono_literals;
    // The hazard itself: with long jobs on every thread of Qt's global pool
    // a fill on another thread waits until one of them ends.
    {
        QSemaphore release;
        QThreadPool* global = QThreadPool::globalInstance();
        holdThreads(global->maxThreadCount(), release,
                    [global](std::function<void()> job) { global->start(std::move(job)); });
        std::future<void> fill = paintTallFill();
        const bool waited = fill.wait_for(300ms) == std::future_status::timeout;
        release.release(global->maxThreadCount());
        fill.wait();
        global->waitForDone();
        if (!waited) {
            GTEST_SKIP() << "this Qt fills on the painting thread alone";
        }
    }
    // Background jobs, more than may run at once, hold all but one of them.
    QSemaphore release;
    const int jobs = doc::domain::backgroundThreadCount() + 2;
    holdThreads(jobs, release, [](std::function<void()> job) { doc::domain::startInBackground(std::move(job)); });
    std::future<void> fill = paintTallFill();
    EXPECT_EQ(fill.wait_for(10s), std::future_status::ready);
    release.release(jobs);
    fill.wait();
    doc::domain::waitForBackgroundWork();
}

// Qt splits image conversions and scalings onto its global pool unless they
// run on one of that pool's threads; background jobs run there, whole.
TEST(BackgroundWork, JobsRunOnQtsGlobalPoolAndReportResultsAndFailures)
{
    QFuture<bool> onGlobalPool = doc::domain::runInBackground(
        [] { return QThreadPool::globalInstance()->contains(QThread::currentThread()); });
    EXPECT_TRUE(onGlobalPool.result());

    QFuture<void> failing = doc::domain::runInBackground([] { throw std::runtime_error("broken page"); });
    EXPECT_THROW(failing.waitForFinished(), std::runtime_error);

    // A bare job that throws ends alone; the program and later jobs go on.
    std::atomic<bool> ranAfter = false;
    doc::domain::startInBackground([] { throw std::runtime_error("broken page"); });
    doc::domain::startInBackground([] { throw 7; });
    doc::domain::startInBackground([&ranAfter] { ranAfter = true; });
    doc::domain::waitForBackgroundWork();
    EXPECT_TRUE(ranAfter.load());
}

// Lowering the number of threads never strands queued jobs, and raising it
// lets more run at once.
TEST(BackgroundWork, ThreadCountLimitsJobsRunningAtOnce)
{
    const int before = doc::domain::backgroundThreadCount();
    doc::domain::setBackgroundThreadCount(2);
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    std::atomic<int> done = 0;
    for (int i = 0; i < 12; ++i) {
        doc::domain::startInBackground([&] {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            QThread::msleep(5);
            --running;
            ++done;
        });
    }
    doc::domain::setBackgroundThreadCount(1);
    doc::domain::waitForBackgroundWork();
    EXPECT_EQ(done.load(), 12);
    EXPECT_LE(most.load(), 2);

    doc::domain::setBackgroundThreadCount(4);
    QSemaphore started;
    QSemaphore release;
    for (int i = 0; i < 4; ++i) {
        doc::domain::startInBackground([&] {
            started.release();
            release.acquire();
        });
    }
    EXPECT_TRUE(started.tryAcquire(4, 10000));
    release.release(4);
    doc::domain::waitForBackgroundWork();
    EXPECT_GT(QThreadPool::globalInstance()->maxThreadCount(), 4);
    doc::domain::setBackgroundThreadCount(before);
}

} // namespace

// A conversion outside Qt's global pool that must not wait for it: with every
// thread of the pool held, Qt's own conversion of a page stalls, this one
// finishes, and both give the same pixels and metadata, down to the bytes
// a PNG writer makes of them.
TEST(BackgroundWork, ConversionsOnThisThreadMatchQtsAndNeverWaitForItsPool)
{
    using namespace std::chrono_literals;
    const auto page = [](QImage::Format format, int width, int height, bool gray) {
        QImage image(width, height, format);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int v = (x * 7 + y * 13) % 256;
                image.setPixelColor(x, y, gray ? QColor(v, v, v) : QColor(v, (v * 3) % 256, 255 - v, (x + y) % 256));
            }
        }
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        image.setText(QStringLiteral("Source"), QStringLiteral("scan 7"));
        return image;
    };
    QImage srgbGray = page(QImage::Format_RGB32, 1201, 333, true);
    srgbGray.setColorSpace(QColorSpace::SRgb);
    const struct {
        const char* name;
        QImage source;
        QImage::Format target;
    } cases[] = {
        {"gray page to one channel", page(QImage::Format_RGB32, 1201, 333, true), QImage::Format_Grayscale8},
        {"gray page in sRGB to one channel", srgbGray, QImage::Format_Grayscale8},
        {"colour page to 24 bits", page(QImage::Format_ARGB32, 700, 401, false), QImage::Format_RGB888},
        {"24 bits to premultiplied", page(QImage::Format_RGB888, 640, 240, false), QImage::Format_ARGB32_Premultiplied},
        {"24-bit gray page to one channel", page(QImage::Format_RGB888, 1100, 350, true), QImage::Format_Grayscale8},
        {"small image", page(QImage::Format_RGB32, 30, 20, true), QImage::Format_Grayscale8},
    };
    const auto png = [](const QImage& image) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = c.source.convertToFormat(c.target);
        const QImage actual = doc::domain::convertedOnThisThread(c.source, c.target);
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(actual.colorSpace(), expected.colorSpace());
        EXPECT_EQ(actual.text(QStringLiteral("Source")), QStringLiteral("scan 7"));
        EXPECT_EQ(png(actual), png(expected));
    }

    QSemaphore release;
    QThreadPool* global = QThreadPool::globalInstance();
    holdThreads(global->maxThreadCount(), release, [global](std::function<void()> job) { global->start(std::move(job)); });
    const QImage large = page(QImage::Format_RGB888, 2000, 1500, true);
    std::future<QImage> ours = std::async(std::launch::async, [&large] {
        return doc::domain::convertedOnThisThread(large, QImage::Format_Grayscale8);
    });
    std::future<QImage> qts =
        std::async(std::launch::async, [&large] { return large.convertToFormat(QImage::Format_Grayscale8); });
    EXPECT_EQ(ours.wait_for(10s), std::future_status::ready);
    const bool qtWaited = qts.wait_for(200ms) == std::future_status::timeout;
    release.release(global->maxThreadCount());
    EXPECT_EQ(ours.get(), qts.get());
    global->waitForDone();
    if (!qtWaited) {
        GTEST_SKIP() << "this Qt converts on the calling thread alone";
    }
}
