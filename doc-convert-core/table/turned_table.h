#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/recognized_table.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <optional>

namespace doc::convert {

// How a table's rows stand turned in its raster: the turn in radians,
// positive where they fall to the right, and the height of a line of its
// text in the raster's pixels (0 when no line shows).
struct TurnedRows {
    double turn = 0.0;
    double rowHeight = 0.0;
};

// The angle, to a tenth of a degree within four either way, at which a
// table raster's (RGB) ink falls into the sharpest rows (its rules across,
// its lines of text), and the median height of those lines there. Nothing
// for a raster with too little ink to tell.
std::optional<TurnedRows> turnOfRows(const cv::Mat& rgb);

// Whether a table whose rows stand so, `width` pixels wide, is read from a
// straightened page: turned half a degree or more, its rows drifting over
// its width by a line's height or more (half a line when no rule runs down
// it and it is wide, 48 lines' heights or more). The cells of a grid square
// to the page then cut the lines of a wide form's rows, its figures in half.
bool readStraightened(const TurnedRows& rows, double width, bool ruledDown);

// The page turned by -`turn` about `centre` (page pixels), so that a table
// turned by `turn` round it stands straight, as an RGB page of the same size
// and resolution; the corners turned in are paper.
PageImage straightenedPage(const PageImage& page, const cv::Point2d& centre, double turn);

// The part of a table's box that its table, turned by `turn` within it,
// covers once straightened round the box's middle: the box of a turned
// table also takes in a wedge of what lies beyond each of its sides, on a
// wide form a row's height over and under it. The box as it is where what
// is left would be under half its height.
Box straightenedBox(const Box& box, double turn);

// The box a table, whose box on the page as it is is `box` and which is
// turned by `turn` round its middle, has on the page so straightened: the
// ruled grid found there that takes in most of the box straightenedBox
// gives and lies within the reach of `box` turned; else that box, its top
// and foot moved out to the ends of the lines of text they cut, within that
// reach. A grid's box on a turned page runs from its rules' ends, not round
// its corners' wedges, and straightenedBox of it cuts off its last row; a
// photographed table's rows fan out a little, and the layout's box round
// them clips its turned corners.
Box straightenedTableBox(const PageImage& straight, const Box& box, double turn);

// A box moved so that its centre turns by `turn` about `centre`, its size
// kept: a box of the straightened page at its place on the page as it is,
// or, by -`turn`, a box of the page on the page straightened. A turned
// table's cells are boxes straight about their own centres.
template <typename Boxed>
void turnBoxAbout(Boxed& box, const cv::Point2d& centre, double turn)
{
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    const double dx = box.x + box.width / 2.0 - centre.x;
    const double dy = box.y + box.height / 2.0 - centre.y;
    box.x = centre.x + c * dx - s * dy - box.width / 2.0;
    box.y = centre.y + s * dx + c * dy - box.height / 2.0;
}

// A line and its words each moved so, their sizes kept (their quads as they were).
void turnLineAbout(OcrLine& line, const cv::Point2d& centre, double turn);

// The box round the corners of a box of the straightened page turned back
// to the page as it is.
Box turnedBackBox(const Box& box, const cv::Point2d& centre, double turn);

// A table read from the straightened page put back on the page as it is:
// each cell's box, line and word kept its size about its centre turned
// back, each quad's corners turned back, and the table's box the box round
// its corners turned back.
void turnTableBack(RecognizedTable& table, const cv::Point2d& centre, double turn);

// What a recognised table holds: its own box from the top of its cells to
// their foot (its own box when it has none). Its region's box can reach
// over or under them, into a caption it cut or the lines over a slip's
// items, which are text of the page and not the table's.
Box cellsBox(const RecognizedTable& table);

// Whether a point of the page lies among a turned table's cells: within the
// box round them straightened, the point straightened with them. The box
// round them as they stand also takes in the wedges by its corners, where
// the lines over and under the table start.
bool turnedCellsHold(const RecognizedTable& table, double x, double y);

// Whether a point of the page lies lower than the top of a turned table's
// cells, the point straightened with them. A line over the table's higher
// end can lie lower on the page than its box's top, which that end's corner
// sets, and still be above the table.
bool belowTurnedCellsTop(const RecognizedTable& table, double x, double y);

} // namespace doc::convert
