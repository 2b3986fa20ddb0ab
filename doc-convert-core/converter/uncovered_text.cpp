#include "doc-convert-core/converter/uncovered_text.h"

#include "doc-convert-core/converter/page_ink.h"
#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/ocr/seal_edge_reading.h"
#include "doc-convert-core/ocr/seal_ink.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace doc::convert {

namespace {

// Sizes in inches, so that a page reads alike at any resolution.
constexpr double kCoverMargin = 0.03;  // anti-aliasing and a trimmed box's edge
constexpr double kMaxHeight = 0.5;     // a line of 36 pt type; taller is a picture
constexpr double kSliver = 0.07;       // under the height of a line of 8 pt type
constexpr double kMinWidth = 0.02;
constexpr double kSpreadCharacter = 0.09; // the ink of a 7 pt ideograph
constexpr double kSealEdge = 1.03;     // of a ring's radius: its outer edge blurred by a scan
constexpr double kEdge = 0.08;         // scanner borders and shadows
constexpr double kMaxFill = 0.6;       // printed strokes leave paper between them
constexpr double kCharacterFill = 0.75; // a character's square of ink, blurred, may fill this much
constexpr double kLargestCharacter = 0.4; // the side of such a square at most
constexpr double kLineReach = 0.6;     // of a cut line's height: the letters a box took
constexpr double kRuleRow = 0.9;       // of a line's width inked: a rule, not letters
constexpr double kBesideLine = 1.5;    // of a line's height: a piece of it beside it, at most

// Rules are longer than this (a stroke of 24 pt type is shorter) and no
// thicker than kRuleThickness on average.
constexpr double kRuleAcrossLength = 0.5;
constexpr double kRuleDownLength = 0.25;
constexpr double kRuleThickness = 0.05;

// Characters of one label printed down a column: ink about as wide as
// tall under or over another such character or the column's characters joined
// so far, of like width on one centre line, under two characters apart; or
// under three where both are square and of a character's size, not specks
// (a label of two characters spread down a tall box, "备注").
bool stackedCharacters(const Box& a, const Box& b, double dpi)
{
    constexpr double kApart = 2.0;
    constexpr double kSpreadApart = 3.0;
    const double size = std::max(a.width, b.width);
    const auto square = [](const Box& box) { return box.width <= 1.6 * box.height && box.height <= 1.6 * box.width; };
    const auto column = [](const Box& box) { return box.width <= 1.6 * box.height; };
    const auto character = [&](const Box& box) {
        return square(box) && std::min(box.width, box.height) >= kSpreadCharacter * dpi;
    };
    const double gap = std::max(b.y - boxBottom(a), a.y - boxBottom(b));
    const double apart = character(a) && character(b) ? kSpreadApart : kApart;
    return ((square(a) && column(b)) || (column(a) && square(b))) && size <= 1.4 * std::min(a.width, b.width) &&
           std::fabs((a.x + a.width / 2.0) - (b.x + b.width / 2.0)) <= 0.3 * size && gap <= apart * size;
}

// Lines of one block (stacked, overlapping across, less than a line apart),
// pieces of one line (side by side, a few letters apart) or the characters
// of a label down a column.
bool belongTogether(const Box& a, const Box& b, double dpi)
{
    const double low = std::min(a.height, b.height);
    const double high = std::max(a.height, b.height);
    const double across = std::min(boxRight(a), boxRight(b)) - std::max(a.x, b.x);
    const double down = std::min(boxBottom(a), boxBottom(b)) - std::max(a.y, b.y);
    if (across > 0.0 && down > -0.9 * low) {
        return true;
    }
    return (down >= 0.5 * low && across > -1.5 * high) || stackedCharacters(a, b, dpi);
}

// The rules among inked cells: runs across or down longer than any stroke
// of a letter and thin. A form's labels stand a few letters from its box's
// rules, and joined to them they would be one blob as tall as the box,
// which is no text; with the rules gone they are lines like any other.
cv::Mat rulesOf(const cv::Mat& cells, double cellsPerInch)
{
    cv::Mat rules = cv::Mat::zeros(cells.size(), CV_8U);
    const auto thin = [&](const cv::Mat& runs, bool acrossRuns) {
        cv::Mat labels;
        cv::Mat stats;
        cv::Mat centroids;
        const int count = cv::connectedComponentsWithStats(runs, labels, stats, centroids, 8, CV_32S);
        for (int label = 1; label < count; ++label) {
            const double length = stats.at<int>(label, acrossRuns ? cv::CC_STAT_WIDTH : cv::CC_STAT_HEIGHT);
            if (stats.at<int>(label, cv::CC_STAT_AREA) <= std::max(1.0, kRuleThickness * cellsPerInch) * length) {
                rules.setTo(255, labels == label);
            }
        }
    };
    const int acrossLength = std::max(3, static_cast<int>(std::lround(kRuleAcrossLength * cellsPerInch)));
    const int downLength = std::max(3, static_cast<int>(std::lround(kRuleDownLength * cellsPerInch)));
    cv::Mat runs;
    cv::morphologyEx(cells, runs, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(acrossLength, 1)));
    thin(runs, true);
    cv::morphologyEx(cells, runs, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, downLength)));
    thin(runs, false);
    return rules;
}

