/*
 * Checks how a file becomes a DocumentSourceInfo: the suffix gives a kind, classifyDocumentSource
 * probes the file as that kind, and the result carries page count, text flag, traits and a message
 * for the user. PDF cases also follow the text probe page by page, through its log lines and
 * through probePdfText, which goes on at textProbeResumePage. TIFF cases build or damage directory
 * chains byte by byte and compare tiffPageCount with the chain's length and Qt's own count. The
 * fixtures come from the library's TIFF and OFD writers, from the test helpers and from qpdf.
 */
#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/export/multipage_tiff_writer.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-fileio/tests/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

class SourceClassifierTest : public TempDirTest
{
protected:

    // Page i is 20 + i pixels wide, so a page read back can be told by its width alone. The write
    // is checked with EXPECT because ASSERT can't be used in a function that returns a value.
    QString writeTiff(const QString& name, int pages)
    {
        QList<QImage> images;
        for (int i = 0; i < pages; ++i) {
            QImage image(20 + i, 10, QImage::Format_Grayscale8);
            image.fill(40 * i);
            images.append(image);
        }
        const QString file = path(name);
        EXPECT_TRUE(writeMultipageTiff(images, {}, file, nullptr, {}));
        return file;
    }

};

TEST(SourcePathTest, ClassifiesByLowerCasedSuffix)
{
    struct Case {
        const char* path;
        bool supported;
        DocumentSourceKind kind;
        PageSourceKind probeKind;
    };
    // Only the last suffix counts, whatever its case: x.tar.gif is a GIF. sourceKindForPath has no
    // way to say no, so notes.txt comes back as Image, and only the supported flag tells it from a
    // picture.
    const Case cases[] = {
        {"/a/b/scan.PDF", true, DocumentSourceKind::Pdf, PageSourceKind::Pdf},
        {"/a/b/scan.Tiff", true, DocumentSourceKind::MultiPageTiff, PageSourceKind::Image},
        {"/a/b/photo.JPEG", true, DocumentSourceKind::Image, PageSourceKind::Image},
        {"/a/b/x.tar.gif", true, DocumentSourceKind::Image, PageSourceKind::Image},
        {"/a/b/report.ofd", true, DocumentSourceKind::Ofd, PageSourceKind::Ofd},
        {"/a/b/notes.txt", false, DocumentSourceKind::Image, PageSourceKind::Image},
        {"/a/b/letter.docx", false, DocumentSourceKind::Image, PageSourceKind::Image},
        {"/a/b/README", false, DocumentSourceKind::Image, PageSourceKind::Image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SourcePathClassification result = classifyDocumentSourcePath(QString::fromLatin1(c.path));
        EXPECT_EQ(result.supported, c.supported);
        if (c.supported) {
            EXPECT_EQ(result.kind, c.kind);
            EXPECT_EQ(pageSourceKindFor(result.kind), c.probeKind);
        }
        EXPECT_EQ(sourceKindForPath(QString::fromLatin1(c.path)), c.probeKind);
    }
    EXPECT_TRUE(isSupportedImageSuffix(QStringLiteral("png")));
    // The helper compares the suffix as it is: the caller must lower-case it and take off the dot
    // first.
    EXPECT_FALSE(isSupportedImageSuffix(QStringLiteral("PNG")));
    EXPECT_FALSE(isSupportedImageSuffix(QStringLiteral(".png")));
    EXPECT_EQ(pageSourceKindFor(DocumentSourceKind::ImageSequence), PageSourceKind::ImageSequence);
}

struct Expected {
    PageSourceKind kind;
    int pageCount;
    bool hasText;
    bool imageOnly;
    DocumentContentMode mode;
    bool rasterPages;
    bool textLayer;
    QString message;
};

// Compares the whole result, so a failed probe must also leave counts, flags and traits at the
// expected defaults, not just set a message.
void expectOutcome(const DocumentSourceInfo& info, const Expected& expected)
{
    EXPECT_EQ(info.kind, expected.kind);
    EXPECT_EQ(info.pageCount, expected.pageCount);
    EXPECT_EQ(info.hasText, expected.hasText);
    EXPECT_EQ(info.imageOnly, expected.imageOnly);
    EXPECT_EQ(info.traits.contentMode, expected.mode);
    EXPECT_EQ(info.traits.rasterPages, expected.rasterPages);
    EXPECT_EQ(info.traits.textLayer, expected.textLayer);
    EXPECT_EQ(info.message, expected.message);
    for (bool flag : info.traits.traitFlags) {
        EXPECT_TRUE(flag);
    }
}

TEST_F(SourceClassifierTest, ProbesEveryOutcome)
{
    const QString png = path(QStringLiteral("page.png"));
    QImage(30, 20, QImage::Format_RGB32).save(png);
    const QString tiff = writeTiff(QStringLiteral("three.tif"), 3);
    const QString textPdf = path(QStringLiteral("text.pdf"));
    ASSERT_TRUE(writeQtPdf(textPdf, {QStringLiteral("one"), QStringLiteral("two")}));
    const QString scanPdf = path(QStringLiteral("scan.pdf"));
    FixturePage scanPage;
    // One picture over the full 612 x 792 page and no text makes the file a scan.
    scanPage.images = {FixtureImage{{50, 60}, QRectF(0, 0, 612, 792)}};
    ASSERT_TRUE(writeEditedPdf(scanPdf, {scanPage, scanPage}));
    const QString emptyPdf = path(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(writeEditedPdf(emptyPdf, {}));
    const QString lockedPdf = path(QStringLiteral("locked.pdf"));
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("u"), QStringLiteral("o"),
                                     QStringLiteral("256"), QStringLiteral("--"), textPdf, lockedPdf});
    const QString truncatedPdf = path(QStringLiteral("truncated.pdf"));
    ASSERT_TRUE(writeBytes(truncatedPdf, readBytes(textPdf).left(200)));
    const QString zeroPng = path(QStringLiteral("zero.png"));
    ASSERT_TRUE(writeBytes(zeroPng, {}));
    const QString docx = path(QStringLiteral("letter.docx"));
    ASSERT_TRUE(writeBytes(docx, "PK\x03\x04 not an image"));
    const QString folderPng = path(QStringLiteral("folder.png"));
    const QString folderPdf = path(QStringLiteral("folder.pdf"));
    // These folders exist, so they get past the missing-file check and must fail in the probe with
    // its own message.
    ASSERT_TRUE(QDir().mkpath(folderPng));
    ASSERT_TRUE(QDir().mkpath(folderPdf));
    const QString brokenOfd = path(QStringLiteral("broken.ofd"));
    ASSERT_TRUE(writeBytes(brokenOfd, "not a zip"));

    const Expected missing{PageSourceKind::Unknown, 0, false, false, DocumentContentMode::Image, false, false,
                           QStringLiteral("未找到文件，请重新选择。")};
    const Expected noProbe{PageSourceKind::Unknown, 0, false, false, DocumentContentMode::Image, false, false,
                           QStringLiteral("当前来源类型不支持直接加载")};
    const Expected imageFailed{PageSourceKind::Unknown, 0, false, false, DocumentContentMode::Image, false, false,
                               QStringLiteral("无法读取图片文件")};
    // A failed image or PDF probe resets the kind to Unknown. A PDF with no pages and an
    // unreadable OFD keep their kind and report zero pages, so a kind other than Unknown doesn't
    // prove success.
    const Expected pdfFailed{PageSourceKind::Unknown, 0, false, false, DocumentContentMode::Image, false, false,
                             QStringLiteral("无法打开 PDF 文件")};
    struct Case {
        PageSourceKind requested;
        QString file;
        Expected expected;
    };
    // The requested kind chooses the probe, not the suffix: page.png asked for as Pdf fails as a
    // PDF. An existing file with a kind that has no probe, such as Unknown, ImageSequence or the
    // bare number 17, gets the no-probe message, while an empty or absent path is reported as
    // missing.
    const Case cases[] = {
        {PageSourceKind::Image, QString(), missing},
        {PageSourceKind::Pdf, path(QStringLiteral("deleted.pdf")), missing},
        {PageSourceKind::Unknown, png, noProbe},
        {PageSourceKind::ImageSequence, png, noProbe},
        {PageSourceKind(17), png, noProbe},
        {PageSourceKind::Image, png, {PageSourceKind::Image, 1, false, true, DocumentContentMode::Image, true, false, {}}},
        {PageSourceKind::Image, tiff, {PageSourceKind::Image, 3, false, true, DocumentContentMode::Image, true, false, {}}},
        {PageSourceKind::Image, zeroPng, imageFailed},
        {PageSourceKind::Image, docx, imageFailed},
        {PageSourceKind::Image, folderPng, imageFailed},
        {PageSourceKind::Pdf, textPdf, {PageSourceKind::Pdf, 2, true, false, DocumentContentMode::TextDocument, false, true, {}}},
        {PageSourceKind::Pdf, scanPdf,
         {PageSourceKind::Pdf, 2, false, true, DocumentContentMode::ScannedDocument, true, false,
          QStringLiteral("扫描 PDF 正在准备可编辑页面")}},
        {PageSourceKind::Pdf, emptyPdf,
         {PageSourceKind::Pdf, 0, false, false, DocumentContentMode::Image, false, false, QStringLiteral("PDF 没有可用页面")}},
        {PageSourceKind::Pdf, lockedPdf, pdfFailed},
        {PageSourceKind::Pdf, truncatedPdf, pdfFailed},
        {PageSourceKind::Pdf, folderPdf, pdfFailed},
        {PageSourceKind::Pdf, png, pdfFailed},
        {PageSourceKind::Ofd, brokenOfd,
         {PageSourceKind::Ofd, 0, false, false, DocumentContentMode::Image, false, false, QStringLiteral("无法打开 OFD 文件")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " as " + std::to_string(int(c.requested)));
        const DocumentSourceInfo info = classifyDocumentSource(c.requested, c.file);
        EXPECT_EQ(info.path, c.file);
        expectOutcome(info, c.expected);
    }
}

// A scan with text only on its last page is probed page by page up to it;
// a PDF with text on page 1 costs one probe.
TEST_F(SourceClassifierTest, StopsProbingAtTheFirstTextPage)
{
    const QString lastPage = path(QStringLiteral("last.pdf"));
    ASSERT_TRUE(writeEditedPdf(lastPage, {FixturePage{}, FixturePage{}, FixturePage{}, textPage(QStringLiteral("end"))}));
    const QString firstPage = path(QStringLiteral("first.pdf"));
    ASSERT_TRUE(writeEditedPdf(firstPage, {textPage(QStringLiteral("start")), FixturePage{}, FixturePage{}}));
    struct Case {
        QString file;
        int probes;
        int pages;
    };
    // Text on the last of four pages costs four probes; text on the first of three costs one, yet
    // the page count is still 3.
    for (const Case& c : {Case{lastPage, 4, 4}, Case{firstPage, 1, 3}}) {
        LogCapture log;
        const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Pdf, c.file);
        EXPECT_TRUE(info.hasText);
        EXPECT_EQ(info.pageCount, c.pages);
        EXPECT_EQ(log.count(QStringLiteral("source.pdf.pageProbe")), c.probes);
        EXPECT_FALSE(log.find(QStringLiteral("source.classify.end")).isEmpty());
        EXPECT_TRUE(log.find(QStringLiteral("source.classify.end")).contains(
            QStringLiteral("result=pdf pages=%1 hasText=1 imageOnly=0 path=\"%2\"").arg(c.pages).arg(c.file)));
    }
}

