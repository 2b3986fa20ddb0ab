/*
 * Translates the annotations drawn on a page's canvas into the workspace layer and back, refusing
 * anything that would not survive the trip exactly. Both directions check the page size first,
 * then walk the list in order and stop at the first bad entry, so the caller gets either a
 * complete result or an index and a message. The small predicates above the two converters hold
 * the shared rules for finite geometry, pens and image content. Coordinates are copied unscaled,
 * which works because the layer's canvas size equals the page's pixel size.
 */
#include "doc-ui/pages/edit/annotation_layer_conversion.h"

#include "doc-domain/records/value_rules.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace doc::ui {

namespace {

using doc::domain::AnnotationId;
using doc::domain::AnnotationObject;
using doc::domain::ImageAssetRef;

// Canvas raster effects and their stored counterparts.
constexpr int kCanvasMosaic = 10;
constexpr int kCanvasBlur = 11;
constexpr int kStoredMosaic = 1;
constexpr int kStoredBlur = 2;

// Sticker and raster patch are the two canvas kinds that carry pixels; the next function is the
// same split for stored kinds, which are numbered one lower.
bool isImageShapeKind(int canvasKind)
{
    return canvasKind == AnnotationShape::KindSticker || canvasKind == AnnotationShape::KindRasterPatch;
}

bool isImageObjectKind(int domainKind)
{
    return domainKind == AnnotationObject::Sticker || domainKind == AnnotationObject::RasterEffect;
}

// The reference vector and text annotations carry: no asset at all.
bool isEmptyAssetRef(const ImageAssetRef& asset)
{
    return asset == ImageAssetRef{};
}

bool finite(double value)
{
    return std::isfinite(value);
}

bool finitePoint(const QPointF& point)
{
    return finite(point.x()) && finite(point.y());
}

// Walks the path element by element, because one NaN or infinite coordinate is enough to refuse
// the object. An empty path passes, so kinds described only by their points or box are not turned
// away here.
bool finiteGeometry(const QPainterPath& path, const QPointF& start, const QPointF& end, const QRectF& box)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (!finite(element.x) || !finite(element.y)) {
            return false;
        }
    }
    return finitePoint(start) && finitePoint(end) && finite(box.x()) && finite(box.y()) && finite(box.width())
           && finite(box.height());
}

// A NaN width or height fails as well, since comparisons with NaN are false. An infinite box
// passes and is left to finiteGeometry.
bool positiveBox(const QRectF& box)
{
    return box.width() > 0 && box.height() > 0;
}

// Takes a plain int because stored caps are ints: the value is compared with the known enumerators
// before makeAnnotationPen casts it to the Qt enum. storableJoin does the same for joins.
bool storableCap(int cap)
{
    return cap == Qt::FlatCap || cap == Qt::SquareCap || cap == Qt::RoundCap;
}

bool storableJoin(int join)
{
    return join == Qt::MiterJoin || join == Qt::BevelJoin || join == Qt::RoundJoin || join == Qt::SvgMiterJoin;
}

// Strength ranges: mosaic cells of 4 to 64 pixels, 1 to 8 blur passes.
bool rasterEffectInRange(int effect, int strength, int mosaic, int blur)
{
    // The effect codes are parameters because canvas and layer number them differently. With the
    // canvas codes, effect 10 at strength 16 passes, while effect 11 at 16 fails, since blur stops
    // at 8; with the stored codes the same two effects are 1 and 2.
    return (effect == blur && strength >= 1 && strength <= 8) || (effect == mosaic && strength >= 4 && strength <= 64);
}

// Keeps image data and kind in step: a vector or text shape must carry no image, asset or effect,
// and an image shape must have pixels and a box with area.
bool shapeContentMatchesKind(const AnnotationShape& shape)
{
    if (!isImageShapeKind(shape.kind)) {
        return shape.image.isNull() && isEmptyAssetRef(shape.imageAsset) && shape.rasterEffect == 0
               && shape.rasterStrength == 0;
    }
    if (shape.image.isNull() || !positiveBox(shape.rect)) {
        return false;
    }
    // A hash means the pixels are already stored as an asset, so the recorded size has to equal
    // the image's own size; otherwise the reference would describe a different picture.
    if (doc::domain::isNonBlank(shape.imageAsset.hash)) {
        if (!shape.imageAsset.size.isValid() || shape.imageAsset.size != shape.image.size()) {
            return false;
        }
    } else {
        // Without a hash the pixels are new and the rest of the reference must be empty. The
        // copy's hash is cleared first so that a blank but non-empty hash does not spoil the
        // comparison with a default reference.
        ImageAssetRef rest = shape.imageAsset;
        rest.hash.clear();
        if (!isEmptyAssetRef(rest)) {
            return false;
        }
    }
    if (shape.kind == AnnotationShape::KindSticker) {
        return shape.rasterEffect == 0 && shape.rasterStrength == 0;
    }
    return rasterEffectInRange(shape.rasterEffect, shape.rasterStrength, kCanvasMosaic, kCanvasBlur);
}

