/*
 * Wraps the POSIX calls for renaming, backing up and syncing files so that each reports failure as
 * false plus the system's error text. The rename, replace and backup functions first ask the
 * shared fault hook, which can make them fail with EIO before they touch the disk; the sync
 * functions do not ask it. Backups try a hard link first and fall back to copying a regular file
 * or recreating a symbolic link. Internal helpers pass errno values along as plain codes, and
 * failWith turns them into text at the end.
 */
#include "doc-fileio/document/file_rename.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace doc::fileio {

namespace {

QMutex g_hookMutex;
RenameFaultHook g_hook;
std::atomic_bool g_hardLinksUnavailable{false};

bool injectedFault(const QString& from, const QString& to)
{
    // The lock is held while the hook runs and the mutex is not recursive, so a hook that calls
    // setRenameFaultHook or one of the hooked operations would deadlock.
    QMutexLocker lock(&g_hookMutex);
    return g_hook && g_hook(from, to);
}

// Always returns false, so callers can fail in one expression. The code arrives by value, which
// fixes errno before a later call can change it.
bool failWith(QString* systemError, int code)
{
    if (systemError) {
        *systemError = QString::fromLocal8Bit(std::strerror(code));
    }
    return false;
}

// Closes a descriptor on every path out of a function.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports a failed close (delayed write errors surface here).
    int close()
    {
        const int result = ::close(m_fd);
        // Marks the descriptor as gone even when close failed. Otherwise the destructor would
        // close the number again, and by then it could belong to a file another thread has opened.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// fsync; 0 or the error. "Cannot sync this kind of file" is no error.
int syncCode(int fd)
{
    if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP) {
        return 0;
    }
    return errno;
}

int syncPathCode(const QByteArray& path, int flags)
{
    const Descriptor fd(openRetrying(path.constData(), flags));
    // errno is still the one from open, since nothing between the two makes a system call.
    return fd.valid() ? syncCode(fd.get()) : errno;
}

// Continues after short writes: if 300,000 bytes of a 1,048,576-byte chunk are taken, the loop
// goes on with the remaining 748,576. On false, errno still holds the write error for the caller.
bool writeFully(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool copyRegularFile(const QByteArray& source, const QByteArray& target, QString* systemError)
{
    // O_NOFOLLOW makes the open fail if a symbolic link has taken the file's place since the
    // caller's lstat.
    const Descriptor in(openRetrying(source.constData(), O_RDONLY | O_NOFOLLOW));
    if (!in.valid()) {
        return failWith(systemError, errno);
    }
    struct stat status {};
    if (::fstat(in.get(), &status) != 0) {
        return failWith(systemError, errno);
    }
    // O_EXCL refuses an existing file, so abandon only ever unlinks a file created here. The mode
    // keeps the copy private to the owner until fchmod gives it the source's bits.
    Descriptor out(openRetrying(target.constData(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR));
    if (!out.valid()) {
        return failWith(systemError, errno);
    }
    // Removes the partial copy. close and unlink may change errno, which is why the code is passed
    // in and not read here.
    const auto abandon = [&](int code) {
        out.close();
        ::unlink(target.constData());
        return failWith(systemError, code);
    };
    static constexpr ssize_t kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), size_t(kChunk));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return abandon(errno);
        }
        if (got == 0) {
            break;
        }
        if (!writeFully(out.get(), buffer.constData(), got)) {
            return abandon(errno);
        }
    }
    // The copy may be what a rollback puts back: it must be on disk and
    // carry the original's permission bits.
    if (::fchmod(out.get(), status.st_mode & 07777) != 0) {
        return abandon(errno);
    }
    if (const int code = syncCode(out.get()); code != 0) {
        return abandon(code);
    }
    // Closed explicitly because the destructor would drop the result, and a failed close means the
    // copy cannot be relied on.
    if (out.close() != 0) {
        const int code = errno;
        ::unlink(target.constData());
        return failWith(systemError, code);
    }
    return true;
}

