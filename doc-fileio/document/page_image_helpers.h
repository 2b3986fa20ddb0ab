#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace doc::fileio {

// Format name for log lines: "Mono", "ARGB32", "RGB888", ... or "Format%1".
QString imageFormatName(QImage::Format format);

// width × height / 1,000,000 with two decimals; negative sides count as 0.
QString formatMegapixels(qint64 width, qint64 height);

// Physical size in points of an image at dpi; (-1, -1) when unknown.
QSizeF physicalSizeFromImage(const QImage& image, int dpi);

// Scales into a maxEdge square keeping the aspect ratio and the physical
// resolution; a copy when the image already fits or maxEdge <= 0.
QImage scaleImageToFit(const QImage& image, int maxEdge);

// Resolution that maps the pixels onto the physical size (ceil of the
// larger axis), clamped to 1..1200; 300 when either size is unknown.
int dpiForPhysicalSize(QSize pixels, QSizeF points);

// Joins render-plan reasons with "+", replacing the initial "native".
void appendRenderReason(QString& reason, const QString& part);

// DPI from dots per metre, rounded half away from zero, at least 1; 300
// when the image carries no resolution.
int dpiFromDotsPerMeter(int dotsPerMeter);
int dotsPerMeterFromDpi(int dpi);

} // namespace doc::fileio
