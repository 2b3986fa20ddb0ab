#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/line_crops.h"
#include "doc-convert-core/ocr/text_detector.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A page whose channels differ everywhere, in the given format; rows padded
// past their pixels, as a QImage pads them.
PageImage patternPage(int format, int width, int height)
{
    const int bpp = bytesPerPixel(format);
    PageImage page;
    page.width = width;
    page.height = height;
    page.dpiX = page.dpiY = 300.0;
    page.pixelFormat = format;
    page.stride = width * bpp + 3;
    page.ownedPixels.assign(static_cast<std::size_t>(page.stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = page.ownedPixels.data() + static_cast<std::size_t>(y) * page.stride + x * bpp;
            for (int c = 0; c < bpp; ++c) {
                pixel[c] = static_cast<uint8_t>((x * (7 + 5 * c) + y * (3 + 11 * c) + 40 * c) % 251);
            }
        }
    }
    return page;
}

TextRegion regionOf(std::vector<Point2d> quad)
{
    TextRegion region;
    double minX = quad.front().x, maxX = minX, minY = quad.front().y, maxY = minY;
    for (const Point2d& p : quad) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    region.x = minX;
    region.y = minY;
    region.width = maxX - minX;
    region.height = maxY - minY;
    region.quad = std::move(quad);
    return region;
}

// The line check cuts its pieces from the page's own pixels and converts
// only them: for every pixel format they must be the pieces of the page
// converted whole, channel for channel. A low piece is sampled cubically, a
// tall one bilinearly, one without corners cut as a box, one over the edge
// filled with white.
TEST(PageRasterTest, PiecesCutInPlaceMatchThePageConvertedWhole)
{
    const std::vector<TextRegion> regions = {
        regionOf({{40.5, 30.2}, {260.7, 36.9}, {259.1, 60.4}, {39.2, 54.0}}),
        regionOf({{100.0, 90.0}, {180.3, 95.1}, {176.8, 190.6}, {97.4, 186.0}}),
        [] {
            TextRegion box = regionOf({{12.0, 150.0}, {120.0, 150.0}, {120.0, 170.0}, {12.0, 170.0}});
            box.quad.clear();
            return box;
        }(),
        regionOf({{250.0, 180.0}, {330.0, 184.0}, {329.0, 215.0}, {249.0, 211.0}}),
    };
    for (const int format : {Gray8, Rgb24, Rgba32, Bgra32}) {
        SCOPED_TRACE("format " + std::to_string(format));
        const PageImage page = patternPage(format, 300, 220);
        const cv::Mat inPlace = pageImageInPlace(page);
        ASSERT_FALSE(inPlace.empty());
        EXPECT_EQ(inPlace.data, pixelData(page)); // borrowed, not copied
        const cv::Mat whole = pageImageToRgbMat(page);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const cv::Mat expected = cropTextRegion(whole, regions[i]);
            const cv::Mat piece = rgbOfPiece(cropTextRegion(inPlace, regions[i]), format);
            ASSERT_FALSE(expected.empty()) << i;
            ASSERT_EQ(piece.type(), CV_8UC3) << i;
            ASSERT_EQ(piece.size(), expected.size()) << i;
            EXPECT_EQ(cv::norm(piece, expected, cv::NORM_INF), 0.0) << i;
        }
    }
    // Bytes short of the last row, or an unknown format: nothing in place.
    PageImage shortPage = patternPage(Rgb24, 40, 30);
    shortPage.ownedPixels.resize(shortPage.ownedPixels.size() - shortPage.stride);
    EXPECT_TRUE(pageImageInPlace(shortPage).empty());
    PageImage unknown = patternPage(Rgb24, 40, 30);
    unknown.pixelFormat = 9;
    EXPECT_TRUE(pageImageInPlace(unknown).empty());
}

} // namespace
} // namespace doc::convert
