/*
 * Loads page images for an open workspace through an executor and hands each finished one to the
 * workspace. A request reads the page from a snapshot, registers an operation, records a job and
 * submits a task; the executor's reply comes back through a lambda that finds the job again by
 * operation id. Jobs and a page-to-operation index live in one shared state behind a mutex, and
 * whichever path removes a job from it, be it result, cancel or shutdown, is the one that settles
 * it. Callbacks, registry calls and page state changes on a removed job run after the mutex is
 * released.
 */
#include "doc-app/controllers/workspace_materialization_controller.h"

#include "doc-app/executors/executor_support.h"
#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/operation_registry.h"
#include "doc-app/workspace/page_load_state.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <optional>

namespace doc::app {

namespace {

using MaterializationState = WorkspaceMaterializationController::State;
using Active = WorkspaceMaterializationController::ActiveMaterialization;
using Callback = WorkspaceMaterializationController::Callback;
using doc::domain::PageMaterializationState;


// Removes the job from both maps and gives it to the caller, who then has to settle its page
// state, registry entry and callback. The mutex must be held. An empty return means another path
// took the job first, which is what keeps a job from ending twice.
std::optional<Active> takeJobLocked(MaterializationState& state, const QUuid& operationId)
{
    const auto found = state.jobs.find(operationId);
    if (found == state.jobs.end()) {
        return std::nullopt;
    }
    Active job = std::move(found.value());
    state.jobs.erase(found);
    // The index entry goes only if it still names this operation, so an entry for another
    // operation on the same page survives. cancel() passes an id that lives inside this index, so
    // operationId must not be read after the removal.
    if (job.operation.pageId.has_value() && state.pageOperations.value(*job.operation.pageId) == operationId) {
        state.pageOperations.remove(*job.operation.pageId);
    }
    return job;
}

// Best effort: the return value is dropped and no error text is requested, so callers carry on
// with their cleanup even when the page no longer matches the operation's generation or revision.
void setLoadState(MaterializationState& state, const OperationContext& context, PageMaterializationState loadState)
{
    if (state.workspace == nullptr || !context.pageId.has_value()) {
        return;
    }
    validatePageLoadTarget(*state.workspace, context.workspaceId, context.generation, *context.pageId,
                           context.pageRevision, static_cast<unsigned int>(loadState), nullptr);
}

// Reports an end without success; a job with no callback is simply dropped. Callers release the
// mutex first, because the callback may enter isRunning() or cancel(), which lock it.
void deliver(Active& job, int status, const QString& message)
{
    if (!job.callback) {
        return;
    }
    WorkspaceMaterializationOutcome outcome;
    outcome.context = job.operation;
    outcome.status = status;
    outcome.succeeded = false;
    outcome.message = message;
    Callback callback = std::move(job.callback);
    callback(std::move(outcome));
}

// Ends a job that did not commit: the page goes back to cold after a
// cancel or to failed after a failure.
void endJob(MaterializationState& state, Active& job, int status, const QString& message)
{
    // Any status other than kCancelled takes the failure branch: the page is marked failed and the
    // operation is finished rather than cancelled.
    const bool cancelled = status == kCancelled;
    setLoadState(state, job.operation, cancelled ? PageMaterializationState::Cold : PageMaterializationState::Failed);
    if (cancelled) {
        state.registry->cancel(job.operation);
    } else {
        state.registry->finish(job.operation);
    }
    // Comes last, so the callback runs when the job has left the maps and the registry has been
    // told, and can request the same page again.
    deliver(job, status, message);
}

// Accepts a lease only if it holds one asset, that asset is the result's, and it belongs to the
// controller's store. A lease with two assets is refused even when one of them matches.
bool leaseHandsOverExactly(const WorkspaceMaterializationExecutionResult& result, const MaterializationState& state)
{
    return result.lease && result.lease->store() != nullptr && result.lease->size() == 1
        && result.lease->store() == state.store && result.lease->contains(result.asset);
}

// Takes an executor result through its checks to either a commit or endJob(). The result is held
// by value, so its lease stays alive while the workspace handles the commit and the callback runs.
void commitResult(const std::weak_ptr<MaterializationState>& weak, const OperationContext& context,
                  WorkspaceMaterializationExecutionResult result)
{
    const std::shared_ptr<MaterializationState> state = weak.lock();
    if (!state) {
        return;
    }
    std::optional<Active> job;
    {
        // Lookup and removal share one lock, so a concurrent cancel() either finds the job or
        // leaves nothing for this path. A result with no matching job is dropped silently, since
        // whoever took the job has already dealt with it.
        QMutexLocker lock(&state->mutex);
        if (!state->accepting) {
            return;
        }
        const auto found = state->jobs.constFind(context.operationId);
        if (found == state->jobs.cend() || found->operation != context) {
            return;
        }
        job = takeJobLocked(*state, context.operationId);
    }

    // The flag outranks the result: a task that succeeded after being flagged still ends as
    // cancelled.
    if (job->cancellation && job->cancellation->isCancelled()) {
        return endJob(*state, *job, kCancelled,
                      QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化已取消"));
    }
    // endJob() gets the job's own context, not the result's, so a mismatched reply cannot change
    // the state of some other page.
    if (result.context != job->operation) {
        return endJob(*state, *job, kFailed,
                      QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化结果身份与任务不一致"));
    }
    // Relies on kSucceeded being the lowest and kFailed the highest status. Once the failed and
    // cancelled cases below have returned, what is left goes on to the commit.
    if (result.status < kSucceeded || result.status > kFailed) {
        return endJob(*state, *job, kFailed,
                      QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化执行器返回了无效终态"));
    }
    if (result.status == kFailed) {
        return endJob(*state, *job, kFailed,
                      result.message.isEmpty()
                          ? QCoreApplication::translate(
                                "Quillo::doc-app/controllers/workspace_materialization_controller", "页面物化失败")
                          : result.message);
    }
    if (result.status == kCancelled) {
        return endJob(*state, *job, kCancelled,
                      result.message.isEmpty()
                          ? QCoreApplication::translate(
                                "Quillo::doc-app/controllers/workspace_materialization_controller", "页面物化已取消")
                          : result.message);
    }
    // A page or workspace that has moved on since the request makes the result stale. That counts
    // as a cancellation, not a failure, so the page is not marked failed for it.
    if (!state->registry->isCurrentForPage(context, state->workspace->snapshot())) {
        return endJob(*state, *job, kCancelled,
                      QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化结果已经过期"));
    }
    if (!leaseHandsOverExactly(result, *state)) {
        return endJob(*state, *job, kFailed,
                      QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化结果没有移交匹配的输出资产租约"));
    }
    // Identity and revision come from the operation context, meaning the values read when the
    // request was made, while the image data comes from the result.
    MaterializationCommit commit;
    commit.workspaceId = context.workspaceId;
    commit.generation = context.generation;
    commit.page = *context.pageId;
    commit.inputRevision = context.pageRevision;
    commit.image = result.asset;
    commit.physicalSize = result.physicalSize;
    commit.colorMode = result.colorMode;
    commit.analysis = result.analysis;
    QString error;
    // The commit reaches the workspace only here, and success is reported only after a true
    // return. On false the job ends as failed, with a general message if no error text was given.
    if (!validateMaterializationResult(*state->workspace, commit, &error)) {
        return endJob(*state, *job, kFailed,
                      error.isEmpty() ? QCoreApplication::translate(
                                            "Quillo::doc-app/controllers/workspace_materialization_controller",
                                            "页面物化结果无法提交")
                                      : error);
    }
    // The operation is closed before the callback runs, so a follow-up request made from the
    // callback does not meet this one still open.
    state->registry->finish(job->operation);
    if (job->callback) {
        WorkspaceMaterializationOutcome outcome;
        outcome.context = job->operation;
        outcome.status = kSucceeded;
        outcome.succeeded = true;
        outcome.assetHash = result.asset.hash;
        outcome.previewImage = result.previewImage;
        outcome.image = result.image;
        Callback callback = std::move(job->callback);
        callback(std::move(outcome));
    }
}

} // namespace

// Keeps plain pointers to the four collaborators and owns none of them, so they must outlive the
// controller; the destructor still uses the workspace and the registry.
WorkspaceMaterializationController::WorkspaceMaterializationController(EditWorkspace& workspace,
                                                                       OperationRegistry& registry,
                                                                       doc::fileio::ImageAssetStore& store,
                                                                       IWorkspaceMaterializationExecutor& executor)
    : state_(std::make_shared<MaterializationState>())
{
    state_->workspace = &workspace;
    state_->registry = &registry;
    state_->store = &store;
    state_->executor = &executor;
}

// Stops the controller and abandons its running jobs. Their pages are set back to cold and their
// operations cancelled, but their callbacks are destroyed without being called.
WorkspaceMaterializationController::~WorkspaceMaterializationController()
{
    const std::shared_ptr<MaterializationState> state = std::move(state_);
    if (!state) {
        return;
    }
    QList<Active> jobs;
    {
        // Refusing new work and emptying the maps happen under one lock, so a result that already
        // holds the state sees either its job or a stopped controller. Later results fail to lock
        // their weak pointer once the state is gone.
        QMutexLocker lock(&state->mutex);
        state->accepting = false;
        jobs = state->jobs.values();
        state->jobs.clear();
        state->pageOperations.clear();
    }
    for (Active& job : jobs) {
        if (job.cancellation) {
            job.cancellation->cancelled.store(true);
        }
        setLoadState(*state, job.operation, PageMaterializationState::Cold);
        state->registry->cancel(job.operation);
    }
}

// Starts loading one page and returns its context, or an empty job with the error set. Refusals
// before the job is recorded never call the callback. After that point a refusal ends the job too,
// so the callback may run in addition to the returned error.
WorkspaceMaterializationJob WorkspaceMaterializationController::requestPage(const PageId& pageId, Callback callback,
                                                                            QString* error)
{
    clearError(error);
    const std::shared_ptr<MaterializationState> state = state_;
    const auto refuse = [error](const QString& message) {
        failWith(error, message);
        return WorkspaceMaterializationJob{};
    };
    if (!state || state->workspace == nullptr || state->registry == nullptr || state->store == nullptr
        || state->executor == nullptr) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化控制器不可用"));
    }
    EditWorkspace& workspace = *state->workspace;
    // The lease check on the result compares against this same store, so the workspace has to use
    // it as well.
    if (!workspace.usesAssetStore(state->store)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化资产仓库与工作区不一致"));
    }
    if (!workspace.isOpen()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "当前没有打开的编辑工作区"));
    }
    // The page pointer refers into this snapshot, which therefore has to live until the task has
    // been filled in further down.
    const WorkspaceSnapshot snapshot = workspace.snapshot();
    const PageRecord* page = snapshot.findPage(pageId);
    if (page == nullptr || page->imageRevision == 0 || page->source.path.isEmpty() || page->source.pageIndex < 0) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "页面物化目标或来源无效"));
    }
    // Either sign of a loaded image is enough to refuse. A page marked failed that has no asset
    // hash passes, so it can be tried again.
    if (page->materializationState == static_cast<int>(PageMaterializationState::Materialized)
        || doc::domain::isNonBlank(page->imageAsset.hash)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "目标页面已经完成物化"));
    }
    {
        QMutexLocker lock(&state->mutex);
        if (!state->accepting) {
            return refuse(QCoreApplication::translate(
                "Quillo::doc-app/controllers/workspace_materialization_controller", "页面物化控制器已经停止"));
        }
        if (state->pageOperations.contains(pageId)) {
            return refuse(QCoreApplication::translate(
                "Quillo::doc-app/controllers/workspace_materialization_controller", "目标页面已经在物化中"));
        }
    }
    const OperationContext context = state->registry->begin(
        OperationKind::PageMaterialization, QStringLiteral("page-materialization:") + pageId.toString(),
        snapshot.workspaceId, snapshot.generation, pageId, page->imageRevision);
    if (!context.isValid()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                                  "无法登记页面物化任务"));
    }
    auto cancellation = std::make_shared<WorkspaceMaterializationCancellation>();
    {
        // The mutex was free while the operation was being registered, so a stop has to be checked
        // again. The new operation is cancelled here because no job exists yet that would clean it
        // up.
        QMutexLocker lock(&state->mutex);
        if (!state->accepting) {
            state->registry->cancel(context);
            return refuse(QCoreApplication::translate(
                "Quillo::doc-app/controllers/workspace_materialization_controller", "页面物化控制器已经停止"));
        }
        // Both maps are filled under one lock and before submit(), so a reply that arrives while
        // submit() is still running finds its job.
        state->jobs.insert(context.operationId, Active{context, cancellation, std::move(callback)});
        state->pageOperations.insert(pageId, context.operationId);
    }
    QString stateError;
    if (!validatePageLoadTarget(workspace, context.workspaceId, context.generation, pageId, context.pageRevision,
                                static_cast<unsigned int>(PageMaterializationState::Materializing), &stateError)) {
        // The job is taken back before anything is submitted. If a cancel got there first, job is
        // empty and the callback is not called a second time.
        std::optional<Active> job;
        {
            QMutexLocker lock(&state->mutex);
            job = takeJobLocked(*state, context.operationId);
        }
        state->registry->cancel(context);
        if (job) {
            deliver(*job, kCancelled, stateError);
        }
        return refuse(stateError);
    }

    WorkspaceMaterializationTask task;
    task.context = context;
    task.sourcePath = page->source.path;
    task.pageIndex = page->source.pageIndex;
    // An editable workspace gives mode 0 and leaves previewMaxEdge at its default. Otherwise mode
    // is 1 and the edge depends on the source: sourceKind 3 gives 2000, any other kind 1600.
    task.mode = snapshot.editable ? 0 : 1;
    // A stored dpi of 0 or below becomes 1, so the executor always gets a positive value.
    task.dpi = std::max(1, page->dpi);
    if (task.mode == 1) {
        task.previewMaxEdge = snapshot.sourceKind == 3 ? 2000 : 1600;
    }
    task.cancellation = cancellation;
    // The lambda holds only a weak pointer, so a task still queued or running does not keep the
    // state alive after the controller is destroyed.
    const std::weak_ptr<MaterializationState> weak = state;
    const bool accepted = state->executor->submit(
        task, [weak, context](WorkspaceMaterializationExecutionResult result) {
            commitResult(weak, context, std::move(result));
        });
    // A rejected task goes through commitResult() as a failed result, which gives it the same
    // cleanup and callback as a real failure and does nothing if the job is already gone.
    if (!accepted) {
        const QString message = QCoreApplication::translate(
            "Quillo::doc-app/controllers/workspace_materialization_controller", "页面物化执行器拒绝任务");
        WorkspaceMaterializationExecutionResult refused;
        refused.context = context;
        refused.status = kFailed;
        refused.message = message;
        commitResult(weak, context, std::move(refused));
        return refuse(message);
    }
    // Means the task was accepted, not that it is still running: a fast executor may already have
    // delivered the outcome.
    return {context};
}

