/*
 * Builds a dimming layer over the parent widget with a settings card in its middle, and blocks the
 * caller in exec() until the user decides. The buttons and Escape merely record a result and clear
 * m_running; exec() waits on that flag, then hides the layer and returns the result. The owner
 * fills the form through contentLayout() before calling exec(), because the card is measured
 * there. A filter on the parent repeats the measurement whenever the parent is resized or moved.
 */
#include "doc-ui/widgets/appsettingsdialog.h"

#include "doc-ui/widgets/inwindowmodal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rules without an object name, such as those for QLabel, QCheckBox and QComboBox, are there
// for the controls the owner adds: a style sheet set on the dialog cascades to its descendants.
// The rules with a # match the object names set in the constructor, so the two must change
// together.
const char* const kStyle =
    "QWidget#AppSettingsCard { background: #FFFFFF; border: 1px solid #DCE5F0; border-radius: 16px; }"
    "QWidget#AppSettingsHeader, QWidget#AppSettingsContent { background: transparent; }"
    "QLabel#AppSettingsTitle { color: #0F172A; font-size: 15px; font-weight: 700; background: transparent; }"
    "QPushButton#AppSettingsClose { border: none; background: transparent; color: #64748B; border-radius: 7px;"
    " font-size: 22px; font-weight: 400; padding: 0; }"
    "QPushButton#AppSettingsClose:hover { background: #F1F5F9; color: #0F172A; }"
    "QScrollArea#AppSettingsScroll { background: transparent; border: none; }"
    "QScrollArea#AppSettingsScroll > QWidget > QWidget { background: transparent; }"
    "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0 2px 0; }"
    "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 28px; }"
    "QScrollBar::handle:vertical:hover { background: #94A3B8; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"
    "QLabel { color: #334155; background: transparent; font-size: 13px; }"
    "QCheckBox { color: #334155; background: transparent; font-size: 13px; spacing: 8px; }"
    "QCheckBox::indicator { width: 17px; height: 17px; border: 1px solid #CBD5E1; border-radius: 5px;"
    " background: #FFFFFF; }"
    "QCheckBox::indicator:hover { border-color: #60A5FA; }"
    "QCheckBox::indicator:checked { background: #2563EB; border-color: #2563EB; image: url(:/icons/check.svg); }"
    "QComboBox { min-height: 24px; background: #F8FAFC; border: 1px solid #CBD5E1; border-radius: 7px;"
    " padding: 5px 34px 5px 10px; color: #0F172A; font-size: 13px; }"
    "QComboBox:hover { border-color: #93C5FD; background: #FFFFFF; }"
    "QComboBox:focus { border-color: #3B82F6; background: #FFFFFF; }"
    "QComboBox::drop-down { border: none; width: 30px; }"
    "QComboBox::down-arrow { image: url(:/icons/select-arrow.svg); width: 12px; height: 12px; }"
    "QPushButton#AppSettingsSecondary { min-width: 84px; min-height: 36px; background: #FFFFFF; color: #334155;"
    " border: 1px solid #CBD5E1; border-radius: 7px; padding: 0 18px; font-size: 13px; }"
    "QPushButton#AppSettingsSecondary:hover { background: #F8FAFC; border-color: #94A3B8; }"
    "QPushButton#AppSettingsPrimary { min-width: 104px; min-height: 36px; background: #2563EB; color: #FFFFFF;"
    " border: none; border-radius: 7px; padding: 0 20px; font-size: 13px; font-weight: 600; }"
    "QPushButton#AppSettingsPrimary:hover { background: #1D4ED8; }";

// The fixed height of 1 is part of the 120 pixels that layoutCard() reserves around the form.
QFrame* makeLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#E8EEF5;border:none;"));
    return line;
}

} // namespace

