/*
 * Feeds hand-made score and location tensors to decodeTableStructure and checks the grid and the
 * pixel boxes that come back, so no model has to run. Token strings become ids through one small
 * dictionary, ids become near one-hot scores, and the decoder gets the same dictionary to turn the
 * best score of a step back into its token. Other cases hand over tensors whose shape and data
 * disagree, spans far too large, and the quoted numbers of span attributes on their own.
 */
#include "doc-convert-core/table/table_limits.h"
#include "doc-convert-core/table/table_structure_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A token's place in this list is its id, so "<tr>" is 2 and "<td>" is 3. The tie test relies on
// "<tr>" standing before "<td>"; keep that order when adding tokens.
const std::vector<std::string>& dictionary()
{
    static const std::vector<std::string> tokens{
        "sos", "<thead>", "<tr>", "<td>", "<td", ">", "</td>", "</tr>", "<td></td>",
        " colspan=\"2\"", " colspan=\"3\"", " rowspan=\"2\"", " rowspan=\"3\"", " rowspan=\"2\" colspan=\"2\"",
        " colspan=\"999999999\"", "eos",
    };
    return tokens;
}

// The function returns a value, so it cannot use an ASSERT macro; an unknown token records a
// failure that names it, and the test runs on.
int tokenId(const std::string& token)
{
    const auto& tokens = dictionary();
    const auto it = std::find(tokens.begin(), tokens.end(), token);
    EXPECT_NE(it, tokens.end()) << token;
    return static_cast<int>(it - tokens.begin());
}

// One-hot scores over a vocabulary of `width` entries; ids may lie beyond the dictionary.
InferenceTensor scoresForIds(const std::vector<int>& ids, int width)
{
    InferenceTensor scores;
    scores.shape = {1, static_cast<int64_t>(ids.size()), width};
    // The low background score is the same everywhere, so the 0.9 written below is the one maximum
    // of its step.
    scores.floatData.assign(ids.size() * static_cast<std::size_t>(width), 0.01f);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Scores lie step after step: with a width of 16, "<td>" (id 3) at step 2 is element 2 *
        // 16 + 3 = 35. An id must stay below the width, or it would land in the next step.
        scores.floatData[i * width + ids[i]] = 0.9f;
    }
    return scores;
}

InferenceTensor scoresFor(const std::vector<std::string>& tokens)
{
    std::vector<int> ids;
    for (const std::string& token : tokens) {
        ids.push_back(tokenId(token));
    }
    // The width equals the dictionary's size, so no id made here can lie beyond it; tests that
    // want such an id call scoresForIds with a larger width.
    return scoresForIds(ids, static_cast<int>(dictionary().size()));
}

// Cell n covers model pixels (10n, 5) to (10n + 8, 15).
InferenceTensor locations(int count)
{
    InferenceTensor boxes;
    boxes.shape = {1, count, 8};
    for (int n = 0; n < count; ++n) {
        const float x0 = 10.0f * n;
        const float x1 = x0 + 8.0f;
        // Four x, y pairs, clockwise from the top left. The 15 in every row is well above 2, so
        // the decoder reads these boxes as pixels and not as normalised corners.
        boxes.floatData.insert(boxes.floatData.end(), {x0, 5.0f, x1, 5.0f, x1, 15.0f, x0, 15.0f});
    }
    return boxes;
}

// With a scale of 1 and a source as large as the 488 that normalised corners are multiplied by,
// the boxes of locations() come back unchanged apart from the offsets. Ten of them end at x = 98,
// far from the clamp at the source's edge.
TableStructureInput unitGeometry()
{
    TableStructureInput input;
    input.sourceWidth = 488;
    input.sourceHeight = 488;
    input.resizedWidth = 488;
    input.resizedHeight = 488;
    input.scale = 1.0f;
    return input;
}

struct Cell {
    int row, col, rowSpan, colSpan;
    // Lets EXPECT_EQ compare whole vectors of cells, order included.
    bool operator==(const Cell&) const = default;
};

// Keeps the order of the decoding and leaves the boxes out, so a grid test does not depend on
// geometry.
std::vector<Cell> gridOf(const TableStructureDecoding& decoding)
{
    std::vector<Cell> cells;
    for (const TableCellCandidate& c : decoding.cells) {
        cells.push_back({c.row, c.col, c.rowSpan, c.colSpan});
    }
    return cells;
}

