#pragma once

#include "doc-convert-core/ocr/ocr_recognition.h"

#include <opencv2/core.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

// A part of one reading: its text and the crop's columns it covers.
struct ReadingPart {
    std::string text;
    double from = 0.0;
    double to = 0.0;
};

// A form's fields printed on one row a little apart ("发票代码：011002100411
// 发票号码：50817263") are found by the detector as one line, and the
// recogniser reads no gap between them, so one field's value runs into the
// next one's label ("011002100411发票号码"). The reading is parted where the
// crop's paper between two characters is as wide as the text is high, the
// text before holds a field (a colon and its value) and the text after
// opens with a label (two to six ideographs, or "、", and its colon; or a
// few words in Latin letters and their colon, "Port of Loading:"), the
// characters either side read outside the gap (a space read in it aside). A
// label's letters set apart ("名　　称：") come before any colon, and a
// value's own gaps lead to no label: neither parts the reading. No parts
// when nothing parts it.
std::vector<ReadingPart> partsAtFieldGaps(const cv::Mat& crop, const LineRecognition& line);

// Whether a text holds two colons or more: two fields at least, so that its
// crop is worth looking at for a gap between them.
bool holdsTwoFields(std::string_view text);

} // namespace doc::convert
