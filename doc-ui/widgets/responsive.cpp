/*
 * Computes rectangles for windows and popups, re-flows grids and prepares scroll areas so that
 * content copes with little space. The rectangle functions work from their arguments alone, except
 * availableScreenGeometry, which asks the current screens. Grids take two steps:
 * fittingColumnCount measures how many equal columns fit, and applyGridColumns rebuilds the grid
 * for a given count. FocusAwareScrollArea listens to the application's focus changes and scrolls
 * from a queued callback.
 */
#include "doc-ui/widgets/responsive.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLayoutItem>

#include <algorithm>
#include <vector>

namespace doc::ui::responsive {

QRect centeredRect(const QRect& bounds, const QSize& preferred, const QSize& minimum, int margin)
{
    if (!bounds.isValid()) {
        return {};
    }
    const int m = std::max(0, margin);
    // Capped at half the size: bounds 100 wide with margin 60 are inset by 50, which leaves a
    // width of 0 and so returns the bounds.
    const int insetX = std::min(m, bounds.width() / 2);
    const int insetY = std::min(m, bounds.height() / 2);
    const QRect inner = bounds.adjusted(insetX, insetY, -insetX, -insetY);
    if (inner.width() <= 0 || inner.height() <= 0) {
        return bounds;
    }
    // The inner area has the last word, even over the minimum. With 760 inside the margins,
    // preferred 600 and minimum 900 give 760.
    const int width = std::min(std::max(std::max(preferred.width(), 1), std::max(minimum.width(), 1)), inner.width());
    const int height =
        std::min(std::max(std::max(preferred.height(), 1), std::max(minimum.height(), 1)), inner.height());
    return {inner.left() + (inner.width() - width) / 2, inner.top() + (inner.height() - height) / 2, width, height};
}

void applyCenteredGeometry(QWidget* widget, const QRect& bounds, const QSize& preferred, const QSize& minimum,
                           int margin)
{
    if (widget) {
        widget->setGeometry(centeredRect(bounds, preferred, minimum, margin));
    }
}

QRect fitRectIntoArea(const QRect& rect, const QRect& area, const QSize& minimum)
{
    if (!area.isValid()) {
        return rect;
    }
    // An invalid rectangle contributes only its position; its size starts from the minimum. Below,
    // the area limits the size and 1 is the floor.
    QSize size = rect.isValid() ? rect.size() : minimum;
    size.setWidth(std::max(std::min(std::max(size.width(), minimum.width()), area.width()), 1));
    size.setHeight(std::max(std::min(std::max(size.height(), minimum.height()), area.height()), 1));
    // QRect::right() is left + width - 1, hence the + 1. In an area from 0 to 999, a 300 wide
    // rectangle at 900 moves to 700.
    const int left = std::max(std::min(rect.left(), area.right() - size.width() + 1), area.left());
    const int top = std::max(std::min(rect.top(), area.bottom() - size.height() + 1), area.top());
    return {QPoint(left, top), size};
}

QRect availableScreenGeometry(const QRect& rect)
{
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(rect);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * qint64(overlap.height());
        // Starting from 0 with a strict comparison, a screen without overlap never wins and a tie
        // keeps the earlier screen.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best) {
        best = QGuiApplication::primaryScreen();
    }
    return best ? best->availableGeometry() : QRect();
}

int fittingColumnCount(QGridLayout* grid, int availableWidth, int maximumColumns)
{
    if (!grid || grid->count() < 2) {
        return 1;
    }
    int widest = 0;
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem* item = grid->itemAt(i);
        const QSize hint = item->widget() ? item->widget()->sizeHint() : item->sizeHint();
        widest = std::max(widest, hint.width());
    }
    const QMargins margins = grid->contentsMargins();
    const int usable = std::max(0, availableWidth - margins.left() - margins.right());
    const int spacing = std::max(0, grid->horizontalSpacing());
    // Tries the largest count first. With usable 620, spacing 10 and widest 200, three columns get
    // exactly 200 each and fit; with 619 they get 199, so the result is 2.
    for (int n = std::min(grid->count(), maximumColumns); n >= 2; --n) {
        if ((usable - spacing * (n - 1)) / n >= widest) {
            return n;
        }
    }
    return 1;
}

void applyGridColumns(QGridLayout* grid, int columns)
{
    if (!grid) {
        return;
    }
    const int n = std::max(1, columns);
    // An unset property reads as 0 and n is at least 1, so the first call always lays the grid
    // out. Widgets added later are not re-flowed until the count changes.
    if (grid->property("responsiveColumns").toInt() == n) {
        return;
    }
    std::vector<QLayoutItem*> items;
    // Empties the grid before refilling it, so no old cell position survives. Taking an item out
    // leaves its widget alive.
    while (grid->count() > 0) {
        items.push_back(grid->takeAt(0));
    }
    // Callers ask for at most three columns; a fourth is cleared as well so a
    // shrinking count leaves no stretch behind.
    for (int column = 0; column < 4; ++column) {
        grid->setColumnStretch(column, 0);
    }
    for (int column = 0; column < n; ++column) {
        grid->setColumnStretch(column, 1);
    }
    int k = 0;
    for (QLayoutItem* item : items) {
        if (QWidget* widget = item->widget()) {
            // Item 4 in three columns goes to row 1, column 1.
            grid->addWidget(widget, k / n, k % n);
        }
        ++k;
        // addWidget made a new item for the widget, so the old one is no longer needed; deleting
        // it does not delete the widget.
        delete item;
    }
    grid->setProperty("responsiveColumns", n);
    grid->invalidate();
}

void setScrollContent(QScrollArea* area, QWidget* content)
{
    if (!content) {
        return;
    }
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (QLayout* layout = content->layout()) {
        // Makes the layout's minimum size the content's own, which a resizable area respects by
        // scrolling. The content therefore needs its layout before this call.
        layout->setSizeConstraint(QLayout::SetMinimumSize);
    }
    if (area) {
        area->setWidget(content);
    }
}

FocusAwareScrollArea::FocusAwareScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    // Without a QApplication the area still works, but does not follow the focus.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application) {
        return;
    }
    connect(application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        QWidget* content = widget();
        // Skips lost focus and widgets outside the content. isAncestorOf does not count the widget
        // itself, hence the separate comparison.
        if (!now || !content || (now != content && !content->isAncestorOf(now))) {
            return;
        }
        // After the focus change and the layout it may cause have settled.
        QTimer::singleShot(0, this, [this, focused = QPointer<QWidget>(now)] {
            // The field may be destroyed before the timer fires, and the QPointer is null then.
            // The timer's context object drops the call if the area itself is gone.
            if (focused) {
                ensureWidgetVisible(focused, 12, 12);
            }
        });
    });
}

FocusAwareScrollArea::~FocusAwareScrollArea() = default;

} // namespace doc::ui::responsive
