/*
 * Keeps capture sessions in memory under `mutex_`, with a JSON manifest per session on disk and
 * the page pixels in a reference-counted asset store. A session is created, gets placeholder
 * pages, and has them replaced by stored pages once a capture is processed. Later it can be copied
 * out with a lease on its images, take edited pages back, or be removed. Image work runs between
 * two locked sections: the first checks the request, the second checks again and swaps the pages
 * in. A change counts only once its manifest is written; if that fails, the old state returns and
 * newly stored assets are released.
 */
#include "doc-app/capture/capture_session_repository.h"

#include "doc-app/capture/capture_session_repository_support.h"
#include "doc-app/images/image_read_service.h"
#include "doc-app/images/thumbnail_shape.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/assets/image_asset_store.h"
#include "doc-fileio/images/image_page_reader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace doc::app {

using doc::domain::ImageAssetRef;
using capture_repository::fail;
using capture_repository::findPage;
using capture_repository::resetError;
using capture_repository::sessionMissing;

namespace {

double millisecondsOf(qint64 nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// The bare form is used for file and folder names as well as log lines, so a change here would
// stop existing manifests and thumbnail folders from being found.
QString withoutBraces(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Capture quality 0, 1, 2 keeps more detail at each step; anything else is
// stored losslessly.
doc::fileio::ImageAssetMetadata assetOptions(int dpi, int quality)
{
    doc::fileio::ImageAssetMetadata metadata;
    metadata.dpi = qMax(1, dpi);
    static constexpr int kJpegQualities[] = {85, 92, 97};
    // The cast turns a negative quality into a huge unsigned number, so one comparison guards both
    // ends of the array: 2 picks 97, while -1 becomes 4294967295 and skips the JPEG branch.
    if (static_cast<unsigned>(quality) < 3U) {
        metadata.encodeJpeg = 1;
        metadata.jpegQuality = kJpegQualities[quality];
    }
    return metadata;
}

// Returns the ids in page order. The commit calls this before and after encoding and compares the
// two lists, so the order is part of the result.
QList<QUuid> placeholderIds(const CaptureSessionRepository::Session& session, int sequence)
{
    QList<QUuid> ids;
    for (const CaptureSessionPage& page : session.pages) {
        if (page.summary.sequence == sequence) {
            ids.append(page.summary.pageId);
        }
    }
    return ids;
}

} // namespace

// The root is made absolute once, so a later change of working directory does not move the store;
// an empty root stays empty and is refused by `ensureRoot`. The fallback for `readService_` reads
// the member `assetStore_`, because the parameter has already been moved from; `assetStore_` must
// therefore stay declared before `readService_`.
CaptureSessionRepository::CaptureSessionRepository(const QString& root,
                                                   std::shared_ptr<doc::fileio::ImageAssetStore> assetStore,
                                                   std::shared_ptr<ImageReadService> readService)
    : root_(root.isEmpty() ? QString() : QFileInfo(root).absoluteFilePath())
    , assetStore_(std::move(assetStore))
    , readService_(readService ? std::move(readService) : ImageReadService::forStore(assetStore_))
    , freeSpace_([](const QString& folder) -> std::optional<qint64> {
        const QStorageInfo storage(folder);
        // No value means the volume could not be read, which the capacity check reports
        // differently from a full disk.
        if (!storage.isValid() || !storage.isReady()) {
            return std::nullopt;
        }
        return storage.bytesAvailable();
    })
{
    // Sessions are loaded before the object can be used; a constructor has no error result, so no
    // text is requested.
    loadSessions(nullptr);
}

// An empty probe is ignored because `freeSpace_` is called without a test. Neither the swap nor
// the call takes `mutex_`, so set the probe before captures run on other threads.
void CaptureSessionRepository::setFreeSpaceProbe(FreeSpaceProbe probe)
{
    if (probe) {
        freeSpace_ = std::move(probe);
    }
}

// Decoded sizes bound the encoded files from above, so a capture never
// starts storing on a nearly full cache volume.
bool CaptureSessionRepository::checkDiskCapacity(const QList<CaptureItem>& items, QString* error) const
{
    static constexpr qint64 kHeadroom = 64LL * 1024 * 1024;
    static constexpr qint64 kMustStayFree = 512LL * 1024 * 1024;
    const std::optional<qint64> available = freeSpace_(root_);
    // An unreadable volume stops the capture instead of counting as having enough room.
    if (!available) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                "无法读取采集缓存磁盘状态"),
                    false);
    }
    qint64 needed = kHeadroom;
    for (const CaptureItem& item : items) {
        // A null image adds 0. An original shared by both pages of a spread is counted once per
        // item although it is stored once, so the sum errs on the high side.
        needed += qMax<qint64>(0, item.image.sizeInBytes()) + qMax<qint64>(0, item.originalImage.sizeInBytes());
    }
    // Example: one 4000 x 3000 image at 4 bytes per pixel is 48,000,000 bytes. With the 67,108,864
    // of headroom and the 536,870,912 that must stay free, the capture needs at least 651,979,776
    // bytes available.
    if (*available < needed + kMustStayFree) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                "磁盘剩余空间不足，已停止继续采集"),
                    false);
    }
    return true;
}

