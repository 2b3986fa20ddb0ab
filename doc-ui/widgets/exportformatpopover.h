#pragma once

#include <QString>
#include <QWidget>

class QButtonGroup;
class QPushButton;

// The card from which the export format is picked; one click on an option
// confirms it. Its owner places, hides and deletes it.
class ExportFormatPopover : public QWidget {
    Q_OBJECT

public:
    explicit ExportFormatPopover(QWidget* parent = nullptr);

signals:
    void formatConfirmed(const QString& format);
    void cancelled();

private:
    QString m_currentFormat = QStringLiteral("docx");
    QPushButton* m_closeButton = nullptr;
    QButtonGroup* m_options = nullptr;
};
