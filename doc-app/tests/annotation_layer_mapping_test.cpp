#include "doc-app/workspace/annotation_layer_mapping.h"

#include <QDataStream>
#include <QIODevice>
#include <QFont>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace doc::app;
using doc::domain::AnnotationId;
using doc::domain::AnnotationObject;
using doc::imaging::GeometryKind;
using Code = AnnotationMappingErrorCode;

namespace {

AnnotationObject box(QPointF start, QPointF end)
{
    AnnotationObject a;
    a.id = AnnotationId::create();
    a.kind = AnnotationObject::Rectangle;
    a.startPoint = start;
    a.endPoint = end;
    return a;
}

AnnotationObject textBox(const QRectF& rect)
{
    AnnotationObject a;
    a.id = AnnotationId::create();
    a.kind = AnnotationObject::Text;
    a.text = QStringLiteral("批注");
    a.textColor = Qt::blue;
    a.font = QFont(QStringLiteral("Sans"), 12);
    a.rect = rect;
    return a;
}

AnnotationObject stroke(const QPainterPath& path)
{
    AnnotationObject a;
    a.id = AnnotationId::create();
    a.kind = AnnotationObject::Freehand;
    a.path = path;
    return a;
}

AnnotationLayer layerOf(QSizeF canvas, QList<AnnotationObject> objects)
{
    AnnotationLayer layer;
    layer.canvasSize = canvas;
    layer.objects = std::move(objects);
    return layer;
}

void expectPoint(const QPointF& actual, const QPointF& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

const QSizeF kCanvas(400, 300);

TEST(AnnotationMappingTest, IdentityKeepsTheLayerAndRefusesAnythingElse)
{
    const AnnotationLayer layer = layerOf(kCanvas, {box({10, 10}, {50, 40})});
    const AnnotationLayerMappingResult same = mapAnnotationLayer(layer, GeometryMapping::identity(kCanvas));
    ASSERT_TRUE(same.succeeded());
    EXPECT_EQ(*same.layer, layer);

    GeometryMapping resized = GeometryMapping::identity(kCanvas);
    resized.resultSize = QSizeF(401, 300);
    GeometryMapping moved = GeometryMapping::identity(kCanvas);
    moved.transform.translate(1, 0);
    GeometryMapping cropped = GeometryMapping::identity(kCanvas);
    cropped.sourceRect = QRectF(0, 0, 100, 100);
    GeometryMapping gridded = GeometryMapping::identity(kCanvas);
    gridded.gridSize = QSize(2, 2);
    for (const GeometryMapping& mapping : {resized, moved, cropped, gridded}) {
        const AnnotationLayerMappingResult result = mapAnnotationLayer(layer, mapping);
        EXPECT_FALSE(result.succeeded());
        EXPECT_FALSE(result.layer.has_value());
        EXPECT_EQ(result.code, Code::InvalidMapping);
        EXPECT_EQ(result.message, QStringLiteral("像素操作必须保持同一画布和恒等坐标"));
    }
}

TEST(AnnotationMappingTest, LayersAndMappingsAreCheckedBeforeAnythingIsMapped)
{
    const GeometryMapping rotate = GeometryMapping::fromTransform(kCanvas, QSizeF(300, 400),
                                                                  QTransform(0, 1, -1, 0, 300, 0), {});
    AnnotationObject broken = box({0, 0}, {1, 1});
    broken.strokeWidth = 0;
    const AnnotationObject twin = box({0, 0}, {1, 1});
    GeometryMapping split = GeometryMapping::split(kCanvas, {QRectF(0, 0, 200, 300), QRectF(200, 0, 200, 300)});
    GeometryMapping singular = GeometryMapping::fromTransform(kCanvas, kCanvas, QTransform(1, 0, 2, 0, 0, 0), {});
    GeometryMapping outsideCrop = GeometryMapping::fromTransform(kCanvas, kCanvas, QTransform(), QRectF(300, 0, 200, 10));
    GeometryMapping noCanvas = rotate;
    noCanvas.resultSize = QSizeF(0, 400);
    GeometryMapping unknownKind = rotate;
    unknownKind.kind = static_cast<GeometryKind>(9);

    struct Case {
        const char* name;
        AnnotationLayer layer;
        GeometryMapping mapping;
        Code code;
        QString message;
        int annotationIndex;
    };
    const Case cases[] = {
        {"no canvas", layerOf(QSizeF(0, 300), {}), rotate, Code::InvalidLayer, QStringLiteral("标注图层的画布尺寸无效"), -1},
        {"invalid annotation", layerOf(kCanvas, {box({0, 0}, {1, 1}), broken}), rotate, Code::InvalidLayer,
         QStringLiteral("标注对象无效"), 1},
        {"duplicate id", layerOf(kCanvas, {twin, twin}), rotate, Code::DuplicateAnnotationId,
         QStringLiteral("同一图层中存在重复的标注 ID"), 1},
        {"structure", layerOf(kCanvas, {}), split, Code::InvalidMapping,
         QStringLiteral("结构映射不能作为单图层几何映射执行"), -1},
        {"no result canvas", layerOf(kCanvas, {}), noCanvas, Code::InvalidMapping,
         QStringLiteral("几何映射的画布或矩阵无效"), -1},
        {"singular", layerOf(kCanvas, {}), singular, Code::SingularMatrix, QStringLiteral("几何映射矩阵不可逆"), -1},
        {"crop outside", layerOf(kCanvas, {}), outsideCrop, Code::InvalidMapping,
         QStringLiteral("源裁剪区域超出源画布"), -1},
        {"unknown kind", layerOf(kCanvas, {}), unknownKind, Code::InvalidMapping, QStringLiteral("未知的几何映射类型"), -1},
        {"canvas differs", layerOf(QSizeF(400, 300.001), {}), rotate, Code::CanvasMismatch,
         QStringLiteral("标注图层画布与几何映射源画布不一致"), -1},
    };
    for (const Case& c : cases) {
        const AnnotationLayerMappingResult result = mapAnnotationLayer(c.layer, c.mapping);
        EXPECT_FALSE(result.succeeded()) << c.name;
        EXPECT_EQ(result.code, c.code) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_EQ(result.annotationIndex, c.annotationIndex) << c.name;
    }
    // Within max(1, size) x 1e-10 the canvas is the same.
    EXPECT_TRUE(mapAnnotationLayer(layerOf(QSizeF(400 + 1e-8, 300), {}), rotate).succeeded());
}

TEST(AnnotationMappingTest, RotationMapsPointsAndRectCorners)
{
    // 90 degrees clockwise: (x, y) -> (300 - y, x) on a 300 x 400 result.
    const GeometryMapping rotate = GeometryMapping::fromTransform(kCanvas, QSizeF(300, 400),
                                                                  QTransform(0, 1, -1, 0, 300, 0), {});
    AnnotationObject label = textBox(QRectF(10, 20, 100, 30));
    label.strokeWidth = 7;
    const AnnotationLayerMappingResult result
        = mapAnnotationLayer(layerOf(kCanvas, {box({10, 20}, {110, 50}), label}), rotate);
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    EXPECT_EQ(result.layer->canvasSize, QSizeF(300, 400));
    const AnnotationObject& mappedBox = result.layer->objects.at(0);
    expectPoint(mappedBox.startPoint, {280, 10});
    expectPoint(mappedBox.endPoint, {250, 110});
    const AnnotationObject& mappedLabel = result.layer->objects.at(1);
    EXPECT_NEAR(mappedLabel.rect.left(), 250, 1e-9);
    EXPECT_NEAR(mappedLabel.rect.top(), 10, 1e-9);
    EXPECT_NEAR(mappedLabel.rect.width(), 30, 1e-9);
    EXPECT_NEAR(mappedLabel.rect.height(), 100, 1e-9);
    EXPECT_EQ(mappedLabel.strokeWidth, 7);
    EXPECT_EQ(mappedLabel.text, label.text);
    EXPECT_EQ(mappedLabel.id, label.id);

    const AnnotationLayerMappingResult empty = mapAnnotationLayer(layerOf(kCanvas, {}), rotate);
    ASSERT_TRUE(empty.succeeded());
    EXPECT_TRUE(empty.layer->isEmpty());
    EXPECT_EQ(empty.layer->canvasSize, QSizeF(300, 400));
}

TEST(AnnotationMappingTest, CropDropsWhatLiesOutsideAndKeepsWhatTouches)
{
    const QRectF crop(100, 50, 200, 150);
    const GeometryMapping mapping = GeometryMapping::fromTransform(
        kCanvas, crop.size(), QTransform::fromTranslate(-crop.left(), -crop.top()), crop);
    const AnnotationObject inside = box({120, 60}, {150, 90});
    const AnnotationObject outside = box({10, 10}, {40, 40});
    const AnnotationObject atEdge = box({10, 60}, {100 - 5e-11, 80});
    const AnnotationObject justOff = box({10, 60}, {100 - 1e-6, 80});
    QPainterPath curve;
    curve.moveTo(310, 60);
    curve.cubicTo(320, 70, 330, 80, 340, 90);
    const AnnotationObject curveOutside = stroke(curve);
    const AnnotationLayerMappingResult result
        = mapAnnotationLayer(layerOf(kCanvas, {inside, outside, atEdge, justOff, curveOutside}), mapping);
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    ASSERT_EQ(result.layer->objects.size(), 2);
    EXPECT_EQ(result.layer->objects.at(0).id, inside.id);
    expectPoint(result.layer->objects.at(0).startPoint, {20, 10});
    EXPECT_EQ(result.layer->objects.at(1).id, atEdge.id);
}

TEST(AnnotationMappingTest, PerspectiveNeedsAGridKindAndAHorizonOutsideTheRegion)
{
    const QTransform gentle(1, 0, 0.0005, 0, 1, 0.0002, 0, 0, 1);
    GeometryMapping asTransform = GeometryMapping::fromTransform(kCanvas, kCanvas, gentle, {});
    const AnnotationLayer layer = layerOf(kCanvas, {box({100, 100}, {200, 150})});
    const AnnotationLayerMappingResult refused = mapAnnotationLayer(layer, asTransform);
    EXPECT_EQ(refused.code, Code::InvalidMapping);
    EXPECT_EQ(refused.message, QStringLiteral("仿射映射包含透视分量"));

    const AnnotationLayerMappingResult accepted
        = mapAnnotationLayer(layer, GeometryMapping::fromPerspective(kCanvas, kCanvas, gentle, {}));
    ASSERT_TRUE(accepted.succeeded()) << accepted.message.toStdString();
    const double w = 0.0005 * 100 + 0.0002 * 100 + 1;
    expectPoint(accepted.layer->objects.at(0).startPoint, {100 / w, 100 / w});

    // The line w = 0 runs through the page: x = 300 on a 400-wide canvas.
    const QTransform steep(1, 0, -1.0 / 300, 0, 1, 0, 0, 0, 1);
    EXPECT_FALSE(isMappingDefinedOnRect(steep, QRectF(QPointF(0, 0), kCanvas)));
    const AnnotationLayerMappingResult crossing
        = mapAnnotationLayer(layer, GeometryMapping::fromPerspective(kCanvas, kCanvas, steep, {}));
    EXPECT_EQ(crossing.code, Code::UnmappableCoordinates);
    EXPECT_EQ(crossing.message, QStringLiteral("映射在源区域内穿过投影无穷线"));
    EXPECT_TRUE(isMappingDefinedOnRect(steep, QRectF(0, 0, 250, 300)));
}

TEST(AnnotationMappingTest, InverseGridTrianglesLocateEveryPoint)
{
    // A 3 x 3 grid whose result nodes sit at 0, 99, 198 (a 199 x 199
    // result) and sample a source twice as large, with the middle column
    // pushed right: the warp is linear on each triangle.
    const QList<QPointF> nodes = {{0, 0},   {220, 0},   {398, 0},   {0, 198},   {220, 198},
                                  {398, 198}, {0, 396}, {220, 396}, {398, 396}};
    const GeometryMapping grid
        = GeometryMapping::fromGrid(QSizeF(400, 400), QSizeF(199, 199), QSize(3, 3), nodes, {});
    ASSERT_TRUE(grid.isValid());
    struct Case {
        QPointF source;
        QPointF result;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{220, 198}, {99, 99}},     // a shared node
        {{110, 0}, {49.5, 0}},      // on a cell edge
        {{110, 99}, {49.5, 49.5}},  // on the first cell's diagonal
        {{309, 297}, {148.5, 148.5}},
        {{398, 396}, {198, 198}},
    };
    for (const Case& c : cases) {
        QPointF mapped;
        ASSERT_TRUE(mapAnnotationPoint(grid, c.source, mapped)) << c.source.x() << "," << c.source.y();
        expectPoint(mapped, c.result, 1e-7);
    }
    QPointF mapped;
    EXPECT_FALSE(mapAnnotationPoint(grid, QPointF(399.5, 10), mapped));
    EXPECT_FALSE(mapAnnotationPoint(grid, QPointF(std::nan(""), 10), mapped));

    AnnotationLayer layer = layerOf(QSizeF(400, 400), {box({110, 99}, {309, 297})});
    const AnnotationLayerMappingResult result = mapAnnotationLayer(layer, grid);
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    expectPoint(result.layer->objects.at(0).endPoint, {148.5, 148.5}, 1e-7);
    const AnnotationLayerMappingResult outside = mapAnnotationLayer(layerOf(QSizeF(400, 400), {box({399.5, 0}, {1, 1})}), grid);
    EXPECT_EQ(outside.code, Code::UnmappableCoordinates);
    EXPECT_EQ(outside.message, QStringLiteral("标注坐标无法映射"));
    EXPECT_EQ(outside.annotationIndex, 0);

    GeometryMapping folded = grid;
    folded.gridPoints[4] = QPointF(500, 198);
    const AnnotationLayerMappingResult refused = mapAnnotationLayer(layer, folded);
    EXPECT_EQ(refused.message, QStringLiteral("曲面反向网格无效或发生折叠"));
}

TEST(AnnotationMappingTest, PathsKeepTheirShapeAndRefuseBrokenCurves)
{
    const GeometryMapping shift
        = GeometryMapping::fromTransform(kCanvas, kCanvas, QTransform::fromTranslate(5, -5), {});
    QPainterPath path;
    path.moveTo(10, 20);
    path.lineTo(30, 40);
    path.cubicTo(40, 50, 60, 70, 80, 90);
    path.setFillRule(Qt::WindingFill);
    const AnnotationObject freehand = stroke(path); // start and end stay (0, 0)
    const AnnotationLayerMappingResult result = mapAnnotationLayer(layerOf(kCanvas, {freehand}), shift);
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    const AnnotationObject& mapped = result.layer->objects.at(0);
    EXPECT_EQ(mapped.path, path.translated(5, -5));
    EXPECT_EQ(mapped.path.fillRule(), Qt::WindingFill);
    EXPECT_EQ(mapped.startPoint, QPointF(0, 0));
    EXPECT_EQ(mapped.endPoint, QPointF(0, 0));

    // A stored path can carry any element sequence: a curve without data.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(3);
        out << qint32(QPainterPath::MoveToElement) << 10.0 << 10.0;
        out << qint32(QPainterPath::CurveToElement) << 20.0 << 20.0;
        out << qint32(QPainterPath::LineToElement) << 30.0 << 30.0;
        out << qint32(0) << qint32(Qt::OddEvenFill);
    }
    QPainterPath broken;
    QDataStream in(bytes);
    in >> broken;
    ASSERT_EQ(broken.elementCount(), 3);
    ASSERT_EQ(broken.elementAt(1).type, QPainterPath::CurveToElement);
    const AnnotationLayerMappingResult refused
        = mapAnnotationLayer(layerOf(kCanvas, {box({1, 1}, {2, 2}), stroke(broken)}), shift);
    EXPECT_EQ(refused.code, Code::InvalidPathStructure);
    EXPECT_EQ(refused.message, QStringLiteral("标注路径结构无效"));
    EXPECT_EQ(refused.layerIndex, 0);
    EXPECT_EQ(refused.annotationIndex, 1);
}

