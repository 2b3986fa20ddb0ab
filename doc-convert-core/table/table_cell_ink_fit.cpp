// The passes that fit the cell boxes of a table to its text rather than its
// rules: blank slivers between the boxes closed, column lines moved off the
// letters they cut, and inked slots the detector gave no box filled.

#include "doc-convert-core/table/table_cell_detection.h"

#include "doc-convert-core/table/table_cell_grid_lines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace doc::convert {

using namespace detail;

namespace {

// A column line in a row's text moves into the paper this share of the
// table's width away at most, or this share of a row's height where that is
// more: a narrow table's bold head's first letter is wider than the share
// of its width.
constexpr double kLineOffTextReach = 0.015;
constexpr double kLineOffTextRowShare = 0.5;
// A rule down a third of the table's height draws a column line.
constexpr double kRuledLineShare = 1.0 / 3.0;
// Text at a region's edge this share of a line of the table's text tall or
// more is a whole line, not the foot of a caption the edge cut.
constexpr double kWholeLine = 0.8;
// Rows holding words at a side of the region for them to be a column of it.
constexpr int kFewestLabelledRows = 3;
// The share of a slot words ink at most.
constexpr double kMostWordInk = 0.5;
// The space between words is narrower than this share of a line's height.
constexpr double kWordSpace = 0.5;
// A head's words stand no further apart than a line's height (a full-width
// bracket's blank before it included).
constexpr double kHeadGap = 1.0;
// Text ink is this many pixels tall somewhere; a rule's flat remnant is not.
constexpr int kTallInk = 4;

// Whether a word runs over the column line at x between rows y0 and y1:
// ink on both sides of it within a quarter of the ink's height, closer than
// the blank that parts two columns' text.
bool textCrosses(const cv::Mat& ink, double x, int y0, int y1)
{
    const int line = static_cast<int>(std::lround(x));
    if (line <= 0 || line >= ink.cols || y1 <= y0) {
        return false;
    }
    const cv::Mat band = ink.rowRange(std::max(0, y0), std::min(ink.rows, y1));
    cv::Mat inked;
    cv::reduce(band, inked, 1, cv::REDUCE_MAX);
    const int height = cv::countNonZero(inked);
    const int reach = std::max(2, height / 4);
    cv::Mat used;
    cv::reduce(band, used, 0, cv::REDUCE_MAX);
    const auto anyInk = [&](int from, int to) {
        from = std::clamp(from, 0, ink.cols);
        to = std::clamp(to, 0, ink.cols);
        return to > from && cv::countNonZero(used.colRange(from, to)) > 0;
    };
    return anyInk(line - reach, line) && anyInk(line, line + reach + 1);
}

// The paper across a vertical line at `x` in rows y0 to y1 of the ink: from
// the last inked column before it to the first after it; the raster's
// width where either side has none.
double inkGapAt(const cv::Mat& ink, double x, int y0, int y1)
{
    const int line = std::clamp(static_cast<int>(std::lround(x)), 0, ink.cols);
    if (y1 <= y0) {
        return ink.cols;
    }
    cv::Mat used;
    cv::reduce(ink.rowRange(std::max(0, y0), std::min(ink.rows, y1)), used, 0, cv::REDUCE_MAX);
    int before = line - 1;
    while (before >= 0 && used.at<std::uint8_t>(0, before) == 0) {
        --before;
    }
    int after = line;
    while (after < used.cols && used.at<std::uint8_t>(0, after) == 0) {
        ++after;
    }
    return before < 0 || after >= used.cols ? ink.cols : after - before - 1;
}

// Column lines through a head set over the boxes' rows (a row the detector
// gave no box) that is wider than the right-aligned figures under it and
// ends about where they end: such a line moves into the paper before the head,
// however far, as long as no other text lies between. A full-width bracket
// leaves a gap wider than a gutter inside the head, so the head's ink is
// followed across gaps up to twice a gutter.
std::vector<double> withLinesBeforeWideHeads(const cv::Mat& text, const GridLines& lines, std::vector<double> moved,
                                             double originX, double originY, int gutterWidth)
{
    const int headFoot = static_cast<int>(std::floor(lines.rows.front() - lines.tolerance - originY));
    const int bodyTop = static_cast<int>(std::ceil(lines.rows.front() - originY));
    if (headFoot <= 0 || bodyTop >= text.rows) {
        return moved;
    }
    cv::Mat head;
    cv::reduce(text.rowRange(0, headFoot), head, 0, cv::REDUCE_MAX);
    cv::Mat body;
    cv::reduce(text.rowRange(std::max(0, bodyTop), text.rows), body, 0, cv::REDUCE_MAX);
    const auto inked = [](const cv::Mat& columns, int at) {
        return at >= 0 && at < columns.cols && columns.at<std::uint8_t>(0, at) != 0;
    };
    for (std::size_t c = 1; c + 1 < lines.columns.size(); ++c) {
        const int x = static_cast<int>(std::lround(moved[c] - originX));
        const int next = std::min(text.cols - 1, static_cast<int>(std::lround(lines.columns[c + 1] - originX)));
        if (x <= 0 || x >= text.cols || inked(body, x)) {
            continue;
        }
        // The figures' right end in the column after the line.
        int figures = -1;
        for (int at = x + 1; at <= next; ++at) {
            figures = inked(body, at) ? at : figures;
        }
        if (figures < 0) {
            continue;
        }
        // The head ending within two gutters of it (a full-width bracket's
        // ink stops short of its advance), followed back to its start.
        int end = -1;
        for (int at = figures + 2 * gutterWidth; at >= figures - 2 * gutterWidth; --at) {
            if (inked(head, at)) {
                end = at;
                break;
            }
        }
        bool ends = end >= 0;
        for (int at = end + 1; ends && at <= end + 2 * gutterWidth; ++at) {
            ends = !inked(head, at);
        }
        if (!ends) {
            continue;
        }
        int start = end;
        for (int gap = 0, at = end - 1; at >= 0 && gap <= 2 * gutterWidth; --at) {
            if (inked(head, at)) {
                start = at;
                gap = 0;
            } else {
                ++gap;
            }
        }
        // Only a line the head runs over moves, into paper a gutter wide
        // that no other text of the table crosses.
        if (start >= x) {
            continue;
        }
        bool clear = true;
        for (int at = start - gutterWidth; at <= x && clear; ++at) {
            clear = at >= 0 && !inked(body, at) && (at >= start || !inked(head, at));
        }
        if (clear) {
            moved[c] = originX + start - gutterWidth / 2.0;
        }
    }
    return moved;
}

// Whether the stretch `first` to `last` (raster pixels) of a table's text,
// down (across, when not `vertical`) the slots between the lines `across`
// of the other kind, holds ink with paper `apart` wide or more on both
// sides inside it in two slots or more and in half the slots (rounded
// down): the text of a column (row) the detector gave no box, not a blank
// sliver between two boxes' edges, nor a head's word set off by a
// full-width bracket's blank and a line run across the table past a comma.
bool holdsColumnOfItsOwn(const cv::Mat& text, bool vertical, int first, int last, const std::vector<double>& across,
                         double originAcross, int apart)
{
    const int extent = vertical ? text.rows : text.cols;
    int slots = 0;
    for (std::size_t k = 0; k + 1 < across.size(); ++k) {
        const int from = std::clamp(static_cast<int>(std::lround(across[k] - originAcross)), 0, extent);
        const int to = std::clamp(static_cast<int>(std::lround(across[k + 1] - originAcross)), from, extent);
        if (to <= from || last <= first) {
            continue;
        }
        cv::Mat used;
        if (vertical) {
            cv::reduce(text(cv::Range(from, to), cv::Range(first, last)), used, 0, cv::REDUCE_MAX);
        } else {
            cv::reduce(text(cv::Range(first, last), cv::Range(from, to)), used, 1, cv::REDUCE_MAX);
            used = used.t();
        }
        int paper = 0;
        bool paperBefore = false;
        bool inkAfterPaper = false;
        for (int i = 0; i < used.cols; ++i) {
            if (used.at<std::uint8_t>(0, i) != 0) {
                inkAfterPaper = inkAfterPaper || paperBefore;
                paper = 0;
            } else if (++paper >= apart) {
                if (inkAfterPaper) {
                    ++slots;
                    break;
                }
                paperBefore = true;
            }
        }
    }
    return slots >= 2 && 2 * slots + 2 >= static_cast<int>(across.size());
}

double textLineHeight(const cv::Mat& ink, const GridLines& lines, double originY);

} // namespace

