#include "doc-ui/dialogs/scannercustomsettingsdialog.h"

#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/appinputs.h"
#include "doc-ui/widgets/colorpickerpopup.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QString titleOf(int item)
{
    switch (item) {
    case 0:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "旋转设置");
    case 1:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "孔洞填充设置");
    case 2:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "空白页检测设置");
    case 3:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "统一规格设置");
    case 4:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "红/绿头文件设置");
    case 5:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "专业裁剪设置");
    default:
        return QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "扫描处理设置");
    }
}

// A choice list whose rows carry their values; it opens on the row holding
// `current` (the first when none does) and reports the chosen value.
template <typename Value, typename Apply>
AppComboBox* choiceBox(QWidget* parent, const QList<std::pair<QString, Value>>& options, const Value& current,
                       Apply apply)
{
    auto* combo = new AppComboBox(parent);
    for (const auto& [label, value] : options) {
        combo->addItem(label, QVariant::fromValue(value));
    }
    const int row = combo->findData(QVariant::fromValue(current));
    combo->setCurrentIndex(std::max(row, 0));
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo, apply](int index) { apply(combo->itemData(index).template value<Value>()); });
    return combo;
}

AppSpinBox* numberBox(QWidget* parent, int minimum, int maximum, const QString& suffix, int& field)
{
    auto* spin = new AppSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setSuffix(suffix);
    spin->setValue(field);
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [&field](int value) { field = value; });
    return spin;
}

QCheckBox* switchBox(QWidget* parent, const QString& text, bool& field)
{
    auto* check = new QCheckBox(text, parent);
    check->setChecked(field);
    QObject::connect(check, &QCheckBox::toggled, check, [&field](bool on) { field = on; });
    return check;
}

QString rotationChoiceOf(const doc::integration::ScannerCustomSettings& s)
{
    if (s.autoRotate) {
        return QStringLiteral("auto");
    }
    switch (s.rotationDegrees) {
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
    const QString name = value <= -16 ? QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "保留优先") : value >= 16 ? QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "清理优先") : QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "平衡");
    const QString number = value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
    return QStringLiteral("%1 · %2").arg(number, name);
}

} // namespace

