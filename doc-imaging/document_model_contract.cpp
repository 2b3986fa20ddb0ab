/*
 * Turns a page image into the fixed-size float input of the pipeline models and hands out sessions
 * that are ready to run it. A page is first made readable as sRGB bytes, without a copy where its
 * format allows, then sampled through one precomputed table per axis and written as floats. The
 * destination can be a matrix view of the input tensor, so the sampler fills the tensor directly.
 * The raster, the tensor and their matrix views share memory, so the owners must outlive the
 * views.
 */
#include "doc-imaging/document_model_contract.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QFileInfo>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>

namespace doc::imaging {

std::shared_ptr<detail::DocumentModelSession> acquireReadyModelSession(const QString& modelRoot,
                                                                       const QString& fileName, QString& error)
{
    const QString path = documentPipelineModelPath(modelRoot, fileName);
    // Checked before the session is acquired, because the session cache also keeps sessions that
    // failed to load. A model file that is put in place later is then still picked up by the next
    // call.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        error = QStringLiteral("document enhancement model is missing");
        return nullptr;
    }
    std::shared_ptr<detail::DocumentModelSession> session = detail::acquireDocumentModelSession(path);
    if (!session) {
        error = QStringLiteral("model session failed");
        return nullptr;
    }
    if (session->isReady()) {
        return session;
    }
    // A session that exists but is not ready carries the engine's load error, which is passed on
    // as it is.
    error = session->lastError();
    return nullptr;
}

namespace detail {

const std::array<float, 256>& byteToFloatTable()
{
    // Built once on the first call, with initialisation that is safe across threads; the returned
    // reference stays valid until the program ends.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i) {
            values[size_t(i)] = float(i) / 255.0f;
        }
        return values;
    }();
    return table;
}

namespace {

// The layout of formats whose bytes an RGB888 conversion would only reorder
// (alpha is dropped, never blended in, for straight alpha); bytesPerPixel 0
// for every other format.
RgbLayout directLayout(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return {3, 0, 1, 2};
    case QImage::Format_BGR888:
        return {3, 2, 1, 0};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return {4, 0, 1, 2};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // 0xAARRGGBB words: B, G, R, A in memory on little-endian hosts.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? RgbLayout{4, 2, 1, 0} : RgbLayout{0, 0, 0, 0};
    // Premultiplied formats end up here as well: their colour bytes are already scaled by alpha,
    // so reordering them would not give the RGB888 values.
    default:
        return {0, 0, 0, 0};
    }
}

} // namespace

ContractRaster prepareContractRaster(const QImage& image)
{
    ContractRaster raster;
    QElapsedTimer timer;
    timer.start();
    // QImage shares its pixels, so this copies no pixel data until a conversion is needed.
    QImage copy = image;
    const QColorSpace space = copy.colorSpace();
    // An image without a valid colour space is taken as sRGB and left unchanged.
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        copy = copy.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    // restart() also resets the timer, so the time measured at the end covers the format step
    // alone.
    raster.normalizeMs = timer.restart();
    // A failed colour conversion leaves a null image, which skips both blocks and leaves the
    // matrix empty.
    if (!copy.isNull()) {
        raster.layout = directLayout(copy.format());
        if (raster.layout.bytesPerPixel == 0) {
            copy = copy.convertToFormat(QImage::Format_RGB888);
            raster.layout = RgbLayout{};
        }
        // The raster must own the image before the view is made, since the matrix does not keep
        // the pixels alive. Writing to this image later could detach it from the buffer that the
        // matrix points to.
        raster.image = copy;
    }
    if (!raster.image.isNull()) {
        // constBits keeps a shared buffer unshared; the view is only read.
        raster.rgb = cv::Mat(raster.image.height(), raster.image.width(), CV_8UC(raster.layout.bytesPerPixel),
                             const_cast<uchar*>(raster.image.constBits()), size_t(raster.image.bytesPerLine()));
    }
    raster.prepareRgbMs = timer.elapsed();
    return raster;
}

std::vector<doc::convert::InferenceTensor> makeContractInputs()
{
    std::vector<doc::convert::InferenceTensor> inputs(1);
    doc::convert::InferenceTensor& tensor = inputs.front();
    tensor.name = "image_rgba";
    tensor.shape = {1, kContractSide, kContractSide, kContractChannels};
    tensor.elementType = doc::convert::TensorElementType::Float32;
    tensor.floatData.assign(kContractValues, 0.0f);
    return inputs;
}

