#pragma once

#include "doc-convert-core/planning/page_layout_features.h"
#include "doc-convert-core/table/recognized_table.h"

namespace doc::convert {

// Completes a table's planned column widths and row heights up to its grid.
// Entries already there (measured by table recognition) are kept; each
// missing column or row takes the measured feature value at that position
// when there is one, else the median size of the single-span cells in it,
// else an equal share of the table box (72 and 28 px without a box).
void completeTableTrackSizes(RecognizedTable& table, const TableFeatures* features);

// The median size of the single-span cells in one column (`columns`) or
// row, else an equal share of the table box (72 and 28 px without a box).
double singleSpanTrackSize(const RecognizedTable& table, int track, bool columns);

} // namespace doc::convert
