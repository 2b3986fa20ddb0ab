/*
 * Adds and removes capture pages and stores late analysis and text layer results without creating
 * undo steps. For pages, the same change is replayed on the current, initial and history
 * snapshots, so moving through the history neither loses a captured page nor revives a removed
 * one. Replaying alters the fingerprints, so a map from old to new carries the original and saved
 * marks over before everything goes through publish(). Analysis and text layer results skip
 * publication and are written in place after an identity check.
 */
#include "doc-app/workspace/edit_workspace.h"

#include "doc-app/workspace/error_text.h"
#include "doc-domain/fingerprint/persistent_fingerprint.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace doc::app {

namespace {

// One listed page with a stored image or a materialized state blocks the whole removal. Ids that
// the snapshot does not contain are ignored, which matters because history states can hold
// different pages.
bool removable(const WorkspaceSnapshot& snapshot, const QSet<PageId>& removed)
{
    for (const PageRecord& page : snapshot.pages) {
        if (removed.contains(page.id)
            && (doc::domain::isNonBlank(page.imageAsset.hash)
                || page.materializationState == static_cast<int>(doc::domain::PageMaterializationState::Materialized))) {
            return false;
        }
    }
    return true;
}

// The current page survives when it can; otherwise the page that took its
// place, or the last page when it was last.
void removePages(WorkspaceSnapshot& snapshot, const QSet<PageId>& removed)
{
    if (removed.isEmpty()) {
        return;
    }
    // Position and survivors are worked out before the removal shifts the list. With pages A B C
    // D, current C, and B and C removed, one page before C is kept, so index 1 of the remaining A
    // D selects D. With current D, and C and D removed, the count is 2, which is cut to 1 and
    // selects B.
    const qsizetype currentIndex = snapshot.indexOfPage(snapshot.currentPageId);
    qsizetype keptBefore = 0;
    for (qsizetype i = 0; i < std::max<qsizetype>(0, currentIndex); ++i) {
        if (!removed.contains(snapshot.pages.at(i).id)) {
            ++keptBefore;
        }
    }
    const bool currentSurvives = currentIndex >= 0 && !removed.contains(snapshot.currentPageId);
    snapshot.pages.removeIf([&removed](const PageRecord& page) { return removed.contains(page.id); });
    if (currentSurvives) {
        return;
    }
    if (snapshot.pages.isEmpty()) {
        snapshot.currentPageId = PageId();
        return;
    }
    snapshot.currentPageId = snapshot.pages.at(std::min(keptBefore, snapshot.pages.size() - 1)).id;
}

// Still needed after removePages(): a snapshot that was empty has no current page until the
// appended pages arrive, and then the first one is chosen.
void ensureCurrentPage(WorkspaceSnapshot& snapshot)
{
    if (snapshot.currentPageId.isNull() || snapshot.findPage(snapshot.currentPageId) == nullptr) {
        snapshot.currentPageId = snapshot.pages.isEmpty() ? PageId() : snapshot.pages.first().id;
    }
}

QString fingerprintKey(const QByteArray& fingerprint)
{
    return QString::fromLatin1(fingerprint.toHex());
}

} // namespace

bool EditWorkspace::appendCapturePages(QList<PageRecord> pages, QString* error)
{
    return synchronizeCapturePages(std::move(pages), {}, error);
}

bool EditWorkspace::removeCapturePages(const QList<PageId>& pageIds, QString* error)
{
    return synchronizeCapturePages({}, QSet<PageId>(pageIds.cbegin(), pageIds.cend()), error);
}

