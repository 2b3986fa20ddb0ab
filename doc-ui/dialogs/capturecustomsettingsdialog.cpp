/*
 * Builds the settings dialog for one processing item of a capture, along with the row builders it
 * uses. The controls are bound straight to fields of a settings record: each starts from the
 * field's value and writes back as soon as the user changes it, so there is no collecting step at
 * the end. Items 0 to 5 come from a template that also serves the scanner's record, while page
 * turning and barcode recognition are built in the dialog's constructor. Because the controls hold
 * references, the record must stay alive and in place for as long as they can emit signals.
 */
#include "doc-ui/dialogs/capturecustomsettingsdialog.h"

#include "doc-app/capture/capture_types.h"
#include "doc-integration/scanner/scanner_types.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/appinputs.h"
#include "doc-ui/widgets/colorpickerpopup.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The literals must stay in step with the item numbers that addCustomProcessingRows() and the
// dialog's constructor test. An unknown number still gets a general title.
QString titleOf(int item)
{
    switch (item) {
    case 0:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "旋转设置");
    case 1:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "孔洞填充设置");
    case 2:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "删除空白页设置");
    case 3:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "统一规格设置");
    case 4:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "红/绿头文件设置");
    case 5:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "专业裁剪设置");
    case 6:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "翻页自动扫描设置");
    case 7:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "二维码/条码识别设置");
    default:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "处理设置");
    }
}

// A choice list whose rows carry their values; it opens on the row holding
// `current` (the first when none does) and reports only the user's choices.
template <typename Value, typename Apply>
AppComboBox* choiceBox(QWidget* parent, const QList<std::pair<QString, Value>>& options, const Value& current,
                       Apply apply)
{
    auto* combo = new AppComboBox(parent);
    for (const auto& [label, value] : options) {
        combo->addItem(label, QVariant::fromValue(value));
    }
    // findData() gives -1 when no row holds the value, and max() turns that into row 0. The field
    // itself is not touched: a stored DPI of 400 in a list starting at 72 shows 72 but remains 400
    // until the user picks another row.
    const int row = combo->findData(QVariant::fromValue(current));
    combo->setCurrentIndex(std::max(row, 0));
    // Connected only after the starting row is set, so that opening the list does not call apply.
    // The combo is also the context object, which ends the connection together with it.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo, apply](int index) { apply(combo->itemData(index).template value<Value>()); });
    return combo;
}

// The returned function keeps a reference to the field, not a copy, so it may not outlive the
// record that holds the field.
std::function<void(int)> setter(int& field)
{
    return [&field](int value) { field = value; };
}

// Maps the stored pair back to a row of the rotation list. Automatic rotation wins over any stored
// angle, both signs of 180 share one row, and an angle without its own row, such as 45, becomes
// "custom".
QString rotationChoiceOf(bool autoRotate, int degrees)
{
    if (autoRotate) {
        return QStringLiteral("auto");
    }
    switch (degrees) {
    case 90:
        return QStringLiteral("right90");
    case -90:
        return QStringLiteral("left90");
    case 180:
    case -180:
        return QStringLiteral("180");
    case 0:
        return QStringLiteral("none");
    default:
        return QStringLiteral("custom");
    }
}

QString blankStrengthText(int value)
{
    // The middle band runs from -15 to 15. A value of 20 reads "+20 · 清理优先" and -16 reads "-16 ·
    // 保留优先"; the plus sign is added by hand because QString::number() writes only the minus.
    const QString leaning = value <= -16 ? QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "保留优先")
                            : value >= 16 ? QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "清理优先")
                                          : QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "平衡");
    const QString number = value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
    return QStringLiteral("%1 · %2").arg(number, leaning);
}

