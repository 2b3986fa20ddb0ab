/*
 * Tests the layout detector from both ends: its decoding and input-building functions with
 * hand-made tensors, then the whole detector with tiny ONNX models written to a temporary folder.
 * A page becomes three named input tensors, the model returns rows of class, score and two
 * corners, and these are filtered, brought to page pixels, labelled and numbered in reading order.
 * The model tests share a fixture that puts the model where the locator looks, and it must be
 * written before the detector is initialized. Most expected boxes come from a 400 x 800 page,
 * where x and y scale differently, so mixed-up axes show.
 */
#include "doc-convert-core/layout/core_onnx_layout_detector.h"
#include "doc-convert-core/layout/layout_decoding.h"
#include "doc-convert-core/layout/layout_inputs.h"
#include "doc-convert-core/perf/scoped_perf_log_override.h"
#include "doc-convert-core/raster/model_input.h"

#include "doc-convert-core/tests/test_support.h"
#include "doc-convert-core/tests/tiny_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

using testing::solidPage;
using testing::TempDir;
using testing::TinyModel;
using testing::TinyTensor;

// Builds a model output of one row per detection: class, score, left, top, right, bottom. Each row
// is cut or padded with zeros to `width`, so the data always matches the declared shape; a
// six-value row at width 7 gets a trailing 0.
InferenceTensor rows(const std::vector<std::vector<float>>& values, int width = 6)
{
    InferenceTensor output;
    output.shape = {static_cast<int64_t>(values.size()), width};
    for (auto row : values) {
        row.resize(static_cast<std::size_t>(width), 0.0f);
        output.floatData.insert(output.floatData.end(), row.begin(), row.end());
    }
    return output;
}

TEST(LayoutDecodingTest, RowFilters)
{
    // One row under test with what should become of it. `role` is compared only when the row is
    // kept, so dropped rows carry `unknown` as a filler.
    struct Case {
        const char* name;
        std::vector<float> row;
        const char* label; // null when the row is dropped
        TextRole role;
    };
    // The cases sit on either side of each limit. In the clamped one, x runs from 399.5 to 900 and
    // is cut at the page's 400, leaving a box half a pixel wide, too thin to keep.
    const Case cases[] = {
        {"score 0.3 is kept", {22, 0.3f, 10, 10, 100, 100}, "text", TextRole::body},
        {"score 0.2999 is dropped", {22, 0.2999f, 10, 10, 100, 100}, nullptr, TextRole::unknown},
        {"score not a number", {22, std::nanf(""), 10, 10, 100, 100}, nullptr, TextRole::unknown},
        {"class 24.4 rounds to 24", {24.4f, 0.9f, 10, 10, 100, 100}, "vision_footnote", TextRole::caption},
        {"class 24.6 rounds to 25", {24.6f, 0.9f, 10, 10, 100, 100}, nullptr, TextRole::unknown},
        {"class -0.6 rounds to -1", {-0.6f, 0.9f, 10, 10, 100, 100}, nullptr, TextRole::unknown},
        {"class -0.4 rounds to 0", {-0.4f, 0.9f, 10, 10, 100, 100}, "abstract", TextRole::body},
        {"class 0.5 rounds away from zero", {0.5f, 0.9f, 10, 10, 100, 100}, "algorithm", TextRole::unknown},
        {"table has no text role", {21, 0.9f, 10, 10, 100, 100}, "table", TextRole::unknown},
        {"number is a page number", {16, 0.9f, 10, 10, 100, 100}, "number", TextRole::page_number},
        {"doc title", {6, 0.9f, 10, 10, 100, 100}, "doc_title", TextRole::title},
        {"one pixel wide after clamping", {22, 0.9f, 399.5f, 10, 900, 100}, nullptr, TextRole::unknown},
        {"corner not a number", {22, 0.9f, std::nanf(""), 10, 100, 100}, nullptr, TextRole::unknown},
    };
    for (const Case& c : cases) {
        // Page pixels on a 400 x 800 page: the 900 keeps every row of this output in page pixels.
        const std::vector<LayoutRegion> regions =
            decodeLayoutDetections(rows({c.row, {22, 0.9f, 0, 0, 900, 900}}), 400, 800);
        // The companion row is always kept, so two regions mean the tested row survived and one
        // means it was dropped. Decoding keeps the model's row order, which makes the tested row
        // `regions[0]`.
        const bool kept = regions.size() == 2;
        ASSERT_EQ(kept, c.label != nullptr) << c.name;
        if (kept) {
            EXPECT_EQ(regions[0].type, c.label) << c.name;
            EXPECT_EQ(regions[0].textRole, c.role) << c.name;
            EXPECT_FLOAT_EQ(static_cast<float>(regions[0].confidence), c.row[1]) << c.name;
        }
    }
}

