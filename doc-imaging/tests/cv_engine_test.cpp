/*
 * Checks the conversions between QImage and cv::Mat, and the thread count setting. Qt colours are
 * given as red, green, blue while the matrices hold blue, green, red, so expected values appear
 * reversed from one side to the other. Several tests overwrite the source or the result after
 * converting, to prove that the two do not share pixels.
 */
#include "doc-imaging/cv_engine.h"

#include <gtest/gtest.h>

namespace {

cv::Vec3b bgrAt(const cv::Mat& mat, int x, int y)
{
    // OpenCV addresses a pixel by row and then column, hence y before x. The matrix must be
    // CV_8UC3, which the first test asserts before it reads.
    return mat.at<cv::Vec3b>(y, x);
}

} // namespace

TEST(CvEngineToMat, EveryFormatBecomesOwnedBgr)
{
    struct Case {
        const char* name;
        QImage image;
        cv::Vec3b expected;
    };
    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(10, 20, 30, 0x80));
    // At an alpha of 128 the stored colours are about halved (10 becomes 5), so the way back is
    // inexact. That is why this image stays out of the table and gets a tolerance of 1.
    QImage premultiplied = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage rgb888(1, 1, QImage::Format_RGB888);
    rgb888.setPixelColor(0, 0, QColor(10, 20, 30));
    QImage bgr888(1, 1, QImage::Format_BGR888);
    bgr888.setPixelColor(0, 0, QColor(10, 20, 30));
    QImage rgba(1, 1, QImage::Format_RGBA8888);
    rgba.setPixelColor(0, 0, QColor(10, 20, 30, 7));
    QImage gray(1, 1, QImage::Format_Grayscale8);
    gray.fill(77);
    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
    // Index 1 selects the second table entry, so the result must be (200, 100, 50) in reversed
    // order and not the index itself.
    indexed.setPixel(0, 0, 1);
    QImage gray16(1, 1, QImage::Format_Grayscale16);
    gray16.fill(Qt::white);

    const Case cases[] = {
        {"ARGB32 drops alpha unpremultiplied", argb, cv::Vec3b(30, 20, 10)},
        {"RGB888", rgb888, cv::Vec3b(30, 20, 10)},
        {"BGR888", bgr888, cv::Vec3b(30, 20, 10)},
        {"RGBA8888", rgba, cv::Vec3b(30, 20, 10)},
        {"Grayscale8", gray, cv::Vec3b(77, 77, 77)},
        {"Indexed8 through RGB888", indexed, cv::Vec3b(50, 100, 200)},
        {"Grayscale16 through RGB888", gray16, cv::Vec3b(255, 255, 255)},
    };
    for (const Case& c : cases) {
        const cv::Mat mat = CvEngine::qImageToMat(c.image);
        ASSERT_EQ(mat.type(), CV_8UC3) << c.name;
        ASSERT_EQ(mat.size(), cv::Size(1, 1)) << c.name;
        EXPECT_TRUE(mat.isContinuous()) << c.name;
        EXPECT_EQ(bgrAt(mat, 0, 0), c.expected) << c.name;
    }

    // Premultiplied input goes through RGB888, which un-premultiplies.
    const cv::Vec3b fromPremultiplied = bgrAt(CvEngine::qImageToMat(premultiplied), 0, 0);
    EXPECT_NEAR(fromPremultiplied[0], 30, 1);
    EXPECT_NEAR(fromPremultiplied[2], 10, 1);

    EXPECT_TRUE(CvEngine::qImageToMat(QImage()).empty());
}

TEST(CvEngineToMat, PaddedRowsDoNotSkewAndPixelsAreNotShared)
{
    // RGB888 of width 3 has 9 bytes of pixels per row padded to 12.
    QImage image(3, 4, QImage::Format_RGB888);
    // The test proves nothing about padding unless the rows really are padded, so that is asserted
    // first.
    ASSERT_GT(image.bytesPerLine(), image.width() * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, QColor(x * 40, y * 50, 7));
        }
    }
    cv::Mat mat = CvEngine::qImageToMat(image);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Colours depend on the position, so reading the padding as pixels would shift later
            // rows and show up. At most they reach 80 and 150, within a byte.
            EXPECT_EQ(bgrAt(mat, x, y), cv::Vec3b(7, y * 50, x * 40)) << x << "," << y;
        }
    }
    // Blacking out the matrix must leave the image alone: pixel (2, 3) is still (80, 150, 7).
    mat.setTo(cv::Scalar(0, 0, 0));
    EXPECT_EQ(image.pixelColor(2, 3), QColor(80, 150, 7));
}

TEST(CvEngineToImage, SupportedTypesCopyAndOthersAreRefused)
{
    // A matrix takes rows before columns, so 2 by 3 becomes an image 3 wide and 2 high.
    cv::Mat bgr(2, 3, CV_8UC3, cv::Scalar(10, 20, 30));
    const QImage colour = CvEngine::matToQImage(bgr);
    ASSERT_EQ(colour.format(), QImage::Format_RGB888);
    EXPECT_EQ(colour.size(), QSize(3, 2));
    EXPECT_EQ(colour.pixelColor(2, 1), QColor(30, 20, 10));
    bgr.setTo(cv::Scalar(0, 0, 0));
    EXPECT_EQ(colour.pixelColor(0, 0), QColor(30, 20, 10));

    cv::Mat gray(3, 5, CV_8UC1, cv::Scalar(99));
    // This window is 3 pixels wide inside rows of 5, so its rows do not follow each other in
    // memory and the copy must respect the row step.
    const QImage grayImage = CvEngine::matToQImage(gray(cv::Rect(1, 1, 3, 2)));
    ASSERT_EQ(grayImage.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grayImage.size(), QSize(3, 2));
    EXPECT_EQ(qGray(grayImage.pixel(2, 1)), 99);
    gray.setTo(cv::Scalar(0));
    EXPECT_EQ(qGray(grayImage.pixel(0, 0)), 99);

    cv::Mat bgra(1, 1, CV_8UC4, cv::Scalar(30, 20, 10, 200));
    const QImage withAlpha = CvEngine::matToQImage(bgra);
    ASSERT_EQ(withAlpha.format(), QImage::Format_ARGB32);
    EXPECT_EQ(withAlpha.pixel(0, 0), qRgba(10, 20, 30, 200));

    // Unsupported depths and channel counts give a null image, as does an empty matrix.
    for (int type : {CV_16UC1, CV_32FC3, CV_8UC2}) {
        EXPECT_TRUE(CvEngine::matToQImage(cv::Mat(2, 2, type, cv::Scalar::all(1))).isNull()) << type;
    }
    EXPECT_TRUE(CvEngine::matToQImage(cv::Mat()).isNull());
}

TEST(CvEngineThreads, CountsBelowTwoMeanOneThread)
{
    const int before = CvEngine::threadCount();
    for (const auto& [requested, expected] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{1, 1}, std::pair{3, 3}}) {
        CvEngine::setThreadCount(requested);
        EXPECT_EQ(CvEngine::threadCount(), expected) << requested;
    }
    // The setting outlives the test, so the earlier count is put back for whatever runs next.
    CvEngine::setThreadCount(before);
}
