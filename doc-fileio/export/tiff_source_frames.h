#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace doc::fileio {

// The frames of a classic TIFF file (either byte order) as they are
// stored, so the TIFF writer can copy a frame into its own file without
// decoding it: its picture data keeps its compression and bit depth. Reads
// outside data: every offset, count and length is checked against the file.
class TiffSourceFrames
{
public:
    // One directory entry, its value in little-endian order.
    struct Entry {
        quint16 tag = 0;
        quint16 type = 0;
        quint32 count = 0;
        QByteArray value;
    };
    // A frame that can be copied: its entries in tag order (the offsets of
    // its picture data and the pointers to other directories left out) and
    // where its strips or tiles lie.
    struct Frame {
        QSize pixelSize;
        std::vector<Entry> entries;
        bool tiled = false;
        std::vector<quint32> dataOffsets;
        std::vector<quint32> dataByteCounts;
    };

    // False when the file is not a classic TIFF whose directories can be
    // walked.
    bool open(const QString& path);
    int frameCount() const { return int(m_directories.size()); }
    // The frame, or nothing when it cannot be copied as it is (old-style
    // JPEG, samples wider than a byte in a big-endian file, or damage).
    std::optional<Frame> frame(int index);
    // `length` bytes at `offset`; empty when they are not all in the file.
    QByteArray read(quint64 offset, quint64 length);

    // The pixel size of each frame that can be copied, an invalid size for
    // the others; empty when the file cannot be read as a TIFF.
    static QList<QSize> copyableFrames(const QString& path);

private:
    quint16 u16(const uchar* bytes) const;
    quint32 u32(const uchar* bytes) const;

    QFile m_file;
    bool m_bigEndian = false;
    std::vector<quint32> m_directories;
};

} // namespace doc::fileio
