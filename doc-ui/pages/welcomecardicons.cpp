/*
 * Paints four symbol widgets from filled paths and a few pen strokes. Each paintEvent opens a
 * painter on its own widget and calls beginIcon first, which sets the scale and lays down the
 * tile; coordinates and pen widths after that call are in grid units. The layers go on back to
 * front, and their differing white alphas let more or less of the tile colour through. beginIcon
 * leaves the painter without a pen, so strokes need one set first.
 */
#include "doc-ui/pages/welcomecardicons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

QColor white(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

// Antialiased, scaled to the 56 x 56 design grid, with the accent tile drawn.
void beginIcon(QPainter& painter, const QWidget* widget, const QColor& accent)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Each axis has its own factor, so a widget that is not square stretches the picture. At 40 x
    // 40 the factor is 40 / 56 = 0.71, and a pen of width 1.6 comes out about 1.1 pixels wide.
    painter.scale(widget->width() / 56.0, widget->height() / 56.0);
    painter.setPen(Qt::NoPen);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, 56, 56), 12, 12);
    painter.fillPath(tile, accent);
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// A square cap runs half the pen width past each end: a line from 19 to 37 at width 1.6 covers
// 18.2 to 37.8.
QPen linePen(const QColor& color, qreal width, Qt::PenCapStyle cap = Qt::SquareCap,
             Qt::PenJoinStyle join = Qt::BevelJoin)
{
    return QPen(color, width, Qt::SolidLine, cap, join);
}

} // namespace

FileIconWidget::FileIconWidget(QWidget* parent, const QColor& accent)
    : QWidget(parent)
    , accent_(accent)
{}

FileIconWidget::~FileIconWidget() = default;

void FileIconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    beginIcon(painter, this, accent_);
    QPainterPath sheet;
    sheet.moveTo(14, 10);
    sheet.lineTo(33, 10);
    sheet.lineTo(42, 19);
    sheet.lineTo(42, 46);
    sheet.lineTo(14, 46);
    sheet.closeSubpath();
    painter.fillPath(sheet, white(220));
    QPainterPath fold;
    fold.moveTo(33, 10);
    fold.lineTo(42, 19);
    fold.lineTo(33, 19);
    fold.closeSubpath();
    painter.fillPath(fold, white(120));
    painter.setPen(linePen(accent_, 1.6));
    painter.drawLine(QPointF(19, 24), QPointF(37, 24));
    painter.drawLine(QPointF(19, 29), QPointF(37, 29));
    painter.drawLine(QPointF(19, 34), QPointF(30, 34));
}

FolderIconWidget::FolderIconWidget(QWidget* parent, const QColor& accent)
    : QWidget(parent)
    , accent_(accent)
{}

FolderIconWidget::~FolderIconWidget() = default;

void FolderIconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    beginIcon(painter, this, accent_);
    fillRounded(painter, QRectF(11, 22, 34, 24), 4, white(130));
    QPainterPath tab;
    tab.moveTo(11, 22);
    tab.lineTo(11, 18);
    tab.quadTo(11, 16, 13, 16);
    tab.lineTo(22, 16);
    tab.quadTo(24, 16, 25, 18);
    tab.lineTo(26, 20);
    tab.lineTo(45, 20);
    tab.quadTo(45, 20, 45, 22);
    tab.lineTo(11, 22);
    tab.closeSubpath();
    painter.fillPath(tab, white(200));
    // The front panel ends at y = 43 and the back one at y = 46, so a strip of the fainter back
    // stays visible below it.
    fillRounded(painter, QRectF(11, 21, 34, 22), 3, white(210));
    painter.setPen(linePen(accent_, 1.8, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(28, 36), QPointF(28, 29));
    const QPointF arrow[] = {{24, 32}, {28, 27}, {32, 32}};
    painter.drawPolyline(arrow, 3);
}

CameraIconWidget::CameraIconWidget(QWidget* parent)
    : QWidget(parent)
{}

CameraIconWidget::~CameraIconWidget() = default;

void CameraIconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    beginIcon(painter, this, QColor(0x5B, 0x6B, 0xE8));
    painter.setPen(linePen(Qt::white, 3, Qt::RoundCap, Qt::RoundJoin));
    // The post's round cap reaches y = 42.5 and so ends inside the base, which spans 39 to 44.
    const QPointF stand[] = {{40, 41}, {40, 15}, {24, 15}};
    painter.drawPolyline(stand, 3);
    painter.setPen(Qt::NoPen);
    fillRounded(painter, QRectF(10, 39, 36, 5), 2, white(200));
    fillRounded(painter, QRectF(17, 12, 14, 8), 3, white(200));
    fillRounded(painter, QRectF(16, 31, 18, 6), 1, white(130));
}

ScanIconWidget::ScanIconWidget(QWidget* parent, const QColor& accent)
    : QWidget(parent)
    , accent_(accent)
{}

ScanIconWidget::~ScanIconWidget() = default;

void ScanIconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    beginIcon(painter, this, accent_);
    fillRounded(painter, QRectF(9, 26, 38, 14), 4, white(200));
    fillRounded(painter, QRectF(13, 17, 30, 10), 3, white(140));
    painter.setPen(linePen(white(230), 2));
    painter.drawLine(QPointF(13, 33), QPointF(43, 33));
    // Without this the 2-unit pen of the line above would also outline the ellipse; fillPath takes
    // no notice of the pen.
    painter.setPen(Qt::NoPen);
    fillRounded(painter, QRectF(18, 38, 20, 3), 1.5, white(180));
    painter.setBrush(QColor(100, 255, 180, 220));
    painter.drawEllipse(QRectF(38, 30, 5, 5));
}
