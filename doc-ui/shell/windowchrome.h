#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QCursor>

class QLayout;
class QWidget;

// Whether top-level windows draw their own frame. Off: the windows keep the
// native frame and no controller exists; the drag-area marks stay inert.
constexpr bool useCustomWindowChrome = false;

// What the native frame gives a frameless window: resizing from its edges,
// moving by its title-bar areas and maximising by double-clicking them. It
// filters the application's mouse events for that one window.
class WindowChromeController : public QObject
{
public:
    explicit WindowChromeController(QWidget* window);
    ~WindowChromeController() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    static Qt::Edges hitTestEdges(const QPoint& point, const QSize& size, int margin);
    bool isWindowDragArea(QWidget* widget) const;

private:
    void beginManualMove(const QPoint& globalPos);
    void applyManualMoveResize(const QPoint& globalPos);
    void updateHoverCursor(QWidget* widget, Qt::Edges edges);
    void restoreCursor();
    void clearManualState();

    QPointer<QWidget> window_;
    QPointer<QWidget> cursorWidget_;
    bool cursorWidgetHadCursor_ = false;
    QCursor savedCursor_;
    bool dragging_ = false;
    bool resizing_ = false;
    Qt::Edges resizeEdges_;
    QPoint pressGlobalPos_;
    QPoint dragOffset_;
    QRect pressGeometry_;
};

// Marks `widget` (a page's top bar) as an area that moves the window.
void markWindowDragArea(QWidget* widget, QLayout* layout);
