/*
 * Checks PdfiumWrapper on PDFs whose content is known beforehand: fixtures the tests write
 * themselves, and system PDFs judged by qpdf and poppler. A fixture test writes its file into the
 * temporary directory, opens a wrapper on it and then asks for page count, size, pixels, text or
 * images. Queries on a page that isn't there must return an empty value, a null image or a size of
 * -1 by -1, and a wrapper whose open() failed holds no document. LogCapture and QSignalSpy show
 * the side effects, so they are created after the setup whose output must not be counted.
 * hasSignificantColor is tested on plain images, without a PDF.
 */
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-fileio/tests/test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <cmath>

using namespace doc::fileio::test;

namespace {

class PdfiumWrapperTest : public TempDirTest
{
protected:

};

// PDFs that Debian ships under /usr/share/doc: the page count agrees
// with qpdf, page 1 renders at the size its points give, and the text test
// agrees with poppler's text extraction.
TEST_F(PdfiumWrapperTest, ReadsThePdfsShippedWithTheSystem)
{
    const QStringList pdfs = systemPdfs(dir.path());
    // An empty list would let the loop pass without checking anything, so a minimum number of
    // files is required.
    ASSERT_GE(pdfs.size(), 2) << "no PDF found under /usr/share/doc";
    for (const QString& pdf : pdfs) {
        SCOPED_TRACE(pdf.toStdString());
        PdfiumWrapper wrapper;
        ASSERT_TRUE(wrapper.open(pdf));
        int code = -1;
        const int expectedPages = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}, &code).trimmed().toInt();
        // 3: qpdf read the file but warned about it.
        ASSERT_TRUE(code == 0 || code == 3) << code;
        EXPECT_EQ(wrapper.pageCount(), expectedPages);

        const QSizeF points = wrapper.pageSize(0);
        ASSERT_GT(points.width(), 0);
        const QImage page = wrapper.renderPage(0, 72);
        ASSERT_FALSE(page.isNull());
        // At 72 dpi one point is one pixel and the fraction is cut off, not rounded: 595.28 x
        // 841.89 points must give 595 x 841 pixels.
        EXPECT_EQ(page.width(), int(std::trunc(points.width())));
        EXPECT_EQ(page.height(), int(std::trunc(points.height())));
        EXPECT_EQ(page.format(), QImage::Format_RGB888);

        // pdftotext counts pages from 1 and the wrapper from 0, so -f 1 -l 1 is page 0 here; the
        // final dash sends the text to standard output.
        const QString popplerText = runTool(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), pdf, QStringLiteral("-")});
        // simplified() also removes line breaks and form feeds, so output of nothing but page
        // separators counts as no text.
        const bool popplerHasText = !popplerText.simplified().isEmpty();
        EXPECT_EQ(wrapper.hasTextOnPage(0), popplerHasText);
        if (popplerHasText) {
            // Figures set sub- and superscripts on their own baselines, which
            // the two libraries put in different orders, and poppler marks
            // right-to-left runs with direction marks: ask for the first
            // word's visible characters, not their sequence, and compare
            // compatibility forms (math italic letters, accents set apart).
            const QString firstWord = popplerText.simplified().section(QLatin1Char(' '), 0, 0);
            const QList<uint> ours = wrapper.extractText(0).normalized(QString::NormalizationForm_KC).toUcs4();
            for (const uint c : firstWord.normalized(QString::NormalizationForm_KC).toUcs4()) {
                if (QChar::category(c) != QChar::Other_Format) {
                    EXPECT_TRUE(ours.contains(c)) << firstWord.toStdString();
                }
            }
        }
    }
}

TEST_F(PdfiumWrapperTest, FindsTextOnlyOnTheLastPageOfAnEditedPdf)
{
    const QString file = path(QStringLiteral("last-page-text.pdf"));
    ASSERT_TRUE(writeEditedPdf(file, {FixturePage{}, FixturePage{}, textPage(QStringLiteral("Closing remarks"), {612, 792})}));

    PdfiumWrapper wrapper;
    ASSERT_TRUE(wrapper.open(file));
    ASSERT_EQ(wrapper.pageCount(), 3);
    EXPECT_FALSE(wrapper.hasTextOnPage(0));
    EXPECT_FALSE(wrapper.hasTextOnPage(1));
    EXPECT_TRUE(wrapper.hasTextOnPage(2));
    EXPECT_TRUE(wrapper.extractText(0).isEmpty());
    EXPECT_EQ(wrapper.extractText(2).trimmed(), QStringLiteral("Closing remarks"));
}

