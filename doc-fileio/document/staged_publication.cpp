/*
 * Puts a list of stage files in place in passes over one list of records: back up, sync, rename,
 * sync the folders, remove the backups. Each pass notes in the record what it did, and rollback
 * undoes a failed publication from those notes. A FolderSet gathers the folders whose entries
 * change, so that they can be synced together. The step hook is the one piece of process-wide
 * state here and has its own mutex.
 */
#include "doc-fileio/document/staged_publication.h"

#include "doc-fileio/document/file_rename.h"
#include "doc-fileio/document/publication_recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace doc::fileio {

namespace {

QMutex g_stepHookMutex;
PublicationStepHook g_stepHook;

void reachStep(PublicationStep step, const QString& targetPath)
{
    // The hook is copied under the lock and called outside it. A hook that calls
    // setPublicationStepHook would otherwise block on the mutex its own thread holds.
    PublicationStepHook hook;
    {
        QMutexLocker lock(&g_stepHookMutex);
        hook = g_stepHook;
    }
    if (hook) {
        hook(step, targetPath);
    }
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;

    // An inode number is unique only within its device, so both are compared. The mode is left
    // out: changed permissions do not make it another file.
    bool sameFile(const Identity& other) const { return device == other.device && inode == other.inode; }
};

// What is at a path now, links not followed.
std::optional<Identity> identityOf(const QString& path)
{
    struct stat status {};
    // lstat sees a link itself, so a dangling link counts as an existing target.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return Identity{status.st_dev, status.st_ino, status.st_mode};
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// backupPath and replaced are filled together once a backup has been made; until then both are
// empty.
struct Record {
    QString stagePath;
    QString targetPath;
    QString backupPath;
    std::optional<Identity> replaced; // the target that was backed up
    bool published = false;
};

// Folders whose entries change, each once, in first-seen order.
class FolderSet
{
public:
    void add(const QString& folder)
    {
        if (!m_folders.contains(folder)) {
            m_folders.append(folder);
        }
    }
    const QStringList& folders() const { return m_folders; }

private:
    QStringList m_folders;
};

// Creates a folder with its missing parents; each folder that gains an
// entry goes into `changed`.
bool makeFolder(const QString& folder, FolderSet& changed)
{
    QStringList missing;
    // The missing folders are listed before mkpath creates them. With /out present and /out/a/b
    // wanted, the list is /out/a/b and /out/a, so /out/a and /out go into changed. The parent test
    // ends the loop at the root, which is its own parent.
    for (QString at = folder; !QFileInfo::exists(at);) {
        missing.append(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at) {
            break;
        }
        at = parent;
    }
    if (!QDir().mkpath(folder)) {
        return false;
    }
    for (const QString& created : std::as_const(missing)) {
        changed.add(QFileInfo(created).absolutePath());
    }
    return true;
}

void syncFolders(const FolderSet& folders)
{
    for (const QString& folder : folders.folders()) {
        // Errors are ignored here: this runs after a failure that is already being reported.
        syncDirectoryToDisk(folder, nullptr);
    }
}

void rollback(QList<Record>& records, FolderSet& changed)
{
    // The records are undone in reverse order, the last published first.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const bool hasBackup = !it->backupPath.isEmpty() && identityOf(it->backupPath).has_value();
        if (it->published) {
            if (hasBackup) {
                replaceFile(it->backupPath, it->targetPath, nullptr);
            } else {
                // A target that did not exist before has no backup, so removing the new file
                // restores the earlier state.
                QFile::remove(it->targetPath);
            }
        } else if (hasBackup) {
            // The target never moved: its second name is all there is to undo.
            QFile::remove(it->backupPath);
        }
        // A published stage has been renamed away, so this finds the stages that never reached
        // their target.
        if (identityOf(it->stagePath)) {
            QFile::remove(it->stagePath);
        }
    }
    syncFolders(changed);
}

} // namespace

