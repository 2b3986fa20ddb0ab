/*
 * Checks the rules EditWorkspace keeps while a document is opened, edited, undone, saved and
 * closed. A test opens a document with reset() or openPages(), drives it through commands, undo,
 * redo or the capture-page calls, and then compares the snapshot, the history, the counters and
 * the store's reference counts with what it expects. The live snapshot, the loaded original and
 * the history entries have to agree on page ids, image revisions and fingerprints, so many tests
 * walk back and forth through the history after a change. Refused calls are checked for their
 * message and, in several tests, for leaving the document untouched. Tests copy a snapshot before
 * a change when they need the earlier state later.
 */
#include "doc-app/tests/workspace_test_support.h"

#include "doc-domain/fingerprint/persistent_fingerprint.h"

#include <limits>

using namespace workspace_test;
using doc::app::AnnotationReplacement;
using doc::app::HistoryEntry;
using doc::app::ImageReplacement;
using doc::app::PageDeletion;
using doc::app::PageInsertion;
using doc::app::PageMove;
using doc::domain::WorkspacePageAnalysis;

namespace {

// The highest revision a page can carry. Nothing can be issued above it: adding one to this
// unsigned value wraps to 0, which is the value a page has before it is given a revision.
constexpr quint64 kMaxRevision = std::numeric_limits<quint64>::max();

// Builds a text result that counts as current recognition once its revision equals the page's
// image revision. The stale flag and the revision are left to the caller, because
// setPageAnalysis() and reset() handle them differently.
WorkspacePageAnalysis textAnalysis(const QString& text)
{
    WorkspacePageAnalysis analysis;
    analysis.text = text;
    analysis.textOrigin = 2;
    analysis.textEngine = QStringLiteral("paddleocr");
    return analysis;
}

using EditWorkspaceTest = WorkspaceFixture;

TEST_F(EditWorkspaceTest, HistoryLimitBelowTwoBecomesOne)
{
    // Zero, a negative number and 1 all end at 1, so the workspace always has room for one undo
    // step. The value is printed on failure to tell the three apart.
    for (int limit : {0, -5, 1}) {
        EXPECT_EQ(EditWorkspace(store.get(), limit).historyLimit(), 1) << limit;
    }
    EXPECT_EQ(EditWorkspace(store.get(), 20).historyLimit(), 20);
}

TEST_F(EditWorkspaceTest, ResetFillsIdentityRevisionsAndFingerprints)
{
    PageRecord a = materializedPage(storePattern(1));
    PageRecord b = coldPage(1);
    WorkspaceSnapshot snapshot = document({a, b}, 0);
    // A null identity makes reset() issue one itself; the later check on usedWorkspaceIds() shows
    // that the issued id is also recorded as used.
    snapshot.workspaceId = WorkspaceId();
    QString error;
    ASSERT_TRUE(workspace->reset(snapshot, &error)) << error.toStdString();
    const WorkspaceSnapshot& open = workspace->snapshot();
    EXPECT_FALSE(open.workspaceId.isNull());
    EXPECT_EQ(open.generation, 1U);
    EXPECT_EQ(open.currentPageId, a.id);
    // Pages that arrive without a revision are numbered in page order, here 1 and 2, and the clock
    // stays at the last number issued.
    EXPECT_EQ(open.pages.at(0).imageRevision, 1U);
    EXPECT_EQ(open.pages.at(1).imageRevision, 2U);
    EXPECT_EQ(workspace->revisionClock(), 2U);
    // The stored fingerprints must equal a fresh calculation over the opened snapshot. They
    // therefore have to be computed after reset() has filled in the missing values, not from the
    // input as it came.
    EXPECT_EQ(open.workspaceFingerprint, doc::domain::workspaceFingerprint(open));
    EXPECT_EQ(open.pages.at(0).fingerprint, doc::domain::pageFingerprint(open.pages.at(0)));
    // Right after opening, the original, the saved and the live fingerprint are one value, which
    // is why a newly opened document has no unsaved changes.
    EXPECT_EQ(open.originalFingerprint, open.workspaceFingerprint);
    EXPECT_EQ(open.savedFingerprint, open.workspaceFingerprint);
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    EXPECT_EQ(workspace->originalSnapshot().workspaceFingerprint, open.workspaceFingerprint);
    EXPECT_EQ(workspace->changeCount(), 0U);
    EXPECT_TRUE(workspace->usedWorkspaceIds().contains(open.workspaceId));
}

TEST_F(EditWorkspaceTest, ResetRefusalsLeaveEverythingAsItWas)
{
    const QList<PageId> ids = openPages(3);
    const WorkspaceSnapshot before = workspace->snapshot();
    // Deleting the third page retires its id and also leaves one history entry. The loop below can
    // then notice a refused reset that clears the history as well as one that alters the pages.
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("删除"), PageDeletion{{ids.at(2)}, {}})));
    const WorkspaceSnapshot opened = workspace->snapshot();
    const WorkspaceId otherId = WorkspaceId::create();

    WorkspaceSnapshot sameGeneration = before;
    // This copy was taken before the deletion, so it still holds the third page. Its generation is
    // raised to 2 to get past the generation check and reach the check for retired ids.
    WorkspaceSnapshot reusesRetired = before;
    reusesRetired.generation = 2;
    WorkspaceSnapshot badSource = document({}, 1);
    badSource.sourceKind = 4;
    WorkspaceSnapshot badState = document({coldPage(0)}, 1);
    badState.pages[0].materializationState = 4;
    // The page itself is well formed; it is refused because its revision leaves no higher number
    // to issue later.
    WorkspaceSnapshot exhausted = document({coldPage(0, kMaxRevision)}, 1);
    WorkspaceSnapshot duplicate = document({coldPage(0)}, 1);
    duplicate.pages.append(duplicate.pages.first());

    // One refused input with the exact message expected for it. The name only labels a failure.
    struct Case {
        const char* name;
        WorkspaceSnapshot snapshot;
        QString message;
    };
    const Case cases[] = {
        {"same generation", sameGeneration, QStringLiteral("同一工作区 reset 必须使 generation 严格递增")},
        {"retired page id", reusesRetired,
         QStringLiteral("Workspace reset attempts to reuse retired PageId: %1").arg(ids.at(2).toString())},
        {"source kind 4", badSource, QStringLiteral("reset 输入包含无效文档来源")},
        {"state 4", badState,
         QStringLiteral("reset 输入包含无效页面物化状态：%1").arg(badState.pages[0].id.toString())},
        {"exhausted revision", exhausted, QStringLiteral("reset 输入的页面 revision 已耗尽")},
        {"duplicate page",
         duplicate, QStringLiteral("Workspace reset contains duplicate PageId: %1").arg(duplicate.pages[0].id.toString())},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(workspace->reset(c.snapshot, &error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        // Compared with the state after the deletion, not with the loaded one: a refusal must keep
        // the edits made so far.
        expectSameDocument(workspace->snapshot(), opened);
        EXPECT_EQ(workspace->history().size(), 1) << c.name;
    }

    // A workspace identity is never opened twice in one model.
    QString error;
    // Opening a different identity succeeds and turns the first one into a used id that is no
    // longer current.
    ASSERT_TRUE(workspace->reset(document({coldPage(0)}, 1)));
    WorkspaceSnapshot back = before;
    // A much higher generation does not help. It only orders reloads of the identity that is open
    // now, while going back to an earlier identity is refused whatever its generation.
    back.generation = 9;
    EXPECT_FALSE(workspace->reset(back, &error));
    EXPECT_EQ(error, QStringLiteral("工作区身份已使用，不能回切：%1").arg(before.workspaceId.toString()));
    ASSERT_TRUE(workspace->close());
    WorkspaceSnapshot afterClose = document({coldPage(0)}, 1);
    afterClose.workspaceId = otherId;
    ASSERT_TRUE(workspace->reset(afterClose));
    ASSERT_TRUE(workspace->close());
    // Closing does not free the identity either: the snapshot that was accepted a moment ago is
    // now refused, although no document is open.
    EXPECT_FALSE(workspace->reset(afterClose, &error));
    EXPECT_EQ(error, QStringLiteral("工作区身份已使用，不能回切：%1").arg(otherId.toString()));
}

TEST_F(EditWorkspaceTest, ReloadingTheSameIdentityIssuesFreshRevisions)
{
    const QList<PageId> ids = openPages(2);
    const WorkspaceId id = workspace->snapshot().workspaceId;
    ASSERT_EQ(workspace->revisionClock(), 2U);

    WorkspaceSnapshot reload = workspace->snapshot();
    reload.generation = 2;
    // The clock stands at 2, so revision 1 may already have been handed out for other image
    // content. Keeping it would let a late result for the old image pass as current.
    reload.pages[0].imageRevision = 1; // not above the old clock: may collide
    reload.pages[0].analysis = textAnalysis(QStringLiteral("页"));
    reload.pages[0].analysisRevision = 1;
    reload.pages[1].imageRevision = 50; // above every issued revision: kept
    // The added page brings no revision of its own and needs a fresh one, just like the first
    // page.
    PageRecord added = coldPage(3);
    reload.pages.append(added);
    QString error;
    ASSERT_TRUE(workspace->reset(reload, &error)) << error.toStdString();
    const WorkspaceSnapshot& open = workspace->snapshot();
    EXPECT_EQ(open.workspaceId, id);
    EXPECT_EQ(open.pages.at(1).imageRevision, 50U);
    // Fresh numbers must lie above the kept 50 and not merely above the old clock of 2. The kept
    // revisions therefore have to be taken into account before any new one is issued.
    EXPECT_GT(open.pages.at(0).imageRevision, 50U);
    EXPECT_GT(open.pages.at(2).imageRevision, 50U);
    EXPECT_NE(open.pages.at(0).imageRevision, open.pages.at(2).imageRevision);
    // The analysis follows its page to the fresh revision.
    EXPECT_EQ(open.pages.at(0).analysisRevision, open.pages.at(0).imageRevision);
    EXPECT_TRUE(open.pages.at(0).hasCurrentRecognition());
    // The clock ends at the larger of the two fresh revisions, so the next image change cannot
    // repeat either.
    EXPECT_EQ(workspace->revisionClock(), std::max(open.pages.at(0).imageRevision, open.pages.at(2).imageRevision));
    EXPECT_TRUE(workspace->registeredPageIds().contains(ids.at(0)));

    // A new identity keeps every non-zero revision.
    WorkspaceSnapshot other = document({coldPage(0, 7), coldPage(1, 3)}, 1);
    ASSERT_TRUE(workspace->reset(other));
    EXPECT_EQ(workspace->snapshot().pages.at(0).imageRevision, 7U);
    EXPECT_EQ(workspace->snapshot().pages.at(1).imageRevision, 3U);
    EXPECT_EQ(workspace->revisionClock(), 7U);
}

TEST_F(EditWorkspaceTest, CurrentPageAndLookups)
{
    const QList<PageId> ids = openPages(2);
    EXPECT_TRUE(workspace->setCurrentPage(ids.at(1)));
    EXPECT_EQ(workspace->snapshot().currentPageId, ids.at(1));
    // An id that is not in the document is refused, and the current page stays where it was
    // instead of becoming null.
    EXPECT_FALSE(workspace->setCurrentPage(PageId::create()));
    EXPECT_EQ(workspace->snapshot().currentPageId, ids.at(1));
    EXPECT_EQ(workspace->findPage(PageId::create()), nullptr);
    EXPECT_EQ(workspace->findPage(ids.at(0))->id, ids.at(0));
    EXPECT_TRUE(workspace->usesAssetStore(store.get()));
    EXPECT_FALSE(workspace->usesAssetStore(nullptr));
}

TEST_F(EditWorkspaceTest, CloseReleasesEveryReference)
{
    const ImageAssetRef a = storePattern(1);
    const ImageAssetRef b = storePattern(2);
    PageRecord page = materializedPage(a);
    ASSERT_TRUE(workspace->reset(document({page})));
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("图像"), ImageReplacement{page.id, b, 0})));
    // One of the two references is the test's own from storePattern(), the other is the
    // workspace's. Image a appears in the original and in the history entry, yet the workspace
    // holds it only once.
    EXPECT_EQ(count(a), 2);
    EXPECT_EQ(count(b), 2);
    // The replaced image is still referenced, because undo has to be able to show it again.
    EXPECT_EQ(workspace->referencedAssetHashes(), (QSet<QString>{a.hash, b.hash}));
    const quint64 changes = workspace->changeCount();
    ASSERT_TRUE(workspace->close());
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 1);
    EXPECT_FALSE(workspace->isOpen());
    EXPECT_TRUE(workspace->history().isEmpty());
    // The change counter survives closing, so a caller that compares counts does not see it jump
    // back.
    EXPECT_EQ(workspace->changeCount(), changes);
    // A second close succeeds and must not release again; otherwise the count would fall below the
    // test's own reference.
    EXPECT_TRUE(workspace->close());
    EXPECT_EQ(count(a), 1);
}

