/*
 * Holds the capture workspace: a stack with a mode chooser, a live camera preview and a scanner
 * result view. For the camera, a new frame goes through intakeFrame(), which stores it and wipes
 * the previous analysis; the caller then sets its own overlay data and refreshes the preview, and
 * paintPreviewOverlays() draws from that stored state. Face and barcode marks are kept as
 * fractions of the frame and outlast single frames. For the scanner, the unrotated scan and an
 * angle are kept, and the shown picture is derived from them. Loading indicators cover either side
 * while work goes on.
 */
#include "doc-ui/widgets/captureworkspacepanel.h"

#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/imageviewer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel* makeLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

// A workspace page: its header row starts with the title, and the page's
// column holds the header; the builder adds the rest to both.
struct WorkspacePage {
    QWidget* page = nullptr;
    QVBoxLayout* layout = nullptr;
    QWidget* header = nullptr;
    QHBoxLayout* headerLayout = nullptr;
    QLabel* title = nullptr;
};

// The widgets belong to their Qt parents, so the returned struct merely lends pointers. The page
// is not yet in the stack: buildUi() adds it, and the order there decides its mode number.
WorkspacePage makeWorkspacePage(QWidget* stack, const QString& title)
{
    WorkspacePage made;
    made.page = new QWidget(stack);
    made.layout = new QVBoxLayout(made.page);
    made.layout->setContentsMargins(0, 0, 0, 0);
    made.layout->setSpacing(0);
    made.header = new QWidget(made.page);
    made.header->setFixedHeight(44);
    made.header->setStyleSheet(QStringLiteral("background: transparent; border-bottom: 1px solid #F1F5F9;"));
    made.headerLayout = new QHBoxLayout(made.header);
    made.headerLayout->setContentsMargins(14, 0, 14, 0);
    made.headerLayout->setSpacing(0);
    made.title = makeLabel(title, QStringLiteral("font-size: 13px; font-weight: 700; color: #0F172A;"), made.header);
    made.headerLayout->addWidget(made.title);
    made.layout->addWidget(made.header);
    return made;
}

// A scanner message: a leading "[!]" marks a failure; with two or more
// paragraphs the first is the title, else the title says what kind it is.
constexpr int kScannerDisplayLimit = 2200;

// Turns plain text into the rich text of the placeholder. "[!] Paper jam", a blank line and "Open
// the lid" give a red title "Paper jam" with "Open the lid" below; a single paragraph becomes the
// body under a stock title.
QString formatScannerMessage(const QString& message)
{
    QString body = message.trimmed();
    const bool failed = body.startsWith(QLatin1String("[!]"));
    if (failed) {
        body = body.mid(3).trimmed();
    }
    QString title = failed ? QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "扫描失败")
                           : QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "等待扫描结果");
    QStringList parts = body.split(QLatin1String("\n\n"), Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        title = parts.takeFirst().trimmed();
        body = parts.join(QLatin1String("<br/><br/>"));
    } else {
        body.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    }
    // Escaped, so a tag shows as written; only the line breaks stay markup.
    const QString escapedBody = body.toHtmlEscaped().replace(QLatin1String("&lt;br/&gt;"), QLatin1String("<br/>"));
    // All four values are filled in by one arg() call, so a percent sign and digit inside the
    // message are not replaced by a later value.
    return QStringLiteral("<div style='text-align:center;'><div style='color:%1; font-size:18px; font-weight:600; "
                          "line-height:1.4; margin-bottom:8px;'>%2</div><div style='color:%3; font-size:13px; "
                          "line-height:1.75;'>%4</div></div>")
        .arg(failed ? QStringLiteral("#B42318") : QStringLiteral("#334155"), title.toHtmlEscaped(),
             failed ? QStringLiteral("#7A271A") : QStringLiteral("#64748B"), escapedBody);
}

// The spinner's detail line: what follows the first paragraph, or a lone
// paragraph unless it only says that processing goes on.
QString scannerProcessingDetail(const QString& message)
{
    const QStringList parts = message.trimmed().split(QLatin1String("\n\n"), Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        // Three paragraphs A, B and C give "B" and "C" on two lines; the first is left out because
        // the indicator shows its own title.
        return parts.mid(1).join(QLatin1Char('\n'));
    }
    if (parts.size() == 1 && !parts.first().contains(QStringLiteral("处理"))) {
        return parts.first().trimmed();
    }
    return {};
}

// Converts pixel rectangles to fractions of the frame, so they fit whatever size the preview has.
// In a 200 x 100 frame, a rectangle at (50, 20) of 100 x 40 becomes (0.25, 0.2) with 0.5 x 0.4. An
// empty frame gives an empty list.
QList<QRectF> normaliseHighlights(const QList<QRectF>& rects, const QSize& frameSize)
{
    QList<QRectF> result;
    if (!frameSize.isValid() || frameSize.isEmpty()) {
        return result;
    }
    const QRectF frame(0, 0, frameSize.width(), frameSize.height());
    for (const QRectF& rect : rects) {
        const QRectF inside = rect.normalized().intersected(frame);
        // What lies outside the frame is cut off first, and a remainder below one pixel is
        // dropped. The result can thus be shorter than the input, and highlight indexes count the
        // kept rectangles.
        if (inside.width() < 1.0 || inside.height() < 1.0) {
            continue;
        }
        result.append(QRectF(inside.x() / frame.width(), inside.y() / frame.height(), inside.width() / frame.width(),
                             inside.height() / frame.height()));
    }
    return result;
}

} // namespace

