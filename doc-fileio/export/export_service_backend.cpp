/*
 * Runs document exports on Qt's thread pool and reports on them through signals. exportDocument
 * queues a job with its own cancel flag, and runJob sends it down the PDF, OFD or page-image path
 * on the pool thread. Output goes to stage files first and is moved to the real names after
 * writing has succeeded, so a job cancelled or failed while writing leaves existing targets alone.
 * PDF and OFD share finishFileExport for that last step, while page images are published in one
 * transaction. The job list is guarded by m_jobsMutex; the flags are atomics that the jobs poll.
 */
#include "doc-fileio/export/export_service_backend.h"

#include "doc-domain/document/document.h"
#include "doc-domain/document/page_image_store.h"
#include "doc-fileio/document/file_rename.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/document/page_image_helpers.h"
#include "doc-fileio/document/staged_publication.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/images/image_encoder.h"
#include "doc-fileio/ofd/ofd_writer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

namespace doc::fileio {

namespace {

// Integer percentage, rounded down: 3 of 8 gives 37. A total below 2 counts as 1, so zero pages
// cannot cause a division by zero. Nothing is clamped: a done above total gives more than 100.
int percentOf(int done, int total)
{
    const int t = total < 2 ? 1 : total;
    return done * 100 / t;
}

// The page's current image, else its own image. Read through the page image
// store directly: the job runs on a pool thread and must not touch the page.
QImage pageImage(const Page* page)
{
    QImage image = PageImageStore::instance().get(page->storeKey(), page->cachePath());
    // The result can still be null when neither source has an image; callers treat that as a
    // failed page. The page pointer itself must not be null.
    if (image.isNull() && page->hasImage()) {
        image = page->image();
    }
    return image;
}

} // namespace

QString makeExportStagePath(const QString& targetPath)
{
    return doc::fileio::OutputFileTransaction::stagePathFor(targetPath);
}

bool publishExportFile(const QString& stagePath, const QString& targetPath, QString* error)
{
    PublicationOptions options;
    // The random id gives the backup a fresh name, so one left beside the target by another run is
    // not reused.
    options.backupPathFor = [](const QString& target) {
        return target + QStringLiteral(".quillo-backup-") + randomHexId();
    };
    const PublicationOutcome outcome = publishStagedFiles({StagedFile{stagePath, targetPath}}, options);
    if (outcome.ok()) {
        return true;
    }
    *error = outcome.failure == PublicationOutcome::Failure::Protect
        ? QCoreApplication::translate("Quillo::doc-fileio/export/export_service_backend", "无法保护已有目标文件：%1")
              .arg(targetPath)
        : QCoreApplication::translate("Quillo::doc-fileio/export/export_service_backend", "无法发布输出文件：%1")
              .arg(targetPath);
    // The stage has no further use once publication fails. Removing it here lets callers report
    // the error and return without cleaning up.
    QFile::remove(stagePath);
    return false;
}

ExportServiceBackend::ExportServiceBackend(QObject* parent) : QObject(parent) {}

ExportServiceBackend::~ExportServiceBackend()
{
    // Jobs read this object and emit its signals: stop them and wait
    // before anything of it goes away.
    m_shuttingDown.store(true);
    // The shutdown flag must already be up: jobs still waiting for a thread see it and return
    // without running, while running jobs stop through their own cancel flags.
    cancel();
    QList<Job> jobs;
    {
        QMutexLocker lock(&m_jobsMutex);
        // The list is taken under the lock but waited for outside it. A slot running directly on a
        // worker thread may call cancel(), which needs this mutex, and would otherwise block the
        // very job being waited for.
        jobs.swap(m_jobs);
    }
    for (Job& job : jobs) {
        job.future.waitForFinished();
    }
}

void ExportServiceBackend::exportDocument(const Document* document, const QString& format, const QString& outputPath,
                                          int quality)
{
    // Shared by the list entry and the lambda, so the job's reference to the flag stays valid even
    // after its entry has left the list.
    auto cancelled = std::make_shared<CancelFlag>(false);
    QPointer<ExportServiceBackend> guard(this);
    // Held while the job is queued, so a cancel() racing this call still
    // reaches the new job.
    QMutexLocker lock(&m_jobsMutex);
    QFuture<void> future = QtConcurrent::run([guard, this, document, format, outputPath, quality, cancelled] {
        // QPointer is cleared by ~QObject, which runs after our destructor has finished waiting.
        // During that wait the guard is still set, and m_shuttingDown is what turns a queued job
        // away.
        if (!guard || m_shuttingDown.load()) {
            return;
        }
        runJob(document, format, outputPath, quality, *cancelled);
    });
    // Finished jobs are dropped when the next export starts, which keeps the list from growing
    // with the number of exports made.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [](const Job& job) { return job.future.isFinished(); }),
                 m_jobs.end());
    m_jobs.append(Job{future, cancelled});
}

