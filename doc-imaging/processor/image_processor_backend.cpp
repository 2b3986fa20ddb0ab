/*
 * Runs image tools away from the calling thread and brings each outcome back as a queued call, so
 * the result signals fire on the thread that owns the processor. A single image takes one task in
 * the private pool. A batch takes one such task too, which blocks there while the global pool
 * works through its images. Cancelling only raises a counter that batches compare with the value
 * they started from.
 */
#include "doc-imaging/processor/image_processor_backend.h"

#include "doc-imaging/processor/image_tool_dispatcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QtConcurrent>

#include <algorithm>
#include <numeric>
#include <vector>

ImageProcessor::ImageProcessor(QObject* parent)
    : QObject(parent)
{
    // Lets a list of images travel as a signal argument through queued connections.
    qRegisterMetaType<QList<QImage>>();
    // A batch holds one of these threads until its last image is done, so at least two are kept,
    // even on a single core, to let another request run beside it.
    tasks.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

ImageProcessor::~ImageProcessor()
{
    // Cancelling first keeps the wait below short: batches skip the images they have not begun,
    // while a single-image task still runs to its end.
    cancel();
    // The tasks only post back to this thread, never wait on it, so waiting
    // here cannot deadlock; what they posted dies with the object.
    tasks.waitForDone();
}

void ImageProcessor::cancel()
{
    cancelRequested.fetch_add(1);
}

quint64 ImageProcessor::applyTool(const QString& toolId, const QImage& image, const QVariantMap& params)
{
    // A plain counter without a lock, so calls must not come from several threads at once.
    const quint64 requestId = nextRequestId++;
    emit processingStarted(toolId);
    tasks.start([this, toolId, image, params, requestId] {
        QElapsedTimer timer;
        timer.start();
        qDebug() << "[PERF][applyTool] BEGIN" << toolId << "imageSize=" << image.width() << "x" << image.height()
                 << "format=" << image.format();
        const QImage result = doc::imaging::dispatchImageTool(toolId, image, params);
        qDebug() << "[PERF][applyTool] END" << toolId << "elapsed=" << timer.elapsed() << "ms";
        QMetaObject::invokeMethod(
            this,
            [this, toolId, result, requestId] {
                // A null image is the engine's failure signal. Batches make no such check and
                // leave the null in their result list.
                if (result.isNull()) {
                    emit processingError(toolId,
                                         QCoreApplication::translate("Quillo::doc-imaging/processor/image_processor_backend",
                                                                     "处理失败，请调整设置后重试"),
                                         requestId);
                } else {
                    emit processingFinished(toolId, result, requestId);
                }
            },
            Qt::QueuedConnection);
    });
    return requestId;
}

void ImageProcessor::applyToolBatch(const QString& toolId, const QList<QImage>& images, const QVariantMap& params)
{
    // Read on the calling thread, before the task is queued, so a cancel that arrives while the
    // batch still waits for a thread also counts.
    const quint64 startedAt = cancelRequested.load();
    emit processingStarted(toolId);
    tasks.start([this, toolId, images, params, startedAt] {
        const auto cancelled = [this, startedAt] { return cancelRequested.load() != startedAt; };
        const int n = int(images.size());
        QList<QImage> results(n);
        // Detached once here; the workers then write through the pointer.
        QImage* resultSlots = results.data();
        std::vector<int> indices(static_cast<size_t>(n));
        std::iota(indices.begin(), indices.end(), 0);
        std::atomic<int> done{0};
        QtConcurrent::blockingMap(QThreadPool::globalInstance(), indices, [&](int index) {
            if (cancelled()) {
                return;
            }
            // Each iteration writes only its own slot, so the results keep
            // the input order without a lock.
            resultSlots[index] = doc::imaging::dispatchImageTool(toolId, images[index], params);
            // fetch_add returns the old count, hence the + 1. The third of 7 images to finish
            // reports 300 / 7 = 42 percent, whichever index it has. An empty batch never gets
            // here, so n is not 0 in the division.
            const int finished = done.fetch_add(1) + 1;
            const int percent = finished * 100 / n;
            const QString message =
                QCoreApplication::translate("Quillo::doc-imaging/processor/image_processor_backend", "处理第 %1/%2 张")
                    .arg(finished)
                    .arg(n);
            QMetaObject::invokeMethod(
                this, [this, percent, message] { emit progressChanged(percent, message); }, Qt::QueuedConnection);
        });
        // A cancel that lands after the last image but before this test still ends the batch as
        // cancelled, and its results are dropped.
        if (cancelled()) {
            QMetaObject::invokeMethod(this, [this, toolId] { emit batchCancelled(toolId); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(
                this, [this, toolId, results] { emit batchFinished(toolId, results); }, Qt::QueuedConnection);
        }
    });
}
