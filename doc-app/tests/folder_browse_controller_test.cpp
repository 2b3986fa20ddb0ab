/*
 * Checks folder browsing from listing to preview, and a file batch runner. The controller gets its
 * work done through an executor; ManualExecutor only stores each job, and the test later runs it
 * by its index, which does the work and delivers the result in one call on the test's thread.
 * Results then show in the controller's state and in RecordingSink, and CountingLoader tells a
 * cached preview from a loaded one. Listing tests use real temporary folders, while the tests of
 * the Qt executor and the batch coordinator run the event loop through waitFor.
 */
#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-app/edit/folder_browse_controller.h"
#include "doc-app/edit/qt_folder_browse_services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <thread>

namespace {

using namespace doc::app;

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Creates the missing parent folders and truncates an existing file; with bytes at 0 the file
// exists but is empty. A failed open ends only this helper, not the calling test.
void touch(const QString& path, int bytes = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

QStringList relativePaths(const FolderListingResult& listing, const QString& root)
{
    QStringList paths;
    for (const FolderListingEntry& entry : listing.files) {
        paths.append(QDir(root).relativeFilePath(entry.path));
    }
    return paths;
}

TEST(FolderListingTest, ListsSupportedFilesOfTheTreeInOnePathOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Mixed-case suffixes and empty files are to be listed; an unsupported suffix, no suffix and a
    // hidden name are not.
    touch(root + "/b.PDF", 10);
    touch(root + "/a/c.Jpeg");
    touch(root + "/a/z.tiff");
    touch(root + "/notes.txt");
    touch(root + "/report.docx");
    touch(root + "/noext");
    touch(root + "/.hidden.png");
    QString deep = root;
    // levelN.png lies N folders below the root, so with a depth of 10 level10.png is the last one
    // listed and level11.png is left out.
    for (int level = 1; level <= 11; ++level) {
        deep += QStringLiteral("/d%1").arg(level);
        touch(deep + QStringLiteral("/level%1.png").arg(level));
    }

    LocalFolderBrowseDirectoryProvider provider(10);
    // The blanks around the path and the "a/.." in it must be resolved by the provider; the
    // entries are checked for ".." below.
    const FolderListingResult listing = provider.listDirectory(QStringLiteral("  ") + root + QStringLiteral("/a/.. "));
    ASSERT_TRUE(listing.errorMessage.isEmpty()) << listing.errorMessage.toStdString();
    const QStringList paths = relativePaths(listing, root);
    EXPECT_TRUE(paths.contains("a/c.Jpeg"));
    EXPECT_TRUE(paths.contains("b.PDF"));
    EXPECT_TRUE(paths.contains(QStringLiteral("d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/level10.png")));
    EXPECT_FALSE(paths.contains(QStringLiteral("d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/level11.png")));
    for (const char* refused : {"notes.txt", "report.docx", "noext", ".hidden.png"}) {
        EXPECT_FALSE(paths.contains(QString::fromLatin1(refused))) << refused;
    }
    // One order over the whole tree, not folder by folder.
    EXPECT_LT(paths.indexOf("a/c.Jpeg"), paths.indexOf("b.PDF"));
    EXPECT_LT(paths.indexOf("a/z.tiff"), paths.indexOf("b.PDF"));
    for (const FolderListingEntry& entry : listing.files) {
        EXPECT_FALSE(entry.path.contains(QStringLiteral(".."))) << entry.path.toStdString();
    }
    const auto zero = std::find_if(listing.files.cbegin(), listing.files.cend(),
                                   [](const FolderListingEntry& e) { return e.path.endsWith("c.Jpeg"); });
    ASSERT_NE(zero, listing.files.cend());
    EXPECT_EQ(zero->sizeBytes, 0);
}

// Links inside the chosen folder are listed; a link that leads out of it,
// to a file or to a whole folder, is not.
TEST(FolderListingTest, LinksLeadingOutOfTheFolderAreNotFollowed)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("chosen"));
    const QString outside = dir.filePath(QStringLiteral("elsewhere"));
    touch(root + QStringLiteral("/own.png"));
    touch(outside + QStringLiteral("/secret.png"));
    touch(outside + QStringLiteral("/deep/private.pdf"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.png"), root + QStringLiteral("/outlink.png")));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/outdir")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/own.png"), root + QStringLiteral("/inlink.png")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/missing.png"), root + QStringLiteral("/dangling.png")));

    LocalFolderBrowseDirectoryProvider provider(10);
    const QStringList paths = relativePaths(provider.listDirectory(root), root);
    // The exact list also shows that a link is reported under its own name, not its target's:
    // otherwise own.png would stand there twice. Nothing reached through outdir, such as
    // deep/private.pdf, may appear.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("inlink.png"), QStringLiteral("own.png")}));
}

