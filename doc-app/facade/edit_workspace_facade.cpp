/*
 * Builds the edit workspace from its dependencies, wires its controllers together and takes them
 * down again in a fixed order. createProduction() fills in the real services and passes them to
 * create(), which checks them, makes the facade and lets initialize() set up the controllers on
 * top of the shared State. The controllers share one workspace and one operations object, and some
 * are given the facade itself to report to. The helpers in between identify pages and previews and
 * bring work back to the application thread, which is also where the facade has to be created.
 */
#include "doc-app/facade/edit_workspace_facade.h"

#include "doc-app/facade/edit_workspace_facade_state.h"
#include "doc-app/executors/image_edit_executor.h"
#include "doc-app/executors/source_page_thumbnail.h"
#include "doc-app/output/workspace_output_gateway.h"
#include "doc-app/workspace/error_text.h"
#include "doc-domain/concurrency/background_work.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/resources/image_pixel_lease.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace doc::app {

namespace {

constexpr int kHistoryLimit = 20;

} // namespace

// A declared destructor suppresses the implicit moves, so both are spelled out; createProduction()
// and create() need them to pass the whole set along.
EditWorkspaceFacade::Dependencies::Dependencies() = default;
EditWorkspaceFacade::Dependencies::~Dependencies() = default;
EditWorkspaceFacade::Dependencies::Dependencies(Dependencies&&) noexcept = default;
EditWorkspaceFacade::Dependencies& EditWorkspaceFacade::Dependencies::operator=(Dependencies&&) noexcept = default;

// The fallback read service and the workspace use the member assetStore, because the one in
// dependencies has been moved from by then. Members are initialised in the order of their
// declaration, so assetStore has to be declared before both, and workspace before recognitionPort.
EditWorkspaceFacade::State::State(Dependencies&& dependencies)
    : assetStore(std::move(dependencies.assetStore))
    , imageReadService(dependencies.imageReadService ? std::move(dependencies.imageReadService)
                                                     : ImageReadService::forStore(assetStore))
    , documentLoader(std::move(dependencies.documentLoader))
    , loadTaskExecutor(std::move(dependencies.loadTaskExecutor))
    , materializationExecutor(std::move(dependencies.materializationExecutor))
    , workspace(assetStore.get(), kHistoryLimit)
    , recognitionPort(workspace)
    , imageEditExecutor(std::move(dependencies.imageEditExecutor))
    , recognitionGateway(std::move(dependencies.recognitionGateway))
    , recognitionTaskExecutor(std::move(dependencies.recognitionTaskExecutor))
    , recognitionIdleTimeoutMs(dependencies.recognitionIdleTimeoutMs)
    , blankPageAnalyzer(std::move(dependencies.blankPageAnalyzer))
    , outputGateway(std::move(dependencies.outputGateway))
    , exportCoordinator(std::move(dependencies.exportCoordinator))
    , captureSessions(std::move(dependencies.captureSessions))
    , pageRectifier(std::move(dependencies.pageRectifier))
    , visibleGeneration(std::make_shared<std::atomic<quint64>>(0))
    , prefetchGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    // Captures the service and not the State, so a copy of this function does not depend on the
    // State's lifetime. Without a service it returns ticket 0, which cancelRead() takes as nothing
    // to cancel, and the callback is not called.
    readThumbnail = [service = imageReadService](const ImageAssetRef& asset, const ThumbnailSpec& shape,
                                                 std::function<void(ImageReadResult)> callback) -> quint64 {
        return service ? service->requestThumbnail(asset, shape, QCoreApplication::instance(), std::move(callback)) : 0;
    };
    renderSourceThumbnail = [](const doc::domain::PageSource& source, const QSize& box,
                               std::shared_ptr<const std::atomic<bool>> dropped, std::function<void(QImage)> done) {
        // dropped must not be null and is read once, when the pool task begins; setting it later
        // does not stop the rendering. A dropped request still reaches done, on the application
        // thread, with a null image.
        doc::domain::startInBackground([source, box, dropped, done = std::move(done)]() mutable {
            const QImage image = dropped->load() ? QImage() : renderSourcePageThumbnail(source.path, source.pageIndex, box);
            postToApplication([image, done = std::move(done)] { done(image); });
        });
    };
    saveEditedCapturePages = [repository = captureSessions](const CaptureEditSaveRequest& request) {
        CaptureSessionCommitResult result;
        // Without a repository the caller gets a default-constructed result and nothing is saved.
        if (repository) {
            result = repository->saveEditedPages(request);
        }
        return result;
    };
}

