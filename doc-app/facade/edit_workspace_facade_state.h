#pragma once

// The facade's shared State and the helpers its source files share. Only
// the facade's own sources include this header.

#include "doc-app/controllers/document_batch_controller.h"
#include "doc-app/controllers/document_output_controller.h"
#include "doc-app/controllers/edit_workspace_recognition_port.h"
#include "doc-app/controllers/image_edit_controller.h"
#include "doc-app/controllers/recognition_controller.h"
#include "doc-app/controllers/workspace_materialization_controller.h"
#include "doc-app/controllers/workspace_session_controller.h"
#include "doc-app/document/document_export_coordinator.h"
#include "doc-app/executors/image_edit_execution.h"
#include "doc-app/executors/recognition_task_executor.h"
#include "doc-app/executors/workspace_document_loader_gateway.h"
#include "doc-app/executors/workspace_load_task_executor.h"
#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-app/facade/edit_workspace_facade.h"
#include "doc-app/images/image_read_result.h"
#include "doc-app/images/image_read_service.h"
#include "doc-app/images/thumbnail_shape.h"
#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/operation_registry.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-integration/resources/image_resource_governor.h"
#include "doc-recognition/recognition/recognition_gateway.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace doc::app {

using doc::domain::ImageAssetRef;
using doc::domain::PageRecord;

// A retained decoded image for the user interface: what it was made for,
// the read still running for it, and what arrived.
struct FacadePreviewSlot {
    QString key;
    quint64 ticket = 0;
    ImageReadResult result;
};

// The rest of a loaded PDF's text probe, asked after the first screen.
struct DeferredTextProbe {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    QString sourcePath;
    qint32 nextPage = 0;
};

// The cold pages waiting for materialisation, bound to one workspace
// identity, and the one page the queue has running. Of the waiting pages
// only those due now run: the current page, the pages an output or a save
// asked for (demanded), and the pages near the current one.
struct MaterializationQueue {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    QList<PageId> pages;
    PageId inFlightPage;
    bool inFlight = false;
    QSet<PageId> demanded;
};

// The automatic rectification in progress and the flag its task watches.
struct PendingRectification {
    OperationContext context;
    std::shared_ptr<std::atomic<bool>> cancelRequested;
};

// A save waiting for the cold pages its snapshot needs.
struct SavePreparation {
    OperationContext context;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    QByteArray fingerprint;
    quint64 changeCount = 0;
    OutputRequest request;
    QList<PageId> pages;
};

// A capture-page overwrite save running through the export coordinator.
struct PendingCaptureSave {
    OperationContext context;
    QUuid sessionId;
    quint64 sessionRevision = 0;
    WorkspaceId workspaceId;
    QByteArray fingerprint;
    QList<PageId> pageIds;
    QList<QByteArray> pageFingerprints;
    QStringList filePaths;
    std::shared_ptr<OutputJob> job;
};

// The leave being decided, as it was when it was accepted.
struct SafeLeaveRequest {
    EditLeaveAction action = EditLeaveAction::BackToWelcome;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    quint64 changeCount = 0;
};

// The save a leave waits for; saveOperation is invalid until a save binds it.
struct SafeLeaveSave {
    EditLeaveAction action = EditLeaveAction::BackToWelcome;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    OperationContext saveOperation;
    QByteArray fingerprint;
};

struct EditWorkspaceFacade::State {
    explicit State(Dependencies&& dependencies);
    ~State();

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore;
    std::shared_ptr<ImageReadService> imageReadService;
    std::shared_ptr<WorkspaceDocumentLoader> documentLoader;
    std::unique_ptr<WorkspaceLoadTaskExecutor> loadTaskExecutor;
    std::unique_ptr<IWorkspaceMaterializationExecutor> materializationExecutor;
    EditWorkspace workspace;
    OperationRegistry operations;
    EditWorkspaceRecognitionPort recognitionPort;
    std::unique_ptr<IImageEditExecutor> imageEditExecutor;
    std::shared_ptr<doc::recognition::RecognitionGateway> recognitionGateway;
    std::unique_ptr<RecognitionTaskExecutor> recognitionTaskExecutor;
    int recognitionIdleTimeoutMs = -1;
    quint64 recognitionReleaseCounter = 0;
    BlankPageAnalysisFunction blankPageAnalyzer;
    std::unique_ptr<IOutputGateway> outputGateway;
    std::unique_ptr<DocumentExportCoordinator> exportCoordinator;
    std::shared_ptr<CaptureSessionRepository> captureSessions;
    WorkspacePageRectifier pageRectifier;

    std::unique_ptr<ImageEditController> imageEdit;
    std::unique_ptr<RecognitionController> recognition;
    EditWorkspaceBatchCommandGateway batchCommandGateway;
    std::unique_ptr<DocumentBatchController> documentBatch;
    std::unique_ptr<WorkspaceMaterializationController> materialization;
    std::unique_ptr<DocumentOutputController> output;
    std::unique_ptr<WorkspaceSessionController> session;

    // Output work: save, export, print and preview jobs still running, and
    // the export or capture-page save that owns the output.
    QList<OutputJob> runningOutputJobs;
    std::optional<OperationContext> outputOperation;
    std::optional<PendingCaptureSave> pendingCaptureSave;
    std::optional<SavePreparation> savePreparation;
    std::optional<SafeLeaveSave> safeLeaveSave;
    SafeLeaveRequest safeLeaveRequest;
    // A safe leave waits for its outcome; opening is refused meanwhile.
    bool safeLeavePending = false;
    std::optional<PendingRectification> pendingRectification;

