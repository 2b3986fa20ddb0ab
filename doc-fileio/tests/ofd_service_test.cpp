/*
 * Runs OfdService against small packages laid out as plain folders under a temporary directory,
 * then checks images, resolutions, text and log lines. materializePage has two outcomes here: it
 * hands out a page's single upright scan with its own pixels (directImage), or it renders the page
 * at a dpi kept within bounds. A LogCapture is created ahead of the calls whose messages a test
 * searches. Page indexes passed in start at 0, while the failure and skip messages count pages
 * from 1.
 */
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/ofd/ofd_writer.h"

#include "doc-domain/logging/runtime_log.h"

#include "ofd_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QMutex>
#include <QTemporaryDir>

#include <thread>

using namespace doc::fileio;
using ofdtest::pageContent;
using ofdtest::writePackageDirectory;

namespace {

// The file name is resolved against the BaseLoc "Res" of the resource list, so resource 50 is
// Doc_0/Res/scan.png, where scanPackage stores the bytes.
const QString kImageRes = QStringLiteral("<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>scan.png"
                                         "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>");

// The marks scale with the size: 248x351 gets a black bar of 82x17 at (24, 35). A format without
// alpha allows an exact comparison after decoding.
QImage scanImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(width / 10, height / 10, width / 3, height / 20, Qt::black);
    painter.fillRect(width / 2, height / 2, width / 4, height / 4, QColor(200, 30, 30));
    return image;
}

// One page holding the scan as an image object with the given attributes,
// plus any further objects.
QString scanPackage(const QTemporaryDir& dir, const QString& imageAttributes, const QString& moreObjects = {},
                    const QImage& scan = scanImage(248, 351), double widthMm = 210, double heightMm = 297)
{
    // The folder name is fixed, so two calls with one QTemporaryDir write to the same package.
    // imageAttributes go into an element that already has ID and ResourceID, so they must not
    // repeat those.
    return writePackageDirectory(dir.filePath(QStringLiteral("pkg")),
                                 {pageContent(QStringLiteral("<ofd:ImageObject ID=\"3\" ResourceID=\"50\" ") + imageAttributes
                                              + QStringLiteral("/>") + moreObjects)},
                                 kImageRes, widthMm, heightMm, {{QStringLiteral("Doc_0/Res/scan.png"), ofdtest::pngBytes(scan)}});
}

} // namespace

// Four kinds of bad path: empty, a file that is no package, a name that does not exist, and an
// existing folder without OFD.xml.
TEST(OfdService, UnreadableInputsGiveEmptyResults)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("plain.ofd"));
    test::writeBytes(text, "not a package");
    for (const QString& path : {QString(), text, dir.filePath(QStringLiteral("missing.ofd")), dir.path()}) {
        test::LogCapture log;
        EXPECT_EQ(OfdService::pageCount(path), 0) << path.toStdString();
        EXPECT_FALSE(OfdService::hasTextContent(path));
        EXPECT_TRUE(OfdService::renderPage(path, 0, 150).isNull());
        EXPECT_TRUE(OfdService::renderAllPages(path, 150).isEmpty());
        EXPECT_TRUE(OfdService::renderThumbnail(path, 96, 150).isNull());
        // Both outputs start with values that a failed call has to overwrite, or an untouched
        // variable would pass for a reset one.
        bool hasText = true;
        QString pageText = QStringLiteral("stale");
        const OfdMaterializedPage page = OfdService::materializePage(path, 0, 150, &hasText, &pageText);
        EXPECT_TRUE(page.image.isNull());
        EXPECT_EQ(page.physicalSize(), QSizeF(-1, -1));
        EXPECT_EQ(page.dpi, 0);
        EXPECT_FALSE(hasText);
        EXPECT_TRUE(pageText.isNull());
        // Every empty result of a file says why, with the file it is about.
        const QString file = QStringLiteral(" file=\"%1\"").arg(path);
        for (const QString& operation : {QStringLiteral("count pages"), QStringLiteral("look for text"),
                                         QStringLiteral("render page 1"), QStringLiteral("render all pages"),
                                         QStringLiteral("materialize page 1")}) {
            const QString line = log.find(QStringLiteral("[OfdService] %1 failed: ").arg(operation));
            // With no path there is no file to report on, so an empty path fails without a log
            // line.
            if (path.isEmpty()) {
                EXPECT_TRUE(line.isEmpty()) << line.toStdString();
                continue;
            }
            EXPECT_TRUE(line.endsWith(file)) << operation.toStdString() << " " << path.toStdString();
            // Between the prefix and the file name there must be a reason of at least six
            // characters.
            EXPECT_GT(line.size(), QStringLiteral("[OfdService] %1 failed: ").arg(operation).size() + file.size() + 5)
                << line.toStdString();
        }
    }
}

