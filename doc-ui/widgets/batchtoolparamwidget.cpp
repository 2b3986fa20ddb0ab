/*
 * Turns a panel id into a parameter editor and supplies the building blocks the editors are made
 * of. createBatchToolParamWidget() searches the editor families first, then the ids handled here,
 * and ends with a parameterless editor. The slider and crop margin builders set their range and
 * start value before connecting parametersChanged, so building an editor reports no edits. The
 * text watermark editor takes its presets from the list kept here, where a position in the list
 * doubles as the preset's id.
 */
#include "doc-ui/widgets/batchtoolparamwidget.h"

#include "doc-ui/widgets/batchtoolparam_parts.h"
#include "doc-imaging/tools/doc_color_presets.h"
#include "doc-ui/widgets/appcombobox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <cmath>

namespace {

constexpr auto kRowCaptionStyle = "font-size: 12px; color: #475569; font-weight: 500;";
constexpr auto kHintStyle = "font-size: 11px; color: #94A3B8;";

} // namespace

namespace batchtoolparam {

// The layout installs itself on the panel, and a widget takes just one layout, so call this once
// per panel. The panel owns the result.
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

// Each item shows its text and carries its value as item data. Editors read the value through
// currentData(), so the settings do not depend on the translated caption.
AppComboBox* choiceBox(QWidget* parent, const QList<std::pair<QString, QVariant>>& items, int current)
{
    auto* box = new AppComboBox(parent);
    for (const auto& [text, value] : items) {
        box->addItem(text, value);
    }
    box->setCurrentIndex(current);
    return box;
}

// Fires when the index changes, whether by the user or by code, and not when the same item is
// chosen again. Connect after filling the box, since adding the first item already moves the
// index.
void emitOnChoice(BatchToolParamWidget* panel, QComboBox* box)
{
    QObject::connect(box, &QComboBox::currentIndexChanged, panel, &BatchToolParamWidget::parametersChanged);
}

} // namespace batchtoolparam

using namespace batchtoolparam;

BatchToolParamWidget::BatchToolParamWidget(QWidget* parent)
    : QWidget(parent)
{
}

BatchToolParamWidget::~BatchToolParamWidget() = default;

// Does nothing by default, so a caller can pass the size to any editor without knowing its kind.
void BatchToolParamWidget::setSourceImageSize(const QSize&) {}

GenericNoParamWidget::GenericNoParamWidget(const QString& toolId, const QString& title, const QString& description,
                                           QWidget* parent)
    : BatchToolParamWidget(parent)
    , toolId_(toolId)
    , title_(title)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    // An empty description selects the general notice. The description goes into the label and is
    // not stored, unlike the id and title.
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

// The editor opens with horizontal joining and a gap of 0; the gap slider runs up to 40.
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
    // The slider comes already connected to parametersChanged, so unlike direction_ it needs no
    // further call.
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

// The first match wins, and family entries come before the ids below, so a family entry named
// "combine-pages" would hide the branch for it. The key is compared exactly as given and is not
// passed through canonicalBatchToolId().
BatchToolParamWidget* createBatchToolParamWidget(const QString& key, QWidget* parent)
{
    // The loop runs over pointers so that no list is copied; each accessor must return a list that
    // outlives the loop.
    for (const auto* family : {&batchtoolparam::adjustmentEditors(), &batchtoolparam::watermarkEditors(),
                               &batchtoolparam::pageEditors()}) {
        for (const auto& [name, make] : *family) {
            if (name == key) {
                return make(parent);
            }
        }
    }
    if (key == QLatin1String("combine-pages")) {
        return new BatchCombinePagesParamWidget(parent);
    }
    if (key == QLatin1String("document-unwarp")) {
        return new GenericNoParamWidget(
            key, QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "自动展平"),
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                        "自动识别当前页面：平整页面校正透视，弯曲页面自动展平。检测到多个页面时可选择保留或替换原图；边界不清晰或处理失败时保留完整原图。"),
            parent);
    }
    if (key == QLatin1String("batch-export-copy")) {
        // This panel reports "rename" as its tool id and not the key it was opened with.
        return new GenericNoParamWidget(
            QStringLiteral("rename"), QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "导出为"),
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget",
                                        "不对图像做额外处理。点击「保存」会覆盖原文件，点击「另存为」会按原格式生成一份副本。"),
            parent);
    }
    // An unknown key is handed on unchanged as the tool id. The empty description makes the
    // constructor show its general notice.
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
    // An id missing from the table comes back as it is. No alias leads to another alias, so a
    // second pass changes nothing: "batch-unified-size" gives "resize", which gives "resize"
    // again. Two ids share "remove-border", so the mapping cannot be reversed.
    return aliases.value(id, id);
}

const QList<WatermarkPreset>& watermarkPresets()
{
    // The lambda runs once, on the first call. The names and texts are translated then and keep
    // that language for the rest of the run, so the translators have to be installed before.
    static const QList<WatermarkPreset> presets = [] {
        const QString secret = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "保密");
        const QString topSecret = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "绝密");
        const QString noCopy = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "严禁复制");
        const QString internal = QCoreApplication::translate("Quillo::doc-ui/widgets/batchtoolparamwidget", "内部资料");
        const QString center = QStringLiteral("center");
        const QString diagonal = QStringLiteral("sparse-diagonal-repeat");
        // The values follow the field order of WatermarkPreset: name, text, layout, angle, font
        // size, opacity. The first row thus means size 120 and opacity 28. The last four rows
        // repeat the words of the first four in the diagonal layout. Positions are the button ids
        // of the editor, and row 0 is its default.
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
    // QButtonGroup::checkedId() is -1 when nothing is checked, and this test sends that case to
    // the fallback.
    if (index >= 0 && index < presets.size()) {
        return presets.at(index);
    }
    static const WatermarkPreset fallback = presets.first();
    return fallback;
}

QColor docHeadTargetColor(int id)
{
    // Black is fixed here and returns before the colour presets are read; green and red are taken
    // from those presets.
    if (id == 2) {
        return QColor(QStringLiteral("#222222"));
    }
    const QJsonObject& presets = doc::imaging::docColorPresets();
    return id == 1 ? doc::imaging::greenHeadTargetColor(presets) : doc::imaging::redHeadTargetColor(presets);
}

QWidget* makeLabeledRow(const QString& caption, QWidget* control)
{
    // The row starts without a parent, so the caller must add it to a layout, which then takes it
    // over. Adding the control below moves it into the row, whatever parent it was created with.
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

// Unlike makeAdjustSlider(), this does not connect parametersChanged; the editor using the box has
// to do so. The minimum of 1 rules out a size of zero.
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

// The caption and the unit label have fixed widths of 34, so the controls of stacked rows line up
// and the control takes the remaining width.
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
    // The range comes first because a new slider ends at 99: a start value of 100 would otherwise
    // be cut. The connection comes last so that setting the start value emits nothing.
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
    // The label is formatted from the value passed in, while the slider clamps it to the range.
    // The value must therefore lie within the range, or the two differ until the first move.
    auto* label = new QLabel(text(value), row);
    layout->addWidget(*slider, 1);
    layout->addWidget(label);
    // The formatter is captured by copy, because the reference may point to a temporary that is
    // gone once this function returns. With the label as context, the connection ends when the
    // label is destroyed.
    QObject::connect(*slider, &QSlider::valueChanged, label, [label, text](int v) { label->setText(text(v)); });
    return row;
}

// Adds its own row to the layout, so the caller must not add the returned box again; it is
// returned for reading the value. The start value is the spin box's default of 0.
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
