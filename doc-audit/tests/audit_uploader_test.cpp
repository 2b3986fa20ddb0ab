/*
 * Runs an audit uploader, with its queue database, spool folder and HTTP client, against a fake
 * device server, and checks which requests go out, in what order, and what stays on disk and in
 * the queue. The fixture opens one queue file twice: as the AuditQueue the uploader works on, and
 * as a raw SQL connection through which tests read columns and force states. Events are recorded
 * and signal spies attached before the uploader starts, since a spy misses what was emitted before
 * it existed. Waiting runs the Qt event loop, which the upload needs to move on. The last two
 * tests check retry delays and spool removal without a server.
 */
#include "doc-audit/audit_recorder.h"
#include "doc-audit/audit_spool_cleaner.h"
#include "doc-audit/audit_uploader.h"
#include "doc-audit/device_api_client.h"
#include "doc-audit/tests/audit_test_support.h"
#include "doc-audit/tests/fake_device_server.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace doc::audit;
using namespace audit_test;

namespace {

// Members are built in declaration order and later ones need earlier ones: both paths come from
// the temporary folder, and the queue and the raw connection from queuePath. Destruction runs
// backwards, so the folder is removed after the connections to the database inside it are gone.
class AuditUploaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a missing
        // folder or an unopened queue.
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(queue.open(nullptr));
        client.setBaseUrl(server.url());
        client.setDeviceCode(QString::fromLatin1(kDeviceCode));
        client.setPlainHttpServers({server.url()});
    }

    // Records event n with `pages` pages of a 320 x 240 image under `mode`.
    void record(int n, int pages, const QString& mode = QStringLiteral("ORIGINAL_AND_THUMBNAIL"))
    {
        QImage image(320, 240, QImage::Format_RGB32);
        // The hue moves 40 degrees per event, so event 1 gets 40 and event 2 gets 80.
        image.fill(QColor::fromHsv(n * 40 % 360, 200, 200));
        DevicePolicy policy;
        policy.imageMode = mode;
        QList<AuditPageImage> images;
        for (int i = 0; i < pages; ++i) {
            images.append({image, 200, {}, {}});
        }
        AuditRecorder recorder(&queue, spool);
        QString error;
        ASSERT_TRUE(recorder.record(sampleEvent(n), images, policy, &error)) << error.toStdString();
    }

    // The column name is put into the SQL text because a placeholder can stand for a value but not
    // for a name; the event id is bound. A NULL column comes back as an empty string, which is how
    // tests see that spool_cleaned_at is not set yet.
    QString column(int n, const char* name)
    {
        return raw
            .value(QStringLiteral("SELECT %1 FROM audit_event WHERE client_event_id=?").arg(QLatin1String(name)),
                   {eventId(n)})
            .toString();
    }

    QTemporaryDir folder;
    QString queuePath = QDir(folder.path()).filePath(QStringLiteral("audit-queue.db"));
    QString spool = QDir(folder.path()).filePath(QStringLiteral("spool"));
    AuditQueue queue{queuePath};
    RawDatabase raw{queuePath};
    FakeDeviceServer server{kDeviceCode};
    DeviceApiClient client;
};

