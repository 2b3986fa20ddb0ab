/*
 * Checks the PNG encoder from both ends: images go through encodePng, and the result is either
 * decoded back to RGBA and compared by colour, or cut into chunks and compared byte by byte. The
 * decoding tests show that pixels survive, while the byte tests pin the container: chunk order,
 * CRCs and the stored zlib blocks. The last test covers refusals, where the status and the emptied
 * output matter.
 */
#include "doc-convert-core/office/png_encoder.h"

#include "doc-convert-core/office/checksums.h"
#include "doc-convert-core/tests/office_readers.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

// Sets only the owned pixels, so a test that wants borrowed ones assigns `pixels` and `pixelBytes`
// itself. A stride of 0 stands for rows packed without padding.
PageImage image(int width, int height, int format, std::vector<uint8_t> pixels, int stride = 0)
{
    PageImage page;
    page.width = width;
    page.height = height;
    page.pixelFormat = format;
    page.stride = stride;
    page.ownedPixels = std::move(pixels);
    return page;
}

uint32_t be32(const std::vector<uint8_t>& b, std::size_t at)
{
    // PNG integers have their most significant byte first. Each byte is widened before its shift,
    // because a promoted int could not hold a high byte moved up by 24.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    bool crcMatches = false;
};

std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png)
{
    std::vector<Chunk> chunks;
    // The first chunk follows the 8-byte PNG signature.
    std::size_t at = 8;
    // An empty chunk takes 12 bytes: length, type and CRC of 4 each.
    while (at + 12 <= png.size()) {
        const uint32_t length = be32(png, at);
        Chunk chunk;
        chunk.type.assign(png.begin() + at + 4, png.begin() + at + 8);
        chunk.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
        // The CRC covers type and data but not the length field, hence the start at `at + 4` and
        // the size `4 + length`.
        chunk.crcMatches = be32(png, at + 8 + length) == crc32Iso(png.data() + at + 4, 4 + length);
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

TEST(PngEncoderTest, EveryPixelFormatDecodesWithLibpngToTheSameColours)
{
    struct Case {
        const char* name;
        PageImage input;
        std::vector<uint8_t> rgba; // the 2 x 2 result, row by row
    };
    // Each grey value is repeated for red, green and blue with alpha 255, so 128 becomes 128, 128,
    // 128, 255. The padded case must give the same result, with neither 99 showing up as a pixel.
    const std::vector<uint8_t> grey = {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 7, 7, 7, 255};
    const Case cases[] = {
        {"grey", image(2, 2, Gray8, {0, 128, 255, 7}), grey},
        {"grey rows padded to 4 bytes", image(2, 2, Gray8, {0, 128, 99, 99, 255, 7}, 4), grey},
        {"RGB", image(2, 2, Rgb24, {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3}),
         {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255}},
        {"RGBA", image(2, 2, Rgba32, {10, 20, 30, 0, 40, 50, 60, 64, 70, 80, 90, 128, 1, 2, 3, 255}),
         {10, 20, 30, 0, 40, 50, 60, 64, 70, 80, 90, 128, 1, 2, 3, 255}},
        {"BGRA", image(2, 2, Bgra32, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 1, 2, 3, 4}),
         {30, 20, 10, 40, 70, 60, 50, 80, 110, 100, 90, 120, 3, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        // Stale bytes in the output have to be replaced; if they stayed in front, the signature
        // would be wrong and decoding would fail.
        std::vector<uint8_t> png = {1, 2, 3};
        const Status status = encodePng(c.input, &png);
        ASSERT_TRUE(status.ok()) << c.name << ": " << status.message;
        const auto decoded = testing::decodePng(png);
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(decoded->width, 2) << c.name;
        EXPECT_EQ(decoded->height, 2) << c.name;
        EXPECT_EQ(decoded->rgba, c.rgba) << c.name;
    }
}

TEST(PngEncoderTest, BorrowedPixelsAreReadInPlaceOfOwnedOnes)
{
    const std::vector<uint8_t> borrowed = {9, 8, 7, 6};
    PageImage page = image(2, 2, Gray8, {1, 1, 1, 1});
    // With both sources set, the borrowed bytes win: the decoded greys are 9, 8, 7, 6 and not the
    // owned 1s. The page only points at `borrowed`, which must outlive the encoding.
    page.pixels = borrowed.data();
    page.pixelBytes = borrowed.size();
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(page, &png).ok());
    const auto decoded = testing::decodePng(png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->rgba, (std::vector<uint8_t>{9, 9, 9, 255, 8, 8, 8, 255, 7, 7, 7, 255, 6, 6, 6, 255}));
}

TEST(PngEncoderTest, OneGreyPixelIsOneStoredBlockInRgba)
{
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(image(1, 1, Gray8, {77}), &png).ok());
    const std::vector<Chunk> chunks = chunksOf(png);
    ASSERT_EQ(chunks.size(), 3u); // no ancillary chunk, pHYs included
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 1 and height 1, then bit depth 8, colour type 6 (RGBA), and zeros for compression,
    // filter and interlace method.
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    // Two bytes of zlib header, the final-block flag 1, length 5 and its complement 0xFFFA with
    // the low byte first, then filter byte 0 and the RGBA pixel.
    const std::vector<uint8_t> expectedIdat = {0x78, 0x01, 1, 5, 0, 0xFA, 0xFF, 0, 77, 77, 77, 255};
    // Header, block header, scan line and Adler-32 checksum make 16 bytes; the comparison below
    // covers the first 12 and leaves the checksum out.
    ASSERT_EQ(chunks[1].data.size(), 2u + 5 + 5 + 4);
    EXPECT_TRUE(std::equal(expectedIdat.begin(), expectedIdat.end(), chunks[1].data.begin()));
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    for (const Chunk& chunk : chunks) {
        EXPECT_TRUE(chunk.crcMatches) << chunk.type;
    }
}

TEST(PngEncoderTest, ScanLinesSplitIntoStoredBlocksOf65535Bytes)
{
    struct Case {
        int height;
        std::vector<std::size_t> blockLengths;
    };
    // 64 pixels a row: 257 bytes of scan line.
    for (const Case& c : {Case{255, {65535}}, Case{256, {65535, 257}}}) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(encodePng(image(64, c.height, Rgba32, std::vector<uint8_t>(64 * 4 * c.height, 3)), &png).ok());
        const std::vector<uint8_t> zlib = chunksOf(png)[1].data;
        std::size_t at = 2;
        std::vector<std::size_t> lengths;
        // The walk starts behind the zlib header and ends before the 4 checksum bytes.
        while (at + 5 <= zlib.size() - 4) {
            const std::size_t length = zlib[at + 1] | zlib[at + 2] << 8;
            EXPECT_EQ(length ^ 0xFFFF, std::size_t(zlib[at + 3] | zlib[at + 4] << 8));
            // Only the block expected to be last may carry the final flag.
            const bool last = lengths.size() + 1 == c.blockLengths.size();
            EXPECT_EQ(zlib[at], last ? 1 : 0) << "block " << lengths.size();
            lengths.push_back(length);
            at += 5 + length;
        }
        EXPECT_EQ(lengths, c.blockLengths) << c.height;
        EXPECT_TRUE(testing::decodePng(png).has_value()) << c.height;
    }
}

