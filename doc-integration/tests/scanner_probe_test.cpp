/*
 * Checks how replies of the scanner probe program are parsed and how ScannerProbeClient runs that
 * program. The parser tests feed JSON text from reply straight to parseScannerProbeReply, spoiling
 * it in one spot at a time. The client tests start a fake probe that is steered through
 * environment variables, which the child inherits, so they must be set before begin is called.
 * Results come back through the operationFinished signal, which needs a running event loop;
 * spinUntil waits for it.
 */
#include "doc-integration/scanner/scanner_probe_client.h"
#include "doc-integration/scanner/twain_scan_process.h"
#include "scanner_test_support.h"

#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using namespace scanner_test;

QByteArray reply(const char* operation, const char* extra = "")
{
    // A complete reply with one device. The number 7 among the sources and the string "600" among
    // the resolutions have the wrong JSON type; the parser is expected to skip such entries and
    // keep their neighbours, not to refuse the reply.
    return QByteArrayLiteral("{\"version\":2,\"operation\":\"") + operation
           + QByteArrayLiteral("\",\"ok\":true,\"error\":\"\",\"nativeErrorCode\":\"0x0\",\"devices\":[{\"backend\":"
                               "\"twain\",\"id\":\"src-1\",\"name\":\"Desk Feeder\",\"vendor\":\"Acme\",\"type\":"
                               "\"Scanner\"}],\"capabilities\":{\"sources\":[\"feeder\",7],\"dpiValues\":[300,\"600\","
                               "1200],\"probed\":true}")
           + extra + "}";
}

TEST(ScannerProbeReplyParsing, RepliesAreAcceptedOnlyInTheirExactForm)
{
    ScannerProbeReply parsed;
    QString error;
    ASSERT_TRUE(parseScannerProbeReply(reply("twain-enumerate"), TwainEnumerate, &parsed, &error));
    EXPECT_TRUE(parsed.ok);
    ASSERT_EQ(parsed.devices.size(), 1);
    EXPECT_EQ(parsed.devices[0].name, QStringLiteral("Desk Feeder"));
    EXPECT_EQ(parsed.capabilities.sources, QStringList{QStringLiteral("feeder")});
    EXPECT_EQ(parsed.capabilities.dpiValues, (QList<int>{300, 1200}));
    EXPECT_TRUE(parsed.capabilities.probed);

    // Most rows damage one field of a good reply. "[1]" is valid JSON but no object, hence the odd
    // message that no error occurred. A version written as a string, ok written as 1 and an error
    // code written as a number show that values of another type are not converted.
    const struct {
        QByteArray output;
        const char* message;
    } rows[] = {
        {QByteArray(), "helper output is empty or exceeds the 1 MB limit"},
        {"[1]", "invalid helper JSON: no error occurred"},
        {QByteArray(reply("twain-enumerate")).replace("\"version\":2", "\"version\":\"2\""),
         "unsupported helper protocol version"},
        {reply("wia-enumerate"), "unexpected helper operation"},
        {QByteArray(reply("twain-enumerate")).replace("\"ok\":true", "\"ok\":1"),
         "helper JSON is missing required fields"},
        {QByteArray(reply("twain-enumerate")).replace("\"0x0\"", "0"), "invalid native error code"},
        {QByteArray(reply("twain-enumerate")).replace("\"0x0\"", "\"\""), "invalid native error code"},
        {QByteArray(reply("twain-enumerate")).replace("\"id\":\"src-1\",", ""), "device entry has no backend or id"},
    };
    for (const auto& row : rows) {
        ScannerProbeReply untouched;
        // A marker that must survive: a refused reply leaves the caller's structure as it was,
        // without half of the new values.
        untouched.error = QStringLiteral("kept");
        EXPECT_FALSE(parseScannerProbeReply(row.output, TwainEnumerate, &untouched, &error)) << row.output.data();
        EXPECT_EQ(error, QString::fromLatin1(row.message)) << row.output.data();
        EXPECT_EQ(untouched.error, QStringLiteral("kept"));
    }
    // The code is hexadecimal with either case of the prefix, without a prefix, and with spaces
    // around it.
    for (const char* code : {"\"0X80210006\"", "\"80210006\"", "\" 0x80210006 \""}) {
        ASSERT_TRUE(parseScannerProbeReply(QByteArray(reply("twain-enumerate")).replace("\"0x0\"", code),
                                           TwainEnumerate, &parsed, &error));
        EXPECT_EQ(parsed.nativeErrorCode, 0x80210006u);
        // 0x80210006 does not fit a positive int; the cast gives -2145320954, and the lookup must
        // still recognise it.
        EXPECT_EQ(scannerAvailabilityFromNativeError(static_cast<int>(parsed.nativeErrorCode)), 3);
    }
}

