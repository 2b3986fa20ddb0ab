/*
 * Finds scanners and runs scans, reporting everything by signals on the GUI thread. A discovery
 * starts its inventories side by side, counts the open answers in pending_, merges what arrives
 * and publishes the growing list; generation_ tells one run from the next, so that late answers
 * are dropped. A scan needs openDevice first, which records route and id, then startScan, which
 * picks the route from them. scanRunning_ admits one scan at a time, and cancelFlag_ is shared
 * with the pool task that polls it. Pool tasks carry copies of all they need and hand results back
 * through queued calls.
 */
#include "doc-integration/scanner/scanner_service_backend.h"

#include "doc-integration/camera/capture_process_lease.h"
#include "doc-integration/scanner/platform/sanewrapper.h"
#include "doc-integration/scanner/platform/twainwrapper.h"
#include "doc-integration/scanner/platform/wiawrapper.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/twain_scan_process.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QThreadPool>
#include <QTimer>

namespace doc::integration {

namespace {

// Runs `function` on the GUI thread; the back end may be gone by then.
template <typename Function>
void postToGui(Function function)
{
    // The application object is the context because it does not depend on the back end's lifetime;
    // each closure checks its own QPointer once it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(function), Qt::QueuedConnection);
}

QString notSupportedMessage()
{
    return QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend",
                                       "当前设备暂不支持扫描，请更换设备或联系技术人员。");
}

// A cancelled scan ends in scanError with this text, not in scanCompleted, on all three routes.
QString canceledMessage()
{
    return QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend", "扫描已取消");
}

// Builds the list entry common to all routes. The prefix keeps equal native ids of two routes
// apart: backend "sane" with id "abc" gives the key "sane:abc", and an empty name shows as "abc"
// too.
ScannerDevice discoveredDevice(const QString& backend, const QString& id, const QString& name, const QString& vendor)
{
    ScannerDevice device;
    device.key = backend + QLatin1Char(':') + id;
    device.backend = backend;
    device.id = id;
    device.name = name.isEmpty() ? id : name;
    device.vendor = vendor;
    device.availability = ScannerAvailabilityAvailable;
    device.capabilityState = ScannerCapabilityNotRead;
    device.statusText = QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend",
                                                    "设备已发现，可以开始扫描。");
    return device;
}

} // namespace

