#include "doc-convert-core/converter/table_box_fit.h"

#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace doc::convert {

namespace {

constexpr double kMinLine = 0.035;     // under a 5 pt letter: specks, leaders, rules
constexpr double kJoinGap = 0.03;      // between the letters of a word, the digits of a figure
constexpr double kBoxRuleAcross = 0.7;  // of a table's width: a rule across it
constexpr double kFitMargin = 0.01;    // a blurred scan's letters' edges
constexpr int kTintStep = 20;          // grey levels under the paper: a fill, not noise
constexpr double kShadedShare = 0.04;  // of a region's pixels in fills: a shaded table
constexpr double kGutterShare = 0.2;   // of the rows at most inked in a gutter (a row's odd long word)
constexpr double kFootLineTallest = 1.25; // of a row's line height: a line of a foot
constexpr std::size_t kMostLinesOverHead = 3; // fields set over a table's head within its box
constexpr std::size_t kFewestLinesOverHead = 2; // one is the head itself, over its first row
constexpr std::size_t kMostLinesOverFields = 3; // a letterhead's name, address and phone over the fields
constexpr double kStripeReach = 1.0;   // inches: past a stripe's or a shaded head's paper, inside the light's slope
constexpr double kClearOfInk = 0.02;   // a blurred letter's grey rim
constexpr double kFillSide = 0.04;     // the narrowest fill: wider than a rim between two letters
constexpr double kClosingRowReach = 0.35; // inches under a table's box: its last row and closing rule
constexpr double kClosingRuleAcross = 0.9; // of the box's width: the table's closing rule

// The filled paper of a rectangle (a striped or shaded table's bands and
// cells), empty when it cannot be told. A scan's paper greys towards an
// edge and round every blurred letter, and cut against one median level
// that grey passed for a fill: the paper is the lightest grey within reach
// instead, the ink's rims are left out, and what is tinted counts only
// where it stands wide and tall, as a band or a cell's fill does and a
// halo does not.
cv::Mat fillsOf(const PageImage& page, const cv::Rect& rect, const cv::Mat& ink)
{
    const double dpi = std::max(page.dpiX, page.dpiY);
    const int reach = std::max(1, static_cast<int>(std::lround(kStripeReach * dpi)));
    const cv::Rect around = cv::Rect(rect.x - reach, rect.y - reach, rect.width + 2 * reach, rect.height + 2 * reach) &
                            cv::Rect(0, 0, page.width, page.height);
    const cv::Mat wide = pageGreyImage(page, around);
    const cv::Rect inner(rect.x - around.x, rect.y - around.y, rect.width, rect.height);
    if (wide.empty() || (inner & cv::Rect(0, 0, wide.cols, wide.rows)) != inner || ink.size() != inner.size()) {
        return {};
    }
    // The paper changes slowly: worked out at a quarter of the size.
    constexpr int kShrink = 4;
    cv::Mat small;
    cv::resize(wide, small, cv::Size((wide.cols + kShrink - 1) / kShrink, (wide.rows + kShrink - 1) / kShrink), 0, 0,
               cv::INTER_AREA);
    const int r = std::max(1, reach / kShrink);
    cv::Mat paper;
    cv::dilate(small, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1)));
    cv::blur(paper, paper, cv::Size(2 * r + 1, 2 * r + 1));
    cv::resize(paper, paper, wide.size(), 0, 0, cv::INTER_LINEAR);
    const cv::Mat grey = wide(inner);
    cv::Mat tinted;
    cv::subtract(paper(inner), grey, tinted); // saturates at 0 where the grey is lighter
    tinted = tinted > kTintStep;
    const int clear = std::max(1, static_cast<int>(std::lround(kClearOfInk * dpi)));
    cv::Mat nearInk;
    cv::dilate(ink, nearInk, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * clear + 1, 2 * clear + 1)));
    tinted.setTo(0, nearInk);
    const int side = std::max(2, static_cast<int>(std::lround(kFillSide * dpi)));
    cv::morphologyEx(tinted, tinted, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side)));
    return tinted;
}

// Whether enough of a rectangle's paper is filled for its fills, not its
// ink, to show where its cells end.
bool shaded(const cv::Mat& fills)
{
    return !fills.empty() && cv::countNonZero(fills) > kShadedShare * static_cast<double>(fills.total());
}

// Runs of inked rows of an ink mask (a lone speck's row is none), each with
// the most ink a row of it holds.
struct InkedRun {
    int from;
    int to;
    int widest;
};

