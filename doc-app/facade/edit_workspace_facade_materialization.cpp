/*
 * Decides which pages of the open workspace are rendered from their source into stored images, and
 * in what order, with one request in flight at a time. Callers put page ids into the queue held in
 * the shared State, at the front for the current page or a selection and at the end for a whole
 * output, then call startNextMaterialization. The outcome comes back on the application thread,
 * frees the slot, feeds the thumbnails and a waiting save, and starts the next request. The queue
 * belongs to one workspace id and generation and is dropped when these are no longer current.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include <QCoreApplication>

#include <cstdlib>

namespace doc::app {

namespace {

using doc::domain::PageMaterializationState;

bool isMaterializing(const PageRecord& page)
{
    return page.materializationState == static_cast<int>(PageMaterializationState::Materializing);
}

bool canPrepareOutput(const EditWorkspaceFacade::State* s)
{
    return s != nullptr && s->alive && s->materialization && s->workspaceOpen();
}

// How far from the current page the queue materialises on its own: the
// pages the decoded prefetch reads next. Farther pages wait in the queue,
// in their order, until the user comes near them or an output, a save or a
// selection asks for them; the page list draws its tiles from the source
// instead.
constexpr int kMaterializationLookAhead = 2;

} // namespace

// inFlightPage keeps its old value here, which means nothing while inFlight is false, so readers
// must test the flag first. A job already handed to the controller is not cancelled by this.
void EditWorkspaceFacade::resetMaterializationQueue(State& s)
{
    MaterializationQueue& queue = s.materializationQueue;
    queue.workspaceId = WorkspaceId();
    queue.generation = 0;
    queue.pages.clear();
    queue.inFlight = false;
    queue.demanded.clear();
}

// Call this before adding pages. startNextMaterialization empties a queue whose identity is not
// the current one, so ids added to an unbound queue would be lost. While the identity is
// unchanged, the queued and demanded pages stay.
void EditWorkspaceFacade::bindMaterializationQueue(State& s)
{
    MaterializationQueue& queue = s.materializationQueue;
    const WorkspaceSnapshot& snapshot = s.snapshot();
    if (queue.workspaceId != snapshot.workspaceId || queue.generation != snapshot.generation) {
        resetMaterializationQueue(s);
        queue.workspaceId = snapshot.workspaceId;
        queue.generation = snapshot.generation;
    }
}

// Scans from the front for the first page that is due, takes it out and requests it. It returns at
// once while a request is in flight, so callers may call it after any change without starting a
// second one.
void EditWorkspaceFacade::startNextMaterialization(const std::shared_ptr<State>& s)
{
    if (!s || !s->alive || !s->materialization || s->materializationQueue.inFlight) {
        return;
    }
    MaterializationQueue& queue = s->materializationQueue;
    if (!s->isCurrentIdentity(queue.workspaceId, queue.generation)) {
        resetMaterializationQueue(*s);
        return;
    }
    const std::weak_ptr<State> weak = s;
    const WorkspaceSnapshot& snapshot = s->snapshot();
    const int current = snapshot.indexOfPage(snapshot.currentPageId);
    // Pages near the current one wait while tiles in view wait for their
    // thumbnails; the current page and the pages asked for never do.
    const bool nearbyDue = !visibleThumbnailsPending(*s);
    // The index moves only past a page that stays queued; after a removal the next page has slid
    // into position i.
    for (qsizetype i = 0; i < queue.pages.size();) {
        const PageId pageId = queue.pages.at(i);
        const PageRecord* page = s->workspace.findPage(pageId);
        if (page == nullptr || isMaterializedPage(*page) || isMaterializing(*page)) {
            queue.pages.removeAt(i);
            continue;
        }
        const int index = snapshot.indexOfPage(pageId);
        // With the current page at index 5, pages 3 to 7 are near enough, while page 8 (distance
        // 3) waits unless it is demanded. A negative current index means there is no current page
        // to measure from.
        const bool due = index == current || queue.demanded.contains(pageId)
            || (nearbyDue && current >= 0 && std::abs(index - current) <= kMaterializationLookAhead);
        if (!due) {
            ++i;
            continue;
        }
        // The page leaves the queue before the request. If no valid job comes back, the scan goes
        // on to the next due page, and this one is not tried again until someone queues it.
        queue.pages.removeAt(i);
        // The controller may report on any thread; the outcome is handled
        // on the application thread, in a later turn of the event loop.
        const WorkspaceMaterializationJob job = s->materialization->requestPage(
            pageId,
            [weak](WorkspaceMaterializationOutcome outcome) {
                postToApplication([weak, outcome = std::move(outcome)]() mutable {
                    handleMaterializationOutcome(weak, std::move(outcome));
                });
            },
            nullptr);
        if (job.isValid()) {
            queue.inFlightPage = pageId;
            queue.inFlight = true;
            return;
        }
    }
}

// Works from a weak pointer because the facade may be gone by the time the posted call runs. An
// outcome for an earlier workspace or generation is ignored whole, so it cannot free the slot or
// touch the thumbnails of the present one.
void EditWorkspaceFacade::handleMaterializationOutcome(const std::weak_ptr<State>& weak,
                                                       WorkspaceMaterializationOutcome outcome)
{
    const std::shared_ptr<State> s = weak.lock();
    if (!s || !s->alive) {
        return;
    }
    const OperationContext& context = outcome.context;
    if (!s->isCurrentIdentity(context.workspaceId, context.generation)) {
        return;
    }
    const PageRecord* page = nullptr;
    if (context.pageId) {
        page = s->workspace.findPage(*context.pageId);
        MaterializationQueue& queue = s->materializationQueue;
        // Only the outcome of the page that holds the slot may free it; another page's outcome
        // must not let a second request start beside the running one.
        if (queue.inFlight && queue.inFlightPage == *context.pageId) {
            queue.inFlight = false;
        }
    }
    const bool succeeded = outcome.status == 0 && outcome.succeeded && !outcome.assetHash.isEmpty();
    if (succeeded && !outcome.previewImage.isNull()) {
        storeThumbnail(*s, outcome.assetHash, outcome.previewImage);
    }
    bool keptDrawn = false;
    if (succeeded && page != nullptr) {
        // The tile keeps the picture it had from the source: the new image
        // is that source, rendered in full, so reading it back for a
        // thumbnail (a full page decoded and scaled) would draw it again.
        const QImage drawn = s->thumbnailCache.value(sourceThumbnailKey(page->source));
        // A preview stored just above under the same hash wins over the older source tile.
        if (!drawn.isNull() && !s->thumbnailCache.contains(outcome.assetHash)) {
            storeThumbnail(*s, outcome.assetHash, drawn);
        }
        keptDrawn = !drawn.isNull();
    }
    // Last resort for the tile: scale the full image in the background, and only when there is
    // neither a source tile nor a preview. The current page is left out.
    if (succeeded && page != nullptr && !keptDrawn && page->id != s->snapshot().currentPageId
        && outcome.previewImage.isNull() && !outcome.image.isNull()) {
        prepareMaterializedThumbnailAsync(weak, context, page->imageAsset, outcome.assetHash, outcome.image);
    }
    // Lets go of the full-size pixels before the outcome is passed on, so the published event does
    // not keep them in memory.
    outcome.image = QImage();
    // A save waiting for this page may fail with it or start now.
    continueSavePreparation(s, &outcome);
    startNextMaterialization(s);
    // Tiles in view wait while the current page is rendered.
    startNextThumbnail(s);

    // publishState calls the observer, which may close the facade or be replaced during the call.
    // The event is sent only if the same observer is still attached afterwards.
    EditWorkspaceFacadeObserver* const observer = s->observer;
    publishState(s);
    if (s->alive && observer != nullptr && s->observer == observer) {
        publishEvent(s, doc::ui::EditUiEvent(std::move(outcome)));
    }
}

EditActionResult EditWorkspaceFacade::setCurrentPage(const PageId& pageId)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_materialization", "当前没有打开的编辑工作区"));
    }
    if (!s->workspace.setCurrentPage(pageId)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_materialization", "目标页面已不存在或身份无效"));
    }
    cancelStaleImagePreview(*s);
    prioritizeMaterialization(s, pageId);
    // The pages near the new current page may be due now.
    startNextMaterialization(s);
    publishState(s);
    // The observer called by publishState may have shut the facade down.
    if (s->alive) {
        prefetchNeighbourPages(s, pageId);
    }
    return EditActionResult::accepted();
}

// Moves a page to the front of the queue. A page already in flight is not queued again, but its
// leftover entry is removed so it is not rendered twice.
void EditWorkspaceFacade::prioritizeMaterialization(const std::shared_ptr<State>& s, const PageId& pageId)
{
    if (!s || !s->alive || !s->materialization || pageId.isNull() || !s->workspaceOpen()) {
        return;
    }
    const PageRecord* page = s->workspace.findPage(pageId);
    if (page == nullptr || isMaterializedPage(*page)) {
        return;
    }
    bindMaterializationQueue(*s);
    MaterializationQueue& queue = s->materializationQueue;
    queue.pages.removeAll(pageId);
    if (!(queue.inFlight && queue.inFlightPage == pageId)) {
        queue.pages.prepend(pageId);
    }
    startNextMaterialization(s);
}

// Accepted means that the pages are ready or have been queued, not that rendering is finished; the
// results arrive later through handleMaterializationOutcome.
EditActionResult EditWorkspaceFacade::prepareOutputPages()
{
    const std::shared_ptr<State> s = state;
    if (!canPrepareOutput(s.get())) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_materialization", "当前没有可准备的编辑工作区"));
    }
    const QList<PageRecord>& pages = s->snapshot().pages;
    if (pages.isEmpty()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_materialization", "当前没有可准备的输出页面"));
    }
    // The first pass only checks, so a refusal over one page without a stable source leaves the
    // queue and the demands as they were.
    bool allMaterialized = true;
    for (const PageRecord& page : pages) {
        if (isMaterializedPage(page)) {
            continue;
        }
        if (!hasStableSource(page)) {
            return EditActionResult::refused(QCoreApplication::translate(
                "Quillo::doc-app/facade/edit_workspace_facade_materialization", "输出页面缺少可重新物化的稳定来源"));
        }
        allMaterialized = false;
    }
    if (allMaterialized) {
        return EditActionResult::accepted();
    }
    bindMaterializationQueue(*s);
    MaterializationQueue& queue = s->materializationQueue;
    for (const PageRecord& page : pages) {
        if (isMaterializedPage(page)) {
            continue;
        }
        // The demand mark lifts the look-ahead limit, so even pages far from the current one
        // become due. Pages already queued keep their place.
        queue.demanded.insert(page.id);
        if (queue.pages.contains(page.id) || (queue.inFlight && queue.inFlightPage == page.id && isMaterializing(page))) {
            continue;
        }
        queue.pages.append(page.id);
    }
    startNextMaterialization(s);
    publishState(s);
    return EditActionResult::accepted();
}

// Like prepareOutputPages, but for chosen pages, which go ahead of the rest of the queue. Any bad
// id refuses the whole request before the queue is touched.
EditActionResult EditWorkspaceFacade::prepareSelectedOutputPages(const QList<PageId>& pageIds)
{
    const std::shared_ptr<State> s = state;
    if (!canPrepareOutput(s.get())) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_materialization", "当前没有可准备的编辑工作区"));
    }
    if (pageIds.isEmpty()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_materialization", "没有选择需要准备的输出页面"));
    }
    QSet<PageId> seen;
    QList<PageId> needed;
    for (const PageId& id : pageIds) {
        if (id.isNull() || seen.contains(id)) {
            return EditActionResult::refused(QCoreApplication::translate(
                "Quillo::doc-app/facade/edit_workspace_facade_materialization", "输出选页包含空或重复 PageId"));
        }
        seen.insert(id);
        const PageRecord* page = s->workspace.findPage(id);
        if (page == nullptr) {
            return EditActionResult::refused(QCoreApplication::translate(
                "Quillo::doc-app/facade/edit_workspace_facade_materialization", "所选输出页面已经不存在"));
        }
        if (isMaterializedPage(*page)) {
            continue;
        }
        if (!hasStableSource(*page)) {
            return EditActionResult::refused(
                QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_materialization",
                                            "所选输出页面缺少可重新物化的稳定来源"));
        }
        needed.append(id);
    }
    if (needed.isEmpty()) {
        return EditActionResult::accepted();
    }
    bindMaterializationQueue(*s);
    MaterializationQueue& queue = s->materializationQueue;
    for (const PageId& id : needed) {
        queue.pages.removeAll(id);
        queue.demanded.insert(id);
    }
    // Keeps the order of the selection. With a queue of A, B, C, D and a selection of C, A, the
    // removal above leaves B, D and the inserts give C, A, B, D. A page in flight is skipped
    // without using up a position.
    qsizetype head = 0;
    for (const PageId& id : needed) {
        if (queue.inFlight && queue.inFlightPage == id) {
            continue;
        }
        queue.pages.insert(head++, id);
    }
    startNextMaterialization(s);
    publishState(s);
    return EditActionResult::accepted();
}

} // namespace doc::app
