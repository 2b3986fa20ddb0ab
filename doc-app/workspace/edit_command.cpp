/*
 * Applies an edit command to a workspace draft by visiting its variant and running the handler for
 * that kind of change. Handlers look pages up in the draft as it stands at that moment, so later
 * children of a compound see what earlier ones did. Failure comes back as false with a text in
 * error, and there is no rollback, so a draft that saw a failure may hold part of the change. A
 * separate recursive walk collects the page IDs a command would introduce without needing a draft.
 */
#include "doc-app/workspace/edit_command.h"

#include "doc-app/workspace/error_text.h"
#include "doc-domain/fingerprint/persistent_fingerprint.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace doc::app {

namespace {

// The caller passes one set through a whole command tree, so a duplicate is caught even when two
// different children of a compound introduce the same ID.
bool addIntroduced(const PageId& id, QSet<PageId>* introduced, QString* error)
{
    if (id.isNull()) {
        return failWith(error, QStringLiteral("New pages must have non-null PageIds"));
    }
    if (introduced->contains(id)) {
        return failWith(error, QStringLiteral("A command cannot introduce the same PageId twice: %1").arg(id.toString()));
    }
    introduced->insert(id);
    return true;
}

bool draftHasPage(const WorkspaceSnapshot& draft, const PageId& id)
{
    return draft.indexOfPage(id) >= 0;
}

// Computed from the record as it is now, so call it after the last change to the page.
void refreshFingerprint(PageRecord& page)
{
    page.fingerprint = doc::domain::pageFingerprint(page);
}

// Shared by single and batch image replacements once the entry is checked.
bool replacePageImage(PageRecord& page, const ImageAssetRef& image, QString* error)
{
    // Size and dpi are copied from the asset so that the page record agrees with its new image.
    page.imageAsset = image;
    page.pixelSize = image.size;
    page.dpi = image.dpi;
    // The new image is already in the record here, so a false from this step leaves the page
    // partly updated in the draft.
    if (!advancePageRevision(&page.imageRevision, error)) {
        return false;
    }
    // The analysis belongs to the previous image. It is kept but marked stale, and its revision
    // goes back to 0.
    page.analysis.stale = true;
    page.analysisRevision = 0;
    refreshFingerprint(page);
    return true;
}

// Visitor with one overload per kind of change; a new alternative in the variant needs its own
// overload or std::visit will not compile. The operators are const yet can edit the draft because
// it is held by reference. The workspace is only handed on to nested commands.
struct DraftApplier {
    EditWorkspace& workspace;
    WorkspaceSnapshot& draft;
    QString* error;

    bool operator()(const ImageReplacement& change) const
    {
        PageRecord* page = draft.findPageForEdit(change.page);
        if (page == nullptr) {
            return failWith(error, QStringLiteral("Image target page no longer exists"));
        }
        if (!doc::domain::isNonBlank(change.image.hash)) {
            return failWith(error, QStringLiteral("Replacement image asset is invalid"));
        }
        // An expected revision of 0 means no expectation. Otherwise the page must be exactly where
        // the command's builder saw it: expecting 4 on a page now at 5 is refused.
        if (change.expectedImageRevision != 0 && change.expectedImageRevision != page->imageRevision) {
            return failWith(error, QStringLiteral("Image target revision changed"));
        }
        return replacePageImage(*page, change.image, error);
    }

    bool operator()(const AnnotationReplacement& change) const
    {
        PageRecord* page = draft.findPageForEdit(change.page);
        if (page == nullptr) {
            return failWith(error, QStringLiteral("Annotation target page no longer exists"));
        }
        // Leaves the image revision alone, since the pixels did not change; only the fingerprint
        // has to follow.
        page->annotations = change.layer;
        refreshFingerprint(*page);
        return true;
    }

