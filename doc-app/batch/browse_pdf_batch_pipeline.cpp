/*
 * Turns a window of pages of one PDF into finished output files, rendering each page only when the
 * writer asks for it. The request's format and split choose a form, the form chooses the writer's
 * settings, and runBrowsePdfBatch then writes either one file per page or one file for the whole
 * window. Each output goes to a stage path recorded in a single transaction. The source is closed
 * first, and then the transaction is either published or discarded as a whole.
 */
#include "doc-app/batch/browse_pdf_batch_pipeline.h"

#include "doc-app/batch/browse_batch_page_writer.h"
#include "doc-app/batch/browse_batch_support.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-imaging/processor/image_tool_dispatcher.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace doc::app {

namespace {

enum class PdfBatchForm { ProcessedPdf, PdfPerPage, MultiPageTiff, ImagePerPage, OfdPerPage, OneOfd };

// The order of the tests matters: tiff with split 0 has to be caught before the general image
// test, which would write it page by page. A pdf that is not split, and an id that no test
// matches, end as the processed PDF.
PdfBatchForm chooseForm(const doc::structure::ExportOutputFormat* format, int split)
{
    if (!format) {
        return PdfBatchForm::ProcessedPdf;
    }
    const QString& id = format->id;
    if (id == QLatin1String("pdf") && split == 1) {
        return PdfBatchForm::PdfPerPage;
    }
    if (id == QLatin1String("tiff") && split == 0) {
        return PdfBatchForm::MultiPageTiff;
    }
    if (doc::structure::isImageExportFormat(id)) {
        return PdfBatchForm::ImagePerPage;
    }
    if (id == QLatin1String("ofd")) {
        return split == 1 ? PdfBatchForm::OfdPerPage : PdfBatchForm::OneOfd;
    }
    return PdfBatchForm::ProcessedPdf;
}

BatchOutputFormat outputFormatFor(PdfBatchForm form, const doc::structure::ExportOutputFormat* format)
{
    const QString extension = format ? format->extension : QStringLiteral(".pdf");
    switch (form) {
    case PdfBatchForm::ProcessedPdf:
    case PdfBatchForm::PdfPerPage:
        return {BatchOutputKind::Pdf, {}, extension};
    case PdfBatchForm::MultiPageTiff:
        return {BatchOutputKind::Tiff, {}, extension};
    // The format is not null here, because chooseForm answers a null format with ProcessedPdf.
    case PdfBatchForm::ImagePerPage:
        // "tiff" split into pages is written page by page like the others.
        return {BatchOutputKind::Image, doc::structure::imageExportFormatName(format->id).toLatin1(), extension};
    case PdfBatchForm::OfdPerPage:
    case PdfBatchForm::OneOfd:
        return {BatchOutputKind::Ofd, {}, extension};
    }
    return {};
}

bool perPage(PdfBatchForm form)
{
    return form == PdfBatchForm::PdfPerPage || form == PdfBatchForm::ImagePerPage || form == PdfBatchForm::OfdPerPage;
}

} // namespace

int pdfBatchRenderDpi(double widthPt, double heightPt, int requestedDpi)
{
    // Zero, negative and other low requests are raised to 72.
    int dpi = requestedDpi < 73 ? 72 : requestedDpi;
    const int longSide = std::max(qRound(widthPt * dpi / 72.0), qRound(heightPt * dpi / 72.0));
    if (longSide > 4800) {
        // A page 842 points long at 600 dpi would be 7017 pixels, so it is rendered at 410 dpi,
        // about 4795 pixels. At 300 dpi it has 3508 pixels and is left alone.
        dpi = static_cast<int>(4800.0 / longSide * dpi + 0.5);
        // The floor wins over the pixel limit, so a page longer than 4800 points is still rendered
        // at 72 dpi.
        if (dpi < 73) {
            dpi = 72;
        }
    }
    return dpi;
}

