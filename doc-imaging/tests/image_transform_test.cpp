/*
 * Runs warpQuadrilateral through the warp helper on small generated pages and checks both of its
 * outputs, the image and the GeometryMapping. The checker pattern makes a turned, mirrored or
 * shifted result differ in its pixels. The two outputs are held to one verdict: where a
 * quadrilateral is refused, the image must be null and the mapping invalid. Each test builds its
 * own source, so the tests can run in any order.
 */
#include "doc-imaging/tools/image_transform.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>

using doc::imaging::GeometryKind;
using doc::imaging::GeometryMapping;

namespace {

QImage checkerPage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    QPainter painter(&image);
    for (int y = 0; y < height; y += 20) {
        // Odd tile rows start one tile further right: y = 20 gives x = 20, 60, 100 and y = 40
        // starts at 0 again. Tiles crossing the image edge are clipped by the painter, so the size
        // need not be a multiple of 20.
        for (int x = (y / 20) % 2 * 20; x < width; x += 40) {
            painter.fillRect(x, y, 20, 20, QColor(230, 220, 200));
        }
    }
    return image;
}

QImage warp(const QImage& source, const QPolygonF& quad, GeometryMapping* mapping = nullptr)
{
    return ImageTransform().warpQuadrilateral(source, quad, mapping);
}

} // namespace

TEST(ImageTransformTest, CornerOrderDoesNotMatter)
{
    const QImage source = checkerPage(400, 300);
    const QList<QPointF> corners{{30, 20}, {370, 40}, {360, 280}, {20, 260}};
    GeometryMapping reference;
    const QImage expected = warp(source, QPolygonF(corners), &reference);
    ASSERT_FALSE(expected.isNull());
    ASSERT_TRUE(reference.isValid());

    for (int start = 0; start < 4; ++start) {
        for (bool reversed : {false, true}) {
            QList<QPointF> order;
            for (int i = 0; i < 4; ++i) {
                // Four starts in two directions give the eight orders that walk round the outline.
                // Adding 4 - i instead of subtracting i keeps the left side of % from going
                // negative: start 1 reversed visits 1, 0, 3, 2.
                order << corners[(start + (reversed ? 4 - i : i)) % 4];
            }
            GeometryMapping mapping;
            const QImage result = warp(source, QPolygonF(order), &mapping);
            // The images are compared exactly, so a difference of one level in one pixel between
            // two corner orders fails here.
            EXPECT_EQ(result, expected) << start << reversed;
            EXPECT_EQ(mapping.transform, reference.transform) << start << reversed;
        }
    }
    // A crossing order of the same convex corners is sorted out as well.
    const QImage crossing = warp(source, QPolygonF({corners[0], corners[2], corners[1], corners[3]}));
    EXPECT_EQ(crossing, expected);
}

TEST(ImageTransformTest, MappingCarriesCornersOntoCornerPixelCentres)
{
    const QImage source = checkerPage(400, 300);
    const QPolygonF quad({{30, 20}, {370, 40}, {360, 280}, {20, 260}});
    GeometryMapping mapping;
    const QImage result = warp(source, quad, &mapping);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_EQ(mapping.kind, GeometryKind::Grid);
    EXPECT_EQ(mapping.sourceSize, QSizeF(400, 300));
    EXPECT_EQ(mapping.resultSize, QSizeF(result.size()));
    // The bounding box of the quadrilateral: x runs from 20 to 370 and y from 20 to 280, hence 350
    // by 260.
    EXPECT_EQ(mapping.sourceRect, QRectF(20, 20, 350, 260));
    const QPointF expected[] = {{0, 0}, {result.width() - 1.0, 0}, {result.width() - 1.0, result.height() - 1.0},
                                {0, result.height() - 1.0}};
    for (int i = 0; i < 4; ++i) {
        // The transform runs from source to result coordinates, and the quad is listed in the same
        // order as the expected corners, starting at the top left.
        const QPointF mapped = mapping.transform.map(quad[i]);
        EXPECT_NEAR(mapped.x(), expected[i].x(), 1e-6) << i;
        EXPECT_NEAR(mapped.y(), expected[i].y(), 1e-6) << i;
    }
}

