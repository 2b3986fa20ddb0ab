/*
 * Feeds made-up single-line fragments to reconstructParagraphs and checks which of them end up in
 * one paragraph, in what order, and whether the line breaks stay. Fragments are described by
 * position, size, role and text, turned into paragraphs of one line, and passed on with the
 * region's size. The larger tests are tables of cases, so a new rule is mostly a new row.
 * Coordinates carry the meaning: changing a number can move a case to another rule without a
 * compile error.
 */
#include "doc-convert-core/planning/paragraph_reconstruction.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

// Filled by position, so the order of the fields is part of every case. A case that sets a text
// must spell out the role before it, and one that sets a height must also give text and
// confidence.
struct Fragment {
    double x;
    double y;
    double width;
    int role = 1;
    std::string text = "text";
    double confidence = 0.9;
    // With tops 50 apart, a height of 40 leaves a gap of 10 between two lines.
    double height = 40.0;
};

// One single-line fragment, as page analysis hands it over.
Paragraph fragment(const Fragment& f)
{
    Paragraph paragraph;
    paragraph.role = f.role;
    paragraph.confidence = f.confidence;
    paragraph.bbox = {f.x, f.y, f.width, f.height};
    // The paragraph and its line share one box, and the line holds a single word with the same
    // text. The confidence under test is the paragraph's; the line and word keep the fixed values
    // of the helper.
    const OcrLine line = testing::plannedLine(f.text, {f.x, f.y, f.width, f.height}, testing::plannedStyle());
    paragraph.lines.push_back(line);
    return paragraph;
}

// A width of 0 stands for an unknown region width, which one case below relies on.
std::vector<Paragraph> reconstruct(const std::vector<Fragment>& fragments, int width)
{
    std::vector<Paragraph> input;
    for (const Fragment& f : fragments) {
        input.push_back(fragment(f));
    }
    return reconstructParagraphs(std::move(input), {width, 2000});
}

// Each case gives the line count and the break flag of the resulting paragraphs in reading order,
// so a wrong merge, a wrong split and a wrong order of differently sized paragraphs all show up.
TEST(ParagraphReconstructionTest, MergesAndBreaksAsTheGeometryShows)
{
    struct Case {
        const char* name;
        int width;
        std::vector<Fragment> fragments;
        // Line count and kept line breaks of every resulting paragraph.
        std::vector<std::size_t> lines;
        // Must be as long as the list of line counts, because both are read with the same index
        // and only the other one is checked against the result.
        std::vector<bool> keepsBreaks;
    };
    // Spacing example: tops at 100 and 150 leave 10 between the lines and they merge, while 150
    // followed by 250 leaves 60, more than the height of 40, and parts them. In the indent case
    // the lines all end at 900 (140 + 760, 100 + 800), so only the left edge tells them apart.
    const Case cases[] = {
        {"full lines one pitch apart flow as one paragraph",
         1000, {{100, 100, 800}, {100, 150, 800}}, {2}, {false}},
        {"given out of order, they are read top to bottom",
         1000, {{100, 150, 800}, {100, 100, 800}}, {2}, {false}},
        {"side by side on one row they stay apart",
         1000, {{100, 100, 300}, {600, 100, 300}}, {1, 1}, {false, false}},
        {"a title neither merges nor absorbs",
         1000, {{100, 100, 800, 2}, {100, 150, 800}, {100, 200, 800, 6}}, {1, 1, 1}, {false, false, false}},
        {"a caption continues a body paragraph",
         1000, {{100, 100, 800}, {100, 150, 800, 8}}, {2}, {false}},
        {"an indented line after a paragraph that returned to the edge starts anew",
         1000, {{140, 100, 760}, {100, 150, 800}, {140, 200, 760}}, {2, 1}, {false, false}},
        {"a full line after a short last line starts anew",
         1000, {{100, 100, 800}, {100, 150, 300}, {100, 200, 800}}, {2, 1}, {false, false}},
        {"a gap of more than a line parts paragraphs",
         1000, {{100, 100, 800}, {100, 150, 800}, {100, 250, 800}}, {2, 1}, {false, false}},
        {"without a region width multi-line paragraphs keep their breaks",
         0, {{100, 100, 800}, {100, 150, 800}}, {2}, {true}},
        {"short lines keep their breaks, and a short last line closes its paragraph",
         1000, {{100, 100, 200}, {100, 150, 220}, {100, 200, 180}}, {2, 1}, {true, false}},
        {"field lines, each opening with its label, keep their breaks",
         1000,
         {{100, 100, 800, 1, "名称：合肥鼎盛餐饮管理有限责任公司"},
          {100, 150, 800, 1, "统一社会信用代码/纳税人识别号：91QRXEJ2FUPP2TQ8J9"}},
         {2},
         {true}},
        {"so do an English invoice's, a label closing an abbreviation among them",
         1000,
         {{100, 100, 800, 1, "Invoice No.: INV-2026-0457"}, {100, 150, 800, 1, "Invoice Date: December 21, 2026"},
          {100, 200, 800, 1, "Due Date: January 20, 2027"}},
         {3},
         {true}},
        {"a stop inside a label's words is prose",
         1000,
         {{100, 100, 800, 1, "We met Mr. Lee: he agreed"}, {100, 150, 800, 1, "to ship the parts in May"},
          {100, 200, 800, 1, "Note: prices are net"}},
         {3},
         {false}},
        {"a prose line that happens to open with a label still flows",
         1000, {{100, 100, 800, 1, "注：本表所列为年度数据"}, {100, 150, 800, 1, "各项均按当年价格计算"}}, {2}, {false}},
        {"so do three, the last two without labels",
         1000,
         {{100, 100, 800, 1, "注：本表所列为年度数据"}, {100, 150, 800, 1, "各项均按当年价格计算"},
          {100, 200, 800, 1, "其中部分数据为初步统计"}},
         {3},
         {false}},
        {"a receipt's totals keep their breaks over its closing words",
         1000,
         {{100, 100, 800, 1, "合计: 129.05"}, {100, 150, 800, 1, "实收：150.00"}, {100, 200, 800, 1, "找零：20.95"},
          {100, 250, 800, 1, "谢谢惠顾，欢迎再次光临"}},
         {4},
         {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Paragraph> result = reconstruct(c.fragments, c.width);
        // Has to stop the test on a mismatch, since the loop below indexes the expected lists by
        // the result's size.
        ASSERT_EQ(result.size(), c.lines.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].lines.size(), c.lines[i]) << i;
            EXPECT_EQ(result[i].preserveLineBreaks, c.keepsBreaks[i]) << i;
        }
    }
}