// Gives failures a readable grid, since gtest knows no way to print a Cell but as raw bytes. The
// first column span case reads "(0,0 1x2)(0,2 1x1)", rows before columns in the span.
std::string describe(const std::vector<Cell>& cells)
{
    std::string text;
    for (const Cell& c : cells) {
        text += "(" + std::to_string(c.row) + "," + std::to_string(c.col) + " " + std::to_string(c.rowSpan) + "x" +
                std::to_string(c.colSpan) + ")";
    }
    return text;
}

TEST(TableStructureDecoderTest, TokenSequences)
{
    const std::string colspan2 = " colspan=\"2\"";
    const std::string rowspan2 = " rowspan=\"2\"";
    const std::string rowspan3 = " rowspan=\"3\"";
    struct Case {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<Cell> cells;
        // The size counts what spans reach, not just the rows opened: a single "<tr>" holding a
        // cell with a row span of 3 expects 3 rows.
        int rows, cols;
    };
    // In the row span case the first cell holds (0,0) and (1,0), so the second goes to (0,1) and
    // the lone cell of the second row starts at column 1. A cell before any "<tr>" lands in row 0
    // and the "<tr>" after it opens row 1. The cases without "eos" end with their last step.
    const std::vector<Case> cases = {
        {"end token first", {"eos", "<tr>", "<td>"}, {}, 0, 0},
        {"cell before the first row", {"<td>", "<tr>", "<td>", "eos"}, {{0, 0, 1, 1}, {1, 0, 1, 1}}, 2, 1},
        {"column span moves the next cell",
         {"<tr>", "<td", colspan2, ">", "</td>", "<td>", "</td>", "</tr>", "eos"},
         {{0, 0, 1, 2}, {0, 2, 1, 1}},
         1,
         3},
        {"row span occupies the next row",
         {"<tr>", "<td", rowspan2, ">", "</td>", "<td>", "</td>", "</tr>", "<tr>", "<td>", "</td>", "</tr>", "eos"},
         {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}},
         2,
         2},
        // A finished "<td>" or "<td></td>" must not take the row span of the open cell after it.
        {"complete cell before an open one",
         {"<tr>", "<td>", "<td", rowspan3, ">", "</td>", "</tr>", "eos"},
         {{0, 0, 1, 1}, {0, 1, 3, 1}},
         3,
         2},
        {"empty cell before an open one",
         {"<tr>", "<td></td>", "<td", rowspan3, ">", "</td>", "</tr>", "eos"},
         {{0, 0, 1, 1}, {0, 1, 3, 1}},
         3,
         2},
        {"both spans in one token set the row span", {"<tr>", "<td", " rowspan=\"2\" colspan=\"2\"", ">"}, {{0, 0, 2, 1}}, 2, 1},
        {"later attribute wins", {"<tr>", "<td", colspan2, " colspan=\"3\"", ">"}, {{0, 0, 1, 3}}, 1, 3},
        {"attributes after the closing bracket belong to nobody",
         {"<tr>", "<td", ">", colspan2, "<td>"},
         {{0, 0, 1, 1}, {0, 1, 1, 1}},
         1,
         2},
        {"start and header tokens are passed over", {"sos", "<thead>", "<tr>", "sos", "<td>"}, {{0, 0, 1, 1}}, 1, 1},
        {"sequence without end token", {"<tr>", "<td>", "<td>"}, {{0, 0, 1, 1}, {0, 1, 1, 1}}, 1, 2},
    };
    for (const Case& c : cases) {
        const TableStructureDecoding decoding =
            decodeTableStructure(scoresFor(c.tokens), locations(10), dictionary(), unitGeometry(), 0.0, 0.0);
        EXPECT_EQ(gridOf(decoding), c.cells) << c.name << ": " << describe(gridOf(decoding));
        EXPECT_EQ(decoding.rows, c.rows) << c.name;
        EXPECT_EQ(decoding.cols, c.cols) << c.name;
    }
}

TEST(TableStructureDecoderTest, CellsTakeLocationRowsInOpeningOrder)
{
    // Three cell tokens but only two location rows: the third cell is dropped
    // and does not move the column of the cell after the next row start.
    const InferenceTensor scores = scoresFor({"<tr>", "<td>", "</td>", "<td>", "<td>", "<tr>", "<td>", "eos"});
    const TableStructureDecoding decoding =
        decodeTableStructure(scores, locations(2), dictionary(), unitGeometry(), 100.0, 200.0);
    // Fatal, because the lines below index the second cell.
    ASSERT_EQ(decoding.cells.size(), 2u);
    EXPECT_EQ(decoding.cells[1].col, 1);
    // A dropped cell must not widen the table either: placed, the third cell would have made a
    // third column.
    EXPECT_EQ(decoding.cols, 2);
    // Cell n takes location row n whatever the step of its token.
    EXPECT_DOUBLE_EQ(decoding.cells[0].x, 100.0);
    // The second cell opens at step 3 but takes location row 1, which starts at (10, 5); the
    // offsets 100 and 200 make that (110, 205).
    EXPECT_DOUBLE_EQ(decoding.cells[1].x, 110.0);
    EXPECT_DOUBLE_EQ(decoding.cells[1].y, 205.0);
    EXPECT_DOUBLE_EQ(decoding.cells[1].width, 8.0);
    EXPECT_DOUBLE_EQ(decoding.cells[1].height, 10.0);
}

