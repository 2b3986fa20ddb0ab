// The single-page rectification engine: the editor path (segmentation) and
// the capture path (a frozen page region).

#include "doc-imaging/book/single_page_rectification_engine.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/mask_file_segmenter.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

using namespace doc::imaging;
using namespace doc::imaging::testing;
using Failure = SinglePageRectificationFailure;

namespace {

// Engines built on this path get their pages from a mask segmenter or from a frozen region, so no
// test using it depends on installed models.
const QString kNoModels = QStringLiteral("/nonexistent-models");

// Sets only position and size; whatever else describes a surface keeps its default, which leaves
// the sheet without a curl.
CurvedSurface flatSheet(double x, double y, double w, double h)
{
    CurvedSurface sheet;
    sheet.origin = QPointF(x, y);
    sheet.flat = QSizeF(w, h);
    return sheet;
}

BookScene sheetsScene(const QSize& size, const QList<CurvedSurface>& sheets)
{
    QList<PageTexture> textures;
    for (const CurvedSurface& sheet : sheets) {
        // The last argument follows the number of textures so far, 3 for the first sheet and 4 for
        // the second, so that sheets in one scene differ.
        textures.append(makePageTexture(sheet.flat.toSize(), 30, true, quint32(textures.size() + 3)));
    }
    return renderBookScene(size, sheets, textures);
}

// Serves the scene's own masks as the segmentation result. Scores pair with masks by index, and
// missing ones are filled up with 0.95, so a test lists scores only when one of them matters.
std::shared_ptr<MaskFileSegmenter> segmenterFor(const BookScene& scene, QList<float> scores = {})
{
    while (scores.size() < scene.masks.size()) {
        scores.append(0.95f);
    }
    return std::make_shared<MaskFileSegmenter>(scene.masks, scores);
}

// The page region of a sheet as the capture pipeline freezes it: the
// sheet's straight edges, the top edge bulged outward by `bulge` pixels.
PageRegion frozenRegionOf(const CurvedSurface& sheet, double bulge = 0.0)
{
    PageRegion region;
    const double w = sheet.flat.width();
    const double h = sheet.flat.height();
    for (int i = 0; i < 64; ++i) {
        // Dividing by 63 makes the 64 samples run from 0 to 1 inclusive, so both corners belong to
        // the edge. The side edges do the same with 47 and 48.
        const double t = i / 63.0;
        // The sine is zero at both ends, so the corners stay on the sheet whatever the bulge. With
        // 64 samples none falls exactly on the middle; the highest reaches about 99.97 % of the
        // bulge.
        region.boundary.top.append(sheet.map(t * w, 0) - QPointF(0, bulge * std::sin(M_PI * t)));
        region.boundary.bottom.append(sheet.map(t * w, h));
    }
    for (int i = 0; i < 48; ++i) {
        const double t = i / 47.0;
        region.boundary.left.append(sheet.map(0, t * h));
        region.boundary.right.append(sheet.map(w, t * h));
    }
    region.boundary.outputSize = sheet.flat.toSize();
    // The box gets 2 px of slack all round and grows upward with the bulge. For a sheet starting
    // at y = 100 and a bulge of 7.29 the edge rises to about 92.7 and the box starts at 91.
    region.bounds = sheet.corners().boundingRect().toAlignedRect().adjusted(-2, -2 - int(bulge), 2, 2);
    region.confidence = 0.9;
    return region;
}

// The contract of every refusal that has an image to give back: a single page holding the input
// pixel for pixel, with no method, no outline and an identity mapping of the input's size. The
// count is the number of pages detected, which can be above one although only one page is
// returned. The size assertion ends this helper early, so the first page is not read from an empty
// list.
void expectKeptInput(const SinglePageRectificationResult& result, const QImage& input, Failure code, int count)
{
    EXPECT_EQ(result.failure, code);
    EXPECT_TRUE(result.originalKept);
    EXPECT_EQ(result.detectedPageCount, count);
    EXPECT_FALSE(result.isReliableSinglePage());
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages[0].image, input);
    EXPECT_EQ(result.pages[0].method, RectificationMethod::None);
    EXPECT_TRUE(result.pages[0].sourceOutline.isEmpty());
    EXPECT_EQ(result.pages[0].mapping.kind, GeometryKind::Identity);
    EXPECT_EQ(result.pages[0].mapping.sourceSize, QSizeF(input.size()));
}

