#pragma once

#include "ofd/core/color.h"
#include "ofd/core/graphic_objects.h"
#include "ofd/core/resources.h"
#include "ofd/render/font_face_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ofd::reader {
class OFDReader;
}

namespace ofd::render {

// A page that would cost more work than its budget fails as a whole; every
// other failure of one object only leaves that object out.
class PageTooComplexError : public std::runtime_error {
public:
    PageTooComplexError()
        : std::runtime_error("OFDRenderer: page is too complex to render")
    {
    }
};

struct Rgba8 {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
};

// Draws one page of an open document into an RGBA buffer (straight alpha,
// rows top-down, no padding): paths and page rasters through AGG, images
// decoded with stb_image, text with FreeType. Holds no page state between
// calls; one thread at a time.
class OFDRenderer {
public:
    struct RenderOptions {
        double dpi = 150.0;
        Rgba8 background;
        // Searched for fonts that the package does not embed.
        std::vector<std::filesystem::path> fontDirectories = defaultFontDirectories();
        // Pixels and vertices one page may cost; 0 for the default of
        // kWorkPerPagePixel per page pixel, at least kMinWorkBudget.
        std::uint64_t workBudget = 0;
        // Memory one embedded image may take while it is decoded; a larger
        // image is left out of the page and reported.
        std::uint64_t maxImageBytes = kDefaultMaxImageBytes;
    };

    struct ResolvedStyle {
        std::optional<core::Color> fillColor;
        std::optional<core::Color> strokeColor;
        std::optional<double> lineWidth;
        core::LineJoin join = core::LineJoin::Miter;
        core::LineCap cap = core::LineCap::Butt;
    };

    // Bounds that keep a hostile page from taking unbounded time or memory.
    static constexpr int kMaxGlyphPixelSize = 2048;
    static constexpr std::uint64_t kDefaultMaxImageBytes = 512ull << 20;
    static constexpr std::uint64_t kMinWorkBudget = 1ull << 31;
    static constexpr std::uint64_t kWorkPerPagePixel = 256;

    explicit OFDRenderer(const RenderOptions& options);
    ~OFDRenderer();
    OFDRenderer(const OFDRenderer&) = delete;
    OFDRenderer& operator=(const OFDRenderer&) = delete;

    // Throws when the page cannot be drawn at all; width and height are at
    // least 1 on success. An object that cannot be read or drawn is left out
    // and reported through the reader's warning handler.
    std::vector<std::uint8_t> renderPage(const reader::OFDReader& reader, std::size_t pageIndex, int& width,
                                         int& height);

    // Components 0..255 as written; three are red, green and blue.
    static Rgba8 toRgba(const core::Color& color);

private:
    struct RasterTarget;
    using Objects = std::vector<std::shared_ptr<core::GraphicBase>>;

    void drawObjects(RasterTarget& target, const Objects& objects, std::optional<std::uint32_t> layerDrawParam);
    void drawPathObject(RasterTarget& target, const core::PathObject& path, std::optional<std::uint32_t> layerDrawParam);
    void drawImageObject(RasterTarget& target, const core::ImageObject& image);
    void drawImageAxisAligned(RasterTarget& target, const core::ImageObject& image, const std::uint8_t* pixels, int w,
                              int h);
    void drawTextObject(RasterTarget& target, const core::TextObject& text, std::optional<std::uint32_t> layerDrawParam);
    void resolveDrawParam(const reader::OFDReader& reader, std::optional<std::uint32_t> id, ResolvedStyle& style,
                          int depth) const;
    void resolveTextColors(const reader::OFDReader& reader, std::optional<std::uint32_t> id, ResolvedStyle& style) const;
    static void blendPixel(RasterTarget& target, int x, int y, Rgba8 color, std::uint8_t cover);

    RenderOptions options_;
    FT_Library library_ = nullptr;
};

} // namespace ofd::render
