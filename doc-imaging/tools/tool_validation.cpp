/*
 * Decides whether a tool call may run and gives the first reason found against it.
 * validateToolInvocation finds the registry row of the tool, tests scope, preview, scale and
 * parameter kind, then passes the parameters to validateToolParameters, which picks the check
 * overload for the record held, and looks at the selection last. The order matters: later tests
 * rely on earlier ones, and a call with several faults reports just the first. No state is kept
 * between calls.
 */
#include "doc-imaging/tools/tool_validation.h"

#include "doc-imaging/tools/tool_registry.h"

#include <QCoreApplication>

#include <cmath>
#include <type_traits>

namespace doc::imaging {

using namespace doc::domain;

namespace {

ToolValidationResult fail(ToolValidationCode code, const QString& message)
{
    return {code, message};
}

ToolValidationResult invalidValue(const QString& message)
{
    return fail(ToolValidationCode::InvalidValue, message);
}

// Both bounds are inclusive. They must be written in the value's own type: an int value with
// double bounds would match neither overload better and would not compile.
bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// NaN fails every comparison, so it is never in range.
bool inRange(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// An enum can hold a number that has no enumerator, for example after a cast from an integer, so
// enums are checked by number here and in the checks below. A new enumerator past the end needs
// the upper bound raised.
bool isKnownCommand(QuickTransformCommand command)
{
    return inRange(static_cast<int>(command), 0, 4);
}

ToolValidationResult check(const std::monostate&)
{
    return {};
}

ToolValidationResult check(const RotateToolParameters& p)
{
    const int mode = static_cast<int>(p.mode);
    if (!inRange(mode, 0, 2)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "旋转模式未注册"));
    }
    // An empty command list fails in QuickTransform mode alone; the other modes do not need one.
    if (p.mode == RotateMode::QuickTransform && p.commands.isEmpty()) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "快捷旋转至少需要一个命令"));
    }
    // Runs in every mode, so an unknown command fails the call even where the mode is not
    // QuickTransform.
    for (QuickTransformCommand command : p.commands) {
        if (!isKnownCommand(command)) {
            return invalidValue(
                QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "快捷旋转命令未注册"));
        }
    }
    // The angle counts in CustomAngle mode alone, so a NaN left in it does not fail the other
    // modes.
    if (p.mode == RotateMode::CustomAngle && !inRange(p.angle, -180.0, 180.0)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation",
                                                        "自定义旋转角度必须位于 -180 到 180 度"));
    }
    return {};
}

ToolValidationResult check(const ResizeToolParameters& p)
{
    // Each side is bounded by itself and the area is not limited here, so 20000 × 20000 passes.
    if (!inRange(p.targetSize.width(), 1, 20000) || !inRange(p.targetSize.height(), 1, 20000)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "目标图像尺寸无效"));
    }
    if (!inRange(static_cast<int>(p.scaleMode), 0, 2)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "缩放模式未注册"));
    }
    if (!inRange(p.quality, 1, 100)) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "缩放质量必须位于 1 到 100"));
    }
    return {};
}

ToolValidationResult check(const DocHeadToolParameters& p)
{
    if (!inRange(static_cast<int>(p.kind), 0, 2)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "公文标题类型未注册"));
    }
    if (!p.target.isValid()) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "公文标题目标颜色无效"));
    }
    return {};
}

ToolValidationResult check(const ColorAdjustToolParameters& p)
{
    if (!inRange(p.contrast, -100, 100) || !inRange(p.sharpness, -100, 100) || !inRange(p.clarity, -100, 100)
        || !inRange(p.saturation, -100, 100)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation",
                                                        "色彩调节值必须位于 -100 到 100"));
    }
    return {};
}

ToolValidationResult check(const TextWeightToolParameters& p)
{
    if (!inRange(p.factor, -100, 100)) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "文字粗细必须位于 -100 到 100"));
    }
    return {};
}

ToolValidationResult check(const ColorModeToolParameters& p)
{
    if (!inRange(p.mode, 0, 10)) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "色彩模式超出已注册范围"));
    }
    return {};
}

ToolValidationResult check(const DocumentEnhanceToolParameters& p)
{
    // The three limits share one message, so the reply does not tell which value was out of range.
    if (!inRange(static_cast<int>(p.mode), 0, 3) || !inRange(p.strength, 0, 100) || !inRange(p.despeckle, 0, 2)) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "文档增强参数超出有效范围"));
    }
    return {};
}

ToolValidationResult check(const WatermarkToolParameters& p)
{
    // trimmed() makes a text or font name of spaces alone count as empty. An opacity of 0 is
    // accepted.
    const bool valid = !p.text.trimmed().isEmpty() && !p.fontFamily.trimmed().isEmpty()
        && inRange(p.fontSize, 1, 1000) && inRange(p.opacity, 0, 100) && inRange(p.angle, -180.0, 180.0)
        && p.color.isValid() && inRange(static_cast<int>(p.layout), 0, 9);
    if (!valid) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "文字水印参数无效"));
    }
    return {};
}

ToolValidationResult check(const BlankDetectToolParameters& p)
{
    if (!inRange(p.strength, -50, 50)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation",
                                                        "空白页删除强度必须位于 -50 到 50"));
    }
    return {};
}

