#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace doc::fileio {

// The one sequence by which every output of the program replaces its
// target. OutputFileTransaction and publishExportFile wrap it with their
// names and messages; writers use those, not this.
//
// For each file, in order: an existing target gets a second name (its
// backup, a hard link or a copy) while it stays where it is; the stage file
// takes its permission bits and is synced to disk; then every stage is
// renamed over its target in one atomic step, the folders are synced, and
// the backups are removed. A crash at any instant leaves each target path
// holding its complete old file or its complete new one; what it leaves
// beside them is cleaned up by publication recovery. On a failure every
// target is put back from its backup (again by an atomic replace), every
// stage file is removed, and the failure is described.
struct StagedFile {
    QString stagePath;
    QString targetPath;
};

struct PublicationOptions {
    // Backup name of an existing target, beside it.
    std::function<QString(const QString& targetPath)> backupPathFor;
    // Create missing target folders (and their parents).
    bool createDirectories = false;
};

struct PublicationOutcome {
    enum class Failure {
        None,
        Directory, // a target folder could not be created; path is that folder
        Protect,   // an existing target could not be backed up; path is the target
        Publish,   // a stage could not be synced or put in place; path is the target
    };
    Failure failure = Failure::None;
    QString path;
    QString systemError;

    bool ok() const { return failure == Failure::None; }
};

PublicationOutcome publishStagedFiles(const QList<StagedFile>& files, const PublicationOptions& options);

// Fault injection for the crash tests: called at each step of a
// publication, on the publishing thread.
enum class PublicationStep {
    BackupKept,     // an existing target has its backup; called per target
    TargetReplaced, // a stage has been renamed over its target; per target
    BeforeCleanup,  // everything is published and synced; per backup, before it goes
};
using PublicationStepHook = std::function<void(PublicationStep step, const QString& targetPath)>;
void setPublicationStepHook(PublicationStepHook hook);

} // namespace doc::fileio
