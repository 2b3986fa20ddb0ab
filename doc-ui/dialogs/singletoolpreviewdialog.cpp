#include "doc-ui/dialogs/singletoolpreviewdialog.h"

#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/appinputs.h"
#include "doc-ui/widgets/inwindowmodal.h"
#include "doc-ui/widgets/rotateparampanel.h"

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
constexpr int kPreviewLongSide = 1200;
constexpr int kPreviewAreaWidth = 560;
constexpr int kPreviewAreaHeight = 400;

QImage reducedCopy(const QImage& source)
{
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

QLabel* fieldLabel(const QString& caption)
{
    auto* label = new QLabel(caption);
    label->setStyleSheet(QStringLiteral("color: #475569; font-size: 12px; background: transparent;"));
    return label;
}

} // namespace

SingleToolPreviewDialog::SingleToolPreviewDialog(QWidget* parent, const QImage& source, const QString& panelId,
                                                 const QString& title)
    : QWidget(parent)
    , source_(reducedCopy(source))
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

    auto* titleLabel = new QLabel(title, card_);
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
    form->setSpacing(6);
    buildForm(form);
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
    debounce_->setInterval(250);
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

void SingleToolPreviewDialog::buildForm(QVBoxLayout* layout)
{
    const QString& p = panelId_;
    if (p == QLatin1String("rotate-panel")) {
        rotatePanel_ = new RotateParamPanel;
        layout->addWidget(rotatePanel_);
        connect(rotatePanel_, &RotateParamPanel::parametersChanged, this, &SingleToolPreviewDialog::schedulePreview);
    } else if (p == QLatin1String("crop-panel")) {
        engineToolId_ = QStringLiteral("crop");
        addInt(layout, QStringLiteral("marginLeft"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "左边裁去（%）"), 0, 45,
               5);
        addInt(layout, QStringLiteral("marginTop"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "上边裁去（%）"), 0, 45,
               5);
        addInt(layout, QStringLiteral("marginRight"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "右边裁去（%）"), 0, 45,
               5);
        addInt(layout, QStringLiteral("marginBottom"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "下边裁去（%）"), 0, 45,
               5);
        // The four margins travel as one normalised crop rectangle.
        const QList<Field> margins = fields_;
        fields_ = {{QStringLiteral("selection"), [margins] {
                        const double l = margins[0].value().toDouble() / 100.0;
                        const double t = margins[1].value().toDouble() / 100.0;
                        const double r = margins[2].value().toDouble() / 100.0;
                        const double b = margins[3].value().toDouble() / 100.0;
                        return QVariant(QRectF(l, t, 1.0 - l - r, 1.0 - t - b));
                    }}};
    } else if (p == QLatin1String("resize-panel")) {
        engineToolId_ = QStringLiteral("resize");
        addInt(layout, QStringLiteral("width"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "宽度（像素）"), 1, 20000,
               std::max(1, source_.width()));
        addInt(layout, QStringLiteral("height"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "高度（像素）"), 1, 20000,
               std::max(1, source_.height()));
        addInt(layout, QStringLiteral("quality"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "质量"), 1, 100, 90);
        addChoice(layout, QStringLiteral("scaleMode"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "缩放方式"),
                  {{QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "适应"),
                    QStringLiteral("fit")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "填充"),
                    QStringLiteral("fill")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "拉伸"),
                    QStringLiteral("stretch")}},
                  0);
    } else if (p == QLatin1String("doc-head-panel")) {
        addChoice(layout, QStringLiteral("__engine"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "标题颜色"),
                  {{QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "红头"),
                    QStringLiteral("doc-red-head")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "绿头"),
                    QStringLiteral("doc-green-head")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "黑头"),
                    QStringLiteral("doc-black-head")}},
                  0);
        addText(layout, QStringLiteral("target"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "目标颜色"),
                QStringLiteral("#D0021B"));
    } else if (p == QLatin1String("color-adjust-panel")) {
        engineToolId_ = QStringLiteral("color-adjust-combo");
        addInt(layout, QStringLiteral("contrast"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "对比度"), -100, 100, 20);
        addInt(layout, QStringLiteral("sharpness"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "锐度"), -100, 100, 0);
        addInt(layout, QStringLiteral("clarity"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "清晰度"), -100, 100, 0);
        addInt(layout, QStringLiteral("saturation"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "饱和度"), -100, 100, 0);
    } else if (p == QLatin1String("text-weight-panel")) {
        engineToolId_ = QStringLiteral("text-weight");
        addInt(layout, QStringLiteral("factor"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "粗细"), -100, 100, 30);
    } else if (p == QLatin1String("color-mode-panel")) {
        engineToolId_ = QStringLiteral("color");
        const char* const modes[] = {QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "彩色"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "灰度"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "黑白"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "智能增强"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "公文"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "白底印章"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "证件底纹"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "彩色增强"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "古籍"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "不优化"),
                                     QT_TRANSLATE_NOOP("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "自动优化")};
        QList<std::pair<QString, QVariant>> choices;
        for (int i = 0; i < static_cast<int>(std::size(modes)); ++i) {
            choices.append(
                {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", modes[i]), i});
        }
        addChoice(layout, QStringLiteral("mode"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "色彩模式"), choices,
                  1);
    } else if (p == QLatin1String("document-enhance-panel")) {
        engineToolId_ = QStringLiteral("document-enhance");
        addChoice(layout, QStringLiteral("mode"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "模式"),
                  {{QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "彩色"),
                    QStringLiteral("color")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "白底印章"),
                    QStringLiteral("seal-on-white")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "灰度"),
                    QStringLiteral("gray")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "黑白"),
                    QStringLiteral("bw")}},
                  0);
        addInt(layout, QStringLiteral("strength"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "强度"), 0, 100, 72);
        addInt(layout, QStringLiteral("despeckle"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "去斑"), 0, 2, 1);
        addBool(layout, QStringLiteral("preserveColor"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "保留彩色"), false);
    } else if (p == QLatin1String("round-corner")) {
        engineToolId_ = QStringLiteral("round-corner");
        addInt(layout, QStringLiteral("radius"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "圆角半径"), 1, 1000, 30);
    } else if (p == QLatin1String("watermark-panel")) {
        engineToolId_ = QStringLiteral("watermark");
        fields_.append({QStringLiteral("type"), [] { return QVariant(QStringLiteral("text")); }});
        addText(layout, QStringLiteral("text"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "水印文字"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "仅供内部使用"));
        addText(layout, QStringLiteral("fontFamily"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "字体"),
                QApplication::font().family());
        addInt(layout, QStringLiteral("fontSize"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "字号"), 1, 1000, 32);
        addInt(layout, QStringLiteral("opacity"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "不透明度"), 0, 100, 30);
        addDouble(layout, QStringLiteral("angle"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "角度"), -180, 180, -30,
                  1);
        addText(layout, QStringLiteral("color"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "颜色"),
                QStringLiteral("#808080"));
        addChoice(layout, QStringLiteral("mode"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "布局"),
                  {{QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "平铺"),
                    QStringLiteral("tile")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "居中"),
                    QStringLiteral("center")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "对角"),
                    QStringLiteral("diagonal")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "页眉"),
                    QStringLiteral("header")},
                   {QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "页脚"),
                    QStringLiteral("footer")}},
                  0);
    } else if (p == QLatin1String("hole-fill")) {
        engineToolId_ = QStringLiteral("hole-fill");
        addBool(layout, QStringLiteral("left"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "左侧"), true);
        addBool(layout, QStringLiteral("right"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "右侧"), true);
        addBool(layout, QStringLiteral("top"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "上侧"), false);
        addBool(layout, QStringLiteral("bottom"),
                QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "下侧"), false);
        addInt(layout, QStringLiteral("minDiameter"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "最小孔径（像素）"), 1,
               10000, 8);
        addInt(layout, QStringLiteral("maxDiameter"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "最大孔径（像素）"), 1,
               10000, 60);
    } else if (p == QLatin1String("remove-watermark")) {
        engineToolId_ = QStringLiteral("remove-watermark");
        addInt(layout, QStringLiteral("strength"),
               QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "强度"), 0, 100, 55);
    } else if (p == QLatin1String("remove-border")) {
        engineToolId_ = QStringLiteral("remove-border");
        addDouble(layout, QStringLiteral("sensitivity"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "灵敏度"), 0.01, 100, 5,
                  2);
    } else if (p == QLatin1String("document-unwarp")) {
        engineToolId_ = QStringLiteral("document-unwarp");
    } else if (p == QLatin1String("deskew")) {
        engineToolId_ = QStringLiteral("deskew");
        addDouble(layout, QStringLiteral("maxAngle"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "最大角度"), 0.01, 45,
                  10, 2);
        addDouble(layout, QStringLiteral("minConfidence"),
                  QCoreApplication::translate("Quillo::doc-ui/dialogs/singletoolpreviewdialog", "最低置信度"), 0, 1,
                  0.03, 2);
    }
}

