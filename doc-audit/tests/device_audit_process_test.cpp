/*
 * Starts this test program again as a child process and checks, from the server's records and the
 * child's queue database, that audit events arrive once. An environment variable gives the child
 * its role: static initialisation then registers the workstation test, and a gtest filter selects
 * it. The processes meet over HTTP and in a sandbox folder, whose queue file the parent reads
 * while the child writes it. That folder survives a kill, so the next child finds the binding,
 * events and staged files of the last one. While waiting, the parent must keep its event loop
 * running, or its server answers nothing.
 */
#include "doc-audit/device_audit_manager.h"
#include "doc-audit/tests/audit_test_support.h"
#include "doc-audit/tests/fake_device_server.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace doc::audit;
using namespace audit_test;

// A bound workstation's audit trail across a server outage and a killed
// program: the test process plays the device-management server, and a
// second process of this same test program plays the workstation, once to
// bind and record and once more after it was killed.

namespace {

// Twenty events of three pages make 60 page uploads. The scale of 0.1 shortens the first retry
// delay from 5 s to 500 ms and the longest from an hour to six minutes.
constexpr int kEvents = 20;
constexpr int kPagesPerEvent = 3;
constexpr int kStepMs = 20;
constexpr double kRetryScale = 0.1;

// Neighbouring pages of an event lie 101 degrees of hue apart, so swapped pages show. Event 4,
// page 3 gives 148 + 303 = 451, which wraps to 91.
QColor pageColor(int event, int page)
{
    return QColor::fromHsv((event * 37 + page * 101) % 360, 180, 160);
}

QImage pageImage(int event, int page)
{
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The rectangle covers the point (120, 160), where the parent later samples the colour, and
    // the text above it stays clear of that point.
    painter.fillRect(QRect(40, 60, 160, 200), pageColor(event, page));
    painter.drawText(QRect(0, 0, 240, 40), Qt::AlignCenter, QStringLiteral("%1 / %2").arg(event).arg(page));
    return image;
}

// Flushed line by line: output to a file is buffered, and a killed process would take the
// unwritten lines with it.
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The workstation: binds when it has to, records the events when asked,
// then uploads until it is killed. As "exit" it is the program's own
// process-wide manager, records one event and ends the usual way.
class WorkstationProcess : public ::testing::Test
{
    // The body is overridden by hand because a TEST macro would register the test in the parent as
    // well. In the record and resume modes it ends in an event loop that only the kill breaks off;
    // in exit mode it returns.
    void TestBody() override
    {
        const QString mode = qEnvironmentVariable("QUILLO_AUDIT_CHILD");
        // Stays empty in exit mode, where the static instance is used instead. That one is given
        // neither the test's device code nor its shortened timing.
        std::unique_ptr<DeviceAuditManager> own;
        if (mode != QLatin1String("exit")) {
            own = std::make_unique<DeviceAuditManager>([] { return QString::fromLatin1(kDeviceCode); });
            own->setUploaderTiming(kStepMs, kRetryScale);
        }
        DeviceAuditManager& manager = own ? *own : DeviceAuditManager::instance();
        manager.initialize();
        QObject::connect(&manager, &DeviceAuditManager::statusChanged, [&manager] {
            say(QStringLiteral("status %1 %2").arg(manager.state()).arg(manager.statusMessage()));
        });
        const QString server = qEnvironmentVariable("QUILLO_AUDIT_SERVER");
        // The binding is kept in the sandbox, so a resumed workstation finds itself bound and
        // skips the enrolment.
        if (!manager.isBound()) {
            QSignalSpy finished(&manager, &DeviceAuditManager::enrollmentFinished);
            // Has to come before bindDevice, because the fake server is reached over plain HTTP.
            manager.allowPlainHttpOnce(manager.plainHttpPasswordTargets(server));
            QString error;
            // A true result only means that the enrolment has begun. Its outcome comes later with
            // enrollmentFinished, whose first argument tells success, so the spy is set up
            // beforehand.
            ASSERT_TRUE(manager.bindDevice(server, QStringLiteral("审计测试机"), QStringLiteral("secret-88"), &error))
                << error.toStdString();
            ASSERT_TRUE(finished.wait(20000));
            ASSERT_TRUE(finished.at(0).at(0).toBool());
        }
        // The resume mode records nothing and works off what the killed run left in the queue.
        const int events = mode == QLatin1String("record") ? kEvents : mode == QLatin1String("exit") ? 1 : 0;
        // Counts from 0, as the parent does when it looks up the events by id and compares their
        // colours.
        for (int n = 0; n < events; ++n) {
            AuditEvent event = sampleEvent(n);
            event.physicalPageCount = kPagesPerEvent;
            QList<AuditPageImage> pages;
            for (int p = 1; p <= kPagesPerEvent; ++p) {
                pages.append({pageImage(n, p), 200, {}, {}});
            }
            QString error;
            ASSERT_TRUE(manager.submitEvent(event, pages, &error)) << error.toStdString();
        }
        say(QStringLiteral("running"));
        if (mode == QLatin1String("exit")) {
            // Ends once the event is uploaded and its spool cleaned.
            RawDatabase queue(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                  .filePath(QStringLiteral("device-management/audit-queue.db")));
            // The wait also keeps the event loop running, without which the upload would not move
            // on.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return queue.value(QStringLiteral("SELECT count(*) FROM audit_event WHERE spool_cleaned_at IS NOT "
                                                      "NULL"))
                               .toInt()
                           == 1;
                },
                20000));
            // Returning lets the program end through main and destroy its static objects, which is
            // what the exit test is about.
            return;
        }
        QEventLoop().exec();
    }
};