// Accepts a pen only if colour, width, style, cap and join describe it completely. Styles past
// DashDotDotLine, meaning custom dashes, are refused, and so are cosmetic pens, because
// makeAnnotationPen turns that flag off. The test is written !(width > 0), so zero and negative
// widths both fail.
bool penStorable(const AnnotationShape& shape)
{
    const QPen& pen = shape.pen;
    const double width = pen.widthF();
    if (pen.isCosmetic() || !pen.color().isValid() || !finite(width) || !(width > 0)
        || static_cast<int>(pen.style()) > Qt::DashDotDotLine || !storableCap(pen.capStyle())
        || !storableJoin(pen.joinStyle())) {
        return false;
    }
    // Anything the five stored values cannot rebuild (a dash pattern or
    // offset, a miter limit, a gradient brush) would be lost on the way.
    if (makeAnnotationPen(pen.color(), width, pen.style(), pen.capStyle(), pen.joinStyle()) != pen) {
        return false;
    }
    // The fill colour matters only while filling is on; an invalid one on an unfilled shape is
    // copied as it is.
    return !shape.fillEnabled || shape.fillColor.isValid();
}

// Stored counterpart of shapeContentMatchesKind, and stricter: an image object needs a hash here.
// A layer fresh from annotationLayerFromCanvasShapes whose new images have no hash yet is
// therefore refused until those hashes are filled in.
bool objectAssetMatchesKind(const AnnotationObject& object)
{
    if (!isImageObjectKind(object.kind)) {
        return isEmptyAssetRef(object.imageAsset) && object.rasterEffect == 0 && object.rasterStrength == 0;
    }
    if (!doc::domain::isNonBlank(object.imageAsset.hash) || !object.imageAsset.size.isValid()
        || !positiveBox(object.rect)) {
        return false;
    }
    if (object.kind == AnnotationObject::Sticker) {
        return object.rasterEffect == 0 && object.rasterStrength == 0;
    }
    return rasterEffectInRange(object.rasterEffect, object.rasterStrength, kStoredMosaic, kStoredBlur);
}

// Checks the raw ints and colours before makeAnnotationPen casts them, so no out-of-range value
// reaches a Qt enum. Style 0, which is Qt::NoPen, is accepted, but the width must still be above
// zero.
bool strokeDisplayable(const AnnotationObject& object)
{
    return object.strokeColor.isValid() && finite(object.strokeWidth) && object.strokeWidth > 0
           && object.penStyle >= 0 && object.penStyle <= Qt::DashDotDotLine && storableCap(object.capStyle)
           && storableJoin(object.joinStyle) && (!object.fillEnabled || object.fillColor.isValid());
}

// Qt's relative comparison of doubles.
bool sameMagnitude(double a, double b)
{
    // The allowed gap is one part in 10^12 of the smaller value. For 2000 against 2000.000000001
    // the left side is about 1000, below 2000, so they match; 2000 against 2000.5 does not. If one
    // value is zero, only another zero matches.
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

// The result's layer stays unset, so succeeded() is false even if a caller ignores the error text.
// An index of -1 means the page size was at fault rather than a shape.
CanvasAnnotationConversion failForward(int index, const char* message)
{
    CanvasAnnotationConversion result;
    result.failedIndex = index;
    result.error = QString::fromUtf8(message);
    return result;
}

} // namespace

// penStorable compares a pen with what this returns, so it defines which pens can be stored.
// Setting another property here changes which canvas pens are accepted as well as how stored ones
// look.
QPen makeAnnotationPen(const QColor& colour, double width, int penStyle, int capStyle, int joinStyle)
{
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setStyle(static_cast<Qt::PenStyle>(penStyle));
    pen.setCapStyle(static_cast<Qt::PenCapStyle>(capStyle));
    pen.setJoinStyle(static_cast<Qt::PenJoinStyle>(joinStyle));
    pen.setCosmetic(false);
    return pen;
}

