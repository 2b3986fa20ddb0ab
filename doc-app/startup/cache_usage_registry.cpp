/*
 * Tracks which instances use a cache root through one held lock file each, and deletes the cache
 * data once no other instance is left. An instance has to register before it can clean up or ask
 * whether it is alone. Those three operations take the same maintenance lock, so no new
 * registration can appear while the existing ones are examined. A registration counts as abandoned
 * when its lock can be taken over.
 */
#include "doc-app/startup/cache_usage_registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QSysInfo>
#include <QtCore/QUuid>

#include <cerrno>
#include <csignal>
#include <vector>

namespace {

// Clean-up removes these subdirectories and leaves other entries under the root alone, apart from
// lock files.
const QString kDataDirectories[] = {QStringLiteral("assets"), QStringLiteral("capture-sessions")};

// Only builds the lock object; nothing is held until the caller's tryLock() succeeds.
std::unique_ptr<QLockFile> makeLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Age never makes a registration stale; only a dead owner does.
    lock->setStaleLockTime(0);
    return lock;
}

bool failWith(QString* errorMessage, const QString& text)
{
    if (errorMessage) {
        *errorMessage = text;
    }
    return false;
}

} // namespace

// The root is made absolute so that a later change of working directory cannot point the registry
// elsewhere.
CacheUsageRegistry::CacheUsageRegistry(const QString& root)
    : rootPath_(QFileInfo(root).absoluteFilePath())
    , usersDirectory_(QDir(rootPath_).filePath(QStringLiteral(".cache-users")))
{}

// Destroying the held lock releases it and removes its file, which ends this instance's
// registration.
CacheUsageRegistry::~CacheUsageRegistry() = default;

// Lies beside the users directory, not in it, so the *.lock listing there never takes it for a
// registration.
QString CacheUsageRegistry::maintenanceLockPath() const
{
    return QDir(rootPath_).filePath(QStringLiteral(".cache-maintenance.lock"));
}

// Repeated calls return true at once and keep the first registration.
bool CacheUsageRegistry::registerCacheUser(QString* errorMessage)
{
    if (ownLock_) {
        return true;
    }
    const auto fail = [errorMessage](const QString& text) { return failWith(errorMessage, text); };
    // Also creates the root itself, which must exist before the maintenance lock file can be
    // placed in it.
    if (!QDir().mkpath(usersDirectory_)) {
        return fail(
            QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry", "无法创建缓存实例登记目录"));
    }
    const std::unique_ptr<QLockFile> maintenance = makeLock(maintenanceLockPath());
    // Waits up to five seconds for a running check or clean-up to end, whereas those operations
    // give up at once if the lock is taken.
    if (!maintenance->tryLock(5000)) {
        return fail(QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry",
                                                "缓存正在被其他实例维护，请稍后重试"));
    }
    const QString path =
        QDir(usersDirectory_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".lock"));
    std::unique_ptr<QLockFile> registration = makeLock(path);
    if (!registration->tryLock(0)) {
        return fail(
            QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry", "无法登记缓存使用实例"));
    }
    // Stored in the same form that otherRegistrations() builds, because the two are compared as
    // plain strings.
    ownLockPath_ = path;
    ownLock_ = std::move(registration);
    return true;
}

// Lists files without testing their owners, so entries of ended instances are included and callers
// must sort them out.
QStringList CacheUsageRegistry::otherRegistrations() const
{
    QStringList paths;
    const QDir users(usersDirectory_);
    const QStringList names = users.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : names) {
        const QString path = users.filePath(name);
        if (path != ownLockPath_) {
            paths.append(path);
        }
    }
    return paths;
}

// Returns an invalid date when no other registration counts.
QDateTime CacheUsageRegistry::earliestOtherRegistration() const
{
    QDateTime earliest;
    for (const QString& path : otherRegistrations()) {
        // Read only: taking a dead owner's lock over is the clean-up's job.
        qint64 pid = 0;
        QString host;
        QString application;
        if (!makeLock(path)->getLockInfo(&pid, &host, &application)) {
            continue;
        }
        const bool sameHost = host.isEmpty() || host == QSysInfo::machineHostName();
        // Signal 0 only tests whether the process exists. ESRCH means it is gone; a permission
        // error means it exists and still counts. Owners on other hosts cannot be tested this way,
        // so they count as well.
        if (sameHost && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            continue;
        }
        const QDateTime registered = QFileInfo(path).fileTime(QFileDevice::FileMetadataChangeTime);
        if (registered.isValid() && (!earliest.isValid() || registered < earliest)) {
            earliest = registered;
        }
    }
    return earliest;
}

