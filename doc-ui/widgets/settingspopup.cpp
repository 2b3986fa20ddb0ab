/*
 * Lays a dimmed layer over a host widget with a card on it, whose section list switches between
 * stacked pages. The constructor sizes the layer and watches the host for resizes, then setupUi()
 * builds the card and links list rows to page indexes. Each host resize runs updateCardGeometry(),
 * which refits the layer, the card and the section layout. The popup deletes itself on closing,
 * which the header button or a press outside the card brings about.
 */
#include "doc-ui/widgets/settingspopup.h"

#include "doc-ui/widgets/devicemanagementsettingspage.h"
#include "doc-ui/widgets/popupcard.h"
#include "doc-ui/widgets/responsive.h"
#include "doc-ui/widgets/runtimelogpage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

const char* const kWrapperStyle =
    "QScrollArea { background: transparent; border: none; }"
    "QScrollArea > QWidget > QWidget { background: transparent; }"
    "QScrollBar:vertical { width: 10px; background: transparent; margin: 10px 6px 10px 0px; }"
    "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 5px; min-height: 36px; }"
    "QScrollBar::handle:vertical:hover { background: #94A3B8; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical,"
    " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { height: 0px; background: transparent; }";

const char* const kTableStyle =
    "QTableWidget { border: 1px solid #E2E8F0; border-radius: 6px; background: #FFFFFF; color: #334155;"
    " gridline-color: #E2E8F0; font-size: 13px; }"
    "QHeaderView::section { background: #F8FAFC; font-weight: 600; font-size: 12px; padding: 8px; border: none;"
    " border-bottom: 1px solid #E2E8F0; color: #475569; }"
    "QTableWidget::item { padding: 8px; border-bottom: 1px solid #F1F5F9; color: #334155; }";

// Gives the first key binding the platform defines for the action, in the platform's own notation.
// value(0) yields an empty sequence when there is none, so the table cell is then blank.
QString firstBinding(QKeySequence::StandardKey key)
{
    return QKeySequence::keyBindings(key).value(0).toString(QKeySequence::NativeText);
}

// Parsing the portable text and printing it again gives the platform's form; Ctrl+Shift+O appears
// as modifier symbols on macOS.
QString shortcutText(const QString& sequence)
{
    return QKeySequence(sequence).toString(QKeySequence::NativeText);
}

} // namespace

// Transparent over the card's white, so the card keeps its rounded corners.
QScrollArea* wrapSettingsPage(QWidget* page)
{
    // Created without a parent, so the caller has to place it in one. setWidget() makes the area
    // the owner of the page.
    auto* area = new QScrollArea;
    area->setWidget(page);
    // Lets the page follow the viewport's width so that wrapped labels reflow. With the horizontal
    // bar switched off, wider content could not be scrolled to.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setStyleSheet(QString::fromLatin1(kWrapperStyle));
    return area;
}

SettingsPopup::SettingsPopup(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPopup"));
    // A child widget outside a layout is not resized with its parent, hence the size set by hand
    // and the event filter. Qt drops the filter when the popup is destroyed.
    if (parent) {
        setGeometry(0, 0, parent->width(), parent->height());
        parent->installEventFilter(this);
    }
    // close() then also schedules the deletion, so nobody has to free the popup, and no plain
    // pointer to it should be kept past closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::ClickFocus);
    setupUi();
}

SettingsPopup::~SettingsPopup() = default;

void SettingsPopup::setupUi()
{
    card_ = popupcard::createCard(this, QStringLiteral("SettingsCard"));
    closeButton_ =
        popupcard::addHeader(card_, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "设置"));
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

    auto* body = new QWidget(card_);
    bodyLayout_ = new QHBoxLayout(body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    // The order has to match the addWidget() calls on the stack below, as the row number is used
    // directly as page index. Row 3, for instance, must stay the runtime log in both.
    navigationList_ = popupcard::createSectionList(
        body, {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "快捷键"),
               QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "常规"),
               QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "设备管理"),
               QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "运行日志"),
               QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "关于")});
    navigationList_->setObjectName(QStringLiteral("SettingsNavigation"));
    navigationList_->setMinimumWidth(160);
    navigationList_->setMaximumWidth(160);

    pageStack_ = new QStackedWidget(body);
    pageStack_->setObjectName(QStringLiteral("SettingsPages"));
    pageStack_->addWidget(wrapSettingsPage(createShortcutsPage()));
    pageStack_->addWidget(wrapSettingsPage(createGeneralPage()));
    pageStack_->addWidget(wrapSettingsPage(new DeviceManagementSettingsPage));
    // Added without a scroll area, because the log view inside it scrolls by itself.
    pageStack_->addWidget(new RuntimeLogPage);
    pageStack_->addWidget(wrapSettingsPage(createAboutPage()));
    connect(navigationList_, &QListWidget::currentRowChanged, pageStack_, &QStackedWidget::setCurrentIndex);
    navigationList_->setCurrentRow(0);
    // Set explicitly too, since setCurrentRow() emits nothing when row 0 is already current.
    pageStack_->setCurrentIndex(0);

    bodyLayout_->addWidget(navigationList_);
    bodyLayout_->addWidget(pageStack_, 1);
    card_->layout()->addWidget(body);
    // Relies on createCard() giving the card a QVBoxLayout, as the cast is not checked. The body
    // must already be in the layout for its stretch to be found.
    static_cast<QVBoxLayout*>(card_->layout())->setStretchFactor(body, 1);
    updateCardGeometry();
}

