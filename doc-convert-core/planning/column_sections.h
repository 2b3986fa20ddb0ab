#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/planning/column_split.h"

#include <vector>

namespace doc::convert {

// A paragraph or table placed against the gutter.
struct PlacedBlock {
    int32_t kind = FlowBlockParagraph;
    std::size_t index = 0;
    Box box;
    int side = ColumnSpanning;
};

// What planColumnSections hands to appendColumnBand.
struct ColumnPlanContext {
    std::vector<PlacedBlock> blocks;
    Box contentBox;
    ColumnSplit split;
    std::vector<WordSection> sections;
};

// Divides a page with a gutter into full-width sections (content that spans
// both columns) and two-column sections between them. False, leaving the
// page unchanged, when the regions do not fit that scheme or no section
// ends up with two columns.
bool planColumnSections(PageAnalysis& page, const ColumnSplit& split);

// Appends at most one section for the column blocks whose centres lie
// strictly inside (top, bottom); false when only one column holds blocks
// inside the detected column band.
bool appendColumnBand(ColumnPlanContext& context, double top, double bottom);

// On positioned pages: the single-word paragraphs of each printed row, left
// to right inside every column.
void orderFrameRowsByX(PageAnalysis& page);

} // namespace doc::convert
