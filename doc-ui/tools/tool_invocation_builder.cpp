/*
 * Turns the loose option map of a tool panel into a typed tool request, or into a translated
 * reason for refusing it. buildToolInvocation passes the map to buildForPanel, which picks one
 * builder by panel id; the builder checks the engine id and options and returns a Built holding
 * either parameters or a failure text. buildBatchToolInvocation uses the same path and then runs
 * the imaging validator on the result. Values out of range are refused, not clamped, and the
 * builders share no changeable state.
 */
#include "doc-ui/tools/tool_invocation_builder.h"

#include "doc-imaging/tools/tool_registry.h"
#include "doc-imaging/tools/tool_validation.h"
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"

#include <QColor>
#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace doc::ui {

namespace {

using namespace doc::domain;

// Must equal the context written out in each QT_TRANSLATE_NOOP below. The macro needs a literal
// for text extraction, and a differing context would make the lookup fall back to the Chinese
// source text.
const char* const kContext = "Quillo::doc-ui/tools/tool_invocation_builder";

// Translates at the moment of the call, so the static source texts can be passed around
// untranslated and still follow the installed language.
QString text(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

// The panels report loose QVariant values; each read converts the way
// QVariant does and counts a failed conversion as a missing value.
bool hasOption(const QVariantMap& options, const QString& key)
{
    // Looks at the key alone: a value that will not convert still counts as present here and has
    // to be caught by the read that follows.
    return options.contains(key);
}

// Both bounds are allowed values. On failure out keeps its old value, so a caller must not use it
// without checking the result.
bool readBoundedInt(const QVariantMap& options, const QString& key, int min, int max, int& out)
{
    const auto found = options.constFind(key);
    if (found == options.constEnd()) {
        return false;
    }
    bool ok = false;
    const int value = found->toInt(&ok);
    if (!ok || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

bool readBoundedDouble(const QVariantMap& options, const QString& key, double min, double max, double& out)
{
    const auto found = options.constFind(key);
    if (found == options.constEnd()) {
        return false;
    }
    bool ok = false;
    const double value = found->toDouble(&ok);
    // The finiteness test is needed for NaN, which compares false with both bounds and would
    // otherwise pass as in range.
    if (!ok || !std::isfinite(value) || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// Shared range for the adjustments that run both ways from a neutral 0.
bool readPercentAdjust(const QVariantMap& options, const QString& key, int& out)
{
    return readBoundedInt(options, key, -100, 100, out);
}

bool readScaleMode(const QVariantMap& options, ResizeScaleMode& out)
{
    // An absent key reads as an empty string and ends in the refusal below. The match is exact, so
    // "Fit" is refused as well.
    const QString mode = options.value(QStringLiteral("scaleMode")).toString();
    if (mode == QLatin1String("fit")) {
        out = ResizeScaleMode::Fit;
    } else if (mode == QLatin1String("fill")) {
        out = ResizeScaleMode::Fill;
    } else if (mode == QLatin1String("stretch")) {
        out = ResizeScaleMode::Stretch;
    } else {
        return false;
    }
    return true;
}

std::optional<WatermarkLayout> parseWatermarkLayout(const QString& layout)
{
    // The position in this table becomes the enum value, "tile" being 0 and "diagonal" 2. The
    // order must therefore follow WatermarkLayout, and a new layout has to be added at the
    // matching place in both.
    static const char* const kLayouts[] = {"tile",     "center",    "diagonal",    "header",       "footer",
                                           "top-left", "top-right", "bottom-left", "bottom-right", "sparse-diagonal-repeat"};
    for (int i = 0; i < static_cast<int>(std::size(kLayouts)); ++i) {
        if (layout == QLatin1String(kLayouts[i])) {
            return static_cast<WatermarkLayout>(i);
        }
    }
    return std::nullopt;
}

// A colour value, a value that converts to one, or failing both its text.
QColor colourOption(const QVariant& value)
{
    QColor colour;
    if (value.canConvert<QColor>()) {
        colour = value.value<QColor>();
    }
    // Also reached when the conversion was possible but gave no valid colour. The result may still
    // be invalid, and buildDocHead checks for that.
    if (!colour.isValid()) {
        colour = QColor::fromString(value.toString());
    }
    return colour;
}

// One panel's outcome: parameters and a selection, or the refusal.
struct Built {
    // A placeholder until made() sets it; after a failure it says nothing about the tool.
    ToolType type = ToolType::Rotate;
    ToolParameters parameters;
    // Filled by buildCrop alone; the other tools leave it empty.
    std::optional<QRectF> selection;
    // Null means success. Otherwise it points to a static source text, which buildToolInvocation
    // translates, so nothing has to be freed.
    const char* failure = nullptr;
};

// Type and parameters keep their defaults here, so the caller has to test failure before reading
// them.
Built fail(const char* message)
{
    Built built;
    built.failure = message;
    return built;
}

// Tools without settings, such as crop and unwarp, leave the parameters at their default. A
// selection is not set here and has to be added afterwards.
Built made(ToolType type, ToolParameters parameters = {})
{
    Built built;
    built.type = type;
    built.parameters = std::move(parameters);
    return built;
}

Built buildCrop(const QString& engine, const QVariantMap& options)
{
    // An absent or unsuitable value gives a null rectangle, which the check below has to refuse. A
    // wrong engine id shares the same message.
    const QRectF selection = options.value(QStringLiteral("selection")).toRectF();
    if (engine != QLatin1String("crop") || !doc::imaging::isNormalizedRectInsidePage(selection)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "请设置有效的裁剪区域"));
    }
    Built built = made(ToolType::Crop);
    built.selection = selection;
    return built;
}

// The engine id selects one of three modes, and each reads its own option: a command list, an
// angle, or nothing. Options that belong to another mode are ignored.
Built buildRotate(const QString& engine, const QVariantMap& options)
{
    RotateToolParameters parameters;
    if (engine == QLatin1String("quick-transform")) {
        const QStringList commands = options.value(QStringLiteral("commands")).toStringList();
        if (commands.isEmpty()) {
            return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "请先选择旋转或翻转操作"));
        }
        // The index is cast to QuickTransformCommand, so the order must follow that enum: "left90"
        // is 0 and "flip-h" is 3.
        static const char* const kCommands[] = {"left90", "right90", "rotate180", "flip-h", "flip-v"};
        for (const QString& command : commands) {
            int index = -1;
            for (int i = 0; i < static_cast<int>(std::size(kCommands)); ++i) {
                if (command == QLatin1String(kCommands[i])) {
                    index = i;
                    break;
                }
            }
            // One unknown command refuses the whole list, so a sequence is never carried out in
            // part.
            if (index < 0) {
                return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "旋转弹窗返回了未注册的快捷操作"));
            }
            // Order and repeats are kept as given: "left90", "flip-h" becomes 0, 3. Turning and
            // flipping in another order would give a different picture.
            parameters.commands.append(static_cast<QuickTransformCommand>(index));
        }
        parameters.mode = RotateMode::QuickTransform;
    } else if (engine == QLatin1String("rotate-custom")) {
        // Both ends of the range are accepted, and so is 0. An absent angle is an error and does
        // not stand for 0.
        if (!readBoundedDouble(options, QStringLiteral("angle"), -180.0, 180.0, parameters.angle)) {
            return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "自定义旋转角度缺失或超出范围"));
        }
        parameters.mode = RotateMode::CustomAngle;
    } else if (engine == QLatin1String("auto-orient-text")) {
        parameters.mode = RotateMode::AutoOrientText;
    } else {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "旋转弹窗返回了未注册的工具类型"));
    }
    return made(ToolType::Rotate, parameters);
}

