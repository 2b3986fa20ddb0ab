/*
 * Checks how CacheUsageRegistry lets several running instances share one cache root and lets the
 * last of them delete the data. Each registration is a lock file in .cache-users that goes away
 * with its registry object, and a separate maintenance lock guards work on these registrations.
 * Clean-up needs the caller's own registration, a free maintenance lock and no other live user; a
 * full run calls the before callback, removes the two data directories and calls the after
 * callback. Several registries on one root stand for separate instances, and ended processes
 * supply dead registrations.
 */
#include "doc-app/startup/cache_usage_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class CacheUsageRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        // Just the path is set. The registry has to create the directory itself, and a test can
        // put a plain file there instead.
        root_ = temp_.filePath(QStringLiteral("edit-workspace"));
    }

    QString path(const QString& relative) const { return QDir(root_).filePath(relative); }

    // Nests a file in each data directory, so deletion has to be recursive. A failed ASSERT
    // returns from this helper alone; the calling test goes on.
    void fillDataDirectories() const
    {
        for (const char* file : {"assets/ab/cd.png", "capture-sessions/s1/manifest.json"}) {
            const QString target = path(QString::fromLatin1(file));
            QDir().mkpath(QFileInfo(target).path());
            QFile out(target);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("data");
        }
    }

    // Counts lock files, not live owners: one left by an ended process is listed too.
    QStringList registrations() const
    {
        return QDir(path(QStringLiteral(".cache-users"))).entryList({QStringLiteral("*.lock")}, QDir::Files);
    }

    // Records the order in which the callbacks run. The returned functions hold a pointer to this
    // object, so it must outlive the clean-up call.
    struct Calls {
        QStringList order;
        std::function<void()> after()
        {
            return [this] { order << QStringLiteral("after"); };
        }
        std::function<void()> before()
        {
            return [this] { order << QStringLiteral("before"); };
        }
    };

    QTemporaryDir temp_;
    QString root_;
};

TEST_F(CacheUsageRegistryTest, RegisteringTwiceKeepsOneRegistration)
{
    CacheUsageRegistry registry(root_);
    EXPECT_EQ(registry.maintenanceLockPath(), path(QStringLiteral(".cache-maintenance.lock")));
    QString error = QStringLiteral("untouched");
    ASSERT_TRUE(registry.registerCacheUser(&error));
    ASSERT_TRUE(registry.registerCacheUser(&error));
    // Successful registration leaves the error text alone, whereas a successful clean-up empties
    // it.
    EXPECT_EQ(error, QStringLiteral("untouched"));

    const QStringList files = registrations();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.lock$"))
            .match(files.first())
            .hasMatch())
        << files.first().toStdString();
    // The maintenance lock is held just during the call; kept longer, it would make other
    // instances' clean-ups refuse.
    EXPECT_FALSE(QFileInfo::exists(registry.maintenanceLockPath()));
}

TEST_F(CacheUsageRegistryTest, DestructionRemovesTheRegistration)
{
    {
        // The inner scope destroys the registry while the root still exists, so the effect of its
        // destructor can be seen.
        CacheUsageRegistry registry(root_);
        ASSERT_TRUE(registry.registerCacheUser(nullptr));
        EXPECT_EQ(registrations().size(), 1);
    }
    EXPECT_TRUE(registrations().isEmpty());
}

