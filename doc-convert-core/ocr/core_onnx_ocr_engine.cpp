#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"

#include "doc-convert-core/core/wide_path.h"

#include "doc-convert-core/core/page_raster.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/ocr/core_onnx_text_detector.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/ocr/ocr_recognition.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace doc::convert {

namespace {

constexpr const char* kRecognitionSource = "detected_crop";

TextDetectionOptions detectionOptions()
{
    TextDetectionOptions options;
    options.binaryThreshold = 0.3;
    options.boxThreshold = 0.5;
    options.maxCandidates = 1000;
    return options;
}

std::vector<std::string> loadDictionary(const std::wstring& path)
{
    std::ifstream in(filesystemPath(path), std::ios::binary);
    if (!in) {
        return {};
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseOcrDictionary(bytes);
}

int nearestSide(double length)
{
    return std::max(1, static_cast<int>(std::round(length)));
}

double distance(const cv::Point2f& a, const cv::Point2f& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

// Recognises the crops of one chunk; one result per crop, in crop order.
std::vector<LineRecognition> recognizeChunk(const OnnxInferenceEngine& engine,
                                            const std::vector<std::string>& dictionary,
                                            const std::vector<cv::Mat>& crops, int batchSize,
                                            const RecognitionTimers& timers)
{
    std::vector<LineRecognition> results(crops.size());
    std::vector<int> widths(crops.size(), 0);
    for (std::size_t i = 0; i < crops.size(); ++i) {
        if (crops[i].empty()) {
            results[i].rejectReason = "empty_line_crop";
        } else {
            widths[i] = recognitionTensorWidth(crops[i]);
        }
    }

    for (const RecognitionGroup& group : groupRecognitionCrops(widths, batchSize)) {
        const auto recognizeEachAlone = [&] {
            for (std::size_t i = group.first; i < group.first + group.count; ++i) {
                results[i] = recognizeLineCrop(engine, dictionary, crops[i], timers);
            }
        };
        if (group.count == 1) {
            recognizeEachAlone();
            continue;
        }

        const int width = widths[group.first];
        const std::size_t perCrop = static_cast<std::size_t>(3) * kRecognitionInputHeight * static_cast<std::size_t>(width);
        std::vector<InferenceTensor> inputs(1);
        InferenceTensor& batch = inputs.front();
        batch.name = "x";
        batch.elementType = TensorElementType::Float32;
        batch.shape = {static_cast<int64_t>(group.count), 3, kRecognitionInputHeight, width};
        batch.floatData.reserve(perCrop * group.count);
        bool complete = true;
        {
            const PerfStageTotal::Piece timed(timers.prepareInput);
            for (std::size_t i = group.first; i < group.first + group.count && complete; ++i) {
                const std::vector<float> values = prepareRecognitionInput(crops[i], 3, kRecognitionInputHeight, width);
                complete = values.size() == perCrop;
                batch.floatData.insert(batch.floatData.end(), values.begin(), values.end());
            }
        }
        if (!complete) {
            recognizeEachAlone();
            continue;
        }

        InferenceResult run;
        {
            const PerfStageTotal::Piece timed(timers.infer);
            run = engine.run(inputs);
        }
        inputs.clear();
        if (run.status.code != 0) {
            recognizeEachAlone();
            continue;
        }
        std::string error;
        const InferenceTensor* output =
            selectCtcLogitsOutput(run.outputs, dictionary, static_cast<int64_t>(group.count), &error);
        if (output == nullptr) {
            for (std::size_t i = group.first; i < group.first + group.count; ++i) {
                results[i].code = 4;
                results[i].message = error;
            }
            continue;
        }
        if (output->shape.size() < 3 || output->shape.front() != static_cast<int64_t>(group.count)) {
            recognizeEachAlone();
            continue;
        }
        const PerfStageTotal::Piece timed(timers.decode);
        for (std::size_t m = 0; m < group.count; ++m) {
            results[group.first + m] = decodeBatchRow(*output, static_cast<int64_t>(m), dictionary);
        }
    }
    return results;
}

} // namespace

struct CoreOnnxOcrEngine::State {
    CoreOnnxTextDetector detector;
    OnnxInferenceEngine recognitionEngine;
    std::vector<std::string> dictionary;
    std::vector<OcrCandidate> candidates;
    int modelSize = 1;
    bool initialized = false;
};

CoreOnnxOcrEngine::CoreOnnxOcrEngine()
    : m_state(std::make_unique<State>())
{
}

CoreOnnxOcrEngine::~CoreOnnxOcrEngine() = default;

const char* CoreOnnxOcrEngine::name() const
{
    return "doc-convert-core-onnx-ocr";
}

int CoreOnnxOcrEngine::modelSize() const
{
    return m_state->modelSize;
}

bool CoreOnnxOcrEngine::isReady() const
{
    return m_state->initialized && m_state->detector.isReady() && m_state->recognitionEngine.isLoaded();
}

const std::vector<OcrCandidate>* CoreOnnxOcrEngine::candidates() const
{
    return &m_state->candidates;
}

Status CoreOnnxOcrEngine::initialize(const ModelLocator& locator, const InferenceOptions& options)
{
    PerfStage stage("ocr.initialize");
    const ModelLocation location = locator.locate(ModelKind::ocr_recognition);
    if (!location.available) {
        return {1, "OCR recognition model or dictionary is unavailable"};
    }
    {
        PerfStage load("ocr.load_dictionary");
        m_state->dictionary = loadDictionary(location.auxiliaryPath);
    }
    if (m_state->dictionary.empty()) {
        return {1, "OCR dictionary is empty"};
    }
    {
        PerfStage load("ocr.load_detection_model");
        Status status = m_state->detector.initialize(locator, options);
        if (status.code != 0) {
            return status;
        }
    }
    {
        PerfStage load("ocr.load_recognition_model");
        Status status = m_state->recognitionEngine.initialize(location.modelPath, options);
        if (status.code != 0) {
            return status;
        }
    }
    m_state->modelSize = locator.ocrModelSize();
    m_state->initialized = true;
    return {};
}

Status CoreOnnxOcrEngine::recognize(const PageImage& page, std::vector<OcrLine>* lines)
{
    const std::string pageLabel = "page=" + std::to_string(page.pageIndex);
    PerfStage stage("ocr.recognize",
                    pageLabel + " size=" + std::to_string(page.width) + "x" + std::to_string(page.height));
    if (lines == nullptr) {
        return {1, "OCR output is null"};
    }
    lines->clear();
    m_state->candidates.clear();
    if (!isReady()) {
        return {3, "OCR engine is not initialized"};
    }
    if (!isUsableForConversion(page)) {
        return {1, "invalid page image"};
    }

    try {
        return recognizeRegions(page, *lines, stage, pageLabel);
    } catch (const std::exception& error) {
        // OpenCV and allocation failures stay inside the engine.
        return {4, std::string("OCR recognition exception: ") + error.what()};
    }
}

Status CoreOnnxOcrEngine::recognizeRegions(const PageImage& page, std::vector<OcrLine>& lineList, PerfStage& stage,
                                           const std::string& pageLabel)
{
    std::vector<OcrLine>* lines = &lineList;
    std::vector<TextRegion> regions;
    {
        PerfStage detectStage("ocr.detect_text_regions");
        Status status = m_state->detector.detect(page, &regions, detectionOptions());
        if (status.code != 0) {
            return status;
        }
        detectStage.setDetail("regions=" + std::to_string(regions.size()));
    }
    lines->reserve(regions.size());

    cv::Mat source;
    {
        PerfStage prepareStage("ocr.prepare_source_rgb");
        source = pageImageToRgbRaster(page);
    }
    if (source.empty()) {
        return {1, "failed to prepare OCR source image"};
    }

    const std::string boxes = "boxes=" + std::to_string(regions.size());
    {
        PerfStage loopStage("ocr.recognition_loop", boxes);
        PerfStageTotal cropTotal("ocr.recognition_loop.crop");
        PerfStageTotal prepareTotal("ocr.recognition_loop.prepare_input");
        PerfStageTotal inferTotal("ocr.recognition_loop.infer");
        PerfStageTotal decodeTotal("ocr.recognition_loop.decode");
        const RecognitionTimers timers{&prepareTotal, &inferTotal, &decodeTotal};
        const std::size_t batchSize = static_cast<std::size_t>(recognitionBatchSize(std::thread::hardware_concurrency()));
        for (std::size_t chunkStart = 0; chunkStart < regions.size(); chunkStart += batchSize) {
            const std::size_t chunkEnd = std::min(chunkStart + batchSize, regions.size());
            std::vector<cv::Mat> crops;
            crops.reserve(chunkEnd - chunkStart);
            for (std::size_t i = chunkStart; i < chunkEnd; ++i) {
                const PerfStageTotal::Piece timed(&cropTotal);
                crops.push_back(cropTextRegion(source, regions[i]));
            }
            const std::vector<LineRecognition> results = recognizeChunk(
                m_state->recognitionEngine, m_state->dictionary, crops, static_cast<int>(batchSize), timers);
            if (results.size() != crops.size()) {
                return {4, "OCR recognition batch output size mismatch"};
            }
            for (std::size_t k = 0; k < crops.size(); ++k) {
                const LineRecognition& result = results[k];
                if (result.code != 0) {
                    return {result.code, result.message};
                }
                const TextRegion& region = regions[chunkStart + k];
                OcrCandidate candidate;
                candidate.x = region.x;
                candidate.y = region.y;
                candidate.width = region.width;
                candidate.height = region.height;
                candidate.quad = region.quad;
                candidate.detectionScore = region.score;
                candidate.recognitionInputWidth = crops[k].cols;
                candidate.recognitionInputHeight = crops[k].rows;
                candidate.recognitionSource = kRecognitionSource;
                candidate.recognitionConfidence = result.confidence;
                if (!result.text.empty()) {
                    candidate.text = result.text;
                    candidate.recognized = true;
                } else {
                    candidate.rejectReason = result.rejectReason.empty() ? "empty_ctc_text" : result.rejectReason;
                }
                m_state->candidates.push_back(std::move(candidate));

                if (!result.text.empty()) {
                    OcrLine line;
                    line.text = result.text;
                    line.x = region.x;
                    line.y = region.y;
                    line.width = region.width;
                    line.height = region.height;
                    line.quad = region.quad;
                    line.confidence = result.confidence;
                    line.words.push_back({line.text, line.x, line.y, line.width, line.height, line.quad, line.confidence});
                    lines->push_back(std::move(line));
                }
            }
        }
        loopStage.setDetail(boxes + " lines=" + std::to_string(lines->size()));
    }

    const std::size_t before = lines->size();
    {
        PerfStage mergeStage("ocr.merge_physical_lines", "lines=" + std::to_string(before));
        mergePhysicalLines(*lines, static_cast<double>(page.width));
        mergeStage.setDetail("before=" + std::to_string(before) + " after=" + std::to_string(lines->size()));
    }
    stage.setDetail(pageLabel + " " + boxes + " lines=" + std::to_string(lines->size()));
    return {};
}

int recognitionBatchSize(unsigned hardwareThreads)
{
    if (hardwareThreads < 5) {
        return 4;
    }
    if (hardwareThreads < 9) {
        return 8;
    }
    return 12;
}

std::vector<RecognitionGroup> groupRecognitionCrops(const std::vector<int>& tensorWidths, int batchSize)
{
    const std::size_t limit = static_cast<std::size_t>(std::max(1, batchSize));
    std::vector<RecognitionGroup> groups;
    std::size_t i = 0;
    while (i < tensorWidths.size()) {
        if (tensorWidths[i] <= 0) {
            ++i;
            continue;
        }
        RecognitionGroup group{i, 1};
        while (group.count < limit && i + group.count < tensorWidths.size() &&
               tensorWidths[i + group.count] == tensorWidths[i]) {
            ++group.count;
        }
        groups.push_back(group);
        i += group.count;
    }
    return groups;
}

cv::Mat cropTextRegion(const cv::Mat& source, const TextRegion& region)
{
    if (source.empty()) {
        return {};
    }
    if (region.quad.size() == 4) {
        const cv::Point2f q[4] = {
            {static_cast<float>(region.quad[0].x), static_cast<float>(region.quad[0].y)},
            {static_cast<float>(region.quad[1].x), static_cast<float>(region.quad[1].y)},
            {static_cast<float>(region.quad[2].x), static_cast<float>(region.quad[2].y)},
            {static_cast<float>(region.quad[3].x), static_cast<float>(region.quad[3].y)},
        };
        const int width = nearestSide(std::max(distance(q[0], q[1]), distance(q[3], q[2])));
        const int height = nearestSide(std::max(distance(q[1], q[2]), distance(q[0], q[3])));
        const cv::Point2f target[4] = {
            {0.0f, 0.0f},
            {static_cast<float>(width - 1), 0.0f},
            {static_cast<float>(width - 1), static_cast<float>(height - 1)},
            {0.0f, static_cast<float>(height - 1)},
        };
        const cv::Mat transform = cv::getPerspectiveTransform(q, target, cv::DECOMP_LU);
        cv::Mat crop;
        cv::warpPerspective(source, crop, transform, cv::Size(width, height), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
        if (!crop.empty()) {
            return crop;
        }
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(region.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(region.y)));
    const int x1 = std::min(source.cols, static_cast<int>(std::ceil(region.x + region.width)));
    const int y1 = std::min(source.rows, static_cast<int>(std::ceil(region.y + region.height)));
    if (x0 >= x1 || y0 >= y1) {
        return {};
    }
    return source(cv::Rect(x0, y0, x1 - x0, y1 - y0)).clone();
}

std::vector<std::string> parseOcrDictionary(const std::string& bytes)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            entries.push_back(std::move(line));
        }
        start = end + 1;
    }
    return entries;
}

} // namespace doc::convert
