#pragma once

#include "doc-convert-core/ocr/ocr_recognition.h"

#include <opencv2/core.hpp>

namespace doc::convert {

// A number printed in groups ("139 0595 8812") after ideographs is read by
// the recogniser without its spaces ("林建华（父）13905958812"). Along a run
// of six digits or more read together, each digit's ink is found about
// where the recogniser placed it; where the step from one digit's middle to
// the next is well over the run's usual step and paper stands between them,
// a space is put into the reading. Digits whose ink is not found one piece a
// digit (touching in a blur) leave the run as it was read. `crop` is what
// was read.
void restoreDigitGroupSpaces(const cv::Mat& crop, LineRecognition& line);

} // namespace doc::convert
