/*
 * Runs SingleInstanceCoordinator against real lock files and local sockets below a temporary
 * folder, with the primary and its clients living in the same process. A first start becomes
 * primary; a later one on the same directory hands over its paths in a length-prefixed JSON frame,
 * which the primary reports through activationRequested. The tests count that signal with a
 * QSignalSpy and process events through waitUntil until it arrives. Some cases write raw bytes to
 * the socket instead of using a client, and others hold the lock file by hand to imitate an
 * instance that does not answer.
 */
#include "doc-app/startup/single_instance_coordinator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLockFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using doc::app::SingleInstanceCoordinator;
using StartResult = SingleInstanceCoordinator::StartResult;

const QString kAppId = QStringLiteral("Quillo.QuilloTool");

// Builds the wire format independently of encodeActivateFrame, so the two can be compared. The
// length counts the JSON bytes only: "[1,2]" becomes 00 00 00 05 followed by its five characters.
QByteArray frameOf(const QByteArray& json)
{
    QByteArray prefix(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(json.size()), prefix.data());
    return prefix + json;
}

// QJsonObject keeps its keys sorted, so the compact text always has the order command, paths,
// version, whatever order they were inserted in.
QByteArray jsonOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A request the primary accepts. Most malformed cases start from it and spoil one field, so each
// one can be refused for that one reason only.
QJsonObject activate(const QJsonArray& paths)
{
    return {{QStringLiteral("version"), 1},
            {QStringLiteral("command"), QStringLiteral("activate")},
            {QStringLiteral("paths"), paths}};
}

// The condition is tested before the deadline, so a condition that already holds succeeds even
// with a timeout of 0, and one that came true during the last round of events still counts. Events
// have to be processed here because the sockets under test live on this very thread.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Each test gets its own root folder, so locks and sockets of one test cannot meet those of
// another.
class SingleInstanceTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() makes gtest skip the test body, so nothing runs against a folder
    // that does not exist.
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    // Only names the path and creates nothing. A test that places its own lock file there before
    // any start has to call mkpath() first.
    QString instanceDir(const QString& name = QStringLiteral("instance")) const { return root_.filePath(name); }

    std::unique_ptr<SingleInstanceCoordinator> startPrimary(const QString& dir)
    {
        // The check below is an EXPECT because gtest's fatal assertions cannot be used in a
        // function that returns a value; the caller gets the coordinator even if the start failed.
        // Handing out a unique_ptr lets a test end the primary with reset().
        auto primary = std::make_unique<SingleInstanceCoordinator>(dir, kAppId);
        QString error;
        EXPECT_EQ(primary->start({}, &error, 1000), StartResult::Primary) << error.toStdString();
        return primary;
    }

    // Sends raw bytes the way a misbehaving client would, piece by piece,
    // and reports whether the primary closed the connection.
    static bool sendRaw(const QString& server, const QList<QByteArray>& pieces)
    {
        QLocalSocket socket;
        socket.connectToServer(server);
        if (!socket.waitForConnected(1000)) {
            return false;
        }
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            socket.flush();
            // Each piece has to leave the socket, and the primary needs a chance to read it,
            // before the next is written. Otherwise the pieces could arrive joined and the split
            // would test nothing.
            waitUntil([&] { return socket.bytesToWrite() == 0; }, 1000);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // The client never disconnects by itself, so reaching the unconnected state means the
        // other end closed. A false result means either that or the connection did not happen in
        // time.
        return waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    }

    // Locals of a test body are destroyed before the fixture's members, so coordinators let go of
    // their lock and socket before this folder is deleted.
    QTemporaryDir root_;
};

TEST_F(SingleInstanceTest, FrameIsLengthPrefixedCompactJsonInKeyOrder)
{
    const QByteArray frame = SingleInstanceCoordinator::encodeActivateFrame({QStringLiteral("/tmp/a b.png")});
    const QByteArray json = R"({"command":"activate","paths":["/tmp/a b.png"],"version":1})";
    EXPECT_EQ(frame, frameOf(json));

    // The largest accepted sizes: 256 paths, or one path of 32768 characters. The next test goes
    // one past both limits. An empty result would mean the paths were refused.
    QStringList many;
    for (int i = 0; i < 256; ++i) {
        many << QStringLiteral("/p%1").arg(i);
    }
    EXPECT_FALSE(SingleInstanceCoordinator::encodeActivateFrame(many).isEmpty());
    EXPECT_FALSE(SingleInstanceCoordinator::encodeActivateFrame({QString(32768, QLatin1Char('x'))}).isEmpty());
    // An empty path list is a valid request, since a second start without files still has to reach
    // the primary.
    EXPECT_EQ(SingleInstanceCoordinator::encodeActivateFrame({}),
              frameOf(R"({"command":"activate","paths":[],"version":1})"));
}

