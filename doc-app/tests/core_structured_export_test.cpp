/*
 * Runs structured exports end to end and checks what lands on disk: the text read back, the
 * pictures, the file names, the error messages and the progress reports. One group of tests calls
 * the blocking exporter with a source file or a page callback; the other drives the runner, which
 * returns at once and answers through signals collected by spies. Input pages mostly come from
 * printedPage(n), and the tests tell them apart by the year 2020 + n in the recognised text, so
 * page index 0 is recognised by "2021". Three tests are steps for another process, and skip
 * themselves unless their environment variable is set.
 */
#include "doc-app/document/core_structured_export_runner.h"
#include "doc-app/document/core_structured_source_exporter.h"
#include "doc-app/startup/language_manager.h"
#include "doc-app/tests/printed_page_fixture.h"

#include "doc-domain/config/app_config.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-recognition/models/model_directory.h"
#include "doc-structure/export/planning/export_request_builder.h"
#include "resources/resources.h"
#include "testing/generated_pdf.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTransform>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using doc::app::CoreStructuredExportRunner;
using doc::app::CoreStructuredSourceExporter;
namespace ExportFormatRegistry = doc::structure::ExportFormatRegistry;

namespace {

using printed_fixture::cjkFamily;
using printed_fixture::printedPage;

// The lookup result is dereferenced unchecked, so the id must be a registered one. Being
// registered does not mean the structured exporter accepts it: "pdf" is found here and refused
// later.
const doc::structure::ExportOutputFormat& format(const char* id)
{
    return *ExportFormatRegistry::find(QString::fromLatin1(id));
}

// Returns an empty string when the file cannot be opened and then leaves *pages alone, so a caller
// has to initialise its counter. An output that is no readable PDF thus fails the caller's
// contains() check.
QString pdfText(const QString& path, int* pages = nullptr)
{
    PdfiumWrapper pdf;
    if (!pdf.open(path)) {
        return {};
    }
    QString text;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        // The line break keeps the last word of one page from joining the first of the next into a
        // match that is on neither page.
        text += pdf.extractText(page) + QLatin1Char('\n');
    }
    if (pages) {
        *pages = pdf.pageCount();
    }
    return text;
}

// Hidden files are listed too, so a temporary file left behind by an export makes a comparison
// with the expected names fail. Subfolders are not listed.
QStringList visibleFiles(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The expected lists are written in this order, so the comparison does not hang on how the
    // directory is listed.
    files.sort();
    return files;
}

// Builds a request whose pages come from a callback instead of a file. Output mode, encoding,
// cancel and progress keep their defaults; tests set them on the returned value.
CoreStructuredSourceExporter::PagesRequest pagesOf(int count, const QString& output, const char* id)
{
    CoreStructuredSourceExporter::PagesRequest request;
    request.pageCount = count;
    request.outputPath = output;
    request.format = format(id);
    // The exporter counts pages from 0 and printedPage from 1, so index 0 yields the page with
    // 2021. The error pointer goes unused because these pages do not fail; tests that need a
    // failure return a ProvidedPage without an image.
    request.pageProvider = [](int index, QString*) {
        CoreStructuredSourceExporter::ProvidedPage page;
        page.image = printedPage(index + 1);
        page.dpi = 200;
        return page;
    };
    return request;
}

// The page range stays at its default, which the tests using this rely on to get the whole source.
CoreStructuredSourceExporter::Request fileRequest(const QString& source, const QString& output, const char* id)
{
    CoreStructuredSourceExporter::Request request;
    request.sourcePath = source;
    request.outputPath = output;
    request.format = format(id);
    return request;
}

} // namespace

// A scanned PDF becomes a dual-layer PDF whose pages keep their size and
// whose text layer holds what the pages say, in Chinese and English.
TEST(CoreStructuredSourceExporter, ScannedPdfBecomesSearchable)
{
    // Declared first and so destroyed last, after the PDF readers below that still have files in
    // this folder open.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("scan.pdf"));
    ASSERT_TRUE(generated_pdf::writeScans(source, {printedPage(1), printedPage(2)}));
    CoreStructuredSourceExporter exporter;
    CoreStructuredSourceExporter::Request request;
    request.sourcePath = source;
    request.outputPath = dir.filePath(QStringLiteral("searchable.pdf"));
    request.format = format("dual_pdf");
    request.renderDpi = 150;
    QList<int> percents;
    // Only records the percentages; they are judged after the export, when the list must start at
    // 0, end at 100 and not fall in between. The list is captured by reference and has to outlive
    // the export call.
    request.progress = [&percents](int percent, const QString&, const QString&) {
        percents.append(percent);
    };
    QString error;
    ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
    int pages = 0;
    const QString text = pdfText(request.outputPath, &pages);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(text.contains(QStringLiteral("预算执行"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2021"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2022"))) << text.toStdString();
    PdfiumWrapper pdf;
    ASSERT_TRUE(pdf.open(request.outputPath));
    // 595.28 points is the A4 width: 210 mm / 25.4 * 72. The output page must have the size of the
    // paper, whatever resolution the page was rendered at for reading.
    EXPECT_NEAR(pdf.pageSize(0).width(), 595.28, 0.1);
    // Stops the test here when nothing was reported, since first() and last() need a list that is
    // not empty.
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.first(), 0);
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // Just the source and the result may remain, so a leftover working file fails the test.
    EXPECT_EQ(visibleFiles(dir.path()), (QStringList{QStringLiteral("scan.pdf"), QStringLiteral("searchable.pdf")}));
}

