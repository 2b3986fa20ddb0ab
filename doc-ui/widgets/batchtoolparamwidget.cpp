#include "doc-ui/widgets/batchtoolparamwidget.h"

#include "doc-imaging/tools/doc_color_presets.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/colorpickerpopup.h"
#include "doc-ui/widgets/rotateparampanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <cmath>

namespace {

constexpr auto kRowCaptionStyle = "font-size: 12px; color: #475569; font-weight: 500;";
constexpr auto kHintStyle = "font-size: 11px; color: #94A3B8;";
constexpr auto kColorModeOptionStyle =
    "QRadioButton { spacing:8px; padding:4px 8px; border:1px solid transparent;border-radius:6px; color:#334155; "
    "font-size:13px; }QRadioButton:hover { background:#F8FAFC; border-color:#E2E8F0; }QRadioButton:checked { "
    "background:#EFF6FF; border-color:#BFDBFE; color:#1D4ED8; font-weight:600; }";

QVBoxLayout* panelLayout(QWidget* panel, int spacing)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* hintLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QString::fromLatin1(kHintStyle));
    return label;
}

// Items are added before the caller connects, so building emits nothing.
AppComboBox* choiceBox(QWidget* parent, const QList<std::pair<QString, QVariant>>& items, int current = 0)
{
    auto* box = new AppComboBox(parent);
    for (const auto& [text, value] : items) {
        box->addItem(text, value);
    }
    box->setCurrentIndex(current);
    return box;
}

void emitOnChoice(BatchToolParamWidget* panel, QComboBox* box)
{
    QObject::connect(box, &QComboBox::currentIndexChanged, panel, &BatchToolParamWidget::parametersChanged);
}

class BatchRotateParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRotateParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 18, 18, 18);
        panel_ = new RotateParamPanel(this);
        layout->addWidget(panel_);
        connect(panel_, &RotateParamPanel::parametersChanged, this, &BatchToolParamWidget::parametersChanged);
    }
    QString toolId() const override { return panel_->toolId(); }
    QVariantMap parameters() const override { return panel_->parameters(); }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量旋转");
    }

private:
    RotateParamPanel* panel_ = nullptr;
};

class CropParamWidget : public BatchToolParamWidget
{
public:
    explicit CropParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        left_ = makeCropMarginSpinBox(
            this, layout, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "左边距"));
        right_ = makeCropMarginSpinBox(
            this, layout, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "右边距"));
        top_ = makeCropMarginSpinBox(
            this, layout, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "上边距"));
        bottom_ = makeCropMarginSpinBox(
            this, layout, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "下边距"));
        // Opposite edges limit each other so at least 1 % of the page stays.
        const auto pair = [](QSpinBox* a, QSpinBox* b) {
            connect(a, &QSpinBox::valueChanged, b, [b](int v) { b->setMaximum(99 - v); });
            connect(b, &QSpinBox::valueChanged, a, [a](int v) { a->setMaximum(99 - v); });
        };
        pair(left_, right_);
        pair(top_, bottom_);
        layout->addWidget(hintLabel(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "按页面百分比从四边裁去。"), this));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("crop"); }
    QVariantMap parameters() const override
    {
        const double l = left_->value();
        const double r = right_->value();
        const double t = top_->value();
        const double b = bottom_->value();
        return {{QStringLiteral("selection"),
                 QRectF(l / 100.0, t / 100.0, (100.0 - l - r) / 100.0, (100.0 - t - b) / 100.0)}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "裁剪");
    }

private:
    QSpinBox* left_ = nullptr;
    QSpinBox* right_ = nullptr;
    QSpinBox* top_ = nullptr;
    QSpinBox* bottom_ = nullptr;
};

class BatchColorAdjustParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchColorAdjustParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        const QJsonObject& presets = doc::imaging::docColorPresets();
        const doc::imaging::ColorAdjustRange contrast = doc::imaging::contrastPreset(presets);
        const doc::imaging::ColorAdjustRange sharpness = doc::imaging::sharpnessPreset(presets);
        contrast_ = makeAdjustSlider(this, contrast.min, contrast.max, contrast.defaultValue);
        sharpness_ = makeAdjustSlider(this, sharpness.min, sharpness.max, sharpness.defaultValue);
        clarity_ = makeAdjustSlider(this, -100, 100, 0);
        saturation_ = makeAdjustSlider(this, -100, 100, 0);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "对比度"), contrast_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "锐度"), sharpness_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "清晰度"), clarity_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "饱和度"), saturation_));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("color-adjust-combo"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("contrast"), contrast_->value()},
                {QStringLiteral("sharpness"), sharpness_->value()},
                {QStringLiteral("clarity"), clarity_->value()},
                {QStringLiteral("saturation"), saturation_->value()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 色相调节");
    }

private:
    QSlider* contrast_ = nullptr;
    QSlider* sharpness_ = nullptr;
    QSlider* clarity_ = nullptr;
    QSlider* saturation_ = nullptr;
};

class BatchTextWeightParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchTextWeightParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        const doc::imaging::ColorAdjustRange range = doc::imaging::textWeightPreset(doc::imaging::docColorPresets());
        factor_ = makeAdjustSlider(this, range.min, range.max, range.defaultValue);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "文字粗细"), factor_));
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "向右加粗笔画，向左变细。"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("text-weight"); }
    QVariantMap parameters() const override { return {{QStringLiteral("factor"), factor_->value()}}; }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 文字粗细");
    }

private:
    QSlider* factor_ = nullptr;
};

class BatchColorModeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchColorModeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        auto* container = new QWidget(this);
        auto* options = new QVBoxLayout(container);
        options->setContentsMargins(0, 0, 0, 0);
        options->setSpacing(2);
        group_ = new QButtonGroup(this);
        group_->setExclusive(true);
        const auto addColorModeOption = [&](const QString& caption, int id) {
            auto* button = new QRadioButton(caption, container);
            button->setObjectName(QStringLiteral("ColorModeOption_%1").arg(id));
            button->setMinimumHeight(30);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QString::fromLatin1(kColorModeOptionStyle));
            group_->addButton(button, id);
            options->addWidget(button);
        };
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "彩色（原始）"), 0);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "灰度模式"), 1);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "纯黑白"), 2);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "自动优化"), 10);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "智能增强"), 3);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "公文模式（红头）"),
                           4);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "白纸印章"), 5);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "证件底纹"), 6);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "彩色增强"), 7);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "古籍模式"), 8);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "无优化"), 9);
        group_->button(10)->setChecked(true);
        // A change of option unchecks one button and checks another: only the
        // check counts, so one change emits once.
        connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked) {
                emit parametersChanged();
            }
        });
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "色彩模式"), container));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("color"); }
    QVariantMap parameters() const override { return {{QStringLiteral("mode"), group_->checkedId()}}; }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 色彩模式");
    }

private:
    QButtonGroup* group_ = nullptr;
};

class BatchDocumentEnhanceParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchDocumentEnhanceParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        mode_ = choiceBox(
            this,
            {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "彩色白底"), QStringLiteral("color")},
             {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "白纸印章"),
              QStringLiteral("seal-on-white")},
             {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "灰度白底"), QStringLiteral("gray")},
             {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "纯黑白"), QStringLiteral("bw")}});
        strength_ = makeAdjustSlider(this, 0, 100, 72);
        strength_->setSingleStep(1);
        strength_->setPageStep(10);
        despeckle_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "轻度"), 1},
                                      {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "关闭"), 0},
                                      {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "较强"), 2}});
        preserveColor_ = new QCheckBox(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "保留其它彩色内容"), this);
        emitOnChoice(this, mode_);
        emitOnChoice(this, despeckle_);
        connect(preserveColor_, &QCheckBox::toggled, this, &BatchToolParamWidget::parametersChanged);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "增强模式"), mode_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "增强强度"), strength_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "去斑"), despeckle_));
        layout->addWidget(preserveColor_);
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("document-enhance"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("mode"), mode_->currentData().toString()},
                {QStringLiteral("strength"), strength_->value()},
                {QStringLiteral("despeckle"), despeckle_->currentData().toInt()},
                {QStringLiteral("preserveColor"), preserveColor_->isChecked()},
                {QStringLiteral("removeBorder"), false}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 文档增强");
    }

private:
    QComboBox* mode_ = nullptr;
    QSlider* strength_ = nullptr;
    QComboBox* despeckle_ = nullptr;
    QCheckBox* preserveColor_ = nullptr;
};

class BatchResizeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchResizeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        width_ = makePixelSpinBox(this);
        height_ = makePixelSpinBox(this);
        width_->setValue(source_.width());
        height_->setValue(source_.height());
        lock_ = new QCheckBox(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "锁定纵横比"), this);
        lock_->setChecked(true);
        quality_ = makeAdjustSlider(this, 1, 100, 72);
        preview_ = new QLabel(this);
        preview_->setStyleSheet(QStringLiteral("font-size: 12px; color: #334155;"));
        updateSizePreview();
        connect(width_, &QSpinBox::valueChanged, this, [this] { onEdited(width_, height_); });
        connect(height_, &QSpinBox::valueChanged, this, [this] { onEdited(height_, width_); });
        connect(lock_, &QCheckBox::toggled, this, [this](bool on) {
            if (on && !syncing_) {
                follow(width_, height_);
            }
            emit parametersChanged();
        });
        layout->addWidget(makeSizeRow(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "宽"),
                                      width_, this));
        layout->addWidget(makeSizeRow(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "高"),
                                      height_, this));
        layout->addWidget(lock_);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "输出质量"), quality_));
        layout->addWidget(preview_);
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("resize"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("width"), std::max(1, width_->value())},
                {QStringLiteral("height"), std::max(1, height_->value())},
                {QStringLiteral("scaleMode"), lock_->isChecked() ? QStringLiteral("fit") : QStringLiteral("stretch")},
                {QStringLiteral("quality"), quality_->value()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 尺寸调整");
    }
    void setSourceImageSize(const QSize& size) override
    {
        if (!size.isValid() || size.isEmpty()) {
            return;
        }
        source_ = size;
        const bool widthBlocked = width_->blockSignals(true);
        const bool heightBlocked = height_->blockSignals(true);
        syncing_ = true;
        width_->setValue(size.width());
        height_->setValue(size.height());
        syncing_ = false;
        updateSizePreview();
        width_->blockSignals(widthBlocked);
        height_->blockSignals(heightBlocked);
    }