QWidget* SettingsPopup::createShortcutsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);

    // These rows are display text and register no shortcut. The sequences written as literals have
    // to be kept in step by hand with the keys the application uses.
    const QList<QPair<QString, QString>> rows = {
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "撤回"), firstBinding(QKeySequence::Undo)},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "恢复"), firstBinding(QKeySequence::Redo)},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "保存"), firstBinding(QKeySequence::Save)},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "打开文件"),
         firstBinding(QKeySequence::Open)},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "打开文件夹"),
         shortcutText(QStringLiteral("Ctrl+Shift+O"))},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "打印"),
         firstBinding(QKeySequence::Print)},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "导出"),
         shortcutText(QStringLiteral("Ctrl+Shift+E"))},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "批量处理"),
         shortcutText(QStringLiteral("Ctrl+B"))},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "退出"), firstBinding(QKeySequence::Quit)},
    };
    auto* table = new QTableWidget(int(rows.size()), 2, page);
    table->setObjectName(QStringLiteral("SettingsShortcutTable"));
    table->setHorizontalHeaderLabels({QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "操作"),
                                      QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "快捷键")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(true);
    table->setStyleSheet(QString::fromLatin1(kTableStyle));
    for (int row = 0; row < rows.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows.at(row).first));
        auto* keys = new QTableWidgetItem(rows.at(row).second);
        keys->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 1, keys);
    }
    layout->addWidget(table, 1);
    return page;
}

QWidget* SettingsPopup::createAboutPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "关于"), page);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #1E293B;"));
    // The arg() call binds before the plus sign, so it fills %1 in the translated text only. A
    // translation that loses %1 would lose the version number.
    const QString text = QStringLiteral("Vellumo")
                         + QCoreApplication::translate(
                               "Quillo::doc-ui/widgets/settingspopup",
                               " v%1\n\n一款聚焦「采、编、看」的全流程图像软件，支持 JPG/PNG/TIFF/PDF/OFD "
                               "等多格式文件导入，提供旋转、裁剪、色彩优化、文字识别、二维码识别、水印添加、"
                               "批量重命名与多格式导出等功能。\n\n兼容 Windows / macOS / Linux（UOS、银河麒麟）。")
                               .arg(QCoreApplication::applicationVersion());
    auto* body = new QLabel(text, page);
    body->setObjectName(QStringLiteral("SettingsAboutText"));
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("font-size: 13px; color: #475569; line-height: 22px;"));
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addStretch();
    return page;
}

// The order matters: the popup first fills its host, the card is then placed within that area, and
// only afterwards is the card's new width compared with 640. A card 600 wide passes true, one
// exactly 640 wide passes false. Before setupUi() has made the card, only the popup itself is
// resized.
void SettingsPopup::updateCardGeometry()
{
    if (QWidget* host = parentWidget()) {
        setGeometry(0, 0, host->width(), host->height());
    }
    if (!card_) {
        return;
    }
    doc::ui::responsive::applyCenteredGeometry(card_, QRect(0, 0, width(), height()), QSize(760, 560), QSize(440, 340),
                                               24);
    popupcard::applySectionLayout(bodyLayout_, navigationList_, card_->width() < 640);
}

bool SettingsPopup::eventFilter(QObject* watched, QEvent* event)
{
    // The host already has its new size when this event arrives. The base call returns false, so
    // the host still handles the resize itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        updateCardGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPopup::mousePressEvent(QMouseEvent* event)
{
    // A press on the dimmed area closes the popup. close() only schedules the deletion, so the
    // base call that follows still runs on a live object.
    if (card_ && !card_->geometry().contains(event->position().toPoint())) {
        close();
    }
    QWidget::mousePressEvent(event);
}

void SettingsPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An alpha of 120 out of 255 is about 47 percent black, so the window stays visible
    // underneath.
    painter.fillRect(rect(), QColor(0, 0, 0, 120));
}

// The top-level window becomes the parent, so the layer covers all of it even when widget is a
// small button. raise() puts the popup above its siblings. A null widget opens nothing.
void showSettingsPopup(QWidget* widget)
{
    if (!widget) {
        return;
    }
    auto* popup = new SettingsPopup(widget->window());
    popup->show();
    popup->raise();
}
