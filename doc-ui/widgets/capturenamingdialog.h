#pragma once

#include "doc-app/capture/capture_types.h"

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The segment editor of the capture file-name template: text, date and
// time segments joined by "-". It changes no settings; the caller reads
// nameTemplate() after the dialog was accepted.
class CaptureNamingDialog : public QDialog {
public:
    CaptureNamingDialog(const QString& nameTemplate, CaptureOutputFormat format, QWidget* parent);

    QString nameTemplate() const;
    QString previewText() const;
    QListWidget* compositionList() const { return composition_; }
    QLineEdit* textEditor() const { return textEditor_; }
    void appendSegment(const QString& kind, const QString& text);

    static QString sanitizeSegmentText(const QString& text);

private:
    void setupUi();
    void loadTemplate(const QString& nameTemplate);
    void updatePreview();
    void syncTextEditor();
    void refreshSegmentLabels();

    CaptureOutputFormat format_;
    QListWidget* available_ = nullptr;
    QListWidget* composition_ = nullptr;
    QLineEdit* textEditor_ = nullptr;
    QLabel* previewLabel_ = nullptr;
};
