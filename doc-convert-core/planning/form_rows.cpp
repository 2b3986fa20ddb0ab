#include "doc-convert-core/planning/form_rows.h"

#include "doc-convert-core/ocr/ocr_line_order.h"
#include "doc-convert-core/planning/layout_ordering.h"
#include "doc-convert-core/planning/role_groups.h"
#include "doc-convert-core/planning/typography_profile.h"
#include "doc-convert-core/typography/typography_estimators.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace doc::convert {

namespace {

// One line of the page's body, where it stands.
struct RowItem {
    std::size_t paragraph = 0;
    OcrLine line;
    Box anchor;
};

struct Row {
    std::vector<RowItem> items;
    Box box;
    double smallest = 0.0; // the lowest item's height
};

bool overlapsAcross(const Box& a, const Box& b)
{
    return std::min(boxRight(a), boxRight(b)) > std::max(a.x, b.x);
}

// How much of a line's height a label set at the middle of two lines beside
// it shares with each of them, at least.
constexpr double kMiddleShare = 0.25;

// A label set left of two lines at their middle (a declaration's "本人声明"
// beside its text and its signature line): it shares a good part of its
// height with both, under half with either, and the two lie right of it.
bool labelsTwoLines(const Box& label, const Row& row, const Box& below)
{
    const auto shared = [&](const Box& line, double height) {
        return rowsShared(label, line) >= kMiddleShare * std::min(label.height, height);
    };
    const auto rightOf = [&](const Box& line) { return line.x >= boxRight(label); };
    return shared(row.box, row.smallest) && shared(below, below.height) && rightOf(below) &&
           std::all_of(row.items.begin(), row.items.end(), [&](const RowItem& item) { return rightOf(item.anchor); });
}

// The rows of the body's lines: a line joins the row above when it shares
// half its height with it and no item of the row stands over or under it,
// and so does a label set at the middle of that row's line and the next.
std::vector<Row> bodyRows(const PageAnalysis& page)
{
    std::vector<RowItem> items;
    for (std::size_t p = 0; p < page.paragraphs.size(); ++p) {
        if (isFooterOrPageNumberRole(page.paragraphs[p].role)) {
            continue;
        }
        for (const OcrLine& line : page.paragraphs[p].lines) {
            const Box anchor = readingAnchor(line);
            if (hasSize(anchor) && std::isfinite(anchor.x) && std::isfinite(anchor.y)) {
                items.push_back({p, line, anchor});
            }
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const RowItem& a, const RowItem& b) { return a.anchor.y < b.anchor.y; });
    std::vector<Row> rows;
    for (std::size_t i = 0; i < items.size(); ++i) {
        RowItem& item = items[i];
        if (!rows.empty()) {
            Row& row = rows.back();
            const bool shares = rowsShared(item.anchor, row.box) >= 0.5 * std::min(item.anchor.height, row.smallest) ||
                                (i + 1 < items.size() && labelsTwoLines(item.anchor, row, items[i + 1].anchor));
            const bool apart = std::none_of(row.items.begin(), row.items.end(), [&](const RowItem& other) {
                return overlapsAcross(other.anchor, item.anchor);
            });
            if (shares && apart) {
                uniteBox(row.box, item.anchor);
                row.smallest = std::min(row.smallest, item.anchor.height);
                row.items.push_back(std::move(item));
                continue;
            }
        }
        Row row;
        row.box = item.anchor;
        row.smallest = item.anchor.height;
        row.items.push_back(std::move(item));
        rows.push_back(std::move(row));
    }
    for (Row& row : rows) {
        std::stable_sort(row.items.begin(), row.items.end(),
                         [](const RowItem& a, const RowItem& b) { return a.anchor.x < b.anchor.x; });
    }
    return rows;
}

double lineFontSize(const OcrLine& line, double fallback)
{
    double size = 0.0;
    for (const OcrWord& word : line.words) {
        if (isUsableFontSize(word.style.fontSizePt)) {
            size = std::max(size, word.style.fontSizePt);
        }
    }
    return size > 0.0 ? size : fallback;
}

// Lowers the line's words to a size at which its text fits the room.
double fitLine(OcrLine& line, double size, double roomPx, double dpiX)
{
    const double width = textWidthPixels(line.text, size, dpiX);
    if (width > roomPx && width > 0.0 && roomPx > 0.0) {
        size = std::max(5.0, std::floor(2.0 * size * roomPx / width) / 2.0);
    }
    for (OcrWord& word : line.words) {
        if (!isUsableFontSize(word.style.fontSizePt) || word.style.fontSizePt > size) {
            word.style.fontSizePt = size;
        }
    }
    return size;
}

// The row as one paragraph: the first item's paragraph as the model, each
// item a line after a tab.
Paragraph rowParagraph(const PageAnalysis& page, Row& row)
{
    const Paragraph& model = page.paragraphs[row.items.front().paragraph];
    Paragraph paragraph = model;
    paragraph.lines.clear();
    paragraph.bbox = row.box;
    paragraph.preserveLineBreaks = false;
    paragraph.alignment = AlignLeft;
    paragraph.firstLineIndentPx = paragraph.hangingIndentPx = paragraph.rightIndentPx = 0.0;
    paragraph.spaceBeforePx = paragraph.spaceAfterPx = 0.0;
    paragraph.tabStopsPx.clear();
    const double left = page.marginsPx.leftPx;
    const double right = std::max(1, page.width) - page.marginsPx.rightPx;
    paragraph.leftIndentPx = std::max(0.0, row.items.front().anchor.x - left);
    // A little room is kept before the next item's stop.
    const double gap = 0.02 * page.dpiX;
    // Where the item before ends as set: a label printed a character a line
    // is far wider read across than its box, even at the smallest size, and
    // a tab stop it has run past sends the rest of the row to the next one.
    // Such a label is not fitted to its box but set no larger than the rest
    // of the row: on the form its characters are the row's type.
    const auto layOut = [&](std::vector<OcrLine>& lines, std::vector<double>& tabs, double columnSize) {
        double reach = left;
        double largest = 0.0;
        double smallest = 0.0;
        for (std::size_t k = 0; k < row.items.size(); ++k) {
            const RowItem& item = row.items[k];
            OcrLine& line = lines[k];
            const Paragraph& source = page.paragraphs[item.paragraph];
            const double start = k == 0 ? item.anchor.x : std::max(item.anchor.x, reach);
            const double end =
                k + 1 < row.items.size() ? row.items[k + 1].anchor.x : std::max(right, boxRight(item.anchor));
            const double room = std::max(end, start + gap) - start - gap;
            const double own = lineFontSize(line, effectiveFontSize(source));
            double size = 0.0;
            if (isGlyphColumn(line)) {
                size = columnSize > 0.0 ? std::min(own, columnSize) : own;
                for (OcrWord& word : line.words) {
                    word.style.fontSizePt = size;
                }
            } else {
                size = fitLine(line, own, room, page.dpiX);
                smallest = smallest > 0.0 ? std::min(smallest, size) : size;
            }
            largest = std::max(largest, size);
            if (k > 0) {
                tabs.push_back(std::max(paragraph.leftIndentPx + 1.0, start - left));
            }
            reach = start + textWidthPixels(line.text, size, page.dpiX) + gap;
        }
        return std::pair{largest, smallest};
    };
    // The row's type as set with the label at its own size, on copies.
    double rowSize = 0.0;
    if (std::any_of(row.items.begin(), row.items.end(), [](const RowItem& item) { return isGlyphColumn(item.line); })) {
        std::vector<OcrLine> copies;
        for (const RowItem& item : row.items) {
            copies.push_back(item.line);
        }
        std::vector<double> tabs;
        rowSize = layOut(copies, tabs, 0.0).second;
    }
    std::vector<OcrLine> lines;
    for (RowItem& item : row.items) {
        lines.push_back(std::move(item.line));
    }
    const double largest = layOut(lines, paragraph.tabStopsPx, rowSize).first;
    paragraph.lines = std::move(lines);
    paragraph.style.fontSizePt = std::min(effectiveFontSize(model), largest);
    paragraph.lineSpacingPx = std::max(row.box.height, 1.2 * largest * page.dpiY / 72.0);
    return paragraph;
}

double tableRowsHeight(const RecognizedTable& table)
{
    double height = 0.0;
    for (const double row : table.rowHeights) {
        height += row;
    }
    return height > 0.0 ? height : std::max(0.0, table.bbox.height);
}

// Three lines and more, each but the last a line of text run on to the
// next: several times longer than high (a column's line holds a dozen
// characters and more; a field's label two or three).
bool runsOn(const Paragraph& paragraph)
{
    constexpr double kRunOnLength = 8.0;
    if (paragraph.lines.size() < 3) {
        return false;
    }
    return std::all_of(paragraph.lines.begin(), paragraph.lines.end() - 1, [](const OcrLine& line) {
        const Box anchor = readingAnchor(line);
        return anchor.height > 0.0 && anchor.width >= kRunOnLength * anchor.height;
    });
}

} // namespace

