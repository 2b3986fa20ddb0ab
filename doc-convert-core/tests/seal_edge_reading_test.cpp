#include "doc-convert-core/ocr/seal_edge_reading.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A label 400 pixels long whose right end runs into a seal's ring (from x
// 230 on), read over a crop 400 by 48: 100 output steps of 4 pixels each,
// a step's middle at 4 * step + 2 along the label.
const TextRegion kLabel{0.0, 80.0, 400.0, 40.0, {}, 0.9};
const SealRing kSeal{330.0, 100.0, 100.0, 60.0};
const cv::Size kCrop(400, 48);

// A reading of `text` (UTF-8) with its characters at `steps`, one each.
LineRecognition reading(const std::string& text, double confidence, const std::vector<int64_t>& steps)
{
    LineRecognition line;
    line.text = text;
    line.confidence = confidence;
    line.timeSteps = 100;
    std::size_t k = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            line.characters.push_back({at, k < steps.size() ? steps[k] : 0});
            ++k;
        }
    }
    return line;
}

// Characters a step apart from `first` on.
std::vector<int64_t> stepsFrom(int64_t first, int count, int64_t apart = 5)
{
    std::vector<int64_t> steps;
    for (int i = 0; i < count; ++i) {
        steps.push_back(first + i * apart);
    }
    return steps;
}

std::vector<int64_t> joined(std::vector<int64_t> a, const std::vector<int64_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SealEdgeReadingTest, ALineRunningOutOfTheRingIsTold)
{
    EXPECT_TRUE(runsOutOfSeal(kLabel, kSeal));
    // Wholly inside: the stamp's own words.
    EXPECT_FALSE(runsOutOfSeal(TextRegion{280.0, 90.0, 100.0, 20.0, {}, 0.9}, kSeal));
    // Beside the ring, not into it.
    EXPECT_FALSE(runsOutOfSeal(TextRegion{0.0, 80.0, 200.0, 40.0, {}, 0.9}, kSeal));
    EXPECT_FALSE(runsOutOfSeal(TextRegion{0.0, 80.0, 0.0, 40.0, {}, 0.9}, kSeal));
}

