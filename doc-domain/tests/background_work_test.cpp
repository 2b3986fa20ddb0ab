#include "doc-domain/concurrency/background_work.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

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

// Occupies every thread of `pool`, through `start`, until released.
void holdEveryThread(const QThreadPool* pool, QSemaphore& release,
                     const std::function<void(std::function<void()>)>& start)
{
    for (int i = 0; i < pool->maxThreadCount(); ++i) {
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
        holdEveryThread(global, release, [global](std::function<void()> job) { global->start(std::move(job)); });
        std::future<void> fill = paintTallFill();
        const bool waited = fill.wait_for(300ms) == std::future_status::timeout;
        release.release(global->maxThreadCount());
        fill.wait();
        global->waitForDone();
        if (!waited) {
            GTEST_SKIP() << "this Qt fills on the painting thread alone";
        }
    }
    // Background jobs hold none of those threads.
    QSemaphore release;
    holdEveryThread(doc::domain::backgroundPool(), release,
                    [](std::function<void()> job) { doc::domain::startInBackground(std::move(job)); });
    std::future<void> fill = paintTallFill();
    EXPECT_EQ(fill.wait_for(10s), std::future_status::ready);
    release.release(doc::domain::backgroundPool()->maxThreadCount());
    fill.wait();
    doc::domain::waitForBackgroundWork();
}

} // namespace
