/*
 * Checks image edit requests, pins their input image and hands them to the executor, and gives
 * callers the public entry points for previews, applies and selection commits. captureRequest
 * turns a request into a record of the page's identity, revision and leased asset;
 * submitToExecutor sends it off and routes the result to the preview or apply handler. All working
 * data sits in a shared State, which executor callbacks reach through a weak pointer, so results
 * arriving after the controller is gone are ignored. The mutex guards the accepting flag, the
 * request counter, the active jobs and the status.
 */
#include "doc-app/controllers/image_edit_controller_state.h"

#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/image_identity.h"
#include "doc-imaging/tools/tool_registry.h"
#include "doc-imaging/tools/tool_validation.h"

#include <QCoreApplication>

#include <exception>

namespace doc::app {

// Blank names fall back to a general label: " Crop " gives "Crop" and "   " gives the default.
// Outcomes and committed commands both use this, so they show the same name.
QString trimmedHistoryName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty()
               ? QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller", "图像编辑")
               : trimmed;
}

bool ImageEditJob::isValid() const
{
    // Request id 0 stands for no request, and the operation must be valid too, so an empty job
    // returned on refusal is recognised.
    return requestId != 0 && operation.isValid();
}

// Only references are kept, so all four objects must outlive the state, which a running executor
// callback can hold a little longer than the controller does.
ImageEditController::State::State(EditWorkspace& workspace, OperationRegistry& registry,
                                  doc::fileio::ImageAssetStore& store, IImageEditExecutor& executor)
    : workspace(workspace)
    , registry(registry)
    , store(store)
    , executor(executor)
{
}

// Cheap checks come first, then the request id, then the lease. On any failure the error is set,
// nothing is returned and the callback is dropped, so the caller must keep a copy if it wants to
// report the refusal.
std::optional<ImageEditController::State::CapturedRequest>
ImageEditController::State::captureRequest(const PageId& pageId, const ImageEditRequest& request, bool previewMode,
                                           Callback callback, QString* error)
{
    clearError(error);
    // Leases are taken from this controller's store, so they would not protect the page's image if
    // the workspace used another one.
    if (!workspace.usesAssetStore(&store)) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                    "图像编辑资产仓库与当前工作区的资产仓库不一致"));
        return std::nullopt;
    }
    const ToolInvocation& invocation = request.invocation;
    const doc::imaging::ToolValidationResult validation = doc::imaging::validateToolInvocation(invocation);
    const doc::imaging::ToolRegistration* registration = doc::imaging::findToolRegistration(invocation.type);
    // The null test stands first because the next condition reads the registration. A tool that
    // validates is still refused if it belongs to another executor or covers more than a single
    // page.
    if (registration == nullptr || !validation.ok()
        || registration->executor != doc::domain::ToolExecutorKind::ImageEngine
        || invocation.scope != doc::domain::ToolScope::SinglePage) {
        failWith(error, validation.message.isEmpty()
                            ? QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                          "图像编辑请求的 ToolInvocation 无效或路由错误")
                            : validation.message);
        return std::nullopt;
    }
    // The flag must agree with the entry point used, so a preview request cannot be committed as
    // an apply, nor the reverse.
    if (invocation.preview != previewMode) {
        failWith(error, previewMode ? QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                                  "预览请求必须使用 previewRequested=true")
                                    : QCoreApplication::translate(
                                          "Quillo::doc-app/controllers/image_edit_controller",
                                          "正式应用必须使用 previewRequested=false 且 previewScale=1.0"));
        return std::nullopt;
    }
    if (!workspace.isOpen()) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                    "当前没有打开的编辑工作区"));
        return std::nullopt;
    }
    const PageRecord* page = workspace.findPage(pageId);
    if (page == nullptr) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                    "图像编辑目标页不存在"));
        return std::nullopt;
    }
    const ImageAssetRef& asset = page->imageAsset;
    // Revision 0 counts as no revision, and a zero width, height or dpi is refused here before it
    // can reach a tool.
    if (!doc::domain::isNonBlank(asset.hash) || asset.size.width() <= 0 || asset.size.height() <= 0
        || asset.dpi <= 0 || page->imageRevision == 0) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                    "目标页没有可用的图像输入或 revision"));
        return std::nullopt;
    }
    CapturedRequest captured;
    {
        std::lock_guard lock(mutex);
        if (!accepting) {
            failWith(error, QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                        "图像编辑控制器已经停止"));
            return std::nullopt;
        }
        // Drawn under the lock, so no two requests share an id. Ids may have gaps: if 7 is drawn
        // and the lease below fails, the next request gets 8.
        captured.requestId = nextRequestId++;
    }
    const WorkspaceSnapshot& current = workspace.snapshot();
    captured.workspaceId = current.workspaceId;
    captured.generation = current.generation;
    captured.pageId = pageId;
    captured.imageRevision = page->imageRevision;
    // Copied by value, so later edits to the page leave the request's input as it was.
    captured.inputAsset = asset;
    QString leaseError;
    std::unique_ptr<doc::fileio::ImageAssetLease> lease
        = doc::fileio::ImageAssetLease::acquireFromStore(store, {asset}, &leaseError);
    // The lease must cover exactly this one asset; a partial or wider lease is treated as a
    // failure.
    if (!lease || !lease->isValid() || lease->size() != 1 || !lease->contains(asset)) {
        failWith(error, leaseError.isEmpty()
                            ? QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                          "无法取得图像编辑输入资产的短租约")
                            : leaseError);
        return std::nullopt;
    }
    // From here the lease is shared: copies of the captured request and the executor callback all
    // hold it, and the image stays pinned until the last of them goes.
    captured.inputLease = std::move(lease);
    captured.request = request;
    captured.callback = std::move(callback);
    return captured;
}

