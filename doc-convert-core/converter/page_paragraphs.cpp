#include "doc-convert-core/converter/page_paragraphs.h"

#include "doc-convert-core/converter/page_routines.h"
#include "doc-convert-core/converter/peripheral_marks.h"
#include "doc-convert-core/converter/seal_foreground.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/planning/frame_words.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/paragraph_reconstruction.h"
#include "doc-convert-core/report/layout_feature_report.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace doc::convert {

namespace {

constexpr std::string_view kFullWidthPauses[] = {"\uFF1A", "\uFF0C", "\u3002", "\uFF1B", "\u3001"};

constexpr double kSameTypeSize = 1.3; // line height ratio within one paragraph

struct PageScale {
    double w = 1.0;
    double h = 1.0;
};

PageScale scaleOf(const PageImage& page)
{
    return {page.width < 2 ? 1.0 : static_cast<double>(page.width),
            page.height < 2 ? 1.0 : static_cast<double>(page.height)};
}

bool contains(const Box& box, double x, double y)
{
    return x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height;
}

bool isBodyLike(int role)
{
    return role == 0 || role == static_cast<int>(TextRole::body) || role == static_cast<int>(TextRole::list_item);
}

void appendEvidence(Paragraph& paragraph, std::string_view token)
{
    if (!paragraph.roleEvidence.empty()) {
        paragraph.roleEvidence += '+';
    }
    paragraph.roleEvidence += token;
}

bool hasAsciiAlnum(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The role a region's label gives a line when the detector gave none.
int roleOfLabel(const std::string& type)
{
    if (isVisualLabel(type)) {
        return static_cast<int>(TextRole::caption);
    }
    struct LabelRole {
        std::string_view label;
        TextRole role;
    };
    static constexpr LabelRole kRoles[] = {
        {"title", TextRole::title},          {"doc_title", TextRole::title},
        {"document_title", TextRole::title}, {"section_header", TextRole::section_heading},
        {"paragraph_title", TextRole::section_heading}, {"header", TextRole::header},
        {"footer", TextRole::footer},        {"number", TextRole::page_number},
        {"figure_title", TextRole::caption}, {"caption", TextRole::caption},
    };
    for (const LabelRole& entry : kRoles) {
        if (entry.label == type) {
            return static_cast<int>(entry.role);
        }
    }
    return static_cast<int>(TextRole::body);
}

// Whether a text may number a page: it holds a figure or a Chinese
// numeral ("第 3 页", "- 一 -"), or is a Roman numeral ("iv").
bool mayNumberAPage(std::string_view text)
{
    static constexpr std::string_view kNumerals[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    if (std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::any_of(std::begin(kNumerals), std::end(kNumerals),
                    [&](std::string_view n) { return text.find(n) != std::string_view::npos; })) {
        return true;
    }
    const bool roman = std::all_of(text.begin(), text.end(), [](char c) {
        return std::string_view("ivxlcdmIVXLCDM -").find(c) != std::string_view::npos;
    });
    return roman && text.find_first_not_of(" -") != std::string_view::npos;
}

// A short numbered reference ("No. 12", "[2024] 3") near the top centre.
bool isDocumentIdentifier(const OcrLine& line, const PageScale& s)
{
    const std::string& text = line.text;
    if (line.width <= 0.0 || line.height <= 0.0 || text.empty() || text.size() > 96 ||
        std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    bool marked = false;
    for (std::string_view marker : {"No.", "NO.", "No ", "NO "}) {
        marked = marked || text.find(marker) != std::string::npos;
    }
    marked = marked || (text.size() >= 3 && text.find("no.") != std::string::npos);
    marked = marked || (text.size() >= 4 && (text.find("ref:") != std::string::npos ||
                                             text.find("Ref:") != std::string::npos));
    for (std::string_view bracket : {"[", "]", "\xE3\x80\x90", "\xE3\x80\x91", "\xE3\x80\x94", "\xE3\x80\x95"}) {
        marked = marked || text.find(bracket) != std::string::npos;
    }
    const double cx = line.x + line.width / 2.0;
    return marked && line.y <= 0.28 * s.h && std::abs(cx - s.w / 2.0) <= 0.2 * s.w && line.width <= 0.58 * s.w &&
           line.height <= 0.035 * s.h;
}

// Full-width punctuation keeps its own space in its cell: the gap the
// boxes show after a label's "：" is that, not a space ("医保统筹支付：148.52").
bool endsFullWidthPause(std::string_view text)
{
    return std::any_of(std::begin(kFullWidthPauses), std::end(kFullWidthPauses),
                       [&](std::string_view mark) { return text.ends_with(mark); });
}

OcrLine runsFromWords(const OcrLine& source, const PageImage& page, const TextStyle& lineStyle,
                      const InkColorEstimate& lineInk, bool measureInk)
{
    OcrLine line = source;
    line.words.clear();
    line.words.reserve(source.words.size());
    const OcrWord* previous = nullptr;
    for (const OcrWord& word : source.words) {
        if (previous != nullptr && !previous->text.empty() && !word.text.empty() &&
            (hasAsciiAlnum(previous->text) || hasAsciiAlnum(word.text)) && !endsFullWidthPause(previous->text)) {
            const Box a = wordBox(*previous);
            const Box b = wordBox(word);
            bool space = false;
            if (hasSize(a) && hasSize(b)) {
                space = b.x - boxRight(a) > std::max(0.18 * std::min(a.height, b.height), 3.0);
            } else {
                space = !isBlank(previous->text.back()) && !isBlank(word.text.front());
            }
            if (space) {
                OcrWord gap;
                gap.text = " ";
                gap.style = lineStyle;
                gap.confidence = std::min(previous->confidence, word.confidence);
                if (hasSize(a) && hasSize(b) && b.x > boxRight(a)) {
                    gap.x = boxRight(a);
                    gap.y = std::min(a.y, b.y);
                    gap.width = b.x - boxRight(a);
                    gap.height = std::max(boxBottom(a), boxBottom(b)) - gap.y;
                }
                line.words.push_back(std::move(gap));
            }
        }
        OcrWord run = word;
        run.style = lineStyle;
        // A word spanning its line has the line's ink, already measured.
        const Box box = wordBox(word);
        const bool wholeLine = box.x == source.x && box.y == source.y && box.width == source.width &&
                               box.height == source.height;
        const InkColorEstimate ink
            = wholeLine || !measureInk ? lineInk : estimateRegionInkColor(page, box);
        if (ink.coverage >= 0.2) {
            run.style.color = ink.color;
        }
        line.words.push_back(std::move(run));
        previous = &word;
    }
    if (source.words.empty() && !source.text.empty()) {
        line.words.push_back({source.text, source.x, source.y, source.width, source.height, source.quad,
                              source.confidence, lineStyle});
    }
    return line;
}

// Whether a line is a piece of a line a table's cell read: mostly inside
// its box, its text part of that line's. A layout's box over the end of a
// sum the cell read whole ("3.51)" of "(323.51)") reads it a second time,
// past the cells' box when the last row's box stops short of it.
bool readInACell(const OcrLine& line, const std::vector<RecognizedTable>& tables)
{
    constexpr double kInside = 0.6;
    const Box box = lineBox(line);
    const std::u32string text = normalizeMatchText(line.text);
    if (!hasSize(box) || text.empty()) {
        return false;
    }
    for (const RecognizedTable& table : tables) {
        for (const TableCell& cell : table.cells) {
            for (const OcrLine& read : cell.lines) {
                if (intersectionArea(box, lineBox(read)) >= kInside * areaOf(box) &&
                    normalizeMatchText(read.text).find(text) != std::u32string::npos) {
                    return true;
                }
            }
        }
    }
    return false;
}

void removeLinesInTables(std::vector<Paragraph>& paragraphs, const std::vector<RecognizedTable>& tables)
{
    if (tables.empty()) {
        return;
    }
    std::erase_if(paragraphs, [&](const Paragraph& p) {
        if (hasSize(p.bbox) && tablesHold(tables, p.bbox.x + p.bbox.width / 2.0, p.bbox.y + p.bbox.height / 2.0)) {
            return true;
        }
        return !p.lines.empty() && std::all_of(p.lines.begin(), p.lines.end(), [&](const OcrLine& line) {
            return readInACell(line, tables);
        });
    });
}

// Text that reads as words, two ideographs or a Latin word of three letters:
// a head or a label, never a mark.
bool readsAsWords(const std::string& text)
{
    int ideographs = 0;
    int letters = 0;
    for (const char32_t c : normalizeMatchText(text)) {
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) {
            ++ideographs;
        }
        const bool latin = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        letters = latin ? letters + 1 : 0;
        if (ideographs >= 2 || letters >= 3) {
            return true;
        }
    }
    return false;
}

// Text holding a figure of four digits or more: a telephone number, a date
// or a sum, never a mark.
bool holdsAFigure(const std::string& text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) >= 4;
}

// Small marks OCR reads at a top corner of a wide table (check marks, stamps
// of a form's number box). A column's head set over a table's top rule, at
// its corner, is text of the table and stays, and so does a field's value
// printed just above the table (a telephone number the table's box reached).
bool isTableCornerMark(const Paragraph& p, const std::vector<RecognizedTable>& tables, const PageScale& s)
{
    if (!isBodyLike(p.role) || p.lines.size() != 1 || readsAsWords(p.lines.front().text) ||
        holdsAFigure(p.lines.front().text)) {
        return false;
    }
    const Box b = hasSize(p.bbox) ? p.bbox : lineBox(p.lines.front());
    const double cx = b.x + b.width / 2.0;
    if (!hasSize(b) || std::abs(cx - s.w / 2.0) < 0.18 * s.w || b.width > 0.28 * s.w || b.height > 0.05 * s.h) {
        return false;
    }
    const double t = std::max({0.8 * b.height, 0.01 * s.h, 1.0});
    return std::any_of(tables.begin(), tables.end(), [&](const RecognizedTable& table) {
        const Box& tb = table.bbox;
        if (tb.width < 0.45 * s.w || !hasSize(tb)) {
            return false;
        }
        const bool atTopEdge = boxBottom(b) >= tb.y - 0.35 * t && b.y <= tb.y + t;
        const bool nearCorner = cx <= tb.x + 0.25 * tb.width || b.x <= tb.x + 0.08 * s.w ||
                                boxRight(b) >= boxRight(tb) - 0.08 * s.w || cx >= boxRight(tb) - 0.25 * tb.width;
        return atTopEdge && nearCorner;
    });
}

void removeTableCornerMarks(std::vector<Paragraph>& paragraphs, const PageImage& page, bool extractVisuals,
                            PageAnalysis& analysis)
{
    if (analysis.tables.empty() || paragraphs.empty()) {
        return;
    }
    const PageScale s = scaleOf(page);
    std::erase_if(paragraphs, [&](const Paragraph& p) {
        if (!isTableCornerMark(p, analysis.tables, s)) {
            return false;
        }
        if (extractVisuals) {
            VisualObject object = markVisualFromParagraph(p, page);
            if (isCompletePageImage(object.image) && hasSize(object.bbox)) {
                analysis.visualObjects.push_back(std::move(object));
            }
        }
        return true;
    });
}

// Moves the paragraphs marked in drop, in order, to target.
void moveMarked(std::vector<Paragraph>& paragraphs, const std::vector<bool>& drop, std::vector<Paragraph>& target)
{
    std::vector<Paragraph> kept;
    kept.reserve(paragraphs.size());
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        (drop[i] ? target : kept).push_back(std::move(paragraphs[i]));
    }
    paragraphs = std::move(kept);
}

bool evidenceRelated(const std::string& a, const std::string& b)
{
    return a.empty() || b.empty() || a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// A detection inside a larger one of the same line: a second, partial read
// of text already read in full. Within it across, and down within the lower
// of the two: text regions the layout drew over one another cut the line
// apart, and the piece's box came out taller than the whole line's.
void suppressNestedNoise(std::vector<Paragraph>& paragraphs, std::vector<Paragraph>& suppressed)
{
    constexpr double kWithin = 0.88;
    const auto withinTheLine = [](const Box& piece, const Box& line) {
        const double across = std::min(boxRight(piece), boxRight(line)) - std::max(piece.x, line.x);
        const double down = std::min(boxBottom(piece), boxBottom(line)) - std::max(piece.y, line.y);
        return across >= kWithin * piece.width && down >= kWithin * std::min(piece.height, line.height);
    };
    if (paragraphs.size() < 2) {
        return;
    }
    std::vector<Box> boxes;
    boxes.reserve(paragraphs.size());
    for (const Paragraph& p : paragraphs) {
        boxes.push_back(paragraphTextBox(p));
    }
    std::vector<bool> nested(paragraphs.size(), false);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph& a = paragraphs[i];
        const Box& p = boxes[i];
        const double areaP = areaOf(p);
        if (a.lines.size() != 1 || areaP <= 0.0) {
            continue;
        }
        for (std::size_t j = 0; j < paragraphs.size() && !nested[i]; ++j) {
            const Paragraph& c = paragraphs[j];
            const Box& q = boxes[j];
            if (j == i || c.lines.size() != 1 || !(a.role == c.role || (isBodyLike(a.role) && isBodyLike(c.role))) ||
                !evidenceRelated(a.roleEvidence, c.roleEvidence) || !(1.35 * areaP < areaOf(q)) ||
                !withinTheLine(p, q) ||
                !(p.width <= 0.72 * q.width || p.height <= 0.65 * q.height) ||
                std::abs((p.y + p.height / 2.0) - (q.y + q.height / 2.0)) > std::max(0.42 * q.height, 2.0 * p.height)) {
                continue;
            }
            const std::size_t inner = paragraphText(a).size();
            const std::size_t outer = paragraphText(c).size();
            nested[i] = inner > 0 && outer > 0 && static_cast<double>(inner) <= std::ceil(0.72 * outer);
        }
    }
    moveMarked(paragraphs, nested, suppressed);
}

// Weak fragments a layout title region made of a logo or letterhead, when
// the page has confident body text below them and no confident title.
void suppressTitleNoise(std::vector<Paragraph>& paragraphs, const PageImage& page,
                        std::vector<Paragraph>& suppressed)
{
    if (paragraphs.size() < 2) {
        return;
    }
    const PageScale s = scaleOf(page);
    auto isDocTitle = [](const Paragraph& p) {
        return p.role == static_cast<int>(TextRole::title) &&
               p.roleEvidence.find("layout_region:doc_title") != std::string::npos;
    };
    for (const Paragraph& p : paragraphs) {
        const Box u = paragraphTextBox(p);
        if (isDocTitle(p) && hasSize(u) && minimumPositiveConfidence(p) >= 0.55 && u.width >= 0.25 * s.w) {
            return;
        }
    }
    std::vector<bool> marked(paragraphs.size(), false);
    int count = 0;
    double lowest = 0.0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph& p = paragraphs[i];
        const Box u = paragraphTextBox(p);
        const double m = minimumPositiveConfidence(p);
        if (isDocTitle(p) && p.lines.size() == 1 && hasSize(u) && m > 0.0 && m <= 0.42 && u.y <= 0.2 * s.h) {
            marked[i] = true;
            ++count;
            lowest = std::max(lowest, boxBottom(u));
        }
    }
    if (count < 3) {
        return;
    }
    const bool bodyBelow = std::any_of(paragraphs.begin(), paragraphs.end(), [&](const Paragraph& p) {
        const Box v = paragraphTextBox(p);
        return isBodyLike(p.role) && hasSize(v) && v.y >= lowest + 0.025 * s.h &&
               minimumPositiveConfidence(p) >= 0.55 && v.width >= 0.25 * s.w;
    });
    if (!bodyBelow) {
        return;
    }
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (marked[i]) {
            appendEvidence(paragraphs[i], "low_confidence_title_noise");
        }
    }
    moveMarked(paragraphs, marked, suppressed);
}

