/*
 * Turns the facade's State into the WorkspaceViewState handed to the observer, and prunes preview
 * data that no longer matches the current page. Publishing keeps a fixed order:
 * refreshPreviewCaches cancels outdated reads and clears their slots, buildViewState then puts
 * together a new view, and the observer is called last. The flags for running work are derived
 * from the operation list each time, so nothing here has to be reset when an operation ends. A
 * state that is no longer alive publishes nothing.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-imaging/geometry_mapping.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace doc::app {

namespace {

using doc::domain::PageMaterializationState;

bool isRunning(const QList<OperationContext>& running, std::initializer_list<OperationKind> kinds)
{
    for (const OperationContext& context : running) {
        for (OperationKind kind : kinds) {
            if (context.kind == kind) {
                return true;
            }
        }
    }
    return false;
}

// The tool preview belongs to what the user sees: the current page of the
// open workspace at its current image.
bool statusDesignatesCurrentPage(const ImageEditStatus& status, const EditWorkspace& workspace)
{
    // Preview id 0 counts as no preview at all.
    if (status.previewId == 0 || !workspace.isOpen()) {
        return false;
    }
    const WorkspaceSnapshot& snapshot = workspace.snapshot();
    if (status.workspaceId != snapshot.workspaceId || status.generation != snapshot.generation
        || status.pageId != snapshot.currentPageId) {
        return false;
    }
    // The page may have changed since the preview was made: a status for image revision 4 is
    // refused once the page is at revision 5. A current page that is not in the snapshot is
    // refused too.
    const PageRecord* page = snapshot.findPage(snapshot.currentPageId);
    return page != nullptr && page->imageRevision == status.imageRevision;
}

// Judges by name alone, ignoring case: "scan.TIFF" passes, while "scan.jpg.tmp" fails because only
// the part after the last dot counts.
bool isImageFileSuffix(const QString& path)
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("bmp"), QStringLiteral("tif"),  QStringLiteral("tiff")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// Why the captured document may not be written back into the session's
// files now; empty when it may.
QString captureSaveBlockedReason(const EditWorkspaceFacade::State& state, bool capturePending)
{
    // The first check that applies supplies the message, so the order of the checks decides which
    // reason the user reads.
    if (!state.captureSessions) {
        return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_view",
                                           "采集会话保存服务不可用");
    }
    if (state.captureRunning || capturePending) {
        return QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_view",
            "采集仍在进行或页面仍在处理；已就绪页面可以编辑，采集结束并完成自动保存后可保存");
    }
    if (state.captureSaving) {
        return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_view",
                                           "正在自动保存采集页面，完成后可保存");
    }
    const QList<PageRecord>& pages = state.snapshot().pages;
    // Comparing the sizes first keeps the loop from reading past the end of the baseline. With
    // baseline A, B, C and pages A, C, B the loop stops at index 1 and the save is blocked.
    bool sameOrder = pages.size() == state.captureBaselineOrder.size();
    for (qsizetype i = 0; sameOrder && i < pages.size(); ++i) {
        sameOrder = pages.at(i).id == state.captureBaselineOrder.at(i);
    }
    if (!sameOrder) {
        return QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_view",
            "页面已插入、删除或重新排序，不能覆盖原采集文件，请导出 PDF/OFD 或将图片另存到新文件夹");
    }
    // One unsuitable page blocks the whole save. A page without a recorded path yields an empty
    // string here, and a relative path is refused because it would depend on the process's working
    // directory.
    for (const PageRecord& page : pages) {
        const QString path = state.capturePagePaths.value(page.id.uuid);
        if (path.isEmpty() || QFileInfo(path).isRelative() || !isImageFileSuffix(path)) {
            return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_view",
                                               "采集文件尚未保存成功");
        }
        if (!state.captureBaselineFingerprints.contains(page.id)) {
            return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_view",
                                               "采集页面保存基线尚未就绪");
        }
    }
    // buildViewState reads the empty string as permission to save, so any new check must return a
    // non-empty text.
    return {};
}

} // namespace

void EditWorkspaceFacade::setObserver(EditWorkspaceFacadeObserver* observer)
{
    // The local copy keeps the state in existence during the callback, even if the observer drops
    // the facade from inside it.
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive) {
        return;
    }
    s->observer = observer;
    refreshPreviewCaches(*s);
    // A new observer gets the complete state at once instead of waiting for the next change; null
    // only detaches the old one.
    if (observer != nullptr) {
        observer->workspaceStateChanged(buildViewState(*s));
    }
}

WorkspaceViewState EditWorkspaceFacade::currentState() const
{
    // Reads the state as it stands, without refreshing the preview caches or notifying anybody.
    return state ? buildViewState(*state) : WorkspaceViewState{};
}

void EditWorkspaceFacade::publishState()
{
    publishState(state);
}

void EditWorkspaceFacade::publishEvent(const doc::ui::EditUiEvent& event)
{
    publishEvent(state, event);
}

void EditWorkspaceFacade::publishState(const std::shared_ptr<State>& state)
{
    if (!state || !state->alive) {
        return;
    }
    // Done even with no observer set, so that reads for a page no longer shown are still
    // cancelled.
    refreshPreviewCaches(*state);
    if (state->observer != nullptr) {
        state->observer->workspaceStateChanged(buildViewState(*state));
    }
}

void EditWorkspaceFacade::publishEvent(const std::shared_ptr<State>& state, const doc::ui::EditUiEvent& event)
{
    if (!state || !state->alive || state->observer == nullptr) {
        return;
    }
    // The observer gets a copy, so the event stays intact if its handler changes or destroys the
    // object the caller's reference points to.
    const doc::ui::EditUiEvent copy = event;
    state->observer->workspaceEventOccurred(copy);
}

void EditWorkspaceFacade::publishStateThenEvent(const std::shared_ptr<State>& state,
                                                const doc::ui::EditUiEvent& event)
{
    if (!state || !state->alive) {
        return;
    }
    // Remembered before the state goes out, because the handler may call setObserver.
    EditWorkspaceFacadeObserver* const observer = state->observer;
    publishState(state);
    // An observer replaced from inside the state notification never gets
    // the event meant for the one before.
    if (state->alive && observer != nullptr && state->observer == observer) {
        publishEvent(state, event);
    }
}

WorkspaceViewState EditWorkspaceFacade::buildViewState(const State& state)
{
    WorkspaceViewState view;
    view.snapshot = state.snapshot();
    view.thumbnails = state.thumbnailCache;
    view.runningOperations = state.operations.runningOperations();
    view.documentOpen = state.workspaceOpen();
    const QList<OperationContext>& running = view.runningOperations;
    view.opening = isRunning(running, {OperationKind::WorkspaceOpen});

    const bool fromCapture = view.documentOpen && !state.captureSessionId.isNull();
    if (fromCapture) {
        // Capture stays pending after the scan itself has stopped until each page is materialised:
        // with three pages and one still unfinished, pending is true and saving stays blocked.
        bool pending = state.captureRunning;
        for (const PageRecord& page : view.snapshot.pages) {
            pending = pending || page.materializationState != static_cast<int>(PageMaterializationState::Materialized);
        }
        view.capturePending = pending;
        view.captureDocumentPath = state.captureDocumentPath;
        view.capturePagePaths = state.capturePagePaths;
        view.captureSaving = state.captureSaving;
        view.captureSaveBlockedReason = captureSaveBlockedReason(state, pending);
        view.captureSaveAllowed = view.captureSaveBlockedReason.isEmpty();
    }
    if (view.documentOpen) {
        // Captured pages have an output directory in place of a source document, so that is the
        // path shown for them.
        view.displayPath = fromCapture ? state.captureOutputDirectory : view.snapshot.sourcePath;
    }
    view.fromCaptureSession = fromCapture;
    view.captureSaveChecked = fromCapture;

    view.imageEditRunning = isRunning(running, {OperationKind::ImagePreview, OperationKind::ImageApply});
    view.annotationEditRunning = isRunning(running, {OperationKind::AnnotationAssets});
    view.batchRunning = isRunning(running, {OperationKind::DocumentBatch, OperationKind::BlankPages});
    view.recognitionRunning =
        isRunning(running, {OperationKind::PageText, OperationKind::SelectionText, OperationKind::PageBarcodes});
    view.pageStructureRunning = isRunning(running, {OperationKind::PageStructure});
    view.saving = isRunning(running, {OperationKind::Save});
    view.exporting = isRunning(running, {OperationKind::Export});

    if (state.imageEdit) {
        // The status is moved into the view only if it belongs to the current page; otherwise the
        // view keeps its default status and shows no preview of another page.
        ImageEditStatus status = state.imageEdit->status();
        if (statusDesignatesCurrentPage(status, state.workspace)) {
            view.imageEditStatus = std::move(status);
        }
    }
    view.hasUnsavedChanges = state.workspace.hasUnsavedChanges();
    view.canUndo = state.workspace.canUndo();
    view.canRedo = state.workspace.canRedo();
    view.undoDescription = state.workspace.undoDescription();
    view.redoDescription = state.workspace.redoDescription();
    return view;
}

// Each slot remembers the key it was filled for. A key that differs from the one computed now
// means the content is outdated, so its read is cancelled and the slot emptied; loading the new
// content is not done here.
void EditWorkspaceFacade::refreshPreviewCaches(State& state)
{
    if (!state.imageReadService) {
        return;
    }
    const WorkspaceSnapshot& snapshot = state.snapshot();
    const PageRecord* current = state.workspaceOpen() ? snapshot.findPage(snapshot.currentPageId) : nullptr;

    // No open page, or one not yet materialised, gives an empty key, which clears a filled slot.
    const QString pageKey = current != nullptr && isMaterializedPage(*current) ? pagePreviewKey(snapshot, *current)
                                                                               : QString();
    if (state.pagePreviewSlot.key != pageKey) {
        // The cancel must come before the reset, which wipes the ticket.
        state.cancelRead(state.pagePreviewSlot.ticket);
        state.pagePreviewSlot = {};
    }

    QString toolKey;
    if (state.imageEdit) {
        const ImageEditStatus status = state.imageEdit->status();
        if (status.state == ImagePreviewState::Ready && status.result
            && doc::imaging::isValidMappedImageAsset(*status.result)
            && statusDesignatesCurrentPage(status, state.workspace)) {
            // The preview id is part of the key, so a second preview with identical pixels, and
            // therefore the same hash, still replaces the first.
            toolKey = status.result->asset.hash + QString::number(status.previewId);
        }
    }
    if (state.imageToolPreviewSlot.key != toolKey) {
        state.cancelRead(state.imageToolPreviewSlot.ticket);
        state.imageToolPreviewSlot = {};
    }

    QString scope;
    QSet<QString> keep;
    if (current != nullptr) {
        scope = annotationScopeKey(snapshot, current->id);
        for (const auto& annotation : current->annotations.objects) {
            if (doc::domain::isNonBlank(annotation.imageAsset.hash)) {
                keep.insert(annotation.imageAsset.hash);
            }
        }
    }
    // After a change of scope everything is dropped, even an image whose hash also occurs on the
    // new page.
    const bool sameScope = scope == state.annotationImageScope;
    for (auto it = state.annotationImageTickets.begin(); it != state.annotationImageTickets.end();) {
        if (sameScope && keep.contains(it.key())) {
            ++it;
            continue;
        }
        // Only tickets that are no longer needed are cancelled; erase returns the next position,
        // so the loop advances in one place per branch.
        state.cancelRead(it.value());
        it = state.annotationImageTickets.erase(it);
    }
    for (auto it = state.annotationImages.begin(); it != state.annotationImages.end();) {
        it = sameScope && keep.contains(it.key()) ? std::next(it) : state.annotationImages.erase(it);
    }
    // Stored last, since the comparison above needs the previous scope.
    state.annotationImageScope = scope;
}

} // namespace doc::app
