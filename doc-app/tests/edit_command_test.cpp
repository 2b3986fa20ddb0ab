/*
 * Exercises the edit commands on a four-page document in three ways: applied to a bare draft
 * snapshot, scanned only for the page ids they would introduce, and run through the workspace
 * itself with its undo history. The draft tests change a copy held by the fixture, so the
 * workspace keeps its pages while a table of cases runs, and the copy has to be put back between
 * cases. Refusals are compared by their exact text, so rewording a message in the command code
 * breaks these tests.
 */
#include "doc-app/tests/workspace_test_support.h"

#include "doc-domain/fingerprint/persistent_fingerprint.h"

#include <limits>

using namespace workspace_test;
using doc::app::AnnotationReplacement;
using doc::app::BatchImageReplacement;
using doc::app::CompoundCommand;
using doc::app::EditChange;
using doc::app::ImageReplacement;
using doc::app::PageDeletion;
using doc::app::PageInsertion;
using doc::app::PageMerge;
using doc::app::PageMove;
using doc::app::PageReplacement;
using doc::app::PageSplit;

namespace {

// A draft of four pages A, B, C, D (C current) over real stored images.
class EditCommandTest : public WorkspaceFixture {
protected:
    QList<PageId> ids;
    WorkspaceSnapshot draft;

    // Runs before each test. The third page is made current so that pages exist on both sides of
    // it, which lets the tests see whether the selection stays, moves forward or falls back. The
    // draft is taken last so that it already holds that selection.
    void SetUp() override
    {
        ids = openPages(4);
        ASSERT_TRUE(workspace->setCurrentPage(ids.at(2)));
        draft = workspace->snapshot();
    }

    // Changes the fixture's draft in place; the workspace is passed along but the result is read
    // from the draft. Successive calls therefore build on each other unless the test resets the
    // draft.
    bool apply(const EditChange& change, QString* error = nullptr)
    {
        return doc::app::applyEditCommandToDraft(*workspace, command(QStringLiteral("步骤"), change), &draft, error);
    }

    QList<PageId> draftOrder() const
    {
        QList<PageId> order;
        for (const PageRecord& page : draft.pages) {
            order.append(page.id);
        }
        return order;
    }

