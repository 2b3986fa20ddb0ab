#include "doc-convert-core/ocr/run_on_fields.h"

#include "doc-convert-core/ocr/ocr_line_order.h"

#include <algorithm>
#include <string_view>

namespace doc::convert {

namespace {

constexpr double kFieldGap = 1.0;     // paper between two fields, in the text's height
constexpr std::size_t kShortestLabel = 2; // characters of a label before its colon
constexpr std::size_t kLongestLabel = 6;

bool isColon(std::string_view character)
{
    return character == "：" || character == ":";
}

// Whether the text before `at` holds a field with its value, and the text
// from `at` opens with a label and its colon.
bool startsNextField(std::string_view text, std::size_t at)
{
    const std::vector<std::string_view> before = utf8CharacterViews(text.substr(0, at));
    if (before.empty() || isColon(before.back()) || before.back() == " ") {
        return false;
    }
    bool field = false;
    for (std::size_t k = 0; k + 1 < before.size() && !field; ++k) {
        field = isColon(before[k]);
    }
    if (!field) {
        return false;
    }
    const std::vector<std::string_view> after = utf8CharacterViews(text.substr(at));
    for (std::size_t k = 0; k < after.size() && k <= kLongestLabel; ++k) {
        if (isColon(after[k])) {
            return k >= kShortestLabel;
        }
        if (after[k] != "、" && !isIdeograph(firstCodePoint(after[k]))) {
            return false;
        }
    }
    return false;
}

} // namespace

bool holdsTwoFields(std::string_view text)
{
    std::size_t colons = 0;
    for (const std::string_view character : utf8CharacterViews(text)) {
        colons += isColon(character) ? 1 : 0;
    }
    return colons >= 2;
}

std::vector<ReadingPart> partsAtFieldGaps(const cv::Mat& crop, const LineRecognition& line)
{
    if (!holdsTwoFields(line.text) || crop.empty() || crop.type() != CV_8UC3 || line.timeSteps < 1 ||
        line.characters.size() < 4) {
        return {};
    }
    const cv::Mat ink = cropInk(crop);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < ink.rows; ++y) {
        if (cv::countNonZero(ink.row(y)) > 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    const int height = bottom - top + 1;
    if (top < 0 || height < 4) {
        return {};
    }
    const cv::Mat rows = ink.rowRange(top, bottom + 1);
    std::vector<ReadingPart> parts;
    double from = 0.0;
    std::size_t start = 0;
    std::size_t next = 1; // the first character not yet past a gap
    for (int x = 0; x < ink.cols;) {
        if (cv::countNonZero(rows.col(x)) > 0) {
            ++x;
            continue;
        }
        const int gapFrom = x;
        while (x < ink.cols && cv::countNonZero(rows.col(x)) == 0) {
            ++x;
        }
        if (x - gapFrom < kFieldGap * height || gapFrom == 0 || x == ink.cols) {
            continue;
        }
        // The characters the recogniser emitted either side of the gap: one
        // it placed in the gap is no character to part at.
        const auto column = [&](std::size_t k) {
            return cropColumnOfStep(crop.size(), line, line.characters[k].step);
        };
        while (next < line.characters.size() && column(next) < gapFrom) {
            ++next;
        }
        if (next >= line.characters.size() || column(next) <= x) {
            continue;
        }
        const std::size_t at = line.characters[next].offset;
        if (at <= start || !startsNextField(std::string_view(line.text).substr(start), at - start)) {
            continue;
        }
        parts.push_back({line.text.substr(start, at - start), from, static_cast<double>(gapFrom)});
        start = at;
        from = x;
    }
    if (parts.empty()) {
        return {};
    }
    parts.push_back({line.text.substr(start), from, static_cast<double>(crop.cols)});
    return parts;
}

} // namespace doc::convert
