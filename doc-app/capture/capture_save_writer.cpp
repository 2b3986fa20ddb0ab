/*
 * Turns captured pages into numbered image files, either straight from in-memory items or from a
 * session's stored assets. The stored route runs in two steps that share one CaptureWriteResult:
 * staging compares each page with the last save's records and fills stage files, then publication
 * moves them to their targets and records what lies on disk. Those records are the input of the
 * next save, which uses them to keep or copy files instead of encoding again. Staging must succeed
 * before publication is called with the same result; a save given up in between goes through the
 * discard function.
 */
#include "doc-app/capture/capture_save_coordinator.h"

#include "doc-app/images/image_read_service.h"
#include "doc-fileio/assets/image_asset_store.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/document/publication_recovery.h"
#include "doc-fileio/export/export_raster_writer_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

using doc::app::CaptureItem;
using doc::app::CaptureSessionPage;
using doc::fileio::ExportRasterWriter;
using doc::integration::ImageResourceGovernor;
using doc::integration::ImageResourceKind;

namespace {

QString numberedName(const QString& baseName, int number, const QString& extension)
{
    // The number is padded to at least three digits: base "scan", number 7 and "jpg" give
    // "scan-007.jpg", while 1000 keeps its four digits.
    return QStringLiteral("%1-%2.%3").arg(baseName).arg(number, 3, 10, QLatin1Char('0')).arg(extension);
}

int jpegQualityFor(const char* writerFormat)
{
    // The comparison ignores letter case, so "jpg" also gets 92; any other writer name gets -1.
    return qstricmp(writerFormat, "JPG") == 0 ? 92 : -1;
}

// The resolution a TIFF page is written at: the item's, else the image's own, else 200.
int tiffResolution(const CaptureItem& item)
{
    int dpi = item.dpi;
    if (dpi <= 0) {
        const auto axis = [](int dotsPerMetre) {
            // Rounds instead of truncating: 11811 dots per metre times 0.0254 is 299.9994, which
            // must become 300 and not 299.
            return dotsPerMetre > 0 ? static_cast<int>(std::lround(dotsPerMetre * 0.0254)) : 0;
        };
        const int x = axis(item.image.dotsPerMeterX());
        const int y = axis(item.image.dotsPerMeterY());
        // Averages the axes when both are known. Otherwise the larger value is the one known axis,
        // or 0 if neither is set.
        dpi = x > 0 && y > 0 ? (x + y) / 2 : std::max(x, y);
    }
    // Zero is tested before clamping, so an unknown resolution becomes 200 and not the lower
    // bound; a known 50 is raised to 72.
    return dpi <= 0 ? 200 : std::clamp(dpi, 72, 1200);
}

// What one page's worker hands back. Workers return it by value and the staging loop adds it up,
// so the counters need no lock. A page copied from a stored JPEG leaves both encoded and relocated
// at 0.
struct EncodeResult {
    bool ok = false;
    QString error;
    int encoded = 0;
    int relocated = 0;
    qint64 readMs = 0;
    qint64 encodeMs = 0;
};

// Leaves the read result and its memory reservation inside `pages`, so both live as long as that
// value does. Callers on different threads must therefore each pass their own copy. A null image
// means failure, with the reason in `error`.
QImage readStoredPageImage(StoredCapturePages& pages, int index, QString& error)
{
    if (index < 0 || !pages.assetStore || index >= pages.pages.size()) {
        error = QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator", "采集页面索引无效");
        return {};
    }
    // Drops the previous image and its reservation first, so that a reused value does not hold
    // them while asking for the next reservation.
    pages.read = doc::app::ImageReadResult();
    pages.readReservation.reset();
    const doc::domain::ImageAssetRef& ref = pages.pages.at(index).imageAsset;
    // The estimate comes from the size recorded with the asset, so the reservation is made before
    // the image is read.
    pages.readReservation = ImageResourceGovernor::instance()->acquire(
        ImageResourceKind::outputEstimate, ImageResourceGovernor::estimateImageBytes(ref.size, 8));
    pages.read = doc::app::ImageReadService::forStore(pages.assetStore)->readOriginal(ref);
    error = pages.read.error;
    return pages.read.image();
}

} // namespace

// Identifies a page's content by asset hash and effective resolution. The resolution is normalised
// first, so a change from 0 to 200 leaves the fingerprint alone, while 200 to 300 changes it. The
// output format is not part of it, so records passed to staging must come from saves in the same
// format.
QString storedPageFingerprint(const CaptureSessionPage& page)
{
    const int dpi = page.summary.dpi <= 0 ? 200 : std::clamp(page.summary.dpi, 72, 1200);
    return page.imageAsset.hash + QChar(0x1F) + QString::number(dpi);
}

