/*
 * Builds a one-row strip of controls for font, colour, size, fill and delete, and fits it to
 * either an annotation tool or a selected shape. showForTool and showForShape turn their input
 * into a set of flags and one metric, hide what does not apply, write the values into the controls
 * and show the strip. User input travels the other way as signals; the strip changes no shape or
 * tool style itself. Values written by the code must not come back as user edits, so the write
 * functions block signals or rely on signals that only clicks emit.
 */
#include "doc-ui/widgets/canvascontextbar.h"

#include "doc-ui/widgets/colorpickerpopup.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QColor kDefaultStroke(227, 66, 79);
const QColor kDefaultFill(255, 209, 102);

// The rules hang on the object name CanvasContextBar, which the constructor sets; renaming the
// widget there without changing it here drops the whole look. Swatches and the delete button carry
// their own style sheets, which take precedence over these inherited rules.
const char* const kBarStyle =
    "#CanvasContextBar { background: #FBFCFE; border-top: 1px solid #EEF2F7; border-bottom: 1px solid #DDE5F0; }"
    "#CanvasContextBar QLabel { color: #526173; font-size: 12px; font-weight: 600; }"
    "#CanvasContextBar QSpinBox { min-width: 70px; max-width: 70px; min-height: 26px; max-height: 26px;"
    " border: 1px solid #C9D3E0; border-radius: 6px; padding: 0 2px 0 8px; background: #FFFFFF; color: #0F172A;"
    " selection-background-color: #BFDBFE; }"
    "#CanvasContextBar QSpinBox:hover { border-color: #8EA0B8; }"
    "#CanvasContextBar QSpinBox::up-button, #CanvasContextBar QSpinBox::down-button { width: 16px;"
    " border-left: 1px solid #E2E8F0; background: #F8FAFC; }"
    "#CanvasContextBar QSpinBox::up-arrow { image: url(:/icons/spin-up.svg); width: 10px; height: 10px; }"
    "#CanvasContextBar QSpinBox::down-arrow { image: url(:/icons/spin-down.svg); width: 10px; height: 10px; }"
    "#CanvasContextBar QPushButton { min-height: 26px; max-height: 26px; border: 1px solid #C9D3E0;"
    " border-radius: 6px; background: #FFFFFF; color: #0F172A; padding: 0 8px; font-weight: 600; }"
    "#CanvasContextBar QPushButton:hover { border-color: #8EA0B8; background: #F8FAFC; }"
    "#CanvasContextBar QPushButton:checked { border-color: #60A5FA; background: #EFF6FF; color: #1D4ED8; }"
    "#CanvasContextBar QComboBox, #CanvasContextBar QFontComboBox { min-height: 26px; max-height: 26px;"
    " border: 1px solid #C9D3E0; border-radius: 6px; background: #FFFFFF; color: #0F172A;"
    " padding: 0 22px 0 8px; selection-background-color: #BFDBFE; }"
    "#CanvasContextBar QComboBox:hover, #CanvasContextBar QFontComboBox:hover { border-color: #8EA0B8; }"
    "#CanvasContextBar QComboBox QLineEdit, #CanvasContextBar QFontComboBox QLineEdit { border: none;"
    " background: transparent; }"
    "#CanvasContextBar QComboBox::drop-down, #CanvasContextBar QFontComboBox::drop-down {"
    " subcontrol-origin: padding; subcontrol-position: top right; width: 20px; border-left: 1px solid #E2E8F0;"
    " border-top-right-radius: 6px; border-bottom-right-radius: 6px; background: #F8FAFC; }"
    "#CanvasContextBar QComboBox::down-arrow, #CanvasContextBar QFontComboBox::down-arrow {"
    " image: url(:/icons/chevron-down.svg); width: 12px; height: 12px; }";

