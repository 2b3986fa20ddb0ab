#include "doc-app/facade/edit_workspace_facade_state.h"

#include "doc-app/workspace/error_text.h"
#include "doc-imaging/tools/tool_validation.h"

#include <QCoreApplication>
#include <QTimer>

namespace doc::app {

namespace {

bool imageFitsPage(const QImage& image, const QSize& pageSize, bool selection)
{
    if (selection) {
        return image.width() <= pageSize.width() && image.height() <= pageSize.height();
    }
    return image.size() == pageSize;
}

} // namespace

OperationContext EditWorkspaceFacade::recognizePage(const WorkspaceRecognitionRequest& request, QString* error)
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    const auto refuse = [error](const QString& message) {
        failWith(error, message);
        return OperationContext{};
    };
    if (!s || !s->recognition) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "识别控制器不可用"));
    }
    if (!s->workspaceOpen()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "当前没有打开的编辑工作区"));
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "识别请求属于旧工作区或旧代际"));
    }
    const PageRecord* page = s->workspace.findPage(request.pageId);
    if (page == nullptr || request.imageRevision == 0 || request.imageRevision != page->imageRevision
        || !isMaterializedPage(*page)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "识别目标页或像素 revision 已失效"));
    }
    if (request.image.isNull()) {
        return refuse(
            QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition", "识别图像为空"));
    }
    const bool selection = request.kind == static_cast<int>(WorkspaceRecognitionKind::SelectionText);
    if (!imageFitsPage(request.image, page->pixelSize, selection)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "识别图像与目标页面不匹配"));
    }
    const RecognitionImageInput input{request.pageId, request.imageRevision, request.image};
    OperationContext started;
    switch (static_cast<WorkspaceRecognitionKind>(request.kind)) {
    case WorkspaceRecognitionKind::PageText:
        started = s->recognition->recognizePageText(input);
        break;
    case WorkspaceRecognitionKind::SelectionText:
        started = s->recognition->recognizeSelectionText(input);
        break;
    case WorkspaceRecognitionKind::PageBarcodes:
        started = s->recognition->recognizePageBarcodes(input);
        break;
    default:
        return {};
    }
    if (started.isValid()) {
        publishState(s);
    }
    return started;
}

OperationContext EditWorkspaceFacade::detectBlankPages(const WorkspaceBlankPageDetectionRequest& request,
                                                       QString* error)
{
    clearError(error);
    const std::shared_ptr<State> s = state;
    const auto refuse = [error](const QString& message) {
        failWith(error, message);
        return OperationContext{};
    };
    if (!s || !s->recognition || !s->workspaceOpen()) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "空白页检测控制器不可用"));
    }
    if (!s->isCurrentIdentity(request.workspaceId, request.generation)) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "空白页检测请求属于旧工作区或旧代际"));
    }
    if (request.pages.isEmpty() || request.invocation.type != doc::domain::ToolType::BatchBlankDetect
        || request.invocation.scope != doc::domain::ToolScope::DocumentBatch) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "空白页检测请求的工具或页面集合无效"));
    }
    const doc::imaging::ToolValidationResult validation = doc::imaging::validateToolInvocation(request.invocation);
    if (!validation.ok()) {
        return refuse(validation.message);
    }
    const auto* parameters = std::get_if<doc::domain::BlankDetectToolParameters>(&request.invocation.parameters);
    if (parameters == nullptr) {
        return refuse(QCoreApplication::translate("Quillo::doc-app/facade/edit_workspace_facade_recognition",
                                                  "空白页检测缺少类型化删除强度参数"));
    }
    const OperationContext started = s->recognition->detectBlankPages(request.pages, parameters->strength, error);
    if (started.isValid()) {
        publishState(s);
    }
    return started;
}

