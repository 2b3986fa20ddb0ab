#include "quillotool/standins/main_window.h"

#include "doc-domain/config/app_config.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/print/print_service.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QStatusBar>

namespace standin {

MainWindow::MainWindow(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter, QWidget* parent,
                       std::shared_ptr<doc::app::CaptureSessionRepository> repository)
    : QMainWindow(parent)
    , repository_(std::move(repository))
{
    if (!presenter || presenter->parent() || presenter->thread() != thread()) {
        qFatal("MainWindow：工作区 Presenter 所有权或线程不合法");
    }
    setWindowTitle(QStringLiteral("Vellumo"));
    setMinimumSize(900, 480);
    resize(1280, 800);
    editPage_ = new EditPage(std::move(presenter), std::make_unique<PrintService>(), this);
    setCentralWidget(editPage_);
    editPage_->setActive(true);
    connect(editPage_, &EditPage::statusMessage, this, [this](const QString& message) {
        statusBar()->showMessage(message);
    });
    connect(editPage_, &EditPage::folderFileActivated, this, &MainWindow::openExternalPath);
    statusBar();
    restoreGeometry(AppConfig::instance().windowGeometry());
}

MainWindow::~MainWindow() = default;

void MainWindow::openExternalPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        statusBar()->showMessage(
            QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "文件不存在，无法打开"));
        return;
    }
    const QString absolute = info.absoluteFilePath();
    qInfo() << "[MainWindow] 打开文档:" << absolute;
    QString error;
    if (info.isDir()) {
        if (!editPage_->openFolder(absolute, QString(), &error)) {
            statusBar()->showMessage(error);
        }
        return;
    }
    const doc::fileio::SourcePathClassification kind = doc::fileio::classifyDocumentSourcePath(absolute);
    if (!kind.supported) {
        statusBar()->showMessage(
            QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "不支持的文件格式，无法打开"));
        return;
    }
    doc::app::WorkspaceOpenRequest request;
    request.kind = static_cast<int>(kind.kind);
    request.sourcePath = absolute;
    if (!editPage_->openDocument(request, &error)) {
        statusBar()->showMessage(error);
        return;
    }
    AppConfig::instance().addRecentFile(absolute);
}

void MainWindow::openExternalPaths(const QStringList& paths)
{
    QStringList existing;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists() && !existing.contains(info.absoluteFilePath())) {
            existing.append(info.absoluteFilePath());
        }
    }
    if (existing.isEmpty()) {
        return;
    }
    openExternalPath(existing.first());
    if (existing.size() > 1) {
        statusBar()->showMessage(
            QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "一次只能打开一个文档，已打开第一个文件。"));
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    AppConfig::instance().saveWindowGeometry(saveGeometry());
    QMainWindow::closeEvent(event);
}

} // namespace standin
