#include "doc-convert-core/ocr/core_onnx_text_detector.h"

#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doc::convert {
namespace {

using testing::boxRegion;
using testing::fillRect;
using testing::solidPage;
using testing::TempDir;
using testing::testDataPath;

// A models root whose detection model is one of the tiny test models.
class DetectorFixture {
public:
    explicit DetectorFixture(const char* model = "det_dark_prob.onnx")
    {
        m_root.copy(testDataPath(model), "ocr/ppocrv6_small/text_detection/inference.onnx");
    }
    ModelLocator locator() const { return ModelLocator(m_root.path().wstring(), 1); }

private:
    TempDir m_root;
};

InferenceTensor mapTensor(int height, int width, float fill = 0.0f)
{
    InferenceTensor map;
    map.name = "map";
    map.shape = {1, 1, height, width};
    map.floatData.assign(static_cast<std::size_t>(height) * width, fill);
    return map;
}

void paintMap(InferenceTensor& map, int x, int y, int w, int h, float value)
{
    const int width = static_cast<int>(map.shape.back());
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            map.floatData[static_cast<std::size_t>(row) * width + col] = value;
        }
    }
}

TextDetectionInput unscaledInput(int width, int height)
{
    TextDetectionInput input;
    input.sourceWidth = input.resizedWidth = input.paddedWidth = width;
    input.sourceHeight = input.resizedHeight = input.paddedHeight = height;
    return input;
}

TEST(TextDetectorSizingTest, LimitSideAndTensorSize)
{
    struct Case {
        int width;
        int height;
        double dpiX;
        double dpiY;
        int limit;
        int resizedWidth;
        int resizedHeight;
        int paddedWidth;
        int paddedHeight;
    };
    const Case cases[] = {
        {100, 100, 299.9, 72, 736, 100, 100, 128, 128},
        {100, 100, 300, 72, 960, 100, 100, 128, 128},
        {100, 100, 72, 600, 1216, 100, 100, 128, 128},
        {1000, 3000, 200, 200, 736, 245, 736, 256, 736},
        {700, 500, 96, 96, 736, 700, 500, 704, 512},
        {960, 700, 300, 300, 960, 960, 700, 960, 704},
        {961, 700, 300, 300, 960, 960, 699, 960, 704},
        {5000, 3, 300, 300, 960, 960, 1, 960, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textDetectionLimitSide(std::max(c.dpiX, c.dpiY)), c.limit);
        PageImage page = solidPage(c.width, c.height, Rgb24, 255, 255, 255);
        page.dpiX = c.dpiX;
        page.dpiY = c.dpiY;
        const TextDetectionInput input = prepareTextDetectionInput(page);
        EXPECT_EQ(input.resizedWidth, c.resizedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(input.resizedHeight, c.resizedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(input.paddedWidth, c.paddedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(input.paddedHeight, c.paddedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(input.values.size(), 3u * c.paddedWidth * c.paddedHeight);
    }
}

TEST(TextDetectorSizingTest, NormalisationAndBlackPadding)
{
    const PageImage page = solidPage(30, 20, Rgb24, 255, 0, 128);
    const TextDetectionInput input = prepareTextDetectionInput(page);
    ASSERT_EQ(input.paddedWidth, 32);
    ASSERT_EQ(input.paddedHeight, 32);
    const std::size_t plane = 32 * 32;
    const auto at = [&](int c, int y, int x) { return input.values[plane * c + y * 32 + x]; };
    EXPECT_NEAR(at(0, 0, 0), (1.0f - 0.485f) / 0.229f, 1e-5);
    EXPECT_NEAR(at(1, 19, 29), (0.0f - 0.456f) / 0.224f, 1e-5);
    EXPECT_NEAR(at(2, 5, 5), (128.0f / 255.0f - 0.406f) / 0.225f, 1e-5);
    // Padding right of and below the page holds normalised black, not zero.
    EXPECT_NEAR(at(0, 0, 31), -2.1179f, 1e-3);
    EXPECT_NEAR(at(1, 31, 0), -2.0357f, 1e-3);
    EXPECT_NEAR(at(2, 25, 30), -1.8044f, 1e-3);
}

// Every byte value, in every plane, becomes exactly (v / 255 - mean) / std;
// the padding below and right of the page is normalised black.
TEST(TextDetectorSizingTest, EveryByteValueIsNormalisedExactly)
{
    PageImage page = solidPage(250, 6, Rgb24, 0, 0, 0);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            uint8_t* px = page.ownedPixels.data() + static_cast<std::size_t>(y) * page.stride + x * 3;
            px[0] = static_cast<uint8_t>(x + y);
            px[1] = static_cast<uint8_t>(255 - x);
            px[2] = static_cast<uint8_t>((x * 7 + y) % 256);
        }
    }
    const TextDetectionInput input = prepareTextDetectionInput(page);
    ASSERT_EQ(input.paddedWidth, 256);
    ASSERT_EQ(input.paddedHeight, 32);
    const float mean[3] = {0.485f, 0.456f, 0.406f};
    const float deviation[3] = {0.229f, 0.224f, 0.225f};
    const std::size_t plane = 256 * 32;
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 256; ++x) {
                const bool inside = x < page.width && y < page.height;
                const int v = inside ? page.ownedPixels[static_cast<std::size_t>(y) * page.stride + x * 3 + c] : 0;
                const float expected = (static_cast<float>(v) / 255.0f - mean[c]) / deviation[c];
                ASSERT_EQ(input.values[plane * c + static_cast<std::size_t>(y) * 256 + x], expected)
                    << c << ":" << y << "," << x;
            }
        }
    }
}

