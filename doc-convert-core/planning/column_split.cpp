/*
 * Finds a vertical gutter that divides a page into two text columns and cuts the paragraphs that
 * run across it. detectColumnSplit gathers line and table boxes as evidence, tries positions
 * between neighbouring box edges, keeps the one evaluateGutter scores highest, drops it if
 * sidesHoldCells takes a side for table cells, and narrows it around the rest of the content.
 * Without a usable gutter it returns a value-initialised split. splitParagraphsAtGutter works from
 * a finished split: columnSide places each line, splitLineAtGutter cuts those that cross, and
 * paragraphWithLines builds the two halves.
 */
#include "doc-convert-core/planning/column_split.h"

#include "doc-convert-core/perf/perf_stage.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/role_groups.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace doc::convert {

namespace {

// A text line weighs 1 and a table its row count, so a table of ten rows counts like ten lines.
// Tables enter only with 3 rows or more, which lets weight 1 also serve as the mark of a text
// line.
struct EvidenceBox {
    Box box;
    int weight = 1;
    bool figures = false;
};

struct Candidate {
    double score = 0.0;
    ColumnSplit split;
};

// Weighs the evidence on either side of the line x = c.
std::optional<Candidate> evaluateGutter(const std::vector<EvidenceBox>& evidence, double c, const Box& content,
                                        double minimumGap, double minimumOverlap)
{
    Box left;
    Box right;
    int leftWeight = 0;
    int rightWeight = 0;
    // A box that crosses c counts for neither side, so one full-width heading does not rule out a
    // gutter.
    for (const EvidenceBox& e : evidence) {
        if (boxRight(e.box) <= c) {
            uniteBox(left, e.box);
            leftWeight += e.weight;
        } else if (e.box.x >= c) {
            uniteBox(right, e.box);
            rightWeight += e.weight;
        }
    }
    const double w = content.width;
    const double gap = right.x - boxRight(left);
    const double overlap = std::min(boxBottom(left), boxBottom(right)) - std::max(left.y, right.y);
    // With content 1000 wide, each side needs a weight of 3 and a width of 200, and the gap may
    // not exceed 250, since a wider one is more than the space between two columns.
    if (leftWeight < 3 || rightWeight < 3 || left.width < 0.2 * w || right.width < 0.2 * w || gap < minimumGap ||
        gap > 0.25 * w || overlap < minimumOverlap) {
        return std::nullopt;
    }
    Candidate candidate;
    // The lighter side sets the weight: 500 px of shared height with weights 20 and 5 scores 2500,
    // less than 400 px with 10 and 10, which scores 4000.
    candidate.score = overlap * std::min(leftWeight, rightWeight);
    candidate.split = {boxRight(left), right.x, std::max(left.y, right.y), std::min(boxBottom(left), boxBottom(right)),
                       true};
    return candidate;
}

// Only figures: amounts, quantities, rates and dates, with their signs.
bool figuresOnly(const std::string& text)
{
    std::string rest = text;
    // The yen signs are not single bytes in UTF-8, so the check by char below could not match
    // them; they are taken out whole first.
    for (const char* sign : {"\u00a5", "\uffe5"}) {
        for (std::size_t at = rest.find(sign); at != std::string::npos; at = rest.find(sign)) {
            rest.erase(at, std::char_traits<char>::length(sign));
        }
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // At least one digit is required, so a lone dash or blank text does not count as figures.
    return std::any_of(rest.begin(), rest.end(), digit) && std::all_of(rest.begin(), rest.end(), [&](char c) {
               return digit(c) || std::string_view(" ,.%+-/:$").find(c) != std::string_view::npos;
           });
}

// Whether the lines on one side of a gutter are a borderless table's cells
// rather than a column of text: most of them stand beside another line of
// that side, sharing its rows (an item's quantity, price and amount), or
// hold only figures. A gutter between two of a table's columns would read
// the items apart from their figures.
bool sidesHoldCells(const std::vector<EvidenceBox>& evidence, const ColumnSplit& split)
{
    for (const bool leftSide : {true, false}) {
        std::vector<const EvidenceBox*> lines;
        for (const EvidenceBox& e : evidence) {
            const bool onSide = leftSide ? boxRight(e.box) <= split.gutterLeftPx : e.box.x >= split.gutterRightPx;
            // Weight 1 leaves tables out, and only lines that reach into the band are judged.
            if (e.weight == 1 && onSide && boxBottom(e.box) > split.bandTopPx && e.box.y < split.bandBottomPx) {
                lines.push_back(&e);
            }
        }
        const auto cells = std::count_if(lines.begin(), lines.end(), [&](const EvidenceBox* line) {
            return line->figures || std::any_of(lines.begin(), lines.end(), [&](const EvidenceBox* other) {
                       return other != line && shareMostRows(line->box, other->box);
                   });
        });
        // It takes at least three lines and more than half of them as cells: 3 of 5 is enough, 2
        // of 4 is not. One such side is enough to reject the gutter.
        if (lines.size() >= 3 && 2 * cells > static_cast<std::ptrdiff_t>(lines.size())) {
            return true;
        }
    }
    return false;
}

void setLineBox(OcrLine& line, const Box& box)
{
    line.x = box.x;
    line.y = box.y;
    line.width = box.width;
    line.height = box.height;
}

// Content inside the band that reaches towards the gutter narrows it.
void narrowGutter(ColumnSplit& split, const Box& box, double middle)
{
    if (!isValidBox(box) || !(boxBottom(box) > split.bandTopPx) || !(box.y < split.bandBottomPx)) {
        return;
    }
    // The caller passes the middle of the gutter as it was before narrowing, so the order of the
    // boxes does not matter. With a gutter from 480 to 520 and middle 500, a word ending at 490
    // moves the left edge to 490; a box across 500 changes nothing.
    if (boxRight(box) <= middle) {
        split.gutterLeftPx = std::max(split.gutterLeftPx, boxRight(box));
    } else if (box.x >= middle) {
        split.gutterRightPx = std::min(split.gutterRightPx, box.x);
    }
}

} // namespace

int columnSide(const Box& box, const ColumnSplit& split)
{
    // Either side may reach 2 px into the gutter: with edges at 480 and 520, a box ending at 482
    // is left, one starting at 518 is right, and one from 470 to 490 is spanning.
    if (split.gutterLeftPx + 2.0 >= box.x + box.width) {
        return ColumnLeft;
    }
    if (box.x >= split.gutterRightPx - 2.0) {
        return ColumnRight;
    }
    return ColumnSpanning;
}

bool isValidBox(const Box& box)
{
    // The position is checked as well as the size, since a NaN coordinate would make later
    // comparisons false and spoil the sorting of edges.
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) && std::isfinite(box.height) &&
           box.width > 0.0 && box.height > 0.0;
}

