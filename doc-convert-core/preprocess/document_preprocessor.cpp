/*
 * Brings each page upright before it is handed on. A page is reduced to a small square, classified
 * into one of four quarter turns, and the resulting correction is put to the page's own text
 * lines, which may keep or replace it. The page is then copied as it is or rotated into a new RGB
 * page. Initialization must succeed before processing; the loaded models are shared by all pages
 * of a run. Exceptions thrown while pages are processed become a status.
 */
#include "doc-convert-core/preprocess/document_preprocessor.h"

#include "doc-convert-core/preprocess/textline_orientation_vote.h"

#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace doc::convert {

namespace {

// The shorter side is scaled to 256 before a 224 square is cut, which trims 16 pixels from either
// end of that side.
constexpr int kInputSide = 224;
constexpr int kResizeTarget = 256;
// Mean and deviation are in red, green, blue order, matching the channel order of the raster they
// are applied to.
constexpr float kMean[3] = {0.485f, 0.456f, 0.406f};
constexpr float kStd[3] = {0.229f, 0.224f, 0.225f};
constexpr double kConfidenceThreshold = 0.55;
constexpr int kAngles[4] = {0, 90, 180, 270};

PreprocessResult stopped(int code, std::string message)
{
    PreprocessResult result;
    result.status = {code, std::move(message)};
    return result;
}

std::string confidenceText(double confidence)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", confidence);
    return buffer;
}

} // namespace

// The text-line vote keeps its own readiness, apart from the flag here, because processing can go
// on without it but not without the engine.
struct DocumentPreprocessor::Impl {
    OnnxInferenceEngine engine;
    TextlineOrientationVote lines;
    bool ready = false;
};

DocumentPreprocessor::DocumentPreprocessor()
    : m_impl(std::make_unique<Impl>())
{
}

DocumentPreprocessor::~DocumentPreprocessor() = default;

Status DocumentPreprocessor::initialize(const ModelLocator& locator, const InferenceOptions& options)
{
    PerfStage stage("preprocess.initialize");
    const ModelLocation location = locator.locate(ModelKind::document_orientation);
    if (!location.available) {
        return {1, "document orientation model is unavailable"};
    }
    Status status = m_impl->engine.initialize(location.modelPath, options);
    if (status.code != 0) {
        return status;
    }
    m_impl->ready = true;
    // Without the OCR's models the page model decides alone.
    m_impl->lines.initialize(locator, options);
    return {};
}

PreprocessResult DocumentPreprocessor::process(const std::vector<PageImage>& pages) const
{
    PerfStage runStage("preprocess.run", "pages=" + std::to_string(pages.size()));
    if (!m_impl->ready || !m_impl->engine.isLoaded()) {
        return stopped(3, "document preprocessor is not initialized");
    }

    try {
        return processPages(pages);
    } catch (const std::exception& error) {
        // Raster and allocation failures end the run like any failing page.
        return stopped(4, std::string("document orientation preprocessing exception: ") + error.what());
    }
}

