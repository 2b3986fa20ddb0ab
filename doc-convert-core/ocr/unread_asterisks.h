#pragma once

#include "doc-convert-core/ocr/ocr_recognition.h"

#include <opencv2/core.hpp>

namespace doc::convert {

// The asterisks round an invoice item's tax category ("*电信服务*宽带服务费")
// that the recogniser read as nothing: a photograph's blur makes the small
// star a dot high in the line. A piece of ink high in the line, small as a
// mark, alone in its columns, in room no character read takes before an
// ideograph, becomes "*" there. `crop` is what was read.
void restoreUnreadAsterisks(const cv::Mat& crop, LineRecognition& line);

} // namespace doc::convert
