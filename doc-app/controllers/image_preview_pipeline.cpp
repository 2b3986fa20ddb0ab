/*
 * Runs image previews through one active and one waiting slot. A submitted request is captured,
 * written into the status as the newest one, and then launched or parked; when the active one
 * ends, the parked one starts. Launching registers an operation before the executor gets the work,
 * and the finish handler accepts a result only if it matches the active slot. The status follows
 * the newest request, so an older result can reach its callback without changing what is shown.
 * Callbacks run with the mutex released.
 */
#include "doc-app/controllers/image_edit_controller_state.h"

#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/image_edit_command_builder.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

// Gives one key for each page: a page id written as P yields "image-edit:preview:P".
QString previewKey(const PageId& pageId)
{
    return QStringLiteral("image-edit:preview:") + pageId.toString();
}

} // namespace

// Ends the status without a result; the caller holds the mutex. The lease moves into released, so
// its destructor can run once the mutex is free. The previewId stays, so the status still names
// the request that ended.
void ImageEditController::State::setPreviewEndedLocked(ImagePreviewState ended, const QString& message,
                                                       std::unique_ptr<doc::fileio::ImageAssetLease>* released)
{
    status.state = ended;
    status.waiting = false;
    *released = std::move(previewLease);
    status.result.reset();
    status.message = message;
}

// Returns the new request's id, or 0 when it is refused. With 1, 2 and 3 submitted in quick
// succession, 1 runs and 2 waits; 3 then takes the waiting slot and 2 is reported as Cancelled.
// When 1 ends, 3 is launched.
quint64 ImageEditController::State::submitPreview(const PageId& pageId, const ImageEditRequest& request,
                                                  Callback callback, QString* refusal)
{
    QString error;
    std::optional<CapturedRequest> captured = captureRequest(pageId, request, true, std::move(callback), &error);
    std::unique_ptr<doc::fileio::ImageAssetLease> released;
    if (!captured) {
        std::lock_guard lock(mutex);
        if (refusal != nullptr) {
            *refusal = error;
        }
        // A refused request still replaces what is shown: the old result and its lease go, and
        // previewId falls back to 0. A preview that is already running keeps its slot, but its id
        // no longer matches the status.
        if (accepting) {
            released = std::move(previewLease);
            status = ImageEditStatus{};
            status.state = ImagePreviewState::Failed;
            status.pageId = pageId;
            status.invocation = request.invocation;
            status.message = error;
        }
        return 0;
    }

    std::optional<CapturedRequest> dropped;
    bool previewRunning = false;
    const quint64 requestId = captured->requestId;
    {
        std::lock_guard lock(mutex);
        // Checked here because accepting may have turned false since the request was captured,
        // which happened before this lock was taken.
        if (!accepting) {
            if (refusal != nullptr) {
                *refusal = QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline",
                                                       "图像编辑控制器已经停止");
            }
            return 0;
        }
        status.state = ImagePreviewState::Running;
        status.previewId = requestId;
        status.workspaceId = captured->workspaceId;
        status.generation = captured->generation;
        status.pageId = captured->pageId;
        status.imageRevision = captured->imageRevision;
        status.invocation = captured->request.invocation;
        released = std::move(previewLease);
        status.result.reset();
        status.message.clear();
        previewRunning = activePreview.has_value();
        if (previewRunning) {
            // The previous occupant, if there is one, is moved out so that it can be reported
            // after unlocking.
            dropped = std::move(pendingPreview);
            pendingPreview = std::move(captured);
            status.waiting = true;
        } else {
            status.waiting = false;
        }
    }
    released.reset();
    if (dropped && dropped->callback) {
        ImageEditOutcome outcome = makeOutcome(*dropped);
        outcome.kind = ImageEditOutcomeKind::Cancelled;
        outcome.message = QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline",
                                                      "连续预览中间值已被更新值替代");
        // Called without the mutex, since the callback may itself submit or cancel a preview and
        // would otherwise lock the same mutex twice.
        Callback call = std::move(dropped->callback);
        call(std::move(outcome));
    }
    if (!previewRunning) {
        // Only the parked branch moves captured away, so it is still whole here.
        launchPreview(std::move(*captured));
    }
    return requestId;
}

