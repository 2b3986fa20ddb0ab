/*
 * Tests the export writer from outside: a small picture goes in, a file comes out in a temporary
 * folder, and separate readers such as pdfimages, qpdf, pdftotext, PDFium, libtiff and Qt say what
 * it holds. The PDF tests cover pages given as a list, fetched from a callback, encoded beforehand
 * or copied from a source PDF; others cover single image files and the arithmetic of page size and
 * resolution. Failure cases also check that the target was not created or changed. The command
 * line tools must be installed for the tests that call them to pass.
 */
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-fileio/tests/test_support.h"
#include "testing/generated_pdf.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <thread>
#include <vector>

using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

QImage patternImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, ((x + y) * 2) % 256));
        }
    }
    return image.convertToFormat(format);
}

// The yardstick for the byte-for-byte checks is Qt's own JPEG encoder at the given quality. Those
// checks hold only while the writer's output matches that encoder and its settings.
QByteArray jpegOf(const QImage& rgb, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    rgb.save(&buffer, "JPEG", quality);
    return bytes;
}

struct ListedImage {
    int width = 0;
    int height = 0;
    QString color;
    int components = 0;
    int bitsPerComponent = 0;
    QString encoding;
    int xPpi = 0;
    int yPpi = 0;
};

// Rows of `pdfimages -list` below its header.
QList<ListedImage> listImages(const QString& pdf)
{
    QList<ListedImage> images;
    const QStringList lines = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    // The first two lines are the column titles and a dashed rule. Splitting at the last line end
    // leaves an empty piece, which the field count below drops.
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 14) {
            continue;
        }
        // Fields by position: 3 and 4 are width and height, 5 to 8 colour, components, bits and
        // encoding, 12 and 13 the two resolutions. Fields 9 to 11, interpolation and the two-part
        // object number, are skipped.
        images.append(
            ListedImage{f[3].toInt(), f[4].toInt(), f[5], f[6].toInt(), f[7].toInt(), f[8], f[12].toInt(), f[13].toInt()});
    }
    return images;
}

