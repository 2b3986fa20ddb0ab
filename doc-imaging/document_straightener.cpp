/*
 * Flattens a photographed page by asking a network for a field of source positions and resampling
 * the page through it. After the argument checks and the session lookup, one or two passes run:
 * the working picture is shrunk into the model's input, the answered field is validated, and a new
 * RGBA8888 page is remapped from it, band by band on worker threads. A pass reads what the pass
 * before it made, so the byte order kept for the working picture has to change together with it.
 * Failures inside process leave through one lambda, which returns a null image and a message.
 */
#include "doc-imaging/document_straightener.h"

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-imaging/document_model_contract.h"
#include "doc-imaging/geometry/page_geometry.h"

#include <QColorSpace>
#include <QDebug>
#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace doc::imaging {

namespace {

constexpr int kMinInputSide = 2;
constexpr int kMaxInputSide = 32766; // cv::remap addresses pixels with shorts
constexpr size_t kGridValues = size_t(kContractSide) * kContractSide * 2;
constexpr float kFieldSlack = 0.0001f;

// The field is read later through a bare pointer, so type, shape and value count must all agree
// here first: 1 x 320 x 320 x 2 means 204800 floats. A null grid is refused too.
bool isValidField(const doc::convert::InferenceTensor* grid)
{
    if (!grid || grid->elementType != doc::convert::TensorElementType::Float32
        || grid->shape != std::vector<int64_t>{1, kContractSide, kContractSide, 2} || grid->floatData.size() != kGridValues) {
        return false;
    }
    // Finiteness is tested as well as range, so that no NaN or infinity can reach the coordinate
    // map.
    return std::all_of(grid->floatData.begin(), grid->floatData.end(), [](float v) {
        return std::isfinite(v) && v >= -kFieldSlack && v <= 1.0f + kFieldSlack;
    });
}

// cv::resize's linear taps from the contract field to `count` lines.
struct FieldTap {
    int i0 = 0;
    int i1 = 0;
    float f = 0.0f;
};

std::vector<FieldTap> fieldTaps(int count)
{
    auto taps = std::vector<FieldTap>(size_t(count));
    const double scale = double(kContractSide) / double(count);
    for (int x = 0; x < count; ++x) {
        const float position = float((double(x) + 0.5) * scale - 0.5);
        FieldTap& tap = taps[size_t(x)];
        tap.i0 = int(std::floor(position));
        tap.f = position - float(tap.i0);
        if (tap.i0 < 0) {
            tap.i0 = 0;
            tap.f = 0.0f;
        }
        if (tap.i0 >= kContractSide - 1) {
            tap.i0 = kContractSide - 1;
            tap.f = 0.0f;
        }
        tap.i1 = std::min(tap.i0 + 1, kContractSide - 1);
    }
    return taps;
}

// The field holds positions between the centres of the first and the last
// contract cell; it is enlarged bilinearly to the page, moved into whole-page
// [0, 1] and then to pixels whose centres lie at whole numbers. Rows are
// made a band at a time, as the remap takes them, so the page-sized map of
// two floats a pixel is never held whole.
class SourceCoordinates {
public:
    // Keeps a bare pointer into the tensor, which therefore has to outlive this object. The taps
    // of both axes are worked out once and then only read, so workers may share one instance.
    SourceCoordinates(const doc::convert::InferenceTensor& grid, const QSize& size)
        : m_field(grid.floatData.data())
        , m_size(size)
        , m_columns(fieldTaps(size.width()))
        , m_rows(fieldTaps(size.height()))
    {
    }

    // Writes map.rows rows of x, y pairs that belong to page rows from firstRow on. The map must
    // be as wide as the page, because across writes a pair for each page column into buffers sized
    // from the map.
    void fill(cv::Mat& map, int firstRow) const
    {
        const float width = float(m_size.width());
        const float height = float(m_size.height());
        const int values = map.cols * 2;
        // Rows of the map between the same two field rows share those rows
        // enlarged across: about eight map rows a field row on an A4 page.
        auto top = std::vector<float>(size_t(values));
        auto bottom = std::vector<float>(size_t(values));
        int cached = -1;
        for (int y = 0; y < map.rows; ++y) {
            const FieldTap& ty = m_rows[size_t(firstRow + y)];
            // The upper field row is key enough for the cache, since the lower one follows from
            // it. The buffers start empty for each call, so bands do not depend on one another.
            if (ty.i0 != cached) {
                across(ty.i0, top);
                across(ty.i1, bottom);
                cached = ty.i0;
            }
            float* row = map.ptr<float>(y);
            const float upper = 1.0f - ty.f;
            for (int k = 0; k < values; k += 2) {
                const float x = top[size_t(k)] * upper + bottom[size_t(k)] * ty.f;
                const float y = top[size_t(k) + 1] * upper + bottom[size_t(k) + 1] * ty.f;
                // 0.996875 is 319 / 320 and 0.0015625 is 0.5 / 320: field value 0 means the centre
                // of the first of 320 cells, not the page's edge. On a page 3200 wide a cell
                // covers 10 pixels, and 0 gives 3200 * 0.0015625 - 0.5 = 4.5, the middle of pixels
                // 0 to 9; 1 gives 3194.5.
                row[k] = width * (x * 0.996875f + 0.0015625f) - 0.5f;
                row[k + 1] = height * (y * 0.996875f + 0.0015625f) - 0.5f;
            }
        }
    }

private:
    // Enlarges one field row to the page's width, keeping x and y interleaved as the field stores
    // them.
    void across(int fieldRow, std::vector<float>& out) const
    {
        const float* r = m_field + size_t(fieldRow) * kContractSide * 2;
        for (size_t x = 0; x < m_columns.size(); ++x) {
            const FieldTap& tx = m_columns[x];
            for (int c = 0; c < 2; ++c) {
                out[x * 2 + size_t(c)] = r[tx.i0 * 2 + c] * (1.0f - tx.f) + r[tx.i1 * 2 + c] * tx.f;
            }
        }
    }

