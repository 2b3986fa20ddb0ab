/*
 * Builds the widgets and style sheets shared by the capture pages: a top bar, labelled rows of
 * radio options, and the spacing of a panel. An option row starts as an empty grid and an
 * exclusive button group from addScanSettingRow, and rebuildScanSettingOptions then fills it with
 * radio buttons. Each button carries its setting value in a dynamic property, and that property is
 * the link through which the select, query and offer functions find an option. Rebuild a row
 * before selecting in it, because a rebuild discards the old buttons and checks the first new one.
 * Selecting and clearing from code keep the group's own signals silent, while a rebuild does not.
 */
#include "doc-ui/pages/capture/scansettingoptions.h"

#include "doc-ui/shell/windowchrome.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Feeder options read the same on screen, so a screen reader names them in full.
QString accessibleOptionName(const QString& label, const QString& value)
{
    // Values are matched here with exact case, unlike the lookups further down, which ignore case.
    // A value outside these three keeps its visible label as the spoken name.
    if (value == QLatin1String("adf_front")) {
        // A free function has no tr() of its own, so the translation context is spelled out and
        // has to match the one in the translation files.
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scansettingoptions", "自动进纸器正面");
    }
    if (value == QLatin1String("adf_back")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scansettingoptions", "自动进纸器背面");
    }
    if (value == QLatin1String("adf_duplex")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/capture/scansettingoptions", "自动进纸器双面");
    }
    return label;
}

} // namespace

QString captureCheckBoxStyleSheet()
{
    return QStringLiteral(
        "QCheckBox { font-size: 12px; color: #334155; spacing: 8px; padding: 2px 0; background: transparent; "
        "border: none; }QCheckBox:disabled { color: #94A3B8; }QCheckBox::indicator { width: 15px; height: 15px; "
        "border-radius: 4px; border: 1px solid #CBD5E1; background: #FFFFFF; }QCheckBox::indicator:checked { "
        "image: url(:/icons/check.svg); background: #2563EB; border-color: #2563EB; }"
        "QCheckBox::indicator:disabled { background: #F1F5F9; border-color: #E2E8F0; }");
}

// Derives the radio button look from the check box sheet by swapping the selector name, so
// "QCheckBox::indicator:checked" becomes "QRadioButton::indicator:checked". A change to the check
// box sheet therefore restyles the radio options too.
QString captureToggleStyleSheet()
{
    QString sheet = captureCheckBoxStyleSheet();
    return sheet.replace(QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton"), Qt::CaseSensitive);
}

// The rule selects by object name, so the border and fill stay on the box itself and do not
// cascade to the widgets inside it. The widget must carry the same object name, or nothing
// matches.
QString optionBoxStyleSheet(const QString& objectName)
{
    return QStringLiteral("QWidget#%1 { background:#F8FAFC; border:1px solid #E2E8F0; border-radius:6px; }")
        .arg(objectName);
}

QString optionCellStyleSheet(const QString& objectName)
{
    // Both %1 markers are filled by the single arg() call, since arg() replaces every occurrence
    // of the lowest-numbered marker.
    return QStringLiteral("QWidget#%1 { background:transparent; border:none; border-radius:4px; }"
                          "QWidget#%1:hover { background:#F1F5F9; }")
        .arg(objectName);
}

QPushButton* createFlatIconButton(const QString& iconName, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(makeStateIcon(iconName, 18, QColor(QStringLiteral("#64748B"))));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                         "QPushButton:hover { background: #F8FAFC; border-radius: 6px; }"));
    return button;
}

// Assembles the bar as three groups: brand on the left, navigation in the middle, actions on the
// right. The bar is a child of the page, which therefore owns it, and the caller still has to
// place it in a layout. Pass null for nav when the navigation widget is not needed. The prefix
// keeps button names distinct per page: "Scan" gives "ScanSettingsButton" and "ScanHelpButton".
QWidget* createCaptureTopBar(QWidget* page, int section, const QString& namePrefix, const QString& settingsText,
                             const QString& helpText, AppTopNav** nav)
{
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("AppTopBar"));
    // A plain QWidget needs this attribute to paint a background and border that come from a style
    // sheet.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(52);
    bar->setStyleSheet(QStringLiteral("QWidget#AppTopBar { background: #FFFFFF; border-bottom: 1px solid #E2E8F0; }"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 0, 14, 0);
    layout->setSpacing(6);

    auto* brandGroup = new QWidget(bar);
    auto* brand = new QHBoxLayout(brandGroup);
    brand->setContentsMargins(0, 0, 0, 0);
    brand->setSpacing(8);
    const QString brandName = QStringLiteral("Vellumo");
    auto* logo = new QLabel(brandGroup);
    const QPixmap wordmark = brandWordmarkPixmap();
    // With a wordmark image the name exists only as pixels, so it is also given as the accessible
    // name. Without one, an icon and a text label stand in.
    if (!wordmark.isNull()) {
        logo->setPixmap(wordmark);
        logo->setAccessibleName(brandName);
        brand->addWidget(logo);
    } else {
        logo->setPixmap(renderIconPixmap(QStringLiteral("app-logo"), 28, QColor(QStringLiteral("#334155"))));
        brand->addWidget(logo);
        auto* name = new QLabel(brandName, brandGroup);
        name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #0F172A; letter-spacing: 1px;"));
        brand->addWidget(name);
    }
    brand->addStretch(1);

    auto* navigation = new AppTopNav(bar);
    navigation->setCurrentSection(section);

    auto* actionGroup = new QWidget(bar);
    auto* actions = new QHBoxLayout(actionGroup);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    // The stretch comes before the buttons and so pushes them to the right edge; the brand group
    // puts its stretch last to stay on the left.
    actions->addStretch(1);
    QPushButton* settings = createFlatIconButton(QStringLiteral("settings"), settingsText, actionGroup);
    settings->setObjectName(namePrefix + QStringLiteral("SettingsButton"));
    QPushButton* help = createFlatIconButton(QStringLiteral("help"), helpText, actionGroup);
    help->setObjectName(namePrefix + QStringLiteral("HelpButton"));
    actions->addWidget(settings);
    actions->addWidget(help);
    // Passing the page as context object drops the connection when the page is destroyed, so the
    // lambda cannot run with a dangling page pointer.
    QObject::connect(settings, &QPushButton::clicked, page, [page] { showSettingsPopup(page); });
    QObject::connect(help, &QPushButton::clicked, page, [page] { showHelpPopup(page); });
    markWindowDragArea(bar, actions);

    // Equal stretch on both sides keeps the navigation centred.
    layout->addWidget(brandGroup, 1);
    layout->addWidget(navigation, 0, Qt::AlignVCenter);
    layout->addWidget(actionGroup, 1);
    if (nav) {
        *nav = navigation;
    }
    return bar;
}

QLabel* createScanFieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: #64748B;"));
    return label;
}

void setupOptionGrid(QGridLayout* grid)
{
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Three equal columns match the i / 3 and i % 3 placement in rebuildScanSettingOptions; change
    // both together.
    for (int column = 0; column < 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
}

// Adds one row, a caption beside a framed box, to the content layout and returns the grid and
// group that the other option functions work on. The grid is still empty here. The panel owns the
// group, so the group outlives any buttons that a rebuild deletes.
ScanSettingRow addScanSettingRow(QWidget* panel, QVBoxLayout* content, const QString& label,
                                 const QString& objectName)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    QLabel* field = createScanFieldLabel(label, panel);
    // A fixed caption width makes the option boxes of successive rows start at the same x
    // position.
    field->setFixedWidth(56);
    row->addWidget(field);
    auto* box = new QWidget(panel);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setMinimumWidth(0);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    box->setStyleSheet(optionBoxStyleSheet(objectName));
    auto* grid = new QGridLayout(box);
    setupOptionGrid(grid);
    auto* group = new QButtonGroup(panel);
    group->setExclusive(true);
    row->addWidget(box, 1);
    content->addLayout(row);
    return {grid, group};
}

// Replaces all options of a row. Old buttons are removed and deleted at once, so pointers to them
// must not be kept across this call. An empty list leaves the row without options, and a null
// group or grid makes the call do nothing.
void rebuildScanSettingOptions(QButtonGroup* group, QGridLayout* grid, const QList<ScanSettingOption>& options)
{
    if (group == nullptr || grid == nullptr) {
        return;
    }
    // buttons() returns a list by value, so removing buttons from the group inside the loop does
    // not disturb the iteration.
    for (QAbstractButton* button : group->buttons()) {
        group->removeButton(button);
        QWidget* cell = button->parentWidget();
        // A button made by this function sits in its own cell, and deleting the cell deletes the
        // button with it. A button placed without such a cell is deleted alone, so that its
        // parent, which may hold other widgets, survives.
        if (cell != nullptr && cell->objectName() == QLatin1String("ScannerScanSettingCell")) {
            grid->removeWidget(cell);
            delete cell;
        } else {
            delete button;
        }
    }
    QWidget* host = grid->parentWidget();
    for (int i = 0; i < options.size(); ++i) {
        const auto& [label, value] = options.at(i);
        auto* cell = new QWidget(host);
        cell->setObjectName(QStringLiteral("ScannerScanSettingCell"));
        cell->setAttribute(Qt::WA_StyledBackground);
        cell->setStyleSheet(optionCellStyleSheet(cell->objectName()));
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(6, 2, 6, 2);
        auto* option = new QRadioButton(label, cell);
        option->setObjectName(QStringLiteral("ScannerScanSettingOption"));
        const QString accessible = accessibleOptionName(label, value);
        option->setAccessibleName(accessible);
        // The tooltip is set only when the full name says more than the visible label.
        if (accessible != label) {
            option->setToolTip(accessible);
        }
        // The value travels with the button under this property name. The functions below read it
        // by the same string, so a rename has to cover them all.
        option->setProperty("scannerScanSettingValue", value);
        option->setStyleSheet(captureToggleStyleSheet());
        option->setCursor(Qt::PointingHandCursor);
        // The button's id in the group is its index in the options list. The group does not own
        // the button; the cell does.
        group->addButton(option, i);
        layout->addWidget(option, 1);
        // Fills the grid row by row, three to a row: option 4 lands in row 1, column 1.
        grid->addWidget(cell, i / 3, i % 3);
    }
    // Gives a fresh row a default choice. Signals are not blocked here, so handlers connected to
    // the group's toggle signals run for this first option.
    if (group->checkedButton() == nullptr && !group->buttons().isEmpty()) {
        group->buttons().first()->setChecked(true);
    }
    grid->setProperty("responsiveColumns", 0);
}

// Checks the option whose value equals wanted, else the one equal to fallback, else the first.
// With "adf_front" and "adf_duplex" on offer, "ADF_Duplex" picks the second, while an unknown
// value with an empty fallback picks the first. If several options share a value, the last one
// wins, as the loop does not stop at a match.
void selectScanSettingOption(QButtonGroup* group, const QString& wanted, const QString& fallback)
{
    if (group == nullptr || group->buttons().isEmpty()) {
        return;
    }
    QAbstractButton* byWanted = nullptr;
    QAbstractButton* byFallback = nullptr;
    for (QAbstractButton* button : group->buttons()) {
        const QString value = button->property("scannerScanSettingValue").toString();
        if (value.compare(wanted, Qt::CaseInsensitive) == 0) {
            byWanted = button;
        }
        // An empty fallback means there is none, so it must not match an option whose value is
        // empty.
        if (!fallback.isEmpty() && value.compare(fallback, Qt::CaseInsensitive) == 0) {
            byFallback = button;
        }
    }
    QAbstractButton* chosen = byWanted ? byWanted : byFallback ? byFallback : group->buttons().first();
    // Blocks only the group's signals, so its handlers do not take this for a user's choice. The
    // buttons still emit their own toggled signals.
    const QSignalBlocker quiet(group);
    chosen->setChecked(true);
}

// Returns the fallback for a null group, for a group with nothing checked, and also when the
// checked option's value is empty.
QString checkedScanSettingValue(const QButtonGroup* group, const QString& fallback)
{
    const QAbstractButton* checked = group ? group->checkedButton() : nullptr;
    const QString value = checked ? checked->property("scannerScanSettingValue").toString() : QString();
    return value.isEmpty() ? fallback : value;
}

// Ignores case just as selectScanSettingOption does, so a value reported as offered is also one
// that selection will find. A null or empty group offers nothing.
bool offersScanSettingOption(const QButtonGroup* group, const QString& value)
{
    if (group == nullptr) {
        return false;
    }
    const QList<QAbstractButton*> buttons = group->buttons();
    return std::any_of(buttons.cbegin(), buttons.cend(), [&value](const QAbstractButton* button) {
        return button->property("scannerScanSettingValue").toString().compare(value, Qt::CaseInsensitive) == 0;
    });
}

// Leaves the row with nothing checked, after which checkedScanSettingValue returns its fallback.
// The group's signals stay blocked throughout.
void clearScanSettingOption(QButtonGroup* group)
{
    if (group == nullptr || group->checkedButton() == nullptr) {
        return;
    }
    const QSignalBlocker quiet(group);
    // An exclusive group keeps one button checked; it lets go only while
    // not exclusive.
    group->setExclusive(false);
    group->checkedButton()->setChecked(false);
    // Exclusivity has to come back, or later clicks could leave several options checked at once.
    group->setExclusive(true);
}

// Applies to the buttons present now. A rebuild creates new ones without this state, so call it
// again afterwards if the row should stay disabled.
void setScanSettingOptionsEnabled(QButtonGroup* group, bool enabled)
{
    if (group == nullptr) {
        return;
    }
    for (QAbstractButton* button : group->buttons()) {
        button->setEnabled(enabled);
        button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

QLabel* createSectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; color: #0F172A; margin-top: 8px;"));
    return label;
}

// Only the first literal holds a %1, and arg() binds before the +, so the name goes into the panel
// border rule alone. The plain QWidget rule, by contrast, turns every widget inside the panel
// white.
QString captureLeftPanelStyleSheet(const QString& objectName)
{
    return QStringLiteral("QWidget { background: #FFFFFF; }QWidget#%1 { border: 1px solid #E2E8F0; border-radius: 8px; }")
               .arg(objectName)
           + QStringLiteral(
               "QComboBox { border: 1px solid #CBD5E1; border-radius: 6px; padding: 5px 30px 5px 9px; font-size: 12px; "
               "color: #334155; background: #FFFFFF; min-height: 20px; combobox-popup: 0; }QComboBox:hover { "
               "border-color: #94A3B8; background: #F8FAFC; }QComboBox:focus { border-color: #60A5FA; background: "
               "#FFFFFF; }QComboBox:disabled { color: #94A3B8; background: #F8FAFC; border-color: #E2E8F0; }"
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 26px; "
               "border: none; }QComboBox::down-arrow { image: url(:/icons/select-arrow.svg); width: 12px; height: "
               "12px; }");
}

QString captureParameterScrollStyleSheet()
{
    // The child selector "QScrollArea > QWidget > QWidget" reaches through the viewport to the
    // content widget. Zero height on the add and sub lines removes the arrow buttons.
    return QStringLiteral(
        "QScrollArea { background: #FFFFFF; border: none; }QScrollArea > QWidget > QWidget { background: #FFFFFF; }"
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 0; }QScrollBar::handle:vertical { "
        "background: #CBD5E1; border-radius: 3px; min-height: 28px; }QScrollBar::add-line:vertical, "
        "QScrollBar::sub-line:vertical { height: 0; }");
}

QString capturePrimaryActionStyleSheet()
{
    return QStringLiteral(
        "QPushButton { background: #2563EB; color: #FFFFFF; border: none; border-radius: 6px; font-size: 13px; "
        "font-weight: 600; }QPushButton:hover { background: #1D4ED8; }QPushButton:disabled { background: #E2E8F0; "
        "color: #94A3B8; }");
}

// Switches the panel between normal and compact spacing. It sets absolute values, so it can be
// called repeatedly in either direction, and each layout may be null. Side margins stay at 14 in
// both modes, so only vertical space changes: the header's top and bottom margins go from 14 to 8,
// for example.
void applyCapturePanelDensity(QVBoxLayout* header, QVBoxLayout* footer, QVBoxLayout* parameters, bool compact)
{
    if (header) {
        const int edge = compact ? 8 : 14;
        header->setContentsMargins(14, edge, 14, edge);
        header->setSpacing(compact ? 6 : 10);
    }
    if (footer) {
        footer->setContentsMargins(compact ? QMargins(14, 6, 14, 8) : QMargins(14, 8, 14, 14));
    }
    if (parameters) {
        parameters->setSpacing(compact ? 4 : 10);
        parameters->setContentsMargins(14, 0, 14, compact ? 4 : 10);
    }
}
