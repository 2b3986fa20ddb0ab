// Editors of the page tools: borders, edges, deskew, unified size, blank pages,
// round corners, hole filling and renaming.
#include "doc-ui/widgets/batchtoolparam_parts.h"

#include "doc-ui/widgets/appcombobox.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

using namespace batchtoolparam;

namespace {

// The three border editors run one engine with different settings.
class BatchRemoveBorderParamWidget : public BatchToolParamWidget
{
public:
    // Each control is created and placed once in the constructor, so parameters() can read it at
    // any later time without a null check. The label texts are translated here and then fixed,
    // whereas title() translates again on every call.
    explicit BatchRemoveBorderParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // The slider holds whole steps from 1 to 100 and starts at 50. parameters() turns these
        // into tenths, so a change to this range also changes the span of values that is reported.
        sensitivity_ = makeAdjustSlider(this, 1, 100, 50);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "检测灵敏度"), sensitivity_));
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "灵敏度越高，越多的深色边缘会被当作黑边去除。"),
                                    this));
        // The stretch takes up the spare space, which keeps the rows packed together. It has to
        // stay last, because a row added after it would be pushed to the far end of the panel.
        layout->addStretch(0);
    }
    // Two other editors below return this same id, so it can't tell the panels apart. They differ
    // in the keys they put into parameters() and in their key in pageEditors().
    QString toolId() const override { return QStringLiteral("remove-border"); }
    QVariantMap parameters() const override
    {
        // Dividing by 10.0 rather than 10 keeps the fraction: slider 1 gives 0.1, 50 gives 5.0 and
        // 100 gives 10.0. Integer division would turn the steps 1 to 9 into 0. This panel sends no
        // fillWhite or bindingEdge key.
        return {{QStringLiteral("sensitivity"), sensitivity_->value() / 10.0}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 去除黑边");
    }

private:
    QSlider* sensitivity_ = nullptr;
};

// Variant of the border tool that adds a choice of how the removed edge is filled. It reports the
// same sensitivity scale as the plain border panel, plus a fillWhite flag taken from the combo
// box.
class BatchCropProfessionalParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchCropProfessionalParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // The second value of each pair is the item data that parameters() reports: false repairs
        // the edge in the paper colour, true paints it white. The visible text can be reworded or
        // translated without changing the result.
        fill_ = choiceBox(this, {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                              "修复为纸色（inpaint）"),
                                  false},
                                 {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "直接填白"),
                                  true}});
        // By this point choiceBox has returned a filled list, so filling it isn't reported as a
        // change by this hook.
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
        // The flag comes from the item data, not from the row index or the label, so the entries
        // can be reordered freely. With the slider at 55 and the white entry chosen, the map holds
        // sensitivity 5.5 and fillWhite true.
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

// Variant of the border tool for bound books. It is the only panel here that reports bindingEdge,
// and it offers no fill choice because that value is fixed in parameters().
class BatchBookEdgeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchBookEdgeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // The item data are the untranslated words left, right and top, which go out as the
        // bindingEdge value. They must stay the same in every language, while the labels beside
        // them are translated. There is no entry for the bottom edge.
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
        // fillWhite is sent as a constant false, the same value the professional crop panel sends
        // for its paper-colour repair. QVariantMap orders its entries by key, so the order of
        // these pairs has no effect, but the spelling of the keys does.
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

// Settings for straightening pages: a limit on the angle, and a confidence threshold below which,
// as the hint tells the user, a page is left as it is.
class BatchDeskewParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchDeskewParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // Each entry stores the positive half of its range in whole degrees, so ±10° is stored as
        // 10. The trailing 1 is the zero-based position of that entry, whose label marks it as the
        // default; inserting a row before it means changing this number too.
        range_ = choiceBox(this,
                           {{QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "±5°（微调）"), 5},
                            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "±10°（默认）"), 10},
                            {QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "±15°（大倾斜）"),
                             15}},
                           1);
        emitOnChoice(this, range_);
        // The slider counts hundredths, so its span of 0 to 90 is reported as 0.0 to 0.9 and the
        // initial 3 as 0.03. A threshold above 0.9 can't be chosen.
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
        // The angle is stored as an int and converted to double here, so the choice 10 is reported
        // as 10.0. Confidence uses a divisor of 100, unlike the divisor of 10 used for sensitivity
        // in the border panels.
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

