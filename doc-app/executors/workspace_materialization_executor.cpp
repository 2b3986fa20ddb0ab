/*
 * Turns one page of a source file into a stored image on a pool thread and posts the outcome to
 * the executor's thread. submit() starts materialize(), which rebuilds the source description with
 * restorePageSource(), renders or decodes the page, puts it in the asset store and adopts the
 * stored reference into a lease. Until that lease exists, the reference is kept in a variable
 * owned by the pool task, so that failures and exceptions can both release it. Cancellation is
 * polled between the steps, so a step under way runs to its end.
 */
#include "doc-app/executors/workspace_materialization_executor.h"

#include "doc-app/executors/executor_support.h"
#include "doc-domain/concurrency/background_work.h"
#include "doc-domain/records/value_rules.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/document/source_classifier.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>

#include <exception>
#include <optional>

namespace doc::app {

using doc::fileio::DocumentSourceInfo;
using doc::fileio::DocumentSourceKind;
using doc::fileio::ImageAssetStore;
using doc::fileio::PageSourceKind;
using Result = WorkspaceMaterializationExecutionResult;

namespace {


// Gives back a stored reference no lease took over; at most once.
void releaseUnhandedAsset(ImageAssetStore* store, doc::domain::ImageAssetRef& reference, QString& message)
{
    // A blank hash means that there is nothing to give back, so a second call with the same
    // reference does nothing.
    if (!store || !doc::domain::isNonBlank(reference.hash)) {
        return;
    }
    QString error;
    if (!store->release(reference, &error)) {
        const QString reason =
            error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                              "无法回收未移交的页面资产")
                : error;
        // A failed release is added to the failure already being reported and does not replace it:
        // message A and reason B become "A；B".
        message = message.isEmpty() ? reason : QStringLiteral("%1；%2").arg(message, reason);
    }
    // Cleared even when the release failed, so a later call does not try it again.
    reference = doc::domain::ImageAssetRef{};
}

// A size reported by the source wins if both sides are positive; otherwise it is worked out from
// the pixels at 72 points per inch. 2480 x 3508 pixels at 300 dpi give 595.2 x 841.92 points.
// Without a usable dpi or image the size is -1 x -1.
QSizeF physicalSizeInPoints(const QImage& image, int dpi, const QSizeF& size)
{
    if (size.width() > 0 && size.height() > 0) {
        return size;
    }
    if (dpi <= 0 || image.isNull()) {
        return QSizeF(-1.0, -1.0);
    }
    return QSizeF(image.width() * 72.0 / dpi, image.height() * 72.0 / dpi);
}

QString textLayerEngineName(PageSourceKind kind)
{
    switch (kind) {
    case PageSourceKind::Ofd:
        return QStringLiteral("ofdrw-c-text");
    case PageSourceKind::Pdf:
        return QStringLiteral("pdfium-text-layer");
    default:
        return QStringLiteral("embedded-text-layer");
    }
}

// A task that carries no cancellation object counts as not cancelled.
bool isCancelled(const WorkspaceMaterializationTask& task)
{
    return task.cancellation && task.cancellation->isCancelled();
}

// unhanded belongs to the caller because it has to outlive an exception thrown in here: it names
// the stored reference between the put and the adoption. The failure paths in here release it
// themselves; submit() does so for exceptions.
Result materialize(const std::shared_ptr<ImageAssetStore>& store, const WorkspaceMaterializationTask& task,
                   doc::domain::ImageAssetRef& unhanded)
{
    Result result;
    result.context = task.context;
    // Moves result out, so a call has to be its last use; the callers return at once.
    const auto end = [&result](int status, const QString& message) {
        result.status = status;
        result.message = message;
        return std::move(result);
    };
    if (!store) {
        return end(kFailed, QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                                        "页面物化执行器缺少资产仓库"));
    }
    if (!task.isValid()) {
        return end(kFailed, QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                                        "页面物化任务缺少完整稳定身份"));
    }
    if (isCancelled(task)) {
        return end(kCancelled, QCoreApplication::translate(
                                   "Quillo::doc-app/executors/workspace_materialization_executor", "页面物化已取消"));
    }
    QString restoreError;
    const std::optional<DocumentSourceInfo> source = restorePageSource(task.sourcePath, task.pageIndex, &restoreError);
    if (!source) {
        return end(kFailed, restoreError.isEmpty() ? QCoreApplication::translate(
                                                         "Quillo::doc-app/executors/workspace_materialization_executor",
                                                         "无法恢复页面来源描述")
                                                   : restoreError);
    }

    // Both modes fill the same variables, so the checks and the storing below are shared. A dpi of
    // 0 and a size of -1 x -1 stand for nothing reported and are made up for later.
    QImage image;
    QSizeF reportedSize(-1.0, -1.0);
    int reportedDpi = 0;
    bool hasText = false;
    QString text;
    QString pageError;
    if (task.mode == 1) {
        image = doc::fileio::renderSourcePreview(*source, task.pageIndex, task.previewMaxEdge, &hasText, &text,
                                                 &reportedSize, &reportedDpi);
        if (image.isNull()) {
            pageError = QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                                    "页面预览生成失败");
        }
    } else {
        const doc::fileio::MaterializedPage page = doc::fileio::materializeDocumentPage(*source, task.pageIndex, task.dpi);
        image = page.image;
        reportedSize = page.physicalSize;
        reportedDpi = page.dpi;
        hasText = page.hasText;
        text = page.text;
        pageError = page.error;
    }
    // An error text fails the task even if an image came with it, and a null image fails it even
    // without a text.
    if (!pageError.isEmpty() || image.isNull()) {
        return end(kFailed, pageError.isEmpty() ? QCoreApplication::translate(
                                                      "Quillo::doc-app/executors/workspace_materialization_executor",
                                                      "页面解码或渲染失败")
                                                : pageError);
    }
    // Last check before anything is stored, so a cancellation seen here leaves no asset to
    // release.
    if (isCancelled(task)) {
        return end(kCancelled, QCoreApplication::translate(
                                   "Quillo::doc-app/executors/workspace_materialization_executor", "页面物化已取消"));
    }

    doc::fileio::ImageAssetMetadata metadata;
    // A reported dpi below 1 falls back to the requested one: 0 with a task.dpi of 300 gives 300.
    metadata.dpi = reportedDpi >= 1 ? reportedDpi : task.dpi;
    metadata.encodeJpeg = 0;
    metadata.jpegQuality = 100;
    if (task.mode == 1) {
        // The recipe can outlive this call, so it captures copies and no reference to task or
        // source. The null arguments leave out text, size and dpi, as only the pixels are wanted.
        metadata.rebuild = [source = *source, pageIndex = task.pageIndex, edge = task.previewMaxEdge] {
            return doc::fileio::renderSourcePreview(source, pageIndex, edge, nullptr, nullptr, nullptr, nullptr);
        };
    } else {
        // Built from the same source, page and dpi as the render above, so that it describes the
        // image being stored.
        metadata.rebuild = doc::fileio::materializedPageRecipe(*source, task.pageIndex, task.dpi);
    }
    const doc::fileio::ImageAssetPutResult put = store->putReconstructableSource(image, metadata);
    if (!put.isOk()) {
        // A failed put can still carry a hash; that reference is given back before the failure is
        // reported.
        if (doc::domain::isNonBlank(put.ref.hash)) {
            unhanded = put.ref;
        }
        QString message =
            put.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                              "无法无损发布页面资产")
                : put.error;
        releaseUnhandedAsset(store.get(), unhanded, message);
        return end(kFailed, message);
    }
    // Recorded before the adoption, so that a throw from adopt() still leaves submit() a reference
    // to release.
    unhanded = put.ref;
    QString adoptError;
    std::unique_ptr<doc::fileio::ImageAssetLease> lease = doc::fileio::ImageAssetLease::adopt(store, put.ref, &adoptError);
    if (!lease) {
        QString message =
            adoptError.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                              "无法接管页面资产引用")
                : adoptError;
        releaseUnhandedAsset(store.get(), unhanded, message);
        return end(kFailed, message);
    }
    // The lease now answers for the reference; if it stayed in unhanded, an exception further down
    // would release it a second time.
    unhanded = doc::domain::ImageAssetRef{};
    if (isCancelled(task)) {
        // The lease goes with this scope and gives the asset back.
        return end(kCancelled, QCoreApplication::translate(
                                   "Quillo::doc-app/executors/workspace_materialization_executor", "页面物化已取消"));
    }
    result.asset = put.ref;
    // The dpi comes from the stored reference and matters only when the source reported no size of
    // its own.
    result.physicalSize = physicalSizeInPoints(image, put.ref.dpi, reportedSize);
    result.colorMode = colorModeNameForImage(image);
    result.image = image;
    if (hasText) {
        result.analysis.text = text;
        result.analysis.hasTextLayer = true;
        result.analysis.textOrigin = 1;
        result.analysis.textEngine = textLayerEngineName(source->kind);
    }
    // Moved into the result at the very end; before that, leaving this scope early destroys the
    // lease.
    result.lease = std::move(lease);
    return end(kSucceeded, QString());
}

} // namespace

