#pragma once

#include <QtWidgets/QWidget>

#include <memory>

namespace doc::app {
class CaptureSessionRepository;
}

// The scanner and camera capture pages the main window stacks, until the
// capture pages themselves exist: each keeps the constructor, the signals
// the window connects and insert mode, and tells the user that capture is
// not available yet. A back button returns to the welcome page so the user
// is never stuck on them.
class CaptureStandInPage : public QWidget
{
    Q_OBJECT

public:
    CaptureStandInPage(QWidget* parent, std::shared_ptr<doc::app::CaptureSessionRepository> repository);
    ~CaptureStandInPage() override;

    void enterInsertMode(int insertIndex);
    void leaveInsertMode();
    bool isInsertMode() const { return insertIndex_ >= 0; }
    int insertIndex() const { return insertIndex_; }

signals:
    void editRequested();
    void backRequested();
    void statusMessage(const QString& message);

private:
    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    int insertIndex_ = -1;
};

class ScannerCapturePage : public CaptureStandInPage
{
    Q_OBJECT

public:
    using CaptureStandInPage::CaptureStandInPage;

signals:
    void cameraCaptureRequested();
};

class CameraCapturePage : public CaptureStandInPage
{
    Q_OBJECT

public:
    using CaptureStandInPage::CaptureStandInPage;

signals:
    void scannerCaptureRequested();
};
