/*
 * Drives a real main window through the handover of captured pages to the editor and checks the
 * window, the editor and the session repository after each step. Most tests store a session
 * straight in the repository, let a capture page adopt or request it, and then read the result
 * from the status text, the current page and the presenter's state. The last two fixtures replace
 * that shortcut with a session published before the window exists and with a fake camera whose
 * shutter is really pressed. Overlay answers must be queued before the request that raises the
 * question, and asynchronous results are polled with waitFor.
 */
#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/tests/capture_test_support.h"
#include "doc-ui/tests/mainwindow_test_support.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/pages/capture/cameracapturepage.h"
#include "doc-ui/pages/capture/scannercapturepage.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"

#include "doc-integration/tests/camera_test_support.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using facade_test::waitFor;
using doc::app::CaptureSessionToken;

// Sessions made in the window's repository the way a capture run stores
// them, handed between the capture pages and the editor.
class MainWindowCaptureTest : public mainwindow_test::MainWindowTest {
protected:
    // A session of `pages` ready pages, each page a little taller than the last.
    CaptureSessionToken capturedSession(int pages, int source = 1)
    {
        QString error;
        const CaptureSessionToken token = sessions->createSession(source, &error);
        // EXPECT is used because gtest's fatal ASSERT macros need a function returning void, and
        // this helper returns a token. A failure here is reported while the test runs on.
        EXPECT_FALSE(token.sessionId.isNull()) << error.toStdString();
        QList<doc::app::CaptureItem> items;
        for (int i = 0; i < pages; ++i) {
            doc::app::CaptureItem item;
            // Matches the sequence passed to commitCapturedPages below, so the pages are stored as
            // the result of one shot, however many there are.
            item.sequence = 1;
            item.dpi = 200;
            // The tests pass 0 for sessions used on the scanner page and keep the default 1 for
            // those used on the camera page.
            item.source = source;
            // Height and pattern depend on the index, so a test can tell pages apart by size: page
            // 0 is 60 x 80, page 1 is 60 x 81.
            item.image = asset_test::patternImage(60, 80 + i, i + 1);
            items.append(item);
        }
        const doc::app::CaptureSessionCommitResult stored = sessions->commitCapturedPages(token.sessionId, 1, items, 2);
        EXPECT_TRUE(stored.succeeded()) << stored.error.toStdString();
        // The revision comes from the commit, not from createSession, so the token describes the
        // session with its pages already in it.
        return {token.sessionId, stored.revision};
    }

    QList<QUuid> pageIds(const QUuid& sessionId) const
    {
        QList<QUuid> ids;
        for (const doc::app::CaptureSessionPage& page : sessions->sessionSnapshot(sessionId).pages) {
            ids.append(page.summary.pageId);
        }
        return ids;
    }

    static QString sourceOf(const QUuid& sessionId)
    {
        // Must equal the editor's source path character for character, because showsSession
        // compares the two strings. That is why the braces of the UUID are left out.
        return QStringLiteral("capture-session:") + sessionId.toString(QUuid::WithoutBraces);
    }

    // Waits until the editor shows the session with every page ready.
    bool showsSession(const QUuid& sessionId, int pages)
    {
        return waitFor([&] {
            // The state is read again on every poll. Page count and Editable mode are checked
            // together with the path, since a matching path alone would not show that the pages
            // have arrived.
            const doc::ui::EditViewState state = activePresenter()->state();
            return state.documentOpen && state.sourcePath == sourceOf(sessionId) && state.pages.size() == pages
                && state.mode == doc::ui::EditViewMode::Editable;
        });
    }