const char* const kListStyle =
    "QListView { background: #FFFFFF; border: 1px solid #C9D3E0; border-radius: 6px; color: #0F172A;"
    " outline: 0; padding: 4px; selection-background-color: #0B63F6; selection-color: #FFFFFF; }"
    "QListView::item { min-height: 28px; padding: 0 10px; }"
    "QListView::item:hover { background: #EFF6FF; }"
    "QListView::item:selected { background: #0B63F6; color: #FFFFFF; }"
    "QScrollBar:vertical { width: 8px; background: transparent; margin: 4px 2px 4px 0; }"
    "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 4px; min-height: 24px; }"
    "QScrollBar::handle:vertical:hover { background: #94A3B8; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

// The entries are matched as text against QString::number() in writeMetric, so each must be a
// plain decimal without padding or unit. Values should also stay within 8 to 300, the range the
// preset handler clamps to.
const char* const kSizePresets[] = {"8",  "9",  "10", "11", "12", "14", "16", "18", "20", "22",  "24", "26",
                                    "28", "32", "36", "42", "48", "56", "64", "72", "96", "120", "144"};

// The label is looked up on each call and not kept in a constant, because a constant at namespace
// scope would be built before a translator could be installed.
QString lineWidthLabel()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "线宽");
}

QString blockSizeLabel()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "块度");
}

QString strengthLabel()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "强度");
}

QString fontSizeLabel()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "字号");
}

// Halves go away from zero, so a stroke width of 2.5 is shown as 3 and 2.4 as 2.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

// QFont::pixelSize() returns -1 for a font whose size was set in points. The rounded point size is
// then used as the number, so 10.5 gives 11.
int fontPixelSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : roundHalfAway(font.pointSizeF());
}

