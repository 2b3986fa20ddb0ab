#pragma once

#include "doc-app/capture/capture_session_records.h"
#include "doc-fileio/assets/image_asset_types.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QMutex>
#include <QPolygonF>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace doc::fileio {
class ImageAssetLease;
class ImageAssetStore;
}

namespace doc::integration {
struct ScannerPageDescriptor;
}

namespace doc::app {

class ImageReadService;
struct CaptureSessionHandoff;

// A session's pages counted by state, its thumbnail bytes and the asset
// store's cache figures; all zero for an unknown session.
struct CaptureSessionStatistics {
    qint64 pages = 0;
    qint64 pending = 0;
    qint64 ready = 0;
    qint64 failed = 0;
    qint64 thumbnailBytes = 0;
    doc::fileio::ImageAssetCacheStatistics assetCache;
};

// The files a save published for a session: one document for all pages, or
// one image file per page.
struct CaptureSessionOutputFiles {
    QString documentPath;
    QHash<QUuid, QString> pagePaths;
};

// The durable store of capture sessions that the capture pages fill and the
// editor reads from. Every session lives in memory and in a JSON manifest of
// its own under the root, so it survives a restart; the page pixels are
// assets of the image asset store. Callable from any thread: one mutex
// guards the table, and each change is on disk before the mutex is left.
class CaptureSessionRepository {
public:
    // One capture session as its snapshot and hand-off copy it.
    struct Session {
        QUuid sessionId;
        quint64 revision = 0;
        // 1 camera, 0 scanner.
        int source = 0;
        bool frozen = false;
        QDateTime createdAt;
        QDateTime updatedAt;
        QList<CaptureSessionPage> pages;
        QString outputDirectory;
        // The one output document holding every page; when set, no page has a path of its own.
        QString documentPath;
        QHash<QUuid, QString> pagePaths;
        // Held in memory only: the pages are being saved right now.
        bool saving = false;
    };

    // A relative root is taken against the current directory; without a
    // read service the store's own is used. Loads the manifests under the
    // root and removes frozen sessions untouched for seven days.
    CaptureSessionRepository(const QString& root, std::shared_ptr<doc::fileio::ImageAssetStore> assetStore,
                             std::shared_ptr<ImageReadService> readService);
    ~CaptureSessionRepository();

    CaptureSessionRepository(const CaptureSessionRepository&) = delete;
    CaptureSessionRepository& operator=(const CaptureSessionRepository&) = delete;

    QString root() const { return root_; }
    // The manifests loading could not read (damaged, from a newer build) and
    // left on disk: the images they name are unknown, so nothing may treat
    // the store's unclaimed images as garbage while they are there.
    QStringList unreadManifests() const { return unreadManifests_; }

    // The free bytes of the volume holding a folder, or nothing when it
    // cannot be read; the volume's own figure unless replaced (tests).
    using FreeSpaceProbe = std::function<std::optional<qint64>(const QString& folder)>;
    void setFreeSpaceProbe(FreeSpaceProbe probe);
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore() const { return assetStore_; }

    // A new empty session of the camera (1) or scanner (0) page; an empty
    // token on failure.
    CaptureSessionToken createSession(int source, QString* error = nullptr);
    // Appends a pending placeholder page described by `item`; stores no
    // pixels even when the item carries some.
    bool appendPage(const QUuid& sessionId, const CaptureItem& item, QUuid* pageId = nullptr,
                    QString* error = nullptr);
    // Stores the finished pages of capture `sequence` and puts them where
    // that capture's placeholders stood (at the end when there are none).
    // `quality` 0, 1, 2 stores JPEG 85, 92, 97; anything else PNG.
    CaptureSessionCommitResult commitCapturedPages(const QUuid& sessionId, int sequence,
                                                   const QList<CaptureItem>& items, int quality);
    // Deletes a session with its manifest, thumbnails, retry files and
    // asset references.
    bool removeSession(const QUuid& sessionId, QString* error = nullptr);
    // The scanned page files the sessions keep for a retry.
    QSet<QString> keptRetryFiles() const;

    // Single pages. A failed lookup gives a page with a null id.
    CaptureSessionPage page(const QUuid& sessionId, const QUuid& pageId, QString* error = nullptr) const;
    // Decoded at full size without the repository lock; null without an image.
    QImage pageImage(const QUuid& sessionId, const QUuid& pageId, QString* error = nullptr) const;
    QImage pageOriginalImage(const QUuid& sessionId, const QUuid& pageId, QString* error = nullptr) const;
    // Replaces the page's metadata; its images, size, dpi and thumbnail stay.
    bool updatePage(const QUuid& sessionId, const CaptureSessionPage& page, QString* error = nullptr);
    bool removePage(const QUuid& sessionId, const QUuid& pageId, QString* error = nullptr);
    bool movePage(const QUuid& sessionId, int from, int to, QString* error = nullptr);
    // Stores a new image for the page (PNG) and marks it ready with `status`.
    CaptureSessionPage replacePageImage(const QUuid& sessionId, const QUuid& pageId, const QImage& image,
                                        const QString& status, QString* error = nullptr);
    bool clearPages(const QUuid& sessionId, QString* error = nullptr);
    // Every page of capture `sequence` becomes failed and excluded.
    bool markTaskPagesFailed(const QUuid& sessionId, int sequence, const QString& status, QString* error = nullptr);
    // Keeps the spooled scan file of capture `sequence` for a retry; the
    // session deletes it with the page.
    bool recordScannerRetryEntrance(const QUuid& sessionId, int sequence,
                                    const doc::integration::ScannerPageDescriptor& descriptor,
                                    QString* error = nullptr);
    // The page gets a 320 x 320 thumbnail when it is committed; at most 128 wait.
    void requestThumbnail(const QUuid& pageId);
    QString thumbnailDirectory(const QUuid& sessionId) const;

