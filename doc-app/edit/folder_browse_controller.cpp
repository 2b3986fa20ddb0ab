/*
 * Lists a folder and loads previews of its files through an executor, publishing each change of
 * state to an event sink. Each request is stamped with ids and counters before it is submitted; a
 * completion is applied only if its stamp still matches the pending request, so late answers to
 * replaced requests fall away. Results, cache and state live in one shared block that completions
 * reach through a weak pointer, which lets the controller go while tasks still run. That block has
 * no lock: calls and completions must run on one thread.
 */
#include "doc-app/edit/folder_browse_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <algorithm>
#include <exception>

namespace doc::app {

namespace {

// Identifies the one listing being waited for. `previousState` is what the user saw before it
// began, put back if the listing fails.
struct PendingFolderListing {
    quint64 generation = 0;
    QUuid listingId;
    quint64 listingSequence = 0;
    QString folderPath;
    FolderBrowseState previousState;
};

// `bytes` is stored so that removal subtracts exactly what insertion added; `filePath` allows a
// search by file, whichever version the key names.
struct CachedFolderPreview {
    QString filePath;
    QImage image;
    QString caption;
    qint64 bytes = 0;
};

// Empty for a blank or relative path.
QString normalizedPath(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || QDir::isRelativePath(trimmed)) {
        return {};
    }
    // Folds different spellings of a path into one, so they compare equal: "/a/b/../c/" becomes
    // "/a/c".
    return QDir::cleanPath(trimmed);
}

// Steps a counter and returns it, passing over 0 on wrap-around: the largest value is followed by
// 1. Zero thus stays free for default-made requests, whose generation is 0.
quint64 advanceSkippingZero(quint64& counter)
{
    ++counter;
    if (counter == 0) {
        ++counter;
    }
    return counter;
}

// The pointer leads into `state.files`, so it is good only until the state is replaced, which a
// sink can bring about during a notification.
const FolderBrowseFile* findFile(const FolderBrowseState& state, const BrowseFileId& id)
{
    for (const FolderBrowseFile& file : state.files) {
        if (file.id == id) {
            return &file;
        }
    }
    return nullptr;
}

// Leaves `selectedFileId` alone: the file stays selected although it has no preview.
void resetPreview(FolderBrowseState& state)
{
    state.previewStatus = FolderPreviewStatus::Idle;
    state.previewImage = QImage();
    state.previewError.clear();
    state.previewFromCache = false;
}

} // namespace

// Size and modification time are part of the key, so a file changed on disk and listed again
// misses the cache. Its old entry stays until it is evicted or `selectFile` removes it.
QString folderPreviewCacheKey(const FolderBrowseFile& file)
{
    return QStringLiteral("%1\n%2\n%3").arg(file.path).arg(file.sizeBytes).arg(file.modifiedMsecs);
}

// The provider, executor and sink are held by reference and must outlive the controller; the
// provider must also outlive submitted listing tasks, which call it directly. The preview loader
// is shared with its tasks instead.
struct FolderBrowseController::SharedState {
    SharedState(FolderBrowseDirectoryProvider& provider, std::shared_ptr<FolderPreviewLoader> loader,
                FolderPreviewTaskExecutor& executor, FolderBrowseEventSink& sink)
        : directoryProvider(provider)
        , previewLoader(std::move(loader))
        , executor(executor)
        , sink(sink)
    {
    }

    FolderBrowseDirectoryProvider& directoryProvider;
    std::shared_ptr<FolderPreviewLoader> previewLoader;
    FolderPreviewTaskExecutor& executor;
    FolderBrowseEventSink& sink;
    FolderBrowseState state;
    // Set while a listing runs. Replacing or clearing it is what makes an older completion be
    // ignored.
    std::optional<PendingFolderListing> pendingListing;
    std::optional<FolderPreviewLoadRequest> activePreview;
    QHash<QString, CachedFolderPreview> previewCache;
    // The same keys as `previewCache`, least recently used first. Both change together, and
    // `cachedBytes` is the sum of the entries' `bytes`.
    QList<QString> cacheOrder;
    qint64 cachedBytes = 0;
    // The three limits here are placeholders that the controller's constructor overwrites.
    int maxCachedPreviews = 4;
    qint64 maxCachedBytes = 134217728;
    int maxPreviewEdge = 4096;
    quint64 listingSequenceCounter = 0;
    quint64 listingGenerationCounter = 0;
    quint64 previewGenerationCounter = 0;
    // Goes false in `shutdown` and is not set again. Completions and public calls check it before
    // they touch the state.
    bool active = true;

