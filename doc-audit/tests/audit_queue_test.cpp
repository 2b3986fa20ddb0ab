#include "doc-audit/audit_queue.h"
#include "doc-audit/tests/audit_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace doc::audit;
using namespace audit_test;

namespace {

class AuditQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::unique_ptr<AuditQueue> openQueue()
    {
        auto queue = std::make_unique<AuditQueue>(path);
        QString error;
        EXPECT_TRUE(queue->open(&error)) << error.toStdString();
        return queue;
    }

    QString state(const QString& id)
    {
        return raw().value(QStringLiteral("SELECT state FROM audit_event WHERE client_event_id=?"), {id}).toString();
    }
    RawDatabase& raw()
    {
        if (!raw_) {
            raw_ = std::make_unique<RawDatabase>(path);
        }
        return *raw_;
    }

    QTemporaryDir folder;
    QString path = QDir(folder.path()).filePath(QStringLiteral("a/b/audit-queue.db"));
    std::unique_ptr<RawDatabase> raw_;
};

TEST_F(AuditQueueTest, OpensANewFileAndUpgradesAVersionOneFile)
{
    {
        auto queue = openQueue();
        EXPECT_TRUE(queue->open(nullptr));
        EXPECT_EQ(raw().value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
        EXPECT_EQ(raw().value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    // A version 1 file: no clean-up columns, no clean-up index.
    const QString oldPath = QDir(folder.path()).filePath(QStringLiteral("v1.db"));
    {
        RawDatabase v1(oldPath);
        ASSERT_TRUE(v1.exec(QStringLiteral(
            "CREATE TABLE audit_event (client_event_id TEXT PRIMARY KEY, event_json TEXT NOT NULL, state TEXT NOT "
            "NULL, retry_count INTEGER NOT NULL DEFAULT 0, next_attempt_at TEXT, last_error TEXT, created_at TEXT NOT "
            "NULL, updated_at TEXT NOT NULL)")));
        ASSERT_TRUE(v1.exec(QStringLiteral("CREATE TABLE audit_page (client_event_id TEXT NOT NULL, page_no INTEGER "
                                           "NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL, dpi INTEGER NOT "
                                           "NULL, original_path TEXT, thumbnail_path TEXT, original_sha256 TEXT, "
                                           "thumbnail_sha256 TEXT, original_size INTEGER NOT NULL DEFAULT 0, "
                                           "thumbnail_size INTEGER NOT NULL DEFAULT 0, uploaded INTEGER NOT NULL "
                                           "DEFAULT 0, PRIMARY KEY(client_event_id, page_no))")));
        ASSERT_TRUE(v1.exec(QStringLiteral("INSERT INTO audit_event VALUES ('done', '{}', 'COMPLETE', 0, NULL, NULL, "
                                           "'2024-01-01T00:00:00.000Z', '2024-01-02T00:00:00.000Z'), ('open', '{}', "
                                           "'PENDING', 0, NULL, NULL, '2024-01-01T00:00:00.000Z', "
                                           "'2024-01-03T00:00:00.000Z')")));
        ASSERT_TRUE(v1.exec(QStringLiteral("PRAGMA user_version = 1")));
    }
    AuditQueue upgraded(oldPath);
    ASSERT_TRUE(upgraded.open(nullptr)) << upgraded.lastError().toStdString();
    RawDatabase check(oldPath);
    EXPECT_EQ(check.value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
    const auto rows = check.rows(
        QStringLiteral("SELECT client_event_id, completed_at, next_cleanup_at, cleanup_retry_count FROM audit_event "
                       "ORDER BY client_event_id"),
        4);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("2024-01-02T00:00:00.000Z"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("2024-01-02T00:00:00.000Z"));
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_EQ(rows[1][3].toInt(), 0);
    EXPECT_EQ(
        check.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='idx_audit_event_cleanup'")).toInt(),
        1);
}

TEST_F(AuditQueueTest, ANewerFileIsLeftAlone)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    RawDatabase future(path);
    ASSERT_TRUE(future.exec(QStringLiteral("CREATE TABLE audit_event (x)")));
    ASSERT_TRUE(future.exec(QStringLiteral("PRAGMA user_version = 4")));
    AuditQueue queue(path);
    QString error;
    EXPECT_FALSE(queue.open(&error));
    EXPECT_EQ(error, QStringLiteral("审计队列版本过新，当前程序无法安全读取"));
    EXPECT_EQ(future.value(QStringLiteral("PRAGMA user_version")).toInt(), 4);
    EXPECT_EQ(future.value(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt(), 1);
}

TEST_F(AuditQueueTest, EnqueueIsIdempotentAndRefusesDifferentContentUnderOneId)
{
    auto queue = openQueue();
    const AuditEvent event = sampleEvent(1);
    const QList<AuditPage> pages = {samplePage(1), samplePage(2)};
    ASSERT_TRUE(queue->enqueue(event, pages, nullptr));
    ASSERT_TRUE(queue->enqueue(event, pages, nullptr));
    EXPECT_EQ(raw().value(QStringLiteral("SELECT count(*) FROM audit_event")).toInt(), 1);
    EXPECT_EQ(raw().value(QStringLiteral("SELECT count(*) FROM audit_page")).toInt(), 2);
    // A repeat with one more page adds it.
    ASSERT_TRUE(queue->enqueue(event, {samplePage(1), samplePage(2), samplePage(3)}, nullptr));
    EXPECT_EQ(raw().value(QStringLiteral("SELECT count(*) FROM audit_page")).toInt(), 3);

    AuditEvent changed = event;
    changed.outcomeDetail = QStringLiteral("PARTIAL_CAPTURE");
    QList<AuditPage> changedPages = pages;
    changedPages[1].originalSha256 = QString(64, QLatin1Char('c'));
    AuditEvent noTime = sampleEvent(2);
    noTime.clientOccurredAt = QDateTime();
    AuditEvent noId = sampleEvent(3);
    noId.clientEventId.clear();
    const struct {
        AuditEvent event;
        QList<AuditPage> pages;
        QString message;
    } refused[] = {
        {changed, pages, QStringLiteral("clientEventId 已存在且事件内容不一致")},
        {event, changedPages, QStringLiteral("事件中的重复页内容不一致：第 2 页")},
        {noTime, {}, QStringLiteral("审计事件缺少有效编号或发生时间")},
        {noId, {}, QStringLiteral("审计事件缺少有效编号或发生时间")},
    };
    const QString before =
        raw().value(QStringLiteral("SELECT group_concat(event_json || state) FROM audit_event")).toString();
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(queue->enqueue(c.event, c.pages, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(queue->lastError(), c.message);
    }
    EXPECT_EQ(raw().value(QStringLiteral("SELECT group_concat(event_json || state) FROM audit_event")).toString(),
              before);
    EXPECT_EQ(raw().value(QStringLiteral("SELECT count(*) FROM audit_page WHERE original_sha256 LIKE 'c%'")).toInt(),
              0);
}

TEST_F(AuditQueueTest, ReadyEventsComeInOrderAndWaitOutTheirRetryTime)
{
    auto queue = openQueue();
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(queue->enqueue(sampleEvent(n), {}, nullptr));
        raw().exec(QStringLiteral("UPDATE audit_event SET created_at=? WHERE client_event_id=?"),
                   {QStringLiteral("2024-01-01T00:00:0%1.000Z").arg(n), eventId(n)});
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(queue->claim(eventId(1), nullptr));
    ASSERT_TRUE(queue->markRetry(eventId(2), QStringLiteral("down"), now, nullptr));
    ASSERT_TRUE(queue->markRetry(eventId(3), QStringLiteral("down"), now.addSecs(5), nullptr));

    QStringList ids;
    for (const AuditQueueEntry& entry : queue->fetchReady(now, 10)) {
        ids.append(entry.event.clientEventId);
    }
    // 1 is claimed, 3 is not yet due; 2 is due exactly now.
    EXPECT_EQ(ids, (QStringList{eventId(2), eventId(4)}));
    const AuditQueueEntry retried = queue->fetchReady(now, 0).value(0);
    EXPECT_EQ(retried.state, AuditUploadState::RETRY_WAIT);
    EXPECT_EQ(retried.retryCount, 1);
    EXPECT_EQ(retried.lastError, QStringLiteral("down"));
    EXPECT_EQ(retried.nextAttemptAt, QDateTime::fromString(auditTimeText(now), Qt::ISODateWithMs));
    EXPECT_EQ(retried.event.externalDevice.value(QStringLiteral("name")).toString(), QStringLiteral("扫描仪 2"));
    EXPECT_EQ(queue->fetchReady(now.addSecs(6), -1).size(), 1);
    EXPECT_EQ(queue->fetchReady(now.addSecs(6), 500).size(), 3);
    ASSERT_TRUE(queue->markComplete(eventId(4), nullptr));
    EXPECT_EQ(queue->fetchReady(now.addSecs(6), 10).size(), 2);
    EXPECT_EQ(queue->pendingCount(), 3);
}

TEST_F(AuditQueueTest, StateChangesRefuseWhatTheirStateDoesNotAllow)
{
    auto queue = openQueue();
    ASSERT_TRUE(queue->enqueue(sampleEvent(1), {samplePage(1), samplePage(2)}, nullptr));
    QString error;

    ASSERT_TRUE(queue->claim(eventId(1), &error));
    EXPECT_FALSE(queue->claim(eventId(1), &error));
    EXPECT_EQ(error, QStringLiteral("事件当前状态不允许开始上传"));
    EXPECT_FALSE(queue->claim(eventId(9), &error));
    EXPECT_EQ(error, QStringLiteral("事件当前状态不允许开始上传"));

    EXPECT_TRUE(queue->markPageUploaded(eventId(1), 2, &error));
    EXPECT_TRUE(queue->markPageUploaded(eventId(1), 2, &error));
    EXPECT_FALSE(queue->markPageUploaded(eventId(1), 7, &error));
    EXPECT_EQ(error, QStringLiteral("未找到待确认的审计页面"));
    EXPECT_EQ(queue->pages(eventId(1)).value(1).uploaded, true);
    EXPECT_EQ(queue->pages(eventId(1)).value(0).uploaded, false);

    EXPECT_TRUE(queue->markRetry(eventId(1), QString(5000, QLatin1Char('x')), QDateTime::currentDateTime(), &error));
    EXPECT_EQ(raw().value(QStringLiteral("SELECT length(last_error) FROM audit_event")).toInt(), 2000);
    error = QStringLiteral("stale");
    EXPECT_FALSE(queue->markRetry(eventId(9), QStringLiteral("x"), QDateTime::currentDateTime(), &error));
    EXPECT_TRUE(error.isEmpty());

    EXPECT_FALSE(queue->markSpoolCleaned(eventId(1), &error));
    EXPECT_EQ(error, QStringLiteral("完成事件当前状态不允许确认本地清理"));
    ASSERT_TRUE(queue->markComplete(eventId(1), &error));
    EXPECT_TRUE(raw().value(QStringLiteral("SELECT last_error FROM audit_event")).isNull());
    EXPECT_EQ(queue->cleanupCandidates(QDateTime::currentDateTimeUtc(), 1).value(0).clientEventId, eventId(1));
    ASSERT_TRUE(queue->markCleanupRetry(eventId(1), QStringLiteral("busy"), QDateTime::currentDateTimeUtc().addSecs(60),
                                        &error));
    EXPECT_TRUE(queue->cleanupCandidates(QDateTime::currentDateTimeUtc(), 1).isEmpty());
    const AuditCleanupCandidate due = queue->cleanupCandidates(QDateTime::currentDateTimeUtc().addSecs(61), 1).value(0);
    EXPECT_EQ(due.cleanupRetryCount, 1);
    ASSERT_TRUE(queue->markSpoolCleaned(eventId(1), &error));
    EXPECT_FALSE(queue->markCleanupRetry(eventId(1), QStringLiteral("busy"), QDateTime::currentDateTime(), &error));
    EXPECT_EQ(error, QStringLiteral("本地清理状态无法更新"));
}

TEST_F(AuditQueueTest, PurgeTakesCleanedEventsAtTheCutOffWithTheirPages)
{
    auto queue = openQueue();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(queue->enqueue(sampleEvent(n), {samplePage(1)}, nullptr));
        ASSERT_TRUE(queue->markComplete(eventId(n), nullptr));
    }
    ASSERT_TRUE(queue->markSpoolCleaned(eventId(1), nullptr));
    ASSERT_TRUE(queue->markSpoolCleaned(eventId(3), nullptr));
    raw().exec(QStringLiteral("UPDATE audit_event SET completed_at='2024-01-01T00:00:00.000Z' WHERE client_event_id "
                              "IN (?, ?)"),
               {eventId(1), eventId(2)});
    ASSERT_TRUE(queue->purgeCompleted(QDateTime(QDate(2024, 1, 1), QTime(8, 0), QTimeZone(8 * 3600)), nullptr));
    // 1: cleaned, completed exactly at the cut-off. 2: not cleaned. 3: later.
    const auto left = raw().rows(QStringLiteral("SELECT client_event_id FROM audit_event ORDER BY client_event_id"), 1);
    QStringList ids;
    for (const auto& row : left) {
        ids.append(row[0].toString());
    }
    EXPECT_FALSE(ids.contains(eventId(1)));
    EXPECT_TRUE(ids.contains(eventId(2)));
    EXPECT_TRUE(ids.contains(eventId(3)));
    EXPECT_EQ(
        raw().value(QStringLiteral("SELECT count(*) FROM audit_page WHERE client_event_id=?"), {eventId(1)}).toInt(),
        0);
}

TEST_F(AuditQueueTest, OpeningResumesAnInterruptedUploadWithItsConfirmedPages)
{
    {
        auto queue = openQueue();
        ASSERT_TRUE(queue->enqueue(sampleEvent(1), {samplePage(1), samplePage(2)}, nullptr));
        ASSERT_TRUE(queue->enqueue(sampleEvent(2), {samplePage(1)}, nullptr));
        EXPECT_EQ(queue->pendingBytes(), 1010 + 2020 + 1010);
        ASSERT_TRUE(queue->markRetry(eventId(1), QStringLiteral("x"), QDateTime::currentDateTime(), nullptr));
        ASSERT_TRUE(queue->claim(eventId(1), nullptr));
        ASSERT_TRUE(queue->markPageUploaded(eventId(1), 1, nullptr));
        // Uploaded pages count until their event is complete.
        EXPECT_EQ(queue->pendingBytes(), 1010 + 2020 + 1010);
        ASSERT_TRUE(queue->markComplete(eventId(2), nullptr));
        EXPECT_EQ(queue->pendingBytes(), 1010 + 2020);
    }
    auto reopened = openQueue();
    EXPECT_EQ(state(eventId(1)), QStringLiteral("PENDING"));
    const AuditQueueEntry entry = reopened->fetchReady(QDateTime::currentDateTimeUtc(), 1).value(0);
    EXPECT_EQ(entry.event.clientEventId, eventId(1));
    EXPECT_EQ(entry.retryCount, 1);
    EXPECT_TRUE(reopened->pages(eventId(1)).value(0).uploaded);
    EXPECT_FALSE(reopened->pages(eventId(1)).value(1).uploaded);
}

// A row whose stored event no longer reads back used to stay the oldest
// ready row for ever, and a fetch of one event then found nothing at all.
TEST_F(AuditQueueTest, AnUnreadableRowIsSetAsideAndTheEventsBehindItGoOn)
{
    auto queue = openQueue();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(queue->enqueue(sampleEvent(n), {samplePage(1)}, nullptr));
        raw().exec(QStringLiteral("UPDATE audit_event SET created_at=? WHERE client_event_id=?"),
                   {QStringLiteral("2024-01-01T00:00:0%1.000Z").arg(n), eventId(n)});
    }
    raw().exec(QStringLiteral("UPDATE audit_event SET event_json='{\"eventType\":' WHERE client_event_id=?"),
               {eventId(1)});
    raw().exec(QStringLiteral("UPDATE audit_event SET event_json='{\"eventType\":\"SCAN\"}' WHERE client_event_id=?"),
               {eventId(2)});

    const QList<AuditQueueEntry> ready = queue->fetchReady(QDateTime::currentDateTimeUtc(), 1);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.at(0).event.clientEventId, eventId(3));
    for (int n : {1, 2}) {
        EXPECT_EQ(state(eventId(n)), QStringLiteral("QUARANTINED"));
        EXPECT_EQ(raw()
                      .value(QStringLiteral("SELECT count(*) FROM audit_page WHERE client_event_id=?"), {eventId(n)})
                      .toInt(),
                  1);
    }
    EXPECT_FALSE(queue->claim(eventId(1), nullptr));
    ASSERT_TRUE(queue->markComplete(eventId(3), nullptr));
    EXPECT_TRUE(queue->fetchReady(QDateTime::currentDateTimeUtc(), 100).isEmpty());
}

} // namespace
