#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/table/table_cell_grid_lines.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace doc::convert {
namespace {

InferenceTensor detections(const std::vector<std::vector<float>>& rows, int width = 6)
{
    InferenceTensor output;
    output.shape = {static_cast<int64_t>(rows.size()), width};
    for (const auto& row : rows) {
        std::vector<float> padded = row;
        padded.resize(static_cast<std::size_t>(width), 0.0f);
        output.floatData.insert(output.floatData.end(), padded.begin(), padded.end());
    }
    return output;
}

TEST(TableCellDetectionTest, DetectionFilters)
{
    struct Case {
        const char* name;
        std::vector<float> row;
        bool kept;
        Box box;
    };
    const Case cases[] = {
        {"plain cell", {0, 0.9f, 10, 20, 50, 60}, true, {110, 220, 40, 40}},
        {"label 0.4 is 0", {0.4f, 0.9f, 10, 20, 50, 60}, true, {110, 220, 40, 40}},
        {"label 0.6 is 1", {0.6f, 0.9f, 10, 20, 50, 60}, false, {}},
        {"label -0.5 is -1", {-0.5f, 0.9f, 10, 20, 50, 60}, false, {}},
        {"score 0.5 is kept", {0, 0.5f, 10, 20, 50, 60}, true, {110, 220, 40, 40}},
        {"score 0.4999 is dropped", {0, 0.4999f, 10, 20, 50, 60}, false, {}},
        {"clamped to the raster", {0, 0.9f, -10, 20, 50, 500}, true, {100, 220, 50, 180}},
        {"wholly left of the raster", {0, 0.9f, -50, 20, -10, 60}, false, {}},
        {"3.9 pixels wide", {0, 0.9f, 10, 20, 13.9f, 60}, false, {}},
        {"4 pixels wide", {0, 0.9f, 10, 20, 14, 60}, true, {110, 220, 4, 40}},
        {"reversed corners", {0, 0.9f, 50, 20, 10, 60}, false, {}},
        {"score not a number", {0, std::nanf(""), 10, 20, 50, 60}, false, {}},
        {"corner not a number", {0, 0.9f, std::nanf(""), 20, 50, 60}, true, {100, 220, 50, 40}},
    };
    for (const Case& c : cases) {
        const std::vector<Box> boxes = decodeCellDetections(detections({c.row}, 7), 300, 200, 100, 200);
        ASSERT_EQ(boxes.size(), c.kept ? 1u : 0u) << c.name;
        if (c.kept) {
            EXPECT_DOUBLE_EQ(boxes[0].x, c.box.x) << c.name;
            EXPECT_DOUBLE_EQ(boxes[0].y, c.box.y) << c.name;
            EXPECT_DOUBLE_EQ(boxes[0].width, c.box.width) << c.name;
            EXPECT_DOUBLE_EQ(boxes[0].height, c.box.height) << c.name;
        }
    }
}

TEST(TableCellDetectionTest, DetectorInputs)
{
    const cv::Mat raster(30, 50, CV_8UC3, cv::Scalar(255, 0, 51));
    const std::vector<InferenceTensor> inputs = makeCellDetectorInputs(raster);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].name, "im_shape");
    EXPECT_EQ(inputs[0].floatData, (std::vector<float>{30, 50}));
    EXPECT_EQ(inputs[1].name, "image");
    EXPECT_EQ(inputs[1].shape, (std::vector<int64_t>{1, 3, 640, 640}));
    EXPECT_FLOAT_EQ(inputs[1].floatData[0], 1.0f);
    EXPECT_FLOAT_EQ(inputs[1].floatData[640 * 640], 0.0f);
    EXPECT_FLOAT_EQ(inputs[1].floatData[2 * 640 * 640 + 640 * 640 - 1], 0.2f);
    EXPECT_EQ(inputs[2].name, "scale_factor");
    EXPECT_EQ(inputs[2].floatData, (std::vector<float>{1, 1}));
}

struct Placed {
    int row, col, rowSpan, colSpan;
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> placements(const SnappedCellGrid& grid)
{
    std::vector<Placed> placed;
    for (const TableCellCandidate& c : grid.candidates) {
        placed.push_back({c.row, c.col, c.rowSpan, c.colSpan});
    }
    return placed;
}

TEST(TableCellDetectionTest, SnappingToLines)
{
    const Box region{0, 0, 400, 200}; // tolerance 5: 0.015 x 200 = 3 is raised
    struct Case {
        const char* name;
        std::vector<Box> boxes;
        int rows, cols;
        std::vector<Placed> cells;
    };
    const std::vector<Case> cases = {
        {"two by two with a merged top row",
         {{0, 0, 400, 100}, {0, 100, 200, 100}, {203, 100, 197, 100}},
         2,
         2,
         {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}}},
        // Edges 6 apart are two lines at tolerance 5.
        {"edges just beyond the tolerance", {{0, 0, 100, 50}, {106, 0, 100, 50}}, 1, 3, {{0, 0, 1, 1}, {0, 2, 1, 1}}},
        {"single column of narrow cells", {{10, 0, 4, 50}, {11, 50, 4, 50}}, 0, 0, {}},
        {"single column of wide cells", {{10, 0, 100, 50}, {11, 50, 100, 50}}, 2, 1, {{0, 0, 1, 1}, {1, 0, 1, 1}}},
        {"no boxes", {}, 0, 0, {}},
        // One cell of the middle row reaches 20 into the last row: its edge
        // there is no line between rows, and the last row stays one row.
        {"a cell reaching into the row below",
         {{0, 0, 100, 50}, {100, 0, 100, 50}, {0, 50, 100, 50}, {100, 50, 100, 70}, {0, 100, 100, 50},
          {100, 100, 100, 50}},
         3,
         2,
         {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        const SnappedCellGrid grid = snapCellBoxesToGrid(c.boxes, region);
        EXPECT_EQ(grid.rows, c.rows) << c.name;
        EXPECT_EQ(grid.cols, c.cols) << c.name;
        EXPECT_EQ(placements(grid), c.cells) << c.name;
    }

    // Boxes come back on the grid lines, with the lines' spacings as sizes.
    const SnappedCellGrid grid = snapCellBoxesToGrid(cases[0].boxes, region);
    EXPECT_EQ(grid.columnWidths, (std::vector<double>{201.5, 198.5}));
    EXPECT_EQ(grid.rowHeights, (std::vector<double>{100.0, 100.0}));
    ASSERT_EQ(grid.candidates.size(), 3u);
    EXPECT_DOUBLE_EQ(grid.candidates[2].x, 201.5);
    EXPECT_DOUBLE_EQ(grid.candidates[2].width, 198.5);
    EXPECT_DOUBLE_EQ(grid.candidates[2].y, 100.0);
}

// A raster 400 wide of a four-column table, rows 40 high from y 50 of the
// page: rules (dark rows) where asked, and its boxes.
struct RuledTable {
    cv::Mat rgb;
    std::vector<Box> boxes;
};

RuledTable ruledTable(const std::vector<int>& rules, int tilt = 0)
{
    RuledTable table{cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255)), {}};
    for (const int y : rules) {
        if (tilt == 0) {
            table.rgb.row(y).setTo(cv::Scalar(0, 0, 0));
            table.rgb.row(y + 1).setTo(cv::Scalar(0, 0, 0));
        } else {
            // A scan turned a little: the rule falls `tilt` rows across the table.
            cv::line(table.rgb, {0, y}, {399, y + tilt}, cv::Scalar(0, 0, 0), 2);
        }
    }
    return table;
}

