#include "doc-convert-core/converter/ruled_table_regions.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace doc::convert::ruling {

namespace {

// A table region this much inside a form's frame lies in its boxes.
constexpr double kWithinFrame = 0.9;
// Paper at least this tall between a grid's frame and text beyond it (a
// note, the signers' line) parts the text from the grid.
constexpr double kApartFromGrid = 0.015;
// A table region's side this close (inches) outside its grid's frame is the
// frame's side, drawn a hair wide.
constexpr double kHairPastFrame = 0.05;

// Whether a text row's ink runs on past a rule's ends: from its ink over
// the rule, across gaps no wider than the row is tall, further out than half
// that height. A table's own rows stop within its rules.
bool runsPastRule(const cv::Mat& ink, const std::pair<int, int>& row, const cv::Rect& rule)
{
    cv::Mat used;
    cv::reduce(ink.rowRange(row.first, row.second), used, 0, cv::REDUCE_MAX);
    const auto inked = [&](int x) { return used.at<std::uint8_t>(0, x) != 0; };
    const int height = row.second - row.first;
    int first = rule.x;
    while (first < rule.br().x && !inked(first)) {
        ++first;
    }
    if (first == rule.br().x) {
        return false;
    }
    int last = rule.br().x - 1;
    while (!inked(last)) {
        --last;
    }
    for (int x = first - 1; x >= 0 && first - x <= height; --x) {
        first = inked(x) ? x : first;
    }
    for (int x = last + 1; x < used.cols && x - last <= height; ++x) {
        last = inked(x) ? x : last;
    }
    const int slack = std::max(2, height / 2);
    return first < rule.x - slack || last >= rule.br().x + slack;
}

// A rule's top or bottom edge as a straight line through the page's
// columns: a tilted scan's rule drifts across rows, and so does the text
// set along it.
struct RuleEdge {
    double y = 0.0;
    double slope = 0.0;
    double at(int x) const { return y + slope * x; }
};

RuleEdge edgeOf(const cv::Mat& across, const cv::Rect& rule, bool top)
{
    double n = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    double sxx = 0.0;
    double sxy = 0.0;
    for (int x = rule.x; x < rule.br().x; ++x) {
        for (int k = 0; k < rule.height; ++k) {
            const int y = top ? rule.y + k : rule.br().y - 1 - k;
            if (across.at<std::uint8_t>(y, x) != 0) {
                n += 1.0;
                sx += x;
                sy += y;
                sxx += static_cast<double>(x) * x;
                sxy += static_cast<double>(x) * y;
                break;
            }
        }
    }
    RuleEdge edge;
    const double spread = n * sxx - sx * sx;
    if (n < 2.0 || spread <= 0.0) {
        edge.y = top ? rule.y : rule.br().y - 1;
        return edge;
    }
    edge.slope = (n * sxy - sx * sy) / spread;
    edge.y = (sy - edge.slope * sx) / n;
    return edge;
}

// The ink of rows `from` to `to` lying over (or under) a rule's edge.
cv::Mat inkBeside(const cv::Mat& ink, const RuleEdge& edge, int from, int to, bool over)
{
    cv::Mat side = ink.rowRange(from, to).clone();
    for (int x = 0; x < side.cols; ++x) {
        const double at = edge.at(x) - from;
        for (int y = 0; y < side.rows; ++y) {
            if (over ? y >= at : y <= at) {
                side.at<std::uint8_t>(y, x) = 0;
            }
        }
    }
    return side;
}

// Where a table region over `area` ends beside its outer rule: on the
// far side of the nearest text row beyond the rule (over it, or under it)
// that runs on past the rule's ends, but never into the table's own text
// on the near side; the area's own edge when no row runs past.
int edgeBesideRule(const RuleRaster& raster, const cv::Rect& area, const cv::Rect& rule, bool over)
{
    const cv::Mat& ink = raster.ink;
    const cv::Mat& masks = raster.masks.across;
    const int beyondFrom = over ? area.y : rule.y;
    const cv::Mat beyond = over ? inkBeside(ink, edgeOf(masks, rule, true), area.y, rule.br().y, true)
                                : inkBeside(ink, edgeOf(masks, rule, false), rule.y, area.br().y, false);
    std::vector<std::pair<int, int>> rows = textRowsOf(beyond);
    if (over) {
        std::reverse(rows.begin(), rows.end());
    }
    for (const std::pair<int, int>& row : rows) {
        if (!runsPastRule(beyond, row, rule)) {
            continue;
        }
        const int insideFrom = over ? rule.y : area.y;
        const cv::Mat inside = over ? inkBeside(ink, edgeOf(masks, rule, false), rule.y, area.br().y, false)
                                    : inkBeside(ink, edgeOf(masks, rule, true), area.y, rule.br().y, true);
        const std::vector<std::pair<int, int>> tableRows = textRowsOf(inside.colRange(rule.x, rule.br().x));
        if (over) {
            const int cut = beyondFrom + row.second;
            return tableRows.empty() ? cut : std::min(cut, insideFrom + tableRows.front().first);
        }
        const int cut = beyondFrom + row.first;
        return tableRows.empty() ? cut : std::max(cut, insideFrom + tableRows.back().second);
    }
    return over ? area.y : area.br().y;
}

} // namespace

