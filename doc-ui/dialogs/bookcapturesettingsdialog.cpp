/*
 * Builds a settings form from a BookCaptureSettings value and turns the form back into such a
 * value on request. The constructor copies each setting into its own widget, and from then on the
 * widgets alone hold the edits. Nothing is written back to the caller's settings; the caller has
 * to fetch the result through settings(). The combo boxes carry the stored numbers as item data,
 * so labels and their order can change without changing what is stored.
 */
#include "doc-ui/dialogs/bookcapturesettingsdialog.h"

#include "doc-ui/dialogs/capturecustomsettingsdialog.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/appinputs.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Each entry pairs a label with the number to be stored. The object name makes the box findable
// from outside, for example with findChild, so it should stay stable.
AppComboBox* choices(QWidget* parent, const QList<std::pair<QString, int>>& entries, int value, const char* name)
{
    AppComboBox* combo = processingComboBox(parent, entries, value);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

AppSpinBox* offsetBox(QWidget* parent, int value, const char* name)
{
    // Offsets run from -100 to 100 pixels, so a crop can be adjusted in both directions.
    AppSpinBox* spin = processingSpinBox(parent, -100, 100, QStringLiteral(" px"), value);
    spin->setObjectName(QString::fromLatin1(name));
    return spin;
}

QCheckBox* check(QWidget* parent, const QString& text, bool on, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    return box;
}

} // namespace

BookCaptureSettingsDialog::BookCaptureSettingsDialog(const BookCaptureSettings& settings, QWidget* parent)
    : AppSettingsDialog(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "书籍采集设置"), parent)
{
    setObjectName(QStringLiteral("BookCaptureSettingsDialog"));
    setPreferredWidth(580);
    QWidget* content = contentWidget();
    // The hint tells the user that a single page or an open double page is recognised
    // automatically, and that the output page choice applies only to double pages; a single page
    // is always output as it is.
    auto* hint = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "曲面书籍会自动识别当前单页或展开双页；输出页面设置仅作用于展开双页，单页始终输出当前页。"), content);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#64748B;font-size:12px;"));
    contentLayout()->addWidget(hint);

    QFormLayout* form = makeProcessingForm();
    livePreview = check(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "实时识别并显示书页边界"), settings.livePreviewRecognition, "bookLivePreview");
    autoFlatten = check(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "自动展平弯曲书页"), settings.autoFlatten, "bookAutoFlatten");
    // Stored values: 0 keeps both pages, 1 only the left, 2 only the right, and 3 joins the two
    // into one image.
    pageSelection = choices(content,
                            {{QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "保留左右两页"), 0},
                             {QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "仅保留左页"), 1},
                             {QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "仅保留右页"), 2},
                             {QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "左右页合并为一张"), 3}},
                            settings.pageSelection, "bookPageSelection");
    // 0 puts the left page first, 1 the right page.
    pageOrder = choices(content,
                        {{QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "左页在前，右页在后"), 0},
                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "右页在前，左页在后"), 1}},
                        settings.pageOrder, "bookPageOrder");
    manualOnLowConfidence = check(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "页面边界不清晰时自动打开校正"), settings.manualOnLowConfidence, "bookManualOnLowConfidence");
    // Width and height have separate offsets, each with its own row in the form.
    cropWidthOffset = offsetBox(content, settings.cropWidthOffset, "bookCropWidthOffset");
    cropHeightOffset = offsetBox(content, settings.cropHeightOffset, "bookCropHeightOffset");
    // Removal is on unless switched off, so "关闭" comes last.
    fingerRemoval = choices(content,
                            {{QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "不戴指套"), 1},
                             {QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "戴指套"), 2},
                             {QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "关闭"), 0}},
                            settings.fingerRemoval, "bookFingerRemoval");
    // The rows appear in the order of these calls, not in the order in which the widgets were
    // made.
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "实时预览"), livePreview);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "曲面处理"), autoFlatten);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "输出页面"), pageSelection);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "页面顺序"), pageOrder);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "识别失败"), manualOnLowConfidence);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "裁边宽度偏移"), cropWidthOffset);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "裁边高度偏移"), cropHeightOffset);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcapturesettingsdialog", "清除手指"), fingerRemoval);
    contentLayout()->addLayout(form);
}

BookCaptureSettingsDialog::~BookCaptureSettingsDialog() = default;

// Reads the widgets as they stand now, so it can be called at any time while the dialog exists and
// gives the edited values each time.
BookCaptureSettings BookCaptureSettingsDialog::settings() const
{
    // Starts from a default value, not from the settings passed to the constructor. A new field
    // therefore needs a line here as well as a widget above, or it comes back at its default.
    BookCaptureSettings s;
    s.livePreviewRecognition = livePreview->isChecked();
    s.autoFlatten = autoFlatten->isChecked();
    s.manualOnLowConfidence = manualOnLowConfidence->isChecked();
    // The item data is read, not the position in the list. If no item is selected, currentData()
    // is invalid and toInt() gives 0.
    s.pageSelection = pageSelection->currentData().toInt();
    s.pageOrder = pageOrder->currentData().toInt();
    s.cropWidthOffset = cropWidthOffset->value();
    s.cropHeightOffset = cropHeightOffset->value();
    // Here position and value differ: the first entry, for bare fingers, sits at index 0 but
    // stores 1, while 0 means off and comes last. Using currentIndex() would turn the removal off
    // for whoever picked the first entry.
    s.fingerRemoval = fingerRemoval->currentData().toInt();
    return s;
}
