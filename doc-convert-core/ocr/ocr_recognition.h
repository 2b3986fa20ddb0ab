#pragma once

#include "doc-convert-core/inference/inference_engine.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

class PerfStageTotal;

// One character of a read line: where it starts in the text and the output
// step (a column of the recogniser's output) it was emitted at.
struct CtcCharacter {
    std::size_t offset = 0;
    int64_t step = 0;
};

// What one line crop yielded. A non-zero code ends the page recognition;
// an empty text with a reject reason does not. `characters` place the text
// over the `timeSteps` columns of the recogniser's output.
struct LineRecognition {
    int code = 0;
    std::string message;
    std::string text;
    double confidence = 0.0;
    std::string rejectReason;
    std::vector<CtcCharacter> characters;
    int64_t timeSteps = 0;
    // The width of the input the steps span: a crop read in a batch of
    // wider ones fills only part of it. 0: the crop's own tensor width.
    int tensorWidth = 0;
};

struct CtcDecoded {
    std::string text;
    double confidence = 0.0;
    std::vector<CtcCharacter> characters;
    int64_t timeSteps = 0;
};

constexpr int kRecognitionInputHeight = 48;

// Model input width of a crop (R, G, B bytes): 320 up to an aspect of 20/3, growing with it up to 3200.
int recognitionTensorWidth(const cv::Mat& crop);
int recognitionTensorWidth(cv::Size cropSize);

// channels x height x width floats: planes blue, green, red scaled to -1..1,
// zero right of the resized crop (enlarged cubically to `height` rows,
// reduced bilinearly); empty when the crop cannot be prepared.
std::vector<float> prepareRecognitionInput(const cv::Mat& crop, int channels, int height, int width);

// The crop column at the middle of output step `step` of a line read over
// `timeSteps` steps (the crop as prepared above, at `tensorWidth`, or at its
// own tensor width for 0).
double cropColumnOfStep(cv::Size cropSize, int64_t timeSteps, int64_t step, int tensorWidth = 0);

// The same for a step of `line`, at the width it was read at.
double cropColumnOfStep(cv::Size cropSize, const LineRecognition& line, int64_t step);

// The ink of a line's crop (R, G, B bytes, not empty): darker than half its
// paper (the tenth lightest of its pixels) in the channel the ink's colour
// takes away, so that coloured print counts as black does.
cv::Mat cropInk(const cv::Mat& crop);

// Puts `text` into a reading before its character `index` (at its end when
// `index` is the characters' count), as one character at output step
// `step`: a mark the recogniser read as nothing.
void insertReadCharacter(LineRecognition& line, std::size_t index, std::string_view text, int64_t step);

// Drops the ideograph read after a label's colon at the end of a reading
// when the crop's right edge cut it: the middle of its output step lies
// within a sixth of the crop's height of the edge, where a whole
// character's middle lies half its width in, about half the height. The
// label's crop took in the first stroke of the value after it ("收款人：先"
// for "收款人：朱杰平"), which the value's own crop reads whole. A title's
// last character a tight region cut is no such stroke, and stays.
void dropCharacterCutAtTheEnd(cv::Size cropSize, LineRecognition& line);

// Summed stage times of a recognition loop; null members are not timed.
struct RecognitionTimers {
    PerfStageTotal* prepareInput = nullptr;
    PerfStageTotal* infer = nullptr;
    PerfStageTotal* decode = nullptr;
};

LineRecognition recognizeLineCrop(const IInferenceEngine& engine, const std::vector<std::string>& dictionary,
                                  const cv::Mat& crop, const RecognitionTimers& timers = {});

// The output holding the CTC classes (dictionary size + 1 in the last
// dimension), preferring one named like "ctc" or "softmax"; null with the
// error text when there is none. expectedBatch below 1 accepts any batch.
const InferenceTensorView* selectCtcLogitsOutput(const std::vector<InferenceTensorView>& outputs,
                                                 const std::vector<std::string>& dictionary, int64_t expectedBatch,
                                                 std::string* error);
const InferenceTensor* selectCtcLogitsOutput(const std::vector<InferenceTensor>& outputs,
                                             const std::vector<std::string>& dictionary, int64_t expectedBatch,
                                             std::string* error);

// The largest value of a row of C values (the first on ties) and whether the
// row reads as probabilities: every value finite within -0.0001..1.0001 and
// a sum within 0.8..1.2 (a float sum, which only has to place the row on one
// side of those bounds). Vector instructions are used where the processor has
// them, with the same result; `plainCode` keeps to plain code.
struct CtcRowScan {
    int64_t best = 0;
    bool probabilities = false;
};
CtcRowScan scanCtcRow(const float* row, int64_t classes, bool plainCode = false);

// Greedy CTC over T x C values, rows of probabilities or of logits. Rows of
// probabilities are read once each; only logit rows take exponentials.
CtcDecoded decodeCtcGreedy(const float* values, int64_t timeSteps, int64_t classes,
                           const std::vector<std::string>& dictionary);

// Decodes batch row `row` of an [N, T, C] output into a recognition result
// ("empty_ctc_text" when nothing comes out or the output cannot be decoded).
LineRecognition decodeBatchRow(const InferenceTensorView& output, int64_t row, const std::vector<std::string>& dictionary);
LineRecognition decodeBatchRow(const InferenceTensor& output, int64_t row, const std::vector<std::string>& dictionary);

} // namespace doc::convert
