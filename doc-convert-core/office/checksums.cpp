#include "doc-convert-core/office/checksums.h"

#include <algorithm>
#include <array>

namespace doc::convert {

namespace {

// Eight tables of the reflected polynomial, for eight bytes per step
// ("slicing by 8"); the result is the bit-by-bit CRC's.
constexpr std::array<std::array<uint32_t, 256>, 8> makeCrcTables()
{
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t crc = n;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        tables[0][n] = crc;
    }
    for (uint32_t n = 0; n < 256; ++n) {
        for (std::size_t k = 1; k < 8; ++k) {
            tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFFu];
        }
    }
    return tables;
}

constexpr auto kCrcTables = makeCrcTables();

} // namespace

uint32_t crc32Iso(const uint8_t* data, std::size_t size, uint32_t previous)
{
    uint32_t crc = ~previous;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint32_t low = crc ^ (uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                                    uint32_t(data[i + 3]) << 24);
        crc = kCrcTables[7][low & 0xFFu] ^ kCrcTables[6][(low >> 8) & 0xFFu] ^ kCrcTables[5][(low >> 16) & 0xFFu] ^
              kCrcTables[4][low >> 24] ^ kCrcTables[3][data[i + 4]] ^ kCrcTables[2][data[i + 5]] ^
              kCrcTables[1][data[i + 6]] ^ kCrcTables[0][data[i + 7]];
    }
    for (; i < size; ++i) {
        crc = (crc >> 8) ^ kCrcTables[0][(crc ^ data[i]) & 0xFFu];
    }
    return ~crc;
}

uint32_t adler32(const uint8_t* data, std::size_t size, uint32_t previous)
{
    constexpr uint32_t modulus = 65521;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits
    // before they are reduced; reducing then gives the per-byte result.
    constexpr std::size_t run = 5552;
    uint32_t a = previous & 0xFFFFu;
    uint32_t b = previous >> 16;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t end = i + std::min(run, size - i);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= modulus;
        b %= modulus;
    }
    return (b << 16) | a;
}

} // namespace doc::convert