    // Every sink call checks again: a sink may end the controller.
    void notifyState()
    {
        if (active) {
            sink.folderBrowseStateChanged(state);
        }
    }
    void notifyBusy(bool busy)
    {
        if (active) {
            sink.folderPreviewBusyChanged(busy);
        }
    }
    void notifyReady(const FolderPreviewContext& context, const QImage& image, bool fromCache)
    {
        if (active) {
            sink.folderPreviewReady(context, image, fromCache);
        }
    }
    void post(FolderBrowseMessageKind kind, const QString& text)
    {
        if (active) {
            sink.folderBrowseMessagePosted({static_cast<int>(kind), text});
        }
    }

    // Pass `notify` as false when the caller publishes a new state itself right after; otherwise
    // the sink would see a needless idle step between. After a call with true, check `active`
    // again.
    void cancelActivePreview(bool notify)
    {
        if (!activePreview) {
            return;
        }
        if (activePreview->cancellation) {
            activePreview->cancellation->cancel();
        }
        // Raising the flag only asks the loader to stop. Clearing the request is what guarantees
        // that a result arriving anyway is dropped by `completePreview`.
        activePreview.reset();
        if (state.previewStatus == FolderPreviewStatus::Loading) {
            resetPreview(state);
        }
        if (notify) {
            notifyState();
            notifyBusy(false);
        }
    }

    // Moves the key to the recently used end, adding it if it is new.
    void touch(const QString& key)
    {
        cacheOrder.removeAll(key);
        cacheOrder.append(key);
    }
    void removeCached(const QString& key)
    {
        const auto it = previewCache.constFind(key);
        if (it != previewCache.constEnd()) {
            cachedBytes -= it->bytes;
            previewCache.erase(it);
        }
        cacheOrder.removeAll(key);
    }
    void insertCached(const QString& key, const QString& path, const QImage& image, const QString& caption)
    {
        // A limit of 0 switches the cache off.
        if (key.isEmpty() || image.isNull() || maxCachedPreviews == 0 || maxCachedBytes == 0) {
            return;
        }
        // Replacing a key must first take the old entry's bytes out, or they would be counted
        // twice.
        removeCached(key);
        const qint64 bytes = image.sizeInBytes();
        previewCache.insert(key, {path, image, caption, bytes});
        cachedBytes += bytes;
        touch(key);
        // The new key is last, so older entries go first. An image larger than the whole limit
        // ends up evicting itself too: with a limit of 100 and 40 + 30 cached, adding 120 gives
        // 190, then 150, 120 and 0.
        while (!cacheOrder.isEmpty() && (previewCache.size() > maxCachedPreviews || cachedBytes > maxCachedBytes)) {
            removeCached(cacheOrder.first());
        }
    }
    void removeCachedFile(const QString& path)
    {
        // Keys are gathered first because removing entries during the loop would pull the
        // iterator's element away. One file can have several keys, one for each size and time it
        // was cached with.
        QList<QString> keys;
        for (auto it = previewCache.cbegin(); it != previewCache.cend(); ++it) {
            if (it->filePath == path) {
                keys.append(it.key());
            }
        }
        for (const QString& key : keys) {
            removeCached(key);
        }
    }
};

