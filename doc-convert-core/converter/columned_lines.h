#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/recognized_table.h"

#include <vector>

namespace doc::convert {

// The boxes of unruled tables set in the page's read lines where the
// layout found none: a run of printed rows, each a name at the left and
// figures at the right, whose last figures end on one right edge and whose
// rows stand evenly spaced (a receipt's items: name, quantity, price,
// amount), with the row of column heads just above them when one of its
// heads ends on that edge too. At least two rows of the run end in two
// figures or more, one an amount with a fraction ("4 25.48 101.92"; a
// packing list's weights before the cartons' measures, "672.0 736.0
// 52x38x34"), after a name, or open with a date and end in such an amount
// (a folio's charges, "14/12/2026 Minibar 12.80"): one
// row at least split by a column gap into separate lines, the others
// maybe read as one line with the name a word of its own; or, under heads
// ending on the figures' edge, every row read as one line ending in three
// figures or more. So a justified paragraph, a list of page numbers or a
// column of labelled totals is no table. A wider step
// ends a run: the totals set under a receipt's items after a gap stay its
// text. Dated entries may end on two edges (a statement's debits and
// credits), or, three at least each holding an amount, in the other party's
// name on none; so may rows of two items side by side, a name and its
// amount each (a payslip's earnings and deductions). In page pixels, top
// to bottom.
struct ColumnedLines {
    Box box;
    // Each printed row's box, the heads' (joined into one) first.
    std::vector<Box> rows;
    bool headed = false;
    // Where the names end, as the rows split by a column gap show it.
    double namesRight = 0.0;
    double lineHeight = 0.0; // the rows' median
    bool pairedItems = false; // rows hold two items side by side, each a name and its amount
    bool namedEntries = false; // dated entries ending in the other party's name
    // Each row's word spaces read between a figure and a word ("200 pcs"),
    // in page x; none for the heads.
    std::vector<std::vector<double>> unitSpaces;
};

std::vector<ColumnedLines> tablesOfColumnedLines(const std::vector<OcrLine>& lines);

// The cell boxes of such a table, one per row and column: a column edge in
// the paper the rows under the heads all leave blank between the names and
// the figures, and between figures wherever that paper is wider than a third
// of a line's height (a figure's own digits stand closer, and the recogniser
// reads two figures set a column apart as one line). An edge lies in the
// heads' paper over its gutter nearest the gutter's middle, or, where that
// paper is only a space between one head's letters, in the widest, the space
// between two heads; paper a head runs across, or over which the heads leave
// no more than a space between one head's letters, is no gutter (a
// photograph's blur took the points of a column's few figures), but where
// the rows hold two items side by side and all meet it (heads set as one
// word, "金额扣款项目"): the edge takes its middle. A last column
// whose few figures would pass for specks in the paper right of the others (a
// folio's one credit) is a column where a head of its own stands over it.
// Among the names only a gutter between two heads parts a column, a line
// high wide (a carton's numbers before its goods) or with a head set flush on
// its far side (a short reference before its goods' names). An edge keeps
// off the heads' letters. Empty when the ink gives fewer than two columns, or
// when a stroke runs down through the rows (a ruled table, read by its
// rules).
std::vector<Box> columnedLinesCells(const PageImage& page, const ColumnedLines& table);

// Whether two cells side by side in a row hold the halves of one sum of
// money, cut at its decimal point or a thousands mark ("2,940." | ".00",
// "23." | "99", "1," | "140.00"): the paper round a point a photograph's
// blur took away, in a column of few figures, passed for a gutter.
bool splitsAFigure(const RecognizedTable& table);

// Where such halves stand: the page x of each column edge between them, once.
std::vector<double> edgesSplittingFigures(const RecognizedTable& table);

// The cells with the columns either side of each edge in `edges` joined: a
// cell whose right side lies within half a pixel of one takes in the cell
// right of it in its row.
std::vector<Box> joinedAtEdges(std::vector<Box> cells, const std::vector<double>& edges);

} // namespace doc::convert
