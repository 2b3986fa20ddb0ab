/*
 * Turns loosely typed tool parameters into pixel rectangles and colours for an image. A selection
 * goes from readPixelSelection to normalizedSelectionToPixels, which scales and rounds it, and
 * then to clippedPixelRect, which cuts it to the image. Unusable input comes out as an empty
 * rectangle or an invalid colour, so callers test the result instead of an error code.
 */
#include "doc-imaging/tools/tool_parameters.h"

#include <algorithm>
#include <cmath>

namespace doc::imaging {

namespace {

// One axis of the pixel rectangle: the start and start + length, each
// product rounded on its own as the integer rectangle is built, then held
// just outside the image so that no conversion overflows. False when a
// product is not a finite number.
bool roundedEdges(double extent, double start, double length, long long* first, long long* last)
{
    const double from = std::round(extent * start);
    // Start and length round separately, so a width does not depend on where the rectangle starts.
    // With extent 100, start 0.125 and length 0.125, from is 13 and to is 13 + 13 = 26, though 100
    // × 0.25 is 25.
    const double to = from + std::round(extent * length);
    if (!std::isfinite(from) || !std::isfinite(to)) {
        return false;
    }
    *first = static_cast<long long>(std::clamp(from, -1.0, extent + 1.0));
    *last = static_cast<long long>(std::clamp(to, -1.0, extent + 1.0));
    return true;
}

} // namespace

QRect clippedPixelRect(long long x, long long y, long long width, long long height, const QSize& imageSize)
{
    if (width <= 0 || height <= 0 || imageSize.width() <= 0 || imageSize.height() <= 0) {
        return {};
    }
    // A negative start loses the part outside: x = -5 with width 20 on a 100-wide image gives left
    // 0 and right 15.
    const long long left = std::max(0LL, x);
    const long long top = std::max(0LL, y);
    const long long right = std::min<long long>(imageSize.width(), x + width);
    const long long bottom = std::min<long long>(imageSize.height(), y + height);
    if (right <= left || bottom <= top) {
        return {};
    }
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

QRect normalizedSelectionToPixels(const QRectF& selection, const QSize& imageSize)
{
    const double x = selection.x();
    const double y = selection.y();
    const double w = selection.width();
    const double h = selection.height();
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w <= 0.0 || h <= 0.0) {
        return {};
    }
    long long left = 0;
    long long right = 0;
    long long top = 0;
    long long bottom = 0;
    if (!roundedEdges(imageSize.width(), x, w, &left, &right)
        || !roundedEdges(imageSize.height(), y, h, &top, &bottom)) {
        return {};
    }
    return clippedPixelRect(left, top, right - left, bottom - top, imageSize);
}

QRect readPixelSelection(const QVariantMap& params, const QSize& imageSize)
{
    const auto it = params.constFind(QStringLiteral("selection"));
    if (it == params.constEnd()) {
        return {};
    }
    return normalizedSelectionToPixels(it->toRectF(), imageSize);
}

QColor readColorParameter(const QVariantMap& params, const QString& key, const QColor& fallback)
{
    // The fallback stands in for a missing key alone; a value that is present but null or
    // inconvertible gives an invalid colour.
    const auto it = params.constFind(key);
    if (it == params.constEnd()) {
        return fallback;
    }
    const QVariant& value = *it;
    if (!value.isValid()) {
        return QColor();
    }
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        return value.value<QColor>();
    }
    QVariant converted = value;
    if (!converted.convert(QMetaType::fromType<QColor>())) {
        return QColor();
    }
    return converted.value<QColor>();
}

} // namespace doc::imaging
