// Editors of the image adjustments: rotation, crop, colour, text weight, colour mode,
// document enhancement, resize and document heads.
#include "doc-ui/widgets/batchtoolparam_parts.h"

#include "doc-imaging/tools/doc_color_presets.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/rotateparampanel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRectF>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace batchtoolparam;

namespace {

// The 1px border is there, transparent, even in the plain state, so hovering or checking an option
// only recolours it and does not shift its text. The checked rule comes after the hover rule: both
// have equal weight and the later one wins, so a checked option keeps its blue look under the
// mouse. Keep the text plain ASCII, since it is read with QString::fromLatin1().
constexpr auto kColorModeOptionStyle =
    "QRadioButton { spacing:8px; padding:4px 8px; border:1px solid transparent;border-radius:6px; color:#334155; "
    "font-size:13px; }QRadioButton:hover { background:#F8FAFC; border-color:#E2E8F0; }QRadioButton:checked { "
    "background:#EFF6FF; border-color:#BFDBFE; color:#1D4ED8; font-weight:600; }";

// An adapter that puts RotateParamPanel behind the BatchToolParamWidget interface. It holds no
// rotation values of its own: the tool id and the parameters are asked of the panel at each call,
// so they follow the panel's present state.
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
        // Signal connected to signal: a change in the panel is re-emitted as this editor's own, so
        // whoever listens to the base class needs no knowledge of the panel.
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

// Takes four margins in whole percent of the page and turns them into one crop rectangle in
// fractions of the page. Because it is relative, the same setting fits pages of different pixel
// sizes.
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
            // With the left margin at 30 the right one may go up to 69, so the two never add up to
            // more than 99. The limits work both ways, and therefore raising one margin stops at
            // its own limit instead of pushing the opposite one down. The box being limited is
            // also the context object, so the connection ends when that box is destroyed.
            connect(a, &QSpinBox::valueChanged, b, [b](int v) { b->setMaximum(99 - v); });
            connect(b, &QSpinBox::valueChanged, a, [a](int v) { a->setMaximum(99 - v); });
        };
        // Only opposite edges are paired, as left and right share the width while top and bottom
        // share the height. The two pairs do not affect each other.
        pair(left_, right_);
        pair(top_, bottom_);
        layout->addWidget(hintLabel(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "按页面百分比从四边裁去。"), this));
        // The trailing stretch takes up spare height, so the rows stay together at the top when
        // the panel is taller than its content.
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("crop"); }
    QVariantMap parameters() const override
    {
        // Held as double so that the divisions below give fractions; with int operands 10 / 100
        // would be 0.
        const double l = left_->value();
        const double r = right_->value();
        const double t = top_->value();
        const double b = bottom_->value();
        // The rectangle is x, y, width, height, not two corners. Margins of left 10, right 20, top
        // 5 and bottom 5 give (0.10, 0.05, 0.70, 0.90). The limits set up in the constructor keep
        // width and height at 0.01 or more.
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

// Four sliders whose positions go out unscaled as integers. Contrast and sharpness take their
// range and default from the shared colour presets, whereas clarity and saturation have a fixed
// range of -100 to 100 around a neutral start of 0.
class BatchColorAdjustParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchColorAdjustParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        const QJsonObject& presets = doc::imaging::docColorPresets();
        // Range and default come from the preset data, so a change there moves these sliders
        // without an edit here. Code that interprets the values must use the same scale, because
        // parameters() does not normalise them.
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

// One slider for stroke thickness, with its range and default from the same presets as the colour
// sliders. The hint tells the user that right thickens and left thins, so the preset's minimum
// must stay on the thinning side.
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
    // The raw slider position is sent under "factor"; no conversion to a ratio happens here.
    QVariantMap parameters() const override { return {{QStringLiteral("factor"), factor_->value()}}; }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 文字粗细");
    }

private:
    QSlider* factor_ = nullptr;
};

