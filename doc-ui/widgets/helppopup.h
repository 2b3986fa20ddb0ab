#pragma once

#include <QtWidgets/QWidget>

class QHBoxLayout;
class QListWidget;
class QPushButton;
class QStackedWidget;

// The in-window help card: it dims the whole window and shows an overview,
// the feature list, frequently asked questions and an about page. It closes
// on its close button or a press outside the card, and deletes itself.
class HelpPopup : public QWidget
{
    Q_OBJECT

public:
    explicit HelpPopup(QWidget* parent);
    ~HelpPopup() override;

    void updateLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildUi();

    QWidget* card_ = nullptr;
    QListWidget* sectionList_ = nullptr;
    QStackedWidget* pageStack_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QHBoxLayout* bodyLayout_ = nullptr;
};

// Opens a new help popup over `widget`'s window.
void showHelpPopup(QWidget* widget);
