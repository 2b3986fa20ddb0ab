#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace doc::convert {

// The fills of a page that hold light letters: a banner's title, a notice
// printed white on a dark red bar, a table's head on a dark band. The text
// detector knows dark letters on light paper and passes over these. A fill
// is a box of one dark colour (far darker than the paper round it), an inch
// wide at least and a line tall, whose light marks are letters, not the
// paper of a picture. `grey` is the page in 8-bit grey; `dpi` its resolution.
std::vector<cv::Rect> darkFillsWithLightText(const cv::Mat& grey, double dpi);

} // namespace doc::convert
