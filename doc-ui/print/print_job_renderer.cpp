/*
 * Turns print job pages into images and paints them on a printer, holding one rendered page at a
 * time. runWindowsPrint shows the dialog, sets up the QPrinter and calls printJobPages, which
 * picks the chosen range, validates it, then renders and paints page by page. Rendering branches
 * on the page kind, and the result is flattened onto white because paper has no transparency. The
 * resolution stored in each image carries its physical size from the renderers to targetSizeFor,
 * so a step that makes a new image has to restore it.
 */
#include "doc-ui/print/print_job_renderer.h"

#include "doc-domain/records/error_text.h"
#include "doc-ui/print/cups_submit_status.h"

#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-ui/print/printworkspacedialog.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <cmath>

namespace {

using doc::domain::setError;

constexpr double kMetresPerInch = 0.0254;
constexpr double kPointsPerInch = 72.0;


// Both sides must be positive, so the default of (-1, -1) and a size with one zero side count as
// unknown.
bool knownSize(const QSizeF& size)
{
    return size.width() > 0.0 && size.height() > 0.0;
}

// A page without a number of its own is named by its place in the list, so position 0 becomes page
// 1.
int pageNumberOf(const PrintJobPage& page, qsizetype position)
{
    return page.documentPageNumber > 0 ? page.documentPageNumber : static_cast<int>(position) + 1;
}

QImageReader* openReader(QImageReader& reader, const QString& path)
{
    // With the format left empty the reader detects it itself, and auto-transform applies the
    // orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setFileName(path);
    reader.setFormat(QByteArray());
    reader.setAutoTransform(true);
    return &reader;
}

// The physical page size the renderer works with when the page has none.
QSizeF workingSizeOf(const PrintJobPage& page)
{
    if (knownSize(page.pageSizePoints)) {
        return page.pageSizePoints;
    }
    const QSizeF fromPreview = physicalSizeFromResolution(page.previewImage);
    if (knownSize(fromPreview)) {
        return fromPreview;
    }
    // This can still be (-1, -1); applyPrintImageResolution then falls back to the plain dpi.
    return physicalSizeFromResolution(page.image);
}

QImage finishPrintImage(const QImage& image, const QSizeF& size, int dpi)
{
    // The order matters: the resolution is worked out from the final pixel count, so the cap comes
    // first, and flattening copies the resolution to its new image, so it comes last.
    QImage result = limitPrintImagePixels(image, size, dpi);
    applyPrintImageResolution(result, size, dpi);
    return flattenPrintImageAlpha(result);
}

// Renders a PDF or OFD page. The dpi is fitted to the pixel budget before rendering, so the budget
// bounds the bitmap while it is made and not only afterwards.
QImage renderSourceDocumentPage(const PrintJobPage& page, int dpi, QString* error)
{
    QSizeF size = workingSizeOf(page);
    int effective = fitRenderDpiToPixelBudget(size, dpi, kMaxPrintImagePixels);
    QImage rendered;
    if (page.kind == static_cast<int>(PrintJobPageKind::Pdf)) {
        PdfiumWrapper pdf(nullptr);
        if (pdf.open(page.sourcePath)) {
            const QSizeF pdfSize = pdf.pageSize(page.sourcePageIndex);
            if (knownSize(pdfSize)) {
                // The size read from the PDF replaces the one in the job, so the dpi fitted to the
                // old size has to be worked out again.
                size = pdfSize;
                effective = fitRenderDpiToPixelBudget(size, dpi, kMaxPrintImagePixels);
            }
            rendered = pdf.renderPage(page.sourcePageIndex, effective, false, false);
        }
    } else {
        rendered = OfdService::renderPage(page.sourcePath, page.sourcePageIndex, effective);
    }
    // A PDF that could not be opened also arrives here with a null image, so opening and rendering
    // failures share one message.
    if (rendered.isNull()) {
        const int number = page.documentPageNumber > 0 ? page.documentPageNumber : page.sourcePageIndex + 1;
        setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "第 %1 页生成打印数据失败").arg(number));
        return {};
    }
    return finishPrintImage(rendered, size, effective);
}

