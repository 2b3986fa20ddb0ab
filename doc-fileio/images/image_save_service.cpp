/*
 * Writes the images of document pages to image files, either over the file a page came from or to
 * another path. The single-page calls check document and index, then meet in savePageImage, which
 * writes through writeImageFile; the batch calls loop over the single-page calls and fold each
 * result into one tally. Nothing is remembered between calls, and a failure comes back as a result
 * record, so one bad page does not end a batch. Overwriting also brings the page's cache file and
 * clean mark up to date, while saving elsewhere returns right after the write.
 */
#include "doc-fileio/images/image_save_service.h"

#include "doc-domain/document/document.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/images/image_encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace doc::fileio {

namespace {

ImageSaveService::SaveResult failure(const QString& error, const QString& path = QString())
{
    // `ok` keeps its default of false, so filling in the error is enough to mark the result as
    // failed.
    ImageSaveService::SaveResult result;
    result.error = error;
    result.path = path;
    return result;
}

bool validIndex(const Document* document, int pageIndex)
{
    // The null test comes first, so callers may pass a null document and simply get false.
    return document && pageIndex >= 0 && pageIndex < document->pageCount();
}

// Only a writable file holding exactly one image may be replaced by one
// page: a PDF, OFD or multi-page TIFF would lose its other pages.
bool isWritableSingleImage(const QString& path)
{
    // isFile() is false for a folder and for a missing path, so a source that has been deleted is
    // refused and not created anew.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isWritable()) {
        return false;
    }
    const SourcePathClassification kind = classifyDocumentSourcePath(path);
    if (!kind.supported) {
        return false;
    }
    // A TIFF classed as multi-page still passes when its count is exactly 1; a count of 0 or 3 is
    // refused.
    if (kind.kind == DocumentSourceKind::MultiPageTiff) {
        return tiffPageCount(path) == 1;
    }
    if (kind.kind != DocumentSourceKind::Image) {
        return false;
    }
    QImageReader reader(path);
    // imageCount() is 0 for formats without animation, so the test is "at most 1" and not "exactly
    // 1". An animation of 12 frames is refused, since one page would replace them all.
    return reader.canRead() && reader.imageCount() <= 1;
}

// The content-addressed asset store names its files by their bytes; a page
// whose pixels live in a store must never have other bytes written under the
// name, whichever folder that store was given.
bool liesInsideAssetStore(const QString& path)
{
    // The path is compared twice, first as plain text and then with links resolved. The canonical
    // form is taken of the folder and not of the file, because canonicalFilePath() is empty for a
    // file that does not exist yet.
    const QString candidate = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonicalDir = QFileInfo(QFileInfo(candidate).absolutePath()).canonicalFilePath();
    for (const QString& storeRoot : ContentAddressedImageAssetStore::liveRoots()) {
        const QString root = QDir::cleanPath(storeRoot);
        // The added slash keeps neighbours apart: with the root /a/store, the file /a/store2/x.png
        // does not match.
        if (candidate.startsWith(root + QLatin1Char('/'))) {
            return true;
        }
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        // A folder that does not exist has an empty canonical path. An empty root must be ruled
        // out, as it would leave "/" as the prefix, which fits any absolute Unix path.
        if (!canonicalRoot.isEmpty() && !canonicalDir.isEmpty()
            && (canonicalDir == canonicalRoot || canonicalDir.startsWith(canonicalRoot + QLatin1Char('/')))) {
            return true;
        }
    }
    return false;
}

// Without a suffix no dot is added, so the copy of "scan" is "scan_copy" and not "scan_copy." with
// a stray dot.
QString copyCandidatePath(const QString& suffix, const QDir& directory, const QString& baseName)
{
    return directory.filePath(suffix.isEmpty() ? baseName : baseName + QLatin1Char('.') + suffix);
}

// File name for a page in a folder: its source file's name, with ".png"
// when that name is not one of an image this program writes.
QString folderFileName(Document* document, int pageIndex)
{
    // An invalid index gets a name as well, so that the batch has a label for that page; the save
    // that follows reports the bad index. Index 0 gives page_1.png.
    if (!validIndex(document, pageIndex) || document->pageAt(pageIndex)->sourcePath().isEmpty()) {
        return QStringLiteral("page_%1.png").arg(pageIndex + 1);
    }
    const QFileInfo source(document->pageAt(pageIndex)->sourcePath());
    if (writableImageEncoder(source.suffix()).isEmpty()) {
        // completeBaseName() cuts the last suffix only, so report.v2.xyz becomes report.v2.png
        // when xyz has no encoder.
        return source.completeBaseName() + QStringLiteral(".png");
    }
    return source.fileName();
}