std::vector<Box> withoutBlankSlivers(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                     const Box& region)
{
    if (raster.grey.empty() || raster.strokes.paper < 0 || boxes.size() < 2) {
        return boxes;
    }
    const GridLines lines = gridLinesOf(boxes, region);
    // Rules run across slivers as they run across cells: text alone counts.
    const cv::Mat text = tableTextInk(raster, boxes);
    // Paper wider than the space between words parts a column's text.
    const int apart = std::max(2, static_cast<int>(std::lround(kWordSpace * textLineHeight(text, lines, originY))));
    // Where each line goes: its own place, or a blank sliver's middle.
    const auto merged = [&](const std::vector<double>& at, bool vertical) {
        std::vector<double> moved = at;
        cv::Mat used;
        cv::reduce(text, used, vertical ? 0 : 1, cv::REDUCE_MAX);
        const int origin = static_cast<int>(std::lround(vertical ? originX : originY));
        const int length = vertical ? text.cols : text.rows;
        for (std::size_t c = 1; c + 2 < at.size(); ++c) {
            const double from = at[c];
            const double to = at[c + 1];
            const bool own = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                const double start = vertical ? b.x : b.y;
                const double end = start + (vertical ? b.width : b.height);
                return start >= from - lines.tolerance && end <= to + lines.tolerance;
            });
            if (own) {
                continue;
            }
            // The widest run of paper down (across) the whole table between the lines.
            int bestFrom = -1;
            int bestLength = 0;
            int runFrom = -1;
            const int first = std::max(0, static_cast<int>(std::ceil(from)) - origin);
            const int last = std::min(length, static_cast<int>(std::floor(to)) - origin + 1);
            for (int i = first; i <= last; ++i) {
                const std::uint8_t inked = i < last ? (vertical ? used.at<std::uint8_t>(0, i) : used.at<std::uint8_t>(i, 0)) : 1;
                const bool blank = inked == 0;
                if (blank && runFrom < 0) {
                    runFrom = i;
                } else if (!blank && runFrom >= 0) {
                    if (i - runFrom > bestLength) {
                        bestFrom = runFrom;
                        bestLength = i - runFrom;
                    }
                    runFrom = -1;
                }
            }
            if (bestFrom < 0) {
                continue;
            }
            // A stretch no box reaches into at all, holding a column's text
            // of its own, is a column the detector missed, not a sliver.
            const bool reached = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                const double start = vertical ? b.x : b.y;
                const double end = start + (vertical ? b.width : b.height);
                return start < to - lines.tolerance && end > from + lines.tolerance;
            });
            if (!reached && holdsColumnOfItsOwn(text, vertical, first, last, vertical ? lines.rows : lines.columns,
                                                vertical ? originY : originX, apart)) {
                continue;
            }
            moved[c] = moved[c + 1] = origin + bestFrom + bestLength / 2.0;
            ++c;
        }
        return moved;
    };
    const std::vector<double> columns = merged(lines.columns, true);
    const std::vector<double> rows = merged(lines.rows, false);
    if (columns == lines.columns && rows == lines.rows) {
        return boxes;
    }
    moveEdgesWithLines(boxes, lines.columns, columns, lines.rows, rows);
    return boxes;
}

