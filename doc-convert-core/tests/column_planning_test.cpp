/*
 * Checks how a page is recognised as two columns, how lines and paragraphs are cut at the gutter
 * between them, and how the page is then divided into sections of one or two columns. The fixtures
 * build pages from bare line boxes in pixels, so the expected edges can be worked out by hand. A
 * split found by detectColumnSplit is the input to both the cutting and the section planning,
 * which is why those tests obtain one first.
 */
#include "doc-convert-core/planning/column_sections.h"
#include "doc-convert-core/planning/column_split.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// The height is fixed at 40, so rows set 50 px apart leave a 10 px gap and never overlap
// vertically.
OcrLine lineAt(double x, double y, double width, const std::string& text = "text")
{
    return testing::plannedLine(text, {x, y, width, 40.0}, testing::plannedStyle());
}

// Needs at least one line, because the box starts from the first one and front() on an empty
// vector is undefined. The loop then grows that box into the union of all the lines.
Paragraph paragraphOf(int role, std::vector<OcrLine> lines)
{
    Paragraph paragraph;
    paragraph.role = role;
    paragraph.lines = std::move(lines);
    Box box = {paragraph.lines.front().x, paragraph.lines.front().y, paragraph.lines.front().width, 40.0};
    for (const OcrLine& line : paragraph.lines) {
        // Both far edges are taken before x and y move, since they are derived from the old
        // origin. Lines at 100..450 and 550..900 give right = 900, then x = 100 and width = 800.
        const double right = std::max(box.x + box.width, line.x + line.width);
        const double bottom = std::max(box.y + box.height, line.y + line.height);
        box.x = std::min(box.x, line.x);
        box.y = std::min(box.y, line.y);
        box.width = right - box.x;
        box.height = bottom - box.y;
    }
    paragraph.bbox = box;
    return paragraph;
}

// A 1000 × 1400 px page with `rows` body lines in each of two columns
// (x 100..450 and 550..900), one paragraph per column, starting at `top`.
PageAnalysis twoColumnPage(int rows, double top = 100.0)
{
    PageAnalysis page;
    page.width = 1000;
    page.height = 1400;
    page.dpiX = page.dpiY = 150.0;
    std::vector<OcrLine> left;
    std::vector<OcrLine> right;
    for (int i = 0; i < rows; ++i) {
        left.push_back(lineAt(100, top + 50.0 * i, 350));
        right.push_back(lineAt(550, top + 50.0 * i, 350));
    }
    // The left column goes in first: the tests address it as paragraphs[0] and the right one as
    // paragraphs[1].
    page.paragraphs.push_back(paragraphOf(1, left));
    page.paragraphs.push_back(paragraphOf(1, right));
    return page;
}

