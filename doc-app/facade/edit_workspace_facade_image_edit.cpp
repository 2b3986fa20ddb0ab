#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/error_text.h"
#include "doc-imaging/geometry_mapping.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

// The checks every preview and apply request passes before it reaches the
// controller; empty when the request fits the open workspace.
QString checkImageEditRequest(const EditWorkspaceFacade::State& s, const WorkspaceImageEditRequest& request)
{
    if (!s.workspaceOpen()) {
        return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                           "当前没有打开的编辑工作区");
    }
    if (!s.isCurrentIdentity(request.workspaceId, request.generation)) {
        return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                           "图像编辑请求属于旧工作区或旧代际");
    }
    const PageRecord* page = s.workspace.findPage(request.pageId);
    if (page == nullptr || request.imageRevision == 0 || request.imageRevision != page->imageRevision
        || !isMaterializedPage(*page)) {
        return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                           "图像编辑目标页或像素 revision 已失效");
    }
    if (!isSinglePageImageEdit(request.invocation)) {
        return QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                           "图像编辑请求的工具或参数无效");
    }
    return {};
}

// A ready preview of the current page at its current image, readable by id.
bool isReadablePreview(const EditWorkspaceFacade::State& s, const ImageEditStatus& status, quint64 previewId)
{
    if (previewId == 0 || status.previewId != previewId || status.state != ImagePreviewState::Ready
        || !status.result || !doc::imaging::isValidMappedImageAsset(*status.result)) {
        return false;
    }
    const WorkspaceSnapshot& snapshot = s.snapshot();
    const PageRecord* page = snapshot.findPage(snapshot.currentPageId);
    return s.isCurrentIdentity(status.workspaceId, status.generation) && status.pageId == snapshot.currentPageId
        && page != nullptr && page->imageRevision == status.imageRevision;
}

} // namespace

quint64 EditWorkspaceFacade::requestImagePreview(const WorkspaceImageEditRequest& request, QString* error)
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    if (!s || !s->imageEdit) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                                    "图像预览控制器不可用"));
        return 0;
    }
    const QString refusal = checkImageEditRequest(*s, request);
    if (!refusal.isEmpty()) {
        failWith(error, refusal);
        return 0;
    }
    if (!request.invocation.preview) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                                    "图像预览请求没有声明 previewRequested"));
        return 0;
    }
    const std::weak_ptr<State> weak = s;
    const quint64 previewId = s->imageEdit->requestPreview(
        request.pageId, ImageEditRequest{request.invocation, request.label}, [weak](ImageEditOutcome outcome) {
            postToApplication([weak, outcome = std::move(outcome)] {
                handleImageEditOutcome(weak, outcome, OperationKind::ImagePreview);
            });
        });
    if (previewId != 0 && s->imageEdit) {
        publishState(s);
    } else if (error != nullptr && error->isEmpty()) {
        *error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                             "图像预览任务未能启动");
    }
    return previewId;
}

ImageEditJob EditWorkspaceFacade::applyImage(const WorkspaceImageEditRequest& request, QString* error)
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    if (!s || !s->imageEdit) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                                    "图像应用控制器不可用"));
        return {};
    }
    const QString refusal = checkImageEditRequest(*s, request);
    if (!refusal.isEmpty()) {
        failWith(error, refusal);
        return {};
    }
    if (request.invocation.preview) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                                    "正式图像应用不能携带预览标记"));
        return {};
    }
    const std::weak_ptr<State> weak = s;
    ImageEditJob job = s->imageEdit->apply(
        request.pageId, ImageEditRequest{request.invocation, request.label}, [weak](ImageEditOutcome outcome) {
            postToApplication([weak, outcome = std::move(outcome)] {
                handleImageEditOutcome(weak, outcome, OperationKind::ImageApply);
            });
        });
    if (job.isValid() && s->imageEdit) {
        publishState(s);
    } else if (error != nullptr && error->isEmpty()) {
        *error = QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                             "图像应用任务未能启动");
    }
    return job;
}

bool EditWorkspaceFacade::cancelImagePreview(quint64 previewId)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->imageEdit || previewId == 0) {
        return false;
    }
    const ImageEditStatus status = s->imageEdit->status();
    if (status.previewId != previewId) {
        return false;
    }
    const bool cancelled = s->imageEdit->cancelPreview();
    refreshPreviewCaches(*s);
    // A preview still running reports its cancellation through its outcome.
    if (status.state == ImagePreviewState::Ready && cancelled) {
        publishState(s);
    }
    return cancelled;
}