TEST(LayoutDecodingTest, TextRoleNames)
{
    // The position in this list is the role's numeric value, so reordering the enum or inserting a
    // role breaks the match. Numbers outside 0 to 8 fall back to "unknown" instead of reading past
    // the table.
    const char* names[] = {"unknown", "body", "title", "section_heading", "list_item",
                           "header",  "footer", "page_number", "caption"};
    for (int role = 0; role < 9; ++role) {
        EXPECT_STREQ(textRoleName(role), names[role]);
    }
    EXPECT_STREQ(textRoleName(9), "unknown");
    EXPECT_STREQ(textRoleName(-1), "unknown");
    // Every label has the role its text gives, whatever its class number.
    for (int c = 0; c < 25; ++c) {
        // Only classes 0 to 24 have a label. Class 25 gives null, from which a std::string must
        // not be built, so the loop's bound matters here.
        const std::string label = layoutLabelForClass(c);
        const TextRole role = textRoleForLayoutLabel(label);
        // Labels of regions that are pictures, tables or the like instead of running text. "image"
        // is listed by itself because the search for "_image" needs the underscore and would miss
        // it.
        const bool visual = label == "table" || label == "image" || label == "chart" || label == "seal" ||
                            label.find("formula") != std::string::npos || label.find("_image") != std::string::npos ||
                            label == "algorithm";
        // "formula_number" matches the "formula" search but is text, so it is the one exception
        // that must still have a role.
        EXPECT_EQ(role == TextRole::unknown, visual && label != "formula_number") << label;
    }
}

TEST(LayoutDecodingTest, OneFrameForTheWholeOutput)
{
    // Flattens a box to x, y, width, height for one exact comparison; the inputs are chosen so
    // that scaling by 0.5 and 1 gives exact values.
    const auto bbox = [](const LayoutRegion& r) {
        return std::vector<double>{r.bbox.x, r.bbox.y, r.bbox.width, r.bbox.height};
    };
    // 400 x 800 page: model pixels scale x by 0.5 and y by 1.
    std::vector<LayoutRegion> regions = decodeLayoutDetections(rows({{22, 0.9f, 100, 100, 700, 780}}), 400, 800);
    ASSERT_EQ(regions.size(), 1u);
    // Everything fits in 800, so the row is in model pixels: x 100 to 700 becomes 50 to 350, a
    // width of 300, and y 100 to 780 stays, a height of 680.
    EXPECT_EQ(bbox(regions[0]), (std::vector<double>{50, 100, 300, 680}));

    // The right edge of 900 exceeds the 800 pixel input, so the row is taken as page pixels: x is
    // not halved, only cut at the page's 400, which leaves 100 to 400.
    regions = decodeLayoutDetections(rows({{22, 0.9f, 100, 100, 900, 500}}), 400, 800);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(bbox(regions[0]), (std::vector<double>{100, 100, 300, 400}));

    // Both rows in one output: the second reaches beyond the model input, so
    // the first is in page pixels too and must not be scaled.
    regions = decodeLayoutDetections(rows({{22, 0.9f, 100, 100, 300, 780}, {21, 0.9f, 10, 10, 390, 802}}), 400, 800);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(bbox(regions[0]), (std::vector<double>{100, 100, 200, 680}));
    // The bottom edge of 802 is cut at the page height of 800, so the height is 790 and not 792.
    EXPECT_EQ(bbox(regions[1]), (std::vector<double>{10, 10, 380, 790}));

    // A low-score row does not decide the frame.
    regions = decodeLayoutDetections(rows({{22, 0.9f, 100, 100, 700, 780}, {22, 0.1f, 0, 0, 5000, 5000}}), 400, 800);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(bbox(regions[0]), (std::vector<double>{50, 100, 300, 680}));

    // Seven values a row: the seventh is ignored.
    regions = decodeLayoutDetections(rows({{22, 0.9f, 100, 100, 700, 780, 42}}, 7), 400, 800);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(bbox(regions[0]), (std::vector<double>{50, 100, 300, 680}));
}

