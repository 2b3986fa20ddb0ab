/*
 * Drives the main window through its public calls, the signals of its pages, menu actions and key
 * presses, then checks the current page, the status text, the recent list and the presenter's
 * state. The fixture supplies the window, scripted file dialogs and helpers that open or change a
 * document. Questions appear as overlays that hold up the call raising them, so the answer is
 * scheduled before that call. Opening, saving and the editor's verdict on leaving can finish
 * later, so tests wait on state or on a signal spy. The recent list and the stored geometry sit in
 * the AppConfig singleton, which the fixture empties before each test.
 */
#include "doc-domain/config/app_config.h"
#include "doc-ui/pages/welcomepage.h"
#include "doc-ui/tests/mainwindow_test_support.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/pages/capture/scannercapturepage.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/imagecomparewindow.h"

#include <QAction>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using facade_test::waitFor;
using mainwindow_test::MainWindowTest;

TEST_F(MainWindowTest, StartsOnTheWelcomePageWithAHiddenMenuOfEveryCommand)
{
    EXPECT_EQ(window->currentPage(), MainWindow::WelcomePageId);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellumo"));
    EXPECT_EQ(status(), QStringLiteral("就绪"));
    // SetUp has already shown the window, so false here means that the bar itself is hidden and
    // not merely that its parent is not up yet.
    EXPECT_FALSE(window->menuBar()->isVisible());
    QStringList texts;
    // Walks one level down: an entry of the bar stands for a menu, and the commands are the
    // entries inside it. Separators are actions too, so they are skipped to keep the count of 11
    // to real commands.
    for (QAction* menu : window->menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (!action->isSeparator()) {
                texts.append(action->text());
            }
        }
    }
    EXPECT_EQ(texts.size(), 11) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("打开文件(&O)…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("高拍仪采集")));
}

TEST_F(MainWindowTest, ExternalPathsOpenTheFirstExistingDocumentOnce)
{
    // Two pages, so the page count checked below also tells this file from the one-picture image.
    const QString pdf = pdfOfPages(2);
    const QString image = writeImage(QStringLiteral("page.png"));

    // Nothing that exists: nothing happens at all.
    window->openExternalPaths({dir.filePath(QStringLiteral("gone.pdf"))});
    EXPECT_EQ(window->currentPage(), MainWindow::WelcomePageId);
    EXPECT_EQ(status(), QStringLiteral("就绪"));

    // The missing path is skipped and the repeated pdf adds nothing new, which leaves two
    // different files, pdf and image. The first one opens and the status bar says that the other
    // was passed over.
    window->openExternalPaths({dir.filePath(QStringLiteral("gone.pdf")), pdf, pdf, image});
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
    EXPECT_EQ(status(), QStringLiteral("一次只能打开一个文档，已打开第一个文件。"));
    ASSERT_TRUE(showsDocument(pdf));
    EXPECT_EQ(activePresenter()->state().pages.size(), 2);
    // The list holds just the pdf: neither the missing path nor the file that was passed over is
    // remembered.
    EXPECT_EQ(AppConfig::instance().recentFiles(), QStringList{pdf});

    // A dropped pair counts once, and a clean document is replaced without a prompt.
    window->welcome()->openDroppedPathsRequested({image, image});
    ASSERT_TRUE(showsDocument(image));
    // Newest first: the image moves ahead of the pdf opened earlier.
    EXPECT_EQ(AppConfig::instance().recentFiles(), (QStringList{image, pdf}));
}

TEST_F(MainWindowTest, RelativePathsAreOpenedAndRememberedAbsolute)
{
    const QString image = writeImage(QStringLiteral("relative.png"));
    const QString previous = QDir::currentPath();
    // The current directory belongs to the whole process, so it is put back straight after the
    // call and before the load is waited for. The relative name must therefore be resolved inside
    // the call; resolved later, it would be looked up in the wrong directory.
    QDir::setCurrent(dir.path());
    window->openExternalPath(QStringLiteral("relative.png"));
    QDir::setCurrent(previous);
    ASSERT_TRUE(showsDocument(image));
    // A relative entry in the list would point elsewhere once the program starts from another
    // directory.
    EXPECT_EQ(AppConfig::instance().recentFiles(), QStringList{QFileInfo(image).absoluteFilePath()});
}

