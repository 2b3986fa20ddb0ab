#pragma once

#include "doc-audit/audit_event.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtSql/QSqlDatabase>

#include <functional>

class QSqlQuery;

namespace doc::audit {

enum class AuditUploadState { PENDING = 0, UPLOADING = 1, RETRY_WAIT = 2, COMPLETE = 3 };

// "UPLOADING", "RETRY_WAIT" and "COMPLETE" map to their members, every other
// text to PENDING.
AuditUploadState parseAuditUploadState(const QString& text);

// One staged page image of an event, as the queue stores it.
struct AuditPage {
    int pageNo = 0;
    int width = 0;
    int height = 0;
    int dpi = 0;
    QString originalPath;
    QString thumbnailPath;
    QString originalSha256;
    QString thumbnailSha256;
    qint64 originalSize = 0;
    qint64 thumbnailSize = 0;
    bool uploaded = false;
};

struct AuditQueueEntry {
    AuditEvent event;
    AuditUploadState state = AuditUploadState::PENDING;
    int retryCount = 0;
    QDateTime nextAttemptAt;
    QString lastError;
    // Its completion went to the server once: whether the server holds it
    // is asked before it is sent again.
    bool completionSent = false;
};

struct AuditCleanupCandidate {
    QString clientEventId;
    int cleanupRetryCount = 0;
    // Set aside as unreadable a week ago, rather than completed.
    bool quarantined = false;
};

// The durable store between recording and upload: "audit-queue.db", one row
// per event and one per staged page. Each object owns one named SQLite
// connection and is used only on the thread that made it; connections of
// other threads and processes share the file through write-ahead logging.
class AuditQueue
{
public:
    explicit AuditQueue(const QString& databasePath);
    ~AuditQueue();
    AuditQueue(const AuditQueue&) = delete;
    AuditQueue& operator=(const AuditQueue&) = delete;

    bool open(QString* error);
    // Idempotent per clientEventId: the same event and pages again change
    // nothing; different content under the same id is refused.
    bool enqueue(const AuditEvent& event, const QList<AuditPage>& pages, QString* error);

    // Ready events in upload order. A row whose event no longer reads back
    // is set aside as "QUARANTINED" (kept for inspection, never uploaded),
    // so it cannot hold up every event queued after it.
    QList<AuditQueueEntry> fetchReady(const QDateTime& now, int limit);
    QList<AuditPage> pages(const QString& clientEventId);
    QList<AuditCleanupCandidate> cleanupCandidates(const QDateTime& now, int limit);
    int pendingCount();
    // Staged bytes of the events still to upload; quarantined ones never
    // will be, and do not count.
    qint64 pendingBytes();
    // Whether a row names this event; true also when the query fails, so
    // that nothing is removed on a guess.
    bool contains(const QString& clientEventId);

    bool claim(const QString& clientEventId, QString* error);
    bool markPageUploaded(const QString& clientEventId, int pageNo, QString* error);
    // All of them or none, in one transaction.
    bool markPagesUploaded(const QString& clientEventId, const QList<int>& pageNos, QString* error);
    bool markCompletionSent(const QString& clientEventId, QString* error);
    bool markRetry(const QString& clientEventId, const QString& errorText, const QDateTime& nextAttemptAt,
                   QString* error);
    bool markComplete(const QString& clientEventId, QString* error);
    bool markSpoolCleaned(const QString& clientEventId, QString* error);
    bool markCleanupRetry(const QString& clientEventId, const QString& errorText, const QDateTime& nextCleanupAt,
                          QString* error);
    bool purgeCompleted(const QDateTime& cutoff, QString* error);

    QString lastError() const { return lastError_; }
    QString databasePath() const { return databasePath_; }

private:
    bool execStatement(const QString& sql, QString* error);
    bool migrate(QString* error);
    bool recoverInterruptedUploads(QString* error);
    bool quarantine(const QString& clientEventId, const QString& state, const QDateTime& now);
    // Commits when `work` succeeds, else rolls back; false on either failure.
    bool inTransaction(const std::function<bool()>& work, QString* error);
    bool fail(const QString& message, QString* error);
    bool failQuery(const QSqlQuery& query, QString* error);
    // A prepared statement that must change exactly one row.
    bool updateOne(QSqlQuery& query, const QString& noRowMessage, QString* error);

    QString databasePath_;
    QString connectionName_;
    QSqlDatabase database_;
    QString lastError_;
};

} // namespace doc::audit
