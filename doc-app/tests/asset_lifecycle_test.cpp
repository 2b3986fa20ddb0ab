#include "doc-app/tests/workspace_test_support.h"

#include <map>

using namespace workspace_test;
using doc::app::ImageReplacement;
using doc::app::PageDeletion;

namespace {

// The workspace holds the only reference to every image it shows, so the
// store's counts and files show exactly what history keeps alive.
class AssetLifecycleTest : public WorkspaceFixture {
protected:
    // Stores an image and hands its reference over: after the command
    // publishes, the workspace's reference is the only one.
    ImageAssetRef transient(int seed)
    {
        doc::fileio::ImageAssetMetadata metadata;
        metadata.dpi = 300;
        return store->put(asset_test::patternImage(40, 30, seed), metadata).ref;
    }

    std::map<QString, qint64> counts(const QList<ImageAssetRef>& refs) const
    {
        std::map<QString, qint64> result;
        for (const ImageAssetRef& ref : refs) {
            result[ref.hash] = store->referenceCount(ref);
        }
        return result;
    }

    std::set<QString> files() const { return asset_test::filesBelow(dir.filePath(QStringLiteral("assets"))); }
};

TEST_F(AssetLifecycleTest, CountsReturnToTheirStartAfterUndoRedoAndDiscard)
{
    QList<PageRecord> pages;
    QList<ImageAssetRef> loaded;
    for (int i = 0; i < 3; ++i) {
        const ImageAssetRef ref = transient(i);
        loaded.append(ref);
        pages.append(materializedPage(ref));
    }
    ASSERT_TRUE(workspace->reset(document(pages)));
    for (const ImageAssetRef& ref : loaded) {
        store->release(ref); // the loader's lease ends; the workspace keeps its own
    }
    const std::map<QString, qint64> start = counts(loaded);
    EXPECT_EQ(files().size(), 3U);
    for (const auto& [hash, n] : start) {
        EXPECT_EQ(n, 1) << hash.toStdString();
    }

    QList<ImageAssetRef> edits;
    for (int step = 0; step < 4; ++step) {
        edits.append(transient(100 + step));
        const PageId target = pages.at(step % 3).id;
        QString error;
        ASSERT_TRUE(workspace->applyCommand(EditCommand{QStringLiteral("步骤%1").arg(step),
                                                        ImageReplacement{target, edits.last(), 0}},
                                            &error))
            << error.toStdString();
        store->release(edits.last());
    }
    for (const ImageAssetRef& ref : edits) {
        EXPECT_EQ(count(ref), 1);
    }
    EXPECT_EQ(counts(loaded), start);

    // Undo and redo move between kept snapshots: no count changes.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(workspace->undo());
        EXPECT_EQ(counts(loaded), start);
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(workspace->redo());
    }
    EXPECT_EQ(counts(loaded), start);
    for (const ImageAssetRef& ref : edits) {
        EXPECT_EQ(count(ref), 1);
    }

    // A new step after two undos discards the redo tail and its images.
    ASSERT_TRUE(workspace->undo());
    ASSERT_TRUE(workspace->undo());
    ASSERT_TRUE(workspace->applyCommand(EditCommand{QStringLiteral("删除"), PageDeletion{{pages.at(2).id}, {}}}));
    EXPECT_EQ(count(edits.at(2)), 0);
    EXPECT_EQ(count(edits.at(3)), 0);
    EXPECT_EQ(count(edits.at(0)), 1);
    EXPECT_EQ(counts(loaded), start);

    // Discarding the document gives every reference back: the store is as
    // empty as before the document was loaded.
    ASSERT_TRUE(workspace->close());
    for (const ImageAssetRef& ref : loaded + edits) {
        EXPECT_EQ(count(ref), 0);
    }
    EXPECT_TRUE(files().empty()) << files().size();
}

} // namespace
