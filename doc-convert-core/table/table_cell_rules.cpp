// The grid lines a table's rules draw and the cells between them: the
// detector's boxes are read against the rules of a table ruled across, down
// or both, and the cells taken from the rules where the boxes lie off them.

#include "doc-convert-core/table/table_cell_grid_lines.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

namespace doc::convert {

using namespace detail;

namespace {

// A rule drawing a line the boxes left out is this many times as long as
// a row is tall.
constexpr double kRuleOverSlot = 2.5;
// A line runs through a text where it lies this share of the text's height
// inside it, either way.
constexpr double kTextIntoRun = 0.2;
// A box's edge this share of the gap between two rules from one is that rule's.
constexpr double kNearRule = 0.2;
// A piece of rule this many times as thick as the table's whole rules
// (their median) is no rule.
constexpr double kThickerThanRules = 1.5;

// Whether ink (255) runs through a grid line of the raster, as the text of
// a cell spanning it does: some column (row) inked on the line and `reach`
// to either side of it. Text a tilted scan carries a little over the line
// reaches no further past it. The vertical line at `at` runs from `from`
// to `to` down the raster, the horizontal one across.
bool inkCrosses(const cv::Mat& ink, bool vertical, double at, double from, double to, int reach)
{
    const int line = static_cast<int>(std::lround(at));
    // The line's ends, where the rules across it run, left out.
    const int first = std::max(0, static_cast<int>(std::ceil(from)) + 3);
    const int last = std::min(vertical ? ink.rows : ink.cols, static_cast<int>(std::floor(to)) - 3);
    const int limit = vertical ? ink.cols : ink.rows;
    if (line - reach < 0 || line + reach >= limit) {
        return false;
    }
    for (int along = first; along < last; ++along) {
        const auto inked = [&](int across) {
            return vertical ? ink.at<std::uint8_t>(along, across) != 0 : ink.at<std::uint8_t>(across, along) != 0;
        };
        if (inked(line - reach) && inked(line) && inked(line + reach)) {
            return true;
        }
    }
    return false;
}

// The middles of a table's rules down (across) running over half of `span`,
// on the page, in the order the masks give them.
std::vector<double> rulesOverHalf(const RuleLines& pieces, bool vertical, double span, double originX, double originY)
{
    std::vector<double> rules;
    for (const cv::Rect& rule : vertical ? pieces.down : pieces.across) {
        if ((vertical ? rule.height : rule.width) >= 0.5 * span) {
            rules.push_back(vertical ? originX + rule.x + rule.width / 2.0 : originY + rule.y + rule.height / 2.0);
        }
    }
    return rules;
}

// The same grid with its rows and columns swapped, for reading a table
// ruled down as one ruled across: slot r * cols + c becomes c * rows + r.
std::vector<Box> transposed(std::vector<Box> boxes)
{
    for (Box& box : boxes) {
        box = {box.y, box.x, box.height, box.width};
    }
    return boxes;
}

GridLines transposed(const GridLines& lines)
{
    return {lines.rows, lines.columns, lines.tolerance};
}

std::vector<SlotSide> transposed(const std::vector<SlotSide>& sides, int rows, int cols)
{
    const auto slot = [rows, cols](int at) { return (at % cols) * rows + at / cols; };
    std::vector<SlotSide> swapped;
    swapped.reserve(sides.size());
    for (const SlotSide& side : sides) {
        swapped.push_back({slot(side.a), slot(side.b), side.ruled});
    }
    return swapped;
}

// How far inside a grid line the text of its cells is looked at, clear of
// the rule drawn on it.
int clearOfRules(const GridLines& lines)
{
    return std::max(3, static_cast<int>(lines.tolerance));
}

// A column of the grid clear of its rules, in the text raster's pixels, and
// whether a pixel row of it holds text: a speck of a scan's noise is none.
struct ColumnText {
    const cv::Mat& text;
    int x0;
    int x1;