// A row's fields in type of other heights, their tops up to six pixels
// apart, read left to right.
TEST(ParagraphReconstructionTest, FieldsOfOneRowInTypeOfOtherHeightsReadLeftToRight)
{
    // The tops are 126, 124 and 130, so sorting by top alone would put "Terms" first. The left
    // edges 237, 755 and 1128 give the expected order.
    const std::vector<Paragraph> result = reconstruct({{237, 126, 451, 3, "Invoice No.", 0.9, 31},
                                                      {1128, 124, 343, 3, "Terms", 0.9, 41},
                                                      {755, 130, 309, 3, "Date", 0.9, 28}},
                                                     1600);
    // Texts are gathered across paragraphs, so the test fixes the reading order but not how the
    // fields are grouped.
    std::vector<std::string> texts;
    for (const Paragraph& paragraph : result) {
        for (const OcrLine& line : paragraph.lines) {
            texts.push_back(line.text);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Invoice No.", "Date", "Terms"}));
}

TEST(ParagraphReconstructionTest, MergedParagraphKeepsItsRoleAndTheLowerConfidence)
{
    const std::vector<Paragraph> merged = reconstruct({{100, 100, 800, 1, "a", 0.9}, {100, 150, 800, 8, "b", 0.6}}, 1000);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].role, 1);
    EXPECT_DOUBLE_EQ(merged[0].confidence, 0.6);
    EXPECT_DOUBLE_EQ(merged[0].bbox.height, 90.0);

    // An earlier paragraph without a measured confidence takes the later one.
    const std::vector<Paragraph> unmeasured = reconstruct({{100, 100, 800, 1, "a", 0.0}, {100, 150, 800, 1, "b", 0.7}}, 1000);
    ASSERT_EQ(unmeasured.size(), 1u);
    // A plain minimum would give 0.0 here; zero counts as not measured, not as the lowest value.
    EXPECT_DOUBLE_EQ(unmeasured[0].confidence, 0.7);
}

// The space goes to the front of the second line, and the first line stays as it was. No space is
// added after a hyphen or a URL's slash, nor where either side of the break is Chinese.
TEST(ParagraphReconstructionTest, FlowingLinesGiveLatinTextTheSpaceTheLineBreakStoodFor)
{
    struct Case {
        std::string first;
        std::string second;
        std::string joined;
    };
    const Case cases[] = {
        {"hello", "world", " world"},
        {"total 12", "34 units", " 34 units"},
        {"in October.", "Each", " Each"},
        {"(see below),", "and 3", " and 3"},
        {"well-", "known", "known"},
        {"https://example.org/", "docs", "docs"},
        {"结束。", "Next", "Next"},
        {"中文", "文字", "文字"},
        {"word", "中文", "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        const std::vector<Paragraph> result =
            reconstruct({{100, 100, 800, 1, c.first}, {100, 150, 800, 1, c.second}}, 1000);
        ASSERT_EQ(result.size(), 1u);
        // The added space only matters in a paragraph that flows; with kept breaks the line break
        // itself would still part the words.
        ASSERT_FALSE(result[0].preserveLineBreaks);
        EXPECT_EQ(result[0].lines[0].text, c.first);
        EXPECT_EQ(result[0].lines[1].text, c.joined);
        // The text is held twice, in the line and in its word, and both copies must get the space
        // or they would disagree.
        EXPECT_EQ(result[0].lines[1].words.front().text, c.joined);
    }
}

TEST(ParagraphReconstructionTest, FewerThanTwoFragmentsComeBackUntouched)
{
    EXPECT_TRUE(reconstructParagraphs({}, {1000, 1000}).empty());
    Paragraph single = fragment({100, 100, 800});
    // Single-line results in the table above come out with this flag false, so a true that
    // survives shows the paragraph was passed through and not rebuilt.
    single.preserveLineBreaks = true;
    const std::vector<Paragraph> result = reconstructParagraphs({single}, {1000, 1000});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(result[0].preserveLineBreaks);
    EXPECT_EQ(result[0].lines[0].text, "text");
}

} // namespace
} // namespace doc::convert
