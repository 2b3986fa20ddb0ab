/*
 * Runs a whole batch: either a tool over every file in its own format, or an export to a chosen
 * format as per-file, page-by-page or merged output. run() picks the mode, builds a plan of
 * readable sources and pages, and names the targets. BatchContext then renders each page on
 * demand, applies the tool and feeds a raster writer or the recognition exporter. Raster output
 * goes to stage files that an OutputFileTransaction publishes or discards, while the PDF pipeline
 * and whole-file recognition are given the final path. The cancel flag is polled between files and
 * pages, and again before publishing.
 */
#include "doc-app/batch/browse_batch_processor.h"

#include "doc-app/batch/browse_batch_page_writer.h"
#include "doc-app/batch/browse_batch_support.h"
#include "doc-app/batch/browse_export_plan.h"
#include "doc-app/batch/browse_pdf_batch_pipeline.h"
#include "doc-app/document/core_structured_source_exporter.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-imaging/processor/image_tool_dispatcher.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <memory>

namespace doc::app {

namespace {

using OutputKind = BatchOutputKind;
using RenderedPage = BatchRenderedPage;

// Everything one run shares: inputs, the cancel flag and the first error.
class BatchContext
{
public:
    BatchContext(const QString& toolId, const QVariantMap& toolParameters, const QVariantMap& options, int dpi,
                 const std::atomic<bool>* cancelFlag)
        : toolId(toolId)
        , toolParameters(toolParameters)
        , options(options)
        , dpi(dpi)
        , cancelFlag(cancelFlag)
    {
    }

    // A null flag means the run cannot be cancelled. Relaxed order is enough because the flag
    // guards no other data; it is just polled until the new value shows up.
    bool cancelled() const { return cancelFlag && cancelFlag->load(std::memory_order_relaxed); }