// Judges by existence, size and modification time in milliseconds, without reading the content. A
// record lacking a path or fingerprint counts as not intact, which makes the page be written
// again.
bool isPublishedPageIntact(const CapturePublishedRasterPageState& state)
{
    if (state.filePath.isEmpty() || state.fingerprint.isEmpty()) {
        return false;
    }
    const QFileInfo info(state.filePath);
    return info.exists() && info.isFile() && info.size() == state.fileSize
           && info.lastModified().toMSecsSinceEpoch() == state.modifiedMs;
}

// Writes directly to the final paths, without stages. When a page fails, the earlier ones stay on
// disk and are already listed in `files` and `createdFiles`, so the caller can decide what to do
// with them.
bool writeCaptureImageFiles(const QString& directory, const QString& baseName, const QString& extension,
                            CaptureOutputFormat format, const char* writerFormat, const QList<CaptureItem>& items,
                            QStringList* files, QString* error, QStringList* createdFiles)
{
    const auto failWith = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (!QDir(directory).exists() && !QDir().mkpath(directory)) {
        return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                    "无法创建图片保存文件夹：%1")
                            .arg(directory));
    }
    const int quality = jpegQualityFor(writerFormat);
    int written = 0;
    for (const CaptureItem& item : items) {
        if (item.pending || item.excluded || item.image.isNull()) {
            continue;
        }
        // The number advances for written items and not for skipped ones: with the second of three
        // items excluded, the others become 001 and 002.
        const QString path = QDir(directory).filePath(numberedName(baseName, ++written, extension));
        // Must be asked before writing, because afterwards the path exists either way and a
        // replaced file would pass for a new one.
        const bool existed = QFileInfo::exists(path);
        QString writeError;
        bool ok = false;
        if (format == CaptureOutputFormat::Tiff) {
            // Each item becomes its own TIFF with a single page; this writer call is the one that
            // takes a resolution.
            ok = ExportRasterWriter::writeMultipageTiff({item.image}, {tiffResolution(item)}, path, &writeError,
                                                        ExportRasterWriter::TiffWriteOptions());
        } else {
            ok = ExportRasterWriter::writeImage(item.image, path, QByteArray(writerFormat), quality, &writeError,
                                                ExportRasterWriter::ImageWriteOptions());
        }
        if (!ok) {
            return failWith(!writeError.isEmpty()
                                ? writeError
                                : QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                              "保存图片失败：%1")
                                      .arg(path));
        }
        if (files) {
            files->append(path);
        }
        if (createdFiles && !existed) {
            createdFiles->append(path);
        }
    }
    if (written == 0) {
        return failWith(QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                    "没有可保存的图片页面"));
    }
    return true;
}

