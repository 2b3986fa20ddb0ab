#include "doc-imaging/cv_engine.h"
#include "doc-imaging/src/opencv/scan_border_removal.h"
#include "doc-imaging/tests/official_document.h"

#include <QColorSpace>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

constexpr int kAdaptive = static_cast<int>(BorderRemovalLevel::Adaptive);

// A light 1000 x 1400 scan with a little body text; `draw` adds the dark
// parts.
QImage scan(const std::function<void(cv::Mat&)>& draw = {}, cv::Scalar paper = cv::Scalar(238, 240, 242))
{
    cv::Mat page(1400, 1000, CV_8UC3, paper);
    for (int y = 300; y < 1100; y += 40) {
        cv::rectangle(page, cv::Rect(200, y, 600, 14), cv::Scalar(40, 40, 40), cv::FILLED);
    }
    if (draw) {
        draw(page);
    }
    return CvEngine::matToQImage(page);
}

double meanGray(const QImage& image, const QRect& r)
{
    cv::Mat gray;
    cv::cvtColor(CvEngine::qImageToMat(image), gray, cv::COLOR_BGR2GRAY);
    return cv::mean(gray(cv::Rect(r.x(), r.y(), r.width(), r.height())))[0];
}

TEST(ScanBorderRemoval, ImagesItLeavesAlone)
{
    QImage narrow(15, 400, QImage::Format_RGB888);
    narrow.fill(Qt::white);
    const ScanBorderRemovalResult small = removeScanBorder(narrow, kAdaptive, QSize(30, 30));
    EXPECT_EQ(small.image, narrow);
    EXPECT_EQ(small.contentRect, QRect(0, 0, 15, 400));

    QImage translucent = scan([](cv::Mat& p) { p.colRange(0, 20).setTo(cv::Scalar(10, 10, 10)); })
                             .convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(500, 700, qRgba(240, 240, 240, 254));
    const ScanBorderRemovalResult kept = removeScanBorder(translucent, kAdaptive, QSize(30, 30));
    EXPECT_EQ(kept.image, translucent);
    EXPECT_EQ(kept.contentRect, translucent.rect());

    // A page photographed on a dark desk: the sides average below 100.
    const QImage desk = scan([](cv::Mat& p) {
        p.setTo(cv::Scalar(30, 32, 35));
        p(cv::Rect(150, 150, 700, 1100)).setTo(cv::Scalar(238, 240, 242));
    });
    const ScanBorderRemovalResult photo = removeScanBorder(desk, kAdaptive, QSize(30, 30));
    EXPECT_EQ(photo.image, desk);
    EXPECT_EQ(photo.contentRect, desk.rect());

    EXPECT_TRUE(removeScanBorder(QImage(), kAdaptive, QSize(30, 30)).image.isNull());
}

