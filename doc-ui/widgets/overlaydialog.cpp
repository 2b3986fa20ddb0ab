/*
 * Collects a title, a message, an optional content widget and button descriptions, then shows them
 * as a modal card in exec(). The real buttons are created there, and layoutCard() sizes the
 * overlay to its parent. A click or Escape stores result_ and clears running_, the flag
 * waitWhileRunning() polls. Setup calls belong before exec(); setButtonEnabled() also works while
 * the dialog is open. An event filter on the parent repeats the layout at each resize.
 */
#include "doc-ui/widgets/overlaydialog.h"

#include "doc-ui/widgets/inwindowmodal.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const char* const kPrimaryButtonStyle =
    "QPushButton { background: #3B82F6; color: #FFFFFF; border: none; border-radius: 6px;"
    " padding: 4px 16px; font-weight: 600; font-size: 13px; }"
    "QPushButton:hover { background: #2563EB; }"
    "QPushButton:pressed { background: #1D4ED8; }";

const char* const kSecondaryButtonStyle =
    "QPushButton { background: #F1F5F9; color: #334155; border: 1px solid #E2E8F0; border-radius: 6px;"
    " padding: 4px 16px; font-size: 13px; }"
    "QPushButton:hover { background: #E2E8F0; }"
    "QPushButton:pressed { background: #CBD5E1; }";

const char* const kMessageScrollStyle =
    "QScrollArea { background: transparent; border: none; }"
    "QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
    "QScrollBar:vertical { width: 10px; background: transparent; margin: 2px 0px 2px 6px; }"
    "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 5px; min-height: 30px; }"
    "QScrollBar::handle:vertical:hover { background: #94A3B8; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

} // namespace

OverlayDialog::OverlayDialog(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("OverlayCard"));
    card_->setStyleSheet(QStringLiteral("QWidget#OverlayCard {  background: #FFFFFF;  border-radius: 12px;}"));
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(24, 20, 24, 20);
    cardLayout->setSpacing(12);

    // Messages carry file names, addresses and servers' texts: shown as
    // written, never as markup.
    titleLabel_ = new QLabel(card_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: 700; color: #0F172A; background: transparent;"));
    titleLabel_->setWordWrap(true);
    cardLayout->addWidget(titleLabel_);

    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    messageLabel_ = new QLabel;
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setStyleSheet(QStringLiteral("font-size: 13px; color: #475569; background: transparent;"));
    messageLabel_->setWordWrap(true);
    messageScroll_ = new QScrollArea(card_);
    // Lets the label take the viewport's width, so its text wraps there. This is why the
    // horizontal scroll bar can be switched off.
    messageScroll_->setWidgetResizable(true);
    messageScroll_->setFrameShape(QFrame::NoFrame);
    messageScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    messageScroll_->setMinimumHeight(72);
    // Longer messages scroll inside the card instead of stretching it.
    messageScroll_->setMaximumHeight(220);
    messageScroll_->setStyleSheet(QString::fromLatin1(kMessageScrollStyle));
    messageScroll_->setWidget(messageLabel_);
    cardLayout->addWidget(messageScroll_);

    contentHost_ = new QWidget(card_);
    contentHost_->setObjectName(QStringLiteral("OverlayContentHost"));
    contentHost_->setStyleSheet(QStringLiteral("background: transparent;"));
    contentLayout_ = new QVBoxLayout(contentHost_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    // Stays hidden until setContentWidget() supplies something, so a plain message has no empty
    // content area.
    contentHost_->hide();
    cardLayout->addWidget(contentHost_);

    cardLayout->addSpacing(4);

    buttonRow_ = new QHBoxLayout;
    buttonRow_->setSpacing(8);
    // The leading stretch pushes the buttons to the right edge, in the order they were added.
    buttonRow_->addStretch();
    cardLayout->addLayout(buttonRow_);

    if (parent) {
        parent->installEventFilter(this);
    }
    // Without this the dialog would appear together with its parent, before exec() is called.
    hide();
}

OverlayDialog::~OverlayDialog() = default;

void OverlayDialog::setTitle(const QString& text)
{
    titleLabel_->setText(text);
}

void OverlayDialog::setMessage(const QString& text)
{
    messageLabel_->setText(text);
    // A blank message gives its space back to the card, for instance when a form needs just a
    // title.
    messageScroll_->setVisible(!text.trimmed().isEmpty());
}

// Replaces the current content and takes ownership of the new widget, which is destroyed with the
// dialog. Null is ignored and leaves the old content in place. Pass a different widget each time,
// because the one already in the layout is scheduled for deletion.
void OverlayDialog::setContentWidget(QWidget* widget)
{
    if (!widget) {
        return;
    }
    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->deleteLater();
        }
        // takeAt() hands the layout item to the caller. Deleting it does not delete the widget it
        // held.
        delete item;
    }
    widget->setParent(contentHost_);
    contentLayout_->addWidget(widget);
    contentHost_->show();
}

