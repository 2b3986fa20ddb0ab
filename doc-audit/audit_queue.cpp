#include "doc-audit/audit_queue.h"

#include "doc-audit/owner_only_files.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QUuid>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <algorithm>

namespace doc::audit {

namespace {

QString nowText()
{
    return auditTimeText(QDateTime::currentDateTimeUtc());
}

constexpr int kStoredErrorLength = 2000;
constexpr int kQuarantineKeptDays = 7;

const char* const kSchemaV2[] = {
    "CREATE TABLE audit_event (client_event_id TEXT PRIMARY KEY, event_json TEXT NOT NULL, state TEXT NOT NULL, "
    "retry_count INTEGER NOT NULL DEFAULT 0, next_attempt_at TEXT, last_error TEXT, created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, completed_at TEXT, spool_cleaned_at TEXT, cleanup_retry_count INTEGER NOT NULL "
    "DEFAULT 0, next_cleanup_at TEXT, cleanup_error TEXT)",
    "CREATE TABLE audit_page (client_event_id TEXT NOT NULL, page_no INTEGER NOT NULL, width INTEGER NOT NULL, "
    "height INTEGER NOT NULL, dpi INTEGER NOT NULL, original_path TEXT, thumbnail_path TEXT, original_sha256 TEXT, "
    "thumbnail_sha256 TEXT, original_size INTEGER NOT NULL DEFAULT 0, thumbnail_size INTEGER NOT NULL DEFAULT 0, "
    "uploaded INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(client_event_id, page_no), FOREIGN KEY(client_event_id) "
    "REFERENCES audit_event(client_event_id) ON DELETE CASCADE)",
    "CREATE INDEX idx_audit_event_ready ON audit_event(state, next_attempt_at, created_at)",
    "CREATE INDEX idx_audit_event_cleanup ON audit_event(state, spool_cleaned_at, next_cleanup_at)",
    "PRAGMA user_version = 2",
};

// Version 3: when the completion of an event was sent, committed before it
// leaves, so that after a kill the server is asked before it goes again.
const char* const kUpgradeV2[] = {
    "ALTER TABLE audit_event ADD COLUMN completion_sent_at TEXT",
    "PRAGMA user_version = 3",
};

const char* const kUpgradeV1[] = {
    "ALTER TABLE audit_event ADD COLUMN completed_at TEXT",
    "ALTER TABLE audit_event ADD COLUMN spool_cleaned_at TEXT",
    "ALTER TABLE audit_event ADD COLUMN cleanup_retry_count INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE audit_event ADD COLUMN next_cleanup_at TEXT",
    "ALTER TABLE audit_event ADD COLUMN cleanup_error TEXT",
    "UPDATE audit_event SET completed_at=updated_at, next_cleanup_at=updated_at WHERE state='COMPLETE'",
    "CREATE INDEX idx_audit_event_cleanup ON audit_event(state, spool_cleaned_at, next_cleanup_at)",
    "PRAGMA user_version = 2",
};

} // namespace

AuditUploadState parseAuditUploadState(const QString& text)
{
    if (text == QLatin1String("UPLOADING")) {
        return AuditUploadState::UPLOADING;
    }
    if (text == QLatin1String("RETRY_WAIT")) {
        return AuditUploadState::RETRY_WAIT;
    }
    if (text == QLatin1String("COMPLETE")) {
        return AuditUploadState::COMPLETE;
    }
    return AuditUploadState::PENDING;
}

AuditQueue::AuditQueue(const QString& databasePath)
    : databasePath_(databasePath)
    , connectionName_(QStringLiteral("doc-audit-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{}

AuditQueue::~AuditQueue()
{
    if (database_.isValid()) {
        database_.close();
    }
    database_ = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

bool AuditQueue::fail(const QString& message, QString* error)
{
    lastError_ = message;
    if (error) {
        *error = message;
    }
    return false;
}

bool AuditQueue::failQuery(const QSqlQuery& query, QString* error)
{
    return fail(query.lastError().text(), error);
}

bool AuditQueue::execStatement(const QString& sql, QString* error)
{
    QSqlQuery query(database_);
    if (!query.exec(sql)) {
        return failQuery(query, error);
    }
    return true;
}

bool AuditQueue::open(QString* error)
{
    if (database_.isValid() && database_.isOpen()) {
        return true;
    }
    const QString folder = QFileInfo(databasePath_).absolutePath();
    if (!makeOwnerOnlyFolder(folder)) {
        return fail(
            QCoreApplication::translate("Quillo::doc-audit/audit_queue", "无法创建审计队列目录：%1").arg(folder),
            error);
    }
    if (!database_.isValid()) {
        database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    }
    // SQLite gives the -wal and -shm files the database file's permissions;
    // a new database is therefore made owner-only before SQLite opens it.
    if (!QFileInfo::exists(databasePath_)) {
        QFile created(databasePath_);
        if (created.open(QIODevice::WriteOnly)) {
            created.close();
        }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        restrictFileToOwner(databasePath_ + QLatin1String(suffix));
    }
    database_.setDatabaseName(databasePath_);
    if (!database_.open()) {
        return fail(QCoreApplication::translate("Quillo::doc-audit/audit_queue", "无法打开审计队列：%1")
                        .arg(database_.lastError().text()),
                    error);
    }
    const bool ready = execStatement(QStringLiteral("PRAGMA foreign_keys = ON"), error)
                       && execStatement(QStringLiteral("PRAGMA busy_timeout = 5000"), error)
                       && execStatement(QStringLiteral("PRAGMA journal_mode = WAL"), error) && migrate(error)
                       && recoverInterruptedUploads(error);
    if (!ready) {
        database_.close();
    }
    return ready;
}

bool AuditQueue::migrate(QString* error)
{
    QSqlQuery version(database_);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        return failQuery(version, error);
    }
    const int current = version.value(0).toInt();
    version.finish();
    if (current >= 4) {
        return fail(
            QCoreApplication::translate("Quillo::doc-audit/audit_queue", "审计队列版本过新，当前程序无法安全读取"),
            error);
    }
    if (current == 3) {
        return true;
    }
    const auto run = [this, error](const auto& statements) {
        for (const char* statement : statements) {
            if (!execStatement(QString::fromLatin1(statement), error)) {
                return false;
            }
        }
        return true;
    };
    return inTransaction(
        [&] {
            const bool atTwo = current == 2 || (current == 0 ? run(kSchemaV2) : run(kUpgradeV1));
            return atTwo && run(kUpgradeV2);
        },
        error);
}

bool AuditQueue::inTransaction(const std::function<bool()>& work, QString* error)
{
    if (!database_.transaction()) {
        return fail(database_.lastError().text(), error);
    }
    if (!work()) {
        database_.rollback();
        return false;
    }
    if (!database_.commit()) {
        const QString message = database_.lastError().text();
        database_.rollback();
        return fail(message, error);
    }
    return true;
}

bool AuditQueue::recoverInterruptedUploads(QString* error)
{
    // The program ended while an event was claimed: it starts again, and the
    // pages already confirmed stay confirmed.
    if (!execStatement(QStringLiteral("UPDATE audit_event SET state='PENDING', "
                                      "updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE state='UPLOADING'"),
                       error)) {
        return false;
    }
    // Rows set aside before quarantined files were cleaned up get their week
    // from now.
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET next_cleanup_at=? WHERE state='QUARANTINED' AND "
                                 "next_cleanup_at IS NULL AND spool_cleaned_at IS NULL"));
    query.addBindValue(auditTimeText(QDateTime::currentDateTimeUtc().addDays(kQuarantineKeptDays)));
    return query.exec() || failQuery(query, error);
}

bool AuditQueue::contains(const QString& clientEventId)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("SELECT 1 FROM audit_event WHERE client_event_id=?"));
    query.addBindValue(clientEventId);
    if (!query.exec()) {
        failQuery(query, nullptr);
        return true;
    }
    return query.next();
}

