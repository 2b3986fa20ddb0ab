/*
 * Resamples RGBA pages for a document pipeline: it places a page on a padded canvas, shrinks pages
 * or cut-outs to float inputs, renders a page through a coordinate grid, sharpens it and paints
 * over desk slivers at its edges. Nearly all sampling goes through taps, meaning two neighbouring
 * lines and a weight, clamped to the image so that borders repeat. Large reductions skip the
 * intermediate canvas by folding its taps into per-line weights. Rows are shared out to OpenCV's
 * workers, which read common tables and write separate rows; desk clearing runs in place on the
 * calling thread.
 */
#include "doc-imaging/geometry/document_raster.h"

#include "doc-imaging/detail/image_rows.h"
#include "doc-imaging/geometry/page_geometry_grid.h"

#include <opencv2/core/utility.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <functional>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace doc::imaging::detail::documentRaster {

namespace {

// Ignoring an interpolation weight this small moves a byte by at most 255 / 2048, about 0.12 of a
// level, before rounding.
constexpr float kIdentityTolerance = 0.00048828125f; // 2^-11 pixel

// Two neighbouring lines and the share f of the second; the first has 1 - f. At the last line both
// indices are equal and f is 0.
struct Tap {
    int i0 = 0;
    int i1 = 0;
    float f = 0.0f;
};

// Maps a position outside the image to its nearest line, which is what repeats the border pixels.
// The extent must be at least 1.
inline float clampToExtent(float value, int extent)
{
    const float last = float(extent - 1);
    // The argument order matters: a NaN fails both comparisons and std::max then returns its first
    // argument, so NaN becomes 0.
    return value > last ? last : std::max(0.0f, value);
}

Q_ALWAYS_INLINE Tap makeTap(float position, int extent)
{
    const float clamped = clampToExtent(position, extent);
    Tap tap;
    // Never negative (nor NaN) once clamped, so truncation is the floor, and
    // without SSE4.1 far cheaper than floorf for every rendered pixel.
    tap.i0 = int(clamped);
    // On the last line there is no neighbour, so the index is repeated instead of reading past the
    // image.
    tap.i1 = std::min(tap.i0 + 1, extent - 1);
    tap.f = clamped - float(tap.i0);
    return tap;
}

// byte / 255 for every byte: the very floats the division gives, looked up
// instead of divided for each of the millions of samples.
const std::array<float, 256>& unitBytes()
{
    // A function-local static is built once even when several workers ask for it first at the same
    // time.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int b = 0; b < 256; ++b) {
            values[size_t(b)] = float(b) / 255.0f;
        }
        return values;
    }();
    return table;
}

// An image already in RGBA8888 is returned sharing its pixels; a failed conversion gives a null
// image, which callers have to test.
QImage asRgba(const QImage& image)
{
    return image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
}

