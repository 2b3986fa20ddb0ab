#include "doc-convert-core/table/cell_marks.h"

#include "doc-convert-core/raster/page_pixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace doc::convert {

namespace {

// A mark is drawn in strokes, at most about twice as wide as it is high
// (a dash is flatter, a blot fuller); a radical sign's steep long arm
// leaves it as narrow as 0.4 of its height.
constexpr double kNarrowest = 0.4;  // width over height
constexpr double kWidest = 1.8;
constexpr double kFullest = 0.6;    // of its box inked
constexpr int kSmallest = 8;        // pixels high: less is a speck
constexpr double kPieceShare = 0.9; // of the ink in the one piece: a mark is one stroke or two crossed

// The ink of a piece, column by column: its top and foot rows.
struct Columns {
    std::vector<int> top;
    std::vector<int> foot;
};

Columns columnsOf(const cv::Mat& piece)
{
    Columns columns{std::vector<int>(static_cast<std::size_t>(piece.cols), -1),
                    std::vector<int>(static_cast<std::size_t>(piece.cols), -1)};
    for (int y = 0; y < piece.rows; ++y) {
        const auto* row = piece.ptr<std::uint8_t>(y);
        for (int x = 0; x < piece.cols; ++x) {
            if (row[x] != 0) {
                auto& top = columns.top[static_cast<std::size_t>(x)];
                top = top < 0 ? y : top;
                columns.foot[static_cast<std::size_t>(x)] = y;
            }
        }
    }
    return columns;
}

bool inkedIn(const cv::Mat& piece, double left, double top, double right, double bottom)
{
    const cv::Rect area(static_cast<int>(left * piece.cols), static_cast<int>(top * piece.rows),
                        std::max(1, static_cast<int>((right - left) * piece.cols)),
                        std::max(1, static_cast<int>((bottom - top) * piece.rows)));
    return cv::countNonZero(piece(area & cv::Rect(0, 0, piece.cols, piece.rows))) > 0;
}

// A tick: a short stroke from the left, starting below the top, down to
// its lowest point (left of the middle, or a little right of it for a
// radical sign's steep long arm), and a long one up from there to the top
// right, with paper under it.
bool isTick(const cv::Mat& piece)
{
    const int w = piece.cols;
    const int h = piece.rows;
    const Columns c = columnsOf(piece);
    const int lowest = h - 1 - std::max(1, h / 16);
    std::vector<int> vertex;
    for (int x = 0; x < w; ++x) {
        if (c.foot[static_cast<std::size_t>(x)] >= lowest) {
            vertex.push_back(x);
        }
    }
    if (vertex.empty()) {
        return false;
    }
    const int lowestAt = vertex[vertex.size() / 2];
    const double at = static_cast<double>(lowestAt) / w;
    // Over the lowest point stands no more than the strokes meeting there:
    // an "f" has its stem.
    if (at < 0.12 || at > 0.72 || c.top[static_cast<std::size_t>(lowestAt)] < 0.2 * h) {
        return false;
    }
    int leftTop = h;
    int rightTop = h;
    int rightFoot = 0;
    for (int x = 0; x < w; ++x) {
        const int top = c.top[static_cast<std::size_t>(x)];
        const int foot = c.foot[static_cast<std::size_t>(x)];
        if (top < 0) {
            continue;
        }
        if (x < 0.12 * w) {
            leftTop = std::min(leftTop, top);
        } else if (x > 0.8 * w) {
            rightTop = std::min(rightTop, top);
            rightFoot = std::max(rightFoot, foot);
        }
        // Right of the lowest point one stroke rises: never two arms' height.
        if (x > at * w + 0.2 * w && foot - top > 0.7 * h) {
            return false;
        }
    }
    return leftTop >= 0.25 * h && leftTop <= 0.65 * h && rightTop <= 0.2 * h && rightFoot <= 0.75 * h;
}

// The first inked column of the rows from `from` to `to` of the way down
// (the width where none is inked).
int leftEdgeOver(const cv::Mat& piece, double from, double to)
{
    int edge = piece.cols;
    const int last = std::clamp(static_cast<int>(to * (piece.rows - 1)), 0, piece.rows - 1);
    for (int y = std::clamp(static_cast<int>(from * (piece.rows - 1)), 0, piece.rows - 1); y <= last; ++y) {
        const auto* row = piece.ptr<std::uint8_t>(y);
        int x = 0;
        while (x < edge && row[x] == 0) {
            ++x;
        }
        edge = std::min(edge, x);
    }
    return edge;
}

// A cross: two strokes from corner to corner meeting in the middle, the
// middles of its sides paper, its left stroke drawing in from the top and
// the foot (an "8" whose light curves a scan lost keeps upright sides).
bool isCross(const cv::Mat& piece)
{
    const double inwards = 0.15 * piece.cols;
    if (leftEdgeOver(piece, 0.4, 0.4) - leftEdgeOver(piece, 0.0, 0.1) < inwards ||
        leftEdgeOver(piece, 0.6, 0.6) - leftEdgeOver(piece, 0.9, 1.0) < inwards) {
        return false;
    }
    const bool corners = inkedIn(piece, 0.0, 0.0, 0.25, 0.25) && inkedIn(piece, 0.75, 0.0, 1.0, 0.25) &&
                         inkedIn(piece, 0.0, 0.75, 0.25, 1.0) && inkedIn(piece, 0.75, 0.75, 1.0, 1.0);
    const bool sides = inkedIn(piece, 0.0, 0.4, 0.15, 0.6) || inkedIn(piece, 0.85, 0.4, 1.0, 0.6) ||
                       inkedIn(piece, 0.4, 0.0, 0.6, 0.15) || inkedIn(piece, 0.4, 0.85, 0.6, 1.0);
    return corners && !sides && inkedIn(piece, 0.35, 0.35, 0.65, 0.65);
}

// Whether paper lies closed in by the piece, more than a stroke's gap: an
// "8" or a "0", never a stroke or two crossed.
bool enclosesPaper(const cv::Mat& piece)
{
    constexpr double kHole = 0.03; // of the box
    cv::Mat paper;
    cv::copyMakeBorder(piece == 0, paper, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::floodFill(paper, cv::Point(0, 0), cv::Scalar(0));
    return cv::countNonZero(paper) > kHole * piece.total();
}

} // namespace

std::string_view handMarkOf(const cv::Mat& ink)
{
    if (ink.empty() || ink.type() != CV_8UC1) {
        return {};
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i) {
        if (largest == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA)) {
            largest = i;
        }
    }
    if (largest == 0) {
        return {};
    }
    // A photograph's grain leaves specks round the mark, and its blur bits
    // of the cell's rules further off: pieces of a tenth of its ink or
    // less, or clear of it, are none of it.
    const int area = stats.at<int>(largest, cv::CC_STAT_AREA);
    const cv::Rect box = componentBox(stats, largest);
    const int reach = box.height / 4;
    const cv::Rect near(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach);
    int total = 0;
    for (int i = 1; i < count; ++i) {
        const int piece = stats.at<int>(i, cv::CC_STAT_AREA);
        total += 10 * piece > area && !(componentBox(stats, i) & near).empty() ? piece : 0;
    }
    if (area < kPieceShare * total) {
        return {};
    }
    const double aspect = static_cast<double>(box.width) / box.height;
    const double fill = static_cast<double>(area) / box.area();
    if (box.height < kSmallest || aspect < kNarrowest || aspect > kWidest || fill > kFullest) {
        return {};
    }
    cv::Mat piece;
    cv::compare(labels(box), largest, piece, cv::CMP_EQ);
    if (enclosesPaper(piece)) {
        return {};
    }
    if (isTick(piece)) {
        return "\u221A";
    }
    if (isCross(piece)) {
        return "\u00D7";
    }
    return {};
}

} // namespace doc::convert
