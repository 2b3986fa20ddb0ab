#pragma once

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/table_cell_detection.h"

#include <vector>

namespace doc::convert {

// The cells of a table set in filled bands (stripes behind every other row,
// a dark head row) read from its ink and fills alone, the raster's top left
// corner at originX, originY on the page: each filled band is a row, and so
// is each line of text on the paper between them; the columns part where
// all but a fifth of the rows under the head leave the paper blank. The
// cell detector's columns on such a table came and went with a few pixels
// of the box, and the fills gave it rows of its own. Empty when the table
// shows fewer than two filled bands or a rule down (a form, read by its
// rules; a photograph's shadow across it is no fill), or the ink gives
// fewer than two rows or two columns.
std::vector<Box> bandedTableCells(const TableRuling& ruling, double originX, double originY);

// The cells of an unruled table on plain paper read the same way (each line
// of text a row, a note under its closing rule none), where the detector
// found as many rows, one to a line, but more columns than the paper
// between the words leaves: on a scan the detector parts a column's words
// at a gap one row leaves, or gives a head's word a column of its own.
// Where the detector's columns each hold most rows' words, with paper by
// each of its edges down the rows (a till's figures set a figure apart),
// its columns stay, on the ink's rows. Where the ink gives as many columns
// or more, the detector's columns are parted only at a gutter its head's
// words stand either side of (a statement's debit and credit set close
// under their heads), and it is empty when there is none. Empty too where
// it does not apply (filled bands, a rule down, wrapped lines).
std::vector<Box> unruledInkCells(const TableRuling& ruling, double originX, double originY,
                                 const SnappedCellGrid& detected);

// Whether a stroke runs down through the table's lines, or a rule down
// half its height: a form's or a ruled table's, read along its rules.
bool tableRuledDown(const TableRuling& ruling);

} // namespace doc::convert