TEST(TextDetectorSizingTest, EveryPixelFormatGivesTheSameTensor)
{
    const auto painted = [](int format) {
        PageImage page = solidPage(40, 30, format, 250, 240, 230);
        fillRect(page, 5, 5, 20, 8, 10, 20, 30);
        return page;
    };
    const std::vector<float> reference = prepareTextDetectionInput(painted(Rgb24)).values;
    EXPECT_EQ(prepareTextDetectionInput(painted(Rgba32)).values, reference);
    EXPECT_EQ(prepareTextDetectionInput(painted(Bgra32)).values, reference);

    // Grey content is the same in all four formats.
    const auto grey = [](int format) {
        PageImage page = solidPage(40, 30, format, 200, 200, 200);
        fillRect(page, 3, 3, 10, 10, 40, 40, 40);
        return page;
    };
    const std::vector<float> greyReference = prepareTextDetectionInput(grey(Gray8)).values;
    for (int format : {Rgb24, Rgba32, Bgra32}) {
        EXPECT_EQ(prepareTextDetectionInput(grey(format)).values, greyReference) << format;
    }
}

TEST(TextDetectorSizingTest, ShortDataLeavesMissingPixelsWhite)
{
    // RGB24 with a stride shorter than a row is converted pixel by pixel; the
    // bytes run out halfway, and the rest of the page reads as white.
    PageImage page = solidPage(10, 4, Rgb24, 0, 0, 0);
    page.stride = 20;
    page.ownedPixels.resize(40);
    const TextDetectionInput input = prepareTextDetectionInput(page);
    ASSERT_FALSE(input.values.empty());
    const float black = (0.0f - 0.485f) / 0.229f;
    const float white = (1.0f - 0.485f) / 0.229f;
    EXPECT_FLOAT_EQ(input.values[0 * 32 + 0], black);
    EXPECT_FLOAT_EQ(input.values[3 * 32 + 9], white);

    PageImage unknown = solidPage(10, 4, Rgb24, 0, 0, 0);
    unknown.pixelFormat = 9;
    EXPECT_FLOAT_EQ(prepareTextDetectionInput(unknown).values[0], white);
}

