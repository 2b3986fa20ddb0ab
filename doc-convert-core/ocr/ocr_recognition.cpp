#include "doc-convert-core/ocr/ocr_recognition.h"

#include "doc-convert-core/perf/perf_stage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace doc::convert {

namespace {

constexpr int kMinTensorWidth = 320;
constexpr int kMaxTensorWidth = 3200;

LineRecognition rejected(const char* reason)
{
    LineRecognition result;
    result.rejectReason = reason;
    return result;
}

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string describeOutputs(const std::vector<InferenceTensorView>& outputs)
{
    std::string text;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (i > 0) {
            text += ",";
        }
        text += std::string(outputs[i].name) + "[";
        for (std::size_t d = 0; d < outputs[i].shape.size(); ++d) {
            if (d > 0) {
                text += "x";
            }
            text += std::to_string(outputs[i].shape[d]);
        }
        text += "]";
    }
    return text;
}

// Decodes a T x C block starting at `offset`, or nothing when the data does not hold it.
CtcDecoded decodeBlock(const InferenceTensorView& output, int64_t timeSteps, int64_t classes, int64_t offset,
                       const std::vector<std::string>& dictionary)
{
    const auto size = static_cast<uint64_t>(output.elementCount);
    if (output.floats() == nullptr || timeSteps < 1 || classes < 2 || offset < 0) {
        return {};
    }
    // Shapes may claim more than the data holds; never read past it.
    const auto steps = static_cast<uint64_t>(timeSteps);
    const auto width = static_cast<uint64_t>(classes);
    if (width > size || steps > size / width || static_cast<uint64_t>(offset) > size - steps * width) {
        return {};
    }
    return decodeCtcGreedy(output.floats() + offset, timeSteps, classes, dictionary);
}

bool isDecodable(const InferenceTensorView& output, std::size_t minimumDimensions)
{
    return output.elementType == TensorElementType::Float32 && output.shape.size() >= minimumDimensions &&
           output.elementCount > 0 && output.data != nullptr;
}

// The largest value of a row (the first on ties) and whether the row reads
// as probabilities: every value finite within -0.0001..1.0001 and a sum
// within 0.8..1.2. One pass over the row in eight interleaved lanes; the sum
// is a float, which only has to place the row on one side of those bounds.
struct RowScan {
    int64_t best = 0;
    bool probabilities = false;
};

RowScan scanRow(const float* row, int64_t classes)
{
    constexpr int kLanes = 8;
    float laneMax[kLanes];
    int64_t laneIndex[kLanes];
    float laneSum[kLanes];
    bool inRange = true;
    int64_t k = 0;
    if (classes >= kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            laneMax[j] = row[j];
            laneIndex[j] = j;
            laneSum[j] = 0.0f;
        }
        for (; k + kLanes <= classes; k += kLanes) {
            for (int j = 0; j < kLanes; ++j) {
                const float v = row[k + j];
                inRange &= v >= -0.0001f && v <= 1.0001f;
                laneSum[j] += v;
                if (v > laneMax[j]) {
                    laneMax[j] = v;
                    laneIndex[j] = k + j;
                }
            }
        }
    }
    // A NaN or infinity is out of range; such rows (and short ones) take
    // the plain scan, whose first-maximum rule they depend on.
    RowScan scan;
    if (!inRange || k == 0) {
        double sum = 0.0;
        bool probabilities = true;
        for (int64_t i = 0; i < classes; ++i) {
            const float v = row[i];
            probabilities &= v >= -0.0001f && v <= 1.0001f;
            sum += v;
            if (v > row[scan.best]) {
                scan.best = i;
            }
        }
        scan.probabilities = probabilities && sum >= 0.8 && sum <= 1.2;
        return scan;
    }
    float sum = 0.0f;
    float bestValue = laneMax[0];
    scan.best = laneIndex[0];
    for (int j = 0; j < kLanes; ++j) {
        sum += laneSum[j];
        if (laneMax[j] > bestValue || (laneMax[j] == bestValue && laneIndex[j] < scan.best)) {
            bestValue = laneMax[j];
            scan.best = laneIndex[j];
        }
    }
    for (; k < classes; ++k) {
        const float v = row[k];
        inRange &= v >= -0.0001f && v <= 1.0001f;
        sum += v;
        if (v > bestValue) {
            bestValue = v;
            scan.best = k;
        }
    }
    scan.probabilities = inRange && sum >= 0.8 && sum <= 1.2;
    return scan;
}

