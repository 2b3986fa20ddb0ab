/*
 * Translates a typed tool invocation into the engine id and loose parameter map that the image
 * engines read. The invocation is validated, its tool type is looked up in a fixed route table,
 * and a visitor over the parameter variant writes the id and the values. The id is then checked
 * against the ids the table allows for that type, so table and encoder have to be changed
 * together. Every failure returns no request and, if the caller asked for it, a message.
 */
#include "doc-imaging/tools/tool_engine_routing.h"

#include "doc-imaging/tools/tool_validation.h"

#include <QColor>
#include <QCoreApplication>
#include <QRectF>

#include <type_traits>

namespace doc::imaging {

using namespace doc::domain;

namespace {

// Lists for each tool type the ids its encoder may produce. Some ids serve two types: "resize"
// also handles the unified batch size and "watermark" the batch watermark. A type without an entry
// is refused by buildImageEngineRequest.
QList<ToolEngineRoute> makeRoutes()
{
    const auto route = [](ToolType type, QStringList ids) { return ToolEngineRoute{type, std::move(ids)}; };
    return {
        route(ToolType::Rotate, {"quick-transform", "rotate-custom", "auto-orient-text"}),
        route(ToolType::Resize, {"resize"}),
        route(ToolType::Crop, {"crop"}),
        route(ToolType::SelectionClear, {"selection-clear"}),
        route(ToolType::CropInvertFill, {"crop-invert-fill"}),
        route(ToolType::DocHead, {"doc-red-head", "doc-green-head", "doc-black-head"}),
        route(ToolType::ColorAdjust, {"color-adjust-combo"}),
        route(ToolType::TextWeight, {"text-weight"}),
        route(ToolType::ColorMode, {"color"}),
        route(ToolType::DocumentEnhance, {"document-enhance"}),
        route(ToolType::DocumentUnwarp, {"document-unwarp"}),
        route(ToolType::RoundCorner, {"round-corner"}),
        route(ToolType::Watermark, {"watermark"}),
        route(ToolType::BatchUnifiedSize, {"resize"}),
        route(ToolType::BatchBlankDetect, {"blank-detect"}),
        route(ToolType::HoleFill, {"hole-fill"}),
        route(ToolType::RemoveWatermark, {"remove-watermark"}),
        route(ToolType::BatchWatermark, {"watermark"}),
        route(ToolType::RemoveBorder, {"remove-border"}),
        route(ToolType::Deskew, {"deskew"}),
    };
}

// These names are the values stored under "commands"; the receiving engine must know the same
// spelling, so renaming one here changes the contract.
QString commandName(QuickTransformCommand command)
{
    switch (command) {
    case QuickTransformCommand::Left90:
        return QStringLiteral("left90");
    case QuickTransformCommand::Right90:
        return QStringLiteral("right90");
    case QuickTransformCommand::Rotate180:
        return QStringLiteral("rotate180");
    case QuickTransformCommand::FlipHorizontal:
        return QStringLiteral("flip-h");
    case QuickTransformCommand::FlipVertical:
        return QStringLiteral("flip-v");
    }
    return QString(QLatin1String(""));
}

QString scaleModeName(ResizeScaleMode mode)
{
    switch (mode) {
    case ResizeScaleMode::Fill:
        return QStringLiteral("fill");
    case ResizeScaleMode::Stretch:
        return QStringLiteral("stretch");
    case ResizeScaleMode::Fit:
        // Fit leaves the switch and shares the final return, so a value outside the enum also ends
        // as "fit". The name helpers for document head, enhancement and watermark layout follow
        // the same pattern.
        break;
    }
    return QStringLiteral("fit");
}

QString docHeadEngine(DocHeadKind kind)
{
    switch (kind) {
    case DocHeadKind::GreenHead:
        return QStringLiteral("doc-green-head");
    case DocHeadKind::BlackHead:
        return QStringLiteral("doc-black-head");
    case DocHeadKind::RedHead:
        break;
    }
    return QStringLiteral("doc-red-head");
}

QString enhanceModeName(DocumentEnhanceMode mode)
{
    switch (mode) {
    case DocumentEnhanceMode::SealOnWhite:
        return QStringLiteral("seal-on-white");
    case DocumentEnhanceMode::Gray:
        return QStringLiteral("gray");
    case DocumentEnhanceMode::BlackWhite:
        return QStringLiteral("bw");
    case DocumentEnhanceMode::Color:
        break;
    }
    return QStringLiteral("color");
}

QString watermarkLayoutName(WatermarkLayout layout)
{
    switch (layout) {
    case WatermarkLayout::Center:
        return QStringLiteral("center");
    case WatermarkLayout::Diagonal:
        return QStringLiteral("diagonal");
    case WatermarkLayout::Header:
        return QStringLiteral("header");
    case WatermarkLayout::Footer:
        return QStringLiteral("footer");
    case WatermarkLayout::TopLeft:
        return QStringLiteral("top-left");
    case WatermarkLayout::TopRight:
        return QStringLiteral("top-right");
    case WatermarkLayout::BottomLeft:
        return QStringLiteral("bottom-left");
    case WatermarkLayout::BottomRight:
        return QStringLiteral("bottom-right");
    case WatermarkLayout::SparseDiagonalRepeat:
        return QStringLiteral("sparse-diagonal-repeat");
    case WatermarkLayout::Tile:
        break;
    }
    return QStringLiteral("tile");
}

// One encoder per parameter record; the no-parameter record depends on the
// tool type.
struct Encoder {
    // Needed besides the record because an empty record does not tell which tool was meant.
    ToolType type;
    // A reference, so the visitor writes straight into the caller's request although the Encoder
    // itself is a temporary.
    ImageEngineRequest& request;