CaptureSessionRepository::~CaptureSessionRepository() = default;

// Stores one edited image with JPEG encoding off, so the save adds no JPEG loss whatever quality
// the capture used. The caller must have checked `assetStore_`, and it owns one reference to the
// returned asset, which it has to hand to a page or release.
ImageAssetRef CaptureSessionRepository::putEditedImage(const QImage& image, int dpi, QString* error) const
{
    doc::fileio::ImageAssetMetadata options;
    options.dpi = qMax(1, dpi);
    options.encodeJpeg = 0;
    options.jpegQuality = 100;
    const doc::fileio::ImageAssetPutResult put = assetStore_->put(image, options);
    if (!put.ref.isValid() || !put.error.isEmpty()) {
        // A put can report an error and still return a valid reference; it is given back here
        // because the caller only sees an invalid one.
        if (put.ref.isValid()) {
            assetStore_->release(put.ref);
        }
        return fail<ImageAssetRef>(error, put.error);
    }
    return put.ref;
}

// `mkpath` also succeeds when the folder already exists, so this can be called before each use.
bool CaptureSessionRepository::ensureRoot() const
{
    return !root_.isEmpty() && QDir().mkpath(root_);
}

// The paths are cleaned before they go into the set, so a caller has to clean a path in the same
// way before looking it up.
QSet<QString> CaptureSessionRepository::keptRetryFiles() const
{
    const QMutexLocker lock(&mutex_);
    QSet<QString> kept;
    for (const std::shared_ptr<Session>& session : sessions_) {
        for (const CaptureSessionPage& page : session->pages) {
            if (!page.retryEntrancePath.isEmpty()) {
                kept.insert(QDir::cleanPath(page.retryEntrancePath));
            }
        }
    }
    return kept;
}

QString CaptureSessionRepository::manifestPath(const QUuid& sessionId) const
{
    return QDir(root_).filePath(withoutBraces(sessionId) + QStringLiteral(".json"));
}

// Returns the token of a new session at revision 1, or one with a null id on failure.
CaptureSessionToken CaptureSessionRepository::createSession(int source, QString* error)
{
    resetError(error);
    if (!assetStore_) {
        return fail<CaptureSessionToken>(
            error,
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "缺少采集图像资产仓库"));
    }
    if (!ensureRoot()) {
        return fail<CaptureSessionToken>(
            error, QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                               "无法创建采集会话目录：%1")
                       .arg(root_));
    }
    auto session = std::make_shared<Session>();
    session->sessionId = QUuid::createUuid();
    session->revision = 1;
    session->source = source;
    session->createdAt = QDateTime::currentDateTimeUtc();
    session->updatedAt = session->createdAt;
    const QMutexLocker lock(&mutex_);
    // The manifest is written before the session enters the map, so a failed write leaves no
    // session that exists only in memory.
    if (!writeManifest(*session, error)) {
        return {};
    }
    sessions_.insert(session->sessionId, session);
    return {session->sessionId, session->revision};
}