bool AuditQueue::enqueue(const AuditEvent& event, const QList<AuditPage>& pages, QString* error)
{
    if (!(database_.isValid() && database_.isOpen()) && !open(error)) {
        return false;
    }
    if (event.clientEventId.isEmpty() || !event.clientOccurredAt.isValid()) {
        return fail(QCoreApplication::translate("Quillo::doc-audit/audit_queue", "审计事件缺少有效编号或发生时间"),
                    error);
    }
    if (!database_.transaction()) {
        return fail(database_.lastError().text(), error);
    }
    const auto rollback = [this, error](const QString& message) {
        database_.rollback();
        return fail(message, error);
    };
    const QString json = QString::fromUtf8(compactJsonText(auditEventToJson(event)));
    const QString now = nowText();

    QSqlQuery insert(database_);
    insert.prepare(QStringLiteral("INSERT OR IGNORE INTO audit_event(client_event_id, event_json, state, created_at, "
                                  "updated_at) VALUES (?, ?, 'PENDING', ?, ?)"));
    insert.addBindValue(event.clientEventId);
    insert.addBindValue(json);
    insert.addBindValue(now);
    insert.addBindValue(now);
    if (!insert.exec()) {
        return rollback(insert.lastError().text());
    }
    QSqlQuery stored(database_);
    stored.prepare(QStringLiteral("SELECT event_json FROM audit_event WHERE client_event_id=?"));
    stored.addBindValue(event.clientEventId);
    if (!stored.exec()) {
        return rollback(stored.lastError().text());
    }
    if (!stored.next() || stored.value(0).toString() != json) {
        return rollback(
            QCoreApplication::translate("Quillo::doc-audit/audit_queue", "clientEventId 已存在且事件内容不一致"));
    }
    stored.finish();

    for (const AuditPage& page : pages) {
        QSqlQuery pageInsert(database_);
        pageInsert.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO audit_page(client_event_id, page_no, width, height, dpi, original_path, "
            "thumbnail_path, original_sha256, thumbnail_sha256, original_size, thumbnail_size) VALUES (?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?)"));
        pageInsert.addBindValue(event.clientEventId);
        pageInsert.addBindValue(page.pageNo);
        pageInsert.addBindValue(page.width);
        pageInsert.addBindValue(page.height);
        pageInsert.addBindValue(page.dpi);
        pageInsert.addBindValue(page.originalPath);
        pageInsert.addBindValue(page.thumbnailPath);
        pageInsert.addBindValue(page.originalSha256);
        pageInsert.addBindValue(page.thumbnailSha256);
        pageInsert.addBindValue(page.originalSize);
        pageInsert.addBindValue(page.thumbnailSize);
        if (!pageInsert.exec()) {
            return rollback(pageInsert.lastError().text());
        }
        QSqlQuery pageRow(database_);
        pageRow.prepare(QStringLiteral("SELECT width, height, dpi, original_path, thumbnail_path, original_sha256, "
                                       "thumbnail_sha256, original_size, thumbnail_size FROM audit_page WHERE "
                                       "client_event_id=? AND page_no=?"));
        pageRow.addBindValue(event.clientEventId);
        pageRow.addBindValue(page.pageNo);
        if (!pageRow.exec()) {
            return rollback(pageRow.lastError().text());
        }
        const bool same =
            pageRow.next() && pageRow.value(0).toInt() == page.width && pageRow.value(1).toInt() == page.height
            && pageRow.value(2).toInt() == page.dpi && pageRow.value(3).toString() == page.originalPath
            && pageRow.value(4).toString() == page.thumbnailPath && pageRow.value(5).toString() == page.originalSha256
            && pageRow.value(6).toString() == page.thumbnailSha256 && pageRow.value(7).toLongLong() == page.originalSize
            && pageRow.value(8).toLongLong() == page.thumbnailSize;
        if (!same) {
            return rollback(
                QCoreApplication::translate("Quillo::doc-audit/audit_queue", "事件中的重复页内容不一致：第 %1 页")
                    .arg(page.pageNo));
        }
    }
    if (!database_.commit()) {
        return rollback(database_.lastError().text());
    }
    return true;
}

