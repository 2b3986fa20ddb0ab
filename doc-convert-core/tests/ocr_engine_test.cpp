/*
 * Tests the OCR engine from its helpers up to whole pages: batch planning, dictionary parsing and
 * region cropping on their own, then CoreOnnxOcrEngine with stub models on drawn bars, and at last
 * with the installed models on a printed line. An engine must be initialized from a ModelLocator
 * before it reads; recognize() then detects regions, crops and recognises them, and leaves both
 * the lines and the candidates behind them. Failures are checked by status code and message, and
 * by the outputs being left empty.
 */
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/ocr/line_crops.h"
#include "doc-convert-core/ocr/core_onnx_text_detector.h"

#include "doc-convert-core/tests/test_support.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::fillRect;
using testing::solidPage;
using testing::TempDir;
using testing::testDataPath;

// A models root with the tiny dark-bar detector and recogniser.
class StubModels {
public:
    // The default dictionary has Windows line ends and a blank line between its entries, so every
    // page read with it also relies on parseOcrDictionary dropping both and keeping two entries.
    explicit StubModels(const std::string& dictionary = "甲\r\n\r\n乙\r\n", bool withDetector = true)
    {
        // Leaving the detector out still writes the recogniser and dictionary, so that
        // initialization gets as far as missing the detector.
        if (withDetector) {
            m_root.copy(testDataPath("det_dark_prob.onnx"), "ocr/ppocrv6_small/text_detection/inference.onnx");
        }
        m_root.copy(testDataPath("rec_dark.onnx"), "ocr/ppocrv6_small/text_recognition/inference.onnx");
        m_root.write("ocr/ppocrv6_small/dict.txt", dictionary);
    }
    // Size 1 must stay in step with the ppocrv6_small folder the constructor fills; size 0 would
    // look in ppocrv6_tiny and find nothing.
    ModelLocator locator() const { return ModelLocator(m_root.path().wstring(), 1); }

private:
    TempDir m_root;
};

// Black bars read as the first dictionary entry; a mid-grey bar is detected but reads as nothing.
PageImage barPage(int format)
{
    PageImage page = solidPage(800, 300, format, 255, 255, 255);
    page.pageIndex = 3;
    fillRect(page, 50, 50, 300, 30, 0, 0, 0);
    fillRect(page, 50, 150, 300, 30, 110, 110, 110);
    // The last two bars share a row but stand 450 pixels apart (150 to 600), so they are found as
    // two lines and their order from left to right can be checked.
    fillRect(page, 50, 230, 100, 30, 0, 0, 0);
    fillRect(page, 600, 230, 100, 30, 0, 0, 0);
    return page;
}

