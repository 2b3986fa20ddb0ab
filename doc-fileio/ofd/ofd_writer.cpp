/*
 * Writes OFD packages from raster pages, from a document's pages or from pages with positioned
 * text, and reports failure as false with a message. The image exports share writeEncodedPages: an
 * encoder first stores each page's picture in a temporary directory, then a second pass places the
 * pictures and adds the pages in order. The dual-layer export works in one pass, storing, placing
 * and adding each page, with its text lines, before it asks for the next. Pictures reach the
 * package writer as file paths, so the temporary directory is declared before the writer and
 * outlives it.
 */
#include "doc-fileio/ofd/ofd_writer.h"

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/positioned_text.h"
#include "doc-convert-core/core/status.h"
#include "doc-domain/document/document.h"
#include "doc-domain/records/error_text.h"
#include "doc-fileio/export/page_image_pixels.h"
#include "doc-fileio/export/page_tone.h"
#include "doc-fileio/ofd/native_path.h"
#include "ofd/writer/ofd_writer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace OfdWriter {
namespace {

using doc::domain::fail;

constexpr double kMmPerPoint = 0.35277777777777775;
constexpr double kMmPerInch = 25.4;

// Without a callback an export cannot be cancelled.
bool cancelled(const WriteOptions& options)
{
    return options.isCancelled && options.isCancelled();
}

void report(const WriteOptions& options, int current, int total)
{
    if (options.progress)
        options.progress(current, total);
}

// Halves go away from zero: 2.5 becomes 3. The value must fit an int.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

// Effective resolution of a raster page: its own, else the image's, within
// 72 to 1200, 200 when neither gives one.
int effectiveDpi(const RasterPage& page)
{
    // Dots per metre times 0.0254 metres per inch gives dpi: 11811 becomes 300. The rounding
    // matters, since the product is 299.9994 and a plain cast would give 299.
    const auto axis = [](int dotsPerMeter) { return dotsPerMeter >= 1 ? roundHalfAway(dotsPerMeter * 0.0254) : 0; };
    const int x = axis(page.image.dotsPerMeterX());
    const int y = axis(page.image.dotsPerMeterY());
    // The mean of both axes if both are known, else whichever one is.
    const int imageDpi = (x > 0 && y > 0) ? (x + y) / 2 : std::max(x, y);
    // The page's own value comes first but is clamped as well: 50 becomes 72 and 2400 becomes
    // 1200.
    const int d = page.dpi >= 1 ? page.dpi : imageDpi;
    return d <= 0 ? 200 : std::clamp(d, 72, 1200);
}

// JPEG has no transparency; transparent parts are laid on white rather
// than left to whatever colour their pixels happen to carry.
QImage opaque(const QImage& image)
{
    // Nothing to flatten, so the image is returned as it is.
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    // A newly made image does not take over the source's resolution, so it is carried across by
    // hand.
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// Returns an empty path on failure, which callers must check before they place the picture. The
// page index in the name keeps the files of one export apart.
std::filesystem::path saveTempJpeg(const QTemporaryDir& directory, int index, const QImage& image, int quality)
{
    const QString path = directory.filePath(QStringLiteral("page_%1.jpg").arg(index));
    if (!opaque(image).save(path, "JPEG", quality)) {
        qWarning() << "[OfdWriter] failed to save temp JPEG:" << path;
        return {};
    }
    return doc::fileio::nativePath(path);
}

// An image page's picture: grey pages as one-channel JPEG, black-and-white
// ones as one-bit PNG, the rest as colour JPEG.
std::filesystem::path saveTempPicture(const QTemporaryDir& directory, int index, const QImage& image, int quality)
{
    // Flattened before the tone is judged, so that hidden colours under transparent pixels do not
    // count as colour.
    const QImage flat = opaque(image);
    QImage grey;
    switch (doc::fileio::pageToneOf(flat, &grey)) {
    case doc::fileio::PageTone::BlackAndWhite: {
        const QString path = directory.filePath(QStringLiteral("page_%1.png").arg(index));
        // ThresholdDither turns each pixel plainly black or white instead of scattering dots to
        // imitate grey. PNG is lossless, so the JPEG quality plays no part here.
        if (!grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(path, "PNG")) {
            qWarning() << "[OfdWriter] failed to save temp PNG:" << path;
            return {};
        }
        return doc::fileio::nativePath(path);
    }
    case doc::fileio::PageTone::Grey:
        // Saves the grey image rather than the flattened one, which is what makes the JPEG
        // one-channel.
        return saveTempJpeg(directory, index, grey, quality);
    case doc::fileio::PageTone::Colour:
        break;
    }
    return saveTempJpeg(directory, index, flat, quality);
}

// A source page's picture, byte for byte.
std::filesystem::path saveTempSource(const QTemporaryDir& directory, int index, const OfdSourcePicture& picture)
{
    // The picture's own suffix goes into the name, so the extension agrees with the bytes.
    QFile file(directory.filePath(QStringLiteral("page_%1%2").arg(index).arg(picture.suffix)));
    // A full disk may show only when buffered bytes are written out, so a short write and a failed
    // flush both count as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size() || !file.flush()) {
        qWarning() << "[OfdWriter] failed to save source picture:" << file.fileName();
        return {};
    }
    return doc::fileio::nativePath(file.fileName());
}

// The negated comparisons also turn away NaN. For valid input the size is pixels over dpi in
// millimetres: 2480 pixels at 300 dpi are 209.97 mm.
std::optional<ofd::writer::PageLayout> pageLayoutFromImage(QSize pixels, double dpiX, double dpiY)
{
    if (pixels.width() <= 0 || pixels.height() <= 0 || !(dpiX > 0.0) || !(dpiY > 0.0))
        return std::nullopt;
    return ofd::writer::PageLayout(pixels.width() * kMmPerInch / dpiX, pixels.height() * kMmPerInch / dpiY);
}

// Sizes that are not known, such as -1, give no layout, so that the caller can try another source.
std::optional<ofd::writer::PageLayout> layoutFromPoints(double widthPt, double heightPt)
{
    if (widthPt > 0.0 && heightPt > 0.0)
        return ofd::writer::PageLayout(widthPt * kMmPerPoint, heightPt * kMmPerPoint);
    return std::nullopt;
}

QString missingPageInfo(int index)
{
    return QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "第 %1 页缺少必要的页面信息，无法生成 OFD。")
        .arg(index + 1);
}