void addRow(RuledTable& table, double y, std::vector<int> columns)
{
    for (const int c : columns) {
        table.boxes.push_back({10.0 + 95.0 * c, 50.0 + y, 95.0, 40.0});
    }
}

// Boxes beyond the outer rules that span under 60 % of the table are a
// caption the region took in: they go, and the region is cut at the rule.
// A header row above a lone rule spans the table and stays, as does one
// short of a box whose boxes stand on the table's columns.
TEST(TableCellDetectionTest, CaptionBoxesBeyondTheRulesLeaveTheTable)
{
    struct Case {
        const char* name;
        std::vector<int> rules;
        std::vector<std::pair<double, std::vector<int>>> rows;
        std::size_t kept;
        double top;
        double bottom;
        int tilt = 0;
    };
    const Box region{0, 50, 400, 300};
    const std::vector<Case> cases = {
        {"caption above", {40, 160}, {{0, {0, 3}}, {42, {0, 1, 2, 3}}, {82, {0, 1, 2, 3}}}, 8, 88, 350},
        {"caption below", {0, 82}, {{2, {0, 1, 2, 3}}, {42, {0, 1, 2, 3}}, {84, {1}}}, 8, 50, 136},
        {"header above the rules", {40, 120}, {{0, {0, 1, 2, 3}}, {42, {0, 1, 2, 3}}, {82, {0, 1, 2, 3}}}, 12, 50,
         350},
        {"one rule", {40}, {{0, {0, 3}}, {42, {0, 1, 2, 3}}}, 6, 50, 350},
        // No row of a turned table's rules is dark across it (the top one
        // drawn 2 thick from row 39).
        {"caption above a turned table", {40, 160}, {{0, {0, 3}}, {44, {0, 1, 2, 3}}, {84, {0, 1, 2, 3}}}, 8, 87,
         350, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuledTable table = ruledTable(c.rules, c.tilt);
        for (const auto& [y, columns] : c.rows) {
            addRow(table, y, columns);
        }
        Box box = region;
        const std::vector<Box> kept = withoutCaptionBoxes(tableRulingOf(table.rgb), region.x, region.y, table.boxes, box);
        EXPECT_EQ(kept.size(), c.kept);
        // Cut at the rule, within a pixel.
        EXPECT_NEAR(box.y, c.top, 1.0);
        EXPECT_NEAR(box.y + box.height, c.bottom, 1.0);
    }

    // A head row over a rule the detector gave without its widest column's
    // box: three boxes standing on the columns below, under 60 % of the
    // width together. It is the table's.
    RuledTable table = ruledTable({40, 160});
    const std::vector<double> columns = {10, 150, 210, 270, 330, 390};
    for (const double y : {0.0, 42.0, 82.0}) {
        for (std::size_t c = y == 0.0 ? 1 : 0; c < (y == 0.0 ? 4u : 5u); ++c) {
            table.boxes.push_back({columns[c], 50.0 + y, columns[c + 1] - columns[c], 40.0});
        }
    }
    Box box = region;
    EXPECT_EQ(withoutCaptionBoxes(tableRulingOf(table.rgb), region.x, region.y, table.boxes, box).size(), table.boxes.size());
    EXPECT_NEAR(box.y, region.y, 1e-9);
}

// A ruled table of 4 columns and 5 rows (columns 100 wide from x 10, rows
// 40 high from y 10; the raster's corner at page 100, 200): a header over
// columns 1 and 2, the headers of columns 0 and 3 two rows tall, and a group
// name in column 0 over rows 2 and 3. Cells as (col, row, cols, rows).
struct SpannedTable {
    cv::Mat rgb;
    std::vector<std::array<int, 4>> cells;
};

Box cellBox(const std::array<int, 4>& cell, double shift = 0.0)
{
    return {100.0 + 10.0 + 100.0 * cell[0] + shift, 200.0 + 10.0 + 40.0 * cell[1], 100.0 * cell[2], 40.0 * cell[3]};
}

using CellLayout = std::vector<std::array<int, 4>>;

const CellLayout kHeadedTable = {{0, 0, 1, 2}, {1, 0, 2, 1}, {3, 0, 1, 2}, {1, 1, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 2},
                                 {1, 2, 1, 1}, {2, 2, 1, 1}, {3, 2, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1},
                                 {0, 4, 1, 1}, {1, 4, 1, 1}, {2, 4, 1, 1}, {3, 4, 1, 1}};

// A form in the same grid: a label and its value in each row, the value
// spanning columns in four rows of five, a photo's box three rows tall, so
// fewer than three in four sides between columns are ruled.
const CellLayout kForm = {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 3}, {0, 1, 1, 1}, {1, 1, 2, 1},
                          {0, 2, 1, 1}, {1, 2, 2, 1}, {0, 3, 1, 1}, {1, 3, 3, 1}, {0, 4, 1, 1}, {1, 4, 1, 1},
                          {2, 4, 2, 1}};

// A buyer's block as an invoice sets it: a label two rows tall beside a
// name and a tax number, each over three columns, then rows of figures.
const CellLayout kInvoice = {{0, 0, 1, 2}, {1, 0, 3, 1}, {1, 1, 3, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1},
                             {3, 2, 1, 1}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}, {0, 4, 1, 1},
                             {1, 4, 1, 1}, {2, 4, 1, 1}, {3, 4, 1, 1}};

