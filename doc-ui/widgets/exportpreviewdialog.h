#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class AppComboBox;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// The bold section title of the export and print dialogs.
QLabel* createSectionTitleLabel(const QString& text, QWidget* parent);

// The last step before an export: the pages as they will be written, the
// options of the chosen format and the page range, in an overlay card over
// its parent. It shows itself at once, reports the choice as one map and
// never closes itself; its owner deletes it on either signal.
class ExportPreviewDialog : public QWidget {
    Q_OBJECT

public:
    // The page at an index from 0, its longer edge at most `maxEdge`; null
    // when it cannot be produced.
    using PagePreviewProvider = std::function<QImage(int pageIndex, int maxEdge)>;

    // A current page of -1 (a batch) starts on all pages; otherwise the
    // range starts on that page alone.
    ExportPreviewDialog(QWidget* parent, int pageCount, PagePreviewProvider provider, const QString& formatId,
                        int currentPageIndex);
    ~ExportPreviewDialog() override;

    int pageCount() const { return m_pageCount; }
    int shownPageIndex() const { return m_previewIndex; }
    // The map "导出" would emit now.
    QVariantMap parameters() const;

signals:
    void exportRequested(const QString& format, const QVariantMap& params);
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWidgets();
    QWidget* buildOptionPanel(QWidget* parent);
    QWidget* buildImagePanel(QWidget* parent);
    QWidget* buildPageRangeSection(QWidget* parent);
    void updateResponsiveLayout();
    void updatePreview();
    void fitPreview();
    void updateNavigation();
    void goToPage(int index);

    int m_pageCount = 0;
    PagePreviewProvider m_previewProvider;
    QHash<int, QImage> m_previewCache;
    QList<int> m_previewCacheOrder;
    QString m_format;
    int m_currentPageIndex = -1;
    int m_previewIndex = 0;
    QImage m_shownImage;

    QWidget* m_card = nullptr;
    QWidget* m_previewPane = nullptr;
    QWidget* m_optionsPanel = nullptr;
    QBoxLayout* m_body = nullptr;
    QLabel* m_canvas = nullptr;
    QLabel* m_pageIndicator = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;

    QListWidget* m_languages = nullptr;
    AppComboBox* m_quality = nullptr;
    AppComboBox* m_pageArea = nullptr;
    AppComboBox* m_exportMode = nullptr;
    AppComboBox* m_ocrPreference = nullptr;
    AppComboBox* m_pdfFormat = nullptr;
    AppComboBox* m_encoding = nullptr;
    AppComboBox* m_imageFormat = nullptr;
    AppComboBox* m_bitDepth = nullptr;
    AppComboBox* m_colorMode = nullptr;
    AppComboBox* m_compression = nullptr;
    // The image panel's PNG page has its own quality and its BMP page its
    // own bit depth; the shown page's control is the one that counts.
    AppComboBox* m_pngQuality = nullptr;
    AppComboBox* m_bmpBitDepth = nullptr;

    QAbstractButton* m_allPages = nullptr;
    QAbstractButton* m_specifiedRange = nullptr;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
};