ImageEditOutcome ImageEditController::State::makeOutcome(const CapturedRequest& request) const
{
    ImageEditOutcome outcome;
    outcome.requestId = request.requestId;
    outcome.workspaceId = request.workspaceId;
    outcome.generation = request.generation;
    outcome.pageId = request.pageId;
    outcome.imageRevision = request.imageRevision;
    // Failed is the starting value, so a handler must set another kind explicitly for success, no
    // change or cancellation.
    outcome.kind = ImageEditOutcomeKind::Failed;
    outcome.historyName = trimmedHistoryName(request.request.historyName);
    return outcome;
}

// Describes a request that never became a job, so it takes the workspace identity as it is now and
// leaves the request id and operation at their defaults.
ImageEditOutcome ImageEditController::State::refusalOutcome(const PageId& pageId, const QString& message) const
{
    ImageEditOutcome outcome;
    outcome.workspaceId = workspace.snapshot().workspaceId;
    outcome.generation = workspace.snapshot().generation;
    outcome.pageId = pageId;
    outcome.kind = ImageEditOutcomeKind::Failed;
    outcome.message = message;
    return outcome;
}

// Compares identity from the outside in: workspace, generation, page revision, then image content.
// The content test also catches a different asset under an unchanged revision.
bool ImageEditController::State::isCapturedRequestCurrent(const CapturedRequest& request) const
{
    if (!workspace.isOpen()) {
        return false;
    }
    const WorkspaceSnapshot& current = workspace.snapshot();
    if (current.workspaceId != request.workspaceId || current.generation != request.generation) {
        return false;
    }
    const PageRecord* page = current.findPage(request.pageId);
    return page != nullptr && page->imageRevision == request.imageRevision
        && sameImageContent(page->imageAsset, request.inputAsset);
}

// Sends a job out and makes sure that a throwing executor still produces a result. It must be
// called without the mutex held, because the handler takes that lock and may run before submit
// returns.
void ImageEditController::State::submitToExecutor(const RunningImageEdit& running, bool preview)
{
    ImageEditExecutionRequest request;
    request.operation = running.operation;
    request.requestId = running.request.requestId;
    request.preview = preview;
    request.tool = running.request.request.invocation;
    request.input = running.request.inputAsset;

    // The callback keeps the input pinned until the result is handled or
    // dropped, and finds nothing to do once the state is gone.
    std::function<void(ImageEditExecutionResult)> callback
        = [weak = weak_from_this(), requestId = request.requestId, context = request.operation,
           inputLease = running.request.inputLease, preview](ImageEditExecutionResult result) {
              // The strong pointer keeps the state alive for the whole handler call, even if the
              // controller is destroyed meanwhile.
              const std::shared_ptr<State> state = weak.lock();
              if (!state) {
                  return;
              }
              if (preview) {
                  state->onPreviewFinished(requestId, context, std::move(result));
              } else {
                  state->onApplyFinished(requestId, context, std::move(result));
              }
          };
    QString thrown;
    try {
        // The executor gets a copy of the callback, so the original is still there for the failure
        // path.
        executor.submit(request, callback);
        return;
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        thrown = preview ? QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                       "图像预览执行器抛出未知异常")
                         : QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                       "图像应用执行器抛出未知异常");
    }
    // The exception becomes an ordinary Failed result on the normal route, so the job's entry is
    // removed and its caller told. If an apply was already answered before the throw, its entry is
    // gone and this second result is ignored.
    ImageEditExecutionResult failed;
    failed.status = ImageEditExecutionStatus::Failed;
    failed.error = thrown;
    callback(std::move(failed));
}

