/*
 * Runs one image tool over several pages and commits the results as a single workspace command.
 * start() checks the request, pins the input images with a lease, registers an operation and hands
 * each page to the executor. Page results return through handlePageResult, and the last one
 * triggers commitRunning. One batch runs at a time: a new one replaces the old, and a failed,
 * cancelled or outdated page ends the whole batch. Whoever moves the batch out of `running` under
 * the mutex reports its outcome, so later results find nothing to act on.
 */
#include "doc-app/controllers/document_batch_controller.h"

#include "doc-app/executors/image_edit_execution.h"
#include "doc-app/workspace/document_batch_commit.h"
#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/image_identity.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-imaging/tools/tool_registry.h"
#include "doc-imaging/tools/tool_validation.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace doc::app {

namespace {

bool isImageEngineTool(const ToolInvocation& invocation)
{
    // The lookup may return null, so the pointer is tested before the executor kind is read.
    const doc::imaging::ToolRegistration* registration = doc::imaging::findToolRegistration(invocation.type);
    return doc::imaging::validateToolInvocation(invocation).ok() && registration != nullptr
        && registration->executor == doc::domain::ToolExecutorKind::ImageEngine;
}

} // namespace

// Accepts full-scale, non-preview document tools. An empty page list is valid and stands for the
// whole document, which start() fills in; null or repeated ids are refused.
bool DocumentBatchRequest::isValid() const
{
    if (!isImageEngineTool(tool) || tool.scope != doc::domain::ToolScope::DocumentBatch || tool.preview
        || std::abs(tool.previewScale - 1.0) > 1e-12) {
        return false;
    }
    QSet<PageId> seen;
    for (const PageId& id : pages) {
        if (id.isNull() || seen.contains(id)) {
            return false;
        }
        seen.insert(id);
    }
    return true;
}

// A default-constructed job has id 0 and so is invalid, which is how a refused start is told from
// a real one.
bool DocumentBatchJob::isValid() const
{
    return jobId != 0 && operation.isValid() && !targets.isEmpty();
}

bool isSinglePageImageEdit(const ToolInvocation& invocation)
{
    return isImageEngineTool(invocation) && invocation.scope == doc::domain::ToolScope::SinglePage;
}

// Passes the command straight to the workspace; the controller sees just the interface, so another
// gateway can take its place.
bool EditWorkspaceBatchCommandGateway::commit(EditWorkspace& workspace, const EditCommand& command, QString* error)
{
    return workspace.applyCommand(command, error);
}

// Owned through a shared_ptr so that executor callbacks can hold a weak reference and do nothing
// once the controller is gone. The mutex guards accepting, nextJobId and running. It is not
// recursive, so outcome callbacks are called after it is released; they may then call start or
// cancel themselves.
class DocumentBatchController::State : public std::enable_shared_from_this<DocumentBatchController::State> {
public:
    // Revision and input are those seen at start and serve to detect later edits. The result stays
    // empty until the page reports success, and the output lease keeps the new image pinned until
    // the batch is over.
    struct BatchPageState {
        PageId pageId;
        quint64 revision = 0;
        ImageAssetRef input;
        std::optional<MappedImageAsset> result;
        std::unique_ptr<doc::fileio::ImageAssetLease> outputLease;
    };

    // Everything that belongs to one batch, moved out as a whole when it ends. `targets` is the
    // resolved page list, and `pending` counts the targets without an accepted result.
    struct RunningBatch {
        ToolInvocation tool;
        QList<PageId> pages;
        QString label;
        quint64 jobId = 0;
        OperationContext operation;
        QList<DocumentBatchTarget> targets;
        std::vector<BatchPageState> pageStates;
        std::shared_ptr<doc::fileio::ImageAssetLease> inputLease;
        int pending = 0;
        Callback callback;
    };

    State(EditWorkspace& workspace, OperationRegistry& registry, IDocumentBatchExecutor& executor,
          IDocumentBatchCommandGateway& gateway, doc::fileio::ImageAssetStore& store)
        : workspace(workspace)
        , registry(registry)
        , executor(executor)
        , gateway(gateway)
        , store(store)
    {
    }

