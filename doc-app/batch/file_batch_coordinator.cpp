/*
 * Moves a batch onto a pool thread and brings its reports back to the thread the coordinator lives
 * on. start copies the request, the processor and a fresh cancel flag into the task, so the worker
 * never reads the coordinator's members directly. Progress and the result return as queued calls,
 * which carry the batch's serial number and change state or emit signals only on arrival. The
 * running state therefore ends when the result is delivered, not when the worker returns.
 */
#include "doc-app/batch/file_batch_coordinator.h"

#include "doc-structure/export/registry/export_format_registry.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The processor used when none was given; outputMode 0 becomes overwriting the sources.
FileBatchResult runBrowseBatch(const FileBatchRequest& request,
                               const std::function<void(int, int, const QString&, const QString&)>& progress,
                               const std::atomic<bool>* cancelRequested)
{
    doc::app::BrowseBatchProcessor processor(request.sourceFiles, request.toolId, request.toolParameters,
                                             request.formatId, request.options, request.outputMode == 0,
                                             request.outputDirectory, request.dpi, cancelRequested);
    return processor.run(progress);
}

} // namespace

FileBatchCoordinator::FileBatchCoordinator(QObject* parent, FileBatchProcessor processor)
    : QObject(parent)
    , processor_(processor ? std::move(processor) : FileBatchProcessor(runBrowseBatch))
{
}

FileBatchCoordinator::~FileBatchCoordinator()
{
    // The batch stops before its owner goes: once cancelled it publishes
    // nothing more, and nothing of it runs on afterwards. Its queued
    // reports find no coordinator and are dropped.
    cancel();
    work_.waitForFinished();
}

void FileBatchCoordinator::cancel()
{
    // Only raises the flag: isRunning stays true until the final report arrives. Between batches
    // there is no flag and nothing happens.
    if (cancelFlag_) {
        cancelFlag_->store(true);
    }
}

bool FileBatchCoordinator::start(const FileBatchRequest& request)
{
    // A refusal here is silent, while an unknown format below also returns false but emits
    // finished first.
    if (request.sourceFiles.isEmpty() || running_) {
        return false;
    }
    const int total = static_cast<int>(request.sourceFiles.size());
    if (!request.formatId.isEmpty() && !doc::structure::ExportFormatRegistry::find(request.formatId)) {
        emit finished(0, total,
                      QCoreApplication::translate("Quillo::doc-app/batch/file_batch_runner", "未识别的导出格式：%1")
                          .arg(request.formatId),
                      {}, true);
        return false;
    }
    // A new flag for each batch keeps an earlier cancel from stopping this one. The worker shares
    // ownership, so the flag outlives the reset of the member.
    cancelFlag_ = std::make_shared<std::atomic<bool>>(false);
    // Set before progressStarted is emitted, so a slot that calls start again is refused.
    running_ = true;
    const quint64 serial = ++batchSerial_;
    emit progressStarted(request.heading, QCoreApplication::translate("Quillo::doc-app/batch/file_batch_coordinator", "准备中… 共 %1 项").arg(total),
                         QString(), 0, total);

    QPointer<FileBatchCoordinator> self(this);
    const auto post = [self, serial](auto call) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, serial, call]() {
                // A report with an older serial belongs to an earlier batch and is dropped.
                if (self && self->batchSerial_ == serial) {
                    call(*self);
                }
            },
            Qt::QueuedConnection);
    };
    FileBatchRequest copy = request;
    if (copy.dpi < 1) {
        copy.dpi = 300;
    }
    work_ = QtConcurrent::run(QThreadPool::globalInstance(), [processor = processor_, copy, flag = cancelFlag_, post]() {
        const auto progress = [post](int current, int count, const QString& stage, const QString& detail) {
            // Copies the texts, since the call runs later, and reorders the arguments to fit the
            // signal.
            post([=](FileBatchCoordinator& c) { emit c.progressChanged(stage, detail, current, count); });
        };
        const FileBatchResult result = processor(copy, progress, flag.get());
        post([result](FileBatchCoordinator& c) {
            // Cleared before finished is emitted, so a slot may start the next batch straight
            // away.
            c.running_ = false;
            c.cancelFlag_.reset();
            emit c.finished(result.successCount, result.failCount, result.summary, result.outputPaths,
                            result.hasFailure);
        });
    });
    return true;
}
