/*
 * Runs a print settings window as an overlay that covers its host widget, and gathers the choices
 * in one settings value. The constructor builds the widgets, loads the printers and lays
 * everything out while hidden; exec then shows the window and blocks in a nested event loop until
 * leave records the answer. Choosing a printer refills the paper, colour and duplex lists and ends
 * in a preview refresh, which reads the choices through selectedSettings. These steps share the
 * current page index, the printer and paper lists that run parallel to their combos, and a small
 * cache of page images.
 */
#include "doc-ui/print/printworkspacedialog.h"

#include "doc-ui/print/printpreviewcanvas.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/exportpreviewdialog.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/responsive.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

constexpr int kPreviewCacheSize = 8;
// Below this card width relayout stacks the settings under the preview. The test is strict, so a
// card of exactly 760 pixels still shows them side by side.
constexpr int kNarrowCardWidth = 760;
constexpr int kSettingsWidth = 388;


QLabel* createPrintSectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral(
        "font-size: 14px; font-weight: 700; color: #0F172A; background: transparent; padding-top: 4px;"));
    return label;
}

void applyPrintComboStyle(AppComboBox* combo)
{
    combo->setFixedHeight(36);
    combo->setStyleSheet(QStringLiteral(
        "QComboBox { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 7px; padding: 5px 10px;"
        " font-size: 13px; color: #0F172A; }"
        "QComboBox:hover { border-color: #93C5FD; background: #FFFFFF; }"
        "QComboBox:focus { border-color: #3B82F6; background: #FFFFFF; }"
        "QComboBox:disabled { color: #94A3B8; background: #F1F5F9; }"
        "QComboBox::drop-down { width: 28px; border: none; }"
        "QComboBox::down-arrow { image: url(:/icons/select-arrow.svg); width: 12px; height: 12px; }"));
}

AppComboBox* createCombo(const QString& accessibleName, QWidget* parent)
{
    auto* combo = new AppComboBox(parent);
    combo->setAccessibleName(accessibleName);
    applyPrintComboStyle(combo);
    return combo;
}

QPushButton* createPageNavigationButton(const QString& icon, const QString& accessibleName, const QString& objectName,
                                        QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setIcon(makeStateIcon(icon, 14, QColor(QStringLiteral("#64748B"))));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(30, 30);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(accessibleName);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 6px; }"
                                         "QPushButton:hover { background: #EFF6FF; }"
                                         "QPushButton:disabled { background: transparent; }"));
    return button;
}

// Page numbers in the spin boxes count from 1. A document without pages passes a maximum of 0,
// which is raised to 1 so the range becomes 1 to 1 instead of having its end below its start.
QSpinBox* createRangeSpin(const QString& objectName, int maximum, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(objectName);
    spin->setRange(1, std::max(1, maximum));
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignCenter);
    spin->setFixedSize(62, 30);
    return spin;
}

QString statusStyle(const char* colour)
{
    return QStringLiteral("font-size: 11px; color: %1; background: transparent; padding-bottom: 3px;")
        .arg(QLatin1String(colour));
}

// Falls back from the description to the make and model, then to the queue name, trimming them so
// that a string of spaces counts as missing. The result is only for display; the queue name itself
// is stored as the item data.
QString printerLabel(const QPrinterInfo& printer)
{
    const QString description = printer.description().trimmed();
    if (!description.isEmpty()) {
        return description;
    }
    const QString model = printer.makeAndModel().trimmed();
    return model.isEmpty() ? printer.printerName().trimmed() : model;
}

QString printerToolTip(const QPrinterInfo& printer)
{
    QStringList lines;
    if (const QString model = printer.makeAndModel().trimmed(); !model.isEmpty()) {
        lines.append(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "型号：%1").arg(model));
    }
    if (const QString location = printer.location().trimmed(); !location.isEmpty()) {
        lines.append(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "位置：%1").arg(location));
    }
    if (const QString queue = printer.printerName().trimmed(); !queue.isEmpty()) {
        lines.append(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "系统队列：%1").arg(queue));
    }
    return lines.join(QLatin1Char('\n'));
}

// A null combo, an empty list and an item without data all give 0, since an invalid QVariant
// converts to 0. Callers can't tell that 0 from an entry whose stored value is 0.
int comboValue(const AppComboBox* combo)
{
    return combo ? combo->currentData().toInt() : 0;
}

} // namespace

// Leaves the window fully built but hidden, ready for exec. A negative page count is taken as 0,
// and the image provider is moved in and later called with zero-based page indexes.
PrintWorkspaceDialog::PrintWorkspaceDialog(QWidget* parent, int pageCount,
                                           std::function<QImage(int)> pageImageProvider, const QString& title,
                                           int initialPageIndex)
    : QWidget(parent)
    , m_pageCount(std::max(pageCount, 0))
    , m_pageImageProvider(std::move(pageImageProvider))
    , m_title(title)
{
    // A negative index, or a document without pages, leaves both index fields at their declared
    // defaults. An index past the end is pulled back: 12 in a 10-page document becomes 9.
    if (m_pageCount > 0 && initialPageIndex >= 0) {
        m_initialPageIndex = std::min(initialPageIndex, m_pageCount - 1);
        m_currentPageIndex = m_initialPageIndex;
    }
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("PrintWorkspaceOverlay"));
    if (parent) {
        // The overlay has to follow its host's size, and the host's resize events reach it only
        // through this filter. Qt drops the filter by itself when this object is destroyed.
        parent->installEventFilter(this);
    }
    // buildCard must come first because the later steps use its widgets, mostly without checking
    // them. The range controls and page indicator need an explicit call, as no signal has updated
    // them yet.
    buildCard();
    populatePrinters();
    updateRangeControls();
    refreshPreview();
    updatePageIndicator();
    relayout();
    hide();
}

