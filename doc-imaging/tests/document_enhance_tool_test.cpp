/*
 * Runs the document-enhance tool on synthetic pages and judges it by the pixels it returns. The
 * helpers draw or degrade a page, pass it through one shared call with a parameter map, and the
 * tests probe spots whose content is known from the drawing. Mode names, strength, despeckling,
 * coloured marks and refused input are covered this way. Two stricter tests compare the
 * binarisation mask with Leptonica's own and hash whole black-and-white results against stored
 * digests, so a change in output shows up even where no probe looks.
 */
#include "doc-imaging/tools/document_enhance_tool.h"

#include "doc-imaging/tests/tool_fixtures.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QPainter>

#include <leptonica/allheaders.h>

#include <random>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// Switches removeBorder off unless the caller sets it, so tests that say nothing about borders see
// the other steps on their own. The map is taken by value, which leaves the caller's parameters as
// they were.
QImage enhance(const QImage& page, QVariantMap params)
{
    if (!params.contains("removeBorder")) {
        params["removeBorder"] = false;
    }
    return applyDocumentEnhanceTool(QStringLiteral("document-enhance"), page, params);
}

// A text page photographed under light falling off from one corner, with
// sensor noise: the paper runs from white down to a dim grey-brown.
QImage shadedPhotograph(const QImage& page)
{
    QImage photo = page.convertToFormat(QImage::Format_RGB32);
    // The fixed seed gives the same noise on each run, which the digest test further down relies
    // on.
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // Light is 1.0 at the top left and falls linearly to about 0.45 at the bottom right.
            // With the tints, white paper there averages near (111, 107, 97), darker than
            // mid-grey, so one global threshold would take it for ink.
            const double light = 1.0 - 0.55 * (double(x) / photo.width() + double(y) / photo.height()) / 2.0;
            const auto shade = [&](int c, double tint) {
                // Noise can push a value past either end, and qRgb would keep just the low eight
                // bits, turning an overshoot of 256 into 0.
                return std::clamp(int(c * light * tint + noise(random)), 0, 255);
            };
            line[x] = qRgb(shade(qRed(line[x]), 0.97), shade(qGreen(line[x]), 0.93), shade(qBlue(line[x]), 0.85));
        }
    }
    return photo;
}

// Fraction of the pixels of a rectangle that are pure white.
double whiteShare(const QImage& image, const QRect& area)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, so the
    // inclusive loops visit exactly width times height pixels, matching the divisor. The mask
    // drops the alpha byte. The area must lie inside the image.
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            white += (image.pixel(x, y) & 0xffffff) == 0xffffff ? 1 : 0;
        }
    }
    return double(white) / area.width() / area.height();
}

// The specks have their top left corners at (40, 40) and (140, 140), and the stroke fills rows 100
// to 107. Tests probe (40, 40) for a speck and (100, 104) for the stroke, so moving a shape means
// moving those probes.
QImage dotsOnWhite(int speck)
{
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.fillRect(40, 40, speck, speck, Qt::black);
    painter.fillRect(140, 140, speck, speck, Qt::black);
    painter.fillRect(20, 100, 160, 8, Qt::black); // a stroke that always stays
    return page;
}

} // namespace

TEST(DocumentEnhanceToolTest, BlackAndWhiteTurnsAShadedPhotographIntoClearPaper)
{
    const QImage page = textPage(1240, 1754);
    const QImage photo = shadedPhotograph(page);
    const QImage result = enhance(photo, {{"mode", "bw"}});
    // Later checks read the result at coordinates of the source page, so a different size has to
    // stop the test here.
    ASSERT_EQ(result.size(), photo.size());
    ASSERT_EQ(result.format(), QImage::Format_RGB32);
    // Paper: the blank margins are white also in the dim corner.
    EXPECT_GT(whiteShare(result, QRect(5, 5, 100, 1700)), 0.99);
    EXPECT_GT(whiteShare(result, QRect(1130, 5, 100, 1700)), 0.99);
    EXPECT_GT(whiteShare(result, QRect(5, 1680, 1230, 70)), 0.99);
    // Text: the printed strokes come out dark, in the dark corner as well.
    int ink = 0;
    // Ink is located on the clean page, not on the photo, where dim paper and print are harder to
    // tell apart. The limit of 72 is the lightest ink grey the mode writes, reached at strength 0.
    int kept = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 80) {
                ++ink;
                kept += qGray(result.pixel(x, y)) <= 72 ? 1 : 0;
            }
        }
    }
    // Shows that the page really carries text and keeps the division below from having a zero
    // divisor.
    ASSERT_GT(ink, 10000);
    EXPECT_GT(double(kept) / ink, 0.9);
}

