#include "doc-convert-core/converter/columned_lines.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/table/table_region_raster.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace doc::convert {

namespace {

constexpr double kSharedHeight = 0.5;  // of the lower line's height: one baseline
constexpr double kEdgeSlack = 0.6;     // of a line's height: right edges of one column of figures
constexpr double kEvenStep = 1.3;      // of the run's closest step: still the next item, not a gap
constexpr double kFirstStep = 4.0;     // of a line's height: the farthest the second row may stand
constexpr int kMinRows = 2;
constexpr int kMinEntries = 3; // dated entries ending in a name, on no common edge
constexpr int kFewestMeeting = 3; // entries meeting the paper before their names, where some have none
constexpr double kFigureGap = 0.55;  // of a line's height: paper between two figures, not round a decimal point
constexpr double kFlushGap = 0.4;    // of a line's height: paper between columns set flush against it, past a word space
constexpr double kLetterSpace = 0.25; // of a line's height: paper between one word's letters, short of a word space
constexpr double kSpeckRows = 0.2;   // of the rows at most inked in a gutter
constexpr double kRuleLetters = 2.0; // of a line's height: a stroke across that long is a rule
constexpr double kRowInset = 0.1;    // of a row's height, off its top and foot
constexpr double kInkShare = 0.55;   // of the paper's grey round it: ink, not a shadow's edge
constexpr double kSpeckSide = 0.08;  // of a line's height: grain, smaller than a decimal point
constexpr double kRuleDown = 0.8;     // of the table's height inked down one pixel column: a rule
constexpr double kStrokeShare = 0.1; // of a row's height inked down one pixel column: a letter's stroke

struct PrintedRow {
    std::vector<const OcrLine*> members; // left to right
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;
    double height = 0.0; // the lowest line's

    double centre() const { return (top + bottom) / 2.0; }
};

bool isAsciiAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80;
}

// A word less the signs and marks round it: a currency sign, a sign, a
// speck the recogniser read as "±" or "'".
std::string_view withoutMarks(std::string_view word)
{
    while (!word.empty() && !isAsciiAlnum(word.front())) {
        word.remove_prefix(1);
    }
    while (!word.empty() && !isAsciiAlnum(word.back())) {
        word.remove_suffix(1);
    }
    return word;
}

struct Figure {
    bool figure = false;
    bool fraction = false; // "25.48": an amount, not a count or a page number
};

// Whether the word is a carton's measure: figures joined by "x" or "×"
// ("52x38x34").
bool isMeasure(std::string_view word)
{
    constexpr std::string_view kTimes = "\u00D7";
    int figures = 0;
    bool digit = false;
    for (std::size_t at = 0; at < word.size();) {
        if (std::isdigit(static_cast<unsigned char>(word[at])) != 0 || (digit && word[at] == '.')) {
            figures += digit ? 0 : 1;
            digit = true;
            ++at;
        } else if (digit && (word[at] == 'x' || word[at] == 'X' || word[at] == '*')) {
            digit = false;
            ++at;
        } else if (digit && word.substr(at, kTimes.size()) == kTimes) {
            digit = false;
            at += kTimes.size();
        } else {
            return false;
        }
    }
    return digit && figures >= 2;
}

// The last word of a row read as a figure: digits with group marks, a
// decimal part, a currency sign before them; or a measure.
Figure figureOf(std::string_view word)
{
    word = withoutMarks(word);
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word.front())) == 0 ||
        std::isdigit(static_cast<unsigned char>(word.back())) == 0) {
        return {};
    }
    if (isMeasure(word)) {
        return {true, false};
    }
    if (!std::all_of(word.begin(), word.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == ','; })) {
        return {};
    }
    const std::size_t mark = word.find_last_of(".,");
    const std::size_t decimals = mark == std::string_view::npos ? 0 : word.size() - mark - 1;
    return {true, decimals == 1 || decimals == 2};
}

// Whether a minus sign at `at` opens an amount set apart from the word it
// follows: the recogniser reads the column gap before a negative figure as
// nothing ("pcs-3.75-22.50"). A code's hyphen ("TN-2420", "CN-02") is
// followed by no decimal part, a date's ("2026-12-18") by none either.
bool opensNegativeAmount(std::string_view text, std::size_t at)
{
    if (at == 0 || text[at] != '-' || !isAsciiAlnum(text[at - 1])) {
        return false;
    }
    std::size_t end = at + 1;
    while (end < text.size() && (isAsciiAlnum(text[end]) || text[end] == '.' || text[end] == ',')) {
        ++end;
    }
    return figureOf(text.substr(at + 1, end - at - 1)).fraction;
}