TEST(TableStructureDecoderTest, LocationGeometry)
{
    struct Case {
        const char* name;
        std::vector<float> corners;
        float scale;
        int sourceWidth, sourceHeight;
        // The expected box before the offsets handed to the decoder are added.
        double x, y, width, height;
    };
    // The first case runs 0.25 to 0.5 across: times 488 is 122 to 244, divided by the scale 0.5 is
    // 244 to 488, so x and width are both 244. Clamping stops at the last pixel, 299 for a source
    // 300 wide, and a box never gets thinner than 1. Corners may come in any order, as their
    // smallest and largest coordinates count: x values 50, 60, 20, 10 give x = 10 and width 50.
    // With one coordinate not a number, the other corners still give the box.
    const Case cases[] = {
        // Normalised corners are multiplied by 488, then divided by the scale.
        {"normalised", {0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 0.25f, 0.75f}, 0.5f, 1000, 1000, 244, 488, 244, 244},
        {"largest value 2 is normalised", {0, 0, 2, 0, 2, 1, 0, 1}, 1.0f, 1000, 1000, 0, 0, 976, 488},
        {"largest value 2.5 is pixels", {0, 0, 2.5f, 0, 2.5f, 1, 0, 1}, 1.0f, 1000, 1000, 0, 0, 2.5, 1},
        {"pixels", {10, 20, 50, 20, 50, 60, 10, 60}, 0.5f, 1000, 1000, 20, 40, 80, 80},
        {"clamped to the crop", {-40, -40, 600, -40, 600, 600, -40, 600}, 1.0f, 300, 200, 0, 0, 299, 199},
        {"collapsed to a point", {500, 500, 500, 500, 500, 500, 500, 500}, 1.0f, 300, 200, 299, 199, 1, 1},
        {"rotated corner order", {50, 10, 60, 40, 20, 50, 10, 20}, 1.0f, 300, 200, 10, 10, 50, 40},
        {"zero scale", {3, 3, 4, 3, 4, 4, 3, 4}, 0.0f, 300, 200, 299, 199, 1, 1},
        {"not a number", {std::nanf(""), 3, 4, 3, 4, 4, 3, 4}, 1.0f, 300, 200, 3, 3, 1, 1},
    };
    for (const Case& c : cases) {
        // The resized size keeps its defaults, so the expected boxes follow from the scale and the
        // source size alone.
        TableStructureInput input;
        input.sourceWidth = c.sourceWidth;
        input.sourceHeight = c.sourceHeight;
        input.scale = c.scale;
        InferenceTensor boxes;
        boxes.shape = {1, 1, 8};
        boxes.floatData = c.corners;
        const TableStructureDecoding decoding =
            decodeTableStructure(scoresFor({"<tr>", "<td>", "eos"}), boxes, dictionary(), input, 5.0, 7.0);
        ASSERT_EQ(decoding.cells.size(), 1u) << c.name;
        const TableCellCandidate& cell = decoding.cells[0];
        EXPECT_DOUBLE_EQ(cell.x, 5.0 + c.x) << c.name;
        EXPECT_DOUBLE_EQ(cell.y, 7.0 + c.y) << c.name;
        EXPECT_DOUBLE_EQ(cell.width, c.width) << c.name;
        EXPECT_DOUBLE_EQ(cell.height, c.height) << c.name;
    }
}

