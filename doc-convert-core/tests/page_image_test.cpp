/*
 * Pins down the contract of the page raster struct: its defaults, who keeps borrowed pixels alive
 * across copies, how row length follows from format and stride, and what makes a page usable for
 * conversion.
 */
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/positioned_text.h"

#include <gtest/gtest.h>

#include <memory>

namespace doc::convert {
namespace {

TEST(PageImageTest, DefaultPageIsEmptyAt300DpiAndNotUsable)
{
    const PageImage page;
    EXPECT_EQ(page.width, 0);
    EXPECT_EQ(page.height, 0);
    EXPECT_EQ(page.dpiX, 300.0);
    EXPECT_EQ(page.dpiY, 300.0);
    EXPECT_EQ(page.pixelFormat, 0);
    EXPECT_EQ(pixelData(page), nullptr);
    EXPECT_TRUE(page.sourceId.empty());
    EXPECT_FALSE(isUsableForConversion(page));

    const PositionedTextPage textPage;
    EXPECT_EQ(textPage.image.dpiX, 300.0);
    EXPECT_TRUE(textPage.lines.empty());
}

TEST(PageImageTest, CopyOfBorrowedPixelsKeepsTheOwnerAlive)
{
    auto buffer = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    // The weak pointer watches the buffer without keeping it alive, so it can tell whether some
    // page still does.
    std::weak_ptr<std::vector<uint8_t>> watch = buffer;

    auto original = std::make_unique<PageImage>();
    original->width = 2;
    original->height = 1;
    original->pixelFormat = Rgb24;
    original->pixels = buffer->data();
    original->pixelBytes = buffer->size();
    original->pixelOwner = buffer;
    // One owned byte is set beside six borrowed ones; the size of 6 expected below shows the
    // borrowed pixels take precedence.
    original->ownedPixels = {9};
    original->sourceId = "scan";
    buffer.reset();

    const PageImage copy = *original;
    original.reset();

    // Both the local pointer and the original page are gone, so only the copy's pixelOwner can
    // hold the buffer. Stops here on failure, before a dangling pixel is read.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(pixelDataSize(copy), 6u);
    EXPECT_EQ(pixelData(copy)[5], 6);
    EXPECT_EQ(copy.ownedPixels, std::vector<uint8_t>{9});
    EXPECT_EQ(copy.sourceId, "scan");
}

TEST(PageImageTest, RowLengthAndBytesPerPixel)
{
    struct Case {
        int format;
        int stride;
        int width;
        std::size_t rowBytes;
    };
    // A positive stride wins over the packed width (64, not 5 * 4 = 20), zero or negative falls
    // back to it (7 * 1 = 7), and the unknown format 9 gives 0.
    const Case cases[] = {
        {Rgb24, 0, 100, 300}, {Gray8, -4, 7, 7}, {Rgba32, 0, 5, 20}, {Bgra32, 64, 5, 64}, {9, 0, 5, 0},
    };
    for (const Case& c : cases) {
        PageImage page;
        page.pixelFormat = c.format;
        page.stride = c.stride;
        page.width = c.width;
        EXPECT_EQ(rowLength(page), c.rowBytes) << "format " << c.format << " stride " << c.stride;
    }
}

TEST(PageImageTest, UsableNeedsPositiveSizeAndResolution)
{
    PageImage page;
    page.width = 10;
    page.height = 10;
    // No pixels or format are set, so size and the default resolution alone decide.
    EXPECT_TRUE(isUsableForConversion(page));
    page.dpiY = 0;
    EXPECT_FALSE(isUsableForConversion(page));
    // Restored so that the zero width is the only reason left to refuse.
    page.dpiY = 72;
    page.width = 0;
    EXPECT_FALSE(isUsableForConversion(page));
}

} // namespace
} // namespace doc::convert
