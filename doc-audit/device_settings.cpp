/*
 * Stores what ties this machine to its device-management server: the binding in redundant
 * checksummed JSON files, and the heartbeat time, policy and plain-HTTP server list in an INI
 * file. A binding is serialised to compact JSON, hashed with a prefix and wrapped in base64url;
 * reading undoes those steps in reverse and rejects the file at the first mismatch.
 * DeviceBindingStore runs both directions over the same ordered path list and one prefix held
 * since construction, so a successful read also refreshes the other copies. Policy values pass
 * unbounded through load and save; clamping is a separate step.
 */
#include "doc-audit/device_settings.h"

#include "doc-audit/audit_event.h"
#include "doc-audit/owner_only_files.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <algorithm>

namespace doc::audit {

namespace {

// The checksum guards the file's integrity; it is no secret shared with
// the server.
constexpr char kDefaultChecksumPrefix[] = "Quillo.DeviceBinding.v1\n";
// Changing this setting makes binding files written under the former prefix fail their checksum.
const QString kChecksumPrefixKey = QStringLiteral("deviceManagement/bindingChecksumPrefix");
const QString kPlainHttpServersKey = QStringLiteral("deviceManagement/plainHttpServers");

const QString kRelativeBindingPath = QStringLiteral("Quillo/DeviceIdentity/device-binding.json");

// A missing member and one of another JSON type both read as an empty string, which the callers'
// later checks turn into a rejected file.
QString stringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Longer texts are no image mode this client knows, and every event would
// carry them.
constexpr int kLongestImageMode = 64;

} // namespace

// Writes into `binding` before the completeness check, so after a false return its fields may be
// partly filled and must not be used.
bool parseDeviceBindingFile(const QByteArray& fileBytes, const QByteArray& prefix, DeviceBinding* binding)
{
    // Malformed JSON or a top-level array becomes an empty object here; its payload is then empty
    // and the decoding check below rejects it.
    const QJsonObject outer = QJsonDocument::fromJson(fileBytes).object();
    const QByteArray payload = stringMember(outer, "payload").toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                    | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return false;
    }
    // The checksum covers the decoded bytes, not the base64 text, and is compared before those
    // bytes are parsed as JSON. The hex is lower case and the comparison is case-sensitive.
    if (deviceBindingChecksum(decoded.decoded, prefix) != stringMember(outer, "checksum")) {
        return false;
    }
    const QJsonObject inner = QJsonDocument::fromJson(decoded.decoded).object();
    const QJsonValue version = inner.value(QLatin1String("version"));
    // A whole number 1 passes, also when written 1.0; 1.5, the string "1" and a missing version
    // all count as 0 and are refused.
    if ((version.isDouble() ? version.toInteger() : 0) != 1) {
        return false;
    }
    binding->serverUrl = stringMember(inner, "serverUrl");
    binding->deviceName = stringMember(inner, "deviceName");
    binding->deviceCode = stringMember(inner, "deviceCode");
    binding->installationId = stringMember(inner, "installationId");
    return binding->isComplete();
}

// The inner object travels as encoded bytes rather than as nested JSON, so the reader hashes
// exactly what was hashed here, whatever key order or spacing a JSON writer would choose.
QByteArray deviceBindingFileBytes(const DeviceBinding& binding, const QByteArray& prefix)
{
    QJsonObject inner;
    inner.insert(QStringLiteral("version"), 1);
    inner.insert(QStringLiteral("serverUrl"), binding.serverUrl);
    inner.insert(QStringLiteral("deviceName"), binding.deviceName);
    inner.insert(QStringLiteral("deviceCode"), binding.deviceCode);
    inner.insert(QStringLiteral("installationId"), binding.installationId);
    const QByteArray innerBytes = QJsonDocument(inner).toJson(QJsonDocument::Compact);
    QJsonObject outer;
    outer.insert(QStringLiteral("payload"), QString::fromLatin1(innerBytes.toBase64(QByteArray::Base64UrlEncoding
                                                                                    | QByteArray::OmitTrailingEquals)));
    outer.insert(QStringLiteral("checksum"), deviceBindingChecksum(innerBytes, prefix));
    return QJsonDocument(outer).toJson(QJsonDocument::Compact);
}

// Trimming serves only this test: a field of blanks counts as missing, but stored values keep
// their surrounding spaces.
bool DeviceBinding::isComplete() const
{
    return !serverUrl.trimmed().isEmpty() && !deviceName.trimmed().isEmpty() && !deviceCode.trimmed().isEmpty()
           && !installationId.trimmed().isEmpty();
}

// Each call creates a new object that the caller owns. The INI format is requested explicitly, so
// on Windows the values go to a file and not to the registry.
std::unique_ptr<QSettings> deviceManagementSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"),
                                       QStringLiteral("QuilloTool"));
}

