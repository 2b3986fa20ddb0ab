#include "doc-convert-core/ocr/ocr_line_order.h"

#include "doc-convert-core/core/tolerant_sort.h"
#include "doc-convert-core/ocr/amount_in_words.h"
#include "doc-convert-core/ocr/printed_labels.h"
#include "doc-convert-core/layout/box.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

namespace doc::convert {

bool figureAt(std::string_view text, std::size_t at)
{
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
}

namespace {

constexpr std::size_t kMaxSeamOverlapBytes = 8;
constexpr std::size_t kLongestCharacterBytes = 3; // of the characters a line reads, in UTF-8
constexpr double kSeamTouch = 0.5; // widest gap, in line heights, at which a seam can repeat

double centreY(const OcrLine& line)
{
    return line.y + line.height / 2.0;
}

double rightEdge(const OcrLine& line)
{
    return line.x + line.width;
}

double bottomEdge(const OcrLine& line)
{
    return line.y + line.height;
}

bool hasPositiveBox(const OcrLine& line)
{
    return line.width > 0.0 && line.height > 0.0;
}

bool containsColon(const std::string& text)
{
    return text.find(':') != std::string::npos || text.find("\xEF\xBC\x9A") != std::string::npos;
}

bool isAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

std::size_t ideographs(std::string_view text, std::string* kept)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(text[i]));
        if (const char32_t code = firstCodePoint(text.substr(i)); isIdeograph(code) && code != 0x4E28) {
            ++count;
            if (kept != nullptr) {
                *kept += text.substr(i, length);
            }
        }
        i += length;
    }
    return count;
}

std::size_t chineseDateEnd(std::string_view text, std::size_t at)
{
    const auto digits = [&](std::size_t from, std::size_t least, std::size_t most) {
        std::size_t end = from;
        while (end < text.size() && end - from < most && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
            ++end;
        }
        return end - from >= least ? end : std::string_view::npos;
    };
    at = digits(at, 4, 4);
    for (const std::string_view unit : {std::string_view("年"), std::string_view("月")}) {
        if (at == std::string_view::npos || !text.substr(at).starts_with(unit)) {
            return std::string_view::npos;
        }
        at = digits(at + unit.size(), 1, 2);
    }
    constexpr std::string_view kDay = "日";
    return at != std::string_view::npos && text.substr(at).starts_with(kDay) ? at + kDay.size()
                                                                             : std::string_view::npos;
}

std::size_t utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

OcrWord lineAsWord(const OcrLine& line)
{
    OcrWord word;
    word.text = line.text;
    word.x = line.x;
    word.y = line.y;
    word.width = line.width;
    word.height = line.height;
    word.quad = line.quad;
    word.confidence = line.confidence;
    return word;
}

bool wordsSpell(const OcrLine& line)
{
    std::string spelt;
    for (const OcrWord& word : line.words) {
        spelt += word.text;
    }
    std::string text = line.text;
    std::erase(spelt, ' ');
    std::erase(text, ' ');
    return spelt == text;
}

void respellWords(OcrLine& line)
{
    if (!wordsSpell(line)) {
        const TextStyle style = line.words.empty() ? OcrWord{}.style : line.words.front().style;
        line.words = {lineAsWord(line)};
        line.words.front().style = style;
    }
}

OcrLine wordAsLine(const OcrWord& word)
{
    OcrLine line;
    line.text = word.text;
    line.x = word.x;
    line.y = word.y;
    line.width = word.width;
    line.height = word.height;
    line.quad = word.quad;
    line.confidence = word.confidence;
    line.words = {word};
    return line;
}

std::size_t utf8Characters(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::size_t characterBefore(std::string_view text, std::size_t end)
{
    std::size_t at = end;
    while (at > 0 && end - at < 4) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            break;
        }
    }
    return at;
}

