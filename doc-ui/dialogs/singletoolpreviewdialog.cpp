#include "doc-ui/dialogs/singletoolpreviewdialog.h"

#include "doc-ui/widgets/batchtoolparamwidget.h"
#include "doc-ui/widgets/inwindowmodal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QRectF>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Previews run on a copy no longer than this on its long side, so a
// parameter change answers quickly even on a 24-megapixel page.
constexpr int kPreviewLongSide = 1800;
constexpr int kPreviewAreaWidth = 560;
constexpr int kPreviewAreaHeight = 400;

// The panel ids of the edit page's single-page tools that name a batch
// editor differently.
QString canonicalPreviewToolId(const QString& panelId)
{
    if (panelId == QLatin1String("watermark-panel")) {
        return QStringLiteral("watermark");
    }
    if (panelId == QLatin1String("hole-fill")) {
        return QStringLiteral("batch-hole-fill");
    }
    return panelId;
}

// Hole filling measures in millimetres and so previews the whole page.
QImage reducedCopy(const QImage& source, const QString& panelId)
{
    if (panelId == QLatin1String("hole-fill") || panelId == QLatin1String("batch-hole-fill")) {
        return source;
    }
    if (source.isNull() || std::max(source.width(), source.height()) <= kPreviewLongSide) {
        return source;
    }
    return source.scaled(kPreviewLongSide, kPreviewLongSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

const char* const kPrimaryStyle = "QPushButton { background: #3B82F6; color: #FFFFFF; border: none; border-radius: 6px;"
                                  " padding: 4px 16px; font-weight: 600; font-size: 13px; }"
                                  "QPushButton:hover { background: #2563EB; }"
                                  "QPushButton:pressed { background: #1D4ED8; }";
const char* const kSecondaryStyle = "QPushButton { background: #F1F5F9; color: #334155; border: 1px solid #E2E8F0;"
                                    " border-radius: 6px; padding: 4px 16px; font-size: 13px; }"
                                    "QPushButton:hover { background: #E2E8F0; }";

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

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("SingleToolPreviewCard"));
    card_->setStyleSheet(QStringLiteral("QWidget#SingleToolPreviewCard { background: #FFFFFF; border-radius: 12px; }"));
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(24, 20, 24, 20);
    cardLayout->setSpacing(12);

    auto* titleLabel = new QLabel(card_);
    titleLabel->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: 700; color: #0F172A; background: transparent;"));
    cardLayout->addWidget(titleLabel);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    previewLabel_ = new QLabel(card_);
    previewLabel_->setObjectName(QStringLiteral("singleToolPreviewImage"));
    previewLabel_->setFixedSize(kPreviewAreaWidth, kPreviewAreaHeight);
    previewLabel_->setAlignment(Qt::AlignCenter);
    previewLabel_->setStyleSheet(QStringLiteral("background: #F1F5F9; border-radius: 8px;"));
    body->addWidget(previewLabel_);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);
    editor_ = createBatchToolParamWidget(canonicalPreviewToolId(panelId), card_);
    editor_->setSourceImageSize(source_.size());
    connect(editor_, &BatchToolParamWidget::parametersChanged, this, &SingleToolPreviewDialog::schedulePreview);
    QString heading = title.isEmpty() ? editor_->title() : title;
    heading.remove(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · "));
    heading.remove(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "批量处理 · "));
    titleLabel->setText(heading.trimmed());
    form->addWidget(editor_);
    form->addStretch();
    body->addLayout(form);
    cardLayout->addLayout(body);

    statusLabel_ = new QLabel(card_);
    statusLabel_->setObjectName(QStringLiteral("singleToolPreviewStatus"));
    statusLabel_->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px; background: transparent;"));
    statusLabel_->setWordWrap(true);
    cardLayout->addWidget(statusLabel_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "取消"), card_);
    cancel->setObjectName(QStringLiteral("singleToolPreviewCancel"));
    cancel->setStyleSheet(QString::fromLatin1(kSecondaryStyle));
    cancel->setFixedHeight(32);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(0); });
    auto* apply =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "应用"), card_);
    apply->setObjectName(QStringLiteral("singleToolPreviewApply"));
    apply->setStyleSheet(QString::fromLatin1(kPrimaryStyle));
    apply->setFixedHeight(32);
    connect(apply, &QPushButton::clicked, this, [this] {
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

    showImage(source_);
    if (isUnwarp()) {
        statusLabel_->setText(QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog",
                                                          "正在使用页面实例模型识别页面形态…"));
    }
    if (parent) {
        parent->installEventFilter(this);
    }
    hide();
}

