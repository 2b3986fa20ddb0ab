#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace doc::imaging {

// Slider range of one colour adjustment.
struct ColorAdjustRange {
    int min = -100;
    int max = 100;
    int defaultValue = 0;
};

// The document colour presets compiled in as ":/presets/doc_color.json",
// loaded once per process; an empty object when the resource is missing or
// is not a JSON object, so every accessor then falls back to its default.
const QJsonObject& docColorPresets();

// The value at a dotted key ("redHead.targetHex"); empty parts are skipped,
// a step through a non-object gives a null value, a missing member an
// undefined one, and a key without parts the whole object.
QJsonValue presetValue(const QJsonObject& presets, const QString& dottedKey);

QColor redHeadTargetColor(const QJsonObject& presets);
QColor greenHeadTargetColor(const QJsonObject& presets);
QColor sealRedTargetColor(const QJsonObject& presets);

ColorAdjustRange colorAdjustRangePreset(const QJsonObject& presets, const QString& name);
ColorAdjustRange contrastPreset(const QJsonObject& presets);
ColorAdjustRange sharpnessPreset(const QJsonObject& presets);
ColorAdjustRange textWeightPreset(const QJsonObject& presets);

double colorReplaceDeltaEDefault(const QJsonObject& presets);

} // namespace doc::imaging
