/*
 * Reads and changes the pages of a stored session. Changes go through mutateSession, which holds
 * mutex_, applies a callback, writes the manifest and restores the old session if either step does
 * not succeed. Files and images that a change makes obsolete are given up only after it has
 * succeeded, so the manifest on disk does not lose what it still names. Decoding and storing
 * images happen outside the lock, and for that reason the callbacks look their page up again.
 */
#include "doc-app/capture/capture_session_repository.h"

#include "doc-app/capture/capture_session_repository_support.h"
#include "doc-app/images/image_read_service.h"
#include "doc-fileio/assets/image_asset_store.h"
#include "doc-integration/scanner/scanner_page_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace doc::app {

using capture_repository::fail;
using capture_repository::findPage;
using capture_repository::pageMissing;
using capture_repository::resetError;
using capture_repository::sessionMissing;
using doc::domain::ImageAssetRef;

// Lets a callback report an error and stop in one return statement. mutateSession then restores
// the session and leaves the message as it is.
CaptureSessionRepository::Mutation CaptureSessionRepository::refuse(QString* error, const QString& message)
{
    return fail(error, message, Mutation::Refused);
}

// Runs one change as a transaction. Changed is written to disk, Unchanged returns true without a
// write or a new revision, and Refused returns false. The callback runs with mutex_ held, so it
// should work on the Session it receives and not call methods that take the lock again.
bool CaptureSessionRepository::mutateSession(const QUuid& sessionId, QString* error,
                                             const std::function<Mutation(Session&)>& change, bool touchUpdatedAt)
{
    const QMutexLocker lock(&mutex_);
    const std::shared_ptr<Session> session = sessions_.value(sessionId);
    if (!session) {
        return fail(error, sessionMissing(), false);
    }
    // A full copy, so that a callback may edit freely and still refuse afterwards; edits made
    // before Unchanged or Refused are dropped.
    const Session kept = *session;
    const Mutation outcome = change(*session);
    if (outcome != Mutation::Changed) {
        *session = kept;
        return outcome == Mutation::Unchanged;
    }
    // Raised before the write so that the manifest carries the new number. From revision 4, the
    // file says 5; if the write fails, memory returns to 4 and the next attempt writes 5 again.
    ++session->revision;
    if (touchUpdatedAt) {
        session->updatedAt = QDateTime::currentDateTimeUtc();
    }
    if (!writeManifest(*session, error)) {
        *session = kept;
        return false;
    }
    return true;
}

// Returns a copy, which stays valid once the lock is released. Callers recognise a failure by the
// null summary.pageId.
CaptureSessionPage CaptureSessionRepository::page(const QUuid& sessionId, const QUuid& pageId, QString* error) const
{
    resetError(error);
    const QMutexLocker lock(&mutex_);
    const std::shared_ptr<Session> session = sessions_.value(sessionId);
    if (!session) {
        return fail<CaptureSessionPage>(error, sessionMissing());
    }
    const CaptureSessionPage* found = findPage(std::as_const(*session), pageId);
    if (!found) {
        return fail<CaptureSessionPage>(error, pageMissing());
    }
    return *found;
}

// Takes the lock only inside page(), so a slow decode does not block other users of the
// repository. A page without an image asset yields a null image.
QImage CaptureSessionRepository::pageImage(const QUuid& sessionId, const QUuid& pageId, QString* error) const
{
    const CaptureSessionPage found = page(sessionId, pageId, error);
    if (found.summary.pageId.isNull() || !found.imageAsset.isValid() || !readService_) {
        return {};
    }
    const ImageReadResult read = readService_->readOriginal(found.imageAsset);
    if (error) {
        *error = read.error;
    }
    // The deep copy gives the caller pixels that do not depend on the read result, which ends with
    // this function.
    return read.image().copy();
}

QImage CaptureSessionRepository::pageOriginalImage(const QUuid& sessionId, const QUuid& pageId, QString* error) const
{
    const CaptureSessionPage found = page(sessionId, pageId, error);
    if (found.summary.pageId.isNull() || !found.originalAsset.isValid() || !readService_) {
        return {};
    }
    const ImageReadResult read = readService_->readOriginal(found.originalAsset);
    if (error) {
        *error = read.error;
    }
    return read.image().copy();
}