// The four channels of a pixel as floats, worked on together. Each lane does
// the single-precision operations a channel's own code would, in the same
// order, so the bytes come out the same on either branch.
#if defined(__SSE2__)
struct Quad {
    __m128 v;
};
inline Quad quad(float value) { return {_mm_set1_ps(value)}; }
inline Quad operator+(Quad a, Quad b) { return {_mm_add_ps(a.v, b.v)}; }
inline Quad operator-(Quad a, Quad b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Quad operator*(Quad a, Quad b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Quad operator/(Quad a, Quad b) { return {_mm_div_ps(a.v, b.v)}; }
inline Quad loadQuad(const float* values) { return {_mm_loadu_ps(values)}; }
inline void storeQuad(Quad a, float* values) { _mm_storeu_ps(values, a.v); }

// byte / 255 of each channel: the conversion is exact and so is the division.
inline Quad unitPixel(const uchar* pixel)
{
    int bits = 0;
    // memcpy reads the four bytes without requiring the pixel to be aligned for an int.
    std::memcpy(&bits, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero twice widens each byte to a 32-bit integer, which the float
    // conversion needs.
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero);
    return {_mm_div_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(255.0f))};
}

// toByte of each channel.
inline void storePixel(Quad a, uchar* pixel)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(a.v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    // Adding 0.5 and truncating rounds halves up, as toByte does: 0.5 gives 127.5, then 128. The
    // rounding conversion would follow the processor's rounding mode instead.
    const __m128i whole = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    // The packing saturates, which changes nothing here because the clamp has left values between
    // 0 and 255.
    const __m128i words = _mm_packs_epi32(whole, whole);
    const int bits = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(pixel, &bits, 4);
}
#else
uchar toByte(float v)
{
    return uchar(int(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f));
}

struct Quad {
    std::array<float, 4> v;
};
inline Quad quad(float value) { return {{value, value, value, value}}; }
// Applies one operation to the four channels separately, in place of a vector instruction.
template <typename Op>
inline Quad lanes(Quad a, Quad b, Op op)
{
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
inline Quad operator+(Quad a, Quad b) { return lanes(a, b, std::plus<float>()); }
inline Quad operator-(Quad a, Quad b) { return lanes(a, b, std::minus<float>()); }
inline Quad operator*(Quad a, Quad b) { return lanes(a, b, std::multiplies<float>()); }
inline Quad operator/(Quad a, Quad b) { return lanes(a, b, std::divides<float>()); }
inline Quad loadQuad(const float* values) { return {{values[0], values[1], values[2], values[3]}}; }
inline void storeQuad(Quad a, float* values) { std::copy(a.v.begin(), a.v.end(), values); }
inline Quad unitPixel(const uchar* pixel)
{
    const float* unit = unitBytes().data();
    return {{unit[pixel[0]], unit[pixel[1]], unit[pixel[2]], unit[pixel[3]]}};
}
inline void storePixel(Quad a, uchar* pixel)
{
    for (int ch = 0; ch < 4; ++ch) {
        pixel[ch] = toByte(a.v[size_t(ch)]);
    }
}
#endif

// Bilinear value of a pixel between two rows of byte pixels.
inline Quad blend(const uchar* row0, const uchar* row1, const Tap& tx, float fy)
{
    const Quad left = quad(1.0f - tx.f);
    const Quad right = quad(tx.f);
    const Quad a = unitPixel(row0 + tx.i0 * 4) * left + unitPixel(row0 + tx.i1 * 4) * right;
    const Quad b = unitPixel(row1 + tx.i0 * 4) * left + unitPixel(row1 + tx.i1 * 4) * right;
    return a * quad(1.0f - fy) + b * quad(fy);
}

// The two rows may be the same pointer with fy 0, which is how padRegion makes its repeated border
// rows.
void resampleRow(const uchar* row0, const uchar* row1, float fy, const Tap* columns, int count, uchar* out)
{
    for (int i = 0; i < count; ++i) {
        storePixel(blend(row0, row1, columns[i], fy), out + qsizetype(i) * 4);
    }
}

// Runs body on half-open row ranges, possibly at the same time, and returns when all are done. A
// body may write just the rows of its own range, and must not rely on where ranges begin.
template <typename Body>
void forEachRowRange(int rows, const Body& body)
{
    cv::parallel_for_(cv::Range(0, rows), [&body](const cv::Range& range) { body(range.start, range.end); });
}

// Where pad takes one row of its canvas from.
struct RowSource {
    // Copy takes source row y0 byte for byte; Top and Bottom repeat the source's first or last
    // row, still resampled across; Blend mixes y0 and y1 by f.
    enum Kind { Copy, Top, Bottom, Blend };
    Kind kind = Blend;
    int y0 = 0;
    int y1 = 0;
    float f = 0.0f;
};

// The column table and row rules of pad for one source, target and scale.
struct PadPlan {
    int ws = 0;
    int hs = 0;
    int wo = 0;
    int ho = 0;
    float scaleY = 1.0f;
    std::vector<Tap> columns;
    // True when canvas columns match source columns within the tolerance, so that whole rows can
    // be copied instead of resampled.
    bool columnIdentity = false;

    PadPlan(const QSize& source, const QSize& target, float scaleX, float scaleY)
        : ws(source.width())
        , hs(source.height())
        , wo(target.width())
        , ho(target.height())
        , scaleY(scaleY)
        , columns(size_t(std::max(wo, 0)))
        , columnIdentity(wo == ws)
    {
        for (int i = 0; i < wo; ++i) {
            // Takes the pixel centre as a fraction of the canvas, scales it about the middle and
            // returns to source pixels. With source width 100, canvas 200 and scale 2, column 50
            // gives ((50.5 / 200 - 0.5) * 2 + 0.5) * 100 - 0.5 = 0, the first source column;
            // columns before it fall below 0 and repeat it. The source thus fills columns 50 to
            // 149.
            const float u = float(ws) * (((float(i) + 0.5f) / float(wo) - 0.5f) * scaleX + 0.5f) - 0.5f;
            columns[size_t(i)] = makeTap(u, ws);
            // i0 - i + f is the tap's distance from column i. Measuring both parts together also
            // accepts a tap such as i0 = i - 1 with f almost 1.
            if (std::abs(float(columns[size_t(i)].i0 - i) + columns[size_t(i)].f) > kIdentityTolerance) {
                columnIdentity = false;
            }
        }
    }

    // Computes the rule for one canvas row on demand and changes nothing, so workers can call it
    // at the same time.
    RowSource row(int y) const
    {
        const float v = clampToExtent(float(hs) * (((float(y) + 0.5f) / float(ho) - 0.5f) * scaleY + 0.5f) - 0.5f, hs);
        RowSource source;
        source.y0 = int(std::floor(v));
        source.y1 = std::min(source.y0 + 1, hs - 1);
        source.f = v - float(source.y0);
        // A row counts as whole when it is near either neighbour: f of 0.0001 takes y0, f of
        // 0.9999 takes y1. This needs identical columns too, because a copied row is not resampled
        // across.
        if (columnIdentity && std::min(source.f, 1.0f - source.f) <= kIdentityTolerance) {
            source.kind = RowSource::Copy;
            source.y0 = source.f <= 0.5f ? source.y0 : source.y1;
            source.y1 = source.y0;
        } else if (source.f == 0.0f && (source.y0 == 0 || source.y0 == hs - 1)) {
            source.kind = source.y0 == 0 ? RowSource::Top : RowSource::Bottom;
        }
        return source;
    }
};

// Rows of an image as R, G, B, A bytes. The usual camera and decoder formats
// are converted a row at a time into the caller's buffer; others once whole.
class RgbaRows {
public:
    explicit RgbaRows(const QImage& image)
        : m_image(image)
    {
        const QImage::Format format = image.format();
        // 32-bit RGB words are B, G, R, A in memory on little-endian hosts only.
        const bool words = Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
        if (format != QImage::Format_RGBA8888 && !words && format != QImage::Format_RGB888) {
            // If this conversion fails the object holds a null image; callers check isNull before
            // they read rows.
            m_image = image.convertToFormat(QImage::Format_RGBA8888);
        }
    }

    bool isNull() const { return m_image.isNull(); }

    // Where R, G, B and A lie in a pixel of the rows as stored, and its
    // size; an alpha of -1 is opaque. Lets a reader take the bytes in place.
    struct Layout {
        int bytes = 4;
        int channel[4] = {0, 1, 2, 3};
    };
    Layout layout() const
    {
        switch (m_image.format()) {
        case QImage::Format_RGB32:
            return {4, {2, 1, 0, -1}};
        case QImage::Format_ARGB32:
            return {4, {2, 1, 0, 3}};
        case QImage::Format_RGB888:
            return {3, {0, 1, 2, -1}};
        default:
            return {};
        }
    }
    // Raw bytes in the stored format; they have to be read through layout().
    const uchar* stored(int y) const { return m_image.constScanLine(y); }

    // Pixels first .. first + width - 1 of row y.
    const uchar* row(int y, std::vector<uchar>& buffer, int first, int width) const
    {
        // The offset is counted in the stored format's pixel size, 3 bytes for RGB888 and 4 for
        // the others kept here.
        const uchar* line = m_image.constScanLine(y) + qsizetype(first) * (m_image.depth() / 8);
        switch (m_image.format()) {
        // The words are taken apart by value with Qt's helpers, and the unused byte of RGB32
        // becomes an alpha of 255.
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32: {
            buffer.resize(size_t(width) * 4);
            const bool opaque = m_image.format() == QImage::Format_RGB32;
            const auto* pixels = reinterpret_cast<const QRgb*>(line);
            for (int x = 0; x < width; ++x) {
                const QRgb p = pixels[x];
                buffer[size_t(x) * 4] = uchar(qRed(p));
                buffer[size_t(x) * 4 + 1] = uchar(qGreen(p));
                buffer[size_t(x) * 4 + 2] = uchar(qBlue(p));
                buffer[size_t(x) * 4 + 3] = opaque ? uchar(255) : uchar(qAlpha(p));
            }
            return buffer.data();
        }
        case QImage::Format_RGB888:
            buffer.resize(size_t(width) * 4);
            for (int x = 0; x < width; ++x) {
                std::memcpy(&buffer[size_t(x) * 4], line + qsizetype(x) * 3, 3);
                buffer[size_t(x) * 4 + 3] = 255;
            }
            return buffer.data();
        default:
            // RGBA8888 needs no conversion, so the pointer leads into the image and buffer stays
            // unused. In the other cases the pointer is good until the buffer is used again, so
            // two rows needed at once require two buffers.
            return line;
        }
    }

    const uchar* row(int y, std::vector<uchar>& buffer) const { return row(y, buffer, 0, m_image.width()); }

private:
    QImage m_image;
};

// Weights of one output element along one axis over a run of source lines.
struct Weights {
    int first = 0;
    std::vector<float> values;

    void add(int line, float weight)
    {
        if (values.empty()) {
            first = line;
        }
        if (line < first) {
            values.insert(values.begin(), size_t(first - line), 0.0f);
            first = line;
        }
        if (size_t(line - first) >= values.size()) {
            values.resize(size_t(line - first) + 1, 0.0f);
        }
        // Repeated lines add up, as happens where clamped taps meet on the border line; the total
        // weight is kept.
        values[size_t(line - first)] += weight;
    }

    // Valid once something has been added; for an empty run it lies before first.
    int last() const { return first + int(values.size()) - 1; }
};

// areaInput's taps along one axis: sample k of element i at
// extent x (k / extent + i / count) - 0.5, each an interpolation between two
// canvas lines, averaged over the samples. through() maps a canvas line on
// to the source lines it is made of.
template <typename Through>
std::vector<Weights> foldedWeights(int extent, int count, const Through& through)
{
    int samples = int(std::floor(float(extent) / float(count) + 0.5f));
    // Below a factor of 1.5 there is a single sample; when enlarging, the rounding can even give
    // 0, which would divide by zero further down.
    samples = samples < 2 ? 1 : samples;
    auto weights = std::vector<Weights>(size_t(count));
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < samples; ++k) {
            const Tap tap =
                makeTap(float(extent) * (float(k) / float(extent) + float(i) / float(count)) - 0.5f, extent);
            // The weight passed on is already divided by the sample count, so an element's weights
            // add up to 1 within rounding as long as through keeps the sum.
            through(weights[size_t(i)], tap.i0, (1.0f - tap.f) / float(samples));
            through(weights[size_t(i)], tap.i1, tap.f / float(samples));
        }
    }
    return weights;
}