TEST_F(AuditUploaderTest, EachImageModeSendsItsPartsThenCompletesAndCleansUp)
{
    // Event n uses cases[n - 1]. The parts are compared as a list, so their order in the form
    // counts as well as their names.
    const struct {
        QString mode;
        QList<QByteArray> parts;
    } cases[] = {
        {QStringLiteral("ORIGINAL_AND_THUMBNAIL"),
         {"width", "height", "dpi", "original", "thumbnail", "originalSha256", "thumbnailSha256"}},
        {QStringLiteral("THUMBNAIL"), {"width", "height", "dpi", "thumbnail", "thumbnailSha256"}},
        {QStringLiteral("METADATA_ONLY"), {"width", "height", "dpi"}},
    };
    for (int n = 1; n <= 3; ++n) {
        record(n, 2, cases[n - 1].mode);
    }
    AuditUploader uploader(&queue, &client, spool);
    QSignalSpy uploaded(&uploader, &AuditUploader::eventUploaded);
    uploader.start();
    // This has to be an ASSERT: after a timeout the checks below would read events that are only
    // half uploaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploaded.count() == 3; }, 10000));

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(cases[n - 1].mode.toStdString());
        const FakeDeviceServer::Event& event = server.events.value(eventId(n));
        EXPECT_TRUE(event.complete);
        EXPECT_EQ(event.json.value(QStringLiteral("imageMode")).toString(), cases[n - 1].mode);
        ASSERT_EQ(event.pages.size(), 2);
        for (const ReceivedRequest& request : server.stub.requests) {
            // The request log mixes the requests of all three events, so the path is matched by
            // event id as well as by page number.
            if (request.path.endsWith("/events/" + eventId(n).toLatin1() + "/pages/2")) {
                QList<QByteArray> names;
                for (const FormPart& part : parseMultipart(request)) {
                    names.append(part.name);
                }
                EXPECT_EQ(names, cases[n - 1].parts);
                EXPECT_EQ(request.method, "PUT");
                EXPECT_EQ(request.headers.value("x-device-code"), kDeviceCode);
            }
        }
        const FormPart width = event.pages.value(1).parts.value("width");
        EXPECT_EQ(width.body, "320");
        // Width stands for the plain number fields, which carry no content type of their own,
        // unlike the image parts.
        EXPECT_TRUE(width.contentType.isEmpty());
        // Only the first mode sends an original; for the other two the lookup would give an empty
        // part and the image checks would fail.
        if (cases[n - 1].parts.contains("original")) {
            const FormPart original = event.pages.value(1).parts.value("original");
            EXPECT_EQ(original.fileName, "page-original.png");
            EXPECT_EQ(original.contentType, "image/png");
            EXPECT_EQ(QImage::fromData(original.body).size(), QSize(320, 240));
        }
        // The row outlives its files: the event stays in the queue as COMPLETE with a clean-up
        // time, while its spool folder is gone.
        EXPECT_EQ(column(n, "state"), QStringLiteral("COMPLETE"));
        EXPECT_FALSE(column(n, "spool_cleaned_at").isEmpty());
        EXPECT_FALSE(QFileInfo::exists(QDir(spool).filePath(eventId(n))));
    }
    EXPECT_EQ(server.badDigests, 0);
    EXPECT_EQ(server.wrongDeviceCode, 0);
}

TEST_F(AuditUploaderTest, PagesTheServerHoldsAreNotSentAgain)
{
    record(1, 3);
    record(2, 0);
    // The server is given pages 1 and 3 but not 2. The gap matters: an uploader that merely went
    // on after the highest page held would miss page 2.
    server.events[eventId(1)].pages.insert(1, {});
    server.events[eventId(1)].pages.insert(3, {});
    AuditUploader uploader(&queue, &client, spool);
    QSignalSpy uploaded(&uploader, &AuditUploader::eventUploaded);
    uploader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploaded.count() == 2; }, 10000));
    QList<QByteArray> paths;
    for (const ReceivedRequest& request : server.stub.requests) {
        // The 8 is the length of "/events/", so what remains is the event id and whatever follows
        // it.
        paths.append(request.method + " " + request.path.mid(request.path.indexOf("/events/") + 8, 200));
    }
    const QByteArray one = eventId(1).toLatin1();
    const QByteArray two = eventId(2).toLatin1();
    // Event 2 has no pages and goes straight from its upsert to its completion. The order also
    // shows that event 1 was finished before event 2 was begun.
    EXPECT_EQ(paths, (QList<QByteArray>{"PUT " + one, "PUT " + one + "/pages/2", "POST " + one + "/complete",
                                        "PUT " + two, "POST " + two + "/complete"}));
}