// Ends all work without calling any callback. Everything is moved into locals declared outside the
// locked block, so leases and callbacks are destroyed only after the mutex is free.
void ImageEditController::State::stop()
{
    QList<OperationContext> operations;
    std::optional<RunningImageEdit> preview;
    std::optional<CapturedRequest> waiting;
    std::unique_ptr<doc::fileio::ImageAssetLease> lease;
    QHash<QUuid, RunningImageEdit> applies;
    {
        std::lock_guard lock(mutex);
        accepting = false;
        // The operations are collected before the moves below empty the members.
        if (activePreview) {
            operations.append(activePreview->operation);
        }
        for (const RunningImageEdit& apply : std::as_const(activeApplies)) {
            operations.append(apply.operation);
        }
        preview = std::move(activePreview);
        waiting = std::move(pendingPreview);
        lease = std::move(previewLease);
        applies = std::move(activeApplies);
        // A moved-from optional still reports a value, so the reset is needed to make it empty.
        activePreview.reset();
        pendingPreview.reset();
        activeApplies.clear();
        applyKeys.clear();
    }
    // Cancelled outside the lock, when no new work can be accepted any more.
    for (const OperationContext& operation : operations) {
        registry.cancel(operation);
    }
}

ImageEditController::ImageEditController(EditWorkspace& workspace, OperationRegistry& registry,
                                         doc::fileio::ImageAssetStore& store, IImageEditExecutor& executor)
    : state_(std::make_shared<State>(workspace, registry, store, executor))
{
}

ImageEditController::~ImageEditController()
{
    // Other holders of the state may remain for a moment, so stop() is called explicitly instead
    // of relying on the state's destruction.
    const std::shared_ptr<State> state = std::move(state_);
    if (state) {
        state->stop();
    }
}

quint64 ImageEditController::requestPreview(const PageId& pageId, const ImageEditRequest& request, Callback callback)
{
    if (!state_) {
        return 0;
    }
    // The original is consumed by submitPreview, so this copy is what can still report a refusal.
    const Callback copy = callback;
    QString refusal;
    const quint64 id = state_->submitPreview(pageId, request, std::move(callback), &refusal);
    if (id == 0 && copy) {
        // Runs before the call returns, so a caller may get the refusal before it sees the id 0.
        copy(state_->refusalOutcome(pageId, refusal));
    }
    return id;
}

ImageEditJob ImageEditController::apply(const PageId& pageId, const ImageEditRequest& request, Callback callback)
{
    if (!state_) {
        return {};
    }
    const Callback copy = callback;
    QString error;
    // The executor may answer within this call, so the callback can run before the caller has the
    // job in hand.
    const ImageEditJob job = state_->launchApply(pageId, request, std::move(callback), &error);
    if (!job.isValid() && copy) {
        copy(state_->refusalOutcome(
            pageId, error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller",
                                                                  "无法启动图像应用任务")
                                    : error));
    }
    return job;
}

// Works without a callback: refusals, including a missing state, come back in the result's error
// text.
SelectionCommitResult ImageEditController::commitSelectionResult(const PageId& pageId, quint64 imageRevision,
                                                                 const QImage& image, const QString& historyName)
{
    if (!state_) {
        SelectionCommitResult result;
        result.error =
            QCoreApplication::translate("Quillo::doc-app/controllers/image_edit_controller", "图像编辑控制器不可用");
        return result;
    }
    return state_->commitSelectionResult(pageId, imageRevision, image, historyName);
}

bool ImageEditController::cancelPreview()
{
    return state_ && state_->cancelPreview();
}

ImageEditStatus ImageEditController::status() const
{
    if (!state_) {
        return {};
    }
    // The lock covers the copy, so the caller gets one consistent status that later changes do not
    // touch.
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

} // namespace doc::app