// The deadline is clamped to at least 1 ms, so an option of 0 or less still gives a running timer
// instead of a zero or negative interval.
ScannerServiceBackend::ScannerServiceBackend(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , deadlineMs_(std::max(1, options_.discoveryDeadlineMs))
{
    // Queued signals copy their arguments by meta type, and pages from the pool tasks arrive that
    // way, so the types are registered before anything is connected.
    qRegisterMetaType<ScannerPageDescriptor>("doc::integration::ScannerPageDescriptor");
    qRegisterMetaType<QList<ScannerDevice>>("QList<doc::integration::ScannerDevice>");
    sane_ = new SaneWrapper(this);
    // Kept for the probe program's sake; TWAIN never runs in this process.
    twain_ = new TwainWrapper(this);
    // Each probe has its own timeout, 5000 ms by default. The discovery deadline, 8000 ms by
    // default, bounds the whole run, including the SANE listing, which gets no timeout here.
    inventoryClient_ = new ScannerProbeClient(this, options_.probeProgramPath, options_.inventoryTimeoutMs);
    capabilitiesClient_ = new ScannerProbeClient(this, options_.probeProgramPath, options_.capabilitiesTimeoutMs);
    twainScan_ = new TwainScanProcess(this, options_.probeProgramPath, options_.twainStartTimeoutMs,
                                      options_.twainCancelGraceMs, options_.twainInactivityTimeoutMs);
    deadlineTimer_ = new QTimer(this);
    deadlineTimer_->setSingleShot(true);

    connect(sane_, &SaneWrapper::errorOccurred, this, &ScannerServiceBackend::scanError);
    connect(sane_, &SaneWrapper::scanProgress, this, &ScannerServiceBackend::scanProgress);
    connect(twainScan_, &TwainScanProcess::pageScanned, this, &ScannerServiceBackend::scanPageReady);
    connect(twainScan_, &TwainScanProcess::scanPhaseChanged, this, &ScannerServiceBackend::onTwainPhase);
    connect(twainScan_, &TwainScanProcess::scanFinished, this, &ScannerServiceBackend::onTwainScanFinished);
    connect(inventoryClient_, &ScannerProbeClient::operationFinished, this, &ScannerServiceBackend::onInventoryReply);
    connect(capabilitiesClient_, &ScannerProbeClient::operationFinished, this,
            &ScannerServiceBackend::onCapabilitiesReply);
    connect(deadlineTimer_, &QTimer::timeout, this, &ScannerServiceBackend::onDiscoveryDeadline);
}

ScannerServiceBackend::~ScannerServiceBackend()
{
    // The pool task shares ownership of the flag, so the request still reaches a scan that
    // outlives this object. Its result is then dropped, because its QPointer is null.
    if (cancelFlag_) {
        cancelFlag_->store(true);
    }
    closeDevice();
    discoveryLease_.reset();
}

bool ScannerServiceBackend::wiaPresent()
{
#if defined(Q_OS_WIN)
    return true;
#else
    return false;
#endif
}

bool ScannerServiceBackend::twainManagerPresent()
{
    return !twainDsmLibraryPath().isEmpty();
}

QString ScannerServiceBackend::scannerNoPagesMessage(const QString& backend)
{
    if (backend == QLatin1String("wia") || backend == QLatin1String("twain") || backend == QLatin1String("sane")) {
        return QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend",
                                           "没有扫描到页面，请确认已放好纸张后重试。");
    }
    return QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend", "没有扫描到页面");
}

// Case and spacing do not count: vendor " Vendor  A" and name "SCAN 10" give "vendor a|scan 10".
// With either part empty the result is empty, which callers must read as "cannot be matched", not
// as a key that two devices could share.
QString ScannerServiceBackend::scannerDeviceMatchKey(const QString& vendor, const QString& name)
{
    const QString v = vendor.simplified().toCaseFolded();
    const QString n = name.simplified().toCaseFolded();
    if (v.isEmpty() || n.isEmpty()) {
        return {};
    }
    return v + QLatin1Char('|') + n;
}

// Pairs a WIA and a TWAIN entry only when their key occurs exactly once in each list. With two
// equal units the lists cannot tell which belongs to which, so all entries stay. The result keeps
// the WIA order, followed by the TWAIN entries that found no partner.
QList<ScannerDevice> ScannerServiceBackend::mergeScannerDevices(const QList<ScannerDevice>& wia,
                                                                const QList<ScannerDevice>& twain)
{
    QHash<QString, QList<int>> wiaByKey;
    QHash<QString, QList<int>> twainByKey;
    for (int i = 0; i < wia.size(); ++i) {
        if (const QString key = scannerDeviceMatchKey(wia[i].vendor, wia[i].name); !key.isEmpty()) {
            wiaByKey[key].append(i);
        }
    }
    for (int i = 0; i < twain.size(); ++i) {
        if (const QString key = scannerDeviceMatchKey(twain[i].vendor, twain[i].name); !key.isEmpty()) {
            twainByKey[key].append(i);
        }
    }
    QList<ScannerDevice> merged;
    QList<bool> consumed(twain.size(), false);
    for (const ScannerDevice& device : wia) {
        const QString key = scannerDeviceMatchKey(device.vendor, device.name);
        // A key missing from a hash yields an empty list, so size 0 (no partner) and size 2 or
        // more (ambiguous) both keep the WIA entry as it is. Past this test, first() has exactly
        // one index to return.
        if (key.isEmpty() || wiaByKey.value(key).size() != 1 || twainByKey.value(key).size() != 1) {
            merged.append(device);
            continue;
        }
        const int twin = twainByKey.value(key).first();
        // Marked in both branches below, since the pair gives one entry whichever side wins;
        // otherwise the last loop would list the same scanner again.
        consumed[twin] = true;
        if (device.availability == ScannerAvailabilityProbing || device.availability == ScannerAvailabilityAvailable) {
            merged.append(device);
        } else {
            // WIA cannot reach it, TWAIN can: one entry under the WIA id.
            ScannerDevice replacement = twain[twin];
            // Backend and id remain those of TWAIN, so opening the entry takes the TWAIN route.
            // The key is the WIA one, so the entry keeps its identity in the list.
            replacement.key = device.key;
            replacement.availability = ScannerAvailabilityAvailable;
            replacement.nativeErrorCode = device.nativeErrorCode;
            replacement.vendorTwainRoute = true;
            merged.append(replacement);
        }
    }
    for (int i = 0; i < twain.size(); ++i) {
        if (!consumed[i]) {
            merged.append(twain[i]);
        }
    }
    return merged;
}