// Every failure puts the event back with the back-off of its earlier
// attempts and keeps its staged files for the next attempt.
TEST_F(AuditUploaderTest, EveryFailedStepWaitsAndKeepsTheEvidence)
{
    const QByteArray html = "<html><body>Welcome to the guest network</body></html>";
    const QByteArray ok = R"({"code":200,"msg":"ok","data":{}})";
    // 64 MiB of page numbers: cut off long before the end.
    StubReply upsertStream;
    upsertStream.streamBytes = 64 * 1048576;
    // Each reply is queued for the event's path plus a suffix, and the empty suffix is the upsert
    // itself. To let a late step fail, the steps before it need a good answer, so the completion
    // case lists four replies. With an empty message the wording is left open, and only the match
    // between the signal and last_error is checked.
    struct Case {
        const char* what;
        QList<std::pair<QByteArray, StubReply>> replies;
        QString message;
    };
    // Each case's event is number 1; paths are filled in below.
    const Case cases[] = {
        {"upsert refused", {{"", {500, R"({"code":500,"msg":"数据库不可用"})"}}}, QStringLiteral("数据库不可用")},
        {"upsert unanswered", {{"", StubReply(0, {}, 0, true)}}, QString()},
        {"upsert answered without end", {{"", upsertStream}}, QStringLiteral("后台应答超过 1 MB，已中止接收")},
        {"page refused",
         {{"", {200, ok}}, {"/pages/1", {200, R"({"code":413,"msg":"太大"})"}}},
         QStringLiteral("太大")},
        {"page answered by a portal",
         {{"", {200, ok}}, {"/pages/1", {200, html}}},
         QStringLiteral("后台应答不是有效的 JSON，未被视为成功")},
        {"completion answered by a portal",
         {{"", {200, ok}}, {"/pages/1", {200, ok}}, {"/pages/2", {200, ok}}, {"/complete", {200, html}}},
         QStringLiteral("后台应答不是有效的 JSON，未被视为成功")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round records event 1 again under the same id, so the rows and staged files of the
        // round before have to go first. Page rows are deleted before event rows, so that no page
        // is without its event in between.
        raw.exec(QStringLiteral("DELETE FROM audit_page"));
        raw.exec(QStringLiteral("DELETE FROM audit_event"));
        QDir(spool).removeRecursively();
        record(1, 2);
        const QByteArray base = "/api/device/v1/events/" + eventId(1).toLatin1();
        for (const auto& [suffix, reply] : c.replies) {
            server.stub.queue(base + suffix, reply);
        }
        AuditUploader uploader(&queue, &client, spool);
        QSignalSpy errors(&uploader, &AuditUploader::uploadError);
        QSignalSpy pending(&uploader, &AuditUploader::pendingCountChanged);
        // Taken before the start, so the wait measured from it also contains the time the attempt
        // itself took.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        uploader.start();
        ASSERT_TRUE(errors.wait(10000));
        // Stopped before the row is read, so that no further attempt changes the retry count in
        // the meantime.
        uploader.stop();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(errors.at(0).at(0).toString(), c.message);
        }
        EXPECT_EQ(column(1, "state"), QStringLiteral("RETRY_WAIT"));
        EXPECT_EQ(column(1, "retry_count"), QStringLiteral("1"));
        EXPECT_EQ(column(1, "last_error"), errors.at(0).at(0).toString());
        const qint64 wait = before.msecsTo(parseAuditTime(column(1, "next_attempt_at")));
        // The first delay is 5 s with a fifth of jitter either way, hence 4000 to 6000 ms. It
        // counts from the failure, not from the start, so the time passed since is added to the
        // upper bound: a failure after 300 ms with the longest delay gives 6300 ms.
        EXPECT_GE(wait, 4000);
        EXPECT_LE(wait, 6000 + before.msecsTo(QDateTime::currentDateTimeUtc()));
        // If no signal came, value() yields an empty list and then 0, so the check fails instead
        // of reading past the end.
        EXPECT_EQ(pending.value(0).value(0).toInt(), 1);
        for (const AuditPage& page : queue.pages(eventId(1))) {
            EXPECT_TRUE(QFileInfo::exists(page.originalPath));
            EXPECT_TRUE(QFileInfo::exists(page.thumbnailPath));
        }
        EXPECT_FALSE(server.events.value(eventId(1)).complete);
        // The next case uses the same event id and must not find pages stored in this one.
        server.events.clear();
    }
    EXPECT_GT(server.stub.streamedBytes, 0);
    // The reader gives up at 1 MB, but the sender may have handed more to the socket buffers by
    // then. The bound is therefore a loose 16 of the 64 MiB.
    EXPECT_LT(server.stub.streamedBytes, 16 * 1048576);
}