ToolValidationResult check(const HoleFillToolParameters& p)
{
    // A radius range, when present, replaces the other settings: edges and diameters are then not
    // looked at.
    if (p.radiusRangeMm) {
        const HoleFillRadiusRange& range = *p.radiusRangeMm;
        // The chain 1.0 ≤ min ≤ max ≤ 100.0 bounds both ends: 5 to 5 passes, while 5 to 4 and 0.5
        // to 10 fail.
        if (!(std::isfinite(range.minMm) && std::isfinite(range.maxMm) && range.minMm >= 1.0
              && range.minMm <= range.maxMm && range.maxMm <= 100.0)) {
            return invalidValue(
                QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "孔洞填充半径范围无效"));
        }
        return {};
    }
    // Without a radius range, at least one edge must be chosen. The maximum needs no lower bound
    // of its own, since it may not be below the minimum, which is at least 1.
    const bool anyEdge = p.left || p.right || p.top || p.bottom;
    if (!anyEdge || p.minDiameter < 1 || p.minDiameter > p.maxDiameter || p.maxDiameter > 10000) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "孔洞检测区域或孔径范围无效"));
    }
    return {};
}

ToolValidationResult check(const RemoveWatermarkToolParameters& p)
{
    if (!inRange(p.strength, 0, 100)) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "去水印强度必须位于 0 到 100"));
    }
    return {};
}

ToolValidationResult check(const RemoveBorderToolParameters& p)
{
    // Zero is excluded, which the inclusive inRange cannot express, so the comparison is written
    // out.
    if (!(std::isfinite(p.sensitivity) && p.sensitivity > 0.0 && p.sensitivity <= 100.0)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "去黑边灵敏度无效"));
    }
    return {};
}

ToolValidationResult check(const DeskewToolParameters& p)
{
    // Open at zero as well: 0.0 fails and 45.0 passes. The confidence tested next includes both
    // its ends.
    const bool angleOk = std::isfinite(p.maxAngle) && p.maxAngle > 0.0 && p.maxAngle <= 45.0;
    if (!angleOk || !inRange(p.minConfidence, 0.0, 1.0)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "自动纠偏参数无效"));
    }
    return {};
}

ToolValidationResult check(const RoundCornerToolParameters& p)
{
    if (!inRange(p.radius, 1, 1000)) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "圆角半径无效"));
    }
    return {};
}

bool isSingleScopeBit(ToolScope scope)
{
    // The allowed-scope test is a bit mask, so a combination must be refused before it: 3 & 1 is
    // non-zero, and a call for scopes 1 and 2 together would pass for a tool that allows 1 alone.
    const auto bits = static_cast<std::uint32_t>(scope);
    return bits == 1 || bits == 2 || bits == 4;
}

} // namespace

ToolValidationResult validateToolParameters(const ToolParameters& parameters)
{
    // std::visit throws on a valueless variant, so that state is turned into an ordinary result
    // first.
    if (parameters.valueless_by_exception()) {
        return invalidValue(
            QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "工具参数类型与注册声明不一致"));
    }
    // Overload resolution picks the check by record type, so a record type added to the variant
    // needs a check of its own.
    return std::visit([](const auto& record) { return check(record); }, parameters);
}

ToolValidationResult validateToolInvocation(const ToolInvocation& invocation)
{
    const ToolRegistration* registration = findToolRegistration(invocation.type);
    if (!registration) {
        return fail(ToolValidationCode::NotRegistered,
                    QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "工具未注册"));
    }
    if (!isSingleScopeBit(invocation.scope)) {
        return fail(ToolValidationCode::ScopeRejected,
                    QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation",
                                                "工具调用必须指定唯一且已注册的执行范围"));
    }
    // Barcode, for example, allows mask 1, so a call with scope 2 gives 1 & 2 = 0 and is refused.
    if ((registration->allowedScopes & static_cast<std::uint32_t>(invocation.scope)) == 0) {
        return fail(ToolValidationCode::ScopeRejected,
                    QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation",
                                                "工具不支持当前单页或批量范围"));
    }
    if (invocation.preview && !registration->previewSupported) {
        return fail(ToolValidationCode::PreviewUnsupported,
                    QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "工具不支持预览"));
    }
    const double scale = invocation.previewScale;
    // A call that is not a preview must carry exactly 1.0. The bounds match previewProxySize, so a
    // scale accepted here does not make it return an empty size.
    const bool scaleOk = std::isfinite(scale) && scale > 0.0 && scale <= 1.0 && (invocation.preview || scale == 1.0);
    if (!scaleOk) {
        return invalidValue(QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "预览缩放比例无效"));
    }
    // A valueless variant has no kind; it can never match a registration.
    if (invocation.parameters.valueless_by_exception()
        || toolParameterKind(invocation.parameters) != registration->parameterKind) {
        return fail(ToolValidationCode::ParameterKindMismatch,
                    QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation",
                                                "工具参数类型与注册声明不一致"));
    }
    // The kind test comes first because these ranges cover just the record held, whichever tool is
    // called; a valid resize record would otherwise pass on a rotate call.
    const ToolValidationResult parameters = validateToolParameters(invocation.parameters);
    if (!parameters.ok()) {
        return parameters;
    }
    if (invocation.selection) {
        // A malformed rectangle is reported before the policy is looked at, even for a tool that
        // forbids selections.
        if (!isNormalizedRectInsidePage(*invocation.selection)) {
            return fail(ToolValidationCode::SelectionRejected,
                        QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation",
                                                    "选区必须是页面内有效的归一化矩形"));
        }
        if (registration->selectionPolicy == ToolSelectionPolicy::Forbidden) {
            return fail(ToolValidationCode::SelectionRejected,
                        QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "该工具不接受选区"));
        }
    } else if (registration->selectionPolicy == ToolSelectionPolicy::Required) {
        // Without a selection, Optional and Forbidden both pass; Required alone fails.
        return fail(ToolValidationCode::SelectionRejected,
                    QCoreApplication::translate("Quillo::doc-imaging/tools/tool_validation", "该工具必须提供选区"));
    }
    return {};
}

} // namespace doc::imaging
