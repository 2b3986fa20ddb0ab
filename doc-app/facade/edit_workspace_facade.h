#pragma once

#include "doc-app/controllers/document_batch_controller.h"
#include "doc-app/controllers/document_output_records.h"
#include "doc-app/controllers/image_edit_controller.h"
#include "doc-app/controllers/recognition_controller.h"
#include "doc-app/controllers/workspace_materialization_records.h"
#include "doc-app/controllers/workspace_session_records.h"
#include "doc-app/facade/edit_workspace_facade_events.h"
#include "doc-app/facade/edit_workspace_facade_observer.h"
#include "doc-app/facade/edit_workspace_facade_records.h"
#include "doc-app/facade/edit_workspace_facade_requests.h"
#include "doc-domain/ids/annotation_id.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

class DocumentExportCoordinator;

namespace doc::fileio {
class ImageAssetStore;
}

namespace doc::recognition {
class RecognitionGateway;
}

namespace doc::app {

class CaptureSessionRepository;
class IImageEditExecutor;
class IOutputGateway;
class IWorkspaceMaterializationExecutor;
class ImageReadService;
class RecognitionTaskExecutor;
class WorkspaceDocumentLoader;
class WorkspaceLoadTaskExecutor;
struct DeferredTextProbe;
struct ImageReadResult;
struct PreparedAnnotationEdit;
struct PreparedInsertPages;
struct PreparedPageRectification;
struct PreparedPageStructure;

// The one door of the edit page into the document editor: it opens
// documents and capture sessions, keeps the pages the user looks at
// decoded, runs tools, recognition, batches and insertions, and reports a
// complete view state and a stream of events to its observer. Requests are
// checked at once on the application thread; work runs elsewhere, and every
// late result is checked again against the workspace before it changes
// anything. Everything the facade holds lives in one shared State that
// completions reach only weakly, so results arriving after the facade is
// gone change nothing.
class EditWorkspaceFacade : public WorkspaceSessionEventSink, public RecognitionEventSink {
public:
    struct Dependencies {
        std::shared_ptr<doc::fileio::ImageAssetStore> assetStore;
        // Empty: the store's shared read service.
        std::shared_ptr<ImageReadService> imageReadService;
        std::shared_ptr<WorkspaceDocumentLoader> documentLoader;
        std::unique_ptr<WorkspaceLoadTaskExecutor> loadTaskExecutor;
        std::unique_ptr<IWorkspaceMaterializationExecutor> materializationExecutor;
        // When it is also a document batch executor, batches run on it too.
        std::unique_ptr<IImageEditExecutor> imageEditExecutor;
        // Recognition needs both or neither.
        std::shared_ptr<doc::recognition::RecognitionGateway> recognitionGateway;
        std::unique_ptr<RecognitionTaskExecutor> recognitionTaskExecutor;
        // Negative: the recognition engines are never released for idleness.
        int recognitionIdleTimeoutMs = -1;
        BlankPageAnalysisFunction blankPageAnalyzer;
        std::unique_ptr<IOutputGateway> outputGateway;
        std::unique_ptr<DocumentExportCoordinator> exportCoordinator;
        std::shared_ptr<CaptureSessionRepository> captureSessions;
        WorkspacePageRectifier pageRectifier;

        Dependencies();
        ~Dependencies();
        Dependencies(Dependencies&&) noexcept;
        Dependencies& operator=(Dependencies&&) noexcept;
    };

    struct State;

    // The facade start-up composes: the production loader, executors,
    // gateways, recognition and rectifier over the given store.
    static std::unique_ptr<EditWorkspaceFacade>
    createProduction(std::shared_ptr<doc::fileio::ImageAssetStore> assetStore, int defaultRenderDpi,
                     QString* error = nullptr, std::shared_ptr<ImageReadService> imageReadService = {},
                     std::shared_ptr<CaptureSessionRepository> captureSessions = {});
    // Null with the reason when a required collaborator is missing or the
    // call is not on the application thread.
    static std::unique_ptr<EditWorkspaceFacade> create(Dependencies dependencies, QString* error = nullptr);
    static WorkspacePageRectifier productionPageRectifier();

    ~EditWorkspaceFacade() override;

    EditWorkspaceFacade(const EditWorkspaceFacade&) = delete;
    EditWorkspaceFacade& operator=(const EditWorkspaceFacade&) = delete;

    // Observer and view state.
    void setObserver(EditWorkspaceFacadeObserver* observer);
    WorkspaceViewState currentState() const;

    // Opening documents and capture sessions.
    WorkspaceOpenHandle openDocument(const WorkspaceOpenRequest& request);
    EditActionResult openCaptureSession(const CaptureSessionHandoff& handoff, const QUuid& preferredPage);
    EditActionResult appendCapturedPages(const CaptureSessionHandoff& handoff);

