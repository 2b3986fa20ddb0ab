#include "doc-integration/scanner/platform/twainwrapper.h"

#include "doc-integration/scanner/platform/twain_interface.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_failure.h"
#include "doc-integration/scanner/scanner_raster_writer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace doc::integration {

using namespace twain;

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void copyIdentityText(char* target, const char* text)
{
    std::memset(target, 0, 34);
    std::strncpy(target, text, 33);
}

TW_HANDLE parentWindowHandle()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (QWindow* focus = QGuiApplication::focusWindow(); focus != nullptr && focus->winId() != 0) {
            return reinterpret_cast<TW_HANDLE>(focus->winId());
        }
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->handle() != nullptr && window->winId() != 0) {
                return reinterpret_cast<TW_HANDLE>(window->winId());
            }
        }
    }
    return nullptr;
}

} // namespace

QString twainConditionMessage(quint16 conditionCode, const QString& fallback)
{
    switch (conditionCode) {
    case TWCC_MAXCONNECTIONS:
    case TWCC_DENIED:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper",
                                           "扫描仪访问被拒绝或正在被占用，请关闭其他扫描程序后重试。");
    case TWCC_PAPERJAM:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper",
                                           "扫描仪发生卡纸，请清理卡纸后重新开始扫描。");
    case TWCC_PAPERDOUBLEFEED:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper",
                                           "扫描仪检测到多张纸同时进纸，请整理纸张后重新开始扫描。");
    case TWCC_CHECKDEVICEONLINE:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper",
                                           "扫描仪未就绪，请检查电源和连接后重试。");
    case TWCC_INTERLOCK:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper",
                                           "扫描仪盖板未关好，请关闭盖板后重试。");
    case TWCC_NOMEDIA:
        return QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper",
                                           "进纸器中没有纸张，请放入纸张后重新开始扫描。");
    default:
        return fallback;
    }
}

ScannerPageDescriptor spoolTwainDib(const void* dib, quint64 sizeBytes, int dpi, QString* error,
                                    std::shared_ptr<ScannerEntranceReservation> reservation)
{
    if (dib == nullptr) {
        return fail(error, QStringLiteral("TWAIN 返回空 DIB"), ScannerPageDescriptor());
    }
    if (sizeBytes == 0) {
        return fail(error, QStringLiteral("TWAIN DIB 大小未知"), ScannerPageDescriptor());
    }
    if (sizeBytes < 40) {
        return fail(error, QStringLiteral("TWAIN DIB 头被截断"), ScannerPageDescriptor());
    }
    TW_BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, sizeof(header));
    const qint64 height = std::abs(static_cast<qint64>(header.biHeight));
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
    const qint64 stride = ((static_cast<qint64>(header.biWidth) * header.biBitCount + 31) / 8) / 4 * 4;
    const quint64 entries = header.biClrUsed != 0 ? header.biClrUsed
                            : header.biBitCount <= 8 ? (1ULL << header.biBitCount)
                                                     : 0;
    if (entries > 256 || (header.biBitCount == 1 && entries != 2) || sizeBytes < header.biSize + 4 * entries) {
        return fail(error, QStringLiteral("TWAIN DIB 调色板无效"), ScannerPageDescriptor());
    }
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
    layout.bottomUp = header.biHeight > 0;
    layout.dpi = dpi;
    for (quint64 i = 0; i < entries; ++i) {
        const uchar* quad = bytes + header.biSize + 4 * i;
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

class TwainWrapper::Private : public QAbstractNativeEventFilter {
public:
    explicit Private(TwainWrapper* owner)
        : owner(owner)
    {
        std::memset(&appIdentity, 0, sizeof(appIdentity));
        std::memset(&sourceIdentity, 0, sizeof(sourceIdentity));
        appIdentity.Id = 0;
        appIdentity.Version.MajorNum = 1;
        appIdentity.Version.MinorNum = 0;
        appIdentity.Version.Language = 0;
        appIdentity.Version.Country = 0;
        copyIdentityText(appIdentity.Version.Info, "QuilloTool");
        appIdentity.ProtocolMajor = 2;
        appIdentity.ProtocolMinor = 5;
        appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        copyIdentityText(appIdentity.Manufacturer, "QuilloTool");
        copyIdentityText(appIdentity.ProductFamily, "QuilloTool");
        copyIdentityText(appIdentity.ProductName, "QuilloTool");
    }

    ~Private() override = default;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    TW_UINT16 call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 type, TW_UINT16 msg, TW_MEMREF data)
    {
        return dsmEntry != nullptr ? dsmEntry(&appIdentity, destination, group, type, msg, data) : TWRC_FAILURE;
    }

    TW_UINT16 callSource(TW_UINT32 group, TW_UINT16 type, TW_UINT16 msg, TW_MEMREF data)
    {
        return call(&sourceIdentity, group, type, msg, data);
    }

    void handleSourceMessage(TW_UINT16 message);
    // True when a cancellation just ended the scan.
    bool checkCancellation(bool log);
    void deferCancellation();
    void resetPendingTransfers();
    TW_UINT16 conditionCode();
    void transferImages();
    ScannerPageDescriptor assembleMemoryStrips(std::shared_ptr<ScannerEntranceReservation> reservation,
                                               const TW_IMAGEINFO& info, int dpi, TW_UINT16* returnCode,
                                               QString* error);
    void reportTransferCondition(TW_UINT16 code);

    TW_HANDLE allocHandle(TW_UINT32 bytes);
    void* lockHandle(TW_HANDLE handle);
    void unlockHandle(TW_HANDLE handle);
    void freeHandle(TW_HANDLE handle);
    TwainCapabilityValue getCapability(TW_UINT16 cap, TW_UINT16 message);
    bool isCapabilitySettable(TW_UINT16 cap);
    bool setCapability(TW_UINT16 cap, TW_UINT16 itemType, double value);
    bool setCapabilityVerified(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance);
    bool setCapabilityChecked(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance);
    void conditionMessage(TW_UINT16 cap);
    ScannerCapabilities readCapabilities();
    bool negotiateStandardParameters(const ScannerScanSettings& settings);
    bool feederReportsNoPaper(const ScannerScanSettings& settings);
    void closeOpenSource();

    void quitLoop()
    {
        if (!loop.isNull()) {
            loop->quit();
        }
    }
    bool cancelRequested() const { return cancel && cancel->load(); }

    QLibrary library;
    DSMENTRYPROC dsmEntry = nullptr;
    TW_ENTRYPOINT entryPoints{};
    bool memoryEntryPoints = false;
    TW_IDENTITY appIdentity{};
    TW_IDENTITY sourceIdentity{};
    bool dsmOpen = false;
    bool sourceOpen = false;
    bool sourceEnabled = false;
    int receivedPages = 0;
    int scanDpi = 300;
    qint64 lastPageEnd = 0;
    bool transferPending = false;
    bool stopRequested = false;
    bool cancelled = false;
    bool duplexScan = false;
    bool mateDeferred = false;
    std::shared_ptr<std::atomic<bool>> cancel;
    bool stepQueued = false;
    bool stepRunning = false;
    QString startError;
    TW_UINT16 lastRc = 0;
    TW_UINT16 lastCc = 0;
    TW_UINT16 reportedRc = 0;
    TW_UINT16 reportedCc = 0;
    QString errorMessage;
    bool memoryTransferDisabled = false;
    TW_UINT16 transferMechanism = TWSX_NATIVE;
    TW_UINT32 transferBufferBytes = 0;
    bool vanilla = true;
    QPointer<QEventLoop> loop;
    TwainWrapper* owner;
};