PrintWorkspaceDialog::~PrintWorkspaceDialog() = default;

// Creates the widget tree and fills the lists that don't depend on a printer; paper, colour and
// duplex stay empty until refreshPrinterCapabilities runs. Signals are connected at the very end,
// so setting the starting values here triggers no refresh on half-built widgets.
void PrintWorkspaceDialog::buildCard()
{
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("PrintWorkspaceCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("QWidget#PrintWorkspaceCard { background: #FFFFFF; border-radius: 12px; }"));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto* titleBar = new QWidget(m_card);
    titleBar->setObjectName(QStringLiteral("PrintTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    titleBar->setFixedHeight(50);
    titleBar->setStyleSheet(QStringLiteral("QWidget#PrintTitleBar { background: #FFFFFF; border-bottom: 1px solid "
                                           "#E2E8F0; border-top-left-radius: 12px; border-top-right-radius: 12px; }"));
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(20, 0, 14, 0);
    auto* titleLabel = new QLabel(m_title.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印") : m_title, titleBar);
    titleLabel->setObjectName(QStringLiteral("PrintTitleLabel"));
    titleLabel->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #0F172A; background: transparent;"));
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();
    auto* closeButton = new QPushButton(titleBar);
    closeButton->setObjectName(QStringLiteral("PrintCloseButton"));
    closeButton->setIcon(makeStateIcon(QStringLiteral("close"), 16, QColor(QStringLiteral("#64748B"))));
    closeButton->setIconSize(QSize(16, 16));
    closeButton->setFixedSize(30, 30);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "关闭"));
    closeButton->setAccessibleName(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "关闭打印窗口"));
    closeButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 7px; }"
                                              "QPushButton:hover { background: #F1F5F9; }"));
    titleLayout->addWidget(closeButton);
    cardLayout->addWidget(titleBar);

    auto* body = new QWidget(m_card);
    m_bodyLayout = new QBoxLayout(QBoxLayout::LeftToRight, body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    cardLayout->addWidget(body, 1);

    auto* previewArea = new QWidget(body);
    previewArea->setObjectName(QStringLiteral("PrintPreviewArea"));
    previewArea->setAttribute(Qt::WA_StyledBackground);
    previewArea->setStyleSheet(
        QStringLiteral("QWidget#PrintPreviewArea { background: #F8FAFC; border-bottom-left-radius: 12px; }"));
    auto* previewLayout = new QVBoxLayout(previewArea);
    previewLayout->setContentsMargins(18, 18, 18, 14);
    previewLayout->setSpacing(12);
    m_canvas = new PrintPreviewCanvas(previewArea);
    m_canvas->setObjectName(QStringLiteral("PrintPreviewCanvas"));
    previewLayout->addWidget(m_canvas, 1);

    auto* navigation = new QWidget(previewArea);
    navigation->setObjectName(QStringLiteral("PrintPageNavigation"));
    navigation->setAttribute(Qt::WA_StyledBackground);
    navigation->setFixedHeight(42);
    navigation->setStyleSheet(QStringLiteral(
        "QWidget#PrintPageNavigation { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 9px; }"));
    auto* navigationLayout = new QHBoxLayout(navigation);
    navigationLayout->setContentsMargins(10, 5, 10, 5);
    navigationLayout->setSpacing(5);
    m_firstButton = createPageNavigationButton(QStringLiteral("chevron-double-left"), QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "第一页"),
                                               QStringLiteral("PrintFirstPageButton"), navigation);
    m_previousButton = createPageNavigationButton(QStringLiteral("chevron-left"), QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "上一页"),
                                                  QStringLiteral("PrintPreviousPageButton"), navigation);
    m_nextButton = createPageNavigationButton(QStringLiteral("chevron-right"), QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "下一页"),
                                              QStringLiteral("PrintNextPageButton"), navigation);
    m_lastButton = createPageNavigationButton(QStringLiteral("chevron-double-right"), QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "最后一页"),
                                              QStringLiteral("PrintLastPageButton"), navigation);
    m_pageIndicator = new QLabel(navigation);
    m_pageIndicator->setObjectName(QStringLiteral("PrintPageIndicator"));
    m_pageIndicator->setAlignment(Qt::AlignCenter);
    m_pageIndicator->setMinimumWidth(76);
    m_pageIndicator->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: #334155; background: "
                                                  "#F1F5F9; border-radius: 6px; padding: 4px 10px;"));
    navigationLayout->addStretch();
    navigationLayout->addWidget(m_firstButton);
    navigationLayout->addWidget(m_previousButton);
    navigationLayout->addWidget(m_pageIndicator);
    navigationLayout->addWidget(m_nextButton);
    navigationLayout->addWidget(m_lastButton);
    navigationLayout->addStretch();
    previewLayout->addWidget(navigation);
    // The preview has to be added before the settings column: relayout sets the stretch by
    // position, 0 for the preview and 1 for the settings.
    m_bodyLayout->addWidget(previewArea, 1);

    m_settingsArea = new QWidget(body);
    m_settingsArea->setObjectName(QStringLiteral("PrintSettingsArea"));
    m_settingsArea->setAttribute(Qt::WA_StyledBackground);
    m_settingsArea->setStyleSheet(QStringLiteral("QWidget#PrintSettingsArea { background: #FFFFFF; border-left: 1px "
                                                 "solid #E2E8F0; border-bottom-right-radius: 12px; }"));
    m_settingsArea->setFixedWidth(kSettingsWidth);
    auto* settingsLayout = new QVBoxLayout(m_settingsArea);
    settingsLayout->setContentsMargins(20, 16, 20, 16);
    settingsLayout->setSpacing(12);

    auto* scroll = new doc::ui::responsive::FocusAwareScrollArea(m_settingsArea);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        "QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { width: 6px; background: transparent; }"
        "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 4, 0);
    contentLayout->setSpacing(9);

    contentLayout->addWidget(createPrintSectionTitle(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印机"), content));
    m_printerCombo = createCombo(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印机"), content);
    m_printerCombo->setObjectName(QStringLiteral("PrintPrinterCombo"));
    contentLayout->addWidget(m_printerCombo);
    m_printerStatus = new QLabel(content);
    m_printerStatus->setObjectName(QStringLiteral("PrintPrinterStatus"));
    m_printerStatus->setWordWrap(true);
    m_printerStatus->setStyleSheet(statusStyle("#64748B"));
    contentLayout->addWidget(m_printerStatus);

    auto* copiesRow = new QWidget(content);
    auto* copiesLayout = new QHBoxLayout(copiesRow);
    copiesLayout->setContentsMargins(0, 0, 0, 0);
    copiesLayout->setSpacing(12);
    copiesLayout->addWidget(createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印份数"), copiesRow));
    copiesLayout->addStretch();
    m_copiesSpin = new QSpinBox(copiesRow);
    m_copiesSpin->setObjectName(QStringLiteral("PrintCopiesSpin"));
    m_copiesSpin->setRange(1, 999);
    m_copiesSpin->setValue(1);
    m_copiesSpin->setAlignment(Qt::AlignCenter);
    m_copiesSpin->setAccessibleName(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印份数"));
    m_copiesSpin->setFixedSize(104, 36);
    m_copiesSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_copiesSpin->setStyleSheet(QStringLiteral(
        "QSpinBox { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 7px; padding: 5px 30px 5px 10px;"
        " font-size: 13px; font-weight: 600; color: #0F172A; }"
        "QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 26px; border: none; }"
        "QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 26px;"
        " border: none; }"
        "QSpinBox::up-arrow { image: url(:/icons/spin-up.svg); width: 10px; height: 10px; }"
        "QSpinBox::down-arrow { image: url(:/icons/spin-down.svg); width: 10px; height: 10px; }"));
    copiesLayout->addWidget(m_copiesSpin);
    contentLayout->addWidget(copiesRow);

    contentLayout->addSpacing(5);
    contentLayout->addWidget(createPrintSectionTitle(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "页面"), content));
    contentLayout->addWidget(createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "页面范围"), content));
    m_rangeCombo = createCombo(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "页面范围"), content);
    m_rangeCombo->setObjectName(QStringLiteral("PrintPageRangeCombo"));
    // The item data, not the translated text, tells the entries apart: updateRangeControls and
    // selectedSettings both compare it with the key "range", so the keys here must stay in step
    // with them.
    m_rangeCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "全部页面"), QStringLiteral("all"));
    m_rangeCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "指定范围"), QStringLiteral("range"));
    // Opening on a given page preselects the range entry, so the initial choice covers that page
    // alone. A one-page document stays on all pages, because the combo gets disabled for it.
    const bool startWithRange = m_pageCount > 1 && m_initialPageIndex >= 0;
    if (startWithRange) {
        m_rangeCombo->setCurrentIndex(m_rangeCombo->findData(QStringLiteral("range")));
    }
    contentLayout->addWidget(m_rangeCombo);

    m_rangeEditor = new QWidget(content);
    m_rangeEditor->setObjectName(QStringLiteral("PrintRangeEditor"));
    m_rangeEditor->setAttribute(Qt::WA_StyledBackground);
    m_rangeEditor->setStyleSheet(QStringLiteral(
        "QWidget#PrintRangeEditor { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 7px; }"
        "QWidget#PrintRangeEditor QLabel { color: #64748B; font-size: 12px; background: transparent; }"));
    auto* rangeLayout = new QHBoxLayout(m_rangeEditor);
    rangeLayout->setContentsMargins(10, 7, 10, 7);
    rangeLayout->setSpacing(8);
    m_fromSpin = createRangeSpin(QStringLiteral("PrintRangeFromSpin"), m_pageCount, m_rangeEditor);
    m_toSpin = createRangeSpin(QStringLiteral("PrintRangeToSpin"), m_pageCount, m_rangeEditor);
    // Converts the zero-based index to page numbers: index 4 sets both boxes to 5. Otherwise the
    // boxes span the whole document, 1 to 10 for ten pages, ready for when the user switches to a
    // range.
    if (m_pageCount >= 2 && m_initialPageIndex >= 0) {
        m_fromSpin->setValue(m_initialPageIndex + 1);
        m_toSpin->setValue(m_initialPageIndex + 1);
    } else {
        m_fromSpin->setValue(1);
        m_toSpin->setValue(std::max(1, m_pageCount));
    }
    rangeLayout->addStretch();
    rangeLayout->addWidget(m_fromSpin);
    rangeLayout->addWidget(new QLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "至"), m_rangeEditor));
    rangeLayout->addWidget(m_toSpin);
    rangeLayout->addWidget(new QLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "页"), m_rangeEditor));
    rangeLayout->addStretch();
    contentLayout->addWidget(m_rangeEditor);

    contentLayout->addWidget(createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "缩放"), content));
    m_scaleCombo = createCombo(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "页面缩放"), content);
    m_scaleCombo->setObjectName(QStringLiteral("PrintScaleCombo"));
    m_scaleCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "适合整张纸（推荐）"), static_cast<int>(PrintScaleMode::FitToPaper));
    m_scaleCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "适合可打印区域（会缩小）"), static_cast<int>(PrintScaleMode::FitToPrintableArea));
    m_scaleCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "铺满纸张（可能裁切）"), static_cast<int>(PrintScaleMode::FitToPaperLongEdge));
    m_scaleCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "实际大小（100%，可能裁切）"), static_cast<int>(PrintScaleMode::ActualSize));
    m_scaleCombo->setCurrentIndex(0);
    contentLayout->addWidget(m_scaleCombo);

    m_pageSettingsGroup = new QWidget(content);
    auto* groupLayout = new QVBoxLayout(m_pageSettingsGroup);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(9);
    groupLayout->addWidget(createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "纸张尺寸"), m_pageSettingsGroup));
    m_paperCombo = createCombo(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "纸张尺寸"), m_pageSettingsGroup);
    m_paperCombo->setObjectName(QStringLiteral("PrintPaperCombo"));
    groupLayout->addWidget(m_paperCombo);
    groupLayout->addWidget(createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "方向"), m_pageSettingsGroup));
    m_orientationCombo = createCombo(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印方向"), m_pageSettingsGroup);
    m_orientationCombo->setObjectName(QStringLiteral("PrintOrientationCombo"));
    m_orientationCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "自动"), static_cast<int>(PrintOrientationChoice::Automatic));
    m_orientationCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "纵向"), static_cast<int>(PrintOrientationChoice::Portrait));
    m_orientationCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "横向"), static_cast<int>(PrintOrientationChoice::Landscape));
    groupLayout->addWidget(m_orientationCombo);
    groupLayout->addSpacing(5);
    groupLayout->addWidget(createPrintSectionTitle(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "输出"), m_pageSettingsGroup));
    auto* outputRow = new QWidget(m_pageSettingsGroup);
    auto* outputLayout = new QHBoxLayout(outputRow);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    outputLayout->setSpacing(10);
    m_colorGroup = new QWidget(outputRow);
    auto* colorLayout = new QVBoxLayout(m_colorGroup);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    colorLayout->setSpacing(6);
    colorLayout->addWidget(createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "颜色"), m_colorGroup));
    m_colorCombo = createCombo(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "颜色模式"), m_colorGroup);
    m_colorCombo->setObjectName(QStringLiteral("PrintColorCombo"));
    colorLayout->addWidget(m_colorCombo);
    outputLayout->addWidget(m_colorGroup, 1);
    auto* duplexColumn = new QWidget(outputRow);
    auto* duplexLayout = new QVBoxLayout(duplexColumn);
    duplexLayout->setContentsMargins(0, 0, 0, 0);
    duplexLayout->setSpacing(6);
    duplexLayout->addWidget(createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "双面"), duplexColumn));
    m_duplexCombo = createCombo(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "双面打印"), duplexColumn);
    m_duplexCombo->setObjectName(QStringLiteral("PrintDuplexCombo"));
    duplexLayout->addWidget(m_duplexCombo);
    outputLayout->addWidget(duplexColumn, 1);
    groupLayout->addWidget(outputRow);
    contentLayout->addWidget(m_pageSettingsGroup);
    contentLayout->addStretch(1);
    doc::ui::responsive::setScrollContent(scroll, content);
    settingsLayout->addWidget(scroll, 1);

    auto* separator = new QFrame(m_settingsArea);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
    settingsLayout->addWidget(separator);

    auto* buttonRow = new QWidget(m_settingsArea);
    auto* buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(8);
    auto* cancelButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "取消"), buttonRow);
    cancelButton->setObjectName(QStringLiteral("PrintCancelButton"));
    cancelButton->setFixedHeight(38);
    cancelButton->setMinimumWidth(88);
    cancelButton->setCursor(Qt::PointingHandCursor);
    buttonLayout->addWidget(cancelButton);
    m_printButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "  打印"), buttonRow);
    m_printButton->setObjectName(QStringLiteral("PrintStartButton"));
    m_printButton->setIcon(makeStateIcon(QStringLiteral("print"), 15, Qt::white));
    m_printButton->setProperty("cssClass", QStringLiteral("primary"));
    m_printButton->setFixedHeight(38);
    m_printButton->setMinimumWidth(160);
    m_printButton->setCursor(Qt::PointingHandCursor);
    m_printButton->setAccessibleName(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "开始打印"));
    buttonLayout->addWidget(m_printButton, 1);
    settingsLayout->addWidget(buttonRow);
    m_bodyLayout->addWidget(m_settingsArea, 0);

    connect(closeButton, &QPushButton::clicked, this, [this] { leave(false); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { leave(false); });
    connect(m_printButton, &QPushButton::clicked, this, [this] {
        if (m_printButton->isEnabled()) {
            leave(true);
        }
    });
    connect(m_firstButton, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_previousButton, &QPushButton::clicked, this,
            [this] { showPage(m_currentPageIndex < 2 ? 0 : m_currentPageIndex - 1); });
    connect(m_nextButton, &QPushButton::clicked, this,
            [this] { showPage(std::min(m_pageCount - 1, m_currentPageIndex + 1)); });
    connect(m_lastButton, &QPushButton::clicked, this, [this] { showPage(m_pageCount < 2 ? 0 : m_pageCount - 1); });
    connect(m_printerCombo, &QComboBox::currentIndexChanged, this, [this] { refreshPrinterCapabilities(); });
    connect(m_rangeCombo, &QComboBox::currentIndexChanged, this, [this] { updateRangeControls(); });
    // These are the choices that alter the picture. Duplex is left out because the preview doesn't
    // show it, and selectedSettings reads it when needed.
    for (AppComboBox* combo : {m_paperCombo, m_orientationCombo, m_scaleCombo, m_colorCombo}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { refreshPreview(); });
    }
    // Together with the next handler this keeps the first page at or below the last by moving the
    // other box. With 3 to 5 set, entering 8 in the first box gives 8 to 8. The handlers trigger
    // each other through setValue but stop at once, as the values are equal by then.
    connect(m_fromSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_toSpin->value() < v) {
            m_toSpin->setValue(v);
        }
    });
    connect(m_toSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_fromSpin->value() > v) {
            m_fromSpin->setValue(v);
        }
    });
}