bool planFormRows(PageAnalysis& page)
{
    if (page.tables.empty() || !(page.dpiX > 0.0) || !(page.dpiY > 0.0)) {
        return false;
    }
    // Columns of running text side by side are an article's, whatever table
    // spans them: most of its lines lie in paragraphs of three and more that
    // run on. A receipt's stacked fields ("合计", "实收", "找零") and its
    // header are short lines over one another, which no text runs on through.
    std::size_t lines = 0;
    std::size_t running = 0;
    for (const Paragraph& paragraph : page.paragraphs) {
        if (!isFooterOrPageNumberRole(paragraph.role)) {
            lines += paragraph.lines.size();
            running += runsOn(paragraph) ? paragraph.lines.size() : 0;
        }
    }
    if (2 * running > lines) {
        return false;
    }
    std::vector<Row> rows = bodyRows(page);
    const auto sideBySide = std::count_if(rows.begin(), rows.end(), [](const Row& row) { return row.items.size() >= 2; });
    if (sideBySide < 2) {
        return false;
    }

    // Footers first, under their new numbers; then one paragraph a row.
    std::vector<Paragraph> paragraphs;
    std::vector<std::size_t> renumbered(page.paragraphs.size(), 0);
    for (std::size_t p = 0; p < page.paragraphs.size(); ++p) {
        if (isFooterOrPageNumberRole(page.paragraphs[p].role)) {
            renumbered[p] = paragraphs.size();
            paragraphs.push_back(page.paragraphs[p]);
        }
    }
    struct Placed {
        FlowBlock block;
        double top = 0.0;
        double height = 0.0;
    };
    std::vector<Placed> placed;
    for (Row& row : rows) {
        Paragraph paragraph = rowParagraph(page, row);
        placed.push_back({{FlowBlockParagraph, paragraphs.size()}, row.box.y, paragraph.lineSpacingPx});
        paragraphs.push_back(std::move(paragraph));
    }
    for (std::size_t t = 0; t < page.tables.size(); ++t) {
        placed.push_back({{FlowBlockTable, t}, page.tables[t].bbox.y, tableRowsHeight(page.tables[t])});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.top < b.top; });

    // Each block keeps its gap to what the Word flow has set above it, so a
    // row set taller than its source takes the room out of the next gap.
    std::vector<double> gaps;
    double cursor = page.marginsPx.topPx;
    for (const Placed& p : placed) {
        gaps.push_back(std::max(0.0, p.top - cursor));
        cursor = std::max(cursor, p.top) + p.height;
    }
    // The body ends over the footer, which Word sets above the page's foot
    // at its distance, an empty one a line high. The bottom margin gives way
    // first, down to 2 % of the page, keeping a slack for the rounding of
    // the writer's lengths and the rules' widths; what still runs past comes
    // out of the gaps, each alike, so that a one-page form stays one page.
    double footer = 0.0;
    for (const FooterRow& row : page.footerRows) {
        footer += std::max(0.0, row.bbox.height);
    }
    const double h = std::max(1, page.height);
    const double slack = 0.03 * h;
    if (cursor + slack > h - page.marginsPx.bottomPx) {
        page.marginsPx.bottomPx = std::max(0.02 * h, std::min(page.marginsPx.bottomPx, h - cursor - slack));
    }
    const double foot =
        h - std::max(page.marginsPx.bottomPx, page.footerDistancePx + std::max(footer, 0.25 * page.dpiY)) - slack;
    double allGaps = 0.0;
    for (const double gap : gaps) {
        allGaps += gap;
    }
    const double over = cursor - foot;
    const double kept = over > 0.0 && allGaps > 0.0 ? std::max(0.0, allGaps - over) / allGaps : 1.0;
    page.flowBlocks.clear();
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const FlowBlock& block = placed[k].block;
        const double before = gaps[k] * kept;
        if (block.kind == FlowBlockTable) {
            page.tables[block.index].planned.spaceBeforePx = before;
            page.tables[block.index].planned.spaceAfterPx = 0.0;
        } else {
            paragraphs[block.index].spaceBeforePx = before;
        }
        page.flowBlocks.push_back(block);
    }

    for (std::size_t& index : page.footerOrder) {
        index = renumbered[index];
    }
    for (FooterRow& row : page.footerRows) {
        for (std::size_t& index : row.paragraphIndexes) {
            index = renumbered[index];
        }
        for (FooterRowItem& item : row.items) {
            item.paragraphIndex = renumbered[item.paragraphIndex];
        }
    }
    page.paragraphs = std::move(paragraphs);
    return true;
}

} // namespace doc::convert