// A plain drop-down list under the box instead of a menu over the current
// item.
class ListComboPopupStyle : public QProxyStyle {
public:
    // The base style is given by name so that the proxy creates its own instance. Handing it the
    // application's style object would make the proxy take ownership of a style that the whole
    // program uses.
    ListComboPopupStyle(const QString& baseKey, QObject* parent)
        : QProxyStyle(baseKey)
    {
        // QWidget::setStyle() does not take ownership, so the parent is what deletes this style.
        setParent(parent);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Zero selects the list form of the popup. It also makes setMaxVisibleItems() count for
        // boxes that are not editable, since Qt ignores that limit when this hint is true.
        if (hint == QStyle::SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// Opens its list directly under itself, never narrower than the box.
class AnchoredComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    // QComboBox places the popup itself while showing it, so the correction is queued for the next
    // turn of the event loop, when the popup window exists and has its size. The flag keeps
    // repeated calls from queuing a second correction while one is waiting.
    void showPopup() override
    {
        QComboBox::showPopup();
        if (m_placementPending) {
            return;
        }
        m_placementPending = true;
        // Passing this as the context drops the queued call if the box is destroyed first.
        QTimer::singleShot(0, this, [this]() {
            m_placementPending = false;
            if (!view() || !view()->window()) {
                return;
            }
            // The view sits inside a separate popup window, and it is that window which has to be
            // resized and moved. With a box 78 px wide, a 60 px popup is widened to 78 while a 120
            // px one keeps its width; its top left corner then goes to the box's bottom left
            // corner.
            QWidget* popup = view()->window();
            popup->resize(std::max(popup->width(), width()), popup->height());
            popup->move(mapToGlobal(QPoint(0, height())));
        });
    }

    void hidePopup() override
    {
        m_placementPending = false;
        QComboBox::hidePopup();
    }

private:
    bool m_placementPending = false;
};

// Adds no behaviour of its own: the searching comes from the editable line and the completer that
// the bar's constructor configures.
class SearchableFontComboBox : public AnchoredComboBox {
public:
    using AnchoredComboBox::AnchoredComboBox;
};

namespace {

// Gives a box its list style, its own view and a height limit. The box must already exist with its
// final parent role, as both the style and the view are made its children and die with it.
void setUpListPopup(QComboBox* box, int maximumHeight)
{
    const QString baseStyle = QApplication::style() ? QApplication::style()->name() : QString();
    box->setStyle(new ListComboPopupStyle(baseStyle, box));
    auto* view = new QListView(box);
    box->setView(view);
    // Two limits apply together. Nine rows of at least 28 px need 252 px, so in the size list,
    // capped at 240 px, the height limit is reached first and the rest scrolls.
    box->setMaxVisibleItems(9);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    // Equal row heights let the view measure one item and reuse the result, which matters for a
    // long list of font families.
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setMaximumHeight(maximumHeight);
    view->setAutoScroll(false);
    view->setMouseTracking(true);
    view->setStyleSheet(QString::fromLatin1(kListStyle));
    view->viewport()->setAttribute(Qt::WA_StyledBackground, true);
    view->viewport()->setAutoFillBackground(true);
    view->viewport()->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
}

// Prefers families that support Simplified Chinese and falls back to all installed ones when there
// are none, so the box is not left empty just because such a font is missing.
QStringList orderedFontFamilies()
{
    QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (families.isEmpty()) {
        families = QFontDatabase::families();
    }
    families.removeDuplicates();
    const auto rank = [](const QString& name) {
        const QString trimmed = name.trimmed();
        if (trimmed.compare(QStringLiteral("Noto Sans SC"), Qt::CaseInsensitive) == 0) {
            return 0;
        }
        if (trimmed.compare(QStringLiteral("Noto Serif SC"), Qt::CaseInsensitive) == 0) {
            return 1;
        }
        return 2;
    };
    // Rank decides first and the locale's order breaks ties: Arial, Noto Serif SC, Noto Sans SC
    // becomes Noto Sans SC, Noto Serif SC, Arial. The comparison must stay a strict ordering, as
    // std::stable_sort requires.
    std::stable_sort(families.begin(), families.end(), [&rank](const QString& a, const QString& b) {
        const int ra = rank(a);
        const int rb = rank(b);
        return ra != rb ? ra < rb : QString::localeAwareCompare(a, b) < 0;
    });
    return families;
}

QFrame* makeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 18);
    line->setStyleSheet(QStringLiteral("background:#E5EAF2;border:0;"));
    return line;
}

// The fixed width and right alignment keep the controls in place when writeStroke or writeMetric
// changes the wording.
QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(32);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Besides painting, this stores what pickColor needs later: the colour as a property and the
// tooltip, which is passed on to the picker. The property keeps the full QColor, whereas
// color.name() puts only the #RRGGBB part into the style sheet.
void paintSwatch(QPushButton* swatch, const QColor& color, const QString& tooltip)
{
    swatch->setProperty("color", color);
    swatch->setToolTip(tooltip);
    swatch->setText(QString());
    const QString ink = color.lightnessF() < 0.5 ? QStringLiteral("#FFFFFF") : QStringLiteral("#0F172A");
    swatch->setStyleSheet(QStringLiteral("QPushButton{min-width:34px;max-width:34px;min-height:24px;max-height:24px;"
                                         "border:1px solid #C9D3E0;border-radius:6px;padding:0;background:%1;"
                                         "color:%2;}QPushButton:hover{border-color:#64748B;}")
                              .arg(color.name(), ink));
}

} // namespace

