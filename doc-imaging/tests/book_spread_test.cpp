// Book spread geometry fitting and the book rectification engine.

#include "doc-imaging/book/book_rectification_engine.h"
#include "doc-imaging/book/book_spread_fit.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/mask_file_segmenter.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QPainter>

#include <limits>

using namespace doc::imaging;
using namespace doc::imaging::testing;
using doc::vision::PageInstance;
using doc::vision::PageInstanceResult;
using doc::vision::PageInstanceStatus;

namespace {

// The mask is painted first and the contour and box are then taken from its pixels, so the three
// fields agree with each other. The default score lies above the 0.8 that the fit asks of a page.
PageInstance pageOf(const QSize& size, const QPolygonF& outline, float score = 0.95f)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        // The block ends the painter before the mask is read and copied. The pen is off because
        // the default black pen would paint the polygon's border back to 0 and shrink the page.
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPolygon(outline);
    }
    PageInstance instance;
    instance.mask = mask;
    instance.contour = MaskFileSegmenter::outlineOf(mask);
    instance.box = instance.contour.boundingRect();
    instance.score = score;
    return instance;
}

// Corners run clockwise from the top left as seen in the photo. The right edge lies at x + w, so a
// page at 150 that is 850 wide shares the line x = 1000 with a page that starts there.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF{QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

PageInstanceResult segmentationOf(QList<PageInstance> pages)
{
    PageInstanceResult result;
    result.status = PageInstanceStatus::Ok;
    result.pages = std::move(pages);
    return result;
}

const BookScene& spreadScene()
{
    // Rendered once, at the first call. The tests share this one object by reference, so it must
    // stay const.
    static const BookScene scene = makeBookSpreadScene(QSize(1800, 1200));
    return scene;
}

PageInstanceResult spreadSegmentation()
{
    MaskFileSegmenter segmenter(spreadScene().masks, {0.95f, 0.96f});
    return segmenter.segment(spreadScene().photo, nullptr);
}

TEST(BookSpreadFit, GeneratedSpreadGivesSpineAndOutlinesOnTheTruth)
{
    const BookScene& scene = spreadScene();
    const BookSpreadFit fit = fitBookSpreadGeometry(spreadSegmentation(), scene.photo.size(), {});
    ASSERT_TRUE(fit.error.isEmpty()) << fit.error.toStdString();
    ASSERT_TRUE(isUsableBookSpreadFit(fit));
    // The assertions above end the test after a failed fit, whose outlines are empty and could not
    // be indexed at 63 below.
    const BookGeometry& g = fit.geometry;
    EXPECT_EQ(g.spine.size(), 48);
    // 220 is what two edges of 64 points and two sides of 48 give when the four shared corners
    // count once: 64 + 48 + 64 + 48 - 4.
    EXPECT_EQ(g.left.size(), 220);
    EXPECT_EQ(g.right.size(), 220);
    EXPECT_FALSE(g.manuallyAdjusted);
    EXPECT_GT(g.confidence, 0.5);
    EXPECT_LE(g.confidence, 1.0);
    EXPECT_TRUE(isValidBookGeometry(g, scene.photo.size()));

    // The spine runs straight down the middle between the two page tops and
    // bottoms where they meet it.
    const CurvedSurface& left = scene.surfaces[0];
    const CurvedSurface& right = scene.surfaces[1];
    for (const QPointF& p : g.spine) {
        // The left page starts at x = 260 and is 640 wide, and the right page starts at 900. The
        // bend moves points only vertically, so the pages meet at x = 900 at every height.
        EXPECT_NEAR(p.x(), 900.0, 3.0);
    }
    // The shape factor is 1 at the spine, so the whole bend applies there: y = 120 + 64 = 184 at
    // the top and 120 + 960 - 48 = 1032 at the bottom.
    EXPECT_NEAR(g.spine.first().y(), left.map(left.flat.width(), 0).y(), 6.0);
    EXPECT_NEAR(g.spine.last().y(), left.map(left.flat.width(), left.flat.height()).y(), 6.0);
    // Outer corners: the first point of the left outline is its top-left
    // corner; the right outline turns at its top-right corner (point 63).
    EXPECT_LT(QLineF(g.left.first(), left.map(0, 0)).length(), 5.0);
    EXPECT_LT(QLineF(g.right[63], right.map(right.flat.width(), 0)).length(), 5.0);
    // Both outlines hold the spine between their ends.
    EXPECT_EQ(g.left[63], g.spine.first());
    EXPECT_EQ(g.right[0], g.spine.first());
}