TEST(RecognitionBatchingTest, BatchSizeByHardwareThreads)
{
    // The size rises in steps of four and stops at 12: 5 threads give 8, 9 give 12 and so do 64.
    // Zero, which the standard library may report when the count is unknown, gets the smallest
    // batch.
    const std::pair<unsigned, int> cases[] = {{0, 4}, {1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {64, 12}};
    for (const auto& [threads, size] : cases) {
        EXPECT_EQ(recognitionBatchSize(threads), size) << threads;
    }
}

TEST(RecognitionBatchingTest, GroupsOfNeighbouringEqualWidths)
{
    struct Case {
        std::vector<int> widths;
        int batchSize;
        // Index of the first crop and number of crops: {2, 1} is the third crop alone.
        std::vector<std::pair<std::size_t, std::size_t>> groups;
    };
    // A group is a run of neighbours, ended by another width or by a full batch. In the first case
    // the 480 parts the 320s, so the last crop is not joined to the first two; five equal crops
    // with a batch of 4 give four and one. Crops of zero width belong to no group.
    const Case cases[] = {
        {{320, 320, 480, 320}, 8, {{0, 2}, {2, 1}, {3, 1}}},
        {{320, 320, 320, 320}, 4, {{0, 4}}},          // first chunk of seven equal crops
        {{320, 320, 320}, 4, {{0, 3}}},               // second chunk
        {{320, 320, 320, 320, 320}, 4, {{0, 4}, {4, 1}}},
        {{320, 0, 320}, 8, {{0, 1}, {2, 1}}},          // an empty crop ends the group
        {{0, 0}, 8, {}},
        {{480, 320, 480}, 8, {{0, 1}, {1, 1}, {2, 1}}}, // never reordered by width
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::size_t, std::size_t>> groups;
        for (const RecognitionGroup& g : groupRecognitionCrops(c.widths, c.batchSize)) {
            groups.emplace_back(g.first, g.count);
        }
        EXPECT_EQ(groups, c.groups);
    }
}

TEST(OcrDictionaryTest, LinesWithoutCarriageReturnsOrBlanks)
{
    // A line holding one space is an entry, not a blank line. Entries are matched to the
    // recogniser's classes by position, so dropping it would shift every character after it.
    EXPECT_EQ(parseOcrDictionary("a\r\n\r\nb\n \n\nc"), (std::vector<std::string>{"a", "b", " ", "c"}));
    // Only the one carriage return before the line feed is taken off; other spaces and returns
    // belong to the entry.
    EXPECT_EQ(parseOcrDictionary("  x \r\r\n"), (std::vector<std::string>{"  x \r"}));
    EXPECT_TRUE(parseOcrDictionary("\r\n\n\r").empty());
}

TEST(RegionCropTest, PerspectiveAndBoxCrops)
{
    cv::Mat source(100, 200, CV_8UC3, cv::Scalar(255, 255, 255));
    source(cv::Rect(40, 20, 100, 30)).setTo(cv::Scalar(10, 20, 30));

    TextRegion region;
    region.x = 40;
    region.y = 20;
    region.width = 100;
    region.height = 30;
    // The quad names the corner pixels themselves, so its sides measure 139 - 40 = 99 and 49 - 20
    // = 29, one less each way than the box of 100 by 30.
    region.quad = {{40, 20}, {139, 20}, {139, 49}, {40, 49}};
    cv::Mat crop = cropTextRegion(source, region);
    EXPECT_EQ(crop.cols, 99);
    EXPECT_EQ(crop.rows, 29);
    EXPECT_EQ(crop.at<cv::Vec3b>(10, 50), cv::Vec3b(10, 20, 30));

    // Without a four-point quad the axis-aligned box is cut, clipped to the source.
    region.quad.clear();
    // The box now runs from 150.5 to 250.5 in a source 200 wide. The cut starts at column 150 and
    // stops at the edge, which leaves 50 columns.
    region.x = 150.5;
    region.width = 100;
    crop = cropTextRegion(source, region);
    EXPECT_EQ(crop.cols, 50);
    EXPECT_EQ(crop.rows, 30);

    // Wholly right of the source: an empty crop comes back, not an error, and callers have to
    // expect one.
    region.x = 300;
    EXPECT_TRUE(cropTextRegion(source, region).empty());
    EXPECT_TRUE(cropTextRegion(cv::Mat(), region).empty());
}

// Batches are planned from the crop sizes before anything is cut, so the
// planned size must be the size of the crop that is cut later.
TEST(RegionCropTest, PlannedSizeIsTheCutSize)
{
    const cv::Mat source(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    const auto region = [](double x, double y, double w, double h, std::vector<Point2d> quad) {
        TextRegion r;
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
        r.quad = std::move(quad);
        return r;
    };
    // Corners between pixels, sides under a pixel and clipped boxes are where two separate
    // roundings could part by a pixel.
    const TextRegion regions[] = {
        region(40, 20, 100, 30, {{40, 20}, {139, 20}, {139, 49}, {40, 49}}),
        region(10, 10, 300, 60, {{10.4, 30.2}, {309.6, 10.5}, {311.2, 55.5}, {11.7, 70.4}}), // slanted
        region(0, 0, 2, 2, {{0, 0}, {0.4, 0}, {0.4, 0.4}, {0, 0.4}}),                     // under a pixel
        region(350.5, 280.2, 100, 40, {}),                                                // box, clipped
        region(500, 10, 20, 20, {}),                                                      // box outside
        region(10, 10, 20, 20, {{10, 10}, {30, 10}, {30, 30}}),                           // three points: the box
    };
    for (const TextRegion& r : regions) {
        // Only agreement is asked for, so the rounding may change as long as both functions change
        // together.
        EXPECT_EQ(textRegionCropSize(source, r), cropTextRegion(source, r).size()) << r.x << "," << r.y;
    }
    EXPECT_TRUE(textRegionCropSize(cv::Mat(), regions[0]).empty());
}

TEST(CoreOnnxOcrEngineTest, InitializationFailures)
{
    CoreOnnxOcrEngine engine;
    EXPECT_STREQ(engine.name(), "doc-convert-core-onnx-ocr");
    EXPECT_FALSE(engine.isReady());
    EXPECT_EQ(engine.modelSize(), 1);
    // The list can be asked for before anything was read; it is there from the start.
    ASSERT_NE(engine.candidates(), nullptr);

    TempDir empty;
    // Both models are missing here, yet the message names the recogniser: it and its dictionary
    // are looked for before the detector.
    Status status = engine.initialize(ModelLocator(empty.path().wstring(), 0), {});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "OCR recognition model or dictionary is unavailable");

    // The file exists, so the locator calls the recogniser available; that it holds no entry shows
    // only once it is parsed.
    const StubModels blankDictionary("\r\n\n\r\n");
    status = engine.initialize(blankDictionary.locator(), {});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "OCR dictionary is empty");

    const StubModels noDetector("甲\n乙\n", false);
    status = engine.initialize(noDetector.locator(), {});
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "OCR detection model is unavailable");
    EXPECT_FALSE(engine.isReady());

    // Two lines put in beforehand show that a refused call empties the output and leaves no stale
    // lines.
    std::vector<OcrLine> lines(2);
    status = engine.recognize(barPage(Rgb24), &lines);
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(status.message, "OCR engine is not initialized");
    EXPECT_TRUE(lines.empty());
}

