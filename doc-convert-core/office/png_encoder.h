#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/core/status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace doc::convert {

// Writes the image as an 8-bit RGBA PNG with unfiltered rows in stored
// (uncompressed) deflate blocks. The output is emptied first and stays empty
// on failure. An image whose zlib stream would not fit one PNG chunk
// (2^31 - 1 bytes) is refused with code 5.
Status encodePng(const PageImage& image, std::vector<uint8_t>* output);

// Appends one chunk: big-endian length, the four type bytes, the data and
// the big-endian CRC-32 of type and data.
void appendPngChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, std::size_t size);

} // namespace doc::convert