void mendMixedWidthDigits(std::string& text)
{
    // U+FF10..U+FF19: EF BC 90..99.
    const auto wide = [&](std::size_t at) {
        return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xEF &&
               static_cast<unsigned char>(text[at + 1]) == 0xBC && static_cast<unsigned char>(text[at + 2]) >= 0x90 &&
               static_cast<unsigned char>(text[at + 2]) <= 0x99;
    };
    const auto ascii = [&](std::size_t at) { return figureAt(text, at); };
    if (text.find("\xEF\xBC") == std::string::npos) {
        return;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (!wide(at)) {
            out += text[at++];
            continue;
        }
        // The run of full-width figures from here, and whether an ASCII
        // figure stands at either end of it.
        std::size_t end = at;
        while (wide(end)) {
            end += 3;
        }
        const bool before = !out.empty() && std::isdigit(static_cast<unsigned char>(out.back())) != 0;
        const bool mixed = before || ascii(end);
        for (std::size_t k = at; k < end; k += 3) {
            if (mixed) {
                out += static_cast<char>('0' + (static_cast<unsigned char>(text[k + 2]) - 0x90));
            } else {
                out.append(text, k, 3);
            }
        }
        at = end;
    }
    text = std::move(out);
}

void mendDegreeSign(std::string& text)
{
    constexpr std::string_view kReadTwice = "°℃";
    constexpr std::string_view kCelsius = "℃";
    for (std::size_t at = text.find(kReadTwice); at != std::string::npos; at = text.find(kReadTwice, at)) {
        text.replace(at, kReadTwice.size(), kCelsius);
    }
}

void mendOneReadAsDash(std::string& text)
{
    constexpr std::string_view kOrdinal = "第";
    for (const std::string_view dash : {"—", "―"}) {
        for (std::size_t at = text.find(dash); at != std::string::npos; at = text.find(dash, at + 1)) {
            const std::string_view before = std::string_view(text).substr(0, at);
            const std::string_view after = std::string_view(text).substr(at + dash.size());
            const bool ordinal = before.ends_with(kOrdinal) && !after.empty() && isIdeograph(firstCodePoint(after));
            if (ordinal || after.starts_with("、")) {
                text.replace(at, dash.size(), "一");
            }
        }
    }
}

namespace {

constexpr std::string_view kWideOpen = "\uFF08";
constexpr std::string_view kWideClose = "\uFF09";

// Whether the character ending at byte `end` of a UTF-8 text is an ideograph.
bool ideographEndsAt(std::string_view text, std::size_t end)
{
    if (end == 0 || end > text.size()) {
        return false;
    }
    const std::size_t start = characterBefore(text, end);
    return isIdeograph(firstCodePoint(text.substr(start, end - start)));
}

// Whether a text is one run of ideographs in brackets and nothing else
// ("(小写)"), at either width.
bool bracketsIdeographsAlone(std::string_view text)
{
    const std::vector<std::string_view> characters = utf8CharacterViews(text);
    if (characters.size() < 3 || (characters.front() != "(" && characters.front() != kWideOpen) ||
        (characters.back() != ")" && characters.back() != kWideClose)) {
        return false;
    }
    return std::all_of(characters.begin() + 1, characters.end() - 1,
                       [](std::string_view c) { return isIdeograph(firstCodePoint(c)); });
}

} // namespace

void mendCommaAfterIdeograph(std::string& text)
{
    if (!text.empty() && text.back() == ',' && ideographEndsAt(text, text.size() - 1)) {
        text.replace(text.size() - 1, 1, "\uFF0C");
    }
}

void mendSpaceAfterPauseMark(std::string& text)
{
    constexpr std::string_view kPause = "\u3001";
    for (std::size_t at = text.find(kPause); at != std::string::npos; at = text.find(kPause, at + 1)) {
        const std::size_t space = at + kPause.size();
        if (space + 1 < text.size() && text[space] == ' ' && text[space + 1] != ' ' &&
            isIdeograph(firstCodePoint(std::string_view(text).substr(space + 1)))) {
            text.erase(space, 1);
        }
    }
}

