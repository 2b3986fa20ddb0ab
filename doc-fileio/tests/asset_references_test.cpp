/*
 * Checks the life of stored image files: how put, retain and adoption raise a count, how the
 * release to zero deletes the file with its thumbnails, and what a sweep may remove later. The
 * fixture tests run a real store on a directory; a store made afterwards starts without counts,
 * which stands for a new run of the program. Leases are tested on that store and, where a call has
 * to fail without a message, on a mock. The hook fails or holds a put at a numbered stage, so the
 * sweep tests can fix the order of the threads.
 */
#include "asset_test_support.h"

#include "doc-fileio/assets/image_asset_lease.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace asset_test;
using doc::fileio::ImageAssetLease;
using doc::fileio::ImageAssetStore;
using ::testing::_;
using ::testing::Return;

namespace {

// Lets a test choose what retain and release return. The actions used here give back just a bool
// and leave the error string untouched, which is what makes a lease fall back on its own message.
class MockAssetStore : public ImageAssetStore {
public:
    MOCK_METHOD(doc::fileio::ImageAssetPutResult, put, (const QImage&, const ImageAssetMetadata&), (override));
    MOCK_METHOD(doc::fileio::ImageAssetPutResult, putReconstructableSource,
                (const QImage&, const ImageAssetMetadata&), (override));
    MOCK_METHOD(QImage, read, (const ImageAssetRef&, QString*), (override));
    MOCK_METHOD(QImage, cachedImage, (const ImageAssetRef&), (override));
    MOCK_METHOD(QImage, cachedOrPendingImage, (const ImageAssetRef&), (override));
    MOCK_METHOD(QString, verifiedFilePath, (const ImageAssetRef&, QString*), (override));
    MOCK_METHOD(QString, filePath, (const ImageAssetRef&, QString*), (override));
    MOCK_METHOD(bool, retain, (const ImageAssetRef&, QString*), (override));
    MOCK_METHOD(bool, adoptExisting, (const ImageAssetRef&, QString*), (override));
    MOCK_METHOD(bool, release, (const ImageAssetRef&, QString*), (override));
    MOCK_METHOD(qint64, referenceCount, (const ImageAssetRef&), (const, override));
    MOCK_METHOD(doc::fileio::ImageAssetSweepResult, sweepUnreferenced, (), (override));
    MOCK_METHOD(doc::fileio::ImageAssetCacheStatistics, cacheStatistics, (), (const, override));
};

// Leaves path and size unset, so a store given this reference has to work out the file from the
// hash.
ImageAssetRef refWithHash(const QString& hash)
{
    ImageAssetRef ref;
    ref.hash = hash;
    return ref;
}

// The folder is taken from the asset's path, so it lies beside the asset in the folder named by
// the first two hash digits: for ab... it is <root>/ab/.thumbnails. The reference therefore needs
// its path filled in.
QString thumbnailDirectory(const ImageAssetRef& ref)
{
    return QFileInfo(ref.path).absolutePath() + QStringLiteral("/.thumbnails");
}

} // namespace

using AssetReferences = StoreFixture;

TEST_F(AssetReferences, RetainCountsOnlyVerifiedAssetsAndReleaseDeletesAtZero)
{
    // put() already counts one reference, so the retain below makes 2 and it takes two releases to
    // reach zero.
    auto store = makeStore();
    const ImageAssetRef ref = store->put(patternImage(10, 10), {}).ref;
    const QString thumbs = thumbnailDirectory(ref);
    // Two thumbnails share the hash as their prefix but differ in size and suffix, and a third
    // belongs to another name. The clean-up must go by the prefix, not by a fixed list of names.
    placeBytes(thumbs + QLatin1Char('/') + ref.hash + QStringLiteral("-v1-200x320-0-1--1.png"), "t");
    placeBytes(thumbs + QLatin1Char('/') + ref.hash + QStringLiteral("-v1-320x320-0-1-75.jpg"), "t");
    placeBytes(thumbs + QStringLiteral("/other-v1-1.png"), "t");

    ASSERT_TRUE(store->retain(ref));
    EXPECT_EQ(store->referenceCount(ref), 2);
    ASSERT_TRUE(store->release(ref));
    EXPECT_TRUE(QFile::exists(ref.path));

    QString error;
    ASSERT_TRUE(store->release(ref, &error));
    EXPECT_FALSE(QFile::exists(ref.path));
    EXPECT_EQ(QDir(thumbs).entryList(QDir::Files), QStringList{QStringLiteral("other-v1-1.png")});
    EXPECT_TRUE(store->cachedImage(ref).isNull());

    // The count does not go below zero: one release too many fails with its own message. Retain
    // cannot bring the asset back either, as its file is gone, and a malformed hash is told apart
    // from a missing file.
    EXPECT_FALSE(store->release(ref, &error));
    EXPECT_EQ(error, QStringLiteral("图像资产引用计数已经为零：%1").arg(ref.hash));
    EXPECT_FALSE(store->retain(ref, &error));
    EXPECT_EQ(error, QStringLiteral("图像资产不存在：%1").arg(ref.path));
    EXPECT_EQ(store->referenceCount(ref), 0);
    EXPECT_FALSE(store->retain(refWithHash(QStringLiteral("xyz")), &error));
    EXPECT_EQ(error, QStringLiteral("图像资产内容哈希无效"));
}