// Serves the single page resize and the batch unified size. The flag changes the messages, the
// resulting tool type and where the quality comes from.
Built buildResize(const QString& engine, const QVariantMap& options, bool unified)
{
    if (engine != QLatin1String("resize")) {
        return fail(unified ? QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "统一规格弹窗返回了未注册的工具类型")
                            : QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "尺寸调整弹窗返回了未注册的工具类型"));
    }
    int width = 0;
    int height = 0;
    ResizeToolParameters parameters;
    // Each step runs only if the ones before it succeeded, and a single message covers them all. A
    // width of 0 or 20001 is refused.
    bool ok = readBoundedInt(options, QStringLiteral("width"), 1, 20000, width)
              && readBoundedInt(options, QStringLiteral("height"), 1, 20000, height);
    if (unified) {
        // Unified sizes always encode at the panel's standard quality.
        parameters.quality = 72;
    } else {
        ok = ok && readBoundedInt(options, QStringLiteral("quality"), 1, 100, parameters.quality);
    }
    // Needed in both variants; there is no default scale mode.
    ok = ok && readScaleMode(options, parameters.scaleMode);
    if (!ok) {
        return fail(unified ? QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "统一规格的尺寸或缩放模式无效")
                            : QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "尺寸、质量参数缺失或超出范围"));
    }
    // Built after the check, because width and height may still be 0 when a read has failed.
    parameters.targetSize = QSize(width, height);
    return made(unified ? ToolType::BatchUnifiedSize : ToolType::Resize, parameters);
}

