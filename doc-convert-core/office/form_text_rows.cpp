#include "doc-convert-core/office/form_text_rows.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/ocr/printed_labels.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/table/turned_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace doc::convert {

namespace {

// Longer than any label of the forms met ("统一社会信用代码/纳税人识别号"),
// shorter than a sentence.
constexpr std::size_t kMaxLabelCodePoints = 20;
constexpr std::string_view kWideColon = "：";
constexpr std::string_view kIdeographicSpace = "\u3000";

std::string trimmed(std::string_view text)
{
    for (;;) {
        if (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
            text.remove_prefix(1);
        } else if (text.starts_with(kIdeographicSpace)) {
            text.remove_prefix(kIdeographicSpace.size());
        } else if (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
            text.remove_suffix(1);
        } else if (text.ends_with(kIdeographicSpace)) {
            text.remove_suffix(kIdeographicSpace.size());
        } else {
            return std::string(text);
        }
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool usableLabel(std::string_view label)
{
    static constexpr std::string_view kSentenceMarks[] = {"，", "。", "；", "！", "？", ",", ";", "!", "?"};
    if (label.empty() || utf8Characters(label) > kMaxLabelCodePoints) {
        return false;
    }
    return std::none_of(std::begin(kSentenceMarks), std::end(kSentenceMarks),
                        [&](std::string_view mark) { return label.find(mark) != std::string_view::npos; });
}

// The first colon that ends a label: its byte offset and length.
std::optional<std::pair<std::size_t, std::size_t>> labelColon(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i).starts_with(kWideColon)) {
            return std::pair{i, kWideColon.size()};
        }
        if (text[i] == ':' && !(i > 0 && i + 1 < text.size() && isDigit(text[i - 1]) && isDigit(text[i + 1]))) {
            return std::pair{i, std::size_t{1}};
        }
    }
    return std::nullopt;
}

constexpr std::string_view kCurrencySigns[] = {"¥", "￥", "$", "€"};

// The currency sign the text opens with, empty if none.
std::string_view currencySign(std::string_view text)
{
    for (const std::string_view sign : kCurrencySigns) {
        if (text.starts_with(sign)) {
            return sign;
        }
    }
    return {};
}

// A value that opens with a figure, a currency sign or the cross printed
// before an amount in words, so that a bracket inside a name ("北京(中国)有限
// 公司") ends no label.
bool opensWithFigure(std::string_view value)
{
    static constexpr std::string_view kCrosses[] = {"ⓧ", "⊗", "×"};
    return (!value.empty() && isDigit(value.front())) || !currencySign(value).empty() ||
           std::any_of(std::begin(kCrosses), std::end(kCrosses),
                       [&](std::string_view cross) { return value.starts_with(cross); });
}

std::optional<LabelledText> bracketedLabel(std::string_view text)
{
    static constexpr std::string_view kClosers[] = {"）", ")"};
    std::size_t close = std::string_view::npos;
    std::size_t closeLength = 0;
    for (const std::string_view closer : kClosers) {
        const std::size_t at = text.find(closer);
        if (at < close) {
            close = at;
            closeLength = closer.size();
        }
    }
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view label = text.substr(0, close + closeLength);
    const bool opened = label.find("（") != std::string_view::npos || label.find('(') != std::string_view::npos;
    const bool leading = label.starts_with("（") || label.starts_with("(");
    std::string value = trimmed(text.substr(close + closeLength));
    if (!opened || value.empty() || !usableLabel(label) || !(leading || opensWithFigure(value))) {
        return std::nullopt;
    }
    return LabelledText{std::string(label), std::move(value)};
}

// A label its options follow with the colon lost in the reading
// ("是否已婚□是 ☑否"): the options, from the first box on, are its value.
std::optional<LabelledText> optionsField(std::string_view text)
{
    static constexpr std::string_view kBoxes[] = {"□", "☑"};
    std::size_t first = std::string_view::npos;
    for (const std::string_view box : kBoxes) {
        first = std::min(first, text.find(box));
    }
    if (first == std::string_view::npos || first == 0) {
        return std::nullopt;
    }
    const std::string label = trimmed(text.substr(0, first));
    if (utf8Characters(label) < 2 || !usableLabel(label)) {
        return std::nullopt;
    }
    return LabelledText{label, trimmed(text.substr(first))};
}