    bool narrow() const { return x1 - x0 < 2; }
    bool inked(int y) const
    {
        return cv::countNonZero(text(cv::Range(y, y + 1), cv::Range(x0, x1))) > std::max(1, (x1 - x0) / 100);
    }
};

ColumnText columnText(const cv::Mat& text, const GridLines& lines, int column, double originX)
{
    const int margin = clearOfRules(lines);
    return {text, std::max(0, static_cast<int>(lines.columns[column] - originX) + margin),
            std::min(text.cols, static_cast<int>(lines.columns[column + 1] - originX) - margin)};
}

// Whether the text of a column runs across row line `line` of the grid:
// the ink's rows inside the column (clear of its rules) are inked at the
// line and on both sides of it, the line within the middle of that run of
// inked rows. A line at a text's edge (the detector's row a few pixels off)
// or in the blank between two rows' text runs across nothing.
bool textRunsAcrossRow(const cv::Mat& text, const GridLines& lines, int column, int line, double originX,
                       double originY)
{
    if (text.empty() || line <= 0 || line + 1 >= static_cast<int>(lines.rows.size())) {
        return true;
    }
    const ColumnText inside = columnText(text, lines, column, originX);
    const int top = std::max(0, static_cast<int>(lines.rows[line - 1] - originY));
    const int bottom = std::min(text.rows, static_cast<int>(lines.rows[line + 1] - originY));
    const int at = static_cast<int>(std::lround(lines.rows[line] - originY));
    if (inside.narrow() || at <= top || at >= bottom) {
        return true;
    }
    if (!inside.inked(at)) {
        return false;
    }
    int first = at;
    int last = at;
    while (first > top && inside.inked(first - 1)) {
        --first;
    }
    while (last + 1 < bottom && inside.inked(last + 1)) {
        ++last;
    }
    const int into = std::min(at - first, last - at);
    return into >= 2 && into >= kTextIntoRun * (last - first + 1);
}

// How many lines the boxes draw once those lying close to one rule count
// as one: a row's boxes ending a fifth of a row short of the frame's foot
// (the totals row's) and another's on the foot are two edges of one line.
std::size_t distinctFromRules(const std::vector<double>& targets, const std::vector<double>& rules, double tolerance)
{
    std::vector<bool> onRule(rules.size(), false);
    std::size_t count = 0;
    for (const double at : targets) {
        const std::size_t nearest = nearestLine(rules, at);
        double gap = std::numeric_limits<double>::max();
        if (nearest > 0) {
            gap = std::min(gap, rules[nearest] - rules[nearest - 1]);
        }
        if (nearest + 1 < rules.size()) {
            gap = std::min(gap, rules[nearest + 1] - rules[nearest]);
        }
        if (std::fabs(at - rules[nearest]) <= std::max(tolerance, kNearRule * gap)) {
            count += onRule[nearest] ? 0 : 1;
            onRule[nearest] = true;
        } else {
            ++count;
        }
    }
    return count;
}

} // namespace

namespace detail {

// The detector's boxes and a box for each slot none of them covers whose
// sides are ruled where the table is (left and right in a table ruled down,
// top and bottom in one ruled across, the table's edge counting as ruled)
// and whose other sides no ink crosses (the text of a cell spanning it):
// in a table ruled one way only the slots keep the detector's cells, and a
// cell it missed between two rules is still a cell of its own.
std::vector<Box> withEmptySlotsFilled(std::vector<Box> boxes, const GridLines& lines,
                                      const std::vector<SlotSide>& sides, bool down, const cv::Mat& ink,
                                      double originX, double originY)
{
    const int cols = static_cast<int>(lines.columns.size()) - 1;
    const int rows = static_cast<int>(lines.rows.size()) - 1;
    // Whether a rule runs right of (below) each slot.
    std::vector<bool> ruledRight(static_cast<std::size_t>(rows * cols), false);
    std::vector<bool> ruledBelow(ruledRight.size(), false);
    for (const SlotSide& side : sides) {
        (side.b == side.a + 1 ? ruledRight : ruledBelow)[static_cast<std::size_t>(side.a)] = side.ruled;
    }
    // The slot's unruled sides, as the table's edge or lines no ink crosses.
    const auto clearSides = [&](int r, int c) {
        const double x0 = lines.columns[c] - originX;
        const double x1 = lines.columns[c + 1] - originX;
        const double y0 = lines.rows[r] - originY;
        const double y1 = lines.rows[r + 1] - originY;
        const auto reach = [](double side) { return std::max(2, static_cast<int>(0.15 * side)); };
        return down ? (r == 0 || !inkCrosses(ink, false, y0, x0, x1, reach(y1 - y0))) &&
                          (r + 1 == rows || !inkCrosses(ink, false, y1, x0, x1, reach(y1 - y0)))
                    : (c == 0 || !inkCrosses(ink, true, x0, y0, y1, reach(x1 - x0))) &&
                          (c + 1 == cols || !inkCrosses(ink, true, x1, y0, y1, reach(x1 - x0)));
    };
    const std::size_t found = boxes.size();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const bool covered = slotCovered(boxes, found, lines, r, c);
            const int slot = r * cols + c;
            const bool bounded = down ? (c == 0 || ruledRight[slot - 1]) && (c + 1 == cols || ruledRight[slot])
                                      : (r == 0 || ruledBelow[slot - cols]) && (r + 1 == rows || ruledBelow[slot]);
            if (!covered && bounded && clearSides(r, c)) {
                boxes.push_back({lines.columns[c], lines.rows[r], lines.columns[c + 1] - lines.columns[c],
                                 lines.rows[r + 1] - lines.rows[r]});
            }
        }
    }
    return boxes;
}