void keepTablesWithinTheirRules(const RuleRaster& raster, std::vector<LayoutRegion>& regions)
{
    for (LayoutRegion& region : regions) {
        if (region.type != "table" || !hasSize(region.bbox)) {
            continue;
        }
        const Box& box = region.bbox;
        const cv::Rect area = rasterRect(raster, box);
        std::vector<cv::Rect> rules;
        for (const cv::Rect& rule : raster.across) {
            const int middle = rule.y + rule.height / 2;
            if (middle > area.y && middle < area.br().y && (rule & area).width >= kLineShare * area.width) {
                rules.push_back(rule);
            }
        }
        if (rules.size() < 2) {
            continue;
        }
        const auto [upper, lower] = std::minmax_element(
            rules.begin(), rules.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.y < b.y; });
        const int top = edgeBesideRule(raster, area, *upper, true);
        const int bottom = edgeBesideRule(raster, area, *lower, false);
        if (top != area.y || bottom != area.br().y) {
            const double end = std::min(box.y + box.height, bottom / raster.scale);
            region.bbox.y = std::max(box.y, top / raster.scale);
            region.bbox.height = end - region.bbox.y;
        }
    }
}

void splitTablesOverStackedGrids(const RuleRaster& raster, const std::vector<cv::Rect>& grids,
                                 const std::vector<cv::Rect>& pieces, std::vector<LayoutRegion>& regions)
{
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].type != "table" || !hasSize(regions[i].bbox)) {
            continue;
        }
        const cv::Rect area = rasterRect(raster, regions[i].bbox);
        std::vector<cv::Rect> held;
        for (std::size_t g = 0; g < grids.size(); ++g) {
            const cv::Rect& grid = grids[g];
            if (pieces[g].height <= grid.height + 4 &&
                (grid & area).area() >= kTableOverlap * std::min(grid.area(), area.area())) {
                held.push_back(grid);
            }
        }
        std::sort(held.begin(), held.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.y < b.y; });
        bool stacked = held.size() >= 2;
        for (std::size_t k = 1; k < held.size(); ++k) {
            stacked = stacked && held[k - 1].br().y < held[k].y;
        }
        if (!stacked) {
            continue;
        }
        // Each part runs from the middle of the paper over its grid to the
        // middle of the paper under it, the region's own top and foot at
        // the ends; the frame is fitted afterwards.
        const LayoutRegion whole = regions[i];
        std::vector<LayoutRegion> parts;
        double top = whole.bbox.y;
        for (std::size_t k = 0; k < held.size(); ++k) {
            const double bottom = k + 1 < held.size()
                                      ? (held[k].br().y + held[k + 1].y) / 2.0 / raster.scale
                                      : whole.bbox.y + whole.bbox.height;
            LayoutRegion part = whole;
            part.bbox.y = top;
            part.bbox.height = bottom - top;
            parts.push_back(part);
            top = bottom;
        }
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(i));
        regions.insert(regions.begin() + static_cast<std::ptrdiff_t>(i), parts.begin(), parts.end());
        i += parts.size() - 1;
    }
}

