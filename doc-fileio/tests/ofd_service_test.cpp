#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/ofd/ofd_writer.h"

#include "ofd_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QMutex>
#include <QTemporaryDir>

#include <thread>

using namespace doc::fileio;
using ofdtest::pageContent;
using ofdtest::writePackageDirectory;

namespace {

const QString kImageRes = QStringLiteral("<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>scan.png"
                                         "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>");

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
    return writePackageDirectory(dir.filePath(QStringLiteral("pkg")),
                                 {pageContent(QStringLiteral("<ofd:ImageObject ID=\"3\" ResourceID=\"50\" ") + imageAttributes
                                              + QStringLiteral("/>") + moreObjects)},
                                 kImageRes, widthMm, heightMm, {{QStringLiteral("Doc_0/Res/scan.png"), ofdtest::pngBytes(scan)}});
}

} // namespace

TEST(OfdService, UnreadableInputsGiveEmptyResults)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("plain.ofd"));
    test::writeBytes(text, "not a package");
    for (const QString& path : {QString(), text, dir.filePath(QStringLiteral("missing.ofd")), dir.path()}) {
        EXPECT_EQ(OfdService::pageCount(path), 0) << path.toStdString();
        EXPECT_FALSE(OfdService::hasTextContent(path));
        EXPECT_TRUE(OfdService::renderPage(path, 0, 150).isNull());
        EXPECT_TRUE(OfdService::renderAllPages(path, 150).isEmpty());
        EXPECT_TRUE(OfdService::renderThumbnail(path, 96, 150).isNull());
        bool hasText = true;
        QString pageText = QStringLiteral("stale");
        const OfdMaterializedPage page = OfdService::materializePage(path, 0, 150, &hasText, &pageText);
        EXPECT_TRUE(page.image.isNull());
        EXPECT_EQ(page.physicalSize(), QSizeF(-1, -1));
        EXPECT_EQ(page.dpi, 0);
        EXPECT_FALSE(hasText);
        EXPECT_TRUE(pageText.isNull());
    }
}

TEST(OfdService, ScannedPagesAreHandedOutAtTheirOwnResolution)
{
    QTemporaryDir dir;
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
    EXPECT_EQ(page.image.dotsPerMeterX(), qRound(2480 * 25.4 / 210 * 39.3700787));
    EXPECT_FALSE(log.find(QStringLiteral("[PERF][pdfOpen] materializer.ofd.directImage page=0 elapsedMs=")).isEmpty());
    EXPECT_FALSE(log.find(QStringLiteral("image=2480x3508 dpi=300 path=\"%1\"").arg(path)).isEmpty());
}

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
        const QString pkg = scanPackage(dir, attributes.replace(QStringLiteral("ResourceID=\"51\""), QString()), c.more);
        if (c.name == QStringLiteral("missing resource"))
            QFile::remove(pkg + QStringLiteral("/Doc_0/Res/scan.png"));
        const OfdMaterializedPage page = OfdService::materializePage(pkg, 0, 100);
        EXPECT_EQ(page.directImage, c.direct) << c.name.toStdString();
        ASSERT_FALSE(page.image.isNull()) << c.name.toStdString();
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
    EXPECT_EQ(full.size(), QSize(4961, 7016));
    EXPECT_EQ(full.dotsPerMeterX(), int(600 * 39.3700787 + 0.5));
    EXPECT_TRUE(OfdService::renderPage(pkg, 1, 150).isNull());
    EXPECT_TRUE(OfdService::renderPage(pkg, -1, 150).isNull());

    const OfdMaterializedPage past = OfdService::materializePage(pkg, 1, 150);
    EXPECT_TRUE(past.image.isNull());
    EXPECT_EQ(past.physicalSize(), QSizeF(-1, -1));
}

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
    EXPECT_EQ(pageText, QStringLiteral("第一行 \n second"));

    test::LogCapture log;
    const OfdMaterializedPage broken = OfdService::materializePage(pkg, 2, 72, &hasText, &pageText);
    EXPECT_TRUE(broken.image.isNull());
    EXPECT_FALSE(log.find(QStringLiteral("[OfdService] extract page text failed: Content.xml parse error: ")).isEmpty());
}

TEST(OfdService, AllPagesThumbnailsAndCancellation)
{
    QTemporaryDir dir;
    const QString pkg = writePackageDirectory(dir.filePath(QStringLiteral("pkg")),
                                              {pageContent(QString()), pageContent(QString()), pageContent(QString())}, {}, 297, 210);
    EXPECT_EQ(OfdService::renderAllPages(pkg, 72).size(), 3);
    EXPECT_TRUE(OfdService::renderAllPages(pkg, 72, [] { return true; }).isEmpty());
    int calls = 0;
    EXPECT_EQ(OfdService::renderAllPages(pkg, 72, [&calls] { return ++calls > 2; }).size(), 2);

    const QImage thumbnail = OfdService::renderThumbnail(pkg, 96, 72);
    EXPECT_EQ(thumbnail.width(), 96);
    EXPECT_EQ(thumbnail.height(), 67);
    EXPECT_TRUE(OfdService::renderThumbnail(pkg, 0, 72).isNull());
}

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
            QMutexLocker lock(&mutex);
            results.append(image);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(results.size(), 4);
    for (const QImage& image : results)
        EXPECT_EQ(image, expected);
}
