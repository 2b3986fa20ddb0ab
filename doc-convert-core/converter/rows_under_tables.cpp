#include "doc-convert-core/converter/rows_under_tables.h"

#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/table/table_cell_text.h"
#include "doc-convert-core/table/turned_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace doc::convert {

namespace {

constexpr double kRowReach = 1.5;     // of the rows' pitch under the last row: where the row left out lies
constexpr double kOnOneRow = 0.5;     // of a row's pitch: how far apart the row's words' middles stand
constexpr double kColumnSlack = 0.25; // of a row's pitch: how far a word may stand past its column's sides
constexpr int kFewestColumns = 3;
constexpr int kMostLabels = 1; // words ending in a colon in a row of entries

struct Column {
    double left = 0.0;
    double right = 0.0;
};

// A line's words as boxes of their own; a line without words is one word.
std::vector<OcrWord> wordsOf(const OcrLine& line)
{
    if (!line.words.empty()) {
        return line.words;
    }
    return {lineAsWord(line)};
}

// The cells of the row the table's region left out, and the lines they
// take; nothing when no such row lies under the table.
std::optional<std::vector<std::size_t>> rowUnder(RecognizedTable& table, const std::vector<OcrLine>& lines,
                                                 const std::vector<RecognizedTable>& tables)
{
    if (table.rows < 3 || table.cols < kFewestColumns) {
        return std::nullopt;
    }
    std::vector<Column> columns(static_cast<std::size_t>(table.cols));
    std::vector<bool> seen(columns.size(), false);
    std::vector<double> heights;
    std::map<int, int> filled; // text cells by row
    double bottom = 0.0;
    for (const TableCell& cell : table.cells) {
        bottom = std::max(bottom, cell.bbox.y + cell.bbox.height);
        if (cell.rowSpan == 1) {
            heights.push_back(cell.bbox.height);
        }
        if (!cell.text.empty()) {
            ++filled[cell.row];
        }
        if (cell.colSpan != 1 || cell.col < 0 || cell.col >= table.cols) {
            continue;
        }
        Column& column = columns[static_cast<std::size_t>(cell.col)];
        const std::size_t c = static_cast<std::size_t>(cell.col);
        column.left = seen[c] ? std::min(column.left, cell.bbox.x) : cell.bbox.x;
        column.right = seen[c] ? std::max(column.right, cell.bbox.x + cell.bbox.width) : cell.bbox.x + cell.bbox.width;
        seen[c] = true;
    }
    if (std::find(seen.begin(), seen.end(), false) != seen.end() || filled.size() < 3) {
        return std::nullopt;
    }
    std::vector<double> counts;
    for (const auto& [row, count] : filled) {
        counts.push_back(count);
    }
    const int usual = static_cast<int>(medianOf(counts, 0.0));
    const double pitch = medianOf(heights, 0.0);
    if (!(pitch > 0.0)) {
        return std::nullopt;
    }
    const double slack = kColumnSlack * pitch;
    const auto columnHolding = [&](double left, double right) {
        return std::find_if(columns.begin(), columns.end(),
                            [&](const Column& c) { return left >= c.left - slack && right <= c.right + slack; });
    };
    // The lines under the last row, each whole on the row's band: the band
    // of the highest of them (a total's figure a row further down, within
    // reach of the table, is the next row's).
    std::vector<std::size_t> near;
    double highest = bottom + kRowReach * pitch;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const OcrLine& line = lines[i];
        const double middle = line.y + line.height / 2.0;
        if (middle <= bottom || middle > bottom + kRowReach * pitch || line.x + line.width < columns.front().left ||
            line.x > columns.back().right || tablesHold(tables, line.x + line.width / 2.0, middle)) {
            continue;
        }
        near.push_back(i);
        highest = std::min(highest, middle);
    }
    std::vector<std::size_t> taken;
    std::vector<OcrWord> words;
    for (const std::size_t i : near) {
        const OcrLine& line = lines[i];
        if (line.y + line.height / 2.0 > highest + kOnOneRow * pitch) {
            continue;
        }
        taken.push_back(i);
        // A line within one column is its cell's text as read, the spaces
        // between its pieces kept ("Card payment"); one across the columns
        // is parted by its words.
        if (line.words.size() > 1 && columnHolding(line.x, line.x + line.width) != columns.end()) {
            words.push_back(lineAsWord(line));
            continue;
        }
        for (OcrWord& word : wordsOf(line)) {
            words.push_back(std::move(word));
        }
    }
    // Labels waiting for their values along the line are the signers' or a
    // form's fields under the table ("领导审批：… 财务主管： 会计："), no row.
    if (words.empty() || std::count_if(words.begin(), words.end(), [](const OcrWord& w) {
                             return endsWithColon(w.text);
                         }) > kMostLabels) {
        return std::nullopt;
    }
    std::sort(words.begin(), words.end(), [](const OcrWord& a, const OcrWord& b) { return a.x < b.x; });
    // The last row's cells with text, by the columns they span: a total's
    // label spans the columns the items' figures part.
    std::vector<std::pair<int, int>> lastCells;
    for (const TableCell& cell : table.cells) {
        if (cell.row + cell.rowSpan == table.rows && !cell.text.empty() && cell.col >= 0 && cell.col < table.cols) {
            lastCells.push_back({cell.col, std::min(table.cols, cell.col + cell.colSpan)});
        }
    }
    double foot = words.front().y + words.front().height;
    std::vector<std::vector<OcrWord>> byColumn(columns.size());
    bool acrossColumns = false; // a word within a span of the last row's, not one column
    for (OcrWord& word : words) {
        const double middle = word.y + word.height / 2.0;
        if (std::fabs(middle - (words.front().y + words.front().height / 2.0)) > kOnOneRow * pitch) {
            return std::nullopt;
        }
        auto column = columnHolding(word.x, word.x + word.width);
        if (column == columns.end()) {
            const auto span = std::find_if(lastCells.begin(), lastCells.end(), [&](const std::pair<int, int>& cells) {
                return word.x >= columns[static_cast<std::size_t>(cells.first)].left - slack &&
                       word.x + word.width <= columns[static_cast<std::size_t>(cells.second - 1)].right + slack;
            });
            if (span == lastCells.end()) {
                return std::nullopt;
            }
            column = columns.begin() + span->first;
            acrossColumns = true;
        }
        foot = std::max(foot, word.y + word.height);
        byColumn[static_cast<std::size_t>(column - columns.begin())].push_back(std::move(word));
    }
    const int count = static_cast<int>(std::count_if(byColumn.begin(), byColumn.end(),
                                                     [](const std::vector<OcrWord>& w) { return !w.empty(); }));
    // A total under the totals the table holds (a VAT line, then the total
    // due, under the subtotal its region took in): its label and figure in
    // the columns of the last row's, which holds those two alone.
    const auto continuesTotals = [&] {
        std::vector<bool> covered(columns.size(), false);
        for (const auto& [from, to] : lastCells) {
            bool met = false;
            for (int c = from; c < to; ++c) {
                covered[static_cast<std::size_t>(c)] = true;
                met = met || !byColumn[static_cast<std::size_t>(c)].empty();
            }
            if (!met) {
                return false;
            }
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (!byColumn[c].empty() && !covered[c]) {
                return false;
            }
        }
        const auto figure = std::find_if(byColumn.rbegin(), byColumn.rend(),
                                         [](const std::vector<OcrWord>& w) { return !w.empty(); });
        return count == 2 && figure != byColumn.rend() &&
               std::any_of(figure->back().text.begin(), figure->back().text.end(),
                           [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    // The totals of the table's columns of figures under a label ("本期合计"
    // under the dates, then the sums of the debits and the credits, which
    // the recogniser reads as one line): each figure in a column of its own
    // whose rows hold figures, the label left of them all.
    const auto sumsItsColumns = [&] {
        if (acrossColumns || count < kFewestColumns) {
            return false;
        }
        const auto label = std::find_if(byColumn.begin(), byColumn.end(),
                                        [](const std::vector<OcrWord>& w) { return !w.empty(); });
        if (std::any_of(label->begin(), label->end(), [](const OcrWord& w) { return isFigure(w.text); })) {
            return false;
        }
        for (auto column = label + 1; column != byColumn.end(); ++column) {
            if (column->empty()) {
                continue;
            }
            if (column->size() != 1 || !isFigure(column->front().text)) {
                return false;
            }
            const int c = static_cast<int>(column - byColumn.begin());
            int texts = 0;
            int figures = 0;
            for (const TableCell& cell : table.cells) {
                if (cell.col == c && cell.colSpan == 1 && !cell.text.empty()) {
                    ++texts;
                    figures += isFigure(cell.text) ? 1 : 0;
                }
            }
            if (2 * figures < texts || figures < 2) {
                return false;
            }
        }
        return true;
    };
    if ((acrossColumns || count < std::max(kFewestColumns, usual - 1)) && !continuesTotals() && !sumsItsColumns()) {
        return std::nullopt;
    }
    // The row's cells, styled as the last row's in their column.
    const int row = table.rows;
    const double rowTop = bottom;
    const double rowBottom = foot;
    std::vector<TableCell> cells;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        TableCell cell;
        for (const TableCell& above : table.cells) {
            if (above.col == static_cast<int>(c) && above.colSpan == 1 && above.row + above.rowSpan == row) {
                cell = above;
            }
        }
        cell.row = row;
        cell.col = static_cast<int>(c);
        cell.rowSpan = 1;
        cell.colSpan = 1;
        cell.bbox = {columns[c].left, rowTop, columns[c].right - columns[c].left, rowBottom - rowTop};
        cell.text.clear();
        cell.lines.clear();
        for (const OcrWord& word : byColumn[c]) {
            cell.text += word.text;
            cell.lines.push_back(wordAsLine(word));
            cell.confidence = cell.lines.size() == 1 ? word.confidence : std::min(cell.confidence, word.confidence);
        }
        cells.push_back(std::move(cell));
    }
    for (TableCell& cell : cells) {
        table.cells.push_back(std::move(cell));
    }
    table.rows += 1;
    if (static_cast<int>(table.rowHeights.size()) == row) {
        table.rowHeights.push_back(rowBottom - rowTop);
    }
    const double right = std::max(table.bbox.x + table.bbox.width, columns.back().right);
    const double tableBottom = std::max(table.bbox.y + table.bbox.height, rowBottom);
    table.bbox = {table.bbox.x, table.bbox.y, right - table.bbox.x, tableBottom - table.bbox.y};
    return taken;
}

// The table and the lines as they stand with the table straightened about
// its box's middle.
struct Straightened {
    RecognizedTable table;
    std::vector<OcrLine> lines;
    cv::Point2d middle;
};

Straightened straightened(const RecognizedTable& table, const std::vector<OcrLine>& lines)
{
    Straightened upright{
        table, lines, {table.bbox.x + table.bbox.width / 2.0, table.bbox.y + table.bbox.height / 2.0}};
    for (TableCell& cell : upright.table.cells) {
        turnBoxAbout(cell.bbox, upright.middle, -table.turn);
    }
    for (OcrLine& line : upright.lines) {
        turnLineAbout(line, upright.middle, -table.turn);
    }
    return upright;
}

// The row under a turned table, sought with the table straightened: a
// scan's row left out drifts across the rows the page's lines stand on. The
// row's cells are turned back onto the page into the table.
std::optional<std::vector<std::size_t>> rowUnderTurned(RecognizedTable& table, const std::vector<OcrLine>& lines,
                                                       const std::vector<RecognizedTable>& tables)
{
    Straightened upright = straightened(table, lines);
    const int rows = upright.table.rows;
    std::optional<std::vector<std::size_t>> taken = rowUnder(upright.table, upright.lines, tables);
    if (!taken) {
        return taken;
    }
    for (TableCell& cell : upright.table.cells) {
        if (cell.row < rows) {
            continue;
        }
        turnBoxAbout(cell.bbox, upright.middle, table.turn);
        for (OcrLine& line : cell.lines) {
            turnLineAbout(line, upright.middle, table.turn);
        }
        uniteBox(table.bbox, cell.bbox);
        table.cells.push_back(std::move(cell));
    }
    table.rows = upright.table.rows;
    table.rowHeights = std::move(upright.table.rowHeights);
    return taken;
}

} // namespace

void takeInRowsUnderTables(std::vector<RecognizedTable>& tables, std::vector<OcrLine>& lines)
{
    // A few rows, each under the one taken before it: the totals run on.
    constexpr int kMostRows = 4;
    for (RecognizedTable& table : tables) {
        for (int k = 0; k < kMostRows; ++k) {
            const std::optional<std::vector<std::size_t>> taken =
                table.turn == 0.0 ? rowUnder(table, lines, tables) : rowUnderTurned(table, lines, tables);
            if (!taken) {
                break;
            }
            for (auto i = taken->rbegin(); i != taken->rend(); ++i) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*i));
            }
        }
    }
}

} // namespace doc::convert
