#pragma once

#include "doc-convert-core/typography/text_style.h"

#include <string>
#include <vector>

namespace doc::convert {

struct Point2d {
    double x = 0.0;
    double y = 0.0;
};

struct OcrWord {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::vector<Point2d> quad;
    double confidence = 0.0;
    // The planned style of the word as a text run of the office writers;
    // empty family and colour and size 0 until planning sets them.
    TextStyle style{"", 0.0, false, false, false, ""};
};

// One recognised text line, the OCR result record of the whole system.
struct OcrLine {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::vector<Point2d> quad;
    std::vector<OcrWord> words;
    double confidence = 0.0;
};

// Diagnostic record of one detected region, kept whether or not it was read.
struct OcrCandidate {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::vector<Point2d> quad;
    double detectionScore = 0.0;
    std::string text;
    double recognitionConfidence = 0.0;
    int recognitionInputWidth = 0;
    int recognitionInputHeight = 0;
    bool recognized = false;
    std::string recognitionSource;
    std::string rejectReason;
};

} // namespace doc::convert