// A probe cut short after page 1 says where to go on; going on from there,
// a step at a time, finds what the whole probe finds.
TEST_F(SourceClassifierTest, ACutShortTextProbeGoesOnWhereItStopped)
{
    const QString lastPage = path(QStringLiteral("last.pdf"));
    ASSERT_TRUE(writeEditedPdf(lastPage, {FixturePage{}, FixturePage{}, FixturePage{}, textPage(QStringLiteral("end"))}));
    const QString firstPage = path(QStringLiteral("first.pdf"));
    ASSERT_TRUE(writeEditedPdf(firstPage, {textPage(QStringLiteral("start")), FixturePage{}}));
    const QString blank = path(QStringLiteral("blank.pdf"));
    ASSERT_TRUE(writeEditedPdf(blank, {FixturePage{}, FixturePage{}, FixturePage{}, FixturePage{}}));
    const QString single = path(QStringLiteral("single.pdf"));
    ASSERT_TRUE(writeEditedPdf(single, {FixturePage{}}));
    struct Case {
        QString file;
        bool hasText;
        int resumePage;
        // Steps of two pages from the resume page: next page after each.
        QList<int> nextPages;
        bool textLater;
    };
    // Pages count from 0. For last.pdf the first call looks at page 0 and says resume at 1; a step
    // of two takes pages 1 and 2 and says 3; the next finds the text on page 3 and returns 0. 0
    // can mean nothing left to do, because page 0 has been probed before any resuming.
    const Case cases[] = {
        {lastPage, false, 1, {3, 0}, true},
        {firstPage, true, 0, {}, false},
        {blank, false, 1, {3, 0}, false},
        {single, false, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        LogCapture log;
        const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Pdf, c.file, 1);
        EXPECT_EQ(log.count(QStringLiteral("source.pdf.pageProbe")), 1);
        EXPECT_EQ(info.hasText, c.hasText);
        EXPECT_EQ(info.traits.textLayer, c.hasText);
        // A cut-short probe without text already says ScannedDocument, even for last.pdf, whose
        // text turns up later. While textProbeResumePage isn't 0, that mode is provisional.
        EXPECT_EQ(info.traits.contentMode,
                  c.hasText ? DocumentContentMode::TextDocument : DocumentContentMode::ScannedDocument);
        EXPECT_EQ(info.textProbeResumePage, c.resumePage);
        int next = c.resumePage;
        bool found = false;
        for (int expectedNext : c.nextPages) {
            const PdfTextProbeStep step = probePdfText(c.file, next, 2);
            found = found || step.hasText;
            EXPECT_EQ(step.nextPage, expectedNext);
            next = step.nextPage;
        }
        EXPECT_EQ(found, c.textLater);
        const DocumentSourceInfo whole = classifyDocumentSource(PageSourceKind::Pdf, c.file);
        EXPECT_EQ(whole.hasText, c.hasText || c.textLater);
        EXPECT_EQ(whole.textProbeResumePage, 0);
    }
    // A file that can't be opened ends the walk: no text and next page 0, here even for a step of
    // zero pages.
    const PdfTextProbeStep missing = probePdfText(path(QStringLiteral("missing.pdf")), 1, 0);
    EXPECT_FALSE(missing.hasText);
    EXPECT_EQ(missing.nextPage, 0);
}

