#pragma once

#include "ofd/render/ofd_renderer.h"

#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>


namespace ofd::render {

// The page buffer of one render with its AGG pipeline and the work it may
// still spend. The rasteriser clips in double precision, so coordinates far
// off the page never reach AGG's fixed-point cells.
struct OFDRenderer::RasterTarget {
    using PixelFormat = agg::pixfmt_rgba32;
    using RendererBase = agg::renderer_base<PixelFormat>;

    RasterTarget(const reader::OFDReader& reader, std::size_t pageIndex, FontFaceCache& fonts,
                 std::vector<std::uint8_t>& buffer, int width, int height, double dpi, std::uint64_t workBudget)
        : reader(reader)
        , pageIndex(pageIndex)
        , fonts(fonts)
        , width(width)
        , height(height)
        , dpi(dpi)
        , pixelsPerMm(dpi / 25.4)
        , rbuf(buffer.data(), unsigned(width), unsigned(height), width * 4)
        , pixf(rbuf)
        , base(pixf)
        , solid(base)
        , workLeft(workBudget)
    {
        base.clip_box(0, 0, width - 1, height - 1);
        rasterizer.clip_box(0.0, 0.0, double(width), double(height));
        rasterizer.filling_rule(agg::fill_non_zero);
        rasterizer.auto_close(true);
    }

    // Counts pixels and vertices a drawing step is about to touch.
    void spend(std::uint64_t work)
    {
        if (work > workLeft)
            throw PageTooComplexError();
        workLeft -= work;
    }

    const reader::OFDReader& reader;
    const std::size_t pageIndex;
    FontFaceCache& fonts;
    const int width;
    const int height;
    const double dpi;
    const double pixelsPerMm;
    agg::rendering_buffer rbuf;
    PixelFormat pixf;
    RendererBase base;
    agg::renderer_scanline_aa_solid<RendererBase> solid;
    agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
    agg::scanline_p8 scanline;
    std::uint64_t workLeft;
};

} // namespace ofd::render
