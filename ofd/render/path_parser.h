#pragma once

#include <string>
#include <vector>

namespace ofd::render {

enum class PathCommandType : int { MoveTo = 0, LineTo = 1, CubicTo = 2, QuadTo = 3, ArcTo = 4, Close = 5 };

// One command of an AbbreviatedData text, its numbers in the object's own
// space (millimetres, y downwards).
struct PathCommand {
    PathCommandType type = PathCommandType::MoveTo;
    std::vector<double> args;
};

class PathParser {
public:
    // The abbreviated path letters of the OFD format: S x y starts a figure,
    // M x y moves, L x y, Q x1 y1 x y, B x1 y1 x2 y2 x y and
    // A rx ry angle large sweep x y draw, C closes the figure. A "C" with six
    // numbers after it is read as a cubic curve and an "S" without two as a
    // close, as older writers meant them; "Z" and "O" close as well.
    // Throws std::runtime_error "PathParser: <letter> missing coords" when
    // another command lacks a number. Unknown letters, multi-character words
    // and surplus numbers are skipped.
    static std::vector<PathCommand> parse(const std::string& text);
};

} // namespace ofd::render