// Loads the system's printers, selects the default one and then reads its capabilities. The combo
// keeps the same order as m_printers, which lets other methods use the combo's index to look up
// the printer.
void PrintWorkspaceDialog::populatePrinters()
{
    m_printers = QPrinterInfo::availablePrinters();
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    m_printerCombo->clear();
    int defaultIndex = -1;
    {
        // Adding the first item to an empty combo makes it current and emits a change. Without the
        // blocker that would query the first printer's capabilities while the list is still being
        // filled.
        const QSignalBlocker blocker(m_printerCombo);
        for (qsizetype i = 0; i < m_printers.size(); ++i) {
            const QPrinterInfo& printer = m_printers.at(i);
            m_printerCombo->addItem(printerLabel(printer), printer.printerName());
            m_printerCombo->setItemData(static_cast<int>(i), printerToolTip(printer), Qt::ToolTipRole);
            if (printer.printerName() == defaultName || printer.isDefault()) {
                defaultIndex = static_cast<int>(i);
            }
        }
        if (!m_printers.isEmpty()) {
            m_printerCombo->setCurrentIndex(std::max(defaultIndex, 0));
        }
    }
    if (m_printers.isEmpty()) {
        // This placeholder isn't in m_printers, so its index 0 fails the bounds check in
        // refreshPrinterCapabilities. That branch leaves the status label alone, and the message
        // set here stays visible.
        m_printerCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "未检测到可用打印机"));
        m_printerCombo->setEnabled(false);
        m_printerStatus->setText(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "请先在系统中添加打印机，然后重新打开打印窗口。"));
        m_printerStatus->setStyleSheet(statusStyle("#DC2626"));
        m_printButton->setEnabled(false);
    }
    refreshPrinterCapabilities();
}