// A scan's pictures reach the dual-layer PDF as they were: a scanned PDF's
// JPEGs byte for byte (grey or colour), and a grey page handed in stays grey.
TEST(CoreStructuredSourceExporter, DualPdfKeepsScannedPicturesAsTheyAre)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("grey-scan.pdf"));
    // A4 proportions, as a scanner writes them: the pictures fill their
    // pages without being stretched.
    const auto a4Scan = [](int number, QImage::Format format) {
        // 1414 / 1000 is about the square root of 2, the ratio of A4 height to width.
        QImage scan(1000, 1414, QImage::Format_RGB32);
        scan.fill(Qt::white);
        QPainter painter(&scan);
        painter.drawImage(0, 200, printedPage(number).scaledToWidth(1000, Qt::SmoothTransformation));
        // The block on page 2 is red, which gives that page real colour to keep; on page 1 it is
        // grey like the rest, so one channel loses nothing.
        painter.fillRect(100, 1100, 300, 100, number == 2 ? QColor(200, 40, 40) : QColor(90, 90, 90));
        painter.end();
        return scan.convertToFormat(format);
    };
    // Page 1 goes in as greyscale and page 2 as colour, which the component counts of 1 and 3
    // below depend on.
    ASSERT_TRUE(generated_pdf::writeScans(
        source, {a4Scan(1, QImage::Format_Grayscale8), a4Scan(2, QImage::Format_RGB32)}));
    CoreStructuredSourceExporter exporter;
    CoreStructuredSourceExporter::Request request
        = fileRequest(source, dir.filePath(QStringLiteral("kept.pdf")), "dual_pdf");
    QString error;
    ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
    EXPECT_TRUE(pdfText(request.outputPath).contains(QStringLiteral("2021")));
    // One file per page keeps them too.
    request.outputMode = 1;
    // The request still names kept.pdf, but in this mode the results are kept_001.pdf and
    // kept_002.pdf. The merged kept.pdf from the first export stays beside them, so both kinds can
    // be compared below.
    ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();

    PdfiumWrapper in;
    ASSERT_TRUE(in.open(source));
    for (int page = 0; page < 2; ++page) {
        const std::optional<PdfPagePicture> original = in.pagePicture(page);
        ASSERT_TRUE(original) << page;
        // The same source page sits at different indexes in the two outputs. For page 1 the pairs
        // are kept.pdf at index 1 and kept_002.pdf at index 0, as a split file holds a single
        // page.
        const std::pair<QString, int> outputs[] = {{request.outputPath, page},
                                                   {dir.filePath(QStringLiteral("kept_00%1.pdf").arg(page + 1)), 0}};
        for (const auto& [path, index] : outputs) {
            PdfiumWrapper out;
            ASSERT_TRUE(out.open(path)) << path.toStdString();
            const std::optional<PdfPagePicture> written = out.pagePicture(index);
            ASSERT_TRUE(written) << path.toStdString();
            // Comparing the compressed bytes and not the pixels catches a picture that was decoded
            // and encoded again, even if it looks the same.
            EXPECT_EQ(written->jpeg, original->jpeg) << path.toStdString() << " page " << page;
            EXPECT_EQ(written->components, page == 0 ? 1 : 3);
        }
    }

    CoreStructuredSourceExporter::PagesRequest handed
        = pagesOf(1, dir.filePath(QStringLiteral("handed.pdf")), "dual_pdf");
    // Replaces the provider from pagesOf. It can ignore the index because one page is requested.
    handed.pageProvider = [](int, QString*) {
        CoreStructuredSourceExporter::ProvidedPage page;
        page.image = printedPage(3);
        page.dpi = 200;
        return page;
    };
    ASSERT_TRUE(exporter.exportProvidedPages(handed, &error, nullptr)) << error.toStdString();
    PdfiumWrapper grey;
    ASSERT_TRUE(grey.open(handed.outputPath));
    const std::optional<PdfPagePicture> greyPicture = grey.pagePicture(0);
    ASSERT_TRUE(greyPicture);
    EXPECT_EQ(greyPicture->components, 1) << "black text on white is stored as one channel";
}

// A page scanned upside down is turned upright for reading; its picture is
// then written turned too, under a text layer placed for the upright page,
// rather than kept as the upside-down JPEG.
TEST(CoreStructuredSourceExporter, APageReadUprightIsWrittenUpright)
{
    QTemporaryDir dir;
    // 1240 by 1754 pixels is A4 at 150 dpi.
    QImage upright(1240, 1754, QImage::Format_Grayscale8);
    upright.fill(255);
    QPainter painter(&upright);
    // The page mixes Chinese and English lines, so the font must have glyphs for both.
    QFont font(cjkFamily());
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 14; ++line) {
        painter.drawText(120, 200 + 90 * line,
                         line % 2 ? QStringLiteral("Quarterly report %1 shows steady growth").arg(2001 + line)
                                  : QStringLiteral("项目进度正常，预算执行良好，第 %1 项").arg(line + 1));
    }
    painter.end();
    const QString source = dir.filePath(QStringLiteral("upside-down.pdf"));
    // Only the source is turned; the upright image is what the written page should look like
    // again.
    ASSERT_TRUE(generated_pdf::writeScans(source, {upright.transformed(QTransform().rotate(180))}));
    CoreStructuredSourceExporter exporter;
    CoreStructuredSourceExporter::Request request
        = fileRequest(source, dir.filePath(QStringLiteral("upright.pdf")), "dual_pdf");
    QString error;
    ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
    PdfiumWrapper in;
    PdfiumWrapper out;
    ASSERT_TRUE(in.open(source));
    ASSERT_TRUE(out.open(request.outputPath));
    const std::optional<PdfPagePicture> written = out.pagePicture(0);
    ASSERT_TRUE(written);
    // Equal bytes would mean the upside-down JPEG had been passed through as it was.
    EXPECT_NE(written->jpeg, in.pagePicture(0)->jpeg);
    const QImage picture = QImage::fromData(written->jpeg).convertToFormat(QImage::Format_Grayscale8);
    // The first line's ink lies near the top of the written picture.
    const auto inkIn = [&picture](int top, int bottom) {
        // Adds up darkness over the rows from top up to but not including bottom: a white pixel
        // adds 0, a black one 255. The rows must lie inside the picture.
        qint64 ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ink += 255 - picture.pixelColor(x, y).value();
            }
        }
        return ink;
    };
    // The two bands mirror each other. Upright, the first line with its baseline at 200 falls into
    // rows 150 to 220 and the bottom band is blank. Were a 1754-pixel picture still upside down,
    // that line would sit around row 1554, inside the bottom band of 1534 to 1604, and the
    // comparison would turn round.
    EXPECT_GT(inkIn(150, 220), inkIn(picture.height() - 220, picture.height() - 150));
    // Only the second line has 2002, so finding it shows that the text was read from the upright
    // page.
    EXPECT_TRUE(pdfText(request.outputPath).contains(QStringLiteral("2002"))) << pdfText(request.outputPath).toStdString();
}