// The PDF passes qpdf --check and has pages of these sizes in points.
void expectPdfPages(const QString& pdf, const QList<QSizeF>& sizes)
{
    int code = -1;
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
    // qpdf exits with 0 only if it finds neither errors nor warnings.
    EXPECT_EQ(code, 0);
    PdfiumWrapper reader;
    ASSERT_TRUE(reader.open(pdf));
    ASSERT_EQ(reader.pageCount(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(reader.pageSize(i), sizes.at(i)) << "page " << i + 1;
    }
}

class ExportRasterWriterTest : public TempDirTest
{
};

TEST_F(ExportRasterWriterTest, WritesAnImagePdfWithTheJpegsEmbeddedUnchanged)
{
    const QImage colour = patternImage(600, 300, QImage::Format_RGB888);
    QImage transparent(200, 100, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    {
        QPainter painter(&transparent);
        painter.fillRect(0, 0, 100, 100, Qt::black);
    }
    const QImage grey = patternImage(150, 300, QImage::Format_Grayscale8);
    const QString file = path(QStringLiteral("pages.pdf"));

    QList<QPair<int, int>> progress;
    int finalWrites = 0;
    ExportRasterWriter::PdfWriteOptions options;
    options.jpegQuality = 85;
    options.progress = [&](int done, int total) { progress.append({done, total}); };
    options.beforeFinalWrite = [&] { ++finalWrites; };
    // Starts non-empty so that the check below proves a successful write clears it.
    QString error = QStringLiteral("stale");
    // The second page's resolution of 0 stands for 300, so its 200 x 100 pixels make 200 / 300 *
    // 72 = 48 by 24 points; the grey page's 150 x 300 pixels at 150 make 72 by 144.
    ASSERT_TRUE(ExportRasterWriter::writePdf({colour, transparent, grey}, {300, 0, 150}, file, &error, options))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(finalWrites, 1);
    expectPdfPages(file, {QSizeF(144, 72), QSizeF(48, 24), QSizeF(72, 144)});

    const QList<ListedImage> listed = listImages(file);
    // pdfimages lists a soft mask as a row of its own, so three rows also show that the page with
    // alpha carries no mask.
    ASSERT_EQ(listed.size(), 3);
    // A colour page is a colour JPEG, a grey one a grey JPEG, and the
    // transparent one, black on white once flattened, one bit per pixel.
    const int dpis[] = {300, 300, 150};
    const QImage* sources[] = {&colour, &transparent, &grey};
    const char* encodings[] = {"jpeg", "image", "jpeg"};
    const char* colours[] = {"rgb", "gray", "gray"};
    const int components[] = {3, 1, 1};
    const int bits[] = {8, 1, 8};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].width, sources[i]->width());
        EXPECT_EQ(listed[i].height, sources[i]->height());
        EXPECT_EQ(listed[i].encoding, QLatin1String(encodings[i]));
        EXPECT_EQ(listed[i].color, QLatin1String(colours[i]));
        EXPECT_EQ(listed[i].components, components[i]);
        EXPECT_EQ(listed[i].bitsPerComponent, bits[i]);
        EXPECT_EQ(listed[i].xPpi, dpis[i]);
        EXPECT_EQ(listed[i].yPpi, dpis[i]);
    }

    // The stream inside the PDF is the encoder's output byte for byte.
    runTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), file, path(QStringLiteral("out"))});
    // With -j pdfimages saves a JPEG stream as it stands, without decoding it, and numbers its
    // output files from 000.
    EXPECT_EQ(readBytes(path(QStringLiteral("out-000.jpg"))), jpegOf(colour, 85));

    PdfiumWrapper reader;
    ASSERT_TRUE(reader.open(file));
    // Page index 1 is the second page: 48 points at 300 dpi give 200 pixels again, so the sample
    // points match the source, where only x below 100 was painted black.
    const QImage rendered = reader.renderPage(1, 300);
    ASSERT_EQ(rendered.size(), QSize(200, 100));
    EXPECT_GE(qGray(rendered.pixel(170, 50)), 245) << "transparent areas become white";
    EXPECT_LE(qGray(rendered.pixel(30, 50)), 10);
}

// Whatever form a page comes in, its picture is the JPEG of its RGB888
// form: straight 32-bit pages skip the conversion, not a byte of output.
TEST_F(ExportRasterWriterTest, EveryOpaquePageFormatEncodesAsItsRgbForm)
{
    const QImage reference = patternImage(240, 130, QImage::Format_RGB888);
    const QByteArray expected = jpegOf(reference, 92);
    // The pattern has no transparency, so each of these conversions keeps the colours exactly and
    // one expected JPEG serves them all.
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32,
                                        QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBX8888}) {
        SCOPED_TRACE(int(format));
        const ExportRasterWriter::EncodedPdfPage page =
            ExportRasterWriter::encodePdfPage(reference.convertToFormat(format), 200, 0, 92);
        EXPECT_TRUE(page.error.isEmpty());
        EXPECT_EQ(page.pixelSize, reference.size());
        EXPECT_EQ(page.dpi, 200);
        EXPECT_EQ(page.jpeg, expected);
    }
}

