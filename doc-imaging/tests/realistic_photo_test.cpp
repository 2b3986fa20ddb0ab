// Detection and cropping on photographs made the way a camera sees a desk:
// wood grain and white laminate, uneven light, the sheet's own shadow, busy
// page content, blur, noise and JPEG compression. Where the classical methods
// cannot see the sheet, they must decline rather than return a wrong one.

#include "doc-imaging/detection/document_detector.h"
#include "doc-imaging/detection/quad_checks.h"
#include "doc-imaging/planar_rect_cropper.h"
#include "doc-imaging/tests/realistic_scenes.h"

#include <gtest/gtest.h>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

QList<QPointF> toList(const QPolygonF& polygon)
{
    return QList<QPointF>(polygon.begin(), polygon.end());
}

struct RealisticCase {
    const char* name;
    Corners truth;
    RealisticScene scene;
    bool perspective;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RealisticCase& c, std::ostream* os)
{
    *os << c.name;
}

RealisticScene sceneWith(Backdrop backdrop, cv::Scalar paper, double falloff, int jpeg, QSize size = QSize(1600, 1200),
                         int thumbSide = -1)
{
    RealisticScene scene;
    scene.backdrop = backdrop;
    scene.paper = paper;
    scene.lightFalloff = falloff;
    scene.jpegQuality = jpeg;
    scene.imageSize = size;
    scene.thumbSide = thumbSide;
    return scene;
}

const cv::Scalar kWhitePaper(236, 240, 242);
const cv::Scalar kCreamPaper(218, 232, 238);

class RealisticPhoto : public ::testing::TestWithParam<RealisticCase> {
};

