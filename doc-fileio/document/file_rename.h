#pragma once

#include <QString>

#include <functional>

namespace doc::fileio {

// The file operations staged publication is built from. Each returns false
// on failure with the operating system's text in *systemError (when given).

// Renames within the file system, never replacing an existing file and
// never falling back to a copy.
bool renameWithoutReplacing(const QString& from, const QString& to, QString* systemError);

// Renames `from` over `to` in one step: at every instant `to` names either
// its old file or the new one. Never replaces a folder.
bool replaceFile(const QString& from, const QString& to, QString* systemError);

// Gives the file at targetPath a second name, backupPath, in the same
// folder: a hard link, or a copy (data and permission bits, synced to disk)
// where the file system has no hard links. A link at targetPath is kept as
// a link, never followed. Never replaces anything at backupPath.
bool keepBackupOf(const QString& targetPath, const QString& backupPath, QString* systemError);

// Writes the file's data, or the folder's entries, to the storage device.
// File systems that cannot sync count as synced.
bool syncFileToDisk(const QString& path, QString* systemError);
bool syncDirectoryToDisk(const QString& directory, QString* systemError);

// 32 lower-case hexadecimal digits of a fresh random UUID.
QString randomHexId();

// Fault injection for tests of staged publication: when set, a rename,
// replacement or backup (from = target, to = backup) for which the hook
// answers true fails as if the file system had refused it.
using RenameFaultHook = std::function<bool(const QString& from, const QString& to)>;
void setRenameFaultHook(RenameFaultHook hook);

// Fault injection for tests: hard links fail as on a file system without
// them, so backups are copies.
void setHardLinksUnavailable(bool unavailable);

} // namespace doc::fileio
