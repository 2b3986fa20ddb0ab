#include "doc-convert-core/table/ruled_cell_grid.h"

#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/table_cell_grid_lines.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>

namespace doc::convert {

namespace {

// A grid line runs over this share of the table's width (height); the
// frame's over this share of the span between the outer lines.
constexpr double kLineShare = 0.5;
constexpr double kFrameShare = 0.9;
// Pieces of one rule lie this many pixels apart at most.
constexpr int kSameLine = 4;
// A rule leans this much at most (a pixel along a pixel): four degrees.
constexpr double kSteepestLean = 0.07;
// A scan turned by up to this much (a pixel along a pixel, 0.7 degrees)
// keeps its hairline rules whole (a table turned a degree or more is
// straightened before it is read).
constexpr double kScanLean = 0.012;
// A rule between two slots is at least this share of the shorter row
// (column) long: a glyph's stroke inside a cell is shorter.
constexpr double kShortestSide = 0.6;

// A rule's place and its ends; a rule a span breaks counts the length of
// its pieces. A photograph's rule leans: its place moves along it by
// `lean` a pixel from `at` at `middle`.
struct GridLine {
    int at = 0;
    int from = 0;
    int to = 0;
    int covered = 0;
    double middle = 0.0;
    double lean = 0.0;

    double placeAt(double along) const { return at + lean * (along - middle); }
};

// How a piece of a rule mask leans: how far its middle moves across it
// from its first quarter to its last, a pixel along it.
double leanOf(const cv::Mat& mask, const cv::Rect& piece, bool vertical)
{
    const int length = vertical ? piece.height : piece.width;
    if (length < 8) {
        return 0.0;
    }
    const auto middleOf = [&](int from, int to) {
        const cv::Rect part = vertical ? cv::Rect(piece.x, piece.y + from, piece.width, to - from)
                                       : cv::Rect(piece.x + from, piece.y, to - from, piece.height);
        const cv::Moments moments = cv::moments(mask(part), true);
        if (moments.m00 <= 0.0) {
            return -1.0;
        }
        return vertical ? moments.m10 / moments.m00 : moments.m01 / moments.m00;
    };
    const double first = middleOf(0, length / 4);
    const double last = middleOf(length - length / 4, length);
    if (first < 0.0 || last < 0.0) {
        return 0.0;
    }
    return std::clamp((last - first) / (length - length / 4), -kSteepestLean, kSteepestLean);
}

// Each piece of a rule mask as a line of its own, with its lean.
std::vector<GridLine> piecesOf(const cv::Mat& mask, bool vertical)
{
    std::vector<GridLine> pieces;
    for (const cv::Rect& piece : rulePieces(mask)) {
        GridLine line = vertical ? GridLine{piece.x + piece.width / 2, piece.y, piece.br().y, piece.height}
                                 : GridLine{piece.y + piece.height / 2, piece.x, piece.br().x, piece.width};
        line.middle = (line.from + line.to) / 2.0;
        line.lean = leanOf(mask, piece, vertical);
        pieces.push_back(line);
    }
    std::sort(pieces.begin(), pieces.end(), [](const GridLine& a, const GridLine& b) { return a.at < b.at; });
    return pieces;
}

// The lines the pieces of a rule mask make, in order: pieces in line joined,
// `shortest` long together at least; each line's lean its pieces'.
std::vector<GridLine> linesOf(const cv::Mat& mask, bool vertical, double shortest)
{
    std::vector<GridLine> lines;
    std::vector<double> leaning;
    for (const GridLine& piece : piecesOf(mask, vertical)) {
        if (!lines.empty() && piece.at - lines.back().at <= kSameLine) {
            lines.back().from = std::min(lines.back().from, piece.from);
            lines.back().to = std::max(lines.back().to, piece.to);
            lines.back().covered += piece.covered;
            leaning.back() += piece.lean * piece.covered;
        } else {
            lines.push_back(piece);
            leaning.push_back(piece.lean * piece.covered);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].middle = (lines[i].from + lines[i].to) / 2.0;
        lines[i].lean = lines[i].covered > 0 ? leaning[i] / lines[i].covered : 0.0;
    }
    std::erase_if(lines, [shortest](const GridLine& line) { return line.covered < shortest; });
    return lines;
}

// Whether a line runs between the outer lines crossing it.
bool frames(const GridLine& line, const std::vector<GridLine>& crossing)
{
    const int span = crossing.back().at - crossing.front().at;
    const int from = std::max(line.from, crossing.front().at);
    const int to = std::min(line.to, crossing.back().at);
    return to - from >= kFrameShare * span;
}

// The lines with the rules shorter than theirs that run from one crossing
// line to another between the outer lines: a form's rows beside a note
// down the box's height are ruled only over the columns they cross. A
// stroke or an underline within a cell meets no crossing rule at both ends.
std::vector<GridLine> withRulesBetween(std::vector<GridLine> lines, const std::vector<GridLine>& shorter,
                                       const std::vector<GridLine>& crossing)
{
    constexpr int reach = 2 * kSameLine;
    const auto meets = [&](const GridLine& line, int end) {
        return std::any_of(crossing.begin(), crossing.end(), [&](const GridLine& other) {
            return std::abs(other.placeAt(line.at) - end) <= reach && other.from - reach <= line.at &&
                   line.at <= other.to + reach;
        });
    };
    const int first = lines.front().at;
    const int last = lines.back().at;
    std::vector<GridLine> added;
    for (const GridLine& line : shorter) {
        const bool known = std::any_of(lines.begin(), lines.end(),
                                       [&](const GridLine& other) { return std::abs(other.at - line.at) <= kSameLine; });
        if (!known && line.at > first + kSameLine && line.at < last - kSameLine &&
            line.covered >= kFrameShare * (line.to - line.from) && meets(line, line.from) && meets(line, line.to)) {
            added.push_back(line);
        }
    }
    lines.insert(lines.end(), added.begin(), added.end());
    std::sort(lines.begin(), lines.end(), [](const GridLine& a, const GridLine& b) { return a.at < b.at; });
    return lines;
}

// Whether a rule across runs through the column at `x` within a pixel of
// `y`: a piece of a rule down ends on it. A glyph's stroke stops short of
// a rule by more, with paper between.
bool endsOnRuleAcross(const cv::Mat& across, int x, double y)
{
    const cv::Rect near(x - 1, static_cast<int>(std::floor(y)) - 1, 3, 3);
    const cv::Rect inside = near & cv::Rect(0, 0, across.cols, across.rows);
    return !inside.empty() && cv::countNonZero(across(inside)) > 0;
}

// The columns with the rules down that run from one row's rule into
// another's between the outer columns: a form's label and value boxes are
// parted only over the rows that hold them. Such a rule runs into both
// rules across, through their middles; a glyph's stroke in a low row stops
// short of them, paper between.
std::vector<GridLine> withRulesDownBetween(std::vector<GridLine> columns, const std::vector<GridLine>& pieces,
                                           const std::vector<GridLine>& rows, const cv::Mat& across)
{
    const auto runsInto = [&](const GridLine& line, bool top) {
        return std::any_of(rows.begin(), rows.end(), [&](const GridLine& row) {
            if (row.from - kSameLine > line.at || line.at > row.to + kSameLine) {
                return false;
            }
            const double at = row.placeAt(line.at);
            // The piece's last pixel at the rule's middle, or past it by
            // no more than a blurred rule's width; a photograph's rule
            // bends away from its straight line by a pixel or two.
            const double end = top ? line.from : line.to - 1;
            const double past = top ? at - end : end - at;
            // Two boxes' rules set together are one line, its middle in
            // the paper between them: a rule down ends on the near one.
            return (past >= -2.0 && past <= kSameLine) ||
                   (std::abs(past) <= 2 * kSameLine && endsOnRuleAcross(across, line.at, end));
        });
    };
    const int first = columns.front().at;
    const int last = columns.back().at;
    std::vector<GridLine> added;
    for (const GridLine& piece : pieces) {
        const auto near = [&](const GridLine& other) { return std::abs(other.at - piece.at) <= kSameLine; };
        if (std::none_of(columns.begin(), columns.end(), near) && std::none_of(added.begin(), added.end(), near) &&
            piece.at > first + kSameLine && piece.at < last - kSameLine && runsInto(piece, true) &&
            runsInto(piece, false)) {
            added.push_back(piece);
        }
    }
    columns.insert(columns.end(), added.begin(), added.end());
    std::sort(columns.begin(), columns.end(), [](const GridLine& a, const GridLine& b) { return a.at < b.at; });
    return columns;
}

// A page box's pixels in a raster whose corner lies at originX, originY:
// the whole pixels it covers (`inner`) or every pixel it touches.
cv::Rect rasterPixelsOf(const Box& box, double originX, double originY, bool inner)
{
    const auto low = [&](double v) { return static_cast<int>(inner ? std::ceil(v) : std::floor(v)); };
    const auto high = [&](double v) { return static_cast<int>(inner ? std::floor(v) : std::ceil(v)); };
    return cv::Rect(cv::Point(low(box.x - originX), low(box.y - originY)),
                    cv::Point(high(box.x + box.width - originX), high(box.y + box.height - originY)));
}

int smallestGap(const std::vector<GridLine>& lines)
{
    int gap = lines.back().at - lines.front().at;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        gap = std::min(gap, lines[i].at - lines[i - 1].at);
    }
    return gap;
}

// Whether the detector's cells stand one over another inside a cell the
// rules make, each holding text: rows its rules leave out, as an invoice's
// items stand unruled between its column rules. A blank box under a tall
// row's text is no row, nor is one whose ink is the cell's rules it runs
// over (a row the detector took from a label printed down the next cell).
bool holdsStackedCells(const Box& cell, const std::vector<Box>& detected, double margin,
                       const std::function<bool(const Box&)>& inked)
{
    std::vector<const Box*> inside;
    for (const Box& box : detected) {
        const double cx = box.x + box.width / 2.0;
        const double cy = box.y + box.height / 2.0;
        const double left = std::max(box.x, cell.x + margin);
        const double top = std::max(box.y, cell.y + margin);
        const double right = std::min(box.x + box.width, cell.x + cell.width - margin);
        const double bottom = std::min(box.y + box.height, cell.y + cell.height - margin);
        if (cx > cell.x && cx < cell.x + cell.width && cy > cell.y && cy < cell.y + cell.height && right > left &&
            bottom > top && inked(Box{left, top, right - left, bottom - top})) {
            inside.push_back(&box);
        }
    }
    std::sort(inside.begin(), inside.end(), [](const Box* a, const Box* b) { return a->y < b->y; });
    for (std::size_t i = 1; i < inside.size(); ++i) {
        const Box& above = *inside[i - 1];
        const Box& below = *inside[i];
        if (below.y >= above.y + above.height - std::min(above.height, below.height) / 4.0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<Box> ruledGridCells(const TableRuling& raster, double originX, double originY,
                                const std::vector<Box>& detected)
{
    const cv::Mat& grey = raster.grey;
    if (grey.empty() || raster.strokes.line.empty() || detected.empty()) {
        return {};
    }
    // A hairline of a scan turned under a degree drifts a few pixels over
    // the length the whole rules are looked for at: each is allowed that.
    const auto drift = [](int length) { return std::max(1, static_cast<int>(std::ceil(kScanLean * length / 2.0))); };
    const int longAcross = std::max(8, grey.cols / 4);
    const int longDown = std::max(8, grey.rows / 4);
    const RuleMasks whole =
        ruleMasksOf(grey, raster.strokes, longAcross, longDown, std::max(drift(longAcross), drift(longDown)));
    std::vector<GridLine> rows = linesOf(whole.across, false, kLineShare * grey.cols);
    std::vector<GridLine> columns = linesOf(whole.down, true, kLineShare * grey.rows);
    if (rows.size() < 2 || columns.size() < 2 || !frames(rows.front(), columns) || !frames(rows.back(), columns) ||
        !frames(columns.front(), rows) || !frames(columns.back(), rows)) {
        return {};
    }
    // Only rules across: a stroke down a glyph in a low row meets the rules
    // over and under it as a short rule down would.
    rows = withRulesBetween(rows, linesOf(whole.across, false, 0.0), columns);
    if (rows.size() < 3 || columns.size() < 3) {
        return {};
    }
    // The detector's cells lie within the frame, to a quarter of a row
    // (column): cells beyond it are a table the rules do not frame. They
    // may fall short of it, where a tall row's text sits at its top or a
    // label down a column was not found as a cell.
    int rowHeight = smallestGap(rows);
    const int columnWidth = smallestGap(columns);
    const double across = std::max<double>(kSameLine, columnWidth / 4.0);
    const double down = std::max<double>(kSameLine, rowHeight / 4.0);
    // A cell the detector ran on past the frame over blank paper (a region
    // the layout drew wider than a narrow table, its head's box reaching to
    // the region's side) is the frame's cell: only ink beyond the rules is
    // a table they do not frame.
    const cv::Rect frame(columns.front().at - kSameLine, rows.front().at - kSameLine,
                         columns.back().at - columns.front().at + 2 * kSameLine + 1,
                         rows.back().at - rows.front().at + 2 * kSameLine + 1);
    const cv::Rect inkBounds(0, 0, raster.ink.cols, raster.ink.rows);
    // A scan's lean carries the frame's own sides a few pixels past its
    // straight box: that is no ink beyond it.
    const int leanAcross = drift(frame.height);
    const int leanDown = drift(frame.width);
    const cv::Rect leaning(frame.x - leanAcross, frame.y - leanDown, frame.width + 2 * leanAcross,
                           frame.height + 2 * leanDown);
    const auto withinFrame = [&](const Box& box) {
        const cv::Rect pixels = rasterPixelsOf(box, originX, originY, false) & inkBounds;
        if (raster.ink.empty() || pixels.empty() || (pixels & frame) == pixels) {
            return box;
        }
        cv::Mat beyond = raster.ink(pixels).clone();
        const cv::Rect inside = (pixels & leaning) - pixels.tl();
        if (!inside.empty()) {
            beyond(inside).setTo(0);
        }
        if (cv::countNonZero(beyond) > 0 || (pixels & frame).empty()) {
            return box;
        }
        const cv::Rect kept = pixels & frame;
        return Box{originX + kept.x, originY + kept.y, static_cast<double>(kept.width),
                   static_cast<double>(kept.height)};
    };
    // A printed line the region took in just over or under the frame (the
    // signers' line set close under a payroll's last rule) is no row of a
    // table beyond it: the detector's boxes on it, each in one band of a
    // line lying past the frame but for a quarter of a row, are left to
    // the page's text, where the frame's rules down stop at that side.
    // Boxes beyond it in any other way, or past a side the rules down run
    // on from (a table open there, or cut by the crop), still refuse the
    // rules' reading.
    // On a turned scan the foot and the top stand lower or higher at each
    // side than at their middle: each side's end is held to where they
    // cross it.
    const bool closedFoot = std::all_of(columns.begin(), columns.end(), [&](const GridLine& side) {
        return side.to <= rows.back().placeAt(side.at) + down;
    });
    const bool closedTop = std::all_of(columns.begin(), columns.end(), [&](const GridLine& side) {
        return side.from >= rows.front().placeAt(side.at) - down;
    });
    const auto pastFrame = [&](const Box& box, bool under) {
        const double top = box.y - originY;
        const double bottom = top + box.height;
        return under ? closedFoot && bottom > rows.back().at + down && top >= rows.back().at - down
                     : closedTop && top < rows.front().at - down && bottom <= rows.front().at + down;
    };
    std::vector<Box> framed;
    std::vector<Box> past;
    for (const Box& box : detected) {
        const Box within = withinFrame(box);
        (pastFrame(within, true) || pastFrame(within, false) ? past : framed).push_back(within);
    }
    // One side, one band: the boxes' rows all overlap where the lowest top
    // lies over the highest foot.
    double lowestTop = -std::numeric_limits<double>::max();
    double highestFoot = std::numeric_limits<double>::max();
    for (const Box& box : past) {
        lowestTop = std::max(lowestTop, box.y);
        highestFoot = std::min(highestFoot, box.y + box.height);
    }
    const bool under = !past.empty() && pastFrame(past.front(), true);
    const bool oneLine = !past.empty() && !framed.empty() && lowestTop < highestFoot &&
                         std::all_of(past.begin(), past.end(), [&](const Box& box) { return pastFrame(box, under); });
    if (!oneLine) {
        framed.insert(framed.end(), past.begin(), past.end());
    }
    Box found = framed.front();
    for (const Box& box : framed) {
        uniteBox(found, box);
    }
    if (found.x - originX < columns.front().at - across || found.x + found.width - originX > columns.back().at + across ||
        found.y - originY < rows.front().at - down || found.y + found.height - originY > rows.back().at + down) {
        return {};
    }
    // The sides between slots, looked for with rules as short as a slot.
    // A photograph's rules lean as the whole ones do: a side as long as a
    // wide slot drifts across its band.
    const auto sidesOf = [&](int width) {
        const int sideways = std::max(8, static_cast<int>(kShortestSide * width));
        const int downwards = std::max(8, static_cast<int>(kShortestSide * rowHeight));
        return ruleMasksOf(grey, raster.strokes, sideways, downwards, std::max(drift(sideways), drift(downwards)));
    };
    RuleMasks sides = sidesOf(columnWidth);
    const std::size_t wholeColumns = columns.size();
    columns = withRulesDownBetween(std::move(columns), piecesOf(sides.down, true), rows, sides.across);
    if (columns.size() > wholeColumns) {
        // Rows may be ruled only between such columns: a remittance's
        // digit boxes, their heads over their figures, beside the amount
        // in words that spans both.
        const std::size_t wholeRows = rows.size();
        rows = withRulesBetween(std::move(rows), linesOf(whole.across, false, 0.0), columns);
        if (rows.size() > wholeRows) {
            rowHeight = smallestGap(rows);
        }
        sides = sidesOf(smallestGap(columns));
    }
    const int rowCount = static_cast<int>(rows.size()) - 1;
    const int columnCount = static_cast<int>(columns.size()) - 1;
    std::vector<int> parent(static_cast<std::size_t>(rowCount * columnCount));
    std::iota(parent.begin(), parent.end(), 0);
    const double band = kSameLine;
    // A side found in a row its column's rule does not run through (a
    // party's box parted over an invoice's items, a total in words spanning
    // the items' columns) meets the rules over and under its slot, as a
    // glyph's stroke as tall as the slot's middle does not ("M10×100" set
    // where the box's rule would run on, "…肆角柒分" across a column's).
    const auto meetsItsRules = [&](const GridLine& side, double x, double top, double bottom) {
        if (std::min<double>(bottom, side.to) - std::max<double>(top, side.from) > 0.5 * (bottom - top)) {
            return true;
        }
        const double middle = (top + bottom) / 2.0;
        return ruledBetween(sides, true, x, top, middle, band) && ruledBetween(sides, true, x, middle, bottom, band);
    };
    // Each side is looked for where its rule runs past the slot, and
    // between where the crossing rules run there.
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const int slot = r * columnCount + c;
            if (c + 1 < columnCount) {
                const GridLine& side = columns[static_cast<std::size_t>(c + 1)];
                const double x = side.placeAt((rows[r].at + rows[r + 1].at) / 2.0);
                const double top = rows[r].placeAt(x);
                const double bottom = rows[r + 1].placeAt(x);
                if (!ruledBetween(sides, true, x, top, bottom, band) || !meetsItsRules(side, x, top, bottom)) {
                    parent[detail::rootOf(parent, slot + 1)] = detail::rootOf(parent, slot);
                }
            }
            if (r + 1 < rowCount) {
                const GridLine& side = rows[static_cast<std::size_t>(r + 1)];
                const double y = side.placeAt((columns[c].at + columns[c + 1].at) / 2.0);
                if (!ruledBetween(sides, false, y, columns[c].placeAt(y), columns[c + 1].placeAt(y), band)) {
                    parent[detail::rootOf(parent, slot + columnCount)] = detail::rootOf(parent, slot);
                }
            }
        }
    }
    // Each cell's slots, as the rectangle they fill.
    struct Span {
        int top = 1 << 30;
        int left = 1 << 30;
        int bottom = -1;
        int right = -1;
        int slots = 0;
    };
    std::vector<Span> spans(parent.size());
    for (int slot = 0; slot < static_cast<int>(parent.size()); ++slot) {
        Span& span = spans[static_cast<std::size_t>(detail::rootOf(parent, slot))];
        const int r = slot / columnCount;
        const int c = slot % columnCount;
        span.top = std::min(span.top, r);
        span.left = std::min(span.left, c);
        span.bottom = std::max(span.bottom, r);
        span.right = std::max(span.right, c);
        ++span.slots;
    }
    std::vector<Box> cells;
    std::vector<std::vector<int>> rulesBeside; // each cell's: the heights of the rules parting the rows it spans
    for (const Span& span : spans) {
        if (span.slots == 0) {
            continue;
        }
        if (span.slots != (span.bottom - span.top + 1) * (span.right - span.left + 1)) {
            return {};
        }
        const double x = originX + columns[static_cast<std::size_t>(span.left)].at;
        const double y = originY + rows[static_cast<std::size_t>(span.top)].at;
        cells.push_back({x, y, originX + columns[static_cast<std::size_t>(span.right + 1)].at - x,
                         originY + rows[static_cast<std::size_t>(span.bottom + 1)].at - y});
        std::vector<int>& beside = rulesBeside.emplace_back();
        for (int r = span.top + 1; r <= span.bottom; ++r) {
            beside.push_back(rows[static_cast<std::size_t>(r)].at);
        }
    }
    // A photograph leans its rules more than their masks follow: what the
    // masks left of them along the lines found is no text either.
    cv::Mat ink = detail::tableTextInk(raster, whole).clone();
    const auto clearAlong = [&](const GridLine& line, bool vertical) {
        const int length = vertical ? ink.rows : ink.cols;
        const cv::Point from = vertical ? cv::Point(cvRound(line.placeAt(0)), 0) : cv::Point(0, cvRound(line.placeAt(0)));
        const cv::Point to = vertical ? cv::Point(cvRound(line.placeAt(length)), length)
                                      : cv::Point(length, cvRound(line.placeAt(length)));
        cv::line(ink, from, to, cv::Scalar(0), 2 * kSameLine + 1);
    };
    for (const GridLine& line : rows) {
        clearAlong(line, false);
    }
    for (const GridLine& line : columns) {
        clearAlong(line, true);
    }
    // Nor is ink beyond the frame's top and foot, followed along their lean:
    // the crop of a table turned a little takes in, at the side its frame
    // rises to, the top of a line set close under it (a bank slip's note).
    for (int x = 0; x < ink.cols; ++x) {
        const int top = std::clamp(cvRound(rows.front().placeAt(x)) - kSameLine, 0, ink.rows);
        const int foot = std::clamp(cvRound(rows.back().placeAt(x)) + kSameLine + 1, 0, ink.rows);
        ink(cv::Rect(x, 0, 1, top)).setTo(0);
        ink(cv::Rect(x, foot, 1, ink.rows - foot)).setTo(0);
    }
    // Two columns' slots or more the detector splits into rows, in cells
    // of their own or in one spanning them: the rules do not make the
    // table's rows, so the detector's path reads it.
    const cv::Rect bounds(0, 0, ink.cols, ink.rows);
    const auto inked = [&](const Box& box) {
        const cv::Rect inside = rasterPixelsOf(box, originX, originY, true) & bounds;
        if (inside.empty()) {
            return false;
        }
        // Against the box's own paper, its median: a photograph's light
        // falling off darkens the paper at one side to under the table's
        // ink level, and its grain there passed for a row's text.
        const cv::Mat pixels = grey(inside);
        const cv::Mat dark = pixels < detail::kInkShare * medianGrey(pixels);
        return cv::countNonZero(ink(inside) & dark) >= detail::kSlotInkPixels;
    };
    const auto slotsAcross = [&](const Box& cell) {
        const double left = cell.x - originX + kSameLine;
        const double right = cell.x + cell.width - originX - kSameLine;
        return 1 + static_cast<int>(std::count_if(columns.begin(), columns.end(), [&](const GridLine& line) {
                   return line.at > left && line.at < right;
               }));
    };
    // A cell spanning rows that rules part beside it, its text running
    // across one of those rules' heights, holds a label printed a character
    // a line down it (a bank slip's "付款人" beside its three fields), not
    // rows its rules leave out.
    const auto labelDown = [&](const Box& cell, const std::vector<int>& beside) {
        cv::Rect inside = rasterPixelsOf(cell, originX, originY, true) & inkBounds;
        inside.x += kSameLine + 1;
        inside.width -= 2 * (kSameLine + 1);
        if (beside.empty() || inside.width <= 0 || inside.height <= 0) {
            return false;
        }
        cv::Mat inkedRows;
        cv::reduce(raster.ink(inside), inkedRows, 1, cv::REDUCE_MAX);
        const auto inkedAt = [&](int y) {
            return y >= 0 && y < inkedRows.rows && inkedRows.at<std::uint8_t>(y, 0) != 0;
        };
        return std::any_of(beside.begin(), beside.end(), [&](int at) {
            int top = at - inside.y;
            int bottom = top;
            if (!inkedAt(top)) {
                return false;
            }
            while (inkedAt(top - 1)) {
                --top;
            }
            while (inkedAt(bottom + 1)) {
                ++bottom;
            }
            return bottom - top > 2 * kSameLine + 1; // a letter's height, not what a faded rule left
        });
    };
    // A box of a form wider than the columns under it (a party's name,
    // address and bank over an invoice's items) holds lines whose text runs
    // on across those columns' rules, its characters closer than half a
    // line's height either side of them: the lines are the box's text, not
    // rows the rules leave out, which a column's paper parts there. The
    // detector may cut them at the columns all the same.
    const auto linesAcrossColumns = [&](const Box& cell) {
        cv::Rect inside = rasterPixelsOf(cell, originX, originY, true) & bounds;
        inside.x += kSameLine + 1;
        inside.width -= 2 * (kSameLine + 1);
        if (inside.width <= 0 || inside.height <= 0) {
            return false;
        }
        std::vector<int> inner;
        for (const GridLine& line : columns) {
            const int at = line.at - inside.x;
            if (at > 0 && at < inside.width) {
                inner.push_back(at);
            }
        }
        const cv::Mat text = ink(inside);
        // Shorter runs are what a faded rule left, not lines of text.
        const std::vector<std::pair<int, int>> lines = inkedRowRuns(text, 2 * kSameLine + 2);
        for (const auto& [top, bottom] : lines) {
            const cv::Mat strip = text.rowRange(top, bottom);
            const int near = std::max(3, (bottom - top) / 2);
            const auto inkedBetween = [&](int row, int from, int to) {
                const std::uint8_t* pixels = strip.ptr<std::uint8_t>(row);
                for (int x = std::max(0, from); x < std::min(strip.cols, to); ++x) {
                    if (pixels[x] != 0) {
                        return true;
                    }
                }
                return false;
            };
            const bool across = std::any_of(inner.begin(), inner.end(), [&](int at) {
                int crossed = 0;
                for (int row = 0; row < strip.rows; ++row) {
                    crossed += inkedBetween(row, at - near, at) && inkedBetween(row, at, at + near) ? 1 : 0;
                }
                return crossed >= 2;
            });
            if (!across) {
                return false;
            }
        }
        return !lines.empty();
    };
    // Two parties' boxes side by side over rows ruled a line each (a
    // waybill's sender and receiver, three lines a box, over its fields):
    // lines stacked in the top row's two boxes alone are theirs. Items the
    // rules leave out stand under a head, and in more columns than two.
    int stacked = 0;
    bool belowTop = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!labelDown(cells[i], rulesBeside[i]) && !linesAcrossColumns(cells[i]) &&
            holdsStackedCells(cells[i], detected, kSameLine + 1, inked)) {
            stacked += slotsAcross(cells[i]);
            belowTop = belowTop || cells[i].y - originY > rows.front().at + kSameLine + 1;
        }
    }
    if (!belowTop && rows.size() >= 4 && columns.size() == 3) {
        stacked = 0;
    }
    if (stacked >= 2) {
        return {};
    }
    return cells.size() > 1 ? cells : std::vector<Box>{};
}

} // namespace doc::convert
