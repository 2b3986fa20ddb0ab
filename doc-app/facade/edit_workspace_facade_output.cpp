/*
 * Turns the open edit workspace into frozen output snapshots for preview and printing, and cancels
 * output work in progress. Both capture methods pass the same gates in order: a live state with an
 * asset store and an open workspace, then a matching workspace id and generation, then the domain
 * builder. A print of selected pages builds from a reduced copy of the workspace instead. A
 * refusal comes back as an empty result with its reason in error. Cancelling acts on the save
 * preparation, the capture save and the running jobs, all held in the shared State.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/error_text.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

using doc::domain::OutputSnapshotBuildResult;

// Gives the checks below the same failure form as the domain builder, so capturePrintSnapshot can
// report both through one error branch.
OutputSnapshotBuildResult failedBuild(const QString& error)
{
    OutputSnapshotBuildResult build;
    build.error = error;
    return build;
}

// The listed pages of the workspace, in request order, as their own output
// document; it carries the fingerprint of the whole workspace.
OutputSnapshotBuildResult buildSelectedOutputWorkspace(const WorkspaceSnapshot& snapshot,
                                                       const WorkspacePrintRequest& request)
{
    if (request.pageIds.isEmpty()) {
        return failedBuild(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                       "选页打印请求没有目标页面"));
    }
    // Revisions are optional: an empty list skips the check, otherwise entry i belongs to page i.
    // Three pages with two revisions are refused here, which also keeps the at(i) in the loop
    // within range.
    if (!request.expectedRevisions.isEmpty() && request.expectedRevisions.size() != request.pageIds.size()) {
        return failedBuild(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                       "打印页面版本与 PageId 数量不一致"));
    }
    // Copying the snapshot keeps the other workspace fields; only the page list is rebuilt. Asking
    // for the fifth and then the second page of ten gives a two-page document that starts with the
    // fifth.
    WorkspaceSnapshot selected = snapshot;
    selected.pages.clear();
    QSet<PageId> seen;
    for (qsizetype i = 0; i < request.pageIds.size(); ++i) {
        const PageId& id = request.pageIds.at(i);
        if (id.isNull() || seen.contains(id)) {
            return failedBuild(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                           "打印请求包含空或重复 PageId"));
        }
        seen.insert(id);
        const PageRecord* page = snapshot.findPage(id);
        if (page == nullptr) {
            return failedBuild(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                           "打印目标页面已不存在"));
        }
        // A page whose image revision moved on since the request was made stops the whole print,
        // rather than printing pixels the caller did not ask for.
        if (!request.expectedRevisions.isEmpty() && request.expectedRevisions.at(i) != page->imageRevision) {
            return failedBuild(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                           "打印目标页面像素版本已更新"));
        }
        selected.pages.append(*page);
    }
    // The current page has to be one of the selected pages; if it was left out, the first
    // requested page takes its place. The list cannot be empty here, because that case returned at
    // the top.
    if (!seen.contains(snapshot.currentPageId)) {
        selected.currentPageId = request.pageIds.first();
    }
    OutputSnapshotBuildResult build = doc::domain::buildOutputDocumentSnapshot(selected);
    if (build.isReady()) {
        // The built snapshot is not edited in place: a copy receives the fingerprint and then
        // replaces it, so any other holder of the built object sees no change.
        auto whole = std::make_shared<doc::domain::OutputDocumentSnapshot>(*build.snapshot);
        whole->workspaceFingerprint = snapshot.workspaceFingerprint;
        build.snapshot = std::move(whole);
    }
    return build;
}

} // namespace

// Drops jobs that are invalid or whose operation is in any state but Running. The operation
// registry decides this, not the job itself.
void EditWorkspaceFacade::pruneOutputJobs(State& s)
{
    s.runningOutputJobs.removeIf([&s](const OutputJob& job) {
        return !job.isValid() || s.operations.state(job.context.operationId) != OperationState::Running;
    });
}

// Does nothing without a state or an output service. A job whose operation still counts as Running
// after its cancel call stays in the list until a later prune.
void EditWorkspaceFacade::cancelOutputs(const std::shared_ptr<State>& s)
{
    if (!s || !s->output) {
        return;
    }
    if (s->savePreparation) {
        // The context is copied out first because reset() lets go of the preparation that holds
        // it, and abandonSafeLeaveSave still needs it afterwards.
        const OperationContext dropped = s->savePreparation->context;
        s->operations.cancel(dropped);
        s->savePreparation.reset();
        abandonSafeLeaveSave(s, dropped);
    }
    if (s->pendingCaptureSave && s->exportCoordinator) {
        s->exportCoordinator->cancel();
    }
    for (const OutputJob& job : std::as_const(s->runningOutputJobs)) {
        s->output->cancel(job);
    }
    pruneOutputJobs(*s);
}

OutputPreviewResult EditWorkspaceFacade::captureOutputSnapshot(const OutputPreviewRequest& request, QString* error)
{
    clearError(error);
    // The local shared_ptr keeps the State alive to the end of the call, even if the facade's own
    // pointer is replaced meanwhile.
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->assetStore || !s->workspaceOpen()) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                    "当前没有可输出的编辑工作区"));
        return {};
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                    "输出页面请求属于旧工作区或旧代际"));
        return {};
    }
    const OutputSnapshotBuildResult build = doc::domain::buildOutputDocumentSnapshot(s->snapshot());
    if (build.isReady()) {
        return renderOutputPreview(*build.snapshot, *s->assetStore, request, error);
    }
    // Pages still being prepared get their own message, since the caller can simply retry. Other
    // failures pass on the builder's text, or a general one if it gave none.
    if (build.needsMaterialization()) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                    "输出所需页面仍在后台准备，请稍后重试"));
    } else {
        failWith(error, build.error.isEmpty()
                            ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                          "无法捕获完整的输出快照")
                            : build.error);
    }
    return {};
}

WorkspacePrintSnapshot EditWorkspaceFacade::capturePrintSnapshot(const WorkspacePrintRequest& request, QString* error)
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->assetStore || !s->workspaceOpen()) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                    "当前没有可打印的编辑工作区"));
        return {};
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                    "打印请求属于旧工作区或旧代际"));
        return {};
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    OutputSnapshotBuildResult build;
    // Scope 0 prints the whole workspace, 1 the listed pages, and 2 is refused with its own
    // message. Another value leaves build as constructed, so the checks after the switch decide
    // what is reported.
    switch (request.scope) {
    case 0:
        build = doc::domain::buildOutputDocumentSnapshot(snapshot);
        break;
    case 1:
        build = buildSelectedOutputWorkspace(snapshot, request);
        break;
    case 2:
        build = failedBuild(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output", "打印快照捕获范围无效"));
        break;
    default:
        break;
    }
    if (build.isReady()) {
        // The source may be rendered only while it still holds exactly what
        // the workspace shows: unchanged since loading and not overwritten
        // by a save since (an undo after a save returns to the loaded state
        // while the file holds the saved edit).
        return WorkspacePrintSnapshot::create(build.snapshot, s->assetStore, request, canPrintFromSource(snapshot),
                                              error);
    }
    if (build.needsMaterialization()) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                    "打印所需页面仍在后台准备，请稍后重试"));
    } else if (!build.error.isEmpty()) {
        failWith(error, build.error);
    } else {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_output",
                                                    "无法捕获完整的打印快照"));
    }
    return {};
}

} // namespace doc::app
