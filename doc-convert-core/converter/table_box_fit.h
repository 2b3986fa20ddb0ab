#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/layout_region.h"

#include <vector>

namespace doc::convert {

// Draws each "table" region that lies on none of `frames` in to its own
// rows. Up to three lines under the last row, standing no closer to it than
// the rows stand to each other and with no rule between, whose words each
// run across a gutter all but a few rows above leave blank (a subtotal or a
// note set right under the items, which the layout's box can reach over),
// are no rows of it; they are then read as text, as are up to three lines
// over a head that rules across frame over and under (a statement's dates
// over its table, an invoice's title over its customer's fields). A striped
// table's last row that the box stops short of, with the table's closing
// rule under it, is taken in. The box then becomes the
// ink left, and on a striped or shaded table its fills too, with a
// hundredth of an inch round it, even where that lies a little past the
// layout's box: every box round the same table gives the table stage the
// same picture, and the cell detector's columns came and went with a few
// pixels of paper. Regions with fewer than three lines of text are left as
// they are.
void fitUnruledTablesToTheirRows(const PageImage& page, std::vector<LayoutRegion>& regions,
                                 const std::vector<Box>& frames);

} // namespace doc::convert
