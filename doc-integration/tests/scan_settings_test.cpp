/*
 * Checks the pure conversions around scan settings: text keys to enum values and back, the
 * normalisation of a whole settings record, and the scan sources derived from a scanner's
 * capabilities. No device is involved, and unknown or out-of-range input is expected to end in a
 * defined default.
 */
#include "doc-integration/scanner/scan_settings.h"

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;

// "auto" and "auto_optimize" are separate modes, so a key has to match as a whole. "Color" is no
// key for a mode and gives None, just as an empty key does.
TEST(ScanSettings, KeysParseExactlyAfterTrimmingAndCase)
{
    EXPECT_EQ(captureColorModeFromKey(QStringLiteral("  AUTO ")), CaptureColorMode::SmartEnhance);
    EXPECT_EQ(captureColorModeFromKey(QStringLiteral("AUTO_OPTIMIZE")), CaptureColorMode::AutoOptimize);
    EXPECT_EQ(captureColorModeFromKey(QStringLiteral("Color")), CaptureColorMode::None);
    EXPECT_EQ(captureColorModeFromKey(QString()), CaptureColorMode::None);
    // A number outside the enum, as a cast from stored data could produce, still maps to a valid
    // key.
    EXPECT_EQ(captureColorModeKey(static_cast<CaptureColorMode>(12)), QStringLiteral("none"));
    EXPECT_FALSE(captureColorModeNeedsColorScan(CaptureColorMode::AutoOptimize));
    EXPECT_FALSE(captureColorModeNeedsColorScan(CaptureColorMode::None));
    EXPECT_TRUE(captureColorModeNeedsColorScan(CaptureColorMode::Seal));

    // Several spellings share a source. "flatbed glass" contains a known key but is not equal to
    // one, so it falls back to Auto.
    const struct {
        const char* text;
        ScannerScanSource source;
    } sources[] = {
        {"Platen", ScannerScanSource::Flatbed},     {" ADF ", ScannerScanSource::AdfFront},
        {"Both", ScannerScanSource::AdfDuplex},     {"rear", ScannerScanSource::AdfBack},
        {"auto", ScannerScanSource::Auto},          {"flatbed glass", ScannerScanSource::Auto},
    };
    for (const auto& row : sources) {
        EXPECT_EQ(scanSourceFromKey(QString::fromLatin1(row.text)), row.source) << row.text;
    }
    EXPECT_EQ(scanSourceKey(static_cast<ScannerScanSource>(9)), QStringLiteral("auto"));
}

TEST(ScanSettings, NormalisationDecidesSourceAndDuplexTogether)
{
    // The duplex flag matters only when the source is empty. A named source wins over it: "Feeder"
    // with duplex set becomes adf_front without duplex, and "duplex" with the flag off turns it
    // on.
    const struct {
        const char* source;
        bool duplex;
        const char* expected;
        bool expectedDuplex;
    } rows[] = {
        {"", false, "adf_front", false},   {"", true, "adf_duplex", true},    {"auto", false, "auto", false},
        {"Feeder", true, "adf_front", false}, {"rear", true, "adf_back", false}, {"duplex", false, "adf_duplex", true},
    };
    for (const auto& row : rows) {
        ScannerScanSettings settings;
        // The same unusable values go into each row and must be repaired whatever the source: 0
        // dpi becomes 300, a blank colour mode "Color", and brightness 150 the upper limit of 100.
        settings.dpi = 0;
        settings.colorMode = QStringLiteral("  ");
        settings.brightness = 150;
        settings.source = QString::fromLatin1(row.source);
        settings.duplex = row.duplex;
        const ScannerScanSettings normalized = normalizeScanSettings(settings);
        EXPECT_EQ(normalized.source, QLatin1String(row.expected)) << row.source;
        EXPECT_EQ(normalized.duplex, row.expectedDuplex) << row.source;
        EXPECT_EQ(normalized.dpi, 300);
        EXPECT_EQ(normalized.colorMode, QStringLiteral("Color"));
        EXPECT_EQ(normalized.brightness, 100);
    }
    ScannerScanSettings dark;
    dark.brightness = -101;
    EXPECT_EQ(normalizeScanSettings(dark).brightness, -100);
}

TEST(ScanSettings, OfferedSourcesFollowListAndFlags)
{
    using S = ScannerScanSource;
    // Never probed and nothing listed: the front feeder is assumed so that there is something to
    // offer. Once probed, an empty list is taken at its word and offers nothing.
    ScannerCapabilities unknown;
    EXPECT_EQ(supportedScanSources(unknown), QList<S>{S::AdfFront});
    ScannerCapabilities probedEmpty;
    probedEmpty.probed = true;
    EXPECT_TRUE(supportedScanSources(probedEmpty).isEmpty());
    ScannerCapabilities feeder;
    feeder.sources = {QStringLiteral("Feeder"), QStringLiteral("DUPLEX")};
    EXPECT_EQ(supportedScanSources(feeder), (QList<S>{S::AdfFront, S::AdfDuplex}));
    ScannerCapabilities backSide;
    // The flag adds the back side to the assumed front feeder even though no source is listed.
    backSide.supportsBackSide = true;
    EXPECT_EQ(supportedScanSources(backSide), (QList<S>{S::AdfFront, S::AdfBack}));
    ScannerCapabilities glass;
    // A list that names sources replaces the assumption, so no feeder is added here.
    glass.sources = {QStringLiteral("auto"), QStringLiteral("platen")};
    EXPECT_EQ(supportedScanSources(glass), (QList<S>{S::Auto, S::Flatbed}));
}

} // namespace