TEST_F(EditWorkspaceTest, APublicationThatCannotRetainItsAssetsChangesNothing)
{
    const QList<PageId> ids = openPages(1);
    const WorkspaceSnapshot before = workspace->snapshot();
    // Only the hash is altered, so the reference looks like a stored pattern in every other field
    // and the refusal has to come from the store.
    ImageAssetRef missing = storePattern(9);
    missing.hash = QString(64, QLatin1Char('f')); // never stored
    QString error;
    EXPECT_FALSE(workspace->applyCommand(command(QStringLiteral("图像"), ImageReplacement{ids.at(0), missing, 0}),
                                         &error));
    // The store says why, naming the asset.
    EXPECT_TRUE(error.contains(missing.hash)) << error.toStdString();
    // The new assets have to be retained before the new state is published. In the other order a
    // failed retain would leave a page pointing at an image the store does not have.
    expectSameDocument(workspace->snapshot(), before);
    EXPECT_EQ(workspace->history().size(), 0);
    EXPECT_EQ(workspace->changeCount(), 0U);
}

TEST_F(EditWorkspaceTest, UndoAndRedoRestoreWholeStatesAndReconcileRevisions)
{
    const QList<PageId> ids = openPages(3);
    const WorkspaceSnapshot loaded = workspace->snapshot();
    const ImageAssetRef newImage = storePattern(10);
    AnnotationLayer layer;
    layer.canvasSize = QSizeF(40, 30);
    layer.objects = {rectangle({2, 2}, {10, 10})};

    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("标注"), AnnotationReplacement{ids.at(0), layer})));
    const WorkspaceSnapshot annotated = workspace->snapshot();
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("图像"), ImageReplacement{ids.at(1), newImage, 2})));
    const WorkspaceSnapshot replaced = workspace->snapshot();
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("移动"), PageMove{ids.at(2), ids.at(0)})));
    const WorkspaceSnapshot moved = workspace->snapshot();
    EXPECT_EQ(workspace->changeCount(), 3U);
    EXPECT_EQ(workspace->undoDescription(), QStringLiteral("移动"));
    EXPECT_TRUE(workspace->redoDescription().isEmpty());
    // Loading three pages used revisions 1 to 3, and the annotation took none since it leaves the
    // image alone. The replacement is therefore the first to be given a new one, 4.
    EXPECT_EQ(replaced.pages.at(1).imageRevision, 4U);

    ASSERT_TRUE(workspace->undo());
    // Undoing a move changes only the order, so no page needs a new revision here.
    expectSameDocument(workspace->snapshot(), replaced);
    ASSERT_TRUE(workspace->undo());
    expectSameDocument(workspace->snapshot(), annotated);
    // Page 1 shows its old image again: a revision above every issued one.
    EXPECT_EQ(workspace->snapshot().pages.at(1).imageRevision, 5U);
    // The first page had the same image on both sides of the undo and keeps its revision; only a
    // page whose image really changes gets a new one.
    EXPECT_EQ(workspace->snapshot().pages.at(0).imageRevision, loaded.pages.at(0).imageRevision);
    EXPECT_EQ(workspace->redoDescription(), QStringLiteral("图像"));
    ASSERT_TRUE(workspace->undo());
    expectSameDocument(workspace->snapshot(), loaded);
    EXPECT_FALSE(workspace->canUndo());
    EXPECT_TRUE(workspace->undoDescription().isEmpty());
    // With nothing left to undo, the call returns false and clears the error text. An empty
    // message tells the caller that there was no step to take rather than that a step failed.
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(workspace->undo(&error));
    EXPECT_TRUE(error.isEmpty());

    ASSERT_TRUE(workspace->redo());
    ASSERT_TRUE(workspace->redo());
    expectSameDocument(workspace->snapshot(), replaced);
    // The replacement image first had revision 4 but comes back as 6, because 5 has gone to the
    // old image in between. Work started for revision 4 cannot be taken for the present state.
    EXPECT_EQ(workspace->snapshot().pages.at(1).imageRevision, 6U);
    ASSERT_TRUE(workspace->redo());
    expectSameDocument(workspace->snapshot(), moved);
    EXPECT_FALSE(workspace->redo(&error));
    // Three commands, three undos and three redos make 9; the undo and the redo that found no step
    // are not counted.
    EXPECT_EQ(workspace->changeCount(), 9U);
}

