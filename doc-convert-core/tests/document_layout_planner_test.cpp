#include "doc-convert-core/planning/document_layout_planner.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::convert {
namespace {

Paragraph paragraphAt(int role, double x, double y, double width, const std::string& text, double confidence = 0.9)
{
    Paragraph paragraph;
    paragraph.role = role;
    paragraph.confidence = confidence;
    paragraph.style = testing::plannedStyle();
    const OcrLine line = testing::plannedLine(text, {x, y, width, 40.0}, paragraph.style);
    paragraph.lines.push_back(line);
    paragraph.bbox = {x, y, width, 40.0};
    return paragraph;
}

// A portrait page at 150 dpi: two body paragraphs, a table between them,
// and a footer row of a left text, a centred note and a page number.
DocumentAnalysis footedPage()
{
    PageAnalysis page;
    page.pageIndex = 3;
    page.width = 1240;
    page.height = 1754;
    page.dpiX = page.dpiY = 150.0;
    page.paragraphs.push_back(paragraphAt(1, 150, 200, 900, "First body paragraph"));
    page.paragraphs.push_back(paragraphAt(7, 1000, 1660, 60, "3", 0.8));
    page.paragraphs.push_back(paragraphAt(1, 150, 700, 900, "Second body paragraph"));
    page.paragraphs.push_back(paragraphAt(6, 150, 1662, 300, "Company report", 0.7));
    page.paragraphs.push_back(paragraphAt(6, 520, 1658, 200, "Draft", 0.95));
    RecognizedTable table;
    table.bbox = {150, 350, 900, 200};
    table.rows = 2;
    table.cols = 2;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            TableCell cell;
            cell.row = r;
            cell.col = c;
            cell.rowSpan = cell.colSpan = 1;
            cell.text = "cell";
            cell.bbox = {150.0 + 450 * c, 350.0 + 100 * r, 450, 100};
            table.cells.push_back(cell);
        }
    }
    page.tables.push_back(table);
    DocumentAnalysis document;
    document.pages.push_back(page);
    return document;
}

TEST(DocumentLayoutPlannerTest, NullDocumentIsRefused)
{
    const Status status = planDocumentLayout(nullptr);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(status.message, "document layout output is null");
}

TEST(DocumentLayoutPlannerTest, PlansGeometryFlowAndFooterRows)
{
    DocumentAnalysis document = footedPage();
    ASSERT_TRUE(planDocumentLayout(&document).ok());
    const PageAnalysis& page = document.pages.front();

    EXPECT_GT(page.layoutScore, 0.0);
    EXPECT_FALSE(page.landscape);
    // Footers bring the bottom margin down to 2 % of the height.
    EXPECT_DOUBLE_EQ(page.marginsPx.bottomPx, 0.02 * 1754);
    for (const double side : {page.marginsPx.leftPx, page.marginsPx.rightPx}) {
        EXPECT_GE(side, 0.02 * 1240);
        EXPECT_LE(side, 0.4 * 1240);
    }
    EXPECT_DOUBLE_EQ(page.headerDistancePx, 0.25 * 150.0);

    // Body paragraphs and the table flow top to bottom; footers stay out.
    ASSERT_EQ(page.flowBlocks.size(), 3u);
    EXPECT_EQ(page.flowBlocks[0].kind, FlowBlockParagraph);
    EXPECT_EQ(page.flowBlocks[0].index, 0u);
    EXPECT_EQ(page.flowBlocks[1].kind, FlowBlockTable);
    EXPECT_EQ(page.flowBlocks[2].index, 2u);

    // One visual footer row, left to right, its tops within 4 px read as one
    // line; the last member ends at a right tab stop.
    ASSERT_EQ(page.footerOrder.size(), 3u);
    EXPECT_EQ(page.footerOrder[0], 3u);
    EXPECT_EQ(page.footerOrder[1], 4u);
    EXPECT_EQ(page.footerOrder[2], 1u);
    ASSERT_EQ(page.footerRows.size(), 1u);
    const FooterRow& row = page.footerRows.front();
    ASSERT_EQ(row.paragraphIndexes.size(), 3u);
    EXPECT_EQ(row.paragraphIndexes[0], 3u);
    EXPECT_EQ(row.paragraphIndexes[2], 1u);
    EXPECT_DOUBLE_EQ(row.confidence, 0.7);
    ASSERT_EQ(row.items.size(), 3u);
    EXPECT_DOUBLE_EQ(row.items[0].tabStopPx, 0.0);
    EXPECT_EQ(row.items[2].alignment, AlignRight);
    EXPECT_DOUBLE_EQ(row.items[2].tabStopPx, 1060.0 - 150.0);

    // Table plans are fixed and complete.
    const RecognizedTable& table = page.tables.front();
    EXPECT_TRUE(table.planned.fixedLayout);
    EXPECT_TRUE(table.planned.exactRowHeights);
    EXPECT_EQ(table.rowHeights.size(), 2u);
    EXPECT_EQ(table.columnWidths.size(), 2u);
    EXPECT_EQ(table.cells.front().style.fontFamily, "SimSun");
}

