/*
 * Paints pages with Qt and checks what becomes of a region the layout calls a seal. Two tests
 * share one path: an image is drawn, wrapped as a page, and given to analyzeOnePage with a
 * detector whose answer is a single seal region. The first then measures the cut-out's box and
 * pixels, the second only counts the seal objects that come back. The last test works below the
 * analysis, handing the pixel readers pages whose stated layout and buffer disagree.
 */
#include "doc-convert-core/converter/page_analysis.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/tests/fixed_layout_detector.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace doc::convert {
namespace {

using testing::FixedLayoutDetector;

// A page with text crossing a red ring stamp with red characters.
PageImage stampedPage(QRect* stampBox, QColor text = Qt::black)
{
    // Qt needs its application object before fonts can be used to draw text.
    testing::ensureGuiApplication();
    QImage image(1240, 1754, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(text);
    // The text goes down before the stamp, so the stamp's ink covers it where they meet. It starts
    // at x 600, left of the ring, with its baseline at y 1320, near the ring's middle at y 1330,
    // and so runs across the left stroke.
    painter.drawText(QPointF(600, 1320), QStringLiteral("盖章确认 Approved"));
    *stampBox = QRect(700, 1200, 260, 260);
    painter.setPen(QPen(QColor(220, 30, 30), 12));
    painter.drawEllipse(stampBox->adjusted(10, 10, -10, -10));
    painter.setPen(QColor(220, 30, 30));
    painter.drawText(stampBox->adjusted(40, 90, -40, -90), Qt::AlignCenter, QStringLiteral("专用章"));
    // Painting must be finished before the image is read into a page.
    painter.end();
    return testing::pageFromImage(image, 150.0, "scan");
}

// The stamp alone: text through it stays out of its picture, in black or
// in a blue that is colour too, since the text is read as the page's own.
TEST(SealForegroundTest, RedStampBecomesInkOnTransparency)
{
    for (const QColor text : {QColor(Qt::black), QColor(30, 60, 160)}) {
    SCOPED_TRACE(text.name().toStdString());
    QRect stamp;
    const PageImage page = stampedPage(&stamp, text);
    FixedLayoutDetector layout;
    LayoutRegion seal;
    seal.type = "seal";
    // Padded by 20 on each side, to 680, 1180 and 300 square, so that the box checked below has to
    // come from the ink and not from this region.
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
    // The ellipse is set in by 10 and its 12 pixel pen reaches 6 past the outline: ink starts at
    // 700 + 10 - 6 = 704 and is 240 + 12 = 252 wide.
    EXPECT_NEAR(object.bbox.width, stamp.width() - 8, 12);
    const PageImage& image = object.image;
    ASSERT_EQ(image.pixelFormat, Rgba32);
    // Rows are packed with no padding, so the loop below can step four bytes at a time and meet
    // whole pixels only.
    ASSERT_EQ(image.ownedPixels.size(), static_cast<std::size_t>(image.width) * image.height * 4);
    EXPECT_EQ(image.sourceId, "scan#seal-foreground");
    // Opaque here means an alpha above zero, so half-covered edge pixels count too. Both text
    // colours fail the red test, with red at 0 and 30 against the 150 needed, and would add to the
    // other count.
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
    // Corners of a ring's box and the text through it stay transparent.
    EXPECT_EQ(image.ownedPixels[3], 0);
    EXPECT_GT(opaqueRed, 2000);
    // A tenth leaves room for blended edge pixels, but not for the strokes of the text.
    EXPECT_LT(opaqueOther, opaqueRed / 10);
    }
}

// The layout's seal regions over what a stamp leaves and over coloured
// print: a ring and a square frame holding their text are seals; an
// invoice's red labels and the red rules under its title are the page's
// print, whose words go to the text readers instead.
TEST(SealForegroundTest, OnlyARingOrAFrameIsCutOutAsASeal)
{
    struct Case {
        const char* label;
        // A plain function pointer, so a case's lambda can capture nothing and has to draw with
        // fixed coordinates.
        void (*draw)(QPainter&);
        QRect region;
        std::size_t seals;
    };
    const Case cases[] = {
        {"a round stamp",
         [](QPainter& p) {
             p.setPen(QPen(QColor(220, 30, 30), 12));
             p.drawEllipse(QRect(710, 1210, 240, 240));
             p.drawText(QRect(740, 1290, 180, 80), Qt::AlignCenter, QStringLiteral("专用章"));
         },
         {680, 1180, 300, 300}, 1},
        {"a square stamp",
         [](QPainter& p) {
             p.setPen(QPen(QColor(210, 35, 35), 8));
             p.drawRect(QRect(720, 1220, 150, 150));
             p.drawText(QRect(735, 1235, 120, 120), Qt::AlignCenter, QStringLiteral("王印"));
         },
         {700, 1200, 190, 190}, 1},
        {"red labels and the rules under a red title",
         [](QPainter& p) {
             p.setPen(QColor(172, 30, 29));
             p.drawText(QPointF(700, 1220), QStringLiteral("发票代码："));
             p.drawText(QPointF(700, 1270), QStringLiteral("发票号码："));
             p.drawText(QPointF(700, 1320), QStringLiteral("开票日期："));
             p.setPen(QPen(QColor(172, 30, 29), 4));
             p.drawLine(200, 1250, 640, 1250);
             p.drawLine(200, 1262, 640, 1262);
         },
         {180, 1180, 700, 160}, 0},
    };
    for (const Case& c : cases) {
        testing::ensureGuiApplication();
        QImage image(1240, 1754, QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(30);
        painter.setFont(font);
        c.draw(painter);
        painter.end();
        const PageImage page = testing::pageFromImage(image, 150.0, "scan");
        FixedLayoutDetector layout;
        LayoutRegion seal;
        seal.type = "seal";
        seal.bbox = {static_cast<double>(c.region.x()), static_cast<double>(c.region.y()),
                     static_cast<double>(c.region.width()), static_cast<double>(c.region.height())};
        // The same score for every case, so it cannot be what tells a stamp from print.
        seal.confidence = 0.4;
        layout.answer = {seal};
        PageAnalysis analysis;
        ASSERT_EQ(analyzeOnePage(page, {nullptr, &layout, nullptr}, AnalyzeOptions(), &analysis).code, 0) << c.label;
        EXPECT_EQ(std::count_if(analysis.visualObjects.begin(), analysis.visualObjects.end(),
                                [](const VisualObject& o) { return o.kind == VisualSeal; }),
                  static_cast<std::ptrdiff_t>(c.seals))
            << c.label;
    }
}

TEST(SealForegroundTest, PixelBufferMustHoldTheStatedImage)
{
    // 40 pixels of 4 bytes make a row of 160, and 30 rows make 4800 bytes; each case below breaks
    // one part of that sum. A stride of 168, for instance, would need over 5000.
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
             // The pointer leads to the page's own full buffer, yet only half is stated as
             // readable: the stated count has to be respected even though more bytes are there.
             p.pixels = p.ownedPixels.data();
             p.pixelBytes = p.ownedPixels.size() / 2;
         }},
        {"taller than the buffer", [](PageImage& p) { p.height = 31; }},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that one case's damage does not carry into the next.
        PageImage page = whole;
        c.change(page);
        // The region asked for comes to 40 by 30 in each case, also where the height says 31, so
        // the refusal comes from the page's description and not from a region outside it.
        EXPECT_TRUE(pageRegionToRgbMat(page, {0, 0, 40, std::min(30, page.height)}).empty()) << c.name;
        EXPECT_EQ(extractSealForeground(page, {0, 0, 40, 30}).image.width, 0) << c.name;
    }
}

} // namespace
} // namespace doc::convert
