/*
 * Checks how candidate cells claim the slots of a table grid, and how loose line positions become
 * usable grid lines. The main cases feed resolveTableGrid candidates with both a pixel box and a
 * slot claim, so the two can disagree and the tests show which one decides. Placement is compared
 * as plain integers, and boxes are compared separately with and without line lists. The rest
 * covers the helpers around the grid: conversion back to candidates, clustering, spacings and
 * sorting.
 */
#include "doc-convert-core/table/table_grid.h"
#include "doc-convert-core/table/table_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// The integer part of a grid cell, with a defaulted comparison so whole lists can be compared at
// once. sourceIndex is the position of the winning candidate in the input list.
struct ClaimedSlot {
    int row, col, rowSpan, colSpan, sourceIndex;
    bool operator==(const ClaimedSlot&) const = default;
};

// Keeps the order of grid.cells, so an expected list fixes the order of the result as well as its
// content.
std::vector<ClaimedSlot> placementsOf(const TableGridResult& grid)
{
    std::vector<ClaimedSlot> placed;
    for (const TableGridCell& c : grid.cells) {
        placed.push_back({c.row, c.col, c.rowSpan, c.colSpan, c.sourceIndex});
    }
    return placed;
}

// Failure text only: a cell at row 0, column 1 spanning two columns from candidate 0 prints as
// "(0,1 1x2 #0)".
std::string describe(const std::vector<ClaimedSlot>& cells)
{
    std::string text;
    for (const ClaimedSlot& c : cells) {
        text += "(" + std::to_string(c.row) + "," + std::to_string(c.col) + " " + std::to_string(c.rowSpan) + "x" +
                std::to_string(c.colSpan) + " #" + std::to_string(c.sourceIndex) + ")";
    }
    return text;
}

// A 100 x 100 region at (0, 0): with 2 x 2 slots, each slot is 50 x 50.
const Box kRegion{0, 0, 100, 100};

// The box and the slot are independent arguments, so a case can claim a slot that its box covers
// only partly or not at all.
TableCellCandidate boxCell(double x, double y, double w, double h, int row, int col, int rowSpan = 1, int colSpan = 1)
{
    return {x, y, w, h, row, col, rowSpan, colSpan};
}

