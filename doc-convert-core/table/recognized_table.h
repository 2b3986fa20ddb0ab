#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/planning/table_layout_plan.h"
#include "doc-convert-core/typography/text_style.h"

#include <string>
#include <vector>

namespace doc::convert {

// One side of a cell's frame.
struct CellBorder {
    int style = 1; // 0 none, 1 single, 2 dashed
    double lineWidth = 1.0;
    std::string color = "808080";
};

struct TableCell {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    std::string text;
    Box bbox;
    TextStyle style;
    int alignment = 0;         // 0 left, 1 centre, 2 right, 3 justified
    int verticalAlignment = 0; // 0 top, 1 centre, 2 bottom
    double lineSpacingPx = 0.0;
    MarginsPx marginsPx;
    std::string fillColor;
    CellBorder borderTop;
    CellBorder borderRight;
    CellBorder borderBottom;
    CellBorder borderLeft;
    double confidence = 0.0;
    // Page coordinates; each line carries one word run with the line's text.
    std::vector<OcrLine> lines;
};

struct RecognizedTable {
    Box bbox;
    int rows = 0;
    int cols = 0;
    std::vector<double> rowHeights;
    std::vector<double> columnWidths;
    std::vector<TableCell> cells;
    TableLayoutPlan planned;
    std::string recognizerTag;
    double confidence = 0.0;
    // Radians the table stands turned on the page (read straightened): its
    // cells' boxes are each straight about their own centres, so the table
    // covers its cells and not the box round them.
    double turn = 0.0;
};

} // namespace doc::convert
