/*
 * Keeps a preset list and a template text field in step. Choosing a preset writes its pattern into
 * the field through onPresetChanged(), while typing in the field moves the list to the custom
 * entry. Both directions rely on presets(), whose order matches the combo box rows, and on
 * kCustomPreset marking the row without a pattern.
 */
#include "doc-ui/widgets/namingtemplatewidget.h"

#include "doc-ui/widgets/appcombobox.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace {

// One row of the list: the translated name shown to the user and the pattern put into the text
// field. The custom row's pattern is empty and is not copied.
struct Preset {
    QString name;
    QString pattern;
};

// Built once per process, translated at first use; the last entry is the custom one.
const QList<Preset>& presets()
{
    // Combo box indexes are used directly as indexes into this list, so rows must not be sorted or
    // filtered separately. A translator installed after the first call does not change these
    // names.
    static const QList<Preset> list{
        {QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "日期_序号"), QStringLiteral("{date}_{seq}")},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "日期_时间"), QStringLiteral("{date}_{time}")},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "条码"), QStringLiteral("{barcode}")},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "条码_序号"), QStringLiteral("{barcode}_{seq}")},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "日期_条码_序号"), QStringLiteral("{date}_{barcode}_{seq}")},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "自定义…"), QString()},
    };
    return list;
}

// Index of the last entry in presets(). Adding or removing a preset before it means changing this
// number too.
constexpr int kCustomPreset = 5;

} // namespace

NamingTemplateWidget::NamingTemplateWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    presetCombo = new AppComboBox(this);
    presetCombo->setObjectName(QStringLiteral("namingTemplatePreset"));
    presetCombo->setFixedHeight(26);
    presetCombo->setMinimumWidth(100);
    presetCombo->setMaximumWidth(120);
    presetCombo->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "命名模板预设"));
    presetCombo->setStyleSheet(QStringLiteral(
        "QComboBox { font-size: 11px; border: 1px solid #e2e8f0; border-radius: 5px; padding: 0 6px; "
        "background: #f8fafc; color: #334155; }QComboBox:hover { border-color: #94a3b8; }"
        "QComboBox::drop-down { width: 18px; }"));
    // Adding the first item makes it current and emits currentIndexChanged. The connection is made
    // further down because templateEdit does not exist yet and onPresetChanged() would use it.
    for (const Preset& preset : presets()) {
        presetCombo->addItem(preset.name);
    }

    templateEdit = new QLineEdit(this);
    templateEdit->setObjectName(QStringLiteral("namingTemplateText"));
    templateEdit->setFixedHeight(26);
    templateEdit->setMinimumWidth(140);
    templateEdit->setMaximumWidth(200);
    templateEdit->setPlaceholderText(QStringLiteral("{date}_{seq}"));
    templateEdit->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/namingtemplatewidget", "文件命名模板\n可用变量：{date} {time} {seq} {barcode}"));
    templateEdit->setStyleSheet(QStringLiteral(
        "QLineEdit { font-size: 11px; border: 1px solid #e2e8f0; border-radius: 5px; padding: 0 6px; "
        "background: #f8fafc; color: #334155; }QLineEdit:focus { border-color: #3b82f6; }"));
    // Matches row 0, which the combo box has selected by now.
    templateEdit->setText(presets().first().pattern);

    layout->addWidget(presetCombo);
    layout->addWidget(templateEdit);

    // setText() in the slot does not emit textEdited, so choosing a preset does not bounce the
    // list back to the custom row.
    connect(presetCombo, &QComboBox::currentIndexChanged, this, &NamingTemplateWidget::onPresetChanged);
    // Typed text is the user's own template: mark it custom without replacing it.
    connect(templateEdit, &QLineEdit::textEdited, this, [this] {
        // Keeps this change of row from calling onPresetChanged() while the user is typing.
        const QSignalBlocker quiet(presetCombo);
        presetCombo->setCurrentIndex(kCustomPreset);
    });
}

void NamingTemplateWidget::onPresetChanged(int idx)
{
    // An index of -1 means no selection. For the custom row the current text stays as a starting
    // point: choosing row 3 and then row 5 leaves "{barcode}_{seq}" in the field.
    if (idx < 0 || idx >= presets().size() || idx == kCustomPreset) {
        return;
    }
    templateEdit->setText(presets().at(idx).pattern);
}