TEST(ColumnSplitTest, FindsTheGutterBetweenBodyColumns)
{
    const ColumnSplit split = detectColumnSplit(twoColumnPage(3));
    ASSERT_TRUE(split.found);
    // The gutter runs from the left lines' end, 100 + 350 = 450, to the right lines' start at 550.
    // The band ends with the third row: 100 + 2 * 50 + 40 = 240.
    EXPECT_DOUBLE_EQ(split.gutterLeftPx, 450.0);
    EXPECT_DOUBLE_EQ(split.gutterRightPx, 550.0);
    EXPECT_DOUBLE_EQ(split.bandTopPx, 100.0);
    EXPECT_DOUBLE_EQ(split.bandBottomPx, 240.0);

    struct Case {
        const char* name;
        PageAnalysis page;
        bool found;
    };
    // Each page is altered through cases.back(), so a case's changes must come before the next
    // push_back.
    std::vector<Case> cases;
    cases.push_back({"two lines a side are too little evidence", twoColumnPage(2), false});
    cases.push_back({"a body line without width spoils the page", twoColumnPage(3), false});
    cases.back().page.paragraphs[0].lines[1].width = 0.0;
    // The columns start at 200 here to leave room for the full-width line at 100..140.
    cases.push_back({"a full-width body line above counts for neither side", twoColumnPage(3, 200.0), true});
    cases.back().page.paragraphs.insert(cases.back().page.paragraphs.begin(), paragraphOf(1, {lineAt(100, 100, 800)}));
    cases.push_back({"titles give no evidence", twoColumnPage(3), false});
    for (Paragraph& paragraph : cases.back().page.paragraphs) {
        paragraph.role = 2;
    }
    cases.push_back({"words reaching into the gutter from both sides close it", twoColumnPage(3), false});
    // The left word ends at 300 + 195 = 495 and the right one starts at 502, which leaves 7 px of
    // the 100 px gutter although the line boxes are unchanged.
    cases.back().page.paragraphs[0].lines[1].words.push_back({"x", 300, 150, 195, 40, {}, 0.9, {}});
    cases.back().page.paragraphs[1].lines[1].words.push_back({"y", 502, 150, 100, 40, {}, 0.9, {}});
    cases.push_back({"a side of amounts is a borderless table's figures", twoColumnPage(3), false});
    for (OcrLine& line : cases.back().page.paragraphs[1].lines) {
        line.text = "10  \u00a51,150.00  11,500.00";
    }
    // Two of the three lines begin with figures, but "20 pieces" also holds a word and the third
    // line is still "text".
    cases.push_back({"a side of words among figures is a column", twoColumnPage(3), true});
    cases.back().page.paragraphs[1].lines[0].text = "20 pieces";
    cases.back().page.paragraphs[1].lines[1].text = "2,380.00";
    cases.push_back({"lines side by side within a side are a table's cells", twoColumnPage(3), false});
    {
        std::vector<Paragraph>& paragraphs = cases.back().page.paragraphs;
        // Copied because the erase moves the right column into paragraphs[0]. The new cells span
        // 100..250 and 300..450, so the side keeps its outer edges and only its inner layout
        // differs.
        const std::vector<OcrLine> left = paragraphs[0].lines;
        paragraphs.erase(paragraphs.begin());
        for (const OcrLine& line : left) {
            paragraphs.push_back(paragraphOf(1, {lineAt(100, line.y, 150)}));
            paragraphs.push_back(paragraphOf(1, {lineAt(300, line.y, 150)}));
        }
    }
    cases.push_back({"a table with an unusable box spoils the page", twoColumnPage(3), false});
    cases.back().page.tables.emplace_back();
    // Ordered comparisons with NaN are false, so a plain size check could let such a width through
    // unnoticed.
    cases.back().page.tables.back().bbox = {100, 600, std::numeric_limits<double>::quiet_NaN(), 100};
    for (const Case& c : cases) {
        EXPECT_EQ(detectColumnSplit(c.page).found, c.found) << c.name;
    }
}

TEST(ColumnSplitTest, LinesAcrossTheGutterAreCutWordByWord)
{
    const ColumnSplit split = detectColumnSplit(twoColumnPage(3));
    ASSERT_TRUE(split.found);

    OcrLine line = lineAt(100, 300, 800);
    // The blank word covers exactly the gutter, 450..550, and ends up in neither half. The right
    // half starts at its own first word, 560, not at the gutter's edge.
    line.words = {{"left ", 100, 300, 150, 40, {}, 0.9, {}},
                  {"side", 260, 300, 190, 40, {}, 0.9, {}},
                  {" ", 450, 300, 100, 40, {}, 0.9, {}},
                  {"right", 560, 300, 300, 40, {}, 0.9, {}}};
    OcrLine left;
    OcrLine right;
    ASSERT_TRUE(splitLineAtGutter(line, split, left, right));
    EXPECT_EQ(left.text, "left side");
    EXPECT_EQ(right.text, "right");
    EXPECT_EQ(left.words.size(), 2u);
    EXPECT_DOUBLE_EQ(left.x + left.width, 450.0);
    EXPECT_DOUBLE_EQ(right.x, 560.0);

    // Visible text in the same place forbids the cut, and so does a line without words, which
    // offers no place to cut.
    line.words[2].text = "across";
    EXPECT_FALSE(splitLineAtGutter(line, split, left, right));
    line.words.clear();
    EXPECT_FALSE(splitLineAtGutter(line, split, left, right));

    // A paragraph with lines on both sides becomes two, left before right.
    PageAnalysis page = twoColumnPage(3);
    // The mixed paragraph's box spans 100..900, so the check on x = 550 shows that the right half
    // gets a box of its own.
    page.paragraphs.push_back(paragraphOf(1, {lineAt(100, 300, 350, "a"), lineAt(550, 350, 350, "b")}));
    splitParagraphsAtGutter(page, split);
    ASSERT_EQ(page.paragraphs.size(), 4u);
    EXPECT_EQ(page.paragraphs[2].lines.front().text, "a");
    EXPECT_EQ(page.paragraphs[3].lines.front().text, "b");
    EXPECT_DOUBLE_EQ(page.paragraphs[3].bbox.x, 550.0);
}