// Adds a placeholder at the end of the session. No pixels are stored; the page waits as Pending
// until `commitCapturedPages` finds it by its sequence number and replaces it.
bool CaptureSessionRepository::appendPage(const QUuid& sessionId, const CaptureItem& item, QUuid* pageId,
                                          QString* error)
{
    resetError(error);
    // Call this with `mutex_` held, and use the raw pointer only while that lock lasts: the shared
    // pointer that keeps the session alive stays in the map.
    const auto check = [&]() -> Session* {
        const std::shared_ptr<Session> session = sessions_.value(sessionId);
        if (!session) {
            return fail<Session*>(error, sessionMissing(), nullptr);
        }
        if (session->frozen) {
            return fail<Session*>(
                error,
                QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "采集会话已经冻结"),
                nullptr);
        }
        return session.get();
    };
    {
        const QMutexLocker lock(&mutex_);
        if (!check()) {
            return false;
        }
    }
    const QUuid id = item.pageId.isNull() ? QUuid::createUuid() : item.pageId;
    const QMutexLocker lock(&mutex_);
    // The lock was released after the first check, so the session may have been removed or frozen
    // since and has to be looked up again.
    Session* session = check();
    if (!session) {
        return false;
    }
    CaptureSessionPage page;
    page.summary = makePage(item, id, QString(), false);
    // Overrides whatever state `makePage` derived from the item, since a page without a stored
    // image must not count as ready.
    page.summary.state = static_cast<int>(CapturePageState::Pending);
    const QDateTime previousUpdate = session->updatedAt;
    session->pages.append(page);
    ++session->revision;
    session->updatedAt = QDateTime::currentDateTimeUtc();
    if (!writeManifest(*session, error)) {
        // Undoes the three changes in memory so that they match the manifest again: a session at
        // revision 4 went to 5 and returns to 4. Removing the last page is enough because the lock
        // has been held since the append.
        session->pages.removeLast();
        --session->revision;
        session->updatedAt = previousUpdate;
        return false;
    }
    // The id is handed out only on success, so a caller's variable is untouched after a failure.
    if (pageId) {
        *pageId = id;
    }
    return true;
}

// Gives back one reference for each valid asset of the page. This balances the commit, which takes
// one reference per page even when two pages share an original.
void CaptureSessionRepository::releasePageAssets(const CaptureSessionPage& page) const
{
    if (!assetStore_) {
        return;
    }
    for (const ImageAssetRef& ref : {page.imageAsset, page.originalAsset}) {
        if (ref.isValid()) {
            assetStore_->release(ref);
        }
    }
}

// Undoes pages that were stored but never entered a session. Clearing the list keeps a second call
// from releasing the same references again.
void CaptureSessionRepository::discardStoredPages(QList<CaptureSessionPage>& pages) const
{
    for (const CaptureSessionPage& page : std::as_const(pages)) {
        if (!page.summary.thumbnail.isEmpty()) {
            QFile::remove(page.summary.thumbnail);
        }
        releasePageAssets(page);
    }
    pages.clear();
}