QImage renderImageFilePage(const PrintJobPage& page, QString* error)
{
    QImageReader reader;
    openReader(reader, page.sourcePath);
    QImage image;
    if (reader.canRead()) {
        // The first frame, and the default index of -1, need no seek. Later frames do, and a
        // format that cannot seek leaves the image null and ends in the error below.
        if (page.sourcePageIndex < 1) {
            image = reader.read();
        } else if (reader.jumpToImage(page.sourcePageIndex)) {
            image = reader.read();
        }
    }
    if (image.isNull()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "第 %1 页读取源图片失败").arg(std::max(page.documentPageNumber, 1)));
        return {};
    }
    // Image files print at the resolution stored in them.
    return flattenPrintImageAlpha(image);
}

int roundHalfAway(double value)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<int>(std::lround(value));
}

bool wideImage(const QImage& image)
{
    // A square image is not wide, so Automatic prints it in portrait.
    return image.width() > image.height();
}

void setSheetOrientation(QPrinter& printer, const QImage& image, int orientation)
{
    // Automatic looks at the rendered image of each page, so one job can mix portrait and
    // landscape sheets.
    const bool landscape = orientation == static_cast<int>(PrintOrientationChoice::Landscape)
                           || (orientation == static_cast<int>(PrintOrientationChoice::Automatic) && wideImage(image));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Gives the size of the painted image in printer pixels; the caller does the positioning. Only
// ActualSize reads the resolution stored in the image.
QSize targetSizeFor(const QImage& image, int scaleMode, const QRect& fullRect, const QRect& printable, int resolution)
{
    const QSize imageSize = image.size();
    switch (static_cast<PrintScaleMode>(scaleMode)) {
    case PrintScaleMode::ActualSize: {
        if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            // An image 2480 pixels wide at 11811 dots per metre has about 300 dpi, so a 600 dpi
            // printer paints it 4960 pixels wide. The axes are worked out apart because their
            // resolutions may differ.
            const double dpiX = image.dotsPerMeterX() * kMetresPerInch;
            const double dpiY = image.dotsPerMeterY() * kMetresPerInch;
            const QSize actual(roundHalfAway(image.width() * resolution / dpiX),
                               roundHalfAway(image.height() * resolution / dpiY));
            if (actual.isValid() && !actual.isEmpty()) {
                return actual;
            }
        }
        // Reached when the image has no stored resolution or is so small that a side rounds to
        // zero; it is then fitted like the default mode.
        return imageSize.scaled(printable.size(), Qt::KeepAspectRatio);
    }
    case PrintScaleMode::FitToPaper:
        return imageSize.scaled(fullRect.size(), Qt::KeepAspectRatio);
    case PrintScaleMode::FitToPaperLongEdge: {
        // Matches long side to long side whichever way each lies, so the short side may overflow.
        // A 3000 x 2000 image on a 4960 x 7016 sheet gets the factor 7016 / 3000 and becomes 7016
        // x 4677, wider than the sheet.
        const int longImage = std::max(image.width(), image.height());
        const double f = longImage < 1
                             ? 1.0
                             : static_cast<double>(std::max(fullRect.width(), fullRect.height())) / longImage;
        return QSize(roundHalfAway(image.width() * f), roundHalfAway(image.height() * f));
    }
    case PrintScaleMode::FitToPrintableArea:
    default:
        return imageSize.scaled(printable.size(), Qt::KeepAspectRatio);
    }
}

} // namespace

