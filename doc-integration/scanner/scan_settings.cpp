/*
 * Translates colour modes and scan sources between enum values and text keys, fills gaps in scan
 * settings, and turns a device's reported capabilities into a list of selectable sources. Text is
 * trimmed and lowercased before matching, and unknown text yields a fallback value instead of an
 * error. Settings and capabilities both go through the same source parser, so an alias means the
 * same thing in either place. The functions keep no state between calls and can be called in any
 * order.
 */
#include "doc-integration/scanner/scan_settings.h"

#include <algorithm>
#include <array>

namespace doc::integration {

namespace {

// The position of a key is the numeric value of its mode, for both writing and parsing, so this
// order must stay in step with the enum.
constexpr std::array<const char*, 9> kColorModeKeys = {
    "smart_enhance", "enhance", "bw", "gray", "seal", "id_texture", "ancient", "none", "auto_optimize",
};

constexpr std::array<const char*, 5> kSourceKeys = {"auto", "flatbed", "adf_front", "adf_back", "adf_duplex"};

// Key or alias per source, tried in this order; "auto" is deliberately absent
// so that it falls through like any unknown text.
struct SourceWords {
    ScannerScanSource source;
    std::array<const char*, 4> words;
};

// Unused slots hold nullptr, which the lookup has to skip before comparing.
constexpr std::array<SourceWords, 4> kSourceWords = {{
    {ScannerScanSource::Flatbed, {"flatbed", "platen", nullptr, nullptr}},
    {ScannerScanSource::AdfFront, {"adf_front", "adf", "feeder", "front"}},
    {ScannerScanSource::AdfBack, {"adf_back", "back", "rear", nullptr}},
    {ScannerScanSource::AdfDuplex, {"adf_duplex", "duplex", "both", nullptr}},
}};

QString canonical(const QString& text)
{
    return text.trimmed().toLower();
}

} // namespace

QString captureColorModeKey(CaptureColorMode mode)
{
    // A negative value becomes a huge unsigned one, so the single size check below rejects both
    // ends of the range.
    const auto index = static_cast<unsigned>(mode);
    return QString::fromLatin1(index < kColorModeKeys.size() ? kColorModeKeys[index] : "none");
}

CaptureColorMode captureColorModeFromKey(const QString& key)
{
    const QString text = canonical(key);
    // "auto" is an alias missing from the key table; without this test it would end as None.
    if (text == QLatin1String("auto")) {
        return CaptureColorMode::SmartEnhance;
    }
    for (std::size_t i = 0; i < kColorModeKeys.size(); ++i) {
        if (text == QLatin1String(kColorModeKeys[i])) {
            return static_cast<CaptureColorMode>(i);
        }
    }
    return CaptureColorMode::None;
}

bool captureColorModeNeedsColorScan(CaptureColorMode mode)
{
    switch (mode) {
    case CaptureColorMode::SmartEnhance:
    case CaptureColorMode::Enhance:
    case CaptureColorMode::Seal:
    case CaptureColorMode::IdTexture:
    case CaptureColorMode::Ancient:
        return true;
    default:
        return false;
    }
}

ScannerScanSource scanSourceFromKey(const QString& key)
{
    const QString text = canonical(key);
    for (const SourceWords& group : kSourceWords) {
        for (const char* word : group.words) {
            if (word != nullptr && text == QLatin1String(word)) {
                return group.source;
            }
        }
    }
    return ScannerScanSource::Auto;
}

QString scanSourceKey(ScannerScanSource source)
{
    const auto index = static_cast<unsigned>(source);
    return QString::fromLatin1(index < kSourceKeys.size() ? kSourceKeys[index] : "auto");
}

// An explicit source wins over the duplex flag: "platen" with duplex set becomes "flatbed" with
// duplex cleared. If the source parses as Auto, duplex selects "adf_duplex"; otherwise blank text
// becomes "adf_front", while "auto" or unknown text becomes "auto".
ScannerScanSettings normalizeScanSettings(const ScannerScanSettings& settings)
{
    ScannerScanSettings normalized = settings;
    if (normalized.dpi <= 0) {
        normalized.dpi = 300;
    }
    if (normalized.colorMode.trimmed().isEmpty()) {
        normalized.colorMode = QStringLiteral("Color");
    }
    normalized.brightness = std::clamp(normalized.brightness, -100, 100);
    ScannerScanSource source = scanSourceFromKey(settings.source);
    if (source == ScannerScanSource::Auto) {
        if (settings.duplex) {
            source = ScannerScanSource::AdfDuplex;
        } else if (settings.source.trimmed().isEmpty()) {
            source = ScannerScanSource::AdfFront;
        }
    }
    normalized.source = scanSourceKey(source);
    normalized.duplex = source == ScannerScanSource::AdfDuplex;
    return normalized;
}

QList<ScannerScanSource> supportedScanSources(const ScannerCapabilities& capabilities)
{
    bool automatic = false;
    bool flatbed = false;
    bool front = false;
    bool back = false;
    bool duplex = false;
    for (const QString& entry : capabilities.sources) {
        const QString text = canonical(entry);
        // Tested before parsing, because the parser also returns Auto for unknown words, which
        // must not count as an offer of automatic selection.
        if (text == QLatin1String("auto")) {
            automatic = true;
            continue;
        }
        switch (scanSourceFromKey(text)) {
        case ScannerScanSource::Flatbed:
            flatbed = true;
            break;
        case ScannerScanSource::AdfFront:
            front = true;
            break;
        case ScannerScanSource::AdfBack:
            back = true;
            break;
        case ScannerScanSource::AdfDuplex:
            duplex = true;
            break;
        case ScannerScanSource::Auto:
            break;
        }
    }
    back = back || capabilities.supportsBackSide;
    duplex = duplex || capabilities.supportsDuplex;
    // Back or duplex support implies the front side, so this must follow the two merges above.
    front = front || back || duplex;
    // An unprobed device with no recognised source still gets AdfFront, whereas a probed one gets
    // an empty list.
    const bool nothingKnown = !automatic && !flatbed && !front && !capabilities.probed;

    // Built from flags, so the order is fixed and repeated or aliased entries appear once.
    QList<ScannerScanSource> sources;
    if (automatic) {
        sources.append(ScannerScanSource::Auto);
    }
    if (flatbed) {
        sources.append(ScannerScanSource::Flatbed);
    }
    if (front || nothingKnown) {
        sources.append(ScannerScanSource::AdfFront);
    }
    if (back) {
        sources.append(ScannerScanSource::AdfBack);
    }
    if (duplex) {
        sources.append(ScannerScanSource::AdfDuplex);
    }
    return sources;
}

} // namespace doc::integration
