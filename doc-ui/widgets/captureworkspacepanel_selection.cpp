/*
 * Turns mouse and key events on the preview overlay into edits of `selections_` and paints the
 * result. Rectangles are kept in frame units from 0 to 1 and mapped to widget pixels for drawing
 * and hit-testing, so they stay on the same part of the picture when the preview is resized. A
 * press starts an edit, moves recompute the rectangle from its state at the press, and a release
 * or cancel ends the edit and emits `cameraSelectionsChanged`. State changes end in
 * `updateSelectionControls`, which brings the buttons, overlay and cursor into line.
 */
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>

#include <array>
#include <cmath>

namespace {

constexpr int kMaxSelections = 20;
// How near a handle the pointer must be to grab it, in widget pixels.
constexpr double kHandleReach = 7.0;
// Selections smaller than this on screen are taken for slips and undone.
constexpr double kMinSelectionPixels = 12.0;

// The rectangle's part inside the frame; one wholly outside it has no area.
QRectF clampToUnitRect(const QRectF& rect)
{
    // The corners are clamped separately, so a rectangle that sticks out is cut and not shifted:
    // left -0.2 with width 0.5 becomes left 0 with width 0.3.
    const QRectF r = rect.normalized();
    const QPointF topLeft(qBound(0.0, r.left(), 1.0), qBound(0.0, r.top(), 1.0));
    const QPointF bottomRight(qBound(0.0, r.right(), 1.0), qBound(0.0, r.bottom(), 1.0));
    return QRectF(topLeft, bottomRight).normalized();
}

// Clockwise from the top-left corner; the opposite of handle i is (i + 4) % 8.
std::array<QPointF, 8> selectionHandlePoints(const QRectF& r)
{
    const QPointF c = r.center();
    return {r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),   QPointF(r.right(), c.y()),
            r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
}

// Opposite handles share a cursor, hence the remainder: handles 1 (top) and 5 (bottom) both give
// 1, the vertical arrow.
Qt::CursorShape handleCursor(int handle)
{
    switch (handle % 4) {
    case 0:
        return Qt::SizeFDiagCursor;
    case 1:
        return Qt::SizeVerCursor;
    case 2:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

// Resizing by `handle` to the pointer `q`, computed afresh from the rectangle
// at the start of the drag.
QRectF resizedSelection(const QRectF& o, int handle, const QPointF& q, bool keepAspect)
{
    // An edge follows the pointer if the handle lies on it, and a corner handle lies on two edges.
    // Normalising afterwards lets the pointer cross the opposite edge, which flips the rectangle
    // without giving it a negative size.
    const double left = (handle == 0 || handle == 6 || handle == 7) ? q.x() : o.left();
    const double top = (handle == 0 || handle == 1 || handle == 2) ? q.y() : o.top();
    const double right = (handle == 2 || handle == 3 || handle == 4) ? q.x() : o.right();
    const double bottom = (handle == 4 || handle == 5 || handle == 6) ? q.y() : o.bottom();
    QRectF r = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    if (!keepAspect || o.height() <= 0) {
        return clampToUnitRect(r);
    }
    // The ratio is taken in frame units. It also holds on screen, because the mapping to the
    // widget scales each axis by a fixed factor.
    const double ratio = o.width() / o.height();
    const double w = r.width();
    const double h = r.height();
    // Top and bottom handles set the height. The width follows from the ratio and spreads evenly
    // about the original centre; the left and right handles do the same with the axes swapped.
    if (handle == 1 || handle == 5) {
        r = QRectF(o.center().x() - ratio * h / 2, r.top(), ratio * h, h);
    } else if (handle == 3 || handle == 7) {
        r = QRectF(r.left(), o.center().y() - w / ratio / 2, w, w / ratio);
    } else {
        // Never smaller than what the pointer spans.
        const QSizeF size = (h > 0 && w / h > ratio) ? QSizeF(w, w / ratio) : QSizeF(ratio * h, h);
        // The opposite corner stays put and the corrected size grows from it towards the pointer.
        // With a ratio of 2 and a pointer span of 0.3 by 0.3, the size becomes 0.6 by 0.3.
        const QPointF anchor = selectionHandlePoints(o)[(handle + 4) % 8];
        const double x = q.x() < anchor.x() ? anchor.x() - size.width() : anchor.x();
        const double y = q.y() < anchor.y() ? anchor.y() - size.height() : anchor.y();
        r = QRectF(QPointF(x, y), size);
    }
    // Clamping comes last, so at the frame's edge staying inside takes precedence over the ratio.
    return clampToUnitRect(r);
}

} // namespace

void CaptureWorkspacePanel::setRegionSelectionEnabled(bool enabled)
{
    // The capture page repeats this on every preview frame; refreshing the
    // controls each time would reset the hover cursor under the pointer.
    if (enabled == selectionEnabled_) {
        return;
    }
    selectionEnabled_ = enabled;
    if (!enabled) {
        cancelSelectionEdit();
    }
    updateSelectionControls();
}

// Leaving multi-target mode keeps the current selection, or the first if none is current, and
// announces the shortened list.
void CaptureWorkspacePanel::setRegionSelectionOptions(bool multiTarget, bool locked, bool keepAspect)
{
    multiTarget_ = multiTarget;
    keepAspect_ = keepAspect;
    if (!multiTarget_ && selections_.size() > 1) {
        const QRectF keep = selections_.at(qMax(0, currentSelection_));
        selections_ = {keep};
        currentSelection_ = 0;
        emit cameraSelectionsChanged(selections_);
    }
    // A lock request without selections has no effect, so callers should read `selectionsLocked()`
    // back and not assume that it was taken.
    const bool effective = locked && !selections_.isEmpty();
    if (effective != selectionsLocked_) {
        cancelSelectionEdit();
        selectionsLocked_ = effective;
    }
    updateSelectionControls();
}

void CaptureWorkspacePanel::setSelectionsLocked(bool locked)
{
    const bool effective = locked && !selections_.isEmpty();
    // An unfinished drag is undone before the lock changes, so a half-dragged rectangle is not
    // locked in place. Without a running edit the cancel does nothing and emits nothing.
    if (effective != selectionsLocked_) {
        cancelSelectionEdit();
    }
    selectionsLocked_ = effective;
    updateSelectionControls();
}

void CaptureWorkspacePanel::setSelectionEditable(bool editable)
{
    if (editable == selectionEditable_) {
        return;
    }
    if (!editable) {
        cancelSelectionEdit();
    }
    selectionEditable_ = editable;
    updateSelectionControls();
}

// Replaces the list without emitting `cameraSelectionsChanged`, unlike a user's edit. Rectangles
// are cut to the frame, and those left without area are dropped.
void CaptureWorkspacePanel::setCameraSelections(const QList<QRectF>& selections)
{
    selections_.clear();
    for (const QRectF& rect : selections) {
        const QRectF inside = clampToUnitRect(rect);
        if (inside.width() > 0 && inside.height() > 0 && selections_.size() < kMaxSelections) {
            selections_.append(inside);
        }
        // In single-target mode the first usable rectangle wins, not simply the first one given:
        // if the first lies outside the frame, the second is taken.
        if (!multiTarget_ && !selections_.isEmpty()) {
            break;
        }
    }
    currentSelection_ = selections_.isEmpty() ? -1 : 0;
    // An empty list must not stay locked, since the lock button is disabled without selections and
    // the user could not unlock it.
    if (selections_.isEmpty() && selectionsLocked_) {
        cancelSelectionEdit();
        selectionsLocked_ = false;
    }
    updateSelectionControls();
}

void CaptureWorkspacePanel::updateSelectionControls()
{
    const bool shown = selectionEnabled_;
    for (QPushButton* button : {deleteSelectionButton_, clearSelectionsButton_, lockSelectionsButton_}) {
        button->setVisible(shown);
    }
    const bool editable = shown && selectionEditable_ && !selectionsLocked_;
    deleteSelectionButton_->setEnabled(editable && currentSelection_ >= 0);
    clearSelectionsButton_->setEnabled(editable && !selections_.isEmpty());
    // This leaves out the lock state on purpose: the same button unlocks, so it has to stay
    // enabled while the selections are locked.
    lockSelectionsButton_->setEnabled(shown && selectionEditable_ && !selections_.isEmpty());
    {
        // `setChecked` emits `toggled` when the state changes; blocking it keeps this refresh from
        // passing for a click by the user.
        const QSignalBlocker quiet(lockSelectionsButton_);
        lockSelectionsButton_->setChecked(selectionsLocked_);
    }
    lockSelectionsButton_->setText(selectionsLocked_ ? QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "解锁") : QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "锁定"));
    selectionOverlay_->setGeometry(0, 0, previewSurface_->width(), previewSurface_->height());
    selectionOverlay_->setVisible(shown);
    // During a drag the cursor set at its start is left alone.
    if (editMode_ == SelectionEditMode::None) {
        selectionOverlay_->setCursor(editable ? Qt::CrossCursor : Qt::ArrowCursor);
    }
    raiseCameraChrome();
    selectionOverlay_->update();
}

