// Saves over a source keep what the user did not touch: untouched PDF
// pages are copied from the file with their text and pictures, untouched
// TIFF frames and OFD pictures keep their bytes, and pages written anew
// keep their physical size and, when grey, their one channel.

#include "doc-app/tests/output_test_support.h"
#include "doc-app/tests/workspace_driver.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "testing/generated_pdf.h"

#include <QRegularExpression>
#include <QThreadPool>


using namespace workspace_driver;
using doc::fileio::ExportRasterWriter;
using generated_pdf::scannedPage;
using output_test::runTool;

namespace {

QString toolOutput(const QString& program, const QStringList& arguments)
{
    int code = 0;
    const QString out = runTool(program, arguments, &code);
    EXPECT_EQ(code, 0) << program.toStdString() << ": " << out.toStdString();
    return out;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture streams of one page as the file stores them (pdfimages -j
// writes a JPEG stream out unchanged).
QList<QByteArray> pagePictures(const QString& pdf, int page, const QString& prefix)
{
    const QString number = QString::number(page);
    toolOutput(QStringLiteral("pdfimages"),
               {QStringLiteral("-j"), QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf, prefix});
    QList<QByteArray> pictures;
    const QFileInfo info(prefix);
    for (const QString& name : QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral("-*")},
                                                                    QDir::Files, QDir::Name)) {
        pictures.append(bytesOf(QDir(info.absolutePath()).filePath(name)));
    }
    return pictures;
}

// Rows of pdfimages -list: page, colour, components, bits, encoding, x ppi.
QList<QStringList> listedPictures(const QString& pdf)
{
    QList<QStringList> rows;
    for (const QString& line : toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'))
                                   .mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 14) {
            rows.append({f[0], f[5], f[6], f[7], f[8], f[12]});
        }
    }
    return rows;
}

QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

class UntouchedPages : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store
        = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral(".assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    QString folder = dir.filePath(QStringLiteral("docs"));

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    // A searchable A4 document: lines of text and a drawing on each page.
    QString textPdf(const QString& name, int pages, const QString& words = QStringLiteral("line"))
    {
        return generated_pdf::write(QDir(folder).filePath(name), QPageSize::A4, pages, 22,
                                    [words](QPainter& painter, int page) {
                                        for (int line = 0; line < 12; ++line) {
                                            painter.drawText(60, 80 + 40 * line,
                                                             QStringLiteral("Page %1 %2 %3 stays searchable")
                                                                 .arg(page + 1)
                                                                 .arg(words)
                                                                 .arg(line + 1));
                                        }
                                        painter.drawEllipse(100, 600, 300, 150);
                                    });
    }
};

} // namespace

// A rectangle drawn on page 1 of a text PDF: page 1 becomes a picture, and
// every other page keeps its text; the file grows by about that picture.
TEST_F(UntouchedPages, TextPdfKeepsEveryPageItDidNotTouch)
{
    const QString pdf = textPdf(QStringLiteral("text.pdf"), 8);
    ASSERT_FALSE(pdf.isEmpty());
    QStringList before;
    for (int page = 1; page <= 8; ++page) {
        before.append(output_test::pdfPageText(pdf, page));
    }
    ASSERT_TRUE(before.last().contains(QStringLiteral("Page 8 line 12")));
    const qint64 sizeBefore = QFileInfo(pdf).size();

    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, pdf, 100));
    driver.workspace.pages[0].annotations.objects.append(
        output_test::rectangleAnnotation(QPointF(50, 50), QPointF(400, 300)));
    const OutputGatewayResult saved = driver.save(QStringLiteral("pdf"));
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();

    output_test::expectValidPdf(pdf, 8);
    EXPECT_TRUE(output_test::pdfPageText(pdf, 1).isEmpty());
    for (int page = 2; page <= 8; ++page) {
        EXPECT_EQ(output_test::pdfPageText(pdf, page), before.at(page - 1)) << page;
    }
    const QList<QByteArray> drawn = pagePictures(pdf, 1, dir.filePath(QStringLiteral("drawn")));
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_LT(QFileInfo(pdf).size() - sizeBefore, drawn.first().size() + 16384);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("text.pdf")});
}

