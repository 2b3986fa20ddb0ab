#pragma once

#include "doc-convert-core/ocr/ocr_recognition.h"

#include <opencv2/core.hpp>

#include <vector>

namespace doc::convert {

// A box of a form's option list ("□是  ☑否") as it stands in a line crop.
struct TickBox {
    cv::Rect box;
    bool marked = false;
    int leftGap = 0; // columns of paper between it and the ink on its left (all of them at the line's start)
    int lineInk = 0; // rows the line's ink spans
};

// The boxes of a line crop (R, G, B bytes): pieces of ink about a square a
// little lower than the crop, closed along all four sides, open inside but
// for a mark, standing alone. Runs of boxes side by side (the comb a code is
// written into, a box a digit) are no option boxes and are left out.
std::vector<TickBox> findTickBoxes(const cv::Mat& crop);

// The line's text with its option boxes set in ("□", "☑" for a box with a
// mark in it). The recogniser's dictionary has no "☑", and it reads a box
// as nothing at all or as "口": "□是  ☑否" comes out "是否" or "是口否". A
// box is set in where nothing was read over it, or in place of a box-like
// reading ("口", "×", "√") over a box with a mark in it; over an empty box
// "口" gives way only when another box of the line's size is certain, since
// an empty box and the character "口" look alike. Anything else read over a
// box (a digit in a box, "国") stands.
void readTickBoxes(const cv::Mat& crop, LineRecognition& line);

} // namespace doc::convert
