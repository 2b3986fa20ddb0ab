/*
 * Builds the start page's widget tree once, in the constructor, and afterwards only changes its
 * measurements. buildUi keeps pointers to the cards, layouts and icons, and applyResponsiveLayout
 * uses them to switch between a roomy and a compact set of sizes on resize. Card clicks and
 * dropped local paths leave the page as requests; no document is opened here. The drop hint floats
 * over the page outside the layouts, so the drag handlers and resizeEvent must manage it
 * themselves. The page paints its own backdrop, on which the largely transparent or translucent
 * children lie.
 */
#include "doc-ui/pages/welcomepage.h"

#include "doc-ui/pages/welcomecardicons.h"
#include "doc-ui/shell/windowchrome.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const QString kBrand = QStringLiteral("Vellumo");

// The style argument is appended to a bare declaration, so callers must pass plain declarations
// and no selector blocks. Wrapping is off; callers whose text has to fit a narrow button switch it
// on again afterwards.
QLabel* makeLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("background: transparent; ") + style);
    // Clicks pass through to the card underneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    return label;
}

// The widget takes ownership of the effect and can hold just one: a second call would delete the
// first shadow. The effect works on the widget together with its children, so one call on a
// container shades everything inside it.
void addShadow(QWidget* widget, qreal blur, qreal offsetY, int alpha)
{
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, offsetY);
    shadow->setColor(QColor(58, 72, 110, alpha));
    widget->setGraphicsEffect(shadow);
}

// The button carries no text of its own; the caller puts a layout with icon and labels inside it.
// The style must address the button by the same object name that is passed here, or its rules will
// not match.
QPushButton* makeActionButton(QWidget* parent, const QString& name, const QString& style)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // The roomy height; applyResponsiveLayout sets 172 or 120 later, so the two places have to
    // agree.
    button->setMinimumHeight(172);
    button->setStyleSheet(style);
    return button;
}

void drawBackdropSheet(QPainter& painter, const QPointF& centre, const QSizeF& size, qreal angle, const QColor& fill,
                       const QColor& outline)
{
    painter.save();
    // Passing true combines the move with the current transform instead of replacing it. Moving
    // before rotating makes the sheet, whose rectangle is centred on the origin, turn about its
    // own centre.
    painter.setWorldTransform(QTransform::fromTranslate(centre.x(), centre.y()), true);
    painter.rotate(angle);
    const QRectF sheet(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    QPainterPath path;
    path.addRoundedRect(sheet, 18, 18);
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(outline, 1));
    painter.setPen(QPen(QColor(125, 145, 170, 28), 2));
    for (int i = 0; i < 5; ++i) {
        // Positions count from the top edge of the sheet. For a height of 300 the top is -150 and
        // the five lines lie at -112, -88, -64, -40 and -16.
        const qreal y = sheet.top() + 38 + 24 * i;
        painter.drawLine(QPointF(sheet.left() + 34, y), QPointF(sheet.right() - 38, y));
    }
    // Undoes the move, the rotation and the pen, so the next sheet starts from the page's own
    // coordinates.
    painter.restore();
}

} // namespace

WelcomePage::WelcomePage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomePage"));
    setAutoFillBackground(false);
    // Promises Qt that paintEvent covers every pixel, so nothing is erased beforehand. This holds
    // because the first fill there spans the whole rectangle with opaque colours; a translucent
    // fill or a gap would leave stale pixels behind.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAcceptDrops(true);
    buildUi();
}

WelcomePage::~WelcomePage() = default;

