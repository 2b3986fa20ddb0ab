#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QLockFile;

// Records every running process that uses one workspace cache root, so the
// clean-up at exit deletes "assets" and "capture-sessions" only when no other
// registered process is alive. A registration is a held lock file in
// ".cache-users"; ".cache-maintenance.lock" serialises registration against
// the clean-up.
class CacheUsageRegistry
{
public:
    explicit CacheUsageRegistry(const QString& root);
    ~CacheUsageRegistry();

    CacheUsageRegistry(const CacheUsageRegistry&) = delete;
    CacheUsageRegistry& operator=(const CacheUsageRegistry&) = delete;

    QString maintenanceLockPath() const;

    bool registerCacheUser(QString* errorMessage);

    // When the earliest other instance that is still running registered;
    // invalid when none is. Registrations left by dead processes do not
    // count; an owner that cannot be checked (another host) does.
    QDateTime earliestOtherRegistration() const;

    // Note the order: the callback run after deletion comes first.
    bool cleanupCacheIfLastUser(QString* errorMessage, std::function<void()> afterDelete,
                                std::function<void()> beforeDelete);

    // True when this process is registered and every other registration
    // belongs to a process that has ended (those registrations are removed).
    // False while another instance runs or the registry is being maintained.
    bool isSoleCacheUser();

private:
    QStringList otherRegistrations() const;

    QString rootPath_;
    QString usersDirectory_;
    QString ownLockPath_;
    std::unique_ptr<QLockFile> ownLock_;
};