std::optional<LabelledText> colonField(std::string_view text)
{
    const auto colon = labelColon(text);
    if (!colon) {
        return std::nullopt;
    }
    std::string label = trimmed(text.substr(0, colon->first));
    if (!usableLabel(label)) {
        return std::nullopt;
    }
    // The label's colon read twice ("联系电话：: 0949-…"): no value opens
    // with a colon.
    std::string_view value = text.substr(colon->first + colon->second);
    for (;;) {
        if (value.starts_with(':') || value.starts_with(' ')) {
            value.remove_prefix(1);
        } else if (value.starts_with(kWideColon)) {
            value.remove_prefix(kWideColon.size());
        } else {
            break;
        }
    }
    return LabelledText{std::move(label), trimmed(value)};
}

std::vector<std::string_view> spaceSeparated(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    const auto cut = [&](std::size_t end, std::size_t skip) {
        if (end > start) {
            tokens.push_back(text.substr(start, end - start));
        }
        start = end + skip;
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            cut(i, 1);
            i += 1;
        } else if (text.substr(i).starts_with(kIdeographicSpace)) {
            cut(i, kIdeographicSpace.size());
            i += kIdeographicSpace.size();
        } else {
            ++i;
        }
    }
    cut(text.size(), 0);
    return tokens;
}

// A value that is running text rather than a form's entry: a sentence in
// Chinese, or more words than a name or an address has ("pointer to the
// structure created." of a manual's parameter list). Figures are no words:
// a period's dates ("01 Nov 2026 to 30 Nov 2026") are a field's value.
bool readsAsSentence(std::string_view value)
{
    static constexpr std::string_view kMarks[] = {"，", "。", "；"};
    const std::vector<std::string_view> tokens = spaceSeparated(value);
    const auto word = [](std::string_view token) {
        return std::none_of(token.begin(), token.end(), [](char c) { return isDigit(c); });
    };
    const auto words = static_cast<std::size_t>(std::count_if(tokens.begin(), tokens.end(), word));
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](std::string_view mark) { return value.find(mark) != std::string_view::npos; }) ||
           words > 4 || (words >= 3 && value.ends_with('.'));
}

// A line that is a form's entry: a label, or a label with a short value.
bool isEntry(std::string_view line)
{
    const std::optional<LabelledText> field = splitField(std::string(line));
    return field && !readsAsSentence(field->value);
}

struct RowCells {
    std::vector<std::string> cells;
    std::vector<bool> labels;

    void add(std::string text, bool label)
    {
        if (!text.empty()) {
            cells.push_back(std::move(text));
            labels.push_back(label);
        }
    }

    // Labels with a value in the next cell that is no sentence.
    int fields() const
    {
        int count = 0;
        for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
            count += labels[i] && !labels[i + 1] && !readsAsSentence(cells[i + 1]) ? 1 : 0;
        }
        return count;
    }
};

// Where a value of figures and letters runs straight into a label in
// Chinese ("…ABCD2X统一社会信用代码/纳税人识别号：…"); a figure's unit or a
// date's last character stays with the figure ("2020年10月10日机器编号："),
// unless it leaves a label of one character ("…0611号码：").
std::size_t labelAfterFigures(std::string_view value)
{
    const auto colon = labelColon(value);
    if (!colon) {
        return std::string_view::npos;
    }
    std::size_t start = colon->first;
    while (start > 0 && (static_cast<unsigned char>(value[start - 1]) >= 0x80 || value[start - 1] == '/')) {
        --start;
    }
    if (start == 0 || std::isalnum(static_cast<unsigned char>(value[start - 1])) == 0) {
        return std::string_view::npos;
    }
    static constexpr std::string_view kFigureEnds[] = {"年", "月", "日", "号", "元", "角", "分", "张", "次", "个", "件"};
    for (const std::string_view end : kFigureEnds) {
        if (value.substr(start).starts_with(end) &&
            utf8Characters(value.substr(start + end.size(), colon->first - start - end.size())) >= 2) {
            start += end.size();
            break;
        }
    }
    return usableLabel(value.substr(start, colon->first - start)) ? start : std::string_view::npos;
}

// Where a date a value opens ends when words in Chinese follow it straight
// ("2026年07月15日单据及附件共3张": the next text of the row, set close);
// not where a range or a time goes on ("…日至…", "…日—2026年…", "…日 13:40"),
// a range's dash read as the numeral one before the next date's figures
// too ("…1日一2026年…").
std::size_t textAfterDate(std::string_view value)
{
    const std::size_t at = chineseDateEnd(value);
    if (at == std::string_view::npos) {
        return std::string_view::npos;
    }
    static constexpr std::string_view kRunsOn[] = {"至", "到", "起", "止", "—", "－", "–", "～", "〜"};
    const std::string_view rest = value.substr(at);
    if (rest.empty() || static_cast<unsigned char>(rest.front()) < 0x80 ||
        std::any_of(std::begin(kRunsOn), std::end(kRunsOn), [&](std::string_view on) { return rest.starts_with(on); })) {
        return std::string_view::npos;
    }
    constexpr std::string_view kOne = "一";
    if (rest.starts_with(kOne) && rest.size() > kOne.size() && isDigit(rest[kOne.size()])) {
        return std::string_view::npos;
    }
    return at;
}

