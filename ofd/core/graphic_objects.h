#pragma once

#include "ofd/core/box.h"
#include "ofd/core/color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ofd::core {

// CTM a b c d e f: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Matrix {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;
};

enum class GraphicType : std::int32_t { Text = 0, Path = 1, Image = 2, PageBlock = 3 };

// How a path's interior is found: a figure inside another of the same
// direction is a hole only under EvenOdd.
enum class FillRule : std::int32_t { NonZero = 0, EvenOdd = 1 };

struct GraphicBase {
    std::uint32_t id = 0;
    Box boundary;
    std::optional<Matrix> ctm;
    std::optional<std::uint32_t> drawParam;
    std::optional<double> lineWidth;

    virtual ~GraphicBase() = default;
    virtual GraphicType type() const = 0;
};

struct TextCode {
    double x = 0.0;
    double y = 0.0;
    std::vector<double> deltaX;
    std::vector<double> deltaY;
    std::string text;
};

struct CGTransform {
    std::uint64_t codePosition = 0;
    std::uint64_t codeCount = 0;
    std::vector<std::uint32_t> glyphs;
};

struct TextObject final : GraphicBase {
    std::uint32_t font = 0;
    double size = 9.0;
    bool italic = false;
    std::int32_t weight = 400;
    std::optional<double> hScale;
    std::optional<Color> fillColor;
    std::optional<Color> strokeColor;
    std::vector<TextCode> textCodes;
    std::vector<CGTransform> cgTransforms;
    // Fill and Stroke attributes: text that is neither filled nor stroked
    // is there to be found, not seen (the text layer over a scan).
    bool fill = true;
    bool stroke = false;

    GraphicType type() const override { return GraphicType::Text; }
};

struct PathObject final : GraphicBase {
    bool stroke = true;
    bool fill = false;
    std::optional<Color> strokeColor;
    std::optional<Color> fillColor;
    std::string abbreviatedData;
    FillRule rule = FillRule::NonZero;

    GraphicType type() const override { return GraphicType::Path; }
};

struct ImageObject final : GraphicBase {
    std::uint32_t resourceId = 0;

    GraphicType type() const override { return GraphicType::Image; }
};

struct PageBlock final : GraphicBase {
    std::vector<std::shared_ptr<GraphicBase>> children;

    GraphicType type() const override { return GraphicType::PageBlock; }
};

enum class LayerType : std::int32_t { Body = 0, Background = 1, Foreground = 2, Custom = 3 };

struct Layer {
    std::uint32_t id = 0;
    LayerType type = LayerType::Body;
    std::optional<std::uint32_t> drawParam;
    std::vector<std::shared_ptr<GraphicBase>> objects;
};

} // namespace ofd::core
