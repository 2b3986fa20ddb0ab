/*
 * Covers how a cold page, one whose image has not been produced yet, moves through its loading
 * states and finally receives its image. One function sets a load state and another commits a
 * finished image. Both first check that workspace, generation, page and input revision still match
 * the live workspace, and both change it on success although they are named as validators.
 * Materialising fills in what the document already contained, so it must not count as an edit, yet
 * it has to reach the original snapshot and the undo history.
 */
#include "doc-app/tests/workspace_test_support.h"

#include "doc-app/workspace/page_load_state.h"

#include <cmath>
#include <limits>

using namespace workspace_test;
using doc::app::MaterializationCommit;
using doc::app::PageMove;
using doc::app::validateMaterializationResult;
using doc::app::validatePageLoadTarget;

namespace {

// A document of one materialised page followed by two cold pages.
class PageLoadStateTest : public WorkspaceFixture {
protected:
    // Page ids in document order, so an index means the same page here and in the snapshot.
    QList<PageId> ids;

    void SetUp() override
    {
        PageRecord first = materializedPage(storePattern(1));
        PageRecord second = coldPage(1);
        PageRecord third = coldPage(2);
        ids = {first.id, second.id, third.id};
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-built document.
        ASSERT_TRUE(workspace->reset(document({first, second, third})));
    }

    MaterializationCommit commitFor(int index, const ImageAssetRef& image) const
    {
        // Identity and revision are read from the live snapshot at each call, so the commit is
        // current when made. The index is used on both the ids and the pages, so the page order
        // must match the initial one.
        const WorkspaceSnapshot& s = workspace->snapshot();
        MaterializationCommit commit;
        commit.workspaceId = s.workspaceId;
        commit.generation = s.generation;
        commit.page = ids.at(index);
        commit.inputRevision = s.pages.at(index).imageRevision;
        commit.image = image;
        commit.physicalSize = QSizeF(200, 150);
        // The blanks are deliberate: a successful commit stores the trimmed "RGB".
        commit.colorMode = QStringLiteral(" RGB ");
        return commit;
    }
};

TEST_F(PageLoadStateTest, LoadStatesAreSetInPlaceOnColdPagesOnly)
{
    const WorkspaceSnapshot& s = workspace->snapshot();
    // Revision and fingerprint are copied before the state changes, so they can serve as the
    // earlier values below.
    const quint64 revision = s.pages.at(1).imageRevision;
    const QByteArray fingerprint = s.workspaceFingerprint;
    QString error;
    // Success also writes the state, here 1, to the page.
    ASSERT_TRUE(validatePageLoadTarget(*workspace, s.workspaceId, s.generation, ids.at(1), revision, 1, &error));
    EXPECT_EQ(workspace->snapshot().pages.at(1).materializationState, 1);
    // The load state is not part of the document's content, so the fingerprint stays the same and
    // the original snapshot keeps state 0.
    EXPECT_EQ(workspace->snapshot().workspaceFingerprint, fingerprint);
    EXPECT_EQ(workspace->originalSnapshot().pages.at(1).materializationState, 0);

    struct Case {
        const char* name;
        quint64 generation;
        int page;
        quint64 revision;
        unsigned int state;
        QString message;
    };
    // State 2 is refused although it is a real state, because setting it here would mark a page as
    // materialised without an image. The rows with state 3 use an accepted state, so they fail on
    // the page, revision or generation instead.
    const Case cases[] = {
        {"materialised is reached only by a commit", s.generation, 1, revision, 2, QStringLiteral("页面加载运行态无效")},
        {"state 4", s.generation, 1, revision, 4, QStringLiteral("页面加载运行态无效")},
        {"page already materialised", s.generation, 0, s.pages.at(0).imageRevision, 3,
         QStringLiteral("页面加载状态目标或 revision 已失效")},
        {"revision 0", s.generation, 1, 0, 3, QStringLiteral("页面加载状态目标或 revision 已失效")},
        {"other generation", s.generation + 1, 1, revision, 3, QStringLiteral("页面加载状态属于已经失效的工作区")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(validatePageLoadTarget(*workspace, s.workspaceId, c.generation, ids.at(c.page), c.revision,
                                            c.state, &error))
            << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}

TEST_F(PageLoadStateTest, RefusedCommitsChangeNothing)
{
    const ImageAssetRef image = storePattern(2, 40, 30);
    // A full copy, not a reference, so each refused commit is compared with the document as it was
    // before.
    const WorkspaceSnapshot before = workspace->snapshot();
    MaterializationCommit zeroRevision = commitFor(1, image);
    zeroRevision.inputRevision = 0;
    MaterializationCommit flat = commitFor(1, image);
    // A zero height leaves the page without area, so one valid dimension is not enough.
    flat.physicalSize = QSizeF(200, 0);
    MaterializationCommit infinite = commitFor(1, image);
    infinite.physicalSize = QSizeF(std::numeric_limits<double>::infinity(), 10);
    MaterializationCommit notANumber = commitFor(1, image);
    // Every ordered comparison with NaN is false, so a test for "zero or less" alone would let it
    // through.
    notANumber.physicalSize = QSizeF(std::nan(""), 10);
    MaterializationCommit blankMode = commitFor(1, image);
    // Not empty as it stands, but nothing is left after trimming.
    blankMode.colorMode = QStringLiteral("   ");
    MaterializationCommit stale = commitFor(1, image);
    stale.generation += 1;
    // Everything in this commit is current, but page 0 already has its image, which gets a message
    // of its own instead of the stale revision one.
    MaterializationCommit done = commitFor(0, image);

    const struct {
        const char* name;
        MaterializationCommit commit;
        QString message;
    } cases[] = {
        {"revision 0", zeroRevision, QStringLiteral("物化目标页或输入 revision 已失效")},
        {"zero height", flat, QStringLiteral("物化结果的图像或页面元数据无效")},
        {"infinite width", infinite, QStringLiteral("物化结果的图像或页面元数据无效")},
        {"NaN width", notANumber, QStringLiteral("物化结果的图像或页面元数据无效")},
        {"blank colour mode", blankMode, QStringLiteral("物化结果的图像或页面元数据无效")},
        {"stale generation", stale, QStringLiteral("物化结果属于已经失效的工作区")},
        {"already materialised", done, QStringLiteral("目标页已经完成物化")},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(validateMaterializationResult(*workspace, c.commit, &error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        // Runs after every case, so a refused commit that altered the document is caught at the
        // case that did it.
        expectSameDocument(workspace->snapshot(), before);
    }
}

TEST_F(PageLoadStateTest, AnnotationCanvasMustFitTheImage)
{
    // A cold page that already carries annotations in a 40 x 30 space.
    AnnotationLayer layer;
    layer.canvasSize = QSizeF(40, 30);
    layer.objects = {rectangle({1, 1}, {6, 6})};
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("标注"), doc::app::AnnotationReplacement{ids.at(1), layer})));
    QString error;
    // 80 x 60 has the same proportions as the 40 x 30 canvas and is still refused: annotation
    // coordinates are not rescaled, so the sizes must be equal.
    EXPECT_FALSE(validateMaterializationResult(*workspace, commitFor(1, storePattern(3, 80, 60)), &error));
    EXPECT_EQ(error, QStringLiteral("冷页标注坐标空间与物化图像不一致"));
    ASSERT_TRUE(validateMaterializationResult(*workspace, commitFor(1, storePattern(4, 40, 30)), &error))
        << error.toStdString();

    // Without annotations any size goes, and the canvas follows it.
    ASSERT_TRUE(validateMaterializationResult(*workspace, commitFor(2, storePattern(5, 64, 48)), &error));
    const PageRecord& page = workspace->snapshot().pages.at(2);
    EXPECT_EQ(page.annotations.canvasSize, QSizeF(64, 48));
    EXPECT_EQ(page.colorMode, QStringLiteral("RGB"));
    EXPECT_EQ(page.materializationState, 2);
    // The page takes its new revision from the workspace clock, so another commit made for the old
    // input revision no longer matches.
    EXPECT_EQ(page.imageRevision, workspace->revisionClock());
}

TEST_F(PageLoadStateTest, MaterialisingDoesNotDirtyTheDocumentAndReachesTheHistory)
{
    const ImageAssetRef image = storePattern(6, 40, 30);
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("移动"), PageMove{ids.at(0), {}})));
    // The moved order becomes the saved one. Undoing the move then leaves the document different
    // from what was saved, which is the dirty state this test needs.
    workspace->markSaved(workspace->snapshot().workspaceFingerprint);
    ASSERT_TRUE(workspace->undo());
    ASSERT_TRUE(workspace->hasUnsavedChanges());
    QString error;
    ASSERT_TRUE(validateMaterializationResult(*workspace, commitFor(1, image), &error)) << error.toStdString();
    EXPECT_EQ(workspace->changeCount(), 2U);
    // The history still holds only the move, so materialising is not a step that can be undone.
    EXPECT_EQ(workspace->history().size(), 1);
    EXPECT_EQ(workspace->originalSnapshot().findPage(ids.at(1))->imageAsset.hash, image.hash);
    // After the undo the document equals the original. The image went into both, so their
    // fingerprints still agree.
    EXPECT_EQ(workspace->snapshot().workspaceFingerprint, workspace->snapshot().originalFingerprint);
    ASSERT_TRUE(workspace->redo());
    // Redo returns to the saved order. Had materialising changed the fingerprint of that history
    // snapshot, it would no longer match the saved one and the document would look dirty.
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    // The snapshot restored by redo was taken while the page was cold, so the commit must have
    // filled in the image there too.
    EXPECT_EQ(workspace->snapshot().findPage(ids.at(1))->imageAsset.hash, image.hash);
    EXPECT_EQ(workspace->snapshot().findPage(ids.at(1))->materializationState, 2);
    EXPECT_EQ(count(image), 2);
}