TEST_F(AssetReferences, ReleaseOfAGoneFileSucceedsAndStillClearsThumbnails)
{
    auto store = makeStore();
    const ImageAssetRef ref = store->put(patternImage(10, 10, 3), {}).ref;
    const QString thumbnail = thumbnailDirectory(ref) + QLatin1Char('/') + ref.hash + QStringLiteral("-v1-x.jpg");
    placeBytes(thumbnail, "t");
    ASSERT_TRUE(QFile::remove(ref.path));
    // A file that is already gone counts as deleted, so the release goes on to the thumbnails
    // instead of stopping with an error.
    EXPECT_TRUE(store->release(ref));
    EXPECT_FALSE(QFile::exists(thumbnail));
}

TEST_F(AssetReferences, FailedDeletionKeepsOneReference)
{
    auto store = makeStore();
    const ImageAssetRef ref = store->put(patternImage(10, 10, 4), {}).ref;
    // A directory in the file's place cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(ref.path));
    // The inner directory keeps it from being empty, so a removal that accepts empty directories
    // would fail too.
    ASSERT_TRUE(QDir().mkpath(ref.path + QStringLiteral("/inner")));
    QString error;
    EXPECT_FALSE(store->release(ref, &error));
    EXPECT_EQ(error, QStringLiteral("无法删除不再引用的图像资产：%1").arg(ref.path));
    // The count is back at the 1 it had before the call, so the caller still owns the reference
    // and can release it again later.
    EXPECT_EQ(store->referenceCount(ref), 1);
}

TEST_F(AssetReferences, ThumbnailDirectoryBehindALinkIsLeftAlone)
{
    auto store = makeStore();
    const ImageAssetRef ref = store->put(patternImage(10, 10, 5), {}).ref;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    // The name carries the asset's hash as prefix, so a clean-up that followed the link would
    // delete it.
    const QString victim = elsewhere + QLatin1Char('/') + ref.hash + QStringLiteral("-v1-a.png");
    placeBytes(victim, "keep me");
    // The link takes the place of the thumbnail folder, which put() has not created; otherwise
    // making the link would fail.
    ASSERT_TRUE(QFile::link(elsewhere, thumbnailDirectory(ref)));
    ASSERT_TRUE(store->release(ref));
    EXPECT_TRUE(QFile::exists(victim));
}

