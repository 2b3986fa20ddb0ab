/*
 * Shows a help card over a dimmed host window, with a list of sections on the left choosing the
 * page on the right. showHelpPopup creates the overlay, whose constructor builds the whole card
 * once. From then on it reacts to events: a resize of the host lays it out again, and the close
 * button or a click beside the card closes and deletes it.
 */
#include "doc-ui/widgets/helppopup.h"

#include "doc-ui/widgets/popupcard.h"
#include "doc-ui/widgets/responsive.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Kept apart from the translated strings, so the name stays the same in each language.
QString brand()
{
    return QStringLiteral("Vellumo");
}

// The returned scroll area has no parent and the caller must give it one; adding it to the stacked
// widget does that. The area in turn owns the page.
QWidget* makeSectionPage(const QString& heading, const QString& body)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    auto* title = new QLabel(heading, page);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #1E293B;"));
    auto* text = new QLabel(body, page);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("font-size: 13px; color: #475569; line-height: 22px;"));
    layout->addWidget(title);
    layout->addWidget(text);
    // Takes up spare height, so a short text stays at the top.
    layout->addStretch();

    auto* scroll = new QScrollArea;
    // Lets the page follow the width of the view, so the text wraps again on a resize instead of
    // running out sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The card's white shows through, rounded corners included.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                         "QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(page);
    return scroll;
}

// Translated when the popup is built, so a change of language shows in the next popup opened.
QString overviewText()
{
    return brand()
           + QCoreApplication::translate(
               "Quillo::doc-ui/widgets/helppopup",
               "是一款聚焦「采、编、看」核心流程的全流程图像软件，覆盖图像的采集、编辑与查看。\n\n"
               "支持导入 JPG、PNG、TIFF、PDF、OFD 等格式的文件；查看时可旋转、缩放和全屏浏览；"
               "编辑时提供色彩模式、文字识别、二维码识别、文字提取、裁剪、水印添加、批量重命名"
               "以及多种格式导出等功能。\n\n"
               "支持常见的高拍仪和扫描仪，采集时即可对图像进行优化处理。\n\n"
               "适用于文档扫描、图片编辑和图像采集等场景，可在 Windows、macOS 和 Linux 上使用，"
               "一个入口即可连接多种设备完成扫描。");
}

// The whole text is one translation key. Changing any line of it here makes the lookup miss, and
// the source text is shown until the translations are updated.
QString featureText()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup",
                                       "图像编辑\n"
                                       "  • 旋转 / 翻转 / 自动纠偏\n"
                                       "  • 色彩调节（对比度、锐度、清晰度、饱和度）\n"
                                       "  • 色彩模式切换（彩色 / 灰度 / 黑白 / 印章红）\n"
                                       "  • 框选、专业裁剪、去边框\n"
                                       "  • 水印添加\n"
                                       "\n"
                                       "文字与识别\n"
                                       "  • 离线文字识别（OCR）\n"
                                       "  • 二维码 / 条形码识别\n"
                                       "  • 文字提取并导出为 TXT / Word\n"
                                       "\n"
                                       "批量处理\n"
                                       "  • 批量旋转、裁剪、色彩优化\n"
                                       "  • 批量重命名 / 统一尺寸\n"
                                       "  • 多格式批量导出（PNG / JPG / PDF）\n"
                                       "\n"
                                       "文件支持\n"
                                       "  • 导入：JPG, PNG, BMP, GIF, WebP, TIFF, PDF, OFD\n"
                                       "  • 导出：PNG, JPG, PDF, TXT, DOCX");
}

QString questionsText()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup",
                                       "Q: 文字识别不可用怎么办？\n"
                                       "A: 请重启软件后重试；如果仍然不可用，请检查安装是否完整或联系技术支持。\n"
                                       "\n"
                                       "Q: PDF 打开失败？\n"
                                       "A: 请确认文件没有损坏或加密，然后重新打开；如果其他 PDF 也无法打开，"
                                       "请联系技术支持。\n"
                                       "\n"
                                       "Q: OFD 文件无法打开？\n"
                                       "A: 请确认文件有效且没有损坏；如果其他 OFD 也无法打开，请联系技术支持。");
}

