/*
 * Plain data records for fonts, media files and drawing parameters, each carrying a numeric id; an
 * optional field keeps "not given" apart from a given value.
 */
#pragma once

#include "ofd/core/color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ofd::core {

struct FontResource {
    std::uint32_t id = 0;
    std::string fontName;
    std::string familyName;
    bool bold = false;
    bool italic = false;
    // Location relative to the package root, "/"-separated.
    std::optional<std::string> fontFile;
};

enum class MultiMediaType : std::int32_t { Image = 0, Audio = 1, Video = 2 };

struct MultiMediaResource {
    std::uint32_t id = 0;
    MultiMediaType type = MultiMediaType::Image;
    std::string format;
    // Location relative to the package root, "/"-separated; empty when none.
    std::string mediaFile;
};

enum class LineJoin : std::int32_t { Miter = 0, Round = 1, Bevel = 2 };
enum class LineCap : std::int32_t { Butt = 0, Round = 1, Square = 2 };

// join and cap are not optional, so a record that never had them set reads as Miter and Butt,
// while width, limit and colours can stay empty.
struct DrawParam {
    std::uint32_t id = 0;
    std::optional<std::uint32_t> relative;
    std::optional<double> lineWidth;
    LineJoin join = LineJoin::Miter;
    LineCap cap = LineCap::Butt;
    std::optional<double> miterLimit;
    std::optional<Color> fillColor;
    std::optional<Color> strokeColor;
};

} // namespace ofd::core
