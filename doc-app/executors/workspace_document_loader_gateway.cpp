/*
 * Opens a document or image sequence as a list of page records and stores just the page to be
 * shown first. The source is classified, and every page is listed as a reference to its file and
 * index, with no pixels. For editable sources the starting page is then rendered, stored and
 * leased, and its record filled in from the stored asset. That lease moves into the result, whose
 * receiver then owns the reference. Failure and cancellation both empty the result of pages and
 * lease, so a caller never gets a partly loaded document.
 */
#include "doc-app/executors/workspace_document_loader_gateway.h"

#include "doc-app/executors/executor_support.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/document/source_classifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace doc::app {

using doc::domain::PageRecord;
using doc::fileio::DocumentSourceInfo;
using doc::fileio::PageSourceKind;

namespace {

constexpr qint32 kFirstScreenTextProbePages = 1;

bool cancelled(const WorkspaceLoadRequest& request)
{
    return request.isCancelled();
}

// Request kinds 1 and 2 share one result kind, so the numbers shift from there on: request 3 gives
// 2 and request 4 gives 3. Values outside 0 to 4 give 4.
int resultSourceKind(int requestKind)
{
    switch (requestKind) {
    case 0:
        return 0;
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 4;
    }
}

// Kind 1 does not come through here, because load handles image sequences file by file.
PageSourceKind classifierKind(int requestKind)
{
    switch (requestKind) {
    case 0:
    case 2:
        return PageSourceKind::Image;
    case 3:
        return PageSourceKind::Pdf;
    case 4:
        return PageSourceKind::Ofd;
    default:
        // The classifier refuses it with its own message.
        return PageSourceKind::ImageSequence;
    }
}

// Requiring at least one page is what lets load clamp the starting index to the last page without
// an empty range.
bool usable(const DocumentSourceInfo& info)
{
    const bool kindOk
        = info.kind == PageSourceKind::Image || info.kind == PageSourceKind::Pdf || info.kind == PageSourceKind::Ofd;
    const int contentMode = static_cast<int>(info.traits.contentMode);
    return kindOk && contentMode >= 0 && contentMode <= 2 && info.pageCount >= 1;
}

// State 0 marks a page that is only a reference. Its dpi is the requested one, until storing the
// page replaces it with that of the asset.
PageRecord listedPage(const QString& path, int pageIndex, int dpi)
{
    PageRecord page;
    page.source.path = path;
    page.source.pageIndex = pageIndex;
    page.dpi = dpi;
    page.materializationState = 0;
    return page;
}

// Resetting the lease gives up the first page's reference if one was already taken, and clearing
// the pages keeps records from outliving it.
void fail(WorkspaceLoadResult& result, const QString& message)
{
    result.status = static_cast<decltype(result.status)>(kFailed);
    result.pages.clear();
    result.lease.reset();
    result.message = message;
}

// The message is cleared as well, so a cancelled load carries no error text.
void markCancelled(WorkspaceLoadResult& result)
{
    result.status = static_cast<decltype(result.status)>(kCancelled);
    result.pages.clear();
    result.lease.reset();
    result.message.clear();
}

// The files of an image sequence: the given list in its order, else every
// readable image below the folder (or the single file), in byte order.
QStringList sequenceFiles(const WorkspaceLoadRequest& request)
{
    QStringList files;
    // A given list is neither sorted nor stripped of duplicates, so a file named twice yields its
    // pages twice. Existence is tested later, in load.
    for (const QString& path : request.request.imagePaths) {
        files.append(QFileInfo(path).absoluteFilePath());
    }
    if (!files.isEmpty()) {
        return files;
    }
    const QString source = request.request.sourcePath;
    if (QFileInfo(source).isDir()) {
        QDirIterator it(source, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.isHidden() || !info.isReadable()) {
                continue;
            }
            if (doc::fileio::isSupportedImageSuffix(info.suffix().toLower())) {
                files.append(info.absoluteFilePath());
            }
        }
    } else if (!source.isEmpty()) {
        files.append(QFileInfo(source).absoluteFilePath());
    }
    // The comparison is by character code, not by number: page10.png comes before page2.png, and
    // B.png before a.png.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return files;
}