// A single choice among colour modes. The id given to each button is itself the value sent as
// "mode", so the ids are part of the contract with the code that reads the parameters, while
// captions and their order can change freely.
class BatchColorModeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchColorModeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // The options share one container so that the whole column can be handed to
        // makeLabeledRow() as a single widget.
        auto* container = new QWidget(this);
        auto* options = new QVBoxLayout(container);
        options->setContentsMargins(0, 0, 0, 0);
        options->setSpacing(2);
        group_ = new QButtonGroup(this);
        // With exclusivity on, the user cannot uncheck the last option. Together with the default
        // checked below, this means checkedId() gives a real mode and not -1.
        group_->setExclusive(true);
        const auto addColorModeOption = [&](const QString& caption, int id) {
            auto* button = new QRadioButton(caption, container);
            // Named by id, for example ColorModeOption_10, so a button can be found whatever
            // language its caption is in.
            button->setObjectName(QStringLiteral("ColorModeOption_%1").arg(id));
            button->setMinimumHeight(30);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QString::fromLatin1(kColorModeOptionStyle));
            // The id must be passed explicitly. Without it QButtonGroup hands out negative ids of
            // its own, and those would end up in parameters() as the mode.
            group_->addButton(button, id);
            options->addWidget(button);
        };
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "彩色（原始）"), 0);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "灰度模式"), 1);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "纯黑白"), 2);
        // Id 10 stands between 2 and 3 because ids are values, not positions. Move the line to
        // reorder the list, but do not renumber it.
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "自动优化"), 10);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "智能增强"), 3);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "公文模式（红头）"),
                           4);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "白纸印章"), 5);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "证件底纹"), 6);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "彩色增强"), 7);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "古籍模式"), 8);
        addColorModeOption(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "无优化"), 9);
        // Checked by id, not by position, and before the signal is connected, so building the
        // editor does not announce a parameter change.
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

// Collects the document enhancement settings from two choice boxes, a slider and a check box. In
// the choice boxes the translated caption is only for display; the data attached to each entry is
// what parameters() sends.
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
        // The attached values run 1, 0, 2 in display order, so the index of an entry is not its
        // level: the first entry has index 0 but stands for level 1. Read currentData(), as
        // parameters() does, and not currentIndex().
        despeckle_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "轻度"), 1},
                                      {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "关闭"), 0},
                                      {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "较强"), 2}});
        preserveColor_ = new QCheckBox(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "保留其它彩色内容"), this);
        emitOnChoice(this, mode_);
        emitOnChoice(this, despeckle_);
        // The checked state that toggled() carries is dropped, since parametersChanged() has no
        // arguments. Listeners fetch the new state through parameters().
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
        // "removeBorder" is sent as a constant false because this editor has no control for it;
        // the other four entries mirror the widgets.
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

