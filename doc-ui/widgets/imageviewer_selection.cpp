/*
 * Lets the user mark a rectangle or a split line on the page and, when an action mode is set,
 * confirm or cancel it with two floating buttons. The selection is kept in m_selection as
 * fractions of the page size; a split line is stored as a strip 2 units wide. A drag runs through
 * selectionPress, selectionMove and selectionRelease, with one flag recording its type, and
 * selectionChanged is emitted at release, not during the drag. Confirming or cancelling leaves the
 * mode first and only then tells the listeners.
 */
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/imageviewer.h"

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPen>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

const QColor kSelectionBlue(59, 130, 246);

bool isSplitMode(ImageViewer::SelectionActionMode mode)
{
    return mode == ImageViewer::SelectionSplitLeftRight || mode == ImageViewer::SelectionSplitTopBottom;
}

// Handles run clockwise from 0 at the top left to 7 at the left edge. Opposite handles share a
// cursor, so 3 and 7 both end in the default case.
Qt::CursorShape handleCursor(int handle)
{
    switch (handle) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

// This numbering has to agree with handleCursor and with the switch in selectionMove, or grabbing
// one handle would move a different edge.
QPointF handlePosition(int handle, const QRectF& r)
{
    switch (handle) {
    case 0:
        return r.topLeft();
    case 1:
        return QPointF(r.center().x(), r.top());
    case 2:
        return r.topRight();
    case 3:
        return QPointF(r.right(), r.center().y());
    case 4:
        return r.bottomRight();
    case 5:
        return QPointF(r.center().x(), r.bottom());
    case 6:
        return r.bottomLeft();
    default:
        return QPointF(r.left(), r.center().y());
    }
}

QPushButton* makeSelectionButton(QWidget* parent, const QString& icon, const QColor& background, const QColor& hover)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(makeStateIcon(icon, 14, Qt::white));
    button->setIconSize(QSize(14, 14));
    // A radius of 14 on a 28 pixel square gives a round button.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 14px; background: %1; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(background.name(), hover.name()));
    button->hide();
    button->raise();
    return button;
}

} // namespace

Qt::CursorShape ImageViewer::restingSelectionCursor() const
{
    return m_selectionMode ? Qt::CrossCursor : Qt::ArrowCursor;
}

// Does not touch m_actionMode: every caller gets here with it already at SelectionActionNone, so
// clearSelection also hides the buttons. Unlike setSelectionMode(false), it emits the signal
// without checking whether the mode was on.
void ImageViewer::leaveSelectionMode()
{
    m_selectionMode = false;
    setViewportCursor(Qt::ArrowCursor);
    clearSelection();
    emit selectionModeChanged(false);
}