SpannedTable spannedTable(bool verticalRules, bool shadedHeader, double tilt, bool horizontalRules = true,
                          const CellLayout& layout = kHeadedTable)
{
    SpannedTable table{cv::Mat(230, 420, CV_8UC3, cv::Scalar(250, 250, 250)), layout};
    if (shadedHeader) {
        table.rgb(cv::Rect(10, 10, 400, 80)).setTo(cv::Scalar(165, 170, 185));
    }
    for (const auto& cell : table.cells) {
        const int x = 10 + 100 * cell[0];
        const int y = 10 + 40 * cell[1];
        const int w = 100 * cell[2];
        const int h = 40 * cell[3];
        if (horizontalRules || cell[1] == 0) {
            cv::line(table.rgb, {x, y}, {x + w, y}, cv::Scalar(20, 20, 20), 2);
        }
        if (horizontalRules || cell[1] + cell[3] == 5) {
            cv::line(table.rgb, {x, y + h}, {x + w, y + h}, cv::Scalar(20, 20, 20), 2);
        }
        if (verticalRules) {
            cv::line(table.rgb, {x, y}, {x, y + h}, cv::Scalar(20, 20, 20), 2);
            cv::line(table.rgb, {x + w, y}, {x + w, y + h}, cv::Scalar(20, 20, 20), 2);
        }
        // A word in the middle of the cell: over the hidden line of a span.
        cv::rectangle(table.rgb, cv::Rect(x + w / 2 - 20, y + h / 2 - 8, 40, 16), cv::Scalar(40, 40, 40), cv::FILLED);
    }
    if (tilt != 0.0) {
        const cv::Mat turn = cv::getRotationMatrix2D({210.0f, 115.0f}, tilt, 1.0);
        cv::warpAffine(table.rgb, table.rgb, turn, table.rgb.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(250, 250, 250));
    }
    return table;
}

// The cells of a table ruled across and down follow its rules: spans the
// detector missed or cut are made whole, a cell it gave twice is one. A
// table ruled one way keeps the detector's boxes, plus a cell it missed
// between two rules, unless text runs over the unruled side (a span); but
// where the boxes run two rows ruled across into one, the rows are the
// rules'.
TEST(TableCellDetectionTest, CellsFollowTheRules)
{
    const auto all = [](const SpannedTable& table, double shift = 0.0) {
        std::vector<Box> boxes;
        for (const auto& cell : table.cells) {
            boxes.push_back(cellBox(cell, shift));
        }
        return boxes;
    };
    // What the detector gives, from the table's cells and how far right of
    // the rules its edges lie.
    using Detected = std::function<std::vector<Box>(const SpannedTable&, double)>;
    const Detected headerMissed = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes = all(t, shift);
        boxes.erase(boxes.begin() + 1);
        return boxes;
    };
    const Detected groupCut = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes = all(t, shift);
        boxes[5] = cellBox({0, 2, 1, 1}, shift);
        boxes.push_back(cellBox({0, 3, 1, 1}, shift));
        return boxes;
    };
    const Detected plainMissed = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes = all(t, shift);
        boxes.erase(boxes.begin() + 6);
        return boxes;
    };
    const Detected groupMissed = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes = all(t, shift);
        boxes.erase(boxes.begin() + 5);
        return boxes;
    };
    // The form's values cut at the columns they span, the photo given whole.
    const Detected formCut = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes;
        for (const auto& cell : t.cells) {
            for (int k = 0; k < (cell[1] == 0 ? 1 : cell[2]); ++k) {
                boxes.push_back(cellBox({cell[0] + k, cell[1], cell[1] == 0 ? cell[2] : 1, cell[3]}, shift));
            }
        }
        return boxes;
    };
    // No box for the invoice's name and tax number: no line between them.
    const Detected namesMissed = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes = all(t, shift);
        boxes.erase(boxes.begin() + 1, boxes.begin() + 3);
        return boxes;
    };
    // Columns 1 and 2 given as one box in every row they are parted in: no
    // box's edge on the rule between them, which is shorter than the two
    // columns are wide.
    const Detected columnsJoined = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes;
        for (const auto& cell : t.cells) {
            if (cell[0] == 1 && cell[2] == 1) {
                boxes.push_back(cellBox({1, cell[1], 2, cell[3]}, shift));
            } else if (cell[0] != 2) {
                boxes.push_back(cellBox(cell, shift));
            }
        }
        return boxes;
    };
    // A wide table's edges off its rules by different amounts, one nearer
    // the next column's rule than its own (the page's x 210 given at 262).
    const Detected unevenlyOff = [&](const SpannedTable& t, double) {
        const std::map<int, double> at = {{110, 118}, {210, 262}, {310, 300}, {410, 445}, {510, 515}};
        std::vector<Box> boxes;
        for (const auto& cell : t.cells) {
            const Box box = cellBox(cell);
            const double left = at.at(static_cast<int>(box.x));
            boxes.push_back({left, box.y, at.at(static_cast<int>(box.x + box.width)) - left, box.height});
        }
        return boxes;
    };
    // Rows 2 and 3 given as one box in each column right of the group name.
    const Detected rowsJoined = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes;
        for (const auto& cell : t.cells) {
            if (cell[0] > 0 && cell[1] == 2) {
                boxes.push_back(cellBox({cell[0], 2, 1, 2}, shift));
            } else if (cell[0] == 0 || cell[1] != 3) {
                boxes.push_back(cellBox(cell, shift));
            }
        }
        return boxes;
    };
    // Rows 2 and 3 of column 1 alone given as one box: two rows' words in a
    // narrow column of a table unruled across, the other columns parted.
    const Detected oneColumnRowsJoined = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes;
        for (const auto& cell : t.cells) {
            if (cell[0] == 1 && cell[1] == 2) {
                boxes.push_back(cellBox({1, 2, 1, 2}, shift));
            } else if (cell[0] != 1 || cell[1] != 3) {
                boxes.push_back(cellBox(cell, shift));
            }
        }
        return boxes;
    };
    const Detected givenTwice = [&](const SpannedTable& t, double shift) {
        std::vector<Box> boxes = all(t, shift);
        boxes.push_back(cellBox({1, 3, 2, 1}, shift));
        return boxes;
    };
    struct Case {
        const char* name;
        bool verticalRules;
        bool shadedHeader;
        double tilt;
        double shift;
        Detected detected;
        bool followsRules;
        bool horizontalRules = true;
        const CellLayout* layout = &kHeadedTable;
    };
    const std::vector<Case> cases = {
        {"a spanning header missed", true, false, 0.0, 0.0, headerMissed, true},
        {"a group name cut in two", true, false, 0.0, 0.0, groupCut, true},
        {"a cell given twice, once with its neighbour", true, false, 0.0, 0.0, givenTwice, true},
        {"edges 8 pixels off the rules", true, false, 0.0, 8.0, headerMissed, true},
        {"a shaded header", true, true, 0.0, 0.0, headerMissed, true},
        {"a scan turned 0.6 degrees", true, false, 0.6, 0.0, groupCut, true},
        {"ruled across only", false, false, 0.0, 0.0, headerMissed, false},
        {"ruled across only, two rows given as one", false, false, 0.0, 0.0, rowsJoined, true},
        {"ruled down only, a cell missed", true, false, 0.0, 0.0, plainMissed, true, false},
        {"ruled down only, a group name missed", true, false, 0.0, 0.0, groupMissed, false, false},
        {"ruled down only, two columns joined in every row", true, false, 0.0, 0.0, columnsJoined, true, false},
        {"ruled down only, edges off the rules", true, false, 0.0, 8.0, all, true, false},
        {"ruled down only, one column's two rows given as one", true, false, 0.0, 8.0, oneColumnRowsJoined, true,
         false},
        {"ruled down only, two rows given as one", true, false, 0.0, 8.0, rowsJoined, true, false},
        {"a form, its values cut at the columns they span", true, false, 0.0, 0.0, formCut, true, true, &kForm},
        {"an invoice's two rows given no box", true, false, 0.0, 0.0, namesMissed, true, true, &kInvoice},
        {"two columns joined in every row", true, false, 0.0, 4.0, columnsJoined, true},
        {"edges off the rules unevenly", true, false, 0.0, 0.0, unevenlyOff, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpannedTable table = spannedTable(c.verticalRules, c.shadedHeader, c.tilt, c.horizontalRules, *c.layout);
        const std::vector<Box> detected = c.detected(table, c.shift);
        const Box region{100, 200, 420, 230};
        const std::vector<Box> cells = cellBoxesAlongRules(tableRulingOf(table.rgb), 100, 200, detected, region);
        // Cells that follow the rules stand on them, wherever the boxes lay.
        const std::vector<Box> wanted = c.followsRules ? all(table) : detected;
        ASSERT_EQ(cells.size(), wanted.size());
        for (const Box& want : wanted) {
            const bool found = std::any_of(cells.begin(), cells.end(), [&](const Box& cell) {
                return std::fabs(cell.x - want.x) < 1.0 && std::fabs(cell.y - want.y) < 1.0 &&
                       std::fabs(cell.width - want.width) < 1.0 && std::fabs(cell.height - want.height) < 1.0;
            });
            EXPECT_TRUE(found) << want.x << "," << want.y << " " << want.width << "x" << want.height;
        }
    }
}

