// Figures a column edge cut in two, found among a read table's cells and
// joined again.

#include "doc-convert-core/converter/columned_lines.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace doc::convert {

namespace {

// The mark a figure is cut at ("." "," and their full-width forms): its
// length in bytes when `text` ends (`atEnd`) or starts with one, else 0.
std::size_t figureMark(std::string_view text, bool atEnd)
{
    for (const std::string_view mark : {std::string_view("."), std::string_view(","), std::string_view("\uFF0E"),
                                        std::string_view("\uFF0C")}) {
        if (atEnd ? text.ends_with(mark) : text.starts_with(mark)) {
            return mark.size();
        }
    }
    return 0;
}

bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view withoutSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The halves of a figure: the left ends in a digit, or in a digit and a
// mark; the right, after the mark where the left has none, is two digits
// (the cents), or, after a comma, three and what follows a thousands group
// (an item's number "1." before its count "500" is no figure).
bool figureHalves(std::string_view left, std::string_view right)
{
    const std::size_t leftMark = figureMark(left, true);
    const bool comma = left.ends_with(",") || left.ends_with("\uFF0C");
    left.remove_suffix(leftMark);
    const std::size_t rightMark = figureMark(right, false);
    right.remove_prefix(rightMark);
    if (left.empty() || !isDigitChar(left.back()) || (leftMark == 0 && rightMark == 0)) {
        return false;
    }
    const std::size_t digits = static_cast<std::size_t>(
        std::find_if_not(right.begin(), right.end(), isDigitChar) - right.begin());
    if (digits == 2 && right.size() == 2) {
        return true;
    }
    return comma && digits == 3 && (right.size() == 3 || figureMark(right.substr(3), false) > 0);
}

} // namespace

std::vector<double> edgesSplittingFigures(const RecognizedTable& table)
{
    std::vector<double> edges;
    for (const TableCell& left : table.cells) {
        const std::string_view leftText = withoutSpaces(left.text);
        if (leftText.empty()) {
            continue;
        }
        for (const TableCell& right : table.cells) {
            if (right.row == left.row && right.rowSpan == left.rowSpan && right.col == left.col + left.colSpan &&
                figureHalves(leftText, withoutSpaces(right.text))) {
                const double edge = boxRight(left.bbox);
                if (std::none_of(edges.begin(), edges.end(), [&](double e) { return std::abs(e - edge) < 0.5; })) {
                    edges.push_back(edge);
                }
            }
        }
    }
    return edges;
}

bool splitsAFigure(const RecognizedTable& table)
{
    return !edgesSplittingFigures(table).empty();
}

std::vector<Box> joinedAtEdges(std::vector<Box> cells, const std::vector<double>& edges)
{
    // The table's edges may stand a little off the cells' (snapped to one
    // grid): each joins at the cells' edge nearest it.
    std::vector<double> joined;
    for (const double edge : edges) {
        double nearest = -1.0;
        for (const Box& cell : cells) {
            const double right = boxRight(cell);
            if (nearest < 0.0 || std::abs(right - edge) < std::abs(nearest - edge)) {
                nearest = right;
            }
        }
        joined.push_back(nearest);
    }
    const auto onAnEdge = [&](double x) {
        return std::any_of(joined.begin(), joined.end(), [&](double e) { return std::abs(x - e) < 0.5; });
    };
    for (std::size_t i = 0; i < cells.size();) {
        const auto next = std::find_if(cells.begin(), cells.end(), [&](const Box& cell) {
            return std::abs(cell.x - boxRight(cells[i])) < 0.5 && std::abs(cell.y - cells[i].y) < 0.5;
        });
        if (next == cells.end() || !onAnEdge(boxRight(cells[i]))) {
            ++i;
            continue;
        }
        const auto at = static_cast<std::size_t>(next - cells.begin());
        cells[i].width = boxRight(*next) - cells[i].x;
        cells.erase(next);
        i -= at < i ? 1 : 0; // the joined cell may stand on another edge
    }
    return cells;
}

} // namespace doc::convert