// Ends in one of three ways: an answer from the cache, joining the run in progress, or a new run.
// Without a lease it reports an empty list and the lease error, and leaves a running discovery and
// the cache untouched.
void ScannerServiceBackend::enumerateDevices(int policy)
{
    QString leaseError;
    std::shared_ptr<CaptureProcessLease> lease = CaptureProcessLease::acquire(&leaseError);
    if (!lease) {
        emit devicesFound({});
        emit deviceRefreshFinished(leaseError);
        return;
    }
    qDebug() << "[ScannerServiceBackend] enumerateDevices policy=" << policy;
    // Any enumeration that gets its lease withdraws TWAIN readiness, even one answered from the
    // cache, so openDevice must be called again before a TWAIN scan.
    twainReady_ = false;

    // An age of 29999 ms is still accepted, 30000 ms is not. The validity test comes first because
    // a QElapsedTimer that was never started has no meaningful elapsed time.
    if (policy == 0 && cacheValid_ && cacheAge_.isValid() && cacheAge_.elapsed() <= 29'999) {
        published_ = cache_;
        emit devicesUpdated(cache_);
        emit devicesFound(cache_);
        emit deviceRefreshFinished(QString());
        return;
    }
    // The caller joins the current run: it sees what has been found so far, and the final signals
    // come when that run ends.
    if (policy == 0 && discovering_) {
        if (!published_.isEmpty()) {
            emit devicesUpdated(published_);
        }
        return;
    }

    // Old probes and the old timer are stopped before the state is reset. A SANE listing already
    // on the pool cannot be stopped; raising generation_ makes its result stale instead.
    inventoryClient_->cancel();
    capabilitiesClient_->cancel();
    deadlineTimer_->stop();
    ++generation_;
    discoveryLease_ = std::move(lease);
    discovering_ = true;
    publishedOnce_ = false;
    wiaPending_ = false;
    pending_ = 0;
    wiaDevices_.clear();
    twainDevices_.clear();
    saneDevices_.clear();
    published_.clear();
    discoveryErrors_.clear();

    if (options_.wiaInventory) {
        // Holds TWAIN devices back until WIA has answered, and is set with the count before the
        // probe begins, so that the reply finds both in place.
        wiaPending_ = true;
        ++pending_;
        inventoryClient_->begin(generation_, WiaEnumerate, QStringLiteral("wia-inventory"), QString());
    }
    if (options_.twainInventory) {
        ++pending_;
        inventoryClient_->begin(generation_, TwainEnumerate, QStringLiteral("twain-inventory"), QString());
    }
    beginSaneInventory();
    // Started after all sources have been counted; the timer covers the run as a whole, not each
    // source.
    if (pending_ > 0) {
        deadlineTimer_->start(deadlineMs_);
    }
    finishDiscoveryIfDone();
}

