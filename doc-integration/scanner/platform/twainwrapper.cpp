#include "doc-integration/scanner/platform/twainwrapper.h"

#include "doc-integration/scanner/platform/twain_interface.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_raster_writer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWindow>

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

template <typename T>
T fail(QString* error, const QString& message, T result)
{
    if (error != nullptr) {
        *error = message;
    }
    return result;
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

bool TwainWrapper::ensureDsmLoaded(const QString& libraryPath)
{
    if (d->dsmOpen) {
        return true;
    }
    // Only an absolute path: a bare name would be looked up along the
    // library search path, where anybody's file could answer.
    if (!QFileInfo(libraryPath).isAbsolute()) {
        d->startError = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "未找到 TWAIN 数据源管理器。");
        return false;
    }
    d->library.setFileName(libraryPath);
    if (!d->library.load()) {
        qWarning() << "[Twain] DSM load failed" << d->library.errorString();
        d->startError = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "未找到 TWAIN 数据源管理器。");
        return false;
    }
    d->dsmEntry = reinterpret_cast<DSMENTRYPROC>(d->library.resolve("DSM_Entry"));
    if (d->dsmEntry == nullptr) {
        d->startError = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "未找到 TWAIN 数据源管理器。");
        return false;
    }
    TW_HANDLE parent = parentWindowHandle();
    if (d->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) {
        d->startError = twainConditionMessage(d->conditionCode(), QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "无法打开 TWAIN 数据源管理器。"));
        return false;
    }
    d->dsmOpen = true;
    d->entryPoints.Size = sizeof(TW_ENTRYPOINT);
    d->memoryEntryPoints = d->call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &d->entryPoints) == TWRC_SUCCESS
                           && d->entryPoints.DSM_MemLock != nullptr && d->entryPoints.DSM_MemFree != nullptr
                           && d->entryPoints.DSM_MemUnlock != nullptr;
    return true;
}

bool TwainWrapper::openSource(const QString& sourceName)
{
    if (!d->dsmOpen) {
        return false;
    }
    TW_IDENTITY identity{};
    TW_UINT16 rc = d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
    while (rc == TWRC_SUCCESS) {
        if (QString::fromUtf8(identity.ProductName) == sourceName) {
            if (d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity) != TWRC_SUCCESS) {
                d->startError = twainConditionMessage(d->conditionCode(), QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "无法打开扫描仪数据源。"));
                return false;
            }
            d->sourceIdentity = identity;
            d->sourceOpen = true;
            return true;
        }
        rc = d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
    }
    d->startError = QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "无法打开扫描仪数据源。");
    return false;
}

int TwainWrapper::scan(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel)
{
    if (!d->sourceOpen) {
        return 0;
    }
    const ScannerScanSettings normalized = normalizeScanSettings(settings);
    d->cancel = cancel;
    d->receivedPages = 0;
    d->scanDpi = normalized.dpi > 0 ? normalized.dpi : 300;
    d->lastPageEnd = 0;
    d->transferPending = d->stopRequested = d->cancelled = false;
    d->duplexScan = normalized.source == QLatin1String("adf_duplex");
    d->mateDeferred = d->stepQueued = d->stepRunning = false;

    // Memory transfers while they work and the source offers usable buffers.
    d->transferMechanism = TWSX_NATIVE;
    TW_SETUPMEMXFER setup{};
    if (!d->memoryTransferDisabled && d->callSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) == TWRC_SUCCESS
        && setup.Preferred > 0) {
        d->transferMechanism = TWSX_MEMORY;
        d->transferBufferBytes = setup.Preferred;
    }

    d->sourceEnabled = true;
    QCoreApplication::instance()->installNativeEventFilter(d.get());
    TW_USERINTERFACE ui{0, 0, parentWindowHandle()};
    if (d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
        d->sourceEnabled = false;
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
        const QString message = twainConditionMessage(d->conditionCode(), QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "扫描仪无法开始扫描，请检查设备状态后重试。"));
        d->startError = message;
        emit errorOccurred(message);
        return 0;
    }
    emit sessionPhaseChanged(QStringLiteral("headless"));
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
    QCoreApplication::instance()->removeNativeEventFilter(d.get());
    if (d->sourceEnabled) {
        d->sourceEnabled = false;
        TW_USERINTERFACE disable{0, 0, parentWindowHandle()};
        d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &disable);
    }
    const int pages = d->receivedPages;
    d->receivedPages = 0;
    d->cancel.reset();
    return pages;
}

} // namespace doc::integration
