#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class CameraIconWidget;
class FileIconWidget;
class FolderIconWidget;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ScanIconWidget;

// The start screen when no document is open: open a file, import a folder,
// capture with a document camera or scan, or drop files and folders on it.
// Each way in is a request signal that the main window acts on; the page
// does no work of its own.
class WelcomePage : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomePage(QWidget* parent = nullptr);
    ~WelcomePage() override;

signals:
    void openFileRequested();
    void openFolderRequested();
    void cameraCaptureRequested();
    void scannerCaptureRequested();
    void openDroppedPathsRequested(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildUi();
    QWidget* buildTopBar();
    QWidget* buildOpenCard();
    QPushButton* buildCaptureCard(bool camera);
    QPushButton* createTopBarButton(const QString& iconName, const QString& tooltip);
    QLabel* createFooterLink(const QString& text, QWidget* parent);
    QWidget* buildFooter();
    void applyResponsiveLayout();
    void showDropHint();

    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QHBoxLayout* cardsRow_ = nullptr;
    QWidget* openCard_ = nullptr;
    QVBoxLayout* openCardLayout_ = nullptr;
    QGridLayout* actionGrid_ = nullptr;
    QPushButton* fileAction_ = nullptr;
    QVBoxLayout* fileActionLayout_ = nullptr;
    FileIconWidget* fileIcon_ = nullptr;
    QPushButton* folderAction_ = nullptr;
    QVBoxLayout* folderActionLayout_ = nullptr;
    FolderIconWidget* folderIcon_ = nullptr;
    QWidget* rightPane_ = nullptr;
    QPushButton* cameraCard_ = nullptr;
    QPushButton* scannerCard_ = nullptr;
    QWidget* footer_ = nullptr;
    QLabel* dropHint_ = nullptr;
    bool compact_ = false;
};
