#include "doc-convert-core/converter/table_box_edges.h"

#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace doc::convert {

namespace {

// Sizes in inches, so that a page reads alike at any resolution.
constexpr double kTableEdgeReach = 0.5; // a head row or the last figures a table's box stops short of
constexpr double kLetterGap = 0.03;     // between the letters of a word, the digits of a figure
constexpr int kEdgeOnRule = 3;          // pixels: a box's side this close to a rule's end is on the rule
constexpr double kColumnReach = 1.0;    // a column of the rows a table's box leaves out, and the gutter before it
constexpr double kColumnMargin = 0.2;   // the paper that ends such a column outward
constexpr double kLineShortest = 0.035; // under a 5 pt letter: specks, not a line
constexpr double kSameSide = 0.05;      // two tables' sides this close stand on the same rules
constexpr double kLargestGlyph = 0.4;   // of 28 pt type: a longer piece of ink is a rule or a grid
constexpr int kRulePiece = 5;           // times as long as it is thick: a piece of a rule
constexpr int kFewestGlyphs = 3;        // pieces of ink on a line of text

// The top and the foot of a table's rules across inside its box, as
// straight lines through the columns: each column's first and last pixel of
// the rules, the lines drawn through the medians of the left and right
// thirds (a rule down running on in a few columns moves no median). Each
// line counts only where it is the box's own edge, its highest (lowest) end
// at the box's side: the box is a tilted grid's bounds, and ink beyond that
// rule at its own columns lies beyond the grid, wherever the box's side.
struct RulesEdges {
    double topLeft = 0.0;
    double topRight = 0.0;
    double footLeft = 0.0;
    double footRight = 0.0;
    double from = 0.0;
    double to = 0.0;
    bool top = false;
    bool foot = false;

    double along(double left, double right, double x) const
    {
        return to > from ? left + (right - left) * (x - from) / (to - from) : left;
    }
    // The highest the top runs over a piece's columns (a piece ending above
    // it lies over the grid), and the lowest the foot runs.
    int topAt(const cv::Rect& piece) const
    {
        return top ? static_cast<int>(std::floor(std::min(along(topLeft, topRight, piece.x),
                                                          along(topLeft, topRight, piece.br().x))))
                   : -1;
    }
    int footAt(const cv::Rect& piece) const
    {
        return foot ? static_cast<int>(std::ceil(std::max(along(footLeft, footRight, piece.x),
                                                          along(footLeft, footRight, piece.br().x))))
                    : std::numeric_limits<int>::max();
    }
};

// How far down a piece of rules across ends: its ink's lowest row, less a
// few columns that reach past the rest by a jump. Letters set touching a
// rule join its piece and reach past it by their height over a few columns;
// a turned rule's foot drifts a pixel at a time.
int ruleFootOf(const cv::Mat& labels, int label, const cv::Rect& piece)
{
    constexpr int kJump = 3;                // pixels between the columns' feet: past a rule's drift
    constexpr double kTouchedColumns = 0.1; // of the piece's columns, that letters touching it may reach over
    std::vector<int> feet;
    for (int x = piece.x; x < piece.x + piece.width; ++x) {
        for (int y = piece.y + piece.height - 1; y >= piece.y; --y) {
            if (labels.at<int>(y, x) == label) {
                feet.push_back(y + 1);
                break;
            }
        }
    }
    if (feet.empty()) {
        return piece.y + piece.height;
    }
    // Lowest first: the first foot past the last jump among the few.
    std::sort(feet.begin(), feet.end(), std::greater<>());
    const auto few = static_cast<std::size_t>(kTouchedColumns * static_cast<double>(feet.size()));
    std::size_t k = 0;
    for (std::size_t i = 0; i < few && i + 1 < feet.size(); ++i) {
        k = feet[i] - feet[i + 1] > kJump ? i + 1 : k;
    }
    return feet[k];
}

RulesEdges rulesEdgesOf(const cv::Mat& labels, const std::vector<int>& rules, const cv::Rect& box)
{
    RulesEdges edges;
    const cv::Rect inside = box & cv::Rect(0, 0, labels.cols, labels.rows);
    if (rules.empty() || inside.empty()) {
        return edges;
    }
    // Which labels are rules, looked up by label: the box's every pixel is asked.
    std::vector<char> isRule(static_cast<std::size_t>(*std::max_element(rules.begin(), rules.end())) + 1, 0);
    for (const int rule : rules) {
        isRule[static_cast<std::size_t>(rule)] = 1;
    }
    std::vector<int> top(static_cast<std::size_t>(labels.cols), -1);
    std::vector<int> foot(static_cast<std::size_t>(labels.cols), -1);
    for (int y = inside.y; y < inside.br().y; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = inside.x; x < inside.br().x; ++x) {
            const auto label = static_cast<std::size_t>(row[x]);
            if (label != 0 && label < isRule.size() && isRule[label] != 0) {
                top[x] = top[x] < 0 ? y : top[x];
                foot[x] = y + 1;
            }
        }
    }
    std::vector<int> columns;
    for (int x = inside.x; x < inside.br().x; ++x) {
        if (top[x] >= 0) {
            columns.push_back(x);
        }
    }
    if (columns.size() < 6) {
        return edges;
    }
    const auto median = [&](const std::vector<int>& values, std::size_t first, std::size_t last) {
        std::vector<int> part;
        for (std::size_t k = first; k < last; ++k) {
            part.push_back(values[static_cast<std::size_t>(columns[k])]);
        }
        std::nth_element(part.begin(), part.begin() + part.size() / 2, part.end());
        return static_cast<double>(part[part.size() / 2]);
    };
    const std::size_t third = columns.size() / 3;
    edges.from = (columns.front() + columns[third - 1]) / 2.0;
    edges.to = (columns[columns.size() - third] + columns.back()) / 2.0;
    edges.topLeft = median(top, 0, third);
    edges.topRight = median(top, columns.size() - third, columns.size());
    edges.footLeft = median(foot, 0, third);
    edges.footRight = median(foot, columns.size() - third, columns.size());
    // Each line at the box's sides, where it runs highest (lowest).
    edges.top = true;
    edges.foot = true;
    const cv::Rect ends(inside.x, 0, inside.width, 1);
    edges.top = edges.topAt(ends) <= inside.y + kEdgeOnRule;
    edges.foot = edges.footAt(ends) >= inside.br().y - kEdgeOnRule;
    return edges;
}