// SANE's own list, read on the pool: a network back end can take seconds.
void ScannerServiceBackend::beginSaneInventory()
{
    // Counted before the task is queued. The result is posted back to the GUI thread, so pending_
    // is changed on that thread alone and needs no lock.
    ++pending_;
    const quint64 generation = generation_;
    QThreadPool::globalInstance()->start([backend = QPointer<ScannerServiceBackend>(this), generation] {
        QString error;
        QList<ScannerDevice> devices;
        for (const SaneWrapper::Device& found : SaneWrapper::listDevices(&error)) {
            const QString name = found.model.isEmpty() ? found.name : found.model;
            ScannerDevice device = discoveredDevice(QStringLiteral("sane"), found.name, name, found.vendor);
            // The page offers only what the device has; one that cannot be
            // read now is still listed and tried at scan start.
            if (SaneWrapper::readCapabilities(found.name, &device.capabilities)) {
                device.capabilityState = ScannerCapabilityRead;
            }
            devices.append(device);
        }
        // The back end is tested inside the closure, on the thread it lives on; a test made on the
        // pool could be out of date by the time the result is delivered.
        postToGui([backend, generation, devices, error] {
            if (backend) {
                backend->onSaneInventory(generation, devices, error);
            }
        });
    });
}

void ScannerServiceBackend::onSaneInventory(quint64 generation, const QList<ScannerDevice>& devices,
                                            const QString& error)
{
    // Both tests are needed. If run 4 hits its deadline, generation_ is still 4 and only
    // discovering_ rejects the late answer; once run 5 has begun, discovering_ is true again and
    // the number rejects it.
    if (!discovering_ || generation != generation_) {
        return;
    }
    qInfo() << "[ScannerDiscovery] inventory result" << "generation=" << generation << "operation=" << "sane"
            << "ok=" << error.isEmpty() << "devices=" << devices.size();
    pending_ = std::max(0, pending_ - 1);
    saneDevices_ = devices;
    // An error does not discard devices: whatever was listed is published, and the text is kept
    // for deviceRefreshFinished.
    if (!error.isEmpty()) {
        discoveryErrors_.append(error);
    }
    publishDevices();
    finishDiscoveryIfDone();
}

void ScannerServiceBackend::onInventoryReply(quint64 generation, const QString& requestKey,
                                             const ScannerProbeReply& reply, bool timedOut)
{
    Q_UNUSED(requestKey);
    if (!discovering_ || generation != generation_) {
        return;
    }
    qInfo() << "[ScannerDiscovery] inventory result" << "generation=" << generation
            << "operation=" << scannerProbeOperationName(reply.operation) << "ok=" << (reply.ok ? "true" : "false")
            << "timedOut=" << (timedOut ? "true" : "false") << "devices=" << reply.devices.size();
    const QString failed = tr("扫描仪查找失败，请检查设备连接后刷新列表。");
    if (reply.operation == TwainEnumerate) {
        pending_ = std::max(0, pending_ - 1);
        if (reply.ok) {
            for (const ScannerProbeDevice& device : reply.devices) {
                twainDevices_.append(discoveredDevice(QStringLiteral("twain"), device.id, device.name, device.vendor));
            }
        } else {
            discoveryErrors_.append(reply.error.isEmpty() ? failed : reply.error);
        }
    } else if (reply.operation == WiaEnumerate) {
        // Cleared before publishDevices runs below, so that this reply also releases TWAIN devices
        // that were waiting for it, even when WIA failed.
        wiaPending_ = false;
        pending_ = std::max(0, pending_ - 1);
        if (reply.ok) {
            for (const ScannerProbeDevice& device : reply.devices) {
                // WIA lists cameras and other imaging devices as well; only scanners belong in
                // this list.
                if (device.type.compare(QLatin1String("Scanner"), Qt::CaseInsensitive) == 0) {
                    wiaDevices_.append(discoveredDevice(QStringLiteral("wia"), device.id, device.name, device.vendor));
                }
            }
        } else {
            discoveryErrors_.append(failed);
        }
    } else {
        // Such a reply answers none of the counted sources, so pending_ stays as it is and the run
        // goes on waiting.
        qWarning() << "[ScannerDiscovery] ignored non-inventory reply" << scannerProbeOperationName(reply.operation);
        finishDiscoveryIfDone();
        return;
    }
    publishDevices();
    finishDiscoveryIfDone();
}