// A table's rules across, whole, give its rows when they are as many as
// the lines of the boxes: boxes' edges a fifth of a row or less from one
// rule (a totals row's boxes ending short of the frame's foot, another's
// on it) are one line; an edge mid-row is a row the rules leave out, and
// the boxes' lines stay.
TEST(TableCellDetectionTest, RowsFromWholeRulesCountNearEdgesOnce)
{
    struct Case {
        const char* name;
        std::vector<double> rows;
        std::vector<double> wanted;
    };
    const std::vector<double> rules = {10, 50, 90, 130};
    const std::vector<Case> cases = {
        {"as many lines as rules, off them", {12, 48, 93, 128}, rules},
        {"the foot's boxes short of it", {12, 48, 93, 123, 130}, rules},
        {"the head's boxes short of the top", {10, 17, 50, 90, 130}, rules},
        {"a row the rules leave out", {12, 48, 70, 93, 128}, {12, 48, 70, 93, 128}},
    };
    detail::RuleLines pieces;
    for (const double y : rules) {
        pieces.across.emplace_back(10, static_cast<int>(y) - 1, 400, 2);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail::GridLines lines{{10, 410}, c.rows, 5.0};
        detail::takeLinesFromWholeRules(pieces, lines, 0.0, 0.0);
        EXPECT_EQ(lines.rows, c.wanted);
    }
}

// The detector's edges 9 pixels under the rules of a form with a thin blank
// row (20 pixels): the lines go onto the rules, so the rules on either side
// of the thin row are found and the cells stand on the rules.
TEST(TableCellDetectionTest, LinesOffTheRulesMoveOntoThem)
{
    const std::vector<int> columns = {10, 110, 210, 310, 410};
    const std::vector<int> rows = {10, 50, 90, 110, 150};
    // (col, row, cols, rows); the blank row's cells hold no word.
    const CellLayout cells = {{0, 0, 1, 1}, {1, 0, 3, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 2, 1},
                              {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}, {3, 2, 1, 1}, {0, 3, 1, 1},
                              {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}};
    cv::Mat rgb(164, 430, CV_8UC3, cv::Scalar(250, 250, 250));
    const auto pageBox = [&](const std::array<int, 4>& cell, double down) {
        const int x = columns[cell[0]];
        const int y = rows[cell[1]];
        return Box{100.0 + x, 200.0 + y + down, static_cast<double>(columns[cell[0] + cell[2]] - x),
                   static_cast<double>(rows[cell[1] + cell[3]] - y)};
    };
    std::vector<Box> detected;
    for (const auto& cell : cells) {
        const Box box = pageBox(cell, 0.0);
        const cv::Rect r(static_cast<int>(box.x) - 100, static_cast<int>(box.y) - 200, static_cast<int>(box.width),
                         static_cast<int>(box.height));
        cv::rectangle(rgb, r, cv::Scalar(20, 20, 20), 2);
        if (cell[1] != 2) {
            cv::rectangle(rgb, cv::Rect(r.x + r.width / 2 - 20, r.y + r.height / 2 - 8, 40, 16),
                          cv::Scalar(40, 40, 40), cv::FILLED);
        }
        detected.push_back(pageBox(cell, 9.0));
    }
    const Box region{100, 200, 430, 164};
    const std::vector<Box> found = cellBoxesAlongRules(tableRulingOf(rgb), 100, 200, detected, region);
    ASSERT_EQ(found.size(), cells.size());
    for (const auto& cell : cells) {
        const Box want = pageBox(cell, 0.0);
        const bool there = std::any_of(found.begin(), found.end(), [&](const Box& b) {
            return std::fabs(b.x - want.x) < 1.5 && std::fabs(b.y - want.y) < 1.5 &&
                   std::fabs(b.width - want.width) < 1.5 && std::fabs(b.height - want.height) < 1.5;
        });
        EXPECT_TRUE(there) << want.x << "," << want.y << " " << want.width << "x" << want.height;
    }
}

