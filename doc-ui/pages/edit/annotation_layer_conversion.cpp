#include "doc-ui/pages/edit/annotation_layer_conversion.h"

#include <cmath>

namespace doc::ui {

namespace {

// Until the workspace stores annotation layers, only empty layers travel
// between the canvas and the workspace; anything drawn is refused whole and
// the canvas is restored, so nothing is shown that is not kept.
const QString kNotStorable = QStringLiteral("编辑工作区暂不支持保存标注");

bool sameSize(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

CanvasAnnotationConversion annotationLayerFromCanvasShapes(const QList<AnnotationShape>& shapes,
                                                           const QSize& pageSize)
{
    CanvasAnnotationConversion result;
    if (!pageSize.isValid() || pageSize.isEmpty()) {
        result.error = QStringLiteral("页面像素尺寸无效，无法建立标注坐标空间");
        return result;
    }
    if (!shapes.isEmpty()) {
        result.failedIndex = 0;
        result.error = kNotStorable;
        return result;
    }
    result.layer = doc::domain::AnnotationLayer{QSizeF(pageSize), {}};
    return result;
}

CanvasShapeConversion canvasShapesFromAnnotationLayer(const doc::domain::AnnotationLayer& layer,
                                                      const QSize& pageSize,
                                                      const QHash<doc::domain::AnnotationId, QImage>&)
{
    CanvasShapeConversion result;
    const double width = layer.canvasSize.width();
    const double height = layer.canvasSize.height();
    if (!pageSize.isValid() || pageSize.isEmpty() || !std::isfinite(width) || !std::isfinite(height) || width <= 0
        || height <= 0 || !sameSize(width, pageSize.width()) || !sameSize(height, pageSize.height())) {
        result.fail(-1, QStringLiteral("领域标注画布与当前页面像素尺寸不一致"));
        return result;
    }
    if (!layer.objects.isEmpty()) {
        result.fail(0, kNotStorable);
        return result;
    }
    result.shapes = QList<AnnotationShape>();
    return result;
}

} // namespace doc::ui
