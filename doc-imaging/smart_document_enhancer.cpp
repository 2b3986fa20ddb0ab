/*
 * Brightens a document photo by dividing each pixel by a coarse light field that a model predicts
 * from a small version of the page. On request a second model scores the page, and a negative
 * score brings in a third model whose field gives the black level to subtract. The fields are
 * never enlarged as a whole: every output row interpolates the source and the fields on the fly,
 * then passes through a tone curve. Sessions, inputs and outputs are checked before rendering
 * starts, because the row code reads raw pointers without bounds checks. Rows are rendered in
 * parallel stripes that share only read-only input and write separate output rows.
 */
#include "doc-imaging/smart_document_enhancer.h"

#include "doc-imaging/detail/image_rows.h"
#include "doc-imaging/geometry/page_geometry.h"

#include <QColorSpace>
#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace doc::imaging {

namespace detail {

// Indexed with int(q * 255) for q between 0 and 1, so the table must keep all 256 entries;
// renderRow does not check the index.
const std::array<uint8_t, 256> enhanceToneCurve = {
    0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10,
    10, 11, 12, 12, 13, 14, 14, 15, 16, 16, 17, 18, 18, 19, 20, 20,
    21, 22, 22, 23, 24, 24, 25, 26, 26, 27, 28, 28, 29, 30, 31, 31,
    32, 33, 33, 34, 35, 35, 36, 37, 38, 38, 39, 40, 41, 41, 42, 43,
    43, 44, 45, 46, 46, 47, 48, 49, 50, 50, 51, 52, 53, 53, 54, 55,
    56, 57, 57, 58, 59, 60, 61, 61, 62, 63, 64, 65, 66, 66, 67, 68,
    69, 70, 71, 72, 72, 73, 74, 75, 76, 77, 78, 79, 80, 80, 81, 82,
    83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98,
    99, 100, 101, 102, 103, 104, 106, 107, 108, 109, 110, 111, 113, 114, 115, 116,
    118, 119, 120, 121, 123, 124, 126, 127, 128, 130, 131, 133, 134, 136, 138, 139,
    141, 143, 144, 146, 148, 150, 151, 153, 155, 157, 159, 161, 163, 165, 166, 168,
    170, 172, 174, 176, 178, 180, 182, 184, 186, 188, 190, 192, 194, 195, 197, 199,
    201, 203, 204, 206, 208, 209, 211, 212, 214, 215, 217, 218, 220, 221, 222, 224,
    225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 238, 239,
    240, 241, 241, 242, 243, 243, 244, 244, 245, 246, 246, 247, 247, 248, 248, 249,
    249, 250, 250, 250, 251, 251, 252, 252, 252, 253, 253, 254, 254, 254, 255, 255,
};

// For each of count output positions, gives the two neighbouring cells to blend and the weight of
// the upper one. With count 5 and cells 4, position 1 gives u = 1 / 4 * 4 - 0.5 = 0.5, so cells 0
// and 1 are mixed half and half; position 4 gives 3.5, clamped to 3, so cell 3 is used alone.
// Count must be at least 2, because count - 1 is the divisor; process() turns smaller images away.
std::vector<AxisSample> makeAxisSamples(int count, int cells)
{
    std::vector<AxisSample> samples(size_t(std::max(count, 0)));
    const float last = float(cells - 1);
    const float span = float(count - 1);
    for (int i = 0; i < count; ++i) {
        float u = (float(i) / span) * float(cells) - 0.5f;
        // The half-cell shift puts the first position at -0.5 and the last at cells - 0.5, both
        // outside the grid, so the ends repeat the border cell.
        u = std::min(std::max(u, 0.0f), last);
        AxisSample& s = samples[size_t(i)];
        s.lower = int32_t(std::floor(u));
        // On the last cell both indices are equal, which keeps the read inside the grid; the
        // fraction is 0 there.
        s.upper = std::min(s.lower + 1, int32_t(cells - 1));
        s.fraction = u - float(s.lower);
    }
    return samples;
}

} // namespace detail