// Draws the outline twice: first the fill with a faint border 3 px wider, then the solid line on
// top, which leaves a soft edge of 1.5 px on either side. Fewer than two points draw nothing.
void paintTrackedPolygon(QPainter* painter, const QPolygonF& polygon, qreal width)
{
    if (!painter || polygon.size() < 2) {
        return;
    }
    painter->save();
    painter->setBrush(QColor(34, 196, 174, 94));
    painter->setPen(QPen(QBrush(QColor(34, 196, 174, 75)), 3 + width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(QColor(25, 190, 163, 230)), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
    painter->restore();
}

// --- loading indicator ---

CaptureLoadingIndicator::CaptureLoadingIndicator(QWidget* parent, const QString& accessibleName)
    : QWidget(parent)
{
    setAccessibleName(accessibleName);
    // The veil lets mouse events through to the widgets below, so it signals work without blocking
    // input.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFocusPolicy(Qt::NoFocus);
    spinTimer_ = new QTimer(this);
    spinTimer_->setTimerType(Qt::PreciseTimer);
    spinTimer_->setInterval(16);
    connect(spinTimer_, &QTimer::timeout, this, [this] {
        // Six degrees every 16 ms make a full turn in 60 ticks, just under a second.
        spinAngle_ = (spinAngle_ + 6) % 360;
        update();
    });
    if (parent) {
        // The indicator is not in a layout, so it watches its parent's resize events to go on
        // covering it.
        parent->installEventFilter(this);
    }
    hide();
}

// Can be called again while running to change the texts. A blank title falls back to a stock one,
// while a blank detail selects the small card in paintEvent().
void CaptureLoadingIndicator::start(const QString& title, const QString& detail)
{
    title_ = title.trimmed().isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "处理中") : title.trimmed();
    detail_ = detail.trimmed();
    if (parentWidget()) {
        // The size is taken afresh here, and raise() puts the veil above siblings that were raised
        // in the meantime.
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    }
    raise();
    show();
    spinTimer_->start();
}

void CaptureLoadingIndicator::stop()
{
    // The timer stops along with hiding, so a hidden indicator causes no repaints.
    spinTimer_->stop();
    hide();
}

bool CaptureLoadingIndicator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Only reacts to the size; the event itself is passed on, so the parent still handles it.
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureLoadingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A dim veil over what is covered, and a card that says what goes on.
    painter.fillRect(rect(), QColor(15, 23, 42, 72));
    // Without detail the card is a 92 x 70 badge. With detail its width follows the parent between
    // 220 and 340: 300 px gives 252, 1000 gives 340, and 200 gives 220, which is wider than the
    // parent.
    const QSize size = detail_.isEmpty() ? QSize(92, 70) : QSize(qBound(220, width() - 48, 340), 116);
    QRectF card(QPointF(0, 0), QSizeF(size));
    card.moveCenter(QPointF(rect().center()));
    painter.setPen(QPen(QColor(226, 232, 240, 180), 1));
    painter.setBrush(QColor(255, 255, 255, 238));
    painter.drawRoundedRect(card, 10, 10);
    paintSpinner(&painter, QPointF(card.center().x(), card.top() + 25), 13, spinAngle_);
    QFont font = painter.font();
    font.setPointSizeF(9.5);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor(51, 65, 85));
    painter.drawText(QRectF(card.left() + 8, card.top() + 43, card.width() - 16, 18), Qt::AlignCenter, title_);
    if (!detail_.isEmpty()) {
        font.setPointSizeF(8.5);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(QColor(100, 116, 139));
        // The detail starts 68 px down, below the title that ends at 61, and its 116 - 78 = 38 px
        // leave 10 px free at the card's bottom.
        painter.drawText(QRectF(card.left() + 18, card.top() + 68, card.width() - 36, card.height() - 78),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, detail_);
    }
}

// --- panel ---

CaptureWorkspacePanel::CaptureWorkspacePanel(QWidget* parent)
    : QWidget(parent)
{
    // Has to come first: the two indicators are children of widgets that buildUi() creates. Being
    // created last also puts them above their siblings, which is why the camera's controls are
    // raised again later.
    buildUi();
    cameraLoadingIndicator_ = new CaptureLoadingIndicator(previewSurface_, QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "高拍仪预览加载中"));
    scannerLoadingIndicator_ = new CaptureLoadingIndicator(scannerPlaceholderLabel_, QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "扫描仪页面处理中"));
}

CaptureWorkspacePanel::~CaptureWorkspacePanel() = default;

void CaptureWorkspacePanel::buildUi()
{
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "CaptureWorkspacePanel { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    workspaceStack_ = new QStackedWidget(this);
    workspaceStack_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    layout->addWidget(workspaceStack_, 1);
    // The order of these calls sets the mode numbers used by setWorkspaceMode(): 0 for the
    // chooser, 1 for the camera, 2 for the scanner.
    workspaceStack_->addWidget(buildModeChooser());
    workspaceStack_->addWidget(buildCameraPage());
    workspaceStack_->addWidget(buildScannerPage());
    workspaceStack_->setCurrentIndex(0);
}

// The two cards merely explain the modes. They have no click handlers, so the mode is changed from
// outside through setWorkspaceMode().
QWidget* CaptureWorkspacePanel::buildModeChooser()
{
    const WorkspacePage frame = makeWorkspacePage(workspaceStack_, QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "选择采集方式"));
    QWidget* page = frame.page;
    QVBoxLayout* layout = frame.layout;
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    auto* intro = makeLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "高拍仪和扫描仪是两种不同的采集方式，右侧选择模式后工作区自动切换。"),
                            QStringLiteral("font-size: 12px; color: #64748B;"), page);
    intro->setWordWrap(true);
    body->addWidget(intro);
    const auto card = [page](const QString& title, const QString& summary, const QString& hint) {
        auto* box = new QWidget(page);
        box->setStyleSheet(QStringLiteral("background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 8px;"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(8);
        column->addWidget(makeLabel(title, QStringLiteral("font-size: 13px; font-weight: 700; color: #0F172A;"), box));
        for (const auto& [text, style] :
             {std::pair{summary, QStringLiteral("font-size: 12px; color: #334155; line-height: 1.6;")},
              std::pair{hint, QStringLiteral("font-size: 11px; color: #64748B; line-height: 1.6;")}}) {
            auto* label = makeLabel(text, style, box);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        return box;
    };
    body->addWidget(card(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "高拍仪采集"),
                         QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "强调实时预览、摆位校正和单张拍照，适合证照、公文、票据这类桌面拍摄场景。"),
                         QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "进入后会自动显示实时画面，确认构图后再拍照采集。")));
    body->addWidget(card(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "扫描仪采集"),
                         QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "强调扫描参数、批量连续和结果回看，不提供实时预览，适合归档、收文和批量扫描。"),
                         QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "进入后中间区域展示扫描流程与最新结果，开始扫描后再查看输出图像。")));
    body->addStretch();
    layout->addLayout(body, 1);
    return page;
}

