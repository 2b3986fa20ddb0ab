/*
 * Runs a batch tool over ticked files and shows its course on the edit page. A request is built in
 * a dialog and given to the presenter, whose started, changed and finished signals then drive one
 * progress card and a closing notice. The output folder noted at submission is kept until the end,
 * where it decides whether the notice offers to open it. Dialogs run their own event loop, so the
 * object may be gone when one returns and is checked through a QPointer.
 */
#include "doc-ui/pages/edit/edit_batch_flows.h"

#include "doc-app/batch/file_batch_coordinator.h"
#include "doc-ui/dialogs/filebatchrequestbuilder.h"
#include "doc-ui/dialogs/batchprogressdialog.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/shell/revealinfilemanager.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

// The page is the QObject parent, so this object and its connections go with it. The presenter is
// only borrowed.
EditBatchFlows::EditBatchFlows(doc::ui::EditWorkspacePresenter* presenter, QWidget* page)
    : QObject(page)
    , presenter_(presenter)
    , page_(page)
{
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchProgressStarted, this, &EditBatchFlows::onStarted);
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchProgressChanged, this, &EditBatchFlows::onChanged);
    connect(presenter_, &doc::ui::EditWorkspacePresenter::browseBatchFinished, this,
            [this](int successCount, int, const QString& summary, const QStringList& outputs, bool) {
                onFinished(successCount, summary, outputs);
            });
}

// Each early exit leaves the presenter untouched. A dialog that yields no request ends silently,
// while an empty selection or a refused start is reported through statusMessage.
void EditBatchFlows::startFileBatchTool(const QString& toolId, const QList<QString>& paths)
{
    if (paths.isEmpty()) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_batch_flows", "批量：未勾选文件"));
        return;
    }
    // Taken before a dialog opens: closing the page during exec() or build() deletes this object
    // as its child, and touching a member or emitting afterwards would then be use after free.
    const QPointer<QObject> self(this);
    if (toolId == QLatin1String("batch-blank-detect")) {
        // Blank pages are found among an open document's pages and deleted
        // there, undoably; run over files, the tool would only rewrite
        // every ticked file as it is.
        const QString message = QCoreApplication::translate(
            "Quillo::doc-ui/pages/edit/editpage_batch_flow",
            "空白页检测需要在已打开的文档页面中执行。请先双击打开文件，再勾选页面检测。");
        auto* notice = new OverlayDialog(page_);
        notice->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "检测空白页"));
        notice->setMessage(message);
        notice->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "确定"),
                          QStringLiteral("ok"), true);
        notice->exec();
        if (self) {
            emit statusMessage(message);
        }
        return;
    }
    const std::optional<FileBatchRequest> request =
        FileBatchRequestBuilder::build(page_, paths, toolId, FileBatchRequest().heading);
    if (!self || !request) {
        return;
    }
    QString error;
    // Noted before the start, so the folder is already in place should the batch finish before
    // startBrowseBatch returns. A refused start clears it, otherwise a later notice could offer
    // the wrong folder.
    noteSubmitted(*request);
    if (!presenter_->startBrowseBatch(*request, &error)) {
        lastOutputFolder_.clear();
        emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_batch_flows", "批量处理未能开始") : error);
    }
}

void EditBatchFlows::noteSubmitted(const FileBatchRequest& request)
{
    // Results written into a folder can be shown there; sources replaced in
    // place have no folder of their own.
    lastOutputFolder_ = request.outputMode == 1 ? request.outputDirectory : QString();
}

void EditBatchFlows::onStarted(const QString& heading, const QString& stage, const QString& detail, int current,
                               int total)
{
    // A card left from an earlier run is dropped first, as progress_ can hold only one.
    // deleteLater leaves the old card alive until control is back in the event loop, in case one
    // of its own signals is still being handled.
    if (progress_) {
        progress_->deleteLater();
    }
    progress_ = new BatchProgressDialog(page_, heading, true);
    // The one card of the page: its cancel stops a file batch and an export
    // alike, whichever runs.
    connect(progress_, &BatchProgressDialog::cancelRequested, this, [this] {
        // Both cancels are sent because the card does not know which kind of work it stands for.
        presenter_->cancelBrowseBatch();
        presenter_->handleRequest(doc::ui::CancelExportRequest{});
        // Cancelling may run other handlers, and progress_ turns null once the card is destroyed;
        // showCancelling dereferences its argument without a check.
        if (progress_) {
            showCancelling(progress_);
        }
    });
    // Fills in the first stage and counts before the card is shown, so it does not appear blank.
    onChanged(stage, detail, current, total);
    progress_->raise();
    progress_->show();
}

void showCancelling(BatchProgressDialog* card)
{
    card->setCancelVisible(false);
    card->setStage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "正在取消..."));
    card->setDetail(QString());
    card->setIndeterminate(true);
}

void EditBatchFlows::onChanged(const QString& stage, const QString& detail, int current, int total)
{
    // Progress can be reported with no card present, for instance after it was destroyed; the
    // update is then dropped.
    if (!progress_) {
        return;
    }
    progress_->setStage(stage);
    progress_->setDetail(detail);
    progress_->setProgress(current, total);
}

void EditBatchFlows::onFinished(int successCount, const QString& summary, const QStringList& outputs)
{
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
    // Copied and cleared before the notice opens, since its event loop could let another batch
    // start and note its own folder.
    const QString folder = lastOutputFolder_;
    lastOutputFolder_.clear();
    const bool folderExists = !folder.isEmpty() && QFileInfo(folder).isDir();
    // Opening is offered only if something succeeded and there is a place to show. Three files
    // written to an existing folder qualify through the folder; three replaced in place do not, as
    // their folder is empty; a single output qualifies by existing itself, even without a folder.
    const bool openable = successCount > 0
        && (outputs.size() == 1 ? QFileInfo::exists(outputs.first()) || folderExists : folderExists);
    emit statusMessage(summary);
    const QPointer<QObject> self(this);
    auto* notice = new OverlayDialog(page_);
    notice->setTitle(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "批量处理"));
    notice->setMessage(summary);
    if (openable) {
        notice->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "打开文件夹"),
                          QStringLiteral("open"), true);
    }
    // Passes true for the confirm button only when the open button is absent, so exactly one
    // button gets it.
    notice->addButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "确定"),
                      QStringLiteral("ok"), !openable);
    const QString answer = notice->exec();
    if (!self || answer != QLatin1String("open")) {
        return;
    }
    // Looks at the file again because it may have been moved or deleted while the notice was open;
    // the folder is then shown instead.
    const QString shown = outputs.size() == 1 && QFileInfo::exists(outputs.first()) ? outputs.first() : folder;
    if (!revealInFileManager(shown)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                       "无法打开文件夹，请手动前往导出目录查看。"));
    }
}
