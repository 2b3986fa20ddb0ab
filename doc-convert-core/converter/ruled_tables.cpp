#include "doc-convert-core/converter/ruled_tables.h"

#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/converter/rule_raster.h"
#include "doc-convert-core/converter/ruled_table_regions.h"
#include "doc-convert-core/converter/rule_seams.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/table_rules.h"
#include "doc-convert-core/table/turned_table.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace doc::convert {

using namespace ruling;

namespace ruling {

std::vector<std::pair<int, int>> textRowsOf(const cv::Mat& ink)
{
    std::vector<std::pair<int, int>> rows;
    int start = -1;
    for (int y = 0; y <= ink.rows; ++y) {
        const bool inked = y < ink.rows && cv::countNonZero(ink.row(y)) > 0;
        if (inked && start < 0) {
            start = y;
        } else if (!inked && start >= 0) {
            if (y - start >= kLowestTextRow) {
                rows.emplace_back(start, y);
            }
            start = -1;
        }
    }
    return rows;
}

Box pageBox(const cv::Rect& rect, double scale)
{
    return {rect.x / scale, rect.y / scale, rect.width / scale, rect.height / scale};
}

cv::Rect rasterRect(const RuleRaster& raster, const Box& box)
{
    const cv::Point from(static_cast<int>(std::floor(box.x * raster.scale)),
                         static_cast<int>(std::floor(box.y * raster.scale)));
    const cv::Point to(static_cast<int>(std::ceil((box.x + box.width) * raster.scale)),
                       static_cast<int>(std::ceil((box.y + box.height) * raster.scale)));
    return cv::Rect(from, to) & cv::Rect(0, 0, raster.ink.cols, raster.ink.rows);
}

} // namespace ruling

namespace {

// Lengths in inches. A rule across is at least as long as a narrow column
// is wide, one down at least as long as a row of small type is tall; a
// glyph's strokes are shorter, and thinner than a rule is thin.
constexpr double kShortestRuleDown = 0.2;
constexpr double kRuleThinnerThan = 0.05;
constexpr double kNarrowestGrid = 1.0;
constexpr double kLowestGrid = 0.3;
constexpr double kWidestRowPitch = 1.0;
constexpr double kTallestRow = 3.0;
constexpr double kWorkingDpi = 150.0;
// A gap in a rule's line narrower than this (inches) is closed.
constexpr double kRuleGapJoined = 0.02;
constexpr double kMostFilled = 0.5;
// A chart's curves run through its grid lines; a table's text does not.
constexpr double kMostCrossingsPerCell = 0.25;
// Overlaps, as shares of the smaller box: a text region this much inside a
// grid is its text; a grid this much inside a picture is the picture's.
constexpr double kTextInside = 0.6;
constexpr double kInPicture = 0.5;
// A picture region this much of whose area a grid covers is that grid: the
// layout took a photographed form's table for a picture. A chart's grid
// leaves its axes' labels and its legend round it.
constexpr double kPictureIsGrid = 0.9;
// Formal tables: the ends of rules in line lie this close (inches); a
// column gap is this many row heights wide; a table has so many rows and is
// under this share of the page tall; its head has at most so many rows.
constexpr double kRuleEndsSlack = 0.03;
constexpr double kColumnGapRows = 0.8;
constexpr int kFewestTableRows = 3;
constexpr double kTallestBand = 0.6;
constexpr int kMostHeadRows = 3;
// A box's side runs this far (inches) from a rule's end.
constexpr double kBoxSide = 0.08;
// A page turned this many degrees or more has its grids sought on it
// straightened.
constexpr double kSoughtStraightenedFrom = 1.0;

// How many times ink runs through a rule (a piece of `mask`): ink against
// both of its sides at one place, give or take a few pixels, as a chart's
// curve crosses a grid line. Text stays on one side. Neighbouring places
// count once.
int crossingsOf(const cv::Mat& ink, const cv::Mat& mask, const cv::Rect& rule, bool sideways)
{
    const auto inkAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < ink.cols && y < ink.rows && ink.at<std::uint8_t>(y, x) != 0;
    };
    int crossings = 0;
    bool previous = false;
    const int length = sideways ? rule.width : rule.height;
    const int depth = sideways ? rule.height : rule.width;
    for (int along = 0; along < length; ++along) {
        int first = -1;
        int last = -1;
        for (int across = 0; across < depth; ++across) {
            const int x = sideways ? rule.x + along : rule.x + across;
            const int y = sideways ? rule.y + across : rule.y + along;
            if (mask.at<std::uint8_t>(y, x) != 0) {
                first = first < 0 ? across : first;
                last = across;
            }
        }
        // A slanting curve leaves the rule's other side a little further on.
        const int reach = last - first + 1;
        bool before = false;
        bool after = false;
        for (int shift = -reach; first >= 0 && shift <= reach; ++shift) {
            const int at = along + shift;
            before = before || (sideways ? inkAt(rule.x + at, rule.y + first - 1) : inkAt(rule.x + first - 1, rule.y + at));
            after = after || (sideways ? inkAt(rule.x + at, rule.y + last + 1) : inkAt(rule.x + last + 1, rule.y + at));
        }
        const bool crossed = before && after;
        crossings += crossed && !previous ? 1 : 0;
        previous = crossed;
    }
    return crossings;
}