    const float* m_field;
    QSize m_size;
    std::vector<FieldTap> m_columns;
    std::vector<FieldTap> m_rows;
};

// How the remap reads a pass's source: RGBA8888 as it is, and the camera's
// and decoders' RGB888 and 32-bit RGB without a converted copy of the page
// (each band is put into R, G, B, A order after its remap, which treats the
// channels alike). Anything else is converted first.
enum class SourceOrder { Rgba, Rgb, Bgra, BgrOpaque };

// An empty answer tells process to convert the page to RGBA8888 first.
std::optional<SourceOrder> readableOrder(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGBA8888:
        return SourceOrder::Rgba;
    case QImage::Format_RGB888:
        return SourceOrder::Rgb;
    case QImage::Format_ARGB32:
        // Qt defines this format as a native 32-bit word, so its bytes lie as B, G, R, A on
        // little-endian hosts alone; elsewhere the page is converted.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::optional(SourceOrder::Bgra) : std::nullopt;
    case QImage::Format_RGB32:
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::optional(SourceOrder::BgrOpaque) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// The out band must already have the size of band and four channels; nothing is allocated here.
void toRgba(const cv::Mat& band, SourceOrder order, cv::Mat& out)
{
    for (int y = 0; y < band.rows; ++y) {
        const uchar* from = band.ptr<uchar>(y);
        uchar* to = out.ptr<uchar>(y);
        if (order == SourceOrder::Rgb) {
            for (int x = 0; x < band.cols; ++x) {
                to[x * 4] = from[x * 3];
                to[x * 4 + 1] = from[x * 3 + 1];
                to[x * 4 + 2] = from[x * 3 + 2];
                to[x * 4 + 3] = 255;
            }
            continue;
        }
        // The fourth byte of an RGB32 pixel carries no alpha, so it is replaced by 255 rather than
        // copied.
        const bool opaque = order == SourceOrder::BgrOpaque;
        for (int x = 0; x < band.cols; ++x) {
            to[x * 4] = from[x * 4 + 2];
            to[x * 4 + 1] = from[x * 4 + 1];
            to[x * 4 + 2] = from[x * 4];
            to[x * 4 + 3] = opaque ? uchar(255) : from[x * 4 + 3];
        }
    }
}

// One bilinear remap of the page through the field into an RGBA8888 output,
// a band of rows at a time on OpenCV's workers.
void remapThroughField(const QImage& page, SourceOrder order, const SourceCoordinates& coordinates, QImage& output)
{
    constexpr int kBand = 32;
    const int channels = order == SourceOrder::Rgb ? 3 : 4;
    // A header over the page's own pixels, without a copy. The cast is there because cv::Mat takes
    // a mutable pointer; the remap just reads from it.
    const cv::Mat from(page.height(), page.width(), CV_8UC(channels), const_cast<uchar*>(page.constBits()),
                       size_t(page.bytesPerLine()));
    // Taken once before the workers start, because bits() may detach the image and must not do so
    // from several threads.
    uchar* bits = output.bits();
    const size_t stride = size_t(output.bytesPerLine());
    // Rounded up so that a short last band is covered: 100 rows make 4 bands, the last starting at
    // row 96 with 4 rows.
    const int bands = (output.height() + kBand - 1) / kBand;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        cv::Mat map;
        cv::Mat band;
        for (int b = range.start; b < range.end; ++b) {
            const int first = b * kBand;
            const int rows = std::min(kBand, output.height() - first);
            map.create(rows, output.width(), CV_32FC2);
            coordinates.fill(map, first);
            // This header already has the size and type the remap wants, so the result lands
            // directly in the output's rows. Bands do not overlap, hence no locking.
            cv::Mat to(rows, output.width(), CV_8UC4, bits + size_t(first) * stride, stride);
            if (order == SourceOrder::Rgba) {
                cv::remap(from, to, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE, cv::Scalar());
            } else {
                cv::remap(from, band, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE, cv::Scalar());
                toRgba(band, order, to);
            }
        }
    });
}

