/*
 * Exercises the bookkeeping that lets a workspace hold image asset references: a transaction
 * retains what is newly wanted when it begins, and its commit makes those references the owner's
 * and releases what is no longer wanted. A transaction dropped without a commit gives back only
 * its own retains. Most tests run against an in-memory store that logs calls and can refuse them,
 * so both counts and call order can be checked. The last one uses the real store on disk, where
 * dropping the final reference deletes the file. The store has to outlive the ownership object,
 * whose destructor still releases into it.
 */
#include "doc-app/workspace/workspace_asset_ownership.h"

#include "doc-fileio/tests/asset_test_support.h"

#include <gmock/gmock.h>

using namespace asset_test;
using doc::app::AssetOwnershipTransaction;
using doc::app::WorkspaceAssetOwnership;
using doc::domain::AnnotationId;
using doc::domain::AnnotationObject;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceSnapshot;

namespace {

// Counts references the way the real store does, but can be told to refuse
// a retain or a release, and records the order of the calls.
class CountingStore final : public doc::fileio::ImageAssetStore {
public:
    // Keyed by trimmed, lower-case hash. An entry is removed when it reaches zero, so an empty
    // table means that no reference is left over.
    QHash<QString, qint64> counts;
    // Both refusal sets are looked up with the normalised hash, so entries must be lower-case and
    // without surrounding spaces.
    QSet<QString> refuseRetain;
    QSet<QString> refuseRelease;
    QString refusalMessage;
    // Attempts are logged before the refusal check, so a refused call appears here too although it
    // changes no count.
    QStringList calls;

    doc::fileio::ImageAssetPutResult put(const QImage&, const ImageAssetMetadata&) override { return {}; }
    doc::fileio::ImageAssetPutResult putReconstructableSource(const QImage&, const ImageAssetMetadata&) override
    {
        return {};
    }
    QImage read(const ImageAssetRef&, QString*) override { return {}; }
    QImage cachedImage(const ImageAssetRef&) override { return {}; }
    QImage cachedOrPendingImage(const ImageAssetRef&) override { return {}; }
    QString verifiedFilePath(const ImageAssetRef&, QString*) override { return {}; }
    QString filePath(const ImageAssetRef&, QString*) override { return {}; }
    bool retain(const ImageAssetRef& ref, QString* error) override
    {
        const QString key = ref.hash.trimmed().toLower();
        calls.append(QStringLiteral("retain ") + key);
        if (refuseRetain.contains(key)) {
            *error = refusalMessage;
            return false;
        }
        ++counts[key];
        return true;
    }
    bool adoptExisting(const ImageAssetRef&, QString*) override { return false; }
    bool release(const ImageAssetRef& ref, QString* error) override
    {
        const QString key = ref.hash.trimmed().toLower();
        calls.append(QStringLiteral("release ") + key);
        // Releasing an asset with no count fails as well, so giving back one reference too many
        // shows up as an error instead of a negative count. The error pointer is written without a
        // check and must not be null on this path.
        if (refuseRelease.contains(key) || counts.value(key) <= 0) {
            *error = refusalMessage;
            return false;
        }
        if (--counts[key] == 0) {
            counts.remove(key);
        }
        return true;
    }
    // Uses value() rather than operator[], so asking about an unknown asset adds no zero entry
    // that would spoil the isEmpty() checks.
    qint64 referenceCount(const ImageAssetRef& ref) const override { return counts.value(ref.hash.trimmed().toLower()); }
    doc::fileio::ImageAssetSweepResult sweepUnreferenced() override { return {}; }
    doc::fileio::ImageAssetCacheStatistics cacheStatistics() const override { return {}; }
};

// Sets only the hash, to the same 64 characters that key() returns for that digit, so a reference
// and its expected table key match.
ImageAssetRef asset(char digit)
{
    ImageAssetRef ref;
    ref.hash = QString(64, QLatin1Char(digit));
    return ref;
}

QString key(char digit)
{
    return QString(64, QLatin1Char(digit));
}

} // namespace