// A cancel in the middle of a merged export tells the user in their
// language, whichever writer was running, and leaves no file.
TEST(CoreStructuredSourceExporter, ACancelMidwayIsReportedAsACancel)
{
    QTemporaryDir dir;
    CoreStructuredSourceExporter exporter;
    // One worker and three workers are both tried, so a cancel is checked for pages read one after
    // another and for several at once.
    for (const int workers : {1, 3}) {
        exporter.setRecognitionWorkers(workers);
        for (const char* id : {"dual_pdf", "dual_ofd", "docx", "txt"}) {
            CoreStructuredSourceExporter::PagesRequest request
                = pagesOf(3, dir.filePath(QStringLiteral("cancelled.") + QString::fromLatin1(id)), id);
            // Declared inside the loop so that the count starts at 0 for each run; a count carried
            // over would cancel the next export before its first page.
            int provided = 0;
            // A copy of the original provider, taken before the member is replaced. If the wrapper
            // called request.pageProvider instead, it would call itself without end.
            const auto pages = request.pageProvider;
            request.pageProvider = [&provided, pages](int index, QString* pageError) {
                ++provided;
                return pages(index, pageError);
            };
            // Turns true once two of the three pages have been handed over, so the cancel falls
            // after work has begun and while a page is still outstanding.
            request.cancel = [&provided] { return provided >= 2; };
            QString error;
            EXPECT_FALSE(exporter.exportProvidedPages(request, &error, nullptr)) << id << workers;
            EXPECT_EQ(error, QStringLiteral("导出已取消")) << id << workers;
            EXPECT_FALSE(QFileInfo::exists(request.outputPath)) << id << workers;
        }
    }
    // Checks the folder once for all eight runs, two worker counts times four formats, hidden
    // working files included.
    EXPECT_TRUE(visibleFiles(dir.path()).isEmpty());
}

// Pages recognised several at once give the files they give one after
// another, byte for byte, merged or one file per page; the pages are still
// asked for in order, every callback runs on the caller's thread, and the
// progress shown only rises.
TEST(CoreStructuredSourceExporter, SeveralPagesAtOnceGiveTheSameFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("scan.pdf"));
    QList<QImage> scans;
    for (int page = 1; page <= 4; ++page) {
        // Pages of unlike content, so a page mixed up with another shows.
        QImage scan = printedPage(page);
        // Pages 2 and 4 shrink to 80 percent, so neighbours differ in size as well as in text.
        if (page % 2 == 0) {
            scan = scan.transformed(QTransform().scale(0.8, 0.8), Qt::SmoothTransformation);
        }
        scans.append(scan);
    }
    ASSERT_TRUE(generated_pdf::writeScans(source, scans));
    // Each exporter keeps its converters loaded from one output to the next.
    CoreStructuredSourceExporter serial;
    // Both exporters live outside the loop over the cases, and the parallel one also serves the
    // failing exports at the end, so the later runs check reuse as well.
    serial.setRecognitionWorkers(1);
    CoreStructuredSourceExporter parallel;
    parallel.setRecognitionWorkers(3);
    // The files differ only in when they were made and the identifier drawn
    // from it.
    const auto undated = [](const QString& path) {
        QFile file(path);
        // Latin-1 maps each byte to one character, so binary content survives the conversion and
        // the comparison stays exact; decoding as UTF-8 could turn different invalid bytes into
        // the same replacement character. A file that cannot be opened gives an empty string,
        // which is why the caller first checks that the file exists.
        return file.open(QIODevice::ReadOnly)
            ? QString::fromLatin1(file.readAll())
                  .remove(QRegularExpression(QStringLiteral("/CreationDate\\(D:\\d+\\)|/ID\\[<\\w+><\\w+>\\]")))
            : QString();
    };
    struct Case {
        const char* id;
        int outputMode; // 1: one file per page
    };
    for (const Case& c : {Case{"dual_pdf", 0}, Case{"dual_ofd", 0}, Case{"dual_pdf", 1}}) {
        // Held as a QByteArray so that the == below compares the characters; with a const char* it
        // would compare addresses.
        const QByteArray id(c.id);
        // Entry 0 holds the files written with one worker and entry 1 those with three, following
        // the order of the inner loop.
        QList<QStringList> written;
        for (const int workers : {1, 3}) {
            CoreStructuredSourceExporter& exporter = workers == 1 ? serial : parallel;
            CoreStructuredSourceExporter::Request request;
            request.sourcePath = source;
            // The name carries mode and worker count, as in out0-3.pdf, so no run overwrites
            // another's result. The checks after the loop spell these names out and must follow a
            // change here.
            request.outputPath = dir.filePath(
                QStringLiteral("out%1-%2%3").arg(c.outputMode).arg(workers).arg(format(c.id).extension));
            request.format = format(c.id);
            request.outputMode = c.outputMode;
            const QThread* caller = QThread::currentThread();
            bool offThread = false;
            QList<int> percents;
            request.progress = [&](int percent, const QString&, const QString&) {
                // Once set, the flag stays set, so a single call on another thread is enough to
                // fail the check after the export.
                offThread = offThread || QThread::currentThread() != caller;
                percents.append(percent);
            };
            request.cancel = [&] {
                offThread = offThread || QThread::currentThread() != caller;
                return false;
            };
            QString error;
            ASSERT_TRUE(exporter.exportFile(request, &error)) << c.id << c.outputMode << workers << error.toStdString();
            EXPECT_FALSE(offThread) << c.id << c.outputMode << workers;
            EXPECT_TRUE(std::is_sorted(percents.cbegin(), percents.cend())) << c.id << c.outputMode << workers;
            // value() gives 0 for the index -1 of an empty list, so an export that reports nothing
            // fails here without reading out of bounds.
            EXPECT_EQ(percents.value(percents.size() - 1), 100) << c.id << c.outputMode << workers;
            QStringList files;
            // Rebuilds the names the exporter should have chosen. In split mode page 4 of
            // out1-3.pdf is out1-3_004.pdf, the number padded to three digits; in merged mode
            // there is the one file the request names.
            for (int page = 1; page <= (c.outputMode == 1 ? 4 : 1); ++page) {
                const QFileInfo out(request.outputPath);
                files.append(c.outputMode == 1
                                 ? out.dir().filePath(QStringLiteral("%1_%2.pdf").arg(out.completeBaseName()).arg(
                                     page, 3, 10, QLatin1Char('0')))
                                 : request.outputPath);
            }
            written.append(files);
        }
        if (id == "dual_pdf") {
            ASSERT_EQ(written.at(0).size(), written.at(1).size());
            for (qsizetype file = 0; file < written.at(0).size(); ++file) {
                ASSERT_TRUE(QFileInfo::exists(written.at(1).at(file))) << written.at(1).at(file).toStdString();
                // A plain true or false check, so a mismatch does not print two whole PDFs into
                // the log.
                EXPECT_TRUE(undated(written.at(0).at(file)) == undated(written.at(1).at(file)))
                    << "3 workers wrote another " << written.at(1).at(file).toStdString();
            }
        } else {
            // The page count is settled before the pages are compared, so the loop below does not
            // run over pages the three-worker file lacks.
            ASSERT_EQ(OfdService::pageCount(written.at(1).front()), 4);
            for (int page = 0; page < 4; ++page) {
                // OFD files are compared by what a reader gets from a page, its text together with
                // its rendering at 72 dpi, and not byte by byte as the PDFs are.
                const auto readBack = [page](const QString& path) {
                    bool hasText = false;
                    QString text;
                    OfdService::materializePage(path, page, 72, &hasText, &text);
                    return std::make_pair(text, OfdService::renderPage(path, page, 72));
                };
                EXPECT_TRUE(readBack(written.at(0).front()) == readBack(written.at(1).front())) << "OFD page " << page;
            }
        }
    }
    // Page 4 is the last one and one of the shrunk ones. Finding its year in the merged file and
    // in the fourth split file ties the equal results to the right content, as two equally wrong
    // files would also compare equal.
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("out0-3.pdf"))).contains(QStringLiteral("2024")));
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("out1-3_004.pdf"))).contains(QStringLiteral("2024")));

    // A page that cannot be read ends the export there: later pages are not
    // asked for and no file is left.
    const QStringList before = visibleFiles(dir.path());
    // Both modes run on the exporter with three workers, where asking ahead for pages would be
    // most tempting. In split mode, pages 1 and 2 must not stay behind as files either.
    for (const int outputMode : {0, 1}) {
        CoreStructuredSourceExporter::PagesRequest failing
            = pagesOf(5, dir.filePath(QStringLiteral("failing.pdf")), "dual_pdf");
        failing.outputMode = outputMode;
        QList<int> asked;
        const auto pages = failing.pageProvider;
        failing.pageProvider = [&asked, pages](int index, QString* pageError) {
            asked.append(index);
            // Index 2 gives a page without an image and leaves pageError unset, so the message
            // expected below is the exporter's own. It counts from 1 and therefore speaks of page
            // 3.
            return index == 2 ? CoreStructuredSourceExporter::ProvidedPage{} : pages(index, pageError);
        };
        QString error;
        EXPECT_FALSE(parallel.exportProvidedPages(failing, &error, nullptr)) << outputMode;
        EXPECT_EQ(error, QStringLiteral("第 3 页图像为空")) << outputMode;
        // Indexes 3 and 4 were never requested, and the first three came in order and once each.
        EXPECT_EQ(asked, (QList<int>{0, 1, 2})) << outputMode;
    }
    EXPECT_EQ(visibleFiles(dir.path()), before);
}

