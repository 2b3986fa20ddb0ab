#pragma once

#include "doc-imaging/geometry_mapping.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The scan clean-up engine family: "remove-border", "remove-watermark" and
// "deskew".
bool isScanCleanupTool(const QString& engineId);
QImage applyScanCleanupTool(const QString& engineId, const QImage& source, const QVariantMap& params);

// "remove-border" with "sensitivity" (5.0); mapping, when given, is the
// Transform mapping of the trim.
QImage applyRemoveBorderTool(const QImage& source, const QVariantMap& params, GeometryMapping* mapping = nullptr);

// "remove-watermark" with "strength" (55, clamped to 1..100): light tinted
// or grey overprints are pulled toward the paper colour, ink is protected.
QImage applyRemoveWatermarkTool(const QImage& source, const QVariantMap& params);

} // namespace doc::imaging