void SingleToolPreviewDialog::addInt(QVBoxLayout* layout, const QString& key, const QString& label, int min, int max,
                                     int value)
{
    auto* spin = new AppSpinBox;
    spin->setRange(min, max);
    spin->setValue(std::clamp(value, min, max));
    spin->setObjectName(QStringLiteral("singleToolOption_") + key);
    if (!label.isEmpty()) {
        layout->addWidget(fieldLabel(label));
    }
    layout->addWidget(spin);
    connect(spin, &QSpinBox::valueChanged, this, &SingleToolPreviewDialog::schedulePreview);
    fields_.append({key, [spin] { return QVariant(spin->value()); }});
}

void SingleToolPreviewDialog::addDouble(QVBoxLayout* layout, const QString& key, const QString& label, double min,
                                        double max, double value, int decimals)
{
    auto* spin = new AppDoubleSpinBox;
    spin->setDecimals(decimals);
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setObjectName(QStringLiteral("singleToolOption_") + key);
    layout->addWidget(fieldLabel(label));
    layout->addWidget(spin);
    connect(spin, &QDoubleSpinBox::valueChanged, this, &SingleToolPreviewDialog::schedulePreview);
    fields_.append({key, [spin] { return QVariant(spin->value()); }});
}

void SingleToolPreviewDialog::addBool(QVBoxLayout* layout, const QString& key, const QString& label, bool value)
{
    auto* box = new QCheckBox(label);
    box->setChecked(value);
    box->setObjectName(QStringLiteral("singleToolOption_") + key);
    layout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &SingleToolPreviewDialog::schedulePreview);
    fields_.append({key, [box] { return QVariant(box->isChecked()); }});
}