// A file that cannot be written is named as the user chose it, not by the
// hidden file it was being written to.
TEST(CoreStructuredSourceExporter, AFailedWriteNamesTheFile)
{
    QTemporaryDir dir;
    // This folder is never created, which is what makes the write fail. The last check also makes
    // sure the exporter does not create it itself.
    const QString folder = dir.filePath(QStringLiteral("gone"));
    CoreStructuredSourceExporter exporter;
    for (const int outputMode : {0, 1}) {
        CoreStructuredSourceExporter::PagesRequest request
            = pagesOf(2, folder + QStringLiteral("/out.pdf"), "dual_pdf");
        request.outputMode = outputMode;
        QString error;
        EXPECT_FALSE(exporter.exportProvidedPages(request, &error, nullptr)) << outputMode;
        // In split mode the first numbered file is the one that fails, so that name is expected
        // and not the one in the request.
        const QString named = outputMode == 1 ? QStringLiteral("/out_001.pdf") : QStringLiteral("/out.pdf");
        // The message shows the path with the platform's own separators, so the expected text is
        // converted the same way.
        EXPECT_EQ(error.toStdString(),
                  (QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(folder + named)).toStdString())
            << outputMode;
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Every frame of a multi-page TIFF is exported, not only the first.
TEST(CoreStructuredSourceExporter, MultiPageTiffExportsEveryFrame)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath(QStringLiteral("frames.tif"));
    QString error;
    // Takes one resolution per frame, so the two lists have to be of equal length.
    ASSERT_TRUE(doc::fileio::ExportRasterWriter::writeMultipageTiff({printedPage(1), printedPage(2), printedPage(3)},
                                                                    {200, 200, 200}, tiff, &error, {}))
        << error.toStdString();
    CoreStructuredSourceExporter exporter;
    CoreStructuredSourceExporter::Request request;
    request.sourcePath = tiff;
    request.outputPath = dir.filePath(QStringLiteral("frames.txt"));
    request.format = format("txt");
    // Counted from 0, so the export starts at the second frame. Frame 1 with 2021 must be absent,
    // while 2022 and 2023 must both appear: a reader that stops after one frame would miss 2023.
    request.firstPage = 1;
    ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
    QFile file(request.outputPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("2021"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2022"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2023"))) << text.toStdString();
}