QString sensitivityText(int value)
{
    // The bands are chosen from the same number that is displayed, so text and figure cannot
    // disagree: 34 reads as 稳妥, 35 to 69 as 平衡, and 70 upwards as 灵敏.
    const int shown = clampPercent(value);
    const QString leaning = shown < 35   ? QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "稳妥")
                            : shown < 70 ? QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "平衡")
                                         : QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "灵敏");
    return QStringLiteral("%1 · %2").arg(shown).arg(leaning);
}

// A slider with its reading beside it, as the strength rows show them.
std::pair<QWidget*, QSlider*> sliderRow(QWidget* parent, int minimum, int maximum, QLabel* reading, int readingWidth)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    reading->setParent(row);
    // The fixed minimum keeps the slider from changing length while the reading switches between
    // short and long texts.
    reading->setMinimumWidth(readingWidth);
    reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(slider, 1);
    layout->addWidget(reading);
    // The caller needs both: the row goes into the form, and the slider is for setting the value
    // and connecting.
    return {row, slider};
}

// The swatch and the colour's name, so the button reads like the value it holds.
void paintCanvasColourButton(QPushButton* button, const QColor& chosen)
{
    // An invalid colour is displayed as white only; the caller's record is not changed by this.
    const QColor colour = chosen.isValid() ? chosen : QColor(Qt::white);
    QPixmap swatch(22, 22);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(203, 213, 225), 1));
    painter.setBrush(colour);
    // The half-pixel inset keeps the one pixel wide border, which is centred on the edge, inside
    // the 22 pixel pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 20.5, 20.5), 5, 5);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    button->setIcon(QIcon(swatch));
    button->setIconSize(QSize(22, 22));
    button->setText(colour.name(QColor::HexRgb).toUpper());
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background:#F8FAFC;border:1px solid #CBD5E1;border-radius:7px;padding:0 12px;text-align:left;"
        "color:#0F172A;font-size:13px;}QPushButton:hover{background:#FFFFFF;border-color:#93C5FD;}"));
}

} // namespace

// Like choiceBox() for plain integers, but without a connection: the caller reads the current data
// itself. A value that no row holds selects the first row.
AppComboBox* processingComboBox(QWidget* parent, const QList<std::pair<QString, int>>& entries, int value)
{
    auto* combo = new AppComboBox(parent);
    for (const auto& [text, data] : entries) {
        combo->addItem(text, data);
    }
    combo->setCurrentIndex(std::max(0, combo->findData(value)));
    return combo;
}

AppSpinBox* processingSpinBox(QWidget* parent, int minimum, int maximum, const QString& suffix, int value)
{
    auto* spin = new AppSpinBox(parent);
    // The range has to come before the value. QSpinBox starts with 0 to 99, so a value of 160 set
    // first would be cut to 99, and a negative angle to 0.
    spin->setRange(minimum, maximum);
    spin->setSuffix(suffix);
    spin->setValue(value);
    return spin;
}

AppSpinBox* processingNumberBox(QWidget* parent, int minimum, int maximum, const QString& suffix, int& field)
{
    auto* spin = processingSpinBox(parent, minimum, maximum, suffix, field);
    // The box already holds its value when this is connected, so a stored number outside the range
    // is shown clamped but not written back: a hole diameter of 2 shows as 3 and remains 2 until
    // the user edits it.
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [&field](int value) { field = value; });
    return spin;
}

QCheckBox* processingSwitchBox(QWidget* parent, const QString& text, bool& field)
{
    auto* check = new QCheckBox(text, parent);
    // Set before connecting, so the starting state does not count as a change by the user.
    check->setChecked(field);
    QObject::connect(check, &QCheckBox::toggled, check, [&field](bool on) { field = on; });
    return check;
}

