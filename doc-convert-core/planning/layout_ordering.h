#pragma once

#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/layout/box.h"

#include <cstddef>
#include <vector>

namespace doc::convert {

inline Box lineBox(const OcrLine& line)
{
    return {line.x, line.y, line.width, line.height};
}

inline Box wordBox(const OcrWord& word)
{
    return {word.x, word.y, word.width, word.height};
}

inline bool hasSize(const Box& box)
{
    return box.width > 0.0 && box.height > 0.0;
}

// 0 for a box without size.
inline double areaOf(const Box& box)
{
    return hasSize(box) ? box.width * box.height : 0.0;
}

inline double boxRight(const Box& box)
{
    return box.x + box.width;
}

inline double boxBottom(const Box& box)
{
    return box.y + box.height;
}

// The running union of planning: a running box without size is replaced by
// the next box as it is, a next box without size is skipped.
void uniteBox(Box& running, const Box& next);

// How many pixel rows two boxes share; negative when they share none.
double rowsShared(const Box& a, const Box& b);

// Whether two boxes share three fifths of the taller one's rows: the fields
// of one row in reading order, though a photograph's slant steps them down
// it and type of other heights sets their tops apart.
bool shareMostRows(const Box& a, const Box& b);

// Whether each box holds the other's middle row: two boxes on one line,
// however far apart their tops (a tilted scan's fields across a row, one
// of them taller).
bool holdEachOthersMiddle(const Box& a, const Box& b);

// Top to bottom with a 2 px tolerance on the tops, then left to right. Not
// transitive: sort only with sortLinesInReadingOrder.
bool lineReadingOrderLess(const OcrLine& a, const OcrLine& b);

// Stable, and safe with the non-transitive comparator.
void sortLinesInReadingOrder(std::vector<OcrLine>::iterator first, std::vector<OcrLine>::iterator last);

// Footer paragraph indexes of one page, by their text boxes: the upper one
// when the tops differ by more than 4 px, else the left one.
bool footerReadingOrderLess(const PageAnalysis& page, std::size_t a, std::size_t b);
bool footerRowLeftLess(const PageAnalysis& page, std::size_t a, std::size_t b);

// The paragraph's box united with its line boxes in stored order.
Box paragraphTextBox(const Paragraph& paragraph);

// The upper median (element n / 2 of the sorted values), or the fallback.
double medianOf(std::vector<double> values, double fallback);

// Gives a cell with text but no lines one line (of one word in the cell's
// style) per text line, stacked evenly over the cell box.
void ensureCellLines(TableCell& cell);

// Height a table takes in the flow with its spacing: its row heights, or its
// box without them.
double tableFlowHeight(const RecognizedTable& table);

} // namespace doc::convert
