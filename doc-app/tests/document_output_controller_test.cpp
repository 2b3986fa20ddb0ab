/*
 * Runs DocumentOutputController against a gateway that holds each job until told to finish it, so
 * a test chooses when, in what order and with which status a result comes back. A job goes from
 * start() through the controller into the gateway's queue; finishNext() sends the result back
 * through the stored callback, and the outcome ends up in a Reports object. The tests compare that
 * report with the workspace, the operation registry and the cancellation token, which have to
 * agree once a job ends.
 */
#include "doc-app/controllers/document_output_controller.h"
#include "doc-app/tests/controller_test_support.h"
#include "doc-domain/output/output_document_snapshot.h"

using namespace controller_test;
using doc::app::DocumentOutputController;
using doc::app::OperationRegistry;
using doc::app::OperationState;
using doc::app::OutputCancellationToken;
using doc::app::OutputGatewayResult;
using doc::app::OutputJob;
using doc::app::OutputKind;
using doc::app::OutputRequest;
using doc::app::SaveOutcome;
using doc::domain::OutputDocumentSnapshot;

namespace {

class ManualGateway : public doc::app::IOutputGateway {
public:
    struct Pending {
        OutputRequest request;
        // Kept so a test can act as the publishing side, or see that the controller has cancelled
        // a job still in the queue.
        std::shared_ptr<const OutputCancellationToken> token;
        std::function<void(OutputGatewayResult)> onFinished;
    };
    std::deque<Pending> pending;
    bool throwOnSubmit = false;

    void submit(const OutputRequest& request, std::shared_ptr<const OutputDocumentSnapshot>,
                std::shared_ptr<const OutputCancellationToken> token,
                std::function<void(OutputGatewayResult)> onFinished) override
    {
        // Throws before queueing, so a failed submit leaves no entry and its callback is never
        // called from here.
        if (throwOnSubmit) {
            throw std::runtime_error("磁盘已满");
        }
        pending.push_back({request, std::move(token), std::move(onFinished)});
    }
    void finishNext(int status, const QString& message = {})
    {
        // Taken off the queue before the callback runs, so a callback that submits again finds the
        // queue in order. The queue must not be empty: front() on an empty deque is undefined.
        Pending next = std::move(pending.front());
        pending.pop_front();
        next.onFinished({status, message});
    }
};

class OutputControllerTest : public WorkspaceFixture {
protected:
    OperationRegistry registry;
    ManualGateway gateway;
    std::unique_ptr<DocumentOutputController> controller;
    QList<PageId> ids;
    // Statuses checked below: 0 for success, 1 for superseded, cancelled or stale, 2 for refused
    // or failed.
    Reports<SaveOutcome> reports;

    void SetUp() override
    {
        ids = openPages(2);
        controller = std::make_unique<DocumentOutputController>(*workspace, registry, *store, gateway);
    }
    void TearDown() override
    {
        // The controller goes while the registry, gateway and store it was built with still exist;
        // queued callbacks are then dropped uncalled. A test that already destroyed the controller
        // is fine, since resetting an empty pointer does nothing.
        controller.reset();
        gateway.pending.clear();
        WorkspaceFixture::TearDown();
    }

    std::shared_ptr<const OutputDocumentSnapshot> snapshot() const
    {
        const auto built = doc::domain::buildOutputDocumentSnapshot(workspace->snapshot());
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(built.isReady()) << built.error.toStdString();
        return built.snapshot;
    }
    OutputJob start(OutputKind kind, Reports<SaveOutcome>& to)
    {
        return controller->startWithSnapshot({kind, QStringLiteral("/docs/source.pdf"), QStringLiteral("pdf")},
                                             snapshot(), to.callback());
    }
    void edit()
    {
        // Moves the last page to the front, so every call changes the order.
        const WorkspaceSnapshot& s = workspace->snapshot();
        ASSERT_TRUE(workspace->applyCommand(
            command(QStringLiteral("移动"), doc::app::PageMove{s.pages.last().id, s.pages.first().id})));
    }
};

TEST_F(OutputControllerTest, ASuccessfulSaveMarksExactlyTheSavedState)
{
    edit();
    ASSERT_TRUE(workspace->hasUnsavedChanges());
    const OutputJob job = start(OutputKind::Save, reports);
    ASSERT_TRUE(job.isValid());
    EXPECT_EQ(job.context.key, QStringLiteral("document-output:save"));
    EXPECT_EQ(job.context.kind, doc::app::OperationKind::Save);
    // Every page image stays leased while the job runs.
    EXPECT_EQ(count(workspace->snapshot().pages.at(0).imageAsset), 3);
    gateway.finishNext(0);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.last().status, 0);
    EXPECT_EQ(reports.last().workspaceFingerprint, workspace->snapshot().workspaceFingerprint);
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    // Down from three to two: the one that went was held for the job.
    EXPECT_EQ(count(workspace->snapshot().pages.at(0).imageAsset), 2);
    EXPECT_EQ(registry.state(job.context.operationId), OperationState::Finished);

    // An export leaves the saved state alone.
    edit();
    Reports<SaveOutcome> exported;
    start(OutputKind::Export, exported);
    gateway.finishNext(0);
    EXPECT_EQ(exported.last().status, 0);
    EXPECT_TRUE(workspace->hasUnsavedChanges());
}