// The flow's paragraphs and tables by their first line's text, "table" for a
// table.
std::vector<std::string> flowTexts(const PageAnalysis& page)
{
    std::vector<std::string> texts;
    for (const FlowBlock& block : page.flowBlocks) {
        texts.push_back(block.kind == FlowBlockParagraph ? page.paragraphs[block.index].lines.front().text : "table");
    }
    return texts;
}

// A two-column page (columns at x 150..590 and 650..1090) read as one flow:
// each band between blocks that span the gutter is read down the left column
// and then down the right one, not row by row across both.
TEST(DocumentLayoutPlannerTest, TwoColumnsAreReadColumnByColumn)
{
    const auto body = [](double x, double y, int rows, const std::string& name) {
        std::vector<std::string> lines;
        for (int i = 0; i < rows; ++i) {
            lines.push_back(name + " row " + std::to_string(i + 1));
        }
        return testing::plannedParagraph(1, {x, y, 440, 40.0 * rows}, lines);
    };
    PageAnalysis page;
    page.width = 1240;
    page.height = 1754;
    page.dpiX = page.dpiY = 150.0;
    page.paragraphs = {testing::plannedParagraph(2, {150, 100, 940, 50}, {"Title"}),
                       body(650, 200, 3, "right one"),
                       body(150, 200, 3, "left one"),
                       body(150, 360, 3, "left two"),
                       testing::plannedParagraph(3, {650, 360, 300, 40}, {"Right heading"}),
                       body(650, 410, 3, "right two"),
                       body(150, 900, 3, "left three"),
                       body(650, 900, 2, "right three"),
                       body(650, 1000, 3, "right four")};
    // A line the OCR ran on across the gutter; the rest of its paragraph is
    // the left column's.
    Paragraph ranOn = body(150, 1020, 3, "left four");
    ranOn.lines.front().width = 700;
    ranOn.bbox.width = 700;
    page.paragraphs.push_back(ranOn);
    page.tables.push_back(testing::plannedTable({150, 600, 940, 240}, 2, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    page.paragraphs.push_back(testing::plannedParagraph(6, {150, 1660, 300, 30}, {"Footer"}));
    DocumentAnalysis document;
    document.pages.push_back(page);
    ASSERT_TRUE(planDocumentLayout(&document).ok());
    EXPECT_EQ(flowTexts(document.pages.front()),
              (std::vector<std::string>{"Title", "left one row 1", "left two row 1", "right one row 1", "Right heading",
                                        "right two row 1", "table", "left three row 1", "left four row 1",
                                        "right three row 1", "right four row 1"}));
    // Read in one flow, the right column's paragraphs are laid out against
    // their column, not the page: flush left, not right-aligned half a page in.
    for (const std::size_t right : {1u, 5u}) {
        const Paragraph& planned = document.pages.front().paragraphs[right];
        EXPECT_EQ(planned.alignment, AlignLeft) << planned.lines.front().text;
        EXPECT_LT(planned.leftIndentPx, 40.0) << planned.lines.front().text;
    }

    // One column keeps the order from the top down.
    DocumentAnalysis single;
    single.pages.push_back(page);
    single.pages.front().paragraphs.resize(4);
    single.pages.front().paragraphs[1] = body(150, 560, 3, "lower");
    single.pages.front().tables.clear();
    ASSERT_TRUE(planDocumentLayout(&single).ok());
    EXPECT_EQ(flowTexts(single.pages.front()),
              (std::vector<std::string>{"Title", "left one row 1", "left two row 1", "lower row 1"}));
}

TEST(DocumentLayoutPlannerTest, ReplanningGivesTheSamePlan)
{
    DocumentAnalysis once = footedPage();
    ASSERT_TRUE(planDocumentLayout(&once).ok());
    DocumentAnalysis twice = once;
    ASSERT_TRUE(planDocumentLayout(&twice).ok());
    const PageAnalysis& a = once.pages.front();
    const PageAnalysis& b = twice.pages.front();
    EXPECT_EQ(a.flowBlocks.size(), b.flowBlocks.size());
    EXPECT_EQ(a.footerRows.size(), b.footerRows.size());
    EXPECT_DOUBLE_EQ(a.marginsPx.topPx, b.marginsPx.topPx);
    EXPECT_DOUBLE_EQ(a.marginsPx.leftPx, b.marginsPx.leftPx);
    for (std::size_t i = 0; i < a.paragraphs.size(); ++i) {
        EXPECT_DOUBLE_EQ(a.paragraphs[i].style.fontSizePt, b.paragraphs[i].style.fontSizePt) << i;
    }
}

// A table printed in one size is measured in several (figures and Latin
// letters stand shorter than Chinese characters): it is set in one, while a
// cell far off its median keeps its own size.
TEST(DocumentLayoutPlannerTest, TableSetInOneSizeKeepsOne)
{
    struct Case {
        const char* text;
        double measuredPt;
        double plannedPt;
    };
    const std::vector<Case> cases{{"项目名称", 10.5, 10.5}, {"金额", 10.5, 10.5}, {"合计", 10.5, 10.5},
                                  {"税额", 10.5, 10.5},     {"单价", 10.5, 10.5}, {"2632.71", 8.5, 10.5},
                                  {"7", 7.5, 10.5},         {"注", 5.0, 5.0}};
    DocumentAnalysis document = footedPage();
    RecognizedTable& table = document.pages.front().tables.front();
    table.cols = 4;
    table.cells.clear();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TableCell cell;
        cell.row = static_cast<int>(i / 4);
        cell.col = static_cast<int>(i % 4);
        cell.rowSpan = cell.colSpan = 1;
        cell.text = cases[i].text;
        cell.bbox = {150.0 + 225 * cell.col, 350.0 + 100 * cell.row, 225, 100};
        cell.style = testing::plannedStyle(cases[i].measuredPt);
        cell.lines.push_back(testing::plannedLine(cell.text, cell.bbox, cell.style));
        table.cells.push_back(cell);
    }
    ASSERT_TRUE(planDocumentLayout(&document).ok());
    const RecognizedTable& planned = document.pages.front().tables.front();
    ASSERT_EQ(planned.cells.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TableCell& cell = planned.cells[i];
        EXPECT_DOUBLE_EQ(cell.style.fontSizePt, cases[i].plannedPt) << cases[i].text;
        ASSERT_FALSE(cell.lines.empty());
        for (const OcrWord& word : cell.lines.front().words) {
            EXPECT_DOUBLE_EQ(word.style.fontSizePt, cases[i].plannedPt) << cases[i].text;
        }
    }
}

} // namespace
} // namespace doc::convert
