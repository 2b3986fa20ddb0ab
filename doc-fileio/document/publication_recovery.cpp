/*
 * Repairs folders in which a publication was cut short: a backup whose target is missing is
 * renamed back, and other old stage and backup files are deleted. While a PublicationNote lives, a
 * journal file names its folders, so a note that outlasts its process marks unfinished work.
 * startPublicationRecovery works through such notes and must run before notes are created, since
 * it sets the journal directory. recoverLeftoversBeforePublication handles a folder at most once
 * per process. Only entries older than a threshold are touched, which spares publications still
 * running.
 */
#include "doc-fileio/document/publication_recovery.h"

#include "doc-fileio/document/file_rename.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace doc::fileio {

namespace {

// The mutex guards the other three members. recoveredFolders holds cleaned absolute paths and only
// grows, so each folder is handled once.
struct RecoveryState {
    QMutex mutex;
    QDateTime staleBefore; // invalid until start-up sets it
    QString journalDirectory;
    QSet<QString> recoveredFolders;
};

RecoveryState& state()
{
    static RecoveryState instance;
    return instance;
}

// Stricter than the wildcard used for listing: a leading dot, exactly 32 lowercase hex digits and
// an optional extension. Files that merely resemble a stage file are left alone.
const QRegularExpression& stagePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.quillo-stage-[0-9a-f]{32}(\\..+)?$"));
    return pattern;
}

const QRegularExpression& backupPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)\\.quillo-backup-[0-9a-f]{32}$"));
    return pattern;
}

// The newest backup found so far for one target; an empty name means none yet.
struct Leftover {
    QString name;
    qint64 changedMs = 0;
};

// A file or link of this account that changed before the threshold.
bool staleEntry(const QString& path, const QDateTime& staleBefore, qint64* changedMs)
{
    struct stat status {};
    // Examines a link itself instead of what it points to, so a dangling link is still recognised.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    if (status.st_uid != ::geteuid() || !(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
        return false;
    }
    *changedMs = qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1000000;
    // Compares the change time, which writing or renaming renews. A fresh copy that carries over
    // an old modification time does not look stale.
    return *changedMs < staleBefore.toMSecsSinceEpoch();
}

// A dangling link counts as existing, so its name is not treated as free for a restore.
bool pathExists(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// The target a backup name belongs to: ".a.pdf.quillo-backup-…" is the
// transaction's backup of "a.pdf", "a.pdf.quillo-backup-…" the export's.
// A hidden name could be either; an existing candidate decides, else the
// transaction's form.
QString targetOfBackup(const QDir& folder, const QString& stem)
{
    // The length check keeps a stem of "." from leaving an empty name, which would mean the folder
    // itself.
    if (stem.startsWith(QLatin1Char('.')) && stem.size() > 1) {
        const QString hiddenForm = folder.filePath(stem.mid(1));
        const QString plainForm = folder.filePath(stem);
        if (!pathExists(hiddenForm) && pathExists(plainForm)) {
            return plainForm;
        }
        return hiddenForm;
    }
    return folder.filePath(stem);
}

QDateTime thresholdForThisProcess()
{
    QMutexLocker lock(&state().mutex);
    if (state().staleBefore.isValid()) {
        return state().staleBefore;
    }
    // Released first so that reading the process start does not hold up other users of the state.
    lock.unlock();
    return processStartTime();
}

} // namespace

