/*
 * Turns cell candidates, which may overlap or reach past the table, into a grid where cells don't
 * share slots. Candidates are tagged with their position and then compete for the slots their
 * indices claim. The slots each cell wins are cut into rectangles, which come out sorted in
 * reading order. The line helpers decide whether measured row and column lines can set the boxes,
 * and the clustering and sorting functions at the end work on their own. Nothing is kept between
 * calls.
 */
#include "doc-convert-core/table/table_grid.h"

#include "doc-convert-core/table/table_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace doc::convert {

namespace {

// Stands in for the coverage of a slot that a cell claims by its indices while its box misses it,
// so the claim holds until a cell with real overlap comes.
constexpr double kEmptyCoverage = 0.000001;
// Coverages closer than this are a tie, so rounding noise does not pick the owner.
constexpr double kCoverageEpsilon = 1e-9;

// Three columns need four lines; 0, 10, 10, 30 has four but is refused, as its second spacing is
// 0.
bool usableLines(const std::vector<double>& lines, int count)
{
    return count >= 1 && lines.size() == static_cast<std::size_t>(count) + 1 && !lineSpacings(lines).empty();
}

// Edges of the grid's rows or columns: the lines when usable, else an even
// division of the region's extent.
std::vector<double> gridEdges(const std::vector<double>& lines, bool usable, double start, double extent, int count)
{
    if (usable) {
        return lines;
    }
    std::vector<double> edges;
    edges.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        // A start of 10 and an extent of 90 over 3 columns give the edges 10, 40, 70, 100.
        edges.push_back(start + extent * i / count);
    }
    return edges;
}

// Spans below 1 count as 1, and the product is widened to 64 bits first so that large spans cannot
// overflow it.
int64_t spanArea(const TableGridCell& cell)
{
    return static_cast<int64_t>(std::max(cell.rowSpan, 1)) * std::max(cell.colSpan, 1);
}

// The limit itself is allowed, because the results also serve as exclusive ends of ranges.
int clampIndex(int64_t value, int limit)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, limit));
}

// The owner is an index into the input cells, -1 while the slot is unclaimed; the coverage is that
// owner's and is what the next claimant must beat.
struct Slot {
    int owner = -1;
    double coverage = 0.0;
};

struct SlotIndex {
    int row = 0;
    int col = 0;
};

} // namespace

std::vector<double> lineSpacings(const std::vector<double>& lines)
{
    std::vector<double> spacings;
    if (lines.size() < 2) {
        return spacings;
    }
    spacings.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const double spacing = lines[i] - lines[i - 1];
        // One bad spacing discards the whole list, since a shorter one would no longer match the
        // rows or columns by index.
        if (!(spacing > 0.0) || !std::isfinite(spacing)) {
            return {};
        }
        spacings.push_back(spacing);
    }
    return spacings;
}

TableGridResult resolveTableGrid(const std::vector<TableCellCandidate>& candidates, int rows, int cols,
                                 const Box& region, const std::vector<double>& columnLines,
                                 const std::vector<double>& rowLines)
{
    std::vector<TableGridCell> cells;
    cells.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const TableCellCandidate& candidate = candidates[i];
        cells.push_back({candidate.row, candidate.col, candidate.rowSpan, candidate.colSpan, candidate.x, candidate.y,
                         candidate.width, candidate.height, static_cast<int>(i)});
    }
    return buildTableGrid(cells, rows, cols, region, columnLines, rowLines);
}

