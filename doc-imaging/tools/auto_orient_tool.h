#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The auto-orient engine family: "auto-orient-text" turns a page upright by
// the orientation model's decision, when its confidence reaches
// "minConfidence" (0.0 when absent).
bool isAutoOrientTool(const QString& engineId);
QImage applyAutoOrientTool(const QString& engineId, const QImage& image, const QVariantMap& params);

// The same with the mapping of the turn applied: a Transform mapping, the
// identity when the page is kept.
QImage autoOrientImage(const QString& engineId, const QImage& image, const QVariantMap& params,
                       GeometryMapping* mapping);

} // namespace doc::imaging
