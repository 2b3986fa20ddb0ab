// Columns of lines set in columns that a photograph's blur parted inside a
// figure: the cells either side of the paper round its point are joined
// again, and a sales slip photographed on a desk keeps its amounts whole.
#include "doc-convert-core/converter/columned_lines.h"
#include "doc-convert-core/tests/exported_sheet.h"
#include "doc-convert-core/tests/office_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// Two rows of four cells; the table's edges stand a little off the cells'
// (its grid was snapped). Joining at one edge leaves three columns, at two
// neighbouring edges two, and an edge no cell stands on joins at the
// nearest.
TEST(FigureColumnsTest, CellsEitherSideOfAnEdgeAreJoined)
{
    std::vector<Box> cells;
    for (const double y : {0.0, 40.0}) {
        for (const auto& [x, width] : {std::pair{0.0, 100.0}, {100.0, 60.0}, {160.0, 30.0}, {190.0, 50.0}}) {
            cells.push_back({x, y, width, 40.0});
        }
    }
    struct Case {
        std::vector<double> edges;
        std::vector<std::pair<double, double>> columns; // left, right
    };
    const Case cases[] = {
        {{160.3}, {{0, 100}, {100, 190}, {190, 240}}},
        {{159.8, 190.2}, {{0, 100}, {100, 240}}},
        {{188.0, 190.4}, {{0, 100}, {100, 160}, {160, 240}}},
        {{}, {{0, 100}, {100, 160}, {160, 190}, {190, 240}}},
    };
    for (const Case& c : cases) {
        const std::vector<Box> joined = joinedAtEdges(cells, c.edges);
        ASSERT_EQ(joined.size(), 2 * c.columns.size()) << c.edges.size();
        for (std::size_t i = 0; i < joined.size(); ++i) {
            const auto [left, right] = c.columns[i % c.columns.size()];
            EXPECT_DOUBLE_EQ(joined[i].x, left) << i;
            EXPECT_DOUBLE_EQ(joined[i].x + joined[i].width, right) << i;
            EXPECT_DOUBLE_EQ(joined[i].y, i < c.columns.size() ? 0.0 : 40.0) << i;
        }
    }
    // Where halves stand, once per edge: the right side of the left half.
    RecognizedTable table;
    table.rows = 2;
    table.cols = 3;
    table.cells = {{.row = 0, .col = 0, .text = "7,", .bbox = {0, 0, 100, 40}},
                   {.row = 0, .col = 1, .text = "440.00", .bbox = {100, 0, 60, 40}},
                   {.row = 1, .col = 0, .text = "13,", .bbox = {0, 40, 100, 40}},
                   {.row = 1, .col = 1, .text = "120.", .bbox = {100, 40, 60, 40}},
                   {.row = 1, .col = 2, .text = "00", .bbox = {160, 40, 30, 40}}};
    EXPECT_EQ(edgesSplittingFigures(table), (std::vector<double>{100.0, 160.0}));
}

// A sales slip an office suite set in AR PL UKai (office_sales_slip.html),
// photographed: its table has no rules, and the blur took the points and
// commas of the amounts, leaving paper round them as wide as the gutters.
// In Excel each amount is one cell under the one head "金额".
TEST(FigureColumnsTest, APhotographedSlipsAmountsStayWholeInExcel)
{
    const std::vector<std::vector<std::string>> rows =
        testing::exportedSheetRows("office_sales_slip_photo_300.jpg", 300.0);
    const std::string read = testing::bracketedRows(rows);
    const std::vector<std::pair<std::string, std::string>> items{
        {"1", "13,120.00"}, {"2", "7,440.00"}, {"3", "5,340.00"}, {"4", "1,720.00"}, {"\u5E8F\u53F7", "\u91D1\u989D"}};
    for (const auto& [number, amount] : items) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& cells) {
            return !cells.empty() && cells[0] == number;
        });
        ASSERT_NE(row, rows.end()) << number << "\n" << read;
        const auto last =
            std::find_if(row->rbegin(), row->rend(), [](const std::string& cell) { return !cell.empty(); });
        ASSERT_NE(last, row->rend()) << number;
        EXPECT_EQ(*last, amount) << number << "\n" << read;
    }
}

// A payslip an office suite set in FreeSans (office_payslip.html, 300 dpi),
// unruled but for a rule under its heads: each earning's amount set
// right-aligned a cell's padding before the deduction's name, their heads as
// close ("AmountDeductions"), the last row the table's box took in cut
// short. In Excel the heads and the amounts and names are cells of their
// own, each head's crop clear of its neighbour's letters.
TEST(FigureColumnsTest, AnAmountAndTheNameAPaddingAfterItAreTwoCellsInExcel)
{
    const std::vector<std::vector<std::string>> rows = testing::exportedSheetRows("office_payslip_300.png", 300.0);
    const std::string read = testing::bracketedRows(rows);
    for (const std::vector<std::string>& expected :
         {std::vector<std::string>{"Earnings", "Amount", "Deductions", "Amount"},
          std::vector<std::string>{"Basic salary", "3,850.00", "Income tax", "512.40"},
          std::vector<std::string>{"Overtime (6 h)", "187.50", "National Insurance", "318.12"}}) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end()) << expected[0] << "\n" << read;
    }
}

} // namespace
} // namespace doc::convert