// Lengths are measured at `sourceDpi` when it is above the page's own.
bool ruleRasterOf(const PageImage& page, RuleRaster& raster, double sourceDpi = 0.0)
{
    double dpi = paperDpi(page, sourceDpi);
    if (!isCompletePageImage(page) || !(dpi >= 30.0)) {
        return false;
    }
    cv::Mat grey = pageGreyImage(page);
    if (grey.empty()) {
        return false;
    }
    // Rules are found at 150 dpi at most: a hairline averaged with its paper
    // still stands out, and a finer page takes four times the work.
    const double scale = std::min(1.0, kWorkingDpi / dpi);
    if (scale < 1.0) {
        cv::resize(grey, grey, cv::Size(), scale, scale, cv::INTER_AREA);
        dpi *= scale;
    }
    const auto pixels = [dpi](double inches) { return std::max(3, static_cast<int>(std::lround(inches * dpi))); };
    raster.masks = findRuleMasks(grey, pixels(kShortestRuleAcross), pixels(kShortestRuleDown),
                                 pixels(kRuleThinnerThan));
    if (raster.masks.across.empty()) {
        return false;
    }
    // A rule broken for a pixel or two in its line is one rule: boxes set
    // one under another by an office suite, each its own table, leave such
    // a gap in their sides where their rules across meet.
    const int joined = pixels(kRuleGapJoined);
    cv::morphologyEx(raster.masks.across, raster.masks.across, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, {joined, 1}));
    cv::morphologyEx(raster.masks.down, raster.masks.down, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, {1, joined}));
    // Strokes apart from the rules: a shaded row or a filled header is not
    // ink that runs through its rule.
    raster.ink = raster.masks.strokes.clone();
    raster.ink.setTo(0, raster.masks.across);
    raster.ink.setTo(0, raster.masks.down);
    raster.across = rulePieces(raster.masks.across);
    raster.down = rulePieces(raster.masks.down);
    raster.dpi = dpi;
    raster.scale = scale;
    return true;
}

