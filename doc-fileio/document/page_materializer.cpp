/*
 * Turns one page of an image, PDF or OFD source into a raster, either in full for the document or
 * as a smaller preview. materializeDocumentPage checks the page index and branches on the source
 * kind; for a PDF, planPdfRender first settles the resolution, then the page is rendered and its
 * text read while the file is still open. A failed page comes back with an error text and a null
 * image. renderSourcePreview picks its resolution by itself and does not use the plan, so its
 * sizes can differ from the full page's. Both paths log the time of their steps.
 */
#include "doc-fileio/document/page_materializer.h"

#include "doc-domain/config/app_config.h"
#include "doc-fileio/images/image_page_reader.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace doc::fileio {

namespace {

// Long edge that an oversized page is mapped onto. The short edge follows from the aspect ratio,
// so the result need not be A4 itself.
constexpr double kA4LongEdgePoints = 841.89;
// Passing either of these two limits makes a page oversized. 1500 x 500 points is caught by its
// edge although its area is small; 1420 x 1420 stays under the edge limit but its 2016400 square
// points exceed the area limit.
constexpr double kSuspiciousLongEdgePoints = 1440.0;
constexpr double kSuspiciousArea = 2004641.1168; // four A4 pages in square points
// Both caps apply together: a square of 4800 x 4800 would hold 23 megapixels, so a square page
// ends at about 4000 x 4000.
constexpr int kMaxLongEdgePixels = 4800;
constexpr double kMaxPixels = 16000000.0;

void logInfo(const QString& line)
{
    qInfo().noquote() << line;
}

QString points1(double value)
{
    return QString::number(value, 'f', 1);
}

int roundHalfAway(double value)
{
    return int(std::round(value));
}

QString pathField(const QString& path)
{
    // The path is formatted on its own and callers append it after their other arguments are
    // filled in. A file name containing "%2" therefore stays plain text and cannot swallow a later
    // argument.
    return QStringLiteral(" path=\"%1\"").arg(path);
}

// Size a picture of `dominant` pixels may be rendered at within the caps.
QSize cappedDominantSize(QSize dominant)
{
    // Held as doubles so that the product of the two sides below cannot overflow int.
    const double width = dominant.width();
    const double height = dominant.height();
    const int longSide = std::max(dominant.width(), dominant.height());
    double scale = 1.0;
    if (longSide >= kMaxLongEdgePixels + 1) {
        scale = std::min(1.0, double(kMaxLongEdgePixels) / longSide);
    }
    // The area shrinks with the square of the scale, hence the root. 5000 x 5000 gets 0.96 from
    // the edge cap and sqrt(16/25) = 0.8 here, which gives 4000 x 4000; 9600 x 3000 gets 0.5 and
    // about 0.745, and the smaller factor wins with 4800 x 1500.
    if (width * height > kMaxPixels) {
        scale = std::min(scale, std::sqrt(kMaxPixels / (width * height)));
    }
    // A reduction of a thousandth or less is not worth resampling the picture, so its exact pixel
    // counts are kept.
    if (scale >= 0.999) {
        return dominant;
    }
    return QSize(std::max(1, roundHalfAway(width * scale)), std::max(1, roundHalfAway(height * scale)));
}

// Decides whether an oversized page is really one picture whose pixels should set the resolution.
// Needs plan.suspicious, the dominant fields and a positive page size filled in beforehand,
// because it divides by the page sides.
bool dominantPictureFillsPage(const PdfRenderPlan& plan)
{
    const double w = plan.points.width();
    const double h = plan.points.height();
    // The picture must cover at least three quarters of the page and be at least 1000 pixels long,
    // so a logo or a small inset does not dictate the resolution of the whole page.
    if (!plan.suspicious || !plan.dominant.isValid() || plan.dominant.width() <= 0 || plan.dominant.height() <= 0
        || plan.dominantCoverage < 0.75 || std::max(plan.dominant.width(), plan.dominant.height()) < 1000) {
        return false;
    }
    const double rx = plan.dominant.width() / w;
    const double ry = plan.dominant.height() / h;
    // Pixels per point between 0.45 and 2.2, that is about 32 to 158 dpi. A page that was given
    // one point per pixel has a ratio of 1.
    const auto within = [](double r) { return r > 0 && r >= 0.45 && r <= 2.2; };
    // The two axes may differ by 35 percent at most. With ratios of 1.0 and 1.3 the picture still
    // counts as filling the page; with 1.0 and 1.5 it is taken to be stretched or to cover only
    // part of it.
    return within(rx) && within(ry) && std::max(rx, ry) / std::min(rx, ry) <= 1.35;
}

int pixelsAt(int dpi, double points)
{
    // Truncates instead of rounding: 595.28 points at 150 dpi are 1240.17 and become 1240 pixels.
    // The lower bound keeps a tiny or negative page side at one pixel.
    return std::max(1, int(std::trunc(dpi * points / 72.0)));
}

QString megapixelsOf(const QImage& image)
{
    return formatMegapixels(image.width(), image.height());
}

// Ends a failed page: the image is dropped so that the error text and the null image agree. Fields
// set earlier, such as dpi, physicalSize or the text, keep their values.
void finishFailure(MaterializedPage& page, const QString& error, const QElapsedTimer& call, const QString& path)
{
    page.error = error;
    page.image = QImage();
    // The error and the path go in through one arg call, which replaces both markers in a single
    // pass, so a percent sequence inside the error is not mistaken for the path's marker.
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.end page=%1 elapsedMs=%2 ok=0")
                .arg(page.pageIndex)
                .arg(call.elapsed())
            + QStringLiteral(" error=\"%1\" path=\"%2\"").arg(error, path));
}

