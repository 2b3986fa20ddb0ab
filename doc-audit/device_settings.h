#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QSettings;

namespace doc::audit {

// The audit policy the device-management server hands out, stored as
// received; its users apply the bounds.
struct DevicePolicy {
    qint64 version = 0;
    bool uploadEnabled = true;
    QString imageMode = QStringLiteral("ORIGINAL_AND_THUMBNAIL");
    int imageRetentionDays = 180;
    int metadataRetentionDays = 1095;
    int queueLimitGb = 20;
    int maxPageMb = 100;
};

// Which server this machine is enrolled with, and as what.
struct DeviceBinding {
    QString serverUrl;
    QString deviceName;
    QString deviceCode;
    QString installationId;

    bool isComplete() const;
};

// The application's own INI file (group "deviceManagement").
std::unique_ptr<QSettings> deviceManagementSettings();
QDateTime readLastHeartbeatAt(QSettings& settings);
void writeLastHeartbeatAt(QSettings& settings, const QDateTime& time);
DevicePolicy loadDevicePolicy(QSettings& settings);
void saveDevicePolicy(QSettings& settings, const DevicePolicy& policy);

// The binding file lives in several places outside the application's data
// folder, so a binding survives upgrades, reinstalls and cleared app data;
// a checksum keeps hand-edited or foreign files out.
QStringList deviceBindingCandidatePaths();
QString deviceBindingChecksum(const QByteArray& bytes);

class DeviceBindingStore
{
public:
    DeviceBindingStore();

    const QStringList& paths() const { return paths_; }

    // The first usable file whose device code is `expectedDeviceCode`; every
    // copy is rewritten from it.
    bool readDeviceBinding(const QString& expectedDeviceCode, DeviceBinding* out) const;
    bool writeDeviceBinding(const DeviceBinding& binding, QString* error) const;

private:
    QStringList paths_;
};

} // namespace doc::audit