    // Visible pages and thumbnails.
    void updateVisiblePages(const WorkspaceId& workspaceId, quint64 generation, const QList<PageId>& pages);

    // Page materialisation.
    EditActionResult setCurrentPage(const PageId& pageId);
    EditActionResult prepareOutputPages();
    EditActionResult prepareSelectedOutputPages(const QList<PageId>& pageIds);

    // Decoded pixels for the current page; null until they are available.
    QImage previewPageImage(const PageId& pageId) const;
    QImage previewAnnotationImage(const PageId& pageId, const doc::domain::AnnotationId& annotationId) const;

    // Recognition.
    OperationContext recognizePage(const WorkspaceRecognitionRequest& request, QString* error = nullptr);
    OperationContext detectBlankPages(const WorkspaceBlankPageDetectionRequest& request, QString* error = nullptr);

    // Image tools.
    quint64 requestImagePreview(const WorkspaceImageEditRequest& request, QString* error = nullptr);
    bool cancelImagePreview(quint64 previewId);
    QImage readImagePreview(quint64 previewId, QString* error = nullptr) const;
    ImageEditJob applyImage(const WorkspaceImageEditRequest& request, QString* error = nullptr);
    EditActionResult commitSelectionResult(const WorkspaceSelectionCommitRequest& request);

    // Document batches.
    DocumentBatchJob applyDocumentBatch(const DocumentBatchRequest& request, QString* error = nullptr);
    bool cancelDocumentBatch(quint64 batchId);

    // Page insertion.
    EditActionResult insertPages(const WorkspaceInsertPagesRequest& request);

    // Automatic page rectification.
    EditActionResult rectifyPage(const WorkspacePageRectificationRequest& request);

    // Export, saving, output previews and print snapshots.
    EditActionResult exportDocument(const WorkspaceExportRequest& request);
    bool cancelExport();
    EditActionResult save();
    bool cancelSave();
    OutputPreviewResult captureOutputSnapshot(const OutputPreviewRequest& request, QString* error = nullptr);
    WorkspacePrintSnapshot capturePrintSnapshot(const WorkspacePrintRequest& request, QString* error = nullptr);

    // Page order and structure.
    EditActionResult movePages(const PageId& page, const PageId& beforePage);
    EditActionResult deletePages(const QList<PageId>& pages, const PageId& preferredCurrentPage = {},
                                 const QString& historyName = {});
    EditActionResult splitPage(const WorkspacePageSplitRequest& request);
    EditActionResult mergePages(const WorkspacePageMergeRequest& request);

    // History.
    EditActionResult undo();
    EditActionResult redo();
    EditActionResult resetToOriginal();

    // Annotations.
    AnnotationEditResult setAnnotationLayer(const AnnotationEditRequest& request);

    // Whether the user may leave the editor now; the answer follows as a
    // SafeLeaveOutcome event when this returns true.
    bool requestSafeLeave(EditLeaveAction action, ISafeLeavePrompt* prompt, QString* error = nullptr);

private:
    explicit EditWorkspaceFacade(Dependencies&& dependencies);
    bool initialize(QString* error);

    // WorkspaceSessionEventSink
    void sessionStateChanged(bool opening) override;
    void documentLoaded(const WorkspaceOpenHandle& handle, const WorkspaceSnapshot& snapshot) override;
    void materializationRequested(const WorkspaceMaterializationPlan& plan) override;
    void textProbeDeferred(const WorkspaceId& workspaceId, quint64 generation, const QString& sourcePath,
                           qint32 resumePage) override;
    void sessionMessage(const WorkspaceSessionMessage& message) override;

    // RecognitionEventSink
    void recognitionActivityChanged(bool active, int runningCount) override;
    void textRecognitionReady(const OperationContext& context,
                              const doc::recognition::TextRecognitionResult& result) override;
    void barcodeRecognitionReady(const OperationContext& context,
                                 const doc::recognition::BarcodeRecognitionResult& result) override;
    void blankPageDetectionFinished(const OperationContext& context, const BlankPageDetectionResult& result) override;
    void clipboardTextReady(const QString& text) override;
    void recognitionMessage(const RecognitionMessage& message) override;

    // View state and publication.
    void publishState();
    void publishEvent(const doc::ui::EditUiEvent& event);
    static void publishState(const std::shared_ptr<State>& state);
    static void continueTextProbe(const std::shared_ptr<State>& state, const DeferredTextProbe& probe);
    static void publishEvent(const std::shared_ptr<State>& state, const doc::ui::EditUiEvent& event);
    // Sends the state, then the event only when the same observer is still
    // installed and the facade still lives.
    static void publishStateThenEvent(const std::shared_ptr<State>& state, const doc::ui::EditUiEvent& event);
    static WorkspaceViewState buildViewState(const State& state);
    static void refreshPreviewCaches(State& state);

    // Opening.
    static void forgetCaptureSession(State& state);
    static void resetPerDocumentState(State& state);