void mendFullWidthCommaInAmount(std::string& text)
{
    constexpr std::string_view kWide = "\uFF0C";
    if (text.find(kWide) == std::string::npos) {
        return;
    }
    const auto figure = [&](std::size_t at) { return figureAt(text, at); };
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!figure(start) || (start > 0 && figure(start - 1))) {
            continue;
        }
        // One to three figures, then groups of three after a mark of either
        // width, then the cents or "元".
        std::size_t at = start;
        while (figure(at)) {
            ++at;
        }
        if (at - start > 3) {
            continue;
        }
        std::vector<std::size_t> wide;
        for (;;) {
            const bool isWide = std::string_view(text).substr(at).starts_with(kWide);
            const std::size_t mark = isWide ? kWide.size() : (at < text.size() && text[at] == ',' ? 1 : 0);
            if (mark == 0 || !figure(at + mark) || !figure(at + mark + 1) || !figure(at + mark + 2) ||
                figure(at + mark + 3)) {
                break;
            }
            if (isWide) {
                wide.push_back(at);
            }
            at += mark + 3;
        }
        const bool cents = at + 1 < text.size() && text[at] == '.' && figure(at + 1);
        const bool yuan = std::string_view(text).substr(at).starts_with("元");
        if (wide.empty() || !(cents || yuan)) {
            continue;
        }
        // From the end, so that the offsets before each mark hold.
        for (auto mark = wide.rbegin(); mark != wide.rend(); ++mark) {
            text.replace(*mark, kWide.size(), ",");
        }
    }
}

void mendColonAfterIdeograph(std::string& text)
{
    constexpr std::string_view kFullWidth = "\uFF1A";
    for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1)) {
        if (!ideographEndsAt(text, at)) {
            continue;
        }
        // The space read after it is the rest of its full-width cell.
        const bool cellRest = at + 2 < text.size() && text[at + 1] == ' ' && text[at + 2] != ' ';
        text.replace(at, cellRest ? 2 : 1, kFullWidth);
        at += kFullWidth.size() - 1;
    }
}

void mendBracketsAfterIdeograph(std::string& text)
{
    // The length of the bracket at `at`, 0 for none.
    const auto bracketAt = [&](std::size_t at, char narrow, std::string_view wide) -> std::size_t {
        if (text[at] == narrow) {
            return 1;
        }
        return std::string_view(text).substr(at).starts_with(wide) ? wide.size() : 0;
    };
    const auto opensAt = [&](std::size_t at) { return bracketAt(at, '(', kWideOpen); };
    const auto closesAt = [&](std::size_t at) { return bracketAt(at, ')', kWideClose); };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t open = opensAt(at);
        if (open == 0) {
            continue;
        }
        const bool spaced = open == 1 && at >= 1 && text[at - 1] == ' ' && ideographEndsAt(text, at - 1);
        const bool alone = at == 0 && bracketsIdeographsAlone(text);
        if (!spaced && !alone && !ideographEndsAt(text, at)) {
            continue;
        }
        // Its closing bracket: the first one before another opens.
        std::size_t close = std::string::npos;
        for (std::size_t k = at + open; k < text.size() && opensAt(k) == 0; ++k) {
            if (closesAt(k) > 0) {
                close = k;
                break;
            }
        }
        const bool mixed = close != std::string::npos && (open == 1) != (closesAt(close) == 1);
        if (!spaced && !mixed && !alone) {
            continue;
        }
        if (close != std::string::npos && closesAt(close) == 1) {
            text.replace(close, 1, kWideClose);
        }
        if (spaced) {
            text.replace(at - 1, 2, kWideOpen);
            at = at - 1 + kWideOpen.size() - 1;
        } else if (open == 1) {
            text.replace(at, 1, kWideOpen);
            at += kWideOpen.size() - 1;
        }
    }
}