// Stores the page the user sees first; the lease holds its reference.
bool materializeFirstScreenPage(const std::shared_ptr<doc::fileio::ImageAssetStore>& store,
                                const WorkspaceLoadRequest& request, const DocumentSourceInfo& source, int pageIndex,
                                int dpi, PageRecord& page, WorkspaceLoadResult& result, QString* error)
{
    // On cancellation the function returns false without setting an error; the caller tells that
    // apart from a failure by asking the request again.
    if (cancelled(request)) {
        return false;
    }
    const doc::fileio::MaterializedPage materialized = doc::fileio::materializeDocumentPage(source, pageIndex, dpi);
    if (!materialized.error.isEmpty() || materialized.image.isNull()) {
        *error = materialized.error.isEmpty()
                     ? QCoreApplication::translate("Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                   "首屏页面物化失败")
                     : materialized.error;
        return false;
    }
    // Rendering can take long, so the request is asked once more before anything is stored, while
    // there is still no reference to give back.
    if (cancelled(request)) {
        return false;
    }
    doc::fileio::ImageAssetMetadata metadata;
    // The dpi reported by the renderer wins when it is positive: a page requested at 300 that
    // reports 200 is stored as 200, and one that reports 0 as 300.
    metadata.dpi = materialized.dpi > 0 ? materialized.dpi : dpi;
    metadata.encodeJpeg = 0;
    metadata.jpegQuality = 100;
    // The recipe takes the same source, page index and requested dpi as the rendering above, so
    // that repeating it leads to the same page. Changing one call without the other would break
    // that.
    metadata.rebuild = doc::fileio::materializedPageRecipe(source, pageIndex, dpi);
    const doc::fileio::ImageAssetPutResult put = store->putReconstructableSource(materialized.image, metadata);
    // Either a blank hash or an error text counts as failure. When a hash is present its reference
    // is released here, since no lease holds it yet.
    if (!doc::domain::isNonBlank(put.ref.hash) || !put.error.isEmpty()) {
        if (doc::domain::isNonBlank(put.ref.hash)) {
            store->release(put.ref, nullptr);
        }
        *error = put.error.isEmpty()
                     ? QCoreApplication::translate("Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                   "无法发布首屏无损图像资产")
                     : put.error;
        return false;
    }
    QString adoptError;
    std::unique_ptr<doc::fileio::ImageAssetLease> lease = doc::fileio::ImageAssetLease::adopt(store, put.ref, &adoptError);
    if (!lease) {
        store->release(put.ref, nullptr);
        *error = adoptError.isEmpty()
                     ? QCoreApplication::translate("Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                   "无法接管首屏图像资产引用")
                     : adoptError;
        return false;
    }
    const doc::domain::ImageAssetRef& ref = put.ref;
    // Size and dpi come from the stored asset rather than from the request, so the record and the
    // annotation canvas match the pixels that will be read back.
    page.imageAsset = ref;
    page.pixelSize = ref.size;
    page.dpi = ref.dpi;
    page.annotations.canvasSize = QSizeF(ref.size.width(), ref.size.height());
    const QSizeF points = materialized.physicalSize;
    // The source's own size in points is preferred. Otherwise it is worked out from pixels at 72
    // points per inch: 2480 x 3508 at 300 dpi gives 595.2 x 841.92. Without a usable size or dpi,
    // -1 x -1 marks it as unknown.
    if (points.width() > 0 && points.height() > 0) {
        page.physicalSize = points;
    } else if (ref.size.isValid() && !ref.size.isEmpty() && ref.dpi > 0) {
        page.physicalSize = QSizeF(ref.size.width() * 72.0 / ref.dpi, ref.size.height() * 72.0 / ref.dpi);
    } else {
        page.physicalSize = QSizeF(-1.0, -1.0);
    }
    page.colorMode = colorModeNameForImage(materialized.image);
    page.materializationState = 2;
    // The lease moves last, when nothing in this function can fail any more.
    result.lease = std::move(lease);
    return true;
}

} // namespace

// A default below 2, zero and negative values included, becomes 1, so the dpi that load falls back
// on is at least 1.
WorkspaceDocumentLoaderGateway::WorkspaceDocumentLoaderGateway(std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                               int defaultRenderDpi)
    : store(std::move(store))
    , defaultRenderDpi(defaultRenderDpi < 2 ? 1 : defaultRenderDpi)
{
}

WorkspaceLoadResult WorkspaceDocumentLoaderGateway::load(const WorkspaceLoadRequest& request)
{
    WorkspaceLoadResult result;
    result.requestToken = request.requestToken;
    result.operationId = request.operation.operationId;
    if (!store) {
        fail(result, QCoreApplication::translate("Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                 "缺少图像资产仓库"));
        return result;
    }
    if (cancelled(request)) {
        markCancelled(result);
        return result;
    }
    // Success is set in advance, and fail or markCancelled overwrites it on the ways out below.
    result.status = static_cast<decltype(result.status)>(kSucceeded);
    result.sourceKind = resultSourceKind(request.request.kind);
    result.sourcePath = request.request.sourcePath;
    result.capabilityA = result.capabilityB = result.capabilityC = result.editable = true;
    result.needsMaterialization = result.textLayer = false;
    const int dpi = request.request.renderDpi >= 1 ? request.request.renderDpi : defaultRenderDpi;
    QList<PageRecord> pages;
    QString error;

    // Cancellation is asked afresh, so a page that failed while the load was being cancelled is
    // reported as cancelled and not as an error.
    const auto firstScreenFailed = [&](const QString& message) {
        if (cancelled(request)) {
            markCancelled(result);
        } else {
            fail(result, message);
        }
        return std::move(result);
    };

    if (request.request.kind == 1) {
        const QStringList files = sequenceFiles(request);
        if (files.isEmpty()) {
            fail(result, QCoreApplication::translate("Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                     "图片序列不包含可读取文件"));
            return result;
        }
        if (request.request.sourcePath.isEmpty()) {
            result.sourcePath = QFileInfo(files.first()).absolutePath();
        }
        result.needsMaterialization = true;
        QList<DocumentSourceInfo> sources;
        // One missing or unrecognised file fails the whole sequence; no file is skipped.
        for (const QString& file : files) {
            if (!QFileInfo::exists(file)) {
                fail(result, QCoreApplication::translate("Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                         "图片序列文件不存在：%1")
                                 .arg(file));
                return result;
            }
            const DocumentSourceInfo info = doc::fileio::classifyDocumentSource(PageSourceKind::Image, file);
            if (!usable(info)) {
                fail(result, info.message.isEmpty() ? QCoreApplication::translate(
                                                          "Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                          "无法识别图片序列文件：%1")
                                                          .arg(file)
                                                    : info.message);
                return result;
            }
            // A file can hold several pages. Files of 1, 3 and 1 pages give five records, and
            // starting index 3 is then the last page of the second file.
            for (int i = 0; i < info.pageCount; ++i) {
                pages.append(listedPage(file, i, dpi));
            }
            sources.append(info);
        }
        // An index out of range is moved to the nearest page: with five pages, 12 becomes 4 and -1
        // becomes 0.
        const int first = std::clamp(request.request.initialPageIndex, 0, static_cast<int>(pages.size()) - 1);
        PageRecord& page = pages[first];
        const QString pageFile = QFileInfo(page.source.path).absoluteFilePath();
        // Finds the classification made for this page's file, to avoid repeating it. Both paths
        // are made absolute first, so a relative spelling does not hide the match.
        const auto source = std::find_if(sources.cbegin(), sources.cend(), [&](const DocumentSourceInfo& info) {
            return QFileInfo(info.path).absoluteFilePath() == pageFile;
        });
        if (source == sources.cend()) {
            fail(result, QCoreApplication::translate("Quillo::doc-app/executors/workspace_document_loader_gateway",
                                                     "无法定位首屏图片来源"));
            return result;
        }
        if (!materializeFirstScreenPage(store, request, *source, page.source.pageIndex, dpi, page, result, &error)) {
            return firstScreenFailed(error);
        }
    } else {
        // Only the first page is asked for text before the first screen: for
        // a scan every page is asked, each a PDFium page load as costly as its
        // image, and the rest is asked once the page is shown.
        const DocumentSourceInfo info = doc::fileio::classifyDocumentSource(
            classifierKind(request.request.kind), request.request.sourcePath, kFirstScreenTextProbePages);
        if (!usable(info)) {
            fail(result, info.message.isEmpty()
                             ? QCoreApplication::translate(
                                   "Quillo::doc-app/executors/workspace_document_loader_gateway", "无法识别文档来源")
                             : info.message);
            return result;
        }
        result.sourcePath = info.path;
        // A single image file with several pages is reported as a sequence.
        if (request.request.kind == 0 && info.pageCount > 1) {
            result.sourceKind = 1;
        }
        result.capabilityA = info.traits.traitFlags[0];
        result.capabilityB = info.traits.traitFlags[1];
        result.capabilityC = info.traits.traitFlags[2];
        result.editable = info.traits.traitFlags[3];
        result.needsMaterialization = info.traits.rasterPages;
        result.textLayer = info.traits.textLayer;
        result.textProbeResumePage = info.textProbeResumePage;
        for (int i = 0; i < info.pageCount; ++i) {
            pages.append(listedPage(info.path, i, dpi));
        }
        // A source that is not editable gets no stored page and no lease; all its records stay
        // references.
        if (result.editable) {
            const int first = std::clamp(request.request.initialPageIndex, 0, static_cast<int>(pages.size()) - 1);
            if (!materializeFirstScreenPage(store, request, info, first, dpi, pages[first], result, &error)) {
                return firstScreenFailed(error);
            }
        }
    }
    // The final value follows the records themselves: an editable one-page document is complete at
    // this point, while one with three pages still has two to materialize.
    result.needsMaterialization = std::any_of(pages.cbegin(), pages.cend(),
                                              [](const PageRecord& page) { return page.materializationState != 2; });
    result.pages = std::move(pages);
    return result;
}

} // namespace doc::app
