#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The selection engine family: "selection-clear", "selection-mask",
// "selection-copy", "selection-mosaic", "crop-invert-fill" and
// "crop-invert-cut". Each needs a usable normalised "selection".
bool isSelectionTool(const QString& engineId);
QImage applySelectionTool(const QString& engineId, const QImage& image, const QVariantMap& params);

} // namespace doc::imaging