// Gives one output page per input page, in the same order. Every failure returns a fresh result,
// so pages already finished are dropped with it.
PreprocessResult DocumentPreprocessor::processPages(const std::vector<PageImage>& pages) const
{
    PreprocessResult result;
    result.pages.reserve(pages.size());
    for (const PageImage& page : pages) {
        const std::string pageLabel = "page=" + std::to_string(page.pageIndex);
        PerfStage pageStage("preprocess.page",
                            pageLabel + " size=" + std::to_string(page.width) + "x" + std::to_string(page.height));
        if (!isUsableForConversion(page)) {
            return stopped(1, "invalid page image");
        }

        std::vector<InferenceTensor> inputs(1);
        InferenceTensor& tensor = inputs.front();
        {
            PerfStage tensorStage("preprocess.orientation_tensor");
            tensor.floatData = prepareOrientationInput(page);
        }
        if (tensor.floatData.empty()) {
            return stopped(1, "failed to prepare document orientation input");
        }
        tensor.name = "x";
        tensor.elementType = TensorElementType::Float32;
        // One image, three channel planes, then rows and columns: the order in which the input
        // values were filled.
        tensor.shape = {1, 3, kInputSide, kInputSide};

        InferenceResult inference;
        {
            PerfStage inferStage("preprocess.orientation_infer");
            inference = m_impl->engine.run(inputs);
        }
        if (inference.status.code != 0) {
            return stopped(inference.status.code, inference.status.message);
        }
        if (inference.outputs.empty() || inference.outputs.front().floatData.empty()) {
            return stopped(4, "document orientation model produced no output");
        }
        const std::vector<float>& values = inference.outputs.front().floatData;
        // On equal scores the first one wins, so a tie leans to the lower class.
        const auto index = static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
        // The angle table has four entries. A winner beyond them has no angle, so the page passes
        // through unturned and without asking its text lines.
        if (index >= 4) {
            result.pages.push_back(page);
            continue;
        }
        // Class 1 at confidence 0.9 gives angle 90 and a correction of 270 clockwise; at 0.5 it
        // falls below the threshold and the correction stays 0.
        const int angle = kAngles[index];
        const double confidence = orientationConfidence(values, index);
        // Class k means the content is turned k x 90 degrees clockwise, as
        // the automatic orientation of page images reads the same model; the
        // page is turned back by the rest of the circle.
        int correction = angle != 0 && confidence >= kConfidenceThreshold ? (360 - angle) % 360 : 0;
        // The page model sees a whole page at about 30 dpi, where margins can
        // outweigh letters: upright pages of plain text were turned upside
        // down, and turned ones left on their side. The page's own lines, as
        // the model would turn it, have the last word where they are clear.
        std::string votesDetail;
        if (m_impl->lines.isReady()) {
            // The lines are asked even when the correction is 0, so they can turn a page that the
            // page model would have left alone.
            const TextlineOrientationVote::Check lines = m_impl->lines.check(page, correction);
            votesDetail = " " + lines.detail;
            correction = lines.correction;
        }
        if (correction != 0) {
            PageImage turned;
            {
                PerfStage rotateStage("preprocess.rotate_page", "angle=" + std::to_string(correction));
                turned = rotatePageImage(page, correction);
            }
            if (!isUsableForConversion(turned)) {
                return stopped(4, "failed to rotate page by orientation model result");
            }
            result.pages.push_back(std::move(turned));
        } else {
            result.pages.push_back(page);
        }
        // The angle reported is how far the page was found turned, after the lines had their say:
        // a correction of 270 shows as 90. The confidence is still the page model's own, so the
        // two may belong to different turns.
        pageStage.setDetail(pageLabel + " angle=" + std::to_string((360 - correction) % 360) +
                            " confidence=" + confidenceText(confidence) + votesDetail);
    }
    return result;
}

std::vector<float> prepareOrientationInput(const PageImage& page)
{
    const cv::Mat raster = pageImageToRgbMat(page);
    if (raster.empty() || std::min(raster.cols, raster.rows) < 1) {
        return {};
    }
    // A 1240 x 1754 page gets scale 256/1240 and becomes 256 x 362; the crop then starts at left
    // 16, top 69.
    const double scale = static_cast<double>(kResizeTarget) / std::min(raster.cols, raster.rows);
    // The floor of 224 on both sides keeps the crop rectangle inside the resized image, which
    // OpenCV requires.
    const int width = std::max(kInputSide, static_cast<int>(std::round(raster.cols * scale)));
    const int height = std::max(kInputSide, static_cast<int>(std::round(raster.rows * scale)));
    cv::Mat resized;
    cv::resize(raster, resized, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    const int left = (width - kInputSide) / 2;
    const int top = (height - kInputSide) / 2;
    const cv::Mat crop = resized(cv::Rect(left, top, kInputSide, kInputSide));

    const std::size_t plane = static_cast<std::size_t>(kInputSide) * kInputSide;
    std::vector<float> values(plane * 3);
    for (int y = 0; y < kInputSide; ++y) {
        // The crop is a view into the resized image, so its rows are not adjacent in memory and
        // each needs its own pointer.
        const uint8_t* row = crop.ptr<uint8_t>(y);
        for (int x = 0; x < kInputSide; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Interleaved pixels are spread into separate planes. A red value of 255 becomes
                // (1 - 0.485) / 0.229, about 2.25.
                values[plane * c + static_cast<std::size_t>(y) * kInputSide + x] =
                    (static_cast<float>(row[x * 3 + c]) / 255.0f - kMean[c]) / kStd[c];
            }
        }
    }
    return values;
}

