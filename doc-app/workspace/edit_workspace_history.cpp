/*
 * Applies edits, undo, redo and reset to a workspace by preparing a full candidate state and
 * handing it to publish in one call. An edit becomes a draft snapshot, gets its revisions and
 * fingerprints, and is stored as a history entry with the state before and after it. Undo, redo
 * and reset share publishHistoryMove, which takes a stored snapshot and carries over the facts
 * that belong to the live state. The cursor counts the applied entries: the one at cursor - 1 is
 * undone next, the one at cursor is redone next.
 */
#include "doc-app/workspace/edit_workspace.h"

#include "doc-app/workspace/error_text.h"
#include "doc-domain/output/output_document_snapshot.h"

#include <QCoreApplication>

namespace doc::app {

QString EditWorkspace::undoDescription() const
{
    // A cursor of 0 means nothing is left to undo and gives an empty name; with a cursor of 3 the
    // name comes from index 2.
    if (historyCursor_ < 1 || historyCursor_ > history_.size()) {
        return {};
    }
    return history_.at(historyCursor_ - 1).name;
}

QString EditWorkspace::redoDescription() const
{
    if (!canRedo()) {
        return {};
    }
    return history_.at(historyCursor_).name;
}

bool EditWorkspace::hasUnsavedChanges() const
{
    // Compares fingerprints instead of counting edits, so undoing back to the saved state reports
    // no unsaved changes.
    return isOpen() && current_.workspaceFingerprint != current_.savedFingerprint;
}

void EditWorkspace::markSaved(const QByteArray& fingerprint)
{
    // A value that is not a SHA-256 digest is ignored without notice and the earlier saved mark
    // stays.
    if (isOpen() && doc::domain::isSha256Digest(fingerprint)) {
        current_.savedFingerprint = fingerprint;
    }
}

bool EditWorkspace::applyCommand(const EditCommand& command, QString* error)
{
    clearError(error);
    if (!isOpen()) {
        return failWith(error, QStringLiteral("No edit workspace is open"));
    }
    QSet<PageId> introduced;
    if (!collectIntroducedPageIds(*this, command, &introduced, error)) {
        return false;
    }
    // Undo does not release ids, since history moves pass registeredPageIds_ on unchanged. A page
    // id that was added and then undone is therefore still refused here.
    for (const PageId& id : std::as_const(introduced)) {
        if (registeredPageIds_.contains(id)) {
            return failWith(error, QStringLiteral("PageId was already used in this workspace: %1").arg(id.toString()));
        }
    }
    WorkspaceSnapshot draft = current_;
    if (!applyEditCommandToDraft(*this, command, &draft, error)) {
        return false;
    }
    QSet<PageId> pageIds = registeredPageIds_ + introduced;
    // Revisions are drawn from a local copy of the clock, so a command that fails later uses none
    // up.
    quint64 clock = revisionClock_;
    if (!reconcileRevisions(&draft, &clock, error)) {
        return false;
    }
    // The command may have removed the page being shown; the view then falls back to the first
    // page, or to a null id when no page is left.
    if (draft.currentPageId.isNull() || draft.findPage(draft.currentPageId) == nullptr) {
        draft.currentPageId = draft.pages.isEmpty() ? PageId() : draft.pages.first().id;
    }
    updateFingerprints(draft);

    // A command without visible effect succeeds but adds no history entry, leaves changeCount_
    // alone and keeps the entries that can still be redone.
    if (draft.workspaceFingerprint == current_.workspaceFingerprint) {
        if (introduced.isEmpty()) {
            return true;
        }
        // The ids are used up even though nothing visible changed, so they
        // can never come back with other content.
        return publish(current_, initial_, history_, historyCursor_, revisionClock_, usedWorkspaceIds_,
                       std::move(pageIds), error);
    }

    QList<HistoryEntry> history = history_;
    // A new edit discards the redo branch: with five entries and a cursor of 3, the entries at
    // index 4 and 3 go.
    while (historyCursor_ < history.size()) {
        history.removeLast();
    }
    history.append(HistoryEntry{command.historyName, std::make_shared<const WorkspaceSnapshot>(current_),
                                std::make_shared<const WorkspaceSnapshot>(draft)});
    // One entry was appended, so dropping one is enough. With a limit of 3 and 3 applied entries,
    // the list grows to 4, loses its oldest and the cursor ends at 3.
    if (history.size() > historyLimit_) {
        history.removeFirst();
    }
    const int cursor = static_cast<int>(history.size());
    if (!publish(std::move(draft), initial_, std::move(history), cursor, clock, usedWorkspaceIds_, std::move(pageIds),
                 error)) {
        return false;
    }
    ++changeCount_;
    return true;
}

bool EditWorkspace::publishHistoryMove(const WorkspaceSnapshot& targetSource, int newCursor, QString* error)
{
    WorkspaceSnapshot target = targetSource;
    quint64 clock = revisionClock_;
    if (!reconcileRevisions(&target, &clock, error)) {
        return false;
    }
    // A save may have happened after the target state was recorded, so its own saved mark can be
    // out of date. The live mark is what hasUnsavedChanges must compare with.
    target.savedFingerprint = current_.savedFingerprint;
    target.originalFingerprint = initial_.originalFingerprint;
    // Learnt from the source after the load; older states may predate it.
    target.textLayer = current_.textLayer;
    if (!publish(std::move(target), initial_, history_, newCursor, clock, usedWorkspaceIds_, registeredPageIds_,
                 error)) {
        return false;
    }
    ++changeCount_;
    return true;
}

bool EditWorkspace::undo(QString* error)
{
    clearError(error);
    // Nothing to undo returns false with an empty error, which sets it apart from a real failure
    // that carries a message.
    if (historyCursor_ < 1 || historyCursor_ > history_.size()) {
        return false;
    }
    const HistoryEntry& entry = history_.at(historyCursor_ - 1);
    if (!entry.before) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace_history",
                                                           "撤销历史缺少 before 快照"));
    }
    return publishHistoryMove(*entry.before, historyCursor_ - 1, error);
}

bool EditWorkspace::redo(QString* error)
{
    clearError(error);
    if (!canRedo()) {
        return false;
    }
    const HistoryEntry& entry = history_.at(historyCursor_);
    if (!entry.after) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace_history",
                                                           "恢复历史缺少 after 快照"));
    }
    return publishHistoryMove(*entry.after, historyCursor_ + 1, error);
}

bool EditWorkspace::resetToOriginal(QString* error)
{
    clearError(error);
    if (!isOpen()) {
        return false;
    }
    if (current_.workspaceFingerprint == initial_.workspaceFingerprint) {
        return true;
    }
    WorkspaceSnapshot target = initial_;
    // Keeps the user on the same page if the original document has it.
    if (target.findPage(current_.currentPageId) != nullptr) {
        target.currentPageId = current_.currentPageId;
    }
    // Cursor 0 leaves the history entries in place ahead of the cursor instead of deleting them.
    return publishHistoryMove(target, 0, error);
}

} // namespace doc::app