// A slot of the grid no box covers becomes a cell when it holds ink besides
// rules, so the word in it is read rather than lost with the table; a blank
// slot, or one only a rule crosses, stays empty. A lone "1" standing most of
// the slot's height is no rule down it.
TEST(TableCellDetectionTest, SlotsWithInkTheDetectorMissedBecomeCells)
{
    const std::array<int, 4> missed{1, 2, 1, 1};
    struct Case {
        const char* name;
        bool wordKept;
        bool ruleAcross;
        bool filled;
        bool ruleDown = false;
        bool one = false;
    };
    const std::vector<Case> cases = {
        {"a word in the slot", true, false, true},
        {"a blank slot", false, false, false},
        {"a rule across a blank slot", false, true, false},
        {"a rule down a blank slot", false, false, false, true},
        {"a lone 1 most of the slot's height", false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ruled only at its head and foot, as a formal table is.
        SpannedTable table = spannedTable(false, false, 0.0, false);
        const cv::Rect slot(10 + 100 * missed[0], 10 + 40 * missed[1], 100, 40);
        if (!c.wordKept) {
            table.rgb(slot).setTo(cv::Scalar(250, 250, 250));
        }
        if (c.ruleAcross) {
            cv::line(table.rgb, {slot.x + 5, slot.y + 20}, {slot.x + 95, slot.y + 20}, cv::Scalar(20, 20, 20), 1);
        }
        if (c.ruleDown) {
            cv::line(table.rgb, {slot.x + 50, slot.y}, {slot.x + 50, slot.y + 39}, cv::Scalar(20, 20, 20), 1);
        }
        if (c.one) {
            cv::rectangle(table.rgb, cv::Rect(slot.x + 48, slot.y + 8, 2, 24), cv::Scalar(20, 20, 20), cv::FILLED);
        }
        std::vector<Box> detected;
        for (const auto& cell : table.cells) {
            if (cell != missed) {
                detected.push_back(cellBox(cell));
            }
        }
        const std::vector<Box> cells =
            withInkedSlotsFilled(tableRulingOf(table.rgb), 100, 200, detected, Box{100, 200, 420, 230});
        ASSERT_EQ(cells.size(), detected.size() + (c.filled ? 1 : 0));
        if (c.filled) {
            const Box want = cellBox(missed);
            EXPECT_NEAR(cells.back().x, want.x, 1.0);
            EXPECT_NEAR(cells.back().y, want.y, 1.0);
            EXPECT_NEAR(cells.back().width, want.width, 1.0);
            EXPECT_NEAR(cells.back().height, want.height, 1.0);
        }
    }
}

// A paper's table whose head spans two columns (x 150 to 350, y 10 to 50)
// over the columns' own heads, the heads beside it boxed down through both
// head rows. Where a short rule runs under it (x 155 to 345 at y 50) and its
// two words stand 14 pixels apart across the column line at 250 (a
// full-width bracket's blank), it is one cell whether the detector gave it
// no box or cut it in two at the line; without the rule the line under it
// is one box's edge and the two halves stay apart. Without a rule or a box,
// a head whose word the line cuts is one cell all the same, over a row of
// its own, even where the detector boxed only one column's head under it.
// The columns' own heads stay two cells throughout.
TEST(TableCellDetectionTest, AHeadSpanningColumnsIsACell)
{
    struct Case {
        const char* name;
        bool rule;
        bool headBoxed;
        bool wordOverLine;
        bool leftHeadBoxed;
        bool spanning;
    };
    for (const Case& c : {Case{"a rule, no box", true, false, false, true, true},
                          Case{"a rule, the head cut in two", true, true, false, true, true},
                          Case{"no rule, the head cut in two", false, true, false, true, false},
                          Case{"no rule, no box, a word over the line", false, false, true, true, true},
                          Case{"no rule, no box, one column's head boxed", false, false, true, false, true}}) {
        SCOPED_TRACE(c.name);
        cv::Mat rgb(150, 460, CV_8UC3, cv::Scalar(250, 250, 250));
        const cv::Scalar ink(30, 30, 30);
        cv::line(rgb, {10, 8}, {450, 8}, ink, 2);
        cv::line(rgb, {10, 132}, {450, 132}, ink, 2);
        if (c.rule) {
            cv::line(rgb, {155, 50}, {345, 50}, ink, 1);
        }
        // The spanning head letter by letter, the others as bars.
        for (int x : {170, 182, 194, 206, 218, 230, 252, 264, 276, 288, 300, 312}) {
            x -= c.wordOverLine && x > 250 ? 10 : 0;
            cv::rectangle(rgb, cv::Rect(x, 22, 8, 16), ink, cv::FILLED);
        }
        for (const cv::Rect& word : {cv::Rect(20, 42, 60, 16), cv::Rect(170, 64, 50, 16), cv::Rect(270, 64, 50, 16),
                                     cv::Rect(370, 42, 60, 16), cv::Rect(20, 102, 80, 16), cv::Rect(190, 102, 40, 16),
                                     cv::Rect(290, 102, 40, 16), cv::Rect(380, 102, 40, 16)}) {
            cv::rectangle(rgb, word, ink, cv::FILLED);
        }
        std::vector<Box> detected = {{10, 10, 140, 80}, {250, 50, 100, 40}, {350, 10, 100, 80}, {10, 90, 140, 40},
                                     {150, 90, 100, 40}, {250, 90, 100, 40}, {350, 90, 100, 40}};
        if (c.leftHeadBoxed) {
            detected.push_back({150, 50, 100, 40});
        }
        if (c.headBoxed) {
            detected.push_back({150, 10, 100, 40});
            detected.push_back({250, 10, 100, 40});
        }
        const std::vector<Box> cells =
            withInkedSlotsFilled(tableRulingOf(rgb), 0, 0, detected, Box{0, 0, 460, 150});
        const auto found = [&](double x0, double y0, double x1, double y1) {
            return std::any_of(cells.begin(), cells.end(), [&](const Box& b) {
                return std::fabs(b.x - x0) < 2 && std::fabs(b.x + b.width - x1) < 2 && std::fabs(b.y - y0) < 2 &&
                       std::fabs(b.y + b.height - y1) < 2;
            });
        };
        EXPECT_EQ(found(150, 10, 350, 50), c.spanning);
        EXPECT_TRUE(found(150, 50, 250, 90));
        EXPECT_TRUE(found(250, 50, 350, 90));
    }
}

// A statement's row labels, the region's left side tight on their first
// strokes, the detector's boxes only over the figures right of them: the
// labels are a column of the table's, not text the side cuts through. One
// line at the side, run on from past it, is none.
TEST(TableCellDetectionTest, RowLabelsTheRegionsSideIsTightOnAreAColumn)
{
    const Box region{0, 0, 420, 250};
    std::vector<Box> detected;
    for (int row = 0; row < 6; ++row) {
        detected.push_back({180, 10.0 + 40 * row, 120, 40});
        detected.push_back({300, 10.0 + 40 * row, 120, 40});
    }
    for (const bool column : {true, false}) {
        SCOPED_TRACE(column ? "a column of labels" : "one line run on");
        cv::Mat rgb(250, 420, CV_8UC3, cv::Scalar(250, 250, 250));
        for (int row = 0; row < 6; ++row) {
            const int y = 10 + 40 * row + 12;
            if (column || row == 2) {
                cv::rectangle(rgb, cv::Rect(0, y, 60 + 12 * (row % 3), 16), cv::Scalar(30, 30, 30), cv::FILLED);
            }
            cv::rectangle(rgb, cv::Rect(220, y, 60, 16), cv::Scalar(30, 30, 30), cv::FILLED);
            cv::rectangle(rgb, cv::Rect(340, y, 60, 16), cv::Scalar(30, 30, 30), cv::FILLED);
        }
        const std::vector<Box> cells = withInkedSlotsFilled(tableRulingOf(rgb), 0, 0, detected, region);
        const SnappedCellGrid grid = snapCellBoxesToGrid(cells, region);
        EXPECT_EQ(grid.cols, column ? 3 : 2);
        if (column) {
            EXPECT_EQ(cells.size(), detected.size() + 6);
        }
    }
}

// An unruled table of three columns and three rows (rows 40 high from y 10,
// words as dark bars): where the detector's boxes of the middle column end
// short of where the last column's begin, the sliver between is closed at
// the blank between the columns' words; a header the detector boxed only
// left of a column line is one cell with the rest of its word, and one it
// gave no box is read in a row of its own, unless the region's edge cuts it
// (a sliver of a line at the edge; a whole line on it is a row).
TEST(TableCellDetectionTest, UnruledGridsCloseSliversAndJoinCutHeaders)
{
    cv::Mat rgb(140, 420, CV_8UC3, cv::Scalar(250, 250, 250));
    const auto word = [&](int x0, int x1, int row) {
        cv::rectangle(rgb, cv::Rect(x0, 10 + 40 * row + 12, x1 - x0, 16), cv::Scalar(30, 30, 30), cv::FILLED);
    };
    word(100, 180, 0); // the header over the first two columns
    word(330, 390, 0);
    for (int row = 1; row < 3; ++row) {
        word(20, 80, row);
        word(150, 230, row);
        word(row == 1 ? 350 : 330, 390, row);
    }
    const std::vector<Box> detected = {
        {10, 10, 120, 40},  {270, 10, 140, 40},                      // the header cut at 130
        {10, 50, 120, 40},  {130, 50, 140, 40},  {270, 50, 140, 40}, // the middle column to 270
        {10, 90, 120, 40},  {130, 90, 170, 40},  {300, 90, 110, 40}, // ... and to 300
    };
    const Box region{0, 0, 420, 140};
    const TableRuling ruling = tableRulingOf(rgb);
    const std::vector<Box> closed = withoutBlankSlivers(ruling, 0, 0, detected, region);
    ASSERT_EQ(closed.size(), detected.size());
    // The sliver from 270 to 300 is blank through the table: its middle is the line.
    EXPECT_NEAR(closed[6].x + closed[6].width, 285, 1.0);
    EXPECT_NEAR(closed[7].x, 285, 1.0);
    EXPECT_NEAR(closed[4].x, 285, 1.0);
    EXPECT_EQ(snapCellBoxesToGrid(closed, region).cols, 3);

    const std::vector<Box> cells = withInkedSlotsFilled(ruling, 0, 0, closed, region);
    ASSERT_EQ(cells.size(), closed.size());
    EXPECT_NEAR(cells[0].x, 10, 1.0);
    EXPECT_NEAR(cells[0].x + cells[0].width, 285, 1.0);
    const SnappedCellGrid grid = snapCellBoxesToGrid(cells, region);
    ASSERT_FALSE(grid.candidates.empty());
    EXPECT_EQ(grid.candidates[0].colSpan, 2);

    // No box in the header row at all: its words lie above every line the
    // boxes give, and still make a row of cells.
    const std::vector<Box> body(closed.begin() + 2, closed.end());
    const std::vector<Box> withHeader = withInkedSlotsFilled(ruling, 0, 0, body, region);
    ASSERT_EQ(withHeader.size(), body.size() + 2);
    EXPECT_NEAR(withHeader[body.size()].x, 10, 1.0);
    EXPECT_NEAR(withHeader[body.size()].x + withHeader[body.size()].width, 285, 1.0);
    EXPECT_NEAR(withHeader[body.size()].y, 0, 1.0);
    EXPECT_NEAR(withHeader[body.size() + 1].x, 285, 1.0);
    EXPECT_EQ(snapCellBoxesToGrid(withHeader, region).rows, 3);

    // Text the region's top edge cuts through instead (the foot of a
    // caption over the table) is no row of the table.
    cv::Mat cut = rgb.clone();
    cut(cv::Rect(0, 0, 420, 50)).setTo(cv::Scalar(250, 250, 250));
    cv::rectangle(cut, cv::Rect(120, 0, 180, 8), cv::Scalar(30, 30, 30), cv::FILLED);
    EXPECT_EQ(withInkedSlotsFilled(tableRulingOf(cut), 0, 0, body, region).size(), body.size());

    // The header's words whole, with the region's top edge right on their
    // ink (a narrow table's region drawn tight): still a row of cells.
    cv::Mat tight = rgb.clone();
    tight(cv::Rect(0, 0, 420, 50)).setTo(cv::Scalar(250, 250, 250));
    cv::rectangle(tight, cv::Rect(100, 0, 80, 16), cv::Scalar(30, 30, 30), cv::FILLED);
    cv::rectangle(tight, cv::Rect(330, 0, 60, 16), cv::Scalar(30, 30, 30), cv::FILLED);
    EXPECT_EQ(withInkedSlotsFilled(tableRulingOf(tight), 0, 0, body, region).size(), body.size() + 2);
}

// An unruled table of three columns whose words start right at their
// column (rows 40 high, words as dark bars): the detector's boxes of the
// last two columns start a few pixels into the words, which would lose
// their first letters to the column before. The lines move into the paper
// before the words, also where the head row is set in light words on a
// dark band (a report's styled table: the band is paper to the text, its
// words the text's ink) and where a line falls in the gap between two
// letters of a word. Where rules run down the lines and only a merged
// row's text crosses them below the rules, the lines stay.
TEST(TableCellDetectionTest, ColumnLinesInTheWordsMoveOntoThePaper)
{
    const std::vector<Box> detected = {
        {10, 10, 134, 40}, {144, 10, 142, 40}, {286, 10, 124, 40},
        {10, 50, 134, 40}, {144, 50, 142, 40}, {286, 50, 124, 40},
    };
    const Box region{0, 0, 420, 100};
    enum class Case { unruled, darkHead, letterGap, ruled };
    for (const Case c : {Case::unruled, Case::darkHead, Case::letterGap, Case::ruled}) {
        const bool ruled = c == Case::ruled;
        SCOPED_TRACE(ruled                ? "ruled"
                     : c == Case::darkHead  ? "a light head on a dark band"
                     : c == Case::letterGap ? "a line in the gap between two letters"
                                            : "unruled");
        cv::Mat rgb(100, 420, CV_8UC3, cv::Scalar(250, 250, 250));
        if (c == Case::darkHead) {
            cv::rectangle(rgb, cv::Rect(10, 10, 400, 40), cv::Scalar(68, 114, 196), cv::FILLED);
        }
        const auto word = [&](int x, int row) {
            const bool light = c == Case::darkHead && row == 0;
            cv::rectangle(rgb, cv::Rect(x, 10 + 40 * row + 12, 90, 16),
                          light ? cv::Scalar(250, 250, 250) : cv::Scalar(30, 30, 30), cv::FILLED);
        };
        for (const int x : {14, 140, 282}) {
            word(ruled ? x + 10 : x, 0);
            word(x, 1);
        }
        if (c == Case::letterGap) {
            // The middle column's words parted at the line by 4 pixels, less than a word's space.
            cv::rectangle(rgb, cv::Rect(144, 10, 4, 80), cv::Scalar(250, 250, 250), cv::FILLED);
        }
        if (ruled) {
            for (const int x : {144, 286}) {
                cv::line(rgb, {x, 10}, {x, 50}, cv::Scalar(30, 30, 30), 2);
            }
        }
        const std::vector<Box> moved = withColumnLinesOffTheText(tableRulingOf(rgb), 0, 0, detected, region);
        ASSERT_EQ(moved.size(), detected.size());
        for (int row = 0; row < 2; ++row) {
            const Box& first = moved[3 * row];
            const Box& middle = moved[3 * row + 1];
            const Box& last = moved[3 * row + 2];
            EXPECT_NEAR(first.x, 10, 1e-9);
            if (ruled) {
                EXPECT_NEAR(middle.x, 144, 1e-9);
                EXPECT_NEAR(last.x, 286, 1e-9);
            } else {
                EXPECT_LT(middle.x, 140);
                EXPECT_GT(middle.x, 104);
                EXPECT_LT(last.x, 282);
                EXPECT_GT(last.x, 230);
                EXPECT_NEAR(first.x + first.width, middle.x, 1e-9);
                EXPECT_NEAR(middle.x + middle.width, last.x, 1e-9);
            }
        }
    }
}

// An invoice's descriptions cut by the detector into two columns, its
// second (x 150 to 250) holding no text of its own: only the ends of
// descriptions running on across its line, through a word or at a space
// between words (5 pixels, under half a line's height). The line goes and
// the first column reaches on to the figures' line. A column with a word
// of its own in some row stays, and so does one whose words the run-on
// row's rule parts from the column before.
TEST(TableCellDetectionTest, AColumnOfWordsRunOnFromTheOneBeforeGoes)
{
    enum class Case { cut, ownWord, ruled };
    for (const Case c : {Case::cut, Case::ownWord, Case::ruled}) {
        SCOPED_TRACE(c == Case::cut ? "cut" : c == Case::ownWord ? "a word of its own" : "a rule parts them");
        std::vector<Box> detected;
        for (int row = 0; row < 4; ++row) {
            detected.push_back({10, 10.0 + 40 * row, 140, 40});
            detected.push_back({250, 10.0 + 40 * row, 160, 40});
        }
        detected.push_back({150, 50, 100, 40});
        const Box region{0, 0, 420, 170};
        cv::Mat rgb(170, 420, CV_8UC3, cv::Scalar(250, 250, 250));
        const auto word = [&](int from, int to, int row) {
            cv::rectangle(rgb, cv::Rect(from, 22 + 40 * row, to - from, 16), cv::Scalar(30, 30, 30), cv::FILLED);
        };
        for (int row = 0; row < 4; ++row) {
            word(330, 400, row);
        }
        word(14, 60, 0);
        word(65, 120, 0);
        word(14, 100, 1);
        word(14, 140, 2);
        word(145, 175, 2);
        word(14, 80, 3);
        if (c == Case::ruled) {
            word(105, 146, 1);
            cv::line(rgb, {149, 50}, {149, 90}, cv::Scalar(30, 30, 30), 2);
            word(153, 180, 1);
        } else {
            word(105, 180, 1);
        }
        if (c == Case::ownWord) {
            word(190, 230, 0);
        }
        const std::vector<Box> result = withColumnLinesOffTheText(tableRulingOf(rgb), 0, 0, detected, region);
        const double end = c == Case::cut ? 250 : 150;
        ASSERT_EQ(result.size(), detected.size() - (c == Case::cut ? 1 : 0));
        for (const Box& box : result) {
            if (box.x == 10) {
                EXPECT_NEAR(box.x + box.width, end, 1e-9);
            }
        }
    }
}

// A slip's item row the detector boxed whole (x 10 to 250) and again from
// x 150, where no column of the table starts: the second box's left side
// runs through the name's letters, 2 pixels apart, and goes. Where the
// name stops short of it (a model number in a column of its own beside
// the name, paper between) the wider box ran two cells together, and both
// stay.
TEST(TableCellDetectionTest, ABoxInsideARowsTextGoes)
{
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "its side runs through the name" : "its side stands on the paper");
        const std::vector<Box> detected = {
            {10, 10, 240, 40}, {250, 10, 80, 40}, {10, 50, 240, 40}, {150, 50, 100, 40}, {250, 50, 80, 40},
        };
        const Box region{0, 0, 340, 100};
        cv::Mat rgb(100, 340, CV_8UC3, cv::Scalar(250, 250, 250));
        const auto letters = [&](int from, int to, int row) {
            for (int x = from; x + 14 <= to; x += 16) {
                cv::rectangle(rgb, cv::Rect(x, 22 + 40 * row, 14, 16), cv::Scalar(30, 30, 30), cv::FILLED);
            }
        };
        letters(14, 110, 0);
        letters(270, 320, 0);
        letters(270, 320, 1);
        if (cut) {
            letters(14, 206, 1);
        } else {
            letters(14, 110, 1);
            letters(160, 224, 1);
        }
        const std::vector<Box> kept = withoutBoxesInsideARowsText(tableRulingOf(rgb), 0, 0, detected, region);
        ASSERT_EQ(kept.size(), detected.size() - (cut ? 1 : 0));
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const Box& box) { return box.x == 150; }), cut ? 0 : 1);
    }
}