    // An anchor before page `index` of the open document, as the file panel gives it.
    doc::ui::WorkspaceInsertAnchor anchorAt(int index) const
    {
        const doc::ui::EditViewState state = activePresenter()->state();
        doc::ui::WorkspaceInsertAnchor anchor;
        anchor.workspaceId = state.workspaceId;
        // Workspace and generation tie the anchor to the document as it is now, so an anchor has
        // to be built just before it is used.
        anchor.generation = static_cast<quint64>(state.generation);
        anchor.insertIndex = index;
        // An index equal to the page count means the end of the document: no page follows, and
        // beforePageId keeps its default. For index 1 of three pages it is the id of the second
        // page.
        if (index < state.pages.size()) {
            anchor.beforePageId = state.pages.at(index).pageId;
        }
        return anchor;
    }
};

TEST_F(MainWindowCaptureTest, ASessionOpensInTheEmptyEditorAtTheAskedPage)
{
    const CaptureSessionToken token = capturedSession(3);
    const QList<QUuid> ids = pageIds(token.sessionId);
    window->cameraCapture()->adoptSession(token);
    window->enterCameraCapture();

    // The request is raised directly on the page instead of through a button, which lets the test
    // choose the token and the page to show.
    window->cameraCapture()->openCapturedSessionRequested(token, ids.at(1));
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
    EXPECT_EQ(status(), QStringLiteral("采集页面已直接移交到编辑器"));
    ASSERT_TRUE(showsSession(token.sessionId, 3));
    const doc::ui::EditViewState state = ready();
    EXPECT_EQ(state.currentPageId.uuid, ids.at(1));
    // The second page is 80 + 1 pixels high, so the size shows that the picture changed along with
    // the current page id.
    EXPECT_EQ(state.currentPageImage.size(), QSize(60, 81));
    EXPECT_TRUE(window->edit()->isEditingCaptureSession(token.sessionId));
    EXPECT_TRUE(window->cameraCapture()->isSessionHandedOver());
    EXPECT_FALSE(window->scannerCapture()->isSessionHandedOver());

    // New pages of the shown session reach the editor; the same session again opens without a question.
    // Handed over and idle, the page keeps the session frozen; a shot reopens it first.
    EXPECT_TRUE(waitFor([&] { return sessions->sessionSnapshot(token.sessionId).frozen; }));
    ASSERT_TRUE(sessions->unfreezeSession(token.sessionId));
    QList<doc::app::CaptureItem> more(1);
    // The item carries the same sequence as the commit call below, 2, because the helper already
    // used 1 for the first three pages.
    more[0].sequence = 2;
    more[0].image = asset_test::patternImage(60, 90, 9);
    ASSERT_TRUE(sessions->commitCapturedPages(token.sessionId, 2, more, 2).succeeded());
    // The commit went straight to the repository, so the page has to announce the new revision
    // itself for the editor to pick up the fourth page.
    window->cameraCapture()->captureSessionUpdated({token.sessionId, 3});
    ASSERT_TRUE(showsSession(token.sessionId, 4));
    window->enterCameraCapture();
    // The token still holds the revision from before the fourth page. The request is expected to
    // work all the same and to move the editor from the second page to the first.
    window->cameraCapture()->openCapturedSessionRequested(token, ids.at(0));
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
    EXPECT_TRUE(waitFor([&] { return activePresenter()->state().currentPageId.uuid == ids.at(0); }));
}

TEST_F(MainWindowCaptureTest, AnUnknownSessionIsRefusedWithoutTouchingTheDocument)
{
    const QString pdf = pdfOfPages(2);
    window->openExternalPath(pdf);
    ASSERT_TRUE(showsDocument(pdf));
    // A fresh random UUID that was never stored in the repository, so looking it up has to fail.
    const CaptureSessionToken gone{QUuid::createUuid(), 1};

    // Inserting names the reason and keeps the position for another try.
    window->edit()->insertScanRequested(anchorAt(1));
    ASSERT_EQ(window->currentPage(), MainWindow::ScannerCapturePageId);
    window->scannerCapture()->insertCapturedSessionRequested(gone, 1);
    EXPECT_EQ(status(), QStringLiteral("采集会话不存在"));
    EXPECT_EQ(window->currentPage(), MainWindow::ScannerCapturePageId);

    window->enterScannerCapture();
    QStringList seen;
    // Queued before the request because seen is read right after it without waiting: the question
    // is asked and answered inside the call. Opening would replace the PDF, so the user is asked
    // even though the session turns out not to exist.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("continue"), &seen);
    window->scannerCapture()->openCapturedSessionRequested(gone, {});
    EXPECT_TRUE(seen.contains(QStringLiteral("新建采集"))) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(waitFor([&] { return status() == QStringLiteral("无法打开采集会话"); })) << status().toStdString();
    // QFileInfo compares the files referred to rather than the path strings, so a different
    // spelling of the same path still matches.
    EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(pdf));
}

