#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The recognised text of a page in an editable box, with its line count and
// a copy button. Its owner hides it.
class OcrResultPanel : public QWidget {
    Q_OBJECT

public:
    explicit OcrResultPanel(QWidget* parent = nullptr);

    void setResult(const QString& text, int lineCount);
    QString text() const;

signals:
    void closeRequested();

private:
    QLabel* m_titleLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPlainTextEdit* m_textEdit = nullptr;
};