// Maps frame units to the rectangle where the picture is shown: with a target starting at 100 and
// 800 wide, x = 0.25 lands on 300. `widgetToNormalised` is the inverse for points.
QRectF CaptureWorkspacePanel::selectionToWidget(const QRectF& normalised) const
{
    const QRectF t = previewSurface_->displayMapping().targetRect;
    return QRectF(t.left() + normalised.x() * t.width(), t.top() + normalised.y() * t.height(),
                  normalised.width() * t.width(), normalised.height() * t.height());
}

QPointF CaptureWorkspacePanel::widgetToNormalised(const QPointF& point) const
{
    const QRectF t = previewSurface_->displayMapping().targetRect;
    if (t.width() <= 0 || t.height() <= 0) {
        return {};
    }
    // Clamping pins a drag that leaves the picture to its border, so edits never see coordinates
    // outside 0 to 1.
    return {qBound(0.0, (point.x() - t.left()) / t.width(), 1.0), qBound(0.0, (point.y() - t.top()) / t.height(), 1.0)};
}

std::pair<int, int> CaptureWorkspacePanel::hitTestSelection(const QPointF& point) const
{
    // Only the current selection has handles, and only while it can be edited.
    if (currentSelection_ >= 0 && currentSelection_ < selections_.size() && !selectionsLocked_) {
        // Handles are tested before bodies, so a handle of the current selection can still be
        // grabbed where another selection covers it.
        const auto handles = selectionHandlePoints(selectionToWidget(selections_.at(currentSelection_)));
        for (int h = 0; h < 8; ++h) {
            if (std::hypot(handles[h].x() - point.x(), handles[h].y() - point.y()) <= kHandleReach) {
                return {currentSelection_, h};
            }
        }
    }
    // Runs backwards because later selections are painted on top; where two overlap, the one the
    // user sees in front is hit.
    for (int i = int(selections_.size()) - 1; i >= 0; --i) {
        if (selectionToWidget(selections_.at(i)).contains(point)) {
            return {i, -1};
        }
    }
    return {-1, -1};
}