// Creates every control once; later calls only change visibility and content. Nothing is emitted
// to a listener from here, since the connections are made last and the bar has no receivers yet.
CanvasContextBar::CanvasContextBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CanvasContextBar"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the bar's background and borders would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(38);
    setStyleSheet(QString::fromLatin1(kBarStyle));

    m_fontLabel = makeLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "字体"), this);
    m_fontBox = new SearchableFontComboBox(this);
    m_fontBox->setObjectName(QStringLiteral("CanvasContextFontBox"));
    m_fontBox->setFixedWidth(150);
    m_fontBox->setEditable(true);
    // Typed search text must not become a new entry in the font list.
    m_fontBox->setInsertPolicy(QComboBox::NoInsert);
    m_fontBox->setMinimumContentsLength(10);
    m_fontBox->addItems(orderedFontFamilies());
    m_fontBox->lineEdit()->setPlaceholderText(
        QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "搜索字体"));
    m_fontBox->lineEdit()->setClearButtonEnabled(true);
    if (QCompleter* completer = m_fontBox->completer()) {
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        // Matches anywhere in the name, so typing "serif" finds Noto Serif SC and not just names
        // that begin with it.
        completer->setFilterMode(Qt::MatchContains);
    }
    setUpListPopup(m_fontBox, 260);
    m_fontSeparator = makeSeparator(this);

    m_colorLabel = makeLabel(QString(), this);
    m_strokeSwatch = new QPushButton(this);
    m_strokeSwatch->setObjectName(QStringLiteral("CanvasContextStrokeSwatch"));
    m_strokeSwatch->setFixedSize(34, 24);
    m_colorSeparator = makeSeparator(this);

    m_metricLabel = makeLabel(QString(), this);
    m_metricSpin = new QSpinBox(this);
    m_metricSpin->setObjectName(QStringLiteral("CanvasContextMetricSpin"));
    m_metricSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Without keyboard tracking, valueChanged waits until typing is finished by Enter or loss of
    // focus. Typing 24 therefore reports 24 and not 2 first.
    m_metricSpin->setKeyboardTracking(false);
    m_metricSpin->setAlignment(Qt::AlignCenter);
    m_sizePresets = new AnchoredComboBox(this);
    m_sizePresets->setObjectName(QStringLiteral("CanvasContextSizePresets"));
    m_sizePresets->setEditable(false);
    m_sizePresets->setFixedWidth(78);
    for (const char* preset : kSizePresets) {
        m_sizePresets->addItem(QString::fromLatin1(preset));
    }
    setUpListPopup(m_sizePresets, 240);
    m_metricSeparator = makeSeparator(this);

    m_boldButton = new QPushButton(QStringLiteral("B"), this);
    m_boldButton->setObjectName(QStringLiteral("CanvasContextBoldButton"));
    m_boldButton->setCheckable(true);
    m_boldButton->setFixedSize(30, 26);
    m_boldButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "加粗"));
    m_boldSeparator = makeSeparator(this);

    m_fillLabel = makeLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "填充"), this);
    m_fillToggle = new QPushButton(this);
    m_fillToggle->setObjectName(QStringLiteral("CanvasContextFillToggle"));
    m_fillToggle->setCheckable(true);
    m_fillToggle->setFixedSize(58, 26);
    m_fillSwatch = new QPushButton(this);
    m_fillSwatch->setObjectName(QStringLiteral("CanvasContextFillSwatch"));
    m_fillSwatch->setFixedSize(34, 24);
    m_fillSeparator = makeSeparator(this);

    m_deleteButton =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "删除"), this);
    m_deleteButton->setObjectName(QStringLiteral("CanvasContextDeleteButton"));
    m_deleteButton->setFixedSize(54, 26);
    m_deleteButton->setStyleSheet(
        QStringLiteral("QPushButton{min-height:26px;max-height:26px;border:1px solid #FECACA;border-radius:6px;"
                       "background:#FFF7F7;color:#BE123C;padding:0 10px;font-weight:600;}"
                       "QPushButton:hover{border-color:#FDA4AF;background:#FFE4E6;}"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 5, 16, 5);
    layout->setSpacing(7);
    layout->addStretch(1);
    // The order here is the order on screen, and the separator conditions in applyVisibility
    // depend on it. Hidden widgets take no room in the layout, so the stretches at both ends keep
    // the visible group centred.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_fontLabel, m_fontBox, m_fontSeparator, m_colorLabel, m_strokeSwatch, m_colorSeparator, m_metricLabel,
             m_metricSpin, m_sizePresets, m_metricSeparator, m_boldButton, m_boldSeparator, m_fillLabel, m_fillToggle,
             m_fillSwatch, m_fillSeparator, m_deleteButton}) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);

    connect(m_strokeSwatch, &QPushButton::clicked, this, [this]() { pickColor(m_strokeSwatch, false); });
    connect(m_fillSwatch, &QPushButton::clicked, this, [this]() { pickColor(m_fillSwatch, true); });
    connect(m_metricSpin, &QSpinBox::valueChanged, this, &CanvasContextBar::metricChanged);
    // The presets and the spin box report through the same signal, so a listener need not know
    // which one was in use. Clearing the selection yields an empty text, which fails to parse and
    // is dropped.
    connect(m_sizePresets, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok) {
            emit metricChanged(std::clamp(value, 8, 300));
        }
    });
    // Listens to the index and not to the text, so a half-typed search does not change the font.
    // Index -1 means that no entry is selected.
    connect(m_fontBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) {
            return;
        }
        const QString family = m_fontBox->itemText(index).trimmed();
        if (!family.isEmpty()) {
            emit fontFamilyChanged(family);
        }
    });
    connect(m_boldButton, &QPushButton::toggled, this, &CanvasContextBar::fontBoldChanged);
    // A click has already flipped the button's checked state when this runs, so the new value is
    // derived from the enabledFill property instead. Only writeFill updates that property: the
    // owner has to show the new state again before the next click can ask for the opposite.
    connect(m_fillToggle, &QPushButton::clicked, this,
            [this]() { emit fillEnabledChanged(!m_fillToggle->property("enabledFill").toBool()); });
    connect(m_deleteButton, &QPushButton::clicked, this, &CanvasContextBar::deleteRequested);

    // An explicit hide keeps the bar hidden when its parent is shown, until showForTool or
    // showForShape is called.
    hide();
}

