#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/layout_region.h"

#include <vector>

namespace doc::convert {

class PageSealRings;

// Text-like ink that lies outside every given box, grouped into blocks and
// returned as "text" regions of confidence 0, top to bottom. The layout
// detector can miss a line or a short block, and the OCR stage reads only
// the regions it is given: without these the words would be dropped. Ink
// that runs on from one of the `text` boxes (a line its region cut short)
// widens that box to take it in instead.
// Ink too small (specks, leaders), too tall (pictures, frames), too solid
// (holes, blots) or at the page's edge (scan borders) is left alone, as is
// any page whose paper is not clearly lighter than its ink.
// `tableCells` are the cells of the tables among `covered`: the sliver of a
// line a table's box takes the rest of is read whole when no cell holds it
// (on a tilted scan the box of a table reaches over the top of the line set
// under its last rule); a sliver a picture's box cuts is left to it.
// `sourceDpi` is the resolution the page was made at, when it is above the
// page's own (0 when unknown): rules are told from strokes by their length
// at it. A till slip made out to be an A4 sheet has its resolution
// understated, and the stem of a "1" would pass for a rule and be wiped.
// `seals` are the page's seal rings when the caller has them at hand.
std::vector<LayoutRegion> findUncoveredTextRegions(const PageImage& page, std::vector<Box>& text,
                                                   const std::vector<Box>& covered,
                                                   const std::vector<Box>& tableCells = {}, double sourceDpi = 0.0,
                                                   PageSealRings* seals = nullptr);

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
// Lengths are measured at `sourceDpi` when it is above the page's own, as
// above.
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

// Whether the ink inside the box is lines of letters and nothing else: no
// stroke or shape taller than three letters, none filled solid. A layout
// detector can take a short line of large type for a picture, and a picture
// is not read.
bool holdsOnlyLinesOfText(const PageImage& page, const Box& box);

} // namespace doc::convert
