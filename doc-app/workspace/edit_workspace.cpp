/*
 * Owns one open document's state and changes it through two steps: building a complete replacement
 * on the side, then handing it to publish(). That method checks the current, initial and history
 * snapshots against one workspace identity and one set of page ids, secures their images through
 * an asset transaction, and swaps the members. reset() feeds it a loaded snapshot with an empty
 * history, while close() runs its own transaction with no references. Image revisions come from a
 * single clock that must be advanced before publication, since publish() stores the clock it is
 * given. Selecting a page is the exception and writes straight to the current snapshot.
 */
#include "doc-app/workspace/edit_workspace.h"

#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/image_identity.h"
#include "doc-domain/fingerprint/persistent_fingerprint.h"
#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/image_asset_store.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace doc::app {

namespace {

constexpr quint64 kExhaustedRevision = std::numeric_limits<quint64>::max();

bool validateInput(const WorkspaceSnapshot& snapshot, const QString& prefix, QString* error)
{
    // The cast to unsigned lets one comparison cover both ends of the range: 0 to 3 pass, while -1
    // turns into a huge number and is refused like 4. The materialization state below is tested
    // the same way.
    if (static_cast<unsigned int>(snapshot.sourceKind) > 3U) {
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace", "%1包含无效文档来源")
                            .arg(prefix));
    }
    for (const PageRecord& page : snapshot.pages) {
        if (static_cast<unsigned int>(page.materializationState) >= 4U) {
            const QString id = page.id.isNull() ? QStringLiteral("<null>") : page.id.toString();
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                               "%1包含无效页面物化状态：%2")
                                       .arg(prefix, id));
        }
    }
    return true;
}

// Tells whether an analysis belonged to the image revision the page had before renumbering.
// Callers must pass the old revision, because they overwrite the page's own field next. Revision 0
// means not numbered yet, so a page with 0 in both fields does not count as analysed.
bool analysisWasCurrent(const PageRecord& page, quint64 oldRevision)
{
    return oldRevision != 0 && oldRevision == page.analysisRevision && !page.analysis.stale;
}

} // namespace

// Limits of 1, 0 or below all become 1, so there is room for at least one step; 2 and above are
// kept as given.
EditWorkspace::EditWorkspace(doc::fileio::ImageAssetStore* store, int historyLimit)
    : historyLimit_(historyLimit < 2 ? 1 : historyLimit)
    , assetOwnership_(std::make_unique<WorkspaceAssetOwnership>(store))
{
}

EditWorkspace::~EditWorkspace()
{
    // Gives up the held references even when close() was not called or was refused.
    assetOwnership_->releaseAll();
}

bool EditWorkspace::setCurrentPage(const PageId& id)
{
    if (id.isNull() || current_.findPage(id) == nullptr) {
        return false;
    }
    // Written in place without publish(): no asset references change, no history entry is made and
    // the fingerprints are not recomputed.
    current_.currentPageId = id;
    return true;
}

bool EditWorkspace::usesAssetStore(const doc::fileio::ImageAssetStore* store) const
{
    // An unbound workspace has a null store, so without the first test a null argument would count
    // as a match.
    return store != nullptr && assetOwnership_->store() == store;
}