// error must not be null, as both refusals write to it directly. The path is made absolute, so the
// description does not depend on the working directory at the time it is used.
std::optional<DocumentSourceInfo> restorePageSource(const QString& sourcePath, int pageIndex, QString* error)
{
    const doc::fileio::SourcePathClassification byPath = doc::fileio::classifyDocumentSourcePath(sourcePath);
    if (!byPath.supported) {
        *error = QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                             "无法识别页面来源格式");
        return std::nullopt;
    }
    DocumentSourceInfo info;
    switch (byPath.kind) {
    // Single images, image sequences and multi-page TIFFs share one page kind, so the result no
    // longer tells them apart.
    case DocumentSourceKind::Image:
    case DocumentSourceKind::ImageSequence:
    case DocumentSourceKind::MultiPageTiff:
        info.kind = PageSourceKind::Image;
        break;
    case DocumentSourceKind::Pdf:
        info.kind = PageSourceKind::Pdf;
        break;
    case DocumentSourceKind::Ofd:
        info.kind = PageSourceKind::Ofd;
        break;
    default:
        *error = QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                             "页面来源缺少有效格式身份");
        return std::nullopt;
    }
    info.path = QFileInfo(sourcePath).absoluteFilePath();
    // The real count is not known here: index 4 gives 5, just enough for the index to be in range.
    info.pageCount = pageIndex + 1;
    return info;
}