TEST_F(PageLoadStateTest, HistorySnapshotsWithAnotherImageAreLeftAlone)
{
    // Two different images for the same page: one set by an edit, the other produced later by
    // loading the cold page.
    const ImageAssetRef edited = storePattern(7, 40, 30);
    const ImageAssetRef rendered = storePattern(8, 40, 30);
    ASSERT_TRUE(workspace->applyCommand(
        command(QStringLiteral("图像"), doc::app::ImageReplacement{ids.at(1), edited, 0})));
    // Makes the page cold again, while the edited image survives in the snapshot after the
    // command.
    ASSERT_TRUE(workspace->undo());
    QString error;
    ASSERT_TRUE(validateMaterializationResult(*workspace, commitFor(1, rendered), &error)) << error.toStdString();
    // The commit fills only history snapshots in which the page was still cold. The one before the
    // edit gets the rendered image, and the one after keeps the edited image.
    EXPECT_EQ(workspace->history().at(0).after->findPage(ids.at(1))->imageAsset.hash, edited.hash);
    EXPECT_EQ(workspace->history().at(0).before->findPage(ids.at(1))->imageAsset.hash, rendered.hash);
    ASSERT_TRUE(workspace->redo());
    // Had the commit overwritten every snapshot, redo would bring back the rendered image and lose
    // the edit.
    EXPECT_EQ(workspace->snapshot().findPage(ids.at(1))->imageAsset.hash, edited.hash);
}

} // namespace
