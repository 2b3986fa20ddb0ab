/*
 * Runs full image edits and commits their results, or a ready-made selection image, to the
 * workspace as named commands. An apply is captured, registered and entered in activeApplies
 * before it goes to the executor; its result returns through onApplyFinished, which removes the
 * entry, checks the result and commits it. applyKeys maps a page's key to its newest operation, so
 * a page has one live apply. The shared mutex guards both maps and the accepting flag, and is
 * released before callbacks, the executor or the workspace are called. Selection images skip the
 * executor and registry and are committed within the call.
 */
#include "doc-app/controllers/image_edit_controller_state.h"

#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/image_edit_command_builder.h"
#include "doc-app/workspace/image_identity.h"

#include <QCoreApplication>

namespace doc::app {

namespace {

// The height follows the aspect ratio: 1000 x 1400 becomes 200 x 280. Narrow images are enlarged,
// so 100 x 150 becomes 200 x 300.
QImage thumbnailOf(const QImage& image)
{
    return image.scaledToWidth(200, Qt::SmoothTransformation);
}

} // namespace

ImageEditJob ImageEditController::State::launchApply(const PageId& pageId, const ImageEditRequest& request,
                                                     Callback callback, QString* error)
{
    // A failed capture drops the callback that was moved in. The empty job returned here makes
    // apply() report the refusal through its own copy.
    std::optional<CapturedRequest> captured = captureRequest(pageId, request, false, std::move(callback), error);
    if (!captured) {
        return {};
    }
    // The key holds the page id, so applies on different pages run side by side while two on the
    // same page compete.
    const QString key = QStringLiteral("image-edit:apply:") + pageId.toString();
    const OperationContext context = registry.begin(OperationKind::ImageApply, key, captured->workspaceId,
                                                    captured->generation, pageId, captured->imageRevision);
    if (!context.isValid()) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "无法登记图像应用任务"));
        return {};
    }
    std::optional<RunningImageEdit> superseded;
    RunningImageEdit running{std::move(*captured), context, key};
    {
        std::lock_guard lock(mutex);
        // Checked again because stop() may have run since captureRequest looked. It could not have
        // seen this operation, so the registration is undone here.
        if (!accepting) {
            registry.cancel(context);
            failWith(error,
                     QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "图像编辑控制器已经停止"));
            return {};
        }
        // Taking the older entry out under the lock decides its fate: a result that arrives later
        // finds nothing in activeApplies and is dropped, so its callback runs only once, with the
        // outcome sent below.
        const auto owner = applyKeys.constFind(key);
        if (owner != applyKeys.cend()) {
            const auto older = activeApplies.find(owner.value());
            if (older != activeApplies.end()) {
                superseded = std::move(older.value());
                activeApplies.erase(older);
            }
        }
        // The entry must exist before the executor is called, because an executor that answers at
        // once would otherwise have its result dropped as unknown.
        activeApplies.insert(context.operationId, running);
        applyKeys.insert(key, context.operationId);
    }
    // Runs after the lock is released, so the callback may call back into the controller without
    // deadlocking on the mutex.
    if (superseded && superseded->request.callback) {
        ImageEditOutcome outcome = makeOutcome(superseded->request);
        outcome.operation = superseded->operation;
        outcome.kind = ImageEditOutcomeKind::Cancelled;
        outcome.message =
            QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "图像应用任务已被更新请求替代");
        Callback call = std::move(superseded->request.callback);
        call(std::move(outcome));
    }
    const ImageEditJob job{running.request.requestId, context};
    // The running copy keeps the callback; the executor's copy needs none.
    running.request.callback = nullptr;
    submitToExecutor(running, false);
    return job;
}

