/*
 * Shows captured pages as a grid of thumbnail cells that can be reordered by dragging. The model
 * and the delegate point at a CaptureItem list they do not own: the model changes it and announces
 * each step, while the delegate looks items up by the model's row, so both must point at the same
 * list. Thumbnails that an item lacks go through the cache, which answers a paint at once, with a
 * null image while loading, and calls back when the load ends. A drag carries just a row number,
 * and the view passes the resulting move to a handler instead of touching the model.
 */
#include "doc-ui/widgets/captureresultqueue.h"

#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/capture/capture_types.h"
#include "doc-app/images/image_read_service.h"
#include "doc-domain/records/value_rules.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

namespace {

// Shared by captureQueueGridSize(), which reserves the caption's height, and the delegate, which
// draws it. With two different sizes the reserved room would no longer fit the text.
constexpr qreal kCaptionPointSize = 10.5;
// Between the thumbnail box and the cell's bottom besides the caption lines:
// the box's top inset (4), the gap above the caption (6) and below it (9).
constexpr int kCaptionGap = 4 + 6 + 9;

} // namespace

// Written as decimal text, so row 12 travels as the two characters "12". decodeCaptureRow() reads
// the same form and has to change together with this.
QByteArray encodeCaptureRow(int row)
{
    return QByteArray::number(row, 10);
}

// Gives a row that exists in a list of rowCount rows, or -1. With 5 rows, "3" gives 3, while "5",
// "-2", "abc" and empty data all give -1, so a caller needs a single test for a negative result.
int decodeCaptureRow(const QByteArray& data, int rowCount)
{
    bool ok = false;
    const int row = QString::fromLatin1(data).toInt(&ok, 10);
    return ok && row >= 0 && row < rowCount ? row : -1;
}

QSize captureQueueGridSize()
{
    // The caption under the thumbnail holds two lines (page and status): the
    // cell grows with the font rather than cutting the second line.
    QFont font = QApplication::font();
    font.setPointSizeF(kCaptionPointSize);
    const int captionLines = 2 * QFontMetrics(font).lineSpacing();
    // With a line spacing of 14 px the text part is 19 + 28 = 47 px; with 10 px it would be 39,
    // and the minimum of 40 applies. The 20 px of extra width leave a margin beside the thumbnail.
    return captureQueueThumbnailSize() + QSize(20, std::max(40, kCaptionGap + captionLines));
}

// Builds the caption: the page number alone for a pending or trouble-free item, and a second line
// with a shortened status for one that is excluded or has warnings. Rows count from 0 and pages
// from 1, so a caption goes stale when its row moves.
QString captureQueueItemText(const CaptureItem& item, int row)
{
    if (item.pending || (!item.excluded && item.warnings.isEmpty())) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "第 %1 页").arg(row + 1);
    }
    QString status = item.status.trimmed();
    if (status.isEmpty()) {
        status = QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "已采集");
    }
    // Finds the earliest opening bracket, full-width or ASCII, so that the explanation after it is
    // left to the tooltip. "Captured (2 warnings)" is cut at 9 and becomes "Captured".
    int cut = -1;
    for (const QChar mark : {QChar(0xFF08), QChar(u'(')}) {
        const int at = int(status.indexOf(mark));
        if (at >= 0 && (cut < 0 || at < cut)) {
            cut = at;
        }
    }
    // A status that begins with a bracket has its cut at 0 and is kept whole, as cutting there
    // would leave an empty second line.
    if (cut > 0) {
        status = status.left(cut).trimmed();
    }
    // The number is filled in before the status, so a percent sign followed by a digit in the
    // status text is not taken for a placeholder.
    return QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "第 %1 页\n%2").arg(row + 1).arg(status);
}