// Takes the first source that gives a size: the stored picture's page, the size in points, then
// pixels over dpi. The error is set only when all of them fail.
std::optional<ofd::writer::PageLayout> pageLayoutFor(const EncodedPage& page, int index, QString* error)
{
    // The placement's coordinates are millimetres on exactly this page, so no other size may be
    // mixed with them.
    if (page.placement)
        return ofd::writer::PageLayout(page.placement->pageWidthMm, page.placement->pageHeightMm);
    if (auto layout = layoutFromPoints(page.widthPt, page.heightPt))
        return layout;
    if (page.pixelSize.width() > 0 && page.pixelSize.height() > 0 && page.dpi > 0)
        return pageLayoutFromImage(page.pixelSize, page.dpi, page.dpi);
    fail(error, missingPageInfo(index));
    return std::nullopt;
}

// The page image centred on its page, as large as its aspect ratio allows.
ofd::writer::ImageItem placeImage(const ofd::writer::PageLayout& layout, QSize pixels, const std::filesystem::path& jpeg)
{
    // The smaller ratio makes the picture fit both ways: 1000 x 1000 pixels on 210 x 297 mm give
    // 0.21, so it is 210 mm square and starts 43.5 mm from the top. The pixel size must be
    // positive, since it is the divisor.
    const double s = std::min(layout.widthMm / pixels.width(), layout.heightMm / pixels.height());
    ofd::writer::ImageItem item;
    item.filePath = jpeg;
    item.width = pixels.width() * s;
    item.height = pixels.height() * s;
    item.x = (layout.widthMm - item.width) / 2.0;
    item.y = (layout.heightMm - item.height) / 2.0;
    item.pixelWidth = pixels.width();
    item.pixelHeight = pixels.height();
    return item;
}

// The page holds exactly one image, which addTextLayer relies on.
ofd::writer::PageContent imagePage(const ofd::writer::PageLayout& layout, QSize pixels, const std::filesystem::path& jpeg)
{
    ofd::writer::PageContent page;
    page.layout = layout;
    page.images.push_back(placeImage(layout, pixels, jpeg));
    return page;
}