TEST_F(MainWindowTest, UnsavedChangesAskBeforeAnotherFileReplacesThem)
{
    const QString first = openChanged(QStringLiteral("first.png"));
    // A picture of its own size; it must exist, because a missing path is turned down before any
    // question is asked.
    const QString second = writeImage(QStringLiteral("second.png"), 90, 120);

    // Cancel keeps the document and forgets the request, so the next one asks again.
    QSignalSpy rejected(window->edit(), &EditPage::safeLeaveRejected);
    QStringList seen;
    // Has to come before the request: requestOpenPath returns after the overlay is answered, so an
    // answer scheduled later would come too late.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("cancel"), &seen);
    // True says that the request was taken up, not that the file was opened; here the user cancels
    // and the call still returns true.
    EXPECT_TRUE(window->requestOpenPath(second, false));
    EXPECT_TRUE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("打开新文件会替换当前文档")))
        << seen.join(QLatin1Char('|')).toStdString();
    // The editor reports its decision by signal, possibly after the request has returned.
    // Scheduling the next answer before this arrives could mix up the two rounds.
    ASSERT_TRUE(waitFor([&] { return rejected.size() == 1; }, 5000));
    // QFileInfo compares the files that the paths lead to, so two spellings of one path count as
    // equal.
    EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(first));

    // The overlay comes up again because the cancelled request left nothing behind; this time the
    // changes are given up and the second file loads.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("discard"));
    EXPECT_TRUE(window->requestOpenPath(second, false));
    ASSERT_TRUE(showsDocument(second));
    EXPECT_FALSE(window->edit()->hasUnsavedChanges());
}

// Going to a capture page while the editor is still deciding drops the
// request: the late approval finds nothing to open and says so.
TEST_F(MainWindowTest, AnOpenDroppedByCaptureIsNotRunByTheLateApproval)
{
    const QString first = openChanged(QStringLiteral("kept.png"));
    const QString second = writeImage(QStringLiteral("dropped.png"), 90, 120);

    // Both spies are attached before the request, since a signal emitted before a spy exists is
    // lost to it.
    QSignalSpy approved(window->edit(), &EditPage::safeLeaveApproved);
    // The scanner page's own device search may write the status bar after
    // the approval, so every message shown is kept rather than the last one.
    QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
    shell_test::answerOverlayLater(window.get(), QStringLiteral("discard"));
    EXPECT_TRUE(window->requestOpenPath(second, false));
    // Called directly after the request, before the test waits for the approval. The order is the
    // point of the test: the pending path must be gone by the time the approval is handled.
    window->enterScannerCapture();
    ASSERT_TRUE(waitFor([&] { return approved.size() == 1; }, 5000));
    QStringList shown;
    // The list is rebuilt on each poll because the spy keeps growing while events are processed.
    // The first argument of messageChanged is the text, and an emptied status bar adds an empty
    // string.
    EXPECT_TRUE(waitFor([&] {
        shown.clear();
        for (const QList<QVariant>& message : messages) {
            shown.append(message.value(0).toString());
        }
        return shown.contains(QStringLiteral("安全离开结果与待打开来源不匹配，已保留当前文档"));
    }, 2000)) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->currentPage(), MainWindow::ScannerCapturePageId);
    // The user chose to discard, yet the document stays: with no file left to open, there is
    // nothing to replace it with.
    EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(first));
}

TEST_F(MainWindowTest, RecentEntriesThatCannotOpenAreDropped)
{
    // One entry exists but has a type the program can't open, the other has no file behind it.
    // They are refused with different messages, and both have to leave the list.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a document");
    file.close();
    const QString gone = dir.filePath(QStringLiteral("gone.pdf"));
    AppConfig::instance().addRecentFile(gone);
    AppConfig::instance().addRecentFile(text);

    window->openRecentPath(text);
    EXPECT_EQ(status(), QStringLiteral("当前文件类型不受支持，未修改现有文档"));
    window->openRecentPath(gone);
    EXPECT_EQ(status(), QStringLiteral("最近打开项不存在，已移除记录"));
    EXPECT_TRUE(AppConfig::instance().recentFiles().isEmpty());
    EXPECT_EQ(window->currentPage(), MainWindow::WelcomePageId);

    // A missing path typed elsewhere is reported, the list is left alone.
    AppConfig::instance().addRecentFile(gone);
    // False, unlike the cancelled request in the test of unsaved changes: a missing file is
    // refused at once, before any question.
    EXPECT_FALSE(window->requestOpenPath(gone, false));
    EXPECT_EQ(status(), QStringLiteral("文件不存在，无法打开"));
    EXPECT_EQ(AppConfig::instance().recentFiles(), QStringList{gone});
}

