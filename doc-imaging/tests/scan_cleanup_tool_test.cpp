#include "doc-imaging/tools/border_remover.h"
#include "doc-imaging/tools/scan_cleanup_tool.h"

#include "doc-imaging/tests/official_document.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Cream paper, black text and a light grey diagonal stamp across it.
QImage watermarkedPage()
{
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(QColor(245, 241, 232));
    QPainter painter(&page);
    painter.setPen(QPen(QColor(200, 200, 200), 18));
    painter.drawLine(50, 350, 550, 50);
    painter.setPen(QPen(QColor(20, 20, 20), 3));
    for (int y = 40; y < 380; y += 30) {
        painter.drawLine(40, y, 300, y);
    }
    return page;
}

} // namespace

TEST(ScanCleanupToolTest, FamilyMembership)
{
    for (const char* id : {"remove-border", "remove-watermark", "deskew"}) {
        EXPECT_TRUE(isScanCleanupTool(QLatin1String(id)));
    }
    EXPECT_FALSE(isScanCleanupTool(QStringLiteral("Deskew")));
    EXPECT_TRUE(applyScanCleanupTool(QStringLiteral("deskew"), QImage(), {}).isNull());
    EXPECT_TRUE(applyScanCleanupTool(QStringLiteral("crop"), watermarkedPage(), {}).isNull());
}

TEST(ScanCleanupToolTest, WatermarkFadesTowardThePaperWhileInkStays)
{
    const QImage page = watermarkedPage();
    const QImage result = applyScanCleanupTool(QStringLiteral("remove-watermark"), page, {});
    ASSERT_EQ(result.format(), QImage::Format_ARGB32);
    // On the stamp, away from the text: much lighter, close to the paper.
    const QColor stamp = result.pixelColor(450, 117);
    EXPECT_GT(stamp.lightness(), 225);
    // The text and the stamp pixels right next to it are protected.
    EXPECT_EQ(result.pixel(100, 40), page.pixel(100, 40));
    EXPECT_EQ(result.pixel(200, 250), page.pixel(200, 250));
    // Paper is pulled a little toward white, never darker.
    EXPECT_GE(qRed(result.pixel(500, 380)), 245);
}

TEST(ScanCleanupToolTest, WatermarkStrengthIsClamped)
{
    const QImage page = watermarkedPage();
    const auto run = [&](QVariant strength) {
        return applyScanCleanupTool(QStringLiteral("remove-watermark"), page, {{"strength", strength}});
    };
    EXPECT_EQ(run(0), run(1));
    EXPECT_EQ(run(500), run(100));
    EXPECT_NE(run(1), run(100));
}

TEST(ScanCleanupToolTest, WatermarkOnColourfulOrTransparentPages)
{
    // No bright colourless paper: the target is white.
    QImage blue(50, 50, QImage::Format_RGB32);
    blue.fill(QColor(170, 190, 255));
    const QImage lifted = applyScanCleanupTool(QStringLiteral("remove-watermark"), blue, {});
    EXPECT_GT(qRed(lifted.pixel(25, 25)), 170);
    EXPECT_GE(qBlue(lifted.pixel(25, 25)), 255 - 1);

    QImage clear(40, 40, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_EQ(applyScanCleanupTool(QStringLiteral("remove-watermark"), clear, {}), clear);
}

TEST(ScanCleanupToolTest, BorderTrimmedWithItsMapping)
{
    OfficialDocumentOptions options;
    options.leftMargin = 30;
    const QImage page = makeOfficialDocument(options).image;
    GeometryMapping mapping;
    const QImage result = applyRemoveBorderTool(page, {}, &mapping);
    ASSERT_FALSE(result.isNull());
    ASSERT_TRUE(mapping.isValid());
    EXPECT_EQ(mapping.kind, GeometryKind::Transform);
    EXPECT_EQ(mapping.resultSize, QSizeF(result.size()));
    // The left margin is trimmed or painted: no near-black column is left.
    int darkInFirstColumn = 0;
    for (int y = 0; y < result.height(); ++y) {
        darkInFirstColumn += qGray(result.pixel(0, y)) < 60 ? 1 : 0;
    }
    EXPECT_LT(darkInFirstColumn, result.height() / 20);
    // Whatever was trimmed is exactly the translation of the mapping.
    const QPointF origin = mapping.transform.map(QPointF(0, 0));
    EXPECT_LE(origin.x(), 0.0);
    EXPECT_EQ(int(-origin.x()) + result.width() <= page.width(), true);
}

TEST(ScanCleanupToolTest, UntouchedPageGivesAZeroTranslation)
{
    // A dark picture is left alone by the border kernel.
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(QColor(40, 40, 40));
    GeometryMapping mapping;
    const QImage result = applyRemoveBorderTool(page, {{"sensitivity", 5.0}}, &mapping);
    EXPECT_EQ(result, page);
    EXPECT_EQ(mapping.transform, QTransform::fromTranslate(0, 0));
    EXPECT_TRUE(mapping.sourceRect.isNull());
    EXPECT_TRUE(mapping.isValid());
}

TEST(ScanCleanupToolTest, CropLimits)
{
    // A page framed by a dark border 60 px deep on every side.
    QImage framed(1240, 1754, QImage::Format_RGB888);
    framed.fill(QColor(20, 20, 20));
    {
        QPainter painter(&framed);
        painter.drawImage(60, 60, makeOfficialDocument().image.scaled(1120, 1634));
    }
    const BorderRemover remover;
    QRect content;
    // 3 % of each side at most: 37 px across, 53 px down.
    remover.removeBorderWithLimits(framed, 5.0, &content, 0, 0.0, 0.03);
    EXPECT_LE(content.left(), 37);
    EXPECT_LE(content.top(), 53);
    EXPECT_GE(content.right(), 1240 - 1 - 37);
    // 2 mm at 150 dpi caps the crop at 12 px.
    remover.removeBorderWithLimits(framed, 5.0, &content, 150, 2.0, 0.03);
    EXPECT_LE(content.left(), 12);
    EXPECT_LE(content.top(), 12);
    // No tolerance, nothing cropped; a NaN tolerance likewise.
    for (double tolerance : {0.0, -1.0, qQNaN()}) {
        EXPECT_EQ(remover.removeBorderWithOptions(framed, 5.0, 0, 0.0, tolerance).size(), framed.size());
    }
    EXPECT_TRUE(remover.removeBorderDefault(QImage()).isNull());
}