void CaptureWorkspacePanel::beginSelectionEdit(const QPointF& point)
{
    // A press beside the picture, in the margin around the displayed frame, starts nothing.
    if (!selectionEditable_ || selectionsLocked_ || !previewSurface_->displayRect().contains(point.toPoint())) {
        return;
    }
    const auto [hit, handle] = hitTestSelection(point);
    dragStart_ = widgetToNormalised(point);
    dragHandle_ = handle;
    editCreatedSelection_ = false;
    if (hit >= 0) {
        currentSelection_ = hit;
        editOriginalRect_ = selections_.at(hit);
        editMode_ = handle >= 0 ? SelectionEditMode::Resize : SelectionEditMode::Move;
    } else {
        // At the limit the press is ignored: `editMode_` stays `None`, so the moves and the
        // release that follow do nothing.
        if (selections_.size() >= kMaxSelections) {
            return;
        }
        if (!multiTarget_) {
            selections_.clear();
        }
        // A placeholder with no area until the first move; it is never drawn.
        editOriginalRect_ = QRectF(dragStart_, QSizeF(-1, -1));
        selections_.append(editOriginalRect_);
        currentSelection_ = int(selections_.size()) - 1;
        editMode_ = SelectionEditMode::Create;
        editCreatedSelection_ = true;
    }
    updateSelectionControls();
}

// Works from `editOriginalRect_` and not from the last step, so rounding does not add up over a
// long drag, and returning to the start point restores the start rectangle.
void CaptureWorkspacePanel::updateSelectionEdit(const QPointF& point)
{
    if (editMode_ == SelectionEditMode::None || currentSelection_ < 0 || currentSelection_ >= selections_.size()) {
        return;
    }
    const QPointF q = widgetToNormalised(point);
    const QRectF& o = editOriginalRect_;
    QRectF next;
    switch (editMode_) {
    case SelectionEditMode::Create:
        next = clampToUnitRect(QRectF(dragStart_, q));
        break;
    case SelectionEditMode::Move:
        next = o.translated(q - dragStart_);
        // Shifts the rectangle back inside and keeps its size: with width 0.3, a left edge dragged
        // to 0.9 stops at 0.7.
        next.moveLeft(qBound(0.0, next.left(), 1.0 - next.width()));
        next.moveTop(qBound(0.0, next.top(), 1.0 - next.height()));
        break;
    default:
        next = resizedSelection(o, dragHandle_, q, keepAspect_);
        break;
    }
    selections_[currentSelection_] = next;
    selectionOverlay_->update();
}

