/*
 * Paints nothing until m_hovered is set, and turns a left click into one of three insert requests.
 * The enter and leave handlers flip that flag and schedule a repaint, which paintEvent then acts
 * on. A left click anywhere on the strip, not just on the button, opens a menu whose entries emit
 * a signal with the strip's index; the insertion itself is left to the connected receivers.
 */
#include "doc-ui/widgets/insertpagestrip.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

InsertPageStrip::InsertPageStrip(int insertIndex, QWidget* parent)
    : QWidget(parent)
    , m_insertIndex(insertIndex)
{
    // The height stays reserved while nothing is drawn, so hovering does not shift the
    // neighbouring widgets.
    setFixedHeight(kStripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void InsertPageStrip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void InsertPageStrip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void InsertPageStrip::paintEvent(QPaintEvent*)
{
    if (!m_hovered) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();
    // At a width of 200 and a height of 28 the button spans x 83 to 117 and y 3 to 25, and the
    // lines run from 16 to 73 and from 127 to 184.
    const QRectF button((w - 34) / 2.0, (h - 22) / 2.0, 34, 22);
    painter.setPen(QPen(QColor(0xBF, 0xDB, 0xFE), 1));
    painter.drawLine(QPointF(16, h / 2.0), QPointF(button.left() - 10, h / 2.0));
    painter.drawLine(QPointF(button.right() + 10, h / 2.0), QPointF(w - 16, h / 2.0));
    painter.setPen(QPen(QColor(0x60, 0xA5, 0xFA), 1.2));
    painter.setBrush(Qt::white);
    // A radius of 11 is half the button's height, which makes its ends fully round.
    painter.drawRoundedRect(button, 11, 11);
    const QPixmap plus = renderIconPixmap(QStringLiteral("plus"), 16, QColor(0x25, 0x63, 0xEB));
    if (!plus.isNull()) {
        // The null source rectangle means the whole pixmap, scaled into the 16 by 16 target
        // whatever its pixel size.
        painter.drawPixmap(QRectF(button.center().x() - 8, button.center().y() - 8, 16, 16), plus, QRectF());
    }
}

void InsertPageStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral(
        "QMenu { background: #fff; border: 1px solid #e2e8f0; border-radius: 6px; padding: 4px; }"
        "QMenu::item { padding: 4px 16px; font-size: 12px; color: #334155; border-radius: 4px; }"
        "QMenu::item:selected { background: #EFF6FF; color: #3B82F6; }"));
    const int index = m_insertIndex;
    connect(menu.addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/insertpagestrip", "从电脑插入到此处")),
            &QAction::triggered, this, [this, index]() { emit insertFilesRequested(index); });
    connect(menu.addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/insertpagestrip", "扫描仪采集插入到此处")),
            &QAction::triggered, this, [this, index]() { emit insertScanRequested(index); });
    connect(menu.addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/insertpagestrip", "高拍仪采集插入到此处")),
            &QAction::triggered, this, [this, index]() { emit insertCameraRequested(index); });
    // Blocks until the menu closes, so the menu on the stack outlives its triggered actions.
    // Dismissing it emits nothing.
    menu.exec(mapToGlobal(QPoint(width() / 2, height() / 2)));
}
