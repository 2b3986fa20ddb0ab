/*
 * Compares the disc dilation, erosion and closing with OpenCV's own, run with an elliptical
 * element of the same radius, and demands equal pixels. The random images come from a fixed seed,
 * so a failure can be repeated.
 */
#include "doc-imaging/src/opencv/disc_morphology.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using namespace doc::imaging;

namespace {

TEST(DiscMorphology, SameAsOpenCvWithAnEllipseElement)
{
    cv::RNG rng(3);
    // Single rows and columns, and radii larger than the image, exercise the borders. Radius 0 is
    // an element of one pixel and changes nothing.
    for (const cv::Size size : {cv::Size(257, 131), cv::Size(40, 7), cv::Size(1, 30), cv::Size(33, 1), cv::Size(20, 20)}) {
        cv::Mat image(size, CV_8U);
        rng.fill(image, cv::RNG::UNIFORM, 0, 256);
        // Sparse ink as well as noise: the masks this is used on.
        cv::Mat sparse;
        cv::threshold(image, sparse, 240, 255, cv::THRESH_BINARY);
        for (const cv::Mat& source : {image, sparse}) {
            for (int radius : {0, 1, 2, 5, 7, 13, 18, 40}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " r" + std::to_string(radius));
                const cv::Mat element
                    = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
                cv::Mat expected;
                cv::Mat actual;
                cv::dilate(source, expected, element);
                detail::dilateDisc(source, actual, radius);
                EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0.0) << "dilate";
                cv::erode(source, expected, element);
                detail::erodeDisc(source, actual, radius);
                EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0.0) << "erode";
                cv::morphologyEx(source, expected, cv::MORPH_CLOSE, element);
                // Source and destination are the same matrix here, so a clone keeps the source
                // intact for the next radius.
                actual = source.clone();
                detail::closeDisc(actual, actual, radius);
                EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0.0) << "close in place";
            }
        }
    }
}

TEST(DiscMorphology, ARegionOfALargerImageSeesOnlyItsOwnPixels)
{
    cv::Mat image = cv::Mat::zeros(100, 100, CV_8U);
    image(cv::Rect(40, 10, 20, 5)).setTo(255); // above the region
    cv::Mat result;
    // The ink ends at row 14 and would reach row 24 with a radius of 10. OpenCV's filters read
    // such neighbours outside a region by default, but here the result must stay empty.
    detail::dilateDisc(image(cv::Rect(0, 20, 100, 80)), result, 10);
    EXPECT_EQ(cv::countNonZero(result), 0);
}

} // namespace