    // A null image in the returned page is the failure signal, and error then holds a message that
    // starts with the page label, except on cancel. The caller must test the image, since dpi and
    // physical size may already be filled in when the tool fails.
    RenderedPage render(const BrowseExportPlan& plan, const BrowseExportPageRef& ref, QString* error) const
    {
        RenderedPage page;
        // Checking before the costly render makes a cancel take effect at the next page the writer
        // asks for.
        if (cancelled()) {
            *error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "导出已取消");
            return page;
        }
        const QString label = plan.pageLabel(ref);
        const doc::fileio::MaterializedPage materialized = plan.materializePage(ref, dpi);
        if (!materialized.error.isEmpty() || materialized.image.isNull()) {
            *error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "%1：%2").arg(label, materialized.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "页面渲染失败") : materialized.error);
            return page;
        }
        page.image = materialized.image;
        // A page that reports no resolution of its own is taken to have the one it was requested
        // at: 0 with a run dpi of 300 gives 300.
        page.dpi = materialized.dpi > 0 ? materialized.dpi : dpi;
        page.physicalSize = materialized.physicalSize;
        // An empty tool id is a plain export, where the rendered page goes out as it is.
        if (!toolId.isEmpty()) {
            page.image = doc::imaging::dispatchImageTool(toolId, page.image, toolParameters);
            if (page.image.isNull()) {
                *error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "%1：图片处理失败").arg(label);
            }
        }
        return page;
    }

    // Writes `refs` of `plan` into one file at `path`. Pages are rendered
    // when the writer asks for them, so only one page is held at a time.
    bool writeFile(const BatchOutputFormat& format, const BrowseExportPlan& plan, const QList<BrowseExportPageRef>& refs,
                   const QString& path, const std::function<void(int)>& pageDone, QString* error) const
    {
        // Kept apart from writeError, because a writer that gets a null page may report its own
        // vaguer message; the cause found in render() must survive that.
        QString pageError;
        const auto provide = [&](int index) {
            RenderedPage page = render(plan, refs.at(index), &pageError);
            // This reports a page as rendered, before the writer has finished with it, so progress
            // may run slightly ahead of the file.
            if (!page.image.isNull() && pageDone) {
                pageDone(index);
            }
            return page;
        };
        QString writeError;
        bool ok = false;
        if (structured) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            CoreStructuredSourceExporter::PagesRequest request;
            request.pageCount = static_cast<int>(refs.size());
            // A dual-layer output keeps a born-digital PDF page's own text;
            // each such source is opened once for the run.
            const bool dual = structuredFormat->id.startsWith(QLatin1String("dual_"));
            // Keyed by source path and local to this call, so a merged file with twenty pages from
            // one PDF opens that PDF once. The provider captures the map by reference and must not
            // be used after this call returns.
            std::map<QString, std::unique_ptr<PdfiumWrapper>> pdfs;
            request.pageProvider = [&](int index, QString* providerError) {
                CoreStructuredSourceExporter::ProvidedPage provided;
                const BrowseExportSource& from = plan.sources.at(refs.at(index).sourceIndex);
                // A tool changes pixels, so text read straight from the PDF would bypass it. With
                // a tool set, the page therefore takes the rendered route below.
                if (dual && toolId.isEmpty() && isPdfExtension(QFileInfo(from.path).suffix().toLower())) {
                    std::unique_ptr<PdfiumWrapper>& pdf = pdfs[from.path];
                    if (!pdf) {
                        pdf = std::make_unique<PdfiumWrapper>();
                        pdf->open(from.path);
                    }
                    // When this returns false the page is not lost: control falls through to the
                    // rendered route, which supplies an image for recognition.
                    if (CoreStructuredSourceExporter::readTextPdfPage(*pdf, from.path, refs.at(index).pageIndex,
                                                                      structuredFormat->id == QLatin1String("dual_pdf") ? 72 : dpi,
                                                                      &provided)) {
                        // This route does not go through provide(), so the page has to be reported
                        // here or progress would miss it.
                        if (pageDone) {
                            pageDone(index);
                        }
                        return provided;
                    }
                }
                const RenderedPage page = provide(index);
                if (page.image.isNull()) {
                    *providerError = pageError;
                    return provided;
                }
                // sourceIndex in a page reference is a position in plan.sources, not in the list
                // of files the user gave.
                const BrowseExportSource& source = plan.sources.at(refs.at(index).sourceIndex);
                provided.image = page.image;
                provided.dpi = page.dpi;
                provided.sourcePath = source.path;
                provided.pageIndex = refs.at(index).pageIndex;
                return provided;
            };
            request.outputPath = path;
            request.format = *structuredFormat;
            request.textEncoding = options.value(QStringLiteral("encoding"), QStringLiteral("utf8")).toString();
            request.cancel = [this] { return cancelled(); };
            // Each notice replaces the one before, so the summary carries a single notice even
            // when many files raise one.
            request.notice = [this](const QString& notice) { missingModels = notice; };
            ok = structured->exportProvidedPages(request, &writeError, nullptr);
        } else {
            ok = writeBatchPages(format, static_cast<int>(refs.size()), provide, path, options,
                                 [this] { return cancelled(); }, &writeError);
        }
        // A writer can finish its last page and return true after the flag was raised. Turning
        // that into a failure keeps the file from being published and replaces any page error with
        // the cancel message.
        if (ok && cancelled()) {
            ok = false;
            pageError = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "导出已取消");
        }
        // The most specific message wins: the page's own, then the writer's, then a general one. A
        // page that failed to render while the writer also complained is thus reported by its
        // label and cause. On success error is left untouched.
        if (!ok) {
            *error = !pageError.isEmpty() ? pageError : (!writeError.isEmpty() ? writeError : QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "写出失败"));
        }
        return ok;
    }

    // Publishes the staged files as one unit, or removes them all; nothing
    // is published once the batch is cancelled.
    bool publish(doc::fileio::OutputFileTransaction& transaction, bool written, QString* error) const
    {
        // The flag is read once more here because a cancel may arrive after the last page was
        // written but before anything replaced a target.
        if (!written || cancelled()) {
            transaction.discardStaged();
            // Only a cancel that follows a successful write needs a message here; a failed write
            // has already set its own, which must not be overwritten.
            if (written && error && error->isEmpty()) {
                *error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "导出已取消");
            }
            return false;
        }
        return transaction.publish(error);
    }

    // These are copies held const for the run, so pages rendered late see the same tool and
    // options as the first. The cancel flag is the exception: it is a borrowed pointer and must
    // outlive the context.
    const QString toolId;
    const QVariantMap toolParameters;
    const QVariantMap options;
    const int dpi;
    const std::atomic<bool>* const cancelFlag;
    // Set for the recognised formats (Word, Excel, text, dual-layer): pages
    // go through recognition instead of the raster writers.
    CoreStructuredSourceExporter* structured = nullptr;
    // Must be set together with structured, since writeFile dereferences it without a check
    // whenever structured is set. The tool batch leaves both null and so always takes the raster
    // route.
    const doc::structure::ExportOutputFormat* structuredFormat = nullptr;
    // What recognition left out for want of a model; named once in the
    // summary, however many files said so.
    mutable QString missingModels;
};

