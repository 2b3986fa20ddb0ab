/*
 * Drives requestSafeLeave() from the request to its result: with a clean document, with unsaved
 * changes answered by a scripted prompt, and with a save that has to end first. A request is
 * either refused at once with an error text, or accepted and answered later by a SafeLeaveOutcome
 * that the observer collects. The tests therefore count the outcomes before asking and read the
 * one at that index afterwards. Where a save must still be running at a chosen moment, a wrapped
 * gateway parks its result in a gate that the test opens.
 */
#include "doc-app/tests/facade_test_support.h"
#include "doc-app/tests/output_test_support.h"

#include <QMutex>

namespace facade_test {
namespace {

using output_test::expectValidPdf;

// The edit page's unsaved-changes question, answered by the test.
class ScriptedPrompt : public ISafeLeavePrompt {
public:
    // Notes the action first, then runs the hook while the caller is still inside ask(), so a test
    // can change the workspace in the middle of the question. The answer is read after the hook.
    SafeLeaveChoice ask(EditLeaveAction action) override
    {
        asked.append(action);
        if (whileAsking) {
            whileAsking();
        }
        return answer;
    }

    // Cancel by default: a question no test prepared for refuses the leave instead of discarding
    // or saving.
    SafeLeaveChoice answer = SafeLeaveChoice::Cancel;
    QList<EditLeaveAction> asked;
    std::function<void()> whileAsking;
};

// Holds the result of every written save until the test lets it through,
// so the save is still running whatever the test does meanwhile.
class SaveGate {
public:
    // Takes the lock because a gateway may report from another thread while the test polls
    // holding().
    void hold(std::function<void()> report)
    {
        const QMutexLocker lock(&mutex);
        held.append(std::move(report));
    }

    bool holding()
    {
        const QMutexLocker lock(&mutex);
        return !held.isEmpty();
    }

    // Reports the saves held so far, on the calling (application) thread.
    void open()
    {
        // The list is swapped out under the lock and run without it. A report can lead to another
        // hold(), and QMutex is not recursive, so calling it with the lock held could block the
        // thread on itself.
        QList<std::function<void()>> reports;
        {
            const QMutexLocker lock(&mutex);
            reports.swap(held);
        }
        for (const std::function<void()>& report : reports) {
            report();
        }
    }

private:
    QMutex mutex;
    QList<std::function<void()>> held;
};

// Passes request, snapshot and token on unchanged and delays just the result. Once the gate holds
// something, the inner gateway has finished its work and nobody above has been told.
class GatedOutputGateway : public IOutputGateway {
public:
    GatedOutputGateway(std::unique_ptr<IOutputGateway> inner, std::shared_ptr<SaveGate> gate)
        : inner(std::move(inner)), gate(std::move(gate))
    {
    }

    void submit(const OutputRequest& request, std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                std::shared_ptr<const OutputCancellationToken> token,
                std::function<void(OutputGatewayResult)> onFinished) override
    {
        // The callback keeps its own reference to the gate, so a late result does not depend on
        // this wrapper still being there.
        inner->submit(request, std::move(snapshot), std::move(token),
                      [gate = gate, onFinished = std::move(onFinished)](OutputGatewayResult result) {
                          // onFinished is copied because the enclosing lambda is const and cannot
                          // move it out; the result is a parameter and can be moved.
                          gate->hold([onFinished, result = std::move(result)] { onFinished(result); });
                      });
    }

private:
    std::unique_ptr<IOutputGateway> inner;
    std::shared_ptr<SaveGate> gate;
};

class FacadeLeaveTest : public FacadeFixture {
protected:
    ScriptedPrompt prompt;
    std::shared_ptr<SaveGate> saveGate;

    // A test that stops at a failed assertion may leave results parked. They are delivered here,
    // before the fixture's own teardown.
    void TearDown() override
    {
        if (saveGate) {
            saveGate->open();
        }
        FacadeFixture::TearDown();
    }

    // A facade whose saves wait at the gate before they report.
    void makeGatedFacade()
    {
        saveGate = std::make_shared<SaveGate>();
        EditWorkspaceFacade::Dependencies deps = dependencies();
        // The real gateway is moved into the wrapper before the wrapper is assigned to the same
        // field, so the facade gets the wrapped one in its place.
        deps.outputGateway = std::make_unique<GatedOutputGateway>(std::move(deps.outputGateway), saveGate);
        QString error;
        facade = EditWorkspaceFacade::create(std::move(deps), &error);
        ASSERT_TRUE(facade) << error.toStdString();
        facade->setObserver(&observer);
    }

