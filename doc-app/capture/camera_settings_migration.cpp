#include "doc-app/capture/camera_settings_migration.h"

#include "doc-app/capture/capture_types.h"
#include "doc-domain/config/app_config.h"

namespace {

void removeKeys(AppConfig& config, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        config.setCaptureValue(QString::fromLatin1(key), QVariant());
    }
}

} // namespace

void migrateCameraSettings(AppConfig& config)
{
    const auto value = [&config](const char* key, const QVariant& fallback) {
        return config.captureValue(QString::fromLatin1(key), fallback);
    };
    const auto store = [&config](const char* key, const QVariant& v) {
        config.setCaptureValue(QString::fromLatin1(key), v);
    };

    // Each version's step falls through to the later ones; only the last one
    // writes the version.
    const int version = value("camera/settingsVersion", 0).toInt();
    if (version <= 3) {
        removeKeys(config, {"camera/flat/autoComplete", "camera/book/autoComplete"});
    }
    if (version <= 4) {
        removeKeys(config, {"camera/flat/autoOrient", "camera/region/autoOrient", "camera/original/autoOrient"});
    }
    if (version <= 8) {
        store("camera/region/multiTarget", false);
    }
    if (version <= 9) {
        // The gap was kept in pixels at 200 DPI.
        const int gapPx = value("camera/duplex/gapPx", 48).toInt();
        store("camera/duplex/outputPpi", 300);
        store("camera/duplex/gapMm", gapPx * 25.4 / 200.0);
        store("camera/duplex/cornerWhitespace", true);
    }
    if (version <= 11) {
        store("camera/duplex/certificateScalePercent", 100);
        store("camera/settingsVersion", 12);
    }

    // Finger removal used to be off unless finger cots were chosen; bare
    // fingers became the default once, keeping a finger-cot choice.
    if (!value("camera/book/cleanupDefaultsV1", false).toBool()) {
        if (value("camera/book/fingerRemoval", 0).toInt() != 2) {
            store("camera/book/fingerRemoval", 1);
        }
        store("camera/book/cleanupDefaultsV1", true);
    }
    // Straightening became opt-in once; saving the document options marks
    // this done too, so a later choice stays.
    if (!value("camera/document/geometryDefaultsV2", false).toBool()) {
        store("camera/document/straighten", false);
        store("camera/document/geometryDefaultsV2", true);
    }
}

int storedCaptureMode(const QVariant& value)
{
    constexpr int fallback = int(CaptureMode::Document);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        if (ok) {
            return isValidCaptureMode(number) ? number : fallback;
        }
        // The names older versions stored; anything else was their ID card mode.
        if (text == QLatin1String("book")) {
            return int(CaptureMode::Book);
        }
        if (text == QLatin1String("duplex") || text == QLatin1String("id_card")) {
            return int(CaptureMode::Duplex);
        }
        if (text == QLatin1String("region")) {
            return int(CaptureMode::Region);
        }
        if (text == QLatin1String("original")) {
            return int(CaptureMode::Original);
        }
        if (text == QLatin1String("document")) {
            return fallback;
        }
        return int(CaptureMode::IdCard);
    }
    const int number = value.toInt();
    return isValidCaptureMode(number) ? number : fallback;
}