TEST(TextRegionDecodingTest, RejectsUnusableMaps)
{
    const TextDetectionInput input = unscaledInput(800, 100);
    InferenceTensor empty = mapTensor(1, 1);
    empty.shape = {1, 1, 0, 800};
    InferenceTensor tall = mapTensor(1, 1);
    tall.shape = {1, 1, 10001, 800};
    InferenceTensor ints = mapTensor(100, 800, 1.0f);
    ints.elementType = TensorElementType::Int64;
    InferenceTensor shortData = mapTensor(100, 800, 1.0f);
    shortData.floatData.resize(100);
    for (const InferenceTensor* map : {&empty, &tall, &ints, &shortData}) {
        EXPECT_TRUE(decodeTextRegions(*map, input, {}).empty());
    }
}

TEST(TextRegionDecodingTest, BoxesAreExpandedScaledAndClamped)
{
    // A 40 x 10 blob in a map of half the page's size.
    InferenceTensor map = mapTensor(50, 200);
    paintMap(map, 20, 20, 40, 10, 0.9f);
    paintMap(map, 180, 0, 20, 8, 0.9f); // touches the top-right corner
    TextDetectionInput input = unscaledInput(400, 100);
    input.resizedWidth = 200;
    input.resizedHeight = 50;
    input.paddedWidth = 200;
    input.paddedHeight = 50;

    const std::vector<TextRegion> regions = decodeTextRegions(map, input, {});
    ASSERT_EQ(regions.size(), 2u);
    for (const TextRegion& region : regions) {
        ASSERT_EQ(region.quad.size(), 4u);
        for (const Point2d& p : region.quad) {
            EXPECT_GE(p.x, 0.0);
            EXPECT_LE(p.x, 399.0);
            EXPECT_GE(p.y, 0.0);
            EXPECT_LE(p.y, 99.0);
        }
        EXPECT_NEAR(region.score, 0.9, 1e-6);
        // Corners run top-left, top-right, bottom-right, bottom-left.
        EXPECT_LT(region.quad[0].x, region.quad[1].x);
        EXPECT_LT(region.quad[1].y, region.quad[2].y);
        EXPECT_GT(region.quad[2].x, region.quad[3].x);
    }
    // The corner blob's centre is higher, so it comes first.
    const TextRegion& blob = regions[1];
    // minAreaRect of the blob's contour is 39 x 9; d = 39*9*1.5/96 = 5.48.
    const double d = 39.0 * 9.0 * 1.5 / 96.0;
    EXPECT_NEAR(blob.width, (39.0 + 2 * d) * 2.0, 1.0);
    EXPECT_NEAR(blob.height, (9.0 + 2 * d) * 2.0, 1.0);
    EXPECT_NEAR(blob.x + blob.width / 2.0, 2.0 * 39.5, 1.0);
}

TEST(TextRegionDecodingTest, ThresholdsAndCandidateLimit)
{
    InferenceTensor map = mapTensor(60, 200, 0.01f);
    paintMap(map, 10, 10, 40, 10, 0.9f);
    paintMap(map, 10, 40, 40, 10, 0.4f); // above the binary threshold, below the box threshold
    const TextDetectionInput input = unscaledInput(200, 60);

    EXPECT_EQ(decodeTextRegions(map, input, {0.3, 0.5, 1000}).size(), 1u);
    // Thresholds are clamped to 0..1: -1 binarises everything into one page blob.
    EXPECT_EQ(decodeTextRegions(map, input, {-1.0, 0.0, 1000}).size(), 1u);
    EXPECT_TRUE(decodeTextRegions(map, input, {0.3, 2.0, 1000}).empty());
    EXPECT_EQ(decodeTextRegions(map, input, {0.3, 0.3, 1000}).size(), 2u);
    // One contour is examined when the limit is 0 or negative.
    EXPECT_EQ(decodeTextRegions(map, input, {0.3, 0.3, 0}).size(), 1u);
    EXPECT_EQ(decodeTextRegions(map, input, {0.3, 0.3, -5}).size(), 1u);
}

