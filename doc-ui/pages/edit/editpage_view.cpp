// The batch flows of the edit page (edit_batch_flows.h).
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/pages/edit/edit_batch_flows.h"
#include "doc-ui/tools/tool_invocation_builder.h"
#include "doc-ui/tools/tool_registry.h"
#include "doc-ui/widgets/batchtooldialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <algorithm>

void EditPage::startPageBatchTool(const QString& toolId, const QList<doc::domain::PageId>& pageIds)
{
    if (!m_presenter || pageIds.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "批量：目标为空"));
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    const QSet<doc::domain::PageId> wanted(pageIds.cbegin(), pageIds.cend());
    QList<int> positions;
    for (int i = 0; i < state.pages.size(); ++i) {
        if (wanted.contains(state.pages.at(i).pageId)) {
            positions.append(i);
        }
    }
    if (positions.size() != wanted.size()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                       "批量目标已失效，请重新勾选页面"));
        return;
    }
    const auto ready = [](const doc::ui::EditViewPageEntry& page) {
        return page.materialization == 2 && page.revision != 0;
    };
    // Geometry tools size their parameters from the page, so its pixels must
    // be there before the dialog opens.
    static const QStringList needsPixels = {QStringLiteral("rotate-panel"), QStringLiteral("crop-panel"),
                                            QStringLiteral("resize-panel")};
    if (needsPixels.contains(toolId)
        && std::any_of(positions.cbegin(), positions.cend(), [&](int i) { return !ready(state.pages.at(i)); })) {
        const QPointer<EditPage> self(this);
        const doc::app::EditActionResult prepared = m_presenter->prepareSelectedOutputPages(pageIds);
        if (self) {
            emit statusMessage(prepared.ok ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                                               "正在准备选中的页面，请稍后再点击批量工具")
                                                 : prepared.message);
        }
        return;
    }

    // The loader previews one page of the snapshot taken now, so a later
    // edit cannot swap the page under the preview.
    const QPointer<doc::ui::EditWorkspacePresenter> presenter(m_presenter.get());
    BatchToolDialog::PageLoader loader = [presenter, state](int position, int maxEdge) -> QImage {
        if (!presenter || position < 0 || position >= state.pages.size()) {
            return {};
        }
        const doc::ui::EditViewPageEntry& page = state.pages.at(position);
        doc::app::OutputPreviewRequest request;
        request.workspaceId = state.workspaceId;
        request.generation = static_cast<quint64>(state.generation);
        request.pageIds = {page.pageId};
        request.expectedRevisions = {static_cast<quint64>(page.revision)};
        request.maxEdge = maxEdge;
        const doc::app::OutputPreviewResult reply = presenter->captureOutputSnapshot(request, nullptr);
        if (reply.workspaceId.isNull() || reply.images.size() != 1) {
            return {};
        }
        return reply.images.first();
    };
    const QPointer<EditPage> self(this);
    int result = 0;
    QString engineId;
    QVariantMap parameters;
    {
        BatchToolDialog dialog(this, positions, loader, toolId);
        result = dialog.exec();
        engineId = dialog.toolId();
        parameters = dialog.parameters();
    }
    if (!self || result == 0) {
        return;
    }
    QString error;
    const std::optional<doc::domain::ToolInvocation> invocation = doc::ui::buildBatchToolInvocation(
        toolId, engineId, parameters, static_cast<int>(doc::domain::ToolScope::DocumentBatch), &error);
    if (!invocation) {
        emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                                         "该批量工具尚未完成类型化接入")
                                           : error);
        return;
    }
    const doc::ui::UiToolDescriptor* tool = doc::ui::findUiTool(toolId);
    const QString label = tool ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "批量%1")
                                     .arg(tool->title)
                               : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                             "批量图像处理");
    doc::ui::PageBatchRequest request;
    QList<doc::domain::PageId> readyIds;
    for (int position : std::as_const(positions)) {
        const doc::ui::EditViewPageEntry& page = state.pages.at(position);
        if (ready(page)) {
            request.targets.append({state.workspaceId, state.generation, page.pageId, page.revision});
            readyIds.append(page.pageId);
        }
    }
    if (invocation->type == doc::domain::ToolType::BatchBlankDetect) {
        startBlankPageDetection(state, *invocation, positions, !readyIds.isEmpty());
        return;
    }
    if (request.targets.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "批量：无可用图像"));
        return;
    }
    PendingPageBatch pending;
    pending.pages = readyIds;
    pending.followUp = result == 2 ? PendingPageBatch::WriteOutput : PendingPageBatch::SaveInPlace;
    if (result == 2) {
        pending.outputTarget = saveAs();
        if (!self || !pending.outputTarget) {
            return;
        }
    }
    request.tool = invocation->type;
    request.parameters = invocation->parameters;
    request.selection = invocation->selection;
    request.label = label;
    const int targetCount = static_cast<int>(request.targets.size());
    const doc::ui::EditRequestResult started = m_presenter->handleRequest(std::move(request));
    if (!self) {
        return;
    }
    if (!started.accepted || started.requestId == 0) {
        emit statusMessage(started.message.isEmpty()
                               ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                             "无法启动文档批处理")
                               : started.message);
        return;
    }
    pending.jobId = started.requestId;
    m_pendingPageBatch = std::move(pending);
    openBatchProgressDialog(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "正在批量处理"),
                            targetCount, true, [this]() {
                                if (m_presenter && m_pendingPageBatch) {
                                    m_presenter->handleRequest(
                                        doc::ui::CancelDocumentBatchRequest{m_pendingPageBatch->jobId});
                                }
                                return true;
                            });
}

void EditPage::startBlankPageDetection(const doc::ui::EditViewState& state,
                                       const doc::domain::ToolInvocation& invocation, const QList<int>& positions,
                                       bool anyReady)
{
    if (!anyReady) {
        applyBlankPageDetectionResult({});
        return;
    }
    doc::ui::BlankPageDetectionRequest request;
    request.workspaceId = state.workspaceId;
    request.generation = static_cast<quint64>(state.generation);
    request.invocation = invocation;
    for (int position : positions) {
        request.pages.append(state.pages.at(position).pageId);
    }
    const int total = static_cast<int>(request.pages.size());
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult started = m_presenter->handleRequest(std::move(request));
    if (!self) {
        return;
    }
    if (!started.accepted) {
        emit statusMessage(started.message.isEmpty()
                               ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                             "无法启动空白页检测")
                               : started.message);
        return;
    }
    openBatchProgressDialog(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "正在检测空白页"),
                            total, false);
    if (m_batchProgress) {
        m_batchProgress->setStage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "正在检测空白页"));
        m_batchProgress->setIndeterminate(true);
    }
}

void EditPage::startFileBatchTool(const QString& toolId, const QList<QString>& paths)
{
    m_batchFlows->startFileBatchTool(toolId, paths);
}