// A freshly made output carries none of this, so it has to be set again after each pass. The
// pixels are not touched.
void copyMetadata(const QImage& from, QImage& to)
{
    to.setColorSpace(from.colorSpace());
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setOffset(from.offset());
    const QStringList keys = from.textKeys();
    for (const QString& key : keys) {
        to.setText(key, from.text(key));
    }
}

} // namespace

// The result counts completed passes and sums inference time over them. If the second pass fails,
// the image is null although passes already reads 1.
DocumentStraightenResult DocumentStraightener::process(const QImage& image, int passes, const QString& modelRoot)
{
    QElapsedTimer total;
    total.start();
    DocumentStraightenResult result;
    const auto fail = [&](const QString& message) {
        result.image = QImage();
        result.status = 1;
        result.message = message;
        result.totalMs = total.elapsed();
        return result;
    };

    if (image.isNull() || image.width() < kMinInputSide || image.height() < kMinInputSide || image.width() > kMaxInputSide
        || image.height() > kMaxInputSide) {
        return fail(QStringLiteral("straightening input size is unsupported"));
    }
    if (passes != 1 && passes != 2) {
        return fail(QStringLiteral("straightening requires one or two passes"));
    }
    QString error;
    const std::shared_ptr<detail::DocumentModelSession> session =
        acquireReadyModelSession(modelRoot, QStringLiteral("page_straighten_v1.onnx"), error);
    if (!session) {
        return fail(error);
    }
    std::optional<doc::convert::PerfStage> stage(std::in_place, "straighten.convert");
    // Where the format can be read directly, working merely shares the caller's pixels; otherwise
    // it is a converted copy and the order is set to match below.
    std::optional<SourceOrder> order = readableOrder(image.format());
    QImage working = order ? image : image.convertToFormat(QImage::Format_RGBA8888);
    if (working.isNull()) {
        return fail(QStringLiteral("straightening image allocation failed"));
    }
    if (!order) {
        order = SourceOrder::Rgba;
    }
    std::vector<doc::convert::InferenceTensor> inputs = detail::makeContractInputs();
    // The loop fills contract and then runs inputs, so the picture reaches the network through
    // this view and the tensors need not be rebuilt for a second pass.
    cv::Mat contract = detail::contractView(inputs.front());

    while (result.passes < passes) {
        // emplace destroys the running stage before it makes the next, so the stages follow one
        // another without overlap; an early return ends the current one.
        stage.emplace("straighten.model_input");
        const detail::ContractRaster raster = detail::prepareContractRaster(working);
        if (raster.rgb.empty()) {
            return fail(QStringLiteral("straightening input conversion failed"));
        }
        detail::downsizeAreaContract(raster.rgb, raster.layout, contract);

        stage.emplace("straighten.network");
        QElapsedTimer inference;
        inference.start();
        const doc::convert::InferenceResult run = session->run(inputs);
        result.inferenceMs += inference.elapsed();
        if (!run.status.ok()) {
            return fail(QString::fromUtf8(run.status.message.c_str()));
        }
        const doc::convert::InferenceTensor* grid = findOutputTensor(run.outputs, "backward_grid");
        if (!isValidField(grid)) {
            return fail(QStringLiteral("straightening coordinate field is invalid"));
        }

        QImage output;
        try {
            stage.emplace("straighten.remap");
            // The new image's pixels are uninitialised; the bands of the remap together write all
            // of them. It is separate from working, which the remap is still reading.
            output = QImage(working.size(), QImage::Format_RGBA8888);
            if (output.isNull()) {
                return fail(QStringLiteral("straightening output allocation failed"));
            }
            remapThroughField(working, *order, SourceCoordinates(*grid, working.size()), output);
        } catch (const std::exception&) {
            // Only memory can run out here: the sizes and the field were checked.
            return fail(QStringLiteral("straightening output allocation failed"));
        }
        // Both change together: the new page is RGBA8888 whatever the input was, and a stale order
        // would make the next pass read its channels wrongly.
        working = output;
        order = SourceOrder::Rgba;
        // Copied from the caller's image, not from the previous pass, so the values do not depend
        // on the number of passes.
        copyMetadata(image, working);
        ++result.passes;
    }

    stage.reset();
    result.image = working;
    result.status = 0;
    result.totalMs = total.elapsed();
    qInfo().noquote() << QStringLiteral("[PERF][document-straighten] source=%1x%2 passes=%3 inferenceMs=%4 totalMs=%5")
                             .arg(image.width())
                             .arg(image.height())
                             .arg(passes)
                             .arg(result.inferenceMs)
                             .arg(result.totalMs);
    return result;
}

} // namespace doc::imaging
