/*
 * Moves images from an enabled TWAIN source to the page spooler, one page per step.
 * nativeEventFilter offers window messages to the source; a transfer-ready message sets
 * transferPending, and deferCancellation queues a step. transferImages then fetches a page as
 * memory strips or as a native DIB handle, closes that transfer with the source, emits the page,
 * and arranges the next step or the end of the loop. The flags transferPending, stepQueued,
 * stepRunning, stopRequested, cancelled and mateDeferred are shared by these methods and decide
 * whether another step may run.
 */
#include "doc-integration/scanner/platform/twainwrapper.h"

#include "doc-domain/concurrency/steady_time.h"
#include "doc-integration/scanner/platform/twain_interface.h"
#include "doc-integration/scanner/platform/twainwrapper_private.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_failure.h"
#include "doc-integration/scanner/scanner_raster_writer.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace doc::integration {

namespace {

} // namespace

// Checks header, palette and pixel area against sizeBytes before the writer starts, so the row
// loop needs no bounds tests of its own. The memory must stay locked for the whole call, because
// rows are read straight from dib. A failed check returns a default descriptor with a message in
// error.
ScannerPageDescriptor spoolTwainDib(const void* dib, quint64 sizeBytes, int dpi, QString* error,
                                    std::shared_ptr<ScannerEntranceReservation> reservation)
{
    if (dib == nullptr) {
        return fail(error, QStringLiteral("TWAIN 返回空 DIB"), ScannerPageDescriptor());
    }
    if (sizeBytes == 0) {
        return fail(error, QStringLiteral("TWAIN DIB 大小未知"), ScannerPageDescriptor());
    }
    // Must come before the copy below, which reads a whole 40-byte BITMAPINFOHEADER from the
    // block.
    if (sizeBytes < 40) {
        return fail(error, QStringLiteral("TWAIN DIB 头被截断"), ScannerPageDescriptor());
    }
    TW_BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, sizeof(header));
    // Widened to 64 bits before abs, since the most negative 32-bit height has no positive 32-bit
    // counterpart.
    const qint64 height = std::abs(static_cast<qint64>(header.biHeight));
    // The 100000 limits also keep the later arithmetic well inside 64 bits: a 32-bit row is at
    // most 400000 bytes, so the pixels take at most 40 billion. biSize may be above 40, because
    // longer header variants begin with the same fields.
    if (header.biSize < 40 || header.biWidth < 1 || header.biWidth > 100000 || header.biHeight == 0 || height > 100000
        || sizeBytes < header.biSize || header.biPlanes != 1 || header.biCompression != BI_RGB) {
        return fail(error, QStringLiteral("不支持的 TWAIN DIB 格式"), ScannerPageDescriptor());
    }
    int format = 0;
    switch (header.biBitCount) {
    case 1:
        format = 1;
        break;
    case 8:
        format = 2;
        break;
    case 24:
        format = 5;
        break;
    case 32:
        format = 6;
        break;
    default:
        return fail(error, QStringLiteral("不支持的 TWAIN DIB 位深"), ScannerPageDescriptor());
    }
    // DIB rows are padded to 4 bytes. Width 10 at 24 bits gives 240 + 31 = 271, 271 / 8 = 33, 33 /
    // 4 * 4 = 32: 30 bytes of pixels and 2 of padding.
    const qint64 stride = ((static_cast<qint64>(header.biWidth) * header.biBitCount + 31) / 8) / 4 * 4;
    // A zero biClrUsed stands for the full palette of the depth: 2 entries at 1 bit, 256 at 8
    // bits, none at 24 or 32 bits.
    const quint64 entries = header.biClrUsed != 0 ? header.biClrUsed
                            : header.biBitCount <= 8 ? (1ULL << header.biBitCount)
                                                     : 0;
    if (entries > 256 || (header.biBitCount == 1 && entries != 2) || sizeBytes < header.biSize + 4 * entries) {
        return fail(error, QStringLiteral("TWAIN DIB 调色板无效"), ScannerPageDescriptor());
    }
    // The palette follows the header at its declared size, and the pixels follow the palette. A
    // 40-byte header with 256 entries puts them at 40 + 4 * 256 = 1064.
    const quint64 pixelOffset = header.biSize + 4 * entries;
    if (sizeBytes < pixelOffset + static_cast<quint64>(stride) * static_cast<quint64>(height)) {
        return fail(error, QStringLiteral("TWAIN DIB 像素被截断"), ScannerPageDescriptor());
    }
    const auto* bytes = static_cast<const uchar*>(dib);
    ScannerRasterLayout layout;
    layout.width = header.biWidth;
    layout.height = static_cast<qint32>(height);
    layout.rowStride = stride;
    layout.pixelFormat = format;
    // A positive height means the bottom row is stored first. The loop below still appends rows in
    // memory order, so the writer depends on this flag to get the page the right way up.
    layout.bottomUp = header.biHeight > 0;
    layout.dpi = dpi;
    for (quint64 i = 0; i < entries; ++i) {
        const uchar* quad = bytes + header.biSize + 4 * i;
        // Palette entries are stored blue, green, red, reserved. The bytes 10 20 30 00 (hex)
        // become 0xff302010, with alpha forced to opaque.
        layout.palette.append(0xff000000u | (quint32(quad[2]) << 16) | (quint32(quad[1]) << 8) | quad[0]);
    }
    ScannerRasterWriter writer(layout, std::move(reservation));
    if (!writer.begin(error)) {
        return {};
    }
    for (qint64 row = 0; row < height; ++row) {
        if (!writer.append(reinterpret_cast<const char*>(bytes + pixelOffset + row * stride), stride, error)) {
            return {};
        }
    }
    return writer.finish(error);
}

