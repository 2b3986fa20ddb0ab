/*
 * Turns the raw output of a table structure model into cells with a grid position, spans and a box
 * on the page. The best-scoring token of each step is read in order: row tokens move down the
 * grid, cell tokens take the next free column and the next row of the location tensor, and the
 * tokens after an open cell supply its spans. Cells reaching down from earlier rows push later
 * ones to the right. The grid's size is taken from the finished cells at the end.
 */
#include "doc-convert-core/table/table_structure_decoder.h"

#include "doc-convert-core/table/table_limits.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace doc::convert {

namespace {

constexpr double kModelSide = 488.0;
constexpr int kAttributeWindow = 7;

// The score rows of the first batch item that the data really holds.
struct ScoreRows {
    const float* data = nullptr;
    std::size_t steps = 0;
    std::size_t width = 0;

    // Greedy choice: the index of the highest score in the step's row, the lower index on a tie.
    // The caller must keep step below steps, as nothing is checked here.
    int best(std::size_t step) const
    {
        if (width < 2) {
            return 0;
        }
        const float* row = data + step * width;
        std::size_t bestIndex = 0;
        for (std::size_t k = 1; k < width; ++k) {
            if (row[k] > row[bestIndex]) {
                bestIndex = k;
            }
        }
        return static_cast<int>(std::min<std::size_t>(bestIndex, static_cast<std::size_t>(std::numeric_limits<int>::max())));
    }
};

// The result points into the tensor's own data, so the tensor must outlive it. A tensor of another
// type or shape gives zero steps, which ends the decoding with no cells.
ScoreRows scoreRows(const InferenceTensor& scores)
{
    ScoreRows rows;
    if (scores.elementType != TensorElementType::Float32 || scores.shape.size() < 3 || scores.shape[1] < 1 ||
        scores.shape[2] < 1) {
        return rows;
    }
    const auto width = static_cast<uint64_t>(scores.shape[2]);
    // The shape is not taken at its word: a shape of 1 x 500 x 50 with 1000 floats behind it gives
    // 20 steps, not 500, and a partly filled last row is left out.
    const uint64_t held = scores.floatData.size() / width;
    rows.data = scores.floatData.data();
    rows.width = static_cast<std::size_t>(width);
    rows.steps = static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(scores.shape[1]), held));
    return rows;
}

// A location row is eight floats, the x and y of four corners. As with the scores, the count is
// cut to the rows the data can fill: 84 floats hold 10.
std::size_t locationRowCount(const InferenceTensor& locations)
{
    if (locations.elementType != TensorElementType::Float32 || locations.shape.size() < 2 ||
        locations.shape[1] < 1) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::min<uint64_t>(static_cast<uint64_t>(locations.shape[1]), locations.floatData.size() / 8));
}

bool isCellToken(std::string_view token)
{
    return token.substr(0, 3) == "<td";
}

// "<td" leaves its attributes to the next tokens; "<td>" and "<td></td>"
// are finished cells and must not pick up the attributes of the next one.
bool isOpenCellToken(std::string_view token)
{
    return isCellToken(token) && token.find('>') == std::string_view::npos;
}

// A coordinate that is not a number would poison every comparison below.
double clampCoordinate(double value, double low, double high)
{
    if (!(value >= low)) {
        return low;
    }
    return std::min(value, high);
}

// Maps four corners from model space to an upright box on the page: undo the offset and the scale,
// take the extremes, clamp to the crop, then add the crop's origin. With scale 0.5, no offset and
// origin 100, a corner x of 0.25 becomes 122, then 244, then 344 if the crop is that wide.
TableCellCandidate cellBox(const float* corners, const TableStructureInput& input, double originX, double originY)
{
    double largest = 0.0;
    for (int i = 0; i < 8; ++i) {
        largest = std::max(largest, std::fabs(static_cast<double>(corners[i])));
    }
    // Corners may come as fractions of the model's side or as its pixels. No value above 2 means
    // fractions, which leaves room for some overshoot past 1.
    const double unit = largest <= 2.0 ? kModelSide : 1.0;
    // The floor keeps the divisions below finite when the scale is zero.
    const double s = std::max(static_cast<double>(input.scale), 0.0001);

    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double top = left;
    double bottom = right;
    for (int i = 0; i < 4; ++i) {
        const double x = (corners[2 * i] * unit - input.offsetX) / s;
        const double y = (corners[2 * i + 1] * unit - input.offsetY) / s;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    const double maxX = std::max(input.sourceWidth, 1) - 1;
    const double maxY = std::max(input.sourceHeight, 1) - 1;
    left = clampCoordinate(left, 0.0, maxX);
    right = clampCoordinate(right, 0.0, maxX);
    top = clampCoordinate(top, 0.0, maxY);
    bottom = clampCoordinate(bottom, 0.0, maxY);

    TableCellCandidate cell;
    cell.x = originX + left;
    cell.y = originY + top;
    // A box that lies outside the crop is clamped flat onto its edge; it still gets one pixel each
    // way.
    cell.width = std::max(right - left, 1.0);
    cell.height = std::max(bottom - top, 1.0);
    return cell;
}

bool covers(const TableCellCandidate& cell, int row, int col)
{
    return cell.row <= row && row < cell.row + cell.rowSpan && cell.col <= col && col < cell.col + cell.colSpan;
}

} // namespace