class CoreOnnxOcrEngineThreadsTest : public ::testing::TestWithParam<int> {
protected:
    // One inference thread reads the lines one after another; three read them side by side.
    InferenceOptions options() const
    {
        InferenceOptions options;
        options.intraOpThreads = GetParam();
        return options;
    }
};

// The same expectations hold for each thread count, so the order of the lines must not depend on
// which is finished first.
INSTANTIATE_TEST_SUITE_P(Threads, CoreOnnxOcrEngineThreadsTest, ::testing::Values(0, 1, 3));

TEST_P(CoreOnnxOcrEngineThreadsTest, RecognisesBarsAndKeepsCandidates)
{
    const StubModels models;
    CoreOnnxOcrEngine engine;
    const Status init = engine.initialize(models.locator(), options());
    ASSERT_EQ(init.code, 0) << init.message;
    EXPECT_TRUE(engine.isReady());

    std::vector<OcrLine> lines;
    const Status status = engine.recognize(barPage(Rgb24), &lines);
    ASSERT_EQ(status.code, 0) << status.message;
    // Four bars are drawn, but the grey one reads as nothing and gives no line.
    ASSERT_EQ(lines.size(), 3u);
    for (const OcrLine& line : lines) {
        EXPECT_EQ(line.text, "甲");
        ASSERT_EQ(line.words.size(), 1u);
        EXPECT_EQ(line.words.front().text, "甲");
        EXPECT_EQ(line.quad.size(), 4u);
        EXPECT_GT(line.confidence, 0.9);
    }
    // Reading order: the top bar, then the two bars of the last row left to right.
    EXPECT_NEAR(lines[0].y + lines[0].height / 2, 65, 3);
    // The row's bars start at 230 and are 30 high, which puts their centre at 245.
    EXPECT_NEAR(lines[1].y + lines[1].height / 2, 245, 3);
    EXPECT_LT(lines[1].x, lines[2].x);

    // The candidates are those of the latest recognize() call, so they are checked before the
    // engine reads another page.
    const std::vector<OcrCandidate>& candidates = *engine.candidates();
    ASSERT_EQ(candidates.size(), 4u);
    int rejected = 0;
    for (const OcrCandidate& candidate : candidates) {
        EXPECT_EQ(candidate.recognitionSource, "detected_crop");
        // Holds for the rejected bar too: it went through the recogniser and was turned down for
        // its empty text, not skipped before.
        EXPECT_GT(candidate.recognitionInputWidth, 0);
        EXPECT_GT(candidate.detectionScore, 0.5);
        if (!candidate.recognized) {
            ++rejected;
            EXPECT_EQ(candidate.rejectReason, "empty_ctc_text");
            EXPECT_TRUE(candidate.text.empty());
            EXPECT_NEAR(candidate.y + candidate.height / 2, 165, 3);
        }
    }
    EXPECT_EQ(rejected, 1);

    // The same page stored blue-green-red-alpha reads the same.
    std::vector<OcrLine> bgra;
    ASSERT_EQ(engine.recognize(barPage(Bgra32), &bgra).code, 0);
    ASSERT_EQ(bgra.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(bgra[i].text, lines[i].text);
        EXPECT_DOUBLE_EQ(bgra[i].x, lines[i].x);
        EXPECT_DOUBLE_EQ(bgra[i].width, lines[i].width);
    }

    // A blank page is a success without lines or candidates.
    ASSERT_EQ(engine.recognize(solidPage(300, 200, Rgb24, 255, 255, 255), &lines).code, 0);
    // `lines` still held the three bars' lines, so this also shows that each call replaces the
    // output.
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(engine.candidates()->empty());
}

