#pragma once

#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_probe_client.h"
#include "doc-integration/scanner/scanner_types.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QTimer;

namespace doc::integration {

class CaptureProcessLease;
class SaneWrapper;
class TwainScanProcess;
class TwainWrapper;

// Discovery, device choice and scans behind ScannerService: WIA and TWAIN
// inventories from the probe program, SANE devices in process, one merged
// list cached for 30 s, and scans by three routes (TWAIN in the probe
// program, WIA and SANE on the global pool). Lives on the GUI thread.
class ScannerServiceBackend : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString probeProgramPath;
        int inventoryTimeoutMs = 5000;
        int capabilitiesTimeoutMs = 5000;
        int discoveryDeadlineMs = 8000;
        int twainStartTimeoutMs = 30000;
        int twainCancelGraceMs = 15000;
        int twainInactivityTimeoutMs = 120000;
        // Which inventory probes a discovery starts: only for a platform
        // interface that exists here, as the others can find nothing.
        bool wiaInventory = wiaPresent();
        bool twainInventory = twainManagerPresent();
    };

    // WIA exists only on Windows; this build reaches scanners through SANE.
    static bool wiaPresent();
    // A TWAIN data source manager the probe would load.
    static bool twainManagerPresent();

    explicit ScannerServiceBackend(Options options, QObject* parent = nullptr);
    ~ScannerServiceBackend() override;

    // 0 accepts a list younger than 30 s; anything else forces a discovery.
    void enumerateDevices(int policy);
    void openDevice(const QString& backend, const QString& deviceId);
    void closeDevice();
    void setScanSettings(const ScannerScanSettings& settings);
    void startScan();
    void startScan(const ScannerScanSettings& settings);
    void cancelScan();

    static QString scannerNoPagesMessage(const QString& backend);
    static QString scannerDeviceMatchKey(const QString& vendor, const QString& name);
    static QList<ScannerDevice> mergeScannerDevices(const QList<ScannerDevice>& wia, const QList<ScannerDevice>& twain);

signals:
    void devicesUpdated(const QList<doc::integration::ScannerDevice>& devices);
    void devicesFound(const QList<doc::integration::ScannerDevice>& devices);
    void deviceRefreshFinished(const QString& error);
    void scanPageReady(const doc::integration::ScannerPageDescriptor& page);
    void scanCompleted(const QString& reason);
    void scanError(const QString& error);
    void scanProgress(int percent);
    void scanStatusChanged(const QString& status);

private slots:
    void onDiscoveryDeadline();
    void onInventoryReply(quint64 generation, const QString& requestKey,
                          const doc::integration::ScannerProbeReply& reply, bool timedOut);
    void onCapabilitiesReply(quint64 generation, const QString& requestKey,
                             const doc::integration::ScannerProbeReply& reply, bool timedOut);
    void onTwainPhase(const QString& phase);
    void onTwainScanFinished(int pageCount, const QString& error, bool canceled);

private:
    void publishDevices();
    void finishDiscoveryIfDone();
    void beginSaneInventory();
    void onSaneInventory(quint64 generation, const QList<ScannerDevice>& devices, const QString& error);
    void endScan();

    static void runWiaScanTask(QPointer<ScannerServiceBackend> backend, QString deviceId, ScannerScanSettings settings,
                               std::shared_ptr<std::atomic<bool>> cancel, std::shared_ptr<CaptureProcessLease> lease);
    static void runSaneScanTask(QPointer<ScannerServiceBackend> backend, QString deviceId, ScannerScanSettings settings,
                                std::shared_ptr<std::atomic<bool>> cancel, std::shared_ptr<CaptureProcessLease> lease);

    Options options_;
    SaneWrapper* sane_ = nullptr;
    TwainWrapper* twain_ = nullptr;
    ScannerProbeClient* inventoryClient_ = nullptr;
    ScannerProbeClient* capabilitiesClient_ = nullptr;
    TwainScanProcess* twainScan_ = nullptr;
    QTimer* deadlineTimer_ = nullptr;

    QString currentBackend_;
    QString currentDeviceId_;
    bool twainReady_ = false;
    std::shared_ptr<CaptureProcessLease> deviceLease_;
    ScannerScanSettings settings_;

    quint64 generation_ = 0;
    bool discovering_ = false;
    bool cacheValid_ = false;
    bool publishedOnce_ = false;
    bool wiaPending_ = false;
    int pending_ = 0;
    int deadlineMs_ = 8000;
    QElapsedTimer cacheAge_;
    QList<ScannerDevice> wiaDevices_;
    QList<ScannerDevice> twainDevices_;
    QList<ScannerDevice> saneDevices_;
    QList<ScannerDevice> published_;
    QList<ScannerDevice> cache_;
    QStringList discoveryErrors_;
    std::shared_ptr<CaptureProcessLease> discoveryLease_;

    std::atomic<bool> scanRunning_{false};
    std::shared_ptr<std::atomic<bool>> cancelFlag_;
};

} // namespace doc::integration