TEST(OfdService, ScannedPagesAreHandedOutAtTheirOwnResolution)
{
    QTemporaryDir dir;
    // 2480 pixels over 210 mm are 2480 * 25.4 / 210 = 299.96 dpi, and 3508 over 297 mm are 300.01.
    // Both round to 300, which replaces the 150 asked for below.
    const QImage scan = scanImage(2480, 3508);
    const QString path = scanPackage(dir, QStringLiteral("Boundary=\"0 0 210 297\""), {}, scan);
    test::LogCapture log;
    const OfdMaterializedPage page = OfdService::materializePage(path, 0, 150);
    ASSERT_TRUE(page.directImage);
    EXPECT_EQ(page.dpi, 300);
    EXPECT_EQ(page.image.size(), scan.size());
    EXPECT_EQ(page.image.convertToFormat(QImage::Format_RGB32), scan);
    EXPECT_NEAR(page.pageWidthPt, 595.2756, 0.001);
    EXPECT_NEAR(page.pageHeightPt, 841.8898, 0.001);
    // The density comes from the unrounded 299.96 dpi, which gives 11810 dots per metre; a rounded
    // 300 would give 11811.
    EXPECT_EQ(page.image.dotsPerMeterX(), qRound(2480 * 25.4 / 210 * 39.3700787));
    EXPECT_FALSE(log.find(QStringLiteral("[PERF][pdfOpen] materializer.ofd.directImage page=0 elapsedMs=")).isEmpty());
    EXPECT_FALSE(log.find(QStringLiteral("image=2480x3508 dpi=300 path=\"%1\"").arg(path)).isEmpty());
}