// The sides of a table's box that lie on the same side of a rules' frame
// overlapping it, within `tolerance` pixels.
struct FramedSides {
    bool top = false;
    bool bottom = false;
    bool left = false;
    bool right = false;
};

FramedSides framedSidesOf(const Box& box, const std::vector<Box>& frames, double tolerance)
{
    FramedSides sides;
    const auto near = [tolerance](double a, double b) { return std::fabs(a - b) <= tolerance; };
    for (const Box& frame : frames) {
        const bool across = box.x < frame.x + frame.width && frame.x < box.x + box.width;
        const bool down = box.y < frame.y + frame.height && frame.y < box.y + box.height;
        if (!across || !down) {
            continue;
        }
        sides.top = sides.top || near(box.y, frame.y);
        sides.bottom = sides.bottom || near(box.y + box.height, frame.y + frame.height);
        sides.left = sides.left || near(box.x, frame.x);
        sides.right = sides.right || near(box.x + box.width, frame.x + frame.width);
    }
    return sides;
}

// Whether a band holds a line of text wholly, paper over and under it: the
// row of a form two table boxes both hold, not the sliver of a row's padding
// or the rule two boxes meet on. Pieces of ink longer or taller than a
// character (rules, the grid they join into) are no text, nor thin ones (a
// photograph's rules come in pieces, a dash or a "1" is not missed) or those
// running on past the band (a rule down, the rest of a line the band cuts);
// the paper is each stroke's own, under a photograph's shadow too.
bool holdsWholeLine(const PageImage& page, const cv::Rect& band, double dpi)
{
    // A row of pixels over and under the band: a line may start on its
    // edge (a box widened over it ends there), not run on past it.
    const cv::Rect rim =
        cv::Rect(band.x, band.y - 1, band.width, band.height + 2) & cv::Rect(0, 0, page.width, page.height);
    if (band.empty() || rim.y == band.y || rim.br().y == band.br().y) {
        return false;
    }
    const cv::Mat ink = inkAgainstNearPaper(page, rim, dpi);
    if (ink.empty()) {
        return false;
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centres;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centres, 8, CV_32S);
    const double largest = kLargestGlyph * dpi;
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(count), 0);
    std::vector<cv::Rect> glyphs;
    for (int i = 1; i < count; ++i) {
        const cv::Rect piece = componentBox(stats, i);
        const bool runsOut = piece.y == 0 || piece.br().y == ink.rows;
        const bool thin = std::max(piece.width, piece.height) >= kRulePiece * std::min(piece.width, piece.height);
        if (piece.width <= largest && piece.height <= largest && !runsOut && !thin) {
            kept[static_cast<std::size_t>(i)] = 255;
            glyphs.push_back(piece);
        }
    }
    cv::Mat text(ink.size(), CV_8U);
    for (int y = 0; y < text.rows; ++y) {
        for (int x = 0; x < text.cols; ++x) {
            text.at<std::uint8_t>(y, x) = kept[static_cast<std::size_t>(labels.at<int>(y, x))];
        }
    }
    // Characters, not the one cross where two broken rules meet.
    const int shortest = std::max(1, static_cast<int>(std::lround(kLineShortest * dpi)));
    for (const auto& [from, to] : inkedRowRuns(text, shortest)) {
        const auto inLine = [from = from, to = to](const cv::Rect& glyph) {
            return glyph.y >= from && glyph.br().y <= to;
        };
        if (std::count_if(glyphs.begin(), glyphs.end(), inLine) >= kFewestGlyphs) {
            return true;
        }
    }
    return false;
}

} // namespace