EditWorkspaceFacade::State::~State() = default;

// Tells whether a late result still belongs to the open document. Id and generation both have to
// match: a result of generation 3 is refused once the snapshot stands at 4, even in the same
// workspace.
bool EditWorkspaceFacade::State::isCurrentIdentity(const WorkspaceId& workspaceId, quint64 generation) const
{
    return workspace.isOpen() && !workspaceId.isNull() && workspaceId == snapshot().workspaceId
        && generation == snapshot().generation;
}

// Sets the caller's ticket to 0 even without a read service, so cancelling the same ticket
// variable twice is a no-op the second time.
void EditWorkspaceFacade::State::cancelRead(quint64& ticket)
{
    if (ticket != 0 && imageReadService) {
        imageReadService->cancel(ticket);
    }
    ticket = 0;
}

// The state alone is not enough: a page marked as materialised but without an asset hash has no
// stored image to read.
bool isMaterializedPage(const PageRecord& page)
{
    return page.materializationState == static_cast<int>(doc::domain::PageMaterializationState::Materialized)
        && doc::domain::isNonBlank(page.imageAsset.hash);
}

// True when the page can be produced again from its source: this takes a path and a page index of
// 0 or more.
bool hasStableSource(const PageRecord& page)
{
    return !page.source.path.isEmpty() && page.source.pageIndex >= 0;
}

// Revision and asset hash are part of the key, so a changed page image gets a new key and an older
// preview is not taken for it.
QString pagePreviewKey(const WorkspaceSnapshot& snapshot, const PageRecord& page)
{
    return snapshot.workspaceId.toString() + QString::number(snapshot.generation) + page.id.toString()
        + QString::number(page.imageRevision) + page.imageAsset.hash;
}

// Leaves out revision and hash, unlike pagePreviewKey(), so the key stays the same while the image
// of the page changes and differs only by workspace, generation and page.
QString annotationScopeKey(const WorkspaceSnapshot& snapshot, const PageId& pageId)
{
    return snapshot.workspaceId.toString() + QString::number(snapshot.generation) + pageId.toString();
}

// Wraps an image already in memory as a read result, so that callers can treat it like one from
// the read service. The pixels are leased from the resource governor as well, and that lease is
// kept in the same object as the image.
ImageReadResult cachedPixels(const QImage& image)
{
    ImageReadResult result;
    auto pixels = std::make_shared<doc::integration::ImagePixelLease>();
    pixels->image = image;
    pixels->lease = doc::integration::ImageResourceGovernor::instance()->leaseImage(
        image, doc::integration::ImageResourceKind::assetPixels);
    result.pixels = std::move(pixels);
    return result;
}

// Queued even when called on the application thread, so the call does not run inside the caller.
// Without an application object it returns false and the call is dropped.
bool postToApplication(std::function<void()> call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return false;
    }
    return QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

// Fixes the width and lets the height follow the aspect ratio; an image narrower than the
// thumbnail is enlarged.
QImage pageThumbnail(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    return image.scaledToWidth(kPageThumbnailWidth, Qt::SmoothTransformation);
}