void mendDateBeforeTime(std::string& text)
{
    const auto figures = [&](std::size_t at, std::size_t count) {
        return at + count <= text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                        text.begin() + static_cast<std::ptrdiff_t>(at + count),
                                                        [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto number = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    // "2026-12-28" and "08:12": ten characters, then five.
    for (std::size_t at = 0; at + 15 <= text.size(); ++at) {
        const char mark = text[at + 4];
        if ((at > 0 && figures(at - 1, 1)) || !figures(at, 4) || (mark != '-' && mark != '/' && mark != '.') ||
            text[at + 7] != mark || !figures(at + 5, 2) || !figures(at + 8, 2) || !figures(at + 10, 2) ||
            text[at + 12] != ':' || !figures(at + 13, 2) || figures(at + 15, 1)) {
            continue;
        }
        const int month = number(at + 5);
        const int day = number(at + 8);
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && number(at + 10) <= 23 && number(at + 13) <= 59) {
            text.insert(at + 10, " ");
        }
    }
}

void mendEuroSign(std::string& text)
{
    constexpr std::string_view kElement = "\u2208";
    constexpr std::string_view kEuro = "\u20AC";
    const auto digit = [&](std::size_t at) { return figureAt(text, at); };
    const auto decimalMark = [&](std::size_t at) { return at < text.size() && (text[at] == '.' || text[at] == ','); };
    for (std::size_t at = text.find(kElement); at != std::string::npos; at = text.find(kElement, at + 1)) {
        // An amount's cents end right before it ("38,50 ∈") ...
        std::size_t end = at;
        if (end > 0 && text[end - 1] == ' ') {
            --end;
        }
        const bool after = end >= 4 && digit(end - 1) && digit(end - 2) && decimalMark(end - 3) && digit(end - 4);
        // ... or its figures, up to the cents, start right after it.
        std::size_t from = at + kElement.size();
        if (from < text.size() && text[from] == ' ') {
            ++from;
        }
        std::size_t last = from;
        while (digit(last) || decimalMark(last)) {
            ++last;
        }
        const bool before = digit(from) && last - from >= 4 && digit(last - 1) && digit(last - 2) && decimalMark(last - 3);
        if (after || before) {
            text.replace(at, kElement.size(), kEuro);
        }
    }
}

std::vector<std::string_view> utf8CharacterViews(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t length = std::min(text.size(), utf8Length(static_cast<unsigned char>(text.front())));
        out.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::pair<std::size_t, std::size_t> strokeMarks(std::string_view text)
{
    static const std::string_view strokes[] = {"-", "_", "=", "~", ".", "·", "一", "—", "–",
                                               "‐", "─", "━", "－", "＿", "＝", "…"};
    std::size_t marks = 0;
    std::size_t others = 0;
    while (!text.empty()) {
        const std::size_t length = std::min(text.size(), utf8Length(static_cast<unsigned char>(text.front())));
        const std::string_view mark = text.substr(0, length);
        text.remove_prefix(length);
        if (mark == " " || mark == "\t" || mark == "\n" || mark == "\u3000") {
            continue;
        }
        const bool stroke = std::find(std::begin(strokes), std::end(strokes), mark) != std::end(strokes);
        (stroke ? marks : others) += 1;
    }
    return {marks, others};
}

char32_t firstCodePoint(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = utf8Length(lead);
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length && k < text.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    }
    return code;
}

bool isIdeograph(char32_t code)
{
    return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
           (code >= 0xF900 && code <= 0xFAFF);
}

bool endsWithColon(std::string_view text)
{
    return text.ends_with(':') || text.ends_with("\xEF\xBC\x9A");
}

bool startsField(const std::string& text)
{
    return containsColon(text) && !startsWithClosingPunctuation(text);
}

bool fieldStandsApart(const OcrLine& text, const OcrLine& field, double gap, double height)
{
    return startsField(field.text) && utf8Characters(text.text) > 1 && gap > kFilledFieldReach * height;
}

bool isFieldAfterHeading(const OcrLine& heading, const OcrLine& field)
{
    // A lone character is none: a label's first character set apart, whose
    // box the detector grows most.
    constexpr double kHeadingOverField = 1.4;
    return startsField(field.text) && !startsField(heading.text) && utf8Characters(heading.text) > 1 &&
           heading.height > kHeadingOverField * field.height;
}

void dropStrokePieces(OcrLine& column)
{
    constexpr double kNarrowerThanItsColumn = 0.8;
    if (!isGlyphColumn(column) || column.words.size() < 3) {
        return;
    }
    double widest = 0.0;
    for (const OcrWord& character : column.words) {
        widest = std::max(widest, character.width);
    }
    const auto stroke = [&](const OcrWord& character) {
        return (character.text == "\u4E00" || character.text == "\u4E8C") &&
               character.width < kNarrowerThanItsColumn * widest;
    };
    std::erase_if(column.words, stroke);
    column.text.clear();
    for (const OcrWord& character : column.words) {
        column.text += character.text;
    }
}

bool isGlyphColumn(const OcrLine& line)
{
    if (line.words.size() < 2 || line.height <= 1.5 * line.width) {
        return false;
    }
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const OcrWord& above = line.words[i - 1];
        if (line.words[i].y < above.y + 0.5 * above.height) {
            return false;
        }
    }
    return true;
}

