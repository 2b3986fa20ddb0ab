#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace doc::fileio {

// The directory chain of a TIFF structure (classic or BigTIFF) in a device:
// a TIFF file, or the EXIF block of a JPEG. Every offset and count is
// checked against the device's size; a broken or looping chain reads as
// empty, never as a crash.
class TiffStructure {
public:
    // The structure whose header starts at the device's first byte; none
    // when the header is not a TIFF header.
    static std::optional<TiffStructure> open(QIODevice& device);

    // Offsets of the image file directories in chain order, at most
    // `limit`; empty when the chain is broken or comes back on itself.
    QList<quint64> directories(int limit) const;

    // The first value of a numeric tag (BYTE, SHORT, LONG, RATIONAL, their
    // signed forms, FLOAT, DOUBLE, LONG8) of the directory at `offset`.
    std::optional<double> number(quint64 directory, quint16 tag) const;

private:
    TiffStructure(QIODevice& device, bool bigEndian, bool bigTiff, quint64 first);

    bool readAt(quint64 offset, qint64 length, QByteArray& out) const;
    quint64 unsignedAt(const uchar* bytes, int width) const;

    QIODevice* device_;
    bool bigEndian_;
    bool bigTiff_;
    quint64 first_;
    quint64 size_;
};

} // namespace doc::fileio
