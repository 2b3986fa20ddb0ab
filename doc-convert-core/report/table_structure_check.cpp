#include "doc-convert-core/report/table_structure_check.h"

#include "doc-convert-core/core/number_checks.h"
#include "doc-convert-core/report/quality_check_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace doc::convert {

namespace {

TableStructureCheck checkTable(const RecognizedTable& table, int pageIndex, int tableIndex, double required)
{
    TableStructureCheck check;
    check.pageIndex = pageIndex;
    check.tableIndex = tableIndex;
    check.rows = table.rows;
    check.cols = table.cols;
    const std::string label = "page " + std::to_string(pageIndex) + " table " + std::to_string(tableIndex);
    const auto add = [&](const std::string& text) { appendUniqueMessage(check.failures, label + text); };
    if (table.rows < 1 || table.cols < 1) {
        add(" has invalid row or column count");
        return check;
    }

    const int64_t slots = int64_t(table.rows) * table.cols;
    check.declaredCellSlots = static_cast<int>(std::min<int64_t>(slots, std::numeric_limits<int>::max()));
    const auto cols = static_cast<std::size_t>(table.cols);
    std::vector<uint8_t> occupied(static_cast<std::size_t>(slots), 0);
    std::set<std::pair<int, int>> anchors;
    for (const TableCell& cell : table.cells) {
        if (cell.rowSpan < 1 || cell.colSpan < 1) {
            ++check.invalidSpanCellCount;
            continue;
        }
        if (cell.row < 0 || cell.col < 0 || int64_t(cell.row) + cell.rowSpan > table.rows ||
            int64_t(cell.col) + cell.colSpan > table.cols) {
            ++check.outOfBoundsCellCount;
            continue;
        }
        if (!anchors.insert({cell.row, cell.col}).second) {
            ++check.duplicateAnchorCount;
        }
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r) {
            for (int c = cell.col; c < cell.col + cell.colSpan; ++c) {
                uint8_t& slot = occupied[static_cast<std::size_t>(r) * cols + static_cast<std::size_t>(c)];
                if (slot != 0) {
                    ++check.duplicateSlotCount;
                } else {
                    slot = 1;
                    ++check.occupiedCellSlots;
                }
            }
        }
    }

    check.cellCoverageRatio =
        check.declaredCellSlots < 1 ? 0.0 : double(check.occupiedCellSlots) / double(check.declaredCellSlots);
    if (required > check.cellCoverageRatio + 1e-9) {
        add(" cell coverage " + formatFixed4(check.cellCoverageRatio) + " is below required " + formatFixed4(required));
    }
    if (check.invalidSpanCellCount > 0) {
        add(" contains cells with invalid rowSpan/colSpan");
    }
    if (check.outOfBoundsCellCount > 0) {
        add(" contains cells outside declared table bounds");
    }
    if (check.duplicateAnchorCount > 0 || check.duplicateSlotCount > 0) {
        add(" contains overlapping or duplicate cells");
    }
    check.missingRowHeightCount = std::max(0, table.rows - static_cast<int>(std::min<std::size_t>(
                                                               table.rowHeights.size(), std::size_t(table.rows))));
    check.missingColumnWidthCount = std::max(0, table.cols - static_cast<int>(std::min<std::size_t>(
                                                                 table.columnWidths.size(), std::size_t(table.cols))));
    if (check.missingRowHeightCount > 0) {
        add(" is missing row height evidence");
    }
    if (check.missingColumnWidthCount > 0) {
        add(" is missing column width evidence");
    }
    if (!positiveFinite(table.bbox.width) || !positiveFinite(table.bbox.height)) {
        add(" is missing table geometry");
    }
    return check;
}

} // namespace

TableStructureReport checkTableStructure(const DocumentAnalysis& document, const double& requiredCellCoverageRatio)
{
    TableStructureReport report;
    double coverageSum = 0.0;
    for (const PageAnalysis& page : document.pages) {
        for (std::size_t t = 0; t < page.tables.size(); ++t) {
            TableStructureCheck check =
                checkTable(page.tables[t], page.pageIndex, static_cast<int>(t), requiredCellCoverageRatio);
            report.minCellCoverageRatio = report.tableCount == 0
                                              ? check.cellCoverageRatio
                                              : std::min(report.minCellCoverageRatio, check.cellCoverageRatio);
            ++report.tableCount;
            coverageSum += check.cellCoverageRatio;
            if (!check.failures.empty()) {
                ++report.failedTableCount;
                for (const std::string& message : check.failures) {
                    appendUniqueMessage(report.failures, message);
                }
            }
            report.tables.push_back(std::move(check));
        }
    }
    report.averageCellCoverageRatio = report.tableCount == 0 ? 0.0 : coverageSum / report.tableCount;
    return report;
}

} // namespace doc::convert
