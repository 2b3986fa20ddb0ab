#include "doc-convert-core/ocr/unread_asterisks.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

namespace doc::convert {

namespace {

// In the heights of the line's ideographs (their ink, top to foot).
constexpr double kMarkMost = 0.5;   // a star is under half an ideograph's height
constexpr double kMarkLeast = 0.15; // specks of a scan's noise are smaller
constexpr double kHigh = 0.45;      // its foot above this share of the ideographs' height
// In the ideographs' step along the line: the room a character read takes
// either side of its middle.
constexpr double kRoom = 0.6;
// Paper either side of a star, in the ideographs' height.
constexpr double kApart = 0.12;

bool ideographAt(const std::string& text, std::size_t offset)
{
    return offset < text.size() && isIdeograph(firstCodePoint(std::string_view(text).substr(offset)));
}

} // namespace

void restoreUnreadAsterisks(const cv::Mat& crop, LineRecognition& line)
{
    const std::size_t n = line.characters.size();
    if (crop.empty() || crop.type() != CV_8UC3 || line.timeSteps < 1 || n < 2) {
        return;
    }
    std::vector<double> columns(n);
    for (std::size_t k = 0; k < n; ++k) {
        columns[k] = cropColumnOfStep(crop.size(), line, line.characters[k].step);
    }
    std::vector<double> steps;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (ideographAt(line.text, line.characters[k].offset) && ideographAt(line.text, line.characters[k + 1].offset)) {
            steps.push_back(columns[k + 1] - columns[k]);
        }
    }
    if (steps.empty()) {
        return;
    }
    const double step = medianOf(std::move(steps), 0.0);
    if (!(step > 2.0)) {
        return;
    }
    const cv::Mat ink = cropInk(crop);
    // The ideographs' top and foot: of the ink about each one's middle.
    std::vector<double> tops;
    std::vector<double> feet;
    for (std::size_t k = 0; k < n; ++k) {
        if (!ideographAt(line.text, line.characters[k].offset)) {
            continue;
        }
        const int from = std::clamp(static_cast<int>(columns[k] - 0.3 * step), 0, ink.cols);
        const int to = std::clamp(static_cast<int>(columns[k] + 0.3 * step) + 1, 0, ink.cols);
        int top = -1;
        int foot = -1;
        for (int y = 0; y < ink.rows && from < to; ++y) {
            if (cv::countNonZero(ink(cv::Range(y, y + 1), cv::Range(from, to))) > 0) {
                top = top < 0 ? y : top;
                foot = y;
            }
        }
        if (top >= 0) {
            tops.push_back(top);
            feet.push_back(foot + 1);
        }
    }
    if (tops.empty()) {
        return;
    }
    const double top = medianOf(std::move(tops), 0.0);
    const double height = medianOf(std::move(feet), 0.0) - top;
    if (!(height > 4.0)) {
        return;
    }
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    // Where each star goes: before the character it stands in front of.
    std::vector<std::size_t> stars;
    for (int label = 1; label < count; ++label) {
        const int x = stats.at<int>(label, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(label, cv::CC_STAT_TOP);
        const int w = stats.at<int>(label, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        // As wide as tall, near enough: a stroke's sliver a blur parted from
        // its character is long and thin.
        if (w > kMarkMost * height || h > kMarkMost * height || std::max(w, h) < kMarkLeast * height ||
            std::max(w, h) > 2 * std::min(w, h) ||
            y + h > top + kHigh * height || y + h < top) {
            continue;
        }
        const double middle = x + w / 2.0;
        const std::size_t next = static_cast<std::size_t>(
            std::upper_bound(columns.begin(), columns.end(), middle) - columns.begin());
        if (next == n || !ideographAt(line.text, line.characters[next].offset) ||
            columns[next] - middle < kRoom * step || (next > 0 && middle - columns[next - 1] < kRoom * step)) {
            continue;
        }
        // Alone in its columns: no stroke of a character under it.
        const cv::Rect below(x, y + h, w, std::max(0, static_cast<int>(top + height) - (y + h)));
        if (below.height > 0 &&
            cv::countNonZero(ink(below & cv::Rect(0, 0, ink.cols, ink.rows))) > 0) {
            continue;
        }
        // Apart from the letters either side by paper: the dots of a radical
        // ("忄" of 恒, 性) stand as small and high, but close to its strokes.
        const int reach = static_cast<int>(std::ceil(kApart * height));
        const int bandTop = std::max(0, static_cast<int>(top));
        const int bandFoot = std::min(ink.rows, static_cast<int>(top + height) + 1);
        const auto inkedBeside = [&](int from, int to) {
            from = std::clamp(from, 0, ink.cols);
            to = std::clamp(to, 0, ink.cols);
            if (from >= to || bandTop >= bandFoot) {
                return false;
            }
            const cv::Mat part = labels(cv::Range(bandTop, bandFoot), cv::Range(from, to));
            return cv::countNonZero((part != 0) & (part != label)) > 0;
        };
        if (inkedBeside(x - reach, x) || inkedBeside(x + w, x + w + reach)) {
            continue;
        }
        stars.push_back(next);
    }
    // From the line's end, so that the offsets before each star hold.
    std::sort(stars.begin(), stars.end(), std::greater<>());
    stars.erase(std::unique(stars.begin(), stars.end()), stars.end()); // one star a room
    for (const std::size_t next : stars) {
        const int64_t before = next > 0 ? line.characters[next - 1].step : 0;
        insertReadCharacter(line, next, "*", (before + line.characters[next].step) / 2);
    }
}

} // namespace doc::convert
