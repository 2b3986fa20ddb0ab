#include "doc-convert-core/ocr/amount_in_words.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace doc::convert {

namespace {

// The capital numerals and units, each three bytes of UTF-8 as 参 and 叁 are.
constexpr std::array<std::string_view, 20> kCapitals = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖",
                                                        "拾", "佰", "仟", "万", "亿", "圆", "元", "角", "分", "整"};
constexpr std::string_view kMisread = "参";
constexpr std::string_view kCross = "ⓧ";
constexpr std::size_t kLeastCapitals = 3;
constexpr std::string_view kThree = "叁";
constexpr std::size_t kCharBytes = 3;

bool capitalAt(const std::string& text, std::size_t at)
{
    if (at + kCharBytes > text.size()) {
        return false;
    }
    const std::string_view character(text.data() + at, kCharBytes);
    for (const std::string_view capital : kCapitals) {
        if (character == capital) {
            return true;
        }
    }
    return false;
}

bool unitAt(const std::string& text, std::size_t at)
{
    const std::string_view character(text.data() + at, kCharBytes);
    return character == "圆" || character == "元" || character == "角" || character == "分";
}

// What the recogniser reads for the circled cross it has no character for:
// a multiplication sign, a Greek letter, a mathematical sign, a circled
// figure. Letters, figures, ideographs and punctuation are the line's own.
bool readForCross(char32_t point)
{
    return point == 0xD7 || (point >= 0x370 && point <= 0x3FF) || (point >= 0x2190 && point <= 0x22FF) ||
           (point >= 0x2460 && point <= 0x24FF) || (point >= 0x25A0 && point <= 0x25FF);
}

// Where the first run from `from` of three capitals or more that holds a
// unit of money starts, or npos; `end` is set to where it ends.
std::size_t amountInCapitals(const std::string& text, std::size_t from, std::size_t* end)
{
    for (std::size_t at = from; at + kCharBytes <= text.size();) {
        if (!capitalAt(text, at)) {
            ++at;
            continue;
        }
        std::size_t past = at;
        bool unit = false;
        while (capitalAt(text, past)) {
            unit = unit || unitAt(text, past);
            past += kCharBytes;
        }
        if (unit && past - at >= kLeastCapitals * kCharBytes) {
            *end = past;
            return at;
        }
        at = past;
    }
    return std::string::npos;
}

// An invoice prints a circled cross just before its total in capitals; in
// its place the recogniser reads a symbol ("β", "≤", "⑧"), at times with a
// closing bracket after it ("×)", the circle's right side), which becomes
// the cross again. Only a symbol right before a run of capitals that holds
// a unit of money is taken for it.
void mendCrossBeforeAmount(std::string& text)
{
    for (std::size_t at = 0; at + kCharBytes <= text.size();) {
        std::size_t end = 0;
        at = amountInCapitals(text, at, &end);
        if (at == std::string::npos) {
            return;
        }
        std::size_t start = characterBefore(text, at);
        const std::string_view before = std::string_view(text).substr(start, at - start);
        const bool closed = start > 0 && (before == ")" || before == "）");
        if (closed) {
            start = characterBefore(text, start);
        }
        // A lone figure read for it ("8") stands at the text's start or
        // after the label; one run on from a word is the word's.
        const auto lone = [&]() {
            if (at - start != 1 || std::isdigit(static_cast<unsigned char>(text[start])) == 0) {
                return false;
            }
            if (start == 0) {
                return true;
            }
            const std::size_t previous = characterBefore(text, start);
            const std::string_view opener = std::string_view(text).substr(previous, start - previous);
            return opener == "）" || opener == ")" || opener == "：" || opener == ":" || opener == " ";
        };
        // A character and the circle's right side opening the text are
        // the circle whatever the character was read as ("区)").
        if (start < at && (readForCross(firstCodePoint(std::string_view(text).substr(start, at - start))) ||
                           lone() || (closed && start == 0))) {
            text.replace(start, at - start, kCross);
            end = end - (at - start) + kCross.size();
            // An opening bracket or a bar read before the cross alone at the
            // text's start is the cell's rule beside it ("(ⓧ壹万…").
            const std::string_view opener = std::string_view(text).substr(0, start);
            if (start > 0 && (opener == "(" || opener == "（" || opener == "[" || opener == "【" || opener == "|" ||
                              opener == "丨" || opener == "「")) {
                text.erase(0, start);
                end -= start;
            }
        }
        at = end;
    }
}