TEST(SinglePageRectification, RefusesBeforeTouchingAnyModel)
{
    const BookScene scene = sheetsScene(QSize(800, 600), {flatSheet(200, 60, 380, 480)});
    const auto segmenter = segmenterFor(scene);
    const SinglePageRectificationEngine engine(kNoModels, segmenter);

    // With a null image there is nothing to hand back, so the page list is empty, unlike in the
    // other refusals.
    const SinglePageRectificationResult empty = engine.rectify(QImage(), false, nullptr);
    EXPECT_EQ(empty.failure, Failure::EmptyInput);
    EXPECT_EQ(empty.message, QStringLiteral("单张展平输入图像为空"));
    EXPECT_TRUE(empty.pages.isEmpty());
    EXPECT_EQ(empty.detectedPageCount, 0);

    // The flag is set before the call, so the engine has to look at it before it asks for a
    // segmentation.
    const std::atomic<bool> cancelled{true};
    const SinglePageRectificationResult stopped = engine.rectify(scene.photo, false, &cancelled);
    expectKeptInput(stopped, scene.photo, Failure::Cancelled, 0);
    EXPECT_EQ(stopped.message, QStringLiteral("单张展平已取消"));
    // Covers both calls above, since they share this segmenter.
    EXPECT_EQ(segmenter->calls(), 0);

    // A models folder without the page instance package: the shared
    // segmenter says why it cannot run.
    QTemporaryDir root;
    // No segmenter is passed, so the engine falls back on its own. The message is only required to
    // exist, because its wording comes from elsewhere.
    const SinglePageRectificationResult noModel
        = SinglePageRectificationEngine(root.path()).rectify(scene.photo, false, nullptr);
    expectKeptInput(noModel, scene.photo, Failure::NoPageFound, 0);
    EXPECT_FALSE(noModel.message.isEmpty());
}

// A trailing ONNX folder, in either case and with or without a closing slash, is cut off to give
// the root. A path that ends deeper, in ONNX/vision, stays as it is. A blank path means the
// default root, and a relative one becomes absolute.
TEST(SinglePageRectification, ModelRootIsNormalised)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("ONNX/vision"));
    QDir(root.path()).mkpath(QStringLiteral("lower/onnx/vision"));
    EXPECT_EQ(SinglePageRectificationEngine(root.path() + QStringLiteral("/ONNX")).modelRoot(), root.path());
    EXPECT_EQ(SinglePageRectificationEngine(root.path() + QStringLiteral("/lower/onnx/")).modelRoot(),
              root.path() + QStringLiteral("/lower"));
    EXPECT_EQ(SinglePageRectificationEngine(root.path() + QStringLiteral("/ONNX/vision")).modelRoot(),
              root.path() + QStringLiteral("/ONNX/vision"));
    EXPECT_EQ(SinglePageRectificationEngine(QStringLiteral("  ")).modelRoot(),
              QDir(defaultModelsRoot()).absolutePath());
    EXPECT_TRUE(QDir::isAbsolutePath(SinglePageRectificationEngine(QStringLiteral("relative/models")).modelRoot()));
}