// Only a page whose sole object is an upright image is handed out directly. The rendered cases
// each break that in one way, so a failure points to the rule concerned.
TEST(OfdService, PagesWithMoreThanOneUprightImageAreRendered)
{
    const QString path = QStringLiteral("<ofd:PathObject Boundary=\"0 0 10 10\"><ofd:AbbreviatedData>M 0 0 L 5 5"
                                        "</ofd:AbbreviatedData></ofd:PathObject>");
    const QString text = QStringLiteral("<ofd:TextObject Boundary=\"0 0 10 10\"><ofd:TextCode>x</ofd:TextCode></ofd:TextObject>");
    const QString image = QStringLiteral("<ofd:ImageObject ResourceID=\"50\" Boundary=\"0 0 10 10\"/>");
    struct Case {
        QString name;
        QString attributes;
        QString more;
        bool direct;
    };
    // A CTM maps the unit square of the image onto the page. "210 0 0 297 0 0" only scales it; "0
    // 297 -210 0 210 0" sends the x axis down the page, a quarter turn; "-210 0 0 297 210 0" runs
    // x from 210 back to 0, a mirror image. The text sits in a PageBlock to show that nested
    // objects count too.
    const std::vector<Case> cases = {
        {QStringLiteral("alone"), QStringLiteral("Boundary=\"0 0 210 297\""), {}, true},
        {QStringLiteral("upright matrix"), QStringLiteral("Boundary=\"0 0 210 297\" CTM=\"210 0 0 297 0 0\""), {}, true},
        {QStringLiteral("with a path"), QStringLiteral("Boundary=\"0 0 210 297\""), path, false},
        {QStringLiteral("with text in a block"), QStringLiteral("Boundary=\"0 0 210 297\""),
         QStringLiteral("<ofd:PageBlock>") + text + QStringLiteral("</ofd:PageBlock>"), false},
        {QStringLiteral("with a second image"), QStringLiteral("Boundary=\"0 0 210 297\""), image, false},
        {QStringLiteral("turned"), QStringLiteral("Boundary=\"0 0 210 297\" CTM=\"0 297 -210 0 210 0\""), {}, false},
        {QStringLiteral("mirrored"), QStringLiteral("Boundary=\"0 0 210 297\" CTM=\"-210 0 0 297 210 0\""), {}, false},
        {QStringLiteral("missing resource"), QStringLiteral("Boundary=\"0 0 210 297\" ResourceID=\"51\""), {}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QString attributes = c.attributes;
        // scanPackage already writes ResourceID="50" and XML does not allow an attribute twice, so
        // the one in the case is stripped.
        const QString pkg = scanPackage(dir, attributes.replace(QStringLiteral("ResourceID=\"51\""), QString()), c.more);
        // What is missing is the image file: the resource entry still names scan.png, and the page
        // must be rendered without it.
        if (c.name == QStringLiteral("missing resource"))
            QFile::remove(pkg + QStringLiteral("/Doc_0/Res/scan.png"));
        const OfdMaterializedPage page = OfdService::materializePage(pkg, 0, 100);
        EXPECT_EQ(page.directImage, c.direct) << c.name.toStdString();
        ASSERT_FALSE(page.image.isNull()) << c.name.toStdString();
        // A direct page keeps the 248x351 pixels of the scan. Rendered pages follow the 100 dpi
        // asked for: 210 / 25.4 * 100 = 826.8 gives 827.
        if (!c.direct) {
            EXPECT_EQ(page.dpi, 100) << c.name.toStdString();
            EXPECT_EQ(page.image.size(), QSize(827, 1169)) << c.name.toStdString();
        }
    }
}

TEST(OfdService, ControlledRenderingBoundsThePageImage)
{
    QTemporaryDir dir;
    const QString pkg = writePackageDirectory(dir.filePath(QStringLiteral("pkg")), {pageContent(QString())}, {}, 210, 297);
    struct Case {
        int requested;
        int used;
        QSize size;
    };
    // The page is empty, so it has to be rendered and the dpi bounds show: 600 is lowered to 406,
    // 50 is raised to 72, and 300 is kept. Sizes follow the dpi used, as 210 / 25.4 * 406 = 3356.7
    // gives 3357.
    for (const Case& c : {Case{600, 406, {3357, 4747}}, Case{50, 72, {595, 842}}, Case{300, 300, {2480, 3508}}}) {
        test::LogCapture log;
        const OfdMaterializedPage page = OfdService::materializePage(pkg, 0, c.requested);
        EXPECT_FALSE(page.directImage);
        EXPECT_EQ(page.dpi, c.used);
        EXPECT_EQ(page.image.size(), c.size);
        EXPECT_FALSE(log.find(QStringLiteral("materializer.ofd.renderedControlled page=0 dpi=%1 requestedDpi=%2 image=%3x%4 path=\"%5\"")
                                  .arg(c.used)
                                  .arg(c.requested)
                                  .arg(c.size.width())
                                  .arg(c.size.height())
                                  .arg(pkg))
                         .isEmpty())
            << c.requested;
    }
    // renderPage asks for exactly what it is given.
    const QImage full = OfdService::renderPage(pkg, 0, 600);
    // 600 dpi is not lowered here: 210 mm are 4960.6 pixels, rounded to 4961.
    EXPECT_EQ(full.size(), QSize(4961, 7016));
    EXPECT_EQ(full.dotsPerMeterX(), int(600 * 39.3700787 + 0.5));
    // The package has one page, so 1 is the first index past the end.
    EXPECT_TRUE(OfdService::renderPage(pkg, 1, 150).isNull());
    EXPECT_TRUE(OfdService::renderPage(pkg, -1, 150).isNull());

    const OfdMaterializedPage past = OfdService::materializePage(pkg, 1, 150);
    EXPECT_TRUE(past.image.isNull());
    EXPECT_EQ(past.physicalSize(), QSizeF(-1, -1));
}

// The pages hold blank text only, real text around a blank run, and XML that breaks off. The
// broken page still counts, since Document.xml lists it.
TEST(OfdService, TextOfPagesAndDocuments)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("<ofd:TextObject Boundary=\"0 0 10 10\"><ofd:TextCode>第一行 </ofd:TextCode>"
                                        "<ofd:TextCode>  </ofd:TextCode><ofd:TextCode> second</ofd:TextCode></ofd:TextObject>");
    const QString pkg = writePackageDirectory(dir.filePath(QStringLiteral("pkg")),
                                              {pageContent(QStringLiteral("<ofd:TextObject><ofd:TextCode> </ofd:TextCode></ofd:TextObject>")),
                                               pageContent(text), QStringLiteral("<ofd:Page><broken")});
    EXPECT_EQ(OfdService::pageCount(pkg), 3);
    EXPECT_TRUE(OfdService::hasTextContent(pkg));

    bool hasText = true;
    QString pageText = QStringLiteral("old");
    OfdService::materializePage(pkg, 0, 72, &hasText, &pageText);
    EXPECT_FALSE(hasText);
    EXPECT_TRUE(pageText.isNull());

    OfdService::materializePage(pkg, 1, 72, &hasText, &pageText);
    EXPECT_TRUE(hasText);
    // The blank middle run is dropped and the others are joined by a line break. Their own spaces
    // stay, one on each side of the break.
    EXPECT_EQ(pageText, QStringLiteral("第一行 \n second"));

    test::LogCapture log;
    // The text step and the picture step fail separately within this one call, and each leaves its
    // own log line.
    const OfdMaterializedPage broken = OfdService::materializePage(pkg, 2, 72, &hasText, &pageText);
    EXPECT_TRUE(broken.image.isNull());
    EXPECT_FALSE(log.find(QStringLiteral("[OfdService] extract page text failed: Content.xml parse error: ")).isEmpty());
    EXPECT_FALSE(log.find(QStringLiteral("[OfdService] materialize page 3 failed: Content.xml parse error: ")).isEmpty());
}

