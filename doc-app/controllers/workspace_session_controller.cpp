/*
 * Loads a document in two halves joined by one SharedState. open() registers an operation, stores
 * the request as pending and submits a loader task; completeOpen() later matches the result to
 * that pending request, fills gaps in the pages, resets the workspace and tells the sink.
 * cancelOpen() and a newer open() make the match fail, which is how late results are dropped.
 * Sink, registry and executor calls may lead back into the controller or end it, so the state is
 * tested again after several of them.
 */
#include "doc-app/controllers/workspace_session_controller.h"

#include "doc-app/executors/workspace_document_loader_gateway.h"
#include "doc-app/executors/workspace_load_task_executor.h"
#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/operation_registry.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <exception>

namespace doc::app {

namespace {

using SessionState = WorkspaceSessionController::SharedState;
using Kind = WorkspaceSessionMessageKind;

// Token and operation id must both match, so the result of a superseded open is not taken for the
// newer one.
bool isPending(const SessionState& state, const WorkspaceLoadRequest& request)
{
    return state.pending.has_value() && state.pending->requestToken == request.requestToken
        && state.pending->operation.operationId == request.operation.operationId;
}

WorkspaceOpenHandle handleOf(const WorkspaceLoadRequest& request)
{
    return {request.requestToken, request.operation};
}

// A pending request alone does not count as opening: the registry must also still hold its
// operation as current.
void publishState(SessionState& state)
{
    if (state.sink == nullptr) {
        return;
    }
    const bool opening = state.pending.has_value() && state.registry != nullptr
        && state.registry->isCurrent(state.pending->operation);
    state.sink->sessionStateChanged(opening);
}

void report(SessionState& state, Kind kind, const WorkspaceOpenHandle& handle, const QString& message = {})
{
    if (state.sink != nullptr) {
        state.sink->sessionMessage({kind, handle, message});
    }
}

// Only raises the flag. The pending entry and the registry's operation are left for the caller to
// end.
void cancelFlag(const WorkspaceLoadRequest& request)
{
    if (request.cancellation) {
        request.cancellation->cancelled.store(true);
    }
}

// Requests and snapshots number their kinds differently: an image sequence (1) and a TIFF (2) both
// become 1, PDF goes from 3 to 2, OFD from 4 to 3, and anything else becomes 0.
int snapshotKindForRequest(int requestKind)
{
    switch (requestKind) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

// Every asset a materialised page or annotation refers to must be held by
// the loader's lease on the workspace's own store until reset takes it.
QString validateLoaderLeases(const EditWorkspace& workspace, const WorkspaceLoadResult& result)
{
    QList<ImageAssetRef> refs;
    for (const PageRecord& page : result.pages) {
        if (doc::domain::isNonBlank(page.imageAsset.hash)) {
            refs.append(page.imageAsset);
        }
        for (const doc::domain::AnnotationObject& annotation : page.annotations.objects) {
            if (doc::domain::isNonBlank(annotation.imageAsset.hash)) {
                refs.append(annotation.imageAsset);
            }
        }
    }
    // Without stored assets, or without a store in the workspace, there is nothing to hold, so a
    // missing lease is accepted here and only here.
    if (refs.isEmpty() || workspace.assetStore() == nullptr) {
        return {};
    }
    if (!result.lease || result.lease->store() == nullptr) {
        return QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                           "loader 的已物化页面缺少资产租约");
    }
    if (result.lease->store() != workspace.assetStore()) {
        return QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                           "loader 资产租约与编辑工作区不属于同一仓库");
    }
    for (const ImageAssetRef& ref : refs) {
        if (!result.lease->contains(ref)) {
            return QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                               "loader 资产租约未覆盖页面资源：%1")
                .arg(ref.hash);
        }
    }
    return {};
}

