/*
 * Collects pairs of stage and target paths and hands them to publishStagedFiles as one batch, then
 * turns its outcome into one translated message. Stage and backup names are hidden, random and in
 * the target's own folder, so moving them into place is a rename within that folder. StagedOutput
 * wraps a single pair: it picks the stage name on construction, and its m_done flag lets either
 * publish or discard act, once. Callers must finish writing and close the stage before publishing.
 */
#include "doc-fileio/document/output_file_transaction.h"

#include "doc-fileio/document/file_rename.h"
#include "doc-fileio/document/staged_publication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace doc::fileio {

namespace {

// exists() follows links, so a dangling link needs the second test to count as present.
bool pathExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Keeps the whole file name: report.pdf gives .report.pdf.quillo-backup- and 32 hex digits.
QString backupPathFor(const QString& targetPath)
{
    const QFileInfo info(targetPath);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.quillo-backup-%2").arg(info.fileName(), randomHexId()));
}

// Writers name the stage as given or in the platform's separators.
QString nameTarget(QString message, const QString& stage, const QString& target)
{
    message.replace(stage, target);
    return message.replace(QDir::toNativeSeparators(stage), QDir::toNativeSeparators(target));
}

} // namespace

// The last suffix stays at the end, so a writer that goes by extension sees the target's:
// report.final.pdf becomes .report.final.quillo-stage-<hex>.pdf. The three values are filled in by
// one arg call, so a "%1" inside a file name is not expanded.
QString OutputFileTransaction::stagePathFor(const QString& targetPath)
{
    const QFileInfo info(targetPath);
    const QString suffix = info.suffix();
    return info.absoluteDir().filePath(QStringLiteral(".%1.quillo-stage-%2%3")
                                           .arg(info.completeBaseName(), randomHexId(),
                                                suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

QString OutputFileTransaction::namedForTargets(QString message) const
{
    for (const Entry& entry : m_entries) {
        message = nameTarget(std::move(message), entry.stagePath, entry.targetPath);
    }
    return message;
}

void OutputFileTransaction::append(const QString& stagePath, const QString& targetPath)
{
    m_entries.append(Entry{stagePath, targetPath});
}

// Results of the removals are ignored, so stages that were never written or are already gone do no
// harm.
void OutputFileTransaction::discardStaged() const
{
    for (const Entry& entry : m_entries) {
        if (!entry.stagePath.isEmpty()) {
            QFile::remove(entry.stagePath);
        }
    }
}

bool OutputFileTransaction::publish(QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };

    QList<StagedFile> files;
    files.reserve(m_entries.size());
    for (const Entry& entry : std::as_const(m_entries)) {
        // All stages are checked before any target is touched. One missing stage fails the whole
        // batch and removes the others, including those later in the list.
        if (entry.stagePath.isEmpty() || entry.targetPath.isEmpty() || !pathExists(entry.stagePath)) {
            discardStaged();
            return fail(QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction",
                                                    "暂存输出不存在，无法发布：%1")
                            .arg(entry.stagePath));
        }
        files.append(StagedFile{entry.stagePath, entry.targetPath});
    }

    PublicationOptions options;
    options.backupPathFor = &backupPathFor;
    options.createDirectories = true;
    // From here on this function removes no stages itself; it only translates the outcome.
    const PublicationOutcome outcome = publishStagedFiles(files, options);
    switch (outcome.failure) {
    case PublicationOutcome::Failure::None:
        return true;
    case PublicationOutcome::Failure::Directory:
        return fail(
            QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction", "无法创建输出目录：%1")
                .arg(outcome.path));
    case PublicationOutcome::Failure::Protect:
        return fail(QCoreApplication::translate(
                        "Quillo::doc-app/document/output_file_transaction",
                        "无法保护已有目标文件：%1。文件可能正被其他程序占用，或当前目录没有修改权限。%2")
                        .arg(outcome.path, outcome.systemError));
    case PublicationOutcome::Failure::Publish:
        break;
    }
    return fail(QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction",
                                            "无法发布输出文件：%1。%2")
                    .arg(outcome.path, outcome.systemError));
}

// Only chooses the name; the caller's writer creates the file.
StagedOutput::StagedOutput(const QString& targetPath)
    : m_stagePath(OutputFileTransaction::stagePathFor(targetPath))
    , m_targetPath(targetPath)
{
}

StagedOutput::~StagedOutput()
{
    discard();
}

QString StagedOutput::namedForTarget(QString message) const
{
    return nameTarget(std::move(message), m_stagePath, m_targetPath);
}

bool StagedOutput::publish(QString* error)
{
    // A second publish, or one after discard, returns false and leaves *error as it was.
    if (m_done) {
        return false;
    }
    // Set before the attempt, so a failed publication also counts as finished and the destructor
    // leaves the path alone.
    m_done = true;
    OutputFileTransaction transaction;
    transaction.append(m_stagePath, m_targetPath);
    return transaction.publish(error);
}

void StagedOutput::discard()
{
    if (!m_done) {
        m_done = true;
        QFile::remove(m_stagePath);
    }
}

} // namespace doc::fileio