// Where a label of several words before the colon at `at` opens: after the
// wide gap set between the fields ("China    Port of Loading: Ningbo"), read
// as two spaces or more; `at` where no such gap stands a few words (no
// figures) before it.
std::size_t labelWordsFrom(std::string_view value, std::size_t at)
{
    constexpr std::size_t kMostWordsBefore = 3;
    std::size_t gap = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < at; ++i) {
        if ((value[i] == ' ' && value[i + 1] == ' ') || value[i] == '\t') {
            gap = i;
        }
    }
    if (gap == std::string_view::npos) {
        return at;
    }
    std::size_t from = gap;
    while (from < at && (value[from] == ' ' || value[from] == '\t')) {
        ++from;
    }
    const std::string_view words = value.substr(from, at - from);
    if (words.empty() || trimmed(value.substr(0, gap)).empty() || spaceSeparated(words).size() > kMostWordsBefore ||
        std::any_of(words.begin(), words.end(), isDigit)) {
        return at;
    }
    return from;
}

// "No.", "No", "Nr." or "#": a label that is a number's, of what the word
// before it names.
bool namesANumber(std::string_view label)
{
    std::string lower;
    for (const char c : label) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower == "no." || lower == "no" || lower == "nr." || lower == "#";
}

// A word of letters opening with a capital ("Invoice", "PO").
bool capitalisedWord(std::string_view word)
{
    return !word.empty() && std::isupper(static_cast<unsigned char>(word.front())) &&
           std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// Where a further field starts inside a value: straight after its figures,
// or after a space ("王静洋 复核：赵霞伟"), its label's first words with it
// where a wide gap sets the field apart; or the text set straight after
// the date it opens with.
std::size_t nextFieldAt(std::string_view value)
{
    if (const std::size_t glued = labelAfterFigures(value); glued != std::string_view::npos) {
        return glued;
    }
    if (const std::size_t dated = textAfterDate(value); dated != std::string_view::npos) {
        return dated;
    }
    // A label in Chinese the recogniser read a space before its colon in
    // ("周建平 电话 :021-69571234").
    const auto chineseLabel = [](std::string_view token) {
        const std::vector<std::string_view> characters = utf8CharacterViews(token);
        return characters.size() >= 2 && characters.size() <= 6 &&
               std::all_of(characters.begin(), characters.end(),
                           [](std::string_view c) { return isIdeograph(firstCodePoint(c)); });
    };
    std::string_view before;
    for (const std::string_view token : spaceSeparated(value)) {
        const auto offset = [&](std::string_view t) { return static_cast<std::size_t>(t.data() - value.data()); };
        if (!before.empty() && (token.starts_with(':') || token.starts_with(kWideColon)) && chineseLabel(before)) {
            return offset(before);
        }
        if (const std::optional<LabelledText> field = colonField(token)) {
            const std::size_t at = offset(token);
            const std::size_t from = labelWordsFrom(value, at);
            if (from != at && colonField(value.substr(from))) {
                return from;
            }
            // A number's label names what it numbers in the word before it,
            // however narrow the gap ("… Co., Ltd. Invoice No.: EB-26-1204"),
            // and a label's word in lower case goes on the capitalised word
            // opening it ("… 31/12/2026 Pay date: 31/12/2026").
            const bool goesOn = namesANumber(field->label) ||
                                (!field->label.empty() && std::islower(static_cast<unsigned char>(field->label.front())));
            return !before.empty() && goesOn && capitalisedWord(before) ? offset(before) : at;
        }
        before = token;
    }
    return std::string_view::npos;
}

// A label's cell; a title read into the label beside it ("…普通发票发票号码"),
// with the label's colon or without, is a cell of its own before it, and
// the label an invoice prints is a label either way.
void addLabelCells(std::string_view label, bool labelled, RowCells& row)
{
    const std::size_t printed = trailingPrintedLabel(label);
    if (printed != std::string_view::npos) {
        row.add(trimmed(label.substr(0, printed)), false);
        row.add(std::string(label.substr(printed)), true);
    } else {
        row.add(std::string(label), labelled);
    }
}

// A line's cells: each field's label and value, and a further field the
// value runs into.
void addLineCells(std::string_view text, RowCells& row)
{
    const std::optional<LabelledText> field = splitField(std::string(text));
    // A title set a wide gap before a field, read as one line with it
    // ("Statement of Account  Period: …"), too long for a label: a cell of
    // its own before the field.
    if (const auto colon = labelColon(text); !field && colon) {
        const std::size_t from = labelWordsFrom(text, colon->first);
        if (from != colon->first && colonField(text.substr(from))) {
            addLabelCells(trimmed(text.substr(0, from)), false, row);
            addLineCells(text.substr(from), row);
            return;
        }
    }
    if (!field) {
        addLabelCells(trimmed(text), false, row);
        return;
    }
    addLabelCells(field->label, true, row);
    const std::string_view value = field->value;
    const std::size_t next = nextFieldAt(value);
    if (next == std::string_view::npos) {
        row.add(field->value, false);
        return;
    }
    row.add(trimmed(value.substr(0, next)), false);
    addLineCells(value.substr(next), row);
}

struct PlacedLine {
    double top = 0.0;
    double bottom = 0.0;
    double x = 0.0;
    double width = 0.0;
    std::string text;
};

// A Chinese character alone on a line, or two read together down the box: a
// fragment of a label printed one character a line. Two read side by side, a
// line half again as wide as it is high, are a label of their own ("合计"
// over "实收" over "找零" down a slip's totals). A stack read as one line is
// placed by its first character, a square.
bool isUprightFragment(const PlacedLine& line)
{
    const std::string text = trimmed(line.text);
    const std::size_t characters = utf8Characters(text);
    const bool across = line.width >= 1.5 * (line.bottom - line.top);
    return !text.empty() && (characters == 1 || (characters == 2 && !across)) &&
           std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A label printed one character a line down a narrow box ("购买方信息") is
// read as a stack of fragments, each directly under the one before: joined top
// to bottom, the label opens the row of its first fragment instead of leaving
// a character on a row of its own.
std::vector<PlacedLine> withUprightLabelsJoined(std::vector<PlacedLine> lines)
{
    std::vector<std::size_t> fragments;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isUprightFragment(lines[i])) {
            fragments.push_back(i);
        }
    }
    std::stable_sort(fragments.begin(), fragments.end(),
                     [&](std::size_t a, std::size_t b) { return lines[a].top < lines[b].top; });
    std::vector<bool> joined(lines.size(), false);
    for (std::size_t k = 0; k < fragments.size(); ++k) {
        PlacedLine& head = lines[fragments[k]];
        if (joined[fragments[k]]) {
            continue;
        }
        const PlacedLine* last = &head;
        for (std::size_t m = k + 1; m < fragments.size(); ++m) {
            const PlacedLine& next = lines[fragments[m]];
            const double height = last->bottom - last->top;
            const double centre = last->x + last->width / 2;
            const bool below = next.top > last->top && next.top - last->bottom <= height;
            const bool aligned = std::abs(next.x + next.width / 2 - centre) <= 0.5 * std::max(last->width, next.width);
            if (joined[fragments[m]] || !below || !aligned) {
                continue;
            }
            head.text = trimmed(head.text) + trimmed(next.text);
            joined[fragments[m]] = true;
            last = &next;
        }
    }
    std::vector<PlacedLine> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!joined[i]) {
            kept.push_back(std::move(lines[i]));
        }
    }
    return kept;
}

