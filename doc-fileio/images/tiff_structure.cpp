/*
 * Walks the directories of a TIFF or BigTIFF file and reads numeric tag values without decoding
 * any picture. open() checks the header and settles byte order and field widths, directories()
 * follows the chain of offsets, and number() looks up one tag in the directory at a given offset.
 * After the header, file access goes through readAt(), which checks the range against the size
 * taken at construction. The device is held by pointer and not owned, so it must outlive the
 * object, and reading moves its position.
 */
#include "doc-fileio/images/tiff_structure.h"

#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <bit>

namespace doc::fileio {

namespace {

// A directory table larger than this is no image's; reading it whole would
// only let a broken file make us allocate.
constexpr quint64 kMaxTableBytes = 1u << 20;

// Bytes taken by one value of the type. 0 marks a type not known here, which number() answers with
// no value.
int valueSize(quint16 type)
{
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
    case 16: // LONG8
    case 17: // SLONG8
    case 18: // IFD8
        return 8;
    default:
        return 0;
    }
}

} // namespace

// A negative size would turn into a huge unsigned one and defeat the range checks, so it is raised
// to 0.
TiffStructure::TiffStructure(QIODevice& device, bool bigEndian, bool bigTiff, quint64 first)
    : device_(&device)
    , bigEndian_(bigEndian)
    , bigTiff_(bigTiff)
    , first_(first)
    , size_(quint64(std::max<qint64>(0, device.size())))
{
}

std::optional<TiffStructure> TiffStructure::open(QIODevice& device)
{
    const qint64 size = device.size();
    if (size < 8 || !device.seek(0)) {
        return std::nullopt;
    }
    // A classic header has 8 bytes and a BigTIFF header 16. A file shorter than 16 bytes can
    // therefore only pass as classic.
    const QByteArray header = device.read(size >= 16 ? 16 : 8);
    if (header.size() < 8) {
        return std::nullopt;
    }
    bool bigEndian = false;
    if (header.startsWith("MM")) {
        bigEndian = true;
    } else if (!header.startsWith("II")) {
        return std::nullopt;
    }
    // The probe exists to lend its byte order to unsignedAt() while the version is still unknown;
    // its first offset of 0 is not followed.
    const TiffStructure probe(device, bigEndian, false, 0);
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const quint64 version = probe.unsignedAt(bytes + 2, 2);
    if (version == 42) {
        return TiffStructure(device, bigEndian, false, probe.unsignedAt(bytes + 4, 4));
    }
    // BigTIFF states the width of its offsets, which must be 8, then a zero word, and only then
    // the first directory offset at byte 8.
    if (version == 43 && header.size() == 16 && probe.unsignedAt(bytes + 4, 2) == 8
        && probe.unsignedAt(bytes + 6, 2) == 0) {
        return TiffStructure(device, bigEndian, true, probe.unsignedAt(bytes + 8, 8));
    }
    return std::nullopt;
}

bool TiffStructure::readAt(quint64 offset, qint64 length, QByteArray& out) const
{
    // Subtracting from size_ avoids the overflow that offset + length could cause. With 100 bytes,
    // offset 96 and length 8, only 4 remain and the read is refused.
    if (length < 0 || offset > size_ || size_ - offset < quint64(length) || !device_->seek(qint64(offset))) {
        return false;
    }
    out = device_->read(length);
    return out.size() == length;
}

// Builds the value from its lowest byte up, taking bytes from the far end when big-endian. The
// bytes 01 2C give 300 in an MM file and 11265 in an II file. `width` must not exceed 8.
quint64 TiffStructure::unsignedAt(const uchar* bytes, int width) const
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        value |= quint64(bytes[bigEndian_ ? width - 1 - i : i]) << (8 * i);
    }
    return value;
}