// A narrow table's head wider than the figures under it: the last column's
// line runs 16 pixels into its bold head, whose first letter stands 2
// pixels off the rest. The line moves past the letter into the paper
// before the head, further than 1.5 % of the width: half a row's height.
TEST(TableCellDetectionTest, AHeadWiderThanItsFiguresKeepsItsFirstLetter)
{
    const std::vector<Box> detected = {
        {10, 10, 134, 40}, {144, 10, 142, 40}, {286, 10, 124, 40},
        {10, 50, 134, 40}, {144, 50, 142, 40}, {286, 50, 124, 40},
    };
    const Box region{0, 0, 420, 100};
    cv::Mat rgb(100, 420, CV_8UC3, cv::Scalar(250, 250, 250));
    const cv::Scalar ink(30, 30, 30);
    for (const cv::Rect& word : {cv::Rect(14, 22, 90, 16), cv::Rect(150, 22, 90, 16), cv::Rect(270, 22, 10, 16),
                                 cv::Rect(282, 22, 98, 16), cv::Rect(14, 62, 90, 16), cv::Rect(190, 62, 50, 16),
                                 cv::Rect(330, 62, 50, 16)}) {
        cv::rectangle(rgb, word, ink, cv::FILLED);
    }
    const std::vector<Box> moved = withColumnLinesOffTheText(tableRulingOf(rgb), 0, 0, detected, region);
    ASSERT_EQ(moved.size(), detected.size());
    for (int row = 0; row < 2; ++row) {
        const Box& middle = moved[3 * row + 1];
        const Box& last = moved[3 * row + 2];
        EXPECT_GT(last.x, 240);
        EXPECT_LT(last.x, 270);
        EXPECT_NEAR(middle.x + middle.width, last.x, 1e-9);
        EXPECT_NEAR(middle.x, 144, 1e-9);
    }
}