// Owns the result, so the lease inside it holds the stored assets until workspace.reset() has run,
// on whichever path the function ends.
void completeOpen(const std::weak_ptr<SessionState>& weak, const WorkspaceLoadRequest& request, WorkspaceLoadResult result)
{
    const std::shared_ptr<SessionState> state = weak.lock();
    if (!state || !state->accepting || state->registry == nullptr || !isPending(*state, request)) {
        return;
    }
    // A result whose operation is no longer current ends here without a message to the sink.
    if (!state->registry->isCurrent(request.operation) || !state->registry->finish(request.operation)) {
        return;
    }
    // Cleared before anything is reported, so publishState() sends false and a sink that opens
    // again from its callback does not meet the finished request.
    state->pending.reset();
    const WorkspaceOpenHandle handle = handleOf(request);
    const auto stop = [&](Kind kind, const QString& message) {
        report(*state, kind, handle, message);
        publishState(*state);
    };

    EditWorkspace& workspace = *state->workspace;
    const WorkspaceSnapshot& current = workspace.snapshot();
    // The workspace must still be the one open() saw. If it was at generation 4 then and is at 5
    // now, something else replaced it and this result must not overwrite that.
    if (current.workspaceId != request.previousWorkspaceId || current.generation != request.previousGeneration) {
        return stop(Kind::Cancelled,
                    QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                                "打开期间工作区已切换，已丢弃旧结果"));
    }
    if (result.requestToken != request.requestToken || result.operationId != request.operation.operationId) {
        return stop(Kind::InvalidResult,
                    QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                                "loader 结果的 request token 或 operation id 不匹配"));
    }
    // The flag outranks the loader's status: a load that succeeded just before the cancel is still
    // discarded.
    if (request.isCancelled() || result.status == static_cast<int>(WorkspaceLoadStatus::Cancelled)) {
        return stop(Kind::Cancelled, {});
    }
    if (result.status != static_cast<int>(WorkspaceLoadStatus::Succeeded)) {
        return stop(Kind::Failed, result.message);
    }
    // Later steps rely on at least one page: the clamp of the initial index needs an upper bound
    // of 0 or more.
    if (result.pages.isEmpty()) {
        return stop(Kind::InvalidResult,
                    QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                                "loader 成功结果不包含任何页面"));
    }
    const QString leaseError = validateLoaderLeases(workspace, result);
    if (!leaseError.isEmpty()) {
        return stop(Kind::InvalidResult, leaseError);
    }

    QSet<PageId> seen;
    for (PageRecord& page : result.pages) {
        if (page.id.isNull()) {
            // Only pages without an id are given one, drawn again if an earlier page has it. Two
            // equal ids from the loader reject the whole result, because the current page and the
            // materialisation plan refer to pages by id alone.
            do {
                page.id = PageId::create();
            } while (seen.contains(page.id));
        } else if (seen.contains(page.id)) {
            return stop(Kind::InvalidResult,
                        QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                                    "loader 返回了重复 PageId"));
        }
        seen.insert(page.id);
        // Page and asset fill each other's gaps, the page first. With DPI 0 on the page and 200 on
        // the asset both end at 200; with 150 and 0 both end at 150; with neither known both get
        // 300.
        if (!page.pixelSize.isValid()) {
            page.pixelSize = page.imageAsset.size;
        }
        if (page.imageAsset.size.isEmpty()) {
            page.imageAsset.size = page.pixelSize;
        }
        if (page.dpi < 1) {
            page.dpi = page.imageAsset.dpi > 0 ? page.imageAsset.dpi : 300;
        }
        if (page.imageAsset.dpi < 1) {
            page.imageAsset.dpi = page.dpi;
        }
    }

    WorkspaceSnapshot snapshot;
    snapshot.workspaceId = request.operation.workspaceId;
    snapshot.generation = request.operation.generation;
    // Kind and path are taken as a pair, from the loader if it names a path and otherwise from the
    // request, so they describe the same source. The request's own path goes before the first
    // listed image.
    if (!result.sourcePath.isEmpty()) {
        snapshot.sourceKind = result.sourceKind;
        snapshot.sourcePath = result.sourcePath;
    } else {
        snapshot.sourceKind = snapshotKindForRequest(request.request.kind);
        snapshot.sourcePath = !request.request.sourcePath.isEmpty() ? request.request.sourcePath
            : request.request.imagePaths.isEmpty()                  ? QString()
                                                                    : request.request.imagePaths.first();
    }
    snapshot.capabilityA = result.capabilityA;
    snapshot.capabilityB = result.capabilityB;
    snapshot.capabilityC = result.capabilityC;
    snapshot.editable = result.editable;
    snapshot.needsMaterialization = result.needsMaterialization;
    snapshot.textLayer = result.textLayer;
    snapshot.pages = result.pages;
    // With 5 pages a requested index of 9 becomes 4, and -1 becomes 0.
    const qsizetype initial
        = std::clamp<qsizetype>(request.request.initialPageIndex, 0, snapshot.pages.size() - 1);
    snapshot.currentPageId = snapshot.pages.at(initial).id;

    QString error;
    if (!workspace.reset(snapshot, &error)) {
        return stop(Kind::Failed, error);
    }
    // A copy, because the sink calls below may change the workspace while the remaining steps
    // still describe the document just loaded.
    const WorkspaceSnapshot loaded = workspace.snapshot();
    if (state->sink != nullptr) {
        state->sink->documentLoaded(handle, loaded);
    }
    // documentLoaded() may have destroyed the controller. The local shared pointer keeps the state
    // alive, and the destructor's cleared fields show here that nothing more may be sent.
    if (!state->accepting || state->sink == nullptr) {
        return;
    }
    if (result.textProbeResumePage > 0 && !result.textLayer) {
        state->sink->textProbeDeferred(loaded.workspaceId, loaded.generation, loaded.sourcePath,
                                       result.textProbeResumePage);
    }
    // One page that is not materialised is enough to ask for a plan, even when the loader did not
    // set needsMaterialization.
    const bool coldPages = std::any_of(loaded.pages.cbegin(), loaded.pages.cend(), [](const PageRecord& page) {
        return page.materializationState != static_cast<int>(doc::domain::PageMaterializationState::Materialized);
    });
    if (loaded.needsMaterialization || coldPages) {
        WorkspaceMaterializationPlan plan{request.requestToken, loaded.workspaceId, loaded.generation, {}};
        if (!loaded.currentPageId.isNull()) {
            plan.pageIds.append(loaded.currentPageId);
        }
        // The plan lists every page, materialised or not. For pages A, B, C with B current the
        // order is B, A, C.
        for (const PageRecord& page : loaded.pages) {
            if (page.id != loaded.currentPageId) {
                plan.pageIds.append(page.id);
            }
        }
        state->sink->materializationRequested(plan);
    }
    // Opened goes out last, after the document and its plan have been handed over.
    if (state->accepting) {
        stop(Kind::Opened, {});
    }
}

} // namespace