private:
    // Sets `other` from `edited` in the source's proportions.
    void follow(QSpinBox* edited, QSpinBox* other)
    {
        const bool fromWidth = edited == width_;
        const double otherSource = fromWidth ? source_.height() : source_.width();
        const double editedSource = std::max(1, fromWidth ? source_.width() : source_.height());
        syncing_ = true;
        other->setValue(std::max(1, static_cast<int>(std::lround(otherSource * edited->value() / editedSource))));
        syncing_ = false;
        updateSizePreview();
    }
    void onEdited(QSpinBox* edited, QSpinBox* other)
    {
        if (lock_->isChecked() && !syncing_) {
            follow(edited, other);
        }
        if (!syncing_) {
            updateSizePreview();
        }
        emit parametersChanged();
    }
    void updateSizePreview()
    {
        preview_->setText(QStringLiteral("%1 × %2  →  %3 × %4")
                              .arg(source_.width())
                              .arg(source_.height())
                              .arg(width_->value())
                              .arg(height_->value()));
    }

    QSize source_{2480, 3508};
    bool syncing_ = false;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QSlider* quality_ = nullptr;
    QLabel* preview_ = nullptr;
};

QWidget* makeHeadColorOption(int id, const QString& colorName, QButtonGroup* group, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    auto* radio = new QRadioButton(row);
    radio->setCursor(Qt::PointingHandCursor);
    radio->setStyleSheet(QStringLiteral("QRadioButton::indicator{width:15px;height:15px;}"));
    group->addButton(radio, id);
    auto* swatch = new QLabel(row);
    swatch->setFixedSize(28, 28);
    swatch->setStyleSheet(QStringLiteral("background:%1;border:1px solid #334155;border-radius:2px;").arg(colorName));
    auto* name = new QLabel(colorName, row);
    name->setStyleSheet(QStringLiteral("font-size:14px;color:#0F172A;font-weight:600;"));
    layout->addWidget(radio);
    layout->addWidget(swatch);
    layout->addWidget(name, 1);
    return row;
}

class BatchDocHeadParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchDocHeadParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        group_ = new QButtonGroup(this);
        for (int id = 0; id < 3; ++id) {
            layout->addWidget(makeHeadColorOption(id, docHeadTargetColor(id).name().toUpper(), group_, this));
        }
        group_->button(0)->setChecked(true);
        connect(group_, &QButtonGroup::idClicked, this, &BatchToolParamWidget::parametersChanged);
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "将红头、绿头文字统一为所选颜色。"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override
    {
        switch (group_->checkedId()) {
        case 2:
            return QStringLiteral("doc-black-head");
        case 1:
            return QStringLiteral("doc-green-head");
        default:
            return QStringLiteral("doc-red-head");
        }
    }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("target"), QVariant::fromValue(docHeadTargetColor(group_->checkedId()))}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 红/绿头文件");
    }

private:
    QButtonGroup* group_ = nullptr;
};

class BatchWatermarkParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchWatermarkParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        auto* tiles = new QWidget(this);
        auto* tileLayout = new QVBoxLayout(tiles);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        presets_ = new QButtonGroup(this);
        const QList<WatermarkPreset>& list = watermarkPresets();
        for (int i = 0; i < list.size(); ++i) {
            auto* tile = new QRadioButton(list.at(i).name, tiles);
            presets_->addButton(tile, i);
            tileLayout->addWidget(tile);
        }
        presets_->button(0)->setChecked(true);
        const WatermarkPreset& first = watermarkPreset(0);
        text_ = new QLineEdit(first.text, this);
        font_ = new QFontComboBox(this);
        size_ = new QSpinBox(this);
        size_->setRange(8, 200);
        size_->setValue(first.fontSize);
        opacity_ = makeAdjustSlider(this, 0, 100, first.opacity);
        angle_ = new QDoubleSpinBox(this);
        angle_->setRange(-180, 180);
        angle_->setValue(first.angle);
        auto* colors = new QWidget(this);
        auto* colorLayout = new QHBoxLayout(colors);
        colorLayout->setContentsMargins(0, 0, 0, 0);
        colorLayout->setSpacing(6);
        colorGroup_ = new QButtonGroup(this);
        colorGroup_->setExclusive(true);
        for (int id = 0; id < static_cast<int>(kWatermarkColors.size()); ++id) {
            auto* button = new QPushButton(colors);
            button->setCheckable(true);
            button->setFixedSize(24, 24);
            button->setCursor(Qt::PointingHandCursor);
            button->setToolTip(QString::fromLatin1(kWatermarkColors.at(id)));
            button->setStyleSheet(
                QStringLiteral("QPushButton{background:%1;border:1px solid #CBD5E1;border-radius:12px;}"
                               "QPushButton:checked{border:2px solid #2563EB;}")
                    .arg(QLatin1String(kWatermarkColors.at(id))));
            colorGroup_->addButton(button, id);
            colorLayout->addWidget(button);
        }
        colorGroup_->button(4)->setChecked(true);
        swatch_ = new QPushButton(colors);
        swatch_->setObjectName(QStringLiteral("WatermarkColorSwatch"));
        swatch_->setFixedSize(28, 28);
        swatch_->setEnabled(false);
        auto* more = new QPushButton(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "更多"), colors);
        more->setObjectName(QStringLiteral("WatermarkMoreColors"));
        more->setCursor(Qt::PointingHandCursor);
        colorLayout->addWidget(swatch_);
        colorLayout->addWidget(more);
        colorLayout->addStretch(1);
        updateColorSwatch();
        connect(colorGroup_, &QButtonGroup::idClicked, this, [this](int id) {
            if (id < 0 || id >= static_cast<int>(kWatermarkColors.size())) {
                return;
            }
            color_ = QColor(QLatin1String(kWatermarkColors.at(id)));
            updateColorSwatch();
            emit parametersChanged();
        });
        // The fixed colour stays checked: the picked colour may match none.
        connect(more, &QPushButton::clicked, this, [this] {
            const QPointer<BatchWatermarkParamWidget> self(this);
            const QColor picked = ColorPickerPopup::getColor(
                this, color_, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "选择水印颜色"));
            if (!self || !picked.isValid()) {
                return;
            }
            color_ = picked;
            updateColorSwatch();
            emit parametersChanged();
        });
        // Choosing a preset fills the controls it stands for, as one edit.
        connect(presets_, &QButtonGroup::idClicked, this, [this](int id) {
            const WatermarkPreset& preset = watermarkPreset(id);
            const QSignalBlocker blockText(text_);
            const QSignalBlocker blockSize(size_);
            const QSignalBlocker blockOpacity(opacity_);
            const QSignalBlocker blockAngle(angle_);
            text_->setText(preset.text);
            size_->setValue(preset.fontSize);
            opacity_->setValue(preset.opacity);
            angle_->setValue(preset.angle);
            emit parametersChanged();
        });
        connect(text_, &QLineEdit::textChanged, this, &BatchToolParamWidget::parametersChanged);
        connect(font_, &QFontComboBox::currentFontChanged, this, &BatchToolParamWidget::parametersChanged);
        connect(size_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        connect(angle_, &QDoubleSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "推荐样式"), tiles));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "水印文字"), text_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "字体"), font_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "字号"), size_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "不透明度"), opacity_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "角度"), angle_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "颜色"), colors));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("watermark"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("type"), QStringLiteral("text")},
                {QStringLiteral("text"), text_->text()},
                {QStringLiteral("fontFamily"), font_->currentFont().family()},
                {QStringLiteral("fontSize"), size_->value()},
                {QStringLiteral("opacity"), opacity_->value()},
                {QStringLiteral("angle"), angle_->value()},
                {QStringLiteral("color"), color_.name()},
                {QStringLiteral("mode"), watermarkPreset(presets_->checkedId()).layout}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 文字水印");
    }

private:
    QButtonGroup* presets_ = nullptr;
    QLineEdit* text_ = nullptr;
    QFontComboBox* font_ = nullptr;
    QSpinBox* size_ = nullptr;
    QSlider* opacity_ = nullptr;
    QDoubleSpinBox* angle_ = nullptr;
    QButtonGroup* colorGroup_ = nullptr;
    QPushButton* swatch_ = nullptr;
    QColor color_ = QColor(128, 128, 128);

    void updateColorSwatch()
    {
        swatch_->setStyleSheet(
            QStringLiteral("background:%1; border:1px solid #CBD5E1; border-radius:4px;").arg(color_.name()));
    }

    static constexpr std::array<const char*, 7> kWatermarkColors{"#111827", "#6B7280", "#FFFFFF", "#DC2626",
                                                                 "#808080", "#2563EB", "#059669"};
};

class BatchImageWatermarkParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchImageWatermarkParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        auto* pathRow = new QWidget(this);
        auto* pathLayout = new QHBoxLayout(pathRow);
        pathLayout->setContentsMargins(0, 0, 0, 0);
        path_ = new QLineEdit(pathRow);
        path_->setReadOnly(true);
        auto* browse =
            new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "选择图片"), pathRow);
        pathLayout->addWidget(path_, 1);
        pathLayout->addWidget(browse);
        scale_ = new QSpinBox(this);
        scale_->setRange(10, 300);
        scale_->setValue(100);
        scale_->setSuffix(QStringLiteral("%"));
        opacity_ = makeAdjustSlider(this, 0, 100, 80);
        mode_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "平铺"),
                                  QStringLiteral("tile")},
                                 {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "居中"),
                                  QStringLiteral("center")},
                                 {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "四角"),
                                  QStringLiteral("corners")}});
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(
                this, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "选择水印图片"), QString(),
                QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
            if (!file.isEmpty()) {
                path_->setText(file);
                emit parametersChanged();
            }
        });
        connect(scale_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        emitOnChoice(this, mode_);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "水印图片"), pathRow));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "缩放"), scale_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "不透明度"), opacity_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "排布"), mode_));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("watermark"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("type"), QStringLiteral("image")},
                {QStringLiteral("imagePath"), path_->text()},
                {QStringLiteral("scale"), scale_->value() / 100.0},
                {QStringLiteral("opacity"), opacity_->value()},
                {QStringLiteral("mode"), mode_->currentData().toString()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 图片水印");
    }

