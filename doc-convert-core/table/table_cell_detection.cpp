#include "doc-convert-core/table/table_cell_detection.h"

#include "doc-convert-core/raster/model_input.h"
#include "doc-convert-core/raster/page_pixels.h"
#include "doc-convert-core/table/table_cell_grid_lines.h"
#include "doc-convert-core/table/table_grid.h"
#include "doc-convert-core/table/table_rules.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

namespace doc::convert {

using namespace detail;

namespace {

constexpr int kDetectorSide = 640;
constexpr float kMinimumScore = 0.5f;
constexpr double kMinimumCellSide = 4.0;
// A rule of the caption step: a stroke across 70 % of the width.
constexpr double kRuleShare = 0.7;
// Boxes beyond the outer rules spanning less of the table than this are a caption.
constexpr double kCaptionShare = 0.6;
// Unless they are this many boxes or more, each standing on the columns of
// the boxes between the rules: a head row the detector gave a box short.
constexpr int kHeadRowBoxes = 3;
// A head's line is this many pixels tall at least; its words stand this
// many line heights apart at least.
constexpr int kLowestHeadLine = 6;
constexpr double kHeadWordsApart = 1.5;
// A rule is thinner than this many pixels.
constexpr int kRuleThinnerThan = 15;
// A rule down between two slots runs down this share of their side.
constexpr double kSideCovered = 0.8;
// A filled band of a table is ink over this share of its box at least, a
// line's letters being far from so dense, with letters lighter than the
// fill over this share of it.
constexpr double kBandFill = 0.6;
constexpr double kBandLetters = 0.01;
// A dash of a dashed rule is a flat piece of ink, no taller than this and
// longer than it is tall; a row of them covering this share of the table's
// width, from one end of this share of it to the other, is a rule.
constexpr int kDashHeight = 6;
constexpr double kDashCover = 0.3;
constexpr double kDashSpan = 0.5;

// Whether a rule runs along `at` over the other side of box `index`, the
// neighbouring lines `room` away or more.
using RuleAlongBox = std::function<bool(std::size_t index, double at, double room)>;

// Grid lines less the stray ones: an inner line that the spans (start, end)
// of the boxes only start at or only end at, while some box runs across it,
// is one box's edge drawn into the next row or column (the detector's cells
// of one row reaching into the row below), not a line between cells; unless
// a rule runs along it by every box at it (a header over several columns
// the detector missed, whose lower edge the cells under it only start at).
std::vector<double> withoutStrayLines(const std::vector<double>& lines,
                                      const std::vector<std::pair<double, double>>& spans, double tolerance,
                                      const RuleAlongBox& ruledAlong = {})
{
    if (lines.size() < 3) {
        return lines;
    }
    std::vector<double> kept{lines.front()};
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        bool starts = false;
        bool ends = false;
        bool crossed = false;
        for (const auto& [start, end] : spans) {
            starts = starts || nearestLine(lines, start) == i;
            ends = ends || nearestLine(lines, end) == i;
            crossed = crossed || (start < lines[i] - tolerance && end > lines[i] + tolerance);
        }
        if ((starts && ends) || !crossed) {
            kept.push_back(lines[i]);
            continue;
        }
        bool ruled = static_cast<bool>(ruledAlong);
        for (std::size_t k = 0; ruled && k < spans.size(); ++k) {
            if (nearestLine(lines, spans[k].first) == i || nearestLine(lines, spans[k].second) == i) {
                ruled = ruledAlong(k, lines[i], std::min(lines[i] - lines[i - 1], lines[i + 1] - lines[i]));
            }
        }
        if (ruled) {
            kept.push_back(lines[i]);
        }
    }
    kept.push_back(lines.back());
    return kept;
}

// A band filled dark enough to count as ink (a head row set in light
// letters on a dark fill) is no text: its fill is taken as paper, and the
// letters set in it, lighter or darker than the fill, as the text's ink.
// Otherwise the band is one block of ink and a column line through its
// letters finds no gutter to move into.
void readFilledBands(const cv::Mat& grey, int paper, cv::Mat& text)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(text, labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < count; ++i) {
        const cv::Rect box = componentBox(stats, i);
        if (box.height < kRuleThinnerThan || box.width < 2 * box.height ||
            stats.at<int>(i, cv::CC_STAT_AREA) < kBandFill * box.area()) {
            continue;
        }
        const cv::Mat band = labels(box) == i;
        const int fill = medianGrey(grey(box), 256, band);
        if (fill < 0) {
            continue;
        }
        // The band's holes: what the fill closes round, the paper beyond it left out.
        cv::Mat around;
        cv::copyMakeBorder(band, around, 1, 1, 1, 1, cv::BORDER_CONSTANT, 0);
        cv::floodFill(around, cv::Point(0, 0), 128);
        const cv::Mat shade = grey(box);
        const cv::Mat light =
            (around(cv::Rect(1, 1, box.width, box.height)) == 0) & (shade > fill + (paper - fill) / 2);
        // A block of ink with no letters set in it (a bar, a word's blot) is left as it is.
        if (cv::countNonZero(light) < kBandLetters * box.area()) {
            continue;
        }
        cv::Mat own = text(box);
        own.setTo(0, band);
        own.setTo(255, light);
        own.setTo(255, band & (shade < fill / 2));
    }
}

} // namespace

