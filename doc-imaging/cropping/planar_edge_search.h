#pragma once

#include <opencv2/core.hpp>

#include <QPointF>

namespace doc::imaging {

// The physical edge found near one side of a candidate quad.
struct PlanarEdgeEvidence {
    QPointF point;                 // a point on the accepted edge line
    QPointF direction;             // unit direction, from P0's end towards P1's
    double support = 0.0;          // strong-step fraction at the accepted offset
    double polarity = 0.0;         // share of the dominant step polarity
    double residual = 1.0;         // mean line-fit distance relative to the short side
    int inset = 0;                 // pixels the fitted line was moved inward
    bool found = false;
};

// Searches for the physical edge of flat material near the side P0 -> P1 of
// a quad ordered clockwise on screen. sampled, refine and mask are 8-bit
// single-channel images of one size; t is the grey step threshold.
PlanarEdgeEvidence findPlanarEdge(const cv::Mat& sampled, const cv::Mat& refine, const cv::Mat& mask, const QPointF& p0,
                                  const QPointF& p1, int r, double supportThreshold, double consistencyThreshold,
                                  double residualLimit, double shortSide, int t);

} // namespace doc::imaging