TEST(OfdService, AllPagesThumbnailsAndCancellation)
{
    QTemporaryDir dir;
    const QString pkg = writePackageDirectory(dir.filePath(QStringLiteral("pkg")),
                                              {pageContent(QString()), pageContent(QString()), pageContent(QString())}, {}, 297, 210);
    EXPECT_EQ(OfdService::renderAllPages(pkg, 72).size(), 3);
    EXPECT_TRUE(OfdService::renderAllPages(pkg, 72, [] { return true; }).isEmpty());
    int calls = 0;
    // The callback returns false on calls 1 and 2 and true on call 3. The two pages finished by
    // then are kept, so a cancelled run can return a partial list.
    EXPECT_EQ(OfdService::renderAllPages(pkg, 72, [&calls] { return ++calls > 2; }).size(), 2);

    const QImage thumbnail = OfdService::renderThumbnail(pkg, 96, 72);
    EXPECT_EQ(thumbnail.width(), 96);
    // At 72 dpi the page is 842x595 pixels, and 96 * 595 / 842 = 67.8 is cut to 67, not rounded.
    EXPECT_EQ(thumbnail.height(), 67);
    EXPECT_TRUE(OfdService::renderThumbnail(pkg, 0, 72).isNull());
}

// Renders one page on four threads and compares each result with a picture made beforehand on a
// single thread, so state leaking between calls could show up as a differing image.
TEST(OfdService, ServiceCallsRunSideBySide)
{
    QTemporaryDir dir;
    const QString pkg = scanPackage(dir, QStringLiteral("Boundary=\"0 0 210 297\""), QStringLiteral("<ofd:PathObject><ofd:AbbreviatedData>"
                                                                                                    "M 0 0 L 210 297</ofd:AbbreviatedData></ofd:PathObject>"));
    const QImage expected = OfdService::renderPage(pkg, 0, 100);
    QList<QImage> results;
    QMutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            const QImage image = OfdService::renderPage(pkg, 0, 100);
            // The lock covers only the append, since QList must not be changed by two threads at
            // once. With the rendering under it, the calls would run one after another and test
            // nothing.
            QMutexLocker lock(&mutex);
            results.append(image);
        });
    }
    // After the joins, results can be read without the lock. A std::thread destroyed while still
    // joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(results.size(), 4);
    for (const QImage& image : results)
        EXPECT_EQ(image, expected);
}