TEST(FolderListingTest, RefusesWhatIsNotAnAbsoluteFolder)
{
    QTemporaryDir dir;
    touch(dir.filePath("file.png"));
    QDir().mkpath(dir.filePath("empty"));
    LocalFolderBrowseDirectoryProvider provider(10);
    // A relative path, a file, a missing folder and a blank string give the same error, with the
    // path quoted as it was passed in, blanks included.
    for (const QString& bad : {QStringLiteral("scans"), dir.filePath("file.png"), dir.filePath("missing"),
                               QStringLiteral(" ")}) {
        const FolderListingResult listing = provider.listDirectory(bad);
        EXPECT_EQ(listing.errorMessage, QStringLiteral("文件夹不存在或路径无效：%1").arg(bad)) << bad.toStdString();
        EXPECT_TRUE(listing.files.isEmpty());
    }
    // An empty folder is a valid result: only the error message tells it from a refused path, as
    // both have no files.
    const FolderListingResult empty = provider.listDirectory(dir.filePath("empty"));
    EXPECT_TRUE(empty.errorMessage.isEmpty());
    EXPECT_TRUE(empty.files.isEmpty());
}

// Runs submitted work only when the test says so, in order, so that late and
// superseded results can be delivered on purpose.
class ManualExecutor : public FolderPreviewTaskExecutor {
public:
    bool submit(std::function<FolderPreviewLoadResult()> work,
                std::function<void(FolderPreviewLoadResult)> done) override
    {
        // Stored even when accepting is false, so an index counts submit calls, accepted or not.
        // Jobs are never removed, so indices stay fixed and a job can be run late or out of turn.
        previews.push_back([work, done] { done(work()); });
        return accepting;
    }
    bool submitListing(std::function<FolderListingResult()> work,
                       std::function<void(FolderListingResult)> done) override
    {
        listings.push_back([work, done] { done(work()); });
        return accepting;
    }
    // Runs the work and its delivery at once on the calling thread, so the controller's state can
    // be checked on the next line. at() throws if the job was never submitted.
    void runListing(std::size_t index) { listings.at(index)(); }
    void runPreview(std::size_t index) { previews.at(index)(); }

    bool accepting = true;
    std::deque<std::function<void()>> listings;
    std::deque<std::function<void()>> previews;
};

class CountingLoader : public FolderPreviewLoader {
public:
    FolderPreviewLoadResult load(const FolderPreviewLoadRequest& request) override
    {
        ++loads;
        FolderPreviewLoadResult result;
        result.context = request.context;
        result.status = FolderPreviewLoadStatus::Loaded;
        result.image = QImage(imageEdge, imageEdge, QImage::Format_RGB32);
        result.image.fill(Qt::white);
        result.pageCount = 1;
        result.caption = QStringLiteral("caption");
        return result;
    }
    int loads = 0;
    int imageEdge = 64;
};

class RecordingSink : public FolderBrowseEventSink {
public:
    void folderBrowseStateChanged(const FolderBrowseState& state) override { states.append(state); }
    void folderPreviewBusyChanged(bool busy) override { busyChanges.append(busy); }
    void folderPreviewReady(const FolderPreviewContext&, const QImage&, bool fromCache) override
    {
        readyFromCache.append(fromCache);
    }
    void folderBrowseMessagePosted(const FolderBrowseMessage& message) override { messages.append(message); }

    QList<FolderBrowseState> states;
    QList<bool> busyChanges;
    QList<bool> readyFromCache;
    QList<FolderBrowseMessage> messages;
};

