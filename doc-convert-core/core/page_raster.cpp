/*
 * Turns page pixels into OpenCV matrices, either as headers over the page's own bytes or as fresh
 * RGB copies. The page functions gather address, size, stride and pixel width into one
 * PixelSource, test it against the page's geometry, then wrap or copy. A wrapped matrix owns
 * nothing, so the page's bytes must stay alive and unmoved while it is used.
 */
#include "doc-convert-core/core/page_raster.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace doc::convert {

namespace {

struct PixelSource {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t stride = 0;
    int bpp = 0;
};

PixelSource pixelSource(const PageImage& page)
{
    PixelSource source;
    source.bpp = bytesPerPixel(page.pixelFormat);
    source.data = pixelData(page);
    source.size = source.data != nullptr ? pixelDataSize(page) : 0;
    // Callers rule out a width of 0 or less first, as a negative one would wrap to a huge stride
    // here.
    source.stride = page.stride > 0 ? static_cast<std::size_t>(page.stride)
                                    : static_cast<std::size_t>(page.width) * static_cast<std::size_t>(source.bpp);
    return source;
}

// Bytes needed for every row: stride x (height - 1) + width x bpp.
std::size_t requiredBytes(const PageImage& page, const PixelSource& source)
{
    // The last row needs no padding: width 10 in Rgb24 with stride 32 and height 3 takes 32 x 2 +
    // 30 = 94 bytes, not 96.
    return source.stride * static_cast<std::size_t>(page.height - 1) +
           static_cast<std::size_t>(page.width) * static_cast<std::size_t>(source.bpp);
}

bool canWrapRgb24(const PageImage& page, const PixelSource& source)
{
    return page.pixelFormat == Rgb24 && source.data != nullptr &&
           source.stride >= static_cast<std::size_t>(page.width) * 3 && source.size >= requiredBytes(page, source);
}

cv::Mat wrapRgb24(const PageImage& page, const PixelSource& source)
{
    // cv::Mat takes only a non-const pointer; writing to the result would change the page itself.
    return cv::Mat(page.height, page.width, CV_8UC3, const_cast<uint8_t*>(source.data), source.stride);
}

// Copies every pixel whose bytes lie wholly inside the data into a raster prefilled by the caller.
void copyPixels(const PageImage& page, const PixelSource& source, cv::Mat& out)
{
    if (source.data == nullptr || source.bpp == 0) {
        return;
    }
    const auto bpp = static_cast<std::size_t>(source.bpp);
    for (int row = 0; row < page.height; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * source.stride;
        // Later rows start further on still, and the subtraction below would wrap around if it ran
        // past the end.
        if (rowStart >= source.size) {
            break;
        }
        // The division drops a pixel cut off by the end of the data: 10 bytes left in Rgb24 give 3
        // pixels, and the rest of the row keeps what the raster held.
        const std::size_t available = (source.size - rowStart) / bpp;
        const int columns = static_cast<int>(std::min<std::size_t>(available, static_cast<std::size_t>(page.width)));
        const uint8_t* in = source.data + rowStart;
        uint8_t* dst = out.ptr<uint8_t>(row);
        switch (page.pixelFormat) {
        case Gray8:
            for (int c = 0; c < columns; ++c, dst += 3) {
                dst[0] = dst[1] = dst[2] = in[c];
            }
            break;
        case Rgb24:
            std::memcpy(dst, in, static_cast<std::size_t>(columns) * 3);
            break;
        case Rgba32:
            for (int c = 0; c < columns; ++c, dst += 3, in += 4) {
                dst[0] = in[0], dst[1] = in[1], dst[2] = in[2];
            }
            break;
        case Bgra32:
            for (int c = 0; c < columns; ++c, dst += 3, in += 4) {
                // Red and blue change places; alpha is dropped, not blended, as for Rgba32.
                dst[0] = in[2], dst[1] = in[1], dst[2] = in[0];
            }
            break;
        default:
            return;
        }
    }
}

} // namespace

cv::Mat pageImageToRgbRaster(const PageImage& page)
{
    if (page.width <= 0 || page.height <= 0) {
        return {};
    }
    const PixelSource source = pixelSource(page);
    if (canWrapRgb24(page, source)) {
        return wrapRgb24(page, source);
    }
    cv::Mat raster(page.height, page.width, CV_8UC3, cv::Scalar(255, 255, 255));
    copyPixels(page, source, raster);
    return raster;
}

cv::Mat pageImageToRgbMat(const PageImage& page)
{
    // The format values run from 1 to 4 without a gap, so the two comparisons leave only formats
    // with a known pixel size.
    if (!isUsableForConversion(page) || page.pixelFormat < Gray8 || page.pixelFormat > Bgra32) {
        return {};
    }
    const PixelSource source = pixelSource(page);
    if (source.stride == 0 || source.data == nullptr || source.size == 0 || source.size < requiredBytes(page, source)) {
        return {};
    }
    if (canWrapRgb24(page, source)) {
        return wrapRgb24(page, source);
    }
    // Also RGB24 rows shorter than their width: copying keeps the matrix valid.
    cv::Mat raster(page.height, page.width, CV_8UC3);
    // The raster starts uninitialised; the size check above guarantees that each row has its full
    // width of bytes, so every pixel gets written.
    copyPixels(page, source, raster);
    return raster;
}

cv::Mat pageImageInPlace(const PageImage& page)
{
    if (!isUsableForConversion(page) || page.pixelFormat < Gray8 || page.pixelFormat > Bgra32) {
        return {};
    }
    const PixelSource source = pixelSource(page);
    // Nothing is copied here, so a stride shorter than a row yields an empty matrix, where
    // pageImageToRgbMat falls back to copying.
    if (source.stride == 0 || source.data == nullptr || source.size < requiredBytes(page, source) ||
        source.stride < static_cast<std::size_t>(page.width) * static_cast<std::size_t>(source.bpp)) {
        return {};
    }
    return cv::Mat(page.height, page.width, CV_8UC(source.bpp), const_cast<uint8_t*>(source.data), source.stride);
}

// The format must be that of the page the piece was cut from, since four channels alone do not
// tell Rgba32 from Bgra32. An Rgb24 piece comes back sharing its pixels; the other formats get
// memory of their own.
cv::Mat rgbOfPiece(const cv::Mat& piece, int pixelFormat)
{
    if (piece.empty()) {
        return {};
    }
    cv::Mat rgb;
    switch (pixelFormat) {
    case Gray8:
        cv::cvtColor(piece, rgb, cv::COLOR_GRAY2RGB);
        return rgb;
    case Rgb24:
        return piece;
    case Rgba32:
        cv::cvtColor(piece, rgb, cv::COLOR_RGBA2RGB);
        return rgb;
    case Bgra32:
        cv::cvtColor(piece, rgb, cv::COLOR_BGRA2RGB);
        return rgb;
    default:
        return {};
    }
}

} // namespace doc::convert
