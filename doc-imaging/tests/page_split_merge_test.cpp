/*
 * Cuts a page image in two along a guide and joins two images into one, using small flat-coloured
 * images made in memory. Both operations can also fill a GeometryMapping passed by pointer, so the
 * tests compare returned sizes and pixels with the source rectangles and offsets recorded there.
 * Refused input shows as an empty list or a null image, together with an invalid mapping.
 */
#include "doc-imaging/tools/page_split_merge.h"

#include <gtest/gtest.h>

using namespace doc::imaging;

namespace {

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

} // namespace

TEST(PageSplitTest, CutsAlongTheGuide)
{
    const QImage source = filled(300, 200, Qt::gray, QImage::Format_RGB888);
    GeometryMapping mapping;
    const QList<QImage> pieces = splitPageImage(source, Qt::Horizontal, 120, &mapping);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].size(), QSize(120, 200));
    EXPECT_EQ(pieces[1].size(), QSize(180, 200));
    EXPECT_EQ(pieces[0].format(), QImage::Format_RGB888);
    ASSERT_TRUE(mapping.isValid());
    EXPECT_EQ(mapping.kind, GeometryKind::Structure);
    EXPECT_EQ(mapping.pieces[0].sourceRect, QRectF(0, 0, 120, 200));
    EXPECT_EQ(mapping.pieces[1].sourceRect, QRectF(120, 0, 180, 200));

    // A guide at 1 still cuts: the first piece is a single row and the other 199 rows start at y =
    // 1. The mapping from the first cut is passed again and must be overwritten.
    const QList<QImage> stacked = splitPageImage(source, Qt::Vertical, 1, &mapping);
    ASSERT_EQ(stacked.size(), 2);
    EXPECT_EQ(stacked[0].size(), QSize(300, 1));
    EXPECT_EQ(mapping.pieces[1].sourceRect, QRectF(0, 1, 300, 199));
}

TEST(PageSplitTest, RefusesGuidesOnTheEdges)
{
    const QImage source = filled(300, 200, Qt::gray);
    const struct {
        int orientation;
        int position;
    } cases[] = {{Qt::Horizontal, 0}, {Qt::Horizontal, 300}, {Qt::Vertical, 200}, {Qt::Vertical, -5}};
    for (const auto& c : cases) {
        // Starts from a filled-in mapping, so a refused cut has to invalidate what the caller
        // passed in.
        GeometryMapping mapping = GeometryMapping::identity(QSizeF(1, 1));
        EXPECT_TRUE(splitPageImage(source, c.orientation, c.position, &mapping).isEmpty()) << c.position;
        EXPECT_FALSE(mapping.isValid());
    }
    EXPECT_TRUE(splitPageImage(QImage(), Qt::Horizontal, 10).isEmpty());
}

TEST(PageMergeTest, CentresAcrossTheJoint)
{
    const QImage first = filled(100, 50, Qt::red, QImage::Format_RGB888);
    const QImage second = filled(80, 70, Qt::blue, QImage::Format_Grayscale8);
    GeometryMapping mapping;
    const QImage sideBySide = mergePageImages(first, second, Qt::Horizontal, &mapping);
    ASSERT_EQ(sideBySide.size(), QSize(180, 70));
    EXPECT_EQ(sideBySide.format(), QImage::Format_ARGB32_Premultiplied);
    // The canvas takes the larger height, 70, so the 50-high first image sits (70 - 50) / 2 = 10
    // rows down.
    EXPECT_EQ(mapping.pieces[0].resultOffset, QPointF(0, 10));
    EXPECT_EQ(mapping.pieces[1].resultOffset, QPointF(100, 0));
    // Row 5 lies in the white band above the first image, which covers rows 10 to 59.
    EXPECT_EQ(sideBySide.pixel(50, 5), qRgb(255, 255, 255));
    EXPECT_EQ(sideBySide.pixel(50, 30), qRgb(255, 0, 0));
    EXPECT_TRUE(mapping.isValid());

    const QImage stacked = mergePageImages(first, second, Qt::Vertical, &mapping);
    EXPECT_EQ(stacked.size(), QSize(100, 120));
    EXPECT_EQ(mapping.pieces[0].resultOffset, QPointF(0, 0));
    EXPECT_EQ(mapping.pieces[1].resultOffset, QPointF(10, 50));

    // The half of 21 rounds down.
    mergePageImages(first, filled(80, 71, Qt::blue), Qt::Horizontal, &mapping);
    EXPECT_EQ(mapping.pieces[0].resultOffset, QPointF(0, 10));

    // The mapping still describes the previous merge here, and a failed one must not leave it
    // valid.
    EXPECT_TRUE(mergePageImages(first, QImage(), Qt::Horizontal, &mapping).isNull());
    EXPECT_FALSE(mapping.isValid());
}