TEST(PngEncoderTest, RefusedImagesLeaveTheOutputEmpty)
{
    PageImage noDpi = image(1, 1, Gray8, {1});
    noDpi.dpiX = 0;
    PageImage emptyBorrow = image(1, 1, Gray8, {1}); // owned bytes do not count beside a borrowed pointer
    const uint8_t byte = 0;
    emptyBorrow.pixels = &byte;
    emptyBorrow.pixelBytes = 0;
    struct Case {
        const char* name;
        PageImage input;
        int code;
        const char* message;
    };
    // Three bytes per pixel make 12 for the 2 x 2 RGB image, and 11 are given. With a stride of 4
    // the last row needs no padding, so 4 + 2 = 6 bytes would do, and 5 are refused.
    const Case cases[] = {
        {"no dpi", noDpi, 1, "invalid page image"},
        {"no width", image(0, 1, Gray8, {1}), 1, "invalid page image"},
        {"format 5", image(1, 1, 5, {1}), 5, "unsupported image pixel format"},
        {"no pixels", image(1, 1, Gray8, {}), 1, "empty image pixels"},
        {"borrowed but empty", emptyBorrow, 1, "empty image pixels"},
        {"one byte short", image(2, 2, Rgb24, std::vector<uint8_t>(11, 0)), 1,
         "image buffer does not match declared geometry"},
        {"padded rows one byte short", image(2, 2, Gray8, {1, 2, 0, 0, 3}, 4), 1,
         "image buffer does not match declared geometry"},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that an empty vector afterwards proves the encoder cleared it.
        std::vector<uint8_t> png = {1, 2, 3};
        const Status status = encodePng(c.input, &png);
        EXPECT_EQ(status.code, c.code) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
        EXPECT_TRUE(png.empty()) << c.name;
    }
    const Status noOutput = encodePng(image(1, 1, Gray8, {1}), nullptr);
    EXPECT_EQ(noOutput.code, 1);
    EXPECT_EQ(noOutput.message, "png output buffer is null");
}

} // namespace
} // namespace doc::convert