// Lists the full status, including the bracketed part the caption drops, then the warnings, one
// per line. Blank texts and exact repeats are left out; with nothing to say the result is empty.
QString captureQueueItemToolTip(const CaptureItem& item)
{
    QStringList lines;
    const QString status = item.status.trimmed();
    if (!status.isEmpty()) {
        lines.append(status);
    }
    for (const QString& warning : item.warnings) {
        const QString text = warning.trimmed();
        if (!text.isEmpty() && !lines.contains(text)) {
            lines.append(text);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Draws a grey ring with a blue arc on top. The caller owns the angle, in degrees, and makes the
// arc turn by passing a larger one at the next paint.
void paintSpinner(QPainter* painter, const QPointF& centre, double radius, int angle)
{
    if (!painter || radius <= 0) {
        return;
    }
    const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(203, 213, 225), 3, Qt::SolidLine, Qt::RoundCap));
    painter->drawEllipse(box);
    painter->setPen(QPen(QColor(37, 99, 235), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The minus
    // sign therefore turns the arc clockwise as the angle grows, and 1520 is a span of 95 degrees.
    painter->drawArc(box, -(angle % 360) * 16, 1520);
    painter->restore();
}

// --- thumbnail cache ---

CaptureThumbnailCache::CaptureThumbnailCache(QObject* parent)
    : QObject(parent)
{
}

// Cancels the running loads, whose callbacks hold a pointer to this object.
CaptureThumbnailCache::~CaptureThumbnailCache()
{
    clear();
}

// Only swaps the pointer. clear() and invalidate() cancel through whichever service is set when
// they run, so loads of the old service have to be cleared before the swap for their tickets to
// reach it.
void CaptureThumbnailCache::setService(std::shared_ptr<doc::app::ImageReadService> service)
{
    service_ = std::move(service);
}

// Meant to be called from painting: it returns a copy of the service's cached image, or a null
// image after starting a load where one is allowed. The service's cache is asked first, so an
// image that turned up there is shown even for a key marked as failed.
QImage CaptureThumbnailCache::request(const QString& key, const doc::domain::ImageAssetRef& asset)
{
    if (!service_ || !doc::domain::isNonBlank(asset.hash)) {
        return {};
    }
    const doc::app::ThumbnailSpec shape;
    const doc::app::ImageReadResult cached = service_->cachedThumbnail(asset, shape);
    if (!cached.image().isNull()) {
        return cached.image().copy();
    }
    // At most six loads run at once. A key turned away here is not queued; it gets its turn when a
    // later paint asks again. A failed key stays blocked until invalidate() or clear(), otherwise
    // each repaint would retry it.
    if (failedKeys_.contains(key) || pendingLoads_.contains(key) || pendingLoads_.size() >= 6) {
        return {};
    }
    const quint64 ticket = service_->requestThumbnail(asset, shape, this, [this, key](doc::app::ImageReadResult result) {
        // The bookkeeping comes before the notification: a repaint set off by onThumbnailReady
        // then finds the slot free, and a failed key is already blocked from loading again.
        pendingLoads_.remove(key);
        if (result.image().isNull()) {
            failedKeys_.insert(key);
        }
        if (onThumbnailReady) {
            onThumbnailReady(key);
        }
    });
    // A ticket of 0 is not recorded, so it takes up none of the six slots and the key can be
    // requested again.
    if (ticket != 0) {
        pendingLoads_.insert(key, ticket);
    }
    return {};
}

// Forgets failures as well as loads, so that a key that failed before gets another attempt.
void CaptureThumbnailCache::clear()
{
    if (service_) {
        for (quint64 ticket : std::as_const(pendingLoads_)) {
            service_->cancel(ticket);
        }
    }
    pendingLoads_.clear();
    failedKeys_.clear();
}

// Use when the image behind one key has changed: it lifts the failure mark and cancels a load that
// is still fetching the old content. The key must be the same string that was given to request().
void CaptureThumbnailCache::invalidate(const QString& key)
{
    failedKeys_.remove(key);
    const auto pending = pendingLoads_.find(key);
    if (pending != pendingLoads_.end()) {
        if (service_) {
            service_->cancel(pending.value());
        }
        pendingLoads_.erase(pending);
    }
}

// --- model ---

CaptureQueueListModel::CaptureQueueListModel(QList<CaptureItem>* items, QObject* parent)
    : QAbstractListModel(parent)
    , items_(items)
{
}

CaptureQueueListModel::~CaptureQueueListModel() = default;

int CaptureQueueListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent reports 0.
    return parent.isValid() ? 0 : int(items_->size());
}

QVariant CaptureQueueListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list itself, because the list belongs to someone else and may
    // have become shorter than the index suggests.
    if (!index.isValid() || index.row() < 0 || index.row() >= items_->size()) {
        return {};
    }
    const CaptureItem& item = items_->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return captureQueueItemText(item, index.row());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return captureQueueItemToolTip(item);
    case Qt::SizeHintRole:
        return captureQueueGridSize();
    case Qt::UserRole:
        return index.row();
    default:
        return {};
    }
}