bool EditWorkspace::nextRevision(quint64* clock, QString* error)
{
    // The largest value is refused instead of incremented, because unsigned arithmetic would wrap
    // to 0, the mark of an unnumbered page. Counting up before use also means a clock at 0 hands
    // out 1 first.
    if (clock == nullptr || *clock == kExhaustedRevision) {
        return failWith(
            error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace", "页面 revision 时钟已耗尽"));
    }
    ++*clock;
    return true;
}

void EditWorkspace::updateFingerprints(WorkspaceSnapshot& snapshot)
{
    // Page fingerprints are refreshed first, so the workspace fingerprint is computed over a
    // snapshot whose page values are already up to date.
    for (PageRecord& page : snapshot.pages) {
        page.fingerprint = doc::domain::pageFingerprint(page);
    }
    snapshot.workspaceFingerprint = doc::domain::workspaceFingerprint(snapshot);
}

void EditWorkspace::normalizeCurrentPage(WorkspaceSnapshot& snapshot, std::optional<qsizetype> preferredIndex)
{
    // A current page that still exists wins over the preferred index, which matters only once that
    // page is gone.
    if (!snapshot.currentPageId.isNull() && snapshot.findPage(snapshot.currentPageId) != nullptr) {
        return;
    }
    if (snapshot.pages.isEmpty()) {
        snapshot.currentPageId = PageId();
        return;
    }
    // Clamps the wish into the list: with 3 pages, index 5 selects page 2 and index -1 selects
    // page 0. Without a preferred index the first page is chosen. The empty list has to be handled
    // earlier, as its upper bound would be -1.
    const qsizetype index = std::max<qsizetype>(0, std::min(preferredIndex.value_or(0), snapshot.pages.size() - 1));
    snapshot.currentPageId = snapshot.pages.at(index).id;
}

// Changes target and clock in place and may stop halfway when the clock runs out, so callers pass
// copies and drop them on failure.
bool EditWorkspace::reconcileRevisions(WorkspaceSnapshot* target, quint64* clock, QString* error) const
{
    clearError(error);
    if (target == nullptr || clock == nullptr) {
        return failWith(
            error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace", "缺少 revision 协调输入"));
    }
    for (PageRecord& page : target->pages) {
        const PageRecord* live = current_.findPage(page.id);
        const bool sameImage = live != nullptr && sameImageContent(live->imageAsset, page.imageAsset);
        if (sameImage) {
            // The live page is the authority for an unchanged image. Its analysis and load state
            // may be newer than those in the target, for example when the target is an older
            // snapshot, so they replace the target's values, as does the asset path.
            page.imageRevision = live->imageRevision;
            page.analysis = live->analysis;
            page.analysisRevision = live->analysisRevision;
            page.materializationState = live->materializationState;
            page.imageAsset.path = live->imageAsset.path;
            *clock = std::max(*clock, live->imageRevision);
            continue;
        }
        // Example with the clock at 7: a page whose image is unchanged at revision 5 keeps 5, and
        // a page with a different image gets 8. If that second page carried an analysis matching
        // its own old revision, the analysis moves along to 8.
        const quint64 oldRevision = page.imageRevision;
        const bool wasCurrent = analysisWasCurrent(page, oldRevision);
        if (!nextRevision(clock, error)) {
            return false;
        }
        page.imageRevision = *clock;
        if (wasCurrent) {
            // An analysis that was not current is marked stale only for a page that is already
            // live. A page new to the workspace keeps the analysis fields it came with.
            page.analysisRevision = page.imageRevision;
        } else if (live != nullptr) {
            page.analysis.stale = !page.analysis.isEmpty();
            page.analysisRevision = 0;
        }
    }
    return true;
}

bool EditWorkspace::checkSnapshot(const WorkspaceSnapshot& snapshot, const WorkspaceSnapshot& reference,
                                  const QSet<PageId>& pageIds, QString* error) const
{
    // All snapshots published together must share one workspace id and generation. When publish()
    // passes current as its own reference, this holds by itself, and the checks below do the work.
    if (snapshot.workspaceId != reference.workspaceId || snapshot.generation != reference.generation) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                           "历史快照的工作区身份或 generation 不一致"));
    }
    if (!validateInput(snapshot,
                       QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace", "待发布工作区快照"),
                       error)) {
        return false;
    }
    QSet<PageId> seen;
    seen.reserve(snapshot.pages.size());
    for (const PageRecord& page : snapshot.pages) {
        if (page.id.isNull()) {
            return failWith(error, QStringLiteral("Workspace snapshot contains a null PageId"));
        }
        if (seen.contains(page.id)) {
            return failWith(error, QStringLiteral("Workspace snapshot contains duplicate PageId: %1").arg(page.id.toString()));
        }
        seen.insert(page.id);
        // The id set must already include pages that this publication introduces, so callers add
        // new ids before they call publish().
        if (!pageIds.contains(page.id)) {
            return failWith(error,
                        QStringLiteral("Workspace snapshot contains an unregistered PageId: %1").arg(page.id.toString()));
        }
    }
    return validateWorkspaceAssetRefs(snapshot, error);
}

