#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-imaging/document_model_session.h"

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The one input every model of the document pipeline takes: the whole page
// shrunk to 320 x 320 RGBA floats, NHWC, named "image_rgba".
namespace doc::imaging {

inline constexpr int kContractSide = 320;
inline constexpr int kContractChannels = 4;
inline constexpr size_t kContractValues = size_t(kContractSide) * kContractSide * kContractChannels;

// A ready session of one model file of the pipeline, or null with `error`
// set ("document enhancement model is missing", "model session failed" or
// the engine's own load error). `error` is left alone on success.
std::shared_ptr<detail::DocumentModelSession> acquireReadyModelSession(const QString& modelRoot,
                                                                       const QString& fileName, QString& error);

namespace detail {

// For one output position along one axis: the two neighbouring source
// indices and the weight of `upper` (`lower` gets 1 - fraction).
struct AxisSample {
    int32_t lower = 0;
    int32_t upper = 0;
    float fraction = 0.0f;
};

// Entry i = i / 255 in single precision; every byte the pipeline samples
// passes through it.
const std::array<float, 256>& byteToFloatTable();

// Where R, G and B lie within one pixel of a raster.
struct RgbLayout {
    int bytesPerPixel = 3;
    int red = 0;
    int green = 1;
    int blue = 2;
};

// The page as the models see it: sRGB 8-bit RGB. Pages whose bytes already
// hold that (RGB888, BGR888 and the 32-bit RGB formats without
// premultiplied alpha, in sRGB or without a colour space) are viewed as
// they are; others become a Format_RGB888 copy. Either way `rgb` views the
// pixels of `image` (CV_8UC3 or CV_8UC4, `layout` says which bytes are R,
// G and B) and reads exactly what an RGB888 conversion would hold. `rgb` is
// empty when a conversion ran out of memory; it must then not be sampled.
struct ContractRaster {
    QImage image;
    cv::Mat rgb;
    RgbLayout layout;
    qint64 normalizeMs = 0;
    qint64 prepareRgbMs = 0;
};
ContractRaster prepareContractRaster(const QImage& image);

// The input list of every pipeline run: the one zero-filled "image_rgba"
// tensor {1, 320, 320, 4}.
std::vector<doc::convert::InferenceTensor> makeContractInputs();

// The tensor's float storage seen as a 320 x 320 CV_32FC4 matrix with the
// packed row step; writing the matrix writes the tensor.
cv::Mat contractView(doc::convert::InferenceTensor& tensor);

// Taps of one axis of the contract sampler for a source of `length` pixels:
// 320 x taps entries, output position major. `taps` receives the tap count.
std::vector<AxisSample> contractAxisTable(int length, int& taps);

// Area-averages `pixels` (at least 1 x 1, any row step; R, G and B where
// `layout` says) into the 320 x 320 CV_32FC4 `contract`: per output pixel a
// bounded number of bilinear taps two source pixels apart, alpha 1.0.
void downsizeAreaContract(const cv::Mat& pixels, const RgbLayout& layout, cv::Mat& contract);
// The same for CV_8UC3 bytes in the order R, G, B.
void downsizeAreaContract(const cv::Mat& rgb, cv::Mat& contract);

} // namespace detail

} // namespace doc::imaging