// The text layer found after the load belongs to the source: undo, redo and
// going back to the original keep it, nothing counts as an edit, and a
// finding for another load is refused.
TEST_F(EditWorkspaceTest, ATextLayerFoundAfterTheLoadHoldsForEveryState)
{
    const QList<PageId> ids = openPages(3);
    const WorkspaceSnapshot loaded = workspace->snapshot();
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("移动"), PageMove{ids.at(2), ids.at(0)})));
    const quint64 changes = workspace->changeCount();
    // Both the identity and the generation must match the open document. A wrong value in either
    // one is refused without setting the flag.
    EXPECT_FALSE(workspace->setSourceTextLayer(loaded.workspaceId, loaded.generation + 1, true));
    EXPECT_FALSE(workspace->setSourceTextLayer(WorkspaceId::create(), loaded.generation, true));
    EXPECT_FALSE(workspace->snapshot().textLayer);
    ASSERT_TRUE(workspace->setSourceTextLayer(loaded.workspaceId, loaded.generation, true));
    EXPECT_EQ(workspace->changeCount(), changes);
    EXPECT_TRUE(workspace->snapshot().textLayer);
    // The state restored here was recorded before the layer was found, so the finding has to be
    // written into the recorded states as well as the live one.
    ASSERT_TRUE(workspace->undo());
    EXPECT_TRUE(workspace->snapshot().textLayer);
    ASSERT_TRUE(workspace->redo());
    EXPECT_TRUE(workspace->snapshot().textLayer);
    ASSERT_TRUE(workspace->resetToOriginal());
    EXPECT_TRUE(workspace->snapshot().textLayer);
    EXPECT_TRUE(workspace->originalSnapshot().textLayer);
}