QPen makeAnnotationPen(const AnnotationObject& object)
{
    return makeAnnotationPen(object.strokeColor, object.strokeWidth, object.penStyle, object.capStyle,
                             object.joinStyle);
}

// An empty list is not a failure: it gives a layer with the page's size and no objects. New images
// come back in `pending` under their object's id, and their objects already hold their place in
// the layer.
CanvasAnnotationConversion annotationLayerFromCanvasShapes(const QList<AnnotationShape>& shapes, const QSize& pageSize)
{
    if (!pageSize.isValid() || pageSize.isEmpty()) {
        return failForward(-1, "页面像素尺寸无效，无法建立标注坐标空间");
    }
    // The page's pixel size becomes the canvas size, the value that
    // canvasShapesFromAnnotationLayer later compares with the page it draws on.
    doc::domain::AnnotationLayer layer{QSizeF(pageSize), {}};
    layer.objects.reserve(shapes.size());
    QSet<QUuid> seen;
    seen.reserve(shapes.size());
    QList<PendingAnnotationPixels> pending;

    for (int i = 0; i < shapes.size(); ++i) {
        const AnnotationShape& shape = shapes.at(i);
        if (shape.kind < AnnotationShape::KindFreehand || shape.kind > AnnotationShape::KindRasterPatch) {
            return failForward(i, "当前标注工具不是可持久化的纯矢量或文字对象");
        }
        if (shape.id.isNull()) {
            return failForward(i, "标注对象缺少稳定 ID");
        }
        // Ids must be unique within a layer because pixels are matched to objects by id, both in
        // `pending` and in the `pixels` map of the way back.
        if (seen.contains(shape.id)) {
            return failForward(i, "同一标注层中存在重复的稳定 ID");
        }
        if (!shapeContentMatchesKind(shape)) {
            return failForward(i, "贴纸或光栅标注缺少匹配的内容资产与像素");
        }
        if (!finiteGeometry(shape.path, shape.start, shape.end, shape.rect)) {
            return failForward(i, "标注对象包含非有限坐标或路径");
        }
        if (!penStorable(shape)) {
            return failForward(i, "标注画笔包含领域模型无法完整表示的样式");
        }
        // Text needs a box with area; for the other kinds without an image an empty rect is
        // allowed.
        if (shape.kind == AnnotationShape::KindText
            && (shape.text.isEmpty() || !shape.textColor.isValid() || !positiveBox(shape.rect))) {
            return failForward(i, "文字标注缺少文本、颜色或有效文字框");
        }

        AnnotationObject object;
        object.id.uuid = shape.id;
        // Canvas kinds run one ahead of stored kinds, so canvas kind 3 is stored as 2; the way
        // back adds the one again. Both enums have to keep the same order for this to hold.
        object.kind = shape.kind - 1;
        object.strokeColor = shape.pen.color();
        object.strokeWidth = shape.pen.widthF();
        object.penStyle = static_cast<int>(shape.pen.style());
        object.capStyle = static_cast<int>(shape.pen.capStyle());
        object.joinStyle = static_cast<int>(shape.pen.joinStyle());
        object.path = shape.path;
        object.startPoint = shape.start;
        object.endPoint = shape.end;
        object.imageAsset.hash = shape.imageAsset.hash;
        // The asset's path is not carried over in either direction; hash, size and dpi are.
        object.imageAsset.path.clear();
        object.imageAsset.size = shape.imageAsset.size;
        object.imageAsset.dpi = shape.imageAsset.dpi;
        object.rect = shape.rect;
        object.text = shape.text;
        object.font = shape.font;
        object.textColor = shape.textColor;
        object.fillEnabled = shape.fillEnabled;
        object.fillColor = shape.fillColor;
        // The effect has already passed rasterEffectInRange, so whatever is not mosaic (10 to 1)
        // can only be blur (11 to 2). The strength needs no conversion.
        if (shape.kind == AnnotationShape::KindRasterPatch) {
            object.rasterEffect = shape.rasterEffect == kCanvasMosaic ? kStoredMosaic : kStoredBlur;
            object.rasterStrength = shape.rasterStrength;
        }

        // An image object without a hash skips isValid() and is listed as pending instead; each
        // other object must pass it.
        if (isImageShapeKind(shape.kind) && !doc::domain::isNonBlank(object.imageAsset.hash)) {
            // New pixels: the workspace stores them as an asset with the edit.
            pending.append({object.id, shape.image});
        } else if (!object.isValid()) {
            return failForward(i, "转换后的领域标注对象无效");
        }
        seen.insert(shape.id);
        layer.objects.append(object);
    }

    CanvasAnnotationConversion result;
    result.layer = std::move(layer);
    result.pending = std::move(pending);
    return result;
}

