#pragma once

#include "doc-integration/scanner/platform/wia_interface.h"
#include "doc-integration/scanner/scan_settings.h"
#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace doc::integration {

// The flag set in which a WIA scan is planned.
enum WiaHandlingFlag : int {
    WiaFlatbed = 1,
    WiaFeeder = 2,
    WiaDuplex = 4,
    WiaFrontOnly = 8,
    WiaBackOnly = 16,
    WiaFrontFirst = 32,
};

struct WiaScanItems {
    std::shared_ptr<wia::Item> flatbed;
    std::shared_ptr<wia::Item> feeder;
    std::shared_ptr<wia::Item> feederFront;
    std::shared_ptr<wia::Item> feederBack;
    std::shared_ptr<wia::Item> image;
};

struct WiaHandlingInfo {
    bool hasFlatbed = false;
    bool hasFeeder = false;
    bool hasFeederFront = false;
    bool hasFeederBack = false;
    bool hasImage = false;
    bool rootTransfer = false;
    bool feederSelectPresent = false;
    bool feederSelectWritable = false;
    int feederSelectMask = 0;
    int feederSelectValue = 0;
    bool rootSelectPresent = false;
    bool rootSelectWritable = false;
    int rootCapabilities = 0;
    int rootSelectMask = 0;
    int rootSelectValue = 0;
};

struct WiaScanPlan {
    ScannerScanSource source = ScannerScanSource::Auto;
    // 0 none, 1 flatbed item, 2 feeder item, 3 legacy image item.
    int itemKind = 0;
    // 0 none, 1 source not supported, 2 sides not supported.
    int error = 0;
    bool setPageCount = false;
    bool modernUsable = false;
    int modernRequest = 0;
    int modernRequired = 0;
    bool legacyUsable = false;
    int legacyRequest = 0;
    int legacyRequired = 0;
};

struct WiaPropertyState {
    bool present = false;
    bool writable = false;
    int value = 0;
    int validMask = 0;
    wia::HRESULT readHr = wia::E_FAIL;
    wia::HRESULT attributeHr = wia::E_FAIL;
};

struct WiaRange {
    double min = 0;
    double nominal = 0;
    double max = 0;
    double step = 0;
};

struct WiaDeviceEntry {
    QString id;
    QString vendor;
    QString name;
    QString type;
};

struct WiaProbeResult {
    ScannerCapabilities capabilities;
    wia::HRESULT nativeError = 0;
    bool ok = false;
};

// The upper 16 bits of a device type: "Scanner", "Camera", "StreamingVideo"
// or "Other".
QString wiaDeviceTypeName(int deviceType);
// The resolutions a resolution property offers, ascending; a range is
// offered as the usual steps within it plus its own values.
QList<int> readWiaValidValues(wia::PropertyStorage* storage, wia::Property id);

WiaScanItems findWiaScanItems(const std::shared_ptr<wia::Item>& root);
WiaHandlingInfo inspectWiaHandling(const std::shared_ptr<wia::Item>& root, const WiaScanItems& items);
WiaScanPlan planWiaScan(ScannerScanSource source, const WiaHandlingInfo& info);
WiaPropertyState readWiaPropertyState(wia::PropertyStorage* storage, wia::Property id, bool flags);
int readWiaIntProperty(wia::PropertyStorage* storage, wia::Property id, int fallback);
bool readWiaRange(wia::PropertyStorage* storage, wia::Property id, WiaRange* range);
int wiaBrightnessValue(const WiaRange& range, int brightness);

namespace wia {

// Streams each page of a transfer into "<dir>/<name>-<nnn>.bmp" and hands
// the finished file to `pageReady`.
class WiaTransferCallback : public TransferCallback {
public:
    WiaTransferCallback(QString directory, std::shared_ptr<std::atomic<bool>> cancel,
                        std::function<void(const QString&)> pageReady, std::function<void(int)> progress);

    HRESULT QueryInterface(const QString& interfaceId, void** object) override;
    unsigned long AddRef() override;
    unsigned long Release() override;
    HRESULT TransferCallback_(int flags, TransferParams* params) override;
    HRESULT GetNextStream(int flags, const QString& itemName, const QString& fullItemName,
                          std::shared_ptr<QIODevice>* destination) override;
    bool waitForCompletion(int milliseconds);
    int streamCount() const { return streams_; }

private:
    ~WiaTransferCallback() override = default;
    HRESULT endCancelled();

    std::atomic<unsigned long> references_{1};
    QString directory_;
    QStringList paths_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::function<void(const QString&)> pageReady_;
    std::function<void(int)> progress_;
    int streams_ = 0;
    QElapsedTimer pageTimer_;
    QElapsedTimer sincePage_;
    HRESULT result_ = S_OK;
    std::atomic<bool> done_{false};
    QMutex mutex_;
    QWaitCondition condition_;
};

} // namespace wia

// Scans in process through WIA, on the thread that created it.
class WiaWrapper : public QObject {
    Q_OBJECT

public:
    explicit WiaWrapper(QObject* parent = nullptr);
    ~WiaWrapper() override;

    bool createDeviceManager();
    // Every local WIA device, cameras included.
    QList<WiaDeviceEntry> listDevices();
    // Reads what the device offers without changing any of its properties.
    WiaProbeResult probeCapabilities(const QString& deviceId);
    bool openDevice(const QString& deviceId);
    void closeDevice();
    // Pages handed out.
    int scanAll(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel);
    bool applyImageProperties(wia::Item* item, const ScannerScanSettings& settings, bool* brightnessOk);

signals:
    void pageScanned(const doc::integration::ScannerPageDescriptor& page);
    void scanProgress(int percent);
    void errorOccurred(const QString& error);

private:
    bool comInitialised_ = false;
    std::shared_ptr<wia::DeviceManager> manager_;
    std::shared_ptr<wia::Item> root_;
    QString deviceId_;
};

} // namespace doc::integration