// A table of requests that must fail, each with its exact message, so that a case refused for the
// wrong reason is noticed where the messages differ. One exporter takes them all in turn, which
// also shows that a refusal does not change how the next request is answered.
TEST(CoreStructuredSourceExporter, RefusesSourcesItCannotRead)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    ASSERT_TRUE(generated_pdf::writeScans(pdf, {printedPage(1), printedPage(2)}));
    const QString png = dir.filePath(QStringLiteral("one.PNG"));
    ASSERT_TRUE(printedPage(1).save(png));
    struct Case {
        const char* name;
        QString source;
        const char* format;
        int firstPage;
        int pageCount;
        QString message;
    };
    // In the first case index 2 is past a two-page PDF, whose indexes are 0 and 1. In the second
    // the start is valid and the count of 0 is what gets refused. The last case has a good source,
    // so only its format can be the reason.
    const Case cases[] = {
        {"past the end", pdf, "docx", 2, -1, QStringLiteral("PDF 没有可导出的页面：%1").arg(pdf)},
        {"no pages asked", pdf, "docx", 0, 0, QStringLiteral("PDF 没有可导出的页面：%1").arg(pdf)},
        {"image page 2", png, "txt", 1, -1, QStringLiteral("无法读取待导出的文件，请重新选择文件。")},
        {"unknown suffix", dir.filePath(QStringLiteral("a.xyz")), "txt", 0, -1,
         QStringLiteral("无法读取待导出的文件，请重新选择文件。")},
        {"missing pdf", dir.filePath(QStringLiteral("missing.pdf")), "txt", 0, -1,
         QStringLiteral("无法打开 PDF：%1").arg(dir.filePath(QStringLiteral("missing.pdf")))},
        {"not structured", pdf, "pdf", 0, -1, QStringLiteral("暂不支持导出为此格式：pdf")},
    };
    CoreStructuredSourceExporter exporter;
    for (const Case& c : cases) {
        CoreStructuredSourceExporter::Request request;
        request.sourcePath = c.source;
        request.outputPath = dir.filePath(QStringLiteral("out"));
        request.format = format(c.format);
        request.firstPage = c.firstPage;
        request.pageCount = c.pageCount;
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(exporter.exportFile(request, &error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
    // The output path "out" is shared by the cases and must not exist afterwards; only the two
    // sources remain.
    EXPECT_EQ(visibleFiles(dir.path()), (QStringList{QStringLiteral("one.PNG"), QStringLiteral("two.pdf")}));
}

// Split exports are numbered and published together; a page that fails or
// a cancel leaves no output and the user's older files as they were.
TEST(CoreStructuredSourceExporter, SplitOutputsArePublishedTogether)
{
    QTemporaryDir dir;
    // The suffix disagrees with the txt format on purpose. Outputs keep the base name and take the
    // format's suffix, so page 3 becomes scan_003.txt.
    const QString base = dir.filePath(QStringLiteral("scan.docx"));
    CoreStructuredSourceExporter exporter;
    CoreStructuredSourceExporter::PagesRequest split = pagesOf(3, base, "txt");
    split.outputMode = 1;
    QList<int> percents;
    split.progress = [&percents](int percent, const QString&, const QString&) {
        percents.append(percent);
    };
    // Receives the paths written, in page order: entry 2 belongs to page 3, which the year 2023 in
    // its text confirms.
    QList<QString> outputs;
    QString error;
    ASSERT_TRUE(exporter.exportProvidedPages(split, &error, &outputs)) << error.toStdString();
    EXPECT_TRUE(std::is_sorted(percents.cbegin(), percents.cend()));
    EXPECT_EQ(percents.value(percents.size() - 1), 100);
    // The request is copied for the runs below, and those are not meant to add to the percentages.
    split.progress = {};
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(QFileInfo(outputs.at(2)).fileName(), QStringLiteral("scan_003.txt"));
    QFile third(outputs.at(2));
    ASSERT_TRUE(third.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(third.readAll()).contains(QStringLiteral("2023")));
    // Closed here because the loop below opens the same file again for writing.
    third.close();

    // The older files keep their bytes when page 3 fails or the user cancels.
    for (const QString& path : outputs) {
        QFile old(path);
        // Opening for writing only empties the file, so afterwards it holds exactly "old" and any
        // export that touches it shows.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    CoreStructuredSourceExporter::PagesRequest failing = split;
    // Works on a copy of the request, so calling the provider of split reaches the original one
    // and not this wrapper.
    failing.pageProvider = [&split](int index, QString* pageError) {
        return index == 2 ? CoreStructuredSourceExporter::ProvidedPage{} : split.pageProvider(index, pageError);
    };
    EXPECT_FALSE(exporter.exportProvidedPages(failing, &error, nullptr));
    EXPECT_EQ(error, QStringLiteral("第 3 页图像为空"));
    CoreStructuredSourceExporter::PagesRequest cancelled = split;
    int asked = 0;
    cancelled.cancel = [&asked] {
        // The first four polls let the export go on and the fifth stops it, so the cancel comes
        // after the start and not as a refusal up front.
        return ++asked > 4;
    };
    EXPECT_FALSE(exporter.exportProvidedPages(cancelled, &error, nullptr));
    // One check covers both runs above, the failed page and the cancel: neither may have replaced
    // even one of the files, including those of pages that had already succeeded.
    for (const QString& path : outputs) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old")) << path.toStdString();
    }
    EXPECT_EQ(
        visibleFiles(dir.path()),
        (QStringList{QStringLiteral("scan_001.txt"), QStringLiteral("scan_002.txt"), QStringLiteral("scan_003.txt")}));

    // An export of no pages is refused as an invalid request rather than finishing with nothing
    // written.
    EXPECT_FALSE(exporter.exportProvidedPages(pagesOf(0, base, "txt"), &error, nullptr));
    EXPECT_EQ(error, QStringLiteral("导出请求无效，请重新选择格式后重试。"));
}

// Word, dual-layer OFD and text come out of the converter as files of their kind.
TEST(CoreStructuredSourceExporter, WritesOfficeAndTextFiles)
{
    QTemporaryDir dir;
    CoreStructuredSourceExporter exporter;
    // Names as users give them: the file system's bytes are UTF-8 whatever
    // the locale.
    for (const char* id : {"docx", "dual_ofd"}) {
        const QString target = dir.filePath(QStringLiteral("导出") + format(id).extension);
        QString error;
        ASSERT_TRUE(exporter.exportProvidedPages(pagesOf(2, target, id), &error, nullptr))
            << id << ": " << error.toStdString();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << id;
        // Word and OFD documents are ZIP archives, which begin with the letters PK.
        EXPECT_EQ(file.read(2), QByteArray("PK")) << id;
    }
    // A workbook holds recognised tables; pages without any give the
    // converter's reason and no file.
    QString noTables;
    EXPECT_FALSE(exporter.exportProvidedPages(pagesOf(1, dir.filePath(QStringLiteral("out.xlsx")), "xlsx"),
                                              &noTables, nullptr));
    EXPECT_EQ(noTables, QStringLiteral("未识别到可导出的 Excel 表格内容"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out.xlsx"))));
    // The dual-layer OFD's text reads back through the OFD reader.
    for (int page = 0; page < 2; ++page) {
        bool hasText = false;
        QString text;
        OfdService::materializePage(dir.filePath(QStringLiteral("导出.ofd")), page, 72, &hasText, &text);
        EXPECT_TRUE(hasText) << page;
        // Index 0 must hold 2021 and index 1 must hold 2022, so swapped pages fail as well as
        // missing text.
        EXPECT_TRUE(text.contains(QStringLiteral("%1").arg(2021 + page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("预算执行"))) << text.toStdString();
    }
    CoreStructuredSourceExporter::PagesRequest text = pagesOf(1, dir.filePath(QStringLiteral("国标.txt")), "txt");
    text.textEncoding = QStringLiteral("GB18030");
    QString error;
    ASSERT_TRUE(exporter.exportProvidedPages(text, &error, nullptr)) << error.toStdString();
    QFile file(text.outputPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Two bytes per character. In UTF-8 the same two characters take six other bytes, so the check
    // fails if the requested encoding is ignored.
    EXPECT_TRUE(bytes.contains(QByteArray("\xd4\xa4\xcb\xe3"))) << "预算 in GB18030";
}

namespace {

// Builds the plan a runner needs. The request returned by the builder is dereferenced unchecked,
// so the arguments must be ones it accepts; the tests rely on it accepting 0 pages and the format
// "pdf" too, since the runner is what should refuse them. "x" merely fills the path argument, as
// the real target goes to exportPages separately.
doc::structure::ExportConversionPlan planFor(const char* id, int pages)
{
    return doc::structure::buildExportRequest(pages, QStringLiteral("x"), format(id), 0, {}, {}, nullptr)->plan;
}

// The converter's texts for the models it loads.
const QStringList kLoading{QStringLiteral("正在加载预处理模型"), QStringLiteral("正在加载版面模型"),
                           QStringLiteral("正在加载 OCR 模型")};

// The editor's pages: printed pages at 200 dpi.
doc::structure::ExportPageData printed(int index, QString*)
{
    // The same pages as pagesOf provides, in the type the runner takes; index 0 is again the page
    // with 2021.
    doc::structure::ExportPageData page;
    page.image = printedPage(index + 1);
    page.dpi = 200;
    return page;
}

// Counts the progress reports from position "from" onwards whose first argument is one of the
// loading texts. Those texts are Chinese, so this works only while no translation is installed.
int loadReports(const QSignalSpy& progress, qsizetype from)
{
    int count = 0;
    for (qsizetype i = from; i < progress.size(); ++i) {
        count += kLoading.contains(progress.at(i).at(0).toString()) ? 1 : 0;
    }
    return count;
}


} // namespace

// Takes one runner through success, a call while busy, a cancel and two refusals. The order
// matters: the spies collect over the whole test, so the later checks count on no error having
// been reported earlier.
TEST(CoreStructuredExportRunner, ExportsInTheBackgroundAndReports)
{
    QTemporaryDir dir;
    CoreStructuredExportRunner runner;
    QSignalSpy completed(&runner, &CoreStructuredExportRunner::exportCompleted);
    QSignalSpy finished(&runner, &CoreStructuredExportRunner::progressFinished);
    QSignalSpy progress(&runner, &CoreStructuredExportRunner::progressChanged);
    QSignalSpy errors(&runner, &CoreStructuredExportRunner::errorRequested);
    QSignalSpy status(&runner, &CoreStructuredExportRunner::statusMessage);
    const doc::structure::ExportPageSource source = printed;
    const QString target = dir.filePath(QStringLiteral("runner.pdf"));
    runner.exportPages(2, source, target, planFor("dual_pdf", 2));
    // Called before the event loop has had a chance to run, so the first export is still in
    // progress. The refusal arrives at once as a status message, and the single completion below
    // shows that no second export was queued.
    runner.exportPages(2, source, target, planFor("dual_pdf", 2));
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("已有导出任务正在进行，请稍候"));
    // Runs an event loop until the signal comes, for two minutes at most. It waits for a new
    // emission, so the same spy can be used again for the next export.
    ASSERT_TRUE(finished.wait(120000));
    // If nothing completed, the failure prints the first error the runner reported.
    ASSERT_EQ(completed.size(), 1) << (errors.isEmpty() ? std::string()
                                                        : errors.first().at(1).toString().toStdString());
    EXPECT_EQ(completed.first().at(0).toString(), QFileInfo(target).absoluteFilePath());
    EXPECT_TRUE(pdfText(target).contains(QStringLiteral("2022")));
    ASSERT_FALSE(progress.isEmpty());
    for (const QList<QVariant>& report : progress) {
        // The total must be the same in all reports, so that a progress bar keeps its range, and
        // the current step may reach it but not pass it.
        EXPECT_EQ(report.at(3).toInt(), 7);
        EXPECT_LE(report.at(2).toInt(), 7);
    }
    // The closing status names the kind of export and the bare file name, without the folder.
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("已导出双层 PDF：runner.pdf"));

    // A cancel during the export reports the cancel and leaves no file.
    const QString cancelledTarget = dir.filePath(QStringLiteral("cancelled.docx"));
    runner.exportPages(
        3,
        [&runner, &source](int index, QString* error) {
            // The cancel comes from inside the page source, when the second of three pages is
            // asked for, so it falls while the export is under way. The runner and the source are
            // captured by reference and outlive the wait below.
            if (index == 1) {
                runner.cancel();
            }
            return source(index, error);
        },
        cancelledTarget, planFor("docx", 3));
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("导出已取消"));
    // A cancel is the user's wish and not a failure: it appears as a status message and must not
    // raise an error.
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cancelledTarget));

    // Refusals are reported before exportPages returns, so this call and the next are checked
    // without waiting. The error's title is made from the format's name.
    runner.exportPages(0, source, target, planFor("txt", 0));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().at(0).toString(), QStringLiteral("导出OCR 文本"));
    EXPECT_EQ(errors.first().at(1).toString(), QStringLiteral("无页面可导出"));
    runner.exportPages(1, source, target, planFor("pdf", 1));
    EXPECT_EQ(errors.last().at(1).toString(), QStringLiteral("当前导出方式暂不可用"));
}

