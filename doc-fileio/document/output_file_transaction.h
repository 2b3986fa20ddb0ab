#pragma once

#include <QList>
#include <QString>

namespace doc::fileio {

// Publishes a set of completely written stage files as one unit. This is
// how every output of the program reaches its target.
//
// How to write outputs with it:
//   OutputFileTransaction transaction;
//   for each output:
//       const QString stage = OutputFileTransaction::stagePathFor(target);
//       write the whole output to `stage` and close it;
//       transaction.append(stage, target);
//   on a write failure or a cancel: transaction.discardStaged(), and stop;
//   otherwise: if (!transaction.publish(&error)) report `error` (publish
//   has already cleaned up; do not discard).
//
// What publish guarantees:
// - All or nothing: on false every target holds what it held before, and
//   no stage file or backup of the transaction is left.
// - At every instant, also across a crash, a kill or a power cut, each
//   target path holds its complete old file or its complete new one: an
//   existing target keeps its place while a backup (".<name>.quillo-backup-
//   <32 hex>", a hard link or a copy) is made, each stage is synced to disk
//   and then renamed over its target in one step, the folders are synced,
//   and the backups are removed. A crash between the renames of several
//   entries can leave some targets new and others old, each one complete.
// - A replaced file keeps its permission bits. Missing target folders are
//   created. A folder with a target's name is never touched (the
//   publication fails).
// - Leftovers of cut-off publications are recovered (publication_recovery.h)
//   at start-up and before this process first publishes into a folder.
//
// Stages must lie on their target's file system (stagePathFor puts them
// beside it). Two entries for one target fail (the second finds a file it did not
// back up). A transaction is used by one thread and published once.
class OutputFileTransaction
{
public:
    struct Entry {
        QString stagePath;
        QString targetPath;
    };

    // ".<base>.quillo-stage-<32 hex><.suffix>" beside the target; a new
    // random name on every call. Touches no file.
    static QString stagePathFor(const QString& targetPath);

    void append(const QString& stagePath, const QString& targetPath);
    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // A writer's message about a stage, naming the file the user knows.
    QString namedForTargets(QString message) const;

    // Removes every non-empty stage file; the entries stay.
    void discardStaged() const;

    // On failure *error (when given) receives one message, and no stage file
    // of the transaction is left behind.
    bool publish(QString* error);

private:
    QList<Entry> m_entries;
};

// One output written whole into a stage beside its target and published
// over it: the way every single-file output reaches its target. The stage
// is removed on every way out that does not publish it, a thrown exception
// included.
//
//   StagedOutput output(target);
//   if (!write(output.stagePath(), &error)) return output.namedForTarget(error);
//   return output.publish(&error);
class StagedOutput
{
public:
    explicit StagedOutput(const QString& targetPath);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    const QString& stagePath() const { return m_stagePath; }
    const QString& targetPath() const { return m_targetPath; }

    // A writer's message about the stage, naming the file the user knows.
    QString namedForTarget(QString message) const;

    // Publishes the complete stage (OutputFileTransaction::publish); on
    // false the stage is gone and the target keeps its old file.
    bool publish(QString* error);
    void discard();

private:
    QString m_stagePath;
    QString m_targetPath;
    bool m_done = false;
};

} // namespace doc::fileio
