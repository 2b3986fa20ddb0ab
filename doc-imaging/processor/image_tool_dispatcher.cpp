/*
 * Finds the engine for a tool identifier by scanning a constant table of function pairs from the
 * top, and runs the first one that accepts it inside a guard.
 */
#include "doc-imaging/processor/image_tool_dispatcher.h"

#include "doc-imaging/tools/auto_orient_tool.h"
#include "doc-imaging/tools/color_adjust_tool.h"
#include "doc-imaging/tools/corner_hole_tool.h"
#include "doc-imaging/tools/doc_color_ops.h"
#include "doc-imaging/tools/document_enhance_tool.h"
#include "doc-imaging/tools/page_utility_tool.h"
#include "doc-imaging/tools/scan_cleanup_tool.h"
#include "doc-imaging/tools/selection_tool.h"
#include "doc-imaging/tools/tool_guard.h"
#include "doc-imaging/tools/transform_tool.h"
#include "doc-imaging/tools/watermark_tool.h"

namespace doc::imaging {

namespace {

struct EngineFamily {
    bool (*claims)(const QString&);
    QImage (*apply)(const QString&, const QImage&, const QVariantMap&);
};

// Order matters if two families accept the same identifier: the upper row runs and the lower one
// is not asked.
constexpr EngineFamily kFamilies[] = {
    {isTransformTool, applyTransformTool},
    {isScanCleanupTool, applyScanCleanupTool},
    {isSelectionTool, applySelectionTool},
    {isColorAdjustTool, applyColorAdjustTool},
    {isAutoOrientTool, applyAutoOrientTool},
    {isDocColorTool, applyDocColorTool},
    {isDocumentEnhanceTool, applyDocumentEnhanceTool},
    {isPageUtilityTool, applyPageUtilityTool},
    {isWatermarkTool, applyWatermarkTool},
    {isCornerHoleTool, applyCornerHoleTool},
};

} // namespace

QImage dispatchImageTool(const QString& engineId, const QImage& image, const QVariantMap& params)
{
    // Tested before the scan, so no apply function is entered from here with a null image.
    if (image.isNull()) {
        return {};
    }
    for (const EngineFamily& family : kFamilies) {
        if (family.claims(engineId)) {
            // The claim is final: a null result is returned as it is, and later families get no
            // try.
            return detail::guardedToolCall(nullptr, [&] { return family.apply(engineId, image, params); });
        }
    }
    return {};
}

} // namespace doc::imaging