TEST(WorkspaceAssetOwnershipTest, CommitTakesNewAndGivesBackWhatIsNoLongerNeeded)
{
    CountingStore store;
    WorkspaceAssetOwnership ownership(&store);
    ImageAssetRef upper = asset('a');
    upper.hash = upper.hash.toUpper();

    // Three references but two distinct assets: the upper-case spelling folds into the first,
    // leaving one retain for each of a and b.
    auto first = ownership.beginTransaction({asset('a'), upper, asset('b')});
    ASSERT_TRUE(first);
    EXPECT_EQ(store.counts.value(key('a')), 1) << "one reference per asset, whatever the spelling";
    EXPECT_EQ(store.counts.value(key('b')), 1);
    EXPECT_EQ(ownership.heldCount(), 0) << "nothing changes hands before the commit";
    ASSERT_TRUE(first->commit());
    EXPECT_EQ(ownership.heldCount(), 2);

    store.calls.clear();
    auto second = ownership.beginTransaction({upper, asset('c')});
    ASSERT_TRUE(second);
    // Asset a is already held, so beginning the transaction retains only c; b is not released
    // until the commit.
    EXPECT_EQ(store.calls, QStringList{QStringLiteral("retain ") + key('c')});
    ASSERT_TRUE(second->commit());
    EXPECT_EQ(store.counts.value(key('a')), 1);
    EXPECT_EQ(store.counts.value(key('b')), 0);
    EXPECT_EQ(store.counts.value(key('c')), 1);

    QString error;
    EXPECT_FALSE(second->commit(&error));
    EXPECT_EQ(error, QStringLiteral("资产所有权事务已经结束"));

    // An empty wanted set makes the commit release everything still held, here a and c.
    auto close = ownership.beginTransaction({});
    ASSERT_TRUE(close);
    ASSERT_TRUE(close->commit());
    EXPECT_TRUE(store.counts.isEmpty());
    EXPECT_EQ(ownership.heldCount(), 0);
}

