#pragma once

#include <cstddef>
#include <cstdint>

namespace ofd::core {

// Length of the UTF-8 sequence a lead byte starts (1 to 4), 0 for a byte
// that starts none (a continuation byte or 0xF8 and above).
inline std::size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// The code point bits a lead byte of a sequence of the given length carries.
inline std::uint32_t utf8LeadBits(unsigned char lead, std::size_t length)
{
    static constexpr unsigned char kMasks[] = {0x00, 0x7F, 0x1F, 0x0F, 0x07};
    return lead & kMasks[length];
}

} // namespace ofd::core
