#pragma once

#include "doc-app/capture/capture_session_records.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>

#include <memory>

namespace doc::fileio {
class ImageAssetLease;
class ImageAssetStore;
}

namespace doc::app {

class ImageReadService;

// The store of capture sessions that the capture pages fill and the editor
// reads from. So far it carries the session record and its collaborators;
// the manifests, the session table and its operations come with the
// capture pages that create sessions.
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
    // read service the store's own is used.
    CaptureSessionRepository(const QString& root, std::shared_ptr<doc::fileio::ImageAssetStore> assetStore,
                             std::shared_ptr<ImageReadService> readService);
    ~CaptureSessionRepository();

    CaptureSessionRepository(const CaptureSessionRepository&) = delete;
    CaptureSessionRepository& operator=(const CaptureSessionRepository&) = delete;

    QString root() const { return root_; }
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore() const { return assetStore_; }

    // Records the pages the editor wrote over their published files in the
    // session under a new revision. Synchronous; any thread.
    CaptureSessionCommitResult saveEditedPages(const CaptureEditSaveRequest& request);

private:
    QString root_;
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore_;
    std::shared_ptr<ImageReadService> readService_;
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