// Replaces the whole summary, including state and status, except for the fields taken from the
// stored page below. The caller's assets and retry path are ignored, so this method cannot be used
// to change them.
bool CaptureSessionRepository::updatePage(const QUuid& sessionId, const CaptureSessionPage& update, QString* error)
{
    resetError(error);
    if (update.summary.pageId.isNull()) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                "采集页面身份无效"),
                    false);
    }
    return mutateSession(sessionId, error, [&](Session& session) {
        CaptureSessionPage* stored = findPage(session, update.summary.pageId);
        if (!stored) {
            return refuse(error, pageMissing());
        }
        CapturePageSummary summary = update.summary;
        // What the store knows of the image wins over what the caller says.
        summary.size = stored->imageAsset.isValid() ? stored->imageAsset.size : stored->summary.size;
        summary.dpi = stored->imageAsset.isValid() ? stored->imageAsset.dpi : stored->summary.dpi;
        summary.thumbnail = stored->summary.thumbnail;
        summary.hasOriginalAsset = stored->originalAsset.isValid();
        stored->summary = summary;
        return Mutation::Changed;
    });
}

// The manifest is written first and the files are deleted afterwards. In the opposite order, a
// failed write would bring back a page whose files are already gone.
bool CaptureSessionRepository::removePage(const QUuid& sessionId, const QUuid& pageId, QString* error)
{
    resetError(error);
    CaptureSessionPage removed;
    const bool done = mutateSession(sessionId, error, [&](Session& session) {
        const CaptureSessionPage* stored = findPage(std::as_const(session), pageId);
        if (!stored) {
            return refuse(error, pageMissing());
        }
        // Copied before removeAt(), which invalidates the stored pointer; the cleanup below needs
        // the paths and assets.
        removed = *stored;
        pendingThumbnailIds_.remove(pageId);
        // The distance from the start of the list is the index: a pointer to the third page gives
        // 2.
        session.pages.removeAt(stored - session.pages.constData());
        return Mutation::Changed;
    });
    if (!done) {
        return false;
    }
    if (!removed.summary.thumbnail.isEmpty()) {
        QFile::remove(removed.summary.thumbnail);
    }
    if (!removed.retryEntrancePath.isEmpty()) {
        QFile::remove(removed.retryEntrancePath);
    }
    releasePageAssets(removed);
    return true;
}

// The index to is the page's position after the move: moving 0 to 2 in A, B, C gives B, C, A.
// Equal positions succeed without a new revision or a write, though they still have to be in
// range.
bool CaptureSessionRepository::movePage(const QUuid& sessionId, int from, int to, QString* error)
{
    resetError(error);
    {
        const QMutexLocker lock(&mutex_);
        const std::shared_ptr<Session> session = sessions_.value(sessionId);
        if (!session) {
            return fail(error, sessionMissing(), false);
        }
        const qsizetype count = session->pages.size();
        if (from < 0 || to < 0 || from >= count || to >= count) {
            return fail(error,
                        QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                    "采集页面移动位置无效"),
                        false);
        }
        if (from == to) {
            return true;
        }
    }
    return mutateSession(sessionId, error, [&](Session& session) {
        // Checked again: the session may have lost pages in between.
        if (from >= session.pages.size() || to >= session.pages.size()) {
            return refuse(error, QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                             "采集页面移动位置无效"));
        }
        session.pages.move(from, to);
        return Mutation::Changed;
    });
}