// Runs during static initialisation, because RegisterTest has to be called before the tests are
// run. Without the variable nothing is registered, so an ordinary run does not contain the
// workstation. The returned true merely gives the constant a value.
const bool workstationRegistered = [] {
    if (std::getenv("QUILLO_AUDIT_CHILD")) {
        ::testing::RegisterTest("WorkstationProcess", "Run", nullptr, nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new WorkstationProcess; });
    }
    return true;
}();

class DeviceAuditProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sandbox.isValid());
        for (const char* name : {"config", "data", "cache", "runtime", "home", "tmp"}) {
            const QString path = sandbox.filePath(QString::fromLatin1(name));
            QDir().mkpath(path);
            // Qt expects the XDG runtime directory to be open to its owner alone; the other
            // folders get the same permissions.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    void TearDown() override
    {
        // A child left over from a failed test would go on writing into the sandbox while it is
        // being deleted.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        // The child writes to a log in the sandbox, which is deleted after the test, so on failure
        // the log's last 20,000 bytes are copied to stderr first.
        if (HasFailure()) {
            QFile log(sandbox.filePath(QStringLiteral("workstation.log")));
            if (log.open(QIODevice::ReadOnly)) {
                std::fputs(log.readAll().right(20000).constData(), stderr);
            }
        }
    }

    // Both runs get the same folders, so the second finds the data of the first, and the child
    // keeps away from the real user's settings. Environment and output file take effect at the
    // next start and therefore have to be set before it.
    void startWorkstation(const char* mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLO_TEST_KEEP_XDG"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), sandbox.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sandbox.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("HOME"), sandbox.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("TMPDIR"), sandbox.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILLO_AUDIT_CHILD"), QString::fromLatin1(mode));
        env.insert(QStringLiteral("QUILLO_AUDIT_SERVER"), serverUrl.isEmpty() ? server.url() : serverUrl);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Appending puts the output of a second run after that of the first.
        child.setStandardOutputFile(sandbox.filePath(QStringLiteral("workstation.log")), QIODevice::Append);
        // Without the filter the child would run the process tests too and start children of its
        // own.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WorkstationProcess.*")});
        ASSERT_TRUE(child.waitForStarted(10000));
    }

    // Kills the workstation the hard way: no clean-up of any kind runs.
    void killWorkstation()
    {
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        // QProcess reports a killed process as crashed; a normal exit here would mean that the
        // child had ended by itself.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    // The child gets the same path from AppLocalDataLocation, which Qt builds from XDG_DATA_HOME
    // and the organisation and application names.
    QString queuePath() const
    {
        return sandbox.filePath(QStringLiteral("data/Quillo/QuilloTool/device-management/audit-queue.db"));
    }

    // Serves requests while waiting; the workstation must stay alive.
    bool serveUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // The condition is asked before the clock and the child's state, so one that has just been
        // met still counts when the child has ended or the time is up.
        while (!done()) {
            if (clock.elapsed() > timeoutMs || child.state() == QProcess::NotRunning) {
                return false;
            }
            QTest::qWait(10);
        }
        return true;
    }

    // Takes a raw SQL condition; "1" counts all events. Until the child has created the file the
    // answer is 0, because opening it from here would create an empty database in its place.
    int queued(const QString& where)
    {
        if (!QFileInfo::exists(queuePath())) {
            return 0;
        }
        RawDatabase db(queuePath());
        return db.value(QStringLiteral("SELECT count(*) FROM audit_event WHERE ") + where).toInt();
    }

    // Declared before the child, so it is destroyed after it.
    QTemporaryDir sandbox;
    FakeDeviceServer server{kDeviceCode};
    QString serverUrl;
    QProcess child;
};