// Keeps the plan's page order. The result is empty when the plan holds the source but none of its
// pages, which the per-file export treats as outside the page range.
QList<BrowseExportPageRef> refsOfSource(const BrowseExportPlan& plan, int sourceIndex)
{
    QList<BrowseExportPageRef> refs;
    for (const BrowseExportPageRef& ref : plan.pages) {
        if (ref.sourceIndex == sourceIndex) {
            refs.append(ref);
        }
    }
    return refs;
}

// Comparing absolute paths first also works for a target that does not exist yet. The canonical
// comparison then catches links to one file. It needs both files to exist, because
// canonicalFilePath() is empty for a missing file and two missing files would look equal.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.absoluteFilePath() == right.absoluteFilePath()) {
        return true;
    }
    return left.exists() && right.exists() && left.canonicalFilePath() == right.canonicalFilePath();
}

void appendNotice(QString* summary, const QString& notice)
{
    if (!notice.isEmpty()) {
        *summary += QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "；%1").arg(notice);
    }
}

// The summary goes on with the files (or pages) left out, and why.
void appendSkipped(QString* summary, const QList<BrowseSkippedSource>& skipped)
{
    appendNotice(summary, describeSkippedSources(skipped));
}

// pageCount is the length of the whole source, not of the exported range. A one-page "a.b.pdf"
// exported to ".png" becomes "a.b.png", while page 3 alone of a ten-page file still gets its name
// from pageOutputPath. Only a bare file name is returned, so the caller can add the folder and
// resolve clashes.
QString pageFileName(const QFileInfo& source, int pageIndex, int pageCount, const QString& extension)
{
    if (pageCount == 1) {
        return source.completeBaseName() + extension;
    }
    return QFileInfo(pageOutputPath(QString(), source, extension, pageIndex, pageCount)).fileName();
}

} // namespace

// A dpi below 1 becomes 300, so the rest of the run can rely on a positive value. The cancel flag
// is not owned and must stay alive until run() has returned.
BrowseBatchProcessor::BrowseBatchProcessor(QStringList sourceFiles, QString toolId, QVariantMap toolParameters,
                                           QString formatId, QVariantMap options, bool overwriteSources,
                                           QString outputDirectory, int dpi, const std::atomic<bool>* cancelFlag)
    : sourceFiles_(std::move(sourceFiles))
    , toolId_(std::move(toolId))
    , toolParameters_(std::move(toolParameters))
    , formatId_(std::move(formatId))
    , options_(std::move(options))
    , overwriteSources_(overwriteSources)
    , outputDirectory_(std::move(outputDirectory))
    , dpi_(dpi < 1 ? 300 : dpi)
    , cancelFlag_(cancelFlag)
{
}

