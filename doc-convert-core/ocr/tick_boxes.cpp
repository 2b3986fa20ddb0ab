#include "doc-convert-core/ocr/tick_boxes.h"

#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace doc::convert {

namespace {

// Levels between a crop's darkest and lightest pixels: less is no ink at all.
constexpr double kLeastContrast = 48.0;
// A box is at least this share of the height the line's ink spans: the
// counters of letters and the frames within a character are smaller.
constexpr double kLeastBoxHeight = 0.5;
constexpr double kSquareness = 0.7;
// Depth of the band along each side that the frame's ink must run through,
// as a share of the box's side, and how much of the side it must fill.
constexpr double kSideBand = 0.18;
constexpr double kClosedSide = 0.9;
// Inside the frame: past this much ink it is a mark; past the second, a
// filled square and no box. (A small box's cross fills half of it.) A
// character drawn in a frame ("国") is told from a box by its reading.
constexpr double kMarkedInside = 0.05;
constexpr double kFilledInside = 0.6;
// A box stands alone: no ink above or below it, and paper this share of its
// width on either side. The frame in "如" or "品" has its character's other
// strokes beside it, above or below.
constexpr double kStrayInk = 0.02;
constexpr double kSideGap = 0.08;
// Boxes closer than this share of their height stand in a comb.
constexpr double kCombGap = 0.5;
// Boxes of one line's option list are set in one font: as wide as each other.
constexpr double kSameWidth = 0.15;
// A character is read over a box when the recogniser emitted it within the
// box or this share of its width beside it: its column is only placed to a
// step of the recogniser's output.
constexpr double kReadingReach = 0.25;
// A box read as "口" stands this share of its width from the ink on its
// left, a space at least; the "口" of "进口" stands close to its word, its
// side bearings apart (a third of its width in some faces).
constexpr double kOptionGap = 0.5;
// A box drawn at most this share of its line's ink high is set smaller than
// the characters round it: a "口" stands four fifths of their height or more.
constexpr double kSmallBox = 0.65;
// Paper read as nothing, in crop heights, that a box may stand in: a box
// and the gaps round it at a line's end, twice that between two
// characters (whose columns stand a character's width apart).
constexpr double kUnreadRoom = 0.8;
// A line that was all boxes was read by their shape alone.
constexpr double kBoxOnlyConfidence = 0.9;

// What the recogniser reads a marked box as; small, its cross reads "α".
constexpr std::array<std::string_view, 21> kMarkedBoxReadings = {
    "口", "囗", "□", "☐", "☒", "■", "×", "X", "x", "V", "v", "√", "✓", "✔", "区", "凶", "図", "⊠", "⊗", "ⓧ", "α"};
constexpr std::array<std::string_view, 4> kEmptyBoxReadings = {"口", "囗", "□", "☐"};

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& readings, std::string_view text)
{
    return std::find(readings.begin(), readings.end(), text) != readings.end();
}

// Share of the positions along one side of `box` where the component's ink
// crosses the band of `depth` next to that side.
double sideFill(const cv::Mat& labels, int label, const cv::Rect& box, int depth, bool horizontal, bool far)
{
    const int length = horizontal ? box.width : box.height;
    int filled = 0;
    for (int i = 0; i < length; ++i) {
        bool crossed = false;
        for (int d = 0; d < depth && !crossed; ++d) {
            const int across = far ? (horizontal ? box.height : box.width) - 1 - d : d;
            const int x = box.x + (horizontal ? i : across);
            const int y = box.y + (horizontal ? across : i);
            crossed = labels.at<int>(y, x) == label;
        }
        filled += crossed ? 1 : 0;
    }
    return length > 0 ? static_cast<double>(filled) / length : 0.0;
}

