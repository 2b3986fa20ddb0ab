/*
 * Answers questions about an OFD file and hands out its pages, with a fresh reader for each call
 * that opens one; exceptions end as a log line and an empty result. A page image comes from one of
 * two routes: materializePage counts the objects in the page's layers, decodes a sole upright
 * picture directly if it can, and otherwise renders at a dpi lowered to fit the size limits.
 * sourcePictures uses the same count but returns the stored bytes instead of pixels. The
 * rasteriser and the text extractor work on the caller's reader, and the count points into the
 * parsed layers, so both must stay alive while they are used.
 */
#include "doc-fileio/ofd/ofd_service.h"

#include "doc-fileio/ofd/native_path.h"
#include "doc-fileio/ofd/ofd_page_rasterizer.h"

#include "ofd/core/graphic_objects.h"
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/ofd_text_extractor.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kMinimumDpi = 72;
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerMm = 2.834645669291339;
constexpr double kDotsPerMeterPerDpi = 39.3700787;
// These two limits shape only the rendering in materializePage; renderPage and renderAllPages
// render at the requested dpi, raised to the minimum. An A4 page at 300 dpi, about 2480 x 3508
// pixels, stays under both.
constexpr double kLongestSideLimit = 4800.0;
constexpr double kPixelCountLimit = 16000000.0;
// A scale between this and 1 leaves the dpi alone, so a page a hair over a limit does not lose a
// whole dpi step to rounding down.
constexpr double kScaleThreshold = 0.999;
// Range for a dpi worked out from a stored picture. It may go below kMinimumDpi because nothing is
// rendered, and its lower end of 1 keeps later divisions by the dpi away from zero.
constexpr int kDirectDpiMin = 1;
constexpr int kDirectDpiMax = 1200;
constexpr double kCtmTolerance = 0.001;

// The program's limit for one decoded image: the image reader's allocation
// limit, which start-up sets to 512 MB.
std::uint64_t imageMemoryLimitBytes()
{
    // The limit is in megabytes, and the shift by 20 turns it into bytes: 512 gives 536870912.
    // Zero means "no limit" to Qt, so the renderer's default is used then and decoding stays
    // bounded.
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? std::uint64_t(megabytes) << 20 : ofd::render::OFDRenderer::kDefaultMaxImageBytes;
}

// Opens the file; objects the reader leaves out of a page are logged with
// the file they belong to, so a user's log says why a page lacks them.
void openReader(ofd::reader::OFDReader& reader, const QString& path)
{
    // Set before open, so that warnings raised while opening reach the log too. The handler keeps
    // its own copy of the path and does not depend on the caller's string.
    reader.setWarningHandler([path](const std::string& message) {
        qWarning().noquote() << QStringLiteral("[OfdService] %1 file=\"%2\"").arg(QString::fromStdString(message), path);
    });
    reader.open(doc::fileio::nativePath(path));
}

// The reason an entry point gives an empty result.
void logFailure(const QString& operation, const QString& reason, const QString& path)
{
    // One arg call with three strings fills the places in a single pass, so a "%1" inside a file
    // name or an error message is not taken for a placeholder.
    qWarning().noquote() << QStringLiteral("[OfdService] %1 failed: %2 file=\"%3\"").arg(operation, reason, path);
}

// Takes a zero-based index and names the page as people count: index 0 reads "page 1".
QString pageOperation(const char* operation, int pageIndex)
{
    return QStringLiteral("%1 page %2").arg(QLatin1String(operation)).arg(pageIndex + 1);
}

int atLeastMinimum(int dpi)
{
    return std::max(dpi, kMinimumDpi);
}

// Adding a half before the cast rounds positive values to the nearest whole number: 72 dpi is
// 2834.65 dots per metre and becomes 2835.
int dotsPerMeter(double dpi)
{
    return static_cast<int>(dpi * kDotsPerMeterPerDpi + 0.5);
}