TableGridResult buildTableGrid(const std::vector<TableGridCell>& cells, int rows, int cols, const Box& region,
                               const std::vector<double>& columnLines, const std::vector<double>& rowLines)
{
    TableGridResult result;
    result.rows = rows;
    result.cols = cols;
    // A grid beyond any real table is declined rather than allocated.
    if (rows < 1 || cols < 1 || cells.empty() || static_cast<int64_t>(rows) * cols > kMaxTableGridSlots) {
        // The counts are already set, so a declined grid shows by its empty cells, not by its rows
        // and cols.
        return result;
    }

    // The axes are judged apart: rows may follow their lines while columns fall back to an even
    // division.
    const bool rowLinesUsable = usableLines(rowLines, rows);
    const bool columnLinesUsable = usableLines(columnLines, cols);
    if (rowLinesUsable) {
        result.rowHeights = lineSpacings(rowLines);
    }
    if (columnLinesUsable) {
        result.columnWidths = lineSpacings(columnLines);
    }
    // Both edge lists hold one entry more than there are columns or rows, which the r + 1 and c +
    // 1 lookups below rely on.
    const std::vector<double> xEdges = gridEdges(columnLines, columnLinesUsable, region.x, region.width, cols);
    const std::vector<double> yEdges = gridEdges(rowLines, rowLinesUsable, region.y, region.height, rows);

    const auto slotAt = [cols](int r, int c) { return static_cast<std::size_t>(r) * cols + c; };
    std::vector<Slot> slots(static_cast<std::size_t>(rows) * cols);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TableGridCell& cell = cells[i];
        const int r0 = clampIndex(cell.row, rows);
        // The sum is made in 64 bits and cut to the grid: row 2 with span 3 in a grid of 4 rows
        // claims rows 2 and 3. A cell wholly outside gets an empty range and drops out of the
        // result.
        const int r1 = clampIndex(static_cast<int64_t>(cell.row) + std::max(cell.rowSpan, 1), rows);
        const int c0 = clampIndex(cell.col, cols);
        const int c1 = clampIndex(static_cast<int64_t>(cell.col) + std::max(cell.colSpan, 1), cols);
        for (int r = r0; r < r1; ++r) {
            const double top = yEdges[r];
            const double sh = std::max(yEdges[r + 1] - top, 1.0);
            for (int c = c0; c < c1; ++c) {
                const double left = xEdges[c];
                const double sw = std::max(xEdges[c + 1] - left, 1.0);
                const double area = std::max(sw * sh, 1.0);
                const double overlapW = std::min(left + sw, cell.x + cell.width) - std::max(left, cell.x);
                const double overlapH = std::min(top + sh, cell.y + cell.height) - std::max(top, cell.y);
                // Both overlaps must be positive on their own, or two negative ones would multiply
                // into a false coverage. A box over the left half of a 100 by 20 slot gives 50 *
                // 20 / 2000 = 0.5.
                double coverage = overlapW > 0.0 && overlapH > 0.0 ? overlapW * overlapH / area : 0.0;
                if (!(coverage > 0.0)) {
                    coverage = kEmptyCoverage;
                }

                Slot& slot = slots[slotAt(r, c)];
                bool take = slot.owner < 0;
                if (!take) {
                    if (coverage > slot.coverage + kCoverageEpsilon) {
                        take = true;
                    } else if (slot.coverage > coverage + kCoverageEpsilon) {
                        take = false;
                    } else {
                        // On a tie the smaller span wins, so a 1x1 cell keeps its slot against a
                        // 2x2 cell covering it equally. With equal spans the earlier cell stays.
                        take = spanArea(cell) < spanArea(cells[static_cast<std::size_t>(slot.owner)]);
                    }
                }
                if (take) {
                    slot.owner = static_cast<int>(i);
                    slot.coverage = coverage;
                }
            }
        }
    }

    // The slots each cell won, gathered in row order, which the cutting into segments below
    // depends on.
    std::vector<std::vector<SlotIndex>> kept(cells.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const Slot& slot = slots[slotAt(r, c)];
            if (slot.owner >= 0) {
                kept[static_cast<std::size_t>(slot.owner)].push_back({r, c});
            }
        }
    }

    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Slots come row by row with ascending columns, so runs of
        // consecutive columns are the row segments in order.
        struct Rectangle {
            int row = 0;
            int col = 0;
            int rowSpan = 1;
            int colSpan = 1;
        };
        std::vector<Rectangle> rectangles;
        const std::vector<SlotIndex>& owned = kept[i];
        for (std::size_t s = 0; s < owned.size();) {
            std::size_t end = s + 1;
            while (end < owned.size() && owned[end].row == owned[s].row && owned[end].col == owned[end - 1].col + 1) {
                ++end;
            }
            const int row = owned[s].row;
            const int firstCol = owned[s].col;
            const int endCol = owned[end - 1].col + 1;
            if (!rectangles.empty()) {
                Rectangle& last = rectangles.back();
                // A segment extends the latest rectangle only when it lies directly under it with
                // the same columns. A 3x3 cell that lost its bottom right slot becomes a 2x3
                // rectangle and a 1x2 one below.
                if (last.row + last.rowSpan == row && last.col == firstCol && last.col + last.colSpan == endCol) {
                    ++last.rowSpan;
                    s = end;
                    continue;
                }
            }
            rectangles.push_back({row, firstCol, 1, endCol - firstCol});
            s = end;
        }

        for (const Rectangle& rectangle : rectangles) {
            TableGridCell cell = cells[i];
            cell.row = rectangle.row;
            cell.col = rectangle.col;
            cell.rowSpan = rectangle.rowSpan;
            cell.colSpan = rectangle.colSpan;
            // One usable axis is enough to redraw the box on both, the other taking its even
            // edges. With neither, each piece keeps the full box of its source cell.
            if (columnLinesUsable || rowLinesUsable) {
                const double left = xEdges[rectangle.col];
                const double right = xEdges[rectangle.col + rectangle.colSpan];
                const double top = yEdges[rectangle.row];
                const double bottom = yEdges[rectangle.row + rectangle.rowSpan];
                cell.x = left;
                cell.y = top;
                cell.width = std::max(right - left, 1.0);
                cell.height = std::max(bottom - top, 1.0);
            }
            result.cells.push_back(cell);
        }
    }

    // Rectangles were made cell by cell, so the grid order is set here. No two start on the same
    // slot, as a slot has one owner.
    std::sort(result.cells.begin(), result.cells.end(), [](const TableGridCell& a, const TableGridCell& b) {
        if (a.row != b.row) {
            return a.row < b.row;
        }
        if (a.col != b.col) {
            return a.col < b.col;
        }
        return a.sourceIndex < b.sourceIndex;
    });
    return result;
}