void EditWorkspaceFacade::deliverRecognitionEvent(const std::weak_ptr<State>& weak, const doc::ui::EditUiEvent& event)
{
    postToApplication([weak, event] {
        const std::shared_ptr<State> s = weak.lock();
        if (!s || !s->alive) {
            return;
        }
        // Results count only for the workspace they were made in; the two
        // notices carry the identity that was current when they were made.
        const bool current = std::visit(
            [&s](const auto& record) -> bool {
                using Record = std::decay_t<decltype(record)>;
                if constexpr (std::is_same_v<Record, WorkspaceClipboardTextReady>
                              || std::is_same_v<Record, WorkspaceRecognitionMessage>) {
                    return s->isCurrentIdentity(record.workspaceId, record.generation);
                } else if constexpr (std::is_same_v<Record, WorkspaceTextRecognitionReady>
                                     || std::is_same_v<Record, WorkspaceBarcodeRecognitionReady>
                                     || std::is_same_v<Record, WorkspaceBlankPageDetectionOutcome>) {
                    return record.operation.isValid()
                        && s->isCurrentIdentity(record.operation.workspaceId, record.operation.generation);
                } else {
                    return false;
                }
            },
            event);
        if (current) {
            publishEvent(s, event);
        }
    });
}

void EditWorkspaceFacade::recognitionActivityChanged(bool active, int)
{
    const std::shared_ptr<State> s = state;
    if (!s) {
        return;
    }
    if (active) {
        ++s->recognitionReleaseCounter;
        return;
    }
    const std::weak_ptr<State> weak = s;
    postToApplication([weak] {
        const std::shared_ptr<State> locked = weak.lock();
        if (locked && locked->alive) {
            publishState(locked);
        }
    });
    scheduleRecognitionResourceRelease(weak);
}

void EditWorkspaceFacade::textRecognitionReady(const OperationContext& context,
                                               const doc::recognition::TextRecognitionResult& result)
{
    if (state) {
        deliverRecognitionEvent(state, WorkspaceTextRecognitionReady{context, result});
    }
}

void EditWorkspaceFacade::barcodeRecognitionReady(const OperationContext& context,
                                                  const doc::recognition::BarcodeRecognitionResult& result)
{
    if (state) {
        deliverRecognitionEvent(state, WorkspaceBarcodeRecognitionReady{context, result});
    }
}

void EditWorkspaceFacade::blankPageDetectionFinished(const OperationContext& context,
                                                     const BlankPageDetectionResult& result)
{
    if (state) {
        deliverRecognitionEvent(state, WorkspaceBlankPageDetectionOutcome{context, result});
    }
}

void EditWorkspaceFacade::clipboardTextReady(const QString& text)
{
    if (state) {
        const WorkspaceSnapshot& snapshot = state->snapshot();
        deliverRecognitionEvent(state, WorkspaceClipboardTextReady{snapshot.workspaceId, snapshot.generation, text});
    }
}

void EditWorkspaceFacade::recognitionMessage(const RecognitionMessage& message)
{
    if (state) {
        const WorkspaceSnapshot& snapshot = state->snapshot();
        deliverRecognitionEvent(state,
                                WorkspaceRecognitionMessage{snapshot.workspaceId, snapshot.generation, message});
    }
}

void EditWorkspaceFacade::scheduleRecognitionResourceRelease(const std::weak_ptr<State>& weak)
{
    const std::shared_ptr<State> s = weak.lock();
    if (!s || s->recognitionIdleTimeoutMs < 0 || !s->recognitionGateway || !s->recognitionTaskExecutor) {
        return;
    }
    const quint64 token = ++s->recognitionReleaseCounter;
    QTimer::singleShot(s->recognitionIdleTimeoutMs, [weak, token] {
        const std::shared_ptr<State> locked = weak.lock();
        if (!locked || !locked->alive || locked->recognitionReleaseCounter != token) {
            return;
        }
        const OperationRegistry& operations = locked->operations;
        if (operations.hasRunning(OperationKind::PageText) || operations.hasRunning(OperationKind::SelectionText)
            || operations.hasRunning(OperationKind::PageBarcodes) || operations.hasRunning(OperationKind::BlankPages)) {
            return;
        }
        if (!locked->recognitionGateway || !locked->recognitionTaskExecutor) {
            return;
        }
        // The release runs on the recognition thread, so it never overlaps a
        // recognition task.
        std::shared_ptr<doc::recognition::RecognitionGateway> gateway = locked->recognitionGateway;
        locked->recognitionTaskExecutor->submit(
            [gateway]() -> RecognitionTaskResult {
                gateway->releaseResources();
                return doc::recognition::TextRecognitionResult{};
            },
            [](RecognitionTaskResult) {});
    });
}

} // namespace doc::app