    // Thumbnails and decoded prefetch.
    static void startNextThumbnail(const std::shared_ptr<State>& state);
    static void startSourceThumbnail(const std::shared_ptr<State>& state, const doc::domain::PageRecord& page);
    // A tile in view still waits for its thumbnail.
    static bool visibleThumbnailsPending(const State& state);
    static void storeThumbnail(State& state, const QString& hash, const QImage& thumbnail);
    static void pruneThumbnailCache(State& state);
    static void pruneUnreferencedThumbnails(State& state);
    static void prepareMaterializedThumbnailAsync(const std::weak_ptr<State>& weak, const OperationContext& context,
                                                  const doc::domain::ImageAssetRef& asset, const QString& reportedHash,
                                                  const QImage& decodedImage);
    static void prefetchNeighbourPages(const std::shared_ptr<State>& state, const PageId& pageId);
    static void startNextDecodedPrefetch(const std::shared_ptr<State>& state);

    // Materialisation queue.
    static void resetMaterializationQueue(State& state);
    static void bindMaterializationQueue(State& state);
    static void prioritizeMaterialization(const std::shared_ptr<State>& state, const PageId& pageId);
    static void startNextMaterialization(const std::shared_ptr<State>& state);
    static void handleMaterializationOutcome(const std::weak_ptr<State>& weak, WorkspaceMaterializationOutcome outcome);

    // Previews.
    static void cancelStaleImagePreview(State& state);

    // Recognition.
    static void scheduleRecognitionResourceRelease(const std::weak_ptr<State>& weak);
    static void deliverRecognitionEvent(const std::weak_ptr<State>& weak, const doc::ui::EditUiEvent& event);

    // Image tools and batches.
    static void handleImageEditOutcome(const std::weak_ptr<State>& weak, const ImageEditOutcome& outcome,
                                       OperationKind kind);
    static void handleDocumentBatchOutcome(const std::weak_ptr<State>& weak, const DocumentBatchOutcome& outcome);

    // Page insertion.
    static void commitInsertedPages(const std::weak_ptr<State>& weak,
                                    std::shared_ptr<PreparedInsertPages> prepared);

    // Output and rectification work that a new document ends.
    static void cancelOutputs(const std::shared_ptr<State>& state);
    static void cancelPendingRectification(State& state);
    static void clearPendingRectification(State& state);
    static void pruneOutputJobs(State& state);

    // Rectification.
    static void commitPageRectification(const std::weak_ptr<State>& weak,
                                        std::shared_ptr<PreparedPageRectification> prepared);

    // Export.
    void connectExportCoordinator();
    static void onSnapshotExportFinished(const std::weak_ptr<State>& weak, const SnapshotExportOutcome& outcome);

    // Saving.
    static EditActionResult startSave(const std::shared_ptr<State>& state, bool fromSafeLeave);
    static OutputJob startPreparedSave(const std::shared_ptr<State>& state, const OutputRequest& request,
                                       std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot);
    static void continueSavePreparation(const std::shared_ptr<State>& state,
                                        const WorkspaceMaterializationOutcome* outcome);
    static void failSavePreparation(const std::shared_ptr<State>& state, int status, const QString& message);
    static void postSaveOutcome(const std::weak_ptr<State>& weak, std::shared_ptr<OutputJob> job,
                                WorkspaceOutputOutcome outcome);
    static void onSaveFinished(const std::weak_ptr<State>& weak, const std::shared_ptr<OutputJob>& job,
                               const WorkspaceOutputOutcome& outcome);
    static EditActionResult saveCapturePages(const std::shared_ptr<State>& state);

    // Page changes.
    static void reconcileAfterDocumentChange(State& state);
    static void onPageStructureTaskFinished(const std::weak_ptr<State>& weak,
                                            std::shared_ptr<PreparedPageStructure> prepared);
    static void onAnnotationAssetTaskFinished(const std::weak_ptr<State>& weak, const OperationContext& context,
                                              std::shared_ptr<PreparedAnnotationEdit> prepared);

    // Safe leave.
    static void postSafeLeaveOutcome(const std::shared_ptr<State>& state, bool approved, int status,
                                     const QString& message, bool saveAttempted);
    static void finishSafeLeave(const std::weak_ptr<State>& weak, SafeLeaveOutcome outcome);
    static void validateSafeLeaveOutcome(const State& state, SafeLeaveOutcome& outcome);
    static void resolveSafeLeaveSave(const std::shared_ptr<State>& state, const OutputJob& job,
                                     const WorkspaceOutputOutcome& result, SafeLeaveOutcome& outcome);
    static void abandonSafeLeaveSave(const std::shared_ptr<State>& state, const OperationContext& dropped);
    static bool closeWorkspace(State& state, QString* error);

    friend struct EditWorkspaceFacadeTestAccess;

    std::shared_ptr<State> state;
};

} // namespace doc::app
