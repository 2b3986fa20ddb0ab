/*
 * Decides which cameras belong to one physical device and which of them is the group's primary,
 * and keeps these decisions in a JSON file. The constructor loads the stored groups; applyRoles
 * fingerprints the enumerated cameras, clusters them, matches each cluster to a stored group and
 * settles its primary. assignRole then records a user's choice as manual, working on a list that
 * applyRoles has already filled in, since it relies on the group ids and fingerprints there. Both
 * write the groups back to disk.
 */
#include "doc-integration/camera/camera_device_role_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <cmath>

namespace doc::integration {

namespace {

// A file with another version reads as holding no groups, and the next save replaces it. Raise
// this number when the layout changes incompatibly.
constexpr int kRolesFileVersion = 2;
// Must equal the literal context in the QT_TRANSLATE_NOOP calls below; otherwise the lookup at run
// time does not find the translations.
const char* const kTranslationContext = "Quillo::doc-integration/camera/camera_device_role_manager";

QString defaultRolesFilePath(const QString& folder)
{
    const QString base =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder;
    return QDir(base).filePath(QStringLiteral("camera-device-roles.json"));
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Widened before multiplying, so large sizes do not overflow int. The invalid size -1 x -1 counts
// as 1 pixel, which still loses to every real camera format.
qint64 pixelCount(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height());
}

int longerSide(const QSize& size)
{
    return std::max(size.width(), size.height());
}

// On equal pixel counts the longer side decides: 4000x1000 and 2000x2000 both have 4,000,000
// pixels, and 4000x1000 wins. With an empty list `current` comes back unchanged.
QSize largestSize(QSize current, const QList<QSize>& sizes)
{
    for (const QSize& size : sizes) {
        const qint64 pixels = pixelCount(size);
        const qint64 currentPixels = pixelCount(current);
        if (pixels > currentPixels || (pixels == currentPixels && longerSide(size) > longerSide(current))) {
            current = size;
        }
    }
    return current;
}

// Preview formats count only if the camera offers no still format. A camera with neither yields an
// invalid size.
QSize identitySize(const CameraDevice& device)
{
    const QSize still = largestSize(QSize(-1, -1), device.stillResolutions);
    return still.isValid() ? still : largestSize(still, device.previewResolutions);
}

// The prefix keeps a still size and an equal preview size apart: "s:1920x1080" and "p:1920x1080".
void appendSizeTokens(QStringList& list, const QList<QSize>& sizes, const QString& prefix)
{
    for (const QSize& size : sizes) {
        list.append(QStringLiteral("%1:%2x%3").arg(prefix).arg(size.width()).arg(size.height()));
    }
}

// Halves the path while walking it, pointing each visited entry at its grandparent, so later
// lookups are shorter. This is why the list is passed as modifiable.
int findRoot(QList<int>& parents, int index)
{
    while (parents[index] != index) {
        parents[index] = parents[parents[index]];
        index = parents[index];
    }
    return index;
}

// qFuzzyCompare is unreliable when one value is zero, as an unknown frame rate may be; shifting
// both by one avoids that.
bool fuzzyEqual(double a, double b)
{
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}

// Compares in a fixed order: pixels, longer side, frame rate, then the smaller fingerprint, so
// that a full tie is not settled by the order of enumeration. 3840x2160 beats 1920x1080 whatever
// their frame rates. `excluded` is a list index to pass over, or -1 for none; the result is -1 if
// no member remains.
int choosePrimaryIndex(const QList<CameraDevice>& devices, const QList<int>& members, int excluded)
{
    int chosen = -1;
    for (int index : members) {
        if (index == excluded) {
            continue;
        }
        if (chosen < 0) {
            chosen = index;
            continue;
        }
        const CameraDevice& candidate = devices.at(index);
        const CameraDevice& current = devices.at(chosen);
        const QSize a = identitySize(candidate);
        const QSize b = identitySize(current);
        bool wins = false;
        if (pixelCount(a) != pixelCount(b)) {
            wins = pixelCount(a) > pixelCount(b);
        } else if (longerSide(a) != longerSide(b)) {
            wins = longerSide(a) > longerSide(b);
        } else if (fuzzyEqual(candidate.maxFrameRate, current.maxFrameRate)) {
            wins = candidate.fingerprint < current.fingerprint;
        } else {
            wins = candidate.maxFrameRate > current.maxFrameRate;
        }
        if (wins) {
            chosen = index;
        }
    }
    return chosen;
}

// The key under which a camera is recognised again. If any hardware fact is known, the device id
// is left out, so a changed id does not make a new camera; the interface number separates two
// cameras of one composite device. Without such facts the id, description and largest size must
// do, and a change in any of them gives a new fingerprint. Changing the parts or their order
// orphans the choices already stored.
QString fingerprintOf(const CameraDevice& device)
{
    QStringList parts;
    const QString serial = device.serialNumber.trimmed();
    if (device.vendorId != 0 || device.productId != 0 || !serial.isEmpty() || !device.physicalDeviceKey.isEmpty()) {
        parts << QString::number(device.vendorId, 16) << QString::number(device.productId, 16)
              << serial.toCaseFolded() << QString::number(device.interfaceNumber) << device.physicalDeviceKey;
    } else {
        const QSize size = identitySize(device);
        parts << device.id << device.description.trimmed().toCaseFolded()
              << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    return sha256Hex(parts.join(QLatin1Char('|')));
}

QString capabilityHashOf(const CameraDevice& device)
{
    QStringList list;
    appendSizeTokens(list, device.stillResolutions, QStringLiteral("s"));
    appendSizeTokens(list, device.previewResolutions, QStringLiteral("p"));
    for (const QString& format : device.pixelFormats) {
        list.append(QStringLiteral("f:") + format);
    }
    // Sorted so that the order in which formats are reported does not alter the hash. The frame
    // rate is added afterwards, with two decimals, so 29.970 and 29.971 hash alike.
    std::sort(list.begin(), list.end());
    list.append(QString::number(device.maxFrameRate, 'f', 2));
    return sha256Hex(list.join(QLatin1Char('|')));
}

// A shared container or device key is proof enough. Any other shared identity counts only together
// with an equal, non-empty serial number, because the identity lists can also name a hub that
// unrelated cameras have in common.
bool shouldLink(const CameraDevice& a, const CameraDevice& b)
{
    for (const QString& identity : a.physicalIdentities) {
        if (identity.startsWith(QLatin1String("physical-container:")) && b.physicalIdentities.contains(identity)) {
            return true;
        }
    }
    if (!a.physicalDeviceKey.isEmpty() && a.physicalDeviceKey == b.physicalDeviceKey) {
        return true;
    }
    const QString serial = a.serialNumber.trimmed().toCaseFolded();
    if (serial.isEmpty() || serial != b.serialNumber.trimmed().toCaseFolded()) {
        return false;
    }
    for (const QString& identity : a.physicalIdentities) {
        if (!identity.isEmpty() && b.physicalIdentities.contains(identity)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Groups are keyed by their own groupId, and applyRoles and assignRole keep the key and that field
// equal.
struct CameraDeviceRoleManager::State {
    QString filePath;
    QHash<QString, CameraRoleGroup> groups;
};

CameraDeviceRoleManager::CameraDeviceRoleManager(const QString& filePath)
    : state_(std::make_unique<State>())
{
    state_->filePath = filePath.isEmpty() ? defaultRolesFilePath(QString()) : filePath;
    load();
}

CameraDeviceRoleManager::~CameraDeviceRoleManager() = default;

std::unique_ptr<CameraDeviceRoleManager> createCameraDeviceRoleManager(const QString& dataFolder)
{
    return std::make_unique<CameraDeviceRoleManager>(defaultRolesFilePath(dataFolder));
}

// An unknown id gives a default-constructed group, not an error.
CameraRoleGroup CameraDeviceRoleManager::group(const QString& groupId) const
{
    return state_->groups.value(groupId);
}

// Works on its own copy of the list and returns it in the same order with fingerprint, group and
// role filled in. Stored groups that match no present camera are left alone, so a camera that is
// unplugged and comes back later finds its former choice.
QList<CameraDevice> CameraDeviceRoleManager::applyRoles(QList<CameraDevice> devices)
{
    const int n = int(devices.size());
    for (CameraDevice& device : devices) {
        device.fingerprint = fingerprintOf(device);
        device.capabilityHash = capabilityHashOf(device);
    }

    QList<int> parents(n);
    for (int i = 0; i < n; ++i) {
        parents[i] = i;
    }
    // Links are transitive: if A links to B and B to C, all three form one cluster even though A
    // and C share nothing directly.
    for (int t = 0; t < n; ++t) {
        for (int i = t + 1; i < n; ++i) {
            if (shouldLink(devices.at(t), devices.at(i))) {
                const int rt = findRoot(parents, t);
                const int ri = findRoot(parents, i);
                if (rt != ri) {
                    parents[ri] = rt;
                }
            }
        }
    }
    // Indices are added in ascending order, so the first member of a cluster is the one enumerated
    // first.
    QHash<int, QList<int>> clusters;
    for (int i = 0; i < n; ++i) {
        clusters[findRoot(parents, i)].append(i);
    }

    for (const QList<int>& members : std::as_const(clusters)) {
        const CameraDevice& first = devices.at(members.first());
        QString seed;
        if (members.size() >= 2) {
            for (const QString& identity : first.physicalIdentities) {
                // An identity can seed the group id only if every other member has it too; the
                // first such one in the first member's list is taken.
                const bool shared = std::all_of(members.begin() + 1, members.end(), [&](int index) {
                    return devices.at(index).physicalIdentities.contains(identity);
                });
                if (shared) {
                    seed = QStringLiteral("usb|") + identity;
                    break;
                }
            }
        }
        if (seed.isEmpty()) {
            // A camera on its own, or a cluster without a common identity, is named after the
            // first member's fingerprint. The group id therefore changes when a second camera
            // joins a single one, which is why stored groups are also searched by fingerprint
            // below.
            seed = QStringLiteral("camera|") + first.fingerprint;
        }
        const QString groupId = sha256Hex(seed);
        QSet<QString> clusterFingerprints;
        for (int index : members) {
            clusterFingerprints.insert(devices.at(index).fingerprint);
        }

        QString foundKey;
        if (state_->groups.contains(groupId)) {
            foundKey = groupId;
        } else {
            // Starting from zero, a stored group must share at least one fingerprint to be taken.
            // If {A, B} was stored and only A is present under a new id, the overlap is 1 and the
            // old group is carried over.
            qsizetype bestShared = 0;
            for (auto it = state_->groups.cbegin(); it != state_->groups.cend(); ++it) {
                const qsizetype shared = QSet<QString>(it.value().fingerprints).intersect(clusterFingerprints).size();
                if (shared > bestShared) {
                    bestShared = shared;
                    foundKey = it.key();
                }
            }
        }
        // Carries over the manual flag and the chosen primary from the stored group, under the new
        // id.
        CameraRoleGroup group = foundKey.isEmpty() ? CameraRoleGroup() : state_->groups.value(foundKey);
        group.groupId = groupId;

        int primary = -1;
        bool manualStands = false;
        if (group.manual) {
            for (int index : members) {
                if (devices.at(index).fingerprint == group.primaryFingerprint) {
                    primary = index;
                    break;
                }
            }
            // A manual choice stands while its primary is present. It also stands if the user
            // demoted the only camera: the primary fingerprint is then empty, `primary` stays -1
            // and the camera is marked Secondary below.
            manualStands = primary >= 0 || (group.primaryFingerprint.isEmpty() && members.size() == 1);
        }
        if (!manualStands) {
            // Nothing is excluded and a cluster has at least one member, so the index is valid for
            // the next line.
            primary = choosePrimaryIndex(devices, members, -1);
            group.primaryFingerprint = devices.at(primary).fingerprint;
            group.manual = false;
        }

        // Rebuilt from the cameras present now; members that are gone drop out of the group.
        group.fingerprints = clusterFingerprints;
        group.lastDeviceIds.clear();
        group.capabilityHashes.clear();
        for (int index : members) {
            CameraDevice& device = devices[index];
            device.groupId = groupId;
            device.groupSize = int(members.size());
            device.role = index == primary ? CameraDeviceRole::Primary : CameraDeviceRole::Secondary;
            device.roleManual = group.manual;
            group.lastDeviceIds.insert(device.fingerprint, device.id);
            group.capabilityHashes.insert(device.fingerprint, device.capabilityHash);
        }
        // Removes the entry under its old id, so the same cameras are not stored twice and a later
        // cluster in this loop cannot inherit the same choice again.
        if (!foundKey.isEmpty() && foundKey != groupId) {
            state_->groups.remove(foundKey);
        }
        state_->groups.insert(groupId, group);
    }
    // A failed write is not reported here; the roles still hold in memory and in the returned
    // list.
    save(nullptr);
    return devices;
}

// Returns false without touching `error` if the list is null or empty or the id is unknown. After
// a failed save the new roles nevertheless stand, both in memory and in `devices`.
bool CameraDeviceRoleManager::assignRole(QList<CameraDevice>* devices, const QString& deviceId, CameraDeviceRole role,
                                         QString* error)
{
    if (devices == nullptr || devices->isEmpty()) {
        return false;
    }
    int target = -1;
    for (int i = 0; i < devices->size(); ++i) {
        if (devices->at(i).id == deviceId) {
            target = i;
        }
    }
    if (target < 0) {
        return false;
    }
    const QString key = devices->at(target).groupId;
    QList<int> members;
    for (int i = 0; i < devices->size(); ++i) {
        if (devices->at(i).groupId == key) {
            members.append(i);
        }
    }
    // Making a camera primary takes the role from whichever member had it. Demoting the primary
    // hands the role to the best of the others: with A primary beside B and C, the choice falls
    // between B and C. With no others the result is -1. Demoting a secondary changes nothing, and
    // does not turn an automatic choice into a manual one.
    int primary = target;
    if (role == CameraDeviceRole::Secondary) {
        if (devices->at(target).role == CameraDeviceRole::Secondary) {
            return true;
        }
        primary = choosePrimaryIndex(*devices, members, target);
    }

    CameraRoleGroup& group = state_->groups[key];
    group.groupId = key;
    // The empty fingerprint records that the group's only camera was demoted; applyRoles checks
    // for exactly this.
    group.primaryFingerprint = primary >= 0 ? devices->at(primary).fingerprint : QString();
    group.manual = true;
    group.fingerprints.clear();
    for (int index : members) {
        CameraDevice& device = (*devices)[index];
        device.role = index == primary ? CameraDeviceRole::Primary : CameraDeviceRole::Secondary;
        device.roleManual = true;
        group.fingerprints.insert(device.fingerprint);
        group.lastDeviceIds.insert(device.fingerprint, device.id);
        group.capabilityHashes.insert(device.fingerprint, device.capabilityHash);
    }
    return save(error);
}

// Malformed JSON, a root that is no object and a missing or different version all give an empty
// result. Groups without an id or without a usable member are dropped one by one, and the rest are
// kept. If two groups have the same id, the later one wins.
QHash<QString, CameraRoleGroup> parseCameraRolesFile(const QByteArray& bytes)
{
    QHash<QString, CameraRoleGroup> result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return result;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt(0) != kRolesFileVersion) {
        return result;
    }
    const QJsonArray groups = root.value(QStringLiteral("groups")).toArray();
    for (const QJsonValue& value : groups) {
        const QJsonObject object = value.toObject();
        CameraRoleGroup group;
        group.groupId = object.value(QStringLiteral("groupId")).toString();
        group.primaryFingerprint = object.value(QStringLiteral("primaryFingerprint")).toString();
        group.manual = object.value(QStringLiteral("manual")).toBool(false);
        const QJsonArray members = object.value(QStringLiteral("members")).toArray();
        for (const QJsonValue& memberValue : members) {
            const QJsonObject member = memberValue.toObject();
            const QString fingerprint = member.value(QStringLiteral("fingerprint")).toString();
            if (fingerprint.isEmpty()) {
                continue;
            }
            group.fingerprints.insert(fingerprint);
            group.lastDeviceIds.insert(fingerprint, member.value(QStringLiteral("lastDeviceId")).toString());
            group.capabilityHashes.insert(fingerprint, member.value(QStringLiteral("capabilityHash")).toString());
        }
        if (!group.groupId.isEmpty() && !group.fingerprints.isEmpty()) {
            result.insert(group.groupId, group);
        }
    }
    return result;
}

// Hash containers have no fixed order, so keys and fingerprints are sorted first; equal groups
// then give equal bytes. Members are written from the fingerprint set, and the two maps are only
// looked up by it.
QByteArray cameraRolesFileBytes(const QHash<QString, CameraRoleGroup>& groupsById)
{
    QStringList keys = groupsById.keys();
    std::sort(keys.begin(), keys.end());
    QJsonArray groups;
    for (const QString& key : std::as_const(keys)) {
        const CameraRoleGroup& group = groupsById[key];
        QStringList fingerprints = group.fingerprints.values();
        std::sort(fingerprints.begin(), fingerprints.end());
        QJsonArray members;
        for (const QString& fingerprint : std::as_const(fingerprints)) {
            QJsonObject member;
            member.insert(QStringLiteral("fingerprint"), fingerprint);
            member.insert(QStringLiteral("lastDeviceId"), group.lastDeviceIds.value(fingerprint));
            member.insert(QStringLiteral("capabilityHash"), group.capabilityHashes.value(fingerprint));
            members.append(member);
        }
        QJsonObject object;
        object.insert(QStringLiteral("groupId"), group.groupId);
        object.insert(QStringLiteral("primaryFingerprint"), group.primaryFingerprint);
        object.insert(QStringLiteral("manual"), group.manual);
        object.insert(QStringLiteral("members"), members);
        groups.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), kRolesFileVersion);
    root.insert(QStringLiteral("groups"), groups);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// If the file cannot be opened, the groups stay as they are, which at construction means empty.
void CameraDeviceRoleManager::load()
{
    QFile file(state_->filePath);
    if (file.open(QIODevice::ReadOnly)) {
        state_->groups = parseCameraRolesFile(file.readAll());
    }
}

// `error` may be null, and is written only on failure.
bool CameraDeviceRoleManager::save(QString* error)
{
    // The texts are only marked for translation where they are passed in; the translation itself
    // is looked up here, when the failure occurs.
    const auto fail = [error](const char* text) {
        if (error != nullptr) {
            *error = QCoreApplication::translate(kTranslationContext, text);
        }
        return false;
    };
    if (!QDir().mkpath(QFileInfo(state_->filePath).absolutePath())) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-integration/camera/camera_device_role_manager",
                                      "无法创建设备角色配置目录"));
    }
    // QSaveFile writes to a temporary file and replaces the real one on commit, so an interrupted
    // or failed write leaves the former roles intact.
    QSaveFile file(state_->filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-integration/camera/camera_device_role_manager",
                                      "无法保存设备角色配置"));
    }
    const QByteArray bytes = cameraRolesFileBytes(state_->groups);
    // A short write skips the commit, and the temporary file is then discarded.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(QT_TRANSLATE_NOOP("Quillo::doc-integration/camera/camera_device_role_manager",
                                      "无法保存设备角色配置"));
    }
    return true;
}

} // namespace doc::integration