// Works on a folder whose listing holds six files, five PNGs and other/x.pdf; opening "other"
// alone would give one. The controller is declared last because it is built from the other
// members, and so it is destroyed first.
class FolderBrowseControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) {
            touch(dir.filePath(QString::fromLatin1(name)), 16);
        }
        QDir().mkpath(dir.filePath("other"));
        touch(dir.filePath("other/x.pdf"), 16);
    }

    void listed(const QString& folder)
    {
        ASSERT_TRUE(controller.openFolder(folder));
        executor.runListing(executor.listings.size() - 1);
        ASSERT_FALSE(controller.state().loading);
    }

    BrowseFileId idOf(const QString& name) const
    {
        for (const FolderBrowseFile& file : controller.state().files) {
            // The slash makes the whole file name match, and still lets "x.pdf" be found in the
            // subfolder. An unknown name gives a default id.
            if (file.path.endsWith(QLatin1Char('/') + name)) {
                return file.id;
            }
        }
        return {};
    }

    QTemporaryDir dir;
    LocalFolderBrowseDirectoryProvider provider{10};
    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
    ManualExecutor executor;
    RecordingSink sink;
    FolderBrowseController controller{provider, loader, executor, sink};
};

TEST_F(FolderBrowseControllerTest, ASupersededListingIsDroppedAndAFailureRestoresTheStateBeforeTheFirstOpen)
{
    listed(dir.path());
    const FolderBrowseState before = controller.state();
    ASSERT_EQ(before.files.size(), 6);

    // Listing job 0 came from listed(); these two become jobs 1 and 2. The missing folder is
    // accepted here, since its absence only shows when the listing runs.
    ASSERT_TRUE(controller.openFolder(dir.filePath("other")));
    ASSERT_TRUE(controller.openFolder(dir.filePath("missing")));
    executor.runListing(1); // "other", superseded: dropped without a word
    EXPECT_TRUE(controller.state().loading);
    const qsizetype messagesBefore = sink.messages.size();
    executor.runListing(2); // the missing folder fails
    // The state restored is that of the first listing, not the half-open "other", whose listing
    // was superseded.
    EXPECT_EQ(controller.state().listingId, before.listingId);
    EXPECT_EQ(controller.state().files.size(), before.files.size());
    ASSERT_EQ(sink.messages.size(), messagesBefore + 1);
    EXPECT_EQ(sink.messages.last().kind, static_cast<int>(FolderBrowseMessageKind::ListingFailed));

    const qsizetype statesBefore = sink.states.size();
    // A relative path is refused at once: the message comes from within the call, and no state is
    // published.
    EXPECT_FALSE(controller.openFolder(QStringLiteral("relative/path")));
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("文件夹路径为空"));
    EXPECT_EQ(sink.states.size(), statesBefore);
}

TEST_F(FolderBrowseControllerTest, PreviewsLoadOnceAreCachedAndLateResultsAreDropped)
{
    listed(dir.path());
    const FolderPreviewContext first = controller.requestPreview(idOf("a.png"));
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(controller.requestPreview(idOf("a.png")), first); // same file while loading: one load
    ASSERT_EQ(executor.previews.size(), 1u);

    const FolderPreviewContext second = controller.requestPreview(idOf("b.png"));
    executor.runPreview(0); // a.png arrives after b.png was asked for
    EXPECT_EQ(controller.state().previewStatus, FolderPreviewStatus::Loading);
    EXPECT_EQ(*controller.state().selectedFileId, second.fileId);
    executor.runPreview(1);
    EXPECT_EQ(controller.state().previewStatus, FolderPreviewStatus::Ready);

    // Four more files: the least recently used preview (b) leaves the cache.
    int started = 2;
    // b.png was job 1, so these become jobs 2 to 5. Once x.pdf arrives, five previews have been
    // delivered to the cache, and b.png is the one unused for longest.
    for (const char* name : {"c.png", "d.png", "e.png", "x.pdf"}) {
        controller.requestPreview(idOf(QString::fromLatin1(name)));
        executor.runPreview(started++);
    }
    EXPECT_EQ(loader->loads, 6); // a's load ran but was dropped
    controller.requestPreview(idOf("e.png"));
    EXPECT_TRUE(controller.state().previewFromCache);
    EXPECT_EQ(loader->loads, 6);
    controller.requestPreview(idOf("b.png"));
    EXPECT_EQ(controller.state().previewStatus, FolderPreviewStatus::Loading);

    // Returning from an edited file always reads it again.
    executor.runPreview(started++);
    // e.png is still cached, having been used just before b.png came in, so the Loading status
    // shows that selectFile passes the cache by.
    const FolderPreviewContext reread = controller.selectFile(idOf("e.png"));
    EXPECT_TRUE(reread.isValid());
    EXPECT_EQ(controller.state().previewStatus, FolderPreviewStatus::Loading);
}