TEST(AnnotationMappingTest, SplitPlacesCrossingAnnotationsInEveryPiece)
{
    const GeometryMapping split = GeometryMapping::split(kCanvas, {QRectF(0, 0, 200, 300), QRectF(200, 0, 200, 300)});
    const AnnotationObject left = box({10, 10}, {50, 50});
    const AnnotationObject across = box({150, 100}, {250, 120});
    const AnnotationLayerSplitResult result = splitAnnotationLayer(layerOf(kCanvas, {left, across}), split);
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    ASSERT_EQ(result.layers->size(), 2);
    const AnnotationLayer& first = result.layers->at(0);
    const AnnotationLayer& second = result.layers->at(1);
    EXPECT_EQ(first.canvasSize, QSizeF(200, 300));
    ASSERT_EQ(first.objects.size(), 2);
    expectPoint(first.objects.at(1).endPoint, {250, 120});
    ASSERT_EQ(second.objects.size(), 1);
    EXPECT_EQ(second.objects.at(0).id, across.id);
    expectPoint(second.objects.at(0).startPoint, {-50, 100});

    const AnnotationLayerSplitResult mismatch = splitAnnotationLayer(layerOf(QSizeF(400, 301), {}), split);
    EXPECT_EQ(mismatch.code, Code::CanvasMismatch);
    EXPECT_EQ(mismatch.message, QStringLiteral("拆分源画布与标注图层画布不一致"));
    const AnnotationLayerSplitResult wrongKind = splitAnnotationLayer(
        layerOf(kCanvas, {}), GeometryMapping::merge({kCanvas}, {QPointF(0, 0)}, kCanvas));
    EXPECT_EQ(wrongKind.code, Code::InvalidStructureMapping);
    EXPECT_EQ(wrongKind.message, QStringLiteral("结构映射描述无效或类型不匹配"));
}

