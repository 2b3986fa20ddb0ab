#pragma once

#include "doc-app/capture/capture_settings.h"
#include "doc-ui/widgets/appsettingsdialog.h"

class AppComboBox;
class AppSpinBox;
class QCheckBox;

// The curved-book options of the camera page. The controls are only read by
// settings(), which the caller takes when exec() returned 1.
class BookCaptureSettingsDialog : public AppSettingsDialog {
    Q_OBJECT

public:
    BookCaptureSettingsDialog(const BookCaptureSettings& settings, QWidget* parent = nullptr);
    ~BookCaptureSettingsDialog() override;

    BookCaptureSettings settings() const;

private:
    QCheckBox* livePreview = nullptr;
    QCheckBox* autoFlatten = nullptr;
    QCheckBox* manualOnLowConfidence = nullptr;
    AppComboBox* pageSelection = nullptr;
    AppComboBox* pageOrder = nullptr;
    AppComboBox* fingerRemoval = nullptr;
    AppSpinBox* cropWidthOffset = nullptr;
    AppSpinBox* cropHeightOffset = nullptr;
};
