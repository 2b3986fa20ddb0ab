/*
 * Builds the main window around a stack of four pages and connects their signals to the window's
 * own slots. Leaving the document is a two-step exchange: a request is parked in a pending field,
 * the editor is asked through requestSafeLeave(), and its answer arrives in onSafeLeaveApproved()
 * or onSafeLeaveRejected(), which take the parked request out and act on it. Closing follows the
 * same path, with closeInProgress blocking repeated questions and closeApproved letting the final
 * close event through.
 */
#include "doc-ui/shell/mainwindow.h"

#include "doc-app/capture/capture_session_repository.h"
#include "doc-domain/config/app_config.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/pages/welcomepage.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/shell/apptheme.h"
#include "doc-ui/shell/windowchrome.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/responsive.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/pages/capture/scannercapturepage.h"
#include "doc-ui/widgets/imagecomparewindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>

MainWindow::MainWindow(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter, QWidget* parent,
                       std::shared_ptr<doc::app::CaptureSessionRepository> repository)
    : QMainWindow(parent)
{
    // The presenter is owned through a unique_ptr, so it may not also have a QObject parent that
    // would delete it, and it must live in this window's thread. qFatal() ends the program if
    // either rule is broken.
    if (!presenter || presenter->parent() || presenter->thread() != thread()) {
        qFatal("MainWindow：工作区 Presenter 所有权或线程不合法");
    }
    // Set before the window is first shown, because changing window flags on a visible widget
    // hides it.
    if constexpr (useCustomWindowChrome) {
        setWindowFlag(Qt::FramelessWindowHint);
        new WindowChromeController(this);
    }
    // The pages come first: connectPages() connects to page objects that setupPages() creates.
    setupPages(std::move(presenter), std::move(repository));
    setupMenus();
    connectPages();
    // The proxy is installed before the sheet is set, so on the first call it wraps the style in
    // use before this sheet is applied.
    AppTheme::installApplicationStyle();
    qApp->setStyleSheet(AppTheme::applicationStyleSheet());

    setMinimumSize(900, 480);
    resize(1280, 800);
    // The size set above is the default for a first start and remains in force when nothing is
    // stored or restoreGeometry() cannot use the data.
    const QByteArray stored = AppConfig::instance().windowGeometry();
    if (!stored.isEmpty()) {
        restoreGeometry(stored);
    }
    // A geometry stored on a monitor that is gone, or larger than this
    // screen, is pulled back onto the screen that shows most of it.
    if (!isMaximized() && !isFullScreen()) {
        const QRect area = doc::ui::responsive::availableScreenGeometry(geometry());
        if (area.isValid()) {
            setGeometry(doc::ui::responsive::fitRectIntoArea(geometry(), area, minimumSizeHint()));
        }
    }
    setWindowTitle(QStringLiteral("Vellumo"));
}

MainWindow::~MainWindow() = default;

MainWindow::PageId MainWindow::currentPage() const
{
    // Relies on each PageId value being equal to the page's index in the stack; showPage() makes
    // the same assumption in the other direction.
    return static_cast<PageId>(stack->currentIndex());
}

void MainWindow::showPage(PageId page)
{
    stack->setCurrentIndex(page);
}

void MainWindow::setupPages(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter,
                            std::shared_ptr<doc::app::CaptureSessionRepository> repository)
{
    // Stored first because both capture pages below are given this same shared repository; after
    // the move the parameter is empty.
    captureSessions = std::move(repository);
    stack = new QStackedWidget(this);
    setCentralWidget(stack);
    welcomePage = new WelcomePage(this);
    auto print = std::make_unique<PrintService>();
    editPage = new EditPage(std::move(presenter), std::move(print), this);
    scannerCapturePage = new ScannerCapturePage(this, captureSessions);
    cameraCapturePage = new CameraCapturePage(this, captureSessions);
    // The order of these calls fixes the stack indexes and must match the PageId values. A page
    // inserted in the middle without changing the enum would make showPage() open the wrong one.
    stack->addWidget(welcomePage);
    stack->addWidget(editPage);
    stack->addWidget(scannerCapturePage);
    stack->addWidget(cameraCapturePage);
    stack->setCurrentIndex(WelcomePageId);

    statusBar()->showMessage(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "就绪"));
    auto* compare = new QPushButton(QCoreApplication::translate("ImageCompareWindow", "同屏对比"), this);
    compare->setObjectName(QStringLiteral("openImageComparison"));
    // Without focus, a click on the button does not take the keyboard away from the page being
    // worked on.
    compare->setFocusPolicy(Qt::NoFocus);
    // A permanent widget stays visible while showMessage() displays text; an ordinary status bar
    // widget would be hidden by it.
    statusBar()->addPermanentWidget(compare, 0);
    connect(compare, &QPushButton::clicked, this, &MainWindow::openImageComparison);
}

