/*
 * Drives cropPlanarRect from a photo and a rough preview quad to the finished crop, on synthetic
 * scenes whose true corners are known. The result is checked along its path: refined corners and
 * edge support first, then the choice between a straight crop, a rotation and a perspective warp,
 * and last the optional turn upright. Failures are checked for what they still report, as a
 * refused or interrupted crop can carry the quad and edges found so far. Corners run top-left,
 * top-right, bottom-right, bottom-left, and edges run top, right, bottom, left, so edge i starts
 * at corner i.
 */
#include "doc-imaging/cropping/cropper_geometry.h"
#include "doc-imaging/detection/document_detector.h"
#include "doc-imaging/planar_rect_cropper.h"
#include "testing/failing_cv_allocations.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QTransform>


using namespace doc::imaging;
using namespace doc::imaging::testing;
using quillo::testing::FailingCvAllocations;

namespace {

QList<QPointF> toList(const Corners& corners)
{
    return QList<QPointF>(corners.begin(), corners.end());
}

// Share of pixels on the outermost two rows and columns that look like the
// dark desk rather than paper.
double darkDeskShareOnBorder(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    int total = 0;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            // One condition for all four sides counts a corner pixel once, although it belongs to
            // a row and a column of the frame.
            if (x < 2 || y < 2 || x >= grey.width() - 2 || y >= grey.height() - 2) {
                ++total;
                dark += grey.constScanLine(y)[x] < 90 ? 1 : 0;
            }
        }
    }
    // An empty image counts as all desk, so a missing crop fails the "less than" check and does
    // not pass it by accident.
    return total > 0 ? double(dark) / total : 1.0;
}

// One scene with its expected outcome: `truth` holds the sheet's real corners, and `perspective`
// says whether the warp, and not the rotation, must straighten it.
struct CropCase {
    const char* name;
    Corners truth;
    bool shadow;
    int thumbSide;
    bool perspective;
};

class CropPhoto : public ::testing::TestWithParam<CropCase> {
};

