#pragma once

#include <opencv2/core.hpp>

#include <string_view>

namespace doc::convert {

// The mark a lone piece of a cell's ink draws, by its shape: "√" for a
// tick, "×" for a cross, empty for anything else (a digit, a letter, a
// stroke). `ink` is an 8-bit mask, ink non-zero, holding the piece and at
// most specks besides. A checklist's ticks stand alone in their cells, and
// the recogniser reads a lone tick unsurely or as "<", "~" or "/".
std::string_view handMarkOf(const cv::Mat& ink);

} // namespace doc::convert
