/*
 * Narrows folders and files to their owner by setting permissions explicitly after creation,
 * leaving symbolic links out because setting permissions on a link would change its target.
 */
#include "doc-audit/owner_only_files.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace doc::audit {

namespace {

constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool makeOwnerOnlyFolder(const QString& path)
{
    if (!QDir().mkpath(path)) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.isSymLink()) {
        // The result is not checked: true from this function means that the folder exists, not
        // that its permissions changed.
        QFile::setPermissions(path, kOwnerFolder);
    }
    return true;
}

void restrictFileToOwner(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink()) {
        QFile::setPermissions(path, kOwnerFile);
    }
}

void restrictTreeToOwner(const QString& folder)
{
    const QFileInfo root(folder);
    if (!root.isDir() || root.isSymLink()) {
        return;
    }
    QFile::setPermissions(folder, kOwnerFolder);
    // Hidden and system entries are listed too. Linked folders are not entered, as FollowSymlinks
    // is not set.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink()) {
            continue;
        }
        QFile::setPermissions(entry.absoluteFilePath(), entry.isDir() ? kOwnerFolder : kOwnerFile);
    }
}

} // namespace doc::audit
