#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>

namespace doc::imaging {

// The pixel rectangle of a normalised selection on an image of the given
// size: (round(W·x), round(H·y), round(W·w), round(H·h)), halves away from
// zero, intersected with the image. Empty for a non-positive width or
// height, and for any value that is not a finite number; products far
// outside the image are clamped before rounding so that no integer
// overflows.
QRect normalizedSelectionToPixels(const QRectF& selection, const QSize& imageSize);

// "selection" of the parameters as a pixel rectangle on the image; empty
// when the key is absent or the selection is unusable.
QRect readPixelSelection(const QVariantMap& params, const QSize& imageSize);

// A colour parameter: a QColor value, or whatever Qt converts to one (a
// colour name, for instance); invalid when absent or inconvertible.
QColor readColorParameter(const QVariantMap& params, const QString& key, const QColor& fallback);

// The rectangle x, y, width, height intersected with (0, 0, W, H), computed
// without integer overflow; empty when width or height is not positive.
QRect clippedPixelRect(long long x, long long y, long long width, long long height, const QSize& imageSize);

} // namespace doc::imaging