namespace {

// The height of a line of the table's text: the median height of the ink
// of its rows.
double textLineHeight(const cv::Mat& ink, const GridLines& lines, double originY)
{
    std::vector<double> heights;
    cv::Mat across;
    cv::reduce(ink, across, 1, cv::REDUCE_MAX);
    for (std::size_t k = 0; k + 1 < lines.rows.size(); ++k) {
        const int from = std::clamp(static_cast<int>(std::ceil(lines.rows[k] - originY)), 0, ink.rows);
        const int to = std::clamp(static_cast<int>(std::floor(lines.rows[k + 1] - originY)), from, ink.rows);
        int first = -1;
        int last = -1;
        for (int y = from; y < to; ++y) {
            if (across.at<std::uint8_t>(y, 0) != 0) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        if (first >= 0) {
            heights.push_back(last - first + 1);
        }
    }
    std::sort(heights.begin(), heights.end());
    return heights.empty() ? 0.0 : heights[heights.size() / 2];
}

// What column `c`, between the (moved) lines `c` and `c + 1`, holds: text
// of its own in some row (ink set apart by `apart` of paper, wider than the
// space between words, from the words that run on into it across line
// `c` where no rule parts them), and in how many rows words run on into it.
struct ColumnTextRun {
    bool own = false;
    int runOn = 0;  // rows
    int rows = 0;   // rows with text
};

// `tall` is the text's ink some pixels tall, the only ink that is text of
// its own: a tilted rule's flat pieces left in the rows are not.
ColumnTextRun columnTextOf(const cv::Mat& text, const cv::Mat& tall, const cv::Mat& down, const GridLines& lines,
                        std::size_t c, const std::vector<double>& moved, double originX, double originY, int apart)
{
    ColumnTextRun found;
    const int from = std::clamp(static_cast<int>(std::lround(moved[c] - originX)), 0, text.cols - 1);
    const int to = std::clamp(static_cast<int>(std::lround(moved[c + 1] - originX)), from, text.cols);
    for (std::size_t r = 0; r + 1 < lines.rows.size() && !found.own; ++r) {
        const int top = std::clamp(static_cast<int>(std::lround(lines.rows[r] - originY)), 0, text.rows);
        const int bottom = std::clamp(static_cast<int>(std::lround(lines.rows[r + 1] - originY)), top, text.rows);
        if (bottom <= top) {
            continue;
        }
        cv::Mat used;
        cv::Mat own;
        cv::reduce(text.rowRange(top, bottom), used, 0, cv::REDUCE_MAX);
        cv::reduce(tall.rowRange(top, bottom), own, 0, cv::REDUCE_MAX);
        const auto inked = [&](int x) { return used.at<std::uint8_t>(0, x) != 0; };
        // Words run on across the line end where paper `apart` wide
        // follows; none run on with no ink just before the line, or
        // across a rule down in the row.
        const int nearFrom = std::max(0, from - apart);
        const cv::Rect near(nearFrom, top, std::min(text.cols, from + apart + 1) - nearFrom, bottom - top);
        const bool ruled = !down.empty() && cv::countNonZero(down(near)) > 0;
        int x = from;
        int paper = ruled || cv::countNonZero(used.colRange(nearFrom, from + 1)) == 0 ? apart : 0;
        bool ranOn = false;
        while (x < to && paper < apart) {
            paper = inked(x) ? 0 : paper + 1;
            ranOn = ranOn || (paper == 0 && x > from);
            ++x;
        }
        found.runOn += ranOn ? 1 : 0;
        found.rows += cv::countNonZero(used) > 0 ? 1 : 0;
        found.own = x < to && cv::countNonZero(own.colRange(x, to)) > 0;
    }
    return found;
}

} // namespace

std::vector<Box> withColumnLinesOffTheText(const TableRuling& raster, double originX, double originY,
                                           std::vector<Box> boxes, const Box& region)
{
    if (raster.grey.empty() || raster.strokes.paper < 0 || boxes.size() < 2) {
        return boxes;
    }
    const GridLines lines = gridLinesOf(boxes, region);
    const RuleMasks masks = tableRuleMasks(raster, boxes);
    cv::Mat text = tableTextInk(raster, masks);
    // Light or thin rules under the rows that the masks leave: no text.
    cv::Mat across;
    cv::morphologyEx(text, across, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_RECT, {std::max(8, text.cols / 4), 1}));
    text.setTo(0, across);
    cv::Mat used;
    cv::reduce(text, used, 0, cv::REDUCE_MAX);
    cv::Mat ruled;
    cv::reduce(masks.down / 255, ruled, 0, cv::REDUCE_SUM, CV_32S);
    const int reach = static_cast<int>(
        std::lround(std::max(kLineOffTextReach * region.width, kLineOffTextRowShare * medianGap(lines.rows))));
    const int gutterWidth = std::max(3, static_cast<int>(std::lround(lines.tolerance)));
    // A line a rule runs down (a merged cell's text crossing it where the
    // rule stops) is where the table is drawn; it stays.
    const auto ruledAt = [&](int x) {
        for (int i = std::max(0, x - reach); i <= std::min(ruled.cols - 1, x + reach); ++i) {
            if (ruled.at<int>(0, i) >= kRuledLineShare * text.rows) {
                return true;
            }
        }
        return false;
    };
    const auto blank = [&](int x) { return x >= 0 && x < used.cols && used.at<std::uint8_t>(0, x) == 0; };
    // Paper counts when it is a gutter, wider than the gaps between the
    // letters of a word.
    const auto gutter = [&](int from, int step) {
        int run = 0;
        while (blank(from + step * run) && run < gutterWidth) {
            ++run;
        }
        return run >= gutterWidth;
    };
    // Words are set apart by less than half a line's height, columns by
    // more: a line in the blank between two letters, or two words, of one
    // row's text is in that text all the same.
    const int wordSpace = std::max(3, static_cast<int>(std::lround(kWordSpace * textLineHeight(text, lines, originY))));
    const auto onPaper = [&](int x) {
        int left = 0;
        while (left < wordSpace && blank(x - left)) {
            ++left;
        }
        int right = 0;
        while (left + right < wordSpace && blank(x + 1 + right)) {
            ++right;
        }
        return left > 0 && (left + right >= wordSpace || x - left < 0 || x + 1 + right >= used.cols);
    };
    std::vector<double> moved = lines.columns;
    for (std::size_t c = 1; c + 1 < lines.columns.size(); ++c) {
        const int x = static_cast<int>(std::lround(lines.columns[c] - originX));
        if (x < 0 || x >= used.cols || onPaper(x) || ruledAt(x)) {
            continue;
        }
        // The paper before the text first: a column's text starts at its line.
        for (const int step : {-1, 1}) {
            // Past the gaps between the letters of the word it runs through.
            int d = 1;
            while (d <= reach && !(blank(x + step * d) && gutter(x + step * d, step))) {
                ++d;
            }
            if (d <= reach) {
                moved[c] = originX + x + step * d;
                break;
            }
        }
    }
    moved = withLinesBeforeWideHeads(text, lines, std::move(moved), originX, originY, gutterWidth);
    // A line that opens a column with no text of its own, only the ends of
    // words run on from the column before it (a long description the
    // detector cut in two, in its text or at a space), parts nothing: it
    // goes, and the column before it reaches on to the next line.
    cv::Mat tall;
    cv::morphologyEx(text, tall, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, kTallInk}));
    std::vector<std::pair<double, double>> dropped;
    for (std::size_t c = lines.columns.size() - 1; c-- > 1;) {
        const int x = static_cast<int>(std::lround(moved[c] - originX));
        if (x < 0 || x >= used.cols || ruledAt(x)) {
            continue;
        }
        const ColumnTextRun column = columnTextOf(text, tall, masks.down, lines, c, moved, originX, originY, wordSpace);
        if (column.runOn > 0 && 2 * column.runOn <= column.rows && !column.own) {
            dropped.emplace_back(lines.columns[c], lines.columns[c + 1]);
            moved[c] = moved[c + 1];
        }
    }
    std::erase_if(boxes, [&](const Box& box) {
        return std::any_of(dropped.begin(), dropped.end(), [&](const std::pair<double, double>& column) {
            return std::fabs(box.x - column.first) <= lines.tolerance &&
                   std::fabs(box.x + box.width - column.second) <= lines.tolerance;
        });
    });
    moveEdgesWithLines(boxes, lines.columns, moved, lines.rows, lines.rows);
    return boxes;
}