TEST(DetectionRowsOutputTest, FirstUsableFloatRows)
{
    // Each of these tensors breaks one condition: five values a row are too few, `ints` has valid
    // float data but another element type, `flat` has six values but a single dimension, and
    // `empty` has the right width but no rows.
    InferenceTensor five = rows({{22, 0.9f, 1, 1, 9}}, 5);
    InferenceTensor ints = rows({{22, 0.9f, 1, 1, 9, 9}});
    ints.elementType = TensorElementType::Int64;
    InferenceTensor flat;
    flat.shape = {6};
    flat.floatData.assign(6, 1.0f);
    const InferenceTensor seven = rows({{22, 0.9f, 1, 1, 9, 9}}, 7);
    InferenceTensor empty;
    empty.shape = {0, 6};
    EXPECT_EQ(selectDetectionRowsOutput({five, ints, flat, empty}), nullptr);
    // The function returns a pointer into the vector it is given, so the outputs are held in a
    // named vector that outlives the call. The unusable ones come first to show that they are
    // passed over.
    const std::vector<InferenceTensor> outputs{five, ints, flat, seven};
    EXPECT_EQ(selectDetectionRowsOutput(outputs), &outputs[3]);
    EXPECT_EQ(layoutLabelForClass(25), nullptr);
    EXPECT_STREQ(layoutLabelForClass(17), "paragraph_title");
}