Built buildBlankDetect(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("blank-detect")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "空白页检测弹窗返回了未注册的工具类型"));
    }
    BlankDetectToolParameters parameters;
    // The strength is centred on 0 and runs to 50 either way, half the span of the percent
    // adjustments.
    if (!readBoundedInt(options, QStringLiteral("strength"), -50, 50, parameters.strength)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "空白页删除强度缺失或超出范围"));
    }
    return made(ToolType::BatchBlankDetect, parameters);
}

// The engine id decides the kind of heading, while the target colour is a separate option. Any of
// the three kinds can therefore be combined with any valid colour.
Built buildDocHead(const QString& engine, const QVariantMap& options)
{
    DocHeadToolParameters parameters;
    if (engine == QLatin1String("doc-red-head")) {
        parameters.kind = DocHeadKind::RedHead;
    } else if (engine == QLatin1String("doc-green-head")) {
        parameters.kind = DocHeadKind::GreenHead;
    } else if (engine == QLatin1String("doc-black-head")) {
        parameters.kind = DocHeadKind::BlackHead;
    } else {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "红/绿头弹窗返回了未注册的工具类型"));
    }
    // Checked apart from validity so that an absent colour and an unreadable one get different
    // messages.
    if (!hasOption(options, QStringLiteral("target"))) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "红/绿头目标颜色缺失"));
    }
    parameters.target = colourOption(options.value(QStringLiteral("target")));
    if (!parameters.target.isValid()) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "红/绿头目标颜色无效"));
    }
    return made(ToolType::DocHead, parameters);
}

Built buildColorAdjust(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("color-adjust-combo")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "颜色调整弹窗返回了未注册的工具类型"));
    }
    ColorAdjustToolParameters parameters;
    // The panel has to send all four values. An absent one is refused and not taken as 0, so "no
    // change" has to be stated as 0.
    if (!readPercentAdjust(options, QStringLiteral("contrast"), parameters.contrast)
        || !readPercentAdjust(options, QStringLiteral("sharpness"), parameters.sharpness)
        || !readPercentAdjust(options, QStringLiteral("clarity"), parameters.clarity)
        || !readPercentAdjust(options, QStringLiteral("saturation"), parameters.saturation)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "颜色调整参数缺失或超出 -100 到 100"));
    }
    return made(ToolType::ColorAdjust, parameters);
}

// Takes a single factor from -100 to 100, and refuses when it is absent.
Built buildTextWeight(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("text-weight")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文字粗细弹窗返回了未注册的工具类型"));
    }
    TextWeightToolParameters parameters;
    if (!readPercentAdjust(options, QStringLiteral("factor"), parameters.factor)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文字粗细参数缺失或超出 -100 到 100"));
    }
    return made(ToolType::TextWeight, parameters);
}

Built buildColorMode(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("color")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "色彩模式弹窗返回了未注册的工具类型"));
    }
    // Separates an absent mode from a bad one. A value that is no number passes this test and gets
    // the range message below.
    if (!hasOption(options, QStringLiteral("mode"))) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "色彩模式参数缺失"));
    }
    ColorModeToolParameters parameters;
    // Accepts the eleven values 0 to 10 and passes the number on without mapping it to a name.
    if (!readBoundedInt(options, QStringLiteral("mode"), 0, 10, parameters.mode)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "色彩模式参数超出已注册范围"));
    }
    return made(ToolType::ColorMode, parameters);
}