// Mode 0 means that the bar serves nothing, 1 a tool and 2 a shape. The controls keep their last
// values, which the next show call overwrites where they apply.
void CanvasContextBar::clear()
{
    m_mode = 0;
    hide();
}

// A separator is visible only if its own group is shown and a matching group follows. For a
// rectangle tool (stroke, metric, fill) the ones after colour and metric appear, but the one after
// fill waits for the delete button.
void CanvasContextBar::applyVisibility(const Flags& f)
{
    m_fontLabel->setVisible(f.text);
    m_fontBox->setVisible(f.text);
    m_boldButton->setVisible(f.text);
    m_fontSeparator->setVisible(f.text && (f.stroke || f.metric || f.remove));
    m_colorLabel->setVisible(f.stroke);
    m_strokeSwatch->setVisible(f.stroke);
    m_colorSeparator->setVisible(f.stroke && (f.metric || f.fill || f.remove));
    m_metricLabel->setVisible(f.metric);
    // Exactly one of the two size controls is shown for a metric: the preset list for text, the
    // spin box for everything else.
    m_metricSpin->setVisible(f.metric && !f.text);
    m_sizePresets->setVisible(f.metric && f.text);
    m_metricSeparator->setVisible(f.metric && (f.fill || f.remove));
    m_boldSeparator->setVisible(f.text && f.remove);
    m_fillLabel->setVisible(f.fill);
    m_fillToggle->setVisible(f.fill);
    m_fillSwatch->setVisible(f.fill);
    m_fillSeparator->setVisible(f.fill && f.remove);
    m_deleteButton->setVisible(f.remove);
}