TEST_F(SingleInstanceTest, PathsThatDoNotFitAFrameFailTheStart)
{
    QStringList tooMany;
    for (int i = 0; i < 257; ++i) {
        tooMany << QStringLiteral("/p%1").arg(i);
    }
    // One path too many, a path with an embedded U+0000, and a path one character too long. The
    // NUL is added as a QChar so that it really ends up inside the string.
    const QList<QStringList> cases = {
        tooMany,
        {QStringLiteral("/a"), QStringLiteral("/bad") + QChar(u'\0') + QStringLiteral("x")},
        {QString(32769, QLatin1Char('x'))},
    };
    for (const QStringList& paths : cases) {
        SingleInstanceCoordinator coordinator(instanceDir(), kAppId);
        QString error;
        EXPECT_EQ(coordinator.start(paths, &error, 200), StartResult::Failed);
        EXPECT_EQ(error, QStringLiteral("转交给已有实例的文件参数过多或过长"));
        // Checked while the refused coordinator is still alive, so the missing file shows that it
        // holds no lock and not merely that it cleaned up on destruction.
        EXPECT_FALSE(QFileInfo::exists(instanceDir() + QStringLiteral("/primary-instance.lock")));
    }
}

TEST_F(SingleInstanceTest, StartChecksItsInputsAndRunsOnce)
{
    QString error;
    SingleInstanceCoordinator noDirectory(QString(), kAppId);
    EXPECT_EQ(noDirectory.start({}, &error, 100), StartResult::Failed);
    EXPECT_EQ(error, QStringLiteral("系统没有提供可写的应用数据目录"));

    // An identifier of blanks only counts as empty.
    SingleInstanceCoordinator blankId(instanceDir(), QStringLiteral("  "));
    EXPECT_EQ(blankId.start({}, &error, 100), StartResult::Failed);
    EXPECT_EQ(error, QStringLiteral("应用标识不能为空"));

    SingleInstanceCoordinator twice(instanceDir(), kAppId);
    EXPECT_EQ(twice.start({}, &error, 100), StartResult::Primary);
    // The variable still held the message of the previous failure, so this also shows that a
    // successful start clears it.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(twice.start({}, &error, 100), StartResult::Failed);
    EXPECT_EQ(error, QStringLiteral("单实例协调器不能重复启动"));

    // A regular file stands where a parent folder is needed. Creating a directory below it fails
    // for every user, root included, which a test based on permissions could not promise.
    const QString blocked = root_.filePath(QStringLiteral("file"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SingleInstanceCoordinator underFile(blocked + QStringLiteral("/instance"), kAppId);
    EXPECT_EQ(underFile.start({}, &error, 100), StartResult::Failed);
    EXPECT_EQ(error, QStringLiteral("无法创建单实例状态目录：%1").arg(blocked + QStringLiteral("/instance")));
}

TEST_F(SingleInstanceTest, SocketLivesInAPrivateInstanceDirectory)
{
    auto primary = startPrimary(instanceDir());
    const QFileInfo socket(primary->serverName());
    EXPECT_EQ(socket.absolutePath(), instanceDir());
    EXPECT_TRUE(socket.fileName().startsWith(QStringLiteral("quillotool-")));
    // The prefix "quillotool-" has 11 characters and is followed by 24 more.
    EXPECT_EQ(socket.fileName().size(), 11 + 24);
    EXPECT_TRUE(socket.exists());
    // Masks out the owner's bits; every group and other bit has to be clear.
    EXPECT_EQ(QFileInfo(instanceDir()).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    // The socket file has to go at shutdown(), while the coordinator object still exists.
    primary->shutdown();
    EXPECT_FALSE(QFileInfo::exists(primary->serverName()));
}

TEST_F(SingleInstanceTest, SecondStartForwardsDeduplicatedPaths)
{
    auto primary = startPrimary(instanceDir());
    QSignalSpy spy(primary.get(), &SingleInstanceCoordinator::activationRequested);

    SingleInstanceCoordinator second(instanceDir(), kAppId);
    // Seeded with text so that the later isEmpty() check proves the start cleared it.
    QString error = QStringLiteral("stale");
    QElapsedTimer timer;
    timer.start();
    // Four arguments become two: the empty one and the second /a.png are dropped, and the order of
    // first appearance stays.
    EXPECT_EQ(second.start({QStringLiteral("/a.png"), QString(), QStringLiteral("/a.png"), QStringLiteral("/b.png")},
                           &error, 5000),
              StartResult::Forwarded);
    // The budget is 5000 ms, so finishing within 1000 shows that forwarding returns once it is
    // done and does not wait the budget out.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(error.isEmpty());

    ASSERT_TRUE(waitUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList({QStringLiteral("/a.png"), QStringLiteral("/b.png")}));

    SingleInstanceCoordinator empty(instanceDir(), kAppId);
    EXPECT_EQ(empty.start({}, &error, 5000), StartResult::Forwarded);
    ASSERT_TRUE(waitUntil([&] { return spy.count() == 2; }));
    EXPECT_TRUE(spy.at(1).at(0).toStringList().isEmpty());
}

TEST_F(SingleInstanceTest, FrameArrivingInPiecesIsHandledOnce)
{
    auto primary = startPrimary(instanceDir());
    QSignalSpy spy(primary.get(), &SingleInstanceCoordinator::activationRequested);
    const QByteArray frame = frameOf(jsonOf(activate({QStringLiteral("/x.pdf")})));
    // The first cut falls inside the 4-byte length prefix. The second piece carries the other two
    // prefix bytes and the first byte of the JSON, so neither part can be read in one go.
    EXPECT_TRUE(sendRaw(primary->serverName(), {frame.left(2), frame.mid(2, 3), frame.mid(5)}));
    ASSERT_TRUE(waitUntil([&] { return spy.count() >= 1; }));
    // Waiting stopped at the first signal; this extra round gives a wrongly repeated one the time
    // to show up before the exact count is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("/x.pdf")});
}

// Every malformed frame only closes its own connection; the primary goes on
// serving the next one.
TEST_F(SingleInstanceTest, MalformedFramesAreDroppedAndThePrimaryKeepsServing)
{
    auto primary = startPrimary(instanceDir());
    QSignalSpy spy(primary.get(), &SingleInstanceCoordinator::activationRequested);

    QJsonArray tooMany;
    for (int i = 0; i < 257; ++i) {
        tooMany.append(QStringLiteral("/p%1").arg(i));
    }
    // The length is one byte above 1 MiB and no body follows, so the primary has to refuse it on
    // the prefix alone instead of waiting for the rest.
    QByteArray oversized(4, Qt::Uninitialized);
    qToBigEndian<quint32>(1048577, oversized.data());
    QJsonObject version2 = activate({QStringLiteral("/v.png")});
    version2.insert(QStringLiteral("version"), 2);
    // Converting 1.5 to an integer would give 1, so this case catches a version check that
    // truncates.
    QJsonObject fractional = activate({QStringLiteral("/v.png")});
    fractional.insert(QStringLiteral("version"), 1.5);
    QJsonObject open = activate({QStringLiteral("/v.png")});
    open.insert(QStringLiteral("command"), QStringLiteral("open"));
    QJsonObject noPaths = activate({});
    noPaths.remove(QStringLiteral("paths"));
    QJsonObject pathsText = activate({});
    pathsText.insert(QStringLiteral("paths"), QStringLiteral("/v.png"));

    const QList<std::pair<const char*, QByteArray>> cases = {
        {"length 0", QByteArray(4, '\0')},
        {"length over 1 MiB", oversized},
        {"version 2", frameOf(jsonOf(version2))},
        {"version 1.5", frameOf(jsonOf(fractional))},
        {"command open", frameOf(jsonOf(open))},
        {"no paths", frameOf(jsonOf(noPaths))},
        {"paths not an array", frameOf(jsonOf(pathsText))},
        {"non-string path", frameOf(jsonOf(activate({QStringLiteral("/v.png"), 7})))},
        {"257 paths", frameOf(jsonOf(activate(tooMany)))},
        {"U+0000 in a path", frameOf(R"({"command":"activate","paths":["/a\u0000b"],"version":1})")},
        {"path too long", frameOf(jsonOf(activate({QString(32769, QLatin1Char('p'))})))},
        {"not JSON", frameOf("{\"command\":")},
        {"JSON array", frameOf("[1,2]")},
    };
    for (const auto& [label, bytes] : cases) {
        EXPECT_TRUE(sendRaw(primary->serverName(), {bytes})) << label;
        EXPECT_EQ(spy.count(), 0) << label;
    }

    SingleInstanceCoordinator good(instanceDir(), kAppId);
    QString error;
    EXPECT_EQ(good.start({QStringLiteral("/ok.png")}, &error, 2000), StartResult::Forwarded);
    ASSERT_TRUE(waitUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("/ok.png")});
}

TEST_F(SingleInstanceTest, HeldLockWithoutServerFailsAfterTheBudget)
{
    QDir().mkpath(instanceDir());
    QLockFile held(instanceDir() + QStringLiteral("/primary-instance.lock"));
    // A stale time of 0 means the lock is never judged stale by its age, so the coordinator cannot
    // take it over that way.
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));

    SingleInstanceCoordinator late(instanceDir(), kAppId);
    QString error;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(late.start({QStringLiteral("/a.png")}, &error, 300), StartResult::Failed);
    // The lower bound shows that the start kept trying for its whole 300 ms; the upper one leaves
    // room for a slow machine but not for an endless wait.
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_EQ(error, QStringLiteral("已有实例正在启动或退出，无法将请求转交给它，请稍后重试"));
}