namespace {

// A head in the table's first two rows set over a short rule that runs
// under it and no further across the table (a paper's head over the columns
// it groups), with no rule down between its boxes, is one cell across the
// boxes side by side over that rule: the detector cut it at a column line,
// or its words stand a full-width bracket's blank apart there, no more than
// a line's height. Heads of neighbouring groups over one run of rules stand
// further apart.
void joinHeadsOverShortRules(std::vector<Box>& boxes, const cv::Mat& ink, const RuleProbe& ruledAlong,
                             const GridLines& lines, double originX, double originY, double lineHeight)
{
    if (lines.rows.size() < 3 || lines.columns.size() < 3 || !(lineHeight > 0.0)) {
        return;
    }
    const double tolerance = lines.tolerance;
    const auto same = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i) {
            for (std::size_t j = 0; j < boxes.size() && !joined; ++j) {
                Box& a = boxes[i];
                const Box& b = boxes[j];
                const double bottom = a.y + a.height;
                if (i == j || a.y > lines.rows[2] + tolerance || !same(a.x + a.width, b.x) || !same(a.y, b.y) ||
                    !same(bottom, b.y + b.height)) {
                    continue;
                }
                // A rule down between them is looked for close by the line:
                // further off, a letter's stem would pass for one.
                const double room = std::min(a.height, b.height);
                if (!ruledAlong(false, bottom, a.x, b.x + b.width, room) ||
                    ruledAlong(false, bottom, lines.columns.front(), lines.columns.back(), room) ||
                    ruledAlong(true, b.x, a.y, bottom, 2.0 * tolerance)) {
                    continue;
                }
                const int top = static_cast<int>(std::ceil(a.y - originY)) + 2;
                const int foot = static_cast<int>(std::floor(bottom - originY)) - 2;
                if (inkGapAt(ink, b.x - originX, top, foot) > kHeadGap * lineHeight) {
                    continue;
                }
                a.width = b.x + b.width - a.x;
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
        }
    }
}

