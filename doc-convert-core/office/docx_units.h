#pragma once

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace doc::convert {

// Page pixels to twips (twentieths of a point) at the given resolution:
// trunc(px / dpi x 1440 + 0.5), 0 when the result or the resolution is not
// positive, and held within 32 bits.
int32_t docxTwips(double px, double dpi);

// As docxTwips, but at least 1 (also when the resolution is not positive).
int32_t docxTwipsAtLeastOne(double px, double dpi);

// Page pixels to EMU: trunc(px / dpi x 914400 + 0.5); below 2 gives 1, a
// resolution that is not positive gives 0.
int64_t docxEmu(double px, double dpi);

// trunc(value + 0.5) held within 64 bits; NaN gives 0. Points to twips,
// half points and border sizes are made with it.
int64_t truncatedHalfUp(double value);

// Decimal digits, whatever the process locale says.
inline void appendDecimal(std::string& out, int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The pieces one after another, in one allocation.
inline std::string concat(std::initializer_list<std::string_view> pieces)
{
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

inline std::string decimal(int64_t value)
{
    std::string text;
    appendDecimal(text, value);
    return text;
}

} // namespace doc::convert
