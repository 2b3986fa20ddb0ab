/*
 * Exports raster pages, a Document and image-plus-text pages to OFD through OfdWriter, then reads
 * the results back to check them. Two routes lead back: OfdService gives page counts, images and
 * extracted text, while openOfd and placementOf use the lower-level OFDReader for boxes in
 * millimetres. Small builders at the top make the input images. The tests share no state, since
 * each works in temporary directories of its own, but order matters inside a test, where later
 * exports may reuse the same path, error string or growing document.
 */
#include "doc-fileio/ofd/native_path.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/ofd/ofd_writer.h"

#include "doc-convert-core/core/positioned_text.h"
#include "doc-convert-core/core/status.h"
#include "doc-domain/document/document.h"
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/ofd_text_extractor.h"

#include "ofd_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

using namespace doc::fileio;

namespace {

// Grey blocks of 16 x 16 pixels: a grey JPEG at quality 100 keeps them exactly.
QImage blockPage(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        // Integer division keeps the grey constant within a block, and the seed shifts every block
        // so that pages differ. With seed 1, pixel (40, 20) lies in block (2, 1) and gets 2*37 +
        // 1*11 + 53 = 138.
        for (int x = 0; x < width; ++x)
            line[x] = uchar(((x / 16) * 37 + (y / 16) * 11 + seed * 53) % 256);
    }
    // 11811 dots per metre is 300 dpi (11811 * 0.0254 = 299.9994).
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    return image;
}

// The caller owns the reader. It exposes page boxes and text objects, which the rendered pages
// from OfdService do not show.
std::unique_ptr<ofd::reader::OFDReader> openOfd(const QString& path)
{
    auto reader = std::make_unique<ofd::reader::OFDReader>();
    reader->open(doc::fileio::nativePath(path));
    return reader;
}

// Both boxes are in millimetres, so tests can compare them with pixels * 25.4 / dpi or points *
// 25.4 / 72.
struct ImagePlacement {
    ofd::core::Box page;
    ofd::core::Box image;
};

// Takes the page size from the page entry and the image box from the parsed objects. If a page
// held several images the last one would win, so this suits pages with a single image.
ImagePlacement placementOf(const QString& path, std::size_t pageIndex)
{
    const auto reader = openOfd(path);
    ImagePlacement placement;
    placement.page = reader->pageEntry(pageIndex).physicalBox;
    for (const auto& layer : reader->parsePage(pageIndex)) {
        for (const auto& object : layer.objects) {
            if (object->type() == ofd::core::GraphicType::Image)
                placement.image = object->boundary;
        }
    }
    return placement;
}

QImage sized(int width, int height, int dotsPerMeterX = 0, int dotsPerMeterY = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.setDotsPerMeterX(dotsPerMeterX);
    image.setDotsPerMeterY(dotsPerMeterY);
    return image;
}

// Packs an image as the 24-bit RGB buffer that the dual-layer export takes, with the same dpi on
// both axes.
doc::convert::PageImage pageImageOf(const QImage& source, double dpi = 100.0)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    doc::convert::PageImage page;
    page.width = rgb.width();
    page.height = rgb.height();
    page.dpiX = dpi;
    page.dpiY = dpi;
    page.pixelFormat = doc::convert::Rgb24;
    // QImage pads rows to four bytes, so the stride can exceed width * 3: a row 10 pixels wide has
    // 30 bytes of colour but a stride of 32. The copy below uses sizeInBytes, which includes that
    // padding, so buffer and stride agree.
    page.stride = int(rgb.bytesPerLine());
    page.ownedPixels.assign(rgb.constBits(), rgb.constBits() + rgb.sizeInBytes());
    return page;
}

} // namespace

