/*
 * Checks the overflow estimate for text that flows over a page in Word. A synthetic page goes
 * through planDocumentLayout first, and validateWordFlow then judges the planned document. The
 * page's flag, the count of risky pages, the failure text and the capacity ratio must all tell the
 * same story for a page that fits and for one that does not.
 */
#include "doc-convert-core/planning/document_layout_planner.h"
#include "doc-convert-core/planning/word_flow_validation.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace doc::convert {
namespace {

// An A4 page at 300 dpi holding `count` planned body lines of 12 pt, each
// its own paragraph, 50 px apart; boxes start over at the top after 60 rows
// so that every box stays on the page.
DocumentAnalysis pageOfLines(int count)
{
    PageAnalysis page;
    page.width = 2480;
    page.height = 3508;
    // The point sizes restate the pixel sizes at 300 dpi: 2480 / 300 * 72 = 595.2 and 3508 / 300 *
    // 72 = 841.92.
    page.widthPt = 595.2;
    page.heightPt = 841.92;
    page.dpiX = 300.0;
    page.dpiY = 300.0;
    for (int i = 0; i < count; ++i) {
        Paragraph paragraph;
        paragraph.role = 1;
        paragraph.style = testing::plannedStyle(12.0);
        const OcrLine line = testing::plannedLine("Line " + std::to_string(i) + " of the body text set at twelve points",
                                                  {240.0, 240.0 + 50.0 * (i % 60), 1500.0, 50.0}, paragraph.style);
        paragraph.bbox = {line.x, line.y, line.width, line.height};
        paragraph.lines.push_back(line);
        page.paragraphs.push_back(paragraph);
    }
    DocumentAnalysis document;
    document.pages.push_back(page);
    return document;
}

TEST(WordFlowValidationTest, CapacityOfAnA4PageOfTwelvePointLines)
{
    struct Case {
        int lines;
        bool overflow;
    };
    // Even set solid, 80 lines of 12 pt need 960 pt, more than the page's 841.92 pt, while 40
    // lines need 480 pt and leave room for margins and line spacing.
    const Case cases[] = {{40, false}, {80, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        DocumentAnalysis document = pageOfLines(c.lines);
        ASSERT_TRUE(planDocumentLayout(&document).ok());
        const WordFlowValidation flow = validateWordFlow(document);
        ASSERT_EQ(flow.pageCount, 1);
        ASSERT_EQ(flow.pages.size(), 1u);
        EXPECT_EQ(flow.pages.front().overflowRisk, c.overflow);
        EXPECT_EQ(flow.overflowRiskPageCount, c.overflow ? 1 : 0);
        const bool reported = std::find(flow.failures.begin(), flow.failures.end(),
                                        "flow content exceeds source page capacity") != flow.failures.end();
        EXPECT_EQ(reported, c.overflow);
        EXPECT_EQ(flow.maxCapacityRatio > 1.0, c.overflow) << flow.maxCapacityRatio;
    }
    EXPECT_EQ(validateWordFlow(DocumentAnalysis{}).pageCount, 0);
}

} // namespace
} // namespace doc::convert
