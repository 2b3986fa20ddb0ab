#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

// Zoom-out button, percentage and zoom-in button shown with image views. It
// reports clicks and shows the percentage it is given; the zoom belongs to
// the view that owns it.
class ZoomControl : public QWidget
{
    Q_OBJECT

public:
    explicit ZoomControl(QWidget* parent = nullptr);
    ~ZoomControl() override;

    void setZoomPercent(int percent);

signals:
    void zoomOutClicked();
    void zoomInClicked();

private:
    QPushButton* zoomOutButton_ = nullptr;
    QPushButton* zoomInButton_ = nullptr;
    QLabel* percentLabel_ = nullptr;
};
