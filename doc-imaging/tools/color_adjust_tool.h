#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The colour adjust engine family: "color" (a ColorOptimizer colour mode),
// "contrast", "sharpness", "clarity", "saturation", "color-adjust-combo"
// and "text-weight".
bool isColorAdjustTool(const QString& engineId);
QImage applyColorAdjustTool(const QString& engineId, const QImage& image, const QVariantMap& params);

} // namespace doc::imaging