// Rebuilds everything that depends on the chosen printer: the status text, the print button, and
// the paper, colour and duplex lists. Earlier choices in those lists are discarded and preset
// again for the new printer, and the preview is redrawn at the end.
void PrintWorkspaceDialog::refreshPrinterCapabilities()
{
    const int index = m_printerCombo->currentIndex();
    // Covers an empty combo as well as the placeholder item. The three lists get one fixed entry
    // apiece and are disabled, so selectedSettings still finds a paper size and values to report.
    if (index < 0 || index >= m_printers.size()) {
        m_grayscaleOnlyPrinter = false;
        // Set before the combo is refilled, because the combo's signals are live in this branch
        // and refreshPreview looks up the paper by index in this list.
        m_paperSizes = {QPageSize(QPageSize::A4)};
        m_paperCombo->clear();
        m_paperCombo->addItem(QStringLiteral("A4"));
        m_paperCombo->setEnabled(false);
        m_colorCombo->clear();
        m_colorCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "保持原稿"), static_cast<int>(PrintColorChoice::KeepOriginal));
        m_colorCombo->setEnabled(false);
        m_colorGroup->setVisible(false);
        m_duplexCombo->clear();
        m_duplexCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "单面"), static_cast<int>(QPrinter::DuplexNone));
        m_duplexCombo->setEnabled(false);
        refreshPreview();
        return;
    }
    const QPrinterInfo& printer = m_printers.at(index);
    const QPrinter::PrinterState state = printer.state();
    QString status;
    switch (state) {
    case QPrinter::Idle:
        status = QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印机已就绪");
        break;
    case QPrinter::Active:
        status = QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印机正在工作");
        break;
    case QPrinter::Aborted:
        status = QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "上一任务已中止");
        break;
    case QPrinter::Error:
        status = QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印机不可用，请检查连接");
        break;
    default:
        status = QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "打印机状态未知");
        break;
    }
    m_printerStatus->setText(status);
    // Only the error state shows red and blocks printing. Aborted and unknown states keep the
    // green text and the enabled button, the same as idle.
    m_printerStatus->setStyleSheet(statusStyle(state == QPrinter::Error ? "#DC2626" : "#16A34A"));
    m_printButton->setEnabled(state != QPrinter::Error);

    m_paperSizes = printer.supportedPageSizes();
    if (m_paperSizes.isEmpty()) {
        m_paperSizes = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)};
    }
    {
        // m_paperCombo and m_paperSizes must match entry for entry, as selectedSettings uses the
        // combo's index on the list. Blocking the signals keeps refreshPreview from running while
        // the two are out of step.
        const QSignalBlocker blocker(m_paperCombo);
        m_paperCombo->clear();
        const QPageSize defaultSize = printer.defaultPageSize();
        int selected = 0;
        for (qsizetype i = 0; i < m_paperSizes.size(); ++i) {
            const QString name = m_paperSizes.at(i).name();
            m_paperCombo->addItem(name.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "自定义纸张") : name);
            // Sizes are matched by dimensions, so a default listed under another name is still
            // found. With no match, or an invalid default, the first entry stays selected.
            if (defaultSize.isValid() && m_paperSizes.at(i).isEquivalentTo(defaultSize)) {
                selected = static_cast<int>(i);
            }
        }
        m_paperCombo->setCurrentIndex(selected);
        m_paperCombo->setEnabled(true);
    }
    const QList<QPrinter::ColorMode> colorModes = printer.supportedColorModes();
    // Remembered because the combo can't express it: the colour choice stays on keeping the
    // original, while refreshPreview shows grey on the strength of this flag.
    m_grayscaleOnlyPrinter = supportsGrayscaleOnly(colorModes);
    {
        const QSignalBlocker blocker(m_colorCombo);
        m_colorCombo->clear();
        m_colorCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "保持原稿"), static_cast<int>(PrintColorChoice::KeepOriginal));
        m_colorCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "黑白（灰度）"), static_cast<int>(PrintColorChoice::Grayscale));
        m_colorCombo->setCurrentIndex(0);
        // A choice is offered only when both kinds are supported; otherwise the group is hidden
        // with the first entry still selected, so selectedSettings reports the original colours.
        const bool both = supportsColorAndGrayscale(colorModes);
        m_colorCombo->setEnabled(both);
        m_colorGroup->setVisible(both);
    }
    {
        const QList<QPrinter::DuplexMode> duplexModes = printer.supportedDuplexModes();
        const QPrinter::DuplexMode defaultDuplex = printer.defaultDuplexMode();
        const QSignalBlocker blocker(m_duplexCombo);
        m_duplexCombo->clear();
        m_duplexCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "单面"), static_cast<int>(QPrinter::DuplexNone));
        if (duplexModes.contains(QPrinter::DuplexAuto)) {
            m_duplexCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "自动双面"), static_cast<int>(QPrinter::DuplexAuto));
        }
        if (duplexModes.contains(QPrinter::DuplexLongSide)) {
            m_duplexCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "双面（长边翻转）"), static_cast<int>(QPrinter::DuplexLongSide));
        }
        if (duplexModes.contains(QPrinter::DuplexShortSide)) {
            m_duplexCombo->addItem(QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "双面（短边翻转）"), static_cast<int>(QPrinter::DuplexShortSide));
        }
        // findData gives -1 when the printer's default mode wasn't added above, and the maximum
        // turns that into 0, the single-sided entry.
        m_duplexCombo->setCurrentIndex(std::max(0, m_duplexCombo->findData(static_cast<int>(defaultDuplex))));
        m_duplexCombo->setEnabled(m_duplexCombo->count() >= 2);
    }
    // The lists were filled with signals blocked, so the preview has to be refreshed by hand,
    // once, after all of them are settled.
    refreshPreview();
}

