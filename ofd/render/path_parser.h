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
    // Throws std::runtime_error "PathParser: <letter> missing coords" when a
    // command lacks a number. Unknown letters, multi-character words and
    // surplus numbers are skipped.
    static std::vector<PathCommand> parse(const std::string& text);
};

} // namespace ofd::render
