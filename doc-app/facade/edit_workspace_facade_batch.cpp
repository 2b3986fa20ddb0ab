/*
 * Starts a batch edit over the whole open document, cancels it and turns its end into a UI event.
 * A refusal travels back through the error of the starting call, while an outcome with a valid
 * operation is posted and handled later. Callbacks hold the shared state weakly, and an outcome
 * counts only while its workspace and generation are still the current ones.
 */
#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/error_text.h"

#include <QCoreApplication>

namespace doc::app {

// Returns an invalid job together with an error text on refusal. A valid job means only that the
// batch started; its result arrives through handleDocumentBatchOutcome.
DocumentBatchJob EditWorkspaceFacade::applyDocumentBatch(const DocumentBatchRequest& request, QString* error)
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    if (!s || !s->documentBatch) {
        failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_batch",
                                                    "文档批处理控制器不可用"));
        return {};
    }
    if (!s->captureSessionId.isNull()) {
        // A batch is one undo step over the whole document, which a capture
        // still delivering pages would leave incomplete.
        if (s->captureRunning) {
            failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_batch",
                                                        "扫描会话仍在追加页面，暂不能执行整本文档批处理"));
            return {};
        }
        for (const PageRecord& page : s->snapshot().pages) {
            if (page.materializationState != static_cast<int>(doc::domain::PageMaterializationState::Materialized)) {
                failWith(error, QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_batch",
                                                            "采集会话仍有页面正在补齐，暂不能执行整本文档批处理"));
                return {};
            }
        }
    }
    // A refusal comes back synchronously, inside start(); its text can only
    // reach the user as the error of this call.
    const auto refusal = std::make_shared<QString>();
    // The callback may outlive this call, so it holds the state weakly and cannot keep it alive.
    const std::weak_ptr<State> weak = s;
    DocumentBatchJob job = s->documentBatch->start(request, [weak, refusal](DocumentBatchOutcome outcome) {
        // Without a valid operation there is nothing to report as an event, so only the text is
        // kept for the error below.
        if (!outcome.operation.isValid()) {
            *refusal = outcome.message;
            return;
        }
        postToApplication([weak, outcome = std::move(outcome)] { handleDocumentBatchOutcome(weak, outcome); });
    });
    if (job.isValid()) {
        publishState(s);
        return job;
    }
    failWith(error, refusal->isEmpty()
                        ? QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_batch",
                                                      "文档批处理任务未能启动")
                        : *refusal);
    return {};
}

bool EditWorkspaceFacade::cancelDocumentBatch(quint64 batchId)
{
    const std::shared_ptr<State> s = state;
    return s && s->documentBatch && s->documentBatch->cancel(batchId);
}

void EditWorkspaceFacade::handleDocumentBatchOutcome(const std::weak_ptr<State>& weak,
                                                     const DocumentBatchOutcome& outcome)
{
    const std::shared_ptr<State> s = weak.lock();
    // The workspace may have been closed or replaced while the batch ran; such an outcome is
    // dropped without an event.
    if (!s || !s->alive || !s->isCurrentIdentity(outcome.workspaceId, outcome.generation)) {
        return;
    }
    // Only a committed batch has changed pages, so thumbnails and recognition work are left alone
    // after a failure or a batch that was not applied.
    if (outcome.status == DocumentBatchStatus::Succeeded) {
        pruneUnreferencedThumbnails(*s);
        if (s->recognition) {
            s->recognition->discardStaleOperations();
        }
    }
    WorkspaceDocumentBatchOutcome event;
    event.batchId = outcome.jobId;
    event.operation = outcome.operation;
    event.workspaceId = outcome.workspaceId;
    event.generation = outcome.generation;
    event.tool = outcome.tool.type;
    for (const DocumentBatchTarget& target : outcome.targets) {
        event.pages.append(target.pageId);
    }
    // The cast relies on DocumentBatchStatus keeping the numeric order that the event documents: 0
    // committed, 1 not applied, 2 failed.
    event.status = static_cast<int>(outcome.status);
    event.message = outcome.message;
    publishStateThenEvent(s, doc::ui::EditUiEvent(std::move(event)));
}

} // namespace doc::app
