/*
 * Checks the cropping geometry helpers against results that can be worked out by hand. The tests
 * share no state and can run in any order. Quads are written clockwise from the top-left corner, y
 * pointing down, and rectangles are built from two inclusive corner points, so a bound such as 55
 * names the last pixel covered. The later tests build small images whose pixels give away which
 * band was sampled or which way a picture was turned.
 */
#include "doc-imaging/cropping/cropper_geometry.h"
#include "doc-imaging/cv_engine.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <QColorSpace>

#include <cmath>

using namespace doc::imaging;

namespace {

TEST(CropperGeometry, OrderPlanarQuad)
{
    const QList<QPointF> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // The same corners shuffled must come back as top-left, top-right, bottom-right, bottom-left.
    // A quad only 5 pixels wide and a list of five points both give an empty list.
    EXPECT_EQ(orderPlanarQuad({{100, 100}, {0, 100}, {100, 0}, {0, 0}}), square);
    EXPECT_TRUE(orderPlanarQuad({{0, 0}, {5, 0}, {5, 5}, {0, 5}}).isEmpty());
    EXPECT_TRUE(orderPlanarQuad({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 50}}).isEmpty());
    const QList<QPointF> diamond = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    // Every corner of a diamond ties with a neighbour: x + y is 50 for both (50, 0) and (0, 50),
    // and x - y is 50 for both (50, 0) and (100, 50). The expected list fits the first point
    // winning each tie, so (50, 0) appears twice and (0, 50) not at all.
    const QList<QPointF> expected = {{50, 0}, {50, 0}, {100, 50}, {50, 100}};
    EXPECT_EQ(orderPlanarQuad(diamond), expected);
}

std::array<PlanarEdgeLine, 4> edgesTilted(std::array<double, 4> degrees)
{
    std::array<PlanarEdgeLine, 4> edges;
    for (size_t i = 0; i < 4; ++i) {
        // Odd edges are the upright ones, so a tilt is counted from their own axis: {1, 1, 1, 5}
        // gives directions of 1, 91, 1 and 95 degrees.
        const double t = (degrees[i] + (i % 2 == 1 ? 90.0 : 0.0)) * M_PI / 180.0;
        edges[i] = {QPointF(), QPointF(std::cos(t), std::sin(t))};
    }
    return edges;
}

TEST(CropperGeometry, MedianEdgeAngle)
{
    const QList<QPointF> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const EdgeTilt upright = medianEdgeAngle(edgesTilted({0, 0, 0, 0}), square);
    EXPECT_NEAR(upright.median, 0.0, 1e-9);
    EXPECT_NEAR(upright.maxDeviation, 0.0, 1e-9);
    const EdgeTilt tilted = medianEdgeAngle(edgesTilted({1, 1, 1, 5}), square);
    EXPECT_NEAR(tilted.median, 1.0, 1e-9);
    EXPECT_NEAR(tilted.maxDeviation, 4.0, 1e-9);
    // Edges pointing backwards fold into -90..90.
    auto reversed = edgesTilted({2, 2, 2, 2});
    // Edge 2 now points at 182 degrees and edge 3 at 272, yet both must still count as a tilt of
    // 2.
    reversed[2].direction = -reversed[2].direction;
    reversed[3].direction = -reversed[3].direction;
    EXPECT_NEAR(medianEdgeAngle(reversed, square).median, 2.0, 1e-9);
}

TEST(CropperGeometry, BorderTouchAndBounds)
{
    const QSize size(200, 100);
    EXPECT_TRUE(quadTouchesImageBorder({{1, 50}}, size));
    // The last column is 199, so 198 is one pixel from the border and counts as touching, while
    // 1.5 and 197.5 do not.
    EXPECT_TRUE(quadTouchesImageBorder({{198, 50}}, size));
    EXPECT_FALSE(quadTouchesImageBorder({{1.5, 50}, {197.5, 50}, {100, 1.5}, {100, 97.5}}, size));
    EXPECT_FALSE(quadTouchesImageBorder({}, size));

    const QList<QPointF> quad = {{10.2, 20.7}, {50.5, 20}, {50, 60.1}, {10, 60}};
    // The bounds round outwards before the margin of 4 is added: 50.5 becomes 51 and then 55, 60.1
    // becomes 61 and then 65.
    EXPECT_EQ(expandedQuadBounds(quad, QRect(0, 0, 200, 100), 4), QRect(QPoint(6, 16), QPoint(55, 65)));
    // Here the image ends at column 51, which cuts the right side from 55 to 51.
    EXPECT_EQ(expandedQuadBounds(quad, QRect(0, 0, 52, 100), 4), QRect(QPoint(6, 16), QPoint(51, 65)));
    EXPECT_TRUE(expandedQuadBounds({{1, 1}}, QRect(0, 0, 200, 100), 4).isNull());
}

