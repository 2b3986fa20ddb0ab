/*
 * Runs the camera settings migration against the application's shared configuration and compares
 * the stored keys before and after. The configuration is a singleton that outlives a case, so the
 * first test empties the listed keys, writes a starting state, migrates, applies what the user
 * changed, and migrates again. Expected states are built by layering small maps over one another.
 * The second test calls a conversion with no stored state and checks which mode number comes out.
 */
#include "doc-app/capture/camera_settings_migration.h"

#include "doc-app/capture/capture_types.h"
#include "doc-domain/config/app_config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Stored = std::map<std::string, QVariant>;

// Every key the migration reads or writes; each case starts with none of them.
const char* const kKeys[] = {
    "camera/settingsVersion",          "camera/flat/autoComplete",           "camera/book/autoComplete",
    "camera/flat/autoOrient",          "camera/region/autoOrient",           "camera/original/autoOrient",
    "camera/region/multiTarget",       "camera/duplex/gapPx",                "camera/duplex/outputPpi",
    "camera/duplex/gapMm",             "camera/duplex/cornerWhitespace",     "camera/duplex/certificateScalePercent",
    "camera/book/fingerRemoval",       "camera/book/cleanupDefaultsV1",      "camera/document/straighten",
    "camera/document/geometryDefaultsV2",
};

// Reads back the keys in kKeys and leaves out those without a valid value, so a removed key and
// one that was never written look the same. A key missing from kKeys would be neither cleared nor
// compared.
Stored storedKeys()
{
    Stored stored;
    for (const char* key : kKeys) {
        const QVariant value = AppConfig::instance().captureValue(QString::fromLatin1(key));
        if (value.isValid()) {
            stored[key] = value;
        }
    }
    return stored;
}

void store(const Stored& values)
{
    for (const auto& [key, value] : values) {
        AppConfig::instance().setCaptureValue(QString::fromStdString(key), value);
    }
}

// The map iterates in key order, so equal contents give equal text whatever order they were
// written in. The text shows true and 1 differently but loses other type differences, such as the
// number 3 against the string 3.
std::string describe(const Stored& stored)
{
    std::string text;
    for (const auto& [key, value] : stored) {
        text += key + "=" + value.toString().toStdString() + " ";
    }
    return text;
}

// What a start with nothing stored leaves behind.
Stored firstStart()
{
    // The gap is 48 pixels at 200 per inch: 48 * 25.4 / 200 = 6.096 mm.
    return {
        {"camera/settingsVersion", 12},
        {"camera/region/multiTarget", false},
        {"camera/duplex/outputPpi", 300},
        {"camera/duplex/gapMm", 48 * 25.4 / 200.0},
        {"camera/duplex/cornerWhitespace", true},
        {"camera/duplex/certificateScalePercent", 100},
        {"camera/book/fingerRemoval", 1},
        {"camera/book/cleanupDefaultsV1", true},
        {"camera/document/straighten", false},
        {"camera/document/geometryDefaultsV2", true},
    };
}

// Takes its first argument by value, so shared base maps stay unchanged. On a key present in both,
// the change wins; an invalid QVariant as the change marks the key as absent in an expected state.
Stored with(Stored stored, const Stored& changes)
{
    for (const auto& [key, value] : changes) {
        stored[key] = value;
    }
    return stored;
}

