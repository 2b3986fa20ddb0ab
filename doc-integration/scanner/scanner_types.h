#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

namespace doc::integration {

// What a device can do, as a capability probe read it.
struct ScannerCapabilities {
    QStringList sources;
    QStringList colorModes;
    QList<int> dpiValues;
    bool supportsBackSide = false;
    bool supportsDuplex = false;
    bool supportsBrightness = false;
    bool supportsApplicationControl = false;
    bool probed = false;

    bool operator==(const ScannerCapabilities&) const = default;
};

enum ScannerAvailability : int {
    ScannerAvailabilityProbing = 0,
    ScannerAvailabilityAvailable = 1,
    ScannerAvailabilityOffline = 2,
    ScannerAvailabilityBusy = 3,
    ScannerAvailabilityUnavailable = 4,
};

enum ScannerCapabilityState : int {
    ScannerCapabilityNotRead = 0,
    ScannerCapabilityReading = 1,
    ScannerCapabilityRead = 2,
    ScannerCapabilityIncomplete = 3,
    ScannerCapabilityFailed = 4,
};

// One scanner of the merged device list.
struct ScannerDevice {
    // The route's prefix and the native id ("wia:…", "twain:…", "sane:…").
    QString key;
    QString backend;
    QString id;
    QString name;
    QString vendor;
    int availability = ScannerAvailabilityAvailable;
    int nativeErrorCode = 0;
    int capabilityState = ScannerCapabilityNotRead;
    bool vendorTwainRoute = false;
    bool applicationControl = false;
    ScannerCapabilities capabilities;
    QString statusText;

    bool operator==(const ScannerDevice&) const = default;
};

// One scan request.
struct ScannerScanSettings {
    int dpi = 300;
    QString colorMode = QStringLiteral("Color");
    QString source = QStringLiteral("adf_duplex");
    bool duplex = true;
    int brightness = 0;
    // 0 until the feeder is empty.
    int maxPages = 0;

    bool operator==(const ScannerScanSettings&) const = default;
};

// The scanner page's processing options for every scanned page, in the
// order they are stored; the defaults are those of a fresh program run.
struct ScannerCustomSettings {
    // A CaptureColorMode; 8 auto_optimize.
    int colorMode = 8;
    bool deskewEnabled = true;
    bool removeBorder = true;
    int removeBorderStrength = 5;
    bool rotationEnabled = true;
    bool autoRotate = true;
    int rotationDegrees = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool holeFill = false;
    int holeMinDiameter = 8;
    int holeMaxDiameter = 60;
    bool fillLeftHoles = true;
    bool fillRightHoles = true;
    bool fillTopHoles = false;
    bool fillBottomHoles = false;
    bool deleteBlank = true;
    // -50 keeps more pages .. 50 removes more pages.
    int blankStrengthAdjustment = 0;
    bool unifySize = false;
    // 0 A3, 1 A4, 2 A5, 3 B3, 4 B4, 5 B5.
    int targetPaper = 1;
    // 0 follows the scan resolution.
    int targetDpi = 0;
    int paperOrientation = 0;
    QColor canvasColor = Qt::white;
    int canvasFit = 0;
    int horizontalAlignment = 1;
    int verticalAlignment = 1;
    bool redHead = false;
    bool greenHead = false;
    bool professionalCrop = false;
    bool cropAsWhitespace = false;
    int cropTop = 0;
    int cropBottom = 0;
    int cropLeft = 0;
    int cropRight = 0;

    bool operator==(const ScannerCustomSettings&) const = default;
};

} // namespace doc::integration

Q_DECLARE_METATYPE(doc::integration::ScannerDevice)
Q_DECLARE_METATYPE(doc::integration::ScannerScanSettings)
