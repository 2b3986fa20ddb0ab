#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QString>
#include <QTransform>
#include <QVariantMap>

namespace doc::imaging {

// The transform engine family: "rotate", "rotate-custom", "quick-transform",
// "flip-h", "flip-v", "crop" and "resize". Angles are degrees, positive
// clockwise on screen (the image y axis points down).
bool isTransformTool(const QString& engineId);
// The rotate and flip subset that applyQuickTransform handles.
bool isQuickTransformTool(const QString& engineId);

QImage applyTransformTool(const QString& engineId, const QImage& source, const QVariantMap& params);

// Each fills mapping (when given) with a Transform mapping from source to
// result pixel coordinates; on failure the mapping is the default, invalid
// one and the image is null.
QImage applyQuickTransform(const QString& engineId, const QImage& source, const QVariantMap& params,
                           GeometryMapping* mapping = nullptr);
QImage applyCropTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping = nullptr);
QImage applyResizeTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping = nullptr);

// One step of a quick transform; the image and the accumulated transform
// change only when the step succeeds.
bool applyRotationStep(QImage& image, QTransform& accumulated, double angle);
bool applyFlipStep(QImage& image, QTransform& accumulated, Qt::Orientation orientation);

} // namespace doc::imaging
