#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// One button of an OverlayDialog, as the caller described it.
struct OverlayButton {
    QString text;
    QString id;
    bool primary = false;
    bool enabled = true;
};

// The program's message, confirmation and small form dialog: a child widget
// that dims its parent and centres a white card over it. exec() waits in a
// local event loop and returns the id of the clicked button, or a null
// string for Escape. The dialog deletes itself when exec() returns, so it is
// created with new and run once.
//
// The buttons are named "overlayDialogButton_<id>"; callers and tests find
// them by that name.
class OverlayDialog : public QWidget
{
public:
    explicit OverlayDialog(QWidget* parent);
    ~OverlayDialog() override;

    void setTitle(const QString& text);
    void setMessage(const QString& text);
    void setContentWidget(QWidget* widget);
    void setCardWidth(int width);
    void addButton(const QString& text, const QString& id, bool primary);
    void setButtonEnabled(const QString& id, bool enabled);
    QString exec();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutCard();

    QWidget* card_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QScrollArea* messageScroll_ = nullptr;
    QWidget* contentHost_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QList<OverlayButton> buttons_;
    QString result_;
    bool running_ = false;
    int cardWidth_ = 520;
};