TEST_F(AssetReferences, AdoptExistingChecksOnlyTheHeader)
{
    ImageAssetRef ref;
    {
        // The writer goes out of scope with its count while the file stays on disk, as after the
        // end of a run.
        auto writer = makeStore();
        ref = writer->put(patternImage(21, 13), {}).ref;
    }
    auto store = makeStore();
    QString error;
    ImageAssetRef other = ref;
    // Width and height are swapped, 13x21 for 21x13, so a comparison of pixel counts alone would
    // not notice.
    other.size = QSize(13, 21);
    EXPECT_FALSE(store->adoptExisting(other, &error));
    EXPECT_EQ(error, QStringLiteral("图像资产尺寸与恢复清单不一致：%1").arg(ref.path));
    EXPECT_TRUE(store->adoptExisting(ref, &error)) << error.toStdString();
    // The value is 1 and not 2, because the refused adoption before it left no count behind.
    EXPECT_EQ(store->referenceCount(ref), 1);

    // A readable image under a name that is not its hash is still taken.
    const QString foreignHash(64, QLatin1Char('a'));
    // The folder "aa" is the first two digits of the hash; the store looks nowhere else, since the
    // reference built below has no path.
    const QString foreignPath = QDir(root()).filePath(QStringLiteral("aa/") + foreignHash + QStringLiteral(".png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(foreignPath).absolutePath()));
    ASSERT_TRUE(patternImage(8, 8).save(foreignPath, "PNG"));
    ImageAssetRef foreign = refWithHash(foreignHash);
    foreign.size = QSize(8, 8);
    EXPECT_TRUE(store->adoptExisting(foreign, &error));

    // The asset is already counted from the adoption above, yet another adoption looks at the file
    // again: garbage fails on its header, and a removed file is reported as missing. The reader's
    // own text after the colon is not compared.
    placeBytes(foreignPath, "garbage");
    EXPECT_FALSE(store->adoptExisting(foreign, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("图像资产头无效 %1：").arg(foreignPath)));
    QFile::remove(foreignPath);
    EXPECT_FALSE(store->adoptExisting(foreign, &error));
    EXPECT_EQ(error, QStringLiteral("图像资产不存在：%1").arg(foreignPath));
}

TEST_F(AssetReferences, LeaseRetainsEachDistinctAssetOnce)
{
    std::shared_ptr<ContentAddressedImageAssetStore> store = makeStore();
    const ImageAssetRef ref = store->put(patternImage(10, 10, 6), {}).ref;
    ImageAssetRef spelled = ref;
    // A leading space and capitals still spell the same hash. The lease has to compare hashes
    // trimmed and in one case, or it would retain this asset twice and the count below would be 3.
    spelled.hash = QStringLiteral(" ") + ref.hash.toUpper();

    QString error;
    auto lease = ImageAssetLease::acquire(store, {ref, spelled}, &error);
    ASSERT_TRUE(lease) << error.toStdString();
    EXPECT_EQ(lease->size(), 1);
    // One reference comes from put() and one from the lease.
    EXPECT_EQ(store->referenceCount(ref), 2);
    EXPECT_TRUE(lease->contains(spelled));
    EXPECT_FALSE(lease->contains(refWithHash(QStringLiteral("   "))));
    EXPECT_EQ(lease->store(), store.get());
    // Destroying a lease gives back what it holds, so the count falls to the one from put() and
    // the file stays.
    lease.reset();
    EXPECT_EQ(store->referenceCount(ref), 1);

    // Leasing nothing is not a failure: the result is a valid lease of size 0, so callers can tell
    // it from the null of a failed acquire.
    auto empty = ImageAssetLease::acquireFromStore(*store, {}, &error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isValid());
    EXPECT_EQ(empty->size(), 0);
}

TEST_F(AssetReferences, AcquireFailingAtItsThirdReferenceLeavesEveryCountUnchanged)
{
    // The two good assets stand before the bad reference, so there are two retains to undo when
    // the third fails. The repeated first asset behind it must not disturb the counts either.
    std::shared_ptr<ContentAddressedImageAssetStore> store = makeStore();
    const ImageAssetRef a = store->put(patternImage(10, 10, 7), {}).ref;
    const ImageAssetRef b = store->put(patternImage(10, 10, 8), {}).ref;
    const ImageAssetRef missing = refWithHash(QString(64, QLatin1Char('c')));

    struct Case {
        ImageAssetRef third;
        bool fromStore;
        QString message;
    };
    const QString missingPath = QDir(root()).filePath(QStringLiteral("cc/") + missing.hash + QStringLiteral(".png"));
    // In the first case the store fails and its message, with the path built from the hash, is
    // passed on. Blank hashes are refused with the lease's own text, whose wording differs between
    // acquire and acquireFromStore.
    const Case cases[] = {
        {missing, false, QStringLiteral("图像资产不存在：%1").arg(missingPath)},
        {refWithHash(QStringLiteral(" ")), false, QStringLiteral("不能租用无效的图像资产")},
        {refWithHash(QStringLiteral(" ")), true, QStringLiteral("Cannot lease an invalid image asset")},
    };
    for (const Case& c : cases) {
        QString error;
        auto lease = c.fromStore ? ImageAssetLease::acquireFromStore(*store, {a, b, c.third, a}, &error)
                                 : ImageAssetLease::acquire(store, {a, b, c.third, a}, &error);
        EXPECT_EQ(lease, nullptr);
        EXPECT_EQ(error, c.message);
        // Both counts must be at the 1 from put() after each case. A retain that was not undone
        // would show as 2, and one undone twice as 0.
        EXPECT_EQ(store->referenceCount(a), 1);
        EXPECT_EQ(store->referenceCount(b), 1);
        EXPECT_EQ(store->referenceCount(missing), 0);
    }

    QString error;
    EXPECT_EQ(ImageAssetLease::acquire(nullptr, {a}, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("缺少图像资产仓库"));
}

TEST_F(AssetReferences, AdoptTakesOverThePutReference)
{
    std::shared_ptr<ContentAddressedImageAssetStore> store = makeStore();
    const ImageAssetRef ref = store->put(patternImage(10, 10, 9), {}).ref;
    QString error;
    // Unlike acquire, adopt does not retain: the lease becomes the owner of the reference put()
    // counted. The count stays 1, and the lease's release is the one that deletes the file.
    auto lease = ImageAssetLease::adopt(store, ref, &error);
    ASSERT_TRUE(lease);
    EXPECT_EQ(store->referenceCount(ref), 1);
    EXPECT_TRUE(lease->release(&error));
    EXPECT_FALSE(lease->isValid());
    EXPECT_FALSE(QFile::exists(ref.path));

    // An empty hash and one of white space only are both refused, as is a missing store, before a
    // lease comes into being.
    EXPECT_EQ(ImageAssetLease::adopt(store, refWithHash(QString()), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("不能接管无效的图像资产引用"));
    EXPECT_EQ(ImageAssetLease::adopt(nullptr, ref, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("缺少图像资产仓库"));
    EXPECT_EQ(ImageAssetLease::adoptFromStore(*store, refWithHash(QStringLiteral("\t")), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("不能接管无效的图像资产引用"));
}

TEST(AssetLeaseRelease, FailedReleasesStayHeldAndAreRetried)
{
    // Declared before the lease so that it is destroyed after it; the lease works on this object
    // without owning it.
    MockAssetStore store;
    const ImageAssetRef first = refWithHash(QString(64, QLatin1Char('1')));
    const ImageAssetRef second = refWithHash(QString(64, QLatin1Char('2')));
    // Set up before the InSequence object exists, so it takes no part in the order demanded of the
    // releases.
    EXPECT_CALL(store, retain(_, _)).WillRepeatedly(Return(true));
    auto lease = ImageAssetLease::acquireFromStore(store, {first, second});
    ASSERT_TRUE(lease);

    ::testing::InSequence order;
    // Released last to first; the second fails without a message of its own.
    EXPECT_CALL(store, release(second, _)).WillOnce(Return(false));
    // The failure of one release does not stop the others. Only the failed reference stays in the
    // lease, so the retry below calls the store for it alone.
    EXPECT_CALL(store, release(first, _)).WillOnce(Return(true));
    QString error;
    EXPECT_FALSE(lease->release(&error));
    EXPECT_EQ(error, QStringLiteral("Failed to release image asset"));
    EXPECT_TRUE(lease->isValid());
    EXPECT_EQ(lease->size(), 1);
    EXPECT_TRUE(lease->contains(second));

    EXPECT_CALL(store, release(second, _)).WillOnce(Return(true));
    EXPECT_TRUE(lease->release(&error));
    // The string still held the text of the failed attempt, so success has to clear it.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(lease->isValid());
    // Nothing is left for the destructor to release; another call would go beyond the WillOnce
    // expectations and fail the test.
    lease.reset();
}

TEST(AssetLeaseRelease, RetainFailureWithoutMessageGetsTheLeaseMessage)
{
    MockAssetStore store;
    const ImageAssetRef first = refWithHash(QString(64, QLatin1Char('1')));
    const ImageAssetRef second = refWithHash(QString(64, QLatin1Char('2')));
    EXPECT_CALL(store, retain(first, _)).WillRepeatedly(Return(true));
    EXPECT_CALL(store, retain(second, _)).WillRepeatedly(Return(false));
    // Two failed acquires follow, and each has to give back the first reference once.
    EXPECT_CALL(store, release(first, _)).Times(2).WillRepeatedly(Return(true));
    QString error;
    EXPECT_EQ(ImageAssetLease::acquireFromStore(store, {first, second}, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Failed to retain image asset"));
    // The mock lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete it.
    std::shared_ptr<ImageAssetStore> shared(&store, [](ImageAssetStore*) {});
    EXPECT_EQ(ImageAssetLease::acquire(shared, {first, second}, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("无法保留图像资产"));
}

using AssetSweep = StoreFixture;

TEST_F(AssetSweep, OtherProcessesAssetsAndStageFilesSurvive)
{
    // Another instance shares the root: its files are not counted here.
    ImageAssetRef foreign;
    {
        auto other = makeStore();
        foreign = other->put(patternImage(10, 10, 10), {}).ref;
    }
    // The name has the form of a stage file, so the sweep cannot pass it over merely for looking
    // unrelated.
    const QString foreignStage = QDir(root()).filePath(QStringLiteral(".asset-stage-0d0e7f1a-0000-4000-8000-000000000000.tmp"));
    placeBytes(foreignStage, "in flight elsewhere");

    auto store = makeStore();
    const ImageAssetRef mine = store->put(patternImage(10, 10, 11), {}).ref;
    // This store has neither counted the foreign asset nor written the foreign stage, and no
    // sole-user check has been set. It must take both for the property of a running instance.
    const doc::fileio::ImageAssetSweepResult result = store->sweepUnreferenced();
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.removedAssets, 0);
    EXPECT_EQ(result.removedStageFiles, 0);
    EXPECT_TRUE(QFile::exists(foreign.path));
    EXPECT_TRUE(QFile::exists(foreignStage));
    EXPECT_TRUE(QFile::exists(mine.path));
    // Reading does not need a count: an asset written by another instance opens by its reference.
    EXPECT_FALSE(store->read(foreign).isNull());
}

TEST_F(AssetSweep, OwnStageFileThatCouldNotBeDeletedIsSweptButNotOneBeingWritten)
{
    auto store = makeStore();
    // The stage is swapped for a directory so the failed write cannot
    // delete it, as when a file stays locked.
    QString stuckStage;
    // Runs inside the put when its stage file is on disk and not yet published. The test on
    // stuckStage limits the swap to the first time, so a later put keeps its stage file.
    hook.onStageSeen = [&](int stage) {
        if (stage != 1 || !stuckStage.isEmpty()) {
            return;
        }
        // The names begin with a dot, so on Unix they are listed only with the Hidden filter.
        for (const QString& name : QDir(root()).entryList({QStringLiteral(".asset-stage-*.tmp")},
                                                          QDir::Files | QDir::Hidden)) {
            stuckStage = QDir(root()).filePath(name);
        }
        QFile::remove(stuckStage);
        QDir().mkpath(stuckStage + QStringLiteral("/locked"));
    };
    // The put is made to fail right behind the swap. It then tries to remove its stage, meets a
    // directory that is not empty, and has to remember the path for a later sweep.
    hook.failAt(1);
    EXPECT_FALSE(store->put(patternImage(10, 10, 12), {}).isOk());
    // Both settings are taken back, as the put on the second thread passes stage 1 too and is
    // meant to succeed.
    hook.onStageSeen = nullptr;
    hook.failAt(-1);
    ASSERT_FALSE(stuckStage.isEmpty());
    // Puts a plain file at the remembered path, as when a lock on it has ended, so the sweep can
    // now delete it.
    ASSERT_TRUE(QDir(stuckStage).removeRecursively());
    placeBytes(stuckStage, "left behind");

    // Meanwhile another put of this process is between stage and publish.
    hook.holdAt(1);
    std::thread writer([&] { EXPECT_TRUE(store->put(patternImage(10, 10, 13), {}).isOk()); });
    ASSERT_TRUE(hook.waitUntilHeld());
    // Two stage files are on disk: the abandoned one and the one the held writer still needs. The
    // sweep may take the first only, hence a result of 1; taking the other would make the writer's
    // publishing fail.
    const doc::fileio::ImageAssetSweepResult result = store->sweepUnreferenced();
    EXPECT_EQ(result.removedStageFiles, 1);
    EXPECT_FALSE(QFile::exists(stuckStage));
    const auto stages = QDir(root()).entryList({QStringLiteral(".asset-stage-*.tmp")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(stages.size(), 1) << "the stage being written stays";
    hook.letGo();
    writer.join();
    EXPECT_TRUE(QDir(root()).entryList({QStringLiteral(".asset-stage-*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
}

namespace {

// Gives a file a modification time from before this test process started.
void makeOlderThanThisProcess(const QString& path)
{
    // setFileTime works on an open file only. An ASSERT that fails leaves this helper but not the
    // test that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
}

} // namespace

// A source page released while it was being written is deleted by the writer
// itself; when that deletion fails the sweep removes the file later, once it
// can.
TEST_F(AssetSweep, PublishedPageThatCouldNotBeDeletedIsSweptLater)
{
    auto store = makeStore();
    // The first sweep stops inside the sole-user question, holding the store's
    // lock, so the writer publishes and then waits for that lock.
    std::mutex gate;
    std::condition_variable changed;
    bool asked = false;
    bool answer = false;
    // This callback is what stops the sweep: it reports that it was reached and then waits for the
    // answer. As answer stays true once set, the later sweeps pass through without waiting.
    // Returning false keeps the sweep from treating other files as leftovers.
    store->setSoleCacheUserCheck([&] {
        std::unique_lock lock(gate);
        asked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return answer; });
        return false;
    });

    // putReconstructableSource returns its reference while the writing goes on elsewhere. Stage 2
    // holds that writer just before publishing, so the release below drops the count to zero while
    // there is no file to delete yet.
    hook.holdAt(2);
    const ImageAssetRef ref = store->putReconstructableSource(patternImage(30, 20, 30), {}).ref;
    ASSERT_TRUE(hook.waitUntilHeld());
    ASSERT_TRUE(store->release(ref));
    doc::fileio::ImageAssetSweepResult first;
    std::thread sweeper([&] { first = store->sweepUnreferenced(); });
    {
        std::unique_lock lock(gate);
        // The writer may be let go only when the sweep is known to be inside the callback;
        // otherwise it could get the store's lock first and delete the page itself.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return asked; }));
    }
    hook.letGo();
    QElapsedTimer timer;
    timer.start();
    // Publishing does not need the lock, so the file appears while the sweep is still stopped.
    // Polling is limited to ten seconds so that a lost write fails the test instead of hanging it.
    while (!QFileInfo::exists(ref.path) && timer.elapsed() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(QFileInfo::exists(ref.path));
    // A directory in the published file's place: the writer cannot delete it.
    ASSERT_TRUE(QFile::remove(ref.path));
    ASSERT_TRUE(QDir().mkpath(ref.path + QStringLiteral("/locked")));
    {
        std::lock_guard lock(gate);
        // Set under the mutex the callback waits with, so the wake-up cannot fall between its test
        // of the value and its sleep.
        answer = true;
    }
    changed.notify_all();
    sweeper.join();
    EXPECT_EQ(first.removedAssets, 0);

    // Until it can be deleted the sweep says so; then it goes with its thumbnails.
    const QString failure = QStringLiteral("无法清理未引用图像资产：%1").arg(ref.path);
    doc::fileio::ImageAssetSweepResult blocked;
    timer.restart();
    // The writer tries its deletion on its own thread once the lock is free, so the first sweeps
    // may come too early and report nothing. They are repeated until the failed deletion is known.
    do {
        blocked = store->sweepUnreferenced();
    } while (blocked.error.isEmpty() && timer.elapsed() < 10000);
    EXPECT_EQ(blocked.error, failure);
    EXPECT_EQ(blocked.removedAssets, 0);

    ASSERT_TRUE(QDir(ref.path).removeRecursively());
    // The content does not match the hash in the name, and the sweep still takes the file: the
    // store goes by the path it remembered, not by the bytes.
    placeBytes(ref.path, "left behind");
    const QString thumbnail = thumbnailDirectory(ref) + QLatin1Char('/') + ref.hash + QStringLiteral("-v1-a.jpg");
    placeBytes(thumbnail, "t");
    const doc::fileio::ImageAssetSweepResult swept = store->sweepUnreferenced();
    EXPECT_TRUE(swept.error.isEmpty()) << swept.error.toStdString();
    EXPECT_EQ(swept.removedAssets, 1);
    EXPECT_FALSE(QFileInfo::exists(ref.path));
    EXPECT_FALSE(QFileInfo::exists(thumbnail));
    // The path is forgotten after its removal, so a further sweep does not count it again.
    EXPECT_EQ(store->sweepUnreferenced().removedAssets, 0);
}

// Stage files and unreferenced assets that ended runs left behind go once
// this process is the cache's only user; anything newer than this process,
// counted, or out of place stays.
TEST_F(AssetSweep, LeftoversOfEndedRunsGoWhenThisProcessIsTheOnlyUser)
{
    ImageAssetRef leftover;
    ImageAssetRef kept;
    {
        // Both assets lose their counts with this store, so the next one sees them as files of an
        // ended run.
        auto earlierRun = makeStore();
        leftover = earlierRun->put(patternImage(10, 10, 40), {}).ref;
        kept = earlierRun->put(patternImage(10, 10, 41), {}).ref;
    }
    const QString leftoverThumbnail =
        thumbnailDirectory(leftover) + QLatin1Char('/') + leftover.hash + QStringLiteral("-v1-b.png");
    // The thumbnail is not made older below; it has to go because its asset goes, whatever its own
    // age.
    placeBytes(leftoverThumbnail, "t");
    const QString rootStage = QDir(root()).filePath(QStringLiteral(".asset-stage-11111111-0000-4000-8000-000000000000.tmp"));
    // Stage files are looked for in the fan-out folders as well as in the root, so one is placed
    // in each.
    const QString fanOutStage = QFileInfo(kept.path).absolutePath() +
                                QStringLiteral("/.asset-stage-22222222-0000-4000-8000-000000000000.tmp");
    placeBytes(rootStage, "interrupted");
    placeBytes(fanOutStage, "interrupted");
    // The name is that of a valid asset and the file is made old as well, so its folder is the one
    // thing that keeps it.
    const QString misplaced = QDir(root()).filePath(QStringLiteral("elsewhere/") + leftover.hash + QStringLiteral(".png"));
    placeBytes(misplaced, "not in its fan-out folder");
    for (const QString& path : {leftover.path, kept.path, rootStage, fanOutStage, misplaced}) {
        makeOlderThanThisProcess(path);
    }

    auto store = makeStore();
    // Written after this process started: it may belong to a live instance.
    const ImageAssetRef recent = makeStore()->put(patternImage(10, 10, 42), {}).ref;
    // Adoption counts this old file again, which must protect it where the equally old leftover
    // goes.
    ASSERT_TRUE(store->adoptExisting(kept));

    bool sole = false;
    // The flag is captured by reference, so the test can change the answer between two sweeps of
    // the same store. With false, the old files must all stay.
    store->setSoleCacheUserCheck([&sole] { return sole; });
    doc::fileio::ImageAssetSweepResult result = store->sweepUnreferenced();
    EXPECT_EQ(result.removedAssets, 0);
    EXPECT_EQ(result.removedStageFiles, 0);
    EXPECT_TRUE(QFileInfo::exists(leftover.path));
    EXPECT_TRUE(QFileInfo::exists(rootStage));

    sole = true;
    result = store->sweepUnreferenced();
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // Of the assets just the leftover is old, uncounted and in its proper folder; the two stage
    // files are the one in the root and the one in the fan-out folder.
    EXPECT_EQ(result.removedAssets, 1);
    EXPECT_EQ(result.removedStageFiles, 2);
    EXPECT_FALSE(QFileInfo::exists(leftover.path));
    EXPECT_FALSE(QFileInfo::exists(leftoverThumbnail));
    EXPECT_FALSE(QFileInfo::exists(rootStage));
    EXPECT_FALSE(QFileInfo::exists(fanOutStage));
    EXPECT_TRUE(QFileInfo::exists(kept.path));
    EXPECT_TRUE(QFileInfo::exists(misplaced));
    EXPECT_TRUE(QFileInfo::exists(recent.path));
    EXPECT_FALSE(store->read(kept).isNull());
}
