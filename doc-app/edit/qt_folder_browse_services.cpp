/*
 * Lists a folder tree into plain records, turns one listed file into a captioned preview image,
 * and runs both kinds of work on pool threads. The executor uses one template for both: the work
 * runs on a pool thread, then its result is posted to the event loop of the executor's own thread,
 * which must be running for the callback to fire. Results arrive in the order the work finishes,
 * not the order of submission, so the caller has to match each one to its request.
 */
#include "doc-app/edit/qt_folder_browse_services.h"

#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/images/source_image_loader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace doc::app {

// Tells whether each field has been filled in, not whether the request is still the current one.
// Zero is the unset value of both counters, so real ones must start above it.
bool FolderPreviewContext::isValid() const
{
    return generation != 0 && listingSequence != 0 && !listingId.isNull() && !fileId.isNull() && !filePath.isEmpty()
           && !cacheKey.isEmpty();
}

// A negative depth becomes 0, which still lists the folder itself. Unclamped, it would make
// collect return at once and leave an empty list that looks like a successful one.
LocalFolderBrowseDirectoryProvider::LocalFolderBrowseDirectoryProvider(int maxDepth)
    : maxDepth_(std::max(0, maxDepth))
{
}

FolderListingResult LocalFolderBrowseDirectoryProvider::listDirectory(const QString& folderPath)
{
    FolderListingResult result;
    const QString normalized = QDir::cleanPath(folderPath.trimmed());
    const QFileInfo info(normalized);
    // A relative path is refused because it would resolve against the process's working directory.
    if (normalized.isEmpty() || QDir::isRelativePath(normalized) || !info.exists() || !info.isDir()) {
        result.errorMessage =
            QCoreApplication::translate("Quillo::doc-app/edit/qt_folder_browse_services", "文件夹不存在或路径无效：%1")
                .arg(folderPath);
        return result;
    }
    // The root is passed in canonical form because link targets are compared in that form, and the
    // chosen path may itself run through a link. A folder without supported files gives an empty
    // list and no error.
    collect(normalized, 0, result.files, QDir(normalized).canonicalPath());
    std::sort(result.files.begin(), result.files.end(), [](const FolderListingEntry& a, const FolderListingEntry& b) {
        return QString::localeAwareCompare(a.path, b.path) < 0;
    });
    return result;
}

void LocalFolderBrowseDirectoryProvider::collect(const QString& folder, int depth, QList<FolderListingEntry>& out,
                                                 const QString& root) const
{
    // The chosen folder is depth 0, so with maxDepth_ at 1 its direct subfolders are read and a
    // folder at depth 2 returns here. The limit also ends the recursion when a link points back to
    // a parent folder.
    if (maxDepth_ < depth) {
        return;
    }
    const QDir dir(folder);
    if (!dir.exists()) {
        return;
    }
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A link is listed only when it stays inside the chosen folder: the
        // user picked that folder, and batches write next to what is listed.
        if (entry.isSymLink()) {
            const QString target = entry.canonicalFilePath();
            // An empty target means the link is broken. The added slash keeps siblings out: for
            // root /a/doc, /a/doc/x passes but /a/docs/x does not.
            if (target.isEmpty() || !(target == root || target.startsWith(root + QLatin1Char('/')))) {
                continue;
            }
        }
        if (entry.isDir()) {
            collect(entry.absoluteFilePath(), depth + 1, out, root);
            continue;
        }
        if (!entry.isFile() || !doc::fileio::classifyDocumentSourcePath(entry.absoluteFilePath()).supported) {
            continue;
        }
        // A linked file is recorded under the link's own path, not its target's.
        out.append({QDir::cleanPath(entry.absoluteFilePath()), std::max<qint64>(0, entry.size()),
                    entry.lastModified().toMSecsSinceEpoch()});
    }
}