TEST_F(CacheUsageRegistryTest, LastUserDeletesBothDataDirectoriesOnly)
{
    CacheUsageRegistry registry(root_);
    ASSERT_TRUE(registry.registerCacheUser(nullptr));
    fillDataDirectories();
    QFile keep(path(QStringLiteral("other.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    Calls calls;
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(registry.cleanupCacheIfLastUser(&error, calls.after(), calls.before())) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(calls.order, QStringList({QStringLiteral("before"), QStringLiteral("after")}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("assets"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("capture-sessions"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("other.txt"))));
    // Clean-up does not unregister: the caller's own lock file stays in place.
    EXPECT_EQ(registrations().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(registry.maintenanceLockPath()));
}

TEST_F(CacheUsageRegistryTest, NothingToDeleteStillSucceedsWithBothCallbacks)
{
    CacheUsageRegistry registry(root_);
    ASSERT_TRUE(registry.registerCacheUser(nullptr));
    Calls calls;
    EXPECT_TRUE(registry.cleanupCacheIfLastUser(nullptr, calls.after(), calls.before()));
    EXPECT_EQ(calls.order.size(), 2);
    // Error pointer and callbacks are optional. Calling an empty std::function would throw, so the
    // registry has to test for one.
    EXPECT_TRUE(registry.cleanupCacheIfLastUser(nullptr, {}, {}));
}

TEST_F(CacheUsageRegistryTest, CleanupRefusalsDeleteNothing)
{
    fillDataDirectories();
    // Shared by the three refusals below; its empty order at the end shows that each of them comes
    // before either callback.
    Calls calls;
    QString error;

    CacheUsageRegistry unregistered(root_);
    EXPECT_FALSE(unregistered.cleanupCacheIfLastUser(&error, calls.after(), calls.before()));
    EXPECT_EQ(error, QStringLiteral("未登记缓存实例，跳过清理"));

    CacheUsageRegistry first(root_);
    CacheUsageRegistry second(root_);
    ASSERT_TRUE(first.registerCacheUser(nullptr));
    ASSERT_TRUE(second.registerCacheUser(nullptr));
    EXPECT_FALSE(first.cleanupCacheIfLastUser(&error, calls.after(), calls.before()));
    EXPECT_EQ(error, QStringLiteral("其他实例仍在使用缓存，跳过清理"));
    EXPECT_EQ(registrations().size(), 2);

    {
        // second is still registered, so two reasons to refuse hold at once. The message names the
        // maintenance lock, which shows that this lock is tried before other users are reported.
        QLockFile maintenance(first.maintenanceLockPath());
        ASSERT_TRUE(maintenance.tryLock(0));
        EXPECT_FALSE(first.cleanupCacheIfLastUser(&error, calls.after(), calls.before()));
        EXPECT_EQ(error, QStringLiteral("其他实例正在访问缓存登记表，跳过清理"));
    }

    EXPECT_TRUE(calls.order.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("assets/ab/cd.png"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("capture-sessions/s1/manifest.json"))));
}

// The asset store sweeps leftovers of ended runs only on this answer.
TEST_F(CacheUsageRegistryTest, SoleUserOnlyWhileEveryOtherRegistrationHasEnded)
{
    CacheUsageRegistry registry(root_);
    EXPECT_FALSE(registry.isSoleCacheUser()) << "not registered";
    ASSERT_TRUE(registry.registerCacheUser(nullptr));
    EXPECT_TRUE(registry.isSoleCacheUser());
    {
        CacheUsageRegistry other(root_);
        ASSERT_TRUE(other.registerCacheUser(nullptr));
        EXPECT_FALSE(registry.isSoleCacheUser());
        EXPECT_EQ(registrations().size(), 2);
    }
    EXPECT_TRUE(registry.isSoleCacheUser());

    // A registration whose process ended is taken over and removed.
    const QString ended = path(QStringLiteral(".cache-users/ended.lock"));
    // A real process is needed because QLockFile judges a leftover lock by whether its recorded
    // owner still runs.
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(ended);
        lock.setStaleLockTime(0);
        // _exit skips destructors, so the lock file stays behind as after a crash; QLockFile's
        // destructor would remove it. It also keeps the child from running on into the rest of the
        // tests. The status tells the parent whether the lock was obtained.
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = -1;
    // Until it is reaped, the ended child keeps its process id and could pass for a running owner.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(ended));
    EXPECT_TRUE(registry.isSoleCacheUser());
    EXPECT_FALSE(QFileInfo::exists(ended));

    // With this lock taken, the answer is false although no other user is registered: a state that
    // cannot be checked counts as shared.
    QLockFile maintenance(registry.maintenanceLockPath());
    ASSERT_TRUE(maintenance.tryLock(0));
    EXPECT_FALSE(registry.isSoleCacheUser()) << "the registry is being maintained";
}

// A link, a dangling link or a file in place of a data directory stops the
// clean-up before anything is removed, and never reaches the link's target.
TEST_F(CacheUsageRegistryTest, LinksAndFilesInPlaceOfDataDirectoriesStopEverything)
{
    const QString outside = temp_.filePath(QStringLiteral("user-documents"));
    QDir().mkpath(outside);
    QFile precious(outside + QStringLiteral("/thesis.docx"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();

    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // The dangling link needs its own case because QFileInfo::exists follows links and reports it
    // as missing, so a plain existence check would overlook it.
    const Case cases[] = {
        {"assets", [&](const QString& at) { ASSERT_TRUE(QFile::link(outside, at)); }},
        {"assets", [&](const QString& at) { ASSERT_TRUE(QFile::link(temp_.filePath(QStringLiteral("gone")), at)); }},
        {"capture-sessions", [&](const QString& at) { ASSERT_TRUE(QFile::link(outside, at)); }},
        {"assets",
         [](const QString& at) {
             QFile file(at);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    for (const Case& c : cases) {
        // Gives each case an empty root. removeRecursively deletes the previous case's link
        // without entering its target.
        QDir(root_).removeRecursively();
        CacheUsageRegistry registry(root_);
        ASSERT_TRUE(registry.registerCacheUser(nullptr));
        fillDataDirectories();
        const QString entry = path(QString::fromLatin1(c.name));
        // The real directory has to go first, since neither a link nor a file can be created over
        // it.
        QDir(entry).removeRecursively();
        c.make(entry);

        Calls calls;
        QString error;
        EXPECT_FALSE(registry.cleanupCacheIfLastUser(&error, calls.after(), calls.before())) << c.name;
        EXPECT_EQ(error, QStringLiteral("缓存目录路径异常，跳过清理：%1").arg(entry));
        // The before callback has already run when this refusal is returned, so callers cannot
        // count on a matching after.
        EXPECT_EQ(calls.order, QStringList{QStringLiteral("before")});
        EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/thesis.docx")));
        // The cases cover both directions: a bad assets must spare capture-sessions, and the
        // reverse. Deleting one directory before checking the other would fail one of them.
        const QString otherDir = QString::fromLatin1(c.name) == QLatin1String("assets")
                                     ? QStringLiteral("capture-sessions")
                                     : QStringLiteral("assets");
        EXPECT_TRUE(QFileInfo(path(otherDir)).isDir()) << c.name;
    }
}

TEST_F(CacheUsageRegistryTest, DirectoriesNamedLikeRegistrationsAreIgnored)
{
    CacheUsageRegistry registry(root_);
    ASSERT_TRUE(registry.registerCacheUser(nullptr));
    // The name fits a registration in full, and just the entry type tells it apart. Counted as
    // another user, it would make the clean-up refuse.
    QDir().mkpath(path(QStringLiteral(".cache-users/00000000-0000-0000-0000-000000000000.lock")));
    fillDataDirectories();
    QString error;
    EXPECT_TRUE(registry.cleanupCacheIfLastUser(&error, {}, {})) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("assets"))));
}

TEST_F(CacheUsageRegistryTest, UnusableRootFailsRegistration)
{
    // A plain file in the root's place means that no .cache-users directory can be created below
    // it.
    QFile blocker(root_);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CacheUsageRegistry registry(root_);
    QString error;
    EXPECT_FALSE(registry.registerCacheUser(&error));
    EXPECT_EQ(error, QStringLiteral("无法创建缓存实例登记目录"));
}

// Publication recovery asks when the oldest other running instance started;
// registrations whose owner has died do not hold it back.
TEST_F(CacheUsageRegistryTest, EarliestOtherRegistrationCountsLiveInstancesOnly)
{
    CacheUsageRegistry first(root_);
    ASSERT_TRUE(first.registerCacheUser(nullptr));
    // An invalid QDateTime means that no other live instance exists; the caller's own registration
    // is left out.
    EXPECT_FALSE(first.earliestOtherRegistration().isValid());
    // Remembered now, while this is the single lock file; once more are added, a position in the
    // list no longer identifies it.
    const QString firstLock = path(QStringLiteral(".cache-users/")) + registrations().value(0);

    // A registration written by a process that has ended since.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted(5000));
    // Read before waiting for the end, because QProcess reports 0 as the id of a finished process.
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(5000));
    QFile own(firstLock);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = own.readAll().split('\n');
    // QLockFile keeps the owner's process id on the first line, followed by program and host name.
    // Changing just the id in a copy of a real lock keeps the host the same, so the owner can be
    // looked up on this machine.
    lines[0] = QByteArray::number(deadPid);
    QFile dead(path(QStringLiteral(".cache-users/dead.lock")));
    ASSERT_TRUE(dead.open(QIODevice::WriteOnly));
    dead.write(lines.join('\n'));
    dead.close();
    EXPECT_FALSE(first.earliestOtherRegistration().isValid());

    // Separates the two registration times; equal timestamps would fail the strict comparison at
    // the end.
    QThread::msleep(30);
    CacheUsageRegistry second(root_);
    ASSERT_TRUE(second.registerCacheUser(nullptr));
    // The file's metadata change time serves as the registration time, so rewriting a lock file or
    // changing its permissions later would move it.
    const QDateTime firstRegistered = QFileInfo(firstLock).fileTime(QFileDevice::FileMetadataChangeTime);
    EXPECT_EQ(second.earliestOtherRegistration(), firstRegistered);
    EXPECT_GT(first.earliestOtherRegistration(), firstRegistered);
}

} // namespace