cv::Mat contractView(doc::convert::InferenceTensor& tensor)
{
    // No data is copied, so the view holds only while floatData is neither resized nor destroyed.
    // One row is 320 * 4 * 4 = 5120 bytes.
    return cv::Mat(kContractSide, kContractSide, CV_32FC4, tensor.floatData.data(),
                   size_t(kContractSide) * kContractChannels * sizeof(float));
}

std::vector<AxisSample> contractAxisTable(int length, int& taps)
{
    // The reduction is rounded to the nearest whole number, and one tap serves two source pixels.
    // A length of 2480 gives 7.75, so 8 and 4 taps; a length of 320 or less gives 1 tap.
    const int reduction = int(std::floor(double(length) / 320.0 + 0.5));
    taps = (std::max(reduction, 1) + 1) / 2;
    const float extent = float(length);
    const float last = float(length - 1);
    std::vector<AxisSample> table(size_t(kContractSide) * size_t(taps));
    for (int j = 0; j < kContractSide; ++j) {
        for (int l = 0; l < taps; ++l) {
            // The block for output j starts at j * length / 320, and the -0.5 moves from pixel
            // edges to pixel centres. For length 2480 and j = 1 the taps lie at 7.25, 9.25, 11.25
            // and 13.25; the first blends pixels 7 and 8 with weights 0.75 and 0.25.
            float u = (float(2 * l) / extent + float(j) / 320.0f) * extent - 0.5f;
            // Position 0 starts at -0.5 and is pulled to 0; at the far end both indices stop at
            // the last pixel, so no tap reads outside the source.
            u = std::min(std::max(u, 0.0f), last);
            AxisSample& sample = table[size_t(j) * size_t(taps) + size_t(l)];
            sample.lower = int32_t(std::floor(u));
            sample.upper = std::min(sample.lower + 1, int32_t(length - 1));
            sample.fraction = u - float(sample.lower);
        }
    }
    return table;
}

void downsizeAreaContract(const cv::Mat& pixels, const RgbLayout& layout, cv::Mat& contract)
{
    int kx = 1;
    int ky = 1;
    const std::vector<AxisSample> columns = contractAxisTable(pixels.cols, kx);
    const std::vector<AxisSample> rows = contractAxisTable(pixels.rows, ky);
    // The weights within one bilinear tap add up to 1, so dividing by the tap count keeps the mean
    // between 0 and 1. A page of 2480 x 3508 has 4 x 6 taps and a factor of 1/24.
    const float norm = 1.0f / float(kx * ky);
    const float* const table = byteToFloatTable().data();
    const int step = layout.bytesPerPixel;
    const int channel[3] = {layout.red, layout.green, layout.blue};
    // Each output row is written by one range alone and the tables are only read, so no locking is
    // needed.
    cv::parallel_for_(cv::Range(0, kContractSide), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            // The matrix is not allocated here; it must already be 320 x 320 CV_32FC4.
            auto* out = contract.ptr<cv::Vec4f>(i);
            const AxisSample* rowTaps = rows.data() + size_t(i) * size_t(ky);
            for (int j = 0; j < kContractSide; ++j) {
                const AxisSample* columnTaps = columns.data() + size_t(j) * size_t(kx);
                float sum[3] = {0.0f, 0.0f, 0.0f};
                for (int k = 0; k < ky; ++k) {
                    const AxisSample& ry = rowTaps[k];
                    const uchar* r0 = pixels.ptr<uchar>(ry.lower);
                    const uchar* r1 = pixels.ptr<uchar>(ry.upper);
                    const float fy = ry.fraction;
                    for (int l = 0; l < kx; ++l) {
                        const AxisSample& cx = columnTaps[l];
                        const float fx = cx.fraction;
                        const uchar* p00 = r0 + cx.lower * step;
                        const uchar* p01 = r0 + cx.upper * step;
                        const uchar* p10 = r1 + cx.lower * step;
                        const uchar* p11 = r1 + cx.upper * step;
                        for (int c = 0; c < 3; ++c) {
                            const int b = channel[c];
                            sum[c] += (1.0f - fy) * ((1.0f - fx) * table[p00[b]] + fx * table[p01[b]])
                                + fy * ((1.0f - fx) * table[p10[b]] + fx * table[p11[b]]);
                        }
                    }
                }
                out[j] = cv::Vec4f(sum[0] * norm, sum[1] * norm, sum[2] * norm, 1.0f);
            }
        }
    });
}

void downsizeAreaContract(const cv::Mat& rgb, cv::Mat& contract)
{
    // The default layout steps 3 bytes per pixel, so a four-channel matrix has to use the overload
    // that takes a layout.
    downsizeAreaContract(rgb, RgbLayout{}, contract);
}

} // namespace detail

} // namespace doc::imaging
