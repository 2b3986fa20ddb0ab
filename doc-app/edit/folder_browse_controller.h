#pragma once

#include "doc-app/edit/folder_browse_records.h"
#include "doc-app/edit/qt_folder_browse_services.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

namespace doc::app {

enum class FolderBrowseMessageKind : int {
    ListingLoaded = 0,
    ListingFailed = 1,
    PreviewCaption = 2,
    PreviewFailed = 3,
    PreviewStartFailed = 4,
};

struct FolderBrowseMessage {
    int kind = static_cast<int>(FolderBrowseMessageKind::ListingLoaded);
    QString text;
};

// The one listener of a folder browse controller, called on the GUI thread.
class FolderBrowseEventSink {
public:
    virtual ~FolderBrowseEventSink() = default;
    virtual void folderBrowseStateChanged(const FolderBrowseState& state) = 0;
    virtual void folderPreviewBusyChanged(bool busy) = 0;
    virtual void folderPreviewReady(const FolderPreviewContext& context, const QImage& image, bool fromCache) = 0;
    virtual void folderBrowseMessagePosted(const FolderBrowseMessage& message) = 0;
};

struct FolderPreviewCacheLimits {
    int maxEntries = 4;
    qint64 maxBytes = 134217728;
};

// The edit page's folder mode: lists a folder in the background, names
// every listed file with a fresh id, loads one preview at a time with
// cancellation, keeps recent previews, and drops every late result of a
// superseded request. GUI thread only; work runs on the executor.
class FolderBrowseController {
public:
    FolderBrowseController(FolderBrowseDirectoryProvider& provider, std::shared_ptr<FolderPreviewLoader> loader,
                           FolderPreviewTaskExecutor& executor, FolderBrowseEventSink& sink,
                           FolderPreviewCacheLimits limits = {}, int maxPreviewEdge = 4096);
    ~FolderBrowseController();

    FolderBrowseController(const FolderBrowseController&) = delete;
    FolderBrowseController& operator=(const FolderBrowseController&) = delete;

    bool openFolder(const QString& folderPath);
    void clearFolder();
    const FolderBrowseState& state() const;
    FolderPreviewContext requestPreview(const BrowseFileId& fileId);
    // Forces a fresh load: the file may have changed on disk while its
    // listed size and time did not.
    FolderPreviewContext selectFile(const BrowseFileId& fileId);
    // Drops the listing and the pending preview without telling the sink.
    void shutdown();

    struct SharedState;

private:
    std::shared_ptr<SharedState> shared_;
};

// The cache key of one listed file version.
QString folderPreviewCacheKey(const FolderBrowseFile& file);

} // namespace doc::app

Q_DECLARE_METATYPE(doc::app::FolderBrowseMessage)
