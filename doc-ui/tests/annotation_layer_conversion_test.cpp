/*
 * Checks the conversion between canvas shapes and the stored annotation layer in both directions.
 * The helpers build shapes that convert cleanly, and the refusal tests then spoil one property at
 * a time and compare the exact message and the index of the failing entry. An index of -1 means
 * that no single entry is to blame, as with success or a bad page size. Image shapes need extra
 * care: stored ones must agree with their asset, new ones travel as pending pixels, and the way
 * back needs decoded images supplied by id.
 */
#include "doc-ui/pages/edit/annotation_layer_conversion.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

#include <limits>

using doc::domain::AnnotationId;
using doc::domain::AnnotationLayer;
using doc::domain::AnnotationObject;
using namespace doc::ui;

namespace {

// Becomes the layer's canvas size on the way forward and has to match it again on the way back.
const QSize kPage(800, 600);
const QString kHash = QStringLiteral("ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12");

QImage pixels(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The pen uses one plain colour, a positive width and standard styles, so it passes the pen checks
// that the refusal cases break one by one. The fractional coordinates, such as 20.25, are exact in
// binary, so a round trip can be compared with ==.
AnnotationShape vectorShape(int kind)
{
    AnnotationShape shape;
    shape.id = QUuid::createUuid();
    shape.kind = kind;
    shape.pen = QPen(QColor(227, 66, 79), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    shape.start = QPointF(10.5, 20.25);
    shape.end = QPointF(300, 200);
    if (kind == AnnotationShape::KindFreehand) {
        shape.path.moveTo(10, 10);
        shape.path.lineTo(50.5, 70.25);
        shape.path.lineTo(90, 20);
    }
    return shape;
}

AnnotationShape textShape()
{
    AnnotationShape shape = vectorShape(AnnotationShape::KindText);
    shape.rect = QRectF(40, 50, 200, 60);
    shape.text = QStringLiteral("批注");
    shape.font = QFont(QStringLiteral("Noto Sans SC"));
    shape.font.setPixelSize(32);
    shape.textColor = QColor(20, 30, 40);
    return shape;
}

// A sticker or raster patch whose pixels are already a stored asset.
AnnotationShape storedImageShape(int kind, int effect = 0, int strength = 0)
{
    AnnotationShape shape = vectorShape(kind);
    // The image must have the size the asset states, 64 x 48. The rectangle is twice as large,
    // since the displayed size is independent of the pixel size. The path is filled in so that the
    // round trip can show it being dropped.
    shape.image = pixels(64, 48);
    shape.imageAsset.hash = kHash;
    shape.imageAsset.size = QSize(64, 48);
    shape.imageAsset.dpi = 200;
    shape.imageAsset.path = QStringLiteral("/cache/assets/ab/x.png");
    shape.rect = QRectF(100, 100, 128, 96);
    shape.rasterEffect = effect;
    shape.rasterStrength = strength;
    return shape;
}

// Failure is all or nothing: neither a layer nor pending pixels may come back, even when earlier
// shapes in the list were fine. Callers that care about the position pass `index`; the others
// check only the message.
QString forwardError(const QList<AnnotationShape>& shapes, int* index = nullptr)
{
    const CanvasAnnotationConversion result = annotationLayerFromCanvasShapes(shapes, kPage);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.layer);
    EXPECT_TRUE(result.pending.isEmpty());
    if (index) {
        *index = result.failedIndex;
    }
    return result.error;
}

} // namespace

TEST(AnnotationLayerConversion, ShapesRoundTripExactlyExceptTheAssetPath)
{
    AnnotationShape sticker = storedImageShape(AnnotationShape::KindSticker);
    // The two patches sit on limits of their ranges: 64 is the highest strength for effect 10, and
    // 1 is the lowest for effect 11.
    AnnotationShape mosaic = storedImageShape(AnnotationShape::KindRasterPatch, 10, 64);
    AnnotationShape blur = storedImageShape(AnnotationShape::KindRasterPatch, 11, 1);
    AnnotationShape rect = vectorShape(AnnotationShape::KindRect);
    rect.fillEnabled = true;
    rect.fillColor = QColor(255, 209, 102);
    // Dash and join styles differ from the other shapes' pen, so a conversion that fell back to
    // fixed pen styles would fail the comparison.
    rect.pen.setStyle(Qt::DashDotLine);
    rect.pen.setJoinStyle(Qt::SvgMiterJoin);
    const QList<AnnotationShape> shapes{vectorShape(AnnotationShape::KindFreehand), rect,
                                        vectorShape(AnnotationShape::KindArrow), textShape(), sticker, mosaic, blur};

    const CanvasAnnotationConversion forward = annotationLayerFromCanvasShapes(shapes, kPage);
    ASSERT_TRUE(forward.succeeded()) << forward.error.toStdString();
    EXPECT_TRUE(forward.pending.isEmpty());
    EXPECT_EQ(forward.failedIndex, -1);
    const AnnotationLayer& layer = *forward.layer;
    EXPECT_EQ(layer.canvasSize, QSizeF(800, 600));
    ASSERT_EQ(layer.objects.size(), shapes.size());
    EXPECT_EQ(layer.objects[0].kind, AnnotationObject::Freehand);
    // Canvas effects 10 and 11 are stored as 1 and 2. The loop below proves that they are mapped
    // back.
    EXPECT_EQ(layer.objects[5].rasterEffect, 1);
    EXPECT_EQ(layer.objects[6].rasterEffect, 2);
    EXPECT_TRUE(layer.objects[4].imageAsset.path.isEmpty());

    // The layer carries no pixels, so the way back takes them from this map, keyed by the same id
    // as the object. Vector and text shapes need no entry.
    QHash<AnnotationId, QImage> decoded;
    for (const AnnotationShape& shape : {sticker, mosaic, blur}) {
        decoded.insert(AnnotationId{{shape.id}}, shape.image);
    }
    const CanvasShapeConversion back = canvasShapesFromAnnotationLayer(layer, kPage, decoded);
    ASSERT_TRUE(back.succeeded()) << back.error.toStdString();
    ASSERT_EQ(back.shapes->size(), shapes.size());
    for (int i = 0; i < shapes.size(); ++i) {
        AnnotationShape expected = shapes[i];
        // The path is the one field allowed to differ. Clearing it in the expected copy lets the
        // whole asset be compared below.
        expected.imageAsset.path.clear();
        const AnnotationShape& actual = back.shapes->at(i);
        EXPECT_EQ(actual.id, expected.id) << i;
        EXPECT_EQ(actual.kind, expected.kind) << i;
        EXPECT_EQ(actual.pen, expected.pen) << i;
        EXPECT_EQ(actual.path, expected.path) << i;
        EXPECT_EQ(actual.start, expected.start) << i;
        EXPECT_EQ(actual.end, expected.end) << i;
        EXPECT_EQ(actual.rect, expected.rect) << i;
        EXPECT_EQ(actual.text, expected.text) << i;
        EXPECT_EQ(actual.font, expected.font) << i;
        EXPECT_EQ(actual.textColor, expected.textColor) << i;
        EXPECT_EQ(actual.fillEnabled, expected.fillEnabled) << i;
        EXPECT_EQ(actual.fillColor, expected.fillColor) << i;
        EXPECT_EQ(actual.imageAsset, expected.imageAsset) << i;
        EXPECT_EQ(actual.image, expected.image) << i;
        EXPECT_EQ(actual.rasterEffect, expected.rasterEffect) << i;
        EXPECT_EQ(actual.rasterStrength, expected.rasterStrength) << i;
    }
}

TEST(AnnotationLayerConversion, NewStickerPixelsTravelAsPendingAndSkipTheStoredCheck)
{
    // Pixels without an asset hash mark a sticker that has not been stored yet. It is accepted,
    // unlike a sticker whose hash is set but whose size disagrees with its pixels.
    AnnotationShape sticker = vectorShape(AnnotationShape::KindSticker);
    sticker.image = pixels(30, 20, Qt::blue);
    sticker.rect = QRectF(5, 5, 30, 20);
    const CanvasAnnotationConversion result =
        annotationLayerFromCanvasShapes({vectorShape(AnnotationShape::KindEllipse), sticker}, kPage);
    ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
    ASSERT_EQ(result.pending.size(), 1);
    // The pending entry is tied to its object by id, which matters because the list skips the
    // ellipse: pending entry 0 belongs to object 1.
    EXPECT_EQ(result.pending[0].id.uuid, sticker.id);
    EXPECT_EQ(result.pending[0].image, sticker.image);
    EXPECT_EQ(result.layer->objects[1].kind, AnnotationObject::Sticker);
    EXPECT_TRUE(result.layer->objects[1].imageAsset.hash.isEmpty());
}

// Each table entry starts from a valid rectangle and breaks one rule, so the message identifies
// the check that refused it.
TEST(AnnotationLayerConversion, RefusesTheFirstShapeTheLayerCannotHoldExactly)
{
    struct Case {
        const char* name;
        std::function<void(AnnotationShape&)> spoil;
        const char* message;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"kind 0", [](AnnotationShape& s) { s.kind = 0; }, "当前标注工具不是可持久化的纯矢量或文字对象"},
        {"tool-only kind", [](AnnotationShape& s) { s.kind = AnnotationShape::KindMosaicArea; },
         "当前标注工具不是可持久化的纯矢量或文字对象"},
        {"null id", [](AnnotationShape& s) { s.id = QUuid(); }, "标注对象缺少稳定 ID"},
        {"rectangle with pixels", [](AnnotationShape& s) { s.image = pixels(4, 4); },
         "贴纸或光栅标注缺少匹配的内容资产与像素"},
        {"rectangle with an asset", [](AnnotationShape& s) { s.imageAsset.hash = kHash; },
         "贴纸或光栅标注缺少匹配的内容资产与像素"},
        {"infinite point", [inf](AnnotationShape& s) { s.end = QPointF(inf, 3); }, "标注对象包含非有限坐标或路径"},
        {"cosmetic pen", [](AnnotationShape& s) { s.pen.setCosmetic(true); }, "标注画笔包含领域模型无法完整表示的样式"},
        {"zero width", [](AnnotationShape& s) { s.pen.setWidthF(0); }, "标注画笔包含领域模型无法完整表示的样式"},
        {"custom dashes", [](AnnotationShape& s) { s.pen.setDashPattern({3.0, 1.0}); },
         "标注画笔包含领域模型无法完整表示的样式"},
        {"gradient brush",
         [](AnnotationShape& s) {
             QLinearGradient gradient(0, 0, 10, 10);
             gradient.setColorAt(0, Qt::red);
             gradient.setColorAt(1, Qt::blue);
             s.pen.setBrush(gradient);
         },
         "标注画笔包含领域模型无法完整表示的样式"},
        {"fill without colour",
         [](AnnotationShape& s) {
             s.fillEnabled = true;
             s.fillColor = QColor();
         },
         "标注画笔包含领域模型无法完整表示的样式"},
    };
    for (const Case& c : cases) {
        AnnotationShape bad = vectorShape(AnnotationShape::KindRect);
        c.spoil(bad);
        // Starts at -2, a value no conversion is expected to report, so an index that was never
        // written cannot pass. The good star in front makes the expected index 1 and rules out a
        // fixed 0.
        int index = -2;
        EXPECT_EQ(forwardError({vectorShape(AnnotationShape::KindStar), bad}, &index), QString::fromUtf8(c.message))
            << c.name;
        EXPECT_EQ(index, 1) << c.name;
    }