void widenTablesOverCutInk(const PageImage& page, std::vector<LayoutRegion>& regions, const std::vector<Box>& frames,
                           double sourceDpi)
{
    const double dpi = paperDpi(page, sourceDpi);
    if (!(dpi >= 30.0)) {
        return;
    }
    const int reach = static_cast<int>(std::lround(kTableEdgeReach * dpi));
    const int gap = std::max(1, static_cast<int>(std::lround(kLetterGap * dpi)));
    const cv::Rect sheet(0, 0, page.width, page.height);
    for (LayoutRegion& region : regions) {
        if (region.type != "table") {
            continue;
        }
        const cv::Rect box = pixelsOf(page, region.bbox);
        if (box.empty()) {
            continue;
        }
        const cv::Rect band = cv::Rect(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach) & sheet;
        // Against the paper near each stroke: a photograph's shadow cut
        // against the band's one paper is specks a letter's gap apart, and
        // the box walked over them into the lines above and below it.
        const cv::Mat ink = inkAgainstNearPaper(page, band, dpi);
        if (ink.empty()) {
            continue;
        }
        cv::Mat labels;
        cv::Mat stats;
        cv::Mat centres;
        const int count = cv::connectedComponentsWithStats(ink, labels, stats, centres, 8, CV_32S);
        // Pieces that reach the band's cut edge run on past the reach.
        const auto runsOn = [&](const cv::Rect& piece) {
            return (piece.x == 0 && band.x > 0) || (piece.y == 0 && band.y > 0) ||
                   (piece.x + piece.width == band.width && band.x + band.width < page.width) ||
                   (piece.y + piece.height == band.height && band.y + band.height < page.height);
        };
        // Ink another region holds (a caption over the table) is read there;
        // not ink of a region lying mostly inside the table, whose lines the
        // table reads (a row the layout also took for a line of text).
        std::vector<cv::Rect> others;
        for (const LayoutRegion& other : regions) {
            if (other.type != "table" && 2.0 * intersectionArea(other.bbox, region.bbox) < areaOf(other.bbox)) {
                others.push_back(pixelsOf(page, other.bbox) - band.tl());
            }
        }
        const auto heldElsewhere = [&](const cv::Rect& piece) {
            return std::any_of(others.begin(), others.end(),
                               [&](const cv::Rect& other) { return 2 * (other & piece).area() > piece.area(); });
        };
        const cv::Rect given = box - band.tl();
        std::vector<cv::Rect> pieces;
        // The table's rules across, its frame or its filled head: what lies
        // wholly over the top of them (a caption) or under their foot (a
        // note) is not the table's.
        int topRule = -1;
        int bottomRule = -1;
        std::vector<int> across;
        for (int i = 1; i < count; ++i) {
            const cv::Rect piece = componentBox(stats, i);
            if (piece.width >= kRuleAcross * box.width) {
                topRule = topRule < 0 ? piece.y : std::min(topRule, piece.y);
                bottomRule = std::max(bottomRule, ruleFootOf(labels, i, piece));
                across.push_back(i);
            }
            // Ink inside the box already is the table's.
            if ((piece & given) != piece && !runsOn(piece) && !heldElsewhere(piece)) {
                pieces.push_back(piece);
            }
        }
        // On a tilted scan the rules' top and foot drift across the rows, and
        // the line over a frame's top rule dips below the rule's highest end
        // at its other end: each piece is held against the rules' edge at
        // its own columns.
        const RulesEdges edges = rulesEdgesOf(labels, across, given);
        std::erase_if(pieces, [&](const cv::Rect& piece) {
            return topRule >= 0 && (piece.y + piece.height <= std::max(topRule, edges.topAt(piece)) ||
                                    piece.y >= std::min(bottomRule, edges.footAt(piece)));
        });
        const FramedSides framed = framedSidesOf(region.bbox, frames, gap);
        std::erase_if(pieces, [&](const cv::Rect& piece) {
            return (framed.top && piece.y < given.y) || (framed.bottom && piece.br().y > given.br().y) ||
                   (framed.left && piece.x < given.x) || (framed.right && piece.br().x > given.br().x);
        });
        // Letter by letter: a piece taken in brings the next one a letter's
        // gap further within reach.
        cv::Rect grown = given;
        for (bool more = true; more;) {
            more = false;
            const cv::Rect near(grown.x - gap, grown.y - gap, grown.width + 2 * gap, grown.height + 2 * gap);
            for (const cv::Rect& piece : pieces) {
                if ((piece & near).empty() || (piece & grown) == piece) {
                    continue;
                }
                grown |= piece;
                more = true;
            }
        }
        if (grown != given) {
            grown += band.tl();
            region.bbox = {static_cast<double>(grown.x), static_cast<double>(grown.y), static_cast<double>(grown.width),
                           static_cast<double>(grown.height)};
        }
    }
}