// Starts a request that was just submitted or has been waiting. Its page may have changed during
// the wait, so it is checked again before anything is registered.
void ImageEditController::State::launchPreview(CapturedRequest request)
{
    if (!isCapturedRequestCurrent(request)) {
        finishPreview(std::move(request), ImageEditOutcomeKind::Cancelled,
                      QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline",
                                                  "预览请求绑定的页面已经失效"));
        return;
    }
    const QString key = previewKey(request.pageId);
    const OperationContext context = registry.begin(OperationKind::ImagePreview, key, request.workspaceId,
                                                    request.generation, request.pageId, request.imageRevision);
    if (!context.isValid()) {
        finishPreview(
            std::move(request), ImageEditOutcomeKind::Failed,
            QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline", "无法登记图像预览任务"));
        return;
    }
    RunningImageEdit running{std::move(request), context, key};
    {
        std::lock_guard lock(mutex);
        if (!accepting) {
            // The operation has just been begun, so it is cancelled instead of staying in the
            // registry with no work behind it.
            registry.cancel(context);
            return;
        }
        // Filled before submission, because onPreviewFinished drops a result that finds no
        // matching active slot. This is a copy, as running is still needed for the submission.
        activePreview = running;
        if (describesLocked(running.request.requestId)) {
            // For a request that came out of the waiting slot, this turns waiting from true to
            // false.
            status.waiting = pendingPreview.has_value();
        }
    }
    submitToExecutor(running, true);
}

// Reports a request that ended before it reached the executor. The status changes only if it still
// names this request, whereas the callback is called either way.
void ImageEditController::State::finishPreview(CapturedRequest request, ImageEditOutcomeKind kind,
                                               const QString& message)
{
    std::unique_ptr<doc::fileio::ImageAssetLease> released;
    {
        std::lock_guard lock(mutex);
        if (accepting && describesLocked(request.requestId)) {
            setPreviewEndedLocked(kind == ImageEditOutcomeKind::Failed ? ImagePreviewState::Failed
                                                                       : ImagePreviewState::Cancelled,
                                  message, &released);
        }
    }
    released.reset();
    if (request.callback) {
        ImageEditOutcome outcome = makeOutcome(request);
        outcome.kind = kind;
        outcome.message = message;
        Callback call = std::move(request.callback);
        call(std::move(outcome));
    }
}

