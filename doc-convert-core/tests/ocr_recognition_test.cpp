#include "doc-convert-core/ocr/ocr_recognition.h"

#include "doc-convert-core/inference/onnx_inference_engine.h"
#include "doc-convert-core/models/model_locator.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include <opencv2/imgproc.hpp>

namespace doc::convert {
namespace {

const std::vector<std::string> kDictionary{"a", "b", "c", "d", "e"};

// One-hot probability rows for a class sequence over C classes.
std::vector<float> probabilityRows(const std::vector<int>& classes, int classCount, float peak = 1.0f)
{
    std::vector<float> values(classes.size() * static_cast<std::size_t>(classCount),
                              (1.0f - peak) / static_cast<float>(classCount - 1));
    for (std::size_t t = 0; t < classes.size(); ++t) {
        values[t * classCount + classes[t]] = peak;
    }
    return values;
}

InferenceTensor floatOutput(std::string name, std::vector<int64_t> shape, std::vector<float> values = {})
{
    InferenceTensor tensor;
    tensor.name = std::move(name);
    tensor.shape = std::move(shape);
    if (values.empty()) {
        int64_t count = 1;
        for (int64_t d : tensor.shape) {
            count *= d;
        }
        values.assign(static_cast<std::size_t>(count), 0.1f);
    }
    tensor.floatData = std::move(values);
    return tensor;
}

TEST(CtcDecodingTest, GreedyDecodingTable)
{
    struct Case {
        std::vector<int> classes;
        std::string text;
    };
    const Case cases[] = {
        {{5, 5, 0, 5}, "ee"},   {{5, 5, 5}, "e"},        {{0, 0, 0}, ""},      {{1, 2, 0, 2, 3}, "abbc"},
        {{1, 0, 1, 1}, "aa"},   {{1, 2, 1}, "aba"},      {{0, 3, 0}, "c"},
    };
    for (const Case& c : cases) {
        const std::vector<float> rows = probabilityRows(c.classes, 6);
        const CtcDecoded decoded = decodeCtcGreedy(rows.data(), static_cast<int64_t>(c.classes.size()), 6, kDictionary);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_DOUBLE_EQ(decoded.confidence, c.text.empty() ? 0.0 : 1.0);
    }

    // A class past the dictionary emits nothing but still separates repeats.
    const std::vector<float> beyond = probabilityRows({1, 7, 1}, 8);
    EXPECT_EQ(decodeCtcGreedy(beyond.data(), 3, 8, kDictionary).text, "aa");
}

// A mark the dictionary lacks (the circled cross before an amount in
// words) comes out as the letter nearest it, doubtfully: among ideographs
// such a letter is left out. A sure letter stays, and so does a doubtful
// one beside letters or alone, and doubtful punctuation.
TEST(CtcDecodingTest, ADoubtfulLetterAmongIdeographsIsLeftOut)
{
    const std::vector<std::string> dictionary{"β", "陆", "万", "A", "?", "，"};
    constexpr int kClasses = 7;
    struct Case {
        std::vector<std::pair<int, float>> steps; // class and its probability
        std::string text;
        double confidence;
    };
    const Case cases[] = {
        {{{1, 0.3f}, {2, 0.9f}, {3, 0.9f}}, "陆万", 0.9},
        {{{5, 0.2f}, {2, 0.9f}, {3, 0.9f}}, "陆万", 0.9},
        {{{2, 0.9f}, {4, 0.3f}, {3, 0.9f}}, "陆万", 0.9},
        {{{1, 0.9f}, {2, 0.9f}, {3, 0.9f}}, "β陆万", 0.9},
        {{{4, 0.3f}, {4, 0.0f}, {4, 0.3f}, {2, 0.9f}}, "AA陆", 0.5},
        {{{1, 0.3f}}, "β", 0.3},
        {{{2, 0.9f}, {6, 0.3f}, {3, 0.9f}}, "陆，万", 0.7},
    };
    for (const Case& c : cases) {
        std::vector<float> rows;
        for (const auto& [cls, p] : c.steps) {
            // A step of probability 0 is the blank between two of one class;
            // the rest of a row is shared by the other characters.
            std::vector<float> row(kClasses, p == 0.0f ? 0.0f : (1.0f - p) / (kClasses - 2));
            row[0] = p == 0.0f ? 1.0f : 0.0f;
            if (p > 0.0f) {
                row[static_cast<std::size_t>(cls)] = p;
            }
            rows.insert(rows.end(), row.begin(), row.end());
        }
        const CtcDecoded decoded =
            decodeCtcGreedy(rows.data(), static_cast<int64_t>(c.steps.size()), kClasses, dictionary);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_NEAR(decoded.confidence, c.confidence, 1e-5) << c.text;
    }
}

TEST(CtcDecodingTest, ProbabilityRowsAndLogitRows)
{
    // A row summing to 1 in 0..1 is used as it stands.
    const std::vector<float> probabilities{0.1f, 0.6f, 0.3f};
    const CtcDecoded p = decodeCtcGreedy(probabilities.data(), 1, 3, kDictionary);
    EXPECT_EQ(p.text, "a");
    EXPECT_NEAR(p.confidence, 0.6, 1e-6);

    // Raw logits go through the softmax.
    const std::vector<float> logits{0.0f, 2.0f, 0.0f};
    const CtcDecoded l = decodeCtcGreedy(logits.data(), 1, 3, kDictionary);
    EXPECT_EQ(l.text, "a");
    EXPECT_NEAR(l.confidence, std::exp(2.0) / (std::exp(2.0) + 2.0), 1e-9);

    // Values in 0..1 that do not sum to about 1 are logits too.
    const std::vector<float> lowSum{0.1f, 0.3f, 0.2f};
    const double expected = std::exp(0.0) / (std::exp(-0.2) + 1.0 + std::exp(-0.1));
    EXPECT_NEAR(decodeCtcGreedy(lowSum.data(), 1, 3, kDictionary).confidence, expected, 1e-6);

    // Confidence is the mean over emitted characters.
    const std::vector<float> two{0.1f, 0.9f, 0.0f, 0.2f, 0.0f, 0.8f};
    EXPECT_NEAR(decodeCtcGreedy(two.data(), 2, 3, kDictionary).confidence, 0.85, 1e-6);
}

// Rows as wide as a real dictionary are scanned in interleaved lanes; the
// class is still the first largest value, wherever the lanes split the row.
TEST(CtcDecodingTest, WideRowsPickTheFirstLargestValue)
{
    constexpr int kClasses = 37; // not a multiple of the lanes: the last five are a tail
    std::vector<std::string> dictionary;
    for (int k = 1; k < kClasses; ++k) {
        dictionary.push_back("c" + std::to_string(k));
    }
    struct Case {
        std::vector<std::pair<int, float>> values; // set on a row of 0.0001
        const char* text;
        double confidence; // a negative value: taken as logits
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {{{11, 0.45f}, {3, 0.45f}}, "c3", 0.45},           // a tie in two lanes: the earlier index
        {{{9, 0.45f}, {2, 0.45f}}, "c2", 0.45},            // the earlier index sits in the later lane
        {{{8, 0.45f}, {16, 0.45f}}, "c8", 0.45},           // a tie within one lane
        {{{36, 0.45f}, {20, 0.45f}}, "c20", 0.45},         // the tail does not win a tie
        {{{35, 0.6f}, {20, 0.3f}}, "c35", 0.6},            // the tail wins when larger
        {{{0, 0.6f}, {20, 0.3f}}, "", 0.0},                // the blank
        {{{5, 0.2f}, {6, 0.1f}}, "c5", -1.0},              // sums to about 0.33: logits
        {{{0, nan}, {7, 0.9f}}, "", -1.0},                 // a NaN first: the first value stays the largest
        {{{4, nan}, {7, 0.9f}}, "c7", -1.0},               // a NaN elsewhere is passed over; logits
        {{{12, std::numeric_limits<float>::infinity()}}, "c12", -1.0},
    };
    for (const Case& c : cases) {
        std::vector<float> row(kClasses, 0.0001f);
        for (const auto& [index, value] : c.values) {
            row[static_cast<std::size_t>(index)] = value;
        }
        // Keep probability rows summing to 1 without touching the chosen values.
        if (c.confidence >= 0.0) {
            float sum = 0.0f;
            for (float v : row) {
                sum += v;
            }
            row[1] += 1.0f - sum;
            ASSERT_GE(row[1], 0.0f);
            ASSERT_LT(row[1], 0.3f);
        }
        const CtcDecoded decoded = decodeCtcGreedy(row.data(), 1, kClasses, dictionary);
        EXPECT_EQ(decoded.text, c.text) << c.text;
        if (c.confidence >= 0.0) {
            EXPECT_NEAR(decoded.confidence, c.confidence, 1e-6) << c.text;
        } else if (std::string(c.text) == "c5") {
            const double expSum = std::exp(0.0) + std::exp(0.1 - 0.2) + 35 * std::exp(0.0001 - 0.2);
            EXPECT_NEAR(decoded.confidence, 1.0 / expSum, 1e-6);
        }
    }
}

// The row scan's vector path must give the plain path's class and verdict
// for every row: ties between and within lanes, NaNs and infinities, rows
// summing to just inside and outside the probability bounds, every tail.
TEST(CtcDecodingTest, VectorRowScanMatchesThePlainScan)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const float levels[] = {0.0f, 0.0001f, 0.25f, 0.5f, -0.0f, 1.0f, 1.0001f, -0.0001f};
    std::mt19937 random(5);
    std::uniform_int_distribution<int> level(0, 7);
    std::uniform_int_distribution<int> odd(0, 199);
    std::uniform_real_distribution<float> logit(-20.0f, 20.0f);
    int compared = 0;
    for (const int classes : {8, 9, 15, 16, 17, 23, 37, 64, 6625}) {
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<float> row(static_cast<std::size_t>(classes));
            const int kind = trial % 4;
            for (float& v : row) {
                // Few distinct values, so the largest is nearly always tied.
                v = kind == 3 ? logit(random) : levels[level(random)];
                if (kind == 1 && odd(random) == 0) {
                    v = odd(random) < 100 ? nan : (odd(random) < 100 ? inf : -inf);
                }
            }
            if (kind == 2) {
                // A probability row whose sum lands near a bound.
                std::fill(row.begin(), row.end(), 0.0f);
                const float target = trial % 8 < 4 ? 0.8f : 1.2f;
                const float share = target / static_cast<float>(std::min(classes, 4));
                for (int k = 0; k < std::min(classes, 4); ++k) {
                    row[static_cast<std::size_t>((k * 5) % classes)] += share;
                }
                row[static_cast<std::size_t>(trial % classes)] += (trial % 3 - 1) * 1e-7f;
            }
            const CtcRowScan vector = scanCtcRow(row.data(), classes);
            const CtcRowScan plain = scanCtcRow(row.data(), classes, true);
            ASSERT_EQ(vector.best, plain.best) << classes << " classes, trial " << trial;
            ASSERT_EQ(vector.probabilities, plain.probabilities) << classes << " classes, trial " << trial;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2700);
}

// And on what the installed recogniser really writes for a line of text.
TEST(CtcDecodingTest, VectorRowScanMatchesThePlainScanOnModelOutput)
{
    const ModelLocator locator(testing::installedModelsRoot().wstring(), 1);
    OnnxInferenceEngine engine;
    ASSERT_EQ(engine.initialize(locator.locate(ModelKind::ocr_recognition).modelPath, {}).code, 0);
    cv::Mat crop(48, 420, CV_8UC3, cv::Scalar(250, 250, 250));
    cv::putText(crop, "Invoice 2026-12 total 4,560.00", {6, 34}, cv::FONT_HERSHEY_SIMPLEX, 0.75, {20, 20, 20}, 2);
    const int width = recognitionTensorWidth(crop);
    InferenceTensor input;
    input.shape = {1, 3, kRecognitionInputHeight, width};
    input.floatData = prepareRecognitionInput(crop, 3, kRecognitionInputHeight, width);
    const InferenceResult result = engine.run({input});
    ASSERT_EQ(result.status.code, 0);
    ASSERT_FALSE(result.outputs.empty());
    const InferenceTensor& output = result.outputs.front();
    ASSERT_EQ(output.shape.size(), 3u);
    const int64_t steps = output.shape[1];
    const int64_t classes = output.shape[2];
    ASSERT_GT(classes, 1000);
    int characters = 0;
    for (int64_t t = 0; t < steps; ++t) {
        const float* row = output.floatData.data() + t * classes;
        const CtcRowScan vector = scanCtcRow(row, classes);
        const CtcRowScan plain = scanCtcRow(row, classes, true);
        EXPECT_EQ(vector.best, plain.best) << "step " << t;
        EXPECT_EQ(vector.probabilities, plain.probabilities) << "step " << t;
        characters += plain.best != 0;
    }
    EXPECT_GT(characters, 10); // the model did read the line
}

TEST(CtcOutputSelectionTest, CandidatesAndErrorText)
{
    const std::vector<std::string> dictionary{"x", "y"};
    std::string error;

    const std::vector<InferenceTensor> wrongClasses{floatOutput("logits", {1, 4, 4})};
    EXPECT_EQ(selectCtcLogitsOutput(wrongClasses, dictionary, 1, &error), nullptr);
    EXPECT_EQ(error, "OCR recognition model produced no CTC logits output; expected classes=3 outputs=logits[1x4x4]");

    const std::vector<InferenceTensor> two{floatOutput("features", {1, 4, 3}), floatOutput("out_CTC", {1, 4, 3})};
    EXPECT_EQ(selectCtcLogitsOutput(two, dictionary, 1, &error), &two[1]);

    const std::vector<InferenceTensor> plain{floatOutput("a", {2, 4, 3}), floatOutput("b", {1, 4, 3})};
    EXPECT_EQ(selectCtcLogitsOutput(plain, dictionary, 1, &error), &plain[1]) << "batch size must match";
    EXPECT_EQ(selectCtcLogitsOutput(plain, dictionary, 0, &error), &plain[0]) << "any batch below 1";

    InferenceTensor ints = floatOutput("softmax", {1, 4, 3});
    ints.elementType = TensorElementType::Int64;
    const std::vector<InferenceTensor> mixed{ints, floatOutput("twoDims", {4, 3}), floatOutput("none", {1, 3}, {})};
    EXPECT_EQ(selectCtcLogitsOutput(mixed, dictionary, 5, &error), &mixed[1]);

    const std::vector<InferenceTensor> emptyData{[] {
        InferenceTensor t = floatOutput("softmax", {1, 2, 3});
        t.floatData.clear();
        return t;
    }()};
    EXPECT_EQ(selectCtcLogitsOutput(emptyData, dictionary, 1, &error), nullptr);
    EXPECT_EQ(error, "OCR recognition model produced no CTC logits output; expected classes=3 outputs=softmax[1x2x3]");
}

// Spaces read at either end of a line are the paper round its crop; a
// reading of spaces alone is left to the caller.
TEST(CtcOutputSelectionTest, SpacesAtALinesEndsAreDropped)
{
    std::vector<float> values = probabilityRows({1, 2, 0, 1, 1, 2, 1, 2}, 3);
    const std::vector<float> spaces = probabilityRows({1, 0, 1, 0, 0, 0, 0, 0}, 3);
    values.insert(values.end(), spaces.begin(), spaces.end());
    const std::vector<std::string> dictionary{" ", "x"};
    const InferenceTensor output = floatOutput("softmax", {2, 8, 3}, values);
    EXPECT_EQ(decodeBatchRow(output, 0, dictionary).text, "x x x");
    EXPECT_EQ(decodeBatchRow(output, 1, dictionary).text, "  ");
}

TEST(CtcOutputSelectionTest, BatchRowsAreDecodedWithinTheData)
{
    std::vector<float> values = probabilityRows({1, 0, 2}, 3);
    const std::vector<float> second = probabilityRows({2, 2, 0}, 3);
    values.insert(values.end(), second.begin(), second.end());
    const std::vector<std::string> dictionary{"x", "y"};
    const InferenceTensor output = floatOutput("softmax", {2, 3, 3}, values);
    EXPECT_EQ(decodeBatchRow(output, 0, dictionary).text, "xy");
    EXPECT_EQ(decodeBatchRow(output, 1, dictionary).text, "y");
    EXPECT_EQ(decodeBatchRow(output, 2, dictionary).rejectReason, "empty_ctc_text");

    // A shape that claims more rows than the data holds is not read past its end.
    InferenceTensor lying = output;
    lying.shape = {4, 3, 3};
    EXPECT_EQ(decodeBatchRow(lying, 3, dictionary).rejectReason, "empty_ctc_text");
    InferenceTensor twoDims = floatOutput("softmax", {3, 3}, probabilityRows({1, 0, 2}, 3));
    EXPECT_EQ(decodeBatchRow(twoDims, 0, dictionary).rejectReason, "empty_ctc_text");
}

TEST(RecognitionInputTest, TensorWidthTable)
{
    struct Case {
        int cols;
        int rows;
        int width;
    };
    const Case cases[] = {
        {0, 0, 320}, {10, 48, 320}, {320, 48, 320}, {321, 48, 321}, {480, 48, 480},
        {20, 3, 320}, {200 * 48, 48, 3200}, {100, 10, 480},
    };
    for (const Case& c : cases) {
        const cv::Mat crop = c.cols > 0 ? cv::Mat(c.rows, c.cols, CV_8UC3, cv::Scalar(255, 255, 255)) : cv::Mat();
        EXPECT_EQ(recognitionTensorWidth(crop), c.width) << c.cols << "x" << c.rows;
    }
}

// "收款人：先" read from a crop 117 x 28 whose right edge cut through the
// name's first stroke (an invoice at 200 dpi): the ideograph after the
// colon at the edge goes. A whole last character, a figure at the edge, a
// reading of one character and a title's last character at the edge stay.
TEST(RecognitionInputTest, AnIdeographTheCropsEndCutIsDropped)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<CtcCharacter> characters;
        std::string kept;
    };
    const std::vector<CtcCharacter> label = {{0, 2}, {3, 6}, {6, 10}, {9, 13}};
    const auto with = [&](std::size_t offset, int64_t step) {
        std::vector<CtcCharacter> characters = label;
        characters.push_back({offset, step});
        return characters;
    };
    const std::vector<Case> cases = {
        {"cut at the edge", "收款人：先", with(12, 24), "收款人："},
        {"a whole last character", "收款人：朱", with(12, 19), "收款人：朱"},
        {"a figure at the edge", "收款人：3", with(12, 24), "收款人：3"},
        {"one character", "先", {{0, 24}}, "先"},
        {"a title's last character", "账户交易明细", {{0, 2}, {3, 6}, {6, 10}, {9, 13}, {12, 17}, {15, 24}}, "账户交易明细"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineRecognition line;
        line.text = c.text;
        line.characters = c.characters;
        line.timeSteps = 40;
        dropCharacterCutAtTheEnd(cv::Size(117, 28), line);
        EXPECT_EQ(line.text, c.kept);
        EXPECT_EQ(line.characters.size(), c.characters.size() - (c.kept == c.text ? 0 : 1));
    }
}

