// The program itself, started as real child processes: the single-instance
// hand-over, a crashed primary, and the cache clean-up at exit between
// several processes.

#include "doc-app/startup/single_instance_coordinator.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// A second instance starts a whole program before it hands its files over;
// on a loaded machine that takes far longer than on a quiet one.
constexpr int kProgramRunMs = 30000;

// QUILLO_TEST_PROGRAM_DIR has to be a string literal, because it is joined to the program name at
// compile time.
const QString kProgram = QStringLiteral(QUILLO_TEST_PROGRAM_DIR "/QuilloTool");

// Polls every 20 ms and blocks the calling thread. The condition is tested before the deadline, so
// it runs at least once, and a change during the last sleep still counts as success.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// One user's private folders: settings, data (instance lock, log), cache and
// temporary files. Two homes may share a cache folder.
class ToolHome
{
public:
    // An empty sharedCache gives the home a cache of its own. The folders are made here so that
    // tests can place settings, assets and manifests before any program starts.
    explicit ToolHome(const QString& base, const QString& sharedCache = QString())
        : base_(base)
        , cache_(sharedCache.isEmpty() ? base + QStringLiteral("/cache") : sharedCache)
    {
        for (const QString& dir :
             {QStringLiteral("config"), QStringLiteral("data"), QStringLiteral("runtime"), QStringLiteral("tmp")}) {
            QDir().mkpath(base_ + QLatin1Char('/') + dir);
        }
        // The XDG rules want the runtime folder open to its owner alone, and Qt checks that.
        QFile::setPermissions(base_ + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(cache_);
    }

    // A failed ASSERT leaves the test body early with children still running. They are killed
    // here, while the fixture's temporary folder still exists, so none outlives its test.
    ~ToolHome()
    {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // The home keeps ownership; the returned pointer is valid until the home is destroyed. Later
    // starts may grow the vector, but that moves the unique_ptrs and not the processes they point
    // to.
    QProcess* start(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        // The test's own environment is the base, so that libraries are still found; the inserts
        // below then redirect what belongs to one user.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), base_ + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), base_ + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base_ + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TMPDIR"), base_ + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        // Error output is merged in, so the readAll() in a failure message shows it too.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(kProgram, arguments);
        process->waitForStarted(5000);
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }

    // Has to match the folder the program derives from XDG_DATA_HOME, since the log, the lock and
    // the publication records are looked up below it.
    QString dataDir() const { return base_ + QStringLiteral("/data/Quillo/QuilloTool"); }
    QString instanceDir() const { return dataDir() + QStringLiteral("/instance"); }
    QString workspace() const { return cache_ + QStringLiteral("/Quillo/QuilloTool/edit-workspace"); }
    // Asks the coordinator for the name instead of repeating its rule. Folder and application id
    // must equal those the program passes, or the tests would look for a socket nobody opens.
    QString socketPath() const
    {
        return doc::app::SingleInstanceCoordinator(instanceDir(), QStringLiteral("Quillo.QuilloTool")).serverName();
    }

    // Reads the whole file anew on each call. A log that does not exist yet reads as empty text,
    // so callers can poll from the moment of the start.
    QString log() const
    {
        QFile file(
            dataDir()
            + QStringLiteral("/logs/runtime-%1.txt").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Finds the text anywhere in the log, including lines written before the call. Tests therefore
    // give a new start a file name that has not been opened in that home before.
    bool waitForLog(const QString& text, int timeoutMs = 10000) const
    {
        return waitUntil([&] { return log().contains(text); }, timeoutMs);
    }

    // Must match the program's log line to the letter. The quotes around the path keep one path
    // from matching as part of a longer one.
    static QString openedLine(const QString& path) { return QStringLiteral("[MainWindow] 打开文档: \"%1\"").arg(path); }

    // Running, composed and listening: its own file is open.
    // A whole program's start, so it gets the loaded machine's allowance.
    bool waitUntilServing(const QString& firstFile) const
    {
        // Both signs are needed. A killed primary can leave its socket file behind, so the socket
        // alone does not show that the new program is up.
        return waitUntil([&] { return log().contains(openedLine(firstFile)) && QFileInfo::exists(socketPath()); },
                         kProgramRunMs);
    }

    // The name is appended as it stands, so it may climb out of the home with "../", provided the
    // target folder exists. Other names than .png get a few bytes of plain text.
    QString file(const QString& name) const
    {
        const QString path = base_ + QLatin1Char('/') + name;
        // Pictures are real ones, so the editor gets as far as showing them.
        if (name.endsWith(QLatin1String(".png"))) {
            QImage page(64, 48, QImage::Format_RGB32);
            page.fill(Qt::white);
            page.save(path, "PNG");
            return path;
        }
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write("page");
        return path;
    }

    // Call it before start(). The local QSettings writes its file when it is destroyed at the end
    // of this method, so the child finds the value when it starts.
    void setSetting(const QString& key, const QVariant& value) const
    {
        QSettings settings(base_ + QStringLiteral("/config/Quillo/QuilloTool.ini"), QSettings::IniFormat);
        settings.setValue(key, value);
    }

private:
    QString base_;
    QString cache_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// Asks the program to end, which on Unix is a SIGTERM, so that it can run its clean-up at exit;
// kill() would skip that. A timeout of 15 seconds, a crash and a non-zero exit code all give
// false.
bool stop(QProcess* process)
{
    process->terminate();
    return process->waitForFinished(15000) && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

// Puts one file into each of the two folders that the clean-up at exit deletes. Both lie in
// subfolders, so the clean-up has to remove whole trees.
void putCacheData(const QString& workspace)
{
    for (const char* relative : {"assets/00/page.png", "capture-sessions/session-1/manifest.json"}) {
        const QString path = workspace + QLatin1Char('/') + QString::fromLatin1(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("kept?");
    }
}

// Builds one message for the instance socket: the length of the JSON as four bytes, highest first,
// then the JSON itself. A body of 300 bytes gets the prefix 00 00 01 2C.
QByteArray frameOf(const QByteArray& json)
{
    QByteArray prefix(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(json.size()), prefix.data());
    return prefix + json;
}

// Googletest builds a new fixture for each test, so no test sees the folders of another. Homes are
// locals of the test bodies and are gone before temp_ is removed.
class QuilloToolProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this check a missing program would show up much later, as a timeout while
        // waiting for the log.
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable()) << kProgram.toStdString();
        ASSERT_TRUE(temp_.isValid());
    }
    QString dir(const QString& name) const { return temp_.filePath(name); }

    QTemporaryDir temp_;
};

// Both starts use one home and hence one instance folder, which makes the second a follower. It
// has to end by itself with code 0, while the file it was given is opened by the first.
TEST_F(QuilloToolProcess, SecondStartHandsItsFileToTheFirstAndExits)
{
    ToolHome home(dir(QStringLiteral("user")));
    const QString a = home.file(QStringLiteral("a.png"));
    const QString b = home.file(QStringLiteral("b.png"));
    QProcess* first = home.start({a});
    ASSERT_TRUE(home.waitUntilServing(a)) << home.log().toStdString();

    QProcess* second = home.start({b});
    ASSERT_TRUE(second->waitForFinished(kProgramRunMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();
    EXPECT_TRUE(home.waitForLog(ToolHome::openedLine(b))) << home.log().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    const QString log = home.log();
    // Both processes would write to this same log, so a count of 1 shows that the second never got
    // as far as a normal start.
    EXPECT_EQ(log.count(QStringLiteral("Vellumo启动")), 1);
    const QString stamp = QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] )");
    // The memory pattern has two forms because the program may fail to read the figures; it then
    // logs an error number instead.
    for (const QString& pattern :
         {QStringLiteral(R"(Vellumo启动 \| category=quillotool\.app$)"),
          QStringLiteral(R"(\[Environment\] appVersion="3\.8\.2" pid=\d+ qt=[\d.]+ os="[^"]*" kernel="[^"]*" )"
                         R"(systemArch="[^"]*" buildArch="[^"]*" logicalThreads=\d+ \| category=default$)"),
          QStringLiteral(R"(\[Environment\] cpu="[^"]+" manufacturer="[^"]+" model="[^"]+" \| category=default$)"),
          QStringLiteral(R"(\[Environment\] (totalMemoryMiB=\d+ availableMemoryMiB=\d+|memory=unknown error=\d+) )"
                         R"(\| category=default$)")}) {
        // With MultilineOption ^ and $ match at each line. Without it the stamp could match
        // nowhere but at the very start of the log.
        EXPECT_TRUE(QRegularExpression(stamp + pattern, QRegularExpression::MultilineOption).match(log).hasMatch())
            << pattern.toStdString();
    }

    EXPECT_TRUE(stop(first));
    // A regular exit takes lock and socket away. The next test relies on the opposite, that a
    // killed program leaves its lock.
    EXPECT_FALSE(QFileInfo::exists(home.instanceDir() + QStringLiteral("/primary-instance.lock")));
    EXPECT_FALSE(QFileInfo::exists(home.socketPath()));
}

// A primary killed outright leaves its lock and registration behind; the next
// start takes over both, and its clean-up at exit is not blocked.
TEST_F(QuilloToolProcess, CrashedPrimaryIsReplacedAndDoesNotBlockCleanup)
{
    ToolHome home(dir(QStringLiteral("user")));
    const QString a = home.file(QStringLiteral("a.png"));
    QProcess* crashed = home.start({a});
    ASSERT_TRUE(home.waitUntilServing(a));
    ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
    ASSERT_TRUE(crashed->waitForFinished(kProgramRunMs));
    ASSERT_TRUE(QFileInfo::exists(home.instanceDir() + QStringLiteral("/primary-instance.lock")));
    // Each program using the cache registers with a file in .cache-users. This one belongs to the
    // dead process and must be there, or the rest of the test would prove nothing.
    ASSERT_EQ(QDir(home.workspace() + QStringLiteral("/.cache-users")).entryList(QDir::Files).size(), 1);

    // The log already has the line for a.png from the crashed run, so waiting for that name again
    // could succeed too early.
    const QString c = home.file(QStringLiteral("c.png"));
    const QString d = home.file(QStringLiteral("d.png"));
    QProcess* next = home.start({c});
    ASSERT_TRUE(home.waitUntilServing(c)) << next->readAll().toStdString();
    // A third start that hands over its file shows that the replacement took over the socket as
    // well as the lock.
    QProcess* forwarded = home.start({d});
    ASSERT_TRUE(forwarded->waitForFinished(kProgramRunMs));
    EXPECT_EQ(forwarded->exitCode(), 0);
    EXPECT_TRUE(home.waitForLog(ToolHome::openedLine(d)));

    // Added while the replacement runs, so that its exit has something to delete.
    putCacheData(home.workspace());
    EXPECT_TRUE(stop(next));
    EXPECT_TRUE(home.log().contains(QStringLiteral("退出缓存清理: 已删除 assets 和 capture-sessions 目录")))
        << home.log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.workspace() + QStringLiteral("/assets")));
    EXPECT_FALSE(QFileInfo::exists(home.workspace() + QStringLiteral("/capture-sessions")));
    // Empty means that the dead process's registration went too, besides the program's own.
    EXPECT_TRUE(QDir(home.workspace() + QStringLiteral("/.cache-users")).entryList(QDir::Files).isEmpty());
}

// The homes have separate data folders, so both programs are primaries with their own lock and
// socket. They share nothing but the cache, and there the first to leave must spare the other's
// files.
TEST_F(QuilloToolProcess, FirstOfTwoCacheUsersToExitDeletesNothing)
{
    const QString sharedCache = dir(QStringLiteral("shared-cache"));
    ToolHome one(dir(QStringLiteral("one")), sharedCache);
    ToolHome two(dir(QStringLiteral("two")), sharedCache);
    const QString a = one.file(QStringLiteral("a.png"));
    const QString b = two.file(QStringLiteral("b.png"));
    QProcess* first = one.start({a});
    QProcess* second = two.start({b});
    ASSERT_TRUE(one.waitUntilServing(a));
    ASSERT_TRUE(two.waitUntilServing(b));
    // Both homes give the same workspace path here, so one call fills the cache for the two
    // programs.
    putCacheData(one.workspace());

    EXPECT_TRUE(stop(first));
    EXPECT_TRUE(one.log().contains(QStringLiteral("[WARN] 退出缓存清理: \"其他实例仍在使用缓存，跳过清理\"")))
        << one.log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(one.workspace() + QStringLiteral("/assets/00/page.png")));
    EXPECT_TRUE(QFileInfo::exists(one.workspace() + QStringLiteral("/capture-sessions/session-1/manifest.json")));

    // Now no other user is registered, so the same clean-up goes through and deletes both folders.
    EXPECT_TRUE(stop(second));
    EXPECT_TRUE(two.log().contains(QStringLiteral("退出缓存清理: 已删除 assets 和 capture-sessions 目录")));
    EXPECT_FALSE(QFileInfo::exists(one.workspace() + QStringLiteral("/assets")));
    EXPECT_FALSE(QFileInfo::exists(one.workspace() + QStringLiteral("/capture-sessions")));
}

// Replaces the asset folder with a link to a folder outside the cache. Following the link at exit
// would delete a user's documents, so the program must refuse the clean-up as a whole.
TEST_F(QuilloToolProcess, AssetsAsALinkDeletesNothing)
{
    ToolHome home(dir(QStringLiteral("user")));
    const QString a = home.file(QStringLiteral("a.png"));
    QProcess* tool = home.start({a});
    ASSERT_TRUE(home.waitUntilServing(a));
    // The start-up sweep recreates a missing asset folder; let it end first.
    ASSERT_TRUE(home.waitForLog(QStringLiteral("[AssetStore] sweep"))) << home.log().toStdString();

    const QString outside = dir(QStringLiteral("documents"));
    QDir().mkpath(outside);
    // The home's base is "user" in the temporary folder, so this path leads to "documents" beside
    // it, which the mkpath above has to create first.
    const QString precious = home.file(QStringLiteral("../documents/thesis.docx"));
    const QString assets = home.workspace() + QStringLiteral("/assets");
    // The running program may still write a page's asset and so bring the
    // folder back between the removal and the link; try again until the link
    // takes its place.
    bool linked = false;
    // QFile::link fails when the name is taken, so each attempt removes the folder first. With 20
    // ms between them, 50 attempts last about a second.
    for (int attempt = 0; attempt < 50 && !linked; ++attempt) {
        ASSERT_TRUE(QDir(assets).removeRecursively());
        linked = QFile::link(outside, assets);
        if (!linked) {
            QThread::msleep(20);
        }
    }
    ASSERT_TRUE(linked);
    QDir().mkpath(home.workspace() + QStringLiteral("/capture-sessions/s"));

    EXPECT_TRUE(stop(tool));
    EXPECT_TRUE(home.log().contains(QStringLiteral("退出缓存清理: \"缓存目录路径异常，跳过清理：%1\"").arg(assets)))
        << home.log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(precious));
    EXPECT_TRUE(QFileInfo(assets).isSymLink());
    // This folder is an ordinary one and could have been deleted. That it stays shows that the bad
    // path stops the clean-up before either folder is touched.
    EXPECT_TRUE(QFileInfo::exists(home.workspace() + QStringLiteral("/capture-sessions/s")));
}

// The setting is stored before the start. With it off the program must leave the files alone and
// also log no clean-up line, not even one about skipping.
TEST_F(QuilloToolProcess, KeepingTheCacheIsHonoured)
{
    ToolHome home(dir(QStringLiteral("user")));
    home.setSetting(QStringLiteral("privacy/clearTempCacheOnExit"), false);
    const QString a = home.file(QStringLiteral("a.png"));
    QProcess* tool = home.start({a});
    ASSERT_TRUE(home.waitUntilServing(a));
    putCacheData(home.workspace());
    EXPECT_TRUE(stop(tool));
    EXPECT_FALSE(home.log().contains(QStringLiteral("退出缓存清理")));
    EXPECT_TRUE(QFileInfo::exists(home.workspace() + QStringLiteral("/assets/00/page.png")));
}

// An image file of the asset store as an earlier run left it: named by the
// SHA-256 of its bytes, older than the program.
QString putAsset(const QString& workspace, int seed)
{
    QImage page(40, 30, QImage::Format_RGB32);
    // The seed has to lie in 0 to 255. Different seeds give different colours and so different
    // bytes, hash and file: 10 becomes (10, 245, 128) and 200 becomes (200, 55, 128).
    page.fill(QColor(seed, 255 - seed, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
    // The first two hex digits of the hash name the subfolder, so a hash starting with "3f" lies
    // in assets/3f. The assetFile lambda in the sweep test builds the same path.
    const QString path = workspace + QStringLiteral("/assets/") + hash.left(2) + QLatin1Char('/') + hash + ".png";
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(png);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    return hash;
}

// A session manifest naming one image of the asset store.
QByteArray manifestNaming(const QString& hash, int version)
{
    const QJsonObject asset{{QStringLiteral("hash"), hash}, {QStringLiteral("path"), QString()},
                            {QStringLiteral("width"), 40}, {QStringLiteral("height"), 30},
                            {QStringLiteral("dpi"), 300}};
    // Just imageAsset names a picture. originalAsset is an empty object, so the given hash is the
    // one image this manifest can protect.
    const QJsonObject page{{QStringLiteral("summary"),
                            QJsonObject{{QStringLiteral("pageId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                        {QStringLiteral("state"), 1}}},
                           {QStringLiteral("imageAsset"), asset},
                           {QStringLiteral("originalAsset"), QJsonObject()}};
    const QJsonObject manifest{{QStringLiteral("version"), version},
                               {QStringLiteral("sessionId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                               {QStringLiteral("revision"), 2}, {QStringLiteral("source"), 1},
                               {QStringLiteral("pages"), QJsonArray{page}}};
    return QJsonDocument(manifest).toJson(QJsonDocument::Compact);
}

// Images no capture session names are swept at start; those a kept session
// names stay, because the sessions adopt theirs first. A manifest that cannot
// be read (from a newer build, or cut short) may name any image, so then
// nothing is swept.
TEST_F(QuilloToolProcess, StartSweepsOnlyImagesNoCaptureSessionKeeps)
{
    // A null function stands for the case without a second manifest; the loop tests for it before
    // calling.
    struct Case {
        const char* what;
        std::function<QByteArray(const QString& hash)> unreadable;
    };
    // Compact JSON has its keys sorted and ends in "version":1}, so chopping three bytes leaves a
    // key without value or closing brace, which no parser accepts. The newer build is played by
    // version 2 in an otherwise complete manifest.
    const Case cases[] = {
        {"every manifest readable", nullptr},
        {"a manifest of a newer build", [](const QString& hash) { return manifestNaming(hash, 2); }},
        {"a manifest cut short", [](const QString& hash) { return manifestNaming(hash, 1).chopped(3); }},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A home for each case keeps the log and the assets of one run from answering the checks
        // of the next.
        ToolHome home(dir(QStringLiteral("user%1").arg(run++)));
        // Three images with three roles: the first is named by a readable manifest, the second by
        // none, the third at most by the unreadable one.
        const QString kept = putAsset(home.workspace(), 10);
        const QString leftover = putAsset(home.workspace(), 200);
        const QString unknown = putAsset(home.workspace(), 120);
        const QString sessions = home.workspace() + QStringLiteral("/capture-sessions/");
        QDir().mkpath(sessions);
        const auto put = [&sessions](const QByteArray& bytes) {
            QFile file(sessions + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json");
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        put(manifestNaming(kept, 1));
        if (c.unreadable) {
            put(c.unreadable(unknown));
        }
        // With the clean-up at exit off, the sweep at start is what decides about the images in
        // this test.
        home.setSetting(QStringLiteral("privacy/clearTempCacheOnExit"), false);

        const QString a = home.file(QStringLiteral("a.png"));
        QProcess* tool = home.start({a});
        ASSERT_TRUE(home.waitUntilServing(a)) << c.what;
        // The files may be checked only after the sweep has reported; before that an image could
        // still exist merely because nothing had run yet. The text matches both the normal and the
        // skipped report.
        ASSERT_TRUE(home.waitForLog(QStringLiteral("[AssetStore] sweep"))) << c.what << home.log().toStdString();
        const auto assetFile = [&home](const QString& hash) {
            return home.workspace() + QStringLiteral("/assets/") + hash.left(2) + QLatin1Char('/') + hash + ".png";
        };
        EXPECT_TRUE(QFileInfo::exists(assetFile(kept))) << c.what;
        if (c.unreadable) {
            EXPECT_TRUE(QFileInfo::exists(assetFile(unknown))) << c.what;
            // No manifest names this image, yet it stays: a single unreadable manifest stops the
            // sweep for the whole store.
            EXPECT_TRUE(QFileInfo::exists(assetFile(leftover))) << c.what;
            EXPECT_TRUE(home.log().contains(QStringLiteral("[AssetStore] sweep skipped unreadCaptureManifests=1")))
                << c.what << home.log().toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(assetFile(leftover))) << c.what;
            EXPECT_FALSE(QFileInfo::exists(assetFile(unknown))) << c.what;
            // The two are leftover and unknown. In this case no manifest was written for the
            // latter either.
            EXPECT_TRUE(home.log().contains(QStringLiteral("removedAssets=2"))) << c.what << home.log().toStdString();
        }
        EXPECT_TRUE(stop(tool)) << c.what;
    }
}

// Bad frames from a local client are dropped one by one; the running program
// neither opens anything from them nor stops serving.
TEST_F(QuilloToolProcess, RunningPrimaryShrugsOffMalformedRequests)
{
    ToolHome home(dir(QStringLiteral("user")));
    const QString a = home.file(QStringLiteral("a.png"));
    const QString bait = home.file(QStringLiteral("bait.png"));
    QProcess* tool = home.start({a});
    ASSERT_TRUE(home.waitUntilServing(a));

    QJsonArray tooMany;
    // The path is a valid one repeated 257 times, so the number of entries is the one thing wrong
    // with the frame.
    for (int i = 0; i < 257; ++i) {
        tooMany.append(bait);
    }
    // Builds an otherwise well-formed request in which version and paths can be varied, so that a
    // frame made with it differs from a good one in a single point.
    const auto activate = [](const QJsonValue& version, const QJsonArray& paths) {
        return frameOf(QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                                 {QStringLiteral("command"), QStringLiteral("activate")},
                                                 {QStringLiteral("paths"), paths}})
                           .toJson(QJsonDocument::Compact));
    };
    // Announces 1048577 bytes, one more than 1 MiB, and sends no body. The program has to drop it
    // on the length alone instead of waiting for the rest.
    QByteArray oversized(4, Qt::Uninitialized);
    qToBigEndian<quint32>(1048577, oversized.data());
    const QByteArray nul =
        frameOf(QStringLiteral(R"({"command":"activate","paths":["%1\u0000"],"version":1})").arg(bait).toUtf8());
    const QList<QByteArray> frames = {QByteArray(4, '\0'),  oversized, activate(2, {bait}), activate(1, {bait, 3}),
                                      activate(1, tooMany), nul};
    // Each frame gets its own connection, and the program closing it is the sign that the frame
    // was refused.
    for (const QByteArray& bytes : frames) {
        QLocalSocket socket;
        socket.connectToServer(home.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        EXPECT_TRUE(waitUntil([&] {
            // This call does the socket's work: without an event loop state() would stay connected
            // even after the program has hung up.
            socket.waitForDisconnected(50);
            return socket.state() == QLocalSocket::UnconnectedState;
        }));
    }

    // A proper hand-over after the bad frames shows that the program still serves. It also makes
    // the bait check below meaningful, as a later request has been dealt with by then.
    const QString b = home.file(QStringLiteral("b.png"));
    QProcess* good = home.start({b});
    ASSERT_TRUE(good->waitForFinished(kProgramRunMs));
    EXPECT_EQ(good->exitCode(), 0);
    EXPECT_TRUE(home.waitForLog(ToolHome::openedLine(b)));
    EXPECT_FALSE(home.log().contains(ToolHome::openedLine(bait)));
    EXPECT_EQ(tool->state(), QProcess::Running);
    EXPECT_TRUE(stop(tool));
}

// A publication cut off by a crash left a backup whose target is gone and a
// stage file; the next start puts the file back and removes the stage, but
// leaves what a still running instance (sharing the cache) is writing.
TEST_F(QuilloToolProcess, StartRecoversCutOffPublicationsButNotThoseOfRunningInstances)
{
    const QString sharedCache = dir(QStringLiteral("shared-cache"));
    ToolHome one(dir(QStringLiteral("one")), sharedCache);
    ToolHome two(dir(QStringLiteral("two")), sharedCache);
    const QString out = dir(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // The id joins the parts of one publication: it appears in the backup, in the stage and in the
    // name of the record that lists the folders.
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The name holds its target: a.pdf between the leading dot and the suffix. No a.pdf is
    // written, so the backup is the sole copy of the old content.
    write(out + QStringLiteral("/.a.pdf.quillo-backup-") + id, "old a");
    const QString deadStage = out + QStringLiteral("/.b.quillo-stage-") + id + QStringLiteral(".pdf");
    write(deadStage, "half b");
    QDir().mkpath(two.dataDir() + QStringLiteral("/publications"));
    // The record lies in two's data folder, so that the recovery falls to two's start and is
    // reported in two's log.
    write(two.dataDir() + QStringLiteral("/publications/") + id + QStringLiteral(".folders"), out.toUtf8() + '\n');

    const QString a = one.file(QStringLiteral("a.png"));
    QProcess* first = one.start({a});
    ASSERT_TRUE(one.waitUntilServing(a));
    // Puts the time of the next stage file clearly after one's start, as it would be for a file
    // that one is writing.
    QThread::msleep(50);
    // Same folder and same id as the dead stage, so neither can tell the two apart; what differs
    // is the time of writing.
    const QString runningStage = out + QStringLiteral("/.c.quillo-stage-") + id + QStringLiteral(".pdf");
    write(runningStage, "being written by one");
    // Well before two starts: only one's earlier start keeps the stage.
    QThread::msleep(100);

    const QString b = two.file(QStringLiteral("b.png"));
    QProcess* second = two.start({b});
    ASSERT_TRUE(two.waitUntilServing(b)) << two.log().toStdString();
    // Read without further waiting: the recovery has to be finished by the time the program opens
    // its first file.
    QFile restored(out + QStringLiteral("/a.pdf"));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo::exists(deadStage));
    EXPECT_TRUE(QFileInfo::exists(runningStage));
    EXPECT_TRUE(QDir(two.dataDir() + QStringLiteral("/publications")).isEmpty());
    const QString log = two.log();
    EXPECT_TRUE(log.contains(QStringLiteral("[PublicationRecovery] restored path=\"%1/a.pdf\"").arg(out)))
        << log.toStdString();
    // One record was found, a.pdf was put back and the dead stage was removed. The stage of the
    // running program is not counted.
    EXPECT_TRUE(log.contains(QStringLiteral("[PublicationRecovery] unfinished publications=1 restored=1 removed=1")))
        << log.toStdString();

    EXPECT_TRUE(stop(second));
    EXPECT_TRUE(stop(first));
}

} // namespace