bool hasCellsEitherSide(const std::vector<OcrLine>& lines, std::size_t glyph,
                        const std::function<bool(std::size_t)>& apart)
{
    const OcrLine& cell = lines[glyph];
    bool left = false;
    bool right = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const OcrLine& other = lines[i];
        if (i == glyph || apart(i) || std::abs(centreY(other) - centreY(cell)) > 0.15 * cell.height) {
            continue;
        }
        left = left || rightEdge(other) <= cell.x;
        right = right || other.x >= rightEdge(cell);
    }
    return left && right;
}

void joinGlyphStacks(std::vector<OcrLine>& lines, const std::vector<int>& stacks)
{
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < lines.size() && i < stacks.size(); ++i) {
        if (stacks[i] >= 0) {
            if (static_cast<std::size_t>(stacks[i]) >= members.size()) {
                members.resize(static_cast<std::size_t>(stacks[i]) + 1);
            }
            members[static_cast<std::size_t>(stacks[i])].push_back(i);
        }
    }
    std::vector<bool> gone(lines.size(), false);
    for (std::vector<std::size_t>& stack : members) {
        if (stack.size() < 2) {
            continue;
        }
        // Ideographs alone, one to a character of the piece's height, whatever
        // of the box's rules the crop caught beside them ("方丨"): anything
        // else is not a label set down a column.
        std::vector<std::string> glyphs(stack.size());
        bool label = true;
        for (std::size_t k = 0; k < stack.size() && label; ++k) {
            const OcrLine& piece = lines[stack[k]];
            const double characters = piece.height / std::max(1.0, piece.width);
            const std::size_t count = ideographs(piece.text, &glyphs[k]);
            label = count >= 1 && static_cast<long>(count) <= std::max(1L, std::lround(characters));
        }
        // A column of one-character cells sits on its table's rows, where a
        // label's characters spread over its box meet the box's lines
        // anywhere.
        bool tableColumn = true;
        for (std::size_t k = 0; k < stack.size() && tableColumn; ++k) {
            tableColumn = hasCellsEitherSide(lines, stack[k], [&](std::size_t i) {
                return stacks.size() > i && stacks[i] == stacks[stack[k]];
            });
        }
        if (!label || tableColumn) {
            continue;
        }
        std::vector<std::size_t> order(stack.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            order[k] = k;
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return lines[stack[a]].y < lines[stack[b]].y;
        });
        OcrLine column;
        double right = 0.0;
        double bottom = 0.0;
        for (const std::size_t k : order) {
            OcrLine& glyph = lines[stack[k]];
            OcrWord word{glyphs[k], glyph.x, glyph.y, glyph.width, glyph.height, glyph.quad, glyph.confidence};
            if (column.words.empty()) {
                column.x = glyph.x;
                column.y = glyph.y;
                column.confidence = glyph.confidence;
            }
            column.x = std::min(column.x, glyph.x);
            right = std::max(right, glyph.x + glyph.width);
            bottom = std::max(bottom, glyph.y + glyph.height);
            column.confidence = std::min(column.confidence, glyph.confidence);
            column.text += glyphs[k];
            column.words.push_back(std::move(word));
            gone[stack[k]] = true;
        }
        column.width = right - column.x;
        column.height = bottom - column.y;
        column.quad = {{column.x, column.y},
                       {right, column.y},
                       {right, bottom},
                       {column.x, bottom}};
        mendColumnLabel(column);
        gone[stack[order.front()]] = false;
        lines[stack[order.front()]] = std::move(column);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!gone[i]) {
            if (kept != i) {
                lines[kept] = std::move(lines[i]);
            }
            ++kept;
        }
    }
    lines.resize(kept);
}

Box readingAnchor(const OcrLine& line)
{
    if (isGlyphColumn(line)) {
        const OcrWord& first = line.words.front();
        return {first.x, first.y, first.width, first.height};
    }
    return {line.x, line.y, line.width, line.height};
}

bool ocrLineReadingOrderLess(const OcrLine& a, const OcrLine& b)
{
    return boxReadingOrderLess(readingAnchor(a), readingAnchor(b));
}

void sortOcrLinesByReadingOrder(std::vector<OcrLine>::iterator begin, std::vector<OcrLine>::iterator end)
{
    tolerantStableSort(begin, end, ocrLineReadingOrderLess);
}

