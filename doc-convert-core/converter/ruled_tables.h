#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/layout_region.h"

#include <vector>

namespace doc::convert {

// The boxes of the ruled grids on a page: rules joined where they cross, at
// least an inch wide and a third of an inch tall, with three rules or more
// across half its width (or from one of its rules down to another) and
// three or more down half its height, rows under an inch apart (the median
// of the rules across) and none over three inches tall, so a framed page or
// a note in a box is no grid; and its cells' ink set clear of the rules, as
// text is and a chart's curves are not. Top to bottom.
std::vector<Box> findRuledGrids(const PageImage& page);

// The boxes of the page's formal tables: rules across alone, the same
// length and in line (top, under the head, bottom), with rows in columns
// between them set close to the rules, as a running head's rule or a
// float's is not; not where a grid is. Top to bottom.
std::vector<Box> findRuledBands(const PageImage& page);

// Takes the page's ruled grids and formal tables into the layout's regions
// as tables: the layout can miss a table outright, or stop short of its
// last column, and a table no region holds is read as loose words. A table
// region over part of one is widened to all of it; one no table region
// overlaps becomes a "table" region of confidence 0 in its place in reading
// order. Text regions lying mostly inside one go, since its cells hold
// their words. One inside a picture region (a chart's grid lines) is left
// alone. A table region drawn over a line of text next to the table that
// runs on past the ends of the table's outer rule ends at that rule, so the
// line is read as text and not as the table's first or last row; one drawn
// on past a ruled grid's frame over a line set apart beyond it (the
// signers, a note) ends at the frame. A region over a formal table and
// another beside it whose rules stand in line is both; a formal table's head
// set right over its first rule, no rule over it, is the table's. Reading
// order is renumbered when a region came or went. Returns the boxes of the
// grids and formal tables taken in, each side of which is a rule but for
// such a head's top. Lengths are measured at
// `sourceDpi` (what the page was made at; 0 when unknown) when it is above
// the page's own: a till slip made out to be an A4 sheet has its own
// understated.
std::vector<Box> takeInRuledTables(const PageImage& page, std::vector<LayoutRegion>& regions, double sourceDpi = 0.0);

} // namespace doc::convert