TEST_F(MainWindowCaptureTest, ACleanDocumentIsReplacedOnlyAfterTheUserAgrees)
{
    const QString pdf = pdfOfPages(2);
    window->openExternalPath(pdf);
    ASSERT_TRUE(showsDocument(pdf));
    const CaptureSessionToken token = capturedSession(2, 0);
    window->enterScannerCapture();

    QStringList seen;
    shell_test::answerOverlayLater(window.get(), QStringLiteral("cancel"), &seen);
    window->scannerCapture()->openCapturedSessionRequested(token, {});
    // QStringList::contains matches a whole entry, so the complete question has to appear as one
    // text of the overlay.
    EXPECT_TRUE(seen.contains(QStringLiteral("新的采集结果将替换当前文档，是否继续？")))
        << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->currentPage(), MainWindow::ScannerCapturePageId);
    EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(pdf));

    shell_test::answerOverlayLater(window.get(), QStringLiteral("continue"));
    // The same token is requested again after the refusal, which shows that cancelling leaves the
    // session usable.
    window->scannerCapture()->openCapturedSessionRequested(token, {});
    ASSERT_TRUE(showsSession(token.sessionId, 2));
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
}

TEST_F(MainWindowCaptureTest, UnsavedChangesAskFirstAndARefusalReturnsToTheCapturePage)
{
    const QString image = openChanged(QStringLiteral("dirty.png"));
    const CaptureSessionToken token = capturedSession(2);
    const CaptureSessionToken other = capturedSession(1, 0);
    window->enterCameraCapture();

    // While the editor asks, a second request waits its turn and is refused.
    QStringList seen;
    QString whileWaiting;
    shell_test::answerOverlayLater(window.get(), QStringLiteral("cancel"), &seen, [&] {
        // Runs while the first question is still open. The status is copied at once because later
        // steps overwrite it.
        window->scannerCapture()->openCapturedSessionRequested(other, {});
        whileWaiting = status();
    });
    window->cameraCapture()->openCapturedSessionRequested(token, {});
    EXPECT_EQ(whileWaiting, QStringLiteral("已有文档切换请求正在等待确认"));
    // The texts are joined first so that this is a substring search; the editor's question may
    // contain more than this sentence.
    EXPECT_TRUE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("打开新文件会替换当前文档")))
        << seen.join(QLatin1Char('|')).toStdString();
    // The editor's own question about unsaved changes already covers the replacement, so the
    // window must not add its question for clean documents on top.
    EXPECT_FALSE(seen.contains(QStringLiteral("新建采集")));
    EXPECT_TRUE(waitFor([&] { return window->currentPage() == MainWindow::CameraCapturePageId; }));
    EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(image));
    EXPECT_TRUE(window->edit()->hasUnsavedChanges());

    // A save that fails keeps the document and goes back to the camera page.
    ASSERT_TRUE(QFile::remove(image));
    // A directory with something in it now occupies the image's path, so the save cannot write its
    // file there. The file had to go first, since mkpath cannot create a directory over it, and
    // the directory is removed again before the save that should succeed.
    ASSERT_TRUE(QDir().mkpath(image + QStringLiteral("/in-the-way")));
    // Two overlays appear one after the other, the question and then the result of the save, so
    // the answers are queued in that order.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("save"));
    shell_test::answerOverlayLater(window.get(), QStringLiteral("leaveSaveResult"));
    window->cameraCapture()->openCapturedSessionRequested(token, {});
    // The editor is in front as soon as the request returns; the way back to the camera page
    // follows later, once the save has failed, and is therefore waited for.
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
    EXPECT_TRUE(waitFor([&] { return window->currentPage() == MainWindow::CameraCapturePageId; }));
    EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(image));
    EXPECT_TRUE(window->edit()->hasUnsavedChanges());
    ASSERT_TRUE(QDir(image).removeRecursively());

    // Saving first: the editor waits for the save, then shows the session.
    QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
    shell_test::answerOverlayLater(window.get(), QStringLiteral("save"));
    shell_test::answerOverlayLater(window.get(), QStringLiteral("leaveSaveResult"));
    window->cameraCapture()->openCapturedSessionRequested(token, {});
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
    EXPECT_EQ(status(), QStringLiteral("正在准备采集会话编辑工作区…"));
    ASSERT_TRUE(showsSession(token.sessionId, 2)) << status().toStdString();
    EXPECT_TRUE(std::any_of(messages.cbegin(), messages.cend(), [](const QList<QVariant>& message) {
        return message.at(0).toString() == QStringLiteral("采集页面已直接移交到编辑器");
    }));
    EXPECT_NE(QImage(image).size(), QSize(120, 90)) << "the rotated picture was saved before it was replaced";
}