// The form is created without a parent; the caller has to add it to a layout, which then takes
// ownership.
QFormLayout* makeProcessingForm()
{
    auto* form = new QFormLayout();
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(14);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

// Adds the rows of one item to the form and binds them to the record; a number outside 0 to 5 adds
// nothing. The branches are ordinary ifs, so a Record type must have the fields of every item, not
// just of those it uses. The style is only read during the call, which allows the caller to pass a
// temporary.
template <typename Record>
void addCustomProcessingRows(int item, Record& s, QFormLayout* form, AppSettingsDialog* dialog,
                             const CustomProcessingRowStyle& style)
{
    QWidget* content = dialog->contentWidget();
    // Returns the widget so that it can be named and added to the form in one expression.
    const auto named = [&style](QWidget* widget, const char* role) {
        widget->setObjectName(style.namePrefix + QLatin1String(role));
        return widget;
    };
    if (item == 0) {
        // Created before the mode list, although its row comes second, because applyChoice needs
        // the box to enable or disable it.
        auto* angle = processingNumberBox(content, -180, 180, QStringLiteral("°"), s.rotationDegrees);
        named(angle, "RotationAngle");
        // The angle box keeps showing its own value; only a change in it writes the angle.
        const auto applyChoice = [&s, angle](const QString& choice) {
            s.autoRotate = choice == QLatin1String("auto");
            if (choice == QLatin1String("left90")) {
                s.rotationDegrees = -90;
            } else if (choice == QLatin1String("right90")) {
                s.rotationDegrees = 90;
            } else if (choice == QLatin1String("180")) {
                s.rotationDegrees = 180;
            } else if (choice != QLatin1String("custom")) {
                // Reached for "auto" and "none", which both store an angle of 0. "custom" is left
                // out of the chain, so it keeps the angle that is already stored.
                s.rotationDegrees = 0;
            }
            angle->setEnabled(choice == QLatin1String("custom"));
        };
        auto* mode = choiceBox<QString>(content,
                                        {{QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "自动识别方向"), QStringLiteral("auto")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "不额外旋转"), QStringLiteral("none")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "左转 90°"), QStringLiteral("left90")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "右转 90°"), QStringLiteral("right90")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "旋转 180°"), QStringLiteral("180")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "任意角度"), QStringLiteral("custom")}},
                                        rotationChoiceOf(s.autoRotate, s.rotationDegrees), applyChoice);
        named(mode, "RotationMode");
        // The list does not report its starting row, so the choice is applied once by hand to set
        // the enabled state of the angle box. This also normalises the record on opening: -180
        // becomes 180, and automatic rotation stored with 90 degrees becomes automatic with 0.
        applyChoice(mode->currentData().toString());
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "旋转方式"), mode);
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "任意角度"), angle);
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "水平翻转"), s.flipHorizontal));
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "垂直翻转"), s.flipVertical));
    } else if (item == 1) {
        // The two diameters are not checked against each other.
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "最小孔径"), named(processingNumberBox(content, 3, 80, QStringLiteral(" px"), s.holeMinDiameter), "HoleMinDiameter"));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "最大孔径"), named(processingNumberBox(content, 8, 160, QStringLiteral(" px"), s.holeMaxDiameter), "HoleMaxDiameter"));
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "左侧孔洞"), s.fillLeftHoles));
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "右侧孔洞"), s.fillRightHoles));
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "顶部孔洞"), s.fillTopHoles));
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "底部孔洞"), s.fillBottomHoles));
    } else if (item == 2) {
        auto* value = new QLabel(content);
        named(value, "BlankStrengthValue");
        const auto [row, slider] = sliderRow(content, -50, 50, value, 108);
        named(slider, "BlankStrength");
        const auto show = [&s, value](int strength) {
            s.blankStrengthAdjustment = strength;
            value->setText(blankStrengthText(strength));
        };
        // Unlike the number boxes, this row writes its clamped value back at once through show():
        // a stored 80 puts the slider at 50, and the record holds 50 as soon as the dialog is
        // built.
        slider->setValue(std::clamp(s.blankStrengthAdjustment, -50, 50));
        show(slider->value());
        QObject::connect(slider, &QSlider::valueChanged, value, show);
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "删除强度"), row);
    } else if (item == 3) {
        // The numbers beside the labels are what the record stores, here and in the lists below.
        // Rows may be reordered, but renumbering them would change the meaning of stored settings.
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "纸张"), choiceBox<int>(content,
                                                {{QStringLiteral("A3"), 0},
                                                 {QStringLiteral("A4"), 1},
                                                 {QStringLiteral("A5"), 2},
                                                 {QStringLiteral("B3"), 3},
                                                 {QStringLiteral("B4"), 4},
                                                 {QStringLiteral("B5"), 5}},
                                                s.targetPaper, setter(s.targetPaper)));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "纸张方向"),
                     choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "自动（跟随文档）"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "纵向"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "横向"), 2}},
                                    s.paperOrientation, setter(s.paperOrientation)));
        // The caller's own entries come first, so one of them, if there are any, is the row shown
        // for a DPI that is not in the list.
        QList<std::pair<QString, int>> dpis = style.leadingDpiEntries;
        for (int dpi : {72, 96, 150, 200, 250, 300, 350}) {
            dpis.append({QString::number(dpi), dpi});
        }
        form->addRow(QStringLiteral("DPI"), named(choiceBox<int>(content, dpis, s.targetDpi, setter(s.targetDpi)), "TargetDpi"));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "填充方式"),
                     choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "适应画布"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "最大化填充"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "拉伸填满"), 2}},
                                    s.canvasFit, setter(s.canvasFit)));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "水平对齐"), choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "左"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "居中"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "右"), 2}},
                                                    s.horizontalAlignment, setter(s.horizontalAlignment)));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "垂直对齐"), choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "顶部"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "居中"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "底部"), 2}},
                                                    s.verticalAlignment, setter(s.verticalAlignment)));
        auto* colour = new QPushButton(style.colourButtonText, content);
        named(colour, "CanvasColor");
        colour->setFixedHeight(36);
        colour->setCursor(Qt::PointingHandCursor);
        // Copied out of the style because the click handler runs long after this call, when a
        // style passed as a temporary no longer exists.
        const auto paint = style.paintColourButton;
        // Painted once up front so that the button shows the stored colour before the first click.
        paint(colour, s.canvasColor);
        QObject::connect(colour, &QPushButton::clicked, dialog, [dialog, &s, colour, paint] {
            const QColor chosen = ColorPickerPopup::getColor(dialog, s.canvasColor, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "选择画布背景色"));
            // An invalid colour means that nothing was chosen; record and button then both keep
            // the previous colour.
            if (chosen.isValid()) {
                s.canvasColor = chosen;
                paint(colour, chosen);
            }
        });
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "背景色"), colour);
    } else if (item == 4) {
        auto* head = choiceBox<QString>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "红头文件"), QStringLiteral("red")}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "绿头文件"), QStringLiteral("green")}},
                                        s.greenHead ? QStringLiteral("green") : QStringLiteral("red"),
                                        [&s](const QString& value) {
                                            // Both flags are written together, so after a choice
                                            // exactly one of them is set.
                                            s.greenHead = value == QLatin1String("green");
                                            s.redHead = !s.greenHead;
                                        });
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "文件类型"), named(head, "HeadColor"));
    } else if (item == 5) {
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "处理方式"),
                     choiceBox<bool>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "裁剪（删除边缘）"), false}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "留白（保留页面尺寸）"), true}},
                                     s.cropAsWhitespace, [&s](bool value) { s.cropAsWhitespace = value; }));
        // The four margins are whole percentages. With at most 30 to be entered on a side, two
        // opposite margins add up to no more than 60.
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "上"), processingNumberBox(content, 0, 30, QStringLiteral(" %"), s.cropTop));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "下"), processingNumberBox(content, 0, 30, QStringLiteral(" %"), s.cropBottom));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "左"), processingNumberBox(content, 0, 30, QStringLiteral(" %"), s.cropLeft));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "右"), processingNumberBox(content, 0, 30, QStringLiteral(" %"), s.cropRight));
    }
}