// Whether the rules within `grid` (a piece of the joined rules, two pixels
// wider on each side) make a table's grid. With `clipped` the rules down
// count for their part within it: a frame's sides run on past a box of it.
bool isGrid(const RuleRaster& raster, const cv::Rect& grid, bool clipped)
{
    const RuleMasks& masks = raster.masks;
    const cv::Mat& ink = raster.ink;
    const double dpi = raster.dpi;
    if (grid.width < kNarrowestGrid * dpi || grid.height < kLowestGrid * dpi) {
        return false;
    }
    const cv::Rect reach(grid.x - 1, grid.y - 1, grid.width + 2, grid.height + 2);
    // Each rule's place and the times ink runs through it.
    std::vector<std::pair<int, int>> rows;
    for (const cv::Rect& rule : raster.across) {
        if (rule.width >= kLineShare * grid.width && (reach & rule) == rule) {
            rows.emplace_back(rule.y + rule.height / 2, crossingsOf(ink, masks.across, rule, true));
        }
    }
    std::vector<std::pair<int, int>> columns;
    std::vector<cv::Rect> wholeDown;
    for (const cv::Rect& whole : raster.down) {
        const cv::Rect rule = clipped ? (whole & reach) : whole;
        if (rule.width == whole.width && rule.height >= kLineShare * grid.height && (reach & rule) == rule) {
            columns.emplace_back(rule.x + rule.width / 2, crossingsOf(ink, masks.down, rule, false));
            wholeDown.push_back(rule);
        }
    }
    // A rule across shorter than that, from one of those rules down to
    // another, is a row's side all the same: a form's items ruled beside a
    // note down the box's height.
    const int meet = std::max(3, static_cast<int>(std::lround(kRuleEndsSlack * dpi)));
    const auto meetsRuleDown = [&](int x, int y) {
        return std::any_of(wholeDown.begin(), wholeDown.end(), [&](const cv::Rect& down) {
            return std::abs(down.x + down.width / 2 - x) <= meet && y >= down.y - meet && y <= down.br().y + meet;
        });
    };
    for (const cv::Rect& rule : raster.across) {
        const int y = rule.y + rule.height / 2;
        if (rule.width < kLineShare * grid.width && (reach & rule) == rule && meetsRuleDown(rule.x, y) &&
            meetsRuleDown(rule.br().x - 1, y)) {
            rows.emplace_back(y, crossingsOf(ink, masks.across, rule, true));
        }
    }
    if (rows.size() < 3 || columns.size() < 3) {
        return false;
    }
    std::sort(rows.begin(), rows.end());
    std::sort(columns.begin(), columns.end());
    std::vector<int> pitches;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        pitches.push_back(rows[i].first - rows[i - 1].first);
    }
    // Inner rules only: a caption set tight over the top rule, or a
    // word against the frame, is not a curve through the grid.
    int crossings = 0;
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        crossings += rows[i].second;
    }
    for (std::size_t i = 1; i + 1 < columns.size(); ++i) {
        crossings += columns[i].second;
    }
    const int tallest = *std::max_element(pitches.begin(), pitches.end());
    const int lowest = *std::min_element(pitches.begin(), pitches.end());
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    // A box of a form's frame is a grid by the rules down its rows share:
    // its items may stand unruled in one tall row under a head row of
    // their own, however many there are.
    const bool rowsFit = clipped ? lowest <= kWidestRowPitch * dpi
                                 : pitches[pitches.size() / 2] <= kWidestRowPitch * dpi && tallest <= kTallestRow * dpi;
    const std::size_t cells = (rows.size() - 1) * (columns.size() - 1);
    // A screenshot or a drawing is mostly filled; a table is mostly paper.
    const double filled = cv::countNonZero(masks.fills(grid & cv::Rect(0, 0, ink.cols, ink.rows))) /
                          static_cast<double>(grid.area());
    return filled <= kMostFilled && rowsFit &&
           static_cast<double>(crossings) <= kMostCrossingsPerCell * static_cast<double>(cells);
}

// The boxes of a form's frame that are grids of their own, in the frame's
// terms (two pixels wider on each side): runs of two rows or more between
// its rules across, each row split by the same three rules down or more,
// with the totals row that closes them. An invoice's line items lie in such
// a box, between the parties' boxes and the total's, whose rules down stop
// at the rules across them.
std::vector<cv::Rect> stackedGridsOf(const RuleRaster& raster, const cv::Rect& frame)
{
    std::vector<cv::Rect> boxes;
    const cv::Rect reach(frame.x - 1, frame.y - 1, frame.width + 2, frame.height + 2);
    std::vector<cv::Rect> across;
    for (const cv::Rect& rule : raster.across) {
        if (rule.width >= kLineShare * frame.width && (reach & rule) == rule) {
            across.push_back(rule);
        }
    }
    std::sort(across.begin(), across.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.y < b.y; });
    // The rules down through each row, by their places; a rule down meets
    // the rules across its ends within the dilation that joined them.
    const int slack = 3;
    std::vector<std::vector<int>> rowColumns;
    for (std::size_t i = 0; i + 1 < across.size(); ++i) {
        std::vector<int> places;
        for (const cv::Rect& rule : raster.down) {
            if (rule.x >= reach.x && rule.br().x <= reach.br().x && rule.y <= across[i].br().y + slack &&
                rule.br().y >= across[i + 1].y - slack) {
                places.push_back(rule.x + rule.width / 2);
            }
        }
        std::sort(places.begin(), places.end());
        rowColumns.push_back(std::move(places));
    }
    const auto same = [slack](const std::vector<int>& a, const std::vector<int>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [slack](int x, int y) {
                   return std::abs(x - y) <= slack;
               });
    };
    // A totals row under the items keeps some of their rules down and
    // spans the rest: two inner ones at least, and none of its own.
    const auto closes = [slack](const std::vector<int>& row, const std::vector<int>& items) {
        if (row.size() < 4 || row.size() >= items.size()) {
            return false;
        }
        return std::all_of(row.begin(), row.end(), [&](int x) {
            return std::any_of(items.begin(), items.end(), [&](int y) { return std::abs(x - y) <= slack; });
        });
    };
    std::size_t first = 0;
    while (first < rowColumns.size()) {
        std::size_t last = first;
        while (last + 1 < rowColumns.size() && same(rowColumns[last + 1], rowColumns[first])) {
            ++last;
        }
        if (last > first && last + 1 < rowColumns.size() && closes(rowColumns[last + 1], rowColumns[first])) {
            ++last;
        }
        if (last > first && rowColumns[first].size() >= 3) {
            const int top = across[first].y - 2;
            const cv::Rect box(frame.x, top, frame.width, across[last + 1].br().y + 2 - top);
            if (isGrid(raster, box, true)) {
                boxes.push_back(box);
            }
        }
        first = last + 1;
    }
    return boxes;
}

