/*
 * Overwrites the image files of captured pages whose content differs from the last saved baseline.
 * The changed pages go into a reduced snapshot, which the export coordinator writes as a batch
 * save. The save is recorded in the shared state before writing starts, because the coordinator's
 * finish handler recognises it there, commits it to the capture session and advances the
 * baselines. Acceptance therefore means that writing has started or that nothing needed writing.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace doc::app {

namespace {

const QString kCaptureSaveKey = QStringLiteral("capture-session:save-pages");

QString fileNameOf(const QString& path)
{
    // QFileInfo gives an empty name for a path ending in a slash, so "/scans/" is returned whole
    // while "/scans/p1.png" becomes "p1.png".
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

EditActionResult EditWorkspaceFacade::saveCapturePages(const std::shared_ptr<State>& s)
{
    if (!s || !s->captureSessions || !s->exportCoordinator) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_capture_save", "采集页面保存服务不可用"));
    }
    // Saves and exports share this one slot, so either kind blocks the other.
    if (s->outputOperation) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_capture_save", "当前已有保存或导出任务正在执行"));
    }
    const WorkspaceViewState view = buildViewState(*s);
    if (!view.captureSaveAllowed) {
        return EditActionResult::refused(
            view.captureSaveBlockedReason.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_capture_save",
                                              "当前采集页面暂时不能覆盖保存")
                : view.captureSaveBlockedReason);
    }

    // Only the pages that differ from what their files hold are written.
    const WorkspaceSnapshot& current = s->snapshot();
    // The copy keeps the identity and source fields of the workspace; only its page list is
    // rebuilt.
    WorkspaceSnapshot changed = current;
    changed.pages.clear();
    QList<PageId> pageIds;
    QList<quint64> revisions;
    QList<QByteArray> fingerprints;
    QStringList filePaths;
    for (const PageRecord& page : current.pages) {
        // With baselines a, b, c and current fingerprints a, b2, c, only the second page is
        // written. A page without a baseline compares against an empty value and so counts as
        // changed.
        if (s->captureBaselineFingerprints.value(page.id) == page.fingerprint) {
            continue;
        }
        const QString path = s->capturePagePaths.value(page.id.uuid);
        const QFileInfo file(path);
        // One unusable file refuses the whole save, before any operation is registered or any file
        // is written.
        if (path.isEmpty() || !file.exists() || !file.isFile()) {
            return EditActionResult::refused(
                QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_capture_save",
                                            "采集页面图片不存在：%1")
                    .arg(fileNameOf(path)));
        }
        if (!file.isWritable()) {
            return EditActionResult::refused(
                QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_capture_save",
                                            "采集页面图片为只读，无法覆盖：%1")
                    .arg(file.fileName()));
        }
        // The output copy points at the page's own image file, hence index 0. The live page record
        // stays untouched.
        PageRecord written = page;
        written.source.path = path;
        written.source.pageIndex = 0;
        changed.pages.append(written);
        // These four lists run in parallel: index i describes the same page in each. The finish
        // handler pairs ids, fingerprints and paths by that index, so append to all or none.
        pageIds.append(page.id);
        revisions.append(page.imageRevision);
        fingerprints.append(page.fingerprint);
        filePaths.append(path);
    }
    // No file differs, so the workspace is marked clean at once. No operation is registered and no
    // save outcome follows.
    if (pageIds.isEmpty()) {
        s->workspace.markSaved(current.workspaceFingerprint);
        publishState(s);
        return EditActionResult::accepted();
    }

    // The former current page may be among the unchanged pages left out, so the current page must
    // be one that is still in the list.
    changed.currentPageId = pageIds.first();
    const doc::domain::OutputSnapshotBuildResult build = doc::domain::buildOutputDocumentSnapshot(changed);
    if (build.needsMaterialization()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_capture_save", "等待采集页面保存完成"));
    }
    if (!build.isReady()) {
        return EditActionResult::refused(
            build.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_capture_save",
                                              "无法捕获采集页保存快照")
                : build.error);
    }
    // Saved with this fingerprint, the whole workspace is clean afterwards.
    auto snapshot = std::make_shared<doc::domain::OutputDocumentSnapshot>(*build.snapshot);
    snapshot->workspaceFingerprint = current.workspaceFingerprint;

    const OperationContext context =
        s->operations.begin(OperationKind::Save, kCaptureSaveKey, changed.workspaceId, changed.generation);
    if (!context.isValid()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_capture_save", "无法登记采集页保存任务"));
    }
    auto job = std::make_shared<OutputJob>();
    job->context = context;
    job->kind = OutputKind::Save;
    job->snapshot = snapshot;
    // Must be set before exportSnapshot, since completion is matched by this context. The
    // fingerprints are those of the content being written, so an edit made meanwhile still differs
    // from the new baseline.
    s->pendingCaptureSave = PendingCaptureSave{context,       s->captureSessionId,        s->captureRevision,
                                               current.workspaceId, current.workspaceFingerprint, pageIds,
                                               fingerprints,  filePaths,                  job};
    s->outputOperation = context;
    // A pending safe leave that has no save operation yet adopts this one, along with the
    // fingerprint it is saving.
    if (s->safeLeaveSave && !s->safeLeaveSave->saveOperation.isValid()) {
        s->safeLeaveSave->saveOperation = context;
        s->safeLeaveSave->fingerprint = current.workspaceFingerprint;
    }
    publishState(s);

    SnapshotExportRequest request;
    request.kind = SnapshotExportKind::BatchSave;
    request.targetPath = s->captureOutputDirectory.trimmed();
    // A blank output directory falls back to that of the first changed file: "/scans/p1.png" gives
    // "/scans".
    if (request.targetPath.isEmpty()) {
        request.targetPath = QFileInfo(filePaths.first()).absolutePath();
    }
    request.pageIds = pageIds;
    request.pageRevisions = revisions;
    QString error;
    if (s->exportCoordinator->exportSnapshot(snapshot, s->assetStore, request, &error)) {
        return EditActionResult::accepted();
    }
    // Undo the registration only if this save is still the pending one; if it has already ended or
    // been replaced, the slots are left as they are.
    if (s->pendingCaptureSave && s->pendingCaptureSave->context == context) {
        s->pendingCaptureSave.reset();
        s->outputOperation.reset();
        s->operations.cancel(context);
        publishState(s);
    }
    return EditActionResult::refused(
        error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_capture_save",
                                                      "采集页保存请求未被接受")
                        : error);
}

} // namespace doc::app