std::unique_ptr<EditWorkspaceFacade>
EditWorkspaceFacade::createProduction(std::shared_ptr<doc::fileio::ImageAssetStore> assetStore, int defaultRenderDpi,
                                      QString* error, std::shared_ptr<ImageReadService> imageReadService,
                                      std::shared_ptr<CaptureSessionRepository> captureSessions)
{
    clearError(error);
    if (!assetStore) {
        failWith(error,
                 QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade", "工作区资产仓库不能为空"));
        return nullptr;
    }
    Dependencies dependencies;
    // A resolution of 0 or less is raised to 1 here; 300 stays 300.
    dependencies.documentLoader =
        std::make_shared<WorkspaceDocumentLoaderGateway>(assetStore, std::max(1, defaultRenderDpi));
    dependencies.imageEditExecutor = std::make_unique<QtImageEditExecutor>(assetStore);
    dependencies.outputGateway = std::make_unique<QtWorkspaceOutputGateway>(assetStore);
    dependencies.exportCoordinator = std::make_unique<DocumentExportCoordinator>();
    // The fallback is built from assetStore, which therefore must not have been moved away yet.
    dependencies.imageReadService = imageReadService ? std::move(imageReadService)
                                                     : ImageReadService::forStore(assetStore);
    dependencies.loadTaskExecutor = std::make_unique<QtWorkspaceLoadTaskExecutor>();
    dependencies.materializationExecutor = std::make_unique<QtWorkspaceMaterializationExecutor>(assetStore);
    // Gateway and task executor are set together, since create() refuses one without the other.
    dependencies.recognitionGateway = doc::recognition::createProductionRecognitionGateway();
    dependencies.recognitionTaskExecutor = std::make_unique<QtRecognitionTaskExecutor>();
    dependencies.recognitionIdleTimeoutMs = AppConfig::instance().ocrModelIdleTimeoutMs();
    dependencies.captureSessions = std::move(captureSessions);
    dependencies.pageRectifier = productionPageRectifier();
    // Moved last, because the services above are made from the same pointer.
    dependencies.assetStore = std::move(assetStore);
    return create(std::move(dependencies), error);
}

std::unique_ptr<EditWorkspaceFacade> EditWorkspaceFacade::create(Dependencies dependencies, QString* error)
{
    clearError(error);
    // Gives the refusals below one form: the message goes to error and the caller gets a null
    // facade.
    const auto refuse = [error](const QString& message) {
        failWith(error, message);
        return std::unique_ptr<EditWorkspaceFacade>();
    };
    if (!dependencies.assetStore) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade", "工作区门面缺少资产仓库"));
    }
    if (!dependencies.documentLoader) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade", "工作区门面缺少文档 loader"));
    }
    if (!dependencies.loadTaskExecutor) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade",
                                                  "工作区门面缺少打开任务执行器"));
    }
    if (!dependencies.materializationExecutor) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade",
                                                  "工作区门面缺少页面物化执行器"));
    }
    if (!dependencies.imageEditExecutor) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade",
                                                  "工作区门面缺少图像任务执行器"));
    }
    // Both or neither: with neither, the facade is still created and initialize() leaves out the
    // recognition controller.
    if (static_cast<bool>(dependencies.recognitionGateway) != static_cast<bool>(dependencies.recognitionTaskExecutor)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade",
                                                  "识别网关和任务执行器必须成对注入"));
    }
    if (!dependencies.outputGateway) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade", "工作区门面缺少输出网关"));
    }
    // postToApplication() and the queued results of the executors need an application object to
    // deliver to.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade",
                                                  "工作区门面需要有效的 Qt 应用事件循环"));
    }
    // The executors are QObjects that call back on their own thread, so creating the facade
    // elsewhere would bring results to the wrong thread.
    if (QThread::currentThread() != application->thread()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade",
                                                  "工作区门面必须在 Qt 应用线程创建"));
    }
    std::unique_ptr<EditWorkspaceFacade> facade(new EditWorkspaceFacade(std::move(dependencies)));
    // On failure the half-built facade is destroyed on return, so the destructor has to cope with
    // controllers that were not made.
    if (!facade->initialize(error)) {
        return nullptr;
    }
    return facade;
}

EditWorkspaceFacade::EditWorkspaceFacade(Dependencies&& dependencies)
    : state(std::make_shared<State>(std::move(dependencies)))
{
}

