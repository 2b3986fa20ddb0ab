/*
 * Renders one page into an RGBA buffer, with AGG for paths and stb_image for pictures. Page data
 * is in millimetres and is mapped to pixels by each object's matrix, its boundary offset and the
 * resolution. Layers are drawn in the order the reader returns them, each object over what is
 * already there. Costly steps are charged against the page's work budget before they run, and
 * exceeding it abandons the page, whereas an object with unreadable data is reported and skipped.
 * Styles are built up from the layer's draw parameter, then the object's own, then the object's
 * attributes.
 */
#include "ofd/render/ofd_renderer.h"

#include "ofd/reader/ofd_reader.h"
#include "ofd/render/path_parser.h"
#include "ofd/render/raster_target.h"

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace ofd::render {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Beyond this extent in pixels curves are flattened more coarsely, so a
// curve spanning light years costs what one spanning a wall would.
constexpr double kLargePathExtent = 1e6;

// Lets unique_ptr release decoded pixels through stb_image, also when an exception leaves the
// drawing code.
struct StbImageFree {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

std::uint8_t lowByte(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Reducing by 256 before the cast keeps huge values within the integer's range. The result
    // wraps instead of saturating: 255.9 gives 255, 300 gives 44 and -1 gives 255.
    const auto truncated = static_cast<long long>(std::fmod(std::trunc(value), 256.0));
    return static_cast<std::uint8_t>(truncated & 0xFF);
}

// Round half away from zero, held within a range where int64 arithmetic on
// loop bounds is safe.
long long roundClamped(double value)
{
    constexpr double kLimit = 1e15;
    // The comparisons are negated so that NaN takes this branch and becomes the lower limit; an
    // image with a NaN width then counts as having none.
    if (!(value > -kLimit))
        return static_cast<long long>(-kLimit);
    if (!(value < kLimit))
        return static_cast<long long>(kLimit);
    return std::llround(value);
}

agg::trans_affine objectToPixels(const core::GraphicBase& object, double pixelsPerMm)
{
    // The order matters: the object's own matrix acts first, then the move to its boundary, then
    // the scale. Without a matrix, point (1, 2) in a boundary at (10, 20) lands at (44, 88) when
    // there are 4 pixels per millimetre.
    agg::trans_affine matrix;
    if (object.ctm)
        matrix = agg::trans_affine(object.ctm->a, object.ctm->b, object.ctm->c, object.ctm->d, object.ctm->e, object.ctm->f);
    matrix *= agg::trans_affine_translation(object.boundary.x, object.boundary.y);
    matrix *= agg::trans_affine_scaling(pixelsPerMm);
    return matrix;
}

void appendCommands(agg::path_storage& path, const std::vector<PathCommand>& commands)
{
    for (const PathCommand& command : commands) {
        // The arguments are indexed without a check, so a command must carry its full count: two
        // for a move or line, four for a quadratic, six for a cubic and seven for an arc.
        const std::vector<double>& a = command.args;
        switch (command.type) {
        case PathCommandType::MoveTo: path.move_to(a[0], a[1]); break;
        case PathCommandType::LineTo: path.line_to(a[0], a[1]); break;
        case PathCommandType::CubicTo: path.curve4(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case PathCommandType::QuadTo: path.curve3(a[0], a[1], a[2], a[3]); break;
        case PathCommandType::ArcTo:
            // An elliptical arc as the standard defines it (angle in degrees),
            // not a chord: seals and rounded frames are drawn with arcs.
            path.arc_to(a[0], a[1], a[2] * kPi / 180.0, a[3] != 0.0, a[4] != 0.0, a[5], a[6]);
            break;
        case PathCommandType::Close: path.close_polygon(); break;
        }
    }
}

agg::line_cap_e aggCap(core::LineCap cap)
{
    switch (cap) {
    case core::LineCap::Round: return agg::round_cap;
    case core::LineCap::Square: return agg::square_cap;
    case core::LineCap::Butt: break;
    }
    // Butt and any value outside the enum end here.
    return agg::butt_cap;
}

agg::line_join_e aggJoin(core::LineJoin join)
{
    switch (join) {
    case core::LineJoin::Round: return agg::round_join;
    case core::LineJoin::Bevel: return agg::bevel_join;
    case core::LineJoin::Miter: break;
    }
    return agg::miter_join;
}

agg::rgba8 aggColor(Rgba8 c)
{
    return agg::rgba8(c.r, c.g, c.b, c.a);
}

// Bilinear between the pixel at the floor of (u, v) and its right and lower
// neighbours (held to the last column and row), each channel rounded.
Rgba8 sample(const std::uint8_t* pixels, int w, int h, double u, double v)
{
    // The caller must keep u within 0 to w - 1 and v within 0 to h - 1, as only the right and
    // lower neighbours are held to the image. Rows are taken as tightly packed with four bytes a
    // pixel.
    const int x0 = static_cast<int>(std::floor(u));
    const int y0 = static_cast<int>(std::floor(v));
    const int x1 = std::min(x0 + 1, w - 1);
    const int y1 = std::min(y0 + 1, h - 1);
    const double fx = u - x0;
    const double fy = v - y0;
    const auto at = [&](int x, int y) { return pixels + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4; };
    const std::uint8_t* p00 = at(x0, y0);
    const std::uint8_t* p10 = at(x1, y0);
    const std::uint8_t* p01 = at(x0, y1);
    const std::uint8_t* p11 = at(x1, y1);
    std::uint8_t out[4];
    for (int c = 0; c < 4; ++c) {
        // Mixes along x first, then along y. Values 100 and 200 at fx 0.25 give 125.
        const double top = p00[c] * (1.0 - fx) + p10[c] * fx;
        const double bottom = p01[c] * (1.0 - fx) + p11[c] * fx;
        // Never negative: adding a half and truncating rounds halves up.
        out[c] = static_cast<std::uint8_t>(std::min(top * (1.0 - fy) + bottom * fy + 0.5, 255.0));
    }
    return Rgba8{out[0], out[1], out[2], out[3]};
}

} // namespace

OFDRenderer::OFDRenderer(const RenderOptions& options)
    : options_(options)
{
    if (FT_Init_FreeType(&library_) != 0)
        throw std::runtime_error("OFDRenderer: FT_Init_FreeType failed");
}

OFDRenderer::~OFDRenderer()
{
    // Faces must be closed before their library. renderPage keeps its font cache local, so none is
    // left open here.
    FT_Done_FreeType(library_);
}

Rgba8 OFDRenderer::toRgba(const core::Color& color)
{
    const std::uint8_t alpha = lowByte(color.alpha * 255.0);
    const double* v = color.components;
    // One component is a grey level and four are cyan, magenta, yellow and
    // black: the only colour spaces with those counts. Drawing grey as a
    // shade of red would be wrong on every page that uses it.
    if (color.componentCount == 1)
        return Rgba8{lowByte(v[0]), lowByte(v[0]), lowByte(v[0]), alpha};
    if (color.componentCount == 4) {
        const auto ink = [&](double c) {
            // Ink is held to 0 to 255 here instead of wrapping as lowByte does. Cyan 100 with
            // black 55 gives 155 * 200 / 255, rounded to 122.
            const double cc = std::clamp(c, 0.0, 255.0);
            const double k = std::clamp(v[3], 0.0, 255.0);
            return static_cast<std::uint8_t>(std::lround((255.0 - cc) * (255.0 - k) / 255.0));
        };
        return Rgba8{ink(v[0]), ink(v[1]), ink(v[2]), alpha};
    }
    // Any other count reads the first three components as red, green and blue.
    return Rgba8{lowByte(v[0]), lowByte(v[1]), lowByte(v[2]), alpha};
}

std::vector<std::uint8_t> OFDRenderer::renderPage(const reader::OFDReader& reader, std::size_t pageIndex, int& width,
                                                  int& height)
{
    const core::PageEntry& entry = reader.pageEntry(pageIndex);
    const double dpi = options_.dpi;
    // Millimetres to pixels at 25.4 mm an inch: a width of 210 mm at 96 dpi is 793.7, rounded to
    // 794.
    const double widthPx = std::round(entry.physicalBox.width * dpi / 25.4);
    const double heightPx = std::round(entry.physicalBox.height * dpi / 25.4);
    // A page never falls below one pixel a side, and a size that is not finite becomes infinity so
    // that the check below rejects it.
    const double w = std::isfinite(widthPx) ? std::max(widthPx, 1.0) : std::numeric_limits<double>::infinity();
    const double h = std::isfinite(heightPx) ? std::max(heightPx, 1.0) : std::numeric_limits<double>::infinity();
    // Tested in floating point before any cast or allocation. The limit covers the bytes of the
    // whole buffer, so each side also fits an int.
    if (!(w * h * 4.0 <= double(std::numeric_limits<std::int32_t>::max())))
        throw std::runtime_error("OFDRenderer: page is too large to render");
    const int pageWidth = static_cast<int>(w);
    const int pageHeight = static_cast<int>(h);

    std::vector<std::uint8_t> buffer(std::size_t(pageWidth) * std::size_t(pageHeight) * 4);
    for (std::size_t i = 0; i < buffer.size(); i += 4) {
        buffer[i] = options_.background.r;
        buffer[i + 1] = options_.background.g;
        buffer[i + 2] = options_.background.b;
        buffer[i + 3] = options_.background.a;
    }

    // Declared before the target that uses it, so it is destroyed after the target. The open faces
    // last for this page only.
    FontFaceCache fonts(library_, reader, options_.fontDirectories);
    // A workBudget of 0 means one derived from the page's area, with a lower bound for small
    // pages.
    const std::uint64_t budget = options_.workBudget != 0
                                     ? options_.workBudget
                                     : std::max(kMinWorkBudget, kWorkPerPagePixel * std::uint64_t(pageWidth) * std::uint64_t(pageHeight));
    RasterTarget target(reader, pageIndex, fonts, buffer, pageWidth, pageHeight, dpi, budget);
    for (const core::Layer& layer : reader.parsePage(pageIndex))
        drawObjects(target, layer.objects, layer.drawParam);

    // The outputs are written only on success; after an exception the caller's values are
    // unchanged.
    width = pageWidth;
    height = pageHeight;
    return buffer;
}

void OFDRenderer::drawObjects(RasterTarget& target, const Objects& objects, std::optional<std::uint32_t> layerDrawParam)
{
    for (const auto& object : objects) {
        if (!object)
            continue;
        // Names the object in a report if drawing throws. Objects inside a page block are handled
        // by the nested call, so one bad child does not cost its siblings.
        const char* kind = "";
        try {
            switch (object->type()) {
            case core::GraphicType::Text:
                kind = "text";
                drawTextObject(target, static_cast<const core::TextObject&>(*object), layerDrawParam);
                break;
            case core::GraphicType::Path:
                kind = "path";
                drawPathObject(target, static_cast<const core::PathObject&>(*object), layerDrawParam);
                break;
            case core::GraphicType::Image:
                kind = "image";
                drawImageObject(target, static_cast<const core::ImageObject&>(*object));
                break;
            case core::GraphicType::PageBlock:
                drawObjects(target, static_cast<const core::PageBlock&>(*object).children, layerDrawParam);
                break;
            }
        } catch (const PageTooComplexError&) {
            // These two must be caught ahead of std::exception. The general handler would
            // otherwise take bad_alloc for a fault in one object and carry on with the page.
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            // One object whose data cannot be read never costs the page.
            target.reader.reportSkippedObject(target.pageIndex, object->id, kind, error.what());
        }
    }
}

void OFDRenderer::resolveDrawParam(const reader::OFDReader& reader, std::optional<std::uint32_t> id,
                                   ResolvedStyle& style, int depth) const
{
    // Allows nine levels, depth 0 to 8, which also ends a chain that refers back to itself. An
    // absent or unknown ID leaves the style unchanged.
    if (!id || depth >= 9)
        return;
    const core::DrawParam* param = reader.findDrawParam(*id);
    if (!param)
        return;
    // The parent is applied first so that the nearer parameter overrides it. If the parent sets
    // red and blue for fill and stroke and the child only a green fill, the result is green and
    // blue.
    resolveDrawParam(reader, param->relative, style, depth + 1);
    if (param->fillColor)
        style.fillColor = param->fillColor;
    if (param->strokeColor)
        style.strokeColor = param->strokeColor;
    if (param->lineWidth)
        style.lineWidth = param->lineWidth;
    style.join = param->join;
    style.cap = param->cap;
}

void OFDRenderer::resolveTextColors(const reader::OFDReader& reader, std::optional<std::uint32_t> id,
                                    ResolvedStyle& style) const
{
    // Resolved into a separate style so that only colours are carried over; the line width, join
    // and cap of the caller's style stay as they were.
    ResolvedStyle chain;
    resolveDrawParam(reader, id, chain, 0);
    if (chain.fillColor)
        style.fillColor = chain.fillColor;
    if (chain.strokeColor)
        style.strokeColor = chain.strokeColor;
}

void OFDRenderer::blendPixel(RasterTarget& target, int x, int y, Rgba8 color, std::uint8_t cover)
{
    target.base.blend_pixel(x, y, aggColor(color), cover);
}

void OFDRenderer::drawPathObject(RasterTarget& target, const core::PathObject& path,
                                 std::optional<std::uint32_t> layerDrawParam)
{
    if (path.abbreviatedData.empty())
        return;
    ResolvedStyle style;
    // Later steps override earlier ones: the layer's parameter, the object's parameter, then the
    // object's own colours and width. Changing the order would let a layer default hide an
    // object's setting.
    resolveDrawParam(target.reader, layerDrawParam, style, 0);
    resolveDrawParam(target.reader, path.drawParam, style, 0);
    if (path.strokeColor)
        style.strokeColor = path.strokeColor;
    if (path.fillColor)
        style.fillColor = path.fillColor;
    if (path.lineWidth)
        style.lineWidth = path.lineWidth;

    const std::vector<PathCommand> commands = PathParser::parse(path.abbreviatedData);
    agg::path_storage storage;
    appendCommands(storage, commands);
    // Paid for before the vertices are walked, transformed and flattened.
    target.spend(storage.total_vertices());

    agg::trans_affine matrix = objectToPixels(path, target.pixelsPerMm);
    // The rasteriser clips every segment to the page, so no segment costs
    // more than a crossing of it, however long it is written.
    const double crossing = std::hypot(double(target.width), double(target.height)) + 1.0;
    // Measures the path in pixels for the budget. Curves are measured along their control points,
    // a route at least as long as the curve itself.
    double outlinePx = 0.0;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    double lastX = 0.0, lastY = 0.0, startX = 0.0, startY = 0.0;
    for (unsigned i = 0; i < storage.total_vertices(); ++i) {
        double x = 0.0, y = 0.0;
        const unsigned command = storage.vertex(i, &x, &y);
        // A close carries no point of its own, so the distance back to the start of the subpath is
        // added here.
        if (agg::is_close(command)) {
            outlinePx += std::min(std::hypot(lastX - startX, lastY - startY), crossing);
            continue;
        }
        if (!agg::is_vertex(command))
            continue;
        matrix.transform(&x, &y);
        // One coordinate that is not finite drops the whole path, since neither its cost nor its
        // outline would be defined.
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        if (agg::is_move_to(command)) {
            startX = x;
            startY = y;
        } else {
            // On an 800 by 600 page a segment counts for at most 1001 pixels. The extra 1 gives
            // even a segment of no length a cost.
            outlinePx += std::min(std::hypot(x - lastX, y - lastY), crossing) + 1.0;
        }
        lastX = x;
        lastY = y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Without any vertex the minimum is still above the maximum, and the extent is 0.
    const double extent = minX <= maxX ? std::max(maxX - minX, maxY - minY) : 0.0;

    // The transform comes before the flattening, so curves are divided by their size in pixels; an
    // enlarged object gets more segments, not visible corners.
    agg::conv_transform<agg::path_storage> transformed(storage, matrix);
    agg::conv_curve<agg::conv_transform<agg::path_storage>> curve(transformed);
    // An extent of 1e8 pixels gives a scale of 0.01.
    if (extent > kLargePathExtent)
        curve.approximation_scale(kLargePathExtent / extent);

    // The rasteriser's cells cost the outline's length and its spans the
    // area they cover; both are paid for before the work is done, so a
    // page of long thin strokes is not charged for their bounding boxes.
    const auto spend = [&target](double work) {
        // The cap keeps the value within what a 64-bit unsigned integer can hold, because
        // converting a larger double is undefined.
        target.spend(static_cast<std::uint64_t>(std::min(work, 1e19)));
    };
    const auto render = [&target, &spend](auto& source, Rgba8 color, agg::filling_rule_e rule, double outlineWork,
                                          double coverLimit) {
        // Charged before add_path, which is where the rasteriser builds its cells.
        spend(outlineWork);
        target.rasterizer.reset();
        target.rasterizer.filling_rule(rule);
        target.rasterizer.add_path(source);
        // An outline that leaves no cells has a minimum above its maximum and costs no area. The
        // bounds are inclusive: columns 10 to 19 are ten.
        if (target.rasterizer.min_x() <= target.rasterizer.max_x()) {
            const double box = double(target.rasterizer.max_x() - target.rasterizer.min_x() + 1)
                               * double(target.rasterizer.max_y() - target.rasterizer.min_y() + 1);
            spend(std::min(box, coverLimit));
        }
        target.solid.color(aggColor(color));
        agg::render_scanlines(target.rasterizer, target.scanline, target.solid);
    };

    // A fill needs both the flag and a colour; a path marked as filled but without a colour draws
    // no fill.
    if (path.fill && style.fillColor) {
        render(curve, toRgba(*style.fillColor), path.rule == core::FillRule::EvenOdd ? agg::fill_even_odd : agg::fill_non_zero,
               outlinePx, std::numeric_limits<double>::infinity());
    }

    if (path.stroke) {
        // The stroke is built from vertices already in pixels, so its width is converted too. The
        // default of 0.353 mm is 1.412 pixels at 4 pixels per millimetre.
        double widthPx = style.lineWidth.value_or(0.353) * target.pixelsPerMm;
        if (!std::isfinite(widthPx))
            return;
        // Wider than the page in every direction covers it all the same.
        const double widest = 4.0 * (double(target.width) + double(target.height));
        widthPx = std::clamp(widthPx, -widest, widest);
        agg::conv_stroke<agg::conv_curve<agg::conv_transform<agg::path_storage>>> stroke(curve);
        stroke.width(widthPx);
        stroke.line_cap(aggCap(style.cap));
        stroke.line_join(aggJoin(style.join));
        stroke.miter_limit(4.0);
        stroke.inner_miter_limit(1.01);
        stroke.approximation_scale(1.0);
        // Both sides of the outline, and a cap or join at every vertex.
        const double w = std::min(std::abs(widthPx), crossing);
        // A line from x 0 to 99 measures 100, counting the extra 1. With two vertices and a width
        // of 3 the outline is 200 + 2 * 5 = 210, and its area is charged at no more than 210 * 5 =
        // 1050.
        const double strokeOutline = 2.0 * outlinePx + double(storage.total_vertices()) * (w + 2.0);
        // Unlike a fill, a stroke without a colour is drawn, in opaque black.
        render(stroke, style.strokeColor ? toRgba(*style.strokeColor) : Rgba8{0, 0, 0, 255}, agg::fill_non_zero,
               strokeOutline, strokeOutline * (w + 2.0));
    }
}

void OFDRenderer::drawImageObject(RasterTarget& target, const core::ImageObject& image)
{
    const std::vector<std::uint8_t> bytes = target.reader.loadMultiMediaBytes(image.resourceId);
    // The exceptions here are caught in drawObjects, which reports the image and continues with
    // the next object.
    if (bytes.empty())
        throw std::runtime_error("no image data for resource " + std::to_string(image.resourceId));
    // stb_image takes the length as an int.
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        throw std::runtime_error("image data of resource " + std::to_string(image.resourceId) + " is too large");
    // The header says how much a decode will cost before any pixel is made.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels) || w < 1 || h < 1)
        throw std::runtime_error("image data of resource " + std::to_string(image.resourceId) + " cannot be decoded");
    // The decoder holds the image in its own channels while it writes the
    // four-channel copy drawn from.
    const std::uint64_t decodeBytes = std::uint64_t(w) * std::uint64_t(h) * std::uint64_t(4 + std::max(channels, 1));
    if (decodeBytes > options_.maxImageBytes) {
        throw std::runtime_error("image of " + std::to_string(w) + "x" + std::to_string(h)
                                 + " pixels exceeds the image memory limit of "
                                 + std::to_string(options_.maxImageBytes >> 20) + " MiB");
    }
    // Decoding is charged by the picture's own size, however small it appears on the page; the
    // page pixels it covers are charged separately.
    target.spend(std::uint64_t(w) * std::uint64_t(h));
    // The final 4 asks for RGBA whatever the source has, which is the layout that sample reads.
    const std::unique_ptr<unsigned char, StbImageFree> pixels(
        stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4));
    if (!pixels)
        throw std::runtime_error("image data of resource " + std::to_string(image.resourceId) + " cannot be decoded");

    const double s = target.pixelsPerMm;
    const core::Box& box = image.boundary;
    // The mapping below divides by the determinant, so a matrix that flattens the image to a line
    // or point is ignored and the picture fills its boundary instead.
    if (!image.ctm || std::abs(image.ctm->a * image.ctm->d - image.ctm->b * image.ctm->c) < 1e-9) {
        drawImageAxisAligned(target, image, pixels.get(), w, h);
        return;
    }
    const core::Matrix& m = *image.ctm;
    const double det = m.a * m.d - m.b * m.c;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    // The matrix maps the unit square to the image's place on the page. With a = 50, d = 30, the
    // other entries 0, a boundary at (10, 20) and 4 pixels per millimetre, the corners span 40 to
    // 240 across and 80 to 200 down.
    for (const auto& [ux, uy] : {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{1.0, 1.0}}) {
        const double px = (m.a * ux + m.c * uy + m.e + box.x) * s;
        const double py = (m.b * ux + m.d * uy + m.f + box.y) * s;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return;
    // Only the part of the bounding box on the page is visited.
    const long long j0 = std::max<long long>(roundClamped(std::floor(minX)), 0);
    const long long j1 = std::min<long long>(roundClamped(std::ceil(maxX)), target.width - 1);
    const long long i0 = std::max<long long>(roundClamped(std::floor(minY)), 0);
    const long long i1 = std::min<long long>(roundClamped(std::ceil(maxY)), target.height - 1);
    // Nothing of the image lies on the page, so there is nothing to charge or draw.
    if (j0 > j1 || i0 > i1)
        return;
    target.spend(std::uint64_t(j1 - j0 + 1) * std::uint64_t(i1 - i0 + 1));
    for (long long i = i0; i <= i1; ++i) {
        for (long long j = j0; j <= j1; ++j) {
            // Goes backwards from the centre of a page pixel to the image, so that no page pixel
            // inside it is left unpainted when the image is enlarged or turned.
            const double px = (double(j) + 0.5) / s - box.x - m.e;
            const double py = (double(i) + 0.5) / s - box.y - m.f;
            const double u = (m.d * px - m.c * py) / det;
            const double v = (m.a * py - m.b * px) / det;
            // The bounding box of a turned image includes corners outside it, which are skipped
            // here. The negated test also rejects NaN, so sample never receives a position outside
            // the image.
            if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0))
                continue;
            // Spans the first to the last pixel centre: for a width of 100, u = 1 gives column 99.
            const Rgba8 color = sample(pixels.get(), w, h, u * (w - 1), v * (h - 1));
            blendPixel(target, int(j), int(i), color, color.a);
        }
    }
}

void OFDRenderer::drawImageAxisAligned(RasterTarget& target, const core::ImageObject& image, const std::uint8_t* pixels,
                                       int w, int h)
{
    const double s = target.pixelsPerMm;
    // Position and size are rounded separately. The limit in roundClamped keeps the sums and
    // differences below from overflowing.
    const long long x0 = roundClamped(image.boundary.x * s);
    const long long y0 = roundClamped(image.boundary.y * s);
    const long long W = roundClamped(image.boundary.width * s);
    const long long H = roundClamped(image.boundary.height * s);
    if (W <= 0 || H <= 0)
        return;
    // Cuts the loops to the page before they start. With x0 = -30, W = 100 and a page 50 wide, j
    // runs from 30 to 79, which is page columns 0 to 49.
    const long long jBegin = std::max<long long>(0, -x0);
    const long long jEnd = std::min<long long>(W, target.width - x0);
    const long long iBegin = std::max<long long>(0, -y0);
    const long long iEnd = std::min<long long>(H, target.height - y0);
    if (jBegin >= jEnd || iBegin >= iEnd)
        return;
    target.spend(std::uint64_t(jEnd - jBegin) * std::uint64_t(iEnd - iBegin));
    for (long long i = iBegin; i < iEnd; ++i) {
        // Aligns pixel centres of page and image, then holds the position inside the image. Two
        // source pixels across four page pixels give -0.25, 0.25, 0.75 and 1.25, held to 0, 0.25,
        // 0.75 and 1.
        const double v = std::clamp((double(i) + 0.5) * h / double(H) - 0.5, 0.0, double(h - 1));
        for (long long j = jBegin; j < jEnd; ++j) {
            const double u = std::clamp((double(j) + 0.5) * w / double(W) - 0.5, 0.0, double(w - 1));
            const Rgba8 color = sample(pixels, w, h, u, v);
            blendPixel(target, int(x0 + j), int(y0 + i), color, color.a);
        }
    }
}

} // namespace ofd::render