// The version replaces %1 after translation, so a translation has to keep that mark. The arg call
// binds to the translated part alone: with version 1.4.0 the name is followed by " v1.4.0".
QString aboutText()
{
    return brand()
           + QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup",
                                         " v%1\n\n"
                                         "致力于打造高效、易用的文档处理工具，为文档扫描、图片编辑和图像采集场景提供"
                                         "一站式解决方案。\n\n"
                                         "如有问题或建议，请通过以下方式联系我们：\n"
                                         "  邮箱：support@vellumo.cn\n"
                                         "  网站：https://www.vellumo.cn")
                 .arg(QCoreApplication::applicationVersion());
}

} // namespace

// The parent must not be null, since its size is read at once. The overlay is in no layout of the
// parent, so it watches the parent's events to keep covering it.
HelpPopup::HelpPopup(QWidget* parent)
    : QWidget(parent)
{
    setGeometry(0, 0, parent->width(), parent->height());
    parent->installEventFilter(this);
    // close() then also deletes the popup, so a pointer to it must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::ClickFocus);
    buildUi();
}

HelpPopup::~HelpPopup() = default;

void HelpPopup::buildUi()
{
    card_ = popupcard::createCard(this, QStringLiteral("HelpCard"));
    closeButton_ = popupcard::addHeader(card_, QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "帮助"));

    auto* body = new QWidget(card_);
    bodyLayout_ = new QHBoxLayout(body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    // The row number is used directly as the page index, so these titles and the pages added below
    // must stay in the same order.
    sectionList_ = popupcard::createSectionList(
        body, {QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "软件概述"),
               QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "功能介绍"),
               QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "常见问题"),
               QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "关于我们")});
    pageStack_ = new QStackedWidget(body);
    pageStack_->addWidget(makeSectionPage(
        QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "1. 软件概述"), overviewText()));
    pageStack_->addWidget(
        makeSectionPage(QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "2. 功能介绍"), featureText()));
    pageStack_->addWidget(makeSectionPage(
        QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "3. 常见问题"), questionsText()));
    pageStack_->addWidget(
        makeSectionPage(QCoreApplication::translate("Quillo::doc-ui/widgets/helppopup", "关于我们"), aboutText()));
    bodyLayout_->addWidget(sectionList_);
    bodyLayout_->addWidget(pageStack_, 1);
    card_->layout()->addWidget(body);
    // The cast relies on the card's layout being a QVBoxLayout. The stretch gives the body the
    // height that the header leaves over.
    static_cast<QVBoxLayout*>(card_->layout())->setStretchFactor(body, 1);

    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    // Connected before the first row is selected, so that this selection already reaches the
    // stack.
    connect(sectionList_, &QListWidget::currentRowChanged, pageStack_, &QStackedWidget::setCurrentIndex);
    sectionList_->setCurrentRow(0);
    updateLayout();
}

void HelpPopup::updateLayout()
{
    if (QWidget* host = parentWidget()) {
        setGeometry(0, 0, host->width(), host->height());
    }
    if (!card_) {
        return;
    }
    doc::ui::responsive::applyCenteredGeometry(card_, QRect(0, 0, width(), height()), QSize(720, 520), QSize(420, 320),
                                               24);
    // Has to follow the line above, because it tests the card's new width: at 600 it passes true,
    // at 720 false.
    popupcard::applySectionLayout(bodyLayout_, sectionList_, card_->width() < 620);
}

// The host already has its new size when the resize event arrives, so updateLayout reads the right
// values. The event is passed on, and the host still handles it.
bool HelpPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        updateLayout();
    }
    return QWidget::eventFilter(watched, event);
}

void HelpPopup::mousePressEvent(QMouseEvent* event)
{
    // A press inside the card that none of its widgets takes also ends up here, hence the test of
    // the position.
    if (card_ && !card_->geometry().contains(event->position().toPoint())) {
        // Deletion waits for the event loop, so the base class call below still has a live object.
        close();
    }
    QWidget::mousePressEvent(event);
}

void HelpPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at 120 of 255, a little under half opaque, so the host window stays visible behind the
    // card.
    painter.fillRect(rect(), QColor(0, 0, 0, 120));
}

// Uses the top-level window of the given widget, so the overlay covers the whole window even when
// called from a small child. The raise puts it above the window's other children. Without a widget
// nothing happens.
void showHelpPopup(QWidget* widget)
{
    if (!widget) {
        return;
    }
    auto* popup = new HelpPopup(widget->window());
    popup->show();
    popup->raise();
}