void dropPiecesThickerThanRules(RuleLines& pieces, double width, double height)
{
    for (const bool vertical : {false, true}) {
        std::vector<cv::Rect>& found = vertical ? pieces.down : pieces.across;
        const auto length = [vertical](const cv::Rect& rule) { return vertical ? rule.height : rule.width; };
        const auto thickness = [vertical](const cv::Rect& rule) { return vertical ? rule.width : rule.height; };
        const double whole = 0.5 * (vertical ? height : width);
        std::vector<cv::Rect> wholeRules;
        std::copy_if(found.begin(), found.end(), std::back_inserter(wholeRules),
                     [&](const cv::Rect& rule) { return length(rule) >= whole; });
        if (wholeRules.empty()) {
            continue;
        }
        // A tilted rule's box widens along it: as much more a length as the
        // whole rules' boxes widen over the thinnest of them.
        std::vector<double> thick;
        for (const cv::Rect& rule : wholeRules) {
            thick.push_back(thickness(rule));
        }
        const double thinnest = *std::min_element(thick.begin(), thick.end());
        std::vector<double> slopes;
        for (const cv::Rect& rule : wholeRules) {
            slopes.push_back((thickness(rule) - thinnest) / length(rule));
        }
        const double base = kThickerThanRules * medianOf(std::move(thick), 0.0) + 2.0;
        const double slope = medianOf(std::move(slopes), 0.0);
        std::erase_if(found, [&](const cv::Rect& rule) {
            return length(rule) < whole && thickness(rule) > base + slope * length(rule);
        });
    }
}

// Lines onto the rules they stand for: the boxes' edges lie off the rules
// by up to a third of a narrow cell, and on a tilted scan a rule drifts
// further from a line at the table's ends, more than a thin row's band
// allows. A line moves to the middle of a rule running over half the table
// when each is the other's nearest.
void snapLinesToRules(const RuleLines& pieces, GridLines& lines, double originX, double originY)
{
    for (const bool vertical : {false, true}) {
        std::vector<double>& targets = vertical ? lines.columns : lines.rows;
        const std::vector<double>& along = vertical ? lines.rows : lines.columns;
        if (targets.empty() || along.size() < 2) {
            continue;
        }
        const std::vector<double> rules = rulesOverHalf(pieces, vertical, along.back() - along.front(), originX, originY);
        const auto nearest = [](const std::vector<double>& values, double at) {
            std::size_t best = 0;
            for (std::size_t k = 1; k < values.size(); ++k) {
                best = std::fabs(values[k] - at) < std::fabs(values[best] - at) ? k : best;
            }
            return best;
        };
        if (rules.empty()) {
            continue;
        }
        const std::vector<double> before = targets;
        for (std::size_t k = 0; k < before.size(); ++k) {
            const std::size_t rule = nearest(rules, before[k]);
            if (nearest(before, rules[rule]) == k) {
                targets[k] = rules[rule];
            }
        }
    }
}

