/*
 * Runs the quick transforms, crop and resize on generated images and checks two outputs: the
 * returned pixels and the GeometryMapping filled in through an optional pointer. The mapping's
 * transform carries source coordinates to result coordinates, so tests compare where points land
 * as well as what the picture shows. Expected pictures come from plain QImage calls such as copy
 * and scaled and are compared exactly. The refused crop and resize calls return a null image and
 * must leave the mapping invalid, even when the same object held a good mapping before.
 */
#include "doc-imaging/tools/transform_tool.h"

#include <gtest/gtest.h>

#include <QPainter>

using doc::imaging::GeometryKind;
using doc::imaging::GeometryMapping;
using namespace doc::imaging;

namespace {

// Every pixel different, so any misplacement shows.
QImage gradient(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x * 7 + y * 3) % 256));
        }
    }
    return image;
}

void expectMaps(const GeometryMapping& mapping, QPointF from, QPointF to)
{
    // Points are continuous coordinates, not pixel indices: in a 300 x 200 image (300, 200) is the
    // outer bottom-right corner, while the last pixel is (299, 199).
    const QPointF mapped = mapping.transform.map(from);
    EXPECT_NEAR(mapped.x(), to.x(), 1e-9) << from.x() << "," << from.y();
    EXPECT_NEAR(mapped.y(), to.y(), 1e-9) << from.x() << "," << from.y();
}

QImage quick(const QString& id, const QVariantMap& params, const QImage& source, GeometryMapping* mapping = nullptr)
{
    return applyQuickTransform(id, source, params, mapping);
}

} // namespace

TEST(TransformToolTest, FamilyMembership)
{
    for (const char* id : {"rotate", "rotate-custom", "quick-transform", "flip-h", "flip-v", "crop", "resize"}) {
        EXPECT_TRUE(isTransformTool(QLatin1String(id))) << id;
    }
    // Matching is exact: a capital letter or a trailing space already makes an id foreign.
    for (const char* id : {"Rotate", "rotate ", "deskew", ""}) {
        EXPECT_FALSE(isTransformTool(QLatin1String(id))) << id;
    }
    // Crop belongs to the transform family but not to the quick subset, so the two predicates must
    // not be merged.
    EXPECT_FALSE(isQuickTransformTool(QStringLiteral("crop")));
    EXPECT_TRUE(applyTransformTool(QStringLiteral("rotate"), QImage(), {}).isNull());
}

TEST(TransformToolTest, EmptyCommandListIsAnIdentityCopy)
{
    const QImage source = gradient(30, 20);
    // A missing "commands" key and an empty list must behave the same: a successful call with a
    // valid identity mapping, not a refusal.
    for (const QVariantMap& params : {QVariantMap{}, QVariantMap{{"commands", QStringList{}}}}) {
        GeometryMapping mapping;
        const QImage result = quick(QStringLiteral("quick-transform"), params, source, &mapping);
        EXPECT_EQ(result, source);
        EXPECT_EQ(mapping.kind, GeometryKind::Transform);
        EXPECT_TRUE(mapping.transform.isIdentity());
        EXPECT_EQ(mapping.sourceSize, mapping.resultSize);
        EXPECT_TRUE(mapping.isValid());
    }
}

