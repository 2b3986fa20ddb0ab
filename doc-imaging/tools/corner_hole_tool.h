#pragma once

#include "doc-imaging/src/opencv/punch_hole_fill.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <opencv2/core.hpp>

#include <array>

namespace doc::imaging {

// One detected rounded corner: the corner window, its pixels mirrored so
// that the corner lies at the top-left, and the background found there.
struct CornerPatch {
    int corner = 0; // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
    cv::Rect window;
    cv::Mat patch;
    cv::Mat mask;
    int estimatedRadius = 0;
};

// The round-corner and hole-fill engine family: "round-corner" ("radius",
// 0 = automatic) and "hole-fill" (millimetre radii or pixel diameters and
// edges).
bool isCornerHoleTool(const QString& engineId);
QImage applyCornerHoleTool(const QString& engineId, const QImage& source, const QVariantMap& params);

// An invalid region finds the page itself and fills rounded corners from
// the page surface (the editor); a valid region paints the background
// outside each corner's arc white (capture).
QImage applyRoundCorners(const QImage& source, int radius, const QRect& region);
QImage applyCaptureRoundCorners(const QImage& source, const QRect& region, int radius);

QImage applyHoleFillTool(const QImage& source, const QVariantMap& params);
QImage applyCaptureHoleFill(const QImage& source, const PunchHoleFillSettings& settings);

// Upper medians over the part of rect inside the matrix (8-bit, three
// channels): per channel, and of the distances to reference.
std::array<double, 3> medianColorInRect(const cv::Mat& mat, const cv::Rect& rect);
double medianColorDistanceInRect(const cv::Mat& mat, const cv::Rect& rect, const std::array<double, 3>& reference);

} // namespace doc::imaging