TEST(LayoutInputsTest, PagePlanesShapeAndScale)
{
    // Values in one colour plane. The tensor stores its three planes one after another, so the
    // same pixel lies `kPlane` floats apart from one plane to the next.
    constexpr std::size_t kPlane = 800 * 800;
    // Planes of the 800 x 800 input at a top-half and a bottom-half pixel.
    const auto planesAt = [](const InferenceTensor& image, std::size_t row) {
        const std::size_t at = row * 800 + 400;
        return std::vector<float>{image.floatData[at], image.floatData[kPlane + at], image.floatData[2 * kPlane + at]};
    };
    PageImage shortData = solidPage(10, 10, Rgb24, 0, 0, 0);
    shortData.ownedPixels.resize(5 * 30); // the lower five rows are missing
    PageImage unknownFormat = solidPage(10, 10, Rgb24, 0, 0, 0);
    unknownFormat.pixelFormat = 7;
    // A page whose pixels belong to someone else. Its own pixels were made black, so the expected
    // 0.4, which is 102 / 255, can only come from the borrowed buffer.
    PageImage borrowed = solidPage(10, 10, Rgb24, 0, 0, 0);
    // The page holds just a pointer to these bytes, and the case table copies the page, so the
    // buffer must outlive all the copies. One byte a pixel also makes the stride 10 instead of 30.
    static const std::vector<uint8_t> grey(100, 102);
    borrowed.pixelFormat = Gray8;
    borrowed.stride = 10;
    borrowed.pixels = grey.data();
    borrowed.pixelBytes = grey.size();

    struct Case {
        const char* name;
        PageImage page;
        std::vector<float> top, bottom;
    };
    // The planes are expected in the order of the colour arguments, divided by 255, whichever byte
    // order the page uses: 51 gives 0.2.
    const Case cases[] = {
        {"B, G, R, A bytes", solidPage(40, 20, Bgra32, 255, 51, 0), {1.0f, 0.2f, 0.0f}, {1.0f, 0.2f, 0.0f}},
        {"R, G, B, A bytes", solidPage(40, 20, Rgba32, 0, 51, 255), {0.0f, 0.2f, 1.0f}, {0.0f, 0.2f, 1.0f}},
        {"borrowed grey", borrowed, {0.4f, 0.4f, 0.4f}, {0.4f, 0.4f, 0.4f}},
        {"missing rows are white", shortData, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
        {"unknown format is white", unknownFormat, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const std::vector<InferenceTensor> inputs = makeLayoutDetectorInputs(c.page);
        ASSERT_EQ(inputs.size(), 3u) << c.name;
        EXPECT_EQ(inputs[0].name, "image") << c.name;
        EXPECT_EQ(inputs[0].shape, (std::vector<int64_t>{1, 3, 800, 800})) << c.name;
        ASSERT_EQ(inputs[0].floatData.size(), 3 * kPlane) << c.name;
        // On the 10 x 10 pages, row 100 of the input falls near source row 1 and row 700 near row
        // 8, so the short page is sampled once where it has data and once where it has none.
        const std::vector<float> top = planesAt(inputs[0], 100);
        const std::vector<float> bottom = planesAt(inputs[0], 700);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(top[k], c.top[k], 1e-6) << c.name << " plane " << k;
            EXPECT_NEAR(bottom[k], c.bottom[k], 1e-6) << c.name << " plane " << k;
        }
        const auto height = static_cast<float>(c.page.height);
        const auto width = static_cast<float>(c.page.width);
        EXPECT_EQ(inputs[1].name, "im_shape") << c.name;
        EXPECT_EQ(inputs[1].shape, (std::vector<int64_t>{1, 2})) << c.name;
        // Height comes before width in both side inputs. A 40 x 20 page gives {20, 40} here and
        // {0.025, 0.05} as its scale factor.
        EXPECT_EQ(inputs[1].floatData, (std::vector<float>{height, width})) << c.name;
        EXPECT_EQ(inputs[2].name, "scale_factor") << c.name;
        EXPECT_EQ(inputs[2].floatData, (std::vector<float>{height / 800.0f, width / 800.0f})) << c.name;
    }
    // A page without pixels yields no tensors at all, not tensors of blank data.
    EXPECT_TRUE(makeLayoutDetectorInputs(solidPage(0, 10, Rgb24, 0, 0, 0)).empty());
}

TEST(LayoutDecodingTest, ReadingOrder)
{
    const auto region = [](double x, double y) {
        LayoutRegion r;
        r.bbox = {x, y, 10, 10};
        return r;
    };
    std::vector<LayoutRegion> regions{region(300, 105), region(50, 100), region(10, 200), region(200, 103)};
    sortLayoutRegionsForReading(regions);
    const double expectedX[] = {50, 200, 300, 10};
    for (std::size_t i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i].bbox.x, expectedX[i]) << i;
        EXPECT_EQ(regions[i].readingOrder, static_cast<int>(i));
    }

    // a before b before c before a: every region survives exactly once (each
    // has its own y), numbered without gaps.
    std::vector<LayoutRegion> cycle;
    // Three columns at x 0, 10 and 20 with y near 100, 95.5 and 91. Neighbours 4.5 apart read left
    // to right, but the first and third are 9 apart and read top first, which closes the circle.
    // The added 0.01 per region keeps every y distinct.
    for (int i = 0; i < 40; ++i) {
        cycle.push_back(region(10.0 * (i % 3), 100.0 - 4.5 * (i % 3) + 0.01 * i));
    }
    // Sorts the corners by y, so two lists are equal exactly when they hold the same regions,
    // whatever their order. A region lost or doubled while ordering would show.
    const auto corners = [](const std::vector<LayoutRegion>& regions) {
        std::vector<std::pair<double, double>> list;
        for (const LayoutRegion& r : regions) {
            list.emplace_back(r.bbox.y, r.bbox.x);
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    const auto before = corners(cycle);
    sortLayoutRegionsForReading(cycle);
    EXPECT_EQ(corners(cycle), before);
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        EXPECT_EQ(cycle[i].readingOrder, static_cast<int>(i));
    }
}

// Model folder with the layout model where the locator looks for it.
class LayoutDetectorModelTest : public ::testing::Test {
protected:
    // A separate models root per case, so that several models with the same fixed file name can
    // exist side by side.
    std::filesystem::path root(std::size_t index) const { return m_dir.path() / ("case" + std::to_string(index)); }
    static std::filesystem::path modelPath(const std::filesystem::path& root)
    {
        return root / "ONNX" / "layout" / "pp_doclayoutv3.onnx";
    }
    std::filesystem::path modelPath() const { return modelPath(m_dir.path()); }