TEST(TransformToolTest, RightTurnThenMirrorSendsXyToYx)
{
    const QImage source = gradient(300, 200);
    GeometryMapping mapping;
    // "spin" is no known command and has to be skipped without ending the list. The right turn
    // sends (x, y) to (200 - y, x), and the mirror in the new width of 200 gives (y, x): (17.5,
    // 123.25) goes through (76.75, 17.5) to (123.25, 17.5).
    const QImage result = quick(QStringLiteral("quick-transform"),
                                {{"commands", QStringList{"right90", "spin", "flip-h"}}}, source, &mapping);
    ASSERT_EQ(result.size(), QSize(200, 300));
    ASSERT_TRUE(mapping.isValid());
    for (const QPointF p : {QPointF(0, 0), QPointF(300, 200), QPointF(17.5, 123.25)}) {
        expectMaps(mapping, p, QPointF(p.y(), p.x()));
    }
    // The pixels follow the mapping: source pixel (x, y) is now at (y, x).
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 0), QPoint(123, 45)}) {
        // Pixel indices swap just as the points do, because a pixel's centre (x + 0.5, y + 0.5)
        // lands on (y + 0.5, x + 0.5), the centre of pixel (y, x).
        EXPECT_EQ(result.pixel(p.y(), p.x()), source.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST(TransformToolTest, RotateTimesMatchesTheNamedTurns)
{
    const QImage source = gradient(40, 30);
    // Without "times" the tool makes one right turn. Negative counts turn left, and an explicit 0
    // below must not be mistaken for a missing value.
    EXPECT_EQ(quick("rotate", {}, source), quick("quick-transform", {{"commands", QStringList{"right90"}}}, source));
    EXPECT_EQ(quick("rotate", {{"times", -1}}, source),
              quick("quick-transform", {{"commands", QStringList{"left90"}}}, source));
    EXPECT_EQ(quick("rotate", {{"times", 2}}, source),
              quick("quick-transform", {{"commands", QStringList{"rotate180"}}}, source));
    GeometryMapping mapping;
    EXPECT_EQ(quick("rotate", {{"times", 0}}, source, &mapping), source);
    EXPECT_TRUE(mapping.transform.isIdentity());
}

TEST(TransformToolTest, CustomAngleGrowsTheCanvasWithTransparentCorners)
{
    const QImage source = gradient(100, 100);
    GeometryMapping mapping;
    const QImage result = quick("rotate-custom", {{"angle", 45.0}}, source, &mapping);
    ASSERT_FALSE(result.isNull());
    EXPECT_GT(result.width(), 100);
    EXPECT_EQ(result.width(), result.height());
    // The source is RGB32, which has no alpha, so the result must change format for the uncovered
    // corners to be transparent.
    EXPECT_TRUE(result.hasAlphaChannel());
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(result.pixel(result.width() - 1, result.height() - 1)), 0);
    QTransform rotation;
    rotation.rotate(45.0);
    // trueMatrix adds the shift that brings the rotated picture back to non-negative coordinates;
    // a bare rotation would put the bottom-left corner at x = -70.7.
    EXPECT_EQ(mapping.transform, QImage::trueMatrix(rotation, 100, 100));
    // Positive is clockwise on screen: the top-left corner swings to the top.
    const QPointF topLeft = mapping.transform.map(QPointF(0, 0));
    // Turned the other way, the same corner would end on the left edge at a y of about 70.7, far
    // outside the tolerance of one pixel.
    EXPECT_NEAR(topLeft.y(), 0.0, 1.0);
}

TEST(TransformToolTest, Crops)
{
    const QImage wide = gradient(200, 100);
    GeometryMapping mapping;
    // Selections are fractions of the page: 0.25 * 200 = 50 and 0.25 * 100 = 25 give the origin,
    // 0.5 * 200 = 100 and 0.5 * 100 = 50 the size. The transform is the negative of that origin.
    QImage result = applyCropTool(wide, {{"selection", QRectF(0.25, 0.25, 0.5, 0.5)}}, &mapping);
    EXPECT_EQ(result, wide.copy(50, 25, 100, 50));
    EXPECT_EQ(mapping.transform, QTransform::fromTranslate(-50, -25));
    EXPECT_EQ(mapping.sourceRect, QRectF(50, 25, 100, 50));
    EXPECT_TRUE(mapping.isValid());

    const QImage square = gradient(100, 100);
    // The selection runs from 90 to 140 on both axes and is clipped at 100, leaving 10 x 10
    // pixels.
    EXPECT_EQ(applyCropTool(square, {{"selection", QRectF(0.9, 0.9, 0.5, 0.5)}}), square.copy(90, 90, 10, 10));

    // A selection without width counts as no selection. With no pixel keys either, the crop is the
    // whole page and still a success with a valid rectangle.
    result = applyCropTool(square, {{"selection", QRectF(0.2, 0.2, 0.0, 0.5)}}, &mapping);
    EXPECT_EQ(result, square);
    EXPECT_EQ(mapping.transform, QTransform::fromTranslate(0, 0));
    EXPECT_EQ(mapping.sourceRect, QRectF(0, 0, 100, 100));

    // Clipping shortens the rectangle instead of moving it: x from -10 to 40 becomes 0 to 40, so
    // 40 columns remain of the 50 asked for. The missing height means the full page height.
    EXPECT_EQ(applyCropTool(square, {{"x", -10}, {"width", 50}}), square.copy(0, 0, 40, 100));
    // Column 100 is the first one past the page, so nothing is left after clipping.
    EXPECT_TRUE(applyCropTool(square, {{"x", 100}}, &mapping).isNull());
    EXPECT_FALSE(mapping.isValid());
}

TEST(TransformToolTest, CropRefusesSelectionsThatAreNotNumbers)
{
    const QImage square = gradient(100, 100);
    const double inf = std::numeric_limits<double>::infinity();
    // Unusable selections fall back to the pixel keys (here: the whole page)
    // instead of being rounded into arbitrary rectangles.
    for (const QRectF& selection : {QRectF(qQNaN(), 0, 0.5, 0.5), QRectF(0, 0, inf, 0.5), QRectF(-inf, 0, inf, 1)}) {
        EXPECT_EQ(applyCropTool(square, {{"selection", selection}}), square);
    }
    // Far outside but finite: clipped, no overflow.
    EXPECT_EQ(applyCropTool(square, {{"selection", QRectF(-1e300, 0.5, 2e300, 1e300)}}), square.copy(0, 50, 100, 50));
    EXPECT_EQ(applyCropTool(square, {{"selection", QRectF(0.5, 0.5, 1e300, 1e300)}}), square.copy(50, 50, 50, 50));
    // A product that overflows to infinity is refused like a NaN.
    EXPECT_EQ(applyCropTool(square, {{"selection", QRectF(1e308, 0.5, 1e308, 1e308)}}), square);
    // 50 plus the largest int does not fit in an int, so the right edge has to be worked out
    // without 32-bit overflow before it is clipped to 100.
    EXPECT_EQ(applyCropTool(square, {{"x", 50}, {"width", std::numeric_limits<int>::max()}}),
              square.copy(50, 0, 50, 100));
}

TEST(TransformToolTest, Resizes)
{
    const QImage wide = gradient(400, 200);
    GeometryMapping mapping;
    // Fit scales by min(200/400, 200/200) = 0.5 to 200 x 100 and centres it, leaving white bands
    // of 50 rows above and below. Hence (100, 40) goes to (50, 20 + 50).
    QImage result = applyResizeTool(wide, {{"width", 200}, {"height", 200}, {"scaleMode", "fit"}}, &mapping);
    ASSERT_EQ(result.size(), QSize(200, 200));
    EXPECT_EQ(result.format(), QImage::Format_ARGB32);
    EXPECT_EQ(result.pixel(100, 10), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(100, 190), qRgb(255, 255, 255));
    expectMaps(mapping, QPointF(100, 40), QPointF(50, 70));

    // Fill scales by the larger ratio, here 1, and cuts the excess equally: (400 - 200) / 2 = 100
    // columns on each side.
    result = applyResizeTool(wide, {{"width", 200}, {"height", 200}, {"scaleMode", "fill"}}, &mapping);
    EXPECT_EQ(result, wide.copy(100, 0, 200, 200));
    expectMaps(mapping, QPointF(150, 40), QPointF(50, 40));

    // A width of 0 is raised to 1, while the missing height keeps the source's 200.
    result = applyResizeTool(wide, {{"width", 0}, {"scaleMode", "stretch"}}, &mapping);
    EXPECT_EQ(result.size(), QSize(1, 200));
    EXPECT_TRUE(mapping.isValid());

    EXPECT_TRUE(applyResizeTool(wide, {{"scaleMode", "Fit"}}, &mapping).isNull());
    EXPECT_FALSE(mapping.isValid());
}

TEST(TransformToolTest, ResizeQualityChoosesTheScaling)
{
    const QImage source = gradient(101, 37);
    const QVariantMap base{{"width", 60}, {"height", 20}, {"scaleMode", "stretch"}};
    const QImage smooth = source.scaled(60, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage fast = source.scaled(60, 20, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // If both scalings gave the same picture, the comparisons below would prove nothing.
    ASSERT_NE(smooth, fast);
    QVariantMap params = base;
    EXPECT_EQ(applyResizeTool(source, params), smooth);
    params["quality"] = 45;
    EXPECT_EQ(applyResizeTool(source, params), smooth);
    // The switch lies between 44 and 45; a missing quality counts as smooth.
    params["quality"] = 44;
    EXPECT_EQ(applyResizeTool(source, params), fast);
}
