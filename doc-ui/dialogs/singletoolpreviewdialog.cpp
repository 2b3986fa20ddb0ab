/*
 * Lays a translucent layer over the parent with a card that holds one tool's parameter editor
 * beside a preview, and waits in exec() until the user applies or cancels. An edit goes through
 * schedulePreview and the debounce timer to requestPreview, which emits a numbered request; the
 * answer comes back through setExternalPreviewResult and reaches the canvas by showImage and
 * refreshPreviewDisplay. pendingRequest_ and dirty_ keep one request out at a time and drop
 * answers that later edits made stale. Requests go out only while running_ is set, which exec()
 * does and finish() undoes.
 */
#include "doc-ui/dialogs/singletoolpreviewdialog.h"

#include "doc-ui/widgets/batchtoolparamwidget.h"
#include "doc-ui/widgets/previewpanzoom.h"
#include "doc-ui/widgets/inwindowmodal.h"
#include "doc-ui/widgets/responsive.h"
#include "doc-ui/widgets/zoomcontrol.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaMethod>
#include <QtCore/QRectF>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Previews run on a copy no longer than this on its long side, so a
// parameter change answers quickly even on a 24-megapixel page.
constexpr int kPreviewLongSide = 1800;

// The panel ids of the edit page's single-page tools that name a batch
// editor differently.
QString canonicalPreviewToolId(const QString& panelId)
{
    // Used only to create the editor: panelId_ keeps the panel's own id, while requests carry the
    // id the editor reports through toolId(). An id not listed here passes through unchanged.
    if (panelId == QLatin1String("watermark-panel")) {
        return QStringLiteral("watermark");
    }
    if (panelId == QLatin1String("hole-fill")) {
        return QStringLiteral("batch-hole-fill");
    }
    return panelId;
}