// The label's seven characters stand at steps 10 to 70; those from step 57
// on lie within the ring (x 230 and more).
TEST(SealEdgeReadingTest, TheReadingAsThePageWasIsKeptWhereItIsSurerAndHoldsNoMoreOfTheStamp)
{
    const std::vector<int64_t> label = stepsFrom(10, 7, 10);
    struct Case {
        const char* what;
        LineRecognition painted;
        LineRecognition unpainted;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"painting out took the label's strokes", reading("销售方：（）", 0.91, stepsFrom(10, 6, 10)),
         reading("销售方：（章）", 0.93, label), "销售方：（章）"},
        {"the page as it was reads less surely", reading("销售方：（）", 0.91, stepsFrom(10, 6, 10)),
         reading("销售方：（章）", 0.88, label), "销售方：（）"},
        {"nor surely enough", reading("销售方：（）", 0.5, stepsFrom(10, 6, 10)),
         reading("销售方：（章）", 0.7, label), "销售方：（）"},
        {"the seal's number read after it within the ring", reading("销售方：（章)-", 0.79, stepsFrom(10, 8, 10)),
         reading("销售方：（章)21PRODPP", 0.86, joined(label, stepsFrom(76, 8, 3))), "销售方：（章)"},
        {"letters the painted reading lacks outside the ring",
         reading("销售方：（章）", 0.80, stepsFrom(10, 7, 5)),
         reading("销售方：（章）AB", 0.90, joined(stepsFrom(10, 7, 5), {47, 50})), "销售方：（章）"},
        {"the stamp's letters among the label's", reading("销售厅（章）", 0.82, stepsFrom(10, 6, 10)),
         reading("销售方78ARE章6", 0.93, stepsFrom(10, 11, 7)), "销售厅（章）"},
        {"figures printed under the stamp, read both ways",
         reading("识别号：913201", 0.85, stepsFrom(30, 10, 6)),
         reading("识别号：913201", 0.95, stepsFrom(30, 10, 6)), "识别号：913201"},
        {"nothing but the stamp's ink", reading("", 0.0, {}), reading("发票专用章", 0.9, stepsFrom(60, 5, 5)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineRecognition kept = chooseReadingAcrossSealEdge(c.painted, c.unpainted, kCrop, kLabel, kSeal);
        EXPECT_EQ(kept.text, c.kept);
        EXPECT_EQ(kept.characters.size(), reading(c.kept, 0.0, {}).characters.size());
    }
}

TEST(SealEdgeReadingTest, ANumberClosingAReadingAfterOtherCharactersIsTold)
{
    EXPECT_TRUE(endsInLettersAfterOthers("销售方：（章）1UF0XQ2X"));
    EXPECT_TRUE(endsInLettersAfterOthers("识别号：91320100MA1X "));
    EXPECT_FALSE(endsInLettersAfterOthers("销售方：（章）"));
    EXPECT_FALSE(endsInLettersAfterOthers("销售方TFY"));
    EXPECT_FALSE(endsInLettersAfterOthers("91320100MA1X"));
}

// The label's line on a grey page: the label's ink (level 60) up to x 280,
// then four or more letters and figures at steps 76 on (x 306 and more,
// within the ring) in the seal's lighter grey or in the label's.
TEST(SealEdgeReadingTest, AGreySealsNumberLighterThanItsLabelGoes)
{
    struct Case {
        const char* what;
        int numberInk;
        const char* text;
        int64_t firstStep;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"the seal's number, lighter", 170, "销售方：（章）1UF0", 76, "销售方：（章）"},
        {"a number printed as dark as the label", 60, "销售方：（章）1UF0", 76, "销售方：（章）1UF0"},
        {"hardly lighter", 90, "销售方：（章）1UF0", 76, "销售方：（章）1UF0"},
        {"starting outside the ring", 170, "销售方：（章）1UF0", 50, "销售方：（章）1UF0"},
        {"too short for a number", 170, "销售方：（章）1U", 76, "销售方：（章）1U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat page(200, 400, CV_8UC3, cv::Scalar(235, 235, 235));
        for (int x = 10; x < 280; x += 12) {
            cv::rectangle(page, cv::Rect(x, 88, 6, 24), cv::Scalar(60, 60, 60), cv::FILLED);
        }
        for (int x = 300; x < 390; x += 12) {
            cv::rectangle(page, cv::Rect(x, 92, 5, 16), cv::Scalar(c.numberInk, c.numberInk, c.numberInk), cv::FILLED);
        }
        const std::vector<int64_t> label = stepsFrom(10, 7, 10);
        const std::size_t letters = std::string(c.text).size() - std::string("销售方：（章）").size();
        LineRecognition line =
            reading(c.text, 0.9, joined(label, stepsFrom(c.firstStep, static_cast<int>(letters), 5)));
        dropGreySealNumber(page, kCrop, kLabel, kSeal, line);
        EXPECT_EQ(line.text, c.kept);
        EXPECT_EQ(line.characters.size(), reading(c.kept, 0.0, {}).characters.size());
    }
}

// The seal's label on its line: x 0 to 120, 40 high, the ring's left edge
// at x 230 on the line's middle.
OcrLine labelLine(const std::string& text, double width)
{
    OcrLine line;
    line.text = text;
    line.x = 0.0;
    line.y = 80.0;
    line.width = width;
    line.height = 40.0;
    line.words.push_back({"销售", 0.0, 80.0, width / 2.0, 40.0, {}, 0.9});
    line.words.push_back({text.substr(std::string("销售").size()), width / 2.0, 80.0, width / 2.0, 40.0, {}, 0.9});
    return line;
}

TEST(SealEdgeReadingTest, ALineStoppingAtTheRingIsTold)
{
    EXPECT_TRUE(stopsAtSeal(lineBox(labelLine("销售方", 200.0)), kSeal));  // its end within a line's height
    EXPECT_TRUE(stopsAtSeal(lineBox(labelLine("销售方", 300.0)), kSeal));  // into the ring
    EXPECT_FALSE(stopsAtSeal(lineBox(labelLine("销售方", 180.0)), kSeal)); // over a line's height short
    OcrLine inside = labelLine("发票专用章", 100.0);
    inside.x = 280.0;
    EXPECT_FALSE(stopsAtSeal(lineBox(inside), kSeal)); // the stamp's own words
    EXPECT_FALSE(stopsAtSeal(lineBox(labelLine("销售方", 0.0)), kSeal));
}

TEST(SealEdgeReadingTest, TheSealsLabelIsMendedOnItsLineAndTheRingsAskedForOnlyWhenNeeded)
{
    int asked = 0;
    const std::vector<SealRing> seals{kSeal};
    const auto rings = [&]() -> const std::vector<SealRing>& {
        ++asked;
        return seals;
    };
    std::vector<OcrLine> lines{labelLine("销售方章）", 200.0), labelLine("销售方（盖章）", 200.0)};
    mendSealLabels(lines, rings);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(lines[0].text, "销售方：（章）");
    ASSERT_EQ(lines[0].words.size(), 1u);
    EXPECT_EQ(lines[0].words[0].text, "销售方：（章）");
    EXPECT_DOUBLE_EQ(lines[0].words[0].width, 200.0);
    EXPECT_EQ(lines[1].text, "销售方（盖章）");
    EXPECT_EQ(lines[1].words.size(), 2u);

    // The party alone: at the ring it is the label, short of it as read.
    lines = {labelLine("销售方：", 200.0), labelLine("销售方：", 150.0)};
    mendSealLabels(lines, rings);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(lines[0].text, "销售方：（章）");
    EXPECT_EQ(lines[1].text, "销售方：");
}

} // namespace
} // namespace doc::convert
