/*
 * Measures and orders boxes, lines and paragraphs on a page, and works out line positions for
 * table cells and the height a table takes up. The order tests treat small differences in y as the
 * same row and then go by x. Paragraph boxes are built up with uniteBox, which passes over boxes
 * without size.
 */
#include "doc-convert-core/planning/layout_ordering.h"

#include "doc-convert-core/core/tolerant_sort.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace doc::convert {

void uniteBox(Box& running, const Box& next)
{
    // A running box without size is replaced outright, so its position does not pull the union
    // towards it.
    if (!hasSize(running)) {
        running = next;
        return;
    }
    if (!hasSize(next)) {
        return;
    }
    const double left = std::min(running.x, next.x);
    const double top = std::min(running.y, next.y);
    const double right = std::max(boxRight(running), boxRight(next));
    const double bottom = std::max(boxBottom(running), boxBottom(next));
    running = {left, top, right - left, bottom - top};
}

double rowsShared(const Box& a, const Box& b)
{
    // Negative when the boxes share no rows; its size is then the gap between them. Rows 10 to 30
    // and 20 to 50 share 10.
    return std::min(boxBottom(a), boxBottom(b)) - std::max(a.y, b.y);
}

bool shareMostRows(const Box& a, const Box& b)
{
    constexpr double kShared = 0.6;
    // Measured against the taller box, so a small box beside a tall one fails: heights 20 and 30
    // need 18 shared rows.
    return rowsShared(a, b) >= kShared * std::max(a.height, b.height);
}

bool holdEachOthersMiddle(const Box& a, const Box& b)
{
    const auto middleIn = [](const Box& inner, const Box& outer) {
        const double middle = inner.y + inner.height / 2.0;
        return middle >= outer.y && middle <= boxBottom(outer);
    };
    return middleIn(a, b) && middleIn(b, a);
}

bool lineReadingOrderLess(const OcrLine& a, const OcrLine& b)
{
    // The tolerance makes this order intransitive: with y at 0, 1.5 and 3, neighbours tie but the
    // outer two do not. std::sort and std::stable_sort do not allow that, so sorting goes through
    // tolerantStableSort.
    if (std::abs(a.y - b.y) > 2.0) {
        return a.y < b.y;
    }
    return a.x < b.x;
}

void sortLinesInReadingOrder(std::vector<OcrLine>::iterator first, std::vector<OcrLine>::iterator last)
{
    tolerantStableSort(first, last, lineReadingOrderLess);
}

bool footerReadingOrderLess(const PageAnalysis& page, std::size_t a, std::size_t b)
{
    const Box boxA = paragraphTextBox(page.paragraphs[a]);
    const Box boxB = paragraphTextBox(page.paragraphs[b]);
    // Has the same intransitive tie as lineReadingOrderLess, here within 4 px. Both indexes must
    // be valid in page.paragraphs.
    if (std::abs(boxA.y - boxB.y) > 4.0) {
        return boxA.y < boxB.y;
    }
    return boxA.x < boxB.x;
}

bool footerRowLeftLess(const PageAnalysis& page, std::size_t a, std::size_t b)
{
    return paragraphTextBox(page.paragraphs[a]).x < paragraphTextBox(page.paragraphs[b]).x;
}

Box paragraphTextBox(const Paragraph& paragraph)
{
    Box box = paragraph.bbox;
    for (const OcrLine& line : paragraph.lines) {
        uniteBox(box, lineBox(line));
    }
    return box;
}

double medianOf(std::vector<double> values, double fallback)
{
    if (values.empty()) {
        return fallback;
    }
    // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3. The
    // values are taken by copy because the selection reorders them.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    // NaN sorts last, so a stray one cannot break the selection's ordering.
    std::nth_element(values.begin(), middle, values.end(),
                     [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    return *middle;
}

void ensureCellLines(TableCell& cell)
{
    if (!cell.lines.empty() || cell.text.empty()) {
        return;
    }
    std::vector<std::string_view> pieces;
    std::string_view rest = cell.text;
    // Each line break ends a piece, so empty lines, also one after a final break, keep their share
    // of the height.
    for (std::size_t cut = rest.find('\n'); cut != std::string_view::npos; cut = rest.find('\n')) {
        pieces.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    pieces.push_back(rest);

    const double pitch = cell.bbox.height > 0.0 ? cell.bbox.height / static_cast<double>(pieces.size()) : 0.0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Box box = cell.bbox;
        if (pitch > 0.0) {
            box.y = cell.bbox.y + static_cast<double>(i) * pitch;
            box.height = pitch;
        }
        OcrWord word;
        word.text = std::string(pieces[i]);
        word.x = box.x;
        word.y = box.y;
        word.width = box.width;
        word.height = box.height;
        word.style = cell.style;
        word.confidence = cell.confidence;

        OcrLine line;
        line.text = word.text;
        line.x = box.x;
        line.y = box.y;
        line.width = box.width;
        line.height = box.height;
        line.confidence = cell.confidence;
        line.words.push_back(std::move(word));
        cell.lines.push_back(std::move(line));
    }
}

double tableFlowHeight(const RecognizedTable& table)
{
    double height = 0.0;
    // Row heights, when present, take the place of the box height. Rows of 20 and 30 with 5 px
    // planned before and after give 60.
    if (table.rowHeights.empty()) {
        height = std::max(0.0, table.bbox.height);
    } else {
        for (const double row : table.rowHeights) {
            height += row;
        }
    }
    return height + table.planned.spaceBeforePx + table.planned.spaceAfterPx;
}

} // namespace doc::convert
