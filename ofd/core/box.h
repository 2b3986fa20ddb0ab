#pragma once

namespace ofd::core {

// An ST_Box rectangle in millimetres.
struct Box {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

} // namespace ofd::core
