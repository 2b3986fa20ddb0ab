/*
 * Builds the settings form for one scanner processing item. The constructor picks the title, adds
 * a note and hands its copy of the settings, `edited`, to addCustomProcessingRows together with a
 * style that adapts the camera's rows to scanning. Nothing is loaded or stored here: the caller
 * passes the record in and reads it back through settings().
 */
#include "doc-ui/dialogs/scannercustomsettingsdialog.h"

#include "doc-ui/dialogs/capturecustomsettingsdialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// A free function because its result goes to the base class constructor, which runs before
// `edited` is initialised; it needs nothing but the item number.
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

void paintColourButton(QPushButton* button, const QColor& colour)
{
    // HexRgb writes #rrggbb without alpha, so a half-transparent red is shown as
    // "background:#ff0000;", fully opaque.
    button->setStyleSheet(QStringLiteral("background:%1;").arg(colour.name(QColor::HexRgb)));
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
    auto* note = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "仅设置当前扫描处理项目，其他项目不会被修改。"), contentWidget());
    note->setObjectName(QStringLiteral("scannerCustomSettingsNote"));
    note->setStyleSheet(QStringLiteral("color:#64748B;font-size:12px;"));
    note->setWordWrap(true);
    contentLayout()->addWidget(note);
    // An unknown item, such as 6, gets the general title from titleOf and the note but no form, so
    // settings() returns the record as it was passed in.
    if (item < 0 || item > 5) {
        return;
    }
    QFormLayout* form = makeProcessingForm();
    // The rows are the camera's cards for the same fields; a scanned page can
    // also keep its own resolution.
    const CustomProcessingRowStyle style{
        QStringLiteral("scanner"),
        {{QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "跟随扫描分辨率"), 0}},
        paintColourButton,
        QCoreApplication::translate("Quillo::doc-ui/dialogs/scannercustomsettingsdialog", "选择背景色")};
    addCustomProcessingRows(item, edited, form, this, style);
    contentLayout()->addLayout(form);
}

ScannerCustomSettingsDialog::~ScannerCustomSettingsDialog() = default;
