/*
 * Plain values that carry recognised text and barcodes from the gateway to its callers; when a
 * recognition fails, errorMessage is set and the list beside it stays empty.
 */
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace doc::recognition {

struct RecognizedTextLine {
    QString text;
    QRectF boundingBox;
    QList<QPointF> polygon;
    double confidence = 0.0;
};

struct TextRecognitionResult {
    QList<RecognizedTextLine> lines;
    QString text;
    QString engine;
    QString errorMessage;
};

struct RecognizedBarcode {
    QString text;
    QString format;
    QRectF boundingBox;
};

struct BarcodeRecognitionResult {
    QList<RecognizedBarcode> barcodes;
    QString errorMessage;
};

} // namespace doc::recognition