namespace {

using Shared = FolderBrowseController::SharedState;

void completeListing(const std::weak_ptr<Shared>& weak, quint64 generation, const QUuid& listingId,
                     quint64 sequence, const QString& folderPath, const FolderListingResult& result)
{
    // Holding the block for the whole function keeps it valid even if a sink destroys the
    // controller during a notification.
    const std::shared_ptr<Shared> s = weak.lock();
    if (!s || !s->active) {
        return;
    }
    // Fails when another folder was opened, the view was cleared or the controller was shut down
    // in the meantime. The newer request owns the state then, so nothing is reported.
    if (!s->pendingListing || s->pendingListing->generation != generation || s->pendingListing->listingId != listingId
        || s->pendingListing->listingSequence != sequence || s->pendingListing->folderPath != folderPath) {
        return;
    }
    FolderBrowseState previous = std::move(s->pendingListing->previousState);
    s->pendingListing.reset();
    if (!result.errorMessage.isEmpty()) {
        // The earlier listing comes back whole, with its file ids, so a failed open costs the user
        // nothing on screen.
        s->state = std::move(previous);
        s->notifyState();
        s->post(FolderBrowseMessageKind::ListingFailed, result.errorMessage);
        return;
    }
    FolderBrowseState listed;
    listed.listingId = listingId;
    listed.listingSequence = sequence;
    listed.folderPath = folderPath;
    QSet<QString> seen;
    for (const FolderListingEntry& entry : result.files) {
        const QString path = normalizedPath(entry.path);
        // Relative or blank entries and repeated paths are skipped; the first occurrence keeps its
        // place in the order.
        if (path.isEmpty() || seen.contains(path)) {
            continue;
        }
        seen.insert(path);
        // Ids are made anew for each listing, so an id kept from an earlier one finds no file even
        // if the path is the same. A negative size, such as -1, becomes 0.
        listed.files.append({BrowseFileId{QUuid::createUuid()}, path, std::max<qint64>(0, entry.sizeBytes),
                             entry.modifiedMsecs});
    }
    s->state = std::move(listed);
    s->notifyState();
    s->post(FolderBrowseMessageKind::ListingLoaded, QString());
}

// Compares each identifying field, so a result for the same file from another listing or request
// does not pass.
bool sameRequest(const FolderPreviewContext& a, const FolderPreviewContext& b)
{
    return a.generation == b.generation && a.listingId == b.listingId && a.listingSequence == b.listingSequence
           && a.fileId == b.fileId && a.filePath == b.filePath && a.cacheKey == b.cacheKey;
}

// Settles the running preview as failed, cancelled or ready. The paths that go on past the first
// two checks each end with busy off, matching the busy signal sent at the start.
void completePreview(const std::weak_ptr<Shared>& weak, const FolderPreviewLoadRequest& request,
                     const FolderPreviewLoadResult& result)
{
    const std::shared_ptr<Shared> s = weak.lock();
    if (!s || !s->active) {
        return;
    }
    // The request was cancelled or replaced. Whoever did that also took over the busy signal, so
    // none is sent here.
    if (!s->activePreview || !sameRequest(s->activePreview->context, request.context)) {
        return;
    }
    const FolderBrowseFile* file = findFile(s->state, request.context.fileId);
    // The request is current but its file is no longer in the state as it was when asked for. The
    // result has no place to go, so only the busy signal ends.
    if (!file || s->state.listingId != request.context.listingId
        || s->state.listingSequence != request.context.listingSequence || file->path != request.context.filePath
        || folderPreviewCacheKey(*file) != request.context.cacheKey) {
        s->activePreview.reset();
        s->notifyBusy(false);
        return;
    }
    s->activePreview.reset();
    // Guards against a loader that answers with the context of another request, whose image would
    // otherwise be shown and cached under this file.
    if (!sameRequest(result.context, request.context)) {
        s->state.previewStatus = FolderPreviewStatus::Failed;
        s->state.previewError =
            QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller", "高清预览结果身份不匹配");
        s->notifyState();
        s->post(FolderBrowseMessageKind::PreviewFailed, s->state.previewError);
        s->notifyBusy(false);
        return;
    }
    // The flag is checked as well as the status, because a loader may finish with an image just
    // after cancellation was asked for.
    if ((request.cancellation && request.cancellation->isCancelled())
        || result.status == FolderPreviewLoadStatus::Cancelled) {
        resetPreview(s->state);
        s->notifyState();
        s->notifyBusy(false);
        return;
    }
    if (result.status == FolderPreviewLoadStatus::Loaded && !result.image.isNull()) {
        // Cached before the sink is told, so a sink that asks for this preview again from within
        // its callback can already be served from the cache.
        s->insertCached(request.context.cacheKey, request.context.filePath, result.image, result.caption);
        s->state.previewStatus = FolderPreviewStatus::Ready;
        s->state.previewImage = result.image;
        s->state.previewError.clear();
        s->state.previewFromCache = false;
        s->notifyState();
        s->notifyReady(request.context, result.image, false);
        if (!result.caption.isEmpty()) {
            s->post(FolderBrowseMessageKind::PreviewCaption, result.caption);
        }
        s->notifyBusy(false);
        return;
    }
    // Also reached by a result marked as loaded whose image is null; with no message of its own it
    // gets the general text.
    s->state.previewStatus = FolderPreviewStatus::Failed;
    s->state.previewImage = QImage();
    s->state.previewError =
        result.errorMessage.isEmpty()
            ? QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller", "高清预览结果为空")
            : result.errorMessage;
    s->state.previewFromCache = false;
    s->notifyState();
    s->post(FolderBrowseMessageKind::PreviewFailed, s->state.previewError);
    s->notifyBusy(false);
}

} // namespace