void OverlayDialog::setCardWidth(int width)
{
    // The lower limit of 320 equals the smallest width layoutCard() can allow, 360 - 40. The new
    // width takes effect at the next layout, in exec() or on a parent resize.
    cardWidth_ = std::max(width, 320);
}

void OverlayDialog::addButton(const QString& text, const QString& id, bool primary)
{
    // Records a description and creates no widget, so a button added once exec() has built the row
    // does not appear.
    buttons_.append(OverlayButton{text, id, primary, true});
}

// Updates the stored description, which exec() reads when it builds the button, and then the
// button itself if it already exists. Content widgets can thus switch a button while the dialog is
// open, say once a required field is filled. Ids should be unique, since findChild() returns a
// single match.
void OverlayDialog::setButtonEnabled(const QString& id, bool enabled)
{
    for (OverlayButton& button : buttons_) {
        if (button.id == id) {
            button.enabled = enabled;
        }
    }
    const QString name = QStringLiteral("overlayDialogButton_") + id;
    if (auto* live = findChild<QPushButton*>(name)) {
        live->setEnabled(enabled);
    }
}

QString OverlayDialog::exec()
{
    for (const OverlayButton& description : std::as_const(buttons_)) {
        auto* button = new QPushButton(description.text, card_);
        button->setObjectName(QStringLiteral("overlayDialogButton_") + description.id);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(32);
        button->setMinimumWidth(72);
        button->setEnabled(description.enabled);
        button->setStyleSheet(QString::fromLatin1(description.primary ? kPrimaryButtonStyle : kSecondaryButtonStyle));
        // The id is captured by value, so the handler does not depend on the list element. It
        // merely records the outcome; exec() does the closing after the wait ends.
        connect(button, &QPushButton::clicked, this, [this, id = description.id] {
            result_ = id;
            running_ = false;
        });
        buttonRow_->addWidget(button);
    }

    // Runs after the buttons are in the row, so that their height counts in the card's size.
    layoutCard();
    raise();
    show();
    // Gives the dialog the keyboard, so Escape reaches keyPressEvent() without a click first.
    setFocus(Qt::OtherFocusReason);
    // Must be set before the wait, which would otherwise end at its first tick.
    running_ = true;

    if (!waitWhileRunning(this, &running_)) {
        // The dialog is already destroyed, so no member may be used from here on. The caller gets
        // the same null string as for Escape.
        return {};
    }
    hide();
    // Deletion waits for the event loop, so result_ can still be read below. Callers should fetch
    // values from their content widget right after exec() returns, before events are processed
    // again.
    deleteLater();
    return QString(result_);
}

void OverlayDialog::layoutCard()
{
    const QWidget* host = parentWidget();
    const int w = host ? host->width() : 400;
    const int h = host ? host->height() : 300;
    setGeometry(0, 0, w, h);
    // Leaves 20 pixels on each side of a narrow parent. A parent 1000 wide gives the default 520
    // at x 240; one 400 wide gives 360 at x 20. Below 360 the limit stays at 320, so at 300 the
    // card starts at x -10.
    const int cardWidth = std::min(cardWidth_, std::max(w, 360) - 40);
    card_->setFixedWidth(cardWidth);
    card_->adjustSize();
    // Keeps at least 24 pixels free above and below: in a parent 300 high the card gets at most
    // 252.
    const int cardHeight = std::min(card_->sizeHint().height(), h - 48);
    card_->setGeometry((w - cardWidth) / 2, (h - cardHeight) / 2, cardWidth, cardHeight);
}

void OverlayDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
    QPainterPath halo;
    // The halo is 2 pixels larger than the card on each side, and its radius of 14 is the card's
    // 12 plus 2. The card is a child widget and paints over the middle.
    halo.addRoundedRect(QRectF(card_->geometry().adjusted(-2, -2, 2, 2)), 14, 14);
    painter.fillPath(halo, QColor(0, 0, 0, 30));
}

void OverlayDialog::mousePressEvent(QMouseEvent* event)
{
    // The event position and the card's geometry are both in this widget's coordinates, because
    // card_ is a direct child.
    if (card_->geometry().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The dimmed area keeps the dialog open and the covered widgets untouched.
    event->accept();
}

bool OverlayDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The overlay sits outside the parent's layout and would otherwise keep its old size. The
    // event still reaches the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        layoutCard();
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Clears any stored id, so cancelling gives a null string. The wait notices running_ at
        // its next tick.
        result_ = QString();
        running_ = false;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
