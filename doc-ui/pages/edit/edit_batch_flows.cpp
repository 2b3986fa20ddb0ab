#include "doc-ui/pages/edit/edit_batch_flows.h"

#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-imaging/tools/tool_engine_routing.h"
#include "doc-ui/dialogs/batchprogressdialog.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/tools/tool_invocation_builder.h"
#include "doc-ui/tools/tool_registry.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_batch_flows", text);
}

} // namespace

EditBatchFlows::EditBatchFlows(doc::ui::EditWorkspacePresenter* presenter, QWidget* page, FolderChooser chooser)
    : QObject(page)
    , presenter_(presenter)
    , page_(page)
    , chooser_(std::move(chooser))
{
    if (!chooser_) {
        chooser_ = [](QWidget* parent, const QString& caption) {
            return NativeFileDialogHelper::getExistingDirectory(parent, caption, QString());
        };
    }
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchProgressStarted, this, &EditBatchFlows::onStarted);
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchProgressChanged, this, &EditBatchFlows::onChanged);
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchFinished, this,
            [this](int, int, const QString& summary, const QStringList&, bool) { onFinished(summary); });
}

void EditBatchFlows::startPageBatchTool(const QString&, const QList<doc::domain::PageId>&)
{
    emit statusMessage(tr("勾选页面的批量处理尚未接入编辑页"));
}

void EditBatchFlows::startFileBatchTool(const QString& toolId, const QList<QString>& paths)
{
    const doc::ui::UiToolDescriptor* tool = doc::ui::findUiTool(toolId);
    QString error;
    const auto invocation = doc::ui::buildBatchToolInvocation(
        toolId, tool ? tool->icon : toolId, {}, static_cast<int>(doc::domain::ToolScope::FileBatch), &error);
    const auto engine = invocation ? doc::imaging::buildImageEngineRequest(*invocation, &error) : std::nullopt;
    if (!engine) {
        emit statusMessage(tr("无法批量处理：%1").arg(error));
        return;
    }
    const QString folder = chooser_(page_, tr("选择批量处理的输出文件夹"));
    if (folder.isEmpty()) {
        return;
    }
    FileBatchRequest request;
    request.sourceFiles = paths;
    request.toolId = engine->engineId;
    request.toolParameters = engine->params;
    request.outputDirectory = folder;
    if (!presenter_->startBrowseBatch(request, &error)) {
        emit statusMessage(error.isEmpty() ? tr("批量处理未能开始") : error);
    }
}

void EditBatchFlows::requestBatchExport()
{
    emit statusMessage(tr("当前文档的批量导出尚未接入编辑页"));
}

void EditBatchFlows::requestBatchPrint()
{
    emit statusMessage(tr("批量打印尚未接入编辑页"));
}

void EditBatchFlows::showBrowseBatchExportPreview(const QString& formatId, const QList<QString>& paths)
{
    const QString folder = chooser_(page_, tr("选择批量导出的输出文件夹"));
    if (folder.isEmpty()) {
        return;
    }
    FileBatchRequest request;
    request.sourceFiles = paths;
    request.formatId = formatId;
    request.options.insert(QStringLiteral("exportMode"), QStringLiteral("merge"));
    request.outputDirectory = folder;
    QString error;
    if (!presenter_->startBrowseBatch(request, &error)) {
        emit statusMessage(error.isEmpty() ? tr("批量导出未能开始") : error);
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