// A deep copy of the page raster at its resolution; null when it is not
// usable or its bytes do not cover its rows.
QImage imageFromPageImage(const doc::convert::PageImage& page)
{
    // Also rejects NaN. A raster without a resolution is refused, because the layout may have to
    // be computed from it.
    if (!(page.dpiX > 0.0) || !(page.dpiY > 0.0))
        return {};
    QImage image = doc::fileio::imageFromPageImage(page);
    if (image.isNull())
        return {};
    // Dpi to dots per metre: 300 / 0.0254 is 11811.02 and becomes 11811.
    image.setDotsPerMeterX(roundHalfAway(page.dpiX / 0.0254));
    image.setDotsPerMeterY(roundHalfAway(page.dpiY / 0.0254));
    return image;
}

// The hidden text of a dual-layer page: one text item per line, beneath the
// page image, spread over the line's width.
void addTextLayer(ofd::writer::PageContent& page, const std::vector<doc::convert::PositionedTextLine>& lines, QSize pixels)
{
    // The page must already hold its placed image, because the text is positioned relative to it.
    const ofd::writer::ImageItem& image = page.images.front();
    // Millimetres per raster pixel: 2480 pixels drawn 210 mm wide give 0.0847. Line coordinates
    // are pixels of the same raster, so scaling them and adding the image's corner lays the text
    // over what it transcribes.
    const double sx = image.width / pixels.width();
    const double sy = image.height / pixels.height();
    for (const doc::convert::PositionedTextLine& line : lines) {
        const QString text = QString::fromStdString(line.text).trimmed();
        // Lines without visible text or without extent are left out, which also keeps the division
        // by the character count away from zero.
        if (text.isEmpty() || !(line.width > 0.0) || !(line.height > 0.0))
            continue;
        // Counts code points, not UTF-16 units: a rare Chinese character stored as a surrogate
        // pair is two units in a QString but needs one advance.
        const qsizetype characters = text.toUcs4().size();
        ofd::writer::TextItem item;
        item.text = text.toStdString();
        item.x = image.x + line.x * sx;
        // The item's y is the bottom edge of the line's box, not its top.
        item.y = image.y + (line.y + line.height) * sy;
        item.size = line.height * sy * 0.85;
        item.fontName = "SimSun";
        item.deltaX.assign(std::size_t(characters), line.width * sx / double(characters));
        page.texts.push_back(std::move(item));
    }
}

} // namespace

bool exportImages(const QList<RasterPage>& pages, const QString& filePath, int quality, QString* error,
                  const WriteOptions& options)
{
    // The list is only borrowed; that is enough because the provider is used within this call. An
    // index outside the list would give an empty page.
    return exportImages(
        int(pages.size()), [&pages](int i) { return i >= 0 && i < pages.size() ? pages.at(i) : RasterPage{}; }, filePath,
        quality, error, options);
}

