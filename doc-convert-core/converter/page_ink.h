#pragma once

#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"

#include <opencv2/core.hpp>

namespace doc::convert {

// Ink of a page rectangle, cut relative to its own paper; empty when the
// paper is too dark to tell ink from it or the page's bytes cannot be read.
cv::Mat inkOf(const PageImage& page, const cv::Rect& rect);

// The whole pixels a box covers on the page.
cv::Rect pixelsOf(const PageImage& page, const Box& box);

// The resolution lengths on paper are measured at: the larger of the page's
// two, or `sourceDpi` (what the page was made at; 0 when unknown) when that
// is above them. A till slip made out to be an A4 sheet has its own
// understated several times, and an inch of it would be a fraction of one.
double paperDpi(const PageImage& page, double sourceDpi);

} // namespace doc::convert