// Shows the page boxes only when a range can apply: the document has at least two pages and the
// range entry is chosen. Hiding them keeps their values, so switching to all pages and back
// restores the same numbers.
void PrintWorkspaceDialog::updateRangeControls()
{
    const bool active = m_pageCount >= 2 && m_rangeCombo->currentData().toString() == QLatin1String("range");
    m_rangeCombo->setEnabled(m_pageCount >= 2);
    m_rangeEditor->setVisible(active);
    m_rangeEditor->setEnabled(active);
    m_fromSpin->setEnabled(active);
    m_toSpin->setEnabled(active);
}

// Hands the current page and the current settings to the canvas. It runs after page changes,
// printer changes and changes of paper, orientation, scale or colour, so page images are cached by
// index and a settings change normally needs no new call to the provider.
void PrintWorkspaceDialog::refreshPreview()
{
    if (!m_canvas) {
        return;
    }
    // showPage stores its index unchecked, and this is where it is brought into range. The test
    // for pages is needed because std::clamp requires an upper bound no lower than the lower one,
    // and without pages it would be -1.
    if (m_pageCount > 0) {
        m_currentPageIndex = std::clamp(m_currentPageIndex, 0, m_pageCount - 1);
    }
    QImage image;
    if (m_pageCount > 0 && m_pageImageProvider) {
        // m_previewOrder lists the cached pages from least to most recently viewed. A hit moves
        // the page to the end, so that it is the last to be dropped.
        const auto cached = m_previewCache.constFind(m_currentPageIndex);
        if (cached != m_previewCache.constEnd()) {
            image = cached.value();
            m_previewOrder.removeAll(m_currentPageIndex);
            m_previewOrder.append(m_currentPageIndex);
        } else {
            image = m_pageImageProvider(m_currentPageIndex);
            // A null result isn't stored, so the provider is asked again the next time this page
            // is shown.
            if (!image.isNull()) {
                m_previewCache.insert(m_currentPageIndex, image);
                m_previewOrder.removeAll(m_currentPageIndex);
                m_previewOrder.append(m_currentPageIndex);
                // With pages 0 to 7 cached, viewing 0 again and then 8 makes nine entries led by
                // page 1, so page 1 is dropped. The cache and the order list must lose the same
                // key, or the count would no longer bound the images held.
                while (m_previewOrder.size() > kPreviewCacheSize) {
                    m_previewCache.remove(m_previewOrder.takeFirst());
                }
            }
        }
    }
    m_canvas->setPageImage(image);
    const PrintWorkspaceSettings settings = selectedSettings();
    m_canvas->setPageSize(settings.pageSize.isValid() ? settings.pageSize : QPageSize(QPageSize::A4));
    m_canvas->setOrientation(settings.orientation);
    m_canvas->setScaleMode(settings.scaleMode);
    m_canvas->setGrayscale(settings.colorMode == static_cast<int>(PrintColorChoice::Grayscale)
                           || m_grayscaleOnlyPrinter);
}