// The byte limit evicts on its own, below the entry limit, and an image
// larger than the whole budget is never kept.
TEST_F(FolderBrowseControllerTest, TheCacheByteLimitEvictsTheLeastRecentlyUsed)
{
    const qint64 oneImage = QImage(64, 64, QImage::Format_RGB32).sizeInBytes();
    // The budget is two and a half images: 16384 * 5 / 2 = 40960 bytes. Two images take 32768 and
    // fit, three take 49152 and do not, so the bytes run out before the limit of four entries.
    FolderBrowseController limited{provider, loader, executor, sink, {4, oneImage * 5 / 2}};
    ASSERT_TRUE(limited.openFolder(dir.path()));
    executor.runListing(executor.listings.size() - 1);
    const auto idIn = [&](const char* name) {
        for (const FolderBrowseFile& file : limited.state().files) {
            if (file.path.endsWith(QLatin1Char('/') + QLatin1String(name))) {
                return file.id;
            }
        }
        return BrowseFileId{};
    };
    const auto show = [&](const char* name) {
        limited.requestPreview(idIn(name));
        // A cached preview submits no job; running the newest one then would only repeat an old
        // load and spoil the count.
        if (limited.state().previewStatus == FolderPreviewStatus::Loading) {
            executor.runPreview(executor.previews.size() - 1);
        }
        return limited.state().previewFromCache;
    };
    EXPECT_FALSE(show("a.png"));
    EXPECT_FALSE(show("b.png"));
    EXPECT_TRUE(show("a.png")); // a is now the most recently used
    EXPECT_FALSE(show("c.png")); // three images exceed the budget: b leaves
    EXPECT_TRUE(show("a.png"));
    EXPECT_TRUE(show("c.png"));
    EXPECT_FALSE(show("b.png"));
    EXPECT_EQ(loader->loads, 4);

    loader->imageEdge = 128; // four times the budget of one image
    // 65536 bytes exceed the 40960 of the whole cache, so showing d.png twice costs two loads: 4 +
    // 2 = 6.
    EXPECT_FALSE(show("d.png"));
    EXPECT_FALSE(show("d.png"));
    EXPECT_EQ(loader->loads, 6);
}

TEST_F(FolderBrowseControllerTest, RefusedSubmitsAndClearsAreReported)
{
    listed(dir.path());
    executor.accepting = false;
    EXPECT_FALSE(controller.requestPreview(idOf("a.png")).isValid());
    EXPECT_EQ(controller.state().previewStatus, FolderPreviewStatus::Failed);
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("高清预览任务未被执行器接受"));
    EXPECT_FALSE(controller.openFolder(dir.path()));
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("目录枚举任务未被执行器接受"));
    EXPECT_FALSE(controller.state().listingId.isNull());

    executor.accepting = true;
    controller.openFolder(dir.path());
    // The listing is still queued here; run after the clear, its result must not bring the files
    // back.
    controller.clearFolder();
    executor.runListing(executor.listings.size() - 1);
    EXPECT_TRUE(controller.state().listingId.isNull());
    EXPECT_TRUE(controller.state().files.isEmpty());
}

TEST(QtFolderPreviewTaskExecutorTest, DeliversOnItsThreadAndTurnsThrowsIntoMessages)
{
    QtFolderPreviewTaskExecutor executor;
    QThread* deliveredOn = nullptr;
    QString listingMessage;
    QString previewMessage;
    // An int is no std::exception, so it gets the general message for an unknown exception, while
    // runtime_error passes on its what() text.
    ASSERT_TRUE(executor.submitListing([]() -> FolderListingResult { throw 42; },
                                       [&](FolderListingResult result) {
                                           deliveredOn = QThread::currentThread();
                                           listingMessage = result.errorMessage;
                                       }));
    ASSERT_TRUE(executor.submit([]() -> FolderPreviewLoadResult { throw std::runtime_error("boom"); },
                                [&](FolderPreviewLoadResult result) { previewMessage = result.errorMessage; }));
    // The callbacks arrive through this thread's event loop, which runs only inside waitFor, so
    // the plain locals they write need no lock.
    ASSERT_TRUE(waitFor([&] { return !listingMessage.isEmpty() && !previewMessage.isEmpty(); }));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(listingMessage, QStringLiteral("目录枚举后台任务抛出未知异常"));
    EXPECT_EQ(previewMessage, QStringLiteral("boom"));

    bool refused = true;
    // submit is refused on a thread other than the executor's own. The join comes before the check
    // so that refused has been written by the time it is read.
    std::thread other([&] {
        refused = !executor.submit([] { return FolderPreviewLoadResult(); }, [](FolderPreviewLoadResult) {});
    });
    other.join();
    EXPECT_TRUE(refused);
}