    // An existing value under the same key is replaced. Keys are converted as Latin-1, so they
    // must stay within that character set.
    void set(const char* key, const QVariant& value) { request.params.insert(QString::fromLatin1(key), value); }

    // For tools without settings of their own. A type not listed here leaves the engine id empty,
    // which buildImageEngineRequest later reports as a missing route.
    void operator()(const std::monostate&)
    {
        switch (type) {
        case ToolType::Crop:
            request.engineId = QStringLiteral("crop");
            break;
        case ToolType::SelectionClear:
            request.engineId = QStringLiteral("selection-clear");
            set("fill", QColor(255, 255, 255, 255));
            break;
        case ToolType::CropInvertFill:
            request.engineId = QStringLiteral("crop-invert-fill");
            set("fill", QColor(255, 255, 255, 255));
            break;
        case ToolType::DocumentUnwarp:
            request.engineId = QStringLiteral("document-unwarp");
            break;
        default:
            break;
        }
    }

    void operator()(const RotateToolParameters& p)
    {
        switch (p.mode) {
        case RotateMode::QuickTransform: {
            request.engineId = QStringLiteral("quick-transform");
            QStringList commands;
            // The order is kept, since rotations and flips do not commute: Left90 followed by
            // FlipHorizontal becomes "left90", "flip-h".
            for (QuickTransformCommand command : p.commands) {
                commands << commandName(command);
            }
            set("commands", commands);
            break;
        }
        case RotateMode::CustomAngle:
            request.engineId = QStringLiteral("rotate-custom");
            set("angle", p.angle);
            break;
        // Any remaining mode means automatic orientation, which takes no parameters, so an angle
        // or command list held in the record is dropped.
        default:
            request.engineId = QStringLiteral("auto-orient-text");
            break;
        }
    }

    // Writes "resize" whatever the tool type is; the route table accepts that id for both single
    // and batch resizing.
    void operator()(const ResizeToolParameters& p)
    {
        request.engineId = QStringLiteral("resize");
        set("width", p.targetSize.width());
        set("height", p.targetSize.height());
        set("scaleMode", scaleModeName(p.scaleMode));
        set("quality", p.quality);
    }

    // The kind selects the engine itself and is not sent as a parameter, which is why this tool
    // type has three ids in the route table.
    void operator()(const DocHeadToolParameters& p)
    {
        request.engineId = docHeadEngine(p.kind);
        set("target", p.target);
    }

    void operator()(const ColorAdjustToolParameters& p)
    {
        request.engineId = QStringLiteral("color-adjust-combo");
        set("contrast", p.contrast);
        set("sharpness", p.sharpness);
        set("clarity", p.clarity);
        set("saturation", p.saturation);
    }

    void operator()(const TextWeightToolParameters& p)
    {
        request.engineId = QStringLiteral("text-weight");
        set("factor", p.factor);
    }

    void operator()(const ColorModeToolParameters& p)
    {
        request.engineId = QStringLiteral("color");
        set("mode", p.mode);
    }

    // The mode travels as a name, while the strength and the switches keep their own types.
    void operator()(const DocumentEnhanceToolParameters& p)
    {
        request.engineId = QStringLiteral("document-enhance");
        set("mode", enhanceModeName(p.mode));
        set("strength", p.strength);
        set("despeckle", p.despeckle);
        set("preserveColor", p.preserveColor);
        set("removeBorder", p.removeBorder);
    }

    // The type is fixed to "text", so this path does not produce image watermarks. HexRgb drops
    // the colour's alpha, giving "#ff0000" for any red of full intensity; transparency travels
    // only through "opacity". The layout is stored under "mode".
    void operator()(const WatermarkToolParameters& p)
    {
        request.engineId = QStringLiteral("watermark");
        set("type", QStringLiteral("text"));
        set("text", p.text);
        set("fontFamily", p.fontFamily);
        set("fontSize", p.fontSize);
        set("opacity", p.opacity);
        set("angle", p.angle);
        set("color", p.color.name(QColor::HexRgb));
        set("mode", watermarkLayoutName(p.layout));
    }

