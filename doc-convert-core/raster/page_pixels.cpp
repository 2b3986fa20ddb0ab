/*
 * Converts between page rasters and OpenCV matrices and takes simple measurements from masks and
 * grey images. The page readers get stride, data pointer and byte count from the same accessors
 * and check them before touching pixels, so short or missing data gives an empty result or white
 * pixels. Colour decoding for single pixels and copied regions goes through decodePixel, while the
 * grey conversion leaves it to OpenCV. medianGrey is a special case of greyAtShare, which works
 * from a histogram.
 */
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace doc::convert {

// The statistics must hold 32-bit ints, one row per label. OpenCV keeps row 0 for the background,
// so real pieces start at label 1.
cv::Rect componentBox(const cv::Mat& stats, int label)
{
    return {stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
            stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT)};
}

// With inked rows 1, 2, 3 and 5 and `shortest` 2, the result is {1, 4}; the run at row 5 is one
// row tall and is dropped.
std::vector<std::pair<int, int>> inkedRowRuns(const cv::Mat& mask, int shortest)
{
    std::vector<std::pair<int, int>> runs;
    if (mask.empty()) {
        return runs;
    }
    cv::Mat rows;
    // Reducing along dimension 1 leaves one column with each row's maximum, so a single nonzero
    // pixel marks its row as inked.
    cv::reduce(mask, rows, 1, cv::REDUCE_MAX);
    for (int y = 0; y < rows.rows;) {
        if (rows.at<std::uint8_t>(y, 0) == 0) {
            ++y;
            continue;
        }
        const int from = y;
        // The bound is tested first because a run touching the bottom edge ends at rows.rows,
        // where there is no row to read.
        while (y < rows.rows && rows.at<std::uint8_t>(y, 0) != 0) {
            ++y;
        }
        if (y - from >= shortest) {
            runs.emplace_back(from, y);
        }
    }
    return runs;
}

namespace {

// The caller must have checked that a whole pixel is readable at `bytes` and that the format is
// known. Grey is repeated in the three channels, and a fourth byte is ignored.
RgbPixel decodePixel(const uint8_t* bytes, int pixelFormat)
{
    switch (pixelFormat) {
    case Gray8:
        return {bytes[0], bytes[0], bytes[0]};
    case Bgra32:
        return {bytes[2], bytes[1], bytes[0]};
    default:
        return {bytes[0], bytes[1], bytes[2]};
    }
}

} // namespace

std::optional<RgbPixel> readPagePixel(const PageImage& page, int px, int py)
{
    const int bpp = bytesPerPixel(page.pixelFormat);
    // Negative coordinates must be refused before the conversion to size_t below, which would turn
    // them into huge offsets.
    if (px < 0 || py < 0 || bpp == 0 || px >= page.width || py >= page.height) {
        return std::nullopt;
    }
    const std::size_t stride = rowLength(page);
    const uint8_t* data = pixelData(page);
    if (stride == 0 || data == nullptr) {
        return std::nullopt;
    }
    const std::size_t offset = static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px) * bpp;
    // The whole pixel must fit, not just its first byte: a 3-byte pixel at offset 298 of 300 bytes
    // would end at 301.
    if (offset + static_cast<std::size_t>(bpp) > pixelDataSize(page)) {
        return std::nullopt;
    }
    return decodePixel(data + offset, page.pixelFormat);
}

std::string formatHexColor(int r, int g, int b)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const int channel : {r, g, b}) {
        // Clamping keeps both digit indexes within 0..15: 300 becomes FF, -5 becomes 00 and 10
        // becomes 0A.
        const int value = std::clamp(channel, 0, 255);
        text.push_back(kDigits[value >> 4]);
        text.push_back(kDigits[value & 15]);
    }
    return text;
}

PageImage rgbPageImage(const cv::Mat& rgb, const PageImage& page, double scale, const std::string& suffix)
{
    const int width = rgb.cols;
    const int height = rgb.rows;
    PageImage raster;
    raster.pageIndex = page.pageIndex;
    raster.width = width;
    raster.height = height;
    raster.dpiX = page.dpiX * scale;
    raster.dpiY = page.dpiY * scale;
    // Pixels divided by dots per inch, times 72 points per inch: 1700 pixels at 200 dpi give 612
    // points. Without a positive resolution the size is 0, which avoids the division.
    raster.widthPt = raster.dpiX > 0.0 ? width / raster.dpiX * 72.0 : 0.0;
    raster.heightPt = raster.dpiY > 0.0 ? height / raster.dpiY * 72.0 : 0.0;
    raster.pixelFormat = Rgb24;
    raster.stride = 3 * width;
    raster.sourceId = page.sourceId + suffix;
    raster.ownedPixels.resize(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(height));
    // Matrix rows may be padded or belong to a larger image, while the raster's rows are packed,
    // so they are copied one by one.
    for (int row = 0; row < height; ++row) {
        std::memcpy(raster.ownedPixels.data() + static_cast<std::size_t>(row) * raster.stride, rgb.ptr<uint8_t>(row),
                    static_cast<std::size_t>(raster.stride));
    }
    return raster;
}