ScannerCustomSettingsDialog::ScannerCustomSettingsDialog(int item,
                                                         const doc::integration::ScannerCustomSettings& settings,
                                                         QWidget* parent)
    : AppSettingsDialog(titleOf(item), parent)
    , edited(settings)
{
    setObjectName(QStringLiteral("ScannerCustomSettingsDialog"));
    setPreferredWidth(560);
    QWidget* content = contentWidget();
    auto* note = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "仅设置当前扫描处理项目，其他项目不会被修改。"), content);
    note->setObjectName(QStringLiteral("scannerCustomSettingsNote"));
    note->setStyleSheet(QStringLiteral("color:#64748B;font-size:12px;"));
    note->setWordWrap(true);
    contentLayout()->addWidget(note);
    if (item < 0 || item > 5) {
        return;
    }
    auto* form = new QFormLayout();
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(14);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto& s = edited;

    if (item == 0) {
        auto* angle = numberBox(content, -180, 180, QStringLiteral("°"), s.rotationDegrees);
        angle->setObjectName(QStringLiteral("scannerRotationAngle"));
        const auto applyChoice = [&s, angle](const QString& choice) {
            s.autoRotate = choice == QLatin1String("auto");
            if (choice == QLatin1String("left90")) {
                s.rotationDegrees = -90;
            } else if (choice == QLatin1String("right90")) {
                s.rotationDegrees = 90;
            } else if (choice == QLatin1String("180")) {
                s.rotationDegrees = 180;
            } else if (choice != QLatin1String("custom")) {
                s.rotationDegrees = 0;
            }
            angle->setEnabled(choice == QLatin1String("custom"));
        };
        auto* mode = choiceBox<QString>(content,
                                        {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "自动识别方向"), QStringLiteral("auto")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "不额外旋转"), QStringLiteral("none")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "左转 90°"), QStringLiteral("left90")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "右转 90°"), QStringLiteral("right90")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "旋转 180°"), QStringLiteral("180")},
                                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "任意角度"), QStringLiteral("custom")}},
                                        rotationChoiceOf(s), applyChoice);
        mode->setObjectName(QStringLiteral("scannerRotationMode"));
        applyChoice(mode->currentData().toString());
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "旋转方式"), mode);
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "任意角度"), angle);
        form->addRow(QString(), switchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "水平翻转"), s.flipHorizontal));
        form->addRow(QString(), switchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "垂直翻转"), s.flipVertical));
    } else if (item == 1) {
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "最小孔径"), numberBox(content, 3, 80, QStringLiteral(" px"), s.holeMinDiameter));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "最大孔径"), numberBox(content, 8, 160, QStringLiteral(" px"), s.holeMaxDiameter));
        form->addRow(QString(), switchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "左侧孔洞"), s.fillLeftHoles));
        form->addRow(QString(), switchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "右侧孔洞"), s.fillRightHoles));
        form->addRow(QString(), switchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "顶部孔洞"), s.fillTopHoles));
        form->addRow(QString(), switchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "底部孔洞"), s.fillBottomHoles));
    } else if (item == 2) {
        auto* row = new QWidget(content);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* slider = new QSlider(Qt::Horizontal, row);
        slider->setObjectName(QStringLiteral("scannerBlankStrength"));
        slider->setRange(-50, 50);
        slider->setSingleStep(1);
        slider->setPageStep(10);
        auto* value = new QLabel(row);
        value->setObjectName(QStringLiteral("scannerBlankStrengthValue"));
        value->setMinimumWidth(108);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(slider, 1);
        layout->addWidget(value);
        const auto show = [&s, value](int strength) {
            s.blankStrengthAdjustment = strength;
            value->setText(blankStrengthText(strength));
        };
        slider->setValue(std::clamp(s.blankStrengthAdjustment, -50, 50));
        show(slider->value());
        connect(slider, &QSlider::valueChanged, value, show);
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "删除强度"), row);
    } else if (item == 3) {
        const auto set = [](int& field) { return [&field](int value) { field = value; }; };
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "纸张"), choiceBox<int>(content,
                                                {{QStringLiteral("A3"), 0},
                                                 {QStringLiteral("A4"), 1},
                                                 {QStringLiteral("A5"), 2},
                                                 {QStringLiteral("B3"), 3},
                                                 {QStringLiteral("B4"), 4},
                                                 {QStringLiteral("B5"), 5}},
                                                s.targetPaper, set(s.targetPaper)));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "纸张方向"),
                     choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "自动（跟随文档）"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "纵向"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "横向"), 2}},
                                    s.paperOrientation, set(s.paperOrientation)));
        QList<std::pair<QString, int>> dpis{{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "跟随扫描分辨率"), 0}};
        for (int dpi : {72, 96, 150, 200, 250, 300, 350}) {
            dpis.append({QString::number(dpi), dpi});
        }
        auto* dpi = choiceBox<int>(content, dpis, s.targetDpi, set(s.targetDpi));
        dpi->setObjectName(QStringLiteral("scannerTargetDpi"));
        form->addRow(QStringLiteral("DPI"), dpi);
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "填充方式"),
                     choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "适应画布"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "最大化填充"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "拉伸填满"), 2}},
                                    s.canvasFit, set(s.canvasFit)));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "水平对齐"), choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "左"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "居中"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "右"), 2}},
                                                    s.horizontalAlignment, set(s.horizontalAlignment)));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "垂直对齐"), choiceBox<int>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "顶部"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "居中"), 1}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "底部"), 2}},
                                                    s.verticalAlignment, set(s.verticalAlignment)));
        auto* color = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "选择背景色"), content);
        color->setObjectName(QStringLiteral("scannerCanvasColor"));
        color->setFixedHeight(36);
        const auto paint = [&s, color] {
            color->setStyleSheet(QStringLiteral("background:%1;").arg(s.canvasColor.name(QColor::HexRgb)));
        };
        paint();
        connect(color, &QPushButton::clicked, this, [this, &s, paint] {
            const QColor chosen = ColorPickerPopup::getColor(this, s.canvasColor, QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "选择画布背景色"));
            if (chosen.isValid()) {
                s.canvasColor = chosen;
                paint();
            }
        });
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "背景色"), color);
    } else if (item == 4) {
        auto* head = choiceBox<QString>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "红头文件"), QStringLiteral("red")}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "绿头文件"), QStringLiteral("green")}},
                                        s.greenHead ? QStringLiteral("green") : QStringLiteral("red"),
                                        [&s](const QString& value) {
                                            s.greenHead = value == QLatin1String("green");
                                            s.redHead = !s.greenHead;
                                        });
        head->setObjectName(QStringLiteral("scannerHeadColor"));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "文件类型"), head);
    } else {
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "处理方式"),
                     choiceBox<bool>(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "裁剪（删除边缘）"), false}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "留白（保留页面尺寸）"), true}},
                                     s.cropAsWhitespace, [&s](bool value) { s.cropAsWhitespace = value; }));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "上"), numberBox(content, 0, 30, QStringLiteral(" %"), s.cropTop));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "下"), numberBox(content, 0, 30, QStringLiteral(" %"), s.cropBottom));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "左"), numberBox(content, 0, 30, QStringLiteral(" %"), s.cropLeft));
        form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "右"), numberBox(content, 0, 30, QStringLiteral(" %"), s.cropRight));
    }
    contentLayout()->addLayout(form);
}

ScannerCustomSettingsDialog::~ScannerCustomSettingsDialog() = default;