bool TwainWrapper::Private::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
    if ((eventType != kNativeEventType && eventType != kNativeDispatcherEventType) || !sourceEnabled
        || dsmEntry == nullptr) {
        return false;
    }
    TW_EVENT event{message, MSG_NULL};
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
        deferCancellation();
    } else if (message == MSG_CLOSEDSREQ || message == MSG_CLOSEDSOK) {
        stopRequested = true;
        quitLoop();
    }
}

bool TwainWrapper::Private::checkCancellation(bool log)
{
    if (!cancelRequested() || cancelled) {
        return false;
    }
    cancelled = true;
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
    if (stepQueued || stepRunning || !transferPending || !sourceEnabled || stopRequested
        || (cancelled && !mateDeferred)) {
        return;
    }
    stepQueued = true;
    QMetaObject::invokeMethod(owner, "runTransferStep", Qt::QueuedConnection);
}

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
    const bool sheetComplete = !(duplexScan && receivedPages % 2 == 1);
    if (code == TWCC_NOMEDIA && receivedPages > 0 && sheetComplete) {
        qInfo() << "[Twain] feeder exhausted after complete pages=" << receivedPages;
        return;
    }
    emit owner->errorOccurred(twainConditionMessage(
        code, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪没有正确返回当前页面，请检查卡纸、连接或驱动状态。")));
}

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
        layout.palette = vanilla ? QList<quint32>{0xffffffffu, 0xff000000u} : QList<quint32>{0xff000000u, 0xffffffffu};
    } else if (info.PixelType == TWPT_GRAY && info.BitsPerPixel == 8) {
        layout.pixelFormat = 3;
    } else if (info.PixelType == TWPT_RGB && info.BitsPerPixel == 24 && info.SamplesPerPixel == 3) {
        layout.pixelFormat = 4;
    } else {
        return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪返回了未协商的位深或颜色格式。"), ScannerPageDescriptor());
    }
    layout.width = info.ImageWidth;
    layout.height = std::max(info.ImageLength, 0);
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
        if (transfer.Compression != TWCP_NONE || transfer.Columns != static_cast<TW_UINT32>(info.ImageWidth)
            || transfer.XOffset != 0 || transfer.YOffset != rowsReceived || transfer.Rows == 0
            || transfer.BytesPerRow < layout.rowStride || transfer.BytesWritten < needed
            || transfer.BytesWritten > transferBufferBytes) {
            return fail(error, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪返回的图像条带不连续或长度无效。"), ScannerPageDescriptor());
        }
        for (TW_UINT32 row = 0; row < transfer.Rows; ++row) {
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

void TwainWrapper::Private::transferImages()
{
    stepQueued = false;
    if (checkCancellation(false)) {
        return;
    }
    if (stepRunning || !transferPending || !sourceEnabled || stopRequested || (cancelled && !mateDeferred)) {
        return;
    }
    const qint64 start = steadyNs();
    const qint64 waitMs = lastPageEnd == 0 ? 0 : (start - lastPageEnd) / 1'000'000;
    const bool wasMate = mateDeferred;
    mateDeferred = false;
    stepRunning = true;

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
            dpi = static_cast<int>(resolution + 0.5);
        }
    } else {
        const TW_UINT16 code = conditionCode();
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

    const qint64 transferStart = steadyNs();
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
                memoryEntryPoints ? entryPoints.DSM_MemUnlock(handle) : globalUnlock(handle);
            }
        }
        if (handle != nullptr) {
            memoryEntryPoints ? entryPoints.DSM_MemFree(handle) : globalFree(handle);
        }
    }
    TW_UINT16 transferCode = 0;
    if (!page.file && error.isEmpty() && rc != TWRC_CANCEL) {
        transferCode = conditionCode();
    }
    const qint64 transferMs = (steadyNs() - transferStart) / 1'000'000;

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
        lastPageEnd = steadyNs();
    } else if (!error.isEmpty()) {
        if (memory) {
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

TwainWrapper::TwainWrapper(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    qRegisterMetaType<ScannerPageDescriptor>("doc::integration::ScannerPageDescriptor");
}

TwainWrapper::~TwainWrapper()
{
    QCoreApplication::instance()->removeNativeEventFilter(d.get());
    TW_HANDLE parent = parentWindowHandle();
    if (d->sourceOpen) {
        if (d->sourceEnabled) {
            d->resetPendingTransfers();
            TW_USERINTERFACE ui{0, 0, parent};
            d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            d->sourceEnabled = false;
        }
        d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d->sourceIdentity);
        d->sourceOpen = false;
        std::memset(&d->sourceIdentity, 0, sizeof(d->sourceIdentity));
    }
    if (d->dsmOpen) {
        d->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
        d->dsmOpen = false;
    }
    d->dsmEntry = nullptr;
    if (d->library.isLoaded()) {
        d->library.unload();
    }
}

void TwainWrapper::runTransferStep()
{
    d->transferImages();
}

QString TwainWrapper::lastStartError() const
{
    return d->startError;
}

namespace {

// TWAIN's text fields are in the local 8-bit code page, up to their NUL.
QString identityText(const char* field)
{
    return QString::fromLocal8Bit(field, static_cast<qsizetype>(strnlen(field, 34)));
}

qint64 roundHalfAway(double value)
{
    return static_cast<qint64>(std::llround(value));
}

int itemWidth(quint16 itemType)
{
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    default:
        return 0;
    }
}

template <typename T>
T readAt(const uchar* bytes, quint64 offset)
{
    T value{};
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

quint32 readItem(const uchar* bytes, quint64 offset, int width)
{
    switch (width) {
    case 1:
        return bytes[offset];
    case 2:
        return readAt<quint16>(bytes, offset);
    default:
        return readAt<quint32>(bytes, offset);
    }
}

bool near(const TwainCapabilityValue& value, double target)
{
    return std::any_of(value.values.begin(), value.values.end(),
                       [target](double item) { return std::abs(item - target) < 0.51; });
}

int rounded(double value)
{
    return static_cast<int>(roundHalfAway(value));
}

} // namespace

double twainItemToDouble(quint16 itemType, quint32 raw)
{
    switch (itemType) {
    case TWTY_INT8:
        return static_cast<qint8>(raw & 0xff);
    case TWTY_INT16:
        return static_cast<qint16>(raw & 0xffff);
    case TWTY_INT32:
        return static_cast<qint32>(raw);
    case TWTY_UINT8:
        return raw & 0xff;
    case TWTY_UINT16:
    case TWTY_BOOL:
        return raw & 0xffff;
    case TWTY_UINT32:
        return raw;
    case TWTY_FIX32:
        return static_cast<qint16>(raw & 0xffff) + static_cast<double>(raw >> 16) / 65536.0;
    default:
        return 0;
    }
}

quint32 twainEncodeItem(quint16 itemType, double value)
{
    switch (itemType) {
    case TWTY_INT8:
        return static_cast<quint32>(static_cast<qint32>(static_cast<qint8>(roundHalfAway(value))));
    case TWTY_INT16:
        return static_cast<quint32>(static_cast<qint32>(static_cast<qint16>(roundHalfAway(value))));
    case TWTY_INT32:
        return static_cast<quint32>(static_cast<qint32>(roundHalfAway(value)));
    case TWTY_UINT8:
        return static_cast<quint32>(roundHalfAway(value)) & 0xff;
    case TWTY_UINT16:
    case TWTY_BOOL:
        return static_cast<quint32>(roundHalfAway(value)) & 0xffff;
    case TWTY_UINT32:
        return static_cast<quint32>(roundHalfAway(std::max(value, 0.0)));
    case TWTY_FIX32: {
        const double clamped = std::clamp(value, -32768.0, 32767.0);
        double whole = std::trunc(clamped);
        double fraction = clamped - whole;
        if (fraction < 0) {
            whole -= 1;
            fraction += 1;
        }
        qint64 bits = roundHalfAway(fraction * 65536.0);
        if (bits == 65536) {
            whole += 1;
            bits = 0;
        }
        return (static_cast<quint32>(bits) << 16) | (static_cast<quint32>(static_cast<qint32>(whole)) & 0xffff);
    }
    default:
        return 0;
    }
}

TwainCapabilityValue twainDecodeContainer(quint16 conType, const uchar* bytes, quint64 size)
{
    TwainCapabilityValue value;
    const bool sized = size != 0;
    const auto items = [&](quint64 header) {
        const quint16 type = readAt<quint16>(bytes, 0);
        const quint32 count = readAt<quint32>(bytes, 2);
        const int width = itemWidth(type);
        if (type > 7 || count > 4096 || width == 0 || (sized && (size - header) / width < count)) {
            return false;
        }
        value.itemType = type;
        for (quint32 i = 0; i < count; ++i) {
            value.values.append(twainItemToDouble(type, readItem(bytes, header + quint64(i) * width, width)));
        }
        return true;
    };
    switch (conType) {
    case TWON_ARRAY:
        if ((sized && size < 6) || !items(6)) {
            return {};
        }
        if (!value.values.isEmpty()) {
            value.currentValue = value.defaultValue = value.values.first();
        }
        value.ok = !value.values.isEmpty();
        return value;
    case TWON_ENUMERATION: {
        if ((sized && size < 14) || !items(14)) {
            return {};
        }
        const quint32 current = readAt<quint32>(bytes, 6);
        const quint32 fallback = readAt<quint32>(bytes, 10);
        if (current < static_cast<quint32>(value.values.size())) {
            value.currentValue = value.values.at(current);
        }
        if (fallback < static_cast<quint32>(value.values.size())) {
            value.defaultValue = value.values.at(fallback);
        }
        value.ok = !value.values.isEmpty();
        return value;
    }
    case TWON_ONEVALUE: {
        const quint16 type = readAt<quint16>(bytes, 0);
        if ((sized && size < 6) || type > 7) {
            return {};
        }
        value.itemType = type;
        const double item = twainItemToDouble(type, readAt<quint32>(bytes, 2));
        value.values = {item};
        value.currentValue = value.defaultValue = item;
        value.ok = true;
        return value;
    }
    case TWON_RANGE: {
        const quint16 type = readAt<quint16>(bytes, 0);
        if ((sized && size < 22) || type > 7) {
            return {};
        }
        value.itemType = type;
        value.isRange = true;
        value.minValue = twainItemToDouble(type, readAt<quint32>(bytes, 2));
        value.maxValue = twainItemToDouble(type, readAt<quint32>(bytes, 6));
        value.stepSize = twainItemToDouble(type, readAt<quint32>(bytes, 10));
        value.defaultValue = twainItemToDouble(type, readAt<quint32>(bytes, 14));
        value.currentValue = twainItemToDouble(type, readAt<quint32>(bytes, 18));
        value.ok = std::isfinite(value.minValue) && std::isfinite(value.maxValue) && value.minValue <= value.maxValue;
        return value;
    }
    default:
        return {};
    }
}

QList<int> twainResolutionValues(const TwainCapabilityValue& value)
{
    QList<double> candidates;
    if (value.isRange) {
        for (double candidate : {75.0, 100.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0, 2400.0, 4800.0}) {
            if (candidate < value.minValue - 0.01 || candidate > value.maxValue + 0.01) {
                continue;
            }
            if (value.stepSize > 0) {
                candidate = static_cast<double>(roundHalfAway((candidate - value.minValue) / value.stepSize))
                                * value.stepSize
                            + value.minValue;
                if (!std::isfinite(candidate) || candidate < value.minValue - 0.01
                    || candidate > value.maxValue + 0.01) {
                    continue;
                }
            }
            candidates.append(candidate);
        }
        candidates.append(value.currentValue);
        candidates.append(value.defaultValue);
    } else {
        candidates = value.values;
    }
    QList<int> result;
    for (double candidate : candidates) {
        if (!std::isfinite(candidate)) {
            continue;
        }
        const qint64 dpi = roundHalfAway(candidate);
        if (dpi >= 50 && dpi <= 4800 && !result.contains(static_cast<int>(dpi))) {
            result.append(static_cast<int>(dpi));
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

QString twainDsmLibraryPath(bool* besideProgram)
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libtwaindsm.so");
    const bool exists = QFileInfo(beside).isFile();
    if (besideProgram != nullptr) {
        *besideProgram = exists;
    }
    if (exists) {
        return beside;
    }
    // Only an absolute path: a bare name would go through the library
    // search path, where anybody's file could answer.
    const QString configured = qEnvironmentVariable("QUILLO_TWAIN_DSM");
    return QFileInfo(configured).isAbsolute() ? configured : QString();
}

TW_HANDLE TwainWrapper::Private::allocHandle(TW_UINT32 bytes)
{
    return memoryEntryPoints ? entryPoints.DSM_MemAllocate(bytes) : globalAlloc(bytes);
}

void* TwainWrapper::Private::lockHandle(TW_HANDLE handle)
{
    return memoryEntryPoints ? entryPoints.DSM_MemLock(handle) : globalLock(handle);
}

void TwainWrapper::Private::unlockHandle(TW_HANDLE handle)
{
    memoryEntryPoints ? entryPoints.DSM_MemUnlock(handle) : globalUnlock(handle);
}

void TwainWrapper::Private::freeHandle(TW_HANDLE handle)
{
    if (handle != nullptr) {
        memoryEntryPoints ? entryPoints.DSM_MemFree(handle) : globalFree(handle);
    }
}

TwainCapabilityValue TwainWrapper::Private::getCapability(TW_UINT16 cap, TW_UINT16 message)
{
    if (dsmEntry == nullptr || !sourceOpen) {
        return {};
    }
    TW_CAPABILITY request{cap, message == MSG_QUERYSUPPORT ? TWON_ONEVALUE : TWON_DONTCARE16, nullptr};
    const TW_UINT16 rc = callSource(DG_CONTROL, DAT_CAPABILITY, message, &request);
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {
        lastRc = rc;
        lastCc = conditionCode();
        qDebug().noquote() << QStringLiteral("[Twain] capability read unsupported/failed cap=0x%1 msg=0x%2 rc=0x%3 cc=0x%4")
                                  .arg(cap, 0, 16)
                                  .arg(message, 0, 16)
                                  .arg(rc, 0, 16)
                                  .arg(lastCc, 0, 16);
        freeHandle(request.hContainer);
        return {};
    }
    if (request.hContainer == nullptr) {
        return {};
    }
    // Sizes are known only for handles that carry them; with a size of 0
    // the size tests are skipped, as the standard leaves them to the source.
    const quint64 size = memoryEntryPoints ? 0 : globalSize(request.hContainer);
    const auto* bytes = static_cast<const uchar*>(lockHandle(request.hContainer));
    TwainCapabilityValue value;
    if (bytes != nullptr) {
        if (memoryEntryPoints || size != 0) {
            value = twainDecodeContainer(request.ConType, bytes, size);
        }
        unlockHandle(request.hContainer);
    }
    freeHandle(request.hContainer);
    return value;
}

bool TwainWrapper::Private::isCapabilitySettable(TW_UINT16 cap)
{
    const TwainCapabilityValue support = getCapability(cap, MSG_QUERYSUPPORT);
    return support.ok && (rounded(support.currentValue) & TWQC_SET) != 0;
}

bool TwainWrapper::Private::setCapability(TW_UINT16 cap, TW_UINT16 itemType, double value)
{
    if (dsmEntry == nullptr || !sourceOpen) {
        return false;
    }
    TW_HANDLE handle = allocHandle(6);
    if (handle == nullptr) {
        return false;
    }
    auto* bytes = static_cast<uchar*>(lockHandle(handle));
    if (bytes == nullptr) {
        freeHandle(handle);
        return false;
    }
    const quint32 item = twainEncodeItem(itemType, value);
    std::memcpy(bytes, &itemType, 2);
    std::memcpy(bytes + 2, &item, 4);
    unlockHandle(handle);
    TW_CAPABILITY request{cap, TWON_ONEVALUE, handle};
    const TW_UINT16 rc = callSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request);
    freeHandle(handle);
    if (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) {
        return true;
    }
    lastRc = rc;
    lastCc = conditionCode();
    qWarning().noquote() << QStringLiteral("[Twain] capability set failed cap=0x%1 rc=0x%2 cc=0x%3")
                                .arg(cap, 0, 16)
                                .arg(rc, 0, 16)
                                .arg(lastCc, 0, 16);
    return false;
}

bool TwainWrapper::Private::setCapabilityVerified(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance)
{
    lastRc = 0;
    lastCc = 0;
    const TwainCapabilityValue current = getCapability(cap, MSG_GETCURRENT);
    if (current.ok && std::abs(current.currentValue - value) <= tolerance) {
        return true;
    }
    if (!isCapabilitySettable(cap) || !setCapability(cap, itemType, value)) {
        return false;
    }
    const TwainCapabilityValue after = getCapability(cap, MSG_GETCURRENT);
    return after.ok && std::abs(after.currentValue - value) <= tolerance;
}

bool TwainWrapper::Private::setCapabilityChecked(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance)
{
    if (setCapabilityVerified(cap, itemType, value, tolerance)) {
        return true;
    }
    conditionMessage(cap);
    return false;
}

void TwainWrapper::Private::conditionMessage(TW_UINT16 cap)
{
    if (!errorMessage.isEmpty()) {
        return;
    }
    reportedRc = lastRc;
    // A value that merely did not hold counts as a bad value.
    reportedCc = lastCc != 0 ? lastCc : (lastRc == TWRC_BUSY ? 0 : TWCC_BADVALUE);
    if (reportedCc == TWCC_BADCAP || reportedCc == TWCC_BADVALUE || reportedCc == TWCC_CAPUNSUPPORTED
        || reportedCc == TWCC_CAPBADOPERATION) {
        errorMessage = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪未接受当前扫描参数，请调整来源、分辨率或色彩后重试。");
    } else {
        errorMessage = twainConditionMessage(reportedCc, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描启动失败，请检查设备连接和占用情况后重试。"));
    }
    qWarning().noquote() << QStringLiteral("[Twain] startup capability failed cap=0x%1 rc=0x%2 cc=0x%3")
                                .arg(cap, 0, 16)
                                .arg(reportedRc, 0, 16)
                                .arg(reportedCc, 0, 16);
}

ScannerCapabilities TwainWrapper::Private::readCapabilities()
{
    ScannerCapabilities caps;
    if (!sourceOpen) {
        return caps;
    }
    caps.probed = true;
    const TwainCapabilityValue ui = getCapability(CAP_UICONTROLLABLE, MSG_GET);
    const TwainCapabilityValue feeder = getCapability(CAP_FEEDERENABLED, MSG_GET);
    const TwainCapabilityValue duplex = getCapability(CAP_DUPLEX, MSG_GET);
    const TwainCapabilityValue side = getCapability(CAP_CAMERASIDE, MSG_GET);
    const TwainCapabilityValue pixel = getCapability(ICAP_PIXELTYPE, MSG_GET);
    const TwainCapabilityValue xres = getCapability(ICAP_XRESOLUTION, MSG_GET);
    const TwainCapabilityValue yres = getCapability(ICAP_YRESOLUTION, MSG_GET);
    const TwainCapabilityValue brightness = getCapability(ICAP_BRIGHTNESS, MSG_GET);
    if (!feeder.ok || near(feeder, 0)) {
        caps.sources.append(QStringLiteral("flatbed"));
    }
    if (feeder.ok && near(feeder, 1)) {
        caps.sources.append(QStringLiteral("adf_front"));
        if (duplex.ok && rounded(duplex.currentValue) != 0) {
            caps.sources.append(QStringLiteral("adf_duplex"));
            caps.supportsDuplex = true;
        }
        if (side.ok && (near(side, TWCS_BOTTOM) || near(side, TWCS_BOTH))) {
            caps.sources.append(QStringLiteral("adf_back"));
            caps.supportsBackSide = true;
        }
    }
    if (caps.sources.isEmpty()) {
        caps.sources.append(QStringLiteral("auto"));
    }
    if (pixel.ok) {
        if (near(pixel, TWPT_RGB)) {
            caps.colorModes.append(QStringLiteral("Color"));
        }
        if (near(pixel, TWPT_GRAY)) {
            caps.colorModes.append(QStringLiteral("Gray"));
        }
        if (near(pixel, TWPT_BW)) {
            caps.colorModes.append(QStringLiteral("Lineart"));
        }
    }
    QList<int> x = xres.ok ? twainResolutionValues(xres) : QList<int>();
    const QList<int> y = yres.ok ? twainResolutionValues(yres) : QList<int>();
    if (!x.isEmpty() && !y.isEmpty()) {
        QList<int> common;
        for (int dpi : x) {
            if (y.contains(dpi)) {
                common.append(dpi);
            }
        }
        x = common;
    }
    caps.dpiValues = !x.isEmpty() ? x : y;
    caps.supportsBrightness = brightness.ok && isCapabilitySettable(ICAP_BRIGHTNESS);
    caps.supportsApplicationControl =
        ui.ok && rounded(ui.currentValue) != 0 && !caps.colorModes.isEmpty() && !caps.dpiValues.isEmpty();
    return caps;
}

bool TwainWrapper::Private::negotiateStandardParameters(const ScannerScanSettings& settings)
{
    transferMechanism = TWSX_NATIVE;
    transferBufferBytes = 0;
    errorMessage.clear();
    lastRc = lastCc = reportedRc = reportedCc = 0;

    TwainCapabilityValue ui = getCapability(CAP_UICONTROLLABLE, MSG_GETCURRENT);
    if (!ui.ok) {
        ui = getCapability(CAP_UICONTROLLABLE, MSG_GET);
    }
    if (!ui.ok || rounded(ui.currentValue) == 0) {
        if (ui.ok) {
            lastRc = TWRC_FAILURE;
            lastCc = TWCC_CAPUNSUPPORTED;
        }
        conditionMessage(CAP_UICONTROLLABLE);
        if (ui.ok || reportedCc == TWCC_CAPUNSUPPORTED) {
            errorMessage = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "此扫描仪驱动不支持无窗口扫描，请更新扫描仪驱动或选择其他可用设备。");
        }
        return false;
    }

    bool feederOk = true;
    const ScannerScanSource source = scanSourceFromKey(settings.source);
    const auto enableFeeder = [&](bool duplexWanted) {
        if (setCapabilityVerified(CAP_FEEDERENABLED, TWTY_BOOL, 1, 0.01)) {
            setCapabilityVerified(CAP_AUTOFEED, TWTY_BOOL, 1, 0.01);
            if (!setCapabilityVerified(CAP_DUPLEXENABLED, TWTY_BOOL, duplexWanted ? 1 : 0, 0.01) && duplexWanted) {
                conditionMessage(CAP_DUPLEXENABLED);
                feederOk = false;
            }
        } else {
            conditionMessage(CAP_FEEDERENABLED);
            if (!duplexWanted) {
                setCapabilityVerified(CAP_DUPLEXENABLED, TWTY_BOOL, 0, 0.01);
            }
            feederOk = false;
        }
    };
    switch (source) {
    case ScannerScanSource::Flatbed:
        if (!setCapabilityVerified(CAP_FEEDERENABLED, TWTY_BOOL, 0, 0.01)) {
            conditionMessage(CAP_FEEDERENABLED);
            feederOk = false;
        }
        break;
    case ScannerScanSource::AdfFront:
    case ScannerScanSource::AdfBack:
        enableFeeder(false);
        break;
    case ScannerScanSource::AdfDuplex:
        enableFeeder(true);
        break;
    default:
        break;
    }

    const QString mode = settings.colorMode.trimmed();
    const bool gray = mode.compare(QLatin1String("Gray"), Qt::CaseInsensitive) == 0;
    const bool lineart = mode.compare(QLatin1String("Lineart"), Qt::CaseInsensitive) == 0;
    const int pixelType = gray ? TWPT_GRAY : lineart ? TWPT_BW : TWPT_RGB;
    const int bitDepth = lineart ? 1 : 8;
    bool pixelOk = false;
    if (feederOk) {
        pixelOk = setCapabilityVerified(ICAP_PIXELTYPE, TWTY_UINT16, pixelType, 0.01);
        if (!pixelOk) {
            conditionMessage(ICAP_PIXELTYPE);
        }
    }
    const TwainCapabilityValue depth = getCapability(ICAP_BITDEPTH, MSG_GET);
    if (depth.ok && (depth.isRange || near(depth, bitDepth))) {
        setCapabilityVerified(ICAP_BITDEPTH, depth.itemType, bitDepth, 0.01);
    }

    const TwainCapabilityValue units = getCapability(ICAP_UNITS, MSG_GETCURRENT);
    if (!pixelOk) {
        return false;
    }
    if (!(units.ok && rounded(units.currentValue) == TWUN_INCHES)
        && !setCapabilityChecked(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES, 0.01)) {
        return false;
    }
    if (!setCapabilityChecked(ICAP_XRESOLUTION, TWTY_FIX32, settings.dpi, 0.51)
        || !setCapabilityChecked(ICAP_YRESOLUTION, TWTY_FIX32, settings.dpi, 0.51)) {
        return false;
    }

    if (settings.brightness != 0) {
        const TwainCapabilityValue range = getCapability(ICAP_BRIGHTNESS, MSG_GET);
        if (range.ok && range.isRange && isCapabilitySettable(ICAP_BRIGHTNESS)) {
            const int b = std::clamp(settings.brightness, -100, 100);
            double target = range.minValue + (range.maxValue - range.minValue) * (b + 100) / 200.0;
            if (range.stepSize > 0) {
                target = static_cast<double>(roundHalfAway((target - range.minValue) / range.stepSize))
                             * range.stepSize
                         + range.minValue;
            }
            const double tolerance = std::max(std::abs(range.stepSize) * 0.5 + 0.001, 0.01);
            setCapabilityVerified(ICAP_BRIGHTNESS, range.itemType, target, tolerance);
        }
    }

    if (!setCapabilityVerified(CAP_INDICATORS, TWTY_BOOL, 0, 0.01)) {
        conditionMessage(CAP_INDICATORS);
        if (reportedCc == TWCC_BADCAP || reportedCc == TWCC_BADVALUE || reportedCc == TWCC_CAPUNSUPPORTED
            || reportedCc == TWCC_CAPBADOPERATION) {
            errorMessage = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "此扫描仪驱动无法关闭提示窗口，请更新扫描仪驱动或选择其他可用设备。");
        }
        return false;
    }

    const TwainCapabilityValue flavor = getCapability(ICAP_PIXELFLAVOR, MSG_GETCURRENT);
    vanilla = flavor.ok && rounded(flavor.currentValue) == TWPF_VANILLA;

    bool memory = false;
    const TwainCapabilityValue mechanisms = getCapability(ICAP_XFERMECH, MSG_GET);
    if (!memoryTransferDisabled && mechanisms.ok && !mechanisms.values.isEmpty() && near(mechanisms, TWSX_MEMORY)
        && setCapabilityVerified(ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE, 0.01)
        && (pixelType == TWPT_GRAY
            || (pixelType == TWPT_RGB && setCapabilityVerified(ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY, 0.01))
            || (pixelType == TWPT_BW && setCapabilityVerified(ICAP_BITORDER, TWTY_UINT16, TWBO_MSBFIRST, 0.01)))
        && setCapabilityVerified(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY, 0.01)) {
        TW_SETUPMEMXFER setup{};
        if (callSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) == TWRC_SUCCESS && setup.MinBufSize != 0
            && setup.MinBufSize <= 0x4000000u && setup.MaxBufSize >= setup.MinBufSize) {
            TW_UINT32 buffer = setup.Preferred == 0 || setup.Preferred >= 0x800000u ? 0x800000u : setup.Preferred;
            buffer = std::max(std::min(buffer, setup.MaxBufSize), setup.MinBufSize);
            transferBufferBytes = buffer;
            transferMechanism = TWSX_MEMORY;
            memory = true;
        }
    }
    if (!memory) {
        transferBufferBytes = 0;
        transferMechanism = TWSX_NATIVE;
        if (!setCapabilityChecked(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE, 0.01)) {
            return false;
        }
    }
    setCapability(CAP_XFERCOUNT, TWTY_INT16, settings.maxPages > 0 ? settings.maxPages : -1);
    qInfo().noquote() << QStringLiteral("[Twain] standard parameter negotiation accepted source=%1 dpi=%2 color=%3 "
                                        "indicatorsSuppressed=true transfer=%4 transferBufferBytes=%5")
                             .arg(scanSourceKey(source))
                             .arg(settings.dpi)
                             .arg(settings.colorMode)
                             .arg(memory ? QStringLiteral("memory") : QStringLiteral("native"))
                             .arg(transferBufferBytes);
    return true;
}

