#pragma once

#include "doc-app/capture/capture_settings.h"
#include "doc-app/capture/capture_types.h"
#include "doc-ui/widgets/appsettingsdialog.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

// The camera page's current mode and the options of every mode, copied into
// every capture job.
struct PageProcessingSettings {
    int pageMode = static_cast<int>(CaptureMode::Document);
    CaptureCustomSettings custom;
    BookCaptureSettings book;
    DuplexSheetSettings duplex;
    int flatCropWidthOffset = 0;
    int flatCropHeightOffset = 0;
    bool flatCornerWhitespace = false;
    bool flatMultiTarget = false;
    bool documentStraighten = false;
    int documentStraightenPasses = 1;
    bool documentDarkenText = true;
    QList<QRectF> regionSelections;
    bool regionLock = false;
    bool regionKeepAspect = false;
    bool regionRemember = true;
    bool regionMultiTarget = false;

    bool operator==(const PageProcessingSettings&) const = default;
};

// The options of one capture mode (the curved book has a dialog of its own),
// edited on a copy of the whole record: every control writes its field at
// once, fields the mode does not show come back as they were, and `pageMode`
// comes back as the mode shown. Nothing is stored or applied here.
class PageProcessingSettingsDialog : public AppSettingsDialog {
    Q_OBJECT

public:
    PageProcessingSettingsDialog(int mode, const PageProcessingSettings& settings, QWidget* parent = nullptr);
    ~PageProcessingSettingsDialog() override;

    PageProcessingSettings settings() const { return edited; }

private:
    void buildIdCardForm();
    void buildDuplexForm();
    void buildRegionForm();
    void buildDocumentForm();
    void buildOriginalForm();

    PageProcessingSettings edited;
};