Qt::ItemFlags CaptureQueueListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        // Empty space accepts drops too, so a card can be released behind the last cell.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

void CaptureQueueListModel::setItemAt(int row, const CaptureItem& item)
{
    if (row < 0 || row >= items_->size()) {
        return;
    }
    (*items_)[row] = item;
    emit dataChanged(index(row), index(row));
}

// The row may equal the list's size, which appends. The list has to change between the begin and
// end calls, or attached views would hold a wrong row count.
void CaptureQueueListModel::insertItemAt(int row, const CaptureItem& item)
{
    beginInsertRows({}, row, row);
    items_->insert(row, item);
    endInsertRows();
}

// Swaps a run of rows for another of a different length. Replacing 1 row at 2 by 3 items removes
// row 2 and then announces rows 2 to 4 as new. A count of 0 only inserts, and an empty list only
// removes.
void CaptureQueueListModel::replaceItemsAt(int row, int count, const QList<CaptureItem>& items)
{
    if (count > 0) {
        beginRemoveRows({}, row, row + count - 1);
        items_->remove(row, count);
        endRemoveRows();
    }
    if (!items.isEmpty()) {
        beginInsertRows({}, row, row + int(items.size()) - 1);
        for (int i = 0; i < items.size(); ++i) {
            items_->insert(row + i, items.at(i));
        }
        endInsertRows();
    }
    // The rows behind the change have new page numbers in their captions even though their items
    // are the same.
    refreshFrom(qMax(row, 0));
}

void CaptureQueueListModel::removeItemAt(int row)
{
    beginRemoveRows({}, row, row);
    items_->removeAt(row);
    endRemoveRows();
    // Nothing follows a removed last row, so no caption needs to be renumbered.
    if (row < items_->size()) {
        refreshFrom(row);
    }
}

// Both arguments are row positions, with `to` being where the item ends up. They must differ, as
// Qt refuses to move a row onto itself; dropEvent() filters that case out.
void CaptureQueueListModel::moveItem(int from, int to)
{
    // Qt wants the row to insert before, counted while the item is still in its old place. Moving
    // 1 to 3 therefore passes 4, while moving 3 to 1 passes 1.
    beginMoveRows({}, from, from, {}, from < to ? to + 1 : to);
    items_->move(from, to);
    endMoveRows();
    // Every row between the two ends shifts by one, so the whole span gets new page numbers.
    emit dataChanged(index(qMin(from, to)), index(qMax(from, to)));
}

void CaptureQueueListModel::refreshRow(int row)
{
    if (row >= 0 && row < items_->size()) {
        emit dataChanged(index(row), index(row));
    }
}

void CaptureQueueListModel::refreshFrom(int row)
{
    if (!items_->isEmpty()) {
        // The start is clamped to the last row, so a row just past the end, as after replacing the
        // tail with nothing, still yields a valid range.
        emit dataChanged(index(qBound(0, row, int(items_->size()) - 1)), index(int(items_->size()) - 1));
    }
}

// For changes too broad to announce row by row: `change` edits the list while the views are told
// to expect a reset. Views drop their selection and current index with it.
void CaptureQueueListModel::reset(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

// --- view ---

CenteredQueueListView::CenteredQueueListView(QWidget* parent)
    : QListView(parent)
{
}

CenteredQueueListView::~CenteredQueueListView() = default;

void CenteredQueueListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressPos_ = event->position().toPoint();
        const QModelIndex index = indexAt(pressPos_);
        // Remembered for mouseMoveEvent(), which has to drag the card that was pressed, not the
        // one under the pointer once the drag distance is reached. A press on empty space stores
        // -1 and starts no drag.
        pressRow_ = index.isValid() ? index.row() : -1;
    }
    QAbstractItemView::mousePressEvent(event);
}

void CenteredQueueListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (pressRow_ >= 0 && (event->buttons() & Qt::LeftButton)
        && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kCaptureRowMimeType), encodeCaptureRow(pressRow_));
        drag->setMimeData(mime);
        const QRect rect = visualRect(model()->index(pressRow_, 0));
        if (rect.isValid()) {
            QPixmap card(rect.size());
            card.fill(Qt::transparent);
            viewport()->render(&card, -rect.topLeft(), QRegion(rect),
                               QWidget::DrawWindowBackground | QWidget::DrawChildren);
            drag->setPixmap(card.scaled(qRound(rect.width() / 2.0), qRound(rect.height() / 2.0),
                                        Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        // Blocks until the card is released. The result is ignored because dropEvent() has already
        // handed over the move, so no row is removed here.
        drag->exec(Qt::MoveAction);
        // Without this, further movement with the button held would start a second drag. The early
        // return also keeps the base class from beginning its own drag.
        pressRow_ = -1;
        return;
    }
    QListView::mouseMoveEvent(event);
}

// A row number means something only in the list it came from, so drags from another queue view do
// not qualify even with the same MIME type.
bool CenteredQueueListView::isOwnRowDrag(const QDropEvent* event) const
{
    return event->source() == this && event->mimeData()
           && event->mimeData()->hasFormat(QString::fromLatin1(kCaptureRowMimeType));
}

void CenteredQueueListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (isOwnRowDrag(event)) {
        event->acceptProposedAction();
        return;
    }
    QAbstractItemView::dragEnterEvent(event);
}

void CenteredQueueListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (isOwnRowDrag(event)) {
        event->acceptProposedAction();
        return;
    }
    QListView::dragMoveEvent(event);
}

// Gives the position the dragged row will have after the move, in the numbering moveItem() uses.
// The lower half of a cell means behind it, and a spot without a cell means the end.
int CenteredQueueListView::dropTarget(int from, const QPoint& pos) const
{
    const int rows = model() ? model()->rowCount() : 0;
    const QModelIndex index = indexAt(pos);
    int target = rows;
    if (index.isValid()) {
        target = index.row() + (visualRect(index).center().y() < pos.y() ? 1 : 0);
    }
    // Taking the row out moves the later ones up by one. With 5 rows, dropping row 1 on the lower
    // half of row 3 gives 4, then 3; dropping row 3 on the upper half of row 1 stays at 1.
    if (from < target) {
        --target;
    }
    return qBound(0, target, qMax(0, rows - 1));
}

void CenteredQueueListView::dropEvent(QDropEvent* event)
{
    if (!isOwnRowDrag(event)) {
        QListView::dropEvent(event);
        return;
    }
    const int rows = model() ? model()->rowCount() : 0;
    // Decoded against the row count at the time of the drop, so a row that vanished during the
    // drag gives -1 and the drop is refused.
    const int from =
        decodeCaptureRow(event->mimeData()->data(QString::fromLatin1(kCaptureRowMimeType)), rows);
    if (from < 0) {
        event->setAccepted(false);
        return;
    }
    const int target = dropTarget(from, event->position().toPoint());
    if (from != target && moveHandler) {
        moveHandler(from, target);
    }
    // A drop on the card's own place is accepted too: it was handled, there was just nothing to
    // move.
    event->acceptProposedAction();
}

// --- delegate ---

CaptureQueueItemDelegate::CaptureQueueItemDelegate(const Binding& binding, QObject* parent)
    : QStyledItemDelegate(parent)
    , binding_(binding)
{
}

CaptureQueueItemDelegate::~CaptureQueueItemDelegate() = default;

void CaptureQueueItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    if (!painter || !binding_.items || !binding_.badgePhase || index.row() < 0
        || index.row() >= binding_.items->size()) {
        return;
    }
    const CaptureItem& item = binding_.items->at(index.row());
    // The binding refers to the owner's repository pointer, so a paint uses whichever repository
    // is set at that moment, or none.
    const auto& repository = *binding_.repository;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF card = QRectF(option.rect).adjusted(3, 3, -3, -3);
    QColor cardColour = Qt::transparent;
    if (option.state & QStyle::State_Selected) {
        cardColour = QColor(239, 246, 255);
    } else if (option.state & QStyle::State_MouseOver) {
        cardColour = QColor(248, 250, 252);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(cardColour);
    painter->drawRoundedRect(card, 6, 6);

    const QSize box = captureQueueThumbnailSize();
    const QRect thumbBox(option.rect.center().x() - box.width() / 2, option.rect.top() + 4, box.width(),
                         box.height());
    // The picture comes from the first source that has one: the item's thumbnail, a scaled copy of
    // its full image, then the cache. The scaled copy is not stored, so it is made again at the
    // next paint.
    QImage image = item.thumbnailImage;
    if (image.isNull() && !item.image.isNull()) {
        image = scaledCaptureThumbnail(item.image, captureThumbnailSize());
    }
    if (item.pending && repository && !item.pageId.isNull()) {
        repository->requestThumbnail(item.pageId);
    }
    if (image.isNull() && binding_.cache && !item.pending && repository && !binding_.sessionId->isNull()
        && !item.pageId.isNull()) {
        const doc::app::CaptureSessionPage page = repository->page(*binding_.sessionId, item.pageId);
        // The page id without braces is the cache key; invalidate() needs the same spelling to
        // match.
        image = binding_.cache->request(item.pageId.toString(QUuid::WithoutBraces), page.imageAsset);
    }
    QRect drawn = thumbBox;
    if (image.isNull()) {
        painter->setPen(QPen(QColor(226, 232, 240), 1));
        painter->setBrush(QColor(241, 245, 249));
        painter->drawRoundedRect(thumbBox, 4, 4);
    } else {
        // Fits the picture into the box without distortion: a 200 x 300 image in a 120 x 90 box is
        // drawn at 60 x 90. `drawn` then also bounds the processing veil.
        const QSize size = image.size().scaled(box, Qt::KeepAspectRatio);
        drawn = QRect(QPoint(0, 0), size);
        drawn.moveCenter(thumbBox.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(drawn, image);
    }
    const bool processing = item.pending || (binding_.rotating && binding_.rotating->contains(item.pageId));
    if (processing && drawn.width() > 0 && drawn.height() > 0) {
        painter->save();
        // Keeps veil and badge on the picture: the badge is 92 px wide, and a narrower image cuts
        // it off at its edges.
        painter->setClipRect(drawn, Qt::ReplaceClip);
        painter->setPen(Qt::NoPen);
        painter->fillRect(drawn, QColor(15, 23, 42, 72));
        const QRectF badge(drawn.center().x() - 46, drawn.center().y() - 35, 92, 70);
        painter->setBrush(QColor(255, 255, 255, 238));
        painter->drawRoundedRect(badge, 10, 10);
        // The phase is read through a pointer, so all busy cells turn in step; painting does not
        // advance it.
        paintSpinner(painter, QPointF(badge.center().x(), badge.top() + 25), 13, *binding_.badgePhase);
        QFont font = painter->font();
        font.setPointSizeF(9.5);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(QColor(51, 65, 85));
        painter->drawText(QRectF(badge.left(), badge.top() + 43, badge.width(), 18), Qt::AlignCenter, QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "处理中"));
        painter->restore();
    }
    QFont font = option.font;
    font.setPointSizeF(kCaptionPointSize);
    painter->setFont(font);
    painter->setPen((option.state & QStyle::State_Selected) ? QColor(29, 78, 216) : QColor(51, 65, 85));
    const int captionTop = thumbBox.top() + thumbBox.height() + 6;
    // With 28 px of text the cell is 47 px taller than the thumbnail, which leaves 47 - 1 - 4 - 9
    // = 33 px here, enough for both lines.
    painter->drawText(QRect(option.rect.left() + 6, captionTop, option.rect.width() - 12,
                            option.rect.bottom() - (thumbBox.top() + thumbBox.height()) - 9),
                      Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                      captureQueueItemText(item, index.row()));
    painter->restore();
}