// Between shutdown and destruction the lock stays held: a new start can
// neither become primary nor reach anyone.
TEST_F(SingleInstanceTest, PrimaryInItsExitSequenceTurnsStartsAwayThenReleases)
{
    auto primary = startPrimary(instanceDir());
    primary->shutdown();

    QString error;
    SingleInstanceCoordinator during(instanceDir(), kAppId);
    EXPECT_EQ(during.start({}, &error, 200), StartResult::Failed);
    EXPECT_EQ(error, QStringLiteral("已有实例正在启动或退出，无法将请求转交给它，请稍后重试"));

    // Destruction is what releases the lock and removes its file, after which the same directory
    // accepts a new primary.
    primary.reset();
    EXPECT_FALSE(QFileInfo::exists(instanceDir() + QStringLiteral("/primary-instance.lock")));
    SingleInstanceCoordinator after(instanceDir(), kAppId);
    EXPECT_EQ(after.start({}, &error, 200), StartResult::Primary);
}

TEST_F(SingleInstanceTest, DifferentInstanceDirectoriesAreIndependentPrimaries)
{
    auto first = startPrimary(instanceDir(QStringLiteral("one")));
    auto second = startPrimary(instanceDir(QStringLiteral("two")));
    // The identifier is the same and only the directory differs, so the file name must depend on
    // the directory. The pair below keeps the directory and changes the identifier, and compares
    // names without starting either one.
    EXPECT_NE(QFileInfo(first->serverName()).fileName(), QFileInfo(second->serverName()).fileName());

    SingleInstanceCoordinator otherId(instanceDir(QStringLiteral("three")), QStringLiteral("Other.App"));
    SingleInstanceCoordinator sameDir(instanceDir(QStringLiteral("three")), kAppId);
    EXPECT_NE(otherId.serverName(), sameDir.serverName());
}

