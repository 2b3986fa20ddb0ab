/*
 * Runs scans through a TWAIN source manager loaded at run time, on state kept in a private object.
 * Listing and opening sources first make sure that the library is loaded and the manager open; a
 * scan then needs an open source. It negotiates the settings, enables the source without its own
 * window and blocks in a nested event loop until the run ends. Manager, source and enabling are
 * nested states: each has a flag and is undone in reverse order. Failures to load, open or start
 * leave their text in startError and go out through errorOccurred.
 */
#include "doc-integration/scanner/platform/twainwrapper.h"

#include "doc-integration/scanner/platform/twain_interface.h"
#include "doc-integration/scanner/platform/twainwrapper_private.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_failure.h"
#include "doc-integration/scanner/scanner_raster_writer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace doc::integration {

namespace {

// TWAIN's text fields are in the local 8-bit code page, up to their NUL.
QString identityText(const char* field)
{
    // The cap of 34 is the field size, so a field filled to the end without a NUL is not read on
    // into the next member.
    return QString::fromLocal8Bit(field, static_cast<qsizetype>(strnlen(field, 34)));
}

// `target` must have room for 34 bytes. Clearing it first and copying at most 33 keeps the last
// byte 0, so longer text is cut but still terminated.
void copyIdentityText(char* target, const char* text)
{
    std::memset(target, 0, 34);
    std::strncpy(target, text, 33);
}

// Picks the focused window, else the first top-level window that already has a platform window.
// Gives null in a program without a GUI or without such a window, so callers pass on a null parent
// then.
TW_HANDLE parentWindowHandle()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (QWindow* focus = QGuiApplication::focusWindow(); focus != nullptr && focus->winId() != 0) {
            return reinterpret_cast<TW_HANDLE>(focus->winId());
        }
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // handle() is tested first because winId() would create the platform window of a
            // window that has none yet.
            if (window->handle() != nullptr && window->winId() != 0) {
                return reinterpret_cast<TW_HANDLE>(window->winId());
            }
        }
    }
    return nullptr;
}

} // namespace

// Gives a message only for conditions the user can act on; other codes, 0 included, return the
// caller's `fallback`. Code 20 gives the paper jam text, while 5 (operation error) gives the
// fallback.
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

TwainWrapper::Private::Private(TwainWrapper* owner)
    : owner(owner)
{
    // Zeroing whole records clears the padding and unused text bytes too. A zeroed sourceIdentity
    // is also the state that closing a source returns to.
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
    // DF_APP2 announces a TWAIN 2 program. DF_DSM2 is not set here: ensureDsmLoaded looks for it
    // in this field after opening the manager, as the manager's answer.
    appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    copyIdentityText(appIdentity.Manufacturer, "QuilloTool");
    copyIdentityText(appIdentity.ProductFamily, "QuilloTool");
    copyIdentityText(appIdentity.ProductName, "QuilloTool");
}

TwainWrapper::TwainWrapper(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    qRegisterMetaType<ScannerPageDescriptor>("doc::integration::ScannerPageDescriptor");
}

// Takes the session down from the inside out: event filter, enabled source, open source, manager,
// library. Each step depends on the ones after it still being up.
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
    // The pointer leads into the library's code, so it is dropped before the library is unloaded.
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

// A library beside the program wins over the configured path. `besideProgram` may be null; it
// tells the caller which of the two was used, so that a load failure can be worded to match. An
// empty result means that neither is usable.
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

// memoryEntryPoints selects one family of functions for allocating, locking, unlocking and
// freeing. A handle must stay within the family that made it, so the flag must not change while a
// handle is in use.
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

// Null is ignored here for both families; locking and unlocking pass it on to the manager's
// functions unchecked.
void TwainWrapper::Private::freeHandle(TW_HANDLE handle)
{
    if (handle != nullptr) {
        memoryEntryPoints ? entryPoints.DSM_MemFree(handle) : globalFree(handle);
    }
}

