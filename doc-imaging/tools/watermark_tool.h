#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The watermark engine family ("watermark"): a text or image watermark
// painted onto an ARGB32 copy of the page.
bool isWatermarkTool(const QString& engineId);
QImage applyWatermarkTool(const QString& engineId, const QImage& page, const QVariantMap& params);

} // namespace doc::imaging