void MainWindow::setupMenus()
{
    // Wraps an EditPage method in a slot that checks the current page when it is triggered, not
    // when the menu is built. On other pages the action silently does nothing.
    const auto onEditPage = [this](auto action) {
        return [this, action] {
            if (stack->currentWidget() == editPage) {
                (editPage->*action)();
            }
        };
    };
    // Print and export need a document in the editor; elsewhere say so.
    const auto onEditPageOrExplain = [this](auto action, const char* title) {
        // The title is kept as a bare pointer, so it must outlive the action; string literals do.
        // QT_TRANSLATE_NOOP only marks the text for extraction, and the translation itself happens
        // when the dialog is opened.
        return [this, action, title] {
            if (stack->currentWidget() == editPage) {
                (editPage->*action)();
                return;
            }
            auto* dialog = new OverlayDialog(this);
            dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", title));
            dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "请先打开文档并进入编辑界面。"));
            dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "确定"), QStringLiteral("ok"), true);
            dialog->exec();
        };
    };

    QMenu* file = menuBar()->addMenu(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "文件(&F)"));
    file->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "打开文件(&O)…"), QKeySequence::Open, this, &MainWindow::openFile);
    file->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "打开文件夹(&D)…"), QKeySequence(QStringLiteral("Ctrl+Shift+O")), this,
                    &MainWindow::openFolder);
    file->addSeparator();
    file->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "保存(&S)"), QKeySequence::Save, this, onEditPage(&EditPage::saveDocument));
    file->addSeparator();
    file->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "打印(&P)…"), QKeySequence::Print, this,
                    onEditPageOrExplain(&EditPage::requestPrint, QT_TRANSLATE_NOOP("Quillo::doc-ui/shell/mainwindow", "打印")));
    file->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "导出(&E)…"), QKeySequence(QStringLiteral("Ctrl+Shift+E")), this,
                    onEditPageOrExplain(&EditPage::requestExport, QT_TRANSLATE_NOOP("Quillo::doc-ui/shell/mainwindow", "导出")));
    file->addSeparator();
    // Goes through closeEvent(), so quitting from here asks the same questions as closing the
    // window.
    file->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "退出(&Q)"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "编辑(&E)"));
    edit->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "撤回(&U)"), QKeySequence::Undo, this, onEditPage(&EditPage::requestUndo));
    edit->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "恢复(&R)"), QKeySequence::Redo, this, onEditPage(&EditPage::requestRedo));

    QMenu* view = menuBar()->addMenu(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "视图(&V)"));
    view->addAction(QCoreApplication::translate("ImageCompareWindow", "同屏对比"), this,
                    &MainWindow::openImageComparison);
    view->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "扫描仪采集"), this, &MainWindow::enterScannerCapture);
    view->addAction(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "高拍仪采集"), this, &MainWindow::enterCameraCapture);
    // The bar stays hidden, and a hidden bar's actions take no shortcuts;
    // held by the window as well, Ctrl+O, Ctrl+S and the rest keep working.
    for (QMenu* menu : {file, edit, view}) {
        // These are the same action objects as in the menus, not copies, so a change to an
        // action's text, shortcut or enabled state holds for both.
        addActions(menu->actions());
    }
    menuBar()->setVisible(false);
}