// A price list's head over right-aligned figures, in a row the detector
// gave no box: the head of the prices runs from x 180 to 390 with a bracket's
// gap of 8 pixels in it, the figures end at 392, and the boxes' column line
// at 250 runs through the head, 70 pixels from the paper before it. The line
// moves into that paper. A head running on past the figures' end (a head
// over left-aligned text) leaves the line where it is.
TEST(TableCellDetectionTest, ALineThroughAWideHeadMovesBeforeIt)
{
    const std::vector<Box> detected = {{10, 50, 240, 40}, {250, 50, 160, 40}, {10, 90, 240, 40}, {250, 90, 160, 40}};
    const Box region{0, 0, 420, 140};
    for (const bool aligned : {true, false}) {
        SCOPED_TRACE(aligned ? "the head ends where the figures end" : "the head runs on past them");
        cv::Mat rgb(140, 420, CV_8UC3, cv::Scalar(250, 250, 250));
        const cv::Scalar ink(30, 30, 30);
        const int figuresEnd = aligned ? 392 : 360;
        for (const cv::Rect& word : {cv::Rect(14, 15, 46, 16), cv::Rect(180, 15, 100, 16), cv::Rect(288, 15, 102, 16),
                                     cv::Rect(14, 62, 86, 16), cv::Rect(figuresEnd - 62, 62, 62, 16),
                                     cv::Rect(14, 102, 70, 16), cv::Rect(figuresEnd - 50, 102, 50, 16)}) {
            cv::rectangle(rgb, word, ink, cv::FILLED);
        }
        const std::vector<Box> moved = withColumnLinesOffTheText(tableRulingOf(rgb), 0, 0, detected, region);
        ASSERT_EQ(moved.size(), detected.size());
        for (int row = 0; row < 2; ++row) {
            const Box& left = moved[2 * row];
            const Box& right = moved[2 * row + 1];
            if (aligned) {
                EXPECT_GT(right.x, 160);
                EXPECT_LT(right.x, 180);
            } else {
                EXPECT_NEAR(right.x, 250, 1e-9);
            }
            EXPECT_NEAR(left.x + left.width, right.x, 1e-9);
        }
    }
}