namespace detail {

std::size_t nearestLine(const std::vector<double>& lines, double value)
{
    std::size_t best = 0;
    double bestDistance = std::fabs(lines[0] - value);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const double distance = std::fabs(lines[i] - value);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The boxes with each edge on a moved line moved with it (lines `columnsFrom`
// now at `columnsTo`, `rowsFrom` at `rowsTo`); the other edges stay where
// they are.
void moveEdgesWithLines(std::vector<Box>& boxes, const std::vector<double>& columnsFrom,
                        const std::vector<double>& columnsTo, const std::vector<double>& rowsFrom,
                        const std::vector<double>& rowsTo)
{
    const auto edge = [](const std::vector<double>& from, const std::vector<double>& to, double at) {
        const std::size_t line = nearestLine(from, at);
        return to[line] != from[line] ? to[line] : at;
    };
    for (Box& box : boxes) {
        const double x0 = edge(columnsFrom, columnsTo, box.x);
        const double x1 = edge(columnsFrom, columnsTo, box.x + box.width);
        const double y0 = edge(rowsFrom, rowsTo, box.y);
        const double y1 = edge(rowsFrom, rowsTo, box.y + box.height);
        if (x1 > x0 && y1 > y0) {
            box = {x0, y0, x1 - x0, y1 - y0};
        }
    }
}

// Edges this close share a line: 1.5 % of the region's shorter side, 5 pixels at least.
double lineTolerance(const Box& region)
{
    return std::max(0.015 * std::min(region.width, region.height), 5.0);
}

// The median gap between neighbouring lines (a row's height); 0 without two lines.
double medianGap(const std::vector<double>& lines)
{
    std::vector<double> gaps;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        gaps.push_back(lines[k + 1] - lines[k]);
    }
    if (gaps.empty()) {
        return 0.0;
    }
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}

// The column and row lines the boxes' edges cluster into, less stray ones.
GridLines gridLinesOf(const std::vector<Box>& boxes, const Box& region, const RuleProbe& ruled)
{
    GridLines lines;
    lines.tolerance = lineTolerance(region);
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<std::pair<double, double>> across;
    std::vector<std::pair<double, double>> down;
    xs.reserve(2 * boxes.size());
    ys.reserve(2 * boxes.size());
    across.reserve(boxes.size());
    down.reserve(boxes.size());
    for (const Box& box : boxes) {
        xs.push_back(box.x);
        xs.push_back(box.x + box.width);
        ys.push_back(box.y);
        ys.push_back(box.y + box.height);
        across.emplace_back(box.x, box.x + box.width);
        down.emplace_back(box.y, box.y + box.height);
    }
    RuleAlongBox columnRuled;
    RuleAlongBox rowRuled;
    if (ruled) {
        columnRuled = [&](std::size_t k, double at, double room) {
            return ruled(true, at, boxes[k].y, boxes[k].y + boxes[k].height, room);
        };
        rowRuled = [&](std::size_t k, double at, double room) {
            return ruled(false, at, boxes[k].x, boxes[k].x + boxes[k].width, room);
        };
    }
    lines.columns =
        withoutStrayLines(clusterLinePositions(std::move(xs), lines.tolerance), across, lines.tolerance, columnRuled);
    lines.rows = withoutStrayLines(clusterLinePositions(std::move(ys), lines.tolerance), down, lines.tolerance, rowRuled);
    return lines;
}

// Whether one of the first `count` boxes covers the middle of slot (r, c).
bool slotCovered(const std::vector<Box>& boxes, std::size_t count, const GridLines& lines, int r, int c)
{
    const double x = (lines.columns[c] + lines.columns[c + 1]) / 2.0;
    const double y = (lines.rows[r] + lines.rows[r + 1]) / 2.0;
    return std::any_of(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(count), [&](const Box& b) {
        return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
    });
}

// The table's rules: strokes as long as a share of its narrowest (lowest)
// cells, the detector's cells being wider or taller than those they stand for.
RuleMasks tableRuleMasks(const TableRuling& raster, const std::vector<Box>& boxes)
{
    std::vector<double> widths;
    std::vector<double> heights;
    for (const Box& box : boxes) {
        widths.push_back(box.width);
        heights.push_back(box.height);
    }
    const auto shortest = [](std::vector<double>& sides, double share) {
        std::nth_element(sides.begin(), sides.begin() + sides.size() / 10, sides.end());
        return std::max(8, static_cast<int>(share * sides[sides.size() / 10]));
    };
    return ruleMasksOf(raster.grey, raster.strokes, shortest(widths, 0.6), shortest(heights, 0.7));
}

namespace {

// Clears the dashed rules across `ink` (a till slip's row of hyphens
// between its head, items and total): each dash too short to be a rule,
// together they run across the table as one, and read as text they ink
// every column's gutter and every slot they cross.
void clearDashedRules(cv::Mat& ink)
{
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centres;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centres, 8, CV_32S);
    // The flat pieces by the row of their middle.
    std::vector<std::vector<int>> byRow(static_cast<std::size_t>(ink.rows));
    for (int k = 1; k < count; ++k) {
        const int height = stats.at<int>(k, cv::CC_STAT_HEIGHT);
        const int width = stats.at<int>(k, cv::CC_STAT_WIDTH);
        if (height <= kDashHeight && 2 * width >= 3 * height) {
            byRow[static_cast<std::size_t>(stats.at<int>(k, cv::CC_STAT_TOP) + height / 2)].push_back(k);
        }
    }
    std::vector<bool> cleared(static_cast<std::size_t>(count), false);
    bool any = false;
    for (int y = 0; y < ink.rows; ++y) {
        // Pieces of one rule lie within a dash's height of each other.
        std::vector<int> pieces;
        for (int r = y; r < std::min(ink.rows, y + kDashHeight); ++r) {
            pieces.insert(pieces.end(), byRow[static_cast<std::size_t>(r)].begin(),
                          byRow[static_cast<std::size_t>(r)].end());
        }
        if (pieces.size() < 3) {
            continue;
        }
        int covered = 0;
        int first = ink.cols;
        int last = 0;
        for (const int k : pieces) {
            const int left = stats.at<int>(k, cv::CC_STAT_LEFT);
            const int width = stats.at<int>(k, cv::CC_STAT_WIDTH);
            covered += width;
            first = std::min(first, left);
            last = std::max(last, left + width);
        }
        if (covered >= kDashCover * ink.cols && last - first >= kDashSpan * ink.cols) {
            for (const int k : pieces) {
                cleared[static_cast<std::size_t>(k)] = true;
            }
            any = true;
        }
    }
    if (!any) {
        return;
    }
    for (int y = 0; y < ink.rows; ++y) {
        const int* label = labels.ptr<int>(y);
        std::uint8_t* out = ink.ptr<std::uint8_t>(y);
        for (int x = 0; x < ink.cols; ++x) {
            if (cleared[static_cast<std::size_t>(label[x])]) {
                out[x] = 0;
            }
        }
    }
}

} // namespace

// The table's text: its ink off the rules, solid and dashed.
cv::Mat tableTextInk(const TableRuling& raster, const RuleMasks& masks)
{
    cv::Mat text = raster.ink.clone();
    if (!masks.across.empty()) {
        text.setTo(0, masks.across);
        text.setTo(0, masks.down);
    }
    if (!text.empty()) {
        clearDashedRules(text);
    }
    return text;
}

cv::Mat tableTextInk(const TableRuling& raster, const std::vector<Box>& boxes)
{
    return tableTextInk(raster, tableRuleMasks(raster, boxes));
}

// Whether a rule runs along a line of the boxes' grid, for keeping a line
// the boxes alone would drop as stray. The detector's edges lie up to a
// third of a narrow cell off the rule; a tilted scan's rule drifts a
// hundredth of its length more. The band looked in stops short of the
// neighbouring lines' rules. The probe reads `masks`, which must outlive it.
RuleProbe rulesProbe(const RuleMasks& masks, const Box& region, double originX, double originY)
{
    const double tolerance = lineTolerance(region);
    return [&masks, tolerance, originX, originY](bool vertical, double at, double from, double to, double room) {
        const double band = std::min(std::max(tolerance, 0.3 * room) + 0.01 * (to - from), 0.45 * room);
        return ruledBetween(masks, vertical, at - (vertical ? originX : originY), from - (vertical ? originY : originX),
                            to - (vertical ? originY : originX), band);
    };
}

} // namespace detail