// A head over a group of columns that the detector boxed only beneath it
// (the group's columns' own heads, no rule between the two) leaves those
// boxes starting inside the table's first row, and the head's text above
// them in no slot of its own: the column lines would cut it into the
// columns' cells. Where that text runs over a column line of the group and
// paper parts it from the boxes' text, the boxes' top is a row line of its
// own; the head's slots over it are then filled as one cell.
void addLineUnderSpannedHead(const std::vector<Box>& boxes, const cv::Mat& ink, GridLines& lines, double originX,
                             double originY)
{
    if (lines.rows.size() < 3 || lines.columns.size() < 3) {
        return;
    }
    const double top = lines.rows[0];
    const double foot = lines.rows[1];
    const double tolerance = lines.tolerance;
    const int cols = static_cast<int>(lines.columns.size()) - 1;
    const auto middle = [&](int c) { return (lines.columns[c] + lines.columns[c + 1]) / 2.0; };
    // The columns the first row's boxes, top to foot, leave open.
    std::vector<bool> open(static_cast<std::size_t>(cols), true);
    for (const Box& b : boxes) {
        if (b.y <= top + tolerance && b.y + b.height >= foot - tolerance) {
            for (int c = 0; c < cols; ++c) {
                open[c] = open[c] && !(middle(c) >= b.x && middle(c) < b.x + b.width);
            }
        }
    }
    const int from = std::max(0, static_cast<int>(std::ceil(top - originY)) + 2);
    for (const Box& b : boxes) {
        const double y = b.y;
        if (y <= top + tolerance || y >= foot - tolerance || std::fabs(b.y + b.height - foot) > tolerance) {
            continue;
        }
        // The run of open columns the box stands in.
        int c0 = static_cast<int>(nearestLine(lines.columns, b.x + b.width / 2.0));
        c0 = lines.columns[c0] > b.x + b.width / 2.0 ? c0 - 1 : c0;
        if (c0 < 0 || c0 >= cols || !open[c0]) {
            continue;
        }
        int c1 = c0;
        while (c0 > 0 && open[c0 - 1]) {
            --c0;
        }
        while (c1 + 1 < cols && open[c1 + 1]) {
            ++c1;
        }
        const int x0 = std::clamp(static_cast<int>(std::ceil(lines.columns[c0] - originX)), 0, ink.cols);
        const int x1 = std::clamp(static_cast<int>(std::floor(lines.columns[c1 + 1] - originX)), x0, ink.cols);
        const int to = std::min(ink.rows, static_cast<int>(std::floor(y - originY)));
        if (c1 == c0 || to - from < 3 || x1 - x0 < 3) {
            continue;
        }
        // Paper across the run near the boxes' top: two lines of text, not one cut.
        bool parted = false;
        for (int row = std::max(0, static_cast<int>(std::floor(y - tolerance - originY)));
             row <= std::min(ink.rows - 1, static_cast<int>(std::ceil(y + tolerance - originY))) && !parted; ++row) {
            parted = cv::countNonZero(ink(cv::Rect(x0, row, x1 - x0, 1))) == 0;
        }
        if (!parted || cv::countNonZero(ink(cv::Rect(x0, from, x1 - x0, to - from))) < kSlotInkPixels) {
            continue;
        }
        for (int c = c0 + 1; c <= c1; ++c) {
            if (textCrosses(ink, lines.columns[c] - originX, from, to - 2)) {
                lines.rows.insert(lines.rows.begin() + 1, y);
                return;
            }
        }
    }
}

} // namespace