    // The input names and shapes match those the detector's input builder produces.
    static std::vector<TinyTensor> layoutInputs()
    {
        return {{"image", {1, 3, 800, 800}, {}}, {"im_shape", {1, 2}, {}}, {"scale_factor", {1, 2}, {}}};
    }

    void makeModel(std::vector<TinyTensor> inputs, std::vector<TinyTensor> outputs)
    {
        const std::string error = testing::writeTinyModels({{modelPath(), std::move(inputs), std::move(outputs)}},
                                                           m_dir.path());
        ASSERT_TRUE(error.empty()) << error;
    }

    // Returns the status unchecked, because some tests expect initialization to fail.
    Status initialize(CoreOnnxLayoutDetector& detector) const
    {
        return detector.initialize(ModelLocator(m_dir.path().wstring(), 1), {});
    }

    TempDir m_dir;
};

TEST_F(LayoutDetectorModelTest, DetectsRegionsInReadingOrder)
{
    // Rows in model pixels: a table below a title; the page is 400 x 800.
    makeModel(layoutInputs(), {{"fetch_name_0", {3, 6}, {21, 0.8, 80, 400, 720, 700, 6, 0.95, 100, 40, 700, 120, 22, 0.1, 0, 0, 800, 800}}});
    CoreOnnxLayoutDetector detector;
    EXPECT_FALSE(detector.isReady());
    EXPECT_STREQ(detector.name(), "doc-convert-core-onnx-layout");

    // Filled beforehand, so that the emptiness check proves a failed call clears the caller's
    // vector.
    std::vector<LayoutRegion> regions(3);
    Status status = detector.detect(solidPage(400, 800, Rgb24, 255, 255, 255), &regions);
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(status.message, "layout detector is not initialized");
    EXPECT_TRUE(regions.empty());

    status = initialize(detector);
    ASSERT_EQ(status.code, 0) << status.message;
    ASSERT_TRUE(detector.isReady());

    std::ostringstream perfLines;
    // std::clog is pointed at a local buffer to capture the timing lines. It is put back before
    // any assertion that could leave the test early; otherwise the stream would keep a pointer to
    // a destroyed buffer.
    std::streambuf* previous = std::clog.rdbuf(perfLines.rdbuf());
    {
        ScopedPerfLogOverride perf(true, 0.0);
        PageImage page = solidPage(400, 800, Bgra32, 255, 255, 255);
        page.pageIndex = 4;
        status = detector.detect(page, &regions);
    }
    std::clog.rdbuf(previous);
    ASSERT_EQ(status.code, 0) << status.message;
    // The model gave the table first and a third row scoring 0.1. That row is dropped, and the
    // title, higher on the page, moves ahead of the table.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].type, "doc_title");
    EXPECT_EQ(regions[0].textRole, TextRole::title);
    EXPECT_DOUBLE_EQ(regions[0].bbox.x, 50);
    EXPECT_DOUBLE_EQ(regions[0].bbox.y, 40);
    EXPECT_DOUBLE_EQ(regions[0].bbox.width, 300);
    EXPECT_DOUBLE_EQ(regions[0].bbox.height, 80);
    EXPECT_EQ(regions[1].type, "table");
    EXPECT_EQ(regions[1].readingOrder, 1);
    EXPECT_NEAR(regions[1].confidence, 0.8, 1e-6);

    const std::string lines = perfLines.str();
    EXPECT_NE(lines.find("stage=layout_detector.prepare_input"), std::string::npos) << lines;
    EXPECT_NE(lines.find("stage=layout_detector.infer"), std::string::npos) << lines;
    EXPECT_NE(lines.find("stage=layout_detector.decode_regions elapsedMs="), std::string::npos) << lines;
    EXPECT_NE(lines.find(" regions=2\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" page=4 regions=2\n"), std::string::npos) << lines;

    struct Bad {
        const char* name;
        int width, height;
        double dpi;
    };
    for (const Bad& bad : {Bad{"no pixels", 0, 0, 300.0}, Bad{"no resolution", 400, 800, 0.0}}) {
        // Refilled on each round, since the previous failing call emptied it.
        regions.resize(2);
        status = detector.detect(solidPage(bad.width, bad.height, Rgb24, 255, 255, 255, bad.dpi), &regions);
        EXPECT_EQ(status.code, 1) << bad.name;
        EXPECT_EQ(status.message, "invalid page image") << bad.name;
        EXPECT_TRUE(regions.empty()) << bad.name;
    }
    // The page is valid here, so the error can only be about the missing output vector.
    status = detector.detect(solidPage(4, 4, Rgb24, 255, 255, 255), nullptr);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "layout output is null");
}

TEST_F(LayoutDetectorModelTest, UnusableModels)
{
    // A negative `code` accepts any failure, for errors where the engine chooses the number and
    // the wording.
    struct Case {
        const char* name;
        std::vector<TinyTensor> inputs;
        std::vector<TinyTensor> outputs;
        int code;
        const char* message; // null: the engine's own message
    };
    // Twelve values in one dimension would make two rows of six, yet they are refused by shape. An
    // output with no rows is likewise error 4, not a page without regions.
    const std::vector<Case> cases = {
        {"rows of five values", layoutInputs(), {{"out", {2, 5}, {}}}, 4, "layout model produced invalid outputs"},
        {"one-dimensional output", layoutInputs(), {{"out", {12}, {}}}, 4, "layout model produced invalid outputs"},
        {"integer output", layoutInputs(), {{"out", {2, 6}, {}, true}}, 4, "layout model produced invalid outputs"},
        {"empty output", layoutInputs(), {{"out", {0, 6}, {}}}, 4, "layout model produced invalid outputs"},
        {"a single input", {{"x", {1, 3, 800, 800}, {}}}, {{"out", {1, 6}, {}}}, 1,
         "input tensor count does not match ONNX model"},
        {"other input names and shapes", {{"a", {1, 3}, {}}, {"b", {1, 2}, {}}, {"c", {1, 2}, {}}},
         {{"out", {1, 6}, {}}}, -1, nullptr},
    };
    // One generator run for all cases, each model under a models root of its own.
    std::vector<TinyModel> models;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        models.push_back({modelPath(root(i)), cases[i].inputs, cases[i].outputs});
    }
    const std::string error = testing::writeTinyModels(models, m_dir.path());
    ASSERT_TRUE(error.empty()) << error;

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CoreOnnxLayoutDetector detector;
        // Initialization succeeds even for these models; the mismatch only comes to light when
        // `detect` runs them.
        ASSERT_EQ(detector.initialize(ModelLocator(root(i).wstring(), 1), {}).code, 0) << c.name;
        std::vector<LayoutRegion> regions(1);
        const Status status = detector.detect(solidPage(64, 64, Gray8, 128, 128, 128), &regions);
        if (c.code >= 0) {
            EXPECT_EQ(status.code, c.code) << c.name;
        } else {
            EXPECT_NE(status.code, 0) << c.name;
        }
        if (c.message != nullptr) {
            EXPECT_EQ(status.message, c.message) << c.name;
        } else {
            EXPECT_FALSE(status.message.empty()) << c.name;
        }
        EXPECT_TRUE(regions.empty()) << c.name;
    }
}

TEST_F(LayoutDetectorModelTest, MissingAndCorruptModelFiles)
{
    CoreOnnxLayoutDetector detector;
    Status status = initialize(detector);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "layout detection model is unavailable");
    EXPECT_FALSE(detector.isReady());

    // Must be the same relative path that `modelPath` builds, or the locator would report the
    // model as missing instead of trying to load it.
    m_dir.write("ONNX/layout/pp_doclayoutv3.onnx", "not a model");
    status = initialize(detector);
    EXPECT_NE(status.code, 0);
    EXPECT_FALSE(status.message.empty());
    EXPECT_FALSE(detector.isReady());
    std::vector<LayoutRegion> regions;
    // After a failed load the detector behaves as if it had never been initialized, with the same
    // status 3.
    EXPECT_EQ(detector.detect(solidPage(8, 8, Rgb24, 0, 0, 0), &regions).code, 3);
}

} // namespace
} // namespace doc::convert
