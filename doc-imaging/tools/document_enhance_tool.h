#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

struct Pix;

namespace doc::imaging {

// The document enhance engine family ("document-enhance"): a photographed
// or scanned page becomes a clean document on white paper, in colour, grey,
// black and white or seal mode, on Leptonica at full resolution. Keys:
// "mode" ("color"), "strength" (72, 0..100), "despeckle" (1),
// "preserveColor" (false), "removeBorder" (true). RGB32 results; null on
// failure.
bool isDocumentEnhanceTool(const QString& engineId);
QImage applyDocumentEnhanceTool(const QString& engineId, const QImage& image, const QVariantMap& params);

// A 1-bit text mask of an 8-bit Leptonica image (Sauvola over tiles, or a
// fixed threshold at 180 for tiny images); null when it cannot be made.
// The caller owns the result.
Pix* binarizeGrayPix(Pix* gray);

} // namespace doc::imaging