// The words of a line, parted at white space, at a "±" (a speck between
// two figures the recogniser reads as one: "5±71.95±359.7") and before a
// negative amount run into the word before it.
std::vector<std::string_view> tokens(std::string_view text)
{
    constexpr std::string_view kSpeck = "\u00B1";
    const auto parts = [&](std::size_t at) {
        return std::isspace(static_cast<unsigned char>(text[at])) != 0 || text.substr(at, kSpeck.size()) == kSpeck;
    };
    const auto stride = [&](std::size_t at) { return text.substr(at, kSpeck.size()) == kSpeck ? kSpeck.size() : 1; };
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && parts(i)) {
            i += stride(i);
        }
        std::size_t end = i;
        while (end < text.size() && !parts(end) && (end == i || !opensNegativeAmount(text, end))) {
            ++end;
        }
        if (end > i) {
            out.push_back(text.substr(i, end - i));
        }
        i = end;
    }
    return out;
}

std::vector<PrintedRow> printedRows(const std::vector<OcrLine>& lines)
{
    std::vector<const OcrLine*> sorted;
    for (const OcrLine& line : lines) {
        if (hasSize(lineBox(line)) && !tokens(line.text).empty()) {
            sorted.push_back(&line);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const OcrLine* a, const OcrLine* b) {
        return 2.0 * a->y + a->height < 2.0 * b->y + b->height;
    });
    std::vector<PrintedRow> rows;
    for (const OcrLine* line : sorted) {
        // A line shares a baseline with any line of the row, not only its
        // first: a photograph's rows rise across the page, the name at the
        // left lower than the amounts at the right.
        const auto sharesBaseline = [&](const OcrLine* member) {
            const double shared =
                std::min(line->y + line->height, member->y + member->height) - std::max(line->y, member->y);
            return shared >= kSharedHeight * std::min(line->height, member->height);
        };
        if (!rows.empty() && std::any_of(rows.back().members.begin(), rows.back().members.end(), sharesBaseline)) {
            rows.back().members.push_back(line);
            continue;
        }
        rows.push_back({{line}});
    }
    for (PrintedRow& row : rows) {
        std::stable_sort(row.members.begin(), row.members.end(),
                         [](const OcrLine* a, const OcrLine* b) { return a->x < b->x; });
        row.top = row.members.front()->y;
        row.bottom = row.top;
        row.left = row.members.front()->x;
        row.right = row.left;
        row.height = row.members.front()->height;
        for (const OcrLine* line : row.members) {
            row.top = std::min(row.top, line->y);
            row.bottom = std::max(row.bottom, line->y + line->height);
            row.right = std::max(row.right, line->x + line->width);
            row.height = std::min(row.height, line->height);
        }
    }
    return rows;
}

// A speck read as a mark ("±", "·", "'"): no letter or digit, and no
// ideograph (whose UTF-8 starts E3 to E9).
bool isOnlyMarks(std::string_view word)
{
    return std::none_of(word.begin(), word.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return isAsciiAlnum(c) || (byte >= 0xE3 && byte <= 0xE9);
    });
}

// A letter or an ideograph in the word: a name's, not a figure's.
bool holdsLetters(std::string_view word)
{
    return std::any_of(word.begin(), word.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x80 && std::isalpha(byte) != 0) || (byte >= 0xE3 && byte <= 0xE9);
    });
}

// The row's words, less what is only marks.
std::vector<std::string_view> wordsOf(const PrintedRow& row)
{
    std::vector<std::string_view> words;
    for (const OcrLine* line : row.members) {
        for (const std::string_view word : tokens(line->text)) {
            if (!isOnlyMarks(word)) {
                words.push_back(word);
            }
        }
    }
    return words;
}

// A name and figures after it: the row's last word is a figure, and
// something stands before it, in a line of its own or in the same line.
bool isItemRow(const PrintedRow& row)
{
    const std::vector<std::string_view> words = wordsOf(row);
    return !words.empty() && figureOf(words.back()).figure && (row.members.size() >= 2 || words.size() >= 3);
}

// A date as a statement's or a folio's entry opens with it: day, month and
// year, or year, month and day, in figures parted by "/", "-" or ".".
bool isDate(std::string_view word)
{
    std::vector<std::size_t> parts{0};
    char mark = 0;
    for (const char c : word) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            ++parts.back();
        } else if ((c == '/' || c == '-' || c == '.') && (mark == 0 || c == mark) && parts.back() > 0) {
            mark = c;
            parts.push_back(0);
        } else {
            return false;
        }
    }
    if (parts.size() != 3 || parts.back() == 0) {
        return false;
    }
    const bool dayFirst = parts[0] <= 2 && parts[1] <= 2 && (parts[2] == 2 || parts[2] == 4);
    const bool yearFirst = parts[0] == 4 && parts[1] <= 2 && parts[2] <= 2;
    return dayFirst || yearFirst;
}

