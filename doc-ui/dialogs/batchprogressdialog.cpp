/*
 * Lays a translucent sheet with a centred progress card over the parent widget. An event filter on
 * the parent keeps the sheet at the parent's size and on top of its siblings. The owner pushes
 * texts and counts in through the setters, and the only thing that comes back is cancelRequested.
 * The bar is either counting or busy, and its range of 0 to 0 is what marks the busy state.
 */
#include "doc-ui/dialogs/batchprogressdialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// The # selectors match the object names given in the constructor, so a renamed object loses its
// look without any error. In an eight-digit colour Qt reads the first pair as alpha: E6 makes the
// border slightly see-through.
const char* const kStyle = R"(
BatchProgressDialog { background: transparent; }
QFrame#Card { background: #ffffff; border: 1px solid #E6CBD5E1; border-radius: 20px; }
QLabel#Heading { font-size: 17px; font-weight: 700; color: #0f172a; }
QLabel#Stage { font-size: 14px; color: #1e293b; font-weight: 600; }
QLabel#Detail { font-size: 12px; color: #64748b; }
QLabel#Percent { font-size: 30px; font-weight: 700; color: #2563eb; letter-spacing: 0.5px; }
QProgressBar { background: #dbe4f0; border: none; border-radius: 7px; min-height: 14px; text-align: center;
               color: transparent; }
QProgressBar::chunk { border-radius: 7px; background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0,
                      stop: 0 #2f80ed, stop: 0.55 #3f7cf3, stop: 1 #6c63ff); }
)";

const char* const kCancelStyle = R"(
QPushButton { background: #F1F5F9; color: #475569; border: 1px solid #CBD5E1; border-radius: 7px;
              font-size: 12px; padding: 4px 18px; }
QPushButton:hover { background: #FEE2E2; color: #DC2626; border-color: #FCA5A5; }
QPushButton:pressed { background: #FECACA; }
)";

} // namespace

BatchProgressDialog::BatchProgressDialog(QWidget* parent, const QString& title, bool cancellable)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BatchProgressDialog"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QLatin1String(kStyle));
    // An explicitly hidden child stays hidden when its parent is shown, so the card appears only
    // when its owner calls show().
    hide();

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("Card"));
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(36);
    shadow->setOffset(0, 12);
    shadow->setColor(QColor(15, 23, 42, 52));
    card_->setGraphicsEffect(shadow);

    heading_ = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchprogressdialog", "批量处理进行中"), card_);
    heading_->setObjectName(QStringLiteral("Heading"));
    stage_ = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchprogressdialog", "准备中…"), card_);
    stage_->setObjectName(QStringLiteral("Stage"));
    detail_ = new QLabel(card_);
    detail_->setObjectName(QStringLiteral("Detail"));
    detail_->setWordWrap(true);
    detail_->setMinimumHeight(36);
    bar_ = new QProgressBar(card_);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    percent_ = new QLabel(QStringLiteral("0%"), card_);
    percent_->setObjectName(QStringLiteral("Percent"));
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cancel_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/batchprogressdialog", "取消"), card_);
    cancel_->setObjectName(QStringLiteral("batchProgressCancel"));
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setStyleSheet(QLatin1String(kCancelStyle));
    // The button only passes the wish on: it neither closes the card nor stops the run.
    connect(cancel_, &QPushButton::clicked, this, &BatchProgressDialog::cancelRequested);
    auto* hint = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchprogressdialog", "处理过程中请勿关闭软件…"), card_);
    hint->setStyleSheet(QStringLiteral("color: #94a3b8; font-size: 11px;"));

    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(36, 30, 36, 30);
    layout->setSpacing(18);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(heading_);
    texts->addWidget(stage_);
    header->addLayout(texts, 1);
    header->addWidget(percent_);
    layout->addLayout(header);
    layout->addWidget(bar_);
    layout->addWidget(detail_, 0);
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1, Qt::AlignLeft | Qt::AlignVCenter);
    bottom->addWidget(cancel_);
    layout->addLayout(bottom);

    // An empty title keeps the default heading set above.
    if (!title.isEmpty()) {
        setTitle(title);
    }
    setCancelVisible(cancellable);
    if (parent) {
        // From here on eventFilter() follows the parent's size. The geometry is also set once now,
        // because the parent may not be resized before the card is first shown.
        parent->installEventFilter(this);
        setGeometry(0, 0, parent->width(), parent->height());
    }
    layoutCard();
}

void BatchProgressDialog::setTitle(const QString& text)
{
    heading_->setText(text);
}

void BatchProgressDialog::setStage(const QString& text)
{
    stage_->setText(text);
}

void BatchProgressDialog::setDetail(const QString& text)
{
    detail_->setText(text);
}

void BatchProgressDialog::setProgress(int current, int total)
{
    if (total < 1) {
        setIndeterminate(true);
        return;
    }
    // Setting the range again also leaves the busy state, whose maximum of 0 never equals a total
    // of 1 or more.
    if (bar_->minimum() != 0 || bar_->maximum() != total) {
        bar_->setRange(0, total);
    }
    const int value = current < 1 ? 0 : std::min(current, total);
    bar_->setValue(value);
    // The fraction is cut off, so 2 of 3 shows 66% and 100% appears only when value reaches total.
    // The factor 100.0 makes the product a double, which cannot overflow as an int would.
    percent_->setText(QStringLiteral("%1%").arg(int(value * 100.0 / total)));
}

void BatchProgressDialog::setIndeterminate(bool busy)
{
    if (busy) {
        // QProgressBar shows a moving busy indicator when minimum and maximum are both 0.
        bar_->setRange(0, 0);
        percent_->setText(QStringLiteral("\u2026"));
    } else {
        bar_->setValue(0);
        bar_->setRange(0, 100);
        percent_->setText(QStringLiteral("0%"));
    }
}

void BatchProgressDialog::setCancelVisible(bool visible)
{
    cancel_->setVisible(visible);
}

QString BatchProgressDialog::stage() const
{
    return stage_->text();
}

QString BatchProgressDialog::detail() const
{
    return detail_->text();
}

QString BatchProgressDialog::percentText() const
{
    return percent_->text();
}

void BatchProgressDialog::layoutCard()
{
    const int w = width();
    const int h = height();
    // The card leaves 32 pixels on each side but stays between 360 and 720 wide: a parent of 600
    // gives 536, one of 1280 gives 720 at x = 280. Below 360 it sticks out on both sides.
    const int cw = std::min(720, std::max(360, w - 64));
    card_->adjustSize();
    // As high as its content asks, up to the parent's height less 48; that limit does not fall
    // below 180.
    const int ch = std::min(card_->sizeHint().height(), std::max(180, h - 48));
    card_->setGeometry((w - cw) / 2, (h - ch) / 2, cw, ch);
}

bool BatchProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget()
        && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
        // The position is 0, 0 because a child's geometry is relative to its parent. Raising keeps
        // the sheet above siblings added or raised since.
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
        layoutCard();
        raise();
    }
    // The base class returns false, so the parent still handles its own event.
    return QObject::eventFilter(watched, event);
}

void BatchProgressDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The alpha of 186 out of 255 lets the page shine through faintly around the card.
    painter.fillRect(rect(), QColor(248, 250, 252, 186));
}

void BatchProgressDialog::mousePressEvent(QMouseEvent* event)
{
    // The page under the card stays out of reach while the run goes on.
    event->accept();
}
