/*
 * Maps an engine id and its parameter map to one ColorOptimizer call. The public functions turn
 * away null images and foreign ids with a null image, then run adjust inside guardedToolCall. The
 * ids are listed twice, in isColorAdjustTool and in the branches of adjust, and the two lists have
 * to stay in step.
 */
#include "doc-imaging/tools/color_adjust_tool.h"

#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/tools/tool_guard.h"

namespace doc::imaging {

namespace {

// A missing key and a value that does not convert both read as 0.
int intValue(const QVariantMap& params, const char* key)
{
    return params.value(QString::fromLatin1(key), 0).toInt();
}

// Only a missing key gives 1.0; a value that is present but not numeric converts to 0.0.
double previewScale(const QVariantMap& params)
{
    return params.value(QStringLiteral("_previewScale"), 1.0).toDouble();
}

QImage adjust(const QString& engineId, const QImage& image, const QVariantMap& params, QString* message)
{
    const ColorOptimizer optimizer;
    if (engineId == QLatin1String("color")) {
        const int mode = intValue(params, "mode");
        // Values outside the enumeration are not colour modes: unchanged.
        if (mode < ColorOptimizer::FullColor || mode > ColorOptimizer::AutoOptimize) {
            return image.copy();
        }
        // The range check above has to come before this cast. Only this branch passes message on;
        // the other engines leave it untouched.
        return optimizer.optimize(image, static_cast<ColorOptimizer::ColorMode>(mode), QString(), message);
    }
    if (engineId == QLatin1String("contrast")) {
        return optimizer.adjustContrast(image, intValue(params, "factor"));
    }
    if (engineId == QLatin1String("sharpness")) {
        return optimizer.adjustSharpness(image, intValue(params, "factor"));
    }
    if (engineId == QLatin1String("clarity")) {
        return optimizer.adjustClarity(image, intValue(params, "factor"));
    }
    if (engineId == QLatin1String("saturation")) {
        return optimizer.adjustSaturation(image, intValue(params, "factor"));
    }
    if (engineId == QLatin1String("color-adjust-combo")) {
        return optimizer.applyAdjustCombo(image, intValue(params, "contrast"), intValue(params, "sharpness"),
                                          intValue(params, "clarity"), intValue(params, "saturation"),
                                          previewScale(params));
    }
    // No id is compared here: isColorAdjustTool has let only "text-weight" get this far. An id
    // added there without a branch above would end up as a text weight change.
    return optimizer.adjustTextWeight(image, intValue(params, "factor"), previewScale(params));
}

} // namespace

bool isColorAdjustTool(const QString& engineId)
{
    return engineId == QLatin1String("color") || engineId == QLatin1String("contrast")
        || engineId == QLatin1String("sharpness") || engineId == QLatin1String("clarity")
        || engineId == QLatin1String("saturation") || engineId == QLatin1String("color-adjust-combo")
        || engineId == QLatin1String("text-weight");
}

QImage applyColorAdjustTool(const QString& engineId, const QImage& image, const QVariantMap& params)
{
    return applyColorAdjustTool(engineId, image, params, nullptr);
}

QImage applyColorAdjustTool(const QString& engineId, const QImage& image, const QVariantMap& params,
                            QString* message)
{
    if (image.isNull() || !isColorAdjustTool(engineId)) {
        return {};
    }
    // The lambda captures by reference, so its arguments must outlive the guarded call.
    return detail::guardedToolCall(nullptr, [&] { return adjust(engineId, image, params, message); });
}

} // namespace doc::imaging