// Fills the page from a PDF. The probe and the page size feed the plan, the plan feeds the
// renderer, and the text is read before the document is closed. The timer passed in runs since the
// start of the whole request, while the local one is restarted for each step.
void materializePdfPage(MaterializedPage& page, const QString& path, int requestedDpi, const QElapsedTimer& call)
{
    QElapsedTimer step;
    step.start();
    PdfiumWrapper pdf;
    if (!pdf.open(path)) {
        logInfo(QStringLiteral("[PERF][pdfOpen] materializer.pdf.open page=%1 elapsedMs=%2 ok=0").arg(page.pageIndex).arg(step.elapsed())
                + pathField(path));
        finishFailure(page,
                      QCoreApplication::translate("Quillo::doc-fileio/document/page_materializer", "无法打开 PDF 页面"),
                      call, path);
        return;
    }
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.pdf.open page=%1 elapsedMs=%2 ok=1").arg(page.pageIndex).arg(step.elapsed())
            + pathField(path));

    double coverage = 0;
    int imageObjects = 0;
    const QSize dominant = pdf.probeDominantImage(page.pageIndex, &coverage, &imageObjects);
    const QSizeF points = pdf.pageSize(page.pageIndex);
    const PdfRenderPlan plan = planPdfRender(points, requestedDpi, dominant, coverage, imageObjects);
    // For an oversized page this is only the planned size; it is replaced below once the rendered
    // image is there.
    page.physicalSize = plan.suspicious ? plan.outputPoints : plan.points;
    page.dpi = plan.outputDpi;
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.pdf.renderPlan page=%1 requestedDpi=%2 renderDpi=%3 outputDpi=%4 points=%5x%6 outputPoints=%7x%8 target=%9x%10")
                .arg(page.pageIndex)
                .arg(plan.requestedDpi)
                .arg(plan.renderDpi)
                .arg(plan.outputDpi)
                .arg(points1(plan.points.width()), points1(plan.points.height()), points1(plan.outputPoints.width()),
                     points1(plan.outputPoints.height()))
                .arg(plan.target.width())
                .arg(plan.target.height())
            + QStringLiteral(" mp=%1 suspicious=%2 dominant=%3x%4 dominantCoverage=%5 imageObjects=%6 usedDominant=%7 reason=%8 gray=%9 adaptive=%10")
                  .arg(formatMegapixels(plan.target.width(), plan.target.height()))
                  .arg(plan.suspicious ? 1 : 0)
                  .arg(plan.dominant.isValid() ? plan.dominant.width() : -1)
                  .arg(plan.dominant.isValid() ? plan.dominant.height() : -1)
                  .arg(QString::number(plan.dominantCoverage, 'f', 3))
                  .arg(plan.imageObjects)
                  .arg(plan.usedDominant ? 1 : 0)
                  .arg(plan.reason)
                  .arg(plan.gray ? 1 : 0)
                  .arg(plan.adaptive ? 1 : 0)
            + pathField(path));

    step.restart();
    // Rendered at renderDpi, which fixes the number of pixels. outputDpi is the resolution those
    // pixels are declared to have, and the two differ for oversized pages.
    QImage image = pdf.renderPage(page.pageIndex, plan.renderDpi, plan.gray, plan.adaptive);
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.pdf.rendered page=%1 elapsedMs=%2 image=%3x%4 mp=%5 format=%6")
                .arg(page.pageIndex)
                .arg(step.elapsed())
                .arg(image.width())
                .arg(image.height())
                .arg(megapixelsOf(image), imageFormatName(image.format()))
            + pathField(path));

    step.restart();
    // Runs even when the render gave a null image, so a page that failed to render can still carry
    // its text.
    page.hasText = pdf.hasTextOnPage(page.pageIndex);
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.pdf.hasText page=%1 elapsedMs=%2 hasText=%3")
                .arg(page.pageIndex)
                .arg(step.elapsed())
                .arg(page.hasText ? 1 : 0)
            + pathField(path));
    if (page.hasText) {
        step.restart();
        page.text = pdf.extractText(page.pageIndex);
        logInfo(QStringLiteral("[PERF][pdfOpen] materializer.pdf.extractText page=%1 elapsedMs=%2 chars=%3")
                    .arg(page.pageIndex)
                    .arg(step.elapsed())
                    .arg(page.text.size())
                + pathField(path));
    }
    pdf.close();

    if (image.isNull()) {
        finishFailure(page,
                      QCoreApplication::translate("Quillo::doc-fileio/document/page_materializer", "PDF 页面渲染失败"),
                      call, path);
        return;
    }
    if (plan.outputDpi >= 1) {
        // Stamps the declared resolution into the image, replacing whatever the renderer left
        // there. An oversized page rendered at 84 dpi for a request of 300 is marked as 300 here.
        const int dotsPerMeter = dotsPerMeterFromDpi(plan.outputDpi);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    // Measured from the pixels really delivered, so that size, pixel count and dpi of the page
    // agree even if the renderer rounded differently from the plan. Normal pages keep the size the
    // PDF states.
    if (plan.suspicious) {
        page.physicalSize = physicalSizeFromImage(image, plan.outputDpi);
    }
    page.dpi = plan.outputDpi;
    page.image = image;
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.end page=%1 elapsedMs=%2 ok=1 image=%3x%4 mp=%5 dpi=%6 hasText=%7")
                .arg(page.pageIndex)
                .arg(call.elapsed())
                .arg(image.width())
                .arg(image.height())
                .arg(megapixelsOf(image))
                .arg(page.dpi)
                .arg(page.hasText ? 1 : 0)
            + pathField(path));
}