// The second quadrilateral is a trapezium, so its two horizontal edges disagree: the shorter one
// would give a width of 600 and their mean 700, and only the longer one gives 800.
TEST(ImageTransformTest, SizeFollowsTheLongerOppositeEdges)
{
    const QImage source = checkerPage(1000, 700);
    // The whole image: the corners sit on the corner pixel centres, so the
    // result is one pixel smaller in each direction.
    EXPECT_EQ(warp(source, QPolygonF({{0, 0}, {999, 0}, {999, 699}, {0, 699}})).size(), QSize(999, 699));
    // Top edge 600, bottom edge 800 pixels long.
    EXPECT_EQ(warp(source, QPolygonF({{200, 100}, {800, 100}, {900, 600}, {100, 600}})).width(), 800);
}

TEST(ImageTransformTest, RefusesUnusableQuadrilaterals)
{
    const QImage source = checkerPage(400, 300);
    struct Case {
        const char* name;
        QPolygonF quad;
        bool accepted;
    };
    const Case cases[] = {
        {"corner on the last pixel column", QPolygonF({{10, 10}, {399, 10}, {399, 200}, {10, 200}}), true},
        {"corner half a pixel outside", QPolygonF({{10, 10}, {399.5, 10}, {399, 200}, {10, 200}}), false},
        {"negative corner", QPolygonF({{-1, 10}, {300, 10}, {300, 200}, {10, 200}}), false},
        {"edge of 7.9 pixels", QPolygonF({{10, 10}, {17.9, 10}, {17.9, 200}, {10, 200}}), false},
        {"area below 64 square pixels", QPolygonF({{10, 10}, {20, 10}, {20, 16}, {10, 16}}), false},
        {"one corner inside the others' triangle", QPolygonF({{10, 10}, {300, 10}, {60, 60}, {10, 250}}), false},
        {"three corners in a line", QPolygonF({{10, 10}, {100, 10}, {200, 10}, {100, 200}}), false},
        {"three points", QPolygonF({{10, 10}, {300, 10}, {300, 200}}), false},
        {"not a number", QPolygonF({{10, 10}, {qQNaN(), 10}, {300, 200}, {10, 200}}), false},
    };
    for (const Case& c : cases) {
        // Starts filled in rather than empty, so a refused warp that leaves the caller's mapping
        // untouched is caught by the isValid check below.
        GeometryMapping mapping = GeometryMapping::identity(QSizeF(5, 5));
        const QImage result = warp(source, c.quad, &mapping);
        EXPECT_EQ(!result.isNull(), c.accepted) << c.name;
        EXPECT_EQ(mapping.isValid(), c.accepted) << c.name;
    }
    EXPECT_TRUE(warp(QImage(), QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}})).isNull());

    // On a large image the area floor is 0.05 % of it: 500 square pixels here.
    const QImage large = checkerPage(1000, 1000);
    // 20 by 20 is 400 square pixels and falls under the floor of 500; the next square, 25 by 25,
    // has 625 and passes.
    EXPECT_TRUE(warp(large, QPolygonF({{10, 10}, {30, 10}, {30, 30}, {10, 30}})).isNull());
    EXPECT_FALSE(warp(large, QPolygonF({{10, 10}, {35, 10}, {35, 35}, {10, 35}})).isNull());
}

TEST(ImageTransformTest, SourcesWithAlphaGiveOpaqueResults)
{
    QImage source(200, 200, QImage::Format_ARGB32);
    // Half-transparent blue. The checks pin down only the format and the missing alpha channel,
    // not the colour this turns into.
    source.fill(QColor(0, 0, 255, 128));
    const QImage result = warp(source, QPolygonF({{20, 20}, {180, 20}, {180, 180}, {20, 180}}));
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_FALSE(result.hasAlphaChannel());
}
