#include "doc-convert-core/planning/document_layout_planner.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace doc::convert