// Creation order matters: buildOpenCard uses content_ as parent and buildCaptureCard uses
// rightPane_, so both must exist before those calls. The measurements set here are the roomy ones
// and appear again in applyResponsiveLayout; change them in both places.
void WelcomePage::buildUi()
{
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(buildTopBar(), 0);

    auto* body = new QWidget(this);
    // A sheet without a selector also reaches the descendants, so they stay transparent unless
    // their own sheet sets a background. The sheets below that name an object stay limited to that
    // one widget.
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    bodyLayout_ = new QVBoxLayout(body);
    bodyLayout_->setContentsMargins(44, 24, 44, 18);
    bodyLayout_->setSpacing(0);

    content_ = new QWidget(body);
    content_->setObjectName(QStringLiteral("welcomeContent"));
    content_->setMinimumSize(1000, 392);
    content_->setMaximumWidth(1120);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    content_->setStyleSheet(QStringLiteral("QWidget#welcomeContent { background: transparent; }"));
    contentLayout_ = new QVBoxLayout(content_);
    // Room below the cards for their drop shadows, which the content widget
    // would otherwise cut off in a hard line.
    contentLayout_->setContentsMargins(0, 0, 0, 28);
    contentLayout_->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(14);
    auto* headerColumn = new QVBoxLayout;
    headerColumn->setSpacing(4);
    headerColumn->addWidget(makeLabel(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "开始处理文档"),
                                      QStringLiteral("color: #0F172A; font-size: 25px; font-weight: 800;"), content_));
    headerColumn->addWidget(
        makeLabel(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "导入文件，或使用高拍仪、扫描仪采集"),
                  QStringLiteral("color: #64748B; font-size: 13px;"), content_));
    header->addLayout(headerColumn);
    header->addStretch();
    contentLayout_->addLayout(header);

    cardsRow_ = new QHBoxLayout;
    cardsRow_->setSpacing(22);
    // Both halves of the row get stretch 1 and so take equal shares of spare width, as far as
    // their minimum widths allow.
    cardsRow_->addWidget(buildOpenCard(), 1);
    rightPane_ = new QWidget(content_);
    rightPane_->setObjectName(QStringLiteral("WelcomeRightPane"));
    rightPane_->setMinimumWidth(350);
    rightPane_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    rightPane_->setStyleSheet(QStringLiteral("QWidget#WelcomeRightPane { background: transparent; }"));
    // One shadow for both capture cards: cast by the pane, so the pane's own
    // edge does not cut the lower card's shadow off.
    addShadow(rightPane_, 28, 10, 20);
    auto* rightLayout = new QVBoxLayout(rightPane_);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(14);
    cameraCard_ = buildCaptureCard(true);
    scannerCard_ = buildCaptureCard(false);
    rightLayout->addWidget(cameraCard_, 1);
    rightLayout->addWidget(scannerCard_, 1);
    cardsRow_->addWidget(rightPane_, 1);
    contentLayout_->addLayout(cardsRow_);

    // Equal stretches above and below keep the content block vertically centred when the window is
    // taller than it needs.
    bodyLayout_->addStretch(1);
    bodyLayout_->addWidget(content_, 0, Qt::AlignHCenter);
    bodyLayout_->addStretch(1);
    pageLayout->addWidget(body, 1);

    // The hint is a direct child of the page and joins no layout, so it can cover the other
    // widgets without moving them. Its geometry is set by showDropHint. The background colour is
    // written alpha first: 0x94 is 148 of 255, about 58 percent opaque.
    dropHint_ = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "松开鼠标，打开文件 / 文件夹"), this);
    dropHint_->setObjectName(QStringLiteral("WelcomeDropHint"));
    dropHint_->setAlignment(Qt::AlignCenter);
    dropHint_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    dropHint_->setStyleSheet(QStringLiteral("QLabel#WelcomeDropHint { background: #940F172A; color: #FFFFFF;"
                                            " border: 2px dashed #60A5FA; border-radius: 18px; font-size: 18px;"
                                            " font-weight: 700; }"));
    dropHint_->hide();

    footer_ = buildFooter();
    pageLayout->addWidget(footer_, 0);

    // Has to come last, because it dereferences the cards, layouts, icons and footer created
    // above.
    applyResponsiveLayout();
}