// A server that lists pages it never had, or one page a hundred thousand
// times, confirms only the pages it holds, each once.
TEST_F(AuditUploaderTest, AcceptedPagesCountOnlyTheEventsOwnPages)
{
    record(1, 3);
    // None of these seven entries names a page of a three-page event: 0 and -1 lie below the first
    // page, 4 lies past the last, 2.5 is not whole, the text and the null are not numbers, and
    // 1e12 does not fit a 32-bit integer. The loop then adds page 2 another 99,993 times.
    QJsonArray accepted{0, -1, 4, 2.5, QStringLiteral("3"), QJsonValue(), 1e12};
    while (accepted.size() < 100000) {
        accepted.append(2);
    }
    const QByteArray base = "/api/device/v1/events/" + eventId(1).toLatin1();
    // At two bytes an entry the reply is about 200 KB, well below the 1 MB at which the client
    // stops receiving, so the list is read to its end.
    server.stub.queue(base, {200, QJsonDocument(QJsonObject{{QStringLiteral("code"), 200},
                                                            {QStringLiteral("data"),
                                                             QJsonObject{{QStringLiteral("acceptedPages"), accepted}}}})
                                      .toJson(QJsonDocument::Compact)});
    // The page count and page 2 are stored by hand, so that the server holds the one page its
    // canned reply rightly claims.
    server.events[eventId(1)].json = QJsonObject{{QStringLiteral("pageCount"), 3}};
    server.events[eventId(1)].pages.insert(2, {});
    AuditUploader uploader(&queue, &client, spool);
    QSignalSpy uploaded(&uploader, &AuditUploader::eventUploaded);
    QSignalSpy errors(&uploader, &AuditUploader::uploadError);
    uploader.start();
    ASSERT_TRUE(uploaded.wait(10000));
    EXPECT_TRUE(errors.isEmpty());
    QList<QByteArray> paths;
    for (const ReceivedRequest& request : server.stub.requests) {
        paths.append(request.method + " " + request.path.mid(base.size()));
    }
    // Page 3 is sent although the reply names it as text, and page 2 is not sent at all.
    EXPECT_EQ(paths, (QList<QByteArray>{"PUT ", "PUT /pages/1", "PUT /pages/3", "POST /complete"}));
    EXPECT_EQ(server.pageStoredTwice, 0);
}

TEST_F(AuditUploaderTest, ARefusedDeviceIsReportedBeforeItsEventWaits)
{
    record(1, 1);
    server.stub.queue("/api/device/v1/events/" + eventId(1).toLatin1(), {401, R"({"code":401,"msg":"设备已停用"})"});
    AuditUploader uploader(&queue, &client, spool);
    QSignalSpy refused(&client, &DeviceApiClient::authorizationInvalid);
    QSignalSpy errors(&uploader, &AuditUploader::uploadError);
    uploader.start();
    ASSERT_TRUE(errors.wait(10000));
    // By the time the upload error ends the wait, the client has already reported the refusal. The
    // event itself waits for another attempt, as after other failures.
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(column(1, "state"), QStringLiteral("RETRY_WAIT"));
}