// Workspace, executor, sink and registry are kept as plain pointers and must outlive the
// controller. The loader is shared, because a running task may still need it after the controller
// is gone.
WorkspaceSessionController::WorkspaceSessionController(EditWorkspace& workspace,
                                                       std::shared_ptr<WorkspaceDocumentLoader> loader,
                                                       WorkspaceLoadTaskExecutor& executor,
                                                       WorkspaceSessionEventSink& sink, OperationRegistry& registry)
    : state_(std::make_shared<SharedState>())
{
    state_->workspace = &workspace;
    state_->loader = std::move(loader);
    state_->executor = &executor;
    state_->sink = &sink;
    state_->registry = &registry;
}

// accepting drops first, so a call that comes back during the teardown returns early. The pointers
// are then cleared because a method further up the stack may still hold this state and test them.
WorkspaceSessionController::~WorkspaceSessionController()
{
    const std::shared_ptr<SessionState> state = std::move(state_);
    if (!state) {
        return;
    }
    state->accepting = false;
    if (state->pending) {
        cancelFlag(*state->pending);
        if (state->registry != nullptr) {
            state->registry->cancel(state->pending->operation);
        }
        state->pending.reset();
    }
    state->workspace = nullptr;
    state->executor = nullptr;
    state->sink = nullptr;
    state->registry = nullptr;
    state->loader.reset();
}