// Shows the brand in one of two ways: a wordmark pixmap if one is available, otherwise the logo
// icon with the name as text beside it. The stretch after it pushes the two buttons to the right
// edge.
QWidget* WelcomePage::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("AppTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(52);
    bar->setStyleSheet(
        QStringLiteral("QWidget#AppTopBar { background: #D1FFFFFF; border-bottom: 1px solid #99C8D2E6; }"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 0, 14, 0);
    layout->setSpacing(0);

    auto* logo = new QLabel(bar);
    logo->setObjectName(QStringLiteral("WelcomeLogo"));
    logo->setStyleSheet(QStringLiteral("background: transparent;"));
    const QPixmap wordmark = brandWordmarkPixmap();
    if (!wordmark.isNull()) {
        logo->setPixmap(wordmark);
        // The picture alone has no text, so the name is given to assistive tools separately. The
        // other branch has a visible label for it.
        logo->setAccessibleName(kBrand);
        layout->addWidget(logo);
    } else {
        logo->setPixmap(renderIconPixmap(QStringLiteral("app-logo"), 28, QColor(0x33, 0x41, 0x55)));
        layout->addWidget(logo);
        layout->addSpacing(8);
        auto* name = new QLabel(kBrand, bar);
        name->setObjectName(QStringLiteral("WelcomeBrandName"));
        name->setStyleSheet(QStringLiteral(
            "background: transparent; color: #0F172A; font-size: 15px; font-weight: 700; letter-spacing: 1px;"));
        layout->addWidget(name);
    }
    layout->addStretch();
    layout->addSpacing(4);
    QPushButton* settings = createTopBarButton(QStringLiteral("settings"),
                                               QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "设置"));
    settings->setObjectName(QStringLiteral("WelcomeSettingsButton"));
    layout->addWidget(settings);
    layout->addSpacing(4);
    QPushButton* help = createTopBarButton(QStringLiteral("help"),
                                           QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "帮助"));
    help->setObjectName(QStringLiteral("WelcomeHelpButton"));
    layout->addWidget(help);
    // The lambdas hold a plain pointer to the bar. The buttons become its children when its layout
    // takes them in, so they cannot outlive it and call with a dangling pointer.
    connect(settings, &QPushButton::clicked, this, [bar] { showSettingsPopup(bar); });
    connect(help, &QPushButton::clicked, this, [bar] { showHelpPopup(bar); });
    markWindowDragArea(bar, layout);
    return bar;
}

QPushButton* WelcomePage::createTopBarButton(const QString& iconName, const QString& tooltip)
{
    // The page is only the first parent: adding the button to the bar's layout moves it under the
    // bar.
    auto* button = new QPushButton(this);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(makeStateIcon(iconName, 18, QColor(0x64, 0x74, 0x8B)));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tooltip);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                         "QPushButton:hover { border: none; background: transparent; }"));
    return button;
}

