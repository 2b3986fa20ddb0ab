#include "quillotool/standins/main_window.h"

#include "doc-app/classification/document_source_classifier.h"
#include "doc-domain/config/app_config.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/welcomepage.h"
#include "doc-ui/shell/apptheme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QCloseEvent>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>

namespace standin {

MainWindow::MainWindow(std::unique_ptr<EditWorkspacePresenter> presenter, QWidget* parent,
                       std::shared_ptr<CaptureSessionRepository> repository)
    : QMainWindow(parent)
    , presenter_(std::move(presenter))
    , repository_(std::move(repository))
{
    if (!presenter_ || presenter_->parent() || presenter_->thread() != thread()) {
        qFatal("MainWindow：工作区 Presenter 所有权或线程不合法");
    }
    setWindowTitle(QStringLiteral("Vellumo"));
    setMinimumSize(900, 480);
    resize(1280, 800);
    // The real welcome page; an opened document shows as its path until
    // the edit page exists.
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);
    welcomePage_ = new WelcomePage(stack_);
    documentLabel_ = new QLabel(stack_);
    documentLabel_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(welcomePage_);
    stack_->addWidget(documentLabel_);
    connect(welcomePage_, &WelcomePage::openFileRequested, this, &MainWindow::openFile);
    connect(welcomePage_, &WelcomePage::openFolderRequested, this, &MainWindow::openFolder);
    connect(welcomePage_, &WelcomePage::openDroppedPathsRequested, this, &MainWindow::openExternalPaths);
    const auto notYet = [this] {
        statusBar()->showMessage(
            QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "此版本尚未提供设备采集"));
    };
    connect(welcomePage_, &WelcomePage::cameraCaptureRequested, this, notYet);
    connect(welcomePage_, &WelcomePage::scannerCaptureRequested, this, notYet);
    AppTheme::installApplicationStyle();
    qApp->setStyleSheet(AppTheme::applicationStyleSheet());
    statusBar()->showMessage(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "就绪"));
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
    stack_->setCurrentWidget(documentLabel_);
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

void MainWindow::openFile()
{
    const QString path = NativeFileDialogHelper::getOpenFileName(
        this, QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "打开文件"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), doc::app::openFileDialogFilter());
    if (!path.isEmpty()) {
        openExternalPath(path);
    }
}

void MainWindow::openFolder()
{
    const QString folder = NativeFileDialogHelper::getExistingDirectory(
        this, QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "打开文件夹"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!folder.isEmpty()) {
        openExternalPath(folder);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    AppConfig::instance().saveWindowGeometry(saveGeometry());
    QMainWindow::closeEvent(event);
}

} // namespace standin
