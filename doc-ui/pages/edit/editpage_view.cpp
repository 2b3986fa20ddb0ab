// The batch flows of the edit page (edit_batch_flows.h).
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/pages/edit/edit_batch_flows.h"

void EditPage::connectBrowseBatchProgress()
{
    // EditBatchFlows shows the progress card and reports the summary.
}

void EditPage::startPageBatchTool(const QString& toolId, const QList<doc::domain::PageId>& pageIds)
{
    m_batchFlows->startPageBatchTool(toolId, pageIds);
}

void EditPage::startFileBatchTool(const QString& toolId, const QList<QString>& paths)
{
    m_batchFlows->startFileBatchTool(toolId, paths);
}

void EditPage::requestBatchExport()
{
    m_batchFlows->requestBatchExport();
}

void EditPage::requestBatchPrint()
{
    m_batchFlows->requestBatchPrint();
}

void EditPage::showBrowseBatchExportPreview(const QString& formatId, const QList<QString>& paths)
{
    m_batchFlows->showBrowseBatchExportPreview(formatId, paths);
}
