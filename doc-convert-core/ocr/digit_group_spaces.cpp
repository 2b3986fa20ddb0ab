#include "doc-convert-core/ocr/digit_group_spaces.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace doc::convert {

namespace {

constexpr std::size_t kShortestRun = 6; // a phone or account number's digits, not a date's
// A space between groups is two fifths of a digit's advance (a whole one in
// some Chinese faces), and the paper across it over two fifths of the
// digits' height; a serif face's "7" and a blur bring the step over it down
// to a quarter of an advance. Digits printed together stand within a
// seventh of an advance of their places.
constexpr double kGroupExcess = 0.22; // in the usual step
constexpr double kGroupPaper = 0.3;  // in the digits' height
constexpr double kDigitHeight = 0.5; // a glyph against the run's digits, at least
constexpr double kReach = 0.6;       // a digit's middle off its reading, in the read step
constexpr double kStepAgreement = 0.7;
// Digits fewer pixels tall than this stand a pixel's rounding off their
// places, as much as a narrow space is wide.
constexpr double kLeastPixels = 16.0;

// A glyph along the crop: columns with ink, paper on either side.
struct Glyph {
    int left = 0;
    int right = 0; // one past
    int top = 0;
    int foot = 0; // one past
    double middle() const { return (left + right) / 2.0; }
    int height() const { return foot - top; }
};

// A crop's ink: darker than the threshold that best parts its darkest
// channel in two. A grey scan's strokes are much lighter in their edges
// than in their cores; a fixed share of the paper's light keeps only the
// cores and parts every digit.
cv::Mat inkOf(const cv::Mat& crop)
{
    cv::Mat channels[3];
    cv::split(crop, channels);
    cv::Mat darkest = cv::min(cv::min(channels[0], channels[1]), channels[2]);
    cv::Mat ink;
    cv::threshold(darkest, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    return ink;
}

// The runs of inked columns of a crop's ink. A serif face's hairlines fade
// in a coarse scan and part a digit into pieces side by side or one over
// another; only paper down the whole crop stands between two glyphs.
std::vector<Glyph> glyphsOf(const cv::Mat& ink)
{
    std::vector<Glyph> glyphs;
    for (int x = 0; x < ink.cols; ++x) {
        int top = -1;
        int foot = -1;
        for (int y = 0; y < ink.rows; ++y) {
            if (ink.at<unsigned char>(y, x) != 0) {
                top = top < 0 ? y : top;
                foot = y + 1;
            }
        }
        if (top < 0) {
            continue;
        }
        if (!glyphs.empty() && glyphs.back().right == x) {
            Glyph& glyph = glyphs.back();
            glyph.right = x + 1;
            glyph.top = std::min(glyph.top, top);
            glyph.foot = std::max(glyph.foot, foot);
        } else {
            glyphs.push_back({x, x + 1, top, foot});
        }
    }
    return glyphs;
}

// Where spaces go in one run of digits (characters `first` to `end`, one
// past, read at `columns`; `ones` marks the "1"s): the indices of the
// characters that open a group.
std::vector<std::size_t> groupStarts(const std::vector<Glyph>& glyphs, const std::vector<double>& columns,
                                     const std::vector<bool>& ones, std::size_t first, std::size_t end)
{
    std::vector<double> readSteps;
    for (std::size_t k = first + 1; k < end; ++k) {
        readSteps.push_back(columns[k] - columns[k - 1]);
    }
    const double readStep = medianOf(std::move(readSteps), 0.0);
    if (!(readStep > 2.0)) {
        return {};
    }
    // The glyphs about the run's readings, specks of noise aside: one glyph
    // a digit, each about where it was read, or digits touch and their
    // middles say nothing.
    const double reach = kReach * readStep;
    std::vector<Glyph> digits;
    std::vector<double> heights;
    for (const Glyph& glyph : glyphs) {
        if (glyph.middle() >= columns[first] - reach && glyph.middle() <= columns[end - 1] + reach) {
            digits.push_back(glyph);
            heights.push_back(glyph.height());
        }
    }
    const double height = medianOf(std::move(heights), 0.0);
    if (height < kLeastPixels) {
        return {};
    }
    std::erase_if(digits, [&](const Glyph& glyph) { return glyph.height() < kDigitHeight * height; });
    // A digit its faded hairlines parted side by side is joined again: two
    // pieces nearest the same reading, the closest first, while they fit in
    // one digit's advance.
    const auto nearestReading = [&](const Glyph& glyph) {
        std::size_t nearest = first;
        for (std::size_t k = first + 1; k < end; ++k) {
            nearest = std::abs(columns[k] - glyph.middle()) < std::abs(columns[nearest] - glyph.middle()) ? k : nearest;
        }
        return nearest;
    };
    while (digits.size() > end - first) {
        std::size_t closest = digits.size();
        for (std::size_t k = 1; k < digits.size(); ++k) {
            if (digits[k].right - digits[k - 1].left <= readStep &&
                nearestReading(digits[k]) == nearestReading(digits[k - 1]) &&
                (closest == digits.size() ||
                 digits[k].left - digits[k - 1].right < digits[closest].left - digits[closest - 1].right)) {
                closest = k;
            }
        }
        if (closest == digits.size()) {
            return {};
        }
        Glyph& joined = digits[closest - 1];
        joined = {joined.left, digits[closest].right, std::min(joined.top, digits[closest].top),
                  std::max(joined.foot, digits[closest].foot)};
        digits.erase(digits.begin() + static_cast<std::ptrdiff_t>(closest));
    }
    if (digits.size() != end - first) {
        return {};
    }
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (std::abs(digits[k].middle() - columns[first + k]) > reach) {
            return {};
        }
    }
    // A "1" stands anywhere in its cell, face by face; the other digits'
    // middles say where the cells are.
    std::vector<std::size_t> placed;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (!ones[first + k]) {
            placed.push_back(k);
        }
    }
    std::vector<double> steps;
    for (std::size_t m = 1; m < placed.size(); ++m) {
        if (placed[m] == placed[m - 1] + 1) {
            steps.push_back(digits[placed[m]].middle() - digits[placed[m - 1]].middle());
        }
    }
    if (steps.size() < 3) {
        return {};
    }
    // The usual step agrees with the reading's, or the glyphs were not the
    // digits'.
    const double usual = medianOf(std::move(steps), 0.0);
    if (usual < kStepAgreement * readStep || usual * kStepAgreement > readStep) {
        return {};
    }
    const auto paper = [&](std::size_t k) { return digits[k + 1].left - digits[k].right; };
    std::vector<std::size_t> starts;
    for (std::size_t m = 1; m < placed.size(); ++m) {
        const std::size_t from = placed[m - 1];
        const std::size_t to = placed[m];
        const double excess = digits[to].middle() - digits[from].middle() - static_cast<double>(to - from) * usual;
        if (excess < kGroupExcess * usual) {
            continue;
        }
        // Across a "1" the space is where the most paper is.
        std::size_t widest = from;
        for (std::size_t k = from + 1; k < to; ++k) {
            widest = paper(k) > paper(widest) ? k : widest;
        }
        if (paper(widest) >= kGroupPaper * height) {
            starts.push_back(first + widest + 1);
        }
    }
    // Groups are the exception: a run spaced at every other digit has no
    // usual step to measure against.
    if (2 * starts.size() > digits.size() - 1) {
        return {};
    }
    return starts;
}

} // namespace