    DocumentBatchJob start(const DocumentBatchRequest& request, Callback callback, QString* error);
    bool cancel(quint64 jobId);
    void stop();
    const WorkspaceSnapshot& currentSnapshot() const { return workspace.snapshot(); }

private:
    void dispatch(const DocumentBatchJob& job, const ToolInvocation& tool,
                  const std::shared_ptr<doc::fileio::ImageAssetLease>& inputLease);
    void handlePageResult(quint64 jobId, const OperationContext& operation, const PageId& pageId,
                          DocumentBatchPageExecutionResult result);
    void finishRunning(quint64 jobId, const OperationContext& operation, DocumentBatchStatus status,
                       const QString& message, bool cancelOperation);
    void commitRunning(quint64 jobId, const OperationContext& operation);
    DocumentBatchOutcome makeOutcome(const RunningBatch& batch) const;
    bool targetStillCurrent(const PageId& pageId, quint64 revision, const ImageAssetRef& input) const;
    // The caller must hold the mutex. Comparing job and operation ids turns away late results of a
    // batch that was replaced, and after stop() the answer is false.
    bool isRunningLocked(quint64 jobId, const OperationContext& operation) const
    {
        return accepting && running && running->jobId == jobId
            && running->operation.operationId == operation.operationId;
    }
    // Needs the mutex held and a running batch. The pointer leads into that batch, so it must not
    // be used after the lock is released.
    BatchPageState* pageStateLocked(const PageId& pageId)
    {
        for (BatchPageState& page : running->pageStates) {
            if (page.pageId == pageId) {
                return &page;
            }
        }
        return nullptr;
    }
    // Call this without the mutex, since the callback may enter the controller again. The callback
    // is moved out of the batch before it is called.
    static void report(RunningBatch& batch, DocumentBatchOutcome outcome)
    {
        if (batch.callback) {
            Callback call = std::move(batch.callback);
            call(std::move(outcome));
        }
    }

    // The five references are not owned, so the objects behind them must outlive this state.
    EditWorkspace& workspace;
    OperationRegistry& registry;
    IDocumentBatchExecutor& executor;
    IDocumentBatchCommandGateway& gateway;
    doc::fileio::ImageAssetStore& store;
    std::mutex mutex;
    bool accepting = true;
    // Starts at 1 because 0 means no job.
    quint64 nextJobId = 1;
    std::optional<RunningBatch> running;
};

DocumentBatchOutcome DocumentBatchController::State::makeOutcome(const RunningBatch& batch) const
{
    DocumentBatchOutcome outcome;
    outcome.jobId = batch.jobId;
    outcome.operation = batch.operation;
    outcome.workspaceId = batch.operation.workspaceId;
    outcome.generation = batch.operation.generation;
    outcome.tool = batch.tool;
    outcome.targets = batch.targets;
    // Failed is the starting value; the failure branches of commitRunning rely on it and set just
    // the message.
    outcome.status = DocumentBatchStatus::Failed;
    return outcome;
}

bool DocumentBatchController::State::targetStillCurrent(const PageId& pageId, quint64 revision,
                                                        const ImageAssetRef& input) const
{
    const PageRecord* page = workspace.findPage(pageId);
    // A removed page, a new image revision or different image content each make the target
    // outdated.
    return page != nullptr && page->imageRevision == revision && sameImageContent(page->imageAsset, input);
}