TEST_F(MainWindowTest, DialogsOfTheWelcomePageOpenFilesAndFolders)
{
    const QString image = writeImage(QStringLiteral("chosen.png"));
    // The scripted backend hands out this list when the open dialog is asked for, so no native
    // dialog appears.
    dialogs->files = {image};
    window->welcome()->openFileRequested();
    EXPECT_EQ(dialogs->captions.last(), QStringLiteral("打开文件"));
    ASSERT_TRUE(showsDocument(image));

    dialogs->folder = dir.path();
    window->openFolder();
    EXPECT_EQ(dialogs->captions.last(), QStringLiteral("打开文件夹"));
    // The folder itself goes to the head of the recent list, ahead of the image opened before it.
    // The entry may be written after openFolder returns, hence the wait; the status text is
    // printed on failure because it may hold the reason.
    EXPECT_TRUE(waitFor(
        [&] { return AppConfig::instance().recentFiles().value(0) == QFileInfo(dir.path()).absoluteFilePath(); }, 5000))
        << status().toStdString();
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
}

TEST_F(MainWindowTest, CloseAsksFirstAndCancelKeepsTheWindow)
{
    QStringList seen;
    QString cancelStyle;
    QString quitStyle;
    // The styles are read while the overlay is up, because its buttons go away with it once it has
    // been answered.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("cancel"), &seen, [&] {
        cancelStyle = shell_test::overlayButton(window.get(), QStringLiteral("cancel"))->styleSheet();
        quitStyle = shell_test::overlayButton(window.get(), QStringLiteral("quit"))->styleSheet();
    });
    window->close();
    EXPECT_TRUE(seen.contains(QStringLiteral("确认退出"))) << seen.join(QLatin1Char('|')).toStdString();
    // close() has returned by now, so a visible window means that the close event was refused.
    EXPECT_TRUE(window->isVisible());
    // Cancel is the filled button: a stray Enter keeps the program open.
    EXPECT_NE(cancelStyle, quitStyle);
    EXPECT_TRUE(cancelStyle.contains(QStringLiteral("#3B82F6"), Qt::CaseInsensitive)) << cancelStyle.toStdString();

    // Asked again after a cancel; quitting closes and stores the geometry.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("quit"));
    window->close();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }, 5000));
    // SetUp stored an empty geometry, so a value here can only come from this run of the window.
    EXPECT_FALSE(AppConfig::instance().windowGeometry().isEmpty());
}

TEST_F(MainWindowTest, CloseWithUnsavedChangesAsksTheEditorOnly)
{
    // With changes pending, the editor's own question takes the place of the plain exit question,
    // and its buttons are "cancel" and "discard" instead of "cancel" and "quit".
    openChanged(QStringLiteral("dirty.png"));
    QSignalSpy rejected(window->edit(), &EditPage::safeLeaveRejected);
    QStringList seen;
    shell_test::answerOverlayLater(window.get(), QStringLiteral("cancel"), &seen);
    window->close();
    EXPECT_TRUE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("确定要退出吗")))
        << seen.join(QLatin1Char('|')).toStdString();
    // Waits until the editor has finished turning down the first close before the second one
    // starts.
    ASSERT_TRUE(waitFor([&] { return rejected.size() == 1; }, 5000));
    EXPECT_TRUE(window->isVisible());
    // One scheduled answer is enough to get the window closed, so no further exit question follows
    // the editor's.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("discard"));
    window->close();
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }, 5000));
}

// "编辑处理" in a page's top navigation, clicked.
void clickEditSection(QWidget* page)
{
    // A button without a navSection property reads as 0 here, so the number is not relied on
    // alone: the button must carry an iconName as well. The first match is clicked and the search
    // ends.
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        if (button->property("navSection").toInt() == AppTopNav::Edit && button->property("iconName").isValid()) {
            button->click();
            return;
        }
    }
    // ADD_FAILURE records the failure but doesn't stop the test, so the page check after the call
    // is likely to fail too.
    ADD_FAILURE() << "no edit section in the top navigation";
}

