#include "doc-imaging/cropping/planar_edge_search.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace doc::imaging;

namespace {

// Paper (200) left of edgeX, desk (30) from edgeX on.
cv::Mat stepImage(int edgeX, uchar inside = 200, uchar outside = 30)
{
    cv::Mat image(500, 420, CV_8UC1, cv::Scalar(outside));
    image.colRange(0, edgeX).setTo(cv::Scalar(inside));
    return image;
}

cv::Mat edgesOf(const cv::Mat& image)
{
    cv::Mat edges;
    cv::Canny(image, edges, 45, 145, 3, false);
    return edges;
}

// The right side of a sheet: P0 top-right, P1 bottom-right, outward +x.
const QPointF kTop(300, 50);
const QPointF kBottom(300, 450);

PlanarEdgeEvidence search(const cv::Mat& sampled, const cv::Mat& refine, const cv::Mat& mask, int r = 12,
                          QPointF p0 = kTop, QPointF p1 = kBottom)
{
    return findPlanarEdge(sampled, refine, mask, p0, p1, r, 0.55, 0.6, 0.003, 300.0, 18);
}

TEST(PlanarEdgeSearch, FindsAStepEdgeAndMovesJustInside)
{
    const cv::Mat image = stepImage(300);
    const PlanarEdgeEvidence edge = search(image, image, edgesOf(image), 12, QPointF(296, 50), QPointF(296, 450));
    ASSERT_TRUE(edge.found);
    EXPECT_NEAR(edge.direction.x(), 0.0, 1e-3);
    EXPECT_GT(edge.direction.y(), 0.99);
    // The hard step's edge pixels lie on the last paper column, which
    // already looks like paper: no inset is needed.
    EXPECT_EQ(edge.inset, 0);
    EXPECT_NEAR(edge.point.x(), 299.0, 0.5);
    EXPECT_DOUBLE_EQ(edge.support, 1.0);
    EXPECT_DOUBLE_EQ(edge.polarity, 1.0);
    EXPECT_LE(edge.residual, 0.003);
}

TEST(PlanarEdgeSearch, OutermostEdgeWinsOverAPrintedFrame)
{
    cv::Mat image = stepImage(300);
    // A broad printed frame 28 px inside the sheet shows a clean step too.
    image.colRange(250, 272).setTo(cv::Scalar(30));
    const PlanarEdgeEvidence edge = search(image, image, edgesOf(image), 40);
    ASSERT_TRUE(edge.found);
    EXPECT_NEAR(edge.point.x(), 299.0, 0.5);
}

TEST(PlanarEdgeSearch, RefusesShortSidesMixedPolarityAndBorders)
{
    const cv::Mat image = stepImage(300);
    EXPECT_FALSE(search(image, image, edgesOf(image), 12, QPointF(300, 50), QPointF(300, 69)).found);

    cv::Mat mixed = stepImage(300);
    mixed(cv::Rect(0, 250, 300, 250)).setTo(cv::Scalar(30));
    mixed(cv::Rect(300, 250, 120, 250)).setTo(cv::Scalar(200));
    EXPECT_FALSE(search(mixed, mixed, edgesOf(mixed)).found);

    // A side along the image border has too few probes inside the image.
    const cv::Mat paper(500, 420, CV_8UC1, cv::Scalar(200));
    EXPECT_FALSE(search(paper, paper, edgesOf(paper), 6, QPointF(419, 50), QPointF(419, 450)).found);
}

TEST(PlanarEdgeSearch, FittedLineMayLeanSevenDegreesNotNine)
{
    const cv::Mat image = stepImage(300);
    for (const double degrees : {7.0, 9.0}) {
        // The edge pixels lean while the sampled step stays parallel.
        cv::Mat mask(image.size(), CV_8UC1, cv::Scalar(0));
        const double slope = std::tan(degrees * M_PI / 180.0);
        cv::line(mask, cv::Point(int(std::lround(301 - 250 * slope)), 0), cv::Point(int(std::lround(301 + 250 * slope)), 500),
                 cv::Scalar(255), 1);
        EXPECT_EQ(search(image, image, mask).found, degrees < 8.0) << degrees;
    }
}

TEST(PlanarEdgeSearch, NeedsEdgePixelsAndFallsBackToTheLargestInset)
{
    const cv::Mat image = stepImage(300);
    EXPECT_FALSE(search(image, image, cv::Mat::zeros(image.size(), CV_8UC1)).found);

    // A refine image without any step accepts no inset: the inset is the
    // largest allowed for the radius.
    const cv::Mat flat = cv::Mat::zeros(image.size(), CV_8UC1);
    struct Case {
        int r;
        int maxInset;
    };
    for (const Case c : {Case{6, 3}, Case{30, 8}, Case{64, 8}, Case{12, 4}}) {
        const PlanarEdgeEvidence edge = search(image, flat, edgesOf(image), c.r);
        ASSERT_TRUE(edge.found) << c.r;
        EXPECT_EQ(edge.inset, c.maxInset) << c.r;
    }
}

} // namespace