// Without a stored value the result is an invalid QDateTime, which callers have to expect before
// the first heartbeat.
QDateTime readLastHeartbeatAt(QSettings& settings)
{
    return settings.value(QStringLiteral("deviceManagement/lastHeartbeatAt")).toDateTime();
}

void writeLastHeartbeatAt(QSettings& settings, const QDateTime& time)
{
    settings.setValue(QStringLiteral("deviceManagement/lastHeartbeatAt"), time);
    settings.sync();
}

// A missing key falls back to the DevicePolicy default, but a present value that is not a number
// converts to 0. Nothing is clamped here: a stored queue limit of 500 is returned as 500 until
// boundedDevicePolicy cuts it to 100.
DevicePolicy loadDevicePolicy(QSettings& settings)
{
    const DevicePolicy defaults;
    DevicePolicy policy;
    const auto key = [](const char* name) { return QStringLiteral("deviceManagement/policy/") + QLatin1String(name); };
    policy.version = settings.value(key("version"), defaults.version).toLongLong();
    policy.uploadEnabled = settings.value(key("uploadEnabled"), defaults.uploadEnabled).toBool();
    policy.imageMode = settings.value(key("imageMode"), defaults.imageMode).toString();
    policy.imageRetentionDays = settings.value(key("imageRetentionDays"), defaults.imageRetentionDays).toInt();
    policy.metadataRetentionDays = settings.value(key("metadataRetentionDays"), defaults.metadataRetentionDays).toInt();
    policy.queueLimitGb = settings.value(key("queueLimitGb"), defaults.queueLimitGb).toInt();
    policy.maxPageMb = settings.value(key("maxPageMb"), defaults.maxPageMb).toInt();
    return policy;
}

void saveDevicePolicy(QSettings& settings, const DevicePolicy& policy)
{
    // These key names must stay the same as in loadDevicePolicy; a name changed on one side only
    // would silently load as its default.
    const auto key = [](const char* name) { return QStringLiteral("deviceManagement/policy/") + QLatin1String(name); };
    settings.setValue(key("version"), policy.version);
    settings.setValue(key("uploadEnabled"), policy.uploadEnabled);
    settings.setValue(key("imageMode"), policy.imageMode);
    settings.setValue(key("imageRetentionDays"), policy.imageRetentionDays);
    settings.setValue(key("metadataRetentionDays"), policy.metadataRetentionDays);
    settings.setValue(key("queueLimitGb"), policy.queueLimitGb);
    settings.setValue(key("maxPageMb"), policy.maxPageMb);
    settings.sync();
}

// The order matters, because readDeviceBinding takes the first file that matches.
QStringList deviceBindingCandidatePaths()
{
    QStringList paths;
    const auto add = [&paths](const QString& path) {
        // On Windows the generic config and data locations are the same folder, so without this
        // check one file would be listed, and written, twice.
        if (!paths.contains(path)) {
            paths.append(path);
        }
    };
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        if (!base.isEmpty()) {
            add(QDir(base).filePath(kRelativeBindingPath));
        }
    }
    add(QDir(QDir::homePath()).filePath(QStringLiteral(".quillo_device_binding")));
    return paths;
}

QByteArray defaultBindingChecksumPrefix()
{
    return QByteArray(kDefaultChecksumPrefix);
}

QByteArray bindingChecksumPrefix(QSettings& settings)
{
    return settings.value(kChecksumPrefixKey, QString::fromLatin1(kDefaultChecksumPrefix)).toString().toUtf8();
}

// Hashes the prefix followed directly by the bytes as one SHA-256 input and returns 64 lower-case
// hex digits. Writer and reader must pass the same prefix.
QString deviceBindingChecksum(const QByteArray& bytes, const QByteArray& prefix)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(prefix);
    hash.addData(bytes);
    return QString::fromLatin1(hash.result().toHex());
}

// Out-of-range numbers move to the nearest bound: a retention of 0 days becomes 1, a page limit of
// 250 becomes 100. The version, upload switch and image mode pass through unchanged.
DevicePolicy boundedDevicePolicy(DevicePolicy policy)
{
    policy.imageRetentionDays = std::clamp(policy.imageRetentionDays, 1, 3650);
    policy.metadataRetentionDays = std::clamp(policy.metadataRetentionDays, 1, 3650);
    policy.queueLimitGb = std::clamp(policy.queueLimitGb, 1, 100);
    policy.maxPageMb = std::clamp(policy.maxPageMb, 1, 100);
    return policy;
}