bool EditWorkspaceFacade::initialize(QString* error)
{
    clearError(error);
    State* s = state.get();
    // The controllers below are built from dereferenced pointers, so each one is checked first,
    // whatever create() has already done.
    if (s == nullptr || !s->assetStore || !s->documentLoader || !s->loadTaskExecutor || !s->materializationExecutor
        || !s->imageEditExecutor || !s->outputGateway) {
        return failWith(
            error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade", "工作区门面依赖不完整"));
    }
    s->imageEdit = std::make_unique<ImageEditController>(s->workspace, s->operations, *s->assetStore,
                                                         *s->imageEditExecutor);
    if (s->recognitionGateway && s->recognitionTaskExecutor) {
        s->recognition = std::make_unique<RecognitionController>(s->recognitionPort, s->recognitionGateway,
                                                                 *s->recognitionTaskExecutor, *this, s->operations,
                                                                 s->assetStore.get(), s->blankPageAnalyzer);
    }
    // Batch work is an optional ability of the image edit executor. If it does not implement the
    // interface, documentBatch stays null, and code that uses it has to allow for that.
    if (auto* batchExecutor = dynamic_cast<IDocumentBatchExecutor*>(s->imageEditExecutor.get())) {
        s->documentBatch = std::make_unique<DocumentBatchController>(s->workspace, s->operations, *batchExecutor,
                                                                     s->batchCommandGateway, *s->assetStore);
    }
    s->materialization = std::make_unique<WorkspaceMaterializationController>(
        s->workspace, s->operations, *s->assetStore, *s->materializationExecutor);
    s->output = std::make_unique<DocumentOutputController>(s->workspace, s->operations, *s->assetStore,
                                                           *s->outputGateway);
    if (s->exportCoordinator) {
        connectExportCoordinator();
    }
    // The session controller gets the facade as *this, as does the recognition controller, so both
    // have to be gone before the facade is; the destructor resets them explicitly.
    s->session = std::make_unique<WorkspaceSessionController>(s->workspace, s->documentLoader, *s->loadTaskExecutor,
                                                              *this, s->operations);
    return true;
}

EditWorkspaceFacade::~EditWorkspaceFacade()
{
    // Takes the State out of the member first, so the facade no longer reaches it during the
    // teardown, while the local pointer keeps it alive to the end. An empty state leaves nothing
    // to take down.
    const std::shared_ptr<State> s = std::move(state);
    if (!s) {
        return;
    }
    // Other owners of the State may outlive the facade; this flag and the cleared observer are
    // what they find. Raising the generations makes values taken earlier differ from the current
    // ones.
    s->alive = false;
    s->visibleGeneration->fetch_add(1);
    s->observer = nullptr;
    s->prefetchGeneration->fetch_add(1);

    s->cancelRead(s->thumbnailTicket);
    s->cancelRead(s->prefetchTicket);
    s->cancelRead(s->pagePreviewSlot.ticket);
    s->cancelRead(s->imageToolPreviewSlot.ticket);
    // The loop variable is a copy, so cancelRead() zeroes only that; the stored tickets are
    // removed by the clear() that follows.
    for (quint64 ticket : std::as_const(s->annotationImageTickets)) {
        s->cancelRead(ticket);
    }
    s->annotationImageTickets.clear();
    for (quint64 ticket : std::as_const(s->materializedThumbnailTickets)) {
        s->cancelRead(ticket);
    }
    s->materializedThumbnailTickets.clear();
    cancelPendingRectification(*s);

    // Controllers stop before the executors they drive; each executor's
    // destructor waits for its running tasks.
    s->session.reset();
    s->materialization.reset();
    // Reset after the materialization controller, which was given a reference to it.
    s->materializationExecutor.reset();
    s->recognition.reset();
    ++s->recognitionReleaseCounter;
    s->recognitionTaskExecutor.reset();
    s->recognitionGateway.reset();
    // The coordinator is optional, so it is checked before being told to cancel and then
    // destroyed.
    if (s->exportCoordinator) {
        s->exportCoordinator->cancel();
        s->exportCoordinator.reset();
    }
    s->output.reset();
    s->documentBatch.reset();
    s->imageEdit.reset();
    s->outputGateway.reset();
    // Goes last because both the image edit and the batch controller were built on this one
    // object.
    s->imageEditExecutor.reset();
}

} // namespace doc::app