// The grids of the working raster, in its pixels: each piece of joined
// rules that is a grid, or else its stacked boxes that are; with `pieces`,
// each grid's piece too (the form's whole frame for a stacked box).
std::vector<cv::Rect> gridsOf(const RuleRaster& given, std::vector<cv::Rect>* pieces = nullptr)
{
    std::vector<cv::Rect> grids;
    // Tables side by side are parted below, their rules cut where they meet.
    RuleRaster raster = given;
    const RuleMasks& masks = raster.masks;
    // A rule stopping a pixel or two short of the one it meets still joins it.
    cv::Mat both;
    cv::bitwise_or(masks.across, masks.down, both);
    cv::dilate(both, both, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    // Rules down over half of a box (those of a stacked box as cut by it).
    const auto rulesDown = [&](const cv::Rect& box, bool clipped) {
        const cv::Rect reach(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
        return std::count_if(raster.down.begin(), raster.down.end(), [&](const cv::Rect& whole) {
            const cv::Rect rule = clipped ? (whole & reach) : whole;
            return rule.width == whole.width && rule.height >= kLineShare * box.height && (reach & rule) == rule;
        });
    };
    std::vector<cv::Rect> parted;
    for (const cv::Rect& joined : rulePieces(both)) {
        int from = joined.x;
        for (const int seam : seamsOf(given.across, given.down, joined)) {
            cutRulesAt(raster.across, joined, seam);
            cutRulesAt(raster.down, joined, seam);
            parted.emplace_back(from, joined.y, seam - from, joined.height);
            from = seam;
        }
        parted.emplace_back(from, joined.y, joined.br().x - from, joined.height);
    }
    for (const cv::Rect& piece : parted) {
        std::vector<cv::Rect> found = stackedGridsOf(raster, piece);
        if (isGrid(raster, piece, false)) {
            // A form's frame of few low boxes (an invoice of one item) passes
            // for one grid of its few rules down all of it; a box of it
            // split by more than half as many again is the table, and the frame
            // read as one grid runs the parties into the items' columns.
            const bool boxOfAForm = std::any_of(found.begin(), found.end(), [&](const cv::Rect& box) {
                return 2 * rulesDown(box, true) > 3 * rulesDown(piece, false);
            });
            if (!boxOfAForm) {
                found = {piece};
            }
        }
        for (const cv::Rect& joined : found) {
            // The dilation grew the grid by two pixels on each side.
            const cv::Rect grid = withinRulesAcross(raster.across, raster.down, joined);
            grids.emplace_back(grid.x + 2, grid.y + 2, grid.width - 4, grid.height - 4);
            if (pieces != nullptr) {
                pieces->emplace_back(piece.x + 2, piece.y + 2, piece.width - 4, piece.height - 4);
            }
        }
    }
    return grids;
}

// What lies between two rules of a formal table: its text rows, set close
// under the upper rule (`hangs`) and over the lower one too (`close`), and
// whether they stand in columns, a blank four fifths as wide as a row is
// tall running down through every row with ink on both of its sides in two
// thirds of them (two rows at least). A paragraph's word spaces are
// narrower and do not line up.
struct RuleGap {
    int rows = 0;
    bool hangs = true;
    bool close = true;
    bool columns = false;
};

RuleGap ruleGapOf(const cv::Mat& ink)
{
    RuleGap gap;
    const std::vector<std::pair<int, int>> rows = textRowsOf(ink);
    gap.rows = static_cast<int>(rows.size());
    if (rows.empty()) {
        return gap;
    }
    std::vector<int> heights;
    for (const auto& [top, bottom] : rows) {
        heights.push_back(bottom - top);
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int rowHeight = heights[heights.size() / 2];
    gap.hangs = rows.front().first <= kCloseToRule * rowHeight;
    gap.close = gap.hangs && ink.rows - rows.back().second <= kCloseToRule * rowHeight;
    if (rows.size() < 2) {
        return gap;
    }
    cv::Mat used;
    cv::reduce(ink, used, 0, cv::REDUCE_MAX);
    const int widest = std::max(2, static_cast<int>(std::lround(kColumnGapRows * rowHeight)));
    int x = 0;
    while (x < ink.cols && !gap.columns) {
        if (used.at<std::uint8_t>(0, x) != 0) {
            ++x;
            continue;
        }
        const int from = x;
        while (x < ink.cols && used.at<std::uint8_t>(0, x) == 0) {
            ++x;
        }
        if (from == 0 || x == ink.cols || x - from < widest) {
            continue;
        }
        int both = 0;
        for (const auto& [top, bottom] : rows) {
            const cv::Mat row = ink.rowRange(top, bottom);
            both += cv::countNonZero(row.colRange(0, from)) > 0 && cv::countNonZero(row.colRange(x, ink.cols)) > 0
                        ? 1
                        : 0;
        }
        gap.columns = both >= 2 && 3 * both >= 2 * static_cast<int>(rows.size());
    }
    return gap;
}

// Whether a rule across is drawn solid: a stroke in nearly every column of
// it. A row of leader dots, or dashes, is no table's rule.
bool solid(const cv::Mat& strokes)
{
    cv::Mat inked;
    cv::reduce(strokes, inked, 0, cv::REDUCE_MAX);
    return cv::countNonZero(inked) >= kSolidRule * strokes.cols;
}

// Whether a rule across is a box's side: a stroke runs up or down from one
// of its ends, joined to it, as a framed note's or a link's box has and a
// formal table's rule, set apart from its text, has not.
bool boxed(const cv::Mat& strokes, const cv::Rect& rule, int reach)
{
    for (const int x : {rule.x, rule.br().x - 1}) {
        const cv::Rect column(std::max(0, x - 1), 0, std::min(3, strokes.cols - std::max(0, x - 1)), strokes.rows);
        const auto runs = [&](int from, int step) {
            int length = 0;
            for (int y = from; y >= 0 && y < strokes.rows && length < reach; y += step, ++length) {
                if (cv::countNonZero(strokes(cv::Rect(column.x, y, column.width, 1))) == 0) {
                    break;
                }
            }
            return length >= reach;
        };
        if (runs(rule.y - 1, -1) || runs(rule.br().y, 1)) {
            return true;
        }
    }
    return false;
}

// Formal tables: rules across alone (no grid), the same length and in
// line, the table's head and body between them. Between the first and the
// last of a run of such rules every stretch is set close to its rules, at
// least one holds rows in columns, one over it may be a head of a few rows
// and others between bodies hold a group's name at most; with three rows at
// least in all, under 60 % of the page tall and no rule down through it.
// The rule under a running head and a rule over a float are as long but lie
// a line or more off the text.
std::vector<cv::Rect> bandsOf(const RuleRaster& raster, const std::vector<cv::Rect>& grids)
{
    std::vector<cv::Rect> bands;
    const double dpi = raster.dpi;
    const int slack = std::max(3, static_cast<int>(std::lround(kRuleEndsSlack * dpi)));
    const int boxSide = std::max(3, static_cast<int>(std::lround(kBoxSide * dpi)));
    std::vector<cv::Rect> rules;
    const std::vector<cv::Rect>& across = raster.across;
    for (const cv::Rect& rule : across) {
        const bool inGrid = std::any_of(grids.begin(), grids.end(), [&](const cv::Rect& grid) {
            return (rule & grid).area() > 0;
        });
        if (rule.width >= kNarrowestGrid * dpi && !inGrid && solid(raster.masks.strokes(rule))) {
            rules.push_back(rule);
        }
    }
    std::sort(rules.begin(), rules.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.y < b.y; });
    const std::vector<cv::Rect>& down = raster.down;
    std::vector<bool> taken(rules.size(), false);
    for (std::size_t first = 0; first < rules.size(); ++first) {
        if (taken[first]) {
            continue;
        }
        // The rules in line with this one, top to bottom.
        std::vector<cv::Rect> line{rules[first]};
        for (std::size_t k = first + 1; k < rules.size(); ++k) {
            if (!taken[k] && std::abs(rules[k].x - rules[first].x) <= slack &&
                std::abs(rules[k].br().x - rules[first].br().x) <= slack) {
                line.push_back(rules[k]);
                taken[k] = true;
            }
        }
        std::vector<RuleGap> gaps;
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const int left = std::min(line[k].x, line[k + 1].x);
            const int right = std::max(line[k].br().x, line[k + 1].br().x);
            const cv::Rect between(left, line[k].br().y, right - left, std::max(0, line[k + 1].y - line[k].br().y));
            gaps.push_back(between.height > 0 ? ruleGapOf(raster.ink(between)) : RuleGap{});
        }
        const auto body = [](const RuleGap& g) { return g.close && g.columns; };
        // Between two bodies a group's name, or nothing: a paragraph between
        // two tables whose rules are in line is no part of either.
        const auto label = [](const RuleGap& g) { return g.close && g.rows <= 1; };
        std::size_t k = 0;
        while (k < gaps.size()) {
            if (!body(gaps[k])) {
                ++k;
                continue;
            }
            // The head over the body, unless a body lies right over it. Its
            // words may hang under the top rule of a head row drawn taller
            // than they are; a caption set over a table's top rule does not.
            std::size_t start = k;
            if (start > 0 && gaps[start - 1].hangs && gaps[start - 1].rows <= kMostHeadRows &&
                (start == 1 || !body(gaps[start - 2]))) {
                --start;
            }
            std::size_t end = k;
            for (std::size_t next = k + 1; next < gaps.size() && (body(gaps[next]) || label(gaps[next])); ++next) {
                if (body(gaps[next])) {
                    end = next;
                }
            }
            k = end + 1;
            int rows = 0;
            for (std::size_t g = start; g <= end; ++g) {
                rows += gaps[g].rows;
            }
            int left = line[start].x;
            int right = line[start].br().x;
            for (std::size_t r = start; r <= end + 1; ++r) {
                left = std::min(left, line[r].x);
                right = std::max(right, line[r].br().x);
            }
            const cv::Rect band(left, line[start].y, right - left, line[end + 1].br().y - line[start].y);
            const bool ruledDown = std::any_of(down.begin(), down.end(), [&](const cv::Rect& rule) {
                return (rule & band).height >= kLineShare * band.height;
            });
            const bool framed = std::any_of(across.begin(), across.end(), [&](const cv::Rect& rule) {
                return (rule & band).area() > 0 && boxed(raster.masks.strokes, rule, boxSide);
            });
            if (rows >= kFewestTableRows && band.height < kTallestBand * raster.ink.rows && !ruledDown &&
                !framed) {
                bands.push_back(band);
            }
        }
    }
    return bands;
}

// The grids of a turned page, in the working raster's pixels, take the
// place of those `found` square to it that they overlap (with `pieces`, each
// grid's piece, a turned one's turned back too). Over a wide form a faint
// hairline across drifts out of the row its opening runs along and breaks
// into pieces shorter than a rule; the pieces that stay make a box that is
// neither the grid's rules nor the box round its corners, or none. They are
// sought on the page turned straight, each the box round its corners turned
// back.
void takeTurnedGrids(const PageImage& page, const RuleRaster& raster, std::vector<cv::Rect>& found,
                     std::vector<cv::Rect>* pieces = nullptr)
{
    const std::optional<TurnedRows> rows = turnOfRows(copyPageRegionRgb(page, 0, 0, page.width, page.height));
    if (!rows || std::fabs(rows->turn) < kSoughtStraightenedFrom * CV_PI / 180.0) {
        return;
    }
    const cv::Point2d centre(page.width / 2.0, page.height / 2.0);
    RuleRaster straight;
    if (!ruleRasterOf(straightenedPage(page, centre, rows->turn), straight, raster.dpi / raster.scale)) {
        return;
    }
    const auto turnBack = [&](const cv::Rect& rect) {
        return rasterRect(raster, turnedBackBox(pageBox(rect, straight.scale), centre, rows->turn));
    };
    std::vector<cv::Rect> straightPieces;
    const std::vector<cv::Rect> straightGrids = gridsOf(straight, &straightPieces);
    // Only grids found square give way; the turned ones are the straight
    // page's own, apart there.
    std::size_t square = found.size();
    for (std::size_t g = 0; g < straightGrids.size(); ++g) {
        const cv::Rect back = turnBack(straightGrids[g]);
        if (back.empty()) {
            continue;
        }
        for (std::size_t i = square; i-- > 0;) {
            if ((back & found[i]).area() >= kTableOverlap * std::min(back.area(), found[i].area())) {
                found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
                if (pieces != nullptr) {
                    pieces->erase(pieces->begin() + static_cast<std::ptrdiff_t>(i));
                }
                --square;
            }
        }
        found.push_back(back);
        if (pieces != nullptr) {
            pieces->push_back(turnBack(straightPieces[g]) | back);
        }
    }
}

// A table set under one rule alone, drawn under its head across all its
// columns (a purchase order's lines), whose region the layout drew over a
// few of its columns only: the region takes in the rule's length, when the
// rule runs through its top half under a line of the region's own, reaches
// past its side by a narrow column at least, is no box's side, and the
// paper it reaches over holds a head over it and the region's rows under
// it. The columns left out were read as loose lines after the table, their
// rows parted from the rest. Text regions then lying mostly inside the
// table are its text. Regions on `frames` are read by their rules.
void widenTablesAlongHeadRules(const RuleRaster& raster, const std::vector<Box>& frames,
                               std::vector<LayoutRegion>& regions)
{
    const int reach = std::max(3, static_cast<int>(std::lround(kShortestRuleAcross * raster.dpi)));
    const int side = std::max(3, static_cast<int>(std::lround(kBoxSide * raster.dpi)));
    std::vector<Box> widened;
    for (LayoutRegion& region : regions) {
        if (region.type != "table" || !hasSize(region.bbox) ||
            std::any_of(frames.begin(), frames.end(),
                        [&](const Box& frame) { return intersectionArea(frame, region.bbox) > 0.0; })) {
            continue;
        }
        const cv::Rect area = rasterRect(raster, region.bbox);
        if (area.width < 3 || area.height < 3) {
            continue;
        }
        // The text rows under a rule, down to the region's foot, between `from` and `to`.
        const auto rowsUnder = [&](const cv::Rect& rule, int from, int to) {
            const int top = rule.br().y;
            const int bottom = area.br().y;
            return from < to && bottom - top >= kLowestTextRow
                       ? textRowsOf(raster.ink(cv::Rect(from, top, to - from, bottom - top)))
                       : std::vector<std::pair<int, int>>{};
        };
        const auto headOver = [&](const cv::Rect& rule, int from, int to) {
            return from < to && rule.y - area.y >= kLowestTextRow &&
                   !textRowsOf(raster.ink(cv::Rect(from, area.y, to - from, rule.y - area.y))).empty();
        };
        std::optional<cv::Rect> widest;
        for (const cv::Rect& rule : raster.across) {
            const int overlap = std::min(rule.br().x, area.br().x) - std::max(rule.x, area.x);
            const int beyond = std::max(area.x - rule.x, rule.br().x - area.br().x);
            if (overlap < kLineShare * area.width || rule.y <= area.y || 2 * (rule.y - area.y) > area.height ||
                beyond < reach || !headOver(rule, area.x, area.br().x) || !solid(raster.masks.strokes(rule)) ||
                boxed(raster.masks.strokes, rule, side)) {
                continue;
            }
            const std::vector<std::pair<int, int>> own = rowsUnder(rule, area.x, area.br().x);
            const auto onOwn = [&](const std::pair<int, int>& row) {
                const int middle = (row.first + row.second) / 2;
                return std::any_of(own.begin(), own.end(), [&](const std::pair<int, int>& line) {
                    return middle >= line.first && middle < line.second;
                });
            };
            // The paper the rule reaches over on one side: none, or a head
            // and rows standing on the region's own.
            const auto standsBeside = [&](int from, int to) {
                if (to - from < reach) {
                    return true;
                }
                const std::vector<std::pair<int, int>> beside = rowsUnder(rule, from, to);
                return headOver(rule, from, to) && beside.size() >= 2 && 2 * beside.size() >= own.size() &&
                       std::all_of(beside.begin(), beside.end(), onOwn);
            };
            if (own.size() >= 2 && standsBeside(rule.x, std::max(rule.x, area.x)) &&
                standsBeside(std::min(rule.br().x, area.br().x), rule.br().x) &&
                (!widest || rule.width > widest->width)) {
                widest = rule;
            }
        }
        if (widest) {
            const Box along = pageBox(*widest, raster.scale);
            const double right = std::max(region.bbox.x + region.bbox.width, along.x + along.width);
            region.bbox.x = std::min(region.bbox.x, along.x);
            region.bbox.width = right - region.bbox.x;
            widened.push_back(region.bbox);
        }
    }
    for (const Box& table : widened) {
        std::erase_if(regions, [&](const LayoutRegion& other) {
            return isTextLabel(other.type) && hasSize(other.bbox) &&
                   intersectionArea(other.bbox, table) >= kTextInside * areaOf(other.bbox);
        });
    }
}

} // namespace