QList<quint64> TiffStructure::directories(int limit) const
{
    // Widths of the entry count, one entry and the link to the next directory. A classic directory
    // at offset 8 with 10 entries has its link at 8 + 2 + 120 = 130.
    const int countWidth = bigTiff_ ? 8 : 2;
    const int entryWidth = bigTiff_ ? 20 : 12;
    const int nextWidth = bigTiff_ ? 8 : 4;
    QList<quint64> found;
    QSet<quint64> visited;
    quint64 offset = first_;
    QByteArray field;
    while (offset != 0 && found.size() < limit) {
        // An offset met before means the chain loops and would not end. Then, as for an unreadable
        // directory, the result is empty and not a partial list.
        if (visited.contains(offset) || !readAt(offset, countWidth, field)) {
            return {};
        }
        visited.insert(offset);
        const quint64 entries = unsignedAt(reinterpret_cast<const uchar*>(field.constData()), countWidth);
        const quint64 tableEnd = offset + quint64(countWidth);
        // Dividing keeps a huge entry count from overflowing a product. The subtraction cannot
        // wrap, since the count field just read ends at tableEnd.
        if ((size_ - tableEnd) / quint64(entryWidth) < entries) {
            return {};
        }
        if (!readAt(tableEnd + entries * quint64(entryWidth), nextWidth, field)) {
            return {};
        }
        found.append(offset);
        offset = unsignedAt(reinterpret_cast<const uchar*>(field.constData()), nextWidth);
    }
    return found;
}

std::optional<double> TiffStructure::number(quint64 directory, quint16 tag) const
{
    const int countWidth = bigTiff_ ? 8 : 2;
    const int entryWidth = bigTiff_ ? 20 : 12;
    const int fieldWidth = bigTiff_ ? 8 : 4;
    QByteArray field;
    if (!readAt(directory, countWidth, field)) {
        return std::nullopt;
    }
    const quint64 entries = unsignedAt(reinterpret_cast<const uchar*>(field.constData()), countWidth);
    // Limits the table before memory is taken for it: at most 87381 classic entries or 52428
    // BigTIFF ones.
    if (entries > kMaxTableBytes / quint64(entryWidth)) {
        return std::nullopt;
    }
    QByteArray table;
    if (!readAt(directory + quint64(countWidth), qint64(entries) * entryWidth, table)) {
        return std::nullopt;
    }
    for (quint64 i = 0; i < entries; ++i) {
        const auto* entry = reinterpret_cast<const uchar*>(table.constData()) + i * quint64(entryWidth);
        // Entries are searched in file order without relying on them being sorted. The first one
        // with the tag decides, even when it turns out to hold no usable number.
        if (unsignedAt(entry, 2) != tag) {
            continue;
        }
        const auto type = quint16(unsignedAt(entry + 2, 2));
        const int width = valueSize(type);
        const quint64 count = unsignedAt(entry + 4, countWidth == 2 ? 4 : 8);
        // ASCII and UNDEFINED have a width of 1 but hold text or raw bytes, so they need their own
        // test.
        if (width == 0 || count == 0 || type == 2 || type == 7) {
            return std::nullopt;
        }
        const uchar* valueField = entry + 4 + (countWidth == 2 ? 4 : 8);
        QByteArray outOfLine;
        const uchar* value = valueField;
        if (width > fieldWidth) {
            if (!readAt(unsignedAt(valueField, fieldWidth), width, outOfLine)) {
                return std::nullopt;
            }
            value = reinterpret_cast<const uchar*>(outOfLine.constData());
        }
        switch (type) {
        case 1:
        case 3:
        case 4:
        case 16:
        case 18:
            return double(unsignedAt(value, width));
        case 6:
            return double(qint8(unsignedAt(value, 1)));
        case 8:
            // The narrowing cast brings back the sign: 65534 read from two bytes becomes -2.
            return double(qint16(unsignedAt(value, 2)));
        case 9:
            return double(qint32(unsignedAt(value, 4)));
        case 17:
            return double(qint64(unsignedAt(value, 8)));
        case 5:
        case 10: {
            // A rational is two 4-byte numbers, each in the file's byte order, so it cannot be
            // read as one 8-byte value. 3000000 over 10000 gives 300; a zero denominator gives no
            // value instead of infinity.
            const quint64 numerator = unsignedAt(value, 4);
            const quint64 denominator = unsignedAt(value + 4, 4);
            if (denominator == 0) {
                return std::nullopt;
            }
            return type == 5 ? double(numerator) / double(denominator)
                             : double(qint32(numerator)) / double(qint32(denominator));
        }
        case 11:
            // The bits are taken over as they are, not converted as a number: 0x43960000 becomes
            // 300.0.
            return double(std::bit_cast<float>(quint32(unsignedAt(value, 4))));
        case 12:
            return std::bit_cast<double>(unsignedAt(value, 8));
        default:
            return std::nullopt;
        }
    }
    // A missing tag gives the same empty answer as an unreadable one, so callers cannot tell the
    // two apart.
    return std::nullopt;
}

} // namespace doc::fileio