// Lines merged per text region in reading order; lines outside every region
// last, merged over the page. A line read whole past the edge of the region
// that cut it has its centre just outside; it stays with the region holding
// most of it.
std::vector<Paragraph> mergeByRegion(std::vector<Paragraph> paragraphs, const PageImage& page,
                                     const std::vector<LayoutRegion>& textRegions)
{
    constexpr double kMostlyInside = 0.4; // of a line's box
    std::vector<std::vector<Paragraph>> groups(textRegions.size() + 1);
    for (Paragraph& p : paragraphs) {
        const Box u = paragraphTextBox(p);
        const double cx = u.x + u.width / 2.0;
        const double cy = u.y + u.height / 2.0;
        std::size_t group = textRegions.size();
        double held = kMostlyInside * areaOf(u);
        for (std::size_t i = 0; i < textRegions.size(); ++i) {
            if (contains(textRegions[i].bbox, cx, cy)) {
                group = i;
                break;
            }
            if (const double inside = intersectionArea(textRegions[i].bbox, u); inside > held && hasSize(u)) {
                held = inside;
                group = i;
            }
        }
        groups[group].push_back(std::move(p));
    }
    std::vector<Paragraph> merged;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].empty()) {
            continue;
        }
        RegionSize size{page.width, page.height};
        if (i < textRegions.size()) {
            const Box& box = textRegions[i].bbox;
            size = {static_cast<int>(std::lround(box.width)), static_cast<int>(std::lround(box.height))};
        }
        for (Paragraph& p : reconstructParagraphs(std::move(groups[i]), size)) {
            merged.push_back(std::move(p));
        }
    }
    return merged;
}