void keepTablesOffCutLines(const PageImage& page, std::vector<LayoutRegion>& regions, double sourceDpi)
{
    const double dpi = paperDpi(page, sourceDpi);
    if (!(dpi >= 30.0)) {
        return;
    }
    const int reach = static_cast<int>(std::lround(kCutLineReach * dpi));
    const int beside = static_cast<int>(std::lround(kTableEdgeReach * dpi));
    const int gap = std::max(1, static_cast<int>(std::lround(kWordJoin * dpi)));
    const cv::Rect sheet(0, 0, page.width, page.height);
    for (LayoutRegion& region : regions) {
        if (region.type != "table") {
            continue;
        }
        for (const bool over : {true, false}) {
            const cv::Rect box = pixelsOf(page, region.bbox);
            if (box.height <= 2 * reach) {
                break;
            }
            const int edge = over ? box.y : box.br().y;
            const cv::Rect band = cv::Rect(box.x - beside, edge - reach, box.width + 2 * beside, 2 * reach) & sheet;
            const cv::Mat ink = inkOf(page, band);
            if (ink.empty() || edge <= band.y || edge >= band.br().y) {
                continue;
            }
            const cv::Rect inside(box.x - band.x, 0, box.width, band.height);
            cv::Mat rows;
            cv::reduce(ink(inside & cv::Rect(0, 0, band.width, band.height)), rows, 1, cv::REDUCE_MAX);
            const auto inked = [&](int y) { return y >= 0 && y < rows.rows && rows.at<std::uint8_t>(y, 0) != 0; };
            // The run of inked rows the edge cuts, and its part beyond the edge.
            const int e = edge - band.y;
            if (!inked(e - 1) || !inked(e)) {
                continue;
            }
            int top = e - 1;
            while (inked(top - 1)) {
                --top;
            }
            int bottom = e + 1;
            while (inked(bottom)) {
                ++bottom;
            }
            const int height = bottom - top;
            const int beyond = over ? e - top : bottom - e;
            if (top == 0 || bottom == rows.rows || 2 * beyond <= height || height < kMinHeight * dpi) {
                continue;
            }
            // How far the line runs on past the region's sides, word by word.
            cv::Mat columns;
            cv::reduce(ink.rowRange(top, bottom), columns, 0, cv::REDUCE_MAX);
            const auto reachOut = [&](int from, int step) {
                int x = from;
                for (int paper = 0; x + step >= 0 && x + step < columns.cols && paper <= gap; x += step) {
                    paper = columns.at<std::uint8_t>(0, x + step) != 0 ? 0 : paper + 1;
                }
                return std::abs(x - from);
            };
            const bool runsOn = reachOut(inside.x, -1) > height || reachOut(inside.br().x - 1, 1) > height;
            if (!runsOn) {
                continue;
            }
            const double cut = over ? band.y + bottom : band.y + top;
            const double end = region.bbox.y + region.bbox.height;
            if (over) {
                region.bbox.y = cut;
                region.bbox.height = end - cut;
            } else {
                region.bbox.height = cut - region.bbox.y;
            }
        }
    }
}

