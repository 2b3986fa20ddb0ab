/*
 * Checks how stored image files become pages: which resolution they get, which way up they are,
 * and that damaged headers are survived. Helpers encode a marked image with Qt or libtiff and then
 * edit the bytes, so a test controls exactly which resolution and orientation records the file
 * holds. The bytes go either straight to readStoredResolution or through a temporary file to the
 * page, preview and insert functions, which have to agree with each other. The helpers' fixed
 * offsets rely on the block order Qt's encoders write.
 */
#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/images/image_page_reader.h"
#include "doc-fileio/images/source_image_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <utility>

using namespace doc::fileio;

namespace {

// A page whose top-left quarter is red, so its orientation can be told.
QImage markedPage(int width, int height, int dpi)
{
    // The mark covers a quarter of each side, 20 by 15 pixels on an 80 by 60 page. Lying in one
    // corner, it tells all turns and mirrorings apart.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height / 4; ++y) {
        for (int x = 0; x < width / 4; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// The PNG without its pHYs chunk, as many scanning programs write it.
QByteArray withoutPhys(const QByteArray& png)
{
    // Keeps the 8-byte signature, then walks the chunks: 4 bytes of length, 4 of type, the data
    // and a 4-byte checksum, hence length + 12. The others are copied whole, so their checksums
    // still hold.
    QByteArray out = png.left(8);
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) != "pHYs") {
            out += png.mid(at, length + 12);
        }
        at += length + 12;
    }
    return out;
}

// The JPEG's JFIF density with unit 0: an aspect ratio, no resolution.
QByteArray jfifWithoutUnit(QByteArray jpeg)
{
    // Confirms that the JFIF block comes first. Its name fills bytes 6 to 10 and the version 11
    // and 12, so the unit is byte 13.
    EXPECT_EQ(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
    jpeg[13] = 0;
    return jpeg;
}

void put16(QByteArray& out, quint16 value)
{
    // Low byte first, as the "II" mark in the TIFF headers below promises: 274 is 0x0112 and
    // becomes 12 01.
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

// The JPEG as a phone writes it: its JFIF block replaced by an EXIF block
// with the orientation and a resolution in inches (unit 0: none recorded).
QByteArray asPhonePhoto(const QByteArray& jpeg, quint16 orientation, quint32 dpi, quint16 unit)
{
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);
    struct Entry {
        quint16 tag;
        quint16 type;
        quint32 value;
    };
    // TIFF wants entries in ascending tag order: 274 is the orientation, 282 and 283 the X and Y
    // resolution, 296 the unit. Type 3 is a 16-bit number, type 5 a fraction.
    QList<Entry> entries = {{274, 3, orientation}};
    if (unit != 0) {
        entries += QList<Entry>{{282, 5, 0}, {283, 5, 0}, {296, 3, unit}};
    }
    // Offset of the first fraction, counted from the TIFF header: 8 for the header, 2 for the
    // count, 12 per entry and 4 for the next-directory link. Four entries give 62, so the Y
    // fraction lies at 70.
    const quint32 rationals = 8 + 2 + quint32(entries.size()) * 12 + 4;
    put16(tiff, quint16(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        put16(tiff, entries[i].tag);
        put16(tiff, entries[i].type);
        put32(tiff, 1);
        // A fraction takes 8 bytes and doesn't fit the 4-byte field, so the entry holds its
        // offset. A 16-bit value fits, and low byte first puts it in the field's leading two
        // bytes.
        put32(tiff, entries[i].type == 5 ? rationals + (entries[i].tag == 283 ? 8 : 0) : entries[i].value);
    }
    put32(tiff, 0);
    if (unit != 0) {
        for (int axis = 0; axis < 2; ++axis) {
            put32(tiff, dpi);
            put32(tiff, 1);
        }
    }
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    // JPEG lengths are high byte first and count their own two bytes. With four entries the TIFF
    // part is 78 bytes and the payload 84, so 86 is written.
    app1.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff));
    const qsizetype jfifLength = (uchar(jpeg.at(4)) << 8) | uchar(jpeg.at(5));
    // Keeps the 2-byte start marker and resumes after the old JFIF block, whose length counts from
    // byte 4.
    return jpeg.left(2) + app1 + payload + jpeg.mid(4 + jfifLength);
}