TEST(CoreOnnxOcrEngineTest, RejectedPagesAndOutputs)
{
    const StubModels models;
    CoreOnnxOcrEngine engine;
    ASSERT_EQ(engine.initialize(models.locator(), {}).code, 0);

    EXPECT_EQ(engine.recognize(barPage(Rgb24), nullptr).message, "OCR output is null");
    PageImage noWidth = barPage(Rgb24);
    noWidth.width = 0;
    PageImage noDpi = barPage(Rgb24);
    // A page needs a resolution as well as a size to be accepted.
    noDpi.dpiX = 0;
    for (const PageImage& page : {noWidth, noDpi}) {
        std::vector<OcrLine> lines;
        const Status status = engine.recognize(page, &lines);
        EXPECT_EQ(status.code, 1);
        EXPECT_EQ(status.message, "invalid page image");
    }

    // Read together, one unusable raster fails them all; as single lines,
    // it is an empty line in its place.
    std::vector<std::vector<OcrLine>> each;
    EXPECT_EQ(engine.recognizeEach({barPage(Rgb24)}, nullptr, nullptr).message, "OCR output is null");
    const Status status = engine.recognizeEach({barPage(Rgb24), noWidth}, &each, nullptr);
    EXPECT_EQ(status.message, "invalid page image");
    EXPECT_TRUE(each.empty());
    std::vector<OcrLine> lines;
    ASSERT_EQ(engine.recognizeLines({noDpi, barPage(Rgb24)}, &lines).code, 0);
    // One line per raster, the unusable one included, so that a caller can match lines to rasters
    // by index.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].text.empty());
    // The raster is taken whole as a single line, without detection: the width is the full 800
    // pixels, not a bar's 300.
    EXPECT_EQ(lines[1].width, barPage(Rgb24).width);
}

TEST_P(CoreOnnxOcrEngineThreadsTest, AnUnreadableOutputFailsThePage)
{
    // A dictionary one entry longer than the model's classes fails the page.
    const StubModels longer("甲\n乙\n丙\n");
    CoreOnnxOcrEngine mismatched;
    // Initialization succeeds: the mismatch comes to light only when the recogniser's output is
    // read.
    ASSERT_EQ(mismatched.initialize(longer.locator(), options()).code, 0);
    std::vector<OcrLine> lines;
    const Status status = mismatched.recognize(barPage(Rgb24), &lines);
    EXPECT_EQ(status.code, 4);
    // Finding the text at position 0 means the message starts with it; the output's shape after
    // the bracket is left open. Three entries make four expected classes, as CTC needs one more
    // for its blank.
    EXPECT_EQ(status.message.rfind("OCR recognition model produced no CTC logits output; expected classes=4 outputs="
                                   "softmax_out[",
                                   0),
              0u)
        << status.message;
    EXPECT_TRUE(lines.empty());
    // The bars were detected before the recogniser failed, but no half-finished candidates are
    // kept.
    EXPECT_TRUE(mismatched.candidates()->empty());

    // Read together, the rasters fail with the same reason, not with the
    // lines the failure left unread.
    std::vector<std::vector<OcrLine>> each;
    const Status together = mismatched.recognizeEach({barPage(Rgb24), barPage(Gray8)}, &each, nullptr);
    EXPECT_EQ(together.code, 4);
    EXPECT_EQ(together.message.rfind("OCR recognition model produced no CTC logits output", 0), 0u)
        << together.message;
    EXPECT_TRUE(each.empty());
}

TEST(CoreOnnxOcrEngineTest, InstalledModelsReadPrintedEnglish)
{
    // The installed dictionary must match the installed recogniser's classes,
    // or every line fails; a printed line shows the whole chain works.
    CoreOnnxOcrEngine engine;
    const Status init = testing::initializeWithInstalledModels(engine);
    ASSERT_EQ(init.code, 0) << init.message;

    cv::Mat raster(200, 1100, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::putText(raster, "INVOICE 2024 TOTAL 5678", cv::Point(40, 120), cv::FONT_HERSHEY_DUPLEX, 1.6,
                cv::Scalar(0, 0, 0), 2, cv::LINE_AA);
    const PageImage page = testing::rasterPage(raster);

    std::vector<OcrLine> lines;
    const Status status = engine.recognize(page, &lines);
    ASSERT_EQ(status.code, 0) << status.message;
    // The gaps between the words must not split the print into several lines.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().text, "INVOICE 2024 TOTAL 5678");
    EXPECT_GT(lines.front().confidence, 0.8);
}

} // namespace
} // namespace doc::convert