// The source index is not carried over: positions in this list follow the grid, not the original
// candidates.
std::vector<TableCellCandidate> gridCellsToCandidates(const TableGridResult& grid)
{
    std::vector<TableCellCandidate> candidates;
    candidates.reserve(grid.cells.size());
    for (const TableGridCell& cell : grid.cells) {
        candidates.push_back({cell.x, cell.y, cell.width, cell.height, cell.row, cell.col, cell.rowSpan, cell.colSpan});
    }
    return candidates;
}

std::vector<double> clusterLinePositions(std::vector<double> values, double tolerance)
{
    // Positions that are not numbers have no place on a line.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    std::vector<double> lines;
    if (values.empty()) {
        return lines;
    }
    std::sort(values.begin(), values.end());
    double sum = values.front();
    double count = 1.0;
    double mean = sum;
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double value = values[i];
        // Comparing with the mean rather than the previous value stops a chain of close values
        // from growing into one line. With tolerance 2, the values 10, 11, 13, 14 give 10.5 and
        // 13.5, since 13 is 2.5 from the mean 10.5.
        if (std::fabs(value - mean) <= tolerance) {
            sum += value;
            count += 1.0;
            mean = sum / count;
        } else {
            lines.push_back(mean);
            sum = value;
            count = 1.0;
            mean = value;
        }
    }
    // The last group is still open when the loop ends.
    lines.push_back(mean);
    return lines;
}

void sortCandidatesByGrid(std::vector<TableCellCandidate>& candidates)
{
    // The stable sort keeps candidates with the same row and col in their incoming order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const TableCellCandidate& a, const TableCellCandidate& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
}

} // namespace doc::convert