// The height of a line's type: its words' boxes as the detector turned them
// with the line, so a long line on a tilted scan is no taller than a short
// one; the line's upright box when no word has one.
double typeHeight(const OcrLine& line)
{
    std::vector<double> heights;
    for (const OcrWord& word : line.words) {
        if (word.quad.size() == 4 && !word.text.empty() && !isBlank(word.text.front())) {
            heights.push_back(std::hypot(word.quad[3].x - word.quad[0].x, word.quad[3].y - word.quad[0].y));
        }
    }
    if (heights.empty()) {
        return std::max(line.height, 1.0);
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return std::max(heights[heights.size() / 2], 1.0);
}

// A list's or a clause's marker at a line's start: "1." "2、" "(3)" "（四）"
// "一、" "第五条" or a bullet. Such a line starts an item of its own.
bool startsWithItemMarker(std::string_view text)
{
    static constexpr std::string_view kBullets[] = {"\xE2\x80\xA2", "\xC2\xB7", "\xE2\x97\x8F", "\xE2\x97\x8B",
                                                    "\xE2\x96\xA0", "\xE2\x97\x86", "-", "*"};
    static constexpr std::string_view kNumerals[] = {"\xE4\xB8\x80", "\xE4\xBA\x8C", "\xE4\xB8\x89",
                                                     "\xE5\x9B\x9B", "\xE4\xBA\x94", "\xE5\x85\xAD",
                                                     "\xE4\xB8\x83", "\xE5\x85\xAB", "\xE4\xB9\x9D",
                                                     "\xE5\x8D\x81"};
    constexpr std::string_view kChapter = "\xE7\xAC\xAC"; // 第
    constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";
    if (std::any_of(std::begin(kBullets), std::end(kBullets), [&](std::string_view b) { return text.starts_with(b); }) ||
        text.starts_with(kChapter) || text.starts_with("(") || text.starts_with("\xEF\xBC\x88")) {
        return true;
    }
    std::size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    if (at == 0) {
        while (true) {
            const auto numeral = std::find_if(std::begin(kNumerals), std::end(kNumerals),
                                              [&](std::string_view n) { return text.substr(at).starts_with(n); });
            if (numeral == std::end(kNumerals)) {
                break;
            }
            at += numeral->size();
        }
        return at > 0 && text.substr(at).starts_with(kIdeographicComma);
    }
    const std::string_view rest = text.substr(at);
    return rest.starts_with(".") || rest.starts_with(")") || rest.starts_with(kIdeographicComma) ||
           rest.starts_with("\xEF\xBC\x89");
}

// Whether a sentence runs on from the end of one line to the start of the
// next: the first ends no sentence, clause or label, and the next starts no
// item. In Latin text the next line starts with a small letter and the first
// ends in a word, a number, a comma or a hyphen: a capital, a command or a
// bracket there starts a new entry of a list, a listing or a table as often
// as a new sentence. In Chinese text a figure may carry on a sentence ("自"
// then "2027年").
bool sentenceGoesOn(const std::string& end, const std::string& start)
{
    if (end.empty() || start.empty() || !endsOpen(end) || end.ends_with(":") || end.ends_with("\xEF\xBC\x9A") ||
        startsWithItemMarker(start)) {
        return false;
    }
    const auto last = static_cast<unsigned char>(end.back());
    const auto next = static_cast<unsigned char>(start.front());
    const bool latinEnd = last < 0x80;
    if (latinEnd && !std::isalnum(last) && last != ',' && last != '-') {
        return false;
    }
    if (next >= 0x80) {
        return true;
    }
    return std::islower(next) || (std::isdigit(next) && !latinEnd);
}

// Whether `lower`, the next text region's paragraph, is the rest of `upper`
// that the layout cut into two regions: it starts right under upper's last
// line, at its paragraph's left edge (or under an indented first line), in
// type of one size, and that last line runs on to the right end of both
// without ending its sentence. A last line that stops short or ends a
// sentence, a marker that starts an item, or lines kept apart in either
// region (a block, an address) leave the paragraphs as the layout drew them.
bool continuesAcrossRegions(const Paragraph& upper, const Paragraph& lower,
                            const std::vector<std::pair<double, double>>& spans)
{
    const auto fromTextRegion = [](const Paragraph& p) {
        return isBodyLike(p.role) && p.roleEvidence.starts_with("layout_region:") && !p.lines.empty() &&
               (p.lines.size() == 1 || !p.preserveLineBreaks);
    };
    if (!fromTextRegion(upper) || !fromTextRegion(lower)) {
        return false;
    }
    const std::vector<OcrLine> upperLines = linesInReadingOrder(upper);
    const std::vector<OcrLine> lowerLines = linesInReadingOrder(lower);
    const Box last = lineBox(upperLines.back());
    const Box first = lineBox(lowerLines.front());
    if (!hasSize(last) || !hasSize(first)) {
        return false;
    }
    // A footnote mark raised over a line makes it taller than its type: a
    // paragraph's type is that of its lowest line.
    const auto bodyType = [](const std::vector<OcrLine>& lines) {
        double lowest = typeHeight(lines.front());
        for (const OcrLine& line : lines) {
            lowest = std::min(lowest, typeHeight(line));
        }
        return lowest;
    };
    const double upperType = bodyType(upperLines);
    const double lowerType = bodyType(lowerLines);
    if (std::max(upperType, lowerType) > kSameTypeSize * std::min(upperType, lowerType)) {
        return false;
    }
    const double h = std::max(typeHeight(upperLines.back()), typeHeight(lowerLines.front()));
    const double gap = first.y - boxBottom(last);
    if (gap < -0.3 * h || gap > kParagraphGoesOn * h) {
        return false;
    }
    const ParagraphGeometry above = measureParagraphGeometry(upper);
    const double left = upperLines.size() > 1 ? above.leftEdge : last.x;
    const double indent = left - first.x;
    const bool aligned = std::abs(indent) <= 0.5 * h;
    const bool underFirstLine = upperLines.size() == 1 && indent >= 0.8 * h && indent <= 5.0 * h;
    // A line runs on to the right end of its column when it reaches as far
    // as the paragraphs that start where it does.
    double right = std::max(boxRight(above.textBox), boxRight(paragraphTextBox(lower)));
    for (const auto& [start, end] : spans) {
        if (std::abs(start - above.leftEdge) <= 1.5 * above.medianLineHeight) {
            right = std::max(right, end);
        }
    }
    if (!(aligned || underFirstLine) || boxRight(last) < right - 1.5 * h || last.width < kFullLine * h) {
        return false;
    }
    return sentenceGoesOn(upperLines.back().text, lowerLines.front().text);
}

// Paragraphs the layout cut into two text regions, one after the other in
// reading order, joined again.
void joinParagraphsSplitAcrossRegions(std::vector<Paragraph>& paragraphs)
{
    std::vector<std::pair<double, double>> spans; // left edge, right end
    spans.reserve(paragraphs.size());
    for (const Paragraph& p : paragraphs) {
        const ParagraphGeometry g = measureParagraphGeometry(p);
        spans.emplace_back(g.leftEdge, boxRight(g.textBox));
    }
    std::vector<Paragraph> joined;
    joined.reserve(paragraphs.size());
    for (Paragraph& p : paragraphs) {
        if (!joined.empty() && continuesAcrossRegions(joined.back(), p, spans)) {
            continueParagraph(joined.back(), p);
        } else {
            joined.push_back(std::move(p));
        }
    }
    paragraphs = std::move(joined);
}

// Whether a line has another on its row to its left, sharing a third of
// the shorter one's rows at least (a photograph's slant steps a row down):
// a till's "85.00" after its "微信支付" is that row's value, however near the
// sheet's foot and right side it stands, where a page's number stands alone.
bool valueOfItsRow(const OcrLine& line, const std::vector<OcrLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [&](const OcrLine& other) {
        return &other != &line && other.x + other.width <= line.x && !other.text.empty() &&
               rowsShared(lineBox(line), lineBox(other)) >= std::min(line.height, other.height) / 3.0;
    });
}

} // namespace

