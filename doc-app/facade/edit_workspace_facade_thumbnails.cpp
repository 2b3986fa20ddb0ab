/*
 * Supplies small images for the pages in view and decodes neighbouring pages ahead of time.
 * updateVisiblePages sets the view, startNextThumbnail starts one request for it, and the
 * completion calls startNextThumbnail again until no page is waiting; then full-resolution
 * materialisation goes on. Materialised pages are read by asset hash and cold pages are drawn from
 * their source under a source key, both into one cache. Results arrive late, so callbacks compare
 * the view generation, the workspace identity and the page before they store anything. Prefetching
 * is a separate chain with its own queue, ticket and generation.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

// Ids beyond the first 32 distinct known pages are ignored, which bounds the work one view can ask
// for.
constexpr qsizetype kVisiblePageLimit = 32;
// This is 50,331,648 bytes. A 200 by 320 image at four bytes a pixel takes 256,000 bytes, so about
// 196 of them fit.
constexpr qint64 kThumbnailCacheBytes = 48LL * 1024 * 1024;

ThumbnailSpec visiblePageThumbnail()
{
    ThumbnailSpec shape;
    shape.size = QSize(200, 320);
    shape.fitWidth = false;
    shape.quality = -1;
    shape.transformationMode = Qt::SmoothTransformation;
    return shape;
}

// Differs from the visible shape only in fitWidth. Both kinds are cached under the asset hash, so
// the one stored last replaces the other.
ThumbnailSpec materializedPageThumbnail()
{
    ThumbnailSpec shape = visiblePageThumbnail();
    shape.fitWidth = true;
    return shape;
}

// Tells whether a late result still belongs to the page. An edit that changes the image revision
// or hash between request and answer makes this false, and the old picture is not stored.
bool stillShows(const EditWorkspaceFacade::State& state, const WorkspaceId& workspaceId, quint64 generation,
                const PageId& pageId, quint64 imageRevision, const QString& hash)
{
    if (!state.isCurrentIdentity(workspaceId, generation)) {
        return false;
    }
    const PageRecord* page = state.workspace.findPage(pageId);
    return page != nullptr && page->imageRevision == imageRevision && page->imageAsset.hash == hash;
}

// The thumbnail a page shows while it has no image asset: its source drawn
// at tile size. Only a page that can be read from a document file has one.
QString coldThumbnailKey(const PageRecord& page)
{
    return isMaterializedPage(page) || !hasStableSource(page) ? QString() : sourceThumbnailKey(page.source);
}

// What the visible pages still wait for: a page with a thumbnail that is
// neither cached, nor failed, nor on its way.
bool needsThumbnail(const EditWorkspaceFacade::State& s, const PageRecord& page)
{
    if (isMaterializedPage(page)) {
        const QString& hash = page.imageAsset.hash;
        // The ticket is kept by page id, but cache and failures are kept by hash, so two pages
        // with the same image share one thumbnail and one failure.
        return !s.materializedThumbnailTickets.contains(page.id) && !s.thumbnailCache.contains(hash)
            && !s.failedThumbnails.contains(hash);
    }
    const QString key = coldThumbnailKey(page);
    return !key.isEmpty() && !s.thumbnailCache.contains(key) && !s.failedThumbnails.contains(key)
        && !s.sourceThumbnailRequests.contains(key);
}

// True while the page on screen is the one being materialised; drawings from the source then hold
// back.
bool currentPageRendering(const EditWorkspaceFacade::State& s)
{
    const MaterializationQueue& queue = s.materializationQueue;
    return queue.inFlight && queue.inFlightPage == s.snapshot().currentPageId;
}

} // namespace

// Work under way or still to be started counts as pending. A page whose read is tracked in
// materializedThumbnailTickets does not count by itself, because needsThumbnail treats it as on
// its way.
bool EditWorkspaceFacade::visibleThumbnailsPending(const State& s)
{
    if (s.thumbnailInFlight || !s.sourceThumbnailRequests.isEmpty()) {
        return true;
    }
    const WorkspaceSnapshot& snapshot = s.snapshot();
    for (const PageId& id : s.visiblePages) {
        const PageRecord* page = snapshot.findPage(id);
        if (page != nullptr && needsThumbnail(s, *page)) {
            return true;
        }
    }
    return false;
}

// Takes over a new view and drops work for pages that left it. A request made for an earlier
// workspace identity is ignored.
void EditWorkspaceFacade::updateVisiblePages(const WorkspaceId& workspaceId, quint64 generation,
                                             const QList<PageId>& pages)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->isCurrentIdentity(workspaceId, generation)) {
        return;
    }
    QList<PageId> visible;
    for (const PageId& id : pages) {
        if (visible.size() >= kVisiblePageLimit) {
            break;
        }
        // Duplicates and ids unknown to the workspace are left out: A, A, an unknown id and B
        // become A, B.
        if (!visible.contains(id) && s->workspace.findPage(id) != nullptr) {
            visible.append(id);
        }
    }
    // The lists are compared in order, so the same pages in another order count as a new view and
    // are served in that order.
    if (visible != s->visiblePages) {
        s->cancelRead(s->thumbnailTicket);
        // Cleared by hand, because the callback of the old read finds a newer generation and
        // returns without touching the flag.
        s->thumbnailInFlight = false;
        s->visiblePages = visible;
        for (auto it = s->materializedThumbnailTickets.begin(); it != s->materializedThumbnailTickets.end();) {
            if (visible.contains(it.key())) {
                ++it;
                continue;
            }
            s->cancelRead(it.value());
            it = s->materializedThumbnailTickets.erase(it);
        }
        // Pages scrolled away are not drawn any more; a drawing that has
        // started ends, and its result is kept only if the page is back.
        QSet<QString> wanted;
        for (const PageId& id : std::as_const(visible)) {
            // The lookup cannot give null here: the ids in the list passed the same lookup above,
            // and the workspace has not changed since.
            wanted.insert(coldThumbnailKey(*s->workspace.findPage(id)));
        }
        for (auto it = s->sourceThumbnailRequests.begin(); it != s->sourceThumbnailRequests.end();) {
            if (wanted.contains(it.key())) {
                ++it;
                continue;
            }
            // The flag tells the renderer to drop the drawing. Removing the entry lets the page be
            // asked for again if it comes back before the old callback runs.
            it.value()->store(true);
            it = s->sourceThumbnailRequests.erase(it);
        }
        // Has to follow the assignment of visiblePages, since pruning keeps what that list names.
        pruneThumbnailCache(*s);
        // From here on, callbacks started for the earlier view no longer match and leave
        // thumbnailInFlight to the new one.
        s->visibleGeneration->fetch_add(1);
        // Failures last for one view only, so a page that failed gets another try after scrolling.
        s->failedThumbnails.clear();
    }
    // Also reached when the view is unchanged, which restarts an idle chain.
    startNextThumbnail(s);
}

// Walks the pages in view order and starts at most one request. It may be called at any time: with
// a request in flight it returns at once, and pages already served are passed over.
void EditWorkspaceFacade::startNextThumbnail(const std::shared_ptr<State>& s)
{
    if (!s || !s->alive || s->thumbnailInFlight) {
        return;
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    for (const PageId& id : std::as_const(s->visiblePages)) {
        const PageRecord* page = snapshot.findPage(id);
        if (page == nullptr || !needsThumbnail(*s, *page)) {
            continue;
        }
        if (!isMaterializedPage(*page)) {
            // The page on screen is rendered first: a drawing takes the
            // document reader it waits for.
            if (!currentPageRendering(*s)) {
                startSourceThumbnail(s, *page);
            }
            // The walk stops at the first cold page in need, whether or not its drawing was
            // started, so later pages wait for another call.
            return;
        }
        // Values are copied for the callback, as the snapshot may have changed when the image
        // arrives.
        const ImageAssetRef asset = page->imageAsset;
        const WorkspaceId workspaceId = snapshot.workspaceId;
        const quint64 generation = snapshot.generation;
        const quint64 imageRevision = page->imageRevision;
        const quint64 visibleGeneration = s->visibleGeneration->load();
        s->thumbnailInFlight = true;
        const std::weak_ptr<State> weak = s;
        s->thumbnailTicket = s->readThumbnail(
            asset, visiblePageThumbnail(),
            [weak, asset, id, workspaceId, generation, imageRevision, visibleGeneration](ImageReadResult result) {
                const std::shared_ptr<State> locked = weak.lock();
                // An answer for an earlier view must not clear the flag, which may now stand for a
                // newer request.
                if (!locked || !locked->alive || locked->visibleGeneration->load() != visibleGeneration) {
                    return;
                }
                locked->thumbnailInFlight = false;
                locked->thumbnailTicket = 0;
                bool stored = false;
                if (stillShows(*locked, workspaceId, generation, id, imageRevision, asset.hash)) {
                    if (result.image().isNull()) {
                        // Without this mark needsThumbnail would pick the same page again, and the
                        // chain would repeat the failed decode without end.
                        locked->failedThumbnails.insert(asset.hash);
                    } else {
                        storeThumbnail(*locked, asset.hash, result.image());
                        stored = true;
                    }
                }
                startNextThumbnail(locked);
                if (stored) {
                    publishState(locked);
                }
            });
        if (s->thumbnailTicket != 0) {
            return;
        }
        // A refused read never calls back: the page counts as done, like a
        // failed decode, so the pages after it still get their thumbnails.
        s->thumbnailInFlight = false;
        s->failedThumbnails.insert(asset.hash);
    }
    // Every page in view has its thumbnail: full-resolution work may go on.
    startNextMaterialization(s);
}

// Expects a page that needsThumbnail has just accepted, so its key is not empty and no request is
// stored under it.
void EditWorkspaceFacade::startSourceThumbnail(const std::shared_ptr<State>& s, const PageRecord& page)
{
    const QString key = coldThumbnailKey(page);
    const PageId id = page.id;
    const doc::domain::PageSource source = page.source;
    const WorkspaceId workspaceId = s->snapshot().workspaceId;
    const quint64 generation = s->snapshot().generation;
    const quint64 visibleGeneration = s->visibleGeneration->load();
    // Serves twice: the renderer watches its value, and its address tells this request from a
    // later one with the same key.
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    s->sourceThumbnailRequests.insert(key, dropped);
    s->thumbnailInFlight = true;
    const std::weak_ptr<State> weak = s;
    s->renderSourceThumbnail(
        source, visiblePageThumbnail().size, dropped,
        [weak, key, id, source, workspaceId, generation, visibleGeneration, dropped](const QImage& image) {
            const std::shared_ptr<State> locked = weak.lock();
            if (!locked || !locked->alive) {
                return;
            }
            // If the page left the view and came back, a newer request with another flag may be
            // stored under this key, and that entry has to stay.
            if (locked->sourceThumbnailRequests.value(key) == dropped) {
                locked->sourceThumbnailRequests.remove(key);
            }
            // Only a drawing started for the present view owns thumbnailInFlight. An older one
            // that finishes late leaves it set for the request that came after.
            if (locked->visibleGeneration->load() == visibleGeneration) {
                locked->thumbnailInFlight = false;
            }
            // Kept while the page is still the same cold page and in view,
            // also when the view moved meanwhile.
            const PageRecord* page = locked->isCurrentIdentity(workspaceId, generation)
                ? locked->workspace.findPage(id)
                : nullptr;
            bool stored = false;
            // A page that has been materialised meanwhile is looked up by its asset hash, so a
            // drawing under the source key would no longer be found.
            if (page != nullptr && !isMaterializedPage(*page) && page->source == source
                && locked->visiblePages.contains(id)) {
                if (image.isNull()) {
                    locked->failedThumbnails.insert(key);
                } else {
                    storeThumbnail(*locked, key, image);
                    stored = true;
                }
            }
            startNextThumbnail(locked);
            if (stored) {
                publishState(locked);
            }
        });
}

// Image, lease and age list have to change together. Callers store a thumbnail for a page in view;
// one for a page neither visible nor current would be removed again by the pruning at the end.
void EditWorkspaceFacade::storeThumbnail(State& s, const QString& hash, const QImage& thumbnail)
{
    if (thumbnail.isNull()) {
        return;
    }
    s.thumbnailCache.insert(hash, thumbnail);
    s.thumbnailLeases.insert(hash, doc::integration::ImageResourceGovernor::instance()->leaseImage(
                                       thumbnail, doc::integration::ImageResourceKind::thumbnailPixels));
    // Removing before appending keeps one entry per hash and moves a stored image to the newest
    // end.
    s.thumbnailLru.removeAll(hash);
    s.thumbnailLru.append(hash);
    // Summed afresh, because an insert may have replaced an image of another size.
    qint64 total = 0;
    for (const QImage& image : std::as_const(s.thumbnailCache)) {
        total += image.sizeInBytes();
    }
    // Evicts from the oldest end until the total fits. One image larger than the whole limit would
    // empty the cache, itself included.
    while (total > kThumbnailCacheBytes && !s.thumbnailLru.isEmpty()) {
        const QString oldest = s.thumbnailLru.takeFirst();
        total -= s.thumbnailCache.value(oldest).sizeInBytes();
        s.thumbnailCache.remove(oldest);
        s.thumbnailLeases.remove(oldest);
    }
    pruneThumbnailCache(s);
}

// Keeps thumbnails of the current page and the pages in view, under either kind of key. Once a
// page is materialised its source key is no longer produced, so its earlier drawing goes at the
// next call.
void EditWorkspaceFacade::pruneThumbnailCache(State& s)
{
    const WorkspaceSnapshot& snapshot = s.snapshot();
    QSet<QString> keep;
    if (const PageRecord* current = snapshot.findPage(snapshot.currentPageId)) {
        keep.insert(current->imageAsset.hash);
        keep.insert(coldThumbnailKey(*current));
    }
    for (const PageId& id : std::as_const(s.visiblePages)) {
        if (const PageRecord* page = snapshot.findPage(id)) {
            keep.insert(page->imageAsset.hash);
            keep.insert(coldThumbnailKey(*page));
        }
    }
    for (auto it = s.thumbnailCache.begin(); it != s.thumbnailCache.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        // The lease and the age entry go first, because they are found through the iterator's key,
        // which is gone after the erase.
        s.thumbnailLeases.remove(it.key());
        s.thumbnailLru.removeAll(it.key());
        it = s.thumbnailCache.erase(it);
    }
}

// A milder sweep than pruneThumbnailCache: a thumbnail stays if the workspace still references its
// asset or a page of the snapshot still has its source key, in view or not.
void EditWorkspaceFacade::pruneUnreferencedThumbnails(State& s)
{
    QSet<QString> referenced = s.workspace.referencedAssetHashes();
    for (const PageRecord& page : s.snapshot().pages) {
        referenced.insert(coldThumbnailKey(page));
    }
    for (auto it = s.thumbnailCache.begin(); it != s.thumbnailCache.end();) {
        if (referenced.contains(it.key())) {
            ++it;
            continue;
        }
        s.thumbnailLeases.remove(it.key());
        it = s.thumbnailCache.erase(it);
    }
    // Run after the loop, so one pass brings the age list back in line with the cache.
    s.thumbnailLru.removeIf([&s](const QString& hash) { return !s.thumbnailCache.contains(hash); });
}

// Requests a thumbnail for a page that has just received its image, outside the one-at-a-time
// chain. It goes on only if the asset's hash is the reported one and the page is in view.
void EditWorkspaceFacade::prepareMaterializedThumbnailAsync(const std::weak_ptr<State>& weak,
                                                            const OperationContext& context,
                                                            const ImageAssetRef& asset, const QString& reportedHash,
                                                            const QImage&)
{
    const std::shared_ptr<State> s = weak.lock();
    if (!s || !s->alive || !context.pageId || !doc::domain::isNonBlank(asset.hash) || asset.hash != reportedHash
        || !s->visiblePages.contains(*context.pageId) || !s->imageReadService) {
        return;
    }
    const PageId pageId = *context.pageId;
    // A page has at most one such read. The earlier one is cancelled first, so its ticket is not
    // overwritten and lost.
    if (s->materializedThumbnailTickets.contains(pageId)) {
        s->cancelRead(s->materializedThumbnailTickets[pageId]);
        s->materializedThumbnailTickets.remove(pageId);
    }
    const PageRecord* page = s->workspace.findPage(pageId);
    if (page == nullptr) {
        return;
    }
    const quint64 imageRevision = page->imageRevision;
    const QString hash = reportedHash;
    const quint64 ticket = s->imageReadService->requestThumbnail(
        asset, materializedPageThumbnail(), QCoreApplication::instance(),
        [weak, context, hash, pageId, imageRevision](ImageReadResult result) {
            const std::shared_ptr<State> locked = weak.lock();
            if (!locked || !locked->alive) {
                return;
            }
            // Removed before the checks, so even a rejected result leaves the page open to a new
            // request.
            locked->materializedThumbnailTickets.remove(pageId);
            // A null image is not marked as failed here, so the page can still get its thumbnail
            // through the ordinary chain.
            if (!stillShows(*locked, context.workspaceId, context.generation, pageId, imageRevision, hash)
                || !locked->visiblePages.contains(pageId) || result.image().isNull()) {
                return;
            }
            storeThumbnail(*locked, hash, result.image());
            publishState(locked);
        });
    // Zero means refused. Storing it would make needsThumbnail take the page as on its way
    // although no answer comes. The callback has to run after this insert, or its removal would
    // come too early.
    if (ticket != 0) {
        s->materializedThumbnailTickets.insert(pageId, ticket);
    }
}

void EditWorkspaceFacade::prefetchNeighbourPages(const std::shared_ptr<State>& s, const PageId& pageId)
{
    if (!s || !s->alive || pageId.isNull() || !s->workspaceOpen() || !s->assetStore) {
        return;
    }
    const QList<PageRecord>& pages = s->snapshot().pages;
    const int index = s->snapshot().indexOfPage(pageId);
    if (index < 0) {
        return;
    }
    QList<ImageAssetRef> candidates;
    QSet<QString> collected;
    // Nearest pages come first. For page index 0 of 3, offsets -1 and -2 fall outside, so pages 1
    // and 2 are queued in that order.
    for (int offset : {-1, 1, -2, 2}) {
        const int neighbour = index + offset;
        if (neighbour < 0 || neighbour >= pages.size()) {
            continue;
        }
        const PageRecord& page = pages.at(neighbour);
        // Cold neighbours are skipped, not rendered, and an image shared by two neighbours is read
        // once.
        if (!isMaterializedPage(page) || collected.contains(page.imageAsset.hash)) {
            continue;
        }
        collected.insert(page.imageAsset.hash);
        candidates.append(page.imageAsset);
    }
    // Returning here leaves an earlier prefetch running, since there is nothing to put in its
    // place.
    if (candidates.isEmpty()) {
        return;
    }
    s->cancelRead(s->prefetchTicket);
    // Raised before the queue is replaced, so a late callback of the old chain cannot go on with
    // the new queue and start a second chain beside it.
    s->prefetchGeneration->fetch_add(1);
    s->prefetchQueue = candidates;
    startNextDecodedPrefetch(s);
}

// Takes one image at a time from the queue; the callback asks for the next. The decoded result is
// not kept here.
void EditWorkspaceFacade::startNextDecodedPrefetch(const std::shared_ptr<State>& s)
{
    if (!s || !s->alive || s->prefetchQueue.isEmpty() || !s->imageReadService) {
        return;
    }
    const ImageAssetRef asset = s->prefetchQueue.takeFirst();
    const std::weak_ptr<State> weak = s;
    const quint64 generation = s->prefetchGeneration->load();
    s->prefetchTicket = s->imageReadService->requestOriginal(
        asset, QCoreApplication::instance(), [weak, generation](ImageReadResult) {
            const std::shared_ptr<State> locked = weak.lock();
            if (!locked || !locked->alive || locked->prefetchGeneration->load() != generation) {
                return;
            }
            // The finished read's ticket is cleared before the next request writes its own.
            locked->prefetchTicket = 0;
            startNextDecodedPrefetch(locked);
        });
}

} // namespace doc::app