void MainWindow::connectPages()
{
    connect(welcomePage, &WelcomePage::openFileRequested, this, &MainWindow::openFile);
    connect(welcomePage, &WelcomePage::openFolderRequested, this, &MainWindow::openFolder);
    connect(welcomePage, &WelcomePage::openDroppedPathsRequested, this, &MainWindow::openExternalPaths);
    connect(welcomePage, &WelcomePage::cameraCaptureRequested, this, &MainWindow::enterCameraCapture);
    connect(welcomePage, &WelcomePage::scannerCaptureRequested, this, &MainWindow::enterScannerCapture);

    connect(editPage, &EditPage::backRequested, this, &MainWindow::openFile);
    connect(editPage, &EditPage::openAnotherFileRequested, this, &MainWindow::openFile);
    connect(editPage, &EditPage::openAnotherFolderRequested, this, &MainWindow::openFolder);
    connect(editPage, &EditPage::folderFileActivated, this,
            [this](const QString& path) { requestOpenPath(path, false); });
    connect(editPage, &EditPage::scannerCaptureRequested, this, &MainWindow::enterScannerCapture);
    connect(editPage, &EditPage::cameraCaptureRequested, this, &MainWindow::enterCameraCapture);
    // Scan and camera inserts share one method; the flag tells it which kind of capture to begin.
    connect(editPage, &EditPage::insertScanRequested, this,
            [this](const doc::ui::WorkspaceInsertAnchor& anchor) { beginCaptureInsert(anchor, false); });
    connect(editPage, &EditPage::insertCameraRequested, this,
            [this](const doc::ui::WorkspaceInsertAnchor& anchor) { beginCaptureInsert(anchor, true); });
    connect(editPage, &EditPage::safeLeaveApproved, this, &MainWindow::onSafeLeaveApproved);
    connect(editPage, &EditPage::safeLeaveRejected, this, &MainWindow::onSafeLeaveRejected);
    connect(editPage, &EditPage::statusMessage, this, &MainWindow::updateStatusBar);

    const auto showEditor = [this] {
        showPage(EditPageId);
        editPage->setActive(true);
    };
    // Both capture pages hand their sessions over the same way; only the
    // clear request says which page asked.
    const auto connectCapture = [this, showEditor](auto* page, bool camera) {
        using Page = std::remove_pointer_t<decltype(page)>;
        // The lambda is generic, so the two page classes need no common base, but both must
        // declare these signals under the same names or the code does not compile. The pointer is
        // stripped from the deduced type because &Page::signal needs the class itself.
        connect(page, &Page::editRequested, this, showEditor);
        connect(page, &Page::openCapturedSessionRequested, this, &MainWindow::onOpenCapturedSessionRequested);
        connect(page, &Page::insertCapturedSessionRequested, this, &MainWindow::onInsertCapturedSessionRequested);
        connect(page, &Page::captureSessionUpdated, this, &MainWindow::onCaptureSessionUpdated);
        connect(page, &Page::clearCaptureSessionRequested, this,
                [this, camera](const doc::app::CaptureSessionToken& token) { requestClearCaptureSession(token, camera); });
        connect(page, &Page::statusMessage, this, &MainWindow::updateStatusBar);
    };
    connectCapture(scannerCapturePage, false);
    connect(scannerCapturePage, &ScannerCapturePage::backRequested, this, &MainWindow::returnFromCapture);
    connect(scannerCapturePage, &ScannerCapturePage::cameraCaptureRequested, this, &MainWindow::enterCameraCapture);
    connectCapture(cameraCapturePage, true);
    connect(cameraCapturePage, &CameraCapturePage::scannerCaptureRequested, this, &MainWindow::enterScannerCapture);
}

void MainWindow::updateStatusBar(const QString& info)
{
    statusBar()->showMessage(info);
}

void MainWindow::openImageComparison()
{
    // One comparison window is reused while it is open. Closing it deletes it, so compareWindow
    // must then read as null, as a QPointer does; a plain pointer would leave this test looking at
    // a destroyed window.
    if (!compareWindow) {
        compareWindow = new ImageCompareWindow(this);
        compareWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    compareWindow->show();
    // Needed when the window is already open but lies behind others, where show() alone changes
    // nothing.
    compareWindow->raise();
    compareWindow->activateWindow();
}

void MainWindow::backToWelcome()
{
    // Only asks; the page changes in onSafeLeaveApproved() once the editor agrees.
    editPage->requestSafeLeave(doc::app::EditLeaveAction::BackToWelcome);
}

// Carries out the step that was waiting for the editor's consent. Parked requests for opening are
// removed before they run, so a second approval cannot start them again.
void MainWindow::onSafeLeaveApproved(doc::app::EditLeaveAction action)
{
    using Action = doc::app::EditLeaveAction;
    switch (action) {
    case Action::BackToWelcome:
        showPage(WelcomePageId);
        return;
    case Action::OpenFile:
        // A capture session replacing the document leaves the same way as a file.
        if (pendingCaptureOpen) {
            // The exchange empties the field before the session is opened, and the request is held
            // by value because the optional it comes from is a temporary.
            const PendingCaptureOpen request = *std::exchange(pendingCaptureOpen, std::nullopt);
            openCaptureSessionInEditor(request.token.sessionId, request.initialPageId);
            return;
        }
        // With no capture waiting, opening a file is handled like opening a folder.
        [[fallthrough]];
    case Action::OpenFolder: {
        // The request is taken out before its action is compared, so a mismatch discards it too:
        // if a folder is waiting and the approval is for a file, nothing opens, the document stays
        // and the status bar says so.
        std::optional<PendingOpenRequest> request = std::exchange(pendingOpen, std::nullopt);
        if (request && request->action == action) {
            runPendingOpen(*request);
        } else {
            updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "安全离开结果与待打开来源不匹配，已保留当前文档"));
        }
        return;
    }
    case Action::ClearCaptureSession:
        if (pendingCaptureClear) {
            finishPendingCaptureClear();
        } else {
            updateStatusBar(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "清空批准结果没有对应的采集会话，已忽略"));
        }
        return;
    case Action::ExitApplication:
        // Both flags must be set before the queued close runs: closeApproved is what makes
        // closeEvent() accept it instead of asking again.
        closeInProgress = false;
        closeApproved = true;
        // The approval often arrives inside the close event that asked for
        // it, where a nested close() is ignored; close from the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    default:
        return;
    }
}

