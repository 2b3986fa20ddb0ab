#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"

#include <opencv2/core.hpp>

namespace doc::convert {

// Sizes in inches shared by the searches over a page's ink, so that a page
// reads alike at any resolution.
constexpr double kWordJoin = 0.08;    // letters and words of one line
constexpr double kMinHeight = 0.035;  // under a 5 pt letter: specks, leaders, rules
constexpr double kCutLineReach = 0.2; // a line of 14 pt type, grown from a sliver
// Of a table's width inked: a rule, frame or filled row across it.
constexpr double kRuleAcross = 0.7;

// Ink of a page rectangle, cut relative to its own paper; empty when the
// paper is too dark to tell ink from it or the page's bytes cannot be read.
cv::Mat inkOf(const PageImage& page, const cv::Rect& rect);

// The ink of a page rectangle cut relative to the paper round each stroke:
// a photograph's paper darkens towards a shadow or the page's edge, and cut
// against the whole page's paper that grey reads as ink, which joins a
// form's labels to its rules. The paper near a pixel is the page closed
// over a letter's reach (the lightest grey within it, then the darkest of
// those), barely smoothed; on even paper this is the page's cut. The
// lightest grey alone carried a hard shadow's lit paper a reach into the
// shade, and the shaded paper along its edge read as a stroke that joined
// every line it crossed into one piece too tall to be text.
// Empty as inkOf is.
cv::Mat inkAgainstNearPaper(const PageImage& page, const cv::Rect& rect, double dpi);

// The whole pixels a box covers on the page.
cv::Rect pixelsOf(const PageImage& page, const Box& box);

// The resolution lengths on paper are measured at: the larger of the page's
// two, or `sourceDpi` (what the page was made at; 0 when unknown) when that
// is above them. A till slip made out to be an A4 sheet has its own
// understated several times, and an inch of it would be a fraction of one.
double paperDpi(const PageImage& page, double sourceDpi);

} // namespace doc::convert