// The first column of a crop holding ink: pixels under half the paper's
// level in their darkest channel, two of them at least, and not ink down
// the crop's whole height (a rule beside the line, which a cell's crop takes in).
int firstInkColumn(const cv::Mat& crop)
{
    constexpr double kRuleHeight = 0.9;
    const cv::Mat ink = cropInk(crop);
    for (int x = 0; x < ink.cols; ++x) {
        const int dark = cv::countNonZero(ink.col(x));
        if (dark >= 2 && dark < kRuleHeight * ink.rows) {
            return x;
        }
    }
    return -1;
}

// 万 read as the like 方 between two capitals ("贰拾捌方捌佰"), 佰 as 伯
// ("捌伯玖") and 圆 as 圈 or 圖 ("肆圈贰角"): no amount in capitals holds
// 方, 伯, 圈 or 圖, and no word sets them between two of them.
void mendLookAlikeCapitals(std::string& text)
{
    static constexpr std::pair<std::string_view, std::string_view> kLookAlikes[] = {
        {"方", "万"}, {"伯", "佰"}, {"圈", "圆"}, {"圖", "圆"}};
    for (const auto& [read, capital] : kLookAlikes) {
        for (std::size_t at = text.find(read); at != std::string::npos; at = text.find(read, at + kCharBytes)) {
            if (at >= kCharBytes && capitalAt(text, at - kCharBytes) && capitalAt(text, at + kCharBytes)) {
                text.replace(at, kCharBytes, capital);
            }
        }
    }
}

// The brackets round "大写" and "小写" of a total's labels read as square
// ones ("（大写】", "【小写）"), or the opening one lost ("小写）￥64528.24"):
// no other text brackets those words, or closes a bracket after them that it
// never opened.
void mendBracketsOfTotalsLabels(std::string& text)
{
    static constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {
        {"【大写", "（大写"}, {"[大写", "（大写"}, {"大写】", "大写）"}, {"大写]", "大写）"},
        {"【小写", "（小写"}, {"[小写", "（小写"}, {"小写】", "小写）"}, {"小写]", "小写）"}};
    for (const auto& [read, label] : kBrackets) {
        for (std::size_t at = text.find(read); at != std::string::npos; at = text.find(read, at + label.size())) {
            text.replace(at, read.size(), label);
        }
    }
    static constexpr std::pair<std::string_view, std::string_view> kClosed[] = {
        {"大写）", "（"}, {"小写）", "（"}, {"大写)", "("}, {"小写)", "("}};
    for (const auto& [label, opener] : kClosed) {
        for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + label.size())) {
            const std::size_t before = characterBefore(text, at);
            const std::string_view previous = std::string_view(text).substr(before, at - before);
            if (at == 0 || (previous != "（" && previous != "(")) {
                text.insert(at, opener);
                at += opener.size();
            }
        }
    }
}

// A label of an amount, "金额（大写）" or "金额（元）", read with the right half
// of 额 again as 页 before the bracket ("合计金额页（大写）", "金额页（元）").
void mendLabelOfAmountInWords(std::string& text)
{
    mendBracketsOfTotalsLabels(text);
    for (const auto& [read, label] : {std::pair<std::string_view, std::string_view>{"额页（", "额（"},
                                      std::pair<std::string_view, std::string_view>{"额页(", "额("}}) {
        for (std::size_t at = text.find(read); at != std::string::npos; at = text.find(read, at + label.size())) {
            text.replace(at, read.size(), label);
        }
    }
}

void mendMisreadThree(std::string& text)
{
    std::size_t at = text.find(kMisread);
    if (at == std::string::npos) {
        return;
    }
    std::size_t capitals = 0;
    for (const std::string_view capital : kCapitals) {
        for (std::size_t k = text.find(capital); k != std::string::npos; k = text.find(capital, k + kCharBytes)) {
            ++capitals;
        }
    }
    if (capitals < kLeastCapitals) {
        return;
    }
    for (; at != std::string::npos; at = text.find(kMisread, at + kCharBytes)) {
        if ((at >= kCharBytes && capitalAt(text, at - kCharBytes)) || capitalAt(text, at + kCharBytes)) {
            text.replace(at, kCharBytes, kThree);
        }
    }
}

