#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QObject>
#include <QVariantMap>

// Rotates a page so that its text lines run horizontally. Angles are in the
// sense of cv::getRotationMatrix2D: positive turns the picture
// counter-clockwise on screen. Holds no state.
class Deskewer : public QObject {
    Q_OBJECT

public:
    explicit Deskewer(QObject* parent = nullptr);

    // The rotation that straightens the page, or 0 when none is found with
    // enough confidence within ±maxAngle degrees, or when the ink has no
    // lines to straighten (dots, speckle, texture).
    double estimateSkewAngle(const QImage& image, double maxAngle, double minConfidence) const;

    // The straightened page on the same canvas (RGB888), or a copy of the
    // source when nothing needs turning; mapping, when given, is a Transform
    // mapping of what was done.
    QImage deskew(const QImage& source, double maxAngle, double minConfidence,
                  doc::imaging::GeometryMapping* mapping = nullptr) const;

    QImage deskewDefault(const QImage& source) const;

private:
    QImage deskewImage(const QImage& source, double maxAngle, double minConfidence,
                       doc::imaging::GeometryMapping* mapping) const;
};

namespace doc::imaging {

// The "deskew" engine's tool function: "maxAngle" (10.0) and
// "minConfidence" (0.03).
QImage applyDeskewTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping = nullptr);

} // namespace doc::imaging