DocumentBatchJob DocumentBatchController::State::start(const DocumentBatchRequest& request, Callback callback,
                                                       QString* error)
{
    clearError(error);
    const auto refuse = [error](const QString& message) {
        failWith(error, message);
        return DocumentBatchJob{};
    };
    // The input leases come from this store while the results go into the workspace, so both must
    // use the same one.
    if (!workspace.usesAssetStore(&store)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                  "文档批处理的资产存储与编辑工作区不一致"));
    }
    const doc::imaging::ToolValidationResult validation = doc::imaging::validateToolInvocation(request.tool);
    if (!validation.ok() || !request.isValid()) {
        // The validation message is empty when the tool passes but the page list or scope does
        // not, so a general text takes its place.
        return refuse(validation.message.isEmpty()
                          ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                        "文档批处理 ToolInvocation 或页面集合无效")
                          : validation.message);
    }
    if (!workspace.isOpen()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                  "当前没有打开的编辑工作区"));
    }
    // A copy, so that page ids, revisions and images below come from the same moment.
    const WorkspaceSnapshot snapshot = workspace.snapshot();
    if (snapshot.workspaceId.isNull() || snapshot.generation == 0) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                  "当前编辑工作区缺少稳定身份"));
    }
    QList<PageId> pages = request.pages;
    if (pages.isEmpty()) {
        for (const PageRecord& page : snapshot.pages) {
            pages.append(page.id);
        }
    }
    if (pages.isEmpty()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                  "文档批处理没有目标页"));
    }
    QList<DocumentBatchTarget> targets;
    QList<ImageAssetRef> inputs;
    QSet<PageId> seen;
    for (const PageId& id : pages) {
        // Nulls and duplicates are tested again because the list may have been filled from the
        // snapshot, which request.isValid() did not see.
        const PageRecord* page = id.isNull() || seen.contains(id) ? nullptr : snapshot.findPage(id);
        // One page without a usable image refuses the whole batch before anything has been
        // registered or submitted.
        if (page == nullptr || !doc::domain::isNonBlank(page->imageAsset.hash) || page->imageAsset.size.width() <= 0
            || page->imageAsset.size.height() <= 0 || page->imageAsset.dpi <= 0 || page->imageRevision == 0) {
            return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                      "批处理目标页重复、缺失或没有有效图像输入"));
        }
        seen.insert(id);
        targets.append({id, page->imageRevision, page->imageAsset});
        inputs.append(page->imageAsset);
    }
    QString leaseError;
    // Taken before the first page is submitted, so the input images are pinned for the whole run.
    std::shared_ptr<doc::fileio::ImageAssetLease> lease
        = doc::fileio::ImageAssetLease::acquireFromStore(store, inputs, &leaseError);
    if (!lease) {
        return refuse(leaseError.isEmpty()
                          ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                        "无法为批处理输入取得资产租约")
                          : leaseError);
    }
    RunningBatch batch;
    batch.tool = request.tool;
    batch.pages = request.pages;
    batch.label = request.label;
    batch.targets = targets;
    batch.pageStates.reserve(targets.size());
    for (const DocumentBatchTarget& target : targets) {
        batch.pageStates.push_back({target.pageId, target.revision, target.input, std::nullopt, nullptr});
    }
    batch.inputLease = lease;
    batch.pending = static_cast<int>(targets.size());
    batch.callback = std::move(callback);

    DocumentBatchJob job;
    std::optional<RunningBatch> superseded;
    {
        std::lock_guard lock(mutex);
        if (!accepting) {
            return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                      "文档批处理控制器已经停止"));
        }
        const quint64 jobId = nextJobId++;
        const OperationContext operation
            = registry.begin(OperationKind::DocumentBatch, QStringLiteral("document-batch:image"),
                             snapshot.workspaceId, snapshot.generation);
        // `running` has not been touched yet, so a refusal here leaves an earlier batch in its
        // place.
        if (!operation.isValid()) {
            return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                      "无法登记文档批处理任务"));
        }
        job = {jobId, operation, targets};
        batch.jobId = jobId;
        batch.operation = operation;
        // Old and new batch change places under one lock. From then on a late result of the old
        // batch fails the id check instead of reaching the new one.
        superseded = std::move(running);
        running = std::move(batch);
    }
    // The replaced batch hears of its end before the new pages are submitted. Its callback may
    // cancel or replace the new job; dispatch notices that before the first page.
    if (superseded) {
        DocumentBatchOutcome outcome = makeOutcome(*superseded);
        outcome.status = DocumentBatchStatus::Cancelled;
        outcome.message = QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                      "文档批处理已被更新任务替代");
        report(*superseded, std::move(outcome));
    }
    dispatch(job, request.tool, lease);
    return job;
}