FolderPreviewLoadResult SourceFolderPreviewLoader::load(const FolderPreviewLoadRequest& request)
{
    // The status starts as Failed, so the error returns below only need to set a message.
    FolderPreviewLoadResult result;
    result.context = request.context;
    if (!request.context.isValid() || !request.cancellation) {
        result.errorMessage = QCoreApplication::translate("Quillo::doc-app/edit/qt_folder_browse_services",
                                                          "高清预览任务身份或取消令牌无效");
        return result;
    }
    if (request.cancellation->isCancelled()) {
        result.status = FolderPreviewLoadStatus::Cancelled;
        return result;
    }
    const doc::fileio::SourcePreviewResult preview =
        doc::fileio::loadSourcePreview(request.context.filePath, std::max(1, request.maxLongEdge));
    // The loader gets no cancellation token, so a cancel during the load takes effect only here,
    // after it returns.
    if (request.cancellation->isCancelled()) {
        result.status = FolderPreviewLoadStatus::Cancelled;
        return result;
    }
    // Without an image, the caption carries the reason for the failure, if there is one.
    if (preview.image.isNull()) {
        result.errorMessage =
            preview.caption.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/edit/qt_folder_browse_services", "无法读取文件首页预览")
                : preview.caption;
        return result;
    }
    result.status = FolderPreviewLoadStatus::Loaded;
    result.image = preview.image;
    result.pageCount = std::max(1, static_cast<int>(preview.pageCount));
    const QString fileName = QFileInfo(request.context.filePath).fileName();
    // The file name is filled in last, so that a "%1" inside it is not taken for a placeholder.
    result.caption = result.pageCount < 2
                         ? QCoreApplication::translate("Quillo::doc-app/edit/qt_folder_browse_services", "高清预览: %1（双击打开编辑）").arg(fileName)
                         : QCoreApplication::translate("Quillo::doc-app/edit/qt_folder_browse_services", "高清预览第 1 页，共 %1 页：%2（双击打开全部页面）")
                               .arg(result.pageCount)
                               .arg(fileName);
    return result;
}

QtFolderPreviewTaskExecutor::QtFolderPreviewTaskExecutor(QObject* parent)
    : QObject(parent)
{
}

QtFolderPreviewTaskExecutor::~QtFolderPreviewTaskExecutor()
{
    // Cleared before the wait, so tasks that finish during it drop their results instead of
    // posting them.
    accepting_.store(false);
    for (QFuture<void>& task : tasks_) {
        task.waitForFinished();
    }
    tasks_.clear();
}

bool QtFolderPreviewTaskExecutor::submit(std::function<FolderPreviewLoadResult()> work,
                                         std::function<void(FolderPreviewLoadResult)> done)
{
    return start<FolderPreviewLoadResult>(std::move(work), std::move(done), "高清预览后台任务抛出未知异常");
}

bool QtFolderPreviewTaskExecutor::submitListing(std::function<FolderListingResult()> work,
                                                std::function<void(FolderListingResult)> done)
{
    return start<FolderListingResult>(std::move(work), std::move(done), "目录枚举后台任务抛出未知异常");
}

template <typename Result>
bool QtFolderPreviewTaskExecutor::start(std::function<Result()> work, std::function<void(Result)> done,
                                        const char* unknownFailure)
{
    // False means nothing was started and done will not be called. The thread check keeps tasks_
    // on the owning thread, since it has no lock.
    if (!accepting_.load() || !work || !done || QThread::currentThread() != thread()) {
        return false;
    }
    // Finished futures are dropped on each start, so the list does not grow with every request.
    tasks_.removeIf([](const QFuture<void>& task) { return task.isFinished(); });
    QPointer<QtFolderPreviewTaskExecutor> executor(this);
    const QString unknown = QString::fromUtf8(unknownFailure);
    tasks_.append(QtConcurrent::run(QThreadPool::globalInstance(),
                                    [executor, work = std::move(work), done = std::move(done), unknown]() mutable {
                                        Result result;
                                        try {
                                            result = work();
                                        } catch (const std::exception& failure) {
                                            // Starting from a fresh Result also empties a
                                            // preview's context, so done cannot match a thrown
                                            // load by its context.
                                            result = Result();
                                            result.errorMessage = QString::fromUtf8(failure.what());
                                        } catch (...) {
                                            result = Result();
                                            result.errorMessage = unknown;
                                        }
                                        if (!executor || !executor->accepting_.load()) {
                                            return;
                                        }
                                        QMetaObject::invokeMethod(
                                            executor.data(),
                                            [executor, done = std::move(done), result = std::move(result)]() {
                                                // Checked again on delivery, because destruction may
                                                // have begun after the call was queued.
                                                if (executor && executor->accepting_.load()) {
                                                    done(result);
                                                }
                                            },
                                            Qt::QueuedConnection);
                                    }));
    return true;
}

} // namespace doc::app