// How deep a box's frame runs in from one side (its top, or its foot with
// `far`; with `horizontal` unset its left, or its right): from its edge to the
// inner end of the frame's ink (a stroke drawn aslant starts a pixel in),
// the least of three places along the side, so a mark joined to the frame
// at one of them does not count.
int frameDepth(const cv::Mat& ink, const cv::Rect& box, bool horizontal, bool far)
{
    const int across = horizontal ? box.height : box.width;
    const int along = horizontal ? box.width : box.height;
    int least = across;
    for (const int quarter : {1, 2, 3}) {
        const int at = quarter * along / 4;
        const auto inked = [&](int depth) {
            const int step = far ? across - 1 - depth : depth;
            return ink.at<uchar>(box.y + (horizontal ? step : at), box.x + (horizontal ? at : step)) != 0;
        };
        int depth = 0;
        while (depth < across / 2 && !inked(depth)) {
            ++depth;
        }
        while (depth < across / 2 && inked(depth)) {
            ++depth;
        }
        least = std::min(least, depth);
    }
    return least;
}

// Whether the box has no ink above or below it in the crop and paper on
// either side of it.
bool standsAlone(const cv::Mat& ink, const cv::Rect& box)
{
    const int stray = cv::countNonZero(ink(cv::Rect(box.x, 0, box.width, box.y))) +
                      cv::countNonZero(ink(cv::Rect(box.x, box.y + box.height, box.width,
                                                    ink.rows - box.y - box.height)));
    if (stray > kStrayInk * box.area()) {
        return false;
    }
    const int gap = std::max(1, static_cast<int>(std::lround(kSideGap * box.width)));
    const cv::Rect left = cv::Rect(box.x - gap, box.y, gap, box.height) & cv::Rect(0, 0, ink.cols, ink.rows);
    const cv::Rect right = cv::Rect(box.x + box.width, box.y, gap, box.height) & cv::Rect(0, 0, ink.cols, ink.rows);
    return (left.empty() || cv::countNonZero(ink(left)) == 0) && (right.empty() || cv::countNonZero(ink(right)) == 0);
}

// Columns of paper between the box and the nearest ink left of it within its
// rows; a box that opens its line has paper all the way.
int leftGap(const cv::Mat& ink, const cv::Rect& box)
{
    for (int x = box.x - 1; x >= 0; --x) {
        if (cv::countNonZero(ink(cv::Rect(x, box.y, 1, box.height))) > 0) {
            return box.x - 1 - x;
        }
    }
    return std::numeric_limits<int>::max();
}

struct PlacedCharacter {
    std::size_t offset = 0;
    std::size_t length = 0;
    int64_t step = 0;
    double column = 0.0;
};

} // namespace