    bool leave(EditLeaveAction action, QString* error = nullptr)
    {
        return facade->requestSafeLeave(action, &prompt, error);
    }

    // For requests turned down on the spot: these return false with a text.
    QString refusal(EditLeaveAction action)
    {
        QString error;
        EXPECT_FALSE(leave(action, &error));
        return error;
    }

    qsizetype leaveCount() const { return observer.eventsOf<SafeLeaveOutcome>().size(); }

    // The count taken before the request is also the index of the outcome it will produce: with
    // before = 1 this waits for a second outcome and returns at(1). After a timeout it returns an
    // empty outcome rather than reading past the end of the list.
    SafeLeaveOutcome nextLeave(qsizetype before)
    {
        EXPECT_TRUE(waitFor([&] { return leaveCount() > before; }));
        const QList<SafeLeaveOutcome> outcomes = observer.eventsOf<SafeLeaveOutcome>();
        return outcomes.size() > before ? outcomes.at(before) : SafeLeaveOutcome{};
    }

    // An empty target id sends the page to the end, so with two or more pages the order really
    // changes.
    void makeUnsaved() { ASSERT_TRUE(facade->movePages(page(0).id, {}).ok); }

    bool unsaved() const { return facadeState()->workspace.hasUnsavedChanges(); }
};

// approved and status are checked separately because status does not imply approval: a discarded
// document is left with status 1, and a cancelled leave ends with status 1 too.
void expectOutcome(const SafeLeaveOutcome& outcome, EditLeaveAction action, bool approved, int status,
                   const QString& message, bool saveAttempted)
{
    EXPECT_EQ(outcome.action, action);
    EXPECT_EQ(outcome.approved, approved);
    EXPECT_EQ(outcome.status, status);
    EXPECT_EQ(outcome.message, message);
    EXPECT_EQ(outcome.saveAttempted, saveAttempted);
}

TEST_F(FacadeLeaveTest, ACleanDocumentIsLeftAtOnceAndClosedOnlyWhenNothingReplacesIt)
{
    makeFacade();
    const struct {
        EditLeaveAction action;
        bool closes;
    } cases[] = {
        {EditLeaveAction::BackToWelcome, true},  {EditLeaveAction::BackToFileList, true},
        {EditLeaveAction::OpenFile, false},      {EditLeaveAction::OpenFolder, false},
        {EditLeaveAction::ClearCaptureSession, true}, {EditLeaveAction::ExitApplication, false},
    };
    for (const auto& leaving : cases) {
        SCOPED_TRACE(static_cast<int>(leaving.action));
        // A file is opened just when the case before it closed the workspace. The first, second,
        // third and sixth cases open one; OpenFolder and ClearCaptureSession go on with the
        // document OpenFile left open.
        if (!facadeState()->workspaceOpen()) {
            openFile(3, pdfOfPages(2));
        }
        const qsizetype before = leaveCount();
        ASSERT_TRUE(leave(leaving.action));
        // Answered later, never inside the request.
        EXPECT_EQ(leaveCount(), before);
        EXPECT_EQ(refusal(leaving.action), QStringLiteral("已有安全离开请求正在等待结果"));
        // The outcome belongs to the first request; the repeated one above left it untouched.
        expectOutcome(nextLeave(before), leaving.action, true, 0, QString(), false);
        EXPECT_EQ(facadeState()->workspaceOpen(), !leaving.closes);
        EXPECT_FALSE(facadeState()->safeLeavePending);
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(refusal(static_cast<EditLeaveAction>(6)), QStringLiteral("安全离开动作无效"));
    settle();
    // Six cases give six outcomes. The six repeated requests and the invalid action were answered
    // by their return value alone.
    EXPECT_EQ(leaveCount(), 6);
}

TEST_F(FacadeLeaveTest, WithUnsavedChangesTheUserDecides)
{
    makeFacade();
    openFile(3, pdfOfPages(3));
    makeUnsaved();
    const struct {
        SafeLeaveChoice answer;
        int status;
        QString message;
    } refusals[] = {
        {SafeLeaveChoice::Cancel, 1, QStringLiteral("用户取消了安全离开")},
        {static_cast<SafeLeaveChoice>(7), 2, QStringLiteral("安全离开提示返回了无效选择")},
    };
    // Neither answer changes the document, so the second round starts from the same unsaved state
    // as the first.
    for (const auto& answer : refusals) {
        prompt.answer = answer.answer;
        const qsizetype before = leaveCount();
        ASSERT_TRUE(leave(EditLeaveAction::BackToWelcome));
        // Nothing else may start while the leave is being decided.
        EXPECT_EQ(facade->save().message, QStringLiteral("安全离开请求正在等待结果，不能重复保存"));
        expectOutcome(nextLeave(before), EditLeaveAction::BackToWelcome, false, answer.status, answer.message, false);
        EXPECT_TRUE(facadeState()->workspaceOpen());
        EXPECT_TRUE(unsaved());
    }

    // Discarding approves, unless the document changed again before the
    // answer arrived.
    prompt.answer = SafeLeaveChoice::Discard;
    qsizetype before = leaveCount();
    ASSERT_TRUE(leave(EditLeaveAction::OpenFile));
    // The prompt has already been answered with Discard here, but the outcome is still to come.
    // The consent covered the older content, so this edit turns the approval into a refusal.
    makeUnsaved();
    expectOutcome(nextLeave(before), EditLeaveAction::OpenFile, false, 1,
                  QStringLiteral("确认丢弃后工作区又发生了新的修改"), false);
    before = leaveCount();
    ASSERT_TRUE(leave(EditLeaveAction::BackToWelcome));
    expectOutcome(nextLeave(before), EditLeaveAction::BackToWelcome, true, 1, QString(), false);
    EXPECT_FALSE(facadeState()->workspaceOpen());
    // Two refused leaves and two discards, each asked once.
    EXPECT_EQ(prompt.asked.size(), 4);
}

TEST_F(FacadeLeaveTest, AWorkspaceReplacedWhileTheUserIsAskedIsNotLeft)
{
    makeFacade();
    openFile(3, pdfOfPages(2));
    makeUnsaved();
    prompt.answer = SafeLeaveChoice::Discard;
    // Runs inside ask(): the workspace is reset to the same pages under the next generation, so it
    // no longer matches the one the question was about.
    prompt.whileAsking = [this] {
        WorkspaceSnapshot replaced = snapshot();
        replaced.generation += 1;
        ASSERT_TRUE(facadeState()->workspace.reset(replaced, nullptr));
    };
    // Found out before requestSafeLeave() returns, so it is a refusal with an error text and no
    // outcome follows. The pending flag must be down again or later leaves would be turned away.
    EXPECT_EQ(refusal(EditLeaveAction::BackToWelcome), QStringLiteral("提示期间编辑工作区已经切换"));
    EXPECT_FALSE(facadeState()->safeLeavePending);
    settle();
    EXPECT_EQ(leaveCount(), 0);
    EXPECT_TRUE(facadeState()->workspaceOpen());
}

TEST_F(FacadeLeaveTest, SavingBeforeLeavingWaitsForThePagesStillLoadingAndForTheSave)
{
    makeFacade();
    const QString path = pdfOfPages(10);
    openFile(3, path);
    // With pages still cold the save begins with a preparation stage, which the assertions below
    // look into.
    holdColdPages();
    makeUnsaved();
    prompt.answer = SafeLeaveChoice::Save;
    ASSERT_TRUE(leave(EditLeaveAction::BackToWelcome));
    const std::shared_ptr<State> s = facadeState();
    ASSERT_TRUE(s->savePreparation.has_value());
    ASSERT_TRUE(s->safeLeaveSave.has_value());
    // The leave remembers which save it waits for by its operation context; while pages load, that
    // is the context of the preparation.
    EXPECT_EQ(s->safeLeaveSave->saveOperation, s->savePreparation->context);
    EXPECT_EQ(refusal(EditLeaveAction::ExitApplication), QStringLiteral("已有安全离开请求正在等待结果"));

    expectOutcome(nextLeave(0), EditLeaveAction::BackToWelcome, true, 0, QString(), true);
    EXPECT_TRUE(allMaterialized());
    EXPECT_FALSE(unsaved());
    expectValidPdf(path, 10);
    // A save made for leaving answers as the leave, and leaves the document
    // open for the caller to go on with.
    EXPECT_TRUE(s->workspaceOpen());
    EXPECT_TRUE(observer.eventsOf<WorkspaceOutputOutcome>().isEmpty());
    EXPECT_FALSE(s->safeLeavePending);
    EXPECT_FALSE(s->safeLeaveSave.has_value());
}

TEST_F(FacadeLeaveTest, ALeaveDuringASaveWaitsForThatSaveWithoutAsking)
{
    makeGatedFacade();
    const QString path = pdfOfPages(3);
    openFile(3, path);
    // All pages are loaded first, so the save has none left to wait for on its way to the gate.
    ASSERT_TRUE(waitFor([&] { return allMaterialized(); }));
    makeUnsaved();
    ASSERT_TRUE(facade->save().ok);
    ASSERT_TRUE(leave(EditLeaveAction::ExitApplication));
    ASSERT_TRUE(waitFor([&] { return saveGate->holding(); }));
    settle();
    // The write is over but its result is still parked. No outcome yet means that the leave waits
    // for the save's report.
    EXPECT_EQ(leaveCount(), 0);
    EXPECT_TRUE(facadeState()->safeLeavePending);
    saveGate->open();
    expectOutcome(nextLeave(0), EditLeaveAction::ExitApplication, true, 0, QString(), true);
    expectValidPdf(path, 3);

    // An edit made while the save writes is not in the file: no leaving.
    makeUnsaved();
    ASSERT_TRUE(facade->save().ok);
    ASSERT_TRUE(leave(EditLeaveAction::BackToWelcome));
    makeUnsaved();
    ASSERT_TRUE(waitFor([&] { return saveGate->holding(); }));
    saveGate->open();
    // Index 1, since the first leave took index 0. Status 0 with approved false: the save itself
    // went well, but the document has moved on from what it wrote.
    expectOutcome(nextLeave(1), EditLeaveAction::BackToWelcome, false, 0,
                  QStringLiteral("保存期间工作区再次发生修改"), true);
    EXPECT_TRUE(facadeState()->workspaceOpen());
    // The document was unsaved at both leaves, yet the running save stood in for the question.
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(FacadeLeaveTest, ALeaveWaitingOnASavePreparationThatIsDroppedEndsWithARefusal)
{
    makeFacade();
    const QString path = pdfOfPages(10);
    openFile(3, path);
    holdColdPages();
    makeUnsaved();
    ASSERT_TRUE(facade->save().ok);
    ASSERT_TRUE(leave(EditLeaveAction::BackToWelcome));
    const std::shared_ptr<State> s = facadeState();
    ASSERT_TRUE(s->savePreparation.has_value());
    // The save came first and the leave attached itself to it, the reverse of a leave that starts
    // its own save.
    EXPECT_EQ(s->safeLeaveSave->saveOperation, s->savePreparation->context);
    // Overtaken: the preparation finds itself stale with the next page and
    // ends without a save result.
    s->operations.cancel(s->savePreparation->context);

    expectOutcome(nextLeave(0), EditLeaveAction::BackToWelcome, false, 2,
                  QStringLiteral("离开前的保存已中止，当前文档仍有未保存的更改"), true);
    EXPECT_FALSE(s->savePreparation.has_value());
    EXPECT_FALSE(s->safeLeavePending);
    EXPECT_FALSE(s->safeLeaveSave.has_value());
    EXPECT_TRUE(s->workspaceOpen());
    EXPECT_TRUE(unsaved());
    EXPECT_TRUE(observer.eventsOf<WorkspaceOutputOutcome>().isEmpty());

    // The user can go on: save, then leave.
    ASSERT_TRUE(facade->save().ok);
    // The list was empty a moment ago, so its first entry can only come from this new save. With
    // no leave attached, the save reports as itself again.
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceOutputOutcome>().isEmpty(); }));
    EXPECT_EQ(observer.eventsOf<WorkspaceOutputOutcome>().first().status, 0);
    expectValidPdf(path, 10);
    ASSERT_TRUE(leave(EditLeaveAction::BackToWelcome));
    // The save made the document clean, so this leave takes the direct way: no save attempted, and
    // the workspace is closed.
    expectOutcome(nextLeave(1), EditLeaveAction::BackToWelcome, true, 0, QString(), false);
    EXPECT_FALSE(s->workspaceOpen());
}

} // namespace
} // namespace facade_test
