/*
 * Fills in a page that was opened without its image, in the live state and in the other states the
 * workspace remembers. validatePageLoadTarget records how loading is going, and
 * validateMaterializationResult takes the finished image and commits it. Since the new page data
 * enters the fingerprints, the commit first rewrites the live, original and history snapshots
 * while collecting old and new fingerprints in one map, then sends the saved and original marks
 * through that map. This happens on copies and ends in a single publish.
 */
#include "doc-app/workspace/page_load_state.h"

#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/edit_workspace.h"
#include "doc-domain/fingerprint/persistent_fingerprint.h"
#include "doc-domain/output/output_document_snapshot.h"
#include "doc-domain/records/value_rules.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <limits>

namespace doc::app {

namespace {

using doc::domain::PageMaterializationState;

constexpr int kMaterialized = static_cast<int>(PageMaterializationState::Materialized);

// Cold takes both conditions: the page is not marked materialized and it has no image hash. A page
// that already has a hash is not cold, whatever its state says.
bool isColdPage(const PageRecord& page)
{
    return page.materializationState != kMaterialized && !doc::domain::isNonBlank(page.imageAsset.hash);
}

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

using FingerprintMap = QHash<QByteArray, QByteArray>;

// Applies one commit to many snapshots with the same revision and a shared map. It holds
// references to the caller's locals and must not outlive them; the map being a reference is also
// what lets the const apply add to it.
struct ColdPageCommitter {
    const MaterializationCommit& commit;
    const PageRecord& coldPage;
    quint64 newRevision;
    FingerprintMap& map;

    bool holdsColdPage(const WorkspaceSnapshot& snapshot) const
    {
        // The page id alone is not enough, because a remembered state may hold that page with
        // another source or an image already present. Such a state is left as it is.
        const PageRecord* page = snapshot.findPage(commit.page);
        return page != nullptr && page->source == coldPage.source && page->imageAsset.hash == coldPage.imageAsset.hash
            && isColdPage(*page);
    }

    bool apply(WorkspaceSnapshot& snapshot, QString* error) const
    {
        // A snapshot without the cold page counts as success, for instance a history state from
        // before the page was inserted.
        if (!holdsColdPage(snapshot)) {
            return true;
        }
        // Must be read before the page changes, as it becomes the key under which the new
        // fingerprint is found. It is computed afresh when the stored value is not a digest.
        const QByteArray oldFingerprint = doc::domain::isSha256Digest(snapshot.workspaceFingerprint)
            ? snapshot.workspaceFingerprint
            : doc::domain::workspaceFingerprint(snapshot);
        PageRecord* page = snapshot.findPageForEdit(commit.page);
        page->imageAsset = commit.image;
        page->imageRevision = newRevision;
        page->pixelSize = commit.image.size;
        page->dpi = commit.image.dpi;
        page->physicalSize = commit.physicalSize;
        page->colorMode = commit.colorMode.trimmed();
        page->materializationState = kMaterialized;
        // An empty layer takes the pixel size of the image as its canvas. A layer with content
        // keeps its own, because its coordinates refer to it.
        if (page->annotations.isEmpty()) {
            page->annotations.canvasSize = QSizeF(commit.image.size);
        }
        // An empty analysis in the commit does not wipe one the page already has. Whichever
        // remains is tied to the new revision and marked fresh; with none, the analysis revision
        // goes back to 0.
        if (!commit.analysis.isEmpty()) {
            page->analysis = commit.analysis;
        }
        if (!page->analysis.isEmpty()) {
            page->analysis.stale = false;
            page->analysisRevision = newRevision;
        } else {
            page->analysis.clear();
            page->analysisRevision = 0;
        }
        EditWorkspace::updateFingerprints(snapshot);
        // Neighbouring history entries often hold the same state, one as its after side and the
        // next as its before side. The second visit must arrive at the same new fingerprint, or a
        // mark naming the old one could not be translated clearly.
        const auto known = map.constFind(oldFingerprint);
        if (known == map.cend()) {
            map.insert(oldFingerprint, snapshot.workspaceFingerprint);
        } else if (known.value() != snapshot.workspaceFingerprint) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                               "等价冷页快照产生了冲突的物化指纹"));
        }
        return true;
    }
};

// Lets a history side whose marks are not affected keep its shared snapshot instead of being
// copied.
bool needsMigration(const WorkspaceSnapshot& snapshot, const FingerprintMap& map)
{
    const auto mapped = [&map](const QByteArray& fingerprint) {
        return doc::domain::isSha256Digest(fingerprint) && map.contains(fingerprint);
    };
    return mapped(snapshot.originalFingerprint) || mapped(snapshot.savedFingerprint);
}

void migrate(WorkspaceSnapshot& snapshot, const FingerprintMap& map)
{
    const auto through = [&map](QByteArray& fingerprint) {
        if (doc::domain::isSha256Digest(fingerprint)) {
            // A fingerprint that is not in the map is passed as its own default and so stays
            // unchanged.
            fingerprint = map.value(fingerprint, fingerprint);
        }
    };
    through(snapshot.originalFingerprint);
    through(snapshot.savedFingerprint);
}

} // namespace