TEST(TextRegionDecodingTest, TinyBlobsAreIgnored)
{
    InferenceTensor map = mapTensor(60, 200);
    paintMap(map, 10, 10, 40, 2, 0.9f); // minimum-area rectangle 1 map pixel high
    paintMap(map, 10, 30, 2, 2, 0.9f);
    EXPECT_TRUE(decodeTextRegions(map, unscaledInput(200, 60), {}).empty());
}

TEST(TextRegionDecodingTest, LogitsAndProbabilitiesAgree)
{
    InferenceTensor probabilities = mapTensor(80, 300, 0.02f);
    paintMap(probabilities, 20, 10, 80, 14, 0.95f);
    paintMap(probabilities, 150, 50, 60, 12, 0.8f);
    InferenceTensor logits = probabilities;
    for (float& v : logits.floatData) {
        v = std::log(v / (1.0f - v));
    }
    const TextDetectionInput input = unscaledInput(300, 80);
    const std::vector<TextRegion> a = decodeTextRegions(probabilities, input, {});
    const std::vector<TextRegion> b = decodeTextRegions(logits, input, {});
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-6);
        EXPECT_NEAR(a[i].width, b[i].width, 1e-6);
        EXPECT_NEAR(a[i].score, b[i].score, 1e-4);
    }
}

TEST(TextRegionDecodingTest, LineOrderAndJoin)
{
    struct Blob {
        int x, y, w, h;
        float score;
    };
    struct Case {
        const char* label;
        std::vector<Blob> blobs;
        std::vector<int> expectedLeft; // x of the output regions in order, in map pixels (approximate)
    };
    // Blob heights of 10 expand to boxes about 20 high.
    const Case cases[] = {
        {"words 10 px apart join", {{10, 20, 40, 10, 0.9f}, {70, 20, 40, 10, 0.7f}}, {10}},
        {"words 40 px apart stay apart", {{10, 20, 40, 10, 0.9f}, {100, 20, 40, 10, 0.9f}}, {10, 100}},
        {"centres 3 px apart order by x", {{150, 22, 40, 10, 0.9f}, {10, 19, 40, 10, 0.9f}}, {10, 150}},
        {"lines 30 px apart order by centre", {{150, 10, 40, 10, 0.9f}, {10, 40, 40, 10, 0.9f}}, {150, 10}},
        // A form's label down its box found as one piece ("购买方"), its middle
        // beside a line starting a word space away.
        {"a label's column and the line beside it stay apart", {{10, 5, 14, 60, 0.9f}, {45, 30, 200, 10, 0.9f}},
         {10, 45}},
    };
    for (const Case& c : cases) {
        InferenceTensor map = mapTensor(80, 300);
        for (const Blob& b : c.blobs) {
            paintMap(map, b.x, b.y, b.w, b.h, b.score);
        }
        const std::vector<TextRegion> regions = decodeTextRegions(map, unscaledInput(300, 80), {});
        ASSERT_EQ(regions.size(), c.expectedLeft.size()) << c.label;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            EXPECT_NEAR(regions[i].x, c.expectedLeft[i], 10.0) << c.label;
        }
        if (std::string(c.label) == "words 10 px apart join") {
            const TextRegion& joined = regions.front();
            EXPECT_NEAR(joined.score, 0.7, 1e-6) << "the lower score of the parts";
            EXPECT_DOUBLE_EQ(joined.quad[0].x, joined.x);
            EXPECT_DOUBLE_EQ(joined.quad[2].x, joined.x + joined.width);
            EXPECT_DOUBLE_EQ(joined.quad[2].y, joined.y + joined.height);
            EXPECT_GT(joined.width, 100.0);
        }
    }
}