SingleToolPreviewDialog::~SingleToolPreviewDialog() = default;

QString SingleToolPreviewDialog::toolId() const
{
    return editor_->toolId();
}

QVariantMap SingleToolPreviewDialog::parameters() const
{
    return editor_->parameters();
}

int SingleToolPreviewDialog::exec()
{
    layoutCard();
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    running_ = true;
    result_ = 0;
    // The first preview shows the tool's default settings.
    QTimer::singleShot(0, this, &SingleToolPreviewDialog::requestPreview);
    if (!waitWhileRunning(this, &running_)) {
        return 0;
    }
    hide();
    return result_;
}

void SingleToolPreviewDialog::finish(int result)
{
    result_ = result;
    running_ = false;
    debounce_->stop();
}

void SingleToolPreviewDialog::schedulePreview()
{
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
    dirty_ = false;
    if (!running_ || engine.isEmpty()) {
        // Nothing chosen yet (the rotate panel starts empty): the page as it is.
        showImage(source_);
        statusLabel_->clear();
        return;
    }
    pendingRequest_ = ++nextRequest_;
    statusLabel_->setText(
        isUnwarp() ? QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog",
                                                 "正在使用页面实例模型识别页面形态…")
                   : QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "正在生成预览…"));
    QVariantMap options = parameters();
    if (engine == QLatin1String("document-unwarp")) {
        // Asks the flattening tool to say what it found (see applyUnwarpDiagnostics).
        options.insert(QStringLiteral("_includeDiagnostics"), true);
    }
    emit externalPreviewRequested(pendingRequest_, engine, options);
}

void SingleToolPreviewDialog::setExternalPreviewResult(quint64 requestId, const QImage& image, const QString& message)
{
    if (requestId == 0 || requestId != pendingRequest_) {
        return;
    }
    pendingRequest_ = 0;
    if (dirty_) {
        debounce_->start(0);
        return;
    }
    if (image.isNull()) {
        statusLabel_->setText(
            message.isEmpty()
                ? QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "图像预览未能生成")
                : message);
        return;
    }
    statusLabel_->setText(message);
    showImage(image);
    applyUnwarpDiagnostics(image);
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
    const int count = image.text(QStringLiteral("_quillo_detected_page_count")).toInt(&isNumber, 10);
    detectedPageCount_ = isNumber ? count : 0;
    multipleStatus_ = status == QLatin1String("multiple");
    applyButton_->setEnabled(!status.isEmpty() && status != QLatin1String("unchanged"));
    applyButton_->setText(
        multipleStatus_
            ? QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "处理 %1 个页面…")
                  .arg(detectedPageCount_)
            : QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "应用"));
    statusLabel_->setText(
        !message.isEmpty()
            ? message
            : QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "未获得可靠的页面处理结果"));
}

void SingleToolPreviewDialog::showImage(const QImage& image)
{
    if (image.isNull()) {
        previewLabel_->clear();
        return;
    }
    previewLabel_->setPixmap(QPixmap::fromImage(image.scaled(previewLabel_->size(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation)));
}

void SingleToolPreviewDialog::layoutCard()
{
    const QWidget* host = parentWidget();
    const int w = host ? host->width() : 900;
    const int h = host ? host->height() : 640;
    setGeometry(0, 0, w, h);
    card_->adjustSize();
    const QSize hint = card_->sizeHint();
    const int cardWidth = std::min(hint.width(), std::max(w - 40, 320));
    const int cardHeight = std::min(hint.height(), std::max(h - 40, 240));
    card_->setGeometry((w - cardWidth) / 2, (h - cardHeight) / 2, cardWidth, cardHeight);
}

void SingleToolPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

void SingleToolPreviewDialog::mousePressEvent(QMouseEvent* event)
{
    // Presses beside the card are swallowed: the card stays until answered.
    event->accept();
}

void SingleToolPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SingleToolPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        layoutCard();
    }
    return QWidget::eventFilter(watched, event);
}
