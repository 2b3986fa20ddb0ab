#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class QIODevice;

namespace doc::integration {

class ScannerEntranceReservation;

// The pixel layout of a raw "DRS1" page file.
struct ScannerRasterLayout {
    qint32 width = 0;
    // 0 while a writer does not know it yet.
    qint32 height = 0;
    qint64 rowStride = 0;
    // 1 lineart, 2 indexed, 3 grey, 4 RGB, 5 BGR, 6 BGRA.
    qint32 pixelFormat = 4;
    bool bottomUp = false;
    bool normalizeLineart = false;
    QList<quint32> palette;
    qint32 dpi = 300;
};

// A scanned page file in the spool. Deleted with its last owner unless an
// owner took it over on disk (kept); the entrance room it paid for is given
// back after the file is gone.
class ScannerPageFile {
public:
    ScannerPageFile(QString path, std::shared_ptr<ScannerEntranceReservation> reservation);
    ~ScannerPageFile();
    ScannerPageFile(const ScannerPageFile&) = delete;
    ScannerPageFile& operator=(const ScannerPageFile&) = delete;

    const QString& path() const { return path_; }
    const std::shared_ptr<ScannerEntranceReservation>& reservation() const { return reservation_; }
    bool isKept() const { return kept_.load(); }
    // True when this call took the file over.
    bool markKept() { return !kept_.exchange(true); }

private:
    QString path_;
    std::shared_ptr<ScannerEntranceReservation> reservation_;
    std::atomic<bool> kept_{false};
};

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

// An empty text when valid; `allowZeroHeight` while a writer still appends.
QString validateScannerRasterLayout(const ScannerRasterLayout& layout, bool allowZeroHeight);
// Reads and checks a "DRS1" header and the device's length.
bool readScannerRasterHeader(QIODevice& device, ScannerRasterLayout* layout, QString* error = nullptr);
// Decodes an encoded or raw page file; a null image with the reason on failure.
QImage loadScannerPageImage(const ScannerPageDescriptor& descriptor, QString* error = nullptr);

} // namespace doc::integration

Q_DECLARE_METATYPE(doc::integration::ScannerPageDescriptor)