bool EditWorkspace::publish(WorkspaceSnapshot current, WorkspaceSnapshot initial, QList<HistoryEntry> history,
                            int historyCursor, quint64 revisionClock, QSet<WorkspaceId> usedWorkspaceIds,
                            QSet<PageId> registeredPageIds, QString* error)
{
    clearError(error);
    // The caller registers the workspace id in the set it passes; publish() does not add it.
    if (current.workspaceId.isNull() || !usedWorkspaceIds.contains(current.workspaceId)) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                           "待发布工作区缺少已登记的 WorkspaceId"));
    }
    if (!checkSnapshot(current, current, registeredPageIds, error)
        || !checkSnapshot(initial, current, registeredPageIds, error)) {
        return false;
    }
    // Null nodes are ruled out here, before the checks and the reference collection below
    // dereference them.
    for (const HistoryEntry& entry : history) {
        if (!entry.before || !entry.after) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                               "待发布历史包含空快照节点"));
        }
        if (!checkSnapshot(*entry.before, current, registeredPageIds, error)
            || !checkSnapshot(*entry.after, current, registeredPageIds, error)) {
            return false;
        }
    }

    // The transaction gets the references of all snapshots being published, not just the current
    // one, so images needed by undo, redo or the original state stay held.
    QList<ImageAssetRef> refs = collectWorkspaceAssetRefs(current);
    refs += collectWorkspaceAssetRefs(initial);
    for (const HistoryEntry& entry : history) {
        refs += collectWorkspaceAssetRefs(*entry.before);
        refs += collectWorkspaceAssetRefs(*entry.after);
    }
    std::unique_ptr<AssetOwnershipTransaction> transaction = assetOwnership_->beginTransaction(refs, error);
    if (!transaction) {
        return false;
    }

    // Nothing from here on returns failure. Checks that can refuse the change belong above this
    // point, otherwise the members could end up partly replaced.
    current_ = std::move(current);
    initial_ = std::move(initial);
    history_ = std::move(history);
    historyCursor_ = historyCursor;
    revisionClock_ = revisionClock;
    usedWorkspaceIds_ = std::move(usedWorkspaceIds);
    registeredPageIds_ = std::move(registeredPageIds);

    // References nothing uses any more stay held when their release fails;
    // the ownership tries again at the next publication.
    transaction->commit();
    return true;
}