void ScannerServiceBackend::onCapabilitiesReply(quint64 generation, const QString& requestKey,
                                                const ScannerProbeReply& reply, bool timedOut)
{
    // No capability probe is started yet: the page scans with the settings
    // the user chose and the device's own defaults.
    Q_UNUSED(generation);
    Q_UNUSED(requestKey);
    Q_UNUSED(reply);
    Q_UNUSED(timedOut);
}

// Ends the run with what has arrived so far. The missing sources become an error text, not a
// failure of the whole discovery.
void ScannerServiceBackend::onDiscoveryDeadline()
{
    if (!discovering_) {
        return;
    }
    qWarning() << "[ScannerDiscovery] overall deadline exceeded" << "generation=" << generation_
               << "deadlineMs=" << deadlineMs_ << "pending=" << pending_;
    inventoryClient_->cancel();
    // If TWAIN had answered with two devices while WIA hung, those two were held back until now;
    // clearing this lets publishDevices show them.
    wiaPending_ = false;
    // This also writes off a SANE listing still on the pool; its result will find discovering_
    // false and be ignored.
    pending_ = 0;
    // The limit is shown in seconds: 8000 ms becomes "8".
    discoveryErrors_.append(tr("扫描仪查找超过 %1 秒，已停止等待无响应的驱动；可以继续使用已发现的设备。")
                                .arg(QString::number(deadlineMs_ / 1000.0, 'g', 2)));
    publishDevices();
    finishDiscoveryIfDone();
}

// Rebuilds the whole list from the three sources each time, so the order in which they answer does
// not change it. TWAIN is left out while WIA is pending, or a scanner known to both would first
// appear as a TWAIN entry and then change its identity.
void ScannerServiceBackend::publishDevices()
{
    published_ = mergeScannerDevices(wiaDevices_, wiaPending_ ? QList<ScannerDevice>() : twainDevices_);
    published_.append(saneDevices_);
    // An empty list is announced only when nothing is pending, so the page is not told "no
    // devices" while a source may still deliver some.
    if (!published_.isEmpty() || pending_ <= 0) {
        publishedOnce_ = true;
        emit devicesUpdated(published_);
    }
}

void ScannerServiceBackend::finishDiscoveryIfDone()
{
    // Every reply handler calls this; it acts once per run, when the last source has answered or
    // been written off.
    if (!discovering_ || pending_ >= 1) {
        return;
    }
    deadlineTimer_->stop();
    discovering_ = false;
    discoveryLease_.reset();
    // Makes sure devicesUpdated has been sent before devicesFound in every run.
    if (!publishedOnce_) {
        emit devicesUpdated(published_);
    }
    // Stored before the closing signals, so a slot that asks again with policy 0 is answered from
    // this list. The age counts from the end of the discovery, not its start.
    cache_ = published_;
    cacheValid_ = true;
    cacheAge_.restart();
    emit devicesFound(published_);
    // An empty text means that no source reported an error; several errors are joined, one per
    // line.
    emit deviceRefreshFinished(discoveryErrors_.join(QLatin1Char('\n')));
}