class ScannerProbeClientTest : public ::testing::Test {
protected:
    // The variables belong to the process and would steer the probes of later tests. The one for
    // the pid folder is not in this list, so the test that sets it unsets it itself.
    void TearDown() override
    {
        for (const char* name : {"QUILLO_FAKE_PROBE_REPLY", "QUILLO_FAKE_PROBE_EXIT", "QUILLO_FAKE_PROBE_SLEEP_MS",
                                 "QUILLO_FAKE_PROBE_ARGS_FILE"}) {
            qunsetenv(name);
        }
    }

    // The slot in run fills this by position, so the order of the members has to match the order
    // of the values there.
    struct Outcome {
        ScannerProbeReply reply;
        bool timedOut = false;
        QString key;
    };

    // Starts one operation and waits for its signal. The result must arrive after begin has
    // returned, even when the program cannot be started, so a caller can finish its own
    // bookkeeping first.
    Outcome run(ScannerProbeClient& client, ScannerProbeOperation operation, const QString& device)
    {
        Outcome outcome;
        bool done = false;
        // Gone when this run ends: a client run twice would otherwise write
        // the second reply into the first run's finished frame.
        const QMetaObject::Connection connection = QObject::connect(
            &client, &ScannerProbeClient::operationFinished, &client,
            [&](quint64, const QString& key, const ScannerProbeReply& r, bool timedOut) {
                outcome = {r, timedOut, key};
                done = true;
            });
        client.begin(7, operation, QStringLiteral("key"), device);
        EXPECT_FALSE(done);
        EXPECT_TRUE(spinUntil([&] { return done; }));
        QObject::disconnect(connection);
        return outcome;
    }

    QTemporaryDir dir;
};

TEST_F(ScannerProbeClientTest, ArgumentsReachTheProbeAsTheyAre)
{
    // The operation in the reply has to be the one the client asks for, otherwise the client
    // refuses it.
    qputenv("QUILLO_FAKE_PROBE_REPLY", QFile::encodeName(writeFile(dir, "reply.json", reply("twain-capabilities"))));
    qputenv("QUILLO_FAKE_PROBE_ARGS_FILE", QFile::encodeName(dir.filePath(QStringLiteral("args"))));
    ScannerProbeClient client(nullptr, fakeProbe());
    // Shell syntax in a device id is data, never a command.
    const QString device = QStringLiteral("src\"; touch %1/pwned; echo '$(id)'").arg(dir.path());
    const Outcome outcome = run(client, TwainCapabilities, device);
    EXPECT_TRUE(outcome.reply.ok) << outcome.reply.error.toStdString();
    QFile args(dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n'),
              (QStringList{QStringLiteral("--operation"), QStringLiteral("twain-capabilities"),
                           QStringLiteral("--device-id"), device}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));

    // The reply file still says twain-capabilities, so this run's outcome is not looked at; the
    // arguments are what counts. An empty device id must leave out --device-id altogether, not
    // pass an empty value.
    run(client, TwainEnumerate, QString());
    // Closed and opened again to read from the start. The exact comparison also shows that the
    // fake writes the file anew on each run.
    args.close();
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("--operation\ntwain-enumerate"));
}

