/*
 * Builds the main window for tests on a presenter with folder browsing, a session store in the
 * test's temporary directory and scripted dialogs. SetUp installs the dialogs, prepares the
 * presenter and then hands it to the window; TearDown undoes this in reverse order. The helpers
 * reach the presenter through the window's editor, so they work only between the two.
 */
#pragma once

#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/edit/qt_folder_browse_services.h"
#include "doc-domain/config/app_config.h"
#include "doc-ui/shell/mainwindow.h"
#include "doc-ui/tests/editpage_test_support.h"

#include <QStatusBar>

namespace mainwindow_test {

using facade_test::waitFor;

// The program's window over a real workspace, shown offscreen, with the
// native file dialogs answered from a script.
class MainWindowTest : public edit_test::PresenterFixture {
protected:
    // Shared by the presenter and the window, so both see the same sessions.
    std::shared_ptr<doc::app::CaptureSessionRepository> sessions;
    std::unique_ptr<MainWindow> window;
    // Borrowed: the dialog backend owns the object, and the pointer is stale once TearDown has
    // replaced the backend.
    edit_test::ScriptedDialogs* dialogs = nullptr;

    void SetUp() override
    {
        // AppConfig outlives the single test, so what an earlier one stored would otherwise show
        // up in this one.
        AppConfig::instance().clearRecentFiles();
        AppConfig::instance().saveWindowGeometry(QByteArray());
        auto scripted = std::make_unique<edit_test::ScriptedDialogs>();
        dialogs = scripted.get();
        NativeFileDialogHelper::setDialogBackend(std::move(scripted));
        sessions = std::make_shared<doc::app::CaptureSessionRepository>(dir.filePath(QStringLiteral("sessions")),
                                                                        store, nullptr);
        // Reports 2^40 bytes free, so no result depends on how full the machine's disk is.
        sessions->setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
        makePresenter({.captureSessions = sessions});
        QString error;
        // Must happen while the fixture still owns the presenter; it is moved into the window just
        // below.
        ASSERT_TRUE(presenter->installFolderBrowse(
            std::make_unique<doc::app::LocalFolderBrowseDirectoryProvider>(10),
            std::make_shared<doc::app::SourceFolderPreviewLoader>(),
            std::make_unique<doc::app::QtFolderPreviewTaskExecutor>(nullptr), &error))
            << error.toStdString();
        window = std::make_unique<MainWindow>(std::move(presenter), nullptr, sessions);
        window->show();
        facade_test::settle(30);
    }

    void TearDown() override
    {
        // The window goes first, since it uses the presenter, the sessions and the dialogs
        // released after it.
        window.reset();
        sessions.reset();
        NativeFileDialogHelper::setDialogBackend(nullptr);
        PresenterFixture::TearDown();
    }

    // The inherited presenter pointer is empty after the move, so the base helpers are pointed at
    // the editor's.
    doc::ui::EditWorkspacePresenter* activePresenter() const override { return window->edit()->presenter(); }

    QString status() const { return window->statusBar()->currentMessage(); }

    // Waits until the editor shows `path` with every page ready.
    bool showsDocument(const QString& path)
    {
        // The path alone is not enough: the state could name the file while the editor is still
        // busy.
        return waitFor([&] {
            const doc::ui::EditViewState state = activePresenter()->state();
            return state.documentOpen && state.mode == doc::ui::EditViewMode::Editable
                && QFileInfo(state.sourcePath) == QFileInfo(path);
        });
    }

    // Opens a picture and changes it, so leaving it needs the user's answer.
    QString openChanged(const QString& name)
    {
        const QString path = writeImage(name);
        window->openExternalPath(path);
        EXPECT_TRUE(showsDocument(path));
        rotateCurrentPage();
        EXPECT_TRUE(window->edit()->hasUnsavedChanges());
        return path;
    }
};

} // namespace mainwindow_test
