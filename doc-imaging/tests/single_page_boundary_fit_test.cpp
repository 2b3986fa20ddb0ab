/*
 * Checks how one page instance becomes a four-sided boundary, using masks painted from known
 * polygons. The helpers paint a page, trace its contour back from the painted pixels and pack both
 * into an instance, so an untouched instance agrees with itself. The refusal test spoils or
 * reshapes such instances and expects a message together with an empty region, while the upright
 * and tilted tests compare the fitted corners and size with the polygon that was drawn. The last
 * test calls the sampling and end-pinning helpers directly.
 */
#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/tests/mask_file_segmenter.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <limits>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

QImage maskOf(const QSize& size, const QPolygonF& page)
{
    QImage mask(size, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised memory, so the background has to be cleared before
    // painting.
    mask.fill(0);
    QPainter painter(&mask);
    // The default pen would trace the outline in black and eat into the white page.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    return mask;
}

doc::vision::PageInstance instanceOf(const QSize& size, const QPolygonF& page, float score = 0.95f)
{
    doc::vision::PageInstance instance;
    instance.mask = maskOf(size, page);
    instance.contour = MaskFileSegmenter::outlineOf(instance.mask);
    instance.box = instance.contour.boundingRect();
    instance.score = score;
    return instance;
}

// Corners run clockwise from the top left; the tilted test matches fitted corners to this order by
// index.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF{QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

struct FailureCase {
    const char* name;
    // A builder rather than a finished instance, so each case makes and alters its own copy inside
    // the loop.
    std::function<doc::vision::PageInstance()> instance;
    QSize imageSize;
    const char* error;
};

TEST(SinglePageBoundaryFit, EachRefusalHasItsMessageAndAnEmptyRegion)
{
    const QSize size(1000, 1000);
    const auto page = [size](float score) { return instanceOf(size, rect(200, 100, 600, 800), score); };
    const FailureCase cases[] = {
        {"empty image size", [&] { return page(0.95f); }, QSize(), "原图尺寸无效"},
        {"mask one pixel narrower",
         [&] {
             auto i = page(0.95f);
             // The mask is 999 wide while the image size passed in stays 1000, so the two no
             // longer match.
             i.mask = i.mask.copy(0, 0, 999, 1000);
             return i;
         },
         size, "单页 mask 或轮廓契约无效"},
        {"colour mask",
         [&] {
             auto i = page(0.95f);
             i.mask = i.mask.convertToFormat(QImage::Format_RGB888);
             return i;
         },
         size, "单页 mask 或轮廓契约无效"},
        {"three contour points",
         [&] {
             auto i = page(0.95f);
             i.contour.resize(3);
             return i;
         },
         size, "单页 mask 或轮廓契约无效"},
        {"score 0.79", [&] { return page(0.79f); }, size, "当前单页置信度不足"},
        {"score not a number", [&] { return page(std::numeric_limits<float>::quiet_NaN()); }, size,
         "当前单页置信度不足"},
        {"page of 2 % of the image", [&] { return instanceOf(size, rect(400, 400, 100, 200)); }, size,
         "单页面积不足，拒绝生成展平边界"},
        {"contour on one line",
         [&] {
             // The mask still covers 48 % of the image here; the contour alone, with an area of
             // zero, brings the refusal.
             auto i = page(0.95f);
             i.contour = QPolygonF{{100, 500}, {200, 500}, {300, 500}, {400, 500}};
             return i;
         },
         size, "单页面积不足，拒绝生成展平边界"},
        {"triangle",
         [&] {
             auto i = instanceOf(size, QPolygonF{{100, 900}, {500, 100}, {900, 900}});
             // The fourth point lies on the base between two real corners. It meets the minimum of
             // four points, yet the shape still has only three corners.
             i.contour = QPolygonF{{100, 900}, {500, 100}, {900, 900}, {500, 900}};
             return i;
         },
         size, "无法从单页模型轮廓确定可信的四个角点"},
        {"mask filling a sliver of its outline",
         [&] {
             auto i = page(0.95f);
             // Only 40 of the 600 columns inside the contour are filled, so the mask gives no
             // support for the right side.
             i.mask = maskOf(size, rect(200, 100, 40, 800));
             return i;
         },
         size, "无法从单页模型证据建立完整四边界"},
        {"sides closer than the minimum width", [] { return instanceOf(QSize(400, 1000), rect(200, 40, 15, 920)); },
         QSize(400, 1000), "单页四边界出现交叉、翻转或宽高不足"},
        {"top and bottom closer than the minimum height",
         [] { return instanceOf(QSize(1000, 250), rect(50, 100, 900, 20)); }, QSize(1000, 250),
         "单页四边界出现交叉、翻转或宽高不足"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SinglePageBoundaryFit fit = fitSinglePageBoundary(c.instance(), c.imageSize, {});
        EXPECT_EQ(fit.error, QString::fromUtf8(c.error));
        EXPECT_TRUE(fit.region.bounds.isNull());
        EXPECT_TRUE(fit.region.boundary.top.isEmpty());
        EXPECT_FALSE(fit.region.boundary.outputSize.isValid());
        EXPECT_DOUBLE_EQ(fit.region.confidence, 0.0);
    }
}

TEST(SinglePageBoundaryFit, UprightPageGivesItsEdgesAndSize)
{
    const QSize size(1000, 1000);
    const SinglePageBoundaryFit fit = fitSinglePageBoundary(instanceOf(size, rect(200, 100, 500, 700), 0.8f), size, {});
    ASSERT_TRUE(fit.error.isEmpty()) << fit.error.toStdString();
    const DocumentUnwarpBoundary& b = fit.region.boundary;
    EXPECT_EQ(b.top.size(), 64);
    EXPECT_EQ(b.bottom.size(), 64);
    EXPECT_EQ(b.left.size(), 48);
    EXPECT_EQ(b.right.size(), 48);
    // Top and bottom run left to right, left and right run top to bottom, and neighbouring edges
    // share their corner exactly.
    EXPECT_EQ(b.top.first(), b.left.first());
    EXPECT_EQ(b.top.last(), b.right.first());
    EXPECT_EQ(b.bottom.first(), b.left.last());
    EXPECT_EQ(b.bottom.last(), b.right.last());
    EXPECT_NEAR(b.outputSize.width(), 500, 2);
    EXPECT_NEAR(b.outputSize.height(), 700, 2);
    EXPECT_LT(QLineF(b.top.first(), QPointF(200, 100)).length(), 2.0);
    EXPECT_LT(QLineF(b.bottom.last(), QPointF(700, 800)).length(), 2.0);
    EXPECT_TRUE(fit.region.bounds.contains(QRect(201, 101, 498, 698)));
    EXPECT_GT(fit.region.confidence, 0.79);
    // 0.8f widens to about 0.800000012 as a double, hence the small allowance.
    EXPECT_LE(fit.region.confidence, 0.8 + 1e-7);
    EXPECT_TRUE(isUsablePageRegion(fit.region, size));
}

TEST(SinglePageBoundaryFit, TiltedPageIsFittedInItsOwnFrame)
{
    const QSize size(1400, 1400);
    // The last call acts first: the page centre moves to the origin, turns by 12 degrees and lands
    // on the image centre. Its size stays 600 by 840.
    const QTransform tilt = QTransform().translate(700, 700).rotate(12).translate(-300, -420);
    const QPolygonF truth = tilt.map(rect(0, 0, 600, 840));
    const SinglePageBoundaryFit fit = fitSinglePageBoundary(instanceOf(size, truth), size, {});
    ASSERT_TRUE(fit.error.isEmpty()) << fit.error.toStdString();
    const DocumentUnwarpBoundary& b = fit.region.boundary;
    const QPointF corners[] = {b.top.first(), b.top.last(), b.bottom.last(), b.bottom.first()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(QLineF(corners[i], truth[i]).length(), 3.0) << "corner " << i;
    }
    // The edges stay straight: the middle of the top edge lies on the chord.
    const QLineF chord(b.top.first(), b.top.last());
    const QPointF middle = b.top[32];
    // The cross product of the chord and the vector to the point, divided by the chord length, is
    // the perpendicular distance.
    const double distance
        = std::abs((chord.dx() * (middle.y() - chord.y1()) - chord.dy() * (middle.x() - chord.x1()))) / chord.length();
    EXPECT_LT(distance, 1.5);
    EXPECT_NEAR(b.outputSize.width(), 600, 3);
    EXPECT_NEAR(b.outputSize.height(), 840, 3);
}

TEST(SinglePageBoundaryFit, SamplingClampsToTheImageSizeAndPinningIsExact)
{
    BoundaryCurve side;
    side.valid = true;
    side.isLine = true;
    side.intercept = 1200; // frame x, far right of a 1000-wide image
    side.domainStart = 0;
    side.domainEnd = 500;
    const QList<QPointF> points = sampleBoundaryCurve(side, 0, 500, 5, true, BoundaryFrame(), QSize(1000, 400));
    ASSERT_EQ(points.size(), 5);
    for (const QPointF& p : points) {
        EXPECT_EQ(p.x(), 1000.0);
        EXPECT_LE(p.y(), 400.0);
    }

    QList<QPointF> line{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
    // The ends move by (2, 4) and (4, -4). At the middle each shift counts half, so the vertical
    // parts cancel: 0.5 * 4 - 0.5 * 4 = 0.
    pinPolylineEnds(&line, QPointF(2, 4), QPointF(44, -4));
    EXPECT_EQ(line.first(), QPointF(2, 4));
    EXPECT_EQ(line.last(), QPointF(44, -4));
    EXPECT_DOUBLE_EQ(line[2].y(), 0.0); // smoothstep at the middle weighs both ends equally
}

} // namespace