TEST_F(SourceClassifierTest, ClassifiesThePdfsShippedWithTheSystem)
{
    for (const QString& pdf : systemPdfs(dir.path())) {
        SCOPED_TRACE(pdf.toStdString());
        const DocumentSourceInfo info = classifyDocumentSource(sourceKindForPath(pdf), pdf);
        int code = -1;
        const int pages = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}, &code).trimmed().toInt();
        EXPECT_EQ(info.pageCount, pages);
        // Without a page range pdftotext reads the whole document, to match hasText, which is true
        // if any page has text.
        const bool popplerText = !runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified().isEmpty();
        EXPECT_EQ(info.hasText, popplerText);
        EXPECT_EQ(info.traits.contentMode, popplerText ? DocumentContentMode::TextDocument : DocumentContentMode::ScannedDocument);
    }
}

TEST_F(SourceClassifierTest, ProbesAnOfdWrittenByTheOfdWriter)
{
    const QString file = path(QStringLiteral("pages.ofd"));
    // The pages hold pixels only, so an OFD made of them is image-only, has no text layer and is
    // treated as a scan.
    QImage page(120, 160, QImage::Format_RGB888);
    page.fill(Qt::white);
    QString error;
    ASSERT_TRUE(OfdWriter::exportImages({OfdWriter::RasterPage{page, 150}, OfdWriter::RasterPage{page, 150}}, file, 80, &error))
        << error.toStdString();
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Ofd, file);
    expectOutcome(info, {PageSourceKind::Ofd, 2, false, true, DocumentContentMode::ScannedDocument, true, false,
                         QStringLiteral("扫描 OFD 正在准备可编辑页面")});
}