// Stores the card and the parts that change with the window size in members, besides returning the
// card for the row. applyResponsiveLayout relies on those members, so a new part with two sizes
// needs one as well.
QWidget* WelcomePage::buildOpenCard()
{
    openCard_ = new QWidget(content_);
    openCard_->setObjectName(QStringLiteral("openCard"));
    openCard_->setAttribute(Qt::WA_StyledBackground, true);
    openCard_->setMinimumHeight(318);
    openCard_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    openCard_->setStyleSheet(QStringLiteral("QWidget#openCard { background: #E6FFFFFF; border-radius: 18px; }"));
    addShadow(openCard_, 34, 12, 24);
    openCardLayout_ = new QVBoxLayout(openCard_);
    openCardLayout_->setContentsMargins(26, 24, 26, 22);
    openCardLayout_->setSpacing(16);

    auto* header = new QWidget(openCard_);
    // A fixed vertical policy keeps the heading at its natural height, so spare height in the card
    // goes to the action buttons' grid.
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(10);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(makeLabel(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "导入来源"),
                                QStringLiteral("color: #0F172A; font-size: 18px; font-weight: 800;"), header));
    column->addWidget(
        makeLabel(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "图片、PDF、OFD 与文件夹批量导入"),
                  QStringLiteral("color: #64748B; font-size: 12px;"), header));
    headerLayout->addLayout(column);
    headerLayout->addStretch();
    openCardLayout_->addWidget(header);

    actionGrid_ = new QGridLayout;
    actionGrid_->setHorizontalSpacing(14);
    actionGrid_->setVerticalSpacing(14);

    fileAction_ = makeActionButton(
        openCard_, QStringLiteral("fileAction"),
        QStringLiteral("QPushButton#fileAction { border: 1px solid #DDE7F4; border-radius: 14px; background: #F8FBFF;"
                       " text-align: left; }"
                       "QPushButton#fileAction:hover { border-color: #9CB8FF; background: #F2F6FF; }"
                       "QPushButton#fileAction:pressed { background: #EAF1FF; }"));
    fileActionLayout_ = new QVBoxLayout(fileAction_);
    fileActionLayout_->setContentsMargins(20, 18, 20, 18);
    fileActionLayout_->setSpacing(10);
    fileIcon_ = new FileIconWidget(fileAction_, QColor(91, 107, 232));
    fileIcon_->setFixedSize(56, 56);
    // The icon lies on top of the button, so it must let mouse events through; otherwise clicking
    // the picture would not press the button.
    fileIcon_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    fileActionLayout_->addWidget(fileIcon_, 0, Qt::AlignLeft);
    // Takes up the spare height between icon and text, which keeps the icon at the top and the two
    // labels at the bottom.
    fileActionLayout_->addStretch();
    fileActionLayout_->addWidget(makeLabel(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "打开文件"),
                                           QStringLiteral("color: #172033; font-size: 16px; font-weight: 800;"),
                                           fileAction_));
    QLabel* fileSubtitle = makeLabel(QStringLiteral("JPG / PNG / TIFF / PDF / OFD"),
                                     QStringLiteral("color: #64748B; font-size: 12px;"), fileAction_);
    // Turns on the wrapping that makeLabel switched off, so the list of formats can break onto a
    // second line when the button gets narrow.
    fileSubtitle->setWordWrap(true);
    fileActionLayout_->addWidget(fileSubtitle);
    connect(fileAction_, &QPushButton::clicked, this, &WelcomePage::openFileRequested);

    folderAction_ =
        makeActionButton(openCard_, QStringLiteral("folderAction"),
                         QStringLiteral("QPushButton#folderAction { border: 1px solid #F1D9A5; border-radius: 14px;"
                                        " background: #FFF9EC; text-align: left; }"
                                        "QPushButton#folderAction:hover { border-color: #F0B64C; background: #FFF4DB; }"
                                        "QPushButton#folderAction:pressed { background: #FFECC0; }"));
    folderActionLayout_ = new QVBoxLayout(folderAction_);
    folderActionLayout_->setContentsMargins(20, 18, 20, 18);
    folderActionLayout_->setSpacing(10);
    folderIcon_ = new FolderIconWidget(folderAction_, QColor(240, 160, 40));
    folderIcon_->setFixedSize(56, 56);
    folderIcon_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    folderActionLayout_->addWidget(folderIcon_, 0, Qt::AlignLeft);
    folderActionLayout_->addStretch();
    folderActionLayout_->addWidget(
        makeLabel(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "导入文件夹"),
                  QStringLiteral("color: #172033; font-size: 16px; font-weight: 800;"), folderAction_));
    QLabel* folderSubtitle =
        makeLabel(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "批量图片与混合文档"),
                  QStringLiteral("color: #64748B; font-size: 12px;"), folderAction_);
    folderSubtitle->setWordWrap(true);
    folderActionLayout_->addWidget(folderSubtitle);
    connect(folderAction_, &QPushButton::clicked, this, &WelcomePage::openFolderRequested);

    actionGrid_->addWidget(fileAction_, 0, 0);
    actionGrid_->addWidget(folderAction_, 0, 1);
    // Equal column stretch shares spare width evenly between the two buttons, whatever the length
    // of their texts.
    actionGrid_->setColumnStretch(0, 1);
    actionGrid_->setColumnStretch(1, 1);
    openCardLayout_->addLayout(actionGrid_);
    return openCard_;
}

