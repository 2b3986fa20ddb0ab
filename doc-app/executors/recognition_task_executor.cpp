/*
 * Runs each recognition task on the pool's thread and posts its result to the executor's own
 * thread, where the callback runs only while the executor is still accepting.
 */
#include "doc-app/executors/recognition_task_executor.h"

#include "doc-app/executors/executor_support.h"

#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>

namespace doc::app {

QtRecognitionTaskExecutor::QtRecognitionTaskExecutor(QObject* parent)
    : QObject(parent)
{
    // A single thread makes tasks finish, and so post their results, in the order they were
    // submitted.
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(30000);
}

QtRecognitionTaskExecutor::~QtRecognitionTaskExecutor()
{
    accepting = false;
    waitForFutures(futures);
    pool.waitForDone();
}

bool QtRecognitionTaskExecutor::submit(std::function<RecognitionTaskResult()> task,
                                       std::function<void(RecognitionTaskResult)> callback)
{
    // False means that neither the task nor the callback will ever be called, so the caller must
    // handle the refusal itself.
    if (!task || !callback || !accepting) {
        return false;
    }
    pruneFinishedFutures(futures);
    QPointer<QtRecognitionTaskExecutor> self(this);
    futures.append(QtConcurrent::run(&pool, [self, task = std::move(task), callback = std::move(callback)] {
        auto result = std::make_shared<RecognitionTaskResult>(task());
        if (!self) {
            return;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, result, callback] {
                if (self && self->accepting) {
                    callback(*result);
                }
            },
            Qt::QueuedConnection);
    }));
    return true;
}

} // namespace doc::app