// Sorts the entries first and changes the folder afterwards. Restores come before deletions, and a
// backup that could not be renamed back stays in place for a later attempt.
PublicationRecoveryReport recoverPublicationLeftovers(const QString& folder, const QDateTime& staleBefore)
{
    PublicationRecoveryReport report;
    const QDir dir(folder);
    // Without a valid threshold nothing can be told to be stale, so nothing is touched.
    if (!staleBefore.isValid() || !QFileInfo(folder).isDir()) {
        return report;
    }
    // The System flag makes dangling links appear in the list as well.
    const QStringList names = dir.entryList({QStringLiteral("*.quillo-stage-*"), QStringLiteral("*.quillo-backup-*")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList removable;
    QHash<QString, Leftover> newestBackupOfMissingTarget;
    for (const QString& name : names) {
        qint64 changedMs = 0;
        const QRegularExpressionMatch backup = backupPattern().match(name);
        const bool stage = stagePattern().match(name).hasMatch();
        if ((!stage && !backup.hasMatch()) || !staleEntry(dir.filePath(name), staleBefore, &changedMs)) {
            continue;
        }
        if (backup.hasMatch()) {
            const QString target = targetOfBackup(dir, backup.captured(1));
            if (!pathExists(target)) {
                Leftover& newest = newestBackupOfMissingTarget[target];
                // Keeps one backup per missing target. Change times 1000, 3000, 2000 leave 3000:
                // the first is displaced by the second and the third is rejected. On equal times
                // the first name stays.
                if (newest.name.isEmpty() || changedMs > newest.changedMs) {
                    if (!newest.name.isEmpty()) {
                        removable.append(newest.name);
                    }
                    newest = Leftover{name, changedMs};
                } else {
                    removable.append(name);
                }
                continue;
            }
        }
        // Reached by stage files and by backups whose target exists and so are no longer needed.
        removable.append(name);
    }

    bool changed = false;
    for (auto it = newestBackupOfMissingTarget.cbegin(); it != newestBackupOfMissingTarget.cend(); ++it) {
        const QString backupPath = dir.filePath(it->name);
        if (renameWithoutReplacing(backupPath, it.key(), nullptr)) {
            report.restored.append(it.key());
            changed = true;
            qInfo().noquote() << QStringLiteral("[PublicationRecovery] restored path=\"%1\" backup=\"%2\"")
                                     .arg(it.key(), backupPath);
        }
    }
    for (const QString& name : std::as_const(removable)) {
        if (QFile::remove(dir.filePath(name))) {
            report.removed.append(dir.filePath(name));
            changed = true;
        }
    }
    if (!report.removed.isEmpty()) {
        qInfo().noquote() << QStringLiteral("[PublicationRecovery] removed stale leftovers folder=\"%1\" count=%2")
                                 .arg(dir.absolutePath())
                                 .arg(report.removed.size());
    }
    if (changed) {
        syncDirectoryToDisk(dir.absolutePath(), nullptr);
    }
    return report;
}

PublicationRecoveryReport startPublicationRecovery(const QString& journalDirectory, const QDateTime& staleBefore)
{
    {
        // Stored before the journal is checked, so the threshold holds for later publications even
        // when there is no usable journal.
        QMutexLocker lock(&state().mutex);
        state().staleBefore = staleBefore;
        state().journalDirectory = journalDirectory;
    }
    PublicationRecoveryReport report;
    if (journalDirectory.isEmpty() || !QDir().mkpath(journalDirectory)) {
        return report;
    }
    const QDir journal(journalDirectory);
    const QStringList notes = journal.entryList({QStringLiteral("*.folders")}, QDir::Files | QDir::Hidden, QDir::Name);
    int recoveredNotes = 0;
    for (const QString& name : notes) {
        const QString notePath = journal.filePath(name);
        qint64 changedMs = 0;
        // A newer note may belong to a publication still in progress, so its folders are left
        // alone.
        if (!staleEntry(notePath, staleBefore, &changedMs)) {
            continue;
        }
        QFile note(notePath);
        if (note.open(QIODevice::ReadOnly)) {
            const QStringList folders = QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            note.close();
            for (const QString& folder : folders) {
                const PublicationRecoveryReport one = recoverPublicationLeftovers(folder, staleBefore);
                report.restored += one.restored;
                report.removed += one.removed;
                // Locked only for the insert, not during the folder scan.
                QMutexLocker lock(&state().mutex);
                state().recoveredFolders.insert(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
            }
        }
        // Deleted last, so an interruption during the scan leaves the note for the next start.
        QFile::remove(notePath);
        ++recoveredNotes;
    }
    if (recoveredNotes > 0) {
        qInfo().noquote() << QStringLiteral("[PublicationRecovery] unfinished publications=%1 restored=%2 removed=%3")
                                 .arg(recoveredNotes)
                                 .arg(report.restored.size())
                                 .arg(report.removed.size());
    }
    return report;
}

QDateTime processStartTime()
{
    static const QDateTime started = [] {
        // Field 22 of /proc/self/stat: clock ticks from boot to the start;
        // fields are counted after the command name, which may hold spaces.
        QFile stat(QStringLiteral("/proc/self/stat"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (!stat.open(QIODevice::ReadOnly)) {
            return now;
        }
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        // The first entry after the name is field 3, so field 22 sits at index 19. Searching for
        // the last parenthesis copes with names that contain one.
        const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
        bool ok = false;
        const qint64 ticks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : 0;
        const long hertz = ::sysconf(_SC_CLK_TCK);
        timespec boot {};
        if (close < 0 || !ok || hertz <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0) {
            return now;
        }
        const qint64 sinceBootMs = qint64(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
        // 5000 ticks at 100 per second are 50000 ms after boot; with 80000 ms since boot the
        // process started 30000 ms ago. The boot clock includes time spent suspended.
        const qint64 startedAgoMs = sinceBootMs - ticks * 1000 / hertz;
        return now.addMSecs(-std::max<qint64>(startedAgoMs, 0));
    }();
    return started;
}

void recoverLeftoversBeforePublication(const QString& folder)
{
    const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    {
        QMutexLocker lock(&state().mutex);
        if (state().recoveredFolders.contains(key)) {
            return;
        }
        // Marked before the work starts, so a second thread publishing there returns at once and
        // does not scan the folder in parallel.
        state().recoveredFolders.insert(key);
    }
    recoverPublicationLeftovers(key, thresholdForThisProcess());
}

PublicationNote::PublicationNote(const QStringList& folders)
{
    QString journal;
    {
        QMutexLocker lock(&state().mutex);
        journal = state().journalDirectory;
    }
    if (journal.isEmpty()) {
        return;
    }
    // Not synced: a note lost in a power cut only delays a clean-up until
    // the next publication into that folder.
    const QString path = QDir(journal).filePath(randomHexId() + QStringLiteral(".folders"));
    QFile note(path);
    // NewOnly refuses an existing file. The path is remembered only on success, so the destructor
    // deletes nothing but this object's own note.
    if (note.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_path = path;
        note.write(folders.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
}

PublicationNote::~PublicationNote()
{
    // Reached when the publication ends in an orderly way, whether it succeeded or not. A crash
    // skips it, and the note stays for the next start.
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
    }
}

} // namespace doc::fileio
