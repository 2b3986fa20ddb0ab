#pragma once

#include <QImage>

#include <opencv2/core.hpp>

#include <vector>

namespace doc::imaging::detail {

// How the text lines of a page flattened by its boundary still bend: a
// 97 x 65 residual grid whose x values are the canonical x and whose y
// values carry the vertical correction, and how much evidence backs it.
struct TextLineGridAnalysis {
    cv::Mat residualGrid;
    int fragmentCount = 0;
    int inlierCount = 0;
    float rawDisparityPx = 0.0f;
};

// preview: the boundary-flattened page in Format_RGB888, at most about
// 1000 pixels wide; anything else gives the empty analysis.
TextLineGridAnalysis analyzeTextLineGrid(const QImage& preview);

} // namespace doc::imaging::detail