TEST_F(MainWindowTest, CapturePagesComeAndGoThroughTheWindow)
{
    // Emits the page's signal directly, which tests the window's wiring without depending on the
    // layout of the welcome page.
    window->welcome()->scannerCaptureRequested();
    EXPECT_EQ(window->currentPage(), MainWindow::ScannerCapturePageId);
    window->scannerCapture()->cameraCaptureRequested();
    EXPECT_EQ(window->currentPage(), MainWindow::CameraCapturePageId);
    // With nothing captured "编辑处理" only switches to the editor.
    clickEditSection(window->cameraCapture());
    EXPECT_TRUE(waitFor([&] { return window->currentPage() == MainWindow::EditPageId; }, 5000));

    // Insert mode needs a document that takes captured pages.
    doc::ui::WorkspaceInsertAnchor anchor;
    // No document has been opened in this test, so the insert request is turned down: the editor
    // stays in front, the camera page does not enter insert mode and the status bar says something
    // about it.
    anchor.insertIndex = 0;
    window->edit()->insertCameraRequested(anchor);
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
    EXPECT_FALSE(window->cameraCapture()->isInsertMode());
    EXPECT_FALSE(status().isEmpty());
}

// Leaving a capture page for the editor leaves the editor's document alone: no
// question, nothing closed, the changes still there to save.
TEST_F(MainWindowTest, ReturningFromACapturePageKeepsTheOpenDocument)
{
    const QString path = openChanged(QStringLiteral("kept.png"));
    // Both capture pages are tried on the same changed document, so the second pass also shows
    // that the first left it intact. The spies are created anew in each pass and count that pass
    // alone.
    for (const bool camera : {false, true}) {
        QSignalSpy asked(window->edit(), &EditPage::safeLeaveApproved);
        QSignalSpy refused(window->edit(), &EditPage::safeLeaveRejected);
        // The capture pages are left through the top navigation; with an
        // empty page queue "编辑处理" goes back to the open document.
        if (camera) {
            window->enterCameraCapture();
            clickEditSection(window->cameraCapture());
        } else {
            window->enterScannerCapture();
            clickEditSection(window->scannerCapture());
        }
        // That a signal does not come can't be waited for, so the event loop runs for a fixed time
        // in which a wrongly asked question would show up.
        facade_test::settle(100);
        EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_TRUE(refused.isEmpty());
        EXPECT_TRUE(window->edit()->hasUnsavedChanges());
        EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(path));
    }
}

TEST_F(MainWindowTest, OneComparisonWindowAtATime)
{
    auto* button = window->statusBar()->findChild<QPushButton*>(QStringLiteral("openImageComparison"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("同屏对比"));
    // The second click finds the window from the first and must not add another.
    button->click();
    button->click();
    QList<ImageCompareWindow*> open = window->findChildren<ImageCompareWindow*>();
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open.first()->isVisible());
    open.first()->close();
    // No event loop runs at this point, so a deferred delete posted by close() would stay pending
    // and the old window would still be found as a child. This call carries it out at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<ImageCompareWindow*>().isEmpty());
    // A fresh window must come up, which fails if the shell still holds on to the closed one.
    button->click();
    EXPECT_EQ(window->findChildren<ImageCompareWindow*>().size(), 1);
}

TEST_F(MainWindowTest, PrintAndExportOutsideTheEditorExplain)
{
    // The action is found by its full text, including the mnemonic and the ellipsis, so renaming
    // the menu entry ends the test at the null check.
    QAction* print = nullptr;
    for (QAction* menu : window->menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == QStringLiteral("打印(&P)…")) {
                print = action;
            }
        }
    }
    ASSERT_NE(print, nullptr);
    QStringList seen;
    // The welcome page is in front and nothing is open, so triggering the action leads to an
    // explanation with a single "ok" instead of a print dialog.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("ok"), &seen);
    print->trigger();
    EXPECT_TRUE(seen.contains(QStringLiteral("请先打开文档并进入编辑界面。"))) << seen.join(QLatin1Char('|')).toStdString();
}