void ImageEditController::State::onPreviewFinished(quint64 requestId, const OperationContext& context,
                                                   ImageEditExecutionResult result)
{
    std::optional<RunningImageEdit> running;
    std::optional<CapturedRequest> waiting;
    {
        std::lock_guard lock(mutex);
        // Request id and operation must both match. Once cancelPreview has emptied the slot, or
        // another preview has filled it, a late result stops here and causes no second callback.
        if (!accepting || !activePreview || activePreview->request.requestId != requestId
            || activePreview->operation.operationId != context.operationId) {
            return;
        }
        running = std::move(activePreview);
        activePreview.reset();
        waiting = std::move(pendingPreview);
        pendingPreview.reset();
    }
    // Read before the next statement ends the operation. Both answers count: if either is false,
    // even a successful result is reported as Cancelled.
    const bool current = registry.isCurrentForPage(context, workspace.snapshot());
    const bool ended = result.status == ImageEditExecutionStatus::Cancelled ? registry.cancel(context)
                                                                            : registry.finish(context);
    ImageEditOutcome outcome = makeOutcome(running->request);
    outcome.operation = context;

    if (waiting) {
        outcome.kind = ImageEditOutcomeKind::Cancelled;
        outcome.message = QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline",
                                                      "预览结果已被更新的参数替代");
        // The newer request starts before the older one's callback runs. The older result is not
        // examined, even if it succeeded, and the status is left to the newer request.
        launchPreview(std::move(*waiting));
    } else {
        QString checkError;
        if (!current || !ended) {
            outcome.kind = ImageEditOutcomeKind::Cancelled;
            outcome.message = QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline",
                                                          "预览结果属于过期、删除或已替代的页面任务");
        } else if (result.status == ImageEditExecutionStatus::Failed) {
            // No kind is set here or in the output check below; both rely on makeOutcome leaving
            // the default, Failed.
            outcome.message = result.error.isEmpty()
                                  ? QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline",
                                                                "图像预览执行失败")
                                  : result.error;
        } else if (result.status == ImageEditExecutionStatus::Cancelled) {
            outcome.kind = ImageEditOutcomeKind::Cancelled;
            outcome.message = result.error.isEmpty()
                                  ? QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline",
                                                                "图像预览已取消")
                                  : result.error;
        } else if (!checkOutputLease(result.outputLease.get(), result.output.asset, &checkError)
                   || !validateImageExecutionResult(running->request.request.invocation,
                                                    running->request.inputAsset, result.output, &checkError)) {
            // The checks are joined by ||, so the message comes from the first one that failed.
            outcome.message = checkError;
        } else {
            outcome.kind = ImageEditOutcomeKind::PreviewReady;
            outcome.result = result.output;
            // What the tool had to say about its result, such as a smart
            // enhancement that could not run.
            outcome.message = result.note;
        }

        // Declared outside the locked block, so the lease it receives is destroyed after
        // unlocking.
        std::unique_ptr<doc::fileio::ImageAssetLease> released;
        {
            std::lock_guard lock(mutex);
            if (accepting && describesLocked(requestId)) {
                if (outcome.kind == ImageEditOutcomeKind::PreviewReady) {
                    status.state = ImagePreviewState::Ready;
                    status.waiting = false;
                    released = std::move(previewLease);
                    // The lease enters together with the result it belongs to. If the status no
                    // longer names this request, the lease stays in the local result and ends with
                    // this call.
                    previewLease = std::move(result.outputLease);
                    status.result = result.output;
                    status.message = result.note;
                } else {
                    setPreviewEndedLocked(outcome.kind == ImageEditOutcomeKind::Failed ? ImagePreviewState::Failed
                                                                                       : ImagePreviewState::Cancelled,
                                          outcome.message, &released);
                }
            }
        }
    }
    if (running->request.callback) {
        Callback call = std::move(running->request.callback);
        call(std::move(outcome));
    }
}

// Cancels the active and waiting previews and drops a finished result. If only a finished result
// is held, it returns true and shows Cancelled but calls no callback, since that request was
// already reported.
bool ImageEditController::State::cancelPreview()
{
    std::optional<RunningImageEdit> running;
    std::optional<CapturedRequest> waiting;
    std::unique_ptr<doc::fileio::ImageAssetLease> released;
    const QString message =
        QCoreApplication::translate("Quillo::doc-app/controllers/image_preview_pipeline", "图像预览已取消");
    {
        std::lock_guard lock(mutex);
        if (!activePreview && !pendingPreview && !previewLease) {
            return false;
        }
        // Both slots are emptied before any callback runs, so a callback that submits a new
        // preview finds them free.
        running = std::move(activePreview);
        activePreview.reset();
        waiting = std::move(pendingPreview);
        pendingPreview.reset();
        setPreviewEndedLocked(ImagePreviewState::Cancelled, message, &released);
    }
    released.reset();
    if (running) {
        registry.cancel(running->operation);
        if (running->request.callback) {
            ImageEditOutcome outcome = makeOutcome(running->request);
            outcome.operation = running->operation;
            outcome.kind = ImageEditOutcomeKind::Cancelled;
            outcome.message = message;
            Callback call = std::move(running->request.callback);
            call(std::move(outcome));
        }
    }
    if (waiting && waiting->callback) {
        ImageEditOutcome outcome = makeOutcome(*waiting);
        outcome.kind = ImageEditOutcomeKind::Cancelled;
        outcome.message = message;
        Callback call = std::move(waiting->callback);
        call(std::move(outcome));
    }
    return true;
}

} // namespace doc::app
