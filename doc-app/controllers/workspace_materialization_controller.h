#pragma once

#include "doc-app/controllers/workspace_materialization_records.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace doc::fileio {
class ImageAssetStore;
}

namespace doc::app {

class EditWorkspace;
class IWorkspaceMaterializationExecutor;
class OperationRegistry;

// Turns one page that is still only a reference into its source into a
// stored lossless page image: registers the job, marks the page as
// materialising, runs the executor and commits its result only while the
// page still has the revision the job read. Every started job ends once,
// through its callback, except when the controller is destroyed.
class WorkspaceMaterializationController {
public:
    using Callback = std::function<void(WorkspaceMaterializationOutcome)>;

    WorkspaceMaterializationController(EditWorkspace& workspace, OperationRegistry& registry,
                                       doc::fileio::ImageAssetStore& store,
                                       IWorkspaceMaterializationExecutor& executor);
    ~WorkspaceMaterializationController();

    WorkspaceMaterializationController(const WorkspaceMaterializationController&) = delete;
    WorkspaceMaterializationController& operator=(const WorkspaceMaterializationController&) = delete;

    WorkspaceMaterializationJob requestPage(const PageId& pageId, Callback callback, QString* error = nullptr);
    bool cancel(const PageId& pageId);
    // True while a job of this page has not ended.
    bool isRunning(const PageId& pageId) const;
    int cancelWorkspace(const WorkspaceId& workspaceId);

    struct ActiveMaterialization {
        OperationContext operation;
        std::shared_ptr<WorkspaceMaterializationCancellation> cancellation;
        Callback callback;
    };

    struct State {
        EditWorkspace* workspace = nullptr;
        OperationRegistry* registry = nullptr;
        doc::fileio::ImageAssetStore* store = nullptr;
        IWorkspaceMaterializationExecutor* executor = nullptr;
        QMutex mutex;
        bool accepting = true;
        QHash<QUuid, ActiveMaterialization> jobs;
        QHash<PageId, QUuid> pageOperations;
    };

private:
    std::shared_ptr<State> state_;
};

} // namespace doc::app
