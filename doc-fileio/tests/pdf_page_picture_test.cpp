/*
 * Tests the shortcut that draws a page thumbnail straight from the JPEG embedded in a PDF, and the
 * check whether given bytes are a plain image stream of a file. The tests build small PDFs object
 * by object, varying the page entries, image entries and drawing operators. Where the shortcut
 * applies, its thumbnail is compared with the one from the normal preview path; elsewhere it must
 * return a null image. Other tests encode a picture again and look for those exact bytes in the
 * file, so they depend on repeatable JPEG encoding.
 */
#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/pdf/pdf_page_picture.h"
#include "doc-fileio/pdf/small_pdf.h"
#include "doc-fileio/tests/ofd_test_support.h"
#include "doc-fileio/tests/test_support.h"
#include "testing/generated_pdf.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

// A scan that shows which way up it is: a dark band at the top, a block in
// the right-hand half, a gradient from left to right.
QImage orientedScan(bool grey)
{
    QImage image(620, 877, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Runs from 120 at the left edge to 239 at the right. In colour the green channel
            // falls as red rises, so mirroring or swapped channels change the mean difference.
            const int level = 120 + x * 120 / image.width();
            row[3 * x] = uchar(level);
            row[3 * x + 1] = uchar(grey ? level : 255 - level);
            row[3 * x + 2] = uchar(grey ? level : 90);
        }
    }
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), 120, QColor(20, 20, 20));
    painter.fillRect(420, 500, 150, 300, QColor(230, 40, 40));
    painter.end();
    return grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
}

// The same image gives the same bytes, which lets a test rebuild the stream that writeCase stored
// and search for it.
QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

// The defaults describe a colour JPEG filling an A4 page that should be drawn from its picture; a
// case names just what differs. pageEntries and imageEntries are pasted into the page and image
// dictionaries. Designated initialisers must follow the declaration order, so moving a field
// breaks the case table.
struct PictureCase {
    const char* name;
    bool grey = false;
    QByteArray pageEntries;
    QByteArray imageEntries;
    // Images occupy a unit square in PDF, so this matrix stretches the picture over the whole
    // 595.28 * 841.89 page.
    QByteArray content = "q 595.28 0 0 841.89 0 0 cm /Im0 Do Q";
    bool flate = false;
    bool drawnFromPicture = true;
};

// One page holding the case's image, and a second plain scan after it.
bool writeCase(const QString& path, const PictureCase& c, const QImage& scan, const QImage& second)
{
    SmallPdf pdf;
    // References are written as fixed numbers, so the order of the add and addStream calls
    // matters: catalog 1, page tree 2, first page 3 with image 4 and content 5, second page 6 with
    // image 7 and content 8. An object inserted in between would shift the later ones away from
    // their references.
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>");
    const QByteArray font = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] " + c.pageEntries
            + " /Resources << /XObject << /Im0 4 0 R >> " + font + " >> /Contents 5 0 R >>");
    const QByteArray colourSpace = c.grey ? "/DeviceGray" : "/DeviceRGB";
    const QByteArray size = "/Width " + QByteArray::number(scan.width()) + " /Height "
        + QByteArray::number(scan.height());
    if (c.flate) {
        const QImage raw = scan.convertToFormat(c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        QByteArray pixels;
        for (int y = 0; y < raw.height(); ++y) {
            // Copies the pixel bytes of a row without any padding at its end, since a PDF image
            // expects 8-bit rows packed one after another.
            pixels.append(reinterpret_cast<const char*>(raw.constScanLine(y)),
                          raw.width() * (c.grey ? 1 : 3));
        }
        // qCompress puts the length before the zlib stream.
        pdf.addStream("/Type /XObject /Subtype /Image " + size + " /ColorSpace " + colourSpace
                          + " /BitsPerComponent 8 /Filter /FlateDecode " + c.imageEntries,
                      qCompress(pixels).mid(4));
    } else {
        pdf.addStream("/Type /XObject /Subtype /Image " + size + " /ColorSpace " + colourSpace
                          + " /BitsPerComponent 8 /Filter /DCTDecode " + c.imageEntries,
                      jpegOf(scan));
    }
    pdf.addStream(QByteArray(), c.content);
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /XObject << /Im0 7 0 R "
            ">> >> /Contents 8 0 R >>");
    pdf.addStream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(second.width()) + " /Height "
                      + QByteArray::number(second.height())
                      + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                  jpegOf(second));
    pdf.addStream(QByteArray(), "q 595.28 0 0 841.89 0 0 cm /Im0 Do Q");
    const QByteArray bytes = pdf.finish(catalog);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the page list shows without the picture: the page rendered by