TEST(TextRegionDecodingTest, GlyphStacksDownAColumn)
{
    struct Case {
        const char* label;
        std::vector<TextRegion> regions;
        std::vector<int> stacks; // glyphStack of each region, in the order given
    };
    // Characters 30 high, 60 apart, as a form's "购买方" down its left column;
    // the lines beside them are no part of the stack.
    const Case cases[] = {
        {"a label beside its box's lines, under a line of the page",
         {boxRegion(0, -50, 600, 30), boxRegion(10, 0, 30, 30), boxRegion(60, 5, 400, 30), boxRegion(10, 60, 30, 30),
          boxRegion(10, 120, 32, 30)},
         {-1, 0, -1, 0, 0}},
        {"two labels, two stacks",
         {boxRegion(10, 0, 30, 30), boxRegion(10, 60, 30, 30), boxRegion(500, 0, 30, 30), boxRegion(500, 70, 30, 30)},
         {0, 0, 1, 1}},
        // The detector's grown boxes of characters set 1.3 em apart, as read
        // from a crop scaled down to a third: each overlaps the next by a
        // third of its width, and the last sits on the line beside it.
        {"grown boxes overlapping down a column",
         {boxRegion(10, 0, 44, 57), boxRegion(10, 45, 45, 65), boxRegion(12, 95, 42, 49), boxRegion(110, 96, 900, 40)},
         {0, 0, 0, -1}},
        {"characters the detector ran together, then one a region",
         {boxRegion(10, 0, 30, 64), boxRegion(10, 66, 30, 30), boxRegion(11, 100, 30, 30)}, {0, 0, 0}},
        {"a column of one-character cells under its heading",
         {boxRegion(0, 0, 70, 30), boxRegion(20, 45, 30, 30), boxRegion(20, 90, 30, 30)}, {-1, -1, -1}},
        {"spaced unevenly", {boxRegion(10, 0, 30, 30), boxRegion(10, 60, 30, 30), boxRegion(10, 140, 30, 30)},
         {-1, -1, -1}},
        // "购买方" on a born invoice: the detector grew "买"'s box down over a
        // stroke's piece, so the gaps differ; the steps from top to top do not.
        {"a character's box grown at one end",
         {boxRegion(92, 394, 39, 46), boxRegion(92, 465, 40, 79), boxRegion(92, 547, 38, 43)}, {0, 0, 0}},
        {"a line between", {boxRegion(10, 0, 30, 30), boxRegion(0, 40, 300, 12), boxRegion(10, 60, 30, 30)},
         {-1, -1, -1}},
        // A red label on a scanned invoice: the detector boxed a stroke's
        // piece between two characters, narrower than they are.
        {"a sliver between", {boxRegion(10, 0, 30, 30), boxRegion(16, 33, 18, 24), boxRegion(10, 60, 30, 30),
                              boxRegion(10, 120, 30, 30)},
         {0, -1, 0, 0}},
        {"off the centre line", {boxRegion(10, 0, 30, 30), boxRegion(25, 60, 30, 30)}, {-1, -1}},
        {"unlike sizes", {boxRegion(10, 0, 30, 30), boxRegion(5, 50, 45, 45)}, {-1, -1}},
        // "备注" spread down the tall box beside an invoice's remarks.
        {"two characters spread down a tall box", {boxRegion(10, 0, 30, 30), boxRegion(10, 100, 30, 30)}, {0, 0}},
        {"too far apart", {boxRegion(10, 0, 30, 30), boxRegion(10, 130, 30, 30)}, {-1, -1}},
        {"a character and a taller piece as far apart", {boxRegion(10, 0, 30, 30), boxRegion(12, 100, 26, 48)},
         {-1, -1}},
        {"lines of a paragraph", {boxRegion(10, 0, 400, 30), boxRegion(10, 40, 400, 30)}, {-1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<TextRegion> regions = c.regions;
        markGlyphStacks(regions);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            EXPECT_EQ(regions[i].glyphStack, c.stacks[i]) << c.label << ", region " << i;
        }
    }
}

TEST(TextRegionDecodingTest, ALabelsCharacterStaysOutOfTheLineBesideIt)
{
    // Three characters down a column (blobs expand to squares of about 16),
    // the first a pixel from the line to its right: joined, the label would
    // read as that line's first character. Only a reading asks for it.
    InferenceTensor map = mapTensor(120, 300);
    for (const int y : {10, 40, 70}) {
        paintMap(map, 10, y, 10, 10, 0.9f);
    }
    paintMap(map, 30, 10, 150, 10, 0.9f);
    TextDetectionOptions reading;
    reading.keepLabelColumns = true;
    const std::vector<TextRegion> regions = decodeTextRegions(map, unscaledInput(300, 120), reading);
    ASSERT_EQ(regions.size(), 4u);
    int stacked = 0;
    for (const TextRegion& region : regions) {
        stacked += region.glyphStack == 0 ? 1 : 0;
        EXPECT_EQ(region.glyphStack >= 0, region.width < 40.0) << region.x << "," << region.y;
    }
    EXPECT_EQ(stacked, 3);
    EXPECT_EQ(decodeTextRegions(map, unscaledInput(300, 120), {}).size(), 3u) << "the first character joins its line";
}

TEST(CoreOnnxTextDetectorTest, InitializationAndRejectedCalls)
{
    CoreOnnxTextDetector detector;
    EXPECT_FALSE(detector.isReady());
    const PageImage page = solidPage(100, 50, Rgb24, 255, 255, 255);
    PageImage zeroWidth = page;
    zeroWidth.width = 0;

    std::vector<TextRegion> regions{TextRegion{}};
    EXPECT_EQ(detector.detect(page, nullptr, {}).code, 1);
    Status status = detector.detect(zeroWidth, &regions, {});
    EXPECT_EQ(status.code, 3) << "not ready wins over an invalid page";
    EXPECT_EQ(status.message, "OCR text detector is not initialized");
    EXPECT_TRUE(regions.empty());

    TempDir empty;
    status = detector.initialize(ModelLocator(empty.path().wstring(), 1), {});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "OCR detection model is unavailable");

    DetectorFixture fixture;
    ASSERT_EQ(detector.initialize(fixture.locator(), {}).code, 0);
    EXPECT_TRUE(detector.isReady());
    for (PageImage bad : {zeroWidth, page}) {
        if (bad.width > 0) {
            bad.dpiY = 0;
        }
        status = detector.detect(bad, &regions, {});
        EXPECT_EQ(status.code, 1);
        EXPECT_EQ(status.message, "invalid page image");
    }

    // A failed re-initialisation leaves the detector not ready.
    TempDir corrupt;
    corrupt.write("ocr/ppocrv6_small/text_detection/inference.onnx", "garbage");
    EXPECT_EQ(detector.initialize(ModelLocator(corrupt.path().wstring(), 1), {}).code, 4);
    EXPECT_FALSE(detector.isReady());
}