bool startsWithClosingPunctuation(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case ')':
    case ',':
    case ':':
    case ';':
    case ']':
        return true;
    default:
        break;
    }
    for (const char* mark : {"\xEF\xBC\x8C", "\xEF\xBC\x9B", "\xEF\xBC\x9A", "\xEF\xBC\x89", "\xE3\x80\x81"}) {
        if (startsWith(text, mark)) {
            return true;
        }
    }
    return false;
}

bool startsWithClosingPunctuation(const OcrLine& line)
{
    return startsWithClosingPunctuation(line.text);
}

namespace {

// A label's box that reaches over the first figures of its value reads
// them twice, once after the colon ("机器编号：9" and "949444121731"): the
// few letters or figures after the last colon go when the value starts
// with them and its box starts under them.
constexpr std::size_t kMostLabelOverreach = 3;

void dropValuesStartFromLabel(std::string& label, const OcrLine& labelLine, const OcrLine& value)
{
    const std::size_t ascii = label.rfind(':');
    const std::size_t wide = label.rfind("\xEF\xBC\x9A");
    const std::size_t colonEnd = ascii != std::string::npos && (wide == std::string::npos || ascii > wide) ? ascii + 1
                                 : wide != std::string::npos                                             ? wide + 3
                                                                                                         : std::string::npos;
    if (colonEnd == std::string::npos || colonEnd == label.size() || label.size() - colonEnd > kMostLabelOverreach ||
        value.text.size() <= label.size() - colonEnd || !hasPositiveBox(labelLine) || !hasPositiveBox(value)) {
        return;
    }
    const std::string tail = label.substr(colonEnd);
    if (!std::all_of(tail.begin(), tail.end(), isAsciiAlphanumeric) || !value.text.starts_with(tail)) {
        return;
    }
    const double letter = value.width / static_cast<double>(value.text.size());
    if (rightEdge(labelLine) - value.x >= 0.5 * letter * static_cast<double>(tail.size())) {
        label.resize(colonEnd);
    }
}

// Two boxes the detector drew over one line of words can both take the
// letters where they overlap: the first ends on the start of the second's
// first word, read as a word of its own ("Shipping a" and "and handling").
// That word goes when the second box's text begins with it and the box
// begins where it stands, half a letter either way: the same ink read
// twice. A longer word ending in the second text's first letters ("abcdef"
// and "efgh") is a word the line has, and stays.
void dropWordReadTwice(std::string& text, const OcrLine& line, const OcrLine& next)
{
    const std::size_t space = text.rfind(' ');
    if (space == std::string::npos || space + 1 == text.size() || !hasPositiveBox(line) || !hasPositiveBox(next) ||
        next.x >= rightEdge(line)) {
        return;
    }
    const std::string_view word = std::string_view(text).substr(space + 1);
    if (!std::all_of(word.begin(), word.end(), isAsciiAlphanumeric) || !next.text.starts_with(word)) {
        return;
    }
    const double letter = line.width / static_cast<double>(utf8Characters(line.text));
    const double wordStart = rightEdge(line) - letter * static_cast<double>(word.size());
    if (std::abs(next.x - wordStart) <= 0.5 * letter) {
        text.resize(space);
    }
}

// A label's box that reaches over the first stroke of the next box's first
// ideograph reads that stroke as a thin mark ("开户行及账号：「" beside
// "中国建设银行…"): the mark goes when it stands inside the next box, the
// same ink read twice. A bracket before letters, or one short of the next
// box, is the line's own.
constexpr double kMarkInsideNext = 0.25; // of a letter's width: how far inside the next box the mark's place lies

void dropStrokeOfNextGlyph(std::string& text, const OcrLine& line, const OcrLine& next)
{
    if (!hasPositiveBox(line) || !hasPositiveBox(next) || next.text.empty() ||
        static_cast<unsigned char>(next.text.front()) < 0x80 || next.x >= rightEdge(line)) {
        return;
    }
    const double letter = line.width / static_cast<double>(std::max<std::size_t>(1, utf8Characters(line.text)));
    const bool inside = next.x < rightEdge(line) - kMarkInsideNext * letter;
    for (const std::string_view mark : kUprightStrokeMarks) {
        if (text.size() > mark.size() && std::string_view(text).ends_with(mark)) {
            if (inside) {
                text.resize(text.size() - mark.size());
            }
            return;
        }
    }
    // So is a lone figure or letter after the label's colon ("开户行及账号：3"
    // beside "交通银行…"): the value opens with the ideograph it was read from.
    if (inside && text.size() >= 2 && isAsciiAlphanumeric(text.back()) &&
        endsWithColon(std::string_view(text).substr(0, text.size() - 1))) {
        text.pop_back();
    }
}

} // namespace

