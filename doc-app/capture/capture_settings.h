#pragma once

#include <QColor>

// The custom processing options of the capture pages, copied into every
// capture job. A plain record: it checks no ranges; the capture processing
// bounds what it uses.
struct CaptureCustomSettings {
    bool deskewEnabled = true;
    bool removeBorder = true;
    int removeBorderStrength = 5;
    bool holeFill = false;
    int holeMinDiameter = 8;
    int holeMaxDiameter = 60;
    bool fillLeftHoles = true;
    bool fillRightHoles = true;
    bool fillTopHoles = false;
    bool fillBottomHoles = false;
    bool deleteBlank = false;
    int blankStrengthAdjustment = 0;
    bool unifySize = false;
    // A CapturePaper; 1 is A4.
    int targetPaper = 1;
    // 0 or less: the capture's own resolution.
    int targetDpi = 200;
    // 0 follows the page, 1 portrait, 2 landscape.
    int paperOrientation = 0;
    QColor canvasColor = Qt::white;
    // 0 fit inside, 1 fill keeping the aspect ratio, 2 stretch.
    int canvasFit = 0;
    // 0 left or top, 1 centre, 2 right or bottom.
    int horizontalAlignment = 1;
    int verticalAlignment = 1;
    bool rotationEnabled = true;
    bool autoRotate = true;
    // Positive turns clockwise.
    int rotationDegrees = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool redHead = false;
    bool greenHead = false;
    bool professionalCrop = false;
    bool cropAsWhitespace = false;
    // Percent of the page height (top, bottom) or width (left, right).
    int cropTop = 0;
    int cropBottom = 0;
    int cropLeft = 0;
    int cropRight = 0;
    bool pageTurnAutoCapture = false;
    int pageTurnSensitivity = 50;
    // Derived from the sensitivity (setAutoCaptureSensitivity).
    int pageTurnStableFrames = 7;
    int pageTurnCooldownMs = 1800;
    double pageTurnChangeThreshold = 12.0;
    double pageTurnDuplicateThreshold = 4.5;
    bool barcodeRecognition = false;
    bool recognizeMatrixCodes = true;
    bool recognizeLinearCodes = true;
    bool barcodeEnhancedRetry = true;

    bool operator==(const CaptureCustomSettings&) const = default;
};

// The curved-book options of the camera page, carried by book capture jobs.
struct BookCaptureSettings {
    bool livePreviewRecognition = true;
    bool autoFlatten = true;
    bool manualOnLowConfidence = true;
    // 0 both pages, 1 left only, 2 right only, 3 both merged side by side.
    int pageSelection = 0;
    // Not 0: the right page comes first.
    int pageOrder = 0;
    // Pixels taken from (positive) or added to (negative) each page.
    int cropWidthOffset = 0;
    int cropHeightOffset = 0;
    // 1 model clean-up, 2 classical edge finger removal, else none.
    int fingerRemoval = 1;

    bool operator==(const BookCaptureSettings&) const = default;
};