// Whether a letter the recogniser takes the yuan sign for ("Y", "V") stands
// at `sign` before an amount in figures with its two decimals, and where
// that amount ends.
bool signReadAsLetter(const std::string& text, std::size_t sign, std::size_t* amountEnd)
{
    if (sign >= text.size() || (text[sign] != 'Y' && text[sign] != 'V' && text[sign] != 'y')) {
        return false;
    }
    std::size_t end = sign + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
        ++end;
    }
    if (end == sign + 1 || end + 3 > text.size() || text[end] != '.' ||
        std::isdigit(static_cast<unsigned char>(text[end + 1])) == 0 ||
        std::isdigit(static_cast<unsigned char>(text[end + 2])) == 0) {
        return false;
    }
    *amountEnd = end + 3;
    return true;
}

// The total in figures after its label, "（小写）¥64528.24", read with the
// yuan sign as a letter ("Y", "V"): no letter opens an amount there. So is
// an amount that is all of its line, a total's cell ("V7375.71"): no word
// is a letter and a sum of money.
void mendSignAfterFiguresLabel(std::string& text)
{
    static constexpr std::string_view kSign = "\xEF\xBF\xA5";
    static constexpr std::string_view kLabels[] = {"小写）", "小写)"};
    for (const std::string_view label : kLabels) {
        for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
            std::size_t sign = at + label.size();
            while (sign < text.size() && (text[sign] == ' ' || text[sign] == ':')) {
                ++sign;
            }
            std::size_t end = 0;
            if (signReadAsLetter(text, sign, &end)) {
                text.replace(sign, 1, kSign);
            }
        }
    }
    std::size_t end = 0;
    if (signReadAsLetter(text, 0, &end) && end == text.size()) {
        text.replace(0, 1, kSign);
    }
}

} // namespace

void mendAmountInWords(std::string& text)
{
    mendSignAfterFiguresLabel(text);
    mendLabelOfAmountInWords(text);
    mendMisreadThree(text);
    mendLookAlikeCapitals(text);
    mendCrossBeforeAmount(text);
}

void restoreUnreadCrossBeforeAmount(const cv::Mat& crop, LineRecognition& line)
{
    constexpr double kUnread = 1.0; // paper and ink before the first capital, in the capitals' steps
    // Only an amount that opens the line: after a label, the gap to its
    // bracket or colon is as wide as the cross.
    std::size_t end = 0;
    if (amountInCapitals(line.text, 0, &end) != 0 || crop.empty() || crop.type() != CV_8UC3 || line.timeSteps < 1 ||
        line.characters.size() < kLeastCapitals || line.characters.front().offset != 0) {
        return;
    }
    // The capitals' step along the line, in the crop's columns.
    const auto column = [&](const CtcCharacter& c) { return cropColumnOfStep(crop.size(), line, c.step); };
    std::vector<double> steps;
    for (std::size_t k = 0; k + 1 < line.characters.size() && capitalAt(line.text, line.characters[k + 1].offset); ++k) {
        steps.push_back(column(line.characters[k + 1]) - column(line.characters[k]));
    }
    if (steps.size() + 1 < kLeastCapitals) {
        return;
    }
    const double step = medianOf(std::move(steps), 0.0);
    const int ink = firstInkColumn(crop);
    if (ink < 0 || column(line.characters.front()) - ink < kUnread * step) {
        return;
    }
    // The cross stands a capital's step before the first.
    insertReadCharacter(line, 0, kCross, std::max<int64_t>(0, 2 * line.characters[0].step - line.characters[1].step));
}

void mendYuanSignSpace(std::string& text)
{
    const auto figure = [&](std::size_t at) { return figureAt(text, at); };
    for (const std::string_view sign : {"\uFFE5 ", "\u00A5 "}) {
        for (std::size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + 1)) {
            if (figure(at + sign.size())) {
                text.erase(at + sign.size() - 1, 1);
            }
        }
    }
}

} // namespace doc::convert