// A home folder so deep that the socket path would not fit still works, with
// the socket in the user's private runtime folder.
TEST_F(SingleInstanceTest, DeepInstanceDirectoryStillGetsAUsableSocket)
{
    // The part below the root alone has 60 + 1 + 40 + 9 = 110 characters, already beyond the 106
    // bytes allowed further down.
    const QString deep = root_.filePath(QString(60, QLatin1Char('d')) + QStringLiteral("/")
                                        + QString(40, QLatin1Char('e')) + QStringLiteral("/instance"));
    auto primary = startPrimary(deep);
    EXPECT_LE(primary->serverName().toUtf8().size(), 106);
    EXPECT_FALSE(primary->serverName().startsWith(deep));
    QSignalSpy spy(primary.get(), &SingleInstanceCoordinator::activationRequested);

    // Knows only the directory and the identifier, so it has to arrive at the same fallback
    // endpoint as the primary by itself.
    SingleInstanceCoordinator second(deep, kAppId);
    QString error;
    EXPECT_EQ(second.start({QStringLiteral("/deep.png")}, &error, 2000), StartResult::Forwarded) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return spy.count() == 1; }));
}

// An endpoint that some other account put in place is never written to.
TEST_F(SingleInstanceTest, EndpointOwnedBySomeoneElseIsNotTrusted)
{
    // Only a privileged process may give a file to another account, so without root the situation
    // cannot be set up.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to hand a socket to another account";
    }
    QDir().mkpath(instanceDir());
    // With the lock taken, the coordinator cannot become primary and has to turn to the endpoint
    // instead.
    QLockFile held(instanceDir() + QStringLiteral("/primary-instance.lock"));
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    // Created before the listener because the endpoint's name is known without a start, and the
    // impostor needs that name.
    SingleInstanceCoordinator probe(instanceDir(), kAppId);
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(probe.serverName()));
    ASSERT_EQ(::chown(QFile::encodeName(probe.serverName()).constData(), 4242, 4242), 0);

    QString error;
    EXPECT_EQ(probe.start({QStringLiteral("/secret.png")}, &error, 200), StartResult::Failed);
    // Lets the listener notice any connection that was made. None pending means the coordinator
    // did not even connect, let alone send its paths.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(impostor.hasPendingConnections());
}

} // namespace
