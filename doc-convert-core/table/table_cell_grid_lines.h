#pragma once

// The grid lines of a table's cell boxes and the helpers that read them,
// shared by the passes that fit the detector's boxes to a table's rules
// (table_cell_rules.cpp) and to its text (table_cell_ink_fit.cpp).

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/table_cell_detection.h"
#include "doc-convert-core/table/table_rules.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace doc::convert::detail {

// Grids of more slots than this are left as the detector gave them.
inline constexpr int kMaxCheckedSlots = 4096;
// A slot with this much ink besides rules holds text (a full stop at 200 dpi).
inline constexpr int kSlotInkPixels = 8;
// Ink is darker than this share of the paper's grey.
inline constexpr double kInkShare = 0.6;

struct GridLines {
    std::vector<double> columns;
    std::vector<double> rows;
    double tolerance = 0.0;
};

// Whether a rule runs along a line (a column line when vertical) from one
// crossing line to another, in page pixels, its neighbours `room` away.
using RuleProbe = std::function<bool(bool vertical, double at, double from, double to, double room)>;

// The side between two slots of a table's grid (numbered row by row) and
// whether a rule runs along it.
struct SlotSide {
    int a;
    int b;
    bool ruled;
};

// A table's rules each whole: its masks' pieces across and down.
struct RuleLines {
    std::vector<cv::Rect> across;
    std::vector<cv::Rect> down;
};

// Lines and slots of the boxes' grid (table_cell_detection.cpp).
std::size_t nearestLine(const std::vector<double>& lines, double value);
void moveEdgesWithLines(std::vector<Box>& boxes, const std::vector<double>& columnsFrom,
                        const std::vector<double>& columnsTo, const std::vector<double>& rowsFrom,
                        const std::vector<double>& rowsTo);
double lineTolerance(const Box& region);
double medianGap(const std::vector<double>& lines);
GridLines gridLinesOf(const std::vector<Box>& boxes, const Box& region, const RuleProbe& ruled = {});
bool slotCovered(const std::vector<Box>& boxes, std::size_t count, const GridLines& lines, int r, int c);

// The table's rules and its text off them (table_cell_detection.cpp).
RuleMasks tableRuleMasks(const TableRuling& raster, const std::vector<Box>& boxes);
cv::Mat tableTextInk(const TableRuling& raster, const RuleMasks& masks);
cv::Mat tableTextInk(const TableRuling& raster, const std::vector<Box>& boxes);
RuleProbe rulesProbe(const RuleMasks& masks, const Box& region, double originX, double originY);

// Grid lines and cells taken from the rules (table_cell_rules.cpp).
std::vector<Box> withEmptySlotsFilled(std::vector<Box> boxes, const GridLines& lines,
                                      const std::vector<SlotSide>& sides, bool down, const cv::Mat& ink,
                                      double originX, double originY);
// Leaves out the pieces shorter than the table's whole rules (over half its
// width or height) and thicker than they are (their median), a tilt's
// widening allowed for: a piece as thick as a letter is the strokes of
// letters over one another in rows set close, joined where a photograph
// blurs them. Pieces of a table with no whole rule that way all stay.
void dropPiecesThickerThanRules(RuleLines& pieces, double width, double height);
void snapLinesToRules(const RuleLines& pieces, GridLines& lines, double originX, double originY);
void takeLinesFromWholeRules(const RuleLines& pieces, GridLines& lines, double originX, double originY);
void addLinesAlongRules(const RuleLines& pieces, const cv::Mat& text, GridLines& lines, double originX,
                        double originY);
void addRowLinesBetweenTextLines(const cv::Mat& text, GridLines& lines, double originX, double originY);
int rootOf(std::vector<int>& parent, int slot);
std::optional<std::vector<Box>> cellsOfJoinedSlots(std::vector<int>& parent, int rows, int cols, const GridLines& lines);
// Whether slot (r, c) and the slot right of it may be one cell; unset, any may.
using SlotsJoined = std::function<bool(int r, int c)>;
std::vector<Box> cellsBetweenRowRules(const std::vector<Box>& boxes, const GridLines& lines,
                                      const std::vector<SlotSide>& sides, const SlotsJoined& textJoins = {});
std::vector<Box> cellsBetweenColumnRules(const std::vector<Box>& boxes, const GridLines& lines,
                                         const std::vector<SlotSide>& sides, const cv::Mat& text, double originX,
                                         double originY);

} // namespace doc::convert::detail