// Both public entry points end here, each with the other half empty. With nothing to add or
// remove, it succeeds without publishing.
bool EditWorkspace::synchronizeCapturePages(QList<PageRecord> appended, const QSet<PageId>& removed,
                                            QString* error)
{
    clearError(error);
    if (!isOpen()) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace_capture",
                                                           "当前没有打开编辑工作区"));
    }
    if (appended.isEmpty() && removed.isEmpty()) {
        return true;
    }
    if (!removed.isEmpty()) {
        const QString imageBearing = QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace_capture",
                                                                 "不能自动移除已有图像的采集页");
        // Every snapshot is asked, because a page that is blank now may bear an image in an
        // earlier or later state, and the rewrite would drop it from there as well.
        if (!removable(current_, removed) || !removable(initial_, removed)) {
            return failWith(error, imageBearing);
        }
        for (const HistoryEntry& entry : history_) {
            if (!entry.before || !entry.after) {
                return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace_capture",
                                                                   "采集页移除时发现损坏的编辑历史"));
            }
            if (!removable(*entry.before, removed) || !removable(*entry.after, removed)) {
                return failWith(error, imageBearing);
            }
        }
    }
    QSet<PageId> appendedIds;
    for (const PageRecord& page : appended) {
        // The registered ids include those of pages removed earlier, so a retired id is refused
        // along with null ids, live ids and repeats within the batch.
        if (page.id.isNull() || registeredPageIds_.contains(page.id) || appendedIds.contains(page.id)) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace_capture",
                                                               "采集追加页面必须使用全新且唯一的 Page ID"));
        }
        appendedIds.insert(page.id);
    }

    WorkspaceSnapshot current = current_;
    removePages(current, removed);
    for (PageRecord& page : appended) {
        // Incoming numbers are discarded so that reconcileRevisions() assigns them from this
        // workspace's clock: with the clock at 12, two new pages get 13 and 14. Existing pages
        // have unchanged images and keep their revisions.
        page.imageRevision = 0;
        page.analysisRevision = 0;
        current.pages.append(std::move(page));
    }
    ensureCurrentPage(current);
    quint64 clock = revisionClock_;
    if (!reconcileRevisions(&current, &clock, error)) {
        return false;
    }
    updateFingerprints(current);
    // Taken from the tail only after numbering and fingerprinting, so all snapshots receive
    // identical records. With 5 pages of which 2 are new, the slice starts at index 3.
    const QList<PageRecord> appendedRecords = current.pages.mid(current.pages.size() - appendedIds.size());

    QHash<QString, QByteArray> fingerprintMap;
    fingerprintMap.insert(fingerprintKey(current_.workspaceFingerprint), current.workspaceFingerprint);
    const auto rewrite = [&](const WorkspaceSnapshot& source) {
        WorkspaceSnapshot copy = source;
        // The old key must be read before updateFingerprints() overwrites it, otherwise the map
        // would lead from the new value to itself.
        const QString oldKey = fingerprintKey(copy.workspaceFingerprint);
        removePages(copy, removed);
        copy.pages.append(appendedRecords);
        ensureCurrentPage(copy);
        updateFingerprints(copy);
        fingerprintMap.insert(oldKey, copy.workspaceFingerprint);
        return copy;
    };

    WorkspaceSnapshot initial = rewrite(initial_);
    QList<HistoryEntry> history;
    history.reserve(history_.size());
    for (const HistoryEntry& entry : history_) {
        if (!entry.before || !entry.after) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace_capture",
                                                               "采集追加时发现损坏的编辑历史"));
        }
        // Each entry yields exactly one rewritten entry in the same order, which is why the
        // history cursor can be passed on unchanged below.
        HistoryEntry rewritten{entry.name, std::make_shared<WorkspaceSnapshot>(rewrite(*entry.before)),
                               std::make_shared<WorkspaceSnapshot>(rewrite(*entry.after))};
        history.append(std::move(rewritten));
    }

    // A fingerprint that matches none of the rewritten snapshots is returned as it was.
    const auto carry = [&fingerprintMap](const QByteArray& fingerprint) {
        const auto mapped = fingerprintMap.constFind(fingerprintKey(fingerprint));
        return mapped == fingerprintMap.cend() ? fingerprint : mapped.value();
    };
    // Looked up only now, when the map covers all snapshots. If the saved mark equals the state
    // after the second history step, it becomes that step's new fingerprint, so the same state
    // still counts as the saved one.
    const QByteArray originalFingerprint = carry(current_.originalFingerprint);
    const QByteArray savedFingerprint = carry(current_.savedFingerprint);
    const auto stamp = [&](WorkspaceSnapshot& snapshot) {
        snapshot.originalFingerprint = originalFingerprint;
        snapshot.savedFingerprint = savedFingerprint;
    };
    stamp(current);
    stamp(initial);
    for (HistoryEntry& entry : history) {
        // History nodes are pointers to const, so stamping needs fresh copies that then replace
        // the nodes.
        auto before = std::make_shared<WorkspaceSnapshot>(*entry.before);
        auto after = std::make_shared<WorkspaceSnapshot>(*entry.after);
        stamp(*before);
        stamp(*after);
        entry.before = std::move(before);
        entry.after = std::move(after);
    }

    // The ids of removed pages remain in the registered set, so they cannot be appended again
    // later.
    return publish(std::move(current), std::move(initial), std::move(history), historyCursor_, clock,
                   usedWorkspaceIds_, registeredPageIds_ + appendedIds, error);
}

bool EditWorkspace::setPageAnalysis(const WorkspaceId& workspaceId, quint64 generation, const PageId& pageId,
                                    quint64 imageRevision, const WorkspacePageAnalysis& analysis, QString* error)
{
    clearError(error);
    if (!isOpen() || workspaceId != current_.workspaceId || generation != current_.generation) {
        return failWith(error, QStringLiteral("Analysis result belongs to a stale workspace"));
    }
    const PageRecord* page = current_.findPage(pageId);
    // An analysis started on revision 5 is refused once the image has moved to 6. Revision 0 is
    // refused outright because it identifies no image.
    if (page == nullptr || imageRevision == 0 || imageRevision != page->imageRevision) {
        return failWith(error, QStringLiteral("Analysis target page or image revision changed"));
    }
    PageRecord* target = current_.findPageForEdit(pageId);
    target->analysis = analysis;
    // Clearing the stale flag and copying the image revision are what make analysisWasCurrent()
    // accept this result later. reconcileRevisions() then copies it onto any target page showing
    // the same image.
    target->analysis.stale = false;
    target->analysisRevision = target->imageRevision;
    return true;
}

bool EditWorkspace::setSourceTextLayer(const WorkspaceId& workspaceId, quint64 generation, bool textLayer)
{
    // A probe result that arrives after a close or reload fails this match and is dropped, with
    // false as the only signal.
    if (!isOpen() || workspaceId != current_.workspaceId || generation != current_.generation) {
        return false;
    }
    current_.textLayer = textLayer;
    initial_.textLayer = textLayer;
    return true;
}

} // namespace doc::app
