#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The colour adjust engine family: "color" (a ColorOptimizer colour mode),
// "contrast", "sharpness", "clarity", "saturation", "color-adjust-combo"
// and "text-weight". A colour mode that cannot run (smart enhancement
// without its models) returns the page unchanged and, when `message` is
// given, the engine's reason.
bool isColorAdjustTool(const QString& engineId);
QImage applyColorAdjustTool(const QString& engineId, const QImage& image, const QVariantMap& params);
QImage applyColorAdjustTool(const QString& engineId, const QImage& image, const QVariantMap& params,
                            QString* message);

} // namespace doc::imaging