// The capture road: the contour method finds the sheet on the photograph, the
// quad has edge evidence, and the cropper, searching the physical edges
// itself, returns the page straight, without desk and at its size.
TEST_P(RealisticPhoto, DetectedAndCroppedAlongThePaperEdges)
{
    const RealisticCase& c = GetParam();
    const QImage photo = makeRealisticPhoto(c.truth, c.scene);
    // 3 px, or one and a half pixels of the detector's 1280-pixel working
    // image when that is coarser.
    const double tolerance = std::max(3.0, 1.5 * std::max(photo.width(), photo.height()) / 1280.0);

    const QList<QPolygonF> found = detectDocumentCorners(photo, 0, false);
    ASSERT_EQ(found.size(), 1);
    EXPECT_LE(maxCornerError(toList(found.first()), c.truth), tolerance) << describePoints(found.first());
    EXPECT_TRUE(isPlausibleDocumentQuad(found.first(), photo.size(), 0.015));
    EXPECT_TRUE(measureQuadEdgeEvidence(photo, found.first(), 0.015));

    const PlanarRectCropResult crop = cropPlanarRect(photo, previewOptions(toList(found.first()), 1));
    ASSERT_FALSE(crop.image.isNull()) << crop.message.toStdString();
    EXPECT_LE(maxCornerError(crop.quad, c.truth), tolerance) << describePoints(crop.quad);
    EXPECT_EQ(crop.perspectiveRectified, c.perspective);
    EXPECT_EQ(crop.deskewApplied, !c.perspective);
    // Skew is read on a copy of at most 1000 pixels: the angle does not
    // depend on the scale, the cost does.
    EXPECT_NEAR(textSkewDegrees(crop.image.scaled(1000, 1000, Qt::KeepAspectRatio, Qt::SmoothTransformation)), 0.0, 0.25);
    EXPECT_LT(deskShareOnBorder(crop.image), c.scene.thumbSide >= 0 ? 0.03 : 0.01);
    EXPECT_NEAR(crop.image.width(), std::lround(longerOf(c.truth, 0, 1, 3, 2)), tolerance - 1.0);
    EXPECT_NEAR(crop.image.height(), std::lround(longerOf(c.truth, 0, 3, 1, 2)), tolerance - 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Desks, RealisticPhoto,
    ::testing::Values(
        RealisticCase{"light_wood_cream_page", rotatedRect(800, 610, 720, 1000, 2.5),
                      sceneWith(Backdrop::LightWood, kCreamPaper, 0.35, 80), false},
        RealisticCase{"light_wood_perspective_thumb",
                      {QPointF(480, 140), QPointF(1120, 165), QPointF(1230, 1080), QPointF(360, 1060)},
                      sceneWith(Backdrop::LightWood, kWhitePaper, 0.3, 85, QSize(1600, 1200), 1), true},
        RealisticCase{"dark_wood_uneven_light", rotatedRect(820, 600, 700, 980, -4.0),
                      sceneWith(Backdrop::DarkWood, kWhitePaper, 0.55, 70), false},
        RealisticCase{"light_wood_12_megapixels", rotatedRect(2000, 1520, 1800, 2540, -1.5),
                      sceneWith(Backdrop::LightWood, kWhitePaper, 0.35, 85, QSize(4000, 3000)), false}),
    [](const ::testing::TestParamInfo<RealisticCase>& info) { return std::string(info.param.name); });

// A cream page on a white laminate desk differs from it by about 15 grey
// levels: too little for the contour method, which must then find nothing
// rather than something wrong. Given the stable preview boundary, the
// cropper still finds all four edges.
TEST(RealisticPhoto, CreamPageOnAWhiteDesk)
{
    const Corners truth = rotatedRect(790, 600, 700, 980, 1.5);
    RealisticScene scene = sceneWith(Backdrop::WhiteDesk, kCreamPaper, 0.15, 85);
    scene.busyPage = false;
    scene.dropShadow = false;
    const QImage photo = makeRealisticPhoto(truth, scene);
    EXPECT_TRUE(DocumentDetector().detectDocument(photo).isEmpty());
    EXPECT_FALSE(measureQuadEdgeEvidence(photo, QPolygonF(QList<QPointF>(truth.begin(), truth.end())), 0.015));

    const PlanarRectCropResult crop = cropPlanarRect(photo, previewOptions(jittered(truth, 6.0, 4), 0));
    ASSERT_FALSE(crop.image.isNull()) << crop.message.toStdString();
    EXPECT_LE(maxCornerError(crop.quad, truth), 3.0) << describePoints(crop.quad);
    EXPECT_FALSE(crop.previewEdgeUsed);
    EXPECT_NEAR(textSkewDegrees(crop.image), 0.0, 0.25);
}

// Fingers holding the sheet hide one corner. The contour method's outline
// may then take in the hand; the cropper either refuses such a candidate
// for want of a paper edge along it or crops the sheet itself, never the
// hand. From the stable preview boundary, the cropper rebuilds the hidden
// corner from the two edges that meet there.
TEST(RealisticPhoto, FingersOverACorner)
{
    const Corners truth = rotatedRect(800, 610, 720, 1000, 2.5);
    for (const int corner : {1, 2}) {
        RealisticScene scene = sceneWith(corner == 1 ? Backdrop::DarkWood : Backdrop::LightWood, kWhitePaper, 0.3, 85);
        scene.handCorner = corner;
        const QImage photo = makeRealisticPhoto(truth, scene);

        const QPolygonF detected = DocumentDetector().detectDocument(photo);
        ASSERT_EQ(detected.size(), 4);
        const PlanarRectCropResult fromDetector = cropPlanarRect(photo, previewOptions(toList(detected), 1));
        if (fromDetector.image.isNull()) {
            EXPECT_TRUE(fromDetector.message.endsWith(QStringLiteral("条实体边缺少连续图像证据")))
                << fromDetector.message.toStdString();
        } else {
            EXPECT_LE(maxCornerError(fromDetector.quad, truth), 3.0) << "corner " << corner;
        }

        const PlanarRectCropResult crop = cropPlanarRect(photo, previewOptions(jittered(truth, 6.0, 9), 0));
        ASSERT_FALSE(crop.image.isNull()) << crop.message.toStdString();
        EXPECT_LE(maxCornerError(crop.quad, truth), 3.0) << "corner " << corner << ": " << describePoints(crop.quad);
        EXPECT_FALSE(crop.previewEdgeUsed);
    }
}

// A page running off the right of the frame: the contour method, with its
// border allowances, still places the two corners it can see; the cropper
// will not cut a page that the frame cuts, since the frame shows no paper
// edge along that side.
TEST(RealisticPhoto, PagePartlyOffTheFrame)
{
    const Corners truth = rotatedRect(1250, 610, 720, 1000, 2.5);
    const QImage photo = makeRealisticPhoto(truth, sceneWith(Backdrop::DarkWood, kWhitePaper, 0.35, 80));
    const QPolygonF detected = DocumentDetector().detectDocument(photo);
    ASSERT_EQ(detected.size(), 4);
    EXPECT_LE(QLineF(detected[0], truth[0]).length(), 3.0) << describePoints(detected);
    EXPECT_LE(QLineF(detected[3], truth[3]).length(), 3.0) << describePoints(detected);
    EXPECT_GE(detected[1].x(), photo.width() - 3.0);

    const PlanarRectCropResult crop = cropPlanarRect(photo, previewOptions(toList(detected), 1));
    EXPECT_TRUE(crop.image.isNull());
    EXPECT_EQ(crop.message, QStringLiteral("第 2 条实体边缺少连续图像证据"));
}

} // namespace
