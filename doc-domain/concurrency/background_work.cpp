#include "doc-domain/concurrency/background_work.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace doc::domain {

namespace {

class BackgroundQueue {
public:
    BackgroundQueue()
    {
        // A core stays for the GUI thread and its pieces of painting: with a
        // job on every core each piece waited its turn for a core, and a pass
        // of the event loop took several times its own CPU time. Two cores or
        // fewer keep them all, or the work would take twice as long.
        const int cores = std::max(1, QThread::idealThreadCount());
        setThreadCount(cores > 2 ? cores - 1 : cores);
        // Jobs may use other global services of the program, so they end
        // while the application object goes, not after the services have
        // been torn down at exit.
        qAddPostRoutine(&waitForBackgroundWork);
    }

    void start(std::function<void()> job)
    {
        std::unique_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        startRunners(lock);
    }

    int threadCount()
    {
        const std::lock_guard lock(mutex_);
        return threads_;
    }

    void setThreadCount(int count)
    {
        std::unique_lock lock(mutex_);
        threads_ = std::max(1, count);
        // Painting keeps a thread per core, as many as the whole pool had
        // before background work ran there: the viewer's renders and other
        // threads outside the pool still split their image work onto it.
        QThreadPool* global = QThreadPool::globalInstance();
        const int painting = std::max(1, QThread::idealThreadCount());
        if (global->maxThreadCount() < threads_ + painting) {
            global->setMaxThreadCount(threads_ + painting);
        }
        startRunners(lock);
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return running_ == 0 && jobs_.empty(); });
    }

private:
    // Starts a runner per waiting job while threads are left; unlocks.
    void startRunners(std::unique_lock<std::mutex>& lock)
    {
        const int toStart = std::max(0, std::min(threads_ - running_, static_cast<int>(jobs_.size())));
        running_ += toStart;
        lock.unlock();
        for (int i = 0; i < toStart; ++i) {
            QThreadPool::globalInstance()->start([this] { run(); });
        }
    }

    // A runner takes jobs until none is left, or until fewer threads are
    // allowed than run.
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                const std::lock_guard lock(mutex_);
                if (jobs_.empty() || running_ > threads_) {
                    --running_;
                    if (running_ == 0 && jobs_.empty()) {
                        idle_.notify_all();
                    }
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // A job that throws has failed alone: the program and the jobs
            // after it go on, and the log says why.
            try {
                job();
            } catch (const std::exception& exception) {
                qWarning().noquote() << QStringLiteral("后台任务异常结束：%1").arg(QString::fromUtf8(exception.what()));
            } catch (...) {
                qWarning().noquote() << QStringLiteral("后台任务异常结束");
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    int running_ = 0;
    int threads_ = 1;
};

Q_GLOBAL_STATIC(BackgroundQueue, queue)

} // namespace

void startInBackground(std::function<void()> job)
{
    queue()->start(std::move(job));
}

int backgroundThreadCount()
{
    return queue()->threadCount();
}

void setBackgroundThreadCount(int count)
{
    queue()->setThreadCount(count);
}

void waitForBackgroundWork()
{
    if (BackgroundQueue* running = queue()) {
        running->waitUntilIdle();
    }
}

QImage convertedOnThisThread(const QImage& image, QImage::Format format)
{
    // Qt splits a conversion of more than 2^16 pixels; strips below that are
    // converted whole by the same per-pixel code.
    constexpr qsizetype kPixelsConvertedWhole = 65535;
    const int width = image.width();
    const int height = image.height();
    if (image.isNull() || image.format() == format || qsizetype(width) * height <= kPixelsConvertedWhole) {
        return image.convertToFormat(format);
    }
    const int stripRows = std::max<int>(1, static_cast<int>(kPixelsConvertedWhole / width));
    // The first strip carries the image's metadata through the conversion,
    // so the result gets exactly what a whole conversion would give it.
    QImage first = image.copy(0, 0, width, std::min(stripRows, height)).convertToFormat(format);
    if (first.isNull()) {
        return {};
    }
    QImage result(width, height, format);
    if (result.isNull()) {
        return {};
    }
    result.setColorTable(first.colorTable());
    result.setColorSpace(first.colorSpace());
    result.setDotsPerMeterX(first.dotsPerMeterX());
    result.setDotsPerMeterY(first.dotsPerMeterY());
    result.setOffset(first.offset());
    result.setDevicePixelRatio(first.devicePixelRatio());
    for (const QString& key : first.textKeys()) {
        result.setText(key, first.text(key));
    }
    const qsizetype rowBytes = std::min<qsizetype>(first.bytesPerLine(), result.bytesPerLine());
    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        QImage converted;
        if (top == 0) {
            converted = first;
        } else {
            // A view of the source rows with the source's colour space, which
            // decides how a conversion treats the pixels.
            QImage strip(image.constScanLine(top), width, rows, image.bytesPerLine(), image.format());
            strip.setColorTable(image.colorTable());
            strip.setColorSpace(image.colorSpace());
            converted = strip.convertToFormat(format);
        }
        for (int row = 0; row < rows; ++row) {
            std::memcpy(result.scanLine(top + row), converted.constScanLine(row), static_cast<size_t>(rowBytes));
        }
    }
    return result;
}

} // namespace doc::domain