// An event whose completion was sent before the program stopped asks the
// server first: one that holds the completion gets no second one, one that
// does not know the event gets it the ordinary way, and one that cannot
// answer is asked again later.
TEST_F(AuditUploaderTest, ACompletionSentBeforeIsNotSentTwice)
{
    const QByteArray base = "/api/device/v1/events/" + eventId(1).toLatin1();
    // The requests are written as the method and what follows the event's own path, so "GET " is
    // the state query and "PUT " the upsert. Without a state endpoint the upsert's answer still
    // tells that page 1 is held, so no page is sent and only the completion is repeated.
    const struct {
        const char* what;
        bool serverHoldsIt;
        StubReply stateReply;
        QList<QByteArray> requests;
        const char* state;
    } cases[] = {
        {"server holds it", true, {}, {"GET "}, "COMPLETE"},
        {"server lost it", false, {404, R"({"code":404,"msg":"event not sent"})"},
         {"GET ", "PUT ", "PUT /pages/1", "POST /complete"}, "COMPLETE"},
        {"no state endpoint", true, {501, "not implemented"}, {"GET ", "PUT ", "POST /complete"}, "COMPLETE"},
        {"server unreachable", true, StubReply(0, {}, 0, true), {"GET "}, "RETRY_WAIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        raw.exec(QStringLiteral("DELETE FROM audit_page"));
        raw.exec(QStringLiteral("DELETE FROM audit_event"));
        QDir(spool).removeRecursively();
        server.events.clear();
        server.stub.requests.clear();
        server.completedTwice = 0;
        record(1, 1);
        // Leaves the row as it is when a program stops after sending a completion and before
        // reading its answer.
        ASSERT_TRUE(queue.markCompletionSent(eventId(1), nullptr));
        if (c.serverHoldsIt) {
            server.events[eventId(1)].complete = true;
            server.events[eventId(1)].pages.insert(1, {});
        }
        // In the first case nothing is queued, and the fake server answers the query from the
        // event stored just above.
        if (c.stateReply.status != 200) {
            server.stub.queue(base, c.stateReply);
        }
        AuditUploader uploader(&queue, &client, spool);
        QSignalSpy errors(&uploader, &AuditUploader::uploadError);
        uploader.start();
        // The database is polled because no single signal fits all cases: three end in COMPLETE
        // and one in RETRY_WAIT.
        ASSERT_TRUE(QTest::qWaitFor([&] { return column(1, "state") == QLatin1String(c.state); }, 10000));
        uploader.stop();
        // Gives a surplus request time to arrive, so that it would show up in the list below.
        QTest::qWait(50);
        QList<QByteArray> paths;
        for (const ReceivedRequest& request : server.stub.requests) {
            paths.append(request.method + " " + request.path.mid(base.size()));
        }
        EXPECT_EQ(paths, c.requests);
        // Only the case without a state endpoint repeats a completion the server holds. In the
        // lost case the POST is the first one this server sees, so the count stays 0.
        EXPECT_EQ(server.completedTwice, c.serverHoldsIt && c.requests.contains("POST /complete") ? 1 : 0);
    }
}

// Stopped while an event is in flight: that event still finishes, and no
// other is started.
// An event that no longer reads back is set aside: it stops counting
// against the queue's byte limit at once, and its files go a week later.
TEST_F(AuditUploaderTest, AQuarantinedEventLeavesTheBudgetThenItsFiles)
{
    record(1, 2);
    record(2, 1);
    const qint64 stagedBytes = queue.pendingBytes();
    ASSERT_GT(stagedBytes, 0);
    // A lone brace is not valid JSON, so the event can no longer be read back, while its files
    // stay on disk.
    ASSERT_TRUE(raw.exec(QStringLiteral("UPDATE audit_event SET event_json='{' WHERE client_event_id=?"), {eventId(1)}));
    const QString folder = QDir(spool).filePath(eventId(1));
    ASSERT_TRUE(QFileInfo(folder).isDir());

    // A Qt message handler is a plain function pointer, so the lambda cannot capture and the list
    // has to be static. It is cleared because a static keeps its content when the test is repeated
    // in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings.append(text);
    });
    QDateTime now = QDateTime::currentDateTimeUtc();
    AuditUploader uploader(&queue, &client, spool);
    // The uploader reads now through a reference, so changing the variable moves its clock. It is
    // declared before the uploader and so outlives it.
    uploader.setClock([&now] { return now; });
    QSignalSpy uploaded(&uploader, &AuditUploader::eventUploaded);
    uploader.start();
    ASSERT_TRUE(uploaded.wait(10000));
    EXPECT_EQ(column(1, "state"), QStringLiteral("QUARANTINED"));
    // Both events have left the budget, event 2 by its upload and event 1 by being set aside,
    // although the files of event 1 are still there.
    EXPECT_EQ(queue.pendingBytes(), 0);

    // Each step adds a minute to its days: the first check falls at 6 days and 1 minute, the
    // second at 7 days and 2 minutes, just past the week.
    const auto step = [&](qint64 days) {
        now = now.addDays(days).addSecs(60);
        uploader.kick();
        QTest::qWait(100);
    };
    step(6);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    step(1);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(column(1, "spool_cleaned_at").isEmpty());
    EXPECT_EQ(column(1, "state"), QStringLiteral("QUARANTINED"));
    // The handler is process-wide, so the earlier one has to be put back for the tests that
    // follow.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.contains(
        QStringLiteral("[AuditUploader] quarantined event spool removed clientEventId=%1").arg(eventId(1))));
}