Built buildDocumentEnhance(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("document-enhance")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文档增强弹窗返回了未注册的工具类型"));
    }
    // Presence is checked up front because preserveColor is read with toBool(), which gives false
    // for an absent key and could not report it.
    for (const char* key : {"mode", "strength", "despeckle", "preserveColor"}) {
        if (!hasOption(options, QLatin1String(key))) {
            return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文档增强参数不完整"));
        }
    }
    DocumentEnhanceToolParameters parameters;
    // Spaces around the name and its case are forgiven here, so " BW " is read as "bw". The scale
    // mode and watermark layout names have to match exactly.
    const QString mode = options.value(QStringLiteral("mode")).toString().trimmed().toLower();
    if (mode == QLatin1String("color")) {
        parameters.mode = DocumentEnhanceMode::Color;
    } else if (mode == QLatin1String("seal-on-white")) {
        parameters.mode = DocumentEnhanceMode::SealOnWhite;
    } else if (mode == QLatin1String("gray")) {
        parameters.mode = DocumentEnhanceMode::Gray;
    } else if (mode == QLatin1String("bw")) {
        parameters.mode = DocumentEnhanceMode::BlackWhite;
    } else {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文档增强模式未注册"));
    }
    // Strength runs from 0 to 100, while despeckle is a level of 0, 1 or 2; both share one
    // message.
    if (!readBoundedInt(options, QStringLiteral("strength"), 0, 100, parameters.strength)
        || !readBoundedInt(options, QStringLiteral("despeckle"), 0, 2, parameters.despeckle)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文档增强强度或去斑参数超出范围"));
    }
    parameters.preserveColor = options.value(QStringLiteral("preserveColor")).toBool();
    // Fixed to false whatever the panel sends; border removal has its own panel and builder.
    parameters.removeBorder = false;
    return made(ToolType::DocumentEnhance, parameters);
}

Built buildRoundCorner(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("round-corner")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "去圆角弹窗返回了未注册的工具类型"));
    }
    RoundCornerToolParameters parameters;
    // The smallest radius is 1, so a corner of no size is refused and does not become a step
    // without effect.
    if (!readBoundedInt(options, QStringLiteral("radius"), 1, 1000, parameters.radius)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "去圆角半径缺失或超出范围"));
    }
    return made(ToolType::RoundCorner, parameters);
}

// Both watermark panels check the same options; the batch flag changes the resulting tool type and
// nothing else.
Built buildWatermark(const QString& engine, const QVariantMap& options, bool batch)
{
    // A watermark of any other type is refused before its options are read.
    if (engine != QLatin1String("watermark") || options.value(QStringLiteral("type")).toString() != QLatin1String("text")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "当前只支持已注册的文字水印参数"));
    }
    WatermarkToolParameters parameters;
    parameters.text = options.value(QStringLiteral("text")).toString();
    parameters.fontFamily = options.value(QStringLiteral("fontFamily")).toString();
    if (!readBoundedInt(options, QStringLiteral("fontSize"), 1, 1000, parameters.fontSize)
        || !readBoundedInt(options, QStringLiteral("opacity"), 0, 100, parameters.opacity)
        || !readBoundedDouble(options, QStringLiteral("angle"), -180.0, 180.0, parameters.angle)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文字水印字号、不透明度或角度无效"));
    }
    // Read in its text form, unlike the heading colour, which may also arrive as a colour value.
    // Unreadable text gives an invalid colour, caught below.
    parameters.color = QColor::fromString(options.value(QStringLiteral("color")).toString());
    const std::optional<WatermarkLayout> layout = parseWatermarkLayout(options.value(QStringLiteral("mode")).toString());
    // Trimming is used for the emptiness test only. A text of blanks is refused, but " A " is
    // stored with its blanks.
    if (parameters.text.trimmed().isEmpty() || parameters.fontFamily.trimmed().isEmpty() || !parameters.color.isValid()
        || !layout) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "文字水印内容、字体、颜色或布局无效"));
    }
    // The check above has already returned if there was no layout, so the dereference always has a
    // value.
    parameters.layout = *layout;
    return made(batch ? ToolType::BatchWatermark : ToolType::Watermark, parameters);
}