// Withdraws whatever was waiting for the refused action, so a later approval cannot carry out an
// old request.
void MainWindow::onSafeLeaveRejected(doc::app::EditLeaveAction action)
{
    using Action = doc::app::EditLeaveAction;
    if (action == Action::ExitApplication) {
        closeInProgress = false;
    }
    // A refused capture hand-over or clear goes back to the capture page it came from.
    std::optional<PageId> returnPage;
    if (action == Action::OpenFile && pendingCaptureOpen) {
        const PendingCaptureOpen request = *std::exchange(pendingCaptureOpen, std::nullopt);
        // A negative returnPage means there is no page to go back to, and the editor stays in
        // front.
        if (request.returnPage >= 0) {
            returnPage = static_cast<PageId>(request.returnPage);
        }
    }
    // An ordinary open request for the same action takes precedence over the capture hand-over. If
    // both wait on OpenFile, both are dropped and the return page is cleared, so the user stays in
    // the editor.
    if (pendingOpen && pendingOpen->action == action) {
        pendingOpen.reset();
        returnPage.reset();
    }
    if (action == Action::ClearCaptureSession && pendingCaptureClear) {
        const PendingCaptureClear request = *std::exchange(pendingCaptureClear, std::nullopt);
        returnPage = static_cast<PageId>(request.returnPage);
        tellCaptureCleared(request.fromCamera, request.token.sessionId);
    }
    // The page is switched only if the editor is still showing; a user who has already moved
    // elsewhere is not pulled back.
    if (returnPage && currentPage() == EditPageId) {
        showPage(*returnPage);
    }
}

// Runs at least twice for a successful exit. The first event is ignored and starts the questions;
// after approval a queued close() brings a second event, which is accepted.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closeApproved) {
        // Geometry is written only on an approved close, while the window still has its final size
        // and position.
        AppConfig::instance().saveWindowGeometry(saveGeometry());
        event->accept();
        // Quitting explicitly means the program's end does not depend on this being the last open
        // window.
        QCoreApplication::quit();
        return;
    }
    event->ignore();
    // A further click on close while an answer is outstanding stops here, so a second dialog is
    // not stacked on the first.
    if (closeInProgress) {
        return;
    }
    closeInProgress = true;
    // With unsaved changes the request goes straight to the editor and confirmClose() is skipped,
    // which spares the user an additional general question.
    if (editPage->hasUnsavedChanges()) {
        editPage->requestSafeLeave(doc::app::EditLeaveAction::ExitApplication);
        return;
    }
    confirmClose();
}

void MainWindow::confirmClose()
{
    auto* dialog = new OverlayDialog(this);
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "确认退出"));
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "确定要退出软件吗？"));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "取消"), QStringLiteral("cancel"), true);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "退出"), QStringLiteral("quit"), false);
    // exec() runs a nested event loop in which this window may be destroyed. The guarded pointer
    // becomes null in that case, and no member may be touched afterwards.
    const QPointer<MainWindow> self(this);
    const QString answer = dialog->exec();
    if (!self) {
        return;
    }
    // Only the id "quit" continues; any other result counts as a cancel.
    if (answer == QLatin1String("quit")) {
        // closeInProgress stays true here until the editor's approval or rejection clears it.
        editPage->requestSafeLeave(doc::app::EditLeaveAction::ExitApplication);
    } else {
        // Without this reset closeEvent() would ignore each later attempt to close the window.
        closeInProgress = false;
    }
}
