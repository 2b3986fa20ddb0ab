#pragma once

#include "doc-convert-core/converter/rule_raster.h"
#include "doc-convert-core/layout/layout_region.h"

#include <opencv2/core.hpp>

#include <vector>

// Table regions fitted to the rules found on the working raster.
namespace doc::convert::ruling {

// A table region the layout drew over a line of the page's text next to the
// table (an account's name and number set right over its top rule) ends at
// the table's outer rule: that line runs on past the rule's ends, where the
// table's rows stop, and read as the table's first row its fields fall
// into the table's columns. The line is left to be read as text. On a
// tilted scan the cut goes between the line's ink and the table's where it
// can, and never through the table's.
void keepTablesWithinTheirRules(const RuleRaster& raster, std::vector<LayoutRegion>& regions);

// A table region the layout drew over two ruled grids or more stacked with
// paper between them, neither a box of a form's frame (`pieces`, each
// grid's piece of joined rules): a report's fields over its results, set a
// blank line apart. Each grid is a table of its own, the region cut between
// them; read as one, the grids' columns were laid over one another.
void splitTablesOverStackedGrids(const RuleRaster& raster, const std::vector<cv::Rect>& grids,
                                 const std::vector<cv::Rect>& pieces, std::vector<LayoutRegion>& regions);

// A table region the layout drew on past a ruled grid's frame over a line
// set apart under it or over it (the signers of a payroll, a note) ends at
// the frame: a grid's cells all lie within its rules, and that line read as
// the table's last row lands in its cells. Ink set right against the frame
// (a filled head the rules do not close) stays the table's, but for a grid
// that is one box of a form's frame (`pieces`, each grid's piece of joined
// rules): the boxes beyond it (the total in words, the parties) hold
// fields, whatever lies against its rules (a seal, a label set tight). A
// region past the frame by a hair over ink ends at it too: the top of a line
// set under a turned scan's foot.
void keepTablesWithinTheirGrids(const RuleRaster& raster, const std::vector<cv::Rect>& grids,
                                const std::vector<cv::Rect>& pieces, std::vector<LayoutRegion>& regions);

// A formal table drawn with no rule over its head (a rule under the head
// and one over the totals, as a payslip's or a statement's): its head is
// the row right over its first rule, within a row's height of it, three
// words or more set a head's gap apart (a caption's word spaces are
// narrower), inside the region the layout drew. The band then starts at
// that row. `area` is the region's box, in the working raster's pixels as
// `band` is.
cv::Rect withHeadOverFirstRule(const RuleRaster& raster, const cv::Rect& band, const cv::Rect& area);

// A formal table set beside another whose rules stand in line with its own
// (a payslip's pay and its deductions a gutter apart, their head's and
// totals' rules at one height), both inside one table region the layout
// drew: the two are one table of the region. Cut to the first's rules alone,
// the second's rows were read as loose lines of text. On a turned scan the
// rules beside stand lower or higher, all by as much; the region may stop
// short of their ends. `area` is the region's box, in the working raster's
// pixels as `band` is.
cv::Rect withFormalTableBeside(const RuleRaster& raster, const cv::Rect& band, const cv::Rect& area);

} // namespace doc::convert::ruling