// True when the picture is drawn without rotation, skew or mirroring, so that its own pixels can
// stand for what the page shows. A quarter turn fails on b and c, a mirrored picture on the sign
// of a or d.
bool isUprightImage(const ofd::core::ImageObject& image)
{
    // Without a CTM nothing turns the picture.
    if (!image.ctm)
        return true;
    const ofd::core::Matrix& m = *image.ctm;
    return std::abs(m.b) <= kCtmTolerance && std::abs(m.c) <= kCtmTolerance && m.a > 0.0 && m.d > 0.0;
}

// Text of the page for the has-text and text outputs; a failure here does
// not stop the page image.
void extractText(const ofd::reader::OFDReader& reader, std::size_t index, bool* hasText, QString* text)
{
    // Both outputs are optional. *text is assigned only after all runs are read, so an exception
    // from pageTexts can leave *hasText true and *text as the caller set it.
    try {
        const ofd::reader::OFDTextExtractor extractor(reader);
        const bool found = extractor.hasText(index);
        if (hasText)
            *hasText = found;
        if (text && found) {
            QStringList kept;
            for (const std::string& run : extractor.pageTexts(index)) {
                const QString value = QString::fromStdString(run);
                // Blank runs are dropped, but kept runs are not trimmed: "A ", "  " and "B" give
                // "A " and "B" on two lines.
                if (!value.trimmed().isEmpty())
                    kept.append(value);
            }
            *text = kept.join(QLatin1Char('\n'));
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("[OfdService] extract page text failed: %1").arg(QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("[OfdService] extract page text failed with unknown error");
    }
}

// The page's only image, decoded within the image memory limit: a larger
// JPEG is decoded reduced by a half, a quarter or an eighth, which its
// decoder does while it decodes; any other larger image is not decoded
// here, and the page is then rendered, which reports the image it leaves out.
QImage decodeDirectImage(const std::vector<std::uint8_t>& bytes, const ofd::core::ImageObject& image, int pageIndex,
                         const QString& path)
{
    // Sizes beyond the int range are refused here; the null image sends the caller on to
    // rendering.
    if (bytes.empty() || bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        return {};
    // Shares the vector's memory without copying, so the vector must outlive the buffer and the
    // reader. The decoded image has its own pixels and may be returned.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Taken from the picture's header, so the memory check can run before any pixels are
    // allocated.
    const QSize size = reader.size();
    // Counts four bytes per pixel, in 64 bits so that large sides do not overflow. With a 512 MB
    // limit 134217728 pixels fit: 12000 x 11000 passes, 12000 x 12000 does not.
    const auto fits = [limit = imageMemoryLimitBytes()](qint64 width, qint64 height) {
        return std::uint64_t(width) * std::uint64_t(height) * 4 <= limit;
    };
    // A size the header does not give is no reason to refuse; the read is tried and yields a null
    // image if it fails.
    if (!size.isValid() || fits(size.width(), size.height()))
        return reader.read();
    if (reader.format() != "jpeg")
        return {};
    // The decoder picks its factor from the whole-number ratio of the sizes
    // and allocates its rounded-up output before it scales to the size asked for.
    QSize reduced;
    // Tries the mildest reduction first: 20000 x 15000 pixels under 512 MB fit at a half, 10000 x
    // 7500. The check rounds up but the request rounds down, and both matter. For a width of 20001
    // the request is 10000, a ratio just above 2; asking for 10001 would give a ratio below 2, and
    // the decoder would start from full size.
    for (const int factor : {2, 4, 8}) {
        if (fits((size.width() + factor - 1) / factor, (size.height() + factor - 1) / factor)) {
            reduced = QSize(std::max(1, size.width() / factor), std::max(1, size.height() / factor));
            break;
        }
    }
    // Still unset when even an eighth is too large; the page is rendered instead.
    if (reduced.isEmpty())
        return {};
    reader.setScaledSize(reduced);
    QImage decoded = reader.read();
    if (!decoded.isNull()) {
        // The path is filled in last, so a percent sign followed by a digit in a file name cannot
        // swallow one of the numbers.
        qWarning().noquote() << QStringLiteral("[OfdService] page %1: image object %2 decoded reduced to %3x%4, its %5x%6 pixels exceed the image memory limit file=\"%7\"")
                                    .arg(pageIndex + 1)
                                    .arg(image.id)
                                    .arg(decoded.width())
                                    .arg(decoded.height())
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(path);
    }
    return decoded;
}

} // namespace

// Starts at 150 dpi on opaque white. The image limit is the one the direct decoding uses, so both
// routes to a page image obey the same bound. It is read once, here; a later change of the
// program's limit does not reach this object.
OFDPageRasterizer::OFDPageRasterizer(const ofd::reader::OFDReader& reader)
    : reader_(reader)
{
    options_.dpi = 150.0;
    options_.background = ofd::render::Rgba8{255, 255, 255, 255};
    options_.maxImageBytes = imageMemoryLimitBytes();
}

void OFDPageRasterizer::setDpi(double dpi)
{
    options_.dpi = dpi;
}

// The renderer is built from the options as they stand at the call, so setDpi takes effect with
// the next page.
std::vector<std::uint8_t> OFDPageRasterizer::renderPage(std::size_t pageIndex, int& width, int& height)
{
    ofd::render::OFDRenderer renderer(options_);
    return renderer.renderPage(reader_, pageIndex, width, height);
}

namespace OfdService {

// The dpi given here only labels the image; the pixel count comes from the rasteriser's own
// setting. Callers must set the same value with setDpi first, or the image claims a wrong physical
// size.
QImage renderPageImage(OFDPageRasterizer& rasterizer, std::size_t pageIndex, int dpi)
{
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = rasterizer.renderPage(pageIndex, width, height);
    if (width < 1 || height < 1 || pixels.empty())
        return {};
    // The inner QImage only wraps the vector's memory, which is gone when this function returns;
    // copy() gives the result its own pixels.
    QImage image = QImage(pixels.data(), width, height, width * 4, QImage::Format_RGBA8888).copy();
    // Raised to the minimum just as the callers raise it for setDpi, so a request for 50 is both
    // rendered and labelled at 72.
    const int dpm = dotsPerMeter(atLeastMinimum(dpi));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// Adds to the census and does not reset it, so a caller can sum over several layers. lastImage is
// a plain pointer into these objects and is valid only as long as they live. Null entries are
// skipped, and an object type without a case leaves the census unchanged.
void countPageObjects(const std::vector<std::shared_ptr<ofd::core::GraphicBase>>& objects, PageObjectCensus& census)
{
    for (const auto& object : objects) {
        if (!object)
            continue;
        switch (object->type()) {
        case ofd::core::GraphicType::Text:
        case ofd::core::GraphicType::Path:
            census.hasTextOrPath = true;
            break;
        case ofd::core::GraphicType::Image:
            ++census.imageCount;
            census.lastImage = static_cast<const ofd::core::ImageObject*>(object.get());
            break;
        // Blocks can nest, so their children are counted as if they lay on the page itself. A
        // picture beside a block that holds one path gives imageCount 1 and hasTextOrPath true,
        // which rules out the direct route.
        case ofd::core::GraphicType::PageBlock:
            countPageObjects(static_cast<const ofd::core::PageBlock&>(*object).children, census);
            break;
        }
    }
}

int pageCount(const QString& path)
{
    if (path.isEmpty())
        return 0;
    // A file that cannot be opened counts no pages.
    try {
        ofd::reader::OFDReader reader;
        openReader(reader, path);
        // Capped before the cast, so a count beyond the int range cannot turn negative.
        return static_cast<int>(std::min<std::size_t>(reader.pageCount(), std::size_t(std::numeric_limits<int>::max())));
    } catch (const std::exception& error) {
        logFailure(QStringLiteral("count pages"), QString::fromUtf8(error.what()), path);
    } catch (...) {
        logFailure(QStringLiteral("count pages"), QStringLiteral("unknown error"), path);
    }
    return 0;
}

bool hasTextContent(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Unreadable files and pages carry no text we could offer.
    try {
        ofd::reader::OFDReader reader;
        openReader(reader, path);
        const ofd::reader::OFDTextExtractor extractor(reader);
        // Stops at the first page with text, so only a file without any is searched to its end. An
        // exception on one page ends the whole search with false; later pages are not looked at.
        for (std::size_t i = 0; i < reader.pageCount(); ++i) {
            if (extractor.hasText(i))
                return true;
        }
    } catch (const std::exception& error) {
        logFailure(QStringLiteral("look for text"), QString::fromUtf8(error.what()), path);
    } catch (...) {
        logFailure(QStringLiteral("look for text"), QStringLiteral("unknown error"), path);
    }
    return false;
}

QImage renderPage(const QString& path, int pageIndex, int dpi)
{
    // Rejected before the file is opened, and without a log line. A negative index must not get
    // further, since the cast to size_t would make it huge.
    if (pageIndex < 0 || path.isEmpty())
        return {};
    try {
        ofd::reader::OFDReader reader;
        openReader(reader, path);
        if (std::size_t(pageIndex) >= reader.pageCount())
            return {};
        OFDPageRasterizer rasterizer(reader);
        rasterizer.setDpi(atLeastMinimum(dpi));
        return renderPageImage(rasterizer, std::size_t(pageIndex), dpi);
    } catch (const std::exception& error) {
        logFailure(pageOperation("render", pageIndex), QString::fromUtf8(error.what()), path);
    } catch (...) {
        logFailure(pageOperation("render", pageIndex), QStringLiteral("unknown error"), path);
    }
    return {};
}

// Gives the pages from the first one on. The list may be shorter than the document, when the
// caller cancels or a page yields no image, but entry i is then still page i. An exception empties
// the list.
QList<QImage> renderAllPages(const QString& path, int dpi, const std::function<bool()>& isCancelled)
{
    QList<QImage> pages;
    if (path.isEmpty())
        return pages;
    try {
        ofd::reader::OFDReader reader;
        openReader(reader, path);
        const std::size_t count = reader.pageCount();
        if (count == 0)
            return pages;
        OFDPageRasterizer rasterizer(reader);
        rasterizer.setDpi(atLeastMinimum(dpi));
        pages.reserve(qsizetype(count));
        for (std::size_t i = 0; i < count; ++i) {
            // Asked once before each page, so a cancel takes effect between pages and keeps the
            // ones already done.
            if (isCancelled && isCancelled())
                break;
            QImage image = renderPageImage(rasterizer, i, dpi);
            // Ends the loop rather than skipping the page, which would shift every later page to a
            // wrong index.
            if (image.isNull())
                break;
            pages.append(std::move(image));
        }
    } catch (const std::exception& error) {
        logFailure(QStringLiteral("render all pages"), QString::fromUtf8(error.what()), path);
        // Pages rendered before the exception are dropped, so a caller cannot take them for a
        // cancelled run.
        pages.clear();
    } catch (...) {
        logFailure(QStringLiteral("render all pages"), QStringLiteral("unknown error"), path);
        pages.clear();
    }
    return pages;
}

// Scales the first page to fit a square, up as well as down: 2000 x 1000 pixels with a largest
// side of 200 become 200 x 100. Going through materializePage lets a scanned page use its stored
// picture instead of being rendered.
QImage renderThumbnail(const QString& path, int largestSide, int dpi)
{
    if (largestSide <= 0 || path.isEmpty())
        return {};
    const OfdMaterializedPage page = materializePage(path, 0, dpi, nullptr, nullptr);
    if (page.image.isNull())
        return {};
    return page.image.scaled(largestSide, largestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Produces one page's image with its dpi and size in points. The optional outputs are reset before
// any early return, so the caller never reads values from an earlier page. They are filled
// independently of the image: text found on the page is kept even if drawing the page fails
// afterwards.
OfdMaterializedPage materializePage(const QString& path, int pageIndex, int requestedDpi, bool* hasText, QString* text)
{
    OfdMaterializedPage result;
    if (hasText)
        *hasText = false;
    if (text && !text->isNull())
        *text = QString();
    if (pageIndex < 0 || path.isEmpty())
        return result;

    try {
        ofd::reader::OFDReader reader;
        openReader(reader, path);
        if (std::size_t(pageIndex) >= reader.pageCount())
            return result;
        const std::size_t index = std::size_t(pageIndex);

        // Runs before the layers are parsed and catches its own exceptions, so neither text nor
        // image can spoil the other.
        if (hasText || text)
            extractText(reader, index, hasText, text);

        const ofd::core::Box box = reader.pageEntry(index).physicalBox;
        const bool hasPageSize = box.width > 0.0 && box.height > 0.0;
        // Millimetres to points: 210 mm become 595.28. Without a positive box the size stays at -1
        // until an image supplies it further down.
        if (hasPageSize) {
            result.pageWidthPt = box.width * kPointsPerMm;
            result.pageHeightPt = box.height * kPointsPerMm;
        }

        QElapsedTimer timer;
        timer.start();
        // The census points into these layers; they live until the page is done.
        const std::vector<ofd::core::Layer> layers = reader.parsePage(index);
        PageObjectCensus census;
        for (const ofd::core::Layer& layer : layers)
            countPageObjects(layer.objects, census);

        QImage direct;
        // The picture may replace the page only when it is all the page shows. With any text, path
        // or second image the page has to be rendered, or those would be missing from the result.
        if (census.imageCount == 1 && !census.hasTextOrPath && census.lastImage && isUprightImage(*census.lastImage)) {
            // The byte vector is a temporary that lives until the call returns, which is as long
            // as the decoder reads from it.
            direct = decodeDirectImage(reader.loadMultiMediaBytes(census.lastImage->resourceId), *census.lastImage,
                                       pageIndex, path);
        }

        if (!direct.isNull()) {
            const int w = direct.width();
            const int h = direct.height();
            const double bw = census.lastImage->boundary.width;
            const double bh = census.lastImage->boundary.height;
            double dpiX = 0.0;
            double dpiY = 0.0;
            // The resolution follows from how large the picture is drawn: 2480 pixels across 210
            // mm are 299.96 dpi. The record holds a single value, the mean of both axes.
            if (bw > 0.0 && bh > 0.0) {
                dpiX = w * kMmPerInch / bw;
                dpiY = h * kMmPerInch / bh;
                const double estimate = (dpiX > 0.0 && dpiY > 0.0) ? (dpiX + dpiY) / 2.0 : std::max(dpiX, dpiY);
                // A tiny boundary can give an enormous estimate; the cap at 1e9 keeps the rounded
                // value inside int before the clamp.
                result.dpi = std::clamp(static_cast<int>(std::lround(std::min(estimate, 1e9))), kDirectDpiMin, kDirectDpiMax);
            } else {
                result.dpi = atLeastMinimum(requestedDpi);
            }
            // The image keeps a separate resolution for each axis, so a picture with unequal
            // horizontal and vertical density retains its proportions; result.dpi cannot express
            // that.
            if (bw > 0.0 && bh > 0.0 && dpiX > 0.0 && dpiY > 0.0) {
                direct.setDotsPerMeterX(static_cast<int>(std::lround(std::min(dpiX * kDotsPerMeterPerDpi, 1e9))));
                direct.setDotsPerMeterY(static_cast<int>(std::lround(std::min(dpiY * kDotsPerMeterPerDpi, 1e9))));
            } else {
                direct.setDotsPerMeterX(dotsPerMeter(atLeastMinimum(result.dpi)));
                direct.setDotsPerMeterY(dotsPerMeter(atLeastMinimum(result.dpi)));
            }
            // The document gives no page size, so the picture sets it: 1240 pixels at 150 dpi are
            // 595.2 points. result.dpi is at least 1 here.
            if (!hasPageSize) {
                result.pageWidthPt = w * 72.0 / result.dpi;
                result.pageHeightPt = h * 72.0 / result.dpi;
            }
            result.directImage = true;
            result.image = direct;
            qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] materializer.ofd.directImage page=%1 elapsedMs=%2 image=%3x%4 dpi=%5 path=\"%6\"")
                                     .arg(pageIndex)
                                     .arg(timer.elapsed())
                                     .arg(w)
                                     .arg(h)
                                     .arg(result.dpi)
                                     .arg(path);
            return result;
        }

        // Reached when the page is not a single picture, or when that picture gave no image.
        int dpi = atLeastMinimum(requestedDpi);
        if (hasPageSize) {
            // The size the page would have at this dpi, worked out before rendering so that no
            // oversized image is allocated first.
            const double pixelWidth = box.width * dpi / kMmPerInch;
            const double pixelHeight = box.height * dpi / kMmPerInch;
            if (pixelWidth > 0.0 && pixelHeight > 0.0) {
                // The stricter limit wins. A4 at 600 dpi is about 4961 x 7016 pixels: the side
                // limit gives 0.684, the pixel limit 0.678, and the dpi becomes 406.
                double scale = 1.0;
                const double larger = std::max(pixelWidth, pixelHeight);
                if (larger > kLongestSideLimit)
                    scale = std::min(1.0, kLongestSideLimit / larger);
                if (pixelWidth * pixelHeight > kPixelCountLimit)
                    scale = std::min(scale, std::sqrt(kPixelCountLimit / (pixelWidth * pixelHeight)));
                // Rounding down keeps the result under the limits, but the minimum dpi outranks
                // them: a page 2000 mm long is drawn at 72 dpi with 5669 pixels, although that
                // exceeds the side limit.
                if (scale < kScaleThreshold)
                    dpi = atLeastMinimum(static_cast<int>(std::floor(scale * dpi)));
            }
        }
        OFDPageRasterizer rasterizer(reader);
        rasterizer.setDpi(dpi);
        const QImage rendered = renderPageImage(rasterizer, index, dpi);
        // A null rendering returns the record with the page size it may already hold; an exception
        // returns a fresh one.
        if (rendered.isNull())
            return result;
        result.image = rendered;
        result.dpi = dpi;
        // Divides by the dpi really rendered, not the requested one, since the pixel count belongs
        // to the former.
        if (!hasPageSize) {
            result.pageWidthPt = rendered.width() * 72.0 / dpi;
            result.pageHeightPt = rendered.height() * 72.0 / dpi;
        }
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] materializer.ofd.renderedControlled page=%1 dpi=%2 requestedDpi=%3 image=%4x%5 path=\"%6\"")
                                 .arg(pageIndex)
                                 .arg(dpi)
                                 .arg(requestedDpi)
                                 .arg(rendered.width())
                                 .arg(rendered.height())
                                 .arg(path);
        return result;
    } catch (const std::exception& error) {
        logFailure(pageOperation("materialize", pageIndex), QString::fromUtf8(error.what()), path);
    } catch (...) {
        logFailure(pageOperation("materialize", pageIndex), QStringLiteral("unknown error"), path);
    }
    // Any failure to read or draw the page gives the empty record.
    return OfdMaterializedPage{};
}

// The result has one entry per requested page, in the same order, and repeated pages are looked up
// again. Entries stay empty for invalid indexes and for pages that do not qualify.
QList<std::optional<OfdSourcePicture>> sourcePictures(const QString& path, const QList<int>& pages)
{
    QList<std::optional<OfdSourcePicture>> pictures(pages.size());
    // A request without any usable index returns before the file is opened.
    if (path.isEmpty() || std::none_of(pages.cbegin(), pages.cend(), [](int page) { return page >= 0; }))
        return pictures;
    try {
        ofd::reader::OFDReader reader;
        openReader(reader, path);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const int pageIndex = pages.at(i);
            if (pageIndex < 0 || std::size_t(pageIndex) >= reader.pageCount())
                continue;
            const std::size_t index = std::size_t(pageIndex);
            const ofd::core::Box box = reader.pageEntry(index).physicalBox;
            const std::vector<ofd::core::Layer> layers = reader.parsePage(index);
            PageObjectCensus census;
            for (const ofd::core::Layer& layer : layers)
                countPageObjects(layer.objects, census);
            // The test materializePage uses for its direct route, plus a real page size, because
            // the placement below is meaningless without one.
            if (census.imageCount != 1 || census.hasTextOrPath || !census.lastImage || !isUprightImage(*census.lastImage)
                || !(box.width > 0.0 && box.height > 0.0))
                continue;
            const ofd::core::ImageObject& image = *census.lastImage;
            const std::vector<std::uint8_t> bytes = reader.loadMultiMediaBytes(image.resourceId);
            if (bytes.empty() || bytes.size() > std::size_t(std::numeric_limits<int>::max()))
                continue;
            OfdSourcePicture picture;
            // A deep copy, unlike in decodeDirectImage: the picture leaves this function, while
            // the vector ends with the loop pass.
            picture.bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            QBuffer buffer(&picture.bytes);
            buffer.open(QIODevice::ReadOnly);
            // Only the format and the size are asked for; the pixels are not decoded.
            QImageReader probe(&buffer);
            const QByteArray format = probe.format();
            picture.pixelSize = probe.size();
            // The suffix follows what the bytes are found to be, not a name in the file. Any other
            // format leaves it empty, and the page is skipped.
            if (format == "jpeg" || format == "jpg")
                picture.suffix = QStringLiteral(".jpg");
            else if (format == "png" || format == "bmp")
                picture.suffix = QLatin1Char('.') + QString::fromLatin1(format);
            if (picture.suffix.isEmpty() || !picture.pixelSize.isValid())
                continue;
            picture.pageWidthMm = box.width;
            picture.pageHeightMm = box.height;
            // Where the renderer draws it: the boundary, or the unit square
            // its upright CTM maps into the boundary's space.
            picture.x = image.boundary.x + (image.ctm ? image.ctm->e : 0.0);
            picture.y = image.boundary.y + (image.ctm ? image.ctm->f : 0.0);
            // Under an upright CTM, a and d are the drawn width and height: a = 210 and d = 297
            // cover an A4 page whatever size the boundary has. Without one the picture fills its
            // boundary.
            picture.width = image.ctm ? image.ctm->a : image.boundary.width;
            picture.height = image.ctm ? image.ctm->d : image.boundary.height;
            // A picture with no extent leaves its entry empty.
            if (picture.width > 0.0 && picture.height > 0.0)
                pictures[i] = std::move(picture);
        }
    } catch (const std::exception& error) {
        // An exception on one page discards the pictures already found, but the list keeps its
        // length, so callers can still index it by request.
        logFailure(QStringLiteral("read source pictures"), QString::fromUtf8(error.what()), path);
        return QList<std::optional<OfdSourcePicture>>(pages.size());
    } catch (...) {
        logFailure(QStringLiteral("read source pictures"), QStringLiteral("unknown error"), path);
        return QList<std::optional<OfdSourcePicture>>(pages.size());
    }
    return pictures;
}

} // namespace OfdService
