/*
 * Shows the path of the opened document in a central label and reports problems in the status bar.
 * Both open slots end in openExternalPath(), which also records the file as recent; window
 * geometry is read from AppConfig at construction and written back on close.
 */
#include "quillotool/standins/main_window.h"

#include "doc-domain/config/app_config.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>

namespace standin {

MainWindow::MainWindow(std::unique_ptr<EditWorkspacePresenter> presenter, QWidget* parent,
                       std::shared_ptr<doc::app::CaptureSessionRepository> repository)
    : QMainWindow(parent)
    , presenter_(std::move(presenter))
    , repository_(std::move(repository))
{
    // The presenter is held by unique_ptr, so a QObject parent would delete it a second time, and
    // one living in another thread could not be used directly from here. qFatal ends the process.
    if (!presenter_ || presenter_->parent() || presenter_->thread() != thread()) {
        qFatal("MainWindow：工作区 Presenter 所有权或线程不合法");
    }
    setWindowTitle(QStringLiteral("Vellumo"));
    setMinimumSize(900, 480);
    resize(1280, 800);
    documentLabel_ = new QLabel(this);
    documentLabel_->setAlignment(Qt::AlignCenter);
    setCentralWidget(documentLabel_);
    statusBar();
    // Comes after resize() so that a saved geometry wins over the default size.
    restoreGeometry(AppConfig::instance().windowGeometry());
}

MainWindow::~MainWindow() = default;

void MainWindow::openExternalPath(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        statusBar()->showMessage(
            QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "文件不存在，无法打开"));
        return;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    qInfo() << "[MainWindow] 打开文档:" << absolute;
    documentLabel_->setText(QDir::toNativeSeparators(absolute));
    AppConfig::instance().addRecentFile(absolute);
}

// Missing files and repeats of one absolute path are dropped first. Given a, a missing file, a
// again and b, the list becomes a, b: a is opened and the notice appears. If nothing is left, the
// call does nothing.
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
    // Shown after the open, so this notice replaces any message openExternalPath() has just set.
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