bool TwainWrapper::Private::feederReportsNoPaper(const ScannerScanSettings& settings)
{
    if (scanSourceFromKey(settings.source) == ScannerScanSource::Flatbed) {
        return false;
    }
    const TwainCapabilityValue enabled = getCapability(CAP_FEEDERENABLED, MSG_GETCURRENT);
    if (!enabled.ok || rounded(enabled.currentValue) == 0) {
        return false;
    }
    const TwainCapabilityValue loaded = getCapability(CAP_FEEDERLOADED, MSG_GETCURRENT);
    const bool isLoaded = loaded.ok && rounded(loaded.currentValue) != 0;
    qInfo() << "[Twain] feeder paper state known=" << loaded.ok << "loaded=" << isLoaded;
    return loaded.ok && !isLoaded;
}

void TwainWrapper::Private::closeOpenSource()
{
    if (!sourceOpen) {
        return;
    }
    if (sourceEnabled) {
        if (transferPending) {
            resetPendingTransfers();
        }
        TW_USERINTERFACE ui{0, 0, parentWindowHandle()};
        callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        sourceEnabled = false;
    }
    call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceIdentity);
    sourceOpen = false;
    std::memset(&sourceIdentity, 0, sizeof(sourceIdentity));
}

bool TwainWrapper::ensureDsmLoaded(const QString& libraryPath)
{
    if (d->dsmOpen) {
        return true;
    }
    const auto failed = [this](const QString& message) {
        d->startError = message;
        emit errorOccurred(message);
        return false;
    };
    if (d->dsmEntry == nullptr) {
        bool besideProgram = false;
        const QString path = libraryPath.isEmpty() ? twainDsmLibraryPath(&besideProgram) : libraryPath;
        if (!QFileInfo(path).isAbsolute()) {
            qWarning() << "[Twain] failed to load x64 DSM:" << path << "no absolute library path is configured";
            return failed(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "缺少 64 位 TWAIN 组件，请重新安装完整版本。"));
        }
        d->library.setFileName(path);
        if (!d->library.load()) {
            qWarning() << "[Twain] failed to load x64 DSM:" << d->library.fileName() << d->library.errorString();
            return failed(besideProgram ? QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "随软件提供的 64 位 TWAIN 组件无法加载，请重新安装软件。")
                                        : QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "缺少 64 位 TWAIN 组件，请重新安装完整版本。"));
        }
        qInfo() << "[Twain] loaded x64 DSM:" << d->library.fileName();
        d->dsmEntry = reinterpret_cast<DSMENTRYPROC>(d->library.resolve("DSM_Entry"));
        if (d->dsmEntry == nullptr) {
            qWarning() << "[Twain] DSM_Entry is missing from:" << d->library.fileName() << d->library.errorString();
            d->library.unload();
            return failed(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "64 位 TWAIN 组件无效或已损坏，请重新安装软件。"));
        }
    }
    TW_HANDLE parent = parentWindowHandle();
    if (d->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) {
        return failed(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "无法启动扫描功能，请重启软件后重试。"));
    }
    d->dsmOpen = true;
    d->memoryEntryPoints = false;
    if ((d->appIdentity.SupportedGroups & DF_DSM2) == 0) {
        return true;
    }
    TW_ENTRYPOINT entry{};
    entry.Size = sizeof(TW_ENTRYPOINT);
    const TW_UINT16 rc = d->call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry);
    if (rc == TWRC_SUCCESS && entry.DSM_MemAllocate != nullptr && entry.DSM_MemFree != nullptr
        && entry.DSM_MemLock != nullptr && entry.DSM_MemUnlock != nullptr) {
        d->entryPoints = entry;
        d->memoryEntryPoints = true;
        qInfo() << "[Twain] DSM2 entry points initialized";
        return true;
    }
    qWarning() << "[Twain] DSM2 DAT_ENTRYPOINT failed" << "rc=" << rc;
    d->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    d->dsmOpen = false;
    return failed(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "TWAIN 2.x 驱动管理器未提供完整内存接口，为避免驱动崩溃已停止扫描。"));
}