// Whether a rule runs between two boxes of ink (page pixels), through the rows
// they share when side by side, the columns when stacked: a form's boxes
// keep their texts apart.
bool ruleBetween(const cv::Mat& rules, int cell, const Box& a, const Box& b)
{
    if (rules.empty()) {
        return false;
    }
    const double left = std::min(boxRight(a), boxRight(b));
    const double right = std::max(a.x, b.x);
    const double top = std::min(boxBottom(a), boxBottom(b));
    const double bottom = std::max(a.y, b.y);
    cv::Rect gap;
    if (right > left && top > bottom) {
        gap = cv::Rect(cv::Point(static_cast<int>(left / cell), static_cast<int>(bottom / cell)),
                       cv::Point(static_cast<int>(std::ceil(right / cell)), static_cast<int>(std::ceil(top / cell))));
    } else if (bottom > top && left > right) {
        gap = cv::Rect(cv::Point(static_cast<int>(right / cell), static_cast<int>(top / cell)),
                       cv::Point(static_cast<int>(std::ceil(left / cell)), static_cast<int>(std::ceil(bottom / cell))));
    } else {
        return false;
    }
    gap &= cv::Rect(0, 0, rules.cols, rules.rows);
    return !gap.empty() && cv::countNonZero(rules(gap)) > 0;
}

} // namespace

