/*
 * Checks painting, copying and pixelating inside or outside a selected rectangle, at two levels.
 * SelectionOps is called directly with rectangles in pixels; applySelectionTool takes an operation
 * id and a parameter map whose selection is given in fractions of the image's width and height.
 * The tool tests compare mostly against plain image copies or against SelectionOps results, so
 * they cover the conversion and the defaults and leave the pixel work to the first group.
 */
#include "doc-imaging/tools/selection_ops.h"
#include "doc-imaging/tools/selection_tool.h"

#include <gtest/gtest.h>

using namespace doc::imaging;

namespace {

QImage whitePage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Red grows with x and green with y, so a copy taken from the wrong place compares unequal. Up to
// 255 pixels a side each column and row has its own value; at width 100 neighbouring columns
// differ by 2 or 3 levels of red.
QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
        }
    }
    return image;
}

// The bounding box of the pixels that differ from white.
QRect changedArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so only colour counts: a pixel turned into
            // transparent white would not be reported as changed.
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff) {
                // Uniting with a null rectangle yields the other one, so the first hit sets the
                // area, and an unchanged page gives a null QRect.
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

} // namespace

TEST(SelectionOpsTest, ClearAndMask)
{
    const SelectionOps ops;
    const QImage page = whitePage(100, 100);
    const QRect selection(10, 10, 20, 20);

    const QColor halfRed(255, 0, 0, 128);
    const QImage masked = ops.maskSelection(page, selection, halfRed);
    const QColor pink = masked.pixelColor(15, 15);
    EXPECT_EQ(pink.red(), 255);
    // Red at 128 / 255 over white leaves 255 - 128 = 127 of green; the tolerance absorbs rounding
    // in the blend.
    EXPECT_NEAR(pink.green(), 127, 2);
    EXPECT_EQ(pink.alpha(), 255);
    const QImage cleared = ops.clearSelection(page, selection, halfRed);
    EXPECT_EQ(cleared.format(), QImage::Format_ARGB32);
    // Clearing replaces the pixel instead of blending, so the fill's own alpha survives, while the
    // mask above stays opaque.
    EXPECT_NEAR(cleared.pixelColor(15, 15).alpha(), 128, 1);
    EXPECT_EQ(cleared.pixelColor(15, 15).red(), 255);
    EXPECT_EQ(cleared.pixel(5, 5), qRgb(255, 255, 255));

    const QColor transparent(0, 0, 0, 0);
    EXPECT_EQ(ops.clearSelection(page, selection, transparent).pixelColor(15, 15).alpha(), 0);
    // QImage equality also compares formats, hence the conversion: the mask returns ARGB32 even
    // when it changes no colour.
    EXPECT_EQ(ops.maskSelection(page, selection, transparent), page.convertToFormat(QImage::Format_ARGB32));

    // Partly outside: clipped to the image.
    EXPECT_EQ(changedArea(ops.maskSelection(page, QRect(90, -5, 50, 15), Qt::black)), QRect(90, 0, 10, 10));
}