WorkspaceOpenHandle WorkspaceSessionController::open(const WorkspaceOpenRequest& request)
{
    const std::shared_ptr<SessionState> state = state_;
    if (!state) {
        return {};
    }
    if (!state->accepting || !request.isValid() || !state->loader || state->workspace == nullptr
        || state->executor == nullptr || state->sink == nullptr || state->registry == nullptr) {
        // No token has been drawn yet, so the message carries an empty handle.
        if (state->accepting && state->sink != nullptr) {
            report(*state, Kind::Rejected, {});
        }
        return {};
    }
    if (state->pending) {
        cancelFlag(*state->pending);
    }
    const WorkspaceSnapshot& current = state->workspace->snapshot();
    const WorkspaceId previousId = current.workspaceId;
    const quint64 previousGeneration = current.generation;
    // Token 0 marks an invalid handle, so a counter that wraps to 0 moves on to 1. The generation
    // below skips 0 in the same way.
    if (++state->nextRequestToken == 0) {
        ++state->nextRequestToken;
    }
    const quint64 token = state->nextRequestToken;
    quint64 generation = previousGeneration + 1;
    if (generation == 0) {
        generation = 1;
    }
    // The generation follows the loaded workspace, not the last attempt: two quick opens over
    // generation 4 both ask for 5 and differ by workspace id, token and operation.
    const OperationContext context = state->registry->begin(
        OperationKind::WorkspaceOpen, QStringLiteral("workspace-session:open"), WorkspaceId::create(), generation);
    if (!context.isValid()) {
        report(*state, Kind::Rejected, {token, context});
        return {};
    }
    WorkspaceLoadRequest load;
    load.requestToken = token;
    load.operation = context;
    load.request = request;
    load.previousWorkspaceId = previousId;
    load.previousGeneration = previousGeneration;
    load.cancellation = std::make_shared<WorkspaceOpenCancellation>();
    // Must be set before publishState(), which reads it, and before submit(), since a result
    // delivered during that call would otherwise match nothing and be dropped.
    state->pending = load;
    publishState(*state);

    // The sink may have cancelled, opened something else or destroyed the controller during
    // publishState(). accepting is tested first because the destructor clears the registry pointer
    // used at the end.
    if (!state->accepting || state->executor == nullptr || !isPending(*state, load)
        || !state->registry->isCurrent(context)) {
        return {};
    }
    std::shared_ptr<WorkspaceDocumentLoader> loader = state->loader;
    // Works on copies and never touches the shared state, so it can run on another thread. The
    // cancellation flag is shared through its pointer and stays visible to the loader.
    auto task = [load, loader]() -> WorkspaceLoadResult {
        try {
            return loader->load(load);
        } catch (const std::exception& e) {
            WorkspaceLoadResult failed;
            // The ids are repeated so that completeOpen() accepts the result as its own and
            // reports Failed with this text, not InvalidResult.
            failed.requestToken = load.requestToken;
            failed.operationId = load.operation.operationId;
            failed.message = QString::fromUtf8(e.what());
            return failed;
        } catch (...) {
            WorkspaceLoadResult failed;
            failed.requestToken = load.requestToken;
            failed.operationId = load.operation.operationId;
            failed.message = QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                                         "文档 loader 抛出未知异常");
            return failed;
        }
    };
    // SharedState has no lock, so the executor has to deliver this callback on the GUI thread.
    auto callback = [weak = std::weak_ptr<SessionState>(state), load](WorkspaceLoadResult result) {
        completeOpen(weak, load, std::move(result));
    };
    bool accepted = false;
    QString refusal;
    try {
        // An exception leaves accepted false, so it is handled like a plain refusal, with its text
        // as the reason.
        accepted = state->executor->submit(std::move(task), std::move(callback));
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    } catch (...) {
        refusal = QCoreApplication::translate("Quillo::doc-app/controllers/workspace_session_controller",
                                              "打开任务执行器提交时抛出未知异常");
    }
    if (!state->accepting || state->registry == nullptr) {
        return {};
    }
    const WorkspaceOpenHandle handle{token, context};
    if (!accepted) {
        cancelFlag(load);
        state->registry->cancel(context);
        // A newer open may have taken the pending slot during submit(); only this request's own
        // entry may be cleared.
        if (isPending(*state, load)) {
            state->pending.reset();
        }
        report(*state, Kind::SubmitFailed, handle, refusal);
        publishState(*state);
        return {};
    }
    return handle;
}

bool WorkspaceSessionController::cancelOpen()
{
    const std::shared_ptr<SessionState> state = state_;
    if (!state || !state->accepting || !state->pending) {
        return false;
    }
    // Copied because the pending entry is cleared before the report that needs its handle. A
    // result that arrives later no longer matches and is dropped, so the user is told of the
    // cancel once.
    const WorkspaceLoadRequest pending = *state->pending;
    cancelFlag(pending);
    if (state->registry != nullptr) {
        state->registry->cancel(pending.operation);
    }
    state->pending.reset();
    report(*state, Kind::Cancelled, handleOf(pending));
    publishState(*state);
    return true;
}

} // namespace doc::app