// Builds the header with its selection buttons, then the preview surface with two children laid
// over it by hand: the selection overlay and the settings button. Neither is in a layout, so
// eventFilter() places them when the surface is resized.
QWidget* CaptureWorkspacePanel::buildCameraPage()
{
    const WorkspacePage frame = makeWorkspacePage(workspaceStack_, QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "高拍仪实时预览"));
    QWidget* page = frame.page;
    QVBoxLayout* layout = frame.layout;
    QWidget* header = frame.header;
    QHBoxLayout* headerLayout = frame.headerLayout;
    cameraTitleLabel_ = frame.title;
    headerLayout->addStretch();
    const QString buttonStyle = QStringLiteral(
        "QPushButton { border: 1px solid #CBD5E1; border-radius: 5px; background: #FFFFFF; font-size: 11px; "
        "color: #334155; padding: 3px 8px; }QPushButton:hover { background: #EFF6FF; border-color: #93C5FD; }"
        "QPushButton:checked { background: #DBEAFE; border-color: #60A5FA; color: #1D4ED8; }"
        "QPushButton:disabled { color: #CBD5E1; border-color: #E2E8F0; }");
    const auto headerButton = [&](const QString& text, const QString& name) {
        auto* button = new QPushButton(text, header);
        button->setObjectName(name);
        button->setStyleSheet(buttonStyle);
        button->setCursor(Qt::PointingHandCursor);
        // The buttons start hidden; showing them is left to the selection state.
        button->hide();
        return button;
    };
    deleteSelectionButton_ = headerButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "删除当前"), QStringLiteral("cameraDeleteSelectionButton"));
    clearSelectionsButton_ = headerButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "清空"), QStringLiteral("cameraClearSelectionsButton"));
    lockSelectionsButton_ = headerButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "锁定"), QStringLiteral("cameraLockSelectionsButton"));
    lockSelectionsButton_->setCheckable(true);
    headerLayout->addWidget(deleteSelectionButton_);
    headerLayout->addSpacing(4);
    headerLayout->addWidget(clearSelectionsButton_);
    headerLayout->addSpacing(4);
    headerLayout->addWidget(lockSelectionsButton_);
    headerLayout->addSpacing(10);
    cameraHintLabel_ = makeLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "请选择设备后开始采集"),
                                 QStringLiteral("font-size: 11px; color: #64748B;"), header);
    headerLayout->addWidget(cameraHintLabel_);

    connect(deleteSelectionButton_, &QPushButton::clicked, this, [this] {
        // Checked here as well as through the button's state, because a lock or a stale index must
        // not remove anything.
        if (selectionsLocked_ || currentSelection_ < 0 || currentSelection_ >= selections_.size()) {
            return;
        }
        selections_.removeAt(currentSelection_);
        // The entry that moved up becomes the current one, or the last if the end was removed:
        // deleting index 2 of 3 leaves two entries and selects 1. An empty list has no current
        // entry, marked by -1.
        currentSelection_ = selections_.isEmpty() ? -1 : qMin(currentSelection_, int(selections_.size()) - 1);
        updateSelectionControls();
        // Sent after list, index and controls agree, so a receiver that queries the panel sees the
        // new state.
        emit cameraSelectionsChanged(selections_);
    });
    connect(clearSelectionsButton_, &QPushButton::clicked, this, [this] {
        if (selectionsLocked_ || selections_.isEmpty()) {
            return;
        }
        selections_.clear();
        currentSelection_ = -1;
        updateSelectionControls();
        emit cameraSelectionsChanged(selections_);
    });
    connect(lockSelectionsButton_, &QPushButton::clicked, this, [this](bool checked) {
        // An empty selection cannot be locked, so the signal carries the state that took effect,
        // which may differ from the button's checked state.
        const bool locked = checked && !selections_.isEmpty();
        selectionsLocked_ = locked;
        updateSelectionControls();
        emit cameraSelectionLockChanged(locked);
    });

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(0);
    previewSurface_ = new CameraPreviewSurface(this, page);
    previewSurface_->setObjectName(QStringLiteral("cameraPreviewSurface"));
    previewSurface_->setMinimumSize(280, 220);
    // Move events are needed without a pressed button, since eventFilter() shows the hand cursor
    // while hovering over a barcode.
    previewSurface_->setAttribute(Qt::WA_MouseTracking, true);
    // Lets the panel handle the surface's resize, click and hover events without subclassing it
    // for them.
    previewSurface_->installEventFilter(this);
    previewSurface_->setPlaceholderText(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "高拍仪模式：选择设备后自动进入实时预览"));
    // Passed on as the panel's own signal, so users of the panel need not know the surface.
    connect(previewSurface_, &CameraPreviewSurface::gpuPreviewFailed, this,
            &CaptureWorkspacePanel::cameraPreviewRendererFailed);
    body->addWidget(previewSurface_, 1);
    layout->addLayout(body, 1);

    selectionOverlay_ = new QWidget(previewSurface_);
    selectionOverlay_->setObjectName(QStringLiteral("cameraSelectionOverlay"));
    selectionOverlay_->setAttribute(Qt::WA_TranslucentBackground, true);
    selectionOverlay_->setAttribute(Qt::WA_MouseTracking, true);
    // Keyboard events reach the overlay only if it can take the focus.
    selectionOverlay_->setFocusPolicy(Qt::StrongFocus);
    selectionOverlay_->installEventFilter(this);
    selectionOverlay_->hide();

    settingsButton_ = new QPushButton(previewSurface_);
    settingsButton_->setObjectName(QStringLiteral("cameraPreviewSettingsButton"));
    settingsButton_->setFixedSize(40, 40);
    settingsButton_->setIcon(makeStateIcon(QStringLiteral("settings"), 19, Qt::white));
    settingsButton_->setIconSize(QSize(19, 19));
    settingsButton_->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "摄像头设置"));
    settingsButton_->setAccessibleName(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "摄像头设置"));
    settingsButton_->setCursor(Qt::PointingHandCursor);
    // Stays disabled until setCameraSettingsEnabled() turns it on.
    settingsButton_->setEnabled(false);
    settingsButton_->setStyleSheet(QStringLiteral(
        "QPushButton#cameraPreviewSettingsButton{background:#B20F172A;border:1px solid #5CFFFFFF;border-radius:9px;}"
        "QPushButton#cameraPreviewSettingsButton:hover{background:#DC0F172A;border-color:#A0FFFFFF;}"
        "QPushButton#cameraPreviewSettingsButton:focus{border:2px solid #60A5FA;}"
        "QPushButton#cameraPreviewSettingsButton:disabled{background:#5A64748B;border-color:#2DFFFFFF;}"));
    connect(settingsButton_, &QPushButton::clicked, this, &CaptureWorkspacePanel::cameraSettingsRequested);
    return page;
}

