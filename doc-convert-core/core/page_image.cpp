/*
 * Answers questions about a page raster's row length, pixel bytes and fitness for use. Whether the
 * borrowed pointer is set decides the byte source alike for the address, the count and the
 * presence test, so an address and a size taken from the same page belong together.
 */
#include "doc-convert-core/core/page_image.h"

namespace doc::convert {

int bytesPerPixel(int pixelFormat)
{
    switch (pixelFormat) {
    case Gray8:
        return 1;
    case Rgb24:
        return 3;
    case Rgba32:
    case Bgra32:
        return 4;
    default:
        return 0;
    }
}

std::size_t rowLength(const PageImage& page)
{
    if (page.stride >= 1) {
        return static_cast<std::size_t>(page.stride);
    }
    // A negative width would become a huge size in the cast below.
    if (page.width <= 0) {
        return 0;
    }
    // Width 100 in Rgb24 without a stride gives 300; an unknown format gives 0.
    return static_cast<std::size_t>(page.width) * static_cast<std::size_t>(bytesPerPixel(page.pixelFormat));
}

const uint8_t* pixelData(const PageImage& page)
{
    if (page.pixels != nullptr) {
        return page.pixels;
    }
    return page.ownedPixels.empty() ? nullptr : page.ownedPixels.data();
}

std::size_t pixelDataSize(const PageImage& page)
{
    return page.pixels != nullptr ? page.pixelBytes : page.ownedPixels.size();
}

bool isUsableForConversion(const PageImage& page)
{
    return page.width >= 1 && page.height >= 1 && page.dpiX > 0.0 && page.dpiY > 0.0;
}

bool hasPixelData(const PageImage& page)
{
    return page.pixels != nullptr ? page.pixelBytes != 0 : !page.ownedPixels.empty();
}

bool isCompletePageImage(const PageImage& page)
{
    return page.width > 0 && page.height > 0 && page.dpiX > 0.0 && page.dpiY > 0.0 && hasPixelData(page);
}

} // namespace doc::convert
