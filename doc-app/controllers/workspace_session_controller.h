#pragma once

#include "doc-app/controllers/workspace_session_records.h"

#include <memory>
#include <optional>

namespace doc::app {

class EditWorkspace;
class OperationRegistry;
class WorkspaceDocumentLoader;
class WorkspaceLoadTaskExecutor;

// Opens a document, multi-page file or image sequence into the edit
// workspace under a fresh workspace identity and the next generation. At
// most one open is pending; a newer one supersedes it and its late result
// is dropped. Callbacks hold the state weakly, so the controller may go
// while a load runs. GUI thread only.
class WorkspaceSessionController {
public:
    WorkspaceSessionController(EditWorkspace& workspace, std::shared_ptr<WorkspaceDocumentLoader> loader,
                               WorkspaceLoadTaskExecutor& executor, WorkspaceSessionEventSink& sink,
                               OperationRegistry& registry);
    ~WorkspaceSessionController();

    WorkspaceSessionController(const WorkspaceSessionController&) = delete;
    WorkspaceSessionController& operator=(const WorkspaceSessionController&) = delete;

    WorkspaceOpenHandle open(const WorkspaceOpenRequest& request);
    bool cancelOpen();

    struct SharedState {
        EditWorkspace* workspace = nullptr;
        std::shared_ptr<WorkspaceDocumentLoader> loader;
        WorkspaceLoadTaskExecutor* executor = nullptr;
        WorkspaceSessionEventSink* sink = nullptr;
        OperationRegistry* registry = nullptr;
        std::optional<WorkspaceLoadRequest> pending;
        quint64 nextRequestToken = 0;
        bool accepting = true;
    };

private:
    std::shared_ptr<SharedState> state_;
};

} // namespace doc::app