// Two A4 pages at 300 dpi through an image OFD and back.
TEST(OfdExport, ImagePagesRoundTripPixelForPixel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.ofd"));
    // Each entry is image, dpi, then page width and height in points; -1 means no size in points,
    // so the page size follows from pixels and dpi.
    const QList<OfdWriter::RasterPage> pages = {{blockPage(2480, 3508, 1), 300, -1, -1}, {blockPage(2480, 3508, 2), 300, -1, -1}};
    QString error;
    ASSERT_TRUE(OfdWriter::exportImages(pages, path, 100, &error)) << error.toStdString();
    EXPECT_EQ(ofdtest::malformedXmlEntries(path, dir.path()), QStringList());
    ASSERT_EQ(OfdService::pageCount(path), 2);
    for (int i = 0; i < 2; ++i) {
        // The 150 dpi asked for here must not matter: a page that is just one image comes back as
        // stored, at 300 dpi and full pixel size.
        const OfdMaterializedPage page = OfdService::materializePage(path, i, 150);
        ASSERT_TRUE(page.directImage) << i;
        EXPECT_EQ(page.dpi, 300);
        ASSERT_EQ(page.image.size(), QSize(2480, 3508));
        EXPECT_EQ(page.image.convertToFormat(QImage::Format_Grayscale8), pages[i].image) << "page " << i;
        EXPECT_NEAR(page.pageWidthPt, 2480 * 72.0 / 300, 0.01);
    }
    const ImagePlacement placement = placementOf(path, 1);
    // 2480 * 25.4 / 300 = 209.97 mm and 3508 * 25.4 / 300 = 297.01 mm. The image fills the page,
    // so its box starts at exactly 0, 0.
    EXPECT_NEAR(placement.page.width, 209.97, 0.01);
    EXPECT_NEAR(placement.page.height, 297.01, 0.01);
    EXPECT_EQ(placement.image.x, 0.0);
    EXPECT_EQ(placement.image.y, 0.0);
}