// One unusable file fails the whole list: the result is empty with an error, never the pages
// gathered so far. An empty path list also gives an empty result, but leaves the error untouched.
QList<PrintJobPage> buildPrintJobPagesFromFiles(const QStringList& paths, QString* error)
{
    QList<PrintJobPage> pages;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists() || !info.isReadable()) {
            setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "源文件不可读取：%1").arg(info.fileName()));
            return {};
        }
        // The suffix alone picks the kind, in either letter case; whatever is not pdf or ofd has
        // to be readable as an image.
        const QString suffix = info.suffix().toLower();
        int kind = static_cast<int>(PrintJobPageKind::Image);
        int count = 0;
        if (suffix == QLatin1String("pdf")) {
            kind = static_cast<int>(PrintJobPageKind::Pdf);
            PdfiumWrapper pdf(nullptr);
            if (!pdf.open(info.absoluteFilePath())) {
                setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "无法打开 PDF 源文件：%1").arg(info.fileName()));
                return {};
            }
            count = pdf.pageCount();
        } else if (suffix == QLatin1String("ofd")) {
            kind = static_cast<int>(PrintJobPageKind::Ofd);
            count = OfdService::pageCount(info.absoluteFilePath());
        } else {
            QImageReader reader;
            openReader(reader, info.absoluteFilePath());
            if (!reader.canRead()) {
                setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "无法打开图片源文件：%1").arg(info.fileName()));
                return {};
            }
            // imageCount is 0 for formats that cannot tell their number of frames, and a readable
            // file still has one page to print.
            count = std::max(reader.imageCount(), 1);
        }
        if (count <= 0) {
            setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "源文件没有可打印页面：%1").arg(info.fileName()));
            return {};
        }
        for (int i = 0; i < count; ++i) {
            PrintJobPage page;
            page.kind = kind;
            page.sourcePath = info.absoluteFilePath();
            page.sourcePageIndex = i;
            // Numbers run on across files: after a three-page PDF, the first image is page 4.
            page.documentPageNumber = static_cast<int>(pages.size()) + 1;
            pages.append(page);
        }
    }
    return pages;
}

// Checks that each page has a usable source, without rendering it, and stops at the first failure.
// It runs before the runner and again in printJobPages, so a file that disappears while the dialog
// is open is noticed before painting starts. An empty list passes.
bool validatePrintJobPages(const QList<PrintJobPage>& pages, QString* error)
{
    // Each document is opened once however many of its pages are printed.
    QHash<QString, int> pdfPageCounts;
    QHash<QString, int> ofdPageCounts;
    for (qsizetype position = 0; position < pages.size(); ++position) {
        const PrintJobPage& page = pages.at(position);
        const int number = pageNumberOf(page, position);
        if (page.kind == static_cast<int>(PrintJobPageKind::Snapshot)) {
            // Having a renderer is enough here; whether it succeeds shows only when the page is
            // printed.
            if (page.image.isNull() && !page.renderer) {
                setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "第 %1 页没有可打印图像").arg(number));
                return false;
            }
            continue;
        }
        const QFileInfo info(page.sourcePath);
        if (page.sourcePath.isEmpty() || !info.exists() || !info.isReadable()) {
            setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "第 %1 页的源文件不可读取").arg(number));
            return false;
        }
        if (page.kind == static_cast<int>(PrintJobPageKind::Image)) {
            QImageReader reader;
            openReader(reader, page.sourcePath);
            // Index 0 and the default of -1 mean the first frame, as in renderImageFilePage, so
            // only later frames are tried with a jump.
            if (!reader.canRead() || (page.sourcePageIndex > 0 && !reader.jumpToImage(page.sourcePageIndex))) {
                setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "第 %1 页的源图片不可读取").arg(number));
                return false;
            }
            continue;
        }
        int count = 0;
        if (page.kind == static_cast<int>(PrintJobPageKind::Pdf)) {
            auto cached = pdfPageCounts.constFind(page.sourcePath);
            if (cached == pdfPageCounts.constEnd()) {
                PdfiumWrapper pdf(nullptr);
                if (!pdf.open(page.sourcePath)) {
                    setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "无法打开第 %1 页对应的 PDF 源文件").arg(number));
                    return false;
                }
                // The insert returns an iterator to the new entry, so the count is read the same
                // way whether it was cached or not.
                cached = pdfPageCounts.insert(page.sourcePath, pdf.pageCount());
            }
            count = cached.value();
        } else {
            auto cached = ofdPageCounts.constFind(page.sourcePath);
            if (cached == ofdPageCounts.constEnd()) {
                cached = ofdPageCounts.insert(page.sourcePath, OfdService::pageCount(page.sourcePath));
            }
            count = cached.value();
        }
        // Document pages need a real index: with 5 pages, 0 to 4 pass, while the default of -1,
        // which images accept, is refused.
        if (page.sourcePageIndex < 0 || page.sourcePageIndex >= count) {
            setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "第 %1 页在源文件中不存在").arg(number));
            return false;
        }
    }
    return true;
}

