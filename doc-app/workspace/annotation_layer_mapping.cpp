/*
 * Carries annotations along when a page image is transformed, unwarped, cropped, split or merged.
 * The public mapping functions first check the layer, the mapping and that their canvases agree,
 * then map copies of the objects; one object that cannot be mapped fails the whole call, and the
 * result then holds no layer. Splitting and merging turn each piece into a shift with a crop and
 * send it through the single-layer path. A point is moved either by a matrix with perspective
 * division or through a triangle mesh. No state is kept between calls, and the input layers are
 * not changed.
 */
#include "doc-app/workspace/annotation_layer_mapping.h"

#include "doc-app/workspace/image_identity.h"
#include "doc-domain/records/value_rules.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace doc::app {

namespace {

using doc::domain::AnnotationId;
using doc::domain::AnnotationObject;
using doc::imaging::GeometryKind;
using doc::imaging::GeometryPiece;
using doc::imaging::GeometryStructureMode;
using Code = AnnotationMappingErrorCode;

// Widens rectangles slightly when testing contact, so that rounding does not part two that share
// an edge.
constexpr double kEdgeSlack = 1e-10;
// A perspective divisor this close to zero is treated as a point at infinity.
constexpr double kDenominatorLimit = 1e-10;
constexpr double kTriangleAreaLimit = 1e-10;
// Triangle weights may leave the range 0 to 1 by about a millionth, so that a point on the edge
// between two triangles is not lost to both by rounding.
constexpr double kWeightLow = -1e-6;
constexpr double kWeightHigh = 1.000001;

// An index of -1 means that the error is not tied to a certain layer or annotation.
AnnotationMappingError error(Code code, const char* message, int layerIndex = -1, int annotationIndex = -1)
{
    return {code, QString::fromUtf8(message), layerIndex, annotationIndex};
}

AnnotationLayerMappingResult failed(const AnnotationMappingError& e)
{
    AnnotationLayerMappingResult result;
    result.code = e.code;
    result.message = e.message;
    result.layerIndex = e.layerIndex;
    result.annotationIndex = e.annotationIndex;
    return result;
}

AnnotationLayerSplitResult failedSplit(Code code, const QString& message, int layerIndex, int annotationIndex)
{
    AnnotationLayerSplitResult result;
    result.code = code;
    result.message = message;
    result.layerIndex = layerIndex;
    result.annotationIndex = annotationIndex;
    return result;
}

// The tolerance grows with the values but has a floor: 2000 allows a difference of 2e-7, and
// anything below 1 allows 1e-10.
bool canvasComponentEqual(double a, double b)
{
    return std::abs(a - b) <= std::max({1.0, std::abs(a), std::abs(b)}) * 1e-10;
}

bool canvasEqual(const QSizeF& a, const QSizeF& b)
{
    return canvasComponentEqual(a.width(), b.width()) && canvasComponentEqual(a.height(), b.height());
}

bool pointsEqual(const QPointF& a, const QPointF& b)
{
    return doc::domain::fuzzyEqual(a.x(), b.x()) && doc::domain::fuzzyEqual(a.y(), b.y());
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Tested on the rectangle as stored: one with a negative width or height counts as absent until it
// is normalised.
bool positiveRect(const QRectF& r)
{
    return r.width() > 0.0 && r.height() > 0.0;
}

// Compares closed ranges by hand because QRectF::intersects reports false for a rectangle without
// width or height. A horizontal line from (0,5) to (10,5) has height 0 and must still count as
// touching the crop it lies in.
bool touches(const QRectF& a, const QRectF& c)
{
    return a.left() - kEdgeSlack <= c.right() && c.left() - kEdgeSlack <= a.right() && a.top() - kEdgeSlack <= c.bottom()
        && c.top() - kEdgeSlack <= a.bottom();
}

bool transformFinite(const QTransform& t)
{
    const double values[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

// One filled field is enough, so a half-filled grid is refused as a bad grid instead of being
// mapped by the matrix.
bool hasGrid(const GeometryMapping& mapping)
{
    return !mapping.gridSize.isEmpty() || !mapping.gridPoints.isEmpty();
}

bool hasCrop(const GeometryMapping& mapping)
{
    return positiveRect(mapping.sourceRect);
}

// Applies the matrix by hand, in Qt's row-vector layout, to expose the divisor that
// QTransform::map hides. The divisor is written even when the call fails; the point is written
// only on success.
bool projectPoint(const QTransform& t, const QPointF& p, QPointF* out, double* denominator)
{
    const double x = p.x();
    const double y = p.y();
    const double w = t.m13() * x + t.m23() * y + t.m33();
    if (denominator != nullptr) {
        *denominator = w;
    }
    // Dividing by a value near zero would throw the point far outside any canvas, and a divisor
    // that is not finite has no meaning.
    if (!std::isfinite(w) || std::abs(w) <= kDenominatorLimit) {
        return false;
    }
    const QPointF projected((t.m11() * x + t.m21() * y + t.m31()) / w, (t.m12() * x + t.m22() * y + t.m32()) / w);
    if (!finitePoint(projected)) {
        return false;
    }
    *out = projected;
    return true;
}

// The node grid holds, row by row, where each result-grid node samples the
// source; a point is located in the first accepting triangle of the mesh
// and carried to the same barycentric place among the result nodes.
bool mapThroughInverseGrid(const GeometryMapping& mapping, const QPointF& p, QPointF* out)
{
    const int gw = mapping.gridSize.width();
    const int gh = mapping.gridSize.height();
    // At least one cell is needed, and the number of points must match the grid: 3 columns by 2
    // rows need 6.
    if (gw < 2 || gh < 2 || mapping.gridPoints.size() != qsizetype(gw) * gh) {
        return false;
    }
    // Nodes span the pixel positions 0 to size - 1, not the full size: a result 101 wide with 3
    // columns has a step of 50 and nodes at 0, 50 and 100.
    const double stepX = (mapping.resultSize.width() - 1.0) / (gw - 1);
    const double stepY = (mapping.resultSize.height() - 1.0) / (gh - 1);
    const auto source = [&](int c, int r) { return mapping.gridPoints.at(qsizetype(r) * gw + c); };
    const auto node = [&](int c, int r) { return QPointF(c * stepX, r * stepY); };
    struct Corner {
        int c;
        int r;
    };
    // Writes the point as v0 + u*e1 + v*e2, solves for u and v, and applies the same weights to
    // the result nodes. Take source corners (0,0), (10,0), (10,10) and the point (5,2): the area
    // is 100, so u = 0.3, v = 0.2 and t = 0.5. With result nodes (0,0), (50,0), (50,50) the point
    // lands on (25,10).
    const auto tryTriangle = [&](Corner a, Corner b, Corner d) {
        const QPointF v0 = source(a.c, a.r);
        const QPointF e1 = source(b.c, b.r) - v0;
        const QPointF e2 = source(d.c, d.r) - v0;
        const QPointF delta = p - v0;
        // The cross product is twice the signed area. Its sign depends on the winding, so only its
        // size is tested; a triangle squeezed to a line would make the divisions below unusable.
        const double area = e1.x() * e2.y() - e1.y() * e2.x();
        if (!std::isfinite(area) || std::abs(area) <= kTriangleAreaLimit) {
            return false;
        }
        const double u = (delta.x() * e2.y() - delta.y() * e2.x()) / area;
        const double v = (e1.x() * delta.y() - e1.y() * delta.x()) / area;
        const double t = 1.0 - u - v;
        const auto inside = [](double weight) { return weight >= kWeightLow && weight <= kWeightHigh; };
        if (!inside(t) || !inside(u) || !inside(v)) {
            return false;
        }
        const QPointF mapped = t * node(a.c, a.r) + u * node(b.c, b.r) + v * node(d.c, d.r);
        if (!finitePoint(mapped)) {
            return false;
        }
        *out = mapped;
        return true;
    };
    // Each cell is cut along the diagonal from its top left to its bottom right node. A point on a
    // shared edge goes to the first triangle in this scan, row by row.
    for (int r = 1; r < gh; ++r) {
        for (int c = 1; c < gw; ++c) {
            if (tryTriangle({c - 1, r - 1}, {c, r - 1}, {c, r}) || tryTriangle({c - 1, r - 1}, {c, r}, {c - 1, r})) {
                return true;
            }
        }
    }
    // A point outside the mesh has no place in the result, and the caller reports it as
    // unmappable.
    return false;
}

// Refuses a mapping before any object is touched, so that errors of the mapping are not blamed on
// an annotation. An error object left at its defaults means success.
AnnotationMappingError checkSingleLayerMapping(const GeometryMapping& mapping)
{
    if (mapping.kind == GeometryKind::Structure || mapping.structureMode != GeometryStructureMode::None
        || !mapping.pieces.isEmpty()) {
        return error(Code::InvalidMapping, "结构映射不能作为单图层几何映射执行");
    }
    if (!isPositiveFiniteSize(mapping.sourceSize) || !isPositiveFiniteSize(mapping.resultSize)
        || !transformFinite(mapping.transform)) {
        return error(Code::InvalidMapping, "几何映射的画布或矩阵无效");
    }
    const bool grid = hasGrid(mapping);
    switch (mapping.kind) {
    case GeometryKind::Transform:
    case GeometryKind::Grid:
        // A Grid mapping without grid points falls through to the matrix checks, where it may
        // carry perspective; a Transform mapping may not.
        if (grid) {
            if (mapping.kind != GeometryKind::Grid || !mapping.isValid()) {
                return error(Code::InvalidMapping, "曲面反向网格无效或发生折叠");
            }
            return {};
        } else {
            if (mapping.kind == GeometryKind::Transform && mapping.transform.type() == QTransform::TxProject) {
                return error(Code::InvalidMapping, "仿射映射包含透视分量");
            }
            // A singular matrix flattens the canvas to a line or a point, which would destroy the
            // shapes.
            if (!mapping.transform.isInvertible()) {
                return error(Code::SingularMatrix, "几何映射矩阵不可逆");
            }
            // With a crop only the cropped area has to be mappable. A perspective whose horizon
            // crosses the canvas outside the crop is therefore accepted.
            QRectF region(QPointF(0.0, 0.0), mapping.sourceSize);
            if (hasCrop(mapping)) {
                if (!finiteRect(mapping.sourceRect) || !doc::imaging::containsRectFuzzy(region, mapping.sourceRect)) {
                    return error(Code::InvalidMapping, "源裁剪区域超出源画布");
                }
                region = mapping.sourceRect.normalized();
            }
            if (!isMappingDefinedOnRect(mapping.transform, region)) {
                return error(Code::UnmappableCoordinates, "映射在源区域内穿过投影无穷线");
            }
            return {};
        }
    case GeometryKind::Identity:
        // mapAnnotationLayer copies the layer unchanged for this kind, so anything that would
        // move, resize or crop it has to be refused here.
        if (!doc::imaging::fuzzyEqualSizes(mapping.sourceSize, mapping.resultSize)
            || mapping.transform.type() != QTransform::TxNone || hasCrop(mapping) || grid) {
            return error(Code::InvalidMapping, "像素操作必须保持同一画布和恒等坐标");
        }
        return {};
    default:
        return error(Code::InvalidMapping, "未知的几何映射类型");
    }
}

// Decides on bounding boxes, and one touching part keeps the whole annotation; nothing is clipped.
// A diagonal line can be kept because its box reaches the crop although the line itself misses it.
bool keptByCrop(const AnnotationObject& annotation, const QRectF& crop)
{
    const bool hasPath = annotation.path.elementCount() > 0;
    const bool hasRect = positiveRect(annotation.rect);
    if (hasPath && touches(annotation.path.boundingRect().normalized(), crop)) {
        return true;
    }
    if (hasRect && touches(annotation.rect.normalized(), crop)) {
        return true;
    }
    // Equal start and end points count only when there is no path or rectangle. Otherwise an
    // unused pair left at (0,0) would keep the annotation in any crop that contains the origin.
    if (!pointsEqual(annotation.startPoint, annotation.endPoint) || (!hasPath && !hasRect)) {
        return touches(QRectF(annotation.startPoint, annotation.endPoint).normalized(), crop);
    }
    return false;
}

// Replaces the geometry of one annotation; the code says what failed.
Code mapAnnotationGeometry(const GeometryMapping& mapping, AnnotationObject& annotation)
{
    const auto map = [&mapping](const QPointF& in, QPointF& out) { return mapAnnotationPoint(mapping, in, out); };
    // Both flags are read before anything is replaced, so the later steps judge the original
    // shape.
    const bool hasPath = annotation.path.elementCount() > 0;
    const bool hasRect = positiveRect(annotation.rect);
    if (hasPath) {
        const QPainterPath& source = annotation.path;
        QPainterPath mapped;
        // Adding elements does not carry over the fill rule, and a new path starts with the
        // odd-even rule.
        mapped.setFillRule(source.fillRule());
        const int count = source.elementCount();
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element element = source.elementAt(i);
            QPointF point;
            switch (element.type) {
            case QPainterPath::MoveToElement:
                if (!map(element, point)) {
                    return Code::UnmappableCoordinates;
                }
                mapped.moveTo(point);
                break;
            case QPainterPath::LineToElement:
                if (!map(element, point)) {
                    return Code::UnmappableCoordinates;
                }
                mapped.lineTo(point);
                break;
            case QPainterPath::CurveToElement: {
                // QPainterPath stores a cubic curve as one CurveTo element followed by two data
                // elements, and all three must be there before they are read.
                if (i + 2 >= count || source.elementAt(i + 1).type != QPainterPath::CurveToDataElement
                    || source.elementAt(i + 2).type != QPainterPath::CurveToDataElement) {
                    return Code::InvalidPathStructure;
                }
                QPointF control2;
                QPointF end;
                // Only the stored points are moved. For an affine mapping the new curve is exact;
                // under perspective or a grid it is an approximation, and lines likewise stay
                // straight between their mapped ends.
                if (!map(element, point) || !map(source.elementAt(i + 1), control2)
                    || !map(source.elementAt(i + 2), end)) {
                    return Code::UnmappableCoordinates;
                }
                mapped.cubicTo(point, control2, end);
                // Skips the two data elements: a curve at index 1 uses 1, 2 and 3, and the loop
                // goes on at 4.
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                // Data elements are consumed together with their curve, so meeting one here means
                // that it has no curve in front of it.
                return Code::InvalidPathStructure;
            }
        }
        // If a later step fails, the annotation is left partly mapped, which is why the caller
        // passes a copy and discards it on failure.
        annotation.path = mapped;
    }
    // The same condition as in keptByCrop; the two must stay in step, so that the points which
    // decide about keeping are also the ones that get moved.
    if (!pointsEqual(annotation.startPoint, annotation.endPoint) || (!hasPath && !hasRect)) {
        QPointF start;
        QPointF end;
        if (!map(annotation.startPoint, start) || !map(annotation.endPoint, end)) {
            return Code::UnmappableCoordinates;
        }
        annotation.startPoint = start;
        annotation.endPoint = end;
    }
    if (hasRect) {
        // An infinite width also passes the test for a positive size, so finiteness is checked
        // separately.
        if (!finiteRect(annotation.rect)) {
            return Code::UnmappableCoordinates;
        }
        // A QRectF cannot be rotated, so the result is the upright box around the four mapped
        // corners. A 10 by 10 square turned by 45 degrees becomes a box of about 14.14 by 14.14.
        const QRectF r = annotation.rect.normalized();
        const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
        for (int k = 0; k < 4; ++k) {
            QPointF point;
            if (!map(corners[k], point)) {
                return Code::UnmappableCoordinates;
            }
            // The first corner sets all four limits; starting from zero would wrongly draw the
            // origin into the box.
            minX = k == 0 ? point.x() : std::min(minX, point.x());
            minY = k == 0 ? point.y() : std::min(minY, point.y());
            maxX = k == 0 ? point.x() : std::max(maxX, point.x());
            maxY = k == 0 ? point.y() : std::max(maxY, point.y());
        }
        annotation.rect = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    }
    return Code::None;
}

GeometryMapping pieceMapping(const QSizeF& sourceCanvas, const QSizeF& resultCanvas, const GeometryPiece& piece)
{
    const QRectF rect = piece.sourceRect.normalized();
    // Moves the top left corner of the piece to its place in the result. A piece that starts at x
    // = 1000 with offset 0 shifts by -1000, so x = 1200 becomes 200.
    const QPointF shift = piece.resultOffset - rect.topLeft();
    // The piece's rectangle is passed as the crop, so annotations that do not touch the piece are
    // dropped.
    return GeometryMapping::fromTransform(sourceCanvas, resultCanvas, QTransform::fromTranslate(shift.x(), shift.y()),
                                          piece.sourceRect);
}

} // namespace

// Stops at the first problem, canvas before objects, and reports the position of the object
// concerned.
AnnotationMappingError validateAnnotationLayer(const AnnotationLayer& layer, int layerIndex)
{
    if (!isPositiveFiniteSize(layer.canvasSize)) {
        return error(Code::InvalidLayer, "标注图层的画布尺寸无效", layerIndex);
    }
    QSet<AnnotationId> seen;
    for (int i = 0; i < layer.objects.size(); ++i) {
        const AnnotationObject& annotation = layer.objects.at(i);
        if (!annotation.isValid()) {
            return error(Code::InvalidLayer, "标注对象无效", layerIndex, i);
        }
        // Ids need to be unique only within this layer; mergeAnnotationLayers checks across layers
        // itself.
        if (seen.contains(annotation.id)) {
            return error(Code::DuplicateAnnotationId, "同一图层中存在重复的标注 ID", layerIndex, i);
        }
        seen.insert(annotation.id);
    }
    return {};
}

// The expected kind is the number of the structure mode: splitting passes 1 and merging passes 2.
AnnotationMappingError validateStructureMapping(const GeometryMapping& mapping, int expectedStructureKind)
{
    if (mapping.kind != GeometryKind::Structure || static_cast<int>(mapping.structureMode) != expectedStructureKind
        || !mapping.isValid()) {
        return error(Code::InvalidStructureMapping, "结构映射描述无效或类型不匹配");
    }
    return {};
}

// The divisor changes linearly over the plane, so equal signs at the four corners prove that it is
// not zero anywhere inside. With a divisor of 1 - 0.002x, the range 0 to 400 passes (1 to 0.2),
// while 0 to 1000 fails (1 to -1).
bool isMappingDefinedOnRect(const QTransform& transform, const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    int positive = 0;
    int negative = 0;
    for (const QPointF& corner : corners) {
        if (!finitePoint(corner)) {
            return false;
        }
        QPointF projected;
        double w = 0.0;
        if (!projectPoint(transform, corner, &projected, &w)) {
            return false;
        }
        if (w > kDenominatorLimit) {
            ++positive;
        } else if (w < -kDenominatorLimit) {
            ++negative;
        }
    }
    // All negative is as good as all positive, since the sign cancels in the division; only a
    // mixture means that the horizon crosses the rectangle.
    return positive == 4 || negative == 4;
}

// The input is taken by value, so a caller may pass the same variable for input and output. When a
// grid is present, the matrix is ignored.
bool mapAnnotationPoint(const GeometryMapping& mapping, QPointF in, QPointF& out)
{
    if (!finitePoint(in)) {
        return false;
    }
    if (hasGrid(mapping)) {
        return mapThroughInverseGrid(mapping, in, &out);
    }
    return projectPoint(mapping.transform, in, &out, nullptr);
}

AnnotationLayerMappingResult mapAnnotationLayer(const AnnotationLayer& layer, const GeometryMapping& mapping)
{
    AnnotationMappingError check = validateAnnotationLayer(layer, 0);
    if (!check.ok()) {
        return failed(check);
    }
    check = checkSingleLayerMapping(mapping);
    if (!check.ok()) {
        return failed(check);
    }
    // The objects' coordinates have meaning only on the canvas they were drawn on, so a layer of
    // another size is refused rather than scaled.
    if (!canvasEqual(layer.canvasSize, mapping.sourceSize)) {
        return failed(error(Code::CanvasMismatch, "标注图层画布与几何映射源画布不一致"));
    }
    AnnotationLayerMappingResult result;
    if (mapping.kind == GeometryKind::Identity) {
        result.layer = layer;
        return result;
    }
    AnnotationLayer mapped;
    mapped.canvasSize = mapping.resultSize;
    mapped.objects.reserve(layer.objects.size());
    const bool crop = hasCrop(mapping);
    const QRectF cropRect = mapping.sourceRect.normalized();
    for (int j = 0; j < layer.objects.size(); ++j) {
        const AnnotationObject& source = layer.objects.at(j);
        // The crop is tested in source coordinates, before mapping. An annotation outside it is
        // left out without an error, and since it is never mapped it cannot fail the call.
        if (crop && !keptByCrop(source, cropRect)) {
            continue;
        }
        AnnotationObject annotation = source;
        const Code code = mapAnnotationGeometry(mapping, annotation);
        if (code == Code::InvalidPathStructure) {
            // The index is the position in the input layer, which can differ from the output once
            // the crop has dropped objects.
            return failed(error(code, "标注路径结构无效", 0, j));
        }
        if (code != Code::None) {
            return failed(error(code, "标注坐标无法映射", 0, j));
        }
        mapped.objects.append(std::move(annotation));
    }
    result.layer = std::move(mapped);
    return result;
}

// Cuts one layer into one layer per piece, in the order of the pieces, each on a canvas of the
// piece's result size.
AnnotationLayerSplitResult splitAnnotationLayer(const AnnotationLayer& layer, const GeometryMapping& mapping)
{
    AnnotationMappingError check = validateStructureMapping(mapping, 1);
    if (check.ok()) {
        check = validateAnnotationLayer(layer, 0);
    }
    if (!check.ok()) {
        return failedSplit(check.code, check.message, check.layerIndex, check.annotationIndex);
    }
    if (!canvasEqual(layer.canvasSize, mapping.sourceSize)) {
        return failedSplit(Code::CanvasMismatch,
                           QCoreApplication::translate("Quillo::doc-app/workspace/annotation_layer_mapping",
                                                       "拆分源画布与标注图层画布不一致"),
                           0, -1);
    }
    QList<AnnotationLayer> layers;
    layers.reserve(mapping.pieces.size());
    for (const GeometryPiece& piece : mapping.pieces) {
        // Each piece reads the full source layer, so an annotation that touches two pieces appears
        // in both with the same id. Merging those two layers again would be refused because of the
        // repeated id.
        const AnnotationLayerMappingResult mapped
            = mapAnnotationLayer(layer, pieceMapping(layer.canvasSize, piece.resultSize, piece));
        if (!mapped.succeeded()) {
            // There is only one input layer, so its index is 0 whichever piece failed.
            return failedSplit(mapped.code, mapped.message, 0, mapped.annotationIndex);
        }
        layers.append(*mapped.layer);
    }
    AnnotationLayerSplitResult result;
    result.layers = std::move(layers);
    return result;
}

// Joins several layers on one canvas. All of them are validated before the first is mapped, and
// ids must be unique across the sources because they end up in a single layer.
AnnotationLayerMappingResult mergeAnnotationLayers(const QList<AnnotationLayer>& layers,
                                                   const GeometryMapping& mapping)
{
    AnnotationMappingError check = validateStructureMapping(mapping, 2);
    if (!check.ok()) {
        return failed(check);
    }
    if (layers.size() != mapping.pieces.size()) {
        return failed(error(Code::InvalidStructureMapping, "合并输入数量与结构映射区域数量不一致"));
    }
    QSet<AnnotationId> earlier;
    for (int h = 0; h < layers.size(); ++h) {
        check = validateAnnotationLayer(layers.at(h), h);
        if (!check.ok()) {
            return failed(check);
        }
        const QList<AnnotationObject>& objects = layers.at(h).objects;
        // Looks only for ids from earlier layers; repeats within this layer were already refused
        // by the validation above. Its own ids are added afterwards, so that they are not mistaken
        // for repeats.
        for (int i = 0; i < objects.size(); ++i) {
            if (earlier.contains(objects.at(i).id)) {
                return failed(error(Code::DuplicateAnnotationId, "合并来源之间存在重复的标注 ID", h, i));
            }
        }
        for (const AnnotationObject& object : objects) {
            earlier.insert(object.id);
        }
    }
    AnnotationLayer merged;
    merged.canvasSize = mapping.resultSize;
    for (const GeometryPiece& piece : mapping.pieces) {
        // A piece names its layer by sourceIndex, not by its own position, so the order of the
        // pieces sets the order of objects in the result.
        const AnnotationLayer& source = layers.at(piece.sourceIndex);
        if (!canvasEqual(source.canvasSize, piece.sourceSize)) {
            return failed(error(Code::CanvasMismatch, "合并来源画布与结构映射不一致", piece.sourceIndex));
        }
        // The result canvas is the whole merged canvas, so the mapped coordinates are final and
        // the objects can simply be appended.
        AnnotationLayerMappingResult mapped
            = mapAnnotationLayer(source, pieceMapping(source.canvasSize, mapping.resultSize, piece));
        if (!mapped.succeeded()) {
            mapped.layer.reset();
            // The inner call knows a single layer and reports index 0, so the index of the real
            // source is put in its place.
            mapped.layerIndex = piece.sourceIndex;
            return mapped;
        }
        merged.objects += mapped.layer->objects;
    }
    AnnotationLayerMappingResult result;
    result.layer = std::move(merged);
    return result;
}

} // namespace doc::app
