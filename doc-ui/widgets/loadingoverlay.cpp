/*
 * Covers the parent with a painted backdrop, card and spinner while a timer drives the animation.
 * showMessage() sizes the overlay, brings it up and starts the timer; hideOverlay() reverses that.
 * Each tick advances angle_ and requests a repaint, and an event filter on the parent keeps the
 * overlay at the parent's size.
 */
#include "doc-ui/widgets/loadingoverlay.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

LoadingOverlay::LoadingOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFocusPolicy(Qt::NoFocus);
    messageLabel_ = new QLabel(this);
    messageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel_->setStyleSheet(QStringLiteral("color: #334155; font-size: 13px; background: transparent;"));
    timer_ = new QTimer(this);
    timer_->setInterval(30);
    // Eight degrees every 30 ms give a full turn in 45 ticks, about 1.35 seconds. The modulo keeps
    // angle_ between 0 and 352.
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 8) % 360;
        update();
    });
    if (parent) {
        parent->installEventFilter(this);
    }
    hide();
}

LoadingOverlay::~LoadingOverlay() = default;

void LoadingOverlay::showMessage(const QString& text)
{
    messageLabel_->setText(text);
    layoutToParent();
    // Siblings created after the overlay would otherwise be stacked above it.
    raise();
    show();
    timer_->start();
}

void LoadingOverlay::hideOverlay()
{
    // Stopping the timer ends the repaints. angle_ is kept, so the next showMessage() continues
    // from the last position.
    timer_->stop();
    messageLabel_->clear();
    hide();
}

void LoadingOverlay::layoutToParent()
{
    if (QWidget* host = parentWidget()) {
        setGeometry(0, 0, host->width(), host->height());
    }
}

bool LoadingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The overlay is placed by hand, not by a layout, so it has to follow the parent's resizes
    // itself. The event is passed on, not consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        layoutToParent();
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));

    // In an 800 by 600 parent the card starts at (300, 250), the spinner's centre is at (400, 286)
    // and the label's top at 308.
    const QRectF card((width() - 200) / 2.0, (height() - 100) / 2.0, 200, 100);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 12, 12);
    painter.fillPath(cardPath, QColor(255, 255, 255, 230));

    const QPointF centre(card.center().x(), card.top() + 36);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawEllipse(centre, 14, 14);
    painter.save();
    // The origin moves to the spinner's centre so that rotate() turns the arc about it. Passing
    // true combines this with the existing transform instead of replacing it.
    painter.setWorldTransform(QTransform::fromTranslate(centre.x(), centre.y()), true);
    painter.rotate(angle_);
    painter.setPen(QPen(QColor(0x3B, 0x82, 0xF6), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Angles are in sixteenths of a degree, so this is a quarter circle on the grey ring of the
    // same radius.
    painter.drawArc(QRectF(-14, -14, 28, 28), 0, 90 * 16);
    painter.restore();

    // Placed at every paint, so the text stays in the card whatever the size.
    messageLabel_->setGeometry(int(card.x()), int(card.top() + 58), 200, 30);
}
