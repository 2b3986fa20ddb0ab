/*
 * Moves and deletes pages by applying one named edit command to the workspace, and repairs
 * dependent state after the document has changed. Both edits need an open, editable workspace and
 * report a refusal with a reason instead of changing anything. Deletion then reconciles
 * materialisation, thumbnails, image preview and recognition before it publishes the new state.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/edit_command.h"
#include "doc-app/workspace/page_load_state.h"

#include <QCoreApplication>

namespace doc::app {

// A move keeps the same set of pages, so unlike deletePages it publishes without
// reconcileAfterDocumentChange.
EditActionResult EditWorkspaceFacade::movePages(const PageId& page, const PageId& beforePage)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_order", "当前没有打开的编辑工作区"));
    }
    if (!s->snapshot().editable) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_order", "当前文档不允许调整页序"));
    }
    // The command itself refuses a page or anchor that is not there.
    QString error;
    if (!s->workspace.applyCommand(
            EditCommand{
                QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_order", "移动页面"),
                PageMove{page, beforePage}},
            &error)) {
        return EditActionResult::refused(
            error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_order", "移动页面失败")
                : error);
    }
    publishState(s);
    return EditActionResult::accepted();
}

EditActionResult EditWorkspaceFacade::deletePages(const QList<PageId>& pages, const PageId& preferredCurrentPage,
                                                  const QString& historyName)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_order", "当前没有打开的编辑工作区"));
    }
    if (!s->snapshot().editable) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_page_order", "当前文档不允许删除页面"));
    }
    // A name made only of spaces counts as no name. The default follows the count: one page gets
    // the single-page text, three pages the batch text.
    QString name = historyName.trimmed();
    if (name.isEmpty()) {
        name = pages.size() == 1
                   ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_order", "删除页面")
                   : QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_order",
                                                 "批量删除页面");
    }
    QString error;
    if (!s->workspace.applyCommand(EditCommand{name, PageDeletion{pages, preferredCurrentPage}}, &error)) {
        return EditActionResult::refused(
            error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_page_order", "删除页面失败")
                : error);
    }
    // Reconciling comes before publishing, so listeners do not first receive a state that still
    // has leftovers of the deleted pages.
    reconcileAfterDocumentChange(*s);
    publishState(s);
    return EditActionResult::accepted();
}

// Must run after the command has been applied, because it works from the snapshot as it stands
// then. Commits of page splits and merges use it too.
void EditWorkspaceFacade::reconcileAfterDocumentChange(State& s)
{
    // A history snapshot may have frozen a page while it was being
    // materialised; brought back without a job behind it, the page would be
    // skipped by the queue for ever. It goes back to cold.
    if (s.materialization) {
        const WorkspaceSnapshot& snapshot = s.snapshot();
        // Ids are gathered first and handled afterwards, so the page list is not being iterated
        // while the workspace is handed over for change. A page in Materializing that still has a
        // running job is left alone.
        QList<PageId> orphaned;
        for (const PageRecord& page : snapshot.pages) {
            if (page.materializationState == static_cast<int>(doc::domain::PageMaterializationState::Materializing)
                && !s.materialization->isRunning(page.id)) {
                orphaned.append(page.id);
            }
        }
        for (const PageId& id : orphaned) {
            // The page's present image revision is passed with the workspace id and generation, so
            // the request names the page exactly as it stands now.
            validatePageLoadTarget(s.workspace, snapshot.workspaceId, snapshot.generation, id,
                                   snapshot.findPage(id)->imageRevision,
                                   static_cast<unsigned int>(doc::domain::PageMaterializationState::Cold));
        }
    }
    pruneUnreferencedThumbnails(s);
    cancelStaleImagePreview(s);
    if (s.recognition) {
        s.recognition->discardStaleOperations();
    }
}

} // namespace doc::app