// Under the English interface every heading, stage and detail an export shows
// is English: the converter's own stage texts and page counters included.
TEST(CoreStructuredExportRunner, ProgressIsInTheInterfaceLanguage)
{
    doc::resources::ensureResourcesLinked();
    QTranslator english;
    ASSERT_TRUE(loadProjectTranslation(english, QStringLiteral("en")));
    // Applies to the whole application, so it is taken out again after the exports; the other
    // tests compare Chinese messages.
    QCoreApplication::installTranslator(&english);
    QTemporaryDir dir;
    CoreStructuredExportRunner runner;
    QSignalSpy started(&runner, &CoreStructuredExportRunner::progressStarted);
    QSignalSpy changed(&runner, &CoreStructuredExportRunner::progressChanged);
    QSignalSpy finished(&runner, &CoreStructuredExportRunner::progressFinished);
    QSignalSpy status(&runner, &CoreStructuredExportRunner::statusMessage);
    const doc::structure::ExportPageSource source = printed;

    // The printed page holds no table, so the workbook ends after its planning stage.
    const struct {
        const char* id;
        const char* file;
        bool written;
    } exports[] = {{"dual_pdf", "out.pdf", true}, {"dual_ofd", "out.ofd", true}, {"docx", "out.docx", true},
                   {"xlsx", "out.xlsx", false},   {"txt", "out.txt", true}};
    // The exports run strictly one after another, since the runner turns down a new one while
    // another is going on.
    for (const auto& e : exports) {
        runner.exportPages(1, source, dir.filePath(QString::fromLatin1(e.file)), planFor(e.id, 1));
        ASSERT_TRUE(finished.wait(120000)) << e.id;
        // Compares presence with expectation in both directions: the workbook must not appear, and
        // the other four files must.
        ASSERT_EQ(QFileInfo::exists(dir.filePath(QString::fromLatin1(e.file))), e.written)
            << e.id << ": " << status.last().at(0).toString().toStdString();
    }
    QCoreApplication::removeTranslator(&english);

    // The first range covers CJK punctuation, kana and the common ideographs; the second covers
    // full-width forms such as the colon in "导出双层 PDF：". Untranslated punctuation is therefore
    // caught even beside English words.
    const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    QStringList shown;
    for (const QList<QVariant>& report : started) {
        shown << report.at(0).toString() << report.at(1).toString() << report.at(2).toString();
    }
    for (const QList<QVariant>& report : changed) {
        // The first two arguments are texts; the two after them are the step numbers and are left
        // out.
        shown << report.at(0).toString() << report.at(1).toString();
    }
    // Makes sure there was something to inspect, as the loop below would pass on an empty list.
    EXPECT_GT(changed.size(), 10);
    for (const QString& text : shown) {
        EXPECT_FALSE(text.contains(cjk)) << text.toStdString();
    }
}