// A page with a path whose data cannot be read shows everything else: its
// text and its other paths. The runtime log names the page and the object.
TEST(OfdService, AMalformedPathCostsOnlyItself)
{
    // The warnings are read back with readRuntimeLog, so the log is installed before the first
    // service call.
    installRuntimeLog();
    QFile font(QStringLiteral(QUILLO_TEST_FONTS_DIR "/NotoSansSC-Regular.ttf"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QMap<QString, QByteArray> files = {{QStringLiteral("Doc_0/Res/font.ttf"), font.readAll()}};
    const QString fontRes = QStringLiteral("<ofd:Fonts><ofd:Font ID=\"3\" FontName=\"Embedded\"><ofd:FontFile>font.ttf"
                                           "</ofd:FontFile></ofd:Font></ofd:Fonts>");
    const QString text = QStringLiteral("<ofd:TextObject ID=\"2\" Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\">"
                                        "<ofd:TextCode X=\"0\" Y=\"10\">发票</ofd:TextCode></ofd:TextObject>");
    // The pen is 2 mm wide along a line at 5 mm, so the top edge of the frame covers 4 to 6 mm.
    const QString frame = QStringLiteral("<ofd:PathObject ID=\"4\" Boundary=\"0 0 100 100\" LineWidth=\"2\"><ofd:AbbreviatedData>"
                                         "S 5 5 L 95 5 L 95 95 L 5 95 C</ofd:AbbreviatedData></ofd:PathObject>");
    // The second point has an x of 90 but no y, which makes the path unreadable.
    const QString malformed = QStringLiteral("<ofd:PathObject ID=\"5\" Boundary=\"0 0 100 100\"><ofd:AbbreviatedData>"
                                             "S 10 60 L 90</ofd:AbbreviatedData></ofd:PathObject>");
    QTemporaryDir dir;
    // The malformed path stands between the text and the frame, so the frame shows that drawing
    // goes on after a skipped object.
    const QString pkg = writePackageDirectory(dir.filePath(QStringLiteral("pkg")), {pageContent(text + malformed + frame)},
                                              fontRes, 100, 100, files);
    const QString clean = writePackageDirectory(dir.filePath(QStringLiteral("clean")), {pageContent(text + frame)}, fontRes,
                                                100, 100, files);

    bool hasText = false;
    QString pageText;
    const OfdMaterializedPage page = OfdService::materializePage(pkg, 0, 150, &hasText, &pageText);
    ASSERT_FALSE(page.image.isNull());
    EXPECT_TRUE(hasText);
    EXPECT_EQ(pageText, QStringLiteral("发票"));
    const QImage expected = OfdService::renderPage(clean, 0, 150);
    EXPECT_EQ(page.image, expected);
    EXPECT_EQ(OfdService::renderPage(pkg, 0, 150), expected);
    // The frame and the text are there.
    const auto px = [](double mm) { return int(mm * 150 / 25.4); };
    // px(5) is int(29.5) = 29, inside the top edge, which spans about rows 24 to 35 at 150 dpi.
    EXPECT_EQ(page.image.pixelColor(page.image.width() / 2, px(5)), QColor(Qt::black));
    int ink = 0;
    // This is the box of the text, 10 to 90 mm across and 20 to 40 mm down. The frame runs at 5
    // and 95 mm, outside it, so pixels counted here come from the glyphs.
    for (int y = px(20); y < px(40); ++y) {
        for (int x = px(10); x < px(90); ++x)
            ink += page.image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    EXPECT_GT(ink, 1000);

    const QString warning = QStringLiteral("[OfdService] page 1: path object 5 skipped: PathParser: L missing coords file=\"%1\"")
                                .arg(pkg);
    // Read for text, for the census and for the picture, but reported once
    // by each of the two calls that read it.
    const QString runtimeLog = readRuntimeLog();
    EXPECT_EQ(runtimeLog.count(QStringLiteral("[OfdService] page 1: path object 5 skipped")), 2) << runtimeLog.toStdString();
    EXPECT_TRUE(runtimeLog.contains(QStringLiteral("[WARN] ") + warning + QStringLiteral(" | category="))) << runtimeLog.toStdString();
}

// Scans larger than the image memory limit are decoded reduced where the
// format allows it; otherwise the image is left out with a warning.
TEST(OfdService, EmbeddedImagesStayWithinTheImageMemoryLimit)
{
    const int previousLimit = QImageReader::allocationLimit();
    // The limit is in MiB. 2000x2000 pixels of 4 bytes take about 15.3 MiB and do not fit;
    // 1000x1000 take about 3.8 MiB and do.
    QImageReader::setAllocationLimit(4);
    const QImage scan = scanImage(2000, 2000);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(scan.save(&buffer, "JPEG", 90));

    QTemporaryDir dir;
    const QString res = QStringLiteral("<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>scan.jpg"
                                       "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>");
    const QString jpegPkg = writePackageDirectory(dir.filePath(QStringLiteral("jpeg")),
                                                  {pageContent(QStringLiteral("<ofd:ImageObject ID=\"3\" ResourceID=\"50\" "
                                                                              "Boundary=\"0 0 200 200\"/>"))},
                                                  res, 200, 200, {{QStringLiteral("Doc_0/Res/scan.jpg"), jpeg}});
    test::LogCapture log;
    const OfdMaterializedPage reduced = OfdService::materializePage(jpegPkg, 0, 150);
    EXPECT_TRUE(reduced.directImage);
    EXPECT_EQ(reduced.image.size(), QSize(1000, 1000));
    // 1000 pixels over 200 mm are 127 dpi. The page keeps its size in points, since that comes
    // from the millimetres and not from the pixels.
    EXPECT_EQ(reduced.dpi, 127);
    EXPECT_NEAR(reduced.pageWidthPt, 200 * 72 / 25.4, 0.001);
    // JPEG loss and a different way of shrinking rule out equality, so a mean difference below 3
    // of 255 levels is accepted.
    EXPECT_LT(ofdtest::meanDifference(reduced.image, scan.scaled(1000, 1000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 3.0);
    EXPECT_FALSE(log.find(QStringLiteral("[OfdService] page 1: image object 3 decoded reduced to 1000x1000, its 2000x2000 "
                                         "pixels exceed the image memory limit file=\"%1\"").arg(jpegPkg))
                     .isEmpty());

    // PNG cannot be decoded reduced: the page is rendered without it.
    const QString pngPkg = scanPackage(dir, QStringLiteral("Boundary=\"0 0 210 297\""), {}, scan);
    const OfdMaterializedPage skipped = OfdService::materializePage(pngPkg, 0, 72);
    EXPECT_FALSE(skipped.directImage);
    ASSERT_FALSE(skipped.image.isNull());
    EXPECT_EQ(skipped.image.pixelColor(300, 400), QColor(Qt::white));
    EXPECT_FALSE(log.find(QStringLiteral("[OfdService] page 1: image object 3 skipped: image of 2000x2000 pixels exceeds the "
                                         "image memory limit of 4 MiB file=\"%1\"").arg(pngPkg))
                     .isEmpty());
    // The limit holds for the whole process, so the earlier value is put back for tests that run
    // later.
    QImageReader::setAllocationLimit(previousLimit);
}
