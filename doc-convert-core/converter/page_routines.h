#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/layout/layout_region.h"
#include "doc-convert-core/table/recognized_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

// Whole pixels of a page a box covers: edges floored and ceiled, clamped to
// the page. Empty unless right > left and bottom > top.
struct PageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

PageRect pageRectOfBox(const PageImage& page, const Box& box);

// Whether a point of the page is one of the tables': inside its cells' box,
// or among a turned table's cells (the box round them takes in the wedges
// by its corners, where the line under its last row starts).
bool tablesHold(const std::vector<RecognizedTable>& tables, double x, double y);

// A copy of a page rectangle and where its top-left pixel lies on the page.
struct PageCrop {
    PageImage image;
    double originX = 0.0;
    double originY = 0.0;
};

// The box's pixels as an owned RGB image whose source id is the page's
// followed by the suffix. Pixels the page cannot supply stay white; an empty
// rectangle gives a default image at the origin. `paper` white pixels are
// added round the box's pixels on every side (the origin moves out by as
// many); no page pixel outside the box is read.
PageCrop cropPageImage(const PageImage& page, const Box& box, const std::string& suffix, int paper = 0);

// The rectangle a visual object is cut from: the box grown by
// max(2, 1 % of its shorter side) and clamped to the page. Width or height 0
// or less means nothing to cut.
Box visualCropBox(const PageImage& page, const Box& box);

// a before b in reading order: the detector's index, then centre y, then x.
bool regionReadingOrderLess(const LayoutRegion& a, const LayoutRegion& b);

// A region of text the layout missed, into the page's text regions (in
// reading order): before the first one under it, or on its line to its
// right, the two holding each other's middle row however far apart their
// tops (a tilted scan's signers' fields, the layout's box over the last of
// them standing higher).
void insertInReadingOrder(std::vector<LayoutRegion>& regions, const LayoutRegion& region);

// A weak, tall, narrow "aside_text" strip at a side edge of a page that
// also holds a wide body region: a margin mark, not running text.
bool isPeripheralAsideText(const LayoutRegion& region, const PageImage& page,
                           const std::vector<LayoutRegion>& regions);

// A text region that reaches across a gutter into a text region beside it
// (the layout's box for a column taking in the ends of the other column's
// lines) is cut back at the gutter: the blank band, the full height of the
// region, that parts the piece inside the other region from the rest of its
// ink. Those line ends were read twice and joined to the other column's
// lines. Regions whose ink runs on without such a band stay as they are.
void trimRegionsAtGutters(const PageImage& page, std::vector<LayoutRegion>& regions, const std::vector<bool>& isText);

// Lines of one paragraph stand no further apart than this share of a line's
// height; a paragraph's line is kFullLine line heights long at least, where
// a label or a chart's text is shorter.
inline constexpr double kParagraphGoesOn = 0.8;
inline constexpr double kFullLine = 8.0;

// A line that does not end a sentence or clause: no full stop, question or
// exclamation mark or semicolon, ASCII or full-width, at its end.
bool endsOpen(std::string_view text);

// Six hex digits whose largest channel exceeds the smallest by more than 32;
// a pair that is not hexadecimal reads as 0.
bool isChromaticColor(std::string_view color);

} // namespace doc::convert