LineRecognition fromDecoded(CtcDecoded decoded)
{
    LineRecognition result;
    result.text = std::move(decoded.text);
    result.confidence = decoded.confidence;
    if (result.text.empty()) {
        result.rejectReason = "empty_ctc_text";
    }
    return result;
}

} // namespace

int recognitionTensorWidth(const cv::Mat& crop)
{
    return recognitionTensorWidth(cv::Size(crop.cols, crop.rows));
}

int recognitionTensorWidth(cv::Size cropSize)
{
    if (cropSize.height < 1 || cropSize.width < 1) {
        return kMinTensorWidth;
    }
    const double ratio = static_cast<double>(cropSize.width) / static_cast<double>(cropSize.height);
    const double width = std::ceil(std::max(6.666666666666667, ratio) * kRecognitionInputHeight);
    return static_cast<int>(std::clamp(width, static_cast<double>(kMinTensorWidth), static_cast<double>(kMaxTensorWidth)));
}

std::vector<float> prepareRecognitionInput(const cv::Mat& crop, int channels, int height, int width)
{
    if (crop.empty() || crop.type() != CV_8UC3 || channels != 3 || height <= 0 || width <= 0) {
        return {};
    }
    const std::size_t plane = static_cast<std::size_t>(height) * static_cast<std::size_t>(width);
    std::vector<float> values(plane * 3, 0.0f);
    const double scaled = std::ceil(static_cast<double>(height) * crop.cols / std::max(crop.rows, 1));
    const int resizedWidth = std::max(1, static_cast<int>(std::min<double>(width, scaled)));
    cv::Mat resized;
    cv::resize(crop, resized, cv::Size(resizedWidth, height), 0, 0, cv::INTER_LINEAR);

    for (int y = 0; y < height; ++y) {
        const uint8_t* row = resized.ptr<uint8_t>(y);
        const std::size_t rowOffset = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < resizedWidth; ++x) {
            const uint8_t* px = row + x * 3;
            for (int p = 0; p < 3; ++p) {
                values[plane * p + rowOffset + x] = (static_cast<float>(px[2 - p]) / 255.0f - 0.5f) * 2.0f;
            }
        }
    }
    return values;
}

LineRecognition recognizeLineCrop(const IInferenceEngine& engine, const std::vector<std::string>& dictionary,
                                  const cv::Mat& crop, const RecognitionTimers& timers)
{
    if (crop.empty()) {
        return rejected("empty_line_crop");
    }
    const int width = recognitionTensorWidth(crop);
    std::vector<InferenceTensor> inputs(1);
    InferenceTensor& tensor = inputs.front();
    tensor.name = "x";
    tensor.elementType = TensorElementType::Float32;
    tensor.shape = {1, 3, kRecognitionInputHeight, width};
    {
        const PerfStageTotal::Piece timed(timers.prepareInput);
        tensor.floatData = prepareRecognitionInput(crop, 3, kRecognitionInputHeight, width);
    }
    if (tensor.floatData.empty()) {
        return rejected("empty_recognition_tensor");
    }

    // The probabilities are decoded where the runtime left them: a line's
    // output is T x dictionary-size floats, megabytes for a long line.
    LineRecognition result;
    PerfStageTotal::Piece inference(timers.infer);
    const auto decodeOutputs = [&](const std::vector<InferenceTensorView>& outputs) {
        inference.stop();
        if (outputs.empty()) {
            result = rejected("recognition_model_produced_no_outputs");
            return;
        }
        std::string error;
        const InferenceTensorView* output = selectCtcLogitsOutput(outputs, dictionary, 1, &error);
        if (output == nullptr) {
            result.code = 4;
            result.message = error;
            return;
        }
        const PerfStageTotal::Piece timed(timers.decode);
        CtcDecoded decoded;
        if (isDecodable(*output, 2)) {
            const bool twoDims = output->shape.size() == 2;
            const int64_t timeSteps = twoDims ? output->shape[0] : output->shape[1];
            const int64_t classes = twoDims ? output->shape[1] : output->shape[2];
            decoded = decodeBlock(*output, timeSteps, classes, 0, dictionary);
        }
        result = fromDecoded(std::move(decoded));
    };
    const Status status = engine.runInPlace(inputs, decodeOutputs);
    inference.stop();
    if (status.code != 0) {
        LineRecognition failed;
        failed.code = status.code;
        failed.message = status.message;
        return failed;
    }
    return result;
}