QList<TwainSourceEntry> TwainWrapper::listSources()
{
    QList<TwainSourceEntry> sources;
    if (!ensureDsmLoaded()) {
        return sources;
    }
    TW_IDENTITY identity{};
    TW_UINT16 rc = d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
    while (rc == TWRC_SUCCESS) {
        const QString product = identityText(identity.ProductName);
        sources.append({product, identityText(identity.Manufacturer), identityText(identity.ProductFamily), product});
        rc = d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
    }
    if (sources.isEmpty()) {
        qInfo() << "[Twain] x64 DSM is available but no x64 TWAIN data source was found;32-bit-only drivers "
                   "require the future x86 bridge";
    }
    return sources;
}

bool TwainWrapper::openSource(const QString& sourceName)
{
    if (!ensureDsmLoaded()) {
        return false;
    }
    d->closeOpenSource();
    TW_IDENTITY identity{};
    TW_UINT16 rc = d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
    while (rc == TWRC_SUCCESS) {
        if (identityText(identity.ProductName).compare(sourceName, Qt::CaseInsensitive) == 0) {
            TW_IDENTITY copy = identity;
            if (d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &copy) != TWRC_SUCCESS) {
                d->startError = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "无法打开扫描仪，请检查设备是否被占用。");
                emit errorOccurred(d->startError);
                return false;
            }
            d->sourceIdentity = copy;
            d->sourceOpen = true;
            return true;
        }
        rc = d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
    }
    d->startError = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "未找到所选扫描仪，请检查设备连接后刷新列表。");
    emit errorOccurred(d->startError);
    return false;
}