void logEndOk(const MaterializedPage& page, const QElapsedTimer& call, const QString& path)
{
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.end page=%1 elapsedMs=%2 ok=1 image=%3x%4 mp=%5 dpi=%6")
                .arg(page.pageIndex)
                .arg(call.elapsed())
                .arg(page.image.width())
                .arg(page.image.height())
                .arg(megapixelsOf(page.image))
                .arg(page.dpi)
            + pathField(path));
}

} // namespace

QString pageSourceKindName(PageSourceKind kind)
{
    switch (kind) {
    case PageSourceKind::Image:
        return QStringLiteral("Image");
    case PageSourceKind::Pdf:
        return QStringLiteral("Pdf");
    case PageSourceKind::Ofd:
        return QStringLiteral("Ofd");
    default:
        return QStringLiteral("Unknown");
    }
}

// Works in two ways. An oversized page filled by one picture takes its resolution from the
// picture's pixels; any other page starts at the requested dpi, which can only be lowered from
// there. The result depends on the arguments alone, and no file is touched.
PdfRenderPlan planPdfRender(QSizeF points, int requestedDpi, QSize dominant, double dominantCoverage, int imageObjects)
{
    PdfRenderPlan plan;
    plan.points = points;
    plan.outputPoints = points;
    plan.dominant = dominant;
    plan.dominantCoverage = dominantCoverage;
    plan.imageObjects = imageObjects;
    // At least 1, because outputDpi is a divisor further down.
    plan.requestedDpi = plan.renderDpi = plan.outputDpi = std::max(1, requestedDpi);

    const double w = points.width();
    const double h = points.height();
    // Written as a negation so that NaN is rejected along with zero and negative sides. Everything
    // after this may divide by the sides.
    if (!(w > 0) || !(h > 0)) {
        plan.target = QSize(1, 1);
        plan.reason = QStringLiteral("invalidPageSize");
        return plan;
    }
    const double longEdge = std::max(w, h);
    // Must be set before the picture test below, which refuses pages that are not oversized.
    plan.suspicious = longEdge > kSuspiciousLongEdgePoints || w * h > kSuspiciousArea;

    if (dominantPictureFillsPage(plan)) {
        const QSize t = cappedDominantSize(dominant);
        // Each axis gives its own resolution and the rounded mean serves both. A 2480 x 3508 pixel
        // picture on a page of 2480 x 3508 points gives 72 and 72, hence 72 dpi and a target of
        // exactly those pixels. 72 and 73 would average to 72.5 and become 73.
        plan.renderDpi = std::max(1, roundHalfAway((roundHalfAway(t.width() * 72.0 / w) + roundHalfAway(t.height() * 72.0 / h)) * 0.5));
        plan.target = QSize(pixelsAt(plan.renderDpi, w), pixelsAt(plan.renderDpi, h));
        const double targetLong = std::max(plan.target.width(), plan.target.height());
        const double targetShort = std::min(plan.target.width(), plan.target.height());
        const double shortPoints = targetShort / targetLong * kA4LongEdgePoints;
        // The longer side becomes 841.89 points and the other keeps the proportion: 2480 x 3508
        // pixels map to about 595.2 x 841.89 points, so outputDpi comes out near 300 although the
        // page is rendered at 72.
        plan.outputPoints = plan.target.width() >= plan.target.height() ? QSizeF(kA4LongEdgePoints, shortPoints)
                                                                         : QSizeF(shortPoints, kA4LongEdgePoints);
        plan.outputDpi = dpiForPhysicalSize(plan.target, plan.outputPoints);
        // The two capped flags stay false on this route, even when the picture was scaled down to
        // meet the caps.
        plan.usedDominant = true;
        plan.reason = QStringLiteral("dominantImagePixels");
        return plan;
    }

    int d = plan.requestedDpi;
    QString reason;
    // Takes a limit over only when it is below the current d, and notes why. The limits can thus
    // be tried one after another and the strictest wins. Rounding down keeps the result under the
    // limit, and a value that floors to 0 is ignored, so d stays at least 1.
    const auto lowerTo = [&](double value, const QString& why) {
        const int v = int(std::floor(value));
        if (v > 0 && v < d) {
            d = v;
            appendRenderReason(reason, why);
            return true;
        }
        return false;
    };
    // Brings the long edge to the pixels A4 would have at the requested dpi. For 2000 x 3000
    // points at 300 dpi this is 300 * 841.89 / 3000 = 84.2, so d becomes 84 and the target 2333 x
    // 3500.
    if (plan.suspicious) {
        lowerTo(plan.requestedDpi * kA4LongEdgePoints / longEdge, QStringLiteral("normalizePhysicalSize"));
    }
    // The flags tell whether a cap lowered the value any further, not whether the page is large.
    // A4 at 600 dpi goes to 410 by the edge and then to 406 by the area, setting both flags; the
    // target is 3356 x 4747, just below 16 megapixels.
    plan.cappedLongEdge = lowerTo(kMaxLongEdgePixels * 72.0 / longEdge, QStringLiteral("capLongEdge"));
    plan.cappedPixels = lowerTo(std::sqrt(kMaxPixels * 72.0 * 72.0 / (w * h)), QStringLiteral("capPixels"));
    plan.renderDpi = d;
    plan.target = QSize(pixelsAt(d, w), pixelsAt(d, h));
    // An oversized page keeps the requested dpi as its declared one and shrinks in points instead:
    // 2333 x 3500 pixels at 300 dpi are 559.92 x 840 points. A normal page keeps its points and
    // declares the lowered dpi.
    plan.outputDpi = plan.suspicious ? plan.requestedDpi : plan.renderDpi;
    plan.outputPoints = plan.suspicious ? QSizeF(plan.target.width() * 72.0 / plan.outputDpi,
                                                 plan.target.height() * 72.0 / plan.outputDpi)
                                        : points;
    plan.reason = reason.isEmpty() ? QStringLiteral("native") : reason;
    return plan;
}