TEST(TableStructureDecoderTest, BestTokenAndUnusableTensors)
{
    // An index beyond the dictionary is passed over, and a tie between "<tr>"
    // and "<td>" goes to "<tr>", the lower index.
    InferenceTensor scores = scoresForIds({tokenId("<tr>"), 40, tokenId("<td>"), tokenId("<td>")}, 41);
    // Step 2 now scores "<tr>" and "<td>" alike. The steps read "<tr>", nothing, "<tr>", "<td>",
    // which puts the single cell in row 1; had "<td>" won the tie, there would be two cells in row
    // 0.
    scores.floatData[2 * 41 + tokenId("<tr>")] = 0.9f;
    TableStructureDecoding decoding =
        decodeTableStructure(scores, locations(4), dictionary(), unitGeometry(), 0.0, 0.0);
    EXPECT_EQ(gridOf(decoding), (std::vector<Cell>{{1, 0, 1, 1}}));

    // Scores claiming more steps than their data holds decode the steps that are there.
    InferenceTensor truncated = scoresFor({"<tr>", "<td>", "<td>"});
    truncated.shape[1] = 1000;
    // One value short of three steps of 16 leaves 47, which holds two whole steps: "<tr>" and one
    // "<td>".
    truncated.floatData.resize(truncated.floatData.size() - 1);
    decoding = decodeTableStructure(truncated, locations(4), dictionary(), unitGeometry(), 0.0, 0.0);
    EXPECT_EQ(gridOf(decoding), (std::vector<Cell>{{0, 0, 1, 1}}));

    // Location rows that the data does not hold are not used.
    InferenceTensor fewBoxes = locations(3);
    // One whole row of 8 and 7 values of the next: the incomplete row counts as absent, so one of
    // three cells remains.
    fewBoxes.floatData.resize(8 + 7);
    decoding = decodeTableStructure(scoresFor({"<tr>", "<td>", "<td>", "<td>"}), fewBoxes, dictionary(),
                                    unitGeometry(), 0.0, 0.0);
    EXPECT_EQ(decoding.cells.size(), 1u);

    // The data is good in the next cases and one thing about the input is not: a shape without the
    // batch dimension, a width of zero, an empty dictionary, no location rows. Each must give no
    // cells.
    InferenceTensor flat = scoresFor({"<tr>", "<td>"});
    flat.shape = {2, static_cast<int64_t>(dictionary().size())};
    EXPECT_TRUE(decodeTableStructure(flat, locations(4), dictionary(), unitGeometry(), 0, 0).cells.empty());
    InferenceTensor zeroWidth = scoresFor({"<tr>", "<td>"});
    zeroWidth.shape[2] = 0;
    EXPECT_TRUE(decodeTableStructure(zeroWidth, locations(4), dictionary(), unitGeometry(), 0, 0).cells.empty());
    EXPECT_TRUE(decodeTableStructure(scoresFor({"<tr>", "<td>"}), locations(4), {}, unitGeometry(), 0, 0)
                    .cells.empty());
    InferenceTensor noBoxes;
    noBoxes.shape = {1, 0, 8};
    EXPECT_TRUE(decodeTableStructure(scoresFor({"<tr>", "<td>"}), noBoxes, dictionary(), unitGeometry(), 0, 0)
                    .cells.empty());
}

TEST(TableStructureDecoderTest, HugeSpansStayBounded)
{
    // The cap belongs to the decoding: parseTableSpanValue returns values up to 2147483647 as they
    // are. The next cell must start after the capped span, not the claimed one, so that the column
    // count stays small too.
    const InferenceTensor scores = scoresFor({"<tr>", "<td", " colspan=\"999999999\"", ">", "<td>", "eos"});
    const TableStructureDecoding decoding =
        decodeTableStructure(scores, locations(2), dictionary(), unitGeometry(), 0.0, 0.0);
    ASSERT_EQ(decoding.cells.size(), 2u);
    EXPECT_EQ(decoding.cells[0].colSpan, kMaxTableSpan);
    EXPECT_EQ(decoding.cells[1].col, kMaxTableSpan);
    EXPECT_EQ(decoding.cols, kMaxTableSpan + 1);
}

TEST(TableSpanValueTest, QuotedValues)
{
    struct Case {
        const char* token;
        int value;
    };
    // A value needs both its quotes and must be at least 1, otherwise it counts as 1. Leading
    // space, a plus sign and trailing letters are tolerated, so "12px" gives 12. A number too
    // large for an int falls back to 1 and is not cut to the largest int: 2147483647 stays,
    // 2147483648 gives 1.
    const Case cases[] = {
        {" colspan=\"3\"", 3},          {" rowspan=\"2\"", 2},          {" colspan=\"1\"", 1},
        {" colspan=\"0\"", 1},          {" colspan=\"\"", 1},           {" colspan=\"x\"", 1},
        {" colspan=\"-4\"", 1},         {" colspan=\" +5\"", 5},        {" colspan=\"12px\"", 12},
        {" colspan=\"2147483647\"", 2147483647}, {" colspan=\"2147483648\"", 1}, {" colspan=\"99999999999999\"", 1},
        {" colspan=3", 1},              {" colspan=\"", 1},             {" colspan=\"4", 1},
        {"", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseTableSpanValue(c.token), c.value) << c.token;
    }
}

} // namespace
} // namespace doc::convert