// Each element the sum of the page's pixels weighted across by its column's
// weights and down by its row's: every source row the elements read is
// reduced across first, then the rows are combined.
cv::Mat reduceThroughWeights(const RgbaRows& page, const std::vector<Weights>& across, const std::vector<Weights>& down,
                             int width, int height)
{
    // Needs at least one row of weights, which the callers' height checks provide. The range from
    // the smallest to the largest line limits the first step to rows that are read.
    int firstRow = down.front().first;
    int lastRow = down.front().last();
    for (const Weights& w : down) {
        firstRow = std::min(firstRow, w.first);
        lastRow = std::max(lastRow, w.last());
    }
    const int rowCount = lastRow - firstRow + 1;
    // Holds the source rows at output width in floats, with index 0 standing for source row
    // firstRow. Nothing is rounded to bytes between the two steps.
    cv::Mat reduced(rowCount, width, CV_32FC4);
    const float* unit = unitBytes().data();
    forEachRowRange(rowCount, [&](int begin, int end) {
        // The bytes are read where they are stored: an opaque pixel's alpha
        // is 1.0, which is what 255 / 255 gives.
        const RgbaRows::Layout layout = page.layout();
        const int red = layout.channel[0];
        const int green = layout.channel[1];
        const int blue = layout.channel[2];
        const int alpha = layout.channel[3];
        for (int r = begin; r < end; ++r) {
            const uchar* line = page.stored(firstRow + r);
            auto* dst = reduced.ptr<cv::Vec4f>(r);
            for (int x = 0; x < width; ++x) {
                const Weights& w = across[size_t(x)];
                float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                // Starts at the run's first source pixel and walks on through neighbouring pixels,
                // so each weight run must lie inside the page's width.
                const uchar* px = line + qsizetype(w.first) * layout.bytes;
                for (const float weight : w.values) {
                    sum[0] += weight * unit[px[red]];
                    sum[1] += weight * unit[px[green]];
                    sum[2] += weight * unit[px[blue]];
                    sum[3] += weight * (alpha < 0 ? 1.0f : unit[px[alpha]]);
                    px += layout.bytes;
                }
                dst[x] = cv::Vec4f(sum[0], sum[1], sum[2], sum[3]);
            }
        }
    });
    // Starts at zero because the loop below adds to it.
    cv::Mat out(height, width, CV_32FC4, cv::Scalar::all(0.0));
    // Starts after the first step has finished: an output row may combine reduced rows that
    // different workers made.
    forEachRowRange(height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const Weights& w = down[size_t(y)];
            auto* dst = out.ptr<cv::Vec4f>(y);
            for (size_t k = 0; k < w.values.size(); ++k) {
                const auto* src = reduced.ptr<cv::Vec4f>(w.first + int(k) - firstRow);
                const float weight = w.values[k];
                for (int x = 0; x < width; ++x) {
                    dst[x] += weight * src[x];
                }
            }
        }
    });
    return out;
}

} // namespace

