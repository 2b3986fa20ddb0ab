#include "doc-convert-core/ocr/form_rules.h"

#include "doc-convert-core/planning/layout_ordering.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace doc::convert {

namespace {

constexpr double kLevel = 0.7;         // ink is darker than this share of the paper's level
constexpr double kHairlineLevel = 0.85; // a scan's grey hairline rule, lighter than its type
constexpr double kHairlineLine = 3.0;   // a region this many heights wide is looked at for hairlines
constexpr double kInside = 0.92;       // share of the region's rows a rule covers
constexpr double kBeyond = 0.6;        // how far past the region a rule is followed, in its height
constexpr double kBeyondCovered = 0.9; // share of those rows it covers on one side at least
constexpr double kBeside = 0.5;        // most a rule's neighbour columns cover of those rows
constexpr int kBesideGap = 3;          // pixels from a rule to the neighbour columns looked at
constexpr double kThickest = 0.2;      // widest rule, in the region's height (at least 4 pixels)
constexpr double kPieceHeights = 0.35; // pieces thinner than this many heights are dropped
constexpr int kRuleMargin = 2;         // pixels left out either side of a rule
constexpr double kBand = 0.15;         // rows left out at the region's top and bottom when looking for rules
constexpr double kCrossingRule = 0.9;  // rows this much ink across a part are a rule crossing it
constexpr double kInkPad = 0.15;       // paper kept round a part's ink, in its ink's height
constexpr double kColumn = 1.8;        // a region this many widths tall is a column of characters
constexpr double kPairColumn = 1.5;    // as tall for two characters the detector boxed together
constexpr double kSquarish = 0.75;     // the shortest each of those two is, in the column's ink width
constexpr double kCharacter = 1.15;    // the tallest a character of a column is, in the column's width
constexpr double kEdgeStroke = 0.35;   // thinner ink at a column's top or bottom, in its width, is a neighbour's

// The darkest channel, so that rules and text of any colour read as ink.
uint8_t darkest(const cv::Mat& rgb, int x, int y)
{
    const uint8_t* p = rgb.ptr<uint8_t>(y) + 3 * x;
    return std::min({p[0], p[1], p[2]});
}

// A region's whole pixels on the page, from x0, y0 up to x1, y1.
struct Span {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

Span spanOf(const cv::Mat& rgb, const TextRegion& region)
{
    return {std::max(0, static_cast<int>(std::floor(region.x))), std::max(0, static_cast<int>(std::floor(region.y))),
            std::min(rgb.cols, static_cast<int>(std::ceil(region.x + region.width))),
            std::min(rgb.rows, static_cast<int>(std::ceil(region.y + region.height)))};
}

// The darkest-channel level under which a pixel of the span is ink, from
// the paper's level: most of a line's box is paper. `levels` is scratch.
int inkLevelOf(const cv::Mat& rgb, const Span& span, std::vector<uint8_t>& levels, double share = kLevel)
{
    levels.clear();
    for (int y = span.y0; y < span.y1; y += 2) {
        for (int x = span.x0; x < span.x1; x += 2) {
            levels.push_back(darkest(rgb, x, y));
        }
    }
    std::nth_element(levels.begin(), levels.begin() + levels.size() * 3 / 4, levels.end());
    return static_cast<int>(share * levels[levels.size() * 3 / 4]);
}

// The part of a region between two columns, its rows cut to the part's own
// ink (rows all ink are a crossing rule, not ink of the part): the part of
// a line that ran into a label's character is as high as the character, so
// the label's characters stay evenly spaced. Empty when there is no ink.
std::optional<TextRegion> piece(const TextRegion& region, const cv::Mat& rgb, int left, int right, int top, int bottom,
                                int ink)
{
    int first = -1;
    int last = -1;
    for (int y = top; y < bottom; ++y) {
        int dark = 0;
        for (int x = left; x < right; ++x) {
            dark += darkest(rgb, x, y) < ink ? 1 : 0;
        }
        if (dark > 0 && dark < kCrossingRule * (right - left)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0) {
        return std::nullopt;
    }
    // And its columns to the ink on those rows: the detector's box reaches
    // past a character cut from a line, which would no longer look like one.
    int inkLeft = right;
    int inkRight = left;
    for (int y = first; y <= last; ++y) {
        for (int x = left; x < right; ++x) {
            if (darkest(rgb, x, y) < ink) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x + 1);
            }
        }
    }
    const int pad = std::max(1, static_cast<int>(kInkPad * (last + 1 - first)));
    TextRegion out;
    out.x = std::max(left, inkLeft - pad);
    out.y = std::max(top, first - pad);
    out.width = std::min(right, inkRight + pad) - out.x;
    out.height = std::min(bottom, last + 1 + pad) - out.y;
    out.score = region.score;
    out.quad = boxCorners(out.x, out.y, out.width, out.height);
    return out;
}

// A region parted at the rules crossing it; nothing when it is kept whole.
std::optional<std::vector<TextRegion>> cutAtRules(const cv::Mat& rgb, const TextRegion& region, const Span& span,
                                                   std::vector<uint8_t>& levels, double ruleLevel)
{
    const auto [x0, y0, x1, y1] = span;
    const int height = y1 - y0;
    if (!isUprightRegion(region) || height < 6 || x1 - x0 < height) {
        return std::nullopt;
    }
    const int ink = inkLevelOf(rgb, span, levels);
    const int ruleInk = inkLevelOf(rgb, span, levels, ruleLevel);
    const int beyond = std::max(2, static_cast<int>(std::lround(kBeyond * height)));
    const int above0 = std::max(0, y0 - beyond);
    const int below1 = std::min(rgb.rows, y1 + beyond);
    const auto coveredBelow = [&](int level, int x, int from, int to) {
        int dark = 0;
        for (int y = from; y < to; ++y) {
            dark += darkest(rgb, x, y) < level ? 1 : 0;
        }
        return to > from ? static_cast<double>(dark) / (to - from) : 0.0;
    };
    const auto covered = [&](int x, int from, int to) { return coveredBelow(ruleInk, x, from, to); };
    // The region's box may reach past the end of a rule (a frame's top)
    // by a few pixels: the rule must cross its middle rows. Looking for a
    // hairline lighter than the type, what is as dark as the type is none.
    const int band = static_cast<int>(kBand * height);
    std::vector<int> going(static_cast<std::size_t>(x1 - x0), 0); // 1 above, 2 below, 3 both
    for (int x = x0; x < x1; ++x) {
        if (covered(x, y0 + band, y1 - band) < kInside ||
            (ruleInk > ink && coveredBelow(ink, x, y0 + band, y1 - band) >= kInside)) {
            continue;
        }
        // Where it goes on, a rule runs through the region's edge; a glyph's
        // stroke over a rule that starts at the row's foot has paper between.
        const bool above = y0 - above0 >= beyond && covered(x, above0, y0 + band) >= kBeyondCovered;
        const bool below = below1 - y1 >= beyond && covered(x, y1 - band, below1) >= kBeyondCovered;
        going[static_cast<std::size_t>(x - x0)] = (above ? 1 : 0) | (below ? 2 : 0);
    }
    // A rule is a thin run of such columns with paper beside it where it
    // goes on; a shadow's edge or a dark block is wide, and the strokes
    // of figures set one under another in a column have none of that.
    std::vector<bool> rule(static_cast<std::size_t>(x1 - x0), false);
    bool any = false;
    const int thickest = std::max(4, static_cast<int>(kThickest * height));
    for (int x = x0; x < x1;) {
        if (going[static_cast<std::size_t>(x - x0)] == 0) {
            ++x;
            continue;
        }
        int end = x;
        int sides = 0;
        while (end < x1 && going[static_cast<std::size_t>(end - x0)] != 0) {
            sides |= going[static_cast<std::size_t>(end - x0)];
            ++end;
        }
        const int left = x - kBesideGap;
        const int right = end - 1 + kBesideGap;
        const auto paperBeside = [&](int from, int to) {
            return (left < 0 || covered(left, from, to) < kBeside) && (right >= rgb.cols || covered(right, from, to) < kBeside);
        };
        const bool alone = ((sides & 1) != 0 && paperBeside(above0, y0)) || ((sides & 2) != 0 && paperBeside(y1, below1));
        // A rule down that goes on only upwards, from a rule across at the
        // region's top, ends there: the ink under it is a letter's stroke
        // of a line set tight under a frame's foot.
        const auto footOver = [&] {
            const int from = std::max(0, x - height);
            const int to = std::min(rgb.cols, end + height);
            for (int y = above0; y < y0 + band; ++y) {
                int dark = 0;
                for (int at = from; at < to; ++at) {
                    dark += darkest(rgb, at, y) < ruleInk ? 1 : 0;
                }
                if (dark >= kCrossingRule * (to - from)) {
                    return true;
                }
            }
            return false;
        };
        const bool endsAtAFrame = sides == 1 && footOver();
        if (end - x <= thickest && alone && !endsAtAFrame) {
            std::fill(rule.begin() + (x - x0), rule.begin() + (end - x0), true);
            any = true;
        }
        x = end;
    }
    if (!any) {
        return std::nullopt;
    }
    std::vector<TextRegion> out;
    const int thinnest = std::max(2, static_cast<int>(kPieceHeights * height));
    int start = x0;
    for (int x = x0; x <= x1; ++x) {
        if (x < x1 && !rule[static_cast<std::size_t>(x - x0)]) {
            continue;
        }
        const int end = x < x1 ? x - kRuleMargin : x1;
        if (end - start >= thinnest) {
            if (std::optional<TextRegion> cut = piece(region, rgb, start, end, y0, y1, ink)) {
                out.push_back(std::move(*cut));
            }
        }
        while (x < x1 && rule[static_cast<std::size_t>(x - x0)]) {
            ++x;
        }
        start = x + kRuleMargin;
    }
    return out;
}

// A column parted into its characters; nothing when it is kept whole.
std::optional<std::vector<TextRegion>> cutIntoCharacters(const cv::Mat& rgb, const TextRegion& region,
                                                          const Span& span, std::vector<uint8_t>& levels)
{
    const auto [x0, y0, x1, y1] = span;
    const int width = x1 - x0;
    if (!isUprightRegion(region) || width < 8 || y1 - y0 < kPairColumn * width) {
        return std::nullopt;
    }
    const bool pair = y1 - y0 < kColumn * width;
    const int ink = inkLevelOf(rgb, span, levels);
    // Runs of rows with ink, and the columns the ink spans.
    std::vector<std::pair<int, int>> runs;
    bool inked = false;
    int left = x1;
    int right = x0;
    for (int y = y0; y < y1; ++y) {
        bool any = false;
        for (int x = x0; x < x1; ++x) {
            if (darkest(rgb, x, y) < ink) {
                any = true;
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        }
        if (any && !inked) {
            runs.emplace_back(y, y + 1);
        } else if (any) {
            runs.back().second = y + 1;
        }
        inked = any;
    }
    // A stroke of the character over or under the column that the box's
    // edge took in is no character of it, and would join the first one
    // into a run too tall for a character.
    std::erase_if(runs, [&](const std::pair<int, int>& run) {
        return (run.first == y0 || run.second == y1) && run.second - run.first < kEdgeStroke * width;
    });
    // Runs joined while they fit in one character's height, the widest
    // character's ink: the box's paper round it would join characters set
    // close down a cell (a note's "备" and the dot of its "注").
    const int character = std::min(width, std::max(1, right - left));
    std::vector<std::pair<int, int>> characters;
    for (const auto& [top, bottom] : runs) {
        if (!characters.empty() && bottom - characters.back().first <= kCharacter * character) {
            characters.back().second = bottom;
        } else {
            characters.emplace_back(top, bottom);
        }
        if (characters.back().second - characters.back().first > kCharacter * width) {
            return std::nullopt; // ink running on down the column: no column of characters
        }
    }
    std::vector<TextRegion> glyphs;
    for (const auto& [top, bottom] : characters) {
        if (std::optional<TextRegion> glyph = piece(region, rgb, x0, x1, top, bottom, ink)) {
            glyphs.push_back(std::move(*glyph));
        }
    }
    if (glyphs.size() < 2) {
        return std::nullopt;
    }
    // A box not quite twice as tall as wide parts into two characters of
    // about its width and height each ("教育" down a wide cell), not into a
    // tall figure's strokes (the bar and the bowl of a "5").
    const auto squarish = [&](const std::pair<int, int>& rows) {
        return rows.second - rows.first >= kSquarish * character;
    };
    if (pair && (characters.size() != 2 || !std::all_of(characters.begin(), characters.end(), squarish))) {
        return std::nullopt;
    }
    return glyphs;
}

// Each region replaced by the regions `cut` divides it into, or kept when
// it gives none; `cut` is given the region's pixels and a scratch list.
template <typename Cut>
std::vector<TextRegion> cutEach(const cv::Mat& rgb, std::vector<TextRegion> regions, Cut cut)
{
    if (rgb.empty() || rgb.type() != CV_8UC3) {
        return regions;
    }
    std::vector<TextRegion> out;
    out.reserve(regions.size());
    std::vector<uint8_t> levels;
    for (TextRegion& region : regions) {
        std::optional<std::vector<TextRegion>> cuts = cut(rgb, region, spanOf(rgb, region), levels);
        if (!cuts) {
            out.push_back(std::move(region));
            continue;
        }
        for (TextRegion& each : *cuts) {
            out.push_back(std::move(each));
        }
    }
    return out;
}

// The numeral "一、" opening a heading, which the detector leaves out of
// the line: a bar across the line's middle, thin, about a character wide,
// then the pause mark low in the line, just before the box, paper past the
// bar. The bar's left end, or nothing; a dash or a rule has no pause mark
// after it.
std::optional<int> leadingOneStart(const cv::Mat& rgb, const Span& span, int ink)
{
    constexpr double kReach = 2.5;       // farthest the numeral starts from the box, in line heights
    constexpr double kBarShortest = 0.45; // the bar's width, in line heights
    constexpr double kBarLongest = 1.15;
    constexpr double kBarThickest = 0.22;
    constexpr double kMarkLargest = 0.45; // the pause mark's width and height
    constexpr double kMarkLow = 0.35;     // its ink starts this far down the line, at least
    constexpr double kNear = 0.8;         // paper before the mark and before the box, at most
    constexpr double kClear = 0.4;        // paper past the bar, at least
    const int height = span.y1 - span.y0;
    const int limit = std::max(0, span.x0 - static_cast<int>(kReach * height));
    struct Run {
        int from = 0; // columns from, up to to
        int to = 0;
        int top = 0;
        int bottom = 0;
    };
    // Runs of inked columns leftwards from the box, the nearest first.
    std::vector<Run> runs;
    for (int x = span.x0 - 1; x >= limit && runs.size() < 3; --x) {
        int top = -1;
        int bottom = -1;
        for (int y = span.y0; y < span.y1; ++y) {
            if (darkest(rgb, x, y) < ink) {
                top = top < 0 ? y : top;
                bottom = y + 1;
            }
        }
        if (top < 0) {
            continue;
        }
        if (!runs.empty() && runs.back().from == x + 1) {
            Run& run = runs.back();
            run.from = x;
            run.top = std::min(run.top, top);
            run.bottom = std::max(run.bottom, bottom);
        } else {
            runs.push_back({x, x + 1, top, bottom});
        }
    }
    if (runs.size() < 2) {
        return std::nullopt;
    }
    const Run& mark = runs[0];
    const Run& bar = runs[1];
    const bool pause = mark.to - mark.from <= kMarkLargest * height && mark.bottom - mark.top <= kMarkLargest * height &&
                       mark.top - span.y0 >= kMarkLow * height && span.x0 - mark.to <= kNear * height &&
                       mark.from - bar.to <= kNear * height;
    const double middle = (bar.top + bar.bottom) / 2.0 - span.y0;
    const bool across = bar.to - bar.from >= kBarShortest * height && bar.to - bar.from <= kBarLongest * height &&
                        bar.bottom - bar.top <= kBarThickest * height && middle >= 0.3 * height &&
                        middle <= 0.7 * height;
    const bool clear = bar.from > limit && (runs.size() < 3 || bar.from - runs[2].to >= kClear * height);
    if (!pause || !across || !clear) {
        return std::nullopt;
    }
    return bar.from;
}

// The region grown over a narrow mark standing alone just past either end
// of its line, inside the line's rows: the detector leaves out a closing
// bracket set apart from large type ("电子发票（普通发票）" found without its
// "）"), and the full stop ending a line of small type on a photograph
// ("…如有虚假愿承担相应责任" without its "。"), or a comma before a gap the
// layout parted a line at. A mark whose ink goes on above or below the line
// is a rule, and ink right after the mark is the next word, not the line's
// end. A heading's numeral "一、" the detector left out before it is taken
// in too.
void takeInEndMarks(const cv::Mat& rgb, TextRegion& region, std::vector<uint8_t>& levels)
{
    constexpr double kGap = 0.5;     // farthest a mark stands from the box, in line heights
    constexpr double kMark = 0.4;    // widest a mark is
    constexpr double kClear = 0.4;   // paper past the mark
    constexpr double kOutside = 0.5; // rows above and below the line looked at for a rule
    constexpr double kTall = 0.5;    // least height of a bracket
    constexpr double kBow = 0.75;    // pixels a bracket's middle stands out past its ends, at least
    constexpr double kDot = 0.15;    // least width and height of a full stop: a speck is smaller
    constexpr double kLow = 0.45;    // a full stop's ink starts this far down the line, at least
    constexpr double kHollow = 0.08; // widest paper within a mark
    const Span span = spanOf(rgb, region);
    const int height = span.y1 - span.y0;
    if (!isUprightRegion(region) || height < 8 || span.x1 - span.x0 < height) {
        return;
    }
    const int ink = inkLevelOf(rgb, span, levels);
    const auto inked = [&](int x, int from, int to) {
        for (int y = std::max(0, from); y < std::min(rgb.rows, to); ++y) {
            if (darkest(rgb, x, y) < ink) {
                return true;
            }
        }
        return false;
    };
    const auto runsOn = [&](int x, int from, int to) {
        int rows = 0;
        for (int y = std::max(0, from); y < std::min(rgb.rows, to); ++y) {
            rows += darkest(rgb, x, y) < ink ? 1 : 0;
        }
        return to > from && 2 * rows >= to - from;
    };
    const int outside = static_cast<int>(kOutside * height);
    const int gap = static_cast<int>(kGap * height);
    const int mark = std::max(2, static_cast<int>(kMark * height));
    const int clear = std::max(2, static_cast<int>(kClear * height));
    // step +1 looks right of the box, -1 left of it; the mark's far side.
    const auto markEnd = [&](int edge, int step) -> std::optional<int> {
        const auto inside = [&](int x) { return x >= 0 && x < rgb.cols; };
        int x = edge;
        // The box's edge may run through the mark (a photograph's soft full
        // stop): the search starts at the paper before it. Where the ink
        // there is wider than a mark, the edge runs along the line's last
        // character: the mark is sought past what of it is left.
        if (inside(edge - step) && (inked(edge, span.y0, span.y1) || inked(edge - step, span.y0, span.y1))) {
            int back = 1;
            while (back <= mark && inside(edge - step * back) && inked(edge - step * back, span.y0, span.y1)) {
                ++back;
            }
            if (!inside(edge - step * back)) {
                return std::nullopt;
            }
            if (back > mark) {
                int on = 0;
                while (on <= mark && inside(edge + step * on) && inked(edge + step * on, span.y0, span.y1)) {
                    ++on;
                }
                if (on > mark) {
                    return std::nullopt;
                }
                x = edge + step * on;
            } else {
                x = edge - step * back;
            }
        }
        int paper = 0;
        while (inside(x) && paper <= gap && !inked(x, span.y0, span.y1)) {
            x += step;
            ++paper;
        }
        if (!inside(x) || paper > gap || paper == 0) {
            return std::nullopt;
        }
        const int first = x;
        int width = 0;
        int top = span.y1;
        int bottom = span.y0;
        // A soft full stop's ring may leave a column of paper at its middle.
        const int hollow = step > 0 ? std::max(1, static_cast<int>(std::lround(kHollow * height))) : 0;
        const auto hollowAt = [&](int at) {
            for (int k = 1; k <= hollow && inside(at + step * k); ++k) {
                if (inked(at + step * k, span.y0, span.y1)) {
                    return true;
                }
            }
            return false;
        };
        for (; inside(x) && (inked(x, span.y0, span.y1) || hollowAt(x)); x += step, ++width) {
            // A rule down runs on through the rows over or under the line:
            // a frame's foot over a line set tight under it only crosses
            // them, and a comma's tail hangs a little past the line's foot.
            if (width >= mark || runsOn(x, span.y0 - outside, span.y0) ||
                inked(x, span.y1 + outside / 2, span.y1 + outside)) {
                return std::nullopt;
            }
            for (int y = span.y0; y < span.y1; ++y) {
                if (darkest(rgb, x, y) < ink) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        const int tall = bottom - top;
        // A full stop sits low in the line, small, but as wide and as high as
        // a speck of the paper is not, and only ends a line.
        const bool stop = step > 0 && tall >= kDot * height && tall <= kMark * height && width >= kDot * height &&
                          top - span.y0 >= kLow * height;
        // A bracket runs most of the line's height, and it closes the line:
        // its middle bows away from the line, past its ends (the "（"
        // opening the next field bows towards it, a bar not at all).
        const auto closes = [&] {
            double middle = 0.0;
            double ends = 0.0;
            int middles = 0;
            int endings = 0;
            for (int mx = std::min(first, x - step); mx <= std::max(first, x - step); ++mx) {
                for (int y = top; y < bottom; ++y) {
                    if (darkest(rgb, mx, y) >= ink) {
                        continue;
                    }
                    const int row = y - top;
                    if (3 * row >= tall && 3 * row < 2 * tall) {
                        middle += mx;
                        ++middles;
                    } else if (5 * row < tall || 5 * row >= 4 * tall) {
                        ends += mx;
                        ++endings;
                    }
                }
            }
            return middles > 0 && endings > 0 && step * (middle / middles - ends / endings) >= kBow;
        };
        if (!stop && (tall < kTall * height || !closes())) {
            return std::nullopt;
        }
        // Past the picture's edge is paper: a region's crop may end just
        // past its line's last mark.
        for (int k = 0; k < clear && inside(x + step * k); ++k) {
            if (inked(x + step * k, span.y0, span.y1)) {
                return std::nullopt;
            }
        }
        return x;
    };
    // The box and its corners on that side move out over the mark.
    const int pad = std::max(1, static_cast<int>(kInkPad * height));
    const bool cornered = region.quad.size() == 4;
    if (const std::optional<int> end = markEnd(span.x1, 1)) {
        const double grown = std::min(rgb.cols, *end + pad) - (region.x + region.width);
        region.width += grown;
        if (cornered) {
            region.quad[1].x += grown;
            region.quad[2].x += grown;
        }
    }
    std::optional<int> start = markEnd(span.x0 - 1, -1);
    if (const std::optional<int> one = start ? std::nullopt : leadingOneStart(rgb, span, ink)) {
        start = *one - 1;
    }
    if (start) {
        const double grown = region.x - std::max(0, *start + 1 - pad);
        region.x -= grown;
        region.width += grown;
        if (cornered) {
            region.quad[0].x -= grown;
            region.quad[3].x -= grown;
        }
    }
}

} // namespace

std::vector<TextRegion> partTextRegionsAtRules(const cv::Mat& rgb, std::vector<TextRegion> regions)
{
    // Rules as dark as the type first; only where none is found, a lighter
    // hairline, in a line some characters long: at its level a dark rule's
    // soft edges widen it past a rule, and a character's own stroke over
    // the one of the character under it passes for one.
    return cutEach(rgb, std::move(regions),
                   [](const cv::Mat& page, const TextRegion& region, const Span& span, std::vector<uint8_t>& levels) {
                       std::optional<std::vector<TextRegion>> cut = cutAtRules(page, region, span, levels, kLevel);
                       const bool line = span.x1 - span.x0 >= kHairlineLine * (span.y1 - span.y0);
                       return cut || !line ? cut : cutAtRules(page, region, span, levels, kHairlineLevel);
                   });
}

std::vector<TextRegion> splitColumnsIntoCharacters(const cv::Mat& rgb, std::vector<TextRegion> regions)
{
    return cutEach(rgb, std::move(regions), cutIntoCharacters);
}

std::vector<TextRegion> takeInEndMarks(const cv::Mat& rgb, std::vector<TextRegion> regions)
{
    if (rgb.empty() || rgb.type() != CV_8UC3) {
        return regions;
    }
    std::vector<uint8_t> levels;
    for (TextRegion& region : regions) {
        takeInEndMarks(rgb, region, levels);
    }
    return regions;
}

bool ruleBetween(const cv::Mat& rgb, double left, double right, double top, double bottom)
{
    if (rgb.empty() || rgb.type() != CV_8UC3) {
        return false;
    }
    const double height = bottom - top;
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int x1 = std::min(rgb.cols, static_cast<int>(std::ceil(right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(rgb.rows, static_cast<int>(std::ceil(bottom)));
    if (x1 <= x0 || y1 - y0 < 4) {
        return false;
    }
    const int beyond = std::max(2, static_cast<int>(std::lround(kBeyond * height)));
    const int above0 = std::max(0, y0 - beyond);
    const int below1 = std::min(rgb.rows, y1 + beyond);
    std::vector<uint8_t> levels;
    for (int y = above0; y < below1; y += 2) {
        for (int x = x0; x < x1; ++x) {
            levels.push_back(darkest(rgb, x, y));
        }
    }
    std::nth_element(levels.begin(), levels.begin() + levels.size() * 3 / 4, levels.end());
    const int ink = static_cast<int>(kLevel * levels[levels.size() * 3 / 4]);
    const auto covered = [&](int x, int from, int to) {
        int dark = 0;
        for (int y = from; y < to; ++y) {
            dark += darkest(rgb, x, y) < ink ? 1 : 0;
        }
        return to > from ? static_cast<double>(dark) / (to - from) : 0.0;
    };
    const int band = static_cast<int>(kBand * (y1 - y0));
    const int thickest = std::max(4, static_cast<int>(kThickest * height));
    int run = 0;
    for (int x = x0; x <= x1; ++x) {
        const bool rule = x < x1 && covered(x, y0 + band, y1 - band) >= kInside &&
                          ((y0 - above0 >= beyond && covered(x, above0, y0) >= kBeyondCovered) ||
                           (below1 - y1 >= beyond && covered(x, y1, below1) >= kBeyondCovered));
        if (rule) {
            ++run;
        } else if (run > 0) {
            if (run <= thickest) {
                return true;
            }
            run = 0;
        }
    }
    return false;
}

namespace {

// One column's characters, top to bottom, with their step and size.
struct LabelColumn {
    int stack = -1;
    std::vector<std::size_t> members;
    double centre = 0.0;
    double width = 0.0;
    double height = 0.0;
    double step = 0.0;
};

std::vector<LabelColumn> labelColumns(const std::vector<TextRegion>& regions)
{
    std::vector<LabelColumn> columns;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const int stack = regions[i].glyphStack;
        if (stack < 0) {
            continue;
        }
        auto column = std::find_if(columns.begin(), columns.end(), [&](const LabelColumn& c) { return c.stack == stack; });
        if (column == columns.end()) {
            LabelColumn added;
            added.stack = stack;
            columns.push_back(std::move(added));
            column = columns.end() - 1;
        }
        column->members.push_back(i);
    }
    std::erase_if(columns, [](const LabelColumn& c) { return c.members.size() < 2; });
    for (LabelColumn& column : columns) {
        std::sort(column.members.begin(), column.members.end(),
                  [&](std::size_t a, std::size_t b) { return regions[a].y < regions[b].y; });
        std::vector<double> steps;
        for (std::size_t k = 0; k < column.members.size(); ++k) {
            const TextRegion& region = regions[column.members[k]];
            column.centre += (region.x + region.width / 2.0) / column.members.size();
            column.width += region.width / column.members.size();
            column.height += region.height / column.members.size();
            if (k > 0) {
                steps.push_back(region.y - regions[column.members[k - 1]].y);
            }
        }
        column.step = medianOf(std::move(steps), 0.0);
    }
    return columns;
}

// The box of a character's ink found one step past `end` (upwards when
// `up`), or nothing. The ink is what lies in the character's place and a
// little round it, less anything that runs out of it sideways (a rule
// down the column's side, the next cell's text) or is a speck. A region on
// it is a piece of it when lower or narrower than the column's characters
// and of no column (the detector boxed half of "方"): its index goes to
// `pieces`. Any other region on it leaves it to that region; regions
// `replaced` already are none.
std::optional<cv::Rect> characterPastEnd(const cv::Mat& rgb, const std::vector<TextRegion>& regions,
                                         const LabelColumn& column, const TextRegion& end, bool up, int ink,
                                         const std::vector<bool>& replaced, std::vector<std::size_t>& pieces)
{
    constexpr double kPiece = 0.75; // a piece is lower or narrower than this share of a character
    constexpr double kWide = 1.5;   // and no wider than this
    constexpr double kSide = 0.35;  // of the character's width, looked at either side of it
    constexpr double kSlack = 0.35; // of the step, how far the character may stand from its place
    constexpr double kSpeck = 0.02; // least ink of a piece, in the character's area
    constexpr double kLeast = 0.6;  // least ink box, in the character's size, along its longer side
    constexpr double kNarrow = 0.25; // and along its shorter side
    constexpr double kThin = 0.2;   // a rule's thickness at most, in the character's size
    constexpr double kMost = 1.15;  // largest ink box, in the character's size
    const double top = up ? end.y - column.step : end.y + column.step;
    const int x0 = std::max(0, static_cast<int>(std::floor(column.centre - (0.5 + kSide) * column.width)));
    const int x1 = std::min(rgb.cols, static_cast<int>(std::ceil(column.centre + (0.5 + kSide) * column.width)));
    // From the end character (a rule between is looked for too) to a little
    // past the character's place.
    const int y0 = std::max(0, up ? static_cast<int>(std::floor(top - kSlack * column.step))
                                  : static_cast<int>(std::ceil(end.y + end.height)));
    const int y1 = std::min(rgb.rows, up ? static_cast<int>(std::floor(end.y))
                                         : static_cast<int>(std::ceil(top + column.height + kSlack * column.step)));
    if (x1 - x0 < 3 || y1 - y0 < 3) {
        return std::nullopt;
    }
    const cv::Rect window(x0, y0, x1 - x0, y1 - y0);
    cv::Mat mask(window.size(), CV_8UC1);
    for (int y = 0; y < window.height; ++y) {
        uint8_t* out = mask.ptr<uint8_t>(y);
        int dark = 0;
        for (int x = 0; x < window.width; ++x) {
            out[x] = darkest(rgb, x0 + x, y0 + y) < ink ? 255 : 0;
            dark += out[x] != 0 ? 1 : 0;
        }
        // A rule across the column: whatever lies past it is another box's.
        if (dark >= kCrossingRule * window.width) {
            if (up) {
                mask(cv::Rect(0, 0, window.width, y + 1)).setTo(0);
            } else {
                mask(cv::Rect(0, y, window.width, window.height - y)).setTo(0);
                break;
            }
        }
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    cv::Rect found;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const bool sideways = box.x == 0 || box.x + box.width == window.width;
        const bool speck = stats.at<int>(i, cv::CC_STAT_AREA) < kSpeck * column.width * column.height;
        // A rule of the column's box, along it or across it.
        const bool rule = (box.height > kMost * column.height && box.width < kThin * column.width) ||
                          (box.width > kMost * column.width && box.height < kThin * column.height);
        if (!sideways && !speck && !rule) {
            found = found.empty() ? box : (found | box);
        }
    }
    if (found.empty()) {
        return std::nullopt;
    }
    found += cv::Point(x0, y0);
    const double size = std::max(column.width, column.height);
    const double centreX = found.x + found.width / 2.0;
    const double centreY = found.y + found.height / 2.0;
    // Ink reaching the window's far end goes on past the character's place.
    const bool open = up ? found.y == y0 : found.y + found.height == y1;
    if (open || std::max(found.width, found.height) < kLeast * size ||
        std::min(found.width, found.height) < kNarrow * size || found.width > kMost * column.width ||
        found.height > kMost * column.height || std::abs(centreX - column.centre) > 0.25 * size ||
        std::abs(centreY - (top + column.height / 2.0)) > kSlack * column.step) {
        return std::nullopt;
    }
    pieces.clear();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (i < replaced.size() && replaced[i]) {
            continue;
        }
        const TextRegion& region = regions[i];
        const cv::Rect box(static_cast<int>(region.x), static_cast<int>(region.y), static_cast<int>(region.width),
                           static_cast<int>(region.height));
        if ((box & found).area() == 0) {
            continue;
        }
        const bool piece = region.glyphStack < 0 && (box & window) == box && region.width <= kWide * column.width &&
                           (region.height < kPiece * column.height || region.width < kPiece * column.width);
        if (!piece) {
            return std::nullopt;
        }
        pieces.push_back(i);
    }
    return found;
}

} // namespace

void completeLabelColumns(const cv::Mat& rgb, std::vector<TextRegion>& regions)
{
    constexpr int kMostMissed = 2; // characters looked for past either end
    if (rgb.empty() || rgb.type() != CV_8UC3) {
        return;
    }
    std::vector<uint8_t> levels;
    std::vector<std::size_t> pieces;
    std::vector<bool> replaced(regions.size(), false);
    for (const LabelColumn& column : labelColumns(regions)) {
        // The column's own characters tell its ink from its paper. Copies:
        // the characters found are added to the regions, which moves them.
        const TextRegion first = regions[column.members.front()];
        const TextRegion last = regions[column.members.back()];
        const Span span{std::max(0, static_cast<int>(first.x)), std::max(0, static_cast<int>(first.y)),
                        std::min(rgb.cols, static_cast<int>(std::ceil(last.x + last.width))),
                        std::min(rgb.rows, static_cast<int>(std::ceil(last.y + last.height)))};
        if (span.x1 - span.x0 < 2 || span.y1 - span.y0 < 2) {
            continue;
        }
        const int ink = inkLevelOf(rgb, span, levels);
        for (const bool up : {true, false}) {
            TextRegion end = up ? first : last;
            for (int k = 0; k < kMostMissed; ++k) {
                const std::optional<cv::Rect> found =
                    characterPastEnd(rgb, regions, column, end, up, ink, replaced, pieces);
                if (!found) {
                    break;
                }
                for (const std::size_t i : pieces) {
                    replaced[i] = true;
                }
                // As the detector boxes a character: its ink and a margin.
                const double padX = std::max(0.0, (column.width - found->width) / 2.0);
                const double padY = std::max(0.0, (column.height - found->height) / 2.0);
                TextRegion added;
                added.x = std::max(0.0, found->x - padX);
                added.y = std::max(0.0, found->y - padY);
                added.width = std::min<double>(rgb.cols, found->x + found->width + padX) - added.x;
                added.height = std::min<double>(rgb.rows, found->y + found->height + padY) - added.y;
                added.quad = boxCorners(added.x, added.y, added.width, added.height);
                added.score = end.score;
                added.glyphStack = column.stack;
                regions.push_back(added);
                end = added;
            }
        }
    }
    std::vector<TextRegion> kept;
    kept.reserve(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (i >= replaced.size() || !replaced[i]) {
            kept.push_back(std::move(regions[i]));
        }
    }
    regions = std::move(kept);
}

} // namespace doc::convert
