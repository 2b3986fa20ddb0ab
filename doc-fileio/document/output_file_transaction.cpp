#include "doc-fileio/document/output_file_transaction.h"

#include "doc-fileio/document/file_rename.h"
#include "doc-fileio/document/staged_publication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace doc::app {

namespace {

bool pathExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString backupPathFor(const QString& targetPath)
{
    const QFileInfo info(targetPath);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.quillo-backup-%2").arg(info.fileName(), doc::fileio::randomHexId()));
}

} // namespace

QString OutputFileTransaction::stagePathFor(const QString& targetPath)
{
    const QFileInfo info(targetPath);
    const QString suffix = info.suffix();
    return info.absoluteDir().filePath(QStringLiteral(".%1.quillo-stage-%2%3")
                                           .arg(info.completeBaseName(), doc::fileio::randomHexId(),
                                                suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

void OutputFileTransaction::append(const QString& stagePath, const QString& targetPath)
{
    m_entries.append(Entry{stagePath, targetPath});
}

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

    QList<doc::fileio::StagedFile> files;
    files.reserve(m_entries.size());
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.stagePath.isEmpty() || entry.targetPath.isEmpty() || !pathExists(entry.stagePath)) {
            discardStaged();
            return fail(QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction",
                                                    "暂存输出不存在，无法发布：%1")
                            .arg(entry.stagePath));
        }
        files.append(doc::fileio::StagedFile{entry.stagePath, entry.targetPath});
    }

    doc::fileio::PublicationOptions options;
    options.backupPathFor = &backupPathFor;
    options.createDirectories = true;
    const doc::fileio::PublicationOutcome outcome = doc::fileio::publishStagedFiles(files, options);
    switch (outcome.failure) {
    case doc::fileio::PublicationOutcome::Failure::None:
        return true;
    case doc::fileio::PublicationOutcome::Failure::Directory:
        return fail(
            QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction", "无法创建输出目录：%1")
                .arg(outcome.path));
    case doc::fileio::PublicationOutcome::Failure::Protect:
        return fail(QCoreApplication::translate(
                        "Quillo::doc-app/document/output_file_transaction",
                        "无法保护已有目标文件：%1。文件可能正被其他程序占用，或当前目录没有修改权限。%2")
                        .arg(outcome.path, outcome.systemError));
    case doc::fileio::PublicationOutcome::Failure::Publish:
        break;
    }
    return fail(QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction",
                                            "无法发布输出文件：%1。%2")
                    .arg(outcome.path, outcome.systemError));
}

} // namespace doc::app
