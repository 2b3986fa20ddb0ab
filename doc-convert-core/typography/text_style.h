#pragma once

#include <string>

namespace doc::convert {

// Character style of a text run, a paragraph or a table cell.
struct TextStyle {
    std::string fontFamily;
    double fontSizePt = 10.5;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Six upper-case hexadecimal digits R, G, B, without a prefix.
    std::string color = "000000";
};

} // namespace doc::convert