std::vector<Box> findRuledGrids(const PageImage& page)
{
    std::vector<Box> grids;
    RuleRaster raster;
    if (!ruleRasterOf(page, raster)) {
        return grids;
    }
    std::vector<cv::Rect> found = gridsOf(raster);
    takeTurnedGrids(page, raster, found);
    for (const cv::Rect& grid : found) {
        grids.push_back(pageBox(grid, raster.scale));
    }
    std::sort(grids.begin(), grids.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    return grids;
}

std::vector<Box> findRuledBands(const PageImage& page)
{
    std::vector<Box> bands;
    RuleRaster raster;
    if (!ruleRasterOf(page, raster)) {
        return bands;
    }
    for (const cv::Rect& band : bandsOf(raster, gridsOf(raster))) {
        bands.push_back(pageBox(band, raster.scale));
    }
    std::sort(bands.begin(), bands.end(), [](const Box& a, const Box& b) { return a.y < b.y; });
    return bands;
}

std::vector<Box> takeInRuledTables(const PageImage& page, std::vector<LayoutRegion>& regions, double sourceDpi)
{
    const std::size_t before = regions.size();
    bool inserted = false;
    std::vector<Box> frames;
    RuleRaster raster;
    if (!ruleRasterOf(page, raster, sourceDpi)) {
        return frames;
    }
    keepTablesWithinTheirRules(raster, regions);
    std::vector<cv::Rect> pieces;
    std::vector<cv::Rect> found = gridsOf(raster, &pieces);
    takeTurnedGrids(page, raster, found, &pieces);
    splitTablesOverStackedGrids(raster, found, pieces, regions);
    keepTablesWithinTheirGrids(raster, found, pieces, regions);
    const std::vector<cv::Rect> bands = bandsOf(raster, found);
    found.insert(found.end(), bands.begin(), bands.end());
    std::sort(found.begin(), found.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.y < b.y; });
    for (const cv::Rect& rules : found) {
        const bool formal = std::find(bands.begin(), bands.end(), rules) != bands.end();
        cv::Rect rect = rules;
        if (formal) {
            for (const LayoutRegion& region : regions) {
                if (region.type == "table" && hasSize(region.bbox)) {
                    const cv::Rect area = rasterRect(raster, region.bbox);
                    rect = withHeadOverFirstRule(raster, withFormalTableBeside(raster, rect, area), area);
                }
            }
        }
        const Box grid = pageBox(rect, raster.scale);
        const double gridArea = areaOf(grid);
        for (LayoutRegion& region : regions) {
            if (isPictureLabel(region.type) && !formal && hasSize(region.bbox) &&
                intersectionArea(region.bbox, grid) >= kInPicture * gridArea &&
                gridArea >= kPictureIsGrid * areaOf(region.bbox)) {
                region.type = "table";
                region.textRole = textRoleForLayoutLabel(region.type);
                region.bbox = grid;
            }
        }
        const bool inPicture = std::any_of(regions.begin(), regions.end(), [&](const LayoutRegion& region) {
            return isPictureLabel(region.type) && intersectionArea(region.bbox, grid) >= kInPicture * gridArea;
        });
        if (inPicture) {
            continue;
        }
        frames.push_back(grid);
        bool held = false;
        for (LayoutRegion& region : regions) {
            if (region.type == "table" && hasSize(region.bbox) &&
                intersectionArea(region.bbox, grid) >= kTableOverlap * std::min(gridArea, areaOf(region.bbox))) {
                // A formal table is its rules: a caption or a note the
                // region took in over or under them is the page's text, and
                // the few pixels of paper more or less a layout box takes in
                // changed where the cell detector split the rows' words.
                if (formal) {
                    region.bbox = grid;
                } else {
                    uniteBox(region.bbox, grid);
                }
                held = true;
            }
        }
        std::erase_if(regions, [&](const LayoutRegion& region) {
            return isTextLabel(region.type) && hasSize(region.bbox) &&
                   intersectionArea(region.bbox, grid) >= kTextInside * areaOf(region.bbox);
        });
        if (held) {
            continue;
        }
        LayoutRegion table;
        table.bbox = grid;
        table.type = "table";
        table.textRole = textRoleForLayoutLabel(table.type);
        table.confidence = 0.0;
        const double middle = grid.y + grid.height / 2.0;
        const auto below = std::find_if(regions.begin(), regions.end(), [&](const LayoutRegion& region) {
            return region.bbox.y + region.bbox.height / 2.0 > middle;
        });
        regions.insert(below, table);
        inserted = true;
    }
    widenTablesAlongHeadRules(raster, frames, regions);
    if (!inserted && regions.size() == before) {
        return frames;
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        regions[i].readingOrder = static_cast<int>(i);
    }
    return frames;
}

} // namespace doc::convert