QList<AuditQueueEntry> AuditQueue::fetchReady(const QDateTime& now, int limit)
{
    const int bounded = std::clamp(limit, 1, 100);
    for (;;) {
        QSqlQuery query(database_);
        query.prepare(QStringLiteral("SELECT client_event_id, event_json, state, retry_count, next_attempt_at, "
                                     "last_error, completion_sent_at FROM audit_event WHERE state='PENDING' OR (state='RETRY_WAIT' AND "
                                     "next_attempt_at<=?) ORDER BY created_at LIMIT ?"));
        query.addBindValue(auditTimeText(now));
        query.addBindValue(bounded);
        if (!query.exec()) {
            failQuery(query, nullptr);
            return {};
        }
        QList<AuditQueueEntry> entries;
        QList<std::pair<QString, QString>> unreadable;
        while (query.next()) {
            bool valid = false;
            AuditQueueEntry entry;
            entry.event =
                auditEventFromJson(QJsonDocument::fromJson(query.value(1).toString().toUtf8()).object(), &valid);
            entry.event.clientEventId = query.value(0).toString();
            entry.state = parseAuditUploadState(query.value(2).toString());
            entry.retryCount = query.value(3).toInt();
            entry.nextAttemptAt = parseAuditTime(query.value(4).toString());
            entry.lastError = query.value(5).toString();
            entry.completionSent = !query.value(6).isNull();
            if (valid) {
                entries.append(entry);
            } else {
                unreadable.append({entry.event.clientEventId, query.value(2).toString()});
            }
        }
        query.finish();
        bool setAside = false;
        for (const auto& [id, state] : unreadable) {
            setAside = quarantine(id, state, now) || setAside;
        }
        // Rows set aside make room for readable ones behind them.
        if (!setAside || entries.size() >= bounded) {
            return entries;
        }
    }
}