TEST(SelectionOpsTest, OutsideAndCopies)
{
    const SelectionOps ops;
    const QImage source = stripes(100, 100);
    const QRect selection(10, 10, 20, 20);
    const QImage filled = ops.fillOutsideSelection(source, selection, Qt::white);
    ASSERT_EQ(filled.size(), QSize(100, 100));
    EXPECT_EQ(filled.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(filled.pixel(99, 99), qRgb(255, 255, 255));
    EXPECT_EQ(filled.copy(selection), source.copy(selection).convertToFormat(QImage::Format_ARGB32));
    // Unlike the fill, the cut keeps the source's format, so no conversion is needed here.
    EXPECT_EQ(ops.cutOutsideSelection(source, selection), source.copy(selection));
    EXPECT_EQ(ops.copySelection(source, selection).size(), QSize(20, 20));

    // Wholly outside: copies fail, painting operations leave the page.
    const QRect outside(200, 200, 5, 5);
    EXPECT_TRUE(ops.copySelection(source, outside).isNull());
    EXPECT_TRUE(ops.cutOutsideSelection(source, outside).isNull());
    // Equality with the unconverted source shows that an early return hands back the RGB32 image
    // as it came.
    EXPECT_EQ(ops.fillOutsideSelection(source, outside, Qt::red), source);
    EXPECT_EQ(ops.clearSelection(source, outside, Qt::red), source);
    EXPECT_TRUE(ops.clearSelection(QImage(), selection, Qt::red).isNull());
}

TEST(SelectionOpsTest, MosaicBlocks)
{
    const SelectionOps ops;
    const QImage source = stripes(100, 50);
    // Block 12 on 100 x 50: reduced to 8 x 4, so blocks of 12 or 13 pixels.
    const QImage mosaic = ops.mosaicSelection(source, source.rect(), 12);
    // Starts at 1 for the first block; each colour change along the row adds another.
    int runs = 1;
    for (int x = 1; x < 100; ++x) {
        runs += mosaic.pixel(x, 0) != mosaic.pixel(x - 1, 0) ? 1 : 0;
    }
    EXPECT_EQ(runs, 8);
    // Blocks below 3 are taken as 2.
    for (int block : {0, 1, 2}) {
        EXPECT_EQ(ops.mosaicSelection(source, source.rect(), block), ops.mosaicSelection(source, source.rect(), 2))
            << block;
    }
    // A region narrower than a block is one block across.
    const QImage narrow = ops.mosaicSelection(source, QRect(10, 0, 5, 50), 12);
    for (int x = 11; x < 15; ++x) {
        EXPECT_EQ(narrow.pixel(x, 3), narrow.pixel(10, 3));
    }
}

TEST(SelectionToolTest, NormalisedSelectionsBecomePixels)
{
    const QImage wide = stripes(200, 100);
    // On a 200 x 100 image 0.25 means 50 across but 25 down, so mixing up the two axes would show.
    EXPECT_EQ(applySelectionTool("selection-copy", wide, {{"selection", QRectF(0.25, 0.25, 0.5, 0.5)}}),
              wide.copy(50, 25, 100, 50));
    const QImage square = stripes(100, 100);
    // 0.9 + 0.5 runs past the edge and is clipped at 1.0, which leaves 10 pixels from 90 on.
    EXPECT_EQ(applySelectionTool("crop-invert-cut", square, {{"selection", QRectF(0.9, 0.9, 0.5, 0.5)}}),
              square.copy(90, 90, 10, 10));
    EXPECT_EQ(applySelectionTool("crop-invert-fill", square, {{"selection", QRectF(0.9, 0.9, 0.5, 0.5)}}).size(),
              QSize(100, 100));
}

TEST(SelectionToolTest, UnusableSelectionsGiveNull)
{
    const QImage page = whitePage(100, 100);
    const double inf = std::numeric_limits<double>::infinity();
    // In order: no selection, one starting beyond the right edge, zero width, negative width, NaN,
    // infinite width, and infinities whose right edge, -inf + inf, is itself NaN.
    const QList<QVariantMap> cases{
        {},
        {{"selection", QRectF(1.2, 0, 0.1, 1)}},
        {{"selection", QRectF(0.1, 0.1, 0, 0.5)}},
        {{"selection", QRectF(0.1, 0.1, -0.2, 0.5)}},
        {{"selection", QRectF(qQNaN(), 0.1, 0.2, 0.5)}},
        {{"selection", QRectF(0.1, 0.1, inf, 0.5)}},
        {{"selection", QRectF(-inf, -inf, inf, inf)}},
    };
    for (const QVariantMap& params : cases) {
        EXPECT_TRUE(applySelectionTool("selection-clear", page, params).isNull());
    }
    // Huge but finite values are clamped before rounding, never overflowed.
    EXPECT_EQ(changedArea(applySelectionTool("selection-mask", page, {{"selection", QRectF(0.5, -1e300, 1e300, 2e300)}})),
              QRect(50, 0, 50, 100));
    EXPECT_TRUE(applySelectionTool("selection-clear", QImage(), {{"selection", QRectF(0, 0, 1, 1)}}).isNull());
    // Ids are case-sensitive, and an unknown one gives the same null image as an unusable
    // selection.
    EXPECT_TRUE(applySelectionTool("Selection-clear", page, {{"selection", QRectF(0, 0, 1, 1)}}).isNull());
}

TEST(SelectionToolTest, DefaultColoursAndBlockSize)
{
    const QImage source = stripes(100, 100);
    const QVariantMap all{{"selection", QRectF(0, 0, 1, 1)}};
    // The source pixel at (40, 40) is (102, 102, 90), so neither default colour can match unless
    // it was painted.
    EXPECT_EQ(applySelectionTool("selection-clear", source, all).pixel(40, 40), qRgb(255, 255, 255));
    EXPECT_EQ(applySelectionTool("selection-mask", source, all).pixel(40, 40), qRgb(0, 0, 0));
    QVariantMap named = all;
    named["fill"] = QStringLiteral("#00ff00");
    EXPECT_EQ(applySelectionTool("selection-clear", source, named).pixel(40, 40), qRgb(0, 255, 0));

    const SelectionOps ops;
    EXPECT_EQ(applySelectionTool("selection-mosaic", source, all), ops.mosaicSelection(source, source.rect(), 12));
    QVariantMap one = all;
    one["blockSize"] = 1;
    EXPECT_EQ(applySelectionTool("selection-mosaic", source, one), ops.mosaicSelection(source, source.rect(), 2));
}