namespace {

using detail::AxisSample;

// Has to agree with the 320 x 320 x 4 shape that process() demands of the illumination output,
// since rows are addressed with this number.
constexpr int kIlluminationCells = 320;
// Likewise tied to the black level output, whose 1600 values are 20 * 20 * 4.
constexpr int kBlackCells = 20;

// A coarse NHWC float field of cells x cells, four channels.
struct Field {
    // Borrowed from a model output held by process(), which must stay alive until rendering ends.
    const float* data = nullptr;
    int cells = 0;
};

// Two output rows' worth of horizontally interpolated values (R, G, B per
// output column) for the lower and upper grid row a pixel row needs.
// Consecutive output rows mostly need the same pair, or the previous upper
// row as their new lower one; a disabled pair recomputes both rows every
// time, which gives the same values at more cost. Rows carry one float of
// padding: the fills below write four lanes per three-channel pixel.
class RowPair {
public:
    RowPair(int width, bool enabled)
        : m_lower(size_t(width) * 3 + 1)
        , m_upper(size_t(width) * 3 + 1)
        , m_enabled(enabled)
    {
    }

    // Makes lower() and upper() hold the two requested rows with as few fills as possible. Going
    // from rows (4, 5) to (5, 6), row 5 is swapped from upper to lower and only row 6 is filled.
    template <typename Fill>
    void ensure(int lower, int upper, const Fill& fill)
    {
        if (!m_enabled) {
            // No grid row has index -1, so both comparisons below miss and nothing old is reused.
            m_lowerIndex = m_upperIndex = -1;
        }
        if (m_lowerIndex != lower) {
            if (m_upperIndex == lower) {
                // Swaps the buffers without copying values. The indices must move with them: upper
                // now holds the old lower row, and the next test sees that it needs replacing.
                std::swap(m_lower, m_upper);
                std::swap(m_lowerIndex, m_upperIndex);
            } else {
                fill(lower, m_lower.data());
                m_lowerIndex = lower;
            }
        }
        if (m_upperIndex != upper) {
            if (upper == lower) {
                // Happens on the last grid row, where both neighbours are the same; the finished
                // row is copied instead of interpolated again.
                std::copy(m_lower.begin(), m_lower.end(), m_upper.begin());
            } else {
                fill(upper, m_upper.data());
            }
            m_upperIndex = upper;
        }
    }