void keepTablesWithinTheirGrids(const RuleRaster& raster, const std::vector<cv::Rect>& grids,
                                const std::vector<cv::Rect>& pieces, std::vector<LayoutRegion>& regions)
{
    const int apart = std::max(2, static_cast<int>(std::lround(kApartFromGrid * raster.dpi)));
    for (LayoutRegion& region : regions) {
        if (region.type != "table" || !hasSize(region.bbox)) {
            continue;
        }
        const Box& box = region.bbox;
        const cv::Rect area = rasterRect(raster, box);
        cv::Rect frame;
        bool boxedOver = false;
        bool boxedUnder = false;
        bool inFrame = false;
        for (std::size_t g = 0; g < grids.size(); ++g) {
            const cv::Rect& grid = grids[g];
            // A region drawn from a box of a form's frame on over the boxes
            // beyond it stands for the box however little of it it covers:
            // those boxes hold the total in words and the parties' fields,
            // which read as a second table ran the labels into their values.
            const bool boxOfFrame = pieces[g].height > grid.height + 4;
            const bool overlaps = (grid & area).area() >= kTableOverlap * std::min(grid.area(), area.area());
            const bool withinFrame = !overlaps && boxOfFrame && (grid & area).height > 0 &&
                                     (pieces[g] & area).area() >= kWithinFrame * area.area();
            if (overlaps || withinFrame) {
                frame = frame.empty() ? grid : (frame | grid);
                boxedOver = boxedOver || pieces[g].y < grid.y - 2;
                boxedUnder = boxedUnder || pieces[g].br().y > grid.br().y + 2;
                inFrame = inFrame || withinFrame;
            }
        }
        if (frame.empty()) {
            continue;
        }
        // On a turned scan the frame's outer rule drops across the page by
        // more than the paper between it and a line set close beyond it (a
        // bank slip's note five pixels under its frame at 200 dpi, the rule
        // seven lower at its right end than at its left): the blank row right
        // past the rule is then sought where it runs, column by column.
        const int hair = static_cast<int>(std::lround(kHairPastFrame * raster.dpi));
        const auto apartAlongRule = [&](bool over) {
            const cv::Rect inside =
                (over ? cv::Rect(frame.x, frame.y, frame.width, hair)
                      : cv::Rect(frame.x, frame.br().y - hair, frame.width, hair)) &
                cv::Rect(0, 0, raster.ink.cols, raster.ink.rows);
            int ruled = 0;
            for (int x = inside.x; x < inside.br().x; ++x) {
                int rule = -1;
                for (int y = inside.y; y < inside.br().y; ++y) {
                    if (raster.masks.across.at<std::uint8_t>(y, x) != 0 && (rule < 0 || !over)) {
                        rule = y;
                    }
                }
                if (rule < 0) {
                    continue;
                }
                ++ruled;
                const int past = over ? rule - 1 : rule + 1;
                if (past >= 0 && past < raster.ink.rows && raster.ink.at<std::uint8_t>(past, x) != 0) {
                    return false;
                }
            }
            return 2 * ruled >= frame.width;
        };
        // Whether the region's rows beyond the frame, over it or under it,
        // hold ink set apart from the frame by paper `apart` tall.
        const auto setApart = [&](bool over) {
            const cv::Rect beyond = over ? cv::Rect(cv::Point(area.x, area.y), cv::Point(area.br().x, frame.y))
                                         : cv::Rect(cv::Point(area.x, frame.br().y), cv::Point(area.br().x, area.br().y));
            // A pixel next to the frame is the rule's own edge.
            if (beyond.height <= apart + 1) {
                return false;
            }
            const cv::Rect near = over ? cv::Rect(beyond.x, beyond.br().y - 1 - apart, beyond.width, apart)
                                       : cv::Rect(beyond.x, beyond.y + 1, beyond.width, apart);
            // Or the row right past the frame is blank: type set a hair
            // under a frame of two rules close together (an office suite's
            // signers under its table), whose mask takes in the paper between.
            const cv::Rect edge = over ? cv::Rect(beyond.x, beyond.br().y - 1, beyond.width, 1)
                                       : cv::Rect(beyond.x, beyond.y, beyond.width, 1);
            // Blank paper alone beyond the frame is left as the layout drew it.
            return (cv::countNonZero(raster.ink(near)) == 0 || cv::countNonZero(raster.ink(edge)) == 0 ||
                    apartAlongRule(over)) &&
                   cv::countNonZero(raster.ink(beyond)) > 0;
        };
        // Sides a hair past the frame end at it, so the grid is read from
        // the crop its own box makes: a few pixels of margin more changed
        // how the cell detector split the rows, and line items the rules do
        // not part came out as one row. A region standing for the box only
        // by lying in the form's boxes has no side of its own beyond it.
        // So do its top and foot where ink lies in that hair: a line set
        // under a turned scan's foot, its top in the box round the turned
        // rules, came out as a row of the grid.
        const auto inkedHair = [&](bool over) {
            const int from = over ? area.y : frame.br().y;
            const int to = over ? frame.y : area.br().y;
            const cv::Rect band =
                cv::Rect(area.x, from, area.width, to - from) & cv::Rect(0, 0, raster.ink.cols, raster.ink.rows);
            return to - from <= hair && !band.empty() && cv::countNonZero(raster.ink(band)) > 0;
        };
        double top = box.y;
        double bottom = box.y + box.height;
        if (area.y < frame.y && (boxedOver || inkedHair(true) || setApart(true))) {
            top = frame.y / raster.scale;
        }
        if (area.br().y > frame.br().y && (boxedUnder || inkedHair(false) || setApart(false))) {
            bottom = frame.br().y / raster.scale;
        }
        double left = box.x;
        double right = box.x + box.width;
        if (area.x < frame.x && (inFrame || frame.x - area.x <= hair)) {
            left = frame.x / raster.scale;
        }
        if (area.br().x > frame.br().x && (inFrame || area.br().x - frame.br().x <= hair)) {
            right = frame.br().x / raster.scale;
        }
        region.bbox.x = left;
        region.bbox.width = right - left;
        region.bbox.y = top;
        region.bbox.height = bottom - top;
    }
}

