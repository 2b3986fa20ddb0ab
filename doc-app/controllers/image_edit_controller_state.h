/*
 * Holds the state and the steps behind the image edit controller. A captured request becomes a
 * running edit once an operation has been begun for it in the registry, and a finish handler later
 * receives its request id and operation. Previews use one active and one pending slot, while
 * running applies sit in a hash. Methods ending in Locked expect the caller to hold the mutex.
 */
#pragma once

#include "doc-app/controllers/image_edit_controller.h"
#include "doc-app/executors/image_edit_execution.h"
#include "doc-fileio/assets/image_asset_lease.h"

#include <QHash>

#include <mutex>
#include <optional>

namespace doc::app {

// Shared by the controller and, weakly, by every executor callback.
class ImageEditController::State : public std::enable_shared_from_this<ImageEditController::State> {
public:
    // A request that passed launch validation, with what is needed to run
    // it and to check it again later.
    struct CapturedRequest {
        quint64 requestId = 0;
        WorkspaceId workspaceId;
        quint64 generation = 0;
        PageId pageId;
        quint64 imageRevision = 0;
        ImageAssetRef inputAsset;
        // Shared ownership: copying a captured request, as launching a preview does, shares this
        // one lease instead of taking another.
        std::shared_ptr<doc::fileio::ImageAssetLease> inputLease;
        ImageEditRequest request;
        Callback callback;
    };

    struct RunningImageEdit {
        CapturedRequest request;
        OperationContext operation;
        QString key;
    };

    State(EditWorkspace& workspace, OperationRegistry& registry, doc::fileio::ImageAssetStore& store,
          IImageEditExecutor& executor);

    std::optional<CapturedRequest> captureRequest(const PageId& pageId, const ImageEditRequest& request,
                                                  bool previewMode, Callback callback, QString* error);
    ImageEditOutcome makeOutcome(const CapturedRequest& request) const;
    bool isCapturedRequestCurrent(const CapturedRequest& request) const;
    ImageEditOutcome refusalOutcome(const PageId& pageId, const QString& message) const;

    // Returns the request id, or 0 with the reason in refusal if that pointer is not null.
    quint64 submitPreview(const PageId& pageId, const ImageEditRequest& request, Callback callback, QString* refusal);
    void launchPreview(CapturedRequest request);
    void finishPreview(CapturedRequest request, ImageEditOutcomeKind kind, const QString& message);
    void onPreviewFinished(quint64 requestId, const OperationContext& context, ImageEditExecutionResult result);
    bool cancelPreview();

    ImageEditJob launchApply(const PageId& pageId, const ImageEditRequest& request, Callback callback,
                             QString* error);
    void onApplyFinished(quint64 requestId, const OperationContext& context, ImageEditExecutionResult result);
    SelectionCommitResult commitSelectionResult(const PageId& pageId, quint64 imageRevision, const QImage& image,
                                                const QString& historyName);

    // Detaches from the controller: nothing runs on, nothing reports.
    void stop();

    // None of the four is owned; as plain references they must outlive this object.
    EditWorkspace& workspace;
    OperationRegistry& registry;
    doc::fileio::ImageAssetStore& store;
    IImageEditExecutor& executor;

    // Not recursive, so it has to be released before a callback that may call back into the
    // controller.
    mutable std::mutex mutex;
    bool accepting = true;
    // Starts at 1 because 0 stands for a refused request and for a status that names none.
    quint64 nextRequestId = 1;
    ImageEditStatus status;
    std::unique_ptr<doc::fileio::ImageAssetLease> previewLease;
    std::optional<RunningImageEdit> activePreview;
    std::optional<CapturedRequest> pendingPreview;
    QHash<QUuid, RunningImageEdit> activeApplies;
    QHash<QString, QUuid> applyKeys;

private:
    // Runs the executor and turns a throwing submit into a failed result.
    void submitToExecutor(const RunningImageEdit& running, bool preview);
    bool describesLocked(quint64 requestId) const { return status.previewId == requestId; }
    // Hands the preview lease out through released, so that the caller can destroy it after
    // unlocking.
    void setPreviewEndedLocked(ImagePreviewState state, const QString& message,
                               std::unique_ptr<doc::fileio::ImageAssetLease>* released);
};

QString trimmedHistoryName(const QString& name);

} // namespace doc::app
