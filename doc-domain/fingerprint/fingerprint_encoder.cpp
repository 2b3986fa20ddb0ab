/*
 * Turns typed values into one byte stream and hashes it as it is produced. The composite encoders
 * break a value down to numbers, flags or length-prefixed bytes, and every byte then passes
 * through raw, which feeds the hash and the optional recording alike. No field names or type tags
 * are written, so the order and width of the calls are the format: swapping two calls changes
 * stored digests.
 */
#include "doc-domain/fingerprint/fingerprint_encoder.h"

#include <QDir>
#include <QRgba64>

#include <bit>
#include <cmath>

namespace doc::domain {

namespace {

// Shifting keeps the output independent of the host's byte order: 0x0102 gives 02 01 and six zero
// bytes.
void storeLittleEndian(quint64 value, char* out)
{
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

} // namespace

FingerprintEncoder::FingerprintEncoder(QByteArray* recording)
    : hash_(QCryptographicHash::Sha256)
    , recording_(recording)
{
}

void FingerprintEncoder::raw(const char* data, qsizetype size)
{
    if (size <= 0) {
        return;
    }
    hash_.addData(QByteArrayView(data, size));
    if (recording_) {
        recording_->append(data, size);
    }
}

void FingerprintEncoder::u64(quint64 value)
{
    char buffer[8];
    storeLittleEndian(value, buffer);
    raw(buffer, 8);
}

void FingerprintEncoder::i64(qint32 value)
{
    // Widening through qint64 carries the sign: -1 becomes eight 0xFF bytes, not four followed by
    // four zeros.
    u64(static_cast<quint64>(static_cast<qint64>(value)));
}

void FingerprintEncoder::f64(double value)
{
    quint64 bits = 0;
    if (std::isnan(value)) {
        bits = 0x7FF8000000000000ULL;
    } else if (value == 0.0) {
        // -0.0 also compares equal to 0.0, so its sign bit is dropped here; bit_cast would keep
        // it.
        bits = 0;
    } else {
        bits = std::bit_cast<quint64>(value);
    }
    u64(bits);
}

void FingerprintEncoder::f32as64(float value)
{
    f64(static_cast<double>(value));
}

void FingerprintEncoder::boolean(bool value)
{
    const char byte = value ? '\x01' : '\x00';
    raw(&byte, 1);
}

void FingerprintEncoder::bytes(const QByteArray& value)
{
    // The length keeps neighbouring fields apart: "ab","c" and "a","bc" would otherwise produce
    // the same bytes.
    u64(static_cast<quint64>(value.size()));
    raw(value.constData(), value.size());
}

void FingerprintEncoder::str(const QString& value)
{
    bytes(value.toUtf8());
}

void FingerprintEncoder::path(const QString& value)
{
    str(fingerprintPath(value));
}

void FingerprintEncoder::uuid(const QUuid& value)
{
    // A null id is already sixteen zero bytes in this form.
    bytes(value.toRfc4122());
}

void FingerprintEncoder::color(const QColor& value)
{
    // The flag separates an invalid colour (1 byte) from opaque black (33 bytes).
    boolean(value.isValid());
    if (!value.isValid()) {
        return;
    }
    const QRgba64 rgba = value.rgba64();
    u64(rgba.red());
    u64(rgba.green());
    u64(rgba.blue());
    u64(rgba.alpha());
}

void FingerprintEncoder::point(const QPointF& value)
{
    f64(value.x());
    f64(value.y());
}

void FingerprintEncoder::sizeF(const QSizeF& value)
{
    f64(value.width());
    f64(value.height());
}

void FingerprintEncoder::rect(const QRectF& value)
{
    f64(value.x());
    f64(value.y());
    f64(value.width());
    f64(value.height());
}

void FingerprintEncoder::asset(const ImageAssetRef& value)
{
    str(value.hash.trimmed());
    i64(value.size.width());
    i64(value.size.height());
    i64(value.dpi);
}

QString fingerprintPath(const QString& path)
{
    if (path.isEmpty()) {
        return QString();
    }
    // QDir::fromNativeSeparators leaves "\" alone on Unix; documents opened
    // from Windows-made lists and stored states must still hash alike.
    QString unified = QDir::fromNativeSeparators(path);
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Works on the text alone, without looking at the disk: "a\b\..\c.pdf" becomes "a/c.pdf".
    return QDir::cleanPath(unified);
}

} // namespace doc::domain