TEST(CameraSettingsMigration, StoredSettingsBeforeAndAfterAStart)
{
    // The two bases isolate the two halves of the migration. Version 12 without markers leaves
    // just the one-time defaults to run; markers without a version leave just the version steps.
    const Stored migratedChain = {{"camera/settingsVersion", 12}};
    const Stored markersSet = {{"camera/book/cleanupDefaultsV1", true}, {"camera/document/geometryDefaultsV2", true}};
    struct Case {
        const char* what;
        Stored before;
        // Written by the user between this start and the next one.
        Stored userChoice;
        // Full expected contents, not a list of differences: an extra key fails the case as well
        // as a missing one.
        Stored after;
    };
    // For version 9, the 60 pixel gap becomes 60 * 25.4 / 200 = 7.62 mm, and gapPx itself stays
    // stored. For version 10, the chosen 250 ppi survives and no gap is written. For version 3,
    // multiTarget goes from true to false, while the book and document values stay absent because
    // their markers are already set.
    const Case cases[] = {
        {"nothing stored", {}, {}, firstStart()},
        {"finger removal off before the change becomes bare fingers",
         with(migratedChain, {{"camera/book/fingerRemoval", 0}, {"camera/document/straighten", true}}), {},
         with(migratedChain,
              {{"camera/book/fingerRemoval", 1}, {"camera/book/cleanupDefaultsV1", true},
               {"camera/document/straighten", false}, {"camera/document/geometryDefaultsV2", true}})},
        {"finger cots survive the change",
         with(migratedChain, {{"camera/book/fingerRemoval", 2}}), {},
         with(migratedChain,
              {{"camera/book/fingerRemoval", 2}, {"camera/book/cleanupDefaultsV1", true},
               {"camera/document/straighten", false}, {"camera/document/geometryDefaultsV2", true}})},
        {"already migrated",
         with(with(migratedChain, markersSet),
              {{"camera/book/fingerRemoval", 0}, {"camera/document/straighten", true}, {"camera/duplex/outputPpi", 400}}),
         {},
         with(with(migratedChain, markersSet),
              {{"camera/book/fingerRemoval", 0}, {"camera/document/straighten", true}, {"camera/duplex/outputPpi", 400}})},
        {"the user's own choice after the first start stays", {},
         {{"camera/book/fingerRemoval", 0}, {"camera/document/straighten", true}},
         with(firstStart(), {{"camera/book/fingerRemoval", 0}, {"camera/document/straighten", true}})},
        {"version 10 only sets the card scale",
         with(markersSet, {{"camera/settingsVersion", 10}, {"camera/duplex/outputPpi", 250}}), {},
         with(markersSet,
              {{"camera/settingsVersion", 12}, {"camera/duplex/outputPpi", 250},
               {"camera/duplex/certificateScalePercent", 100}})},
        {"version 9 converts the pixel gap",
         with(markersSet, {{"camera/settingsVersion", 9}, {"camera/duplex/gapPx", 60}}), {},
         with(markersSet,
              {{"camera/settingsVersion", 12}, {"camera/duplex/gapPx", 60}, {"camera/duplex/outputPpi", 300},
               {"camera/duplex/gapMm", 7.62}, {"camera/duplex/cornerWhitespace", true},
               {"camera/duplex/certificateScalePercent", 100}})},
        {"options that no longer exist are removed",
         with(markersSet, {{"camera/settingsVersion", 3}, {"camera/flat/autoComplete", true},
                           {"camera/region/autoOrient", true}, {"camera/region/multiTarget", true}}),
         {},
         with(with(firstStart(), markersSet), {{"camera/book/fingerRemoval", QVariant()},
                                               {"camera/document/straighten", QVariant()}})},
    };
    for (const Case& c : cases) {
        for (const char* key : kKeys) {
            // An invalid value stands for an unset key. Without this reset, markers and version
            // left by the previous case would make the migration skip its steps.
            AppConfig::instance().setCaptureValue(QString::fromLatin1(key), QVariant());
        }
        store(c.before);
        migrateCameraSettings(AppConfig::instance());
        store(c.userChoice);
        // The second run stands for the next start. It must leave the user's values alone, and
        // where the user changed nothing it must not alter what the first run stored.
        migrateCameraSettings(AppConfig::instance());

        Stored expected;
        for (const auto& [key, value] : c.after) {
            if (value.isValid()) {
                expected[key] = value;
            }
        }
        const Stored actual = storedKeys();
        // Compares the whole set of keys at once and prints both states on failure; the loop below
        // then looks at the values with their types.
        EXPECT_EQ(describe(actual), describe(expected)) << c.what;
        for (const auto& [key, value] : expected) {
            const auto found = actual.find(key);
            if (found == actual.end()) {
                // A missing key has already failed the text comparison above, so there is no value
                // left to check.
                continue;
            }
            if (value.typeId() == QMetaType::Double) {
                EXPECT_NEAR(found->second.toDouble(), value.toDouble(), 1e-9) << c.what << ": " << key;
            } else {
                EXPECT_EQ(found->second, value) << c.what << ": " << key;
            }
        }
    }
}

TEST(CameraSettingsMigration, StoredCaptureModesIncludingOlderNames)
{
    // Numbers and numeric strings share one range check: 0 to 5 are kept, while 9, -1 and the
    // string 7 fall back to 5. An unknown name falls back to 0 instead, so the two fallbacks must
    // not be merged.
    const std::pair<QVariant, int> cases[] = {
        {2, 2},
        {0, 0},
        {9, 5},
        {-1, 5},
        {QStringLiteral("3"), 3},
        {QStringLiteral("7"), 5},
        {QStringLiteral("book"), 1},
        {QStringLiteral("duplex"), 2},
        {QStringLiteral("id_card"), 2},
        {QStringLiteral("region"), 3},
        {QStringLiteral("original"), 4},
        {QStringLiteral("document"), 5},
        // Names compare exactly; an unknown one meant the ID card mode.
        {QStringLiteral("flat"), 0},
        {QStringLiteral("Book"), 0},
        {QString(), 0},
    };
    for (const auto& [stored, mode] : cases) {
        // The type name in the message tells the number 3 from the string 3, which print alike.
        EXPECT_EQ(storedCaptureMode(stored), mode) << stored.toString().toStdString() << " " << stored.typeName();
    }
}

} // namespace
