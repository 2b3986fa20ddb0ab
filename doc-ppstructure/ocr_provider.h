#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace doc::ppstructure {

struct OcrTextLine {
    QString text;
    // Outline in image pixels; the box corners when the engine gives none.
    QList<QPointF> polygon;
    QRectF box;
    float confidence = 0.0f;
};

// Whole-image text recognition for the OCR and table stages, handed to them
// under the provider name "ocr_provider".
class IOcrProvider {
public:
    virtual ~IOcrProvider() = default;

    virtual bool initialize(const QString& modelsRoot) = 0;
    virtual bool isReady() = 0;
    // Lines in the engine's order, boxes in pixels of the given image.
    virtual QList<OcrTextLine> recognize(const QImage& image) = 0;
};

} // namespace doc::ppstructure