std::vector<TickBox> findTickBoxes(const cv::Mat& crop)
{
    std::vector<TickBox> boxes;
    if (crop.empty() || crop.type() != CV_8UC3) {
        return boxes;
    }
    cv::Mat gray;
    cv::cvtColor(crop, gray, cv::COLOR_RGB2GRAY);
    double darkest = 0.0;
    double lightest = 0.0;
    cv::minMaxLoc(gray, &darkest, &lightest);
    if (lightest - darkest < kLeastContrast) {
        return boxes;
    }
    // Half way from the parting of ink and paper to the paper: the thin frame
    // of a small box is mostly the grey of smoothed edges.
    cv::Mat ink;
    const double parting = cv::threshold(gray, ink, 0.0, 255.0, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const double paper = cv::mean(gray, ~ink)[0];
    cv::threshold(gray, ink, 0.5 * (parting + paper), 255.0, cv::THRESH_BINARY_INV);
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    cv::Mat rows;
    cv::reduce(ink, rows, 1, cv::REDUCE_MAX);
    int top = 0;
    int bottom = rows.rows - 1;
    while (top < bottom && rows.at<uchar>(top) == 0) {
        ++top;
    }
    while (bottom > top && rows.at<uchar>(bottom) == 0) {
        --bottom;
    }
    const int lineInk = bottom - top + 1;
    const int least = std::max(8, static_cast<int>(std::ceil(kLeastBoxHeight * lineInk)));
    for (int label = 1; label < count; ++label) {
        const cv::Rect box = componentBox(stats, label);
        if (box.height < least || box.width < least || box.width < kSquareness * box.height ||
            box.height < kSquareness * box.width) {
            continue;
        }
        const int depth = std::max(2, static_cast<int>(std::lround(kSideBand * std::min(box.width, box.height))));
        // Inside starts past the frame's own ink, which on a blurred scan
        // of a small box runs deeper than the band: its grey edge is no mark.
        const int top = std::max(depth, frameDepth(ink, box, true, false) + 1);
        const int foot = std::max(depth, frameDepth(ink, box, true, true) + 1);
        const int left = std::max(depth, frameDepth(ink, box, false, false) + 1);
        const int right = std::max(depth, frameDepth(ink, box, false, true) + 1);
        const cv::Rect inside(box.x + left, box.y + top, box.width - left - right, box.height - top - foot);
        if (inside.width < 2 || inside.height < 2) {
            continue;
        }
        bool closed = true;
        for (const auto& [horizontal, far] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
            closed = closed && sideFill(labels, label, box, depth, horizontal, far) >= kClosedSide;
        }
        if (!closed) {
            continue;
        }
        const double inked = static_cast<double>(cv::countNonZero(ink(inside))) / inside.area();
        if (inked > kFilledInside || !standsAlone(ink, box)) {
            continue;
        }
        boxes.push_back({box, inked >= kMarkedInside, leftGap(ink, box), lineInk});
    }
    std::sort(boxes.begin(), boxes.end(), [](const TickBox& a, const TickBox& b) { return a.box.x < b.box.x; });
    std::vector<bool> inComb(boxes.size(), false);
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        const cv::Rect& a = boxes[i - 1].box;
        const cv::Rect& b = boxes[i].box;
        const int taller = std::max(a.height, b.height);
        if (b.x - (a.x + a.width) < kCombGap * taller) {
            inComb[i - 1] = inComb[i] = true;
        }
    }
    std::vector<TickBox> options;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!inComb[i]) {
            options.push_back(boxes[i]);
        }
    }
    return options;
}