// The lines of a table whose rules run whole: where its rules over half the
// table's length, with an open side's outer line of the boxes, are as many
// as the boxes' lines one way or more (edges close to one rule counted
// once), those are the lines that way. The
// detector's edges on a wide table of many columns lie off the rules by
// more than their gaps, and it cuts columns where a wide cell's words end;
// nearness alone pairs them wrongly. A box's outer line a good part of a
// column beyond the outer rule is an open side's and stays.
void takeLinesFromWholeRules(const RuleLines& pieces, GridLines& lines, double originX, double originY)
{
    const GridLines boxes = lines;
    for (const bool vertical : {false, true}) {
        const std::vector<double>& along = vertical ? boxes.rows : boxes.columns;
        std::vector<double>& targets = vertical ? lines.columns : lines.rows;
        if (along.size() < 2 || targets.size() < 2) {
            continue;
        }
        std::vector<double> found = rulesOverHalf(pieces, vertical, along.back() - along.front(), originX, originY);
        std::sort(found.begin(), found.end());
        // A rule broken where a span crosses it is one line.
        std::vector<double> rules;
        for (const double at : found) {
            if (rules.empty() || at - rules.back() >= lines.tolerance) {
                rules.push_back(at);
            }
        }
        if (rules.size() < 2) {
            continue;
        }
        const double firstOpen = std::max(lines.tolerance, 0.3 * (rules[1] - rules[0]));
        const double lastOpen = std::max(lines.tolerance, 0.3 * (rules.back() - rules[rules.size() - 2]));
        std::vector<double> taken;
        if (targets.front() < rules.front() - firstOpen) {
            taken.push_back(targets.front());
        }
        taken.insert(taken.end(), rules.begin(), rules.end());
        if (targets.back() > rules.back() + lastOpen) {
            taken.push_back(targets.back());
        }
        if (taken.size() >= distinctFromRules(targets, rules, lines.tolerance)) {
            targets = std::move(taken);
        }
    }
}

// Lines the boxes left out where the table's rules draw them: a rule
// across (down) lying inside a row (column) of the grid, clear of its
// lines, over at least one slot from side to side, with text on both of its
// sides there (a form's two rows the detector gave no box, or one box).
// Rules are the masks' pieces, whole on a tilted scan; one shorter than
// a few times a row is tall is a letter's stroke. A rule down is measured
// against the rows, not the column it parts: a short table's wide columns
// are wider than its rules are long.
void addLinesAlongRules(const RuleLines& pieces, const cv::Mat& text, GridLines& lines, double originX,
                        double originY)
{
    const cv::Rect bounds(0, 0, text.cols, text.rows);
    const double rowHeight = medianGap(lines.rows);
    std::vector<double> added[2];
    for (const bool vertical : {false, true}) {
        // Along: the lines the rule must cross; across: the lines it lies between.
        const std::vector<double>& along = vertical ? lines.rows : lines.columns;
        const std::vector<double>& across = vertical ? lines.columns : lines.rows;
        const double alongOrigin = vertical ? originY : originX;
        const double acrossOrigin = vertical ? originX : originY;
        for (const cv::Rect& rule : vertical ? pieces.down : pieces.across) {
            const double from = (vertical ? rule.y : rule.x) + alongOrigin;
            const double to = from + (vertical ? rule.height : rule.width);
            const double at = (vertical ? rule.x + rule.width / 2.0 : rule.y + rule.height / 2.0) + acrossOrigin;
            const double thick = (vertical ? rule.width : rule.height) / 2.0 + 1.0;
            const auto slot = std::upper_bound(across.begin(), across.end(), at);
            if (slot == across.begin() || slot == across.end()) {
                continue;
            }
            const double low = *(slot - 1);
            const double high = *slot;
            const double clear = std::max(lines.tolerance, 0.2 * (high - low));
            const double stroke = vertical ? rowHeight : high - low;
            if (at - low < clear || high - at < clear || to - from < kRuleOverSlot * stroke) {
                continue;
            }
            // The slots the rule runs over from side to side.
            double first = -1.0;
            double last = -1.0;
            for (std::size_t k = 0; k + 1 < along.size(); ++k) {
                if (from <= along[k] + lines.tolerance && to >= along[k + 1] - lines.tolerance) {
                    first = first < 0.0 ? along[k] : first;
                    last = along[k + 1];
                }
            }
            if (first < 0.0) {
                continue;
            }
            const auto inked = [&](double a, double b) {
                const cv::Point p0 = vertical ? cv::Point(static_cast<int>(a - originX), static_cast<int>(first - originY))
                                              : cv::Point(static_cast<int>(first - originX), static_cast<int>(a - originY));
                const cv::Point p1 = vertical ? cv::Point(static_cast<int>(b - originX), static_cast<int>(last - originY))
                                              : cv::Point(static_cast<int>(last - originX), static_cast<int>(b - originY));
                const cv::Rect part = cv::Rect(p0, p1) & bounds;
                return !part.empty() && cv::countNonZero(text(part)) >= kSlotInkPixels;
            };
            if (inked(low + clear / 2.0, at - thick) && inked(at + thick, high - clear / 2.0)) {
                added[vertical ? 1 : 0].push_back(at);
            }
        }
    }
    for (const bool vertical : {false, true}) {
        std::vector<double>& target = vertical ? lines.columns : lines.rows;
        for (const double at : added[vertical ? 1 : 0]) {
            if (std::none_of(target.begin(), target.end(),
                             [&](double line) { return std::fabs(line - at) < lines.tolerance; })) {
                target.insert(std::upper_bound(target.begin(), target.end(), at), at);
            }
        }
    }
}