QWidget* CaptureWorkspacePanel::buildScannerPage()
{
    const WorkspacePage frame = makeWorkspacePage(workspaceStack_, QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "扫描结果"));
    QWidget* page = frame.page;
    QVBoxLayout* layout = frame.layout;
    QWidget* header = frame.header;
    QHBoxLayout* headerLayout = frame.headerLayout;
    scannerTitleLabel_ = frame.title;
    headerLayout->addStretch();
    scannerHintLabel_ = makeLabel(QString(), QStringLiteral("font-size: 11px; color: #64748B;"), header);
    // An empty hint takes no space; setScannerHeader() shows the label once there is text.
    scannerHintLabel_->hide();
    headerLayout->addWidget(scannerHintLabel_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 8);
    body->setSpacing(8);
    scannerStack_ = new QStackedWidget(page);
    scannerPlaceholderLabel_ = new QLabel(scannerStack_);
    scannerPlaceholderLabel_->setAlignment(Qt::AlignCenter);
    scannerPlaceholderLabel_->setWordWrap(true);
    // Matches formatScannerMessage(), which escapes the message and adds its own markup; text set
    // here by another route would be read as HTML.
    scannerPlaceholderLabel_->setTextFormat(Qt::RichText);
    scannerPlaceholderLabel_->setMargin(24);
    scannerPlaceholderLabel_->setStyleSheet(QStringLiteral(
        "background: #FAFBFC; border: 1px dashed #D8E1EA; border-radius: 10px; padding: 12px;"));
    scannerPlaceholderLabel_->setText(
        formatScannerMessage(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "等待扫描结果\n\n点击「开始扫描」后，结果会显示在这里。")));
    scannerViewer_ = new ImageViewer(scannerStack_);
    scannerViewer_->setBackgroundBrush(QColor(241, 245, 249));
    // The placeholder is index 0 and the viewer index 1, which showScannerMessage() and
    // refreshScannerView() rely on. The scanner's loading indicator is a child of the placeholder,
    // so it can be seen only at index 0.
    scannerStack_->addWidget(scannerPlaceholderLabel_);
    scannerStack_->addWidget(scannerViewer_);
    body->addWidget(scannerStack_, 1);

    auto* tools = new QWidget(page);
    tools->setStyleSheet(QStringLiteral("background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 8px;"));
    auto* toolLayout = new QHBoxLayout(tools);
    toolLayout->setContentsMargins(8, 4, 8, 4);
    toolLayout->setSpacing(4);
    const QString toolStyle = QStringLiteral(
        "QPushButton { border: none; background: transparent; color: #64748B; font-size: 12px; padding: 4px 10px; "
        "border-radius: 5px; }QPushButton:hover { background: #EFF6FF; color: #2563EB; }"
        "QPushButton:disabled { color: #CBD5E1; }");
    // The button style and the tool bar are captured by reference, which is fine as the helper is
    // called only while this method runs; the slots themselves capture just the panel.
    const auto tool = [&](const QString& text, auto slot) {
        auto* button = new QPushButton(text, tools);
        button->setStyleSheet(toolStyle);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    toolLayout->addWidget(tool(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "↺  左转"), [this] { onRotateScannerLeft(); }));
    toolLayout->addWidget(tool(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "↻  右转"), [this] { onRotateScannerRight(); }));
    toolLayout->addWidget(
        makeLabel(QStringLiteral("|"), QStringLiteral("border: none; color: #E2E8F0; font-size: 14px; padding: 0 4px;"),
                  tools));
    toolLayout->addStretch();
    toolLayout->addWidget(tool(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel_ui", "适应"), [this] { scannerViewer_->zoomFit(); }));
    toolLayout->addWidget(tool(QStringLiteral("-"), [this] { scannerViewer_->zoomOut(); }));
    toolLayout->addWidget(tool(QStringLiteral("+"), [this] { scannerViewer_->zoomIn(); }));
    body->addWidget(tools);
    layout->addLayout(body, 1);
    return page;
}

void CaptureWorkspacePanel::setWorkspaceMode(int index)
{
    workspaceStack_->setCurrentIndex(index);
}

int CaptureWorkspacePanel::workspaceMode() const
{
    return workspaceStack_->currentIndex();
}

void CaptureWorkspacePanel::setCameraHeader(const QString& title, const QString& hint)
{
    cameraTitleLabel_->setText(title);
    cameraHintLabel_->setText(hint);
}

void CaptureWorkspacePanel::setScannerHeader(const QString& title, const QString& hint)
{
    scannerTitleLabel_->setText(title);
    scannerHintLabel_->setText(hint);
    scannerHintLabel_->setVisible(!hint.trimmed().isEmpty());
}

// Clears what belongs to one analysed frame. Faces and barcodes stay, since they have their own
// setters and may be set less often than frames arrive.
void CaptureWorkspacePanel::clearAnalysisOverlays()
{
    documentQuads_.clear();
    liveContour_.clear();
    detectionLabel_.clear();
    bookGeometry_ = {};
    documentRegion_ = {};
    bookPageMasks_.clear();
    bookOverlayValid_ = false;
    documentOverlayValid_ = false;
}

// Kept apart from clearAnalysisOverlays() so that book frames arriving with unchanged masks can
// reuse the tinted copies.
void CaptureWorkspacePanel::dropTintedMasks()
{
    tintedMaskCache_.clear();
    tintedMaskKeys_.clear();
    tintedMaskSize_ = QSize();
}

// Drops the frame together with everything drawn on it, so no mark is left over for the next
// picture.
void CaptureWorkspacePanel::resetCameraPreview(const QString& placeholder)
{
    clearAnalysisOverlays();
    dropTintedMasks();
    barcodeRects_.clear();
    faceRects_.clear();
    activeBarcode_ = -1;
    cameraFrame_ = QImage();
    previewSurface_->setPlaceholderText(placeholder);
    // A blank text means that loading goes on, as in showCameraLoading(), so the indicator is left
    // as it is. A real message has to be readable and takes the veil away.
    if (!placeholder.trimmed().isEmpty()) {
        cameraLoadingIndicator_->stop();
        raiseCameraChrome();
    }
}

void CaptureWorkspacePanel::showCameraLoading(bool keepFrame)
{
    // Keeping the frame leaves the last picture visible under the veil, which suits a short
    // interruption.
    if (!keepFrame) {
        resetCameraPreview(QString());
    }
    cameraLoadingIndicator_->start(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "加载中"), QString());
}