bool AuditQueue::quarantine(const QString& clientEventId, const QString& state, const QDateTime& now)
{
    // Its files are kept for inspection as long as a completed event's row,
    // then removed by the uploader's housekeeping.
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET state='QUARANTINED', last_error=?, updated_at=?, "
                                 "next_cleanup_at=? WHERE client_event_id=? AND state=?"));
    query.addBindValue(QStringLiteral("event_json unreadable"));
    query.addBindValue(auditTimeText(now));
    query.addBindValue(auditTimeText(now.addDays(kQuarantineKeptDays)));
    query.addBindValue(clientEventId);
    query.addBindValue(state);
    if (!query.exec() || query.numRowsAffected() != 1) {
        if (query.lastError().isValid()) {
            lastError_ = query.lastError().text();
        }
        return false;
    }
    qWarning().noquote() << QStringLiteral("[AuditQueue] unreadable event set aside clientEventId=%1 state=QUARANTINED")
                                .arg(clientEventId);
    return true;
}

QList<AuditPage> AuditQueue::pages(const QString& clientEventId)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("SELECT page_no, width, height, dpi, original_path, thumbnail_path, original_sha256, "
                                 "thumbnail_sha256, original_size, thumbnail_size, uploaded FROM audit_page WHERE "
                                 "client_event_id=? ORDER BY page_no"));
    query.addBindValue(clientEventId);
    if (!query.exec()) {
        failQuery(query, nullptr);
        return {};
    }
    QList<AuditPage> result;
    while (query.next()) {
        AuditPage page;
        page.pageNo = query.value(0).toInt();
        page.width = query.value(1).toInt();
        page.height = query.value(2).toInt();
        page.dpi = query.value(3).toInt();
        page.originalPath = query.value(4).toString();
        page.thumbnailPath = query.value(5).toString();
        page.originalSha256 = query.value(6).toString();
        page.thumbnailSha256 = query.value(7).toString();
        page.originalSize = query.value(8).toLongLong();
        page.thumbnailSize = query.value(9).toLongLong();
        page.uploaded = query.value(10).toInt() != 0;
        result.append(page);
    }
    return result;
}

QList<AuditCleanupCandidate> AuditQueue::cleanupCandidates(const QDateTime& now, int limit)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("SELECT client_event_id, cleanup_retry_count, state FROM audit_event WHERE "
                                 "spool_cleaned_at IS NULL AND ((state='COMPLETE' AND (next_cleanup_at IS NULL OR "
                                 "next_cleanup_at<=?)) OR (state='QUARANTINED' AND next_cleanup_at<=?)) "
                                 "ORDER BY coalesce(completed_at, next_cleanup_at) LIMIT ?"));
    query.addBindValue(auditTimeText(now));
    query.addBindValue(auditTimeText(now));
    query.addBindValue(std::clamp(limit, 1, 100));
    if (!query.exec()) {
        failQuery(query, nullptr);
        return {};
    }
    QList<AuditCleanupCandidate> result;
    while (query.next()) {
        result.append({query.value(0).toString(), query.value(1).toInt(),
                       query.value(2).toString() == QLatin1String("QUARANTINED")});
    }
    return result;
}

int AuditQueue::pendingCount()
{
    QSqlQuery query(database_);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM audit_event WHERE state!='COMPLETE'")) || !query.next()) {
        failQuery(query, nullptr);
        return 0;
    }
    return query.value(0).toInt();
}

qint64 AuditQueue::pendingBytes()
{
    QSqlQuery query(database_);
    if (!query.exec(QStringLiteral("SELECT coalesce(sum(p.original_size+p.thumbnail_size),0) FROM audit_page p JOIN "
                                   "audit_event e ON e.client_event_id=p.client_event_id WHERE e.state NOT IN ('COMPLETE', "
                                   "'QUARANTINED')"))
        || !query.next()) {
        failQuery(query, nullptr);
        return 0;
    }
    return query.value(0).toLongLong();
}

bool AuditQueue::updateOne(QSqlQuery& query, const QString& noRowMessage, QString* error)
{
    if (!query.exec()) {
        return failQuery(query, error);
    }
    if (query.numRowsAffected() != 1) {
        return fail(noRowMessage, error);
    }
    return true;
}

