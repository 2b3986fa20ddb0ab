/*
 * Checks how page pixels are read, copied as regions, cropped to a table's box and turned into the
 * scaled, normalised input for table structure. Most pages are gradients whose colour encodes the
 * pixel's own position, so a wrong offset, stride or channel order shows up as a wrong colour. The
 * checks build on each other: single pixel reads are held to literal values first, then serve as
 * the reference for whole region copies. The crop test uses the same gradient to see where a crop
 * began, while the last test works on plain OpenCV images.
 */
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/table_region_raster.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doc::convert {
namespace {

using testing::fillRect;
using testing::solidPage;

// A page whose pixel (x, y) has the colour (x, y, x + y) in every format.
PageImage gradientPage(int width, int height, int format)
{
    PageImage page = solidPage(width, height, format, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts would wrap from 256 on; the largest page here, 100 x 60, reaches x + y =
            // 158, so its values stay exact.
            fillRect(page, x, y, 1, 1, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y));
        }
    }
    return page;
}

TEST(PagePixelTest, FormatsAndBounds)
{
    struct Case {
        int format;
        RgbPixel expected;
    };
    // The grey page reads back x in all three channels, 7 at (7, 3), so it tells columns apart but
    // not rows.
    const Case cases[] = {
        {Gray8, {7, 7, 7}}, {Rgb24, {7, 3, 10}}, {Rgba32, {7, 3, 10}}, {Bgra32, {7, 3, 10}},
    };
    for (const Case& c : cases) {
        const PageImage page = gradientPage(12, 6, c.format);
        const auto pixel = readPagePixel(page, 7, 3);
        ASSERT_TRUE(pixel.has_value()) << c.format;
        EXPECT_EQ(pixel->r, c.expected.r) << c.format;
        EXPECT_EQ(pixel->g, c.expected.g) << c.format;
        EXPECT_EQ(pixel->b, c.expected.b) << c.format;
        EXPECT_FALSE(readPagePixel(page, -1, 0)) << c.format;
        // Width and height are the first coordinates outside: the last readable pixel of this page
        // is (11, 5).
        EXPECT_FALSE(readPagePixel(page, 12, 0)) << c.format;
        EXPECT_FALSE(readPagePixel(page, 0, 6)) << c.format;
    }

    PageImage unknown = gradientPage(12, 6, Rgb24);
    unknown.pixelFormat = 5;
    // Pixel (1, 1) lies inside the page and its data is there, so only the unknown format can make
    // the read fail.
    EXPECT_FALSE(readPagePixel(unknown, 1, 1));

    // The last row is one byte short: its last pixel cannot be read.
    PageImage shortData = gradientPage(12, 6, Rgb24);
    // A packed row is 12 x 3 = 36 bytes, 216 in all. With 215 left, pixel (10, 5) still has its
    // bytes 210 to 212, but (11, 5) needs 213 to 215.
    shortData.ownedPixels.pop_back();
    EXPECT_TRUE(readPagePixel(shortData, 10, 5));
    EXPECT_FALSE(readPagePixel(shortData, 11, 5));

    // Borrowed pixels win over owned ones.
    PageImage borrowed = solidPage(2, 1, Gray8, 0, 0, 0);
    // The page holds only a pointer to these bytes, so they must outlive it. The owned pixels are
    // all 0, so reading 50 shows which source was used.
    static const uint8_t bytes[2] = {40, 50};
    borrowed.pixels = bytes;
    borrowed.pixelBytes = 2;
    EXPECT_EQ(readPagePixel(borrowed, 1, 0)->r, 50);
}

