#pragma once

#include <QSize>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// An in-window modal card for settings forms: it covers its parent, dims it
// and centres a card with a title, a scrolling form the owner fills and the
// buttons "取消" and "保存设置". exec() returns 1 when the user saved.
class AppSettingsDialog : public QWidget {
    Q_OBJECT

public:
    explicit AppSettingsDialog(const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QWidget* contentWidget() const { return m_content; }
    void setPreferredWidth(int width);
    void setPreferredSize(const QSize& size);
    QSize preferredSize() const { return m_preferredSize; }
    void setPrimaryButtonText(const QString& text);
    int exec();

public slots:
    void accept();
    void reject();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutCard();

    QWidget* m_card = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_primaryButton = nullptr;
    int m_result = 0;
    bool m_running = false;
    QSize m_preferredSize = QSize(540, 0);
};