std::vector<InkedRun> inkedRunsOf(const cv::Mat& ink)
{
    cv::Mat counts;
    cv::reduce(ink / 255, counts, 1, cv::REDUCE_SUM, CV_32S);
    std::vector<InkedRun> runs;
    for (int y = 0; y < counts.rows;) {
        if (counts.at<int>(y, 0) < 2) {
            ++y;
            continue;
        }
        InkedRun run{y, y, 0};
        for (; y < counts.rows && counts.at<int>(y, 0) >= 2; ++y) {
            run.widest = std::max(run.widest, counts.at<int>(y, 0));
        }
        run.to = y;
        runs.push_back(run);
    }
    return runs;
}

// The row and the rule across under a table's box that close it: within a
// row's reach under the box, one line of text, then a rule across most of
// the box's width, then paper down to the reach; empty when that is not
// what stands there. Ink of a line is `minLine` pixels tall at least.
cv::Rect closingRowUnder(const PageImage& page, const cv::Rect& box, int minLine)
{
    const double dpi = std::max(page.dpiX, page.dpiY);
    const int top = box.y + box.height;
    const int reach = std::min(static_cast<int>(std::lround(kClosingRowReach * dpi)), page.height - top);
    if (reach <= 2 * minLine) {
        return {};
    }
    const cv::Rect under(box.x, top, box.width, reach);
    const cv::Mat ink = inkOf(page, under);
    if (ink.empty()) {
        return {};
    }
    const std::vector<InkedRun> runs = inkedRunsOf(ink);
    if (runs.size() != 2 || runs[0].to - runs[0].from < minLine || runs[0].widest >= kBoxRuleAcross * box.width ||
        runs[1].to - runs[1].from >= minLine || runs[1].widest < kClosingRuleAcross * box.width ||
        runs[1].to >= reach) {
        return {};
    }
    return {box.x, top, box.width, runs[1].to + 1};
}

} // namespace