std::vector<Box> withInkedSlotsFilled(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                      const Box& region)
{
    if (raster.grey.empty() || raster.strokes.paper < 0 || boxes.empty()) {
        return boxes;
    }
    // A line a rule runs along stays though the boxes only start at it: the
    // rule under a head spanning columns whose box the detector left out.
    const RuleMasks masks = tableRuleMasks(raster, boxes);
    const RuleProbe ruledAlong = rulesProbe(masks, region, originX, originY);
    GridLines lines = gridLinesOf(boxes, region, ruledAlong);
    if (lines.columns.size() < 2 || lines.rows.size() < 2) {
        return boxes;
    }
    // Text off the rules: a rule under a header is no word running on.
    const cv::Mat ink = tableTextInk(raster, masks);
    const cv::Rect bounds(0, 0, ink.cols, ink.rows);
    const double lineHeight = textLineHeight(ink, lines, originY);
    addLineUnderSpannedHead(boxes, ink, lines, originX, originY);
    // Text of the region beyond the boxes' outermost lines (a header row
    // the detector gave no box) is a row (column) of slots of its own;
    // not text the region's edge cuts through, which lies mostly outside
    // it (a caption over the table). Text at the region's top or foot that
    // is a whole line tall, the region's edge on its ink, is the table's.
    const auto inked = [&](double x0, double y0, double x1, double y1, int edge) {
        const cv::Point from(static_cast<int>(std::ceil(x0 - originX)), static_cast<int>(std::ceil(y0 - originY)));
        const cv::Point to(static_cast<int>(std::floor(x1 - originX)), static_cast<int>(std::floor(y1 - originY)));
        const cv::Rect area = cv::Rect(from, to) & bounds;
        if (area.width < 3 || area.height < 3 || cv::countNonZero(ink(area)) < kSlotInkPixels) {
            return false;
        }
        const cv::Rect rim = edge == 0   ? cv::Rect(area.x, area.y, area.width, 2)
                             : edge == 1 ? cv::Rect(area.x, area.br().y - 2, area.width, 2)
                             : edge == 2 ? cv::Rect(area.x, area.y, 2, area.height)
                                         : cv::Rect(area.br().x - 2, area.y, 2, area.height);
        if (cv::countNonZero(ink(rim)) == 0) {
            return true;
        }
        if (edge > 1) {
            // At a side, the region's edge on the first strokes of a column
            // of words (a statement's row labels, the layout's box tight on
            // their left): inked in most of the rows, not one line run on
            // past the region.
            int slots = 0;
            int labelled = 0;
            for (std::size_t r = 0; r + 1 < lines.rows.size(); ++r) {
                const int top = static_cast<int>(std::ceil(lines.rows[r] - originY));
                const int bottom = static_cast<int>(std::floor(lines.rows[r + 1] - originY));
                const cv::Rect inside = cv::Rect(cv::Point(area.x, top), cv::Point(area.br().x, bottom)) & area;
                ++slots;
                // Words leave most of their slot paper; a photograph's shadow
                // beside a frame, read as ink, fills it.
                const int words = inside.empty() ? 0 : cv::countNonZero(ink(inside));
                labelled += words >= kSlotInkPixels && words < kMostWordInk * inside.area() ? 1 : 0;
            }
            return labelled >= kFewestLabelledRows && 2 * labelled >= slots;
        }
        if (lineHeight <= 0.0) {
            return false;
        }
        // The inked rows running in from the edge.
        int run = 0;
        for (int k = 0; k < area.height; ++k) {
            const int y = edge == 0 ? area.y + k : area.br().y - 1 - k;
            if (cv::countNonZero(ink(cv::Rect(area.x, y, area.width, 1))) == 0) {
                break;
            }
            ++run;
        }
        return run >= kWholeLine * lineHeight;
    };
    const double right = region.x + region.width;
    const double bottom = region.y + region.height;
    if (inked(region.x, region.y, right, lines.rows.front() - lines.tolerance, 0)) {
        lines.rows.insert(lines.rows.begin(), region.y);
    }
    if (inked(region.x, lines.rows.back() + lines.tolerance, right, bottom, 1)) {
        lines.rows.push_back(bottom);
    }
    if (inked(region.x, lines.rows.front(), lines.columns.front() - lines.tolerance, lines.rows.back(), 2)) {
        lines.columns.insert(lines.columns.begin(), region.x);
    }
    if (inked(lines.columns.back() + lines.tolerance, lines.rows.front(), right, lines.rows.back(), 3)) {
        lines.columns.push_back(right);
    }
    const int cols = static_cast<int>(lines.columns.size()) - 1;
    const int rows = static_cast<int>(lines.rows.size()) - 1;
    if (rows * cols > kMaxCheckedSlots) {
        return boxes;
    }
    const std::size_t found = boxes.size();
    for (int r = 0; r < rows; ++r) {
        int filledBefore = -2;
        for (int c = 0; c < cols; ++c) {
            if (slotCovered(boxes, found, lines, r, c)) {
                continue;
            }
            // The slot inside its lines, where a rule along them does not run.
            const cv::Rect slot = cv::Rect(cv::Point(static_cast<int>(std::ceil(lines.columns[c] - originX)) + 2,
                                                     static_cast<int>(std::ceil(lines.rows[r] - originY)) + 2),
                                           cv::Point(static_cast<int>(std::floor(lines.columns[c + 1] - originX)) - 2,
                                                     static_cast<int>(std::floor(lines.rows[r + 1] - originY)) - 2)) &
                                  bounds;
            if (slot.width < 3 || slot.height < 3) {
                continue;
            }
            const cv::Mat area = ink(slot);
            // Rows and columns inked most of the way are rules crossing the
            // slot; a column only when it is inked from its top to its foot,
            // since a "1" in a low last row is inked most of its height too.
            cv::Mat rowInk;
            cv::Mat columnInk;
            cv::reduce(area / 255, rowInk, 1, cv::REDUCE_SUM, CV_32S);
            cv::reduce(area / 255, columnInk, 0, cv::REDUCE_SUM, CV_32S);
            const auto crossingColumn = [&](int x0) {
                return columnInk.at<int>(0, x0) > 0.6 * area.rows && area.at<std::uint8_t>(0, x0) != 0 &&
                       area.at<std::uint8_t>(area.rows - 1, x0) != 0;
            };
            int text = 0;
            for (int y0 = 0; y0 < area.rows; ++y0) {
                if (rowInk.at<int>(y0, 0) > 0.6 * area.cols) {
                    continue;
                }
                for (int x0 = 0; x0 < area.cols; ++x0) {
                    text += area.at<std::uint8_t>(y0, x0) != 0 && !crossingColumn(x0) ? 1 : 0;
                }
            }
            if (text < kSlotInkPixels) {
                continue;
            }
            // A word running over a side line into the slot beside (a header
            // over two columns the detector cut at a column line) makes one
            // cell of both: the slot filled before, or a box of the row.
            const double top = lines.rows[r];
            const double bottom = lines.rows[r + 1];
            const auto boxOfRowAt = [&](int column) -> Box* {
                const double cx = (lines.columns[column] + lines.columns[column + 1]) / 2.0;
                for (std::size_t k = 0; k < found; ++k) {
                    Box& b = boxes[k];
                    if (cx >= b.x && cx < b.x + b.width && b.y >= top - lines.tolerance &&
                        b.y + b.height <= bottom + lines.tolerance) {
                        return &b;
                    }
                }
                return nullptr;
            };
            const bool crossesLeft = c > 0 && textCrosses(ink, lines.columns[c] - originX, slot.y, slot.br().y);
            const bool crossesRight =
                c + 1 < cols && textCrosses(ink, lines.columns[c + 1] - originX, slot.y, slot.br().y);
            Box* left = crossesLeft ? (filledBefore == c - 1 ? &boxes.back() : boxOfRowAt(c - 1)) : nullptr;
            Box* right = !left && crossesRight ? boxOfRowAt(c + 1) : nullptr;
            if (left != nullptr) {
                left->width = lines.columns[c + 1] - left->x;
            } else if (right != nullptr) {
                const double end = right->x + right->width;
                right->x = lines.columns[c];
                right->width = end - right->x;
            } else {
                boxes.push_back({lines.columns[c], top, lines.columns[c + 1] - lines.columns[c], bottom - top});
            }
            // Only a slot of its own box carries a word on into the next.
            filledBefore = left == &boxes.back() || (left == nullptr && right == nullptr) ? c : -2;
        }
    }
    joinHeadsOverShortRules(boxes, ink, ruledAlong, lines, originX, originY, lineHeight);
    return boxes;
}