cv::Mat copyPageRegionRgb(const PageImage& page, int left, int top, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    cv::Mat raster(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
    const int bpp = bytesPerPixel(page.pixelFormat);
    const std::size_t stride = rowLength(page);
    const uint8_t* data = pixelData(page);
    const std::size_t size = pixelDataSize(page);
    if (bpp == 0 || stride == 0 || data == nullptr) {
        return raster;
    }

    // Only the part of the rectangle inside the page can hold pixels; within
    // a row, the readable pixels are a prefix bounded by the data size.
    const int firstCol = std::max(left, 0);
    // The sum is taken in 64 bits so that it cannot overflow int. With left -2, width 10 and a
    // page 5 wide, page columns 0..4 land in output columns 2..6 and the others stay white.
    const int endCol = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(left) + width, page.width));
    const int firstRow = std::max(top, 0);
    const int endRow = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(top) + height, page.height));
    for (int py = firstRow; py < endRow; ++py) {
        const std::size_t rowStart = static_cast<std::size_t>(py) * stride;
        // Later rows start further on still, so the copy can stop; going on would also make the
        // unsigned subtraction below wrap.
        if (rowStart >= size) {
            break;
        }
        const std::size_t available = (size - rowStart) / static_cast<std::size_t>(bpp);
        const int rowEnd = static_cast<int>(std::min<int64_t>(endCol, static_cast<int64_t>(std::min<std::size_t>(
                                                                          available, static_cast<std::size_t>(page.width)))));
        uint8_t* out = raster.ptr<uint8_t>(py - top) + static_cast<std::size_t>(firstCol - left) * 3;
        const uint8_t* in = data + rowStart + static_cast<std::size_t>(firstCol) * bpp;
        for (int px = firstCol; px < rowEnd; ++px, in += bpp, out += 3) {
            const RgbPixel pixel = decodePixel(in, page.pixelFormat);
            out[0] = pixel.r;
            out[1] = pixel.g;
            out[2] = pixel.b;
        }
    }
    return raster;
}

cv::Mat pageGreyImage(const PageImage& page, const cv::Rect& part)
{
    const int bpp = bytesPerPixel(page.pixelFormat);
    // The negated comparisons also reject a resolution that is not a number.
    if (page.width <= 0 || page.height <= 0 || !(page.dpiX > 0.0) || !(page.dpiY > 0.0) || bpp == 0 ||
        !hasPixelData(page)) {
        return {};
    }
    const std::size_t stride = rowLength(page);
    const uint64_t rowBytes = static_cast<uint64_t>(bpp) * static_cast<uint64_t>(page.width);
    // The last row needs its pixels but not its padding: 10 pixels of 3 bytes, stride 32 and
    // height 4 need 30 + 3 * 32 = 126 bytes.
    const uint64_t needed = rowBytes + static_cast<uint64_t>(stride) * static_cast<uint64_t>(page.height - 1);
    // A row shorter than its pixels would make OpenCV throw, or read the
    // next row's bytes.
    if (stride == 0 || stride < rowBytes || pixelDataSize(page) < needed) {
        return {};
    }
    auto* data = const_cast<uint8_t*>(pixelData(page));
    // Indexed by the numeric pixelFormat, so the order depends on that enum's values.
    static constexpr int kTypes[] = {0, CV_8UC1, CV_8UC3, CV_8UC4, CV_8UC4};
    const cv::Mat whole(page.height, page.width, kTypes[page.pixelFormat], data, stride);
    // A part that overhangs the page is cut to it, so the result can be smaller than asked for and
    // starts at the clipped corner.
    const cv::Rect area = part.empty() ? cv::Rect(0, 0, page.width, page.height)
                                       : part & cv::Rect(0, 0, page.width, page.height);
    if (area.empty()) {
        return {};
    }
    const cv::Mat view = whole(area);
    cv::Mat grey;
    switch (page.pixelFormat) {
    case Gray8:
        // This shares the page's bytes, so the page's pixels must outlive the result, and writing
        // to it would change the page.
        return view;
    case Rgb24:
        cv::cvtColor(view, grey, cv::COLOR_RGB2GRAY);
        break;
    case Rgba32:
        cv::cvtColor(view, grey, cv::COLOR_RGBA2GRAY);
        break;
    default:
        cv::cvtColor(view, grey, cv::COLOR_BGRA2GRAY);
        break;
    }
    return grey;
}

int medianGrey(const cv::Mat& grey, int below, const cv::Mat& mask, int step)
{
    return greyAtShare(grey, 0.5, below, mask, step);
}

// An even count gives the lower middle value at share 0.5: for 10, 20, 30, 40 the running count
// reaches 2 at 20.
int greyAtShare(const cv::Mat& grey, double share, int below, const cv::Mat& mask, int step)
{
    int histogram[256] = {};
    int count = 0;
    const int limit = std::clamp(below, 0, 256);
    // A step of zero would keep the loops from advancing.
    step = std::max(step, 1);
    for (int y = 0; y < grey.rows; y += step) {
        const std::uint8_t* row = grey.ptr<std::uint8_t>(y);
        const std::uint8_t* on = mask.empty() ? nullptr : mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < grey.cols; x += step) {
            if (row[x] < limit && (on == nullptr || on[x] != 0)) {
                ++histogram[row[x]];
                ++count;
            }
        }
    }
    // Without the count test an empty selection would satisfy 0 >= 0 and return 0 instead of -1.
    for (int value = 0, seen = 0; value < limit && count > 0; ++value) {
        seen += histogram[value];
        if (seen >= share * count) {
            return value;
        }
    }
    return -1;
}

} // namespace doc::convert
