#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The "运行日志" tab: shows the current runtime log, copies it and exports
// it to a text file for a technician. The view changes only on "刷新".
class RuntimeLogPage : public QWidget
{
    Q_OBJECT

public:
    explicit RuntimeLogPage(QWidget* parent = nullptr);
    ~RuntimeLogPage() override;

    void refresh();

private:
    void copyLog();
    void exportLog();

    QLabel* locationLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPlainTextEdit* logView_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
};
