#pragma once

#include "doc-app/capture/capture_session_records.h"

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>

namespace doc::app {
class CaptureSessionRepository;
}

// The camera capture page the main window stacks, until the page itself
// exists: it keeps the constructor, the signals
// the window connects, insert mode and the session hand-over answers, and
// tells the user that capture is not available yet. A back button returns
// to the welcome page so the user is never stuck on them. Without a device
// they never make a session; one can be handed to them to stand for a
// capture run.
class CaptureStandInPage : public QWidget
{
    Q_OBJECT

public:
    ~CaptureStandInPage() override;

    void enterInsertMode(int insertIndex);
    void leaveInsertMode();
    bool isInsertMode() const { return insertIndex_ >= 0; }
    int insertIndex() const { return insertIndex_; }

    // Makes `token`'s session the page's own, as a capture run would.
    void adoptSession(const doc::app::CaptureSessionToken& token);
    doc::app::CaptureSessionToken currentSession() const { return session_; }
    bool isSessionHandedOver() const { return handedOver_; }
    bool isClearPending() const { return clearPending_; }
    // Asks the window to clear the page's session and waits for its answer.
    void requestClearSession();

    void handleSessionHandedOver(const QUuid& sessionId);
    void handleSessionCleared(const QUuid& sessionId);
    // Drops the session and starts a new empty one in its place.
    bool clearCaptureSession(const doc::app::CaptureSessionToken& token, QString* error);

signals:
    void editRequested();
    void backRequested();
    void openCapturedSessionRequested(doc::app::CaptureSessionToken token, QUuid initialPageId);
    void insertCapturedSessionRequested(doc::app::CaptureSessionToken token, int insertIndex);
    void captureSessionUpdated(doc::app::CaptureSessionToken token);
    void clearCaptureSessionRequested(doc::app::CaptureSessionToken token);
    void statusMessage(const QString& message);

protected:
    // `source`: 1 camera, as the sessions record it.
    CaptureStandInPage(QWidget* parent, std::shared_ptr<doc::app::CaptureSessionRepository> repository, int source);

private:
    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    int source_ = 0;
    int insertIndex_ = -1;
    doc::app::CaptureSessionToken session_;
    bool handedOver_ = false;
    bool clearPending_ = false;
};

class CameraCapturePage : public CaptureStandInPage
{
    Q_OBJECT

public:
    CameraCapturePage(QWidget* parent, std::shared_ptr<doc::app::CaptureSessionRepository> repository)
        : CaptureStandInPage(parent, std::move(repository), 1)
    {
    }

signals:
    void scannerCaptureRequested();
};
