#include "doc-fileio/document/file_rename.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace doc::fileio {

namespace {

QMutex g_hookMutex;
RenameFaultHook g_hook;

bool injectedFault(const QString& from, const QString& to)
{
    QMutexLocker lock(&g_hookMutex);
    return g_hook && g_hook(from, to);
}

void setSystemError(QString* systemError, int code)
{
    if (systemError) {
        *systemError = QString::fromLocal8Bit(std::strerror(code));
    }
}

} // namespace

bool renameWithoutReplacing(const QString& from, const QString& to, QString* systemError)
{
    if (injectedFault(from, to)) {
        setSystemError(systemError, EIO);
        return false;
    }
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    const int code = errno;
    if (code != EINVAL && code != ENOSYS) {
        setSystemError(systemError, code);
        return false;
    }
    // File systems without no-replace renames: check, then rename.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        setSystemError(systemError, EEXIST);
        return false;
    }
    if (std::rename(source.constData(), target.constData()) == 0) {
        return true;
    }
    setSystemError(systemError, errno);
    return false;
}

QString randomHexId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

void setRenameFaultHook(RenameFaultHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
}

} // namespace doc::fileio