void CaptureWorkspacePanel::hideCameraLoading()
{
    cameraLoadingIndicator_->stop();
    raiseCameraChrome();
}

// Restores the stacking order after the indicator was on top. The settings button goes last, since
// the selection overlay covers the whole preview and would otherwise take its clicks.
void CaptureWorkspacePanel::raiseCameraChrome()
{
    if (selectionEnabled_) {
        selectionOverlay_->raise();
    }
    settingsButton_->raise();
}

void CaptureWorkspacePanel::setCameraSettingsEnabled(bool enabled)
{
    settingsButton_->setEnabled(enabled);
    settingsButton_->raise();
}

// In global coordinates, so a popup can be placed beside the button; an empty rectangle if there
// is no button yet.
QRect CaptureWorkspacePanel::cameraSettingsButtonRect() const
{
    return settingsButton_ ? QRect(settingsButton_->mapToGlobal(QPoint(0, 0)), settingsButton_->size()) : QRect();
}

QSize CaptureWorkspacePanel::previewRequestSize() const
{
    return previewSurface_ ? scaledPreviewRequestSize(previewSurface_->size()) : QSize();
}

QVideoSink* CaptureWorkspacePanel::cameraVideoSink()
{
    return previewSurface_ ? previewSurface_->videoSink() : nullptr;
}

void CaptureWorkspacePanel::setGpuPreviewActive(bool active)
{
    previewSurface_->setGpuPreviewActive(active);
    updateSelectionControls();
}

bool CaptureWorkspacePanel::isGpuPreviewActive() const
{
    return previewSurface_ && previewSurface_->isGpuPreviewActive();
}

// The common first step of the showFrameWith... methods. It clears the old overlays, so a caller
// must set its own afterwards. A null frame returns false and changes nothing: the last picture
// and a running loading indicator stay.
bool CaptureWorkspacePanel::intakeFrame(const QImage& frame)
{
    if (frame.isNull() || !previewSurface_) {
        return false;
    }
    cameraLoadingIndicator_->stop();
    raiseCameraChrome();
    cameraFrame_ = frame;
    clearAnalysisOverlays();
    return true;
}

// Hands the stored frame over again, so that changed overlay data is drawn with it. Without a
// stored frame it does nothing; the face setters call refreshOverlay() instead, which does not
// depend on one.
void CaptureWorkspacePanel::refreshCameraPreview()
{
    if (!cameraFrame_.isNull() && previewSurface_) {
        previewSurface_->setFrame(cameraFrame_);
    }
}

void CaptureWorkspacePanel::showFrameWithDocumentQuad(const QImage& frame, const QPolygonF& quad,
                                                      const QString& label)
{
    // Takes a quad of exactly four points. Anything else, even a closed outline that repeats its
    // first corner as a fifth point, shows the frame without a quad.
    showFrameWithDocumentQuads(frame, quad.size() == 4 ? QList<QPolygonF>{quad} : QList<QPolygonF>{}, label);
}

void CaptureWorkspacePanel::showFrameWithDocumentQuads(const QImage& frame, const QList<QPolygonF>& quads,
                                                       const QString& label)
{
    if (!intakeFrame(frame)) {
        return;
    }
    dropTintedMasks();
    // Stored unchecked; paintPreviewOverlays() skips entries that do not have four points.
    documentQuads_ = quads;
    detectionLabel_ = label;
    refreshCameraPreview();
}

void CaptureWorkspacePanel::showFrameWithContour(const QImage& frame, const QPolygonF& points)
{
    if (!intakeFrame(frame)) {
        return;
    }
    dropTintedMasks();
    // Fewer than three points enclose no area. The old contour is already gone by then, so the
    // frame simply shows without one.
    if (points.size() >= 3) {
        liveContour_ = points;
    }
    refreshCameraPreview();
}

void CaptureWorkspacePanel::clearLiveContour()
{
    liveContour_.clear();
    refreshCameraPreview();
}

void CaptureWorkspacePanel::showFrameWithBookAnalysis(const QImage& frame, const doc::imaging::BookGeometry& geometry,
                                                      const QList<QImage>& masks)
{
    if (!intakeFrame(frame)) {
        return;
    }
    bookGeometry_ = geometry;
    // The masks are kept even if the geometry turns out invalid, because paintBookOverlay() can
    // show them in that case. dropTintedMasks() is not called, so unchanged masks are not tinted
    // again.
    bookPageMasks_ = masks;
    bookOverlayValid_ = doc::imaging::isValidBookGeometry(geometry, frame.size());
    refreshCameraPreview();
}

