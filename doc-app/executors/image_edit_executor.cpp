/*
 * Hands image tool runs to the global thread pool and brings each result back to the executor's
 * own thread. Single page requests and batch pages meet in the same start step, which runs
 * runImageTool on a pool thread and posts the answer to the event loop; a batch page is first
 * rewritten as an ordinary request and its answer cut down afterwards. The accepting flag is what
 * deliveries test, and the future list is what shutdown waits on.
 */
#include "doc-app/executors/image_edit_executor.h"

#include "doc-app/executors/executor_support.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

namespace doc::app {

namespace {

constexpr int kSinglePage = 1;
constexpr int kDocumentBatch = 2;
constexpr int kImagePreview = 4;
constexpr int kImageApply = 5;
constexpr int kDocumentBatchKind = 12;

QString stoppedMessage()
{
    return QCoreApplication::translate("Quillo::doc-app/executors/image_edit_executor", "图像执行网关已经停止");
}

// Drops the thumbnail, note and inputKept flag, which a batch page does not carry. A status
// outside 0 to 2 becomes Failed.
DocumentBatchPageExecutionResult toPageResult(ImageEditExecutionResult result)
{
    DocumentBatchPageExecutionResult page;
    const int status = static_cast<int>(result.status);
    page.status = status >= 0 && status <= 2 ? result.status : ImageEditExecutionStatus::Failed;
    page.output = std::move(result.output);
    page.outputLease = std::move(result.outputLease);
    page.error = std::move(result.error);
    return page;
}

} // namespace

QtImageEditExecutor::QtImageEditExecutor(std::shared_ptr<doc::fileio::ImageAssetStore> store, QObject* parent)
    : QObject(parent)
    , store(std::move(store))
{
}

QtImageEditExecutor::~QtImageEditExecutor()
{
    // The wait does not run the event loop, so answers posted meanwhile are never delivered and
    // give up their output leases.
    accepting = false;
    waitForFutures(futures);
}

void QtImageEditExecutor::start(const ImageEditExecutionRequest& request, int expectedScope, int expectedKind,
                                std::function<void(ImageEditExecutionResult)> deliver)
{
    pruneFinishedFutures(futures);
    QPointer<QtImageEditExecutor> self(this);
    futures.append(QtConcurrent::run(QThreadPool::globalInstance(), [self, store = store, request, expectedScope,
                                                                     expectedKind, deliver = std::move(deliver)] {
        // The result owns a move-only lease, so it travels in a shared pointer that the copyable
        // callbacks can hold.
        auto result = std::make_shared<ImageEditExecutionResult>(runImageTool(request, store, expectedScope, expectedKind));
        if (!self) {
            return;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, result, deliver] {
                if (self && self->accepting) {
                    deliver(std::move(*result));
                }
            },
            Qt::QueuedConnection);
    }));
}

void QtImageEditExecutor::submit(const ImageEditExecutionRequest& request,
                                 std::function<void(ImageEditExecutionResult)> callback)
{
    if (!callback) {
        return;
    }
    // This refusal calls back at once, inside submit, whereas a started run answers later through
    // the event loop.
    if (!store || !accepting) {
        ImageEditExecutionResult stopped;
        stopped.error = stoppedMessage();
        callback(std::move(stopped));
        return;
    }
    start(request, kSinglePage, request.preview ? kImagePreview : kImageApply, std::move(callback));
}

void QtImageEditExecutor::submitPage(const DocumentBatchPageExecutionRequest& request,
                                     std::function<void(DocumentBatchPageExecutionResult)> callback)
{
    if (!callback) {
        return;
    }
    if (!store || !accepting) {
        DocumentBatchPageExecutionResult stopped;
        stopped.error = stoppedMessage();
        callback(std::move(stopped));
        return;
    }
    ImageEditExecutionRequest run;
    run.operation = request.operation;
    // The page and revision of the request replace those in the operation, because the run's
    // identity check reads them there.
    run.operation.pageId = request.pageId;
    run.operation.pageRevision = request.revision;
    run.requestId = request.jobId;
    run.preview = false;
    run.tool = request.tool;
    run.input = request.input;
    start(run, kDocumentBatch, kDocumentBatchKind,
          [callback = std::move(callback)](ImageEditExecutionResult result) {
              callback(toPageResult(std::move(result)));
          });
}

} // namespace doc::app
