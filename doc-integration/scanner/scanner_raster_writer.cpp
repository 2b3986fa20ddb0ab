/*
 * Receives a raw page in pieces and turns it into a finished spool file with a descriptor. `begin`
 * reserves room, creates the staging file and writes a provisional header; `append` adds pixel
 * bytes; `finish` settles the height, rewrites the header, reads the file back and renames it. The
 * calls must come in that order and share the private state, where `closed` ends the writer after
 * a failed `append` or a `finish`. Until the rows are complete a failure leaves the staging file
 * to automatic removal; later failures keep it.
 */
#include "doc-integration/scanner/scanner_raster_writer.h"

#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_failure.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUuid>

namespace doc::integration {

struct ScannerRasterWriter::Private {
    ScannerRasterLayout layout;
    std::unique_ptr<QTemporaryFile> file;
    QString stagingPath;
    QString targetPath;
    QString keptPath;
    // Pixel bytes only; the 1088 header bytes are added wherever a file size is needed.
    qint64 written = 0;
    bool closed = false;
    std::shared_ptr<ScannerEntranceReservation> reservation;

    // 0 while the height is unknown, so callers test `height > 0` before using it as a limit. 100
    // rows of 300 bytes give 30,000.
    qint64 expectedBytes() const { return static_cast<qint64>(layout.height) * layout.rowStride; }