// Replaces the placeholders of one sequence number with the processed pages, all or none. Capacity
// and session are checked first, the images are encoded unlocked, the pages are swapped in under
// the lock, and what they replaced is deleted last.
CaptureSessionCommitResult CaptureSessionRepository::commitCapturedPages(const QUuid& sessionId, int sequence,
                                                                         const QList<CaptureItem>& items, int quality)
{
    QElapsedTimer timer;
    timer.start();
    CaptureSessionCommitResult result;
    // The session id is still null at every failure exit, so `succeeded()` is false even if the
    // message is empty.
    const auto failWith = [&result](const QString& message) {
        result.error = message;
        return result;
    };
    if (items.isEmpty()) {
        return failWith(
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "采集处理没有生成页面"));
    }
    if (!assetStore_) {
        return failWith(
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "缺少采集图像资产仓库"));
    }
    QString error;
    if (!checkDiskCapacity(items, &error)) {
        return failWith(error);
    }
    const qint64 capacityNs = timer.nsecsElapsed();

    QList<QUuid> placeholders;
    {
        const QMutexLocker lock(&mutex_);
        const std::shared_ptr<Session> session = sessions_.value(sessionId);
        if (!session) {
            return failWith(sessionMissing());
        }
        // Remembered for two uses: the new pages take over these ids, and the list must still
        // match when the lock is taken again.
        placeholders = placeholderIds(*session, sequence);
        // A frozen session still takes the result of a capture it shows placeholders for.
        if (session->frozen && placeholders.isEmpty()) {
            return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                        "冻结会话不再接受新页面"));
        }
    }

    // Encoding and hashing run without the mutex.
    QList<CaptureSessionPage> stored;
    stored.reserve(items.size());
    // `cacheKey` is equal for copies that share one `QImage`, not for equal pixels loaded
    // separately. Two separate but identical originals are therefore put twice.
    QHash<qint64, ImageAssetRef> originalsByKey;
    qint64 assetNs = 0;
    qint64 thumbnailNs = 0;
    // Covers the pages already in `stored`. The item being worked on is not in that list yet, so a
    // failure after its image was put must release that reference first.
    const auto discardAndFail = [&](const QString& message) {
        discardStoredPages(stored);
        return failWith(message);
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CaptureItem& item = items.at(i);
        if (item.image.isNull()) {
            return discardAndFail(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                              "采集结果包含空图像"));
        }
        const qint64 assetStart = timer.nsecsElapsed();
        const doc::fileio::ImageAssetMetadata options = assetOptions(item.dpi, quality);
        const doc::fileio::ImageAssetPutResult put = assetStore_->put(item.image, options);
        if (!put.ref.isValid() || !put.error.isEmpty()) {
            return discardAndFail(put.error);
        }
        ImageAssetRef original;
        if (!item.originalImage.isNull()) {
            // Both pages of a book spread share one unprocessed image: stored once, referenced twice.
            const auto known = originalsByKey.constFind(item.originalImage.cacheKey());
            if (known != originalsByKey.cend()) {
                QString retainError;
                // The second page needs a reference of its own, because each page releases its
                // original independently.
                if (!assetStore_->retain(*known, &retainError)) {
                    assetStore_->release(put.ref);
                    return discardAndFail(retainError);
                }
                original = *known;
            } else {
                const doc::fileio::ImageAssetPutResult originalPut = assetStore_->put(item.originalImage, options);
                if (!originalPut.ref.isValid() || !originalPut.error.isEmpty()) {
                    assetStore_->release(put.ref);
                    return discardAndFail(originalPut.error);
                }
                original = originalPut.ref;
                originalsByKey.insert(item.originalImage.cacheKey(), original);
            }
        }
        assetNs += timer.nsecsElapsed() - assetStart;
        // Placeholder ids are reused in order so that a page keeps its identity once it is filled.
        // With one placeholder and two results, the first takes the old id and the second gets a
        // new one.
        const QUuid pageId = i < placeholders.size() ? placeholders.at(i) : QUuid::createUuid();
        CaptureSessionPage page;
        page.summary = makePage(item, pageId, QString(), original.isValid());
        page.summary.state = static_cast<int>(item.pending ? CapturePageState::Pending : CapturePageState::Ready);
        // Size and resolution come from the stored asset rather than the item, so the summary
        // describes what was actually written.
        page.summary.size = put.ref.size;
        page.summary.dpi = put.ref.dpi;
        page.imageAsset = put.ref;
        page.originalAsset = original;
        const qint64 thumbnailStart = timer.nsecsElapsed();
        bool wanted = false;
        {
            const QMutexLocker lock(&mutex_);
            // Removing the id tests for it and consumes it in one step under the lock, so one
            // entry leads to one thumbnail here. The lock ends before the thumbnail is made.
            wanted = pendingThumbnailIds_.remove(pageId);
        }
        if (wanted && readService_) {
            ThumbnailSpec shape;
            shape.size = QSize(320, 320);
            shape.fitWidth = false;
            shape.quality = 75;
            shape.transformationMode = Qt::SmoothTransformation;
            const ImageReadResult thumbnail = readService_->thumbnailFor(page.imageAsset, item.image, shape);
            // A thumbnail that cannot be made does not fail the commit; the page is stored without
            // this path.
            if (!thumbnail.image().isNull()) {
                page.summary.thumbnail = thumbnail.cachePath;
            }
        }
        thumbnailNs += timer.nsecsElapsed() - thumbnailStart;
        stored.append(page);
    }

    const qint64 commitStart = timer.nsecsElapsed();
    QList<CaptureSessionPage> replaced;
    {
        const QMutexLocker lock(&mutex_);
        // Looked up afresh, since the session may have been removed while the images were being
        // encoded.
        const std::shared_ptr<Session> session = sessions_.value(sessionId);
        if (!session) {
            return discardAndFail(sessionMissing());
        }
        // Any placeholder of this sequence added, removed or reordered in the meantime changes the
        // list and rejects the commit. The discard then calls the store with `mutex_` held, which
        // follows the lock order repository first, store second.
        if (placeholderIds(*session, sequence) != placeholders) {
            return discardAndFail(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                              "采集页在写盘期间已被修改，无法原位回填"));
        }
        // A full copy for the rollback, because pages, revision and time all change before the
        // manifest is written.
        const Session kept = *session;
        qsizetype insertAt = session->pages.size();
        // Walking backwards keeps `takeAt` from shifting pages not yet visited, and prepending
        // restores their order. With sequences 1, 2, 2, 3 and a commit for 2, indexes 2 and 1 are
        // taken and `insertAt` ends at 1, so the new pages land between 1 and 3. Without a match
        // they go to the end.
        for (qsizetype i = session->pages.size() - 1; i >= 0; --i) {
            if (session->pages.at(i).summary.sequence == sequence) {
                replaced.prepend(session->pages.takeAt(i));
                insertAt = i;
            }
        }
        for (qsizetype i = 0; i < stored.size(); ++i) {
            session->pages.insert(insertAt + i, stored.at(i));
        }
        ++session->revision;
        session->updatedAt = QDateTime::currentDateTimeUtc();
        if (!writeManifest(*session, &error)) {
            *session = kept;
            return discardAndFail(error);
        }
        result.sessionId = sessionId;
        result.revision = session->revision;
        result.pages = stored;
    }

    // The old files and references go only now that the new manifest is written; deleting them
    // earlier would leave a rolled-back session pointing at missing images. The lock is no longer
    // needed, as `replaced` is a local list.
    const qint64 cleanupStart = timer.nsecsElapsed();
    for (const CaptureSessionPage& page : std::as_const(replaced)) {
        if (!page.summary.thumbnail.isEmpty()) {
            QFile::remove(page.summary.thumbnail);
        }
    }
    for (const CaptureSessionPage& page : std::as_const(replaced)) {
        if (!page.retryEntrancePath.isEmpty()) {
            QFile::remove(page.retryEntrancePath);
        }
    }
    for (const CaptureSessionPage& page : std::as_const(replaced)) {
        releasePageAssets(page);
    }
    const qint64 endNs = timer.nsecsElapsed();
    // The asset and thumbnail times are sums over the items. The commit time starts before the
    // lock is requested, so it includes waiting for `mutex_`.
    qInfo().noquote() << QStringLiteral("[PERF][capture.persist] session=%1 sequence=%2 pages=%3 capacityMs=%4 "
                                        "assetMs=%5 thumbnailMs=%6 commitMs=%7 cleanupMs=%8 totalMs=%9")
                             .arg(withoutBraces(sessionId))
                             .arg(sequence)
                             .arg(items.size())
                             .arg(millisecondsOf(capacityNs), 0, 'f', 2)
                             .arg(millisecondsOf(assetNs), 0, 'f', 2)
                             .arg(millisecondsOf(thumbnailNs), 0, 'f', 2)
                             .arg(millisecondsOf(cleanupStart - commitStart), 0, 'f', 2)
                             .arg(millisecondsOf(endNs - cleanupStart), 0, 'f', 2)
                             .arg(millisecondsOf(endNs), 0, 'f', 2);
    // Statistics read the size of each thumbnail file under the lock, so they are logged only for
    // early revisions and then every fiftieth: 2 to 5, 50 and 100 are logged, 6 and 51 are not.
    if (result.revision < 6 || result.revision % 50 == 0) {
        const CaptureSessionStatistics statistics = sessionStatistics(sessionId);
        qInfo().noquote() << QStringLiteral("[PERF][capture.session] commit session=%1 revision=%2 pages=%3 "
                                            "pending=%4 ready=%5 assetDecodedBytes=%6 thumbnailBytes=%7")
                                 .arg(withoutBraces(sessionId))
                                 .arg(result.revision)
                                 .arg(statistics.pages)
                                 .arg(statistics.pending)
                                 .arg(statistics.ready)
                                 .arg(statistics.assetCache.cachedBytes)
                                 .arg(statistics.thumbnailBytes);
    }
    return result;
}

