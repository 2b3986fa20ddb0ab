#pragma once

namespace doc::convert {

// An axis-aligned box in page pixels: top-left corner, then size; y points down.
struct Box {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

} // namespace doc::convert
