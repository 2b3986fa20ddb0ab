// Editors of the watermark tools: text and image watermarks, watermark removal.
#include "doc-ui/widgets/batchtoolparam_parts.h"

#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/colorpickerpopup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QButtonGroup>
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

using namespace batchtoolparam;

namespace {

// Editor for a text watermark. Most settings live in their controls and are read back by
// parameters(); the colour is the exception and lives in color_, because the colour dialog can
// return one that no button stands for. The layout mode has no control of its own: it comes from
// the checked preset.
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
        // The preset list must not be empty, or button(0) is null here. Checking the button in
        // code emits no idClicked, so the controls below are filled from preset 0 by hand to match
        // it.
        presets_->button(0)->setChecked(true);
        const WatermarkPreset& first = watermarkPreset(0);
        text_ = new QLineEdit(first.text, this);
        font_ = new QFontComboBox(this);
        size_ = new QSpinBox(this);
        // The range has to come before the value. A new QSpinBox stops at 99, so the first
        // preset's size of 120 would be cut to 99 if the two lines were swapped.
        size_->setRange(8, 200);
        size_->setValue(first.fontSize);
        // makeAdjustSlider() already connects the slider to parametersChanged, which is why
        // opacity_ is missing from the connections further down. Connecting it there too would
        // report each move twice.
        opacity_ = makeAdjustSlider(this, 0, 100, first.opacity);
        angle_ = new QDoubleSpinBox(this);
        // A new QDoubleSpinBox starts at 0, so without this range the preset angle of -32 would
        // become 0.
        angle_->setRange(-180, 180);
        angle_->setValue(first.angle);
        auto* colors = new QWidget(this);
        auto* colorLayout = new QHBoxLayout(colors);
        colorLayout->setContentsMargins(0, 0, 0, 0);
        colorLayout->setSpacing(6);
        colorGroup_ = new QButtonGroup(this);
        colorGroup_->setExclusive(true);
        // The button id is the index into kWatermarkColors, and the click handler uses it to find
        // the colour again.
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
        // Id 4 is #808080, the same grey as the initial color_ of (128, 128, 128). The two have to
        // change together, or the checked button and the reported colour disagree when the editor
        // opens.
        colorGroup_->button(4)->setChecked(true);
        swatch_ = new QPushButton(colors);
        swatch_->setObjectName(QStringLiteral("WatermarkColorSwatch"));
        swatch_->setFixedSize(28, 28);
        // The swatch only displays color_; being disabled, it takes no clicks.
        swatch_->setEnabled(false);
        auto* more = new QPushButton(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "更多"), colors);
        more->setObjectName(QStringLiteral("WatermarkMoreColors"));
        more->setCursor(Qt::PointingHandCursor);
        colorLayout->addWidget(swatch_);
        colorLayout->addWidget(more);
        colorLayout->addStretch(1);
        updateColorSwatch();
        // idClicked comes from user clicks, not from setChecked(). It also fires for a button that
        // is already checked, so after a colour from the dialog, clicking the still checked fixed
        // colour brings that colour back.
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
            // The panel may be destroyed before getColor() returns. The QPointer then reads null
            // and the handler leaves without touching a member. An invalid colour means nothing
            // was picked and keeps the current one.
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
            // setText() and setValue() emit like user edits, so without the blockers one preset
            // click could report up to five changes, the early ones with a half-filled mix of old
            // and new values. The blockers cover these four controls and not the panel, so the
            // single emit at the end still goes out. Font and colour are not part of a preset and
            // stay as they are.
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
        // These connections are made after the start values are set, so building the editor
        // reports no change. They link signal to signal, and Qt drops the arguments that
        // parametersChanged does not take.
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
    // The image watermark editor reports the same id; the "type" entry in parameters() tells the
    // two apart.
    QString toolId() const override { return QStringLiteral("watermark"); }
    QVariantMap parameters() const override
    {
        // An untouched editor gives fontSize 120, opacity 28, angle -32.0, color "#808080" and
        // mode "center". Editing the text or size does not uncheck the preset, so "mode" still
        // follows the last one chosen. QColor::name() writes #rrggbb, so any alpha in the picked
        // colour is left out.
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
    // The colour that parameters() reports. Whoever changes it must also call updateColorSwatch()
    // and emit parametersChanged, since no control does so on its behalf.
    QColor color_ = QColor(128, 128, 128);

    void updateColorSwatch()
    {
        swatch_->setStyleSheet(
            QStringLiteral("background:%1; border:1px solid #CBD5E1; border-radius:4px;").arg(color_.name()));
    }

    // The order matters: positions serve as button ids, and the constructor checks id 4. Putting
    // an entry before that one moves the default to another colour.
    static constexpr std::array<const char*, 7> kWatermarkColors{"#111827", "#6B7280", "#FFFFFF", "#DC2626",
                                                                 "#808080", "#2563EB", "#059669"};
};

// Editor for an image watermark. It differs from the text editor in having no presets: all its
// values are read straight from the controls.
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
        // The path can be changed only through the browse button, so path_ needs no connection of
        // its own and the handler emits the change itself.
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
            // A cancelled dialog returns an empty string; the earlier path then stays and nothing
            // is emitted.
            if (!file.isEmpty()) {
                path_->setText(file);
                emit parametersChanged();
            }
        });
        connect(scale_, &QSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        // The mode starts at the first item, "tile", because choiceBox() selects index 0 by
        // default.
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
        // The percentage becomes a factor: 100 gives 1.0, and the limits of 10 and 300 give 0.1
        // and 3.0. Opacity stays a whole number from 0 to 100. "imagePath" is empty until a
        // picture has been chosen, so a reader of this map has to expect that.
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

// Editor for watermark removal, with a single strength setting.
class BatchRemoveWatermarkParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRemoveWatermarkParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // makeSliderValueRow() stores the new slider in strength_ before it returns, and
        // parameters() depends on that. It also connects the slider to parametersChanged. In the
        // label format "%1" is replaced and the last "%" is kept, so the start value reads "55%".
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


} // namespace

namespace batchtoolparam {

// Maps panel ids to constructors for createBatchToolParamWidget(). A panel id is not always the
// tool id: "watermark-image" opens an editor whose toolId() is "watermark". The lambdas must stay
// without captures to convert to the plain function pointer in BatchToolEditorEntry. The list is
// built on the first call and lives until the program ends, so the returned reference stays valid.
const QList<BatchToolEditorEntry>& watermarkEditors()
{
    static const QList<BatchToolEditorEntry> editors = {
        {QStringLiteral("watermark"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchWatermarkParamWidget(p); }},
        {QStringLiteral("watermark-image"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchImageWatermarkParamWidget(p); }},
        {QStringLiteral("remove-watermark"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchRemoveWatermarkParamWidget(p); }},
    };
    return editors;
}

} // namespace batchtoolparam