// Gives the part of the padded canvas that lies in window without making the rest. A window
// reaching outside the canvas is refused, since the column table ends at the canvas's edge. The
// pixels should match a crop of pad's output, because taps are worked out for canvas positions and
// then shifted.
QImage padRegion(const QImage& source, const QSize& target, float scaleX, float scaleY, const QRect& window)
{
    if (source.isNull() || target.isEmpty() || window.isEmpty() || !QRect(QPoint(0, 0), target).contains(window)) {
        return {};
    }
    QImage output(window.size(), QImage::Format_RGBA8888);
    if (output.isNull()) {
        return {};
    }
    const PadPlan plan(source.size(), target, scaleX, scaleY);
    // Only the source pixels the window reads are converted.
    int left = plan.ws - 1;
    int right = 0;
    for (int i = window.left(); i <= window.right(); ++i) {
        const Tap& tap = plan.columns[size_t(i)];
        left = std::min(left, tap.i0);
        right = std::max(right, tap.i1);
    }
    // Copied rows take one unbroken run of pixels from window.left() on, while a tap within the
    // tolerance may name the column next to it, so both are included.
    if (plan.columnIdentity) {
        left = std::min(left, window.left());
        right = std::max(right, window.right());
    }
    // Padding rows lie at the ends of the canvas for a positive scale. If the window holds Top
    // rows its first row is one, and likewise its last row for Bottom, so testing these two is
    // enough.
    const RowSource firstRow = plan.row(window.top());
    const RowSource lastRow = plan.row(window.bottom());
    const RgbaRows page(source);
    if (page.isNull()) {
        return {};
    }
    const int span = right - left + 1;

    const int width = window.width();
    auto columns = std::vector<Tap>(size_t(width));
    for (int i = 0; i < width; ++i) {
        Tap tap = plan.columns[size_t(window.left() + i)];
        // The converted rows begin at source column left, so the taps are made relative to it.
        tap.i0 -= left;
        tap.i1 -= left;
        columns[size_t(i)] = tap;
    }
    const qsizetype rowBytes = qsizetype(width) * 4;
    auto topRow = std::vector<uchar>(size_t(rowBytes));
    auto bottomRow = std::vector<uchar>(size_t(rowBytes));
    std::vector<uchar> buffer;
    // The repeated border row is resampled once here and then copied for each canvas row that
    // shows it; the workers just read it.
    if (firstRow.kind == RowSource::Top) {
        const uchar* line = page.row(0, buffer, left, span);
        resampleRow(line, line, 0.0f, columns.data(), width, topRow.data());
    }
    if (lastRow.kind == RowSource::Bottom) {
        const uchar* line = page.row(plan.hs - 1, buffer, left, span);
        resampleRow(line, line, 0.0f, columns.data(), width, bottomRow.data());
    }
    // Where the window's first column lies inside a row that starts at left, in RGBA bytes.
    const qsizetype copyOffset = qsizetype(window.left() - left) * 4;

    detail::ImageRows rows(output);
    forEachRowRange(window.height(), [&](int begin, int end) {
        // One buffer for each of the two rows a blend needs, private to the range; sharing one
        // would overwrite the first row while it is still in use.
        std::vector<uchar> upper;
        std::vector<uchar> lower;
        for (int y = begin; y < end; ++y) {
            uchar* out = rows[y];
            const RowSource from = plan.row(window.top() + y);
            switch (from.kind) {
            case RowSource::Copy:
                std::memcpy(out, page.row(from.y0, upper, left, span) + copyOffset, size_t(rowBytes));
                break;
            case RowSource::Top:
                std::memcpy(out, topRow.data(), size_t(rowBytes));
                break;
            case RowSource::Bottom:
                std::memcpy(out, bottomRow.data(), size_t(rowBytes));
                break;
            case RowSource::Blend:
                resampleRow(page.row(from.y0, upper, left, span), page.row(from.y1, lower, left, span), from.f,
                            columns.data(), width, out);
                break;
            }
        }
    });
    return output;
}