std::vector<Paragraph> convertOcrLinesToParagraphs(const PageImage& page, const std::vector<LayoutRegion>& regions,
                                                   const std::vector<OcrLine>& lines,
                                                   const std::vector<RecognizedTable>& tables, bool measureInk)
{
    PerfStage stage("analysis.ocr_to_paragraphs", "lines=" + std::to_string(lines.size()));
    const PageScale s = scaleOf(page);
    double tablesBottom = 0.0;
    for (const RecognizedTable& table : tables) {
        tablesBottom = std::max(tablesBottom, boxBottom(table.bbox));
    }
    std::vector<Paragraph> paragraphs;
    paragraphs.reserve(lines.size());
    for (const OcrLine& source : lines) {
        Paragraph p;
        p.role = static_cast<int>(TextRole::body);
        p.roleConfidence = 0.35;
        p.roleEvidence = "ocr_default_body";
        const double cx = source.x + source.width / 2.0;
        const double cy = source.y + source.height / 2.0;
        for (const LayoutRegion& region : regions) {
            if (contains(region.bbox, cx, cy)) {
                p.role = region.textRole != TextRole::unknown ? static_cast<int>(region.textRole)
                                                              : roleOfLabel(region.type);
                p.roleConfidence = std::max(region.confidence, 0.4);
                p.roleEvidence = "layout_region:" + region.type;
                break;
            }
        }
        if (p.role == static_cast<int>(TextRole::page_number) && !mayNumberAPage(source.text)) {
            // No page's number reads without a figure: a form's label the
            // layout took for one ("收款人：" in an invoice's bottom corner)
            // stays with its row.
            p.role = static_cast<int>(TextRole::body);
            appendEvidence(p, "number_region_without_figures");
        }
        if ((p.role == 0 || p.role == static_cast<int>(TextRole::body)) && isDocumentIdentifier(source, s)) {
            p.role = static_cast<int>(TextRole::header);
            p.roleConfidence = std::max(0.72, p.roleConfidence);
            appendEvidence(p, "ocr_geometry_document_identifier");
        }

        TextStyle lineStyle = estimateParagraphFont(source, page.dpiY, p.role);
        const InkColorEstimate ink = measureInk ? estimateRegionInkColor(page, lineBox(source)) : InkColorEstimate{};
        if (ink.coverage > 0.0) {
            lineStyle.color = ink.color;
        }
        p.bbox = lineBox(source);
        p.lines.push_back(runsFromWords(source, page, lineStyle, ink, measureInk));
        p.confidence = source.confidence;
        p.style = estimateParagraphStyle(p, page.dpiY);
        if (!p.lines.front().words.empty()) {
            p.style.color = p.lines.front().words.front().style.color;
        }
        p.preserveLineBreaks = true;
        p.lineSpacingPx = 1.18 * source.height;

        if (!tables.empty() && hasSize(p.bbox) && p.bbox.x >= 0.7 * s.w && p.bbox.width <= 0.28 * s.w &&
            p.bbox.height <= 0.04 * s.h && p.bbox.y >= 0.78 * s.h && p.bbox.y > tablesBottom + 0.015 * s.h &&
            !valueOfItsRow(source, lines)) {
            p.role = static_cast<int>(TextRole::footer);
            p.roleConfidence = std::max(0.7, p.roleConfidence);
            appendEvidence(p, "table_geometry_peripheral_mark");
        }
        paragraphs.push_back(std::move(p));
    }
    stage.setDetail("lines=" + std::to_string(lines.size()) + " paragraphs=" + std::to_string(paragraphs.size()));
    return paragraphs;
}