// A TIFF page written by libtiff with the given resolution tags (unit 0:
// no tags at all).
bool writeTiff(const QString& path, const QList<std::pair<float, int>>& pages)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff) {
        return false;
    }
    for (const auto& [resolution, unit] : pages) {
        const QImage page = markedPage(40, 24, 72).convertToFormat(QImage::Format_RGB888);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width());
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height());
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Unit 0 is this helper's own sign for writing no tags. It differs from RESUNIT_NONE,
        // which does write a resolution, but one without a physical unit.
        if (unit != 0) {
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution);
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution);
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
        }
        for (int y = 0; y < page.height(); ++y) {
            if (TIFFWriteScanline(tiff, const_cast<uchar*>(page.constScanLine(y)), uint32_t(y), 0) < 0) {
                TIFFClose(tiff);
                return false;
            }
        }
        // Ends the current page and begins an empty directory, which is why the fields are set
        // again for each page.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

class ImagePageReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
};

// Files written the way other programs write them: the resolution they
// record is kept, and a file that records none is a 300-dpi page, not the
// decoder's 96.
TEST_F(ImagePageReaderTest, TheResolutionIsTheFilesOwnOr300)
{
    const QImage page = markedPage(80, 60, 150);
    struct Case {
        const char* name;
        QByteArray bytes;
        int dpi;
    };
    QByteArray bmpWithout = encoded(page, "BMP");
    // Bytes 38 to 45 of a BMP hold the horizontal and vertical pixels per metre, 4 bytes each;
    // zero means not recorded.
    bmpWithout.replace(38, 8, QByteArray(8, '\0'));
    // Unit 2 is inches and 3 is centimetres: 40 per centimetre * 2.54 is 101.6, rounded to 102.
    QList<Case> cases = {
        {"png with pHYs", encoded(page, "PNG"), 150},
        {"png without pHYs", withoutPhys(encoded(page, "PNG")), 300},
        {"jpeg with a JFIF density", encoded(page, "JPEG"), 150},
        {"jpeg whose JFIF density is an aspect ratio", jfifWithoutUnit(encoded(page, "JPEG")), 300},
        {"jpeg with an EXIF resolution only", asPhonePhoto(encoded(page, "JPEG"), 1, 72, 2), 72},
        {"jpeg with an EXIF resolution in cm", asPhonePhoto(encoded(page, "JPEG"), 1, 40, 3), 102},
        {"jpeg with neither", asPhonePhoto(encoded(page, "JPEG"), 1, 0, 0), 300},
        {"bmp with pixels per metre", encoded(page, "BMP"), 150},
        {"bmp without", bmpWithout, 300},
    };
    if (QImageWriter::supportedImageFormats().contains("webp")) {
        cases.append({"webp", encoded(page, "WEBP"), 300});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first word of the case name is the suffix, so "png without pHYs" becomes page.png
        // and overwrites the file of the case before.
        const QString path = file(QStringLiteral("page.") + QString::fromLatin1(c.name).section(' ', 0, 0), c.bytes);
        const ImagePage read = readImagePage(path, 0);
        ASSERT_FALSE(read.image.isNull()) << read.error.toStdString();
        EXPECT_EQ(read.dpi, c.dpi);
        EXPECT_EQ(qRound(read.image.dotsPerMeterX() * 0.0254), c.dpi);
        EXPECT_EQ(read.image.size(), QSize(80, 60));

        // The 96 passed here must not win, even for files that record no resolution: those still
        // expect 300.
        const MaterializedPage materialized
            = materializeDocumentPage(classifyDocumentSource(PageSourceKind::Image, path), 0, 96);
        EXPECT_EQ(materialized.dpi, c.dpi);
    }

    const QString tiff = dir.filePath(QStringLiteral("pages.tif"));
    // One case per page: 400 per inch, no tags, a bare ratio that counts as unrecorded, and 59.055
    // per centimetre, which * 2.54 makes 150.
    ASSERT_TRUE(writeTiff(tiff, {{400.f, RESUNIT_INCH}, {0.f, 0}, {72.f, RESUNIT_NONE}, {59.055f, RESUNIT_CENTIMETER}}));
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Image, tiff);
    ASSERT_EQ(info.pageCount, 4);
    const QList<int> expected = {400, 300, 300, 150};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(materializeDocumentPage(info, i, 96).dpi, expected.at(i));
    }
}