// Builds either capture card from the same code; the flag selects the object name, icon, texts and
// the request sent on a click. The card gets no shadow here because its parent pane casts one for
// both.
QPushButton* WelcomePage::buildCaptureCard(bool camera)
{
    auto* card = new QPushButton(rightPane_);
    card->setObjectName(camera ? QStringLiteral("cameraCaptureCard") : QStringLiteral("scannerCaptureCard"));
    // The style sheet below selects on this property, which lets both cards share one set of rules
    // despite their different names. Set it before the sheet: a property changed after styling
    // does not restyle the widget by itself.
    card->setProperty("captureCard", true);
    card->setMinimumHeight(152);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    card->setCursor(Qt::PointingHandCursor);
    card->setFocusPolicy(Qt::NoFocus);
    card->setStyleSheet(QStringLiteral("QPushButton[captureCard=\"true\"] { background: #E6FFFFFF; border: none;"
                                       " border-radius: 18px; text-align: left; }"
                                       "QPushButton[captureCard=\"true\"]:hover { background: #F8FBFF; }"
                                       "QPushButton[captureCard=\"true\"]:pressed { background: #EEF6FF; }"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(14);

    // The two icon classes are unrelated pointer types, so the conditional needs both sides cast
    // to their common base to compile.
    QWidget* icon = camera ? static_cast<QWidget*>(new CameraIconWidget(card))
                           : static_cast<QWidget*>(new ScanIconWidget(card, QColor(123, 94, 212)));
    icon->setFixedSize(56, 56);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(makeLabel(camera ? QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "高拍仪")
                                       : QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "扫描仪"),
                                QStringLiteral("color: #0F172A; font-size: 16px; font-weight: 800;"), card));
    column->addWidget(
        makeLabel(camera ? QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "连接高拍仪，拍摄文档")
                         : QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "连接扫描仪，批量扫描"),
                  QStringLiteral("color: #64748B; font-size: 12px;"), card));
    layout->addLayout(column, 1);
    layout->setAlignment(column, Qt::AlignVCenter);

    auto* chevron = new QLabel(card);
    chevron->setFixedSize(18, 18);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    chevron->setStyleSheet(QStringLiteral("background: transparent;"));
    const QPixmap left = renderIconPixmap(QStringLiteral("chevron-left"), 16, QColor(0x94, 0xA3, 0xB8));
    // Without a pixmap the label stays empty but keeps its 18 x 18 size, so the text column has
    // the same width either way.
    if (!left.isNull()) {
        // Turning the left-pointing icon by 180 degrees gives the right-pointing one, so no second
        // icon is needed.
        QPixmap right = left.transformed(QTransform().rotate(180), Qt::SmoothTransformation);
        // Gives the turned pixmap the source's ratio so that both have the same logical size. At
        // ratio 2, a pixmap 32 pixels wide counts as 16 and fits the 18-pixel label; at ratio 1 it
        // would be cut off.
        right.setDevicePixelRatio(left.devicePixelRatio());
        chevron->setPixmap(right);
    }
    layout->addWidget(chevron, 0, Qt::AlignVCenter);

    // The conditional picks one of two member pointers, which works only while both have the same
    // signature.
    connect(card, &QPushButton::clicked, this,
            camera ? &WelcomePage::cameraCaptureRequested : &WelcomePage::scannerCaptureRequested);
    return card;
}

QLabel* WelcomePage::createFooterLink(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("background: transparent; color: #5F7091; font-size: 12px;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    return label;
}

// Stacks a row of two texts over the rights notice in a fixed height. Of the 52 pixels, 8 go to
// the margins and 2 to the spacing, which leaves 42 for both rows; the compact height of 46 leaves
// 36.
QWidget* WelcomePage::buildFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("WelcomeFooter"));
    footer->setFixedHeight(52);
    footer->setStyleSheet(QStringLiteral("QWidget#WelcomeFooter { background: transparent; }"));
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);

    auto* links = new QWidget(footer);
    links->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    links->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* linksLayout = new QHBoxLayout(links);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    linksLayout->setAlignment(Qt::AlignCenter);
    linksLayout->addWidget(
        createFooterLink(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "用户协议"), links));
    auto* separator = new QLabel(QStringLiteral("  |  "), links);
    separator->setStyleSheet(QStringLiteral("background: transparent; color: #B0BCCE; font-size: 12px;"));
    linksLayout->addWidget(separator);
    linksLayout->addWidget(
        createFooterLink(QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "隐私政策"), links));
    layout->addWidget(links, 0, Qt::AlignHCenter);

    // The brand is filled in after translation, so translators see only the placeholder and must
    // keep %1 in their text.
    auto* notice = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/pages/welcomepage", "Copyright © 2026 %1. 保留所有权利。")
            .arg(kBrand),
        footer);
    notice->setObjectName(QStringLiteral("WelcomeRightsNotice"));
    notice->setAlignment(Qt::AlignHCenter);
    notice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    notice->setStyleSheet(QStringLiteral("background: transparent; color: #8798B3; font-size: 11px;"));
    layout->addWidget(notice, 0, Qt::AlignHCenter);
    return footer;
}