    // The session as a whole.
    bool freezeSession(const QUuid& sessionId, QString* error = nullptr);
    bool unfreezeSession(const QUuid& sessionId, QString* error = nullptr);
    bool setOutputDirectory(const QUuid& sessionId, const QString& directory, QString* error = nullptr);
    // Also ends the saving state.
    bool recordOutputFiles(const QUuid& sessionId, const CaptureSessionOutputFiles& files, QString* error = nullptr);
    // Held in memory only: raises the revision without writing the manifest.
    bool setOutputSaving(const QUuid& sessionId, bool saving, QString* error = nullptr);

    // A copy of the session; a null id and "采集会话不存在" when unknown.
    Session sessionSnapshot(const QUuid& sessionId, QString* error = nullptr) const;
    CaptureSessionStatistics sessionStatistics(const QUuid& sessionId) const;
    // A snapshot with one lease over every page image it names.
    CaptureSessionHandoff createHandoff(const QUuid& sessionId) const;
    QString manifestPath(const QUuid& sessionId) const;

    // Records the pages the editor wrote over their published files in the
    // session under a new revision; only a finished session at the revision
    // the editor opened takes them, and a failure changes nothing.
    // Synchronous; any thread.
    CaptureSessionCommitResult saveEditedPages(const CaptureEditSaveRequest& request);

    // The summary of a page about to be stored.
    static CapturePageSummary makePage(const CaptureItem& item, const QUuid& pageId, const QString& thumbnail,
                                       bool hasOriginalAsset);

    // The manifest's pieces; pure, and lenient when reading.
    static QJsonObject writePageJson(const CapturePageSummary& summary);
    static CapturePageSummary readPageJson(const QJsonObject& object);
    static QJsonObject writeAssetJson(const doc::domain::ImageAssetRef& ref);
    static doc::domain::ImageAssetRef readAssetJson(const QJsonObject& object);
    static QJsonArray writePointListJson(const QPolygonF& points);
    static QPolygonF readPointListJson(const QJsonArray& array);

    // A manifest larger than this is not read.
    static constexpr qint64 kMaxManifestBytes = 64LL * 1024 * 1024;
    // What a manifest's paths are checked against, known apart from it.
    struct ManifestContext {
        // The repository root; thumbnails lie in its "thumbnails/<session id>".
        QString root;
        // Where the asset store keeps an image.
        std::function<QString(const doc::domain::ImageAssetRef&)> assetPath;
        // The real paths of the save folders recorded for each session.
        QHash<QUuid, QSet<QString>> saveFolders;
    };
    // A session as the manifest's text describes it, with every path it
    // names confined; null for text that is not a manifest of this version
    // or whose numbers are out of range. Adopts no asset.
    static std::shared_ptr<Session> parseManifest(const QByteArray& json, const ManifestContext& context);
    static QByteArray manifestJson(const Session& session);

private:
    bool loadSessions(QString* error);
    // Called with mutex_ held.
    bool writeManifest(const Session& session, QString* error) const;
    std::shared_ptr<Session> readManifest(const QString& filePath);
    // The save folders each session's output files were recorded in, kept
    // beside the manifests: a manifest alone can never name a folder the
    // editor may write into. Called with mutex_ held, or while loading.
    QString saveFolderLedgerPath() const;
    void loadSaveFolders();
    bool writeSaveFolders(QString* error) const;
    // What a change made of the session it was given.
    enum class Mutation { Refused, Unchanged, Changed };
    // The mutation protocol around `change`: under the mutex, on a copy that
    // is put back when the manifest cannot be written. A refusal (its message
    // set) and a change that found nothing to do write nothing.
    bool mutateSession(const QUuid& sessionId, QString* error, const std::function<Mutation(Session&)>& change,
                       bool touchUpdatedAt = true);
    static Mutation refuse(QString* error, const QString& message);
    // Deletes the thumbnails and releases the assets of pages that were
    // stored and are no longer wanted; empties the list.
    void discardStoredPages(QList<CaptureSessionPage>& pages) const;
    // Gives back the page's own references on its images.
    void releasePageAssets(const CaptureSessionPage& page) const;
    bool ensureRoot() const;
    // Stores an image edited after capture losslessly; an invalid reference
    // (nothing held) and the store's message on failure.
    doc::domain::ImageAssetRef putEditedImage(const QImage& image, int dpi, QString* error) const;
    bool checkDiskCapacity(const QList<CaptureItem>& items, QString* error) const;

    QString root_;
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore_;
    std::shared_ptr<ImageReadService> readService_;
    FreeSpaceProbe freeSpace_;
    mutable QMutex mutex_;
    QHash<QUuid, std::shared_ptr<Session>> sessions_;
    QSet<QUuid> pendingThumbnailIds_;
    QStringList unreadManifests_;
    QHash<QUuid, QSet<QString>> saveFolders_;
};

// A consistent copy of one session handed to another component, with one
// lease that keeps every page image of the copy readable while it lives.
// Usable only when the session id is set, the lease present and the error
// empty.
struct CaptureSessionHandoff {
    CaptureSessionRepository::Session session;
    std::shared_ptr<doc::fileio::ImageAssetLease> lease;
    QString error;

    bool isUsable() const { return !session.sessionId.isNull() && lease && error.isEmpty(); }
};

} // namespace doc::app

Q_DECLARE_METATYPE(doc::app::CaptureSessionHandoff)
