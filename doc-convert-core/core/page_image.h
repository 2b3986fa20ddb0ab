#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace doc::convert {

enum PixelFormat : int {
    Gray8 = 1,
    Rgb24 = 2,
    Rgba32 = 3,
    Bgra32 = 4,
};

// One page raster exchanged between the conversion runtime and its engines.
// Pixels are either owned (ownedPixels) or borrowed (pixels/pixelBytes, kept
// alive by pixelOwner); borrowed pixels win when the pointer is set. The
// implicit copy shares the owner and the borrowed pointer and duplicates the
// owned bytes, which is exactly the sharing rule callers rely on.
struct PageImage {
    int pageIndex = 0;
    int width = 0;
    int height = 0;
    double widthPt = 0.0;
    double heightPt = 0.0;
    double dpiX = 300.0;
    double dpiY = 300.0;
    int pixelFormat = 0;
    int stride = 0;
    std::vector<uint8_t> ownedPixels;
    std::shared_ptr<const void> pixelOwner;
    const uint8_t* pixels = nullptr;
    std::size_t pixelBytes = 0;
    std::string sourceId;
};

// 1, 3, 4, 4 for the four pixel formats; 0 for anything else.
int bytesPerPixel(int pixelFormat);

// stride when it is at least 1, else width x bytes per pixel.
std::size_t rowLength(const PageImage& page);

// The bytes that describe the pixels: the borrowed ones when set, else the owned ones.
const uint8_t* pixelData(const PageImage& page);
std::size_t pixelDataSize(const PageImage& page);

// Width, height and both resolutions positive.
bool isUsableForConversion(const PageImage& page);

// Borrowed bytes when the pointer is set (and then only a non-zero count
// counts), else owned bytes.
bool hasPixelData(const PageImage& page);

// Width, height and both resolutions positive, and pixel data present: an
// image that can be encoded or measured.
bool isCompletePageImage(const PageImage& page);

} // namespace doc::convert