TEST_F(MainWindowCaptureTest, CapturedPagesAreInsertedAtTheChosenPosition)
{
    const QString pdf = pdfOfPages(3);
    window->openExternalPath(pdf);
    ASSERT_TRUE(showsDocument(pdf));
    ready();
    const CaptureSessionToken token = capturedSession(2, 0);

    // The page moved on to another position: nothing is inserted and the anchor is gone.
    // Insert mode starts the page on a fresh session: the capture run fills it.
    window->edit()->insertScanRequested(anchorAt(1));
    // Has to come after insertScanRequested, because entering insert mode gives the page a new
    // session that would displace this one.
    window->scannerCapture()->adoptSession(token);
    ASSERT_TRUE(window->scannerCapture()->isInsertMode());
    EXPECT_EQ(window->scannerCapture()->insertIndex(), 1);
    // The anchor was made for index 1, so asking for index 2 does not match it. The next request
    // uses the right index and still inserts nothing, because the mismatch used up the anchor.
    window->scannerCapture()->insertCapturedSessionRequested(token, 2);
    EXPECT_EQ(status(), QStringLiteral("采集插页位置已失效，请重新选择"));
    window->scannerCapture()->insertCapturedSessionRequested(token, 1);
    EXPECT_EQ(window->currentPage(), MainWindow::ScannerCapturePageId);
    EXPECT_EQ(activePresenter()->state().pages.size(), 3);

    // The ids are taken before the insert so that the old pages can be found again by identity at
    // their new places.
    const QList<doc::domain::PageId> before = [&] {
        QList<doc::domain::PageId> ids;
        for (const doc::ui::EditViewPageEntry& page : activePresenter()->state().pages) {
            ids.append(page.pageId);
        }
        return ids;
    }();
    // A new anchor is needed after the mismatch, and the session must be adopted again because
    // insert mode starts anew.
    window->edit()->insertScanRequested(anchorAt(1));
    window->scannerCapture()->adoptSession(token);
    window->scannerCapture()->insertCapturedSessionRequested(token, 1);
    EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
    EXPECT_TRUE(window->scannerCapture()->isSessionHandedOver());
    ASSERT_TRUE(waitFor([&] { return activePresenter()->state().pages.size() == 5; })) << status().toStdString();
    const doc::ui::EditViewState state = ready();
    // Two pages inserted at index 1 of three: old page 0 stays at 0, the new ones take 1 and 2 in
    // captured order, and old page 1 moves to 3.
    EXPECT_EQ(state.pages.at(0).pageId, before.at(0));
    EXPECT_EQ(state.pages.at(3).pageId, before.at(1));
    EXPECT_EQ(state.pages.at(1).pixelSize, QSize(60, 80));
    EXPECT_EQ(state.pages.at(2).pixelSize, QSize(60, 81));
    // Inserting keeps the PDF as the open document, whereas opening a session changes the source
    // path to that of the session.
    EXPECT_TRUE(QFileInfo(state.sourcePath) == QFileInfo(pdf));
}