// Most cases break one condition of a pair that is otherwise acceptable, so the message tells
// which check stopped the fit. A case that breaks an earlier check as well would no longer reach
// the one it is named after.
TEST(BookSpreadFit, EachRefusalHasItsMessage)
{
    const QSize size(2000, 1000);
    // Two pages of 850 x 700 px that meet at x = 1000. Each covers about 30 % of the image and 0.7
    // of its height, so with good scores the pair passes the area and height checks.
    const auto pair = [&](float leftScore, float rightScore) {
        return segmentationOf(
            {pageOf(size, rect(150, 150, 850, 700), leftScore), pageOf(size, rect(1000, 150, 850, 700), rightScore)});
    };
    struct Case {
        const char* name;
        std::function<PageInstanceResult()> segmentation;
        QSize imageSize;
        PageGeometryCalibration calibration;
        const char* error;
    };
    // Comparisons with NaN are false, so a check written as "score below the limit" would let this
    // score through. The score case before it guards the other side: 0.85 and 0.79 average 0.82,
    // so a limit of 0.8 on the mean would accept them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PageGeometryCalibration shortPages;
    // Lets pages 150 px high (0.15 of the image) through the pair check, which by default asks for
    // 0.55, so that the last case gets as far as the spine height.
    shortPages.minimumPageHeightRatio = 0.1;
    const Case cases[] = {
        {"empty image size", [&] { return pair(0.9f, 0.9f); }, QSize(), {}, "原图尺寸无效"},
        {"one page",
         [&] { return segmentationOf({pageOf(size, rect(150, 150, 850, 700))}); },
         size,
         {},
         "页面实例分割结果不是可信的左右两页"},
        {"three pages",
         [&] {
             // The extra page covers 3.15 % of the image and touches neither neighbour, so its
             // presence is the only thing wrong.
             PageInstanceResult r = pair(0.9f, 0.9f);
             r.pages.append(pageOf(size, rect(1900, 150, 90, 700)));
             return r;
         },
         size,
         {},
         "页面实例分割结果不是可信的左右两页"},
        {"the segmenter's own message",
         [&] {
             // No pages are set either, so this also shows that the segmenter's message wins over
             // the one for a wrong page count.
             PageInstanceResult r;
             r.status = PageInstanceStatus::Failed;
             r.message = QStringLiteral("页面实例分割处理失败");
             return r;
         },
         size,
         {},
         "页面实例分割处理失败"},
        {"scores 0.85 and 0.79", [&] { return pair(0.85f, 0.79f); }, size, {}, "左右当前页组合置信度不足"},
        {"a score that is not a number", [&] { return pair(0.9f, nan); }, size, {}, "左右当前页组合置信度不足"},
        {"colour mask",
         [&] {
             // Size and content stay the same; only the pixel format breaks the contract.
             PageInstanceResult r = pair(0.9f, 0.9f);
             r.pages[1].mask = r.pages[1].mask.convertToFormat(QImage::Format_RGB32);
             return r;
         },
         size,
         {},
         "页面 mask 或轮廓契约无效"},
        {"the same page twice",
         [&] {
             // Shifted by 10 px, the pages share 840 of 860 columns, an overlap of about 0.98.
             return segmentationOf({pageOf(size, rect(150, 150, 850, 700)), pageOf(size, rect(160, 150, 850, 700))});
         },
         size,
         {},
         "左右页面积、位置、重叠或重复度检查未通过"},
        {"a page of 2 % of the image",
         [&] {
             // 60 x 650 px is 1.95 % of the image, under the default minimum of 2.5 %. The height
             // ratio of 0.65 would pass, so the area decides.
             return segmentationOf({pageOf(size, rect(150, 150, 850, 700)), pageOf(size, rect(1000, 150, 60, 650))});
         },
         size,
         {},
         "左右页面积、位置、重叠或重复度检查未通过"},
        {"a page lower than 55 % of the image",
         [&] {
             // The height ratio is 500 / 1000 = 0.5. The area is still 21 % of the image, so here
             // the height decides.
             return segmentationOf({pageOf(size, rect(150, 150, 850, 700)), pageOf(size, rect(1000, 150, 850, 500))});
         },
         size,
         {},
         "左右页面积、位置、重叠或重复度检查未通过"},
        {"inner edges overlapping by a tenth of the width",
         [&] {
             // The pages span x = 150 to 1100 and 900 to 1850. The 200 shared columns are only 12
             // % of their union, so the pair check passes and the spine fit refuses.
             return segmentationOf({pageOf(size, rect(150, 150, 950, 700)), pageOf(size, rect(900, 150, 950, 700))});
         },
         size,
         {},
         "左右内边共同证据不足，无法拟合书脊"},
        {"spine shorter than a fifth of the image",
         [&] {
             return segmentationOf({pageOf(size, rect(150, 420, 850, 150)), pageOf(size, rect(1000, 420, 850, 150))});
         },
         size, shortPages, "重建后的书脊高度不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BookSpreadFit fit = fitBookSpreadGeometry(c.segmentation(), c.imageSize, c.calibration);
        EXPECT_EQ(fit.error, QString::fromUtf8(c.error));
        // A refusal must carry no partial geometry, so a caller that overlooks the error finds
        // nothing to draw or cut along.
        EXPECT_TRUE(fit.geometry.spine.isEmpty());
        EXPECT_TRUE(fit.geometry.left.isEmpty());
        EXPECT_FALSE(isUsableBookSpreadFit(fit));
    }
    // Scores 0.8 and 0.9 are enough.
    EXPECT_NE(fitBookSpreadGeometry(pair(0.8f, 0.9f), size, {}).error, QStringLiteral("左右当前页组合置信度不足"));
}

TEST(BookSpreadFit, ConfidentLargePagesMayBeALittleLower)
{
    // Boxes 52 % of the image high: below the 0.55 height ratio, within its
    // relaxed 0.495 when both scores are at least 0.95 and the pages large.
    const QSize size(2000, 1000);
    // Each page is 900 x 521 px, 23 % of the image, with a height ratio of about 0.52. Only the
    // score differs between the two calls below.
    const auto pair = [&](float score) {
        return segmentationOf(
            {pageOf(size, rect(100, 240, 900, 521), score), pageOf(size, rect(1000, 240, 900, 521), score)});
    };
    const QString pairCheck = QStringLiteral("左右页面积、位置、重叠或重复度检查未通过");
    // Checks only that the pair check lets the pages pass; whether a later step accepts them is
    // left open.
    EXPECT_NE(fitBookSpreadGeometry(pair(0.96f), size, {}).error, pairCheck);
    EXPECT_EQ(fitBookSpreadGeometry(pair(0.9f), size, {}).error, pairCheck);
}

TEST(BookSpreadFit, OverlapOfMasksIsSampledIntersectionOverUnion)
{
    const QSize size(1280, 1280);
    const PageInstance a = pageOf(size, rect(0, 0, 640, 1280));
    const PageInstance b = pageOf(size, rect(320, 0, 640, 1280));
    // Columns 320 to 639 are in both masks and columns 0 to 959 in at least one, hence 320 / 960.
    EXPECT_NEAR(maskOverlapRatio(a.mask, b.mask), 1.0 / 3.0, 0.01);
    EXPECT_EQ(maskOverlapRatio(a.mask, QImage()), 0.0);
    // Masks of different sizes cannot be compared pixel by pixel and count as not overlapping,
    // like a null mask.
    EXPECT_EQ(maskOverlapRatio(a.mask, a.mask.copy(0, 0, 100, 100)), 0.0);
    QImage empty(size, QImage::Format_Grayscale8);
    empty.fill(0);
    // The union is empty here. The result must be 0 and not the NaN of 0 / 0, which would fail
    // this comparison.
    EXPECT_EQ(maskOverlapRatio(empty, empty), 0.0);
}

// ---- Book rectification engine ------------------------------------------------

const BookGeometry& spreadGeometry()
{
    // The fit's error is not looked at here; the first test of this file covers it for the same
    // scene.
    static const BookGeometry geometry
        = fitBookSpreadGeometry(spreadSegmentation(), spreadScene().photo.size(), {}).geometry;
    return geometry;
}

TEST(BookRectificationEngine, BothSidesGetOneSizeAndTheirOwnPixels)
{
    UvDocBookRectificationEngine engine;
    LogCapture log;
    const BookRectificationResult left = engine.rectify(spreadScene().photo, spreadGeometry(), 0);
    const BookRectificationResult right = engine.rectify(spreadScene().photo, spreadGeometry(), 2);
    ASSERT_EQ(left.failure, BookRectificationFailure::None);
    ASSERT_EQ(right.failure, BookRectificationFailure::None);
    EXPECT_TRUE(left.message.isEmpty());
    EXPECT_EQ(left.image.format(), QImage::Format_RGB888);
    EXPECT_EQ(left.image.size(), right.image.size());
    EXPECT_TRUE(log.contains(QStringLiteral("[PERF][book-rectify] side=left source=1800x1200 page=")));
    EXPECT_TRUE(log.contains(QStringLiteral("[PERF][book-rectify] side=right source=1800x1200 page=")));

    // A second image of the same size must not be served from the first
    // image's conversion.
    QImage inverted = spreadScene().photo.copy();
    inverted.invertPixels();
    // Side 1 is compared with the picture of side 2 below, so both numbers must select the right
    // page, while 0 selects the left.
    const BookRectificationResult again = engine.rectify(inverted, spreadGeometry(), 1);
    ASSERT_EQ(again.failure, BookRectificationFailure::None);
    const QColor original = right.image.pixelColor(right.image.width() / 2, right.image.height() / 2);
    const QColor flipped = again.image.pixelColor(again.image.width() / 2, again.image.height() / 2);
    // Inverting turns a red value of 200 into 55, whereas a reused conversion would give 200
    // again. The tolerance of 2 leaves room for rounding in the resampling.
    EXPECT_NEAR(flipped.red(), 255 - original.red(), 2);
}

TEST(BookRectificationEngine, RefusalsHaveTheirCodesAndNoTimingLine)
{
    const QSize size(700, 600);
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(230, 225, 215));
    // Two pages of 300 x 500 px that share the spine at x = 350. Each case below edits its own
    // copy.
    BookGeometry valid;
    valid.spine = QPolygonF{{350, 50}, {350, 550}};
    valid.left = QPolygonF{{50, 50}, {350, 50}, {350, 550}, {50, 550}};
    valid.right = QPolygonF{{350, 50}, {650, 50}, {650, 550}, {350, 550}};

    struct Case {
        const char* name;
        std::function<void(BookGeometry&)> edit;
        BookRectificationFailure failure;
        const char* message;
        bool image;
        bool timed;
    };
    const Case cases[] = {
        {"one spine point",
         [](BookGeometry& g) {
             g.spine = {{350, 50}};
         },
         BookRectificationFailure::InvalidGeometry, "书籍校正边界无效", false, false},
        {"left page 63 px wide",
         [](BookGeometry& g) {
             // The page is 62 - (-1) = 63 px wide. Spine and right page move along so that the
             // shared edge still matches, and the geometry check passes; the refusal comes from
             // the extraction.
             g.left = QPolygonF{{-1, 50}, {62, 50}, {62, 550}, {-1, 550}};
             g.spine = QPolygonF{{62, 50}, {62, 550}};
             g.right = QPolygonF{{62, 50}, {650, 50}, {650, 550}, {62, 550}};
         },
         BookRectificationFailure::PageExtractionFailed, "无法按书籍边界提取页面", false, false},
        {"spine ends closer than a pixel",
         [](BookGeometry& g) {
             // The ends are about 0.71 px apart. The spine still runs downward and has two points,
             // so the geometry counts as valid and the extraction refuses it.
             g.spine = QPolygonF{{350, 300}, {350.5, 300.5}};
         },
         BookRectificationFailure::PageExtractionFailed, "无法按书籍边界提取页面", false, false},
        {"plain page", [](BookGeometry&) {}, BookRectificationFailure::None, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookGeometry geometry = valid;
        c.edit(geometry);
        // A new engine and a new log for each case keep an earlier image conversion or timing line
        // from affecting the result.
        UvDocBookRectificationEngine engine;
        LogCapture log;
        const BookRectificationResult result = engine.rectify(image, geometry, 0);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(!result.image.isNull(), c.image);
        EXPECT_EQ(log.contains(QStringLiteral("[PERF][book-rectify]")), c.timed);
    }
}

} // namespace
