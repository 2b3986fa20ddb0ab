#pragma once

#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/table/table_rules.h"

#include <opencv2/core.hpp>

#include <utility>
#include <vector>

// The working raster the page's rules are found on, shared by the finding of
// ruled tables and the fitting of table regions to them.
namespace doc::convert::ruling {

// Lengths in inches. A rule across is at least as long as a narrow column
// is wide.
inline constexpr double kShortestRuleAcross = 0.3;
// A rule that counts runs over this share of its grid's width or height.
inline constexpr double kLineShare = 0.5;
// A table region over this share of a grid (of the smaller of the two) stands
// for it.
inline constexpr double kTableOverlap = 0.3;
// A text row is this many pixels tall at least; a formal table's rows are
// set this many row heights close to their rules at most.
inline constexpr int kLowestTextRow = 3;
inline constexpr double kCloseToRule = 1.2;
// A solid rule is inked over this share of its length.
inline constexpr double kSolidRule = 0.9;

// The page's grey at the working resolution with its rules and the ink
// apart from them.
struct RuleRaster {
    double dpi = 0.0;
    double scale = 1.0;
    RuleMasks masks;
    cv::Mat ink;
    // The masks' pieces: each rule across (down) whole.
    std::vector<cv::Rect> across;
    std::vector<cv::Rect> down;
};

// Text rows of a stretch of ink: runs of inked pixel rows, specks left out.
std::vector<std::pair<int, int>> textRowsOf(const cv::Mat& ink);

// A raster rectangle as a page box, the raster at `scale` of the page.
Box pageBox(const cv::Rect& rect, double scale);

// The raster's pixels a page box covers, whole, within the raster.
cv::Rect rasterRect(const RuleRaster& raster, const Box& box);

} // namespace doc::convert::ruling