std::size_t seamRepeatBytes(std::string_view left, std::string_view right, std::size_t most)
{
    for (std::size_t overlap = std::min({most, left.size(), right.size()}); overlap > 0; --overlap) {
        if (left.ends_with(right.substr(0, overlap))) {
            return overlap;
        }
    }
    return 0;
}

void joinOcrLineInto(OcrLine& last, OcrLine&& piece)
{
    const std::string read = last.text;
    dropValuesStartFromLabel(last.text, last, piece);
    dropWordReadTwice(last.text, last, piece);
    dropStrokeOfNextGlyph(last.text, last, piece);
    // The words are what Word sets: what the seam's mends take from the
    // text goes from them too, or "送货日期：2" is set before "2026年…".
    const std::string_view dropped = std::string_view(read).substr(last.text.size());
    if (!dropped.empty() && !last.words.empty() && last.words.back().text.ends_with(dropped)) {
        last.words.back().text.resize(last.words.back().text.size() - dropped.size());
        if (last.words.back().text.empty()) {
            last.words.pop_back();
        }
    }
    // Only a colon at the seam takes the value straight after it: a colon
    // earlier in the line must not fuse the numbers of a row's later cells
    // ("五、38" and "1,284.17" into "五、381,284.17"). An opening bracket
    // stands a space apart too: a credit's "(194.70)" after its price, or
    // after a tax's rate ("GST 10%"); so does what follows a closing one
    // (a charge's "Freight (CIF Hamburg)" and its sum).
    const bool opening = !piece.text.empty() && (piece.text.front() == '(' || piece.text.front() == '[');
    const bool closed = !last.text.empty() && (last.text.back() == ')' || last.text.back() == ']');
    if (!last.text.empty() && !piece.text.empty() && !endsWithColon(last.text) &&
        !startsWithClosingPunctuation(piece.text) &&
        (isAsciiAlphanumeric(last.text.back()) || closed || (opening && last.text.back() == '%')) &&
        (isAsciiAlphanumeric(piece.text.front()) || opening)) {
        last.text += ' ';
    }

    // Neighbouring detections often repeat a few characters at their seam,
    // where they touch or overlap; pieces further apart repeating a word are
    // two words ("…发票" and "发票号码：…").
    const bool touching = !hasPositiveBox(last) || !hasPositiveBox(piece) ||
                          piece.x - rightEdge(last) <= kSeamTouch * std::min(last.height, piece.height);
    // Boxes overlapping by several characters' width read them both (a
    // declaration's "…真实有效" and "真实有效，如有虚假…"): the repeat may be
    // as long as the characters the overlap covers, and one more.
    std::size_t most = kMaxSeamOverlapBytes;
    if (hasPositiveBox(last) && hasPositiveBox(piece) && piece.x < rightEdge(last) && !last.text.empty()) {
        const double letter = last.width / static_cast<double>(utf8Characters(last.text));
        const double covered = std::ceil((rightEdge(last) - piece.x) / letter) + 1.0;
        most = std::max(most, kLongestCharacterBytes * static_cast<std::size_t>(covered));
    }
    const std::size_t overlap = touching ? seamRepeatBytes(last.text, piece.text, most) : 0;
    last.text.append(piece.text, overlap, std::string::npos);
    if (overlap > 0 && !piece.words.empty() &&
        piece.words.front().text.starts_with(std::string_view(piece.text).substr(0, overlap))) {
        piece.words.front().text.erase(0, overlap);
        if (piece.words.front().text.empty()) {
            piece.words.erase(piece.words.begin());
        }
    }
    // The pieces together can make up a misread amount neither held alone.
    mendAmountInWords(last.text);

    if (!hasPositiveBox(last)) {
        last.x = piece.x;
        last.y = piece.y;
        last.width = piece.width;
        last.height = piece.height;
    } else if (hasPositiveBox(piece)) {
        const double left = std::min(last.x, piece.x);
        const double top = std::min(last.y, piece.y);
        const double right = std::max(rightEdge(last), rightEdge(piece));
        const double bottom = std::max(bottomEdge(last), bottomEdge(piece));
        last.x = left;
        last.y = top;
        last.width = right - left;
        last.height = bottom - top;
    }
    last.quad = {{last.x, last.y},
                 {last.x + last.width, last.y},
                 {last.x + last.width, last.y + last.height},
                 {last.x, last.y + last.height}};

    if (last.confidence <= 0.0 || last.confidence > piece.confidence) {
        last.confidence = piece.confidence;
    }
    last.words.insert(last.words.end(), std::make_move_iterator(piece.words.begin()),
                      std::make_move_iterator(piece.words.end()));
    // A mend the words cannot follow: a misread amount's label made whole.
    respellWords(last);
}