TEST_F(DeviceAuditProcessTest, EveryEventArrivesOnceAcrossAnOutageAndAKill)
{
    // First run: bind, record twenty events of three pages, upload. The
    // server holds its answers until all are queued, then goes down right
    // after it has stored the second page of its fourth event.
    server.holdEvents = true;
    QString interrupted;
    // Returning true takes the server down. Three completions and a second page pick the fourth
    // event, and the check on interrupted keeps the outage from happening twice.
    server.goDownAfterPage = [&](const QString& id, int pageNo) {
        if (pageNo == 2 && server.completeCount() >= 3 && interrupted.isEmpty()) {
            interrupted = id;
            return true;
        }
        return false;
    };
    startWorkstation("record");
    ASSERT_TRUE(serveUntil([&] { return queued(QStringLiteral("1")) == kEvents; }, 60000));
    server.holdEvents = false;
    ASSERT_TRUE(serveUntil([&] { return !server.stub.isUp(); }, 60000));
    // Waits for more failures than the interrupted event alone can give, so that the back-off
    // check below has several rows to look at.
    ASSERT_TRUE(serveUntil([&] { return queued(QStringLiteral("retry_count>0")) >= 3; }, 30000));
    killWorkstation();

    // What the killed program left: nothing complete was lost, and every
    // failure waits by the back-off of the attempts before it.
    QHash<QString, QDateTime> dueAfterKill;
    {
        // The scope closes this connection before the second workstation opens the database.
        RawDatabase db(queuePath());
        for (const QVariantList& row : db.rows(QStringLiteral("SELECT client_event_id, next_attempt_at FROM "
                                                              "audit_event WHERE state='RETRY_WAIT'"),
                                               2)) {
            dueAfterKill.insert(row[0].toString(), parseAuditTime(row[1].toString()));
        }
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM audit_event WHERE state='COMPLETE'")).toInt(), 3);
        const auto waits = db.rows(QStringLiteral("SELECT retry_count, next_attempt_at, updated_at FROM audit_event "
                                                  "WHERE state='RETRY_WAIT'"),
                                   3);
        ASSERT_GE(waits.size(), 3);
        const int base[] = {5, 30, 120, 600, 3600};
        for (const QVariantList& row : waits) {
            // The row was last updated when the failure was written, so the difference is the
            // delay itself. A retry_count of 1 picks 5 s: 1000 * 0.1 * 5 = 500 ms, accepted from
            // 380 to 620 ms with the jitter and 20 ms of slack.
            const qint64 waited = parseAuditTime(row[2].toString()).msecsTo(parseAuditTime(row[1].toString()));
            const double expected = 1000.0 * kRetryScale * base[std::min(4, row[0].toInt() - 1)];
            EXPECT_GE(waited, 0.8 * expected - 20) << row[0].toInt();
            EXPECT_LE(waited, 1.2 * expected + 20) << row[0].toInt();
        }
        // The counts agree only if page 3 is not marked as uploaded. The number itself is left
        // open, because the answer to page 2 may not have reached the workstation before the
        // server went down.
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM audit_page WHERE uploaded=1 AND client_event_id=?"),
                           {interrupted})
                      .toInt(),
                  db.value(QStringLiteral("SELECT count(*) FROM audit_page WHERE uploaded=1 AND client_event_id=? AND "
                                          "page_no<=2"),
                           {interrupted})
                      .toInt());
    }
    ASSERT_FALSE(interrupted.isEmpty());
    EXPECT_EQ(server.events.value(interrupted).pages.keys(), (QList<int>{1, 2}));
    const QDateTime restartedAt = QDateTime::currentDateTimeUtc();

    // Second run after the restart, against a server that first answers an
    // error, then drops a connection, then answers slowly.
    server.run = 2;
    server.faults = {{FakeDeviceServer::Fault::Error503, {}, {}},
                     {FakeDeviceServer::Fault::Drop, {}, {}},
                     {FakeDeviceServer::Fault::Slow, {}, {}}};
    ASSERT_TRUE(server.stub.comeBack());
    startWorkstation("resume");
    ASSERT_TRUE(serveUntil([&] { return server.completeCount() == kEvents; }, 60000));
    ASSERT_TRUE(serveUntil([&] { return queued(QStringLiteral("spool_cleaned_at IS NOT NULL")) == kEvents; }, 10000));
    killWorkstation();

    // Server side: each event once, each page once, nothing twice.
    EXPECT_EQ(server.events.size(), kEvents);
    EXPECT_EQ(server.completeCount(), kEvents);
    EXPECT_EQ(server.pageStoredTwice, 0);
    EXPECT_EQ(server.completedTwice, 0);
    EXPECT_EQ(server.badDigests, 0);
    EXPECT_EQ(server.wrongDeviceCode, 0);
    int pagesReceived = 0;
    for (const ReceivedRequest& request : server.stub.requests) {
        pagesReceived += request.path.contains("/pages/") && request.method == "PUT" ? 1 : 0;
    }
    // A page request that met the error or the dropped connection has to be sent again and is
    // therefore taken off the count. If one of them hit a page, 61 requests less 1 give the
    // expected 60. The slow answer is still an answer and is not subtracted.
    const int faultedPages = static_cast<int>(
        std::count_if(server.faultsHit.cbegin(), server.faultsHit.cend(), [](const FakeDeviceServer::Fault& f) {
            return f.kind != FakeDeviceServer::Fault::Slow && f.hitPath.contains("/pages/");
        }));
    EXPECT_EQ(pagesReceived - faultedPages, kEvents * kPagesPerEvent);
    for (int n = 0; n < kEvents; ++n) {
        SCOPED_TRACE(n);
        const FakeDeviceServer::Event event = server.events.value(eventId(n));
        EXPECT_EQ(event.json.value(QStringLiteral("pageCount")).toInt(), kPagesPerEvent);
        ASSERT_EQ(event.pages.size(), kPagesPerEvent);
        for (int p = 1; p <= kPagesPerEvent; ++p) {
            const QImage original = QImage::fromData(event.pages.value(p).parts.value("original").body);
            ASSERT_EQ(original.size(), QSize(240, 320));
            // PNG is lossless, so the colour has to match exactly. The thumbnail is checked by
            // size alone: 240 x 320 enlarged 3.75 times is 900 x 1200.
            EXPECT_EQ(original.pixel(120, 160), pageColor(n, p).rgb());
            EXPECT_EQ(QImage::fromData(event.pages.value(p).parts.value("thumbnail").body).size(), QSize(900, 1200));
        }
    }
    // Resumed per page: the interrupted event's first two pages came before
    // the kill, only its third after the restart.
    const auto& resumed = server.events.value(interrupted).pages;
    EXPECT_EQ(resumed.value(1).storedInRun, 1);
    EXPECT_EQ(resumed.value(2).storedInRun, 1);
    EXPECT_EQ(resumed.value(3).storedInRun, 2);

    // Back-off across the kill: an event that failed before it was not
    // tried again before its time.
    const auto firstUpsertAfter = [&](const QString& id, const QDateTime& after) {
        // An invalid time means that there was no such upsert, and both callers assert against it.
        for (const QDateTime& time : server.events.value(id).upsertTimes) {
            if (time > after) {
                return time;
            }
        }
        return QDateTime();
    };
    // A negative difference would mean that the restarted program ignored the due time stored
    // before the kill.
    for (auto it = dueAfterKill.cbegin(); it != dueAfterKill.cend(); ++it) {
        const QDateTime retried = firstUpsertAfter(it.key(), restartedAt);
        ASSERT_TRUE(retried.isValid());
        EXPECT_GE(it.value().msecsTo(retried), 0) << it.key().toStdString();
    }
    // And between the new failures: never sooner than the shortest delay.
    ASSERT_EQ(server.faultsHit.size(), 3);
    for (const FakeDeviceServer::Fault& fault : server.faultsHit) {
        // A slow answer is no failure, so no retry follows it.
        if (fault.kind == FakeDeviceServer::Fault::Slow) {
            continue;
        }
        const QDateTime retried = firstUpsertAfter(FakeDeviceServer::eventIdOf(fault.hitPath), fault.hitAt);
        ASSERT_TRUE(retried.isValid());
        // The shortest first delay is 0.8 * 1000 * 0.1 * 5 = 400 ms.
        EXPECT_GE(fault.hitAt.msecsTo(retried), 0.8 * 1000 * kRetryScale * 5);
    }
    EXPECT_EQ(queued(QStringLiteral("state!='COMPLETE'")), 0);
    EXPECT_TRUE(QDir(sandbox.filePath(QStringLiteral("data/Quillo/QuilloTool/device-management/spool")))
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                    .isEmpty());
}