// A currency sign the text ends with, after a space or not ("1.487,00 €"),
// with that space; empty if none.
std::string_view trailingCurrencySign(std::string_view text)
{
    for (const std::string_view sign : kCurrencySigns) {
        if (text.size() > sign.size() && text.ends_with(sign)) {
            const std::size_t at = text.size() - sign.size();
            return text.substr(at > 0 && text[at - 1] == ' ' ? at - 1 : at);
        }
    }
    return {};
}

// A currency's code set before or after a sum, a space apart ("GBP
// 715.32", "1.487,00 EUR"): its length with the space, 0 when there is none.
std::size_t currencyCodeLength(std::string_view text, bool atEnd)
{
    constexpr std::string_view kCodes[] = {"GBP", "USD", "EUR", "CNY", "RMB", "HKD", "JPY", "AUD",
                                           "CAD", "CHF", "SGD", "NZD", "SEK", "NOK", "DKK", "MOP"};
    for (const std::string_view code : kCodes) {
        const std::size_t length = code.size() + 1;
        if (text.size() > length && (atEnd ? text.ends_with(code) && text[text.size() - length] == ' '
                                           : text.starts_with(code) && text[code.size()] == ' ')) {
            return length;
        }
    }
    return 0;
}

// "625.75", "¥1,140.23": a sum of money as a slip prints it, with its cents;
// a credit in brackets or after a minus ("(194.70)", "-22.40"); cents after
// a comma, the thousands parted by points, and the sign after the figures
// as European invoices print them ("1.487,00 €"); a currency's code before
// or after it ("GBP 715.32").
bool isAmount(std::string_view text)
{
    text.remove_prefix(currencyCodeLength(text, false));
    text.remove_suffix(currencyCodeLength(text, true));
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = text.substr(1, text.size() - 2);
    } else if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    text.remove_prefix(currencySign(text).size());
    text.remove_suffix(trailingCurrencySign(text).size());
    const std::size_t point = text.find_last_of(".,");
    if (point == std::string_view::npos || point == 0 || text.size() - point != 3 || !isDigit(text[point + 1]) ||
        !isDigit(text[point + 2]) || !isDigit(text[point - 1])) {
        return false;
    }
    const char grouping = text[point] == '.' ? ',' : '.';
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(point),
                       [&](char c) { return isDigit(c) || c == grouping; });
}

