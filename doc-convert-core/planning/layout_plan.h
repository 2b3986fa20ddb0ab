#pragma once

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/planning/table_layout_plan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace doc::convert {

// Stored as plain ints in the plan records; values outside these read as
// paragraph, left and top.
enum FlowBlockKind : int32_t {
    FlowBlockParagraph = 0,
    FlowBlockTable = 1,
};

enum HorizontalAlignment : int32_t {
    AlignLeft = 0,
    AlignCenter = 1,
    AlignRight = 2,
    AlignJustified = 3,
};

enum VerticalAlignment : int32_t {
    AlignTop = 0,
    AlignMiddle = 1,
    AlignBottom = 2,
};

// One entry of a page's planned flow: a paragraph or a table, by index.
struct FlowBlock {
    int32_t kind = FlowBlockParagraph;
    std::size_t index = 0;
};

// One tab-stop item of a footer row.
struct FooterRowItem {
    std::size_t paragraphIndex = 0;
    // From the x of the row's box; 0 for the first item.
    double tabStopPx = 0.0;
    int32_t alignment = AlignLeft;
};

// Footer paragraphs that share one visual line, left to right.
struct FooterRow {
    std::vector<std::size_t> paragraphIndexes;
    // One per entry of paragraphIndexes, in the same order.
    std::vector<FooterRowItem> items;
    Box bbox;
    double confidence = 0.0;
};

struct WordColumn {
    Box bbox;
    // The column's share of the page flow, in emission order.
    std::vector<FlowBlock> flowBlocks;
};

// A band of a Word page: one full-width column or two columns.
struct WordSection {
    Box bbox;
    std::vector<WordColumn> columns;
};

// The page-level plan; zero or empty until the page is planned.
struct PageLayoutPlan {
    MarginsPx marginsPx;
    Box contentBoxPx;
    double headerDistancePx = 0.0;
    double footerDistancePx = 0.0;
    bool landscape = false;
    // Greater than 0 on every planned page.
    double layoutScore = 0.0;
    // Body paragraphs and tables in reading order; footers are not in it.
    std::vector<FlowBlock> flowBlocks;
    // Footer and page-number paragraphs, top to bottom.
    std::vector<std::size_t> footerOrder;
    std::vector<FooterRow> footerRows;
    // The Word column plan of a two-column page; empty otherwise.
    std::vector<WordSection> wordSections;
    // The page is written as page-anchored Word text frames.
    bool positionedLayout = false;
};

// The plan of one paragraph; lengths of 0 mean none.
struct ParagraphLayoutPlan {
    int32_t alignment = AlignLeft;
    double firstLineIndentPx = 0.0;
    double hangingIndentPx = 0.0;
    double leftIndentPx = 0.0;
    double rightIndentPx = 0.0;
    // An exact line pitch; 0 leaves the pitch to the writer.
    double lineSpacingPx = 0.0;
    double spaceBeforePx = 0.0;
    double spaceAfterPx = 0.0;
    // Left tab stops from the left margin, one before each line after the
    // first: the lines are then items of one row, a tab apart.
    std::vector<double> tabStopsPx;
};

// The report texts of the alignments: "left", "center", "right",
// "justified" and "top", "center", "bottom"; other values read as the first.
const char* horizontalAlignmentName(int alignment);
const char* verticalAlignmentName(int alignment);

} // namespace doc::convert