// Hole filling measures in millimetres and so previews the whole page; so
// does flattening, whose preview must show what applying it gives, and the
// apply runs on the whole page.
QImage reducedCopy(const QImage& source, const QString& panelId)
{
    if (panelId == QLatin1String("hole-fill") || panelId == QLatin1String("batch-hole-fill")
        || panelId == QLatin1String("document-unwarp")) {
        return source;
    }
    // Small pages are never enlarged. A 6000 x 4000 page becomes 1800 x 1200, while one of exactly
    // 1800 on its long side is returned as it is.
    if (source.isNull() || std::max(source.width(), source.height()) <= kPreviewLongSide) {
        return source;
    }
    return source.scaled(kPreviewLongSide, kPreviewLongSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

const char* const kDialogStyle =
    "QWidget#SingleToolCard{background:#fff;border:1px solid #dbe4f0;border-radius:18px;}"
    "QScrollArea#PreviewScroll{background:#f1f5f9;border:1px solid #e2e8f0;border-radius:12px;}"
    "QScrollArea#ParamScroll{background:transparent;border:none;}"
    "QScrollArea#ParamScroll > QWidget > QWidget{background:transparent;}"
    "QScrollArea#ParamScroll QScrollBar:vertical{background:transparent;width:6px;margin:0;}"
    "QScrollArea#ParamScroll QScrollBar::handle:vertical{background:#cbd5e1;border-radius:3px;min-height:24px;}"
    "QScrollArea#ParamScroll QScrollBar::handle:vertical:hover{background:#94a3b8;}"
    "QScrollArea#ParamScroll QScrollBar::add-line:vertical,QScrollArea#ParamScroll "
    "QScrollBar::sub-line:vertical{height:0;}"
    "QScrollArea#ParamScroll QScrollBar::add-page:vertical,QScrollArea#ParamScroll "
    "QScrollBar::sub-page:vertical{background:transparent;}"
    "QLabel#PreviewCanvas{background:#f1f5f9;}"
    "QPushButton#PrimaryBtn{background:#3b82f6;color:#fff;border:none;border-radius:6px;padding:8px 22px;"
    "font-size:13px;font-weight:600;}"
    "QPushButton#PrimaryBtn:hover{background:#2563eb;}"
    "QPushButton#SecondaryBtn{background:#fff;color:#334155;border:1px solid #cbd5e1;border-radius:6px;"
    "padding:8px 22px;font-size:13px;}"
    "QPushButton#SecondaryBtn:hover{background:#f1f5f9;}";

} // namespace

SingleToolPreviewDialog::SingleToolPreviewDialog(QWidget* parent, const QImage& source, const QString& panelId,
                                                 const QString& title)
    : QWidget(parent)
    , source_(reducedCopy(source, panelId))
    , panelId_(panelId)
{
    setObjectName(QStringLiteral("SingleToolPreviewDialog"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QString::fromLatin1(kDialogStyle));

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("SingleToolCard"));
    card_->setAttribute(Qt::WA_StyledBackground, true);
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    cardLayout->setSpacing(12);

    editor_ = createBatchToolParamWidget(canonicalPreviewToolId(panelId), card_);
    auto* titleLabel = new QLabel(card_);
    titleLabel->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;color:#0f172a;"));
    QString heading = title.isEmpty() ? editor_->title() : title;
    // The batch prefixes are looked up under the translation contexts of the batch widgets, so
    // they match the heading in the current language. A changed source text or context there must
    // be changed here too, or the prefix stays in the title.
    heading.remove(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · "));
    heading.remove(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "批量处理 · "));
    titleLabel->setText(heading.trimmed());
    cardLayout->addWidget(titleLabel);

    content_ = new QBoxLayout(QBoxLayout::LeftToRight);
    content_->setSpacing(16);
    previewLabel_ = new QLabel;
    previewScroll_ = doc::ui::createPreviewScroll(card_, previewLabel_);
    // Resizes of the viewport reach handleViewportEvent through this filter, which fits the
    // picture to the new space.
    previewScroll_->viewport()->installEventFilter(this);
    // The callback gets a factor relative to the present zoom, whereas zoomAt takes an absolute
    // zoom; hence the multiplication.
    new doc::ui::PreviewPanZoom(previewScroll_,
                                [this](double factor, QPoint anchor) { zoomAt(zoom_ * factor, anchor); });
    zoomControl_ = new ZoomControl(previewScroll_->viewport());
    zoomControl_->raise();
    // One step in and one step out cancel each other (1.0, 1.15, 1.0) unless zoomAt clamps in
    // between: 9.5 goes in to 10 instead of 10.925, and then out to about 8.7.
    connect(zoomControl_, &ZoomControl::zoomInClicked, this, [this] { zoomAt(zoom_ * 1.15); });
    connect(zoomControl_, &ZoomControl::zoomOutClicked, this, [this] { zoomAt(zoom_ / 1.15); });
    content_->addWidget(previewScroll_, 2);

    // The editor is told the size of the copy the dialog holds, so for a reduced page this is,
    // say, 1800 x 1200 and not the size of the page itself.
    editor_->setSourceImageSize(source_.size());
    connect(editor_, &BatchToolParamWidget::parametersChanged, this, &SingleToolPreviewDialog::schedulePreview);
    paramColumn_ = doc::ui::createParamColumn(card_, editor_);
    // The cast is unchecked: createParamColumn must return a widget whose layout is a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(paramColumn_->layout());

    statusLabel_ = new QLabel(paramColumn_);
    statusLabel_->setObjectName(QStringLiteral("singleToolPreviewStatus"));
    statusLabel_->setWordWrap(true);
    column->addWidget(statusLabel_);
    content_->addWidget(paramColumn_, 0);
    cardLayout->addLayout(content_, 1);

    auto* line = new QFrame(card_);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e2e8f0;"));
    cardLayout->addWidget(line);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "取消"), card_);
    cancel->setObjectName(QStringLiteral("SecondaryBtn"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(0); });
    auto* apply =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "应用"), card_);
    apply->setObjectName(QStringLiteral("PrimaryBtn"));
    connect(apply, &QPushButton::clicked, this, [this] {
        // Taken at the moment of the press, because an answer that arrives after finish() can
        // still change multipleStatus_.
        multipleAccepted_ = multipleStatus_;
        finish(1);
    });
    applyButton_ = apply;
    // Flattening has nothing to apply until the page model has looked.
    apply->setEnabled(!isUnwarp());
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    cardLayout->addLayout(buttons);

    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    // Edits closer than this start one preview request.
    debounce_->setInterval(120);
    connect(debounce_, &QTimer::timeout, this, &SingleToolPreviewDialog::requestPreview);

    // Must come after the scroll area, label and zoom control exist, since refreshPreviewDisplay
    // uses all three.
    showImage(source_);
    if (isUnwarp()) {
        showHint(QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog",
                                             "正在使用页面实例模型识别页面形态…"),
                 HintStyle::Information);
    } else {
        statusLabel_->hide();
    }
    // The card is a plain child widget, so it has to watch its parent in order to follow the
    // parent's size.
    if (parent) {
        parent->installEventFilter(this);
    }
    // An explicit hide keeps the card out of sight when the parent is shown; exec() brings it up.
    hide();
}