// The session leaves the map first, so other calls no longer find it. Deleting the manifest
// decides success; the files and assets follow, so no manifest remains that names pages already
// deleted.
bool CaptureSessionRepository::removeSession(const QUuid& sessionId, QString* error)
{
    resetError(error);
    std::shared_ptr<Session> session;
    {
        const QMutexLocker lock(&mutex_);
        session = sessions_.take(sessionId);
    }
    if (!session) {
        return fail(error, sessionMissing(), false);
    }
    const QString manifest = manifestPath(sessionId);
    // `remove` also returns false for a file that is not there, so only a manifest that still
    // exists is a failure. The session then goes back into the map with its pages intact.
    if (!QFile::remove(manifest) && QFileInfo::exists(manifest)) {
        const QMutexLocker lock(&mutex_);
        sessions_.insert(sessionId, session);
        return fail(
            error,
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "无法删除采集会话清单"),
            false);
    }
    {
        const QMutexLocker lock(&mutex_);
        if (saveFolders_.remove(sessionId) > 0) {
            // The session is already gone at this point, so a failed write here is not reported as
            // a failed removal.
            writeSaveFolders(nullptr);
        }
    }
    QDir(QDir(root_).filePath(QStringLiteral("thumbnails/") + withoutBraces(sessionId))).removeRecursively();
    for (const CaptureSessionPage& page : std::as_const(session->pages)) {
        if (!page.retryEntrancePath.isEmpty()) {
            QFile::remove(page.retryEntrancePath);
        }
        releasePageAssets(page);
    }
    return true;
}