MaterializedPage materializeDocumentPage(const DocumentSourceInfo& source, int pageIndex, int dpi)
{
    QElapsedTimer call;
    call.start();
    logInfo(QStringLiteral("[PERF][pdfOpen] materializer.begin kind=%1 page=%2 dpi=%3")
                .arg(pageSourceKindName(source.kind))
                .arg(pageIndex)
                .arg(dpi)
            + pathField(source.path));
    MaterializedPage page;
    page.pageIndex = pageIndex;
    page.dpi = dpi;

    // Checked before the file is opened. A source with a page count of 0 fails here for every
    // index.
    if (pageIndex < 0 || pageIndex >= source.pageCount) {
        finishFailure(page,
                      QCoreApplication::translate("Quillo::doc-fileio/document/page_materializer", "页面索引无效"),
                      call, source.path);
        return page;
    }

    switch (source.kind) {
    case PageSourceKind::Ofd: {
        QElapsedTimer step;
        step.start();
        // No text is requested, so hasText and text keep their defaults for OFD pages.
        const OfdMaterializedPage ofd = OfdService::materializePage(source.path, pageIndex, dpi, nullptr, nullptr);
        page.image = ofd.image;
        // Falls back to the requested dpi, but not below 72, when the service reports no
        // resolution.
        page.dpi = ofd.dpi >= 1 ? ofd.dpi : std::max(dpi, 72);
        page.physicalSize = ofd.physicalSize();
        logInfo(QStringLiteral("[PERF][pdfOpen] materializer.ofd.pageImage page=%1 elapsedMs=%2 mode=%3 image=%4x%5 dpi=%6")
                    .arg(pageIndex)
                    .arg(step.elapsed())
                    .arg(ofd.directImage ? QStringLiteral("directImage") : QStringLiteral("render"))
                    .arg(page.image.width())
                    .arg(page.image.height())
                    .arg(page.dpi)
                + pathField(source.path));
        if (page.image.isNull()) {
            finishFailure(
                page, QCoreApplication::translate("Quillo::doc-fileio/document/page_materializer", "OFD 页面渲染失败"),
                call, source.path);
            return page;
        }
        // Either side missing, negative or NaN sends this to the fallback, which derives the size
        // from the pixels and the dpi chosen above.
        if (!(page.physicalSize.width() > 0 && page.physicalSize.height() > 0)) {
            page.physicalSize = physicalSizeFromImage(page.image, page.dpi);
        }
        logEndOk(page, call, source.path);
        return page;
    }
    case PageSourceKind::Pdf:
        materializePdfPage(page, source.path, dpi, call);
        return page;
    case PageSourceKind::Image: {
        QElapsedTimer step;
        step.start();
        const ImagePage read = readImagePage(source.path, pageIndex);
        const QImage& image = read.image;
        logInfo(QStringLiteral("[PERF][pdfOpen] materializer.image.read page=%1 elapsedMs=%2 image=%3x%4 mp=%5 format=%6")
                    .arg(pageIndex)
                    .arg(step.elapsed())
                    .arg(image.width())
                    .arg(image.height())
                    .arg(megapixelsOf(image), imageFormatName(image.format()))
                + pathField(source.path));
        if (image.isNull()) {
            const QString& reason = read.error;
            finishFailure(
                page,
                reason.isEmpty()
                    ? QCoreApplication::translate("Quillo::doc-fileio/document/page_materializer", "无法读取图片页面")
                    : QCoreApplication::translate("Quillo::doc-fileio/document/page_materializer",
                                                  "无法读取图片页面：%1")
                          .arg(reason),
                call, source.path);
            return page;
        }
        // Upright as the file's orientation asks, at the resolution the file
        // records or 300 dpi when it records none.
        page.image = image;
        // The requested dpi has no influence on image pages; this replaces the value set at the
        // start.
        page.dpi = read.dpi;
        logEndOk(page, call, source.path);
        return page;
    }
    default:
        finishFailure(page,
                      QCoreApplication::translate("Quillo::doc-fileio/document/page_materializer", "不支持的页面来源"),
                      call, source.path);
        return page;
    }
}

