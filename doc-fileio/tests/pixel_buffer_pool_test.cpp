#include "doc-fileio/assets/pixel_buffer_pool.h"

#include <gtest/gtest.h>

#include <memory>

using doc::fileio::PixelBufferPool;

// A page finished with lends its memory to the next page of its size, and
// nothing of the old page but the pixel memory goes with it.
TEST(PixelBufferPool, ReleasedPagesLendTheirMemoryToTheNextOfTheirSize)
{
    const auto pool = std::make_shared<PixelBufferPool>(2, std::size_t(1) << 30);
    const QSize size(64, 48);
    const uchar* first = nullptr;
    {
        QImage page = pool->image(size, QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        first = page.constBits();
        page.setDotsPerMeterX(11811);
        page.setText(QStringLiteral("Note"), QStringLiteral("old"));
        const QImage copy = page;
        page = QImage();
        EXPECT_EQ(pool->idleBytes(), 0U) << "a copy still holds the pixels";
    }
    EXPECT_EQ(pool->idleBytes(), std::size_t(64) * 48 * 4);

    QImage again = pool->image(size, QImage::Format_RGB32);
    EXPECT_EQ(again.constBits(), first);
    EXPECT_EQ(pool->idleBytes(), 0U);
    EXPECT_TRUE(again.textKeys().isEmpty());
    EXPECT_NE(again.dotsPerMeterX(), 11811);
    // Writing to the lent page stays in it; a copy made before is its own.
    again.fill(Qt::red);
    const QImage kept = again;
    again.setPixel(0, 0, qRgb(0, 0, 255));
    EXPECT_EQ(kept.pixel(0, 0), qRgb(255, 0, 0));

    // Another size gets memory of its own.
    const QImage other = pool->image(QSize(32, 48), QImage::Format_RGB32);
    EXPECT_NE(other.constBits(), first);
}

TEST(PixelBufferPool, KeepsNoMoreThanItsLimitsAndOutlivesNobody)
{
    auto pool = std::make_shared<PixelBufferPool>(2, std::size_t(64) * 48 * 4 * 2);
    {
        QImage pages[] = {pool->image(QSize(64, 48), QImage::Format_RGB32),
                          pool->image(QSize(64, 48), QImage::Format_RGB32),
                          pool->image(QSize(64, 48), QImage::Format_RGB32)};
    }
    EXPECT_EQ(pool->idleBytes(), std::size_t(64) * 48 * 4 * 2);
    {
        const QImage big = pool->image(QSize(64, 96), QImage::Format_RGB32);
    }
    EXPECT_LE(pool->idleBytes(), std::size_t(64) * 48 * 4 * 2) << "the oldest idle buffers make room";

    // Lines with padding are not pooled: stale bytes would sit in them.
    EXPECT_TRUE(pool->image(QSize(33, 10), QImage::Format_Grayscale8).isNull());
    EXPECT_FALSE(pool->image(QSize(36, 10), QImage::Format_Grayscale8).isNull());
    EXPECT_TRUE(pool->image(QSize(0, 10), QImage::Format_RGB32).isNull());

    // A page may outlive the pool that lent it its memory.
    QImage survivor = pool->image(QSize(64, 48), QImage::Format_RGB32);
    survivor.fill(Qt::green);
    const std::weak_ptr<PixelBufferPool> weak = pool;
    pool.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(survivor.pixel(63, 47), qRgb(0, 255, 0));
}
