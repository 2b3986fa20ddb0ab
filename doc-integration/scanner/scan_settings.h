#pragma once

#include "doc-integration/scanner/scanner_types.h"

#include <QList>
#include <QString>

// The scanner side's small vocabularies: colour modes and scan sources with
// their keys, and the normalisation every scan request passes. Pure
// functions, callable from any thread.

namespace doc::integration {

enum class CaptureColorMode : int {
    SmartEnhance = 0,
    Enhance = 1,
    BlackWhite = 2,
    Gray = 3,
    Seal = 4,
    IdTexture = 5,
    Ancient = 6,
    None = 7,
    AutoOptimize = 8,
};

enum class ScannerScanSource : int {
    Auto = 0,
    Flatbed = 1,
    AdfFront = 2,
    AdfBack = 3,
    AdfDuplex = 4,
};

QString captureColorModeKey(CaptureColorMode mode);
CaptureColorMode captureColorModeFromKey(const QString& key);
bool captureColorModeNeedsColorScan(CaptureColorMode mode);

ScannerScanSource scanSourceFromKey(const QString& key);
QString scanSourceKey(ScannerScanSource source);

ScannerScanSettings normalizeScanSettings(const ScannerScanSettings& settings);
// The sources to offer for a device, in the order the page lists them.
QList<ScannerScanSource> supportedScanSources(const ScannerCapabilities& capabilities);

} // namespace doc::integration