// Entry point for a page at print quality. A null result means failure, and the dpi has no effect
// on image files, which keep their own pixels.
QImage renderPrintPageImage(const PrintJobPage& page, int dpi, QString* error)
{
    switch (static_cast<PrintJobPageKind>(page.kind)) {
    case PrintJobPageKind::Image:
        return renderImageFilePage(page, error);
    case PrintJobPageKind::Pdf:
    case PrintJobPageKind::Ofd:
        return renderSourceDocumentPage(page, dpi, error);
    case PrintJobPageKind::Snapshot:
    default:
        break;
    }
    QImage image = page.image;
    // A stored image wins over the renderer, which is asked only when there is none; a maxEdge of
    // 0 requests the full page at the given dpi.
    if (image.isNull() && page.renderer) {
        const int effective = fitRenderDpiToPixelBudget(page.pageSizePoints, dpi, kMaxPrintImagePixels);
        image = page.renderer(0, effective, error);
    }
    if (image.isNull()) {
        // A message the renderer wrote says more than the generic one.
        if (error && error->isEmpty()) {
            *error = QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "第 %1 页生成打印数据失败").arg(std::max(page.documentPageNumber, 1));
        }
        return {};
    }
    return finishPrintImage(image, page.pageSizePoints, dpi);
}