namespace {

bool intersects(const Box& a, const Box& b)
{
    return intersectionArea(a, b) > 0.0;
}

Box united(Box a, const Box& b)
{
    uniteBox(a, b);
    return a;
}

// A text region's box stopping a little short of its line's ends (a
// closing "。" cut in half, a cipher line's first character): the box takes
// in the ink that runs on unbroken past its sides within `margin` pixels,
// which the search for text the layout missed leaves to the region. Not
// into another of the `boxes` on its rows (a label's own region just before
// a value's), nor ink that runs on over and under the line there: a rule.
Box withInkAtItsEnds(const cv::Mat& pageInk, const PageImage& page, const Box& box, double margin,
                     const std::vector<Box>& boxes)
{
    const cv::Rect rows = pixelsOf(page, box);
    if (rows.area() <= 0 || !hasSize(box)) {
        return box;
    }
    const int reach = static_cast<int>(std::ceil(margin));
    const int half = std::max(1, rows.height / 2);
    const int top = std::max(0, rows.y - half);
    const int bottom = std::min(pageInk.rows, rows.y + rows.height + half);
    const auto inked = [&](int x, int y0, int y1) {
        return y1 > y0 && cv::countNonZero(pageInk(cv::Rect(x, y0, 1, y1 - y0))) > 0;
    };
    const auto takes = [&](int x) {
        if (x < 0 || x >= pageInk.cols || !inked(x, rows.y, rows.y + rows.height) ||
            (inked(x, top, rows.y) && inked(x, rows.y + rows.height, bottom))) {
            return false;
        }
        return std::none_of(boxes.begin(), boxes.end(), [&](const Box& other) {
            return &other != &box && hasSize(other) && x + 1 > other.x && x < boxRight(other) &&
                   other.y < boxBottom(box) && boxBottom(other) > box.y;
        });
    };
    int left = rows.x;
    while (left > rows.x - reach && takes(left - 1)) {
        --left;
    }
    int right = rows.x + rows.width;
    while (right < rows.x + rows.width + reach && takes(right)) {
        ++right;
    }
    Box grown = box;
    if (left < rows.x) {
        grown.x = left;
        grown.width = boxRight(box) - left;
    }
    if (right > rows.x + rows.width) {
        grown.width = right - grown.x;
    }
    return grown;
}

// A line's box grown up and down into the rows a covered box took from
// it (on a tilted scan a table's box takes the tops of the letters under
// its last rule), at most `reach` pixels each way: rows with ink in the
// line's columns, up to a blank row or a rule (ink over 90 % of the width;
// the tops of a line's small letters can ink over half).
Box withLettersUnderTheBox(const cv::Mat& pageInk, const cv::Rect& line, double reach)
{
    const auto letters = [&](int y) {
        if (y < 0 || y >= pageInk.rows) {
            return false;
        }
        const int inked = cv::countNonZero(pageInk(cv::Rect(line.x, y, line.width, 1)));
        return inked > 0 && inked < kRuleRow * line.width;
    };
    const int most = static_cast<int>(reach);
    int top = line.y;
    while (line.y - top < most && letters(top - 1)) {
        --top;
    }
    int bottom = line.y + line.height;
    while (bottom - (line.y + line.height) < most && letters(bottom)) {
        ++bottom;
    }
    return {static_cast<double>(line.x), static_cast<double>(top), static_cast<double>(line.width),
            static_cast<double>(bottom - top)};
}

// Whether a line the layout left out right over or under a text region,
// no further off than a line's own spacing, is that region's paragraph
// going on: the upper line is a first line indented a few letters from the
// lower and runs on to the lower one's right end, a line of words rather
// than a chart's label (the first line over the rest of its paragraph, or
// the rest under a first line); or the line starts where the last line of
// a region of two lines or more does, that last line running on to the
// region's right edge. Lines that start alike under a one-line region may
// be a list's or a block's, and stay apart.
bool goesOnWith(const cv::Mat& pageInk, const PageImage& page, const Box& line, const Box& region)
{
    const double across = std::min(boxRight(line), boxRight(region)) - std::max(line.x, region.x);
    if (!hasSize(region) || across < 0.5 * std::min(line.width, region.width)) {
        return false;
    }
    const bool over = boxBottom(line) <= region.y + 0.3 * line.height &&
                      region.y - boxBottom(line) <= kParagraphGoesOn * line.height;
    const bool under = line.y >= boxBottom(region) - 0.3 * line.height &&
                       line.y - boxBottom(region) <= kParagraphGoesOn * line.height;
    if (!over && !under) {
        return false;
    }
    // The region's own line next to this one, as its ink lies.
    const double nextTop = over ? region.y : boxBottom(region) - line.height;
    const cv::Rect band = pixelsOf(page, {region.x, nextTop, region.width, line.height}) &
                          cv::Rect(0, 0, pageInk.cols, pageInk.rows);
    if (band.empty()) {
        return false;
    }
    cv::Mat used;
    cv::reduce(pageInk(band), used, 0, cv::REDUCE_MAX);
    std::vector<cv::Point> inked;
    cv::findNonZero(used, inked);
    if (inked.empty()) {
        return false;
    }
    // A chart's axis or a rule there is no line of words.
    const cv::Mat extent = pageInk(band).colRange(inked.front().x, inked.back().x + 1);
    cv::Mat rows;
    cv::reduce(extent / 255, rows, 1, cv::REDUCE_SUM, CV_32S);
    double most = 0.0;
    cv::minMaxLoc(rows, nullptr, &most);
    if (most > kRuleRow * extent.cols) {
        return false;
    }
    const double nextLeft = band.x + inked.front().x;
    const double nextRight = band.x + inked.back().x + 1.0;
    const double upperRight = over ? boxRight(line) : nextRight;
    const double lowerRight = over ? nextRight : boxRight(line);
    const double upperLeft = over ? line.x : nextLeft;
    const double lowerLeft = over ? nextLeft : line.x;
    const double indent = upperLeft - lowerLeft;
    const bool firstLine = indent >= 0.8 * line.height && indent <= 5.0 * line.height;
    const bool blockGoesOn = under && std::fabs(indent) <= 0.5 * line.height && region.height >= 1.8 * line.height &&
                             upperRight >= boxRight(region) - 1.5 * line.height;
    return upperRight >= lowerRight - 1.5 * line.height && upperRight - upperLeft >= kFullLine * line.height &&
           (firstLine || blockGoesOn);
}

} // namespace