TEST(AnnotationMappingTest, MergeStacksLayersAndRefusesSharedIds)
{
    // Two 400 x 300 pages one above the other.
    const GeometryMapping merge
        = GeometryMapping::merge({kCanvas, kCanvas}, {QPointF(0, 0), QPointF(0, 300)}, QSizeF(400, 600));
    const AnnotationObject top = box({10, 10}, {20, 20});
    const AnnotationObject bottom = box({30, 40}, {50, 60});
    const AnnotationLayerMappingResult result
        = mergeAnnotationLayers({layerOf(kCanvas, {top}), layerOf(kCanvas, {bottom})}, merge);
    ASSERT_TRUE(result.succeeded()) << result.message.toStdString();
    EXPECT_EQ(result.layer->canvasSize, QSizeF(400, 600));
    ASSERT_EQ(result.layer->objects.size(), 2);
    expectPoint(result.layer->objects.at(1).startPoint, {30, 340});

    const AnnotationLayerMappingResult shared
        = mergeAnnotationLayers({layerOf(kCanvas, {top}), layerOf(kCanvas, {bottom, top})}, merge);
    EXPECT_EQ(shared.code, Code::DuplicateAnnotationId);
    EXPECT_EQ(shared.message, QStringLiteral("合并来源之间存在重复的标注 ID"));
    EXPECT_EQ(shared.layerIndex, 1);
    EXPECT_EQ(shared.annotationIndex, 1);
    EXPECT_FALSE(shared.layer.has_value());

    const AnnotationLayerMappingResult count = mergeAnnotationLayers({layerOf(kCanvas, {})}, merge);
    EXPECT_EQ(count.message, QStringLiteral("合并输入数量与结构映射区域数量不一致"));
    const AnnotationLayerMappingResult canvas
        = mergeAnnotationLayers({layerOf(kCanvas, {}), layerOf(QSizeF(400, 299), {})}, merge);
    EXPECT_EQ(canvas.code, Code::CanvasMismatch);
    EXPECT_EQ(canvas.message, QStringLiteral("合并来源画布与结构映射不一致"));
    EXPECT_EQ(canvas.layerIndex, 1);
}

} // namespace
