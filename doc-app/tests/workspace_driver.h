/*
 * Runs a document through opening, page storing, image edits and saving with the real executors
 * and gateway, without an editor around them. Asynchronous submits are paired with a local
 * event-loop wait, so a step returns its finished result like an ordinary call. The current
 * workspace moves on with each successful edit, while a copy taken at the end of opening stays as
 * it was, and a save is built from the two together. Opening therefore has to succeed before an
 * edit or a save. Asset leases collect in the driver, so images used by either copy stay
 * referenced until it is destroyed.
 */
#pragma once

#include "doc-app/executors/image_edit_executor.h"
#include "doc-app/executors/workspace_document_loader_gateway.h"
#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-app/output/workspace_output_gateway.h"
#include "doc-domain/fingerprint/persistent_fingerprint.h"
#include "doc-domain/output/output_document_snapshot.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace workspace_driver {

using namespace doc::app;
using doc::domain::OutputDocumentSnapshot;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceSnapshot;

// Waits in an event loop until the callback handed out by `callback()` has
// been called, and keeps what it was called with.
template <typename T>
class Awaited {
public:
    // The returned function holds a raw pointer to this object, so the Awaited must outlive the
    // job it was handed to. A null result_ means that nothing has arrived yet.
    std::function<void(T)> callback()
    {
        return [this](T value) {
            result_ = std::make_shared<T>(std::move(value));
            loop_.quit();
        };
    }
    T take(int timeoutMs = 60000)
    {
        // The callback may already have run inside submit. Its quit has no effect on a loop that
        // is not running, so entering the loop now would wait for the whole time limit.
        if (!result_) {
            QTimer::singleShot(timeoutMs, &loop_, &QEventLoop::quit);
            loop_.exec();
        }
        EXPECT_TRUE(result_) << "no result within the time limit";
        // After a timeout the failure is recorded but the caller still gets a default-constructed
        // T, so T needs a default constructor.
        T value = result_ ? std::move(*result_) : T{};
        result_.reset();
        return value;
    }

private:
    QEventLoop loop_;
    std::shared_ptr<T> result_;
};

// Opens a document the way the editor does, without its controllers: the
// loader lists the pages and stores the first, the materialisation
// executor stores the others, the image edit executor runs tools, and the
// output gateway saves. The workspace snapshot is kept here, as the edit
// model would keep it.
class WorkspaceDriver {
public:
    explicit WorkspaceDriver(std::shared_ptr<doc::fileio::ImageAssetStore> store)
        : store(std::move(store))
    {
        workspace.workspaceId = doc::domain::WorkspaceId::create();
        workspace.generation = 1;
    }

    // Declared ahead of the executors because their initialisers read this member, and members are
    // built in declaration order.
    std::shared_ptr<doc::fileio::ImageAssetStore> store;
    OperationRegistry registry;
    QtWorkspaceMaterializationExecutor materializer{store};
    QtImageEditExecutor editor{store};
    QtWorkspaceOutputGateway gateway{store};
    WorkspaceSnapshot workspace;
    // The workspace as opened, every page materialised: what saves compare
    // against to find the pages nobody touched.
    WorkspaceSnapshot opened;
    std::vector<std::unique_ptr<doc::fileio::ImageAssetLease>> leases;
    // One counter feeds page revisions and edit request ids, so no value repeats within a driver.
    // On a three-page document whose first page the loader stored, opening hands out 1, 2 and 3,
    // then storing pages 2 and 3 gives them 4 and 5. The first edit takes 6 as its request id and
    // 7 as the new revision.
    quint64 revisionClock = 0;

    // kind as the open request numbers it: 0 image, 2 TIFF, 3 PDF, 4 OFD.
    bool open(int kind, const QString& path, int dpi)
    {
        WorkspaceDocumentLoaderGateway loader(store, dpi);
        WorkspaceLoadRequest request;
        request.requestToken = 1;
        request.operation = registry.begin(OperationKind::WorkspaceOpen, QStringLiteral("workspace-session:open"),
                                           workspace.workspaceId, workspace.generation);
        request.request.kind = kind;
        request.request.sourcePath = path;
        request.request.renderDpi = dpi;
        request.cancellation = std::make_shared<WorkspaceOpenCancellation>();
        WorkspaceLoadResult loaded = loader.load(request);
        EXPECT_EQ(loaded.status, 0) << loaded.message.toStdString();
        // A failed EXPECT does not leave the function, so this return is what keeps a failed load
        // out of the workspace.
        if (loaded.status != 0) {
            return false;
        }
        leases.push_back(std::move(loaded.lease));
        workspace.sourceKind = loaded.sourceKind;
        workspace.sourcePath = loaded.sourcePath;
        workspace.pages = loaded.pages;
        // Pages arrive from the loader without ids. Ids and revisions must be in place before
        // materialize, which puts both into its operation.
        for (PageRecord& page : workspace.pages) {
            page.id = PageId::create();
            page.imageRevision = ++revisionClock;
        }
        for (PageRecord& page : workspace.pages) {
            if (page.materializationState != 2 && !materialize(page, dpi)) {
                return false;
            }
        }
        // Copied once all pages are stored, since a page stored after the copy would differ from
        // it without having been edited.
        opened = workspace;
        return true;
    }