// Tries the name itself, then _copy, then _copy_2, _copy_3 and so on. The test looks at the disk,
// so a file must be written before the next name is asked for, or two pages would be given the
// same path.
QString firstFreePath(const QDir& directory, const QString& fileName)
{
    const QString direct = directory.filePath(fileName);
    if (!QFileInfo::exists(direct)) {
        return direct;
    }
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix();
    QString candidate = copyCandidatePath(suffix, directory, base + QStringLiteral("_copy"));
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        candidate = copyCandidatePath(suffix, directory, base + QStringLiteral("_copy_%1").arg(n));
    }
    return candidate;
}

// Raises exactly one of `saved` and `failed` per call, so their sum is the number of pages tried.
// A page with a warning still counts as saved, and only the first message of each sort is kept.
void tally(ImageSaveService::BatchSaveResult& batch, const ImageSaveService::SaveResult& result)
{
    if (result.ok) {
        ++batch.saved;
        if (!result.warning.isEmpty()) {
            ++batch.withWarnings;
            if (batch.firstWarning.isEmpty()) {
                batch.firstWarning = result.warning;
            }
        }
    } else {
        ++batch.failed;
        if (batch.firstError.isEmpty()) {
            batch.firstError = result.error;
        }
    }
}

void releaseIfAsked(Document* document, int pageIndex, bool releaseCachedImages)
{
    // The index is checked again because the batches call this after failed saves too, including
    // those whose index was out of range.
    if (releaseCachedImages && validIndex(document, pageIndex)) {
        document->page(pageIndex)->releaseCachedImage();
    }
}

} // namespace

bool ImageSaveService::writeImageFile(const QImage& image, const QString& path, int dpi, QString* error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray encoder = writableImageEncoder(suffix);
    if (encoder.isEmpty()) {
        // A suffix without an encoder is not an error: gif is still asked for by name, and
        // anything else, an empty suffix included, is written as PNG.
        encoder = suffix == QLatin1String("gif") ? QByteArray("GIF") : QByteArray("PNG");
    }
    // Written beside the file and published over it, so a crash or a full
    // disk never leaves the user's image half-written.
    StagedOutput output(path);
    QString writerError;
    bool written = false;
    // The TIFF writer takes lists, so one page goes in as a list of one image and one resolution.
    // A dpi below 1 is no usable resolution and becomes 300.
    if (encoder == "TIFF") {
        ExportRasterWriter::TiffWriteOptions options;
        options.compression = QStringLiteral("lzw");
        options.colorMode = QStringLiteral("color");
        written = ExportRasterWriter::writeMultipageTiff({image}, {dpi < 1 ? 300 : dpi}, output.stagePath(),
                                                         &writerError, options);
    } else {
        written = ExportRasterWriter::writeImage(image, output.stagePath(), encoder, 92, &writerError, {});
    }
    // The writer knew only the stage path, so its message goes through namedForTarget before the
    // caller sees it. `error` may be null when the caller does not want the reason.
    if (!written) {
        if (error) {
            *error = output.namedForTarget(writerError);
        }
        return false;
    }
    return output.publish(error);
}

ImageSaveService::SaveResult ImageSaveService::savePageImage(Page* page, const QString& path, bool overwrite)
{
    // The flag lets a caller tell this refusal from the others without reading the message.
    // saveCurrentPageImage stops an empty path itself, so this case comes from
    // overwriteSourcePage.
    if (path.isEmpty()) {
        SaveResult result
            = failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "源文件路径为空"));
        result.sourcePathMissing = 1;
        return result;
    }
    // Checked before the image is fetched and before anything is written, so a refusal leaves file
    // and page as they were.
    if (overwrite && !isWritableSingleImage(path)) {
        return failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service",
                                                   "源文件不是可写的单页图片，不能用当前页覆盖：%1")
                           .arg(path),
                       path);
    }
    const QImage image = page->currentImage();
    if (image.isNull()) {
        return failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "当前页无图像"),
                       path);
    }
    // writeImageFile can fail without giving a text; a general sentence with the path then takes
    // its place, so that a failure is not shown blank.
    QString message;
    if (!writeImageFile(image, path, page->dpi(), &message)) {
        return failure(
            message.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "无法写入 %1").arg(path)
                : message,
            path);
    }
    SaveResult result;
    result.ok = true;
    result.path = path;
    // Saving elsewhere ends here: the page's source file does not hold the changes, so the page
    // must not be marked clean.
    if (!overwrite) {
        return result;
    }
    // The source file is already saved at this point, so trouble with the cache file is a warning
    // and not a failure. A cache path equal to `path` has just been written and needs no second
    // write.
    const QString cachePath = page->cachePath();
    if (!cachePath.isEmpty() && cachePath != path) {
        // The order matters: for a path inside an asset store the || stops before writeImageFile
        // is called, so the stored file keeps its bytes and the user gets the warning.
        if (liesInsideAssetStore(cachePath) || !writeImageFile(image, cachePath, page->dpi(), nullptr)) {
            result.warning = QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service",
                                                         "文件已保存，但当前页面可能需要重新打开才能显示最新内容。");
        }
    }
    // Reached only after the source file was written, so a failed write cannot leave the page
    // marked clean. It also runs when the cache file was not refreshed.
    page->setCurrentImage(image);
    page->markClean();
    page->touchCachedImage();
    return result;
}

