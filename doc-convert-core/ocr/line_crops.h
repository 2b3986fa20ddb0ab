#pragma once

#include "doc-convert-core/ocr/text_detector.h"

#include <opencv2/core.hpp>

namespace doc::convert {

constexpr float kCleanLinePaper = 1.0f; // pixels round a low line's crop

// The region the recogniser reads: a line lower than its input with
// `paper` pixels of paper round it. The detector's box sits on the ink, and a
// tight crop enlarged to the input height ran the words of whole lines
// together ("fromthedistrictcourts") that the same box read with its spaces
// once a pixel of paper surrounded it. Two pixels read some O as 0 on clean
// pages.
TextRegion recognitionRegion(const TextRegion& region, float paper = kCleanLinePaper);

// The crop the recogniser reads of one detected line. A line lower than the
// recogniser's input from a soft scan loses the gaps between its words when
// enlarged, and the recogniser runs them together ("42HarbourRoad,Leith"):
// its crop takes more paper round it and its edges are sharpened (an unsharp
// mask two input pixels wide). Clean lines read best as they are.
cv::Mat lineCrop(const cv::Mat& source, const TextRegion& region);

// The crop of a region: perspective-corrected from its four corners (sampled
// cubically when lower than the recogniser's input, else bilinearly), or its
// axis-aligned box; empty when nothing can be cut.
cv::Mat cropTextRegion(const cv::Mat& source, const TextRegion& region);

// The size cropTextRegion gives the region, found without cutting it.
cv::Size textRegionCropSize(const cv::Mat& source, const TextRegion& region);

} // namespace doc::convert