bool isBlankText(const std::string& text)
{
    // Empty text counts as blank too.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; });
}

ColumnSplit detectColumnSplit(const PageAnalysis& page)
{
    std::vector<EvidenceBox> evidence;
    Box content;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (isPageFurnitureRole(paragraph.role)) {
            continue;
        }
        for (const OcrLine& line : paragraph.lines) {
            const Box box = lineBox(line);
            if (!isValidBox(box)) {
                return {};
            }
            uniteBox(content, box);
            // Lines of other roles widen the content box, and with it the thresholds below, but do
            // not vote for a gutter.
            if (isBodyTextRole(paragraph.role)) {
                evidence.push_back({box, 1, figuresOnly(line.text)});
            }
        }
    }
    for (const RecognizedTable& table : page.tables) {
        if (!isValidBox(table.bbox)) {
            return {};
        }
        uniteBox(content, table.bbox);
        if (table.rows >= 3 && !table.cells.empty()) {
            evidence.push_back({table.bbox, table.rows});
        }
    }
    const double w = content.width;
    const double h = content.height;
    if (!(w > 0.0) || !(h > 0.0)) {
        return {};
    }

    std::vector<double> edges;
    for (const EvidenceBox& e : evidence) {
        // A box wider than 72% of the content probably runs across both columns, so its edges
        // suggest no gutter. It stays in the evidence.
        if (e.box.width <= 0.72 * w) {
            edges.push_back(e.box.x);
            edges.push_back(boxRight(e.box));
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    if (edges.size() < 2) {
        return {};
    }

    // Content 1000 wide and 1400 high needs a gap of 12 and a shared height of 210; the floors of
    // 8 and 40 take over on small pages.
    const double minimumGap = 0.012 * w > 8.0 ? 0.012 * w : 8.0;
    const double minimumOverlap = 0.15 * h > 40.0 ? 0.15 * h : 40.0;
    std::optional<Candidate> best;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        // None of the boxes that gave edges starts or ends between two neighbouring edges, so one
        // trial at the midpoint stands for the whole interval.
        const double c = (edges[i - 1] + edges[i]) / 2.0;
        // The gutter must keep 23% of the width clear on both sides: between 230 and 770 for
        // content from 0 to 1000.
        if (c < content.x + 0.23 * w || c > content.x + w - 0.23 * w) {
            continue;
        }
        const std::optional<Candidate> candidate = evaluateGutter(evidence, c, content, minimumGap, minimumOverlap);
        // Only a strictly better score replaces: ties go to the leftmost gutter.
        if (candidate && (!best || candidate->score > best->score)) {
            best = candidate;
        }
    }
    if (!best) {
        return {};
    }

    ColumnSplit split = best->split;
    // Judged before narrowing, while the edges are still those of the evidence boxes.
    if (sidesHoldCells(evidence, split)) {
        return {};
    }
    const double middle = (split.gutterLeftPx + split.gutterRightPx) / 2.0;
    // This pass brings in what the evidence left out: lines of other roles, single words that
    // stick out of their line's box, and visual objects.
    for (const Paragraph& paragraph : page.paragraphs) {
        if (isPageFurnitureRole(paragraph.role)) {
            continue;
        }
        for (const OcrLine& line : paragraph.lines) {
            narrowGutter(split, lineBox(line), middle);
            for (const OcrWord& word : line.words) {
                if (!isBlankText(word.text)) {
                    narrowGutter(split, wordBox(word), middle);
                }
            }
        }
    }
    for (const VisualObject& object : page.visualObjects) {
        narrowGutter(split, object.bbox, middle);
    }
    // Narrowing can eat up a gutter that passed at first, so the minimum gap is tested again.
    if (split.gutterRightPx - split.gutterLeftPx < minimumGap) {
        return {};
    }
    return split;
}