std::vector<InferenceTensor> makeCellDetectorInputs(const cv::Mat& rgb)
{
    std::vector<InferenceTensor> inputs;
    inputs.push_back(makeFloatTensor("im_shape", {1, 2}, {static_cast<float>(rgb.rows), static_cast<float>(rgb.cols)}));
    inputs.push_back(
        makeFloatTensor("image", {1, 3, kDetectorSide, kDetectorSide}, squareUnitRgbPlanes(rgb, kDetectorSide)));
    inputs.push_back(makeFloatTensor("scale_factor", {1, 2}, {1.0f, 1.0f}));
    return inputs;
}

std::vector<Box> decodeCellDetections(const InferenceTensor& output, int rasterWidth, int rasterHeight,
                                      double originX, double originY)
{
    std::vector<Box> boxes;
    if (output.shape.empty() || output.shape.back() < 6) {
        return boxes;
    }
    const auto stride = static_cast<std::size_t>(output.shape.back());
    const std::size_t count = output.floatData.size() / stride;
    for (std::size_t k = 0; k < count; ++k) {
        const float* row = output.floatData.data() + k * stride;
        if (!std::isfinite(row[0]) || std::round(row[0]) != 0.0f || !(row[1] >= kMinimumScore)) {
            continue;
        }
        const auto clampTo = [](float value, int limit) {
            return std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, static_cast<double>(limit));
        };
        const double x1 = clampTo(row[2], rasterWidth);
        const double y1 = clampTo(row[3], rasterHeight);
        const double x2 = clampTo(row[4], rasterWidth);
        const double y2 = clampTo(row[5], rasterHeight);
        if (!(x1 < x2) || !(y1 < y2) || x2 - x1 < kMinimumCellSide || y2 - y1 < kMinimumCellSide) {
            continue;
        }
        boxes.push_back({originX + x1, originY + y1, x2 - x1, y2 - y1});
    }
    return boxes;
}

