#pragma once

#include "doc-domain/ids/page_id.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "doc-ui/dialogs/batchprogressdialog.h"
class QWidget;
struct FileBatchRequest;

namespace doc::ui {
class EditWorkspacePresenter;
}

// What a card shows once its work was asked to stop: no cancel button,
// "正在取消...", busy until the work reports its end.
void showCancelling(BatchProgressDialog* card);

// The edit page's batch flows over files ticked in folder-browse mode: a
// batch tool (set up in the batch tool dialog) or an export runs through
// the presenter's batch runner, with the progress card over the page and
// its cancel button wired to the runner.
class EditBatchFlows : public QObject
{
    Q_OBJECT

public:
    EditBatchFlows(doc::ui::EditWorkspacePresenter* presenter, QWidget* page);

    void startFileBatchTool(const QString& toolId, const QList<QString>& paths);
    // Remembers where a batch about to start writes, for its end notice.
    void noteSubmitted(const FileBatchRequest& request);

    BatchProgressDialog* progressDialog() const { return progress_.data(); }

signals:
    void statusMessage(const QString& message);

private:
    void onStarted(const QString& heading, const QString& stage, const QString& detail, int current, int total);
    void onChanged(const QString& stage, const QString& detail, int current, int total);
    void onFinished(int successCount, const QString& summary, const QStringList& outputs);

    doc::ui::EditWorkspacePresenter* presenter_ = nullptr;
    QWidget* page_ = nullptr;
    QPointer<BatchProgressDialog> progress_;
    QString lastOutputFolder_;
};