    // For failures after all rows have arrived. Turning automatic removal off keeps the received
    // data on disk when the writer is destroyed, and the message names the path. Needs an existing
    // `file`.
    ScannerPageDescriptor failStep(const QString& step, const QString& detail, QString* error)
    {
        closed = true;
        keptPath = stagingPath;
        file->setAutoRemove(false);
        const QString message = QStringLiteral("扫描入口%1失败：%2。已保留接收文件（需校验）：%3；接收字节：%4")
                                    .arg(step, detail, stagingPath, QString::number(written));
        qWarning().noquote() << "[ScannerRasterWriter]" << message;
        return fail(error, message, ScannerPageDescriptor());
    }
};

ScannerRasterWriter::ScannerRasterWriter(const ScannerRasterLayout& layout,
                                         std::shared_ptr<ScannerEntranceReservation> reservation)
    : d(std::make_unique<Private>())
{
    d->layout = layout;
    d->reservation = std::move(reservation);
}

// The temporary file removes an unfinished staging file by itself; the
// reservation goes with the private state.
ScannerRasterWriter::~ScannerRasterWriter() = default;

bool ScannerRasterWriter::begin(QString* error)
{
    // An existing file means `begin` already got as far as creating it; the repeated call is
    // refused and leaves `error` untouched.
    if (d->file) {
        return false;
    }
    const QString invalid = validateScannerRasterLayout(d->layout, true);
    if (!invalid.isEmpty()) {
        return fail(error, invalid, false);
    }
    if (!d->reservation) {
        d->reservation = reserveScannerEntrance(0);
        if (!d->reservation) {
            return fail(error, scannerEntranceStoppedMessage(), false);
        }
    }
    // With a known height the whole file is reserved up front: 30,000 pixel bytes need 31,088.
    // Otherwise only the header is, and `append` raises the amount as rows come in.
    const quint64 needed = static_cast<quint64>(d->layout.height > 0 ? d->expectedBytes() + kScannerRasterHeaderBytes : kScannerRasterHeaderBytes);
    if (!growScannerEntranceReservation(*d->reservation, needed)) {
        return fail(error, scannerEntranceStoppedMessage(), false);
    }
    if (!ensureScannerSpoolDirectory()) {
        return fail(error, QStringLiteral("无法创建扫描入口目录"), false);
    }
    const QDir spool(scannerSpoolDirectory());
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Staging and final name share the directory and the uuid, so the rename stays within one
    // directory and a leftover can be matched to its page.
    d->targetPath = spool.filePath(uuid + QStringLiteral(".drs"));
    d->file = std::make_unique<QTemporaryFile>(spool.filePath(uuid + QStringLiteral(".part.XXXXXX.drs")));
    if (!d->file->open()) {
        d->closed = true;
        return fail(error, d->file->errorString(), false);
    }
    d->stagingPath = d->file->fileName();
    // A pixel length of 0 marks the header as provisional; it takes up the space in front of the
    // rows until `finish` writes the real values.
    if (d->stagingPath.isEmpty() || !writeScannerRasterHeader(*d->file, d->layout, 0)) {
        d->closed = true;
        return fail(error,
                    QStringLiteral("扫描入口初始化失败：%1；目标：%2").arg(d->file->errorString(), d->targetPath),
                    false);
    }
    return true;
}

bool ScannerRasterWriter::append(const char* data, qint64 length, QString* error)
{
    // With a known height of 100 rows at 300 bytes, a single byte after 30,000 is refused. A
    // refusal closes the writer for good, so a page with a gap can't be finished. A null pointer
    // is accepted only with length 0.
    const bool refused = !d->file || !d->file->isOpen() || length < 0 || d->closed
                         || (data == nullptr && length > 0) || d->written + length > kScannerRasterMaxPixelBytes
                         || (d->layout.height > 0 && d->written + length > d->expectedBytes());
    if (refused) {
        d->closed = true;
        return fail(error, QStringLiteral("扫描入口超过长度限制"), false);
    }
    // The amount is the file's new total, not the increment, and is claimed before the bytes go to
    // disk.
    if (!growScannerEntranceReservation(*d->reservation, static_cast<quint64>(d->written + length + kScannerRasterHeaderBytes))) {
        d->closed = true;
        return fail(error, scannerEntranceStoppedMessage(), false);
    }
    if (length > 0 && d->file->write(data, length) != length) {
        d->closed = true;
        return fail(error, d->file->errorString(), false);
    }
    d->written += length;
    return true;
}

ScannerPageDescriptor ScannerRasterWriter::finish(QString* error)
{
    const qint64 stride = d->layout.rowStride;
    // `stride > 0` is tested before each division. At 300 bytes a row, 30,150 bytes leave a
    // remainder of 150 and are refused; 30,000 give 100 rows, which must equal the height if one
    // was announced and otherwise become it.
    const qint64 rows = stride > 0 ? d->written / stride : 0;
    const bool complete = d->file && d->file->isOpen() && !d->closed && d->written > 0 && stride > 0
                          && d->written % stride == 0 && (d->layout.height == 0 || rows == d->layout.height)
                          && rows <= std::numeric_limits<qint32>::max();
    if (!complete) {
        d->closed = true;
        return fail(error, QStringLiteral("扫描栅格未完整接收"), ScannerPageDescriptor());
    }
    d->layout.height = static_cast<qint32>(rows);

    const QString invalid = validateScannerRasterLayout(d->layout, false);
    if (!invalid.isEmpty()) {
        return d->failStep(QStringLiteral("参数校验"), invalid, error);
    }
    if (!writeScannerRasterHeader(*d->file, d->layout, d->written)) {
        return d->failStep(QStringLiteral("回写文件头"), d->file->errorString(), error);
    }
    // The check below opens the file a second time, so buffered bytes must have left this handle
    // first.
    if (!d->file->flush()) {
        return d->failStep(QStringLiteral("刷新文件"), d->file->errorString(), error);
    }
    QFile check(d->stagingPath);
    if (!check.open(QIODevice::ReadOnly)) {
        return d->failStep(QStringLiteral("打开校验文件"), check.errorString(), error);
    }
    QString checkError;
    if (!readScannerRasterHeader(check, nullptr, &checkError)) {
        return d->failStep(QStringLiteral("文件校验"), checkError, error);
    }
    // Closed before the rename, which Windows can refuse while another handle has the file open.
    check.close();

    d->file->close();
    QString path = d->targetPath;
    // A failed rename does not lose the page: the content is already verified, so the descriptor
    // simply points to the staging name.
    if (!d->file->rename(d->targetPath)) {
        qWarning() << "[ScannerRasterWriter] rename failed; using verified staging file"
                   << "source=" << d->stagingPath << "target=" << d->targetPath
                   << "error=" << d->file->errorString() << "bytes=" << d->written;
        path = d->stagingPath;
    }
    // Without this the temporary file object would delete the page along with the writer. From
    // here on the ScannerPageFile owns the file and the reservation.
    d->file->setAutoRemove(false);
    d->closed = true;

    ScannerPageDescriptor descriptor;
    descriptor.file = makeScannerPageFile(path, std::move(d->reservation));
    descriptor.size = QSize(d->layout.width, d->layout.height);
    descriptor.dpi = d->layout.dpi;
    descriptor.byteCount = d->written + kScannerRasterHeaderBytes;
    descriptor.encoding = 1;
    descriptor.raster = d->layout;
    return descriptor;
}

} // namespace doc::integration
