#pragma once

#include "doc-convert-core/core/document_analysis.h"

#include <string>
#include <vector>

namespace doc::convert {

struct TableStructureCheck {
    int pageIndex = 0;
    int tableIndex = 0;
    int rows = 0;
    int cols = 0;
    int declaredCellSlots = 0;
    int occupiedCellSlots = 0;
    int duplicateSlotCount = 0;
    int duplicateAnchorCount = 0;
    int outOfBoundsCellCount = 0;
    int invalidSpanCellCount = 0;
    int missingRowHeightCount = 0;
    int missingColumnWidthCount = 0;
    double cellCoverageRatio = 0.0;
    std::vector<std::string> failures;
};

struct TableStructureReport {
    int tableCount = 0;
    int failedTableCount = 0;
    double minCellCoverageRatio = 0.0;
    double averageCellCoverageRatio = 0.0;
    std::vector<TableStructureCheck> tables;
    // Every distinct message of all tables, in order of first occurrence.
    std::vector<std::string> failures;
};

// Checks that every table's cell grid can be written as an editable table:
// slots covered once, valid spans inside the grid, a planned height per row
// and width per column, and a box with a size.
TableStructureReport checkTableStructure(const DocumentAnalysis& document, const double& requiredCellCoverageRatio);

} // namespace doc::convert