void restoreDigitGroupSpaces(const cv::Mat& crop, LineRecognition& line)
{
    const std::size_t n = line.characters.size();
    if (crop.empty() || crop.type() != CV_8UC3 || line.timeSteps < 1 || n < kShortestRun) {
        return;
    }
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t k = 0; k < n;) {
        if (!figureAt(line.text, line.characters[k].offset)) {
            ++k;
            continue;
        }
        std::size_t end = k + 1;
        while (end < n && figureAt(line.text, line.characters[end].offset) &&
               line.characters[end].offset == line.characters[end - 1].offset + 1) {
            ++end;
        }
        if (end - k >= kShortestRun) {
            runs.emplace_back(k, end);
        }
        k = end;
    }
    if (runs.empty()) {
        return;
    }
    std::vector<double> columns(n);
    std::vector<bool> ones(n);
    for (std::size_t k = 0; k < n; ++k) {
        columns[k] = cropColumnOfStep(crop.size(), line, line.characters[k].step);
        ones[k] = line.text[line.characters[k].offset] == '1';
    }
    const std::vector<Glyph> glyphs = glyphsOf(inkOf(crop));
    std::vector<std::size_t> starts;
    for (const auto& [first, end] : runs) {
        const std::vector<std::size_t> found = groupStarts(glyphs, columns, ones, first, end);
        starts.insert(starts.end(), found.begin(), found.end());
    }
    // From the line's end, so that the offsets before each space hold.
    std::sort(starts.begin(), starts.end(), std::greater<>());
    for (const std::size_t k : starts) {
        insertReadCharacter(line, k, " ", (line.characters[k - 1].step + line.characters[k].step) / 2);
    }
}

} // namespace doc::convert