SingleToolPreviewDialog::~SingleToolPreviewDialog() = default;

// Comes from the editor, so it can differ from the panel id and can be empty while the user has
// chosen nothing.
QString SingleToolPreviewDialog::toolId() const
{
    return editor_->toolId();
}

// Reads the editor as it stands now, which may already be ahead of the preview on screen.
QVariantMap SingleToolPreviewDialog::parameters() const
{
    return editor_->parameters();
}

int SingleToolPreviewDialog::exec()
{
    // The event filter ignores the parent's resizes while the card is hidden, so the geometry is
    // brought up to date here before showing.
    layoutCard();
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    // Set before the queued first request can run; with running_ false, requestPreview would show
    // the plain page and ask for nothing.
    running_ = true;
    result_ = 0;
    // The first preview shows the tool's default settings.
    QTimer::singleShot(0, this, &SingleToolPreviewDialog::requestPreview);
    // When the wait itself fails, the method leaves without touching another member, not even to
    // hide the card. Keep member access out of this branch.
    if (!waitWhileRunning(this, &running_)) {
        return 0;
    }
    hide();
    return result_;
}

// Clearing running_ ends the wait in exec(), which then returns result_. Stopping the timer
// cancels a request not yet sent; one already out stays recorded in pendingRequest_.
void SingleToolPreviewDialog::finish(int result)
{
    result_ = result;
    running_ = false;
    debounce_->stop();
}

void SingleToolPreviewDialog::schedulePreview()
{
    // Edits made before exec() need no request of their own, because the first preview reads the
    // parameters afresh.
    if (!running_) {
        return;
    }
    // While a request is out, its answer is stale: it is dropped when it
    // comes and the next request follows at once.
    dirty_ = true;
    if (pendingRequest_ == 0) {
        debounce_->start();
    }
}

void SingleToolPreviewDialog::requestPreview()
{
    const QString engine = toolId();
    if (pendingRequest_ != 0) {
        return;
    }
    // Cleared before the parameters are read, so from here on dirty_ means an edit that this
    // request does not contain.
    dirty_ = false;
    if (!running_ || engine.isEmpty()) {
        // Nothing chosen yet (the rotate panel starts empty): the page as it is.
        showImage(source_);
        return;
    }
    if (source_.isNull()) {
        return;
    }
    // Counting up before use makes the first id 1, which leaves 0 free to mean that no request is
    // out.
    pendingRequest_ = ++nextRequest_;
    QVariantMap options = parameters();
    if (engine == QLatin1String("document-unwarp")) {
        // Asks the flattening tool to say what it found (see applyUnwarpDiagnostics).
        options.insert(QStringLiteral("_includeDiagnostics"), true);
    }
    if (!isSignalConnected(QMetaMethod::fromSignal(&SingleToolPreviewDialog::externalPreviewRequested))) {
        // Nobody makes previews for this card: the page as it is, and the
        // next edit may ask again.
        pendingRequest_ = 0;
        showImage(source_);
        return;
    }
    // The id is recorded before the signal goes out, so a directly connected receiver may call
    // setExternalPreviewResult from inside this emit and still be matched. Keep it the last step,
    // as the request may already be answered when it returns.
    emit externalPreviewRequested(pendingRequest_, engine, options);
}