    AnnotationShape text = textShape();
    text.text.clear();
    EXPECT_EQ(forwardError({text}), QStringLiteral("文字标注缺少文本、颜色或有效文字框"));

    AnnotationShape twin = vectorShape(AnnotationShape::KindTriangle);
    int index = -2;
    // The same id stands at positions 0 and 2; the later one is reported, since the first is valid
    // when it is reached.
    EXPECT_EQ(forwardError({twin, vectorShape(AnnotationShape::KindRect), twin}, &index),
              QStringLiteral("同一标注层中存在重复的稳定 ID"));
    EXPECT_EQ(index, 2);

    // A default QSize is -1 x -1, and 10 x 0 has only one usable side. The page is at fault here,
    // not the valid shape, so the index stays -1.
    for (const QSize& page : {QSize(0, 0), QSize(), QSize(10, 0)}) {
        const CanvasAnnotationConversion result = annotationLayerFromCanvasShapes({vectorShape(1)}, page);
        EXPECT_EQ(result.failedIndex, -1);
        EXPECT_EQ(result.error, QStringLiteral("页面像素尺寸无效，无法建立标注坐标空间"));
    }
}

TEST(AnnotationLayerConversion, RasterStrengthsAndImageSizesMustFitBothWays)
{
    struct Strength {
        int effect;
        int strength;
        bool ok;
    };
    // Effect 10 accepts 4 to 64 and effect 11 accepts 1 to 8, each tried on both sides of its
    // limits. Effect 12 is tried with 4, which lies in both ranges, so only the effect itself can
    // cause the refusal.
    const Strength strengths[] = {{10, 3, false}, {10, 4, true},  {10, 64, true}, {10, 65, false},
                                  {11, 0, false}, {11, 1, true},  {11, 8, true},  {11, 9, false},
                                  {12, 4, false}};
    for (const Strength& s : strengths) {
        const CanvasAnnotationConversion result = annotationLayerFromCanvasShapes(
            {storedImageShape(AnnotationShape::KindRasterPatch, s.effect, s.strength)}, kPage);
        EXPECT_EQ(result.succeeded(), s.ok) << s.effect << "/" << s.strength;
    }

    // A stored sticker whose decoded pixels do not match the asset's size.
    AnnotationShape sticker = storedImageShape(AnnotationShape::KindSticker);
    sticker.image = pixels(65, 48);
    EXPECT_EQ(forwardError({sticker}), QStringLiteral("贴纸或光栅标注缺少匹配的内容资产与像素"));

    const CanvasAnnotationConversion good =
        annotationLayerFromCanvasShapes({storedImageShape(AnnotationShape::KindSticker)}, kPage);
    ASSERT_TRUE(good.succeeded());
    const AnnotationId id = good.layer->objects[0].id;
    // The way back repeats the size check against the decoded image: 65 pixels are one more than
    // the asset's 64. An image of the wrong size and an absent one give the same message.
    const CanvasShapeConversion wrongSize =
        canvasShapesFromAnnotationLayer(*good.layer, kPage, {{id, pixels(65, 48)}});
    EXPECT_EQ(wrongSize.error, QStringLiteral("贴纸或光栅标注缺少匹配的已解码像素"));
    const CanvasShapeConversion missing = canvasShapesFromAnnotationLayer(*good.layer, kPage, {});
    EXPECT_EQ(missing.error, QStringLiteral("贴纸或光栅标注缺少匹配的已解码像素"));
    EXPECT_EQ(missing.failedIndex, 0);
    EXPECT_FALSE(missing.shapes);
}