// The template body lives in this source file, so other sources can link only against the
// instantiations listed here. A further record type needs its own line, or its callers fail to
// link.
template void addCustomProcessingRows<CaptureCustomSettings>(int, CaptureCustomSettings&, QFormLayout*,
                                                             AppSettingsDialog*, const CustomProcessingRowStyle&);
template void addCustomProcessingRows<doc::integration::ScannerCustomSettings>(
    int, doc::integration::ScannerCustomSettings&, QFormLayout*, AppSettingsDialog*, const CustomProcessingRowStyle&);

// The passed settings are copied into edited, and the controls work on that copy alone. They
// change it while the dialog is open, not on confirmation, so the caller must look at the dialog's
// result before taking it over.
CaptureCustomSettingsDialog::CaptureCustomSettingsDialog(int item, const CaptureCustomSettings& settings,
                                                         QWidget* parent)
    : AppSettingsDialog(titleOf(item), parent)
    , edited(settings)
{
    setObjectName(QStringLiteral("CaptureCustomSettingsDialog"));
    setPreferredWidth(560);
    QWidget* content = contentWidget();
    auto* note = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "仅设置当前处理项目，其他项目不会被修改。"), content);
    note->setObjectName(QStringLiteral("captureCustomSettingsNote"));
    note->setStyleSheet(QStringLiteral("color:#64748B;font-size:12px;"));
    contentLayout()->addWidget(note);
    QFormLayout* form = makeProcessingForm();
    CaptureCustomSettings& s = edited;
    if (item >= 0 && item <= 5) {
        // The list of leading DPI entries is empty here, so the DPI choices start at 72. The
        // button text is empty as well, because paintCanvasColourButton() replaces it with the
        // colour's hex name.
        addCustomProcessingRows(item, s, form, this,
                                CustomProcessingRowStyle{QStringLiteral("capture"), {}, paintCanvasColourButton, QString()});
    } else if (item == int(CustomProcessingItem::PageTurnAutoCapture)) {
        auto* value = new QLabel(content);
        value->setObjectName(QStringLiteral("pageTurnSensitivityValue"));
        const auto [row, slider] = sliderRow(content, 0, 100, value, 92);
        slider->setObjectName(QStringLiteral("pageTurnSensitivitySlider"));
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBelow);
        // The four thresholds always follow the sensitivity, whatever they held.
        const auto apply = [&s, value](int sensitivity) {
            setAutoCaptureSensitivity(&s, sensitivity);
            value->setText(sensitivityText(sensitivity));
        };
        // The label is the context object, so the handler that writes to it is disconnected when
        // the label is destroyed.
        connect(slider, &QSlider::valueChanged, value, apply);
        slider->setValue(clampPercent(s.pageTurnSensitivity));
        // setValue() emits only if the value changes. A sensitivity of 0 equals the slider's
        // initial position and would leave the reading empty and the thresholds untouched, so
        // apply is called once directly. For other values it just runs a second time with the same
        // number.
        apply(slider->value());
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "灵敏度"), row);
        auto* hint = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "越灵敏，翻页后拍摄越快；若出现误拍或重复拍摄，请向左调整。"), content);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color:#64748B;font-size:12px;"));
        form->addRow(QString(), hint);
    } else if (item == int(CustomProcessingItem::BarcodeRecognition)) {
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "识别二维码及二维条码"), s.recognizeMatrixCodes));
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "识别一维条码"), s.recognizeLinearCodes));
        form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/capturecustomsettingsdialog", "低对比度增强后重试"), s.barcodeEnhancedRetry));
    }
    // Hands the form to the dialog's layout. For an unknown item it is empty, and the dialog shows
    // just the note.
    contentLayout()->addLayout(form);
}

CaptureCustomSettingsDialog::~CaptureCustomSettingsDialog() = default;