// PDFium at the thumbnail's size.
QImage renderedThumbnail(const QString& path, int page, const QSize& box)
{
    // The preview takes a single long edge, so its result can still be too wide. For a 200 * 320
    // box an A4 page comes out about 226 * 320 and has to be scaled down again to fit the width of
    // 200.
    const QImage rendered =
        renderSourcePreview(classifyDocumentSource(PageSourceKind::Pdf, path), page, std::max(box.width(), box.height()),
                            nullptr, nullptr, nullptr, nullptr);
    return rendered.size().boundedTo(box) == rendered.size()
        ? rendered
        : rendered.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

class PagePictureTest : public TempDirTest
{
};

// A page that is only its scan is drawn from the scan's JPEG, as PDFium
// would draw it (orientation, the page's rotation, grey or colour); a page
// where the picture is not all there is, or where the stream asks for more
// than a plain decode, is left to the renderer.
TEST_F(PagePictureTest, DrawsAPageFromItsPictureOnlyWhenThePictureIsThePage)
{
    const QSize box(200, 320);
    // Mirrored from left to right, so the second page differs clearly from the first and a mix-up
    // of their pictures shows.
    const QImage second = orientedScan(false).mirrored(true, false);
    // Text mode "3 Tr" draws nothing visible, so that page still counts as its scan, while the
    // same text without it does not. The mirrored case has a negative height in its matrix, which
    // turns the picture upside down.
    const std::vector<PictureCase> cases = {
        {.name = "grey scan", .grey = true},
        {.name = "colour scan"},
        {.name = "page turned a quarter", .pageEntries = "/Rotate 90"},
        {.name = "page turned three quarters", .grey = true, .pageEntries = "/Rotate 270"},
        {.name = "recognised text laid invisibly over the scan",
         .content = "q 595.28 0 0 841.89 0 0 cm /Im0 Do Q BT 3 Tr /F1 24 Tf 72 700 Td (Invoice 42) Tj ET"},
        {.name = "picture inverted by /Decode", .grey = true, .imageEntries = "/Decode [1 0]", .drawnFromPicture = false},
        {.name = "picture with a colour-key mask", .imageEntries = "/Mask [0 60 0 60 0 60]", .drawnFromPicture = false},
        {.name = "picture on part of the page", .content = "q 297 0 0 420 0 0 cm /Im0 Do Q", .drawnFromPicture = false},
        {.name = "picture mirrored", .content = "q 595.28 0 0 -841.89 0 841.89 cm /Im0 Do Q", .drawnFromPicture = false},
        {.name = "picture clipped to a corner",
         .content = "q 0 0 200 200 re W n 595.28 0 0 841.89 0 0 cm /Im0 Do Q",
         .drawnFromPicture = false},
        {.name = "a line drawn over the scan",
         .content = "q 595.28 0 0 841.89 0 0 cm /Im0 Do Q 4 w 0 0 m 595 841 l S",
         .drawnFromPicture = false},
        {.name = "visible text over the scan",
         .content = "q 595.28 0 0 841.89 0 0 cm /Im0 Do Q BT /F1 24 Tf 72 700 Td (Invoice 42) Tj ET",
         .drawnFromPicture = false},
        {.name = "picture not a JPEG", .flate = true, .drawnFromPicture = false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PictureCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("case-%1.pdf").arg(i));
        ASSERT_TRUE(writeCase(file, c, orientedScan(c.grey), second));

        const QImage picture = readPagePictureThumbnail(file, 0, box);
        const QImage rendered = renderedThumbnail(file, 0, box);
        // Checked for the refused cases too: the page must render normally, so that a null picture
        // means a refusal and not a broken PDF.
        ASSERT_FALSE(rendered.isNull());
        if (!c.drawnFromPicture) {
            EXPECT_TRUE(picture.isNull());
            continue;
        }
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), rendered.size());
        // The size check above does not stop the test, so scaling keeps the two images comparable
        // if it fails. The limit allows for small differences between two ways of decoding and
        // shrinking the same scan.
        EXPECT_LT(ofdtest::meanDifference(picture, rendered.scaled(picture.size())), 4.0);

        // The next page's own picture, not the first one's.
        const QImage next = readPagePictureThumbnail(file, 1, box);
        ASSERT_FALSE(next.isNull());
        EXPECT_LT(ofdtest::meanDifference(next, renderedThumbnail(file, 1, box).scaled(next.size())), 4.0);
    }
}

