/*
 * Checks how completeTableTrackSizes fills in column widths and row heights that a table lacks.
 * The expected values show an order of sources: a complete list of the table stays, then complete
 * page features, then the boxes of cells that span one track, then an even share of the table's
 * box, and fixed sizes when there is no box. The last test runs a completed table through the
 * checks that planned documents must pass.
 */
#include "doc-convert-core/planning/table_track_sizes.h"

#include "doc-convert-core/office/word_plan_checks.h"
#include "doc-convert-core/report/table_structure_check.h"
#include "doc-convert-core/tests/planned_document.h"

#include <gtest/gtest.h>

namespace doc::convert {
namespace {

// A 3 x 3 table on a 300 x 90 box whose cells are 100 x 30, except column 2
// (80 wide) and row 2 (40 high).
RecognizedTable recognized()
{
    RecognizedTable table = testing::plannedTable({0, 0, 300, 90}, 3, 3, {});
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            TableCell cell;
            cell.row = r;
            cell.col = c;
            // The cells add up to 280 x 100, not to the table's 300 x 90, so a size taken from the
            // cells cannot be mistaken for a share of the box.
            cell.bbox = {100.0 * c, 30.0 * r, c == 2 ? 80.0 : 100.0, r == 2 ? 40.0 : 30.0};
            table.cells.push_back(cell);
        }
    }
    // A spanning cell tells nothing about one column.
    table.cells.push_back(table.cells[0]);
    // At 900 wide, this copy of the first cell would show at once in column 0 if spanning cells
    // were measured.
    table.cells.back().colSpan = 3;
    table.cells.back().bbox.width = 900;
    return table;
}

// Recognition measured only part of the grid; the page features (made from
// the table as it stands) repeat that part.
TEST(TableTrackSizesTest, PartlyMeasuredGridsAreCompleted)
{
    struct Case {
        const char* name;
        std::vector<double> widths;
        std::vector<double> heights;
        bool withFeatures;
        std::vector<double> expectedWidths;
        std::vector<double> expectedHeights;
    };
    // In the first case the features hold two widths for three columns and so cannot help: 110 and
    // 120 stay, and the third column takes 80 from its cells. With nothing measured, complete
    // features win over the cells, 95 against 100. A list longer than the grid is left alone as
    // well, here four widths for three columns.
    const Case cases[] = {
        {"two of three columns, one of three rows", {110, 120}, {33}, true, {110, 120, 80}, {33, 30, 40}},
        {"nothing measured, features complete", {}, {}, true, {95, 96, 97}, {31, 32, 33}},
        {"nothing measured, no features", {}, {}, false, {100, 100, 80}, {30, 30, 40}},
        {"complete lists stay", {1, 2, 3, 4}, {5, 6, 7}, true, {1, 2, 3, 4}, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        RecognizedTable table = recognized();
        table.columnWidths = c.widths;
        table.rowHeights = c.heights;
        TableFeatures features;
        features.columnWidthsPx = c.widths.empty() ? std::vector<double>{95, 96, 97} : c.widths;
        features.rowHeightsPx = c.heights.empty() ? std::vector<double>{31, 32, 33} : c.heights;
        completeTableTrackSizes(table, c.withFeatures ? &features : nullptr);
        EXPECT_EQ(table.columnWidths, c.expectedWidths) << c.name;
        EXPECT_EQ(table.rowHeights, c.expectedHeights) << c.name;
    }
}

TEST(TableTrackSizesTest, ColumnsWithoutSingleCellsShareTheBox)
{
    // The one cell covers the whole grid, so no track has a cell of its own: 300 / 3 gives 100 a
    // column and 90 / 2 gives 45 a row.
    RecognizedTable table = testing::plannedTable({0, 0, 300, 90}, 2, 3, {{0, 0, 2, 3, "all"}});
    table.columnWidths.clear();
    table.rowHeights.clear();
    completeTableTrackSizes(table, nullptr);
    EXPECT_EQ(table.columnWidths, (std::vector<double>{100, 100, 100}));
    EXPECT_EQ(table.rowHeights, (std::vector<double>{45, 45}));

    // The lists must be emptied again, since the first call completed them and complete lists stay
    // as they are.
    table.bbox = {};
    table.columnWidths.clear();
    table.rowHeights.clear();
    completeTableTrackSizes(table, nullptr);
    EXPECT_EQ(table.columnWidths, (std::vector<double>{72, 72, 72}));
    EXPECT_EQ(table.rowHeights, (std::vector<double>{28, 28}));
}

// What the writers and checks need of a planned table once it is completed.
TEST(TableTrackSizesTest, CompletedTablesPassTheWordPlanAndStructureChecks)
{
    DocumentAnalysis document = testing::reportDocument(1);
    // A reference, so that completing the table changes the document checked below.
    RecognizedTable& table = document.pages[0].tables[0];
    table.columnWidths.resize(1);
    table.rowHeights.resize(2);
    TableFeatures features;
    // Copied after the lists are resized, so the features repeat the same partial measurements and
    // cannot complete them.
    features.columnWidthsPx = table.columnWidths;
    features.rowHeightsPx = table.rowHeights;
    completeTableTrackSizes(table, &features);
    EXPECT_TRUE(checkPlannedTables(document.pages[0]).ok()) << checkPlannedTables(document.pages[0]).message;
    EXPECT_TRUE(checkTableStructure(document, 0.9).failures.empty());
}

} // namespace
} // namespace doc::convert