    bool operator()(const PageInsertion& change) const
    {
        if (change.pages.isEmpty()) {
            return failWith(error, QStringLiteral("No pages were supplied for insertion"));
        }
        // IDs are checked against the draft and against each other before the first insert, so a
        // refusal leaves the draft as it was.
        QSet<PageId> seen;
        for (const PageRecord& page : change.pages) {
            if (page.id.isNull() || draftHasPage(draft, page.id) || seen.contains(page.id)) {
                return failWith(error, QStringLiteral("Inserted pages must have unique stable IDs"));
            }
            seen.insert(page.id);
        }
        // A null anchor appends at the end; a given anchor must exist.
        qsizetype insertAt = draft.pages.size();
        if (!change.beforePage.isNull()) {
            insertAt = draft.indexOfPage(change.beforePage);
            if (insertAt < 0) {
                return failWith(error, QStringLiteral("Insertion anchor page no longer exists"));
            }
        }
        for (qsizetype k = 0; k < change.pages.size(); ++k) {
            PageRecord page = change.pages.at(k);
            refreshFingerprint(page);
            // Adding k keeps the supplied order: three pages inserted at 2 land at 2, 3 and 4.
            draft.pages.insert(insertAt + k, std::move(page));
        }
        draft.currentPageId = change.pages.first().id;
        return true;
    }

    bool operator()(const PageDeletion& change) const
    {
        if (change.pages.isEmpty()) {
            return failWith(error, QStringLiteral("No pages were supplied for deletion"));
        }
        QSet<PageId> deleted;
        for (const PageId& id : change.pages) {
            if (id.isNull() || !draftHasPage(draft, id) || deleted.contains(id)) {
                return failWith(error, QStringLiteral("Deletion contains an invalid page ID"));
            }
            deleted.insert(id);
        }
        if (!change.preferredCurrentPage.isNull()
            && (!draftHasPage(draft, change.preferredCurrentPage) || deleted.contains(change.preferredCurrentPage))) {
            return failWith(error, QStringLiteral("Preferred current page must survive deletion"));
        }
        // The set holds only distinct IDs found in the draft, so comparing sizes tells exactly
        // whether a page would remain.
        if (deleted.size() >= draft.pages.size()) {
            return failWith(error, QStringLiteral("An edit document must retain at least one page"));
        }
        const PageId oldCurrent = draft.currentPageId;
        // Position and count of deleted predecessors must be taken before the removal shifts the
        // indexes. A current page that is not found counts as index 0.
        const qsizetype currentIndex = std::max<qsizetype>(0, draft.indexOfPage(oldCurrent));
        qsizetype deletedBefore = 0;
        for (qsizetype i = 0; i < currentIndex; ++i) {
            if (deleted.contains(draft.pages.at(i).id)) {
                ++deletedBefore;
            }
        }
        // Runs backwards so that a removal does not shift the indexes still to be visited.
        for (qsizetype i = draft.pages.size() - 1; i >= 0; --i) {
            if (deleted.contains(draft.pages.at(i).id)) {
                draft.pages.removeAt(i);
            }
        }
        if (!change.preferredCurrentPage.isNull()) {
            draft.currentPageId = change.preferredCurrentPage;
        } else if (deleted.contains(oldCurrent)) {
            // Picks the page that moved into the gap, or the last one if there is none. With A B C
            // D, current C and B and C deleted, 2 - 1 = 1 selects D. Deleting only D while it is
            // current gives 3, clamped to 2, which selects C. A current page that survives is not
            // touched.
            const qsizetype index
                = std::max<qsizetype>(0, std::min(currentIndex - deletedBefore, draft.pages.size() - 1));
            draft.currentPageId = draft.pages.at(index).id;
        }
        return true;
    }

    bool operator()(const PageMove& change) const
    {
        const qsizetype from = draft.indexOfPage(change.page);
        qsizetype anchor = draft.pages.size();
        bool anchorMissing = false;
        if (!change.beforePage.isNull()) {
            anchor = draft.indexOfPage(change.beforePage);
            anchorMissing = anchor < 0;
        }
        if (draft.pages.isEmpty() || from < 0 || anchorMissing) {
            return failWith(error, QStringLiteral("Move page or anchor no longer exists"));
        }
        // Moving a page before itself succeeds without any change, so the current page stays as it
        // was too.
        if (change.page == change.beforePage) {
            return true;
        }
        PageRecord page = draft.pages.takeAt(from);
        // Taking the page out shifts everything behind it down by one. Moving A before D in A B C
        // D has from 0 and anchor 3, so it is inserted at 2, giving B C A D. With a null anchor
        // the same step turns 4 into 3, the end of the shortened list.
        draft.pages.insert(from < anchor ? anchor - 1 : anchor, std::move(page));
        draft.currentPageId = change.page;
        return true;
    }

