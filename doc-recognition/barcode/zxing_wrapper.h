#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

class QImage;

// Reads one- and two-dimensional barcodes in an image with ZXing-cpp on a
// grey copy, retrying hard images on an equalised and then an enlarged copy.
// Keeps no state: separate instances may read on different threads.
class ZxingWrapper : public QObject
{
    Q_OBJECT

public:
    struct ReadOptions {
        bool matrixCodes = true;
        bool linearCodes = true;
        bool enhancedRetry = true;
    };

    struct BarcodeResult {
        QString text;
        QString format;
        QRectF boundingBox;
    };

    explicit ZxingWrapper(QObject* parent = nullptr);

    // Whether barcodes can be read at all; callers skip the step otherwise.
    // The reader is linked in, so this one always can.
    virtual bool isAvailable() const { return true; }

    QList<BarcodeResult> readBarcodes(const QImage& image, const ReadOptions& options) const;
    QList<BarcodeResult> readBarcodes(const QImage& image) const;

    // The display name of a symbology as the reader reports it, for example "QR Code".
    static QString formatName(int zxingFormat);
};
