/*
 * Builds a complete PNG in the caller's vector by appending signature, IHDR, IDAT and IEND in that
 * order. encodePng first settles where the pixels are, whether the buffer covers them and how
 * large the zlib stream will be, so each refusal comes before the first byte is written. Rows are
 * then converted one at a time and fed through stored deflate blocks, with the Adler-32 running
 * over the raw bytes. The IDAT checksum is taken at the end from the bytes already in the output.
 */
#include "doc-convert-core/office/png_encoder.h"

#include "doc-convert-core/office/checksums.h"

#include <algorithm>

namespace doc::convert {

namespace {

// The length field of a stored deflate block has 16 bits.
constexpr std::size_t kStoredBlockLimit = 65535;
constexpr uint64_t kChunkLimit = 0x7FFFFFFFu;

void appendBe32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>((value >> 16) & 0xFFu));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFFu));
    out.push_back(static_cast<uint8_t>(value & 0xFFu));
}

// One row of pixels in any of the four formats to R, G, B, A.
void convertRow(const uint8_t* in, uint8_t* out, int width, int pixelFormat)
{
    switch (pixelFormat) {
    case Gray8:
        for (int x = 0; x < width; ++x, out += 4) {
            out[0] = out[1] = out[2] = in[x];
            out[3] = 255;
        }
        break;
    case Rgb24:
        for (int x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
        break;
    case Rgba32:
        std::copy(in, in + 4 * std::size_t(width), out);
        break;
    // encodePng turns away formats for which bytesPerPixel gives 0 before it converts a row.
    default: // Bgra32
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
        break;
    }
}

} // namespace

// The checksum leaves out the length field, so its start is noted after the length is written.
// Only four of the five type characters go out, the last being the literal's terminator. With size
// 0 the data pointer is not used and may be null, as for IEND.
void appendPngChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, std::size_t size)
{
    appendBe32(out, static_cast<uint32_t>(size));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) {
        out.insert(out.end(), data, data + size);
    }
    appendBe32(out, crc32Iso(out.data() + typeStart, 4 + size));
}

Status encodePng(const PageImage& image, std::vector<uint8_t>* output)
{
    if (output == nullptr) {
        return {1, "png output buffer is null"};
    }
    output->clear();
    // The negated comparisons also refuse a NaN resolution.
    if (image.width <= 0 || image.height <= 0 || !(image.dpiX > 0.0) || !(image.dpiY > 0.0)) {
        return {1, "invalid page image"};
    }
    const int bpp = bytesPerPixel(image.pixelFormat);
    if (bpp == 0) {
        return {5, "unsupported image pixel format"};
    }
    const uint8_t* source = nullptr;
    std::size_t sourceSize = 0;
    // Pixels behind the pointer go before the owned buffer, which counts only when the pointer is
    // null. A non-null pointer with zero bytes is an error even if ownedPixels is filled.
    if (image.pixels != nullptr && image.pixelBytes != 0) {
        source = image.pixels;
        sourceSize = image.pixelBytes;
    } else if (image.pixels == nullptr && !image.ownedPixels.empty()) {
        source = image.ownedPixels.data();
        sourceSize = image.ownedPixels.size();
    } else {
        return {1, "empty image pixels"};
    }

    // The pixel furthest into the buffer is the last one of the last row.
    const uint64_t width = static_cast<uint64_t>(image.width);
    const uint64_t height = static_cast<uint64_t>(image.height);
    // Without a positive stride the rows are taken as tightly packed.
    const uint64_t stride = image.stride > 0 ? static_cast<uint64_t>(image.stride) : width * bpp;
    // The last row needs no padding: 10 Rgb24 pixels by 3 rows at stride 32 need 2 * 32 + 30 = 94
    // bytes, not 96.
    if ((height - 1) * stride + width * bpp > sourceSize) {
        return {1, "image buffer does not match declared geometry"};
    }

    // Each row carries one filter byte before its pixels.
    const uint64_t rowBytes = 4 * width + 1;
    const uint64_t rawSize = height * rowBytes;
    const uint64_t blocks = std::max<uint64_t>(1, (rawSize + kStoredBlockLimit - 1) / kStoredBlockLimit);
    // Two header bytes, five bytes of header per block and the four-byte Adler-32. For 100 by 200
    // pixels, rowBytes is 401, rawSize 80200, blocks 2 and zlibSize 80216.
    const uint64_t zlibSize = 2 + rawSize + 5 * blocks + 4;
    if (zlibSize > kChunkLimit) {
        return {5, "png image is too large"};
    }

    // The scan lines go straight into their stored deflate blocks in the
    // output, one row buffer at a time: a page image is not copied whole.
    std::vector<uint8_t>& out = *output;
    // Signature, the IHDR chunk (12 bytes of framing and 13 of data), the IDAT framing and stream,
    // and an empty IEND: the exact final size, so later appends need not reallocate.
    out.reserve(static_cast<std::size_t>(8 + 25 + 12 + zlibSize + 12));
    static constexpr uint8_t signature[] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.insert(out.end(), std::begin(signature), std::end(signature));
    std::vector<uint8_t> header;
    appendBe32(header, static_cast<uint32_t>(image.width));
    appendBe32(header, static_cast<uint32_t>(image.height));
    // Bit depth 8, colour type 6 (RGBA), then default compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendPngChunk(out, "IHDR", header.data(), header.size());

    // The length precedes the data, so zlibSize must equal exactly what the rows, block headers
    // and checksum below add up to.
    appendBe32(out, static_cast<uint32_t>(zlibSize));
    const std::size_t idatStart = out.size();
    out.insert(out.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
    uint64_t rawLeft = rawSize;
    std::size_t blockLeft = 0;
    uint32_t adler = 1;
    // Blocks and rows do not line up, so blockLeft carries over from call to call. In the 100 by
    // 200 example the row at y = 163 puts 172 bytes in the first block and 229 in the second.
    const auto appendRaw = [&](const uint8_t* bytes, std::size_t count) {
        adler = adler32(bytes, count, adler);
        while (count > 0) {
            if (blockLeft == 0) {
                const auto length = static_cast<std::size_t>(std::min<uint64_t>(kStoredBlockLimit, rawLeft));
                rawLeft -= length;
                // The low bit marks the final block; the type bits stay zero for stored data.
                out.push_back(rawLeft == 0 ? 1 : 0);
                out.push_back(static_cast<uint8_t>(length & 0xFFu));
                out.push_back(static_cast<uint8_t>(length >> 8));
                // Deflate wants the length repeated as its one's complement, low byte first.
                out.push_back(static_cast<uint8_t>(~length & 0xFFu));
                out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFFu));
                blockLeft = length;
            }
            const std::size_t take = std::min(count, blockLeft);
            out.insert(out.end(), bytes, bytes + take);
            bytes += take;
            count -= take;
            blockLeft -= take;
        }
    };
    std::vector<uint8_t> row(static_cast<std::size_t>(rowBytes));
    for (uint64_t y = 0; y < height; ++y) {
        row[0] = 0; // filter type None
        convertRow(source + y * stride, row.data() + 1, image.width, image.pixelFormat);
        appendRaw(row.data(), row.size());
    }
    // The Adler-32 covers the filter bytes and pixels but not the block headers.
    appendBe32(out, adler);
    appendBe32(out, crc32Iso(out.data() + idatStart, out.size() - idatStart));
    appendPngChunk(out, "IEND", nullptr, 0);
    return {};
}

} // namespace doc::convert