void splitParagraphsAtGutter(PageAnalysis& page, const ColumnSplit& split)
{
    std::vector<Paragraph> result;
    result.reserve(page.paragraphs.size());
    for (Paragraph& paragraph : page.paragraphs) {
        if (isPageFurnitureRole(paragraph.role) || paragraph.lines.empty()) {
            result.push_back(std::move(paragraph));
            continue;
        }
        // Lines are copied, not moved, because the paragraph has to go back whole if a later line
        // cannot be cut.
        std::vector<OcrLine> leftLines;
        std::vector<OcrLine> rightLines;
        bool cut = true;
        for (const OcrLine& line : paragraph.lines) {
            const int side = columnSide(lineBox(line), split);
            if (side == ColumnLeft) {
                leftLines.push_back(line);
            } else if (side == ColumnRight) {
                rightLines.push_back(line);
            } else {
                OcrLine left;
                OcrLine right;
                if (!splitLineAtGutter(line, split, left, right)) {
                    cut = false;
                    break;
                }
                leftLines.push_back(std::move(left));
                rightLines.push_back(std::move(right));
            }
        }
        // All or nothing: one line that cannot be cut, or a side without lines, keeps the
        // paragraph in one piece.
        if (!cut || leftLines.empty() || rightLines.empty()) {
            result.push_back(std::move(paragraph));
            continue;
        }
        // The left half goes first and both take the place of the original, so the surrounding
        // paragraphs keep their order.
        result.push_back(paragraphWithLines(paragraph, std::move(leftLines)));
        result.push_back(paragraphWithLines(paragraph, std::move(rightLines)));
    }
    page.paragraphs = std::move(result);
}

bool splitLineAtGutter(const OcrLine& line, const ColumnSplit& split, OcrLine& left, OcrLine& right)
{
    // Both halves inherit the line's remaining fields. Text, words, outline and box are cleared
    // because they describe the whole line.
    OcrLine empty = line;
    empty.text.clear();
    empty.words.clear();
    empty.quad.clear();
    empty.x = empty.y = empty.width = empty.height = 0.0;
    left = empty;
    right = std::move(empty);

    Box leftBox;
    Box rightBox;
    for (const OcrWord& word : line.words) {
        const Box box = wordBox(word);
        const int side = columnSide(box, split);
        if (side == ColumnSpanning) {
            // A blank that lies across the gutter belongs to neither half and is dropped; a
            // visible word there cannot be cut, so the line is refused.
            if (isBlankText(word.text)) {
                continue;
            }
            return false;
        }
        if (!isValidBox(box)) {
            return false;
        }
        OcrLine& target = side == ColumnLeft ? left : right;
        target.text += word.text;
        target.words.push_back(word);
        // Blank words keep their place in the text but do not stretch the box towards the gutter.
        if (!isBlankText(word.text)) {
            uniteBox(side == ColumnLeft ? leftBox : rightBox, box);
        }
    }
    setLineBox(left, leftBox);
    setLineBox(right, rightBox);
    // Both halves need a visible word, so a line whose words all lie on one side is not cut. The
    // outputs are already filled in by then and must be ignored on false.
    return hasSize(leftBox) && hasSize(rightBox);
}

Paragraph paragraphWithLines(const Paragraph& model, std::vector<OcrLine> lines)
{
    Paragraph paragraph = model;
    paragraph.lines = std::move(lines);
    // Reset first, since uniting into the model's box would keep the width of the uncut paragraph.
    paragraph.bbox = {};
    for (const OcrLine& line : paragraph.lines) {
        uniteBox(paragraph.bbox, lineBox(line));
    }
    return paragraph;
}

void setWordCandidateFallback(PerfStage& stage, int pageIndex, const std::string& reason)
{
    // Replaces any detail set earlier; a stage that is not enabled ignores it.
    stage.setDetail("page=" + std::to_string(pageIndex) + " fallback=" + reason);
}

} // namespace doc::convert
