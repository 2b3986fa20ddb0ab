#pragma once

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtWidgets/QScrollArea>

class QGridLayout;
class QWidget;

// Sizing and placing shared by the windows, popups and settings dialogs, so
// that they stay usable on small and high-scaling screens.
namespace doc::ui::responsive {

// The rectangle of a card centred in `bounds` with `margin` kept free on each
// side: the preferred size, raised to the minimum, but never beyond the area
// inside the margin. Null for invalid bounds; the bounds themselves when the
// margin leaves nothing.
QRect centeredRect(const QRect& bounds, const QSize& preferred, const QSize& minimum, int margin);
void applyCenteredGeometry(QWidget* widget, const QRect& bounds, const QSize& preferred, const QSize& minimum,
                           int margin);

// `rect` moved, and shrunk where it must be, into `area` (a restored window
// kept on a screen).
QRect fitRectIntoArea(const QRect& rect, const QRect& area, const QSize& minimum);

// The available geometry of the screen that shows most of `rect`; the
// primary screen's when it is on none.
QRect availableScreenGeometry(const QRect& rect);

// How many columns of the grid's widest item fit in `availableWidth`.
int fittingColumnCount(QGridLayout* grid, int availableWidth, int maximumColumns);
// Re-flows the grid's widgets row by row into `columns` columns; a grid that
// already has that count (property "responsiveColumns") is left alone.
void applyGridColumns(QGridLayout* grid, int columns);

// Installs `content` so that the area scrolls instead of squeezing it.
void setScrollContent(QScrollArea* area, QWidget* content);

// A scroll area that brings the field taking the keyboard focus into view.
class FocusAwareScrollArea : public QScrollArea
{
public:
    explicit FocusAwareScrollArea(QWidget* parent = nullptr);
    ~FocusAwareScrollArea() override;
};

} // namespace doc::ui::responsive
