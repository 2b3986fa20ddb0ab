/*
 * Runs the document colour tools on small drawn images, mostly through applyDocColorTool, which
 * takes a tool id, an image and a parameter map. The answer is a recoloured image, the page itself
 * when nothing matches, or a null image when the input or a needed parameter is absent. The
 * black-head tests share two helpers: one draws the page, the other finds a glyph pixel of full
 * colour whose value is then followed through the tool. Expected values are worked out by hand or
 * taken from the presets, which also fill in parameters the caller leaves out.
 */
#include "doc-imaging/tools/doc_color_ops.h"
#include "doc-imaging/tools/doc_color_presets.h"

#include "doc-imaging/tests/official_document.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

constexpr QRgb kHeadGrey = 0xff464646; // (70, 70, 70)

// A page whose top band holds a dark grey heading, a long black rule and a
// solid black box.
QImage blackHeadPage()
{
    // The heading, the rule (900 × 4) and the box (300 × 60) are all dark and colourless, so
    // colour alone cannot tell them apart. Only their shape can keep the last two out of the
    // lettering.
    QImage page(1000, 1400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font;
    font.setPixelSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(kHeadGrey));
    painter.drawText(QRect(100, 60, 800, 80), Qt::AlignCenter, QStringLiteral("关于印发年度工作通知的函"));
    painter.fillRect(50, 200, 900, 4, Qt::black);
    painter.fillRect(100, 300, 300, 60, Qt::black);
    return page;
}

// The first pixel of the heading colour in the heading band.
QPoint headPixel(const QImage& page)
{
    // Row by row over the rectangle the heading is drawn in. The match is exact, so antialiased
    // edge pixels, which mix the grey with white, are passed over and the found pixel has a
    // maximum channel of exactly 70.
    for (int y = 60; y < 140; ++y) {
        for (int x = 100; x < 900; ++x) {
            if (page.pixel(x, y) == kHeadGrey) {
                return QPoint(x, y);
            }
        }
    }
    // No pixel of the full colour was found, as when no glyph could be drawn. The negative x is
    // what the caller's assertion tests before it uses the point.
    return QPoint(-1, -1);
}

} // namespace

TEST(DocColorOpsTest, FamilyMembership)
{
    for (const char* id : {"doc-red-head", "doc-green-head", "doc-black-head", "doc-color-replace",
                           "color-seal-on-white", "color-id-texture", "color-auto"}) {
        EXPECT_TRUE(isDocColorTool(QLatin1String(id))) << id;
    }
    // Ids are matched whole and by case: a capital letter, a shortened id, a bare prefix and an
    // empty id are all refused.
    for (const char* id : {"Doc-red-head", "doc-red", "color", ""}) {
        EXPECT_FALSE(isDocColorTool(QLatin1String(id))) << id;
    }
    EXPECT_TRUE(applyDocColorTool("doc-red-head", QImage(), {}).isNull());
}

TEST(DocColorOpsTest, BlackHeadDeepensOnlyTheLettering)
{
    const QImage page = blackHeadPage();
    const QPoint head = headPixel(page);
    ASSERT_GE(head.x(), 0);
    const QImage result = applyDocColorTool("doc-black-head", page, {});
    ASSERT_EQ(result.format(), QImage::Format_ARGB32);
    // max channel 70: weight 0.35 + 0.45 × (1 − 70 / 190); toward 34.
    const double w = 0.35 + 0.45 * (1.0 - 70.0 / 190.0);
    // With these numbers w is 0.35 + 0.45 × 0.6316 = 0.634, so the pixel becomes 70 × 0.366 + 34 ×
    // 0.634 = 47.17, rounded to 47. Lighter ink gets a smaller weight and moves less.
    const int expected = qRound(70 * (1.0 - w) + 34 * w);
    EXPECT_EQ(result.pixel(head), qRgb(expected, expected, expected));
    // The long rule and the solid box stay black, the paper white.
    EXPECT_EQ(result.pixel(500, 201), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(200, 330), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(500, 600), qRgb(255, 255, 255));

    // A caller's target colour.
    const QImage blue = applyDocColorTool("doc-black-head", page, {{"target", QColor(0, 0, 200)}});
    // The source pixel is grey, with blue equal to red, so any lead of blue must come from the
    // given target.
    EXPECT_GT(qBlue(blue.pixel(head)), qRed(blue.pixel(head)));
}

TEST(DocColorOpsTest, BlackHeadReadsEveryPixelFormat)
{
    // Grey and 24-bit pages are converted before the 32-bit classification
    // (reading their rows as 32-bit pixels ran past the rows' ends).
    const QImage page = blackHeadPage();
    const QPoint head = headPixel(page);
    const QImage reference = applyDocColorTool("doc-black-head", page, {});
    for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB888, QImage::Format_BGR888}) {
        const QImage converted = page.convertToFormat(format);
        const QImage result = applyDocColorTool("doc-black-head", converted, {});
        ASSERT_FALSE(result.isNull()) << format;
        // The heading is a pure grey, which keeps its value 70 in each of these formats, so the
        // deepened pixel must equal the one from the 32-bit page.
        EXPECT_EQ(result.pixel(head), reference.pixel(head)) << format;
    }
}