// Every byte value, in every plane, becomes exactly (v / 255 - 0.5) * 2: a
// crop 48 high and 256 wide reaches the model unscaled.
TEST(RecognitionInputTest, EveryByteValueIsScaledExactly)
{
    cv::Mat crop(48, 256, CV_8UC3);
    for (int y = 0; y < crop.rows; ++y) {
        for (int x = 0; x < crop.cols; ++x) {
            crop.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                                                 static_cast<uint8_t>((x * 7 + y) % 256));
        }
    }
    const std::vector<float> values = prepareRecognitionInput(crop, 3, 48, 320);
    ASSERT_EQ(values.size(), 3u * 48 * 320);
    const auto scaled = [](int v) { return (static_cast<float>(v) / 255.0f - 0.5f) * 2.0f; };
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 256; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x);
            const cv::Vec3b rgb = crop.at<cv::Vec3b>(y, x);
            ASSERT_EQ(values[at], scaled(rgb[2])) << y << "," << x;
            ASSERT_EQ(values[48 * 320 + at], scaled(rgb[1])) << y << "," << x;
            ASSERT_EQ(values[2 * 48 * 320 + at], scaled(rgb[0])) << y << "," << x;
        }
    }
}

TEST(RecognitionInputTest, PlanesAreBlueGreenRedAndPaddingIsZero)
{
    const cv::Mat crop(48, 10, CV_8UC3, cv::Scalar(255, 0, 51)); // R 255, G 0, B 51
    const std::vector<float> values = prepareRecognitionInput(crop, 3, 48, 320);
    ASSERT_EQ(values.size(), 3u * 48 * 320);
    const std::size_t plane = 48 * 320;
    EXPECT_NEAR(values[0], (51.0f / 255.0f - 0.5f) * 2.0f, 1e-6);
    EXPECT_NEAR(values[plane + 47 * 320 + 9], -1.0f, 1e-6);
    EXPECT_NEAR(values[2 * plane + 5 * 320 + 3], 1.0f, 1e-6);
    for (int p = 0; p < 3; ++p) {
        for (int x = 10; x < 320; ++x) {
            ASSERT_EQ(values[plane * p + 20 * 320 + x], 0.0f);
        }
    }

    // A very wide crop is squeezed to the full width.
    const cv::Mat wide(10, 2000, CV_8UC3, cv::Scalar(0, 0, 0));
    const std::vector<float> squeezed = prepareRecognitionInput(wide, 3, 48, 3200);
    EXPECT_EQ(squeezed[3199], -1.0f);

    EXPECT_TRUE(prepareRecognitionInput(cv::Mat(), 3, 48, 320).empty());
    EXPECT_TRUE(prepareRecognitionInput(cv::Mat(48, 10, CV_8UC1), 3, 48, 320).empty());
    EXPECT_TRUE(prepareRecognitionInput(crop, 1, 48, 320).empty());
    EXPECT_TRUE(prepareRecognitionInput(crop, 3, 48, 0).empty());
}