TEST_F(EditWorkspaceTest, ApplyingAfterUndoDiscardsTheRedoTail)
{
    const QList<PageId> ids = openPages(4);
    for (int i = 1; i < 4; ++i) {
        // Each move puts a page directly in front of the first one, so the order changes every
        // time and every command records an entry.
        ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("移动%1").arg(i), PageMove{ids.at(i), ids.at(0)})));
    }
    ASSERT_TRUE(workspace->undo());
    ASSERT_TRUE(workspace->undo());
    // After two undos only the first move is still applied. The deletion cuts off moves 2 and 3
    // and takes their place, which leaves two entries and the cursor at the end.
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("删除"), PageDeletion{{ids.at(3)}, {}})));
    EXPECT_EQ(workspace->history().size(), 2);
    EXPECT_EQ(workspace->historyCursor(), 2);
    EXPECT_FALSE(workspace->canRedo());
    EXPECT_EQ(workspace->history().at(0).name, QStringLiteral("移动1"));
    EXPECT_EQ(workspace->history().at(1).name, QStringLiteral("删除"));
}

TEST_F(EditWorkspaceTest, TheOldestStepFallsOutAndItsAssetsAreReleased)
{
    const QList<PageId> ids = openPages(1);
    const ImageAssetRef original = workspace->snapshot().pages.at(0).imageAsset;
    QList<ImageAssetRef> images;
    // Gives the page a new image on each call and keeps the reference, so the counts can be
    // checked per step afterwards.
    const auto step = [&](int i) {
        images.append(storePattern(100 + i));
        return workspace->applyCommand(
            command(QStringLiteral("第%1步").arg(i), ImageReplacement{ids.at(0), images.last(), 0}));
    };
    for (int i = 0; i < 21; ++i) {
        ASSERT_TRUE(step(i));
    }
    // Steps 0 to 20 are 21 commands against a limit of 20, so step 0 has dropped out and step 1 is
    // the oldest.
    EXPECT_EQ(workspace->history().size(), 20);
    EXPECT_EQ(workspace->historyCursor(), 20);
    EXPECT_TRUE(workspace->canUndo());
    EXPECT_EQ(workspace->history().first().name, QStringLiteral("第1步"));
    // Step 1 still starts from step 0's image.
    EXPECT_EQ(count(images.at(0)), 2);
    ASSERT_TRUE(step(21));
    EXPECT_EQ(workspace->history().first().name, QStringLiteral("第2步"));
    // Only the dropped entries showed step 0's image; the loaded one stays
    // with the initial snapshot.
    EXPECT_EQ(count(images.at(0)), 1);
    // The loaded image left the history along with step 0 but is still needed for
    // resetToOriginal(), so the workspace keeps its reference.
    EXPECT_EQ(count(original), 2);
    // Image 1 is still held as the starting state of step 2, and the last image is the live one.
    // Each count is the test's reference plus one from the workspace.
    for (int i = 1; i < 22; ++i) {
        EXPECT_EQ(count(images.at(i)), 2) << i;
    }
}