std::function<QImage()> materializedPageRecipe(const DocumentSourceInfo& source, int pageIndex, int dpi)
{
    // Captures copies, so the function can outlive the caller's source. Each call opens the file
    // again and therefore gives what is on disk at that moment.
    return [source, pageIndex, dpi] {
        MaterializedPage page = materializeDocumentPage(source, pageIndex, dpi);
        return page.error.isEmpty() ? page.image : QImage();
    };
}

QImage renderSourcePreview(const DocumentSourceInfo& source, int pageIndex, int maxLongEdge, bool* hasText,
                           QString* text, QSizeF* physicalSize, int* dpi)
{
    // The outputs are reset before the first possible return, so a caller never sees values from
    // an earlier page after a failure.
    if (hasText) {
        *hasText = false;
    }
    if (text && !text->isNull()) {
        text->clear();
    }
    if (physicalSize) {
        *physicalSize = QSizeF(-1, -1);
    }
    if (dpi) {
        *dpi = 0;
    }
    QElapsedTimer call;
    call.start();
    const QString& path = source.path;
    logInfo(QStringLiteral("[PERF][pdfOpen] preview.begin kind=%1 page=%2 maxLongEdge=%3")
                .arg(pageSourceKindName(source.kind))
                .arg(pageIndex)
                .arg(maxLongEdge)
            + pathField(path));

    // Other kinds are refused here, so whatever passes the OFD and PDF branches below must be an
    // image.
    const bool knownKind = source.kind == PageSourceKind::Image || source.kind == PageSourceKind::Pdf
        || source.kind == PageSourceKind::Ofd;
    if (pageIndex < 0 || pageIndex >= source.pageCount || !knownKind) {
        logInfo(QStringLiteral("[PERF][pdfOpen] preview.end page=%1 elapsedMs=%2 ok=0").arg(pageIndex).arg(call.elapsed())
                + pathField(path));
        return QImage();
    }

    if (source.kind == PageSourceKind::Ofd) {
        QElapsedTimer step;
        step.start();
        // Rendered at 150 dpi or more whatever the preview size, then scaled down to fit.
        const int ofdDpi = std::max(150, AppConfig::instance().rasterDpi());
        const OfdMaterializedPage ofd = OfdService::materializePage(path, pageIndex, ofdDpi, hasText, text);
        const qint64 imageMs = step.elapsed();
        const QImage image = scaleImageToFit(ofd.image, maxLongEdge);
        QSizeF physical = ofd.physicalSize();
        if (!(physical.width() > 0 && physical.height() > 0)) {
            physical = ofd.dpi >= 1 ? physicalSizeFromImage(ofd.image, ofd.dpi) : QSizeF(-1, -1);
        }
        if (physicalSize) {
            *physicalSize = physical;
        }
        // Describes the scaled image, not the render: fewer pixels on the same physical size mean
        // a lower resolution. Without a usable size the page's own value is reported, at least 1.
        if (dpi) {
            *dpi = (physical.width() > 0 && physical.height() > 0) ? dpiForPhysicalSize(image.size(), physical)
                                                                  : std::max(1, ofd.dpi);
        }
        logInfo(QStringLiteral("[PERF][pdfOpen] preview.end page=%1 elapsedMs=%2 imageMs=%3 mode=%4 image=%5x%6")
                    .arg(pageIndex)
                    .arg(call.elapsed())
                    .arg(imageMs)
                    .arg(ofd.directImage ? QStringLiteral("directImage") : QStringLiteral("render"))
                    .arg(image.width())
                    .arg(image.height())
                + pathField(path));
        return image;
    }

    if (source.kind == PageSourceKind::Pdf) {
        QElapsedTimer step;
        step.start();
        PdfiumWrapper pdf;
        if (!pdf.open(path)) {
            logInfo(QStringLiteral("[PERF][pdfOpen] preview.pdf.open page=%1 elapsedMs=%2 ok=0").arg(pageIndex).arg(step.elapsed())
                    + pathField(path));
            return QImage();
        }
        logInfo(QStringLiteral("[PERF][pdfOpen] preview.pdf.open page=%1 elapsedMs=%2 ok=1").arg(pageIndex).arg(step.elapsed())
                + pathField(path));
        const QSizeF points = pdf.pageSize(pageIndex);
        const double longEdge = std::max(points.width(), points.height());
        // Rounded up so that the render is normally no smaller than the preview and the scaling
        // only shrinks it. A limit of 1000 on A4 gives 85.5, so 86 dpi and 1005 pixels, later
        // reduced to 1000. The ceiling of 220 means that small pages stay below the limit. With no
        // limit or no page size 150 is used.
        const int renderDpi = (maxLongEdge < 1 || !(longEdge > 0))
            ? 150
            : int(std::clamp(std::ceil(maxLongEdge * 72.0 / longEdge), 1.0, 220.0));
        const int targetWidth = pixelsAt(renderDpi, points.width());
        const int targetHeight = pixelsAt(renderDpi, points.height());
        logInfo(QStringLiteral("[PERF][pdfOpen] preview.pdf.renderPlan page=%1 dpi=%2 points=%3x%4 target=%5x%6 mp=%7")
                    .arg(pageIndex)
                    .arg(renderDpi)
                    .arg(points1(points.width()), points1(points.height()))
                    .arg(targetWidth)
                    .arg(targetHeight)
                    .arg(formatMegapixels(targetWidth, targetHeight))
                + pathField(path));
        step.restart();
        const QImage rendered = pdf.renderPage(pageIndex, renderDpi, false, false);
        logInfo(QStringLiteral("[PERF][pdfOpen] preview.pdf.rendered page=%1 elapsedMs=%2 image=%3x%4 mp=%5")
                    .arg(pageIndex)
                    .arg(step.elapsed())
                    .arg(rendered.width())
                    .arg(rendered.height())
                    .arg(megapixelsOf(rendered))
                + pathField(path));
        // The text layer is consulted only when a caller wants it, and this has to happen before
        // the document is closed.
        if (hasText || text) {
            const bool pageHasText = pdf.hasTextOnPage(pageIndex);
            if (hasText) {
                *hasText = pageHasText;
            }
            if (pageHasText && text) {
                *text = pdf.extractText(pageIndex);
            }
        }
        pdf.close();
        step.restart();
        const QImage image = scaleImageToFit(rendered, maxLongEdge);
        const qint64 scaleMs = step.elapsed();
        // The size the PDF states, without the A4 mapping that the full page gets when it is
        // oversized.
        if (physicalSize) {
            *physicalSize = points;
        }
        if (dpi) {
            *dpi = dpiForPhysicalSize(image.size(), points);
        }
        logInfo(QStringLiteral("[PERF][pdfOpen] preview.end page=%1 elapsedMs=%2 scaleMs=%3 image=%4x%5")
                    .arg(pageIndex)
                    .arg(call.elapsed())
                    .arg(scaleMs)
                    .arg(image.width())
                    .arg(image.height())
                + pathField(path));
        return image;
    }

    QElapsedTimer step;
    step.start();
    // Decoded at the preview's size, upright, its resolution scaled with it.
    const ImagePage read = readImagePage(path, pageIndex, maxLongEdge);
    const QImage& image = read.image;
    const qint64 readMs = step.elapsed();
    // On a failed read the outputs keep their reset values. Otherwise the size follows from the
    // pixels: 1200 x 1600 at 150 dpi is 576 x 768 points.
    if (!image.isNull()) {
        const int resolution = read.dpi;
        if (dpi) {
            *dpi = resolution;
        }
        if (physicalSize) {
            *physicalSize = QSizeF(image.width() * 72.0 / resolution, image.height() * 72.0 / resolution);
        }
    }
    logInfo(QStringLiteral("[PERF][pdfOpen] preview.end page=%1 elapsedMs=%2 readMs=%3 image=%4x%5")
                .arg(pageIndex)
                .arg(call.elapsed())
                .arg(readMs)
                .arg(image.width())
                .arg(image.height())
            + pathField(path));
    return image;
}

} // namespace doc::fileio