private:
    QLineEdit* path_ = nullptr;
    QSpinBox* scale_ = nullptr;
    QSlider* opacity_ = nullptr;
    QComboBox* mode_ = nullptr;
};

class BatchRemoveWatermarkParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRemoveWatermarkParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        QWidget* row = makeSliderValueRow(this, 1, 100, 55, &strength_,
                                          [](int v) { return QStringLiteral("%1%").arg(v); });
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "去除强度"), row));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("remove-watermark"); }
    QVariantMap parameters() const override { return {{QStringLiteral("strength"), strength_->value()}}; }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 去水印");
    }

private:
    QSlider* strength_ = nullptr;
};

// The three border editors run one engine with different settings.
class BatchRemoveBorderParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRemoveBorderParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        sensitivity_ = makeAdjustSlider(this, 1, 100, 50);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "检测灵敏度"), sensitivity_));
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "灵敏度越高，越多的深色边缘会被当作黑边去除。"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("remove-border"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("sensitivity"), sensitivity_->value() / 10.0}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 去除黑边");
    }

private:
    QSlider* sensitivity_ = nullptr;
};

class BatchCropProfessionalParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchCropProfessionalParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        fill_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                              "修复为纸色（inpaint）"),
                                  false},
                                 {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "直接填白"),
                                  true}});
        emitOnChoice(this, fill_);
        sensitivity_ = makeAdjustSlider(this, 1, 100, 50);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "边缘填充"), fill_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "检测灵敏度"), sensitivity_));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("remove-border"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("sensitivity"), sensitivity_->value() / 10.0},
                {QStringLiteral("fillWhite"), fill_->currentData().toBool()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 专业裁剪");
    }

private:
    QComboBox* fill_ = nullptr;
    QSlider* sensitivity_ = nullptr;
};

class BatchBookEdgeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchBookEdgeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        edge_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                              "左侧（常见骑马钉/平订）"),
                                  QStringLiteral("left")},
                                 {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "右侧"),
                                  QStringLiteral("right")},
                                 {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                              "上方（横向翻页）"),
                                  QStringLiteral("top")}});
        emitOnChoice(this, edge_);
        sensitivity_ = makeAdjustSlider(this, 1, 100, 50);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "装订边"), edge_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "检测灵敏度"), sensitivity_));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("remove-border"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("bindingEdge"), edge_->currentData().toString()},
                {QStringLiteral("sensitivity"), sensitivity_->value() / 10.0},
                {QStringLiteral("fillWhite"), false}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 书籍裁边");
    }

private:
    QComboBox* edge_ = nullptr;
    QSlider* sensitivity_ = nullptr;
};

class BatchDeskewParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchDeskewParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        range_ = choiceBox(this,
                           {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "±5°（微调）"), 5},
                            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "±10°（默认）"), 10},
                            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "±15°（大倾斜）"),
                             15}},
                           1);
        emitOnChoice(this, range_);
        confidence_ = makeAdjustSlider(this, 0, 90, 3);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "纠偏角度范围"), range_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "最低置信度"), confidence_));
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "置信度低于该值的页面保持原样。"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("deskew"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("maxAngle"), range_->currentData().toDouble()},
                {QStringLiteral("minConfidence"), confidence_->value() / 100.0}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 自动纠偏");
    }

private:
    QComboBox* range_ = nullptr;
    QSlider* confidence_ = nullptr;
};

class BatchUnifiedSizeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchUnifiedSizeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        target_ = new AppComboBox(this);
        const struct {
            const char* label;
            int width;
            int height;
        } sizes[] = {
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "A3 竖版（3508×4961）"), 3508, 4961},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "A3 横版（4961×3508）"), 4961, 3508},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "A4 竖版（2480×3508）"), 2480, 3508},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "A4 横版（3508×2480）"), 3508, 2480},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "A5 竖版（1748×2480）"), 1748, 2480},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "A5 横版（2480×1748）"), 2480, 1748},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "B5 竖版（2079×2953）"), 2079, 2953},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "B5 横版（2953×2079）"), 2953, 2079},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "16K 竖版（2268×3213）"), 2268, 3213},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "16K 横版（3213×2268）"), 3213, 2268},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "Letter 竖版（2550×3300）"), 2550, 3300},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "Letter 横版（3300×2550）"), 3300, 2550},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "Legal 竖版（2550×4200）"), 2550, 4200},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "Legal 横版（4200×2550）"), 4200, 2550},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "二代身份证横版（1024×646）"), 1024, 646},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "银行卡横版（1012×638）"), 1012, 638},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "小票窄幅（1200×3000）"), 1200, 3000},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "票据常规（1800×3200）"), 1800, 3200},
            {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/batchtoolparamwidget", "自定义宽×高"), 0, 0},
        };
        for (const auto& size : sizes) {
            target_->addItem(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", size.label),
                             QSize(size.width, size.height));
        }
        width_ = new QSpinBox(this);
        height_ = new QSpinBox(this);
        for (auto [box, value] : {std::pair{width_, 2480}, std::pair{height_, 3508}}) {
            box->setRange(100, 20000);
            box->setButtonSymbols(QAbstractSpinBox::NoButtons);
            box->setValue(value);
            box->setEnabled(false);
        }
        scale_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                               "适应（保持比例，留边）"),
                                   QStringLiteral("fit")},
                                  {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                               "填充（保持比例，裁剪）"),
                                   QStringLiteral("fill")},
                                  {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                               "拉伸（强制充满）"),
                                   QStringLiteral("stretch")}});
        // Only the custom entry lets the user type a size.
        connect(target_, &QComboBox::currentIndexChanged, this, [this] {
            const bool custom = target_->currentData().toSize().isNull();
            width_->setEnabled(custom);
            height_->setEnabled(custom);
            emit parametersChanged();
        });
        connect(width_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        connect(height_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        emitOnChoice(this, scale_);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "目标规格"), target_));
        layout->addWidget(makeSizeRow(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "宽"),
                                      width_, this));
        layout->addWidget(makeSizeRow(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "高"),
                                      height_, this));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "缩放方式"), scale_));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("resize"); }
    QVariantMap parameters() const override
    {
        QSize size = target_->currentData().toSize();
        if (size.isNull()) {
            size = QSize(width_->value(), height_->value());
        }
        return {{QStringLiteral("width"), size.width()},
                {QStringLiteral("height"), size.height()},
                {QStringLiteral("scaleMode"), scale_->currentData().toString()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 统一规格");
    }

private:
    QComboBox* target_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QComboBox* scale_ = nullptr;
};

class BatchBlankDetectParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchBlankDetectParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        QWidget* row = makeSliderValueRow(this, -50, 50, 0, &strength_, [](int v) { return QString::number(v); });
        strength_->setPageStep(10);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "删除力度"), row));
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "向右更容易判为空白页，向左更保守。"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("blank-detect"); }
    QVariantMap parameters() const override { return {{QStringLiteral("strength"), strength_->value()}}; }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "检测空白页");
    }

private:
    QSlider* strength_ = nullptr;
};

class BatchRoundCornerParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRoundCornerParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        radius_ = new QSpinBox(this);
        radius_->setRange(6, 1000);
        radius_->setSuffix(QStringLiteral(" px"));
        radius_->setValue(30);
        connect(radius_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "圆角半径"), radius_));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("round-corner"); }
    QVariantMap parameters() const override { return {{QStringLiteral("radius"), radius_->value()}}; }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "去圆角留白");
    }

private:
    QSpinBox* radius_ = nullptr;
};

class BatchHoleFillParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchHoleFillParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        minimum_ = radiusBox(1.37);
        maximum_ = radiusBox(5.49);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "最小孔半径"), minimum_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "最大孔半径"), maximum_));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("hole-fill"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("holeMinRadiusMm"), minimum_->value()},
                {QStringLiteral("holeMaxRadiusMm"), maximum_->value()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 孔洞填充");
    }

private:
    QDoubleSpinBox* radiusBox(double value)
    {
        auto* box = new QDoubleSpinBox(this);
        box->setRange(1.0, 100.0);
        box->setDecimals(2);
        box->setSingleStep(0.1);
        box->setSuffix(QStringLiteral(" mm"));
        box->setKeyboardTracking(false);
        box->setValue(value);
        connect(box, &QDoubleSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        return box;
    }

    QDoubleSpinBox* minimum_ = nullptr;
    QDoubleSpinBox* maximum_ = nullptr;
};

class BatchRenameParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRenameParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        template_ = new QLineEdit(QStringLiteral("{date}_{seq}"), this);
        start_ = new QSpinBox(this);
        start_->setRange(0, 99999);
        start_->setValue(1);
        pad_ = new QSpinBox(this);
        pad_->setRange(1, 8);
        pad_->setSuffix(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", " 位"));
        pad_->setValue(3);
        connect(template_, &QLineEdit::textChanged, this, &BatchToolParamWidget::parametersChanged);
        connect(start_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        connect(pad_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "命名模板"), template_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "起始序号"), start_));
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "序号补零"), pad_));
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "可用变量：{seq} 序号、{date} 日期(yyyyMMdd)、{orig} 原文件名"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("rename"); }
    QVariantMap parameters() const override
    {
        return {{QStringLiteral("template"), template_->text()},
                {QStringLiteral("startSeq"), start_->value()},
                {QStringLiteral("zeroPad"), pad_->value()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 重命名");
    }

private:
    QLineEdit* template_ = nullptr;
    QSpinBox* start_ = nullptr;
    QSpinBox* pad_ = nullptr;
};

} // namespace

