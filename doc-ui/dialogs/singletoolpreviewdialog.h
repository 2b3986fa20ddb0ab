#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class BatchToolParamWidget;
class ZoomControl;

// The preview-and-apply card of one single-page image tool: the tool's
// parameters beside a preview of a reduced copy of the page. The preview
// itself is made elsewhere: the dialog asks for it with
// externalPreviewRequested and shows what setExternalPreviewResult hands
// back for the request it is waiting for. exec() returns 1 when the user
// applies; the caller reads toolId() and parameters() and deletes the
// dialog.
class SingleToolPreviewDialog : public QWidget
{
    Q_OBJECT

public:
    SingleToolPreviewDialog(QWidget* parent, const QImage& source, const QString& panelId, const QString& title);
    ~SingleToolPreviewDialog() override;

    int exec();

    QString toolId() const;
    QVariantMap parameters() const;
    // Whether the preview on screen when Apply was pressed found several
    // pages (flattening then asks how they join the document), and how many.
    bool multiplePagesAccepted() const { return multipleAccepted_; }
    int detectedPageCount() const { return detectedPageCount_; }
    QSize sourceImageSize() const { return source_.size(); }
    quint64 pendingRequestId() const { return pendingRequest_; }
    double zoom() const { return zoom_; }

    // Without an image, `message` says why; with one, it is the tool's note.
    // False when the answer is not for the request waiting (id 0, an old id,
    // nothing out): it is then ignored.
    bool setExternalPreviewResult(quint64 requestId, const QImage& image, const QString& message);

signals:
    void externalPreviewRequested(qulonglong requestId, const QString& engineToolId, const QVariantMap& options);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedulePreview();
    void requestPreview();
    void showImage(const QImage& image);
    void refreshPreviewDisplay();
    void placeZoomControl();
    // Zooms keeping the image point under `anchor` (a viewport position)
    // where it is; without an anchor the scroll position stays.
    void zoomAt(double zoom, QPoint anchor = QPoint(-1, -1));
    bool handleViewportEvent(QEvent* event);
    enum class HintStyle { Information, Warning, Caution, Success };
    void showHint(const QString& text, HintStyle style);
    void applyUnwarpDiagnostics(const QImage& image);
    void layoutCard();
    void finish(int result);
    bool isUnwarp() const { return panelId_ == QLatin1String("document-unwarp"); }

    QImage source_;
    QString panelId_;
    BatchToolParamWidget* editor_ = nullptr;
    QWidget* card_ = nullptr;
    QBoxLayout* content_ = nullptr;
    QWidget* paramColumn_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    ZoomControl* zoomControl_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    QImage shown_;
    double zoom_ = 1.0;
    QLabel* statusLabel_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QTimer* debounce_ = nullptr;
    quint64 nextRequest_ = 0;
    quint64 pendingRequest_ = 0;
    bool running_ = false;
    // The parameters changed after the pending request went out.
    bool dirty_ = false;
    int result_ = 0;
    bool multipleStatus_ = false;
    bool multipleAccepted_ = false;
    int detectedPageCount_ = 0;
};
