/*
 * Corrects recognised cell texts by what stands around them: tax rates by their column, row
 * numbers by the cells above and below, rings by the marks in their row. Each pass first gathers
 * its evidence over the whole table, then rewrites in place the cells that fit a known misreading,
 * and leaves the rest as read. Cells are neither added nor removed, and the rewriting goes through
 * mendCellText, which keeps a cell's line in step with its text.
 */
#include "doc-convert-core/table/cell_mends.h"

#include "doc-convert-core/ocr/ocr_line_order.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace doc::convert {

namespace {

// "N%" with one or two figures.
bool readsAsRate(std::string_view text)
{
    // The size test comes first: it keeps back() and end() - 1 off an empty text.
    return text.size() >= 2 && text.size() <= 3 && text.back() == '%' &&
           std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// A cell's text mended after it was read, in its one line and that line's
// words too: Word sets the words.
void mendCellText(TableCell& cell, std::string text)
{
    // Compared while cell.text still holds the old reading, so it must come before the assignment
    // below. A cell of several lines, or whose line differs from its text, has only its text
    // changed.
    if (cell.lines.size() == 1 && cell.lines.front().text == cell.text) {
        cell.lines.front().text = text;
        respellWords(cell.lines.front());
    }
    cell.text = std::move(text);
}

} // namespace

void mendRatesDownTheirColumns(std::vector<TableCell>& cells)
{
    // The rates a VAT invoice prints, longest first, and how its "%" was
    // misread.
    static constexpr std::string_view kRates[] = {"10", "11", "13", "16", "17", "0", "1", "3", "5", "6", "9"};
    static constexpr std::string_view kPercentReadAs[] = {"96", "9", "90", "%0", "0/", "0/n", "06", "0%"};
    // A rate an invoice prints; "90%" is "9%" with its sign read as "0%".
    const auto printedRate = [&](std::string_view text) {
        return readsAsRate(text) &&
               std::find(std::begin(kRates), std::end(kRates), text.substr(0, text.size() - 1)) != std::end(kRates);
    };
    // A column of tax rates: two of its cells read as rates an invoice
    // prints, or its head says so. Other shares ("30%" of a contract's
    // payment, "50%") are read as they stand.
    static constexpr std::string_view kRatesHeads[] = {"税率", "征收率", "税率/征收率"};
    std::map<int, int> rates;
    for (const TableCell& cell : cells) {
        const bool head = std::find(std::begin(kRatesHeads), std::end(kRatesHeads), cell.text) != std::end(kRatesHeads);
        // A head counts 2 and so is enough alone, while a single printed rate is not. Cells
        // spanning columns add nothing.
        rates[cell.col] += cell.colSpan == 1 ? (head ? 2 : printedRate(cell.text) ? 1 : 0) : 0;
    }
    for (TableCell& cell : cells) {
        // A rate already well read must be skipped: "10%" would otherwise match "1" followed by
        // "0%" and become "1%".
        if (cell.colSpan != 1 || rates[cell.col] < 2 || printedRate(cell.text)) {
            continue;
        }
        for (const std::string_view rate : kRates) {
            const std::string_view text(cell.text);
            if (!text.starts_with(rate)) {
                continue;
            }
            const std::string_view rest = text.substr(rate.size());
            // The whole remainder must be a known misreading: "1396" is "13" and "96", so "13%",
            // while a bare "13" stays as it is.
            if (std::find(std::begin(kPercentReadAs), std::end(kPercentReadAs), rest) == std::end(kPercentReadAs)) {
                continue;
            }
            mendCellText(cell, std::string(rate) + "%");
            // Stops at the first match, since a text just mended to "10%" would match again as "1"
            // and "0%".
            break;
        }
    }
}

void mendRowNumbersDownTheirColumns(std::vector<TableCell>& cells)
{
    static constexpr std::pair<char, char> kFigureReadAs[] = {{'A', '4'}, {'l', '1'}, {'I', '1'}, {'O', '0'},
                                                             {'o', '0'}, {'S', '5'}, {'B', '8'}, {'Z', '2'}};
    const auto number = [](const std::string& text) -> std::optional<int> {
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        // At most four digits, so std::stoi cannot overflow.
        if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), digit)) {
            return std::nullopt;
        }
        return std::stoi(text);
    };
    // Whether the text could be a misreading of the expected figures: equal length, and each
    // character either the same or a listed look-alike. "1A" passes for "14"; "0Z" fails for "2"
    // by its length.
    const auto readFor = [&](const std::string& read, const std::string& figures) {
        if (read.size() != figures.size() || read == figures) {
            return false;
        }
        for (std::size_t k = 0; k < read.size(); ++k) {
            const bool same = read[k] == figures[k];
            const bool letter = std::any_of(std::begin(kFigureReadAs), std::end(kFigureReadAs), [&](const auto& pair) {
                return pair.first == read[k] && pair.second == figures[k];
            });
            if (!same && !letter) {
                return false;
            }
        }
        return true;
    };
    // The one-column cell of each row and column.
    std::map<std::pair<int, int>, std::size_t> at;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].colSpan == 1 && cells[i].rowSpan == 1) {
            // Indices stay valid through the mending below, which changes texts but not the
            // vector's size.
            at[{cells[i].col, cells[i].row}] = i;
        }
    }
    const auto numberAt = [&](int col, int row) -> std::optional<int> {
        const auto found = at.find({col, row});
        return found == at.end() ? std::nullopt : number(cells[found->second].text);
    };
    for (TableCell& cell : cells) {
        if (cell.colSpan != 1 || cell.rowSpan != 1 || cell.text.empty() || number(cell.text)) {
            continue;
        }
        const std::optional<int> before = numberAt(cell.col, cell.row - 1);
        const std::optional<int> after = numberAt(cell.col, cell.row + 1);
        // Both neighbours must be numbers exactly two apart, so just one number fits between: "A"
        // between 3 and 5 becomes "4". The first and last rows lack a neighbour and are left
        // alone, as are two misread cells in a row, each blocking the other.
        if (!before || !after || *after - *before != 2) {
            continue;
        }
        const std::string figures = std::to_string(*before + 1);
        if (!readFor(cell.text, figures)) {
            continue;
        }
        mendCellText(cell, figures);
    }
}

void mendRingsAmongMarks(std::vector<TableCell>& cells)
{
    constexpr int kFewestMarks = 2;
    const auto mark = [](const std::string& text) { return text == "\u221A" || text == "\u00D7"; };
    std::map<int, int> marks;
    for (const TableCell& cell : cells) {
        marks[cell.row] += mark(cell.text) ? 1 : 0;
    }
    for (TableCell& cell : cells) {
        // Two marks in the row are needed: beside "√" and "×" an "O" becomes a ring, beside a lone
        // "√" it stays a letter. A mended ring does not count as a mark.
        if ((cell.text == "o" || cell.text == "O") && cell.colSpan == 1 && marks[cell.row] >= kFewestMarks) {
            mendCellText(cell, "\u25CB");
        }
    }
}

} // namespace doc::convert