AppSettingsDialog::AppSettingsDialog(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QString::fromLatin1(kStyle));

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("AppSettingsCard"));
    // A plain QWidget does not paint a style sheet background unless this attribute is set;
    // without it the card would have no white face or border.
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto* header = new QWidget(m_card);
    header->setObjectName(QStringLiteral("AppSettingsHeader"));
    header->setFixedHeight(54);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(22, 0, 14, 0);
    headerLayout->setSpacing(12);
    m_titleLabel = new QLabel(title, header);
    m_titleLabel->setObjectName(QStringLiteral("AppSettingsTitle"));
    headerLayout->addWidget(m_titleLabel, 1);
    auto* close = new QPushButton(QStringLiteral("\u00D7"), header);
    close->setObjectName(QStringLiteral("AppSettingsClose"));
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    // The button shows only a multiplication sign, so screen readers need a spoken name for it.
    close->setAccessibleName(QCoreApplication::translate("Quillo::doc-ui/widgets/appsettingsdialog", "关闭"));
    headerLayout->addWidget(close);
    cardLayout->addWidget(header);
    cardLayout->addWidget(makeLine(m_card));

    m_scroll = new QScrollArea(m_card);
    m_scroll->setObjectName(QStringLiteral("AppSettingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() below makes the scroll area its owner.
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("AppSettingsContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(24, 20, 24, 20);
    m_contentLayout->setSpacing(16);
    m_scroll->setWidget(m_content);
    cardLayout->addWidget(m_scroll, 1);
    cardLayout->addWidget(makeLine(m_card));

    auto* footer = new QWidget(m_card);
    // Shares the header's object name on purpose of styling: the transparent background rule then
    // matches the footer too.
    footer->setObjectName(QStringLiteral("AppSettingsHeader"));
    footer->setFixedHeight(64);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(22, 12, 22, 12);
    footerLayout->setSpacing(10);
    footerLayout->addStretch(1);
    auto* cancel =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/appsettingsdialog", "取消"), footer);
    cancel->setObjectName(QStringLiteral("AppSettingsSecondary"));
    cancel->setCursor(Qt::PointingHandCursor);
    footerLayout->addWidget(cancel);
    m_primaryButton =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/appsettingsdialog", "保存设置"), footer);
    m_primaryButton->setObjectName(QStringLiteral("AppSettingsPrimary"));
    m_primaryButton->setCursor(Qt::PointingHandCursor);
    footerLayout->addWidget(m_primaryButton);
    cardLayout->addWidget(footer);

    connect(close, &QPushButton::clicked, this, &AppSettingsDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &AppSettingsDialog::reject);
    connect(m_primaryButton, &QPushButton::clicked, this, &AppSettingsDialog::accept);
    // Later setWindowTitle() calls reach the visible heading through this connection. The first
    // title was set before it existed, which is why the label also receives it directly.
    connect(this, &QWidget::windowTitleChanged, m_titleLabel, &QLabel::setText);

    // A child that was not explicitly hidden would appear together with its parent; this one has
    // to wait for exec().
    hide();
    if (parent) {
        parent->installEventFilter(this);
    }
}

// Widths under 420 are raised to 420. The value is merely stored, and takes effect at the next
// layoutCard(), from exec() or a change of the parent.
void AppSettingsDialog::setPreferredWidth(int width)
{
    m_preferredSize.setWidth(std::max(width, 420));
}

// The height is kept as given; layoutCard() treats anything below 240 as 240.
void AppSettingsDialog::setPreferredSize(const QSize& size)
{
    m_preferredSize = QSize(std::max(size.width(), 420), size.height());
}

void AppSettingsDialog::setPrimaryButtonText(const QString& text)
{
    m_primaryButton->setText(text);
}

// Covers the parent and sizes the card from the form's size hint. The constant 120 is the header
// (54), the footer (64) and two lines of 1 pixel. With a 1200x800 parent, the default preferred
// size and a form hint of 400x300, the card is 540 wide, the scroll area 300 high and the card 420
// high, placed at (330, 190).
void AppSettingsDialog::layoutCard()
{
    const QSize area = parentWidget() ? parentWidget()->size() : QSize(1200, 800);
    setGeometry(0, 0, area.width(), area.height());
    // The owner may have added rows since the last call, so the content is brought up to date
    // before its hint is read.
    m_content->adjustSize();
    const QSize hint = m_content->sizeHint();
    // Leaves 48 pixels beside the card. The floor of 468 keeps the result at 420 or more, the same
    // minimum the setters enforce.
    const int availableWidth = std::max(area.width(), 468) - 48;
    const int cardWidth = std::min(std::max(hint.width(), m_preferredSize.width()), availableWidth);
    m_card->setFixedWidth(cardWidth);
    const int contentHeight = std::max(hint.height(), 120);
    const int preferredContent = std::max(m_preferredSize.height(), 240) - 120;
    // The 168 is the 120 of fixed parts plus 48 pixels of space around the card. A longer form is
    // cut to this height and scrolls inside the card.
    const int availableHeight = std::max(area.height(), 348) - 168;
    const int scrollHeight = std::min(std::max(contentHeight, preferredContent), availableHeight);
    m_scroll->setFixedHeight(scrollHeight);
    m_card->setFixedHeight(scrollHeight + 120);
    m_card->move((area.width() - cardWidth) / 2, (area.height() - m_card->height()) / 2);
}

int AppSettingsDialog::exec()
{
    m_result = 0;
    m_running = true;
    layoutCard();
    raise();
    show();
    // Keys go to the focused widget, so the dialog takes the focus for Escape to work from the
    // start.
    setFocus(Qt::PopupFocusReason);

    // When the wait reports false, exec() returns 0 at once, without calling hide() or reading
    // m_result.
    if (!waitWhileRunning(this, &m_running)) {
        return 0;
    }
    hide();
    return m_result;
}

// Does not hide anything itself: clearing m_running ends the wait in exec(), which then hides the
// dialog and returns 1.
void AppSettingsDialog::accept()
{
    m_result = 1;
    m_running = false;
}

void AppSettingsDialog::reject()
{
    m_result = 0;
    m_running = false;
}

void AppSettingsDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An alpha of 92 out of 255 lets roughly two thirds of the parent's picture show through.
    painter.fillRect(rect(), QColor(15, 23, 42, 92));
}

void AppSettingsDialog::mousePressEvent(QMouseEvent* event)
{
    if (m_card->geometry().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press on the dimmed area is swallowed here, so it neither reaches the widgets underneath
    // nor closes the dialog.
    event->accept();
}

// Watches the parent without consuming its events: the base class result is returned, so the
// parent still handles its own resize and move.
bool AppSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        layoutCard();
    }
    return QWidget::eventFilter(watched, event);
}

void AppSettingsDialog::keyPressEvent(QKeyEvent* event)
{
    // Same outcome as reject(). Keys that a focused child leaves unhandled travel up to this
    // handler, so Escape also works from within most form fields.
    if (event->key() == Qt::Key_Escape) {
        m_result = 0;
        m_running = false;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