void takeInColumnsBesideTables(const PageImage& page, std::vector<LayoutRegion>& regions,
                               const std::vector<Box>& frames, double sourceDpi)
{
    constexpr std::size_t kFewestLines = 3;
    constexpr double kOnRows = 0.8; // of the column's lines that stand on the table's rows
    const double dpi = paperDpi(page, sourceDpi);
    if (!(dpi >= 30.0)) {
        return;
    }
    const int reach = static_cast<int>(std::lround(kColumnReach * dpi));
    const int margin = std::max(1, static_cast<int>(std::lround(kColumnMargin * dpi)));
    const int shortest = std::max(1, static_cast<int>(std::lround(kLineShortest * dpi)));
    const cv::Rect sheet(0, 0, page.width, page.height);
    const auto linesOf = [&](const cv::Mat& ink) { return inkedRowRuns(ink, shortest); };
    for (std::size_t r = 0; r < regions.size(); ++r) {
        LayoutRegion& region = regions[r];
        const auto onFrame = [&](const Box& frame) { return intersectionArea(frame, region.bbox) > 0.0; };
        if (region.type != "table" || std::any_of(frames.begin(), frames.end(), onFrame)) {
            continue;
        }
        const cv::Rect box = pixelsOf(page, region.bbox);
        const cv::Mat inside = inkOf(page, box);
        if (inside.empty()) {
            continue;
        }
        const std::vector<std::pair<int, int>> rows = linesOf(inside);
        if (rows.size() < kFewestLines) {
            continue;
        }
        for (const bool left : {true, false}) {
            const cv::Rect now = pixelsOf(page, region.bbox);
            const int from = left ? now.x - reach : now.br().x;
            const cv::Rect strip = cv::Rect(from, box.y, reach, box.height) & sheet;
            const cv::Mat ink = strip.width > margin ? inkOf(page, strip) : cv::Mat();
            if (ink.empty()) {
                continue;
            }
            // Outward from the box's side: the column's ink, up to the paper
            // that ends it. Ink running on to the reach's end is the next
            // block's (a column of text beside the table).
            cv::Mat columns;
            cv::reduce(ink, columns, 0, cv::REDUCE_MAX);
            const int step = left ? -1 : 1;
            int inner = -1;
            int outer = -1;
            int x = left ? strip.width - 1 : 0;
            for (int paper = 0; x >= 0 && x < strip.width && paper <= margin; x += step) {
                if (columns.at<std::uint8_t>(0, x) != 0) {
                    inner = inner < 0 ? x : inner;
                    outer = x;
                    paper = 0;
                } else if (outer >= 0) {
                    ++paper;
                }
            }
            if (outer < 0 || x < 0 || x >= strip.width) {
                continue;
            }
            const cv::Range span = left ? cv::Range(outer, inner + 1) : cv::Range(inner, outer + 1);
            // Its lines each stand on one of the table's rows: the items'
            // numbers, a first column the layout's box began after.
            const std::vector<std::pair<int, int>> lines = linesOf(ink.colRange(span));
            const auto onARow = [&](const std::pair<int, int>& line) {
                return std::any_of(rows.begin(), rows.end(), [&](const std::pair<int, int>& row) {
                    return 2 * (std::min(line.second, row.second) - std::max(line.first, row.first)) >=
                           line.second - line.first;
                });
            };
            const auto standing = static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), onARow));
            if (lines.size() < kFewestLines || standing < kOnRows * static_cast<double>(lines.size())) {
                continue;
            }
            // Ink another block holds, set off the table, is read there.
            const Box column{static_cast<double>(strip.x + span.start), static_cast<double>(strip.y),
                             static_cast<double>(span.end - span.start), static_cast<double>(strip.height)};
            bool held = false;
            for (std::size_t o = 0; o < regions.size() && !held; ++o) {
                held = o != r && intersectionArea(regions[o].bbox, region.bbox) <= 0.0 &&
                       2.0 * intersectionArea(regions[o].bbox, column) >= areaOf(column);
            }
            if (held) {
                continue;
            }
            const double x0 = std::min(region.bbox.x, column.x);
            const double x1 = std::max(region.bbox.x + region.bbox.width, column.x + column.width);
            region.bbox.x = x0;
            region.bbox.width = x1 - x0;
        }
    }
}

