#pragma once

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/table_cell_detection.h"

#include <vector>

namespace doc::convert {

// The cells of a table drawn wholly in rules, as its rules make them (the
// raster's top left corner at originX, originY on the page): the rules
// across half its width or more give the rows, those down half its height or
// more the columns, with the shorter rules that run from one of those to
// another, and two slots with no rule between them are one cell (a span).
// A form's line items, in hairline rules around right-aligned figures, are
// read exactly so, where a cell detector trained on other pages splits a
// figure from its cell or joins two columns. Empty unless the rules frame
// the grid on all four sides with two rows and two columns or more, every
// cell is a rectangle, and the detector's cells (page pixels) lie within
// that frame, to a quarter of a row or column, or run on past it over blank
// paper only: ink it found beyond the rules is a table they do not frame,
// unless it is one printed line just over or under the frame where the
// rules down stop at it, which is the page's text (a payroll's signers set
// close under its last rule).
// Empty too where the detector's cells stand one over another in two of the
// rules' cells or more: rows drawn without rules (an invoice's items between
// its column rules), which the rules alone would join into one.
std::vector<Box> ruledGridCells(const TableRuling& raster, double originX, double originY,
                                const std::vector<Box>& detected);

} // namespace doc::convert