// Blank family names are replaced by the application's default font. Signals are blocked because
// setChecked() would otherwise emit toggled, and with it fontBoldChanged, merely for displaying a
// value.
void CanvasContextBar::writeFont(const QString& requestedFamily, bool bold)
{
    QString family = requestedFamily.trimmed();
    if (family.isEmpty()) {
        family = QFont().family();
    }
    {
        const QSignalBlocker block(m_fontBox);
        // On an editable box this just fills the edit line, so a family that is not in the list is
        // still shown by name.
        m_fontBox->setCurrentText(family);
        // Show the name from its start, not scrolled to the cursor.
        m_fontBox->lineEdit()->setCursorPosition(0);
    }
    const QSignalBlocker block(m_boldButton);
    m_boldButton->setChecked(bold);
}

void CanvasContextBar::writeStroke(bool text, const QColor& color)
{
    if (text) {
        m_colorLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "字色"));
        paintSwatch(m_strokeSwatch, color,
                    QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "选择文字颜色"));
    } else {
        m_colorLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "颜色"));
        paintSwatch(m_strokeSwatch, color,
                    QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "选择描边颜色"));
    }
}

void CanvasContextBar::writeMetric(const Metric& metric)
{
    m_metricLabel->setText(metric.label);
    {
        // The blocker has to cover setRange() too: going from a line width of 80 to a strength
        // range of 1 to 8 clamps the old value to 8, which would be reported as an edit.
        const QSignalBlocker block(m_metricSpin);
        // The range comes before the value. In the opposite order, a width of 40 written while the
        // range is still 1 to 8 would be cut to 8.
        m_metricSpin->setRange(metric.minimum, metric.maximum);
        m_metricSpin->setValue(metric.value);
    }
    // A size that is not a preset is still shown as it is, so the box never
    // claims another size than the text has.
    const QSignalBlocker block(m_sizePresets);
    const QString number = QString::number(metric.value);
    m_sizePresets->setPlaceholderText(number);
    // findText() compares whole entries, so 8 does not match 18. For 25 it returns -1, which
    // deselects everything and lets the placeholder "25" show; for 24 the entry itself is
    // selected.
    m_sizePresets->setCurrentIndex(m_sizePresets->findText(number));
}

void CanvasContextBar::writeFill(bool enabled, const QColor& color)
{
    m_fillToggle->setText(enabled ? QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "填充")
                                  : QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "无"));
    // No blocker is needed, because the toggle is connected through clicked, which setChecked()
    // does not emit.
    m_fillToggle->setChecked(enabled);
    m_fillToggle->setProperty("enabledFill", enabled);
    paintSwatch(m_fillSwatch, color,
                QCoreApplication::translate("Quillo::doc-ui/widgets/canvascontextbar", "选择填充颜色"));
    m_fillSwatch->setEnabled(enabled);
}

// Shows the style that the next annotation of this kind would be drawn with. The delete button is
// not requested here, as there is no shape to remove. Visibility is set before the values, and
// each write runs only for a group that is shown.
void CanvasContextBar::showForTool(CanvasToolBar::AnnotationTool tool, const CanvasToolBar::ToolStyle& style)
{
    m_mode = 1;
    Flags flags;
    Metric metric;
    const int width = roundHalfAway(style.strokeWidth);
    switch (tool) {
    case CanvasToolBar::Pencil:
    case CanvasToolBar::ShapeArrow:
        flags.stroke = flags.metric = true;
        metric = {lineWidthLabel(), 1, 80, width};
        break;
    case CanvasToolBar::ShapeRect:
    case CanvasToolBar::ShapeEllipse:
    case CanvasToolBar::ShapeTriangle:
    case CanvasToolBar::ShapeStar:
        flags.stroke = flags.metric = flags.fill = true;
        metric = {lineWidthLabel(), 1, 80, width};
        break;
    case CanvasToolBar::Mosaic:
        flags.metric = true;
        metric = {blockSizeLabel(), 4, 64, style.mosaicBlockSize};
        break;
    case CanvasToolBar::Blur:
        flags.metric = true;
        metric = {strengthLabel(), 1, 8, style.blurStrength};
        break;
    case CanvasToolBar::Text:
        flags.stroke = flags.metric = flags.text = true;
        metric = {fontSizeLabel(), 8, 300, style.fontPixelSize};
        break;
    default:
        break;
    }
    applyVisibility(flags);
    if (flags.text) {
        writeFont(style.fontFamily, style.fontBold);
    }
    if (flags.stroke) {
        writeStroke(tool == CanvasToolBar::Text, style.strokeColor);
    }
    if (flags.metric) {
        writeMetric(metric);
    }
    if (flags.fill) {
        writeFill(style.fillEnabled, style.fillColor);
    }
    show();
}