// Returns a copy that can be read without the mutex. It takes no asset references, so a caller
// that needs the images later must acquire them, as `createHandoff` does. An unknown session gives
// a default `Session` and an error text.
CaptureSessionRepository::Session CaptureSessionRepository::sessionSnapshot(const QUuid& sessionId,
                                                                           QString* error) const
{
    resetError(error);
    const QMutexLocker lock(&mutex_);
    const std::shared_ptr<Session> session = sessions_.value(sessionId);
    if (!session) {
        return fail<Session>(error, sessionMissing());
    }
    return *session;
}

// An unknown session gives default statistics and no error.
CaptureSessionStatistics CaptureSessionRepository::sessionStatistics(const QUuid& sessionId) const
{
    CaptureSessionStatistics statistics;
    const QMutexLocker lock(&mutex_);
    const std::shared_ptr<Session> session = sessions_.value(sessionId);
    if (!session) {
        return statistics;
    }
    for (const CaptureSessionPage& page : std::as_const(session->pages)) {
        ++statistics.pages;
        // The state is kept as a plain int; a value outside the three cases is counted in `pages`
        // alone.
        switch (static_cast<CapturePageState>(page.summary.state)) {
        case CapturePageState::Pending:
            ++statistics.pending;
            break;
        case CapturePageState::Ready:
            ++statistics.ready;
            break;
        case CapturePageState::Failed:
            ++statistics.failed;
            break;
        }
        if (!page.summary.thumbnail.isEmpty()) {
            // Read from disk on every call; a thumbnail file that has disappeared adds 0.
            statistics.thumbnailBytes += qMax<qint64>(0, QFileInfo(page.summary.thumbnail).size());
        }
    }
    // The repository mutex is always taken before the store's.
    if (assetStore_) {
        // These figures describe the whole asset store, not just the images of this session.
        statistics.assetCache = assetStore_->cacheStatistics();
    }
    return statistics;
}

// Pairs a session copy with a lease on its images. Both steps report into `handoff.error`, so a
// caller has to check it before using the pages.
CaptureSessionHandoff CaptureSessionRepository::createHandoff(const QUuid& sessionId) const
{
    CaptureSessionHandoff handoff;
    handoff.session = sessionSnapshot(sessionId, &handoff.error);
    if (handoff.session.sessionId.isNull()) {
        return handoff;
    }
    // The lease is taken after the snapshot; a page replaced in between may
    // already have lost its image, and then the whole hand-off fails.
    QList<ImageAssetRef> refs;
    for (const CaptureSessionPage& page : std::as_const(handoff.session.pages)) {
        for (const ImageAssetRef& ref : {page.imageAsset, page.originalAsset}) {
            if (ref.isValid()) {
                refs.append(ref);
            }
        }
    }
    handoff.lease = doc::fileio::ImageAssetLease::acquire(assetStore_, refs, &handoff.error);
    return handoff;
}

