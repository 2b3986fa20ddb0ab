#pragma once

#include "doc-app/capture/capture_session_records.h"
#include "doc-app/facade/edit_workspace_facade_records.h"
#include "doc-app/startup/open_request_relay.h"
#include "doc-ui/widgets/filepanel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <memory>
#include <optional>

class CameraCapturePage;
class EditPage;
class ImageCompareWindow;
class QStackedWidget;
class ScannerCapturePage;
class WelcomePage;

namespace doc::app {
class CaptureSessionRepository;
struct CaptureSessionHandoff;
}

namespace doc::ui {
class EditWorkspacePresenter;
}

// An open request waiting until the editor has safely left its document.
struct PendingOpenRequest {
    QString path;
    bool fromRecent = false;
    doc::app::EditLeaveAction action = doc::app::EditLeaveAction::OpenFile;
};

// A capture session waiting until the editor has safely left its document.
struct PendingCaptureOpen {
    doc::app::CaptureSessionToken token;
    QUuid initialPageId;
    // The capture page to go back to when the leave is refused; -1 none.
    int returnPage = -1;
    bool restoreOnReject = false;
};

// A confirmed clear of a capture session the editor may still show.
struct PendingCaptureClear {
    // The revision the user saw when confirming.
    doc::app::CaptureSessionToken token;
    bool fromCamera = false;
    int returnPage = 2;
};

// The program's one top-level window: the welcome, edit and capture pages in
// a stack, the status bar every page reports to, and the flows that cross
// pages (opening documents, entering capture, closing). Pages never switch
// the stack themselves; they ask through signals connected here once.
class MainWindow : public QMainWindow, public IExternalOpenTarget
{
    Q_OBJECT

public:
    enum PageId { WelcomePageId = 0, EditPageId = 1, ScannerCapturePageId = 2, CameraCapturePageId = 3 };
    Q_ENUM(PageId)

    MainWindow(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter, QWidget* parent,
               std::shared_ptr<doc::app::CaptureSessionRepository> captureSessions);
    ~MainWindow() override;

    WelcomePage* welcome() const { return welcomePage; }
    EditPage* edit() const { return editPage; }
    ScannerCapturePage* scannerCapture() const { return scannerCapturePage; }
    CameraCapturePage* cameraCapture() const { return cameraCapturePage; }
    PageId currentPage() const;

    bool requestOpenPath(const QString& path, bool fromRecent);
    bool openPath(const QString& path, bool fromRecent);
    bool runPendingOpen(const PendingOpenRequest& request);
    void returnFromCapture();
    void beginCaptureInsert(const doc::ui::WorkspaceInsertAnchor& anchor, bool camera);
    void onOpenCapturedSessionRequested(const doc::app::CaptureSessionToken& token, const QUuid& initialPageId);
    void onInsertCapturedSessionRequested(const doc::app::CaptureSessionToken& token, int insertIndex);
    void onCaptureSessionUpdated(const doc::app::CaptureSessionToken& token);
    void requestClearCaptureSession(const doc::app::CaptureSessionToken& token, bool fromCamera);
    bool openCaptureSessionInEditor(const QUuid& sessionId, const QUuid& initialPageId);
    bool finishPendingCaptureClear();

public slots:
    void openExternalPath(const QString& path) override;
    void openExternalPaths(const QStringList& paths) override;
    void openFile();
    void openFolder();
    void openRecentPath(const QString& path);
    void enterScannerCapture();
    void enterCameraCapture();
    void openImageComparison();
    void backToWelcome();
    void updateStatusBar(const QString& info);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage(PageId page);
    void setupPages(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter,
                    std::shared_ptr<doc::app::CaptureSessionRepository> repository);
    void setupMenus();
    void connectPages();
    void onSafeLeaveApproved(doc::app::EditLeaveAction action);
    void onSafeLeaveRejected(doc::app::EditLeaveAction action);
    void confirmClose();
    bool confirmReplaceWithCapture();
    bool confirmClearCaptureSession(qsizetype pageCount, bool editing, bool dirty);
    doc::app::CaptureSessionHandoff captureHandoff(const QUuid& sessionId) const;
    // Releases the asking capture page's wait for its clear request.
    void tellCaptureCleared(bool fromCamera, const QUuid& sessionId);

    QStackedWidget* stack = nullptr;
    WelcomePage* welcomePage = nullptr;
    EditPage* editPage = nullptr;
    ScannerCapturePage* scannerCapturePage = nullptr;
    CameraCapturePage* cameraCapturePage = nullptr;
    QPointer<ImageCompareWindow> compareWindow;
    std::shared_ptr<doc::app::CaptureSessionRepository> captureSessions;
    std::optional<PendingOpenRequest> pendingOpen;
    std::optional<PendingCaptureOpen> pendingCaptureOpen;
    std::optional<PendingCaptureClear> pendingCaptureClear;
    bool closeInProgress = false;
    bool closeApproved = false;
    std::optional<doc::ui::WorkspaceInsertAnchor> pendingCaptureInsert;
};