bool holdsDigit(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isDigit);
}

// "20%", "(8.875%)": a rate a tax's label names.
bool isRate(std::string_view word)
{
    if (word.size() >= 2 && word.front() == '(' && word.back() == ')') {
        word = word.substr(1, word.size() - 2);
    }
    if (word.size() < 2 || word.back() != '%' || !isDigit(word.front())) {
        return false;
    }
    word.remove_suffix(1);
    return std::all_of(word.begin(), word.end(), [](char c) { return isDigit(c) || c == '.'; }) &&
           std::count(word.begin(), word.end(), '.') <= 1 && word.back() != '.';
}

// A label a slip prints before a figure: a few words, no figure but a
// tax's rate, no sentence ("TOTAL", "Amount due", "合计", "VAT 20%"), so
// that neither an item's line ("Office chair 2 53.08") nor prose ending in
// a sum is taken for one; nor a masked number's stars ("Lloyds Bank ****
// 4821": the figure is the number's end).
bool isFigureLabel(std::string_view label)
{
    const std::vector<std::string_view> words = spaceSeparated(label);
    if (!words.empty() && std::all_of(words.back().begin(), words.back().end(), [](char c) { return c == '*'; })) {
        return false;
    }
    // A rate may stand a space from its percent sign ("19 %").
    const auto rate = [&](std::size_t k) {
        return isRate(words[k]) || (words[k] == "%" && k > 0 && isRate(std::string(words[k - 1]) + "%")) ||
               (k + 1 < words.size() && words[k + 1] == "%" && isRate(std::string(words[k]) + "%"));
    };
    std::ptrdiff_t named = 0;
    bool figure = false;
    std::size_t signs = 0; // percent signs set apart
    for (std::size_t k = 0; k < words.size(); ++k) {
        named += rate(k) ? 0 : 1;
        figure = figure || (!rate(k) && holdsDigit(words[k]));
        signs += words[k] == "%" ? 1 : 0;
    }
    return named > 0 && !figure && usableLabel(label) && words.size() - signs <= 3;
}

// Where a line reads "label figure" without a colon ("TOTAL 625.75",
// "No. 14900260", "No.14900260", "合计129.05"): the byte offset of the
// figure, npos otherwise.
std::size_t figureAfterLabel(std::string_view text)
{
    std::size_t at = std::string_view::npos;
    // A sign after the figures goes with them ("Nettobetrag 1.487,00 €").
    const std::string_view sign = trailingCurrencySign(text);
    const std::size_t space = text.substr(0, text.size() - sign.size()).find_last_of(" \t");
    if (space != std::string_view::npos) {
        at = space + 1;
    } else {
        // A figure glued to a Chinese label or an abbreviation's point,
        // found character by character (a sign's bytes also end Chinese
        // characters).
        at = 0;
        while (at < text.size() && !isDigit(text[at]) && currencySign(text.substr(at)).empty()) {
            at = std::min(text.size(), at + utf8Length(static_cast<unsigned char>(text[at])));
        }
        if (at == 0 || at == text.size() || (static_cast<unsigned char>(text[at - 1]) < 0x80 && text[at - 1] != '.')) {
            return std::string_view::npos;
        }
    }
    const std::string_view figure = text.substr(at);
    const bool number = !figure.empty() && std::all_of(figure.begin(), figure.end(), isDigit);
    if (!isFigureLabel(trimmed(text.substr(0, at))) || !(number || isAmount(figure))) {
        return std::string_view::npos;
    }
    return at;
}