cv::Rect withHeadOverFirstRule(const RuleRaster& raster, const cv::Rect& band, const cv::Rect& area)
{
    constexpr double kHeadGap = 1.5; // of the row's height: the paper between two heads at least
    constexpr std::size_t kFewestHeads = 3;
    const cv::Rect over = cv::Rect(band.x, area.y, band.width, band.y - area.y) & cv::Rect(0, 0, raster.ink.cols, raster.ink.rows);
    if ((band & area).area() < kTableOverlap * band.area() || over.height <= 0) {
        return band;
    }
    const cv::Mat ink = raster.ink(over);
    const std::vector<std::pair<int, int>> rows = textRowsOf(ink);
    if (rows.empty()) {
        return band;
    }
    const auto [top, bottom] = rows.back();
    const int height = bottom - top;
    if (over.height - bottom > kCloseToRule * height) {
        return band;
    }
    cv::Mat used;
    cv::reduce(ink.rowRange(top, bottom), used, 0, cv::REDUCE_MAX);
    if (wordsSetApart(used, kHeadGap * height).size() < kFewestHeads) {
        return band;
    }
    const int head = over.y + top - std::max(1, height / 4);
    return cv::Rect(band.x, head, band.width, band.br().y - head);
}

cv::Rect withFormalTableBeside(const RuleRaster& raster, const cv::Rect& band, const cv::Rect& area)
{
    constexpr int kInLine = 2;       // pixels the rules beside may differ in how far they stand off
    constexpr double kMostOff = 0.1; // inches a rule beside may stand off the height of its own
    if ((band & area).area() < kTableOverlap * band.area()) {
        return band;
    }
    const auto middle = [](const cv::Rect& rule) { return rule.y + rule.height / 2; };
    std::vector<int> heights;
    for (const cv::Rect& rule : raster.across) {
        if (middle(rule) >= band.y - kInLine && middle(rule) <= band.br().y + kInLine &&
            (rule & cv::Rect(band.x, rule.y, band.width, rule.height)).width >= kSolidRule * band.width) {
            heights.push_back(middle(rule));
        }
    }
    if (heights.size() < 2) {
        return band;
    }
    const int shortest = static_cast<int>(std::lround(kShortestRuleAcross * raster.dpi));
    const int mostOff = static_cast<int>(std::lround(kMostOff * raster.dpi));
    cv::Rect united = band;
    for (const bool right : {false, true}) {
        // Each of the table's rules and the nearest in height beside it.
        cv::Rect beside;
        std::vector<int> offs;
        for (const int height : heights) {
            const cv::Rect* nearest = nullptr;
            for (const cv::Rect& rule : raster.across) {
                const bool past = right ? rule.x >= band.br().x : rule.br().x <= band.x;
                if (past && std::abs(middle(rule) - height) <= mostOff && rule.width >= shortest &&
                    (rule & cv::Rect(area.x, rule.y, area.width, rule.height)).width >= kLineShare * rule.width &&
                    (nearest == nullptr || std::abs(middle(rule) - height) < std::abs(middle(*nearest) - height))) {
                    nearest = &rule;
                }
            }
            if (nearest == nullptr) {
                break;
            }
            offs.push_back(middle(*nearest) - height);
            beside = beside.empty() ? *nearest : (beside | *nearest);
        }
        const auto [least, most] = std::minmax_element(offs.begin(), offs.end());
        if (offs.size() == heights.size() && *most - *least <= kInLine) {
            united |= cv::Rect(beside.x, band.y, beside.width, band.height);
        }
    }
    return united;
}

} // namespace doc::convert::ruling