void TwainWrapper::closeSource()
{
    d->closeOpenSource();
}

ScannerCapabilities TwainWrapper::probeCapabilities(const QString& sourceName)
{
    if (!openSource(sourceName)) {
        return {};
    }
    const ScannerCapabilities caps = d->readCapabilities();
    d->closeOpenSource();
    return caps;
}

int TwainWrapper::scan(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel)
{
    if (!d->sourceOpen) {
        return 0;
    }
    // The flag stays alive for the call even if the caller drops it.
    d->cancel = cancel;
    const auto finish = [this](int pages) {
        d->cancel.reset();
        return pages;
    };
    if (d->cancelRequested()) {
        d->cancelled = true;
        return finish(0);
    }
    bool retried = false;
    // At most once per call: a transient refusal is given 200 ms.
    const auto retryOnce = [this, &retried] {
        if (retried || d->cancelRequested()) {
            return false;
        }
        retried = true;
        qInfo() << "[Twain] retrying startup once without vendor UI after 200ms";
        for (int i = 0; i < 10; ++i) {
            if (d->cancelRequested()) {
                return false;
            }
            QThread::msleep(20);
        }
        return !d->cancelRequested();
    };
    while (!d->negotiateStandardParameters(settings)) {
        const bool transient = d->reportedCc == TWCC_BUMMER || d->reportedCc == TWCC_OPERATIONERROR
                               || (d->reportedCc == 0 && d->reportedRc == TWRC_BUSY);
        if (transient && retryOnce()) {
            continue;
        }
        if (!d->cancelRequested()) {
            emit errorOccurred(d->errorMessage);
        }
        return finish(0);
    }
    if (d->feederReportsNoPaper(settings)) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "进纸器中没有纸张，请放入纸张后重新开始扫描。"));
        return finish(0);
    }

    emit sessionPhaseChanged(QStringLiteral("headless"));
    TW_USERINTERFACE ui{0, 0, parentWindowHandle()};
    const ScannerScanSource source = scanSourceFromKey(settings.source);
    d->receivedPages = 0;
    d->scanDpi = settings.dpi > 0 ? settings.dpi : 300;
    d->lastPageEnd = 0;
    d->transferPending = d->stopRequested = d->cancelled = false;
    d->mateDeferred = d->stepQueued = d->stepRunning = false;
    d->duplexScan = source == ScannerScanSource::AdfDuplex || (source == ScannerScanSource::Auto && settings.duplex);
    if (d->cancelRequested()) {
        d->cancelled = true;
        return finish(0);
    }

    d->sourceEnabled = true;
    QCoreApplication::instance()->installNativeEventFilter(d.get());
    TW_UINT16 rc = d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    TW_UINT16 cc = rc == TWRC_SUCCESS ? 0 : d->conditionCode();
    bool startFailed = false;
    if (rc == TWRC_BUSY && cc == 0) {
        if (d->transferPending || d->receivedPages > 0 || !retryOnce()) {
            startFailed = true;
        } else {
            ui.ShowUI = 0;
            rc = d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
            cc = rc == TWRC_SUCCESS ? 0 : d->conditionCode();
        }
    }
    if (startFailed || (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS)) {
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
        d->sourceEnabled = false;
        qWarning() << "[Twain] ENABLEDS failed rc=" << rc << "cc=" << cc;
        if (!d->cancelRequested()) {
            d->startError = twainConditionMessage(cc, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描启动失败，请检查设备连接和占用情况后重试。"));
            emit errorOccurred(d->startError);
        }
        return finish(0);
    }
    if (rc == TWRC_CHECKSTATUS || ui.ShowUI != 0) {
        qWarning() << "[Twain] driver did not honor headless enable rc=" << rc << "cc=" << cc << "ShowUI=" << ui.ShowUI;
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
        if (d->transferPending) {
            d->resetPendingTransfers();
        }
        TW_USERINTERFACE disable{0, 0, parentWindowHandle()};
        d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &disable);
        d->sourceEnabled = false;
        emit errorOccurred(cc != 0 ? twainConditionMessage(cc, QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描启动失败，请检查设备连接和占用情况后重试。"))
                                   : QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪驱动未接受无窗口扫描，已停止本次扫描。请更新扫描仪驱动或选择其他可用设备。"));
        return finish(0);
    }

    QEventLoop loop;
    d->loop = &loop;
    QTimer poll;
    if (cancel) {
        connect(&poll, &QTimer::timeout, this, [this] {
            if (d->cancelRequested() && !d->cancelled && !d->stepRunning) {
                d->deferCancellation();
            }
        });
        poll.start(25);
    }
    loop.exec();
    poll.stop();
    d->loop.clear();
    QCoreApplication::instance()->removeNativeEventFilter(d.get());
    if (d->transferPending) {
        d->resetPendingTransfers();
    }
    if (d->sourceEnabled) {
        d->sourceEnabled = false;
        TW_USERINTERFACE disable{0, 0, parentWindowHandle()};
        d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &disable);
    }
    const int pages = d->receivedPages;
    d->receivedPages = 0;
    qDebug() << "[Twain] scan completed: receivedPages=" << pages;
    return finish(pages);
}

} // namespace doc::integration