// Records the choice without contacting the device, so an unreachable WIA or SANE scanner shows up
// only when a scan starts. An unknown route is recorded as well; it is reported here and again by
// startScan.
void ScannerServiceBackend::openDevice(const QString& backend, const QString& deviceId)
{
    QString leaseError;
    std::shared_ptr<CaptureProcessLease> lease = CaptureProcessLease::acquire(&leaseError);
    if (!lease) {
        emit scanError(leaseError);
        return;
    }
    deviceLease_ = std::move(lease);
    qDebug() << "[ScannerServiceBackend] openDevice: backend=" << backend << "id=" << deviceId;
    currentBackend_ = backend;
    currentDeviceId_ = deviceId;
    twainReady_ = backend == QLatin1String("twain") && !deviceId.isEmpty();
    if (backend != QLatin1String("wia") && backend != QLatin1String("twain") && backend != QLatin1String("sane")) {
        emit scanError(notSupportedMessage());
    }
}

// Forgets the choice but stops no scan: a WIA or SANE task has its own copies of the id, settings
// and lease.
void ScannerServiceBackend::closeDevice()
{
    twainReady_ = false;
    currentBackend_ = QString();
    currentDeviceId_ = QString();
    deviceLease_.reset();
}

void ScannerServiceBackend::setScanSettings(const ScannerScanSettings& settings)
{
    settings_ = normalizeScanSettings(settings);
    if (currentBackend_ == QLatin1String("sane")) {
        sane_->setScanSettings(settings_);
    }
}

// The settings are stored even if the start is then ignored because a scan is running; a running
// pool task is unaffected, as it holds a copy.
void ScannerServiceBackend::startScan(const ScannerScanSettings& settings)
{
    setScanSettings(settings);
    startScan();
}

void ScannerServiceBackend::startScan()
{
    QString leaseError;
    std::shared_ptr<CaptureProcessLease> lease = CaptureProcessLease::acquire(&leaseError);
    if (!lease) {
        emit scanError(leaseError);
        return;
    }
    qDebug() << "[ScannerServiceBackend] startScan: backend=" << currentBackend_ << "source=" << settings_.source
             << "dpi=" << settings_.dpi << "color=" << settings_.colorMode;
    // Tests and claims in one step. A second start is dropped without a signal, and from here on
    // each path that launches nothing must clear the flag, or later scans would all be ignored.
    if (scanRunning_.exchange(true)) {
        qWarning() << "[ScannerServiceBackend] startScan ignored: scan is already running";
        return;
    }
    cancelFlag_.reset();
    if (currentBackend_ == QLatin1String("twain")) {
        if (!twainReady_) {
            // Cleared before the signal, so that a slot reacting to the error can start again at
            // once.
            scanRunning_.store(false);
            emit scanError(scannerNoPagesMessage(QStringLiteral("twain")));
        } else if (!twainScan_->start(currentDeviceId_, settings_)) {
            scanRunning_.store(false);
            const QString reason = twainScan_->lastError();
            emit scanError(reason.isEmpty()
                               ? QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend",
                                                             "无法启动 TWAIN 扫描任务，请重试。")
                               : reason);
        }
        return;
    }
    if (currentBackend_ == QLatin1String("wia") || currentBackend_ == QLatin1String("sane")) {
        // Each pool scan gets a new flag, so an earlier cancel cannot stop it, and the pointer
        // itself identifies the run when its result comes back.
        cancelFlag_ = std::make_shared<std::atomic<bool>>(false);
        const bool wia = currentBackend_ == QLatin1String("wia");
        QThreadPool::globalInstance()->start([backend = QPointer<ScannerServiceBackend>(this), id = currentDeviceId_,
                                              settings = settings_, cancel = cancelFlag_, lease, wia] {
            if (wia) {
                runWiaScanTask(backend, id, settings, cancel, lease);
            } else {
                runSaneScanTask(backend, id, settings, cancel, lease);
            }
        });
        return;
    }
    scanRunning_.store(false);
    emit scanError(notSupportedMessage());
}