PublicationOutcome publishStagedFiles(const QList<StagedFile>& files, const PublicationOptions& options)
{
    QList<Record> records;
    records.reserve(files.size());
    FolderSet changed;
    for (const StagedFile& file : files) {
        records.append(Record{file.stagePath, file.targetPath, QString(), std::nullopt, false});
        changed.add(QFileInfo(file.targetPath).absolutePath());
    }
    if (records.isEmpty()) {
        return {};
    }
    for (const QString& folder : changed.folders()) {
        // Runs before any target is looked at: recovery may put a missing target back, and that
        // file then needs a backup like any other.
        recoverLeftoversBeforePublication(folder);
    }
    // The note lives until this function returns, and so also covers a rollback.
    const PublicationNote note(changed.folders());

    const auto fail = [&](PublicationOutcome::Failure failure, const QString& path, const QString& systemError) {
        rollback(records, changed);
        return PublicationOutcome{failure, path, systemError};
    };

    // Backups first, before any target changes: a failure here only has
    // second names to remove.
    for (Record& record : records) {
        const QString folder = QFileInfo(record.targetPath).absolutePath();
        if (options.createDirectories && !makeFolder(folder, changed)) {
            return fail(PublicationOutcome::Failure::Directory, folder, QString());
        }
        const std::optional<Identity> existing = identityOf(record.targetPath);
        // Without an existing target, replaced stays empty, and the rename pass will not overwrite
        // a file that turns up later.
        if (!existing) {
            continue;
        }
        // A folder that happens to carry the output's name is the user's
        // data, not an older output.
        if (S_ISDIR(existing->mode)) {
            return fail(PublicationOutcome::Failure::Protect, record.targetPath, systemText(EISDIR));
        }
        const QString backupPath = options.backupPathFor(record.targetPath);
        QString systemError;
        if (!keepBackupOf(record.targetPath, backupPath, &systemError)) {
            return fail(PublicationOutcome::Failure::Protect, record.targetPath, systemError);
        }
        record.backupPath = backupPath;
        // This identity was read before the backup was made, so a target swapped since then is
        // noticed in the rename pass.
        record.replaced = existing;
        reachStep(PublicationStep::BackupKept, record.targetPath);
    }

    // A replaced file keeps its permission bits; the new bytes reach the
    // disk before any name points at them.
    for (const Record& record : std::as_const(records)) {
        // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. Links
        // are left out, as their own mode says nothing about the file.
        if (record.replaced && S_ISREG(record.replaced->mode)) {
            ::chmod(QFile::encodeName(record.stagePath).constData(), record.replaced->mode & 07777);
        }
        QString systemError;
        if (!syncFileToDisk(record.stagePath, &systemError)) {
            return fail(PublicationOutcome::Failure::Publish, record.targetPath, systemError);
        }
    }

    for (Record& record : records) {
        QString systemError;
        bool renamed = false;
        const std::optional<Identity> now = identityOf(record.targetPath);
        if (!now) {
            renamed = renameWithoutReplacing(record.stagePath, record.targetPath, &systemError);
        } else if (record.replaced && now->sameFile(*record.replaced)) {
            renamed = replaceFile(record.stagePath, record.targetPath, &systemError);
        } else {
            // Not the file that was backed up (an earlier entry of this
            // publication, or someone else, put it there): never replace it.
            systemError = systemText(EEXIST);
        }
        if (!renamed) {
            return fail(PublicationOutcome::Failure::Publish, record.targetPath, systemError);
        }
        // Set directly after the rename, since rollback decides by this flag whether the target
        // has to be put back.
        record.published = true;
        reachStep(PublicationStep::TargetReplaced, record.targetPath);
    }

    for (const QString& folder : changed.folders()) {
        QString systemError;
        // The backups still exist at this point, so a failed folder sync can be rolled back like
        // any earlier failure.
        if (!syncDirectoryToDisk(folder, &systemError)) {
            // A newly created parent folder may hold no target itself; the first record's target
            // then stands for it in the outcome.
            QString target = records.constFirst().targetPath;
            for (const Record& record : std::as_const(records)) {
                if (QFileInfo(record.targetPath).absolutePath() == folder) {
                    target = record.targetPath;
                    break;
                }
            }
            return fail(PublicationOutcome::Failure::Publish, target, systemError);
        }
    }

    for (const Record& record : std::as_const(records)) {
        // The hook is called for each record, including those without a backup. From here on
        // nothing is reported as a failure; a backup that cannot be removed simply stays.
        reachStep(PublicationStep::BeforeCleanup, record.targetPath);
        if (!record.backupPath.isEmpty()) {
            QFile::remove(record.backupPath);
        }
    }
    return {};
}

void setPublicationStepHook(PublicationStepHook hook)
{
    QMutexLocker lock(&g_stepHookMutex);
    g_stepHook = std::move(hook);
}

} // namespace doc::fileio