TEST_F(PagePictureTest, FindsOnlyDataThatIsAPlainImageStreamOfTheFile)
{
    const QString file = path(QStringLiteral("scan.pdf"));
    const QImage scan = orientedScan(true);
    ASSERT_TRUE(writeCase(file, PictureCase{.name = "decode", .grey = true, .imageEntries = "/Decode [1 0]"}, scan,
                          orientedScan(false)));
    // The bytes of this JPEG are in the file, but its dictionary has /Decode, so the stream is not
    // plain. The second page's image has no such entry and is accepted.
    EXPECT_FALSE(isPlainImageStream(file, jpegOf(scan)));
    EXPECT_TRUE(isPlainImageStream(file, jpegOf(orientedScan(false))));
    // One byte less must not match: the data has to be the whole stream, not its beginning.
    EXPECT_FALSE(isPlainImageStream(file, jpegOf(orientedScan(false)).chopped(1)));
    // This is exactly the data of a content stream in the file, which is refused because it is not
    // an image.
    EXPECT_FALSE(isPlainImageStream(file, "q 595.28 0 0 841.89 0 0 cm /Im0 Do Q"));
    EXPECT_FALSE(isPlainImageStream(path(QStringLiteral("missing.pdf")), jpegOf(scan)));
}

// A file read in several pieces: every page's picture is still found,
// wherever a piece ends.
TEST_F(PagePictureTest, FindsThePicturesOfAFileLargerThanOneReadingPiece)
{
    QList<QImage> scans;
    for (int page = 0; page < 5; ++page) {
        QImage noise(1400, 1400, QImage::Format_RGB888);
        // The seed depends on the page, so the five pictures differ, and the sequence is the same
        // on every run. The unsigned arithmetic wraps around by design.
        quint32 state = 2654435761u * quint32(page + 1);
        for (int y = 0; y < noise.height(); ++y) {
            uchar* row = noise.scanLine(y);
            for (qsizetype x = 0; x < noise.bytesPerLine(); ++x) {
                state = state * 1664525u + 1013904223u;
                // Takes the top byte because the low bits of such a generator repeat after short
                // periods. Noise hardly compresses, which makes the file large.
                row[x] = uchar(state >> 24);
            }
        }
        scans.append(noise);
    }
    const QString file = path(QStringLiteral("large.pdf"));
    ASSERT_TRUE(generated_pdf::writeScans(file, scans));
    // Guards the purpose of the test: if the pictures shrank to 4 MiB or less in total, the search
    // over several pieces might no longer be exercised.
    ASSERT_GT(QFileInfo(file).size(), 4 << 20);
    for (const QImage& scan : std::as_const(scans)) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // The quality must be the one used when the file was written, because a match needs
        // identical bytes.
        scan.save(&buffer, "JPEG", 85);
        EXPECT_TRUE(isPlainImageStream(file, jpeg));
    }
}

} // namespace