namespace {

// Brings two spellings of one path to the same text for comparison: `/cap/tmp/../a.png` becomes
// `/cap/a.png`. The cleaning works on text and does not resolve symbolic links.
QString cleanAbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Looks only at what follows the last dot, in any letter case: `Scan.TIFF` passes and `a.png.tmp`
// does not. The content is not examined.
bool isSupportedCaptureImageSuffix(const QString& path)
{
    static const QStringList kSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

// A page image the editor wrote, stored and waiting for the commit.
struct StagedEditedPage {
    QUuid pageId;
    // Kept so that the commit can compare it again with the path published at that time.
    QString filePath;
    // Holds one store reference, owned by this entry until the commit passes it to the page.
    ImageAssetRef asset;
};

void releaseStagedAssets(doc::fileio::ImageAssetStore& store, QList<StagedEditedPage>& staged)
{
    for (const StagedEditedPage& page : std::as_const(staged)) {
        if (page.asset.isValid()) {
            store.release(page.asset);
        }
    }
    staged.clear();
}

} // namespace

// Writes the editor's files back as new page images, all pages or none. The token works as an
// optimistic lock: a session opened at revision 7 is saved only if it is still at 7, and becomes
// 8. The caller needs the returned revision for its next save.
CaptureSessionCommitResult CaptureSessionRepository::saveEditedPages(const CaptureEditSaveRequest& request)
{
    CaptureSessionCommitResult result;
    const auto failWith = [&result](const QString& message) {
        // Resets the whole result, because the commit loop may already have added pages to it when
        // a later page fails.
        result = CaptureSessionCommitResult{};
        result.error = message;
        return result;
    };
    if (request.token.sessionId.isNull()) {
        return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                    "采集会话保存请求缺少有效版本"));
    }
    // A raw SHA-256 digest is 32 bytes long; the same value as 64 hexadecimal characters is
    // refused.
    if (request.workspaceFingerprint.size() != 32) {
        return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                    "采集会话保存请求缺少有效工作区指纹"));
    }
    if (request.pages.isEmpty()) {
        return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                    "没有需要提交的采集页面"));
    }
    if (!assetStore_) {
        return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                    "采集会话资产仓库不可用"));
    }
    // Editing is accepted only for a session that is frozen and has no save running.
    const auto settled = [](const Session& session) { return session.frozen && !session.saving; };

    // Runs parallel to `request.pages` by index. The values are copied under the lock because page
    // pointers must not be used after it is released.
    QList<int> dpis;
    {
        const QMutexLocker lock(&mutex_);
        const std::shared_ptr<Session> session = sessions_.value(request.token.sessionId);
        if (!session) {
            return failWith(sessionMissing());
        }
        if (session->revision != request.token.revision) {
            return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                        "采集会话版本已变化，请刷新后重试"));
        }
        if (!settled(*session)) {
            return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                        "等待采集页面保存完成"));
        }
        QSet<QUuid> seen;
        for (const CaptureEditedPage& edited : request.pages) {
            const CaptureSessionPage* page =
                edited.pageId.isNull() ? nullptr : findPage(std::as_const(*session), edited.pageId);
            // A page that was never published yields an empty path and is refused below, as are
            // null, unknown and repeated page ids.
            const QString published = session->pagePaths.value(edited.pageId);
            // Only the file published for this very page may be read back into it.
            if (page == nullptr || seen.contains(edited.pageId) || published.isEmpty()
                || cleanAbsolutePath(edited.filePath) != cleanAbsolutePath(published)
                || !isSupportedCaptureImageSuffix(edited.filePath)) {
                return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                            "采集页面身份或已发布输出路径不匹配"));
            }
            seen.insert(edited.pageId);
            dpis.append(qMax(1, page->summary.dpi));
        }
    }

    // Decoding and encoding run without the mutex.
    QList<StagedEditedPage> staged;
    for (qsizetype i = 0; i < request.pages.size(); ++i) {
        const CaptureEditedPage& edited = request.pages.at(i);
        const QString name = QFileInfo(edited.filePath).fileName();
        // Index 0 reads the first image of the file, so further images in a multi-page TIFF are
        // not used.
        const doc::fileio::ImagePage read = doc::fileio::readImagePage(edited.filePath, 0);
        const QImage& image = read.image;
        if (image.isNull()) {
            // One unreadable page ends the whole save, so the assets staged for earlier pages are
            // given back.
            releaseStagedAssets(*assetStore_, staged);
            return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                        "无法读取已保存的采集页 %1：%2")
                                .arg(name, read.error));
        }
        QString putError;
        // The resolution comes from the session page, not from the file the editor wrote.
        const ImageAssetRef stored = putEditedImage(image, dpis.at(i), &putError);
        if (!stored.isValid()) {
            releaseStagedAssets(*assetStore_, staged);
            return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                        "无法更新采集页 %1 的会话资产：%2")
                                .arg(name, putError));
        }
        staged.append(StagedEditedPage{edited.pageId, edited.filePath, stored});
    }

    QList<CaptureSessionPage> replaced;
    QStringList oldThumbnails;
    {
        const QMutexLocker lock(&mutex_);
        // Used from here on while `mutex_` is held; it releases the staged assets, which no page
        // owns yet.
        const auto failLocked = [&](const QString& message) {
            releaseStagedAssets(*assetStore_, staged);
            return failWith(message);
        };
        const std::shared_ptr<Session> session = sessions_.value(request.token.sessionId);
        // Appending, committing and saving each raise the revision, so an equal number shows that
        // none of them touched the session while the files were being read.
        if (!session || session->revision != request.token.revision) {
            return failLocked(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                          "采集会话版本在保存期间已变化"));
        }
        if (!settled(*session)) {
            return failLocked(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                          "等待采集页面保存完成"));
        }
        // The loop changes the live session page by page. If the third page no longer matches,
        // this copy also undoes the first two.
        const Session kept = *session;
        for (const StagedEditedPage& entry : std::as_const(staged)) {
            CaptureSessionPage* page = findPage(*session, entry.pageId);
            const QString published = session->pagePaths.value(entry.pageId);
            if (page == nullptr || published.isEmpty()
                || cleanAbsolutePath(entry.filePath) != cleanAbsolutePath(published)) {
                *session = kept;
                return failLocked(QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                              "采集页面映射在保存期间已变化"));
            }
            // Copied before the fields are overwritten, as this is what the cleanup uses to find
            // the old image asset.
            replaced.append(*page);
            if (!page->summary.thumbnail.isEmpty()) {
                oldThumbnails.append(page->summary.thumbnail);
            }
            // Only the current image is exchanged; `originalAsset` stays with the page.
            page->imageAsset = entry.asset;
            page->summary.size = entry.asset.size;
            page->summary.dpi = entry.asset.dpi;
            // The old thumbnail shows the image before the edit. Its path was noted above, and the
            // file is deleted after the commit.
            page->summary.thumbnail.clear();
            page->summary.state = static_cast<int>(CapturePageState::Ready);
            page->summary.status = QStringLiteral("已保存编辑");
            // Added after the changes, so the caller receives the new asset, size and state.
            result.pages.append(*page);
        }
        ++session->revision;
        session->updatedAt = QDateTime::currentDateTimeUtc();
        QString error;
        if (!writeManifest(*session, &error)) {
            *session = kept;
            return failLocked(error);
        }
        result.sessionId = session->sessionId;
        result.revision = session->revision;
    }
    // The pages own the new assets now; the old ones and their thumbnails go.
    staged.clear();
    for (const CaptureSessionPage& page : std::as_const(replaced)) {
        // Releases just the replaced image. `releasePageAssets` would be wrong here, because it
        // would also give up the original that the page still uses.
        if (page.imageAsset.isValid()) {
            assetStore_->release(page.imageAsset);
        }
    }
    for (const QString& thumbnail : std::as_const(oldThumbnails)) {
        QFile::remove(thumbnail);
    }
    return result;
}

} // namespace doc::app