void DocumentBatchController::State::dispatch(const DocumentBatchJob& job, const ToolInvocation& tool,
                                              const std::shared_ptr<doc::fileio::ImageAssetLease>& inputLease)
{
    for (const DocumentBatchTarget& target : job.targets) {
        {
            // Checked again for each page, because a cancel, a replacement or a failed page may
            // have ended the batch meanwhile. The lock is released before submitPage, as an
            // executor may call back at once and handlePageResult takes the same mutex.
            std::lock_guard lock(mutex);
            if (!isRunningLocked(job.jobId, job.operation)) {
                return;
            }
        }
        DocumentBatchPageExecutionRequest request;
        request.operation = job.operation;
        request.jobId = job.jobId;
        request.tool = tool;
        request.pageId = target.pageId;
        request.revision = target.revision;
        request.input = target.input;
        // The inputs stay pinned until every started page has reported.
        std::function<void(DocumentBatchPageExecutionResult)> callback
            = [weak = weak_from_this(), inputLease, jobId = job.jobId, operation = job.operation,
               pageId = target.pageId](DocumentBatchPageExecutionResult result) {
                  // If the state is gone, the result is discarded together with its output lease.
                  if (const std::shared_ptr<State> state = weak.lock()) {
                      state->handlePageResult(jobId, operation, pageId, std::move(result));
                  }
              };
        QString thrown;
        try {
            executor.submitPage(request, callback);
            // A page that was accepted skips the rest; the lines after the handlers run just for a
            // submission that threw.
            continue;
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        } catch (...) {
            thrown = QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                 "文档批处理执行器抛出未知异常");
        }
        DocumentBatchPageExecutionResult failed;
        failed.status = ImageEditExecutionStatus::Failed;
        failed.error = thrown;
        // A throwing executor is treated like a page that reported failure, so the batch ends
        // along the usual path and the next pass of the loop returns.
        callback(std::move(failed));
    }
}

// Works in two locked steps. The first reads what the page was started with; the checks in between
// run unlocked because finishRunning takes the mutex itself; the second stores the result after
// making sure the batch is still there.
void DocumentBatchController::State::handlePageResult(quint64 jobId, const OperationContext& operation,
                                                      const PageId& pageId, DocumentBatchPageExecutionResult result)
{
    quint64 revision = 0;
    ImageAssetRef input;
    {
        std::lock_guard lock(mutex);
        if (!isRunningLocked(jobId, operation)) {
            return;
        }
        const BatchPageState* page = pageStateLocked(pageId);
        // A page that already has a result ignores a second report, so `pending` cannot be lowered
        // twice for it.
        if (page == nullptr || page->result) {
            return;
        }
        revision = page->revision;
        input = page->input;
    }
    // Tested before the status, so a failure on a page that has since been edited is reported as
    // cancelled, not as failed.
    if (!registry.isCurrentForWorkspace(operation, workspace.snapshot())
        || !targetStillCurrent(pageId, revision, input)) {
        return finishRunning(jobId, operation, DocumentBatchStatus::Cancelled,
                             QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                         "批处理结果对应的文档、页面或 revision 已失效"),
                             false);
    }
    // One failed page ends the batch, and results already stored for other pages are dropped
    // without a commit.
    if (result.status == ImageEditExecutionStatus::Failed) {
        return finishRunning(jobId, operation, DocumentBatchStatus::Failed,
                             result.error.isEmpty()
                                 ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                               "文档批处理页面执行失败")
                                 : result.error,
                             false);
    }
    if (result.status == ImageEditExecutionStatus::Cancelled) {
        return finishRunning(jobId, operation, DocumentBatchStatus::Cancelled,
                             result.error.isEmpty()
                                 ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                               "文档批处理已取消")
                                 : result.error,
                             true);
    }
    // A success must hand over a lease on exactly one asset, the output itself; otherwise nothing
    // would show that the new image stays pinned until the commit.
    if (!result.outputLease || result.outputLease->store() == nullptr || result.outputLease->size() != 1
        || !result.outputLease->contains(result.output.asset)) {
        return finishRunning(jobId, operation, DocumentBatchStatus::Failed,
                             QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                         "批处理成功结果未转移与输出匹配的唯一资产租约"),
                             false);
    }
    bool complete = false;
    {
        std::lock_guard lock(mutex);
        // The batch may have been cancelled or replaced while the checks ran unlocked.
        if (!isRunningLocked(jobId, operation)) {
            return;
        }
        BatchPageState* page = pageStateLocked(pageId);
        if (page == nullptr || page->result) {
            return;
        }
        page->result = result.output;
        page->outputLease = std::move(result.outputLease);
        // Lowered in the same locked step that stores the result, so a single call sees zero. With
        // three pages the count goes 3, 2, 1, 0, and the call that reaches 0 commits.
        complete = --running->pending == 0;
    }
    if (complete) {
        commitRunning(jobId, operation);
    }
}