void readTickBoxes(const cv::Mat& crop, LineRecognition& line)
{
    if (!line.text.empty() && (line.timeSteps < 1 || line.characters.empty())) {
        return;
    }
    std::vector<PlacedCharacter> characters;
    for (std::size_t k = 0; k < line.characters.size(); ++k) {
        const std::size_t offset = line.characters[k].offset;
        const std::size_t end = k + 1 < line.characters.size() ? line.characters[k + 1].offset : line.text.size();
        if (end <= offset || end > line.text.size()) {
            return;
        }
        characters.push_back({offset, end - offset, line.characters[k].step,
                              cropColumnOfStep(crop.size(), line, line.characters[k].step)});
    }
    const auto reading = [&](const PlacedCharacter& c) { return std::string_view(line.text).substr(c.offset, c.length); };
    // Boxes are looked for only where the reading leaves room for one: paper
    // read as nothing at the line's ends or between two characters, or a
    // box-like character. Most lines have neither, and are read as they are.
    const double room = kUnreadRoom * crop.rows;
    bool roomy = characters.empty() || characters.front().column > room ||
                 crop.cols - characters.back().column > room;
    for (std::size_t k = 0; k < characters.size() && !roomy; ++k) {
        roomy = oneOf(kMarkedBoxReadings, reading(characters[k])) ||
                (k > 0 && characters[k].column - characters[k - 1].column > 2.0 * room);
    }
    if (!roomy) {
        return;
    }
    const std::vector<TickBox> boxes = findTickBoxes(crop);
    if (boxes.empty()) {
        return;
    }

    // The characters read over each box, and whether the box is set in.
    std::vector<std::vector<std::size_t>> over(boxes.size());
    std::vector<bool> certain(boxes.size(), false);
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const cv::Rect& box = boxes[b].box;
        const double reach = kReadingReach * box.width;
        for (std::size_t k = 0; k < characters.size(); ++k) {
            // A space read beside a box is the paper round it.
            if (reading(characters[k]) != " " && characters[k].column >= box.x - reach &&
                characters[k].column < box.x + box.width + reach) {
                over[b].push_back(k);
            }
        }
        // A "口" close to its word is the character, marked or not: a face
        // whose strokes down run past the one across at its foot leaves
        // ink inside its frame as a mark would ("进出口").
        const bool character = std::all_of(over[b].begin(), over[b].end(), [&](std::size_t k) {
            return oneOf(kEmptyBoxReadings, reading(characters[k]));
        });
        certain[b] = over[b].empty() ||
                     (boxes[b].marked && (!character || boxes[b].leftGap >= kOptionGap * boxes[b].box.width) &&
                      std::all_of(over[b].begin(), over[b].end(),
                                  [&](std::size_t k) { return oneOf(kMarkedBoxReadings, reading(characters[k])); }));
    }
    std::vector<bool> setIn = certain;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (setIn[b] || boxes[b].marked || boxes[b].leftGap < kOptionGap * boxes[b].box.width ||
            !std::all_of(over[b].begin(), over[b].end(),
                         [&](std::size_t k) { return oneOf(kEmptyBoxReadings, reading(characters[k])); })) {
            continue;
        }
        for (std::size_t c = 0; c < boxes.size() && !setIn[b]; ++c) {
            const int wider = std::max(boxes[b].box.width, boxes[c].box.width);
            setIn[b] = certain[c] && std::abs(boxes[b].box.width - boxes[c].box.width) <= kSameWidth * wider;
        }
    }
    // Two small boxes or more of one width, each a space from the ink before
    // it and read as "口", are an option list none of whose boxes is marked
    // ("□ 核对相符　□ 核对不符").
    const auto smallOption = [&](std::size_t b) {
        return !boxes[b].marked && !over[b].empty() && boxes[b].leftGap >= kOptionGap * boxes[b].box.width &&
               boxes[b].box.height <= kSmallBox * boxes[b].lineInk &&
               std::all_of(over[b].begin(), over[b].end(),
                           [&](std::size_t k) { return oneOf(kEmptyBoxReadings, reading(characters[k])); });
    };
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        for (std::size_t c = 0; c < boxes.size() && !setIn[b] && smallOption(b); ++c) {
            const int wider = std::max(boxes[b].box.width, boxes[c].box.width);
            setIn[b] = c != b && smallOption(c) &&
                       std::abs(boxes[b].box.width - boxes[c].box.width) <= kSameWidth * wider;
        }
    }
    if (std::none_of(setIn.begin(), setIn.end(), [](bool v) { return v; })) {
        return;
    }

    // The text written again left to right: a box takes the place of what
    // was read over it, or goes before the first character right of it.
    const double stepColumns = cropColumnOfStep(crop.size(), line, 1) - cropColumnOfStep(crop.size(), line, 0);
    std::string text;
    std::vector<CtcCharacter> placed;
    std::vector<bool> written(boxes.size(), false);
    const auto writeBox = [&](std::size_t b, int64_t step) {
        if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
        placed.push_back({text.size(), step});
        text += boxes[b].marked ? "☑" : "□";
        written[b] = true;
    };
    const auto stepOf = [&](const cv::Rect& box) {
        return stepColumns > 0.0 ? static_cast<int64_t>((box.x + 0.5 * box.width) / stepColumns) : 0;
    };
    for (std::size_t k = 0; k < characters.size(); ++k) {
        bool replaced = false;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (!setIn[b] || written[b]) {
                continue;
            }
            if (over[b].empty() && boxes[b].box.x + boxes[b].box.width <= characters[k].column) {
                writeBox(b, stepOf(boxes[b].box));
            } else if (!over[b].empty() && over[b].front() == k) {
                writeBox(b, characters[k].step);
            }
        }
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            replaced = replaced || (setIn[b] && std::find(over[b].begin(), over[b].end(), k) != over[b].end());
        }
        if (!replaced) {
            placed.push_back({text.size(), characters[k].step});
            text += reading(characters[k]);
        }
    }
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (setIn[b] && !written[b]) {
            writeBox(b, stepOf(boxes[b].box));
        }
    }
    if (line.text.empty()) {
        line.confidence = kBoxOnlyConfidence;
        line.rejectReason.clear();
    }
    line.text = std::move(text);
    line.characters = std::move(placed);
}

} // namespace doc::convert
