#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// Hands an engine request to the one engine family that claims its
// identifier, asking them in a fixed order: transforms, scan clean-up,
// selection, colour adjust, auto-orient, document colour, document enhance,
// page utility, watermark, round corner and hole fill. A null image is the
// one failure signal (for "blank-detect" the verdict that the page is
// blank): a null source, an identifier nobody claims, or a failed engine.
// Holds no state; runs on any thread; never throws.
QImage dispatchImageTool(const QString& engineId, const QImage& image, const QVariantMap& params);

} // namespace doc::imaging