// Expects a fresh `result`: lists are appended to, and an error left from earlier would make the
// first batch count as failed. On success the stages wait in `result->staged`; on failure they
// have already been discarded.
bool stageStoredImageFiles(const QString& directory, const QString& baseName, const QString& extension,
                           CaptureOutputFormat format, const char* writerFormat, const StoredCapturePages& pages,
                           const QHash<QUuid, CapturePublishedRasterPageState>& published, CaptureWriteResult* result)
{
    result->incremental = true;
    result->keepFilesOnFailure = true;
    result->pages = static_cast<int>(pages.pages.size());
    if (!QDir(directory).exists() && !QDir().mkpath(directory)) {
        result->error = QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                    "无法创建图片保存文件夹：%1")
                            .arg(directory);
        return false;
    }
    // Stage files left by a kill before publication are found at the next start.
    result->note = std::make_shared<doc::fileio::PublicationNote>(QStringList{QFileInfo(directory).absoluteFilePath()});
    const int quality = jpegQualityFor(writerFormat);

    // Planning: which pages keep their file, which need a staged one.
    QSet<QString> expected;
    // `staging` and `pending` run in parallel: entry k of both belongs to the same page, and
    // `pending` holds that page's index in `pages.pages`.
    QList<QPair<QString, QString>> staging;
    QList<int> pending;
    for (int i = 0; i < pages.pages.size(); ++i) {
        const CaptureSessionPage& page = pages.pages.at(i);
        const QString finalPath = QFileInfo(QDir(directory).filePath(numberedName(baseName, i + 1, extension)))
                                      .absoluteFilePath();
        const QString fingerprint = storedPageFingerprint(page);
        expected.insert(finalPath);
        result->files.append(finalPath);
        result->output.pagePaths.insert(page.summary.pageId, finalPath);
        result->fingerprints.insert(page.summary.pageId, fingerprint);
        const auto previous = published.constFind(page.summary.pageId);
        // A file is kept when content, disk state and path all match. The path matters because
        // numbers follow page order: after page 2 of 3 is deleted, the old page 3 must move from
        // 003 to 002 though its content is unchanged.
        if (previous != published.cend() && previous->fingerprint == fingerprint && isPublishedPageIntact(*previous)
            && QFileInfo(previous->filePath).absoluteFilePath() == finalPath) {
            ++result->reused;
            continue;
        }
        staging.append({doc::fileio::OutputFileTransaction::stagePathFor(finalPath), finalPath});
        pending.append(i);
    }
    // Gathers old files that no page of this save names, such as 003 once three pages have become
    // two. They are not deleted yet: a page may still be copied from one, and a failed save must
    // leave them in place.
    QSet<QString> stale;
    for (auto it = published.cbegin(); it != published.cend(); ++it) {
        const QString path = it->filePath.isEmpty() ? QString() : QFileInfo(it->filePath).absoluteFilePath();
        if (!path.isEmpty() && !expected.contains(path) && !stale.contains(path)) {
            stale.insert(path);
            result->staleFiles.append(path);
        }
    }

    qint64 largest = 0;
    for (int index : std::as_const(pending)) {
        const QSize size = pages.pages.at(index).imageAsset.size;
        // Widened to 64 bits before multiplying, so a very large page cannot overflow int.
        largest = std::max(largest, static_cast<qint64>(size.width()) * size.height());
    }
    // Two workers need at least two pages to write, four threads on the machine and no pending
    // page above 16 million pixels: 4000 by 4000 still qualifies, 4001 by 4000 does not.
    const int workers = pending.size() >= 2 && QThread::idealThreadCount() >= 4 && largest <= 16'000'000 ? 2 : 1;
    result->encodingWorkers = workers;
    QThreadPool pool;
    pool.setMaxThreadCount(workers);

    const bool jpeg = format == CaptureOutputFormat::Jpg || format == CaptureOutputFormat::Jpeg;
    // Fills the stage file of pending entry k, trying the cheapest way first: copy the published
    // file, copy a stored JPEG, then decode and encode. It may run on two threads at once, so it
    // reads the shared inputs and must not touch `result`.
    const auto encodeStoredPage = [&](int k) {
        EncodeResult step;
        const int index = pending.at(k);
        const CaptureSessionPage& page = pages.pages.at(index);
        const QString& target = staging.at(k).first;
        const auto previous = published.constFind(page.summary.pageId);
        // Handles a page whose number or folder changed but whose content did not. If the copy
        // fails, the page falls through to the ways below instead of failing the save.
        if (previous != published.cend() && previous->fingerprint == storedPageFingerprint(page)
            && isPublishedPageIntact(*previous) && QFile::copy(previous->filePath, target)) {
            step.ok = true;
            step.relocated = 1;
            return step;
        }
        if (jpeg && index < pages.pages.size() && pages.assetStore) {
            QString pathError;
            const QString stored = pages.assetStore->verifiedFilePath(page.imageAsset, &pathError);
            // An asset that does not verify fails the page here; decoding is not tried as a
            // fallback.
            if (stored.isEmpty()) {
                step.error = pathError;
                return step;
            }
            QImageReader probe(stored);
            // The stored file's content decides, not its extension.
            probe.setDecideFormatFromContent(true);
            const QByteArray detected = probe.format().toLower();
            if (detected == "jpeg" || detected == "jpg") {
                // Already a JPEG: copied byte for byte, never encoded twice.
                step.ok = QFile::copy(stored, target);
                if (!step.ok) {
                    step.error = QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                             "无法复制 JPG 采集页：%1")
                                     .arg(stored);
                }
                return step;
            }
        }
        // A private copy gives each worker its own read result and reservation. It lives until the
        // lambda returns, so the reservation also covers the encoding.
        StoredCapturePages own = pages;
        QElapsedTimer timer;
        timer.start();
        QString readError;
        const QImage image = readStoredPageImage(own, index, readError);
        step.readMs = timer.elapsed();
        if (image.isNull()) {
            step.error = readError;
            return step;
        }
        ExportRasterWriter::ImageWriteOptions options;
        options.pngCompressionLevel = 3;
        timer.restart();
        QString writeError;
        step.ok = ExportRasterWriter::writeImage(image, target, QByteArray(writerFormat), quality, &writeError, options);
        step.encodeMs = timer.elapsed();
        step.encoded = step.ok ? 1 : 0;
        step.error = writeError;
        return step;
    };
    // All stages are registered before the first one is written, so that a discard after any
    // failure knows every path that may exist.
    for (const auto& [stage, finalPath] : std::as_const(staging)) {
        result->staged.append(stage, finalPath);
    }

    // With two workers, five pending pages run as 0 and 1, 2 and 3, then 4 alone.
    for (qsizetype start = 0; start < pending.size(); start += workers) {
        QList<EncodeResult> batch;
        if (workers == 1) {
            batch.append(encodeStoredPage(static_cast<int>(start)));
        } else {
            QList<QFuture<EncodeResult>> running;
            for (qsizetype k = start; k < std::min<qsizetype>(start + 2, pending.size()); ++k) {
                running.append(QtConcurrent::run(&pool, encodeStoredPage, static_cast<int>(k)));
            }
            // Waits for the whole batch before errors are looked at, so no worker is still writing
            // a stage when the stages are discarded. Results come in page order, so the first
            // failing page supplies the message.
            for (QFuture<EncodeResult>& future : running) {
                batch.append(future.result());
            }
        }
        for (const EncodeResult& step : std::as_const(batch)) {
            result->readMs += step.readMs;
            result->encodeMs += step.encodeMs;
            result->encoded += step.encoded;
            result->relocated += step.relocated;
            if (!step.ok && result->error.isEmpty()) {
                result->error = !step.error.isEmpty() ? step.error
                                                      : QCoreApplication::translate(
                                                            "Quillo::doc-app/capture/capture_save_coordinator",
                                                            "图片编码失败");
            }
        }
        if (!result->error.isEmpty()) {
            discardStagedCaptureFiles(result);
            return false;
        }
    }
    // Also reached when every page was reused; publication then has no target to replace but still
    // removes stale files.
    return true;
}