    // The capture session the open workspace was built from (null for a file).
    QUuid captureSessionId;
    QString captureOutputDirectory;
    QString captureDocumentPath;
    QHash<QUuid, QString> capturePagePaths;
    bool captureSaving = false;
    quint64 captureRevision = 0;
    bool captureRunning = false;
    QSet<PageId> captureKnownPages;
    QSet<PageId> captureRemovedPages;
    QList<PageId> captureBaselineOrder;
    QHash<PageId, QByteArray> captureBaselineFingerprints;

    MaterializationQueue materializationQueue;

    // Thumbnails of the current and visible pages by image asset hash.
    QHash<QString, QImage> thumbnailCache;
    QHash<QString, std::shared_ptr<doc::integration::ImageResourceGovernor::Lease>> thumbnailLeases;
    QList<QString> thumbnailLru;
    QList<PageId> visiblePages;
    QSet<QString> failedThumbnails;
    bool thumbnailInFlight = false;
    // Cold pages being drawn from their source, by thumbnail key, each with
    // the flag that drops the request once its page leaves the view.
    QHash<QString, std::shared_ptr<std::atomic<bool>>> sourceThumbnailRequests;

    FacadePreviewSlot pagePreviewSlot;
    FacadePreviewSlot imageToolPreviewSlot;
    QString annotationImageScope;
    QHash<QString, ImageReadResult> annotationImages;
    QHash<QString, quint64> annotationImageTickets;

    quint64 thumbnailTicket = 0;
    QHash<PageId, quint64> materializedThumbnailTickets;
    quint64 prefetchTicket = 0;
    QList<ImageAssetRef> prefetchQueue;

    // Starts the decode of a visible page's thumbnail; 0 when refused. The
    // read service's, unless a test puts its own in.
    std::function<quint64(const ImageAssetRef&, const ThumbnailSpec&, std::function<void(ImageReadResult)>)>
        readThumbnail;
    // Draws a cold page from its source into the box on a worker, unless the
    // flag is set by then; the callback runs later on the application
    // thread. The production renderer, unless a test puts its own in.
    std::function<void(const doc::domain::PageSource&, const QSize&, std::shared_ptr<const std::atomic<bool>>,
                       std::function<void(QImage)>)>
        renderSourceThumbnail;

    // Records pages written over their capture files in the session. The
    // repository's, unless a test puts its own in.
    std::function<CaptureSessionCommitResult(const CaptureEditSaveRequest&)> saveEditedCapturePages;

    std::shared_ptr<std::atomic<quint64>> visibleGeneration;
    std::shared_ptr<std::atomic<quint64>> prefetchGeneration;

    EditWorkspaceFacadeObserver* observer = nullptr;
    bool alive = true;

    bool isAlive() const { return alive; }
    bool workspaceOpen() const { return workspace.isOpen(); }
    const WorkspaceSnapshot& snapshot() const { return workspace.snapshot(); }
    // A request made for this workspace identity.
    bool isCurrentIdentity(const WorkspaceId& workspaceId, quint64 generation) const;
    void cancelRead(quint64& ticket);
};

// A new page made by insertion or rectification, waiting for its commit:
// the records, their thumbnails and one lease per image stored for them.
struct PreparedInsertPages {
    OperationContext context;
    int sourceKind = 0;
    PageId beforePage;
    QString historyName;
    QList<PageRecord> pages;
    QHash<QString, QImage> thumbnails;
    QStringList warnings;
    std::vector<std::unique_ptr<doc::fileio::ImageAssetLease>> assetLeases;
    std::shared_ptr<doc::fileio::ImageAssetLease> sessionLease;
    QString error;
};

// The page thumbnail width used everywhere a new page image is stored.
inline constexpr int kPageThumbnailWidth = 200;

bool isMaterializedPage(const PageRecord& page);
// A cold page can be materialised again from its file and page index.
bool hasStableSource(const PageRecord& page);
// Workspace id text, generation, page id text, image revision and image hash.
QString pagePreviewKey(const WorkspaceSnapshot& snapshot, const PageRecord& page);
QString annotationScopeKey(const WorkspaceSnapshot& snapshot, const PageId& pageId);
// The image made by a fresh store read, charged to the governor as asset pixels.
ImageReadResult cachedPixels(const QImage& image);
// Runs the call later on the application thread; false without an application object.
bool postToApplication(std::function<void()> call);
QImage pageThumbnail(const QImage& image);

// A page image stored losslessly with its reference taken over by a lease.
// Without a lease, error holds the store's text (which may be empty) and
// stored tells whether the put or the take-over failed.
struct LeasedImage {
    ImageAssetRef ref;
    std::unique_ptr<doc::fileio::ImageAssetLease> lease;
    bool stored = false;
    QString error;
};
LeasedImage storeLosslessImage(const std::shared_ptr<doc::fileio::ImageAssetStore>& store, const QImage& image,
                               int dpi);

bool isValidInsertSource(const WorkspaceInsertPagesSource& source, QString* error);
bool writeInsertPageImages(const std::shared_ptr<doc::fileio::ImageAssetStore>& store,
                           const QList<InsertPageImage>& images, PreparedInsertPages* target);

} // namespace doc::app
