#include "doc-convert-core/ocr/run_on_fields.h"

#include "doc-convert-core/ocr/ocr_line_order.h"

#include <algorithm>
#include <cctype>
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

// Whether the text opens with a label of a few words in Latin letters and
// its colon ("Port of Loading:", "Invoice No.:").
bool opensWithLatinLabel(std::string_view text)
{
    constexpr std::size_t kMostWords = 4;
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    std::size_t words = 0;
    for (std::size_t at = 0; at < text.size() && words < kMostWords;) {
        if (!letter(text[at])) {
            return false;
        }
        while (at < text.size() && (letter(text[at]) || text[at] == '.' || text[at] == '/')) {
            ++at;
        }
        ++words;
        if (at < text.size() && text[at] == ':') {
            return true;
        }
        if (at + 1 >= text.size() || text[at] != ' ') {
            return false;
        }
        ++at;
    }
    return false;
}

// Whether the text before `at` holds a field with its value, and the text
// from `at` opens with a label and its colon. The space the recogniser read
// in the gap before a label in Latin letters goes with the value before it.
bool startsNextField(std::string_view text, std::size_t at)
{
    std::string_view head = text.substr(0, at);
    const bool latin = opensWithLatinLabel(text.substr(at));
    while (latin && head.ends_with(' ')) {
        head.remove_suffix(1);
    }
    const std::vector<std::string_view> before = utf8CharacterViews(head);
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
    if (latin) {
        return true;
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
        // A space read in the gap is the gap.
        while (next < line.characters.size() && column(next) <= x && line.text[line.characters[next].offset] == ' ') {
            ++next;
        }
        if (next >= line.characters.size() || column(next) <= x) {
            continue;
        }
        const std::size_t at = line.characters[next].offset;
        if (at <= start || !startsNextField(std::string_view(line.text).substr(start), at - start)) {
            continue;
        }
        std::string_view part = std::string_view(line.text).substr(start, at - start);
        while (part.ends_with(' ')) {
            part.remove_suffix(1);
        }
        parts.push_back({std::string(part), from, static_cast<double>(gapFrom)});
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