    bool materialize(PageRecord& page, int dpi)
    {
        WorkspaceMaterializationTask task;
        task.context = registry.begin(OperationKind::PageMaterialization,
                                      QStringLiteral("page-materialization:") + page.id.toString(),
                                      workspace.workspaceId, workspace.generation, page.id, page.imageRevision);
        task.sourcePath = page.source.path;
        task.pageIndex = page.source.pageIndex;
        task.dpi = dpi;
        task.cancellation = std::make_shared<WorkspaceMaterializationCancellation>();
        Awaited<WorkspaceMaterializationExecutionResult> done;
        EXPECT_TRUE(materializer.submit(task, done.callback()));
        WorkspaceMaterializationExecutionResult result = done.take();
        EXPECT_EQ(result.status, 0) << result.message.toStdString();
        if (result.status != 0) {
            return false;
        }
        // Reached on success alone, so a failed job leaves the page's old fields and state. The
        // canvas size follows the stored pixels, and the new revision sets this image apart from
        // the page as listed.
        page.imageAsset = result.asset;
        page.pixelSize = result.asset.size;
        page.dpi = result.asset.dpi;
        page.physicalSize = result.physicalSize;
        page.colorMode = result.colorMode;
        page.annotations.canvasSize = QSizeF(result.asset.size);
        page.materializationState = 2;
        page.imageRevision = ++revisionClock;
        leases.push_back(std::move(result.lease));
        return true;
    }

    // Applies the tool to the page and commits the output, as an apply does.
    ImageEditExecutionResult apply(int pageIndex, const doc::domain::ToolInvocation& tool)
    {
        PageRecord& page = workspace.pages[pageIndex];
        ImageEditExecutionRequest request;
        request.operation = registry.begin(OperationKind::ImageApply,
                                           QStringLiteral("image-edit:apply:") + page.id.toString(),
                                           workspace.workspaceId, workspace.generation, page.id, page.imageRevision);
        request.requestId = ++revisionClock;
        request.tool = tool;
        // The input is the page's current asset, so a second tool works on the output of the
        // first.
        request.input = page.imageAsset;
        Awaited<ImageEditExecutionResult> done;
        editor.submit(request, done.callback());
        ImageEditExecutionResult result = done.take();
        // Any other status leaves the page, its revision and the leases untouched, and the caller
        // reads the reason from the result. After a right turn a 300 x 200 page has a pixel size
        // and canvas of 200 x 300.
        if (result.status == ImageEditExecutionStatus::Succeeded) {
            page.imageAsset = result.output.asset;
            page.pixelSize = result.output.asset.size;
            page.dpi = result.output.asset.dpi;
            page.annotations.canvasSize = QSizeF(page.pixelSize);
            page.imageRevision = ++revisionClock;
            leases.push_back(std::move(result.outputLease));
        }
        return result;
    }

    std::shared_ptr<const OutputDocumentSnapshot> snapshot() const
    {
        const doc::domain::OutputSnapshotBuildResult built =
            doc::domain::buildOutputDocumentSnapshot(workspace, opened);
        EXPECT_TRUE(built.isReady()) << built.error.toStdString();
        return built.snapshot;
    }

    OutputGatewayResult save(const QString& format, std::shared_ptr<const OutputCancellationToken> token = {})
    {
        OutputRequest request;
        request.kind = OutputKind::Save;
        request.targetPath = workspace.sourcePath;
        request.format = format;
        Awaited<OutputGatewayResult> done;
        gateway.submit(request, snapshot(), token ? token : std::make_shared<OutputCancellationToken>(),
                       done.callback());
        return done.take();
    }
};

inline doc::domain::ToolInvocation rotateRight()
{
    doc::domain::ToolInvocation tool;
    tool.type = doc::domain::ToolType::Rotate;
    tool.scope = doc::domain::ToolScope::SinglePage;
    doc::domain::RotateToolParameters parameters;
    parameters.mode = doc::domain::RotateMode::QuickTransform;
    parameters.commands = {doc::domain::QuickTransformCommand::Right90};
    tool.parameters = parameters;
    return tool;
}

} // namespace workspace_driver
