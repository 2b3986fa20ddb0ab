/*
 * Declares the main window, which takes sole ownership of its presenter, shares the capture
 * repository and receives paths to open through IExternalOpenTarget.
 */
#pragma once

#include "doc-app/startup/open_request_relay.h"
#include "doc-app/capture/capture_session_repository.h"
#include "quillotool/standins/edit_workspace_presenter.h"

#include <QtWidgets/QMainWindow>

class QLabel;

namespace standin {

class MainWindow : public QMainWindow, public IExternalOpenTarget
{
    Q_OBJECT

public:
    MainWindow(std::unique_ptr<EditWorkspacePresenter> presenter, QWidget* parent,
               std::shared_ptr<doc::app::CaptureSessionRepository> repository);
    ~MainWindow() override;

public slots:
    void openExternalPath(const QString& path) override;
    void openExternalPaths(const QStringList& paths) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Destroyed before the QMainWindow base, so it is gone by the time the child widgets are
    // deleted.
    std::unique_ptr<EditWorkspacePresenter> presenter_;
    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    // Owned by the window through Qt's parent link, not by this pointer.
    QLabel* documentLabel_ = nullptr;
};

} // namespace standin