void fitUnruledTablesToTheirRows(const PageImage& page, std::vector<LayoutRegion>& regions,
                                 const std::vector<Box>& frames)
{
    const double dpi = std::max(page.dpiX, page.dpiY);
    if (!(dpi >= 30.0)) {
        return;
    }
    const int minLine = static_cast<int>(std::lround(kMinLine * dpi));
    const int join = std::max(1, static_cast<int>(std::lround(kJoinGap * dpi)));
    for (LayoutRegion& region : regions) {
        const auto onFrame = [&](const Box& frame) { return intersectionArea(frame, region.bbox) > 0.0; };
        if (region.type != "table" || std::any_of(frames.begin(), frames.end(), onFrame)) {
            continue;
        }
        cv::Rect box = pixelsOf(page, region.bbox);
        cv::Mat ink = inkOf(page, box);
        if (ink.empty()) {
            continue;
        }
        cv::Mat fills = fillsOf(page, box, ink);
        const bool filled = shaded(fills);
        // A striped table's last row that the layout's box stops short of,
        // with the table's closing rule under it, is the table's.
        if (filled) {
            const cv::Rect closing = closingRowUnder(page, box, minLine);
            if (!closing.empty()) {
                box |= closing;
                ink = inkOf(page, box);
                fills = fillsOf(page, box, ink);
            }
        }
        // Runs of inked rows: text lines, and rules, thinner than a letter,
        // kept apart from them.
        struct Band {
            int top;
            int bottom;
            bool rule;
        };
        std::vector<Band> bands;
        for (const InkedRun& run : inkedRunsOf(ink)) {
            if (run.to - run.from >= minLine || run.widest >= kBoxRuleAcross * box.width) {
                bands.push_back({run.from, run.to, run.to - run.from < minLine});
            }
        }
        // Each text line's columns with ink, its letters and words joined.
        const auto inkedColumns = [&](const Band& band) {
            cv::Mat columns;
            cv::reduce(ink.rowRange(band.top, band.bottom), columns, 0, cv::REDUCE_MAX);
            cv::dilate(columns, columns, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * join + 1, 1)));
            return columns;
        };
        std::vector<std::size_t> text;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            if (!bands[i].rule) {
                text.push_back(i);
            }
        }
        if (text.size() < 3) {
            continue; // a head and a row at least: a lone line is no table's ink to fit to
        }
        // Gutters: columns blank in the text bands text[from, to), between
        // inked ones.
        const auto guttersOf = [&](std::size_t from, std::size_t to) {
            std::vector<int> occupied(box.width, 0);
            for (std::size_t j = from; j < to; ++j) {
                const cv::Mat columns = inkedColumns(bands[text[j]]);
                for (int x = 0; x < box.width; ++x) {
                    occupied[x] += columns.at<std::uint8_t>(0, x) != 0;
                }
            }
            const double rows = static_cast<double>(to - from);
            std::vector<std::pair<int, int>> gutters;
            for (int x = 0; x < box.width;) {
                if (occupied[x] > kGutterShare * rows) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < box.width && occupied[x] <= kGutterShare * rows) {
                    ++x;
                }
                if (start > 0 && x < box.width && x - start >= 2 * join) {
                    gutters.emplace_back(start, x);
                }
            }
            return gutters;
        };
        const auto crossesAGutter = [&](std::size_t i, const std::vector<std::pair<int, int>>& gutters) {
            const cv::Mat columns = inkedColumns(bands[i]);
            return std::any_of(gutters.begin(), gutters.end(), [&](const std::pair<int, int>& g) {
                return cv::countNonZero(columns.colRange(g.first, g.second)) >= 0.8 * (g.second - g.first);
            });
        };
        // The gap the rows text[from, to) stand apart by, and their lines' height.
        const auto rowGap = [&](std::size_t from, std::size_t to) {
            std::vector<double> gaps;
            for (std::size_t j = from + 1; j < to; ++j) {
                gaps.push_back(bands[text[j]].top - bands[text[j - 1]].bottom);
            }
            return medianOf(std::move(gaps), 0.0);
        };
        const auto lineHeightOf = [&](std::size_t from, std::size_t to) {
            std::vector<double> heights;
            for (std::size_t j = from; j < to; ++j) {
                heights.push_back(bands[text[j]].bottom - bands[text[j]].top);
            }
            return medianOf(std::move(heights), 0.0);
        };
        std::size_t last = bands.size(); // one past the last band kept
        std::size_t rowsEnd = text.size(); // one past the last text band kept
        for (std::size_t k = text.size() >= 4 ? std::max<std::size_t>(3, text.size() - 3) : text.size();
             k < text.size(); ++k) {
            const Band& first = bands[text[k]];
            const Band& above = bands[text[k - 1]];
            if (text[k] != text[k - 1] + 1) {
                continue; // a rule closes the rows: what stands under it is the table's foot
            }
            if (first.top - above.bottom < rowGap(0, k) - join) {
                continue; // closer than the rows: a line run on from the last one
            }
            const std::vector<std::pair<int, int>> gutters = guttersOf(1, k);
            // A foot's lines are a line tall: a band taller than the rows
            // is a turned table's last row and its closing rule, drifting
            // into one.
            const double lineHeight = lineHeightOf(1, k);
            const bool lines = std::all_of(text.begin() + k, text.end(), [&](std::size_t i) {
                return bands[i].bottom - bands[i].top <= kFootLineTallest * lineHeight;
            });
            const bool acrossGutters = !gutters.empty() && lines &&
                                       std::all_of(text.begin() + k, text.end(),
                                                   [&](std::size_t i) { return crossesAGutter(i, gutters); });
            if (acrossGutters) {
                last = text[k];
                rowsEnd = k;
                break;
            }
        }
        // Two or three lines over the head, set as far apart as its rows are
        // or further, each opening at the rows' left and running across a
        // gutter the rows under the head leave blank (the fields a bill or a
        // statement prints over its items: "Guest Name: Mr. …", "Opening
        // Balance  12,480.55"), or standing in one, are no rows of it: the
        // cell detector's columns would cut their words, or set the items'
        // columns by theirs. Nor are the lines of a letterhead
        // over those fields that the box took in.
        std::size_t first = 0;
        for (std::size_t head = std::min<std::size_t>(kMostLinesOverHead + kMostLinesOverFields,
                                                      rowsEnd >= 4 ? rowsEnd - 4 : 0);
             head >= kFewestLinesOverHead; --head) {
            const std::size_t fields = head > kMostLinesOverHead ? head - kMostLinesOverHead : 0;
            // Each line as far from the next as the rows stand, with no rule
            // between: a head of two lines stands closer.
            const int apart = static_cast<int>(rowGap(head + 1, rowsEnd)) - join;
            bool over = true;
            for (std::size_t j = fields + 1; j <= head && over; ++j) {
                over = text[j] == text[j - 1] + 1 && bands[text[j]].top - bands[text[j - 1]].bottom >= apart;
            }
            if (!over) {
                continue;
            }
            const std::vector<std::pair<int, int>> gutters = guttersOf(head + 1, rowsEnd);
            const double lineHeight = lineHeightOf(head + 1, rowsEnd);
            // Or whose words stand in a gutter, a word wide (fields set in
            // columns of their own: "Room:" over the paper between the
            // items' names and their figures).
            const auto standsInAGutter = [&](std::size_t i) {
                const cv::Mat columns = inkedColumns(bands[i]);
                return std::any_of(gutters.begin(), gutters.end(), [&](const std::pair<int, int>& g) {
                    return g.second - g.first > 2 * join &&
                           cv::countNonZero(columns.colRange(g.first + join, g.second - join)) >= 2 * lineHeight;
                });
            };
            const auto aField = [&](std::size_t i) {
                const cv::Mat columns = inkedColumns(bands[i]);
                cv::Point opening;
                cv::minMaxLoc(columns, nullptr, nullptr, nullptr, &opening);
                return bands[i].bottom - bands[i].top <= kFootLineTallest * lineHeight &&
                       opening.x < gutters.front().first && (crossesAGutter(i, gutters) || standsInAGutter(i));
            };
            if (!gutters.empty() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(fields),
                                                text.begin() + static_cast<std::ptrdiff_t>(head), aField)) {
                first = text[head];
                break;
            }
        }
        // Up to three lines over a head that rules across frame over and
        // under (a statement's dates over its table, an invoice's title and
        // its customer's fields) are no rows of it either.
        std::size_t upperRule = 0;
        while (upperRule < bands.size() && !bands[upperRule].rule) {
            ++upperRule;
        }
        if (first == 0 && upperRule >= 1 && upperRule <= kMostLinesOverHead && upperRule + 2 < last) {
            std::size_t lowerRule = upperRule + 1;
            while (lowerRule < last && !bands[lowerRule].rule) {
                ++lowerRule;
            }
            const std::size_t heads = lowerRule - upperRule - 1;
            if (lowerRule + 2 < last && heads >= 1 && heads <= 2) {
                first = upperRule;
            }
        }
        // The ink left, and the margin round it.
        int top = bands[first].top;
        int bottom = bands[last - 1].bottom;
        cv::Mat marks = ink;
        if (filled) {
            // A band's fill reaches past its letters: the crop takes it in whole.
            cv::Mat rowsFilled;
            cv::reduce(fills, rowsFilled, 1, cv::REDUCE_MAX);
            const int limit = last < bands.size() ? bands[last].top : fills.rows;
            const int ceiling = first > 0 ? bands[first - 1].bottom : 0;
            while (top > ceiling && rowsFilled.at<std::uint8_t>(top - 1, 0) != 0) {
                --top;
            }
            while (bottom < limit && rowsFilled.at<std::uint8_t>(bottom, 0) != 0) {
                ++bottom;
            }
            marks = ink | fills;
        }
        cv::Mat columns;
        cv::reduce(marks.rowRange(top, bottom) / 255, columns, 0, cv::REDUCE_SUM, CV_32S);
        int left = 0;
        int right = columns.cols;
        while (left < right && columns.at<int>(0, left) < 2) {
            ++left;
        }
        while (right > left && columns.at<int>(0, right - 1) < 2) {
            --right;
        }
        if (right - left < minLine) {
            continue;
        }
        const double margin = kFitMargin * dpi;
        // Past the layout's box by the margin at most, so that every box
        // round the same ink gives the same one.
        const double x0 = std::max(0.0, box.x + left - margin);
        // The cut starts halfway from the lines left out over it.
        const double y0 = std::max({0.0, box.y + top - margin,
                                    first > 0 ? box.y + (bands[first - 1].bottom + bands[first].top) / 2.0 : 0.0});
        const double x1 = std::min<double>(page.width, box.x + right + margin);
        const double y1 = std::min<double>(page.height, box.y + bottom + margin);
        if (last < bands.size()) {
            // The cut ends halfway to the lines left out, not over them.
            const double cut = box.y + (bands[last - 1].bottom + bands[last].top) / 2.0;
            region.bbox = {x0, y0, x1 - x0, std::min(y1, cut) - y0};
        } else {
            region.bbox = {x0, y0, x1 - x0, y1 - y0};
        }
    }
}

} // namespace doc::convert