TEST_F(ScannerProbeClientTest, FailuresBecomeRepliesThatAreNotOk)
{
    qputenv("QUILLO_FAKE_PROBE_REPLY", QFile::encodeName(writeFile(dir, "reply.json", reply("twain-enumerate"))));
    ScannerProbeClient client(nullptr, fakeProbe(), 1500);
    // The reply on disk is a good one, so this shows that the exit code outweighs the output: its
    // device is not taken over.
    qputenv("QUILLO_FAKE_PROBE_EXIT", "2");
    Outcome outcome = run(client, TwainEnumerate, QString());
    EXPECT_EQ(outcome.reply.error, QStringLiteral("扫描仪检测程序异常退出（代码 2）"));
    EXPECT_TRUE(outcome.reply.devices.isEmpty());
    qunsetenv("QUILLO_FAKE_PROBE_EXIT");

    // The file answers for TWAIN while WIA was asked. The parser's text is passed on behind a
    // general sentence, and the failed reply carries the operation that was asked for.
    outcome = run(client, WiaEnumerate, QString());
    EXPECT_EQ(outcome.reply.error, QStringLiteral("扫描仪检测程序返回了无效数据：unexpected helper operation"));
    EXPECT_EQ(outcome.reply.operation, WiaEnumerate);

    // One byte more than 1 MiB. The spaces would fail as JSON too, but the size is what gets
    // reported.
    qputenv("QUILLO_FAKE_PROBE_REPLY",
            QFile::encodeName(writeFile(dir, "big.json", QByteArray(1'048'577, ' '))));
    outcome = run(client, TwainEnumerate, QString());
    EXPECT_EQ(outcome.reply.error, QStringLiteral("扫描仪检测程序输出超过 1 MB 限制"));
    EXPECT_FALSE(outcome.timedOut);

    // 5 seconds of sleep against the client's limit of 1.5, which the message repeats.
    qputenv("QUILLO_FAKE_PROBE_SLEEP_MS", "5000");
    outcome = run(client, TwainEnumerate, QString());
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_EQ(outcome.reply.error, QStringLiteral("扫描仪检测超时（1.5 秒）"));

    // Nothing can be started here, and the failure still arrives as a finished operation, so a
    // caller waiting for the signal is not left hanging. The rest of the message varies with the
    // system, so just its start is compared.
    ScannerProbeClient missing(nullptr, dir.filePath(QStringLiteral("no-such-probe")));
    outcome = run(missing, TwainEnumerate, QString());
    EXPECT_TRUE(outcome.reply.error.startsWith(QStringLiteral("无法启动扫描仪检测程序：")));
}

// The fake answers after about a second; the test watches past that, so a
// cancel that ended nothing would show as an answer or a live child.
TEST_F(ScannerProbeClientTest, CanceledRequestsEndTheirProbesAndReportNothing)
{
    QTemporaryDir pids;
    qputenv("QUILLO_FAKE_PROBE_SLEEP_MS", "1200");
    qputenv("QUILLO_FAKE_PROBE_PID_DIR", QFile::encodeName(pids.path()));
    ScannerProbeClient client(nullptr, fakeProbe());
    // Listens from before the first begin, so no signal can slip past uncounted.
    QSignalSpy finished(&client, &ScannerProbeClient::operationFinished);
    client.begin(1, WiaEnumerate, QStringLiteral("wia"), QString());
    client.begin(1, TwainEnumerate, QStringLiteral("twain"), QString());
    // The fake leaves one file per process, named by its pid. Waiting for both makes sure that the
    // cancel meets two running programs and not two that are still starting.
    ASSERT_TRUE(spinUntil([&] { return QDir(pids.path()).entryList(QDir::Files).size() == 2; }, 5000));
    client.cancel();
    // Ended and reaped well before the fake would have answered.
    const QStringList started = QDir(pids.path()).entryList(QDir::Files);
    // A process that has ended but was not waited for keeps its entry in /proc, so a vanished
    // entry proves that it was reaped too. The limit of 600 ms is half of the fake's 1200.
    EXPECT_TRUE(spinUntil([&] {
        return std::none_of(started.cbegin(), started.cend(),
                            [](const QString& pid) { return QFileInfo::exists(QStringLiteral("/proc/") + pid); });
    }, 600));
    // The condition is never true, so this simply runs the event loop for 1.5 seconds, past the
    // moment when a surviving fake would have answered.
    spinUntil([] { return false; }, 1500);
    qunsetenv("QUILLO_FAKE_PROBE_PID_DIR");
    EXPECT_EQ(finished.count(), 0);
}

} // namespace