// With unit scales and an unchanged size the source itself comes back, in its own format; in the
// other cases the result is RGBA8888.
QImage pad(const QImage& source, const QSize& target, float scaleX, float scaleY)
{
    if (scaleX == 1.0f && scaleY == 1.0f && target == source.size()) {
        return source;
    }
    return padRegion(source, target, scaleX, scaleY, QRect(QPoint(0, 0), target));
}

// Gives R, G, B, A floats in [0, 1], each element the mean of nx * ny bilinear samples. The matrix
// is empty when the arguments or the conversion fail.
cv::Mat areaInput(const QImage& image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0) {
        return {};
    }
    const QImage input = asRgba(image);
    if (input.isNull()) {
        return {};
    }
    const int ws = input.width();
    const int hs = input.height();
    cv::Mat out(height, width, CV_32FC4);
    // More than a shortcut: at equal sizes the general formula samples at i - 0.5 and would
    // average neighbouring pixels, while this path gives the pixels themselves.
    const bool identity = ws == width && hs == height;
    const float* unit = unitBytes().data();

    // Rounded reduction factor per axis: 1280 to 320 gives 4, 480 to 320 gives floor(1.5 + 0.5) =
    // 2, and 470 to 320 gives 1.
    int nx = int(std::floor(float(ws) / float(width) + 0.5f));
    int ny = int(std::floor(float(hs) / float(height) + 0.5f));
    nx = nx < 2 ? 1 : nx;
    ny = ny < 2 ? 1 : ny;
    // Taps are laid out by element and then by sample, so the worker loops can look them up
    // instead of computing a position for each of the samples.
    std::vector<Tap> columnTaps(size_t(width) * nx);
    std::vector<Tap> rowTaps(size_t(height) * ny);
    for (int i = 0; i < width; ++i) {
        for (int k = 0; k < nx; ++k) {
            columnTaps[size_t(i) * nx + k] = makeTap(float(ws) * (float(k) / float(ws) + float(i) / float(width)) - 0.5f, ws);
        }
    }
    for (int i = 0; i < height; ++i) {
        for (int k = 0; k < ny; ++k) {
            rowTaps[size_t(i) * ny + k] = makeTap(float(hs) * (float(k) / float(hs) + float(i) / float(height)) - 0.5f, hs);
        }
    }
    const float samples = float(ny * nx);
    const uchar* const bits = input.constBits();
    const qsizetype stride = input.bytesPerLine();

    forEachRowRange(height, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* dst = out.ptr<cv::Vec4f>(y);
            if (identity) {
                const uchar* src = input.constScanLine(y);
                for (int x = 0; x < width; ++x) {
                    for (int ch = 0; ch < 4; ++ch) {
                        dst[x][ch] = unit[src[x * 4 + ch]];
                    }
                }
                continue;
            }
            for (int x = 0; x < width; ++x) {
                Quad sum = quad(0.0f);
                for (int ky = 0; ky < ny; ++ky) {
                    const Tap& ty = rowTaps[size_t(y) * ny + ky];
                    const uchar* row0 = bits + ty.i0 * stride;
                    const uchar* row1 = bits + ty.i1 * stride;
                    for (int kx = 0; kx < nx; ++kx) {
                        sum = sum + blend(row0, row1, columnTaps[size_t(x) * nx + kx], ty.f);
                    }
                }
                // As cv::Vec4f / float does it: times the reciprocal.
                storeQuad(sum * quad(1.0f / samples), dst[x].val);
            }
        }
    });
    return out;
}

// Computes what pad followed by areaInput describes, but for a large canvas without making it. The
// rounding of canvas pixels to bytes is then absent, so values can differ slightly between the two
// ways.
cv::Mat paddedAreaInput(const QImage& source, const QSize& target, float scaleX, float scaleY, int width, int height)
{
    if (source.isNull() || target.isEmpty() || width <= 0 || height <= 0) {
        return {};
    }
    // A canvas not much larger than the input costs nothing to make: the two
    // steps then give their own result, byte rounding included.
    if (qint64(target.width()) * target.height() <= 16 * qint64(width) * height) {
        return areaInput(pad(source, target, scaleX, scaleY), width, height);
    }
    const RgbaRows page(source);
    if (page.isNull()) {
        return {};
    }
    const PadPlan plan(source.size(), target, scaleX, scaleY);
    const std::vector<Weights> across =
        foldedWeights(plan.wo, width, [&plan](Weights& weights, int column, float weight) {
            // Matches the byte copy pad would make: the tiny leftover weight is dropped and the
            // column stands for itself.
            if (plan.columnIdentity) {
                weights.add(column, weight);
                return;
            }
            const Tap& tap = plan.columns[size_t(column)];
            // A canvas column is itself a blend of two source columns, so its weight is split
            // between them; their shares add up to the weight received.
            weights.add(tap.i0, weight * (1.0f - tap.f));
            weights.add(tap.i1, weight * tap.f);
        });
    const std::vector<Weights> down = foldedWeights(plan.ho, height, [&plan](Weights& weights, int row, float weight) {
        const RowSource from = plan.row(row);
        switch (from.kind) {
        // These rows come from one source row, which PadPlan::row has left in y0.
        case RowSource::Copy:
        case RowSource::Top:
        case RowSource::Bottom:
            weights.add(from.y0, weight);
            break;
        case RowSource::Blend:
            weights.add(from.y0, weight * (1.0f - from.f));
            weights.add(from.y1, weight * from.f);
            break;
        }
    });

    return reduceThroughWeights(page, across, down, width, height);
}