// Mirrors the forward checks on stored data, which is tested afresh instead of being assumed to
// come from this converter. `pixels` must hold a decoded image for each sticker and raster effect;
// vector and text objects do not consult it.
CanvasShapeConversion canvasShapesFromAnnotationLayer(const doc::domain::AnnotationLayer& layer, const QSize& pageSize,
                                                      const QHash<AnnotationId, QImage>& pixels)
{
    CanvasShapeConversion result;
    const double width = layer.canvasSize.width();
    const double height = layer.canvasSize.height();
    // Finite and positive sizes are established before sameMagnitude, whose relative test says
    // little about zero or NaN. A layer made for a 2480 × 3508 page is refused on a 3508 × 2480
    // one, since no scaling is done.
    if (!pageSize.isValid() || pageSize.isEmpty() || !finite(width) || !finite(height) || width <= 0 || height <= 0
        || !sameMagnitude(width, pageSize.width()) || !sameMagnitude(height, pageSize.height())) {
        result.fail(-1, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                    "领域标注画布与当前页面像素尺寸不一致"));
        return result;
    }
    QList<AnnotationShape> shapes;
    shapes.reserve(layer.objects.size());
    QSet<AnnotationId> seen;
    seen.reserve(layer.objects.size());

    for (int i = 0; i < layer.objects.size(); ++i) {
        const AnnotationObject& object = layer.objects.at(i);
        if (!object.isValid()) {
            result.fail(i, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                       "领域标注对象无效"));
            return result;
        }
        if (seen.contains(object.id)) {
            result.fail(i, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                       "同一领域标注层中存在重复的稳定 ID"));
            return result;
        }
        if (!objectAssetMatchesKind(object)) {
            result.fail(i, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                       "领域贴纸或光栅标注的资产数据无效"));
            return result;
        }
        if (!finiteGeometry(object.path, object.startPoint, object.endPoint, object.rect)) {
            result.fail(i, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                       "领域标注包含非有限坐标或路径"));
            return result;
        }
        // Must come before makeAnnotationPen below, which casts the stored ints without checking
        // them.
        if (!strokeDisplayable(object)) {
            result.fail(i, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                       "领域标注包含无效或不可显示的画笔样式"));
            return result;
        }
        if (object.kind == AnnotationObject::Text
            && (object.text.isEmpty() || !object.textColor.isValid() || !positiveBox(object.rect))) {
            result.fail(i, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                       "领域文字标注缺少文本、颜色或有效文字框"));
            return result;
        }

        AnnotationShape shape;
        shape.id = object.id.uuid;
        shape.kind = object.kind + 1;
        shape.rasterEffect = 0;
        shape.pen = makeAnnotationPen(object);
        shape.path = object.path;
        shape.start = object.startPoint;
        shape.end = object.endPoint;
        shape.rect = object.rect;
        shape.text = object.text;
        shape.font = object.font;
        shape.textColor = object.textColor;
        shape.fillEnabled = object.fillEnabled;
        shape.fillColor = object.fillColor;
        shape.rasterStrength = 0;
        if (isImageObjectKind(object.kind)) {
            // QHash::value gives a null image for an absent id, so missing and undecodable pixels
            // end in the same failure. A size differing from the asset's is refused too, as the
            // forward conversion would reject such a shape.
            const QImage decoded = pixels.value(object.id);
            if (decoded.isNull() || decoded.size() != object.imageAsset.size) {
                result.fail(i, QCoreApplication::translate("Quillo::doc-ui/pages/edit/annotation_layer_conversion",
                                                           "贴纸或光栅标注缺少匹配的已解码像素"));
                return result;
            }
            shape.image = decoded;
            shape.imageAsset.hash = object.imageAsset.hash;
            shape.imageAsset.size = object.imageAsset.size;
            shape.imageAsset.dpi = object.imageAsset.dpi;
            if (object.kind == AnnotationObject::RasterEffect) {
                shape.rasterEffect = object.rasterEffect == kStoredMosaic ? kCanvasMosaic : kCanvasBlur;
                shape.rasterStrength = object.rasterStrength;
            }
        }
        seen.insert(object.id);
        shapes.append(shape);
    }
    // Shapes are handed over only after the whole list has passed, so a failure midway never
    // exposes a partial list.
    result.shapes = std::move(shapes);
    result.failedIndex = -1;
    result.error.clear();
    return result;
}

} // namespace doc::ui
