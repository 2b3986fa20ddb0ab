#pragma once

#include "doc-recognition/recognition/recognition_results.h"

#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

// The barcodes read from a page: one row each, double-click copies one,
// "全部复制" copies all. The current row is reported so the caller can mark
// that barcode on the page.
class BarcodeResultPanel : public QWidget {
    Q_OBJECT

public:
    explicit BarcodeResultPanel(QWidget* parent = nullptr);

    void setResults(const QList<doc::recognition::RecognizedBarcode>& results);
    void clearResults();
    void setCurrentIndex(int index);
    QList<doc::recognition::RecognizedBarcode> results() const { return m_results; }

signals:
    void resultActivated(int index);
    void closeRequested();

private:
    QListWidget* m_list = nullptr;
    QPushButton* m_copyAllButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QList<doc::recognition::RecognizedBarcode> m_results;
};