// Compares whole images in pairs: two spellings that mean the same setting must give identical
// pixels. Mode names ignore case and outer blanks, strength is held to 0..100, and a missing
// strength counts as 72.
TEST(DocumentEnhanceToolTest, ModeAndStrengthKeys)
{
    const QImage page = textPage(300, 200);
    EXPECT_EQ(enhance(page, {{"mode", "  Black-White "}}), enhance(page, {{"mode", "bw"}}));
    EXPECT_EQ(enhance(page, {{"mode", "binary"}}), enhance(page, {{"mode", "bw"}}));
    EXPECT_EQ(enhance(page, {{"mode", "colour"}}), enhance(page, {{"mode", "color"}}));
    EXPECT_EQ(enhance(page, {{"mode", "grayscale"}}), enhance(page, {{"mode", "gray"}}));
    EXPECT_EQ(enhance(page, {{"strength", -20}}), enhance(page, {{"strength", 0}}));
    EXPECT_EQ(enhance(page, {{"strength", 250}}), enhance(page, {{"strength", 100}}));
    EXPECT_EQ(enhance(page, {}), enhance(page, {{"strength", 72}}));
}

// Ink gets darker with strength, from grey 72 at 0 down to 42. The value at 87 already equals the
// one at 100, so the floor is reached before the end of the scale.
TEST(DocumentEnhanceToolTest, BlackAndWhiteInkGrey)
{
    const QImage page = dotsOnWhite(8);
    const auto inkAt = [&](int strength) {
        return qRed(enhance(page, {{"mode", "bw"}, {"strength", strength}}).pixel(100, 104));
    };
    EXPECT_EQ(inkAt(0), 72);
    EXPECT_EQ(inkAt(100), 42);
    EXPECT_EQ(inkAt(87), 42);
}

TEST(DocumentEnhanceToolTest, TinyImagesUseTheFixedThreshold)
{
    // With six rows the strip is too small for local windows. The greys 170 and 190 sit on either
    // side of 180, so one becomes ink and the other paper.
    QImage strip(40, 6, QImage::Format_RGB32);
    strip.fill(Qt::white);
    for (int x = 0; x < 40; x += 4) {
        strip.setPixel(x, 3, qRgb(170, 170, 170)); // below 180: ink
        strip.setPixel(x + 1, 3, qRgb(190, 190, 190));
    }
    // Despeckling is off because level 1 would remove these single-pixel marks and hide the
    // threshold's effect.
    const QImage result = enhance(strip, {{"mode", "bw"}, {"despeckle", 0}});
    EXPECT_NE(result.pixel(0, 3), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(1, 3), qRgb(255, 255, 255));
}

TEST(DocumentEnhanceToolTest, DespeckleLevels)
{
    for (const char* mode : {"bw", "color", "gray"}) {
        // Returns whether the first speck's corner pixel is still not white. It also checks the
        // stroke, so a result that wiped the page cannot pass as successful despeckling.
        const auto speckSurvives = [&](int speck, int level) {
            const QImage result = enhance(dotsOnWhite(speck), {{"mode", mode}, {"despeckle", level}});
            EXPECT_NE(result.pixel(100, 104), qRgb(255, 255, 255)) << mode; // the stroke stays
            return result.pixel(40, 40) != qRgb(255, 255, 255);
        };
        // Brackets each level from both sides: level 1 removes a 1-pixel speck but leaves 4 by 4,
        // level 2 removes 4 by 4 but leaves 6 by 6.
        EXPECT_TRUE(speckSurvives(1, 0)) << mode;
        EXPECT_FALSE(speckSurvives(1, 1)) << mode;
        EXPECT_TRUE(speckSurvives(4, 1)) << mode;
        EXPECT_FALSE(speckSurvives(4, 2)) << mode;
        EXPECT_TRUE(speckSurvives(6, 2)) << mode;
    }
}

TEST(DocumentEnhanceToolTest, ColourMarksByMode)
{
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(QColor(238, 234, 226));
    {
        // The painter lives in its own block so that it has finished before the page is read.
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(200, 40, 40), 10));
        painter.drawEllipse(QPoint(120, 150), 60, 60); // a red stamp
        painter.setPen(QPen(QColor(40, 60, 170), 6));
        painter.drawLine(250, 200, 370, 160); // a blue signature
    }
    const QImage colour = enhance(page, {{"mode", "color"}});
    // The circle's leftmost point is 120 - 60 = 60, so (60, 150) is in the middle of the 10-pixel
    // pen. Likewise (310, 180) is the midpoint of the blue line.
    const QRgb stamp = colour.pixel(60, 150);
    EXPECT_GT(qRed(stamp), qGreen(stamp) + 60);
    EXPECT_EQ(qGreen(colour.pixel(310, 180)), qBlue(colour.pixel(310, 180))); // blue turned grey
    const QImage grey = enhance(page, {{"mode", "gray"}});
    EXPECT_EQ(qRed(grey.pixel(60, 150)), qGreen(grey.pixel(60, 150)));
    // With preserveColor the blue line keeps its hue, which colour mode alone turns to grey.
    const QImage kept = enhance(page, {{"mode", "color"}, {"preserveColor", true}});
    EXPECT_GT(qBlue(kept.pixel(310, 180)), qRed(kept.pixel(310, 180)) + 60);
    // The paper itself is white in every mode.
    for (const QImage& r : {colour, grey, kept, enhance(page, {{"mode", "seal"}})}) {
        EXPECT_EQ(r.pixel(380, 20), qRgb(255, 255, 255));
    }
}