void SingleToolPreviewDialog::addChoice(QVBoxLayout* layout, const QString& key, const QString& label,
                                        const QList<std::pair<QString, QVariant>>& choices, int current)
{
    auto* combo = new AppComboBox;
    for (const auto& [caption, data] : choices) {
        combo->addItem(caption, data);
    }
    combo->setCurrentIndex(current);
    combo->setObjectName(QStringLiteral("singleToolOption_") + key);
    layout->addWidget(fieldLabel(label));
    layout->addWidget(combo);
    connect(combo, &QComboBox::currentIndexChanged, this, &SingleToolPreviewDialog::schedulePreview);
    fields_.append({key, [combo] { return combo->currentData(); }});
}

void SingleToolPreviewDialog::addText(QVBoxLayout* layout, const QString& key, const QString& label,
                                      const QString& value)
{
    auto* edit = new QLineEdit(value);
    edit->setObjectName(QStringLiteral("singleToolOption_") + key);
    layout->addWidget(fieldLabel(label));
    layout->addWidget(edit);
    connect(edit, &QLineEdit::editingFinished, this, &SingleToolPreviewDialog::schedulePreview);
    fields_.append({key, [edit] { return QVariant(edit->text()); }});
}

QString SingleToolPreviewDialog::toolId() const
{
    if (rotatePanel_) {
        return rotatePanel_->toolId();
    }
    for (const Field& field : fields_) {
        if (field.key == QLatin1String("__engine")) {
            return field.value().toString();
        }
    }
    return engineToolId_;
}

QVariantMap SingleToolPreviewDialog::parameters() const
{
    if (rotatePanel_) {
        return rotatePanel_->parameters();
    }
    QVariantMap options;
    for (const Field& field : fields_) {
        if (!field.key.startsWith(QLatin1String("__"))) {
            options.insert(field.key, field.value());
        }
    }
    return options;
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
    if (running_) {
        debounce_->start();
    }
}

void SingleToolPreviewDialog::requestPreview()
{
    const QString engine = toolId();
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
