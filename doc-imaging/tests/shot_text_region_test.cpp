#include "doc-imaging/geometry/shot_text_region.h"
#include "doc-imaging/orientation/auto_orient.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <opencv2/imgproc.hpp>

using namespace doc::imaging;

namespace {

// A grey desk with a red page, a blue stripe along the page's top edge.
QImage shot(QImage::Format format, QSize size = QSize(4000, 3000))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    QPainter painter(&image);
    painter.fillRect(QRect(1000, 500, 1600, 2000), QColor(220, 30, 30));
    painter.fillRect(QRect(1000, 500, 1600, 100), QColor(20, 40, 230));
    painter.end();
    return image.convertToFormat(format);
}

// The whole shot as the text detector reduces it (RGB, area mean).
cv::Mat detectorView(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const cv::Mat whole(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), rgb.bytesPerLine());
    const double scale = AutoOrient::textDetectionScale(image.size());
    cv::Mat reduced;
    cv::resize(whole, reduced, cv::Size(int(std::round(rgb.width() * scale)), int(std::round(rgb.height() * scale))), 0,
               0, cv::INTER_AREA);
    return reduced;
}

TEST(ShotText, ThePageAreaAtFullSizeAndAsTheDetectorSeesTheWholeShot)
{
    EXPECT_DOUBLE_EQ(AutoOrient::textDetectionScale(QSize(4000, 3000)), 960.0 / 4000.0);
    EXPECT_DOUBLE_EQ(AutoOrient::textDetectionScale(QSize(800, 600)), 1.0);
    EXPECT_DOUBLE_EQ(AutoOrient::textDetectionScale(QSize(6000, 8000)), 1216.0 / 8000.0);
    const QRectF page(1000, 500, 1600, 2000);
    const cv::Mat seen = detectorView(shot(QImage::Format_RGB888));
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
                                        QImage::Format_BGR888, QImage::Format_RGBX8888}) {
        SCOPED_TRACE(int(format));
        const ShotText text = shotText(shot(format), page);
        ASSERT_EQ(text.page.format(), QImage::Format_RGB888);
        ASSERT_EQ(text.search.format(), QImage::Format_RGB888);
        // The box grown by a tenth of its long side, its edges on the
        // detector's 32-pixel grid counted from each side of the 960 x 720
        // reduced shot: columns 192 to 672 (288 from the right), rows 64 to 656.
        EXPECT_EQ(text.search.size(), QSize(480, 592));
        EXPECT_EQ(text.page.size(), QSize(2000, 2466));
        // The search area holds the very pixels the detector reads there.
        int worst = 0;
        for (int y = 0; y < text.search.height(); y += 7) {
            for (int x = 0; x < text.search.width(); x += 7) {
                const cv::Vec3b d = seen.at<cv::Vec3b>(64 + y, 192 + x);
                const QColor c = text.search.pixelColor(x, y);
                worst = std::max({worst, std::abs(c.red() - d[0]), std::abs(c.green() - d[1]), std::abs(c.blue() - d[2])});
            }
        }
        EXPECT_LE(worst, 1);
        // Same area, same way up: the stripe on top, the page's red below.
        for (const QImage& image : {text.page, text.search}) {
            const double fx = image.width() / 480.0;
            const double fy = image.height() / 592.0;
            EXPECT_GT(image.pixelColor(int(240 * fx), int(62 * fy)).blue(), 200);
            EXPECT_GT(image.pixelColor(int(240 * fx), int(300 * fy)).red(), 200);
            EXPECT_EQ(image.pixelColor(int(20 * fx), int(300 * fy)), QColor(90, 90, 90));
        }
    }
}

TEST(ShotText, ClippedToTheShotAndEmptyWithoutABox)
{
    const QImage source = shot(QImage::Format_RGB32);
    // A page running off the shot's corner: the area ends at the shot.
    const ShotText corner = shotText(source, QRectF(3000, 2000, 1500, 1500));
    EXPECT_EQ(corner.search.size(), QSize(288, 304));
    EXPECT_EQ(corner.page.size(), QSize(1200, 1267));
    // A small shot is read at its own size.
    const ShotText small = shotText(shot(QImage::Format_RGB32, QSize(900, 700)), QRectF(100, 100, 300, 200));
    EXPECT_EQ(small.search.size(), small.page.size());
    EXPECT_TRUE(shotText(source, QRectF(5000, 100, 50, 40)).page.isNull());
    EXPECT_TRUE(shotText(source, QRectF()).page.isNull());
    EXPECT_TRUE(shotText(QImage(), QRectF(0, 0, 10, 10)).search.isNull());
}

} // namespace
