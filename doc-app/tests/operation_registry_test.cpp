/*
 * Checks the bookkeeping that decides whether the result of a running operation may still be used.
 * Beginning an operation returns a context, which the caller later hands back to finish it, cancel
 * it or ask whether it is still current. A key has at most one running operation, so beginning
 * another under the same key supersedes the earlier one. Currency can also be tested against a
 * workspace snapshot, which catches a reload, a removed page or a newer image revision. Ended
 * operations stay known by their id only up to a fixed number.
 */
#include "doc-app/workspace/operation_registry.h"

#include <gtest/gtest.h>

using doc::app::OperationContext;
using doc::app::OperationKind;
using doc::app::OperationRegistry;
using doc::app::OperationState;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceId;
using doc::domain::WorkspaceSnapshot;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty registry and
// its own workspace id.
struct RegistryTest : ::testing::Test {
    OperationRegistry registry;
    WorkspaceId workspace = WorkspaceId::create();

    // Shorthand for an operation at generation 1 with no page attached.
    OperationContext begin(const QString& key, OperationKind kind = OperationKind::PageText)
    {
        return registry.begin(kind, key, workspace, 1);
    }
};

TEST_F(RegistryTest, RefusesInvalidRequests)
{
    struct Case {
        const char* name;
        // Held as a plain int so that the table can carry values outside the enum, which are cast
        // just before the call.
        int kind;
        WorkspaceId workspaceId;
        quint64 generation;
    };
    // Each row breaks one rule and keeps the rest valid. Kind 7 is PageText, as the generated keys
    // in the next test show.
    const Case cases[] = {
        {"kind 17", 17, workspace, 1},
        {"negative kind", -1, workspace, 1},
        {"null workspace", 7, WorkspaceId(), 1},
        {"generation 0", 7, workspace, 0},
    };
    for (const Case& c : cases) {
        const OperationContext context
            = registry.begin(static_cast<OperationKind>(c.kind), QStringLiteral("k"), c.workspaceId, c.generation);
        EXPECT_FALSE(context.isValid()) << c.name;
        // A refused request still returns a context, but its id was never registered, so the state
        // is Unknown and not Cancelled.
        EXPECT_EQ(registry.state(context.operationId), OperationState::Unknown) << c.name;
    }
    EXPECT_TRUE(registry.runningOperations().isEmpty());
}

TEST_F(RegistryTest, EmptyKeysAreFormedFromKindAndPage)
{
    const PageId page = PageId::create();
    const OperationContext withPage = registry.begin(OperationKind::PageText, QString(), workspace, 1, page, 3);
    // PageText has the value 7, so the key is "operation:7:" followed by the page id, written
    // without braces.
    EXPECT_EQ(withPage.key, QStringLiteral("operation:7:") + page.toString());
    EXPECT_FALSE(withPage.key.contains(QLatin1Char('{')));
    const OperationContext withoutPage = registry.begin(OperationKind::PageText, QString(), workspace, 1);
    EXPECT_EQ(withoutPage.key, QStringLiteral("operation:7"));
    // A key supplied by the caller is used unchanged, even though a page is given too.
    const OperationContext given = registry.begin(OperationKind::PageText, QStringLiteral("recognition:x"), workspace,
                                                  1, page, 3);
    EXPECT_EQ(given.key, QStringLiteral("recognition:x"));
}

TEST_F(RegistryTest, SameKeySupersedesAndOnlyTheOwnerEnds)
{
    const OperationContext first = begin(QStringLiteral("image-edit:apply:a"), OperationKind::ImageApply);
    // The key decides, not the kind.
    const OperationContext second = begin(QStringLiteral("image-edit:apply:a"), OperationKind::ImagePreview);
    EXPECT_EQ(registry.state(first.operationId), OperationState::Superseded);
    EXPECT_FALSE(registry.isCurrent(first));
    // The superseded context can no longer end anything. If it could, a late worker would finish
    // the operation that replaced it under the same key.
    EXPECT_FALSE(registry.finish(first));
    EXPECT_FALSE(registry.cancel(first));
    EXPECT_TRUE(registry.isCurrent(second));
    EXPECT_FALSE(registry.hasRunning(OperationKind::ImageApply));
    EXPECT_TRUE(registry.hasRunning(OperationKind::ImagePreview));

    EXPECT_TRUE(registry.finish(second));
    EXPECT_EQ(registry.state(second.operationId), OperationState::Finished);
    EXPECT_FALSE(registry.isCurrent(second));
    EXPECT_FALSE(registry.hasRunning(OperationKind::ImagePreview));
    // An operation ends once, so a second finish reports false.
    EXPECT_FALSE(registry.finish(second));

    const OperationContext third = begin(QStringLiteral("image-edit:apply:a"));
    // Reusing the key supersedes a running operation only. One that has already finished keeps its
    // recorded state.
    EXPECT_EQ(registry.state(second.operationId), OperationState::Finished);
    EXPECT_TRUE(registry.cancel(third));
    EXPECT_EQ(registry.state(third.operationId), OperationState::Cancelled);
}