// Does nothing without an open source, so callers need not check first.
void TwainWrapper::Private::closeOpenSource()
{
    if (!sourceOpen) {
        return;
    }
    if (sourceEnabled) {
        // TWAIN takes MSG_DISABLEDS only when no transfer is pending, so the pending ones are
        // dropped first.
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

// Returns at once when the manager is open. If the library loaded but opening the manager failed,
// dsmEntry stays set: the next call skips loading, ignores `libraryPath` and only tries to open
// again.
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
            // With the library unloaded and dsmEntry still null, a later call starts again from
            // the path.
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
    // A manager without DF_DSM2 has no memory functions to offer, so handles come from the
    // program's own globalAlloc family.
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
    // A manager that claims DF_DSM2 must supply all four memory functions. Otherwise it is closed
    // again, because falling back to the other handle family would mix handles from two
    // allocators.
    qWarning() << "[Twain] DSM2 DAT_ENTRYPOINT failed" << "rc=" << rc;
    d->call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    d->dsmOpen = false;
    return failed(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/twainwrapper", "TWAIN 2.x 驱动管理器未提供完整内存接口，为避免驱动崩溃已停止扫描。"));
}

// An empty list can mean a failed start or simply no source; only the failed start emits
// errorOccurred.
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
        // The product name is stored twice in the entry; it is also the text that openSource
        // compares.
        sources.append({product, identityText(identity.Manufacturer), identityText(identity.ProductFamily), product});
        rc = d->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
    }
    if (sources.isEmpty()) {
        qInfo() << "[Twain] x64 DSM is available but no x64 TWAIN data source was found;32-bit-only drivers "
                   "require the future x86 bridge";
    }
    return sources;
}

// Any source already open is closed first, even if the new one then cannot be opened. The name is
// matched without regard to case and the first match decides: of two sources with the same product
// name, the second cannot be reached.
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
            // The identity is kept only after the open succeeded, so sourceIdentity and sourceOpen
            // change together.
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

// Leaves no source open, whatever was open before, so openSource must be called again before a
// scan. A failed open gives default capabilities.
ScannerCapabilities TwainWrapper::probeCapabilities(const QString& sourceName)
{
    if (!openSource(sourceName)) {
        return {};
    }
    const ScannerCapabilities caps = d->readCapabilities();
    d->closeOpenSource();
    return caps;
}

// Blocks until the run ends and returns the number of pages received. 0 stands for no open source,
// early cancellation and failed start alike. The source stays open afterwards.
int TwainWrapper::scan(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel)
{
    if (!d->sourceOpen) {
        return 0;
    }
    // The flag stays alive for the call even if the caller drops it.
    d->cancel = cancel;
    // Each exit from here on goes through this, so that the flag is not held beyond the call.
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
        // Ten slices of 20 ms make up the 200 ms, so a cancellation is noticed within about one
        // slice. The thread's event loop does not run meanwhile.
        for (int i = 0; i < 10; ++i) {
            if (d->cancelRequested()) {
                return false;
            }
            QThread::msleep(20);
        }
        return !d->cancelRequested();
    };
    while (!d->negotiateStandardParameters(settings)) {
        // Worth a second try are condition codes 1 and 5, or a busy return code without a
        // condition code. A paper jam (20) is reported at once. The loop ends because retryOnce
        // yields true at most once.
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
    // The run's state is reset before the source is enabled, because the checks after MSG_ENABLEDS
    // read it to see whether transfers began during that call.
    d->receivedPages = 0;
    d->scanDpi = settings.dpi > 0 ? settings.dpi : 300;
    d->lastPageEnd = 0;
    d->transferPending = d->stopRequested = d->cancelled = false;
    d->mateDeferred = d->stepQueued = d->stepRunning = false;
    // The duplex setting counts only with the automatic source; with any other, the source itself
    // decides.
    d->duplexScan = source == ScannerScanSource::AdfDuplex || (source == ScannerScanSource::Auto && settings.duplex);
    if (d->cancelRequested()) {
        d->cancelled = true;
        return finish(0);
    }

    // The flag and the filter are in place before the call, as the source may announce a transfer
    // before MSG_ENABLEDS returns.
    d->sourceEnabled = true;
    QCoreApplication::instance()->installNativeEventFilter(d.get());
    TW_UINT16 rc = d->callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    TW_UINT16 cc = rc == TWRC_SUCCESS ? 0 : d->conditionCode();
    bool startFailed = false;
    if (rc == TWRC_BUSY && cc == 0) {
        // No second enable once a transfer is pending or a page has arrived, and none if the
        // negotiation already used up the one retry.
        if (d->transferPending || d->receivedPages > 0 || !retryOnce()) {
            startFailed = true;
        } else {
            // The source may write to this record, so the request for no window is set again.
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
    // Here the source is enabled but did not accept running without its window, shown by the
    // return code or by ShowUI changed from 0. Unlike after a failed enable, it has to be disabled
    // again.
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
    // The loop lives on this stack frame, so the shared pointer to it is cleared as soon as exec()
    // returns.
    d->loop = &loop;
    QTimer poll;
    if (cancel) {
        connect(&poll, &QTimer::timeout, this, [this] {
            // A cancellation waits while a transfer step is running; a later tick, 25 ms on, picks
            // it up. `cancelled` keeps it from being started twice.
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
    // The source may already have been disabled during the loop, so the flag is checked before
    // MSG_DISABLEDS is sent.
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