// Ends an edit for both commit and cancel. A rectangle that is undone or too small is removed if
// this edit created it, and otherwise goes back to its original.
void CaptureWorkspacePanel::finishSelectionEdit(bool undo)
{
    if (editMode_ == SelectionEditMode::None) {
        return;
    }
    if (currentSelection_ >= 0 && currentSelection_ < selections_.size()) {
        const QRectF shown = selectionToWidget(selections_.at(currentSelection_));
        // The limit applies to screen pixels, so the same region may pass on a large preview and
        // fail on a small one. A click without a move also ends here, as its placeholder has a
        // negative size.
        const bool tooSmall = !previewSurface_->displayMapping().isUsable() || shown.width() < kMinSelectionPixels
                              || shown.height() < kMinSelectionPixels;
        if (undo || tooSmall) {
            if (editCreatedSelection_) {
                selections_.removeAt(currentSelection_);
            } else {
                selections_[currentSelection_] = editOriginalRect_;
            }
        }
    }
    // Removing the last entry leaves the index one too high: if index 3 is removed from four
    // selections, it falls back to 2.
    currentSelection_ = selections_.isEmpty() ? -1 : qMin(currentSelection_, int(selections_.size()) - 1);
    // The edit state is reset before the signal goes out. A receiver that calls a setter then
    // finds no edit running, and the cancel inside returns at once.
    editMode_ = SelectionEditMode::None;
    editCreatedSelection_ = false;
    dragHandle_ = -1;
    emit cameraSelectionsChanged(selections_);
    updateSelectionControls();
}

void CaptureWorkspacePanel::commitSelectionEdit()
{
    finishSelectionEdit(false);
}

void CaptureWorkspacePanel::cancelSelectionEdit()
{
    finishSelectionEdit(true);
}

void CaptureWorkspacePanel::updateSelectionCursor(const QPointF& point)
{
    if (!selectionEditable_) {
        selectionOverlay_->setCursor(Qt::BusyCursor);
        return;
    }
    if (editMode_ != SelectionEditMode::None) {
        return;
    }
    const auto [hit, handle] = hitTestSelection(point);
    if (selectionsLocked_) {
        selectionOverlay_->setCursor(hit >= 0 ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    } else if (handle >= 0) {
        selectionOverlay_->setCursor(handleCursor(handle));
    } else {
        selectionOverlay_->setCursor(hit >= 0 ? Qt::SizeAllCursor : Qt::CrossCursor);
    }
}

// Returns true for events dealt with here and false for those left to normal handling.
bool CaptureWorkspacePanel::handleSelectionEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(selectionOverlay_);
        paintSelections(&painter);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The overlay needs keyboard focus for Delete and Escape to reach it.
            selectionOverlay_->setFocus(Qt::MouseFocusReason);
            beginSelectionEdit(mouse->position());
        }
        return true;
    }
    case QEvent::MouseMove: {
        const QPointF point = static_cast<QMouseEvent*>(event)->position();
        if (selectionEditable_) {
            updateSelectionEdit(point);
        }
        updateSelectionCursor(point);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            commitSelectionEdit();
        }
        return true;
    case QEvent::KeyPress: {
        if (!selectionEditable_) {
            return true;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // Going through the button applies its enabled state too: `click()` does nothing on a
            // disabled button, so locked selections survive the key.
            deleteSelectionButton_->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelSelectionEdit();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void CaptureWorkspacePanel::paintSelections(QPainter* painter)
{
    if (!selectionEnabled_ || !previewSurface_->displayMapping().isUsable()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor accent(25, 190, 163, 230);
    for (int i = 0; i < selections_.size(); ++i) {
        const QRectF rect = selectionToWidget(selections_.at(i));
        // Skips the placeholder of a drag that has not moved yet.
        if (rect.width() <= 0 || rect.height() <= 0) {
            continue;
        }
        const bool current = i == currentSelection_;
        paintTrackedPolygon(painter, QPolygonF(rect), current ? 2.5 : 1.8);
        const QRectF badge(rect.left() + 4, rect.top() + 4, 24, 20);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawRoundedRect(badge, 5, 5);
        QFont font = painter->font();
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(badge, Qt::AlignCenter, QString::number(i + 1));
        // Handles are drawn under the same condition on which `hitTestSelection` offers them. The
        // squares reach 4 pixels from the point, a little less than the grab distance.
        if (current && !selectionsLocked_) {
            painter->setPen(QPen(Qt::white, 1));
            painter->setBrush(accent);
            for (const QPointF& handle : selectionHandlePoints(rect)) {
                painter->drawRect(QRectF(handle.x() - 4, handle.y() - 4, 8, 8));
            }
        }
    }
}