// Tries the cheapest source first: the stored preview, the stored image, the page's own renderer
// at a small edge, and last a full render at preview dpi. An index out of range gives a null
// image.
QImage renderPrintPreviewImage(const QList<PrintJobPage>& pages, int index)
{
    if (index < 0 || index >= pages.size()) {
        return {};
    }
    const PrintJobPage& page = pages.at(index);
    QImage image = page.previewImage.isNull() ? page.image : page.previewImage;
    if (image.isNull()) {
        // Render errors end here, so a page that cannot be previewed is a null image and leaves
        // the job's error alone.
        QString scratch;
        image = page.renderer ? page.renderer(kSnapshotPreviewEdge, kPrintPreviewDpi, &scratch)
                              : renderPrintPageImage(page, kPrintPreviewDpi, &scratch);
    }
    if (!image.isNull() && std::max(image.width(), image.height()) > kMaxPrintPreviewEdge) {
        // Only larger images are scaled, and the longer side becomes the limit: 3200 x 2400 turns
        // into 1600 x 1200.
        image = image.scaled(kMaxPrintPreviewEdge, kMaxPrintPreviewEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (!image.isNull()) {
        const QSizeF size = workingSizeOf(page);
        if (knownSize(size)) {
            // The pixel count may have changed above, so the resolution is set again to keep the
            // physical size. When the size is unknown, the image keeps what it has.
            applyPrintImageResolution(image, size, kPrintPreviewDpi);
        }
    }
    return image;
}

QImage limitPrintImagePixels(const QImage& image, const QSizeF& pageSizePoints, int dpi)
{
    // The product is taken in 64 bits, since a 50000 x 50000 image has more pixels than an int can
    // hold.
    const qint64 pixels = static_cast<qint64>(image.width()) * image.height();
    if (image.isNull() || pixels <= kMaxPrintImagePixels) {
        return image;
    }
    // The factor applies to both sides, hence the square root, and rounding down keeps the result
    // within the limit. An image of 10000 x 8000 has twice the allowed pixels, so the factor is
    // about 0.707, the target 7071 x 5656, and the scaled image 7070 x 5656 once the aspect ratio
    // is kept.
    const double s = std::sqrt(static_cast<double>(kMaxPrintImagePixels) / static_cast<double>(pixels));
    const QSize target(std::max(1, static_cast<int>(std::floor(image.width() * s))),
                       std::max(1, static_cast<int>(std::floor(image.height() * s))));
    QImage scaled = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    applyPrintImageResolution(scaled, pageSizePoints, dpi);
    return scaled;
}

void applyPrintImageResolution(QImage& image, const QSizeF& pageSizePoints, int dpi)
{
    if (image.isNull()) {
        return;
    }
    if (knownSize(pageSizePoints)) {
        // Pixels over inches, turned into dots per metre: 2480 pixels across 595 points give about
        // 300.1 dpi, stored as 11815. Each axis uses its own side, so slight rounding in the pixel
        // size does not change the printed size.
        image.setDotsPerMeterX(roundHalfAway(image.width() * kPointsPerInch / pageSizePoints.width() / kMetresPerInch));
        image.setDotsPerMeterY(
            roundHalfAway(image.height() * kPointsPerInch / pageSizePoints.height() / kMetresPerInch));
        return;
    }
    // Without a page size the dpi is taken at its word, so 300 becomes 11811. The lower bound of 1
    // keeps the stored value positive, which physicalSizeFromResolution requires.
    const int dotsPerMeter = static_cast<int>(std::floor(std::max(dpi, 1) / kMetresPerInch + 0.5));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

QImage flattenPrintImageAlpha(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel()) {
        return image;
    }
    QImage flat(image.size(), QImage::Format_RGB888);
    // The bitmap could not be allocated; callers treat the null image as a page that failed.
    if (flat.isNull()) {
        return {};
    }
    // A new QImage holds undefined pixels, so the white has to be laid down before the image is
    // blended over it.
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    // The new image starts with a default resolution and no colour space. Without these copies,
    // ActualSize would print a flattened image at the wrong size.
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.setColorSpace(image.colorSpace());
    return flat;
}

QSizeF physicalSizeFromResolution(const QImage& image)
{
    if (image.isNull() || image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0) {
        return QSizeF(-1.0, -1.0);
    }
    return QSizeF(image.width() * kPointsPerInch / (image.dotsPerMeterX() * kMetresPerInch),
                  image.height() * kPointsPerInch / (image.dotsPerMeterY() * kMetresPerInch));
}

QList<PrintJobPage> selectPrintPages(const QList<PrintJobPage>& pages, const PrintWorkspaceSettings& settings)
{
    const int n = static_cast<int>(pages.size());
    if (n == 0) {
        return {};
    }
    if (!settings.usePageRange) {
        return pages;
    }
    // Both ends are clamped into the job. With 5 pages, 3 to 9 selects 3 to 5, and 8 to 9 selects
    // page 5 alone.
    const int first = std::max(1, std::min(n, settings.fromPage));
    const int last = std::max(1, std::min(n, settings.toPage));
    // A reversed range such as 4 to 2 selects nothing; it is not swapped, and printJobPages
    // reports it as an empty selection.
    if (last < first) {
        return {};
    }
    return pages.mid(first - 1, last - first + 1);
}

bool printJobPages(QPrinter& printer, const QList<PrintJobPage>& pages, const PrintWorkspaceSettings& settings,
                   int renderDpi, QString* error)
{
    const QList<PrintJobPage> selected = selectPrintPages(pages, settings);
    if (selected.isEmpty()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "没有选中可打印页面"));
        return false;
    }
    if (!validatePrintJobPages(selected, error)) {
        return false;
    }
    // The first page is rendered before the painter opens, because its shape decides the
    // orientation of the first sheet, and a failure here leaves no print job behind.
    QImage image = renderPrintPageImage(selected.first(), renderDpi, error);
    if (image.isNull()) {
        return false;
    }
    setSheetOrientation(printer, image, settings.orientation);
    const bool printableOnly = settings.scaleMode == static_cast<int>(PrintScaleMode::FitToPrintableArea);
    // Off only for the printable area, so the painter starts at its corner.
    printer.setFullPage(!printableOnly);
    QPainter painter(&printer);
    if (!painter.isActive()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "无法启动打印任务"));
        return false;
    }
    for (qsizetype k = 0; k < selected.size(); ++k) {
        if (k > 0) {
            image = renderPrintPageImage(selected.at(k), renderDpi, error);
        }
        if (image.isNull()) {
            // Aborting comes before ending the painter, which would otherwise submit the sheets
            // painted so far as a complete job.
            printer.abort();
            painter.end();
            return false;
        }
        if (k > 0) {
            // The orientation applies to the sheet that newPage starts, so it has to be set first.
            setSheetOrientation(printer, image, settings.orientation);
            if (!printer.newPage()) {
                setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "创建第 %1 张打印页失败").arg(k + 1));
                painter.end();
                return false;
            }
        }
        // The rectangles are read again for each sheet, since a change of orientation swaps width
        // and height.
        const int r = printer.resolution();
        const QPageLayout layout = printer.pageLayout();
        const QRect fullRect = layout.fullRectPixels(r);
        const QRect paintRect = layout.paintRectPixels(r);
        // With full page off, the painter's origin already lies at the corner of the printable
        // area, so the rectangle is moved to (0, 0); keeping its offset would add the margins
        // twice.
        const QRect printable = printer.fullPage() ? paintRect : QRect(QPoint(0, 0), paintRect.size());
        const QSize size = targetSizeFor(image, settings.scaleMode, fullRect, printable, r);
        const QRect area = printableOnly ? printable : fullRect;
        // Centres the image in the area. One larger than the area gets a negative offset and loses
        // the same amount on both sides: 7016 pixels on a width of 4960 start at -1028.
        const QRect target(area.left() + (area.width() - size.width()) / 2,
                           area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        painter.drawImage(target, image);
        // Released before the next page is rendered, so two full-size images are not held
        // together.
        image = QImage();
    }
    // Ending the painter hands the job to the spooler; when that fails the
    // pages never reach the printer and the print must not count as done.
    if (!painter.end()) {
        setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer", "打印任务未能提交到打印队列"));
        return false;
    }
    // Asked only after the painter has ended, since the job is submitted at that point and can be
    // refused even though painting succeeded.
    if (QString reason; cupsRefusedLastJob(printer, &reason)) {
        qWarning().noquote() << "[PrintJobRenderer] the print queue refused the job:" << reason;
        setError(error, QCoreApplication::translate("Quillo::doc-ui/print/print_job_renderer",
                                                    "打印机拒绝了打印任务：%1")
                            .arg(reason));
        return false;
    }
    return true;
}