TEST_F(EditWorkspaceTest, UnchangedCommandsRecordNothingButIntroducedIdsAreUsedUp)
{
    const QList<PageId> ids = openPages(2);
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("原地"), PageMove{ids.at(0), ids.at(0)})));
    // The first page already stands directly in front of the second, so this move succeeds without
    // changing the order. Such a command must not leave an undo step that does nothing.
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("原位"), PageMove{ids.at(0), ids.at(1)})));
    EXPECT_EQ(workspace->history().size(), 0);
    EXPECT_EQ(workspace->changeCount(), 0U);

    PageRecord inserted = coldPage(5);
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("插入"), PageInsertion{{inserted}, {}})));
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("删除"), PageDeletion{{inserted.id}, {}})));
    QString error;
    // The page is gone from the live document, but the history still shows it. Letting a second
    // page use the id would make the two indistinguishable during undo and redo.
    EXPECT_FALSE(workspace->applyCommand(command(QStringLiteral("再插入"), PageInsertion{{inserted}, {}}), &error));
    EXPECT_EQ(error, QStringLiteral("PageId was already used in this workspace: %1").arg(inserted.id.toString()));
    EXPECT_EQ(workspace->history().size(), 2);
}

TEST_F(EditWorkspaceTest, SavedFingerprintDecidesUnsavedChanges)
{
    const QList<PageId> ids = openPages(2);
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("移动"), PageMove{ids.at(1), ids.at(0)})));
    EXPECT_TRUE(workspace->hasUnsavedChanges());
    // A shortened fingerprint cannot match the live state, so it must not mark the document as
    // saved.
    workspace->markSaved(workspace->snapshot().workspaceFingerprint.left(31));
    EXPECT_TRUE(workspace->hasUnsavedChanges());
    const quint64 changes = workspace->changeCount();
    workspace->markSaved(workspace->snapshot().workspaceFingerprint);
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    // Saving moves the reference point for comparison without editing the document, so the counter
    // stays put.
    EXPECT_EQ(workspace->changeCount(), changes);
    // The undone state is compared with the same saved fingerprint.
    ASSERT_TRUE(workspace->undo());
    EXPECT_TRUE(workspace->hasUnsavedChanges());
    ASSERT_TRUE(workspace->redo());
    EXPECT_FALSE(workspace->hasUnsavedChanges());
}