TEST_F(MainWindowCaptureTest, ClearingASessionTheEditorShowsAsksOnceAndStartsANewOne)
{
    const CaptureSessionToken token = capturedSession(2);
    CameraCapturePage* camera = window->cameraCapture();
    camera->adoptSession(token);
    camera->openCapturedSessionRequested(token, {});
    ASSERT_TRUE(showsSession(token.sessionId, 2));
    // Gives the editor an unsaved change, so that the clearing further down proves the change is
    // dropped without a second question.
    rotateCurrentPage();
    window->enterCameraCapture();

    // Cancel keeps the session and releases the page's wait.
    QStringList seen;
    shell_test::answerOverlayLater(window.get(), QStringLiteral("cancel"), &seen);
    camera->requestClearSession();
    EXPECT_TRUE(seen.contains(QStringLiteral("清空当前采集"))) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("将删除页面队列中的 2 页、相关自动保存结果，以及编辑器中的对应采集文档，"
                                             "并开始一个新的空白采集文档。编辑器中的未保存修改也会被删除。此操作不可撤销。")))
        << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(camera->isClearPending());
    // A snapshot of a session the repository does not know has a null id, which is how these tests
    // tell a removed session from a stored one.
    EXPECT_FALSE(sessions->sessionSnapshot(token.sessionId).sessionId.isNull());

    // Clear: the editor drops the document without its own prompt, the page starts afresh.
    QSignalSpy approved(window->edit(), &EditPage::safeLeaveApproved);
    // Only one answer is queued, so a further prompt from the editor would find none. The spy then
    // expects exactly one approval to leave.
    shell_test::answerOverlayLater(window.get(), QStringLiteral("clear"));
    camera->requestClearSession();
    ASSERT_TRUE(waitFor([&] { return approved.size() == 1; }));
    EXPECT_TRUE(sessions->sessionSnapshot(token.sessionId).sessionId.isNull());
    EXPECT_FALSE(QFile::exists(sessions->manifestPath(token.sessionId)));
    EXPECT_FALSE(window->edit()->hasOpenDocument());
    EXPECT_EQ(window->currentPage(), MainWindow::CameraCapturePageId);
    const CaptureSessionToken fresh = camera->currentSession();
    ASSERT_FALSE(fresh.sessionId.isNull());
    EXPECT_NE(fresh.sessionId, token.sessionId);
    EXPECT_EQ(sessions->sessionSnapshot(fresh.sessionId).pages.size(), 0);
    EXPECT_FALSE(camera->isClearPending());

    // A session that is gone is reported and the page is released.
    camera->adoptSession({QUuid::createUuid(), 1});
    // No answer is queued here: a missing session is reported in the status before any question
    // would be asked.
    camera->requestClearSession();
    EXPECT_EQ(status(), QStringLiteral("待清空的采集会话已经失效"));
    EXPECT_FALSE(camera->isClearPending());
}