// Switches all measurements between two fixed sets; there are no steps in between. Either
// dimension alone can force the compact set: 1100 x 600 is roomy, while 1099 x 900 and 1300 x 599
// are compact. At 1100 wide the side margins of 44 leave 1012 pixels, just enough for the roomy
// content minimum of 1000.
void WelcomePage::applyResponsiveLayout()
{
    const bool compact = width() < 1100 || height() < 600;
    // Resize events come in quick succession, so work is done only when the mode flips. content_
    // is the one pointer tested; the others are used unchecked and must have been set by buildUi.
    if (compact == compact_ || !content_) {
        return;
    }
    compact_ = compact;
    if (compact) {
        bodyLayout_->setContentsMargins(24, 12, 24, 6);
        // With no horizontal flag the content fills the available width, up to its maximum of
        // 1120. The roomy branch centres it at its preferred width instead.
        bodyLayout_->setAlignment(content_, Qt::AlignVCenter);
        // Zero removes the explicit minimum, so the content's own layout decides how far it can
        // shrink.
        content_->setMinimumSize(0, 0);
        // Of these 300 pixels, the bottom margin takes 18, the spacing 10 and the card row at
        // least 214, which leaves up to 58 for the heading.
        content_->setMaximumHeight(300);
    } else {
        bodyLayout_->setContentsMargins(44, 24, 44, 18);
        bodyLayout_->setAlignment(content_, Qt::AlignHCenter);
        content_->setMinimumSize(1000, 392);
        // Lifts the compact limit again; without this, a window enlarged after being small would
        // keep its content at 300 pixels.
        content_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    contentLayout_->setContentsMargins(0, 0, 0, compact ? 18 : 28);
    contentLayout_->setSpacing(compact ? 10 : 16);
    cardsRow_->setSpacing(compact ? 14 : 22);
    rightPane_->setMinimumWidth(compact ? 270 : 350);
    // Matches the minimum of the two stacked capture cards with their fixed spacing of 14: 100 +
    // 14 + 100 = 214 and 152 + 14 + 152 = 318. Change these heights together to keep both halves
    // of the row level.
    openCard_->setMinimumHeight(compact ? 214 : 318);
    openCard_->setMaximumHeight(compact ? 240 : QWIDGETSIZE_MAX);
    openCardLayout_->setContentsMargins(compact ? QMargins(18, 14, 18, 14) : QMargins(26, 24, 26, 22));
    openCardLayout_->setSpacing(compact ? 8 : 16);
    actionGrid_->setHorizontalSpacing(compact ? 10 : 14);
    actionGrid_->setVerticalSpacing(compact ? 10 : 14);
    const QMargins actionMargins = compact ? QMargins(12, 10, 12, 10) : QMargins(20, 18, 20, 18);
    for (QPushButton* action : {fileAction_, folderAction_}) {
        action->setMinimumHeight(compact ? 120 : 172);
    }
    for (QVBoxLayout* layout : {fileActionLayout_, folderActionLayout_}) {
        layout->setContentsMargins(actionMargins);
        layout->setSpacing(compact ? 5 : 10);
    }
    const int iconSide = compact ? 40 : 56;
    // The icons scale their drawing to the widget, so a new size is all they need. The capture
    // cards' icons stay at 56, which still fits: a compact card of 100 less margins of 32 leaves
    // 68.
    fileIcon_->setFixedSize(iconSide, iconSide);
    folderIcon_->setFixedSize(iconSide, iconSide);
    cameraCard_->setMinimumHeight(compact ? 100 : 152);
    scannerCard_->setMinimumHeight(compact ? 100 : 152);
    footer_->setFixedHeight(compact ? 46 : 52);
}

void WelcomePage::showDropHint()
{
    // Insets the hint by 36 on each side, so an 800 x 600 page gets one of 728 x 528. The lower
    // bound of 0 keeps sizes from going negative on a page smaller than 72.
    dropHint_->setGeometry(36, 36, std::max(0, width() - 72), std::max(0, height() - 72));
    dropHint_->show();
    // The footer is created after the hint and would otherwise be stacked above it.
    dropHint_->raise();
}

void WelcomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyResponsiveLayout();
    if (dropHint_ && dropHint_->isVisible()) {
        // No layout moves the hint, so a resize during a drag has to compute its geometry again.
        showDropHint();
    }
}