bool copyLink(const QByteArray& source, const QByteArray& target, QString* systemError)
{
    QByteArray destination(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(source.constData(), destination.data(), size_t(destination.size()));
    if (length < 0) {
        return failWith(systemError, errno);
    }
    // readlink cuts a long destination silently, so a result that fills all 4096 bytes may be
    // incomplete and is refused.
    if (length >= destination.size()) {
        return failWith(systemError, ENAMETOOLONG);
    }
    // readlink writes no terminator; truncate sets the length and adds the one that symlink needs.
    destination.truncate(length);
    if (::symlink(destination.constData(), target.constData()) != 0) {
        return failWith(systemError, errno);
    }
    return true;
}

// Errors that mean "this file system (or this file) cannot take another
// hard link", as opposed to a folder that refuses changes.
bool linksUnsupported(int code)
{
    return code == EPERM || code == EXDEV || code == EMLINK || code == ENOTSUP || code == EOPNOTSUPP
        || code == ENOSYS;
}

} // namespace

bool renameWithoutReplacing(const QString& from, const QString& to, QString* systemError)
{
    if (injectedFault(from, to)) {
        return failWith(systemError, EIO);
    }
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks for an existing target and renames in one step. Only EINVAL and ENOSYS,
    // which can mean that the flag or the call is not supported, lead to the fallback below;
    // EEXIST and others are final.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    const int code = errno;
    if (code != EINVAL && code != ENOSYS) {
        return failWith(systemError, code);
    }
    // File systems without no-replace renames: check, then rename.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        // exists() follows links and is false for a dangling one, hence the extra isSymLink test.
        return failWith(systemError, EEXIST);
    }
    if (std::rename(source.constData(), target.constData()) == 0) {
        return true;
    }
    return failWith(systemError, errno);
}

bool replaceFile(const QString& from, const QString& to, QString* systemError)
{
    if (injectedFault(from, to)) {
        return failWith(systemError, EIO);
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return true;
    }
    return failWith(systemError, errno);
}

bool keepBackupOf(const QString& targetPath, const QString& backupPath, QString* systemError)
{
    if (injectedFault(targetPath, backupPath)) {
        return failWith(systemError, EIO);
    }
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray backup = QFile::encodeName(backupPath);
    // EPERM is among the codes linksUnsupported accepts, so when the test switch skips linkat the
    // flow still reaches the copying below.
    int code = EPERM;
    if (!g_hardLinksUnavailable.load()) {
        // Without AT_SYMLINK_FOLLOW a link is linked itself, never its target.
        if (::linkat(AT_FDCWD, target.constData(), AT_FDCWD, backup.constData(), 0) == 0) {
            return true;
        }
        code = errno;
    }
    // Errors such as EEXIST, ENOENT or EACCES end here, because a copy would not cure them.
    if (!linksUnsupported(code)) {
        return failWith(systemError, code);
    }
    // lstat describes a link itself; stat would report its target and the link would be backed up
    // as a regular file.
    struct stat status {};
    if (::lstat(target.constData(), &status) != 0) {
        return failWith(systemError, errno);
    }
    if (S_ISLNK(status.st_mode)) {
        return copyLink(target, backup, systemError);
    }
    if (S_ISREG(status.st_mode)) {
        return copyRegularFile(target, backup, systemError);
    }
    // Folders, pipes and devices are not copied; the error from the link attempt is reported for
    // them.
    return failWith(systemError, code);
}

bool syncFileToDisk(const QString& path, QString* systemError)
{
    const int code = syncPathCode(QFile::encodeName(path), O_RDONLY);
    return code == 0 || failWith(systemError, code);
}

bool syncDirectoryToDisk(const QString& directory, QString* systemError)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    const int code = syncPathCode(QFile::encodeName(directory), O_RDONLY | O_DIRECTORY);
    // A folder this account may write into but not list (a drop folder)
    // cannot be opened to sync it; the file system flushes it on its own.
    return code == 0 || code == EACCES || failWith(systemError, code);
}

QString randomHexId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

void setRenameFaultHook(RenameFaultHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    // Storing an empty function switches the injection off, as injectedFault tests the hook before
    // calling it.
    g_hook = std::move(hook);
}

void setHardLinksUnavailable(bool unavailable)
{
    g_hardLinksUnavailable.store(unavailable);
}

} // namespace doc::fileio