TableRuling tableRulingOf(const cv::Mat& rgb)
{
    TableRuling raster;
    if (rgb.empty()) {
        return raster;
    }
    cv::cvtColor(rgb, raster.grey, cv::COLOR_RGB2GRAY);
    if (rgb.channels() == 3) {
        cv::Mat channels[3];
        cv::split(rgb, channels);
        raster.darkest = cv::min(cv::min(channels[0], channels[1]), channels[2]);
    } else {
        raster.darkest = raster.grey;
    }
    raster.strokes = findRuleStrokes(raster.grey, kRuleThinnerThan);
    raster.ink = raster.grey < detail::kInkShare * raster.strokes.paper;
    readFilledBands(raster.grey, raster.strokes.paper, raster.ink);
    return raster;
}

std::vector<Box> withoutCaptionBoxes(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                     Box& region)
{
    if (raster.grey.empty() || boxes.size() < 2) {
        return boxes;
    }
    const cv::Mat& grey = raster.grey;
    // Each rule's first and last row on the page: a rule of a tilted scan
    // drifts across rows, so the rules are the long strokes across, each
    // taken whole from its first row to its last.
    std::vector<std::pair<double, double>> rules;
    const int needed = static_cast<int>(std::ceil(kRuleShare * grey.cols));
    const RuleMasks masks = ruleMasksOf(grey, raster.strokes, std::max(8, grey.cols / 10), std::max(8, grey.rows / 2));
    for (const cv::Rect& rule : rulePieces(masks.across)) {
        if (rule.width >= needed) {
            rules.emplace_back(originY + rule.y, originY + rule.y + rule.height - 1);
        }
    }
    std::sort(rules.begin(), rules.end());
    if (rules.size() < 2) {
        return boxes;
    }
    double left = boxes.front().x;
    double right = boxes.front().x + boxes.front().width;
    for (const Box& box : boxes) {
        left = std::min(left, box.x);
        right = std::max(right, box.x + box.width);
    }
    const double tolerance = 2.0;
    const auto beyond = [&](const Box& box, bool above) {
        return above ? box.y + box.height <= rules.front().second + tolerance : box.y >= rules.back().first - tolerance;
    };
    // A caption's pieces do not stand on the table's columns.
    const double onLine = lineTolerance(region);
    const auto onColumns = [&](const Box& box) {
        bool from = false;
        bool to = false;
        for (const Box& inner : boxes) {
            if (beyond(inner, true) || beyond(inner, false)) {
                continue;
            }
            from = from || std::fabs(inner.x - box.x) <= onLine;
            to = to || std::fabs(inner.x + inner.width - (box.x + box.width)) <= onLine;
        }
        return from && to;
    };
    const auto outside = [&](bool above) {
        double span = 0.0;
        int count = 0;
        bool aligned = true;
        for (const Box& box : boxes) {
            if (beyond(box, above)) {
                span += box.width;
                ++count;
                aligned = aligned && onColumns(box);
            }
        }
        return count > 0 && span < kCaptionShare * (right - left) && !(aligned && count >= kHeadRowBoxes);
    };
    // Rules down running on past the outer rule by half a box or more frame
    // what lies beyond it: a totals row (a head) whose frame rule the crop
    // left out by a pixel or two, not a caption.
    const std::vector<cv::Rect> down = rulePieces(masks.down);
    const auto framed = [&](bool above) {
        double shortest = -1.0;
        for (const Box& box : boxes) {
            if (beyond(box, above) && (shortest < 0.0 || box.height < shortest)) {
                shortest = box.height;
            }
        }
        return std::any_of(down.begin(), down.end(), [&](const cv::Rect& rule) {
            return above ? originY + rule.y <= rules.front().first - shortest / 2.0
                         : originY + rule.br().y >= rules.back().second + shortest / 2.0;
        });
    };
    // Words set far apart on the line right over the top rule, three or
    // more each over a box of the table's, are a head's, however few of
    // them the detector boxed (one of four on a scan); a caption's words
    // stand a space apart, and a line of fields runs across the columns.
    const auto headOverRule = [&] {
        const int bottom = std::clamp(static_cast<int>(std::lround(rules.front().first - originY)), 0, raster.ink.rows);
        if (raster.ink.empty() || bottom <= 0) {
            return false;
        }
        cv::Mat inkedRows;
        cv::reduce(raster.ink.rowRange(0, bottom), inkedRows, 1, cv::REDUCE_MAX);
        int to = bottom;
        int from = bottom;
        while (to > 0) {
            while (to > 0 && inkedRows.at<std::uint8_t>(to - 1, 0) == 0) {
                --to;
            }
            from = to;
            while (from > 0 && inkedRows.at<std::uint8_t>(from - 1, 0) != 0) {
                --from;
            }
            if (to - from >= kLowestHeadLine) {
                break;
            }
            to = from;
        }
        const int height = to - from;
        if (height < kLowestHeadLine) {
            return false;
        }
        cv::Mat inkedColumns;
        cv::reduce(raster.ink.rowRange(from, to), inkedColumns, 0, cv::REDUCE_MAX);
        std::vector<std::pair<double, double>> words;
        for (const auto& [first, end] : wordsSetApart(inkedColumns, kHeadWordsApart * height)) {
            words.emplace_back(originX + first, originX + end);
        }
        // A head's word may stand out past its column's figures by a letter
        // or two.
        const double past = std::max(onLine, static_cast<double>(height));
        const auto overABox = [&](const std::pair<double, double>& word) {
            return std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) {
                return !beyond(box, true) && !beyond(box, false) && word.first >= box.x - past &&
                       word.second <= box.x + box.width + past;
            });
        };
        return std::count_if(words.begin(), words.end(), overABox) >= kHeadRowBoxes;
    };
    const bool captionAbove = outside(true) && !framed(true) && !headOverRule();
    const bool captionBelow = outside(false) && !framed(false);
    if (!captionAbove && !captionBelow) {
        return boxes;
    }
    std::erase_if(boxes,
                  [&](const Box& box) { return (captionAbove && beyond(box, true)) || (captionBelow && beyond(box, false)); });
    const double top = captionAbove ? std::max(region.y, rules.front().first - tolerance) : region.y;
    const double bottom = captionBelow ? std::min(region.y + region.height, rules.back().second + 1.0 + tolerance)
                                       : region.y + region.height;
    region = {region.x, top, region.width, bottom - top};
    return boxes;
}