std::vector<Box> withoutBlankEdgeRows(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                      const Box& region)
{
    if (raster.grey.empty() || raster.strokes.paper < 0 || boxes.size() < 2) {
        return boxes;
    }
    const RuleMasks masks = tableRuleMasks(raster, boxes);
    const cv::Mat ink = tableTextInk(raster, masks);
    const cv::Rect bounds(0, 0, ink.cols, ink.rows);
    const double tolerance = lineTolerance(region);
    const auto area = [&](const Box& box) {
        const cv::Point from(static_cast<int>(std::ceil(box.x - originX)), static_cast<int>(std::ceil(box.y - originY)));
        const cv::Point to(static_cast<int>(std::floor(box.x + box.width - originX)),
                           static_cast<int>(std::floor(box.y + box.height - originY)));
        return cv::Rect(from, to) & bounds;
    };
    // The boxes of the top (bottom) row go when none holds text and no rule
    // across runs through them: a strip the region's edge took in beyond the
    // table's text (a till slip's dashed rule over its items), not a row.
    const auto dropBlankRow = [&](bool top) {
        const auto edge = [top](const Box& b) { return top ? b.y : b.y + b.height; };
        const double outer = edge(*std::min_element(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
            return top ? edge(a) < edge(b) : edge(a) > edge(b);
        }));
        std::vector<std::size_t> row;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            if (std::fabs(edge(boxes[k]) - outer) <= tolerance) {
                row.push_back(k);
            }
        }
        if (row.size() == boxes.size()) {
            return;
        }
        for (const std::size_t k : row) {
            const cv::Rect inside = area(boxes[k]);
            if (inside.empty() || cv::countNonZero(ink(inside)) >= kSlotInkPixels ||
                (!masks.across.empty() && cv::countNonZero(masks.across(inside)) > 0)) {
                return;
            }
        }
        std::vector<Box> kept;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            if (std::find(row.begin(), row.end(), k) == row.end()) {
                kept.push_back(boxes[k]);
            }
        }
        boxes = std::move(kept);
    };
    dropBlankRow(true);
    dropBlankRow(false);
    return boxes;
}