void ImageEditController::State::onApplyFinished(quint64 requestId, const OperationContext& context,
                                                 ImageEditExecutionResult result)
{
    std::optional<RunningImageEdit> running;
    {
        std::lock_guard lock(mutex);
        if (!accepting) {
            return;
        }
        // No entry means the apply was replaced or already handled. Removing the entry here makes
        // a second result for the same operation harmless.
        const auto found = activeApplies.find(context.operationId);
        if (found == activeApplies.end() || found->request.requestId != requestId) {
            return;
        }
        running = std::move(found.value());
        activeApplies.erase(found);
        // The key is removed only while it still names this operation, so that a newer apply on
        // the page keeps its claim.
        if (applyKeys.value(running->key) == context.operationId) {
            applyKeys.remove(running->key);
        }
    }
    // Currency is read before the operation is ended. Both answers must be true for the result to
    // count, and a cancelled execution ends through cancel() instead of finish().
    const bool current = registry.isCurrentForPage(context, workspace.snapshot());
    const bool ended = result.status == ImageEditExecutionStatus::Cancelled ? registry.cancel(context)
                                                                            : registry.finish(context);
    const CapturedRequest& request = running->request;
    ImageEditOutcome outcome = makeOutcome(request);
    outcome.operation = context;
    QString checkError;
    // Staleness comes first: even a failed execution is reported as Cancelled when its page has
    // moved on.
    if (!current || !ended) {
        outcome.kind = ImageEditOutcomeKind::Cancelled;
        outcome.message = QCoreApplication::translate("Quillo::doc-app/controllers/image_apply",
                                                      "图像结果对应的文档、页面或 revision 已失效");
    } else if (result.status == ImageEditExecutionStatus::Failed) {
        // The kind is already Failed from makeOutcome, so the failure branches only fill in the
        // message.
        outcome.message =
            result.error.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "图像应用执行失败")
                : result.error;
    } else if (result.status == ImageEditExecutionStatus::Cancelled) {
        outcome.kind = ImageEditOutcomeKind::Cancelled;
        outcome.message = result.error.isEmpty()
                              ? QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "图像应用已取消")
                              : result.error;
    } else if (!checkOutputLease(result.outputLease.get(), result.output.asset, &checkError)
               || !validateImageExecutionResult(request.request.invocation, request.inputAsset, result.output,
                                                &checkError)) {
        // The lease and output are checked before inputKept is looked at, so a result that claims
        // to keep the input must pass too.
        outcome.message = checkError;
    } else if (result.inputKept || sameImageContent(result.output.asset, request.inputAsset)) {
        // Identical content is not committed, which spares the history an entry that changes
        // nothing.
        outcome.kind = ImageEditOutcomeKind::Unchanged;
        outcome.message = result.note;
    } else {
        const QString historyName = trimmedHistoryName(request.request.historyName);
        QString buildError;
        QString commitError;
        bool committed = false;
        // The page is looked up again because time has passed since capture. The command is still
        // built against the captured input and revision, not against whatever the page holds now.
        if (const PageRecord* page = workspace.findPage(request.pageId)) {
            const EditCommandBuildResult built = buildImageEditCommand(
                *page, request.request.invocation, request.inputAsset, request.imageRevision, result.output,
                historyName);
            buildError = built.error;
            // The command is dereferenced only after isOk(), and a build failure never reaches the
            // workspace.
            committed = built.isOk() && workspace.applyCommand(*built.command, &commitError);
        }
        if (committed) {
            outcome.kind = ImageEditOutcomeKind::Applied;
            outcome.result = result.output;
            outcome.thumbnail = result.thumbnail;
            // The workspace holds its own reference from now on.
            result.outputLease.reset();
        } else {
            // A build error hides a commit error. If the page was not found both are empty and the
            // general text is used.
            outcome.message =
                !buildError.isEmpty() ? buildError
                : !commitError.isEmpty()
                    ? commitError
                    : QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "图像结果提交工作区失败");
        }
    }
    if (running->request.callback) {
        Callback call = std::move(running->request.callback);
        call(std::move(outcome));
    }
}