// Row lines the boxes left out of a table ruled down and not across, where
// its text shows them: a row of the grid in which half the columns holding
// ink (two at least) each hold two lines of text or more, one over another
// with a blank between, is two rows (the detector's box over an invoice's
// two items), parted at the middle of the blank the columns agree on. A
// name wrapped over two lines in its own column leaves the other columns
// one line each. Each column is looked at alone: a tilted scan's text
// drifts over the table's width further than a blank between two lines.
void addRowLinesBetweenTextLines(const cv::Mat& text, GridLines& lines, double originX, double originY)
{
    const int cols = static_cast<int>(lines.columns.size()) - 1;
    const int rows = static_cast<int>(lines.rows.size()) - 1;
    if (text.empty() || cols < 2 || rows < 1) {
        return;
    }
    const int margin = clearOfRules(lines);
    std::vector<double> added;
    for (int r = 0; r < rows; ++r) {
        const int top = std::max(0, static_cast<int>(lines.rows[r] - originY) + margin);
        const int bottom = std::min(text.rows, static_cast<int>(lines.rows[r + 1] - originY) - margin);
        if (bottom - top < 4 * margin) {
            continue;
        }
        // Each column's runs of inked rows, gaps under a margin closed.
        std::vector<std::vector<std::pair<int, int>>> runs(static_cast<std::size_t>(cols));
        int tallest = 0;
        for (int c = 0; c < cols; ++c) {
            const ColumnText inside = columnText(text, lines, c, originX);
            if (inside.narrow()) {
                continue;
            }
            auto& own = runs[static_cast<std::size_t>(c)];
            for (int y = top; y < bottom; ++y) {
                if (!inside.inked(y)) {
                    continue;
                }
                if (!own.empty() && y - own.back().second <= margin) {
                    own.back().second = y + 1;
                } else {
                    own.emplace_back(y, y + 1);
                }
            }
            for (const auto& [from, to] : own) {
                tallest = std::max(tallest, to - from);
            }
        }
        // Lines of text, not specks or a stroke's end.
        int inked = 0;
        std::vector<std::vector<double>> gaps(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            auto& own = runs[static_cast<std::size_t>(c)];
            std::erase_if(own, [&](const std::pair<int, int>& run) { return 3 * (run.second - run.first) < tallest; });
            inked += own.empty() ? 0 : 1;
            for (std::size_t k = 1; k < own.size(); ++k) {
                gaps[static_cast<std::size_t>(c)].push_back((own[k - 1].second + own[k].first) / 2.0);
            }
        }
        const double near = std::max(static_cast<double>(margin), tallest / 2.0);
        for (int c = 0; c < cols; ++c) {
            for (const double gap : gaps[static_cast<std::size_t>(c)]) {
                std::vector<double> agreed;
                for (const auto& other : gaps) {
                    for (const double at : other) {
                        if (std::fabs(at - gap) <= near) {
                            agreed.push_back(at);
                            break;
                        }
                    }
                }
                if (agreed.size() < 2 || 2 * agreed.size() < static_cast<std::size_t>(inked)) {
                    continue;
                }
                std::nth_element(agreed.begin(), agreed.begin() + agreed.size() / 2, agreed.end());
                const double at = originY + agreed[agreed.size() / 2];
                if (std::none_of(added.begin(), added.end(), [&](double line) { return std::fabs(line - at) <= near; })) {
                    added.push_back(at);
                }
            }
        }
    }
    for (const double at : added) {
        lines.rows.insert(std::upper_bound(lines.rows.begin(), lines.rows.end(), at), at);
    }
}

int rootOf(std::vector<int>& parent, int slot)
{
    while (parent[slot] != slot) {
        parent[slot] = parent[parent[slot]];
        slot = parent[slot];
    }
    return slot;
}