TEST_F(PdfiumWrapperTest, ReadsTextOfAQtWrittenPdf)
{
    const QString file = path(QStringLiteral("qt.pdf"));
    ASSERT_TRUE(writeQtPdf(file, {QStringLiteral("Alpha page"), QString()}));
    PdfiumWrapper wrapper;
    ASSERT_TRUE(wrapper.open(file));
    EXPECT_EQ(wrapper.pageCount(), 2);
    EXPECT_TRUE(wrapper.hasTextOnPage(0));
    EXPECT_FALSE(wrapper.hasTextOnPage(1));
    EXPECT_TRUE(wrapper.extractText(0).contains(QStringLiteral("Alpha page")));
}

TEST_F(PdfiumWrapperTest, IgnoresInvisibleCharactersBeyondTheFirst200)
{
    struct Case {
        int invisible;
        bool expected;
    };
    // hasTextOnPage looks at the first 200 characters only. With 200 invisible ones the L of
    // "Late" is number 201 and goes unseen; with 199 it is number 200 and just counts.
    for (const Case c : {Case{200, false}, Case{199, true}, Case{0, true}}) {
        SCOPED_TRACE(c.invisible);
        const QString file = path(QStringLiteral("late-%1.pdf").arg(c.invisible));
        ASSERT_TRUE(writeInvisiblePrefixPdf(file, c.invisible, "Late"));
        PdfiumWrapper wrapper;
        ASSERT_TRUE(wrapper.open(file));
        EXPECT_EQ(wrapper.hasTextOnPage(0), c.expected);
        const QString text = wrapper.extractText(0);
        // extractText has no such limit and keeps the invisible characters: 200 of them plus the
        // four of "Late" make 204.
        EXPECT_EQ(text.size(), c.invisible + 4);
        EXPECT_TRUE(text.endsWith(QStringLiteral("Late")));
    }
}

TEST_F(PdfiumWrapperTest, RejectsInvalidPageIndexes)
{
    PdfiumWrapper closed;
    EXPECT_EQ(closed.pageSize(0), QSizeF(-1, -1));
    EXPECT_TRUE(closed.renderPage(0, 72).isNull());
    EXPECT_FALSE(closed.hasTextOnPage(0));

    const QString file = path(QStringLiteral("one.pdf"));
    ASSERT_TRUE(writeEditedPdf(file, {textPage(QStringLiteral("x"), {200, 100})}));
    PdfiumWrapper wrapper;
    ASSERT_TRUE(wrapper.open(file));
    LogCapture log;
    for (int index : {-1, 1, 7}) {
        EXPECT_EQ(wrapper.pageSize(index), QSizeF(-1, -1));
        EXPECT_TRUE(wrapper.renderPage(index, 72).isNull());
        EXPECT_FALSE(wrapper.hasTextOnPage(index));
        EXPECT_TRUE(wrapper.extractText(index).isEmpty());
        // Both outputs start at 5 so that the checks below show a failed probe writing zeros, not
        // leaving them untouched.
        double coverage = 5;
        int images = 5;
        EXPECT_FALSE(wrapper.probeDominantImage(index, &coverage, &images).isValid());
        EXPECT_EQ(coverage, 0);
        EXPECT_EQ(images, 0);
    }
    // Three indexes times five calls make fifteen refusals, but only twelve of them log this
    // reason.
    EXPECT_EQ(log.count(QStringLiteral("reason=invalidState")), 3 * 4);
    EXPECT_EQ(wrapper.pageSize(0), QSizeF(200, 100));
    wrapper.close();
    EXPECT_EQ(wrapper.pageCount(), 0);
    EXPECT_EQ(wrapper.pageSize(0), QSizeF(-1, -1));
}