// What a user does with a scanned letter: open it from the command line,
// straighten and crop the first page, save with Ctrl+S, and find the saved
// file holding the cropped page when it is opened again.
TEST_F(MainWindowTest, DeskewCropAndSaveReachTheFile)
{
    const QString pdf = dir.filePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(facade_test::writeTextPdf(pdf, {{QStringLiteral("A tilted line of text on the first page"),
                                                 QStringLiteral("and a second one under it")},
                                                {QStringLiteral("Second page")}},
                                          3.0));
    // Keeps the bytes as they were before any edit. The lambda closes the file on return, so no
    // handle is open on it when the program saves.
    const QByteArray before = [&] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    window->openExternalPaths({pdf});
    ASSERT_TRUE(showsDocument(pdf));
    EditPage* edit = window->edit();
    // A snapshot to compare with: its target carries the page's revision, and a changed revision
    // is how the test knows that an edit has arrived.
    const doc::ui::EditViewState opened = ready();

    doc::ui::ImageApplyRequest deskew;
    deskew.target = opened.currentTarget;
    deskew.tool = doc::domain::ToolType::Deskew;
    deskew.parameters = doc::domain::DeskewToolParameters{};
    deskew.label = QStringLiteral("纠偏");
    // Accepted says no more than that the request was taken; the straightened page comes later,
    // through the state.
    ASSERT_TRUE(activePresenter()->handleRequest(std::move(deskew)).accepted);
    // Both conditions are needed: the revision shows that the result is in, the mode that the
    // editor is free again for the next step.
    ASSERT_TRUE(waitFor([&] {
        const doc::ui::EditViewState state = activePresenter()->state();
        return state.currentTarget.revision != opened.currentTarget.revision
               && state.mode == doc::ui::EditViewMode::Editable;
    }));
    const doc::ui::EditViewState straightened = ready();
    // A user crops what the canvas shows; under load the straightened page
    // reaches the canvas a little after the workspace has it.
    ASSERT_TRUE(waitFor([&] { return edit->annotationBinder()->showsPage(straightened.currentTarget); }));

    // The tool is switched on before the selection is applied, in the order a user would do it.
    edit->annotationBinder()->onToolActivated(CanvasToolBar::Crop);
    // The rectangle is given in fractions of the page: full width, upper half. A portrait page of
    // 600 x 800, for instance, becomes 600 x 400, so a height below the width is the sign that the
    // crop took effect.
    edit->annotationBinder()->applySelectionAction(ImageViewer::SelectionCrop, QRectF(0.0, 0.0, 1.0, 0.5));
    ASSERT_TRUE(waitFor([&] {
        const doc::ui::EditViewState state = activePresenter()->state();
        return state.currentTarget.revision != straightened.currentTarget.revision
               && state.mode == doc::ui::EditViewMode::Editable && !state.currentPageImage.isNull();
    }));
    const QSize cropped = activePresenter()->state().currentPageImage.size();
    EXPECT_LT(cropped.height(), cropped.width());
    ASSERT_TRUE(edit->hasUnsavedChanges());

    // The key goes to the window and not to the editor, so the shortcut is part of what is tested.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // The flag clears when the save is through; reading the file before that could still give the
    // old bytes.
    ASSERT_TRUE(waitFor([&] { return !edit->hasUnsavedChanges(); })) << status().toStdString();
    QFile saved(pdf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_NE(saved.readAll(), before);
    saved.close();

    // Opened afresh, the first page is the cropped one and the second is kept.
    const QString other = writeImage(QStringLiteral("other.png"));
    // Another document goes in between because showsDocument(pdf) would hold at once for the one
    // still open. After the switch, the pdf has to be loaded again, and what is checked comes from
    // the saved file.
    window->openExternalPath(other);
    ASSERT_TRUE(showsDocument(other));
    window->openExternalPath(pdf);
    ASSERT_TRUE(showsDocument(pdf));
    const doc::ui::EditViewState reopened = ready();
    ASSERT_EQ(reopened.pages.size(), 2);
    const QSize page = reopened.currentPageImage.size();
    EXPECT_LT(page.height(), page.width()) << page.width() << "x" << page.height();
}

} // namespace