// The cropper's own edge search: from a preview quad up to 8 px off, the
// refined corners are within 3 px of the sheet, the page comes out straight
// and without desk, sized by its longer opposite sides.
TEST_P(CropPhoto, CropsAlongThePhysicalEdges)
{
    const CropCase& c = GetParam();
    SceneOptions scene;
    scene.shadow = c.shadow;
    scene.thumbSide = c.thumbSide;
    const QImage photo = makePagePhoto(c.truth, scene);
    // Each scene is cropped twice, from the true corners moved by hand and from what the detector
    // really delivers, with the same demands on both.
    for (const bool fromDetector : {false, true}) {
        QList<QPointF> preview = jittered(c.truth, 8.0, 3);
        if (fromDetector) {
            const QPolygonF detected = DocumentDetector().detectDocument(photo);
            preview = QList<QPointF>(detected.begin(), detected.end());
        }
        const PlanarRectCropResult result = cropPlanarRect(photo, previewOptions(preview));
        ASSERT_FALSE(result.image.isNull()) << result.message.toStdString();
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_LE(maxCornerError(result.quad, c.truth), 3.0) << describePoints(result.quad);
        EXPECT_FALSE(result.previewEdgeUsed);
        EXPECT_GT(result.minimumEdgeSupport(), 0.55);
        EXPECT_EQ(result.perspectiveRectified, c.perspective);
        // The two corrections exclude each other: a turned rectangle is only rotated, while a
        // trapezoid is warped, which already removes its tilt.
        EXPECT_EQ(result.deskewApplied, !c.perspective);
        EXPECT_NEAR(textSkewDegrees(result.image), 0.0, 0.25);
        EXPECT_LT(darkDeskShareOnBorder(result.image), 0.01);
        // In "perspective_thumb" the top is about 600 long and the bottom about 900, so the page
        // must come out 900 wide; both vertical sides measure about 952. Taking the shorter side
        // would squeeze the text at the wide end.
        EXPECT_NEAR(result.image.width(), std::lround(longerOf(c.truth, 0, 1, 3, 2)), 2.0);
        EXPECT_NEAR(result.image.height(), std::lround(longerOf(c.truth, 0, 3, 1, 2)), 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CropPhoto,
    ::testing::Values(
        CropCase{"tilted", rotatedRect(800, 620, 700, 960, 3.0), false, -1, false},
        CropCase{"shadow_and_thumb", rotatedRect(800, 620, 700, 960, -2.0), true, 2, false},
        CropCase{"perspective_thumb", {QPointF(500, 150), QPointF(1100, 160), QPointF(1250, 1100), QPointF(350, 1090)}, false, 0, true},
        CropCase{"perspective_shadow",
                 {QPointF(450, 200), QPointF(1150, 120), QPointF(1200, 1120), QPointF(400, 1030)}, true, 3, true}),
    [](const ::testing::TestParamInfo<CropCase>& info) { return std::string(info.param.name); });

TEST(PlanarRectCropper, SkewMeasureSeesTheTiltItIsMeantToCatch)
{
    // Control for the straightness check: the straight page turned by two
    // degrees reads as two degrees.
    const Corners truth = rotatedRect(800, 620, 700, 960, 3.0);
    const PlanarRectCropResult result = cropPlanarRect(makePagePhoto(truth), previewOptions(toList(truth)));
    ASSERT_FALSE(result.image.isNull());
    const cv::Mat page = CvEngine::qImageToMat(result.image);
    cv::Mat turned;
    // The corners uncovered by the turn are filled with a light paper-like colour; a dark fill
    // would add edges that could disturb the skew reading.
    cv::warpAffine(page, turned, cv::getRotationMatrix2D(cv::Point2f(page.cols / 2.0f, page.rows / 2.0f), 2.0, 1.0),
                   page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(236, 238, 240));
    // Compared without its sign, since only the size of the tilt matters for this control.
    EXPECT_NEAR(std::abs(textSkewDegrees(CvEngine::matToQImage(turned))), 2.0, 0.2);
}

TEST(PlanarRectCropper, RefusesMissingInputAndCandidates)
{
    const PlanarRectCropResult nullSource = cropPlanarRect(QImage(), PlanarRectCropOptions());
    EXPECT_EQ(nullSource.message, QStringLiteral("裁剪图像为空"));
    // A null source is reported in the message alone, while a missing candidate further down also
    // leaves a note.
    EXPECT_TRUE(nullSource.notes.isEmpty());
    EXPECT_TRUE(nullSource.image.isNull());

    const QImage photo = makePagePhoto(rotatedRect(800, 620, 700, 960, 3.0));
    const QString noCandidate = QStringLiteral("未找到可靠的平面材料候选区域");
    PlanarRectCropOptions threePoints = previewOptions({QPointF(400, 100), QPointF(1100, 100), QPointF(1100, 1000)});
    EXPECT_EQ(cropPlanarRect(photo, threePoints).message, noCandidate);
    // Four corners are not enough by themselves: this quad measures 5 by 5 pixels and is turned
    // down like the one with three points.
    EXPECT_EQ(cropPlanarRect(photo, previewOptions({{10, 10}, {15, 10}, {15, 15}, {10, 15}})).message, noCandidate);
    EXPECT_EQ(cropPlanarRect(photo, threePoints).notes, QStringList{noCandidate});

    // Without a preview quad the detector supplies the candidate.
    PlanarRectCropOptions detect;
    detect.detectWhenNoQuad = true;
    EXPECT_FALSE(cropPlanarRect(photo, detect).image.isNull());
}

// The edge search works on narrow bands; the warp needs the whole page. When
// only the warp's memory fails, the corners and edges already found come back
// with a message that says what happened.
TEST(PlanarRectCropper, FailureInTheWarpKeepsWhatWasFound)
{
    const Corners truth = rotatedRect(800, 620, 700, 960, 3.0);
    const QImage photo = makePagePhoto(truth);
    using Failure = FailingCvAllocations::Failure;
    struct Case {
        Failure failure;
        QString message;
        QString logged;
    };
    const Case cases[] = {
        {Failure::OpenCvError, QStringLiteral("图像处理出错，无法完成裁剪"), QStringLiteral("[planar-rect-cropper] crop failed:")},
        {Failure::OutOfMemory, QStringLiteral("内存不足，无法完成裁剪"),
         QStringLiteral("[planar-rect-cropper] crop ran out of memory")},
    };
    for (const Case& c : cases) {
        LogCapture log;
        PlanarRectCropResult result;
        {
            // The photo is built before this scope, so only the crop meets the failing
            // allocations. A 700 by 960 page with three channels needs 2,016,000 bytes, well above
            // the 1,048,576 given here, while the narrow search bands stay below it.
            const FailingCvAllocations failing(c.failure, 1024 * 1024);
            result = cropPlanarRect(photo, previewOptions(toList(truth)));
        }
        EXPECT_TRUE(result.image.isNull());
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.notes, QStringList{c.message});
        EXPECT_TRUE(log.contains(c.logged));
        // Must stop the test when it fails, because the checks that follow rely on a complete quad
        // and its edges.
        ASSERT_EQ(result.quad.size(), 4);
        EXPECT_LE(maxCornerError(result.quad, truth), 3.0) << describePoints(result.quad);
        EXPECT_GT(result.minimumEdgeSupport(), 0.55);
        EXPECT_GT(result.edges[0].length(), 600.0);
        // The angle is measured from the edges before the warp and survives; the applied flag and
        // the crop rectangle describe finished work and stay unset.
        EXPECT_NEAR(result.deskewAngle, 3.0, 0.05);
        EXPECT_FALSE(result.deskewApplied);
        EXPECT_TRUE(result.cropRect.isNull());
    }
}

// A sheet whose left side (or both vertical sides) lies against another white
// sheet: that edge shows no contrast at all.
QImage sheetAgainstWhite(bool bothSides)
{
    // The neighbour spans x = 40 to 302 and overlaps the sheet's left edge at 300, leaving no dark
    // gap. It also reaches from y = 100 to 900, past both ends of the sheet's 150 to 850, so the
    // edge is hidden over its full length.
    QList<FlatShape> shapes = {{axisRect(300, 150, 500, 700)}, {axisRect(40, 100, 262, 800)}};
    if (bothSides) {
        // Starts exactly at the sheet's right edge, 300 + 500 = 800.
        shapes.append({axisRect(800, 100, 200, 800)});
    }
    return makeFlatScene(QSize(1200, 1000), shapes);
}

TEST(PlanarRectCropper, OneInvisibleEdgeFallsBackToTheStablePreview)
{
    const QList<QPointF> preview = toList(axisRect(300, 150, 500, 700));
    const PlanarRectCropResult stable = cropPlanarRect(sheetAgainstWhite(false), previewOptions(preview, 0));
    ASSERT_FALSE(stable.image.isNull()) << stable.message.toStdString();
    EXPECT_TRUE(stable.previewEdgeUsed);
    // Messages number the edges from 1 and the arrays from 0, so edge 4 is `edgeSupport[3]`, the
    // left side. Its support stays 0 because the preview line replaces the evidence without
    // counting as any.
    EXPECT_EQ(stable.notes.first(), QStringLiteral("第 4 条边受反光或阴影影响，已使用稳定预览边界"));
    EXPECT_EQ(stable.edgeSupport[3], 0.0);
    EXPECT_EQ(stable.minimumEdgeSupport(), 0.0);
    EXPECT_GT(stable.edgeSupport[1], 0.5);

    // Same scene and same quad: with 1 in place of 0 the preview may no longer stand in for the
    // missing edge, and the crop is refused.
    const PlanarRectCropResult unproven = cropPlanarRect(sheetAgainstWhite(false), previewOptions(preview, 1));
    EXPECT_TRUE(unproven.image.isNull());
    EXPECT_EQ(unproven.message, QStringLiteral("第 4 条实体边缺少连续图像证据"));

    // One edge may be borrowed from the preview, two may not, even with 0. The message names the
    // first missing one, the right side, and no note about a borrowed edge is left behind.
    const PlanarRectCropResult twoMissing = cropPlanarRect(sheetAgainstWhite(true), previewOptions(preview, 0));
    EXPECT_EQ(twoMissing.message, QStringLiteral("第 2 条实体边缺少连续图像证据"));
    EXPECT_EQ(twoMissing.notes, QStringList{twoMissing.message});
}

TEST(PlanarRectCropper, MaterialAtTheImageBorderIsRefused)
{
    // The sheet starts one pixel from the left border, too close to tell whether it continues
    // outside the picture. The quad is still returned along with the refusal.
    const QImage scene = makeFlatScene(QSize(1000, 800), {{axisRect(1, 100, 500, 600)}});
    const PlanarRectCropResult result = cropPlanarRect(scene, previewOptions(toList(axisRect(1, 100, 500, 600))));
    EXPECT_EQ(result.message, QStringLiteral("材料接触或超出画面边缘，请重新摆放"));
    EXPECT_TRUE(result.touchesBorder);
    EXPECT_EQ(result.quad.size(), 4);
}

TEST(PlanarRectCropper, UprightTrapezoidGoesThroughThePerspectiveBranch)
{
    // Top 13 % longer than the bottom.
    const Corners trapezoid = {QPointF(300, 200), QPointF(865, 200), QPointF(832.5, 900), QPointF(332.5, 900)};
    const QImage photo = makePagePhoto(trapezoid);
    const PlanarRectCropResult result = cropPlanarRect(photo, previewOptions(toList(trapezoid)));
    ASSERT_FALSE(result.image.isNull()) << result.message.toStdString();
    EXPECT_TRUE(result.perspectiveDetected);
    EXPECT_TRUE(result.perspectiveRectified);
    EXPECT_EQ(result.notes, QStringList{QStringLiteral("检测到拍摄透视，已按四条实体边校正")});
    // The longer top side sets the width: 865 - 300 = 565, not the 500 of the bottom.
    EXPECT_NEAR(result.image.width(), 565.0, 2.0);
    // The warp reports the quad's bounds with a margin of 4; the rotation branch tested below uses
    // 6.
    EXPECT_EQ(result.cropRect, expandedQuadBounds(result.quad, photo.rect(), 4));
}

TEST(PlanarRectCropper, TiltDecidesBetweenStraightCropAndRotation)
{
    struct Case {
        double tilt;
        double minDeskew;
        bool deskew;
    };
    // A tilt below the minimum is cropped straight, as with 0.05 against 0.15 or 1.0 against 1.5.
    // The last case is different: 3.0 is below its minimum of 5.0 and is rotated all the same, so
    // the option cannot switch off the correction at that tilt.
    const Case cases[] = {{0.05, 0.15, false}, {0.4, 0.15, true}, {1.0, 1.5, false}, {1.0, 0.5, true}, {3.0, 5.0, true}};
    for (const Case& c : cases) {
        const Corners truth = rotatedRect(800, 620, 700, 960, c.tilt);
        // An input format that the rotation does not return makes the two branches distinguishable
        // by the format of the result.
        const QImage photo = makePagePhoto(truth).convertToFormat(QImage::Format_ARGB32);
        PlanarRectCropOptions options = previewOptions(toList(truth));
        options.minDeskewDegrees = c.minDeskew;
        const PlanarRectCropResult result = cropPlanarRect(photo, options);
        ASSERT_FALSE(result.image.isNull()) << c.tilt << ": " << result.message.toStdString();
        EXPECT_EQ(result.deskewApplied, c.deskew) << c.tilt << " / " << c.minDeskew;
        // The measured angle is reported even when it is not applied.
        EXPECT_NEAR(result.deskewAngle, c.tilt, 0.05);
        if (c.deskew) {
            EXPECT_EQ(result.image.format(), QImage::Format_RGB888);
            EXPECT_EQ(result.cropRect, expandedQuadBounds(result.quad, photo.rect(), 6));
        } else {
            // The straight crop reads exactly its inner rectangle and keeps
            // the source's format.
            EXPECT_EQ(result.image.format(), QImage::Format_ARGB32);
            EXPECT_EQ(result.cropRect, innerQuadRect(result.quad, photo.rect(), false));
            EXPECT_EQ(result.image.size(), result.cropRect.size());
        }
    }
}

TEST(PlanarRectCropper, EdgeMarginPushesEdgesOutward)
{
    const Corners truth = rotatedRect(800, 620, 700, 960, 0.0);
    const QImage photo = makePagePhoto(truth);
    PlanarRectCropOptions inside = previewOptions(toList(truth));
    PlanarRectCropOptions outside = inside;
    outside.edgeMarginPx = 2;
    const PlanarRectCropResult a = cropPlanarRect(photo, inside);
    const PlanarRectCropResult b = cropPlanarRect(photo, outside);
    ASSERT_EQ(a.quad.size(), 4);
    ASSERT_EQ(b.quad.size(), 4);
    // Each edge moves from `inset` inside the fitted line to 2 outside it.
    const double widthGain = QLineF(b.quad[0], b.quad[1]).length() - QLineF(a.quad[0], a.quad[1]).length();
    EXPECT_NEAR(widthGain, a.edgeInset[1] + a.edgeInset[3] + 4.0, 0.5);
    const double heightGain = QLineF(b.quad[0], b.quad[3]).length() - QLineF(a.quad[0], a.quad[3]).length();
    EXPECT_NEAR(heightGain, a.edgeInset[0] + a.edgeInset[2] + 4.0, 0.5);
}

TEST(PlanarRectCropper, TurnsTheCropUprightOnRequest)
{
    // A short letter turned by 90 degrees clockwise: its top runs down the
    // right side of the landscape sheet.
    const Corners sheet = rotatedRect(800, 600, 960, 700, 1.0);
    SceneOptions letter;
    letter.textFraction = 0.5;
    // Shifting the corner list by one puts the letter's top-left at the sheet's top-right, so its
    // top edge runs from `sheet[1]` to `sheet[2]`.
    const QImage photo = makePagePhoto({sheet[1], sheet[2], sheet[3], sheet[0]}, letter);
    PlanarRectCropOptions options = previewOptions(toList(sheet));
    options.autoOrient = true;
    const PlanarRectCropResult result = cropPlanarRect(photo, options);
    ASSERT_FALSE(result.image.isNull()) << result.message.toStdString();
    EXPECT_TRUE(result.orientApplied);
    // A further 270 degrees completes the full turn after the 90 the letter already has, and the
    // landscape sheet ends up taller than wide.
    EXPECT_EQ(result.orientAngle, 270);
    EXPECT_GT(result.orientConfidence, 0.6);
    EXPECT_GT(result.image.height(), result.image.width());

    // A blank white sheet gives the classifier nothing to vote on.
    const QImage blank = makeFlatScene(QSize(1200, 1000), {{axisRect(300, 150, 500, 700), cv::Scalar(255, 255, 255)}});
    PlanarRectCropOptions blankOptions = previewOptions(toList(axisRect(300, 150, 500, 700)));
    blankOptions.autoOrient = true;
    const PlanarRectCropResult kept = cropPlanarRect(blank, blankOptions);
    ASSERT_FALSE(kept.image.isNull());
    EXPECT_FALSE(kept.orientApplied);
    // last() on an empty list is not allowed, so the test has to stop here when there are no
    // notes.
    ASSERT_FALSE(kept.notes.isEmpty());
    // Earlier steps may add notes of their own; the orientation step comes after them, so its note
    // is looked for at the end.
    EXPECT_EQ(kept.notes.last(), QStringLiteral("方向识别不可用，已保持原方向"));
}

} // namespace
