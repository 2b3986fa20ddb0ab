#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/status.h"

#include <string>
#include <vector>

namespace doc::convert {

// The formatting of a recognised table cell, copied as one block.
struct TableCellFormat {
    TextStyle style;
    int alignment = AlignLeft;
    int verticalAlignment = AlignTop;
    double lineSpacingPx = 0.0;
    MarginsPx marginsPx;
    std::string fillColor;
    CellBorder borderTop;
    CellBorder borderRight;
    CellBorder borderBottom;
    CellBorder borderLeft;
};

struct WorksheetCellPlan {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    std::string text;
    TableCellFormat format;
    double confidence = 0.0;
};

// One worksheet made from one recognised table, with a form's text around
// it as rows of their own.
struct WorksheetPlan {
    std::string name;
    int rows = 0;
    int cols = 0;
    // In widths of the standard digit, one per column.
    std::vector<double> columnWidths;
    // In points, one per row.
    std::vector<double> rowHeights;
    // In the table's cell order, neither filtered nor clipped.
    std::vector<WorksheetCellPlan> cells;
    SheetPrintSetup printSetup;
};

// One sheet per exported table, pages in order, tables in page order; a
// form page without a table gives one sheet of its text.
using WorkbookPlan = std::vector<WorksheetPlan>;

// Plans one worksheet per table with at least one row and one column: the
// sheet name, column widths from the measured widths and the cell texts, row
// heights from the line counts, the cells and the table's print setup. On a
// page that reads as a form, its text outside the tables joins the sheets
// in reading order, each field's label and value in cells side by side.
// Fails with a message for the user when the document holds nothing to put
// on a sheet.
Status planWorkbook(const DocumentAnalysis& document, WorkbookPlan* plan);

} // namespace doc::convert