// The two steps of doc-app/bench/holdout_dual_pdf.sh (skipped otherwise):
// give rendered pages a scanned look, and export a scanned PDF as a
// dual-layer PDF the way the batch export of a file does.
TEST(HoldoutChild, GivesPagesAScannedLook)
{
    const QString from = qEnvironmentVariable("QUILLO_HOLDOUT_PAGES");
    if (from.isEmpty()) {
        GTEST_SKIP() << "run by doc-app/bench/holdout_dual_pdf.sh";
    }
    const QDir folder(from);
    // Counts the pages and steers both tilt and grain, so pages differ from each other but come
    // out the same on a repeated run.
    int seed = 0;
    // Sorted by name so that a page gets the same seed whenever the same folder is processed.
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QImage page = QImage(folder.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(page.isNull()) << name.toStdString();
        // A sheet laid slightly askew on grey paper with sensor grain.
        QImage scan(page.size(), QImage::Format_Grayscale8);
        scan.fill(QColor(236, 236, 236));
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Multiplying lets the paper show through: white on the page leaves the grey at 236, while
        // black stays black. Plain drawing would cover the grey with white.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        // Moves the origin to the centre, turns, and moves back, so the sheet tilts about its
        // middle and not about its top left corner.
        painter.translate(page.width() / 2.0, page.height() / 2.0);
        painter.rotate(seed % 2 ? 0.35 : -0.25);
        painter.translate(-page.width() / 2.0, -page.height() / 2.0);
        painter.drawImage(0, 0, page);
        // Ended before the pixels are written directly below, so the painter no longer works on
        // the image.
        painter.end();
        for (int y = 0; y < scan.height(); ++y) {
            uchar* row = scan.scanLine(y);
            for (int x = 0; x < scan.width(); ++x) {
                // A fixed hash of position and page instead of a random number. The unsigned
                // products wrap at 32 bits and the shift keeps the top four, giving 0 to 15 and,
                // less 8, a grain of -8 to 7. At x = 0, y = 0, seed = 0 the hash is 0, so a paper
                // value of 236 becomes 228.
                const int grain = int((uint(x) * 2654435761u ^ uint(y * 7919 + seed) * 40503u) >> 28) - 8;
                // Clamped before narrowing to a byte; otherwise black with a grain of -8 would
                // wrap round to 248 and show up as a light speck.
                row[x] = uchar(std::clamp(int(row[x]) + grain, 0, 255));
            }
        }
        // The JPEG goes beside its PNG under the same base name. The loop picks up only *.png, so
        // the results are not processed again.
        ASSERT_TRUE(
            scan.save(folder.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".jpg")), "JPEG", 80));
        ++seed;
    }
}

// Configured wholly through the environment: source and target paths, and optionally profile,
// worker count and format. Only the export's success is asserted here, and the written file is
// left for the caller.
TEST(HoldoutChild, ExportsADualLayerPdf)
{
    const QString source = qEnvironmentVariable("QUILLO_HOLDOUT_SOURCE");
    if (source.isEmpty()) {
        GTEST_SKIP() << "run by doc-app/bench/holdout_dual_pdf.sh";
    }
    // The inference profile a user can pick in the settings: "high" keeps
    // the runtime's memory plans between pages (every profile's pages use
    // all the cores the process may run on).
    if (qEnvironmentVariable("QUILLO_HOLDOUT_PROFILE") == QLatin1String("high")) {
        // Changes the setting for the whole process. Any other value of the variable, or none,
        // leaves the configured profile in place.
        AppConfig::instance().setInferenceResourceProfile(AppConfig::InferenceResourceProfile::HighPerformance);
    }
    CoreStructuredSourceExporter exporter;
    // Pages recognised at once; unset leaves the exporter's own choice.
    exporter.setRecognitionWorkers(qEnvironmentVariableIntValue("QUILLO_HOLDOUT_WORKERS"));
    CoreStructuredSourceExporter::Request request;
    request.sourcePath = source;
    request.outputPath = qEnvironmentVariable("QUILLO_HOLDOUT_TARGET");
    // The pointer from qPrintable lives only until the end of this statement, which is long enough
    // for the lookup. It must not be kept in a variable and used afterwards.
    request.format = format(qEnvironmentVariableIsSet("QUILLO_HOLDOUT_FORMAT")
                                ? qPrintable(qEnvironmentVariable("QUILLO_HOLDOUT_FORMAT"))
                                : "dual_pdf");
    QString error;
    ASSERT_TRUE(exporter.exportFile(request, &error)) << error.toStdString();
}

