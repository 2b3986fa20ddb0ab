#include "doc-app/facade/edit_workspace_facade_state.h"

#include <QCoreApplication>

namespace doc::app {

QImage EditWorkspaceFacade::previewPageImage(const PageId& pageId) const
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->workspaceOpen()) {
        return {};
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    const PageRecord* page = snapshot.findPage(pageId);
    if (page == nullptr || !isMaterializedPage(*page)) {
        return {};
    }
    FacadePreviewSlot& slot = s->pagePreviewSlot;
    const QString key = pagePreviewKey(snapshot, *page);
    if (slot.key != key) {
        s->cancelRead(slot.ticket);
        slot.key = key;
        slot.result = {};
        const QImage cached = s->assetStore ? s->assetStore->cachedImage(page->imageAsset) : QImage();
        if (!cached.isNull()) {
            slot.result = cachedPixels(cached);
        } else if (s->imageReadService) {
            const std::weak_ptr<State> weak = s;
            const WorkspaceId workspaceId = snapshot.workspaceId;
            const quint64 generation = snapshot.generation;
            const quint64 imageRevision = page->imageRevision;
            slot.ticket = s->imageReadService->requestOriginal(
                page->imageAsset, QCoreApplication::instance(),
                [weak, key, workspaceId, generation, pageId, imageRevision](ImageReadResult result) {
                    const std::shared_ptr<State> locked = weak.lock();
                    if (!locked || !locked->alive || locked->pagePreviewSlot.key != key) {
                        return;
                    }
                    const WorkspaceSnapshot& current = locked->snapshot();
                    const PageRecord* target = current.findPage(pageId);
                    if (!locked->isCurrentIdentity(workspaceId, generation) || target == nullptr
                        || current.currentPageId != pageId || target->imageRevision != imageRevision) {
                        return;
                    }
                    locked->pagePreviewSlot.ticket = 0;
                    locked->pagePreviewSlot.result = std::move(result);
                    publishState(locked);
                });
        }
    }
    return slot.result.image();
}

QImage EditWorkspaceFacade::previewAnnotationImage(const PageId& pageId,
                                                   const doc::domain::AnnotationId& annotationId) const
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->workspaceOpen()) {
        return {};
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    const PageRecord* page = snapshot.findPage(pageId);
    if (page == nullptr || snapshot.currentPageId != pageId) {
        return {};
    }
    const QString scope = annotationScopeKey(snapshot, pageId);
    if (scope != s->annotationImageScope) {
        for (quint64 ticket : std::as_const(s->annotationImageTickets)) {
            s->cancelRead(ticket);
        }
        s->annotationImageScope = scope;
        s->annotationImages.clear();
        s->annotationImageTickets.clear();
    }
    QSet<QString> used;
    std::optional<ImageAssetRef> requested;
    for (const auto& annotation : page->annotations.objects) {
        if (!doc::domain::isNonBlank(annotation.imageAsset.hash)) {
            continue;
        }
        used.insert(annotation.imageAsset.hash);
        if (annotation.id == annotationId) {
            requested = annotation.imageAsset;
        }
    }
    for (auto it = s->annotationImages.begin(); it != s->annotationImages.end();) {
        it = used.contains(it.key()) ? std::next(it) : s->annotationImages.erase(it);
    }
    for (auto it = s->annotationImageTickets.begin(); it != s->annotationImageTickets.end();) {
        if (used.contains(it.key())) {
            ++it;
            continue;
        }
        s->cancelRead(it.value());
        it = s->annotationImageTickets.erase(it);
    }
    if (!requested) {
        return {};
    }
    const QString hash = requested->hash;
    if (const auto found = s->annotationImages.constFind(hash); found != s->annotationImages.cend()) {
        return found->image();
    }
    const QImage cached = s->assetStore ? s->assetStore->cachedImage(*requested) : QImage();
    if (!cached.isNull()) {
        s->annotationImages.insert(hash, cachedPixels(cached));
        return cached;
    }
    if (!s->annotationImageTickets.contains(hash) && s->imageReadService) {
        const std::weak_ptr<State> weak = s;
        const quint64 ticket = s->imageReadService->requestOriginal(
            *requested, QCoreApplication::instance(),
            [weak, scope, hash, pageId, annotationId](ImageReadResult result) {
                const std::shared_ptr<State> locked = weak.lock();
                if (!locked || !locked->alive || locked->annotationImageScope != scope) {
                    return;
                }
                locked->annotationImageTickets.remove(hash);
                const WorkspaceSnapshot& current = locked->snapshot();
                const PageRecord* target = current.findPage(pageId);
                if (target == nullptr || current.currentPageId != pageId) {
                    return;
                }
                for (const auto& annotation : target->annotations.objects) {
                    if (annotation.id == annotationId && annotation.imageAsset.hash == hash) {
                        locked->annotationImages.insert(hash, std::move(result));
                        publishState(locked);
                        return;
                    }
                }
            });
        if (ticket != 0) {
            s->annotationImageTickets.insert(hash, ticket);
        }
    }
    return {};
}

void EditWorkspaceFacade::cancelStaleImagePreview(State& s)
{
    if (!s.alive || !s.imageEdit) {
        return;
    }
    const ImageEditStatus status = s.imageEdit->status();
    if (status.previewId == 0) {
        return;
    }
    const WorkspaceSnapshot& snapshot = s.snapshot();
    const PageRecord* page = snapshot.findPage(status.pageId);
    const bool fits = s.isCurrentIdentity(status.workspaceId, status.generation)
        && status.pageId == snapshot.currentPageId && page != nullptr && page->imageRevision == status.imageRevision;
    if (!fits) {
        s.imageEdit->cancelPreview();
    }
}

} // namespace doc::app