TEST(ColumnSectionsTest, SpanningContentDividesThePageIntoSections)
{
    // Two columns, a spanning title, two columns again, and a footer that
    // takes no part.
    PageAnalysis page = twoColumnPage(3);
    page.paragraphs.push_back(paragraphOf(2, {lineAt(100, 300, 800)}));
    page.paragraphs.push_back(paragraphOf(1, {lineAt(100, 400, 350), lineAt(100, 450, 350)}));
    page.paragraphs.push_back(paragraphOf(1, {lineAt(550, 400, 350), lineAt(550, 450, 350)}));
    page.paragraphs.push_back(paragraphOf(6, {lineAt(100, 1300, 800)}));
    // Detected with the title and footer already on the page, so neither may hide the gutter.
    const ColumnSplit split = detectColumnSplit(page);
    ASSERT_TRUE(split.found);
    ASSERT_TRUE(planColumnSections(page, split));
    ASSERT_EQ(page.wordSections.size(), 3u);
    const std::size_t columns[] = {2, 1, 2};
    for (std::size_t s = 0; s < 3; ++s) {
        ASSERT_EQ(page.wordSections[s].columns.size(), columns[s]) << s;
    }
    // A flow block's index is the paragraph's position in page.paragraphs: 0 and 1 are the upper
    // columns, 2 the title, 3 and 4 the lower columns.
    EXPECT_EQ(page.wordSections[0].columns[0].flowBlocks.front().index, 0u);
    EXPECT_EQ(page.wordSections[0].columns[1].flowBlocks.front().index, 1u);
    EXPECT_EQ(page.wordSections[1].columns[0].flowBlocks.front().index, 2u);
    EXPECT_EQ(page.wordSections[2].columns[0].flowBlocks.front().index, 3u);
    EXPECT_EQ(page.wordSections[2].columns[1].flowBlocks.front().index, 4u);

    struct Case {
        const char* name;
        Box picture;
        bool planned;
    };
    // Both pictures cover x 300..700 and so cross the gutter. The first lies at y 150..210 within
    // the band 100..240; the second ends at 20 + 80 = 100, just touching the band's top, which
    // still counts as above.
    const Case cases[] = {
        {"a picture across the gutter inside the column band", {300, 150, 400, 60}, false},
        {"the same picture above the band", {300, 20, 400, 80}, true},
    };
    for (const Case& c : cases) {
        PageAnalysis pictured = twoColumnPage(3);
        // Taken before the picture is added, so the outcome depends on the planning alone.
        const ColumnSplit s = detectColumnSplit(pictured);
        pictured.visualObjects.push_back({});
        pictured.visualObjects.back().bbox = c.picture;
        EXPECT_EQ(planColumnSections(pictured, s), c.planned) << c.name;
    }

    // A body paragraph beside a spanning one makes the page ambiguous.
    PageAnalysis overlapping = twoColumnPage(3);
    // At y 200..240 this line shares the third row's height with both columns, so no horizontal
    // cut can separate it from them.
    overlapping.paragraphs.push_back(paragraphOf(1, {lineAt(100, 200, 800)}));
    EXPECT_FALSE(planColumnSections(overlapping, split));
}

} // namespace
} // namespace doc::convert
