#pragma once

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/table_cell_candidate.h"

#include <vector>

namespace doc::convert {

// A cell as the grid resolution sees it; sourceIndex is the position of the
// candidate it came from, kept by every cell made from that candidate.
struct TableGridCell {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double height = 1.0;
    int sourceIndex = 0;
};

struct TableGridResult {
    int rows = 0;
    int cols = 0;
    std::vector<double> rowHeights;
    std::vector<double> columnWidths;
    // Sorted by row, then col, then sourceIndex.
    std::vector<TableGridCell> cells;
};

// Makes a consistent grid of the candidates: every slot belongs to at most
// one cell (the one covering most of it), each cell becomes the rectangles of
// the slots it keeps, and boxes follow the grid lines when those are usable
// (cols + 1 column lines, rows + 1 row lines, strictly increasing).
TableGridResult resolveTableGrid(const std::vector<TableCellCandidate>& candidates, int rows, int cols,
                                 const Box& region, const std::vector<double>& columnLines,
                                 const std::vector<double>& rowLines);

TableGridResult buildTableGrid(const std::vector<TableGridCell>& cells, int rows, int cols, const Box& region,
                               const std::vector<double>& columnLines, const std::vector<double>& rowLines);

// Distances between neighbouring lines; empty for fewer than two lines or as
// soon as one distance is not a positive finite number.
std::vector<double> lineSpacings(const std::vector<double>& lines);

std::vector<TableCellCandidate> gridCellsToCandidates(const TableGridResult& grid);

// Groups coordinates into lines: a value joins the open group while it lies
// within the tolerance of the group's running mean. Ascending group means.
std::vector<double> clusterLinePositions(std::vector<double> values, double tolerance);

// Orders candidates by row, then col.
void sortCandidatesByGrid(std::vector<TableCellCandidate>& candidates);

} // namespace doc::convert
