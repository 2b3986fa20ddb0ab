#pragma once

#include <algorithm>

namespace doc::convert {

// An axis-aligned box in page pixels: top-left corner, then size; y points down.
struct Box {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// The area two boxes share; 0 when they do not overlap.
inline double intersectionArea(const Box& a, const Box& b)
{
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0.0 && height > 0.0 ? width * height : 0.0;
}

} // namespace doc::convert