TEST_F(EditWorkspaceTest, ResetToOriginalKeepsTheHistoryRedoable)
{
    const QList<PageId> ids = openPages(3);
    const WorkspaceSnapshot loaded = workspace->snapshot();
    // Resetting a document that has no edits succeeds but is not counted as a change.
    EXPECT_TRUE(workspace->resetToOriginal());
    EXPECT_EQ(workspace->changeCount(), 0U);

    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("移动"), PageMove{ids.at(2), ids.at(0)})));
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("删除"), PageDeletion{{ids.at(0)}, {}})));
    ASSERT_TRUE(workspace->setCurrentPage(ids.at(1)));
    const WorkspaceSnapshot edited = workspace->snapshot();
    ASSERT_TRUE(workspace->resetToOriginal());
    EXPECT_EQ(workspace->snapshot().workspaceFingerprint, loaded.workspaceFingerprint);
    // The current page is a view setting, not part of the original state to restore. It is kept
    // here because the page also exists in the loaded document.
    EXPECT_EQ(workspace->snapshot().currentPageId, ids.at(1));
    // The cursor moves to the start while both entries remain, so the reset can be taken back one
    // redo at a time.
    EXPECT_EQ(workspace->historyCursor(), 0);
    EXPECT_FALSE(workspace->canUndo());
    EXPECT_TRUE(workspace->canRedo());
    ASSERT_TRUE(workspace->redo());
    ASSERT_TRUE(workspace->redo());
    EXPECT_EQ(workspace->snapshot().workspaceFingerprint, edited.workspaceFingerprint);

    ASSERT_TRUE(workspace->close());
    EXPECT_FALSE(workspace->resetToOriginal());
}