// Ends the batch if it is still the running one. When two calls compete, the first takes the batch
// and the other returns without reporting.
void DocumentBatchController::State::finishRunning(quint64 jobId, const OperationContext& operation,
                                                   DocumentBatchStatus status, const QString& message,
                                                   bool cancelOperation)
{
    std::optional<RunningBatch> ended;
    {
        std::lock_guard lock(mutex);
        if (!isRunningLocked(jobId, operation)) {
            return;
        }
        ended = std::move(running);
        // Moving from a std::optional leaves it engaged, so without the reset `running` would
        // still look like a live batch.
        running.reset();
    }
    if (cancelOperation) {
        registry.cancel(ended->operation);
    } else {
        registry.finish(ended->operation);
    }
    DocumentBatchOutcome outcome = makeOutcome(*ended);
    outcome.status = status;
    outcome.message = message;
    report(*ended, std::move(outcome));
}

// Holds the mutex from the last checks through the commit, so a cancel from another thread waits
// and then finds no batch. The gateway must therefore not call start or cancel on this controller
// from within commit.
void DocumentBatchController::State::commitRunning(quint64 jobId, const OperationContext& operation)
{
    std::optional<RunningBatch> ended;
    DocumentBatchOutcome outcome;
    {
        std::lock_guard lock(mutex);
        if (!isRunningLocked(jobId, operation) || running->pending != 0) {
            return;
        }
        RunningBatch& batch = *running;
        outcome = makeOutcome(batch);
        // Pages were checked when they reported, but an early page may have been edited while the
        // others were still being worked on, so the whole set is checked again.
        bool eligible = registry.isCurrentForWorkspace(batch.operation, workspace.snapshot());
        for (const BatchPageState& page : batch.pageStates) {
            eligible = eligible && page.result.has_value() && targetStillCurrent(page.pageId, page.revision, page.input);
        }
        if (!eligible) {
            registry.finish(batch.operation);
            outcome.status = DocumentBatchStatus::Cancelled;
            outcome.message = QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                          "批处理提交前文档、页面或 revision 已变化");
        } else {
            QList<DocumentBatchCommitPage> pages;
            for (const BatchPageState& page : batch.pageStates) {
                pages.append({page.pageId, page.revision, page.input, page.result->asset, page.result->mapping});
            }
            PreparedEditCommand prepared;
            try {
                prepared = buildBatchCommitCommand(workspace, {batch.tool, batch.label}, pages);
            } catch (const std::exception& e) {
                prepared.command.reset();
                prepared.error = QString::fromUtf8(e.what());
            } catch (...) {
                prepared.command.reset();
                prepared.error = QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                             "批处理命令准备抛出未知异常");
            }
            if (!prepared.isReady()) {
                registry.finish(batch.operation);
                outcome.message =
                    prepared.error.isEmpty()
                        ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                      "批处理命令准备失败")
                        : prepared.error;
            } else if (!registry.finish(batch.operation)) {
                // Finishing the operation is the last claim before the workspace is changed. If
                // the registry refuses, nothing is committed and the outcome is Cancelled, so this
                // has to come before the gateway call.
                outcome.status = DocumentBatchStatus::Cancelled;
                outcome.message = QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                              "批处理提交资格已被更新任务替代");
            } else {
                QString commitError;
                try {
                    // The batch is still in `running` here, so its output leases keep the new
                    // images pinned during the commit.
                    if (gateway.commit(workspace, *prepared.command, &commitError)) {
                        outcome.status = DocumentBatchStatus::Succeeded;
                    } else {
                        outcome.message =
                            commitError.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                              "批处理原子提交失败")
                                : commitError;
                    }
                } catch (const std::exception& e) {
                    // An exception from the gateway becomes the outcome's message and the status
                    // stays Failed, so the batch is still removed and reported below.
                    const QString text = QString::fromUtf8(e.what());
                    outcome.message =
                        text.isEmpty()
                            ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                          "批处理原子提交失败")
                            : text;
                } catch (...) {
                    outcome.message = QCoreApplication::translate(
                        "Quillo::doc-app/controllers/document_batch_controller", "批处理命令网关抛出未知异常");
                }
            }
        }
        // Removed before the report, so the callback can start another batch without replacing
        // this one. The leases are released when `ended` goes out of scope.
        ended = std::move(running);
        running.reset();
    }
    report(*ended, std::move(outcome));
}

