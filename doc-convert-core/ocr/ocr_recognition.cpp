/*
 * Turns the cropped picture of one text line into its text, a confidence and the time step each
 * character was read at. recognizeLineCrop sizes the input from the crop's shape, fills a float
 * tensor, runs the engine and decodes inside the engine's callback; decodeBatchRow gives the same
 * kind of result for one row of a batch output. Both pass through decodeBlock, which checks
 * bounds, then decodeCtcGreedy and fromDecoded, which trims spaces. cropColumnOfStep maps a step
 * back to a crop column through the same resizedRecognitionWidth that filled the input, so the two
 * sides must change together. Character offsets are bytes into the text, and each edit of a result
 * has to keep them in step.
 */
#include "doc-convert-core/ocr/ocr_recognition.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace doc::convert {

namespace {

// Bounds on the input's columns: a short line leaves the right of the tensor unfilled, and a line
// too long for the upper bound is squeezed sideways to fit.
constexpr int kMinTensorWidth = 320;
constexpr int kMaxTensorWidth = 3200;
// Under this probability a letter among ideographs is a mark the dictionary
// lacks, read as the letter nearest it: the circled cross before an amount
// in words ("ⓧ陆万…") comes out "β陆万…" or "?陆万…".
constexpr double kDoubtfulLookAlike = 0.5;

// A Latin or Greek letter, or the question mark, that a symbol outside the
// dictionary is taken for.
bool isLookAlikeLetter(const std::string& text)
{
    // The c < 0x80 test comes first because std::isalpha is defined only for unsigned char values
    // and EOF, which a wider code point would exceed. 0xFF1F is the full-width question mark.
    const char32_t c = firstCodePoint(text);
    return (c < 0x80 && (std::isalpha(static_cast<int>(c)) != 0 || c == '?')) || (c >= 0x370 && c <= 0x3FF) ||
           c == 0xFF1F;
}

// The columns a crop fills of a recogniser input `width` wide and `height` high.
int resizedRecognitionWidth(cv::Size cropSize, int height, int width)
{
    // Keeps the crop's proportions, rounded up and capped at the tensor: a crop 100 wide and 20
    // high in a 48-high input fills ceil(48 * 100 / 20) = 240 columns of 320, and one 200 wide
    // would want 480 and gets 320.
    const double scaled = std::ceil(static_cast<double>(height) * cropSize.width / std::max(cropSize.height, 1));
    return std::max(1, static_cast<int>(std::min<double>(width, scaled)));
}

// A rejection sets only its reason, whereas an engine failure or a missing output in
// recognizeLineCrop is reported through code and message.
LineRecognition rejected(const char* reason)
{
    LineRecognition result;
    result.rejectReason = reason;
    return result;
}

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char is needed: std::tolower is undefined for the negative values a
        // plain char may hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Lists names and shapes for the error of selectCtcLogitsOutput, in the form "a[1x40x97],b[1x40]".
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
    // The bounds are worked out unsigned and by division, so no product of claimed sizes can
    // overflow. With 100 values and 30 classes, 3 steps pass since 100 / 30 = 3, and the offset
    // may then be at most 100 - 90 = 10.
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

// Callers index shape and read floats only after this check, so minimumDimensions must cover the
// highest dimension they use without looking at the size first.
bool isDecodable(const InferenceTensorView& output, std::size_t minimumDimensions)
{
    return output.elementType == TensorElementType::Float32 && output.shape.size() >= minimumDimensions &&
           output.elementCount > 0 && output.data != nullptr;
}

// The row scanned in eight interleaved lanes: lane j sees the values at
// j, j + 8, j + 16, ... and keeps its largest (the first on ties), that
// value's index, a float sum, and whether every value was in range.
constexpr int kScanLanes = 8;

// The arrays hold nothing until a scan has run; scanned staying 0 marks that, and scanCtcRow then
// leaves them alone.
struct LaneScan {
    float max[kScanLanes];
    int64_t index[kScanLanes];
    float sum[kScanLanes];
    bool inRange = true;
    int64_t scanned = 0; // values covered by the lanes: whole groups of eight
};

// Needs at least eight classes, since the first eight values seed the maxima before the loop tests
// any length. The loop visits those values again for the sums and the range check; the strict
// comparison keeps their indices.
void scanLanesPlain(const float* row, int64_t classes, LaneScan& lanes)
{
    for (int j = 0; j < kScanLanes; ++j) {
        lanes.max[j] = row[j];
        lanes.index[j] = j;
        lanes.sum[j] = 0.0f;
    }
    int64_t k = 0;
    for (; k + kScanLanes <= classes; k += kScanLanes) {
        for (int j = 0; j < kScanLanes; ++j) {
            const float v = row[k + j];
            lanes.inRange &= v >= -0.0001f && v <= 1.0001f;
            lanes.sum[j] += v;
            if (v > lanes.max[j]) {
                lanes.max[j] = v;
                lanes.index[j] = k + j;
            }
        }
    }
    lanes.scanned = k;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Tells scanCtcRow that the vector version exists in this build; whether the processor can run it
// is asked separately by hasAvx2.
#define QUILLO_AVX2_CTC_SCAN 1

// The same lanes in one AVX2 register each: the same comparisons and float
// additions lane for lane, so every result is the plain loop's. Indices are
// 32-bit here, which the caller ensures is enough.
__attribute__((target("avx2"))) void scanLanesAvx2(const float* row, int64_t classes, LaneScan& lanes)
{
    const __m256 low = _mm256_set1_ps(-0.0001f);
    const __m256 high = _mm256_set1_ps(1.0001f);
    const __m256i step = _mm256_set1_epi32(kScanLanes);
    __m256 max = _mm256_loadu_ps(row);
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i position = index;
    __m256 sum = _mm256_setzero_ps();
    // All bits set in each lane; a value out of range clears its lane, and later values cannot set
    // it again.
    __m256 inRange = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int64_t k = 0;
    for (; k + kScanLanes <= classes; k += kScanLanes) {
        const __m256 v = _mm256_loadu_ps(row + k);
        // Ordered comparisons: a NaN is out of range and never larger.
        inRange = _mm256_and_ps(inRange, _mm256_and_ps(_mm256_cmp_ps(v, low, _CMP_GE_OQ),
                                                       _mm256_cmp_ps(v, high, _CMP_LE_OQ)));
        sum = _mm256_add_ps(sum, v);
        // The comparison mask picks, lane by lane, the new value and its position together, so max
        // and index always describe the same element. An equal value leaves both alone, which
        // keeps the earlier index.
        const __m256 larger = _mm256_cmp_ps(v, max, _CMP_GT_OQ);
        max = _mm256_blendv_ps(max, v, larger);
        index = _mm256_blendv_epi8(index, position, _mm256_castps_si256(larger));
        position = _mm256_add_epi32(position, step);
    }
    alignas(32) int32_t indices[kScanLanes];
    _mm256_storeu_ps(lanes.max, max);
    _mm256_storeu_ps(lanes.sum, sum);
    _mm256_store_si256(reinterpret_cast<__m256i*>(indices), index);
    for (int j = 0; j < kScanLanes; ++j) {
        lanes.index[j] = indices[j];
    }
    // movemask gathers one sign bit per lane, so 0xff means that all eight lanes stayed in range.
    lanes.inRange = _mm256_movemask_ps(inRange) == 0xff;
    lanes.scanned = k;
}

bool hasAvx2()
{
    // The processor is asked once, as decodeCtcGreedy scans a row for every time step.
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

} // namespace

// Finds the row's largest class and whether the row already holds probabilities: each value within
// 0 to 1 and the sum within 0.8 to 1.2, both with some slack. Otherwise decodeCtcGreedy treats the
// values as raw scores. plainCode forces the plain loop, which gives the same answer as the vector
// one.
CtcRowScan scanCtcRow(const float* row, int64_t classes, bool plainCode)
{
    LaneScan lanes;
    if (classes >= kScanLanes) {
#ifdef QUILLO_AVX2_CTC_SCAN
        // The vector scan counts positions in 32 bits, hence the limit on classes.
        if (!plainCode && hasAvx2() && classes <= std::numeric_limits<int32_t>::max()) {
            scanLanesAvx2(row, classes, lanes);
        } else
#endif
        {
            scanLanesPlain(row, classes, lanes);
        }
    }
    // A NaN or infinity is out of range; such rows (and short ones) take
    // the plain scan, whose first-maximum rule they depend on.
    CtcRowScan scan;
    if (!lanes.inRange || lanes.scanned == 0) {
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
    // The lane sums are added in a fixed order and in float, whichever loop made them, so the sum
    // test cannot depend on the processor.
    float sum = 0.0f;
    float bestValue = lanes.max[0];
    scan.best = lanes.index[0];
    for (int j = 0; j < kScanLanes; ++j) {
        sum += lanes.sum[j];
        // Lanes are visited by number, not by index, so a tie must go to the lower index
        // explicitly. With 0.4 as the largest value at 3 and 9, lane 1 offers 9 first and lane 3
        // then replaces it with 3.
        if (lanes.max[j] > bestValue || (lanes.max[j] == bestValue && lanes.index[j] < scan.best)) {
            bestValue = lanes.max[j];
            scan.best = lanes.index[j];
        }
    }
    bool inRange = true;
    // The classes left over after whole groups of eight: of 97, the lanes cover 96 and this loop
    // takes index 96. Its indices are higher than the lanes', so the strict comparison alone keeps
    // the first maximum.
    for (int64_t k = lanes.scanned; k < classes; ++k) {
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

namespace {

// A space the recogniser reads at either end of a line's text is the paper
// round the crop. A reading of spaces alone stays as it is.
LineRecognition fromDecoded(CtcDecoded decoded)
{
    LineRecognition result;
    const std::size_t first = decoded.text.find_first_not_of(' ');
    result.text = first == std::string::npos
                      ? std::move(decoded.text)
                      : decoded.text.substr(first, decoded.text.find_last_not_of(' ') - first + 1);
    result.confidence = decoded.confidence;
    result.timeSteps = decoded.timeSteps;
    const std::size_t lead = first == std::string::npos ? 0 : first;
    for (const CtcCharacter& character : decoded.characters) {
        // Testing offset >= lead first keeps the unsigned subtraction from wrapping round for a
        // leading space.
        if (character.offset >= lead && character.offset - lead < result.text.size()) {
            result.characters.push_back({character.offset - lead, character.step});
        }
    }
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
    // A crop without area gets the smallest width, which also avoids a division by zero.
    if (cropSize.height < 1 || cropSize.width < 1) {
        return kMinTensorWidth;
    }
    const double ratio = static_cast<double>(cropSize.width) / static_cast<double>(cropSize.height);
    const double width = std::ceil(std::max(6.666666666666667, ratio) * kRecognitionInputHeight);
    // The clamp is made in double, before the cast, because a very long and flat crop could give a
    // value an int cannot hold.
    return static_cast<int>(std::clamp(width, static_cast<double>(kMinTensorWidth), static_cast<double>(kMaxTensorWidth)));
}

// Takes the middle of the step's share of the tensor and scales it back to the crop. For step 10
// of 40 in a 320-wide tensor that is 10.5 * 320 / 40 = 84; if a 100-wide crop filled 240 columns,
// the crop column is 84 * 100 / 240 = 35. A step in the unfilled right part gives a column past
// the crop's edge.
double cropColumnOfStep(cv::Size cropSize, int64_t timeSteps, int64_t step, int tensorWidth)
{
    // Without a positive tensorWidth the input is taken to have been sized from this crop alone,
    // as recognizeLineCrop does.
    const int width = tensorWidth > 0 ? tensorWidth : recognitionTensorWidth(cropSize);
    const int resized = resizedRecognitionWidth(cropSize, kRecognitionInputHeight, width);
    const double tensorColumn = (static_cast<double>(step) + 0.5) * width / static_cast<double>(std::max<int64_t>(1, timeSteps));
    return tensorColumn * cropSize.width / resized;
}

// fromDecoded does not set tensorWidth, so a line read from a batch wider than its own crop needs
// it set before its steps can be mapped.
double cropColumnOfStep(cv::Size cropSize, const LineRecognition& line, int64_t step)
{
    return cropColumnOfStep(cropSize, line.timeSteps, step, line.tensorWidth);
}

// Marks ink as what is darker than half the paper's level. The level is the value nine tenths up
// the sorted pixels, so a few glaring ones do not set it: at 240, pixels under 120 are ink. The
// crop needs three 8-bit channels and at least one pixel.
cv::Mat cropInk(const cv::Mat& crop)
{
    cv::Mat channels[3];
    cv::split(crop, channels);
    cv::Mat darkest;
    // The darkest channel of each pixel counts, so coloured print shows as ink too: pure red is
    // bright in one channel but 0 in the others.
    cv::min(channels[0], channels[1], darkest);
    cv::min(darkest, channels[2], darkest);
    std::vector<uint8_t> levels(darkest.begin<uint8_t>(), darkest.end<uint8_t>());
    std::nth_element(levels.begin(), levels.begin() + levels.size() * 9 / 10, levels.end());
    return darkest < levels[levels.size() * 9 / 10] / 2;
}

// Puts text before character `index`, or at the end of the line when index equals the number of
// characters; a larger index is not allowed. The new entry takes the old offset, and the ones
// after it move on by the bytes inserted, not by one.
void insertReadCharacter(LineRecognition& line, std::size_t index, std::string_view text, int64_t step)
{
    const std::size_t offset = index < line.characters.size() ? line.characters[index].offset : line.text.size();
    line.text.insert(offset, text);
    for (std::size_t k = index; k < line.characters.size(); ++k) {
        line.characters[k].offset += text.size();
    }
    line.characters.insert(line.characters.begin() + static_cast<std::ptrdiff_t>(index), CtcCharacter{offset, step});
}

// Removes a last ideograph that follows a colon when its middle lies within a sixth of the crop's
// height from the right edge, as only a cut character's would. In a crop 400 wide and 42 high the
// limit is 7: a character at column 396 goes, while a whole one about as wide as the line is high
// has its middle some 21 from the edge and stays.
void dropCharacterCutAtTheEnd(cv::Size cropSize, LineRecognition& line)
{
    constexpr double kCutWithin = 1.0 / 6.0;
    if (line.characters.size() < 2 || line.timeSteps < 1 || cropSize.height < 1) {
        return;
    }
    const CtcCharacter& last = line.characters.back();
    const std::string_view before =
        std::string_view(line.text).substr(0, std::min(last.offset, line.text.size()));
    if (last.offset >= line.text.size() || !isIdeograph(firstCodePoint(std::string_view(line.text).substr(last.offset))) ||
        !endsWithColon(before)) {
        return;
    }
    const double column = cropColumnOfStep(cropSize, line, last.step);
    if (cropSize.width - column < kCutWithin * cropSize.height) {
        // Erasing from the offset to the end takes all bytes of the character, and its entry has
        // to go with them.
        line.text.erase(last.offset);
        line.characters.pop_back();
    }
}

// Lays the crop out as three planes one after another, each height x width. Bad arguments give an
// empty vector, which recognizeLineCrop turns into a rejection.
std::vector<float> prepareRecognitionInput(const cv::Mat& crop, int channels, int height, int width)
{
    if (crop.empty() || crop.type() != CV_8UC3 || channels != 3 || height <= 0 || width <= 0) {
        return {};
    }
    const std::size_t plane = static_cast<std::size_t>(height) * static_cast<std::size_t>(width);
    // Columns right of the resized crop keep this 0, which is mid-grey on the scale below, where
    // byte 0 becomes -1 and byte 255 becomes 1.
    std::vector<float> values(plane * 3, 0.0f);
    const int resizedWidth = resizedRecognitionWidth(crop.size(), height, width);
    // A crop lower than the input is enlarged cubically: stretched
    // bilinearly, a coarse page's line blurs the gaps between its words and
    // the recogniser runs them together.
    cv::Mat resized;
    cv::resize(crop, resized, cv::Size(resizedWidth, height), 0, 0,
               crop.rows < height ? cv::INTER_CUBIC : cv::INTER_LINEAR);

    // Each byte's value is worked out once; the table holds exactly what the
    // expression gives.
    static const std::array<float, 256> scaledByte = [] {
        std::array<float, 256> table{};
        for (int v = 0; v < 256; ++v) {
            table[static_cast<std::size_t>(v)] = (static_cast<float>(v) / 255.0f - 0.5f) * 2.0f;
        }
        return table;
    }();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = resized.ptr<uint8_t>(y);
        const std::size_t rowOffset = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        float* blue = values.data() + rowOffset;
        float* green = blue + plane;
        float* red = green + plane;
        for (int x = 0; x < resizedWidth; ++x) {
            const uint8_t* px = row + x * 3;
            // The first plane takes the pixel's third byte and the last plane its first, so the
            // planes stand in the reverse of the crop's channel order.
            blue[x] = scaledByte[px[2]];
            green[x] = scaledByte[px[1]];
            red[x] = scaledByte[px[0]];
        }
    }
    return values;
}

// Each outcome comes back in the result: a reason for an unusable crop or an empty reading, a code
// and message when the engine fails or no output fits.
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
        // Stops the inference timer before decoding, so that decoding is counted only by its own
        // timer.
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
            // A two-dimensional output is steps x classes; otherwise the batch comes first, and
            // its single row starts at offset 0.
            const bool twoDims = output->shape.size() == 2;
            const int64_t timeSteps = twoDims ? output->shape[0] : output->shape[1];
            const int64_t classes = twoDims ? output->shape[1] : output->shape[2];
            decoded = decodeBlock(*output, timeSteps, classes, 0, dictionary);
        }
        result = fromDecoded(std::move(decoded));
    };
    const Status status = engine.runInPlace(inputs, decodeOutputs);
    // Ends the timing of a run that failed before the callback was reached.
    inference.stop();
    if (status.code != 0) {
        // The engine's failure replaces whatever the callback may have stored in result.
        LineRecognition failed;
        failed.code = status.code;
        failed.message = status.message;
        return failed;
    }
    return result;
}

// Picks the output whose last dimension is the dictionary's size plus one, the extra class being
// the blank. A name holding "ctc" or "softmax" wins at once, else the first that fits is used. An
// expectedBatch below 1 turns the batch check off, and two-dimensional outputs skip it. The
// pointer returned points into `outputs` and lives no longer than they do; error is written only
// when nothing fits.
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
    // The chosen pointer refers to the local views, which end with this call, so its position is
    // carried over to the caller's tensors; both lists have the same order.
    return chosen != nullptr ? &outputs[static_cast<std::size_t>(chosen - views.data())] : nullptr;
}

// Takes the best class of each step, collapses runs of the same class and drops the blank, class
// 0; class k is dictionary entry k - 1. Best classes 5 5 0 5 give entry 4 twice, since the blank
// parts the runs, while 5 5 5 gives it once. The confidence is the mean over the characters kept,
// or 0 when there are none.
CtcDecoded decodeCtcGreedy(const float* values, int64_t timeSteps, int64_t classes,
                           const std::vector<std::string>& dictionary)
{
    CtcDecoded decoded;
    if (values == nullptr || timeSteps < 1 || classes < 1) {
        return decoded;
    }
    // Starts as the blank, so a character at the very first step is read.
    int64_t previous = 0;
    struct Read {
        const std::string* text;
        double probability;
        int64_t step;
    };
    std::vector<Read> characters;
    for (int64_t t = 0; t < timeSteps; ++t) {
        const float* row = values + t * classes;
        const CtcRowScan scan = scanCtcRow(row, classes);
        const int64_t best = scan.best;

        double probability = 0.0;
        if (scan.probabilities) {
            probability = std::clamp(static_cast<double>(row[best]), 0.0, 1.0);
        } else {
            // Raw scores go through a softmax. Subtracting the maximum first makes the largest
            // exponent 0, so exp cannot overflow. NaN terms are skipped, and a row with nothing
            // usable left gets probability 0.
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

        // A run's probability and step are those of its first step. A class past the dictionary's
        // end emits nothing, but still becomes `previous` and so parts two runs.
        if (best > 0 && best != previous && static_cast<std::size_t>(best - 1) < dictionary.size()) {
            characters.push_back({&dictionary[static_cast<std::size_t>(best - 1)], probability, t});
        }
        previous = best;
    }
    double probabilitySum = 0.0;
    int emitted = 0;
    // A second pass, because dropping a doubtful letter needs the character after it as well.
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const auto [text, probability, step] = characters[i];
        // The line's ends count as ideographs, so a mark before the first amount character is
        // caught. Neighbours are looked up among all characters read, dropped ones included, so
        // two doubtful letters side by side protect each other. A character alone on its line is
        // kept.
        const bool ideographBefore = i == 0 || isIdeograph(firstCodePoint(*characters[i - 1].text));
        const bool ideographAfter = i + 1 == characters.size() || isIdeograph(firstCodePoint(*characters[i + 1].text));
        if (characters.size() > 1 && probability < kDoubtfulLookAlike && ideographBefore && ideographAfter &&
            isLookAlikeLetter(*text)) {
            continue;
        }
        decoded.characters.push_back({decoded.text.size(), step});
        decoded.text += *text;
        probabilitySum += probability;
        ++emitted;
    }
    decoded.confidence = emitted > 0 ? probabilitySum / emitted : 0.0;
    decoded.timeSteps = timeSteps;
    return decoded;
}

// Reads one row of a batch x steps x classes output. A row out of range or a shape that does not
// fit its data leaves the decode empty, which fromDecoded reports as an empty text.
LineRecognition decodeBatchRow(const InferenceTensorView& output, int64_t row, const std::vector<std::string>& dictionary)
{
    CtcDecoded decoded;
    if (isDecodable(output, 3) && row >= 0 && row < output.shape[0]) {
        const int64_t timeSteps = output.shape[1];
        const int64_t classes = output.shape[2];
        const auto size = static_cast<int64_t>(output.elementCount);
        // The order matters: once timeSteps is at most size / classes, timeSteps * classes cannot
        // overflow, and the limit on row keeps the offset within size too. decodeBlock then checks
        // that the whole block fits, which refuses a row that would start right at the end.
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