void CaptureWorkspacePanel::showFrameWithDocumentDetection(const QImage& frame, const doc::imaging::PageRegion& region)
{
    if (!intakeFrame(frame)) {
        return;
    }
    documentRegion_ = region;
    // Judged once against the frame it came with; painting checks again against the size it maps
    // from, which may be another one.
    documentOverlayValid_ = doc::imaging::isUsablePageRegion(region, frame.size());
    refreshCameraPreview();
}

void CaptureWorkspacePanel::setFaceHighlights(const QList<QRectF>& rects, const QSize& frameSize)
{
    faceRects_ = normaliseHighlights(rects, frameSize);
    previewSurface_->refreshOverlay();
}

void CaptureWorkspacePanel::clearFaceHighlights()
{
    faceRects_.clear();
    previewSurface_->refreshOverlay();
}

// Replaces the barcode marks and picks the active one. Pass deferRefresh when a new frame follows
// directly, which saves a repaint.
void CaptureWorkspacePanel::setBarcodeHighlights(const QList<QRectF>& rects, const QSize& frameSize,
                                                 bool deferRefresh, bool keepActive)
{
    const int previous = activeBarcode_;
    barcodeRects_ = normaliseHighlights(rects, frameSize);
    if (barcodeRects_.isEmpty()) {
        activeBarcode_ = -1;
    } else {
        // keepActive keeps the position, not the code itself. An active index of 2 survives in a
        // list of three but falls back to 0 in a list of two.
        activeBarcode_ = keepActive && previous >= 0 && previous < barcodeRects_.size() ? previous : 0;
    }
    if (!deferRefresh) {
        refreshCameraPreview();
    }
}

void CaptureWorkspacePanel::setActiveBarcodeHighlight(int index)
{
    // -1 is allowed and means that none is active. An unchanged index returns early to avoid a
    // needless repaint.
    if (index < -1 || index >= barcodeRects_.size() || index == activeBarcode_) {
        return;
    }
    activeBarcode_ = index;
    refreshCameraPreview();
}

void CaptureWorkspacePanel::clearBarcodeHighlights()
{
    barcodeRects_.clear();
    activeBarcode_ = -1;
    refreshCameraPreview();
}

// Replaces a result or a running indicator with text. Dropping the image also makes the rotate
// buttons have no visible effect until the next scan.
void CaptureWorkspacePanel::showScannerMessage(const QString& message)
{
    scannerLoadingIndicator_->stop();
    scannerImage_ = QImage();
    scannerRotation_ = 0;
    scannerPlaceholderLabel_->setText(formatScannerMessage(message));
    scannerStack_->setCurrentIndex(0);
    scannerViewer_->clearImage();
}

void CaptureWorkspacePanel::showScannerProcessing(const QString& message)
{
    scannerImage_ = QImage();
    scannerRotation_ = 0;
    // The text is removed so that it does not show through the translucent veil of the indicator
    // lying on this label.
    scannerPlaceholderLabel_->clear();
    scannerStack_->setCurrentIndex(0);
    scannerViewer_->clearImage();
    scannerLoadingIndicator_->start(QCoreApplication::translate("Quillo::doc-ui/widgets/captureworkspacepanel", "处理中"), scannerProcessingDetail(message));
}

void CaptureWorkspacePanel::setScannerImage(const QImage& image)
{
    // A null image is ignored: what was shown before stays, including a running indicator.
    if (image.isNull()) {
        return;
    }
    scannerLoadingIndicator_->stop();
    scannerImage_ = image;
    scannerRotation_ = 0;
    refreshScannerView();
}

void CaptureWorkspacePanel::onRotateScannerLeft()
{
    // Adds 270 instead of subtracting 90, because the remainder of a negative number is negative
    // in C++. From 0 this gives 270, not -90, which the test for a sideways picture would miss.
    scannerRotation_ = (scannerRotation_ + 270) % 360;
    refreshScannerView();
}

void CaptureWorkspacePanel::onRotateScannerRight()
{
    scannerRotation_ = (scannerRotation_ + 90) % 360;
    refreshScannerView();
}

// Builds the shown picture from the stored scan each time, so repeated turns do not add up losses,
// and four of them give back the original view.
void CaptureWorkspacePanel::refreshScannerView()
{
    if (scannerImage_.isNull()) {
        return;
    }
    // A large scan is shown from a reduced copy; the viewer keeps its
    // zoom and centre, and the logical size stays the scan's own.
    const QImage display = qMax(scannerImage_.width(), scannerImage_.height()) <= kScannerDisplayLimit
                               ? scannerImage_
                               : scannerImage_.scaled(kScannerDisplayLimit, kScannerDisplayLimit, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation);
    QTransform turn;
    turn.rotate(scannerRotation_);
    // After a quarter turn width and height change places. A 4400 x 3300 scan is reduced to 2200 x
    // 1650, turned to 1650 x 2200, and reported with a logical size of 3300 x 4400.
    const bool sideways = scannerRotation_ == 90 || scannerRotation_ == 270;
    scannerViewer_->replaceImage(scannerRotation_ == 0 ? display : display.transformed(turn),
                                 sideways ? scannerImage_.size().transposed() : scannerImage_.size());
    scannerStack_->setCurrentIndex(1);
}