// Without permission to handle several pages the engine reports the count and keeps the photo;
// with it, each sheet is warped and all results share one size. The right sheet's centre is 10 px
// higher than the left one's (460 against 470), yet the left sheet comes first, so small height
// differences do not decide the order.
TEST(SinglePageRectification, SeveralFlatSheetsAreRefusedOrWarpedInReadingOrder)
{
    const QSize size(1400, 900);
    const BookScene scene = sheetsScene(size, {flatSheet(120, 150, 500, 640), flatSheet(760, 120, 520, 680)});
    const SinglePageRectificationEngine engine(kNoModels, segmenterFor(scene));

    const SinglePageRectificationResult one = engine.rectify(scene.photo, false, nullptr);
    expectKeptInput(one, scene.photo, Failure::MultiplePages, 2);
    EXPECT_EQ(one.message, QStringLiteral("检测到多个页面；可选择分别展平并保留原图，或用展平结果替换原图"));

    const SinglePageRectificationResult both = engine.rectify(scene.photo, true, nullptr);
    ASSERT_TRUE(both.isReliableSinglePage()) << both.message.toStdString();
    ASSERT_EQ(both.pages.size(), 2);
    EXPECT_EQ(both.detectedPageCount, 2);
    EXPECT_TRUE(both.notice.isEmpty());
    // The common size is the rounded mean of the two fitted sizes.
    EXPECT_EQ(both.pages[0].image.size(), both.pages[1].image.size());
    // Widths 500 and 520 average to 510, heights 640 and 680 to 660.
    EXPECT_NEAR(both.pages[0].image.width(), 510, 3);
    EXPECT_NEAR(both.pages[0].image.height(), 660, 3);
    // The sheets' centres lie at x = 370 and x = 1020, on either side of 700.
    EXPECT_LT(both.pages[0].sourceOutline.boundingRect().center().x(), 700);
    EXPECT_GT(both.pages[1].sourceOutline.boundingRect().center().x(), 700);
    for (const RectifiedPage& page : both.pages) {
        EXPECT_EQ(page.method, RectificationMethod::FourPointPerspective);
        ASSERT_TRUE(page.mapping.isValid());
        EXPECT_EQ(page.mapping.resultSize, QSizeF(page.image.size()));
        EXPECT_GT(page.confidence, 0.8);
    }
}

TEST(SinglePageRectification, AFlatSheetInALargePhotoIsWarpedFromAMaskFoundAtTheNetworksSize)
{
    // The network finds pages at 640 px, a mask pixel to 6.25 photo pixels
    // here; an outline a pixel and a half off the paper is then 9 px off,
    // farther than the edge test reaches at full size.
    const QSize size(4000, 3000);
    const BookScene scene = sheetsScene(size, {flatSheet(1003, 411, 1497, 2093)});
    QImage coarse(640, 480, QImage::Format_Grayscale8);
    coarse.fill(0);
    // QRect built from two points includes both, so the fill spans mask columns 159 to 401. At
    // 6.25 photo pixels each that is x = 993.75 to 2512.5, around a sheet from 1003 to 2500. The
    // temporary painter ends with this statement, before the mask is copied into the list.
    QPainter(&coarse).fillRect(QRect(QPoint(159, 64), QPoint(401, 401)), Qt::white);
    const SinglePageRectificationEngine engine(kNoModels, std::make_shared<MaskFileSegmenter>(QList<QImage>{coarse},
                                                                                               QList<float>{0.95f}));

    const SinglePageRectificationResult full = engine.rectify(scene.photo, false, nullptr);
    ASSERT_TRUE(full.isReliableSinglePage()) << full.message.toStdString();
    EXPECT_EQ(full.pages[0].method, RectificationMethod::FourPointPerspective);
    // The sheet and the mask's margin of about 10 px on each side.
    EXPECT_NEAR(full.pages[0].image.width(), 1497, 25);
    EXPECT_NEAR(full.pages[0].image.height(), 2093, 25);

    // Without an edge under the outline the page is still refused.
    QImage plain(size, QImage::Format_RGB888);
    plain.fill(QColor(200, 200, 200));
    // Same engine and same mask as above, so only the missing paper edges can cause the refusal.
    // The page still counts as detected.
    expectKeptInput(engine.rectify(plain, false, nullptr), plain, Failure::UnreliableGeometry, 1);
}

TEST(SinglePageRectification, UpperSheetComesBeforeALowerOneFurtherLeft)
{
    const QSize size(1200, 1400);
    // Centres 650 px apart vertically, more than 35 % of the smaller box.
    const BookScene scene = sheetsScene(size, {flatSheet(600, 80, 480, 560), flatSheet(80, 730, 480, 580)});
    const SinglePageRectificationResult result
        = SinglePageRectificationEngine(kNoModels, segmenterFor(scene)).rectify(scene.photo, true, nullptr);
    ASSERT_EQ(result.pages.size(), 2) << result.message.toStdString();
    // The upper sheet's centre is at y = 360 and x = 840, the lower one's at y = 1020 and x = 320.
    // Sorting by x alone would put the lower sheet first.
    EXPECT_LT(result.pages[0].sourceOutline.boundingRect().center().y(), 700);
    EXPECT_GT(result.pages[1].sourceOutline.boundingRect().center().y(), 700);
}