// The server has recorded an event's completion, and the workstation is
// killed while its answer is still on the way: after the restart the
// workstation asks the server, which holds it, and completes the event
// without a second completion.
TEST_F(DeviceAuditProcessTest, ACompletionRecordedBeforeAKillIsNotSentAgain)
{
    QString held;
    // Holding the answers from within the fifth completion leaves that event complete on the
    // server and unconfirmed on the workstation. The variable held also tells the test below that
    // the moment has come.
    server.completed = [&](const QString& id) {
        if (held.isEmpty() && server.completeCount() == 5) {
            held = id;
            server.holdEvents = true;
        }
    };
    startWorkstation("record");
    // All twenty events must be in the queue before the kill, since the resumed run records none.
    ASSERT_TRUE(serveUntil([&] { return !held.isEmpty() && queued(QStringLiteral("1")) == kEvents; }, 60000));
    // Long enough for the workstation to be waiting on the answer.
    ASSERT_FALSE(serveUntil([] { return false; }, 200));
    killWorkstation();
    // The server counts five completions, but the workstation has seen the answer to only four.
    EXPECT_EQ(queued(QStringLiteral("state='COMPLETE'")), 4);

    // Released before the restart, or the state query would be left without an answer too.
    server.holdEvents = false;
    startWorkstation("resume");
    ASSERT_TRUE(serveUntil(
        [&] { return queued(QStringLiteral("state='COMPLETE' AND spool_cleaned_at IS NOT NULL")) == kEvents; }, 60000));
    killWorkstation();

    // The request log spans both runs, so five completions before the kill and fifteen after it
    // make up the twenty. Only the event whose completion went unanswered is asked about; the
    // others left over take the ordinary way.
    int completions = 0;
    int stateQueries = 0;
    for (const ReceivedRequest& request : server.stub.requests) {
        completions += request.method == "POST" && request.path.endsWith("/complete") ? 1 : 0;
        stateQueries += request.method == "GET" && request.path.contains("/events/") ? 1 : 0;
    }
    std::printf("[kill in the completion window] events sent %lld, completions counted %d, completedTwice %d, "
                "state queries %d\n",
                static_cast<long long>(server.events.size()), completions, server.completedTwice, stateQueries);
    EXPECT_EQ(server.events.size(), kEvents);
    EXPECT_EQ(server.completeCount(), kEvents);
    EXPECT_EQ(completions, kEvents);
    EXPECT_EQ(server.completedTwice, 0);
    EXPECT_EQ(stateQueries, 1);
    EXPECT_EQ(queued(QStringLiteral("state!='COMPLETE'")), 0);
    EXPECT_TRUE(QDir(sandbox.filePath(QStringLiteral("data/Quillo/QuilloTool/device-management/spool")))
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                    .isEmpty());
}

// Once the audit queue was open, the program crashed on its way out: the
// manager is a function-local static, and Qt's SQL connection registry is
// destroyed before it.
TEST_F(DeviceAuditProcessTest, AProgramWithAnOpenQueueEndsCleanly)
{
    const QByteArray code = machineDeviceCode().toLatin1();
    if (code.isEmpty()) {
        GTEST_SKIP() << "this machine has no machine id for a device code";
    }
    // In exit mode the child uses the machine's own device code, while the fixture's server
    // expects kDeviceCode. A second server with the right code takes its place, and serverUrl
    // directs the child to it.
    FakeDeviceServer machineServer(code);
    serverUrl = machineServer.url();
    startWorkstation("exit");
    ASSERT_TRUE(serveUntil([&] { return machineServer.completeCount() == 1; }, 30000));
    QElapsedTimer clock;
    clock.start();
    // serveUntil does not fit here, because it treats an ended child as a failure.
    while (child.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        QTest::qWait(20);
    }
    ASSERT_EQ(child.state(), QProcess::NotRunning);
    // A crash during static destruction comes after the child's test has passed, so the exit
    // status is where it shows. The exit code of 0 also confirms that the child's own assertions
    // held.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace
