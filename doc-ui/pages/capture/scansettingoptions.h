#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class AppTopNav;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The option cells of the capture pages: radio choices laid out in a grid
// that re-flows with the panel's width, each carrying its stored value in
// the property "scannerScanSettingValue".

// A choice as shown (label) and as stored (value).
using ScanSettingOption = QPair<QString, QString>;

struct ScanSettingRow {
    QGridLayout* grid = nullptr;
    QButtonGroup* group = nullptr;
};

// A labelled row holding an empty option box named `objectName`.
ScanSettingRow addScanSettingRow(QWidget* panel, QVBoxLayout* content, const QString& label,
                                 const QString& objectName);
QLabel* createScanFieldLabel(const QString& text, QWidget* parent);
// Margins, spacings and column stretches every option grid shares.
void setupOptionGrid(QGridLayout* grid);
// Replaces the group's cells by `options`; the first is checked when none is.
void rebuildScanSettingOptions(QButtonGroup* group, QGridLayout* grid, const QList<ScanSettingOption>& options);
// Checks the option whose value is `wanted` (ignoring case), else
// `fallback`, else the first, without the group signalling the change.
void selectScanSettingOption(QButtonGroup* group, const QString& wanted, const QString& fallback);
QString checkedScanSettingValue(const QButtonGroup* group, const QString& fallback);
// Whether the group has an option of `value` (ignoring case).
bool offersScanSettingOption(const QButtonGroup* group, const QString& value);
// Leaves every option of the group unchecked.
void clearScanSettingOption(QButtonGroup* group);
void setScanSettingOptionsEnabled(QButtonGroup* group, bool enabled);

// The check-box look of the capture panels, for radio buttons.
QString captureToggleStyleSheet();
// A borderless 32 × 32 icon button of the capture pages' top bars.
QPushButton* createFlatIconButton(const QString& iconName, const QString& toolTip, QWidget* parent);

// The top bar of the capture pages: the brand, the navigation with
// `section` current (returned in `nav`) and the settings and help buttons
// named `namePrefix` + "SettingsButton" / "HelpButton". The bar moves the
// frameless window when dragged.
QWidget* createCaptureTopBar(QWidget* page, int section, const QString& namePrefix, const QString& settingsText,
                             const QString& helpText, AppTopNav** nav);

// The look of the capture check boxes and of the option boxes and cells.
QString captureCheckBoxStyleSheet();
QString optionBoxStyleSheet(const QString& objectName);
QString optionCellStyleSheet(const QString& objectName);

// The pieces the capture pages' left panels share: section titles, the
// panel with its combo boxes, the scrolling parameter area and the primary
// action under it.
QLabel* createSectionTitle(const QString& text, QWidget* parent);
QString captureLeftPanelStyleSheet(const QString& objectName);
QString captureParameterScrollStyleSheet();
QString capturePrimaryActionStyleSheet();
// Tightens the panel's fixed header, fixed footer and parameter area on a
// low window, so that less of the parameters has to scroll.
void applyCapturePanelDensity(QVBoxLayout* header, QVBoxLayout* footer, QVBoxLayout* parameters, bool compact);
