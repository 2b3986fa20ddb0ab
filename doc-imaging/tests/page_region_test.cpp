/*
 * Tests when a page region and its four-edge boundary count as usable, and how both follow a
 * transform. Two helpers build a valid upright rectangle; the validity tests then push a point, a
 * size or a position just across one limit. Passing an empty QSize turns off the checks that need
 * an image.
 */
#include "doc-imaging/vision/page_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using doc::imaging::DocumentUnwarpBoundary;
using doc::imaging::PageRegion;

namespace {

// Straight edges of the rectangle (x0, y0)-(x1, y1), three points each.
DocumentUnwarpBoundary rectangleBoundary(double x0, double y0, double x1, double y1, QSize output = QSize(200, 300))
{
    // Top and bottom run left to right, left and right run downwards, so neighbouring edges share
    // their corner points. The midpoint, index 1, can move without opening a corner.
    const auto line = [](QPointF a, QPointF b) { return QList<QPointF>{a, (a + b) / 2, b}; };
    DocumentUnwarpBoundary boundary;
    boundary.top = line({x0, y0}, {x1, y0});
    boundary.bottom = line({x0, y1}, {x1, y1});
    boundary.left = line({x0, y0}, {x0, y1});
    boundary.right = line({x1, y0}, {x1, y1});
    boundary.outputSize = output;
    return boundary;
}

PageRegion region(QRect bounds)
{
    PageRegion r;
    r.bounds = bounds;
    // QRect::right() is left + width - 1, so a region 64 wide starting at 10 ends at 73.
    r.boundary = rectangleBoundary(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
    r.confidence = 0.8;
    return r;
}

TEST(DocumentUnwarpBoundary, CornerToleranceFollowsImageSize)
{
    DocumentUnwarpBoundary boundary = rectangleBoundary(10, 10, 150, 150);
    boundary.left.first() += QPointF(3.5, 0);
    EXPECT_FALSE(boundary.isValid(QSize(200, 200)));   // 3 px
    EXPECT_TRUE(boundary.isValid(QSize(400, 800)));    // 4 px
    EXPECT_FALSE(boundary.isValid(QSize()));           // 3 px without a size
}

TEST(DocumentUnwarpBoundary, PointsMayLieAtMostHalfAPixelPastTheImage)
{
    struct Case {
        double x;
        bool valid;
    };
    for (const Case c : {Case{-1.5, true}, Case{100.5, true}, Case{-1.6, false}, Case{100.6, false}}) {
        DocumentUnwarpBoundary boundary = rectangleBoundary(10, 10, 90, 90);
        // For a width of 100 the accepted range is -1.5 to 100.5, both ends included.
        boundary.top[1].setX(c.x);
        EXPECT_EQ(boundary.isValid(QSize(100, 100)), c.valid) << c.x;
        EXPECT_TRUE(boundary.isValid(QSize())) << "no size, no bounds test: " << c.x;
    }
}

TEST(DocumentUnwarpBoundary, RejectsShortEdgesSmallOutputAndNaN)
{
    DocumentUnwarpBoundary oneCorner = rectangleBoundary(10, 10, 90, 90);
    oneCorner.left = {oneCorner.left.first()};
    EXPECT_FALSE(oneCorner.isValid(QSize(100, 100)));
    EXPECT_FALSE(rectangleBoundary(10, 10, 90, 90, QSize(63, 500)).isValid(QSize(100, 100)));
    DocumentUnwarpBoundary nan = rectangleBoundary(10, 10, 90, 90);
    // Without a size the bounds test is off, so the NaN itself has to be caught; comparisons with
    // NaN are false and would not reject it.
    nan.bottom[1].setY(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan.isValid(QSize()));
}

TEST(PageRegion, UsabilityNeeds64PixelsAValidBoundaryAndTheImage)
{
    EXPECT_FALSE(doc::imaging::isUsablePageRegion(PageRegion(), QSize(500, 500)));
    EXPECT_TRUE(doc::imaging::isUsablePageRegion(region(QRect(10, 10, 64, 64)), QSize(500, 500)));
    EXPECT_FALSE(doc::imaging::isUsablePageRegion(region(QRect(10, 10, 63, 200)), QSize(500, 500)));
    // Touching the right and bottom edges is inside.
    EXPECT_TRUE(doc::imaging::isUsablePageRegion(region(QRect(300, 300, 200, 200)), QSize(500, 500)));
    // From 300 the last column is 499; from 301 it is 500, one past the image.
    EXPECT_FALSE(doc::imaging::isUsablePageRegion(region(QRect(301, 300, 200, 200)), QSize(500, 500)));
    // Without an image size only the size and the boundary count.
    PageRegion far = region(QRect(5000, 5000, 100, 100));
    EXPECT_TRUE(doc::imaging::isUsablePageRegion(far, QSize()));
}

TEST(PageRegion, MappedScalesPointsBoundsAndOutputSize)
{
    const PageRegion source = region(QRect(10, 20, 100, 80));
    const PageRegion doubled = source.mapped(QTransform::fromScale(2, 2));
    EXPECT_EQ(doubled.bounds, QRect(20, 40, 200, 160));
    EXPECT_EQ(doubled.boundary.top.last(), source.boundary.top.last() * 2);
    EXPECT_EQ(doubled.boundary.outputSize, QSize(400, 600));
    EXPECT_DOUBLE_EQ(doubled.confidence, 0.8);

    // The sizes fit scaling by the square root of the area factor: 2 x 2 gives 2, 2 x 0.5 gives 1.
    // A factor of 0 leaves the size unchanged.
    EXPECT_EQ(source.mapped(QTransform::fromScale(2, 0.5)).boundary.outputSize, QSize(200, 300));
    const PageRegion collapsed = source.mapped(QTransform::fromScale(0, 1));
    EXPECT_EQ(collapsed.boundary.outputSize, QSize(200, 300));
    EXPECT_DOUBLE_EQ(collapsed.boundary.left.first().x(), 0.0);

    const PageRegion turned = source.mapped(QTransform().rotate(90));
    EXPECT_EQ(turned.boundary.outputSize, QSize(200, 300));
    EXPECT_EQ(turned.boundary.top.first(), QTransform().rotate(90).map(source.boundary.top.first()));
    // A quarter turn sends (x, y) to (-y, x), so y from 20 to 100 becomes x from -100 to -20.
    EXPECT_EQ(turned.bounds, QRect(-100, 10, 80, 100));
}

} // namespace