TEST(AnnotationLayerConversion, StoredLayersThatCannotBeShownAreRefused)
{
    const CanvasAnnotationConversion forward =
        annotationLayerFromCanvasShapes({vectorShape(AnnotationShape::KindRect), textShape()}, kPage);
    ASSERT_TRUE(forward.succeeded());

    // A layer of the unturned page shown on the turned page.
    const CanvasShapeConversion turned = canvasShapesFromAnnotationLayer(*forward.layer, QSize(600, 800), {});
    EXPECT_EQ(turned.failedIndex, -1);
    EXPECT_EQ(turned.error, QStringLiteral("领域标注画布与当前页面像素尺寸不一致"));

    struct Case {
        const char* name;
        std::function<void(AnnotationObject&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"invalid", [](AnnotationObject& o) { o.strokeColor = QColor(); }, "领域标注对象无效"},
        {"vector with asset", [](AnnotationObject& o) { o.imageAsset.hash = kHash; }, "领域贴纸或光栅标注的资产数据无效"},
        {"custom dash style", [](AnnotationObject& o) { o.penStyle = Qt::CustomDashLine; },
         "领域标注包含无效或不可显示的画笔样式"},
        {"sticker with effect",
         [](AnnotationObject& o) {
             // Hash, size and rectangle are all filled in, which leaves the effect on a sticker as
             // the fault. No decoded pixels are passed either, so the expected message also shows
             // that asset data is judged before pixels are looked up.
             o.kind = AnnotationObject::Sticker;
             o.imageAsset.hash = kHash;
             o.imageAsset.size = QSize(8, 8);
             o.rect = QRectF(0, 0, 8, 8);
             o.rasterEffect = 1;
         },
         "领域贴纸或光栅标注的资产数据无效"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one spoiled property from leaking into the next.
        AnnotationLayer layer = *forward.layer;
        c.spoil(layer.objects[1]);
        const CanvasShapeConversion result = canvasShapesFromAnnotationLayer(layer, kPage, {});
        EXPECT_EQ(result.error, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(result.failedIndex, 1) << c.name;
    }

    AnnotationLayer twins = *forward.layer;
    twins.objects[1].id = twins.objects[0].id;
    // The kinds differ, yet the pair is refused: an id has to be unique across the layer, not just
    // within a kind.
    twins.objects[1].kind = AnnotationObject::Ellipse;
    EXPECT_EQ(canvasShapesFromAnnotationLayer(twins, kPage, {}).error,
              QStringLiteral("同一领域标注层中存在重复的稳定 ID"));
}
