/*
 * Small helpers for page images that convert between pixels, points, dpi and dots per metre,
 * shrink images, and build short texts about them. They keep no state. Missing or invalid sizes
 * and resolutions do not raise errors but give a fixed answer, such as 300 dpi or a size of -1 by
 * -1.
 */
#include "doc-fileio/document/page_image_helpers.h"

#include <algorithm>
#include <cmath>

namespace doc::fileio {

QString imageFormatName(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
        return QStringLiteral("Mono");
    case QImage::Format_MonoLSB:
        return QStringLiteral("MonoLSB");
    case QImage::Format_ARGB32:
        return QStringLiteral("ARGB32");
    case QImage::Format_RGB888:
        return QStringLiteral("RGB888");
    case QImage::Format_Grayscale8:
        return QStringLiteral("Grayscale8");
    case QImage::Format_Grayscale16:
        return QStringLiteral("Grayscale16");
    default:
        return QStringLiteral("Format%1").arg(int(format));
    }
}

QString formatMegapixels(qint64 width, qint64 height)
{
    // Negative sides count as 0, and multiplying as double avoids integer overflow. 1240 by 1754
    // gives "2.17".
    const double pixels = double(std::max<qint64>(width, 0)) * double(std::max<qint64>(height, 0));
    return QString::number(pixels / 1000000.0, 'f', 2);
}

QSizeF physicalSizeFromImage(const QImage& image, int dpi)
{
    if (image.isNull() || dpi <= 0) {
        return QSizeF(-1, -1);
    }
    // A point is 1/72 inch: 1240 pixels at 150 dpi are 595.2 points.
    return QSizeF(image.width() * 72.0 / dpi, image.height() * 72.0 / dpi);
}

QImage scaleImageToFit(const QImage& image, int maxEdge)
{
    // Never enlarges; an image that already fits comes back as a copy.
    if (image.isNull() || maxEdge <= 0 || (image.width() <= maxEdge && image.height() <= maxEdge)) {
        return image.copy();
    }
    QImage scaled = image.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        return scaled;
    }
    // Resolution shrinks with the pixels so the physical size stays nearly the same: going from
    // 3000 to 1500 pixels turns 11811 dots per metre into 5906.
    const auto rescale = [](int dotsPerMeter, int newLength, int oldLength) {
        return int(std::round(double(dotsPerMeter) * newLength / oldLength));
    };
    if (image.dotsPerMeterX() > 0) {
        scaled.setDotsPerMeterX(rescale(image.dotsPerMeterX(), scaled.width(), image.width()));
    }
    if (image.dotsPerMeterY() > 0) {
        scaled.setDotsPerMeterY(rescale(image.dotsPerMeterY(), scaled.height(), image.height()));
    }
    return scaled;
}

int dpiForPhysicalSize(QSize pixels, QSizeF points)
{
    // Written as !(x > 0) so that NaN is rejected too.
    if (!pixels.isValid() || pixels.width() <= 0 || pixels.height() <= 0 || !(points.width() > 0)
        || !(points.height() > 0)) {
        return 300;
    }
    // Takes the denser axis and rounds up, so rendering at this dpi loses no pixels unless the
    // 1200 cap applies. 1240 by 1754 pixels on 595 by 842 points need 150.05 and 149.99, giving
    // 151.
    const double dpi =
        std::ceil(std::max(pixels.width() * 72.0 / points.width(), pixels.height() * 72.0 / points.height()));
    return int(std::clamp(dpi, 1.0, 1200.0));
}

void appendRenderReason(QString& reason, const QString& part)
{
    // "native" is a placeholder that the first other reason replaces; later ones are joined, as in
    // "a+b".
    if (!reason.isEmpty() && reason != QLatin1String("native")) {
        reason += QLatin1Char('+') + part;
    } else {
        reason = part;
    }
}

int dpiFromDotsPerMeter(int dotsPerMeter)
{
    if (dotsPerMeter < 1) {
        return 300;
    }
    // Values from 1 to 19 would round to 0 and are raised to 1.
    return std::max(1, int(std::round(dotsPerMeter / 39.3700787)));
}

int dotsPerMeterFromDpi(int dpi)
{
    // Adding 0.5 before the cut rounds to nearest: 150 dpi gives 5906, which dpiFromDotsPerMeter
    // turns back into 150.
    return int(dpi * 39.3700787 + 0.5);
}

} // namespace doc::fileio
