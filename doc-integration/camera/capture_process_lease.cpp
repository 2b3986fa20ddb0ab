/*
 * Hands out one shared lease per lock file, so one process at a time holds the claim while code
 * within it shares it. acquireAt returns a live lease from the registry, or locks the file and
 * registers a new one. Dropping the last shared_ptr destroys the lease and its QLockFile, which
 * releases the lock.
 */
#include "doc-integration/camera/capture_process_lease.h"

#include "doc-domain/records/error_text.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QStandardPaths>

namespace doc::integration {

namespace {

using doc::domain::setError;

struct LeaseRegistry {
    QMutex mutex;
    // Weak pointers, so the registry itself does not keep a lock held after its last user is gone.
    QMap<QString, std::weak_ptr<CaptureProcessLease>> leases;
};

LeaseRegistry& registry()
{
    static LeaseRegistry instance;
    return instance;
}

std::unique_ptr<QLockFile> createCaptureLockFile(const QString& absolutePath)
{
    auto lock = std::make_unique<QLockFile>(absolutePath);
    // A lease is held for as long as a device is in use; its age says nothing.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

QString captureLockFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quillo/QuilloTool/capture.lock"));
}

CaptureProcessLease::CaptureProcessLease(const QString& absolutePath)
    : lockFile_(createCaptureLockFile(absolutePath))
{
}

CaptureProcessLease::~CaptureProcessLease() = default;

std::shared_ptr<CaptureProcessLease> CaptureProcessLease::acquire(QString* error)
{
    return acquireAt(captureLockFilePath(), error);
}

std::shared_ptr<CaptureProcessLease> CaptureProcessLease::acquireAt(const QString& lockFilePath, QString* error)
{
    LeaseRegistry& leases = registry();
    // Held through lookup, locking and insertion, so two threads cannot both miss the entry and
    // then compete for the same file.
    QMutexLocker lock(&leases.mutex);
    const QFileInfo info(lockFilePath);
    const QString key = info.absoluteFilePath();
    if (const auto existing = leases.leases.value(key).lock()) {
        return existing;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        setError(error, QStringLiteral("无法创建采集占用记录目录"));
        return {};
    }
    std::shared_ptr<CaptureProcessLease> lease(new CaptureProcessLease(key));
    if (!lease->lockFile_->tryLock(0)) {
        setError(error, lease->lockFile_->error() == QLockFile::LockFailedError
                            ? QStringLiteral("采集设备正由另一个Harrowmere进程使用")
                            : QStringLiteral("无法保存采集占用记录"));
        return {};
    }
    // Reached only with the file locked, so a failed attempt leaves no entry; an expired one under
    // this key is replaced.
    leases.leases.insert(key, lease);
    return lease;
}

} // namespace doc::integration