// An English month's name, whole or cut to three letters ("Dec", "Sept").
bool isMonthName(std::string_view word)
{
    constexpr std::string_view kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};
    if (word.ends_with('.') || word.ends_with(',')) {
        word.remove_suffix(1);
    }
    if (word.size() < 3) {
        return false;
    }
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return std::any_of(std::begin(kMonths), std::end(kMonths), [&](std::string_view month) {
        return month.starts_with(lower) && (lower.size() == 3 || lower == "sept" || lower == month);
    });
}

bool isDigits(std::string_view word, std::size_t least, std::size_t most)
{
    return word.size() >= least && word.size() <= most && std::all_of(word.begin(), word.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// A date with its month spelled: "08 Dec 2026", "December 8, 2026".
bool isSpelledDate(std::string_view first, std::string_view second, std::string_view third)
{
    if (first.ends_with(',')) {
        first.remove_suffix(1);
    }
    if (second.ends_with(',')) {
        second.remove_suffix(1);
    }
    return isDigits(third, 4, 4) &&
           ((isDigits(first, 1, 2) && isMonthName(second)) || (isMonthName(first) && isDigits(second, 1, 2)));
}

// A row that opens with a date: a statement's or a folio's entry. The
// recogniser may read no space between the date and a Chinese summary
// after it ("2026-10-02工资").
bool opensWithDate(const PrintedRow& row)
{
    const std::vector<std::string_view> words = wordsOf(row);
    if (words.empty()) {
        return false;
    }
    const std::size_t end = words.front().find_first_not_of("0123456789/-.");
    const bool fused = end != std::string_view::npos && end > 0 && isDate(words.front().substr(0, end)) &&
                       static_cast<unsigned char>(words.front()[end]) >= 0xE3;
    return isDate(words.front()) || fused || (words.size() >= 3 && isSpelledDate(words[0], words[1], words[2]));
}

// A statement's entry ending in the other party's name: a date, and an
// amount after it, wherever the row ends.
bool isDatedEntry(const PrintedRow& row)
{
    if (!opensWithDate(row)) {
        return false;
    }
    const std::vector<std::string_view> words = wordsOf(row);
    return std::any_of(words.begin() + 1, words.end(), [](std::string_view word) { return figureOf(word).fraction; });
}

// How many figures a figure word holds: the recogniser reads figures set a
// figure's width apart as one word ("126.7426.74" for "1 26.74 26.74"),
// whose decimal points, one an amount, are not a thousands grouping's.
std::size_t figuresIn(std::string_view word)
{
    if (!figureOf(word).figure) {
        return 0;
    }
    word = withoutMarks(word);
    std::size_t points = 0;
    bool grouping = true;
    std::size_t from = 0;
    for (std::size_t at = word.find('.'); at != std::string_view::npos; at = word.find('.', at + 1)) {
        grouping = grouping && (points == 0 ? at - from <= 3 && at > from : at - from == 3);
        ++points;
        from = at + 1;
    }
    grouping = grouping && word.size() - from == 3;
    return points >= 2 && !grouping ? points : 1;
}

// Whether an amount runs straight into a name of two ideographs or more
// ("8,500.00个人所得税": the recogniser reads no space before Chinese), not
// into a unit ("25.00元").
bool runsIntoName(std::string_view word)
{
    if (!figureOf(word).fraction) {
        return false;
    }
    const std::size_t last = word.find_last_of("0123456789");
    std::size_t ideographs = 0;
    for (std::size_t at = last + 1; at < word.size(); ++at) {
        const auto byte = static_cast<unsigned char>(word[at]);
        ideographs += byte >= 0xE3 && byte <= 0xE9 ? 1 : 0;
    }
    return ideographs >= 2;
}

// How many figures end the row (a receipt's item has its count, price and
// amount, a total only its sum), and whether one of them is an amount.
struct TrailingFigures {
    std::size_t count = 0;
    bool amount = false;
};

TrailingFigures trailingFigures(const PrintedRow& row)
{
    const std::vector<std::string_view> words = wordsOf(row);
    TrailingFigures trailing;
    for (std::size_t k = words.size(); k-- > 0;) {
        const std::size_t figures = figuresIn(words[k]);
        if (figures == 0 || runsIntoName(words[k])) {
            break;
        }
        trailing.count += figures;
        trailing.amount = trailing.amount || figureOf(words[k]).fraction;
    }
    return trailing;
}

// Two items side by side, each a name and its amount ("Bonus 250.00
// Student loan 64.00": a payslip's earnings beside its deductions): an
// amount within the row, a name after it, and the row's last word an
// amount too.
bool holdsTwoItems(const PrintedRow& row)
{
    const std::vector<std::string_view> words = wordsOf(row);
    if (words.size() < 3 || !figureOf(words.back()).fraction || !holdsLetters(words.front())) {
        return false;
    }
    for (std::size_t k = 1; k + 1 < words.size(); ++k) {
        const bool nameAfter = k + 2 < words.size() && figureOf(words[k]).fraction && holdsLetters(words[k + 1]);
        if (nameAfter || runsIntoName(words[k])) {
            return true;
        }
    }
    return false;
}

// Where the row was read a word space apart between a figure and a word
// ("200 pcs", "24 ea": a count right-set against its column's edge and a
// unit set from the next one's): the page x of each space, within a word
// run as far along its box as its letters, or between two runs.
std::vector<double> unitSpacesOf(const PrintedRow& row)
{
    std::vector<OcrWord> runs;
    for (const OcrLine* line : row.members) {
        if (line->words.empty()) {
            runs.push_back(lineAsWord(*line));
        }
        runs.insert(runs.end(), line->words.begin(), line->words.end());
    }
    std::stable_sort(runs.begin(), runs.end(), [](const OcrWord& a, const OcrWord& b) { return a.x < b.x; });
    const auto unitAfter = [](std::string_view before, std::string_view after) {
        return figureOf(before).figure && holdsLetters(after) && !figureOf(after).figure;
    };
    std::vector<double> spaces;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::string_view text = runs[k].text;
        std::vector<std::size_t> starts; // each character's first byte
        for (std::size_t at = 0; at < text.size();) {
            starts.push_back(at);
            at += std::max<std::size_t>(1, utf8Length(static_cast<unsigned char>(text[at])));
        }
        const double advance = runs[k].width / static_cast<double>(std::max<std::size_t>(1, starts.size()));
        for (std::size_t c = 1; c + 1 < starts.size(); ++c) {
            if (text[starts[c]] != ' ') {
                continue;
            }
            const std::vector<std::string_view> before = tokens(text.substr(0, starts[c]));
            const std::vector<std::string_view> after = tokens(text.substr(starts[c]));
            if (!before.empty() && !after.empty() && unitAfter(before.back(), after.front())) {
                spaces.push_back(runs[k].x + (static_cast<double>(c) + 0.5) * advance);
            }
        }
        if (k + 1 < runs.size()) {
            const std::vector<std::string_view> before = tokens(text);
            const std::vector<std::string_view> after = tokens(runs[k + 1].text);
            if (!before.empty() && !after.empty() && unitAfter(before.back(), after.front())) {
                spaces.push_back((runs[k].x + runs[k].width + runs[k + 1].x) / 2.0);
            }
        }
    }
    return spaces;
}

Box boxOf(const PrintedRow& row)
{
    return {row.left, row.top, row.right - row.left, row.bottom - row.top};
}

} // namespace

