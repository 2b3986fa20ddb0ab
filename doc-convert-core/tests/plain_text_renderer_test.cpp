/*
 * Renders small planned documents to plain text and compares the whole string, so separators count
 * as much as words. Pages come from the shared planning helpers, which record each paragraph or
 * table in the page's flow blocks; the renderer follows those blocks. The tests cover joining
 * lines, page headers with tables, and the failure when the flow blocks do not fit the page.
 */
#include "doc-convert-core/office/plain_text_renderer.h"

#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

using testing::addBody;
using testing::plannedPage;
using testing::plannedParagraph;

// The helper keeps line breaks by default, so the flag is set again here and lines flow unless a
// case asks otherwise.
Paragraph lines(const std::vector<std::string>& texts, bool preserveLineBreaks = false)
{
    Paragraph paragraph = plannedParagraph(1, {100, 100, 500, 60}, texts);
    paragraph.preserveLineBreaks = preserveLineBreaks;
    return paragraph;
}

TEST(PlainTextRendererTest, ParagraphLinesJoinAsTheirScriptWants)
{
    struct Case {
        const char* name;
        Paragraph paragraph;
        std::string expected;
    };
    // The first line has no text of its own but two words, which are read without a space between
    // them: "12" and "34" give "1234", then a space and "x" from the next line.
    Paragraph fromWords = lines({"", "x"});
    fromWords.lines[0].words.resize(2);
    fromWords.lines[0].words[0].text = "12";
    fromWords.lines[0].words[1].text = "34";
    // What the next line starts with matters: "中文" before "abc" still gets a space. A space
    // already at the end of a line is not doubled.
    const Case cases[] = {
        {"Latin lines get a space", lines({"abc", "def"}), "abc def"},
        {"CJK lines join directly", lines({"第一行", "第二行"}), "第一行第二行"},
        {"only a line starting with CJK joins directly", lines({"中文", "abc"}), "中文 abc"},
        {"a line ending in a space", lines({"abc ", "def"}), "abc def"},
        {"kept line breaks", lines({"abc", "def"}, true), "abc\ndef"},
        {"empty lines are skipped", lines({"", "abc", "", "def"}), "abc def"},
        {"a line without text reads its words", fromWords, "1234 x"},
    };
    for (const Case& c : cases) {
        DocumentAnalysis document;
        document.pages.push_back(plannedPage(0));
        addBody(document.pages[0], c.paragraph);
        const TextRenderResult result = renderPlainText(document, true);
        EXPECT_TRUE(result.status.ok()) << c.name;
        EXPECT_EQ(result.text, c.expected) << c.name;
    }
}

TEST(PlainTextRendererTest, PagesBlocksTablesAndHeaders)
{
    // The page indexes are 0, 1 and 7, yet the last header says page 3: headers count the position
    // in the document. The middle page is empty and gets no header but still counts.
    DocumentAnalysis document;
    document.pages.push_back(plannedPage(0));
    document.pages.push_back(plannedPage(1));
    document.pages.push_back(plannedPage(7));
    addBody(document.pages[0], lines({"Title"}));
    addBody(document.pages[0], lines({"Body", "text"}));
    document.pages[0].flowBlocks.push_back({2, 0}); // ignored
    // Two cells claim row 1, column 2, and the first, "b", wins. Cells not listed leave their
    // tabs, so both rows have two.
    testing::addTable(document.pages[2], testing::plannedTable({0, 0, 300, 60}, 2, 3,
                                                               {{0, 0, 1, 1, "a"}, {1, 2, 1, 1, "b"}, {1, 2, 1, 1, "c"}}));
    const std::string table = "a\t\t\n\t\tb";
    EXPECT_EQ(renderPlainText(document, true).text,
              "===== 第 1 页 =====\nTitle\n\nBody text\n\n===== 第 3 页 =====\n" + table);
    EXPECT_EQ(renderPlainText(document, false).text, "Title\n\nBody text\n\n" + table);

    document.pages.erase(document.pages.begin());
    EXPECT_EQ(renderPlainText(document, true).text, "===== 第 2 页 =====\n" + table);
    // One page is left, so the header goes even though headers are requested.
    document.pages.erase(document.pages.begin());
    EXPECT_EQ(renderPlainText(document, true).text, table);
    EXPECT_EQ(renderPlainText(DocumentAnalysis{}, true).text, "");
}

// The first page is sound in each case, so the empty text shows that nothing already rendered is
// handed out with the error.
TEST(PlainTextRendererTest, UnplannedFlowsFailTheWholeText)
{
    struct Case {
        const char* name;
        FlowBlock block;
        bool clearFlow;
        const char* message;
    };
    // The second page holds one paragraph and no tables, so paragraph index 1 and table index 0
    // are the first invalid ones. Content without flow blocks is an error, unlike the empty page
    // in the test above.
    const Case cases[] = {
        {"no flow blocks", {}, true, "text render requires planned page flow blocks"},
        {"paragraph index at the count", {FlowBlockParagraph, 1}, false, "text render paragraph flow index is out of range"},
        {"table index at the count", {FlowBlockTable, 0}, false, "text render table flow index is out of range"},
    };
    for (const Case& c : cases) {
        DocumentAnalysis document;
        document.pages.push_back(plannedPage(0));
        document.pages.push_back(plannedPage(1));
        addBody(document.pages[0], lines({"rendered first"}));
        addBody(document.pages[1], lines({"x"}));
        if (c.clearFlow) {
            document.pages[1].flowBlocks.clear();
        } else {
            document.pages[1].flowBlocks.push_back(c.block);
        }
        const TextRenderResult result = renderPlainText(document, true);
        EXPECT_EQ(result.status.code, 1) << c.name;
        EXPECT_EQ(result.status.message, c.message) << c.name;
        EXPECT_EQ(result.text, "") << c.name;
    }
}

} // namespace
} // namespace doc::convert
