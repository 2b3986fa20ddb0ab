#pragma once

#include <QtWidgets/QComboBox>

class QFrame;
class QListView;

// A combo box whose list drops down as a styled popup of its own, so the
// application style sheet reaches it on every platform. Only a click picks
// an item; the keyboard moves the highlight.
class AppComboBox : public QComboBox
{
public:
    explicit AppComboBox(QWidget* parent = nullptr);
    ~AppComboBox() override;

    void showPopup() override;
    void hidePopup() override;

private:
    void ensurePopup();
    void positionPopup();
    void chooseItem(const QModelIndex& index);

    QFrame* popup_ = nullptr;
    QListView* popupList_ = nullptr;
};