bool SingleToolPreviewDialog::setExternalPreviewResult(quint64 requestId, const QImage& image, const QString& message)
{
    // Zero needs its own test: with nothing out, pendingRequest_ is 0 as well and the comparison
    // alone would accept it.
    if (requestId == 0 || requestId != pendingRequest_) {
        return false;
    }
    // Freed before the branches below, so that a failed or stale answer also lets the next request
    // go out.
    pendingRequest_ = 0;
    // A stale answer is dropped whole, its message and any failure included. The return is still
    // true, since the id did match the waiting request.
    if (dirty_) {
        debounce_->start(0);
        return true;
    }
    if (image.isNull()) {
        // The last good preview stays on the canvas.
        showHint(message.isEmpty()
                     ? QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "图像预览未能生成")
                     : message,
                 HintStyle::Warning);
        return true;
    }
    // For flattening the hint is left to applyUnwarpDiagnostics, which shows one for each image;
    // other tools show a note only when they sent one.
    if (!isUnwarp()) {
        if (message.isEmpty()) {
            statusLabel_->hide();
        } else {
            showHint(message, HintStyle::Success);
        }
    }
    showImage(image);
    applyUnwarpDiagnostics(image);
    return true;
}

void SingleToolPreviewDialog::showHint(const QString& text, HintStyle style)
{
    // Indexed by the value of HintStyle, so the entries must keep the order Information, Warning,
    // Caution, Success. Each ends in a semicolon because more style text follows it.
    static const char* const colours[] = {"background:#eff6ff;color:#1d4ed8;", "background:#fff7ed;color:#c2410c;",
                                          "background:#fffbeb;color:#a16207;", "background:#ecfdf5;color:#047857;"};
    statusLabel_->setStyleSheet(QStringLiteral("margin-top:10px;padding:10px;border-radius:6px;%1font-size:12px;")
                                    .arg(QLatin1String(colours[static_cast<int>(style)])));
    statusLabel_->setText(text);
    statusLabel_->show();
}

void SingleToolPreviewDialog::applyUnwarpDiagnostics(const QImage& image)
{
    if (!isUnwarp()) {
        return;
    }
    // The flattening tool describes its preview in the image's texts: what it
    // found, what it says about it and how many pages the model saw.
    const QString status = image.text(QStringLiteral("_quillo_tool_status"));
    const QString message = image.text(QStringLiteral("_quillo_tool_message"));
    bool isNumber = false;
    // A missing or non-numeric text gives 0 pages instead of a leftover count from an earlier
    // preview.
    const int count = image.text(QStringLiteral("_quillo_detected_page_count")).toInt(&isNumber, 10);
    detectedPageCount_ = isNumber ? count : 0;
    multipleStatus_ = status == QLatin1String("multiple");
    // Apply needs a status other than "unchanged". "perspective-fallback" therefore enables it,
    // though with the caution colours, while an image without a status text disables it.
    applyButton_->setEnabled(!status.isEmpty() && status != QLatin1String("unchanged"));
    // With the status "multiple" and a count of 3 the button reads "处理 3 个页面…"; the plain label
    // returns as soon as a later preview has another status.
    applyButton_->setText(
        multipleStatus_
            ? QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "处理 %1 个页面…")
                  .arg(detectedPageCount_)
            : QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "应用"));
    const HintStyle style = status == QLatin1String("unchanged")              ? HintStyle::Warning
                            : status == QLatin1String("perspective-fallback") ? HintStyle::Caution
                                                                              : HintStyle::Success;
    showHint(!message.isEmpty()
                 ? message
                 : QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "未获得可靠的页面处理结果"),
             style);
}

void SingleToolPreviewDialog::showImage(const QImage& image)
{
    // Kept at full size, so each zoom or resize scales from this image and not from an already
    // scaled pixmap, which would lose detail step by step.
    shown_ = image;
    if (image.isNull()) {
        // The label then shows text instead. It survives resizes because refreshPreviewDisplay
        // returns early on a null image.
        previewLabel_->setPixmap(QPixmap());
        previewLabel_->setText(QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "（无可用页面）"));
        return;
    }
    refreshPreviewDisplay();
}

