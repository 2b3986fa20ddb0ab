/*
 * Checks how a document page becomes pixels, first as arithmetic and then on real files. The plan
 * and helper tests pass plain numbers and small images; the fixture tests write PDF, TIFF, PNG and
 * OFD files into a temporary directory and hand a source description to the page, recipe and
 * preview functions. Points and pixels are linked by pixels = points * dpi / 72, so the expected
 * literals can be recomputed by hand. Failures come back as values, either a message or a null
 * image, so the tests inspect results and expect no exceptions.
 */
#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/export/multipage_tiff_writer.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-fileio/tests/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

// The fields up to coverage are inputs, the rest the expected plan. renderDpi belongs to the
// page's original points and outputDpi to outputPoints, and both must lead to the same pixels: for
// the 2000 * 3000 page, 3000 * 84 / 72 and 840 * 300 / 72 are both 3500.
struct PlanCase {
    const char* name;
    QSizeF points;
    int requestedDpi;
    // An invalid QSize() means the page has no dominant picture; the loop then passes a picture
    // count of 0 instead of 1.
    QSize dominant;
    double coverage;
    QSize target;
    int renderDpi;
    int outputDpi;
    QSizeF outputPoints;
    const char* reason;
    bool suspicious;
};

// The 1000-point square keeps its size, but the 1441-point page is flagged suspicious and its long
// edge is mapped onto A4's 841.89 points. Fractions are cut off on the way: 841.89 * 300 / 1441 =
// 175.27 becomes 175 dpi, and 1000 * 175 / 72 = 2430.6 becomes 2430 pixels. The output size is
// then taken back from the pixels, 2430 * 72 / 300 = 583.2 points.
TEST(PdfRenderPlanTest, FollowsTheWorkedPlans)
{
    // At 600 dpi the square would be 8333 pixels wide; the caps bring it to 4000, which is 288
    // dpi. A picture covering 0.9 of an oversized page sets the target itself, with the output dpi
    // rounded up: 4200 * 72 / 841.89 = 359.2 becomes 360. Coverage of 0.7, or a landscape picture
    // on a portrait page, falls back to the A4 mapping. Zero dpi counts as 1, so 612 / 72 = 8.5 is
    // cut to 8 pixels, and an empty page still gets a 1 * 1 target.
    const PlanCase cases[] = {
        {"letter page", {612, 792}, 300, QSize(), 0, {2550, 3300}, 300, 300, {612, 792}, "native", false},
        {"oversized page, no picture", {2000, 3000}, 300, QSize(), 0, {2333, 3500}, 84, 300, {559.92, 840}, "normalizePhysicalSize", true},
        {"square page at 600 dpi", {1000, 1000}, 600, QSize(), 0, {4000, 4000}, 288, 288, {1000, 1000}, "capLongEdge+capPixels", false},
        {"scan wrapped in a big page", {2000, 2800}, 300, {3000, 4200}, 0.9, {3000, 4200}, 108, 360, {601.35, 841.89}, "dominantImagePixels", true},
        {"just over the long-edge limit", {1441, 1000}, 300, QSize(), 0, {3502, 2430}, 175, 300, {840.48, 583.2}, "normalizePhysicalSize", true},
        {"picture covering too little", {2000, 2800}, 300, {3000, 4200}, 0.7, {2500, 3500}, 90, 300, {600, 840}, "normalizePhysicalSize", true},
        {"picture with the wrong shape", {2000, 2800}, 300, {4200, 3000}, 0.9, {2500, 3500}, 90, 300, {600, 840}, "normalizePhysicalSize", true},
        {"picture beyond the caps", {4000, 4000}, 300, {8000, 8000}, 1.0, {4000, 4000}, 72, 343, {841.89, 841.89}, "dominantImagePixels", true},
        {"zero dpi counts as one", {612, 792}, 0, QSize(), 0, {8, 11}, 1, 1, {612, 792}, "native", false},
        {"empty page", {0, 0}, 300, QSize(), 0, {1, 1}, 300, 300, {0, 0}, "invalidPageSize", false},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfRenderPlan plan = planPdfRender(c.points, c.requestedDpi, c.dominant, c.coverage, c.dominant.isValid() ? 1 : 0);
        EXPECT_EQ(plan.target, c.target);
        EXPECT_EQ(plan.renderDpi, c.renderDpi);
        EXPECT_EQ(plan.outputDpi, c.outputDpi);
        EXPECT_NEAR(plan.outputPoints.width(), c.outputPoints.width(), 0.005);
        EXPECT_NEAR(plan.outputPoints.height(), c.outputPoints.height(), 0.005);
        EXPECT_EQ(plan.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(plan.suspicious, c.suspicious);
        // The flags must agree with the reason text. A dominant picture reduced from 8000 to 4000
        // pixels still reports "dominantImagePixels" alone, so neither cap flag is set for it.
        EXPECT_EQ(plan.usedDominant, plan.reason == QLatin1String("dominantImagePixels"));
        EXPECT_EQ(plan.cappedLongEdge, plan.reason.contains(QLatin1String("capLongEdge")));
        EXPECT_EQ(plan.cappedPixels, plan.reason.contains(QLatin1String("capPixels")));
        // Both limits are inclusive: the 4000 * 4000 targets reach 16000000 pixels exactly. The
        // product is taken in 64 bits so that a target far too large fails the check instead of
        // overflowing.
        EXPECT_LE(std::max(plan.target.width(), plan.target.height()), 4800);
        EXPECT_LE(qint64(plan.target.width()) * plan.target.height(), 16000000);
    }
}

TEST(PageImageHelpersTest, ComputeSizesAndResolutions)
{
    EXPECT_EQ(dpiForPhysicalSize({2550, 3300}, {612, 792}), 300);
    // An unknown physical size falls back to 300 dpi, while an absurd one is clamped: 100000
    // pixels over one inch gives 1200.
    EXPECT_EQ(dpiForPhysicalSize({100, 100}, {-1, -1}), 300);
    EXPECT_EQ(dpiForPhysicalSize({100000, 10}, {72, 72}), 1200);
    // QSizeF(-1, -1) marks an unknown physical size, returned for a null image and for zero dpi
    // alike. Otherwise 600 pixels at 300 dpi are 600 * 72 / 300 = 144 points.
    EXPECT_EQ(physicalSizeFromImage(QImage(), 300), QSizeF(-1, -1));
    EXPECT_EQ(physicalSizeFromImage(QImage(600, 300, QImage::Format_RGB32), 0), QSizeF(-1, -1));
    EXPECT_EQ(physicalSizeFromImage(QImage(600, 300, QImage::Format_RGB32), 300), QSizeF(144, 72));
    QString reason = QStringLiteral("native");
    // The first reason replaces the initial "native"; a later one is joined to it with a plus
    // sign.
    appendRenderReason(reason, QStringLiteral("a"));
    appendRenderReason(reason, QStringLiteral("b"));
    EXPECT_EQ(reason, QStringLiteral("a+b"));
    // 11811 dots per metre is 11811 * 0.0254 = 300 dpi. Zero means the image carries no resolution
    // and also yields 300.
    EXPECT_EQ(dpiFromDotsPerMeter(11811), 300);
    EXPECT_EQ(dpiFromDotsPerMeter(0), 300);
    EXPECT_EQ(pageSourceKindName(PageSourceKind::ImageSequence), QStringLiteral("Unknown"));
    EXPECT_EQ(imageFormatName(QImage::Format_Mono), QStringLiteral("Mono"));
    // A format without a name of its own is reported by its enum value, which is 4 for
    // Format_RGB32.
    EXPECT_EQ(imageFormatName(QImage::Format_RGB32), QStringLiteral("Format4"));

    QImage wide(1000, 400, QImage::Format_RGB32);
    wide.setDotsPerMeterX(11811);
    wide.setDotsPerMeterY(11811);
    // The resolution shrinks with the pixels so that the physical size stays the same: 11811 * 250
    // / 1000 = 2952.75, rounded to 2953.
    const QImage fitted = scaleImageToFit(wide, 250);
    EXPECT_EQ(fitted.size(), QSize(250, 100));
    EXPECT_EQ(fitted.dotsPerMeterX(), 2953);
    EXPECT_EQ(fitted.dotsPerMeterY(), 2953);
    // A long edge of 0 means no limit, and an image that already fits is not resized.
    EXPECT_EQ(scaleImageToFit(wide, 0).size(), wide.size());
    EXPECT_EQ(scaleImageToFit(wide, 1000).size(), wide.size());
}

class PageMaterializerTest : public TempDirTest
{
protected:

    // Fills in the description by hand instead of classifying the file, so a test can pair a path
    // with a kind or page count that the file does not bear out.
    static DocumentSourceInfo source(PageSourceKind kind, const QString& file, int pages)
    {
        DocumentSourceInfo info;
        info.kind = kind;
        info.path = file;
        info.pageCount = pages;
        return info;
    }

};

TEST_F(PageMaterializerTest, RendersPdfPagesByTheirPlan)
{
    const QString file = path(QStringLiteral("mixed.pdf"));
    FixturePage oversized;
    oversized.points = {2000, 3000};
    FixturePage wrappedScan;
    wrappedScan.points = {1000, 1500};
    wrappedScan.images = {FixtureImage{{1000, 1500}, QRectF(0, 0, 1000, 1500)}};
    ASSERT_TRUE(writeEditedPdf(file, {textPage(QStringLiteral("Hello page")), oversized, wrappedScan}));
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Pdf, file);
    ASSERT_EQ(info.pageCount, 3);

    // At 72 dpi one point is one pixel, and the image must carry the matching resolution: 72 /
    // 0.0254 = 2834.6, rounded to 2835 dots per metre.
    const MaterializedPage letter = materializeDocumentPage(info, 0, 72);
    EXPECT_TRUE(letter.error.isEmpty());
    EXPECT_EQ(letter.image.size(), QSize(612, 792));
    EXPECT_EQ(letter.dpi, 72);
    EXPECT_EQ(letter.physicalSize, QSizeF(612, 792));
    EXPECT_EQ(letter.image.dotsPerMeterX(), 2835);
    EXPECT_TRUE(letter.hasText);
    EXPECT_EQ(letter.text.trimmed(), QStringLiteral("Hello page"));

    // Long edge mapped onto A4 at the requested 100 dpi.
    const MaterializedPage big = materializeDocumentPage(info, 1, 100);
    // The render dpi is 841.89 * 100 / 3000 = 28.06, cut to 28. That gives 2000 * 28 / 72 = 777
    // and 3000 * 28 / 72 = 1166 whole pixels.
    EXPECT_EQ(big.image.size(), QSize(777, 1166));
    EXPECT_EQ(big.dpi, 100);
    // The physical size follows from the pixels at 100 dpi, 0.72 points each, and not from the
    // page's 2000 * 3000 points.
    EXPECT_NEAR(big.physicalSize.width(), 777 * 0.72, 1e-9);
    EXPECT_NEAR(big.physicalSize.height(), 1166 * 0.72, 1e-9);
    EXPECT_EQ(big.image.dotsPerMeterX(), 3937);
    EXPECT_FALSE(big.hasText);
    EXPECT_TRUE(big.text.isEmpty());

    // The picture's own pixels, whatever was asked.
    const MaterializedPage scan = materializeDocumentPage(info, 2, 300);
    EXPECT_EQ(scan.image.size(), QSize(1000, 1500));
    // 1500 pixels over A4's long edge are 1500 * 72 / 841.89 = 128.3 dpi, rounded up to 129. The
    // physical height derived from that is 837.2 points, slightly less than A4.
    EXPECT_EQ(scan.dpi, 129);
    EXPECT_NEAR(scan.physicalSize.width(), 1000 * 72.0 / 129, 1e-9);
    EXPECT_NEAR(scan.physicalSize.height(), 1500 * 72.0 / 129, 1e-9);
}