bool TwainWrapper::Private::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
    // Without an enabled source there is nobody to offer the message to, so Qt handles it as
    // usual.
    if ((eventType != kNativeEventType && eventType != kNativeDispatcherEventType) || !sourceEnabled
        || dsmEntry == nullptr) {
        return false;
    }
    TW_EVENT event{message, MSG_NULL};
    // TWRC_DSEVENT means the message belonged to the source. It is then kept from Qt by returning
    // true, even when TWMessage carries nothing that handleSourceMessage acts on.
    if (callSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT) {
        return false;
    }
    handleSourceMessage(event.TWMessage);
    return true;
}

void TwainWrapper::Private::handleSourceMessage(TW_UINT16 message)
{
    if (message == MSG_XFERREADY) {
        transferPending = true;
        emit owner->sessionPhaseChanged(QStringLiteral("transferring"));
        // Despite its name this also starts the normal transfer: with no cancellation pending it
        // queues the next step.
        deferCancellation();
    } else if (message == MSG_CLOSEDSREQ || message == MSG_CLOSEDSOK) {
        // Set before leaving the loop, so that a step already queued finds stopRequested and
        // returns without touching the source.
        stopRequested = true;
        quitLoop();
    }
}

// Acts on a cancellation once. True means the session has been stopped here; false means that
// nothing was requested, that it was handled earlier, or that the back of a sheet must still come
// in, in which case mateDeferred is set.
bool TwainWrapper::Private::checkCancellation(bool log)
{
    if (!cancelRequested() || cancelled) {
        return false;
    }
    cancelled = true;
    // An odd page count in a duplex scan means a front without its back. With 3 pages received and
    // a transfer pending, page 4 is still fetched; with 4 received, the scan stops at once.
    if (!(duplexScan && transferPending) || receivedPages % 2 == 0) {
        mateDeferred = false;
        if (transferPending) {
            resetPendingTransfers();
        }
        quitLoop();
        return true;
    }
    // The front of this sheet is in; its back follows before stopping.
    mateDeferred = true;
    if (log) {
        qInfo() << "[Twain] cancellation deferred to preserve duplex sheet" << "receivedPages=" << receivedPages;
    }
    return false;
}

void TwainWrapper::Private::deferCancellation()
{
    if (checkCancellation(true)) {
        return;
    }
    // Keeps at most one step queued or running. After a cancellation a step is allowed just for
    // the deferred back side.
    if (stepQueued || stepRunning || !transferPending || !sourceEnabled || stopRequested
        || (cancelled && !mateDeferred)) {
        return;
    }
    stepQueued = true;
    // Queued rather than called directly, so the transfer does not run inside the native event
    // filter or inside the step that asked for the next one.
    QMetaObject::invokeMethod(owner, "runTransferStep", Qt::QueuedConnection);
}

