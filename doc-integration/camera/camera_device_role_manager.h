#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

namespace doc::integration {

// One remembered physical device.
struct CameraRoleGroup {
    QString groupId;
    QString primaryFingerprint;
    bool manual = false;
    QSet<QString> fingerprints;
    QHash<QString, QString> lastDeviceIds;
    QHash<QString, QString> capabilityHashes;
};

// The roles file's groups by id, and its bytes. Reading keeps only groups
// with an id and at least one fingerprint; anything unreadable is no group.
QHash<QString, CameraRoleGroup> parseCameraRolesFile(const QByteArray& bytes);
QByteArray cameraRolesFileBytes(const QHash<QString, CameraRoleGroup>& groups);

// Groups the enumerated cameras into physical devices and keeps one primary
// camera per group: the largest one, until the user chooses; a choice of the
// user survives restarts in "camera-device-roles.json".
class CameraDeviceRoleManager {
public:
    // An empty path selects the file in the application data folder.
    explicit CameraDeviceRoleManager(const QString& filePath = QString());
    ~CameraDeviceRoleManager();
    CameraDeviceRoleManager(const CameraDeviceRoleManager&) = delete;
    CameraDeviceRoleManager& operator=(const CameraDeviceRoleManager&) = delete;

    QList<CameraDevice> applyRoles(QList<CameraDevice> devices);
    bool assignRole(QList<CameraDevice>* devices, const QString& deviceId, CameraDeviceRole role, QString* error);

    CameraRoleGroup group(const QString& groupId) const;

private:
    struct State;

    void load();
    bool save(QString* error);

    std::unique_ptr<State> state_;
};

// The camera page's manager over the roles file in `dataFolder` (empty: the
// application data folder).
std::unique_ptr<CameraDeviceRoleManager> createCameraDeviceRoleManager(const QString& dataFolder);

} // namespace doc::integration