std::vector<ColumnedLines> tablesOfColumnedLines(const std::vector<OcrLine>& lines)
{
    const std::vector<PrintedRow> rows = printedRows(lines);
    std::vector<ColumnedLines> tables;
    std::size_t first = 0;
    // Rows before this one are the tables' found so far: none is the head
    // of the next (a total read with the text beside it, then the totals
    // after it, were two tables sharing that row).
    std::size_t taken = 0;
    while (first < rows.size()) {
        if (!isItemRow(rows[first]) && !isDatedEntry(rows[first])) {
            ++first;
            continue;
        }
        double left = rows[first].left;
        const double right = rows[first].right;
        double slack = kEdgeSlack * rows[first].height;
        double closest = kFirstStep * rows[first].height;
        bool stepped = false;
        // Dated entries end on one of two edges: a statement's debits and
        // its credits; or, ending in the other party's name, on none.
        const bool dated = opensWithDate(rows[first]);
        const bool entries = !isItemRow(rows[first]);
        std::optional<double> otherEdge;
        std::size_t end = first + 1;
        for (; end < rows.size(); ++end) {
            const PrintedRow& row = rows[end];
            const double step = row.centre() - rows[end - 1].centre();
            // The name starts in the left half of the run: a figure alone
            // at the right is a total, not an item.
            const bool named = row.left <= left + 0.5 * (std::max(right, otherEdge.value_or(right)) - left);
            const bool onEdge = std::abs(row.right - right) <= slack;
            const bool onOtherEdge = !onEdge && dated && opensWithDate(row) &&
                                     (otherEdge ? std::abs(row.right - *otherEdge) <= slack
                                                : std::abs(row.right - right) > kFirstStep * row.height);
            const bool listed = entries ? isDatedEntry(row) : isItemRow(row) && (onEdge || onOtherEdge) && named;
            if (!listed || step > (stepped ? kEvenStep : 1.0) * closest) {
                break;
            }
            if (onOtherEdge && !otherEdge) {
                otherEdge = row.right;
            }
            closest = stepped ? std::min(closest, step) : step;
            stepped = true;
            left = std::min(left, row.left);
            slack = std::min(slack, kEdgeSlack * row.height);
        }
        ColumnedLines table;
        int split = 0;
        int columned = 0;
        bool allFigured = true; // every row ends in a count, a price and an amount
        int amounts = 0;
        int itemised = 0;
        int paired = 0;
        std::vector<double> heights;
        for (std::size_t r = first; r < end; ++r) {
            const PrintedRow& row = rows[r];
            const TrailingFigures trailing = trailingFigures(row);
            const std::size_t figures = trailing.count;
            if (row.members.size() >= 2) {
                ++split;
                ++columned;
                const OcrLine& name = *row.members.front();
                table.namesRight = std::max(table.namesRight, name.x + name.width);
            } else if (figures >= 2 && holdsLetters(wordsOf(row).front())) {
                // The detector joined the name to its figures, but the
                // words still show a name and the figures of an item (the
                // name's last digit may run into the count: "货物5 59.19").
                ++columned;
            }
            // A packing list's amounts (its weights) stand before the
            // cartons' measures.
            amounts += trailing.amount || entries ? 1 : 0;
            // A dated entry and its sum are an item too (a folio's charge).
            const bool twoItems = figures == 1 && holdsTwoItems(row);
            paired += twoItems ? 1 : 0;
            itemised += figures >= 2 || (figures == 1 && opensWithDate(row)) || twoItems || entries ? 1 : 0;
            allFigured = allFigured && figures >= 3;
            heights.push_back(row.height);
        }
        if (static_cast<int>(end - first) < (entries ? kMinEntries : kMinRows) || (split < 1 && !allFigured) ||
            columned < kMinRows ||
            amounts < kMinRows || itemised < kMinRows) {
            first = end;
            continue;
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        table.lineHeight = heights[heights.size() / 2];
        table.pairedItems = paired >= kMinRows;
        table.namedEntries = entries;
        // The heads: what stands within a step over the first row, when
        // one of its lines ends on the figures' edge.
        Box heads;
        for (std::size_t r = first; r-- > taken;) {
            if (rows[first].centre() - rows[r].centre() > kEvenStep * closest) {
                break;
            }
            uniteBox(heads, boxOf(rows[r]));
            // A head read as one line with the head of a column further
            // right ("Charges Credits") ends on the figures' edge in its word.
            const auto endsOnAnEdge = [&](double end) {
                return std::abs(end - right) <= slack || (otherEdge && std::abs(end - *otherEdge) <= slack);
            };
            const auto onTheEdge = [&](const OcrLine* line) {
                return endsOnAnEdge(line->x + line->width) ||
                       std::any_of(line->words.begin(), line->words.end(),
                                   [&](const OcrWord& word) { return endsOnAnEdge(word.x + word.width); });
            };
            table.headed |= std::any_of(rows[r].members.begin(), rows[r].members.end(), onTheEdge);
        }
        if (split < 1 && !table.headed) {
            // Rows no column gap parts are items only under their heads.
            first = end;
            continue;
        }
        if (table.headed) {
            table.rows.push_back(heads);
            table.unitSpaces.emplace_back();
        }
        for (std::size_t r = first; r < end; ++r) {
            table.rows.push_back(boxOf(rows[r]));
            table.unitSpaces.push_back(unitSpacesOf(rows[r]));
        }
        table.box = table.rows.front();
        for (const Box& row : table.rows) {
            uniteBox(table.box, row);
        }
        tables.push_back(std::move(table));
        first = end;
        taken = end;
    }
    return tables;
}

std::vector<Box> columnedLinesCells(const PageImage& page, const ColumnedLines& table)
{
    const TableRegionRaster raster = cropTableRegion(page, table.box);
    if (raster.rgb.empty() || table.rows.size() < 2) {
        return {};
    }
    // Ink against the paper round it: a photograph's shadow over a row is
    // paper, not a word closing the gutters.
    cv::Mat grey;
    cv::cvtColor(raster.rgb, grey, cv::COLOR_RGB2GRAY);
    const int reach = std::max(3, static_cast<int>(std::lround(table.lineHeight)));
    cv::Mat paper;
    cv::dilate(grey, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach, reach)));
    cv::Mat inked;
    cv::compare(grey, paper * kInkShare, inked, cv::CMP_LT);
    // A stroke down through the rows is a rule: a ruled table is read by
    // its rules.
    cv::Mat down;
    cv::reduce(inked / 255, down, 0, cv::REDUCE_SUM, CV_32S);
    for (int x = 0; x < down.cols; ++x) {
        if (down.at<int>(0, x) >= kRuleDown * inked.rows) {
            return {};
        }
    }
    // A dashed rule under the items is no word: strokes across several
    // letters' width are left out, and a row is read over the middle of
    // its line, clear of the rules a line's box can graze.
    cv::Mat rules;
    const int across = std::max(8, static_cast<int>(std::lround(kRuleLetters * table.lineHeight)));
    cv::morphologyEx(inked, rules, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(across, 1)));
    cv::Mat ink = inked & ~rules;
    // A photograph's grain leaves specks over the paper.
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int marks = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    const double speck = kSpeckSide * table.lineHeight;
    std::vector<bool> grain(static_cast<std::size_t>(marks), false);
    for (int m = 1; m < marks; ++m) {
        grain[static_cast<std::size_t>(m)] = stats.at<int>(m, cv::CC_STAT_AREA) < speck * speck;
    }
    for (int y = 0; y < ink.rows; ++y) {
        for (int x = 0; x < ink.cols; ++x) {
            if (grain[static_cast<std::size_t>(labels.at<int>(y, x))]) {
                ink.at<std::uint8_t>(y, x) = 0;
            }
        }
    }
    const auto rowSpan = [&](const Box& row) {
        const double inset = kRowInset * row.height;
        const int top = std::clamp(static_cast<int>(std::floor(row.y + inset)) - raster.top, 0, ink.rows - 1);
        const int bottom =
            std::clamp(static_cast<int>(std::ceil(boxBottom(row) - inset)) - raster.top, top + 1, ink.rows);
        return cv::Range(top, bottom);
    };
    const auto band = [&](const Box& row) {
        const auto [top, bottom] = rowSpan(row);
        // A column of a word's letters holds a stroke; a photograph's
        // grain leaves a pixel or two.
        cv::Mat counts;
        cv::reduce(ink.rowRange(top, bottom) / 255, counts, 0, cv::REDUCE_SUM, CV_32S);
        const int least = std::max(2, static_cast<int>(std::lround(kStrokeShare * (bottom - top))));
        cv::Mat columns = cv::Mat::zeros(1, ink.cols, CV_8U);
        for (int x = 0; x < ink.cols; ++x) {
            columns.at<std::uint8_t>(0, x) = counts.at<int>(0, x) >= least ? 255 : 0;
        }
        return columns;
    };
    const std::size_t under = table.headed ? 1 : 0;
    // Each row's inked pixel columns, the heads' first.
    std::vector<cv::Mat> bands;
    for (const Box& row : table.rows) {
        bands.push_back(band(row));
    }
    std::vector<int> occupied(static_cast<std::size_t>(ink.cols), 0);
    for (std::size_t r = under; r < table.rows.size(); ++r) {
        for (int x = 0; x < ink.cols; ++x) {
            occupied[static_cast<std::size_t>(x)] += bands[r].at<std::uint8_t>(0, x) != 0 ? 1 : 0;
        }
    }
    const cv::Mat head = table.headed ? bands.front() : cv::Mat::zeros(1, ink.cols, CV_8U);
    // A speck of a scan in one row of five does not close a gutter.
    const double allowed = kSpeckRows * static_cast<double>(table.rows.size() - under);
    const int namesEnd = static_cast<int>(std::lround(table.namesRight)) - raster.left;
    const int narrowest = std::max(2, static_cast<int>(std::lround(kFigureGap * table.lineHeight)));
    const int flushNarrowest = std::max(2, static_cast<int>(std::lround(kFlushGap * table.lineHeight)));
    const double letterSpace = kLetterSpace * table.lineHeight;
    // The paper the heads leave between their own letters, as their median
    // gap narrower than a letter space shows it.
    const double headLetterGap = [&] {
        std::vector<int> gaps;
        for (int at = 0; at < head.cols;) {
            if (head.at<std::uint8_t>(0, at) != 0) {
                ++at;
                continue;
            }
            const int start = at;
            while (at < head.cols && head.at<std::uint8_t>(0, at) == 0) {
                ++at;
            }
            if (start > 0 && at < head.cols && at - start < letterSpace) {
                gaps.push_back(at - start);
            }
        }
        if (gaps.empty()) {
            return 0.0;
        }
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        return static_cast<double>(gaps[gaps.size() / 2]);
    }();
    // Whether the rows under the heads have ink within `reach` either side
    // of the paper [from, to): a column's figures set flush against it and
    // the next column's words flush from it. With `blankSide`, a row with
    // nothing on one side of it (an entry with no other party's name) is
    // left out, three rows at least meeting it.
    const auto metOnBothSides = [&](int from, int to, int reach, bool blankSide) {
        const int leftFrom = std::max(0, from - reach);
        const int rightTo = std::min(ink.cols, to + reach);
        if (leftFrom >= from || to >= rightTo) {
            return false;
        }
        int meeting = 0;
        for (std::size_t r = under; r < table.rows.size(); ++r) {
            const bool before = cv::countNonZero(bands[r].colRange(leftFrom, from)) > 0;
            const bool after = cv::countNonZero(bands[r].colRange(to, rightTo)) > 0;
            if (before && after) {
                ++meeting;
            } else if (!blankSide || before == (cv::countNonZero(bands[r].colRange(to, ink.cols)) > 0)) {
                return false;
            }
        }
        return !blankSide || meeting >= kFewestMeeting;
    };
    const int letterReach = std::max(1, static_cast<int>(std::ceil(letterSpace)));
    // Whether every row under the heads was read a space apart between a
    // figure and a word within a letter space of the paper [from, to).
    const auto unitsPastGutter = [&](int from, int to) {
        if (table.unitSpaces.size() != table.rows.size()) {
            return false;
        }
        for (std::size_t r = under; r < table.rows.size(); ++r) {
            const std::vector<double>& spaces = table.unitSpaces[r];
            if (std::none_of(spaces.begin(), spaces.end(), [&](double at) {
                    return at >= raster.left + from - letterSpace && at <= raster.left + to + letterSpace;
                })) {
                return false;
            }
        }
        return true;
    };
    // A hyphen is too thin to count as a letter's stroke down its pixel
    // columns: the paper round it in a code set down a column of rows
    // ("XS2611-012") is no gutter. A run of marks across a third of the
    // paper or more, in more rows than a speck's allowance, joins its sides;
    // a leader's dots each cover less.
    const auto joinedAcross = [&](int from, int to) {
        int joined = 0;
        for (std::size_t r = under; r < table.rows.size(); ++r) {
            cv::Mat marked;
            cv::reduce(ink(rowSpan(table.rows[r]), cv::Range(from, to)), marked, 0, cv::REDUCE_MAX);
            int run = 0;
            int longest = 0;
            for (int c = 0; c < marked.cols; ++c) {
                run = marked.at<std::uint8_t>(0, c) != 0 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            joined += 3 * longest >= to - from ? 1 : 0;
        }
        return joined > allowed;
    };
    std::vector<double> edges{table.box.x};
    int x = 0;
    while (x < ink.cols && occupied[static_cast<std::size_t>(x)] == 0) {
        ++x; // paper left of the names
    }
    for (; x < ink.cols; ++x) {
        if (occupied[static_cast<std::size_t>(x)] > allowed) {
            continue;
        }
        const int from = x;
        while (x < ink.cols && occupied[static_cast<std::size_t>(x)] <= allowed) {
            ++x;
        }
        // The paper right of the table is no gutter; but a last column as
        // sparse as a speck's allowance (a folio's one credit), under a head
        // of its own, closes it where its figures start.
        if (x >= ink.cols && table.headed) {
            // Past the first paper a figure gap wide, where ink starts again.
            int paperFrom = from;
            int start = from;
            for (; start < ink.cols; ++start) {
                if (occupied[static_cast<std::size_t>(start)] != 0) {
                    if (start - paperFrom >= narrowest) {
                        break;
                    }
                    paperFrom = start + 1;
                }
            }
            const auto inked = std::count_if(occupied.begin() + std::min(start, ink.cols), occupied.end(),
                                             [](int rows) { return rows > 0; });
            if (start < ink.cols && static_cast<double>(inked) >= table.lineHeight &&
                cv::countNonZero(head.colRange(start, ink.cols)) > 0) {
                x = start;
            }
        }
        // Paper narrower than a figure gap parts columns only where both
        // meet it flush (below).
        const bool narrow = x - from < narrowest;
        if (x >= ink.cols || x - from < flushNarrowest || joinedAcross(from, x)) {
            continue;
        }
        // The edge lies in the paper the heads leave over the gutter,
        // nearest its middle; where that is a space between a head's
        // letters, in the widest paper instead, the space between two
        // heads (measured as far as it runs).
        const double middle = (from + x) / 2.0;
        double edge = middle;
        double nearest = -1.0;
        int nearestRun = 0;
        int widest = 0;
        double widestCentre = middle;
        for (int at = from; at < x;) {
            if (head.at<std::uint8_t>(0, at) != 0) {
                ++at;
                continue;
            }
            const int start = at;
            while (at < x && head.at<std::uint8_t>(0, at) == 0) {
                ++at;
            }
            // The heads' paper as wide as it runs, past the gutter too: a
            // head wider than its column's words reaches into the gutter.
            int first = start;
            while (first > 0 && head.at<std::uint8_t>(0, first - 1) == 0) {
                --first;
            }
            int last = at;
            while (last < head.cols && head.at<std::uint8_t>(0, last) == 0) {
                ++last;
            }
            // The edge keeps off the heads' letters by half a letter space
            // where the paper allows: a cell reaching to a letter takes in
            // its stem ("Qty 1" for "Qty" before "Unit").
            const double keepOff = std::min(0.5 * letterSpace, (at - 1 - start) / 2.0);
            const double inRun = std::clamp(std::ceil(middle - 0.5), start + keepOff, at - 1 - keepOff);
            if (nearest < 0.0 || std::abs(inRun - middle) < nearest) {
                nearest = std::abs(inRun - middle);
                edge = inRun;
                nearestRun = last - first;
            }
            if (last - first > widest) {
                widest = last - first;
                widestCentre = (start + at) / 2.0;
            }
        }
        const double nearestPaper = edge;
        if (nearestRun < narrowest) {
            edge = widestCentre;
        }
        // Heads stand over their own columns: one running over the whole
        // gap holds a figure's halves. Names' word spaces line up by
        // chance: a gutter among them parts a column only where it is a
        // line high wide and stands between two heads (a carton's
        // numbers before its goods), or where a head starts on the
        // gutter's far side, set flush with its column's words (a short
        // reference before its goods' names).
        const bool amongNames = x <= namesEnd;
        int headFrom = from;
        while (headFrom < head.cols && head.at<std::uint8_t>(0, headFrom) == 0) {
            ++headFrom;
        }
        const bool headOnFarSide = std::abs(headFrom - x) <= letterSpace;
        // Under heads, a gutter over which they leave no more than the
        // space between one head's letters lies inside that head's column:
        // a photograph's blur took the point of its few figures ("812." |
        // "40" under "Cre" | "dit"). A word space between them parts two
        // heads set close ("Qty Unit"); two set tight ("QtyUnit": a
        // right-aligned count's head against a left-aligned unit's) leave
        // less than that, but more than their own letters do, over a gutter
        // every row meets on both sides; or, a tail reaching for the next
        // letter ("yU"), less, where every row was read a space apart there
        // between its figure and a word (its unit).
        const bool met = metOnBothSides(from, x, letterReach, false);
        const bool headsSetTight = (widest > headLetterGap || unitsPastGutter(from, x)) && met;
        // Paper a figure gap wide that every row meets on both sides parts
        // two columns though their heads are set flush as one word
        // ("QtyUnit" over right-set counts and their units). So does such
        // paper only wider than a word space where the rows hold two items
        // side by side, between an amount and the next name
        // ("AmountDeductions"), or between a statement's balances and the
        // other parties' names, where an entry may have no name and on a
        // photograph the paper drifts across the rows by more than a
        // letter space.
        const bool itemsApart = (table.pairedItems && met) ||
                                (table.namedEntries && metOnBothSides(from, x, narrowest, true));
        if (narrow && !(table.headed && headsSetTight) && !itemsApart) {
            continue;
        }
        // Heads set as one word over two items side by side ("金额扣款项目")
        // leave no paper over the gutter, or only a pixel between two of
        // their letters, and maybe as much inside one ("扌" | "口"): where
        // every row meets the gutter (within a figure gap on a photograph),
        // the edge takes the paper nearest its middle, or the middle.
        const bool pairedUnderOneWord =
            table.pairedItems && (met || metOnBothSides(from, x, narrowest, false));
        if (pairedUnderOneWord && widest < letterSpace) {
            edge = nearestPaper;
        }
        const bool underOneHead = table.headed && widest < letterSpace && !headsSetTight && !itemsApart &&
                                  !pairedUnderOneWord && (narrow || !met);
        if ((widest > 0 || pairedUnderOneWord) && !underOneHead &&
            (!amongNames ||
             (table.headed && widest >= narrowest && (x - from >= table.lineHeight || headOnFarSide)))) {
            edges.push_back(raster.left + edge);
        }
    }
    edges.push_back(boxRight(table.box));
    if (edges.size() < 3) {
        return {};
    }
    std::vector<double> tops{table.box.y};
    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        tops.push_back((boxBottom(table.rows[r - 1]) + table.rows[r].y) / 2.0);
    }
    tops.push_back(boxBottom(table.box));
    std::vector<Box> cells;
    for (std::size_t r = 0; r + 1 < tops.size(); ++r) {
        for (std::size_t c = 0; c + 1 < edges.size(); ++c) {
            cells.push_back({edges[c], tops[r], edges[c + 1] - edges[c], tops[r + 1] - tops[r]});
        }
    }
    return cells;
}

} // namespace doc::convert
