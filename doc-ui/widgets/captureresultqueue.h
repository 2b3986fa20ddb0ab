#pragma once

#include "doc-app/capture/capture_session_records.h"
#include "doc-domain/records/image_asset_ref.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace doc::app {
class CaptureSessionRepository;
class ImageReadService;
}

namespace doc::integration {
struct ImagePixelLease;
}

using doc::app::CaptureItem;

// The drag format of a queue row: its index in decimal ASCII digits.
inline constexpr char kCaptureRowMimeType[] = "application/x-quillo-capture-row";
QByteArray encodeCaptureRow(int row);
// The row, or -1 when the data is not a decimal row below `rowCount`.
int decodeCaptureRow(const QByteArray& data, int rowCount);

// The caption of a queue row: its page number and, for a page with a
// problem, the status up to its first parenthesis.
QString captureQueueItemText(const CaptureItem& item, int row);
QString captureQueueItemToolTip(const CaptureItem& item);
QSize captureQueueGridSize();

// The busy spinner of queue badges and loading overlays; growing angles
// turn the arc clockwise.
void paintSpinner(QPainter* painter, const QPointF& centre, double radius, int angle);

// Thumbnails of stored queue pages through the image read service; never
// blocks a paint, at most six loads in flight, failures not retried.
class CaptureThumbnailCache : public QObject {
public:
    explicit CaptureThumbnailCache(QObject* parent);
    ~CaptureThumbnailCache() override;

    void setService(std::shared_ptr<doc::app::ImageReadService> service);
    QImage request(const QString& key, const doc::domain::ImageAssetRef& asset);
    void clear();
    void invalidate(const QString& key);

    std::function<void(const QString&)> onThumbnailReady;

private:
    std::shared_ptr<doc::app::ImageReadService> service_;
    QHash<QString, quint64> pendingLoads_;
    QSet<QString> failedKeys_;
};

class CaptureQueueListModel : public QAbstractListModel {
public:
    CaptureQueueListModel(QList<CaptureItem>* items, QObject* parent);
    ~CaptureQueueListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setItemAt(int row, const CaptureItem& item);
    void insertItemAt(int row, const CaptureItem& item);
    void replaceItemsAt(int row, int count, const QList<CaptureItem>& items);
    void removeItemAt(int row);
    void moveItem(int from, int to);
    void refreshRow(int row);
    void refreshFrom(int row);
    void reset(const std::function<void()>& change);

private:
    QList<CaptureItem>* items_;
};

// A one-column list whose rows are reordered by dragging them inside it.
class CenteredQueueListView : public QListView {
public:
    explicit CenteredQueueListView(QWidget* parent);
    ~CenteredQueueListView() override;

    std::function<void(int, int)> moveHandler;
    // The rows fill the viewport edge to edge.
    void resetViewportMargins() { setViewportMargins(0, 0, 0, 0); }
    // Where a row dragged from `from` lands when dropped at `pos`; -1 for no move.
    int dropTarget(int from, const QPoint& pos) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isOwnRowDrag(const QDropEvent* event) const;

    QPoint pressPos_;
    int pressRow_ = -1;
};

class CaptureQueueItemDelegate : public QStyledItemDelegate {
public:
    struct Binding {
        const QList<CaptureItem>* items = nullptr;
        CaptureThumbnailCache* cache = nullptr;
        const std::shared_ptr<doc::app::CaptureSessionRepository>* repository = nullptr;
        const QUuid* sessionId = nullptr;
        const int* badgePhase = nullptr;
        // Stored pages being turned: they show the processing badge too.
        const QSet<QUuid>* rotating = nullptr;
    };
    CaptureQueueItemDelegate(const Binding& binding, QObject* parent);
    ~CaptureQueueItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Binding binding_;
};

// The page queue of one capture session. Every change of the page list is
// applied to the session first and to the list second, so the list always
// shows the session as stored; where the session cannot take a change, the
// list is read back from it.
class CaptureResultQueue : public QWidget {
    Q_OBJECT

public:
    explicit CaptureResultQueue(QWidget* parent = nullptr);
    ~CaptureResultQueue() override;

    void bindSession(std::shared_ptr<doc::app::CaptureSessionRepository> repository, const QUuid& sessionId);
    void setClearEnabled(bool enabled);
    int insertItem(int row, const CaptureItem& item, QString* error = nullptr);
    bool replaceItem(int row, const CaptureItem& item);
    CaptureItem itemAt(int row) const;
    bool replaceBySequence(int sequence, const CaptureItem& item);
    bool replaceSequenceWithItems(int sequence, const QList<CaptureItem>& newItems, QString* error = nullptr);
    bool markSequenceTerminal(int sequence, const QString& statusText, const QString& taskId,
                              const QStringList& warnings, QString* error = nullptr);
    bool removeBySequence(int sequence, QString* error = nullptr);
    void clear();
    void removeCurrent();
    // Removes the row from the session, then from the list; false when the
    // session refused (the list then shows the session as stored).
    bool removeRow(int row, QString* error = nullptr);
    QList<CaptureItem> items() const { return items_; }
    int count() const { return int(items_.size()); }
    int currentRow() const;
    // The row of the item with `pageId`, -1 when none.
    int rowOfPage(const QUuid& pageId) const;
    // The first row of the shot `sequence`; -1 when none.
    int rowOfSequence(int sequence) const;

    QListView* listView() const { return view_; }

signals:
    void currentImageChanged(QImage image);
    void itemsChanged(QList<CaptureItem> items);
    void retakeRequested(int index);
    void insertRequested(int index);
    void bookCorrectionRequested(int index, CaptureItem item);
    void pageOpenRequested(int index);
    void clearRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void setupItemActions();
    QToolButton* createActionButton(const QString& icon, const QString& toolTip, const QString& objectName);
    void updateControls();
    void updateItemActions();
    void setCurrentRow(int row);
    bool persistItem(CaptureItem& item, QString* error);
    void refreshRow(int row);
    void moveItem(int from, int to);
    void repaintProcessingItems();
    void rotateCurrent(int degrees);
    bool isProcessing(const CaptureItem& item) const;
    void requestCurrentImage();
    void cancelImageTickets();
    // The common tail of a list change: controls, actions, signal, image.
    void finishChange(int currentRow);
    // Reads the list back from the session after it refused a change the
    // list already shows, or took part of one.
    void rebindFromSession();
    bool isBound() const { return repository_ && !sessionId_.isNull(); }

    QTimer* badgeTimer_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    CenteredQueueListView* view_ = nullptr;
    CaptureQueueListModel* model_ = nullptr;
    CaptureThumbnailCache* thumbnails_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QWidget* actionBar_ = nullptr;
    QToolButton* insertAboveButton_ = nullptr;
    QToolButton* insertBelowButton_ = nullptr;
    QToolButton* retakeButton_ = nullptr;
    QToolButton* bookButton_ = nullptr;
    QToolButton* rotateLeftButton_ = nullptr;
    QToolButton* rotateRightButton_ = nullptr;
    QToolButton* removeButton_ = nullptr;
    QList<CaptureItem> items_;
    std::shared_ptr<doc::app::CaptureSessionRepository> repository_;
    std::shared_ptr<doc::app::ImageReadService> readService_;
    QUuid sessionId_;
    qint64 generation_ = 0;
    QUuid requestedPageId_;
    QString requestedHash_;
    bool clearEnabled_ = true;
    QList<quint64> imageTickets_;
    std::shared_ptr<doc::integration::ImagePixelLease> currentPixels_;
    int badgePhase_ = 0;
    int hoverRow_ = -1;
    int actionRow_ = -1;
    QSet<QUuid> rotating_;
};