namespace {

// A rule down through the whole height of a box parts two cells the
// detector gave as one (an invoice's columns of size and unit side by
// side): the box is cut at each such rule. A rule near the box's side is
// the box lying off its rules, not a second cell.
std::vector<Box> cutAtRulesDown(const std::vector<Box>& boxes, const std::vector<cv::Rect>& down, double originX,
                                double originY, double tolerance)
{
    std::vector<Box> cut;
    cut.reserve(boxes.size());
    for (const Box& box : boxes) {
        const double margin = std::max(3.0 * tolerance, 0.15 * box.width);
        std::vector<double> at;
        for (const cv::Rect& rule : down) {
            const double x = originX + rule.x + rule.width / 2.0;
            const double top = originY + rule.y;
            if (x > box.x + margin && x < box.x + box.width - margin && top <= box.y + 0.1 * box.height &&
                top + rule.height >= box.y + 0.9 * box.height) {
                at.push_back(x);
            }
        }
        std::sort(at.begin(), at.end());
        double left = box.x;
        for (const double x : at) {
            cut.push_back({left, box.y, x - left, box.height});
            left = x;
        }
        cut.push_back({left, box.y, box.x + box.width - left, box.height});
    }
    return cut;
}

} // namespace

std::vector<Box> cellBoxesAlongRules(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                     const Box& region)
{
    if (raster.grey.empty() || boxes.size() < 2) {
        return boxes;
    }
    const cv::Mat& grey = raster.grey;
    const RuleMasks masks = tableRuleMasks(raster, boxes);
    if (masks.across.empty()) {
        return boxes;
    }
    RuleLines pieces{rulePieces(masks.across), rulePieces(masks.down)};
    dropPiecesThickerThanRules(pieces, region.width, region.height);
    const RuleProbe ruledAlong = rulesProbe(masks, region, originX, originY);
    GridLines detected = gridLinesOf(boxes, region, ruledAlong);
    // The grid as the rules draw it: lines the boxes left out added, every
    // line on its rule. A table ruled across and down takes its cells from
    // it; any other keeps the lines of the boxes, which its cells follow.
    GridLines drawn = detected;
    takeLinesFromWholeRules(pieces, drawn, originX, originY);
    const cv::Mat text = tableTextInk(raster, masks);
    if (raster.strokes.paper >= 0 && drawn.columns.size() >= 2 && drawn.rows.size() >= 2) {
        addLinesAlongRules(pieces, text, drawn, originX, originY);
    }
    snapLinesToRules(pieces, drawn, originX, originY);
    struct RuledGrid {
        int rows = 0;
        int cols = 0;
        std::vector<SlotSide> sides;
        bool down = false;
        bool across = false;
    };
    // A side between two slots in a row is a rule only where pieces of rule
    // by it run down most of it: the strokes of a line of text in the row
    // ("合计金额（大写）" across a total's merged cell) pass the probe by the
    // column line, but end within the row. A scan's faint rule may come in
    // pieces.
    const auto runsDownTheSide = [&](double x, double top, double bottom, double room) {
        const double reach = 0.45 * room;
        std::vector<std::pair<double, double>> spans;
        for (const cv::Rect& piece : pieces.down) {
            const double from = std::max<double>(top, originY + piece.y);
            const double to = std::min<double>(bottom, originY + piece.br().y);
            if (std::abs(originX + piece.x + piece.width / 2.0 - x) <= reach && to > from) {
                spans.emplace_back(from, to);
            }
        }
        std::sort(spans.begin(), spans.end());
        double covered = 0.0;
        double reached = top;
        for (const auto& [from, to] : spans) {
            covered += std::max(0.0, to - std::max(from, reached));
            reached = std::max(reached, to);
        }
        return covered >= kSideCovered * (bottom - top);
    };
    const auto assess = [&](const GridLines& lines) {
        RuledGrid grid;
        const int cols = static_cast<int>(lines.columns.size()) - 1;
        const int rows = static_cast<int>(lines.rows.size()) - 1;
        if (cols < 1 || rows < 1 || rows * cols > kMaxCheckedSlots) {
            return grid;
        }
        grid.rows = rows;
        grid.cols = cols;
        // A slot mostly filled (a dark header) shows no rule on its sides, yet
        // its fill's edge parts it from its neighbours as a rule would: such a
        // side keeps the detector's cells apart and is not counted either way.
        std::vector<bool> filled(static_cast<std::size_t>(rows * cols), false);
        const cv::Rect bounds(0, 0, grey.cols, grey.rows);
        for (int slot = 0; slot < rows * cols; ++slot) {
            const int r = slot / cols;
            const int c = slot % cols;
            const cv::Rect area = cv::Rect(cv::Point(static_cast<int>(lines.columns[c] - originX),
                                                     static_cast<int>(lines.rows[r] - originY)),
                                           cv::Point(static_cast<int>(lines.columns[c + 1] - originX),
                                                     static_cast<int>(lines.rows[r + 1] - originY))) &
                                  bounds;
            filled[slot] = !area.empty() && 2 * cv::countNonZero(masks.fills(area)) > area.area();
        }
        // Each side between two slots of the grid is looked for on the raster;
        // the slots of a side without a rule are one cell, whatever the boxes
        // said (the detector gives a cell twice, once with its neighbour, as
        // readily as it cuts one). Only in a table ruled across and down (three
        // in four sides of either kind ruled): in a partly ruled table an
        // unruled side parts cells as often as not.
        std::vector<SlotSide>& sides = grid.sides;
        int checked[2] = {0, 0};
        int ruled[2] = {0, 0};
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const int slot = r * cols + c;
                for (const bool vertical : {true, false}) {
                    if ((vertical && c + 1 == cols) || (!vertical && r + 1 == rows)) {
                        continue;
                    }
                    const int next = vertical ? slot + 1 : slot + cols;
                    if (filled[slot] || filled[next]) {
                        continue;
                    }
                    // The narrower slot either side bounds where the rule is looked for.
                    const double room =
                        vertical ? std::min(lines.columns[c + 1] - lines.columns[c],
                                            lines.columns[c + 2] - lines.columns[c + 1])
                                 : std::min(lines.rows[r + 1] - lines.rows[r], lines.rows[r + 2] - lines.rows[r + 1]);
                    const bool rule =
                        vertical ? ruledAlong(true, lines.columns[c + 1], lines.rows[r], lines.rows[r + 1], room) &&
                                       runsDownTheSide(lines.columns[c + 1], lines.rows[r], lines.rows[r + 1], room)
                                 : ruledAlong(false, lines.rows[r + 1], lines.columns[c], lines.columns[c + 1], room);
                    sides.push_back({slot, next, rule});
                    ++checked[vertical ? 0 : 1];
                    ruled[vertical ? 0 : 1] += rule ? 1 : 0;
                }
            }
        }
        // A form's spans leave a line unruled in some rows and ruled in others;
        // a partly ruled table leaves a line unruled all along, or rules it
        // over its head alone. So a kind is ruled throughout where three in four
        // of its sides are, or where half are and every line of it is ruled
        // along a third of its length (twice at least).
        std::vector<int> lineChecked[2] = {std::vector<int>(cols, 0), std::vector<int>(rows, 0)};
        std::vector<int> lineRuled[2] = {std::vector<int>(cols, 0), std::vector<int>(rows, 0)};
        for (const SlotSide& side : sides) {
            const int kind = side.b == side.a + 1 ? 0 : 1;
            const int line = kind == 0 ? side.a % cols : side.a / cols;
            ++lineChecked[kind][line];
            lineRuled[kind][line] += side.ruled ? 1 : 0;
        }
        const auto ruledThroughout = [&](int kind) -> bool {
            if (ruled[kind] < 2 || 2 * ruled[kind] < checked[kind]) {
                return false;
            }
            if (4 * ruled[kind] >= 3 * checked[kind]) {
                return true;
            }
            for (std::size_t line = 0; line < lineChecked[kind].size(); ++line) {
                const int count = lineRuled[kind][line];
                if (lineChecked[kind][line] > 0 && (count < 2 || 3 * count < lineChecked[kind][line])) {
                    return false;
                }
            }
            return true;
        };
        grid.down = ruledThroughout(0);
        grid.across = ruledThroughout(1);
        return grid;
    };
    RuledGrid grid = assess(drawn);
    const bool fromRules = grid.down && grid.across;
    const auto moved = [&](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size()) {
            return true;
        }
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (std::fabs(a[k] - b[k]) > detected.tolerance) {
                return true;
            }
        }
        return false;
    };
    if (!fromRules && grid.across && moved(drawn.rows, detected.rows) && !moved(drawn.columns, detected.columns)) {
        return cellsBetweenRowRules(boxes, drawn, grid.sides);
    }
    if (!fromRules && grid.down && moved(drawn.columns, detected.columns)) {
        const std::size_t rowLines = drawn.rows.size();
        addRowLinesBetweenTextLines(text, drawn, originX, originY);
        if (drawn.rows.size() != rowLines) {
            grid = assess(drawn);
        }
        return cellsBetweenColumnRules(boxes, drawn, grid.sides, text, originX, originY);
    }
    if (!fromRules) {
        grid = assess(detected);
    }
    const GridLines& lines = fromRules ? drawn : detected;
    const int rows = grid.rows;
    const int cols = grid.cols;
    if (rows < 1 || cols < 1) {
        return boxes;
    }
    const std::vector<SlotSide>& sides = grid.sides;
    const bool down = grid.down;
    const bool across = grid.across;
    std::vector<int> parent(static_cast<std::size_t>(rows * cols));
    std::iota(parent.begin(), parent.end(), 0);
    if (!down && !across) {
        return boxes;
    }
    if (down && !across) {
        // Cells follow the boxes here, so a box over two ruled columns is
        // parted first and the grid taken again from the parts.
        std::vector<Box> parted = cutAtRulesDown(boxes, pieces.down, originX, originY, lineTolerance(region));
        if (parted.size() != boxes.size()) {
            return cellBoxesAlongRules(raster, originX, originY, std::move(parted), region);
        }
    }
    if (!down || !across) {
        const cv::Mat ink = grey < kInkShare * raster.strokes.paper;
        return withEmptySlotsFilled(std::move(boxes), lines, sides, down, ink, originX, originY);
    }
    const auto join = [&](int a, int b) { parent[rootOf(parent, a)] = rootOf(parent, b); };
    for (const SlotSide& side : sides) {
        if (!side.ruled) {
            join(side.a, side.b);
        }
    }
    // A cell of another shape than a rectangle means the rules were misread,
    // and the boxes stay as they were.
    return cellsOfJoinedSlots(parent, rows, cols, lines).value_or(boxes);
}