TEST_F(PdfiumWrapperTest, RendersAtTheRequestedResolution)
{
    const QString file = path(QStringLiteral("colour.pdf"));
    FixturePage colour{{144, 72}, {}, {FixtureImage{{40, 20}, QRectF(0, 0, 144, 72), QColor(220, 30, 30)}}};
    FixturePage grey{{144, 72}, {}, {FixtureImage{{40, 20}, QRectF(0, 0, 144, 72), QColor(90, 90, 90)}}};
    ASSERT_TRUE(writeEditedPdf(file, {colour, grey}));
    PdfiumWrapper wrapper;
    ASSERT_TRUE(wrapper.open(file));

    const QImage rgb = wrapper.renderPage(0, 150);
    // 144 x 72 points are 2 x 1 inches, so 150 dpi gives 300 x 150 pixels.
    ASSERT_EQ(rgb.size(), QSize(300, 150));
    EXPECT_EQ(rgb.format(), QImage::Format_RGB888);
    // 150 dots per inch divided by 0.0254 metres per inch is 5905.5 dots per metre, rounded up to
    // 5906.
    EXPECT_EQ(rgb.dotsPerMeterX(), 5906);
    EXPECT_EQ(rgb.dotsPerMeterY(), 5906);
    const QColor centre = rgb.pixelColor(150, 75);
    EXPECT_NEAR(centre.red(), 220, 3);
    EXPECT_NEAR(centre.green(), 30, 3);

    struct Case {
        int page;
        bool gray;
        bool adaptive;
        QImage::Format expected;
    };
    // Gray alone turns even the red page to 8-bit grey. With adaptive also set, the page's own
    // pixels decide: the red one stays RGB, the grey one is reduced. Adaptive without gray changes
    // nothing.
    const Case cases[] = {
        {0, true, false, QImage::Format_Grayscale8},
        {0, true, true, QImage::Format_RGB888},
        {1, true, true, QImage::Format_Grayscale8},
        {1, false, true, QImage::Format_RGB888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page * 100 + c.gray * 10 + c.adaptive);
        EXPECT_EQ(wrapper.renderPage(c.page, 72, c.gray, c.adaptive).format(), c.expected);
    }

    // A resolution of zero or less gives an image of one pixel, not a null image, so callers can't
    // detect it by isNull().
    for (int dpi : {0, -30}) {
        const QImage tiny = wrapper.renderPage(0, dpi);
        EXPECT_EQ(tiny.size(), QSize(1, 1));
    }
}

TEST_F(PdfiumWrapperTest, ReturnsNullWhenTheRenderBufferCannotBeAllocated)
{
    const QString file = path(QStringLiteral("page.pdf"));
    ASSERT_TRUE(writeEditedPdf(file, {FixturePage{}}));
    PdfiumWrapper wrapper;
    ASSERT_TRUE(wrapper.open(file));
    LogCapture log;
    // Far beyond what an image may hold: refused before any memory is taken.
    EXPECT_TRUE(wrapper.renderPage(0, 100000000).isNull());
    EXPECT_FALSE(log.find(QStringLiteral("imageNull=1")).isEmpty());
    // The end line is logged for a failed render as well; size 0x0 and format 0
    // (QImage::Format_Invalid) are what a null QImage reports.
    const QString end = log.find(QStringLiteral("pdfium.render.end"));
    EXPECT_TRUE(end.contains(QStringLiteral("output=0x0"))) << end.toStdString();
    EXPECT_TRUE(end.contains(QStringLiteral("format=Format0"))) << end.toStdString();
    // The wrapper stays usable afterwards.
    EXPECT_FALSE(wrapper.renderPage(0, 36).isNull());
}

TEST(PdfiumColourTest, DecidesOnTheTwelfthStrongOrEightiethWeakSample)
{
    struct Case {
        int strong;
        int weak;
        bool expected;
    };
    // Either threshold is enough alone: 12 strong or 80 weak. A strong pixel is not counted as a
    // weak one too, or 11 and 79 would make 90 and pass.
    const Case cases[] = {{0, 0, false}, {11, 79, false}, {12, 0, true}, {0, 80, true}, {11, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strong * 1000 + c.weak);
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        int placed = 0;
        // placed runs on through both loops, so the weak pixels follow the strong ones and
        // overwrite none of them. The diff is the largest channel minus the smallest: 200 - 40 =
        // 160.
        for (int i = 0; i < c.strong; ++i, ++placed) {
            image.setPixel(placed % 200, placed / 200, qRgb(200, 40, 40)); // diff 160
        }
        for (int i = 0; i < c.weak; ++i, ++placed) {
            image.setPixel(placed % 200, placed / 200, qRgb(120, 110, 100)); // diff 20
        }
        EXPECT_EQ(hasSignificantColor(image), c.expected);
    }
    EXPECT_FALSE(hasSignificantColor(QImage()));
}