double orientationConfidence(const std::vector<float>& values, std::size_t index)
{
    if (index >= values.size()) {
        return 0.0;
    }
    double sum = 0.0;
    bool inRange = true;
    for (const float v : values) {
        inRange = inRange && v >= -0.0001f && v <= 1.0001f;
        sum += static_cast<double>(v);
    }
    // Both tests are needed: raw scores {2, -1, 0, 0} also sum to 1, but -1 is out of range, so
    // they go through the softmax and class 0 gets about 0.757.
    if (inRange && std::abs(sum - 1.0) <= 0.001) {
        return std::clamp(static_cast<double>(values[index]), 0.0, 1.0);
    }
    // Subtracting the maximum keeps every exponent at or below zero, so large scores cannot
    // overflow the exponential.
    const float maximum = *std::max_element(values.begin(), values.end());
    double expSum = 0.0;
    for (const float v : values) {
        expSum += std::exp(static_cast<double>(v - maximum));
    }
    return expSum > 0.0 ? std::exp(static_cast<double>(values[index] - maximum)) / expSum : 0.0;
}

PageImage rotatePageImage(const PageImage& page, int angle)
{
    const cv::Mat raster = pageImageToRgbMat(page);
    cv::Mat turned;
    if (!raster.empty()) {
        switch (angle) {
        case 90:
            cv::rotate(raster, turned, cv::ROTATE_90_CLOCKWISE);
            break;
        case 180:
            cv::rotate(raster, turned, cv::ROTATE_180);
            break;
        case 270:
            cv::rotate(raster, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
        // Any other angle, 0 included, yields an unturned RGB copy.
        default:
            turned = raster.clone();
            break;
        }
    }
    if (turned.empty()) {
        return PageImage{};
    }

    PageImage result = page;
    // A quarter turn makes 1240 x 1754 into 1754 x 1240, so the size in points and the two
    // resolutions must change places as well.
    if (page.width == turned.rows && page.height == turned.cols) {
        std::swap(result.widthPt, result.heightPt);
        std::swap(result.dpiX, result.dpiY);
    }
    result.width = turned.cols;
    result.height = turned.rows;
    result.pixelFormat = Rgb24;
    result.stride = 3 * result.width;
    result.sourceId = page.sourceId + "#orientation";
    const std::size_t rowBytes = static_cast<std::size_t>(result.stride);
    result.ownedPixels.resize(rowBytes * static_cast<std::size_t>(result.height));
    // Rows are copied one by one because a matrix row may be padded, while the result's stride is
    // exactly three bytes per pixel.
    for (int y = 0; y < result.height; ++y) {
        std::memcpy(result.ownedPixels.data() + rowBytes * static_cast<std::size_t>(y), turned.ptr<uint8_t>(y), rowBytes);
    }
    // The copied page still carries the pointer, size and owner of the unturned pixels; clearing
    // them leaves the owned buffer as the only image.
    result.pixels = nullptr;
    result.pixelBytes = 0;
    result.pixelOwner.reset();
    return result;
}

} // namespace doc::convert