// Settings for bringing pages to one pixel size. The size comes either from a preset, stored as
// item data in the combo box, or from two spin boxes that count only while the custom entry is
// selected.
class BatchUnifiedSizeParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchUnifiedSizeParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        target_ = new AppComboBox(this);
        // QT_TRANSLATE_NOOP marks a label for the translation tools but leaves it a plain literal;
        // the lookup happens in the loop below. Each size is written both in the label and in the
        // numbers, so change them together. The custom row uses 0×0 as its marker, and no preset
        // may have that size.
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
            // The context string must match the one in the table's QT_TRANSLATE_NOOP entries, or
            // the lookup finds no translation and the source text is shown. The QSize stored with
            // the item is what parameters() later reads.
            target_->addItem(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", size.label),
                             QSize(size.width, size.height));
        }
        width_ = new QSpinBox(this);
        height_ = new QSpinBox(this);
        // Both boxes must exist before this loop, since the pairs copy the pointers. The seeds
        // 2480 and 3508 equal the A4 portrait preset, and they are what the user first sees on
        // switching to the custom entry.
        for (auto [box, value] : {std::pair{width_, 2480}, std::pair{height_, 3508}}) {
            // The range has to come before the value: a new QSpinBox stops at 99, so setting 2480
            // first would leave 99 in the box. Custom sides are held between 100 and 20000 pixels,
            // which also keeps them from forming the 0×0 marker.
            box->setRange(100, 20000);
            box->setButtonSymbols(QAbstractSpinBox::NoButtons);
            box->setValue(value);
            // The first preset is selected at the start, so typing is off until the handler below
            // sees the custom entry.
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
            // isNull() is true only when both sides are 0, which fits the custom row alone. A
            // default-constructed QSize is -1×-1 and doesn't count as null, so it could not serve
            // as the marker. The handler leaves the spin box values untouched, so a typed size
            // survives a visit to a preset.
            const bool custom = target_->currentData().toSize().isNull();
            width_->setEnabled(custom);
            height_->setEnabled(custom);
            emit parametersChanged();
        });
        // This links signal to signal: Qt drops the int that valueChanged carries, as
        // parametersChanged takes no argument. It is made after the seeds are set, so they aren't
        // reported as edits.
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
        // For A5 portrait the stored size is 1748×2480, so that is reported even though the
        // disabled boxes may still show 2480×3508. The custom entry yields 0×0, which is null, and
        // the box values are used instead. This test must agree with the one in the combo box
        // handler.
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
    // Carries a QSize per entry, with 0×0 standing for the custom size.
    QComboBox* target_ = nullptr;
    // Parented to the panel, which deletes both boxes, so these pointers don't own them.
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    // Item data is fit, fill or stretch. By their labels, fit keeps the proportions and leaves
    // margins, fill keeps them and crops, and stretch forces the page to the full size.
    QComboBox* scale_ = nullptr;
};

// Settings for finding blank pages: one signed strength, where the hint says that moving right
// makes a page more likely to count as blank and moving left is more cautious.
class BatchBlankDetectParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchBlankDetectParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // The helper returns the whole row and hands the slider back through &strength_, so this
        // call must come before any use of strength_. The lambda turns a value into plain text, so
        // 12 reads as 12, without a plus sign.
        QWidget* row = makeSliderValueRow(this, -50, 50, 0, &strength_, [](int v) { return QString::number(v); });
        // Page Up, Page Down and a click in the groove move by 10, so five such steps go from the
        // neutral 0 to either end.
        strength_->setPageStep(10);
        layout->addWidget(makeLabeledRow(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "删除力度"), row));
        layout->addWidget(hintLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                                                "向右更容易判为空白页，向左更保守。"),
                                    this));
        layout->addStretch(0);
    }
    QString toolId() const override { return QStringLiteral("blank-detect"); }
    // The value goes out as the signed integer from -50 to 50, with no scaling, unlike the
    // sensitivity and confidence sliders.
    QVariantMap parameters() const override { return {{QStringLiteral("strength"), strength_->value()}}; }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "检测空白页");
    }

private:
    QSlider* strength_ = nullptr;
};

// A single radius in pixels for the round-corner tool. The smallest choice is 6, so the panel
// can't report zero or a negative radius.
class BatchRoundCornerParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRoundCornerParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        radius_ = new QSpinBox(this);
        radius_->setRange(6, 1000);
        // The suffix is for display only; value() still returns the bare integer, so the default
        // is reported as 30.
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