    bool operator()(const PageSplit& change) const
    {
        const qsizetype index = draft.indexOfPage(change.sourcePage);
        if (index < 0) {
            return failWith(error, QStringLiteral("Split source page no longer exists"));
        }
        const PageId first = change.firstPage.id;
        const PageId second = change.secondPage.id;
        // The source page is still in the draft at this point, so neither half may reuse its ID.
        if (first.isNull() || second.isNull() || first == second || draftHasPage(draft, first)
            || draftHasPage(draft, second)) {
            return failWith(error, QStringLiteral("Split pages must have new unique stable IDs"));
        }
        PageRecord firstPage = change.firstPage;
        PageRecord secondPage = change.secondPage;
        refreshFingerprint(firstPage);
        refreshFingerprint(secondPage);
        draft.pages.removeAt(index);
        // Both inserts use the same index: the second page goes in first and is then pushed back
        // by the first page. A split at 1 ends with the halves at 1 and 2.
        draft.pages.insert(index, std::move(secondPage));
        draft.pages.insert(index, std::move(firstPage));
        draft.currentPageId = first;
        return true;
    }

    bool operator()(const PageReplacement& change) const
    {
        const qsizetype index = draft.indexOfPage(change.sourcePage);
        if (index < 0 || change.pages.isEmpty()) {
            return failWith(error, QStringLiteral("Replacement source or output pages are invalid"));
        }
        if (change.expectedSourceRevision != 0
            && change.expectedSourceRevision != draft.pages.at(index).imageRevision) {
            return failWith(error, QStringLiteral("Replacement source revision changed"));
        }
        QSet<PageId> seen;
        for (const PageRecord& page : change.pages) {
            // The source has not been removed yet, so its own ID is refused here as well.
            if (page.id.isNull() || seen.contains(page.id) || draftHasPage(draft, page.id)) {
                return failWith(error, QStringLiteral("Replacement pages need new unique stable IDs"));
            }
            seen.insert(page.id);
        }
        const bool sourceWasCurrent = draft.currentPageId == change.sourcePage;
        draft.pages.removeAt(index);
        for (qsizetype k = 0; k < change.pages.size(); ++k) {
            PageRecord page = change.pages.at(k);
            refreshFingerprint(page);
            draft.pages.insert(index + k, std::move(page));
        }
        // Unlike a split, a replacement moves the current page only if the source was current.
        if (sourceWasCurrent) {
            draft.currentPageId = change.pages.first().id;
        }
        return true;
    }

    bool operator()(const PageMerge& change) const
    {
        if (change.firstPage == change.secondPage) {
            return failWith(error, QStringLiteral("Two distinct pages are required for merge"));
        }
        const qsizetype first = draft.indexOfPage(change.firstPage);
        const qsizetype second = draft.indexOfPage(change.secondPage);
        const PageId merged = change.mergedPage.id;
        if (first < 0 || second < 0 || merged.isNull() || draftHasPage(draft, merged)) {
            return failWith(error, QStringLiteral("Merge pages or merged page ID are invalid"));
        }
        PageRecord page = change.mergedPage;
        refreshFingerprint(page);
        // The merged page takes the earlier position, whichever order the two were named in.
        // Removing the higher index first keeps the lower one valid: for 3 and 1, remove 3, remove
        // 1, insert at 1.
        const qsizetype low = std::min(first, second);
        draft.pages.removeAt(std::max(first, second));
        draft.pages.removeAt(low);
        draft.pages.insert(low, std::move(page));
        draft.currentPageId = merged;
        return true;
    }

