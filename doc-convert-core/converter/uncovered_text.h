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

// Whether the ink inside the box is lines of letters and nothing else: no
// stroke or shape taller than three letters, none filled solid. A layout
// detector can take a short line of large type for a picture, and a picture
// is not read.
bool holdsOnlyLinesOfText(const PageImage& page, const Box& box);

} // namespace doc::convert