QtWorkspaceMaterializationExecutor::QtWorkspaceMaterializationExecutor(std::shared_ptr<ImageAssetStore> store,
                                                                       QObject* parent)
    : QObject(parent)
    , assetStore(std::move(store))
{
}

QtWorkspaceMaterializationExecutor::~QtWorkspaceMaterializationExecutor()
{
    // Turned off before the wait, so that results already queued for this thread are dropped. The
    // wait keeps the object in place for tasks that still reach it through self.
    accepting = false;
    waitForFutures(futures);
}

bool QtWorkspaceMaterializationExecutor::submit(const WorkspaceMaterializationTask& task,
                                                std::function<void(Result)> callback)
{
    if (!task.isValid() || !callback || !assetStore || !accepting) {
        return false;
    }
    // Without this, finished futures would pile up in the list for as long as the executor lives.
    pruneFinishedFutures(futures);
    QPointer<QtWorkspaceMaterializationExecutor> self(this);
    futures.append(doc::domain::runInBackground(
        [self, store = assetStore, task, callback = std::move(callback)]() mutable {
            // Declared outside the try block so that the handlers below can release what
            // materialize() left in it.
            doc::domain::ImageAssetRef unhanded;
            Result result;
            try {
                result = materialize(store, task, unhanded);
            } catch (const std::exception& error) {
                QString message =
                    QCoreApplication::translate("Quillo::doc-app/executors/workspace_materialization_executor",
                                                "页面物化异常：%1")
                        .arg(QString::fromUtf8(error.what()));
                releaseUnhandedAsset(store.get(), unhanded, message);
                // Started afresh so that nothing of the aborted run is delivered; the context is
                // put back because the receiver needs it to match the failure to its task.
                result = Result{};
                result.context = task.context;
                result.status = kFailed;
                result.message = message;
            } catch (...) {
                QString message = QCoreApplication::translate(
                    "Quillo::doc-app/executors/workspace_materialization_executor", "页面物化发生未知异常");
                releaseUnhandedAsset(store.get(), unhanded, message);
                result = Result{};
                result.context = task.context;
                result.status = kFailed;
                result.message = message;
            }
            if (!self) {
                return;
            }
            // Shared by the queued call alone once this task ends: if that call is discarded
            // without running, the result goes with it, and so does the lease inside.
            auto shared = std::make_shared<Result>(std::move(result));
            QMetaObject::invokeMethod(
                self.data(),
                [self, shared, callback = std::move(callback)]() mutable {
                    // Checked again at delivery, since the executor may have begun to shut down
                    // while the call was queued.
                    if (self && self->accepting) {
                        callback(std::move(*shared));
                    }
                },
                Qt::QueuedConnection);
        }));
    return true;
}

} // namespace doc::app
