/*
 * Decides whether the user may leave the current document, saving it first if wanted, and reports
 * the answer later as an event. requestSafeLeave records the request and sets safeLeavePending,
 * which blocks further leaves until finishSafeLeave clears it. The answer is either posted
 * directly or, through safeLeaveSave, tied to a save that ends in resolveSafeLeaveSave or
 * abandonSafeLeaveSave. Prompts, saves and observers can all change the workspace in between, so
 * validateSafeLeaveOutcome tests an approval against the current state again and again and can
 * only withdraw it.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/error_text.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

// Upper bound for the range check in requestSafeLeave; it relies on ExitApplication being the last
// value of the enum.
constexpr int kLastLeaveAction = static_cast<int>(EditLeaveAction::ExitApplication);

// Leaving for the welcome page, the file list or a cleared capture session
// ends the document; opening another one or quitting replaces or drops it
// elsewhere.
bool closesWorkspace(EditLeaveAction action)
{
    return action == EditLeaveAction::BackToWelcome || action == EditLeaveAction::BackToFileList
        || action == EditLeaveAction::ClearCaptureSession;
}

// The last save job still running, the one a leave can wait for.
std::optional<OutputJob> findRunningSaveJob(const EditWorkspaceFacade::State& s)
{
    for (auto it = s.runningOutputJobs.crbegin(); it != s.runningOutputJobs.crend(); ++it) {
        // The list can also hold exports, prints or jobs that have ended, so both the kind and the
        // registered state are tested.
        if (it->isValid() && it->kind == OutputKind::Save
            && s.operations.state(it->context.operationId) == OperationState::Running) {
            return *it;
        }
    }
    return std::nullopt;
}

} // namespace

// True means the answer follows as an event, which may still be a refusal. False means this call
// posts no outcome; error then tells why, except where State died or the leave was ended while
// other code ran.
bool EditWorkspaceFacade::requestSafeLeave(EditLeaveAction action, ISafeLeavePrompt* prompt, QString* error)
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->output) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                           "安全离开编排不可用"));
    }
    if (static_cast<int>(action) < 0 || static_cast<int>(action) > kLastLeaveAction) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                           "安全离开动作无效"));
    }
    if (s->safeLeavePending || s->safeLeaveSave) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                           "已有安全离开请求正在等待结果"));
    }
    pruneOutputJobs(*s);
    const WorkspaceSnapshot& snapshot = s->snapshot();
    // The identity and change count of this moment are what later checks compare with, to notice
    // another document or a new edit.
    s->safeLeaveRequest = SafeLeaveRequest{action, snapshot.workspaceId, snapshot.generation,
                                           s->workspace.changeCount()};
    // Set before any step that can run outside code, such as cancelling an open or showing the
    // prompt, so a nested leave request is refused above.
    s->safeLeavePending = true;

    if (s->operations.hasRunning(OperationKind::WorkspaceOpen)) {
        // An open that went on could replace the document under the leave, so it has to be stopped
        // before anything is decided.
        if (!s->session || !s->session->cancelOpen()) {
            s->safeLeavePending = false;
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                        "正在打开的文档无法安全取消"));
        }
        // Cancelling the open may have notified others, who could have torn down State or ended
        // this leave.
        if (!s->alive || !s->safeLeavePending) {
            return false;
        }
        if (s->operations.hasRunning(OperationKind::WorkspaceOpen)) {
            s->safeLeavePending = false;
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                        "取消打开期间又启动了新的打开任务"));
        }
    }

    if (s->operations.hasRunning(OperationKind::Save)) {
        // The running save decides; nobody is asked.
        SafeLeaveSave waiting{action, s->snapshot().workspaceId, s->snapshot().generation, {}, {}};
        // The save can be in one of three stages: being prepared, waiting as a capture save, or
        // running as an output job. Each gives the operation to wait for and the fingerprint it
        // writes; isCurrent passes over records left by an earlier save.
        if (s->savePreparation && s->operations.isCurrent(s->savePreparation->context)) {
            waiting.saveOperation = s->savePreparation->context;
            waiting.fingerprint = s->savePreparation->fingerprint;
        } else if (s->pendingCaptureSave && s->operations.isCurrent(s->pendingCaptureSave->context)) {
            waiting.saveOperation = s->pendingCaptureSave->context;
            waiting.fingerprint = s->pendingCaptureSave->fingerprint;
        } else if (const std::optional<OutputJob> job = findRunningSaveJob(*s)) {
            waiting.saveOperation = job->context;
            waiting.fingerprint = job->workspaceFingerprint();
        } else {
            // A save found in none of these stages has no operation or fingerprint to wait for, so
            // the leave is refused instead of waiting without end.
            s->safeLeavePending = false;
            return failWith(error,
                            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                        "当前保存任务不属于可复用的普通保存"));
        }
        // No outcome is posted here: from now on the end of that save answers the leave.
        s->safeLeaveSave = waiting;
        return true;
    }

    // With no document or nothing unsaved there is nothing to ask, so the leave is approved
    // without showing the prompt.
    if (!s->workspaceOpen() || !s->workspace.hasUnsavedChanges()) {
        postSafeLeaveOutcome(s, true, 0, QString(), false);
        return true;
    }

    // The prompt runs a modal dialog: anything may have happened meanwhile.
    const int choice = prompt != nullptr ? static_cast<int>(prompt->ask(action)) : -1;
    if (!s->alive) {
        return false;
    }
    if (!s->safeLeavePending || !s->isCurrentIdentity(s->safeLeaveRequest.workspaceId,
                                                      s->safeLeaveRequest.generation)) {
        s->safeLeavePending = false;
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                           "提示期间编辑工作区已经切换"));
    }
    // Compared as a number, since an enum can hold values it does not name. This test has to come
    // first: an unknown value such as 3 would otherwise pass the Cancel and Discard branches and
    // start a save.
    if (choice < 0 || choice > static_cast<int>(SafeLeaveChoice::Cancel)) {
        postSafeLeaveOutcome(s, false, 2,
                             QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                         "安全离开提示返回了无效选择"),
                             false);
        return true;
    }
    if (choice == static_cast<int>(SafeLeaveChoice::Cancel)) {
        postSafeLeaveOutcome(s, false, 1,
                             QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                         "用户取消了安全离开"),
                             false);
        return true;
    }
    if (choice == static_cast<int>(SafeLeaveChoice::Discard)) {
        // Status 1 with approval marks a discard. The validation then compares change counts,
        // because unsaved changes are expected in this case.
        postSafeLeaveOutcome(s, true, 1, QString(), false);
        return true;
    }

    // Recorded before startSave, so a leave is already waiting while the save starts. The
    // operation is still blank; whether it has become valid afterwards tells a running save from
    // one with nothing to write.
    s->safeLeaveSave = SafeLeaveSave{action, s->snapshot().workspaceId, s->snapshot().generation, {},
                                     s->snapshot().workspaceFingerprint};
    const EditActionResult started = startSave(s, true);
    if (!s->alive) {
        return false;
    }
    if (!started.ok) {
        // Unbound first, so that no later save result can answer a leave whose refusal is already
        // posted.
        s->safeLeaveSave.reset();
        postSafeLeaveOutcome(s, false, 2,
                             started.message.isEmpty()
                                 ? QCoreApplication::translate(
                                       "Quillo::doc-app/facade/edit_workspace_facade_safe_leave", "离开前保存未能启动")
                                 : started.message,
                             true);
    } else if (s->safeLeaveSave && !s->safeLeaveSave->saveOperation.isValid()) {
        // Nothing had to be written.
        s->safeLeaveSave.reset();
        if (s->workspace.hasUnsavedChanges()) {
            postSafeLeaveOutcome(s, false, 2,
                                 QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                             "保存未完成，当前文档仍有未保存的更改"),
                                 true);
        } else {
            postSafeLeaveOutcome(s, true, 0, QString(), true);
        }
    }
    return true;
}

// Turns the end of the awaited save into the leave's outcome, which the caller gets through the
// last argument. safeLeaveSave must be set, as it is read without a test.
void EditWorkspaceFacade::resolveSafeLeaveSave(const std::shared_ptr<State>& s, const OutputJob& job,
                                               const WorkspaceOutputOutcome& result, SafeLeaveOutcome& outcome)
{
    // Copied, because the reset on the next line destroys the stored record that the comparisons
    // below still need.
    const SafeLeaveSave record = *s->safeLeaveSave;
    s->safeLeaveSave.reset();
    const WorkspaceSnapshot& current = s->snapshot();
    const bool sameWorkspace = current.workspaceId == record.workspaceId && current.generation == record.generation
        && result.workspaceId == record.workspaceId;
    // The fingerprint awaited, the one the job was started with and the one in the result must all
    // agree; otherwise other content was written than the user is leaving.
    const bool sameContent = result.fingerprint == record.fingerprint && job.workspaceFingerprint() == record.fingerprint;
    const SafeLeaveRequest& request = s->safeLeaveRequest;
    const bool sameRequest = request.action == record.action && request.workspaceId == record.workspaceId
        && request.generation == record.generation;

    outcome = SafeLeaveOutcome{record.action, false, result.status, result.message, true};
    if (sameWorkspace && sameContent && sameRequest && result.status == 0) {
        // A successful save is not enough: an edit made while it ran is not in the file, so the
        // workspace must also have no unsaved changes now.
        outcome.approved = !s->workspace.hasUnsavedChanges();
    }
    // A message from the save itself is kept. Otherwise the first mismatch names the reason, from
    // the wrong request to later edits, with a plain save failure last.
    if (!outcome.approved && outcome.message.isEmpty()) {
        if (!sameRequest) {
            outcome.message = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                          "安全离开请求身份与保存任务不一致");
        } else if (!sameWorkspace) {
            outcome.message = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                          "保存结果属于已经失效的工作区");
        } else if (!sameContent) {
            outcome.message = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                          "保存结果与等待离开的快照不一致");
        } else if (s->workspace.hasUnsavedChanges()) {
            outcome.message = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                          "保存期间工作区再次发生修改");
        } else {
            outcome.message = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                          "保存未成功，不能离开当前工作区");
        }
    }
    validateSafeLeaveOutcome(*s, outcome);
    // Comes after the validation, so a refused leave does not stop exports that are still running.
    if (outcome.approved) {
        cancelOutputs(s);
    }
}

void EditWorkspaceFacade::abandonSafeLeaveSave(const std::shared_ptr<State>& s, const OperationContext& dropped)
{
    // A leave bound to work that ends without a save result would otherwise
    // wait forever, refusing every later save, open and leave.
    if (!s || !s->safeLeavePending || !s->safeLeaveSave || s->safeLeaveSave->saveOperation != dropped) {
        return;
    }
    // With the record gone, a second call for the same operation returns above, so the refusal is
    // posted once.
    s->safeLeaveSave.reset();
    postSafeLeaveOutcome(s, false, 2,
                         QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                     "离开前的保存已中止，当前文档仍有未保存的更改"),
                         true);
}

// Callers here use status 0 when nothing is left to save, 1 for the user's own choice and 2 for a
// failure. Status 1 covers both discard and cancel, so approved has to be read with it.
void EditWorkspaceFacade::postSafeLeaveOutcome(const std::shared_ptr<State>& s, bool approved, int status,
                                               const QString& message, bool saveAttempted)
{
    SafeLeaveOutcome outcome{s->safeLeaveRequest.action, approved, status, message, saveAttempted};
    // The posted call holds State weakly and so does not keep a closed facade's state alive.
    const std::weak_ptr<State> weak = s;
    postToApplication([weak, outcome = std::move(outcome)] { finishSafeLeave(weak, outcome); });
}

void EditWorkspaceFacade::finishSafeLeave(const std::weak_ptr<State>& weak, SafeLeaveOutcome outcome)
{
    const std::shared_ptr<State> s = weak.lock();
    // A leave that is no longer pending has been answered or dropped already, so this outcome is
    // ignored.
    if (!s || !s->alive || !s->safeLeavePending) {
        return;
    }
    // The workspace may have changed between posting and this call, so the approval is tested
    // before any output is cancelled or the document closed.
    validateSafeLeaveOutcome(*s, outcome);
    s->safeLeaveSave.reset();
    bool closed = false;
    if (outcome.approved) {
        cancelOutputs(s);
        if (outcome.approved && closesWorkspace(outcome.action)) {
            QString error;
            closed = closeWorkspace(*s, &error);
            if (!closed) {
                // A failed close withdraws the approval, so the observer is not told to leave
                // while the document is still open.
                outcome.approved = false;
                outcome.status = 2;
                outcome.message =
                    error.isEmpty()
                        ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                      "无法关闭当前编辑工作区")
                        : error;
            }
        }
    }
    // Remembered before publishing, since publishState can lead to the observer being removed or
    // replaced. The event goes only to the observer that also got the state.
    EditWorkspaceFacadeObserver* const observer = s->observer;
    publishState(s);
    if (s->alive && observer != nullptr && s->observer == observer) {
        // Handling the published state may have edited the workspace. After a close the check is
        // left out, because the snapshot no longer stands for the document of the request.
        if (!closed) {
            validateSafeLeaveOutcome(*s, outcome);
        }
        // Cleared after the last validation, which does nothing without the flag, but before the
        // event, so its receiver can ask for another leave at once.
        s->safeLeavePending = false;
        publishEvent(s, doc::ui::EditUiEvent(outcome));
        return;
    }
    // Without an observer no event is sent, but the flag must still go, or later leave requests
    // would be refused.
    s->safeLeavePending = false;
}

// Only ever turns an approval into a refusal. The status stays as it was, so a refused outcome can
// still carry status 0; approved is the field that decides.
void EditWorkspaceFacade::validateSafeLeaveOutcome(const State& s, SafeLeaveOutcome& outcome)
{
    if (!outcome.approved || !s.safeLeavePending) {
        return;
    }
    const SafeLeaveRequest& request = s.safeLeaveRequest;
    const WorkspaceSnapshot& current = s.snapshot();
    QString refusal;
    if (outcome.action != request.action || current.workspaceId != request.workspaceId
        || current.generation != request.generation) {
        refusal = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                              "安全离开结果属于已经失效的工作区");
    } else if (outcome.status == 0 && s.workspace.hasUnsavedChanges()) {
        refusal = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                              "离开结果等待期间工作区再次发生修改");
    } else if (outcome.status == 1 && s.workspace.changeCount() != request.changeCount) {
        // If the count was 7 at the request and is 8 now, there is an edit the user did not agree
        // to discard.
        refusal = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                              "确认丢弃后工作区又发生了新的修改");
    }
    if (!refusal.isEmpty()) {
        outcome.approved = false;
        outcome.message = refusal;
    }
}

// The workspace is closed first. If that fails the method returns with the running work and
// per-document state untouched, so the user can go on editing.
bool EditWorkspaceFacade::closeWorkspace(State& s, QString* error)
{
    clearError(error);
    if (!s.alive) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_safe_leave",
                                                           "编辑工作区已经失效"));
    }
    // Read before the close, since the snapshot may not hold this id afterwards and the cancels
    // below need it.
    const WorkspaceId closing = s.snapshot().workspaceId;
    if (!s.workspace.close(error)) {
        return false;
    }
    if (s.session) {
        s.session->cancelOpen();
    }
    if (s.exportCoordinator) {
        s.exportCoordinator->cancel();
    }
    s.outputOperation.reset();
    s.pendingCaptureSave.reset();
    // Also raises the flag of a running rectification, so its worker can stop and its result is
    // not committed to the next document.
    cancelPendingRectification(s);
    if (s.imageEdit) {
        s.imageEdit->cancelPreview();
    }
    // A null id means no document was open, so there is no work to cancel by workspace.
    if (!closing.isNull()) {
        if (s.materialization) {
            s.materialization->cancelWorkspace(closing);
        }
        if (s.recognition) {
            s.recognition->cancelWorkspace(closing);
        }
        s.operations.cancelWorkspace(closing);
    }
    resetMaterializationQueue(s);
    s.materializationQueue.inFlightPage = PageId();
    resetPerDocumentState(s);
    forgetCaptureSession(s);
    return true;
}

} // namespace doc::app