// Pages encoded ahead, on other threads and in any order, are embedded in
// page order, each stream the encoder's bytes; a page whose encoding
// failed fails the document with its own message.
TEST_F(ExportRasterWriterTest, PagesEncodedAheadAreEmbeddedInPageOrder)
{
    const QImage pages[] = {patternImage(600, 300, QImage::Format_RGB32), patternImage(300, 600, QImage::Format_RGB888),
                            patternImage(150, 150, QImage::Format_RGB32)};
    const int dpis[] = {300, 150, 0};
    ExportRasterWriter::EncodedPdfPage encoded[3];
    {
        std::vector<std::thread> encoders;
        for (int i = 2; i >= 0; --i) {
            // Each thread writes only its own slot, so no lock is needed; the joins below must
            // come before anything reads the slots. The index is captured by value because the
            // loop changes it.
            encoders.emplace_back([&, i] { encoded[i] = ExportRasterWriter::encodePdfPage(pages[i], dpis[i], i, 90); });
        }
        for (std::thread& encoder : encoders) {
            encoder.join();
        }
    }
    const QString file = path(QStringLiteral("ahead.pdf"));
    QString error;
    ASSERT_TRUE(ExportRasterWriter::writeEncodedPdfPages(3, [&](int i) { return encoded[i]; }, file, &error, {}))
        << error.toStdString();
    expectPdfPages(file, {QSizeF(144, 72), QSizeF(144, 288), QSizeF(36, 36)});
    runTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), file, path(QStringLiteral("ahead"))});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readBytes(path(QStringLiteral("ahead-00%1.jpg").arg(i))), encoded[i].jpeg);
    }

    // The slot still holds its valid JPEG, so it is the message alone that makes the document
    // fail.
    encoded[1].error = QStringLiteral("JPEG 编码失败：第 2 页");
    const QString failed = path(QStringLiteral("failed.pdf"));
    EXPECT_FALSE(ExportRasterWriter::writeEncodedPdfPages(3, [&](int i) { return encoded[i]; }, failed, &error, {}));
    EXPECT_EQ(error, encoded[1].error);
    EXPECT_FALSE(QFileInfo::exists(failed));
}

// Text of one page by pdftotext, spaces and line ends evened out.
QString pageText(const QString& pdf, int page)
{
    const QString number = QString::number(page);
    // pdftotext counts pages from 1, unlike the reader and the source page list; the final dash
    // sends the text to standard output.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf,
                                                 QStringLiteral("-")})
        .simplified();
}

// Pages copied from another PDF keep their content, fonts and text; new
// pages go in between at their own places; what the copied pages share is
// copied once.
TEST_F(ExportRasterWriterTest, CopiesSourcePagesAsTheyAreBetweenNewOnes)
{
    const QString source = generated_pdf::write(path(QStringLiteral("text.pdf")), QPageSize::A5, 3, 14,
                                                [](QPainter& painter, int page) {
                                                    painter.drawText(40, 60, QStringLiteral("Seite %1 der Vorlage").arg(page + 1));
                                                    painter.drawRect(40, 100, 200, 80);
                                                });
    ASSERT_FALSE(source.isEmpty());
    const QString file = path(QStringLiteral("kept.pdf"));
    ExportRasterWriter::PdfWriteOptions options;
    options.sourcePdf = source;
    // One entry for each output page: a source page counted from 0, or -1 for a page the callback
    // supplies. Source page 2 comes twice, so output pages 1 and 4 both show the third source
    // page.
    options.sourcePages = {2, -1, 0, 2};
    QList<int> asked;
    QString error;
    ASSERT_TRUE(ExportRasterWriter::writeEncodedPdfPages(
        4,
        [&](int i) {
            asked.append(i);
            return ExportRasterWriter::encodePdfPage(patternImage(300, 150, QImage::Format_RGB32), 150, i, 90);
        },
        file, &error, options))
        << error.toStdString();
    // The callback is asked once, for the page marked -1, by that page's place in the output.
    EXPECT_EQ(asked, QList<int>{1});
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    expectPdfPages(file, {a5, QSizeF(144, 72), a5, a5});
    EXPECT_EQ(pageText(file, 1), pageText(source, 3));
    EXPECT_TRUE(pageText(file, 2).isEmpty());
    EXPECT_EQ(pageText(file, 3), pageText(source, 1));
    // A literal is used here, since comparing two extracted texts would also succeed if both were
    // empty.
    EXPECT_EQ(pageText(file, 4), QStringLiteral("Seite 3 der Vorlage"));
    // pdffonts lists each font object once: as many as the source has.
    const auto fontRows = [](const QString& pdf) {
        return runTool(QStringLiteral("pdffonts"), {pdf}).trimmed().split(QLatin1Char('\n')).size();
    };
    // Header lines are counted on both sides and cancel out. A second copy of the font, for
    // instance for the page used twice, would add a row.
    EXPECT_EQ(fontRows(file), fontRows(source));

    // A source locked against changes only (no password to open it, as many
    // born-digital PDFs are) gives its pages as readable as the plain one.
    const QString locked = path(QStringLiteral("locked.pdf"));
    int code = -1;
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"),
                                     QStringLiteral("256"), QStringLiteral("--modify=none"), QStringLiteral("--"),
                                     source, locked},
            &code);
    ASSERT_EQ(code, 0);
    options.sourcePdf = locked;
    options.sourcePages = {1, 0};
    const QString fromLocked = path(QStringLiteral("from-locked.pdf"));
    // No entry is -1, so an empty callback is enough.
    ASSERT_TRUE(ExportRasterWriter::writeEncodedPdfPages(2, {}, fromLocked, &error, options)) << error.toStdString();
    expectPdfPages(fromLocked, {a5, a5});
    EXPECT_EQ(pageText(fromLocked, 1), QStringLiteral("Seite 2 der Vorlage"));
    EXPECT_EQ(pageText(fromLocked, 2), QStringLiteral("Seite 1 der Vorlage"));

    options.sourcePdf = path(QStringLiteral("missing.pdf"));
    EXPECT_FALSE(ExportRasterWriter::writeEncodedPdfPages(4, {}, path(QStringLiteral("none.pdf")), &error, options));
    EXPECT_FALSE(error.isEmpty());
}