// Opens a new document or reloads the open one. A missing workspace id is created and generation 0
// becomes 1. The work is done on the by-value copy, so a refusal leaves the members untouched.
bool EditWorkspace::reset(WorkspaceSnapshot snapshot, QString* error)
{
    clearError(error);
    if (snapshot.workspaceId.isNull()) {
        snapshot.workspaceId = WorkspaceId::create();
    }
    if (snapshot.generation == 0) {
        snapshot.generation = 1;
    }
    if (!validateInput(snapshot, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace", "reset 输入"),
                       error)) {
        return false;
    }

    QSet<PageId> snapshotIds;
    for (const PageRecord& page : snapshot.pages) {
        if (page.id.isNull()) {
            return failWith(error, QStringLiteral("Workspace reset contains a null PageId"));
        }
        if (snapshotIds.contains(page.id)) {
            return failWith(error, QStringLiteral("Workspace reset contains duplicate PageId: %1").arg(page.id.toString()));
        }
        snapshotIds.insert(page.id);
    }
    // After close() the current id is null, so reopening a closed workspace under its old id takes
    // the other branch and is refused as already used.
    const bool sameWorkspace = isOpen() && current_.workspaceId == snapshot.workspaceId;
    QSet<WorkspaceId> usedIds = usedWorkspaceIds_;
    QSet<PageId> pageIds;
    if (sameWorkspace) {
        // Asynchronous results such as page analyses are matched by generation, so a reload under
        // the same number would let late results from the earlier load through.
        if (snapshot.generation <= current_.generation) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                               "同一工作区 reset 必须使 generation 严格递增"));
        }
        for (const PageRecord& page : snapshot.pages) {
            // A registered id that is not among the current pages belonged to a page since
            // removed. Accepting it would give one id to two different pages.
            if (registeredPageIds_.contains(page.id) && current_.findPage(page.id) == nullptr) {
                return failWith(error,
                            QStringLiteral("Workspace reset attempts to reuse retired PageId: %1").arg(page.id.toString()));
            }
        }
        // Retired ids stay registered across a reload, whereas a different workspace starts with
        // only its own page ids.
        pageIds = registeredPageIds_ + snapshotIds;
    } else {
        if (usedWorkspaceIds_.contains(snapshot.workspaceId)) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                               "工作区身份已使用，不能回切：%1")
                                       .arg(snapshot.workspaceId.toString()));
        }
        usedIds.insert(snapshot.workspaceId);
        pageIds = snapshotIds;
    }

    // The clock has to reach the highest incoming revision before any number is handed out, or a
    // fresh number could collide with one a later page already carries.
    quint64 clock = sameWorkspace ? revisionClock_ : 0;
    for (const PageRecord& page : snapshot.pages) {
        if (page.imageRevision == kExhaustedRevision) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                               "reset 输入的页面 revision 已耗尽"));
        }
        clock = std::max(clock, page.imageRevision);
    }
    const quint64 oldClock = revisionClock_;
    for (PageRecord& page : snapshot.pages) {
        const quint64 oldRevision = page.imageRevision;
        // A page keeps its revision only if it is nonzero and, on a reload, newer than the old
        // clock. Reloading with the old clock at 6 and pages at 4 and 9 starts the clock at 9: the
        // first page becomes 10 and the second stays 9. In a different workspace both would be
        // kept.
        if (oldRevision != 0 && !(sameWorkspace && oldRevision <= oldClock)) {
            continue;
        }
        const bool wasCurrent = analysisWasCurrent(page, oldRevision);
        if (!nextRevision(&clock, error)) {
            return false;
        }
        page.imageRevision = clock;
        if (wasCurrent) {
            page.analysisRevision = clock;
        } else {
            page.analysis.stale = !page.analysis.isEmpty();
            page.analysisRevision = 0;
        }
    }
    // A clock that reached its maximum during the loop is refused too, since no later image change
    // could be numbered.
    if (clock == kExhaustedRevision) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_workspace",
                                                           "reset 后的页面 revision 时钟已耗尽"));
    }

    // Fingerprints are taken after revisions, analysis and current page have settled, so the
    // defaults below describe the snapshot that gets published.
    normalizeCurrentPage(snapshot);
    updateFingerprints(snapshot);
    // A valid digest supplied by the caller is kept; anything else is replaced by the fingerprint
    // of the loaded state.
    if (!doc::domain::isSha256Digest(snapshot.originalFingerprint)) {
        snapshot.originalFingerprint = snapshot.workspaceFingerprint;
    }
    if (!doc::domain::isSha256Digest(snapshot.savedFingerprint)) {
        snapshot.savedFingerprint = snapshot.workspaceFingerprint;
    }
    WorkspaceSnapshot initial = snapshot;
    return publish(std::move(snapshot), std::move(initial), {}, 0, clock, std::move(usedIds), std::move(pageIds),
                   error);
}

bool EditWorkspace::close(QString* error)
{
    clearError(error);
    if (!isOpen()) {
        return true;
    }
    // An empty reference list means nothing is needed any more. If the transaction cannot start,
    // the workspace stays open and unchanged.
    std::unique_ptr<AssetOwnershipTransaction> transaction = assetOwnership_->beginTransaction({}, error);
    if (!transaction) {
        return false;
    }
    current_ = WorkspaceSnapshot();
    initial_ = WorkspaceSnapshot();
    history_.clear();
    historyCursor_ = 0;
    revisionClock_ = 0;
    // The used workspace ids are deliberately absent from this cleanup, because reset() needs them
    // to refuse a closed identity.
    registeredPageIds_.clear();
    transaction->commit();
    return true;
}

QSet<QString> EditWorkspace::referencedAssetHashes() const
{
    QList<ImageAssetRef> refs = collectWorkspaceAssetRefs(current_);
    refs += collectWorkspaceAssetRefs(initial_);
    for (const HistoryEntry& entry : history_) {
        if (entry.before) {
            refs += collectWorkspaceAssetRefs(*entry.before);
        }
        if (entry.after) {
            refs += collectWorkspaceAssetRefs(*entry.after);
        }
    }
    QSet<QString> hashes;
    for (const ImageAssetRef& ref : refs) {
        // Pages without a stored image have a blank hash and are left out; images shared by
        // several snapshots collapse to one entry.
        if (doc::domain::isNonBlank(ref.hash)) {
            hashes.insert(ref.hash);
        }
    }
    return hashes;
}

} // namespace doc::app