void markDetachedBottomFooters(std::vector<Paragraph>& paragraphs, const PageImage& page)
{
    const PageScale s = scaleOf(page);
    for (Paragraph& p : paragraphs) {
        const Box& b = p.bbox;
        if (!isBodyLike(p.role) || p.lines.size() != 1 || !hasSize(b)) {
            continue;
        }
        if (p.roleEvidence.find("ocr_default_body") == std::string::npos && p.roleConfidence > 0.5) {
            continue;
        }
        if (b.height > 0.045 * s.h || b.width < 0.42 * s.w || b.width > 0.78 * s.w ||
            !(boxBottom(b) >= 0.88 * s.h || b.y >= 0.72 * s.h)) {
            continue;
        }
        double bodyBottom = 0.0;
        for (const Paragraph& other : paragraphs) {
            if (&other != &p && isBodyLike(other.role) && hasSize(other.bbox) && boxBottom(other.bbox) < b.y) {
                bodyBottom = std::max(bodyBottom, boxBottom(other.bbox));
            }
        }
        if (bodyBottom > 0.0 && b.y - bodyBottom >= std::max({0.12 * s.h, 4.0 * b.height, 1.0})) {
            p.role = static_cast<int>(TextRole::footer);
            p.roleConfidence = std::max(0.7, p.roleConfidence);
            appendEvidence(p, "detached_bottom_footer_geometry");
        }
    }
}