TEST_F(MainWindowCaptureTest, ASessionTheEditorDoesNotShowIsClearedWithoutLeavingIt)
{
    const QString pdf = pdfOfPages(1);
    window->openExternalPath(pdf);
    ASSERT_TRUE(showsDocument(pdf));
    const CaptureSessionToken token = capturedSession(1, 0);
    ScannerCapturePage* scanner = window->scannerCapture();
    scanner->adoptSession(token);
    window->enterScannerCapture();

    QStringList seen;
    shell_test::answerOverlayLater(window.get(), QStringLiteral("clear"), &seen);
    scanner->requestClearSession();
    // Compared with the text for a session shown in the editor, the parts about the editor's
    // document and its unsaved changes are absent, because the editor holds the PDF here.
    EXPECT_TRUE(seen.contains(QStringLiteral(
        "将删除页面队列中的 1 页、相关自动保存结果，并开始一个新的空白采集文档。此操作不可撤销。")))
        << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sessions->sessionSnapshot(token.sessionId).sessionId.isNull());
    EXPECT_NE(scanner->currentSession().sessionId, token.sessionId);
    EXPECT_TRUE(QFileInfo(activePresenter()->state().sourcePath) == QFileInfo(pdf));
    EXPECT_EQ(window->currentPage(), MainWindow::ScannerCapturePageId);
}

// A finished capture saved to page files, found by the window's repository
// at start-up as it would be after a restart.
class MainWindowFinishedCaptureTest : public MainWindowCaptureTest {
protected:
    QUuid sessionId;
    QStringList files;

    void SetUp() override
    {
        {
            // The inner block destroys this repository before the base SetUp runs, so two
            // repositories never work on the same sessions directory at once.
            doc::app::CaptureSessionRepository earlier(dir.filePath(QStringLiteral("sessions")), store, nullptr);
            // A fixed large amount of free space keeps the outcome independent of the disk the
            // test runs on.
            earlier.setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
            sessionId = earlier.createSession(1).sessionId;
            QList<doc::app::CaptureItem> items(2);
            for (int i = 0; i < 2; ++i) {
                items[i].sequence = 1;
                items[i].dpi = 200;
                items[i].image = asset_test::patternImage(60, 80, i + 1);
            }
            ASSERT_TRUE(earlier.commitCapturedPages(sessionId, 1, items, 3).succeeded());
            files = capture_test::publishManifest(earlier.manifestPath(sessionId), dir.filePath(QStringLiteral("out")), 2,
                                                  true, [&items](int i) { return items.at(i).image; });
        }
        // Comes last because the window's repository looks for stored sessions when it starts; a
        // session written later would not be found that way.
        MainWindowCaptureTest::SetUp();
    }
};

TEST_F(MainWindowFinishedCaptureTest, EditsOfAnOpenedSessionAreSavedBackIntoIt)
{
    // The revision is read from the window's repository, so a non-zero value also confirms that
    // the session was picked up at start-up.
    const CaptureSessionToken token{sessionId, sessions->sessionSnapshot(sessionId).revision};
    ASSERT_NE(token.revision, 0U);
    window->cameraCapture()->openCapturedSessionRequested(token, {});
    ASSERT_TRUE(showsSession(sessionId, 2)) << status().toStdString();
    rotateCurrentPage();

    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !window->edit()->hasUnsavedChanges(); })) << status().toStdString();
    const doc::app::CaptureSessionRepository::Session saved = sessions->sessionSnapshot(sessionId);
    // One save raises the revision by exactly one, even though it changes both the page's summary
    // and its file.
    EXPECT_EQ(saved.revision, token.revision + 1);
    EXPECT_EQ(saved.pages.at(0).summary.status, QStringLiteral("已保存编辑"));
    // A quarter turn swaps the sides of the 60 x 80 page. The same size is then expected in the
    // page file, so the edit reached the disk as well as the session.
    EXPECT_EQ(saved.pages.at(0).summary.size, QSize(80, 60));
    EXPECT_EQ(QImage(files.at(0)).size(), QSize(80, 60));
    EXPECT_TRUE(saved.pages.at(1).summary.status.isEmpty());
}

// The window's own camera page looking through the fake camera; its jobs
// give a 60 x 80 page without the models behind the real processing.
class MainWindowCameraTest : public MainWindowCaptureTest {
protected:
    QTemporaryDir output;