// True from the moment the job is recorded, even before the executor accepts it, until some path
// takes the job. Inside the job's own callback it is therefore already false, unless the page was
// requested again.
bool WorkspaceMaterializationController::isRunning(const PageId& pageId) const
{
    const std::shared_ptr<MaterializationState> state = state_;
    if (!state) {
        return false;
    }
    QMutexLocker lock(&state->mutex);
    return state->pageOperations.contains(pageId);
}

// Returns true only if this call took the job. The callback runs with kCancelled before the
// return, without waiting for the executor, whose late result then finds no job and is dropped.
bool WorkspaceMaterializationController::cancel(const PageId& pageId)
{
    const std::shared_ptr<MaterializationState> state = state_;
    if (!state) {
        return false;
    }
    std::optional<Active> job;
    {
        QMutexLocker lock(&state->mutex);
        if (!state->accepting) {
            return false;
        }
        const auto found = state->pageOperations.constFind(pageId);
        if (found == state->pageOperations.cend()) {
            return false;
        }
        job = takeJobLocked(*state, found.value());
    }
    if (!job) {
        return false;
    }
    // The token is shared with the submitted task, so setting the flag is how the executor can
    // learn that the work is no longer wanted.
    if (job->cancellation) {
        job->cancellation->cancelled.store(true);
    }
    setLoadState(*state, job->operation, PageMaterializationState::Cold);
    state->registry->cancel(job->operation);
    deliver(*job, kCancelled,
            QCoreApplication::translate("Quillo::doc-app/controllers/workspace_materialization_controller",
                                        "页面物化已取消"));
    return true;
}

// Cancels the running jobs of one workspace and returns how many it ended itself. With three pages
// collected and one finishing before its turn, the result is 2. A null id cancels nothing.
int WorkspaceMaterializationController::cancelWorkspace(const WorkspaceId& workspaceId)
{
    const std::shared_ptr<MaterializationState> state = state_;
    if (!state || workspaceId.isNull()) {
        return 0;
    }
    // Page ids are copied out first because cancel() locks the mutex itself and removes entries
    // from the map being walked here.
    QList<PageId> pages;
    {
        QMutexLocker lock(&state->mutex);
        for (const Active& job : std::as_const(state->jobs)) {
            if (job.operation.workspaceId == workspaceId && job.operation.pageId.has_value()) {
                pages.append(*job.operation.pageId);
            }
        }
    }
    int cancelled = 0;
    for (const PageId& page : pages) {
        if (cancel(page)) {
            ++cancelled;
        }
    }
    return cancelled;
}

} // namespace doc::app