// A line a slip prints: a short label, a figure, or the two ("实收",
// "150.00", "TOTAL 625.75"), no running text.
bool isSlipLine(std::string_view text)
{
    const bool number = !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
    return number || isAmount(text) || isFigureLabel(text) || figureAfterLabel(text) != std::string_view::npos;
}

// A row that reads as one of a slip's totals: a label, then an amount as its
// last cell ("TOTAL | 625.75", "合计 | 129.05") or on its one line.
bool isTotalRow(const FormTextRow& row)
{
    if (row.cells.size() >= 2) {
        return isAmount(row.cells.back()) && isFigureLabel(row.cells.front());
    }
    const std::size_t at = row.cells.empty() ? std::string_view::npos : figureAfterLabel(row.cells.front());
    return at != std::string_view::npos && isAmount(std::string_view(row.cells.front()).substr(at));
}

// A row that reads as one of a slip's items: text, then its amount as the
// last cell ("2 x Tomato soup | 11.00").
bool isItemRow(const FormTextRow& row)
{
    return row.cells.size() >= 2 && isAmount(row.cells.back()) && !trimmed(row.cells.front()).empty() &&
           !readsAsSentence(row.cells.front());
}

// A slip whose table is its totals, two rows of it or more a label and an
// amount ("Subtotal | 109.15", "TOTAL | 122.79"), with two item rows or more
// over it: the layout took the totals for the table and the items for lines.
bool totalsUnderItems(const PageAnalysis& page, const std::vector<FormTextRow>& rows)
{
    return std::any_of(page.tables.begin(), page.tables.end(), [&](const RecognizedTable& table) {
        if (table.cols < 2) {
            return false;
        }
        std::vector<std::string> labels(static_cast<std::size_t>(std::max(table.rows, 0)));
        std::vector<std::string> amounts(labels.size());
        for (const TableCell& cell : table.cells) {
            if (cell.row < 0 || cell.row >= table.rows) {
                continue;
            }
            if (cell.col == 0) {
                labels[static_cast<std::size_t>(cell.row)] = trimmed(cell.text);
            } else if (cell.col + cell.colSpan == table.cols) {
                amounts[static_cast<std::size_t>(cell.row)] = trimmed(cell.text);
            }
        }
        int totals = 0;
        for (std::size_t r = 0; r < labels.size(); ++r) {
            totals += isFigureLabel(labels[r]) && isAmount(amounts[r]) ? 1 : 0;
        }
        const auto items = std::count_if(rows.begin(), rows.end(), [&](const FormTextRow& row) {
            return (row.top + row.bottom) / 2 < table.bbox.y && isItemRow(row);
        });
        return totals >= 2 && items >= 2;
    });
}

// How many of a table's last rows, over rows of items, read as totals: a
// label and an amount alone ("Subtotal | 550.25" the table's region took
// in, or the totals taken in under it).
int totalsEndingItems(const RecognizedTable& table)
{
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(std::max(table.rows, 0)));
    for (const TableCell& cell : table.cells) {
        const std::string text = trimmed(cell.text);
        if (cell.row >= 0 && cell.row < table.rows && !text.empty()) {
            rows[static_cast<std::size_t>(cell.row)].push_back(text);
        }
    }
    int totals = 0;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (row->size() != 2 || !isFigureLabel(row->front()) || !isAmount(row->back())) {
            break;
        }
        ++totals;
    }
    return totals < table.rows - 1 ? totals : 0;
}

// A till slip: under its items' table, two or more totals (the table's own
// last rows among them), or its totals as the table under its items' lines.
// A report's page with a table has no run of labelled sums after it, so its
// prose stays out of the workbook.
bool readsAsSlip(const PageAnalysis& page, const std::vector<FormTextRow>& rows)
{
    if (totalsUnderItems(page, rows)) {
        return true;
    }
    double itemsBottom = -1.0;
    long totals = 0;
    for (const RecognizedTable& table : page.tables) {
        if (table.rows >= 1 && table.cols >= 2) {
            itemsBottom = std::max(itemsBottom, table.bbox.y + table.bbox.height);
            totals += totalsEndingItems(table);
        }
    }
    if (itemsBottom < 0.0) {
        return false;
    }
    totals += std::count_if(rows.begin(), rows.end(), [&](const FormTextRow& row) {
        return (row.top + row.bottom) / 2 > itemsBottom && isTotalRow(row);
    });
    return totals >= 2;
}