TEST(CoreOnnxTextDetectorTest, FindsDarkBarsWithEitherMapKind)
{
    for (const char* model : {"det_dark_prob.onnx", "det_dark_logit.onnx"}) {
        DetectorFixture fixture(model);
        CoreOnnxTextDetector detector;
        ASSERT_EQ(detector.initialize(fixture.locator(), {}).code, 0);

        // Two bars on one line, a third below; at 200 dpi the page is shrunk to 736.
        PageImage page = solidPage(1472, 600, Bgra32, 255, 255, 255, 200.0);
        fillRect(page, 100, 100, 300, 40, 0, 0, 0);
        fillRect(page, 420, 100, 300, 40, 0, 0, 0);
        fillRect(page, 100, 400, 500, 40, 30, 30, 30);
        std::vector<TextRegion> regions;
        const Status status = detector.detect(page, &regions, {});
        ASSERT_EQ(status.code, 0) << status.message;
        ASSERT_EQ(regions.size(), 2u) << model;
        // The two bars of the first line are one region, grown by the unclip distance.
        EXPECT_NEAR(regions[0].x, 75, 8);
        EXPECT_NEAR(regions[0].x + regions[0].width, 745, 8);
        EXPECT_NEAR(regions[0].y + regions[0].height / 2, 120, 4);
        EXPECT_NEAR(regions[1].y + regions[1].height / 2, 420, 4);
        EXPECT_GT(regions[0].score, 0.5);
    }
}

} // namespace
} // namespace doc::convert