BatchToolParamWidget::BatchToolParamWidget(QWidget* parent)
    : QWidget(parent)
{
}

BatchToolParamWidget::~BatchToolParamWidget() = default;

void BatchToolParamWidget::setSourceImageSize(const QSize&) {}

GenericNoParamWidget::GenericNoParamWidget(const QString& toolId, const QString& title, const QString& description,
                                           QWidget* parent)
    : BatchToolParamWidget(parent)
    , toolId_(toolId)
    , title_(title)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    auto* label = new QLabel(description.isEmpty()
                                 ? QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                               "该工具没有可调参数，点击「保存 / 另存为」将按默认策略批量处理。")
                                 : description,
                             this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: #475569;"));
    layout->addWidget(label);
    layout->addStretch(1);
}

BatchCombinePagesParamWidget::BatchCombinePagesParamWidget(QWidget* parent)
    : BatchToolParamWidget(parent)
{
    auto* layout = panelLayout(this, 8);
    direction_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                               "左右拼接（横向）"),
                                   QStringLiteral("horizontal")},
                                  {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                               "上下拼接（纵向）"),
                                   QStringLiteral("vertical")}});
    emitOnChoice(this, direction_);
    gap_ = makeAdjustSlider(this, 0, 40, 0);
    layout->addWidget(makeLabeledRow(
        QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "拼接方向"), direction_));
    layout->addWidget(makeLabeledRow(
        QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "间距（像素）"), gap_));
    layout->addStretch(0);
}

QString BatchCombinePagesParamWidget::toolId() const
{
    return QStringLiteral("combine-pages");
}

QVariantMap BatchCombinePagesParamWidget::parameters() const
{
    return {{QStringLiteral("direction"), direction_->currentData().toString()},
            {QStringLiteral("gap"), gap_->value()}};
}

QString BatchCombinePagesParamWidget::title() const
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "正反面拼接");
}

BatchToolParamWidget* createBatchToolParamWidget(const QString& key, QWidget* parent)
{
    using Factory = BatchToolParamWidget* (*)(QWidget*);
    static const QList<std::pair<QString, Factory>> editors = {
        {QStringLiteral("rotate-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchRotateParamWidget(p); }},
        {QStringLiteral("crop-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new CropParamWidget(p); }},
        {QStringLiteral("color-adjust-panel"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchColorAdjustParamWidget(p); }},
        {QStringLiteral("text-weight-panel"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchTextWeightParamWidget(p); }},
        {QStringLiteral("color-mode-panel"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchColorModeParamWidget(p); }},
        {QStringLiteral("document-enhance-panel"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchDocumentEnhanceParamWidget(p); }},
        {QStringLiteral("resize-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchResizeParamWidget(p); }},
        {QStringLiteral("doc-head-panel"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchDocHeadParamWidget(p); }},
        {QStringLiteral("watermark"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchWatermarkParamWidget(p); }},
        {QStringLiteral("watermark-image"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchImageWatermarkParamWidget(p); }},
        {QStringLiteral("remove-border"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchRemoveBorderParamWidget(p); }},
        {QStringLiteral("remove-watermark"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchRemoveWatermarkParamWidget(p); }},
        {QStringLiteral("deskew"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchDeskewParamWidget(p); }},
        {QStringLiteral("batch-crop-professional"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchCropProfessionalParamWidget(p); }},
        {QStringLiteral("batch-unified-size"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchUnifiedSizeParamWidget(p); }},
        {QStringLiteral("batch-blank-detect"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchBlankDetectParamWidget(p); }},
        {QStringLiteral("round-corner"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchRoundCornerParamWidget(p); }},
        {QStringLiteral("batch-hole-fill"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchHoleFillParamWidget(p); }},
        {QStringLiteral("hole-fill"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchHoleFillParamWidget(p); }},
        {QStringLiteral("batch-rename"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchRenameParamWidget(p); }},
        {QStringLiteral("batch-book-edge"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchBookEdgeParamWidget(p); }},
        {QStringLiteral("combine-pages"),
         [](QWidget* p) -> BatchToolParamWidget* { return new BatchCombinePagesParamWidget(p); }},
    };
    for (const auto& [name, make] : editors) {
        if (name == key) {
            return make(parent);
        }
    }
    if (key == QLatin1String("document-unwarp")) {
        return new GenericNoParamWidget(
            key, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "自动展平"),
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                        "自动识别当前页面：平整页面校正透视，弯曲页面自动展平。检测到多个页面时可选择保留或替换原图；边界不清晰或处理失败时保留完整原图。"),
            parent);
    }
    if (key == QLatin1String("batch-export-copy")) {
        return new GenericNoParamWidget(
            QStringLiteral("rename"), QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "导出为"),
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                        "不对图像做额外处理。点击「保存」会覆盖原文件，点击「另存为」会按原格式生成一份副本。"),
            parent);
    }
    return new GenericNoParamWidget(
        key, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量处理"), QString(), parent);
}

QString canonicalBatchToolId(const QString& id)
{
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("batch-crop-professional"), QStringLiteral("remove-border")},
        {QStringLiteral("batch-book-edge"), QStringLiteral("remove-border")},
        {QStringLiteral("batch-unified-size"), QStringLiteral("resize")},
        {QStringLiteral("batch-blank-detect"), QStringLiteral("blank-detect")},
        {QStringLiteral("batch-hole-fill"), QStringLiteral("hole-fill")},
        {QStringLiteral("batch-rename"), QStringLiteral("rename")},
        {QStringLiteral("remove-border"), QStringLiteral("remove-border")},
        {QStringLiteral("deskew"), QStringLiteral("deskew")},
    };
    return aliases.value(id, id);
}

const QList<WatermarkPreset>& watermarkPresets()
{
    static const QList<WatermarkPreset> presets = [] {
        const QString secret = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "保密");
        const QString topSecret = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "绝密");
        const QString noCopy = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "严禁复制");
        const QString internal = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "内部资料");
        const QString center = QStringLiteral("center");
        const QString diagonal = QStringLiteral("sparse-diagonal-repeat");
        return QList<WatermarkPreset>{
            {secret, secret, center, -32.0, 120, 28},
            {topSecret, topSecret, center, -32.0, 120, 28},
            {noCopy, noCopy, center, -32.0, 104, 28},
            {internal, internal, center, -32.0, 104, 28},
            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "保密斜纹"), secret, diagonal, -32.0,
             86, 26},
            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "绝密斜纹"), topSecret, diagonal,
             -32.0, 86, 26},
            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "严禁复制斜纹"), noCopy, diagonal,
             -32.0, 78, 26},
            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "内部资料斜纹"), internal, diagonal,
             -32.0, 78, 26},
        };
    }();
    return presets;
}