// Refreshes the page counter and the navigation buttons. The label counts from 1, so index 2 of 10
// pages reads 3 / 10, while a document without pages reads 0 / 0 and has all four buttons
// disabled.
void PrintWorkspaceDialog::updatePageIndicator()
{
    const int current = m_pageCount > 0 ? std::clamp(m_currentPageIndex, 0, m_pageCount - 1) : 0;
    m_pageIndicator->setText(QStringLiteral("%1 / %2").arg(m_pageCount > 0 ? current + 1 : 0).arg(m_pageCount));
    m_firstButton->setEnabled(current != 0);
    m_previousButton->setEnabled(current != 0);
    m_nextButton->setEnabled(current < m_pageCount - 1);
    m_lastButton->setEnabled(current < m_pageCount - 1);
}

// The navigation buttons change pages through here. refreshPreview goes first because it corrects
// the stored index that the indicator then displays.
void PrintWorkspaceDialog::showPage(int index)
{
    m_currentPageIndex = index;
    refreshPreview();
    updatePageIndicator();
}

// Collects the choices from the widgets without changing anything. refreshPreview uses it too, so
// what the preview shows and what is reported come from one source. The null checks leave a field
// at its default or at a plain fallback when its widget doesn't exist.
PrintWorkspaceSettings PrintWorkspaceDialog::selectedSettings() const
{
    PrintWorkspaceSettings settings;
    const int printerIndex = m_printerCombo ? m_printerCombo->currentIndex() : -1;
    if (printerIndex >= 0 && printerIndex < m_printers.size()) {
        settings.printerName = m_printers.at(printerIndex).printerName();
    }
    settings.copyCount = m_copiesSpin ? m_copiesSpin->value() : 1;
    // The from and to pages are filled in below even if this is false, so whoever reads them must
    // check this flag first.
    settings.usePageRange = m_rangeCombo && m_rangeCombo->currentData().toString() == QLatin1String("range");
    settings.fromPage = m_fromSpin ? m_fromSpin->value() : 1;
    settings.toPage = m_toSpin ? m_toSpin->value() : m_pageCount;
    // Paper is looked up in m_paperSizes by position because the combo items carry no size
    // themselves, only a name.
    const int paperIndex = m_paperCombo ? m_paperCombo->currentIndex() : -1;
    if (paperIndex >= 0 && paperIndex < m_paperSizes.size()) {
        settings.pageSize = m_paperSizes.at(paperIndex);
    }
    settings.orientation = comboValue(m_orientationCombo);
    settings.scaleMode = comboValue(m_scaleCombo);
    if (m_colorCombo && m_colorCombo->currentIndex() >= 0) {
        settings.colorMode = comboValue(m_colorCombo);
    }
    settings.duplexMode = comboValue(m_duplexCombo);
    return settings;
}