// A scanned PDF of grey 300-dpi JPEG pages, page 2 turned: pages 1 and 3
// keep their picture streams byte for byte; page 2 is a grey picture at
// 300 ppi on an A4 landscape page.
TEST_F(UntouchedPages, ScannedPdfKeepsItsPicturesAndWritesTheTurnedPageGrey)
{
    const QString pdf = QDir(folder).filePath(QStringLiteral("scan.pdf"));
    const QSize a4(2480, 3508);
    ASSERT_TRUE(generated_pdf::writeScans(pdf, {scannedPage(a4, 1), scannedPage(a4, 2), scannedPage(a4, 3)}));
    output_test::expectValidPdf(pdf, 3);
    const QList<QByteArray> first = pagePictures(pdf, 1, dir.filePath(QStringLiteral("first")));
    const QList<QByteArray> third = pagePictures(pdf, 3, dir.filePath(QStringLiteral("third")));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(third.size(), 1);

    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, pdf, 300));
    ASSERT_EQ(driver.workspace.pages[1].dpi, 300);
    ASSERT_EQ(driver.apply(1, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    const OutputGatewayResult saved = driver.save(QStringLiteral("pdf"));
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();

    output_test::expectValidPdf(pdf, 3);
    EXPECT_EQ(pagePictures(pdf, 1, dir.filePath(QStringLiteral("first-after"))), first);
    EXPECT_EQ(pagePictures(pdf, 3, dir.filePath(QStringLiteral("third-after"))), third);
    const QList<QStringList> listed = listedPictures(pdf);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[1], (QStringList{QStringLiteral("2"), QStringLiteral("gray"), QStringLiteral("1"),
                                      QStringLiteral("8"), QStringLiteral("jpeg"), QStringLiteral("300")}));
    const QString info = toolOutput(QStringLiteral("pdfinfo"),
                                    {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                     QStringLiteral("2"), pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +2 size: +841.89 x 595.28 pts"))))
        << info.toStdString();
}

// Saves after a reorder copy every untouched page from where the file holds
// it now; a file someone else put in place is not taken for the one saved.
TEST_F(UntouchedPages, LaterSavesFindThePagesWhereTheLastSavePutThem)
{
    const QString pdf = textPdf(QStringLiteral("moved.pdf"), 3);
    QStringList original;
    for (int page = 1; page <= 3; ++page) {
        original.append(output_test::pdfPageText(pdf, page));
    }
    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(3, pdf, 72));
    // Third page first, then the first and the second.
    driver.workspace.pages.move(2, 0);
    ASSERT_EQ(driver.save(QStringLiteral("pdf")).status, 0);
    EXPECT_EQ(output_test::pdfPageText(pdf, 1), original[2]);
    EXPECT_EQ(output_test::pdfPageText(pdf, 2), original[0]);
    EXPECT_EQ(output_test::pdfPageText(pdf, 3), original[1]);

    // The page that was first is turned; the others come from their new
    // places.
    ASSERT_EQ(driver.apply(1, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    ASSERT_EQ(driver.save(QStringLiteral("pdf")).status, 0);
    output_test::expectValidPdf(pdf, 3);
    EXPECT_EQ(output_test::pdfPageText(pdf, 1), original[2]);
    EXPECT_TRUE(output_test::pdfPageText(pdf, 2).isEmpty());
    EXPECT_EQ(output_test::pdfPageText(pdf, 3), original[1]);

    // Another program puts its own three pages in the file's place.
    const QString foreign = textPdf(QStringLiteral("foreign.pdf"), 3, QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::remove(pdf));
    ASSERT_TRUE(QFile::rename(foreign, pdf));
    ASSERT_EQ(driver.save(QStringLiteral("pdf")).status, 0);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_FALSE(output_test::pdfPageText(pdf, page).contains(QStringLiteral("elsewhere"))) << page;
    }
}

// An untouched OFD page that is one picture keeps that picture file as it
// was; the turned page beside it is written anew.
TEST_F(UntouchedPages, OfdPictureOfAnUntouchedPageKeepsItsBytes)
{
    const QString ofd = QDir(folder).filePath(QStringLiteral("scan.ofd"));
    QString error;
    ASSERT_TRUE(OfdWriter::exportImages({{scannedPage(QSize(300, 420), 4), 100, 216, 302.4},
                                         {scannedPage(QSize(300, 420), 5), 100, 216, 302.4}},
                                        ofd, 90, &error))
        << error.toStdString();
    const auto secondPicture = [&ofd] {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), ofd, QStringLiteral("Doc_0/Res/img_1.jpg")});
        return unzip.waitForFinished(30000) ? unzip.readAllStandardOutput() : QByteArray();
    };
    const QByteArray before = secondPicture();
    ASSERT_FALSE(before.isEmpty());

    WorkspaceDriver driver(store);
    ASSERT_TRUE(driver.open(4, ofd, 100));
    ASSERT_EQ(driver.apply(0, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
    const OutputGatewayResult saved = driver.save(QStringLiteral("ofd"));
    ASSERT_EQ(saved.status, 0) << saved.message.toStdString();
    EXPECT_EQ(secondPicture(), before);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("scan.ofd")});
}