// Accepts two forms of input: a radius range in millimetres, or page sides with a diameter range.
// The radius form returns early and leaves the side fields at their defaults.
Built buildHoleFill(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("hole-fill")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "孔洞填充弹窗返回了未注册的工具类型"));
    }
    HoleFillToolParameters parameters;
    // Either key alone selects the radius form, and then both are required: a map with just the
    // minimum is refused and does not fall back to the sides. Equal limits are allowed, so 3 to 3
    // passes.
    if (hasOption(options, QStringLiteral("holeMinRadiusMm")) || hasOption(options, QStringLiteral("holeMaxRadiusMm"))) {
        HoleFillRadiusRange range;
        if (!readBoundedDouble(options, QStringLiteral("holeMinRadiusMm"), 1.0, 100.0, range.minMm)
            || !readBoundedDouble(options, QStringLiteral("holeMaxRadiusMm"), 1.0, 100.0, range.maxMm)
            || range.minMm > range.maxMm) {
            return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "孔洞填充半径范围无效"));
        }
        parameters.radiusRangeMm = range;
        return made(ToolType::HoleFill, parameters);
    }
    // The sides are read with toBool(), which would turn an absent key into false, so their
    // presence is tested first.
    for (const char* key : {"left", "right", "top", "bottom"}) {
        if (!hasOption(options, QLatin1String(key))) {
            return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "孔洞填充检测区域参数不完整"));
        }
    }
    parameters.left = options.value(QStringLiteral("left")).toBool();
    parameters.right = options.value(QStringLiteral("right")).toBool();
    parameters.top = options.value(QStringLiteral("top")).toBool();
    parameters.bottom = options.value(QStringLiteral("bottom")).toBool();
    // The minimum read first becomes the lower bound for the maximum, so the order of the two
    // reads matters. 8 and 60 pass; 50 and 40 fail because 40 is below 50.
    const bool diameters = readBoundedInt(options, QStringLiteral("minDiameter"), 1, 10000, parameters.minDiameter)
                           && readBoundedInt(options, QStringLiteral("maxDiameter"), parameters.minDiameter, 10000,
                                             parameters.maxDiameter);
    // With no side chosen there would be no area to search, so at least one has to be true.
    if (!diameters || !(parameters.left || parameters.right || parameters.top || parameters.bottom)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "孔洞填充检测区域或孔径范围无效"));
    }
    return made(ToolType::HoleFill, parameters);
}

Built buildRemoveWatermark(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("remove-watermark")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "去水印弹窗返回了未注册的工具类型"));
    }
    RemoveWatermarkToolParameters parameters;
    // A strength of 0 is accepted; an absent one is not.
    if (!readBoundedInt(options, QStringLiteral("strength"), 0, 100, parameters.strength)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "去水印强度缺失或超出范围"));
    }
    return made(ToolType::RemoveWatermark, parameters);
}

Built buildRemoveBorder(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("remove-border")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "去黑边弹窗返回了未注册的工具类型"));
    }
    RemoveBorderToolParameters parameters;
    // The lower limit of 0.01 keeps zero and negative sensitivities out.
    if (!readBoundedDouble(options, QStringLiteral("sensitivity"), 0.01, 100.0, parameters.sensitivity)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "去黑边灵敏度缺失或超出范围"));
    }
    return made(ToolType::RemoveBorder, parameters);
}

// This tool has no settings, so the engine id is the only thing to check and the options are not
// even passed in.
Built buildDocumentUnwarp(const QString& engine)
{
    if (engine != QLatin1String("document-unwarp")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "自动展平弹窗返回了未注册的工具类型"));
    }
    return made(ToolType::DocumentUnwarp);
}

Built buildDeskew(const QString& engine, const QVariantMap& options)
{
    if (engine != QLatin1String("deskew")) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "自动纠偏弹窗返回了未注册的工具类型"));
    }
    DeskewToolParameters parameters;
    // The angle limit has to be above zero and at most 45, while the confidence is a fraction and
    // may be exactly 0 or 1.
    if (!readBoundedDouble(options, QStringLiteral("maxAngle"), 0.01, 45.0, parameters.maxAngle)
        || !readBoundedDouble(options, QStringLiteral("minConfidence"), 0.0, 1.0, parameters.minConfidence)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "自动纠偏角度或置信度参数无效"));
    }
    return made(ToolType::Deskew, parameters);
}

