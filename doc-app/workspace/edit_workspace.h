#pragma once

#include "doc-app/workspace/edit_command.h"
#include "doc-app/workspace/workspace_asset_ownership.h"
#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/page_record.h"
#include "doc-domain/records/workspace_page_analysis.h"
#include "doc-domain/records/workspace_snapshot.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace doc::fileio {
class ImageAssetStore;
}

namespace doc::app {

using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceId;
using doc::domain::WorkspacePageAnalysis;
using doc::domain::WorkspaceSnapshot;

// One undoable step: the current snapshot before it and the one it made.
struct HistoryEntry {
    QString name;
    std::shared_ptr<const WorkspaceSnapshot> before;
    std::shared_ptr<const WorkspaceSnapshot> after;
};

struct MaterializationCommit;

// The document model of the editor: the current snapshot, the snapshot as
// loaded, the undo history, the revision clock, every identity ever used and
// the asset references all of these keep alive. Every change ends in one
// publication that validates the new state whole, takes the asset
// references it needs and only then swaps everything in; a refused change
// leaves the model exactly as it was. Used on the GUI thread only.
class EditWorkspace {
public:
    EditWorkspace(doc::fileio::ImageAssetStore* store, int historyLimit);
    ~EditWorkspace();

    EditWorkspace(const EditWorkspace&) = delete;
    EditWorkspace& operator=(const EditWorkspace&) = delete;

    const WorkspaceSnapshot& snapshot() const { return current_; }
    WorkspaceSnapshot originalSnapshot() const { return initial_; }
    bool isOpen() const { return !current_.workspaceId.isNull(); }
    const PageRecord* findPage(const PageId& id) const { return current_.findPage(id); }
    bool setCurrentPage(const PageId& id);
    bool usesAssetStore(const doc::fileio::ImageAssetStore* store) const;
    // The store whose references the workspace holds; null when unbound.
    doc::fileio::ImageAssetStore* assetStore() const { return assetOwnership_->store(); }

    bool reset(WorkspaceSnapshot snapshot, QString* error = nullptr);
    bool close(QString* error = nullptr);
    QSet<QString> referencedAssetHashes() const;

    // History and command application.
    bool canUndo() const { return historyCursor_ > 0; }
    bool canRedo() const { return historyCursor_ >= 0 && historyCursor_ < history_.size(); }
    QString undoDescription() const;
    QString redoDescription() const;
    quint64 changeCount() const { return changeCount_; }
    bool hasUnsavedChanges() const;
    void markSaved(const QByteArray& fingerprint);
    bool applyCommand(const EditCommand& command, QString* error = nullptr);
    bool undo(QString* error = nullptr);
    bool redo(QString* error = nullptr);
    bool resetToOriginal(QString* error = nullptr);

    // Capture pages and analysis results change the document outside the
    // history: nothing is recorded, nothing counted as an edit.
    bool appendCapturePages(QList<PageRecord> pages, QString* error = nullptr);
    bool removeCapturePages(const QList<PageId>& pageIds, QString* error = nullptr);
    bool setPageAnalysis(const WorkspaceId& workspaceId, quint64 generation, const PageId& pageId,
                         quint64 imageRevision, const WorkspacePageAnalysis& analysis, QString* error = nullptr);
    // The source's text layer as the text probe found it after the load;
    // it holds for every state of the document, earlier ones included.
    bool setSourceTextLayer(const WorkspaceId& workspaceId, quint64 generation, bool textLayer);

    const QList<HistoryEntry>& history() const { return history_; }
    int historyCursor() const { return historyCursor_; }
    int historyLimit() const { return historyLimit_; }
    quint64 revisionClock() const { return revisionClock_; }
    const QSet<WorkspaceId>& usedWorkspaceIds() const { return usedWorkspaceIds_; }
    const QSet<PageId>& registeredPageIds() const { return registeredPageIds_; }

    // Replaces current, initial, history, cursor, clock and identity sets in
    // one step, taking over their asset references in one transaction.
    bool publish(WorkspaceSnapshot current, WorkspaceSnapshot initial, QList<HistoryEntry> history,
                 int historyCursor, quint64 revisionClock, QSet<WorkspaceId> usedWorkspaceIds,
                 QSet<PageId> registeredPageIds, QString* error = nullptr);

    static bool nextRevision(quint64* clock, QString* error = nullptr);
    static void updateFingerprints(WorkspaceSnapshot& snapshot);
    static void normalizeCurrentPage(WorkspaceSnapshot& snapshot, std::optional<qsizetype> preferredIndex = {});
    // Re-bases the pages of a snapshot about to become current onto the
    // current pages: an unchanged image keeps its revision and analysis,
    // a changed one gets a fresh revision.
    bool reconcileRevisions(WorkspaceSnapshot* target, quint64* clock, QString* error = nullptr) const;

private:
    friend bool validatePageLoadTarget(EditWorkspace& workspace, const WorkspaceId& workspaceId, quint64 generation,
                                       const PageId& pageId, quint64 expectedRevision, unsigned int newState,
                                       QString* error);

    bool checkSnapshot(const WorkspaceSnapshot& snapshot, const WorkspaceSnapshot& reference,
                       const QSet<PageId>& pageIds, QString* error) const;
    bool synchronizeCapturePages(QList<PageRecord> appended, const QSet<PageId>& removed, QString* error);
    bool publishHistoryMove(const WorkspaceSnapshot& targetSource, int newCursor, QString* error);

    WorkspaceSnapshot current_;
    WorkspaceSnapshot initial_;
    QList<HistoryEntry> history_;
    int historyCursor_ = 0;
    int historyLimit_ = 1;
    quint64 revisionClock_ = 0;
    quint64 changeCount_ = 0;
    QSet<WorkspaceId> usedWorkspaceIds_;
    QSet<PageId> registeredPageIds_;
    std::unique_ptr<WorkspaceAssetOwnership> assetOwnership_;
};

} // namespace doc::app