// The result is all or nothing: once the middle page is refused for its score of 0.5, the pages on
// either side are not returned either. The count still says three, and the message is the boundary
// fit's own.
TEST(SinglePageRectification, AFailureOnTheSecondOfThreePagesKeepsOnlyTheInput)
{
    const QSize size(1800, 900);
    const BookScene scene = sheetsScene(
        size, {flatSheet(60, 120, 480, 640), flatSheet(660, 120, 480, 640), flatSheet(1260, 120, 480, 640)});
    const SinglePageRectificationResult result
        = SinglePageRectificationEngine(kNoModels, segmenterFor(scene, {0.95f, 0.5f, 0.95f}))
              .rectify(scene.photo, true, nullptr);
    expectKeptInput(result, scene.photo, Failure::UnreliableGeometry, 3);
    EXPECT_EQ(result.message, QStringLiteral("当前单页置信度不足"));
}

TEST(SinglePageRectification, CaptureRegionDecidesCurvedOrFlatAtTheThreshold)
{
    // 0.8 % of the shorter side, 900 px: a bulge of 7.2 px.
    const QSize size(1200, 900);
    const CurvedSurface sheet = flatSheet(300, 100, 560, 700);
    const BookScene scene = sheetsScene(size, {sheet});
    const SinglePageRectificationEngine engine(kNoModels);
    struct Case {
        double bulge;
        RectificationMethod method;
    };
    // In pixels the bulges are 0, 7.11 and 7.29, so the last two sit just below and just above the
    // limit of 7.2.
    for (const Case& c : {Case{0.0, RectificationMethod::FourPointPerspective},
                          Case{0.0079 * 900, RectificationMethod::FourPointPerspective},
                          Case{0.0081 * 900, RectificationMethod::CurvedUnwarp}}) {
        SCOPED_TRACE(c.bulge);
        const SinglePageRectificationResult result
            = engine.rectifyCapture(scene.photo, frozenRegionOf(sheet, c.bulge), nullptr);
        ASSERT_TRUE(result.isReliableSinglePage()) << result.message.toStdString();
        EXPECT_EQ(result.detectedPageCount, 1);
        ASSERT_EQ(result.pages.size(), 1);
        const RectifiedPage& page = result.pages[0];
        EXPECT_EQ(page.method, c.method);
        EXPECT_TRUE(page.mapping.isValid());
        // The confidence of the frozen region is passed on unchanged.
        EXPECT_DOUBLE_EQ(page.confidence, 0.9);
        // The outline runs clockwise from the top-left end of the top edge.
        const PageRegion region = frozenRegionOf(sheet, c.bulge);
        // The four edges are joined as top, right, bottom reversed and left reversed, which puts
        // their starts at 0, 64, 64 + 48 = 112 and 112 + 64 = 176. Corners appear twice, once for
        // each edge that ends there.
        ASSERT_EQ(page.sourceOutline.size(), 64 + 48 + 64 + 48);
        EXPECT_EQ(page.sourceOutline[0], region.boundary.top.first());
        EXPECT_EQ(page.sourceOutline[64], region.boundary.right.first());
        EXPECT_EQ(page.sourceOutline[112], region.boundary.bottom.last());
        EXPECT_EQ(page.sourceOutline[176], region.boundary.left.last());
    }
}