// What a page measures: its own size while its pixels agree with it, turned
// with them, and what the pixels at their resolution give once they no
// longer do (a crop, a split, a merge).
TEST(OutputPagePointsTest, KeepsThePhysicalSizeThePixelsGive)
{
    const QSizeF a4(595.28, 841.89);
    struct Case {
        const char* name;
        QSize pixels;
        int dpi;
        QSizeF pagePoints;
        QSizeF expected;
    };
    // At 300 dpi 2480 x 3508 pixels make 595.2 x 841.92 points, close enough to A4 for the page to
    // keep its stated 595.28 x 841.89. The cropped row has the same pixels as the 150 dpi row and
    // the shape of A4; only the resolution tells them apart, giving 1240 / 300 * 72 = 297.6
    // points.
    const Case cases[] = {
        {"untouched", {2480, 3508}, 300, a4, a4},
        {"turned a quarter", {3508, 2480}, 300, a4, a4.transposed()},
        {"rendered at 150 dpi", {1240, 1754}, 150, a4, a4},
        {"cropped", {1240, 1754}, 300, a4, {297.6, 420.96}},
        {"left half", {1240, 3508}, 300, a4, {297.6, 841.92}},
        {"two merged side by side", {4960, 3508}, 300, a4, {1190.4, 841.92}},
        {"no page size", {600, 300}, 0, {-1, -1}, {144, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF points = outputPagePoints(c.pixels, c.dpi, c.pagePoints);
        // The tolerance is tighter than the 0.08 points between the stated A4 width and the
        // computed one, so a wrong choice between them fails.
        EXPECT_NEAR(points.width(), c.expected.width(), 0.01);
        EXPECT_NEAR(points.height(), c.expected.height(), 0.01);
    }
    // A turned page handed its size keeps its resolution.
    QImage turned(3508, 2480, QImage::Format_Grayscale8);
    turned.fill(200);
    int dpi = 0;
    // About 8.7 million pixels need no shrinking, and 3508 / 841.89 * 72 rounds to 300. Against
    // the upright width of 595.28 the same pixels would come to 424.
    downsampleExportPage(turned, outputPagePoints(turned.size(), 300, a4), 300, &dpi, 0);
    EXPECT_EQ(dpi, 300);
}

TEST_F(ExportRasterWriterTest, TakesThreeHundredDpiWhenNoneIsGiven)
{
    const QImage page = patternImage(600, 300, QImage::Format_RGB32);
    const QString listPdf = path(QStringLiteral("list.pdf"));
    // The list holds one 0 for two pages, so this covers both a zero and a missing entry.
    ASSERT_TRUE(ExportRasterWriter::writePdf({page, page}, {0}, listPdf, nullptr, {}));
    const QString providerPdf = path(QStringLiteral("provider.pdf"));
    // The callback never writes its resolution argument, which must count as none given; a null
    // error pointer must be accepted as well.
    ASSERT_TRUE(ExportRasterWriter::writePdfPages(2, [&](int, int*) { return page; }, providerPdf, nullptr, {}));
    for (const QString& file : {listPdf, providerPdf}) {
        PdfiumWrapper reader;
        ASSERT_TRUE(reader.open(file));
        ASSERT_EQ(reader.pageCount(), 2);
        EXPECT_EQ(reader.pageSize(0), QSizeF(144, 72));
        EXPECT_EQ(reader.pageSize(1), QSizeF(144, 72));
    }
}

TEST_F(ExportRasterWriterTest, ReportsPdfFailuresAndCancellation)
{
    const QImage page = patternImage(40, 40, QImage::Format_RGB888);
    const QString file = path(QStringLiteral("out.pdf"));
    struct Case {
        const char* name;
        int pageCount;
        int nullPage;
        int cancelAtCheck; // 1-based poll of isCancelled that answers true
        QString target;
        QString message;
    };
    // Polls are counted from 1, so 0 never cancels. For three pages the writer is expected to poll
    // once before each page and once more before saving, which makes poll 4 the last chance to
    // stop.
    const Case cases[] = {
        {"no pages", 0, -1, 0, file, QStringLiteral("没有可写出的页面")},
        {"null page", 3, 1, 0, file, QStringLiteral("页面图像为空：第 2 页")},
        {"cancel before page 2", 3, -1, 2, file, QStringLiteral("导出已取消")},
        {"cancel before saving", 3, -1, 4, file, QStringLiteral("导出已取消")},
        {"missing folder", 1, -1, 0, path(QStringLiteral("none/out.pdf")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int polls = 0;
        ExportRasterWriter::PdfWriteOptions options;
        // True for a single poll only, so the writer has to act on the first true answer; polling
        // again would return false.
        options.isCancelled = [&] { return ++polls == c.cancelAtCheck; };
        QString error;
        EXPECT_FALSE(ExportRasterWriter::writePdfPages(
            c.pageCount, [&](int i, int*) { return i == c.nullPage ? QImage() : page; }, c.target, &error, options));
        // An empty message in the table means that only the fixed beginning of the error is
        // compared.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件："))) << error.toStdString();
        } else {
            EXPECT_EQ(error, c.message);
        }
        EXPECT_FALSE(QFileInfo::exists(c.target));
    }
    // A missing callback must be turned down before use, because calling an empty std::function
    // throws.
    EXPECT_FALSE(ExportRasterWriter::writePdfPages(1, {}, file, nullptr, {}));
}

TEST_F(ExportRasterWriterTest, WritesSingleImagesInTheirFormat)
{
    const QImage image = patternImage(64, 48, QImage::Format_RGB32);
    struct Case {
        const char* name;
        QByteArray format;
        QByteArray detected;
        bool lossless;
    };
    // The format argument is accepted in either case, and the third column is the name Qt's reader
    // reports, such as tiff for tif. JPEG and WebP at quality 90 may lose detail, so their pixels
    // are not compared.
    const Case cases[] = {
        {"x.png", "png", "png", true},  {"x.jpg", "JPEG", "jpeg", false}, {"x.bmp", "bmp", "bmp", true},
        {"x.webp", "WEBP", "webp", false}, {"x.tif", "tif", "tiff", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(ExportRasterWriter::writeImage(image, file, c.format, 90, &error, {})) << error.toStdString();
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), c.detected);
        // QImage equality also looks at the pixel format, and decoders differ in the one they
        // return, so both sides are compared as RGB32.
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), image.size());
        if (c.lossless) {
            EXPECT_EQ(back, image);
        }
    }
}