bool holdsOnlyLinesOfText(const PageImage& page, const Box& box)
{
    if (!isCompletePageImage(page)) {
        return false;
    }
    const cv::Rect rect = pixelsOf(page, box);
    if (rect.width < 8 || rect.height < 8) {
        return false;
    }
    const cv::Mat ink = inkOf(page, rect);
    const int total = ink.empty() ? 0 : cv::countNonZero(ink);
    if (total == 0) {
        return false;
    }
    // Letters first, for the size of the type, then letters joined into
    // words and lines by a third of that size.
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int letters = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<double> heights;
    for (int label = 1; label < letters; ++label) {
        if (stats.at<int>(label, cv::CC_STAT_AREA) >= 4) {
            heights.push_back(stats.at<int>(label, cv::CC_STAT_HEIGHT));
        }
    }
    if (heights.size() < 3) {
        return false;
    }
    const int letter = std::max(2, static_cast<int>(medianOf(std::move(heights), 0.0)));
    const int reach = std::max(1, letter / 3);
    cv::Mat joined;
    cv::dilate(ink, joined, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 1)));
    const int pieces = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    bool word = false;
    for (int label = 1; label < pieces; ++label) {
        const cv::Rect joinedBox = componentBox(stats, label);
        const cv::Rect piece(joinedBox.x + reach, joinedBox.y, joinedBox.width - 2 * reach, joinedBox.height);
        if (piece.width <= 0) {
            continue;
        }
        const int own = cv::countNonZero(ink(piece & cv::Rect(0, 0, ink.cols, ink.rows)));
        if (own * 50 < total) {
            continue;  // a speck or a dot
        }
        if (piece.height > 3 * letter || own > kMaxFill * piece.area()) {
            return false;
        }
        word = word || piece.width >= 3 * letter;
    }
    return word;
}

// A letter's stroke right beside a text region, within its rows and no wider
// than the region's line: a letter of the line the region's edge left out,
// which falls apart into strokes thinner than any letter ("二" of a heading).
// The region takes it in, and with it the letter. Wider strokes are rules.
bool takenInAsStroke(std::vector<Box>& text, const cv::Rect& rect, double margin, double reach)
{
    const Box stroke{static_cast<double>(rect.x), static_cast<double>(rect.y), static_cast<double>(rect.width),
                     static_cast<double>(rect.height)};
    const auto beside = std::find_if(text.begin(), text.end(), [&](const Box& t) {
        if (!hasSize(t) || stroke.width > t.height || stroke.y < t.y - margin ||
            boxBottom(stroke) > boxBottom(t) + margin) {
            return false;
        }
        const double gap = std::max(t.x - boxRight(stroke), stroke.x - boxRight(t));
        return gap <= margin + reach && (boxRight(stroke) <= t.x + margin || stroke.x >= boxRight(t) - margin);
    });
    if (beside == text.end()) {
        return false;
    }
    *beside = united(*beside, stroke);
    return true;
}