TEST_F(EditWorkspaceTest, CapturePagesJoinEverySnapshotOutsideTheHistory)
{
    const QList<PageId> ids = openPages(2);
    // The three moves swap the two pages back and forth, so every entry has different before and
    // after states for the new page to join.
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("一"), PageMove{ids.at(1), ids.at(0)})));
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("二"), PageMove{ids.at(0), ids.at(1)})));
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("三"), PageMove{ids.at(1), ids.at(0)})));
    workspace->markSaved(workspace->snapshot().workspaceFingerprint);
    const quint64 changes = workspace->changeCount();

    PageRecord captured = materializedPage(storePattern(30));
    QString error;
    ASSERT_TRUE(workspace->appendCapturePages({captured}, &error)) << error.toStdString();
    // Adding a page changes the live fingerprint, so the saved one has to move with it or the
    // document would look edited.
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    EXPECT_EQ(workspace->changeCount(), changes);
    EXPECT_EQ(workspace->history().size(), 3);
    const PageRecord& appended = workspace->snapshot().pages.last();
    EXPECT_EQ(appended.id, captured.id);
    EXPECT_GT(appended.imageRevision, 0U);
    // The page is looked up by id, because the states differ in page order.
    const auto holds = [&](const WorkspaceSnapshot& s) { return s.findPage(captured.id) != nullptr; };
    EXPECT_TRUE(holds(workspace->originalSnapshot()));
    for (const HistoryEntry& entry : workspace->history()) {
        EXPECT_TRUE(holds(*entry.before) && holds(*entry.after)) << entry.name.toStdString();
        // All copies of the page must carry one revision. They show the same image, so stepping
        // between them must not look like an image change.
        EXPECT_EQ(entry.after->pages.last().imageRevision, appended.imageRevision);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(workspace->undo());
    }
    EXPECT_TRUE(holds(workspace->snapshot()));
    // The loaded state gained the page too, so it is still the original.
    EXPECT_EQ(workspace->snapshot().workspaceFingerprint, workspace->snapshot().originalFingerprint);

    EXPECT_FALSE(workspace->appendCapturePages({captured}, &error));
    EXPECT_EQ(error, QStringLiteral("采集追加页面必须使用全新且唯一的 Page ID"));
    PageRecord twice = coldPage(7);
    // The id of this page is new to the workspace; the call is refused because the list names it
    // twice.
    EXPECT_FALSE(workspace->appendCapturePages({twice, twice}, &error));
    EXPECT_EQ(error, QStringLiteral("采集追加页面必须使用全新且唯一的 Page ID"));
}

TEST_F(EditWorkspaceTest, OnlyImagelessCapturePagesAreRemoved)
{
    const QList<PageId> ids = openPages(1);
    PageRecord a = coldPage(1);
    PageRecord b = coldPage(2);
    PageRecord c = coldPage(3);
    ASSERT_TRUE(workspace->appendCapturePages({a, b, c}));
    ASSERT_TRUE(workspace->setCurrentPage(b.id));
    QString error;
    // The request is all or nothing. The first id could be removed by itself, but the loaded page
    // has an image, so both stay and the document still has four pages.
    EXPECT_FALSE(workspace->removeCapturePages({a.id, ids.at(0)}, &error));
    EXPECT_EQ(error, QStringLiteral("不能自动移除已有图像的采集页"));
    EXPECT_EQ(workspace->snapshot().pages.size(), 4);

    ASSERT_TRUE(workspace->removeCapturePages({b.id}, &error)) << error.toStdString();
    // Removing the current page selects the one that followed it. When c, the last page, is
    // removed next, nothing follows and the selection falls back to a.
    EXPECT_EQ(workspace->snapshot().currentPageId, c.id);
    ASSERT_TRUE(workspace->removeCapturePages({c.id}));
    EXPECT_EQ(workspace->snapshot().currentPageId, a.id);
    EXPECT_TRUE(workspace->registeredPageIds().contains(c.id));
    // A removed capture page still uses up its id, so the same record cannot be appended again.
    EXPECT_FALSE(workspace->appendCapturePages({c}, &error));
}