// Ends a pool scan on the GUI thread. It runs before the outcome is signalled, so a slot may start
// the next scan straight away.
void ScannerServiceBackend::endScan()
{
    cancelFlag_.reset();
    scanRunning_.store(false);
}

void ScannerServiceBackend::runWiaScanTask(QPointer<ScannerServiceBackend> backend, QString deviceId,
                                           ScannerScanSettings settings, std::shared_ptr<std::atomic<bool>> cancel,
                                           std::shared_ptr<CaptureProcessLease> lease)
{
    // The parameter is there to be held: the lease copy lives until the task returns, even if the
    // device is closed meanwhile.
    Q_UNUSED(lease);
    if (!backend) {
        return;
    }
    WiaWrapper wrapper;
    connect(&wrapper, &WiaWrapper::pageScanned, backend.data(), &ScannerServiceBackend::scanPageReady,
            Qt::QueuedConnection);
    connect(&wrapper, &WiaWrapper::scanProgress, backend.data(), &ScannerServiceBackend::scanProgress,
            Qt::QueuedConnection);
    bool errorSeen = false;
    // A direct connection sets errorSeen before the wrapper call returns, so the outcomes below
    // already know about the error and do not report a second one. A queued call would not have
    // run by then.
    connect(&wrapper, &WiaWrapper::errorOccurred, &wrapper, [&errorSeen, backend](const QString& error) {
        errorSeen = true;
        postToGui([backend, error] {
            if (backend) {
                emit backend->scanError(error);
            }
        });
    }, Qt::DirectConnection);

    // Each outcome clears the scan state first, and only while the back end lives.
    const auto post = [backend, cancel](std::function<void(ScannerServiceBackend*)> outcome) {
        postToGui([backend, outcome] {
            if (backend) {
                backend->endScan();
                outcome(backend.data());
            }
        });
    };
    // The general text is sent only if the wrapper gave no error of its own.
    if (!wrapper.openDevice(deviceId)) {
        wrapper.closeDevice();
        post([errorSeen](ScannerServiceBackend* b) {
            if (!errorSeen) {
                emit b->scanError(QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend",
                                                              "无法打开扫描仪设备，请检查连接、权限或驱动。"));
            }
        });
        return;
    }
    const int pages = wrapper.scanAll(settings, cancel);
    wrapper.closeDevice();
    // Cancellation is tested before the page count: a scan cancelled after three pages is reported
    // as cancelled, though pages already sent stay delivered.
    if (cancel->load()) {
        post([errorSeen](ScannerServiceBackend* b) {
            if (!errorSeen) {
                emit b->scanError(canceledMessage());
            }
        });
    } else if (pages <= 0) {
        // An empty feeder is a completion with a reason, not an error; an empty reason in
        // scanCompleted means that pages came.
        qWarning() << "[ScannerServiceBackend] startScan: WIA 未获取到图像";
        post([errorSeen](ScannerServiceBackend* b) {
            if (!errorSeen) {
                emit b->scanCompleted(scannerNoPagesMessage(QStringLiteral("wia")));
            }
        });
    } else {
        post([](ScannerServiceBackend* b) { emit b->scanCompleted(QString()); });
    }
}

