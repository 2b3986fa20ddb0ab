#include "doc-app/facade/edit_workspace_facade_state.h"

#include <QCoreApplication>

namespace doc::app {

EditActionResult EditWorkspaceFacade::undo()
{
    const std::shared_ptr<State> s = state;
    // Without an open workspace the history is empty, and this answers.
    if (!s || !s->workspace.canUndo()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_history", "当前没有可撤销的编辑"));
    }
    QString error;
    if (!s->workspace.undo(&error)) {
        return EditActionResult::refused(
            error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_history", "撤销失败")
                : error);
    }
    reconcileAfterDocumentChange(*s);
    // The step may bring back a page that still needs its image.
    prioritizeMaterialization(s, s->snapshot().currentPageId);
    publishState(s);
    return EditActionResult::accepted();
}

EditActionResult EditWorkspaceFacade::redo()
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->workspace.canRedo()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_history", "当前没有可恢复的编辑"));
    }
    QString error;
    if (!s->workspace.redo(&error)) {
        return EditActionResult::refused(
            error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_history", "恢复失败")
                : error);
    }
    reconcileAfterDocumentChange(*s);
    // The step may bring back a page that still needs its image.
    prioritizeMaterialization(s, s->snapshot().currentPageId);
    publishState(s);
    return EditActionResult::accepted();
}

EditActionResult EditWorkspaceFacade::resetToOriginal()
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_history", "当前没有打开的编辑工作区"));
    }
    QString error;
    if (!s->workspace.resetToOriginal(&error)) {
        return EditActionResult::refused(
            error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_history",
                                                          "恢复初始状态失败")
                            : error);
    }
    reconcileAfterDocumentChange(*s);
    // The step may bring back a page that still needs its image.
    prioritizeMaterialization(s, s->snapshot().currentPageId);
    publishState(s);
    return EditActionResult::accepted();
}

} // namespace doc::app
