/*
 * Holds the fixed table that says how tools may be called, and works out the pixel size a call
 * runs at. makeRegistry builds the rows, findToolRegistration looks them up by type, and
 * validateToolInvocation checks a call against the row found. isNormalizedRectInsidePage and
 * previewProxySize do not read the table; they depend on their arguments alone.
 */
#include "doc-imaging/tools/tool_registry.h"

#include <algorithm>
#include <cmath>

namespace doc::imaging {

using doc::domain::ToolExecutorKind;
using doc::domain::ToolSelectionPolicy;
using doc::domain::ToolType;

namespace {

// Scope masks combine the bits 1, 2 and 4: 7 is 1 + 2 + 4, and the batch mask 6 is 2 + 4. A call
// names one bit, which is tested against the row's mask.
constexpr std::uint32_t kAllScopes = 7;
constexpr std::uint32_t kSinglePageOnly = 1;
constexpr std::uint32_t kBatchScopes = 6;
constexpr std::uint32_t kDocumentBatchOnly = 2;

QList<ToolRegistration> makeRegistry()
{
    using P = ToolSelectionPolicy;
    using E = ToolExecutorKind;
    // Takes the fields by position. kind, expected and alternative are all plain ints, so the
    // compiler does not notice a swap, and toolId comes before panelId, the reverse of the struct.
    const auto row = [](ToolType type, const char* toolId, const char* panelId, std::uint32_t scopes,
                        bool preview, int kind, int expected, int alternative, E executor, P selection) {
        ToolRegistration r;
        r.type = type;
        r.panelId = QString::fromLatin1(panelId);
        r.toolId = QString::fromLatin1(toolId);
        r.allowedScopes = scopes;
        r.previewSupported = preview;
        // Must equal what toolParameterKind returns for the tool's record, or
        // validateToolInvocation can accept no call of the tool.
        r.parameterKind = kind;
        r.expectedGeometry = expected;
        r.executor = executor;
        r.selectionPolicy = selection;
        r.alternativeGeometry = alternative;
        return r;
    };
    const int none = kToolGeometryNone;
    const int identity = kToolGeometryIdentity;
    const int transform = kToolGeometryTransform;
    const int grid = kToolGeometryGrid;
    // The type is the lookup key. A tool id may repeat, as SelectionClear and CropInvertFill share
    // tool.selection, and so may a parameter kind, as Resize and BatchUnifiedSize share 2.
    // DocumentUnwarp is the one row with an alternative geometry: it expects a grid and also names
    // identity.
    return {
        row(ToolType::Rotate, "tool.rotate", "rotate-panel", kAllScopes, true, 1, transform, none, E::ImageEngine,
            P::Forbidden),
        row(ToolType::Resize, "tool.resize", "resize-panel", kAllScopes, true, 2, transform, none, E::ImageEngine,
            P::Forbidden),
        row(ToolType::Crop, "tool.crop", "crop-panel", kAllScopes, true, 0, transform, none, E::ImageEngine,
            P::Required),
        row(ToolType::SelectionClear, "tool.selection", "selection-clear", kSinglePageOnly, false, 0, identity,
            none, E::ImageEngine, P::Required),
        row(ToolType::CropInvertFill, "tool.selection", "crop-invert-fill", kSinglePageOnly, false, 0, identity,
            none, E::ImageEngine, P::Required),
        row(ToolType::DocHead, "tool.doc_head", "doc-head-panel", kAllScopes, true, 3, identity, none,
            E::ImageEngine, P::Optional),
        row(ToolType::ColorAdjust, "tool.color_adjust", "color-adjust-panel", kAllScopes, true, 4, identity, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::TextWeight, "tool.text_weight", "text-weight-panel", kAllScopes, true, 5, identity, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::ColorMode, "tool.color_mode", "color-mode-panel", kAllScopes, true, 6, identity, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::DocumentEnhance, "tool.document_enhance", "document-enhance-panel", kAllScopes, true, 7,
            identity, none, E::ImageEngine, P::Forbidden),
        row(ToolType::Ocr, "tool.ocr", "ocr", kSinglePageOnly, false, 0, none, none, E::Recognition, P::Forbidden),
        row(ToolType::DocumentUnwarp, "tool.document_unwarp", "document-unwarp", kAllScopes, true, 0, grid,
            identity, E::ImageEngine, P::Forbidden),
        row(ToolType::Barcode, "tool.barcode", "barcode", kSinglePageOnly, false, 0, none, none, E::Recognition,
            P::Forbidden),
        row(ToolType::RoundCorner, "tool.round_corner", "round-corner", kSinglePageOnly, true, 14, identity, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::Watermark, "tool.watermark", "watermark-panel", kSinglePageOnly, true, 8, identity, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::BatchUnifiedSize, "batch.unified_size", "batch-unified-size", kBatchScopes, true, 2,
            transform, none, E::ImageEngine, P::Forbidden),
        row(ToolType::BatchBlankDetect, "batch.blank_detect", "batch-blank-detect", kDocumentBatchOnly, false, 9,
            none, none, E::Document, P::Forbidden),
        row(ToolType::HoleFill, "tool.hole_fill", "hole-fill", kAllScopes, true, 10, identity, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::RemoveWatermark, "tool.remove_watermark", "remove-watermark", kAllScopes, true, 11, identity,
            none, E::ImageEngine, P::Forbidden),
        row(ToolType::BatchWatermark, "batch.watermark", "watermark", kBatchScopes, true, 8, identity, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::RemoveBorder, "tool.remove_border", "remove-border", kAllScopes, true, 12, transform, none,
            E::ImageEngine, P::Forbidden),
        row(ToolType::Deskew, "tool.deskew_auto", "deskew", kAllScopes, true, 13, transform, none, E::ImageEngine,
            P::Forbidden),
    };
}

// Rounds half away from zero (a proxy side of 12.5 becomes 13), in 64 bits
// so that no product of a side and a scale can overflow before the clamp.
long long roundHalfAway(double v)
{
    return static_cast<long long>(std::round(v));
}

} // namespace

const QList<ToolRegistration>& buildToolRegistry()
{
    // findToolRegistration hands out pointers into this list, so it must stay unmodified;
    // appending a row could move the others.
    static const QList<ToolRegistration> registry = makeRegistry();
    return registry;
}

const ToolRegistration* findToolRegistration(ToolType type)
{
    for (const ToolRegistration& row : buildToolRegistry()) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

bool isNormalizedRectInsidePage(const QRectF& rect)
{
    // The 1e-9 margin admits sums that floating-point rounding pushes just over the edge: x + w of
    // 1.0000000005 passes, 1.00001 does not. clippedPixelRect cuts off such an overhang in the
    // pixel conversion.
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    // Written so that any NaN fails a comparison and makes the answer false.
    return w > 0.0 && h > 0.0 && x >= -1e-9 && x + w <= 1.000000001 && y >= -1e-9 && y + h <= 1.000000001;
}

QSize previewProxySize(const doc::domain::ToolInvocation& invocation, const QSize& sourceSize)
{
    const int w = sourceSize.width();
    const int h = sourceSize.height();
    if (w < 1 || h < 1) {
        return {};
    }
    // The scale is checked even when no preview is asked for, so NaN or 1.5 gives no size in
    // either case.
    const double s = invocation.previewScale;
    if (!std::isfinite(s) || s <= 0.0 || s > 1.0) {
        return {};
    }
    if (s == 1.0 || !invocation.preview) {
        return sourceSize;
    }
    const long long longSide = std::max(w, h);
    // The long side is scaled first and kept at 1 or more: 2480 × 3508 at 0.25 gives t = 877, and
    // the width follows as 877 × 2480 / 3508 = 620.
    const long long t = std::clamp(roundHalfAway(static_cast<double>(longSide) * s), 1LL, longSide);
    if (w < h) {
        const long long newWidth = std::max(1LL, roundHalfAway(static_cast<double>(t) * w / h));
        return QSize(static_cast<int>(newWidth), static_cast<int>(t));
    }
    // The product is formed in double, so no integer division truncates it: 100 × 25 at 0.5 gives
    // t = 50 and 12.5, rounded to 13. A 1000 × 1 source at 0.1 would round to height 0, which the
    // lower bound raises to 1.
    const long long newHeight = std::max(1LL, roundHalfAway(static_cast<double>(t) * h / w));
    return QSize(static_cast<int>(t), static_cast<int>(newHeight));
}

} // namespace doc::imaging