void ExportServiceBackend::cancel()
{
    QMutexLocker lock(&m_jobsMutex);
    // This sets flags and returns without waiting. A job ends when it next polls its flag, so
    // exportCancelled arrives later.
    for (const Job& job : std::as_const(m_jobs)) {
        job.cancelled->store(true);
    }
}

void ExportServiceBackend::runJob(const Document* document, const QString& format, const QString& outputPath, int quality,
                                  const CancelFlag& cancelled)
{
    // The comparison is exact and case-sensitive: "PDF" would take the image branch.
    if (format == QLatin1String("pdf")) {
        exportAsPdf(document, outputPath, quality, cancelled);
    } else if (format == QLatin1String("ofd")) {
        exportAsOfd(document, outputPath, quality, cancelled);
    } else {
        exportAsImages(document, format, outputPath, quality, cancelled);
    }
}

void ExportServiceBackend::exportAsPdf(const Document* document, const QString& outputPath, int quality,
                                       const CancelFlag& cancelled)
{
    QElapsedTimer timer;
    timer.start();
    // A null document counts as zero pages. The provider below dereferences the document and
    // relies on that.
    const int pageCount = document ? document->pageCount() : 0;
    qInfo().noquote() << QStringLiteral("[PERF][savePdf] export.begin path=\"%1\"").arg(outputPath)
                             + QStringLiteral(" pages=%1 quality=%2").arg(pageCount).arg(quality);

    ExportRasterWriter::PdfWriteOptions options;
    options.jpegQuality = quality;
    options.isCancelled = [&cancelled] { return cancelled.load(); };
    // Page work is given 0 to 85 percent: page 5 of 10 reports 5 * 85 / 10 = 42. The rest is left
    // for the final write (90) and the published file (100).
    options.progress = [this](int done, int total) {
        const int t = total < 2 ? 1 : total;
        emit progressChanged(std::min(done * 85 / t, 85));
    };
    options.beforeFinalWrite = [this] { emit progressChanged(90); };
    // Set by the provider and read after the writer returns, so a page without an image fails the
    // export even if the writer reports success.
    bool pageFailed = false;

    const ExportRasterWriter::PageProvider provider = [document, &pageFailed](int index, int* dpi) {
        QElapsedTimer fetch;
        fetch.start();
        const Page* page = document->pageAt(index);
        QImage image = pageImage(page);
        if (image.isNull()) {
            pageFailed = true;
        } else {
            image = downsampleExportPage(image, page->pageSizePoints(), page->dpi(), dpi, index);
        }
        // A resolution below 1 is replaced by the page's own, or by 300 if that is below 1 too.
        // Larger values stay as they are.
        if (dpi && *dpi < 1) {
            *dpi = page->dpi() < 1 ? 300 : page->dpi();
        }
        qInfo().noquote() << QStringLiteral("[PERF][savePdf] export.page.fetch page=%1 elapsedMs=%2 image=%3x%4 mp=%5 format=%6 dpi=%7 ok=%8")
                                 .arg(index)
                                 .arg(fetch.elapsed())
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(formatMegapixels(image.width(), image.height()), imageFormatName(image.format()))
                                 .arg(dpi ? *dpi : 300)
                                 .arg(image.isNull() ? 0 : 1);
        return image;
    };

    const QString stagePath = makeExportStagePath(outputPath);
    QString error;
    const bool written = ExportRasterWriter::writePdfPages(pageCount, provider, stagePath, &error, options);
    // Gives exportError some text when the writer left none, which also covers a failure known
    // only through pageFailed.
    if (error.isEmpty()) {
        error = QCoreApplication::translate("Quillo::doc-fileio/export/export_service_backend", "PDF 导出失败");
    }
    // The lambda may capture this frame by reference because it is called before finishFileExport
    // returns. It runs after publication, so 100 percent means the file is in place and the logged
    // time includes publishing.
    finishFileExport(written && !pageFailed, stagePath, outputPath, error, cancelled, [&] {
        emit progressChanged(100);
        qInfo().noquote() << QStringLiteral("[PERF][savePdf] export.end path=\"%1\"").arg(outputPath)
                                 + QStringLiteral(" elapsedMs=%1").arg(timer.elapsed());
    });
}