const WatermarkPreset& watermarkPreset(int index)
{
    const QList<WatermarkPreset>& presets = watermarkPresets();
    if (index >= 0 && index < presets.size()) {
        return presets.at(index);
    }
    static const WatermarkPreset fallback = presets.first();
    return fallback;
}

QColor docHeadTargetColor(int id)
{
    if (id == 2) {
        return QColor(QStringLiteral("#222222"));
    }
    const QJsonObject& presets = doc::imaging::docColorPresets();
    return id == 1 ? doc::imaging::greenHeadTargetColor(presets) : doc::imaging::redHeadTargetColor(presets);
}

QWidget* makeLabeledRow(const QString& caption, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    auto* label = new QLabel(caption, row);
    label->setStyleSheet(QString::fromLatin1(kRowCaptionStyle));
    layout->addWidget(label);
    layout->addWidget(control);
    return row;
}

QLabel* makeUnitLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedSize(34, 30);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral(
        "font-size:12px;color:#64748B;background:#F8FAFC;border:1px solid #E2E8F0;border-radius:7px;"));
    return label;
}

QSpinBox* makePixelSpinBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, 30000);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setMinimumHeight(30);
    box->setMinimumWidth(92);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setStyleSheet(QStringLiteral(
        "QSpinBox{background:#FFFFFF;border:1px solid #D9E2EC;border-radius:7px;padding:4px 9px;color:#0F172A;"
        "font-size:13px;}QSpinBox:focus{border-color:#2F80ED;background:#FFFFFF;}QSpinBox:disabled{background:#F1F5F9;"
        "color:#94A3B8;border-color:#E2E8F0;}"));
    return box;
}

QWidget* makeSizeRow(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(caption, row);
    label->setFixedWidth(34);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: #475569; font-weight: 600;"));
    layout->addWidget(label);
    layout->addWidget(control, 1);
    layout->addWidget(makeUnitLabel(QStringLiteral("px"), row));
    return row;
}

QSlider* makeAdjustSlider(BatchToolParamWidget* panel, int minimum, int maximum, int value)
{
    auto* slider = new QSlider(Qt::Horizontal, panel);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    QObject::connect(slider, &QSlider::valueChanged, panel, &BatchToolParamWidget::parametersChanged);
    return slider;
}

QWidget* makeSliderValueRow(BatchToolParamWidget* panel, int minimum, int maximum, int value, QSlider** slider,
                            const std::function<QString(int)>& text)
{
    auto* row = new QWidget(panel);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    *slider = makeAdjustSlider(panel, minimum, maximum, value);
    auto* label = new QLabel(text(value), row);
    layout->addWidget(*slider, 1);
    layout->addWidget(label);
    QObject::connect(*slider, &QSlider::valueChanged, label, [label, text](int v) { label->setText(text(v)); });
    return row;
}

QSpinBox* makeCropMarginSpinBox(BatchToolParamWidget* panel, QBoxLayout* layout, const QString& caption)
{
    auto* box = new QSpinBox(panel);
    box->setRange(0, 99);
    box->setSuffix(QStringLiteral("%"));
    box->setAccessibleName(caption);
    layout->addWidget(makeLabeledRow(caption, box));
    QObject::connect(box, &QSpinBox::valueChanged, panel, &BatchToolParamWidget::parametersChanged);
    return box;
}
