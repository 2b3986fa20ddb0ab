/*
 * Saves the open workspace over its source and reports the result later on the application thread.
 * With a complete output snapshot, startPreparedSave hands it to the output controller at once.
 * With cold pages, a SavePreparation is stored, the pages are queued, and continueSavePreparation
 * starts the writing once none is missing. Failed or cancelled preparations and controller results
 * meet in postSaveOutcome and onSaveFinished, where a waiting leave is also settled. The leave
 * recognises its save by the operation context, which therefore has to move from the preparation
 * to the real job.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace doc::app {

namespace {

const QString kSavePreparationKey = QStringLiteral("workspace-output:save-preparation");

WorkspaceOutputOutcome saveResult(const WorkspaceId& workspaceId, const QByteArray& fingerprint, int status,
                                  const QString& message)
{
    WorkspaceOutputOutcome outcome;
    outcome.kind = 0;
    outcome.workspaceId = workspaceId;
    outcome.fingerprint = fingerprint;
    outcome.status = status;
    outcome.message = message;
    return outcome;
}

// The job a save preparation stood for: its operation, no snapshot yet.
std::shared_ptr<OutputJob> preparationJob(const OperationContext& context)
{
    auto job = std::make_shared<OutputJob>();
    job->context = context;
    job->kind = OutputKind::Save;
    return job;
}

} // namespace

EditActionResult EditWorkspaceFacade::save()
{
    return startSave(state, false);
}

// An accepted result says nothing about the file yet: how the writing ended is told through
// onSaveFinished. The checks go from the state to the snapshot, so a refusal names the first
// obstacle met.
EditActionResult EditWorkspaceFacade::startSave(const std::shared_ptr<State>& s, bool fromSafeLeave)
{
    if (!s || !s->output || !s->alive) {
        return EditActionResult::refused(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_save", "工作区输出控制器不可用"));
    }
    if (!s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_save", "当前没有打开的编辑工作区"));
    }
    // The leave starts its own save with fromSafeLeave set and so gets past this check, while a
    // plain save() is refused until the leave has its outcome.
    if (!fromSafeLeave && s->safeLeavePending) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_save", "安全离开请求正在等待结果，不能重复保存"));
    }
    const OperationRegistry& operations = s->operations;
    // A preparation waiting for pages is registered as a Save as well, so this also refuses a
    // second save while the first is still collecting its pages.
    if (operations.hasRunning(OperationKind::Save)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_save", "当前已有保存任务正在运行"));
    }
    if (operations.hasRunning(OperationKind::WorkspaceOpen) || operations.hasRunning(OperationKind::ImagePreview)
        || operations.hasRunning(OperationKind::ImageApply)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_save", "当前仍在打开、预览或应用图像，请稍候保存"));
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    if (!snapshot.editable) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_save", "当前文档处于只读查看模式，不能覆盖保存"));
    }
    // Capture workspaces branch off before the source path is looked at, because their pages go
    // over the capture files instead.
    if (!s->captureSessionId.isNull()) {
        return saveCapturePages(s);
    }
    // The format is the lower-cased text after the last dot: "/docs/scan.v2.PDF" gives "pdf". A
    // name without a dot gives an empty format and is refused below.
    const QString format = QFileInfo(snapshot.sourcePath).suffix().toLower();
    if (snapshot.sourcePath.trimmed().isEmpty() || format.isEmpty()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_save", "当前工作区缺少有效源路径或格式"));
    }
    // A PDF or OFD already holding this state is not rendered again.
    if ((snapshot.sourceKind == 2 || snapshot.sourceKind == 3)
        && snapshot.workspaceFingerprint == snapshot.savedFingerprint) {
        // Nothing is started here, so no outcome event follows from this path. Other source kinds
        // go on to be written even when the fingerprints are equal.
        return EditActionResult::accepted();
    }
    // Pages read from the source could not be made again once it is
    // written over; the history may still need them.
    if (s->assetStore) {
        s->assetStore->keepSourcePages();
    }
    OutputRequest request;
    request.kind = OutputKind::Save;
    request.targetPath = snapshot.sourcePath;
    request.format = format;
    // Pages still as opened are marked, so the writer can keep them as the
    // source file holds them.
    const doc::domain::OutputSnapshotBuildResult build =
        doc::domain::buildOutputDocumentSnapshot(snapshot, s->workspace.originalSnapshot());
    if (build.isReady()) {
        const OutputJob job = startPreparedSave(s, request, build.snapshot);
        if (!job.isValid()) {
            return EditActionResult::refused(QCoreApplication::translate(
                "Quillo::doc-app/facade/edit_workspace_facade_save", "无法启动当前来源保存任务"));
        }
        publishState(s);
        return EditActionResult::accepted();
    }
    // A build is ready, waiting for pages, or failed. Only failure is left to refuse here; waiting
    // for pages is an ordinary case handled below.
    if (!build.needsMaterialization()) {
        return EditActionResult::refused(
            build.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_save",
                                                                "无法捕获完整的输出快照")
                                  : build.error);
    }

    // Cold pages first: the save starts once the last of them is committed.
    const OperationContext context =
        s->operations.begin(OperationKind::Save, kSavePreparationKey, snapshot.workspaceId, snapshot.generation);
    if (!context.isValid()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_save", "无法登记保存页面准备任务"));
    }
    // Keeps what the save was asked for. Identity and change count are compared again each time
    // the preparation continues, and the fingerprint goes into the outcome if the preparation ends
    // before a real job exists.
    s->savePreparation = SavePreparation{context,
                                         snapshot.workspaceId,
                                         snapshot.generation,
                                         snapshot.workspaceFingerprint,
                                         s->workspace.changeCount(),
                                         request,
                                         build.pagesToMaterialize};
    // A leave that has no save yet takes the preparation's context, so a failure or cancellation
    // during page rendering already reaches it.
    if (s->safeLeaveSave && !s->safeLeaveSave->saveOperation.isValid()) {
        s->safeLeaveSave->saveOperation = context;
        s->safeLeaveSave->fingerprint = snapshot.workspaceFingerprint;
    }
    // Binding comes before the inserts, since the queue holds pages for one workspace identity.
    bindMaterializationQueue(*s);
    MaterializationQueue& queue = s->materializationQueue;
    for (const PageId& page : build.pagesToMaterialize) {
        // Marked as demanded even if already queued, because a queued page far from the current
        // one would otherwise not be due. With pages 3 and 5 queued, 4 in flight and 3, 4 and 6
        // needed, only 6 is appended, while 3, 4 and 6 are all demanded.
        queue.demanded.insert(page);
        if (!queue.pages.contains(page) && !(queue.inFlight && queue.inFlightPage == page)) {
            queue.pages.append(page);
        }
    }
    startNextMaterialization(s);
    publishState(s);
    return EditActionResult::accepted();
}

// Shared by the direct path and the finished preparation. An invalid job means that nothing was
// started; callers test isValid() before they rely on it.
OutputJob EditWorkspaceFacade::startPreparedSave(const std::shared_ptr<State>& s, const OutputRequest& request,
                                                 std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot)
{
    if (!s || !s->output || !snapshot) {
        return {};
    }
    // Filled once the controller answers; read only by the queued completion.
    auto holder = std::make_shared<OutputJob>();
    // The completion holds only a weak reference, so a long write does not keep the state alive;
    // onSaveFinished locks it and stops if it has gone.
    const std::weak_ptr<State> weak = s;
    const OutputJob job = s->output->startWithSnapshot(request, std::move(snapshot), [weak, holder](SaveOutcome done) {
        postSaveOutcome(weak, holder,
                        saveResult(done.workspaceId, done.workspaceFingerprint, done.status, done.message));
    });
    *holder = job;
    // Binds a leave on the direct path. After a preparation the leave already holds that context,
    // so this is skipped and continueSavePreparation moves it over.
    if (job.isValid() && s->safeLeaveSave && !s->safeLeaveSave->saveOperation.isValid()) {
        s->safeLeaveSave->saveOperation = job.context;
        s->safeLeaveSave->fingerprint = job.workspaceFingerprint();
    }
    // A job that is no longer running by the time the controller returns is not listed, so the
    // list is not given an entry that has already ended.
    if (job.isValid() && s->operations.state(job.context.operationId) == OperationState::Running) {
        s->runningOutputJobs.append(job);
    }
    pruneOutputJobs(*s);
    return job;
}

// Each call either ends the preparation, starts the save, or returns to wait for more pages. The
// outcome may be null; then only the state of the workspace decides.
void EditWorkspaceFacade::continueSavePreparation(const std::shared_ptr<State>& s,
                                                  const WorkspaceMaterializationOutcome* outcome)
{
    if (!s || !s->savePreparation) {
        return;
    }
    const SavePreparation& preparation = *s->savePreparation;
    if (!s->isCurrentIdentity(preparation.workspaceId, preparation.generation)
        || !s->operations.isCurrent(preparation.context)) {
        // Copied because the reset below destroys the object that the reference points into, and
        // the leave still has to be matched by this context. No save outcome is posted for a
        // workspace that has been replaced.
        const OperationContext dropped = preparation.context;
        s->operations.cancel(dropped);
        s->savePreparation.reset();
        abandonSafeLeaveSave(s, dropped);
        return;
    }
    // An outcome counts only if its page was among those asked for; a failed neighbour page
    // rendered for viewing does not stop the save.
    if (outcome != nullptr && outcome->context.pageId && preparation.pages.contains(*outcome->context.pageId)
        && (outcome->status == 1 || outcome->status == 2)) {
        failSavePreparation(s, outcome->status == 1 ? 1 : 2,
                            outcome->message.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_save",
                                                              "保存所需页面准备失败")
                                : outcome->message);
        return;
    }
    // An edit made meanwhile would otherwise slip into a file the user asked for earlier. If the
    // count was 7 at the request and is 8 now, the save fails with status 2 and has to be asked
    // for again.
    if (s->workspace.changeCount() != preparation.changeCount) {
        failSavePreparation(s, 2,
                            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_save",
                                                        "页面准备期间工作区发生修改，请重新保存"));
        return;
    }
    const doc::domain::OutputSnapshotBuildResult build =
        doc::domain::buildOutputDocumentSnapshot(s->snapshot(), s->workspace.originalSnapshot());
    // Some page is still cold, so the preparation stays in place for the next call.
    if (build.needsMaterialization()) {
        return;
    }
    if (!build.isReady()) {
        failSavePreparation(s, 2,
                            build.error.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_save",
                                                              "页面准备后仍无法捕获完整输出快照")
                                : build.error);
        return;
    }
    // The copy outlives the reset. Finishing and clearing come before the start, so the
    // preparation no longer counts as a running save when the controller registers its own.
    const SavePreparation prepared = *s->savePreparation;
    s->operations.finish(prepared.context);
    s->savePreparation.reset();
    const OutputJob job = startPreparedSave(s, prepared.request, build.snapshot);
    if (s->safeLeaveSave && s->safeLeaveSave->saveOperation == prepared.context) {
        // A refused start reports with an empty operation, which the leave
        // then matches and refuses with.
        s->safeLeaveSave->saveOperation = job.context;
        s->safeLeaveSave->fingerprint =
            job.isValid() ? job.workspaceFingerprint() : build.snapshot->workspaceFingerprint;
    }
}

// Ends the preparation and reports through the same queue as a real save. The job passed on
// carries the preparation's context, which is what a bound leave compares. Status 1 cancels the
// operation; other values finish it.
void EditWorkspaceFacade::failSavePreparation(const std::shared_ptr<State>& s, int status, const QString& message)
{
    if (!s || !s->savePreparation) {
        return;
    }
    const SavePreparation preparation = *s->savePreparation;
    s->savePreparation.reset();
    if (status == 1) {
        s->operations.cancel(preparation.context);
    } else {
        s->operations.finish(preparation.context);
    }
    postSaveOutcome(s, preparationJob(preparation.context),
                    saveResult(preparation.workspaceId, preparation.fingerprint, status, message));
}

// Tries each stage a save can be in: a capture save, a preparation and running jobs. It returns
// true if at least one of them accepted the cancellation.
bool EditWorkspaceFacade::cancelSave()
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->output) {
        return false;
    }
    bool cancelled = false;
    // The context check keeps this from cancelling coordinator work that does not belong to the
    // pending capture save.
    if (s->pendingCaptureSave && s->exportCoordinator && s->operations.isCurrent(s->pendingCaptureSave->context)) {
        cancelled = s->exportCoordinator->cancel();
    }
    if (s->savePreparation) {
        const SavePreparation preparation = *s->savePreparation;
        s->savePreparation.reset();
        // The outcome is posted here because a preparation has no controller job that would report
        // the cancellation.
        if (s->operations.cancel(preparation.context)) {
            cancelled = true;
            postSaveOutcome(s, preparationJob(preparation.context),
                            saveResult(preparation.workspaceId, preparation.fingerprint, 1,
                                       QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_save",
                                                                   "用户取消了保存")));
        }
    }
    // Walks a copy, so the loop stays valid if a cancellation changes the list. Jobs of other
    // kinds, such as exports and prints, keep running.
    for (const OutputJob& job : QList<OutputJob>(s->runningOutputJobs)) {
        if (job.kind == OutputKind::Save && s->output->cancel(job)) {
            cancelled = true;
        }
    }
    pruneOutputJobs(*s);
    if (cancelled) {
        publishState(s);
    }
    return cancelled;
}

void EditWorkspaceFacade::postSaveOutcome(const std::weak_ptr<State>& weak, std::shared_ptr<OutputJob> job,
                                          WorkspaceOutputOutcome outcome)
{
    // Queuing lets the caller finish first: startPreparedSave can fill its job holder and bind the
    // leave before the outcome is examined.
    postToApplication([weak, job = std::move(job), outcome = std::move(outcome)] {
        onSaveFinished(weak, job, outcome);
    });
}

void EditWorkspaceFacade::onSaveFinished(const std::weak_ptr<State>& weak, const std::shared_ptr<OutputJob>& job,
                                         const WorkspaceOutputOutcome& outcome)
{
    const std::shared_ptr<State> s = weak.lock();
    if (!s || !s->alive) {
        return;
    }
    pruneOutputJobs(*s);
    std::optional<SafeLeaveOutcome> leave;
    // Only the save the leave is bound to may settle it; the outcome of another save goes out as
    // an ordinary event.
    if (s->safeLeaveSave && s->safeLeavePending && job && job->context == s->safeLeaveSave->saveOperation) {
        leave.emplace();
        resolveSafeLeaveSave(s, *job, outcome, *leave);
    }
    EditWorkspaceFacadeObserver* const observer = s->observer;
    publishState(s);
    // publishState can run observer code that replaces the observer or ends the facade. The event
    // goes out only if the observer from before that call is still in place.
    const bool sameObserver = s->alive && observer != nullptr && s->observer == observer;
    if (leave) {
        if (sameObserver) {
            validateSafeLeaveOutcome(*s, *leave);
        }
        // Cleared before the event, so an observer that opens or saves in its handler is not
        // refused because of the leave that has just ended. It is cleared even when nobody is left
        // to tell.
        s->safeLeavePending = false;
        if (sameObserver) {
            publishEvent(s, doc::ui::EditUiEvent(*leave));
        }
        // The leave outcome takes the place of the save outcome; the observer does not get both.
        return;
    }
    // A result for a workspace that has since been replaced is dropped, as it says nothing about
    // the one now open.
    if (sameObserver && outcome.workspaceId == s->snapshot().workspaceId) {
        publishEvent(s, doc::ui::EditUiEvent(outcome));
    }
}

} // namespace doc::app