// Cuts a region out of the page and scales it in one step. The origin is the centre of the first
// output element in source pixels and side the distance between elements, the same on both axes,
// so the region need not lie on whole pixels.
cv::Mat cutAreaInput(const QImage& source, const QPointF& origin, double side, int width, int height)
{
    // Written as a negated comparison so that a NaN side is refused along with zero and negative
    // ones.
    if (source.isNull() || width <= 0 || height <= 0 || !(side > 0.0) || !std::isfinite(origin.x())
        || !std::isfinite(origin.y())) {
        return {};
    }
    const RgbaRows page(source);
    if (page.isNull()) {
        return {};
    }
    const auto axis = [side](double start, int count, int extent) {
        auto weights = std::vector<Weights>(size_t(count));
        // Lines beyond the page are moved to its border and their weights add up there, so a
        // region reaching outside repeats the edge pixels and its weights still total 1. Clamping
        // before the cast keeps far positions within int range.
        const auto line = [extent](double k) { return int(std::clamp(k, 0.0, double(extent - 1))); };
        for (int i = 0; i < count; ++i) {
            const double centre = start + side * double(i);
            Weights& w = weights[size_t(i)];
            if (side <= 1.5) {
                const double k = std::floor(centre);
                const double f = centre - k;
                w.add(line(k), float(1.0 - f));
                w.add(line(k + 1.0), float(f));
                continue;
            }
            // Each pixel's share of the box, pixel k covering k - 0.5 .. k + 0.5.
            const double a = centre - 0.5 * side;
            const double b = centre + 0.5 * side;
            // For centre 10 and side 4 the box runs from 8 to 12. Pixels 8 and 12 are half inside
            // and get 0.125 each; 9, 10 and 11 get 0.25 each.
            for (double k = std::floor(a + 0.5); k <= std::floor(b + 0.5); k += 1.0) {
                const double overlap = std::min(b, k + 0.5) - std::max(a, k - 0.5);
                // A pixel that merely touches the box has no overlap and would add a useless zero
                // to the run.
                if (overlap > 0.0) {
                    w.add(line(k), float(overlap / side));
                }
            }
        }
        return weights;
    };
    return reduceThroughWeights(page, axis(origin.x(), width, source.width()), axis(origin.y(), height, source.height()),
                                width, height);
}

// Finds the part of the canvas that renderRegion will read for this grid, so that no more than
// this window need be made. It must use the same mapping as renderRegion, x + 0.5 and 0.75 * y +
// 0.5; changing one alone would make the window miss pixels.
QRect renderWindow(const cv::Mat& grid, const QSize& canvasSize)
{
    const QRect canvas(QPoint(0, 0), canvasSize);
    if (grid.type() != CV_32FC2 || grid.empty() || canvasSize.isEmpty()) {
        return {};
    }
    // Every rendered point is a weighted mean of grid points, so the grid's
    // box holds them all.
    float left = 1.0f;
    float right = 0.0f;
    float top = 1.0f;
    float bottom = 0.0f;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            const cv::Point2f& p = grid.at<cv::Point2f>(r, c);
            left = std::min(left, p.x + 0.5f);
            right = std::max(right, p.x + 0.5f);
            top = std::min(top, 0.75f * p.y + 0.5f);
            bottom = std::max(bottom, 0.75f * p.y + 0.5f);
        }
    }
    const auto pixel = [](float fraction, int extent) {
        return std::floor(std::clamp(fraction, 0.0f, 1.0f) * float(extent) - 0.5f);
    };
    // The corners are inclusive. At width 1000, a left fraction of 0.25 gives floor(249.5) - 1 =
    // 248 and a right fraction of 0.5 gives 499 + 2 = 501: the second line of a tap plus a spare
    // pixel for rounding.
    const QRect box(QPoint(int(pixel(left, canvasSize.width())) - 1, int(pixel(top, canvasSize.height())) - 1),
                    QPoint(int(pixel(right, canvasSize.width())) + 2, int(pixel(bottom, canvasSize.height())) + 2));
    const QRect window = box.intersected(canvas);
    // One pixel is given instead of an empty rectangle, since padRegion and renderRegion both
    // return null for an empty window.
    return window.isEmpty() ? QRect(0, 0, 1, 1) : window;
}

