/*
 * Turns page pixels and other measures into a DOCX's integer units, rounding halves up and
 * clamping before the cast, since casting an out-of-range double is undefined.
 */
#include "doc-convert-core/office/docx_units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doc::convert {

namespace {

// trunc(value) as an integer of the target range; NaN gives 0.
template <typename Int>
Int truncated(double value)
{
    if (!(value > 0.0)) {
        return value <= 0.0 ? static_cast<Int>(std::max(value, double(std::numeric_limits<Int>::min()))) : Int(0);
    }
    // For 64 bits the maximum rounds up to 2^63 as a double, so equality must clamp too.
    if (value >= double(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

} // namespace

int32_t docxTwips(double px, double dpi)
{
    if (!(dpi > 0.0)) {
        return 0;
    }
    // At 96 dpi, 10 px give 150 twips; a negative px gives 0.
    return std::max<int32_t>(0, truncated<int32_t>(px / dpi * 72.0 * 20.0 + 0.5));
}

int32_t docxTwipsAtLeastOne(double px, double dpi)
{
    return std::max<int32_t>(1, docxTwips(px, dpi));
}

int64_t truncatedHalfUp(double value)
{
    return truncated<int64_t>(value + 0.5);
}

int64_t docxEmu(double px, double dpi)
{
    if (!(dpi > 0.0)) {
        return 0;
    }
    const int64_t emu = truncated<int64_t>(px / dpi * 914400.0 + 0.5);
    // Zero and negative sizes also come out as 1.
    return emu < 2 ? 1 : emu;
}

} // namespace doc::convert