    // Compounds hold their children as shared pointers to const commands, which is also why a null
    // child is possible and has to be tested.
    static std::shared_ptr<const EditCommand> child(EditChange change)
    {
        return std::make_shared<const EditCommand>(EditCommand{QStringLiteral("子步骤"), std::move(change)});
    }
};

TEST_F(EditCommandTest, RefusalsNameTheirReason)
{
    // A valid id that no page carries, so the cases using it fail on the lookup and not on a null
    // id.
    const PageId gone = PageId::create();
    const ImageAssetRef image = storePattern(20);
    // A copy of a good asset with only the hash spoilt. Two spaces are not an empty string, so the
    // refusal has to cover whitespace as well.
    ImageAssetRef blank = image;
    blank.hash = QStringLiteral("  ");
    // The stale cases add 1 and 7 to this, so they can't match page B. The cases that pass 0
    // expect some other refusal or success, because 0 asks for no revision comparison.
    const quint64 revisionB = draft.pages.at(1).imageRevision;
    PageRecord fresh = coldPage(9);
    PageRecord reused = coldPage(9);
    // A new page record under page A's id, for the cases where an incoming page collides with one
    // already in the draft.
    reused.id = ids.at(0);

    struct Case {
        const char* name;
        EditChange change;
        QString message;
    };
    const QList<Case> cases = {
        {"image: page gone", ImageReplacement{gone, image, 0}, QStringLiteral("Image target page no longer exists")},
        {"image: blank hash", ImageReplacement{ids.at(1), blank, 0}, QStringLiteral("Replacement image asset is invalid")},
        {"image: stale revision", ImageReplacement{ids.at(1), image, revisionB + 1},
         QStringLiteral("Image target revision changed")},
        {"annotation: page gone", AnnotationReplacement{gone, {}},
         QStringLiteral("Annotation target page no longer exists")},
        {"insert: nothing", PageInsertion{{}, {}}, QStringLiteral("No pages were supplied for insertion")},
        {"insert: id in draft", PageInsertion{{reused}, {}}, QStringLiteral("Inserted pages must have unique stable IDs")},
        {"insert: anchor gone", PageInsertion{{fresh}, gone}, QStringLiteral("Insertion anchor page no longer exists")},
        {"delete: nothing", PageDeletion{{}, {}}, QStringLiteral("No pages were supplied for deletion")},
        {"delete: twice", PageDeletion{{ids.at(1), ids.at(1)}, {}}, QStringLiteral("Deletion contains an invalid page ID")},
        {"delete: preferred deleted", PageDeletion{{ids.at(1)}, ids.at(1)},
         QStringLiteral("Preferred current page must survive deletion")},
        {"delete: all", PageDeletion{ids, {}}, QStringLiteral("An edit document must retain at least one page")},
        {"move: anchor gone", PageMove{ids.at(0), gone}, QStringLiteral("Move page or anchor no longer exists")},
        {"split: source gone", PageSplit{gone, fresh, coldPage(8)}, QStringLiteral("Split source page no longer exists")},
        {"split: same ids", PageSplit{ids.at(1), fresh, fresh}, QStringLiteral("Split pages must have new unique stable IDs")},
        {"replace: no pages", PageReplacement{ids.at(1), 0, {}},
         QStringLiteral("Replacement source or output pages are invalid")},
        {"replace: stale source", PageReplacement{ids.at(1), revisionB + 7, {fresh}},
         QStringLiteral("Replacement source revision changed")},
        {"replace: source id reused", PageReplacement{ids.at(1), 0, {reused}},
         QStringLiteral("Replacement pages need new unique stable IDs")},
        {"merge: one page", PageMerge{ids.at(1), ids.at(1), fresh}, QStringLiteral("Two distinct pages are required for merge")},
        {"merge: merged id in draft", PageMerge{ids.at(1), ids.at(2), reused},
         QStringLiteral("Merge pages or merged page ID are invalid")},
        {"batch: nothing", BatchImageReplacement{}, QStringLiteral("No batch image replacements were supplied")},
        {"compound: empty child", CompoundCommand{{nullptr}}, QStringLiteral("Compound command contains an empty child")},
    };
    const WorkspaceSnapshot before = draft;
    for (const Case& c : cases) {
        // Every case starts from the same four pages, so whatever one case did to the draft can't
        // decide the outcome of the next.
        draft = before;
        QString error;
        EXPECT_FALSE(apply(c.change, &error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
    QString error;
    // Called directly because the helper always passes a draft. The command is empty too, yet the
    // missing draft is the reason expected.
    EXPECT_FALSE(doc::app::applyEditCommandToDraft(*workspace, EditCommand{}, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("Missing workspace draft"));
}

TEST_F(EditCommandTest, IntroducedIdsAreCollectedThroughCompounds)
{
    PageRecord first = coldPage(5);
    PageRecord second = coldPage(6);
    QSet<PageId> introduced;
    QString error;
    const EditCommand split = command(QStringLiteral("分割"), PageSplit{ids.at(0), first, second});
    ASSERT_TRUE(doc::app::collectIntroducedPageIds(*workspace, split, &introduced, &error));
    // Both halves of the split count as introduced; the source page A, which the split consumes,
    // does not.
    EXPECT_EQ(introduced, (QSet<PageId>{first.id, second.id}));

    introduced.clear();
    // Each child is acceptable alone, but both bring in the same id. The collector has to carry
    // one set across the children to notice it.
    const EditCommand twice = command(QStringLiteral("两次"), CompoundCommand{{child(PageInsertion{{first}, {}}),
                                                                           child(PageMerge{ids.at(0), ids.at(1), first})}});
    EXPECT_FALSE(doc::app::collectIntroducedPageIds(*workspace, twice, &introduced, &error));
    EXPECT_EQ(error, QStringLiteral("A command cannot introduce the same PageId twice: %1").arg(first.id.toString()));

    const struct {
        const char* name;
        EditCommand command;
        QString message;
    } refusals[] = {
        {"null id", command(QString(), PageInsertion{{PageRecord{}}, {}}),
         QStringLiteral("New pages must have non-null PageIds")},
        {"empty replacement", command(QString(), PageReplacement{ids.at(0), 0, {}}),
         QStringLiteral("Replacement pages cannot be empty")},
        {"null child", command(QString(), CompoundCommand{{nullptr}}),
         QStringLiteral("Compound command contains an empty child")},
    };
    for (const auto& r : refusals) {
        // Earlier calls may have left ids in the set, and a leftover could be reported as a
        // duplicate in place of the expected reason.
        introduced.clear();
        EXPECT_FALSE(doc::app::collectIntroducedPageIds(*workspace, r.command, &introduced, &error)) << r.name;
        EXPECT_EQ(error, r.message) << r.name;
    }
    EXPECT_FALSE(doc::app::collectIntroducedPageIds(*workspace, split, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("Missing introduced PageId set"));
    introduced.clear();
    // A move creates no page, so success with an empty set is the right answer and not an error.
    EXPECT_TRUE(doc::app::collectIntroducedPageIds(*workspace, command(QString(), PageMove{ids.at(0), {}}),
                                                   &introduced, &error));
    EXPECT_TRUE(introduced.isEmpty());
}

TEST_F(EditCommandTest, PagesLandWhereTheStructureCommandsSay)
{
    // Short names keep the expected orders below readable. C is the current page when each case
    // starts.
    const PageId a = ids.at(0), b = ids.at(1), c = ids.at(2), d = ids.at(3);
    PageRecord x = coldPage(10);
    PageRecord y = coldPage(11);
    struct Case {
        const char* name;
        EditChange change;
        QList<PageId> order;
        PageId current;
    };
    // An anchor means "before this page" and an empty anchor means the end. Inserting, splitting
    // and merging select the first new page, even when the split page B was not current. Deleting
    // the current C selects D, or B when D goes too, unless a preferred page is given. A move
    // selects the moved page, but moving B before itself changes nothing and leaves C current.
    // Replacing selects the new page only if the old one was current. Merging C and A puts the
    // result in A's slot, the earlier of the two.
    const QList<Case> cases = {
        {"insert appends", PageInsertion{{x, y}, {}}, {a, b, c, d, x.id, y.id}, x.id},
        {"insert before first", PageInsertion{{x, y}, a}, {x.id, y.id, a, b, c, d}, x.id},
        {"delete B and C", PageDeletion{{b, c}, {}}, {a, d}, d},
        {"delete C and D", PageDeletion{{c, d}, {}}, {a, b}, b},
        {"delete B keeps C", PageDeletion{{b}, {}}, {a, c, d}, c},
        {"delete with preferred page", PageDeletion{{c}, a}, {a, b, d}, a},
        {"move B before D", PageMove{b, d}, {a, c, b, d}, b},
        {"move D before B", PageMove{d, b}, {a, d, b, c}, d},
        {"move B to the end", PageMove{b, {}}, {a, c, d, b}, b},
        {"move before itself", PageMove{b, b}, {a, b, c, d}, c},
        {"split B", PageSplit{b, x, y}, {a, x.id, y.id, c, d}, x.id},
        {"replace current C", PageReplacement{c, 0, {x, y}}, {a, b, x.id, y.id, d}, x.id},
        {"replace B keeps C current", PageReplacement{b, 0, {x}}, {a, x.id, c, d}, c},
        {"merge C and A", PageMerge{c, a, x}, {x.id, b, d}, x.id},
    };
    const WorkspaceSnapshot before = draft;
    for (const Case& test : cases) {
        draft = before;
        QString error;
        ASSERT_TRUE(apply(test.change, &error)) << test.name << ": " << error.toStdString();
        EXPECT_EQ(draftOrder(), test.order) << test.name;
        EXPECT_EQ(draft.currentPageId, test.current) << test.name;
        // The stored fingerprint is compared with one computed afresh, for untouched pages as well
        // as new ones, so a command that alters a page without refreshing it is caught.
        for (const PageRecord& page : draft.pages) {
            EXPECT_EQ(page.fingerprint, doc::domain::pageFingerprint(page)) << test.name;
        }
    }
}

TEST_F(EditCommandTest, ImageChangesAdvanceTheRevisionAndStaleTheAnalysis)
{
    const ImageAssetRef image = storePattern(21, 80, 60);
    // This reference is used only to prepare the page. The command may rearrange the list, so the
    // page is looked up again after it.
    PageRecord& b = draft.pages[1];
    b.analysis.text = QStringLiteral("旧文字");
    // Makes the analysis current for the image, so that the stale flag and the reset to 0 below
    // must come from the replacement.
    b.analysisRevision = b.imageRevision;
    const quint64 revision = b.imageRevision;
    ASSERT_TRUE(apply(ImageReplacement{ids.at(1), image, 0}));
    const PageRecord& changed = draft.pages.at(1);
    EXPECT_EQ(changed.imageAsset, image);
    EXPECT_EQ(changed.pixelSize, QSize(80, 60));
    EXPECT_EQ(changed.imageRevision, revision + 1);
    EXPECT_TRUE(changed.analysis.stale);
    EXPECT_EQ(changed.analysisRevision, 0U);
    EXPECT_EQ(draft.currentPageId, ids.at(2));

    // An annotation change touches neither the revision nor the analysis.
    draft = workspace->snapshot();
    // Only the draft was edited above, so the fresh snapshot has page B at its old revision and
    // the saved number still applies.
    draft.pages[1].analysis.text = QStringLiteral("旧文字");
    AnnotationLayer layer;
    layer.canvasSize = QSizeF(40, 30);
    layer.objects = {rectangle({1, 1}, {5, 5})};
    ASSERT_TRUE(apply(AnnotationReplacement{ids.at(1), layer}));
    EXPECT_EQ(draft.pages.at(1).imageRevision, revision);
    EXPECT_FALSE(draft.pages.at(1).analysis.stale);
    EXPECT_EQ(draft.pages.at(1).annotations, layer);

    // One more step from the largest value would wrap to 0 and make a new image look older than
    // its predecessor, so the change is refused.
    draft.pages[1].imageRevision = std::numeric_limits<quint64>::max();
    QString error;
    EXPECT_FALSE(apply(ImageReplacement{ids.at(1), image, 0}, &error));
    EXPECT_EQ(error, QStringLiteral("页面 revision 时钟已耗尽"));
}

TEST_F(EditCommandTest, BatchReplacementIsAllOrNothing)
{
    const ImageAssetRef one = storePattern(31);
    const ImageAssetRef two = storePattern(32);
    // Taken while D still exists. D is last, so removing it leaves positions 0 to 2 comparable
    // with this copy.
    const WorkspaceSnapshot before = workspace->snapshot();
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("删除"), PageDeletion{{ids.at(3)}, {}})));
    QString error;
    // The first two targets are valid and only the third, the deleted D, is not. Unchanged hashes
    // on the first pages therefore show that nothing was applied before the refusal.
    const EditCommand batch = command(QStringLiteral("文档批处理"),
                                      BatchImageReplacement{{{ids.at(0), one, 0}, {ids.at(1), two, 0}, {ids.at(3), one, 0}}});
    EXPECT_FALSE(workspace->applyCommand(batch, &error));
    EXPECT_EQ(error, QStringLiteral("Batch replacement targets changed or are invalid"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(workspace->snapshot().pages.at(i).imageAsset.hash, before.pages.at(i).imageAsset.hash) << i;
    }
    EXPECT_FALSE(workspace->applyCommand(
        command(QString(), BatchImageReplacement{{{ids.at(0), one, 0}, {ids.at(0), two, 0}}}), &error));
    EXPECT_EQ(error, QStringLiteral("Batch replacement targets changed or are invalid"));

    // One step for the whole batch, image and annotations together.
    AnnotationLayer layer;
    layer.canvasSize = QSizeF(40, 30);
    layer.objects = {rectangle({3, 3}, {9, 9})};
    const EditCommand compound = command(
        QStringLiteral("批处理"),
        CompoundCommand{{child(BatchImageReplacement{{{ids.at(0), one, 0}, {ids.at(1), two, 0}}}),
                         child(AnnotationReplacement{ids.at(0), layer})}});
    ASSERT_TRUE(workspace->applyCommand(compound, &error)) << error.toStdString();
    // The deletion and the compound make two entries. The two refused batches left none.
    EXPECT_EQ(workspace->history().size(), 2);
    EXPECT_EQ(workspace->undoDescription(), QStringLiteral("批处理"));
    EXPECT_EQ(workspace->snapshot().pages.at(0).imageAsset.hash, one.hash);
    EXPECT_EQ(workspace->snapshot().pages.at(1).imageAsset.hash, two.hash);
    EXPECT_EQ(workspace->snapshot().pages.at(0).annotations, layer);
    // An empty compound succeeds but records nothing, so the user never gets an undo step without
    // effect.
    EXPECT_TRUE(workspace->applyCommand(command(QStringLiteral("空"), CompoundCommand{})));
    EXPECT_EQ(workspace->history().size(), 2);
}

} // namespace
