/*
 * Replaces the annotation layer of one page, in one step or in two. A layer that brings no new
 * pixels is checked and committed during the call. A layer with new images is first registered as
 * an operation, then validated and stored on a pool thread, and committed when the watcher reports
 * back on the application thread. The page fingerprint taken at the request travels with the
 * stored assets and must still match at the commit. The caller of the second path gets a pending
 * result first and the real one later, as a WorkspaceAnnotationEditOutcome event.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/edit_command.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace doc::app {

using doc::domain::AnnotationId;
using doc::domain::AnnotationObject;

// An annotation edit whose new pixels were stored on a pool thread: the
// request with the stored assets in its layer, and one lease per new asset
// until the commit is over.
struct PreparedAnnotationEdit {
    // After a successful preparation newImages is empty and the layer carries asset refs, which is
    // the form commitAnnotationEdit accepts.
    AnnotationEditRequest request;
    // Fingerprint of the page as it was when the request was taken, not when the task ran.
    QByteArray expectedPageFingerprint;
    // Kept so that the commit can compare it with the workspace's store. Declared before the
    // leases, so the leases are destroyed first.
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore;
    // Released when the last reference to this object goes. The watcher's future holds one as well
    // as the completion handler, so the leases outlast the commit.
    std::vector<std::unique_ptr<doc::fileio::ImageAssetLease>> leases;
    // Empty means the preparation succeeded. When it is set, leases may hold entries for the
    // images stored before the failure.
    QString error;
};

namespace {

const QString kAnnotationAssetsKey = QStringLiteral("workspace-annotation-assets");

// These two kinds need pixels; prepareAnnotationEdit refuses new images for any other kind.
bool isImageAnnotation(const AnnotationObject& annotation)
{
    return annotation.kind == AnnotationObject::Sticker || annotation.kind == AnnotationObject::RasterEffect;
}

// Which annotation kinds carry an image and the effects a raster patch may
// have: a mosaic of 4 to 64 pixels or a blur of strength 1 to 8.
bool isAnnotationAssetConsistent(const AnnotationObject& annotation)
{
    if (annotation.kind == AnnotationObject::RasterEffect) {
        if (!doc::domain::isNonBlank(annotation.imageAsset.hash)) {
            return false;
        }
        // Effect 2 is the blur and effect 1 the mosaic, so the same strength can pass for one and
        // fail for the other: strength 2 is valid as a blur but too small for a mosaic, and 16 is
        // valid as a mosaic but too strong for a blur.
        return (annotation.rasterEffect == 2 && annotation.rasterStrength >= 1 && annotation.rasterStrength <= 8)
            || (annotation.rasterEffect == 1 && annotation.rasterStrength >= 4 && annotation.rasterStrength <= 64);
    }
    if (annotation.kind == AnnotationObject::Sticker) {
        return doc::domain::isNonBlank(annotation.imageAsset.hash) && annotation.rasterEffect == 0
            && annotation.rasterStrength == 0;
    }
    // Other kinds must hold a default ref as a whole, not merely a blank hash.
    return annotation.imageAsset == ImageAssetRef() && annotation.rasterEffect == 0
        && annotation.rasterStrength == 0;
}

// The canvas is stored in floating point and the page in whole pixels, hence the tolerant
// comparison of each side.
bool sameCanvas(const QSizeF& canvas, const QSize& pixels)
{
    return doc::domain::fuzzyEqual(canvas.width(), pixels.width())
        && doc::domain::fuzzyEqual(canvas.height(), pixels.height());
}

// Not accepted, not changed, the reason, not pending. The last value is true just for the result
// setAnnotationLayer returns after starting a pool task.
AnnotationEditResult refusedEdit(const QString& message)
{
    return AnnotationEditResult{false, false, message, false};
}

// Checks the request against the open workspace and applies it as one
// history step; an unchanged layer is accepted without a step.
AnnotationEditResult commitAnnotationEdit(EditWorkspace& workspace, const AnnotationEditRequest& request)
{
    // Each refusal below returns before applyCommand, so a rejected request leaves the layer and
    // the history as they were.
    if (!workspace.isOpen()) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "当前没有打开的编辑工作区"));
    }
    // Zero counts as unset for both the generation and the image revision.
    if (request.workspaceId.isNull() || request.workspaceGeneration == 0 || request.pageId.isNull()
        || request.imageRevision == 0) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注请求缺少完整的工作区或页面身份"));
    }
    if (request.historyName.trimmed().isEmpty()) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注历史名称不能为空"));
    }
    // The command below carries the layer alone, so pixels still waiting here would be lost. They
    // have to pass through prepareAnnotationEdit, which empties this list.
    if (!request.newImages.isEmpty()) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "新贴纸或光栅像素必须先完成无损资产准备"));
    }
    const WorkspaceSnapshot& snapshot = workspace.snapshot();
    if (request.workspaceId != snapshot.workspaceId || request.workspaceGeneration != snapshot.generation) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注请求所属工作区已经变化"));
    }
    if (!snapshot.editable) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "当前文档为只读模式，不能修改标注"));
    }
    const PageRecord* page = snapshot.findPage(request.pageId);
    if (page == nullptr) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注目标页面已经不存在"));
    }
    // Annotations are placed on particular pixels: a layer drawn over revision 3 is refused once
    // the page is at revision 4.
    if (page->imageRevision != request.imageRevision) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注目标页图像 revision 已变化"));
    }
    // A default QSize is -1 by -1, so an unset size stops here just as a zero one does.
    if (!(page->pixelSize.width() > 0) || !(page->pixelSize.height() > 0)) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注目标页缺少有效像素尺寸"));
    }
    if (!sameCanvas(request.layer.canvasSize, page->pixelSize)) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注画布尺寸与目标页像素尺寸不一致"));
    }
    // Ids must be unique within the layer, because prepared images are matched to their
    // annotations by id.
    QSet<AnnotationId> seen;
    for (const AnnotationObject& annotation : request.layer.objects) {
        if (annotation.id.isNull()) {
            return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                           "标注身份不能为空"));
        }
        if (seen.contains(annotation.id)) {
            return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                           "同一标注层不能包含重复的 AnnotationId"));
        }
        seen.insert(annotation.id);
        if (!annotation.isValid() || !isAnnotationAssetConsistent(annotation)) {
            return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                           "标注形状数据无效"));
        }
    }
    // Placed after the checks, so an accepted but unchanged result still means that the layer was
    // valid. setAnnotationLayer then publishes no state.
    if (request.layer == page->annotations) {
        return AnnotationEditResult{true, false, QString(), false};
    }
    // Copied before the command runs, to have the old value for the comparison at the end.
    const QByteArray before = snapshot.workspaceFingerprint;
    QString error;
    if (!workspace.applyCommand(
            EditCommand{request.historyName, AnnotationReplacement{request.pageId, request.layer}}, &error)) {
        return refusedEdit(error.isEmpty()
                               ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                             "提交标注命令失败")
                               : error);
    }
    // Whether anything changed is read from the fingerprint, not assumed from the command's
    // success.
    return AnnotationEditResult{true, workspace.snapshot().workspaceFingerprint != before, QString(), false};
}

// Pool thread: validates the layer against its new pixels and stores them
// losslessly; the first failure is kept in the result's error.
std::shared_ptr<PreparedAnnotationEdit> prepareAnnotationEdit(std::shared_ptr<doc::fileio::ImageAssetStore> store,
                                                              AnnotationEditRequest request, int pageDpi,
                                                              QByteArray pageFingerprint)
{
    // Works on its own copies and touches no facade State. Each exit returns this same object,
    // with error set on failure.
    auto prepared = std::make_shared<PreparedAnnotationEdit>();
    prepared->request = std::move(request);
    prepared->expectedPageFingerprint = std::move(pageFingerprint);
    prepared->assetStore = std::move(store);
    AnnotationEditRequest& edit = prepared->request;
    // Leases already taken stay in the returned object and are released along with it.
    const auto fail = [&prepared](const QString& message) {
        prepared->error = message;
        return prepared;
    };
    if (!prepared->assetStore) {
        return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                "标注资产仓库不可用"));
    }
    if (pageDpi < 1 || prepared->expectedPageFingerprint.isEmpty()) {
        return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                "标注资产准备缺少页面元数据"));
    }
    if (edit.newImages.isEmpty()) {
        return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                "标注资产准备没有新图像输入"));
    }
    // Indexed by id for the lookups below. QImage shares its data implicitly, so inserting one
    // copies no pixels.
    QHash<AnnotationId, QImage> images;
    for (const AnnotationImageInput& input : std::as_const(edit.newImages)) {
        if (input.id.isNull() || input.image.isNull()) {
            return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                    "新标注图像缺少稳定 ID 或像素"));
        }
        if (images.contains(input.id)) {
            return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                    "新标注图像包含重复 AnnotationId"));
        }
        images.insert(input.id, input.image);
    }
    // seen catches repeated annotations, while used records which of the new images found an
    // annotation.
    QSet<AnnotationId> seen;
    QSet<AnnotationId> used;
    for (const AnnotationObject& annotation : std::as_const(edit.layer.objects)) {
        if (annotation.id.isNull() || seen.contains(annotation.id)) {
            return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                    "标注层包含空或重复 AnnotationId"));
        }
        seen.insert(annotation.id);
        const auto image = images.constFind(annotation.id);
        const bool hasImage = image != images.cend();
        // A copy, so that the placeholder ref set below for the check does not get into the layer.
        AnnotationObject probe = annotation;
        if (isImageAnnotation(annotation)) {
            // A blank hash means new pixels must come with the request. An annotation that already
            // has a hash keeps its stored asset and must bring none, so one layer may mix old and
            // new stickers.
            if (!doc::domain::isNonBlank(annotation.imageAsset.hash)) {
                if (!hasImage || image->isNull()) {
                    return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                            "新贴纸或光栅标注缺少有效图像像素"));
                }
                // Stands in for the asset until the pixels are stored.
                probe.imageAsset = ImageAssetRef{QStringLiteral("pending-annotation-image"), QString(),
                                                 image->size(), pageDpi};
            } else if (hasImage) {
                return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                        "已有内容资产的标注不能重复提交新图像像素"));
            }
            if (!probe.isValid() || !isAnnotationAssetConsistent(probe)) {
                return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                        "贴纸或光栅标注数据无效"));
            }
        } else if (hasImage) {
            return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                    "纯矢量或文字标注不能携带新图像像素"));
        } else if (!annotation.isValid() || !isAnnotationAssetConsistent(annotation)) {
            return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                    "标注形状数据无效"));
        }
        if (hasImage) {
            used.insert(annotation.id);
        }
    }
    // Image ids are unique and used holds a subset of them, so comparing sizes is enough. With
    // images for A and B but a layer containing just A, used is 1 against 2 and the request is
    // refused.
    if (used.size() != images.size()) {
        return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                "新标注图像没有对应的贴纸或光栅 shape"));
    }
    // Storing starts here, after the whole layer has been validated, so a malformed request writes
    // nothing to the store.
    prepared->leases.reserve(images.size());
    // Skips vector and text annotations as well as images stored earlier; the rest get their ref
    // written back into the layer.
    for (AnnotationObject& annotation : edit.layer.objects) {
        if (doc::domain::isNonBlank(annotation.imageAsset.hash) || !images.contains(annotation.id)) {
            continue;
        }
        LeasedImage put = storeLosslessImage(prepared->assetStore, images.value(annotation.id), pageDpi);
        // Without a lease the asset may not be relied on, even if the pixels were stored. The
        // store's own message comes first, then a text for either case.
        if (!put.lease) {
            return fail(!put.error.isEmpty() ? put.error
                        : put.stored
                            ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                          "无法接管标注图像资产引用")
                            : QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                          "无法无损保存标注图像资产"));
        }
        annotation.imageAsset = put.ref;
        prepared->leases.push_back(std::move(put.lease));
    }
    // commitAnnotationEdit refuses a request that still lists new images.
    edit.newImages.clear();
    // The first check ran against a placeholder; this one covers the refs the store actually
    // returned.
    for (const AnnotationObject& annotation : std::as_const(edit.layer.objects)) {
        if (!annotation.isValid() || !isAnnotationAssetConsistent(annotation)) {
            return fail(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                    "无损入库后的标注形状仍不完整"));
        }
    }
    return prepared;
}

AnnotationEditResult commitPreparedAnnotationEdit(EditWorkspace& workspace, const PreparedAnnotationEdit& prepared)
{
    if (!prepared.error.isEmpty()) {
        return refusedEdit(prepared.error);
    }
    // The new refs were issued by this store, so they must not enter a workspace that uses another
    // one.
    if (!prepared.assetStore || !workspace.usesAssetStore(prepared.assetStore.get())) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注资产与工作区不属于同一仓库"));
    }
    // The page fingerprint covers the annotations, so this also catches an
    // annotation commit that kept the image revision.
    const PageRecord* page = workspace.findPage(prepared.request.pageId);
    if (page == nullptr || page->fingerprint != prepared.expectedPageFingerprint) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注资产准备期间目标页面已经变化"));
    }
    // Runs the full set of checks again, since the workspace may have changed while the pool
    // thread was storing.
    return commitAnnotationEdit(workspace, prepared.request);
}

} // namespace

AnnotationEditResult EditWorkspaceFacade::setAnnotationLayer(const AnnotationEditRequest& request)
{
    // A local reference keeps State alive to the end of the call, even if an observer reached
    // through publishState lets go of the facade.
    const std::shared_ptr<State> s = state;
    if (!s || !s->alive) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "编辑工作区门面已经失效"));
    }
    // This path does not look at running asset tasks. If it changes the page such a task is
    // working for, the page fingerprint changes and the task's commit is refused.
    if (request.newImages.isEmpty()) {
        const AnnotationEditResult result = commitAnnotationEdit(s->workspace, request);
        if (result.accepted && result.changed) {
            publishState(s);
        }
        return result;
    }
    // Checked ahead of the task so that no pixels are stored for a request already known to fail.
    // The commit checks identity and editability again.
    if (!s->workspaceOpen()) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "当前没有打开的编辑工作区"));
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.workspaceGeneration)) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注请求所属工作区已经变化"));
    }
    const WorkspaceSnapshot& snapshot = s->snapshot();
    if (!snapshot.editable) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "当前文档为只读模式，不能修改标注"));
    }
    const PageRecord* page = snapshot.findPage(request.pageId);
    // The task needs the page's dpi and fingerprint, and prepareAnnotationEdit rejects a dpi below
    // 1 or an empty fingerprint.
    if (page == nullptr || page->imageRevision != request.imageRevision
        || page->materializationState != static_cast<int>(doc::domain::PageMaterializationState::Materialized)
        || page->dpi <= 0 || page->fingerprint.isEmpty()) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "标注目标页面尚未准备完成或已经变化"));
    }
    // Asked by kind and not by page, so a running task for one page also holds back new images for
    // another.
    if (s->operations.hasRunning(OperationKind::AnnotationAssets)) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "已有图像标注正在保存，请稍候"));
    }
    // Ties the task to this workspace, generation, page and image revision, which the completion
    // handler checks before it commits.
    const OperationContext context =
        s->operations.begin(OperationKind::AnnotationAssets, kAnnotationAssetsKey, snapshot.workspaceId,
                            snapshot.generation, page->id, page->imageRevision);
    if (!context.isValid()) {
        return refusedEdit(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                       "无法登记图像标注资产任务"));
    }
    using Watcher = QFutureWatcher<std::shared_ptr<PreparedAnnotationEdit>>;
    // Owned by the application, not the facade, so it can still finish and delete itself after the
    // facade is gone.
    auto* watcher = new Watcher(QCoreApplication::instance());
    const std::weak_ptr<State> weak = s;
    // Connected before setFuture, so that a task which ends at once cannot finish unnoticed.
    QObject::connect(watcher, &Watcher::finished, QCoreApplication::instance(), [weak, watcher, context] {
        std::shared_ptr<PreparedAnnotationEdit> prepared = watcher->result();
        // Deferred, because this runs inside the watcher's own signal.
        watcher->deleteLater();
        onAnnotationAssetTaskFinished(weak, context, std::move(prepared));
    });
    // Everything is captured by value, including the dpi and fingerprint, because the page pointer
    // belongs to a snapshot that may change while the task runs.
    watcher->setFuture(QtConcurrent::run(
        [store = s->assetStore, request, dpi = page->dpi, fingerprint = page->fingerprint]() mutable {
            return prepareAnnotationEdit(std::move(store), std::move(request), dpi, std::move(fingerprint));
        }));
    // The operation is registered by now, so the published state is built with it running.
    publishState(s);
    return AnnotationEditResult{true, false, QString(), true};
}

void EditWorkspaceFacade::onAnnotationAssetTaskFinished(const std::weak_ptr<State>& weak,
                                                        const OperationContext& context,
                                                        std::shared_ptr<PreparedAnnotationEdit> prepared)
{
    const std::shared_ptr<State> s = weak.lock();
    // No event is sent when the facade is gone or the operation is no longer the current one.
    if (!s || !s->alive || !s->operations.isCurrent(context)) {
        return;
    }
    // Status 0 is committed, 1 is failed and 2 means the operation no longer fits the page. It
    // starts as failed, so just the successful branch has to change it.
    WorkspaceAnnotationEditOutcome outcome{context, 1, QString()};
    // A page that no longer matches ends as cancelled, without a message. A change that shows in
    // the fingerprint alone passes here and is refused by the commit, with status 1.
    if (!s->operations.isCurrentForPage(context, s->snapshot())) {
        s->operations.cancel(context);
        outcome.status = 2;
    } else {
        if (!prepared) {
            outcome.message = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                          "标注资产任务没有返回结果");
        } else if (!prepared->error.isEmpty()) {
            outcome.message = prepared->error;
        } else {
            // prepared still holds the leases during this call, which keeps the new assets leased
            // until the workspace has taken the layer.
            const AnnotationEditResult result = commitPreparedAnnotationEdit(s->workspace, *prepared);
            if (result.accepted) {
                outcome.status = 0;
            } else {
                outcome.message =
                    result.message.isEmpty()
                        ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_annotations",
                                                      "标注图像资产提交失败")
                        : result.message;
            }
        }
        // Ended before publishing, so the state sent out no longer counts this task and an
        // observer may answer the event with the next image edit.
        s->operations.finish(context);
    }
    // Sent after failures and cancellations too, since the running operation has ended in each
    // case.
    publishStateThenEvent(s, doc::ui::EditUiEvent(outcome));
}

} // namespace doc::app