// Smallest and largest hole radius in millimetres. One class serves two keys in pageEditors(),
// batch-hole-fill and hole-fill, so a change here shows up under both.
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
        // The key names carry the unit, and the values go out unscaled in millimetres as radii,
        // not diameters. The defaults are reported as 1.37 and 5.49.
        return {{QStringLiteral("holeMinRadiusMm"), minimum_->value()},
                {QStringLiteral("holeMaxRadiusMm"), maximum_->value()}};
    }
    QString title() const override
    {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "批量 · 孔洞填充");
    }

private:
    // Builds one of the two radius boxes so that both share the same limits, precision and signal
    // link. The box is parented to the panel, and the caller still has to put it into the layout.
    QDoubleSpinBox* radiusBox(double value)
    {
        auto* box = new QDoubleSpinBox(this);
        box->setRange(1.0, 100.0);
        box->setDecimals(2);
        box->setSingleStep(0.1);
        box->setSuffix(QStringLiteral(" mm"));
        // Without this, typing 5.49 would send valueChanged for intermediate values such as 5 and
        // 5.4. With tracking off, the signal waits until the user presses Enter, leaves the box or
        // uses a step.
        box->setKeyboardTracking(false);
        box->setValue(value);
        // Connected after the initial value is set, so seeding the box isn't reported as an edit.
        connect(box, &QDoubleSpinBox::valueChanged, this, &BatchToolParamWidget::parametersChanged);
        return box;
    }

    QDoubleSpinBox* minimum_ = nullptr;
    QDoubleSpinBox* maximum_ = nullptr;
};

// Settings for batch renaming: a name template with placeholders, the first sequence number and
// the padding width. The panel only collects these values; it neither expands the placeholders nor
// checks the template.
class BatchRenameParamWidget : public BatchToolParamWidget
{
public:
    explicit BatchRenameParamWidget(QWidget* parent)
        : BatchToolParamWidget(parent)
    {
        auto* layout = panelLayout(this, 8);
        // The braces are literal text here and reach the map unchanged. The hint at the end of the
        // panel lists the accepted variables, so keep it in step when placeholders are added or
        // renamed.
        template_ = new QLineEdit(QStringLiteral("{date}_{seq}"), this);
        start_ = new QSpinBox(this);
        // Zero is allowed as a start, so numbering can begin at 0 as well as at the default 1.
        start_->setRange(0, 99999);
        start_->setValue(1);
        pad_ = new QSpinBox(this);
        pad_->setRange(1, 8);
        pad_->setSuffix(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", " 位"));
        pad_->setValue(3);
        // textChanged fires on every keystroke and also when code sets the text, so listeners may
        // see half-typed templates.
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
        // The text is passed exactly as typed, with no trimming, and an emptied field gives an
        // empty string. An untouched panel reports {date}_{seq}, 1 and 3; the unit shown after the
        // padding number is a suffix and isn't part of the value.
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

namespace batchtoolparam {

// Lists the page tool editors as pairs of a key and a factory. No widget is created until a
// factory is called; each call then makes a new panel that belongs to the parent passed in.
const QList<BatchToolEditorEntry>& pageEditors()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid between calls. The key often differs from the panel's toolId():
    // batch-unified-size creates a panel whose id is resize, and batch-book-edge one whose id is
    // remove-border. The written return type makes every lambda yield the base pointer instead of
    // its own class.
    static const QList<BatchToolEditorEntry> editors = {
        {QStringLiteral("remove-border"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchRemoveBorderParamWidget(p); }},
        {QStringLiteral("deskew"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchDeskewParamWidget(p); }},
        {QStringLiteral("batch-crop-professional"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchCropProfessionalParamWidget(p); }},
        {QStringLiteral("batch-unified-size"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchUnifiedSizeParamWidget(p); }},
        {QStringLiteral("batch-blank-detect"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchBlankDetectParamWidget(p); }},
        {QStringLiteral("round-corner"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchRoundCornerParamWidget(p); }},
        {QStringLiteral("batch-hole-fill"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchHoleFillParamWidget(p); }},
        {QStringLiteral("hole-fill"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchHoleFillParamWidget(p); }},
        {QStringLiteral("batch-rename"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchRenameParamWidget(p); }},
        {QStringLiteral("batch-book-edge"), [](QWidget* p) -> BatchToolParamWidget* { return new BatchBookEdgeParamWidget(p); }},
    };
    return editors;
}

} // namespace batchtoolparam
