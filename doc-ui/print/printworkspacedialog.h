/*
 * Declares a dialog that takes a page count and a callback yielding a page image for an index, and
 * hands back a settings record once exec() returns. Callers construct it, run exec(), check its
 * bool result and then read selectedSettings(). The remaining methods and fields are private
 * working state of the widget: printer data, page images and the controls that edit the choice.
 */
#pragma once

#include "doc-ui/print/printworkspacesettings.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPrinterInfo>
#include <QWidget>

#include <functional>

// Forward declarations are enough for the pointers below; a source file that uses these widgets
// must include their headers itself.
class AppComboBox;
class PrintPreviewCanvas;
class QBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;

// The print dialog: an overlay over the whole window with a card holding a
// page preview and the printer settings. exec() blocks in a local event
// loop until the user prints or cancels.
class PrintWorkspaceDialog : public QWidget {
    Q_OBJECT

public:
    PrintWorkspaceDialog(QWidget* parent, int pageCount, std::function<QImage(int)> pageImageProvider,
                         const QString& title, int initialPageIndex);
    ~PrintWorkspaceDialog() override;

    bool exec();
    // Returned by value, so the record stays usable after the dialog is destroyed.
    PrintWorkspaceSettings selectedSettings() const;

    int currentPageIndex() const { return m_currentPageIndex; }

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildCard();
    void populatePrinters();
    void refreshPrinterCapabilities();
    void updateRangeControls();
    void refreshPreview();
    void updatePageIndicator();
    void showPage(int index);
    void relayout();
    void leave(bool accept);

    int m_pageCount = 0;
    std::function<QImage(int)> m_pageImageProvider;
    // A QHash has no order of its own, so any order among cached pages must come from the separate
    // list.
    QHash<int, QImage> m_previewCache;
    QList<int> m_previewOrder;
    QString m_title;
    QList<QPrinterInfo> m_printers;
    QList<QPageSize> m_paperSizes;
    int m_initialPageIndex = -1;
    int m_currentPageIndex = 0;
    bool m_running = false;
    bool m_accepted = false;
    bool m_grayscaleOnlyPrinter = false;

    // The widget pointers start out null; code that can run before they are assigned must not
    // dereference them.
    QWidget* m_card = nullptr;
    QWidget* m_settingsArea = nullptr;
    QBoxLayout* m_bodyLayout = nullptr;
    PrintPreviewCanvas* m_canvas = nullptr;
    QLabel* m_pageIndicator = nullptr;
    QLabel* m_printerStatus = nullptr;
    QPushButton* m_firstButton = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_lastButton = nullptr;
    QPushButton* m_printButton = nullptr;
    AppComboBox* m_printerCombo = nullptr;
    AppComboBox* m_rangeCombo = nullptr;
    AppComboBox* m_paperCombo = nullptr;
    AppComboBox* m_orientationCombo = nullptr;
    AppComboBox* m_scaleCombo = nullptr;
    AppComboBox* m_colorCombo = nullptr;
    AppComboBox* m_duplexCombo = nullptr;
    QSpinBox* m_copiesSpin = nullptr;
    QSpinBox* m_fromSpin = nullptr;
    QSpinBox* m_toSpin = nullptr;
    QWidget* m_rangeEditor = nullptr;
    QWidget* m_pageSettingsGroup = nullptr;
    QWidget* m_colorGroup = nullptr;
};