    void SetUp() override
    {
        // The environment, the settings and the fake device are all in place before the base
        // SetUp, which creates the window and its camera page.
        qputenv("QUILLO_CAMERA_BACKEND", "fake");
        qputenv("QUILLO_CAMERA_PREVIEW_PATH", "image");
        for (const char* key : {"camera/pageMode", "camera/custom/barcodeRecognition", "camera/custom/pageTurnAutoCapture"}) {
            // An invalid QVariant takes the place of any stored choice, so values left by an
            // earlier test do not decide how the page behaves.
            AppConfig::instance().setCaptureValue(QLatin1String(key), QVariant());
        }
        AppConfig::instance().setCaptureValue(QStringLiteral("captureOutput/dir"), output.path());
        using namespace doc::integration::testing;
        doc::integration::FakeCameraRig::instance().setDevices({fakeCamera("/dev/video7", {jpeg(960, 720, 30)})});
        MainWindowCaptureTest::SetUp();
        // Only possible after the base SetUp, because the coordinator belongs to the window's
        // camera page.
        camera()->coordinator()->setJobProcessor(
            [](quint64 requestId, const CaptureJobRequest& request, const auto&, const auto&) {
                CaptureJobResult result;
                // Request id and sequence are handed back unchanged so that the result can be
                // matched to the shot that asked for it.
                result.requestId = requestId;
                result.sequence = request.sequence;
                result.mode = request.mode;
                result.dpi = 200;
                CaptureJobPage page;
                // scaled ignores the aspect ratio by default, so a 960 x 720 frame becomes exactly
                // 60 x 80 and the tests can rely on that size.
                page.image = request.image.scaled(60, 80);
                result.pages = {page};
                return result;
            });
    }

    void TearDown() override
    {
        // The base goes first so that the window is torn down before its camera disappears. The
        // rig and the environment variables are shared by the whole process and must be reset for
        // the tests that follow.
        MainWindowCaptureTest::TearDown();
        doc::integration::FakeCameraRig::instance().setDevices({});
        qunsetenv("QUILLO_CAMERA_BACKEND");
        qunsetenv("QUILLO_CAMERA_PREVIEW_PATH");
    }

    CameraCapturePage* camera() const { return window->cameraCapture(); }

    QPushButton* button(const char* name) const
    {
        return camera()->findChild<QPushButton*>(QLatin1String(name));
    }

    // Presses the shutter once the camera streams and waits until the queue
    // holds `pages` finished pages.
    bool shoot(int pages)
    {
        QPushButton* shutter = button("CameraPrimaryAction");
        // A disabled shutter means the page is not ready to shoot. Giving up here avoids a click
        // without effect and a second long wait.
        if (!waitFor([&] { return shutter->isEnabled(); }, 15000)) {
            return false;
        }
        QTest::mouseClick(shutter, Qt::LeftButton);
        return waitFor(
            [&] {
                const QList<doc::app::CaptureItem> items = camera()->resultQueue()->items();
                // The number is the total in the queue, not the pages added by this shot: after
                // shoot(2) the next call is shoot(3). Size alone is not enough, since an entry can
                // be in the queue while still pending.
                return items.size() == pages && camera()->jobsInFlight() == 0
                    && std::none_of(items.cbegin(), items.cend(), [](const doc::app::CaptureItem& i) { return i.pending; });
            },
            15000);
    }
};

