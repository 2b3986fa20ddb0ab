// The batch flows of the edit page: the stand-in answers them until the
// batch dialogs are built (quillotool/standins/edit_batch_flows.h).
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "quillotool/standins/edit_batch_flows.h"

void EditPage::connectBrowseBatchProgress()
{
    // The batch progress dialog is not part of this page yet; batches report
    // their summary in the status bar meanwhile.
    connect(m_presenter.get(), &doc::ui::EditWorkspacePresenter::browseBatchFinished, this,
            [this](int, int, const QString& summary, const QStringList&, bool) {
                if (!summary.isEmpty()) {
                    emit statusMessage(summary);
                }
            });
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
