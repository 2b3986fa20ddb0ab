#pragma once

#include "doc-app/workspace/operation_registry.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/tool_invocation.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace doc::fileio {
class ImageAssetStore;
}

namespace doc::app {

class EditWorkspace;
class IDocumentBatchExecutor;
struct EditCommand;

using doc::domain::ImageAssetRef;
using doc::domain::ToolInvocation;

struct DocumentBatchRequest {
    ToolInvocation tool;
    // In processing order; empty means every page in workspace order.
    QList<PageId> pages;
    // The history step's text; blank gives "文档批处理".
    QString label;

    bool isValid() const;
};

// One page as read when the batch started.
struct DocumentBatchTarget {
    PageId pageId;
    quint64 revision = 0;
    ImageAssetRef input;
};

struct DocumentBatchJob {
    quint64 jobId = 0;
    OperationContext operation;
    QList<DocumentBatchTarget> targets;

    bool isValid() const;
};

enum class DocumentBatchStatus : std::int32_t {
    Succeeded = 0,
    Cancelled = 1,
    Failed = 2,
};

struct DocumentBatchOutcome {
    quint64 jobId = 0;
    OperationContext operation;
    WorkspaceId workspaceId;
    quint64 generation = 0;
    ToolInvocation tool;
    QList<DocumentBatchTarget> targets;
    DocumentBatchStatus status = DocumentBatchStatus::Failed;
    QString message;
};

// Applies a finished batch's command to the workspace in one step.
class IDocumentBatchCommandGateway {
public:
    virtual ~IDocumentBatchCommandGateway() = default;
    virtual bool commit(EditWorkspace& workspace, const EditCommand& command, QString* error) = 0;
};

class EditWorkspaceBatchCommandGateway : public IDocumentBatchCommandGateway {
public:
    bool commit(EditWorkspace& workspace, const EditCommand& command, QString* error) override;
};

// Whether an invocation is a single-page tool run by the image engine.
bool isSinglePageImageEdit(const ToolInvocation& invocation);

// Applies one tool to many pages as one all-or-nothing edit: every input is
// pinned by one lease, every page runs at once, and only when the last page
// has reported are all results turned into one command and committed as one
// history step. Any failed, cancelled or stale page applies nothing. A newer
// batch supersedes a running one. GUI thread only.
class DocumentBatchController {
public:
    using Callback = std::function<void(DocumentBatchOutcome)>;

    DocumentBatchController(EditWorkspace& workspace, OperationRegistry& registry, IDocumentBatchExecutor& executor,
                            IDocumentBatchCommandGateway& gateway, doc::fileio::ImageAssetStore& store);
    ~DocumentBatchController();

    DocumentBatchController(const DocumentBatchController&) = delete;
    DocumentBatchController& operator=(const DocumentBatchController&) = delete;

    DocumentBatchJob start(const DocumentBatchRequest& request, Callback callback);
    bool cancel(quint64 jobId);

    class State;

private:
    std::shared_ptr<State> state_;
};

} // namespace doc::app