TEST_F(ExportRasterWriterTest, TiffImagesTakeTheirResolutionFromTheImage)
{
    struct Case {
        int dotsPerMeter;
        float expected;
    };
    // Dots per metre times 0.0254 gives dots per inch: 2835 gives 72.009 and 5906 gives 150.012.
    // The exact comparison below expects the writer to round to whole numbers.
    for (const Case c : {Case{2835, 72.f}, Case{11811, 300.f}, Case{5906, 150.f}}) {
        SCOPED_TRACE(c.dotsPerMeter);
        QImage image = patternImage(8, 8, QImage::Format_RGB888);
        image.setDotsPerMeterX(c.dotsPerMeter);
        image.setDotsPerMeterY(c.dotsPerMeter);
        const QString file = path(QStringLiteral("dpi.tif"));
        ASSERT_TRUE(ExportRasterWriter::writeImage(image, file, "tif", 50, nullptr, {}));
        TIFF* tiff = TIFFOpen(file.toLocal8Bit().constData(), "r");
        ASSERT_NE(tiff, nullptr);
        float resolution = 0;
        uint16_t compression = 0;
        // TIFFGetField is variadic and writes through the pointer unchecked, so the variable must
        // have the tag's type: float for a resolution, uint16_t for the compression.
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFClose(tiff);
        EXPECT_EQ(resolution, c.expected);
        EXPECT_EQ(compression, COMPRESSION_LZW);
    }
}