TEST(PagePixelTest, RegionCopyMatchesSinglePixelReads)
{
    struct Case {
        const char* name;
        int format;
        int dropBytes;
        int stride; // 0 keeps the packed stride
        int left, top, width, height;
    };
    // Dropping 37 bytes from the 33 x 21 four-byte page leaves 95 of the last row's 132: 23 whole
    // pixels and three bytes of the next. The padded case copies columns 5 to 34, so columns 33
    // and 34 fall on padding bytes, which must come out white and not as the zeros stored there.
    const Case cases[] = {
        {"inside", Rgb24, 0, 0, 3, 2, 20, 10},
        {"over every edge", Bgra32, 0, 0, -4, -3, 40, 30},
        {"short pixel data", Rgba32, 37, 0, 0, 0, 33, 21},
        {"padded stride", Gray8, 0, 40, 5, 5, 30, 15},
        {"wholly outside", Rgb24, 0, 0, 40, 0, 5, 5},
    };
    for (const Case& c : cases) {
        PageImage page = gradientPage(33, 21, c.format);
        if (c.stride > 0) {
            std::vector<uint8_t> padded(static_cast<std::size_t>(c.stride) * page.height, 0);
            for (int y = 0; y < page.height; ++y) {
                std::copy_n(page.ownedPixels.begin() + y * page.stride, page.stride, padded.begin() + y * c.stride);
            }
            page.ownedPixels = std::move(padded);
            page.stride = c.stride;
        }
        // Bytes are dropped after any new stride is applied, so they come off the end of the final
        // layout.
        page.ownedPixels.resize(page.ownedPixels.size() - static_cast<std::size_t>(c.dropBytes));

        const cv::Mat raster = copyPageRegionRgb(page, c.left, c.top, c.width, c.height);
        // The size must hold before the loop, since at() does not check its indices in release
        // builds.
        ASSERT_EQ(raster.cols, c.width) << c.name;
        ASSERT_EQ(raster.rows, c.height) << c.name;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const auto pixel = readPagePixel(page, c.left + x, c.top + y);
                // A pixel that cannot be read, whether outside the page or past the end of its
                // data, is expected as white in the copy.
                const RgbPixel expected = pixel.value_or(RgbPixel{255, 255, 255});
                const cv::Vec3b actual = raster.at<cv::Vec3b>(y, x);
                ASSERT_TRUE(actual[0] == expected.r && actual[1] == expected.g && actual[2] == expected.b)
                    << c.name << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(copyPageRegionRgb(gradientPage(4, 4, Rgb24), 0, 0, 0, 4).empty());
}

TEST(TableRegionRasterTest, CropBoundsFollowThePage)
{
    const PageImage page = gradientPage(100, 60, Rgb24);
    struct Case {
        const char* name;
        Box region;
        int left, top, width, height;
    };
    // Edges round outwards and are then cut to the page. The fractional box spans 10.2 to 30.2,
    // giving columns 10 to 31, 21 wide; the first runs from -3.5 to 16.5, giving 0 to 17.
    const Case cases[] = {
        {"left of the page", {-3.5, 2.0, 20.0, 10.0}, 0, 2, 17, 10},
        {"fractional box", {10.2, 5.7, 20.0, 10.0}, 10, 5, 21, 11},
        {"past the right edge", {90.0, 50.0, 30.0, 30.0}, 90, 50, 10, 10},
        {"wholly outside", {120.0, 10.0, 30.0, 30.0}, 0, 0, 0, 0},
        {"not a number", {std::nan(""), 10.0, 30.0, 30.0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TableRegionRaster raster = cropTableRegion(page, c.region);
        EXPECT_EQ(raster.rgb.cols, c.width) << c.name;
        EXPECT_EQ(raster.rgb.rows, c.height) << c.name;
        if (!raster.rgb.empty()) {
            EXPECT_EQ(raster.left, c.left) << c.name;
            EXPECT_EQ(raster.top, c.top) << c.name;
            // On the gradient, red is the page column and green the page row, so the first pixel
            // proves the crop was really taken from the left and top it reports.
            const cv::Vec3b first = raster.rgb.at<cv::Vec3b>(0, 0);
            EXPECT_EQ(first[0], c.left) << c.name;
            EXPECT_EQ(first[1], c.top) << c.name;
        }
    }
}

TEST(TableRegionRasterTest, StructureInputScalesIntoTheTopLeftCorner)
{
    // A wide white strip: 1000 x 10 scales to 488 x 4 (10 x 0.488 truncated).
    const cv::Mat strip(10, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
    const TableStructureInput input = prepareTableStructureInput(strip);
    EXPECT_EQ(input.sourceWidth, 1000);
    EXPECT_EQ(input.sourceHeight, 10);
    EXPECT_EQ(input.resizedWidth, 488);
    EXPECT_EQ(input.resizedHeight, 4);
    EXPECT_EQ(input.offsetX, 0);
    EXPECT_EQ(input.offsetY, 0);
    EXPECT_FLOAT_EQ(input.scale, 0.488f);
    ASSERT_EQ(input.data.size(), 3u * 488 * 488);

    const float mean[3] = {0.485f, 0.456f, 0.406f};
    const float deviation[3] = {0.229f, 0.224f, 0.225f};
    const std::size_t plane = 488 * 488;
    for (int k = 0; k < 3; ++k) {
        const float white = (1.0f - mean[k]) / deviation[k];
        const float padding = -mean[k] / deviation[k];
        // The data is three planes, one per channel. Row 3, column 487 is the strip's last pixel;
        // row 4 is the first below it and holds padding, which is black put through the same
        // normalisation, about -2.12 in the first plane against 2.25 for white.
        EXPECT_NEAR(input.data[k * plane + 3 * 488 + 487], white, 1e-5) << k;
        EXPECT_NEAR(input.data[k * plane + 4 * 488], padding, 1e-5) << k;
        EXPECT_NEAR(input.data[k * plane + plane - 1], padding, 1e-5) << k;
    }

    // Channels stay in R, G, B order.
    const cv::Mat red(50, 50, CV_8UC3, cv::Scalar(255, 0, 0));
    const TableStructureInput redInput = prepareTableStructureInput(red);
    EXPECT_NEAR(redInput.data[0], (1.0f - mean[0]) / deviation[0], 1e-5);
    EXPECT_NEAR(redInput.data[plane], -mean[1] / deviation[1], 1e-5);

    EXPECT_TRUE(prepareTableStructureInput(cv::Mat()).data.empty());
}

} // namespace
} // namespace doc::convert