TEST_F(PdfiumWrapperTest, ProbesTheDominantImage)
{
    const QString file = path(QStringLiteral("images.pdf"));
    // The largest image stands between two small ones, so neither the first nor the last can be
    // returned by chance. The expected result is its pixel size, 300 x 400, not the 540 x 720
    // points it covers.
    FixturePage scan{{600, 800},
                     {},
                     {FixtureImage{{120, 80}, QRectF(10, 10, 120, 80)},
                      FixtureImage{{300, 400}, QRectF(0, 0, 540, 720)},
                      FixtureImage{{50, 50}, QRectF(300, 300, 50, 50)}}};
    ASSERT_TRUE(writeEditedPdf(file, {scan, textPage(QStringLiteral("no pictures"), {600, 800})}));
    PdfiumWrapper wrapper;
    ASSERT_TRUE(wrapper.open(file));

    double coverage = 0;
    int images = 0;
    EXPECT_EQ(wrapper.probeDominantImage(0, &coverage, &images), QSize(300, 400));
    EXPECT_EQ(images, 3);
    // The dominant image covers 388800 of the page's 480000 square points, a ratio of 0.81.
    EXPECT_NEAR(coverage, 540.0 * 720.0 / (600.0 * 800.0), 1e-3);

    // coverage and images still hold page 0's 0.81 and 3 here, so the zeros must come from this
    // call.
    EXPECT_FALSE(wrapper.probeDominantImage(1, &coverage, &images).isValid());
    EXPECT_EQ(coverage, 0);
    EXPECT_EQ(images, 0);
    EXPECT_FALSE(wrapper.probeDominantImage(0).isEmpty());
}

TEST_F(PdfiumWrapperTest, ReportsOpenFailuresWithTheirMessage)
{
    const QString good = path(QStringLiteral("good.pdf"));
    ASSERT_TRUE(writeEditedPdf(good, {textPage(QStringLiteral("secret"), {612, 792})}));
    const QString locked = path(QStringLiteral("locked.pdf"));
    int code = -1;
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                                     QStringLiteral("256"), QStringLiteral("--"), good, locked},
            &code);
    ASSERT_EQ(code, 0);

    QByteArray truncatedBytes = readBytes(good);
    truncatedBytes.truncate(truncatedBytes.size() / 3);
    const QString truncated = path(QStringLiteral("truncated.pdf"));
    ASSERT_TRUE(writeBytes(truncated, truncatedBytes));
    const QString empty = path(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(writeBytes(empty, QByteArray()));
    const QString folder = path(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        QString file;
        QString message;
    };
    const Case cases[] = {
        {locked, QStringLiteral("文件需要密码")},
        {truncated, QStringLiteral("文件格式无效")},
        {empty, QStringLiteral("文件格式无效")},
        {path(QStringLiteral("missing.pdf")), QStringLiteral("无法打开文件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        PdfiumWrapper wrapper;
        // A good document is opened first to show that a failed open() drops it: the page count
        // goes from 1 to 0. The spy comes after it and so counts only the failing call.
        ASSERT_TRUE(wrapper.open(good));
        ASSERT_EQ(wrapper.pageCount(), 1);
        QSignalSpy spy(&wrapper, &PdfiumWrapper::errorOccurred);
        EXPECT_FALSE(wrapper.open(c.file));
        EXPECT_EQ(wrapper.pageCount(), 0);
        EXPECT_TRUE(wrapper.renderPage(0, 72).isNull());
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), c.message);
    }

    PdfiumWrapper wrapper;
    QSignalSpy spy(&wrapper, &PdfiumWrapper::errorOccurred);
    EXPECT_FALSE(wrapper.open(folder));
    EXPECT_EQ(spy.count(), 1);
}

// Many wrappers rendering at once in different threads must not crash or
// corrupt each other's pages; the process-wide lock serialises PDFium.
TEST_F(PdfiumWrapperTest, RendersFromManyThreadsAtOnce)
{
    const QString file = path(QStringLiteral("threads.pdf"));
    ASSERT_TRUE(writeEditedPdf(file, {FixturePage{{144, 144}, QStringLiteral("one"), {FixtureImage{{10, 10}, QRectF(0, 0, 72, 72), Qt::blue}}},
                                      textPage(QStringLiteral("two"), {144, 144})}));
    QList<int> indexes;
    for (int i = 0; i < 24; ++i) {
        indexes.append(i);
    }
    // Each job has a wrapper of its own; only the file is shared. The workers return a verdict and
    // the checks run afterwards on the test's thread.
    const QList<bool> results = QtConcurrent::blockingMapped(indexes, [file](int i) {
        PdfiumWrapper wrapper;
        if (!wrapper.open(file)) {
            return false;
        }
        const QImage image = wrapper.renderPage(i % 2, 72);
        const bool text = wrapper.hasTextOnPage(i % 2);
        // PDF's origin is at the bottom left, so the 72-point blue square fills image rows 72 to
        // 143, and row 134 lies inside it. On page 1 the same spot is blank, so a swapped page is
        // noticed.
        const bool blue = image.pixelColor(10, 134).blue() > 200 && image.pixelColor(10, 134).red() < 50;
        return image.size() == QSize(144, 144) && text && blue == (i % 2 == 0);
    });
    for (bool ok : results) {
        EXPECT_TRUE(ok);
    }
}

} // namespace