// Matches the panel id exactly and hands on to one builder. A new panel needs a branch here, or it
// ends in the refusal at the bottom.
Built buildForPanel(const QString& panel, const QString& engine, const QVariantMap& options)
{
    if (panel == QLatin1String("crop-panel")) {
        return buildCrop(engine, options);
    }
    if (panel == QLatin1String("rotate-panel")) {
        return buildRotate(engine, options);
    }
    if (panel == QLatin1String("resize-panel")) {
        return buildResize(engine, options, false);
    }
    if (panel == QLatin1String("batch-unified-size")) {
        return buildResize(engine, options, true);
    }
    if (panel == QLatin1String("batch-blank-detect")) {
        return buildBlankDetect(engine, options);
    }
    if (panel == QLatin1String("doc-head-panel")) {
        return buildDocHead(engine, options);
    }
    if (panel == QLatin1String("color-adjust-panel")) {
        return buildColorAdjust(engine, options);
    }
    if (panel == QLatin1String("text-weight-panel")) {
        return buildTextWeight(engine, options);
    }
    if (panel == QLatin1String("color-mode-panel")) {
        return buildColorMode(engine, options);
    }
    if (panel == QLatin1String("document-enhance-panel")) {
        return buildDocumentEnhance(engine, options);
    }
    if (panel == QLatin1String("round-corner")) {
        return buildRoundCorner(engine, options);
    }
    // Two panel ids share this builder. "watermark" is the batch tool, "watermark-panel" the one
    // for a single page.
    if (panel == QLatin1String("watermark-panel") || panel == QLatin1String("watermark")) {
        return buildWatermark(engine, options, panel == QLatin1String("watermark"));
    }
    if (panel == QLatin1String("hole-fill")) {
        return buildHoleFill(engine, options);
    }
    if (panel == QLatin1String("remove-watermark")) {
        return buildRemoveWatermark(engine, options);
    }
    if (panel == QLatin1String("remove-border")) {
        return buildRemoveBorder(engine, options);
    }
    if (panel == QLatin1String("document-unwarp")) {
        return buildDocumentUnwarp(engine);
    }
    if (panel == QLatin1String("deskew")) {
        return buildDeskew(engine, options);
    }
    // Reached by unknown ids and also by "ocr" and "barcode", which the sidebar lists but which
    // have no typed builder here.
    return fail(QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_invocation_builder", "当前图像工具尚未接入类型化工作区"));
}

} // namespace

// Returns the request, or nothing together with the translated reason in error. The error pointer
// may be null if the caller does not need the text.
std::optional<ImageToolRequest> buildToolInvocation(const QString& panelId, const QString& engineToolId,
                                                    const QVariantMap& options, const ImageToolBinding& binding,
                                                    QString* error)
{
    // Cleared first so that a text from an earlier call does not survive a success.
    if (error) {
        error->clear();
    }
    Built built = buildForPanel(panelId, engineToolId, options);
    // Has to be tested before anything else in built is used, since a failure carries default
    // values there.
    if (built.failure) {
        if (error) {
            *error = text(built.failure);
        }
        return std::nullopt;
    }
    ImageToolRequest request;
    request.binding = binding;
    request.toolType = built.type;
    request.parameters = std::move(built.parameters);
    request.selection = built.selection;
    // The title comes from the panel id and not from the tool type, so the label follows the panel
    // the user opened.
    request.label = imageToolTitle(panelId);
    request.previewScale = 1.0;
    return request;
}

// Takes the options by value, so the defaults added below do not reach the caller's map.
std::optional<ToolInvocation> buildBatchToolInvocation(const QString& panelId, const QString& engineToolId,
                                                       QVariantMap options, int scope, QString* error)
{
    // Fills in defaults only when hole filling runs on a batch with no options at all: left and
    // right sides, diameters 8 to 60. A map with even one entry gets none and is checked as it
    // stands.
    if (scope == static_cast<int>(ToolScope::DocumentBatch) && panelId == QLatin1String("hole-fill")
        && options.isEmpty()) {
        options.insert(QStringLiteral("left"), true);
        options.insert(QStringLiteral("right"), true);
        options.insert(QStringLiteral("top"), false);
        options.insert(QStringLiteral("bottom"), false);
        options.insert(QStringLiteral("minDiameter"), 8);
        options.insert(QStringLiteral("maxDiameter"), 60);
    }
    // A batch is tied to no open page, so an empty binding is passed and not copied into the
    // invocation. On refusal error already holds the translated text.
    const std::optional<ImageToolRequest> request =
        buildToolInvocation(panelId, engineToolId, options, ImageToolBinding{}, error);
    if (!request) {
        return std::nullopt;
    }
    ToolInvocation invocation;
    invocation.type = request->toolType;
    invocation.scope = static_cast<ToolScope>(scope);
    invocation.parameters = request->parameters;
    invocation.selection = request->selection;
    // A batch run is the real thing and not a preview, so it works at full scale.
    invocation.preview = false;
    invocation.previewScale = 1.0;
    // A second check on top of the option checks. It sees the finished invocation, scope included,
    // which the builders know nothing about.
    const doc::imaging::ToolValidationResult verdict = doc::imaging::validateToolInvocation(invocation);
    // The validator's message is handed over as it is, without passing through text().
    if (!verdict.ok()) {
        if (error) {
            *error = verdict.message;
        }
        return std::nullopt;
    }
    return invocation;
}

} // namespace doc::ui