// Discards the images the source still holds. The flag is cleared even if the source refuses the
// reset, so no later step tries to fetch them.
void TwainWrapper::Private::resetPendingTransfers()
{
    if (transferPending && sourceOpen) {
        TW_PENDINGXFERS pending{};
        const TW_UINT16 rc = callSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        if (rc != TWRC_SUCCESS) {
            qWarning() << "[Twain] pending transfer reset failed rc=" << rc;
        }
    }
    transferPending = false;
}

TW_UINT16 TwainWrapper::Private::conditionCode()
{
    // Zero doubles as "no code"; transferImages relies on that when it chooses between two
    // condition codes.
    if (!sourceOpen || dsmEntry == nullptr) {
        return 0;
    }
    TW_STATUS status{};
    if (callSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) {
        return TWCC_BUMMER;
    }
    return status.ConditionCode;
}

void TwainWrapper::Private::reportTransferCondition(TW_UINT16 code)
{
    // An empty feeder is the normal end of a scan if whole sheets came in. After 4 duplex pages it
    // is just logged; after 3 the missing back side is reported as an error, as is an empty feeder
    // before the first page.
    const bool sheetComplete = !(duplexScan && receivedPages % 2 == 1);
    if (code == TWCC_NOMEDIA && receivedPages > 0 && sheetComplete) {
        qInfo() << "[Twain] feeder exhausted after complete pages=" << receivedPages;
        return;
    }
    emit owner->errorOccurred(twainConditionMessage(
        code, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪没有正确返回当前页面，请检查卡纸、连接或驱动状态。")));
}

// Builds a page from consecutive strips. returnCode keeps the source's last answer, and an empty
// descriptor with an empty error means the source itself failed, so the caller goes on to ask for
// the condition code.
ScannerPageDescriptor TwainWrapper::Private::assembleMemoryStrips(
    std::shared_ptr<ScannerEntranceReservation> reservation, const TW_IMAGEINFO& info, int dpi,
    TW_UINT16* returnCode, QString* error)
{
    if (transferBufferBytes == 0 || info.ImageWidth < 1 || info.ImageLength < -1 || info.Compression != TWCP_NONE
        || info.Planar) {
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪返回的内存图像格式不受支持。"), ScannerPageDescriptor());
    }
    ScannerRasterLayout layout;
    if (info.PixelType == TWPT_BW && info.BitsPerPixel == 1) {
        layout.pixelFormat = 1;
        // The order depends on the pixel flavour: with vanilla set, bit 0 is white and bit 1 is
        // black, otherwise the reverse.
        layout.palette = vanilla ? QList<quint32>{0xffffffffu, 0xff000000u} : QList<quint32>{0xff000000u, 0xffffffffu};
    } else if (info.PixelType == TWPT_GRAY && info.BitsPerPixel == 8) {
        layout.pixelFormat = 3;
    } else if (info.PixelType == TWPT_RGB && info.BitsPerPixel == 24 && info.SamplesPerPixel == 3) {
        layout.pixelFormat = 4;
    } else {
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪返回了未协商的位深或颜色格式。"), ScannerPageDescriptor());
    }
    layout.width = info.ImageWidth;
    // TWAIN gives -1 for a length not known in advance, which becomes 0 here. The real number of
    // rows is then known when the source answers TWRC_XFERDONE.
    layout.height = std::max(info.ImageLength, 0);
    // Whole bytes without further padding: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes.
    layout.rowStride = (static_cast<qint64>(info.ImageWidth) * info.BitsPerPixel + 7) / 8;
    layout.dpi = dpi;
    ScannerRasterWriter writer(layout, std::move(reservation));
    if (!writer.begin(error)) {
        return {};
    }
    std::vector<char> buffer;
    buffer.resize(transferBufferBytes);
    if (buffer.empty()) {
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "无法分配扫描仪内存传输缓冲区。"), ScannerPageDescriptor());
    }
    qint64 rowsReceived = 0;
    // The bound ends the loop for a source that keeps sending strips and never reports
    // TWRC_XFERDONE.
    for (int strip = 0; strip < 1'000'000; ++strip) {
        TW_IMAGEMEMXFER transfer{};
        transfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        transfer.Memory.Length = transferBufferBytes;
        transfer.Memory.TheMem = buffer.data();
        *returnCode = callSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer);
        if (*returnCode != TWRC_SUCCESS && *returnCode != TWRC_XFERDONE) {
            return {};
        }
        const quint64 needed = static_cast<quint64>(transfer.Rows) * transfer.BytesPerRow;
        // Strips must span the full width and join without a gap: after a first strip of 64 rows,
        // the next one must have YOffset 64. The byte checks keep the row loop inside the buffer.
        if (transfer.Compression != TWCP_NONE || transfer.Columns != static_cast<TW_UINT32>(info.ImageWidth)
            || transfer.XOffset != 0 || transfer.YOffset != rowsReceived || transfer.Rows == 0
            || transfer.BytesPerRow < layout.rowStride || transfer.BytesWritten < needed
            || transfer.BytesWritten > transferBufferBytes) {
            return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪返回的图像条带不连续或长度无效。"), ScannerPageDescriptor());
        }
        for (TW_UINT32 row = 0; row < transfer.Rows; ++row) {
            // The source may pad its rows. With 30 bytes of pixels and BytesPerRow 32, reading
            // advances by 32 while 30 are appended.
            if (!writer.append(buffer.data() + static_cast<qint64>(row) * transfer.BytesPerRow, layout.rowStride,
                               error)) {
                return {};
            }
        }
        rowsReceived += transfer.Rows;
        if (*returnCode == TWRC_XFERDONE) {
            return writer.finish(error);
        }
    }
    return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪返回的图像条带数量异常。"), ScannerPageDescriptor());
}