// Does more than validate: on success it writes the new loading state straight into the live
// snapshot, with no publish, history entry or fingerprint update. The workspace, its generation
// and the page revision must still be those the load was started for.
bool validatePageLoadTarget(EditWorkspace& workspace, const WorkspaceId& workspaceId, quint64 generation,
                            const PageId& pageId, quint64 expectedRevision, unsigned int newState, QString* error)
{
    clearError(error);
    const WorkspaceSnapshot& current = workspace.snapshot();
    if (!workspace.isOpen() || current.workspaceId != workspaceId || current.generation != generation) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                           "页面加载状态属于已经失效的工作区"));
    }
    // Accepts 0 to 3 except the materialized value. That state is reached by committing a result,
    // because set here it would mark a page as loaded that has no image.
    if (newState > 3U || newState == static_cast<unsigned int>(kMaterialized)) {
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state", "页面加载运行态无效"));
    }
    const PageRecord* page = current.findPage(pageId);
    if (page == nullptr || expectedRevision == 0 || expectedRevision != page->imageRevision || !isColdPage(*page)) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                           "页面加载状态目标或 revision 已失效"));
    }
    // History copies keep their older loading state. That does not hinder the later commit, since
    // isColdPage accepts any state other than materialized.
    workspace.current_.findPageForEdit(pageId)->materializationState = static_cast<int>(newState);
    return true;
}

// Despite its name this commits the result. The checks come first, and the rewriting works on
// copies, so a failure before publish leaves the workspace unchanged.
bool validateMaterializationResult(EditWorkspace& workspace, const MaterializationCommit& commit, QString* error)
{
    clearError(error);
    const WorkspaceSnapshot& current = workspace.snapshot();
    if (!workspace.isOpen() || current.workspaceId != commit.workspaceId || current.generation != commit.generation) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                           "物化结果属于已经失效的工作区"));
    }
    const PageRecord* live = current.findPage(commit.page);
    if (live == nullptr || commit.inputRevision == 0 || commit.inputRevision != live->imageRevision) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                           "物化目标页或输入 revision 已失效"));
    }
    if (!isColdPage(*live)) {
        return failWith(error,
                        QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state", "目标页已经完成物化"));
    }
    const bool metadataComplete = doc::domain::isNonBlank(commit.image.hash) && commit.image.size.isValid()
        && !commit.image.size.isEmpty() && commit.image.dpi > 0 && positiveFinite(commit.physicalSize.width())
        && positiveFinite(commit.physicalSize.height()) && !commit.colorMode.trimmed().isEmpty();
    if (!metadataComplete) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                           "物化结果的图像或页面元数据无效"));
    }
    // Annotations may already exist on the cold page. Their canvas has to match the pixel size of
    // the arriving image, or they would appear in the wrong place.
    if (!live->annotations.isEmpty()
        && (!doc::domain::fuzzyEqual(live->annotations.canvasSize.width(), commit.image.size.width())
            || !doc::domain::fuzzyEqual(live->annotations.canvasSize.height(), commit.image.size.height()))) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                           "冷页标注坐标空间与物化图像不一致"));
    }
    // Adding 1 to the largest value would wrap to 0, which the revision checks above treat as no
    // revision.
    if (workspace.revisionClock() == std::numeric_limits<quint64>::max()) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                           "页面 revision 时钟已耗尽"));
    }

    const PageRecord coldPage = *live;
    // The rewritten states share this one revision because they receive the same image.
    const quint64 newRevision = workspace.revisionClock() + 1;
    FingerprintMap map;
    const ColdPageCommitter committer{commit, coldPage, newRevision, map};
    WorkspaceSnapshot newCurrent = current;
    WorkspaceSnapshot newInitial = workspace.originalSnapshot();
    QList<HistoryEntry> history = workspace.history();
    if (!committer.apply(newCurrent, error) || !committer.apply(newInitial, error)) {
        return false;
    }
    // History snapshots are shared and const, so a side is swapped for an edited copy and never
    // changed in place. It dereferences the pointer at once, which is why the loop below tests
    // both sides for null first.
    const auto rewriteSide = [&](std::shared_ptr<const WorkspaceSnapshot>& side, QString* failure) {
        if (!committer.holdsColdPage(*side)) {
            return true;
        }
        auto copy = std::make_shared<WorkspaceSnapshot>(*side);
        if (!committer.apply(*copy, failure)) {
            return false;
        }
        side = std::move(copy);
        return true;
    };
    for (HistoryEntry& entry : history) {
        if (!entry.before || !entry.after) {
            return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                               "物化期间发现空历史快照节点"));
        }
        if (!rewriteSide(entry.before, error) || !rewriteSide(entry.after, error)) {
            return false;
        }
    }
    // The marks can move only once the map is complete. If the user saved and then undid one step,
    // the live saved mark names a state found only in the history, and its pair is added during
    // the loop above. Without this pass, redoing to the saved state would show unsaved changes.
    migrate(newCurrent, map);
    migrate(newInitial, map);
    for (HistoryEntry& entry : history) {
        for (std::shared_ptr<const WorkspaceSnapshot>* side : {&entry.before, &entry.after}) {
            if (!*side) {
                return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/page_load_state",
                                                                   "指纹迁移期间发现空历史快照节点"));
            }
            if (needsMigration(**side, map)) {
                auto copy = std::make_shared<WorkspaceSnapshot>(**side);
                migrate(*copy, map);
                *side = std::move(copy);
            }
        }
    }
    // The cursor stays put, so loading a page is not a step the user can undo. The clock advances
    // to the revision just given out, and the id sets are passed on as they were.
    return workspace.publish(std::move(newCurrent), std::move(newInitial), std::move(history),
                             workspace.historyCursor(), newRevision, workspace.usedWorkspaceIds(),
                             workspace.registeredPageIds(), error);
}

} // namespace doc::app