// The cells of a grid whose slots are joined in `parent`: each the
// rectangle of its slots; none when a cell is of another shape.
std::optional<std::vector<Box>> cellsOfJoinedSlots(std::vector<int>& parent, int rows, int cols, const GridLines& lines)
{
    std::vector<int> firstRow(parent.size(), rows);
    std::vector<int> lastRow(parent.size(), -1);
    std::vector<int> firstCol(parent.size(), cols);
    std::vector<int> lastCol(parent.size(), -1);
    std::vector<int> slots(parent.size(), 0);
    for (int slot = 0; slot < rows * cols; ++slot) {
        const int root = rootOf(parent, slot);
        firstRow[root] = std::min(firstRow[root], slot / cols);
        lastRow[root] = std::max(lastRow[root], slot / cols);
        firstCol[root] = std::min(firstCol[root], slot % cols);
        lastCol[root] = std::max(lastCol[root], slot % cols);
        ++slots[root];
    }
    std::vector<Box> cells;
    for (int slot = 0; slot < rows * cols; ++slot) {
        if (rootOf(parent, slot) != slot) {
            continue;
        }
        if (slots[slot] != (lastRow[slot] - firstRow[slot] + 1) * (lastCol[slot] - firstCol[slot] + 1)) {
            return std::nullopt;
        }
        const double left = lines.columns[firstCol[slot]];
        const double top = lines.rows[firstRow[slot]];
        cells.push_back({left, top, lines.columns[lastCol[slot] + 1] - left, lines.rows[lastRow[slot] + 1] - top});
    }
    return cells;
}

// The cells of a table ruled across and not down whose rows its whole rules
// give (see takeLinesFromWholeRules) and not the boxes: the detector's boxes
// on such a table can take two rows in one or stop half a row off the
// rules, and a row's words then go to the row beside it. Each slot between
// the rules and the boxes' column lines is a cell, joined with the slot
// under it where no rule parts them (a group name over rows) and with the
// slot beside it where a box runs over that column line through most of
// the row (a head over two columns). A cell of another shape than a
// rectangle leaves the boxes as they were.
std::vector<Box> cellsBetweenRowRules(const std::vector<Box>& boxes, const GridLines& lines,
                                      const std::vector<SlotSide>& sides, const SlotsJoined& textJoins)
{
    const int rows = static_cast<int>(lines.rows.size()) - 1;
    const int cols = static_cast<int>(lines.columns.size()) - 1;
    std::vector<int> parent(static_cast<std::size_t>(rows * cols));
    std::iota(parent.begin(), parent.end(), 0);
    const auto join = [&](int a, int b) { parent[rootOf(parent, a)] = rootOf(parent, b); };
    for (const SlotSide& side : sides) {
        if (side.b == side.a + cols && !side.ruled) {
            join(side.a, side.b);
        }
    }
    for (const Box& box : boxes) {
        const std::size_t first = nearestLine(lines.columns, box.x);
        const std::size_t last = nearestLine(lines.columns, box.x + box.width);
        for (int r = 0; r < rows; ++r) {
            const double height = lines.rows[r + 1] - lines.rows[r];
            const double over = std::min(box.y + box.height, lines.rows[r + 1]) - std::max(box.y, lines.rows[r]);
            for (std::size_t c = first; over >= 0.5 * height && c + 1 < last; ++c) {
                if (!textJoins || textJoins(r, static_cast<int>(c))) {
                    join(r * cols + static_cast<int>(c), r * cols + static_cast<int>(c) + 1);
                }
            }
        }
    }
    return cellsOfJoinedSlots(parent, rows, cols, lines).value_or(boxes);
}

// The cells of a table ruled down and not across whose columns its whole
// rules give, as cellsBetweenRowRules reads rows: the detector's columns on
// a wide, short table (an invoice's items) stand tens of pixels off its
// rules and move with a pixel of the crop, so a cell's words go to the
// column beside it or a column is lost. Its rows are unruled, so a span
// down shows only as text set across the line between two rows: a box
// over two rows of one column (a narrow unit column's "个" over "个")
// joins them only where the column's text runs across that line.
std::vector<Box> cellsBetweenColumnRules(const std::vector<Box>& boxes, const GridLines& lines,
                                         const std::vector<SlotSide>& sides, const cv::Mat& text, double originX,
                                         double originY)
{
    const int rows = static_cast<int>(lines.rows.size()) - 1;
    const int cols = static_cast<int>(lines.columns.size()) - 1;
    // Slot (r, c) of the swapped grid is column r, row c of the table.
    const SlotsJoined textJoins = [&](int column, int row) {
        return textRunsAcrossRow(text, lines, column, row + 1, originX, originY);
    };
    return transposed(
        cellsBetweenRowRules(transposed(boxes), transposed(lines), transposed(sides, rows, cols), textJoins));
}

} // namespace detail

} // namespace doc::convert