// Runs one transfer step. The flags are checked again on entry because a stop or a cancellation
// may have arrived between queueing and running.
void TwainWrapper::Private::transferImages()
{
    stepQueued = false;
    if (checkCancellation(false)) {
        return;
    }
    if (stepRunning || !transferPending || !sourceEnabled || stopRequested || (cancelled && !mateDeferred)) {
        return;
    }
    const qint64 start = doc::domain::steadyNs();
    const qint64 waitMs = lastPageEnd == 0 ? 0 : (start - lastPageEnd) / 1'000'000;
    const bool wasMate = mateDeferred;
    // The permission to fetch a back side is good for one step. wasMate remembers it, so the end
    // of this step stops instead of deferring again.
    mateDeferred = false;
    stepRunning = true;

    // Taken before the source is asked for anything, so a refusal can still discard the pending
    // images and end the session.
    std::shared_ptr<ScannerEntranceReservation> reservation = reserveScannerEntrance(0);
    if (!reservation) {
        stepRunning = false;
        stopRequested = true;
        resetPendingTransfers();
        emit owner->errorOccurred(scannerEntranceStoppedMessage());
        quitLoop();
        return;
    }

    int dpi = scanDpi;
    TW_IMAGEINFO info{};
    if (callSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS) {
        const double resolution = info.XResolution.Whole + info.XResolution.Frac / 65536.0;
        if (std::isfinite(resolution) && resolution > 0) {
            // Fix32 resolution rounded to the nearest integer: Whole 299 with Frac 62259 is about
            // 299.95 and gives 300.
            dpi = static_cast<int>(resolution + 0.5);
        }
    } else {
        const TW_UINT16 code = conditionCode();
        // These conditions mean no image can follow. After other failures the step goes on with
        // scanDpi: a native transfer does not use info, and the strip path checks it itself.
        if (code == TWCC_PAPERJAM || code == TWCC_PAPERDOUBLEFEED || code == TWCC_CHECKDEVICEONLINE
            || code == TWCC_INTERLOCK || code == TWCC_NOMEDIA) {
            qWarning() << "[Twain] IMAGEINFO failed rc=" << TWRC_FAILURE << "cc=" << code;
            stepRunning = false;
            stopRequested = true;
            resetPendingTransfers();
            reportTransferCondition(code);
            quitLoop();
            return;
        }
    }

    const qint64 transferStart = doc::domain::steadyNs();
    TW_UINT16 rc = TWRC_FAILURE;
    QString error;
    ScannerPageDescriptor page;
    const bool memory = transferMechanism == TWSX_MEMORY;
    if (memory) {
        try {
            page = assembleMemoryStrips(reservation, info, dpi, &rc, &error);
        } catch (const std::bad_alloc&) {
            error = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪内存传输资源不足，后续扫描将改用兼容模式。");
        }
    } else {
        TW_HANDLE handle = nullptr;
        rc = callSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (rc == TWRC_XFERDONE && handle != nullptr) {
            // The size comes from the handle itself, whichever allocator
            // made it; a block of unknown size is refused by the spooler.
            const quint64 size = globalSize(handle);
            void* locked = memoryEntryPoints ? entryPoints.DSM_MemLock(handle) : globalLock(handle);
            if (locked == nullptr) {
                error = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "无法访问扫描仪返回的图像内存。");
            } else {
                page = spoolTwainDib(locked, size, dpi, &error, reservation);
                // Unlock and free must go through the same allocator as the lock, and after the
                // spooler has read its last row.
                memoryEntryPoints ? entryPoints.DSM_MemUnlock(handle) : globalUnlock(handle);
            }
        }
        // The application owns a native handle once it has been delivered, so it is freed whether
        // or not a page came out of it.
        if (handle != nullptr) {
            memoryEntryPoints ? entryPoints.DSM_MemFree(handle) : globalFree(handle);
        }
    }
    TW_UINT16 transferCode = 0;
    if (!page.file && error.isEmpty() && rc != TWRC_CANCEL) {
        // Read before the end message below, because a condition code describes the latest
        // operation and would be replaced by that call.
        transferCode = conditionCode();
    }
    const qint64 transferMs = (doc::domain::steadyNs() - transferStart) / 1'000'000;

    // A failed native transfer drops all pending images; otherwise the current one is acknowledged
    // and Count tells whether more follow.
    const TW_UINT16 endMessage = (!memory && rc == TWRC_FAILURE) ? MSG_RESET : MSG_ENDXFER;
    TW_PENDINGXFERS pending{};
    const TW_UINT16 endRc = callSource(DG_CONTROL, DAT_PENDINGXFERS, endMessage, &pending);
    stepRunning = false;
    if (endRc != TWRC_SUCCESS) {
        const TW_UINT16 code = conditionCode();
        transferPending = false;
        stopRequested = true;
        qWarning() << "[Twain] transfer cleanup failed msg=" << endMessage << "rc=" << endRc << "cc=" << code
                   << "transferCc=" << transferCode;
        emit owner->errorOccurred(twainConditionMessage(
            transferCode != 0 ? transferCode : code,
            QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪无法结束当前页面传输，请检查设备状态后重试。")));
        quitLoop();
        return;
    }
    transferPending = pending.Count != 0;
    if (cancelRequested()) {
        cancelled = true;
    }
    if (page.file) {
        ++receivedPages;
        qInfo().noquote() << QStringLiteral("[PERF][twain.transfer] page=%1 mechanism=%2 interPageWaitMs=%3 "
                                            "transferMs=%4 bytes=%5 size=%6x%7")
                                 .arg(receivedPages)
                                 .arg(memory ? QStringLiteral("memory") : QStringLiteral("native"))
                                 .arg(waitMs)
                                 .arg(transferMs)
                                 .arg(page.byteCount)
                                 .arg(page.size.width())
                                 .arg(page.size.height());
        emit owner->pageScanned(page);
        lastPageEnd = doc::domain::steadyNs();
    } else if (!error.isEmpty()) {
        if (memory) {
            // The flag is set for any failed memory transfer, whether the error arose here or in
            // the source.
            memoryTransferDisabled = true;
        }
        stopRequested = true;
        emit owner->errorOccurred(error);
    } else if (rc == TWRC_CANCEL) {
        cancelled = true;
    } else {
        if (memory) {
            memoryTransferDisabled = true;
        }
        stopRequested = true;
        qWarning() << "[Twain] image transfer failed" << "mechanism=" << transferMechanism << "rc=" << rc
                   << "cc=" << transferCode;
        reportTransferCondition(transferCode);
    }

    // First step to see the cancellation. If a front has just come in and more is pending, one
    // further step fetches its back; otherwise the rest is discarded now.
    if (cancelled && !wasMate) {
        if (duplexScan && transferPending && receivedPages % 2 == 1) {
            mateDeferred = true;
            qInfo() << "[Twain] draining duplex mate before cancellation" << "receivedPages=" << receivedPages
                    << "pending=" << pending.Count;
            deferCancellation();
        } else {
            resetPendingTransfers();
            quitLoop();
        }
    } else if (cancelled || stopRequested || !sourceEnabled) {
        resetPendingTransfers();
        quitLoop();
    } else if (transferPending) {
        deferCancellation();
    } else {
        quitLoop();
    }
}

} // namespace doc::integration