void ExportServiceBackend::exportAsOfd(const Document* document, const QString& outputPath, int quality,
                                       const CancelFlag& cancelled)
{
    qDebug() << "[ExportServiceBackend] exportAsOfd:" << outputPath;
    // A job cancelled while it was still queued ends here, before the writer is started.
    if (cancelled.load()) {
        emit exportCancelled();
        return;
    }
    const QString stagePath = makeExportStagePath(outputPath);
    OfdWriter::WriteOptions options;
    options.isCancelled = [&cancelled] { return cancelled.load(); };
    // This can reach 100 before the file is published, so listeners must take exportFinished, not
    // the percentage, as the end of the job.
    options.progress = [this](int done, int total) { emit progressChanged(percentOf(done, total)); };
    QString error;
    const bool written = OfdWriter::exportDocument(document, stagePath, quality, &error, options);
    if (error.isEmpty()) {
        error = QCoreApplication::translate("Quillo::doc-fileio/export/export_service_backend", "OFD 导出失败");
    }
    finishFileExport(written, stagePath, outputPath, error, cancelled, {});
}

void ExportServiceBackend::finishFileExport(bool written, const QString& stagePath, const QString& outputPath,
                                            const QString& writeError, const CancelFlag& cancelled,
                                            const std::function<void()>& beforeFinished)
{
    // The cancel flag is not consulted once the file is completely written: a cancel arriving that
    // late still ends in publication and exportFinished.
    if (written) {
        QString publishError;
        if (!publishExportFile(stagePath, outputPath, &publishError)) {
            emit exportError(publishError);
            return;
        }
        if (beforeFinished) {
            beforeFinished();
        }
        emit exportFinished(outputPath);
        return;
    }
    QFile::remove(stagePath);
    // Looked at before the error, because a writer stopped by the flag also returns false and
    // would otherwise be reported as a failure.
    if (cancelled.load()) {
        emit exportCancelled();
        return;
    }
    emit exportError(writeError);
}

void ExportServiceBackend::exportAsImages(const Document* document, const QString& format, const QString& outputDir,
                                          int quality, const CancelFlag& cancelled)
{
    const int pageCount = document ? document->pageCount() : 0;
    qDebug() << "[ExportServiceBackend] exportAsImages: format=" << format << "dir=" << outputDir << "pages=" << pageCount;
    // Creates missing parent folders as well. The stage files are placed beside their targets, so
    // the folder has to exist before the first page is written.
    QDir().mkpath(outputDir);

    // Formats this program cannot write as images get PNG files named .png,
    // never PNG bytes under a foreign suffix.
    QByteArray encoder = writableImageEncoder(format);
    QString suffix = format;
    if (encoder.isEmpty()) {
        encoder = "PNG";
        suffix = QStringLiteral("png");
    }

    // Every page is staged and published together at the end, so a cancel
    // or a failed page leaves every older file of the folder as it was.
    doc::fileio::OutputFileTransaction transaction;
    QStringList failedPages;
    const QDir folder(outputDir);
    for (int i = 0; document && i < document->pageCount(); ++i) {
        if (cancelled.load()) {
            transaction.discardStaged();
            emit exportCancelled();
            return;
        }
        const int pageNumber = i + 1;
        const QImage image = pageImage(document->pageAt(i));
        if (image.isNull()) {
            // A failed page does not end the loop, so the final message can list the failed page
            // numbers together.
            failedPages.append(QString::number(pageNumber));
            continue;
        }
        // Padding to three digits keeps names in page order up to 999: page 7 as PNG becomes
        // page_007.png, while page 1000 simply becomes page_1000.png.
        const QString target =
            folder.filePath(QStringLiteral("page_%1.%2").arg(pageNumber, 3, 10, QLatin1Char('0')).arg(suffix));
        const QString stagePath = doc::fileio::OutputFileTransaction::stagePathFor(target);
        if (ExportRasterWriter::writeImage(image, stagePath, encoder, quality, nullptr, {})) {
            transaction.append(stagePath, target);
        } else {
            failedPages.append(QString::number(pageNumber));
        }
        emit progressChanged(percentOf(pageNumber, pageCount));
    }
    // Catches a cancel that came during the last page. From here on the flag is not read again,
    // and publishing runs to its end.
    if (cancelled.load()) {
        transaction.discardStaged();
        emit exportCancelled();
        return;
    }
    // One failed page fails the whole export, and the pages that were staged successfully are
    // dropped with it.
    if (!failedPages.isEmpty()) {
        transaction.discardStaged();
        emit exportError(QCoreApplication::translate("Quillo::doc-fileio/export/export_service_backend",
                                                     "部分页面未能导出，已保留原有文件：第 %1 页")
                             .arg(failedPages.join(QStringLiteral("、"))));
        return;
    }
    QString error;
    if (!transaction.publish(&error)) {
        emit exportError(error);
        return;
    }
    emit exportFinished(outputDir);
}

} // namespace doc::fileio
