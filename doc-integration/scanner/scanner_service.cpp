/*
 * Forwards each scanner call to a ScannerServiceBackend and relays the backend's signals under its
 * own name, adding no logic. The backend is kept as a named child object and not in a member, so
 * `backend()` is the one way to reach it.
 */
#include "doc-integration/scanner/scanner_service.h"

#include "doc-integration/scanner/scanner_service_backend.h"

using doc::integration::ScannerServiceBackend;

namespace {

// Used both to name the child and to find it again.
const QString kBackendName = QStringLiteral("scanner-service-backend");

} // namespace

ScannerService::ScannerService(QObject* parent)
    : QObject(parent)
{
    // Creates the backend at once, so its signals are connected before the first request.
    backend();
}

ScannerServiceBackend* ScannerService::backend()
{
    if (auto* existing = findChild<ScannerServiceBackend*>(kBackendName, Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    // Parented to the service, which therefore deletes it.
    auto* created = new ScannerServiceBackend(ScannerServiceBackend::Options(), this);
    // Without the name the lookup above would fail, and each call would create another backend.
    created->setObjectName(kBackendName);
    // Signal-to-signal connections pass the arguments on unchanged.
    connect(created, &ScannerServiceBackend::devicesUpdated, this, &ScannerService::devicesUpdated);
    connect(created, &ScannerServiceBackend::devicesFound, this, &ScannerService::devicesFound);
    connect(created, &ScannerServiceBackend::deviceRefreshFinished, this, &ScannerService::deviceRefreshFinished);
    connect(created, &ScannerServiceBackend::scanPageReady, this, &ScannerService::scanPageReady);
    connect(created, &ScannerServiceBackend::scanCompleted, this, &ScannerService::scanCompleted);
    connect(created, &ScannerServiceBackend::scanError, this, &ScannerService::scanError);
    connect(created, &ScannerServiceBackend::scanProgress, this, &ScannerService::scanProgress);
    connect(created, &ScannerServiceBackend::scanStatusChanged, this, &ScannerService::scanStatusChanged);
    return created;
}

void ScannerService::enumerateDevices(int policy)
{
    backend()->enumerateDevices(policy);
}

void ScannerService::openDevice(const QString& backendName, const QString& deviceId)
{
    backend()->openDevice(backendName, deviceId);
}

void ScannerService::closeDevice()
{
    backend()->closeDevice();
}

void ScannerService::startScan(const doc::integration::ScannerScanSettings& settings)
{
    backend()->startScan(settings);
}

void ScannerService::cancelScan()
{
    backend()->cancelScan();
}