std::vector<Box> withoutBoxesInsideARowsText(const TableRuling& raster, double originX, double originY,
                                             std::vector<Box> boxes, const Box& region)
{
    if (raster.grey.empty() || raster.strokes.paper < 0 || boxes.size() < 2) {
        return boxes;
    }
    const cv::Mat ink = tableTextInk(raster, boxes);
    const double tolerance = lineTolerance(region);
    const auto near = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
    std::vector<bool> dropped(boxes.size(), false);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const Box& inner = boxes[k];
        const double right = inner.x + inner.width;
        const int y0 = static_cast<int>(std::lround(inner.y - originY));
        const int y1 = static_cast<int>(std::lround(inner.y + inner.height - originY));
        for (std::size_t o = 0; o < boxes.size() && !dropped[k]; ++o) {
            const Box& outer = boxes[o];
            if (o == k || dropped[o] || outer.width <= inner.width + tolerance || !near(outer.y, inner.y) ||
                !near(outer.y + outer.height, inner.y + inner.height) || inner.x < outer.x - tolerance ||
                right > outer.x + outer.width + tolerance) {
                continue;
            }
            // Only a side within the wider box can cut its text.
            const bool leftCuts = !near(inner.x, outer.x) && textCrosses(ink, inner.x - originX, y0, y1);
            const bool rightCuts = !near(right, outer.x + outer.width) && textCrosses(ink, right - originX, y0, y1);
            dropped[k] = leftCuts || rightCuts;
        }
    }
    std::vector<Box> kept;
    kept.reserve(boxes.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (!dropped[k]) {
            kept.push_back(boxes[k]);
        }
    }
    return kept;
}

} // namespace doc::convert