// Unlike the WIA task, it collects the wrapper's error as text and decides on one final signal in
// a single closure.
void ScannerServiceBackend::runSaneScanTask(QPointer<ScannerServiceBackend> backend, QString deviceId,
                                            ScannerScanSettings settings, std::shared_ptr<std::atomic<bool>> cancel,
                                            std::shared_ptr<CaptureProcessLease> lease)
{
    Q_UNUSED(lease);
    if (!backend) {
        return;
    }
    SaneWrapper wrapper;
    connect(&wrapper, &SaneWrapper::pageScanned, backend.data(), &ScannerServiceBackend::scanPageReady,
            Qt::QueuedConnection);
    connect(&wrapper, &SaneWrapper::scanProgress, backend.data(), &ScannerServiceBackend::scanProgress,
            Qt::QueuedConnection);
    // A failed open counts as zero pages, so it goes through the same reporting as a scan.
    const int pages = wrapper.open(deviceId) ? wrapper.scanAll(settings, cancel) : 0;
    // Error and status are read here and copied into the closure, because the wrapper no longer
    // exists when the closure runs.
    const QString error = wrapper.errorText();
    const QString reason = wrapper.statusText() == QLatin1String("no-documents")
                               ? QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend",
                                                             "扫描仪报告送纸器无纸，请核对页面；如仍有纸，请检查进纸状态后继续扫描")
                               : QString();
    wrapper.close();
    postToGui([backend, cancel, pages, error, reason] {
        // The flag's address identifies the run. If the back end has since dropped it or holds
        // another, this outcome belongs to an earlier scan and must not clear the state of the
        // current one.
        if (!backend || backend->cancelFlag_ != cancel) {
            return;
        }
        const bool canceled = cancel->load();
        backend->endScan();
        // A device error goes before a cancel, and a cancel before the page count, so exactly one
        // signal ends the scan. The empty-feeder reason is used only when no page came.
        if (!error.isEmpty()) {
            emit backend->scanError(error);
        } else if (canceled) {
            emit backend->scanError(canceledMessage());
        } else if (pages > 0) {
            emit backend->scanCompleted(QString());
        } else {
            emit backend->scanCompleted(reason.isEmpty() ? scannerNoPagesMessage(QStringLiteral("sane")) : reason);
        }
    });
}

// Turns the two known phases into status text; other phases are passed over in silence.
void ScannerServiceBackend::onTwainPhase(const QString& phase)
{
    if (phase == QLatin1String("transferring")) {
        emit scanStatusChanged(tr("扫描仪正在传输页面…"));
    } else if (phase == QLatin1String("headless")) {
        emit scanStatusChanged(tr("扫描仪已启动，正在等待页面…"));
    }
}

// Ends a TWAIN scan. Here a cancel goes before an error, the reverse of the SANE order, so an
// error reported along with a cancel is not shown.
void ScannerServiceBackend::onTwainScanFinished(int pageCount, const QString& error, bool canceled)
{
    bool running = true;
    // Only the call that turns the flag from true to false may report, so a finish that arrives
    // when no scan is marked as running is dropped. The expected value needs a variable because a
    // failed exchange overwrites it.
    if (!scanRunning_.compare_exchange_strong(running, false)) {
        return;
    }
    cancelFlag_.reset();
    if (canceled) {
        emit scanError(canceledMessage());
    } else if (!error.isEmpty()) {
        emit scanError(error);
    } else if (pageCount < 1) {
        emit scanCompleted(scannerNoPagesMessage(QStringLiteral("twain")));
    } else {
        emit scanCompleted(QString());
    }
}

// Only asks for the stop; the closing signal comes later from the scan itself, and scanRunning_
// stays set until then.
void ScannerServiceBackend::cancelScan()
{
    // cancelFlag_ exists only while a pool scan is under way, so with none running the call goes
    // on to the message at the end.
    if ((currentBackend_ == QLatin1String("sane") || currentBackend_ == QLatin1String("wia")) && cancelFlag_) {
        qInfo() << "[ScannerServiceBackend] cancel requested backend=" << currentBackend_;
        cancelFlag_->store(true);
        // Resets the progress at once, without waiting for the task to notice the flag.
        emit scanProgress(0);
        return;
    }
    if (currentBackend_ == QLatin1String("twain") && twainScan_->isRunning()) {
        twainScan_->cancel();
        return;
    }
    emit scanError(QCoreApplication::translate("Quillo::doc-integration/scanner/scanner_service_backend",
                                               "当前扫描方式暂不支持取消。"));
}

} // namespace doc::integration
