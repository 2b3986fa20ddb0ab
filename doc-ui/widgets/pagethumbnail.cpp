/*
 * Paints one page tile, turns mouse input on it into signals, and lets one tile be dragged onto
 * another. The appearance setters store state and schedule a repaint; paintEvent draws from that
 * state and caches only the scaled picture. Presses are tested against fixed rectangles and
 * reported with the page index, as the tile neither deletes nor moves pages itself. A drag starts
 * in mouseMoveEvent with the identity from setDragIdentity as its payload, and the target tile
 * resolves that payload back to a sibling through dragSource. A slot shared by all tiles holds the
 * dragged one while the drag's loop runs.
 */
#include "doc-ui/widgets/pagethumbnail.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Tile-local pixels. The card ends at y = 198 and the label band runs from 202 to 222, which is
// kTileHeight, so these have to change together with the tile size.
const QRect kCard(0, 0, 140, 198);
const QRect kImageBox(4, 4, 132, 190);
const QRect kLabel(0, 202, 140, 20);
const QRect kCheckBox(6, 6, 18, 18);
// Hit areas are larger than the drawn marks: this one reaches 2 px past the check box on each
// side, the trash one 6 to 8 px past its icon.
const QRect kCheckHit(4, 4, 22, 22);
const QRect kTrashHit(104, 4, 32, 32);
const QRect kTrashIcon(110, 10, 18, 18);

const QColor kOrange(245, 115, 22);
const QColor kBlue(59, 130, 246);

} // namespace

PageThumbnail::PageThumbnail(int pageIndex, QWidget* parent)
    : QWidget(parent)
    , m_pageIndex(pageIndex)
{
    setFixedSize(kTileWidth, kTileHeight);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(true);
}

void PageThumbnail::setThumbnail(const QImage& image)
{
    m_thumbnail = image;
    // Clearing the scaled copy makes the next paint rebuild it; otherwise the previous picture
    // would stay on screen.
    m_scaled = QImage();
    update();
}

void PageThumbnail::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    // Stored before the signal, so a slot that calls isSelected() sees the new value. The early
    // return above ends any loop of slots setting the same value again.
    m_selected = selected;
    emit selectedChanged(selected);
    update();
}

void PageThumbnail::setChecked(bool checked)
{
    if (checked == m_checked) {
        return;
    }
    m_checked = checked;
    emit checkedChanged(m_pageIndex, checked);
    update();
}

void PageThumbnail::setCheckable(bool checkable)
{
    if (checkable == m_checkable) {
        return;
    }
    m_checkable = checkable;
    // Switching the check box off also clears a set check and reports it, so a listener that
    // tracks checked pages stays in step.
    if (!checkable && m_checked) {
        m_checked = false;
        emit checkedChanged(m_pageIndex, false);
    }
    update();
}

void PageThumbnail::setEditable(bool editable)
{
    if (editable == m_editable) {
        return;
    }
    m_editable = editable;
    update();
}

void PageThumbnail::setDragIdentity(const doc::domain::WorkspaceId& workspaceId, quint64 generation,
                                    const doc::domain::PageId& pageId)
{
    m_workspaceId = workspaceId;
    m_generation = generation;
    m_pageId = pageId;
}

QByteArray PageThumbnail::dragPayload() const
{
    // Workspace, generation and page id as text. dragSource compares the bytes whole and never
    // parses them, so both ends follow any change of format made here.
    return QStringLiteral("%1 %2 %3")
        .arg(m_workspaceId.toString())
        .arg(m_generation)
        .arg(m_pageId.toString())
        .toLatin1();
}

void PageThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QColor border(226, 232, 240);
    QColor fill(Qt::white);
    qreal borderWidth = 1;
    // Checked wins over selected: a tile that is both gets the orange card.
    if (m_checked) {
        border = kOrange;
        fill = QColor(255, 247, 237);
        borderWidth = 2;
    } else if (m_selected) {
        border = kBlue;
        fill = QColor(239, 246, 255);
        borderWidth = 2;
    }
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    // A 2 px pen is centred on the outline, so the 1 px inset keeps the whole stroke inside the
    // card.
    painter.drawRoundedRect(QRectF(kCard).adjusted(1, 1, -1, -1), 6, 6);

    QFont font = this->font();
    if (m_thumbnail.isNull()) {
        font.setPixelSize(28);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(QColor(148, 163, 184));
        painter.drawText(kCard, Qt::AlignCenter, QString::number(m_pageIndex + 1));
    } else {
        // Scaled once and reused by later paints. A 600 x 800 image becomes 132 x 176 and is drawn
        // 7 px below the top of the image box.
        if (m_scaled.isNull() || m_scaled.width() > kImageBox.width() || m_scaled.height() > kImageBox.height()) {
            m_scaled = m_thumbnail.scaled(kImageBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawImage(QPoint(kImageBox.left() + (kImageBox.width() - m_scaled.width()) / 2,
                                 kImageBox.top() + (kImageBox.height() - m_scaled.height()) / 2),
                          m_scaled);
    }

    font = this->font();
    font.setPixelSize(11);
    font.setWeight(m_checked || m_selected ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(m_checked ? kOrange : m_selected ? kBlue : QColor(100, 116, 139));
    painter.drawText(kLabel, Qt::AlignHCenter | Qt::AlignTop,
                     QCoreApplication::translate("Quillo::doc-ui/widgets/pagethumbnail", "第 %1 页").arg(m_pageIndex + 1));

    if (m_checkable) {
        painter.setPen(QPen(m_checked ? kBlue : QColor(203, 213, 225), 1.5));
        painter.setBrush(m_checked ? kBlue : QColor(255, 255, 255, 230));
        painter.drawRoundedRect(kCheckBox, 4, 4);
        if (m_checked) {
            const QRect& b = kCheckBox;
            // Maps fractions of the box to pixels, truncating: (0.22, 0.52) in the 18 px box at
            // (6, 6) gives (9, 15).
            const auto at = [&b](double fx, double fy) {
                return QPoint(static_cast<int>(b.x() + fx * b.width()), static_cast<int>(b.y() + fy * b.height()));
            };
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(at(0.22, 0.52), at(0.44, 0.74));
            painter.drawLine(at(0.44, 0.74), at(0.80, 0.30));
        }
    }

    if (m_hovered && m_editable) {
        const QPixmap trash = renderIconPixmap(QStringLiteral("trash"), 18, QColor(220, 38, 38));
        if (!trash.isNull()) {
            painter.drawPixmap(kTrashIcon, trash);
        }
    }
}

void PageThumbnail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    // Kept for every left press, because mouseMoveEvent measures the drag distance from here.
    m_pressPosition = position;
    // Trash and check box are tested first and consume the press, so neither also emits clicked.
    if (m_editable && m_hovered && kTrashHit.contains(position)) {
        emit deleteRequested(m_pageIndex);
        event->accept();
        return;
    }
    if (m_checkable && kCheckHit.contains(position)) {
        m_checked = !m_checked;
        emit checkedChanged(m_pageIndex, m_checked);
        update();
        event->accept();
        return;
    }
    emit clicked(m_pageIndex);
    QWidget::mousePressEvent(event);
}

void PageThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void PageThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is |dx| + |dy|: with a threshold of 10, a move of (6, 3) starts nothing and (6,
    // 4) starts a drag.
    if (!m_editable || !event->buttons().testFlag(Qt::LeftButton)
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    auto* mime = new QMimeData();
    mime->setData(QString::fromLatin1(kMimeType), dragPayload());
    QPixmap picture(size());
    picture.fill(Qt::transparent);
    render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data. Its picture is the tile at half size, 70 x 111.
    drag->setMimeData(mime);
    drag->setPixmap(picture.scaled(qRound(width() / 2.0), qRound(height() / 2.0), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation));
    // Has to exist before exec(), which runs a nested loop and delivers the drop before it
    // returns; without the mark dragSource would refuse the drop.
    const DragInProgress dragging(this);
    drag->exec(Qt::MoveAction);
}

void PageThumbnail::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void PageThumbnail::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

namespace {

// A QPointer turns null when its tile is destroyed, so a stale address can never match a later
// tile.
QPointer<PageThumbnail>& draggedTileSlot()
{
    static QPointer<PageThumbnail> tile;
    return tile;
}

const PageThumbnail* draggedTile()
{
    return draggedTileSlot().data();
}

} // namespace

// Keeps the earlier value for the destructor to put back, so nested guards unwind in order.
PageThumbnail::DragInProgress::DragInProgress(PageThumbnail* tile)
    : previous_(draggedTileSlot())
{
    draggedTileSlot() = tile;
}

PageThumbnail::DragInProgress::~DragInProgress()
{
    draggedTileSlot() = previous_;
}

const PageThumbnail* PageThumbnail::dragSource(const QDropEvent* event) const
{
    // Only a tile of this very list can be dropped here, while this program
    // drags it: the payload must name a sibling tile's page in this
    // workspace generation. Text or data from any other program never
    // matches.
    const QMimeData* mime = event->mimeData();
    const QString format = QString::fromLatin1(kMimeType);
    if (!mime || !mime->hasFormat(format) || !parentWidget()) {
        return nullptr;
    }
    const QByteArray payload = mime->data(format);
    const PageThumbnail* found = nullptr;
    for (const PageThumbnail* sibling : parentWidget()->findChildren<PageThumbnail*>(Qt::FindDirectChildrenOnly)) {
        // Tiles without a page id are skipped, so tiles not yet given an identity cannot match.
        if (!sibling->m_pageId.isNull() && sibling->dragPayload() == payload) {
            found = sibling;
            break;
        }
    }
    // The match above only ties the payload to a sibling. This ties it to the target: a tile of
    // generation 7 cannot land on one of generation 8.
    if (!found || found->m_workspaceId != m_workspaceId || found->m_generation != m_generation) {
        return nullptr;
    }
    // Equal bytes are not enough; the tile must also be the one marked by the guard. source() may
    // be null, and then the mark alone decides.
    if (found != draggedTile() || (event->source() && event->source() != found)) {
        return nullptr;
    }
    return found;
}

void PageThumbnail::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_editable && dragSource(event)) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void PageThumbnail::dropEvent(QDropEvent* event)
{
    // Tested again here, since the tile's state may have changed after the drag entered.
    const PageThumbnail* source = m_editable ? dragSource(event) : nullptr;
    if (!source) {
        event->ignore();
        return;
    }
    // Dropping a tile on itself is accepted but emits nothing. Indexes are zero-based: index 2
    // onto index 5 emits moveRequested(2, 5).
    if (source->pageIndex() != m_pageIndex) {
        emit moveRequested(source->pageIndex(), m_pageIndex);
    }
    event->acceptProposedAction();
}