// --- TIFF page counting -----------------------------------------------------

void putU32(QByteArray& bytes, qint64 offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Offsets of the IFDs of a TIFF written by our writer, in chain order.
QList<quint32> ifdOffsets(const QByteArray& bytes)
{
    QList<quint32> offsets;
    quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + 4);
    // A loop in the chain would never reach 0, so the walk stops after 100 directories.
    while (offset != 0 && offsets.size() < 100) {
        offsets.append(offset);
        const quint16 entries = qFromLittleEndian<quint16>(bytes.constData() + offset);
        // A directory is a 2-byte entry count, 12 bytes for each entry and a 4-byte offset of the
        // next one. With 15 entries that offset stands 2 + 180 = 182 bytes from the start.
        offset = qFromLittleEndian<quint32>(bytes.constData() + offset + 2 + entries * 12);
    }
    return offsets;
}

// IFD chains built by hand: `ifds` empty directories after the header.
QByteArray emptyIfdChain(int ifds, bool bigEndian)
{
    QByteArray bytes(bigEndian ? "MM" : "II");
    const auto u16 = [&](quint16 v) {
        bigEndian ? bytes.append(char(v >> 8)).append(char(v)) : bytes.append(char(v)).append(char(v >> 8));
    };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) {
            // Big-endian writes the top byte first with shifts 24, 16, 8, 0; little-endian goes 0,
            // 8, 16, 24.
            bytes.append(char(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
        }
    };
    u16(42);
    u32(8);
    for (int i = 0; i < ifds; ++i) {
        u16(0);
        // An empty directory takes 6 bytes, so directory i starts at 8 + 6i. For two of them the
        // first points to 14 and the second holds 0, which ends the chain.
        u32(i + 1 < ifds ? quint32(8 + (i + 1) * 6) : 0);
    }
    return bytes;
}

