/*
 * Stamps text and image watermarks on white pages and judges the outcome from the ink left behind:
 * where it lies, how dark it is and how many pixels it covers. The helper stamp draws on an 800 x
 * 600 page unless given another, and inkOf reduces the result to a box, a darkest value and a
 * count. Text positions depend on the installed font and get tolerances, while image positions are
 * checked to the pixel. The image tests share a fixture that writes a small red logo to a
 * temporary folder.
 */
#include "doc-imaging/tools/watermark_tool.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace doc::imaging;

namespace {

const QString kWatermark = QStringLiteral("watermark");

QImage whitePage(QImage::Format format = QImage::Format_RGB888, QSize size = QSize(800, 600))
{
    QImage page(size, format);
    page.fill(Qt::white);
    return page;
}

// Bounding box of the pixels that are not white, and the darkest grey.
struct Ink {
    QRect box;
    int darkest = 255;
    int count = 0;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    int left = image.width();
    int top = image.height();
    // Starts below any valid column, so a right edge that is still negative means no ink was found
    // and the box stays null.
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The smallest channel decides, so coloured ink counts as well: pure red has a minimum
            // of 0.
            const int v = std::min({qRed(p), qGreen(p), qBlue(p)});
            if (v < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ink.darkest = std::min(ink.darkest, v);
                ++ink.count;
            }
        }
    }
    if (right >= 0) {
        // Both corners are inclusive: columns 16 to 55 make a width of 40.
        ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return ink;
}

QImage stamp(const QVariantMap& params, const QImage& page = whitePage())
{
    return applyWatermarkTool(kWatermark, page, params);
}

TEST(WatermarkTool, IdentifierAndNullPages)
{
    EXPECT_TRUE(isWatermarkTool(kWatermark));
    EXPECT_FALSE(isWatermarkTool(QStringLiteral("Watermark")));
    EXPECT_FALSE(isWatermarkTool(QStringLiteral("remove-watermark")));
    // A foreign id and a null page both give a null image, unlike a watermark with nothing to
    // draw, which returns the page.
    EXPECT_TRUE(applyWatermarkTool(QStringLiteral("Watermark"), whitePage(), {}).isNull());
    EXPECT_TRUE(applyWatermarkTool(kWatermark, QImage(), {}).isNull());
}

TEST(WatermarkTool, DefaultTextIsTiledGreyAtEightyPercent)
{
    const QImage page = whitePage();
    const QImage result = stamp({}, page);
    ASSERT_EQ(result.format(), QImage::Format_ARGB32);
    EXPECT_EQ(result.size(), page.size());
    EXPECT_EQ(inkOf(page).count, 0); // the input is untouched
    const Ink ink = inkOf(result);
    // Tiles cover the whole page.
    EXPECT_LT(ink.box.left(), 60);
    EXPECT_LT(ink.box.top(), 60);
    EXPECT_GT(ink.box.right(), 740);
    EXPECT_GT(ink.box.bottom(), 540);
    // #808080 at alpha 204 over white: 0.8 * 128 + 0.2 * 255 = 153.
    EXPECT_NEAR(ink.darkest, 153, 2);

    // At 100 percent the text replaces the white completely, so solid glyph pixels show the plain
    // #808080, which is 128.
    const Ink opaque = inkOf(stamp({{QStringLiteral("opacity"), 100}}));
    EXPECT_NEAR(opaque.darkest, 128, 1);
}

