/*
 * Exports scans, images and a mixed PDF, all drawn at run time, to dual_pdf and dual_ofd and
 * measures the results against what was drawn. writeSource() makes a source and notes where its
 * first word lies in page points; the exporter turns it into a package, which is then read back
 * from outside. PDFs go through pdfinfo, pdfimages, pdftotext and qpdf, while OFDs are unzipped
 * and their XML is searched with regular expressions, so these programs must be installed.
 * Recognised text is matched loosely, copied text exactly.
 */
#include "doc-app/document/core_structured_source_exporter.h"
#include "doc-app/tests/output_test_support.h"

#include "doc-structure/export/registry/export_format_registry.h"
#include "testing/generated_pdf.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using doc::app::CoreStructuredSourceExporter;
using output_test::runTool;

namespace {

// OFD measures in millimetres and the tests in points, so sizes are converted with mm * 72 / 25.4:
// 210 mm is about 595.3 points.
constexpr double kMmPerInch = 25.4;

// Decides which size field of Source counts: pagePt for ScanPdf, taggedDpi for the two tagged
// kinds, neither for UntaggedPng.
enum class Kind { ScanPdf, TaggedPng, TaggedJpeg, UntaggedPng };

struct Source {
    const char* name;
    Kind kind;
    QSize pixels;
    // What the file says of its size: the media box of a PDF, the
    // resolution tag of an image (none: read as 300 dpi).
    QSizeF pagePt;
    double taggedDpi;
};

QSizeF expectedPoints(const Source& source)
{
    if (source.kind == Kind::ScanPdf) {
        return source.pagePt;
    }
    // Pixels over dpi are inches, times 72 points. 1654 x 1102 pixels at 200 dpi give 595.44 x
    // 396.72 points; 1600 x 1200 untagged pixels give 384 x 288.
    const double dpi = source.kind == Kind::UntaggedPng ? 300.0 : source.taggedDpi;
    return QSizeF(source.pixels.width() * 72.0 / dpi, source.pixels.height() * 72.0 / dpi);
}

// A white page with lines of black print, each {text, pixel size, baseline
// start}; returns the font of the last line.
QFont printLines(QImage* page, const QList<std::tuple<QString, int, QPointF>>& lines)
{
    // A new QImage has undefined pixels, so the page is filled before anything is drawn.
    page->fill(Qt::white);
    QPainter painter(page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"));
    for (const auto& [text, pixels, at] : lines) {
        // Set in pixels, not points, so the print has the same height whatever resolution the
        // image is tagged with.
        font.setPixelSize(pixels);
        painter.setFont(font);
        painter.drawText(at, text);
    }
    return font;
}

// The page: one line of print, its first word's box noted in page points.
QImage drawnPage(const Source& source, QRectF* wordPt)
{
    QImage image(source.pixels, QImage::Format_RGB32);
    // The start of the baseline, not the top left corner of the text: a tenth across and 35% down.
    // The font below is 1/22 of the width, 38 pixels on an 850 pixel page; the floor of 24 matters
    // only under 528 pixels.
    const QPointF at(source.pixels.width() * 0.1, source.pixels.height() * 0.35);
    const QFont font = printLines(
        &image, {{QStringLiteral("Quarterly report 2021"), std::max(24, source.pixels.width() / 22), at}});
    // The tight box is relative to the baseline start, with its top at a negative y, so it is
    // moved to where the text was drawn.
    const QRectF word = QFontMetricsF(font).tightBoundingRect(QStringLiteral("Quarterly")).translated(at);
    const QSizeF points = expectedPoints(source);
    // One factor for each axis, as a media box need not have exactly the shape of the pixels: the
    // A3 scan gives about 0.7202 across and 0.7198 down.
    const double sx = points.width() / source.pixels.width();
    const double sy = points.height() / source.pixels.height();
    *wordPt = QRectF(word.x() * sx, word.y() * sy, word.width() * sx, word.height() * sy);
    return image;
}

// PNG without its pHYs chunk, as phone screenshots and many tools write it.
QByteArray withoutResolution(const QByteArray& png)
{
    // The 8-byte PNG signature is copied first; chunks follow it to the end of the file.
    QByteArray out = png.left(8);
    for (qsizetype at = 8; at + 12 <= png.size();) {
        // The length is big-endian. Going through uchar keeps a byte above 0x7F from turning
        // negative and spoiling the sum.
        const quint32 length = (quint32(uchar(png[at])) << 24) | (quint32(uchar(png[at + 1])) << 16)
            | (quint32(uchar(png[at + 2])) << 8) | quint32(uchar(png[at + 3]));
        // Length, type and checksum take 4 bytes each on top of the data. A pHYs chunk holds 9
        // bytes, so 21 are left out; the other chunks stay valid because each has its own
        // checksum.
        const qsizetype chunk = 12 + qsizetype(length);
        if (png.mid(at + 4, 4) != "pHYs") {
            out += png.mid(at, chunk);
        }
        at += chunk;
    }
    return out;
}

// Returns the path written, or an empty string when encoding or writing fails, so callers have to
// check it. The word's box is filled in either way.
QString writeSource(const QString& folder, const Source& source, QRectF* wordPt)
{
    QImage page = drawnPage(source, wordPt);
    const QString path = folder + QLatin1Char('/') + QLatin1String(source.name);
    if (source.kind == Kind::ScanPdf) {
        return generated_pdf::writeScans(path, {page}, source.pagePt) ? path : QString();
    }
    // Qt stores the resolution in dots per metre: 200 dpi becomes 7874, 72 dpi 2835. An untagged
    // source gets 0 here, and whatever tag the encoder writes is cut out of the bytes below.
    const int dpm = int(std::lround(source.taggedDpi / kMmPerInch * 1000.0));
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    QByteArray bytes;
    // Encoded in memory first, so the resolution chunk can be removed before the bytes reach the
    // disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, source.kind == Kind::TaggedJpeg ? "JPEG" : "PNG", 90)) {
        return {};
    }
    if (source.kind == Kind::UntaggedPng) {
        bytes = withoutResolution(bytes);
    }
    QFile file(path);
    // A short write counts as a failure too, so a cut-off image is not handed to the exporter.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

// The package's members matching `pattern`, as unzip gives them.
QByteArray unzipped(const QString& package, const char* pattern)
{
    QProcess unzip;
    // unzip itself expands the pattern, as no shell is involved, and -p writes the contents of all
    // matching members one after another without their names. A failed start or a timeout gives an
    // empty array, which the callers' checks then catch.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), package, QLatin1String(pattern)});
    return unzip.waitForFinished(30000) ? unzip.readAllStandardOutput() : QByteArray();
}

double number(const QString& text, const QString& name)
{
    // A missing attribute leaves the capture empty and reads as 0.
    const QRegularExpression pattern(name + QStringLiteral("=\"([-0-9.]+)\""));
    return pattern.match(text).captured(1).toDouble();
}

} // namespace

// Every page of a dual-layer output is its source page: the same size in
// points, its picture at one resolution across and down (not stretched over
// an A4 sheet), and the invisible text over the words as drawn.
TEST(DualLayerSources, PagesKeepTheirSourceSize)
{
    const Source sources[] = {
        {"letter.pdf", Kind::ScanPdf, {850, 1100}, {612, 792}, 0},
        {"a3.pdf", Kind::ScanPdf, {1169, 1654}, {841.89, 1190.55}, 0},
        {"landscape.pdf", Kind::ScanPdf, {1100, 850}, {792, 612}, 0},
        {"invoice-210x140mm.png", Kind::TaggedPng, {1654, 1102}, {}, 200},
        {"card.jpg", Kind::TaggedJpeg, {1011, 638}, {}, 300},
        {"phone-tagged.jpg", Kind::TaggedJpeg, {1200, 1600}, {}, 72},
        {"phone-untagged.png", Kind::UntaggedPng, {1600, 1200}, {}, 0},
    };
    QTemporaryDir dir;
    CoreStructuredSourceExporter exporter;
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        QRectF word;
        const QString input = writeSource(dir.path(), source, &word);
        ASSERT_FALSE(input.isEmpty());
        const QSizeF expected = expectedPoints(source);
        for (const char* format : {"dual_pdf", "dual_ofd"}) {
            SCOPED_TRACE(format);
            CoreStructuredSourceExporter::Request request;
            request.sourcePath = input;
            request.format = *doc::structure::ExportFormatRegistry::find(QLatin1String(format));
            // Added to the whole input name, so the output of a scan does not overwrite its source
            // and the two formats stay apart.
            request.outputPath = input + request.format.extension;
            QString error;
            ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
            int code = 0;
            if (request.format.id == QLatin1String("dual_ofd")) {
                // These sources have one page each, so the first match in the joined XML belongs
                // to that page.
                const QString xml = QString::fromUtf8(unzipped(request.outputPath, "Doc_0/Pages/*.xml"));
                const QRegularExpressionMatch box
                    = QRegularExpression(QStringLiteral("PhysicalBox>0 0 ([0-9.]+) ([0-9.]+)<")).match(xml);
                ASSERT_TRUE(box.hasMatch()) << xml.toStdString();
                EXPECT_NEAR(box.captured(1).toDouble() * 72 / kMmPerInch, expected.width(), 0.5);
                EXPECT_NEAR(box.captured(2).toDouble() * 72 / kMmPerInch, expected.height(), 0.5);
                // Skips the offset in the boundary and captures the width and height at which the
                // picture is placed, in millimetres.
                const QRegularExpressionMatch placed = QRegularExpression(
                    QStringLiteral("ImageObject[^>]*Boundary=\"[-0-9.]+ [-0-9.]+ ([0-9.]+) ([0-9.]+)\"")).match(xml);
                ASSERT_TRUE(placed.hasMatch()) << xml.toStdString();
                QImage picture;
                picture.loadFromData(unzipped(request.outputPath, "*.jpg"));
                ASSERT_FALSE(picture.isNull());
                // Pixels per placed inch, across and down. A letter scan of 850 x 1100 pixels has
                // 100 both ways; stretched over A4 it would have about 102.8 and 94.1, well
                // outside the 1% allowed.
                const double ppiX = picture.width() / (placed.captured(1).toDouble() / kMmPerInch);
                const double ppiY = picture.height() / (placed.captured(2).toDouble() / kMmPerInch);
                EXPECT_NEAR(ppiX, ppiY, 0.01 * ppiX);
                continue;
            }
            const QString info = runTool(QStringLiteral("pdfinfo"), {request.outputPath}, &code);
            const QRegularExpressionMatch size
                = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
            ASSERT_TRUE(size.hasMatch()) << info.toStdString();
            EXPECT_NEAR(size.captured(1).toDouble(), expected.width(), 0.5);
            EXPECT_NEAR(size.captured(2).toDouble(), expected.height(), 0.5);

            const QStringList images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), request.outputPath},
                                               &code)
                                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // pdfimages prints two heading lines, so three lines mean exactly one picture.
            ASSERT_EQ(images.size(), 3) << images.join(QLatin1Char('\n')).toStdString();
            const QStringList columns = images.last().simplified().split(QLatin1Char(' '));
            ASSERT_GE(columns.size(), 14);
            // Counted from 0, columns 12 and 13 are the horizontal and vertical ppi; simplified()
            // has reduced the padding between columns to single spaces.
            EXPECT_NEAR(columns[12].toDouble(), columns[13].toDouble(), 1.0) << images.last().toStdString();

            const QString words = runTool(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-bbox"), request.outputPath, QStringLiteral("-")}, &code);
            // Recognition may join the words of the line ("Quarterlyreport").
            const QRegularExpressionMatch found
                = QRegularExpression(QStringLiteral("<word ([^>]*)>Quarterly")).match(words);
            ASSERT_TRUE(found.hasMatch()) << words.toStdString();
            const QString box = found.captured(1);
            // The reported box follows the font's height and the noted one hugs the ink, so their
            // middles are compared rather than their edges. Both count y from the top of the page.
            // Across, only the left edge is checked, as the right one moves when words are joined.
            const double middle = (number(box, QStringLiteral("yMin")) + number(box, QStringLiteral("yMax"))) / 2;
            EXPECT_NEAR(middle, word.center().y(), word.height() * 0.4) << "drawn at " << word.y() << "+" << word.height();
            EXPECT_NEAR(number(box, QStringLiteral("xMin")), word.left(), word.height() * 0.5);
        }
    }
}

// A born-digital page keeps its own text in a dual-layer output: a PDF
// copies the page as it is (its text exact, no picture added), an OFD takes
// its text and positions; only the scanned page is recognised.
TEST(DualLayerSources, BornDigitalPagesKeepTheirOwnText)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.pdf"));
    ASSERT_FALSE(generated_pdf::write(text, QPageSize::A4, 1, 18, [](QPainter& painter, int) {
                     // The look-alike letters and digits are easily confused by recognition, so
                     // finding them unchanged shows the text was copied, not read from a picture.
                     painter.drawText(QPointF(72, 120), QStringLiteral("MIME-info lIl1 O0o rnm"));
                     painter.drawText(QPointF(72, 160), QStringLiteral("Invoice total 4711.00"));
                 }).isEmpty());
    Source scanned{"scan.pdf", Kind::ScanPdf, {850, 1100}, {612, 792}, 0};
    QRectF word;
    const QString scan = writeSource(dir.path(), scanned, &word);
    ASSERT_FALSE(scan.isEmpty());
    const QString mixed = dir.filePath(QStringLiteral("mixed.pdf"));
    int code = 0;
    // The text page comes first and the scan second; the checks below rely on that order.
    runTool(QStringLiteral("qpdf"),
            {QStringLiteral("--empty"), QStringLiteral("--pages"), text, scan, QStringLiteral("--"), mixed}, &code);
    ASSERT_EQ(code, 0);

    CoreStructuredSourceExporter exporter;
    for (const char* format : {"dual_pdf", "dual_ofd"}) {
        SCOPED_TRACE(format);
        CoreStructuredSourceExporter::Request request;
        request.sourcePath = mixed;
        request.format = *doc::structure::ExportFormatRegistry::find(QLatin1String(format));
        request.outputPath = dir.filePath(QStringLiteral("out") + request.format.extension);
        QString error;
        ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
        if (request.format.id == QLatin1String("dual_ofd")) {
            // OFD page folders count from 0, while pdfPageText() and pdfimages count from 1.
            const QString first = QString::fromUtf8(unzipped(request.outputPath, "Doc_0/Pages/Page_0/*.xml"));
            EXPECT_TRUE(first.contains(QStringLiteral(">MIME-info lIl1 O0o rnm<"))) << first.toStdString();
            // Drawn from 72 points (25.4 mm) across, its baseline 120 points down.
            const QRegularExpressionMatch placed = QRegularExpression(
                QStringLiteral("Boundary=\"([0-9.]+) ([0-9.]+) [0-9.]+ ([0-9.]+)\"[^>]*>\\s*<ofd:TextCode[^>]*>MIME"))
                                                        .match(first);
            ASSERT_TRUE(placed.hasMatch());
            EXPECT_NEAR(placed.captured(1).toDouble(), 25.4, 1.0);
            // The top of the box plus its height stands in for the baseline: 120 points are 42.33
            // mm, with 2 mm allowed either way.
            EXPECT_NEAR(placed.captured(2).toDouble() + placed.captured(3).toDouble(), 120 * kMmPerInch / 72, 2.0);
            EXPECT_TRUE(first.contains(QStringLiteral(">Invoice total 4711.00<"))) << first.toStdString();
            const QString second = QString::fromUtf8(unzipped(request.outputPath, "Doc_0/Pages/Page_1/*.xml"));
            EXPECT_TRUE(second.contains(QStringLiteral("2021"))) << second.toStdString();
            continue;
        }
        // Both sides are read by the same helper, so its own spacing and line breaks cancel out
        // and the texts can be compared exactly.
        EXPECT_EQ(output_test::pdfPageText(request.outputPath, 1).toStdString(),
                  output_test::pdfPageText(mixed, 1).toStdString());
        const QStringList images
            = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), request.outputPath}, &code)
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(images.size(), 3) << images.join(QLatin1Char('\n')).toStdString();
        // The first column is the page number: the only picture belongs to page 2, so the text
        // page was not turned into an image.
        EXPECT_TRUE(images.last().simplified().startsWith(QStringLiteral("2 "))) << images.last().toStdString();
        EXPECT_TRUE(output_test::pdfPageText(request.outputPath, 2).contains(QStringLiteral("2021")));
        // The qdf form writes the page streams uncompressed; without it the text operators could
        // not be found by a plain search.
        const QString uncompressed = runTool(
            QStringLiteral("qpdf"),
            {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), request.outputPath, QStringLiteral("-")},
            &code);
        // "3 Tr" selects text rendering mode 3, which neither fills nor strokes: the text is there
        // to search but not visible.
        EXPECT_TRUE(uncompressed.contains(QStringLiteral(" 3 Tr")));
        // One file per page copies the page too.
        request.outputMode = 1;
        ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
        EXPECT_EQ(output_test::pdfPageText(dir.filePath(QStringLiteral("out_001.pdf")), 1).toStdString(),
                  output_test::pdfPageText(mixed, 1).toStdString());
    }
}

