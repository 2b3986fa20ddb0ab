#include "doc-imaging/tools/deskewer.h"

#include "doc-imaging/tests/tool_fixtures.h"

#include <gtest/gtest.h>

using doc::imaging::GeometryKind;
using doc::imaging::GeometryMapping;
using namespace doc::imaging::testing;

TEST(DeskewerTest, FindsAKnownTiltWithinATenthOfADegree)
{
    const QImage page = textPage(1240, 1754);
    const Deskewer deskewer;
    for (double tilt : {3.5, -3.5, 1.2, -7.25}) {
        const double found = deskewer.estimateSkewAngle(turnedPage(page, tilt), 10.0, 0.03);
        // The correction turns the other way.
        EXPECT_NEAR(found, -tilt, 0.1) << tilt;
    }
    EXPECT_EQ(deskewer.estimateSkewAngle(page, 10.0, 0.03), 0.0);
}

TEST(DeskewerTest, RefusesRandomDots)
{
    const Deskewer deskewer;
    // Sparse, medium and dense: the densest also loses ink at the turned
    // corners, which alone favours large angles.
    const struct {
        int count;
        unsigned seed;
    } cases[] = {{300, 1}, {300, 3}, {3000, 1}, {3000, 4}, {20000, 1}, {20000, 2}};
    for (const auto& c : cases) {
        const QImage dots = randomDots(1000, 1400, c.count, c.seed);
        const unsigned seed = c.seed;
        EXPECT_EQ(deskewer.estimateSkewAngle(dots, 10.0, 0.03), 0.0) << c.count << " " << seed;
        GeometryMapping mapping;
        EXPECT_EQ(deskewer.deskew(dots, 10.0, 0.03, &mapping), dots) << seed;
        EXPECT_TRUE(mapping.transform.isIdentity());
        EXPECT_TRUE(mapping.isValid());
    }
}

TEST(DeskewerTest, SearchLimits)
{
    const QImage tilted = turnedPage(textPage(1000, 1400), 2.0);
    const Deskewer deskewer;
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, 0.04, 0.03), 0.0);
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, -10.0, 0.03), deskewer.estimateSkewAngle(tilted, 10.0, 0.03));
    // A tilt outside the searched range is left alone.
    EXPECT_EQ(deskewer.estimateSkewAngle(turnedPage(textPage(1000, 1400), 6.0), 3.0, 0.03), 0.0);
    // Limits that are not numbers, or absurdly wide, neither hang nor turn
    // the page wildly.
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, qQNaN(), 0.03), 0.0);
    EXPECT_NEAR(deskewer.estimateSkewAngle(tilted, std::numeric_limits<double>::infinity(), 0.03), -2.0, 0.1);
    // Asking for full confidence turns nothing.
    EXPECT_EQ(deskewer.estimateSkewAngle(tilted, 10.0, 1.0), 0.0);
}

TEST(DeskewerTest, KeepsTheCanvasAndReportsTheRotation)
{
    const QImage tilted = turnedPage(textPage(1000, 1400), -2.0);
    GeometryMapping mapping;
    const QImage result = Deskewer().deskew(tilted, 10.0, 0.03, &mapping);
    ASSERT_EQ(result.size(), QSize(1000, 1400));
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    ASSERT_TRUE(mapping.isValid());
    EXPECT_EQ(mapping.kind, GeometryKind::Transform);
    EXPECT_EQ(mapping.sourceSize, QSizeF(1000, 1400));
    EXPECT_EQ(mapping.resultSize, QSizeF(1000, 1400));
    // The page leant clockwise, so the correction turns it 2 degrees
    // counter-clockwise on screen about the centre: the right end rises.
    const QPointF centre = mapping.transform.map(QPointF(500, 700));
    EXPECT_NEAR(centre.x(), 500, 1e-6);
    EXPECT_NEAR(centre.y(), 700, 1e-6);
    const QPointF right = mapping.transform.map(QPointF(1000, 700)) - centre;
    EXPECT_NEAR(std::atan2(right.y(), right.x()) * 180.0 / M_PI, -2.0, 0.1);
    // The straightened page measures straight.
    EXPECT_EQ(Deskewer().estimateSkewAngle(result, 10.0, 0.03), 0.0);
}

TEST(DeskewerTest, ToolReadsItsKeys)
{
    const QImage tilted = turnedPage(textPage(800, 1100), 4.0);
    GeometryMapping mapping;
    EXPECT_EQ(doc::imaging::applyDeskewTool(tilted, {{"maxAngle", 3.0}}, &mapping), tilted);
    EXPECT_TRUE(mapping.transform.isIdentity());
    EXPECT_NE(doc::imaging::applyDeskewTool(tilted, {}, &mapping), tilted);
    EXPECT_FALSE(mapping.transform.isIdentity());
    EXPECT_TRUE(doc::imaging::applyDeskewTool(QImage(), {}, &mapping).isNull());
    EXPECT_FALSE(mapping.isValid());
    EXPECT_TRUE(Deskewer().deskewDefault(QImage()).isNull());
}
