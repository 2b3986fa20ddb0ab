/*
 * Draws the text of one text object onto the page raster through FreeType. Each text code is
 * decoded into code points, each code point is turned into a glyph index from the object's glyph
 * transforms, the main face or a fallback face, and the rendered bitmap is then blended pixel by
 * pixel. Faces are shared, so they are given a size and transform before glyphs are loaded, and
 * the transform is cleared again when the object ends. Pen positions stay in page units until a
 * glyph is placed. Upright text is stretched while its bitmap is copied, whereas turned text is
 * transformed by FreeType before rendering.
 */
#include "ofd/core/utf8.h"
#include "ofd/reader/ofd_reader.h"
#include "ofd/render/ofd_renderer.h"
#include "ofd/render/raster_target.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ofd::render {
namespace {

// Code points of a text run; a byte that starts no complete sequence is
// passed over without giving a character.
std::vector<std::uint32_t> decodeUtf8(std::string_view text)
{
    std::vector<std::uint32_t> codePoints;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = core::utf8SequenceLength(b);
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        const std::size_t more = length - 1;
        // The lead byte gives the top bits and each following byte adds six: E4 B8 AD starts at 4,
        // becomes 0x138, then 0x4E2D.
        std::uint32_t cp = core::utf8LeadBits(b, length);
        for (std::size_t k = 1; k <= more; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        codePoints.push_back(cp);
        i += more + 1;
    }
    return codePoints;
}

// Accepts the scale as a factor or a percentage: 1.5 stays 1.5, 80 becomes 0.8, and exactly 10
// still counts as a factor. Missing, zero, negative and non-finite values give 1, so the result is
// always positive and finite.
double horizontalScale(const std::optional<double>& hScale)
{
    if (!hScale)
        return 1.0;
    if (*hScale <= 0.0 || !std::isfinite(*hScale))
        return 1.0;
    return *hScale > 10.0 ? *hScale / 100.0 : *hScale;
}

// Looks up the glyph for code point k, counted across the whole text object. With codePosition 3
// and codeCount 4, k = 5 reads glyphs[2]. The first transform with a nonzero glyph wins; a zero or
// missing entry leaves found false, so the caller uses the face's character map.
std::uint32_t glyphFromTransforms(const std::vector<core::CGTransform>& transforms, std::uint64_t k, bool& found)
{
    for (const core::CGTransform& transform : transforms) {
        if (transform.codeCount == 0 || k < transform.codePosition)
            continue;
        const std::uint64_t offset = k - transform.codePosition;
        if (offset >= transform.codeCount || offset >= transform.glyphs.size() || transform.glyphs[offset] == 0)
            continue;
        found = true;
        return transform.glyphs[offset];
    }
    found = false;
    return 0;
}

// Monochrome rows pack eight pixels per byte, leftmost in the highest bit: column 10 is bit 5 of
// byte 1. Row 0 is taken as the start of the buffer, which holds only for a positive pitch; the
// caller checks that first.
std::uint8_t coverageAt(const FT_Bitmap& bitmap, unsigned row, unsigned column)
{
    const unsigned char* line = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return ((line[column / 8] >> (7 - column % 8)) & 1) ? 255 : 0;
    return line[column];
}

// Clamping first keeps huge coordinates inside the range of long long, with room for the later
// additions and subtractions. NaN passes through the clamp, so callers must rule it out.
long long roundToPixel(double value)
{
    constexpr double kLimit = 1e15;
    return std::llround(std::clamp(value, -kLimit, kLimit));
}

// Faces are shared by every text object of the page that uses them; each
// object sets the pixel size and transform of the faces it draws with, and
// the transforms are reset when the object is done.
class FacePreparation {
public:
    FacePreparation(int pixelSize, const FT_Matrix* transform)
        : pixelSize_(pixelSize)
        , transform_(transform ? std::optional<FT_Matrix>(*transform) : std::nullopt)
    {
    }
    ~FacePreparation()
    {
        for (FT_Face face : prepared_)
            FT_Set_Transform(face, nullptr, nullptr);
    }
    FacePreparation(const FacePreparation&) = delete;
    FacePreparation& operator=(const FacePreparation&) = delete;

    // Sets a face up once per object. A face whose size cannot be set is not recorded, and its
    // transform is left untouched, so the destructor has nothing to undo for it.
    bool prepare(FT_Face face)
    {
        if (std::find(prepared_.begin(), prepared_.end(), face) != prepared_.end())
            return true;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize_)) != 0)
            return false;
        FT_Matrix matrix = transform_.value_or(FT_Matrix{});
        FT_Set_Transform(face, transform_ ? &matrix : nullptr, nullptr);
        prepared_.push_back(face);
        return true;
    }