FolderBrowseController::FolderBrowseController(FolderBrowseDirectoryProvider& provider,
                                               std::shared_ptr<FolderPreviewLoader> loader,
                                               FolderPreviewTaskExecutor& executor, FolderBrowseEventSink& sink,
                                               FolderPreviewCacheLimits limits, int maxPreviewEdge)
    : shared_(std::make_shared<SharedState>(provider, std::move(loader), executor, sink))
{
    // Negative limits count as 0 and so disable caching, while the preview edge is kept at 1 or
    // more.
    shared_->maxCachedPreviews = std::max(0, limits.maxEntries);
    shared_->maxCachedBytes = std::max<qint64>(0, limits.maxBytes);
    shared_->maxPreviewEdge = std::max(1, maxPreviewEdge);
}

FolderBrowseController::~FolderBrowseController()
{
    shutdown();
}

// Sends no notifications. The state itself stays readable through `state()`, and a second call,
// such as the one from the destructor, changes nothing.
void FolderBrowseController::shutdown()
{
    if (!shared_) {
        return;
    }
    shared_->active = false;
    shared_->pendingListing.reset();
    if (shared_->activePreview && shared_->activePreview->cancellation) {
        shared_->activePreview->cancellation->cancel();
    }
    shared_->activePreview.reset();
}

// A reference to the live state, not a snapshot: later calls and completions change what it shows,
// so copy it to compare.
const FolderBrowseState& FolderBrowseController::state() const
{
    return shared_->state;
}