TEST(RecognizeLineCropTest, StubModelReadsDarkColumns)
{
    OnnxInferenceEngine engine;
    ASSERT_EQ(engine.initialize(testing::testDataPath("rec_dark.onnx").wstring(), {}).code, 0);
    const std::vector<std::string> dictionary{"甲", "乙"};

    // Dark, light, dark: the character is emitted twice across the blank.
    cv::Mat crop(48, 48, CV_8UC3, cv::Scalar(255, 255, 255));
    crop(cv::Rect(0, 0, 16, 48)).setTo(cv::Scalar(0, 0, 0));
    crop(cv::Rect(32, 0, 16, 48)).setTo(cv::Scalar(0, 0, 0));
    const LineRecognition read = recognizeLineCrop(engine, dictionary, crop);
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "甲甲");
    EXPECT_GT(read.confidence, 0.9);
    EXPECT_TRUE(read.rejectReason.empty());

    const cv::Mat blank(48, 48, CV_8UC3, cv::Scalar(255, 255, 255));
    EXPECT_EQ(recognizeLineCrop(engine, dictionary, blank).rejectReason, "empty_ctc_text");
    EXPECT_EQ(recognizeLineCrop(engine, dictionary, cv::Mat()).rejectReason, "empty_line_crop");
    EXPECT_EQ(recognizeLineCrop(engine, dictionary, cv::Mat(48, 48, CV_8UC1)).rejectReason,
              "empty_recognition_tensor");

    // Dictionary size + 1 must match the model's classes.
    const LineRecognition mismatch = recognizeLineCrop(engine, {"甲", "乙", "丙"}, crop);
    EXPECT_EQ(mismatch.code, 4);
    EXPECT_EQ(mismatch.message,
              "OCR recognition model produced no CTC logits output; expected classes=4 outputs=softmax_out[1x80x3]");

    OnnxInferenceEngine unloaded;
    const LineRecognition failed = recognizeLineCrop(unloaded, dictionary, crop);
    EXPECT_EQ(failed.code, 3);
    EXPECT_EQ(failed.message, "ONNX model is not loaded");
}

} // namespace
} // namespace doc::convert