QImage EditWorkspaceFacade::readImagePreview(quint64 previewId, QString* error) const
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    if (!s || !s->imageEdit) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                                    "图像预览控制器不可用"));
        return {};
    }
    const ImageEditStatus status = s->imageEdit->status();
    if (!isReadablePreview(*s, status, previewId)) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                                    "当前没有可读取的图像预览"));
        return {};
    }
    FacadePreviewSlot& slot = s->imageToolPreviewSlot;
    const ImageAssetRef asset = status.result->asset;
    const QString key = asset.hash + QString::number(previewId);
    if (slot.key != key) {
        s->cancelRead(slot.ticket);
        slot.key = key;
        slot.result = {};
        const QImage cached = s->assetStore ? s->assetStore->cachedImage(asset) : QImage();
        if (!cached.isNull()) {
            slot.result = cachedPixels(cached);
        } else if (s->imageReadService) {
            const std::weak_ptr<State> weak = s;
            slot.ticket = s->imageReadService->requestOriginal(
                asset, QCoreApplication::instance(), [weak, key, previewId](ImageReadResult result) {
                    const std::shared_ptr<State> locked = weak.lock();
                    if (!locked || !locked->alive || !locked->imageEdit
                        || locked->imageToolPreviewSlot.key != key) {
                        return;
                    }
                    if (!isReadablePreview(*locked, locked->imageEdit->status(), previewId)) {
                        return;
                    }
                    locked->imageToolPreviewSlot.ticket = 0;
                    locked->imageToolPreviewSlot.result = std::move(result);
                    publishState(locked);
                });
        }
    }
    if (error != nullptr) {
        *error = slot.result.error;
    }
    return slot.result.image();
}

EditActionResult EditWorkspaceFacade::commitSelectionResult(const WorkspaceSelectionCommitRequest& request)
{
    const std::shared_ptr<State> s = state;
    if (!s || !s->imageEdit) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_image_edit", "图像应用控制器不可用"));
    }
    if (!s->workspaceOpen()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_image_edit", "当前没有打开的编辑工作区"));
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_image_edit", "框选结果属于旧工作区或旧代际"));
    }
    const PageRecord* page = s->workspace.findPage(request.pageId);
    if (page == nullptr || request.imageRevision == 0 || request.imageRevision != page->imageRevision
        || !isMaterializedPage(*page)) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_image_edit", "框选结果目标页或像素 revision 已失效"));
    }
    if (request.image.isNull() || request.image.size() != page->pixelSize) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_image_edit", "框选结果为空或改变了页面像素尺寸"));
    }
    if (request.historyName.trimmed().isEmpty()) {
        return EditActionResult::refused(QCoreApplication::translate(
            "Quillo::doc-app/facade/edit_workspace_facade_image_edit", "框选结果缺少历史名称"));
    }
    const SelectionCommitResult committed =
        s->imageEdit->commitSelectionResult(request.pageId, request.imageRevision, request.image, request.historyName);
    if (!committed.accepted) {
        return EditActionResult::refused(
            committed.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_image_edit",
                                              "框选结果未能提交")
                : committed.error);
    }
    if (committed.changed) {
        cancelStaleImagePreview(*s);
        pruneUnreferencedThumbnails(*s);
        if (doc::domain::isNonBlank(committed.asset.hash) && !committed.thumbnail.isNull()) {
            storeThumbnail(*s, committed.asset.hash, committed.thumbnail);
        }
        publishState(s);
    }
    return EditActionResult::accepted();
}

void EditWorkspaceFacade::handleImageEditOutcome(const std::weak_ptr<State>& weak, const ImageEditOutcome& outcome,
                                                 OperationKind kind)
{
    const std::shared_ptr<State> s = weak.lock();
    if (!s || !s->alive) {
        return;
    }
    cancelStaleImagePreview(*s);
    if (!s->isCurrentIdentity(outcome.workspaceId, outcome.generation)) {
        return;
    }
    if (kind == OperationKind::ImagePreview) {
        const WorkspaceSnapshot& snapshot = s->snapshot();
        const PageRecord* page = snapshot.findPage(outcome.pageId);
        if (page == nullptr || snapshot.currentPageId != outcome.pageId
            || page->imageRevision != outcome.imageRevision) {
            return;
        }
    }
    if (kind == OperationKind::ImageApply && outcome.kind == ImageEditOutcomeKind::Applied) {
        if (outcome.result && doc::domain::isNonBlank(outcome.result->asset.hash) && !outcome.thumbnail.isNull()) {
            storeThumbnail(*s, outcome.result->asset.hash, outcome.thumbnail);
        }
        pruneUnreferencedThumbnails(*s);
        if (s->recognition) {
            s->recognition->discardStaleOperations();
        }
    }

    const OperationContext& context = outcome.operation;
    const bool consistent = context.isValid() && context.kind == kind && context.workspaceId == outcome.workspaceId
        && context.generation == outcome.generation && context.pageId && *context.pageId == outcome.pageId
        && context.pageRevision == outcome.imageRevision;
    const int status = static_cast<int>(outcome.kind);
    if (!consistent && (context.isValid() || status < 2)) {
        // A late outcome whose identity no longer lines up shows only in the state.
        publishState(s);
        return;
    }
    WorkspaceImageEditOutcome event;
    event.requestId = outcome.requestId;
    event.operationKind = static_cast<int>(kind);
    if (consistent) {
        event.operation = context;
    }
    event.workspaceId = outcome.workspaceId;
    event.generation = outcome.generation;
    event.pageId = outcome.pageId;
    event.imageRevision = outcome.imageRevision;
    event.status = status;
    event.title = outcome.historyName;
    event.message = outcome.message;
    publishStateThenEvent(s, doc::ui::EditUiEvent(std::move(event)));
}

} // namespace doc::app