bool FolderBrowseController::openFolder(const QString& folderPath)
{
    // A local owner: if the sink destroys the controller during a notification, `s` stays valid to
    // the end of this call while `this` does not.
    const std::shared_ptr<SharedState> s = shared_;
    if (!s->active) {
        return false;
    }
    const QString path = normalizedPath(folderPath);
    if (path.isEmpty()) {
        s->post(FolderBrowseMessageKind::ListingFailed,
                QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller", "文件夹路径为空"));
        return false;
    }
    // Done before the state is saved below, so a restored state cannot show a preview as loading
    // that nobody is loading any more.
    s->cancelActivePreview(true);
    if (!s->active) {
        return false;
    }
    const quint64 generation = advanceSkippingZero(s->listingGenerationCounter);
    const QUuid listingId = QUuid::createUuid();
    const quint64 sequence = ++s->listingSequenceCounter;
    // With a listing already pending, the current state is just its loading placeholder, so the
    // older saved state is passed on. Showing X, opening A and then B before A finishes, a failure
    // of B brings back X.
    FolderBrowseState previous = s->pendingListing ? s->pendingListing->previousState : s->state;
    s->pendingListing = PendingFolderListing{generation, listingId, sequence, path, std::move(previous)};

    FolderBrowseState loading;
    loading.listingId = listingId;
    loading.listingSequence = sequence;
    loading.folderPath = path;
    loading.loading = true;
    // Replaces the old files at once, so their ids stop working while the new folder loads.
    s->state = std::move(loading);
    s->notifyState();
    if (!s->active) {
        return false;
    }

    // The task gets a plain pointer and the completion a weak one, so neither keeps the shared
    // block alive after the controller is gone.
    FolderBrowseDirectoryProvider* provider = &s->directoryProvider;
    const std::weak_ptr<SharedState> weak = s;
    QString submitError;
    bool accepted = false;
    try {
        accepted = s->executor.submitListing(
            [provider, path]() {
                FolderListingResult result;
                // Exceptions become an error message, so they reach `completeListing` as an
                // ordinary failed listing instead of escaping into the executor.
                try {
                    result = provider->listDirectory(path);
                } catch (const std::exception& failure) {
                    result = FolderListingResult();
                    result.errorMessage = QString::fromUtf8(failure.what());
                } catch (...) {
                    result = FolderListingResult();
                    result.errorMessage = QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller",
                                                                      "文件夹枚举器抛出未知异常");
                }
                return result;
            },
            [weak, generation, listingId, sequence, path](FolderListingResult result) {
                completeListing(weak, generation, listingId, sequence, path, result);
            });
    } catch (const std::exception& failure) {
        submitError = QString::fromUtf8(failure.what());
    } catch (...) {
        submitError = QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller",
                                                  "目录枚举执行器提交时抛出未知异常");
    }
    if (accepted) {
        return true;
    }
    // Rolls back only if this listing is still the pending one; a newer request or a completion
    // that already ran has settled the state.
    if (s->pendingListing && s->pendingListing->generation == generation) {
        s->state = std::move(s->pendingListing->previousState);
        s->pendingListing.reset();
        s->notifyState();
        s->post(FolderBrowseMessageKind::ListingFailed,
                submitError.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller",
                                                                    "目录枚举任务未被执行器接受")
                                      : submitError);
    }
    return false;
}

void FolderBrowseController::clearFolder()
{
    const std::shared_ptr<SharedState> s = shared_;
    if (!s->active) {
        return;
    }
    s->cancelActivePreview(true);
    if (!s->active) {
        return;
    }
    // A listing still running finds nothing pending when it completes, so it cannot refill the
    // cleared view.
    s->pendingListing.reset();
    FolderBrowseState cleared;
    // The counter moves on even for the empty state, so it is distinguishable from, and later
    // than, the listing it replaces.
    cleared.listingSequence = ++s->listingSequenceCounter;
    s->state = std::move(cleared);
    s->notifyState();
}