// The whole road: pages shot on the camera page and saved to page files,
// opened in the editor, a later shot after going back to the camera passed
// on to it, and the editor's changes saved back into the session.
TEST_F(MainWindowCameraTest, AShotAfterOpeningInTheEditorFollowsTheSessionThere)
{
    window->enterCameraCapture();
    ASSERT_TRUE(shoot(1)) << camera()->statusText().toStdString();
    ASSERT_TRUE(shoot(2)) << camera()->statusText().toStdString();
    const QUuid sessionId = camera()->currentSession().sessionId;
    // Page files are written separately from the processing that shoot waits for, so they need a
    // wait of their own before the session is opened.
    ASSERT_TRUE(waitFor([&] { return camera()->outputBar()->sessionOutputFiles().size() == 2; }, 15000));

    QTest::mouseClick(button("cameraOpenEditorButton"), Qt::LeftButton);
    ASSERT_TRUE(showsSession(sessionId, 2)) << status().toStdString();
    EXPECT_TRUE(camera()->isSessionHandedOver());

    // Back through the top navigation: the next shot is a new page of the
    // same session, and the editor shows it once it is processed.
    window->enterCameraCapture();
    ASSERT_TRUE(shoot(3)) << camera()->statusText().toStdString();
    EXPECT_EQ(camera()->currentSession().sessionId, sessionId);
    EXPECT_EQ(sessions->sessionSnapshot(sessionId).pages.size(), 3);
    ASSERT_TRUE(showsSession(sessionId, 3)) << status().toStdString();
    EXPECT_TRUE(waitFor([&] { return sessions->sessionSnapshot(sessionId).frozen; }))
        << "idle again, the session is handed back frozen";
    // The third page must have its file before editing starts, because the last check reads the
    // saved file by the page's row.
    ASSERT_TRUE(waitFor([&] { return camera()->outputBar()->sessionOutputFiles().size() == 3; }, 15000));

    QTest::mouseClick(button("cameraOpenEditorButton"), Qt::LeftButton);
    ASSERT_EQ(window->currentPage(), MainWindow::EditPageId);
    // The edited page is remembered by id rather than by position, so the test does not depend on
    // which page the editor happens to show.
    const QUuid edited = rotateCurrentPage().currentPageId.uuid;
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !window->edit()->hasUnsavedChanges(); })) << status().toStdString();
    const QList<QUuid> ids = pageIds(sessionId);
    const qsizetype row = ids.indexOf(edited);
    ASSERT_GE(row, 0);
    const doc::app::CapturePageSummary back = sessions->sessionSnapshot(sessionId).pages.at(row).summary;
    EXPECT_EQ(back.status, QStringLiteral("已保存编辑"));
    EXPECT_EQ(back.size, QSize(80, 60));
    // The output files are in the same order as the session's pages, so one row finds both the
    // summary and its file.
    EXPECT_EQ(QImage(camera()->outputBar()->sessionOutputFiles().at(row)).size(), QSize(80, 60));
}

// Inserting from the camera twice: each time the shot becomes a page and
// "插入当前文档" puts only that page into the open document.
TEST_F(MainWindowCameraTest, AShotAfterAnInsertIsANewPageToInsert)
{
    const QString pdf = pdfOfPages(2);
    window->openExternalPath(pdf);
    ASSERT_TRUE(showsDocument(pdf));
    ready();
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        // The anchor is rebuilt in each round because the insert changed the document. In round 2
        // the page before which to insert is the one added in round 1.
        window->edit()->insertCameraRequested(anchorAt(1));
        ASSERT_EQ(window->currentPage(), MainWindow::CameraCapturePageId);
        ASSERT_TRUE(camera()->isInsertMode());
        // One page in the queue in round 2 as well: entering insert mode again starts an empty
        // session instead of adding to the one already inserted.
        ASSERT_TRUE(shoot(1)) << camera()->statusText().toStdString();
        QPushButton* insert = button("cameraInsertButton");
        ASSERT_TRUE(insert->isEnabled());
        QTest::mouseClick(insert, Qt::LeftButton);
        EXPECT_EQ(window->currentPage(), MainWindow::EditPageId);
        // One page more per round: 2 + 1 = 3, then 2 + 2 = 4. Inserting the first shot again along
        // with the second would give 5.
        ASSERT_TRUE(waitFor([&] { return activePresenter()->state().pages.size() == 2 + round; }))
            << status().toStdString();
        const doc::ui::EditViewState state = ready();
        EXPECT_EQ(state.pages.at(1).pixelSize, QSize(60, 80));
    }
}

} // namespace