// A slip's "label figure" lines as a label's cell and its figure's; a
// field's value after its label stays whole ("Payment Terms: Net 30").
// `labels`: each row's cells that are labels.
std::vector<FormTextRow> splitAmounts(std::vector<FormTextRow> rows, const std::vector<std::vector<bool>>& labels)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        FormTextRow& row = rows[r];
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const std::string& cell = row.cells[c];
            // A sum after its currency's code ("GBP 715.32") is one figure.
            const bool value = (c > 0 && labels[r][c - 1]) || isAmount(cell);
            std::size_t at = value ? std::string_view::npos : figureAfterLabel(cell);
            // On a row with other text, a plain number after words is a
            // street's ("Lindenallee 7", beside the customer's number): it
            // stays with them unless they name a number ("No.29136365").
            if (at != std::string_view::npos && row.cells.size() > 1 &&
                !isAmount(std::string_view(cell).substr(at)) &&
                !namesANumber(trimmed(std::string_view(cell).substr(0, at)))) {
                at = std::string_view::npos;
            }
            if (at == std::string_view::npos) {
                cells.push_back(cell);
                continue;
            }
            cells.push_back(trimmed(std::string_view(cell).substr(0, at)));
            cells.push_back(trimmed(std::string_view(cell).substr(at)));
        }
        row.cells = std::move(cells);
    }
    return rows;
}

// The turn of the page's largest table read turned, 0 when none is: the
// page's own, on a photograph whose straightening left it askew.
double pageTurn(const PageAnalysis& page)
{
    double turn = 0.0;
    double largest = 0.0;
    for (const RecognizedTable& table : page.tables) {
        const double area = table.bbox.width * table.bbox.height;
        if (table.turn != 0.0 && std::isfinite(table.turn) && area > largest) {
            largest = area;
            turn = table.turn;
        }
    }
    return turn;
}

bool insideAnyTable(const PageAnalysis& page, double x, double y)
{
    return std::any_of(page.tables.begin(), page.tables.end(), [&](const RecognizedTable& table) {
        if (table.turn != 0.0) {
            return turnedCellsHold(table, x, y);
        }
        const Box b = cellsBox(table);
        return x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
    });
}

} // namespace

std::optional<LabelledText> splitField(const std::string& text)
{
    const std::string whole = trimmed(text);
    if (labelColon(whole)) {
        return colonField(whole);
    }
    if (std::optional<LabelledText> bracketed = bracketedLabel(whole)) {
        return bracketed;
    }
    return optionsField(whole);
}

bool holdsFurtherFields(const std::string& value)
{
    const std::vector<std::string_view> words = spaceSeparated(value);
    return words.size() >= 2 && std::any_of(words.begin() + 1, words.end(), [](std::string_view word) {
               const std::optional<LabelledText> field = splitField(std::string(word));
               return field && !field->label.empty();
           });
}