// An editor export of an untouched born-digital PDF page takes the page
// from its file as it is: its own text, no picture of it.
TEST(CoreStructuredExportRunner, UntouchedTextPagesAreCopied)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("text.pdf"));
    ASSERT_FALSE(generated_pdf::write(source, QPageSize::A5, 1, 20, [](QPainter& painter, int) {
                     painter.drawText(QPointF(60, 120), QStringLiteral("MIME-info lIl1 O0o"));
                 }).isEmpty());
    CoreStructuredExportRunner runner;
    QSignalSpy finished(&runner, &CoreStructuredExportRunner::progressFinished);
    QSignalSpy completed(&runner, &CoreStructuredExportRunner::exportCompleted);
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    // The page source offers a different page from the one in the file, with 2021 on it. Had the
    // export read that picture, the text comparison below would fail. The last argument names the
    // source file and the page index in it that the exported page comes from.
    runner.exportPages(1, printed, target, planFor("dual_pdf", 1), {source, {0}});
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(pdfText(target), pdfText(source));
    PdfiumWrapper out;
    ASSERT_TRUE(out.open(target));
    EXPECT_FALSE(out.pagePicture(0).has_value());
    double coverage = 0;
    int pictures = 0;
    // Counts the pictures on the page as well, since the export must not have put one behind or
    // beside the text.
    out.probeDominantImage(0, &coverage, &pictures);
    EXPECT_EQ(pictures, 0);
}

// The editor's exports share one set of loaded models: the second export
// loads nothing.
TEST(ExportModels, EditorExportsLoadTheModelsOnce)
{
    QTemporaryDir dir;
    CoreStructuredExportRunner runner;
    QSignalSpy completed(&runner, &CoreStructuredExportRunner::exportCompleted);
    QSignalSpy finished(&runner, &CoreStructuredExportRunner::progressFinished);
    QSignalSpy progress(&runner, &CoreStructuredExportRunner::progressChanged);
    runner.exportPages(1, printed, dir.filePath(QStringLiteral("first.txt")), planFor("txt", 1));
    ASSERT_TRUE(finished.wait(120000));
    // Marks where the second export's reports begin.
    const qsizetype afterFirst = progress.size();
    // Shows that loading is reported in the expected words. Without this, the count of 0 at the
    // end would also result from a changed wording.
    EXPECT_GT(loadReports(progress, 0), 0);
    runner.exportPages(1, printed, dir.filePath(QStringLiteral("second.txt")), planFor("txt", 1));
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_EQ(completed.size(), 2);
    EXPECT_EQ(loadReports(progress, afterFirst), 0);
}

// Run as a child by the test below, with a models folder that lacks the
// layout model: exports a two-page dual-layer PDF and prints what it was
// told.
TEST(ExportModelsChild, ExportsWithoutTheLayoutModel)
{
    // The variable does two jobs: being set lets the test run, and its value is the path of the
    // PDF to write.
    if (qEnvironmentVariableIsEmpty("QUILLO_MISSING_MODEL_CHILD")) {
        GTEST_SKIP() << "run by ExportModels.AMissingModelIsLoggedAndToldOnce";
    }
    CoreStructuredExportRunner runner;
    QSignalSpy completed(&runner, &CoreStructuredExportRunner::exportCompleted);
    QSignalSpy finished(&runner, &CoreStructuredExportRunner::progressFinished);
    QSignalSpy info(&runner, &CoreStructuredExportRunner::infoRequested);
    runner.exportPages(2, printed, qEnvironmentVariable("QUILLO_MISSING_MODEL_CHILD"), planFor("dual_pdf", 2));
    ASSERT_TRUE(finished.wait(120000));
    // The parent test searches for this line word for word, so the two have to change together.
    std::cout << "completed=" << completed.size() << " notices=" << info.size() << '\n';
    for (const QList<QVariant>& notice : info) {
        std::cout << "notice: " << notice.at(1).toString().toStdString() << '\n';
    }
}

// An optional model that is missing leaves its step out: the export still
// succeeds, the log names the file once, and the user is told once.
TEST(ExportModels, AMissingModelIsLoggedAndToldOnce)
{
    QTemporaryDir dir;
    // The tests build their own models folder from the real one, so the real one stays complete.
    const QDir shipped(cachedModelDirectory() + QStringLiteral("/ONNX"));
    ASSERT_TRUE(shipped.exists());
    const QDir models(dir.filePath(QStringLiteral("models/ONNX")));
    ASSERT_TRUE(QDir().mkpath(models.path()));
    for (const QString& entry : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry != QLatin1String("layout")) {
            // Links spare copying the models. All folders but "layout" are linked, which leaves
            // exactly one model missing.
            ASSERT_TRUE(QFile::link(shipped.filePath(entry), models.filePath(entry)));
        }
    }
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    QProcess child;
    // Starts from the current environment so that the child keeps whatever it needs to run, then
    // adds two variables. A separate process also gives the test a log of its own to read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points at the folder that contains ONNX, not at ONNX itself.
    environment.insert(QStringLiteral("QUILLO_MODEL_DIR"), dir.filePath(QStringLiteral("models")));
    environment.insert(QStringLiteral("QUILLO_MISSING_MODEL_CHILD"), target);
    child.setProcessEnvironment(environment);
    // Runs this same program again, limited to the child test; the filter must match that test's
    // name.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ExportModelsChild.ExportsWithoutTheLayoutModel")});
    // Three minutes, longer than the child's own wait of two, so a stuck export is reported by the
    // child before the parent gives up.
    ASSERT_TRUE(child.waitForFinished(180000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
    // One notice although two pages were exported: the user is told per export and not per page.
    EXPECT_TRUE(out.contains(QStringLiteral("completed=1 notices=1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("notice: 以下识别模型缺失，已跳过相应步骤：版面分析。"))) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    // Picks the log lines about missing models; exactly one is allowed, again in spite of two
    // pages. It must name the path inside the temporary folder, which shows that the child really
    // used that folder.
    const QStringList logged = err.split(QLatin1Char('\n')).filter(QStringLiteral("model missing"));
    ASSERT_EQ(logged.size(), 1) << err.toStdString();
    EXPECT_TRUE(logged.first().contains(models.filePath(QStringLiteral("layout")))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(QStringLiteral("stage=layout_detection"))) << logged.first().toStdString();
}
