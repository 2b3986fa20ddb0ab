#include "doc-app/capture/capture_types.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Half away from zero, as every size and resolution rounding of capture.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

int clampedDpi(int dpi)
{
    return std::clamp(dpi, 72, 1200);
}

// The portrait paper table in millimetres; an unknown paper gives -1 mm.
QSizeF paperMillimetres(int paper)
{
    switch (static_cast<CapturePaper>(paper)) {
    case CapturePaper::A3:
        return {297, 420};
    case CapturePaper::A4:
        return {210, 297};
    case CapturePaper::A5:
        return {148, 210};
    case CapturePaper::B3:
        return {353, 500};
    case CapturePaper::B4:
        return {250, 353};
    case CapturePaper::B5:
        return {176, 250};
    case CapturePaper::Custom:
        break;
    }
    return {-1, -1};
}

} // namespace

bool isValidCaptureMode(int mode)
{
    return static_cast<unsigned>(mode) < 6U;
}

bool isBookCaptureMode(int mode)
{
    return mode == static_cast<int>(CaptureMode::Book);
}

int clampPercent(int value)
{
    return std::clamp(value, 0, 100);
}

void setAutoCaptureSensitivity(CaptureCustomSettings* settings, int percent)
{
    if (!settings) {
        return;
    }
    const int p = clampPercent(percent);
    const double s = p / 100.0;
    settings->pageTurnSensitivity = p;
    settings->pageTurnStableFrames = roundHalfAway(11.0 - 8.0 * s);
    settings->pageTurnCooldownMs = roundHalfAway((2600.0 - 1600.0 * s) / 100.0) * 100;
    settings->pageTurnChangeThreshold = 19.0 - 14.0 * s;
    settings->pageTurnDuplicateThreshold = 7.0 - 5.0 * s;
}

int autoCaptureSensitivityPercent(const CaptureCustomSettings& settings)
{
    const double frames = std::clamp(settings.pageTurnStableFrames, 3, 11);
    const double cooldown = std::clamp(settings.pageTurnCooldownMs, 1000, 2600);
    const double change = std::clamp(settings.pageTurnChangeThreshold, 5.0, 19.0);
    const double duplicate = std::clamp(settings.pageTurnDuplicateThreshold, 2.0, 7.0);
    const double sum =
        (11.0 - frames) / 8.0 + (2600.0 - cooldown) / 1600.0 + (19.0 - change) / 14.0 + (7.0 - duplicate) / 5.0;
    return clampPercent(roundHalfAway(25.0 * sum));
}

int autoCaptureRequiredFits(int percent)
{
    const double s = clampPercent(percent) / 100.0;
    return std::clamp(roundHalfAway(4.0 - 2.0 * s), 2, 4);
}

QString captureImageFormatKey(CaptureOutputFormat format)
{
    switch (format) {
    case CaptureOutputFormat::Jpeg:
        return QStringLiteral("jpeg");
    case CaptureOutputFormat::Png:
        return QStringLiteral("png");
    case CaptureOutputFormat::Bmp:
        return QStringLiteral("bmp");
    case CaptureOutputFormat::Tiff:
        return QStringLiteral("tiff");
    case CaptureOutputFormat::Jpg:
        break;
    }
    return QStringLiteral("jpg");
}

QString captureImageFormatExtension(CaptureOutputFormat format)
{
    return format == CaptureOutputFormat::Tiff ? QStringLiteral("tif") : captureImageFormatKey(format);
}

QString captureImageWriterFormat(CaptureOutputFormat format)
{
    switch (format) {
    case CaptureOutputFormat::Jpeg:
        return QStringLiteral("JPEG");
    case CaptureOutputFormat::Png:
        return QStringLiteral("PNG");
    case CaptureOutputFormat::Bmp:
        return QStringLiteral("BMP");
    case CaptureOutputFormat::Tiff:
        return QStringLiteral("TIFF");
    case CaptureOutputFormat::Jpg:
        break;
    }
    return QStringLiteral("JPG");
}

CaptureOutputFormat parseCaptureImageFormat(const QString& text)
{
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("jpeg")) {
        return CaptureOutputFormat::Jpeg;
    }
    if (key == QLatin1String("png")) {
        return CaptureOutputFormat::Png;
    }
    if (key == QLatin1String("bmp")) {
        return CaptureOutputFormat::Bmp;
    }
    if (key == QLatin1String("tiff") || key == QLatin1String("tif")) {
        return CaptureOutputFormat::Tiff;
    }
    return CaptureOutputFormat::Jpg;
}

QString captureQualityKey(CaptureQuality quality)
{
    switch (quality) {
    case CaptureQuality::Low:
        return QStringLiteral("low");
    case CaptureQuality::Medium:
        return QStringLiteral("medium");
    case CaptureQuality::High:
        break;
    }
    return QStringLiteral("high");
}

CaptureQuality parseCaptureQuality(const QString& text)
{
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("low")) {
        return CaptureQuality::Low;
    }
    if (key == QLatin1String("medium")) {
        return CaptureQuality::Medium;
    }
    return CaptureQuality::High;
}