TEST(WorkspaceAssetOwnershipTest, RetainFailureRollsBackInReverseSortedOrder)
{
    CountingStore store;
    WorkspaceAssetOwnership ownership(&store);
    store.refuseRetain.insert(key('c'));
    store.refusalMessage = QStringLiteral("store says no");

    QString error;
    // Given as e, c, a, d, b but retained in sorted order: a and b succeed and c is refused, so d
    // and e are never tried. The rollback then releases b before a, and not c, which was never
    // taken.
    auto transaction = ownership.beginTransaction({asset('e'), asset('c'), asset('a'), asset('d'), asset('b')}, &error);
    EXPECT_EQ(transaction, nullptr);
    EXPECT_EQ(error, QStringLiteral("store says no"));
    EXPECT_EQ(store.calls, (QStringList{QStringLiteral("retain ") + key('a'), QStringLiteral("retain ") + key('b'),
                                        QStringLiteral("retain ") + key('c'), QStringLiteral("release ") + key('b'),
                                        QStringLiteral("release ") + key('a')}));
    EXPECT_TRUE(store.counts.isEmpty());
    EXPECT_EQ(ownership.heldCount(), 0);

    // With no message from the store, the caller gets the ownership's own text naming the asset.
    store.refusalMessage.clear();
    EXPECT_EQ(ownership.beginTransaction({asset('c')}, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("无法取得工作区图像资产引用：%1").arg(key('c')));

    ImageAssetRef blank;
    // A hash of spaces trims to nothing. One such reference fails the whole request, and the valid
    // asset beside it ends with no reference.
    blank.hash = QStringLiteral("  ");
    EXPECT_EQ(ownership.beginTransaction({asset('a'), blank}, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("工作区包含无效的图像资产引用"));
    EXPECT_EQ(store.counts.value(key('a')), 0);
}

TEST(WorkspaceAssetOwnershipTest, DroppedTransactionReleasesExactlyWhatItTook)
{
    CountingStore store;
    WorkspaceAssetOwnership ownership(&store);
    ASSERT_TRUE(ownership.beginTransaction({asset('a')})->commit());
    {
        auto dropped = ownership.beginTransaction({asset('a'), asset('b')});
        ASSERT_TRUE(dropped);
        EXPECT_EQ(store.counts.value(key('b')), 1);
    }
    // Asset a was held before the dropped transaction began, so the rollback leaves its count at 1
    // and takes back only b.
    EXPECT_EQ(store.counts.value(key('a')), 1);
    EXPECT_EQ(store.counts.value(key('b')), 0);

    // A release the store refuses during rollback is kept, not lost.
    auto failing = ownership.beginTransaction({asset('a'), asset('f')});
    // Set after the retain has succeeded, so it is the rollback run by reset() that fails, not the
    // start of the transaction.
    store.refuseRelease.insert(key('f'));
    failing.reset();
    EXPECT_TRUE(ownership.holds(asset('f')));
    EXPECT_EQ(ownership.lastError(), QStringLiteral("回滚工作区资产引用失败：%1").arg(key('f')));

    // The next reconcile tries it again and reports what still fails.
    QString error;
    // The wanted set leaves out f, which is still held from the failed rollback, so this commit
    // has to release it and is refused again.
    auto next = ownership.beginTransaction({asset('a')});
    EXPECT_FALSE(next->commit(&error));
    EXPECT_EQ(error, QStringLiteral("无法释放工作区图像资产：%1").arg(key('f')));
    store.refuseRelease.clear();
    EXPECT_TRUE(ownership.releaseAll(&error));
    EXPECT_TRUE(store.counts.isEmpty());
}

TEST(WorkspaceAssetOwnershipTest, DestructionGivesBackEverything)
{
    CountingStore store;
    {
        WorkspaceAssetOwnership ownership(&store);
        ASSERT_TRUE(ownership.beginTransaction({asset('a'), asset('b')})->commit());
        EXPECT_EQ(ownership.store(), &store);
    }
    EXPECT_TRUE(store.counts.isEmpty());
}

TEST(WorkspaceAssetOwnershipTest, ValidationAndCollection)
{
    WorkspaceSnapshot snapshot;
    PageRecord cold;
    cold.id = PageId::create();
    PageRecord materialized;
    materialized.id = PageId::create();
    materialized.materializationState = 2;
    materialized.imageAsset = asset('a');
    AnnotationObject ellipse;
    ellipse.id = AnnotationId::create();
    ellipse.kind = AnnotationObject::Ellipse;
    ellipse.imageAsset = asset('b');
    AnnotationObject raster;
    raster.id = AnnotationId::create();
    raster.kind = AnnotationObject::RasterEffect;
    raster.imageAsset = asset('a');
    materialized.annotations.objects = {ellipse, raster};
    // The cold page has no asset and still passes validation, since it was never marked as
    // materialized.
    snapshot.pages = {cold, materialized};

    QString error;
    EXPECT_TRUE(doc::app::validateWorkspaceAssetRefs(snapshot, &error));
    EXPECT_TRUE(error.isNull());
    const QList<ImageAssetRef> refs = doc::app::collectWorkspaceAssetRefs(snapshot);
    // Page asset first, then its annotations in order. Duplicates stay in the list, and the
    // ellipse's asset is collected too.
    EXPECT_EQ(refs, (QList<ImageAssetRef>{asset('a'), asset('b'), asset('a')}));

    snapshot.pages[1].annotations.objects[1].imageAsset.hash = QStringLiteral(" ");
    EXPECT_FALSE(doc::app::validateWorkspaceAssetRefs(snapshot, &error));
    EXPECT_EQ(error, QStringLiteral("贴纸或光栅标注缺少有效图像资产：%1").arg(raster.id.toString()));

    // The raster annotation is still blank here, so the page message also shows that a page's own
    // asset is checked before its annotations.
    snapshot.pages[1].imageAsset = ImageAssetRef{};
    EXPECT_FALSE(doc::app::validateWorkspaceAssetRefs(snapshot, &error));
    EXPECT_EQ(error, QStringLiteral("已物化页面缺少有效图像资产：%1").arg(materialized.id.toString()));
}

TEST(WorkspaceAssetOwnershipTest, WorksAgainstTheRealStore)
{
    QTemporaryDir dir;
    ContentAddressedImageAssetStore store(dir.filePath(QStringLiteral("assets")), {}, kCacheBytes, 5, kCacheBytes);
    const ImageAssetRef page = store.put(patternImage(10, 10), {}).ref;
    {
        WorkspaceAssetOwnership ownership(&store);
        ASSERT_TRUE(ownership.beginTransaction({page})->commit());
        // One reference comes from put() and one from the commit. Releasing the first leaves the
        // workspace holding the last, so the file goes when the scope ends.
        EXPECT_EQ(store.referenceCount(page), 2);
        ASSERT_TRUE(store.release(page));
    }
    EXPECT_FALSE(QFile::exists(page.path)) << "the last reference went with the workspace";
}