TEST_F(OutputControllerTest, SameKindSupersedesOtherKindsRunSideBySide)
{
    Reports<SaveOutcome> first, second, save;
    start(OutputKind::Print, first);
    ASSERT_EQ(gateway.pending.size(), 1U);
    const auto firstToken = gateway.pending.front().token;
    start(OutputKind::Print, second);
    // The first print is reported at once, though the gateway has not answered for it yet.
    ASSERT_EQ(first.count(), 1);
    EXPECT_EQ(first.last().status, 1);
    EXPECT_EQ(first.last().message, QStringLiteral("Output task was superseded"));
    EXPECT_TRUE(firstToken->isCancelled());
    start(OutputKind::Save, save);
    gateway.finishNext(0); // the first print's late result
    // Still one: the late success, status 0, is dropped, so the job reports once.
    EXPECT_EQ(first.count(), 1);
    gateway.finishNext(0);
    gateway.finishNext(0);
    EXPECT_EQ(second.last().status, 0);
    EXPECT_EQ(save.last().status, 0);
}

TEST_F(OutputControllerTest, CancelLosesToPublication)
{
    const OutputJob job = start(OutputKind::Save, reports);
    // Plays a gateway that has begun to write. From here on cancel() is refused and the job runs
    // to its normal result.
    ASSERT_TRUE(gateway.pending.front().token->tryBeginPublish());
    EXPECT_FALSE(controller->cancel(job));
    gateway.pending.front().token->finishPublish();
    gateway.finishNext(0);
    EXPECT_EQ(reports.last().status, 0);

    const OutputJob running = start(OutputKind::Save, reports);
    // Same operation but another snapshot: cancel() refuses this copy and accepts the original, so
    // the operation id alone does not name a job. The edit makes the two snapshots differ.
    OutputJob other = running;
    edit();
    other.snapshot = snapshot();
    EXPECT_FALSE(controller->cancel(other));
    EXPECT_TRUE(controller->cancel(running));
    EXPECT_EQ(reports.last().status, 1);
    EXPECT_EQ(reports.last().message, QStringLiteral("Output task was cancelled"));
    // Once cancelled, the token no longer lets a gateway start publishing.
    EXPECT_FALSE(gateway.pending.front().token->tryBeginPublish());
    EXPECT_EQ(registry.state(running.context.operationId), OperationState::Cancelled);
}

TEST_F(OutputControllerTest, StaleInvalidAndThrowingOutputsAreReported)
{
    start(OutputKind::Save, reports);
    WorkspaceSnapshot reload = workspace->snapshot();
    // The pages stay the same; the new generation alone makes the gateway's success arrive as
    // stale.
    reload.generation += 1;
    ASSERT_TRUE(workspace->reset(reload));
    gateway.finishNext(0);
    EXPECT_EQ(reports.last().status, 1);
    EXPECT_EQ(reports.last().message, QStringLiteral("Output result belongs to a stale or superseded task"));

    start(OutputKind::Export, reports);
    gateway.finishNext(7);
    EXPECT_EQ(reports.last().status, 2);
    EXPECT_EQ(reports.last().message, QStringLiteral("Output gateway returned an invalid status"));

    gateway.throwOnSubmit = true;
    // The exception does not escape the start: the job is valid, the exception's text comes back
    // in the report, and nothing is left to cancel.
    const OutputJob thrown = start(OutputKind::Save, reports);
    EXPECT_TRUE(thrown.isValid());
    EXPECT_EQ(reports.last().status, 2);
    EXPECT_EQ(reports.last().message, QStringLiteral("磁盘已满"));
    EXPECT_FALSE(controller->cancel(thrown));
}

TEST_F(OutputControllerTest, RefusedStartsReportBeforeReturning)
{
    const auto current = snapshot();
    auto forged = std::make_shared<OutputDocumentSnapshot>(*current);
    // Flipping one bit always changes the byte, whatever it held, so the fingerprint no longer
    // fits the content.
    forged->contentFingerprint[0] = static_cast<char>(forged->contentFingerprint[0] ^ 1);
    auto stale = std::make_shared<OutputDocumentSnapshot>(*current);
    stale->generation += 1;
    struct Case {
        const char* name;
        OutputKind kind;
        std::shared_ptr<const OutputDocumentSnapshot> snapshot;
        QString message;
    };
    const Case cases[] = {
        {"kind 5", static_cast<OutputKind>(5), current, QStringLiteral("Output kind is invalid")},
        {"no snapshot", OutputKind::Save, nullptr, QStringLiteral("Missing immutable output snapshot")},
        {"stale snapshot", OutputKind::Save, stale, QStringLiteral("Output snapshot belongs to a stale workspace")},
        {"forged content", OutputKind::Save, forged, QStringLiteral("Output content fingerprint is invalid")},
    };
    for (const Case& test : cases) {
        Reports<SaveOutcome> refused;
        EXPECT_FALSE(controller->startWithSnapshot({test.kind, {}, {}}, test.snapshot, refused.callback()).isValid())
            << test.name;
        ASSERT_EQ(refused.count(), 1) << test.name;
        EXPECT_EQ(refused.last().status, 2) << test.name;
        EXPECT_EQ(refused.last().message, test.message) << test.name;
    }
    // With no callback the refusal must be silent; calling an empty std::function would throw.
    EXPECT_FALSE(controller->startWithSnapshot({static_cast<OutputKind>(5), {}, {}}, current, nullptr).isValid());
    EXPECT_TRUE(gateway.pending.empty());
    EXPECT_TRUE(registry.runningOperations().isEmpty());

    // Shutdown cancels the running job without a report.
    const OutputJob job = start(OutputKind::Save, reports);
    const int reported = static_cast<int>(reports.count());
    const auto token = gateway.pending.front().token;
    controller.reset();
    EXPECT_TRUE(token->isCancelled());
    EXPECT_EQ(registry.state(job.context.operationId), OperationState::Cancelled);
    // The callback outlives the controller, so a late result must neither reach it nor report.
    gateway.finishNext(0);
    EXPECT_EQ(reports.count(), reported);
}

} // namespace
