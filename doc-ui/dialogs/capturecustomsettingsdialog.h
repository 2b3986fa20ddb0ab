#pragma once

#include "doc-app/capture/capture_settings.h"
#include "doc-ui/widgets/appsettingsdialog.h"

#include <utility>

class AppComboBox;
class AppSpinBox;
class QCheckBox;
class QFormLayout;
class QPushButton;

// The camera page's processing options, numbered as their check boxes, their
// settings buttons and the cards of CaptureCustomSettingsDialog.
enum class CustomProcessingItem : int {
    Rotation = 0,
    HoleFill = 1,
    DeleteBlank = 2,
    UnifySize = 3,
    HeadDocument = 4,
    ProfessionalCrop = 5,
    PageTurnAutoCapture = 6,
    BarcodeRecognition = 7,
};

// The parameters of one processing item, edited on a copy of the record. The
// caller adopts settings() only when exec() returned 1; the dialog neither
// stores nor applies anything, and fields of other items pass through.
class CaptureCustomSettingsDialog : public AppSettingsDialog {
    Q_OBJECT

public:
    CaptureCustomSettingsDialog(int item, const CaptureCustomSettings& settings, QWidget* parent = nullptr);
    ~CaptureCustomSettingsDialog() override;

    CaptureCustomSettings settings() const { return edited; }

private:
    CaptureCustomSettings edited;
};

// The cards of items 0 to 5 are the same for the camera's and the scanner's
// processing records, which share these field names; only the resolution list
// and the colour button differ.
struct CustomProcessingRowStyle {
    // Object names of the controls tests and style sheets find: prefix + role.
    QString namePrefix;
    // Entries listed before the fixed resolutions (the scanner's "follow the scan").
    QList<std::pair<QString, int>> leadingDpiEntries;
    // Shows the background colour on its button.
    void (*paintColourButton)(QPushButton* button, const QColor& colour) = nullptr;
    QString colourButtonText;
};

// Adds the rows of `item` (0..5) to `form`; every control edits `record` in
// place, so it must outlive the dialog's controls.
template <typename Record>
void addCustomProcessingRows(int item, Record& record, QFormLayout* form, AppSettingsDialog* dialog,
                             const CustomProcessingRowStyle& style);
// The form every processing card lays its rows out in, and its controls.
QFormLayout* makeProcessingForm();
// Opens on the entry holding `value`, the first one when none does.
AppComboBox* processingComboBox(QWidget* parent, const QList<std::pair<QString, int>>& entries, int value);
// A value outside the range shows at the nearest bound and stays until edited.
AppSpinBox* processingSpinBox(QWidget* parent, int minimum, int maximum, const QString& suffix, int value);
// These two write `field` on every change; it must outlive the control.
AppSpinBox* processingNumberBox(QWidget* parent, int minimum, int maximum, const QString& suffix, int& field);
QCheckBox* processingSwitchBox(QWidget* parent, const QString& text, bool& field);