// Draws the stored analysis over the preview. Only one of three kinds is shown: a usable page
// region wins over book data, and quads, contour and label come last. Face and barcode marks are
// then added on top in each case. Analysis shapes are in frame pixels and go through the mapping's
// transform, while the marks are fractions of the target rectangle.
void CaptureWorkspacePanel::paintPreviewOverlays(QPainter* painter, const PreviewDisplayMapping& mapping)
{
    const CameraPerfScope timing("ui.paint.overlays", mapping.sourceSize);
    const QRectF target = mapping.targetRect;
    // Line widths follow the shorter side with a lower limit: at 1100 px the page outline is 1100
    // / 220 = 5 px wide, at 300 px it stays at 2.
    const double m = qMin(target.width(), target.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (documentOverlayValid_ && doc::imaging::isUsablePageRegion(documentRegion_, mapping.sourceSize)) {
        const auto& b = documentRegion_.boundary;
        QPolygonF outline;
        outline.reserve(b.top.size() + b.right.size() + b.bottom.size() + b.left.size());
        // Joins four edges into one ring. Top and right are taken as stored and bottom and left
        // backwards, which fits edges that run left to right and top to bottom; without the
        // reversal the outline would cross itself.
        outline << QPolygonF(b.top) << QPolygonF(b.right);
        for (auto it = b.bottom.crbegin(); it != b.bottom.crend(); ++it) {
            outline << *it;
        }
        for (auto it = b.left.crbegin(); it != b.left.crend(); ++it) {
            outline << *it;
        }
        paintTrackedPolygon(painter, mapping.transform.map(outline), qMax(m / 220, 2.0));
    } else if (bookOverlayValid_ || !bookPageMasks_.isEmpty()) {
        paintBookOverlay(painter, mapping);
    } else {
        const double w = qMax(m / 160, 2.0);
        for (const QPolygonF& quad : std::as_const(documentQuads_)) {
            if (quad.size() == 4) {
                paintTrackedPolygon(painter, mapping.transform.map(quad), w);
            }
        }
        if (liveContour_.size() > 2) {
            painter->save();
            // A contour may reach past the frame, so it is confined to the picture area.
            painter->setClipRect(target, Qt::ReplaceClip);
            paintTrackedPolygon(painter, mapping.transform.map(liveContour_), w);
            painter->restore();
        }
        const QString label = detectionLabel_.trimmed();
        if (!label.isEmpty()) {
            QFont font = painter->font();
            // A picture 840 px high gives 20 px text; 500 px would give about 12 and is raised to
            // 14, and 2000 px is held at 24.
            font.setPixelSize(int(qBound(14.0, target.height() / 42, 24.0) + 0.5));
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            const QSize text = QFontMetrics(font).size(Qt::TextSingleLine, label);
            const QRectF box(target.center().x() - text.width() / 2.0 - 16,
                             target.center().y() - text.height() / 2.0 - 9, text.width() + 32, text.height() + 18);
            painter->setPen(QPen(QBrush(QColor(255, 255, 255, 55)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(QColor(15, 23, 42, 190));
            painter->drawRoundedRect(box, 8, 8);
            painter->setPen(Qt::white);
            painter->drawText(box, Qt::AlignCenter, label);
        }
    }
    if (!faceRects_.isEmpty()) {
        // Exactly one face is drawn in green and several in orange, so the colour alone tells
        // whether a single face was found.
        const bool one = faceRects_.size() == 1;
        const QColor stroke = one ? QColor(34, 197, 94, 245) : QColor(249, 115, 22, 245);
        const QColor fill = one ? QColor(34, 197, 94, 25) : QColor(249, 115, 22, 25);
        const double w = qMax(m / 180, 2.0);
        for (const QRectF& face : std::as_const(faceRects_)) {
            // Scales the stored fractions to the picture: x = 0.25 in a 400 px wide target
            // starting at 10 lands at 110.
            const QRectF rect = QRectF(target.x() + face.x() * target.width(), target.y() + face.y() * target.height(),
                                       face.width() * target.width(), face.height() * target.height())
                                    .intersected(target);
            if (rect.isEmpty()) {
                continue;
            }
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(QBrush(QColor(15, 23, 42, 120)), 2 + w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->drawRoundedRect(rect, 8, 8);
            painter->setPen(QPen(QBrush(stroke), w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(fill);
            painter->drawRoundedRect(rect, 8, 8);
        }
    }
    if (!barcodeRects_.isEmpty()) {
        const double a = qMax(m / 260, 1.5);
        // Radius of the disc that holds the number, at least 8 px so the digits stay legible. A
        // shorter side of 1040 px gives a 4 px line and a radius of 10; 300 px gives 1.5 and 8.
        const double r = qMax(2.5 * a, 8.0);
        QFont font = painter->font();
        font.setPixelSize(int(r + 0.5));
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        for (int i = 0; i < barcodeRects_.size(); ++i) {
            const QRectF& code = barcodeRects_.at(i);
            // The frame is drawn 3 px outside the code on each side, so its line does not cover
            // the bars, and is then cut to the picture.
            const QRectF rect = QRectF(target.x() + code.x() * target.width() - 3,
                                       target.y() + code.y() * target.height() - 3, code.width() * target.width() + 6,
                                       code.height() * target.height() + 6)
                                    .intersected(target);
            if (rect.isEmpty()) {
                continue;
            }
            const bool active = i == activeBarcode_;
            const QColor stroke = active ? QColor(245, 115, 22) : QColor(14, 116, 144);
            painter->setPen(QPen(QBrush(stroke), active ? 1.6 * a : a, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(active ? QColor(251, 146, 60, 56) : QColor(34, 211, 238, 36));
            painter->drawRoundedRect(rect, 4, 4);
            // Places the disc inside the top-left corner, touching both edges.
            const QPointF centre = rect.topLeft() + QPointF(r, r);
            painter->setPen(Qt::NoPen);
            painter->setBrush(stroke);
            painter->drawEllipse(centre, r, r);
            painter->setPen(Qt::white);
            // Shown from 1, while activeBarcode_ and the activation signal count from 0.
            painter->drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                              QString::number(i + 1));
        }
    }
    painter->restore();
}

// Valid geometry draws both pages and a dashed spine and ends there. The masks appear only if the
// geometry does not fit the frame and the debug variable is set.
void CaptureWorkspacePanel::paintBookOverlay(QPainter* painter, const PreviewDisplayMapping& mapping)
{
    const QRectF target = mapping.targetRect;
    if (doc::imaging::isValidBookGeometry(bookGeometry_, mapping.sourceSize)) {
        const double w = qMax(qMin(target.width(), target.height()) / 220, 2.0);
        paintTrackedPolygon(painter, mapping.transform.map(bookGeometry_.left), w);
        paintTrackedPolygon(painter, mapping.transform.map(bookGeometry_.right), w);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(QColor(255, 255, 255, 235)), w, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(mapping.transform.map(bookGeometry_.spine));
        painter->restore();
        return;
    }
    // Read at every paint, so the masks can be looked at in a running program.
    if (qEnvironmentVariableIntValue("QUILLO_BOOK_MASK_DEBUG") > 0 && !bookPageMasks_.isEmpty()) {
        paintBookMasks(painter, target);
    }
}

// Draws the page masks as coloured, translucent layers. The scaled and tinted copies are cached
// and rebuilt when the target size or the list of masks changes.
void CaptureWorkspacePanel::paintBookMasks(QPainter* painter, const QRectF& target)
{
    QList<qint64> keys;
    keys.reserve(bookPageMasks_.size());
    for (const QImage& mask : std::as_const(bookPageMasks_)) {
        // The cache key identifies an image's content without comparing pixels: shared copies have
        // the same key, and a modified image gets a new one.
        keys.append(mask.cacheKey());
    }
    const QSize size = target.size().toSize();
    // Scaling and tinting whole-frame masks every frame would cost more than
    // the preview itself; they change only with the analysis or the size.
    if (size != tintedMaskSize_ || keys != tintedMaskKeys_) {
        static const QColor kTints[] = {QColor(245, 158, 11), QColor(14, 165, 233), QColor(168, 85, 247)};
        tintedMaskCache_.clear();
        tintedMaskCache_.reserve(bookPageMasks_.size());
        for (qsizetype i = 0; i < bookPageMasks_.size(); ++i) {
            const QImage& mask = bookPageMasks_.at(i);
            // A null mask is skipped, but its key is still recorded. The cache can therefore be
            // shorter than the mask list, and the keys, not the count, decide whether it is
            // current.
            if (mask.isNull() || size.isEmpty()) {
                continue;
            }
            const QImage alpha = mask.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                     .convertToFormat(QImage::Format_Grayscale8);
            QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
            // The whole image is one colour; the mask then sets how much of it shows, so white
            // areas are tinted and black ones stay transparent. Colours repeat after the third
            // mask.
            tinted.fill(kTints[i % 3]);
            tinted.setAlphaChannel(alpha);
            tintedMaskCache_.append(tinted);
        }
        tintedMaskKeys_ = keys;
        tintedMaskSize_ = size;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setOpacity(0.28);
    for (const QImage& tinted : std::as_const(tintedMaskCache_)) {
        painter->drawImage(target, tinted);
    }
    painter->restore();
}

// Serves two watched widgets. Overlay events go to the selection handling first; for the preview
// surface it lays out the children on resize and makes barcode marks clickable. Returning true
// keeps an event from its widget.
bool CaptureWorkspacePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == selectionOverlay_) {
        return handleSelectionEvent(event) || QWidget::eventFilter(watched, event);
    }
    if (watched == previewSurface_) {
        if (event->type() == QEvent::Resize) {
            // Overlay and button are children of the surface, so both are placed in its
            // coordinates, starting at (0, 0).
            selectionOverlay_->setGeometry(0, 0, previewSurface_->width(), previewSurface_->height());
            placeSettingsButton();
            settingsButton_->raise();
        } else if (event->type() == QEvent::MouseButtonPress && !selectionEnabled_
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Barcodes respond only while selecting is off; otherwise the same press would both
            // draw a selection and activate a code.
            const int hit = barcodeHighlightAt(static_cast<QMouseEvent*>(event)->position());
            if (hit >= 0) {
                // A click on the code that is already active skips the repaint but still sends the
                // signal.
                if (hit != activeBarcode_) {
                    activeBarcode_ = hit;
                    refreshCameraPreview();
                }
                emit cameraBarcodeHighlightActivated(hit);
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && !selectionEnabled_) {
            previewSurface_->setCursor(barcodeHighlightAt(static_cast<QMouseEvent*>(event)->position()) >= 0
                                           ? Qt::PointingHandCursor
                                           : Qt::ArrowCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureWorkspacePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateSelectionControls();
}

// Finds the barcode mark under a point in the preview, or -1. It is used for clicks and hovering
// alike, so the hand cursor appears exactly where a press would count.
int CaptureWorkspacePanel::barcodeHighlightAt(const QPointF& point) const
{
    // Small codes get a target of at least 18 px, every code a 4 px margin.
    const auto grow = [](double extent) { return qMax((18.0 - extent) / 2.0, 4.0); };
    // Runs backwards because later marks are painted over earlier ones: where two overlap, the one
    // on top is hit.
    for (int i = int(barcodeRects_.size()) - 1; i >= 0; --i) {
        const QRectF shown = selectionToWidget(barcodeRects_.at(i));
        if (shown.isEmpty()) {
            continue;
        }
        // Width and height grow separately. An extent of 6 px gets a margin of 6 on each side and
        // reaches 18; one of 40 px gets the minimum of 4 and reaches 48.
        const double mx = grow(shown.width());
        const double my = grow(shown.height());
        if (shown.adjusted(-mx, -my, mx, my).contains(point)) {
            return i;
        }
    }
    return -1;
}

// In an 800 x 600 preview the 40 px button lands at (746, 546). If the surface is too small, the
// lower limit of 12 wins and the button may reach past the right or bottom edge.
void CaptureWorkspacePanel::placeSettingsButton()
{
    // 14 px from the preview's bottom-right corner, where the settings
    // popover opens, and never nearer than 12 px to the top or left edge.
    settingsButton_->move(qMax(12, previewSurface_->width() - settingsButton_->width() - 14),
                          qMax(12, previewSurface_->height() - settingsButton_->height() - 14));
}