// Decides whether a drag is welcome before anything is dropped. A single URL that is not a local
// file turns the whole drag down, and the hint appears only for drags that are accepted.
void WelcomePage::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls()) {
        return;
    }
    const QList<QUrl> urls = data->urls();
    // The empty list needs its own test because all_of returns true when there is nothing to
    // check.
    if (urls.isEmpty() || !std::all_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); })) {
        event->ignore();
        return;
    }
    showDropHint();
    event->acceptProposedAction();
}

void WelcomePage::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A drag that leaves or is cancelled brings no drop event, so the hint has to be hidden here
    // as well as in dropEvent.
    dropHint_->hide();
    event->accept();
}

void WelcomePage::dropEvent(QDropEvent* event)
{
    // Done before any check, so no early return can leave the hint on screen.
    dropHint_->hide();
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls()) {
        event->ignore();
        return;
    }
    // Collects local paths in the order they were dropped, each once: a.pdf, b.pdf, a.pdf becomes
    // a.pdf, b.pdf. Entries that are not local are skipped here rather than rejecting the drop.
    // The comparison is case-sensitive, so A.pdf and a.pdf both stay.
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QString path = url.toLocalFile();
        if (!paths.contains(path, Qt::CaseSensitive)) {
            paths.append(path);
        }
    }
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Comes last because directly connected slots run inside this call; by then the event has its
    // answer and the hint is gone.
    emit openDroppedPathsRequested(paths);
}

// Paints the backdrop in layers, each over the one before: an opaque gradient, two sets of thin
// lines, two tilted sheets and a band of light. Everything after the gradient is translucent, so
// the order affects the result.
void WelcomePage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = width();
    const qreal h = height();

    QLinearGradient backdrop(QPointF(0, h), QPointF(w, 0));
    backdrop.setColorAt(0, QColor(0xF4, 0xE8, 0xF2));
    backdrop.setColorAt(0.42, QColor(0xF7, 0xF3, 0xFA));
    backdrop.setColorAt(0.72, QColor(0xEC, 0xF5, 0xFB));
    backdrop.setColorAt(1, QColor(0xD8, 0xEF, 0xF7));
    painter.fillRect(rect(), backdrop);

    painter.setPen(QPen(QColor(255, 255, 255, 58), 1));
    // The lines start at y = 52, the fixed height of the top bar, and run down to the right.
    // Starting one step left of the edge and ending one step past it avoids a bare strip at the
    // border.
    for (qreal x = -42; x < w + 42; x += 42) {
        painter.drawLine(QPointF(x, 52), QPointF(x + h, h));
    }
    painter.setPen(QPen(QColor(105, 125, 165, 18), 1));
    // Each line climbs 120 pixels across the full width, so the slope flattens as the window
    // widens. The first runs from y = 88 on the left to -32 on the right.
    for (qreal y = 88; y < h; y += 42) {
        painter.drawLine(QPointF(0, y), QPointF(w, y - 120));
    }

    // Centres are fractions of the page while sizes are fixed, so the sheets move with the window
    // but do not grow. On a page of 1200 x 800 this one is centred at (216, 624).
    drawBackdropSheet(painter, QPointF(0.18 * w, 0.78 * h), QSizeF(230, 300), -12, QColor(255, 255, 255, 44),
                      QColor(255, 255, 255, 70));
    drawBackdropSheet(painter, QPointF(0.86 * w, 0.32 * h), QSizeF(260, 330), 10, QColor(255, 255, 255, 38),
                      QColor(255, 255, 255, 62));

    QPainterPath band;
    // The band follows the page height: at 800 it spans 224 to 352 on the left edge and 64 to 184
    // on the right.
    band.moveTo(0, 0.28 * h);
    band.lineTo(w, 0.08 * h);
    band.lineTo(w, 0.23 * h);
    band.lineTo(0, 0.44 * h);
    band.closeSubpath();
    QLinearGradient shine(QPointF(0, 80), QPointF(w, h));
    // Fully transparent at both ends and strongest in the middle, so the light fades out along the
    // gradient.
    shine.setColorAt(0, QColor(255, 255, 255, 0));
    shine.setColorAt(0.5, QColor(255, 255, 255, 36));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(band, shine);
    // Ends this painter before the base class gets the event, since a widget can have only one
    // active painter at a time.
    painter.end();

    QWidget::paintEvent(event);
}
