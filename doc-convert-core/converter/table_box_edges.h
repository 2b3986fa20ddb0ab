#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/layout_region.h"

#include <vector>

namespace doc::convert {

// Widens each "table" region over the ink its box cuts through or stops a
// letter's gap short of (the layout's box can end inside a right-aligned
// column's last digits or the head row's letters, or inside a filled head),
// as long as that ink ends within half an inch of the box: the table is
// read from its box alone, and a figure cut short is a wrong figure. Ink
// running on further (a rule across the page, the next block) is left out,
// and so is ink lying mostly in another region, which is read there, or
// wholly over the table's top rule (frame, filled head) or under its bottom
// one (a caption, a note). A side of the region lying on the same side of
// one of `frames` (the ruled grids and formal tables found from their
// rules) is that rule: ink reaching past it is not the table's, however
// broken a scan's rules are (the foot of a form's labels printed down the
// box above, the total in words in the row below).
// Lengths are measured at `sourceDpi` (what the page was made at) when it
// is above the page's own (paperDpi).
void widenTablesOverCutInk(const PageImage& page, std::vector<LayoutRegion>& regions,
                           const std::vector<Box>& frames = {}, double sourceDpi = 0.0);

// Ends each "table" region before a line of text its top or foot edge cuts
// through, when the line lies mostly beyond that edge, is set apart by paper
// from the ink inside, and runs on past the region's side by more than its
// own height: the paragraph set right under a table (or over it), whose
// words read as the table's last row fall into its columns garbled while
// only the line's ends outside the region are read as text. The line is
// then read whole as text. A line that runs on from the table's own ink, or
// lies mostly inside, stays the table's. Lengths are measured at
// `sourceDpi` when it is above the page's own, as above.
void keepTablesOffCutLines(const PageImage& page, std::vector<LayoutRegion>& regions, double sourceDpi = 0.0);

// Widens each "table" region not on one of `frames` over a column of ink
// beside it, within an inch of its side and set off by paper outward, whose
// lines (three or more) stand on the table's rows: the items' numbers of an
// unruled table the layout's box began after are read as its first column,
// not as stray lines after the table. A column that runs on to the inch's
// end, or that a region off the table holds, is another block's.
void takeInColumnsBesideTables(const PageImage& page, std::vector<LayoutRegion>& regions,
                               const std::vector<Box>& frames = {}, double sourceDpi = 0.0);

// Parts each "table" region holding two of `frames` or more that stand side
// by side (each wholly inside it, their heights overlapping, apart across)
// into one region per frame, left to right: two tables set beside each
// other (a payslip's earnings and deductions) read as one grid run their
// rows together wherever the two sides' rows do not line up.
void partTablesBesideEachOther(std::vector<LayoutRegion>& regions, const std::vector<Box>& frames);

// Joins "table" regions that stand on the same sides and share a row (a
// line of ink lies wholly in both boxes, rules aside) into one region, in
// the first one's place: a form's rules broken by a photograph's shadow are
// found as a grid over the break, the layout's table under it widened over
// the row the break runs through, and each read that row as its own. Boxes
// meeting on a rule or over a row's padding are left apart. Lengths are
// measured at `sourceDpi` when it is above the page's own, as above.
void joinTablesSharingRows(const PageImage& page, std::vector<LayoutRegion>& regions, double sourceDpi = 0.0);

} // namespace doc::convert