// A page whose composition throws fails the save with the thrown message;
// the source stays as it was, nothing is left beside it, and the thread
// pool is whole again.
TEST_F(UntouchedPages, ACompositionThatThrowsLeavesNothingBehind)
{
    struct Case {
        const char* name;
        int openKind;
        QString file;
        QString format;
    };
    const QString tiff = QDir(folder).filePath(QStringLiteral("throw.tif"));
    const QString ofd = QDir(folder).filePath(QStringLiteral("throw.ofd"));
    const QString pdf = QDir(folder).filePath(QStringLiteral("throw.pdf"));
    const QList<QImage> pages = {scannedPage(QSize(200, 300), 7), scannedPage(QSize(200, 300), 8),
                                 scannedPage(QSize(200, 300), 9)};
    QString error;
    ASSERT_TRUE(ExportRasterWriter::writePdf(pages, {100, 100, 100}, pdf, &error, {}));
    ASSERT_TRUE(ExportRasterWriter::writeMultipageTiff(pages, {100, 100, 100}, tiff, &error, {}));
    ASSERT_TRUE(OfdWriter::exportImages({{pages[0], 100}, {pages[1], 100}, {pages[2], 100}}, ofd, 90, &error))
        << error.toStdString();
    const Case cases[] = {
        {"pdf", 3, pdf, QStringLiteral("pdf")},
        {"tiff", 2, tiff, QStringLiteral("tif")},
        {"ofd", 4, ofd, QStringLiteral("ofd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto observed = std::make_shared<output_test::ObservedStore>(store);
        WorkspaceDriver driver(observed);
        ASSERT_TRUE(driver.open(c.openKind, c.file, 100));
        ASSERT_EQ(driver.apply(1, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
        ASSERT_EQ(driver.apply(2, rotateRight()).status, ImageEditExecutionStatus::Succeeded);
        const QStringList filesBefore = filesIn(folder);
        const QByteArray before = bytesOf(c.file);
        observed->watchedHash = driver.workspace.pages[2].imageAsset.hash;
        observed->thrown = QStringLiteral("the decoder gave up");
        const OutputGatewayResult saved = driver.save(c.format);
        EXPECT_EQ(saved.status, 2);
        EXPECT_TRUE(saved.message.endsWith(QStringLiteral("the decoder gave up"))) << saved.message.toStdString();
        EXPECT_EQ(bytesOf(c.file), before);
        EXPECT_EQ(filesIn(folder), filesBefore);
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
        EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }
}