    // Sends "strength", the key that the blank detection reads ahead of its alternative
    // sensitivity keys.
    void operator()(const BlankDetectToolParameters& p)
    {
        request.engineId = QStringLiteral("blank-detect");
        set("strength", p.strength);
    }

    void operator()(const HoleFillToolParameters& p)
    {
        request.engineId = QStringLiteral("hole-fill");
        // A radius range in millimetres replaces the other settings: only the two radius keys are
        // written, and the sides and diameters are left out so that the request never carries both
        // descriptions of a hole.
        if (p.radiusRangeMm) {
            set("holeMinRadiusMm", p.radiusRangeMm->minMm);
            set("holeMaxRadiusMm", p.radiusRangeMm->maxMm);
            return;
        }
        set("left", p.left);
        set("right", p.right);
        set("top", p.top);
        set("bottom", p.bottom);
        set("minDiameter", p.minDiameter);
        set("maxDiameter", p.maxDiameter);
    }

    // The engine clamps this value to 1..100 when it reads it, so the request may hold a number
    // outside that range.
    void operator()(const RemoveWatermarkToolParameters& p)
    {
        request.engineId = QStringLiteral("remove-watermark");
        set("strength", p.strength);
    }

    // The key must match the one applyRemoveBorderTool reads; under another name the engine would
    // fall back to its default of 5.0.
    void operator()(const RemoveBorderToolParameters& p)
    {
        request.engineId = QStringLiteral("remove-border");
        set("sensitivity", p.sensitivity);
    }

    void operator()(const DeskewToolParameters& p)
    {
        request.engineId = QStringLiteral("deskew");
        set("maxAngle", p.maxAngle);
        set("minConfidence", p.minConfidence);
    }

    void operator()(const RoundCornerToolParameters& p)
    {
        request.engineId = QStringLiteral("round-corner");
        set("radius", p.radius);
    }
};

// The returned pointer refers to an element of the static table and stays valid after the call.
// The first match wins, so a second entry for the same type would have no effect; further ids
// belong in the existing entry.
const ToolEngineRoute* findRoute(ToolType type)
{
    for (const ToolEngineRoute& route : buildToolEngineRoutes()) {
        if (route.type == type) {
            return &route;
        }
    }
    return nullptr;
}

} // namespace

const QList<ToolEngineRoute>& buildToolEngineRoutes()
{
    // Built on the first call and shared afterwards. Initialisation of a local static is
    // thread-safe, and nothing may modify the list, because findRoute hands out pointers into it.
    static const QList<ToolEngineRoute> routes = makeRoutes();
    return routes;
}

void encodeToolParameters(const ToolInvocation& invocation, ImageEngineRequest& request)
{
    // std::visit throws on a variant that lost its value through an exception. Returning early
    // leaves the request untouched, with an empty engine id.
    if (invocation.parameters.valueless_by_exception()) {
        return;
    }
    std::visit(Encoder{invocation.type, request}, invocation.parameters);
}

std::optional<ImageEngineRequest> buildImageEngineRequest(const ToolInvocation& invocation, QString* error)
{
    // Clears a message from an earlier call, so text found after this call belongs to this call.
    if (error && !error->isNull()) {
        *error = QString();
    }
    // Comes first, so that the encoder works only on accepted values and the caller gets the
    // validator's more specific message.
    const ToolValidationResult validation = validateToolInvocation(invocation);
    if (!validation.ok()) {
        if (error) {
            *error = validation.message;
        }
        return std::nullopt;
    }
    const ToolEngineRoute* route = findRoute(invocation.type);
    // A valid invocation can still end here: recognition and document tools are run by other
    // controllers and have no entry in the table.
    if (!route) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-imaging/tools/tool_engine_routing",
                                                 "该工具由识别或文档控制器执行，不进入图像引擎");
        }
        return std::nullopt;
    }
    ImageEngineRequest request;
    encodeToolParameters(invocation, request);
    if (!request.engineId.isEmpty()) {
        // Added for whichever tool carries a selection, after encoding, so it would replace a
        // "selection" value set by an encoder.
        if (invocation.selection) {
            request.params.insert(QStringLiteral("selection"), *invocation.selection);
        }
        // Only these two tools receive the preview scale; for others the preview flag leaves the
        // request unchanged.
        if (invocation.preview
            && (invocation.type == ToolType::ColorAdjust || invocation.type == ToolType::TextWeight)) {
            request.params.insert(QStringLiteral("_previewScale"), invocation.previewScale);
        }
        // Catches a record that does not belong to the tool type: resize parameters under Crop
        // would encode as "resize", which is not among Crop's ids, and the request is refused
        // instead of running the wrong engine.
        if (route->engineIds.contains(request.engineId, Qt::CaseSensitive)) {
            return request;
        }
    }
    // Reached with an empty engine id as well as with one the route does not list.
    if (error) {
        *error = QCoreApplication::translate("Quillo::doc-imaging/tools/tool_engine_routing",
                                             "强类型工具没有匹配的图像引擎路由");
    }
    return std::nullopt;
}

} // namespace doc::imaging
