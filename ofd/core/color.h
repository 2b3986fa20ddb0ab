#pragma once

#include <cstdint>

namespace ofd::core {

// A colour element as written: components stay in their 0..255 range and no
// colour space is attached.
struct Color {
    double components[4] = {0.0, 0.0, 0.0, 0.0};
    std::int32_t componentCount = 3;
    double alpha = 1.0;
};

} // namespace ofd::core