ImageSaveService::SaveResult ImageSaveService::saveCurrentPageImage(Document* document, int pageIndex, const QString& path)
{
    if (!document) {
        return failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "当前无文档"));
    }
    if (!validIndex(document, pageIndex)) {
        return failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "页面索引越界"));
    }
    // Caught here so that the user reads of a missing save location; savePageImage would speak of
    // an empty source path.
    if (path.isEmpty()) {
        return failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "未选择保存位置"));
    }
    // With `overwrite` false the single-image check is skipped, so the target need not exist yet.
    return savePageImage(document->page(pageIndex), path, false);
}

ImageSaveService::SaveResult ImageSaveService::overwriteSourcePage(Document* document, int pageIndex)
{
    if (!document) {
        return failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "当前无文档"));
    }
    if (!validIndex(document, pageIndex)) {
        return failure(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "页面索引越界"));
    }
    Page* page = document->page(pageIndex);
    // A page without a source file passes an empty path on, which savePageImage answers with
    // sourcePathMissing set.
    return savePageImage(page, page->sourcePath(), true);
}

ImageSaveService::BatchSaveResult ImageSaveService::overwriteSourcePages(Document* document,
                                                                         const QList<int>& pageIndexes,
                                                                         const ProgressCallback& progress,
                                                                         const CancelCheck& isCancelled,
                                                                         bool releaseCachedImages)
{
    BatchSaveResult batch;
    batch.total = int(pageIndexes.size());
    if (!document) {
        // No page is tried without a document, yet all count as failed, so saved and failed still
        // add up to the total.
        batch.failed = batch.total;
        batch.firstError = QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "当前无文档");
        return batch;
    }
    for (int k = 0; k < pageIndexes.size(); ++k) {
        // Cancelling is asked about between pages, not during one, and pages already written stay
        // written. After a cancel following 3 of 10 pages, saved and failed add up to 3 while
        // total stays 10.
        if (isCancelled && isCancelled()) {
            batch.cancelled = true;
            break;
        }
        const int pageIndex = pageIndexes.at(k);
        const SaveResult result = overwriteSourcePage(document, pageIndex);
        // Must follow the save, which reads the page's image. Releasing page by page keeps a long
        // batch from holding all the images at once.
        releaseIfAsked(document, pageIndex, releaseCachedImages);
        tally(batch, result);
        if (progress) {
            // The path is empty when the save failed before one was known, as with a bad index;
            // the label is then the page number counted from 1.
            const QString label = result.path.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "第 %1 页")
                      .arg(pageIndex + 1)
                : QFileInfo(result.path).fileName();
            progress(k + 1, batch.total, label);
        }
    }
    return batch;
}

ImageSaveService::BatchSaveResult ImageSaveService::savePagesToFolder(Document* document, const QList<int>& pageIndexes,
                                                                      const QString& folder,
                                                                      const ProgressCallback& progress,
                                                                      const CancelCheck& isCancelled,
                                                                      bool releaseCachedImages)
{
    BatchSaveResult batch;
    batch.total = int(pageIndexes.size());
    // Fails the whole batch with one reason. It is used only before the loop, so a refused batch
    // makes no progress calls and writes nothing.
    const auto refuse = [&batch](const QString& reason) {
        batch.failed = batch.total;
        batch.firstError = reason;
        return batch;
    };
    if (!document) {
        return refuse(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "当前无文档"));
    }
    if (folder.isEmpty()) {
        return refuse(QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "输出文件夹为空"));
    }
    // The folder has to exist already; it is not created here.
    if (!QFileInfo(folder).isDir()) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-fileio/images/image_save_service", "输出文件夹不存在：%1")
                .arg(folder));
    }
    const QDir directory(folder);
    for (int k = 0; k < pageIndexes.size(); ++k) {
        if (isCancelled && isCancelled()) {
            batch.cancelled = true;
            break;
        }
        const int pageIndex = pageIndexes.at(k);
        const QString fileName = folderFileName(document, pageIndex);
        // The free name is looked up afresh for each page. In an empty folder, three pages that
        // name the source scan.png become scan.png, scan_copy.png and scan_copy_2.png.
        const SaveResult result = saveCurrentPageImage(document, pageIndex, firstFreePath(directory, fileName));
        releaseIfAsked(document, pageIndex, releaseCachedImages);
        tally(batch, result);
        if (progress) {
            // Shows the name really used, such as scan_copy.png, and falls back to the wished name
            // when the failed result carries no path.
            progress(k + 1, batch.total, result.path.isEmpty() ? fileName : QFileInfo(result.path).fileName());
        }
    }
    return batch;
}

} // namespace doc::fileio