void reconstructPageParagraphs(std::vector<Paragraph> working, const PageImage& page,
                               const std::vector<LayoutRegion>& textRegions, bool extractVisuals,
                               PageAnalysis& analysis, ParagraphSideLists& lists,
                               const std::vector<SealRing>& sealRings)
{
    const std::size_t input = working.size();
    PerfStage stage("analysis.paragraph_reconstruct", "inputParagraphs=" + std::to_string(input));
    removeLinesInTables(working, analysis.tables);
    removeTableCornerMarks(working, page, extractVisuals, analysis);
    lists.lineParagraphsBeforeCleanup = working;
    suppressNestedNoise(working, lists.suppressedNestedOcrNoise);
    suppressTitleNoise(working, page, lists.suppressedNestedOcrNoise);
    promotePeripheralMarks(working, &analysis.visualObjects, page, extractVisuals, lists.promotedPeripheralArtifacts);
    if (!working.empty() && !analysis.visualObjects.empty()) {
        std::erase_if(working, [&](const Paragraph& p) {
            return isParagraphCoveredByVisual(analysis.visualObjects, page, p, sealRings);
        });
    }
    analysis.paragraphs = mergeByRegion(std::move(working), page, textRegions);
    joinParagraphsSplitAcrossRegions(analysis.paragraphs);
    promotePeripheralMarks(analysis.paragraphs, &analysis.visualObjects, page, extractVisuals,
                           lists.promotedPeripheralArtifacts);
    promotePeripheralLines(analysis.paragraphs, page, extractVisuals, analysis, lists.promotedPeripheralArtifacts);

    const bool hasSeal = std::any_of(analysis.visualObjects.begin(), analysis.visualObjects.end(),
                                     [](const VisualObject& o) { return o.kind == VisualSeal && hasSize(o.bbox); });
    if (hasSeal) {
        // Decided over the list as it stands, then removed in one pass.
        std::vector<bool> onSeal;
        onSeal.reserve(analysis.visualObjects.size());
        for (const VisualObject& object : analysis.visualObjects) {
            onSeal.push_back(isMarkOnSeal(analysis.visualObjects, page, object));
        }
        std::size_t i = 0;
        std::erase_if(analysis.visualObjects, [&](const VisualObject&) { return onSeal[i++]; });
    }
    stage.setDetail("inputParagraphs=" + std::to_string(input) +
                    " outputParagraphs=" + std::to_string(analysis.paragraphs.size()));
}

