#pragma once

#include "doc-imaging/src/opencv/doc_head_recolor.h"

#include <QImage>
#include <QRect>

#include <opencv2/core.hpp>

namespace doc::imaging {

// Where the head ink and the seals of an official document lie, at
// analysis size.
struct DocHeadMask {
    cv::Mat labels;     // CV_8UC1: 0 nothing, 1 head ink (text and rules), 2 seal ink
    cv::Mat weight;     // CV_8UC1: the labelled set slightly blurred, 0 outside it
    cv::Mat background; // CV_8UC1: local paper brightness (HSV value, strokes closed away)
    double scale = 1.0; // analysis size / image size
    QRect region;       // analysed region in analysis pixels
    int headComponentCount = 0;
    int headLineCount = 0;
    int sealCount = 0;
};

// Searches the head (automatically in the top band, or inside the options'
// region) and up to six red seals. `page` must not be null.
DocHeadMask buildDocHeadMask(const QImage& page, const DocHeadRecolorOptions& options);

// Pixels that look like red (headKind 0) or green ink: a loose and a strict
// test, 255 where it holds. `bgr` is 8-bit BGR.
void inkColorMasks(const cv::Mat& bgr, int headKind, cv::Mat& loose, cv::Mat& strict);

} // namespace doc::imaging
