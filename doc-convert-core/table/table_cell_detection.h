#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/table_cell_candidate.h"
#include "doc-convert-core/table/table_rules.h"

#include <opencv2/core.hpp>

#include <vector>

namespace doc::convert {

// The cell detector's inputs for a region raster, in the model's order:
// "im_shape", "image" (640 x 640, planar R, G, B, byte / 255), "scale_factor".
std::vector<InferenceTensor> makeCellDetectorInputs(const cv::Mat& rgb);

// Cell boxes in page pixels from detection rows (label, score, x1, y1, x2, y2
// in raster pixels): label 0, score at least 0.5, at least 4 x 4 pixels after
// clamping to the raster. originX/originY is the raster's place on the page.
std::vector<Box> decodeCellDetections(const InferenceTensor& output, int rasterWidth, int rasterHeight,
                                      double originX, double originY);

// A table's raster in grey, its thin dark strokes and its ink (a dark
// band's light letters read as ink, its fill as paper), found once for the
// caption and the rules steps below.
struct TableRuling {
    cv::Mat grey;
    RuleStrokes strokes;
    cv::Mat ink;
    // Each pixel's darkest channel: a fill of a light brand colour (a
    // bank's beige or pale blue stripes) tints it where the grey scarcely
    // moves.
    cv::Mat darkest;
};

TableRuling tableRulingOf(const cv::Mat& rgb);

// The cell boxes of a ruled table less a caption its region took in. When the
// raster (its top left corner at originX, originY on the page) shows two
// rules or more, strokes across 70 % of its width (a turned scan's drifting
// across rows), the boxes wholly above the top rule, or wholly below the
// bottom one, are dropped if together they span under 60 % of the width all
// boxes span: a caption's pieces, where a header row set above a lone rule
// spans the table. Three boxes or more each on the columns of the boxes
// between the rules stay: a head row the detector gave a box short; so do
// those over the top rule when its line holds three words or more set far
// apart, each over a box between the rules: a head's, however few of them
// were boxed. The region is cut to the rule on each side whose boxes were
// dropped, so the caption is not the table's.
std::vector<Box> withoutCaptionBoxes(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                     Box& region);

// The cell boxes less the top row's, and the bottom row's, when none of
// that row holds text and no rule across runs through it: a strip of paper
// (or of a dashed rule) that the region's edge took in beyond the table's
// text is no row of the table.
std::vector<Box> withoutBlankEdgeRows(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                      const Box& region);

// The cell boxes of a table ruled across and down made to follow its rules
// (the raster's top left corner at originX, originY on the page). The boxes'
// edges give the grid lines; each side between two slots of the grid is
// looked for on the raster, and slots with no rule between them are one
// cell: a header over two columns or a group name over three rows that the
// detector missed or cut at a line it guessed, or a cell it also gave
// joined with its neighbour. In a table ruled one way only (three in four
// sides of one kind ruled, not of the other) the boxes stay, and a slot none
// covers becomes a cell when it is ruled on its sides that way and no text
// runs over its other sides (a span's). Unchanged when neither kind is
// ruled so, or when a cell would not be a rectangle.
std::vector<Box> cellBoxesAlongRules(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                     const Box& region);

// The cell boxes with each inner sliver of their grid that holds no box of
// its own closed up: where the boxes of an unruled table disagree on where
// one column (row) ends and the next begins, their edges make two lines
// with only paper and spanning text between. Both lines become one, in the
// middle of the widest blank that runs through the whole table between
// them; without such a blank they stay.
std::vector<Box> withoutBlankSlivers(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                     const Box& region);

// The cell boxes with each inner column line that runs through the rows'
// text moved into the paper just beside it (a gutter as wide as a line's
// tolerance, not the gap between two letters), the side before it first, at
// most 1.5 % of the region's width or half a row's height away: the
// detector's columns of an unruled table can start a few pixels into their
// text, which then reads without its first letter and gives that letter to
// the column before. A line in a blank narrower than half a line's height
// (between two letters, or two words, of a row) counts as in the text.
// Lines with no paper within reach (a head spanning them) and lines a rule
// runs down stay, but for a line through a head set over the boxes' rows
// that ends about where the right-aligned figures under it end: that line
// moves into the paper before the head, however far. A line opening a
// column with no text of its own, only words run on into it from the column
// before (across no rule, in at most half the rows with text), goes with
// the boxes of that column alone: the column before reaches on. A head row
// on a dark band counts its light letters as text.
std::vector<Box> withColumnLinesOffTheText(const TableRuling& raster, double originX, double originY,
                                           std::vector<Box> boxes, const Box& region);

// The cell boxes less each box lying within another of its row (the same
// top and foot) whose side inside that box runs through the row's text:
// the detector gave a piece of one cell's text a box of its own beside the
// cell's, and the line its side draws would cut the text in two. A box
// whose sides stand on the paper between two texts parts two cells the
// wider box ran together, and stays.
std::vector<Box> withoutBoxesInsideARowsText(const TableRuling& raster, double originX, double originY,
                                             std::vector<Box> boxes, const Box& region);

// The cell boxes and a box for each slot of their grid that none covers and
// that holds ink besides rules: text the detector gave no cell (a row of a
// table ruled only at its head and foot) is read in a cell of its own
// rather than lost with the table's region. Slots without ink stay empty.
// The grid keeps a line that a rule runs along though the boxes only start
// at it (the short rule under a head spanning columns the detector gave no
// box), so that head gets slots. A head in the first two rows over a short
// rule that runs under it and no further across the table, with no rule
// down between its boxes, is one cell across the boxes side by side over
// the rule when its words stand at most a line's height apart at their
// shared line (the detector cut it there, or a full-width bracket's blank).
std::vector<Box> withInkedSlotsFilled(const TableRuling& raster, double originX, double originY, std::vector<Box> boxes,
                                      const Box& region);

struct SnappedCellGrid {
    std::vector<TableCellCandidate> candidates;
    int rows = 0;
    int cols = 0;
    std::vector<double> rowHeights;
    std::vector<double> columnWidths;
};

// Snaps cell boxes to the column and row lines their edges cluster into and
// resolves the grid; no candidates when the boxes give fewer than two lines
// in a direction.
SnappedCellGrid snapCellBoxesToGrid(const std::vector<Box>& boxes, const Box& region);

} // namespace doc::convert