TEST(SourceFolderPreviewLoaderTest, CaptionsNameThePageCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(path));
    FolderPreviewLoadRequest request;
    request.context = {1, QUuid::createUuid(), 1, BrowseFileId{QUuid::createUuid()}, path, QStringLiteral("key")};
    request.cancellation = std::make_shared<FolderPreviewCancellation>();
    SourceFolderPreviewLoader loader;
    const FolderPreviewLoadResult loaded = loader.load(request);
    ASSERT_EQ(loaded.status, FolderPreviewLoadStatus::Loaded) << loaded.errorMessage.toStdString();
    // For an image of one page the caption has the file name and the hint to double-click for
    // editing, with no count.
    EXPECT_EQ(loaded.caption, QStringLiteral("高清预览: scan.png（双击打开编辑）"));

    // The token belongs to the request, so the same request that just loaded now comes back as
    // cancelled; with no token at all it is an error instead.
    request.cancellation->cancel();
    EXPECT_EQ(loader.load(request).status, FolderPreviewLoadStatus::Cancelled);
    request.cancellation.reset();
    EXPECT_EQ(loader.load(request).errorMessage, QStringLiteral("高清预览任务身份或取消令牌无效"));
}

TEST(FileBatchCoordinatorTest, RunsOneBatchAtATimeAndNeverReportsWorkItDidNotDo)
{
    FileBatchRequest request;
    request.sourceFiles = {QStringLiteral("/a.png"), QStringLiteral("/b.png"), QStringLiteral("/c.png")};

    FileBatchCoordinator idle;
    QSignalSpy idleFinished(&idle, &FileBatchCoordinator::finished);
    request.formatId = QStringLiteral("no-such-format");
    // An unknown format is refused, yet finished is still emitted, within start itself as no event
    // loop has run: argument 1 is 3, one for each source file.
    EXPECT_FALSE(idle.start(request));
    request.formatId.clear();
    ASSERT_EQ(idleFinished.size(), 1);
    EXPECT_EQ(idleFinished.first().at(1).toInt(), 3);
    EXPECT_TRUE(idleFinished.first().at(4).toBool());

    // Declared before the runner, whose function uses it by reference, so it outlives the runner.
    // It holds the batch open until the test has seen a second start refused.
    std::atomic<bool> release{false};
    FileBatchCoordinator runner(nullptr, [&](const FileBatchRequest& r, const auto& progress, const std::atomic<bool>*) {
        progress(1, 3, QStringLiteral("S"), QStringLiteral("D"));
        while (!release.load()) {
            QThread::msleep(1);
        }
        return FileBatchResult{static_cast<int>(r.sourceFiles.size()), 0, QStringLiteral("done"), {}, false};
    });
    QSignalSpy started(&runner, &FileBatchCoordinator::progressStarted);
    QSignalSpy changed(&runner, &FileBatchCoordinator::progressChanged);
    QSignalSpy finished(&runner, &FileBatchCoordinator::finished);
    EXPECT_FALSE(runner.start(FileBatchRequest()));
    ASSERT_TRUE(runner.start(request));
    // start emits progressStarted before it returns; the size of 1 also shows that the refused
    // empty request emitted none.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().at(1).toString(), QStringLiteral("准备中… 共 3 项"));
    EXPECT_FALSE(runner.start(request));
    ASSERT_TRUE(waitFor([&] { return changed.size() == 1; }));
    EXPECT_EQ(changed.first().at(0).toString(), QStringLiteral("S"));
    // The texts come first in the signal, so the 1 that was passed first to progress arrives as
    // argument 2.
    EXPECT_EQ(changed.first().at(2).toInt(), 1);
    release.store(true);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(finished.first().at(0).toInt(), 3);
}

} // namespace
