// The batch flows of the edit page, until the batch dialogs are built.
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include <QCoreApplication>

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

void EditPage::startPageBatchTool(const QString&, const QList<doc::domain::PageId>&)
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量处理尚未接入编辑页"));
}

void EditPage::startFileBatchTool(const QString&, const QList<QString>&)
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量处理尚未接入编辑页"));
}

void EditPage::requestBatchExport()
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量导出尚未接入编辑页"));
}

void EditPage::requestBatchPrint()
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量打印尚未接入编辑页"));
}

void EditPage::showBrowseBatchExportPreview(const QString&, const QList<QString>&)
{
    emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_view", "批量导出尚未接入编辑页"));
}
