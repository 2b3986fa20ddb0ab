/*
 * Reads scanned pages back into images and defines the header of the raw raster files among them.
 * A descriptor's encoding selects the path: 0 goes through QImageReader, 1 through the raster
 * header and a row-by-row conversion. The header writer and reader must agree on field order, byte
 * order and length, and the reader passes what it read through the layout validation before a row
 * is touched. Both paths reserve decode memory before the pixels are allocated and hold the lease
 * until they return.
 */
#include "doc-integration/scanner/scanner_page_file.h"

#include "doc-integration/resources/image_resource_governor.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_failure.h"

#include <QDataStream>
#include <QFile>
#include <QImageReader>

#include <cmath>

namespace doc::integration {

namespace {

constexpr quint32 kMagic = 0x44525331;
constexpr qint64 kMaxPixels = 536'870'912;

// Stored bits per pixel for the format numbers of the raster header. An unknown format gives 0;
// the validation refuses such a layout on its own format check.
int bitsPerPixel(int format)
{
    switch (format) {
    case 1:
        return 1;
    case 2:
    case 3:
        return 8;
    case 4:
    case 5:
        return 24;
    case 6:
        return 32;
    default:
        return 0;
    }
}

qint64 rowBytes(const ScannerRasterLayout& layout)
{
    return scannerRasterRowBytes(layout);
}

// The format of the image in memory, which can differ from the stored one: normalised lineart is
// stored at 1 bit but unpacked to 8-bit grey. Formats 4 and 5 share RGB888, and loadRawPage swaps
// the channels of format 5.
QImage::Format imageFormat(const ScannerRasterLayout& layout)
{
    switch (layout.pixelFormat) {
    case 1:
        return layout.normalizeLineart ? QImage::Format_Grayscale8 : QImage::Format_Mono;
    case 2:
        return QImage::Format_Indexed8;
    case 3:
        return QImage::Format_Grayscale8;
    case 6:
        // The fourth byte of a 32-bit scan is padding, usually 0: read as
        // alpha it would make the page transparent.
        return QImage::Format_RGB32;
    default:
        return QImage::Format_RGB888;
    }
}

QList<QRgb> colourTable(const ScannerRasterLayout& layout)
{
    QList<QRgb> table;
    for (quint32 entry : layout.palette) {
        table.append(entry);
    }
    return table;
}

// Decode memory is admitted before the pixels exist, at 4 bytes a pixel
// whatever the stored format.
std::shared_ptr<ImageResourceGovernor::Lease> reserveDecode(const QSize& size)
{
    return ImageResourceGovernor::instance()->acquire(ImageResourceKind::decodeReservation,
                                                      ImageResourceGovernor::estimateImageBytes(size, 4));
}

QImage loadEncodedPage(QIODevice& device, QString* error)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // The size is asked for before the read, so the reservation precedes the decoding; the local
    // variable keeps it until the function returns.
    const std::shared_ptr<ImageResourceGovernor::Lease> reservation = reserveDecode(reader.size());
    QImage image = reader.read();
    if (image.isNull()) {
        return fail<QImage>(error, reader.errorString());
    }
    return image;
}

QImage loadRawPage(QIODevice& file, const ScannerPageDescriptor& descriptor, QString* error)
{
    ScannerRasterLayout layout;
    QString headerError;
    if (!readScannerRasterHeader(file, &layout, &headerError)) {
        return fail<QImage>(error, headerError);
    }
    const QSize size(layout.width, layout.height);
    // An empty descriptor size means that there is nothing to compare, and the header alone
    // decides.
    if (!descriptor.size.isEmpty() && descriptor.size != size) {
        return fail<QImage>(error, QStringLiteral("扫描入口尺寸与描述不一致"));
    }
    const std::shared_ptr<ImageResourceGovernor::Lease> reservation = reserveDecode(size);
    QImage image(size, imageFormat(layout));
    if (image.isNull()) {
        return fail<QImage>(error, QStringLiteral("扫描图像内存不足"));
    }
    // Both formats hold palette indices, so the colours must be set on the image. Normalised
    // lineart is Grayscale8 here and applies the palette itself, pixel by pixel.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_Indexed8) {
        image.setColorTable(colourTable(layout));
    }
    const qint64 bytes = rowBytes(layout);
    // Normalised lineart needs a buffer for the packed row, because its bits expand to one byte
    // per pixel; other formats are read straight into the image line.
    QByteArray lineart(layout.normalizeLineart ? static_cast<int>(bytes) : 0, '\0');
    for (int r = 0; r < layout.height; ++r) {
        const int destination = layout.bottomUp ? layout.height - 1 - r : r;
        uchar* row = image.scanLine(destination);
        char* target = layout.normalizeLineart ? lineart.data() : reinterpret_cast<char*>(row);
        // Each row is sought by its stride but only the pixel bytes are read, so padding at the
        // end of a row is skipped and cannot run past the image line.
        if (!file.seek(kScannerRasterHeaderBytes + r * layout.rowStride) || file.read(target, bytes) != bytes) {
            return fail<QImage>(error, QStringLiteral("扫描栅格读取失败"));
        }
        if (layout.normalizeLineart) {
            const auto* packed = reinterpret_cast<const uchar*>(lineart.constData());
            for (int i = 0; i < layout.width; ++i) {
                // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted right by 7
                // - 2 = 5. The bit then selects one of the two palette colours.
                const QRgb colour = layout.palette.value((packed[i / 8] >> (7 - (i % 8))) & 1);
                // The weights add up to 32, so white stays 255 and black 0; pure red gives 11 *
                // 255 / 32 = 87.
                row[i] = static_cast<uchar>((11 * qRed(colour) + 16 * qGreen(colour) + 5 * qBlue(colour)) / 32);
            }
        } else if (layout.pixelFormat == 5) {
            for (int i = 0; i < layout.width; ++i) {
                // Format 5 stores the first and third byte of each pixel in the opposite order to
                // RGB888; the middle byte stays.
                std::swap(row[i * 3], row[i * 3 + 2]);
            }
        } else if (layout.pixelFormat == 6) {
            auto* pixels = reinterpret_cast<QRgb*>(row);
            for (int i = 0; i < layout.width; ++i) {
                // RGB32 expects the top byte to be 0xff, so the scan's padding is overwritten.
                pixels[i] |= 0xff000000u;
            }
        }
    }
    if (layout.normalizeLineart) {
        // Lineart whose palette maps ink to white comes out mostly dark; the page ends up mostly light.
        const QImage sample = image.scaled(64, 64, Qt::KeepAspectRatio, Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_Grayscale8);
        // The mean brightness of a reduced copy decides: 127 or less inverts the page, 128 or more
        // leaves it. The test of count comes first and keeps the division from a zero divisor.
        qint64 sum = 0;
        for (int y = 0; y < sample.height(); ++y) {
            const uchar* line = sample.constScanLine(y);
            for (int x = 0; x < sample.width(); ++x) {
                sum += line[x];
            }
        }
        const qint64 count = static_cast<qint64>(sample.width()) * sample.height();
        if (count > 0 && sum / count <= 127) {
            image.invertPixels(QImage::InvertRgb);
        }
    }
    // QImage stores dots per metre: 300 dpi / 0.0254 is about 11811.02 and is rounded to 11811.
    const int dotsPerMetre = static_cast<int>(std::lround(layout.dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

} // namespace

std::shared_ptr<ScannerPageFile> makeScannerPageFile(const QString& path,
                                                     std::shared_ptr<ScannerEntranceReservation> reservation)
{
    return std::make_shared<ScannerPageFile>(path, reservation);
}

// Rounds up to whole bytes without row padding: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes, at
// 24 bits 30. The product is formed in 64 bits so that a large width cannot overflow it.
qint64 scannerRasterRowBytes(const ScannerRasterLayout& layout)
{
    return (static_cast<qint64>(layout.width) * bitsPerPixel(layout.pixelFormat) + 7) / 8;
}

// Writes from the start of a seekable device and leaves it at the first pixel byte. The layout is
// not validated here, and palette entries beyond 256 are dropped.
bool writeScannerRasterHeader(QIODevice& device, const ScannerRasterLayout& layout, qint64 pixelLength)
{
    if (!device.seek(0)) {
        return false;
    }
    QDataStream stream(&device);
    stream.setByteOrder(QDataStream::BigEndian);
    // Bit 0 is bottom-up and bit 1 normalised lineart, so 3 means both and the reader refuses
    // anything larger.
    const qint32 flags = (layout.bottomUp ? 1 : 0) + (layout.normalizeLineart ? 2 : 0);
    const qint32 entries = static_cast<qint32>(std::min<qsizetype>(layout.palette.size(), 256));
    stream << kMagic << qint32(1) << qint32(kScannerRasterHeaderBytes) << layout.width << layout.height << layout.pixelFormat
           << layout.rowStride << layout.dpi << flags << entries << qint32(0) << pixelLength << qint64(0);
    // All 256 entries are written, unused ones as 0, so the pixels start at the same offset
    // whatever the palette size.
    for (int i = 0; i < 256; ++i) {
        stream << quint32(i < entries ? layout.palette.at(i) : 0);
    }
    return stream.status() == QDataStream::Ok && device.pos() == kScannerRasterHeaderBytes;
}

// Returns the reason for a refusal, or nothing when the layout is accepted. Height 0 passes only
// if the caller allows it; the header reader does not.
QString validateScannerRasterLayout(const ScannerRasterLayout& layout, bool allowZeroHeight)
{
    const int format = layout.pixelFormat;
    const qsizetype entries = layout.palette.size();
    // Format 1 needs exactly two colours and format 2 at least one, as their pixels are palette
    // indices. Normalising is limited to format 1 because the unpacking reads single bits.
    const bool metadataOk = layout.width > 0 && layout.height >= 0 && (allowZeroHeight || layout.height > 0)
                            && format >= 1 && format <= 6 && layout.dpi >= 1 && layout.dpi <= 100000
                            && entries <= 256 && (format != 1 || entries == 2)
                            && (!layout.normalizeLineart || format == 1) && (format != 2 || entries >= 1);
    if (!metadataOk) {
        return QStringLiteral("扫描栅格元数据无效");
    }
    // The order matters: the first test makes the stride at least 1, so the division is defined,
    // and dividing avoids the overflow that height times stride could cause. The pixel limit
    // applies as well: 30000 x 20000 is 600,000,000 pixels and is refused.
    const bool sizeOk = layout.rowStride >= rowBytes(layout) && layout.rowStride <= kScannerRasterMaxPixelBytes
                        && (layout.height == 0 || layout.height <= kScannerRasterMaxPixelBytes / layout.rowStride)
                        && static_cast<qint64>(layout.width) * std::max(layout.height, 1) <= kMaxPixels;
    if (!sizeOk) {
        return QStringLiteral("扫描栅格长度或行跨度超出入口限制");
    }
    return {};
}

// Reads from the current position of the device, which must be the start of the header. The
// caller's layout is written only when every check has passed.
bool readScannerRasterHeader(QIODevice& device, ScannerRasterLayout* layout, QString* error)
{
    QDataStream stream(&device);
    stream.setByteOrder(QDataStream::BigEndian);
    quint32 magic = 0;
    qint32 version = 0;
    qint32 headerSize = 0;
    qint32 flags = 0;
    qint32 paletteCount = 0;
    qint32 reserved32 = 0;
    qint64 pixelLength = 0;
    qint64 reserved64 = 0;
    ScannerRasterLayout read;
    stream >> magic >> version >> headerSize >> read.width >> read.height >> read.pixelFormat >> read.rowStride
        >> read.dpi >> flags >> paletteCount >> reserved32 >> pixelLength >> reserved64;
    if (stream.status() != QDataStream::Ok || magic != kMagic || version != 1 || headerSize != kScannerRasterHeaderBytes
        || read.width < 0 || read.height < 0 || read.dpi < 0 || flags < 0 || flags > 3 || paletteCount < 0
        || paletteCount > 256 || reserved32 != 0 || reserved64 != 0) {
        return fail(error, QStringLiteral("扫描栅格版本头损坏或不受支持"), false);
    }
    read.bottomUp = (flags & 1) != 0;
    read.normalizeLineart = (flags & 2) != 0;
    // All 256 entries are consumed even when few are used, so that the stream ends up behind the
    // header.
    for (int i = 0; i < 256; ++i) {
        quint32 entry = 0;
        stream >> entry;
        if (i < paletteCount) {
            read.palette.append(entry);
        }
    }
    if (stream.status() != QDataStream::Ok) {
        return false;
    }
    const QString invalid = validateScannerRasterLayout(read, false);
    if (!invalid.isEmpty()) {
        return fail(error, invalid, false);
    }
    // The length must match exactly, so a file that lost rows or has bytes left over is refused
    // before any image is allocated.
    if (static_cast<qint64>(read.height) * read.rowStride != pixelLength || device.size() != pixelLength + kScannerRasterHeaderBytes) {
        return fail(error, QStringLiteral("扫描栅格被截断或包含多余行"), false);
    }
    if (layout) {
        *layout = read;
    }
    return true;
}

QImage loadScannerPageImage(const ScannerPageDescriptor& descriptor, QString* error)
{
    if (error) {
        *error = QString();
    }
    if (!descriptor.file || descriptor.file->path.isEmpty()) {
        return fail<QImage>(error, QStringLiteral("扫描入口无效"));
    }
    // Checked before the file is opened, so an unknown encoding is reported as such even when the
    // file cannot be read.
    if (descriptor.encoding != 0 && descriptor.encoding != 1) {
        return fail<QImage>(error, QStringLiteral("未知扫描入口类型"));
    }
    QFile file(descriptor.file->path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail<QImage>(error, file.errorString());
    }
    return decodeScannerPageImage(file, descriptor, error);
}

// Works on any open device, not just a spool file, so it checks the encoding itself. The raw path
// seeks to absolute offsets and compares the device size, and therefore needs a random-access
// device holding nothing but the page.
QImage decodeScannerPageImage(QIODevice& device, const ScannerPageDescriptor& descriptor, QString* error)
{
    if (error) {
        *error = QString();
    }
    if (descriptor.encoding == 0) {
        return loadEncodedPage(device, error);
    }
    if (descriptor.encoding == 1) {
        return loadRawPage(device, descriptor, error);
    }
    return fail<QImage>(error, QStringLiteral("未知扫描入口类型"));
}

} // namespace doc::integration