TEST_F(ExportRasterWriterTest, MapsPngCompressionLevels)
{
    QImage noise(120, 120, QImage::Format_RGB888);
    QRandomGenerator random(3);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            // Tiles of 8 pixels alternate between flat colour and random red, so compression has
            // something to gain while part of the picture resists it. The fixed seed repeats the
            // picture on each run.
            noise.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(20, 30, 40) : qRgb(int(random.bounded(256)), 200, 10));
        }
    }
    // Returns the whole file's bytes, not its size, so equality below means identical files. Each
    // call also reads the picture back to show that no setting costs a pixel.
    const auto sizeAt = [&](int level, int quality = -1) {
        const QString file = path(QStringLiteral("level%1-q%2.png").arg(level).arg(quality));
        ExportRasterWriter::ImageWriteOptions options;
        options.pngCompressionLevel = level;
        EXPECT_TRUE(ExportRasterWriter::writeImage(noise, file, "png", quality, nullptr, options));
        EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB888), noise);
        return readBytes(file);
    };
    const QByteArray none = sizeAt(0);
    const QByteArray best = sizeAt(9);
    EXPECT_GT(none.size(), best.size());
    // Level 12 is held to 9, and -5 counts as unset just like -1.
    EXPECT_EQ(sizeAt(12), best);
    EXPECT_EQ(sizeAt(-1).size(), sizeAt(-5).size());
    // Unset, the JPEG quality callers hand every format leaves the PNG encoder at its default.
    EXPECT_EQ(sizeAt(-1, 92), sizeAt(-1));
    // Qt's PNG writer reads quality 100 as no compression; passed on, it would give a file about
    // the size of level 0.
    EXPECT_LT(sizeAt(-1, 100).size(), none.size());
}

