#pragma once

#include "doc-ui/widgets/appsettingsdialog.h"
#include "doc-integration/scanner/scanner_types.h"

// The settings of one scanner processing item (0 rotation, 1 hole fill,
// 2 blank pages, 3 unify size, 4 document head colour, 5 professional
// crop). It edits its own copy of the record; the caller adopts settings()
// only when exec() returns 1, so fields of other items pass through.
class ScannerCustomSettingsDialog : public AppSettingsDialog {
    Q_OBJECT

public:
    ScannerCustomSettingsDialog(int item, const doc::integration::ScannerCustomSettings& settings,
                                QWidget* parent = nullptr);
    ~ScannerCustomSettingsDialog() override;

    doc::integration::ScannerCustomSettings settings() const { return edited; }

private:
    doc::integration::ScannerCustomSettings edited;
};