namespace {

// The pieces of one piece of ink (its inked cells `part`, `cell` pixels
// wide, over `box` of the page's cells) that lie outside the seals whose
// rings it reaches into, with the print under a stamp (`printed`, cells)
// that it holds inside them, joined again by `reach` cells either side as
// before; each is given without the join's width. None when the piece
// holds no seal.
std::vector<cv::Rect> partsBesideSeals(cv::Mat part, const cv::Rect& box, const std::vector<SealRing>& rings,
                                       const cv::Mat& printed, int cell, int reach)
{
    std::vector<cv::Rect> parts;
    const cv::Mat print = part & printed(box);
    bool holdsSeal = false;
    for (const SealRing& ring : rings) {
        const cv::Point2f centre(static_cast<float>(ring.centreX / cell - box.x),
                                 static_cast<float>(ring.centreY / cell - box.y));
        const cv::Rect2f disc(centre.x - static_cast<float>(ring.radiusX / cell), centre.y - static_cast<float>(ring.radiusY / cell),
                              static_cast<float>(2.0 * ring.radiusX / cell), static_cast<float>(2.0 * ring.radiusY / cell));
        if ((disc & cv::Rect2f(0.0f, 0.0f, static_cast<float>(box.width), static_cast<float>(box.height))).area() <= 0.0f) {
            continue;
        }
        holdsSeal = true;
        const cv::Size2f across(static_cast<float>(2.0 * (kSealEdge * ring.radiusX / cell + 1.0)),
                                static_cast<float>(2.0 * (kSealEdge * ring.radiusY / cell + 1.0)));
        cv::ellipse(part, cv::RotatedRect(centre, across, 0.0f), cv::Scalar(0), cv::FILLED);
    }
    part |= print;
    if (!holdsSeal || cv::countNonZero(part) == 0) {
        return parts;
    }
    // Paper of the join's width either side, so that ink at the box's edge
    // is joined as wide as any.
    cv::copyMakeBorder(part, part, 0, 0, reach, reach, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::dilate(part, part, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 1)));
    cv::Mat partLabels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(part, partLabels, stats, centroids, 4, CV_32S);
    for (int i = 1; i < count; ++i) {
        const cv::Rect joinedPart = componentBox(stats, i);
        parts.emplace_back(box.x + joinedPart.x, box.y + joinedPart.y, joinedPart.width - 2 * reach,
                           joinedPart.height);
    }
    return parts;
}

// A line running into a seal's ring from outside goes on inside it in the
// stamp's own ink where the stamp is as light as the print and of its hue
// (a label printed in the seal's red), and only its start was told from the
// stamp: the piece is taken on along its rows as far as their ink runs on
// with gaps under `reach` cells, within the ring. Reading a line that runs
// out of a ring tells the seal's number from it.
Box intoSeal(const cv::Mat& cells, int cell, int reach, const Box& piece, const std::vector<SealRing>& rings)
{
    const auto ring = std::find_if(rings.begin(), rings.end(), [&](const SealRing& r) { return stopsAtSeal(piece, r); });
    if (ring == rings.end() || cells.empty()) {
        return piece;
    }
    const int top = std::clamp(static_cast<int>(std::floor(piece.y / cell)), 0, cells.rows);
    const int bottom = std::clamp(static_cast<int>(std::ceil(boxBottom(piece) / cell)), top, cells.rows);
    const double middle = piece.y + piece.height / 2.0;
    int last = -1;
    for (int c = std::max(0, static_cast<int>(boxRight(piece) / cell)), gap = 0; c < cells.cols && gap <= 2 * reach;
         ++c) {
        const double x = (c + 0.5) * cell;
        if (x > ring->centreX && ringRadius(*ring, x, middle) > 1.0) {
            break;
        }
        const bool inked = bottom > top && cv::countNonZero(cells(cv::Rect(c, top, 1, bottom - top))) > 0;
        gap = inked ? 0 : gap + 1;
        last = inked ? c : last;
    }
    if (last < 0 || (last + 1) * cell <= boxRight(piece)) {
        return piece;
    }
    return united(piece, {piece.x, piece.y, (last + 1) * cell - piece.x, piece.height});
}

} // namespace

