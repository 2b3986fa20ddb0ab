/*
 * Runs a load on a pool thread and brings its result back through a QFutureWatcher owned by the
 * executor. submit() puts a PendingWorkspaceLoad between the two sides: the pool task fills in the
 * result, and the finished handler takes result and callback out together and calls back. The
 * destructor turns accepting off before it waits, so a finish handled after that delivers nothing.
 */
#include "doc-app/executors/workspace_load_task_executor.h"

#include "doc-app/executors/executor_support.h"
#include "doc-domain/concurrency/background_work.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <mutex>
#include <optional>

namespace doc::app {

namespace {

// What a pool task hands to the delivery on the executor's thread.
struct PendingWorkspaceLoad {
    std::mutex mutex;
    std::optional<WorkspaceLoadResult> result;
    std::function<void(WorkspaceLoadResult)> callback;
};

} // namespace

QtWorkspaceLoadTaskExecutor::QtWorkspaceLoadTaskExecutor(QObject* parent)
    : QObject(parent)
{
}

QtWorkspaceLoadTaskExecutor::~QtWorkspaceLoadTaskExecutor()
{
    accepting = false;
    waitForFutures(futures);
}

bool QtWorkspaceLoadTaskExecutor::submit(std::function<WorkspaceLoadResult()> task,
                                         std::function<void(WorkspaceLoadResult)> callback)
{
    if (!task || !callback || !accepting) {
        return false;
    }
    pruneFinishedFutures(futures);
    auto pending = std::make_shared<PendingWorkspaceLoad>();
    pending->callback = std::move(callback);
    auto* watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture(), so that a task which ends at once is still noticed.
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, pending] {
        watcher->deleteLater();
        if (!accepting) {
            return;
        }
        std::optional<WorkspaceLoadResult> result;
        std::function<void(WorkspaceLoadResult)> deliver;
        {
            // Result and callback are moved out under the lock but called after it, so a callback
            // that submits again does not hold this mutex.
            const std::lock_guard lock(pending->mutex);
            if (pending->result && pending->callback) {
                result = std::move(pending->result);
                pending->result.reset();
                deliver = std::move(pending->callback);
                pending->callback = nullptr;
            }
        }
        if (deliver) {
            deliver(std::move(*result));
        }
    });
    const QFuture<void> future = doc::domain::runInBackground([pending, task = std::move(task)] {
        WorkspaceLoadResult value = task();
        // Taken only after task() has returned, so the lock is not held during a long load.
        const std::lock_guard lock(pending->mutex);
        pending->result = std::move(value);
    });
    watcher->setFuture(future);
    futures.append(future);
    return true;
}

} // namespace doc::app