TEST_F(RegistryTest, AnAlteredCopyIsNeitherCurrentNorEndable)
{
    const PageId page = PageId::create();
    const OperationContext context = registry.begin(OperationKind::ImageApply, QStringLiteral("k"), workspace, 1, page, 4);
    OperationContext altered = context;
    // The id still matches, but the revision is 5 where 4 was registered. The registry compares
    // the rest of the context too, not just the id.
    altered.pageRevision = 5;
    EXPECT_FALSE(registry.isCurrent(altered));
    EXPECT_FALSE(registry.finish(altered));
    OperationContext withoutPage = context;
    withoutPage.pageId.reset();
    EXPECT_FALSE(registry.isCurrent(withoutPage));
    EXPECT_TRUE(registry.isCurrent(context));
    // The refused finish had no side effect, so the genuine context can still end the operation.
    EXPECT_EQ(registry.state(context.operationId), OperationState::Running);
}

TEST_F(RegistryTest, CurrencyForWorkspaceAndPage)
{
    PageRecord record;
    record.id = PageId::create();
    record.imageRevision = 9;
    WorkspaceSnapshot snapshot;
    snapshot.workspaceId = workspace;
    snapshot.generation = 2;
    snapshot.pages = {record};
    // The variants each differ from the base in one respect: generation 3 instead of 2, image
    // revision 10 instead of 9, or no pages.
    WorkspaceSnapshot reloaded = snapshot;
    reloaded.generation = 3;
    WorkspaceSnapshot edited = snapshot;
    edited.pages[0].imageRevision = 10;
    WorkspaceSnapshot emptied = snapshot;
    emptied.pages.clear();

    struct Case {
        const char* name;
        std::optional<PageId> page;
        quint64 revision;
        const WorkspaceSnapshot* against;
        bool forWorkspace;
        bool forPage;
    };
    // A revision of 0 means that any revision of the page will do. So revision 9 fails against the
    // edited page, now at 10, while 0 passes. A wrong generation fails both checks even though the
    // page itself is unchanged.
    const Case cases[] = {
        {"page at its revision", record.id, 9, &snapshot, true, true},
        {"revision 0 needs only the page", record.id, 0, &edited, true, true},
        {"revision moved on", record.id, 9, &edited, true, false},
        {"page removed", record.id, 0, &emptied, true, false},
        {"no page needs only the workspace", std::nullopt, 0, &emptied, true, true},
        {"other generation", record.id, 9, &reloaded, false, false},
    };
    for (const Case& c : cases) {
        // Every case has its own key, so no case supersedes the one before it.
        const OperationContext context = registry.begin(OperationKind::PageText, QStringLiteral("key:%1").arg(c.name),
                                                        workspace, 2, c.page, c.revision);
        EXPECT_EQ(registry.isCurrentForWorkspace(context, *c.against), c.forWorkspace) << c.name;
        EXPECT_EQ(registry.isCurrentForPage(context, *c.against), c.forPage) << c.name;
    }
}

TEST_F(RegistryTest, CancelWorkspaceCancelsOnlyThatWorkspace)
{
    const WorkspaceId other = WorkspaceId::create();
    const OperationContext a = begin(QStringLiteral("a"));
    const OperationContext b = begin(QStringLiteral("b"));
    const OperationContext c = registry.begin(OperationKind::PageText, QStringLiteral("c"), other, 1);
    // The return value is the number of operations cancelled here. The repeat below returns 0
    // because nothing is left running in this workspace.
    EXPECT_EQ(registry.cancelWorkspace(workspace), 2);
    EXPECT_EQ(registry.state(a.operationId), OperationState::Cancelled);
    EXPECT_EQ(registry.state(b.operationId), OperationState::Cancelled);
    EXPECT_TRUE(registry.isCurrent(c));
    EXPECT_EQ(registry.runningOperations().size(), 1);
    EXPECT_EQ(registry.cancelWorkspace(workspace), 0);
}

TEST_F(RegistryTest, RemembersTheLast1024EndedOperations)
{
    const OperationContext first = begin(QStringLiteral("first"));
    ASSERT_TRUE(registry.finish(first));
    // Together with the first operation this makes 1024 ended ones, exactly the limit, so the
    // first is still known.
    for (int i = 0; i < 1023; ++i) {
        ASSERT_TRUE(registry.finish(begin(QStringLiteral("k%1").arg(i))));
    }
    EXPECT_EQ(registry.state(first.operationId), OperationState::Finished);
    const OperationContext running = begin(QStringLiteral("still running"));
    // This is the 1025th ended operation and pushes out the oldest. The one still running does not
    // count towards the limit.
    ASSERT_TRUE(registry.finish(begin(QStringLiteral("one more"))));
    EXPECT_EQ(registry.state(first.operationId), OperationState::Unknown);
    // Running operations are never forgotten, however many end after them.
    for (int i = 0; i < 1100; ++i) {
        // 1100 endings exceed the limit by themselves, so a running operation stored among the
        // ended ones would have been dropped by now.
        ASSERT_TRUE(registry.cancel(begin(QStringLiteral("more%1").arg(i))));
    }
    EXPECT_EQ(registry.state(running.operationId), OperationState::Running);
    EXPECT_TRUE(registry.isCurrent(running));
}

} // namespace
