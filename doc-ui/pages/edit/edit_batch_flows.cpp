#include "doc-ui/pages/edit/edit_batch_flows.h"

#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-ui/dialogs/filebatchrequestbuilder.h"
#include "doc-ui/dialogs/batchprogressdialog.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

EditBatchFlows::EditBatchFlows(doc::ui::EditWorkspacePresenter* presenter, QWidget* page)
    : QObject(page)
    , presenter_(presenter)
    , page_(page)
{
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchProgressStarted, this, &EditBatchFlows::onStarted);
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchProgressChanged, this, &EditBatchFlows::onChanged);
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchFinished, this,
            [this](int, int, const QString& summary, const QStringList&, bool) { onFinished(summary); });
}

void EditBatchFlows::startFileBatchTool(const QString& toolId, const QList<QString>& paths)
{
    if (paths.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_batch_flows", "批量：未勾选文件"));
        return;
    }
    const QPointer<QObject> self(this);
    const std::optional<FileBatchRequest> request =
        FileBatchRequestBuilder::build(page_, paths, toolId, FileBatchRequest().heading);
    if (!self || !request) {
        return;
    }
    QString error;
    if (!presenter_->startBrowseBatch(*request, &error)) {
        emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_batch_flows", "批量处理未能开始") : error);
    }
}

void EditBatchFlows::onStarted(const QString& heading, const QString& stage, const QString& detail, int current,
                               int total)
{
    if (progress_) {
        progress_->deleteLater();
    }
    progress_ = new BatchProgressDialog(page_, heading, true);
    connect(progress_, &BatchProgressDialog::cancelRequested, presenter_,
            &doc::ui::EditWorkspacePresenter::cancelBrowseBatch);
    onChanged(stage, detail, current, total);
    progress_->show();
}

void EditBatchFlows::onChanged(const QString& stage, const QString& detail, int current, int total)
{
    if (!progress_) {
        return;
    }
    progress_->setStage(stage);
    progress_->setDetail(detail);
    progress_->setProgress(current, total);
}

void EditBatchFlows::onFinished(const QString& summary)
{
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
    if (!summary.isEmpty()) {
        emit statusMessage(summary);
    }
}