TEST(CropperGeometry, InnerQuadRect)
{
    const QList<QPointF> square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const QRect bounds(0, 0, 100, 100);
    EXPECT_EQ(innerQuadRect(square, bounds, false), QRect(QPoint(10, 10), QPoint(20, 20)));
    EXPECT_EQ(innerQuadRect(square, bounds, true), QRect(QPoint(11, 11), QPoint(19, 19)));
    const QList<QPointF> skewed = {{10.3, 10}, {30, 11.2}, {29.6, 40}, {9.8, 39.5}};
    // Each side takes the innermost of its two corners and rounds inwards: left is 10.3 to 11, top
    // 11.2 to 12, right 29.6 to 29, bottom 39.5 to 39.
    EXPECT_EQ(innerQuadRect(skewed, bounds, false), QRect(QPoint(11, 12), QPoint(29, 39)));
    // Too thin for an inner pixel: empty, never the reversed rectangle.
    const QList<QPointF> thin = {{10, 10}, {10.5, 10}, {10.5, 50}, {10, 50}};
    EXPECT_FALSE(innerQuadRect(thin, bounds, true).isValid());
}

TEST(CropperGeometry, MedianBorderColourReadsTheBorderBand)
{
    // 100 x 60: a band of one pixel.
    cv::Mat small(60, 100, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::rectangle(small, cv::Rect(0, 0, 100, 60), cv::Scalar(10, 20, 30), 1);
    EXPECT_EQ(medianBorderColour(small), cv::Scalar(10, 20, 30, 0));
    // 400 x 300: a band of 7; its inner four rings outnumber the outer three.
    cv::Mat large(300, 400, CV_8UC3, cv::Scalar(200, 200, 200));
    // The fills go from the outside in, each covering the middle of the one before. The four
    // coloured rings hold 5440 pixels against 4164 black ones. With a band of 6 they would hold
    // 4092 and the median would turn black.
    large(cv::Rect(3, 3, 394, 294)).setTo(cv::Scalar(90, 80, 70));
    large(cv::Rect(7, 7, 386, 286)).setTo(cv::Scalar(200, 200, 200));
    large(cv::Rect(0, 0, 400, 3)).setTo(cv::Scalar(0, 0, 0));
    large(cv::Rect(0, 297, 400, 3)).setTo(cv::Scalar(0, 0, 0));
    large(cv::Rect(0, 0, 3, 300)).setTo(cv::Scalar(0, 0, 0));
    large(cv::Rect(397, 0, 3, 300)).setTo(cv::Scalar(0, 0, 0));
    EXPECT_EQ(medianBorderColour(large), cv::Scalar(90, 80, 70, 0));
    cv::Mat grey(60, 100, CV_8UC1, cv::Scalar(77));
    EXPECT_EQ(medianBorderColour(grey), cv::Scalar(77, 77, 77, 0));
}

TEST(CropperGeometry, RotationMatrixMatchesOpenCv)
{
    const cv::Mat ours = makeRotationMatrix(cv::Point2f(120.5f, 80.25f), 3.5);
    const cv::Mat theirs = cv::getRotationMatrix2D(cv::Point2f(120.5f, 80.25f), 3.5, 1.0);
    EXPECT_LT(cv::norm(ours, theirs, cv::NORM_INF), 1e-9);
}

TEST(CropperGeometry, QuarterTurnsKeepMetadataAndComeBackAsRgb)
{
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // One red pixel in the top-left corner shows the direction of each turn: clockwise it lands at
    // (19, 0), counter-clockwise at (0, 29).
    image.setPixelColor(0, 0, Qt::red);
    image.setDotsPerMeterX(5000);
    image.setDotsPerMeterY(6000);
    image.setColorSpace(QColorSpace::SRgb);

    const QImage clockwise = rotateQuarterTurns(image, 90);
    EXPECT_EQ(clockwise.size(), QSize(20, 30));
    EXPECT_EQ(clockwise.pixelColor(19, 0), QColor(Qt::red));
    EXPECT_EQ(clockwise.format(), QImage::Format_RGB888);
    EXPECT_EQ(clockwise.dotsPerMeterX(), 5000);
    EXPECT_EQ(clockwise.dotsPerMeterY(), 6000);
    EXPECT_EQ(clockwise.colorSpace(), QColorSpace(QColorSpace::SRgb));

    EXPECT_EQ(rotateQuarterTurns(image, -90).pixelColor(0, 29), QColor(Qt::red));
    EXPECT_EQ(rotateQuarterTurns(image, 180).pixelColor(29, 19), QColor(Qt::red));
    // An angle that is no quarter turn returns the picture as it was, without the conversion to
    // RGB888.
    const QImage unchanged = rotateQuarterTurns(image, 45);
    EXPECT_EQ(unchanged, image);
    EXPECT_EQ(unchanged.format(), QImage::Format_ARGB32);
}

} // namespace
