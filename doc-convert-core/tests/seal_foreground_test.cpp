#include "doc-convert-core/converter/page_analysis.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/tests/fixed_layout_detector.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace doc::convert {
namespace {

using testing::FixedLayoutDetector;

// A page with black text crossing a red ring stamp with red characters.
PageImage stampedPage(QRect* stampBox)
{
    testing::ensureGuiApplication();
    QImage image(1240, 1754, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(600, 1320), QStringLiteral("盖章确认 Approved"));
    *stampBox = QRect(700, 1200, 260, 260);
    painter.setPen(QPen(QColor(220, 30, 30), 12));
    painter.drawEllipse(stampBox->adjusted(10, 10, -10, -10));
    painter.setPen(QColor(220, 30, 30));
    painter.drawText(stampBox->adjusted(40, 90, -40, -90), Qt::AlignCenter, QStringLiteral("专用章"));
    painter.end();
    return testing::pageFromImage(image, 150.0, "scan");
}

TEST(SealForegroundTest, RedStampBecomesInkOnTransparency)
{
    QRect stamp;
    const PageImage page = stampedPage(&stamp);
    FixedLayoutDetector layout;
    LayoutRegion seal;
    seal.type = "seal";
    seal.bbox = {stamp.x() - 20.0, stamp.y() - 20.0, stamp.width() + 40.0, stamp.height() + 40.0};
    seal.confidence = 0.9;
    layout.answer = {seal};
    AnalyzeOptions options;
    PageAnalysis analysis;
    ASSERT_EQ(analyzeOnePage(page, {nullptr, &layout, nullptr}, options, &analysis).code, 0);
    ASSERT_EQ(analysis.visualObjects.size(), 1u);
    const VisualObject& object = analysis.visualObjects[0];
    EXPECT_EQ(object.kind, VisualSeal);
    // The tight box hugs the ring, not the padded region.
    EXPECT_NEAR(object.bbox.x, stamp.x() + 4, 6);
    EXPECT_NEAR(object.bbox.width, stamp.width() - 8, 12);
    const PageImage& image = object.image;
    ASSERT_EQ(image.pixelFormat, Rgba32);
    ASSERT_EQ(image.ownedPixels.size(), static_cast<std::size_t>(image.width) * image.height * 4);
    EXPECT_EQ(image.sourceId, "scan#seal-foreground");
    int opaqueRed = 0;
    int opaqueOther = 0;
    for (std::size_t i = 0; i < image.ownedPixels.size(); i += 4) {
        const uint8_t* px = image.ownedPixels.data() + i;
        if (px[3] == 0) {
            EXPECT_EQ(px[0] | px[1] | px[2], 0);
        } else if (px[0] > 150 && px[1] < 120 && px[2] < 120) {
            ++opaqueRed;
        } else {
            ++opaqueOther;
        }
    }
    // Corners of a ring's box and the black text through it stay transparent.
    EXPECT_EQ(image.ownedPixels[3], 0);
    EXPECT_GT(opaqueRed, 2000);
    EXPECT_LT(opaqueOther, opaqueRed / 10);
}

TEST(SealForegroundTest, PixelBufferMustHoldTheStatedImage)
{
    const PageImage whole = testing::solidPage(40, 30, Rgba32, 200, 20, 20);
    const cv::Rect all(0, 0, 40, 30);
    ASSERT_FALSE(pageRegionToRgbMat(whole, all).empty());

    struct Case {
        const char* name;
        std::function<void(PageImage&)> change;
    };
    const Case cases[] = {
        {"buffer one byte short", [](PageImage& p) { p.ownedPixels.pop_back(); }},
        {"rows stated longer than the buffer holds", [](PageImage& p) { p.stride = 4 * 40 + 8; }},
        {"stride shorter than a row", [](PageImage& p) { p.stride = 4 * 40 - 4; }},
        {"borrowed bytes fewer than stated",
         [](PageImage& p) {
             p.pixels = p.ownedPixels.data();
             p.pixelBytes = p.ownedPixels.size() / 2;
         }},
        {"taller than the buffer", [](PageImage& p) { p.height = 31; }},
    };
    for (const Case& c : cases) {
        PageImage page = whole;
        c.change(page);
        EXPECT_TRUE(pageRegionToRgbMat(page, {0, 0, 40, std::min(30, page.height)}).empty()) << c.name;
        EXPECT_EQ(extractSealForeground(page, {0, 0, 40, 30}).image.width, 0) << c.name;
    }
}

} // namespace
} // namespace doc::convert