namespace {

using PageEncoder = std::function<bool(int index, const QTemporaryDir& temp, EncodedPage& page, QString* error)>;

// The two passes of the image exports: every page to a temporary JPEG, then
// every page into the package. The encoder fails with its own message.
bool writeEncodedPages(int pageCount, const PageEncoder& encode, bool firstPageIsDefault, const QString& filePath,
                       QString* error, const WriteOptions& options)
{
    const QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/quillo-ofd-XXXXXX"));
    if (!temp.isValid())
        return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "无法创建临时目录"));
    try {
        // Each page counts twice, once per pass: with ten pages, steps 1 to 10 are encoding and 11
        // to 20 are packing.
        const int total = 2 * pageCount;
        std::vector<EncodedPage> encoded;
        encoded.reserve(std::size_t(pageCount));
        for (int i = 0; i < pageCount; ++i) {
            if (cancelled(options))
                return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "导出已取消"));
            EncodedPage page;
            if (!encode(i, temp, page, error))
                return false;
            // Keeps paths and measurements, not pixels, so memory does not grow by an image per
            // page.
            encoded.push_back(std::move(page));
            report(options, i + 1, total);
        }

        // Declared after the temporary directory: a writer given up on still
        // finalises its package while the JPEG files exist.
        ofd::writer::OFDWriter writer(doc::fileio::nativePath(filePath));
        // Needs at least one page, which both callers check before they get here. The first page's
        // layout becomes the package default, while every page still carries its own.
        if (firstPageIsDefault) {
            const std::optional<ofd::writer::PageLayout> first = pageLayoutFor(encoded.front(), 0, error);
            if (!first)
                return false;
            writer.setDefaultPageLayout(*first);
        }
        for (int i = 0; i < pageCount; ++i) {
            if (cancelled(options))
                return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "导出已取消"));
            const EncodedPage& page = encoded[std::size_t(i)];
            const std::optional<ofd::writer::PageLayout> layout = pageLayoutFor(page, i, error);
            if (!layout)
                return false;
            // A source picture goes back exactly where its page had it; centring it would move a
            // picture that does not fill its page.
            if (page.placement) {
                ofd::writer::PageContent content;
                content.layout = *layout;
                ofd::writer::ImageItem item;
                item.filePath = page.jpegPath;
                item.x = page.placement->x;
                item.y = page.placement->y;
                item.width = page.placement->width;
                item.height = page.placement->height;
                item.pixelWidth = page.pixelSize.width();
                item.pixelHeight = page.pixelSize.height();
                content.images.push_back(item);
                writer.addPage(std::move(content));
            } else {
                writer.addPage(imagePage(*layout, page.pixelSize, page.jpegPath));
            }
            report(options, pageCount + i + 1, total);
        }
        // The last point at which a cancel is honoured, before the package is completed.
        if (cancelled(options))
            return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "导出已取消"));
        // Called inside the try block, so an exception while finishing becomes the error message
        // and a false result.
        writer.close();
    } catch (const std::exception& exception) {
        return fail(error, QString::fromUtf8(exception.what()));
    }
    return true;
}

// Stores a page image and records its path and size in the page. The caller supplies the page's
// points and dpi, which this function leaves alone.
bool encodeImage(int index, const QTemporaryDir& temp, const QImage& image, int quality, EncodedPage& page, QString* error)
{
    if (image.isNull())
        return fail(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "第 %1 页无法读取图像").arg(index + 1));
    page.jpegPath = saveTempPicture(temp, index, image, quality);
    if (page.jpegPath.empty())
        return fail(
            error,
            QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "第 %1 页 JPEG 编码失败").arg(index + 1));
    page.pixelSize = image.size();
    return true;
}

} // namespace

bool exportImages(int pageCount, const std::function<RasterPage(int)>& pageProvider, const QString& filePath, int quality,
                  QString* error, const WriteOptions& options)
{
    if (pageCount < 1 || !pageProvider)
        return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "无页面可导出"));
    // Captures by reference, which holds because the encoder is used only until writeEncodedPages
    // returns.
    const PageEncoder encode = [&](int index, const QTemporaryDir& temp, EncodedPage& page, QString* message) {
        // Each page is requested when its turn comes and released after encoding, so one raster at
        // a time is held here.
        const RasterPage raster = pageProvider(index);
        page.widthPt = raster.widthPt;
        page.heightPt = raster.heightPt;
        page.dpi = effectiveDpi(raster);
        // A source picture takes precedence over the raster image and is stored unchanged, so the
        // quality setting does not apply to it.
        if (raster.source) {
            page.jpegPath = saveTempSource(temp, index, *raster.source);
            page.pixelSize = raster.source->pixelSize;
            page.placement = raster.source;
            // The bytes are on disk by now. The encoded pages live until the export ends, and
            // without this they would hold every picture in memory.
            page.placement->bytes.clear();
            return !page.jpegPath.empty()
                || fail(message, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "第 %1 页无法读取图像")
                                     .arg(index + 1));
        }
        return encodeImage(index, temp, raster.image, quality, page, message);
    };
    if (!writeEncodedPages(pageCount, encode, true, filePath, error, options))
        return false;
    qDebug() << "[OfdWriter::exportImages] completed:" << filePath;
    return true;
}