// A little-endian BigTIFF of one empty directory. offsetSize must be 8 in a valid file; the test
// passes 4 to see it refused.
QByteArray bigTiff(quint16 offsetSize)
{
    QByteArray bytes("II");
    bytes.append(char(43)).append('\0');
    bytes.append(char(offsetSize)).append('\0').append('\0').append('\0');
    QByteArray first(8, '\0');
    // The header takes 2 + 2 + 4 + 8 = 16 bytes, so the directory starts at 16. Its count and next
    // offset are 8 bytes wide here, not 2 and 4.
    first[0] = 16;
    bytes.append(first);
    bytes.append(QByteArray(8, '\0')); // no entries
    bytes.append(QByteArray(8, '\0')); // end of chain
    return bytes;
}

TEST_F(SourceClassifierTest, CountsTiffPagesByTheirDirectoryChain)
{
    const QString sound = writeTiff(QStringLiteral("sound.tif"), 3);
    const QByteArray original = readBytes(sound);
    const QList<quint32> ifds = ifdOffsets(original);
    ASSERT_EQ(ifds.size(), 3);
    // Assumes that the writer puts 15 entries in the last directory; a tag added there moves this
    // field, and the cases below would patch the wrong bytes.
    const qint64 lastNext = ifds[2] + 2 + 15 * 12;

    QByteArray loop = original;
    putU32(loop, lastNext, ifds[0]);
    QByteArray pastEnd = original;
    putU32(pastEnd, lastNext, quint32(original.size() + 100));
    QByteArray entriesPastEnd = original;
    // 9000 entries of 12 bytes claim 108000 bytes, far more than these tiny pages take up.
    qToLittleEndian<quint16>(9000, entriesPastEnd.data() + ifds[1]);
    // The third directory needs 2 + 180 + 4 = 186 bytes and keeps 100.
    const QByteArray truncated = original.left(ifds[2] + 100);

    struct Case {
        const char* name;
        QByteArray bytes;
        int structural;
    };
    // structural is the count the chain alone gives. A broken chain gives 0, not the number of
    // directories read before the break, and a long one is capped: 100001 directories count as
    // 100000.
    const Case cases[] = {
        {"sound", original, 3},
        {"loop", loop, 0},
        {"next past end", pastEnd, 0},
        {"entries past end", entriesPastEnd, 0},
        {"truncated", truncated, 0},
        {"big-endian chain", emptyIfdChain(2, true), 2},
        {"100001 directories", emptyIfdChain(100001, false), 100000},
        {"bigtiff", bigTiff(8), 1},
        {"bigtiff with 4-byte offsets", bigTiff(4), 0},
        {"not a tiff", QByteArray("GIF89a....."), 0},
        {"short", QByteArray("II*"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("case.tif"));
        ASSERT_TRUE(writeBytes(file, c.bytes));
        QImageReader reader(file);
        const int qtCount = reader.canRead() ? reader.imageCount() : 0;
        LogCapture log;
        const int count = tiffPageCount(file);
        // The chain has priority. Only if it gives 0 does Qt's count stand in, and 0 is left when
        // neither finds a page. qtCount is taken from the same file, so the test doesn't depend on
        // what Qt's plugins make of the damaged ones.
        const int expected = c.structural >= 1 ? c.structural : (qtCount >= 1 ? qtCount : 0);
        EXPECT_EQ(count, expected);
        EXPECT_EQ(log.find(QStringLiteral("[TIFF] page probe")),
                  QStringLiteral("[TIFF] page probe qt=%1 ifd=%2 resolved=%3 path=\"%4\"")
                      .arg(qtCount)
                      .arg(c.structural)
                      .arg(expected)
                      .arg(file));
    }
    EXPECT_EQ(tiffPageCount(path(QStringLiteral("missing.tif"))), 0);
}

TEST_F(SourceClassifierTest, JumpsToAnImageOfAMultiPageFile)
{
    const QString tiff = writeTiff(QStringLiteral("three.tif"), 3);
    for (int index = 0; index < 3; ++index) {
        // A new reader for each index, so each jump starts from the first image and not from where
        // the last read ended.
        QImageReader reader(tiff);
        ASSERT_TRUE(jumpToImagePage(&reader, index));
        EXPECT_EQ(reader.read().width(), 20 + index);
    }
    QImageReader reader(tiff);
    EXPECT_FALSE(jumpToImagePage(&reader, 3));
    EXPECT_FALSE(jumpToImagePage(&reader, -1));
    EXPECT_FALSE(jumpToImagePage(nullptr, 0));
}

TEST(ByteHelpersTest, ReadOnlyWholeRangesInsideTheDevice)
{
    QByteArray data("0123456789");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QByteArray out;
    EXPECT_TRUE(readBytesAt(buffer, 2, 3, out));
    EXPECT_EQ(out, QByteArray("234"));
    // An empty range at the very end is inside the ten bytes; 8 + 3 = 11 is not, and offset 11 is
    // refused even for no bytes at all.
    EXPECT_TRUE(readBytesAt(buffer, 10, 0, out));
    EXPECT_FALSE(readBytesAt(buffer, 8, 3, out));
    EXPECT_FALSE(readBytesAt(buffer, -1, 1, out));
    EXPECT_FALSE(readBytesAt(buffer, 11, 0, out));

    const uchar bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The flag selects big-endian: with it bytes[0] becomes the top byte, without it the lowest.
    EXPECT_EQ(loadUInt64(bytes, false), 0x0807060504030201ull);
    EXPECT_EQ(loadUInt64(bytes, true), 0x0102030405060708ull);
}

} // namespace