// Renders as if the whole canvas were there, given the window cut from it at origin. The output
// equals a full render if the window covers the pixels the grid leads to, as the one from
// renderWindow is meant to.
QImage renderRegion(const QImage& window, const QPoint& origin, const QSize& canvasSize, const cv::Mat& grid,
                    const QSize& outputSize)
{
    // At least two grid lines each way are required, because a cell is interpolated between
    // neighbouring grid points.
    if (window.isNull() || canvasSize.isEmpty() || outputSize.isEmpty() || grid.type() != CV_32FC2 || grid.rows < 2
        || grid.cols < 2) {
        return {};
    }
    const QImage input = asRgba(window);
    QImage output(outputSize, QImage::Format_RGBA8888);
    if (input.isNull() || output.isNull()) {
        return {};
    }
    const int wp = canvasSize.width();
    const int hp = canvasSize.height();
    const int lastColumn = input.width() - 1;
    const int lastRow = input.height() - 1;
    // Rows addressed directly: constScanLine is a call, twice a pixel.
    const uchar* const bits = input.constBits();
    const qsizetype stride = input.bytesPerLine();
    // A column's grid step is the same on every row.
    std::vector<GridStep> columnSteps(size_t(outputSize.width()));
    for (int x = 0; x < outputSize.width(); ++x) {
        columnSteps[size_t(x)] = gridStep(outputGridPosition(grid, float(x), 0.0f, outputSize).x, grid.cols);
    }
    detail::ImageRows rows(output);
    forEachRowRange(outputSize.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uchar* out = rows[y];
            const GridStep rowStep = gridStep(outputGridPosition(grid, 0.0f, float(y), outputSize).y, grid.rows);
            for (int x = 0; x < outputSize.width(); ++x) {
                const cv::Point2f uv = interpolateGridCell(grid, columnSteps[size_t(x)], rowStep);
                const float cx = uv.x + 0.5f;
                const float cy = 0.75f * uv.y + 0.5f;
                uchar* px = out + qsizetype(x) * 4;
                // Points outside the canvas become transparent black instead of repeating the
                // border. The negated form also sends NaN here, as it fails the comparisons.
                if (!(cx >= 0.0f && cx <= 1.0f && cy >= 0.0f && cy <= 1.0f)) {
                    std::memset(px, 0, 4);
                    continue;
                }
                // The taps are made in canvas pixels and moved into the window afterwards. Making
                // them from window positions could round f differently and change bytes against a
                // full render.
                Tap tx = makeTap(cx * float(wp) - 0.5f, wp);
                Tap ty = makeTap(cy * float(hp) - 0.5f, hp);
                // Keeps the read inside the window even when the window is too small; such pixels
                // then repeat the window's edge.
                tx.i0 = std::clamp(tx.i0 - origin.x(), 0, lastColumn);
                tx.i1 = std::clamp(tx.i1 - origin.x(), 0, lastColumn);
                ty.i0 = std::clamp(ty.i0 - origin.y(), 0, lastRow);
                ty.i1 = std::clamp(ty.i1 - origin.y(), 0, lastRow);
                storePixel(blend(bits + ty.i0 * stride, bits + ty.i1 * stride, tx, ty.f), px);
            }
        }
    });
    return output;
}

QImage render(const QImage& canvas, const cv::Mat& grid, const QSize& outputSize)
{
    if (canvas.isNull()) {
        return {};
    }
    return renderRegion(canvas, QPoint(0, 0), canvas.size(), grid, outputSize);
}

// Gives twice the pixel minus its 1-2-1 weighted 3 x 3 mean. Flat areas stay as they are, since 2v
// - v = v; a value of 0.6 among neighbours of 0.5 has a mean of 8.4 / 16 = 0.525 and becomes
// 0.675. Results are clamped to bytes.
QImage sharpen(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage input = asRgba(image);
    QImage output(input.size(), QImage::Format_RGBA8888);
    if (input.isNull() || output.isNull()) {
        return {};
    }
    const int w = input.width();
    const int h = input.height();
    // Taken before the workers start, because bits() may detach the image.
    uchar* outBits = output.bits();
    const qsizetype outStride = output.bytesPerLine();
    forEachRowRange(h, [&](int begin, int end) {
        // The rows above, at and below y as floats, private to each range, so that a row is
        // converted once per range and not three times.
        std::array<std::vector<float>, 3> window;
        const float* unit = unitBytes().data();
        const auto load = [&](std::vector<float>& row, int y) {
            // Clamping the row number repeats the first and last rows, as the column indices below
            // do at the sides.
            const uchar* src = input.constScanLine(std::clamp(y, 0, h - 1));
            row.resize(size_t(w) * 4);
            for (int i = 0; i < w * 4; ++i) {
                row[size_t(i)] = unit[src[i]];
            }
        };
        // A range loads its own neighbours, even rows that belong to another range. That is sound
        // because the input is only read and the result goes to a separate image.
        load(window[0], begin - 1);
        load(window[1], begin);
        load(window[2], begin + 1);
        for (int y = begin; y < end; ++y) {
            uchar* out = outBits + qsizetype(y) * outStride;
            for (int x = 0; x < w; ++x) {
                const size_t xs[3] = {size_t(std::max(x - 1, 0)) * 4, size_t(x) * 4, size_t(std::min(x + 1, w - 1)) * 4};
                Quad s = quad(0.0f);
                for (int r = 0; r < 3; ++r) {
                    const Quad rowWeight = quad(r == 1 ? 2.0f : 1.0f);
                    const float* row = window[size_t(r)].data();
                    s = s + rowWeight * (loadQuad(row + xs[0]) + quad(2.0f) * loadQuad(row + xs[1]) + loadQuad(row + xs[2]));
                }
                storePixel(quad(2.0f) * loadQuad(window[1].data() + xs[1]) - s / quad(16.0f), out + qsizetype(x) * 4);
                // Alpha went through the same filter and is overwritten here, so the result is
                // opaque.
                out[x * 4 + 3] = 255;
            }
            if (y + 1 < end) {
                // Moves the three buffers up one place and reuses the oldest for the new lower
                // row, without allocating again.
                std::rotate(window.begin(), window.begin() + 1, window.end());
                load(window[2], y + 2);
            }
        }
    });
    return output;
}