TEST(ScanBorderRemoval, OpaqueAlphaIsProcessedAndMetadataKept)
{
    QImage page = scan().convertToFormat(QImage::Format_ARGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11812);
    page.setDevicePixelRatio(2.0);
    page.setColorSpace(QColorSpace(QColorSpace::SRgb));
    const ScanBorderRemovalResult result = removeScanBorder(page, kAdaptive, QSize(30, 30));
    EXPECT_EQ(result.image.format(), QImage::Format_RGB888);
    EXPECT_EQ(result.image.dotsPerMeterX(), 11811);
    EXPECT_EQ(result.image.dotsPerMeterY(), 11812);
    EXPECT_EQ(result.image.devicePixelRatio(), 2.0);
    EXPECT_EQ(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST(ScanBorderRemoval, CropsAndInsets)
{
    struct Case {
        const char* what;
        std::function<void(cv::Mat&)> draw;
        QSize limits;
        QRect content;
    };
    const auto leftLine = [](int width) {
        return [width](cv::Mat& p) { p.colRange(0, width).setTo(cv::Scalar(12, 12, 12)); };
    };
    const Case cases[] = {
        {"no band: only the 2-pixel inset", {}, QSize(30, 30), QRect(2, 2, 996, 1396)},
        {"no band and no room to trim", {}, QSize(0, 0), QRect(0, 0, 1000, 1400)},
        {"a 12-pixel dark line is cut, then inset", leftLine(12), QSize(30, 30), QRect(14, 2, 984, 1396)},
        {"the cut stops at the limit, no inset left", leftLine(12), QSize(5, 5), QRect(5, 2, 993, 1396)},
        {"negative limits do not bound the cut", leftLine(12), QSize(-1, -1), QRect(14, 2, 984, 1396)},
        // columns / 50 = 20: a band that deep is taken for page content.
        {"a 20-pixel band is not a margin", leftLine(20), QSize(30, 30), QRect(2, 2, 996, 1396)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScanBorderRemovalResult result = removeScanBorder(scan(c.draw), kAdaptive, c.limits);
        EXPECT_EQ(result.contentRect, c.content);
        EXPECT_EQ(result.image.size(), c.content.size());
    }
}

TEST(ScanBorderRemoval, DarkRegionsAtTheFrameAreFilledUnlessTheyLookLikeContent)
{
    // An L-shaped margin along the top and right and a thin band along the
    // bottom are scanner margins; a solid block at the left side, far from
    // the corners, is content.
    const QImage page = scan([](cv::Mat& p) {
        p(cv::Rect(0, 0, 1000, 30)).setTo(cv::Scalar(20, 20, 20));
        p(cv::Rect(970, 0, 30, 1400)).setTo(cv::Scalar(20, 20, 20));
        p(cv::Rect(100, 1380, 800, 20)).setTo(cv::Scalar(15, 15, 15));
        p(cv::Rect(0, 500, 300, 300)).setTo(cv::Scalar(20, 20, 20));
    });
    const ScanBorderRemovalResult result = removeScanBorder(page, kAdaptive, QSize(0, 0));
    ASSERT_EQ(result.image.size(), page.size());
    EXPECT_GT(meanGray(result.image, QRect(100, 2, 800, 20)), 200);
    EXPECT_GT(meanGray(result.image, QRect(975, 100, 20, 1200)), 200);
    EXPECT_GT(meanGray(result.image, QRect(200, 1385, 600, 10)), 200);
    EXPECT_NEAR(meanGray(result.image, QRect(50, 550, 200, 200)), 20, 1);
    // The page itself keeps its pixels.
    const cv::Mat changed = differenceMask(page, result.image);
    EXPECT_EQ(cv::countNonZero(changed(cv::Rect(320, 60, 600, 1280))), 0);

    const ScanBorderRemovalResult again = removeScanBorder(page, kAdaptive, QSize(0, 0));
    EXPECT_EQ(again.image, result.image);
}

// The page lying on a dark bed (value `bed`) with a border of `border`
// pixels on every side, turned by `angle` degrees; `onPage` marks the
// page's pixels.
QImage pageOnBed(int border, double angle, int bed, cv::Mat* onPage)
{
    const cv::Size bedSize(1000, 1400);
    cv::Mat page;
    cv::resize(CvEngine::qImageToMat(scan()), page, bedSize - cv::Size(2 * border, 2 * border), 0, 0,
               cv::INTER_AREA);
    cv::Mat placement = cv::getRotationMatrix2D(cv::Point2f(500.0f, 700.0f), angle, 1.0);
    placement.at<double>(0, 2) += border * (placement.at<double>(0, 0) + placement.at<double>(0, 1));
    placement.at<double>(1, 2) += border * (placement.at<double>(1, 0) + placement.at<double>(1, 1));
    cv::Mat image(bedSize, CV_8UC3, cv::Scalar::all(bed));
    cv::warpAffine(page, image, placement, bedSize, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    cv::warpAffine(cv::Mat(page.size(), CV_8U, cv::Scalar(255)), *onPage, placement, bedSize, cv::INTER_NEAREST,
                   cv::BORDER_CONSTANT, cv::Scalar(0));
    return CvEngine::matToQImage(image);
}

// Share of the bed's pixels (away from the page's edge) that are still
// dark in an image that starts at `offset` of the source.
double darkBedShare(const QImage& image, const cv::Mat& onPage, const QPoint& offset)
{
    cv::Mat bed;
    cv::dilate(onPage, bed, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
    bed = bed(cv::Rect(offset.x(), offset.y(), image.width(), image.height())) == 0;
    cv::Mat gray;
    cv::cvtColor(CvEngine::qImageToMat(image), gray, cv::COLOR_BGR2GRAY);
    const cv::Mat darkBed = (gray < 60) & bed;
    return double(cv::countNonZero(darkBed)) / std::max(1, cv::countNonZero(bed));
}

// A page smaller than the scanner's bed, or lying askew on it, is
// surrounded by one dark region that reaches all four sides. Bands wider
// than the crop's depth limit (20 px here) are not cut, so that region must
// be filled: it used to be kept whole, as if it were content.
TEST(ScanBorderRemoval, TheBedAroundASmallerOrAskewPageIsFilled)
{
    const struct {
        int border;
        double angle;
        int bed;
    } cases[] = {{25, 0.0, 0}, {40, 0.0, 20}, {60, 0.0, 0}, {25, 0.8, 0}, {25, -1.5, 20}, {40, 2.0, 0}};
    for (const auto& c : cases) {
        cv::Mat onPage;
        const QImage image = pageOnBed(c.border, c.angle, c.bed, &onPage);
        ASSERT_GT(darkBedShare(image, onPage, QPoint(0, 0)), 0.95);
        for (const BorderRemovalLevel level :
             {BorderRemovalLevel::Adaptive, BorderRemovalLevel::Gentle, BorderRemovalLevel::Strong}) {
            const ScanBorderRemovalResult result = removeScanBorder(image, static_cast<int>(level), QSize(30, 30));
            EXPECT_LT(darkBedShare(result.image, onPage, result.contentRect.topLeft()), 0.01)
                << c.border << " px, " << c.angle << " degrees, level " << static_cast<int>(level);
            // The page keeps its pixels.
            cv::Mat inner;
            cv::erode(onPage, inner, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(31, 31)));
            const cv::Rect area(result.contentRect.x(), result.contentRect.y(), result.contentRect.width(),
                                result.contentRect.height());
            const cv::Mat source = CvEngine::qImageToMat(image)(area);
            cv::Mat difference;
            cv::absdiff(source, CvEngine::qImageToMat(result.image), difference);
            cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
            EXPECT_EQ(cv::countNonZero(difference & inner(area)), 0) << c.border << " px, " << c.angle;
        }
    }
}

TEST(ScanBorderRemoval, GreyishSidesAreFilledButNeverCropped)
{
    // Grey paper: the side strips average below 150, so no band is cut,
    // but the dark band along the left is still repainted.
    const QImage page = scan([](cv::Mat& p) { p.colRange(0, 40).setTo(cv::Scalar(18, 18, 18)); },
                             cv::Scalar(160, 160, 160));
    const ScanBorderRemovalResult result = removeScanBorder(page, kAdaptive, QSize(0, 0));
    EXPECT_EQ(result.contentRect, page.rect());
    EXPECT_GT(meanGray(result.image, QRect(2, 100, 30, 1200)), 120);
}

} // namespace