// Pins down where the page size comes from: both point sizes if given, else the pixels at the
// explicit dpi, else at the image's own resolution, else at 200 dpi.
TEST(OfdExport, PageSizeFromPointsPixelsAndResolution)
{
    struct Case {
        QString name;
        OfdWriter::RasterPage page;
        double widthMm;
        double heightMm;
        ofd::core::Box image;
    };
    // An explicit dpi is held within 72 to 1200, so 720 pixels at 50 dpi give 720 / 72 = 10
    // inches, or 254 mm. Ten dots per metre, about 0.25 dpi, counts as no resolution. If one axis
    // alone is usable it serves for both; two usable axes are averaged, so 300 and 96 dpi give
    // 198, and 198 pixels make one inch. A square image on A4 keeps its shape and is centred: (297
    // - 210) / 2 = 43.5 mm from the top. A width in points without a height is ignored.
    const std::vector<Case> cases = {
        {QStringLiteral("image 300 dpi"), {sized(600, 300, 11811, 11811), 0, -1, -1}, 50.8, 25.4, {0, 0, 50.8, 25.4}},
        {QStringLiteral("dpi 50 -> 72"), {sized(720, 360), 50, -1, -1}, 254, 127, {0, 0, 254, 127}},
        {QStringLiteral("dpi 5000 -> 1200"), {sized(1200, 600), 5000, -1, -1}, 25.4, 12.7, {0, 0, 25.4, 12.7}},
        {QStringLiteral("no dpi anywhere -> 200"), {sized(200, 400, 10, 10), 0, -1, -1}, 25.4, 50.8, {0, 0, 25.4, 50.8}},
        {QStringLiteral("one axis only"), {sized(300, 300, 11811, 10), 0, -1, -1}, 25.4, 25.4, {0, 0, 25.4, 25.4}},
        {QStringLiteral("axes averaged"), {sized(198, 198, 11811, 3780), 0, -1, -1}, 25.4, 25.4, {0, 0, 25.4, 25.4}},
        {QStringLiteral("A4 points, square image"), {sized(1000, 1000), 300, 595.2756, 841.8898}, 210, 297, {0, 43.5, 210, 210}},
        {QStringLiteral("half the points"), {sized(100, 100), 100, 595, -1}, 25.4, 25.4, {0, 0, 25.4, 25.4}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.ofd"));
        QString error;
        ASSERT_TRUE(OfdWriter::exportImages({c.page}, path, 90, &error)) << c.name.toStdString() << error.toStdString();
        const ImagePlacement placement = placementOf(path, 0);
        EXPECT_NEAR(placement.page.width, c.widthMm, 0.01) << c.name.toStdString();
        EXPECT_NEAR(placement.page.height, c.heightMm, 0.01) << c.name.toStdString();
        EXPECT_NEAR(placement.image.y, c.image.y, 0.01) << c.name.toStdString();
        EXPECT_NEAR(placement.image.width, c.image.width, 0.01) << c.name.toStdString();
        EXPECT_NEAR(placement.image.height, c.image.height, 0.01) << c.name.toStdString();
    }
}

TEST(OfdExport, FailuresCancellationAndProgress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ofd"));
    QString error;
    EXPECT_FALSE(OfdWriter::exportImages(QList<OfdWriter::RasterPage>{}, path, 90, &error));
    EXPECT_EQ(error, QStringLiteral("无页面可导出"));

    // The default-constructed middle entry has a null image. The message counts pages from 1, and
    // no file may appear even though the first page is good, so images are checked before output
    // begins.
    const QList<OfdWriter::RasterPage> withNull = {{sized(10, 10), 100, -1, -1}, {}, {sized(10, 10), 100, -1, -1}};
    EXPECT_FALSE(OfdWriter::exportImages(withNull, path, 90, &error));
    EXPECT_EQ(error, QStringLiteral("第 2 页无法读取图像"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The error pointer is optional; a failing export must cope with null.
    EXPECT_FALSE(OfdWriter::exportImages(withNull, path, 90, nullptr));

    // Cancelled before the third page of the second pass: two pages written.
    QList<OfdWriter::RasterPage> five;
    for (int i = 0; i < 5; ++i)
        five.append({sized(20, 20), 100, -1, -1});
    // The callback is asked once per page in each of two passes. Calls 1 to 5 cover the first
    // pass, 6 and 7 let two pages through, and call 8 stops the third. Only call 8 answers true,
    // so the exporter has to act on it at once.
    int asked = 0;
    OfdWriter::WriteOptions options;
    options.isCancelled = [&asked] { return ++asked == 8; };
    EXPECT_FALSE(OfdWriter::exportImages(five, path, 90, &error, options));
    EXPECT_EQ(error, QStringLiteral("导出已取消"));
    // Cancelling leaves a readable file holding the pages finished so far.
    EXPECT_EQ(OfdService::pageCount(path), 2);

    QList<QPair<int, int>> progress;
    // Clearing the callback turns cancellation off before the options are reused.
    options.isCancelled = {};
    options.progress = [&progress](int current, int total) { progress.append({current, total}); };
    ASSERT_TRUE(OfdWriter::exportImages(five.mid(0, 2), path, 90, &error, options));
    // Progress counts both passes, so two pages give a total of 4, with one report per step.
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

// Grows one document step by step: two good pages first, then a page without resolution, then one
// without an image. Page numbers in the expected messages depend on this order.
TEST(OfdExport, LegacyDocumentPages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.ofd"));
    Document document;
    Page fromStore;
    fromStore.setCurrentImage(sized(400, 200));
    fromStore.setDpi(100);
    document.addPageSilent(fromStore);
    Page withPoints;
    withPoints.setCurrentImage(sized(100, 100));
    withPoints.setPageSizePoints(QSizeF(144, 72));
    document.addPageSilent(withPoints);

    QString error;
    int reports = 0;
    OfdWriter::WriteOptions options;
    options.progress = [&reports](int, int total) { EXPECT_EQ(total, 4); ++reports; };
    ASSERT_TRUE(OfdWriter::exportDocument(&document, path, 85, &error, options)) << error.toStdString();
    EXPECT_EQ(reports, 4);
    // 400 pixels at 100 dpi are 4 inches, or 101.6 mm.
    EXPECT_NEAR(placementOf(path, 0).page.width, 101.6, 0.01);
    const ImagePlacement second = placementOf(path, 1);
    // 144 x 72 points make a page of 50.8 x 25.4 mm. The square image is fitted to the height,
    // 25.4 mm, and centred across: (50.8 - 25.4) / 2 = 12.7 mm.
    EXPECT_NEAR(second.page.width, 50.8, 0.01);
    EXPECT_NEAR(second.image.x, 12.7, 0.01);
    EXPECT_NEAR(second.image.width, 25.4, 0.01);

    Page noSize;
    noSize.setCurrentImage(sized(10, 10));
    noSize.setDpi(0);
    document.addPageSilent(noSize);
    EXPECT_FALSE(OfdWriter::exportDocument(&document, path, 85, &error));
    EXPECT_EQ(error, QStringLiteral("第 3 页缺少必要的页面信息，无法生成 OFD。"));

    // Page 3 still lacks its resolution, yet the error now names page 4: an unreadable image
    // anywhere is reported ahead of missing page information.
    Page empty;
    document.addPageSilent(empty);
    EXPECT_FALSE(OfdWriter::exportDocument(&document, path, 85, &error));
    EXPECT_EQ(error, QStringLiteral("第 4 页无法读取图像"));
    EXPECT_FALSE(OfdWriter::exportDocument(nullptr, path, 85, &error));
    EXPECT_EQ(error, QStringLiteral("无页面可导出"));
}

// Fully transparent pixels carry black as their colour, so merely dropping the alpha channel would
// give a grey value near 0. The limit of 250 rather than 255 leaves room for lossy compression.
TEST(OfdExport, TransparencyIsLaidOnWhite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alpha.ofd"));
    QImage transparent(64, 64, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    ASSERT_TRUE(OfdWriter::exportImages({{transparent, 100, -1, -1}}, path, 95));
    const OfdMaterializedPage page = OfdService::materializePage(path, 0, 100);
    ASSERT_TRUE(page.directImage);
    EXPECT_GT(qGray(page.image.pixel(32, 32)), 250);
}

// A dual-layer page looks like its scan, and its text sits where the lines were found.
TEST(OfdExport, DualLayerPagesCarryHiddenTextInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dual.ofd"));
    QImage scan(1000, 500, QImage::Format_RGB32);
    scan.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting is finished
    // before the image is copied below.
    QPainter(&scan).fillRect(100, 200, 400, 40, QColor(40, 40, 40));
    doc::convert::PositionedTextDocument document;
    doc::convert::PositionedTextPage page;
    page.image = pageImageOf(scan, 254.0);
    // Four lines go in and two must come out: outer spaces are trimmed here, while the blank line
    // and the zero-width one are dropped.
    page.lines.push_back({"  你好 world  ", 100, 200, 400, 40});
    page.lines.push_back({"   ", 10, 10, 100, 20});
    page.lines.push_back({"zero width", 10, 10, 0, 20});
    page.lines.push_back({"ab😀", 600, 300, 90, 30});
    document.pages.push_back(page);
    QString error;
    ASSERT_TRUE(OfdWriter::exportDualDocument(document, path, 92, &error)) << error.toStdString();
    EXPECT_EQ(ofdtest::malformedXmlEntries(path, dir.path()), QStringList());

    bool hasText = false;
    QString text;
    // Rendering at the scan's own 254 dpi gives the same pixel size, which the comparison below
    // needs. The page holds text besides its image, so it is rendered and not handed back as a
    // direct image.
    const OfdMaterializedPage rendered = OfdService::materializePage(path, 0, 254, &hasText, &text);
    EXPECT_TRUE(hasText);
    EXPECT_EQ(text, QStringLiteral("你好 world\nab😀"));
    EXPECT_FALSE(rendered.directImage);
    ASSERT_EQ(rendered.image.size(), scan.size());
    EXPECT_LT(ofdtest::meanDifference(rendered.image, scan), 2.0);

    // 0.1 mm per pixel: the first line's box is 10..50 mm across, 20..24 mm down.
    const auto reader = openOfd(path);
    std::vector<const ofd::core::TextObject*> texts;
    // The pointers in texts refer to objects owned by layers, so layers must outlive them.
    const auto layers = reader->parsePage(0);
    for (const auto& object : layers.at(0).objects) {
        if (object->type() == ofd::core::GraphicType::Text)
            texts.push_back(static_cast<const ofd::core::TextObject*>(object.get()));
    }
    ASSERT_EQ(texts.size(), 2u);
    const ofd::core::TextObject& first = *texts[0];
    // The size is 0.85 of the 4 mm line height, and the text origin sits at the bottom left of the
    // box.
    EXPECT_NEAR(first.size, 3.4, 1e-4);
    EXPECT_NEAR(first.boundary.x + first.textCodes[0].x, 10.0, 1e-4);
    EXPECT_NEAR(first.boundary.y + first.textCodes[0].y, 24.0, 1e-4);
    // The trimmed text has 8 characters, counting the inner space, and each gets an equal share of
    // the width: 40 mm / 8 = 5 mm. There is an advance for the last character too.
    ASSERT_EQ(first.textCodes[0].deltaX.size(), 8u);
    EXPECT_NEAR(first.textCodes[0].deltaX[0], 5.0, 1e-4);
    const ofd::core::TextObject& second = *texts[1];
    // The emoji counts as one character although UTF-16 needs two units for it: 9 mm / 3 = 3 mm,
    // where counting units would give 2.25.
    ASSERT_EQ(second.textCodes[0].deltaX.size(), 3u);
    EXPECT_NEAR(second.textCodes[0].deltaX[2], 3.0, 1e-4);
    EXPECT_EQ(second.textCodes[0].text, "ab😀");
}

TEST(OfdExport, DualLayerFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dual.ofd"));
    QString error;
    EXPECT_FALSE(OfdWriter::exportDualDocument(doc::convert::PositionedTextDocument{}, path, 92, &error));
    EXPECT_EQ(error, QStringLiteral("无页面可导出"));

    // Wraps one image in a single-page document without lines; the image decides whether the
    // export can succeed.
    const auto failing = [](doc::convert::PageImage image) {
        doc::convert::PositionedTextDocument document;
        doc::convert::PositionedTextPage page;
        page.image = std::move(image);
        document.pages.push_back(page);
        return document;
    };
    doc::convert::PageImage noFormat = pageImageOf(sized(10, 10));
    noFormat.pixelFormat = 0;
    doc::convert::PageImage noDpi = pageImageOf(sized(10, 10));
    noDpi.dpiX = 0;
    doc::convert::PageImage shortBuffer = pageImageOf(sized(10, 10));
    // Half the bytes remain while height and stride still describe the full image, so the size
    // check has to compare them.
    shortBuffer.ownedPixels.resize(shortBuffer.ownedPixels.size() / 2);
    for (const doc::convert::PageImage& image : {noFormat, noDpi, shortBuffer}) {
        EXPECT_FALSE(OfdWriter::exportDualDocument(failing(image), path, 92, &error));
        EXPECT_EQ(error, QStringLiteral("第 1 页没有可写出的页面图像"));
    }

    // Here the image is valid, so the failure comes from the page source: two pages are announced
    // but index 1 does not exist. The status message must reach the caller unchanged, and the page
    // already written stays readable.
    const doc::convert::PositionedTextDocument one = failing(pageImageOf(sized(10, 10)));
    EXPECT_FALSE(OfdWriter::exportDualDocument(
        2, [&one](std::size_t index, doc::convert::PositionedTextPage* target) {
            if (index >= one.pages.size() || !target)
                return doc::convert::Status::failure(1, "fixed text layer page index is out of range");
            *target = one.pages[index];
            return doc::convert::Status::success();
        },
        path, 92, &error));
    EXPECT_EQ(error, QStringLiteral("fixed text layer page index is out of range"));
    EXPECT_EQ(OfdService::pageCount(path), 1);
}

// Users keep their documents under Chinese file and folder names.
TEST(OfdExport, ChineseFileNamesExportOpenAndRender)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("发票 2024"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString images = folder + QStringLiteral("/扫描件.ofd");
    // The suffix is in capitals, so the calls on this path also cover a name that does not end in
    // lower-case .ofd.
    const QString dual = folder + QStringLiteral("/双层文件.OFD");
    QString error;
    ASSERT_TRUE(OfdWriter::exportImages({{blockPage(160, 240, 3), 100, -1, -1}}, images, 95, &error)) << error.toStdString();
    doc::convert::PositionedTextDocument document;
    doc::convert::PositionedTextPage page;
    page.image = pageImageOf(sized(200, 100));
    page.lines.push_back({"合计金额", 20, 20, 120, 30});
    document.pages.push_back(page);
    ASSERT_TRUE(OfdWriter::exportDualDocument(document, dual, 92, &error)) << error.toStdString();

    EXPECT_EQ(OfdService::pageCount(images), 1);
    // 100 dpi matches the exported resolution, and the page comes back at its original 160 x 240
    // pixels.
    const OfdMaterializedPage scan = OfdService::materializePage(images, 0, 100);
    EXPECT_TRUE(scan.directImage);
    EXPECT_EQ(scan.image.size(), QSize(160, 240));
    EXPECT_FALSE(OfdService::renderPage(images, 0, 72).isNull());
    EXPECT_EQ(OfdService::renderAllPages(images, 72).size(), 1);
    EXPECT_FALSE(OfdService::renderThumbnail(images, 64, 72).isNull());

    EXPECT_TRUE(OfdService::hasTextContent(dual));
    QString text;
    // The hasText argument may be null when only the text is wanted.
    EXPECT_FALSE(OfdService::materializePage(dual, 0, 100, nullptr, &text).image.isNull());
    EXPECT_EQ(text, QStringLiteral("合计金额"));
}