void SingleToolPreviewDialog::refreshPreviewDisplay()
{
    if (shown_.isNull()) {
        return;
    }
    // Leaves 12 pixels on each side of the fitted picture. In a viewport narrower than that the
    // box would turn negative, so the next line raises it to at least 1 x 1.
    const QSize box = previewScroll_->viewport()->size() - QSize(24, 24);
    // Zoom 1.0 means fitted to the viewport, not one image pixel per screen pixel. With a box of
    // 800 x 600, an 1800 x 1200 image fits as 800 x 533, and zoom 1.5 makes it 1200 x 800. The
    // percentage on the zoom control is relative to this fit too.
    const QSize fitted = shown_.size().scaled(box.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    const QSize target(std::max(1, static_cast<int>(std::lround(fitted.width() * zoom_))),
                       std::max(1, static_cast<int>(std::lround(fitted.height() * zoom_))));
    previewLabel_->setPixmap(
        QPixmap::fromImage(shown_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The minimum size set in layoutCard still holds, so at a small zoom the label stays larger
    // than its pixmap.
    previewLabel_->resize(target);
    zoomControl_->setZoomPercent(static_cast<int>(std::lround(zoom_ * 100)));
    placeZoomControl();
}

void SingleToolPreviewDialog::placeZoomControl()
{
    doc::ui::placeZoomControl(zoomControl_, previewScroll_->viewport());
}

void SingleToolPreviewDialog::zoomAt(double zoom, QPoint anchor)
{
    // Wrapped as a callback so that zoomAboutPoint can run the size change itself, between its own
    // handling of the scroll position. The limits are 10% and 1000% of the fitted size.
    const auto rescale = [this, zoom] {
        zoom_ = std::clamp(zoom, 0.1, 10.0);
        refreshPreviewDisplay();
    };
    // The default anchor (-1, -1) fails this test, which is how the zoom buttons take the plain
    // branch.
    if (anchor.x() >= 0 && anchor.y() >= 0) {
        doc::ui::zoomAboutPoint(previewScroll_, anchor, rescale);
    } else {
        rescale();
    }
}

// Wheel zoom about the pointer and drag panning on the preview.
bool SingleToolPreviewDialog::handleViewportEvent(QEvent* event)
{
    // Resizing is the one event acted on here. The control is placed again explicitly because
    // refreshPreviewDisplay skips that step when there is no image. The false result lets the
    // viewport handle the event as well.
    if (event->type() == QEvent::Resize) {
        refreshPreviewDisplay();
        placeZoomControl();
    }
    return false;
}

void SingleToolPreviewDialog::layoutCard()
{
    const QWidget* host = parentWidget();
    // Covers the whole parent, which puts its other contents behind this layer; without a parent a
    // 1200 x 800 area is used.
    setGeometry(host ? QRect(0, 0, host->width(), host->height()) : QRect(0, 0, 1200, 800));
    doc::ui::responsive::applyCenteredGeometry(card_, rect(), QSize(1320, 820), QSize(520, 400), 20);
    // Below 700 pixels the parameters go under the preview. The two then share the height 2 to 1,
    // whereas side by side the column keeps its fixed width and the preview takes the rest.
    const bool compact = card_->width() < 700;
    content_->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    content_->setStretchFactor(previewScroll_, 2);
    content_->setStretchFactor(paramColumn_, compact ? 1 : 0);
    if (compact) {
        // setFixedWidth in the wide layout sets both limits, so both must be released here or the
        // column would stay 320 wide after the card shrinks.
        paramColumn_->setMinimumWidth(0);
        paramColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
        // At most half the card, but never capped below 140: a card 600 high allows 300.
        paramColumn_->setMaximumHeight(std::max(140, card_->height() / 2));
    } else {
        paramColumn_->setFixedWidth(320);
        paramColumn_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    const QSize least = compact ? QSize(180, 100) : QSize(240, 180);
    previewScroll_->setMinimumSize(least);
    previewLabel_->setMinimumSize(least);
    placeZoomControl();
}

void SingleToolPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An alpha of 188 out of 255 lets the parent's contents show faintly around the card.
    painter.fillRect(rect(), QColor(248, 250, 252, 188));
}

void SingleToolPreviewDialog::mousePressEvent(QMouseEvent* event)
{
    // Presses beside the card are swallowed: the card stays until answered.
    event->accept();
}

void SingleToolPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape ends like the cancel button. It arrives here when the layer has the focus, which
    // exec() gives it, or when a focused child leaves the key unhandled.
    if (event->key() == Qt::Key_Escape) {
        finish(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SingleToolPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The visibility test skips layout work before exec(), which does its own. Parent events are
    // only observed and go on to the parent as usual.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        && isVisible()) {
        layoutCard();
    } else if (previewScroll_ && watched == previewScroll_->viewport() && handleViewportEvent(event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