TEST(SinglePageRectification, CurvedPagesComeOutTheSameWhateverThePixelFormat)
{
    const QSize size(1200, 900);
    const CurvedSurface sheet = flatSheet(310, 110, 540, 690);
    const BookScene scene = sheetsScene(size, {sheet});
    // A bulge of 12 px is above the 7.2 px limit for this photo, so the curved path is the one
    // compared.
    const PageRegion region = frozenRegionOf(sheet, 12.0);
    const SinglePageRectificationEngine engine(kNoModels);
    const SinglePageRectificationResult rgb = engine.rectifyCapture(scene.photo, region, nullptr);
    ASSERT_TRUE(rgb.isReliableSinglePage());
    ASSERT_EQ(rgb.pages[0].method, RectificationMethod::CurvedUnwarp);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        const SinglePageRectificationResult other =
            engine.rectifyCapture(scene.photo.convertToFormat(format), region, nullptr);
        ASSERT_TRUE(other.isReliableSinglePage());
        if (format == QImage::Format_Indexed8) {
            // Fewer colours: the same page, its text lines measured anew.
            EXPECT_EQ(other.pages[0].image.size(), rgb.pages[0].image.size());
        } else {
            // These conversions keep the colour values, so the image and even the mapping grid
            // must match exactly.
            EXPECT_EQ(other.pages[0].image, rgb.pages[0].image);
            EXPECT_EQ(other.pages[0].mapping.gridPoints, rgb.pages[0].mapping.gridPoints);
        }
    }
}

