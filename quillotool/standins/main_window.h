#pragma once

#include "doc-app/startup/open_request_relay.h"
#include "doc-app/capture/capture_session_repository.h"

#include <QtWidgets/QMainWindow>

#include <memory>

class EditPage;

namespace doc::ui {
class EditWorkspacePresenter;
}

namespace standin {

// Holds the edit page until the real main window with its page stack exists.
class MainWindow : public QMainWindow, public IExternalOpenTarget
{
    Q_OBJECT

public:
    MainWindow(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter, QWidget* parent,
               std::shared_ptr<doc::app::CaptureSessionRepository> repository);
    ~MainWindow() override;

    EditPage* editPage() const { return editPage_; }

public slots:
    void openExternalPath(const QString& path) override;
    void openExternalPaths(const QStringList& paths) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    EditPage* editPage_ = nullptr;
};

} // namespace standin