// The order of decisions matters: refuse a missing folder, handle the tool batch, then build one
// plan for the export modes. Tool batches and per-file exports count and publish file by file,
// while page-by-page and merged exports succeed or fail as one unit. The progress callback is
// called without a check, so it must be set.
BrowseBatchProcessResult BrowseBatchProcessor::run(const Progress& progress)
{
    BrowseBatchProcessResult result;
    BatchContext context(toolId_, toolParameters_, options_, dpi_, cancelFlag_);
    const int n = static_cast<int>(sourceFiles_.size());
    const doc::structure::ExportOutputFormat* row =
        formatId_.isEmpty() ? nullptr : doc::structure::ExportFormatRegistry::find(formatId_);
    const QString mergeTarget = options_.value(QStringLiteral("mergeOutputPath")).toString();
    // A format with multiPage 0 is split whatever the options say, because it cannot hold several
    // pages in one file.
    const bool split = row && (row->multiPage == 0 || isSplitExportMode(options_));
    // With an export format, overwriteSources_ means one output per source, written to the output
    // folder; it does not replace the sources. Only the tool batch uses it to save in place.
    const bool merged = row && !overwriteSources_ && !split;

    // A PDF source goes through the PDF pipeline, which renders its pages
    // straight from the file; the caller fills in the format and window.
    const auto pdfRequest = [&](const QFileInfo& file, int i, const QString& target) {
        BrowsePdfBatchRequest request;
        request.sourcePath = file.absoluteFilePath();
        request.outputPath = target;
        request.outputDirectory = outputDirectory_;
        request.toolId = toolId_;
        request.toolParameters = toolParameters_;
        request.dpi = dpi_;
        request.fileIndex = i;
        request.fileCount = n;
        request.cancelFlag = cancelFlag_;
        request.progress = progress;
        return request;
    };
    // Every file counts as failed because none was processed. The uses below all come before any
    // output is staged, so there is nothing to discard.
    const auto refuse = [&](const QString& reason) {
        result.failCount = n;
        result.hasFailure = true;
        result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量处理未开始：%1").arg(reason);
        return result;
    };
    // An empty folder would resolve against the working directory, which
    // the user never chose.
    const bool writesIntoFolder = row ? !(merged && !mergeTarget.isEmpty()) : !overwriteSources_;
    // A merge with an explicit target and a tool batch that saves in place do not need the folder,
    // so they pass with it empty. A name made only of spaces counts as empty too.
    if (writesIntoFolder && outputDirectory_.trimmed().isEmpty()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "未指定输出文件夹"));
    }

    if (!row) {
        // Tool batch: every page of every file through the tool, written in
        // the source's own format.
        QSet<QString> used;
        int unsupported = 0;
        QList<BrowseSkippedSource> unreadable;
        for (int i = 0; i < n; ++i) {
            if (context.cancelled()) {
                break;
            }
            const QFileInfo file(sourceFiles_.at(i));
            const QString suffix = file.suffix().toLower();
            const BatchOutputFormat format = batchFormatForSourceSuffix(suffix);
            // An unsupported file is neither a success nor a failure, but progress still moves on
            // so that the bar reaches n.
            if (format.kind == OutputKind::Unsupported) {
                ++unsupported;
                progress(i + 1, n, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "已完成 %1 / %2").arg(i + 1).arg(n), file.fileName());
                continue;
            }
            progress(i, n, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "正在处理 (%1 / %2)").arg(i + 1).arg(n), file.fileName());
            // A rename batch names each output from its template; a name
            // that is empty or would leave its folder fails the file.
            const bool renaming = toolId_ == QLatin1String("rename")
                && toolParameters_.contains(QStringLiteral("template"));
            const QString renamed =
                renaming ? expandRenameTemplate(toolParameters_, file, i, QDate::currentDate()) : QString();
            const QString folder = overwriteSources_ ? file.absolutePath() : outputDirectory_;
            QString target;
            if (renaming) {
                // An empty target makes the file fail further down. The used set spans the whole
                // batch, so two sources whose templates expand to the same name do not end up on
                // one path.
                target = renamed.isEmpty() ? QString() : uniqueOutputPath(folder, renamed, &used);
            } else {
                target = overwriteSources_ ? file.absoluteFilePath()
                                           : uniqueOutputPath(outputDirectory_, file.fileName(), &used);
            }
            // Every file is probed first: one that cannot be read is named
            // in the summary, and the batch goes on with the next.
            BrowseExportPlan plan;
            QString error;
            // The run's options are not passed, so they do not shape this plan. It covers one file
            // and serves as the probe as well as the page list.
            const bool readable = buildBrowseExportPlan({file.absoluteFilePath()}, {}, &plan, &error);
            if (!readable && !plan.skipped.isEmpty()) {
                unreadable.append(plan.skipped);
            }
            bool ok = false;
            if (format.kind == OutputKind::Pdf) {
                // The pipeline takes the final target and does its own writing, so a PDF skips the
                // transaction below and ok already holds its final result.
                ok = readable && !target.isEmpty() && runBrowsePdfBatch(pdfRequest(file, i, target));
            } else {
                // For the other kinds ok means only that the file may be written. Without a tool
                // there would be nothing to do to it.
                ok = !toolId_.isEmpty() && !target.isEmpty() && readable;
            }
            doc::fileio::OutputFileTransaction transaction;
            if (ok && format.kind != OutputKind::Pdf) {
                // When saving in place the target is the source itself. Writing to a stage leaves
                // the source readable until all its pages are done, and a failure leaves it as it
                // was.
                const QString stage = doc::fileio::OutputFileTransaction::stagePathFor(target);
                transaction.append(stage, target);
                const bool written = context.writeFile(
                    format, plan, plan.pages, stage,
                    [&](int page) {
                        progress(i, n, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "正在处理 (%1 / %2)").arg(i + 1).arg(n),
                                 plan.pageLabel(plan.pages.at(page)));
                    },
                    &error);
                ok = context.publish(transaction, written, &error);
            }
            if (ok) {
                ++result.successCount;
                result.outputPaths.append(QFileInfo(target).absoluteFilePath());
            } else {
                ++result.failCount;
            }
            progress(i + 1, n, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "已完成 %1 / %2").arg(i + 1).arg(n), file.fileName());
        }
        if (context.cancelled()) {
            // Skipped and failed files count as dealt with: out of ten files, four written, one
            // unsupported and one failed read as 6/10.
            result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量处理已取消：已完成 %1/%2 项")
                                 .arg(result.successCount + unsupported + result.failCount)
                                 .arg(n);
        } else if (!overwriteSources_) {
            result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量导出完成：成功 %1，失败 %2 → %3")
                                 .arg(result.successCount)
                                 .arg(result.failCount)
                                 .arg(outputDirectory_);
        } else {
            result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量保存完成：成功 %1，失败 %2").arg(result.successCount).arg(result.failCount);
        }
        if (unsupported > 0) {
            result.summary += QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "，跳过 %1（不支持的扩展名）").arg(unsupported);
        }
        result.summary += QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "（共 %1 个源文件）").arg(n);
        appendSkipped(&result.summary, unreadable);
        // Unsupported files do not set the flag; they appear only in the summary.
        result.hasFailure = result.failCount > 0 || context.cancelled();
        return result;
    }

    BrowseExportPlan plan;
    QString planError;
    if (!buildBrowseExportPlan(sourceFiles_, options_, &plan, &planError)) {
        result.failCount = n;
        result.hasFailure = true;
        result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量导出失败：%1（源文件 %2，实际页数 0，输出文件 0）").arg(planError).arg(n);
        appendSkipped(&result.summary, plan.skipped);
        return result;
    }
    // Files that cannot be read are left out of the plan; the rest are
    // exported and the summary names the ones left out.
    const int skippedFiles = static_cast<int>(plan.skipped.size());
    // The kind is Unsupported for recognised formats, which is not an error: they go through the
    // exporter below and use just the extension from here.
    const BatchOutputFormat format = batchFormatForExport(*row);
    // One exporter serves every file of the run, so the recognition models
    // load once.
    std::unique_ptr<CoreStructuredSourceExporter> structured;
    if (CoreStructuredSourceExporter::supportsFormat(row->id)) {
        structured = std::make_unique<CoreStructuredSourceExporter>();
        context.structured = structured.get();
        context.structuredFormat = row;
    }
    const int pageCount = static_cast<int>(plan.pages.size());

    if (overwriteSources_) {
        // Per-file export: each source becomes its own output (or its own
        // page files); a file is published only when every page made it.
        int outOfWindow = 0;
        for (int s = 0; s < static_cast<int>(plan.sources.size()); ++s) {
            if (context.cancelled()) {
                break;
            }
            // s is the position among the readable sources and selects the page references, while
            // i is the number shown against n in progress. The two can differ once a file has been
            // left out of the plan.
            const int i = plan.sources.at(s).sourceIndex;
            const QFileInfo file(plan.sources.at(s).path);
            const QList<BrowseExportPageRef> refs = refsOfSource(plan, s);
            // A source with no page in the requested range is counted apart, so it makes the batch
            // neither succeed nor fail.
            if (refs.isEmpty()) {
                ++outOfWindow;
                progress(i + 1, n, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "已跳过页码范围外的文件"), file.fileName());
                continue;
            }
            progress(i, n, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "正在处理 (%1 / %2)").arg(i + 1).arg(n), file.fileName());
            // The recognition and PDF branches append nothing to this, as they write their outputs
            // themselves. For them publish() serves as the shared check of the result and the
            // cancel flag.
            doc::fileio::OutputFileTransaction transaction;
            QStringList written;
            QString error;
            bool ok = true;
            // Page names use the full length of the source, so a page is named the same whichever
            // range it was exported with.
            const int sourcePages = plan.sources.at(s).info.pageCount;
            if (structured) {
                // Recognition reads the file itself; the batch tool does not
                // apply here.
                CoreStructuredSourceExporter::Request request;
                request.sourcePath = file.absoluteFilePath();
                request.outputPath = outputFilePathFor(outputDirectory_, file, format.extension);
                request.format = *row;
                request.outputMode = split ? 1 : 0;
                // The range is passed as a first page and a count, which describes refs only while
                // a source's pages are consecutive: indexes 4, 5 and 6 become first page 4 and
                // count 3.
                request.firstPage = refs.first().pageIndex;
                request.pageCount = static_cast<int>(refs.size());
                request.textEncoding = options_.value(QStringLiteral("encoding"), QStringLiteral("utf8")).toString();
                request.renderDpi = dpi_;
                request.progress = [&](int, const QString& stage, const QString&) { progress(i, n, stage, file.fileName()); };
                request.cancel = [&context] { return context.cancelled(); };
                request.notice = [&context](const QString& notice) { context.missingModels = notice; };
                QDir().mkpath(outputDirectory_);
                ok = structured->exportFile(request, &error);
                if (ok) {
                    written.append(QFileInfo(request.outputPath).absoluteFilePath());
                }
            } else if (format.kind != OutputKind::Unsupported && isPdfExtension(file.suffix().toLower())) {
                BrowsePdfBatchRequest request =
                    pdfRequest(file, i, outputFilePathFor(outputDirectory_, file, format.extension));
                // The tool batch leaves options, format and page range unset; an export has to add
                // them to the common request here.
                request.options = options_;
                request.format = row;
                request.split = split ? 1 : 0;
                request.firstPage = refs.first().pageIndex;
                request.pageCount = static_cast<int>(refs.size());
                // The pipeline reports the files it made through written, because a split PDF can
                // yield several.
                ok = runBrowsePdfBatch(request, &written);
            } else if (split || format.kind == OutputKind::Image) {
                for (const BrowseExportPageRef& ref : refs) {
                    // An image export of a single page takes the plain source name. A split export
                    // to another kind gets a page name even for one page.
                    const QString target = format.kind == OutputKind::Image && refs.size() == 1
                        ? outputFilePathFor(outputDirectory_, file, format.extension)
                        : pageOutputPath(outputDirectory_, file, format.extension, ref.pageIndex, sourcePages);
                    const QString stage = doc::fileio::OutputFileTransaction::stagePathFor(target);
                    // Registering the stage before writing lets publish() remove a half-written
                    // file when the write fails. The same holds for the pages staged earlier in
                    // this loop.
                    transaction.append(stage, target);
                    written.append(QFileInfo(target).absoluteFilePath());
                    if (!context.writeFile(format, plan, {ref}, stage, {}, &error)) {
                        ok = false;
                        // One failed page fails the whole source, so a user does not find a set of
                        // pages with a gap in it.
                        break;
                    }
                }
            } else {
                const QString target = outputFilePathFor(outputDirectory_, file, format.extension);
                const QString stage = doc::fileio::OutputFileTransaction::stagePathFor(target);
                transaction.append(stage, target);
                written.append(QFileInfo(target).absoluteFilePath());
                ok = context.writeFile(format, plan, refs, stage, {}, &error);
            }
            // The paths in written were collected ahead of the result, so they are copied to the
            // result only once publishing has succeeded.
            if (context.publish(transaction, ok, &error)) {
                ++result.successCount;
                result.outputPaths.append(written);
            } else {
                ++result.failCount;
            }
            progress(i + 1, n, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "已完成 %1 / %2").arg(i + 1).arg(n), file.fileName());
        }
        // Unreadable files never entered the loop, so they are added as failures here, before the
        // cancelled summary is built. With five files, one unreadable and two done before a
        // cancel, that summary reads 3/5.
        result.failCount += skippedFiles;
        if (context.cancelled()) {
            result.summary =
                QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量处理已取消：已完成 %1/%2 项").arg(result.successCount + result.failCount).arg(n);
        } else {
            result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量保存完成：成功 %1，失败 %2").arg(result.successCount).arg(result.failCount);
        }
        if (outOfWindow > 0) {
            result.summary += QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "，页码范围外跳过 %1").arg(outOfWindow);
        }
        result.summary += QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "（共 %1 个源文件）").arg(n);
        appendSkipped(&result.summary, plan.skipped);
        appendNotice(&result.summary, context.missingModels);
        result.hasFailure = result.failCount > 0 || context.cancelled();
        return result;
    }

    // Page-by-page or merged export: the whole batch is one unit, published
    // only when every page was written. A page-by-page export leaves out a
    // page that cannot be read and names it; a cancel still ends it all.
    doc::fileio::OutputFileTransaction transaction;
    QStringList finished;
    QString error;
    bool ok = true;
    QList<BrowseSkippedSource> skipped = plan.skipped;
    if (split) {
        QSet<QString> used;
        for (int o = 0; o < pageCount && ok; ++o) {
            const BrowseExportPageRef& ref = plan.pages.at(o);
            const BrowseExportSource& source = plan.sources.at(ref.sourceIndex);
            const QString label = plan.pageLabel(ref);
            const QString target = uniqueOutputPath(
                outputDirectory_,
                pageFileName(QFileInfo(source.path), ref.pageIndex, source.info.pageCount, format.extension), &used);
            const QString stage = doc::fileio::OutputFileTransaction::stagePathFor(target);
            // Page work fills 0 to 90 and leaves the rest for publishing. With four pages, the
            // third starts at 2 * 90 / 4 = 45 and ends at 3 * 90 / 4 = 67. The product is computed
            // in 64 bits so that large page counts cannot overflow it, and the loop does not run
            // when pageCount is 0.
            progress(std::min<qint64>(90, qint64(o) * 90 / pageCount), 100,
                     QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "正在逐页导出 (%1 / %2)").arg(o + 1).arg(pageCount), label);
            // Unlike the other branches, the stage is registered after the write, because a page
            // that fails must stay out of the transaction while the rest go on.
            ok = context.writeFile(format, plan, {ref}, stage, {}, &error);
            if (!ok && !context.cancelled()) {
                // The transaction does not know this stage, so it has to be deleted by hand. The
                // target name is given back as well, and error is cleared so that a later message
                // is not mistaken for this page's.
                QFile::remove(stage);
                used.remove(target);
                skipped.append({label, error});
                error.clear();
                // Restores the loop condition, which would otherwise stop the export at the first
                // unreadable page.
                ok = true;
                continue;
            }
            // A cancelled write also gets here with ok false. Its stage is registered so that
            // publish() discards it with the others, and the loop then ends.
            transaction.append(stage, target);
            if (ok) {
                finished.append(target);
                progress(std::min<qint64>(90, qint64(o + 1) * 90 / pageCount), 100,
                         QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "已完成页面 %1 / %2").arg(o + 1).arg(pageCount), label);
            }
        }
        // If every page was left out, publishing nothing would be reported as a success. The
        // reason for each page is still named through skipped.
        if (ok && finished.isEmpty()) {
            ok = false;
            error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "没有页面可以导出");
        }
        if (ok) {
            progress(95, 100, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "正在发布导出文件"), QDir(outputDirectory_).absolutePath());
        }
    } else {
        // Without an explicit target the merged file takes the name of the first source given. The
        // path is made absolute because it is compared with the sources and returned to the
        // caller.
        const QString target = QFileInfo(mergeTarget.isEmpty()
                                             ? outputFilePathFor(outputDirectory_, QFileInfo(sourceFiles_.first()),
                                                                 format.extension)
                                             : mergeTarget)
                                   .absoluteFilePath();
        for (const BrowseExportSource& source : plan.sources) {
            if (sameFile(source.path, target)) {
                // Publishing over a source while it is still being read
                // would destroy it.
                return refuse(QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "合并输出文件不能是源文件：%1").arg(QFileInfo(target).fileName()));
            }
        }
        // Formats with multiPage 0 have already been split, so this stops any other image format
        // from reaching a writer that accepts one page. Nothing is staged, and the error goes out
        // through the common failure path.
        if (format.kind == OutputKind::Image) {
            error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "格式未实现多页合一：%1").arg(formatId_);
            ok = false;
        } else {
            const QString stage = doc::fileio::OutputFileTransaction::stagePathFor(target);
            transaction.append(stage, target);
            // All pages go through one call, so a page that cannot be rendered fails the merged
            // file; there is no leaving out of single pages as in the split case.
            ok = context.writeFile(
                format, plan, plan.pages, stage,
                [&](int index) {
                    progress(std::min<qint64>(90, qint64(index + 1) * 90 / pageCount), 100,
                             QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "已完成页面 %1 / %2").arg(index + 1).arg(pageCount),
                             plan.pageLabel(plan.pages.at(index)));
                },
                &error);
            if (ok) {
                finished.append(target);
                progress(95, 100, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "正在发布导出文件"), QFileInfo(target).fileName());
            }
        }
    }
    if (context.publish(transaction, ok, &error)) {
        progress(100, 100, QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "导出完成"), QDir(outputDirectory_).absolutePath());
        // Success counts source files, not outputs. Five sources with one unreadable give 4 and 1,
        // however many pages or files came out.
        result.successCount = n - skippedFiles;
        result.failCount = skippedFiles;
        // This also covers pages left out of a split export, so it can be true while failCount is
        // 0. The page count below is the planned one: twelve pages with one left out read as 12
        // pages and 11 files.
        result.hasFailure = !skipped.isEmpty();
        result.outputPaths = finished;
        result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量导出完成：源文件 %1，实际页数 %2，输出文件 %3")
                             .arg(n)
                             .arg(pageCount)
                             .arg(result.outputPaths.size());
        appendSkipped(&result.summary, skipped);
        appendNotice(&result.summary, context.missingModels);
        return result;
    }
    // The batch is one unit, so every source counts as failed, even those whose pages were already
    // staged. outputPaths stays empty to match.
    result.failCount = n;
    result.hasFailure = true;
    result.summary = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "批量导出失败：%1（源文件 %2，实际页数 %3，输出文件 0）")
                         .arg(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_processor", "写出失败") : error)
                         .arg(n)
                         .arg(pageCount);
    appendSkipped(&result.summary, skipped);
    appendNotice(&result.summary, context.missingModels);
    return result;
}

} // namespace doc::app
