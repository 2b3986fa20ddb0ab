/*
 * Runs document exports and handles the end of every snapshot job, including capture saves, which
 * use the same coordinator. An export request is checked, frozen into an output snapshot,
 * registered as the owner of the output slot and then handed to the coordinator. From there the
 * coordinator's signals drive everything: progress and notices are relayed only for a running
 * export, and the finish signal frees the slot and publishes the result. The slot must be filled
 * before the coordinator starts, because signals are attributed to whichever operation it holds.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

using doc::domain::OutputSnapshotBuildResult;

const QString kExportKey = QStringLiteral("edit-workspace:export");

// The whole workspace, or for an overwrite of the source images exactly the
// selected pages at the revisions the user confirmed, in selection order.
OutputSnapshotBuildResult captureExportSnapshot(const WorkspaceSnapshot& snapshot, const WorkspaceSnapshot& opened,
                                                const SnapshotExportRequest& request)
{
    // Other kinds build from all pages and also pass the snapshot taken when the workspace was
    // opened; the overwrite path below builds from the selected pages alone.
    if (request.kind != SnapshotExportKind::BatchSave) {
        return doc::domain::buildOutputDocumentSnapshot(snapshot, opened);
    }
    OutputSnapshotBuildResult failed;
    // Ids and revisions are paired by index, so their counts must match. The target is compared
    // with the source path as plain text: "/a/" and "/a" do not match.
    if (snapshot.sourceKind != 1 || request.pageIds.isEmpty() || request.pageIds.size() != request.pageRevisions.size()
        || request.targetPath != snapshot.sourcePath) {
        failed.error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export",
                                                   "目录图片覆盖请求的来源、页面或版本无效");
        return failed;
    }
    WorkspaceSnapshot selected = snapshot;
    selected.pages.clear();
    // For ids P3, P1 with revisions 4, 2, the result holds P3 then P1, provided both pages still
    // have those revisions. Ids P3, P3 fail at the second entry, and a page edited since the
    // confirmation fails on its revision.
    QSet<PageId> seen;
    for (qsizetype i = 0; i < request.pageIds.size(); ++i) {
        const PageId& id = request.pageIds.at(i);
        const PageRecord* page = id.isNull() ? nullptr : snapshot.findPage(id);
        if (page == nullptr || seen.contains(id) || page->imageRevision != request.pageRevisions.at(i)) {
            failed.error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export",
                                                       "目录图片覆盖请求包含失效或重复页面");
            return failed;
        }
        seen.insert(id);
        selected.pages.append(*page);
    }
    // The workspace's current page may not be selected, so the first selected page takes its
    // place.
    selected.currentPageId = request.pageIds.first();
    return doc::domain::buildOutputDocumentSnapshot(selected);
}

// The export that owns the output, while it still runs.
bool exportRunning(const EditWorkspaceFacade::State& s)
{
    // A capture save fills the same slot with kind Save and so does not count here: its progress
    // and notices are not relayed, and cancelExport does not stop it.
    return s.outputOperation && s.outputOperation->kind == OperationKind::Export
        && s.operations.isCurrent(*s.outputOperation);
}

} // namespace

// Acceptance means the coordinator took the job; the result comes later as a
// WorkspaceExportOutcome. Each refusal before begin() leaves the state unchanged.
EditActionResult EditWorkspaceFacade::exportDocument(const WorkspaceExportRequest& request)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive || !s->exportCoordinator) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_export", "工作区导出协调器不可用"));
    }
    if (!s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_export", "当前没有可导出的编辑工作区"));
    }
    // Asks the operation registry, whereas the next check covers the output slot, which a save can
    // also occupy.
    if (s->operations.hasRunning(OperationKind::Export)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_export", "当前已有导出任务正在执行"));
    }
    if (s->outputOperation) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_export", "当前已有保存或导出任务正在执行"));
    }
    // A request prepared for an earlier workspace or generation must not export whatever is open
    // now.
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_export", "导出请求属于旧工作区或旧代际"));
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    const OutputSnapshotBuildResult build = captureExportSnapshot(snapshot, s->workspace.originalSnapshot(), request.request);
    if (!build.isReady()) {
        // Kept apart from the other failures because it is temporary: the same request can succeed
        // once the pages are ready.
        if (build.needsMaterialization()) {
            return EditActionResult::refused(QCoreApplication::translate(
                "Quillo::doc-app/facade/edit_workspace_facade_export", "导出所需页面仍在后台准备，请稍后重试"));
        }
        return EditActionResult::refused(
            build.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export",
                                                                "无法捕获完整的导出快照")
                                  : build.error);
    }
    // The comparison is made only if the confirmed value has the form of a SHA-256 digest;
    // otherwise it is skipped. It is made against the snapshot just built, which is what will be
    // written, not against the live workspace.
    if (doc::domain::isSha256Digest(request.confirmedFingerprint)
        && request.confirmedFingerprint != build.snapshot->workspaceFingerprint) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_export", "导出预览后的文档内容已更新，请重新确认"));
    }
    const OperationContext context =
        s->operations.begin(OperationKind::Export, kExportKey, snapshot.workspaceId, snapshot.generation);
    if (!context.isValid()) {
        return EditActionResult::refused(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export", "无法登记导出任务"));
    }
    // Taking the slot first lets signals emitted inside exportSnapshot already find their owner;
    // the relay would drop them otherwise.
    s->outputOperation = context;
    publishState(s);
    QString error;
    if (s->exportCoordinator->exportSnapshot(build.snapshot, s->assetStore, request.request, &error)) {
        return EditActionResult::accepted();
    }
    // The finish handler may have cleared the slot during the call, or another operation may hold
    // it by now. Roll back only what still belongs to this export.
    if (s->outputOperation && *s->outputOperation == context) {
        s->outputOperation.reset();
        s->operations.cancel(context);
        publishState(s);
    }
    return EditActionResult::refused(
        error.isEmpty()
            ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export", "导出请求未被接受")
            : error);
}

// Only asks the coordinator to stop. The slot and the operation stay as they are until the finish
// signal arrives. Returns false when no export is running.
bool EditWorkspaceFacade::cancelExport()
{
    const std::shared_ptr<State> s = state;
    return s && s->exportCoordinator && exportRunning(*s) && s->exportCoordinator->cancel();
}

// Call once per coordinator: the lambda connections are not deduplicated, so a second call would
// deliver each event twice. The coordinator is also the context object, which ends the connections
// when it is destroyed.
void EditWorkspaceFacade::connectExportCoordinator()
{
    DocumentExportCoordinator* coordinator = state->exportCoordinator.get();
    const std::weak_ptr<State> weak = state;
    // Progress and notices reach the observer only while their export is
    // the one that owns the output.
    const auto relay = [weak](auto makeEvent) {
        const std::shared_ptr<State> s = weak.lock();
        if (s && s->alive && exportRunning(*s)) {
            publishEvent(s, doc::ui::EditUiEvent(makeEvent(*s->outputOperation)));
        }
    };
    QObject::connect(coordinator, &DocumentExportCoordinator::progressStarted, coordinator,
                     [relay](const QString& heading, const QString& stage, const QString& detail, int current,
                             int total, bool indeterminate) {
                         relay([&](const OperationContext& operation) {
                             return WorkspaceExportProgress{operation, heading, stage, detail, current,
                                                            total,     indeterminate, false};
                         });
                     });
    // This signal has no heading, so the event leaves it empty; only the start event carries one.
    QObject::connect(coordinator, &DocumentExportCoordinator::progressChanged, coordinator,
                     [relay](const QString& stage, const QString& detail, int current, int total, bool indeterminate) {
                         relay([&](const OperationContext& operation) {
                             return WorkspaceExportProgress{operation, QString(), stage, detail, current,
                                                            total,     indeterminate, false};
                         });
                     });
    // The end is marked by the finished flag alone; the empty texts and zero counts carry no
    // progress.
    QObject::connect(coordinator, &DocumentExportCoordinator::progressFinished, coordinator, [relay] {
        relay([](const OperationContext& operation) {
            return WorkspaceExportProgress{operation, QString(), QString(), QString(), 0, 0, false, true};
        });
    });
    QObject::connect(coordinator, &DocumentExportCoordinator::statusMessage, coordinator,
                     [relay](const QString& message) {
                         relay([&](const OperationContext& operation) {
                             return WorkspaceExportNotice{operation, 0, QString(), message};
                         });
                     });
    QObject::connect(coordinator, &DocumentExportCoordinator::infoRequested, coordinator,
                     [relay](const QString& title, const QString& message) {
                         relay([&](const OperationContext& operation) {
                             return WorkspaceExportNotice{operation, 1, title, message};
                         });
                     });
    QObject::connect(coordinator, &DocumentExportCoordinator::errorRequested, coordinator,
                     [relay](const QString& title, const QString& message) {
                         relay([&](const OperationContext& operation) {
                             return WorkspaceExportNotice{operation, 2, title, message};
                         });
                     });
    // Bypasses the relay on purpose: a capture save must also be completed here, and exportRunning
    // would filter it out.
    QObject::connect(coordinator, &DocumentExportCoordinator::snapshotExportFinished, coordinator,
                     [weak](const SnapshotExportOutcome& outcome) { onSnapshotExportFinished(weak, outcome); });
}

// Ends whichever operation owns the output. A matching pendingCaptureSave selects the save path,
// which also commits to the capture session; otherwise the job is reported as a plain export.
void EditWorkspaceFacade::onSnapshotExportFinished(const std::weak_ptr<State>& weak,
                                                   const SnapshotExportOutcome& outcome)
{
    const std::shared_ptr<State> s = weak.lock();
    // If the operation is no longer current, for example because it was cancelled in the registry,
    // the late result is ignored.
    if (!s || !s->alive || !s->outputOperation || !s->operations.isCurrent(*s->outputOperation)) {
        return;
    }
    // Copied, as the slot is reset below while the context is still needed to close the operation
    // and fill the event.
    const OperationContext operation = *s->outputOperation;
    // The branches below read 0 as success, 1 as cancelled and anything else as failure, so the
    // enum values must keep that order.
    const int status = static_cast<int>(outcome.status);

    if (s->pendingCaptureSave && s->pendingCaptureSave->context == operation) {
        const PendingCaptureSave saved = *s->pendingCaptureSave;
        // Starts as failed, so a commit that does not succeed needs only a message. Written files
        // alone are not a successful save.
        int result = 2;
        QString message;
        if (status == 1) {
            result = 1;
            message = outcome.message.isEmpty()
                          ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export",
                                                        "用户取消了保存")
                          : outcome.message;
        } else if (status == 0) {
            CaptureEditSaveRequest request;
            // The token carries the session revision recorded when the save began, not the one
            // current now.
            request.token = CaptureSessionToken{saved.sessionId, saved.sessionRevision};
            request.workspaceFingerprint = saved.fingerprint;
            for (qsizetype i = 0; i < saved.pageIds.size(); ++i) {
                request.pages.append(CaptureEditedPage{saved.pageIds.at(i).uuid, saved.filePaths.at(i)});
            }
            const CaptureSessionCommitResult committed = s->captureSessions && s->saveEditedCapturePages
                ? s->saveEditedCapturePages(request)
                : CaptureSessionCommitResult{};
            if (!committed.succeeded()) {
                message = committed.error.isEmpty()
                              ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export",
                                                            "采集会话页面版本更新失败")
                              : committed.error;
            } else {
                result = 0;
                // The next save builds its token from this revision, so it has to follow each
                // commit.
                s->captureRevision = committed.revision;
                for (qsizetype i = 0; i < saved.pageIds.size(); ++i) {
                    // The baseline becomes the fingerprint that was written, not the page's
                    // present one. A page saved as b2 and edited to b3 meanwhile still differs and
                    // is picked up by the next save.
                    s->captureBaselineFingerprints.insert(saved.pageIds.at(i), saved.pageFingerprints.at(i));
                }
                // Another workspace may have been opened while the files were written; it must not
                // be marked as saved.
                if (s->snapshot().workspaceId == saved.workspaceId) {
                    s->workspace.markSaved(saved.fingerprint);
                }
            }
        } else {
            message = outcome.message.isEmpty()
                          ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_export",
                                                        "采集页图片覆盖保存失败")
                          : outcome.message;
        }
        // Both slots are freed before the outcome is posted, so whoever receives it finds the
        // output available again.
        s->pendingCaptureSave.reset();
        s->outputOperation.reset();
        if (result == 1) {
            s->operations.cancel(operation);
        } else {
            // A failed save is finished too; only a cancelled one is cancelled in the registry.
            s->operations.finish(operation);
        }
        WorkspaceOutputOutcome saveOutcome;
        saveOutcome.kind = 0;
        saveOutcome.workspaceId = saved.workspaceId;
        saveOutcome.fingerprint = saved.fingerprint;
        saveOutcome.status = result;
        saveOutcome.message = message;
        postSaveOutcome(s, saved.job, saveOutcome);
        return;
    }

    // Freed before publishing, so the published state no longer shows the export as owning the
    // output.
    s->outputOperation.reset();
    if (status == 1) {
        s->operations.cancel(operation);
    } else {
        s->operations.finish(operation);
    }
    WorkspaceExportOutcome exported;
    exported.operation = operation;
    exported.status = status;
    exported.filePath = outcome.filePath;
    exported.message = outcome.message;
    exported.snapshotJob = outcome.fromExportBackend ? 1 : 0;
    publishStateThenEvent(s, doc::ui::EditUiEvent(exported));
}

} // namespace doc::app