bool AuditQueue::claim(const QString& clientEventId, QString* error)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET state='UPLOADING', updated_at=? WHERE client_event_id=? AND "
                                 "state IN ('PENDING', 'RETRY_WAIT')"));
    query.addBindValue(nowText());
    query.addBindValue(clientEventId);
    return updateOne(query, QCoreApplication::translate("Quillo::doc-audit/audit_queue", "事件当前状态不允许开始上传"),
                     error);
}

bool AuditQueue::markPageUploaded(const QString& clientEventId, int pageNo, QString* error)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_page SET uploaded=1 WHERE client_event_id=? AND page_no=?"));
    query.addBindValue(clientEventId);
    query.addBindValue(pageNo);
    return updateOne(query, QCoreApplication::translate("Quillo::doc-audit/audit_queue", "未找到待确认的审计页面"),
                     error);
}

bool AuditQueue::markPagesUploaded(const QString& clientEventId, const QList<int>& pageNos, QString* error)
{
    if (pageNos.isEmpty()) {
        return true;
    }
    return inTransaction(
        [&] {
            return std::all_of(pageNos.cbegin(), pageNos.cend(),
                               [&](int pageNo) { return markPageUploaded(clientEventId, pageNo, error); });
        },
        error);
}

bool AuditQueue::markCompletionSent(const QString& clientEventId, QString* error)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET completion_sent_at=?, updated_at=? WHERE client_event_id=?"));
    const QString now = nowText();
    query.addBindValue(now);
    query.addBindValue(now);
    query.addBindValue(clientEventId);
    return updateOne(query, QString(), error);
}

bool AuditQueue::markRetry(const QString& clientEventId, const QString& errorText, const QDateTime& nextAttemptAt,
                           QString* error)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET state='RETRY_WAIT', retry_count=retry_count+1, "
                                 "next_attempt_at=?, last_error=?, updated_at=? WHERE client_event_id=?"));
    query.addBindValue(auditTimeText(nextAttemptAt));
    query.addBindValue(errorText.left(kStoredErrorLength));
    query.addBindValue(nowText());
    query.addBindValue(clientEventId);
    return updateOne(query, QString(), error);
}

bool AuditQueue::markComplete(const QString& clientEventId, QString* error)
{
    const QString now = nowText();
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET state='COMPLETE', last_error=NULL, updated_at=?, "
                                 "completed_at=?, next_cleanup_at=?, cleanup_error=NULL WHERE client_event_id=?"));
    query.addBindValue(now);
    query.addBindValue(now);
    query.addBindValue(now);
    query.addBindValue(clientEventId);
    return updateOne(query, QString(), error);
}

bool AuditQueue::markSpoolCleaned(const QString& clientEventId, QString* error)
{
    const QString now = nowText();
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET spool_cleaned_at=?, next_cleanup_at=NULL, cleanup_error=NULL, "
                                 "updated_at=? WHERE client_event_id=? AND state IN ('COMPLETE', 'QUARANTINED')"));
    query.addBindValue(now);
    query.addBindValue(now);
    query.addBindValue(clientEventId);
    return updateOne(query,
                     QCoreApplication::translate("Quillo::doc-audit/audit_queue", "完成事件当前状态不允许确认本地清理"),
                     error);
}

bool AuditQueue::markCleanupRetry(const QString& clientEventId, const QString& errorText,
                                  const QDateTime& nextCleanupAt, QString* error)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral("UPDATE audit_event SET cleanup_retry_count=cleanup_retry_count+1, next_cleanup_at=?, "
                                 "cleanup_error=?, updated_at=? WHERE client_event_id=? AND state IN ('COMPLETE', "
                                 "'QUARANTINED') AND spool_cleaned_at IS NULL"));
    query.addBindValue(auditTimeText(nextCleanupAt));
    query.addBindValue(errorText.left(kStoredErrorLength));
    query.addBindValue(nowText());
    query.addBindValue(clientEventId);
    return updateOne(query, QCoreApplication::translate("Quillo::doc-audit/audit_queue", "本地清理状态无法更新"),
                     error);
}

bool AuditQueue::purgeCompleted(const QDateTime& cutoff, QString* error)
{
    QSqlQuery query(database_);
    query.prepare(QStringLiteral(
        "DELETE FROM audit_event WHERE state='COMPLETE' AND spool_cleaned_at IS NOT NULL AND completed_at<=?"));
    query.addBindValue(auditTimeText(cutoff));
    if (!query.exec()) {
        return failQuery(query, error);
    }
    return true;
}

} // namespace doc::audit
