#pragma once

#include "doc-domain/records/image_asset_ref.h"

#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

namespace doc::domain {

// Feeds the fixed item encodings of the persistent fingerprints into one
// SHA-256 context as they are produced. Every number is little-endian.
// When a recording buffer is given the same bytes are appended to it, which
// is how the encodings are checked byte for byte.
class FingerprintEncoder {
public:
    explicit FingerprintEncoder(QByteArray* recording = nullptr);

    void u64(quint64 value);
    // A 32-bit int sign-extended to 64 bits.
    void i64(qint32 value);
    // +0.0 and -0.0 hash alike, and so does every NaN.
    void f64(double value);
    void f32as64(float value);
    void boolean(bool value);
    void bytes(const QByteArray& value);
    void str(const QString& value);
    // Separators are unified ("\" counts as "/" everywhere) and the path is
    // cleaned, so one file spelt two ways hashes alike.
    void path(const QString& value);
    void uuid(const QUuid& value);
    void color(const QColor& value);
    void point(const QPointF& value);
    void sizeF(const QSizeF& value);
    void rect(const QRectF& value);
    // The file path of an asset is where the store keeps it, not what it is.
    void asset(const ImageAssetRef& value);

    QByteArray result() const { return hash_.result(); }

private:
    void raw(const char* data, qsizetype size);

    QCryptographicHash hash_;
    QByteArray* recording_;
};

// The path as PATH(p) encodes it.
QString fingerprintPath(const QString& path);

} // namespace doc::domain