// A heading recognised as a line taller than a quarter of its page costs
// that line, not the page: the export is written, the smaller line kept.
TEST(DualLayerSources, AnOversizedLineLeavesThePageWritten)
{
    QTemporaryDir dir;
    QImage banner(900, 150, QImage::Format_RGB32);
    printLines(&banner, {{QStringLiteral("SALE 2021"), 52, QPointF(40, 68)},
                         {QStringLiteral("Quarterly report"), 24, QPointF(40, 130)}});
    // 5906 dots per metre is 150 dpi, making the page 432 x 72 points. A quarter of its height is
    // 18 points: the 52 pixel print is about 25 points and exceeds it, the 24 pixel print is about
    // 11.5 and does not.
    banner.setDotsPerMeterX(5906);
    banner.setDotsPerMeterY(5906);
    const QString source = dir.filePath(QStringLiteral("banner.png"));
    ASSERT_TRUE(banner.save(source));
    CoreStructuredSourceExporter exporter;
    CoreStructuredSourceExporter::Request request;
    request.sourcePath = source;
    request.format = *doc::structure::ExportFormatRegistry::find(QStringLiteral("dual_pdf"));
    request.outputPath = dir.filePath(QStringLiteral("banner.pdf"));
    QString error;
    ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
    const QString text = output_test::pdfPageText(request.outputPath, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Quarterly"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SALE"))) << text.toStdString();
}
