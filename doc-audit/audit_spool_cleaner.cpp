#include "doc-audit/audit_spool_cleaner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

namespace doc::audit {

namespace {

const QDateTime kProcessStarted = QDateTime::currentDateTimeUtc();

bool isEventFolderName(const QString& name)
{
    const QUuid id = QUuid::fromString(name);
    return !id.isNull() && id.toString(QUuid::WithoutBraces) == name;
}

bool refuse(const QString& message, QString* error)
{
    if (error) {
        *error = message;
    }
    return false;
}

} // namespace

bool removeAuditSpoolFile(const QString& cleanRoot, const QString& path)
{
    if (path.isEmpty()) {
        return true;
    }
    const QFileInfo info(path);
    if (!QDir::cleanPath(info.absoluteFilePath()).startsWith(cleanRoot + QLatin1Char('/'))) {
        return false;
    }
    if (info.isSymLink()) {
        return false;
    }
    if (!info.exists()) {
        return true;
    }
    return QFile::remove(info.absoluteFilePath());
}

bool removeAuditEventSpool(const QString& spoolRoot, const QString& clientEventId, const QList<AuditPage>& pages,
                           QString* error)
{
    const QString root = QDir::cleanPath(QFileInfo(spoolRoot).absoluteFilePath());
    // Only a brace-less UUID names an event folder; anything else could
    // point the removal somewhere else.
    const QUuid id = QUuid::fromString(clientEventId);
    if (id.isNull() || id.toString(QUuid::WithoutBraces).toLower() != clientEventId.toLower()) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-audit/audit_spool_cleaner", "拒绝清理无效的审计事件目录"), error);
    }
    for (const AuditPage& page : pages) {
        if (!removeAuditSpoolFile(root, page.originalPath) || !removeAuditSpoolFile(root, page.thumbnailPath)) {
            return refuse(QCoreApplication::translate("Quillo::doc-audit/audit_spool_cleaner",
                                                      "审计证据文件删除失败，将稍后重试"),
                          error);
        }
    }
    const QString folder = QDir(root).filePath(clientEventId);
    if (QFileInfo::exists(folder) && !QDir(root).rmdir(clientEventId)) {
        return refuse(QCoreApplication::translate("Quillo::doc-audit/audit_spool_cleaner",
                                                  "审计事件目录仍有残留文件，将稍后重试"),
                      error);
    }
    return true;
}

QDateTime auditProcessStartTime()
{
    return kProcessStarted;
}

int removeOrphanAuditSpoolFolders(const QString& spoolRoot, const std::function<bool(const QString&)>& hasEvent,
                                  const QDateTime& startedAt)
{
    const QDir root(QDir::cleanPath(QFileInfo(spoolRoot).absoluteFilePath()));
    int removed = 0;
    const QFileInfoList entries = root.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) {
            // A link would lead a removal out of the spool; only the link goes.
            if (QFile::remove(entry.absoluteFilePath())) {
                ++removed;
                qWarning().noquote() << QStringLiteral("[AuditSpool] link in the spool removed name=%1").arg(entry.fileName());
            }
            continue;
        }
        if (!entry.isDir() || !isEventFolderName(entry.fileName()) || entry.lastModified() >= startedAt
            || hasEvent(entry.fileName())) {
            continue;
        }
        const QDir folder(entry.absoluteFilePath());
        for (const QFileInfo& file : folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (file.isSymLink() || !file.isDir()) {
                QFile::remove(file.absoluteFilePath());
            }
        }
        if (root.rmdir(entry.fileName())) {
            ++removed;
            qWarning().noquote() << QStringLiteral("[AuditSpool] orphan spool folder removed clientEventId=%1").arg(entry.fileName());
        }
    }
    return removed;
}

} // namespace doc::audit