DevicePolicy devicePolicyFromJson(const QJsonObject& object, DevicePolicy policy)
{
    const auto member = [&object](const char* key) { return object.value(QLatin1String(key)); };
    jsonWholeNumber(member("policyVersion"), &policy.version);
    if (member("uploadEnabled").isBool()) {
        policy.uploadEnabled = member("uploadEnabled").toBool();
    }
    // A text of 64 UTF-16 units is accepted; one of 65 is ignored and the mode passed in stays.
    if (member("imageMode").isString() && member("imageMode").toString().size() <= kLongestImageMode) {
        policy.imageMode = member("imageMode").toString();
    }
    jsonWholeNumber(member("imageRetentionDays"), &policy.imageRetentionDays);
    jsonWholeNumber(member("metadataRetentionDays"), &policy.metadataRetentionDays);
    jsonWholeNumber(member("queueLimitGb"), &policy.queueLimitGb);
    jsonWholeNumber(member("maxPageMb"), &policy.maxPageMb);
    // The server's word within what this client will act on.
    return boundedDevicePolicy(policy);
}

QStringList readPlainHttpServers(QSettings& settings)
{
    return settings.value(kPlainHttpServersKey).toStringList();
}

void writePlainHttpServers(QSettings& settings, const QStringList& servers)
{
    // An empty list deletes the key; readPlainHttpServers then gets an invalid QVariant, which
    // converts back to an empty list.
    if (servers.isEmpty()) {
        settings.remove(kPlainHttpServersKey);
    } else {
        settings.setValue(kPlainHttpServersKey, servers);
    }
    settings.sync();
}

QString maskedDeviceCode(const QString& code)
{
    // A quarter of the length, at most 4, stays visible at each end. "AB12CD34" gives 2 and
    // becomes "AB****34"; a code under 4 characters gives 0 and is masked throughout.
    const qsizetype shown = std::min<qsizetype>(4, code.size() / 4);
    QString masked = code;
    for (qsizetype i = shown; i < code.size() - shown; ++i) {
        // Separators survive, so the grouping stays recognisable: "ABCD-1234-EFGH-5678" becomes
        // "ABCD-****-****-5678".
        if (masked.at(i).isLetterOrNumber()) {
            masked[i] = QLatin1Char('*');
        }
    }
    return masked;
}

// The temporary settings object dies with the initialiser; only the copied prefix remains. A
// prefix changed later takes effect in a newly constructed store.
DeviceBindingStore::DeviceBindingStore()
    : paths_(deviceBindingCandidatePaths())
    , checksumPrefix_(bindingChecksumPrefix(*deviceManagementSettings()))
{}

bool DeviceBindingStore::readDeviceBinding(const QString& expectedDeviceCode, DeviceBinding* out) const
{
    const QString expected = expectedDeviceCode.trimmed();
    for (const QString& path : paths_) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        DeviceBinding binding;
        // A damaged copy or one for another device code does not end the search; the next path is
        // tried.
        if (!parseDeviceBindingFile(file.readAll(), checksumPrefix_, &binding) || binding.deviceCode != expected) {
            continue;
        }
        // `out` may be null when the caller only wants to know whether a matching binding exists.
        if (out) {
            *out = binding;
        }
        // Restores missing or outdated copies and overwrites those holding another device code. A
        // failure is ignored, since the binding has already been read.
        writeDeviceBinding(binding, nullptr);
        return true;
    }
    return false;
}

// Succeeds when at least one copy could be written, so true does not mean that every path holds
// the binding.
bool DeviceBindingStore::writeDeviceBinding(const DeviceBinding& binding, QString* error) const
{
    if (!binding.isComplete()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-audit/device_settings", "设备绑定信息不完整");
        }
        return false;
    }
    const QByteArray bytes = deviceBindingFileBytes(binding, checksumPrefix_);
    int written = 0;
    for (const QString& path : paths_) {
        // The binding's own folders are owner-only; the home folder, where
        // one copy lives, is left as it is.
        const QString folder = QFileInfo(path).absolutePath();
        const bool made = QDir::cleanPath(folder) == QDir::cleanPath(QDir::homePath()) ? QDir().mkpath(folder)
                                                                                       : makeOwnerOnlyFolder(folder);
        if (!made) {
            continue;
        }
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or
        // short write leaves the previous copy in place.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            continue;
        }
        // Set before the first byte is written, so the device code does not lie in the file under
        // wider permissions.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file.write(bytes) == bytes.size() && file.commit()) {
            ++written;
        }
    }
    if (written == 0) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-audit/device_settings", "无法持久保存设备绑定信息");
        }
        return false;
    }
    return true;
}

bool DeviceBindingStore::removeDeviceBinding(QString* error) const
{
    bool removed = true;
    for (const QString& path : paths_) {
        // exists() follows links and is false for a dangling one; the isSymLink test catches that
        // case, and remove then deletes the link itself. Absent copies count as removed.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            // The removal stands left of `&&` so that one failure does not keep the remaining
            // copies from being tried.
            removed = QFile::remove(path) && removed;
        }
    }
    if (!removed && error) {
        *error = QCoreApplication::translate("Quillo::doc-audit/device_settings", "无法删除本机保存的设备绑定信息");
    }
    return removed;
}

} // namespace doc::audit
