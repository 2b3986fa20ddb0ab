#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class BatchToolParamWidget;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class ZoomControl;

// The in-window modal card in which the user sets one batch tool's
// parameters while a live preview shows its effect on one page of the batch
// at a time. It processes nothing itself: exec() says which button closed
// it (0 cancel, 1 "保存", 2 "另存为") and the caller reads toolId(),
// parameters() and pdfRenderDpi() and runs the batch.
//
// Pages mode previews pages of the open document through a loader; files
// mode previews the source files themselves, one item per PDF page.
class BatchToolDialog : public QWidget
{
    Q_OBJECT

public:
    // Returns the page at a position of the caller's page list, at most
    // maxEdge pixels on its longer side (0: full resolution); null when the
    // page cannot be had.
    using PageLoader = std::function<QImage(int position, int maxEdge)>;

    struct BatchPreviewItem {
        QString path;
        int pageIndex = -1;
    };

    BatchToolDialog(QWidget* parent, QList<int> pagePositions, PageLoader pageLoader, const QString& batchToolId);
    BatchToolDialog(QWidget* parent, QStringList sourceFiles, const QString& batchToolId);
    ~BatchToolDialog() override;

    int exec();

    QString toolId() const;
    QVariantMap parameters() const;
    int pdfRenderDpi() const { return pdfRenderDpi_; }

    int pageCount() const;
    int currentIndex() const { return currentIndex_; }
    QImage previewImage() const { return previewImage_; }
    // Preview jobs started so far.
    qint64 previewSerial() const { return previewSerial_; }
    bool previewBusy() const { return previewBusy_; }
    BatchToolParamWidget* editor() const { return editor_; }

private slots:
    void onParametersChanged();
    void onPrevPage();
    void onNextPage();
    void onFirstPage();
    void onLastPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void construct();
    void buildPreviewItems();
    void buildUi();
    QImage loadImage(bool fullResolution) const;
    void loadPreviewSource();
    void refreshPreview();
    void schedulePreview(int delayMs);
    void startPreviewJob();
    void finishPreviewJob(qint64 serial, const QImage& source, const QImage& result);
    void renderPreview();
    void zoomTo(double scale, bool fit, QPoint anchor);
    void positionZoomControl();
    void updatePageIndicator();
    void goToPage(int index);
    void applyResponsiveLayout();
    void close(int code);

    QList<int> pagePositions_;
    PageLoader pageLoader_;
    QStringList sourceFiles_;
    QString batchToolId_;
    QList<BatchPreviewItem> previewItems_;
    int currentIndex_ = 0;
    QImage sourceImage_;
    QImage previewImage_;
    bool parametersTouched_ = false;
    bool sourceSizeReported_ = false;
    bool previewBusy_ = false;
    bool previewPending_ = false;
    qint64 previewSerial_ = 0;
    qint64 activePreviewSerial_ = 0;
    int resultCode_ = 0;
    bool loopRunning_ = false;
    bool fitToView_ = true;
    double manualZoom_ = 1.0;
    double currentScale_ = 1.0;

    QWidget* card_ = nullptr;
    QWidget* paramColumn_ = nullptr;
    QBoxLayout* body_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    ZoomControl* zoomControl_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* canvas_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* firstButton_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* lastButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    BatchToolParamWidget* editor_ = nullptr;
    QTimer* previewTimer_ = nullptr;
    int pdfRenderDpi_ = 300;
};