PlatformPrintOutcome runWindowsPrint(const QList<PrintJobPage>& pages, const QString& documentName, QWidget* host,
                                     int initialPageIndex, QString* error)
{
    // The outcome starts as Failed, so each early return below reports a failure unless it sets
    // another status.
    PlatformPrintOutcome outcome;
    if (!host || !host->window() || pages.isEmpty()) {
        return outcome;
    }
    PrintWorkspaceSettings settings;
    {
        // The dialog lives in its own block and is gone before printing starts. Its preview
        // callback borrows the page list, which outlives it.
        PrintWorkspaceDialog dialog(
            host->window(), static_cast<int>(pages.size()),
            [&pages](int index) { return renderPrintPreviewImage(pages, index); }, documentName, initialPageIndex);
        if (!dialog.exec()) {
            outcome.status = static_cast<int>(PlatformPrintStatus::Cancelled);
            return outcome;
        }
        settings = dialog.selectedSettings();
    }
    // Stored before the printer is looked up, so a print that fails from here on still reports the
    // settings the user accepted.
    outcome.settings = settings;
    outcome.settingsAccepted = true;
    outcome.renderDpi = 300;
    const QPrinterInfo info = QPrinterInfo::printerInfo(settings.printerName);
    // The chosen printer is no longer known to the system. No error text is set, so the backend
    // shows its general message.
    if (info.isNull()) {
        return outcome;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setPageSize(settings.pageSize);
    printer.setCopyCount(settings.copyCount);
    printer.setCollateCopies(true);
    printer.setColorMode(resolvePrinterColorMode(settings.colorMode, info.supportedColorModes()));
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(settings.duplexMode));
    outcome.renderDpi = choosePrintRenderDpi(info.supportedResolutions());
    if (printJobPages(printer, pages, settings, outcome.renderDpi, error)) {
        outcome.status = static_cast<int>(PlatformPrintStatus::Submitted);
    }
    return outcome;
}
