#include "doc-domain/concurrency/background_work.h"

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
