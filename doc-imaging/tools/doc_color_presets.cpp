/*
 * Reads the colour presets from the embedded JSON once and answers lookups by dotted key. The
 * typed accessors all go through presetValue and supply their own fallback, so an absent resource
 * or entry still gives usable values. They take the preset object as a parameter and can therefore
 * run on any JSON object.
 */
#include "doc-imaging/tools/doc_color_presets.h"

#include "resources/resources.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringList>

namespace doc::imaging {

namespace {

QJsonObject loadDocColorPresets()
{
    // The presets live in the programs' resource bundle; make sure it is
    // registered even when this library is linked into a test or tool.
    doc::resources::ensureResourcesLinked();
    QFile file(QStringLiteral(":/presets/doc_color.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

// The fallback covers values that are not strings, including null and undefined. A string that is
// no colour name or hex code is not replaced and gives an invalid QColor.
QColor presetColor(const QJsonObject& presets, const QString& key, const QString& fallback)
{
    return QColor(presetValue(presets, key).toString(fallback));
}

} // namespace

const QJsonObject& docColorPresets()
{
    // Initialised on the first call, which C++ makes thread-safe; a failed load is kept as an
    // empty object and not retried.
    static const QJsonObject presets = loadDocColorPresets();
    return presets;
}

QJsonValue presetValue(const QJsonObject& presets, const QString& dottedKey)
{
    QJsonValue current(presets);
    const QStringList parts = dottedKey.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // With "redHead" absent, the first step yields undefined and the second stops here with
        // null; the typed accessors treat both alike.
        if (!current.isObject()) {
            return QJsonValue(QJsonValue::Null);
        }
        current = current.toObject().value(part);
    }
    return current;
}

QColor redHeadTargetColor(const QJsonObject& presets)
{
    return presetColor(presets, QStringLiteral("redHead.targetHex"), QStringLiteral("#C8161D"));
}

QColor greenHeadTargetColor(const QJsonObject& presets)
{
    return presetColor(presets, QStringLiteral("greenHead.targetHex"), QStringLiteral("#117A3D"));
}

QColor sealRedTargetColor(const QJsonObject& presets)
{
    return presetColor(presets, QStringLiteral("sealRed.targetHex"), QStringLiteral("#B7181E"));
}

ColorAdjustRange colorAdjustRangePreset(const QJsonObject& presets, const QString& name)
{
    // Each member falls back on its own, so an entry holding just "max": 50 gives -100, 50 and 0.
    // A fractional number also takes the fallback, because toInt accepts whole numbers only.
    const QJsonObject range = presetValue(presets, QStringLiteral("colorAdjust.") + name).toObject();
    return {range.value(QStringLiteral("min")).toInt(-100), range.value(QStringLiteral("max")).toInt(100),
            range.value(QStringLiteral("default")).toInt(0)};
}

ColorAdjustRange contrastPreset(const QJsonObject& presets)
{
    return colorAdjustRangePreset(presets, QStringLiteral("contrast"));
}

ColorAdjustRange sharpnessPreset(const QJsonObject& presets)
{
    return colorAdjustRangePreset(presets, QStringLiteral("sharpness"));
}

ColorAdjustRange textWeightPreset(const QJsonObject& presets)
{
    return colorAdjustRangePreset(presets, QStringLiteral("textWeight"));
}

double colorReplaceDeltaEDefault(const QJsonObject& presets)
{
    return presetValue(presets, QStringLiteral("colorReplace.deltaEDefault")).toDouble(12.0);
}

} // namespace doc::imaging