TEST(DocColorOpsTest, BlackHeadFindsNothingInColourOrLightText)
{
    QImage page(800, 1000, QImage::Format_RGB888);
    page.fill(Qt::white);
    {
        // The block ends the painter before the page is handed to the tool.
        QPainter painter(&page);
        QFont font;
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(QColor(200, 30, 30)); // saturated
        painter.drawText(QRect(50, 40, 700, 60), Qt::AlignCenter, QStringLiteral("红色标题文字示例"));
        painter.setPen(QColor(200, 200, 200)); // too light
        painter.drawText(QRect(50, 140, 700, 60), Qt::AlignCenter, QStringLiteral("浅色标题文字示例"));
    }
    const QImage result = applyDocColorTool("doc-black-head", page, {});
    // With no lettering to deepen the page comes back in its own 24-bit format, not in the ARGB32
    // that a changed page gets.
    EXPECT_EQ(result, page);
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
}

TEST(DocColorOpsTest, SelectionsBecomeHeadRegions)
{
    // The pixels are never filled, as the expected rectangles depend on the size alone.
    const QImage image(1000, 800, QImage::Format_RGB32);
    // Selections are fractions of the page: x is 0.5 × 1000 = 500 and y is 0.5 × 800 = 400. A full
    // width from there would end at 1500, so the rectangle is cut at the page edge to 500 × 400.
    EXPECT_EQ(readDocColorSelection(image, {{"selection", QRectF(0.5, 0.5, 1.0, 1.0)}}), QRect(500, 400, 500, 400));
    EXPECT_TRUE(readDocColorSelection(image, {{"selection", QRectF(0.5, 0.5, 0.0, 1.0)}}).isEmpty());
    EXPECT_TRUE(readDocColorSelection(image, {}).isNull());
    // An absent target reads as an invalid colour, which is how a tool can tell that it has to use
    // its preset.
    EXPECT_FALSE(readDocColorTarget({}).isValid());
    EXPECT_EQ(readDocColorTarget({{"target", QStringLiteral("#102030")}}), QColor(16, 32, 48));
}

TEST(DocColorOpsTest, RedHeadWithoutTargetUsesThePreset)
{
    const QImage page = makeOfficialDocument().image;
    const QImage result = applyDocColorTool("doc-red-head", page, {});
    EXPECT_EQ(result, DocColorOps().applyRedHead(page, QRect(), redHeadTargetColor(docColorPresets())));
    // QImage equality compares the format too. Bringing the result to RGB888 first keeps a mere
    // change of format from counting as a change of colour.
    EXPECT_NE(result.convertToFormat(QImage::Format_RGB888), page);
    // A head kind with no meaning here, such as 3, leaves the page as it is instead of giving a
    // null image.
    EXPECT_EQ(applyDocHeadColor(page, 3, QRect(), QColor()), page);
    EXPECT_TRUE(applyDocHeadColor(QImage(), 0, QRect(), QColor()).isNull());
}

TEST(DocColorOpsTest, ColourReplaceWithinTheDistance)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(200, 30, 30));
    image.setPixel(1, 0, qRgb(202, 32, 31));
    image.setPixel(2, 0, qRgb(30, 200, 30));
    // Nearly transparent, but with the same colour channels as the first pixel. The match ignores
    // alpha, and the RGB888 result has no alpha to carry, so this pixel turns blue as well.
    image.setPixel(3, 0, qRgba(200, 30, 30, 10));
    const QVariantMap params{{"from", QColor(200, 30, 30)}, {"to", QColor(0, 0, 255)}};
    // deltaE absent: the preset distance (12).
    const QImage result = applyDocColorTool("doc-color-replace", image, params);
    ASSERT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_EQ(result.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(result.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(result.pixel(2, 0), qRgb(30, 200, 30));
    EXPECT_EQ(result.pixel(3, 0), qRgb(0, 0, 255));
    QVariantMap tight = params;
    tight["deltaE"] = 0.5;
    // The second pixel is off by only (2, 2, 1): within the default distance of 12, beyond 0.5, so
    // it now keeps its colour.
    EXPECT_EQ(applyDocColorTool("doc-color-replace", image, tight).pixel(1, 0), qRgb(202, 32, 31));
    QVariantMap missing = params;
    missing.remove("to");
    // There is no preset to stand in for the new colour, so the tool gives a null image and not an
    // unchanged one.
    EXPECT_TRUE(applyDocColorTool("doc-color-replace", image, missing).isNull());
}

TEST(DocColorOpsTest, IdTextureTables)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(128, 128, 128));
    image.setPixel(2, 0, qRgb(255, 255, 255));
    const QImage result = applyDocColorTool("color-id-texture", image, {});
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    // Black, middle grey and white are fixed points of the tables; only the tones between them may
    // move.
    EXPECT_EQ(result.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(1, 0), qRgb(128, 128, 128));
    EXPECT_EQ(result.pixel(2, 0), qRgb(255, 255, 255));
    // A faint tint (saturation at most 30) loses its colour.
    QImage tinted(1, 1, QImage::Format_RGB32);
    tinted.setPixel(0, 0, qRgb(200, 190, 180));
    // On a 0 to 255 scale the HSV saturation of (200, 190, 180) is 20 / 200 × 255 = 25.5, under
    // the limit of 30. Equal channels are all that is asked, since the brightness may still shift.
    const QRgb flat = applyDocColorTool("color-id-texture", tinted, {}).pixel(0, 0);
    EXPECT_EQ(qRed(flat), qGreen(flat));
    EXPECT_EQ(qGreen(flat), qBlue(flat));
}