const InferenceTensorView* selectCtcLogitsOutput(const std::vector<InferenceTensorView>& outputs,
                                                 const std::vector<std::string>& dictionary, int64_t expectedBatch,
                                                 std::string* error)
{
    const auto classes = static_cast<int64_t>(dictionary.size()) + 1;
    const InferenceTensorView* first = nullptr;
    for (const InferenceTensorView& output : outputs) {
        const bool candidate = isDecodable(output, 2) && output.shape.back() == classes &&
                               !(expectedBatch >= 1 && output.shape.size() > 2 && output.shape.front() != expectedBatch);
        if (!candidate) {
            continue;
        }
        const std::string name = lowerCase(std::string(output.name));
        if (name.find("ctc") != std::string::npos || name.find("softmax") != std::string::npos) {
            return &output;
        }
        if (first == nullptr) {
            first = &output;
        }
    }
    if (first == nullptr && error != nullptr) {
        *error = "OCR recognition model produced no CTC logits output; expected classes=" + std::to_string(classes) +
                 " outputs=" + describeOutputs(outputs);
    }
    return first;
}

const InferenceTensor* selectCtcLogitsOutput(const std::vector<InferenceTensor>& outputs,
                                             const std::vector<std::string>& dictionary, int64_t expectedBatch,
                                             std::string* error)
{
    std::vector<InferenceTensorView> views;
    views.reserve(outputs.size());
    for (const InferenceTensor& output : outputs) {
        views.push_back(viewOf(output));
    }
    const InferenceTensorView* chosen = selectCtcLogitsOutput(views, dictionary, expectedBatch, error);
    return chosen != nullptr ? &outputs[static_cast<std::size_t>(chosen - views.data())] : nullptr;
}

CtcDecoded decodeCtcGreedy(const float* values, int64_t timeSteps, int64_t classes,
                           const std::vector<std::string>& dictionary)
{
    CtcDecoded decoded;
    if (values == nullptr || timeSteps < 1 || classes < 1) {
        return decoded;
    }
    int64_t previous = 0;
    double probabilitySum = 0.0;
    int emitted = 0;
    for (int64_t t = 0; t < timeSteps; ++t) {
        const float* row = values + t * classes;
        const RowScan scan = scanRow(row, classes);
        const int64_t best = scan.best;

        double probability = 0.0;
        if (scan.probabilities) {
            probability = std::clamp(static_cast<double>(row[best]), 0.0, 1.0);
        } else {
            const double maximum = row[best];
            double expSum = 0.0;
            double bestExp = 0.0;
            for (int64_t k = 0; k < classes; ++k) {
                const double e = std::exp(static_cast<double>(row[k]) - maximum);
                if (std::isnan(e)) {
                    continue;
                }
                expSum += e;
                if (e > bestExp) {
                    bestExp = e;
                }
            }
            probability = expSum > 0.0 ? bestExp / expSum : 0.0;
        }

        if (best > 0 && best != previous && static_cast<std::size_t>(best - 1) < dictionary.size()) {
            decoded.text += dictionary[static_cast<std::size_t>(best - 1)];
            probabilitySum += probability;
            ++emitted;
        }
        previous = best;
    }
    decoded.confidence = emitted > 0 ? probabilitySum / emitted : 0.0;
    return decoded;
}

LineRecognition decodeBatchRow(const InferenceTensorView& output, int64_t row, const std::vector<std::string>& dictionary)
{
    CtcDecoded decoded;
    if (isDecodable(output, 3) && row >= 0 && row < output.shape[0]) {
        const int64_t timeSteps = output.shape[1];
        const int64_t classes = output.shape[2];
        const auto size = static_cast<int64_t>(output.elementCount);
        if (timeSteps >= 1 && classes >= 2 && classes <= size && timeSteps <= size / classes &&
            row <= size / (timeSteps * classes)) {
            decoded = decodeBlock(output, timeSteps, classes, row * timeSteps * classes, dictionary);
        }
    }
    return fromDecoded(std::move(decoded));
}

LineRecognition decodeBatchRow(const InferenceTensor& output, int64_t row, const std::vector<std::string>& dictionary)
{
    return decodeBatchRow(viewOf(output), row, dictionary);
}

} // namespace doc::convert