// Both callbacks run under the maintenance lock. beforeDelete runs before the directory checks, so
// the call may still fail after it; afterDelete runs only on success, even if there was nothing to
// delete.
bool CacheUsageRegistry::cleanupCacheIfLastUser(QString* errorMessage, std::function<void()> afterDelete,
                                                std::function<void()> beforeDelete)
{
    if (errorMessage) {
        errorMessage->clear();
    }
    const auto fail = [errorMessage](const QString& text) { return failWith(errorMessage, text); };
    if (!ownLock_) {
        return fail(
            QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry", "未登记缓存实例，跳过清理"));
    }

    // Declared first so it is released last, after the taken-over locks.
    const std::unique_ptr<QLockFile> maintenance = makeLock(maintenanceLockPath());
    if (!maintenance->tryLock(0)) {
        return fail(QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry",
                                                "其他实例正在访问缓存登记表，跳过清理"));
    }

    // Holds abandoned locks until return. Releasing them removes their files, which clears dead
    // registrations even if a later step fails.
    std::vector<std::unique_ptr<QLockFile>> takenOver;
    for (const QString& path : otherRegistrations()) {
        std::unique_ptr<QLockFile> other = makeLock(path);
        if (!other->tryLock(0)) {
            return fail(QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry",
                                                    "其他实例仍在使用缓存，跳过清理"));
        }
        takenOver.push_back(std::move(other));
    }

    // The root may itself be reached through a link. If /tmp/c leads to /data/c, an entry must
    // resolve to /data/c/assets to pass below.
    const QString canonicalRoot = QFileInfo(rootPath_).canonicalFilePath();
    if (canonicalRoot.isEmpty()) {
        return fail(QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry", "缓存根目录不可访问"));
    }

    if (beforeDelete) {
        beforeDelete();
    }

    // Only real directories that lie where they should: a link could lead
    // the recursive removal into the user's own files.
    for (const QString& name : kDataDirectories) {
        const QString entry = QDir(rootPath_).filePath(name);
        const QFileInfo info(entry);
        // exists() is false for a dangling link, so the second test keeps one from being skipped
        // as missing.
        if (!info.exists() && !info.isSymLink()) {
            continue;
        }
        if (info.isSymLink() || !info.isDir() || info.canonicalFilePath() != QDir(canonicalRoot).filePath(name)) {
            return fail(QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry",
                                                    "缓存目录路径异常，跳过清理：%1")
                            .arg(entry));
        }
    }
    // Deletion starts only after each directory has passed, so a bad second entry leaves the first
    // untouched. A failure here can leave the data partly deleted.
    for (const QString& name : kDataDirectories) {
        const QString entry = QDir(rootPath_).filePath(name);
        if (!QFileInfo(entry).isDir()) {
            continue;
        }
        if (!QDir(entry).removeRecursively()) {
            return fail(
                QCoreApplication::translate("Quillo::doc-app/startup/cache_usage_registry", "无法删除缓存目录：%1")
                    .arg(entry));
        }
    }

    if (afterDelete) {
        afterDelete();
    }
    return true;
}

// False can also mean that this instance is unregistered or the maintenance lock is busy. True
// holds for the moment of the call, since another instance may register once the lock is released.
bool CacheUsageRegistry::isSoleCacheUser()
{
    if (!ownLock_) {
        return false;
    }
    const std::unique_ptr<QLockFile> maintenance = makeLock(maintenanceLockPath());
    if (!maintenance->tryLock(0)) {
        return false;
    }
    // Taking a lock over succeeds only when its owner has ended; the taken
    // registration is removed when the lock is let go.
    for (const QString& path : otherRegistrations()) {
        if (!makeLock(path)->tryLock(0)) {
            return false;
        }
    }
    return true;
}
