#pragma once

#include <cstddef>
#include <cstdint>

namespace doc::convert {

// The CRC-32 of ZIP and PNG (ISO-HDLC: reflected polynomial 0xEDB88320,
// initial value and final xor 0xFFFFFFFF). An empty input gives 0. To run it
// over pieces, pass the result of the previous piece as `previous`.
uint32_t crc32Iso(const uint8_t* data, std::size_t size, uint32_t previous = 0);

// The Adler-32 checksum of a zlib stream (modulus 65521, start values 1 and
// 0). To run it over pieces, pass the result of the previous piece.
uint32_t adler32(const uint8_t* data, std::size_t size, uint32_t previous = 1);

} // namespace doc::convert