// Works in three steps: store the new image, switch the page over to it, then release the old one.
// Storing comes first and outside the lock, so each later failure has to release the replacement.
CaptureSessionPage CaptureSessionRepository::replacePageImage(const QUuid& sessionId, const QUuid& pageId,
                                                             const QImage& image, const QString& status,
                                                             QString* error)
{
    resetError(error);
    if (image.isNull()) {
        return fail<CaptureSessionPage>(error,
                                        QCoreApplication::translate(
                                            "Quillo::doc-app/capture/capture_session_repository",
                                            "不能用空图像更新采集页面"));
    }
    const CaptureSessionPage current = page(sessionId, pageId, error);
    if (current.summary.pageId.isNull()) {
        return {};
    }
    if (!assetStore_) {
        return fail<CaptureSessionPage>(
            error,
            QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository", "缺少采集图像资产仓库"));
    }
    // The edited image inherits the resolution of the current page.
    const ImageAssetRef replacement = putEditedImage(image, current.summary.dpi, error);
    if (!replacement.isValid()) {
        return {};
    }
    CaptureSessionPage old;
    CaptureSessionPage updated;
    const bool done = mutateSession(sessionId, error, [&](Session& session) {
        CaptureSessionPage* stored = findPage(session, pageId);
        if (!stored) {
            return refuse(error, pageMissing());
        }
        // Taken here and not from current, because the page may have received another image since
        // that was read, and the one replaced now is the one to release.
        old = *stored;
        stored->imageAsset = replacement;
        stored->summary.size = replacement.size;
        stored->summary.dpi = replacement.dpi;
        // The thumbnail still shows the old image, so the page must stop naming it.
        if (!stored->summary.thumbnail.isNull()) {
            stored->summary.thumbnail = QString();
        }
        // A failed page becomes Ready again, but its excluded flag is left as it was.
        stored->summary.state = static_cast<int>(CapturePageState::Ready);
        stored->summary.status = status;
        updated = *stored;
        return Mutation::Changed;
    });
    if (!done) {
        // Never leave the new image owned by nobody.
        assetStore_->release(replacement);
        return {};
    }
    if (old.imageAsset.isValid()) {
        assetStore_->release(old.imageAsset);
    }
    if (!old.summary.thumbnail.isEmpty() && old.summary.thumbnail != updated.summary.thumbnail) {
        QFile::remove(old.summary.thumbnail);
    }
    return updated;
}

bool CaptureSessionRepository::clearPages(const QUuid& sessionId, QString* error)
{
    resetError(error);
    QList<CaptureSessionPage> cleared;
    const bool done = mutateSession(sessionId, error, [&](Session& session) {
        // Kept so that retry files and assets can be given up after the manifest no longer names
        // them.
        cleared = session.pages;
        for (const CaptureSessionPage& page : std::as_const(session.pages)) {
            pendingThumbnailIds_.remove(page.summary.pageId);
        }
        session.pages.clear();
        return Mutation::Changed;
    });
    if (!done) {
        return false;
    }
    QDir(thumbnailDirectory(sessionId)).removeRecursively();
    for (const CaptureSessionPage& page : std::as_const(cleared)) {
        if (!page.retryEntrancePath.isEmpty()) {
            QFile::remove(page.retryEntrancePath);
        }
        releasePageAssets(page);
    }
    return true;
}

// Marks every page with this sequence, since several may share it. Their images stay in place. If
// none matches, the refusal prevents a write.
bool CaptureSessionRepository::markTaskPagesFailed(const QUuid& sessionId, int sequence, const QString& status,
                                                   QString* error)
{
    resetError(error);
    return mutateSession(sessionId, error, [&](Session& session) {
        bool matched = false;
        for (CaptureSessionPage& page : session.pages) {
            if (page.summary.sequence == sequence) {
                page.summary.state = static_cast<int>(CapturePageState::Failed);
                page.summary.excluded = true;
                page.summary.status = status;
                matched = true;
            }
        }
        return matched ? Mutation::Changed
                       : refuse(error,
                              QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                          "未找到对应的采集页面"));
    });
}

// Needs a descriptor whose file has a path. The final false argument leaves updatedAt alone, so
// recording a retry file does not put off the expiry that loadSessions works out from it.
bool CaptureSessionRepository::recordScannerRetryEntrance(const QUuid& sessionId, int sequence,
                                                          const doc::integration::ScannerPageDescriptor& descriptor,
                                                          QString* error)
{
    resetError(error);
    if (!descriptor.file || descriptor.file->path.isEmpty()) {
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                "没有已落盘的扫描入口"),
                    false);
    }
    const QString path = descriptor.file->path;
    const bool recorded = mutateSession(
        sessionId, error,
        [&](Session& session) {
            bool matched = false;
            for (CaptureSessionPage& page : session.pages) {
                if (page.summary.sequence == sequence) {
                    page.retryEntrancePath = path;
                    // The scanner's size only fills a gap; a size already known for the page is
                    // kept.
                    if (page.summary.size.isEmpty()) {
                        page.summary.size = descriptor.size;
                    }
                    matched = true;
                }
            }
            return matched ? Mutation::Changed
                           : refuse(error,
                                  QCoreApplication::translate("Quillo::doc-app/capture/capture_session_repository",
                                                              "扫描占位页已被删除"));
        },
        false);
    // Taken over only once the manifest names it: a file no session records
    // is left to its last owner to delete.
    if (recorded) {
        descriptor.file->handedOver.store(true);
    }
    return recorded;
}

// Only notes the request. Repeated ids are ignored, and with 128 already waiting a new one is
// dropped without notice, so the caller has to ask again later.
void CaptureSessionRepository::requestThumbnail(const QUuid& pageId)
{
    if (pageId.isNull()) {
        return;
    }
    const QMutexLocker lock(&mutex_);
    if (pendingThumbnailIds_.contains(pageId) || pendingThumbnailIds_.size() >= 128) {
        return;
    }
    pendingThumbnailIds_.insert(pageId);
}

// parseManifest builds the same path for its thumbnail check, so both have to change together.
QString CaptureSessionRepository::thumbnailDirectory(const QUuid& sessionId) const
{
    return QDir(root_).filePath(QStringLiteral("thumbnails/") + sessionId.toString(QUuid::WithoutBraces));
}

} // namespace doc::app
