#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QTimer;

// A busy indicator over its parent: a dark backdrop with a white card that
// holds a turning arc and one line of text. Clicks do not reach the widgets
// it covers while it is shown.
class LoadingOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingOverlay(QWidget* parent = nullptr);
    ~LoadingOverlay() override;

    void showMessage(const QString& text);
    void hideOverlay();
    void layoutToParent();

    int spinnerAngle() const { return angle_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* messageLabel_ = nullptr;
    QTimer* timer_ = nullptr;
    int angle_ = 0;
};