private:
    int pixelSize_;
    std::optional<FT_Matrix> transform_;
    std::vector<FT_Face> prepared_;
};

} // namespace

void OFDRenderer::drawTextObject(RasterTarget& target, const core::TextObject& text,
                                 std::optional<std::uint32_t> layerDrawParam)
{
    if (!text.fill && !text.stroke)
        return;
    FT_Face face = target.fonts.faceFor(text.font);
    if (!face)
        return;
    const double s = target.pixelsPerMm;
    // Sizes below one pixel, negative ones included, become 1. A NaN size survives std::max in
    // this argument order and is caught by the finite check.
    const double requestedPx = std::max(std::round(text.size * s), 1.0);
    if (!std::isfinite(requestedPx))
        return;
    // FreeType renders at most this size; larger text is stretched up from it.
    const int pixelSize = static_cast<int>(std::min(requestedPx, double(kMaxGlyphPixelSize)));
    // Is 1 up to the cap; a request for 4096 pixels renders at 2048 with a capScale of 2.
    const double capScale = requestedPx / pixelSize;

    // Colours go from general to specific: the layer's parameters, the object's parameters, then
    // colours set on the object itself, which replace what was resolved.
    ResolvedStyle style;
    resolveTextColors(target.reader, layerDrawParam, style);
    resolveTextColors(target.reader, text.drawParam, style);
    if (text.fillColor)
        style.fillColor = text.fillColor;
    if (text.strokeColor)
        style.strokeColor = text.strokeColor;
    // Outlined text is drawn solid in its outline colour.
    const std::optional<core::Color>& ink = text.fill ? style.fillColor : style.strokeColor;
    Rgba8 color = ink ? toRgba(*ink) : Rgba8{0, 0, 0, 255};
    if (color.a == 0)
        return;

    const core::Matrix m = text.ctm.value_or(core::Matrix{});
    const double hs = horizontalScale(text.hScale);
    // A turned, sheared or mirrored matrix turns the glyphs with it; an
    // upright one only stretches them.
    const bool turned = std::abs(m.b) > 1e-9 || std::abs(m.c) > 1e-9 || m.a < 0.0 || m.d < 0.0;
    std::optional<FT_Matrix> glyphTransform;
    double sx = 1.0;
    double sy = 1.0;
    if (turned) {
        // FreeType's y axis points up and the page's points down, so the off-diagonal terms change
        // sign. The horizontal scale belongs to glyph x only and so multiplies just xx and yx.
        double xx = m.a * hs * capScale, xy = -m.c * capScale, yx = -m.b * hs * capScale, yy = m.d * capScale;
        const double largest = std::max({std::abs(xx), std::abs(xy), std::abs(yx), std::abs(yy)});
        if (!std::isfinite(largest))
            return;
        // All four entries shrink by one factor, which keeps angle and proportions. At pixelSize
        // 100 the limit is 20.48, so a largest entry of 40 scales everything by 0.512.
        const double limit = double(kMaxGlyphPixelSize) / pixelSize;
        if (largest > limit) {
            const double shrink = limit / largest;
            xx *= shrink;
            xy *= shrink;
            yx *= shrink;
            yy *= shrink;
        }
        // FT_Matrix entries are 16.16 fixed point, so 1.0 is stored as 65536.
        glyphTransform = FT_Matrix{FT_Fixed(std::lround(xx * 65536.0)), FT_Fixed(std::lround(xy * 65536.0)),
                                   FT_Fixed(std::lround(yx * 65536.0)), FT_Fixed(std::lround(yy * 65536.0))};
    } else {
        // The floor of 0.05 keeps both factors above zero, since the sampling loops divide by
        // them.
        sx = std::max(std::hypot(m.a, m.b) * hs, 0.05) * capScale;
        sy = std::max(std::hypot(m.c, m.d), 0.05) * capScale;
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return;
    }

    FacePreparation faces(pixelSize, glyphTransform ? &*glyphTransform : nullptr);
    if (!faces.prepare(face))
        return;

    const std::uint32_t textAlpha = color.a;
    // Runs on across all text codes, because glyph transforms address positions in the whole
    // object, while i restarts with each code and indexes its deltas.
    std::uint64_t k = 0;
    for (const core::TextCode& code : text.textCodes) {
        double penX = code.x;
        double penY = code.y;
        const std::vector<std::uint32_t> codePoints = decodeUtf8(code.text);
        for (std::size_t i = 0; i < codePoints.size(); ++i, ++k) {
            const std::uint32_t cp = codePoints[i];
            bool fromTransform = false;
            FT_Face glyphFace = face;
            std::uint32_t glyph = glyphFromTransforms(text.cgTransforms, k, fromTransform);
            if (!fromTransform) {
                glyph = FT_Get_Char_Index(face, cp);
                // Spaces and control characters do not trigger a fallback search. If no fallback
                // can be prepared, glyph 0 of the main face is used.
                if (glyph == 0 && cp > 0x20) {
                    FT_Face fallback = target.fonts.fallbackFaceFor(cp);
                    if (fallback && faces.prepare(fallback)) {
                        glyphFace = fallback;
                        glyph = FT_Get_Char_Index(fallback, cp);
                    }
                }
            }
            // If the chosen index fails to load, the code point is tried once more through the
            // character map of the same face.
            if (FT_Load_Glyph(glyphFace, glyph, FT_LOAD_RENDER) != 0
                && FT_Load_Glyph(glyphFace, FT_Get_Char_Index(glyphFace, cp), FT_LOAD_RENDER) != 0)
                continue;

            // The slot belongs to the face and is overwritten by the next load, so it must be used
            // up within this iteration.
            const FT_GlyphSlot slot = glyphFace->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            const double ox = (m.a * penX + m.c * penY + m.e + text.boundary.x) * s;
            const double oy = (m.b * penX + m.d * penY + m.f + text.boundary.y) * s;
            // Glyphs without pixels, such as a space, skip the drawing but still advance the pen
            // below.
            const bool drawable = (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                                  && bitmap.pitch > 0 && bitmap.width > 0 && bitmap.rows > 0;
            if (drawable && std::isfinite(ox) && std::isfinite(oy)) {
                const long long x0 = roundToPixel(ox + slot->bitmap_left * sx);
                // bitmap_top counts upwards from the baseline, hence the subtraction.
                const long long y0 = roundToPixel(oy - slot->bitmap_top * sy);
                const long long W = std::max(1LL, roundToPixel(bitmap.width * sx));
                const long long H = std::max(1LL, roundToPixel(bitmap.rows * sy));
                // Only the part of the (stretched) bitmap on the page is visited.
                const long long nBegin = std::max(0LL, -x0);
                // With x0 = -5, W = 20 and a page 10 wide, n runs from 5 to 14 and covers page
                // columns 0 to 9.
                const long long nEnd = std::min<long long>(W, target.width - x0);
                const long long jBegin = std::max(0LL, -y0);
                const long long jEnd = std::min<long long>(H, target.height - y0);
                // The rendered bitmap is charged even when it lies wholly off the page.
                target.spend(std::uint64_t(bitmap.width) * bitmap.rows);
                // The differences are converted to unsigned, so an empty or negative range must be
                // excluded first.
                if (nBegin < nEnd && jBegin < jEnd) {
                    target.spend(std::uint64_t(nEnd - nBegin) * std::uint64_t(jEnd - jBegin));
                    for (long long j = jBegin; j < jEnd; ++j) {
                        // Nearest-sample lookup back into the bitmap: at sy = 2, output rows 4 and
                        // 5 both read bitmap row 2.
                        const unsigned row = std::min<unsigned>(bitmap.rows - 1, unsigned(double(j) / sy));
                        for (long long n = nBegin; n < nEnd; ++n) {
                            const unsigned column = std::min<unsigned>(bitmap.width - 1, unsigned(double(n) / sx));
                            const std::uint32_t q = coverageAt(bitmap, row, column);
                            // Products under 255 would divide down to an alpha of zero.
                            if (q == 0 || textAlpha * q < 255)
                                continue;
                            const Rgba8 pixel{color.r, color.g, color.b, std::uint8_t(textAlpha * q / 255)};
                            blendPixel(target, int(x0 + n), int(y0 + j), pixel, std::uint8_t(q));
                        }
                    }
                }
            }

            // FreeType applies the transform to slot->advance but not to the metrics. The pen
            // position goes through the matrix itself, so turned text needs the untransformed
            // advance. Both are 26.6 fixed point, and the shift drops the fraction: 650 gives 10
            // pixels.
            const double advancePx = double((turned ? slot->metrics.horiAdvance : slot->advance.x) >> 6) * capScale;
            // Explicit deltas are already in page units; the font's advance is in pixels and is
            // divided by s to match.
            const double dx = i < code.deltaX.size() ? code.deltaX[i] : advancePx / s;
            penX += dx * hs;
            if (i < code.deltaY.size())
                penY += code.deltaY[i];
        }
    }
}

} // namespace ofd::render