std::vector<LayoutRegion> findUncoveredTextRegions(const PageImage& page, std::vector<Box>& text,
                                                   const std::vector<Box>& covered,
                                                   const std::vector<Box>& tableCells, double sourceDpi,
                                                   PageSealRings* seals)
{
    std::vector<LayoutRegion> found;
    // The larger of the two: a raster of other proportions than the page it
    // is said to be has its resolution understated along one axis.
    const double dpi = std::max(page.dpiX, page.dpiY);
    if (!isCompletePageImage(page) || !(dpi >= 30.0)) {
        return found;
    }
    cv::Mat ink = inkAgainstNearPaper(page, cv::Rect(0, 0, page.width, page.height), dpi);
    if (ink.empty()) {
        return found;
    }
    // The page's ink before the covered boxes are taken out of it: a line a
    // box's edge runs through is read with the letters the box took.
    const cv::Mat pageInk = ink.clone();

    const double margin = kCoverMargin * dpi;
    {
        std::vector<Box> regions = covered;
        regions.insert(regions.end(), text.begin(), text.end());
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = withInkAtItsEnds(pageInk, page, regions[covered.size() + i], margin, regions);
        }
    }
    const cv::Rect pageRect(0, 0, page.width, page.height);
    const auto grow = [margin](const Box& box) {
        return Box{box.x - margin, box.y - margin, box.width + 2.0 * margin, box.height + 2.0 * margin};
    };
    std::vector<Box> boxes = covered;
    boxes.insert(boxes.end(), text.begin(), text.end());
    for (const Box& box : boxes) {
        const cv::Rect rect = pixelsOf(page, grow(box));
        if (hasSize(box) && rect.area() > 0) {
            ink(rect).setTo(0);
        }
    }
    if (cv::countNonZero(ink) == 0) {
        return found;
    }

    // Cells of about a hundredth of an inch: each one inked if any pixel is.
    const int cell = std::max(1, static_cast<int>(std::lround(dpi / 100.0)));
    cv::Mat cells;
    cv::resize(ink, cells, cv::Size((page.width + cell - 1) / cell, (page.height + cell - 1) / cell), 0, 0,
               cv::INTER_AREA);
    cv::threshold(cells, cells, 0, 255, cv::THRESH_BINARY);
    // Rules by the length they have on paper: type is as large as it was
    // printed, however large the page is made out to be.
    const cv::Mat rules = rulesOf(cells, paperDpi(page, sourceDpi) / cell);
    cells.setTo(0, rules);
    const int reach = std::max(1, static_cast<int>(std::lround(kWordJoin * dpi / cell / 2.0)));
    cv::Mat joined;
    cv::dilate(cells, joined, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 1)));
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 4, CV_32S);

    const double edge = kEdge * dpi;
    // A line's height is a length on paper: a till slip made out to be an A4
    // sheet understates its resolution, and its shop's name in large type
    // passed for a picture.
    const double paperResolution = paperDpi(page, sourceDpi);
    const double tallestLine = kMaxHeight * paperResolution;
    std::vector<Box> pieces;
    // Which pieces are lines grown out of a table's box from a sliver.
    std::vector<bool> grownFromSliver;
    // Pieces too tall to be a line: pictures, and a seal's ring with what it
    // joined.
    std::vector<int> tall;
    // Pieces thin as a cut line's edge against a covered box, left out.
    std::vector<Box> slivers;
    // A piece of ink (cells; its width without the dilation's) made into a
    // piece of text, when it is one.
    const auto consider = [&](int cx, int cy, int cw, int ch, int label) {
        if (cw <= 0 || ch <= 0) {
            return;
        }
        const cv::Rect rect = cv::Rect(cx * cell, cy * cell, cw * cell, ch * cell) & pageRect;
        if (rect.area() > 0 && rect.height < kMinHeight * dpi && takenInAsStroke(text, rect, margin, 2.0 * cell)) {
            return;
        }
        if (label > 0 && rect.height > tallestLine) {
            tall.push_back(label);
        }
        if (rect.area() <= 0 || rect.height < kMinHeight * dpi || rect.height > tallestLine ||
            rect.width < kMinWidth * dpi) {
            return;
        }
        if (rect.x < edge || rect.y < edge || rect.x + rect.width > page.width - edge ||
            rect.y + rect.height > page.height - edge) {
            return;
        }
        // Dense ink is no text, unless it is a letter's end a region cut
        // off, as tall as the region's line: the strip of a bold character
        // past the region's edge can be mostly ink.
        // A square of a character's size takes more: a photograph's blur
        // fills an ideograph of many strokes ("购") to two thirds of its box.
        // So does a row of them: a bold heading's words on a soft scan.
        const bool character = rect.height <= 1.25 * rect.width && rect.height >= kSpreadCharacter * dpi &&
                               rect.height <= kLargestCharacter * dpi;
        const bool dense =
            cv::countNonZero(ink(rect)) > (character ? kCharacterFill : kMaxFill) * rect.area();
        const Box piece{static_cast<double>(rect.x), static_cast<double>(rect.y), static_cast<double>(rect.width),
                        static_cast<double>(rect.height)};
        // Ink running on from a text region is a line the region cut short:
        // the region takes it in and reads the line whole, where a block of
        // its own would read the cut piece a second time. A piece beside the
        // region on its rows is the rest of a line; one above or below it
        // only when thinner than a line (the feet of a line on a tilted
        // scan), since a whole line there is a line of its own.
        const Box touch{piece.x - 2.0 * cell, piece.y - 2.0 * cell, piece.width + 4.0 * cell,
                        piece.height + 4.0 * cell};
        const auto runsOn = std::find_if(text.begin(), text.end(), [&](const Box& t) {
            if (!hasSize(t) || !intersects(touch, grow(t))) {
                return false;
            }
            const double rows = std::min(boxBottom(piece), boxBottom(t)) - std::max(piece.y, t.y);
            return (rows >= 0.5 * piece.height || piece.height < kSliver * dpi) &&
                   (!dense || (piece.width <= 0.5 * t.height && piece.height >= 0.6 * t.height));
        });
        if (runsOn != text.end()) {
            *runsOn = united(*runsOn, piece);
            return;
        }
        if (dense) {
            return;
        }
        // The cut edge of a line a table or picture box runs through reads
        // as a few wrong letters on its own; it is left to that box, unless
        // the box is a table's none of whose cells holds the line.
        const bool againstCovered = std::any_of(covered.begin(), covered.end(), [&](const Box& c) {
            return hasSize(c) && intersects(touch, grow(c));
        });
        if (againstCovered && piece.height < kSliver * dpi) {
            const Box whole = withLettersUnderTheBox(pageInk, rect, kCutLineReach * dpi);
            const bool tablesOnly = std::all_of(covered.begin(), covered.end(), [&](const Box& c) {
                return !hasSize(c) || !intersects(touch, grow(c)) ||
                       std::any_of(tableCells.begin(), tableCells.end(),
                                   [&](const Box& cell) { return intersects(cell, c); });
            });
            const bool inCell = std::any_of(tableCells.begin(), tableCells.end(),
                                            [&](const Box& cell) { return intersects(cell, whole); });
            if (tablesOnly && !inCell && whole.height >= kSliver * dpi) {
                pieces.push_back(whole);
                grownFromSliver.push_back(true);
            } else {
                slivers.push_back(piece);
            }
        } else {
            pieces.push_back(againstCovered ? withLettersUnderTheBox(pageInk, rect, kLineReach * rect.height)
                                            : piece);
            grownFromSliver.push_back(false);
        }
    };
    for (int label = 1; label < count; ++label) {
        // The dilation widened each piece by `reach` cells on either side.
        const cv::Rect joinedBox = componentBox(stats, label);
        consider(joinedBox.x + reach, joinedBox.y, joinedBox.width - 2 * reach, joinedBox.height, label);
    }
    // A line set beside a seal joins its ring and is no line of text: it is
    // read from the piece's ink outside the seal and the print under the
    // stamp inside it (a form's label the ring runs through). The rest of
    // what lies within the ring is the seal's, as it was with the ring.
    std::vector<SealRing> rings;
    bool red = false;
    cv::Mat printed;
    if (!tall.empty()) {
        PageSealRings own(page);
        PageSealRings& pageRings = seals != nullptr ? *seals : own;
        rings = pageRings.any();
        red = !pageRings.red().empty();
        printed = printedUnderSeals(page, rings, cell, cells.size());
        for (const int label : tall) {
            const cv::Rect box = componentBox(stats, label);
            cv::Mat own;
            cv::compare(labels(box), label, own, cv::CMP_EQ);
            for (const cv::Rect& part : partsBesideSeals(own & cells(box), box, rings, printed, cell, reach)) {
                consider(part.x, part.y, part.width, part.height, 0);
            }
        }
    }
    // A thin piece against a box beside a line of its own on its rows is
    // that line's start or end, no edge of a line the box cut: the strokes
    // of a heading's "三、" set just over a table.
    for (const Box& sliver : slivers) {
        const bool beside = std::any_of(pieces.begin(), pieces.end(), [&](const Box& line) {
            const double rows = std::min(boxBottom(sliver), boxBottom(line)) - std::max(sliver.y, line.y);
            const double gap = std::max(line.x - boxRight(sliver), sliver.x - boxRight(line));
            return rows >= 0.5 * sliver.height && gap >= 0.0 && gap <= kBesideLine * std::max(sliver.height, line.height);
        });
        if (beside) {
            pieces.push_back(sliver);
            grownFromSliver.push_back(false);
        }
    }
    std::vector<Box> grown;
    grown.reserve(boxes.size());
    for (const Box& box : covered) {
        grown.push_back(grow(box));
    }
    for (const Box& box : text) {
        grown.push_back(grow(box));
    }

    // Within a seal's ring, the seal's own words and star in its colour go;
    // the name signed under it stays, a block apart from what lies outside.
    std::vector<int> sealOf(pieces.size(), -1);
    for (std::size_t i = 0; i < pieces.size() && !rings.empty(); ++i) {
        sealOf[i] = sealHolding(rings, pieces[i]);
    }
    std::vector<bool> gone = rings.empty() ? std::vector<bool>(pieces.size(), false)
                                           : stampedBySeals(page, rings, pieces, sealOf);
    // A piece the stamp's ink makes the seal's may still hold print the ring
    // runs through, with the seal's number beside it ("（章）" of
    // "销售方：（章）"): that print is read, from the piece's ink outside the
    // ring and its print inside.
    for (std::size_t i = 0, stamped = pieces.size(); i < stamped; ++i) {
        if (!gone[i]) {
            continue;
        }
        const cv::Rect p = pixelsOf(page, pieces[i]);
        const cv::Rect box = cv::Rect(cv::Point(p.x / cell, p.y / cell),
                                      cv::Point((p.br().x + cell - 1) / cell, (p.br().y + cell - 1) / cell)) &
                             cv::Rect(0, 0, cells.cols, cells.rows);
        for (const cv::Rect& part : partsBesideSeals(cells(box).clone(), box, rings, printed, cell, reach)) {
            const std::size_t before = pieces.size();
            consider(part.x, part.y, part.width, part.height, 0);
            for (std::size_t j = before; j < pieces.size(); ++j) {
                sealOf.push_back(sealHolding(rings, pieces[j]));
                gone.push_back(false);
            }
        }
    }

    // Within a grey ring every piece stays, whatever ink it has.
    for (std::size_t i = 0; i < pieces.size() && red; ++i) {
        if (!gone[i] && sealOf[i] < 0) {
            pieces[i] = intoSeal(cells, cell, reach, pieces[i], rings);
        }
    }

    // Pieces into blocks; a block never grows over a region already read,
    // whose lines would then be read twice.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (bool grew = !gone[i]; grew;) {
            grew = false;
            for (std::size_t j = 0; j < pieces.size(); ++j) {
                if (j == i || gone[j] || sealOf[i] != sealOf[j] ||
                    !belongTogether(pieces[i], pieces[j], paperResolution) ||
                    ruleBetween(rules, cell, pieces[i], pieces[j])) {
                    continue;
                }
                // Two pieces of one line grown out of a table's box both
                // reach into it already.
                const Box block = united(pieces[i], pieces[j]);
                const bool oneCutLine = grownFromSliver[i] && grownFromSliver[j];
                if (std::any_of(grown.begin(), grown.end(), [&](const Box& g) {
                        return intersects(block, g) &&
                               !(oneCutLine && (intersects(pieces[i], g) || intersects(pieces[j], g)));
                    })) {
                    continue;
                }
                pieces[i] = block;
                grownFromSliver[i] = oneCutLine;
                gone[j] = true;
                grew = true;
            }
        }
    }
    // A line left out next to a text region that goes on with its paragraph
    // joins the region, which then reads the paragraph whole.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (gone[i] || pieces[i].height > tallestLine / 2.0) {
            continue;
        }
        for (Box& region : text) {
            if (goesOnWith(pageInk, page, pieces[i], region)) {
                region = united(region, pieces[i]);
                gone[i] = true;
                break;
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!gone[i]) {
            pieces[kept++] = pieces[i];
        }
    }
    pieces.resize(kept);
    std::sort(pieces.begin(), pieces.end(), [](const Box& a, const Box& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    for (const Box& block : pieces) {
        LayoutRegion region;
        region.type = "text";
        region.textRole = textRoleForLayoutLabel(region.type);
        region.bbox = block;
        found.push_back(std::move(region));
    }
    return found;
}

} // namespace doc::convert