void discardStagedCaptureFiles(CaptureWriteResult* result)
{
    // The stages go first and the note last, since the note has to cover the folder while stage
    // files lie in it.
    result->staged.discardStaged();
    result->staged = doc::fileio::OutputFileTransaction();
    result->note.reset();
}

bool publishStagedCaptureFiles(CaptureWriteResult* result)
{
    QElapsedTimer publishTimer;
    publishTimer.start();
    QStringList created;
    // New targets must be noted before publishing, because afterwards all of them exist.
    for (const doc::fileio::OutputFileTransaction::Entry& entry : result->staged.entries()) {
        if (!QFileInfo::exists(entry.targetPath)) {
            created.append(entry.targetPath);
        }
    }
    // Every target is replaced, or none: a failure leaves the last save's files as they were.
    QString failure;
    // With nothing staged, publishing is skipped and counts as success.
    const bool published = result->staged.isEmpty() || result->staged.publish(&failure);
    result->staged = doc::fileio::OutputFileTransaction();
    result->note.reset();
    if (!published) {
        result->error = QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                    "无法发布保存暂存文件：%1")
                            .arg(failure);
        return false;
    }
    // Filled in only after a successful publication, so a failed one reports no created files.
    result->createdFiles = created;
    result->publishMs = publishTimer.elapsed();

    // Runs after the new files are in place. A stale file that cannot be removed does not fail the
    // save; it is just left out of the count.
    for (const QString& stale : std::as_const(result->staleFiles)) {
        if (QFileInfo::exists(stale) && QFile::remove(stale)) {
            ++result->removed;
        }
    }

    // Reads size and time back from disk for reused and new files alike, as these are the values
    // the next save compares. A missing file returns false even though the targets have already
    // been replaced.
    for (auto it = result->output.pagePaths.cbegin(); it != result->output.pagePaths.cend(); ++it) {
        const QFileInfo info(it.value());
        if (!info.exists() || !info.isFile()) {
            result->error = QCoreApplication::translate("Quillo::doc-app/capture/capture_save_coordinator",
                                                        "保存结果未生成：%1")
                                .arg(it.value());
            return false;
        }
        result->publishedPages.insert(it.key(), CapturePublishedRasterPageState{result->fingerprints.value(it.key()),
                                                                                info.absoluteFilePath(), info.size(),
                                                                                info.lastModified().toMSecsSinceEpoch()});
    }
    return true;
}

bool writeStoredImageFilesIncrementally(const QString& directory, const QString& baseName, const QString& extension,
                                        CaptureOutputFormat format, const char* writerFormat,
                                        const StoredCapturePages& pages,
                                        const QHash<QUuid, CapturePublishedRasterPageState>& published,
                                        CaptureWriteResult* result)
{
    // Publication runs only if staging succeeded; a failed staging has already cleaned up its own
    // stages.
    return stageStoredImageFiles(directory, baseName, extension, format, writerFormat, pages, published, result)
           && publishStagedCaptureFiles(result);
}
