#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace barcode_testing {

// A symbol drawn by ZXing's writer, `scale` pixels per module, dark on light
// unless the colours say otherwise.
inline QImage symbolImage(ZXing::BarcodeFormat format, const std::string& text, int width, int height,
                          QColor dark = Qt::black, QColor light = Qt::white)
{
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(0);
    if (format == ZXing::BarcodeFormat::QRCode) {
        writer.setEncoding(ZXing::CharacterSet::UTF8);
    }
    const ZXing::BitMatrix matrix =
        writer.encode(QString::fromStdString(text).toStdWString(), width, height);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            image.setPixelColor(x, y, matrix.get(x, y) ? dark : light);
        }
    }
    return image;
}

// The symbol placed at (x, y) on a canvas, optionally turned about its centre.
inline QImage onCanvas(const QImage& symbol, int canvasWidth, int canvasHeight, int x, int y, double angle = 0.0,
                       QColor background = Qt::white)
{
    QImage canvas(canvasWidth, canvasHeight, QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.translate(x + symbol.width() / 2.0, y + symbol.height() / 2.0);
    painter.rotate(angle);
    painter.drawImage(QPointF(-symbol.width() / 2.0, -symbol.height() / 2.0), symbol);
    painter.end();
    return canvas;
}

// A QR code about one pixel a module and smoothed, at (x, y) of a white
// canvas: a plain reading misses it, the reader's enhanced retry (an
// enlarged copy) reads it.
inline QImage barelyResolvedQrCode(const std::string& text, int canvasWidth, int canvasHeight, int x, int y)
{
    QImage canvas(canvasWidth, canvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(x + 0.5, y + 0.5, 26.3, 26.3), symbolImage(ZXing::BarcodeFormat::QRCode, text, 210, 210));
    painter.end();
    return canvas;
}

} // namespace barcode_testing