namespace deskEdges {

// Positions along an edge that share one paper reference.
constexpr int kBlock = 32;
// Pixels where desk and paper blend, past the deepest sliver.
constexpr int kBlend = 2;
// Paper is even when 80 % of its band lies within this many grey levels.
constexpr int kEvenPaper = 24;
// A pixel is not that paper when its grey or one of its channels is this
// far from the paper's, or when it is mostly transparent (outside the
// canvas the photo covered).
constexpr int kGreyDifference = 32;
constexpr int kChannelDifference = 48;

// The weights add up to 1000 and the 500 rounds to nearest, so 200, 100, 50 gives 124700 / 1000 =
// 124 and white stays 255.
int greyOf(const uchar* p)
{
    return (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000;
}

// One edge of the page: pixel (position along it, depth in from it).
struct Edge {
    uchar* bits;
    qsizetype stride;
    int width;
    int height;
    int side; // 0 top, 1 bottom, 2 left, 3 right

    int length() const { return side < 2 ? width : height; }
    int across() const { return side < 2 ? height : width; }
    // Depth 0 is the outermost pixel: for side 1 that is y = height - 1, for side 3 it is x =
    // width - 1. Neither argument is checked.
    uchar* at(int position, int depth) const
    {
        int x = position;
        int y = depth;
        if (side == 1) {
            y = height - 1 - depth;
        } else if (side >= 2) {
            x = side == 2 ? depth : width - 1 - depth;
            y = position;
        }
        return bits + y * stride + qsizetype(x) * 4;
    }
};

// The value below which `share` of a 256-bin histogram's count lies.
int quantile(const std::array<int, 256>& histogram, int count, double share)
{
    // Rounded up, so a share of 0.5 of 3 values asks for the second smallest, their median. With a
    // count of 0 the answer would be 0, a case clearEdge leaves out beforehand.
    const int wanted = int(std::ceil(share * count));
    int seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[size_t(v)];
        if (seen >= wanted) {
            return v;
        }
    }
    return 255;
}

// Works in blocks along the edge so that the paper's colour can vary with the light. A block
// without an even, mostly opaque paper band is left as it is.
void clearEdge(const Edge& edge)
{
    // A sliver and the blend of desk and paper at its inner side (the
    // photo's blur and the rendering's interpolation), then the paper band.
    const int band = std::max(3, int(std::ceil(kDeskSliver * edge.across())));
    const int limit = band + kBlend;
    // A page too shallow for the band is not touched. With the least band of 3 the limit is 5, so
    // edges less than 24 pixels deep are skipped.
    if (3 * (limit + band) > edge.across()) {
        return;
    }
    for (int first = 0; first < edge.length(); first += kBlock) {
        const int last = std::min(edge.length(), first + kBlock);
        // The paper of the band just inside the deepest sliver.
        std::array<std::array<int, 256>, 4> histograms{};
        int count = 0;
        for (int position = first; position < last; ++position) {
            for (int depth = limit; depth < limit + band; ++depth) {
                const uchar* p = edge.at(position, depth);
                if (p[3] < 128) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    ++histograms[size_t(c)][p[c]];
                }
                ++histograms[3][size_t(greyOf(p))];
                ++count;
            }
        }
        // At least about half of the band's pixels must be opaque. Even for a single position and
        // a band of 3 this asks for one, so the quantiles have values to work on.
        if (count < (last - first) * band / 2
            || quantile(histograms[3], count, 0.9) - quantile(histograms[3], count, 0.1) > kEvenPaper) {
            continue;
        }
        std::array<uchar, 4> paper{0, 0, 0, 255};
        for (int c = 0; c < 3; ++c) {
            // The median is taken per channel, so a few pixels of text or dirt in the band hardly
            // shift it; the colour made this way need not occur in the page.
            paper[size_t(c)] = uchar(quantile(histograms[size_t(c)], count, 0.5));
        }
        const int paperGrey = greyOf(paper.data());
        const auto isPaper = [&](const uchar* p) {
            if (p[3] < 128 || std::abs(greyOf(p) - paperGrey) > kGreyDifference) {
                return false;
            }
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(p[c]) - int(paper[size_t(c)])) > kChannelDifference) {
                    return false;
                }
            }
            return true;
        };
        for (int position = first; position < last; ++position) {
            int depth = 0;
            // Counts pixels from the edge inwards until the first that looks like paper. If the
            // outermost one already does, depth is 0 and nothing is painted, whatever lies further
            // in.
            while (depth < limit && !isPaper(edge.at(position, depth))) {
                ++depth;
            }
            // What runs deeper than a sliver is the page's own.
            if (depth == limit) {
                continue;
            }
            // Paints opaque paper over the pixels in front of the first paper pixel, which also
            // fills transparent ones.
            for (int d = 0; d < depth; ++d) {
                std::copy(paper.begin(), paper.end(), edge.at(position, d));
            }
        }
    }
}

} // namespace deskEdges

// Changes the page in place; a null page or one not in RGBA8888 is left alone without notice,
// because the edge code addresses four bytes a pixel.
void clearDeskAtEdges(QImage& page)
{
    if (page.isNull() || page.format() != QImage::Format_RGBA8888) {
        return;
    }
    // Fetched once for the four sides; the call detaches the page from other images sharing its
    // pixels, so those do not change.
    uchar* bits = page.bits();
    // The sides run one after another on the same pixels, so at the corners the left and right
    // edges see what top and bottom have already painted.
    for (int side = 0; side < 4; ++side) {
        deskEdges::clearEdge({bits, page.bytesPerLine(), page.width(), page.height(), side});
    }
}

} // namespace doc::imaging::detail::documentRaster