SnappedCellGrid snapCellBoxesToGrid(const std::vector<Box>& boxes, const Box& region)
{
    SnappedCellGrid grid;
    if (boxes.empty()) {
        return grid;
    }
    const GridLines lines = gridLinesOf(boxes, region);
    const std::vector<double>& columnLines = lines.columns;
    const std::vector<double>& rowLines = lines.rows;
    if (columnLines.size() < 2 || rowLines.size() < 2) {
        return grid;
    }

    std::vector<TableCellCandidate> candidates;
    candidates.reserve(boxes.size());
    // A box wider (taller) than one cluster of edges can be whose edges both
    // come nearest to one line made a line of its own that was dropped as
    // stray: it lies mostly on one side of the line left, and is a cell up to
    // the next line that way. A narrower one is no cell.
    const auto span = [&](const std::vector<double>& positions, double from, double length) {
        int first = static_cast<int>(nearestLine(positions, from));
        int last = static_cast<int>(nearestLine(positions, from + length));
        if (first == last && length > 2.0 * lines.tolerance) {
            const double line = positions[static_cast<std::size_t>(first)];
            if (from + length - line > line - from && last + 1 < static_cast<int>(positions.size())) {
                ++last;
            } else if (from + length - line <= line - from && first > 0) {
                --first;
            }
        }
        return std::pair<int, int>(first, last);
    };
    for (const Box& box : boxes) {
        const auto [c0, c1] = span(columnLines, box.x, box.width);
        const auto [r0, r1] = span(rowLines, box.y, box.height);
        if (c0 == c1 || r0 == r1) {
            continue;
        }
        candidates.push_back({box.x, box.y, box.width, box.height, std::min(r0, r1), std::min(c0, c1),
                              std::abs(r1 - r0), std::abs(c1 - c0)});
    }
    sortCandidatesByGrid(candidates);

    const TableGridResult resolved =
        resolveTableGrid(candidates, static_cast<int>(rowLines.size()) - 1, static_cast<int>(columnLines.size()) - 1,
                         region, columnLines, rowLines);
    grid.candidates = gridCellsToCandidates(resolved);
    grid.rows = resolved.rows;
    grid.cols = resolved.cols;
    grid.rowHeights = resolved.rowHeights;
    grid.columnWidths = resolved.columnWidths;
    return grid;
}

} // namespace doc::convert
