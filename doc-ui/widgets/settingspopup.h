#pragma once

#include <QtWidgets/QWidget>

class QBoxLayout;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The application's settings: a child widget laid over the whole window that
// dims it and shows a card with five tabs (shortcuts, general, device
// management, runtime log, about). Every opening builds a fresh popup, so
// each page reads its settings anew; changes are written at once.
class SettingsPopup : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPopup(QWidget* parent);
    ~SettingsPopup() override;

    void updateCardGeometry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupUi();
    QWidget* createShortcutsPage();
    QWidget* createGeneralPage();
    QWidget* createAboutPage();

    QWidget* card_ = nullptr;
    QListWidget* navigationList_ = nullptr;
    QStackedWidget* pageStack_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QBoxLayout* bodyLayout_ = nullptr;
};

// Opens a new settings popup over `widget`'s window.
void showSettingsPopup(QWidget* widget);

// A settings page in the popup's scroll area.
QScrollArea* wrapSettingsPage(QWidget* page);