    // Fetch these pointers after ensure(), since a swap there exchanges the buffers behind them.
    const float* lower() const { return m_lower.data(); }
    const float* upper() const { return m_upper.data(); }

private:
    std::vector<float> m_lower;
    std::vector<float> m_upper;
    int m_lowerIndex = -1;
    int m_upperIndex = -1;
    bool m_enabled = true;
};

// Shared by all stripes and only read while they run.
struct RenderInput {
    cv::Mat source; // 3 or 4 bytes a pixel, R G B where `layout` says
    detail::RgbLayout layout;
    Field illumination;
    Field black;
    bool blackApplied = false;
};

// Computed once for the whole image. Row tables are indexed by the output row, not by the position
// within a stripe, and the black tables stay empty when no black level is applied.
struct RenderTables {
    std::vector<AxisSample> sourceColumns;
    std::vector<AxisSample> sourceRows;
    std::vector<AxisSample> illuminationColumns;
    std::vector<AxisSample> illuminationRows;
    std::vector<AxisSample> blackColumns;
    std::vector<AxisSample> blackRows;
};

// out[x] = (1 - f) * pixels[lower] + f * pixels[upper] for every column
// sample, `stride` floats a pixel in `pixels`, three written per column
// (the fourth lane lands on the next column, or on the padding).
void interpolateRow(const float* pixels, int stride, const std::vector<AxisSample>& columns, float* out)
{
    // Columns must go from left to right: column 0 writes out[0] to out[3], and column 1 then
    // overwrites out[3] with its own red value. In a four-float field the fourth channel is lost
    // this way. With a stride of 3 the load of the last pixel reads one float beyond it, so that
    // input row needs padding as well.
    for (size_t x = 0; x < columns.size(); ++x) {
        const AxisSample& s = columns[x];
        const cv::v_float32x4 a = cv::v_load(pixels + size_t(s.lower) * size_t(stride));
        const cv::v_float32x4 b = cv::v_load(pixels + size_t(s.upper) * size_t(stride));
        cv::v_store(out + x * 3, cv::v_setall_f32(1.0f - s.fraction) * a + cv::v_setall_f32(s.fraction) * b);
    }
}

// The source row as R, G, B floats (byte / 255) with one float of padding.
void sourceRowToFloat(const cv::Mat& source, const detail::RgbLayout& layout, int row, std::vector<float>& out)
{
    const float* table = detail::byteToFloatTable().data();
    const uchar* pixels = source.ptr<uchar>(row);
    const int step = layout.bytesPerPixel;
    for (int x = 0; x < source.cols; ++x) {
        const uchar* p = pixels + x * step;
        float* o = out.data() + size_t(x) * 3;
        o[0] = table[p[layout.red]];
        o[1] = table[p[layout.green]];
        o[2] = table[p[layout.blue]];
    }
}

// The per-pixel rule over one output row of `count` channel values:
// q = clamp(s / clamp(L, 1e-7, 1), 0, 1), with the black level
// q = clamp((q - k) / (1 - k), 0, 1), k = clamp(K, 0, 0.5), then the tone
// curve at (int)(q * 255). Four channels at a time with the same IEEE
// operations as the scalar tail, so both give identical bytes.
void renderRow(const float* s0, const float* s1, float fs, const float* l0, const float* l1, float fi,
               const float* k0, const float* k1, float fk, int count, uchar* out)
{
    const uint8_t* tone = detail::enhanceToneCurve.data();
    const cv::v_float32x4 ws0 = cv::v_setall_f32(1.0f - fs), ws1 = cv::v_setall_f32(fs);
    const cv::v_float32x4 wl0 = cv::v_setall_f32(1.0f - fi), wl1 = cv::v_setall_f32(fi);
    const cv::v_float32x4 wk0 = cv::v_setall_f32(1.0f - fk), wk1 = cv::v_setall_f32(fk);
    const cv::v_float32x4 zero = cv::v_setzero_f32(), one = cv::v_setall_f32(1.0f);
    const cv::v_float32x4 tiny = cv::v_setall_f32(1e-7f), half = cv::v_setall_f32(0.5f);
    const cv::v_float32x4 scale = cv::v_setall_f32(255.0f);
    int i = 0;
    // v_store_aligned needs a 16-byte aligned target.
    alignas(16) int index[4];
    for (; i + 4 <= count; i += 4) {
        const cv::v_float32x4 s = ws0 * cv::v_load(s0 + i) + ws1 * cv::v_load(s1 + i);
        // The floor of 1e-7 prevents a division by zero. The ceiling of 1 means that the division
        // can brighten a value but never darken it.
        const cv::v_float32x4 light = cv::v_min(cv::v_max(wl0 * cv::v_load(l0 + i) + wl1 * cv::v_load(l1 + i), tiny), one);
        cv::v_float32x4 q = cv::v_min(cv::v_max(s / light, zero), one);
        // A null k0 means no black level. Otherwise k is at most 0.5, so the divisor 1 - k stays
        // at 0.5 or more. For example, s = 0.6 and light = 0.8 give q = 0.75; k = 0.5 turns that
        // into 0.25 / 0.5 = 0.5, and 127.5 is cut to tone index 127.
        if (k0) {
            const cv::v_float32x4 k =
                cv::v_min(cv::v_max(wk0 * cv::v_load(k0 + i) + wk1 * cv::v_load(k1 + i), zero), half);
            q = cv::v_min(cv::v_max((q - k) / (one - k), zero), one);
        }
        // Truncates just as the int cast in the tail does; rounding here would make a value depend
        // on its column.
        cv::v_store_aligned(index, cv::v_trunc(q * scale));
        out[i] = tone[index[0]];
        out[i + 1] = tone[index[1]];
        out[i + 2] = tone[index[2]];
        out[i + 3] = tone[index[3]];
    }
    // Takes the last one to three values when count is not a multiple of 4: a width of 5 gives 15
    // values, 12 in vectors and 3 here. Any change to the formula has to be made in both loops.
    for (; i < count; ++i) {
        const float s = (1.0f - fs) * s0[i] + fs * s1[i];
        const float light = std::min(std::max((1.0f - fi) * l0[i] + fi * l1[i], 1e-7f), 1.0f);
        float q = std::min(std::max(s / light, 0.0f), 1.0f);
        if (k0) {
            const float k = std::min(std::max((1.0f - fk) * k0[i] + fk * k1[i], 0.0f), 0.5f);
            q = std::min(std::max((q - k) / (1.0f - k), 0.0f), 1.0f);
        }
        out[i] = tone[int(q * 255.0f)];
    }
}

// Renders the rows from firstRow up to, but not including, endRow. The row pairs and the scratch
// row are local to the call, so stripes can run at the same time without locks.
void renderRows(const RenderInput& input, const RenderTables& tables, const detail::ImageRows& output, int width,
                int height, int firstRow, int endRow)
{
    const int stripeRows = endRow - firstRow;
    RowPair source(width, true);
    // Row reuse is switched on only where it pays. Above 640 rows the 320-cell field advances by
    // at most half a cell per output row (320 / 640 at height 641), so neighbouring rows mostly
    // share their pair. The limit of 40 for the 20-cell field follows the same ratio.
    RowPair illumination(width, stripeRows >= 4 && height > 640);
    RowPair black(input.blackApplied ? width : 0, stripeRows >= 4 && height > 40);
    // Scratch for one source row at full source width, overwritten by each fill; the extra float
    // is the padding that interpolateRow reads past the last pixel.
    std::vector<float> sourceRow(size_t(input.source.cols) * 3 + 1, 0.0f);
    const auto fillSource = [&](int row, float* out) {
        sourceRowToFloat(input.source, input.layout, row, sourceRow);
        interpolateRow(sourceRow.data(), 3, tables.sourceColumns, out);
    };
    const auto fillIllumination = [&](int row, float* out) {
        const Field& f = input.illumination;
        // Four floats a cell, so row 2 of the 320-cell field starts at float 2 * 320 * 4 = 2560.
        interpolateRow(f.data + size_t(row) * size_t(f.cells) * 4, 4, tables.illuminationColumns, out);
    };
    const auto fillBlack = [&](int row, float* out) {
        const Field& f = input.black;
        interpolateRow(f.data + size_t(row) * size_t(f.cells) * 4, 4, tables.blackColumns, out);
    };

    for (int y = firstRow; y < endRow; ++y) {
        const AxisSample& sr = tables.sourceRows[size_t(y)];
        const AxisSample& ir = tables.illuminationRows[size_t(y)];
        // Only the horizontal blend is kept in the pairs; the vertical one is done in renderRow
        // with this row's fractions.
        source.ensure(sr.lower, sr.upper, fillSource);
        illumination.ensure(ir.lower, ir.upper, fillIllumination);
        const float* k0 = nullptr;
        const float* k1 = nullptr;
        float fk = 0.0f;
        if (input.blackApplied) {
            const AxisSample& br = tables.blackRows[size_t(y)];
            black.ensure(br.lower, br.upper, fillBlack);
            k0 = black.lower();
            k1 = black.upper();
            fk = br.fraction;
        }
        // Channels are handled alike from here on, so the row is passed as width * 3 independent
        // values.
        renderRow(source.lower(), source.upper(), sr.fraction, illumination.lower(), illumination.upper(), ir.fraction,
                  k0, k1, fk, width * 3, output[y]);
    }
}

// Checks the data length besides the declared shape, because the renderer indexes floatData
// directly and trusts neither alone.
bool matchesShape(const doc::convert::InferenceTensor& tensor, const std::vector<int64_t>& shape, size_t count)
{
    return tensor.elementType == doc::convert::TensorElementType::Float32 && tensor.shape == shape
        && tensor.floatData.size() == count;
}

// A NaN would pass through the clamps in renderRow and reach the conversion to a table index,
// where it has no defined value.
bool allFinite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// One model run, timed.
doc::convert::InferenceResult timedRun(detail::DocumentModelSession& session,
                                       const std::vector<doc::convert::InferenceTensor>& inputs, qint64& elapsedMs)
{
    QElapsedTimer timer;
    timer.start();
    doc::convert::InferenceResult result = session.run(inputs);
    elapsedMs = timer.elapsed();
    return result;
}

// Hands back a deep copy of the untouched input with status 1, so the caller still has the
// original picture. inferenceMs is the model time spent before the failure.
SmartDocumentEnhanceResult failure(const QImage& image, const QString& message, qint64 inferenceMs)
{
    SmartDocumentEnhanceResult result;
    result.image = image.copy();
    result.status = 1;
    result.message = message;
    result.inferenceMs = inferenceMs;
    return result;
}

QString runMessage(const doc::convert::InferenceResult& run)
{
    return QString::fromUtf8(run.status.message.c_str());
}

} // namespace