QString captureQualityDisplayName(CaptureQuality quality)
{
    switch (quality) {
    case CaptureQuality::Low:
        return QCoreApplication::translate("Quillo::doc-app/capture/capture_types", "低");
    case CaptureQuality::Medium:
        return QCoreApplication::translate("Quillo::doc-app/capture/capture_types", "中");
    case CaptureQuality::High:
        return QCoreApplication::translate("Quillo::doc-app/capture/capture_types", "高");
    }
    return {};
}

CaptureOptionSupport captureOptionSupport(int mode, int kind, int pageSelection)
{
    using S = CaptureOptionSupport;
    if (kind == static_cast<int>(CaptureOptionKind::Deskew)) {
        // ID cards, duplex sheets and flat documents deskew by themselves; a curved book cannot.
        static constexpr S kDeskew[] = {S::AlwaysOn, S::Unavailable, S::AlwaysOn,
                                        S::Available, S::Available, S::AlwaysOn};
        return isValidCaptureMode(mode) ? kDeskew[mode] : S::Available;
    }
    if (kind == static_cast<int>(CaptureOptionKind::RemoveBorder)) {
        switch (static_cast<CaptureMode>(mode)) {
        case CaptureMode::IdCard:
        case CaptureMode::Region:
        case CaptureMode::Original:
            return S::Available;
        case CaptureMode::Document:
            return S::AlwaysOn;
        default:
            return S::Unavailable;
        }
    }
    if (kind == static_cast<int>(CaptureOptionKind::UnifySize) && mode == static_cast<int>(CaptureMode::Book)
        && pageSelection == 3) {
        // Merging both pages would double the canvas.
        return S::Unavailable;
    }
    if (mode == static_cast<int>(CaptureMode::Duplex)) {
        // Both sides must stay, and the composition has its own paper.
        static constexpr S kDuplex[] = {S::Available,   S::AlwaysOn,    S::Unavailable, S::Available,
                                        S::Unavailable, S::Unavailable, S::Available,   S::Unavailable,
                                        S::Unavailable, S::Available};
        if (static_cast<unsigned>(kind) < 10U) {
            return kDuplex[kind];
        }
    }
    return S::Available;
}

bool isCaptureOptionAllowed(int mode, int kind, int pageSelection)
{
    return captureOptionSupport(mode, kind, pageSelection) != CaptureOptionSupport::Unavailable;
}

QSize captureQueueThumbnailSize()
{
    return {180, 160};
}

QSize captureThumbnailSize()
{
    return {320, 320};
}