TEST(TableGridTest, SlotClaims)
{
    struct Case {
        const char* name;
        std::vector<TableCellCandidate> candidates;
        int rows, cols;
        std::vector<ClaimedSlot> expected;
    };
    // In the 2 x 2 cases a slot is 50 x 50, so a 20 x 50 box covers 40 % of slot (0, 0) and loses
    // to a full one. Where a wide cell and a single one both cover (0, 0) fully, the smaller span
    // takes it and the wide cell keeps only (0, 1). Row -3 with a span of 2 ends at row -2, still
    // outside, and the surviving cell keeps index 2 of the unfiltered list.
    const std::vector<Case> cases = {
        {"no cells", {}, 2, 2, {}},
        {"no rows", {boxCell(0, 0, 50, 50, 0, 0)}, 0, 2, {}},
        {"outside the grid", {boxCell(0, 0, 50, 50, 2, 0), boxCell(0, 0, 50, 50, -3, 0, 2, 1), boxCell(0, 0, 50, 50, 0, 0)},
         2, 2, {{0, 0, 1, 1, 2}}},
        {"the better cover wins",
         {boxCell(0, 0, 20, 50, 0, 0), boxCell(0, 0, 50, 50, 0, 0)}, 2, 2, {{0, 0, 1, 1, 1}}},
        {"equal cover: the smaller span wins",
         {boxCell(0, 0, 100, 50, 0, 0, 1, 2), boxCell(0, 0, 50, 50, 0, 0)}, 2, 2, {{0, 0, 1, 1, 1}, {0, 1, 1, 1, 0}}},
        {"equal cover and span: the first keeps it",
         {boxCell(0, 0, 50, 50, 0, 0), boxCell(0, 0, 50, 50, 0, 0)}, 2, 2, {{0, 0, 1, 1, 0}}},
        {"a span reaches slots its box misses",
         {boxCell(0, 0, 50, 50, 0, 0, 2, 1)}, 2, 2, {{0, 0, 2, 1, 0}}},
        // The 2 x 2 cell loses (0, 1) to a cell covering it fully and splits in two.
        {"split by a lost slot",
         {boxCell(0, 0, 100, 60, 0, 0, 2, 2), boxCell(50, 0, 50, 50, 0, 1)}, 2, 2,
         {{0, 0, 1, 1, 0}, {0, 1, 1, 1, 1}, {1, 0, 1, 2, 0}}},
        // Rows 0 and 2 kept, row 1 lost: one cell per block.
        {"separate blocks",
         {boxCell(0, 0, 50, 99, 0, 0, 3, 1), boxCell(0, 100.0 / 3, 50, 100.0 / 3, 1, 0)}, 3, 2,
         {{0, 0, 1, 1, 0}, {1, 0, 1, 1, 1}, {2, 0, 1, 1, 0}}},
        {"spans below 1 count as 1", {boxCell(0, 0, 50, 50, 0, 0, 0, -2)}, 2, 2, {{0, 0, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        const TableGridResult grid = resolveTableGrid(c.candidates, c.rows, c.cols, kRegion, {}, {});
        EXPECT_EQ(grid.rows, c.rows) << c.name;
        EXPECT_EQ(grid.cols, c.cols) << c.name;
        EXPECT_EQ(placementsOf(grid), c.expected) << c.name << ": " << describe(placementsOf(grid));
        EXPECT_TRUE(grid.rowHeights.empty()) << c.name;
        EXPECT_TRUE(grid.columnWidths.empty()) << c.name;
    }
}

// Lines replace a candidate's own box only when their list is usable, and each axis is judged by
// itself.
TEST(TableGridTest, BoxesFollowUsableLines)
{
    const std::vector<TableCellCandidate> candidates{boxCell(3, 4, 40, 40, 0, 0), boxCell(60, 60, 30, 30, 1, 1)};
    const std::vector<double> columns{0, 30, 100};
    const std::vector<double> rows{0, 50, 100};

    // No lines: boxes stay as given.
    TableGridResult grid = resolveTableGrid(candidates, 2, 2, kRegion, {}, {});
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_DOUBLE_EQ(grid.cells[0].x, 3);
    EXPECT_DOUBLE_EQ(grid.cells[0].width, 40);

    // Both line lists usable.
    grid = resolveTableGrid(candidates, 2, 2, kRegion, columns, rows);
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_EQ(grid.columnWidths, (std::vector<double>{30, 70}));
    EXPECT_EQ(grid.rowHeights, (std::vector<double>{50, 50}));
    EXPECT_DOUBLE_EQ(grid.cells[1].x, 30);
    EXPECT_DOUBLE_EQ(grid.cells[1].width, 70);
    EXPECT_DOUBLE_EQ(grid.cells[1].y, 50);

    // Only the column lines usable: y and height come from the even division.
    const Box region{0, 10, 100, 200};
    // The row lines repeat 50, a step of zero, so they are dropped. The region's height of 200
    // over 2 rows gives 100 a row, starting at its top of 10.
    grid = resolveTableGrid(candidates, 2, 2, region, columns, {0, 50, 50});
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_TRUE(grid.rowHeights.empty());
    EXPECT_DOUBLE_EQ(grid.cells[0].x, 0);
    EXPECT_DOUBLE_EQ(grid.cells[0].width, 30);
    EXPECT_DOUBLE_EQ(grid.cells[0].y, 10);
    EXPECT_DOUBLE_EQ(grid.cells[0].height, 100);

    // Lines of the wrong count or with a bad step are ignored as a whole.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two columns need exactly three finite, rising lines. The lists fail in turn by being too
    // short, too long, repeated, falling, not a number and infinite.
    const std::vector<std::vector<double>> unusable{
        {0, 100}, {0, 30, 60, 100}, {0, 30, 30}, {0, 60, 30}, {0, nan, 100}, {0, 30, std::numeric_limits<double>::infinity()}};
    for (const auto& lines : unusable) {
        grid = resolveTableGrid(candidates, 2, 2, kRegion, lines, {});
        EXPECT_TRUE(grid.columnWidths.empty()) << lines.size();
        ASSERT_EQ(grid.cells.size(), 2u);
        EXPECT_DOUBLE_EQ(grid.cells[0].x, 3) << lines.size();
    }
}

TEST(TableGridTest, OversizedGridIsDeclined)
{
    const std::vector<TableCellCandidate> candidates{boxCell(0, 0, 10, 10, 0, 0)};
    // The root is cut to an integer and raised by one, so side x side is just over the slot limit
    // whatever that limit is.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(kMaxTableGridSlots))) + 1;
    const TableGridResult grid = resolveTableGrid(candidates, side, side, kRegion, {}, {});
    EXPECT_TRUE(grid.cells.empty());
    // A declined grid still reports the size asked for; only its cells are missing.
    EXPECT_EQ(grid.rows, side);
}

TEST(TableGridTest, GridCellsBecomeCandidates)
{
    TableGridResult grid;
    // The values all differ, so two fields swapped in the conversion would show.
    grid.cells.push_back({1, 2, 3, 4, 5.0, 6.0, 7.0, 8.0, 9});
    const std::vector<TableCellCandidate> candidates = gridCellsToCandidates(grid);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].row, 1);
    EXPECT_EQ(candidates[0].col, 2);
    EXPECT_EQ(candidates[0].rowSpan, 3);
    EXPECT_EQ(candidates[0].colSpan, 4);
    EXPECT_DOUBLE_EQ(candidates[0].x, 5.0);
    EXPECT_DOUBLE_EQ(candidates[0].height, 8.0);
}

TEST(TableLineClusterTest, RunningMeanClusters)
{
    struct Case {
        std::vector<double> values;
        double tolerance;
        std::vector<double> lines;
    };
    // Values are sorted, then each is held against the mean of the current cluster. 10 and 14 give
    // 12; 18 is 6 away, over the tolerance of 5, so it starts a new line although it is only 4
    // from 14. A distance equal to the tolerance still joins, as 0 and 5 do, and a NaN is left out
    // of the mean.
    const std::vector<Case> cases = {
        {{10, 14, 18, 30}, 5, {12, 18, 30}},
        {{15, 0, 10, 5}, 5, {2.5, 12.5}},
        {{0, 5}, 5, {2.5}},
        {{}, 5, {}},
        {{7, std::numeric_limits<double>::quiet_NaN(), 9}, 5, {8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clusterLinePositions(c.values, c.tolerance), c.lines);
    }
    EXPECT_TRUE(lineSpacings({5}).empty());
    EXPECT_EQ(lineSpacings({0, 2, 5}), (std::vector<double>{2, 3}));
    // One step that does not rise empties the whole result, not just that spacing.
    EXPECT_TRUE(lineSpacings({0, 2, 2}).empty());
}

TEST(TableLineClusterTest, CandidatesSortByRowThenColumn)
{
    std::vector<TableCellCandidate> candidates{boxCell(0, 0, 1, 1, 1, 0), boxCell(1, 0, 1, 1, 0, 2), boxCell(2, 0, 1, 1, 0, 1),
                                               boxCell(3, 0, 1, 1, 0, 1)};
    // The two candidates at (0, 1) have x 2 and 3 and must stay in that order: the sort is stable.
    sortCandidatesByGrid(candidates);
    EXPECT_DOUBLE_EQ(candidates[0].x, 2);
    EXPECT_DOUBLE_EQ(candidates[1].x, 3);
    EXPECT_DOUBLE_EQ(candidates[2].x, 1);
    EXPECT_DOUBLE_EQ(candidates[3].x, 0);
}

} // namespace
} // namespace doc::convert