TEST_F(EditWorkspaceTest, AppendingToAnEmptyDocumentMakesTheFirstPageCurrent)
{
    ASSERT_TRUE(workspace->reset(document({})));
    EXPECT_TRUE(workspace->snapshot().currentPageId.isNull());
    PageRecord a = coldPage(0);
    PageRecord b = coldPage(1);
    ASSERT_TRUE(workspace->appendCapturePages({a, b}));
    EXPECT_EQ(workspace->snapshot().currentPageId, a.id);
}

TEST_F(EditWorkspaceTest, PageAnalysisIsStoredOnlyForTheLiveRevision)
{
    const QList<PageId> ids = openPages(1);
    const WorkspaceSnapshot open = workspace->snapshot();
    const quint64 revision = open.pages.at(0).imageRevision;
    WorkspacePageAnalysis analysis = textAnalysis(QStringLiteral("第一行"));
    // Set on purpose: a result accepted for the live image is current by definition, so the flag
    // must be cleared when it is stored.
    analysis.stale = true;
    QString error;
    ASSERT_TRUE(workspace->setPageAnalysis(open.workspaceId, open.generation, ids.at(0), revision, analysis, &error));
    const PageRecord& page = workspace->snapshot().pages.at(0);
    EXPECT_FALSE(page.analysis.stale);
    EXPECT_EQ(page.analysisRevision, revision);
    EXPECT_TRUE(page.hasCurrentRecognition());
    // Recognition results are derived from the page, so storing one neither alters the fingerprint
    // nor counts as an edit.
    EXPECT_EQ(workspace->snapshot().workspaceFingerprint, open.workspaceFingerprint);
    EXPECT_EQ(workspace->changeCount(), 0U);

    EXPECT_FALSE(workspace->setPageAnalysis(open.workspaceId, open.generation, ids.at(0), 0, analysis, &error));
    EXPECT_EQ(error, QStringLiteral("Analysis target page or image revision changed"));
    EXPECT_FALSE(workspace->setPageAnalysis(open.workspaceId, open.generation, ids.at(0), revision - 1, analysis, &error));
    EXPECT_EQ(error, QStringLiteral("Analysis target page or image revision changed"));
    WorkspaceSnapshot reload = workspace->snapshot();
    // Identity and page are still the same after this reload, yet a result that names the earlier
    // generation is refused. That check comes before the revision is looked at, as the different
    // message shows.
    reload.generation = 2;
    ASSERT_TRUE(workspace->reset(reload));
    EXPECT_FALSE(workspace->setPageAnalysis(open.workspaceId, open.generation, ids.at(0), revision, analysis, &error));
    EXPECT_EQ(error, QStringLiteral("Analysis result belongs to a stale workspace"));
}

TEST_F(EditWorkspaceTest, AnalysisGoesStaleWhenTheImageChangesAndComesBackWithIt)
{
    const QList<PageId> ids = openPages(1);
    const WorkspaceSnapshot open = workspace->snapshot();
    // Stored before the image is replaced, so the state that undo returns to already contains the
    // analysis.
    ASSERT_TRUE(workspace->setPageAnalysis(open.workspaceId, open.generation, ids.at(0),
                                           open.pages.at(0).imageRevision, textAnalysis(QStringLiteral("文字"))));
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("图像"), ImageReplacement{ids.at(0), storePattern(5), 0})));
    EXPECT_TRUE(workspace->snapshot().pages.at(0).analysis.stale);
    EXPECT_FALSE(workspace->snapshot().pages.at(0).hasCurrentRecognition());
    // The history kept the analysis with the image it was made for.
    ASSERT_TRUE(workspace->undo());
    // Undo gives the restored image a new revision, and the analysis has to be moved to it;
    // otherwise the text would return but not count as current.
    EXPECT_TRUE(workspace->snapshot().pages.at(0).hasCurrentRecognition());
    EXPECT_EQ(workspace->snapshot().pages.at(0).analysis.text, QStringLiteral("文字"));
}

} // namespace