void promotePeripheralLines(std::vector<Paragraph>& paragraphs, const PageImage& page, bool extractVisuals,
                            PageAnalysis& analysis, std::vector<Paragraph>& promoted)
{
    if (paragraphs.empty()) {
        return;
    }
    const PageScale s = scaleOf(page);
    std::vector<Paragraph> rebuilt;
    rebuilt.reserve(paragraphs.size());
    for (Paragraph& p : paragraphs) {
        if (!isBodyLike(p.role) || p.lines.size() < 3) {
            rebuilt.push_back(std::move(p));
            continue;
        }
        const Box u = paragraphTextBox(p);
        std::vector<double> lefts;
        for (const OcrLine& line : p.lines) {
            if (hasSize(lineBox(line)) && !isMarkText(line.text)) {
                lefts.push_back(line.x);
            }
        }
        const double referenceLeft = medianOf(std::move(lefts), hasSize(u) ? u.x : 0.0);
        std::vector<OcrLine> kept;
        for (OcrLine& line : p.lines) {
            const double cx = line.x + line.width / 2.0;
            const bool peripheral = hasSize(lineBox(line)) && isMarkText(line.text) && line.width <= 0.1 * s.w &&
                                    line.height <= 0.045 * s.h && line.x - referenceLeft >= 0.35 * s.w &&
                                    ((hasSize(u) && cx >= boxRight(u) - 0.1 * s.w) || cx >= 0.7 * s.w);
            if (!peripheral) {
                kept.push_back(std::move(line));
                continue;
            }
            if (extractVisuals) {
                appendMarkVisual(analysis.visualObjects, page, lineBox(line), std::max(line.confidence, 0.5),
                                 "#inline_mark");
            }
            Paragraph mark;
            mark.role = p.role;
            mark.roleConfidence = p.roleConfidence;
            mark.roleEvidence = p.roleEvidence;
            mark.style = p.style;
            mark.bbox = lineBox(line);
            mark.confidence = line.confidence;
            mark.preserveLineBreaks = true;
            mark.lines.push_back(std::move(line));
            promoted.push_back(std::move(mark));
        }
        if (kept.empty()) {
            continue;
        }
        if (kept.size() != p.lines.size()) {
            Box box;
            for (const OcrLine& line : kept) {
                if (hasSize(lineBox(line))) {
                    uniteBox(box, lineBox(line));
                }
            }
            p.bbox = box;
        }
        p.lines = std::move(kept);
        rebuilt.push_back(std::move(p));
    }
    paragraphs = std::move(rebuilt);
}

} // namespace doc::convert
