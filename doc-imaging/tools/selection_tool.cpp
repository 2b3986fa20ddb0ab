/*
 * Runs a selection operation named by an engine id: it turns the selection parameter into a pixel
 * rectangle for this image, reads the extra parameter the operation needs, and calls the matching
 * SelectionOps method. A null image, an unknown id or an unusable selection ends in a null image
 * before anything is painted.
 */
#include "doc-imaging/tools/selection_tool.h"

#include "doc-imaging/tools/selection_ops.h"
#include "doc-imaging/tools/tool_parameters.h"

namespace doc::imaging {

bool isSelectionTool(const QString& engineId)
{
    return engineId == QLatin1String("selection-clear") || engineId == QLatin1String("selection-mask")
        || engineId == QLatin1String("selection-copy") || engineId == QLatin1String("selection-mosaic")
        || engineId == QLatin1String("crop-invert-fill") || engineId == QLatin1String("crop-invert-cut");
}

QImage applySelectionTool(const QString& engineId, const QImage& image, const QVariantMap& params)
{
    if (image.isNull() || !isSelectionTool(engineId)) {
        return {};
    }
    // A non-finite or absurd selection is refused here rather than rounded
    // into an arbitrary rectangle.
    const QRect rect = readPixelSelection(params, image.size());
    if (rect.isEmpty()) {
        return {};
    }
    const QColor white(255, 255, 255, 255);
    SelectionOps ops;
    if (engineId == QLatin1String("selection-clear")) {
        return ops.clearSelection(image, rect, readColorParameter(params, QStringLiteral("fill"), white));
    }
    if (engineId == QLatin1String("selection-mask")) {
        return ops.maskSelection(image, rect, readColorParameter(params, QStringLiteral("color"), QColor(0, 0, 0, 255)));
    }
    if (engineId == QLatin1String("selection-copy")) {
        return ops.copySelection(image, rect);
    }
    if (engineId == QLatin1String("selection-mosaic")) {
        // A value that is not a number reads as 0, which mosaicSelection raises to its minimum of
        // 2.
        return ops.mosaicSelection(image, rect, params.value(QStringLiteral("blockSize"), 12).toInt());
    }
    if (engineId == QLatin1String("crop-invert-fill")) {
        return ops.fillOutsideSelection(image, rect, readColorParameter(params, QStringLiteral("fill"), white));
    }
    // Only "crop-invert-cut" is left at this point. A new id added to isSelectionTool needs its
    // own branch above, or it would silently crop.
    return ops.cutOutsideSelection(image, rect);
}

} // namespace doc::imaging