TEST_F(ExportRasterWriterTest, WriteImageChangesTheTargetOnlyOnSuccess)
{
    const QString target = path(QStringLiteral("keep.png"));
    const QByteArray old("old bytes");
    const QImage image = patternImage(10, 10, QImage::Format_RGB888);
    struct Case {
        const char* name;
        QImage image;
        QByteArray format;
        int cancelAtPoll;
        bool refuseCommit;
        QString message;
    };
    // The writer is expected to poll once before it encodes and once after, so polls 1 and 2 cover
    // a cancel on either side. In the refused rows no poll cancels and beforeCommit returns false
    // instead; TIFF reports that with a message of its own.
    const Case cases[] = {
        {"null", QImage(), "png", 0, false, QStringLiteral("图像为空")},
        {"cancel first", image, "png", 1, false, QStringLiteral("输出已取消，未修改目标文件")},
        {"cancel after encoding", image, "png", 2, false, QStringLiteral("输出已取消，未修改目标文件")},
        {"commit refused", image, "jpg", 0, true, QStringLiteral("输出已取消，未修改目标文件")},
        {"commit refused tiff", image, "TIFF", 0, true, QStringLiteral("TIFF 输出已取消，未修改目标文件")},
        {"unknown format", image, "nosuchformat", 0, false, QStringLiteral("无法写入导出文件：\n%1").arg(target)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old bytes are put back for each case, so one case's damage cannot reach the next.
        ASSERT_TRUE(writeBytes(target, old));
        int polls = 0;
        int afterCommits = 0;
        ExportRasterWriter::ImageWriteOptions options;
        options.isCancelled = [&] { return ++polls == c.cancelAtPoll; };
        options.beforeCommit = [&] { return !c.refuseCommit; };
        options.afterCommit = [&] { ++afterCommits; };
        QString error;
        EXPECT_FALSE(ExportRasterWriter::writeImage(c.image, target, c.format, 90, &error, options));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(readBytes(target), old);
        EXPECT_EQ(afterCommits, 0);
        // The listing includes hidden files, so a temporary file left beside the target would
        // show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.png")});
    }
    int afterCommits = 0;
    ExportRasterWriter::ImageWriteOptions options;
    options.afterCommit = [&] { ++afterCommits; };
    // isCancelled and beforeCommit are left empty here, which must count as neither cancelled nor
    // refused.
    ASSERT_TRUE(ExportRasterWriter::writeImage(image, target, "png", 90, nullptr, options));
    EXPECT_EQ(afterCommits, 1);
    EXPECT_EQ(QImage(target).convertToFormat(QImage::Format_RGB888), image);

    QString error;
    const QString unwritable = path(QStringLiteral("missing/x.png"));
    EXPECT_FALSE(ExportRasterWriter::writeImage(image, unwritable, "png", 90, &error, {}));
    EXPECT_EQ(error, QStringLiteral("无法写入导出文件：\n%1").arg(unwritable));
}

TEST(DownsampleExportPageTest, BoundsPixelsAndDerivesTheResolution)
{
    struct Case {
        QSize size;
        QSizeF points;
        int dpi;
        QSize expectedSize;
        int expectedDpi;
    };
    // The rows fit two limits, a longest side of 4800 and 16 million pixels, with the smaller
    // scale winning: 6000 x 4000 takes 4800 / 6000 = 0.8, and 5000 x 5000 takes sqrt(16 / 25) =
    // 0.8. With a page size the resolution is pixels / points * 72, as in 1000 / 720 * 72 = 100,
    // where the given 96 is ignored. Without one the given value is scaled, 300 * 0.8 = 240. The
    // last row would come to 2400 and is held to 1200.
    const Case cases[] = {
        {{6000, 4000}, {1440, 960}, 300, {4800, 3200}, 240},
        {{5000, 5000}, {0, 0}, 300, {4000, 4000}, 240},
        {{4000, 4000}, {960, 960}, 300, {4000, 4000}, 300},    // exactly 16 MP stays
        {{4802, 100}, {0, 0}, 200, {4802, 100}, 200},          // scale 0.9996 keeps the size
        {{1000, 500}, {0, 0}, 0, {1000, 500}, 300},
        {{1000, 500}, {720, 360}, 96, {1000, 500}, 100},
        {{100, 100}, {7200, 7200}, 300, {100, 100}, 1},
        {{2400, 2400}, {72, 72}, 300, {2400, 2400}, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage image(c.size, QImage::Format_Grayscale8);
        image.fill(128);
        // Starts at a value no case expects, so a resolution that was never written is noticed.
        int dpi = -1;
        const QImage result = downsampleExportPage(image, c.points, c.dpi, &dpi, 0);
        EXPECT_EQ(result.size(), c.expectedSize);
        EXPECT_EQ(dpi, c.expectedDpi);
        // Adding 0.5 before the cut rounds to whole dots per metre: 240 dpi gives 9448.8 and is
        // stored as 9449.
        EXPECT_EQ(result.dotsPerMeterX(), int(c.expectedDpi * 39.3700787 + 0.5));
        EXPECT_EQ(result.dotsPerMeterY(), result.dotsPerMeterX());
    }
    int dpi = 0;
    // A null image passes through as null, and the resolution is still written: -4 is raised to 1.
    EXPECT_TRUE(downsampleExportPage(QImage(), {}, -4, &dpi, 0).isNull());
    EXPECT_EQ(dpi, 1);
}

} // namespace