std::vector<FormTextRow> formTextRows(const PageAnalysis& page)
{
    std::vector<PlacedLine> lines;
    std::vector<PlacedLine> footerLines;
    std::size_t runningTextLines = 0;
    std::size_t proseLines = 0;
    for (const Paragraph& paragraph : page.paragraphs) {
        const bool footer = isFooterOrPageNumberRole(paragraph.role);
        for (const OcrLine& line : paragraph.lines) {
            if (trimmed(line.text).empty() ||
                insideAnyTable(page, line.x + line.width / 2, line.y + line.height / 2)) {
                continue;
            }
            // A label down a column is placed on the row of its first
            // character, the row its box heads.
            const Box anchor = readingAnchor(line);
            (footer ? footerLines : lines).push_back({anchor.y, anchor.y + anchor.height, anchor.x, anchor.width, line.text});
            if (footer) {
                continue;
            }
            // A line of a paragraph of three lines or more that is no
            // form's entry is running text.
            const bool running = paragraph.lines.size() >= 3 && !isEntry(line.text);
            runningTextLines += running ? 1 : 0;
            // A slip's labels and sums set as paragraphs are no prose, nor
            // are an address's short lines.
            proseLines += running && !isSlipLine(trimmed(line.text)) && readsAsSentence(trimmed(line.text)) ? 1 : 0;
        }
    }
    // On a photographed or askew page a row's lines stand higher towards the
    // side it rises to, as its table's rows do: across the page, the left
    // end of a signature row lies lower than its right by more than half a
    // line. Rows are told apart with the lines straightened by that turn.
    const double rise = std::tan(pageTurn(page));
    const auto straightTop = [&](const PlacedLine& line) { return line.top - rise * (line.x + line.width / 2); };
    const auto straightMiddle = [&](const PlacedLine& line) {
        return straightTop(line) + (line.bottom - line.top) / 2;
    };
    // Two lines stand on one row when they share half of the lower one's
    // height: one baseline, not the next line down.
    const auto sharesRow = [&](const PlacedLine& a, const PlacedLine& b) {
        const double overlap = std::min(straightTop(a) + (a.bottom - a.top), straightTop(b) + (b.bottom - b.top)) -
                               std::max(straightTop(a), straightTop(b));
        return overlap >= 0.5 * std::min(a.bottom - a.top, b.bottom - b.top);
    };
    // A page's footer stands on a row of its own; a "footer" beside the
    // fields of a signature row ("收款人：… 复核：…") is one of them.
    std::vector<PlacedLine> beside;
    for (const PlacedLine& footer : footerLines) {
        if (std::any_of(lines.begin(), lines.end(), [&](const PlacedLine& line) { return sharesRow(footer, line); })) {
            beside.push_back(footer);
        }
    }
    lines.insert(lines.end(), beside.begin(), beside.end());
    const std::size_t total = lines.size();
    lines = withUprightLabelsJoined(std::move(lines));
    std::stable_sort(lines.begin(), lines.end(), [&](const PlacedLine& a, const PlacedLine& b) {
        return straightMiddle(a) < straightMiddle(b);
    });
    // A line joins the row of the line that opened it when the two share a
    // row. A speck under half as wide as it is high that opened the row (a
    // stroke at the far end of the totals' row, standing a little high)
    // gives way to the first line of the row that is more: the amount
    // beside the label, lower and taller than the speck, went to a row of
    // its own. A character alone, a label down a column, is as wide as high.
    const auto lineNotSpeck = [](const PlacedLine& line) { return 2.0 * line.width >= line.bottom - line.top; };
    std::vector<std::vector<PlacedLine>> printed;
    for (const PlacedLine& line : lines) {
        if (!printed.empty()) {
            const auto found = std::find_if(printed.back().begin(), printed.back().end(), lineNotSpeck);
            const PlacedLine& opener = found != printed.back().end() ? *found : printed.back().front();
            if (sharesRow(line, opener)) {
                printed.back().push_back(line);
                continue;
            }
        }
        printed.push_back({line});
    }
    std::vector<FormTextRow> rows;
    std::vector<std::vector<bool>> labels;
    int fields = 0;
    for (std::vector<PlacedLine>& members : printed) {
        std::stable_sort(members.begin(), members.end(),
                         [](const PlacedLine& a, const PlacedLine& b) { return a.x < b.x; });
        RowCells cells;
        const PlacedLine& first = members.front();
        FormTextRow row{first.top, first.bottom, first.x, first.x + first.width, {}};
        for (const PlacedLine& line : members) {
            addLineCells(line.text, cells);
            row.top = std::min(row.top, line.top);
            row.bottom = std::max(row.bottom, line.bottom);
            row.left = std::min(row.left, line.x);
            row.right = std::max(row.right, line.x + line.width);
        }
        fields += cells.fields();
        row.cells = std::move(cells.cells);
        if (!row.cells.empty()) {
            rows.push_back(std::move(row));
            labels.push_back(std::move(cells.labels));
        }
    }
    // A form: at least two fields, a quarter of its lines or more, and
    // running text less than half of them; or a field or more and no running
    // text beside a table (a boxed form whose fields are the table's cells,
    // its title, an option and a declaration round it; a payslip's period
    // over its pay and deductions, its net pay under them); or, with no
    // field, no more than a title and a note or two round the table (a
    // bill's, whose fields are all in its boxes).
    constexpr std::size_t kMostLinesRoundABoxedForm = 3;
    const bool boxed = runningTextLines == 0 && !page.tables.empty();
    const bool form =
        (fields >= 2 && 4 * static_cast<std::size_t>(fields) >= total && 2 * runningTextLines < total) ||
        (boxed && fields >= 1) || (boxed && fields == 0 && total <= kMostLinesRoundABoxedForm);
    // A till slip prints its heading and totals as "label figure" lines
    // more than as fields: with its totals under the items' table and
    // little prose, it keeps them as a form does, each figure a cell apart.
    if ((form || 2 * proseLines < total) && readsAsSlip(page, rows)) {
        return splitAmounts(std::move(rows), labels);
    }
    return form ? rows : std::vector<FormTextRow>{};
}

} // namespace doc::convert