TEST_F(PageMaterializerTest, ReportsEveryFailureWithTheRequestedIndexAndDpi)
{
    const QString tiff = path(QStringLiteral("three.tif"));
    QImage page(10, 10, QImage::Format_Grayscale8);
    page.fill(0);
    ASSERT_TRUE(writeMultipageTiff({page, page, page}, {}, tiff, nullptr, {}));
    const QString broken = path(QStringLiteral("broken.pdf"));
    ASSERT_TRUE(writeBrokenMiddlePagePdf(broken));
    const QString notImage = path(QStringLiteral("fake.png"));
    ASSERT_TRUE(writeBytes(notImage, "not an image"));

    struct Case {
        const char* name;
        DocumentSourceInfo source;
        int index;
        QString error;
    };
    // The cases also fix the order of the checks. The missing PDF with index 1 of 1 reports the
    // bad index, and with index 0 the failed opening, so the index is tested before the file is
    // touched.
    const Case cases[] = {
        {"index equal to count", source(PageSourceKind::Image, tiff, 3), 3, QStringLiteral("页面索引无效")},
        {"negative index", source(PageSourceKind::Pdf, broken, 3), -1, QStringLiteral("页面索引无效")},
        {"index checked before opening", source(PageSourceKind::Pdf, path(QStringLiteral("gone.pdf")), 1), 1, QStringLiteral("页面索引无效")},
        {"unknown kind", source(PageSourceKind::Unknown, tiff, 3), 0, QStringLiteral("不支持的页面来源")},
        {"sequence kind", source(PageSourceKind::ImageSequence, tiff, 3), 0, QStringLiteral("不支持的页面来源")},
        {"pdf gone", source(PageSourceKind::Pdf, path(QStringLiteral("gone.pdf")), 1), 0, QStringLiteral("无法打开 PDF 页面")},
        {"page that cannot load", source(PageSourceKind::Pdf, broken, 3), 1, QStringLiteral("PDF 页面渲染失败")},
        {"unreadable ofd", source(PageSourceKind::Ofd, notImage, 1), 0, QStringLiteral("OFD 页面渲染失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 217 is a dpi that no fallback in these tests produces, so finding it in the result shows
        // that the request itself is echoed on failure.
        const MaterializedPage result = materializeDocumentPage(c.source, c.index, 217);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_EQ(result.pageIndex, c.index);
        EXPECT_EQ(result.dpi, 217);
    }
    const MaterializedPage unreadable = materializeDocumentPage(source(PageSourceKind::Image, notImage, 1), 0, 300);
    // The message is compared by its beginning here, leaving room for details after it; it is
    // printed if the comparison fails.
    EXPECT_TRUE(unreadable.error.startsWith(QStringLiteral("无法读取图片页面"))) << unreadable.error.toStdString();
    EXPECT_TRUE(unreadable.image.isNull());
}

TEST_F(PageMaterializerTest, DecodesImagePagesAtTheirOwnResolution)
{
    const QString tiff = path(QStringLiteral("three.tif"));
    QList<QImage> pages;
    for (int i = 0; i < 3; ++i) {
        // Width and grey level both depend on i, so a page decoded from the wrong position in the
        // TIFF is noticed: page 2 is 32 pixels wide with grey 120.
        QImage page(30 + i, 20, QImage::Format_Grayscale8);
        page.fill(60 * i);
        pages.append(page);
    }
    ASSERT_TRUE(writeMultipageTiff(pages, {100, 200, 0}, tiff, nullptr, {}));
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Image, tiff);
    ASSERT_EQ(info.pageCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MaterializedPage page = materializeDocumentPage(info, i, 150);
        ASSERT_TRUE(page.error.isEmpty());
        EXPECT_EQ(page.image.width(), 30 + i);
        EXPECT_EQ(qGray(page.image.pixel(0, 0)), 60 * i);
        // Each page reports the resolution stored with it, not the requested 150. The page written
        // with 0 has none and falls back to 300.
        EXPECT_EQ(page.dpi, (QList<int>{100, 200, 300}).at(i));
        EXPECT_EQ(page.physicalSize, QSizeF(-1, -1));
        EXPECT_FALSE(page.hasText);
    }

    const QString png = path(QStringLiteral("page.png"));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    ASSERT_TRUE(image.save(png));
    const MaterializedPage page = materializeDocumentPage(classifyDocumentSource(PageSourceKind::Image, png), 0, 72);
    EXPECT_EQ(page.dpi, 300);
    EXPECT_EQ(page.image.dotsPerMeterX(), 11811);
}

// The cache may drop a page's file and make the page again from its
// document: the second rendering must be the first, pixel for pixel.
TEST_F(PageMaterializerTest, APageMadeAgainFromItsSourceIsTheSamePage)
{
    const QString pdf = path(QStringLiteral("again.pdf"));
    FixturePage scan;
    scan.images = {FixtureImage{{400, 300}, QRectF(0, 0, 612, 459)}};
    ASSERT_TRUE(writeEditedPdf(pdf, {textPage(QStringLiteral("Made once, made again")), scan}));
    const QString tiff = path(QStringLiteral("again.tif"));
    QImage gray(64, 48, QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y) {
        for (int x = 0; x < gray.width(); ++x) {
            // The value changes along both axes, so shifted, swapped or repeated rows would show
            // up in the comparison.
            gray.setPixel(x, y, (x * 3 + y * 5) & 0xff);
        }
    }
    ASSERT_TRUE(writeMultipageTiff({gray}, {200}, tiff, nullptr, {}));
    struct Case {
        const char* name;
        DocumentSourceInfo source;
        int pageIndex;
    };
    const Case cases[] = {
        {"PDF text page", classifyDocumentSource(PageSourceKind::Pdf, pdf), 0},
        {"PDF scan page", classifyDocumentSource(PageSourceKind::Pdf, pdf), 1},
        {"TIFF page", classifyDocumentSource(PageSourceKind::Image, tiff), 0},
    };
    for (const Case& c : cases) {
        const MaterializedPage first = materializeDocumentPage(c.source, c.pageIndex, 150);
        ASSERT_TRUE(first.error.isEmpty()) << c.name;
        // The recipe is a callable holding what it needs to make the page; the trailing
        // parentheses run it at once.
        const QImage again = materializedPageRecipe(c.source, c.pageIndex, 150)();
        EXPECT_EQ(again.size(), first.image.size()) << c.name;
        EXPECT_EQ(again.format(), first.image.format()) << c.name;
        // Starting from the size comparison keeps the loop from reading rows that one of the
        // images does not have.
        bool same = again.size() == first.image.size();
        // Counts the bytes that hold pixels, rounded up for depths below 8 bits. Scan lines may
        // end in padding whose content is undefined, so comparing bytesPerLine() could report a
        // difference that is not in the picture.
        const qsizetype lineBytes = (qsizetype(first.image.width()) * first.image.depth() + 7) / 8;
        for (int y = 0; same && y < again.height(); ++y) {
            same = memcmp(again.constScanLine(y), first.image.constScanLine(y), lineBytes) == 0;
        }
        EXPECT_TRUE(same) << c.name;
    }
    // The source is classified while the file still exists, so the failure happens when the recipe
    // runs, and it must then give a null image.
    DocumentSourceInfo gone = classifyDocumentSource(PageSourceKind::Pdf, pdf);
    ASSERT_TRUE(QFile::remove(pdf));
    EXPECT_TRUE(materializedPageRecipe(gone, 0, 150)().isNull());
}

// A scan page of an OFD package is its picture at the picture's own
// resolution; previews scale it into the long edge.
TEST_F(PageMaterializerTest, TakesOfdPagesFromTheOfdService)
{
    const QString file = path(QStringLiteral("scan.ofd"));
    QImage picture(300, 400, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    QString error;
    ASSERT_TRUE(OfdWriter::exportImages({OfdWriter::RasterPage{picture, 150}}, file, 90, &error)) << error.toStdString();
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Ofd, file);
    ASSERT_EQ(info.pageCount, 1);

    const MaterializedPage page = materializeDocumentPage(info, 0, 300);
    ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
    EXPECT_EQ(page.image.size(), QSize(300, 400));
    EXPECT_EQ(page.dpi, 150);
    // 300 pixels at 150 dpi are 144 points and 400 pixels are 192.
    EXPECT_NEAR(page.physicalSize.width(), 144, 0.5);
    EXPECT_NEAR(page.physicalSize.height(), 192, 0.5);
    EXPECT_FALSE(page.hasText);

    // Starts as true so that the later check proves the call wrote false.
    bool hasText = true;
    QSizeF physical;
    int dpi = 0;
    const QImage preview = renderSourcePreview(info, 0, 100, &hasText, nullptr, &physical, &dpi);
    EXPECT_EQ(preview.size(), QSize(75, 100));
    EXPECT_FALSE(hasText);
    EXPECT_NEAR(physical.height(), 192, 0.5);
    // The physical size is known only to within half a point, so the expected dpi is computed from
    // the returned size instead of being a literal.
    EXPECT_EQ(dpi, dpiForPhysicalSize(preview.size(), physical));
}

TEST_F(PageMaterializerTest, RendersPreviewsWithinTheLongEdge)
{
    const QString pdf = path(QStringLiteral("preview.pdf"));
    FixturePage scan;
    scan.images = {FixtureImage{{100, 100}, QRectF(0, 0, 612, 792)}};
    ASSERT_TRUE(writeEditedPdf(pdf, {textPage(QStringLiteral("Preview text")), scan}));
    const DocumentSourceInfo info = classifyDocumentSource(PageSourceKind::Pdf, pdf);

    bool hasText = false;
    QString text = QStringLiteral("old");
    QSizeF physical;
    int dpi = -1;
    const QImage unscaled = renderSourcePreview(info, 0, 0, &hasText, &text, &physical, &dpi);
    EXPECT_EQ(unscaled.size(), QSize(1275, 1650)); // 150 dpi, not scaled
    EXPECT_TRUE(hasText);
    EXPECT_EQ(text.trimmed(), QStringLiteral("Preview text"));
    EXPECT_EQ(physical, QSizeF(612, 792));
    EXPECT_EQ(dpi, 150);

    const QImage small = renderSourcePreview(info, 0, 200, nullptr, nullptr, &physical, &dpi);
    // 612 * 200 / 792 = 154.5 is cut to 154 pixels, and 200 * 72 / 792 = 18.2 dpi is rounded up to
    // 19. The physical size still describes the full page.
    EXPECT_EQ(small.size(), QSize(154, 200));
    EXPECT_EQ(dpi, 19);

    // Capturing starts after the text page was previewed, so its text extraction is not counted.
    // The scan page must answer the request for text without extraction, and must clear the values
    // left in hasText and text by the earlier call.
    LogCapture log;
    const QImage scanned = renderSourcePreview(info, 1, 100, &hasText, &text, nullptr, nullptr);
    EXPECT_FALSE(scanned.isNull());
    EXPECT_FALSE(hasText);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("pdfium.extractText")), 0);

    // The PDF has two pages, so index 2 is out of range; the outputs are reset instead of keeping
    // the previous page's values.
    EXPECT_TRUE(renderSourcePreview(info, 2, 100, &hasText, &text, &physical, &dpi).isNull());
    EXPECT_EQ(physical, QSizeF(-1, -1));
    EXPECT_EQ(dpi, 0);

    const QString png = path(QStringLiteral("large.png"));
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    ASSERT_TRUE(image.save(png));
    const QImage preview = renderSourcePreview(classifyDocumentSource(PageSourceKind::Image, png), 0, 300, nullptr,
                                               nullptr, &physical, &dpi);
    EXPECT_EQ(preview.size(), QSize(300, 200));
    // The image is 3000 * 72 / 300 = 720 points wide, so 300 preview pixels across it are 30 dpi.
    EXPECT_EQ(dpi, 30);
    EXPECT_EQ(physical, QSizeF(720, 480));

    DocumentSourceInfo ofd = info;
    // The kind selects the reader, so a PNG declared as OFD fails with a null image, even with no
    // output pointers given.
    ofd.kind = PageSourceKind::Ofd;
    ofd.path = png;
    EXPECT_TRUE(renderSourcePreview(ofd, 0, 300, nullptr, nullptr, nullptr, nullptr).isNull());
}

} // namespace