// Edits a target size in pixels and keeps the two sides in the source's proportions while the lock
// is on. Each box may set the other, so syncing_ marks changes made by the code and stops them
// from bouncing back. The proportions are taken from source_, never from the boxes, so rounding
// does not build up over many edits.
class BatchResizeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchResizeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        width_ = makePixelSpinBox(this);
        height_ = makePixelSpinBox(this);
        // Filled before the signals are connected, so the starting size triggers neither
        // onEdited() nor parametersChanged().
        width_->setValue(source_.width());
        height_->setValue(source_.height());
        lock_ = new QCheckBox(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "锁定纵横比"), this);
        lock_->setChecked(true);
        quality_ = makeAdjustSlider(this, 1, 100, 72);
        preview_ = new QLabel(this);
        preview_->setStyleSheet(QStringLiteral("font-size: 12px; color: #334155;"));
        // Needs both boxes and the label to exist already, since it reads the former and writes
        // the latter.
        updateSizePreview();
        // The box that changed goes first and the one to adjust second; onEdited() and follow()
        // rely on that order.
        connect(width_, &QSpinBox::valueChanged, this, [this] { onEdited(width_, height_); });
        connect(height_, &QSpinBox::valueChanged, this, [this] { onEdited(height_, width_); });
        connect(lock_, &QCheckBox::toggled, this, [this](bool on) {
            // Switching the lock on restores the proportions at once, and the width wins: with a
            // 2480 × 3508 source and boxes at 1240 × 500, the height becomes 1754. Switching it
            // off leaves both values alone, but the signal is still needed because scaleMode
            // changes.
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
        // The lower bound of 1 guarantees a usable size whatever range the boxes have. The lock
        // also decides scaleMode: "fit" when on, "stretch" when off, so it matters beyond the
        // editing of the two boxes.
        return {{QStringLiteral("width"), std::max(1, width_->value())},
                {QStringLiteral("height"), std::max(1, height_->value())},
                {QStringLiteral("scaleMode"), lock_->isChecked() ? QStringLiteral("fit") : QStringLiteral("stretch")},
                {QStringLiteral("quality"), quality_->value()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 尺寸调整");
    }
    // Adopts the size of a new source and resets both boxes to it, replacing what the user had
    // entered there. It emits no parametersChanged(), so a caller that needs the resulting values
    // has to read parameters() afterwards.
    void setSourceImageSize(const QSize& size) override
    {
        // A size that is unset or has a side of zero or less is ignored, and the former source
        // stays in force. This keeps follow() from working with meaningless proportions.
        if (!size.isValid() || size.isEmpty()) {
            return;
        }
        source_ = size;
        // Blocking the boxes keeps onEdited() from running in between, when the width is already
        // new and the height still old. The earlier blocking state is remembered and put back at
        // the end, so a block set by someone else survives this call.
        const bool widthBlocked = width_->blockSignals(true);
        const bool heightBlocked = height_->blockSignals(true);
        syncing_ = true;
        width_->setValue(size.width());
        height_->setValue(size.height());
        syncing_ = false;
        // The handlers that normally refresh the label are blocked here, so it has to be refreshed
        // by hand.
        updateSizePreview();
        width_->blockSignals(widthBlocked);
        height_->blockSignals(heightBlocked);
    }

private:
    // Sets `other` from `edited` in the source's proportions.
    void follow(QSpinBox* edited, QSpinBox* other)
    {
        // The pointer tells which side was edited, and so which way the ratio runs. Calls must
        // pass width_ and height_ themselves, in either order.
        const bool fromWidth = edited == width_;
        const double otherSource = fromWidth ? source_.height() : source_.width();
        // Being a double, this carries the whole calculation below into floating point, so the
        // product cannot overflow an int. The minimum of 1 rules out a division by zero.
        const double editedSource = std::max(1, fromWidth ? source_.width() : source_.height());
        // setValue() emits valueChanged at once, which enters onEdited() for the other box.
        // Without the flag that call would compute back and could alter the number being typed:
        // for a 2480 × 3508 source, height 1002 gives width 708, and 708 gives back height 1001.
        syncing_ = true;
        // Width 1240 of a 2480 × 3508 source gives 3508 * 1240 / 2480 = 1754. On very flat sources
        // the result can round to 0, as with 1000 × 10 and width 20 (0.2), hence the minimum of 1.
        // setValue() also clamps to the box's range, and at that limit the proportions no longer
        // hold exactly.
        other->setValue(std::max(1, static_cast<int>(std::lround(otherSource * edited->value() / editedSource))));
        syncing_ = false;
        updateSizePreview();
    }
    // Runs for edits by the user and, nested inside follow(), for the box that the code adjusts.
    // The nested run skips both the adjustment and the label, which follow() refreshes itself once
    // the value is set.
    void onEdited(QSpinBox* edited, QSpinBox* other)
    {
        if (lock_->isChecked() && !syncing_) {
            follow(edited, other);
        }
        if (!syncing_) {
            updateSizePreview();
        }
        // Emitted in the nested run too, so one locked edit that moves both boxes signals twice.
        // Both boxes already hold their new values each time, so a listener does not see a
        // half-adjusted size.
        emit parametersChanged();
    }
    // Shows source and target side by side, such as "2480 × 3508  →  1240 × 1754". The target is
    // read back from the boxes, so it reflects any clamping they applied.
    void updateSizePreview()
    {
        preview_->setText(QStringLiteral("%1 × %2  →  %3 × %4")
                              .arg(source_.width())
                              .arg(source_.height())
                              .arg(width_->value())
                              .arg(height_->value()));
    }

    // Stands in as the source until setSourceImageSize() supplies a real one, so that the ratio is
    // defined from the start.
    QSize source_{2480, 3508};
    // True only while follow() or setSourceImageSize() is setting the boxes.
    bool syncing_ = false;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QSlider* quality_ = nullptr;
    QLabel* preview_ = nullptr;
};

// Builds one row of radio button, colour swatch and colour name. The name serves both as the style
// sheet's background and as the visible text, so it must be in a form that style sheets accept,
// such as #RRGGBB. The parent owns the row, and the row owns its parts.
QWidget* makeHeadColorOption(int id, const QString& colorName, QButtonGroup* group, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    auto* radio = new QRadioButton(row);
    radio->setCursor(Qt::PointingHandCursor);
    radio->setStyleSheet(QStringLiteral("QRadioButton::indicator{width:15px;height:15px;}"));
    // Each radio button has its own row as parent, and Qt's automatic exclusivity works only among
    // siblings. The shared group is what makes the rows exclude one another.
    group->addButton(radio, id);
    auto* swatch = new QLabel(row);
    swatch->setFixedSize(28, 28);
    swatch->setStyleSheet(QStringLiteral("background:%1;border:1px solid #334155;border-radius:2px;").arg(colorName));
    auto* name = new QLabel(colorName, row);
    name->setStyleSheet(QStringLiteral("font-size:14px;color:#0F172A;font-weight:600;"));
    layout->addWidget(radio);
    layout->addWidget(swatch);
    // The name takes the spare width, which keeps the radio button and the swatch at the left
    // edge.
    layout->addWidget(name, 1);
    return row;
}

// Picks the colour that document heads are changed to. Unlike the other fixed editors here, the
// choice decides the tool id as well as the parameters, so a caller has to read both after a
// change and must not keep an earlier id.
class BatchDocHeadParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchDocHeadParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        group_ = new QButtonGroup(this);
        // The ids 0 to 2 link three places: the colour from docHeadTargetColor(), the row built
        // here and the switch in toolId(). A further colour needs all of them extended, or it
        // would fall into the red default.
        for (int id = 0; id < 3; ++id) {
            layout->addWidget(makeHeadColorOption(id, docHeadTargetColor(id).name().toUpper(), group_, this));
        }
        group_->button(0)->setChecked(true);
        // idClicked reports clicks by the user, not checks made by code, so the default set above
        // stays silent. Clicking the option that is already chosen signals again with unchanged
        // values.
        connect(group_, &QButtonGroup::idClicked, this, &BatchToolParamWidget::parametersChanged);
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "将红头、绿头文字统一为所选颜色。"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override
    {
        // Id 0 has no case of its own: it shares the default with -1, which checkedId() returns
        // when nothing is checked.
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
        // The colour travels as a typed value and not as its name, so the receiver has to unpack
        // the same type from the variant.
        return {{QStringLiteral("target"), QVariant::fromValue(docHeadTargetColor(group_->checkedId()))}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 红/绿头文件");
    }

private:
    QButtonGroup* group_ = nullptr;
};

} // namespace

namespace batchtoolparam {

// The only way to reach these editors from outside, since their classes live in an unnamed
// namespace. Each entry pairs a panel id with a factory; the panel id differs from the tool id, as
// "crop-panel" creates the editor whose toolId() is "crop". The new editor belongs to the widget
// passed in, or to the caller if that is null.
const QList<BatchToolEditorEntry>& adjustmentEditors()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. No editor is created until a factory is called.
    static const QList<BatchToolEditorEntry> editors = {
        {QStringLiteral("rotate-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchRotateParamWidget(p); }},
        {QStringLiteral("crop-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new CropParamWidget(p); }},
        {QStringLiteral("color-adjust-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchColorAdjustParamWidget(p); }},
        {QStringLiteral("text-weight-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchTextWeightParamWidget(p); }},
        {QStringLiteral("color-mode-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchColorModeParamWidget(p); }},
        {QStringLiteral("document-enhance-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchDocumentEnhanceParamWidget(p); }},
        {QStringLiteral("resize-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchResizeParamWidget(p); }},
        {QStringLiteral("doc-head-panel"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchDocHeadParamWidget(p); }},
    };
    return editors;
}

} // namespace batchtoolparam
