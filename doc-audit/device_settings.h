#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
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

    qint64 queueLimitBytes() const { return std::max(1, queueLimitGb) * (qint64(1) << 30); }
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
// The policy within what this client will act on, whatever the server or
// an old settings file says: retention 1..3650 days, queue 1..100 GiB,
// pages 1..100 MiB.
DevicePolicy boundedDevicePolicy(DevicePolicy policy);
// `stored` with each member of a server's "policy" object that is present
// and of the right JSON kind, within the bounds above.
DevicePolicy devicePolicyFromJson(const QJsonObject& object, DevicePolicy stored);

// Normalised plain-HTTP server addresses an administrator allowed to carry
// the device's traffic (its code, page images); HTTPS needs no entry.
QStringList readPlainHttpServers(QSettings& settings);
void writePlainHttpServers(QSettings& settings, const QStringList& servers);

// The device code as the user interface and the log may show it: its
// first and last characters, the rest masked.
QString maskedDeviceCode(const QString& code);

// The binding file lives in several places outside the application's data
// folder, so a binding survives upgrades, reinstalls and cleared app data;
// a checksum keeps hand-edited or foreign files out.
QStringList deviceBindingCandidatePaths();
// The checksum's prefix comes from the setting
// "deviceManagement/bindingChecksumPrefix"; its default is the text every
// earlier binding file was made with.
QByteArray defaultBindingChecksumPrefix();
QByteArray bindingChecksumPrefix(QSettings& settings);
QString deviceBindingChecksum(const QByteArray& bytes, const QByteArray& prefix = defaultBindingChecksumPrefix());

// The binding file's bytes, and their reading: the file must carry the
// checksum of its payload under `prefix`, and name every field.
QByteArray deviceBindingFileBytes(const DeviceBinding& binding, const QByteArray& prefix);
bool parseDeviceBindingFile(const QByteArray& fileBytes, const QByteArray& prefix, DeviceBinding* binding);

class DeviceBindingStore
{
public:
    // The checksum prefix is read from the settings once, here.
    DeviceBindingStore();

    const QStringList& paths() const { return paths_; }

    // The first usable file whose device code is `expectedDeviceCode`; every
    // copy is rewritten from it.
    bool readDeviceBinding(const QString& expectedDeviceCode, DeviceBinding* out) const;
    bool writeDeviceBinding(const DeviceBinding& binding, QString* error) const;
    // Every copy; false when one is still there afterwards.
    bool removeDeviceBinding(QString* error) const;

private:
    QStringList paths_;
    QByteArray checksumPrefix_;
};

} // namespace doc::audit