// Returns true when this call ended the batch, and the callback has then already run. Pages still
// being worked on may report later; their results no longer match a running batch and are ignored.
bool DocumentBatchController::State::cancel(quint64 jobId)
{
    if (jobId == 0) {
        return false;
    }
    std::optional<RunningBatch> ended;
    {
        std::lock_guard lock(mutex);
        if (!running || running->jobId != jobId) {
            return false;
        }
        ended = std::move(running);
        running.reset();
    }
    registry.cancel(ended->operation);
    DocumentBatchOutcome outcome = makeOutcome(*ended);
    outcome.status = DocumentBatchStatus::Cancelled;
    outcome.message =
        QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller", "文档批处理已取消");
    report(*ended, std::move(outcome));
    return true;
}

// Ends the running batch without telling its callback, unlike cancel(). Clearing `accepting` also
// makes later starts fail, and nothing sets it back.
void DocumentBatchController::State::stop()
{
    std::optional<RunningBatch> dropped;
    {
        std::lock_guard lock(mutex);
        accepting = false;
        dropped = std::move(running);
        running.reset();
    }
    if (dropped) {
        registry.cancel(dropped->operation);
    }
}

DocumentBatchController::DocumentBatchController(EditWorkspace& workspace, OperationRegistry& registry,
                                                 IDocumentBatchExecutor& executor,
                                                 IDocumentBatchCommandGateway& gateway,
                                                 doc::fileio::ImageAssetStore& store)
    : state_(std::make_shared<State>(workspace, registry, executor, gateway, store))
{
}

DocumentBatchController::~DocumentBatchController()
{
    // Releasing the pointer would not be enough, because a page callback may hold the state at
    // that moment. stop() makes such a callback find no batch.
    const std::shared_ptr<State> state = std::move(state_);
    if (state) {
        state->stop();
    }
}

DocumentBatchJob DocumentBatchController::start(const DocumentBatchRequest& request, Callback callback)
{
    if (!state_) {
        return {};
    }
    // The original is moved into the state and may be lost with a refused batch, so a copy is kept
    // to report the refusal.
    const Callback copy = callback;
    QString error;
    DocumentBatchJob job = state_->start(request, std::move(callback), &error);
    // A refused start is reported through the callback before this returns, with job id left at
    // its default. A job that did start is reported by the state alone, so the caller does not
    // hear twice.
    if (!job.isValid() && copy) {
        DocumentBatchOutcome outcome;
        outcome.workspaceId = state_->currentSnapshot().workspaceId;
        outcome.generation = state_->currentSnapshot().generation;
        outcome.tool = request.tool;
        outcome.status = DocumentBatchStatus::Failed;
        outcome.message = error.isEmpty()
                              ? QCoreApplication::translate("Quillo::doc-app/controllers/document_batch_controller",
                                                            "无法启动文档批处理")
                              : error;
        copy(std::move(outcome));
    }
    return job;
}

bool DocumentBatchController::cancel(quint64 jobId)
{
    return state_ && state_->cancel(jobId);
}

} // namespace doc::app