void partTablesBesideEachOther(std::vector<LayoutRegion>& regions, const std::vector<Box>& frames)
{
    constexpr double kInside = 0.9; // of a frame's area inside the region: the region holds it
    std::vector<LayoutRegion> parted;
    bool changed = false;
    for (const LayoutRegion& region : regions) {
        std::vector<Box> held;
        for (const Box& frame : frames) {
            if (region.type == "table" && hasSize(frame) &&
                intersectionArea(region.bbox, frame) >= kInside * areaOf(frame)) {
                held.push_back(frame);
            }
        }
        std::sort(held.begin(), held.end(), [](const Box& a, const Box& b) { return a.x < b.x; });
        bool beside = held.size() >= 2;
        for (std::size_t k = 1; k < held.size() && beside; ++k) {
            const Box& a = held[k - 1];
            const Box& b = held[k];
            const double overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
            beside = b.x >= a.x + a.width && overlap >= 0.5 * std::min(a.height, b.height);
        }
        if (!beside) {
            parted.push_back(region);
            continue;
        }
        for (const Box& frame : held) {
            LayoutRegion part = region;
            part.bbox = frame;
            parted.push_back(part);
        }
        changed = true;
    }
    if (!changed) {
        return;
    }
    regions = std::move(parted);
    for (std::size_t i = 0; i < regions.size(); ++i) {
        regions[i].readingOrder = static_cast<int>(i);
    }
}

void joinTablesSharingRows(const PageImage& page, std::vector<LayoutRegion>& regions, double sourceDpi)
{
    const double dpi = paperDpi(page, sourceDpi);
    if (!(dpi >= 30.0)) {
        return;
    }
    const auto sameSides = [&](const Box& a, const Box& b) {
        return std::fabs(a.x - b.x) <= kSameSide * dpi &&
               std::fabs(a.x + a.width - (b.x + b.width)) <= kSameSide * dpi;
    };
    bool joined = false;
    for (std::size_t first = 0; first < regions.size(); ++first) {
        if (regions[first].type != "table" || !hasSize(regions[first].bbox)) {
            continue;
        }
        for (std::size_t next = first + 1; next < regions.size();) {
            LayoutRegion& kept = regions[first];
            const LayoutRegion& other = regions[next];
            if (other.type != "table" || !hasSize(other.bbox) || !sameSides(kept.bbox, other.bbox) ||
                !holdsWholeLine(page, pixelsOf(page, kept.bbox) & pixelsOf(page, other.bbox), dpi)) {
                ++next;
                continue;
            }
            uniteBox(kept.bbox, other.bbox);
            kept.confidence = std::max(kept.confidence, other.confidence);
            regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(next));
            joined = true;
            // The wider box may now share rows with a region passed over.
            next = first + 1;
        }
    }
    if (!joined) {
        return;
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        regions[i].readingOrder = static_cast<int>(i);
    }
}

} // namespace doc::convert