    bool operator()(const BatchImageReplacement& change) const
    {
        if (change.replacements.isEmpty()) {
            return failWith(error, QStringLiteral("No batch image replacements were supplied"));
        }
        // The first pass checks every entry and changes nothing, so one outdated target refuses
        // the whole batch before any image is replaced. A page listed twice is refused, as the
        // second entry would overwrite the first.
        QSet<PageId> seen;
        for (const ImageReplacement& entry : change.replacements) {
            const PageRecord* page = draft.findPage(entry.page);
            if (page == nullptr || seen.contains(entry.page) || !doc::domain::isNonBlank(entry.image.hash)
                || (entry.expectedImageRevision != 0 && entry.expectedImageRevision != page->imageRevision)) {
                return failWith(error, QStringLiteral("Batch replacement targets changed or are invalid"));
            }
            seen.insert(entry.page);
        }
        for (const ImageReplacement& entry : change.replacements) {
            // Dereferenced without a null check because the first pass found every page and
            // replacing images removes none.
            if (!replacePageImage(*draft.findPageForEdit(entry.page), entry.image, error)) {
                return false;
            }
        }
        return true;
    }

    // Recurses through applyEditCommandToDraft, so compounds may be nested. Children run in order
    // and the first failure stops the rest, with earlier children already applied. An empty list
    // succeeds and changes nothing.
    bool operator()(const CompoundCommand& change) const
    {
        for (const std::shared_ptr<const EditCommand>& child : change.children) {
            if (!child) {
                return failWith(error, QStringLiteral("Compound command contains an empty child"));
            }
            if (!applyEditCommandToDraft(workspace, *child, &draft, error)) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

// Stops at the maximum instead of wrapping to 0, which the handlers would read as "no expected
// revision".
bool advancePageRevision(quint64* revision, QString* error)
{
    if (revision == nullptr || *revision == std::numeric_limits<quint64>::max()) {
        return failWith(
            error, QCoreApplication::translate("Quillo::doc-app/workspace/edit_command", "页面 revision 时钟已耗尽"));
    }
    ++*revision;
    return true;
}

// Adds to the set without clearing it, so it can gather across several calls; after a failure it
// may hold some of the IDs. Only clashes among introduced IDs are found here. Clashes with pages
// already in the document are left to the handlers, which see the draft.
bool collectIntroducedPageIds(EditWorkspace& workspace, const EditCommand& command, QSet<PageId>* introduced,
                              QString* error)
{
    if (introduced == nullptr) {
        return failWith(error, QStringLiteral("Missing introduced PageId set"));
    }
    if (const auto* insertion = std::get_if<PageInsertion>(&command.change)) {
        for (const PageRecord& page : insertion->pages) {
            if (!addIntroduced(page.id, introduced, error)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* split = std::get_if<PageSplit>(&command.change)) {
        return addIntroduced(split->firstPage.id, introduced, error)
            && addIntroduced(split->secondPage.id, introduced, error);
    }
    if (const auto* replacement = std::get_if<PageReplacement>(&command.change)) {
        if (replacement->pages.isEmpty()) {
            return failWith(error, QStringLiteral("Replacement pages cannot be empty"));
        }
        for (const PageRecord& page : replacement->pages) {
            if (!addIntroduced(page.id, introduced, error)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* merge = std::get_if<PageMerge>(&command.change)) {
        return addIntroduced(merge->mergedPage.id, introduced, error);
    }
    if (const auto* compound = std::get_if<CompoundCommand>(&command.change)) {
        for (const std::shared_ptr<const EditCommand>& child : compound->children) {
            if (!child) {
                return failWith(error, QStringLiteral("Compound command contains an empty child"));
            }
            if (!collectIntroducedPageIds(workspace, *child, introduced, error)) {
                return false;
            }
        }
    }
    // Reached by a compound whose children all passed and by the kinds of change that introduce no
    // page.
    return true;
}

// Serves as both the entry point and the recursion step for compound children. It edits the draft
// in place, so a caller that needs all or nothing must pass a draft it can throw away.
bool applyEditCommandToDraft(EditWorkspace& workspace, const EditCommand& command, WorkspaceSnapshot* draft,
                             QString* error)
{
    if (draft == nullptr) {
        return failWith(error, QStringLiteral("Missing workspace draft"));
    }
    return std::visit(DraftApplier{workspace, *draft, error}, command.change);
}

} // namespace doc::app