TEST(WatermarkTool, SingleBoxLayouts)
{
    // Header and footer centres lie 64 pixels from their edge, at y = 64 and y = 536: a margin of
    // 24 plus 40, half the height of the text box.
    struct Case {
        const char* mode;
        QPoint centre; // of the ink, approximately
    };
    // 800 x 600 page, angle 0, so the ink lies in its box.
    const Case cases[] = {
        {"center", {400, 300}},
        {"header", {400, 24 + 40}},
        {"footer", {400, 600 - 24 - 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const Ink ink = inkOf(stamp({{QStringLiteral("mode"), QString::fromLatin1(c.mode)},
                                     {QStringLiteral("angle"), 0.0},
                                     {QStringLiteral("fontSize"), 24}}));
        // Without ink the box is null and its centre would mean nothing, so the case stops here.
        ASSERT_GT(ink.count, 0);
        EXPECT_NEAR(ink.box.center().x(), c.centre.x(), 6);
        // Looser than the horizontal check because the ink of a line of letters need not be
        // centred in the height of its box.
        EXPECT_NEAR(ink.box.center().y(), c.centre.y(), 14);
        // Tiles spread over the page would also be centred, but far wider than this.
        EXPECT_LT(ink.box.width(), 250);
    }
}

TEST(WatermarkTool, CornerMarginFollowsTheFontSize)
{
    // The text's advance starts 20 px into its box, the box `margin` from
    // the edge: margin = fontSize / 2, but at least 24.
    for (const auto& [fontSize, margin] : {std::pair{48, 24}, std::pair{60, 30}}) {
        SCOPED_TRACE(fontSize);
        QFont font;
        font.setPixelSize(fontSize);
        font.setWeight(QFont::Bold);
        // The ink of an H starts slightly to the right of its drawing position. Measuring that gap
        // with the same size and weight keeps the expectation independent of the installed font.
        const double bearing = QFontMetricsF(font).leftBearing(QLatin1Char('H'));
        const Ink ink = inkOf(stamp({{QStringLiteral("mode"), QStringLiteral("top-left")},
                                     {QStringLiteral("angle"), 0.0},
                                     {QStringLiteral("fontSize"), fontSize},
                                     {QStringLiteral("text"), QStringLiteral("HHH")}}));
        EXPECT_NEAR(ink.box.left(), margin + 20 + bearing, 1.5);
    }

    const QImage corners = stamp({{QStringLiteral("mode"), QStringLiteral("corners")}});
    for (const QRect& quarter : {QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(0, 300, 400, 300),
                                 QRect(400, 300, 400, 300)}) {
        EXPECT_GT(inkOf(corners.copy(quarter)).count, 50);
    }
    // The middle of the page must stay empty; the quarters alone would also pass with tiles
    // everywhere.
    EXPECT_EQ(inkOf(corners.copy(250, 200, 300, 200)).count, 0);
}

TEST(WatermarkTool, OtherLetterCaseFallsBackToTiles)
{
    // Ink near both side edges shows the tiled layout, since a centred text would stay well inside
    // them.
    const Ink ink = inkOf(stamp({{QStringLiteral("mode"), QStringLiteral("CENTER")}}));
    EXPECT_LT(ink.box.left(), 60);
    EXPECT_GT(ink.box.right(), 740);
    const Ink sparse = inkOf(stamp({{QStringLiteral("mode"), QStringLiteral("sparse-diagonal-repeat")}}));
    EXPECT_GT(sparse.count, 0);
    // The sparse variant has to be a layout of its own: if it fell back to the default tiles, the
    // counts would be equal.
    EXPECT_LT(sparse.count, ink.count);
    EXPECT_GT(inkOf(stamp({{QStringLiteral("mode"), QStringLiteral("diagonal")}})).count, 0);
}

// Gives each test its own logo file, a solid red 40 x 20 PNG. The folder and the file disappear
// with the QTemporaryDir member, so the path must not outlive the test.
class ImageWatermark : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QImage logo(40, 20, QImage::Format_ARGB32);
        logo.fill(QColor(255, 0, 0));
        m_path = m_dir.filePath(QStringLiteral("logo.png"));
        ASSERT_TRUE(logo.save(m_path));
    }

    // Takes the parameters by value and sets type and path last, so a test's own values for these
    // two keys are overwritten.
    QImage stampImage(QVariantMap params)
    {
        params.insert(QStringLiteral("type"), QStringLiteral("image"));
        params.insert(QStringLiteral("imagePath"), m_path);
        return stamp(params);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(ImageWatermark, OpacityIsClampedToZeroToHundred)
{
    struct Case {
        int opacity;
        QColor pixel; // over white
    };
    // At 80 percent the red channel stays 255 while green and blue keep 20 percent of the white:
    // 0.2 * 255 = 51.
    const Case cases[] = {
        {80, QColor(255, 51, 51)},   // alpha 204
        {100, QColor(255, 0, 0)},
        {150, QColor(255, 0, 0)},
        {0, QColor(255, 255, 255)},
        // Without the clamp the alpha byte would wrap to 128.
        {-50, QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        const QImage result = stampImage({{QStringLiteral("mode"), QStringLiteral("top-left")},
                                          {QStringLiteral("opacity"), c.opacity}});
        // The logo covers columns 16 to 55 and rows 16 to 35, so this pixel lies inside it.
        const QColor pixel = result.pixelColor(20, 20);
        EXPECT_NEAR(pixel.red(), c.pixel.red(), 1);
        EXPECT_NEAR(pixel.green(), c.pixel.green(), 1);
        EXPECT_NEAR(pixel.blue(), c.pixel.blue(), 1);
    }
}

TEST_F(ImageWatermark, PositionsAndScale)
{
    const QVariantMap opaque{{QStringLiteral("opacity"), 100}};
    const auto boxOf = [this, &opaque](const QString& mode, double scale) {
        QVariantMap params = opaque;
        params.insert(QStringLiteral("mode"), mode);
        params.insert(QStringLiteral("scale"), scale);
        return inkOf(stampImage(params)).box;
    };
    // Images keep 16 pixels from the edges, whereas text uses at least 24. Centring gives (800 -
    // 40) / 2 = 380 and (600 - 20) / 2 = 290.
    EXPECT_EQ(boxOf(QStringLiteral("top-left"), 1.0), QRect(16, 16, 40, 20));
    EXPECT_EQ(boxOf(QStringLiteral("bottom-right"), 1.0), QRect(800 - 40 - 16, 600 - 20 - 16, 40, 20));
    EXPECT_EQ(boxOf(QStringLiteral("center"), 1.0), QRect(380, 290, 40, 20));
    EXPECT_EQ(boxOf(QStringLiteral("footer"), 1.0), QRect(380, 600 - 20 - 16, 40, 20));
    EXPECT_EQ(boxOf(QStringLiteral("top-left"), 0.5), QRect(16, 16, 20, 10));
    // A scale a hair above 1 must not be rounded up to 41 x 21.
    EXPECT_EQ(boxOf(QStringLiteral("top-left"), 1.0000000000001), QRect(16, 16, 40, 20));

    // "diagonal" is not a layout of image watermarks: the unrotated grid.
    QVariantMap grid = opaque;
    grid.insert(QStringLiteral("mode"), QStringLiteral("diagonal"));
    const QImage tiled = stampImage(grid);
    // The grid starts at the page corner without a margin. (45, 5) lies right of the first logo
    // and (5, 25) below it, so white there proves gaps on both axes.
    EXPECT_EQ(tiled.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(tiled.pixelColor(60, 40), QColor(255, 0, 0));
    EXPECT_EQ(tiled.pixelColor(45, 5), QColor(255, 255, 255));
    EXPECT_EQ(tiled.pixelColor(5, 25), QColor(255, 255, 255));
}

TEST_F(ImageWatermark, NothingToDrawLeavesThePage)
{
    const QImage page = whitePage(QImage::Format_RGB888);
    // A file that does not exist, no path at all, and a scale that shrinks the logo to nothing.
    for (const QVariantMap& params :
         {QVariantMap{{QStringLiteral("type"), QStringLiteral("image")},
                      {QStringLiteral("imagePath"), m_dir.filePath(QStringLiteral("missing.png"))}},
          QVariantMap{{QStringLiteral("type"), QStringLiteral("image")}},
          QVariantMap{{QStringLiteral("type"), QStringLiteral("image")},
                      {QStringLiteral("imagePath"), m_path},
                      {QStringLiteral("scale"), 0.0}}}) {
        const QImage result = applyWatermarkTool(kWatermark, page, params);
        // The page comes back converted to ARGB32, the same format a stamped result has, so
        // callers see one format either way.
        EXPECT_EQ(result, page.convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace
