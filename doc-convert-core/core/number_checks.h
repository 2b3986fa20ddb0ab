#pragma once

#include <cmath>

namespace doc::convert {

// A size, scale or width that can be used as one: finite and above zero.
inline bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace doc::convert