// Returns the context that the later sink events carry, or an empty one if no preview was started
// or served. A cache hit notifies the sink before this call returns.
FolderPreviewContext FolderBrowseController::requestPreview(const BrowseFileId& fileId)
{
    const std::shared_ptr<SharedState> s = shared_;
    const FolderBrowseFile* found = s->active && !s->state.loading && s->previewLoader && !s->state.listingId.isNull()
                                        ? findFile(s->state, fileId)
                                        : nullptr;
    if (!found) {
        return {};
    }
    // Copied because the pointer leads into the state, which may be replaced.
    const FolderBrowseFile file = *found;
    const QString key = folderPreviewCacheKey(file);
    // Asking again for the same version of a file that is loading joins that load: no restart, no
    // new generation, no event.
    if (s->activePreview && s->activePreview->context.fileId == fileId && s->activePreview->context.cacheKey == key) {
        return s->activePreview->context;
    }
    s->cancelActivePreview(false);
    FolderPreviewContext context{advanceSkippingZero(s->previewGenerationCounter), s->state.listingId,
                                 s->state.listingSequence, fileId, file.path, key};

    const auto cached = s->previewCache.constFind(key);
    if (cached != s->previewCache.constEnd() && !cached->image.isNull()) {
        // A copy, since a sink called below may remove this entry from the cache, for instance
        // through `selectFile`.
        const CachedFolderPreview entry = *cached;
        s->touch(key);
        s->state.selectedFileId = fileId;
        s->state.previewStatus = FolderPreviewStatus::Ready;
        s->state.previewImage = entry.image;
        s->state.previewError.clear();
        s->state.previewFromCache = true;
        s->notifyState();
        s->notifyReady(context, entry.image, true);
        if (!entry.caption.isEmpty()) {
            s->post(FolderBrowseMessageKind::PreviewCaption, entry.caption);
        }
        // A load cancelled quietly above may have left the sink showing busy; this ends it.
        s->notifyBusy(false);
        return context;
    }

    // Copies of the request share one cancellation object, so cancelling through `activePreview`
    // reaches the loader working on its own copy.
    FolderPreviewLoadRequest request{context, s->maxPreviewEdge, std::make_shared<FolderPreviewCancellation>()};
    // In place before the task is submitted, so an executor that completes it inside `submit`
    // still finds a matching request.
    s->activePreview = request;
    s->state.selectedFileId = fileId;
    s->state.previewStatus = FolderPreviewStatus::Loading;
    s->state.previewImage = QImage();
    s->state.previewError.clear();
    s->state.previewFromCache = false;
    s->notifyState();
    s->notifyBusy(true);
    if (!s->active) {
        return {};
    }

    const std::shared_ptr<FolderPreviewLoader> loader = s->previewLoader;
    const std::weak_ptr<SharedState> weak = s;
    QString submitError;
    bool accepted = false;
    try {
        accepted = s->executor.submit(
            [loader, request]() {
                FolderPreviewLoadResult result;
                try {
                    result = loader->load(request);
                } catch (const std::exception& failure) {
                    result = FolderPreviewLoadResult();
                    // The context must be filled in again after the reset, or `completePreview`
                    // would report an identity mismatch in place of the real error.
                    result.context = request.context;
                    result.errorMessage = QString::fromUtf8(failure.what());
                } catch (...) {
                    result = FolderPreviewLoadResult();
                    result.context = request.context;
                    result.errorMessage = QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller",
                                                                      "高清预览 loader 抛出未知异常");
                }
                return result;
            },
            [weak, request](FolderPreviewLoadResult result) { completePreview(weak, request, result); });
    } catch (const std::exception& failure) {
        submitError = QString::fromUtf8(failure.what());
    } catch (...) {
        submitError = QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller",
                                                  "高清预览执行器提交时抛出未知异常");
    }
    if (accepted) {
        return context;
    }
    // A refused task should not run, but if the executor kept a copy, its loader sees the request
    // as cancelled.
    request.cancellation->cancel();
    if (s->activePreview && sameRequest(s->activePreview->context, context)) {
        s->activePreview.reset();
    }
    s->state.previewStatus = FolderPreviewStatus::Failed;
    s->state.previewError =
        submitError.isEmpty()
            ? QCoreApplication::translate("Quillo::doc-app/edit/folder_browse_controller", "高清预览任务未被执行器接受")
            : submitError;
    s->notifyState();
    s->post(FolderBrowseMessageKind::PreviewStartFailed, s->state.previewError);
    s->notifyBusy(false);
    return {};
}

// Reloads a file even if its preview is at hand, where `requestPreview` would reuse it. Both
// shortcuts have to go first: the running load it would join, and the cached entries for this
// path.
FolderPreviewContext FolderBrowseController::selectFile(const BrowseFileId& fileId)
{
    const std::shared_ptr<SharedState> s = shared_;
    const FolderBrowseFile* file = s->active ? findFile(s->state, fileId) : nullptr;
    if (!file) {
        return {};
    }
    if (s->activePreview && s->activePreview->context.fileId == fileId) {
        s->cancelActivePreview(false);
    }
    s->removeCachedFile(file->path);
    return requestPreview(fileId);
}

} // namespace doc::app
