#pragma once

#include "doc-domain/records/scanner_page_file.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class QIODevice;

namespace doc::integration {

struct ScannerEntranceReservation;

// The pixel layout of a raw "DRS1" page file.
struct ScannerRasterLayout {
    qint32 width = 0;
    // 0 while a writer does not know it yet.
    qint32 height = 0;
    qint64 rowStride = 0;
    // 1 lineart, 2 indexed, 3 grey, 4 RGB, 5 BGR, 6 BGRX (the fourth byte
    // carries nothing: drivers leave it 0).
    qint32 pixelFormat = 4;
    bool bottomUp = false;
    bool normalizeLineart = false;
    QList<quint32> palette;
    qint32 dpi = 300;
};

// The domain's record of a spooled page file: deleted with its last owner
// unless an owner took it over on disk (handedOver), and the entrance room
// it paid for is given back after the file is gone.
using doc::domain::ScannerPageFile;

std::shared_ptr<ScannerPageFile> makeScannerPageFile(const QString& path,
                                                     std::shared_ptr<ScannerEntranceReservation> reservation);

// One scanned page as it travels through the program; empty without a file.
struct ScannerPageDescriptor {
    std::shared_ptr<ScannerPageFile> file;
    QSize size;
    qint32 dpi = 300;
    qint64 byteCount = 0;
    // 0 an encoded image file, 1 a raw "DRS1" raster file.
    qint32 encoding = 0;
    ScannerRasterLayout raster;
};

// The fixed header of a raw "DRS1" page file, and the most pixel bytes one
// may hold.
constexpr qint64 kScannerRasterHeaderBytes = 1088;
constexpr qint64 kScannerRasterMaxPixelBytes = 2'147'482'560;

// Bytes of one row without padding.
qint64 scannerRasterRowBytes(const ScannerRasterLayout& layout);
// Writes the 1088-byte "DRS1" header at the device's start.
bool writeScannerRasterHeader(QIODevice& device, const ScannerRasterLayout& layout, qint64 pixelLength);
// An empty text when valid; `allowZeroHeight` while a writer still appends.
QString validateScannerRasterLayout(const ScannerRasterLayout& layout, bool allowZeroHeight);
// Reads and checks a "DRS1" header and the device's length.
bool readScannerRasterHeader(QIODevice& device, ScannerRasterLayout* layout, QString* error = nullptr);
// Decodes an encoded or raw page file; a null image with the reason on failure.
QImage loadScannerPageImage(const ScannerPageDescriptor& descriptor, QString* error = nullptr);
// The same from an open device holding the file's bytes (the descriptor's
// encoding and size are used, its file is not).
QImage decodeScannerPageImage(QIODevice& device, const ScannerPageDescriptor& descriptor, QString* error = nullptr);

} // namespace doc::integration

Q_DECLARE_METATYPE(doc::integration::ScannerPageDescriptor)
