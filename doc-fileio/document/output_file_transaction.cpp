#include "doc-fileio/document/output_file_transaction.h"

#include "doc-fileio/document/file_rename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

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

struct OutputFileTransaction::PublicationRecord {
    QString stagePath;
    QString targetPath;
    QString backupPath;
    bool published = false;
};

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

    QList<PublicationRecord> records;
    records.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        if (entry.stagePath.isEmpty() || entry.targetPath.isEmpty() || !pathExists(entry.stagePath)) {
            discardStaged();
            return fail(QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction",
                                                    "暂存输出不存在，无法发布：%1")
                            .arg(entry.stagePath));
        }
        records.append(PublicationRecord{entry.stagePath, entry.targetPath, QString(), false});
    }

    for (PublicationRecord& record : records) {
        const QString directory = QFileInfo(record.targetPath).absolutePath();
        if (!QDir().mkpath(directory)) {
            rollback(records);
            return fail(
                QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction", "无法创建输出目录：%1")
                    .arg(directory));
        }
        if (!pathExists(record.targetPath)) {
            continue;
        }
        QString systemError;
        // A folder that happens to carry the output's name is the user's
        // data, not an older output: never move it aside.
        bool protectedTarget = false;
        if (QFileInfo(record.targetPath).isDir()) {
            systemError = QString::fromLocal8Bit(std::strerror(EISDIR));
        } else {
            record.backupPath = backupPathFor(record.targetPath);
            protectedTarget = doc::fileio::renameWithoutReplacing(record.targetPath, record.backupPath, &systemError);
            if (!protectedTarget) {
                record.backupPath.clear();
            }
        }
        if (!protectedTarget) {
            rollback(records);
            return fail(QCoreApplication::translate(
                            "Quillo::doc-app/document/output_file_transaction",
                            "无法保护已有目标文件：%1。文件可能正被其他程序占用，或当前目录没有修改权限。%2")
                            .arg(record.targetPath, systemError));
        }
    }

    for (PublicationRecord& record : records) {
        QString systemError;
        if (!doc::fileio::renameWithoutReplacing(record.stagePath, record.targetPath, &systemError)) {
            rollback(records);
            return fail(QCoreApplication::translate("Quillo::doc-app/document/output_file_transaction",
                                                    "无法发布输出文件：%1。%2")
                            .arg(record.targetPath, systemError));
        }
        record.published = true;
    }

    for (const PublicationRecord& record : records) {
        if (!record.backupPath.isEmpty()) {
            QFile::remove(record.backupPath);
        }
    }
    return true;
}

void OutputFileTransaction::rollback(const QList<PublicationRecord>& records)
{
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        if (it->published) {
            QFile::remove(it->targetPath);
        }
        if (!it->backupPath.isEmpty() && pathExists(it->backupPath)) {
            doc::fileio::renameWithoutReplacing(it->backupPath, it->targetPath, nullptr);
        }
        if (pathExists(it->stagePath)) {
            QFile::remove(it->stagePath);
        }
    }
}

} // namespace doc::app
