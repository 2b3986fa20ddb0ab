/*
 * Decides whether an annotation can be used and whether two are equal. Validity checks the fields
 * common to all kinds first, then what stickers, raster effects and text need on top.
 */
#include "doc-domain/records/annotation_object.h"

#include <cmath>

namespace doc::domain {

namespace {

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool positiveRect(const QRectF& r)
{
    return r.width() > 0.0 && r.height() > 0.0;
}

// A QFont sized in points reports -1 as its pixel size, and one sized in pixels reports -1 as its
// point size, so either one being positive is enough.
bool usableFont(const QFont& font)
{
    if (font.pixelSize() > 0) {
        return true;
    }
    const double points = font.pointSizeF();
    return std::isfinite(points) && points > 0.0;
}

} // namespace

bool AnnotationObject::isValid() const
{
    if (id.isNull()) {
        return false;
    }
    // The kind is a plain int; the cast makes negative values large, so -1 and 9 both fail.
    if (static_cast<unsigned>(kind) > RasterEffect) {
        return false;
    }
    if (!strokeColor.isValid()) {
        return false;
    }
    // Written as a negated comparison beside isfinite, so NaN, infinity, zero and negative widths
    // all fail.
    if (!std::isfinite(strokeWidth) || !(strokeWidth > 0.0)) {
        return false;
    }
    if (penStyle < 0 || penStyle > 6) {
        return false;
    }
    if (capStyle != 0x00 && capStyle != 0x10 && capStyle != 0x20) {
        return false;
    }
    if (joinStyle != 0x00 && joinStyle != 0x40 && joinStyle != 0x80 && joinStyle != 0x100) {
        return false;
    }
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) {
            return false;
        }
    }
    if (!finitePoint(startPoint) || !finitePoint(endPoint)) {
        return false;
    }
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height())) {
        return false;
    }
    // A fill colour matters only while filling is on; an unset one passes otherwise.
    if (fillEnabled && !fillColor.isValid()) {
        return false;
    }
    switch (kind) {
    case Sticker:
    case RasterEffect:
        return isNonBlank(imageAsset.hash) && positiveRect(rect);
    case Text:
        return !text.isEmpty() && textColor.isValid() && positiveRect(rect) && usableFont(font);
    // The remaining kinds may have an empty rectangle, as long as its numbers are finite.
    default:
        return true;
    }
}

// Points and rectangles compare with a tolerance, the stroke width exactly. Equality is therefore
// unsuited to hashing by coordinates.
bool operator==(const AnnotationObject& a, const AnnotationObject& b)
{
    return a.id == b.id && a.kind == b.kind && a.strokeColor == b.strokeColor && a.penStyle == b.penStyle
        && a.capStyle == b.capStyle && a.joinStyle == b.joinStyle && a.strokeWidth == b.strokeWidth
        && a.path == b.path && fuzzyEqual(a.startPoint.x(), b.startPoint.x())
        && fuzzyEqual(a.startPoint.y(), b.startPoint.y()) && fuzzyEqual(a.endPoint.x(), b.endPoint.x())
        && fuzzyEqual(a.endPoint.y(), b.endPoint.y()) && a.imageAsset == b.imageAsset
        && fuzzyEqualRects(a.rect, b.rect) && a.text == b.text && a.font == b.font && a.textColor == b.textColor
        && a.fillEnabled == b.fillEnabled && a.fillColor == b.fillColor && a.rasterEffect == b.rasterEffect
        && a.rasterStrength == b.rasterStrength;
}

} // namespace doc::domain