// A photo whose EXIF orientation says "turn 90°" is read upright, once,
// whether materialised, previewed or inserted, and keeps its resolution.
TEST_F(ImagePageReaderTest, PhonePhotosAreReadUpright)
{
    // Stored landscape, shown portrait: orientation 6 turns it clockwise,
    // so the red corner goes from the top left to the top right.
    const QString path
        = file(QStringLiteral("photo.jpg"), asPhonePhoto(encoded(markedPage(320, 240, 72), "JPEG"), 6, 72, 2));
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Image, path);
    // Wants red at the top right and white at the top left. An unturned photo has red at the left,
    // and one turned twice has it at the bottom. The wide thresholds allow for JPEG losses.
    const auto upright = [](const QImage& image) {
        return qRed(image.pixel(image.width() - 2, 1)) > 200 && qGreen(image.pixel(image.width() - 2, 1)) < 60
            && qRed(image.pixel(1, 1)) > 200 && qGreen(image.pixel(1, 1)) > 200;
    };

    const MaterializedPage page = materializeDocumentPage(info, 0, 300);
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    EXPECT_EQ(page.image.size(), QSize(240, 320));
    EXPECT_TRUE(upright(page.image));
    EXPECT_EQ(page.dpi, 72);

    QSizeF physical;
    int dpi = 0;
    // Fits the upright 240 by 320 page into 160 pixels, which halves it to 120 by 160. Halving 72
    // dpi gives 36, while the physical size stays 240 by 320 points.
    const QImage preview = renderSourcePreview(info, 0, 160, nullptr, nullptr, &physical, &dpi);
    EXPECT_EQ(preview.size(), QSize(120, 160));
    EXPECT_TRUE(upright(preview));
    // The preview's resolution follows its size; the page's size stays.
    EXPECT_EQ(dpi, 36);
    EXPECT_NEAR(physical.width(), 240.0, 1.0);
    EXPECT_NEAR(physical.height(), 320.0, 1.0);

    const InsertablePagesResult inserted = loadInsertablePages({path}, 300);
    ASSERT_EQ(inserted.pages.size(), 1);
    EXPECT_TRUE(upright(inserted.pages.first().image));
    EXPECT_TRUE(upright(loadSourcePreview(path, 100).image));
}

// Broken files are no resolution and no crash, cut anywhere.
TEST_F(ImagePageReaderTest, TruncatedOrLoopingHeadersReadAsNoResolution)
{
    const QImage page = markedPage(40, 30, 200);
    const QString tiffPath = dir.filePath(QStringLiteral("whole.tif"));
    ASSERT_TRUE(writeTiff(tiffPath, {{200.f, RESUNIT_INCH}}));
    QFile tiffFile(tiffPath);
    ASSERT_TRUE(tiffFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> wholes = {encoded(page, "PNG"), encoded(page, "JPEG"),
                                      asPhonePhoto(encoded(page, "JPEG"), 6, 200, 2), encoded(page, "BMP"),
                                      tiffFile.readAll()};
    for (const QByteArray& whole : wholes) {
        QByteArray bytes = whole;
        QBuffer complete(&bytes);
        complete.open(QIODevice::ReadOnly);
        // The whole file must yield a resolution first; otherwise the cuts below would exercise a
        // header that holds none.
        EXPECT_TRUE(readStoredResolution(complete).present);
        for (qsizetype cut = 0; cut < std::min<qsizetype>(whole.size(), 400); ++cut) {
            QByteArray part = whole.left(cut);
            QBuffer buffer(&part);
            buffer.open(QIODevice::ReadOnly);
            // The result is ignored, because a long enough cut may still hold the resolution. What
            // counts is that the call returns. Page 3 is past the end of these one-page files.
            readStoredResolution(buffer, 3);
        }
    }
    // A TIFF whose directory points back at itself.
    QByteArray loop("II*\0", 4);
    // The directory at offset 8 has no entries and names offset 8 as its successor. Asking for
    // page 5 makes the reader follow that link, and it has to stop with no resolution.
    put32(loop, 8);
    put16(loop, 0);
    put32(loop, 8);
    QBuffer looping(&loop);
    looping.open(QIODevice::ReadOnly);
    EXPECT_FALSE(readStoredResolution(looping, 5).present);
}

} // namespace