TEST_F(AuditUploaderTest, StopLetsTheEventInFlightFinish)
{
    record(1, 2);
    record(2, 1);
    // The old creation time makes event 1 the first to be picked, however close together the two
    // were recorded.
    raw.exec(QStringLiteral("UPDATE audit_event SET created_at='2000-01-01T00:00:00.000Z' WHERE client_event_id=?"),
             {eventId(1)});
    // With the answers held back, the first request is still open when stop() is called.
    server.holdEvents = true;
    AuditUploader uploader(&queue, &client, spool);
    QSignalSpy uploaded(&uploader, &AuditUploader::eventUploaded);
    uploader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.stub.requests.isEmpty(); }, 5000));
    uploader.stop();
    // A kick after the stop must not set the uploader going again.
    uploader.kick();
    server.holdEvents = false;
    ASSERT_TRUE(uploaded.wait(10000));
    // Long enough for event 2 to be sent if the stop did not last beyond the event in flight.
    QTest::qWait(1500);
    EXPECT_EQ(uploaded.count(), 1);
    EXPECT_EQ(column(1, "state"), QStringLiteral("COMPLETE"));
    EXPECT_EQ(column(2, "state"), QStringLiteral("PENDING"));
}

// A clean-up whose outcome the queue would not record used to hand the same
// candidate to a new step at once, for ever: the GUI thread spun and no
// event was uploaded again.
TEST_F(AuditUploaderTest, AnUnrecordableCleanUpBacksOffAndUploadsGoOn)
{
    record(1, 1);
    record(2, 1);
    // Event 1 is marked complete without an upload, so only its clean-up is left. Event 2 is the
    // ordinary upload that must not be held up by it.
    ASSERT_TRUE(queue.markComplete(eventId(1), nullptr));
    // The trigger fires only for updates that set spool_cleaned_at, so event 2 can still be
    // written as COMPLETE. RAISE(ABORT) undoes the statement and returns its text as the SQL
    // error, which the test looks for in the signal.
    ASSERT_TRUE(raw.exec(QStringLiteral("CREATE TRIGGER refuse_clean BEFORE UPDATE OF spool_cleaned_at ON audit_event "
                                        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
    AuditUploader uploader(&queue, &client, spool);
    uploader.setTiming(20, 0.05);
    QSignalSpy errors(&uploader, &AuditUploader::uploadError);
    QSignalSpy uploaded(&uploader, &AuditUploader::eventUploaded);
    uploader.start();
    QTest::qWait(400);
    // Backing off keeps the failed clean-ups few however long the upload takes.
    EXPECT_LE(errors.count(), 4);
    // A loaded machine may take longer than the back-off window to upload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploaded.count() >= 1 && !errors.isEmpty(); }, 5000));
    EXPECT_TRUE(errors.value(0).value(0).toString().contains(QStringLiteral("disk is full")));
    EXPECT_EQ(uploaded.count(), 1);
    EXPECT_EQ(column(2, "state"), QStringLiteral("COMPLETE"));

    // Once the queue records again, the clean-up is done.
    ASSERT_TRUE(raw.exec(QStringLiteral("DROP TRIGGER refuse_clean")));
    // No kick or restart is needed: the uploader comes back to event 1 by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column(1, "spool_cleaned_at").isEmpty(); }, 5000));
}

TEST(AuditRetryTime, GrowsWithEarlierAttemptsWithinItsJitter)
{
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    const struct {
        int attempts;
        double fraction;
        qint64 seconds;
    } cases[] = {
        {0, 0.0, 4},   {0, 1.0, 6},   {-3, 0.0, 4},   {1, 0.5, 30},
        {2, 1.0, 144}, {3, 0.0, 480}, {9, 1.0, 4320}, {4, 7.0, 4320},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(now.secsTo(nextAuditRetryTime(c.attempts, now, c.fraction)), c.seconds) << c.attempts;
    }
    // A negative fraction asks for a random one, so only the range is known: 3600 * 0.8 = 2880 to
    // 3600 * 1.2 = 4320.
    for (int i = 0; i < 200; ++i) {
        const qint64 random = now.secsTo(nextAuditRetryTime(4, now, -1));
        ASSERT_GE(random, 2880);
        ASSERT_LE(random, 4320);
    }
}

// The cases run in order on one shared folder and build on each other: some checks remove what
// would be a leftover for the next case, and the last case finds the event folder gone because the
// one before had it removed. A new or moved case has to keep that chain.
TEST(AuditSpoolCleaner, RemovesOnlyTheEventsOwnFilesInsideTheSpool)
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).filePath(QStringLiteral("spool"));
    const QString id = eventId(1);
    const QString eventFolder = QDir(root).filePath(id);
    const QString outside = QDir(folder.path()).filePath(QStringLiteral("keep.png"));
    // Opening a file for writing does not create its folders, so these are made first.
    const auto makeFile = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    };
    const auto page = [&](const QString& original, const QString& thumbnail) {
        AuditPage p;
        p.originalPath = original;
        p.thumbnailPath = thumbnail;
        return p;
    };
    const QString original = QDir(eventFolder).filePath(QStringLiteral("page-0001-original.png"));
    const QString thumbnail = QDir(eventFolder).filePath(QStringLiteral("page-0001-thumbnail.jpg"));
    const QString link = QDir(eventFolder).filePath(QStringLiteral("page-0002-original.png"));

    // The closures refer to local variables of the test by reference. An empty message means that
    // the removal is expected to succeed.
    struct Case {
        const char* what;
        QString id;
        std::function<void()> prepare;
        QList<AuditPage> pages;
        QString message;
        std::function<void()> check;
    };
    // In the escape case the first .. leads from the event folder to the spool and the second to
    // the temporary folder, so the path names keep.png outside although its text begins with the
    // event folder.
    const Case cases[] = {
        {"braced id",
         QStringLiteral("{") + id + QStringLiteral("}"),
         [] {},
         {},
         QStringLiteral("拒绝清理无效的审计事件目录"),
         [] {}},
        {"null id",
         QStringLiteral("00000000-0000-0000-0000-000000000000"),
         [] {},
         {},
         QStringLiteral("拒绝清理无效的审计事件目录"),
         [] {}},
        {"path outside",
         id,
         [&] { makeFile(outside); },
         {page(outside, {})},
         QStringLiteral("审计证据文件删除失败，将稍后重试"),
         [&] { EXPECT_TRUE(QFileInfo::exists(outside)); }},
        {"escape by ..",
         id,
         [&] { makeFile(outside); },
         {page(QDir(eventFolder).filePath(QStringLiteral("../../keep.png")), {})},
         QStringLiteral("审计证据文件删除失败，将稍后重试"),
         [&] { EXPECT_TRUE(QFileInfo::exists(outside)); }},
        {"symbolic link",
         id,
         [&] {
             // The link lies inside the event folder under a proper page name, so its path alone
             // looks right; only its target is outside.
             makeFile(outside);
             QDir().mkpath(eventFolder);
             QFile::link(outside, link);
         },
         {page(link, {})},
         QStringLiteral("审计证据文件删除失败，将稍后重试"),
         [&] {
             EXPECT_TRUE(QFileInfo::exists(outside));
             // The refused link is still in the folder and would count as a leftover in the next
             // case.
             QFile::remove(link);
         }},
        {"extra file",
         id,
         [&] {
             makeFile(original);
             makeFile(thumbnail);
             makeFile(QDir(eventFolder).filePath(QStringLiteral("notes.txt")));
         },
         {page(original, thumbnail)},
         QStringLiteral("审计事件目录仍有残留文件，将稍后重试"),
         [&] {
             // The event's own files are removed even though the call fails: notes.txt keeps the
             // folder from being empty, and it is not deleted along with them.
             EXPECT_FALSE(QFileInfo::exists(original));
             EXPECT_FALSE(QFileInfo::exists(thumbnail));
             QFile::remove(QDir(eventFolder).filePath(QStringLiteral("notes.txt")));
         }},
        {"files already gone",
         id,
         [&] { QDir().mkpath(eventFolder); },
         {page(original, thumbnail)},
         QString(),
         [&] { EXPECT_FALSE(QFileInfo::exists(eventFolder)); }},
        {"folder already gone", id.toUpper(), [] {}, {page(original, {})}, QString(), [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        QString error;
        // The trailing /./ makes the root differ as text from the start of the page paths, so the
        // two have to be normalised before they are compared.
        EXPECT_EQ(removeAuditEventSpool(root + QStringLiteral("/./"), c.id, c.pages, &error), c.message.isEmpty());
        EXPECT_EQ(error, c.message);
        c.check();
    }
}

} // namespace
