#pragma once

#include <QtWidgets/QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress card of a long run over many pages or a document write: it
// covers its parent without blocking the event loop, shows a title, a
// stage, a detail line and a bar with its percentage, and offers to cancel.
// It starts hidden; its owner shows, feeds and closes it.
class BatchProgressDialog : public QWidget
{
    Q_OBJECT

public:
    explicit BatchProgressDialog(QWidget* parent, const QString& title = QString(), bool cancellable = true);

    void setTitle(const QString& text);
    void setStage(const QString& text);
    void setDetail(const QString& text);
    // current of total; current is held to 0..total. A total below 1 is
    // not known: the bar goes busy.
    void setProgress(int current, int total);
    void setIndeterminate(bool busy);
    void setCancelVisible(bool visible);

    QString stage() const;
    QString detail() const;
    QString percentText() const;

signals:
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutCard();

    QFrame* card_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* stage_ = nullptr;
    QLabel* detail_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
