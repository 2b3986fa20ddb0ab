#pragma once

#include "doc-app/capture/capture_settings.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The vocabulary of capturing: modes, the options each mode allows, output
// formats and qualities, thumbnail sizes and paper sizes. Pure functions,
// callable from any thread.

enum class CaptureMode : int {
    IdCard = 0,
    Book = 1,
    Duplex = 2,
    Region = 3,
    Original = 4,
    Document = 5,
};

enum class CaptureOptionKind : int {
    Rotation = 0,
    Deskew = 1,
    RemoveBorder = 2,
    HoleFill = 3,
    DeleteBlank = 4,
    UnifySize = 5,
    HeadDocument = 6,
    ProfessionalCrop = 7,
    PageTurnAutoCapture = 8,
    BarcodeRecognition = 9,
};

enum class CaptureOptionSupport : int {
    Available = 0,
    AlwaysOn = 1,
    Unavailable = 2,
};

enum class CaptureOutputFormat : int {
    Jpg = 0,
    Jpeg = 1,
    Png = 2,
    Bmp = 3,
    Tiff = 4,
};

enum class CaptureQuality : int {
    Low = 0,
    Medium = 1,
    High = 2,
};

enum class CapturePaper : int {
    A3 = 0,
    A4 = 1,
    A5 = 2,
    B3 = 3,
    B4 = 4,
    B5 = 5,
    Custom = 6,
};

bool isValidCaptureMode(int mode);
bool isBookCaptureMode(int mode);
int clampPercent(int value);

// Stores the sensitivity and derives the four page-turn thresholds from it.
void setAutoCaptureSensitivity(CaptureCustomSettings* settings, int percent);
// The sensitivity that stored thresholds express (within two points of the
// value that derived them).
int autoCaptureSensitivityPercent(const CaptureCustomSettings& settings);
// Consecutive stable book-contour fits wanted before an automatic capture.
int autoCaptureRequiredFits(int percent);

QString captureImageFormatKey(CaptureOutputFormat format);
QString captureImageFormatExtension(CaptureOutputFormat format);
QString captureImageWriterFormat(CaptureOutputFormat format);
// Tolerant: unknown texts, document formats included, give Jpg.
CaptureOutputFormat parseCaptureImageFormat(const QString& text);

QString captureQualityKey(CaptureQuality quality);
CaptureQuality parseCaptureQuality(const QString& text);
QString captureQualityDisplayName(CaptureQuality quality);

// `pageSelection` is the book setting; only 3 (merged spreads) matters.
CaptureOptionSupport captureOptionSupport(int mode, int kind, int pageSelection);
bool isCaptureOptionAllowed(int mode, int kind, int pageSelection);

QSize captureQueueThumbnailSize();
QSize captureThumbnailSize();
QImage scaledCaptureThumbnail(const QImage& image, const QSize& bound);

// Portrait pixel size of a paper; invalid for an unknown paper or a custom
// one without a usable size.
QSize paperPixelSize(int paper, int dpi, const QSize& customSize);

enum class DuplexSheetLayout : int {
    Vertical = 0,
    Horizontal = 1,
};

// How the two sides of a duplex pair go onto one sheet.
struct DuplexSheetSettings {
    int layout = static_cast<int>(DuplexSheetLayout::Vertical);
    int paper = static_cast<int>(CapturePaper::A4);
    QSize customSize;
    int outputPpi = 300;
    double gapMm = 6.1;
    // Each side's size relative to an ID-1 card.
    int certificateScalePercent = 100;
    // Invalid means white.
    QColor fillColor = Qt::white;
    // Read by the processing of each side, not by the composition.
    bool cornerWhitespace = true;

    bool operator==(const DuplexSheetSettings&) const = default;
};

QImage composeDuplexSheet(const QImage& front, const QImage& back, const DuplexSheetSettings& settings);
QRect idCardPlacementRect(const QSize& sideSize, const QRect& slot, int scalePercent, int dpi);
// The resolution a captured side reaches on the sheet; 0 when it cannot be placed.
int duplexSheetEffectiveDpi(const QSize& sideSize, const DuplexSheetSettings& settings);
// The two images next to each other, vertically centred on white.
QImage joinImagesSideBySide(const QImage& first, const QImage& second, bool secondFirst);