// An invoice's items ruled down, photographed: the names' rows are set
// close, and the blur joins the upright strokes of letters over one another
// into a piece as long as three rows but as wide as a letter, which is no
// rule and parts no column. A thin rule as long, drawn where the detector
// gave no line, does.
TEST(TableCellDetectionTest, LettersOverOneAnotherAreNoRuleDown)
{
    for (const bool rule : {false, true}) {
        SCOPED_TRACE(rule ? "a thin rule down the names" : "letters over one another down the names");
        cv::Mat rgb(280, 420, CV_8UC3, cv::Scalar(250, 250, 250));
        const cv::Scalar ink(30, 30, 30);
        cv::rectangle(rgb, cv::Rect(10, 10, 400, 256), ink, 2);
        cv::line(rgb, {10, 50}, {410, 50}, ink, 2);
        for (const int x : {250, 330}) {
            cv::line(rgb, {x, 10}, {x, 266}, ink, 2);
        }
        std::vector<Box> detected = {{10, 10, 240, 40}, {250, 10, 80, 40}, {330, 10, 80, 40}};
        for (int row = 0; row < 6; ++row) {
            const int top = 50 + 36 * row;
            for (const Box& box : {Box{10, 0, 240, 36}, Box{250, 0, 80, 36}, Box{330, 0, 80, 36}}) {
                detected.push_back({box.x, static_cast<double>(top), box.width, box.height});
            }
            cv::rectangle(rgb, cv::Rect(20, top + 10, 100, 16), ink, cv::FILLED);
            cv::rectangle(rgb, cv::Rect(150, top + 10, 80, 16), ink, cv::FILLED);
            cv::rectangle(rgb, cv::Rect(350, top + 10, 50, 16), ink, cv::FILLED);
        }
        // Down the first three rows' names, under half the table's height.
        if (rule) {
            cv::line(rgb, {135, 52}, {135, 158}, ink, 2);
        } else {
            // Three strokes a row, each overlapping the next as the blur joins them.
            for (int k = 0; k < 3; ++k) {
                cv::rectangle(rgb, cv::Rect(128 + 4 * k, 56 + 34 * k, 3, 40), ink, cv::FILLED);
            }
        }
        const Box region{10, 10, 400, 256};
        const std::vector<Box> cells = cellBoxesAlongRules(tableRulingOf(rgb), 0, 0, detected, region);
        const bool parted = std::any_of(cells.begin(), cells.end(), [](const Box& cell) {
            return std::fabs(cell.x + cell.width - 135) < 6.0 && cell.y >= 49.0;
        });
        EXPECT_EQ(parted, rule);
    }
}

TEST(TableCellDetectionTest, ToleranceAndSkippedBoxes)
{
    // At 1000 x 800 the tolerance is 12: edges 12 apart share a line, 13 apart do not.
    const Box large{0, 0, 1000, 800};
    EXPECT_EQ(snapCellBoxesToGrid({{0, 0, 500, 400}, {512, 0, 488, 400}}, large).cols, 2);
    EXPECT_EQ(snapCellBoxesToGrid({{0, 0, 500, 400}, {513, 0, 487, 400}}, large).cols, 3);

    // A box whose edges both snap to one line is skipped.
    const Box region{0, 0, 400, 200};
    const SnappedCellGrid grid = snapCellBoxesToGrid({{0, 0, 100, 100}, {100, 100, 100, 100}, {98, 0, 6, 100}}, region);
    EXPECT_EQ(grid.candidates.size(), 2u);

    // A wide box whose inner edge made a line another box runs across (the
    // label of a statement's row, under a row whose label runs into the next
    // column) lies mostly on one side of the line left: it is a cell there,
    // and its words are not dropped with it.
    const Box statement{0, 0, 600, 300};
    const SnappedCellGrid labels = snapCellBoxesToGrid(
        {{0, 0, 600, 100}, {0, 100, 150, 100}, {350, 100, 250, 100}, {0, 200, 350, 100}, {350, 200, 250, 100}},
        statement);
    ASSERT_EQ(labels.cols, 2);
    ASSERT_EQ(labels.candidates.size(), 5u);
    const auto label = std::find_if(labels.candidates.begin(), labels.candidates.end(),
                                     [](const TableCellCandidate& c) { return c.row == 1 && c.col == 0; });
    ASSERT_NE(label, labels.candidates.end());
    EXPECT_EQ(label->colSpan, 1);
    EXPECT_NEAR(label->x, 0, 1.0);
}

} // namespace
} // namespace doc::convert