QImage scaledCaptureThumbnail(const QImage& image, const QSize& bound)
{
    if (image.isNull() || !bound.isValid() || bound.isEmpty()) {
        return {};
    }
    const QSize target = image.size().scaled(bound, Qt::KeepAspectRatio);
    if (!target.isValid() || target.isEmpty()) {
        return {};
    }
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QSize paperPixelSize(int paper, int dpi, const QSize& customSize)
{
    if (paper == static_cast<int>(CapturePaper::Custom)) {
        return customSize.isValid() && !customSize.isEmpty() ? customSize : QSize(-1, -1);
    }
    const int resolution = clampedDpi(dpi);
    const QSizeF millimetres = paperMillimetres(paper);
    return {roundHalfAway(millimetres.width() / 25.4 * resolution),
            roundHalfAway(millimetres.height() / 25.4 * resolution)};
}

namespace {

// The sheet, gap, margin and both slots that composition and the effective
// resolution share.
struct SheetGeometry {
    int dpi = 300;
    QSize sheet;
    int gap = 0;
    int margin = 0;
    QRect front;
    QRect back;
};

SheetGeometry sheetGeometry(const DuplexSheetSettings& settings)
{
    SheetGeometry g;
    g.dpi = clampedDpi(settings.outputPpi);
    g.sheet = paperPixelSize(settings.paper, g.dpi, settings.customSize);
    const bool horizontal = settings.layout == static_cast<int>(DuplexSheetLayout::Horizontal);
    if (horizontal && g.sheet.height() > g.sheet.width()) {
        g.sheet.transpose();
    }
    const int W = g.sheet.width();
    const int H = g.sheet.height();
    const int gapPixels = static_cast<int>(std::trunc(std::max(settings.gapMm, 0.0) / 25.4 * g.dpi + 0.5));
    g.gap = std::max(0, std::min(std::min(W, H) / 3, gapPixels));
    g.margin = std::max(8, static_cast<int>(std::trunc((7 * g.dpi) / 25.4 + 0.5)));
    const int m = g.margin;
    if (horizontal) {
        const int sw = std::max((W - g.gap - 2 * m) / 2, 1);
        g.front = QRect(m, m, sw, H - 2 * m);
        g.back = QRect(m + sw + g.gap, m, sw, H - 2 * m);
    } else {
        const int sh = std::max((H - g.gap - 2 * m) / 2, 1);
        g.front = QRect(m, m, W - 2 * m, sh);
        g.back = QRect(m, m + sh + g.gap, W - 2 * m, sh);
    }
    return g;
}

// The larger size of `size`'s aspect ratio that fits into `box`, in whole
// pixels (Qt's own integer fit).
QSize fitInto(const QSize& size, const QSize& box)
{
    return size.scaled(box, Qt::KeepAspectRatio);
}

} // namespace

QRect idCardPlacementRect(const QSize& sideSize, const QRect& slot, int scalePercent, int dpi)
{
    if (!sideSize.isValid() || sideSize.isEmpty() || slot.isEmpty()) {
        return {};
    }
    const double scale = std::clamp(scalePercent, 30, 200) / 100.0;
    const bool portrait = sideSize.height() > sideSize.width();
    const double cardWidth = portrait ? 54.0 : 85.6;
    const double cardHeight = portrait ? 85.6 : 54.0;
    const QSize target(std::max(1, roundHalfAway(cardWidth / 25.4 * dpi * scale)),
                       std::max(1, roundHalfAway(cardHeight / 25.4 * dpi * scale)));
    QSize fitted = fitInto(sideSize, target);
    if (fitted.width() > slot.width() || fitted.height() > slot.height()) {
        fitted = fitInto(fitted, slot.size());
    }
    return {slot.left() + (slot.width() - fitted.width()) / 2, slot.top() + (slot.height() - fitted.height()) / 2,
            fitted.width(), fitted.height()};
}

QImage composeDuplexSheet(const QImage& front, const QImage& back, const DuplexSheetSettings& settings)
{
    if (front.isNull() || back.isNull()) {
        return {};
    }
    const SheetGeometry g = sheetGeometry(settings);
    if (!g.sheet.isValid() || g.sheet.isEmpty()) {
        return {};
    }
    QImage sheet(g.sheet, QImage::Format_RGB32);
    if (sheet.isNull()) {
        return {};
    }
    sheet.fill(settings.fillColor.isValid() ? settings.fillColor : QColor(Qt::white));
    const int dotsPerMetre = static_cast<int>(std::trunc(g.dpi / 0.0254 + 0.5));
    sheet.setDotsPerMeterX(dotsPerMetre);
    sheet.setDotsPerMeterY(dotsPerMetre);

    QRect frontRect = idCardPlacementRect(front.size(), g.front, settings.certificateScalePercent, g.dpi);
    QRect backRect = idCardPlacementRect(back.size(), g.back, settings.certificateScalePercent, g.dpi);
    const int W = g.sheet.width();
    const int H = g.sheet.height();
    const int m = g.margin;
    if (settings.layout == static_cast<int>(DuplexSheetLayout::Horizontal)) {
        const int left = m + (W - 2 * m - frontRect.width() - g.gap - backRect.width()) / 2;
        frontRect.moveLeft(left);
        backRect.moveLeft(left + frontRect.width() + g.gap);
    } else {
        const int top = m + (H - 2 * m - frontRect.height() - g.gap - backRect.height()) / 2;
        frontRect.moveTop(top);
        backRect.moveTop(top + frontRect.height() + g.gap);
    }
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(frontRect, front);
    painter.drawImage(backRect, back);
    painter.end();
    return sheet;
}

int duplexSheetEffectiveDpi(const QSize& sideSize, const DuplexSheetSettings& settings)
{
    if (!sideSize.isValid() || sideSize.isEmpty()) {
        return 0;
    }
    const SheetGeometry g = sheetGeometry(settings);
    const QRect slot = g.sheet.isValid() && !g.sheet.isEmpty() ? g.front : QRect();
    const QRect placed = idCardPlacementRect(sideSize, slot, settings.certificateScalePercent, g.dpi);
    if (!placed.isValid() || placed.isEmpty()) {
        return 0;
    }
    const double ratio = std::max(static_cast<double>(placed.height()) / sideSize.height(),
                                  static_cast<double>(placed.width()) / sideSize.width());
    if (ratio > 1.0) {
        return std::max(static_cast<int>(std::trunc(g.dpi / ratio + 0.5)), 1);
    }
    return g.dpi;
}

QImage joinImagesSideBySide(const QImage& first, const QImage& second, bool secondFirst)
{
    if (first.isNull() || second.isNull()) {
        return {};
    }
    const QImage& left = secondFirst ? second : first;
    const QImage& right = secondFirst ? first : second;
    if (left.width() > std::numeric_limits<int>::max() - right.width()) {
        return {};
    }
    const QSize size(left.width() + right.width(), std::max(left.height(), right.height()));
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    QImage joined(size, QImage::Format_RGB32);
    if (joined.isNull()) {
        return {};
    }
    joined.fill(Qt::white);
    if (first.dotsPerMeterX() > 0 && first.dotsPerMeterY() > 0) {
        joined.setDotsPerMeterX(first.dotsPerMeterX());
        joined.setDotsPerMeterY(first.dotsPerMeterY());
    }
    QPainter painter(&joined);
    painter.drawImage(QPoint(0, (size.height() - left.height()) / 2), left);
    painter.drawImage(QPoint(left.width(), (size.height() - right.height()) / 2), right);
    painter.end();
    return joined;
}