void ImageViewer::setSelectionActionMode(SelectionActionMode mode)
{
    if (mode == m_actionMode) {
        return;
    }
    m_actionMode = mode;
    if (mode == SelectionActionNone) {
        if (m_selectionMode) {
            leaveSelectionMode();
        } else {
            updateSelectionButtons();
        }
        return;
    }
    // Passing KindNone leaves the mode stored above alone, but it does reset the cursor to an
    // arrow, so the cursor is set again further down.
    if (m_annotationTool != AnnotationShape::KindNone) {
        setAnnotationTool(AnnotationShape::KindNone);
    }
    // Switching from one action to another drops the old selection but sends no
    // selectionModeChanged, as the mode stays on.
    if (m_selectionMode) {
        clearSelection();
    } else {
        m_selectionMode = true;
        setViewportCursor(Qt::CrossCursor);
        emit selectionModeChanged(true);
    }
    // A split starts with its line in the middle, so it can be confirmed without a drag. On a page
    // 800 wide the strip begins at 399 and is stored as x 0.49875 with width 0.0025.
    if (isSplitMode(mode) && m_logicalSize.isValid()) {
        const double middle =
            mode == SelectionSplitLeftRight ? m_logicalSize.width() * 0.5 : m_logicalSize.height() * 0.5;
        storeSelection(splitLineRect(m_logicalSize, mode, middle));
        updateSelectionOverlay();
        setViewportCursor(mode == SelectionSplitLeftRight ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        return;
    }
    setViewportCursor(Qt::CrossCursor);
    updateSelectionButtons();
}

void ImageViewer::setSelectionMode(bool on)
{
    if (on == m_selectionMode) {
        return;
    }
    m_selectionMode = on;
    setViewportCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    if (!on) {
        clearSelection();
    }
    emit selectionModeChanged(on);
}

// The overlay items are deleted and their pointers nulled, so updateSelectionOverlay creates new
// ones when needed. Every call emits selectionChanged, even if the selection was already empty.
void ImageViewer::clearSelection()
{
    m_selection = QRectF(0, 0, 0, 0);
    delete m_selectionRectItem;
    m_selectionRectItem = nullptr;
    delete m_splitLineItem;
    m_splitLineItem = nullptr;
    m_splitting = false;
    updateSelectionButtons();
    emit selectionChanged(QRectF(0, 0, 0, 0));
}

// Gives a strip 2 units wide centred on the position, which is held at least 2 units from either
// edge. On a width of 800, position 0 gives a strip from 1 to 3 and position 799 one from 797 to
// 799. The strip needs a real width because an empty selection counts as none when the buttons are
// placed or clicked.
QRectF ImageViewer::splitLineRect(const QSize& size, SelectionActionMode mode, double position)
{
    if (!size.isValid() || !isSplitMode(mode)) {
        return QRectF(0, 0, 0, 0);
    }
    if (mode == SelectionSplitLeftRight) {
        const double x = std::max(2.0, std::min(position, size.width() - 2.0)) - 1.0;
        return QRectF(x, 0, 2, size.height());
    }
    const double y = std::max(2.0, std::min(position, size.height() - 2.0)) - 1.0;
    return QRectF(0, y, size.width(), 2);
}

// Turns page units into fractions: (200, 150) sized 400 by 300 on an 800 by 600 page becomes 0.25,
// 0.25, 0.5, 0.5. It divides by the page size, so neither side may be zero.
void ImageViewer::storeSelection(const QRectF& r)
{
    const double w = m_logicalSize.width();
    const double h = m_logicalSize.height();
    m_selection = QRectF(r.x() / w, r.y() / h, r.width() / w, r.height() / h);
}

QRectF ImageViewer::selectionLogicalRect() const
{
    const double w = m_logicalSize.width();
    const double h = m_logicalSize.height();
    return QRectF(m_selection.x() * w, m_selection.y() * h, m_selection.width() * w, m_selection.height() * h);
}

QRect ImageViewer::selectionPixelRect() const
{
    if (!m_logicalSize.isValid() || m_selection.width() <= 0 || m_selection.height() <= 0) {
        return {};
    }
    const int w = m_logicalSize.width();
    const int h = m_logicalSize.height();
    // Position and size are rounded separately and can together pass the edge by a pixel. On a
    // width of 101, a start and width of 0.5 both round to 51, reaching 102, and the clip cuts the
    // width to 50.
    return QRect(qRound(w * m_selection.x()), qRound(h * m_selection.y()), qRound(w * m_selection.width()),
                 qRound(h * m_selection.height()))
        .intersected(QRect(0, 0, w, h));
}

void ImageViewer::updateSelectionOverlay()
{
    if (!m_imageItem) {
        return;
    }
    QPen pen(kSelectionBlue, 0, Qt::DashLine);
    pen.setCosmetic(true);
    // Only one of the two overlay items exists at a time; the other is deleted when the mode
    // changes between a split and a rectangle.
    if (!isSplitMode(m_actionMode)) {
        delete m_splitLineItem;
        m_splitLineItem = nullptr;
        if (!m_selectionRectItem) {
            m_selectionRectItem = new QGraphicsRectItem(m_imageItem);
            m_selectionRectItem->setPen(pen);
            QColor fill = kSelectionBlue;
            fill.setAlpha(32);
            m_selectionRectItem->setBrush(fill);
            // Places the selection above the text line frames at 100 and the barcode frames at
            // 150, which share the same parent.
            m_selectionRectItem->setZValue(1000);
        }
        if (m_logicalSize.isValid()) {
            m_selectionRectItem->setRect(selectionLogicalRect());
        }
    } else {
        delete m_selectionRectItem;
        m_selectionRectItem = nullptr;
        if (!m_splitLineItem) {
            m_splitLineItem = new QGraphicsLineItem(m_imageItem);
            m_splitLineItem->setPen(pen);
            m_splitLineItem->setZValue(1000);
        }
        if (m_logicalSize.isValid()) {
            const QRectF r = selectionLogicalRect();
            if (m_actionMode == SelectionSplitLeftRight) {
                // The centre of the stored strip is the line itself: a strip from 399 to 401 gives
                // 400.
                m_splitLineItem->setLine(r.center().x(), 0, r.center().x(), m_logicalSize.height());
            } else {
                m_splitLineItem->setLine(0, r.center().y(), m_logicalSize.width(), r.center().y());
            }
        }
    }
    updateSelectionButtons();
}

// Positions are in viewport pixels and depend on scroll and zoom, so the buttons have to be placed
// again whenever the view or the selection changes.
void ImageViewer::updateSelectionButtons()
{
    if (!m_confirmButton || !m_cancelButton) {
        return;
    }
    if (!m_imageItem || !m_logicalSize.isValid() || m_actionMode == SelectionActionNone || m_selection.width() <= 0
        || m_selection.height() <= 0) {
        m_confirmButton->hide();
        m_cancelButton->hide();
        return;
    }
    const QRectF r = selectionLogicalRect();
    const QRect v = QRect(mapFromScene(r.topLeft()), mapFromScene(r.bottomRight())).normalized();
    const int cw = m_confirmButton->width();
    const int ch = m_confirmButton->height();
    // Width of the pair with its gap: 28 + 28 + 6 = 62.
    const int g = cw + m_cancelButton->width() + 6;
    int x = 0;
    int y = 0;
    if (m_actionMode == SelectionSplitLeftRight) {
        x = v.center().x() - g / 2;
        y = 12;
    } else {
        // The pair sits above the selection, lined up with its right edge.
        x = v.right() - g;
        y = v.top() - ch - 8;
    }
    const int viewportWidth = viewport()->width();
    x = std::max(x, 8);
    if (x + g > viewportWidth - 8) {
        x = viewportWidth - g - 8;
    }
    // Without room above, the pair goes below the selection, but no lower than the viewport
    // allows. In a viewport 600 high with the selection ending at 599, y becomes 564 instead of
    // 607.
    if (y < 8) {
        y = std::min(v.bottom() + 8, viewport()->height() - ch - 8);
    }
    m_confirmButton->move(x, y);
    m_cancelButton->move(x + cw + 6, y);
    m_confirmButton->show();
    m_cancelButton->show();
    m_confirmButton->raise();
    m_cancelButton->raise();
}

// Returns 0 to 7 for a handle, -1 for the inside and -2 for outside or no selection.
int ImageViewer::selectionHandleAt(const QPointF& p) const
{
    if (!m_logicalSize.isValid() || m_selection.width() <= 0 || m_selection.height() <= 0) {
        return -2;
    }
    const QRectF r = selectionLogicalRect();
    // Ten screen pixels expressed in page units, but no less than 6 units: 20 at zoom 0.5, and 6
    // at zoom 4, where the division alone gives 2.5. On a small selection the reaches overlap and
    // the lowest handle number wins.
    const double tolerance = std::max(10.0 / m_zoomScale, 6.0);
    for (int handle = 0; handle < 8; ++handle) {
        const QPointF d = handlePosition(handle, r) - p;
        if (std::hypot(d.x(), d.y()) <= tolerance) {
            return handle;
        }
    }
    return r.contains(p) ? -1 : -2;
}

// Can be called repeatedly; once both buttons exist it does nothing. The viewport is their parent,
// so it owns them and their positions are relative to it.
void ImageViewer::ensureSelectionButtons()
{
    if (!viewport() || (m_confirmButton && m_cancelButton)) {
        return;
    }
    m_confirmButton =
        makeSelectionButton(viewport(), QStringLiteral("check"), QColor(22, 163, 74), QColor(21, 128, 61));
    m_cancelButton = makeSelectionButton(viewport(), QStringLiteral("close"), QColor(220, 38, 38), QColor(185, 28, 28));
    connect(m_confirmButton, &QPushButton::clicked, this, &ImageViewer::onConfirmClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &ImageViewer::onCancelClicked);
}

void ImageViewer::onConfirmClicked()
{
    if (m_actionMode == SelectionActionNone || m_selection.width() <= 0 || m_selection.height() <= 0) {
        return;
    }
    // Both values are copied first because leaveSelectionMode empties m_selection. The signal
    // comes last, so a listener can start a new action without it being cleared afterwards.
    const QRectF region = m_selection;
    const SelectionActionMode mode = m_actionMode;
    m_actionMode = SelectionActionNone;
    if (m_selectionMode) {
        leaveSelectionMode();
    }
    emit selectionActionConfirmed(mode, region);
}

void ImageViewer::onCancelClicked()
{
    if (m_actionMode == SelectionActionNone) {
        return;
    }
    const SelectionActionMode mode = m_actionMode;
    m_actionMode = SelectionActionNone;
    if (m_selectionMode) {
        leaveSelectionMode();
    }
    emit selectionActionCancelled(mode);
}

// Each press undoes one level: a pending action first, otherwise the selection, otherwise the
// selection mode. Cancelling an action leaves the selection mode as well.
void ImageViewer::handleEscape()
{
    if (m_actionMode != SelectionActionNone) {
        onCancelClicked();
    } else if (m_selection.width() > 0 && m_selection.height() > 0) {
        clearSelection();
    } else if (m_selectionMode) {
        leaveSelectionMode();
    }
}

void ImageViewer::selectionPress(const QPointF& p)
{
    // In a split mode a press anywhere moves the line there; it need not hit the line.
    if (isSplitMode(m_actionMode) && m_logicalSize.isValid()) {
        m_splitting = true;
        const double position = m_actionMode == SelectionSplitLeftRight ? p.x() : p.y();
        storeSelection(splitLineRect(m_logicalSize, m_actionMode, position));
        updateSelectionOverlay();
        setViewportCursor(m_actionMode == SelectionSplitLeftRight ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        return;
    }
    if (m_logicalSize.isValid() && m_selection.width() > 0 && m_selection.height() > 0) {
        const int handle = selectionHandleAt(p);
        if (handle == -1) {
            m_moving = true;
            // For a move the anchor is the pointer's offset within the selection; for a resize or
            // a new rectangle it is the point pressed.
            m_dragAnchor = p - selectionLogicalRect().topLeft();
            setViewportCursor(Qt::SizeAllCursor);
            return;
        }
        if (handle >= 0) {
            m_resizing = true;
            m_activeHandle = handle;
            m_dragAnchor = p;
            setViewportCursor(handleCursor(handle));
            return;
        }
    }
    // A press outside the selection starts a new one. Listeners hear nothing of the old one going
    // until the button is released.
    m_selection = QRectF(0, 0, 0, 0);
    updateSelectionOverlay();
    m_creating = true;
    m_dragAnchor = p;
    updateSelectionButtons();
}

void ImageViewer::selectionMove(const QPointF& p)
{
    const bool valid = m_logicalSize.isValid();
    const double w = m_logicalSize.width();
    const double h = m_logicalSize.height();
    if (m_splitting && isSplitMode(m_actionMode) && valid) {
        const double position = m_actionMode == SelectionSplitLeftRight ? p.x() : p.y();
        storeSelection(splitLineRect(m_logicalSize, m_actionMode, position));
        updateSelectionOverlay();
        return;
    }
    if (m_moving && m_actionMode != SelectionActionNone && valid) {
        QRectF r = selectionLogicalRect();
        // Keeps the whole rectangle on the page without changing its size: one 200 wide on a page
        // of 800 can have x from 0 to 600.
        const double x = std::max(0.0, std::min(w - r.width(), p.x() - m_dragAnchor.x()));
        const double y = std::max(0.0, std::min(h - r.height(), p.y() - m_dragAnchor.y()));
        r.moveTopLeft(QPointF(x, y));
        storeSelection(r);
        updateSelectionOverlay();
        return;
    }
    if (m_resizing && m_actionMode != SelectionActionNone && valid) {
        QRectF r = selectionLogicalRect();
        switch (m_activeHandle) {
        case 0:
            r.setTopLeft(p);
            break;
        case 1:
            r.setTop(p.y());
            break;
        case 2:
            r.setTopRight(p);
            break;
        case 3:
            r.setRight(p.x());
            break;
        case 4:
            r.setBottomRight(p);
            break;
        case 5:
            r.setBottom(p.y());
            break;
        case 6:
            r.setBottomLeft(p);
            break;
        case 7:
            r.setLeft(p.x());
            break;
        default:
            break;
        }
        r = r.normalized();
        r.setWidth(std::max(r.width(), 8.0));
        r.setHeight(std::max(r.height(), 8.0));
        // Clipping comes after the minimum size is applied, so the enlarged rectangle cannot reach
        // past the page.
        storeSelection(r.intersected(QRectF(0, 0, w, h)));
        updateSelectionOverlay();
        return;
    }
    if (m_creating) {
        // normalized() allows a drag in any direction: from (300, 200) to (100, 50) gives (100,
        // 50) sized 200 by 150.
        const QRectF r = QRectF(m_dragAnchor, p).normalized().intersected(QRectF(0, 0, w, h));
        if (valid) {
            storeSelection(r);
        }
        updateSelectionOverlay();
    }
}

void ImageViewer::selectionRelease()
{
    if (m_splitting) {
        m_splitting = false;
        setViewportCursor(m_actionMode == SelectionSplitTopBottom ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        emit selectionChanged(m_selection);
        return;
    }
    if (m_moving) {
        m_moving = false;
        setViewportCursor(restingSelectionCursor());
        emit selectionChanged(m_selection);
        return;
    }
    if (m_resizing) {
        m_resizing = false;
        m_activeHandle = -2;
        setViewportCursor(restingSelectionCursor());
        emit selectionChanged(m_selection);
        return;
    }
    if (m_creating) {
        m_creating = false;
        const QRect r = selectionPixelRect();
        // Under 4 page pixels on either side counts as a click, not a drag. clearSelection then
        // reports an empty selection to listeners.
        if (r.width() < 4 || r.height() < 4) {
            clearSelection();
        } else {
            emit selectionChanged(m_selection);
        }
    }
}

// In a split mode the cursor is the same everywhere, as a press anywhere moves the line. Otherwise
// it shows what a press at this point would grab.
void ImageViewer::updateSelectionHoverCursor(const QPointF& p)
{
    if (m_actionMode == SelectionSplitLeftRight) {
        setViewportCursor(Qt::SizeHorCursor);
    } else if (m_actionMode == SelectionSplitTopBottom) {
        setViewportCursor(Qt::SizeVerCursor);
    } else if (m_selection.width() > 0 && m_selection.height() > 0) {
        const int handle = selectionHandleAt(p);
        setViewportCursor(handle >= 0 ? handleCursor(handle) : handle == -1 ? Qt::SizeAllCursor : Qt::CrossCursor);
    } else {
        setViewportCursor(Qt::CrossCursor);
    }
}
