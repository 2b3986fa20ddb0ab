#pragma once

#include "doc-app/edit/folder_browse_records.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace doc::app {

// One supported file a listing found.
struct FolderListingEntry {
    QString path;
    qint64 sizeBytes = 0;
    qint64 modifiedMsecs = 0;
};

// A listing succeeded exactly when errorMessage is empty.
struct FolderListingResult {
    QList<FolderListingEntry> files;
    QString errorMessage;
};

// The identity of one preview request; a late result is trusted only when
// every field still matches.
struct FolderPreviewContext {
    quint64 generation = 0;
    QUuid listingId;
    quint64 listingSequence = 0;
    BrowseFileId fileId;
    QString filePath;
    QString cacheKey;

    bool isValid() const;
    friend bool operator==(const FolderPreviewContext&, const FolderPreviewContext&) = default;
};

// Set once by the controller, read by the load in flight.
struct FolderPreviewCancellation {
    std::atomic<bool> cancelled{false};

    bool isCancelled() const { return cancelled.load(); }
    void cancel() { cancelled.exchange(true); }
};

struct FolderPreviewLoadRequest {
    FolderPreviewContext context;
    int maxLongEdge = 4096;
    std::shared_ptr<FolderPreviewCancellation> cancellation;
};

enum class FolderPreviewLoadStatus : int {
    Loaded = 0,
    Cancelled = 1,
    Failed = 2,
};

struct FolderPreviewLoadResult {
    FolderPreviewContext context;
    FolderPreviewLoadStatus status = FolderPreviewLoadStatus::Failed;
    QImage image;
    QString errorMessage;
    int pageCount = 0;
    QString caption;
};

// Where the files of a folder tree come from.
class FolderBrowseDirectoryProvider {
public:
    virtual ~FolderBrowseDirectoryProvider() = default;
    virtual FolderListingResult listDirectory(const QString& folderPath) = 0;
};

// The supported files of the folder and of its subfolders down to maxDepth
// levels, sorted by path. Stateless, so it may list on several threads.
class LocalFolderBrowseDirectoryProvider : public FolderBrowseDirectoryProvider {
public:
    explicit LocalFolderBrowseDirectoryProvider(int maxDepth);
    FolderListingResult listDirectory(const QString& folderPath) override;
    int maxDepth() const { return maxDepth_; }

private:
    void collect(const QString& folder, int depth, QList<FolderListingEntry>& out, const QString& root) const;

    int maxDepth_ = 0;
};

class FolderPreviewLoader {
public:
    virtual ~FolderPreviewLoader() = default;
    virtual FolderPreviewLoadResult load(const FolderPreviewLoadRequest& request) = 0;
};

// The first page of a listed file, through the source preview loader.
class SourceFolderPreviewLoader : public FolderPreviewLoader {
public:
    FolderPreviewLoadResult load(const FolderPreviewLoadRequest& request) override;
};

// Runs listing and preview work off the GUI thread and hands each result
// back on the executor's own thread.
class FolderPreviewTaskExecutor {
public:
    virtual ~FolderPreviewTaskExecutor() = default;
    virtual bool submit(std::function<FolderPreviewLoadResult()> work,
                        std::function<void(FolderPreviewLoadResult)> done) = 0;
    virtual bool submitListing(std::function<FolderListingResult()> work,
                               std::function<void(FolderListingResult)> done) = 0;
};

// Qt's global thread pool; `done` runs on this object's thread and never
// after its destruction began. The destructor waits for running work.
class QtFolderPreviewTaskExecutor : public QObject, public FolderPreviewTaskExecutor {
public:
    explicit QtFolderPreviewTaskExecutor(QObject* parent = nullptr);
    ~QtFolderPreviewTaskExecutor() override;

    bool submit(std::function<FolderPreviewLoadResult()> work,
                std::function<void(FolderPreviewLoadResult)> done) override;
    bool submitListing(std::function<FolderListingResult()> work,
                       std::function<void(FolderListingResult)> done) override;

private:
    template <typename Result>
    bool start(std::function<Result()> work, std::function<void(Result)> done, const char* unknownFailure);

    std::atomic<bool> accepting_{true};
    QList<QFuture<void>> tasks_;
};

} // namespace doc::app