// Reads the number between the first pair of double quotes: rowspan="3" gives 3. Whatever is no
// usable span gives 1: missing quotes, no digits, zero, a negative or a number past int. Text
// after the digits is ignored.
int parseTableSpanValue(std::string_view token)
{
    const std::size_t open = token.find('"');
    if (open == std::string_view::npos || open + 1 >= token.size()) {
        return 1;
    }
    const std::size_t close = token.find('"', open + 1);
    if (close == std::string_view::npos || close == open + 1) {
        return 1;
    }
    std::string_view text = token.substr(open + 1, close - open - 1);
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t digitsStart = pos;
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        // Checked at each digit, so a long run of digits leaves before it can overflow the 64-bit
        // value.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) {
            return 1;
        }
        ++pos;
    }
    if (pos == digitsStart) {
        return 1;
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int32_t>::max() || value < 2) {
        return 1;
    }
    return static_cast<int>(value);
}

TableStructureDecoding decodeTableStructure(const InferenceTensor& scores, const InferenceTensor& locations,
                                            const std::vector<std::string>& dictionary,
                                            const TableStructureInput& input, double originX, double originY)
{
    TableStructureDecoding result;
    const ScoreRows steps = scoreRows(scores);
    if (steps.steps < 1) {
        return result;
    }
    const std::size_t locationRows = locationRowCount(locations);
    const int dictionarySize = static_cast<int>(std::min<std::size_t>(dictionary.size(), std::numeric_limits<int>::max()));
    // The dictionary's last entry ends the sequence. An empty dictionary makes this -1, which no
    // step yields, and the range check below then skips each step.
    const int endToken = dictionarySize - 1;

    // Before the first row, so that the first row token lands on row 0.
    int row = -1;
    int col = 0;
    std::vector<std::size_t> tallCells;
    for (std::size_t i = 0; i < steps.steps; ++i) {
        const int k = steps.best(i);
        if (k == endToken) {
            break;
        }
        if (k <= 0 || k >= dictionarySize) {
            continue;
        }
        const std::string& token = dictionary[static_cast<std::size_t>(k)];
        if (token == "<tr>") {
            if (row >= kMaxTableGridExtent) {
                break;
            }
            ++row;
            col = 0;
            continue;
        }
        // Cells past the last location row have no box and are dropped.
        if (!isCellToken(token) || result.cells.size() >= locationRows) {
            continue;
        }

        int rowSpan = 1;
        int colSpan = 1;
        if (isOpenCellToken(token)) {
            // The look-ahead leaves i alone: the main loop meets the attribute tokens again and
            // passes over them, as they open neither a row nor a cell.
            const std::size_t last = std::min(i + kAttributeWindow, steps.steps - 1);
            for (std::size_t j = i + 1; j <= last; ++j) {
                const int attribute = steps.best(j);
                if (attribute < 0 || attribute >= dictionarySize) {
                    continue;
                }
                const std::string& text = dictionary[static_cast<std::size_t>(attribute)];
                if (text == ">") {
                    break;
                }
                if (text.size() < 7) {
                    continue;
                }
                if (text.find("rowspan") != std::string::npos) {
                    rowSpan = parseTableSpanValue(text);
                } else if (text.find("colspan") != std::string::npos) {
                    colSpan = parseTableSpanValue(text);
                }
            }
        }
        // Spans beyond any readable table would only blow up the grid.
        rowSpan = std::min(rowSpan, kMaxTableSpan);
        colSpan = std::min(colSpan, kMaxTableSpan);

        // A cell that comes before any row token goes into row 0.
        row = std::max(row, 0);
        // Cells of the current row all end left of the column, so only cells
        // reaching down from earlier rows can occupy it. Jumping past such a
        // cell is the same as stepping through its columns one by one.
        for (bool moved = true; moved;) {
            // After a jump the search starts over, since the new column may lie under a tall cell
            // already passed in the list. If row 0 holds a cell two rows tall at column 0, the
            // first cell of row 1 moves to column 1. Each jump moves right, so the loop ends.
            moved = false;
            for (const std::size_t index : tallCells) {
                const TableCellCandidate& cell = result.cells[index];
                if (covers(cell, row, col)) {
                    col = cell.col + cell.colSpan;
                    moved = true;
                    break;
                }
            }
        }
        if (col >= kMaxTableGridExtent) {
            break;
        }

        // The nth cell kept owns the nth location row, so the cell count serves as the index; it
        // must be read before the cell is added.
        TableCellCandidate cell = cellBox(locations.floatData.data() + 8 * result.cells.size(), input, originX, originY);
        cell.row = row;
        cell.col = col;
        cell.rowSpan = rowSpan;
        cell.colSpan = colSpan;
        if (rowSpan > 1) {
            // Indices, not pointers, because adding to the cells may move them in memory.
            tallCells.push_back(result.cells.size());
        }
        result.cells.push_back(cell);
        col += colSpan;
    }

    // Spans count even where no row token followed: a cell at row 2 with a row span of 3 makes the
    // grid at least 5 rows high.
    for (const TableCellCandidate& cell : result.cells) {
        result.rows = std::max(result.rows, cell.row + cell.rowSpan);
        result.cols = std::max(result.cols, cell.col + cell.colSpan);
    }
    return result;
}

} // namespace doc::convert
