#pragma once

#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_types.h"

#include <QList>
#include <QObject>
#include <QString>

namespace doc::integration {
class ScannerServiceBackend;
}

// The scanner capture page's one door to scanners: finding them, opening
// one, scanning and cancelling. Relays a back end that it recreates, with
// fresh state, when somebody deleted it.
class ScannerService : public QObject {
    Q_OBJECT

public:
    explicit ScannerService(QObject* parent = nullptr);

    void enumerateDevices(int policy);
    void openDevice(const QString& backend, const QString& deviceId);
    void closeDevice();
    void startScan(const doc::integration::ScannerScanSettings& settings);
    void cancelScan();

signals:
    void devicesUpdated(const QList<doc::integration::ScannerDevice>& devices);
    void devicesFound(const QList<doc::integration::ScannerDevice>& devices);
    void deviceRefreshFinished(const QString& error);
    void scanPageReady(const doc::integration::ScannerPageDescriptor& page);
    void scanCompleted(const QString& reason);
    void scanError(const QString& error);
    void scanProgress(int percent);
    void scanStatusChanged(const QString& status);

private:
    doc::integration::ScannerServiceBackend* backend();
};
