/*
 * Turns a source suffix or an export registry row into a BatchOutputFormat, then writes a batch's
 * pages into one file of that kind. The two mapping functions settle kind, image format name and
 * extension up front, so writeBatchPages only has to switch on the kind. Pages are pulled through
 * the provider callback one index at a time, and the cancel callback is handed to whichever writer
 * runs. Success is the return value, and the caller must pass a valid error pointer because some
 * branches write to it directly.
 */
#include "doc-app/batch/browse_batch_page_writer.h"

#include "doc-app/batch/browse_batch_support.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace doc::app {

BatchOutputFormat batchFormatForSourceSuffix(const QString& suffix)
{
    if (isPdfExtension(suffix)) {
        return {BatchOutputKind::Pdf, {}, QStringLiteral(".pdf")};
    }
    if (isOfdExtension(suffix)) {
        return {BatchOutputKind::Ofd, {}, QStringLiteral(".ofd")};
    }
    // The spelling of the suffix is kept, so "tif" gives ".tif" and "tiff" gives ".tiff". Testing
    // this before the image case sends a TIFF source to the multi-page writer, whatever the image
    // test would say about it.
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return {BatchOutputKind::Tiff, {}, QLatin1Char('.') + suffix};
    }
    if (isBrowseImageExtension(suffix)) {
        return {BatchOutputKind::Image, imageFormatForExtension(suffix), QLatin1Char('.') + suffix};
    }
    // The member initialiser makes this Unsupported with an empty extension, which callers test
    // before using the rest.
    return {};
}

BatchOutputFormat batchFormatForExport(const doc::structure::ExportOutputFormat& row)
{
    if (row.id == QLatin1String("pdf")) {
        return {BatchOutputKind::Pdf, {}, row.extension};
    }
    if (row.id == QLatin1String("ofd")) {
        return {BatchOutputKind::Ofd, {}, row.extension};
    }
    if (row.id == QLatin1String("tiff")) {
        return {BatchOutputKind::Tiff, {}, row.extension};
    }
    if (doc::structure::isImageExportFormat(row.id)) {
        return {BatchOutputKind::Image, doc::structure::imageExportFormatName(row.id).toLatin1(), row.extension};
    }
    // The extension is kept even without a raster writer, because the recognised formats still
    // build their output names from it.
    return {BatchOutputKind::Unsupported, {}, row.extension};
}

bool writeBatchPages(const BatchOutputFormat& format, int count, const BatchPageProvider& provide,
                     const QString& path, const QVariantMap& options, const std::function<bool()>& isCancelled,
                     QString* error)
{
    using doc::fileio::ExportRasterWriter;
    // Stages lie beside their targets, so the target folder must exist
    // before the first byte is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The PDF and TIFF writers ask for each page with its resolution.
    const auto pageWithDpi = [&](int index, int* pageDpi) {
        const BatchRenderedPage page = provide(index);
        *pageDpi = page.dpi;
        return page.image;
    };
    switch (format.kind) {
    case BatchOutputKind::Pdf: {
        ExportRasterWriter::PdfWriteOptions pdf;
        pdf.jpegQuality = 92;
        pdf.isCancelled = isCancelled;
        return ExportRasterWriter::writePdfPages(count, pageWithDpi, path, error, pdf);
    }
    case BatchOutputKind::Ofd: {
        OfdWriter::WriteOptions ofd;
        ofd.isCancelled = isCancelled;
        return OfdWriter::exportImages(
            count,
            [&](int index) {
                const BatchRenderedPage page = provide(index);
                // A page without a known physical size passes on the default -1 by -1.
                return OfdWriter::RasterPage{page.image, page.dpi, page.physicalSize.width(),
                                             page.physicalSize.height()};
            },
            path, 92, error, ofd);
    }
    case BatchOutputKind::Tiff: {
        ExportRasterWriter::TiffWriteOptions tiff;
        tiff.compression = options.value(QStringLiteral("compression"), QStringLiteral("lzw")).toString();
        tiff.colorMode = options.value(QStringLiteral("colorMode"), QStringLiteral("color")).toString();
        tiff.isCancelled = isCancelled;
        return ExportRasterWriter::writeMultipageTiffPages(count, pageWithDpi, path, error, tiff);
    }
    case BatchOutputKind::Image: {
        // Checked before the provider is called, so a refused request renders no page.
        if (count != 1) {
            *error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_page_writer", "该格式只能保存单页，无法写出 %1 页").arg(count);
            return false;
        }
        const BatchRenderedPage page = provide(0);
        ExportRasterWriter::ImageWriteOptions image;
        image.isCancelled = isCancelled;
        // A null page returns false without touching error. The provider is expected to have
        // recorded the reason, and BatchContext::writeFile prefers that page error over the
        // writer's.
        return !page.image.isNull()
            && ExportRasterWriter::writeImage(page.image, path, format.imageFormat, 92, error, image);
    }
    case BatchOutputKind::Unsupported:
        break;
    }
    *error = QCoreApplication::translate("Quillo::doc-app/batch/browse_batch_page_writer", "格式未实现：%1").arg(QFileInfo(path).suffix());
    return false;
}

} // namespace doc::app