bool runBrowsePdfBatch(const BrowsePdfBatchRequest& request, QStringList* outputs)
{
    // Without a flag the run cannot be cancelled. Relaxed order is enough, since the flag guards
    // no other data.
    const auto cancelled = [&] { return request.cancelFlag && request.cancelFlag->load(std::memory_order_relaxed); };
    PdfiumWrapper pdf;
    if (!pdf.open(request.sourcePath)) {
        return false;
    }
    const int n = pdf.pageCount();
    // firstPage counts from 0. With 10 pages, firstPage 7 and a negative pageCount give start 7
    // and count 3; firstPage 10 leaves nothing and the run fails before any file is staged.
    const int start = request.firstPage < 1 ? 0 : std::min(request.firstPage, n);
    const int count = request.pageCount < 0 ? n - start : std::min(request.pageCount, n - start);
    if (n < 1 || count < 1) {
        return false;
    }
    const QFileInfo source(request.sourcePath);
    const auto report = [&](int page) {
        if (!request.progress) {
            return;
        }
        // The progress numbers count files; the page appears only in the detail text, counted
        // against the whole document and not the window.
        request.progress(request.fileIndex, request.fileCount,
                         QCoreApplication::translate("Quillo::doc-app/batch/browse_pdf_batch_pipeline", "正在处理 (%1 / %2)")
                             .arg(request.fileIndex + 1)
                             .arg(request.fileCount),
                         QCoreApplication::translate("Quillo::doc-app/batch/browse_pdf_batch_pipeline", "%1 · 第 %2 / %3 页")
                             .arg(source.fileName())
                             .arg(page + 1)
                             .arg(n));
    };
    // Set by render and never cleared, so one bad page fails the run whatever the writer returns
    // and however many later pages succeed.
    bool pageFailed = false;
    // Window position -> one rendered page; a null image fails the run.
    const auto render = [&](int index) {
        BatchRenderedPage page;
        const int pageIndex = start + index;
        if (cancelled()) {
            pageFailed = true;
            return page;
        }
        report(pageIndex);
        const QSizeF points = pdf.pageSize(pageIndex);
        // A page without a real size keeps its null image and so fails the run.
        if (points.width() >= 0.1 && points.height() >= 0.1) {
            page.dpi = pdfBatchRenderDpi(points.width(), points.height(), request.dpi);
            page.image = pdf.renderPage(pageIndex, page.dpi, false, false);
            if (!page.image.isNull() && !request.toolId.isEmpty()) {
                page.image = doc::imaging::dispatchImageTool(request.toolId, page.image, request.toolParameters);
            }
        }
        // Covers a failed rendering as well as a tool that gave back no image.
        pageFailed = pageFailed || page.image.isNull();
        return page;
    };

    const PdfBatchForm form = chooseForm(request.format, request.split);
    const BatchOutputFormat format = outputFormatFor(form, request.format);
    // An empty target would resolve against the working directory.
    if ((perPage(form) ? request.outputDirectory : request.outputPath).trimmed().isEmpty()) {
        return false;
    }
    // Wrapped once, so every writer call can poll the same flag in the middle of its work.
    const std::function<bool()> isCancelled = cancelled;
    doc::fileio::OutputFileTransaction transaction;
    QStringList written;
    QString error;
    bool ok = true;
    if (perPage(form)) {
        for (int k = 0; k < count && ok; ++k) {
            // Numbered by the page's place in the source: the window's first page is 008 when
            // start is 7.
            const QString target = pageOutputPath(request.outputDirectory, source, format.extension, start + k, n);
            const QString stage = doc::fileio::OutputFileTransaction::stagePathFor(target);
            // Recorded before the writing starts, so discarding also covers a stage file that was
            // left half written.
            transaction.append(stage, target);
            // The writer sees a document of one page, so its own index is ignored and the window
            // position k is used.
            ok = !cancelled()
                && writeBatchPages(format, 1, [&](int) { return render(k); }, stage, request.options, isCancelled,
                                   &error);
            written.append(QFileInfo(target).absoluteFilePath());
        }
    } else {
        const QString target = request.outputPath;
        const QString stage = doc::fileio::OutputFileTransaction::stagePathFor(target);
        transaction.append(stage, target);
        ok = writeBatchPages(format, count, render, stage, request.options, isCancelled, &error);
        written.append(QFileInfo(target).absoluteFilePath());
    }
    // The source is closed before anything is published, also over itself.
    pdf.close();
    // The flag is read once more here, so a cancel that arrives after the last page still keeps
    // the outputs from being published.
    if (!ok || pageFailed || cancelled()) {
        transaction.discardStaged();
        return false;
    }
    if (!transaction.publish(&error)) {
        return false;
    }
    // Appended to what the caller already has, and left untouched on every failure.
    if (outputs) {
        outputs->append(written);
    }
    return true;
}

} // namespace doc::app