// Shows the overlay and blocks until the user answers, returning true only for print. The nested
// loop still processes other events meanwhile, so timers and repaints in the rest of the program
// keep running.
bool PrintWorkspaceDialog::exec()
{
    m_running = true;
    m_accepted = false;
    relayout();
    raise();
    show();
    // Key presses go to the focused widget, so Enter and Escape reach keyPressEvent only once
    // focus has moved into the overlay.
    setFocus(Qt::ActiveWindowFocusReason);
    QEventLoop loop;
    // The local loop is the receiver, so Qt removes the connection when it goes out of scope and
    // repeated calls don't pile up connections.
    connect(this, &PrintWorkspaceDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    hide();
    return m_accepted;
}

// The common exit for buttons and keys. The first call decides the answer; later ones return
// early, so Escape pressed after printing was confirmed can't turn it into a cancel.
void PrintWorkspaceDialog::leave(bool accept)
{
    if (!m_running) {
        return;
    }
    m_running = false;
    // The result must be stored before the signal, since that ends the loop in exec, which then
    // returns m_accepted.
    m_accepted = accept;
    emit finished();
}

// Fits the overlay to its host, centres the card and picks the side-by-side or stacked
// arrangement. It runs from the constructor, from exec and when the host is resized, so it sets
// the properties afresh for either arrangement and needs no record of the previous one.
void PrintWorkspaceDialog::relayout()
{
    QWidget* host = parentWidget();
    if (host) {
        setGeometry(QRect(QPoint(0, 0), host->rect().size()));
    } else {
        // Without a host the size is the card's 1120 by 736 plus 24 on each side: 1120 + 48 = 1168
        // and 736 + 48 = 784.
        resize(1168, 784);
    }
    doc::ui::responsive::applyCenteredGeometry(m_card, QRect(0, 0, width(), height()), QSize(1120, 736),
                                               QSize(520, 400), 24);
    // The card's width is read only after the centring call above; reading it earlier would decide
    // on the previous size.
    const bool narrow = m_card->width() < kNarrowCardWidth;
    m_bodyLayout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stretch goes by position, preview first. Stacked, the preview gets two shares of the height
    // to the settings' one; side by side, it takes the spare width.
    m_bodyLayout->setStretch(0, narrow ? 2 : 1);
    m_bodyLayout->setStretch(1, narrow ? 1 : 0);
    // Both limits must change together: equal values pin the column at 388 pixels, while 0 and
    // QWIDGETSIZE_MAX release it to span the card.
    m_settingsArea->setMinimumWidth(narrow ? 0 : kSettingsWidth);
    m_settingsArea->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : kSettingsWidth);
    // Stacked settings may take up to half the card's height, with the limit never below 160
    // pixels: a card 600 high gives 300, one 300 high gives 160.
    m_settingsArea->setMaximumHeight(narrow ? std::max(160, m_card->height() / 2) : QWIDGETSIZE_MAX);
    m_canvas->setMinimumSize(narrow ? QSize(180, 100) : QSize(240, 200));
}

// Reacts only to the host's resizes. Qt delivers that event after the geometry has changed, so
// relayout already sees the new size. The base result is passed on, so the host still handles its
// own event as usual.
bool PrintWorkspaceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void PrintWorkspaceDialog::mousePressEvent(QMouseEvent* event)
{
    // The card is a direct child, so its geometry is in the same coordinates as the event position
    // and needs no mapping.
    if (m_card && m_card->geometry().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Clicks on the dimmed window neither close the dialog nor reach it.
    event->accept();
}

// Sees the keys that the focused child didn't use. Return and keypad Enter confirm if printing is
// enabled, Escape cancels, and the rest goes to the base class.
void PrintWorkspaceDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_printButton && m_printButton->isEnabled()) {
            leave(true);
            event->accept();
            return;
        }
    } else if (event->key() == Qt::Key_Escape) {
        leave(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Children are painted after their parent, so both the dimming and the shadow lie beneath the
// card.
void PrintWorkspaceDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(15, 23, 42, 132));
    if (m_card) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(15, 23, 42, 44));
        painter.drawRoundedRect(QRectF(m_card->x(), m_card->y() + 5, m_card->width(), m_card->height()), 14.0, 14.0);
    }
}
