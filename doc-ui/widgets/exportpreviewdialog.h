#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QLabel;
class QSpinBox;

// The last step before an export: the pages to write, as they will look,
// with the page range. It covers its parent, shows itself at once and
// reports the choice; its owner deletes it.
class ExportPreviewDialog : public QWidget {
    Q_OBJECT

public:
    // Returns the composed page at an index from 0, fitted into a square.
    using PagePreviewProvider = std::function<QImage(int pageIndex, int maxEdge)>;

    ExportPreviewDialog(QWidget* parent, int pageCount, PagePreviewProvider provider, const QString& formatId,
                        int currentPageIndex);

    int shownPageIndex() const { return m_shownPage; }

signals:
    void exportRequested(const QString& format, const QVariantMap& params);
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPage(int index);
    void layoutOverParent();

    int m_pageCount = 0;
    PagePreviewProvider m_provider;
    QString m_formatId;
    int m_shownPage = 0;
    QWidget* m_card = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_pageLabel = nullptr;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
};