void mergePhysicalLines(std::vector<OcrLine>& lines, double pageWidth)
{
    mergePhysicalLines(lines, pageWidth, {});
}

void mergePhysicalLines(std::vector<OcrLine>& lines, double pageWidth, const RuleBetween& ruledBetween)
{
    if (lines.size() < 2) {
        return;
    }
    sortOcrLinesByReadingOrder(lines.begin(), lines.end());

    std::vector<OcrLine> merged;
    merged.reserve(lines.size());
    for (OcrLine& piece : lines) {
        if (!hasPositiveBox(piece)) {
            continue;
        }
        if (merged.empty() || !hasPositiveBox(merged.back()) || isGlyphColumn(piece) || isGlyphColumn(merged.back())) {
            merged.push_back(std::move(piece));
            continue;
        }
        OcrLine& last = merged.back();
        const double hMin = std::max(1.0, std::min(last.height, piece.height));
        const double hMax = std::max(last.height, piece.height);
        const double overlap = std::max(0.0, std::min(bottomEdge(last), bottomEdge(piece)) - std::max(last.y, piece.y));
        const bool sameRow = std::abs(centreY(last) - centreY(piece)) <= 0.55 * hMin || overlap >= 0.35 * hMin;
        if (!sameRow) {
            merged.push_back(std::move(piece));
            continue;
        }

        const double gap = piece.x - rightEdge(last);
        const bool overlappingContinuation = gap < 0.0 && piece.x > last.x + 0.5 * hMin &&
                                             rightEdge(piece) > rightEdge(last) + 0.35 * hMax &&
                                             std::abs(gap) <= std::max(0.3 * last.width, 3.5 * hMax);
        if ((gap < -0.75 * hMax && !overlappingContinuation) || isFieldAfterHeading(last, piece)) {
            merged.push_back(std::move(piece));
            continue;
        }

        // A label and its value may stand far apart on the row; a field that
        // has its value takes only what continues it, as any line does, and
        // never the next field ("开票日期：2020年10月10日" and "机器编号：…").
        const bool labelLine = containsColon(last.text) && (pageWidth <= 1.0 || last.width <= 0.48 * pageWidth);
        bool join = false;
        if (labelLine && startsField(piece.text)) {
            join = overlappingContinuation;
        } else if (labelLine && endsWithColon(last.text)) {
            join = gap <= std::max(0.84 * pageWidth, 2.0 * hMax);
        } else if (startsWithClosingPunctuation(piece.text)) {
            join = gap <= std::max(0.78 * pageWidth, 2.0 * hMax);
        } else if (containsColon(last.text) && !endsWithColon(last.text)) {
            // A field with its value goes on over a word space, not over the
            // gap before the next item of its row ("填报日期：2026年07月15日"
            // and "单据及附件共 3 张").
            join = gap <= kFilledFieldReach * hMax || overlappingContinuation;
        } else if (fieldStandsApart(last, piece, gap, hMax)) {
            join = overlappingContinuation;
        } else {
            join = gap <= std::max(0.08 * pageWidth, 2.5 * hMax) || overlappingContinuation;
        }
        // A form's rule between them parts two boxes' texts.
        if (join && gap > 0.0 && ruledBetween && ruledBetween(last, piece)) {
            join = false;
        }
        if (join) {
            joinOcrLineInto(last, std::move(piece));
        } else {
            merged.push_back(std::move(piece));
        }
    }
    lines = std::move(merged);
}

} // namespace doc::convert