TEST(DocumentEnhanceToolTest, RefusesWhatIsNotItsOwn)
{
    // A null image gives a null result. Tool names must match exactly, so a capital letter or a
    // trailing blank is enough to be refused.
    EXPECT_TRUE(applyDocumentEnhanceTool("document-enhance", QImage(), {}).isNull());
    EXPECT_TRUE(applyDocumentEnhanceTool("Document-enhance", textPage(100, 100), {}).isNull());
    EXPECT_FALSE(isDocumentEnhanceTool("document-enhance "));
    EXPECT_EQ(binarizeGrayPix(nullptr), nullptr);
}

TEST(DocumentEnhanceToolTest, TiledBinarisationMatchesTheLibrary)
{
    // binarizeGrayPix runs Sauvola over its own, larger tiles side by side;
    // the mask must be the library's own, bit for bit, whatever the tiling.
    for (const QSize size : {QSize(1000, 1400), QSize(777, 1234), QSize(2100, 1100), QSize(260, 251), QSize(1300, 90),
                             QSize(40, 30)}) {
        const QImage grey = textPage(size.width(), size.height()).convertToFormat(QImage::Format_Grayscale8);
        Pix* pix = pixCreate(size.width(), size.height(), 8);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Setting pixels by coordinate leaves the byte order inside Leptonica's 32-bit
                // words to the library; copying rows directly would scramble them on little-endian
                // machines.
                pixSetPixel(pix, x, y, grey.constScanLine(y)[x]);
            }
        }
        // The half window is capped at 25 and shrinks on small pages so that the full window plus
        // its border fits: for 40 by 30 it is (30 - 3) / 2 = 13, needing 2 * 13 + 3 = 29 pixels.
        // Tile counts round to the nearest 250 pixels with at least one, so 777 gives 3 and 40
        // gives 1.
        const int m = std::min(size.width(), size.height());
        Pix* expected = nullptr;
        ASSERT_EQ(pixSauvolaBinarizeTiled(pix, std::min((m - 3) / 2, 25), 0.34f,
                                          std::max(1, (size.width() + 125) / 250),
                                          std::max(1, (size.height() + 125) / 250), nullptr, &expected),
                  0);
        Pix* actual = binarizeGrayPix(pix);
        ASSERT_NE(actual, nullptr);
        l_int32 same = 0;
        pixEqual(actual, expected, &same);
        EXPECT_TRUE(same) << size.width() << "x" << size.height();
        pixDestroy(&actual);
        pixDestroy(&expected);
        pixDestroy(&pix);
    }
}

TEST(DocumentEnhanceToolTest, BlackAndWhiteOutputIsPinned)
{
    // Speed work on the black-and-white path must not move a single pixel:
    // a shaded, tinted text page with specks of every despeckle size and a
    // red stamp, checked against the page the path has always produced.
    QImage page = shadedPhotograph(textPage(1100, 1500));
    {
        QPainter painter(&page);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> x(0, 1095);
        std::uniform_int_distribution<int> y(0, 1495);
        std::uniform_int_distribution<int> side(1, 6);
        for (int i = 0; i < 1500; ++i) {
            painter.fillRect(x(random), y(random), side(random), side(random), QColor(30, 30, 30));
        }
        painter.setPen(QPen(QColor(200, 30, 40), 5));
        painter.drawEllipse(QRect(700, 1100, 260, 260));
    }
    // Each row pairs a despeckle level with a strength, so the digests cover all three levels and
    // two ink greys.
    const struct {
        int despeckle;
        int strength;
        const char* digest;
    } cases[] = {
        {0, 72, "9827b5333e37dcf8a1bb1a4149bec6ab7c0629f54edd085dcae668b76841c7f8"},
        {1, 72, "195f21c2122dbf3285d991565c6985e7e8e8ff723d7c92c00f25fed2ca093db1"},
        {2, 30, "083aed8a683694255ba7d18563049ec7025dcee3d7eb5734c56ccb446093eb8c"},
    };
    for (const auto& c : cases) {
        const QImage out = enhance(page, {{"mode", "bw"}, {"despeckle", c.despeckle}, {"strength", c.strength}})
                               .convertToFormat(QImage::Format_RGB32);
        // A null image has no rows, and the hash would then be that of no data at all.
        ASSERT_FALSE(out.isNull());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int row = 0; row < out.height(); ++row) {
            // Hashes width * 4 bytes of each row, the exact size of its RGB32 pixels, so the
            // digest does not depend on the row stride.
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(out.constScanLine(row)), out.width() * 4));
        }
        EXPECT_EQ(hash.result().toHex().toStdString(), c.digest) << "despeckle " << c.despeckle;
    }
}