// Commits an image that the caller has already computed. It stores the image first, then compares
// the page with its earlier state, because the page must still be the one the pixels were made
// from. The caller learns the result from the return value alone.
SelectionCommitResult ImageEditController::State::commitSelectionResult(const PageId& pageId, quint64 imageRevision,
                                                                        const QImage& image,
                                                                        const QString& historyName)
{
    SelectionCommitResult result;
    const auto refuse = [&result](const QString& message) {
        result.error = message;
        return result;
    };
    {
        std::lock_guard lock(mutex);
        if (!accepting) {
            return refuse(
                QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "图像编辑控制器已经停止"));
        }
    }
    if (!workspace.usesAssetStore(&store)) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "框选结果资产仓库与工作区不一致"));
    }
    // Held by value: page points into this copy, and the later comparison needs the state from
    // before the image was stored.
    const WorkspaceSnapshot first = workspace.snapshot();
    if (!first.editable || !workspace.isOpen()) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "当前工作区不能修改页面图像"));
    }
    const PageRecord* page = first.findPage(pageId);
    // Revision 0 is refused by itself, so it cannot match a page whose own revision is 0.
    if (page == nullptr || imageRevision == 0 || imageRevision != page->imageRevision
        || page->materializationState != static_cast<int>(doc::domain::PageMaterializationState::Materialized)
        || !doc::domain::isNonBlank(page->imageAsset.hash)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/image_apply",
                                                  "框选结果绑定的页面或像素 revision 已失效"));
    }
    // The size must match exactly: a 1000 x 1400 page refuses a 1000 x 1399 image.
    if (image.isNull() || image.size() != page->pixelSize) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "框选结果为空或改变了页面像素尺寸"));
    }
    const QString name = historyName.trimmed();
    if (name.isEmpty()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "框选结果缺少历史名称"));
    }
    doc::fileio::ImageAssetMetadata metadata;
    metadata.dpi = page->dpi;
    metadata.encodeJpeg = 0;
    metadata.jpegQuality = 100;
    const doc::fileio::ImageAssetPutResult put = store.put(image, metadata);
    if (!put.isOk()) {
        return refuse(put.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/controllers/image_apply",
                                                                        "无法无损保存框选结果")
                                          : put.error);
    }
    QString adoptError;
    std::unique_ptr<doc::fileio::ImageAssetLease> lease
        = doc::fileio::ImageAssetLease::adoptFromStore(store, put.ref, &adoptError);
    if (!lease) {
        // The lease did not take over the reference from put(), so it has to be given back by
        // hand.
        store.release(put.ref);
        return refuse(adoptError.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/controllers/image_apply",
                                                                         "无法接管框选结果资产引用")
                                           : adoptError);
    }
    // The same pixels count as accepted but not changed, and no command is issued.
    if (sameImageContent(put.ref, page->imageAsset)) {
        result.accepted = true;
        return result;
    }
    // Any difference in workspace, generation, revision or asset hash refuses the commit, so a
    // newer edit is not overwritten.
    const WorkspaceSnapshot& second = workspace.snapshot();
    const PageRecord* live = second.findPage(pageId);
    if (second.workspaceId != first.workspaceId || live == nullptr || second.generation != first.generation
        || live->imageRevision != imageRevision || live->imageAsset.hash != page->imageAsset.hash) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/controllers/image_apply", "框选结果准备期间目标页面已经变化"));
    }
    QString commitError;
    if (!workspace.applyCommand(EditCommand{name, ImageReplacement{pageId, put.ref, imageRevision}}, &commitError)) {
        return refuse(commitError.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/controllers/image_apply",
                                                                          "框选结果提交工作区失败")
                                            : commitError);
    }
    // The lease is held until the command has gone in, which keeps the stored image referenced
    // throughout the commit.
    lease->release();
    result.accepted = true;
    result.changed = true;
    result.asset = put.ref;
    result.thumbnail = thumbnailOf(image);
    return result;
}

} // namespace doc::app