SmartDocumentEnhanceResult SmartDocumentEnhancer::process(const QImage& image, const QString& modelRoot,
                                                          bool darkenText)
{
    QElapsedTimer total;
    total.start();
    // Two pixels a side is the least makeAxisSamples can handle.
    if (image.isNull() || image.width() < 2 || image.height() < 2) {
        return failure(image, QStringLiteral("input image is unusable"), 0);
    }

    QElapsedTimer stage;
    stage.start();
    QString error;
    const std::shared_ptr<detail::DocumentModelSession> enhance =
        acquireReadyModelSession(modelRoot, QStringLiteral("document_enhance_v1.onnx"), error);
    if (!enhance) {
        return failure(image, error, 0);
    }
    std::shared_ptr<detail::DocumentModelSession> gate;
    // The gate is loaded before any model runs, so if it cannot be loaded the call fails without
    // spending inference time. The black level map waits until the score asks for it.
    if (darkenText) {
        gate = acquireReadyModelSession(modelRoot, QStringLiteral("black_level_gate_v1.onnx"), error);
        if (!gate) {
            return failure(image, error, 0);
        }
    }
    const qint64 sessionMs = stage.elapsed();

    const detail::ContractRaster raster = detail::prepareContractRaster(image);
    if (raster.rgb.empty()) {
        return failure(image, QStringLiteral("input conversion failed"), 0);
    }

    stage.restart();
    std::vector<doc::convert::InferenceTensor> inputs = detail::makeContractInputs();
    // A view of the first input tensor: the downsizing below writes straight into the model input.
    // All the models then read these same inputs, so they must not change between runs.
    cv::Mat contract = detail::contractView(inputs.front());
    const qint64 tensorMs = stage.restart();
    detail::downsizeAreaContract(raster.rgb, raster.layout, contract);
    const qint64 sample320Ms = stage.elapsed();

    qint64 enhanceInferMs = 0;
    const doc::convert::InferenceResult enhanced = timedRun(*enhance, inputs, enhanceInferMs);
    if (!enhanced.status.ok()) {
        return failure(image, runMessage(enhanced), enhanceInferMs);
    }
    // Points into enhanced.outputs, so enhanced has to outlive the rendering.
    const doc::convert::InferenceTensor* illumination =
        findOutputTensor(enhanced.outputs, "illumination_field");
    if (!illumination || !matchesShape(*illumination, {1, 320, 320, 4}, kContractValues)
        || !allFinite(illumination->floatData)) {
        return failure(image, QStringLiteral("enhancement contract mismatch"), enhanceInferMs);
    }

    float blackScore = 0.0f;
    bool blackApplied = false;
    qint64 gateInferMs = 0;
    if (darkenText) {
        const doc::convert::InferenceResult gated = timedRun(*gate, inputs, gateInferMs);
        const qint64 spent = enhanceInferMs + gateInferMs;
        if (!gated.status.ok()) {
            return failure(image, runMessage(gated), spent);
        }
        const doc::convert::InferenceTensor* score = findOutputTensor(gated.outputs, "correction_score");
        if (!score || !matchesShape(*score, {1, 1}, 1)) {
            return failure(image, QStringLiteral("black level gate mismatch"), spent);
        }
        // Needed before the sign test: a NaN compares false with 0 and would silently count as no
        // correction.
        if (!std::isfinite(score->floatData.front())) {
            return failure(image, QStringLiteral("black level score is invalid"), spent);
        }
        blackScore = score->floatData.front();
        // Only a score strictly below zero applies the black level: -0.1 does, 0.0 does not.
        // Without darkenText the score stays 0 and the flag false.
        blackApplied = blackScore < 0.0f;
    }

    qint64 blackSessionMs = 0;
    qint64 blackInferMs = 0;
    // Declared outside the block because blackField points into it and is read during rendering.
    doc::convert::InferenceResult blackRun;
    const doc::convert::InferenceTensor* blackField = nullptr;
    if (blackApplied) {
        stage.restart();
        const std::shared_ptr<detail::DocumentModelSession> map =
            acquireReadyModelSession(modelRoot, QStringLiteral("black_level_map_v1.onnx"), error);
        blackSessionMs = stage.elapsed();
        if (!map) {
            return failure(image, error, enhanceInferMs + gateInferMs);
        }
        blackRun = timedRun(*map, inputs, blackInferMs);
        const qint64 spent = enhanceInferMs + gateInferMs + blackInferMs;
        if (!blackRun.status.ok()) {
            return failure(image, runMessage(blackRun), spent);
        }
        blackField = findOutputTensor(blackRun.outputs, "black_level_field");
        if (!blackField || !matchesShape(*blackField, {1, kBlackCells, kBlackCells, 4}, 1600)
            || !allFinite(blackField->floatData)) {
            return failure(image, QStringLiteral("black level map mismatch"), spent);
        }
    }
    const qint64 inferenceMs = enhanceInferMs + gateInferMs + blackInferMs;

    stage.restart();
    const int width = image.width();
    const int height = image.height();
    // Three bytes a pixel in R, G, B order, as renderRow writes them; an alpha channel in the
    // input is not carried over.
    QImage output(width, height, QImage::Format_RGB888);
    if (output.isNull()) {
        return failure(image, QStringLiteral("output allocation failed"), inferenceMs);
    }
    try {
        RenderInput input;
        input.source = raster.rgb;
        input.layout = raster.layout;
        input.illumination = {illumination->floatData.data(), kIlluminationCells};
        input.blackApplied = blackApplied;
        RenderTables tables;
        // Sampled over the raster's own size, while the output keeps the width and height of the
        // input image.
        tables.sourceColumns = detail::makeAxisSamples(width, raster.rgb.cols);
        tables.sourceRows = detail::makeAxisSamples(height, raster.rgb.rows);
        tables.illuminationColumns = detail::makeAxisSamples(width, kIlluminationCells);
        tables.illuminationRows = detail::makeAxisSamples(height, kIlluminationCells);
        if (blackApplied) {
            input.black = {blackField->floatData.data(), kBlackCells};
            tables.blackColumns = detail::makeAxisSamples(width, kBlackCells);
            tables.blackRows = detail::makeAxisSamples(height, kBlackCells);
        }
        const detail::ImageRows rows(output);
        // Asks for about four stripes a thread, so 8 threads share 32 stripes and a slow one holds
        // up less work. Stripe borders do not show in the result, since a row's values do not
        // depend on what its stripe computed before. The call returns after the last stripe, which
        // makes capturing the local tables by reference valid.
        cv::parallel_for_(
            cv::Range(0, height),
            [&](const cv::Range& range) { renderRows(input, tables, rows, width, height, range.start, range.end); },
            double(std::max(1, cv::getNumThreads())) * 4.0);
    } catch (const std::exception&) {
        // The tables and row buffers are the only allocations left.
        return failure(image, QStringLiteral("output allocation failed"), inferenceMs);
    }
    // A newly allocated image carries neither colour space nor resolution. Copying the dots per
    // metre keeps the physical page size.
    output.setColorSpace(QColorSpace(QColorSpace::SRgb));
    output.setDotsPerMeterX(image.dotsPerMeterX());
    output.setDotsPerMeterY(image.dotsPerMeterY());
    const qint64 renderMs = stage.elapsed();

    qInfo().noquote() << QStringLiteral(
                             "[PERF][smart-enhance] source=%1x%2 sessionMs=%3 normalizeMs=%4 prepareRgbMs=%5 "
                             "sample320Ms=%6 tensorMs=%7 enhanceInferMs=%8 gateInferMs=%9 blackSessionMs=%10 "
                             "blackInferMs=%11 renderMs=%12 inferenceMs=%13 totalMs=%14 blackScore=%15 "
                             "blackApplied=%16 pixelBackend=%17 opencvThreads=%18 inferenceThreads=%19 "
                             "threadSpinning=%20")
                             .arg(width)
                             .arg(height)
                             .arg(sessionMs)
                             .arg(raster.normalizeMs)
                             .arg(raster.prepareRgbMs)
                             .arg(sample320Ms)
                             .arg(tensorMs)
                             .arg(enhanceInferMs)
                             .arg(gateInferMs)
                             .arg(blackSessionMs)
                             .arg(blackInferMs)
                             .arg(renderMs)
                             .arg(inferenceMs)
                             .arg(total.elapsed())
                             .arg(double(blackScore), 0, 'f', 6)
                             .arg(blackApplied ? 1 : 0)
                             .arg(QStringLiteral("sse2"))
                             .arg(cv::getNumThreads())
                             .arg(enhance->options().intraOpThreads)
                             .arg(enhance->options().allowSpinning ? 1 : 0);

    SmartDocumentEnhanceResult result;
    result.image = output;
    result.status = 0;
    result.blackScore = blackScore;
    result.blackApplied = blackApplied;
    // Covers the model runs only; loading sessions and rendering are timed separately in the log
    // line above.
    result.inferenceMs = inferenceMs;
    return result;
}

} // namespace doc::imaging