bool exportDocument(const Document* document, const QString& filePath, int quality, QString* error,
                    const WriteOptions& options)
{
    if (!document || document->pageCount() < 1)
        return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "无页面可导出"));
    const PageEncoder encode = [&](int index, const QTemporaryDir& temp, EncodedPage& page, QString* message) {
        // A copy: reading the page image only caches its size on the page.
        Page source = *document->pageAt(index);
        QImage image = source.currentImage();
        // Falls back to the page's other image when the current one is null although the page has
        // an image.
        if (image.isNull() && source.hasImage())
            image = source.image();
        page.widthPt = source.pageSizePoints().width();
        page.heightPt = source.pageSizePoints().height();
        // Passed on as it is, without the fallback to 200 that effectiveDpi gives raster pages. A
        // page with neither a size in points nor a dpi therefore fails with the
        // missing-information message.
        page.dpi = source.dpi();
        return encodeImage(index, temp, image, quality, page, message);
    };
    // Sets no default layout from the first page, unlike exportImages.
    if (!writeEncodedPages(document->pageCount(), encode, false, filePath, error, options))
        return false;
    qDebug() << "[OfdWriter::exportDocument] completed:" << filePath;
    return true;
}

// Wraps a document already in memory as a page provider, so both overloads share one export path.
// Each page is copied on request, and the document must stay unchanged during the call.
bool exportDualDocument(const doc::convert::PositionedTextDocument& document, const QString& filePath, int quality,
                        QString* error)
{
    const auto provider = [&document](std::size_t index, doc::convert::PositionedTextPage* target) {
        if (index >= document.pages.size() || !target)
            return doc::convert::Status::failure(1, "fixed text layer page index is out of range");
        *target = document.pages[index];
        return doc::convert::Status::success();
    };
    return exportDualDocument(document.pages.size(), provider, filePath, quality, error);
}

// Works page by page without a separate encoding pass, and offers neither progress nor cancelling.
// Any failing page ends the export with false.
bool exportDualDocument(std::size_t pageCount,
                        const std::function<doc::convert::Status(std::size_t, doc::convert::PositionedTextPage*)>& pageProvider,
                        const QString& filePath, int quality, QString* error)
{
    if (pageCount == 0 || !pageProvider)
        return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "无页面可导出"));
    const QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/quillo-ofd-XXXXXX"));
    if (!temp.isValid())
        return fail(error, QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "无法创建临时目录"));
    try {
        ofd::writer::OFDWriter writer(doc::fileio::nativePath(filePath));
        for (std::size_t i = 0; i < pageCount; ++i) {
            const int number = static_cast<int>(i);
            // Declared outside the inner block because it must survive the release of the page's
            // pixels and lines.
            ofd::writer::PageContent content;
            {
                // The page's pixels and lines are released before the next page is asked for.
                doc::convert::PositionedTextPage page;
                const doc::convert::Status status = pageProvider(i, &page);
                // The provider's own message is passed on unchanged.
                if (status.code != 0)
                    return fail(error, QString::fromStdString(status.message));
                QImage raster = imageFromPageImage(page.image);
                if (raster.isNull())
                    return fail(
                        error,
                        QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "第 %1 页没有可写出的页面图像")
                            .arg(number + 1));
                // Saved as JPEG directly, without the tone check the image exports make, so
                // black-and-white pages do not become PNG here.
                const std::filesystem::path jpeg = saveTempJpeg(temp, number, raster, quality);
                if (jpeg.empty())
                    return fail(
                        error,
                        QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", "第 %1 页 JPEG 编码失败")
                            .arg(number + 1));
                // The stated page size wins; otherwise it follows from the raster and its
                // resolution, which imageFromPageImage has already required to be positive.
                std::optional<ofd::writer::PageLayout> layout = layoutFromPoints(page.image.widthPt, page.image.heightPt);
                if (!layout)
                    layout = pageLayoutFromImage(raster.size(), page.image.dpiX, page.image.dpiY);
                if (!layout)
                    return fail(error, missingPageInfo(number));
                // The image has to be placed first, since the text layer takes its scale and
                // origin from it.
                content = imagePage(*layout, raster.size(), jpeg);
                addTextLayer(content, page.lines, raster.size());
            }
            writer.addPage(std::move(content));
        }
        writer.close();
    } catch (const std::exception& exception) {
        return fail(error, QString::fromUtf8(exception.what()));
    }
    qDebug() << "[OfdWriter::exportDualDocument] exported core fixed text layer:" << filePath;
    return true;
}

} // namespace OfdWriter