// Reads the values from the shape itself and offers deletion for every kind, including those the
// switch does not list.
void CanvasContextBar::showForShape(const AnnotationShape& shape)
{
    m_mode = 2;
    Flags flags;
    flags.remove = true;
    Metric metric;
    QColor stroke = shape.pen.color();
    // Pens thinner than half a pixel, and cosmetic pens of width 0, round to 0 and are raised to
    // 1, the lowest width the control offers.
    const int penWidth = std::max(1, roundHalfAway(shape.pen.widthF()));
    switch (shape.kind) {
    case AnnotationShape::KindFreehand:
    case AnnotationShape::KindArrow:
        flags.stroke = flags.metric = true;
        metric = {lineWidthLabel(), 1, 80, penWidth};
        break;
    case AnnotationShape::KindRect:
    case AnnotationShape::KindEllipse:
    case AnnotationShape::KindTriangle:
    case AnnotationShape::KindStar:
        flags.stroke = flags.metric = flags.fill = true;
        metric = {lineWidthLabel(), 1, 80, penWidth};
        break;
    case AnnotationShape::KindText:
        flags.stroke = flags.metric = flags.text = true;
        // Text is coloured by textColor and not by its pen, so the colour swatch has to start from
        // there.
        stroke = shape.textColor;
        metric = {fontSizeLabel(), 8, 300, std::max(8, fontPixelSize(shape.font))};
        break;
    case AnnotationShape::KindRasterPatch:
        // A raster patch keeps its effect and strength as data, and the effect decides the label
        // and range: 4 to 64 for mosaic, 1 to 8 for blur. Another effect gets no metric.
        if (shape.rasterEffect == AnnotationShape::KindMosaicArea) {
            flags.metric = true;
            metric = {blockSizeLabel(), 4, 64, shape.rasterStrength};
        } else if (shape.rasterEffect == AnnotationShape::KindBlurArea) {
            flags.metric = true;
            metric = {strengthLabel(), 1, 8, shape.rasterStrength};
        }
        break;
    default:
        break;
    }
    applyVisibility(flags);
    if (flags.text) {
        // Medium has weight 500 and counts as not bold; DemiBold at 600 and Bold at 700 light the
        // button.
        writeFont(shape.font.family(), shape.font.weight() > 500);
    }
    if (flags.stroke) {
        writeStroke(shape.kind == AnnotationShape::KindText, stroke.isValid() ? stroke : kDefaultStroke);
    }
    if (flags.metric) {
        writeMetric(metric);
    }
    if (flags.fill) {
        writeFill(shape.fillEnabled, shape.fillColor.isValid() ? shape.fillColor : kDefaultFill);
    }
    show();
}

// Starts the picker from the colour that paintSwatch stored. An invalid result means no choice was
// made and emits nothing. The swatch is not repainted here; it takes the new colour at the next
// writeStroke or writeFill.
void CanvasContextBar::pickColor(QPushButton* swatch, bool fill)
{
    const QColor chosen =
        ColorPickerPopup::getColor(this, swatch->property("color").value<QColor>(), swatch->toolTip());
    if (!chosen.isValid()) {
        return;
    }
    if (fill) {
        emit fillColorChanged(chosen);
    } else {
        emit strokeColorChanged(chosen);
    }
}