TEST(SinglePageRectification, CaptureRefusalsKeepTheCapture)
{
    const QSize size(1200, 900);
    const CurvedSurface sheet = flatSheet(300, 100, 560, 700);
    const BookScene scene = sheetsScene(size, {sheet});
    QImage plain(size, QImage::Format_RGB888);
    plain.fill(QColor(200, 200, 200));
    const SinglePageRectificationEngine engine(kNoModels);

    // The sheet measures 60 by 60, and so does the region's output size.
    PageRegion small = frozenRegionOf(flatSheet(10, 10, 60, 60));
    PageRegion outside = frozenRegionOf(sheet);
    // Only the bounds leave the 1200 px wide image; the boundary curves remain those of a good
    // page.
    outside.bounds.setRight(1300);
    const std::atomic<bool> cancelled{true};
    struct Case {
        const char* name;
        QImage image;
        PageRegion region;
        const std::atomic<bool>* cancel;
        Failure failure;
        const char* message;
        int count;
    };
    // The count is 1 even when cancelled, since a frozen region already stands for one page. The
    // segmentation path reports 0 in that case because it has not looked for pages yet.
    const Case cases[] = {
        {"cancelled", scene.photo, frozenRegionOf(sheet), &cancelled, Failure::Cancelled, "单张展平已取消", 1},
        {"region under 64 px", scene.photo, small, nullptr, Failure::UnreliableGeometry, "拍摄时冻结的单页边界无效", 1},
        {"region beyond the image", scene.photo, outside, nullptr, Failure::UnreliableGeometry,
         "拍摄时冻结的单页边界无效", 1},
        {"flat page without edges in the image", plain, frozenRegionOf(sheet), nullptr, Failure::UnreliableGeometry,
         "未能确认页面四角与真实边缘一致", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SinglePageRectificationResult result = engine.rectifyCapture(c.image, c.region, c.cancel);
        expectKeptInput(result, c.image, c.failure, c.count);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
    }
    // A null image is reported as empty input although a usable region comes with it, and then the
    // count is 0.
    const SinglePageRectificationResult empty = engine.rectifyCapture(QImage(), frozenRegionOf(sheet), nullptr);
    EXPECT_EQ(empty.failure, Failure::EmptyInput);
    EXPECT_EQ(empty.detectedPageCount, 0);
}

TEST(SinglePageRectification, CurvedPageThatCannotBeUnwarpedFallsBackToThePerspectiveWarp)
{
    const QSize size(1200, 900);
    const CurvedSurface sheet = flatSheet(300, 100, 560, 700);
    const BookScene scene = sheetsScene(size, {sheet});
    QImage plain(size, QImage::Format_RGB888);
    plain.fill(QColor(200, 200, 200));
    const SinglePageRectificationEngine engine(kNoModels);

    // The left edge swings past the right edge halfway down: the unwarp
    // would fold the page, so it refuses; the corners still sit on the
    // sheet's real corners.
    PageRegion folded = frozenRegionOf(sheet);
    // Points 0 and 47 are left out so the corners stay put. Near the middle the left edge moves
    // from x = 300 to almost 1000, well past the right edge at 860.
    for (int i = 1; i < 47; ++i) {
        folded.boundary.left[i].rx() += 700 * std::sin(M_PI * i / 47.0);
    }
    // The bounds have to grow with the moved edge; otherwise they would cut the boundary, which is
    // the separate case at the end of this test.
    folded.bounds = folded.bounds.united(QRect(300, 100, 720, 700)) & QRect(QPoint(0, 0), size);

    const SinglePageRectificationResult fallback = engine.rectifyCapture(scene.photo, folded, nullptr);
    ASSERT_TRUE(fallback.isReliableSinglePage()) << fallback.message.toStdString();
    EXPECT_EQ(fallback.failure, Failure::None);
    EXPECT_EQ(fallback.notice, QStringLiteral("曲面展平不可用，已仅完成四点透视矫正"));
    EXPECT_EQ(fallback.pages[0].method, RectificationMethod::FourPointPerspective);
    EXPECT_TRUE(fallback.pages[0].mapping.isValid());

    // The uniform image has no edges to confirm the corners, so the perspective warp fails as
    // well. The failure code then names the curved step and not the geometry.
    const SinglePageRectificationResult refused = engine.rectifyCapture(plain, folded, nullptr);
    expectKeptInput(refused, plain, Failure::CurvedFlatteningFailed, 1);
    EXPECT_EQ(refused.message, QStringLiteral("曲面单页展平失败"));

    // Bounds that cut the boundary short: the unwarp's own reason is kept.
    PageRegion cut = frozenRegionOf(sheet, 30.0);
    // The right side of the bounds moves about 100 px inside the page's right edge at x = 860.
    cut.bounds = cut.bounds.adjusted(0, 0, -100, 0);
    const SinglePageRectificationResult cropped = engine.rectifyCapture(plain, cut, nullptr);
    expectKeptInput(cropped, plain, Failure::CurvedFlatteningFailed, 1);
    EXPECT_EQ(cropped.message, QStringLiteral("书页四边界无法建立曲面展平网格"));
}

// The bulge is 8.1 px: above the default limit of 7.2 px, below the 22.5 px that 2.5 % of 900
// gives. The method chosen therefore shows which calibration was in use. Each temporary folder is
// a root that has not been loaded before.
TEST(SinglePageRectification, CalibrationIsReadOncePerModelRoot)
{
    const QSize size(1200, 900);
    const CurvedSurface sheet = flatSheet(300, 100, 560, 700);
    const BookScene scene = sheetsScene(size, {sheet});
    const PageRegion bulged = frozenRegionOf(sheet, 0.009 * 900);
    // A calibration that raises the curved-page threshold to 2.5 %.
    const QJsonObject lenient{{QStringLiteral("straight_edge_residual_ratio"), 0.02}};
    const QString file = QStringLiteral("/ONNX/vision/page_instance_v1/calibration.json");

    QTemporaryDir first;
    const SinglePageRectificationEngine engine(first.path());
    // This first run has to come before the file is written, because it makes the engine settle on
    // the defaults for this root. Reading the page with value(0) gives a default page if the list
    // is empty, so a failed run shows up as a wrong method.
    EXPECT_EQ(engine.rectifyCapture(scene.photo, bulged, nullptr).pages.value(0).method,
              RectificationMethod::CurvedUnwarp);
    writeJson(first.path() + file, lenient);
    // A new engine object on the same root still uses the defaults, so what was loaded outlives
    // the engine that loaded it.
    EXPECT_EQ(
        SinglePageRectificationEngine(first.path()).rectifyCapture(scene.photo, bulged, nullptr).pages.value(0).method,
        RectificationMethod::CurvedUnwarp)
        << "the calibration of a root is kept once loaded";

    QTemporaryDir second;
    // Here the file exists before the root is first used, so it takes effect.
    writeJson(second.path() + file, lenient);
    EXPECT_EQ(
        SinglePageRectificationEngine(second.path()).rectifyCapture(scene.photo, bulged, nullptr).pages.value(0).method,
        RectificationMethod::FourPointPerspective);
}

} // namespace
